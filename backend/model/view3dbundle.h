// The whole 3D scene as the server publishes it and as an imported archive
// provides it: model and image data keyed by the SHA-256 digest of their bytes,
// with the textures, materials and items that use them. Plain values, usable on
// any thread.
#pragma once

#include "model/view3ditem.h"
#include "model/view3dmaterial.h"
#include "model/view3dtexture.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace Model {

struct View3DModel
{
    QByteArray data;

    // SHA-256 of all bytes, 32 raw bytes (also for empty input).
    static QByteArray hash(const QByteArray &bytes);

    bool operator==(const View3DModel &other) const = default;
};

struct View3DImage
{
    QByteArray data;
    // Image format of data, as QImageReader names it.
    QString type;

    // The same digest as View3DModel::hash.
    static QByteArray hash(const QByteArray &bytes);

    bool operator==(const View3DImage &other) const = default;
};

struct View3DBundle
{
    QHash<QByteArray, View3DModel> models;
    QHash<QByteArray, View3DImage> images;
    std::vector<View3DTexture> textures;
    std::vector<View3DMaterial> materials;
    std::vector<View3DItem> items;

    // Reads {textures, materials, items} as they stand, without any check; the
    // model and image tables stay empty.
    static View3DBundle fromVariant(const QVariant &value);

    // Reads an archive's manifest, in which an item's modelHash and a texture's
    // imageHash name files of the archive. Those names become paths, so a manifest
    // that gives anything but a plain file name is refused, with the reason in error.
    static std::optional<View3DBundle> fromManifest(const QVariant &value,
                                                    QString *error = nullptr);
    static bool isPlainFileName(const QString &name);

    bool operator==(const View3DBundle &other) const = default;
};

} // namespace Model
