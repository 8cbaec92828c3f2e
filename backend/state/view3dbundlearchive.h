// The reader of 3D bundle archives (".tk3da": a ZIP with "manifest.json", meshes and images).
// The archive comes from a client, so nothing in it is trusted: entry names must be relative
// paths of plain names, links and names given twice are refused, sizes are checked before
// anything is written, and the manifest's file names must be plain names before they are
// looked up in the unpacked folder. Plain functions, any thread.
#pragma once

#include "model/view3dbundle.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QDir;

namespace View3DBundleArchive {

// Bounds on what an archive may unpack to, checked against the sizes its directory
// declares before anything is written, and again while bytes are written.
struct Limits
{
    int maxEntries = 10000;
    qint64 maxEntrySize = 256ll * 1024 * 1024;
    qint64 maxTotalSize = 1024ll * 1024 * 1024;
};

// Where the meshes and texture images the manifest names go, one at a time as they are
// read, so that the archive's files are never all held at once; false refuses the archive.
struct Stores
{
    std::function<bool(const QByteArray &mesh)> addMesh;
    std::function<bool(const Model::View3DImage &image)> addImage;
};

// Unpacks the archive into `target`; false, with nothing written, when an entry would land
// outside it, is a link, or the sizes pass the limits. `reason` then says why, in the
// server's language.
bool unpack(const QByteArray &archive, const QDir &target, const Limits &limits,
            QString *reason = nullptr);

// The bundle of the archive's manifest, each mesh and image it names handed to the stores
// and referred to by the digest of its bytes. Nothing when the archive is refused (a file
// it names is missing, its manifest or numbers are unusable), which `reason` says in the
// server's language, or a store refused a file, which leaves `reason` empty.
std::optional<Model::View3DBundle> read(const QByteArray &archive, const Limits &limits,
                                        const Stores &stores, QString *reason = nullptr);

} // namespace View3DBundleArchive
