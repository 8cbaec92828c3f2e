/*
 * Collects one named state property and the manual flags from the instance's devices into two
 * lists, and asks for a run when one of them changes. postInit takes the device list and property
 * name and connects the signals, so it must come before the outputs are filled. Signals carry no
 * data into the lists: the handlers only call notifyChange, and refreshOutputs reads the devices
 * afresh.
 */
#include "actions/actioninputnode.h"

#include "actions/actiondevicenodesupport.h"
#include "actions/actioninstance.h"
#include "devices/device.h"

using Model::TypedValue;

namespace {
const QString propertyNameName = QStringLiteral("property");
const QString inputZoneFilterName = QStringLiteral("zone_filter");
const QString inputActivationName = QStringLiteral("activation");
const QString valuesName = QStringLiteral("values");
const QString inputManualName = QStringLiteral("manual");
} // namespace

ActionInputNode::ActionInputNode(ActionInstance *instance)
    : ActionZoneReadingNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionInputNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("input"),
                                       QStringLiteral("Универсальный ввод"));
    description.category = QStringLiteral("Ввод с устройств зоны");
    description.helpText = QStringLiteral(
            "Получает список значений выводов со всех устройств зоны, которые имеют выводы с "
            "заданным именем");
    description.properties.push_back(Model::PropertyDeclaration(
            propertyNameName, QStringLiteral("Свойство"),
            TypedValue::fromString(QStringLiteral("power")), Model::ValueLimits(TypedValue::String),
            QStringLiteral("Имя вывода. Все устройства без данного вывода игнорируются. Название "
                           "можно увидеть, если добавить узел индивидуального устройства и "
                           "посмотреть описание нужного вывода")));
    ActionDeviceNodes::appendZoneReadingPorts(description, false, inputActivationName);
    description.outputs.push_back(Model::InputDeclaration(valuesName, QStringLiteral("Значения"),
                                                          {TypedValue::List}, QString(),
                                                          TypedValue()));
    description.outputs.push_back(ActionDeviceNodes::manualOutput(inputManualName));
    description.outputs.push_back(ActionDeviceNodes::zoneFilterPort(inputZoneFilterName, inputZoneFilterName));
    return description;
}

void ActionInputNode::postInit()
{
    devices = instance()->devices();
    // Read once, so the handlers and the list work with the name held at this point; a later value
    // of the property takes effect only when postInit runs again.
    propertyName = property(propertyNameName).value().toString();
    // Devices are connected whatever the zone filter says, and the filter is read anew for each
    // list. A device outside the filter can therefore still ask for a run.
    for (const std::shared_ptr<Device> &device : devices) {
        if (!device)
            continue;
        // With this as the context object, Qt drops the connection when the node is destroyed.
        // Whether the output is linked is checked at each signal, so an unused list does not start
        // runs.
        connect(device.get(), &Device::manualModeChanged, this, [this] {
            if (output(inputManualName).isLinked())
                notifyChange();
        });
        if (!propertyName.isEmpty()) {
            connect(device.get(), &Device::statePropertyWritten, this,
                    [this](Device *written, const QString &name, const QVariant &) {
                        onStatePropertyWritten(written, name);
                    });
        }
    }
}

void ActionInputNode::onStatePropertyWritten(Device *, const QString &name)
{
    // Only writes of the read property: other state writes (error counters, signal
    // levels) would otherwise start runs that read the same values again.
    if (name == propertyName && output(valuesName).isLinked())
        notifyChange();
}

void ActionInputNode::refreshOutputs()
{
    updateValuesOutput();
    updateManualOutput();
}

// Fills both lists on each run, also when no device signal started it, and then reports the
// activation.
void ActionInputNode::evaluate()
{
    refreshOutputs();
    reportActivation(inputActivationName);
}

QSet<QUuid> ActionInputNode::zoneFilter()
{
    const std::optional<TypedValue> value = propertyValue(inputZoneFilterName);
    return value ? ActionDeviceNodes::inputZoneFilter(*value) : QSet<QUuid>();
}

void ActionInputNode::updateValuesOutput()
{
    output(valuesName).setValue(ActionDeviceNodes::stateValues(devices, zoneFilter(), propertyName));
}

void ActionInputNode::updateManualOutput()
{
    output(inputManualName).setValue(ActionDeviceNodes::manualFlags(devices, zoneFilter()));
}
