#include "qmlhelpers/syntaxhighlighter.h"

#include <QQuickTextDocument>

using namespace Qt::StringLiterals;

namespace {

constexpr int insideBlockComment = 4;

bool isBlankCharacter(QChar c)
{
    const ushort code = c.unicode();
    if (code < 128)
        return (code >= 9 && code <= 13) || code == 32;
    return code == 133 || code == 160 || c.isSpace();
}

bool isDigitCharacter(QChar c)
{
    const ushort code = c.unicode();
    if (code < 128)
        return code >= '0' && code <= '9';
    return c.category() == QChar::Number_DecimalDigit;
}

bool isLetterCharacter(QChar c)
{
    const ushort code = c.unicode();
    if (code < 128)
        return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    return c.isLetter();
}

} // namespace

SyntaxHighlighter::SyntaxHighlighter(QObject *parent)
    : QSyntaxHighlighter(parent)
{
    addKeywords({u"break"_s, u"case"_s, u"catch"_s, u"continue"_s, u"default"_s, u"delete"_s,
                 u"do"_s, u"else"_s, u"finally"_s, u"for"_s, u"function"_s, u"if"_s, u"in"_s,
                 u"instanceof"_s, u"new"_s, u"return"_s, u"switch"_s, u"this"_s, u"throw"_s,
                 u"try"_s, u"typeof"_s, u"var"_s, u"void"_s, u"while"_s, u"with"_s, u"true"_s,
                 u"false"_s, u"null"_s});
    addKnownIdentifiers(
            {u"Object"_s, u"prototype"_s, u"create"_s, u"defineProperty"_s,
             u"defineProperties"_s, u"getOwnPropertyDescriptor"_s, u"keys"_s,
             u"getOwnPropertyNames"_s, u"constructor"_s, u"__parent__"_s, u"__proto__"_s,
             u"__defineGetter__"_s, u"__defineSetter__"_s, u"eval"_s, u"hasOwnProperty"_s,
             u"isPrototypeOf"_s, u"__lookupGetter__"_s, u"__lookupSetter__"_s,
             u"__noSuchMethod__"_s, u"propertyIsEnumerable"_s, u"toSource"_s,
             u"toLocaleString"_s, u"toString"_s, u"unwatch"_s, u"valueOf"_s, u"watch"_s,
             u"Function"_s, u"arguments"_s, u"arity"_s, u"caller"_s, u"length"_s, u"name"_s,
             u"apply"_s, u"bind"_s, u"call"_s, u"String"_s, u"fromCharCode"_s, u"charAt"_s,
             u"charCodeAt"_s, u"concat"_s, u"indexOf"_s, u"lastIndexOf"_s, u"localCompare"_s,
             u"match"_s, u"quote"_s, u"replace"_s, u"search"_s, u"slice"_s, u"split"_s,
             u"substr"_s, u"substring"_s, u"toLocaleLowerCase"_s, u"toLocaleUpperCase"_s,
             u"toLowerCase"_s, u"toUpperCase"_s, u"trim"_s, u"trimLeft"_s, u"trimRight"_s,
             u"Array"_s, u"isArray"_s, u"index"_s, u"input"_s, u"pop"_s, u"push"_s,
             u"reverse"_s, u"shift"_s, u"sort"_s, u"splice"_s, u"unshift"_s, u"join"_s,
             u"filter"_s, u"forEach"_s, u"every"_s, u"map"_s, u"some"_s, u"reduce"_s,
             u"reduceRight"_s, u"RegExp"_s, u"global"_s, u"ignoreCase"_s, u"lastIndex"_s,
             u"multiline"_s, u"source"_s, u"exec"_s, u"test"_s, u"JSON"_s, u"parse"_s,
             u"stringify"_s, u"decodeURI"_s, u"decodeURIComponent"_s, u"encodeURI"_s,
             u"encodeURIComponent"_s, u"isFinite"_s, u"isNaN"_s, u"parseFloat"_s,
             u"parseInt"_s, u"Infinity"_s, u"NaN"_s, u"undefined"_s, u"Math"_s, u"E"_s,
             u"LN2"_s, u"LN10"_s, u"LOG2E"_s, u"LOG10E"_s, u"PI"_s, u"SQRT1_2"_s, u"SQRT2"_s,
             u"abs"_s, u"acos"_s, u"asin"_s, u"atan"_s, u"atan2"_s, u"ceil"_s, u"cos"_s,
             u"exp"_s, u"floor"_s, u"log"_s, u"max"_s, u"min"_s, u"pow"_s, u"random"_s,
             u"round"_s, u"sin"_s, u"sqrt"_s, u"tan"_s, u"document"_s, u"window"_s,
             u"navigator"_s, u"userAgent"_s});
    const std::pair<int, QString> colors[] = {
            {Normal, u"#000000"_s},   {Comment, u"#808080"_s},  {Number, u"#008000"_s},
            {String, u"#800000"_s},   {Operator, u"#808000"_s}, {Identifier, u"#000020"_s},
            {Keyword, u"#000080"_s}, {BuiltIn, u"#008080"_s}};
    for (const auto &[slot, text] : colors)
        m_colors.insert(slot, QColor::fromString(text));
}

