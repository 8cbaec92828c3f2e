/*
 * Packs chosen files of a folder into a ZIP archive and unpacks an archive into a folder. Writing
 * streams each file in chunks through an atomic file write and tells a target that could not be
 * opened from a failure after that. Extracting goes over the archive twice: the first pass reads
 * only its directory and checks names, kinds and declared sizes, the second creates folders and
 * unpacks files against a common byte budget. When the second pass fails, `extract` does not
 * remove the entries already unpacked.
 */
#include "app/client/embedded/backuparchive.h"

#include "state/zipentries.h"
#include "storage/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 CopyChunkBytes = 256 * 1024;
// What the checking pass keeps for the unpacking pass: `name` is the archive's own spelling,
// needed to find the entry again, and `relativePath` is the path to write to.
struct ArchiveEntry
{
    QString name;
    QString relativePath;
    bool folder = false;
    qint64 size = 0;
};

BackupArchive::Outcome refuse(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return BackupArchive::Outcome::Failed;
}

// What all entries together may unpack to, and why not more.
using Bound = ZipEntries::Budget;

// The smaller of the two limits applies, with a text naming the one that decided. At a ratio of
// 100, an archive of 2000 bytes may unpack to 200000 bytes, unless the total limit is lower. A
// ratio of 0 or less gives a bound of 0, which only empty entries meet.
Bound unpackedBound(const QString &archiveFile, const BackupArchive::Limits &limits)
{
    const qint64 archiveBytes = QFileInfo(archiveFile).size();
    const qint64 ratio = qMax(limits.maxUnpackedRatio, 0);
    // Compares by division because the product itself could overflow; in that case the ratio sets
    // no limit and the total decides. The test for a positive ratio also keeps the division from
    // dividing by zero.
    const qint64 byRatio = ratio > 0 && archiveBytes > std::numeric_limits<qint64>::max() / ratio
                                   ? std::numeric_limits<qint64>::max()
                                   : archiveBytes * ratio;
    if (byRatio < limits.maxTotalBytes) {
        return {byRatio, u"the entries unpack to more than %1 times the archive's %2 bytes"_s
                                 .arg(ratio)
                                 .arg(archiveBytes)};
    }
    return {limits.maxTotalBytes,
            u"the entries unpack to more than %1 bytes"_s.arg(limits.maxTotalBytes)};
}

} // namespace

namespace BackupArchive {

Outcome write(const QString &archiveFile, const QDir &folder, const std::vector<QString> &files,
              QString *reason)
{
    // Called once the new file is open: an archive that never gets there cannot be opened.
    bool opened = false;
    const auto pack = [&](QIODevice &out, QString *why) {
        opened = true;
        QuaZip zip(&out);
        // The device is the atomic write's: the archive leaves it open.
        zip.setAutoClose(false);
        // Entry names are stored as UTF-8; `extract` reads them with the same setting.
        zip.setUtf8Enabled(true);
        if (!zip.open(QuaZip::mdCreate)) {
            *why = u"the archive cannot be started (error %1)"_s.arg(zip.getZipError());
            return false;
        }
        for (const QString &relative : files) {
            const QString path = folder.absoluteFilePath(relative);
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) {
                *why = u"%1 cannot be read: %2"_s.arg(path, in.errorString());
                return false;
            }
            QuaZipFile entry(&zip);
            if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(relative, path), nullptr, 0,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION)) {
                *why = u"entry %1 cannot be started (error %2)"_s.arg(relative).arg(
                        entry.getZipError());
                return false;
            }
            QByteArray chunk(CopyChunkBytes, Qt::Uninitialized);
            for (;;) {
                // A negative count is an error and 0 the end of the file. Taking one for the other
                // would store a file that failed halfway as a shortened entry that looks whole.
                const qint64 read = in.read(chunk.data(), chunk.size());
                if (read < 0) {
                    *why = u"%1 cannot be read: %2"_s.arg(path, in.errorString());
                    return false;
                }
                if (read == 0)
                    break;
                if (entry.write(chunk.constData(), read) != read) {
                    *why = u"entry %1 cannot be written: %2"_s.arg(relative, out.errorString());
                    return false;
                }
            }
            entry.close();
            // Closing the entry writes out what the compressor still held, so a full disk may show
            // only here.
            if (entry.getZipError() != ZIP_OK) {
                *why = u"entry %1 cannot be written: %2"_s.arg(relative, out.errorString());
                return false;
            }
        }
        // This writes the ZIP's central directory, without which the archive cannot be read, so
        // its error counts like that of any entry.
        zip.close();
        if (zip.getZipError() != ZIP_OK) {
            *why = u"the archive cannot be finished: %1"_s.arg(out.errorString());
            return false;
        }
        return true;
    };
    QString why;
    if (AtomicFile::write(archiveFile, pack, &why))
        return Outcome::Done;
    if (reason)
        *reason = why;
    return opened ? Outcome::Failed : Outcome::CannotOpen;
}

