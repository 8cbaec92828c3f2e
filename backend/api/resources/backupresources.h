// The administrators' "system_backup", "system_backup_restore" and "system_factory_reset"
// resources: they move a backup archive between the client and a file and hand the work to
// the controller device's updater; they never look inside the archive. Handlers run on the
// endpoints' request pool; a backup holds its request for as long as the updater runs.
#pragma once

#include "api/server/jsonapidispatcher.h"

namespace BackupResources {

// A key/value reply: "topic", "filename", "data", in that order.
JsonAPIDispatcher::Reply backup(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);
JsonAPIDispatcher::Reply restore(const JsonAPIDispatcher &dispatcher,
                                 const JsonAPI::Request &request);
JsonAPIDispatcher::Reply factoryReset(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request);

} // namespace BackupResources
