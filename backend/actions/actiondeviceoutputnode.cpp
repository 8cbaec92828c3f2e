#include "actions/actiondeviceoutputnode.h"

#include "actions/actiondevicenodesupport.h"
#include "actions/actioninstance.h"
#include "devices/device.h"

using Model::TypedValue;

namespace {
const QString outputZoneFilterName = QStringLiteral("#zone_filter");
}

ActionDeviceOutputNode::ActionDeviceOutputNode(ActionInstance *instance, const QString &typeId)
    : ActionNode(instance, descriptionForType(instance ? instance->devicesController() : nullptr,
                                              typeId))
    , url(ActionDeviceNodes::deviceTypeUrl(typeId))
{
    for (const ActionInput &port : inputs())
        inputKeys.push_back(port.name().toUtf8());
}

ActionDeviceOutputNode::~ActionDeviceOutputNode()
{
    // Every input, written or not: the queue forgets what it never held.
    for (const QByteArray &key : inputKeys)
        instance()->releaseDeviceProperty(key, targets, this);
}

Model::NodeDescription ActionDeviceOutputNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("device_output"),
                                       QStringLiteral("Устройство вывода"));
    description.category = QStringLiteral("Вывод на устройства зоны");
    description.helpText = QStringLiteral(
            "Задает значения вводов для всех устройств заданного типа из зон, которыми "
            "управляет действие");
    description.properties.push_back(ActionDeviceNodes::zoneFilterProperty(
            outputZoneFilterName,
            QStringLiteral("Если список не пуст, задает вводы только устройствам в выбранном "
                           "списке зон. Если выбрана зона, которой действие не управляет, не "
                           "будет никакого эффекта")));
    const Model::InputDeclaration zoneFilterPort
            = ActionDeviceNodes::zoneFilterPort(outputZoneFilterName, outputZoneFilterName);
    description.inputs.push_back(zoneFilterPort);
    description.outputs.push_back(zoneFilterPort);
    return description;
}

void ActionDeviceOutputNode::addDeviceTypePorts(Model::NodeDescription &description,
                                                const Model::DeviceTypeInfo &type)
{
    description.name = type.name;
    description.type = QStringLiteral("device_output/") + type.url.toString();
    for (const Model::DeviceTypeInfo::Parameter &field : type.state) {
        if (field.access == Model::DeviceTypeInfo::Access::Out)
            continue;
        description.inputs.push_back(Model::InputDeclaration(
                field.identificator, field.description, {field.limits.definition.type},
                QString(), field.limits.defaultValue));
    }
}

Model::NodeDescription ActionDeviceOutputNode::descriptionForType(
        const DevicesControllerBase *controller, const QString &typeId)
{
    return ActionDeviceNodes::describeForType(nodeDescription(), &addDeviceTypePorts, controller,
                                              typeId);
}

void ActionDeviceOutputNode::postInit()
{
    zoneFilterSet = ActionDeviceNodes::outputZoneFilter(property(outputZoneFilterName).value());
    devices = selectDevices();
    targets = ActionDeviceNodes::rawPointers(devices);
}

std::vector<std::shared_ptr<Device>> ActionDeviceOutputNode::selectDevices() const
{
    std::vector<std::shared_ptr<Device>> selected;
    for (const std::shared_ptr<Device> &device : instance()->devices()) {
        if (device && device->url() == url
            && ActionDeviceNodes::passesZoneFilter(zoneFilterSet, *device))
            selected.push_back(device);
    }
    return selected;
}

void ActionDeviceOutputNode::evaluate()
{
    const std::vector<ActionInput> &ports = inputs();
    for (size_t i = 0; i < ports.size(); ++i) {
        const ActionInput &port = ports[i];
        if (!port.isLinked() || port.isVoid())
            continue;
        instance()->writeDeviceProperty(inputKeys[i], targets, this,
                                        port.effectiveValue().toPlainVariant());
    }
}
