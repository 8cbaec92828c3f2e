// Allowed values of a typed value (range, text length and pattern, entity kind and
// filter, list element limits, enumeration items) and the editor hint that goes with
// them. Plain values, usable on any thread.
#pragma once

#include "model/typedvalue.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <limits>
#include <variant>

class QVersionNumber;

namespace Model {

enum class InputHint : int32_t {
    None = 0,
    IntAddress = 1,
    IntervalMs = 2,
    SerialPort = 3,
    StringDate = 4,
    StringTime = 5,
    Password = 6,
};

class ValueLimits;

struct IntegerLimits
{
    // Plus and minus 2^53 - 1: the integers a JSON number carries exactly.
    static constexpr qint64 DefaultMin = -9007199254740991LL;
    static constexpr qint64 DefaultMax = 9007199254740991LL;

    IntegerLimits() = default;
    IntegerLimits(qint64 min, qint64 max);
    bool operator==(const IntegerLimits &other) const = default;

    qint64 min = DefaultMin;
    qint64 max = DefaultMax;
};

struct DoubleLimits
{
    DoubleLimits() = default;
    DoubleLimits(double min, double max);
    bool operator==(const DoubleLimits &other) const = default;

    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();
};

struct StringLimits
{
    StringLimits() = default;
    StringLimits(int32_t minLength, int32_t maxLength, const QString &regex);
    bool operator==(const StringLimits &other) const = default;

    int32_t minLength = 0;
    int32_t maxLength = 2147483647;
    QString regex;
};

struct EntityLimits
{
    EntityLimits() = default;
    EntityLimits(EntityKind entityType, const QStringList &filter, bool required);
    bool operator==(const EntityLimits &other) const = default;

    EntityKind entityType = EntityKind::Unknown;
    QStringList filter;
    bool required = false;
};

struct EnumLimits
{
    EnumLimits() = default;
    explicit EnumLimits(const QStringList &items);
    bool operator==(const EnumLimits &other) const = default;

    QStringList items;
};

struct ListLimits
{
    using ElementLimits
            = std::variant<std::monostate, IntegerLimits, DoubleLimits, EntityLimits, StringLimits>;

    ListLimits() = default;
    ListLimits(TypedValue::Type listType, int32_t minLength, int32_t maxLength);
    // The element type and the element limits both come from the element's limits;
    // only integer, double, entity and string elements keep theirs.
    ListLimits(const ValueLimits &elementLimits, int32_t minLength, int32_t maxLength);
    explicit ListLimits(const ValueLimits &elementLimits);
    bool operator==(const ListLimits &other) const = default;

    TypedValue::Type listType = TypedValue::Type::Void;
    ElementLimits elementLimits;
    int32_t minLength = 0;
    int32_t maxLength = 2147483647;
};

class ValueLimits
{
public:
    using Limits = std::variant<std::monostate, IntegerLimits, DoubleLimits, EntityLimits,
                                ListLimits, StringLimits, EnumLimits>;

    ValueLimits() = default;
    ValueLimits(TypedValue::Type type); // NOLINT: a bare type is the common way to say "no limits"
    ValueLimits(const IntegerLimits &limits);
    ValueLimits(const DoubleLimits &limits);
    ValueLimits(const EntityLimits &limits);
    ValueLimits(const ListLimits &limits);
    ValueLimits(const StringLimits &limits);
    ValueLimits(const EnumLimits &limits);
    // Reads the limits map, as fromVariant (tarvik_conversion).
    explicit ValueLimits(const QVariant &map);

    static ValueLimits fromIntegerLimits(qint64 min, qint64 max);
    static ValueLimits fromDoubleLimits(double min, double max);
    static ValueLimits fromEntityLimits(EntityKind entityType, const QStringList &filter,
                                        bool required);
    static ValueLimits fromStringLimits(int minLength, int maxLength, const QString &regex);
    static ValueLimits fromEnumLimits(const QStringList &items);
    static ValueLimits fromListLimits(TypedValue::Type listType, int minLength, int maxLength);
    static ValueLimits fromListLimits(const ValueLimits &elementLimits, int minLength,
                                      int maxLength);

    // The held limits of the kind, or that kind's defaults when others or none are held.
    IntegerLimits integerLimits() const;
    DoubleLimits doubleLimits() const;
    EntityLimits entityLimits() const;
    ListLimits listLimits() const;
    StringLimits stringLimits() const;
    QStringList enumItems() const;

    void setInputHint(InputHint hint) { inputHint = hint; }
    static QString inputHintToString(InputHint hint);
    static InputHint inputHintFromString(const QString &text);

    bool isVoid() const { return type == TypedValue::Type::Void; }
    bool hasLimits() const { return !std::holds_alternative<std::monostate>(limits); }
    void setDefaultLimits();

    static ValueLimits fromElementLimits(const ListLimits &listLimits);

    // Narrows these limits by other's; the input hint is kept. The result is not
    // checked: disjoint ranges give min above max.
    void intersect(const ValueLimits &other);
    static ValueLimits intersected(const ValueLimits &a, const ValueLimits &b);

    // Limits map, as the client's field editors read it. Peers older than 4.10.0
    // expect an entity filter as one string. Defined in tarvik_conversion.
    static ValueLimits fromVariant(const QVariant &map);
    QVariantMap toVariant(const QVersionNumber &peerVersion) const;

    bool operator==(const ValueLimits &other) const = default;

    TypedValue::Type type = TypedValue::Type::Void;
    InputHint inputHint = InputHint::None;
    Limits limits;
};

} // namespace Model
