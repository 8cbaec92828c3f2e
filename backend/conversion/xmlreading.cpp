/*
 * Turns attribute and JSON text into typed values, replacing what cannot be read by a fallback.
 * Each replacement of content that was present goes to noteProblem, which files it with the
 * collector installed on the current thread, or drops it when there is none. The values returned
 * are the same either way, so codecs need not know whether a read is checked.
 */
#include "conversion/xmlreading_p.h"

#include "conversion/xmlprotocol.h"

#include <cmath>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTarvikLegacyXml, "tarvik.legacyxml")

namespace XmlAPI::Detail {

namespace {

// Points to the innermost living collector without owning it. Being per thread, it misses reads
// that a checked read hands to other threads.
thread_local ProblemCollector *currentCollector = nullptr;

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The null uid written out is a uid all the same.
bool isNullUidText(QStringView text)
{
    // Needed because QUuid::fromString returns the null uid both for this text and for text it
    // cannot parse.
    if (text.startsWith(u'{') && text.endsWith(u'}'))
        text = text.mid(1, text.size() - 2);
    return text == u"00000000-0000-0000-0000-000000000000";
}

} // namespace

ProblemCollector::ProblemCollector()
    : m_previous(currentCollector)
{
    currentCollector = this;
}

ProblemCollector::~ProblemCollector()
{
    // Restores the outer collector, which is right only if collectors end in reverse order on the
    // thread that built them, as local variables do.
    currentCollector = m_previous;
}

void noteProblem(const QDomElement &element, const QString &what)
{
    if (!currentCollector)
        return;
    const QString tag = element.isNull() ? u"(none)"_s : element.tagName();
    // `what` may quote document text. Passing it with the tag in one arg() call keeps a "%2"
    // inside it from being taken for a placeholder.
    currentCollector->problems.append(
            element.lineNumber() > 0
                    ? u"line %1, element \"%2\": %3"_s.arg(element.lineNumber()).arg(tag, what)
                    : u"element \"%1\": %2"_s.arg(tag, what));
}

QString uidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

QString numberText(double value)
{
    // Digits past the sixth are lost: 1234567 is written as 1.23457e+06 and reads back as 1234570.
    return QString::number(value, 'g', 6);
}

QUuid uidAttribute(const QDomElement &element, const QString &name)
{
    const QString text = element.attribute(name);
    const QUuid uid = QUuid::fromString(text);
    if (uid.isNull() && !text.isEmpty() && !isNullUidText(text))
        noteProblem(element, u"attribute \"%1\" holds \"%2\", which is no uid"_s.arg(name, text));
    return uid;
}

double numberAttribute(const QDomElement &element, const QString &name, const QString &fallback)
{
    bool ok = false;
    const double value = element.attribute(name, fallback).toDouble(&ok);
    // Only a present attribute is reported. Unlike a uid, an empty one counts as unreadable here;
    // "1,5" and the overflowing "1e999" also give 0 with a report.
    if (!ok && element.hasAttribute(name))
        noteProblem(element, u"attribute \"%1\" holds \"%2\", which is no number"_s.arg(
                                     name, element.attribute(name)));
    // "nan" and "inf" read as numbers that no store keeps and no answer carries.
    if (ok && !std::isfinite(value)) {
        noteProblem(element, u"attribute \"%1\" holds \"%2\", which is no finite number"_s.arg(
                                     name, element.attribute(name)));
        return 0;
    }
    return ok ? value : 0;
}

int intAttribute(const QDomElement &element, const QString &name, const QString &fallback)
{
    bool ok = false;
    const int value = element.attribute(name, fallback).toInt(&ok, 10);
    if (!ok && element.hasAttribute(name))
        noteProblem(element,
                    u"attribute \"%1\" holds \"%2\", which is no 32-bit decimal integer"_s.arg(
                            name, element.attribute(name)));
    // 2147483648 is one past the range, so it gives 0 and a report rather than a wrapped value.
    return ok ? value : 0;
}

QVariantMap jsonMap(const QDomElement &owner, const QString &json, const QString &what)
{
    const QVariant map = XmlProtocol::variantFromJson(json);
    // The type tells the outcomes apart: an array arrives as a list and broken text as an invalid
    // variant, and both count as no object.
    if (map.typeId() == QMetaType::QVariantMap)
        return map.toMap();
    if (!isBlank(json))
        noteProblem(owner, u"%1 is no JSON object"_s.arg(what));
    return {};
}

QVariantList jsonList(const QDomElement &owner, const QString &json, const QString &what)
{
    const QVariant list = XmlProtocol::variantFromJson(json);
    if (list.typeId() == QMetaType::QVariantList)
        return list.toList();
    if (!isBlank(json))
        noteProblem(owner, u"%1 is no JSON array"_s.arg(what));
    return {};
}

QSet<QUuid> uidSet(const QDomElement &owner, const QString &json, const QString &what)
{
    QSet<QUuid> uids;
    for (const QVariant &entry : jsonList(owner, json, what)) {
        const QString text = entry.toString();
        const QUuid uid = QUuid::fromString(text);
        // The type test stops a number or nested value from passing as uid text. The null uid is
        // inserted even so, and as this is a set, ["x","y"] gives two problems but one entry.
        if (uid.isNull() && !(entry.typeId() == QMetaType::QString && isNullUidText(text)))
            noteProblem(owner, u"%1 holds the entry \"%2\", which is no uid"_s.arg(what, text));
        uids.insert(uid);
    }
    return uids;
}

} // namespace XmlAPI::Detail
