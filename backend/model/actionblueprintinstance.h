// A blueprint applied to zones with values for its exposed properties, and the
// report of a running one. Values find their property by key: a global name, or
// "{node uid}|property". Plain values, usable on any thread.
#pragma once

#include "model/propertymanualcontrol.h"
#include "model/typedvalue.h"

#include <QMetaType>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace Model {

struct ExposedPropertyValue
{
    using ControlType = PropertyManualControl::ControlType;

    ExposedPropertyValue() = default;
    ExposedPropertyValue(const QUuid &node, const QString &property, const TypedValue &value,
                         std::optional<ControlType> control);
    ExposedPropertyValue(const QString &property, const TypedValue &value,
                         std::optional<ControlType> control);

    QString key() const;
    bool isValid() const { return !property.isEmpty(); }

    // Exposed value map; defined in tarvik_conversion.
    static ExposedPropertyValue fromVariant(const QVariant &variant);
    QVariant toVariant() const;

    // Null when property holds a global name.
    QUuid node;
    QString property;
    TypedValue value;
    std::optional<ControlType> control;
};

struct ActionBlueprintInstance
{
    ActionBlueprintInstance() = default;
    ActionBlueprintInstance(const QUuid &blueprint,
                            const std::vector<ExposedPropertyValue> &properties,
                            const QSet<QUuid> &zones);

    // First value whose key equals the given one.
    ExposedPropertyValue *findProperty(const QString &key);
    std::optional<ExposedPropertyValue> propertyValue(const QString &key) const;

    // Instance map and lists of them; defined in tarvik_conversion.
    static ActionBlueprintInstance fromVariant(const QVariant &variant);
    QVariant toVariant() const;
    static std::vector<ActionBlueprintInstance> listFromVariant(const QVariant &variant);
    static QVariant listToVariant(const std::vector<ActionBlueprintInstance> &instances);

    QUuid blueprint;
    std::vector<ExposedPropertyValue> properties;
    QSet<QUuid> zones;
};

// Field by field: blueprint, zones and the values in their order (node, property, value,
// control). The records that hold instances compare them with this.
bool sameInstances(const std::vector<ActionBlueprintInstance> &a,
                   const std::vector<ActionBlueprintInstance> &b);

struct ActiveAction
{
    ActiveAction() = default;
    ActiveAction(const QUuid &uid, const QUuid &blueprintUid, bool manual, const QSet<QUuid> &zones,
                 const std::vector<ExposedPropertyValue> &properties);

    std::optional<ExposedPropertyValue> propertyValue(const QString &key) const;

    // Handle under which the server runs the instance; not the blueprint's uid.
    QUuid uid;
    QUuid blueprintUid;
    bool manual = false;
    QSet<QUuid> zones;
    std::vector<ExposedPropertyValue> properties;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::ExposedPropertyValue)
Q_DECLARE_METATYPE(std::vector<Model::ExposedPropertyValue>)
Q_DECLARE_METATYPE(Model::ActiveAction)
Q_DECLARE_METATYPE(std::vector<Model::ActiveAction>)
