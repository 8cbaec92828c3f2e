// References from typed values to records of the installation (devices, zones,
// panel buttons, plan parts, indicators) and the selected item of an enumeration.
// Plain values, usable on any thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <cstdint>

namespace Model {

enum class EntityKind : int32_t {
    Device = 0,
    Zone = 1,
    Button = 2,
    Part = 3,
    Indicator = 4,
    Unknown = 5,
};

struct EntityRef
{
    EntityRef() = default;
    explicit EntityRef(const QUuid &uid)
        : uid(uid)
    { }
    EntityRef(EntityKind kind, const QUuid &uid)
        : kind(kind)
        , uid(uid)
    { }

    static QString kindToString(EntityKind kind);
    static EntityKind kindFromString(const QString &text);

    bool operator==(const EntityRef &other) const = default;

    // Unknown stands for whatever kind the receiving value expects.
    EntityKind kind = EntityKind::Unknown;
    QUuid uid;
};

struct EnumValue
{
    EnumValue() = default;
    explicit EnumValue(qint64 index)
        : index(index)
    { }

    bool operator==(const EnumValue &other) const = default;

    qint64 index = 0;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::EntityRef)
Q_DECLARE_METATYPE(Model::EnumValue)
