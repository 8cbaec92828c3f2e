// The 3D building screen in the client's main window on the demonstration site (GuiSite), as
// "admin", on the 3D view page. Seeded through the client's API with a bundle of our own (a box
// made by balsam, the screen's own plane mesh, ten textures and a textured material) and two
// camera points, one per plan part. Checked: the lit scene, an item hidden by the active
// point's opacity override (invisible and not pickable), the manual-mode checkerboard of a
// zone surface, the selection outline's pulse only while the page is shown, the texture table
// announced once for ten textures, a point of the other part flying there and switching the
// page's part, the pins only while editing, and the selection rules of the screen. Screenshots
// "View3DScreen", "View3DManualZone" and "View3DEditingPins".
// The scene's pointer handling is a screen of its own, not part of this one: a click on the
// scene is played here as it will do it, by picking at the pixel and toggling what was hit.
#include "apitestsupport.h"
#include "bundlezip.h"
#include "guisite.h"
#include "view3dscreentest.h"

#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapizone.h"
#include "conversion/standardblueprints.h"
#include "model/view3dcamerapoint.h"

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QScreen>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QVector3D>

#include <atomic>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QByteArray png(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// How far apart two colours are, the largest channel difference.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

constexpr int TextureCount = 10;

// Keeps the render thread of a window in one frame, after the frame's synchronisation and
// before it draws, until the test lets it go: what the GUI thread does then meets the render
// thread drawing that frame, as it may at any moment under the threaded render loop. Meanwhile
// the window's update requests wait, as their synchronisation would wait for the held thread.
// Under a render loop without a render thread there is nothing to hold.
class FrameHold : public QObject
{
public:
    explicit FrameHold(QQuickWindow *window)
        : m_window(window)
    {
        window->installEventFilter(this);
        // Emitted while the GUI thread waits for the synchronisation: it finds the hold set
        // as soon as it runs again, before it could ask for another frame.
        connect(
                window, &QQuickWindow::afterSynchronizing, this,
                [this] {
                    m_threaded = QThread::currentThread() != thread();
                    if (!m_armed.exchange(false))
                        return;
                    if (m_threaded)
                        m_holding = true;
                    else
                        m_reached.release();
                },
                Qt::DirectConnection);
        connect(
                window, &QQuickWindow::beforeRendering, this,
                [this] {
                    if (!m_holding)
                        return;
                    m_reached.release();
                    // Bounded, so that a test that failed meanwhile does not leave the
                    // thread waiting.
                    m_release.tryAcquire(1, GuiSite::WaitMs);
                },
                Qt::DirectConnection);
    }
    ~FrameHold() override
    {
        m_window->removeEventFilter(this);
        letGo();
    }

    // Whether the window's frames are drawn by a render thread of their own; known once the
    // window has synchronised a frame since the hold was made.
    bool threaded() const { return m_threaded; }
    // Until the render thread has synchronised the next frame and is about to draw it, or
    // without a render thread until the next frame is synchronised.
    bool hold()
    {
        m_armed = true;
        m_window->update();
        return QTest::qWaitFor([this] { return m_reached.tryAcquire(); }, GuiSite::WaitMs);
    }
    void letGo()
    {
        m_armed = false;
        if (!m_holding.exchange(false))
            return;
        m_release.release();
        if (m_updateWaits) {
            m_updateWaits = false;
            m_window->update();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::UpdateRequest && m_holding) {
            m_updateWaits = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QQuickWindow *m_window;
    std::atomic<bool> m_threaded{false};
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_holding{false};
    bool m_updateWaits = false;
    QSemaphore m_reached;
    QSemaphore m_release;
};

} // namespace

class tst_View3DOnSite : public View3DScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void screenShowsLitModels();
    void opacityOverrideHidesAndUnpicks();
    void manualZoneShowsCheckerboard();
    void outlinePulsesOnlyOnThePage();
    void tenTexturesAnnounceOnce();
    void selectionRules_data();
    void selectionRules();
    void editModeSwitchClearsSelections();
    void emptySpaceClick();
    void zoneCameraStepsThroughItsPoints();
    void pressRunsActionsThenClicksTheZone();
    void pinsOnlyWhileEditing();
    void longNameLabelStaysWithinTheScreen();
    void jiggleTogglesOnePixel();
    void buttonProxyFollowsAndSwitchesItsButton();
    void cameraPointMenuIsReadable();
    void otherPartsPointSwitchesThePart();
    void partTabFollowsTheSidebarAndCameraPoints();
    void switchlessZoneShowsNoPower();
    void pageBuiltAndTornDownRepeatedly();

private:
    // A click on the scene as its pointer handler does it: the picked object with a uid
    // toggles, empty space is an empty-space click.
    void clickScene(const QPoint &point)
    {
        inScreen(
                u"(function () { const p = sceneView.mapFromItem(null, %1, %2); "
                "const hit = sceneView.pick(p.x, p.y).objectHit; "
                "if (hit && hit.uid !== undefined) hit.toggleSelection(); else emptySpaceClicked() })()"_s
                        .arg(point.x())
                        .arg(point.y()));
    }
    // The first object of the screen (its scene included) with that object name.
    QObject *findObject(const QString &objectName) { return findNode(objectName, QString()); }
    QString partName(const QString &uid)
    {
        for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
            if (part.uid == QUuid::fromString(uid))
                return part.name;
        }
        return {};
    }
    QColor clearColour() { return inScreen(u"sceneView.environment.clearColor"_s).value<QColor>(); }
    // The camera and the point it shows, for a failure's message.
    QString cameraState()
    {
        return inScreen(u"'point ' + (cameraSelector.selectedCamera ? cameraSelector.selectedCamera.name : 'none')"
                        " + ', distance ' + camera.distance + ', yaw ' + camera.yawDegrees"
                        " + ', pitch ' + camera.pitchDegrees + ', centre ' + camera.viewCenter"
                        " + ', editing ' + shopController.isEditingEnabled"_s)
                .toString();
    }
    void waitFrames()
    {
        for (int i = 0; i < 3; ++i)
            m_site->waitForFrame();
    }

    // The texture table's announcements since the screen came up.
    std::unique_ptr<QSignalSpy> m_announcements;
    QString m_firstPart;
    QString m_otherPart;
    QString m_manualZone;
    QString m_box;
    QString m_hiddenBox;
    QString m_zonePlane;
    QString m_pointHere;
    QString m_pointThere;
    QString m_zoneSecondPoint;
};

