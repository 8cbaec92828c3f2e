// The spelling of the program's English texts, for the tests that read them (the catalogues, the
// device descriptors, the pages shown in English): a word is spelt when Debian's word lists know
// it (wbritish and wamerican, both spellings being in use) or the project's own list of names,
// units and technical terms does ("english-words.txt" beside this file, one word a line). What
// is not prose is left out first: place markers, mustache tags, addresses, file patterns. Any
// thread, once the lists are read (they are read once, on the first call).
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace EnglishSpelling {

struct WordLists
{
    QSet<QString> words; // as listed, and in lower case
    QString error;
};

inline const WordLists &wordLists()
{
    static const WordLists lists = [] {
        WordLists loaded;
        const QString own = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath()
                + QStringLiteral("/english-words.txt");
        for (const QString &path : {QStringLiteral("/usr/share/dict/british-english"),
                                    QStringLiteral("/usr/share/dict/american-english"), own}) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                loaded.error += QStringLiteral("%1: %2 (the system's lists come with Debian's "
                                               "wbritish and wamerican); ")
                                        .arg(path, file.errorString());
                continue;
            }
            while (!file.atEnd()) {
                const QString word = QString::fromUtf8(file.readLine()).trimmed();
                if (word.isEmpty() || word.startsWith(u'#'))
                    continue;
                loaded.words.insert(word);
                loaded.words.insert(word.toLower());
            }
        }
        return loaded;
    }();
    return lists;
}

// Why the lists could not all be read; empty when they were.
inline QString loadError()
{
    return wordLists().error;
}

// The words of `text` that no list knows, in the order they stand, each once.
inline QStringList unknownWords(const QString &text)
{
    static const QRegularExpression notProse(
            QStringLiteral("https?://\\S+"                 // addresses
                           "|\\{\\{[^}]*\\}\\}"            // mustache tags
                           "|%L?\\d+"                      // place markers
                           "|\\*\\.[A-Za-z0-9]+"           // file patterns
                           "|\\b0x[0-9A-Fa-f]+\\b"));     // hexadecimal numbers
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+(?:'[a-z]+)?"));
    const QSet<QString> &known = wordLists().words;
    QStringList unknown;
    const QString prose = QString(text).replace(notProse, QStringLiteral(" "));
    for (auto it = word.globalMatch(prose); it.hasNext();) {
        QString found = it.next().captured();
        if (found.endsWith(QLatin1String("'s")))
            found.chop(2);
        if (known.contains(found) || known.contains(found.toLower()) || unknown.contains(found))
            continue;
        unknown.append(found);
    }
    return unknown;
}

} // namespace EnglishSpelling
