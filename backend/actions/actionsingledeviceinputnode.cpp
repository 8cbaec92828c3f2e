/*
 * Feeds the values of one chosen device into an action's graph and can request a run when one of
 * them changes. The static methods build the port list, generic or widened by a device type, with
 * state outputs named as the device reports its properties. On subscribing, the node copies the
 * device's current values into the linked outputs and connects to its writes, which then keep the
 * state outputs current. Evaluation follows a changed device choice and publishes whether a device
 * change led to the run.
 */
#include "actions/actionsingledeviceinputnode.h"

#include "actions/actiondevicenodesupport.h"
#include "actions/actioninstance.h"
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"
#include "devices/deviceproperties.h"

using Model::TypedValue;

namespace {

const QString activationName = QStringLiteral("#activation");
const QString deviceName = QStringLiteral("device");
const QString signalName = QStringLiteral("signal");
// Keeps type parameters apart from state fields of the same name: a parameter "level" becomes the
// output "param#level", a field "level" stays "level".
const QString parameterPrefix = QStringLiteral("param#");

} // namespace

ActionSingleDeviceInputNode::ActionSingleDeviceInputNode(ActionInstance *instance,
                                                         const QString &typeId)
    : ActionNode(instance, descriptionForType(instance ? instance->devicesController() : nullptr,
                                              typeId))
{ }

ActionSingleDeviceInputNode::~ActionSingleDeviceInputNode()
{
    // QObject itself would drop the connection only after this class's members are gone, so it is
    // cut first and the device reference is released after it.
    disconnect(writeConnection);
    device.reset();
}

Model::NodeDescription ActionSingleDeviceInputNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("device"), QStringLiteral("Устройство"));
    description.category = QStringLiteral("Ввод с одного устройства");
    description.helpText = QStringLiteral(
            "Получает данные с заданного устройства. Действие не обязано управлять этим "
            "устройством, чтобы получать с него данные");
    // "device" stays first: the device type's ports narrow its limits.
    description.properties.push_back(Model::PropertyDeclaration(
            deviceName, QStringLiteral("Устройство"), TypedValue::fromDeviceUid(QUuid()),
            Model::ValueLimits(), QStringLiteral("Отслеживаемое устройство")));
    description.properties.push_back(ActionDeviceNodes::signalProperty(
            true,
            QStringLiteral("Если истина, то действие будет выполняться при каждом изменении "
                           "подключенных выходов устройства")));
    description.inputs.push_back(Model::InputDeclaration(deviceName, QStringLiteral("Устройство"),
                                                         {TypedValue::Entity}, deviceName,
                                                         TypedValue()));
    description.inputs.push_back(ActionDeviceNodes::signalInput());
    description.outputs.push_back(ActionDeviceNodes::activationOutput(
            activationName,
            QStringLiteral("Истинное значение, если действие было запущенно из-за изменения "
                           "выходов устройства")));
    return description;
}

void ActionSingleDeviceInputNode::addDeviceTypePorts(Model::NodeDescription &description,
                                                     const Model::DeviceTypeInfo &type)
{
    description.name = type.name;
    description.type = QStringLiteral("device/") + type.url.toString();
    if (!description.properties.empty() && description.properties.front().name == deviceName) {
        description.properties.front().valueLimits = Model::ValueLimits::fromEntityLimits(
                Model::EntityKind::Device, {type.url.toString()}, false);
    }
    for (const Model::DeviceTypeInfo::Parameter &parameter : type.parameters) {
        description.outputs.push_back(Model::InputDeclaration(
                parameterPrefix + parameter.identificator, parameter.description,
                {parameter.limits.definition.type}, QString(), TypedValue()));
    }
    for (const Model::DeviceTypeInfo::Parameter &field : type.state) {
        // A field with In access gets no output here, so there is no port for
        // onDevicePropertyChanged to update from its reports.
        if (field.access == Model::DeviceTypeInfo::Access::In)
            continue;
        description.outputs.push_back(Model::InputDeclaration(
                field.identificator, field.description, {field.limits.definition.type}, QString(),
                TypedValue()));
    }
}

Model::NodeDescription ActionSingleDeviceInputNode::descriptionForType(
        const DevicesControllerBase *controller, const QString &typeId)
{
    return ActionDeviceNodes::describeForType(nodeDescription(), &addDeviceTypePorts, controller,
                                              typeId);
}

QUuid ActionSingleDeviceInputNode::chosenDevice()
{
    return property(deviceName).value().toEntity().uid;
}

void ActionSingleDeviceInputNode::postInit()
{
    subscribe(chosenDevice());
}

void ActionSingleDeviceInputNode::subscribe(const QUuid &uid)
{
    if (uid == deviceUid)
        return;
    // The old connection has to go before the switch: onDevicePropertyChanged does not look at the
    // sender, so the previous device would go on writing into the same outputs.
    disconnect(writeConnection);
    writeConnection = {};
    deviceUid = uid;
    const DevicesControllerBase *controller = instance()->devicesController();
    device = controller ? controller->getDevice(uid) : nullptr;
    if (!device)
        return;

    // The signal brings only later writes, so the present values are copied once. Prefix plus
    // property name gives the port: an empty prefix for state, "param#" for persistent data.
    // Properties without a linked port are skipped.
    const auto takeValues = [this](const QObject *object, const QString &prefix) {
        if (!object)
            return;
        const QVariantMap values = propertiesToVariantMap(object);
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            ActionOutput *port = findOutput(prefix + it.key());
            if (port && port->isLinked())
                port->setValue(TypedValue::fromPlainVariant(it.value()));
        }
    };
    takeValues(device->stateData(), QString());
    // Parameters are read only here; the connection below covers state properties alone.
    takeValues(device->persistentData(), parameterPrefix);
    writeConnection = connect(device.get(), &Device::statePropertyWritten, this,
                              &ActionSingleDeviceInputNode::onDevicePropertyChanged);
}

// A report for a missing or unlinked output neither stores a value nor requests a run. With the
// signal property off, the value just waits in the output for the next run.
void ActionSingleDeviceInputNode::onDevicePropertyChanged(Device *, const QString &name,
                                                          const QVariant &value)
{
    ActionOutput *port = findOutput(name);
    if (!port || !port->isLinked())
        return;
    port->setValue(TypedValue::fromPlainVariant(value));
    if (property(signalName).value().toBool()) {
        // Set before tryExecute so that a run started by that call already finds it in evaluate.
        activated = true;
        instance()->tryExecute();
    }
}

void ActionSingleDeviceInputNode::evaluate()
{
    const QUuid uid = chosenDevice();
    if (uid != deviceUid) {
        subscribe(uid);
        // A pending activation came from the previous device and says nothing about the new one.
        activated = false;
    }
    output(activationName).setValue(TypedValue::fromBool(activated));
    // The flag is used up here, so a later run for another reason outputs false; several reports
    // before one evaluation count as a single activation.
    activated = false;
}
