// How the panel nodes (button, indicator, zone state) reach what the actions controller
// shares among its instances: the plan controllers and the ownership registries. Null
// when the instance runs under another host, as in engine tests. Used in the actions
// controller's thread.
#pragma once

#include "actions/actioninstance.h"
#include "actions/actionnode.h"
#include "actions/actionscontroller.h"

inline ActionsController *owningActionsController(const ActionNode &node)
{
    ActionInstance *instance = node.instance();
    return instance ? dynamic_cast<ActionsController *>(instance->actionsController()) : nullptr;
}