void tst_View3DOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QCOMPARE(m_site->evaluate(u"Backend.userGroup"_s).toString(), u"admin"_s);
    AbstractBackendCommunicator &backend = m_site->communicator();
    QTRY_VERIFY_WITH_TIMEOUT(backend.cache().shopParts().size() == 2, GuiSite::WaitMs);
    // A zone with a lamp of the site, put in manual mode (a mode of its devices).
    m_manualZone = lampZoneInManualMode();
    QVERIFY(!m_manualZone.isEmpty());
    // The site's own floors stand for its zones and its points name them: the zone's surface
    // and the points that show the zone here are to be the test's alone.
    std::vector<Model::View3DItem> floors;
    for (const Model::View3DItem &item : backend.cache().view3DBundle().items) {
        if (item.proxyType == Model::View3DItem::ProxyZone)
            floors.push_back(item);
    }
    QVERIFY2(!floors.empty(), "the site has no floor that stands for a zone");
    // Once their meshes are in: one still on its way would be answered as not found.
    for (const Model::View3DItem &item : floors)
        QTRY_VERIFY_WITH_TIMEOUT(m_site->evaluate(u"view3DItemsListModel.getByUid(\"%1\").meshReady === true"_s
                                                          .arg(item.uid.toString()))
                                         .toBool(),
                                 GuiSite::WaitMs);
    backend.removeView3DItems(floors);
    std::vector<Model::View3DCameraPoint> points = backend.cache().view3DCameraPoints();
    for (Model::View3DCameraPoint &point : points)
        point.zones.clear();
    backend.changeView3DCameraPoints(points);
    QTRY_VERIFY_WITH_TIMEOUT(std::none_of(backend.cache().view3DBundle().items.cbegin(),
                                          backend.cache().view3DBundle().items.cend(),
                                          [](const Model::View3DItem &item) {
                                              return item.proxyType == Model::View3DItem::ProxyZone;
                                          })
                                     && std::all_of(backend.cache().view3DCameraPoints().cbegin(),
                                                    backend.cache().view3DCameraPoints().cend(),
                                                    [](const Model::View3DCameraPoint &point) {
                                                        return point.zones.empty();
                                                    }),
                             GuiSite::WaitMs);

    // The bundle: ten textures, each painting a material of the lit box (the server keeps only
    // what an item uses), a box the first camera point hides, and the zone's surface on the
    // plane mesh.
    QJsonArray textures;
    QJsonArray materials;
    QJsonArray boxMaterials;
    std::vector<BundleZip::Entry> entries;
    for (int i = 0; i < TextureCount; ++i) {
        const QString name = u"t%1"_s.arg(i);
        textures.append(QJsonObject{{u"name"_s, name}, {u"imageHash"_s, name}});
        materials.append(QJsonObject{{u"name"_s, u"m%1"_s.arg(i)}, {u"baseColor"_s, name}});
        boxMaterials.append(u"m%1"_s.arg(i));
        entries.push_back({u"images/%1.png"_s.arg(name), png(QColor::fromHsv(36 * i, 200, 230))});
    }
    const QJsonObject manifest{
            {u"textures"_s, textures},
            {u"materials"_s, materials},
            {u"items"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"Ящик"_s},
                                    {u"modelHash"_s, u"box"_s},
                                    {u"materials"_s, boxMaterials}},
                        QJsonObject{{u"name"_s, u"Скрытый ящик"_s}, {u"modelHash"_s, u"box"_s}},
                        QJsonObject{{u"name"_s, u"Пол зоны"_s}, {u"modelHash"_s, u"plane"_s}}}}};
    entries.push_back({u"manifest.json"_s, QJsonDocument(manifest).toJson()});
    entries.push_back({u"box.mesh"_s, readFile(QStringLiteral(TARVIK_BOX_MESH))});
    entries.push_back({u"plane.mesh"_s, readFile(QStringLiteral(TARVIK_PLANE_MESH))});
    QVERIFY(!entries[entries.size() - 1].data.isEmpty()
            && !entries[entries.size() - 2].data.isEmpty());

    // The screen is up before the bundle comes, so that its texture table sees the burst.
    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QVERIFY(showPage());
    // The page shows its first part by name; the points go to it and to the other part.
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("shopPartUid").toString().isEmpty(),
                             GuiSite::WaitMs);
    m_firstPart = page()->property("shopPartUid").toString();
    for (const Model::ShopPart &part : backend.cache().shopParts()) {
        if (part.uid != QUuid::fromString(m_firstPart))
            m_otherPart = part.uid.toString();
    }
    QVERIFY(!m_otherPart.isEmpty());
    QObject *textureTable = screenObject(u"items3DView.texturesRepeater"_s);
    QVERIFY(textureTable);
    m_announcements = std::make_unique<QSignalSpy>(textureTable, SIGNAL(byNameChanged()));

    const QByteArray archive = BundleZip::zip(entries);
    QVERIFY(!archive.isEmpty());
    QStringList items;
    backend.addView3DBundle(archive, QUuid::fromString(m_firstPart),
                            [&items](const std::vector<QUuid> &uids) {
                                for (const QUuid &uid : uids)
                                    items << uid.toString();
                            });
    QTRY_COMPARE_WITH_TIMEOUT(items.size(), 3, GuiSite::WaitMs);
    m_box = items[0];
    m_hiddenBox = items[1];
    m_zonePlane = items[2];

    QObject *model = m_site->shell()
                             .engine()
                             ->rootContext()
                             ->contextProperty(u"view3DItemsListModel"_s)
                             .value<QObject *>();
    const auto change = [model](const QString &uid, const QVariantMap &values) {
        QMetaObject::invokeMethod(model, "change", Q_ARG(QString, uid), Q_ARG(QVariantMap, values));
    };
    // A change is made on the client's own rows: the new items must have arrived there.
    for (const QString &uid : {m_box, m_hiddenBox, m_zonePlane})
        QTRY_VERIFY_WITH_TIMEOUT(findNode(u"view3DItemModel"_s, uid), GuiSite::WaitMs);
    change(m_box, {{u"position"_s, QVector3D(-2, 1, 0)}});
    change(m_hiddenBox, {{u"position"_s, QVector3D(2, 1, 0)}});
    change(m_zonePlane, {{u"position"_s, QVector3D(0, -1.5, 0)},
                         {u"scale"_s, QVector3D(3, 2, 1)},
                         {u"proxyType"_s, u"zone"_s},
                         {u"proxyUid"_s, m_manualZone},
                         {u"useProxyColor"_s, true}});

    // Two points of the first part (the second a child that also shows the zone) and one of
    // the other part.
    using Point = Model::View3DCameraPoint;
    const QUuid first = QUuid::fromString(m_firstPart);
    // The first point hides one box, and the site's own models of the part, so that where that
    // box stands the background shows.
    std::vector<Point::OpacityOverride> hidden{{QUuid::fromString(m_hiddenBox), 0.0}};
    for (const Model::View3DItem &item : backend.cache().view3DBundle().items) {
        if (item.partUid == first && !items.contains(item.uid.toString()))
            hidden.push_back({item.uid, 0.0});
    }
    Point here(QUuid(), first, u"Цех"_s, 0, 0, 0, 12, 55, -90, 1, 300, 0, 89, -180, 180, 60, 1,
               false, hidden, {QUuid::fromString(m_manualZone)}, {}, {}, QUuid());
    std::vector<QUuid> added;
    backend.addView3DCameraPoints({here},
                                  [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(int(added.size()), 1, GuiSite::WaitMs);
    m_pointHere = added[0].toString();
    Point closer(QUuid(), first, u"Зона ближе"_s, 0, -1.5, 0, 6, 70, -90, 1, 300, 0, 89, -180, 180,
                 60, 1, false, {}, {QUuid::fromString(m_manualZone)}, {}, {}, added[0]);
    Point there(QUuid(), QUuid::fromString(m_otherPart), u"Другой корпус"_s, 1, 1, 0, 20, 40, 120,
                1, 300, 0, 89, -180, 180, 60, 1, false, {}, {}, {}, {}, QUuid());
    added.clear();
    backend.addView3DCameraPoints({closer, there},
                                  [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(int(added.size()), 2, GuiSite::WaitMs);
    m_zoneSecondPoint = added[0].toString();
    m_pointThere = added[1].toString();

    for (const QString &uid : {m_box, m_hiddenBox, m_zonePlane}) {
        QTRY_VERIFY_WITH_TIMEOUT(findNode(u"view3DItemModel"_s, uid), GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(findNode(u"item3DMesh"_s, uid)->property("ready").toBool(),
                                 GuiSite::WaitMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(
            findNode(u"view3DItemModel"_s, m_zonePlane)->property("scale").value<QVector3D>(),
            QVector3D(3, 2, 1), GuiSite::WaitMs);
}

void tst_View3DOnSite::init()
{
    if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"3dview"_s)
        QVERIFY(showPage());
    setEditing(false);
    inScreen(u"views.forEach(view => view.deselectAll())"_s);
    // The first part's root point is the one shown.
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_pointHere));
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), m_firstPart,
                              GuiSite::WaitMs);
    QObject *camera = screenObject(u"camera"_s);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(camera->property("distance").toDouble() - 12) < 1e-6,
                             GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(camera->property("yawDegrees").toDouble() + 90) < 1e-6,
                             GuiSite::WaitMs);
}

