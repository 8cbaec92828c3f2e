// A backup archive as the client unpacks one into a folder of its own before an embedded
// server takes it over (the 3D bundles' archives pass the same entry checks): ZIP entries
// with their names, links, encryption, duplicates and sizes checked before anything is
// written, then unpacked within the caps. Whatever the archive holds, nothing may appear
// outside the target folder, and nothing unpacked is a link.
// Input: the archive file's bytes.
#include "fuzzentries.h"

#include "app/client/embedded/backuparchive.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Made once per process: the parallel runs of the fuzzer each have their own.
const QTemporaryDir &workFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

QStringList everythingBelow(const QString &path)
{
    QStringList found;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

} // namespace

int fuzzArchive(const uint8_t *data, size_t size)
{
    const QTemporaryDir &work = workFolder();
    TARVIK_FUZZ_CHECK(work.isValid());
    const QDir root(work.path());
    const QString archivePath = root.filePath(QStringLiteral("backup.zip"));
    {
        QFile archive(archivePath);
        TARVIK_FUZZ_CHECK(archive.open(QIODevice::WriteOnly | QIODevice::Truncate));
        TARVIK_FUZZ_CHECK(archive.write(reinterpret_cast<const char *>(data), qint64(size))
                          == qint64(size));
    }
    QDir target(root.filePath(QStringLiteral("target/unpacked")));
    TARVIK_FUZZ_CHECK(target.mkpath(QStringLiteral(".")));

    // Caps far below the client's, so that a run stays small; the checks are the same.
    BackupArchive::Limits limits;
    limits.maxEntries = 64;
    limits.maxTotalBytes = qint64(4) << 20;
    QString reason;
    const BackupArchive::Outcome outcome
            = BackupArchive::extract(archivePath, target, limits, &reason);
    TARVIK_FUZZ_CHECK(outcome != BackupArchive::Outcome::CannotOpen);
    TARVIK_FUZZ_CHECK(outcome == BackupArchive::Outcome::Done || !reason.isEmpty());

    // Only the archive and the target's own folder sit beside what was unpacked.
    const QStringList outside = everythingBelow(root.path());
    for (const QString &path : outside) {
        const bool inTarget = path.startsWith(target.path() + u'/');
        TARVIK_FUZZ_CHECK(inTarget || path == archivePath
                          || path == root.filePath(QStringLiteral("target"))
                          || path == target.path());
        TARVIK_FUZZ_CHECK(!QFileInfo(path).isSymLink());
    }
    TARVIK_FUZZ_CHECK(QDir(root.filePath(QStringLiteral("target"))).removeRecursively());
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzArchive)
