// The 3D items over the in-process communicator, a users model and a cache folder in the
// tests' cache location: bundles published through the data cache (applied on a later
// pass of the event loop), the whitelist on parts and proxies, meshes verified before they
// count or are written, the 20-second request gate on a manual clock, readiness flowing
// from textures through materials to the rows, and the requests the edits send.
#include "clientmodelfixture.h"
#include "manualclock.h"
#include "meshfiles.h"
#include "modelnotifications.h"
#include "pipereleaser.h"

#include "conversion/jsonapiview3dbundle.h"
#include "models/view3ditemslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QQuaternion>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVector3D>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Two meshes that pass the mesh check: the scene is given nothing else.
const QByteArray pumpMesh = MeshFiles::balsamPlane();
const QByteArray valveMesh = MeshFiles::fileOf(MeshFiles::Mesh());
const QByteArray rustImage("rust image bytes");

const QUuid partA = QUuid::fromString(u"{0a000000-0000-0000-0000-000000000001}"_s);
const QUuid partB = QUuid::fromString(u"{0a000000-0000-0000-0000-000000000002}"_s);
const QUuid zoneA = QUuid::fromString(u"{0b000000-0000-0000-0000-000000000001}"_s);

QUuid itemUid(int n)
{
    return QUuid(0x0c000000u + uint(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

QByteArray digest(const QByteArray &bytes)
{
    return Model::View3DModel::hash(bytes);
}

Model::View3DItem item(int n, const QUuid &part, const QByteArray &mesh,
                       const QStringList &materials = {})
{
    Model::View3DItem result;
    result.uid = itemUid(n);
    result.partUid = part;
    result.name = u"item %1"_s.arg(n);
    result.modelHash = digest(mesh);
    result.materials = materials;
    return result;
}

// One item painted by the material "rust", whose base colour is the texture "rust".
Model::View3DBundle pumpBundle(const std::vector<Model::View3DItem> &items)
{
    Model::View3DBundle bundle;
    Model::View3DTexture texture;
    texture.name = u"rust"_s;
    texture.imageHash = digest(rustImage);
    bundle.textures.push_back(texture);
    Model::View3DMaterial material;
    material.name = u"rust"_s;
    material.baseColor = u"rust"_s;
    bundle.materials.push_back(material);
    bundle.items = items;
    return bundle;
}

} // namespace

class tst_View3DItemsListModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rolesOfARow();
    void meshIsFetchedVerifiedAndCached();
    void boundsComeWithTheMesh();
    void meshRequestGate_data();
    void meshRequestGate();
    void textureRequestGate();
    void mismatchedMeshChangesNothing();
    void damagedCachedMeshIsReplaced();
    void sharedMeshAndUnknownMesh();
    void materialReadinessFlowsToRows();
    void whitelist();
    void changeSendsTheEditedItem_data();
    void changeSendsTheEditedItem();
    void changeOfAnUnknownRowSendsNothing();
    void changeCallbackHearsTheAnswer_data();
    void changeCallbackHearsTheAnswer();
    void rowEndsWhereTheServerHasIt_data();
    void rowEndsWhereTheServerHasIt();
    void removeSendsUidsOnly();
    void addSendsTheArchive();
    void addWithoutAFileSendsNothing_data();
    void addWithoutAFileSendsNothing();
    void addReadsTheBundleOffTheWindowsThread();
    void addThatAddsNothingCallsBackEmpty();

private:
    // Through the data cache, as a publication arrives; applied on a later pass.
    void publish(const Model::View3DBundle &bundle)
    {
        emit m_comm->view3DBundleReceived(bundle);
        QCoreApplication::processEvents();
    }
    QStringList take(const QString &resource)
    {
        QStringList ids;
        for (;;) {
            const FakeCommunicator::Request request = m_comm->take(resource);
            if (request.id.isEmpty())
                return ids;
            ids << request.document.id.value_or(QString());
        }
    }
    // The bundle upload once sent, kept in `request` once taken.
    const FakeCommunicator::Request &takeUpload(FakeCommunicator::Request &request)
    {
        if (request.id.isEmpty())
            request = m_comm->take(u"view_3d_bundle_archive"_s);
        return request;
    }
    static QString hex(const QByteArray &bytes) { return QString::fromLatin1(digest(bytes).toHex()); }
    QString cachedPath(const QByteArray &bytes) const
    {
        return QDir(m_model->cacheFolder()).filePath(hex(bytes));
    }
    void remakeModel()
    {
        m_tester.reset();
        m_model.reset();
        m_model = std::make_unique<View3DItemsListModel>(m_comm.get(), m_users.get(), nullptr,
                                                         *m_clock);
        m_tester = std::make_unique<QAbstractItemModelTester>(
                m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    QVariant role(int row, int role) const { return m_model->data(m_model->index(row), role); }
    // A change callback as the screen passes one, which records each answer in `answers`.
    QJSValue recordingCallback()
    {
        m_engine->globalObject().setProperty(u"answers"_s, m_engine->newArray());
        return m_engine->evaluate(u"(function (stored) { answers.push(String(stored)) })"_s);
    }
    QStringList answers() const
    {
        return m_engine->globalObject().property(u"answers"_s).toVariant().toStringList();
    }
    // The one item of the scene at x 1, as published, with no request sent since.
    Model::View3DItem publishedPumpAtXOne()
    {
        Model::View3DItem original = item(1, partA, pumpMesh);
        original.x = 1;
        publish(pumpBundle({original}));
        m_comm->requests.clear();
        return original;
    }
    static QString cacheFolder()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .filePath(u"view3dcache"_s);
    }

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<View3DItemsListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_View3DItemsListModel::init()
{
    QDir(cacheFolder()).removeRecursively();
    startClient();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC));
    remakeModel();
    connectClient();
}

void tst_View3DItemsListModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_clock.reset();
    stopClient();
    QDir(cacheFolder()).removeRecursively();
}

