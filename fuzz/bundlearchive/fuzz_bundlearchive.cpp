// A 3D bundle archive as the 3D items controller imports one from a client: its ZIP entries
// checked and unpacked within the caps, then its manifest read and checked, and each mesh
// and texture image it names read from the unpacked folder and handed to the store. What
// the bundle returns must refer to exactly the files that were stored.
// Input: the archive file's bytes.
#include "fuzzentries.h"

#include "state/view3dbundlearchive.h"

#include <QSet>

int fuzzBundleArchive(const uint8_t *data, size_t size)
{
    const QByteArray archive(reinterpret_cast<const char *>(data), qsizetype(size));
    // Caps far below the controller's, so that a run stays small; the checks are the same.
    View3DBundleArchive::Limits limits;
    limits.maxEntries = 64;
    limits.maxEntrySize = qint64(1) << 20;
    limits.maxTotalSize = qint64(4) << 20;
    QSet<QByteArray> meshes;
    QSet<QByteArray> images;
    View3DBundleArchive::Stores stores;
    stores.addMesh = [&meshes](const QByteArray &mesh) {
        TARVIK_FUZZ_CHECK(mesh.size() <= (qint64(1) << 20));
        meshes.insert(Model::View3DModel::hash(mesh));
        return true;
    };
    stores.addImage = [&images](const Model::View3DImage &image) {
        TARVIK_FUZZ_CHECK(image.data.size() <= (qint64(1) << 20));
        images.insert(Model::View3DImage::hash(image.data));
        return true;
    };
    const std::optional<Model::View3DBundle> bundle
            = View3DBundleArchive::read(archive, limits, stores);
    if (!bundle)
        return 0;
    for (const Model::View3DItem &item : bundle->items)
        TARVIK_FUZZ_CHECK(meshes.contains(item.modelHash));
    for (const Model::View3DTexture &texture : bundle->textures)
        TARVIK_FUZZ_CHECK(images.contains(texture.imageHash));
    return 0;
}

TARVIK_FUZZ_HARNESS("bundlearchive", fuzzBundleArchive)
