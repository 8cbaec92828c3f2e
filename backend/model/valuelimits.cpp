/*
 * Builds, reads and narrows the limits that belong to a value type, such as a range, a text length
 * or enumeration items. A ValueLimits pairs a type with a variant of limits; the constructors that
 * take limits set both, and the getters fall back to defaults when the variant holds something
 * else. ListLimits keeps the type and the limits of its elements apart: elementLimitsOf extracts
 * the limits and fromElementLimits joins both again. The intersect method needs that round trip to
 * narrow list elements by the same rules as single values.
 */
#include "valuelimits.h"

#include <algorithm>

namespace Model {

namespace {

ValueLimits::Limits defaultLimitsOf(TypedValue::Type type)
{
    switch (type) {
    case TypedValue::Type::Integer:
        return IntegerLimits();
    case TypedValue::Type::Double:
        return DoubleLimits();
    case TypedValue::Type::String:
        return StringLimits();
    case TypedValue::Type::List:
        return ListLimits();
    case TypedValue::Type::Entity:
        return EntityLimits();
    case TypedValue::Type::Enum:
        return EnumLimits();
    // Void and Bool have nothing to limit, so they get the empty alternative.
    default:
        return std::monostate();
    }
}

// The element limits a list keeps for an element of the given limits. Element types
// that carry their own limits always keep some: a caller that passes none gets the
// type's defaults, so the list never claims limits it cannot show.
ListLimits::ElementLimits elementLimitsOf(const ValueLimits &element)
{
    switch (element.type) {
    case TypedValue::Type::Integer:
        return element.integerLimits();
    case TypedValue::Type::Double:
        return element.doubleLimits();
    case TypedValue::Type::Entity:
        return element.entityLimits();
    case TypedValue::Type::String:
        return element.stringLimits();
    default:
        return std::monostate();
    }
}

// Returns a copy and never throws: asking Double limits for an integer range gives a default
// IntegerLimits. The getters below depend on this and so need no check of the type.
template<typename T>
T heldOrDefault(const ValueLimits::Limits &limits)
{
    if (const T *held = std::get_if<T>(&limits))
        return *held;
    return T();
}

} // namespace

// The bounds are stored as given, without a check of their order, so min may exceed max. An
// intersection of ranges that do not overlap produces exactly that.
IntegerLimits::IntegerLimits(qint64 min, qint64 max)
    : min(min)
    , max(max)
{ }

DoubleLimits::DoubleLimits(double min, double max)
    : min(min)
    , max(max)
{ }

StringLimits::StringLimits(int32_t minLength, int32_t maxLength, const QString &regex)
    : minLength(minLength)
    , maxLength(maxLength)
    , regex(regex)
{ }

EntityLimits::EntityLimits(EntityKind entityType, const QStringList &filter, bool required)
    : entityType(entityType)
    , filter(filter)
    , required(required)
{ }

EnumLimits::EnumLimits(const QStringList &items)
    : items(items)
{ }

// Records only the element type and leaves elementLimits at its default.
ListLimits::ListLimits(TypedValue::Type listType, int32_t minLength, int32_t maxLength)
    : listType(listType)
    , minLength(minLength)
    , maxLength(maxLength)
{ }

// Inside the initialisers elementLimits names the parameter, which hides the member. An integer
// element of 0..10 keeps that range, while an enumeration element keeps only its type and loses
// its items.
ListLimits::ListLimits(const ValueLimits &elementLimits, int32_t minLength, int32_t maxLength)
    : listType(elementLimits.type)
    , elementLimits(elementLimitsOf(elementLimits))
    , minLength(minLength)
    , maxLength(maxLength)
{ }

// The maximum is the largest int32_t, which leaves the length without a practical upper bound.
ListLimits::ListLimits(const ValueLimits &elementLimits)
    : ListLimits(elementLimits, 0, 2147483647)
{ }

// Sets the type alone; call setDefaultLimits afterwards where the defaults of that type are
// wanted.
ValueLimits::ValueLimits(TypedValue::Type type)
    : type(type)
{ }

ValueLimits::ValueLimits(const IntegerLimits &limits)
    : type(TypedValue::Type::Integer)
    , limits(limits)
{ }

ValueLimits::ValueLimits(const DoubleLimits &limits)
    : type(TypedValue::Type::Double)
    , limits(limits)
{ }

ValueLimits::ValueLimits(const EntityLimits &limits)
    : type(TypedValue::Type::Entity)
    , limits(limits)
{ }

ValueLimits::ValueLimits(const ListLimits &limits)
    : type(TypedValue::Type::List)
    , limits(limits)
{ }

ValueLimits::ValueLimits(const StringLimits &limits)
    : type(TypedValue::Type::String)
    , limits(limits)
{ }

ValueLimits::ValueLimits(const EnumLimits &limits)
    : type(TypedValue::Type::Enum)
    , limits(limits)
{ }

ValueLimits ValueLimits::fromIntegerLimits(qint64 min, qint64 max)
{
    // Converts implicitly through the matching constructor, which also sets the type. Making those
    // constructors explicit would break this return and the ones in the factories below.
    return IntegerLimits(min, max);
}

ValueLimits ValueLimits::fromDoubleLimits(double min, double max)
{
    return DoubleLimits(min, max);
}

ValueLimits ValueLimits::fromEntityLimits(EntityKind entityType, const QStringList &filter,
                                          bool required)
{
    return EntityLimits(entityType, filter, required);
}

ValueLimits ValueLimits::fromStringLimits(int minLength, int maxLength, const QString &regex)
{
    return StringLimits(minLength, maxLength, regex);
}

ValueLimits ValueLimits::fromEnumLimits(const QStringList &items)
{
    return EnumLimits(items);
}

ValueLimits ValueLimits::fromListLimits(TypedValue::Type listType, int minLength, int maxLength)
{
    return ListLimits(listType, minLength, maxLength);
}

ValueLimits ValueLimits::fromListLimits(const ValueLimits &elementLimits, int minLength,
                                        int maxLength)
{
    return ListLimits(elementLimits, minLength, maxLength);
}

IntegerLimits ValueLimits::integerLimits() const
{
    return heldOrDefault<IntegerLimits>(limits);
}

DoubleLimits ValueLimits::doubleLimits() const
{
    return heldOrDefault<DoubleLimits>(limits);
}

EntityLimits ValueLimits::entityLimits() const
{
    return heldOrDefault<EntityLimits>(limits);
}

ListLimits ValueLimits::listLimits() const
{
    return heldOrDefault<ListLimits>(limits);
}

StringLimits ValueLimits::stringLimits() const
{
    return heldOrDefault<StringLimits>(limits);
}

// Gives an empty list for any type other than an enumeration, so callers can ask without checking.
QStringList ValueLimits::enumItems() const
{
    return heldOrDefault<EnumLimits>(limits).items;
}

QString ValueLimits::inputHintToString(InputHint hint)
{
    switch (hint) {
    case InputHint::IntAddress:
        return QStringLiteral("int_address");
    case InputHint::IntervalMs:
        return QStringLiteral("interval_ms");
    case InputHint::SerialPort:
        return QStringLiteral("serial_port");
    case InputHint::StringDate:
        return QStringLiteral("string_date");
    case InputHint::StringTime:
        return QStringLiteral("string_time");
    case InputHint::Password:
        return QStringLiteral("password");
    // None leaves the switch and gives an empty text, as does a number that matches no hint.
    case InputHint::None:
        break;
    }
    return QString();
}

InputHint ValueLimits::inputHintFromString(const QString &text)
{
    // Tries the numbers 1 to 6 through inputHintToString, so each name is written in one place
    // only. A hint numbered above 6 would not be found until this bound is raised.
    for (int i = 1; i <= 6; ++i) {
        const auto hint = InputHint(i);
        if (text == inputHintToString(hint))
            return hint;
    }
    return InputHint::None;
}

void ValueLimits::setDefaultLimits()
{
    // Void and Bool keep whatever limits they hold; for other types the present limits are
    // replaced.
    if (type == TypedValue::Type::Void || type == TypedValue::Type::Bool)
        return;
    limits = defaultLimitsOf(type);
}

ValueLimits ValueLimits::fromElementLimits(const ListLimits &listLimits)
{
    ValueLimits result(listLimits.listType);
    // The element variant is a different type from the limits variant, so the held alternative is
    // unpacked and assigned on its own. An empty one becomes the defaults of the element type: a
    // list that names only Integer yields a default IntegerLimits.
    std::visit(
            [&result](const auto &held) {
                using Held = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<Held, std::monostate>)
                    result.limits = defaultLimitsOf(result.type);
                else
                    result.limits = held;
            },
            listLimits.elementLimits);
    // Only integer, double, string and entity elements have limits of their own.
    if (result.type == TypedValue::Type::Enum || result.type == TypedValue::Type::List)
        result.limits = std::monostate();
    return result;
}

