#include "state/zipentries.h"

#include "model/view3dbundle.h"

#include <quazip/quazipfileinfo.h>

namespace ZipEntries {

namespace {

constexpr quint32 UnixFileTypeMask = 0170000;
constexpr quint32 UnixSymbolicLink = 0120000;

} // namespace

std::optional<QStringList> plainParts(const QString &name, bool *isFolder)
{
    QString path = name;
    *isFolder = path.endsWith(u'/');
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
    return info.isSymbolicLink()
           || ((info.externalAttr >> 16) & UnixFileTypeMask) == UnixSymbolicLink;
}

} // namespace ZipEntries