void tst_View3DItemsListModel::rolesOfARow()
{
    const QHash<int, QByteArray> names = m_model->roleNames();
    const QList<QByteArray> expected{
            "uid", "partUid", "name", "x", "y", "z", "position", "scaleX", "scaleY", "scaleZ",
            "scale", "rotationW", "rotationX", "rotationY", "rotationZ", "rotation", "opacity",
            "locked", "modelUri", "materials", "meshReady", "materialsReady", "hasProxy",
            "proxyType", "proxyUid", "useProxyColor", "pressActions", "boundsMinimum",
            "boundsMaximum", "meshError"};
    QCOMPARE(names.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(Qt::UserRole + 1 + i), expected[i]);

    Model::View3DItem zoneProxy = item(1, partA, pumpMesh);
    zoneProxy.x = 1.5;
    zoneProxy.scaleZ = 2;
    zoneProxy.proxyType = Model::View3DItem::ProxyZone;
    zoneProxy.pressActions = {{u"set_camera"_s, {{u"camera"_s, u"c1"_s}}}};
    Model::View3DItem nullProxy = item(2, partA, pumpMesh);
    nullProxy.proxyType = Model::View3DItem::ProxyZone;
    zoneProxy.proxyUid = zoneA;
    publish(pumpBundle({zoneProxy, nullProxy, item(3, partA, pumpMesh)}));
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(role(0, View3DItemsListModel::UidRole).toString(), itemUid(1).toString());
    QCOMPARE(role(0, View3DItemsListModel::PositionRole).value<QVector3D>(), QVector3D(1.5, 0, 0));
    QCOMPARE(role(0, View3DItemsListModel::ScaleRole).value<QVector3D>(), QVector3D(1, 1, 2));
    QCOMPARE(role(0, View3DItemsListModel::RotationRole).value<QQuaternion>(), QQuaternion());
    QCOMPARE(role(0, View3DItemsListModel::HasProxyRole).toBool(), true);
    QCOMPARE(role(0, View3DItemsListModel::ProxyTypeRole).toString(), u"zone"_s);
    QCOMPARE(role(0, View3DItemsListModel::ProxyUidRole).toString(), zoneA.toString());
    QCOMPARE(role(0, View3DItemsListModel::PressActionsRole).toList().size(), 1);
    QCOMPARE(role(0, View3DItemsListModel::PressActionsRole).toList()[0].toMap()[u"name"_s],
             u"set_camera"_s);
    QCOMPARE(role(1, View3DItemsListModel::HasProxyRole).toBool(), false);
    QVERIFY(!role(2, View3DItemsListModel::ProxyUidRole).isValid());
    QCOMPARE(role(2, View3DItemsListModel::ProxyTypeRole).toString(), QString());
    QCOMPARE(role(2, View3DItemsListModel::MeshReadyRole).toBool(), false);
    QVERIFY(!role(2, View3DItemsListModel::BoundsMinimumRole).isValid());
    QVERIFY(!role(2, View3DItemsListModel::MeshErrorRole + 1).isValid());
    QCOMPARE(m_model->getIndexByUid(itemUid(2).toString()), 1);
}

