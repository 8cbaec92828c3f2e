// Builds the live node of a stored blueprint node: the node type id picks the class by an
// ordered table of tests, then the stored values are applied. Called by an instance's
// build, in the instance's thread.
#pragma once

#include "model/nodeinstance.h"

#include <memory>

class ActionInstance;
class ActionNode;

// Null, after the warning "Node type" <type> "not found!", for a type no row matches.
std::unique_ptr<ActionNode> createActionNode(ActionInstance *instance,
                                             const Model::NodeInstance &node);
