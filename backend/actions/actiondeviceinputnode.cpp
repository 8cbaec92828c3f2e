#include "actions/actiondeviceinputnode.h"

#include "actions/actiondevicenodesupport.h"
#include "actions/actioninstance.h"
#include "devices/device.h"

#include <QQmlProperty>

using Model::TypedValue;

namespace {

const QString activationName = QStringLiteral("#activation");
const QString manualName = QStringLiteral("#manual");
const QString zoneFilterName = QStringLiteral("zone_filter");

bool isDeviceField(const ActionOutput &output)
{
    return !output.name().startsWith(QLatin1Char('#'));
}

} // namespace

ActionDeviceInputNode::ActionDeviceInputNode(ActionInstance *instance, const QString &typeId)
    : ActionZoneReadingNode(
            instance,
            descriptionForType(instance ? instance->devicesController() : nullptr, typeId))
    , url(ActionDeviceNodes::deviceTypeUrl(typeId))
{ }

Model::NodeDescription ActionDeviceInputNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("device_input"),
                                       QStringLiteral("Устройство"));
    description.category = QStringLiteral("Ввод с устройств зоны");
    description.helpText = QStringLiteral(
            "Получает значения выводов со всех устройств этого типа из зон, которыми управляет "
            "действие, и выдает их в виде списка");
    ActionDeviceNodes::appendZoneReadingPorts(description, true, activationName);
    description.outputs.push_back(ActionDeviceNodes::manualOutput(manualName));
    description.outputs.push_back(
            ActionDeviceNodes::zoneFilterPort(QStringLiteral("#zone_filter"), zoneFilterName));
    return description;
}

void ActionDeviceInputNode::addDeviceTypePorts(Model::NodeDescription &description,
                                               const Model::DeviceTypeInfo &type)
{
    description.name = type.name;
    description.type = QStringLiteral("device_input/") + type.url.toString();
    for (const Model::DeviceTypeInfo::Parameter &field : type.state) {
        if (field.access == Model::DeviceTypeInfo::Access::In)
            continue;
        description.outputs.push_back(Model::InputDeclaration(
                field.identificator, field.description, {TypedValue::List}, QString(),
                TypedValue()));
    }
}

Model::NodeDescription ActionDeviceInputNode::descriptionForType(
        const DevicesControllerBase *controller, const QString &typeId)
{
    return ActionDeviceNodes::describeForType(nodeDescription(), &addDeviceTypePorts, controller,
                                              typeId);
}

void ActionDeviceInputNode::postInit()
{
    devices.clear();
    for (const std::shared_ptr<Device> &device : instance()->devices()) {
        if (device && device->url() == url)
            devices.push_back(device);
    }
    const bool followModes = output(manualName).isLinked();
    for (const std::shared_ptr<Device> &device : devices) {
        if (followModes)
            connect(device.get(), &Device::manualModeChanged, this,
                    &ActionDeviceInputNode::modeNotifier);
        if (!device->stateData())
            continue;
        for (const ActionOutput &port : outputs()) {
            if (!port.isLinked() || !isDeviceField(port))
                continue;
            const QQmlProperty property(device->stateData(), port.name());
            // Following the change signal, not the write notification, also catches
            // silent writes and values the script sets directly.
            if (property.isValid() && property.hasNotifySignal())
                property.connectNotifySignal(this, SLOT(propertyNotifier()));
        }
    }
}

void ActionDeviceInputNode::propertyNotifier()
{
    notifyChange();
}

void ActionDeviceInputNode::modeNotifier()
{
    notifyChange();
}

void ActionDeviceInputNode::refreshOutputs()
{
    updateDeviceOutputs();
    updateManualOutput();
}

void ActionDeviceInputNode::evaluate()
{
    refreshOutputs();
    reportActivation(activationName);
}

std::optional<QSet<QUuid>> ActionDeviceInputNode::zoneFilter()
{
    const std::optional<TypedValue> value = propertyValue(zoneFilterName);
    if (!value)
        return std::nullopt;
    QSet<QUuid> zones = ActionDeviceNodes::inputZoneFilter(*value);
    if (zones.isEmpty())
        return std::nullopt;
    return zones;
}

void ActionDeviceInputNode::updateDeviceOutputs()
{
    const QSet<QUuid> filter = zoneFilter().value_or(QSet<QUuid>());
    for (const ActionOutput &port : outputs()) {
        if (!port.isLinked() || !isDeviceField(port))
            continue;
        const QString name = port.name();
        if (ActionOutput *target = findOutput(name))
            target->setValue(ActionDeviceNodes::stateValues(devices, filter, name));
    }
}

void ActionDeviceInputNode::updateManualOutput()
{
    output(manualName).setValue(
            ActionDeviceNodes::manualFlags(devices, zoneFilter().value_or(QSet<QUuid>())));
}
