/*
 * Converts a tagged value between types and into text, a tagged map that keeps its type, and a
 * plain variant that does not. Readers switch on the type first and then take the payload with
 * std::get, which throws if the two disagree, so type and payload must change together. The
 * factories and convertedPayload supply matching payloads, and assignConverted builds on the
 * latter to store foreign values without changing a type already set. Lists hold values of this
 * same class, so text, variants and the finiteness check recurse through them.
 */
#include "model/typedvalue.h"

#include "model/valuelimits.h"

#include <QCoreApplication>
#include <QJSValue>
#include <QJsonDocument>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Model {

namespace {

constexpr qint64 integerMin = std::numeric_limits<qint64>::min();
// This bound, 2^63 - 1, has no exact double, so range checks on doubles compare with integerLimit
// instead.
constexpr qint64 integerMax = std::numeric_limits<qint64>::max();
// 2^63: the first double above the qint64 range; -2^63 itself is in range.
constexpr double integerLimit = 9223372036854775808.0;

// The position of a name is the numeric value of its Type, for example index 6 for Entity and
// "entity". A new type needs its name at the matching position, since both lookups below rely on
// it.
const std::array<QString, 8> &typeNames()
{
    static const std::array<QString, 8> names
            = {QStringLiteral("void"),   QStringLiteral("integer"), QStringLiteral("double"),
               QStringLiteral("bool"),   QStringLiteral("string"),  QStringLiteral("list"),
               QStringLiteral("entity"), QStringLiteral("enum")};
    return names;
}

// Truncates toward zero. A cast of NaN or of a value outside the qint64 range is
// undefined, so those give the lowest integer instead.
qint64 truncatedInteger(double value)
{
    // NaN fails both comparisons and so needs its own test. The upper test includes the limit
    // because 2^63 no longer fits, while -2^63 does. So -2.7 gives -2 and 1e19 gives integerMin.
    if (std::isnan(value) || value < -integerLimit || value >= integerLimit)
        return integerMin;
    return static_cast<qint64>(value);
}

// QVariant::toLongLong with the cases it leaves undefined or wrapped made explicit:
// doubles beyond the range and unsigned values above it give the nearest bound, NaN 0.
qint64 variantToInteger(const QVariant &variant)
{
    switch (variant.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = variant.toDouble();
        // Tested first, because NaN would pass both range checks below and reach the conversion.
        if (std::isnan(value))
            return 0;
        if (value >= integerLimit)
            return integerMax;
        if (value <= -integerLimit)
            return integerMin;
        return variant.toLongLong();
    }
    case QMetaType::ULongLong: {
        const qulonglong value = variant.toULongLong();
        // The largest unsigned value, 2^64 - 1, gives integerMax here, where a bare cast would
        // give -1.
        return value > qulonglong(integerMax) ? integerMax : qint64(value);
    }
    default:
        return variant.toLongLong();
    }
}

QString uidText(const QUuid &uid)
{
    return uid.toString(QUuid::WithBraces);
}

} // namespace

// Does not check that the payload belongs to the type; each caller has to pass a matching pair.
TypedValue::TypedValue(Type type, Payload payload)
    : type(type)
    , payload(std::move(payload))
{ }

TypedValue TypedValue::fromInteger(qint64 value)
{
    // The C++ type of the argument picks the payload alternative, which ties it to the tag; the
    // other factories work the same way.
    return {Integer, value};
}

TypedValue TypedValue::fromDouble(double value)
{
    return {Double, value};
}

TypedValue TypedValue::fromBool(bool value)
{
    return {Bool, value};
}

TypedValue TypedValue::fromString(const QString &value)
{
    return {String, value};
}

TypedValue TypedValue::fromList(const std::vector<TypedValue> &values)
{
    return {List, values};
}

TypedValue TypedValue::fromEntity(const EntityRef &entity)
{
    return {Entity, entity};
}

