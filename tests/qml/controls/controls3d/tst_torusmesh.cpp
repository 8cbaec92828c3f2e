// The gizmo's ring as the build writes it, read back with Quick 3D's own mesh reader: the
// counts, the vertex layout, the bounds, every vertex on the tube, and flat quads facing out.
#include <QtQuick3DUtils/private/qssgmesh_p.h>

#include <QFile>
#include <QTest>
#include <QVector2D>
#include <QVector3D>

#include <cmath>
#include <cstring>

// Loads the mesh once, keeps its vertex bytes and stride, and lets the test cases decode them by
// attribute offset. One case pins the layout and the counts; the other two take those counts as
// fixed loop bounds and check the geometry itself, first vertex by vertex, then quad by quad. The
// loading has to come first, since the helpers read from the members it fills.
class tst_TorusMesh : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layoutAndCounts();
    void verticesLieOnTheTube();
    void quadsAreFlatAndFaceOutwards();

private:
    // The buffer is raw interleaved bytes, so the floats are copied out with memcpy rather than
    // read through a cast pointer, which would break the aliasing rules. With a stride of 32, the
    // normal of vertex 2 starts at byte 2 * 32 + 12 = 76.
    QVector3D vec3(int vertex, quint32 offset) const
    {
        float values[3];
        std::memcpy(values, m_vertices.constData() + vertex * m_stride + offset, sizeof(values));
        return {values[0], values[1], values[2]};
    }
    QVector2D vec2(int vertex, quint32 offset) const
    {
        float values[2];
        std::memcpy(values, m_vertices.constData() + vertex * m_stride + offset, sizeof(values));
        return {values[0], values[1]};
    }
    quint32 offsetOf(const QByteArray &name) const
    {
        for (const auto &entry : m_mesh.vertexBuffer().entries) {
            if (entry.name == name)
                return entry.offset;
        }
        // No attribute of that name: the value matches none of the offsets layoutAndCounts()
        // expects, so the comparison there fails.
        return ~0u;
    }

    QSSGMesh::Mesh m_mesh;
    QByteArray m_vertices;
    int m_stride = 0;
};

// Qt Test runs this before the other cases and skips them if it fails, so they can count on a
// valid mesh.
void tst_TorusMesh::initTestCase()
{
    QFile file(QStringLiteral(TARVIK_TORUS_MESH));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    m_mesh = QSSGMesh::Mesh::loadMesh(&file);
    QVERIFY(m_mesh.isValid());
    m_vertices = m_mesh.vertexBuffer().data;
    m_stride = int(m_mesh.vertexBuffer().stride);
}

void tst_TorusMesh::layoutAndCounts()
{
    QCOMPARE(m_mesh.drawMode(), QSSGMesh::Mesh::DrawMode::Triangles);
    // Three floats of position, three of normal and two of texture coordinates: 12 + 12 + 8 bytes.
    QCOMPARE(m_stride, 32);
    QCOMPARE(m_vertices.size() / m_stride, 4608);
    const auto entries = m_mesh.vertexBuffer().entries;
    QCOMPARE(entries.size(), 3);
    for (const auto &entry : entries)
        QCOMPARE(entry.componentType, QSSGMesh::Mesh::ComponentType::Float32);
    QCOMPARE(offsetOf("attr_pos"), 0u);
    QCOMPARE(offsetOf("attr_norm"), 12u);
    QCOMPARE(offsetOf("attr_uv0"), 24u);

    const auto indices = m_mesh.indexBuffer();
    QCOMPARE(indices.componentType, QSSGMesh::Mesh::ComponentType::UnsignedInt32);
    // Six indices for each of 1152 quads, four bytes each.
    QCOMPARE(indices.data.size(), 6912 * 4);
    QCOMPARE(m_mesh.subsets().size(), 1);
    const auto subset = m_mesh.subsets().constFirst();
    QCOMPARE(subset.count, 6912u);
    // The bounds stored in the file; verticesLieOnTheTube() works out the same box from the
    // vertices.
    QCOMPARE(subset.bounds.min, QVector3D(-102, -102, -2));
    QCOMPARE(subset.bounds.max, QVector3D(102, 102, 2));
}

void tst_TorusMesh::verticesLieOnTheTube()
{
    const quint32 pos = offsetOf("attr_pos");
    const quint32 uv = offsetOf("attr_uv0");
    // Inverted on purpose, so that the first vertex replaces both corners.
    QVector3D low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (int v = 0; v < 4608; ++v) {
        const QVector3D p = vec3(v, pos);
        // Distance from the centre line of radius 100 in the XY plane.
        const float fromAxis = std::hypot(p.x(), p.y());
        // For (102, 0, 0) fromAxis is 102, and hypot(2, 0) gives the tube radius of 2.
        QVERIFY2(std::abs(std::hypot(fromAxis - 100.0f, p.z()) - 2.0f) < 1e-3f,
                 qPrintable(QStringLiteral("vertex %1").arg(v)));
        const QVector2D t = vec2(v, uv);
        QVERIFY(t.x() >= 0 && t.x() <= 1 && t.y() >= 0 && t.y() <= 1);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    // The ring closes: its outer edge reaches 102 on both axes.
    QVERIFY(std::abs(low.x() + 102) < 1e-3f && std::abs(high.x() - 102) < 1e-3f);
    QVERIFY(std::abs(low.y() + 102) < 1e-3f && std::abs(high.y() - 102) < 1e-3f);
    QVERIFY(std::abs(low.z() + 2) < 1e-3f && std::abs(high.z() - 2) < 1e-3f);
}

void tst_TorusMesh::quadsAreFlatAndFaceOutwards()
{
    const quint32 pos = offsetOf("attr_pos");
    const quint32 norm = offsetOf("attr_norm");
    QByteArray indexData = m_mesh.indexBuffer().data;
    auto index = [&indexData](int i) {
        quint32 value;
        std::memcpy(&value, indexData.constData() + i * 4, 4);
        return int(value);
    };
    // Quads do not share vertices: 4608 / 4 = 1152, so each corner can carry its own quad's flat
    // normal.
    for (int quad = 0; quad < 1152; ++quad) {
        const int first = quad * 4;
        const QVector3D normal = vec3(first, norm);
        QVERIFY(std::abs(normal.length() - 1.0f) < 1e-4f);
        QVector3D centre;
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(vec3(first + k, norm), normal);
            centre += vec3(first + k, pos) / 4;
        }
        // Away from the centre line, and the two triangles wound counter-clockwise seen
        // from there.
        const QVector3D axisPoint = QVector3D(centre.x(), centre.y(), 0).normalized() * 100;
        // On the inner side outwards means towards the hole: a centre at (98, 0, 0) has its axis
        // point at (100, 0, 0), so the normal must point to -x.
        QVERIFY(QVector3D::dotProduct(normal, centre - axisPoint) > 0);
        for (int t = 0; t < 2; ++t) {
            // Quad 2 owns vertices 8 to 11 and indices 12 to 17; its second triangle starts at 15.
            const int base = quad * 6 + t * 3;
            const QVector3D a = vec3(index(base), pos), b = vec3(index(base + 1), pos),
                            c = vec3(index(base + 2), pos);
            QVERIFY(index(base) >= first && index(base) < first + 4);
            // Swapping two corners would flip the sign, and a triangle without area would give 0;
            // both fail.
            QVERIFY(QVector3D::dotProduct(QVector3D::crossProduct(b - a, c - a), normal) > 0);
        }
    }
}

QTEST_GUILESS_MAIN(tst_TorusMesh)
#include "tst_torusmesh.moc"
