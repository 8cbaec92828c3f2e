// Writes the gizmo's ring, a file in Quick 3D's mesh format: a torus round the Z axis in the
// XY plane, centre-line radius 100 and tube radius 2, 96 segments along the ring and 12 round
// the tube. Every quad is flat: four vertices of its own sharing the quad's normal, so the thin
// ring reads as faceted and keeps crisp edges at any size. Each vertex holds a position, a
// normal and one texture coordinate pair (u along the ring, v round the tube, 0 to 1).
// Usage: tarvik_make_torus_mesh <output file>
#include "meshwriter.h"

#include <QVector3D>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr float RingRadius = 100.0f;
constexpr float TubeRadius = 2.0f;
constexpr int RingSegments = 96;
constexpr int TubeSegments = 12;

QVector3D pointAt(float u, float v)
{
    const float ring = 2.0f * std::numbers::pi_v<float> * u;
    const float tube = 2.0f * std::numbers::pi_v<float> * v;
    const float distance = RingRadius + TubeRadius * std::cos(tube);
    return {distance * std::cos(ring), distance * std::sin(ring), TubeRadius * std::sin(tube)};
}

// Away from the tube's centre line at the quad's middle: the side its face must look to.
QVector3D outwardAt(float u, float v)
{
    const float ring = 2.0f * std::numbers::pi_v<float> * u;
    const QVector3D centre(RingRadius * std::cos(ring), RingRadius * std::sin(ring), 0.0f);
    return pointAt(u, v) - centre;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    QByteArray vertices;
    QByteArray indices;
    vertices.reserve(RingSegments * TubeSegments * 4 * int(sizeof(MeshWriter::Vertex)));
    indices.reserve(RingSegments * TubeSegments * 6 * int(sizeof(quint32)));
    quint32 next = 0;
    for (int i = 0; i < RingSegments; ++i) {
        for (int j = 0; j < TubeSegments; ++j) {
            const float u0 = float(i) / RingSegments;
            const float u1 = float(i + 1) / RingSegments;
            const float v0 = float(j) / TubeSegments;
            const float v1 = float(j + 1) / TubeSegments;
            const float corners[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            QVector3D points[4];
            for (int k = 0; k < 4; ++k)
                points[k] = pointAt(corners[k][0], corners[k][1]);
            // The quad is an isosceles trapezoid, so plane, and its diagonals give its normal.
            QVector3D normal = QVector3D::crossProduct(points[2] - points[0], points[3] - points[1])
                                       .normalized();
            const bool outward = QVector3D::dotProduct(normal, outwardAt((u0 + u1) / 2, (v0 + v1) / 2)) > 0;
            if (!outward)
                normal = -normal;
            // Counter-clockwise seen from outside.
            MeshWriter::appendQuad(vertices, indices, next, points, normal, corners, outward);
        }
    }

    MeshWriter::Subset subset;
    subset.name = QStringLiteral("torus");
    subset.minimum = QVector3D(-RingRadius - TubeRadius, -RingRadius - TubeRadius, -TubeRadius);
    subset.maximum = QVector3D(RingRadius + TubeRadius, RingRadius + TubeRadius, TubeRadius);
    subset.count = quint32(indices.size() / sizeof(quint32));
    QString error;
    if (!MeshWriter::write(QString::fromLocal8Bit(argv[1]), vertices, indices, {subset}, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
