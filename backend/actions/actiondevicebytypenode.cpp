#include "actions/actiondevicebytypenode.h"

using Model::TypedValue;

namespace {
const QString deviceName = QStringLiteral("device");
}

ActionDeviceByTypeNode::ActionDeviceByTypeNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionDeviceByTypeNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("device_by_type"),
                                       QStringLiteral("Устройство по типу"));
    description.category = QStringLiteral("Ввод с одного устройства");
    description.helpText = QStringLiteral(
            "Задает сущность устройства с возможным ограничением по типам устройств");
    description.properties.push_back(Model::PropertyDeclaration(
            deviceName, QStringLiteral("Устройство"), TypedValue::fromDeviceUid(QUuid()),
            Model::ValueLimits::fromEntityLimits(Model::EntityKind::Device, {}, false)));
    description.outputs.push_back(Model::InputDeclaration(QStringLiteral("output"),
                                                          QStringLiteral("Устройство"),
                                                          {TypedValue::Entity}, deviceName,
                                                          TypedValue()));
    return description;
}

void ActionDeviceByTypeNode::evaluate()
{
    output(QStringLiteral("output")).setValue(propertyValue(deviceName).value_or(TypedValue()));
}
