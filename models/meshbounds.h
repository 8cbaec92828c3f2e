// The bounding box of a Quick 3D mesh file (the ".mesh" balsam writes), read from the file's
// subset table as the scene itself takes it once it has loaded the mesh: the union of the
// subsets' boxes, of the mesh the scene picks from a file of several (the one numbered 0,
// else the lowest number). A layer that sizes things after a model's bounds can so place
// them before the scene has drawn the model once. The file is outside input: anything short,
// out of range or not of a version this Qt reads gives nothing, and nothing is read past the
// few tables on the way to the subsets. Any thread.
#pragma once

#include <QMetaType>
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
// anywhere.
std::optional<Box> read(QIODevice &device);

} // namespace MeshBounds

Q_DECLARE_METATYPE(MeshBounds::Box)