void tst_View3DOnSite::screenShowsLitModels()
{
    // The real screen, not its placeholder.
    auto *holder = page()->findChild<QObject *>(u"view3DScreen"_s);
    QVERIFY(holder);
    QCOMPARE(holder->property("missing").toBool(), false);
    // In the scene view's own scope, where Quick 3D's names are known.
    QObject *sceneView = screenObject(u"sceneView"_s);
    QCOMPARE(m_site->evaluate(u"renderMode === View3D.Offscreen"_s, sceneView).toBool(), true);
    QCOMPARE(m_site->evaluate(u"environment.antialiasingMode === SceneEnvironment.MSAA"
                              " && environment.antialiasingQuality === SceneEnvironment.High"
                              " && environment.depthPrePassEnabled"_s,
                              sceneView)
                     .toBool(),
             true);
    waitFrames();
    QVERIFY(!m_site->screenshot(u"View3DScreen"_s).isEmpty());
    const QImage image = m_site->window()->grabWindow();
    // The box's lit top and the face toward the camera: neither the background nor black, and
    // not alike (the lights shade the faces).
    const QColor clear = clearColour();
    const QRgb top = image.pixel(windowPoint({-2, 1, 1}) + QPoint(0, 0));
    const QRgb side = image.pixel(windowPoint({-2, 0.5f, 0.3f}));
    QVERIFY2(distance(top, clear.rgb()) > 30, qPrintable(QColor(top).name()));
    QVERIFY2(distance(side, clear.rgb()) > 30, qPrintable(QColor(side).name()));
    QVERIFY2(qGray(top) > 40 && qGray(side) > 40,
             qPrintable(QColor(top).name() + QColor(side).name()));
    QVERIFY2(distance(top, side) > 3, qPrintable(QColor(top).name() + QColor(side).name()));
    // The selector names the shown point.
    QVERIFY(screenObject(u"cameraSelector"_s)->property("visible").toBool());
}

void tst_View3DOnSite::opacityOverrideHidesAndUnpicks()
{
    QObject *hidden = findNode(u"view3DItemModel"_s, m_hiddenBox);
    QObject *hiddenMesh = findNode(u"item3DMesh"_s, m_hiddenBox);
    // Hidden by the point although its own opacity is 1: not drawn, and not hit where it
    // stands, even in editing, where every other model can be picked.
    QTRY_COMPARE_WITH_TIMEOUT(hidden->property("opacity").toDouble(), 0.0, GuiSite::WaitMs);
    waitFrames();
    const QPoint point = windowPoint({2, 1, 0.5f});
    const QImage image = m_site->window()->grabWindow();
    QVERIFY2(distance(image.pixel(point), clearColour().rgb()) < 12,
             qPrintable(QColor(image.pixel(point)).name()));
    setEditing(true);
    QVERIFY(!hiddenMesh->property("pickable").toBool());
    QVERIFY(findNode(u"item3DMesh"_s, m_box)->property("pickable").toBool());
    QVERIFY(!pickAt(point).contains(m_hiddenBox));
    clickScene(point);
    QCOMPARE(inScreen(u"items3DView.selectedCount"_s).toInt(), 0);

    // The other point of the part has no override: the box shows and is picked.
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_zoneSecondPoint));
    QTRY_COMPARE_WITH_TIMEOUT(hidden->property("opacity").toDouble(), 1.0, GuiSite::WaitMs);
    QVERIFY(hiddenMesh->property("pickable").toBool());
}

void tst_View3DOnSite::manualZoneShowsCheckerboard()
{
    // A press of the site's automatic-mode button takes the zone out of manual mode for good:
    // it is put back in, as the first case found it.
    QCOMPARE(lampZoneInManualMode(), m_manualZone);
    QObject *material = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((material = findObject(u"zoneMaterial"_s)), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(material->property("manual").toBool(), GuiSite::WaitMs);
    // The point closer to the zone, straight from above enough to see its surface whole.
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_zoneSecondPoint));
    QObject *camera = screenObject(u"camera"_s);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(camera->property("distance").toDouble() - 6) < 1e-6,
                             GuiSite::WaitMs);
    waitFrames();
    QVERIFY(!m_site->screenshot(u"View3DManualZone"_s).isEmpty());
    const QImage image = m_site->window()->grabWindow();
    // Along a line across the surface the colour alternates: at least two cells of each kind.
    const QPoint from = windowPoint({-1.2f, -1.5f, 0.01f});
    const QPoint to = windowPoint({1.2f, -1.5f, 0.01f});
    QList<QRgb> runs;
    for (int x = from.x(); x <= to.x(); ++x) {
        const QRgb pixel = image.pixel(x, from.y());
        if (runs.isEmpty() || distance(runs.last(), pixel) > 20)
            runs.append(pixel);
    }
    QStringList seen;
    for (QRgb run : runs)
        seen << QColor(run).name();
    QVERIFY2(runs.size() >= 4,
             qPrintable(u"%1 runs (%2) from %3 to %4; manual %5, colour %6; %7"_s.arg(runs.size())
                                .arg(seen.join(u' '))
                                .arg(u"%1,%2"_s.arg(from.x()).arg(from.y()),
                                     u"%1,%2"_s.arg(to.x()).arg(to.y()),
                                     material->property("manual").toString(),
                                     material->property("color").value<QColor>().name(),
                                     cameraState())));
    // The outline of a manual zone is black.
    QObject *outline = findObject(u"outlineMesh"_s);
    QVERIFY(outline);
    QCOMPARE(m_site->evaluate(u"materials[0].objectName"_s, outline).toString(),
             u"blackOutlineMaterial"_s);
}

