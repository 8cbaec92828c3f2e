// JSON:API entity "node_description": one node type of the blueprint editors' catalogue,
// with the declarations of its ports and properties. Stateless free functions, usable
// on any thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/nodedescription.h"

#include <QVariant>

namespace JsonAPI::NodeDescription {

QVariant toVariant(const Model::NodeDescription &description);
// Never fails: missing or mistyped keys read as empty texts and lists.
Model::NodeDescription fromVariant(const Entity &entity);

} // namespace JsonAPI::NodeDescription
