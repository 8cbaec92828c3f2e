// A Quick 3D mesh file (the ".mesh" balsam writes) checked completely, field by field as Quick
// 3D of this Qt reads it, before anything hands it to Quick 3D: the file's table of meshes,
// the mesh the scene picks from it (the one numbered 0, else the lowest number), its header,
// counts, attribute and index types, and every block, offset and length within the mesh and
// the file; every index names a vertex and every subset lies within the indices. A file that
// passes also gives the mesh's bounding box (the union of its subsets' boxes), as the scene
// takes it once loaded. Quick 3D's own reader trusts the file, and a damaged one crashes it;
// the file is outside input to both the server that stores it and the client that shows it.
// Any thread.
#pragma once

#include <QString>

#include <array>
#include <optional>

class QByteArray;
class QIODevice;

namespace MeshFile {

struct Bounds
{
    std::array<float, 3> minimum{};
    std::array<float, 3> maximum{};

    friend bool operator==(const Bounds &, const Bounds &) = default;
};

struct Check
{
    // Set when the file is usable.
    std::optional<Bounds> bounds;
    // Why it is not, in a few words; empty when it is.
    QString error;

    bool usable() const { return bounds.has_value(); }
};

// From a random-access device (a file, a buffer) opened for reading; its position is left
// anywhere.
Check check(QIODevice &device);
Check check(const QByteArray &bytes);

} // namespace MeshFile
