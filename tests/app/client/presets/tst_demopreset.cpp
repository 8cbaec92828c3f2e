// The demonstration preset as the build makes it, loaded into a real server instance and read
// over the API as the client reads it: every plan part has a 3D model whose mesh, fetched as
// the 3D view fetches it, passes the mesh check that the server and the client apply, painted
// by materials the scene holds; and every part has a camera point whose view takes in the
// whole of the part's models.
#include "liveserver.h"

#include "model/meshfile.h"

#include "tarviktest.h"

#include <QTest>
#include <QVector3D>

#include <cmath>
#include <numbers>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A model's box where the scene puts it: its mesh's bounds moved by the item's position and
// stretched by its scale (the preset turns none of its models).
struct Box
{
    QVector3D minimum;
    QVector3D maximum;
};

// Where the 3D view's orbit camera stands for a camera point: Z up, yaw from +X toward +Y,
// pitch the elevation, at the point's distance from its target.
QVector3D cameraPosition(const Model::View3DCameraPoint &point)
{
    const double yaw = point.yaw / 180 * std::numbers::pi;
    const double pitch = std::min(point.pitch, 89.0) / 180 * std::numbers::pi;
    const double flat = std::cos(pitch) * point.distance;
    return QVector3D(float(point.targetX + flat * std::cos(yaw)),
                     float(point.targetY + flat * std::sin(yaw)),
                     float(point.targetZ + std::sin(pitch) * point.distance));
}

// Why the corner is out of the point's view, empty when it is in. The view is taken as
// square, the narrowest the 3D view gets: what a square view shows, a wider one shows too.
QString outOfView(const Model::View3DCameraPoint &point, const QVector3D &corner)
{
    const QVector3D position = cameraPosition(point);
    const QVector3D target(float(point.targetX), float(point.targetY), float(point.targetZ));
    const QVector3D forward = (target - position).normalized();
    const QVector3D right = QVector3D::crossProduct(forward, QVector3D(0, 0, 1)).normalized();
    const QVector3D up = QVector3D::crossProduct(right, forward);
    const QVector3D toCorner = corner - position;
    const float depth = QVector3D::dotProduct(toCorner, forward);
    // The camera's far plane.
    if (depth <= 0 || depth >= 600)
        return u"at depth %1"_s.arg(depth);
    const double halfField = std::tan(point.fov / 360 * std::numbers::pi);
    const double across = std::abs(QVector3D::dotProduct(toCorner, right)) / depth;
    const double upward = std::abs(QVector3D::dotProduct(toCorner, up)) / depth;
    if (across > halfField || upward > halfField)
        return u"%1 across and %2 up of the half field %3"_s.arg(across).arg(upward).arg(halfField);
    return {};
}

} // namespace

class tst_DemoPreset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPartHasAModelThatPassesTheMeshCheck();
    void everyPartHasACameraPointThatFramesItsModels();

private:
    // The box of each model of the part, by the item's name; empty when a mesh did not
    // come or failed the check (the test has failed then).
    QHash<QString, Box> modelBoxes(const QUuid &part);

    std::unique_ptr<LiveServer> m_server;
    std::unique_ptr<JsonBackendCommunicator> m_client;
};

void tst_DemoPreset::initTestCase()
{
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->loadArchive(QStringLiteral(TARVIK_DEMO_PRESET_FILE)));
    QVERIFY(m_server->start());
    m_client = m_server->connect();
    QVERIFY(m_client);
    QTRY_VERIFY_WITH_TIMEOUT(m_client->cache().shopParts().size() == 2, LiveServer::WaitMs);
}

