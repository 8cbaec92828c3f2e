// Writes the gizmo's ring, a file in Quick 3D's mesh format: a torus round the Z axis in the
// XY plane, centre-line radius 100 and tube radius 2, 96 segments along the ring and 12 round
// the tube. Every quad is flat: four vertices of its own sharing the quad's normal, so the thin
// ring reads as faceted and keeps crisp edges at any size. Each vertex holds a position, a
// normal and one texture coordinate pair (u along the ring, v round the tube, 0 to 1).
// Usage: tarvik_make_torus_mesh <output file>
#include <QtQuick3DUtils/private/qssgmesh_p.h>

#include <QFile>
#include <QVector3D>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr float RingRadius = 100.0f;
constexpr float TubeRadius = 2.0f;
constexpr int RingSegments = 96;
constexpr int TubeSegments = 12;

struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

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
    vertices.reserve(RingSegments * TubeSegments * 4 * int(sizeof(Vertex)));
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
            for (int k = 0; k < 4; ++k) {
                const Vertex vertex{{points[k].x(), points[k].y(), points[k].z()},
                                    {normal.x(), normal.y(), normal.z()},
                                    {corners[k][0], corners[k][1]}};
                vertices.append(reinterpret_cast<const char *>(&vertex), sizeof(vertex));
            }
            // Counter-clockwise seen from outside.
            const quint32 a = next, b = next + 1, c = next + 2, d = next + 3;
            const quint32 order[6] = {a, b, c, a, c, d};
            const quint32 reversed[6] = {a, c, b, a, d, c};
            indices.append(reinterpret_cast<const char *>(outward ? order : reversed),
                           sizeof(order));
            next += 4;
        }
    }

    using Attribute = QSSGMesh::RuntimeMeshData::Attribute;
    QSSGMesh::RuntimeMeshData data;
    data.m_vertexBuffer = vertices;
    data.m_indexBuffer = indices;
    data.m_stride = sizeof(Vertex);
    data.m_primitiveType = QSSGMesh::Mesh::DrawMode::Triangles;
    data.m_attributes[0].semantic = Attribute::PositionSemantic;
    data.m_attributes[0].offset = offsetof(Vertex, position);
    data.m_attributes[1].semantic = Attribute::NormalSemantic;
    data.m_attributes[1].offset = offsetof(Vertex, normal);
    data.m_attributes[2].semantic = Attribute::TexCoord0Semantic;
    data.m_attributes[2].offset = offsetof(Vertex, uv);
    data.m_attributes[3].semantic = Attribute::IndexSemantic;
    data.m_attributes[3].componentType = QSSGMesh::Mesh::ComponentType::UnsignedInt32;
    data.m_attributeCount = 4;
    QSSGMesh::Mesh::Subset subset;
    subset.name = QStringLiteral("torus");
    subset.bounds.min = QVector3D(-RingRadius - TubeRadius, -RingRadius - TubeRadius, -TubeRadius);
    subset.bounds.max = QVector3D(RingRadius + TubeRadius, RingRadius + TubeRadius, TubeRadius);
    subset.count = quint32(indices.size() / sizeof(quint32));
    subset.offset = 0;
    data.m_subsets.append(subset);

    QString error;
    const QSSGMesh::Mesh mesh = QSSGMesh::Mesh::fromRuntimeData(data, &error);
    if (!mesh.isValid()) {
        std::fprintf(stderr, "no mesh: %s\n", qPrintable(error));
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || mesh.save(&file) == 0
        || !file.flush()) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
