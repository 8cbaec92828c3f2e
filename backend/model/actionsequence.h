// Actions that run together, in this order: what QML builds for one run of the zone
// controls and hands to the server in one request. Known to the meta-object as
// "Model::ActionSequence". Plain value, usable on any thread.
#pragma once

#include "model/actionblueprintinstance.h"

#include <vector>

namespace Model {

using ActionSequence = std::vector<ActionBlueprintInstance>;

} // namespace Model