Outcome extract(const QString &archiveFile, const QDir &target, const Limits &limits,
                QString *reason)
{
    QString dummy;
    if (!reason)
        reason = &dummy;
    {
        // A plain open tells a file that cannot be read at all, with the system's reason, from one
        // that opens but is no ZIP. The block closes it again before the archive is opened.
        QFile probe(archiveFile);
        if (!probe.open(QIODevice::ReadOnly)) {
            *reason = probe.errorString();
            return Outcome::CannotOpen;
        }
    }
    QuaZip zip(archiveFile);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdUnzip))
        return refuse(reason, u"not a readable ZIP archive (error %1)"_s.arg(zip.getZipError()));

    // Every entry is checked before the first byte is written.
    const Bound bound = unpackedBound(archiveFile, limits);
    std::vector<ArchiveEntry> entries;
    // A name given twice would be unpacked once, by whichever copy came last: the folder
    // would not be what the archive shows. Folders count, so that a file and a folder of
    // one name are refused alike.
    QSet<QString> names;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return refuse(reason, u"the archive's directory cannot be read"_s);
        // Tested before the entry is added, so exactly the limit passes: with a limit of 3, the
        // fourth entry is refused.
        if (int(entries.size()) >= limits.maxEntries)
            return refuse(reason, u"more than %1 entries"_s.arg(limits.maxEntries));
        ArchiveEntry entry;
        entry.name = info.name;
        const std::optional<QStringList> relative = ZipEntries::plainParts(info.name, &entry.folder);
        if (!relative)
            return refuse(reason, u"entry \"%1\" would land outside the folder"_s.arg(info.name));
        if (ZipEntries::isLink(info))
            return refuse(reason, u"entry \"%1\" is a link"_s.arg(info.name));
        if (info.isEncrypted())
            return refuse(reason, u"entry \"%1\" is encrypted"_s.arg(info.name));
        entry.relativePath = relative->join(u'/');
        if (names.contains(entry.relativePath))
            return refuse(reason, u"entry \"%1\" is given twice"_s.arg(info.name));
        names.insert(entry.relativePath);
        // With a bound of 1000, a claimed size of 5000 counts as 1001, which is enough to be
        // refused. Without the cap, a claim beyond the signed range would turn negative and lower
        // the total.
        entry.size = qint64(qMin<quint64>(info.uncompressedSize, quint64(bound.bytes) + 1));
        total += entry.size;
        if (total > bound.bytes)
            return refuse(reason, bound.exceeded);
        entries.push_back(entry);
    }
    // The loop ends in the same way after the last entry and on an error; only the error code
    // tells a complete listing from one that broke off.
    if (zip.getZipError() != UNZ_OK)
        return refuse(reason, u"the archive's directory is damaged (error %1)"_s.arg(zip.getZipError()));
    const QStorageInfo volume(target.absolutePath());
    // Skipped when the volume is unknown or reports no free size.
    if (volume.isValid() && volume.bytesAvailable() >= 0 && total > volume.bytesAvailable())
        return refuse(reason, u"the entries need %1 bytes, the disk has %2"_s.arg(total).arg(
                                      volume.bytesAvailable()));

    // Handed by pointer to each unpacking, so that one budget spans the archive instead of
    // starting anew with each entry.
    Bound budget = bound;
    for (const ArchiveEntry &entry : entries) {
        if (entry.folder) {
            // Also succeeds when the folder is already there, so a folder may be listed after the
            // files in it.
            if (!target.mkpath(entry.relativePath))
                return refuse(reason, u"folder %1 cannot be created"_s.arg(entry.relativePath));
            continue;
        }
        // An archive need not list its folders, so a file's parent is created on demand:
        // "a/b/c.txt" gives "a/b", while "c.txt" gives "." and needs none.
        const QString parent = QFileInfo(entry.relativePath).path();
        if (parent != u"."_s && !target.mkpath(parent))
            return refuse(reason, u"folder %1 cannot be created"_s.arg(parent));
        // The search respects case because `A.txt` and `a.txt` are separate entries, and a search
        // blind to case could find the first one for both.
        if (!zip.setCurrentFile(entry.name, QuaZip::csSensitive))
            return refuse(reason, u"entry %1 cannot be found again"_s.arg(entry.name));
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return refuse(reason, u"entry %1 cannot be opened (error %2)"_s.arg(entry.name).arg(
                                          in.getZipError()));
        QString why;
        if (!ZipEntries::unpack(in, target.filePath(entry.relativePath), entry.size, &budget, &why))
            return refuse(reason, why);
    }
    return Outcome::Done;
}

} // namespace BackupArchive
