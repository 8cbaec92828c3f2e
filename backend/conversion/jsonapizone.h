// "zone" and "zone_state" entities: zones drawn on plan parts, and the colour and
// status text that blueprints give a zone. The zone image travels beside the entity,
// never inside it. Pure functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/zone.h"

namespace JsonAPI::Zone {

// Every attribute, always.
QVariant toVariant(const Model::Zone &zone);
// Each attribute on its own: a missing scalar gives 0 or empty, not the zone's default.
Model::Zone fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::Zone

namespace JsonAPI::ZoneState {

// Only the fields that are set; a state without either has no attributes.
QVariant toVariant(const Model::ZoneState &state);
// A present key sets its field, also to the empty text.
Model::ZoneState fromVariant(const Entity &entity);

} // namespace JsonAPI::ZoneState