void tst_View3DOnSite::outlinePulsesOnlyOnThePage()
{
    QObject *outline = findObject(u"selectionOutlineMaterial"_s);
    QVERIFY(outline);
    QObject *animation = outline->property("pulse").value<QObject *>();
    QVERIFY(animation);
    QVERIFY(!animation->property("running").toBool());

    inScreen(u"selectZone(\"%1\")"_s.arg(m_manualZone));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(animation->property("running").toBool(), GuiSite::WaitMs);
    // It blinks: the alpha goes down from 1 and comes back.
    QTRY_VERIFY_WITH_TIMEOUT(outline->property("alpha").toDouble() < 0.5, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(outline->property("alpha").toDouble() > 0.9, GuiSite::WaitMs);
    QObject *outlineMesh = findObject(u"outlineMesh"_s);
    QVERIFY(outlineMesh);
    QVERIFY(outlineMesh->property("selected").toBool());
    QCOMPARE(m_site->evaluate(u"materials[0].objectName"_s, outlineMesh).toString(),
             u"selectionOutlineMaterial"_s);

    // Another page: the pulse ends its loop at full alpha, the selection stays.
    m_site->evaluate(u"nav.show(\"desktop\", {})"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"nav.currentLink"_s).toString(), u"desktop"_s,
                              GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!animation->property("running").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(outline->property("alpha").toDouble(), 1.0, GuiSite::WaitMs);
    QVERIFY(showPage());
    QTRY_VERIFY_WITH_TIMEOUT(animation->property("running").toBool(), GuiSite::WaitMs);
    inScreen(u"zonesView.deselectAll()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!animation->property("running").toBool(), GuiSite::WaitMs);
}

void tst_View3DOnSite::tenTexturesAnnounceOnce()
{
    QObject *textureTable = screenObject(u"items3DView.texturesRepeater"_s);
    // The burst came in initTestCase. The table announces itself when its timer runs out
    // after the last row: with the ten rows in and the timer stopped, nothing is left to come.
    QTRY_VERIFY_WITH_TIMEOUT(
            textureTable->property("count").toInt() == TextureCount
                    && !m_site->evaluate(u"texturesUpdateTimer.running"_s, textureTable).toBool(),
            GuiSite::WaitMs);
    QCOMPARE(m_announcements->count(), 1);
    const QVariantMap table = textureTable->property("byName").toMap();
    QCOMPARE(table.size(), TextureCount);
    // The box's first material found its texture by name once the table was announced.
    QObject *mesh = findNode(u"item3DMesh"_s, m_box);
    QVERIFY(mesh);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_site->evaluate(u"materials[0] && materials[0].baseColorMap"
                             " ? materials[0].baseColorMap.objectName : ''"_s,
                             mesh)
                    .toString(),
            m_site->evaluate(u"materials[0] ? materials[0].model.baseColor : 'none'"_s, mesh)
                    .toString(),
            GuiSite::WaitMs);
    QCOMPARE(m_site->evaluate(u"materials.length"_s, mesh).toInt(), TextureCount);
}

void tst_View3DOnSite::selectionRules_data()
{
    QTest::addColumn<QStringList>("select"); // "zone", "box", "pin"
    QTest::addColumn<bool>("editEnabled");
    QTest::addColumn<bool>("removeEnabled");
    QTest::addColumn<bool>("setScheduleEnabled");
    QTest::addRow("nothing") << QStringList() << false << false << false;
    QTest::addRow("one zone") << QStringList{u"zone"_s} << true << true << true;
    QTest::addRow("zone and model") << QStringList{u"zone"_s, u"box"_s} << false << true << true;
    QTest::addRow("one pin") << QStringList{u"pin"_s} << true << true << false;
    QTest::addRow("model and pin") << QStringList{u"box"_s, u"pin"_s} << false << true << false;
}

void tst_View3DOnSite::selectionRules()
{
    QFETCH(QStringList, select);
    QFETCH(bool, editEnabled);
    QFETCH(bool, removeEnabled);
    QFETCH(bool, setScheduleEnabled);
    for (const QString &what : select) {
        if (what == u"zone"_s)
            inScreen(u"selectZone(\"%1\")"_s.arg(m_manualZone));
        else if (what == u"box"_s)
            inScreen(u"selectModel(\"%1\")"_s.arg(m_box));
        else
            inScreen(u"selectCamera(\"%1\")"_s.arg(m_pointHere));
    }
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"selectedTotal"_s).toInt(), int(select.size()),
                              GuiSite::WaitMs);
    QCOMPARE(screen()->property("editEnabled").toBool(), editEnabled);
    QCOMPARE(screen()->property("removeEnabled").toBool(), removeEnabled);
    QCOMPARE(screen()->property("setScheduleEnabled").toBool(), setScheduleEnabled);
    // The page's commands follow the screen.
    QCOMPARE(page()->property("editEnabled").toBool(), editEnabled);
    QCOMPARE(page()->property("removeEnabled").toBool(), removeEnabled);
}

void tst_View3DOnSite::editModeSwitchClearsSelections()
{
    // Zones selected while viewing go when editing starts; the gizmo never gets a zone.
    inScreen(u"selectZone(\"%1\")"_s.arg(m_manualZone));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"gizmo.attachments.length"_s).toInt(), 0);
    setEditing(true);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 0, GuiSite::WaitMs);

    // A zone selected in editing (as the sidebar may) stays off the gizmo; a model goes to it.
    inScreen(u"selectZone(\"%1\")"_s.arg(m_manualZone));
    inScreen(u"selectModel(\"%1\")"_s.arg(m_box));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"gizmo.attachments.length"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"gizmo.attachments[0].uid"_s).toString(), m_box);

    // Editing off: models and pins go, zones stay.
    inScreen(u"selectCamera(\"%1\")"_s.arg(m_pointHere));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"gizmo.attachments.length"_s).toInt(), 2, GuiSite::WaitMs);
    setEditing(false);
    QTRY_COMPARE_WITH_TIMEOUT(
            inScreen(u"items3DView.selectedCount + camerasView.selectedCount"_s).toInt(), 0,
            GuiSite::WaitMs);
    QCOMPARE(inScreen(u"zonesView.selectedCount"_s).toInt(), 1);
    QCOMPARE(inScreen(u"gizmo.attachments.length"_s).toInt(), 0);
}

void tst_View3DOnSite::emptySpaceClick()
{
    // Viewing with a selection: only cleared.
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_zoneSecondPoint));
    QObject *selector = screenObject(u"cameraSelector"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
            selector->property("selectedCamera").toMap().value(u"uid"_s).toString(),
            m_zoneSecondPoint, GuiSite::WaitMs);
    inScreen(u"selectZone(\"%1\")"_s.arg(m_manualZone));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    const QPoint sky(m_site->window()->width() / 2, 120);
    QCOMPARE(pickAt(sky), QString());
    clickScene(sky);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 0, GuiSite::WaitMs);
    QCOMPARE(selector->property("selectedCamera").toMap().value(u"uid"_s).toString(),
             m_zoneSecondPoint);

    // Editing with nothing selected: nothing happens.
    setEditing(true);
    clickScene(sky);
    QCOMPARE(selector->property("selectedCamera").toMap().value(u"uid"_s).toString(),
             m_zoneSecondPoint);

    // Viewing with nothing selected: up to the parent point.
    setEditing(false);
    clickScene(sky);
    QTRY_COMPARE_WITH_TIMEOUT(
            selector->property("selectedCamera").toMap().value(u"uid"_s).toString(), m_pointHere,
            GuiSite::WaitMs);
}