QHash<QString, Box> tst_DemoPreset::modelBoxes(const QUuid &part)
{
    const Model::View3DBundle &bundle = m_client->cache().view3DBundle();
    QHash<QString, Box> boxes;
    for (const Model::View3DItem &item : bundle.items) {
        if (item.partUid != part)
            continue;
        // As the 3D view asks for it: by its digest, once.
        std::optional<QByteArray> mesh;
        const QMetaObject::Connection connection = connect(
                m_client.get(), &AbstractBackendCommunicator::view3DModelReceived, this,
                [&](const QByteArray &hash, const Model::View3DModel &model) {
                    if (hash == item.modelHash)
                        mesh = model.data;
                });
        m_client->getView3DModel(item.modelHash);
        const bool arrived = QTest::qWaitFor([&] { return mesh.has_value(); }, LiveServer::WaitMs);
        disconnect(connection);
        if (!arrived) {
            QTest::qFail(qPrintable(u"the mesh of %1 did not come"_s.arg(item.name)), __FILE__,
                         __LINE__);
            return {};
        }
        const MeshFile::Check check = MeshFile::check(*mesh);
        if (!check.usable()) {
            QTest::qFail(qPrintable(u"the mesh of %1 fails the check: %2"_s.arg(item.name,
                                                                                check.error)),
                         __FILE__, __LINE__);
            return {};
        }
        const QVector3D position(float(item.x), float(item.y), float(item.z));
        const QVector3D scale(float(item.scaleX), float(item.scaleY), float(item.scaleZ));
        const auto vector = [](const std::array<float, 3> &values) {
            return QVector3D(values[0], values[1], values[2]);
        };
        boxes.insert(item.name, Box{position + vector(check.bounds->minimum) * scale,
                                    position + vector(check.bounds->maximum) * scale});
    }
    return boxes;
}

void tst_DemoPreset::everyPartHasAModelThatPassesTheMeshCheck()
{
    const Model::View3DBundle &bundle = m_client->cache().view3DBundle();
    QSet<QString> materials;
    for (const Model::View3DMaterial &material : bundle.materials)
        materials.insert(material.name);
    for (const Model::ShopPart &part : m_client->cache().shopParts()) {
        const QHash<QString, Box> boxes = modelBoxes(part.uid);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!boxes.isEmpty(), qPrintable(u"%1 has no 3D model"_s.arg(part.name)));
        for (auto box = boxes.cbegin(); box != boxes.cend(); ++box) {
            // A model flat in any direction would show as a line or nothing from some side.
            for (int axis = 0; axis < 3; ++axis)
                QVERIFY2(box->maximum[axis] - box->minimum[axis] > 0.1f,
                         qPrintable(u"%1 is flat along axis %2"_s.arg(box.key()).arg(axis)));
        }
    }
    // A material the scene does not hold leaves its part of the mesh undrawn.
    for (const Model::View3DItem &item : bundle.items) {
        QVERIFY2(!item.materials.isEmpty(), qPrintable(item.name));
        for (const QString &material : item.materials)
            QVERIFY2(materials.contains(material),
                     qPrintable(u"%1 names the missing material %2"_s.arg(item.name, material)));
    }
}

void tst_DemoPreset::everyPartHasACameraPointThatFramesItsModels()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_client->cache().view3DCameraPoints().empty(), LiveServer::WaitMs);
    for (const Model::ShopPart &part : m_client->cache().shopParts()) {
        const QHash<QString, Box> boxes = modelBoxes(part.uid);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!boxes.isEmpty(), qPrintable(u"%1 has no 3D model"_s.arg(part.name)));
        int points = 0;
        for (const Model::View3DCameraPoint &point : m_client->cache().view3DCameraPoints()) {
            if (point.partUid != part.uid)
                continue;
            ++points;
            // Where the point comes back to after every gesture: within its own limits.
            QVERIFY2(point.minDistance <= point.distance && point.distance <= point.maxDistance
                             && point.minPitch <= point.pitch && point.pitch <= point.maxPitch
                             && point.minYaw <= point.yaw && point.yaw <= point.maxYaw,
                     qPrintable(point.name));
            for (auto box = boxes.cbegin(); box != boxes.cend(); ++box) {
                for (int corner = 0; corner < 8; ++corner) {
                    const QVector3D at(corner & 1 ? box->maximum.x() : box->minimum.x(),
                                       corner & 2 ? box->maximum.y() : box->minimum.y(),
                                       corner & 4 ? box->maximum.z() : box->minimum.z());
                    const QString out = outOfView(point, at);
                    QVERIFY2(out.isEmpty(), qPrintable(u"%1: a corner of %2 is out of view, %3"_s
                                                               .arg(point.name, box.key(), out)));
                }
            }
        }
        QVERIFY2(points > 0, qPrintable(u"%1 has no camera point"_s.arg(part.name)));
    }
}

TARVIK_TEST_MAIN(tst_DemoPreset)
#include "tst_demopreset.moc"
