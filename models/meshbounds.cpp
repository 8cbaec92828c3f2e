/*
 * Runs MeshFile::check on the device, hands its error text to the caller whether or not bounds
 * were found, and turns the bounds' float arrays into vectors.
 */
#include "models/meshbounds.h"

#include "model/meshfile.h"

namespace MeshBounds {

std::optional<Box> read(QIODevice &device, QString *error)
{
    const MeshFile::Check checked = MeshFile::check(device);
    if (error)
        *error = checked.error;
    if (!checked.bounds)
        return std::nullopt;
    const auto vector = [](const std::array<float, 3> &values) {
        return QVector3D(values[0], values[1], values[2]);
    };
    return Box{vector(checked.bounds->minimum), vector(checked.bounds->maximum)};
}

} // namespace MeshBounds