void tst_View3DOnSite::zoneCameraStepsThroughItsPoints()
{
    // Both points of the first part show the zone: none current gives the first, the first
    // gives the second, the last stays and keeps the selection.
    const QStringList cameras
            = inScreen(u"view3DCameraPointsListModel.camerasForZone(\"%1\", \"\")"_s.arg(
                               m_manualZone))
                      .toStringList();
    QCOMPARE(cameras.size(), 2);
    QObject *selector = screenObject(u"cameraSelector"_s);
    const auto current = [selector] {
        return selector->property("selectedCamera").toMap().value(u"uid"_s).toString();
    };
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_pointThere));
    QTRY_COMPARE_WITH_TIMEOUT(current(), m_pointThere, GuiSite::WaitMs);
    inScreen(u"zonesView.setCameraForZone(\"%1\")"_s.arg(m_manualZone));
    QCOMPARE(current(), cameras[0]);
    inScreen(u"zonesView.setCameraForZone(\"%1\")"_s.arg(m_manualZone));
    QCOMPARE(current(), cameras[1]);
    inScreen(u"selectZone(\"%1\")"_s.arg(m_manualZone));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    // The choice is made within the call: the selector follows its index at once, as the
    // calls above show by the time they return.
    inScreen(u"zonesView.setCameraForZone(\"%1\")"_s.arg(m_manualZone));
    QCOMPARE(current(), cameras[1]);
    QCOMPARE(inScreen(u"zonesView.selectedCount"_s).toInt(), 1);
}

void tst_View3DOnSite::pressRunsActionsThenClicksTheZone()
{
    QObject *model = m_site->shell()
                             .engine()
                             ->rootContext()
                             ->contextProperty(u"view3DItemsListModel"_s)
                             .value<QObject *>();
    const QVariantList actions{
            QVariantMap{{u"name"_s, u"set_camera"_s},
                        {u"parameters"_s, QVariantMap{{u"camera"_s, m_zoneSecondPoint}}}}};
    QMetaObject::invokeMethod(model, "change", Q_ARG(QString, m_zonePlane),
                              Q_ARG(QVariantMap, (QVariantMap{{u"pressActions"_s, actions}})));
    QObject *node = findNode(u"view3DItemModel"_s, m_zonePlane);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->evaluate(u"model.pressActions.length"_s, node).toInt(), 1,
                              GuiSite::WaitMs);
    QObject *selector = screenObject(u"cameraSelector"_s);
    const auto current = [selector] {
        return selector->property("selectedCamera").toMap().value(u"uid"_s).toString();
    };
    QCOMPARE(current(), m_pointHere);

    // Viewing: the press goes to the point, then selects the zone; a second press deselects it.
    waitFrames();
    QPoint onZone;
    QTRY_VERIFY_WITH_TIMEOUT((onZone = windowPoint({0, -1.5f, 0.01f}),
                              pickAt(onZone) == u"item3DMesh|"_s + m_zonePlane),
                             GuiSite::WaitMs);
    clickScene(onZone);
    QTRY_COMPARE_WITH_TIMEOUT(current(), m_zoneSecondPoint, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"selectedZones[0].uid"_s).toString(), m_manualZone);
    // The zone's surface is tinted while selected, in Material Blue 500 at a tenth; the
    // outline turns to the selection's.
    QTRY_COMPARE_WITH_TIMEOUT(findObject(u"outlineMesh"_s)->property("selected").toBool(), true,
                              GuiSite::WaitMs);
    QObject *zoneMaterial = findObject(u"zoneMaterial"_s);
    QVERIFY(zoneMaterial);
    const auto tintedBlue500 = [this, zoneMaterial] {
        const QColor shown = zoneMaterial->property("color").value<QColor>();
        const QColor expected
                = m_site->evaluate(u"Qt.tint(zone.color, Qt.rgba(0x21 / 255, 0x96 / 255, "
                                   "0xf3 / 255, 0.1))"_s,
                                   zoneMaterial)
                          .value<QColor>();
        return std::max({std::abs(shown.redF() - expected.redF()),
                         std::abs(shown.greenF() - expected.greenF()),
                         std::abs(shown.blueF() - expected.blueF())})
               < 0.002;
    };
    QTRY_VERIFY_WITH_TIMEOUT(tintedBlue500(), GuiSite::WaitMs);
    waitFrames();
    QTRY_VERIFY_WITH_TIMEOUT((onZone = windowPoint({0, -1.5f, 0.01f}),
                              pickAt(onZone) == u"item3DMesh|"_s + m_zonePlane),
                             GuiSite::WaitMs);
    clickScene(onZone);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 0, GuiSite::WaitMs);
    QCOMPARE(current(), m_zoneSecondPoint);

    // Editing: the press only selects the model for the gizmo.
    setEditing(true);
    clickScene(onZone);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"items3DView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"zonesView.selectedCount"_s).toInt(), 0);
    QCOMPARE(findNode(u"item3DMesh"_s, m_zonePlane)->property("selected").toBool(), true);
}

void tst_View3DOnSite::pinsOnlyWhileEditing()
{
    QObject *pinNode = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pinNode = findNode(u"cameraIndicatorNode"_s, m_pointHere)),
                             GuiSite::WaitMs);
    QVERIFY(!pinNode->property("visible").toBool());
    // Only this part's points have pins.
    QVERIFY(!findNode(u"cameraIndicatorNode"_s, m_pointThere));

    setEditing(true);
    QTRY_VERIFY_WITH_TIMEOUT(pinNode->property("visible").toBool(), GuiSite::WaitMs);
    waitFrames();
    // The pin stands at the point's target; a click on it selects the point for the gizmo,
    // which then offers translation only.
    // The child point's pin and the site's own point's stand in front of it: up the pin and
    // its label until this one's, on its axis first, then on lines beside it across the label.
    QPoint onPin;
    const QString wanted = u"|"_s + m_pointHere;
    // What the picks met, a run of heights at a time, its points named: a failure's message
    // has room for a line or two.
    QStringList hits;
    const auto named = [this](QString hit) {
        return hit.replace(m_pointHere, u"this point"_s)
                .replace(m_zoneSecondPoint, u"the child point"_s)
                .replace(m_zonePlane, u"the zone's plane"_s);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                hits.clear();
                for (const float x : {0.0f, -0.3f, 0.3f, -0.6f, 0.6f}) {
                    QString last;
                    for (float z = 0.2f; z < 3.5f; z += 0.1f) {
                        const QPoint point = windowPoint({x, 0, z});
                        const QString hit = pickAt(point);
                        if ((hit.startsWith(u"cameraPin|"_s) || hit.startsWith(u"cameraLabel|"_s))
                            && hit.endsWith(wanted)) {
                            onPin = point;
                            return true;
                        }
                        if (x == 0 && (hit != last || hits.isEmpty()))
                            hits << u"from %1 (%2,%3) %4"_s.arg(z).arg(point.x()).arg(point.y()).arg(
                                    named(hit.isEmpty() ? u"nothing"_s : hit));
                        last = hit;
                    }
                }
                return false;
            }(),
            qPrintable(u"this point's pin is not hit; %1; %2"_s.arg(cameraState(),
                                                                   hits.join(u"; "_s))),
            GuiSite::WaitMs);
    clickScene(onPin);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"camerasView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"gizmo.attachments.length"_s).toInt(), 1);
    QCOMPARE(inScreen(u"gizmo.isModeAllowed(1) || gizmo.isModeAllowed(2)"_s).toBool(), false);
    // The label shows the point's name, one unit high and as wide as the text asks.
    QObject *label = pinNode->property("label").value<QObject *>();
    QVERIFY(label);
    QVERIFY(label->property("width").toDouble() > label->property("height").toDouble());
    waitFrames();
    QVERIFY(!m_site->screenshot(u"View3DEditingPins"_s).isEmpty());

    // Out of editing: hidden, not pickable, deselected.
    setEditing(false);
    QTRY_VERIFY_WITH_TIMEOUT(!pinNode->property("visible").toBool(), GuiSite::WaitMs);
    QCOMPARE(inScreen(u"camerasView.selectedCount"_s).toInt(), 0);
    waitFrames();
    QVERIFY(!pickAt(onPin).endsWith(wanted));
}

