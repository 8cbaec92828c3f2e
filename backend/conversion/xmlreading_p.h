// Text forms shared by the codecs of the legacy XML elements, and the record of what
// their lenient readers had to replace by a fallback. Internal to tarvik_conversion.
//
// The readers never fail: what they cannot read takes the codec's fallback. The
// hand-over of a legacy configuration must not store such fallbacks in place of the
// operator's data, so a checked read installs a ProblemCollector on its thread and
// the helpers below report every fallback taken for content that was present but
// unreadable.
#pragma once

#include <QDomElement>
#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

Q_DECLARE_LOGGING_CATEGORY(lcTarvikLegacyXml)

namespace XmlAPI::Detail {

// Collects the problems of the reads that run on the constructing thread while it
// lives; collectors nest, the innermost one collects.
class ProblemCollector
{
public:
    ProblemCollector();
    ~ProblemCollector();
    ProblemCollector(const ProblemCollector &) = delete;
    ProblemCollector &operator=(const ProblemCollector &) = delete;

    QStringList problems;

private:
    ProblemCollector *m_previous;
};

// Files a problem with the element's line (when it came from text) and tag; nothing
// when no collector runs on this thread.
void noteProblem(const QDomElement &element, const QString &what);

// Uid text with braces and lower-case digits.
QString uidText(const QUuid &uid);
// printf's %g with six significant digits: 100, 12.5, 1.23457e+06.
QString numberText(double value);

// With or without braces; absent, empty or no uid gives the null uid.
QUuid uidAttribute(const QDomElement &element, const QString &name);
// A decimal number in the C locale; a missing attribute takes the fallback, a present
// one that is no number, or no finite one ("nan", "inf"), gives 0.
double numberAttribute(const QDomElement &element, const QString &name,
                       const QString &fallback = QStringLiteral("0"));
// A signed 32-bit decimal integer under the same rule.
int intAttribute(const QDomElement &element, const QString &name,
                 const QString &fallback = QStringLiteral("0"));

// JSON text of an object or an array, with the text's owner for the problem report.
// Text that is empty or only white space is no problem: it gives the empty value.
QVariantMap jsonMap(const QDomElement &owner, const QString &json, const QString &what);
QVariantList jsonList(const QDomElement &owner, const QString &json, const QString &what);
// Every entry of a JSON array as a uid; an entry that is no uid adds the null uid.
QSet<QUuid> uidSet(const QDomElement &owner, const QString &json, const QString &what);

// Every element of the tag below parent, at any depth, in document order.
template<typename Function>
void forEachDescendant(const QDomElement &parent, const QString &tag, Function function)
{
    const QDomNodeList nodes = parent.elementsByTagName(tag);
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomNode node = nodes.item(i);
        if (node.isElement())
            function(node.toElement());
    }
}

} // namespace XmlAPI::Detail
