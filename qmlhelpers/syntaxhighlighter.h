// Colours script text line by line: keywords, the common built-in objects and their
// members, numbers, strings, comments and operator characters. Only the foreground is set.
#pragma once

#include <QColor>
#include <QHash>
#include <QSet>
#include <QSyntaxHighlighter>

class QQuickTextDocument;

class SyntaxHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    // Slots of the colour table.
    enum ColorSlot {
        Normal = 1,
        Comment,
        Number,
        String,
        Operator,
        Identifier,
        Keyword,
        BuiltIn,
    };

    Q_INVOKABLE explicit SyntaxHighlighter(QObject *parent = nullptr);

    void addKeyword(const QString &word);
    void addKnownIdentifier(const QString &word);
    void addKeywords(const QStringList &words);
    void addKnownIdentifiers(const QStringList &words);

    QColor color(ColorSlot slot) const { return m_colors.value(slot); }

public slots:
    // A null document detaches the highlighter.
    void doSetDocument(QQuickTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    QSet<QString> m_keywords;
    QSet<QString> m_knownIdentifiers;
    QHash<int, QColor> m_colors;
};