void tst_View3DItemsListModel::meshIsFetchedVerifiedAndCached()
{
    // Never applied inside the data cache's emission, only on a later pass.
    emit m_comm->view3DBundleReceived(pumpBundle({item(1, partA, pumpMesh, {u"rust"_s})}));
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_comm->requests.size(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(take(u"view_3d_model"_s), QStringList{hex(pumpMesh)});
    QCOMPARE(take(u"view_3d_texture"_s), QStringList{hex(rustImage)});
    QCOMPARE(role(0, View3DItemsListModel::MeshReadyRole).toBool(), false);
    QCOMPARE(role(0, View3DItemsListModel::MaterialsReadyRole).toBool(), false);

    // Each stored off the window's thread, the mesh before the texture.
    ModelNotifications notes(m_model.get());
    emit m_comm->view3DModelReceived(digest(pumpMesh), {pumpMesh});
    QTRY_COMPARE(notes.lines, QStringList{u"change 0 1 [277,275,284,285,286]"_s});
    emit m_comm->view3DImageReceived(digest(rustImage), {rustImage, u"png"_s});
    QTRY_COMPARE(notes.lines,
                 (QStringList{u"change 0 1 [277,275,284,285,286]"_s, u"change 0 1 [278]"_s}));
    QCOMPARE(role(0, View3DItemsListModel::MeshReadyRole).toBool(), true);
    QCOMPARE(role(0, View3DItemsListModel::MaterialsReadyRole).toBool(), true);
    QCOMPARE(role(0, View3DItemsListModel::ModelUriRole).toUrl(),
             QUrl::fromLocalFile(cachedPath(pumpMesh)));
    QStringList files = QDir(m_model->cacheFolder()).entryList(QDir::Files);
    files.sort();
    QStringList expected{hex(pumpMesh), hex(rustImage)};
    expected.sort();
    QCOMPARE(files, expected);

    // A second model over the same folder is ready without asking anything, once its files
    // are checked off the window's thread.
    remakeModel();
    m_model->onView3DBundleUpdated(pumpBundle({item(1, partA, pumpMesh, {u"rust"_s})}));
    QTRY_VERIFY_WITH_TIMEOUT(role(0, View3DItemsListModel::MeshReadyRole).toBool(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(role(0, View3DItemsListModel::MaterialsReadyRole).toBool(), 30000);
    QCOMPARE(m_comm->requests.size(), 0);
}

// Read from the mesh's bytes whether they came from the server or from the cache. Bytes
// whose digest matches but that fail the mesh check (Quick 3D would read them past their
// ends) are never handed to the scene, from the server or from the cache at the next start,
// and are not asked for again: the row says why.
void tst_View3DItemsListModel::boundsComeWithTheMesh()
{
    const QByteArray plane = MeshFiles::balsamPlane();
    MeshFiles::Mesh indexPastTheVertices;
    indexPastTheVertices.indices[1] = 40;
    const QByteArray damaged = MeshFiles::fileOf(indexPastTheVertices);
    const QByteArray notAMesh("pump mesh bytes");
    const Model::View3DBundle bundle = pumpBundle(
            {item(1, partA, plane), item(2, partA, damaged), item(3, partA, notAMesh)});
    publish(bundle);
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(take(u"view_3d_model"_s), (QStringList{hex(plane), hex(damaged), hex(notAMesh)}));
    QVERIFY(!role(0, View3DItemsListModel::BoundsMinimumRole).isValid());
    emit m_comm->view3DModelReceived(digest(plane), {plane});
    emit m_comm->view3DModelReceived(digest(damaged), {damaged});
    emit m_comm->view3DModelReceived(digest(notAMesh), {notAMesh});
    const auto boundsAre = [this](const QVector3D &minimum, const QVector3D &maximum) {
        return role(0, View3DItemsListModel::BoundsMinimumRole).value<QVector3D>() == minimum
                && role(0, View3DItemsListModel::BoundsMaximumRole).value<QVector3D>() == maximum;
    };
    const auto refused = [this](int row, const QString &why) {
        QCOMPARE(role(row, View3DItemsListModel::MeshReadyRole).toBool(), false);
        QCOMPARE(role(row, View3DItemsListModel::ModelUriRole).toUrl(), QUrl());
        QVERIFY(!role(row, View3DItemsListModel::BoundsMinimumRole).isValid());
        const QString error = role(row, View3DItemsListModel::MeshErrorRole).toString();
        QVERIFY2(error.contains(why), qPrintable(error));
    };
    // Stored off the window's thread.
    QTRY_VERIFY(role(0, View3DItemsListModel::MeshReadyRole).toBool()
                && !role(1, View3DItemsListModel::MeshErrorRole).toString().isEmpty()
                && !role(2, View3DItemsListModel::MeshErrorRole).toString().isEmpty());
    QVERIFY(boundsAre({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}));
    QCOMPARE(role(0, View3DItemsListModel::MeshReadyRole).toBool(), true);
    QCOMPARE(role(0, View3DItemsListModel::MeshErrorRole).toString(), QString());
    refused(1, u"index 1 names vertex 40 of 4"_s);
    refused(2, u"mesh file"_s);
    // The same bytes would come again.
    m_clock->advance(std::chrono::seconds(View3DItemsListModel::RequestIntervalSecs + 1));
    publish(bundle);
    QCOMPARE(take(u"view_3d_model"_s), QStringList());

    // The next start finds the files in the cache, their digests intact.
    remakeModel();
    m_model->onView3DBundleUpdated(bundle);
    const auto rows = [this] {
        QStringList shown;
        for (int row = 0; row < m_model->rowCount(); ++row)
            shown << role(row, View3DItemsListModel::UidRole).toString() + u' '
                            + role(row, View3DItemsListModel::MeshReadyRole).toString() + u' '
                            + role(row, View3DItemsListModel::MeshErrorRole).toString();
        return shown.join(u"; "_s);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(role(0, View3DItemsListModel::MeshReadyRole).toBool(),
                              qPrintable(rows()), 30000);
    QVERIFY(boundsAre({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}));
    QTRY_VERIFY_WITH_TIMEOUT(
            !role(1, View3DItemsListModel::MeshErrorRole).toString().isEmpty()
                    && !role(2, View3DItemsListModel::MeshErrorRole).toString().isEmpty(),
            30000);
    refused(1, u"index 1 names vertex 40 of 4"_s);
    refused(2, u"mesh file"_s);
    QCOMPARE(take(u"view_3d_model"_s), QStringList());
}

void tst_View3DItemsListModel::meshRequestGate_data()
{
    QTest::addColumn<int>("afterSecs");
    QTest::addColumn<int>("requests");
    QTest::addRow("at once") << 0 << 1;
    QTest::addRow("20 s") << 20 << 1;
    QTest::addRow("21 s") << 21 << 2;
}

void tst_View3DItemsListModel::meshRequestGate()
{
    QFETCH(int, afterSecs);
    QFETCH(int, requests);
    const Model::View3DBundle bundle = pumpBundle({item(1, partA, pumpMesh)});
    publish(bundle);
    m_clock->advance(std::chrono::seconds(afterSecs));
    publish(bundle);
    QCOMPARE(take(u"view_3d_model"_s).size(), requests);
}

void tst_View3DItemsListModel::textureRequestGate()
{
    const Model::View3DBundle bundle = pumpBundle({item(1, partA, pumpMesh)});
    publish(bundle);
    QCOMPARE(take(u"view_3d_texture"_s).size(), 1);
    m_clock->advance(std::chrono::seconds(10));
    publish(bundle);
    QCOMPARE(take(u"view_3d_texture"_s).size(), 0);
    m_clock->advance(std::chrono::seconds(1));
    publish(bundle);
    QCOMPARE(take(u"view_3d_texture"_s).size(), 1);
}

void tst_View3DItemsListModel::mismatchedMeshChangesNothing()
{
    publish(pumpBundle({item(1, partA, pumpMesh)}));
    ModelNotifications notes(m_model.get());
    emit m_comm->view3DModelReceived(digest(pumpMesh), {valveMesh});
    emit m_comm->view3DModelReceived(digest(pumpMesh), {QByteArray()});
    QCOMPARE(notes.lines, QStringList());
    QCOMPARE(QDir(m_model->cacheFolder()).entryList(QDir::Files), QStringList());
    QCOMPARE(role(0, View3DItemsListModel::MeshReadyRole).toBool(), false);
}

void tst_View3DItemsListModel::damagedCachedMeshIsReplaced()
{
    QByteArray damaged = pumpMesh;
    damaged[0] = 'X';
    QDir().mkpath(cacheFolder());
    {
        QFile file(QDir(cacheFolder()).filePath(hex(pumpMesh)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    remakeModel();
    publish(pumpBundle({item(1, partA, pumpMesh)}));
    QCOMPARE(role(0, View3DItemsListModel::MeshReadyRole).toBool(), false);
    // Asked for once the check has found the file damaged.
    QStringList asked;
    QTRY_VERIFY_WITH_TIMEOUT(!(asked += take(u"view_3d_model"_s)).isEmpty(), 30000);
    QCOMPARE(asked, QStringList{hex(pumpMesh)});
    emit m_comm->view3DModelReceived(digest(pumpMesh), {pumpMesh});
    QTRY_VERIFY(role(0, View3DItemsListModel::MeshReadyRole).toBool());
    QFile file(cachedPath(pumpMesh));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pumpMesh);
}

void tst_View3DItemsListModel::sharedMeshAndUnknownMesh()
{
    publish(pumpBundle({item(1, partA, pumpMesh), item(2, partA, valveMesh),
                        item(3, partA, pumpMesh)}));
    // Rows that share a mesh each ask for it.
    QCOMPARE(take(u"view_3d_model"_s), (QStringList{hex(pumpMesh), hex(valveMesh), hex(pumpMesh)}));
    ModelNotifications notes(m_model.get());
    emit m_comm->view3DModelReceived(digest(pumpMesh), {pumpMesh});
    QTRY_COMPARE(notes.lines, (QStringList{u"change 0 1 [277,275,284,285,286]"_s,
                                           u"change 2 1 [277,275,284,285,286]"_s}));
    // Once the stores below have ended and their reports come through the event loop.
    const auto storesEnded = [] {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(TarvikTest::DefaultWaitMs));
        QCoreApplication::processEvents();
    };
    notes.lines.clear();
    emit m_comm->view3DModelReceived(digest(pumpMesh), {pumpMesh});
    storesEnded();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(notes.lines, QStringList());

    const QByteArray other("nobody's mesh");
    emit m_comm->view3DModelReceived(digest(other), {other});
    storesEnded();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(notes.lines, QStringList());
    QVERIFY(QFile::exists(cachedPath(other)));

    // A changed mesh digest keeps the mesh the row had once it was ready.
    Model::View3DItem moved = item(1, partA, valveMesh);
    publish(pumpBundle({moved, item(2, partA, valveMesh), item(3, partA, pumpMesh)}));
    QCOMPARE(role(0, View3DItemsListModel::ModelUriRole).toUrl(),
             QUrl::fromLocalFile(cachedPath(pumpMesh)));
}

void tst_View3DItemsListModel::materialReadinessFlowsToRows()
{
    publish(pumpBundle({item(1, partA, pumpMesh, {u"rust"_s}), item(2, partA, pumpMesh),
                        item(3, partA, valveMesh, {u"other"_s, u"rust"_s})}));
    emit m_comm->view3DImageReceived(digest(rustImage), {rustImage, u"png"_s});
    QTRY_VERIFY(role(0, View3DItemsListModel::MaterialsReadyRole).toBool());
    QCOMPARE(role(2, View3DItemsListModel::MaterialsReadyRole).toBool(), true);

    ModelNotifications notes(m_model.get());
    QSignalSpy materialReady(m_model->materialsModel(), &View3DMaterialsListModel::materialReady);
    emit m_model->texturesModel()->textureReady(u"rust"_s, false);
    QCOMPARE(materialReady.size(), 1);
    QCOMPARE(materialReady[0], (QVariantList{u"rust"_s, false}));
    QCOMPARE(notes.lines, (QStringList{u"change 0 1 [278]"_s, u"change 2 1 [278]"_s}));
    QCOMPARE(role(0, View3DItemsListModel::MaterialsReadyRole).toBool(), false);
    QCOMPARE(role(1, View3DItemsListModel::MaterialsReadyRole).toBool(), true);

    // A report for a material no row waits for changes nothing.
    notes.lines.clear();
    m_model->onMaterialReady(u"other"_s, true);
    QCOMPARE(notes.lines, QStringList());
    emit m_model->texturesModel()->textureReady(u"rust"_s, true);
    QCOMPARE(notes.lines, (QStringList{u"change 0 1 [278]"_s, u"change 2 1 [278]"_s}));
}

void tst_View3DItemsListModel::whitelist()
{
    Model::View3DItem proxied = item(3, partA, pumpMesh);
    proxied.proxyType = Model::View3DItem::ProxyZone;
    proxied.proxyUid = zoneA;
    Model::View3DItem nullProxy = item(4, partA, pumpMesh);
    nullProxy.proxyType = Model::View3DItem::ProxyButton;
    publish(pumpBundle({item(1, partA, pumpMesh), item(2, partB, pumpMesh), proxied, nullProxy}));
    QCOMPARE(m_model->rowCount(), 4);

    // The part alone is allowed: the zone proxy hides its item; the null proxy does not count.
    publishUsers(QSet<QUuid>{partA});
    QCOMPARE(m_model->rowCount(), 2);
    QCOMPARE(m_model->getIndexByUid(itemUid(1).toString()), 0);
    QCOMPARE(m_model->getIndexByUid(itemUid(4).toString()), 1);

    publishUsers(QSet<QUuid>{partA, zoneA});
    QCOMPARE(m_model->rowCount(), 3);
    publishUsers(QSet<QUuid>{});
    QCOMPARE(m_model->rowCount(), 0);
    // Lifting the whitelist shows everything again at once.
    publishUsers(std::nullopt);
    QCOMPARE(m_model->rowCount(), 4);
}

void tst_View3DItemsListModel::changeSendsTheEditedItem_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QVariantMap>("expected"); // entity attributes that must hold
    QTest::addRow("position over x") << QVariantMap{{u"x"_s, 5}, {u"position"_s, QVariant::fromValue(QVector3D(1, 2, 3))}}
                                     << QVariantMap{{u"x"_s, 1.0}, {u"y"_s, 2.0}, {u"z"_s, 3.0}};
    QTest::addRow("scale over scaleZ") << QVariantMap{{u"scaleZ"_s, 9}, {u"scale"_s, QVariant::fromValue(QVector3D(2, 3, 4))}}
                                       << QVariantMap{{u"scaleX"_s, 2.0}, {u"scaleZ"_s, 4.0}};
    QTest::addRow("proxy type Zone") << QVariantMap{{u"proxyType"_s, u"Zone"_s}}
                                     << QVariantMap{{u"proxyType"_s, QString()}};
    QTest::addRow("proxy type zone") << QVariantMap{{u"proxyType"_s, u"zone"_s}}
                                     << QVariantMap{{u"proxyType"_s, u"zone"_s}};
    QTest::addRow("rotation no quaternion")
            << QVariantMap{{u"rotation"_s, u"sideways"_s}}
            << QVariantMap{{u"rotationW"_s, 1.0}, {u"rotationX"_s, 0.0}, {u"rotationY"_s, 0.0},
                           {u"rotationZ"_s, 0.0}};
    QTest::addRow("rotation quaternion")
            << QVariantMap{{u"rotation"_s, QVariant::fromValue(QQuaternion(0.5f, 0.5f, 0.5f, 0.5f))}}
            << QVariantMap{{u"rotationW"_s, 0.5}, {u"rotationZ"_s, 0.5}};
    QTest::addRow("name, ignored keys") << QVariantMap{{u"name"_s, u"Pump"_s}, {u"uid"_s, u"{00000000-0000-0000-0000-0000000000ff}"_s}}
                                        << QVariantMap{{u"name"_s, u"Pump"_s}};
}

void tst_View3DItemsListModel::changeSendsTheEditedItem()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QVariantMap, expected);
    Model::View3DItem original = item(1, partA, pumpMesh);
    original.rotationW = 0;
    original.rotationY = 1;
    original.proxyType = Model::View3DItem::ProxyButton;
    publish(pumpBundle({original}));
    m_comm->requests.clear();
    ModelNotifications notes(m_model.get());
    m_model->change(itemUid(1).toString(), changes);
    const FakeCommunicator::Request request = m_comm->take(u"view_3d_items"_s);
    QVERIFY(!request.id.isEmpty());
    QCOMPARE(request.document.data.size(), 1);
    const Model::View3DItem sent = JsonAPI::View3DItem::fromVariant(request.document.data.front());
    const QVariantMap fields{
            {u"uid"_s, sent.uid.toString()}, {u"name"_s, sent.name},
            {u"x"_s, sent.x}, {u"y"_s, sent.y}, {u"z"_s, sent.z},
            {u"scaleX"_s, sent.scaleX}, {u"scaleY"_s, sent.scaleY}, {u"scaleZ"_s, sent.scaleZ},
            {u"rotationW"_s, sent.rotationW}, {u"rotationX"_s, sent.rotationX},
            {u"rotationY"_s, sent.rotationY}, {u"rotationZ"_s, sent.rotationZ},
            {u"proxyType"_s, Model::View3DItem::proxyTypeToString(sent.proxyType)}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(fields.value(it.key()).toString(), it.value().toString());
    QCOMPARE(sent.uid, itemUid(1));
    // The row waits for the server's next bundle.
    QCOMPARE(notes.lines, QStringList());
}

void tst_View3DItemsListModel::changeOfAnUnknownRowSendsNothing()
{
    publish(pumpBundle({item(1, partA, pumpMesh)}));
    m_comm->requests.clear();
    m_model->change(itemUid(2).toString(), {{u"name"_s, u"x"_s}});
    m_model->change(u"not a uid"_s, {{u"name"_s, u"x"_s}});
    QCOMPARE(m_comm->requests.size(), 0);
}

void tst_View3DItemsListModel::changeCallbackHearsTheAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stored");
    // Whether the operator is told of it through the communicator's errors.
    QTest::addColumn<bool>("told");
    QTest::addRow("refused") << u"refused"_s << false << true;
    QTest::addRow("no reply in time") << u"expired"_s << false << false;
    QTest::addRow("never sent") << u"unsent"_s << false << false;
    QTest::addRow("unknown row") << u"unknown"_s << false << false;
    QTest::addRow("taken, then published") << u"taken first"_s << true << false;
    QTest::addRow("published, then taken") << u"published first"_s << true << false;
}

// A view holds a moved item where it was put until the callback: it hears false only once
// the move is known not to have gone through, and true only once the rows show the move,
// whichever of the reply and the bundle comes first.
void tst_View3DItemsListModel::changeCallbackHearsTheAnswer()
{
    QFETCH(QString, answer);
    QFETCH(bool, stored);
    QFETCH(bool, told);
    const Model::View3DItem original = publishedPumpAtXOne();
    if (answer == u"unsent"_s)
        m_comm->disconnectFromServer();
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    const QJSValue callback = recordingCallback();
    const QString uid = (answer == u"unknown"_s ? itemUid(2) : itemUid(1)).toString();
    // As the screen calls it.
    QVERIFY2(QMetaObject::invokeMethod(
                     m_model.get(), "change", Q_ARG(QString, uid),
                     Q_ARG(QVariantMap, (QVariantMap{{u"position"_s, QVector3D(4, 5, 6)}})),
                     Q_ARG(QJSValue, callback)),
             "change takes no callback");
    Model::View3DItem moved = original;
    moved.x = 4;
    moved.y = 5;
    moved.z = 6;
    const FakeCommunicator::Request request = m_comm->take(u"view_3d_items"_s);
    QCOMPARE(request.id.isEmpty(), answer == u"unsent"_s || answer == u"unknown"_s);
    QCOMPARE(answers(), answer == u"unknown"_s ? QStringList{u"false"_s} : QStringList());

    if (answer == u"refused"_s) {
        m_comm->replyErrors(request, {{u"view_3d_item_not_found"_s, u"Refused"_s, QString()}});
    } else if (answer == u"expired"_s) {
        m_comm->expire();
    } else if (answer == u"unsent"_s) {
        QTRY_COMPARE(answers().size(), 1);
    } else if (answer == u"taken first"_s) {
        m_comm->replyUids(request, {});
        // Taken: the row shows it before the bundle that carries it comes.
        QCOMPARE(answers(), QStringList{u"true"_s});
        QCOMPARE(role(0, View3DItemsListModel::PositionRole).value<QVector3D>(),
                 QVector3D(4, 5, 6));
        publish(pumpBundle({moved}));
    } else if (answer == u"published first"_s) {
        publish(pumpBundle({moved}));
        QCOMPARE(answers(), QStringList());
        m_comm->replyUids(request, {});
    }
    QCOMPARE(answers(), QStringList{stored ? u"true"_s : u"false"_s});
    if (answer != u"unsent"_s) {
        // The row holds what the server published: the move, or the place before it.
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(role(0, View3DItemsListModel::PositionRole).value<QVector3D>(),
                 stored ? QVector3D(4, 5, 6) : QVector3D(1, 0, 0));
    }
    QCOMPARE(errors.size() > 0, told);

    // Answered once: a later bundle calls nothing again.
    publish(pumpBundle({original}));
    QCOMPARE(answers().size(), 1);
}

void tst_View3DItemsListModel::rowEndsWhereTheServerHasIt_data()
{
    QTest::addColumn<QString>("after");
    QTest::addColumn<QVector3D>("shown"); // where the row ends, with no bundle after the reply
    QTest::addColumn<QStringList>("heard"); // what the callbacks hear, in order
    // The bundle that carries the move never comes.
    QTest::addRow("taken, its bundle lost") << QString() << QVector3D(4, 5, 6)
                                            << QStringList{u"true"_s};
    // As the edit dialog asks, without a callback.
    QTest::addRow("taken, asked without a callback") << u"no callback"_s << QVector3D(4, 5, 6)
                                                     << QStringList();
    // A second move of the same item, made before the first one's bundle came.
    QTest::addRow("taken, the next move refused")
            << u"refused"_s << QVector3D(4, 5, 6) << QStringList{u"true"_s, u"false"_s};
    QTest::addRow("taken, the next move unanswered")
            << u"expired"_s << QVector3D(4, 5, 6) << QStringList{u"true"_s, u"false"_s};
    // Another operator's move of the item was published before the reply came: it is what
    // the server has now.
    QTest::addRow("taken, another move published before the reply")
            << u"other first"_s << QVector3D(7, 8, 9) << QStringList{u"true"_s};
}

// Where a view shows an item after a move: the row holds what the server has, whether or not
// the bundle that carries the move comes, and a refused or unanswered later move leaves it
// there; every callback is answered by then.
void tst_View3DItemsListModel::rowEndsWhereTheServerHasIt()
{
    QFETCH(QString, after);
    QFETCH(QVector3D, shown);
    QFETCH(QStringList, heard);
    const Model::View3DItem original = publishedPumpAtXOne();
    const QJSValue callback = recordingCallback();
    const auto moveTo = [&](const QVector3D &position) {
        m_model->change(itemUid(1).toString(), {{u"position"_s, position}},
                        after == u"no callback"_s ? QJSValue() : callback);
        return m_comm->take(u"view_3d_items"_s);
    };
    const auto position = [this] {
        return role(0, View3DItemsListModel::PositionRole).value<QVector3D>();
    };

    const FakeCommunicator::Request first = moveTo(QVector3D(4, 5, 6));
    QVERIFY(!first.id.isEmpty());
    if (after == u"other first"_s) {
        Model::View3DItem other = original;
        other.x = 7;
        other.y = 8;
        other.z = 9;
        publish(pumpBundle({other}));
    }
    m_comm->replyUids(first, {});
    if (after == u"refused"_s || after == u"expired"_s) {
        const FakeCommunicator::Request second = moveTo(QVector3D(-3, -3, -3));
        QVERIFY(!second.id.isEmpty());
        if (after == u"refused"_s)
            m_comm->replyErrors(second, {{u"view_3d_item_not_found"_s, u"Refused"_s, QString()}});
        else
            m_comm->expire();
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(position(), shown);
    QCOMPARE(answers(), heard);

    // A bundle still has the last word.
    Model::View3DItem later = original;
    later.x = -1;
    publish(pumpBundle({later}));
    QCOMPARE(position(), QVector3D(-1, 0, 0));
    QCOMPARE(answers(), heard);
}

void tst_View3DItemsListModel::removeSendsUidsOnly()
{
    publish(pumpBundle({item(1, partA, pumpMesh)}));
    m_comm->requests.clear();
    bool called = false;
    const QJSValue callback = m_engine->evaluate(u"(function() { marker = true; })"_s);
    m_model->remove({itemUid(1).toString(), itemUid(2).toString()}, callback);
    const FakeCommunicator::Request request = m_comm->take(u"view_3d_items"_s);
    QCOMPARE(request.document.data.size(), 2);
    m_comm->replyUids(request, {});
    called = m_engine->globalObject().property(u"marker"_s).toBool();
    QVERIFY(called);

    m_model->remove({}, QJSValue());
    const FakeCommunicator::Request empty = m_comm->take(u"view_3d_items"_s);
    QVERIFY(!empty.id.isEmpty());
    QCOMPARE(empty.document.data.size(), 0);
}

void tst_View3DItemsListModel::addSendsTheArchive()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"scene.zip"_s);
    const QByteArray archive("an archive's bytes");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
    }
    const QJSValue callback =
            m_engine->evaluate(u"(function(uids) { addedUids = uids; })"_s);
    QVERIFY(m_model->add(QUrl::fromLocalFile(path).toString(), partA.toString(), callback));
    // Sent once the file has been read.
    FakeCommunicator::Request request;
    QTRY_VERIFY(!takeUpload(request).id.isEmpty());
    QVERIFY(request.keyValue);
    QVERIFY(request.message.find("archive") && request.message.find("part_uid"));
    QCOMPARE(request.message.find("archive")->second, archive);
    QCOMPARE(request.message.find("part_uid")->second, partA.toRfc4122());

    // The callback waits for the bundle that holds the new row.
    m_comm->replyUids(request, {itemUid(7)});
    QCoreApplication::processEvents();
    QVERIFY(m_engine->globalObject().property(u"addedUids"_s).isUndefined());
    publish(pumpBundle({item(7, partA, pumpMesh)}));
    QTRY_VERIFY(!m_engine->globalObject().property(u"addedUids"_s).isUndefined());
    const QJSValue uids = m_engine->globalObject().property(u"addedUids"_s);
    QCOMPARE(uids.property(0).toString(), itemUid(7).toString());
    QCOMPARE(m_model->rowCount(), 1);
}

