// JSON:API entity "action_blueprint" of one blueprint, and its extended form that carries
// the blueprints it nests in the relationship "nested_nodes". Stateless free functions,
// usable on any thread; callers hand them on as function pointers.
#pragma once

#include "conversion/attributereader.h"
#include "model/attributerule.h"
#include "model/actionblueprint.h"
#include "model/jsonapientity.h"

#include <QVariant>
#include <QVersionNumber>

namespace JsonAPI::ActionBlueprint {

// peerVersion is the API version of the reader: entity limits inside property limits
// carry a single filter text for peers below 4.10.0.
QVariant toVariant(const Model::ActionBlueprint &blueprint, const QVersionNumber &peerVersion);
// Never fails: missing or mistyped keys read as zero values.
Model::ActionBlueprint fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();
// The bounds of the entity's integer limits, in every property of every node and in the
// limits of a list's elements, that are no whole number such limits hold: read, they would
// wrap into another. The entity's rules pass first.
AttributeRefusals unfitLimits(const Entity &entity);

} // namespace JsonAPI::ActionBlueprint

namespace JsonAPI::BlueprintWithDependencies {

// Without dependencies exactly the plain entity.
QVariant toVariant(const Model::BlueprintWithDependencies &blueprint,
                   const QVersionNumber &peerVersion);
// Accepts the plain form too (no dependencies); a member without meta gives an empty
// blueprint.
Model::BlueprintWithDependencies fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::BlueprintWithDependencies
