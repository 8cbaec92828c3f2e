// The camera pin and label meshes as balsam makes them from their OBJ files at build time,
// read back with Quick 3D's own mesh reader: a converter that turned the axes (Y up) or lost
// the texture coordinates would stand the pin on its side or leave the label blank.
#include <QtQuick3DUtils/private/qssgmesh_p.h>

#include <QFile>
#include <QTest>
#include <QVector2D>
#include <QVector3D>

#include <cstring>

namespace {

struct Vertices
{
    QSSGMesh::Mesh mesh;
    int stride = 0;

    quint32 offsetOf(const QByteArray &name) const
    {
        for (const auto &entry : mesh.vertexBuffer().entries) {
            if (entry.name == name)
                return entry.offset;
        }
        return ~0u;
    }
    int count() const { return stride > 0 ? int(mesh.vertexBuffer().data.size()) / stride : 0; }
    template<typename Vector, int N>
    Vector read(int vertex, quint32 offset) const
    {
        float values[N];
        std::memcpy(values, mesh.vertexBuffer().data.constData() + vertex * stride + offset,
                    sizeof(values));
        if constexpr (N == 3)
            return Vector(values[0], values[1], values[2]);
        else
            return Vector(values[0], values[1]);
    }
};

Vertices load(const QString &path)
{
    Vertices result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.mesh = QSSGMesh::Mesh::loadMesh(&file);
    result.stride = int(result.mesh.vertexBuffer().stride);
    return result;
}

bool near(const QVector3D &a, const QVector3D &b, float tolerance = 1e-3f)
{
    return (a - b).length() < tolerance;
}

} // namespace

class tst_View3DMeshes : public QObject
{
    Q_OBJECT

private slots:
    void pinStandsOnItsTip();
    void planeFacesUpWithFullTexture();
};

void tst_View3DMeshes::pinStandsOnItsTip()
{
    const Vertices pin = load(QStringLiteral(TARVIK_PIN_MESH));
    QVERIFY(pin.mesh.isValid());
    QCOMPARE(pin.mesh.drawMode(), QSSGMesh::Mesh::DrawMode::Triangles);
    QCOMPARE(pin.mesh.subsets().size(), 1);
    const auto bounds = pin.mesh.subsets().constFirst().bounds;
    // About 0.85 wide in x, 0.05 thick in y and 1.18 high in z, on the origin.
    QVERIFY2(near(bounds.min, QVector3D(-0.425f, 0, 0), 0.01f),
             qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(bounds.min.x())
                                .arg(bounds.min.y())
                                .arg(bounds.min.z())));
    QVERIFY2(near(bounds.max, QVector3D(0.425f, 0.05f, 1.18f), 0.01f),
             qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(bounds.max.x())
                                .arg(bounds.max.y())
                                .arg(bounds.max.z())));
    // Its lowest point is the tip, on the z axis.
    const quint32 position = pin.offsetOf("attr_pos");
    QVERIFY(position != ~0u);
    for (int i = 0; i < pin.count(); ++i) {
        const QVector3D vertex = pin.read<QVector3D, 3>(i, position);
        if (vertex.z() < 1e-4f)
            QVERIFY(std::abs(vertex.x()) < 1e-4f);
    }
    // Normals came through: the broad faces look along -y and +y.
    const quint32 normal = pin.offsetOf("attr_norm");
    QVERIFY(normal != ~0u);
    bool front = false;
    bool back = false;
    for (int i = 0; i < pin.count(); ++i) {
        const QVector3D n = pin.read<QVector3D, 3>(i, normal);
        front = front || near(n, {0, -1, 0});
        back = back || near(n, {0, 1, 0});
    }
    QVERIFY(front && back);
}

void tst_View3DMeshes::planeFacesUpWithFullTexture()
{
    const Vertices plane = load(QStringLiteral(TARVIK_PLANE_MESH));
    QVERIFY(plane.mesh.isValid());
    const auto bounds = plane.mesh.subsets().constFirst().bounds;
    QVERIFY(near(bounds.min, {-0.5f, -0.5f, 0}));
    QVERIFY(near(bounds.max, {0.5f, 0.5f, 0}));
    QCOMPARE(plane.count(), 4);
    const quint32 position = plane.offsetOf("attr_pos");
    const quint32 normal = plane.offsetOf("attr_norm");
    const quint32 uv = plane.offsetOf("attr_uv0");
    QVERIFY(position != ~0u && normal != ~0u && uv != ~0u);
    // Each corner carries its own corner of the texture (0 or 1 on each axis, v up).
    for (int i = 0; i < plane.count(); ++i) {
        const QVector3D vertex = plane.read<QVector3D, 3>(i, position);
        QVERIFY(near(plane.read<QVector3D, 3>(i, normal), {0, 0, 1}));
        const QVector2D coordinate = plane.read<QVector2D, 2>(i, uv);
        QCOMPARE(coordinate, QVector2D(vertex.x() + 0.5f, vertex.y() + 0.5f));
    }
}

QTEST_GUILESS_MAIN(tst_View3DMeshes)
#include "tst_view3dmeshes.moc"
