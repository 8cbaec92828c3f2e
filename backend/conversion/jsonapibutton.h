// "button" and "button_state" entities: panel buttons on plan parts with the
// blueprints they start, and a button's current state. Pure functions, usable on any
// thread.
#pragma once

#include "model/attributerule.h"
#include "model/button.h"
#include "model/jsonapientity.h"

namespace JsonAPI::Button {

// Every attribute, always; "part_uid" without braces, as peers expect it.
QVariant toVariant(const Model::Button &button);
// Each attribute on its own: a missing one gives 0, empty or false, not the default.
Model::Button fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::Button

namespace JsonAPI::ButtonState {

// Only the fields that are set.
QVariant toVariant(const Model::ButtonState &state);
// A present key sets its field, also when its value does not convert (0 or false).
Model::ButtonState fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::ButtonState
