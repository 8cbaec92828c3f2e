/*
 * Vets the names and types of archive entries and streams an opened entry to disk in chunks. The
 * name and link checks touch no file, and unpack runs neither, so they belong before it. Size,
 * budget and CRC are judged inside the callback given to AtomicFile::write, so a refusal fails the
 * write itself. Only the caller's Budget carries over between entries.
 */
#include "state/zipentries.h"

#include "model/view3dbundle.h"
#include "storage/atomicfile.h"

#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

using namespace Qt::StringLiterals;

namespace ZipEntries {

namespace {

constexpr quint32 UnixFileTypeMask = 0170000;
constexpr quint32 UnixSymbolicLink = 0120000;
constexpr qint64 CopyChunkBytes = 256 * 1024;

} // namespace

std::optional<QStringList> plainParts(const QString &name, bool *isFolder)
{
    QString path = name;
    *isFolder = path.endsWith(u'/');
    // Only one slash goes: "a/b/" gives "a" and "b", while "a//" still has an empty second part to
    // be judged.
    if (*isFolder)
        path.chop(1);
    const QStringList parts = path.split(u'/');
    for (const QString &part : parts) {
        if (!Model::View3DBundle::isPlainFileName(part))
            return std::nullopt;
    }
    return parts;
}

bool isLink(const QuaZipFileInfo64 &info)
{
    // The Unix mode sits in the upper 16 bits: 0120777 masked with 0170000 leaves 0120000, a link.
    return info.isSymbolicLink()
           || ((info.externalAttr >> 16) & UnixFileTypeMask) == UnixSymbolicLink;
}

bool unpack(QuaZipFile &in, const QString &path, qint64 declared, Budget *budget,
            QString *reason)
{
    const QString name = in.getActualFileName();
    // Set when the entry itself is refused, not the disk.
    bool refused = false;
    const auto refuse = [&refused](QString *why, const QString &text) {
        refused = true;
        *why = text;
        return false;
    };
    const auto copy = [&](QIODevice &out, QString *why) {
        QByteArray chunk(CopyChunkBytes, Qt::Uninitialized);
        qint64 written = 0;
        for (;;) {
            const qint64 read = in.read(chunk.data(), chunk.size());
            if (read < 0)
                return refuse(why, u"entry %1 cannot be read: %2"_s.arg(name, in.errorString()));
            if (read == 0)
                break;
            // Counted before writing, so the chunk that passes the limit never reaches the file.
            written += read;
            if (written > declared)
                return refuse(why, u"entry %1 holds more than it declares"_s.arg(name));
            if (budget) {
                // Not given back if the entry fails later.
                budget->bytes -= read;
                if (budget->bytes < 0)
                    return refuse(why, budget->exceeded);
            }
            // Leaves `refused` unset, so the failure is reported as the disk's.
            if (out.write(chunk.constData(), read) != read)
                return false;
        }
        // The CRC result is known only after closing, hence this order.
        in.close();
        if (in.getZipError() != UNZ_OK) {
            return refuse(why, u"entry %1 is damaged (error %2)"_s.arg(name).arg(
                                       in.getZipError()));
        }
        return true;
    };
    QString why;
    if (AtomicFile::write(path, copy, &why))
        return true;
    *reason = refused ? why : u"%1 cannot be written: %2"_s.arg(path, why);
    return false;
}

} // namespace ZipEntries