// A label is drawn into a texture three times its size, but never larger than the screen:
// a long name no longer decides how much graphics memory one pin takes.
void tst_View3DOnSite::longNameLabelStaysWithinTheScreen()
{
    QObject *pinNode = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((pinNode = findNode(u"cameraIndicatorNode"_s, m_pointHere)),
                             GuiSite::WaitMs);
    auto *label = pinNode->property("label").value<QQuickItem *>();
    QVERIFY(label);
    const QScreen *screen = m_site->window()->screen();
    const QSize screenPixels = screen->size() * screen->devicePixelRatio();
    const auto textureSize = [this, label] {
        return m_site->evaluate(u"layer.textureSize"_s, label).toSizeF();
    };
    // A short name: three texels a pixel.
    QTRY_COMPARE_WITH_TIMEOUT(textureSize(),
                              QSizeF(std::floor(label->width() * 3), std::floor(label->height() * 3)),
                              GuiSite::WaitMs);

    const QString name = QString(u"Очень длинное имя камеры "_s).repeated(12);
    inScreen(u"view3DCameraPointsListModel.change(\"%1\", { name: \"%2\" })"_s.arg(m_pointHere, name));
    QTRY_VERIFY_WITH_TIMEOUT(label->width() > screenPixels.width() / 3.0, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(textureSize().width() <= screenPixels.width(), GuiSite::WaitMs);
    QVERIFY(textureSize().height() <= screenPixels.height());
    // Scaled alike both ways, so that the text keeps its shape.
    const double scale = textureSize().width() / label->width();
    QVERIFY2(std::abs(textureSize().height() - std::floor(label->height() * scale)) <= 1,
             qPrintable(QString::number(textureSize().height())));

    inScreen(u"view3DCameraPointsListModel.change(\"%1\", { name: \"Цех\" })"_s.arg(m_pointHere));
    QTRY_COMPARE_WITH_TIMEOUT(textureSize(),
                              QSizeF(std::floor(label->width() * 3), std::floor(label->height() * 3)),
                              GuiSite::WaitMs);
}

void tst_View3DOnSite::jiggleTogglesOnePixel()
{
    QObject *sceneView = screenObject(u"sceneView"_s);
    const auto margin = [this] {
        return inScreen(u"sceneView.anchors.rightMargin"_s).toDouble();
    };
    const double width = sceneView->property("width").toDouble();
    QCOMPARE(margin(), 0.0);
    inScreen(u"jiggle3DView()"_s);
    QCOMPARE(margin(), -1.0);
    QCOMPARE(sceneView->property("width").toDouble(), width + 1);
    inScreen(u"jiggle3DView()"_s);
    QCOMPARE(margin(), 0.0);
    // Any other margin is left alone.
    inScreen(u"sceneView.anchors.rightMargin = 5"_s);
    inScreen(u"jiggle3DView()"_s);
    QCOMPARE(margin(), 5.0);
    inScreen(u"sceneView.anchors.rightMargin = 0"_s);
}

void tst_View3DOnSite::buttonProxyFollowsAndSwitchesItsButton()
{
    // The site's toggle button, drawn by the box the first point hides.
    QVERIFY(!m_site->communicator().cache().buttons().empty());
    const Model::Button button = m_site->communicator().cache().buttons().front();
    const QString buttonUid = button.uid.toString();
    QObject *model = m_site->shell()
                             .engine()
                             ->rootContext()
                             ->contextProperty(u"view3DItemsListModel"_s)
                             .value<QObject *>();
    QMetaObject::invokeMethod(model, "change", Q_ARG(QString, m_hiddenBox),
                              Q_ARG(QVariantMap, (QVariantMap{{u"proxyType"_s, u"button"_s},
                                                              {u"proxyUid"_s, buttonUid},
                                                              {u"useProxyColor"_s, true}})));
    QObject *mesh = findNode(u"item3DMesh"_s, m_hiddenBox);
    const auto colour = [this, mesh] {
        return m_site
                ->evaluate(u"materials[0] && materials[0].diffuseColor !== undefined"
                           " ? String(materials[0].diffuseColor) : ''"_s,
                           mesh)
                .toString();
    };
    const auto serverState = [this, &buttonUid] {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"button_states"_s);
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap record = entry.toMap();
            if (QUuid::fromString(record.value(u"id"_s).toString()) == QUuid::fromString(buttonUid))
                return record.value(u"attributes"_s).toMap().value(u"state"_s).toInt();
        }
        return -1;
    };
    const int before = serverState();
    QVERIFY(before == 0 || before == 1);
    const QColor onColour(button.onColor);
    const QColor offColour(button.offColor);
    QVERIFY(onColour != offColour);
    QTRY_COMPARE_WITH_TIMEOUT(QColor(colour()), before ? onColour : offColour, GuiSite::WaitMs);

    // Shown at the other point of the part, a press in viewing switches the button at the
    // server, and the box follows in the other colour.
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_zoneSecondPoint));
    QObject *hidden = findNode(u"view3DItemModel"_s, m_hiddenBox);
    QTRY_COMPARE_WITH_TIMEOUT(hidden->property("opacity").toDouble(), 1.0, GuiSite::WaitMs);
    QVERIFY(mesh->property("pickable").toBool());
    waitFrames();
    QPoint onBox;
    QTRY_VERIFY_WITH_TIMEOUT(
            (onBox = windowPoint({2, 1, 0.5f}), pickAt(onBox) == u"item3DMesh|"_s + m_hiddenBox),
            GuiSite::WaitMs);
    clickScene(onBox);
    QTRY_COMPARE_WITH_TIMEOUT(serverState(), before ? 0 : 1, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(QColor(colour()), before ? offColour : onColour, GuiSite::WaitMs);
    // No zone is bound, so nothing was selected.
    QCOMPARE(inScreen(u"zonesView.selectedCount + items3DView.selectedCount"_s).toInt(), 0);

    // A second press switches it back, and the box goes back to its first colour; the box
    // stands for nothing again, as the other cases have it.
    waitFrames();
    clickScene(onBox);
    QTRY_COMPARE_WITH_TIMEOUT(serverState(), before, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(QColor(colour()), before ? onColour : offColour, GuiSite::WaitMs);
    QMetaObject::invokeMethod(model, "change", Q_ARG(QString, m_hiddenBox),
                              Q_ARG(QVariantMap, (QVariantMap{{u"proxyType"_s, QString()},
                                                              {u"useProxyColor"_s, false}})));
}

// The selected point's drop-down lists its siblings in text a person can read on its rows:
// each row's text against the row's own background as the window draws it, at least the
// 4.5 : 1 contrast of readable text. Choosing the point it holds closes it again.
void tst_View3DOnSite::cameraPointMenuIsReadable()
{
    QObject *selector = screenObject(u"cameraSelector"_s);
    QVERIFY(selector);
    QVERIFY(pointMenuRow(u"Другой корпус"_s));
    auto *field = selector->property("camerasMenuField").value<QQuickItem *>();
    auto *list = field ? field->property("list").value<QQuickItem *>() : nullptr;
    QVERIFY(list);
    // The drop-down's own row of that text (the chip above it shows the point's name too).
    const auto menuRow = [list](const QString &text) -> QQuickItem * {
        auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content ? content->childItems() : QList<QQuickItem *>()) {
            if (child->isVisible() && child->property("text").toString() == text)
                return child;
        }
        return nullptr;
    };
    QVERIFY(menuRow(u"Цех"_s) && menuRow(u"Другой корпус"_s));
    QVERIFY(m_site->waitUntilSettled());
    waitFrames();
    QVERIFY(!m_site->screenshot(u"View3DCameraMenu"_s).isEmpty());
    const QImage image = m_site->window()->grabWindow();
    QVERIFY(!image.isNull());
    // Relative luminance as the contrast rule of readable text defines it.
    const auto luminance = [](QRgb pixel) {
        const auto channel = [](int value) {
            const double c = value / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel))
               + 0.0722 * channel(qBlue(pixel));
    };
    for (const QString &text : {u"Цех"_s, u"Другой корпус"_s}) {
        QQuickItem *entry = menuRow(text);
        QVERIFY(entry);
        const QRect area = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()))
                                   .toAlignedRect()
                                   .intersected(image.rect());
        QVERIFY2(area.width() > 20 && area.height() > 20, qPrintable(text));
        // The row's own colour is what most of its pixels show; its text, the pixel that
        // stands out from it the most.
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y) & 0xffffff];
        }
        QRgb background = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > counts.value(background))
                background = it.key();
        }
        double ratio = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const double a = luminance(it.key()), b = luminance(background);
            ratio = std::max(ratio, (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05));
        }
        QVERIFY2(ratio >= 4.5,
                 qPrintable(u"\"%1\": its text stands %2 : 1 against its row's %3"_s.arg(text)
                                    .arg(ratio, 0, 'f', 2)
                                    .arg(QColor(background).name())));
    }

    QVERIFY(m_site->click(menuRow(u"Цех"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"popup.visible"_s, field).toBool(),
                             GuiSite::WaitMs);
    QCOMPARE(selector->property("selectedCamera").toMap().value(u"uid"_s).toString(),
             m_pointHere);
}