TypedValue TypedValue::fromEnum(const EnumValue &value)
{
    return {Enum, value};
}

// The reference carries a specific kind, so a value made here later refuses entities of another
// specific kind in assignConverted. The same holds for the four factories that follow.
TypedValue TypedValue::fromDeviceUid(const QUuid &uid)
{
    return fromEntity(EntityRef(EntityKind::Device, uid));
}

TypedValue TypedValue::fromZoneUid(const QUuid &uid)
{
    return fromEntity(EntityRef(EntityKind::Zone, uid));
}

TypedValue TypedValue::fromButtonUid(const QUuid &uid)
{
    return fromEntity(EntityRef(EntityKind::Button, uid));
}

TypedValue TypedValue::fromPartUid(const QUuid &uid)
{
    return fromEntity(EntityRef(EntityKind::Part, uid));
}

TypedValue TypedValue::fromIndicatorUid(const QUuid &uid)
{
    return fromEntity(EntityRef(EntityKind::Indicator, uid));
}

QString TypedValue::typeToString(Type type)
{
    const auto index = static_cast<int32_t>(type);
    // A Type may come from a cast number, so one outside the table gives an empty text instead of
    // a read past its end.
    if (index < 0 || index >= int32_t(typeNames().size()))
        return {};
    return typeNames()[index];
}

TypedValue::Type TypedValue::typeFromString(const QString &text)
{
    const auto &names = typeNames();
    // Starts after "void", since that name and an unknown one both end in Void. The comparison is
    // case-sensitive, so "Integer" is unknown.
    for (size_t i = 1; i < names.size(); ++i) {
        if (names[i] == text)
            return static_cast<Type>(i);
    }
    return Void;
}

qint64 TypedValue::toInteger() const
{
    switch (type) {
    case Integer:
        return std::get<qint64>(payload);
    case Double:
        // Drops the fraction, so 2.9 gives 2; NaN and values out of range give the lowest integer,
        // not 0.
        return truncatedInteger(std::get<double>(payload));
    case Bool:
        return std::get<bool>(payload) ? 1 : 0;
    case String:
        // The text must be a whole decimal integer: "12" gives 12, while "12.5" and "abc" give 0.
        return std::get<QString>(payload).toLongLong();
    case Enum:
        return std::get<EnumValue>(payload).index;
    default:
        return 0;
    }
}

// Accepts other types too by way of toInteger, so the string "3" gives index 3 and a void value
// index 0.
qint64 TypedValue::toEnumIndex() const
{
    return toInteger();
}

double TypedValue::toDouble() const
{
    switch (type) {
    case Integer:
        // Integers beyond 2^53 may be rounded, as a double cannot hold all of them exactly.
        return double(std::get<qint64>(payload));
    case Double:
        return std::get<double>(payload);
    case Bool:
        return std::get<bool>(payload) ? 1.0 : 0.0;
    case String:
        // Reads the number with a decimal point whatever the system locale; text that is no number
        // gives 0.
        return std::get<QString>(payload).toDouble();
    case Enum:
        return double(std::get<EnumValue>(payload).index);
    default:
        return 0.0;
    }
}

bool TypedValue::toBool() const
{
    switch (type) {
    case Integer:
        return std::get<qint64>(payload) != 0;
    case Double:
        // NaN compares unequal to everything, so it reads as true.
        return std::get<double>(payload) != 0.0;
    case Bool:
        return std::get<bool>(payload);
    case String:
        // Only emptiness counts, so "0" and "False" both read as true. The text that toString
        // writes for a false bool therefore does not convert back to false.
        return !std::get<QString>(payload).isEmpty();
    case List:
        return !std::get<std::vector<TypedValue>>(payload).empty();
    case Entity:
        // The kind plays no part: a reference with a null uid is false even when its kind is
        // specific.
        return !std::get<EntityRef>(payload).uid.isNull();
    case Enum:
        return std::get<EnumValue>(payload).index != 0;
    default:
        return false;
    }
}

