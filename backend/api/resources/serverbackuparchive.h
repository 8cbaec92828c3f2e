// The backup archive that a server makes of its own configuration where the controller
// device's updater is not there to make it: the same ZIP layout that the client's loads and
// demonstration runs read ("backend/storage.sqlite", "backend/view3ditems_storage.sqlite"
// and the pictures below "backend/imagelayers/"), without statistics, journal or accounts.
// The databases are copied as consistent snapshots while the server runs. Callable from
// any thread; it opens connections of its own and closes them before it returns.
#pragma once

#include <QString>

namespace ServerBackupArchive {

// Writes the archive of the server whose backend folder is `backendFolder` into
// `archiveFile`, which appears only when complete; false with the reason otherwise.
bool write(const QString &backendFolder, const QString &archiveFile, QString *reason);

} // namespace ServerBackupArchive