void tst_View3DItemsListModel::addWithoutAFileSendsNothing_data()
{
    QTest::addColumn<QString>("file"); // in a fresh folder
    QTest::addColumn<QByteArray>("content"); // null: no such file
    QTest::addColumn<bool>("asUrl"); // false: the plain path, which is no file URL
    QTest::addColumn<QString>("warning"); // the failure's warning; empty: none
    const QString unopened = u"^The 3D bundle .* cannot be opened: "_s;
    QTest::addRow("plain path") << u"scene.zip"_s << QByteArray("bytes") << false << QString();
    QTest::addRow("missing file") << u"missing.zip"_s << QByteArray() << true << unopened;
    QTest::addRow("empty file") << u"empty.zip"_s << QByteArray("") << true << QString();
    QTest::addRow("a folder") << u"folder.zip"_s << QByteArray() << true << unopened;
    // It opens, and its first read fails (EIO at address 0).
    QTest::addRow("a file that cannot be read") << u"/proc/self/mem"_s << QByteArray() << true
                                                << u"^The 3D bundle .* cannot be read: "_s;
}

// Nothing goes to the server; a file that could not be read is reported through the
// callback with no uids, as a bundle the server added nothing from is.
void tst_View3DItemsListModel::addWithoutAFileSendsNothing()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, asUrl);
    QFETCH(QString, warning);
    QTemporaryDir folder;
    const QString path = QDir::isAbsolutePath(file) ? file : folder.filePath(file);
    if (file.startsWith(u"folder"_s)) {
        QVERIFY(QDir(folder.path()).mkdir(file));
    } else if (!content.isNull()) {
        QFile written(path);
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(content), content.size());
    }
    m_engine->globalObject().setProperty(u"unread"_s, QJSValue());
    const QJSValue callback = m_engine->evaluate(u"(function(uids) { unread = uids; })"_s);
    const auto heard = [this] { return m_engine->globalObject().property(u"unread"_s); };
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    QCOMPARE(m_model->add(asUrl ? QUrl::fromLocalFile(path).toString() : path, partA.toString(),
                          callback),
             asUrl);
    if (asUrl) {
        QTRY_VERIFY(heard().isArray());
        QCOMPARE(heard().property(u"length"_s).toInt(), 0);
    } else {
        QVERIFY(heard().isUndefined());
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_comm->requests.size(), 0);
}

