// Limits map of Model::ValueLimits: the field definition that the client's editors
// read and that blueprints, declarations and device types store.
#include "model/valuelimits.h"

#include "conversion/programversion.h"

#include <QVersionNumber>

#include <algorithm>

namespace Model {

namespace {

// First version that receives an entity filter as a list; toVariant writes a single text for
// anything below it. The local static is built on first use and shared afterwards.
const QVersionNumber &listFilterVersion()
{
    static const QVersionNumber version(4, 10, 0);
    return version;
}

// Accepts both forms that toVariant writes, a single text and a list. Empty texts are dropped, so
// an empty filter text reads as no filter instead of a filter with one empty entry.
QStringList readFilter(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return text.isEmpty() ? QStringList() : QStringList{text};
    }
    QStringList filter = value.toStringList();
    filter.removeAll(QString());
    return filter;
}

} // namespace

ValueLimits::ValueLimits(const QVariant &map)
    : ValueLimits(fromVariant(map))
{ }

ValueLimits ValueLimits::fromVariant(const QVariant &variant)
{
    QVariantHash map = variant.toHash();
    // take removes the key from the map, as it does for inputHint below. What is left tells
    // whether the map gives limits at all; with nothing left, the result stays as constructed from
    // its type.
    ValueLimits result(TypedValue::typeFromString(map.take(QStringLiteral("type")).toString()));
    result.inputHint = inputHintFromString(map.take(QStringLiteral("inputHint")).toString());
    if (map.isEmpty())
        return result;

    // A map that gives only some bounds keeps the type's default for the others, so
    // "min" alone reads as that minimum up to the type's maximum.
    const auto bound = [&map](const char *key, const QVariant &fallback) {
        // An entry that is present but null counts as missing. An integer map with only "min" 5
        // thus gets 5 up to the default maximum.
        const auto it = map.constFind(QLatin1String(key));
        return it == map.cend() || it->isNull() ? fallback : *it;
    };

    switch (result.type) {
    case TypedValue::Type::Integer: {
        const IntegerLimits defaults;
        result.limits = IntegerLimits(bound("min", qlonglong(defaults.min)).toLongLong(),
                                      bound("max", qlonglong(defaults.max)).toLongLong());
        break;
    }
    case TypedValue::Type::Double: {
        const DoubleLimits defaults;
        result.limits = DoubleLimits(bound("min", defaults.min).toDouble(),
                                     bound("max", defaults.max).toDouble());
        break;
    }
    case TypedValue::Type::String: {
        const StringLimits defaults;
        result.limits = StringLimits(bound("minLength", defaults.minLength).toInt(),
                                     bound("maxLength", defaults.maxLength).toInt(),
                                     bound("regex", defaults.regex).toString());
        break;
    }
    case TypedValue::Type::List: {
        const ListLimits defaults;
        // Recurses for the elements, so lists of lists are read to any depth. Element limits win
        // over "listType", which is read only when the element description has no limits.
        const ValueLimits element = fromVariant(map.value(QStringLiteral("elementLimits")));
        const int minLength = bound("minLength", defaults.minLength).toInt();
        const int maxLength = bound("maxLength", defaults.maxLength).toInt();
        if (element.hasLimits())
            result.limits = ListLimits(element, minLength, maxLength);
        else
            result.limits = ListLimits(
                    TypedValue::typeFromString(map.value(QStringLiteral("listType")).toString()),
                    minLength, maxLength);
        break;
    }
    case TypedValue::Type::Entity:
        // A missing "required" reads as false, and a missing "filter" as an empty list.
        result.limits = EntityLimits(
                EntityRef::kindFromString(map.value(QStringLiteral("entityType")).toString()),
                readFilter(map.value(QStringLiteral("filter"))),
                map.value(QStringLiteral("required")).toBool());
        break;
    case TypedValue::Type::Enum:
        // The "editable" key that toVariant writes is not read back, since it follows from the
        // items being empty.
        result.limits = EnumLimits(map.value(QStringLiteral("items")).toStringList());
        break;
    default:
        break;
    }
    return result;
}

// Writes the type and input hint in every case. Without limits the map ends there, which is the
// form that fromVariant answers with its early return.
QVariantMap ValueLimits::toVariant(const QVersionNumber &peerVersion) const
{
    QVariantMap map;
    map.insert(QStringLiteral("type"), TypedValue::typeToString(type));
    map.insert(QStringLiteral("inputHint"), inputHintToString(inputHint));
    if (!hasLimits())
        return map;

    switch (type) {
    case TypedValue::Type::Integer: {
        const IntegerLimits held = integerLimits();
        // Bounds beyond the default range are narrowed in the written map only; the held limits
        // stay unchanged. A minimum below DefaultMin is written as DefaultMin.
        map.insert(QStringLiteral("min"), qlonglong(std::max(held.min, IntegerLimits::DefaultMin)));
        map.insert(QStringLiteral("max"), qlonglong(std::min(held.max, IntegerLimits::DefaultMax)));
        break;
    }
    case TypedValue::Type::Double: {
        const DoubleLimits held = doubleLimits();
        map.insert(QStringLiteral("min"), held.min);
        map.insert(QStringLiteral("max"), held.max);
        break;
    }
    case TypedValue::Type::String: {
        const StringLimits held = stringLimits();
        map.insert(QStringLiteral("minLength"), held.minLength);
        map.insert(QStringLiteral("maxLength"), held.maxLength);
        map.insert(QStringLiteral("regex"), held.regex);
        break;
    }
    case TypedValue::Type::List: {
        const ListLimits held = listLimits();
        map.insert(QStringLiteral("minLength"), held.minLength);
        map.insert(QStringLiteral("maxLength"), held.maxLength);
        map.insert(QStringLiteral("listType"), TypedValue::typeToString(held.listType));
        // The element type is written in any case, but the nested map only when element limits are
        // set; fromVariant then falls back to "listType".
        if (!std::holds_alternative<std::monostate>(held.elementLimits))
            map.insert(QStringLiteral("elementLimits"),
                       fromElementLimits(held).toVariant(programVersion()));
        break;
    }
    case TypedValue::Type::Entity: {
        const EntityLimits held = entityLimits();
        map.insert(QStringLiteral("entityType"), EntityRef::kindToString(held.entityType));
        // A peer older than 4.10.0 gets only the first entry: a filter of a.qml and b.qml is sent
        // to 4.9 as the text a.qml, and to 4.10.0 as both. value(0) gives an empty text for an
        // empty filter, where indexing would be out of range.
        if (peerVersion < listFilterVersion())
            map.insert(QStringLiteral("filter"), held.filter.value(0));
        else
            map.insert(QStringLiteral("filter"), held.filter);
        map.insert(QStringLiteral("required"), held.required);
        break;
    }
    case TypedValue::Type::Enum: {
        const QStringList items = enumItems();
        // An enum without listed items is marked as editable; one with items is not.
        map.insert(QStringLiteral("editable"), items.isEmpty());
        map.insert(QStringLiteral("items"), items);
        break;
    }
    default:
        break;
    }
    return map;
}

} // namespace Model
