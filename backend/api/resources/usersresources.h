// The "users" resource: the accounts of the server's users database, listed, read, added,
// changed and removed by login. No reply carries a password or its digest; a user sent back
// without a password keeps the stored one. Handlers run on the endpoints' request pool.
#pragma once

#include "api/server/jsonapidispatcher.h"

namespace UsersResources {

JsonAPIDispatcher::Reply getOne(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);
JsonAPIDispatcher::Reply getAll(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);
// Adds the logins that are new and changes the others.
JsonAPIDispatcher::Reply post(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request);
// The login of the link, or without it the "login" of each entity of the request.
JsonAPIDispatcher::Reply remove(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);

} // namespace UsersResources