// A bundle file that does not answer at once (a pipe nobody writes yet, as a slow or hung
// disk would) leaves the window's thread free: the add returns at once, and the archive
// goes to the server once it has been read, its callback answered as before. The writer
// gives the bytes only after the add has returned, or, when the window's thread is held in
// the read, after the fixtures' wait.
void tst_View3DItemsListModel::addReadsTheBundleOffTheWindowsThread()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"slow.zip"_s);
    const QByteArray fifo = QFile::encodeName(path);
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const TarvikTest::PipeReleaser releaser{fifo};
    const QByteArray archive("a slow archive's bytes");

    QSemaphore returned;
    std::atomic<bool> heldTheWindow = false;
    std::thread writer([&] {
        if (!returned.tryAcquire(1, 30000))
            heldTheWindow = true;
        QFile pipe(path);
        if (pipe.open(QIODevice::WriteOnly)) {
            pipe.write(archive);
            pipe.close();
        }
    });
    const auto join = qScopeGuard([&writer] { writer.join(); });

    const QJSValue callback = m_engine->evaluate(u"(function(uids) { slowUids = uids; })"_s);
    const bool started = m_model->add(QUrl::fromLocalFile(path).toString(), partA.toString(),
                                      callback);
    returned.release();
    QVERIFY2(!heldTheWindow, "the bundle was read in the window's thread");
    QVERIFY(started);

    FakeCommunicator::Request request;
    QTRY_VERIFY(!takeUpload(request).id.isEmpty());
    QVERIFY(request.message.find("archive") && request.message.find("part_uid"));
    QCOMPARE(request.message.find("archive")->second, archive);
    QCOMPARE(request.message.find("part_uid")->second, partA.toRfc4122());
    m_comm->replyUids(request, {itemUid(8)});
    publish(pumpBundle({item(8, partA, pumpMesh)}));
    QTRY_VERIFY(!m_engine->globalObject().property(u"slowUids"_s).isUndefined());
    QCOMPARE(m_engine->globalObject().property(u"slowUids"_s).property(0).toString(),
             itemUid(8).toString());
}

void tst_View3DItemsListModel::addThatAddsNothingCallsBackEmpty()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"scene.zip"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a bundle");
    }
    const QJSValue callback = m_engine->evaluate(u"(function(uids) { emptyAdd = uids; })"_s);
    QVERIFY(m_model->add(QUrl::fromLocalFile(path).toString(), partA.toString(), callback));
    FakeCommunicator::Request request;
    QTRY_VERIFY(!takeUpload(request).id.isEmpty());
    // The server refuses the archive: no rows will come, the screen hears of it at once.
    m_comm->replyUids(request, {});
    const QJSValue uids = m_engine->globalObject().property(u"emptyAdd"_s);
    QVERIFY(uids.isArray());
    QCOMPARE(uids.property(u"length"_s).toInt(), 0);
}

TARVIK_TEST_MAIN(tst_View3DItemsListModel)
#include "tst_view3ditemslistmodel.moc"
