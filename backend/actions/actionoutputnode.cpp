/*
 * Selects once and writes in every run. postInit turns the editor's settings into a property key
 * and a list of target devices, evaluate sends the current input value to exactly these, and the
 * destructor releases the same key and targets. A device that joins the zones later is not
 * considered until postInit runs again.
 */
#include "actions/actionoutputnode.h"

#include "actions/actiondevicenodesupport.h"
#include "actions/actioninstance.h"
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"

using Model::TypedValue;

namespace {
const QString zoneFilterName = QStringLiteral("zone_filter");
const QString propertyNameName = QStringLiteral("property");
const QString valueName = QStringLiteral("value");
} // namespace

ActionOutputNode::ActionOutputNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

ActionOutputNode::~ActionOutputNode()
{
    // The raw targets are still valid here, since devices is destroyed only after this body.
    instance()->releaseDeviceProperty(propertyKey, targets, this);
}

Model::NodeDescription ActionOutputNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("output"),
                                       QStringLiteral("Универсальный вывод"));
    description.category = QStringLiteral("Вывод на устройства зоны");
    description.helpText = QStringLiteral(
            "Задает значение вводов всем устройствам зоны, если они имеют вводы с таким "
            "названием.");
    description.properties.push_back(ActionDeviceNodes::zoneFilterProperty(
            zoneFilterName,
            QStringLiteral("Если список не пуст, задает вводы только устройствам в выбранном "
                           "списке зон. Если выбрана зона, которой действие не управляет, не "
                           "будет никакого эффекта")));
    description.properties.push_back(Model::PropertyDeclaration(
            propertyNameName, QStringLiteral("Свойство"),
            TypedValue::fromString(QStringLiteral("power")), Model::ValueLimits(),
            QStringLiteral("Имя ввода. Все устройства без данного ввода игнорируются. Название "
                           "можно увидеть, если добавить узел индивидуального устройства и "
                           "посмотреть описание нужного ввода")));
    const Model::InputDeclaration zoneFilterPort
            = ActionDeviceNodes::zoneFilterPort(zoneFilterName, zoneFilterName);
    description.inputs.push_back(zoneFilterPort);
    description.inputs.push_back(Model::InputDeclaration(valueName, QStringLiteral("Значение"), {},
                                                         QString(), TypedValue()));
    description.outputs.push_back(zoneFilterPort);
    return description;
}

void ActionOutputNode::postInit()
{
    // The name and the zone filter must be set before selectDevices, which reads both members;
    // targets comes last, because it is taken from devices.
    propertyName = property(propertyNameName).value().toString();
    zoneFilterSet = ActionDeviceNodes::outputZoneFilter(property(zoneFilterName).value());
    devices = selectDevices();
    propertyKey = propertyName.toUtf8();
    targets = ActionDeviceNodes::rawPointers(devices);
}

std::vector<std::shared_ptr<Device>> ActionOutputNode::selectDevices() const
{
    std::vector<std::shared_ptr<Device>> selected;
    const DevicesControllerBase *controller = instance()->devicesController();
    // Without a controller no device type can be looked up, so the node ends up with no targets.
    if (!controller)
        return selected;
    for (const std::shared_ptr<Device> &device : instance()->devices()) {
        // The null test has to come first, because the filter is given the dereferenced device.
        if (!device || !ActionDeviceNodes::passesZoneFilter(zoneFilterSet, *device))
            continue;
        // Only the identifier and the access are read below, not the texts, so the default locale
        // serves for every user.
        const Model::DeviceTypeInfo type = controller->getDeviceTypeInfo(
                device->url(), DevicesControllerBase::defaultLocale());
        const auto field = std::find_if(type.state.begin(), type.state.end(),
                                        [this](const Model::DeviceTypeInfo::Parameter &field) {
                                            return field.identificator == propertyName;
                                        });
        // With the property "power", a device is kept if its type lists "power" with any access
        // but Out; one that lists it as Out, or not at all, is skipped.
        if (field != type.state.end() && field->access != Model::DeviceTypeInfo::Access::Out)
            selected.push_back(device);
    }
    return selected;
}

void ActionOutputNode::evaluate()
{
    // An empty name addresses no property, so the run ends before anything is written.
    if (propertyName.isEmpty())
        return;
    // The value is read afresh in each run, while key and targets stay as postInit left them.
    instance()->writeDeviceProperty(propertyKey, targets, this,
                                    input(valueName).effectiveValue().toPlainVariant());
}
