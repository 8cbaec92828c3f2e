// The bounding box of a Quick 3D mesh file (the ".mesh" balsam writes) as the scene takes it
// once it has loaded the mesh, for a file that passes the complete check of `MeshFile` (see
// model/meshfile.h): a layer that sizes things after a model's bounds can so place them
// before the scene has drawn the model once. Any thread.
#pragma once

#include <QMetaType>
#include <QString>
#include <QVector3D>

#include <optional>

class QIODevice;

namespace MeshBounds {

struct Box
{
    QVector3D minimum;
    QVector3D maximum;

    friend bool operator==(const Box &, const Box &) = default;
};

// From a random-access device (a file, a buffer) opened for reading; its position is left
// anywhere. Nothing for a file that Quick 3D must not be given, with the reason in `error`.
std::optional<Box> read(QIODevice &device, QString *error = nullptr);

} // namespace MeshBounds

Q_DECLARE_METATYPE(MeshBounds::Box)
