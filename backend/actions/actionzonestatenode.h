// The "zone_state" node: sets the colour and the status text that the plans show for the
// zones of its instance. An automatic instance wants its zones without devices in manual
// mode, a manual one exactly those with; the actions controller's zone-state registry
// gives each zone to one node at a time. The node keeps what it computed for every zone,
// shows it when it takes a zone over and clears a zone when it lets go. Lives in the
// actions controller's thread; its registry callbacks run inside registry calls.
#pragma once

#include "actions/actionnode.h"
#include "actions/actionownershipregistry.h"
#include "model/devicestate.h"
#include "model/zone.h"

#include <QHash>
#include <QSet>
#include <QUuid>

class ZonesController;

class ActionZoneStateNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionZoneStateNode(ActionInstance *instance);
    // Hands every driven zone to the next node in line.
    ~ActionZoneStateNode() override;

    static Model::NodeDescription nodeDescription();

    void postInit() override;

    // Recomputes the wanted zones from the full table of device modes.
    void onDeviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &modes);

protected:
    void evaluate() override;

private:
    ZonesController *zonesController() const;
    void onGained(const QSet<QUuid> &zones);
    void onLost(const QSet<QUuid> &zones);

    QUuid m_subscriberUid;
    QSet<QUuid> m_drivenZones;
    QHash<QUuid, Model::ZoneState> m_desiredStates;
    // Last: destroyed first, while the ports still exist.
    ZoneStateOwnershipRegistry::Subscription m_ownership;
};
