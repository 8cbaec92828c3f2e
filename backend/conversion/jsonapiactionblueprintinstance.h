// "oneshot_blueprint" entity: a blueprint to run once with values for its exposed
// properties and the zones it acts on. Pure functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/actionblueprintinstance.h"
#include "model/jsonapientity.h"

namespace JsonAPI::ActionBlueprintInstance {

// The blueprint uid is the id; "zones" and "properties" are always written.
QVariant toVariant(const Model::ActionBlueprintInstance &instance);
Model::ActionBlueprintInstance fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::ActionBlueprintInstance
