/*
 * Sends one mode wish for a list of devices that postInit fixes. postInit has to run before
 * evaluate, which writes to the targets it fills. The write and the release both pass this node
 * along, so the release names the same asker.
 */
#include "actions/actionoutputmodenode.h"

#include "actions/actiondevicenodesupport.h"
#include "actions/actioninstance.h"
#include "devices/device.h"

using Model::TypedValue;

namespace {
const QString modeName = QStringLiteral("mode");
}

ActionOutputModeNode::ActionOutputModeNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

ActionOutputModeNode::~ActionOutputModeNode()
{
    // Members are destroyed after this body, so the shared pointers in devices still keep the raw
    // targets alive here.
    instance()->releaseDeviceMode(targets, this);
}

Model::NodeDescription ActionOutputModeNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("output_mode"),
                                       QStringLiteral("Установить режим работы"));
    description.category = QStringLiteral("Вывод на устройства зоны");
    description.helpText = QStringLiteral(
            "Устанавливает режим работы (ручной/автоматический) для всех управляемых устройств "
            "этого действия");
    description.properties.push_back(Model::PropertyDeclaration(
            modeName, QStringLiteral("Режим работы"), TypedValue::fromEnum(Model::EnumValue(0)),
            Model::ValueLimits::fromEnumLimits(
                    {QStringLiteral("Ручной режим"), QStringLiteral("Авто режим")})));
    // Shares its name and its default, index 0, with the property above; evaluate reads index 0 as
    // manual mode.
    description.inputs.push_back(Model::InputDeclaration(modeName, QStringLiteral("Значение"),
                                                         {TypedValue::Enum}, modeName,
                                                         TypedValue::fromEnum(Model::EnumValue(0))));
    return description;
}

void ActionOutputModeNode::postInit()
{
    // Stored before the raw pointers are taken, so that they point to devices this node co-owns.
    devices = instance()->devices();
    targets = ActionDeviceNodes::rawPointers(devices);
}

void ActionOutputModeNode::evaluate()
{
    // Item 0 is "manual"; every other index asks for automatic mode.
    const bool manual = property(modeName).value().toEnumIndex() == 0;
    instance()->writeDeviceMode(targets, this,
                                manual ? ActionInstance::Manual : ActionInstance::Automatic);
}
