#include "actions/actionzonestatenode.h"

#include "actions/actionpanelnodesupport.h"
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"
#include "state/zonescontroller.h"

#include <optional>

using Model::TypedValue;

ActionZoneStateNode::ActionZoneStateNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
    , m_subscriberUid(QUuid::createUuid())
{ }

ActionZoneStateNode::~ActionZoneStateNode() = default;

Model::NodeDescription ActionZoneStateNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("zone_state"), QStringLiteral("Зона"));
    description.category = QStringLiteral("Взаимодействие с пользователем");
    description.helpText = QStringLiteral(
            "Изменяет отображаемую информацию зон - цвет и текст в правом верхнем углу. Если на "
            "каком-то входе нет сигнала, то отображается последнее установленное значение");
    const std::vector<TypedValue::Type> text = {TypedValue::String, TypedValue::Void};
    description.inputs.emplace_back(
            QStringLiteral("color"), QStringLiteral("Цвет"), text, QString(), TypedValue(),
            QStringLiteral("Цвет зоны, заменяет стандартное отображение мощности. Задается в "
                           "виде строки #RRGGBB или #AARRGGBB"));
    description.inputs.emplace_back(
            QStringLiteral("statusText"), QStringLiteral("Текст"), text, QString(), TypedValue(),
            QStringLiteral("Текст, отображаемый в правом верхнем углу, по умолчанию отображает "
                           "проценты мощности"));
    return description;
}

ZonesController *ActionZoneStateNode::zonesController() const
{
    ActionsController *controller = owningActionsController(*this);
    return controller ? controller->zonesController() : nullptr;
}

void ActionZoneStateNode::postInit()
{
    if (ActionsController *controller = owningActionsController(*this)) {
        m_ownership = controller->zoneStateOwnership().subscribe(
                m_subscriberUid, [this](const QSet<QUuid> &zones) { onGained(zones); },
                [this](const QSet<QUuid> &zones) { onLost(zones); });
    }
    DevicesControllerBase *devices = instance()->devicesController();
    if (devices) {
        // Queued: the update may come from the devices' thread, and the node is touched
        // only in its own.
        connect(devices, &DevicesControllerBase::deviceModesFullUpdate, this,
                &ActionZoneStateNode::onDeviceModesFullUpdate, Qt::QueuedConnection);
    }
    onDeviceModesFullUpdate(devices ? devices->deviceModes() : QHash<QUuid, Model::DeviceMode>());
}

void ActionZoneStateNode::onDeviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &modes)
{
    QSet<QUuid> manualZones;
    for (const std::shared_ptr<Device> &device : instance()->devices()) {
        const auto mode = modes.constFind(device->uid());
        if (mode != modes.cend() && mode->mode == Model::DeviceMode::Manual)
            manualZones.insert(device->zoneUid());
    }
    const QSet<QUuid> zones = instance()->zones();
    const QSet<QUuid> wanted = instance()->mode() == ActionInstance::Manual
            ? zones & manualZones
            : zones - manualZones;
    const QSet<QUuid> previous = std::exchange(m_drivenZones, wanted);
    const QSet<QUuid> dropped = previous - wanted;
    if (!dropped.isEmpty())
        m_ownership.release(dropped);
    const QSet<QUuid> added = wanted - previous;
    if (!added.isEmpty())
        m_ownership.acquire(added);
}

void ActionZoneStateNode::evaluate()
{
    const ActionInput &colorInput = input(QStringLiteral("color"));
    const ActionInput &textInput = input(QStringLiteral("statusText"));
    const std::optional<QString> color = colorInput.isVoid()
            ? std::nullopt
            : std::optional<QString>(colorInput.effectiveValue().toString());
    const std::optional<QString> text = textInput.isVoid()
            ? std::nullopt
            : std::optional<QString>(textInput.effectiveValue().toString());
    QSet<QUuid> changed;
    for (const QUuid &zone : instance()->zones()) {
        const Model::ZoneState base = m_desiredStates.value(zone, Model::ZoneState(zone));
        Model::ZoneState next = base;
        if (color)
            next.color = color;
        if (text)
            next.statusText = text;
        if (next == base)
            continue;
        m_desiredStates.insert(zone, next);
        if (m_drivenZones.contains(zone))
            changed.insert(zone);
    }
    if (!changed.isEmpty())
        m_ownership.acquire(changed);
}

void ActionZoneStateNode::onGained(const QSet<QUuid> &zones)
{
    ZonesController *controller = zonesController();
    if (!controller)
        return;
    std::vector<Model::ZoneState> states;
    states.reserve(zones.size());
    for (const QUuid &zone : zones)
        states.push_back(m_desiredStates.value(zone, Model::ZoneState(zone)));
    controller->setZoneState(states);
}

void ActionZoneStateNode::onLost(const QSet<QUuid> &zones)
{
    ZonesController *controller = zonesController();
    if (!controller)
        return;
    std::vector<Model::ZoneState> states;
    states.reserve(zones.size());
    for (const QUuid &zone : zones)
        states.push_back(Model::ZoneState(zone));
    controller->setZoneState(states);
}
