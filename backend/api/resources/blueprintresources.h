// The scenario resources: stored blueprints ("blueprints", a new one may carry the nested
// blueprints it uses), the node catalogue ("action_nodes"), one-shot runs of blueprints
// ("oneshot_blueprint", limited to the zones of the user's whitelist) and the exposed
// properties of running instances ("active_action_properties"). Blueprints and nodes come
// in the request's locale. Handlers run on the endpoints' request pool.
#pragma once

#include "api/server/jsonapidispatcher.h"

namespace BlueprintResources {

JsonAPIDispatcher::Reply getOne(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);
JsonAPIDispatcher::Reply getAll(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);
// Adds the entities without a uid with their nested blueprints, changes the others.
JsonAPIDispatcher::Reply post(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request);
JsonAPIDispatcher::Reply removeOne(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request);
// Only the blueprints the request lists.
JsonAPIDispatcher::Reply removeListed(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request);

JsonAPIDispatcher::Reply getNodes(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request);

// Runs every listed blueprint once, in manual mode, without waiting; refused as a whole when
// one zone is outside the user's whitelist.
JsonAPIDispatcher::Reply runOnce(const JsonAPIDispatcher &dispatcher,
                                 const JsonAPI::Request &request);

JsonAPIDispatcher::Reply getActiveAction(const JsonAPIDispatcher &dispatcher,
                                         const JsonAPI::Request &request);
JsonAPIDispatcher::Reply getActiveActions(const JsonAPIDispatcher &dispatcher,
                                          const JsonAPI::Request &request);
JsonAPIDispatcher::Reply setActiveActionProperties(const JsonAPIDispatcher &dispatcher,
                                                   const JsonAPI::Request &request);

} // namespace BlueprintResources
