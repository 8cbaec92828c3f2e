// Checks on the entries of archives that come from outside (3D bundles, backups): what an
// entry names is only ever unpacked below the target folder, and never as a link.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct QuaZipFileInfo64;

namespace ZipEntries {

// The entry's path below the target folder as its plain-name parts, or nothing when the
// name is absolute, names a drive, climbs with ".." or is otherwise no plain relative
// path. A name ending in "/" is a folder.
std::optional<QStringList> plainParts(const QString &name, bool *isFolder);

// Whether the entry is a symbolic link, as the archive's own flag or the Unix file type
// in its external attributes says.
bool isLink(const QuaZipFileInfo64 &info);

} // namespace ZipEntries
