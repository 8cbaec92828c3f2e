// The "auth" and "ping" resources: logging a connection in, and checking that the server
// answers and reading its clock. Handlers run on the endpoints' request pool.
#pragma once

#include "api/server/jsonapidispatcher.h"
#include "model/attributerule.h"

namespace AuthResources {

// Post of "auth": checks the credentials and opens the connection's session.
JsonAPIDispatcher::Reply login(const JsonAPIDispatcher &dispatcher,
                               const JsonAPI::Request &request, const ApiConnection &connection);
// What a login carries: the login and the password as texts, and the language of the
// session where it names one.
Model::AttributeRules credentialsRules();
// Every slot of "ping": the server's local time.
JsonAPIDispatcher::Reply ping(const JsonAPIDispatcher &dispatcher);

} // namespace AuthResources
