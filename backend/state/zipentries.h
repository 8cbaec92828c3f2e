// Checks on the entries of archives that come from outside (3D bundles, backups): what an
// entry names is only ever unpacked below the target folder, and never as a link.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QuaZipFile;
struct QuaZipFileInfo64;

namespace ZipEntries {

// The entry's path below the target folder as its plain-name parts, or nothing when the
// name is absolute, names a drive, climbs with ".." or is otherwise no plain relative
// path. A name ending in "/" is a folder.
std::optional<QStringList> plainParts(const QString &name, bool *isFolder);

// Whether the entry is a symbolic link, as the archive's own flag or the Unix file type
// in its external attributes says.
bool isLink(const QuaZipFileInfo64 &info);

// What all the entries of one archive may still unpack to together, and why no more.
struct Budget
{
    qint64 bytes = 0;
    QString exceeded;
};

// Unpacks the opened entry into the file `path` through the one atomic write: whole, or
// nothing in its place. Never more than `declared` bytes, what the archive's directory
// claims for it, nor more than is left of `budget` when given (lowered by what was
// unpacked); closing the fully read entry checks its CRC. False with the reason.
bool unpack(QuaZipFile &in, const QString &path, qint64 declared, Budget *budget,
            QString *reason);

} // namespace ZipEntries
