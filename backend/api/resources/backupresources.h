// The administrators' "system_backup", "system_backup_restore" and "system_factory_reset"
// resources: they move a backup archive between the client and a file and hand the work to
// the controller device's updater, or, where it is absent, make the server's own archive of
// its configuration; they never look inside an archive. Handlers run on the endpoints'
// request pool; a backup is made apart from its request, which waits for it a few seconds
// and otherwise answers "backup_in_progress": a later request gets the finished archive.
#pragma once

#include "api/server/jsonapidispatcher.h"

namespace BackupResources {

// A key/value reply: "topic", "filename", "data", in that order; or an error.
JsonAPIDispatcher::Reply backup(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request);
// Refused, before anything is written, where the controller device's updater is not.
JsonAPIDispatcher::Reply restore(const JsonAPIDispatcher &dispatcher,
                                 const JsonAPI::Request &request);
// Get-all: whether a restore can run on this server ("available") and, when not, why
// ("reason"), so that a client says so before it asks for a file.
JsonAPIDispatcher::Reply restoreState(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request);
JsonAPIDispatcher::Reply factoryReset(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request);

} // namespace BackupResources
