// The "buttons" resource (panel buttons on the plan, record pattern of recordresource.h,
// guarded by the zone whitelist) and the "button_states" resource (their press states;
// its post presses and releases buttons, which starts or stops their blueprints).
// Handlers run on the endpoints' request pool.
#pragma once

#include "api/resources/recordresource.h"
#include "model/button.h"

namespace ButtonResources {

RecordResource::RecordKind<Model::Button> buttons(const JsonAPIDispatcher &dispatcher);

JsonAPIDispatcher::Reply getState(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request);
JsonAPIDispatcher::Reply getStates(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request);
// Applies the states of existing buttons; all or none when the user has a whitelist.
JsonAPIDispatcher::Reply postStates(const JsonAPIDispatcher &dispatcher,
                                    const JsonAPI::Request &request);

} // namespace ButtonResources
