/*
 * Builds mesh data as raw bytes and saves it through Quick 3D's mesh classes, which come from a
 * private Qt header. A caller runs appendQuad for each quad with the same two buffers and counter,
 * then passes the buffers to write with subsets that count their indices. Both functions rely on
 * the layout of Vertex: one appends its bytes, the other describes them by stride and offsets.
 */
#include "meshwriter.h"

#include <QtQuick3DUtils/private/qssgmesh_p.h>

#include <QFile>

#include <cstddef>

void MeshWriter::appendQuad(QByteArray &vertices, QByteArray &indices, quint32 &next,
                            const QVector3D (&points)[4], const QVector3D &normal,
                            const float (&uv)[4][2], bool inOrder)
{
    for (int k = 0; k < 4; ++k) {
        const Vertex vertex{{points[k].x(), points[k].y(), points[k].z()},
                            {normal.x(), normal.y(), normal.z()},
                            {uv[k][0], uv[k][1]}};
        vertices.append(reinterpret_cast<const char *>(&vertex), sizeof(vertex));
    }
    const quint32 a = next, b = next + 1, c = next + 2, d = next + 3;
    // With next = 8 this is 8, 9, 10 and 8, 10, 11; reversed it is 8, 10, 9 and 8, 11, 10. Both
    // split the quad along the diagonal from a to c.
    const quint32 order[6] = {a, b, c, a, c, d};
    const quint32 reversed[6] = {a, c, b, a, d, c};
    indices.append(reinterpret_cast<const char *>(inOrder ? order : reversed), sizeof(order));
    next += 4;
}

// `error` must point to a string, as a failure writes to it unchecked; success leaves it alone.
bool MeshWriter::write(const QString &path, const QByteArray &vertices, const QByteArray &indices,
                       const std::vector<Subset> &subsets, QString *error)
{
    using Attribute = QSSGMesh::RuntimeMeshData::Attribute;
    QSSGMesh::RuntimeMeshData data;
    data.m_vertexBuffer = vertices;
    data.m_indexBuffer = indices;
    // Stride and offsets follow the struct, but a new field in Vertex also needs an attribute of
    // its own and a higher m_attributeCount.
    data.m_stride = sizeof(Vertex);
    data.m_primitiveType = QSSGMesh::Mesh::DrawMode::Triangles;
    data.m_attributes[0].semantic = Attribute::PositionSemantic;
    data.m_attributes[0].offset = offsetof(Vertex, position);
    data.m_attributes[1].semantic = Attribute::NormalSemantic;
    data.m_attributes[1].offset = offsetof(Vertex, normal);
    data.m_attributes[2].semantic = Attribute::TexCoord0Semantic;
    data.m_attributes[2].offset = offsetof(Vertex, uv);
    data.m_attributes[3].semantic = Attribute::IndexSemantic;
    // Must match the quint32 indices that appendQuad writes.
    data.m_attributes[3].componentType = QSSGMesh::Mesh::ComponentType::UnsignedInt32;
    data.m_attributeCount = 4;
    for (const Subset &part : subsets) {
        QSSGMesh::Mesh::Subset subset;
        subset.name = part.name;
        subset.bounds.min = part.minimum;
        subset.bounds.max = part.maximum;
        subset.count = part.count;
        subset.offset = part.offset;
        data.m_subsets.append(subset);
    }

    QString reason;
    const QSSGMesh::Mesh mesh = QSSGMesh::Mesh::fromRuntimeData(data, &reason);
    // Checked before the file is opened, so a mesh that does not form leaves an existing file
    // untouched.
    if (!mesh.isValid()) {
        *error = QStringLiteral("no mesh: %1").arg(reason);
        return false;
    }
    QFile file(path);
    // The steps run in this order and stop at the first failure. flush() pushes out buffered
    // bytes, so that a full disk is reported here and not lost when the file closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || mesh.save(&file) == 0
        || !file.flush()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