// Narrows this value in place so that it also meets other. The order of the two matters, since
// entity kinds, filters and enumeration items are taken from this side first.
void ValueLimits::intersect(const ValueLimits &other)
{
    // Void stands for "not yet known" and takes over the other side whole.
    if (type == TypedValue::Type::Void) {
        type = other.type;
        limits = other.limits;
        return;
    }
    // Differing types have no common limits, and a side without limits narrows nothing; either way
    // this value stays unchanged.
    if (type != other.type || !other.hasLimits())
        return;

    switch (type) {
    case TypedValue::Type::Integer: {
        const IntegerLimits a = integerLimits();
        const IntegerLimits b = other.integerLimits();
        // 0..10 with 5..20 gives 5..10. Ranges that do not meet, such as 0..10 with 20..30, give
        // 20..10, which no number satisfies.
        limits = IntegerLimits(std::max(a.min, b.min), std::min(a.max, b.max));
        break;
    }
    case TypedValue::Type::Double: {
        const DoubleLimits a = doubleLimits();
        const DoubleLimits b = other.doubleLimits();
        limits = DoubleLimits(std::max(a.min, b.min), std::min(a.max, b.max));
        break;
    }
    case TypedValue::Type::String: {
        const StringLimits a = stringLimits();
        const StringLimits b = other.stringLimits();
        // Only the narrower side's pattern is known to be meant for this use.
        limits = StringLimits(std::max(a.minLength, b.minLength),
                              std::min(a.maxLength, b.maxLength), b.regex);
        break;
    }
    case TypedValue::Type::Entity: {
        const EntityLimits a = entityLimits();
        const EntityLimits b = other.entityLimits();
        // A specific kind here stays even if the other side names a different one; Unknown takes
        // the other's. The filter is likewise taken whole from one side, not merged.
        limits = EntityLimits(a.entityType == EntityKind::Unknown ? b.entityType : a.entityType,
                              a.filter.isEmpty() ? b.filter : a.filter, false);
        break;
    }
    case TypedValue::Type::Enum: {
        const QStringList a = enumItems();
        // The lists are not merged item by item: a value stores an index into its items, so
        // dropping one would shift the meaning of those after it.
        limits = EnumLimits(a.isEmpty() ? other.enumItems() : a);
        break;
    }
    case TypedValue::Type::List: {
        const ListLimits a = listLimits();
        const ListLimits b = other.listLimits();
        // An unnamed element type accepts any other. Two different ones leave the list as it was,
        // its length bounds included.
        if (a.listType != TypedValue::Type::Void && a.listType != b.listType)
            break;
        // Rebuilt as full limits so that the recursive call applies the rules of the element type.
        // Integers 0..10 with length 0..5, met by 5..20 with length 2..8, give 5..10 with length
        // 2..5.
        ValueLimits element = fromElementLimits(a);
        element.intersect(fromElementLimits(b));
        limits = ListLimits(element, std::max(a.minLength, b.minLength),
                            std::min(a.maxLength, b.maxLength));
        break;
    }
    default:
        break;
    }
}

ValueLimits ValueLimits::intersected(const ValueLimits &a, const ValueLimits &b)
{
    // Works on a copy, so neither argument changes. Swapping the arguments can change the result,
    // because intersect prefers one side for some limits.
    ValueLimits result = a;
    result.intersect(b);
    return result;
}

} // namespace Model
