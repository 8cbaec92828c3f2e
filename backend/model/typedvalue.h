// The value of a blueprint port or property and of a device parameter: a type tag
// with a payload of that type, its conversions between types, its text forms and
// its tagged and plain variant forms. Plain value, usable on any thread.
#pragma once

#include "model/entityref.h"

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace Model {

class ValueLimits;

class TypedValue
{
public:
    enum Type : int32_t {
        Void = 0,
        Integer = 1,
        Double = 2,
        Bool = 3,
        String = 4,
        List = 5,
        Entity = 6,
        Enum = 7,
    };

    using Payload = std::variant<qint64, double, bool, QString, std::vector<TypedValue>, EntityRef,
                                 EnumValue>;

    TypedValue() = default;

    static TypedValue fromInteger(qint64 value);
    static TypedValue fromDouble(double value);
    static TypedValue fromBool(bool value);
    static TypedValue fromString(const QString &value);
    static TypedValue fromList(const std::vector<TypedValue> &values);
    static TypedValue fromEntity(const EntityRef &entity);
    static TypedValue fromEnum(const EnumValue &value);
    static TypedValue fromDeviceUid(const QUuid &uid);
    static TypedValue fromZoneUid(const QUuid &uid);
    static TypedValue fromButtonUid(const QUuid &uid);
    static TypedValue fromPartUid(const QUuid &uid);
    static TypedValue fromIndicatorUid(const QUuid &uid);

    static QString typeToString(Type type);
    static Type typeFromString(const QString &text);

    bool isVoid() const { return type == Void; }
    // False for a double (also one inside a list) that is NaN or infinite: no store keeps
    // such a number, JSON cannot carry it and it is not even equal to itself.
    bool isFinite() const;
    qint64 toInteger() const;
    qint64 toEnumIndex() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const;
    std::vector<TypedValue> toList() const;
    EntityRef toEntity() const;
    Payload convertedPayload(Type target) const;

    // Editor text of the value: enumeration items come from the limits, entity names
    // from names (uid to display name, may be absent), else the fallback, else the uid.
    QString toDisplayString(const ValueLimits &limits, const QHash<QUuid, QString> *names = nullptr,
                            const std::optional<QString> &fallback = std::nullopt) const;
    // The same with no limits, names or fallback, as node help pages show defaults.
    QString toDisplayString() const;

    QVariant toVariant() const;
    QVariant toPlainVariant() const;
    QByteArray toJson() const;

    static TypedValue fromVariant(const QVariant &variant);
    static TypedValue fromPlainVariant(const QVariant &variant);

    // Stores other in this value, converted to this value's type.
    void assignConverted(const TypedValue &other);

    bool operator==(const TypedValue &other) const;

    // The live payload alternative always belongs to the type; Void holds the integer 0.
    Type type = Void;
    Payload payload = qint64(0);

private:
    TypedValue(Type type, Payload payload);
    QString displayString(const QStringList &enumItems, const QHash<QUuid, QString> *names,
                          const std::optional<QString> &fallback) const;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::TypedValue)
