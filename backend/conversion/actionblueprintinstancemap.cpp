// Exposed value and blueprint instance maps, as panel buttons, schedule points and
// the one-shot run request keep their instances.
#include "model/actionblueprintinstance.h"

#include <QVariantList>

namespace Model {

// Reads what toVariant writes. A variant that is no map, or a missing key, raises no error: the
// node becomes the null uid and the property an empty text.
ExposedPropertyValue ExposedPropertyValue::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    std::optional<ControlType> control;
    const QVariant controlValue = map.value(QStringLiteral("control"));
    // A missing key and an explicit null both leave the control unset, which is different from a
    // control type of "none" given as text.
    if (!controlValue.isNull())
        control = PropertyManualControl::controlTypeFromString(controlValue.toString());
    return ExposedPropertyValue(map.value(QStringLiteral("node")).toUuid(),
                                map.value(QStringLiteral("property")).toString(),
                                TypedValue::fromVariant(map.value(QStringLiteral("value"))),
                                control);
}

QVariant ExposedPropertyValue::toVariant() const
{
    QVariantMap map;
    // Stored as a QUuid, not as text like the zones below; toUuid in the reader takes either form.
    map.insert(QStringLiteral("node"), QVariant::fromValue(node));
    map.insert(QStringLiteral("property"), property);
    map.insert(QStringLiteral("value"), value.toVariant());
    // The key is written even when no control is set, with a null that fromVariant turns back into
    // an unset optional.
    map.insert(QStringLiteral("control"),
               control ? QVariant(PropertyManualControl::controlTypeToString(*control))
                       : QVariant(QMetaType::fromType<std::nullptr_t>()));
    return map;
}

ActionBlueprintInstance ActionBlueprintInstance::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();

    std::vector<ExposedPropertyValue> values;
    const QVariantList valueList = map.value(QStringLiteral("properties")).toList();
    values.reserve(valueList.size());
    for (const QVariant &value : valueList)
        values.push_back(ExposedPropertyValue::fromVariant(value));

    // A set, so a zone listed twice is kept once and the order of the list is lost. Text that does
    // not parse as a uid enters as the null uid.
    QSet<QUuid> zones;
    const QVariantList zoneList = map.value(QStringLiteral("zones")).toList();
    for (const QVariant &zone : zoneList)
        zones.insert(QUuid::fromString(zone.toString()));

    return ActionBlueprintInstance(map.value(QStringLiteral("blueprint")).toUuid(), values, zones);
}

QVariant ActionBlueprintInstance::toVariant() const
{
    QVariantList valueList;
    valueList.reserve(qsizetype(properties.size()));
    for (const ExposedPropertyValue &value : properties)
        valueList.append(value.toVariant());

    // Follows the set's iteration order, so two equal instances may write their zones in different
    // orders.
    QVariantList zoneList;
    zoneList.reserve(zones.size());
    for (const QUuid &zone : zones)
        zoneList.append(zone.toString(QUuid::WithBraces));

    QVariantMap map;
    map.insert(QStringLiteral("blueprint"), QVariant::fromValue(blueprint));
    map.insert(QStringLiteral("properties"), valueList);
    map.insert(QStringLiteral("zones"), zoneList);
    return map;
}

// Keeps order and length: three items give three instances, even where an item is no map. A
// variant that is no list gives an empty vector.
std::vector<ActionBlueprintInstance> ActionBlueprintInstance::listFromVariant(
        const QVariant &variant)
{
    const QVariantList list = variant.toList();
    std::vector<ActionBlueprintInstance> instances;
    instances.reserve(list.size());
    for (const QVariant &item : list)
        instances.push_back(fromVariant(item));
    return instances;
}

QVariant ActionBlueprintInstance::listToVariant(
        const std::vector<ActionBlueprintInstance> &instances)
{
    QVariantList list;
    list.reserve(qsizetype(instances.size()));
    for (const ActionBlueprintInstance &instance : instances)
        list.append(instance.toVariant());
    return list;
}

} // namespace Model
