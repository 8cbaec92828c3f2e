// Writes a zip archive in memory, as 3D bundles (".tk3da") and other archives of the tests are
// made: each entry a file (owner read and write) or, with `link`, a symbolic link whose data
// is its target. Empty when QuaZip could not write it.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <vector>

namespace BundleZip {

struct Entry
{
    QString name;
    QByteArray data;
    bool link = false;
};

inline QByteArray zip(const std::vector<Entry> &entries)
{
    QBuffer buffer;
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdCreate))
        return {};
    for (const Entry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        if (entry.link)
            info.externalAttr = 0120777u << 16;
        else
            info.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QuaZipFile file(&archive);
        if (!file.open(QIODevice::WriteOnly, info))
            return {};
        file.write(entry.data);
        file.close();
    }
    archive.close();
    return buffer.data();
}

} // namespace BundleZip
