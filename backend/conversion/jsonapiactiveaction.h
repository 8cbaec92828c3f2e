// JSON:API entity "active_action": a running blueprint instance with the current values
// of its exposed properties. Stateless free functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/actionblueprintinstance.h"
#include "model/jsonapientity.h"

#include <QVariant>

namespace JsonAPI::ActiveAction {

QVariant toVariant(const Model::ActiveAction &action);
// Never fails: missing or mistyped keys read as zero values.
Model::ActiveAction fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::ActiveAction
