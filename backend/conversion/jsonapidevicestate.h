// "device_state" and "device_mode" entities: the current values of a device's state
// fields and whether it follows blueprints or is held by hand. Pure functions, usable
// on any thread.
#pragma once

#include "model/devicestate.h"
#include "model/jsonapientity.h"

namespace JsonAPI::DeviceState {

// The state map travels unchanged, also when empty.
QVariant toVariant(const Model::DeviceState &state);
Model::DeviceState fromVariant(const Entity &entity);

} // namespace JsonAPI::DeviceState

namespace JsonAPI::DeviceMode {

// "Auto" or "Manual"; a mode outside the two is written without "mode".
QVariant toVariant(const Model::DeviceMode &mode);
// Only the exact word "Manual" reads as manual.
Model::DeviceMode fromVariant(const Entity &entity);

} // namespace JsonAPI::DeviceMode