QString TypedValue::toString() const
{
    switch (type) {
    case Integer:
        return QString::number(std::get<qint64>(payload));
    case Double:
        // Keeps six significant digits, so 1234567.0 becomes "1.23457e+06". Use toVariant or
        // toPlainVariant where the exact number matters.
        return QString::number(std::get<double>(payload), 'g', 6);
    case Bool:
        return std::get<bool>(payload) ? QStringLiteral("True") : QStringLiteral("False");
    case String:
        return std::get<QString>(payload);
    case List: {
        // Elements are joined without quoting or escaping, so a string that holds ", " cannot be
        // told from two elements.
        QStringList texts;
        for (const auto &element : std::get<std::vector<TypedValue>>(payload))
            texts << element.toString();
        return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Entity: {
        const auto &entity = std::get<EntityRef>(payload);
        return uidText(entity.uid) + QStringLiteral(": ") + EntityRef::kindToString(entity.kind);
    }
    case Enum:
        return QString::number(std::get<EnumValue>(payload).index);
    default:
        return {};
    }
}

// A void value gives no elements and any other single value becomes a list of one, so callers can
// loop over the result without checking the type.
std::vector<TypedValue> TypedValue::toList() const
{
    switch (type) {
    case Void:
        return {};
    case List:
        return std::get<std::vector<TypedValue>>(payload);
    default:
        return {*this};
    }
}

EntityRef TypedValue::toEntity() const
{
    switch (type) {
    case Entity:
        return std::get<EntityRef>(payload);
    // The uid text has no colon, so the part before the first one is the whole uid. The kind after
    // it is not read, which leaves the result Unknown; text that is no uid gives a null uid.
    case String: {
        // Reads both a bare uid and the "uid: kind" text that toString writes.
        const QString first = std::get<QString>(payload).split(QLatin1Char(':')).first();
        return EntityRef(EntityKind::Unknown, QUuid::fromString(first));
    }
    default:
        return EntityRef(EntityKind::Unknown, QUuid());
    }
}

// The alternative returned has to be the one that belongs to target, because assignConverted
// stores it beside an unchanged type.
TypedValue::Payload TypedValue::convertedPayload(Type target) const
{
    switch (target) {
    case Integer:
        return toInteger();
    case Double:
        return toDouble();
    case Bool:
        return toBool();
    case String:
        return toString();
    case List:
        return toList();
    case Entity:
        return toEntity();
    case Enum:
        // An enumeration value is copied whole; only other types are rebuilt from their integer.
        if (type == Enum)
            return std::get<EnumValue>(payload);
        return EnumValue(toInteger());
    default:
        // Void gets the integer 0, the payload a default-constructed value holds.
        return qint64(0);
    }
}

void TypedValue::assignConverted(const TypedValue &other)
{
    // A void value has no type to keep, so it takes over both the type and the payload of other.
    if (type == Void) {
        *this = other;
        return;
    }
    if (type == Entity) {
        const EntityRef own = toEntity();
        const EntityRef given = other.toEntity();
        // An untyped slot takes the given reference with its kind. A typed slot keeps its own
        // kind: a Zone slot given a bare uid string stores that uid as a Zone, and given a Device
        // it stays as it was.
        if (own.kind == EntityKind::Unknown)
            payload = given;
        else if (given.kind == own.kind || given.kind == EntityKind::Unknown)
            payload = EntityRef(own.kind, given.uid);
        // Two different specific kinds: a zone slot never takes a device.
        return;
    }
    // Converted before assigning: other may be an element of this value's own list.
    Payload converted = other.convertedPayload(type);
    payload = std::move(converted);
}

QString TypedValue::toDisplayString(const ValueLimits &limits, const QHash<QUuid, QString> *names,
                                    const std::optional<QString> &fallback) const
{
    // Limits that hold no enumeration items give an empty list here, and an index is then shown as
    // a number.
    return displayString(limits.enumItems(), names, fallback);
}

QString TypedValue::toDisplayString() const
{
    return displayString({}, nullptr, std::nullopt);
}

QString TypedValue::displayString(const QStringList &enumItems, const QHash<QUuid, QString> *names,
                                  const std::optional<QString> &fallback) const
{
    switch (type) {
    case Void:
        return QCoreApplication::translate("QObject", "Не задано");
    case Bool:
        return std::get<bool>(payload) ? QCoreApplication::translate("QObject", "Да")
                                       : QCoreApplication::translate("QObject", "Нет");
    case List: {
        // The fallback is not handed down, so an entity without a name inside a list shows its own
        // uid and the elements stay distinguishable.
        QStringList texts;
        for (const auto &element : std::get<std::vector<TypedValue>>(payload))
            texts << element.displayString(enumItems, names, std::nullopt);
        return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Entity: {
        const QUuid uid = std::get<EntityRef>(payload).uid;
        if (names) {
            const auto found = names->constFind(uid);
            if (found != names->constEnd())
                return found.value();
        }
        // Reached with no name table or no entry for the uid. A fallback that is set wins even
        // when it is an empty string.
        return fallback ? *fallback : uidText(uid);
    }
    case Enum: {
        const qint64 index = std::get<EnumValue>(payload).index;
        // With three items, index 1 shows the second item, while 3 or -1 falls outside and is
        // shown as the number.
        if (index >= 0 && index < enumItems.size())
            return enumItems.at(index);
        return QString::number(index);
    }
    default:
        return toString();
    }
}

QVariant TypedValue::toVariant() const
{
    // An invalid variant stands for void, and fromVariant reads it back as void, so a void element
    // keeps its place in a list.
    if (type == Void)
        return {};
    QVariant value;
    switch (type) {
    case Integer:
        value = qlonglong(std::get<qint64>(payload));
        break;
    case Double:
        value = std::get<double>(payload);
        break;
    case Bool:
        value = std::get<bool>(payload);
        break;
    case String:
        value = std::get<QString>(payload);
        break;
    case List: {
        QVariantList elements;
        for (const auto &element : std::get<std::vector<TypedValue>>(payload))
            elements << element.toVariant();
        value = elements;
        break;
    }
    case Entity: {
        const auto &entity = std::get<EntityRef>(payload);
        // This inner "type" names the entity kind; the outer map added at the end has its own
        // "type" for the value.
        value = QVariantMap{{QStringLiteral("type"), EntityRef::kindToString(entity.kind)},
                            {QStringLiteral("uid"), uidText(entity.uid)}};
        break;
    }
    case Enum:
        value = QVariantMap{
                {QStringLiteral("index"), qlonglong(std::get<EnumValue>(payload).index)}};
        break;
    default:
        break;
    }
    // The integer 5 becomes {type: "integer", value: 5}. These keys and the names from
    // typeToString are what fromVariant looks up, so the two must change together.
    return QVariantMap{{QStringLiteral("type"), typeToString(type)},
                       {QStringLiteral("value"), value}};
}

TypedValue TypedValue::fromVariant(const QVariant &variant)
{
    // Anything that is not a map gives an empty one here, whose missing type name then leads to a
    // void value.
    const QVariantMap map = variant.toMap();
    const Type type = typeFromString(map.value(QStringLiteral("type")).toString());
    const QVariant value = map.value(QStringLiteral("value"));
    switch (type) {
    case Integer:
        // Goes through variantToInteger because a number may arrive as a double or an unsigned
        // value, where out-of-range input has to end at a bound.
        return fromInteger(variantToInteger(value));
    case Double:
        return fromDouble(value.toDouble());
    case Bool:
        return fromBool(value.toBool());
    case String:
        return fromString(value.toString());
    case List: {
        std::vector<TypedValue> elements;
        // A value that is no list gives an empty one, so the result is still of type List.
        // Elements are tagged maps themselves and may differ in type.
        const QVariantList list = value.toList();
        elements.reserve(list.size());
        for (const auto &element : list)
            elements.push_back(fromVariant(element));
        return fromList(elements);
    }
    case Entity: {
        const QVariantMap entity = value.toMap();
        return fromEntity(EntityRef(
                EntityRef::kindFromString(entity.value(QStringLiteral("type")).toString()),
                QUuid::fromString(entity.value(QStringLiteral("uid")).toString())));
    }
    case Enum:
        return fromEnum(EnumValue(variantToInteger(value.toMap().value(QStringLiteral("index")))));
    default:
        return {};
    }
}

QByteArray TypedValue::toJson() const
{
    // Void gives an empty byte array, not a JSON document.
    if (type == Void)
        return {};
    return QJsonDocument::fromVariant(toVariant()).toJson(QJsonDocument::Indented);
}

// Drops the tag: an entity becomes its uid text and an enumeration its index. Passed to
// fromPlainVariant, they come back as a string and an integer, so use toVariant where the type
// must survive.
QVariant TypedValue::toPlainVariant() const
{
    switch (type) {
    case Integer:
        return qlonglong(std::get<qint64>(payload));
    case Double:
        return std::get<double>(payload);
    case Bool:
        return std::get<bool>(payload);
    case String:
        return std::get<QString>(payload);
    case List: {
        QVariantList elements;
        for (const auto &element : std::get<std::vector<TypedValue>>(payload))
            elements << element.toPlainVariant();
        return elements;
    }
    case Entity:
        return uidText(std::get<EntityRef>(payload).uid);
    case Enum:
        return qlonglong(std::get<EnumValue>(payload).index);
    default:
        return {};
    }
}

// Derives the type from the variant's own metatype, since plain data has no tag; a metatype
// without a case here gives void.
TypedValue TypedValue::fromPlainVariant(const QVariant &variant)
{
    switch (variant.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInteger(variantToInteger(variant));
    case QMetaType::Bool:
        return fromBool(variant.toBool());
    case QMetaType::Float:
    case QMetaType::Double:
        return fromDouble(variant.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return fromString(variant.toString());
    case QMetaType::QVariantList: {
        std::vector<TypedValue> elements;
        const QVariantList list = variant.toList();
        elements.reserve(list.size());
        for (const auto &element : list)
            elements.push_back(fromPlainVariant(element));
        return fromList(elements);
    }
    case QMetaType::QUuid:
        return fromEntity(EntityRef(EntityKind::Unknown, variant.toUuid()));
    // A map is taken as the tagged form, so one without a known "type" name gives void.
    case QMetaType::QVariantMap:
        return fromVariant(variant);
    default:
        break;
    }
    // The metatype id of QJSValue is not a compile-time constant like the ids above, so it cannot
    // be a case label.
    if (variant.metaType() == QMetaType::fromType<QJSValue>()) {
        const QVariant converted = variant.value<QJSValue>().toVariant();
        // A script value never converts to another script value; the check keeps a
        // converter that did so from recursing without end.
        if (converted.metaType() == QMetaType::fromType<QJSValue>())
            return {};
        return fromPlainVariant(converted);
    }
    return {};
}

bool TypedValue::isFinite() const
{
    if (type == Double)
        return std::isfinite(std::get<double>(payload));
    if (type != List)
        return true;
    const auto &elements = std::get<std::vector<TypedValue>>(payload);
    // One NaN or infinity at any depth makes the whole list not finite; an empty list is finite.
    return std::all_of(elements.cbegin(), elements.cend(),
                       [](const TypedValue &element) { return element.isFinite(); });
}

bool TypedValue::operator==(const TypedValue &other) const
{
    // No conversion takes place, so the integer 1 differs from the double 1.0. A NaN payload makes
    // a value unequal even to itself.
    return type == other.type && payload == other.payload;
}

} // namespace Model
