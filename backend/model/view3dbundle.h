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

#include <vector>

namespace Model {

struct View3DModel
{
    QByteArray data;

    bool operator==(const View3DModel &other) const = default;
};

struct View3DImage
{
    QByteArray data;
    // Image format of data, as QImageReader names it.
    QString type;

    bool operator==(const View3DImage &other) const = default;
};

struct View3DBundle
{
    QHash<QByteArray, View3DModel> models;
    QHash<QByteArray, View3DImage> images;
    std::vector<View3DTexture> textures;
    std::vector<View3DMaterial> materials;
    std::vector<View3DItem> items;

    bool operator==(const View3DBundle &other) const = default;
};

} // namespace Model
