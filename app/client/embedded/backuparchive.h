// Backup archives of a server's data folder: ZIP files whose entries are the folder's files
// by their "/"-separated relative paths. Writing replaces the archive only when it is
// complete; reading refuses, before anything is written, every entry that could land
// outside the target folder, links, encrypted entries, names given twice, and archives
// over the caps, which are checked again on the bytes as they are unpacked. Free
// functions, callable from any thread.
#pragma once

#include <QDir>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace BackupArchive {

struct Limits
{
    int maxEntries = 10000;
    qint64 maxTotalBytes = qint64(16) << 30;
    // What the entries may unpack to, as a multiple of the archive's own size. A site's
    // databases unpack to under seventy times their archive (a new site's to 53, its
    // emptiest database to 68, the demonstration site's to 40); zeros, as bombs hold
    // them, deflate to about a thousand.
    int maxUnpackedRatio = 200;
};

enum class Outcome {
    Done,
    // The archive file could not be opened (read) or created (write).
    CannotOpen,
    // Opened, but refused or failed part-way; `reason` says why.
    Failed,
};

// Writes `files` (paths relative to `folder`) into a new archive at `archiveFile`,
// compressed. An existing archive is replaced only when every file has been written.
Outcome write(const QString &archiveFile, const QDir &folder, const std::vector<QString> &files,
              QString *reason);

// Extracts every entry into `target`, which must exist and should be empty. On failure the
// target may hold part of the archive: the caller extracts into a folder of its own.
Outcome extract(const QString &archiveFile, const QDir &target, const Limits &limits,
                QString *reason);

} // namespace BackupArchive
