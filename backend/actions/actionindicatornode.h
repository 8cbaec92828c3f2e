// The "indicator" node: drives the displayed state of one plan indicator (opacity, text,
// text colour, icon, icon colour), each from its linked input. Which node drives a
// property of an indicator is decided by the actions controller's indicator-property
// registry: the node writes only what it drives and clears it when it lets go. Lives in
// the actions controller's thread; its registry callbacks run inside registry calls.
#pragma once

#include "actions/actionnode.h"
#include "actions/actionownershipregistry.h"

#include <QUuid>

class IndicatorsController;

class ActionIndicatorNode : public ActionNode
{
    Q_OBJECT

public:
    using IndicatorProperties = ActionIndicatorProperty;

    explicit ActionIndicatorNode(ActionInstance *instance);
    // Hands every driven property to the next node in line.
    ~ActionIndicatorNode() override;

    static Model::NodeDescription nodeDescription();

    void postInit() override;

protected:
    void evaluate() override;

private:
    IndicatorsController *indicatorsController() const;
    void onGained(const QSet<IndicatorPropertyKey> &keys);
    void onLost(const QSet<IndicatorPropertyKey> &keys);

    QUuid m_subscriberUid;
    QUuid m_indicatorUid;
    // Last: destroyed first, while the ports still exist.
    IndicatorOwnershipRegistry::Subscription m_ownership;
};
