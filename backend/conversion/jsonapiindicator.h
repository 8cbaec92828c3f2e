// "indicator" and "indicator_state" entities: text and value displays on plan parts,
// and the overrides blueprints put on them. Pure functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/indicator.h"
#include "model/jsonapientity.h"

namespace JsonAPI::Indicator {

// The display value's two attributes only when it is set.
QVariant toVariant(const Model::Indicator &indicator);
// A missing scalar gives 0 or empty (opacity excepted, which stays 1); the display
// value needs both of its attributes.
Model::Indicator fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::Indicator

namespace JsonAPI::IndicatorState {

// Only the fields that are set.
QVariant toVariant(const Model::IndicatorState &state);
// A present key sets its field, also to 0 or the empty text.
Model::IndicatorState fromVariant(const Entity &entity);

} // namespace JsonAPI::IndicatorState