void tst_View3DOnSite::otherPartsPointSwitchesThePart()
{
    QObject *camera = screenObject(u"camera"_s);
    QObject *selector = screenObject(u"cameraSelector"_s);
    QCOMPARE(page()->property("shopPartUid").toString(), m_firstPart);

    // The selected point's chip drops down its siblings, the roots of both parts.
    QQuickItem *row = pointMenuRow(u"Другой корпус"_s);
    QVERIFY(row);
    // The yaws the camera passes, kept as they come: on a loaded machine the flight can be
    // over before the part has switched. Loading the other part's models can stall frames
    // for longer than a normal flight, and an animation that advances past its end in one
    // stalled frame looks like a jump; a long flight keeps the check about flying.
    const int flightMs = camera->property("animationDuration").toInt();
    camera->setProperty("animationDuration", 4000);
    const auto restoreFlight
            = qScopeGuard([&] { camera->setProperty("animationDuration", flightMs); });
    const double startYaw = camera->property("yawDegrees").toDouble();
    QList<double> yaws;
    const QMetaObject::Connection onYaw
            = connect(m_site->window(), &QQuickWindow::afterAnimating, this,
                      [&] { yaws.append(camera->property("yawDegrees").toDouble()); });
    m_site->click(row);

    QTRY_COMPARE_WITH_TIMEOUT(
            selector->property("selectedCamera").toMap().value(u"uid"_s).toString(), m_pointThere,
            GuiSite::WaitMs);
    // The page follows the point's part, and the camera flies there rather than jumping.
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), m_otherPart,
                              GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(camera->property("yawDegrees").toDouble() - 120) < 1e-6,
                             GuiSite::WaitMs);
    disconnect(onYaw);
    QVERIFY2(std::any_of(yaws.cbegin(), yaws.cend(),
                         [startYaw](double yaw) {
                             return std::abs(yaw - 120) > 1 && std::abs(yaw - startYaw) > 1;
                         }),
             qPrintable(
                     u"the camera jumped from %1 to the point instead of flying"_s.arg(startYaw)));
    QTRY_COMPARE_WITH_TIMEOUT(camera->property("distance").toDouble(), 20.0, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(camera->property("pitchDegrees").toDouble(), 40.0, GuiSite::WaitMs);
    // The layers show the other part now: the first part's models are gone.
    QTRY_VERIFY_WITH_TIMEOUT(!findNode(u"view3DItemModel"_s, m_box), GuiSite::WaitMs);
}

