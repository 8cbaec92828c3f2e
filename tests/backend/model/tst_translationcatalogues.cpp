// The server's translation catalogues as they are shipped: every library that has one has
// one per shipped language, and every text of each has a finished translation that keeps
// the text's placeholders (a translation that drops "%2" shows the wrong value, one left
// empty shows the Russian source to an English reader).
#include "tarviktest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

std::vector<Message> readCatalogue(const QString &path, QString *language)
{
    std::vector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"TS") {
            *language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            current = Message{context, {}, {}, {}};
        } else if (name == u"source") {
            current.source = xml.readElementText();
        } else if (name == u"translation") {
            current.type = xml.attributes().value(QLatin1String("type")).toString();
            current.translation = xml.readElementText();
            messages.push_back(current);
        }
    }
    if (xml.hasError())
        qWarning() << path << xml.errorString();
    return messages;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("%L?\\d+"));
    QStringList found;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(text))
        found.append(match.captured().remove(u'L'));
    found.sort();
    found.removeDuplicates();
    return found;
}

} // namespace

class tst_TranslationCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The catalogues of the source tree, which the build compiles into the libraries.
        QDir root(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath());
        QVERIFY(root.cd(u"../../../backend"_s));
        for (const QString &library : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QDir folder(root.filePath(library + u"/translations"_s));
            for (const QString &file : folder.entryList({u"*.ts"_s}, QDir::Files))
                m_catalogues.append(folder.filePath(file));
        }
        // The client's own catalogue, compiled into the program.
        const QDir client(root.filePath(u"../app/client/translations"_s));
        for (const QString &file : client.entryList({u"*.ts"_s}, QDir::Files))
            m_catalogues.append(client.filePath(file));
        QVERIFY(m_catalogues.size() >= 8);
    }

    void everyLibraryShipsEveryLanguage()
    {
        // Catalogue names end in the language: "<name>_<language>.ts".
        QSet<QString> languages;
        QHash<QString, QSet<QString>> byName;
        for (const QString &path : std::as_const(m_catalogues)) {
            const QString base = QFileInfo(path).completeBaseName();
            const qsizetype split = base.lastIndexOf(u'_');
            QVERIFY(split > 0);
            languages.insert(base.mid(split + 1));
            byName[base.left(split)].insert(base.mid(split + 1));
        }
        QCOMPARE(languages, QSet<QString>{u"en"_s});
        for (auto it = byName.cbegin(); it != byName.cend(); ++it)
            QVERIFY2(it.value() == languages, qPrintable(it.key()));
    }

    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : std::as_const(m_catalogues))
            QTest::addRow("%s", qPrintable(QFileInfo(path).fileName())) << path;
    }

    void everyTextIsTranslated()
    {
        QFETCH(QString, path);
        QString language;
        const std::vector<Message> messages = readCatalogue(path, &language);
        QVERIFY(!messages.empty());
        QVERIFY(language.startsWith(u"en"));
        QStringList faults;
        QSet<QPair<QString, QString>> seen;
        for (const Message &message : messages) {
            const QString where = message.context + u": "_s + message.source;
            if (seen.contains({message.context, message.source}))
                faults.append(u"twice: "_s + where);
            seen.insert({message.context, message.source});
            if (!message.type.isEmpty())
                faults.append(message.type + u": "_s + where);
            else if (message.translation.trimmed().isEmpty())
                faults.append(u"empty: "_s + where);
            else if (placeholders(message.translation) != placeholders(message.source))
                faults.append(u"placeholders differ: "_s + where + u" -> "_s + message.translation);
        }
        QCOMPARE(faults, QStringList());
    }

private:
    QStringList m_catalogues;
};

TARVIK_TEST_MAIN(tst_TranslationCatalogues)
#include "tst_translationcatalogues.moc"