void SyntaxHighlighter::addKeyword(const QString &word)
{
    m_keywords.insert(word);
}

void SyntaxHighlighter::addKnownIdentifier(const QString &word)
{
    m_knownIdentifiers.insert(word);
}

void SyntaxHighlighter::addKeywords(const QStringList &words)
{
    for (const QString &word : words)
        addKeyword(word);
}

void SyntaxHighlighter::addKnownIdentifiers(const QStringList &words)
{
    for (const QString &word : words)
        addKnownIdentifier(word);
}

void SyntaxHighlighter::doSetDocument(QQuickTextDocument *document)
{
    setDocument(document ? document->textDocument() : nullptr);
}

void SyntaxHighlighter::highlightBlock(const QString &text)
{
    enum State { Start, InNumber, InIdentifier, InString, InComment };
    State state = previousBlockState() == insideBlockComment ? InComment : Start;
    qsizetype start = 0;
    QChar quote;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        const QChar current = i < size ? text.at(i) : QChar();
        const QChar next = i + 1 < size ? text.at(i + 1) : QChar();
        switch (state) {
        case Start:
            if (isBlankCharacter(current)) {
                break;
            } else if (isDigitCharacter(current)) {
                start = i;
                state = InNumber;
            } else if (isLetterCharacter(current) || current == u'_') {
                start = i;
                state = InIdentifier;
            } else if (current == u'"' || current == u'\'') {
                start = i;
                quote = current;
                state = InString;
            } else if (current == u'/' && next == u'*') {
                start = i;
                state = InComment;
                ++i;
            } else if (current == u'/' && next == u'/') {
                setFormat(int(i), int(size - i), m_colors.value(Comment));
                setCurrentBlockState(-1);
                return;
            } else if (!u"(){}[]"_s.contains(current) && i < size) {
                // The NUL past the end has nothing to colour.
                setFormat(int(i), 1, m_colors.value(Operator));
            }
            break;
        case InNumber:
            if (!isDigitCharacter(current)) {
                setFormat(int(start), int(i - start), m_colors.value(Number));
                state = Start;
                --i; // the same position again, in the start state
            }
            break;
        case InIdentifier:
            if (!isLetterCharacter(current) && !isDigitCharacter(current) && current != u'_') {
                const QString token = text.mid(start, i - start);
                if (m_keywords.contains(token))
                    setFormat(int(start), int(i - start), m_colors.value(Keyword));
                else if (m_knownIdentifiers.contains(token))
                    setFormat(int(start), int(i - start), m_colors.value(BuiltIn));
                state = Start;
                --i;
            }
            break;
        case InString:
            if (i < size && current == quote && (i == 0 || text.at(i - 1) != u'\\')) {
                setFormat(int(start), int(i - start + 1), m_colors.value(String));
                state = Start;
            }
            break;
        case InComment:
            if (current == u'*' && next == u'/') {
                setFormat(int(start), int(i - start + 2), m_colors.value(Comment));
                state = Start;
                ++i;
            }
            break;
        }
    }
    if (state == InComment) {
        setFormat(int(start), int(size - start), m_colors.value(Comment));
        setCurrentBlockState(insideBlockComment);
    } else {
        setCurrentBlockState(-1);
    }
}