// The tab of the part shown follows the part however the operator chose it: a row of the
// sidebar's list of objects, then a camera point of another part in the selector's drop-down,
// also after a part came in before the shown one among the tabs and after the page chose its
// first part itself because the part it showed went.
void tst_View3DOnSite::partTabFollowsTheSidebarAndCameraPoints()
{
    auto *bar = m_site->item<QQuickItem>(u"view3DPartsTabBar"_s);
    QVERIFY(bar);
    const auto currentTab = [bar] {
        auto *tab = bar->property("currentItem").value<QQuickItem *>();
        return tab ? tab->property("text").toString() : QString();
    };
    const QString firstName = partName(m_firstPart);
    const QString otherName = partName(m_otherPart);
    QVERIFY(!firstName.isEmpty() && !otherName.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(currentTab(), firstName, GuiSite::WaitMs);

    // A part without camera points comes at the server, its name before the others: its tab
    // comes in before the shown part's, which the tab bar's own index steps over, and the tab
    // shown stays current. Shown from its tab, it goes at the server: the page falls back to
    // its first part by name itself, as it does when it comes up with none shown.
    const QString passingName = u"Ааа временный"_s;
    std::vector<QUuid> added;
    m_site->communicator().addShopParts({Model::ShopPart(QUuid(), passingName)},
                                        [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(int(added.size()), 1, GuiSite::WaitMs);
    const QString passing = added.front().toString();
    const std::function<QQuickItem *(QQuickItem *)> tabOf = [&](QQuickItem *item) -> QQuickItem * {
        if (item->isVisible() && item->objectName() == u"view3DTab_"_s + passingName)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = tabOf(child))
                return found;
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(tabOf(bar), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->property("currentIndex").toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(currentTab(), firstName);
    QVERIFY(m_site->clickWhenStill([&] { return tabOf(bar); }, [&] {
        return page()->property("shopPartUid").toString() == passing;
    }));
    QTRY_COMPARE_WITH_TIMEOUT(currentTab(), passingName, GuiSite::WaitMs);
    m_site->communicator().removeShopParts({Model::ShopPart(QUuid::fromString(passing),
                                                            passingName)});
    QTRY_VERIFY_WITH_TIMEOUT(!tabOf(bar), GuiSite::WaitMs);
    // The first part by name is the one the page came up with.
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), m_firstPart,
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(currentTab(), firstName, GuiSite::WaitMs);

    // The sidebar's list of objects shows in edit mode.
    setEditing(true);
    const auto restore = qScopeGuard([this] { setEditing(false); });
    auto *sidebar = m_site->item<QQuickItem>(u"view3DSidebar"_s);
    QVERIFY(sidebar);
    QTRY_VERIFY_WITH_TIMEOUT(sidebar->isVisible() && sidebar->width() > 0, GuiSite::WaitMs);
    // Shown items only: the sidebar's other tabs keep rows of their own.
    const std::function<QQuickItem *(QQuickItem *, const QString &, const QString &)> shownIn
            = [&](QQuickItem *item, const QString &name, const QString &text) -> QQuickItem * {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == name
            && (text.isEmpty() || item->property("text").toString() == text))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = shownIn(child, name, text))
                return found;
        }
        return nullptr;
    };
    QVERIFY(m_site->clickWhenStill(
            [&] { return shownIn(sidebar, u"shopTabButton0"_s, QString()); },
            [&] {
                QQuickItem *tabs = shownIn(sidebar, u"shopTabBar"_s, QString());
                return tabs && tabs->property("currentIndex").toInt() == 0;
            }));
    QVERIFY(m_site->clickWhenStill([&] { return shownIn(sidebar, u"objectRow"_s, otherName); },
                                   [&] {
                                       return page()->property("shopPartUid").toString()
                                              == m_otherPart;
                                   }));
    QTRY_COMPARE_WITH_TIMEOUT(currentTab(), otherName, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!findNode(u"view3DItemModel"_s, m_box), GuiSite::WaitMs);

    // Viewing again, the other part's point drops down the first part's root point.
    setEditing(false);
    QTRY_COMPARE_WITH_TIMEOUT(
            inScreen(u"cameraSelector.selectedCamera ? cameraSelector.selectedCamera.uid : \"\""_s)
                    .toString(),
            m_pointThere, GuiSite::WaitMs);
    QVERIFY(pointMenuRow(u"Цех"_s));
    // The drop-down may lay its rows out anew as the points settle: the row is looked for
    // again until it stands still.
    QVERIFY(m_site->clickWhenStill([&] { return shownRow(u"Цех"_s); }, [&] {
        return page()->property("shopPartUid").toString() == m_firstPart;
    }));
    QTRY_COMPARE_WITH_TIMEOUT(currentTab(), firstName, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(findNode(u"view3DItemModel"_s, m_box), GuiSite::WaitMs);
    waitFrames();
    QVERIFY(!m_site->screenshot(u"View3DPartTab"_s).isEmpty());
}

// A zone with no device that reports a power has nothing to switch: the zone panel names it
// without a power, and a model that stands for it is drawn in the neutral colour instead of
// the colour of full power.
void tst_View3DOnSite::switchlessZoneShowsNoPower()
{
    Model::Zone bare;
    bare.partUid = QUuid::fromString(m_firstPart);
    bare.name = u"Склад без света"_s;
    bare.x = 0;
    bare.y = 0;
    bare.width = 96;
    bare.height = 96;
    const std::optional<QVariantMap> added
            = m_site->api(u"POST"_s, u"zones"_s, JsonAPI::Zone::toVariant(bare));
    QVERIFY(added);
    const QString zone = ApiTest::reportedIds(*added, u"added"_s).value(0);
    QVERIFY(!zone.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(
            inScreen(u"zonesListModel.getIndexByUid(\"%1\") >= 0"_s.arg(zone)).toBool(),
            GuiSite::WaitMs);

    // The shown point lists it beside the lamp zone, as its drawer would set it.
    inScreen(u"view3DCameraPointsListModel.change(\"%1\", { zones: [\"%2\", \"%3\"] })"_s.arg(
            m_pointHere, m_manualZone, zone));
    QQuickItem *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_site->item(u"view3DZoneRow_"_s + zone)), GuiSite::WaitMs);
    QCOMPARE(row->property("text").toString(), bare.name);
    QTRY_COMPARE_WITH_TIMEOUT(row->property("subText").toString(), QString(), GuiSite::WaitMs);

    // The hidden box stands for it now, in the zone's colour.
    QObject *model = m_site->shell()
                             .engine()
                             ->rootContext()
                             ->contextProperty(u"view3DItemsListModel"_s)
                             .value<QObject *>();
    QMetaObject::invokeMethod(model, "change", Q_ARG(QString, m_hiddenBox),
                              Q_ARG(QVariantMap, (QVariantMap{{u"proxyType"_s, u"zone"_s},
                                                              {u"proxyUid"_s, zone},
                                                              {u"useProxyColor"_s, true}})));
    QObject *node = findNode(u"view3DItemModel"_s, m_hiddenBox);
    QVERIFY(node);
    QObject *material = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
            (material = m_site->evaluate(u"zoneMaterialLoader.item"_s, node).value<QObject *>()),
            GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(material->property("color").value<QColor>(),
                              QColor::fromRgbF(0.74f, 0.74f, 0.74f), GuiSite::WaitMs);
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_zoneSecondPoint));
    QTRY_COMPARE_WITH_TIMEOUT(node->property("opacity").toDouble(), 1.0, GuiSite::WaitMs);
    waitFrames();
    QVERIFY(!m_site->screenshot(u"View3DSwitchlessZone"_s).isEmpty());

    inScreen(u"view3DCameraPointsListModel.change(\"%1\", { zones: [\"%2\"] })"_s.arg(
            m_pointHere, m_manualZone));
    QMetaObject::invokeMethod(model, "change", Q_ARG(QString, m_hiddenBox),
                              Q_ARG(QVariantMap, (QVariantMap{{u"proxyType"_s, QString()},
                                                              {u"useProxyColor"_s, false}})));
}

// The page made anew and dropped forty times under the program's default render loop, each
// time just as the render thread starts to draw a frame of its scene: the render thread is held
// after the frame's synchronisation, the page leaves the window as an owner drops what it
// holds (a loader, a stack view with a page of its own: out of the window at once, deleted
// at the next turn of the event loop), and it is deleted as the render thread goes on with
// that frame. A page the navigator keeps stays in the window until it goes, and its scene is
// let go at the next synchronisation; the objects of a scene out of the window go at once,
// while the render thread still reads its materials, unless the screen retires its view.
// Dropping a 3D scene must never crash.
void tst_View3DOnSite::pageBuiltAndTornDownRepeatedly()
{
    FrameHold hold(m_site->window());
    const auto letGo = qScopeGuard([&hold] { hold.letGo(); });
    for (int round = 0; round < 40; ++round) {
        // The navigator drops its pages, the 3D page among them.
        m_site->evaluate(u"nav.clear()"_s);
        QVERIFY2(showPage(), qPrintable(QString::number(round)));
        QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"items3DView.loaded && zonesView.loaded"_s).toBool(),
                                 GuiSite::WaitMs);
        // A selected zone's outline pulses: each frame changes the scene, so each draws it.
        inScreen(u"selectZone(\"%1\")"_s.arg(m_manualZone));
        QVERIFY2(hold.hold(), qPrintable(u"round %1: no frame of the page"_s.arg(round)));
        // Without a render thread no frame is drawn while the page goes.
        if (!hold.threaded())
            continue;
        const QPointer<QQuickItem> page = qobject_cast<QQuickItem *>(this->page());
        QVERIFY(page);
        m_site->evaluate(u"nav.clear()"_s);
        page->setParentItem(nullptr);
        hold.letGo();
        // The page, and what its end hands on to be deleted later, go now.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!page, qPrintable(u"round %1: the page was not deleted"_s.arg(round)));
        // The frame after, whose synchronisation lets the dropped scene's nodes go.
        QVERIFY(m_site->waitForFrame(GuiSite::WaitMs));
    }
    // The last page works as the first did.
    QVERIFY(showPage());
    QTRY_VERIFY_WITH_TIMEOUT(findNode(u"view3DItemModel"_s, m_box), GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame(GuiSite::WaitMs));
}

TARVIK_GUI_TEST_MAIN(tst_View3DOnSite)
#include "tst_view3donsite.moc"
