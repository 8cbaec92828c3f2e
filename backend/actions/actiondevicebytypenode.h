// The "device_by_type" node: hands on the device reference chosen in the blueprint (the
// blueprint's own limits may narrow the choice to some device types). Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionDeviceByTypeNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionDeviceByTypeNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

protected:
    void evaluate() override;
};
