// The "auth" and "ping" resources: logging a connection in, and checking that the server
// answers and reading its clock. Handlers run on the endpoints' request pool.
#pragma once

#include "api/server/jsonapidispatcher.h"

namespace AuthResources {

// Post of "auth": checks the credentials and opens the connection's session.
JsonAPIDispatcher::Reply login(const JsonAPIDispatcher &dispatcher,
                               const JsonAPI::Request &request, const ApiConnection &connection);
// Every slot of "ping": the server's local time.
JsonAPIDispatcher::Reply ping(const JsonAPIDispatcher &dispatcher);

} // namespace AuthResources
