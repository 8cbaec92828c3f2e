// The meshes the build makes, written with Quick 3D's own mesh writer: each vertex holds a
// position, a normal and one texture coordinate pair; the triangles are 32-bit indices into
// the vertices, cut into named subsets that each carry their bounds. Used by the small build
// programs that write the gizmo's ring and the demonstration site's plan parts.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector3D>

#include <vector>

namespace MeshWriter {

struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

struct Subset
{
    QString name;
    QVector3D minimum;
    QVector3D maximum;
    // In indices, not bytes.
    quint32 offset = 0;
    quint32 count = 0;
};

// A flat quad of four vertices of its own that share its normal, as two triangles whose corners
// run in the given order, or reversed (a quad whose corners run clockwise seen from where its
// normal points). `next` is the number of the first new vertex, and steps past the four.
void appendQuad(QByteArray &vertices, QByteArray &indices, quint32 &next,
                const QVector3D (&points)[4], const QVector3D &normal, const float (&uv)[4][2],
                bool inOrder);

// `vertices` holds Vertex records and `indices` quint32s. False, with the reason, when the
// mesh does not form or the file cannot be written.
bool write(const QString &path, const QByteArray &vertices, const QByteArray &indices,
           const std::vector<Subset> &subsets, QString *error);

} // namespace MeshWriter
