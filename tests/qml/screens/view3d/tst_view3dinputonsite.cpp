// The 3D building screen's pointer handling, commands and panels in the client's main window
// on the demonstration site (GuiSite), as "admin", driven by mouse and wheel events as a
// person would: orbit, pan, wheel zoom and the glide back into a point's limits; the click
// rule; a gizmo arrow drag with its fine controls and the pointer warp at the edge; adding
// camera points, bundles (through Qt Quick Dialogs' own file dialog) and zones; confirmed
// removal; the model edit dialog, also through another item's save, its own item's removal
// elsewhere and a lost connection; the zone, indicator and button panels with the brightness
// sheet. Seeded through the client's API with a bundle of two boxes, two indicators and one
// camera point in the part of a zone put in manual mode. Screenshots "View3DPanels",
// "View3DItemEdit", "View3DItemEditTwoStations", "View3DItemEditEveryField",
// "View3DItemEditAnotherSaved", "View3DItemEditRemovedThere", "View3DItemEditLostAndBack" and
// "View3DZoneInfoCollapsed".
#include "bundlezip.h"
#include "eachfield.h"
#include "guisite.h"
#include "quickitems.h"
#include "refusedchanges.h"
#include "sitesteps.h"
#include "sqlitefile.h"
#include "view3dscreentest.h"

#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/standardblueprints.h"
#include "model/indicator.h"
#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"
#include "model/view3ditem.h"

#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QRectF>
#include <QQuaternion>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVector3D>
#include <QWheelEvent>

#include <cmath>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class tst_View3DInputOnSite : public View3DScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void orbitPanWheelAndGlideBack();
    void clickSelectsDragDoesNot_data();
    void clickSelectsDragDoesNot();
    void gizmoArrowMovesAlongX();
    void movedPinFollowsTheServer();
    void refusedModelMoveGoesBack();
    void editingLeftMidDragDropsTheMove_data();
    void editingLeftMidDragDropsTheMove();
    void dragPastTheEdgeWarpsThePointer();
    void addCameraStoresTheView();
    void addModelsFromTheFileDialog();
    void removeAsksThenRemovesZoneAndModel();
    void itemEditKeepsTheRotation();
    void refusedItemEditKeepsTheDialog();
    void proxyZoneMenuHeadsZonesWithTheirParts();
    void itemEditBesideAnotherStation_data();
    void itemEditBesideAnotherStation();
    void itemEditThroughAnEvent_data();
    void itemEditThroughAnEvent();
    void zonePanelAndBrightnessSheet();
    void indicatorsAndButtonsPanels();
    void pickedZoneShowsItsName();

private:
    // A window pixel on a scene object of that object name: the object's own position, or a
    // point on the way to it from the gizmo's centre (where the arrows start).
    QPoint pointOnHandle(const QString &objectName)
    {
        const QVariantList candidates
                = inScreen(u"(function () {"
                           "  const found = [];"
                           "  const seen = new Set();"
                           "  function walk(node) {"
                           "    if (!node || seen.has(node)) return;"
                           "    seen.add(node);"
                           "    if (node.objectName === '%1' && node.scenePosition !== undefined)"
                           "      found.push(node.scenePosition);"
                           "    const children = node.children || [];"
                           "    for (let i = 0; i < children.length; ++i) walk(children[i]);"
                           "  }"
                           "  walk(gizmo);"
                           "  const centre = gizmo.scenePosition;"
                           "  const points = [];"
                           "  for (const p of found)"
                           "    for (const t of [1, 0.8, 0.6, 0.9, 0.7, 0.5, 1.1, 1.2]) {"
                           "      const q = sceneView.mapFrom3DScene(centre.plus(p.minus(centre)"
                           ".times(t)));"
                           "      points.push(sceneView.mapToItem(null, q.x, q.y));"
                           "    }"
                           "  return points;"
                           "})()"_s.arg(objectName))
                          .toList();
        for (const QVariant &candidate : candidates) {
            const QPoint point = candidate.toPointF().toPoint();
            if (pickAt(point).startsWith(objectName + u'|'))
                return point;
        }
        return QPoint(-1, -1);
    }
    // A window pixel on the handle once it stands still (the camera may still glide from the
    // case before); (-1, -1), with the case failed, when it never did.
    QPoint steadyPointOnHandle(const QString &objectName)
    {
        const QVariant grip = m_site->stillValue([&]() -> QVariant {
            const QPoint seen = pointOnHandle(objectName);
            return seen.x() < 0 ? QVariant() : QVariant(seen);
        });
        if (!grip.isValid()) {
            QTest::qFail(qPrintable(u"%1 never stood still on a pixel of its own"_s.arg(objectName)),
                         __FILE__, __LINE__);
            return QPoint(-1, -1);
        }
        return grip.toPoint();
    }
    // Presses the gizmo's X arrow once it stands still and drags it 80 px along in steps, as a
    // hand moves (the handler may take the first move as its new start), the button still
    // down; true once `node` stands away from x `before` where the gizmo put it.
    bool dragAlongX(QObject *node, double before, QPoint *grip)
    {
        const auto nodeX = [node] { return node->property("position").value<QVector3D>().x(); };
        if (!m_site->waitUntilSettled())
            return false;
        *grip = steadyPointOnHandle(u"gizmoX"_s);
        if (grip->x() < 0)
            return false;
        QTest::mousePress(m_site->window(), Qt::LeftButton, Qt::NoModifier, *grip);
        if (inScreen(u"mouseHandler.handleMode"_s).toInt() != 2) { // GizmoX
            QTest::qFail("the press did not take the gizmo's X arrow", __FILE__, __LINE__);
            return false;
        }
        for (int step = 1; step <= 5; ++step)
            move(*grip + QPoint(16 * step, 0));
        if (std::abs(nodeX() - before) > 0.5)
            return true;
        QTest::qFail(qPrintable(u"the drag left it at x %1"_s.arg(nodeX())), __FILE__, __LINE__);
        return false;
    }
    // The handler's point (x, y) in window coordinates.
    QPoint handlerPoint(qreal x, qreal y)
    {
        return inScreen(u"mouseHandler.mapToItem(null, %1, %2)"_s.arg(x).arg(y))
                .toPointF()
                .toPoint();
    }
    QPoint handlerCentre()
    {
        return handlerPoint(inScreen(u"mouseHandler.width"_s).toReal() / 2,
                            inScreen(u"mouseHandler.height"_s).toReal() / 2);
    }
    void wheel(const QPoint &at, int angle)
    {
        QWheelEvent event(at, m_site->window()->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_site->window(), &event);
    }
    void move(const QPoint &to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseEvent(QTest::MouseMove, m_site->window(), Qt::NoButton, modifiers, to);
    }
    QObject *camera() { return screenObject(u"camera"_s); }
    // In editing, the gizmo's one attachment once the screen's `select` function has picked
    // the object of that uid; null, with the case failed, when the gizmo holds anything else.
    QObject *selectAlone(const QString &select, const QString &uid)
    {
        setEditing(true);
        inScreen(u"%1(\"%2\")"_s.arg(select, uid));
        const bool one = QTest::qWaitFor(
                [this] { return inScreen(u"gizmo.attachments.length"_s).toInt() == 1; },
                GuiSite::WaitMs);
        QObject *node = one ? inScreen(u"gizmo.attachments[0]"_s).value<QObject *>() : nullptr;
        if (!node || node->property("uid").toString() != uid) {
            QTest::qFail(qPrintable(u"the gizmo does not hold %1 alone"_s.arg(uid)), __FILE__,
                         __LINE__);
            return nullptr;
        }
        return node;
    }
    // The camera at the point's stored view again, whatever a case did to it.
    void resetView()
    {
        inScreen(
                u"(function () { const p = cameraSelector.selectedCamera;"
                " camera.setViewCenter(Qt.vector3d(p.targetX, p.targetY, p.targetZ));"
                " camera.setYaw(p.yaw); camera.setPitch(p.pitch); camera.setDistance(p.distance) })()"_s);
    }
    // The attributes of a record of a resource at the server, by uid; empty when absent.
    QVariantMap serverRecord(const QString &resource, const QString &uid)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap record = entry.toMap();
            if (QUuid::fromString(record.value(u"id"_s).toString()) == QUuid::fromString(uid))
                return record.value(u"attributes"_s).toMap();
        }
        return {};
    }
    // The server's entry of a 3D item (inside its one scene record), by uid; empty when
    // absent.
    QVariantMap serverEntry(const QString &uid)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"view_3d_items"_s);
        // The scene is one record: "data" holds it alone.
        const QVariant data = reply ? reply->value(u"data"_s) : QVariant();
        for (const QVariant &scene : data.typeId() == QMetaType::QVariantList ? data.toList() : QVariantList{data}) {
            for (const QVariant &entry : scene.toMap().value(u"attributes"_s).toMap().value(u"items"_s).toList()) {
                if (QUuid::fromString(entry.toMap().value(u"id"_s).toString()) == QUuid::fromString(uid))
                    return entry.toMap();
            }
        }
        return {};
    }
    bool changeItemAlone(const QString &path, const QVariant &value);
    // The server's 3D items (inside its one scene record), by uid.
    QVariantMap serverItem(const QString &uid)
    {
        return serverEntry(uid).value(u"attributes"_s).toMap();
    }
    QStringList clientItemUids()
    {
        QStringList uids;
        for (const Model::View3DItem &item : m_site->communicator().cache().view3DBundle().items)
            uids << item.uid.toString();
        return uids;
    }
    QString snackbarText() { return m_site->evaluate(u"snackbar.queueTop.text"_s).toString(); }

    QTemporaryDir m_files;
    QString m_part;
    QString m_otherPart;
    QString m_manualZone;
    QString m_otherZoneHere;
    QString m_zoneThere;
    QString m_box;
    QString m_secondBox;
    QString m_point;
    QString m_shownIndicator;
    QString m_hiddenIndicator;
    QString m_button;
};

void tst_View3DInputOnSite::initTestCase()
{
    // Animations at Qt's own timer rate, not the test programs' ten frames a second: at that
    // rate the press of clickSelectsDragDoesNot after orbitPanWheelAndGlideBack met another item
    // than the box it aimed at.
    FrameRateAnimationDriver::standAside();
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_files.isValid());
    AbstractBackendCommunicator &backend = m_site->communicator();
    QTRY_VERIFY_WITH_TIMEOUT(backend.cache().shopParts().size() == 2, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!backend.cache().buttons().empty(), GuiSite::WaitMs);
    // A zone with a lamp, put in manual mode; its part is the one shown.
    m_manualZone = lampZoneInManualMode();
    QVERIFY(!m_manualZone.isEmpty());
    for (const Model::Zone &zone : backend.cache().zones()) {
        if (zone.uid == QUuid::fromString(m_manualZone))
            m_part = zone.partUid.toString();
    }
    QVERIFY(!m_part.isEmpty());
    for (const Model::Zone &zone : backend.cache().zones()) {
        if (zone.partUid.toString() == m_part && zone.uid.toString() != m_manualZone)
            m_otherZoneHere = zone.uid.toString();
        else if (zone.partUid.toString() != m_part)
            m_zoneThere = zone.uid.toString();
    }
    QVERIFY(!m_otherZoneHere.isEmpty() && !m_zoneThere.isEmpty());
    for (const Model::ShopPart &part : backend.cache().shopParts()) {
        if (part.uid.toString() != m_part)
            m_otherPart = part.uid.toString();
    }
    m_button = backend.cache().buttons().front().uid.toString();

    // Two indicators of the part: one shown, one hidden by its opacity.
    Model::Indicator shown;
    shown.partUid = QUuid::fromString(m_part);
    shown.label = u"Температура"_s;
    Model::Indicator hidden = shown;
    hidden.label = u"Скрытый"_s;
    hidden.opacity = 0;
    std::vector<QUuid> indicators;
    backend.addIndicators({shown, hidden},
                          [&indicators](const std::vector<QUuid> &uids) { indicators = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(int(indicators.size()), 2, GuiSite::WaitMs);
    m_shownIndicator = indicators[0].toString();
    m_hiddenIndicator = indicators[1].toString();

    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QVERIFY(showPage());
    QStringList items;
    backend.addView3DBundle(boxBundle({u"Ящик"_s, u"Второй ящик"_s}), QUuid::fromString(m_part),
                            [&items](const std::vector<QUuid> &uids) {
                                for (const QUuid &uid : uids)
                                    items << uid.toString();
                            });
    QTRY_COMPARE_WITH_TIMEOUT(items.size(), 2, GuiSite::WaitMs);
    m_box = items[0];
    m_secondBox = items[1];
    QObject *model = m_site->shell()
                             .engine()
                             ->rootContext()
                             ->contextProperty(u"view3DItemsListModel"_s)
                             .value<QObject *>();
    // A change is made on the client's own rows: the new items must have arrived there.
    for (const QString &uid : {m_box, m_secondBox})
        QTRY_VERIFY_WITH_TIMEOUT(
                inScreen(u"view3DItemsListModel.getIndexByUid(\"%1\")"_s.arg(uid)).toInt() >= 0,
                GuiSite::WaitMs);
    QMetaObject::invokeMethod(
            model, "change", Q_ARG(QString, m_box),
            Q_ARG(QVariantMap, (QVariantMap{{u"position"_s, QVector3D(-2, 1, 0)}})));
    QMetaObject::invokeMethod(
            model, "change", Q_ARG(QString, m_secondBox),
            Q_ARG(QVariantMap, (QVariantMap{{u"position"_s, QVector3D(2, 1, 0)}})));

    // The one camera point is the test's own: a case needs the other part without any, and
    // the site's own go.
    QTRY_VERIFY_WITH_TIMEOUT(!backend.cache().view3DCameraPoints().empty(), GuiSite::WaitMs);
    backend.removeView3DCameraPoints(backend.cache().view3DCameraPoints());
    QTRY_VERIFY_WITH_TIMEOUT(backend.cache().view3DCameraPoints().empty(), GuiSite::WaitMs);
    using Point = Model::View3DCameraPoint;
    const Point point(QUuid(), QUuid::fromString(m_part), u"Обзор"_s, 0, 0, 0, 12, 55, -90, 1, 300,
                      0, 89, -180, 180, 60, 1, false, {},
                      {QUuid::fromString(m_manualZone), QUuid::fromString(m_zoneThere)},
                      {{indicators[0], u"Сейчас "_s, u" °C"_s, QString()},
                       {indicators[1], QString(), QString(), QString()}},
                      {{QUuid::fromString(m_button), QString(), u"Свет"_s}}, QUuid());
    std::vector<QUuid> added;
    backend.addView3DCameraPoints({point},
                                  [&added](const std::vector<QUuid> &uids) { added = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(int(added.size()), 1, GuiSite::WaitMs);
    m_point = added[0].toString();
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(serverItem(m_secondBox).value(u"x"_s).toDouble() - 2) < 1e-6,
                             GuiSite::WaitMs);
}

void tst_View3DInputOnSite::init()
{
    if (m_site->evaluate(u"nav.currentLink"_s).toString() != u"3dview"_s)
        QVERIFY(showPage());
    setEditing(false);
    inScreen(u"views.forEach(view => view.deselectAll())"_s);
    inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_point));
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), m_part, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"cameraSelector.selectedCamera.uid"_s).toString(), m_point,
                              GuiSite::WaitMs);
    resetView();
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(camera()->property("distance").toDouble() - 12) < 1e-6,
                             GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(camera()->property("yawDegrees").toDouble() + 90) < 1e-6,
                             GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().cache().view3DBundle().items.size() >= 2,
                             GuiSite::WaitMs);
    m_site->waitForFrame();
}

void tst_View3DInputOnSite::orbitPanWheelAndGlideBack()
{
    QObject *cam = camera();
    const double width = inScreen(u"mouseHandler.width"_s).toDouble();
    const QPoint centre = handlerCentre();

    // Orbit: the left button dragged 90 px to the left turns yaw up by 90 / width · 180.
    QTest::mousePress(m_site->window(), Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY2(cam->property("activeUserInput").toBool(),
             qPrintable(u"the press did not reach the 3D handler (page stack busy: %1)"_s.arg(
                     m_site->evaluate(u"mainWindow.pageStack.busy"_s).toString())));
    move(centre - QPoint(90, 0));
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier, centre - QPoint(90, 0));
    QVERIFY(!cam->property("activeUserInput").toBool());
    QVERIFY(std::abs(cam->property("yawDegrees").toDouble() - (-90 + 90 / width * 180)) < 1e-3);

    // Pan: the right button moves the view centre while held; the release glides it back to
    // the point's target.
    QTest::mousePress(m_site->window(), Qt::RightButton, Qt::NoModifier, centre);
    move(centre - QPoint(0, 60));
    const QVector3D panned = cam->property("viewCenter").value<QVector3D>();
    QVERIFY2(panned.length() > 0.5, qPrintable(QString::number(panned.length())));
    QCOMPARE(panned.z(), 0.0f);
    QTest::mouseRelease(m_site->window(), Qt::RightButton, Qt::NoModifier, centre - QPoint(0, 60));
    QTRY_VERIFY_WITH_TIMEOUT(cam->property("viewCenter").value<QVector3D>().length() < 1e-4,
                             GuiSite::WaitMs);

    // The mode buttons at the top right: a click on the pan button makes the left button
    // pan.
    QObject *buttons = screenObject(u"viewControlButtons"_s);
    QCOMPARE(buttons->property("width").toDouble(), 48.0);
    QCOMPARE(buttons->property("height").toDouble(), 144.0);
    m_site->click(m_site->item<QQuickItem>(u"view3DModeButton1"_s));
    QTRY_COMPARE_WITH_TIMEOUT(buttons->property("button").toInt(), 1, GuiSite::WaitMs);
    const double yawBefore = cam->property("yawDegrees").toDouble();
    QTest::mousePress(m_site->window(), Qt::LeftButton, Qt::NoModifier, centre);
    move(centre - QPoint(0, 60));
    QVERIFY(cam->property("viewCenter").value<QVector3D>().length() > 0.5);
    QCOMPARE(cam->property("yawDegrees").toDouble(), yawBefore);
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier, centre - QPoint(0, 60));
    m_site->click(m_site->item<QQuickItem>(u"view3DModeButton0"_s));
    QTRY_COMPARE_WITH_TIMEOUT(buttons->property("button").toInt(), 0, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(cam->property("viewCenter").value<QVector3D>().length() < 1e-4,
                             GuiSite::WaitMs);

    // Wheel: a step in comes 1.5 closer and stays (inside the point's range).
    wheel(centre, 120);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(cam->property("distance").toDouble() - 10.5) < 1e-6,
                             GuiSite::WaitMs);

    // With the range ending at 12, a step out goes to 13.5 and glides back to 12.
    inScreen(u"view3DCameraPointsListModel.change(\"%1\", { maxDistance: 12 })"_s.arg(m_point));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"cameraSelector.selectedCamera.maxDistance"_s).toDouble(),
                              12.0, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(cam->property("distance").toDouble() - 12) < 1e-6,
                             GuiSite::WaitMs);
    wheel(centre, -120);
    QVERIFY2(cam->property("distance").toDouble() > 12.5,
             qPrintable(cam->property("distance").toString()));
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(cam->property("distance").toDouble() - 12) < 1e-6,
                             GuiSite::WaitMs);
    inScreen(u"view3DCameraPointsListModel.change(\"%1\", { maxDistance: 300 })"_s.arg(m_point));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"cameraSelector.selectedCamera.maxDistance"_s).toDouble(),
                              300.0, GuiSite::WaitMs);
}

void tst_View3DInputOnSite::clickSelectsDragDoesNot_data()
{
    QTest::addColumn<int>("travel");
    QTest::addColumn<bool>("selects");
    QTest::addRow("11 px") << 11 << true;
    QTest::addRow("12 px") << 12 << false;
}

void tst_View3DInputOnSite::clickSelectsDragDoesNot()
{
    QFETCH(int, travel);
    QFETCH(bool, selects);
    setEditing(true);
    // The camera may still glide from the case before: pressed once the box stands still.
    QPoint onBox;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 const QPoint before = windowPoint({-2, 1, 1});
                                 if (!m_site->waitForFrame())
                                     return false;
                                 onBox = windowPoint({-2, 1, 1});
                                 return onBox == before
                                        && pickAt(onBox) == u"item3DMesh|"_s + m_box;
                             }()),
                             GuiSite::WaitMs);
    QTest::mousePress(m_site->window(), Qt::LeftButton, Qt::NoModifier, onBox);
    move(onBox + QPoint(travel, 0));
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier,
                        onBox + QPoint(travel, 0));
    if (selects)
        QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"items3DView.selectedCount"_s).toInt(), 1,
                                  GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(inScreen(u"items3DView.selectedCount"_s).toInt(), selects ? 1 : 0);
    if (selects)
        QCOMPARE(inScreen(u"items3DView.selectedItems[0].uid"_s).toString(), m_box);
    resetView();
}

void tst_View3DInputOnSite::gizmoArrowMovesAlongX()
{
    setEditing(true);
    inScreen(u"selectModel(\"%1\")"_s.arg(m_box));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"gizmo.attachments.length"_s).toInt(), 1, GuiSite::WaitMs);
    m_site->waitForFrame();
    m_site->waitForFrame();
    const QVariantMap before = serverItem(m_box);
    QCOMPARE(before.value(u"x"_s).toDouble(), -2.0);

    // The same drag plain, with Control and with Shift: 1, 1/10 and 1/100 of the move.
    const std::vector<std::pair<Qt::KeyboardModifiers, double>> drags{
            {Qt::NoModifier, 1}, {Qt::ControlModifier, 0.1}, {Qt::ShiftModifier, 0.01}};
    double plain = 0;
    double x = before.value(u"x"_s).toDouble();
    for (const auto &[modifiers, share] : drags) {
        QPoint grip;
        QTRY_VERIFY_WITH_TIMEOUT((grip = pointOnHandle(u"gizmoX"_s)).x() >= 0, GuiSite::WaitMs);
        QTest::mousePress(m_site->window(), Qt::LeftButton, modifiers, grip);
        QCOMPARE(inScreen(u"mouseHandler.handleMode"_s).toInt(), 2); // GizmoX
        QTest::mouseEvent(QTest::MouseMove, m_site->window(), Qt::NoButton, modifiers,
                          grip + QPoint(80, 0));
        // Nothing reaches the server while the arrow is dragged.
        QCOMPARE(serverItem(m_box).value(u"x"_s).toDouble(), x);
        QTest::mouseRelease(m_site->window(), Qt::LeftButton, modifiers, grip + QPoint(80, 0));
        QVariantMap after;
        QTRY_VERIFY_WITH_TIMEOUT((after = serverItem(m_box), after.value(u"x"_s).toDouble() != x),
                                 GuiSite::WaitMs);
        const double moved = after.value(u"x"_s).toDouble() - x;
        if (share == 1) {
            plain = moved;
            QVERIFY2(std::abs(plain) > 0.5, qPrintable(QString::number(plain)));
        } else {
            QVERIFY2(std::abs(moved - plain * share) < std::abs(plain * share) * 0.05,
                     qPrintable(QString::number(moved) + u" of "_s + QString::number(plain)));
        }
        // Only x changes.
        QCOMPARE(after.value(u"y"_s).toDouble(), before.value(u"y"_s).toDouble());
        QCOMPARE(after.value(u"z"_s).toDouble(), before.value(u"z"_s).toDouble());
        QCOMPARE(after.value(u"rotation_w"_s).toDouble(), before.value(u"rotation_w"_s).toDouble());
        QCOMPARE(after.value(u"scale_x"_s).toDouble(), before.value(u"scale_x"_s).toDouble());
        x = after.value(u"x"_s).toDouble();
        QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"items3DView.selectedItems[0].position.x"_s).toDouble(),
                                  x, GuiSite::WaitMs);
        m_site->waitForFrame();
    }
    inScreen(u"view3DItemsListModel.change(\"%1\", { position: Qt.vector3d(-2, 1, 0) })"_s.arg(
            m_box));
    QTRY_COMPARE_WITH_TIMEOUT(serverItem(m_box).value(u"x"_s).toDouble(), -2.0, GuiSite::WaitMs);
    resetView();
}

// A pin moved by the gizmo stays bound to the point's target at the server: a later change
// of the target from another client moves it there, and so does one from the edit drawer.
void tst_View3DInputOnSite::movedPinFollowsTheServer()
{
    QObject *pin = selectAlone(u"selectCamera"_s, m_point);
    QVERIFY(pin);
    const auto pinX = [pin] { return pin->property("position").value<QVector3D>().x(); };
    const double before = serverRecord(u"view_3d_camera_points"_s, m_point)
                                  .value(u"target_x"_s)
                                  .toDouble();
    QCOMPARE(pinX(), float(before));
    m_site->waitForFrame();
    m_site->waitForFrame();

    // Dragged along x by its arrow: the server takes the move and the pin stands there.
    QPoint grip;
    QTRY_VERIFY_WITH_TIMEOUT((grip = pointOnHandle(u"gizmoX"_s)).x() >= 0, GuiSite::WaitMs);
    QTest::mousePress(m_site->window(), Qt::LeftButton, Qt::NoModifier, grip);
    QCOMPARE(inScreen(u"mouseHandler.handleMode"_s).toInt(), 2); // GizmoX
    // In steps, as a hand moves: the handler may take the first move as its new start.
    for (int step = 1; step <= 5; ++step)
        move(grip + QPoint(16 * step, 0));
    QVERIFY(pin->property("held").toBool());
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(80, 0));
    double moved = before;
    QTRY_VERIFY_WITH_TIMEOUT((moved = serverRecord(u"view_3d_camera_points"_s, m_point)
                                              .value(u"target_x"_s)
                                              .toDouble(),
                              std::abs(moved - before) > 0.5),
                             GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(pinX() - moved) < 1e-4, GuiSite::WaitMs);

    // Another client moves the target: the pin follows.
    Model::View3DCameraPoint point;
    for (const Model::View3DCameraPoint &cached : m_site->communicator().cache().view3DCameraPoints()) {
        if (cached.uid == QUuid::fromString(m_point))
            point = cached;
    }
    QCOMPARE(point.uid, QUuid::fromString(m_point));
    point.targetX = moved + 2.5;
    const std::optional<QVariantMap> reply = m_site->api(
            u"POST"_s, u"view_3d_camera_points"_s,
            JsonAPI::View3DCameraPoint::toVariant(point));
    QVERIFY(reply && !reply->contains(u"errors"_s));
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(pinX() - (moved + 2.5)) < 1e-4, GuiSite::WaitMs);

    // The target set back as the edit drawer sets it: the pin goes back too.
    inScreen(u"view3DCameraPointsListModel.change(\"%1\", { targetX: %2 })"_s.arg(m_point).arg(before));
    QTRY_COMPARE_WITH_TIMEOUT(serverRecord(u"view_3d_camera_points"_s, m_point)
                                      .value(u"target_x"_s)
                                      .toDouble(),
                              before, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(pinX() - before) < 1e-4, GuiSite::WaitMs);
    resetView();
}

// A model moved by the gizmo whose move the server refuses goes back to where the server
// has it, and the operator is told why; the server still holds the place before the drag.
void tst_View3DInputOnSite::refusedModelMoveGoesBack()
{
    // The server's store of 3D items refuses every change from now on.
    const QString dataFolder = m_site->shell().embeddedServers()->dataFolder(
            m_site->shell().demoInstances().value(0));
    QVERIFY(!dataFolder.isEmpty());
    QString storeFile;
    for (QDirIterator it(dataFolder, {u"view3ditems_storage.sqlite"_s}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        storeFile = it.next();
    QVERIFY2(!storeFile.isEmpty(), qPrintable(dataFolder));
    const SqliteFile store(storeFile);
    QVERIFY(store.exec(u"CREATE TRIGGER refuse_item_changes BEFORE UPDATE ON ViewItems3D"
                       " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"_s));
    const auto dropTrigger = qScopeGuard(
            [&store] { store.exec(u"DROP TRIGGER IF EXISTS refuse_item_changes"_s); });

    QObject *node = selectAlone(u"selectModel"_s, m_box);
    QVERIFY(node);
    const auto nodeX = [node] { return node->property("position").value<QVector3D>().x(); };
    const double before = serverItem(m_box).value(u"x"_s).toDouble();
    QCOMPARE(nodeX(), float(before));

    // Where the gizmo puts it while it drags.
    QPoint grip;
    QVERIFY(dragAlongX(node, before, &grip));
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(80, 0));

    // Refused: the operator reads why, and the model stands where the server has it.
    QObject *popup = m_site->evaluate(u"errorPopup"_s).value<QObject *>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QVERIFY(!m_site->text(u"errorPopupText"_s).isEmpty());
    QTRY_VERIFY2(std::abs(nodeX() - before) < 1e-4, qPrintable(QString::number(nodeX())));
    QCOMPARE(serverItem(m_box).value(u"x"_s).toDouble(), before);
    // The gizmo stands on it again.
    QTRY_VERIFY2(inScreen(u"gizmo.attachmentCenter.minus(gizmo.attachments[0].scenePosition)"
                          ".length() < 1e-4"_s)
                         .toBool(),
                 qPrintable(inScreen(u"String(gizmo.attachmentCenter)"_s).toString()));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"View3DRefusedMove"_s).isEmpty());
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!popup->property("visible").toBool());
    // With the message read, the model stands at its place beside the gizmo.
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"View3DRefusedMoveBack"_s).isEmpty());
    resetView();
}

void tst_View3DInputOnSite::editingLeftMidDragDropsTheMove_data()
{
    QTest::addColumn<bool>("pin"); // a camera point's pin, else a model
    QTest::addRow("model") << false;
    QTest::addRow("camera pin") << true;
}

// Editing left while the gizmo drags (the edit-mode button tapped with the other hand on a
// touch screen, the mouse still held): the drag ends without a release of the gizmo, so
// nothing is stored, and what was dragged goes back at once to where the server has it and
// follows the server again.
void tst_View3DInputOnSite::editingLeftMidDragDropsTheMove()
{
    QFETCH(bool, pin);
    const QString uid = pin ? m_point : m_box;
    const auto serverX = [&] {
        return pin ? serverRecord(u"view_3d_camera_points"_s, m_point).value(u"target_x"_s).toDouble()
                   : serverItem(m_box).value(u"x"_s).toDouble();
    };
    // As another client or the edit dialog moves it.
    const auto moveAtTheServer = [&](double x) {
        if (pin)
            inScreen(u"view3DCameraPointsListModel.change(\"%1\", { targetX: %2 })"_s.arg(uid).arg(x));
        else
            inScreen(u"view3DItemsListModel.change(\"%1\", { position: Qt.vector3d(%2, 1, 0) })"_s
                             .arg(uid)
                             .arg(x));
    };
    QObject *node = selectAlone(pin ? u"selectCamera"_s : u"selectModel"_s, uid);
    QVERIFY(node);
    const auto nodeX = [node] { return node->property("position").value<QVector3D>().x(); };
    const double before = serverX();
    QCOMPARE(nodeX(), float(before));

    QPoint grip;
    QVERIFY(dragAlongX(node, before, &grip));

    QObject *shop = m_site->evaluate(u"shopController"_s).value<QObject *>();
    QVERIFY(shop);
    QVERIFY(tap(*m_site, actionButton(*m_site, u"editModeAction"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(!shop->property("isEditingEnabled").toBool(), GuiSite::WaitMs);
    // Still pressed: it is back already.
    QTRY_VERIFY2_WITH_TIMEOUT(std::abs(nodeX() - before) < 1e-4,
                              qPrintable(u"it stays at x %1, the server has it at %2"_s
                                                 .arg(nodeX())
                                                 .arg(before)),
                              GuiSite::WaitMs);
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(80, 0));
    QCOMPARE(inScreen(u"mouseHandler.handleMode"_s).toInt(), 0); // None
    QVERIFY(!node->property("held").toBool());
    QCOMPARE(serverX(), before);
    QCOMPARE(nodeX(), float(before));

    moveAtTheServer(before - 1);
    QTRY_COMPARE_WITH_TIMEOUT(serverX(), before - 1, GuiSite::WaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(std::abs(nodeX() - (before - 1)) < 1e-4,
                              qPrintable(QString::number(nodeX())), GuiSite::WaitMs);
    if (!pin) {
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"View3DEditingLeftMidDrag"_s).isEmpty());
    }
    moveAtTheServer(before);
    QTRY_COMPARE_WITH_TIMEOUT(serverX(), before, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(nodeX() - before) < 1e-4, GuiSite::WaitMs);
    resetView();
}

void tst_View3DInputOnSite::dragPastTheEdgeWarpsThePointer()
{
    const double width = inScreen(u"mouseHandler.width"_s).toDouble();
    const double height = inScreen(u"mouseHandler.height"_s).toDouble();
    const QPoint centre = handlerCentre();
    QTest::mousePress(m_site->window(), Qt::LeftButton, Qt::NoModifier, centre);
    // At the right edge: the pointer goes to x 1 of the handler, at the same height.
    const QPoint edge = handlerPoint(width - 1, height / 2);
    move(edge);
    const QPoint warped = m_site->window()->mapToGlobal(handlerPoint(1, height / 2));
    // The display server under the test reports the pointer's height with an offset of its
    // own; the warp is horizontal, so its x is what counts. (What the move after a warp does
    // is the handler's arithmetic, tested without a site.)
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos().x(), warped.x(), GuiSite::WaitMs);
    QTest::mouseRelease(m_site->window(), Qt::LeftButton, Qt::NoModifier, edge);
    resetView();
}

void tst_View3DInputOnSite::addCameraStoresTheView()
{
    setEditing(true);
    inScreen(u"camera.setYaw(-60); camera.setPitch(40); camera.setDistance(15);"
             " camera.setViewCenter(Qt.vector3d(1, 2, 0))"_s);
    auto *addButton = qobject_cast<QQuickItem *>(screenObject(u"addButton"_s));
    QVERIFY(addButton);
    QTRY_VERIFY_WITH_TIMEOUT(addButton->isVisible(), GuiSite::WaitMs);
    m_site->click(addButton);
    QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"shopMenu.opened"_s).toBool(), GuiSite::WaitMs);
    QQuickItem *entry = m_site->item<QQuickItem>(u"view3DAddCameraEntry"_s);
    QVERIFY(entry);
    const QStringList before = [this] {
        QStringList uids;
        for (const Model::View3DCameraPoint &point :
             m_site->communicator().cache().view3DCameraPoints())
            uids << point.uid.toString();
        return uids;
    }();
    m_site->click(entry);

    // Selected as the only object, and made the active point.
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"camerasView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    const QString added = inScreen(u"camerasView.selectedItems[0].uid"_s).toString();
    QVERIFY(!before.contains(added));
    QCOMPARE(inScreen(u"items3DView.selectedCount + zonesView.selectedCount"_s).toInt(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"cameraSelector.selectedCamera.uid"_s).toString(), added,
                              GuiSite::WaitMs);
    // At the server: the view that was shown.
    const QVariantMap stored = serverRecord(u"view_3d_camera_points"_s, added);
    QCOMPARE(stored.value(u"part_uid"_s).toString(), m_part);
    QCOMPARE(stored.value(u"yaw"_s).toDouble(), -60.0);
    QCOMPARE(stored.value(u"pitch"_s).toDouble(), 40.0);
    QCOMPARE(stored.value(u"distance"_s).toDouble(), 15.0);
    QCOMPARE(stored.value(u"target_x"_s).toDouble(), 1.0);
    QCOMPARE(stored.value(u"target_y"_s).toDouble(), 2.0);
    QCOMPARE(stored.value(u"target_z"_s).toDouble(), 0.0);

    inScreen(u"view3DCameraPointsListModel.remove([\"%1\"], null)"_s.arg(added));
    QTRY_VERIFY_WITH_TIMEOUT(serverRecord(u"view_3d_camera_points"_s, added).isEmpty(),
                             GuiSite::WaitMs);
}

void tst_View3DInputOnSite::addModelsFromTheFileDialog()
{
    // The dialog remembers the folder of the last file added for the screen's lifetime: the
    // screen is made anew, as the operator first meets it.
    m_site->evaluate(u"nav.clear()"_s);
    QVERIFY(showPage());
    TARVIK_STEP(init());
    QCOMPARE(inScreen(u"meshItemDialog.lastFolder"_s).toString(), QString());
    setEditing(true);
    QStringList files;
    for (const QString &name : {u"один"_s, u"два"_s, u"три"_s}) {
        const QString path = m_files.filePath(name + u".tk3da"_s);
        QVERIFY(writeFile(path, boxBundle({u"Ящик "_s + name})));
        files << path;
    }
    const QStringList before = clientItemUids();

    // The menu's entry opens Qt Quick Dialogs' own dialog, in the download folder at first
    // (which the dialog shows only when it exists).
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(downloads));
    QQuickItem *addButton = qobject_cast<QQuickItem *>(screenObject(u"addButton"_s));
    m_site->click(addButton);
    QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"shopMenu.opened"_s).toBool(), GuiSite::WaitMs);
    m_site->click(m_site->item<QQuickItem>(u"view3DAddModelEntry"_s));
    QObject *dialog = screenObject(u"meshItemDialog"_s);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("visible").toBool(), GuiSite::WaitMs);
    QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList{u"ЗD модели (*.tk3da)"_s});
    QCOMPARE(dialog->property("nameFilters").toStringList().first().at(0), QChar(0x0417));
    QCOMPARE(dialog->property("currentFolder").toUrl().toLocalFile(), downloads);
    // The file is chosen in the dialog's own window (Qt's QML implementation under Xvfb),
    // then accepted.
    QObject *impl = nullptr;
    for (QObject *child : m_site->window()->findChildren<QObject *>()) {
        if (child->inherits("QQuickFileDialogImpl") && child->property("visible").toBool())
            impl = child;
    }
    QVERIFY(impl);
    impl->setProperty("selectedFile", QUrl::fromLocalFile(files[0]));
    QMetaObject::invokeMethod(dialog, "accept");
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"items3DView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    const QString first = inScreen(u"items3DView.selectedItems[0].uid"_s).toString();
    QVERIFY(!before.contains(first));
    QCOMPARE(serverItem(first).value(u"name"_s).toString(), u"Ящик один"_s);
    QCOMPARE(serverItem(first).value(u"part_uid"_s).toString(), m_part);
    QCOMPARE(QUrl(dialog->property("lastFolder").toString()).toLocalFile(), m_files.path());

    // Three files chosen at once, as the dialog hands them over: three uploads; the last
    // answer's item stays selected.
    inScreen(u"addBundles([%1])"_s.arg(
            u"Qt.resolvedUrl(\"%1\"), Qt.resolvedUrl(\"%2\"), "
            u"Qt.resolvedUrl(\"%3\")"_s.arg(QUrl::fromLocalFile(files[0]).toString(),
                                            QUrl::fromLocalFile(files[1]).toString(),
                                            QUrl::fromLocalFile(files[2]).toString())));
    QTRY_COMPARE_WITH_TIMEOUT(clientItemUids().size(), before.size() + 4, GuiSite::WaitMs);
    QStringList names;
    for (const QString &uid : clientItemUids()) {
        if (!before.contains(uid))
            names << serverItem(uid).value(u"name"_s).toString();
    }
    names.sort();
    QCOMPARE(names, (QStringList{u"Ящик два"_s, u"Ящик один"_s, u"Ящик один"_s, u"Ящик три"_s}));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"items3DView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);

    // A file that is no bundle, and one that is not there: the operator is told.
    const QString broken = m_files.filePath(u"broken.tk3da"_s);
    QVERIFY(writeFile(broken, "not a bundle"));
    inScreen(u"addBundles([Qt.resolvedUrl(\"%1\")])"_s.arg(QUrl::fromLocalFile(broken).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(snackbarText(), u"Не удалось добавить 3D объект"_s, GuiSite::WaitMs);
    // The server says why, in the central report, which the operator reads and closes.
    QTRY_VERIFY_WITH_TIMEOUT(shownItem(m_site->window()->contentItem(), u"errorPopupOk"_s),
                             GuiSite::WaitMs);
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"View3DBundleRefused"_s).isEmpty());
    QVERIFY(closeCentralReport(*m_site, u"ZIP"_s));
    // Once that message has gone, the missing file brings its own once its read has failed.
    QTRY_COMPARE_WITH_TIMEOUT(snackbarText(), QString(), GuiSite::WaitMs);
    inScreen(u"addBundles([Qt.resolvedUrl(\"%1\")])"_s.arg(
            QUrl::fromLocalFile(m_files.filePath(u"missing.tk3da"_s)).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(snackbarText(), u"Не удалось добавить 3D объект"_s,
                              GuiSite::WaitMs);
    // Neither added nor selected anything.
    QCOMPARE(clientItemUids().size(), before.size() + 4);
    QCOMPARE(inScreen(u"items3DView.selectedCount"_s).toInt(), 1);

    QStringList addedUids;
    for (const QString &uid : clientItemUids()) {
        if (!before.contains(uid))
            addedUids << u"\""_s + uid + u"\""_s;
    }
    inScreen(u"view3DItemsListModel.remove([%1], null)"_s.arg(addedUids.join(u',')));
    QTRY_COMPARE_WITH_TIMEOUT(clientItemUids().size(), before.size(), GuiSite::WaitMs);
}

void tst_View3DInputOnSite::removeAsksThenRemovesZoneAndModel()
{
    setEditing(true);
    const QString bundle = m_files.filePath(u"doomed.tk3da"_s);
    QVERIFY(writeFile(bundle, boxBundle({u"Лишний ящик"_s})));
    inScreen(u"addBundles([Qt.resolvedUrl(\"%1\")])"_s.arg(QUrl::fromLocalFile(bundle).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"items3DView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    const QString model = inScreen(u"items3DView.selectedItems[0].uid"_s).toString();

    // A new zone: 96 by 96 in the shown part, then the only selected object.
    inScreen(u"addZone()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"items3DView.selectedCount"_s).toInt(), 0);
    const QString zone = inScreen(u"zonesView.selectedItems[0].uid"_s).toString();
    const QVariantMap stored = serverRecord(u"zones"_s, zone);
    QCOMPARE(stored.value(u"part_uid"_s).toString(), m_part);
    QCOMPARE(stored.value(u"width"_s).toDouble(), 96.0);
    QCOMPARE(stored.value(u"height"_s).toDouble(), 96.0);

    inScreen(u"selectModel(\"%1\")"_s.arg(model));
    QCOMPARE(inScreen(u"removeEnabled && !editEnabled"_s).toBool(), true);
    inScreen(u"removeSelected()"_s);
    QObject *confirmation = m_site->object<QObject>(u"confirmationDialog"_s);
    QVERIFY(confirmation);
    QTRY_VERIFY_WITH_TIMEOUT(confirmation->property("opened").toBool(), GuiSite::WaitMs);
    QCOMPARE(confirmation->property("text").toString(), u"Удалить выделенные объекты?"_s);
    QQuickItem *accept = confirmation->property("positiveButton").value<QQuickItem *>();
    QCOMPARE(accept->property("text").toString(), u"Удалить"_s);
    m_site->click(accept);
    QTRY_VERIFY_WITH_TIMEOUT(serverRecord(u"zones"_s, zone).isEmpty(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(serverItem(model).isEmpty(), GuiSite::WaitMs);
    QVERIFY(!serverItem(m_box).isEmpty());
}

void tst_View3DInputOnSite::itemEditKeepsTheRotation()
{
    const QQuaternion quarter = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    inScreen(u"view3DItemsListModel.change(\"%1\", { rotation: Qt.quaternion(%2, %3, %4, %5) })"_s
                     .arg(m_secondBox)
                     .arg(quarter.scalar())
                     .arg(quarter.x())
                     .arg(quarter.y())
                     .arg(quarter.z()));
    QTRY_VERIFY_WITH_TIMEOUT(
            std::abs(serverItem(m_secondBox).value(u"rotation_z"_s).toDouble() - quarter.z())
                    < 1e-6,
            GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
            std::abs(inScreen(u"view3DItemsListModel.getByUid(\"%1\").rotationZ"_s.arg(m_secondBox))
                             .toDouble()
                     - quarter.z())
                    < 1e-6,
            GuiSite::WaitMs);
    QObject *content = openItemEdit(m_secondBox);
    QVERIFY(content);
    QObject *dialog = screenObject(u"view3DItemEdit"_s);
    const auto field = [this, content](const QString &row, int index) {
        return m_site->evaluate(u"%1.fields[%2]"_s.arg(row).arg(index), content).value<QObject *>();
    };
    const QList<double> shown{field(u"rotationFields"_s, 0)->property("value").toDouble(),
                              field(u"rotationFields"_s, 1)->property("value").toDouble(),
                              field(u"rotationFields"_s, 2)->property("value").toDouble()};
    QVERIFY2(std::abs(shown[0]) < 1e-3 && std::abs(shown[1]) < 1e-3
                     && std::abs(shown[2] - 90) < 1e-3,
             qPrintable(u"%1 %2 %3"_s.arg(shown[0]).arg(shown[1]).arg(shown[2])));
    QCOMPARE(field(u"rotationFields"_s, 2)->property("text").toString(), u"90"_s);
    QCOMPARE(field(u"positionFields"_s, 0)->property("value").toDouble(), 2.0);
    QCOMPARE(content->property("nameField").value<QObject *>()->property("text").toString(),
             u"Второй ящик"_s);
    m_site->waitForFrame();
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"View3DItemEdit"_s).isEmpty());

    // "Ок" with only the name typed anew: the same rotation, position, scale and opacity
    // reach the server. The dialog sends every field in one request, so the new name at the
    // server is what shows that the request has come.
    const QVariantMap before = serverItem(m_secondBox);
    auto *name = content->property("nameField").value<QQuickItem *>();
    QVERIFY(name);
    m_site->click(name);
    QTRY_VERIFY_WITH_TIMEOUT(name->hasActiveFocus(), GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    const QString renamed = u"Повёрнутый ящик"_s;
    m_site->typeText(renamed);
    QCOMPARE(name->property("text").toString(), renamed);
    QQuickItem *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok->isEnabled());
    m_site->click(ok);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("opened").toBool(), GuiSite::WaitMs);
    QVariantMap after;
    QTRY_COMPARE_WITH_TIMEOUT((after = serverItem(m_secondBox), after.value(u"name"_s).toString()),
                              renamed, GuiSite::WaitMs);
    for (const QString &key :
         {u"rotation_w"_s, u"rotation_x"_s, u"rotation_y"_s, u"rotation_z"_s, u"x"_s, u"y"_s,
          u"z"_s, u"scale_x"_s, u"scale_y"_s, u"scale_z"_s, u"opacity"_s})
        QVERIFY2(std::abs(after.value(key).toDouble() - before.value(key).toDouble()) < 1e-5,
                 qPrintable(u"%1: %2 after %3"_s.arg(key, after.value(key).toString(),
                                                     before.value(key).toString())));

    // Its own name again for the cases after.
    inScreen(u"view3DItemsListModel.change(\"%1\", { name: \"%2\" })"_s.arg(
            m_secondBox, before.value(u"name"_s).toString()));
    QTRY_COMPARE_WITH_TIMEOUT(serverItem(m_secondBox).value(u"name"_s).toString(),
                              before.value(u"name"_s).toString(), GuiSite::WaitMs);
}

// Station B renames the item while its name is typed here; then the scene's store refuses
// every change of the items, as a full disk would: "Ок" leaves the dialog open with the typed
// name and the server's reason, the server keeps B's name, and no notice says that the save
// went over B's change. Once the store takes writes again, "Ок" saves the same edit, closes
// the dialog, and that notice comes.
void tst_View3DInputOnSite::refusedItemEditKeepsTheDialog()
{
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    const QString stored = serverItem(m_secondBox).value(u"name"_s).toString();
    QVERIFY(!stored.isEmpty());
    const QString typed = stored + u" отказ"_s;
    const QString elsewhere = stored + u" B"_s;
    const auto restore = qScopeGuard([&] {
        QMetaObject::invokeMethod(screenObject(u"view3DItemEdit"_s), "close");
        inScreen(u"view3DItemsListModel.change(\"%1\", { name: \"%2\" })"_s.arg(m_secondBox, stored));
        if (!QTest::qWaitFor([&] { return serverItem(m_secondBox).value(u"name"_s).toString() == stored; },
                             GuiSite::WaitMs))
            qWarning("the second box did not get its name back");
    });
    QObject *content = openItemEdit(m_secondBox);
    QVERIFY(content);
    QObject *dialog = screenObject(u"view3DItemEdit"_s);
    auto *name = content->property("nameField").value<QQuickItem *>();
    QVERIFY(name);
    m_site->click(name);
    QTRY_VERIFY_WITH_TIMEOUT(name->hasActiveFocus(), GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->typeText(typed);
    QCOMPARE(name->property("text").toString(), typed);
    QVariantMap entry = serverEntry(m_secondBox);
    QVariantMap attributes = entry.value(u"attributes"_s).toMap();
    attributes.insert(u"name"_s, elsewhere);
    entry.insert(u"attributes"_s, attributes);
    QVERIFY(m_site->api(u"POST"_s, u"view_3d_items"_s, QJsonDocument::fromVariant(entry).toVariant()));
    QObject *merge = content->findChild<QObject *>(u"fieldMerge"_s);
    QVERIFY(merge);
    QVERIFY2(QTest::qWaitFor([merge] { return !merge->property("clashes").toStringList().isEmpty(); },
                             GuiSite::WaitMs),
             "station B's name never reached the dialog");

    RefusedChanges refused(*m_site, u"ViewItems3D"_s, u"backend/view3ditems_storage.sqlite"_s);
    QVERIFY(refused.active());
    const qsizetype beforeSave = snacks.texts.size();
    QQuickItem *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok && ok->isEnabled());
    m_site->click(ok);
    TARVIK_STEP(refusalOf(dialog));
    QCOMPARE(dialog->property("item").value<QObject *>(), content);
    QCOMPARE(name->property("text").toString(), typed);
    QCOMPARE(serverItem(m_secondBox).value(u"name"_s).toString(), elsewhere);
    const auto savedOver = [&] {
        const QStringList told = snacks.texts.mid(beforeSave);
        return std::any_of(told.cbegin(), told.cend(), [](const QString &text) {
            return text.contains(u"сохранено вместо изменений другой станции"_s);
        });
    };
    QVERIFY2(!savedOver(), qPrintable(snacks.texts.mid(beforeSave).join(u" | "_s)));
    // The central report says it over the dialog too; the dialog stays once it is read.
    QVERIFY(closeCentralReport(*m_site));
    QVERIFY(dialog->property("opened").toBool());
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"View3DItemEditRefused"_s).isEmpty());

    QVERIFY(refused.lift());
    m_site->click(ok);
    QVERIFY(QTest::qWaitFor([dialog] { return !dialog->property("opened").toBool(); }, GuiSite::WaitMs));
    QCOMPARE(serverItem(m_secondBox).value(u"name"_s).toString(), typed);
    QVERIFY2(QTest::qWaitFor(savedOver, GuiSite::WaitMs), qPrintable(snacks.texts.mid(beforeSave).join(u" | "_s)));
}

void tst_View3DInputOnSite::itemEditBesideAnotherStation_data()
{
    QTest::addColumn<bool>("sameField");
    QTest::addRow("another field") << false;
    QTest::addRow("the same field") << true;
}

// Station B saves the second box with the field at that path of the item dialog's record
// changed alone, away from `value` (as the dialog's merge holds it), to another value the
// server takes: true once it did.
bool tst_View3DInputOnSite::changeItemAlone(const QString &path, const QVariant &value)
{
    QVariantMap entry = serverEntry(m_secondBox);
    QVariantMap attributes = entry.value(u"attributes"_s).toMap();
    const QString key = path.section(u'.', 0, 0);
    const double number = value.toDouble();
    const QString bareZone = QUuid::fromString(m_otherZoneHere).toString(QUuid::WithoutBraces);
    const QHash<QString, QString> scales{
            {u"scaleX"_s, u"scale_x"_s}, {u"scaleY"_s, u"scale_y"_s}, {u"scaleZ"_s, u"scale_z"_s}};
    if (key == u"opacity"_s) {
        // Within 0…1 whichever side it stands.
        attributes.insert(key, number > 0.5 ? number - 0.25 : number + 0.25);
    } else if (key == u"x"_s || key == u"y"_s || key == u"z"_s) {
        attributes.insert(key, number + 1);
    } else if (scales.contains(key)) {
        attributes.insert(scales.value(key), number + 0.5);
    } else if (key == u"rotation"_s) {
        // The one angle turned on, the others kept, as the dialog's rows show the turn.
        const QQuaternion turn(float(attributes.value(u"rotation_w"_s).toDouble()),
                               float(attributes.value(u"rotation_x"_s).toDouble()),
                               float(attributes.value(u"rotation_y"_s).toDouble()),
                               float(attributes.value(u"rotation_z"_s).toDouble()));
        QVector3D angles = turn.toEulerAngles();
        const int axis = QStringList{u"x"_s, u"y"_s, u"z"_s}.indexOf(path.section(u'.', 1));
        if (axis < 0)
            return false;
        angles[axis] += 10;
        const QQuaternion turned = QQuaternion::fromEulerAngles(angles);
        attributes.insert(u"rotation_w"_s, double(turned.scalar()));
        attributes.insert(u"rotation_x"_s, double(turned.x()));
        attributes.insert(u"rotation_y"_s, double(turned.y()));
        attributes.insert(u"rotation_z"_s, double(turned.z()));
    } else if (key == u"proxy"_s) {
        // Another zone of the demonstration site's part, or the first where it stands for
        // that one already.
        const bool onIt = QUuid::fromString(attributes.value(u"zone_proxy"_s).toString())
                          == QUuid::fromString(m_otherZoneHere);
        attributes.remove(u"button_proxy"_s);
        attributes.insert(u"zone_proxy"_s,
                          onIt ? QUuid::fromString(m_manualZone).toString(QUuid::WithoutBraces) : bareZone);
    } else if (key == u"useProxyColor"_s) {
        // The older spelling too, which a reader takes when the new one is missing.
        attributes.insert(u"use_proxy_color"_s, !value.toBool());
        attributes.insert(u"use_zone_colotr"_s, !value.toBool());
    } else if (key == u"pressActions"_s) {
        // The test's camera point, or none where it holds one already.
        const bool none = QJsonDocument::fromJson(value.toString().toUtf8()).array().isEmpty();
        attributes.insert(u"press_actions"_s,
                          none ? QVariantList{QVariantMap{
                                         {u"name"_s, u"set_camera"_s},
                                         {u"parameters"_s, QVariantMap{{u"camera"_s, m_point}}}}}
                               : QVariantList());
    } else {
        return false;
    }
    entry.insert(u"attributes"_s, attributes);
    const std::optional<QVariantMap> reply
            = m_site->api(u"POST"_s, u"view_3d_items"_s, QJsonDocument::fromVariant(entry).toVariant());
    if (!reply || reply->contains(u"errors"_s)) {
        qWarning().noquote() << "station B's change of" << path << "refused:"
                             << (reply ? QJsonDocument::fromVariant(*reply).toJson() : "no reply");
        return false;
    }
    return true;
}

// Two stations: A (this window) types the item's name in its dialog; B, the server's API
// client, saves the item with another name, or with each other field of the dialog changed
// alone in turn. The dialog takes in each of B's changes as it comes and keeps the name typed
// here; A's save writes the name alone and keeps everything B saved; where both named it A's
// name is stored and A is told, by the field's label.
void tst_View3DInputOnSite::itemEditBesideAnotherStation()
{
    QFETCH(bool, sameField);
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    const QVariantMap entry = serverEntry(m_secondBox);
    QVERIFY(!entry.isEmpty());
    const QVariantMap stored = entry.value(u"attributes"_s).toMap();
    const QString typed = stored.value(u"name"_s).toString() + u" A"_s;
    // The box as it was for the cases after, whatever this one left.
    const auto restore = qScopeGuard([&] {
        QMetaObject::invokeMethod(screenObject(u"view3DItemEdit"_s), "close");
        // A box left changed would fail the cases after for no fault of theirs: say so.
        m_site->api(u"POST"_s, u"view_3d_items"_s, QJsonDocument::fromVariant(entry).toVariant());
        const bool back = QTest::qWaitFor(
                [&] {
                    for (const Model::View3DItem &item : m_site->communicator().cache().view3DBundle().items) {
                        if (item.uid == QUuid::fromString(m_secondBox))
                            return item.name == stored.value(u"name"_s).toString() && item.proxyUid.isNull()
                                   && item.pressActions.empty();
                    }
                    return false;
                },
                GuiSite::WaitMs);
        if (!back)
            qWarning("the second box did not come back as it was");
    });

    QObject *content = openItemEdit(m_secondBox);
    QVERIFY(content);
    QObject *dialog = screenObject(u"view3DItemEdit"_s);
    QObject *merge = content->findChild<QObject *>(u"fieldMerge"_s);
    QVERIFY(merge);
    auto *name = content->property("nameField").value<QQuickItem *>();
    QVERIFY(name);
    m_site->click(name);
    QTRY_VERIFY_WITH_TIMEOUT(name->hasActiveFocus(), GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    m_site->typeText(typed);
    QCOMPARE(name->property("text").toString(), typed);

    // The notice names the item as the server holds it when it comes: by station B's name.
    const QString clash = u"3D объект «%1»: другая станция изменила то, что вы правите (Название). Ваши "
                          "изменения остались; сохранение запишет их вместо изменений другой станции."_s
                                  .arg(stored.value(u"name"_s).toString() + u" B"_s);
    if (sameField) {
        QVariantMap named = entry;
        QVariantMap attributes = stored;
        attributes.insert(u"name"_s, stored.value(u"name"_s).toString() + u" B"_s);
        named.insert(u"attributes"_s, attributes);
        const std::optional<QVariantMap> reply
                = m_site->api(u"POST"_s, u"view_3d_items"_s, QJsonDocument::fromVariant(named).toVariant());
        QVERIFY2(reply && !reply->contains(u"errors"_s),
                 reply ? QJsonDocument::fromVariant(*reply).toJson().constData() : "no reply");
        QVERIFY(snacks.waitFor(0, clash));
        QVERIFY(waitForShownMessage(clash));
        QVERIFY(!m_site->screenshot(u"View3DItemEditTwoStations"_s).isEmpty());
    } else {
        // Every field of the dialog's record but the name typed here.
        QVariantMap walked;
        const QStringList failures = EachField::takeEachField(
                *m_site, merge, [this](const QString &path, const QVariant &value) {
                    return changeItemAlone(path, value);
                }, {}, &walked);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n"_s)));
        QCOMPARE(walked.size() + 1, EachField::leaves(EachField::serverOf(merge)).size());
        QVERIFY(!m_site->screenshot(u"View3DItemEditEveryField"_s).isEmpty());
    }
    QCOMPARE(name->property("text").toString(), typed);

    const QVariantMap held = serverItem(m_secondBox);
    QQuickItem *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok->isEnabled());
    m_site->click(ok);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("opened").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(serverItem(m_secondBox).value(u"name"_s).toString(), typed, GuiSite::WaitMs);
    // The save wrote the name alone: every other attribute stays as B left it.
    const QStringList written = EachField::changedLeaves(held, serverItem(m_secondBox));
    QVERIFY2(written == QStringList{u"name"_s}, qPrintable(written.join(u", "_s)));
    QCOMPARE(snacks.texts.contains(clash), sameField);
}

void tst_View3DInputOnSite::itemEditThroughAnEvent_data()
{
    QTest::addColumn<QString>("event");
    QTest::addRow("another item saved") << u"another saved"_s;
    QTest::addRow("removed there") << u"removed there"_s;
    QTest::addRow("connection lost and back") << u"lost and back"_s;
}

// The item dialog open on a box of the case's own, its name typed, through what comes from
// elsewhere. Station B saves another box: the edit stays, and "Ок" writes the name alone onto
// this box and nothing onto the other. B removes this box: the dialog says it is gone and keeps
// every field as it was, "Ок" is refused with the dialog left open, the box is not made anew at
// the server and no other box changes. The connection lost and back with nothing sent: the
// edit stays, and once the connection is back "Ок" saves the name alone.
void tst_View3DInputOnSite::itemEditThroughAnEvent()
{
    QFETCH(QString, event);
    SnackRecorder snacks(m_site->object(u"snackbar"_s));
    QVERIFY(snacks.valid());
    QStringList added;
    m_site->communicator().addView3DBundle(boxBundle({u"Ящик случая"_s}), QUuid::fromString(m_part),
                                           [&added](const std::vector<QUuid> &uids) {
                                               for (const QUuid &uid : uids)
                                                   added << uid.toString();
                                           });
    QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, GuiSite::WaitMs);
    const QString box = added.front();
    const QString bareBox = QUuid::fromString(box).toString(QUuid::WithoutBraces);
    const QVariantMap otherEntry = serverEntry(m_box);
    const QVariantMap others{{m_box, otherEntry.value(u"attributes"_s)}, {m_secondBox, serverItem(m_secondBox)}};
    const auto restore = qScopeGuard([&] {
        QMetaObject::invokeMethod(screenObject(u"view3DItemEdit"_s), "close");
        if (!serverEntry(box).isEmpty())
            m_site->api(u"DELETE"_s, u"view_3d_items/"_s + bareBox);
        if (serverItem(m_box) != others.value(m_box).toMap())
            m_site->api(u"POST"_s, u"view_3d_items"_s, QJsonDocument::fromVariant(otherEntry).toVariant());
        if (!QTest::qWaitFor([&] { return serverEntry(box).isEmpty() && serverItem(m_box) == others.value(m_box).toMap(); },
                             GuiSite::WaitMs))
            qWarning("the case's box did not go, or the first box did not come back as it was");
    });
    QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"view3DItemsListModel.getIndexByUid(\"%1\")"_s.arg(box)).toInt() >= 0,
                             GuiSite::WaitMs);
    const QVariantMap held = serverItem(box);
    QVERIFY(!held.isEmpty());

    QObject *content = openItemEdit(box);
    QVERIFY(content);
    QObject *dialog = screenObject(u"view3DItemEdit"_s);
    QObject *merge = content->findChild<QObject *>(u"fieldMerge"_s);
    QVERIFY(merge);
    auto *name = content->property("nameField").value<QQuickItem *>();
    QVERIFY(name);
    m_site->click(name);
    QTRY_VERIFY_WITH_TIMEOUT(name->hasActiveFocus(), GuiSite::WaitMs);
    m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
    const QString typed = u"Ящик случая A"_s;
    m_site->typeText(typed);
    QCOMPARE(name->property("text").toString(), typed);
    const QVariantMap shown = m_site->evaluate(u"shownFields()"_s, content).toMap();
    const auto hasEdits = [merge] {
        QVariant edited;
        return QMetaObject::invokeMethod(merge, "hasEdits", Q_RETURN_ARG(QVariant, edited)) && edited.toBool();
    };
    QVERIFY(hasEdits());
    const qsizetype told = snacks.texts.size();
    QQuickItem *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok);
    const auto othersUnchanged = [&] {
        return serverItem(m_secondBox) == others.value(m_secondBox).toMap();
    };

    if (event == u"another saved"_s) {
        QVariantMap renamed = otherEntry;
        QVariantMap attributes = otherEntry.value(u"attributes"_s).toMap();
        const QString elsewhere = attributes.value(u"name"_s).toString() + u" B"_s;
        attributes.insert(u"name"_s, elsewhere);
        renamed.insert(u"attributes"_s, attributes);
        const std::optional<QVariantMap> reply
                = m_site->api(u"POST"_s, u"view_3d_items"_s, QJsonDocument::fromVariant(renamed).toVariant());
        QVERIFY2(reply && !reply->contains(u"errors"_s),
                 reply ? QJsonDocument::fromVariant(*reply).toJson().constData() : "no reply");
        QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"view3DItemsListModel.getByUid(\"%1\").name"_s.arg(m_box)).toString(),
                                  elsewhere, GuiSite::WaitMs);
        QVERIFY(m_site->waitForFrame());
        QCOMPARE(name->property("text").toString(), typed);
        QCOMPARE(m_site->evaluate(u"shownFields()"_s, content).toMap(), shown);
        QVERIFY(hasEdits());
        QVERIFY(!m_site->screenshot(u"View3DItemEditAnotherSaved"_s).isEmpty());
        QVERIFY(ok->isEnabled());
        m_site->click(ok);
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->property("opened").toBool(); }, GuiSite::WaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(serverItem(box).value(u"name"_s).toString(), typed, GuiSite::WaitMs);
        const QStringList written = EachField::changedLeaves(held, serverItem(box));
        QVERIFY2(written == QStringList{u"name"_s}, qPrintable(written.join(u", "_s)));
        QCOMPARE(serverItem(m_box).value(u"name"_s).toString(), elsewhere);
        QVERIFY(othersUnchanged());
    } else if (event == u"removed there"_s) {
        QVERIFY(m_site->api(u"DELETE"_s, u"view_3d_items/"_s + bareBox));
        QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"view3DItemsListModel.getIndexByUid(\"%1\")"_s.arg(box)).toInt() < 0,
                                 GuiSite::WaitMs);
        // Its removal is no other station's change of what is edited here.
        const QStringList since = snacks.texts.mid(told);
        QVERIFY2(std::none_of(since.cbegin(), since.cend(),
                              [](const QString &text) { return text.contains(u"другая станция"_s); }),
                 qPrintable(since.join(u" | "_s)));
        QQuickItem *gone = findIn(qobject_cast<QQuickItem *>(content), u"goneItemLabel"_s);
        QVERIFY(gone);
        QVERIFY2(QTest::qWaitFor([gone] { return gone->isVisible(); }, GuiSite::WaitMs),
                 "the dialog did not say that the item is gone");
        QVERIFY(dialog->property("opened").toBool());
        QCOMPARE(name->property("text").toString(), typed);
        QCOMPARE(m_site->evaluate(u"shownFields()"_s, content).toMap(), shown);
        QVERIFY(hasEdits());
        QVERIFY(m_site->waitForFrame());
        QVERIFY(!m_site->screenshot(u"View3DItemEditRemovedThere"_s).isEmpty());
        QVERIFY(ok->isEnabled());
        m_site->click(ok);
        const QString refusal = refusalOf(dialog);
        QVERIFY(!refusal.isEmpty());
        QCOMPARE(refusal, u"Не сохранено: модель удалена на сервере"_s);
        QVERIFY(dialog->property("opened").toBool());
        QCOMPARE(name->property("text").toString(), typed);
        // Refused before anything went out: nothing made anew, nothing written elsewhere.
        QVERIFY(serverEntry(box).isEmpty());
        QVERIFY(othersUnchanged());
        QCOMPARE(serverItem(m_box), others.value(m_box).toMap());
    } else {
        {
            ServerOutage outage(*m_site);
            QVERIFY(outage.lost());
            QVERIFY(m_site->waitForFrame());
            QVERIFY(dialog->property("opened").toBool());
            QCOMPARE(name->property("text").toString(), typed);
            QVERIFY(hasEdits());
            // "Ок" waits for the connection.
            QVERIFY(!ok->isEnabled());
            QVERIFY(!m_site->screenshot(u"View3DItemEditLostAndBack"_s).isEmpty());
            QVERIFY(outage.restore());
        }
        QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"view3DItemsListModel.getIndexByUid(\"%1\")"_s.arg(box)).toInt() >= 0,
                                 GuiSite::WaitMs);
        QVERIFY(QTest::qWaitFor([ok] { return ok->isEnabled(); }, GuiSite::WaitMs));
        QCOMPARE(name->property("text").toString(), typed);
        QCOMPARE(m_site->evaluate(u"shownFields()"_s, content).toMap(), shown);
        QVERIFY(hasEdits());
        m_site->click(ok);
        QVERIFY(QTest::qWaitFor([dialog] { return !dialog->property("opened").toBool(); }, GuiSite::WaitMs));
        QTRY_COMPARE_WITH_TIMEOUT(serverItem(box).value(u"name"_s).toString(), typed, GuiSite::WaitMs);
        const QStringList written = EachField::changedLeaves(held, serverItem(box));
        QVERIFY2(written == QStringList{u"name"_s}, qPrintable(written.join(u", "_s)));
        QVERIFY(othersUnchanged());
    }
}

// The zones that a model can stand for, in the item dialog's menu, grouped by plan part with a
// third part ordered by name unlike by position and by uid (see ThirdPart): each
// heading names the part the server holds the zones below it in, also while zones are added and
// moved between the parts with the menu open.
void tst_View3DInputOnSite::proxyZoneMenuHeadsZonesWithTheirParts()
{
    ThirdPart parts(*m_site);
    QVERIFY(parts.valid());
    QVERIFY(parts.waitForClient());
    auto *content = qobject_cast<QQuickItem *>(openItemEdit(m_secondBox));
    QVERIFY(content);
    QObject *dialog = screenObject(u"view3DItemEdit"_s);
    const auto closeDialog = qScopeGuard([&] {
        QMetaObject::invokeMethod(dialog, "close");
        // A case after this one would meet the dialog still open: say so where it stays.
        if (!QTest::qWaitFor([dialog] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs))
            qWarning("the 3D item dialog did not close");
    });
    QVERIFY(pickInMenu(*m_site, findIn(content, u"view3DItemProxyType"_s), u"Зона"_s));
    QQuickItem *target = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((target = shownItem(content, u"view3DItemProxyTarget"_s)),
                             GuiSite::WaitMs);
    auto *list = target->property("list").value<QQuickItem *>();
    QObject *popup = target->property("popup").value<QObject *>();
    QVERIFY(list && popup);
    QVERIFY(openPopupBy(*m_site, [target] { return target; }, popup));

    const auto partOf = [this] { return AtServer::partsOfZones(*m_site); };
    QStringList names = partOf().keys();
    const QString heading = u"view3DItemProxyTargetSection"_s;
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"opened"_s));
    const QUuid office = parts.partUids.value(u"Офис"_s);
    const QUuid added = AtServer::addZone(*m_site, office, u"Архивная комната"_s, 560);
    QVERIFY(!added.isNull());
    parts.zones.push_back(added);
    names << u"Архивная комната"_s;
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"a zone added"_s));
    const QUuid meeting = parts.keep(u"Переговорная"_s);
    QVERIFY(AtServer::changeZone(*m_site, meeting, u"Переговорная"_s, parts.part));
    QVERIFY(AtServer::changeZone(*m_site, parts.zones.front(), u"Бухгалтерия"_s, office));
    QVERIFY(rowsStandUnderTheirParts(*m_site, list, heading, partOf, names, u"moved"_s));
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"View3DItemEditZoneHeadings"_s).isEmpty());
    QVERIFY(m_site->pressKey(Qt::Key_Escape));
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), GuiSite::WaitMs);
}

void tst_View3DInputOnSite::zonePanelAndBrightnessSheet()
{
    // A press of the site's automatic-mode button takes the zone out of manual mode for good:
    // it is put back in, as the first case found it.
    QCOMPARE(lampZoneInManualMode(), m_manualZone);
    QObject *panel = screenObject(u"zoneInfoPanel"_s);
    // Only the point's zone of the shown part: not the point's zone of the other part, nor
    // the part's zone that the point does not name.
    QTRY_VERIFY_WITH_TIMEOUT(panel->property("visible").toBool(), GuiSite::WaitMs);
    QCOMPARE(panel->property("count").toInt(), 1);
    QObject *row = m_site->object<QObject>(u"view3DZoneRow_"_s + m_manualZone);
    QVERIFY(row);
    QVERIFY(!m_site->object<QObject>(u"view3DZoneRow_"_s + m_zoneThere));
    QVERIFY(!m_site->object<QObject>(u"view3DZoneRow_"_s + m_otherZoneHere));
    QTRY_VERIFY_WITH_TIMEOUT(row->property("subText").toString().startsWith(u"Ручной режим: "_s),
                             GuiSite::WaitMs);
    QVERIFY(row->property("subText").toString().size() > QString(u"Ручной режим: "_s).size());

    // Folded by default, stored per connection.
    QCOMPARE(panel->property("collapsed").toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zoneInfoPanel.list.height"_s).toDouble(), 0.0,
                              GuiSite::WaitMs);
    m_site->click(m_site->item<QQuickItem>(u"view3DZoneCollapseButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(panel->property("collapsed").toBool(), false, GuiSite::WaitMs);
    QCOMPARE(m_site->evaluate(u"ConnectionStorage.view3DZonesCollapsed"_s).toBool(), false);
    QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"zoneInfoPanel.list.height"_s).toDouble() > 40,
                             GuiSite::WaitMs);

    // A click on the row selects the zone; the brightness sheet comes up and lifts the
    // buttons panel.
    QQuickItem *rowItem = qobject_cast<QQuickItem *>(row);
    m_site->click(rowItem);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"zonesView.selectedItems[0].uid"_s).toString(), m_manualZone);
    QTRY_VERIFY_WITH_TIMEOUT(row->property("highlighted").toBool(), GuiSite::WaitMs);
    QObject *sheet = screenObject(u"brightnessControlSheet"_s);
    QTRY_VERIFY_WITH_TIMEOUT(sheet->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sheet->property("position").toDouble(), 1.0, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"buttonsInfoPanel.anchors.bottomMargin"_s).toDouble(),
                              sheet->property("height").toDouble() + 16, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"zoneInfoPanel.selectionButton.text"_s).toString(), u"Снять выделение"_s);
    m_site->waitForFrame();
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"View3DPanels"_s).isEmpty());

    // The selection button clears, then selects the point's zones of the part again.
    m_site->click(m_site->item<QQuickItem>(u"view3DZoneSelectionButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 0, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), GuiSite::WaitMs);
    m_site->click(m_site->item<QQuickItem>(u"view3DZoneSelectionButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt() >= 1, GuiSite::WaitMs);
    QVERIFY(inScreen(u"zoneInfoPanel.selectedZonesUids.has(\"%1\")"_s.arg(m_manualZone)).toBool());
    QVERIFY(!inScreen(u"zoneInfoPanel.selectedZonesUids.has(\"%1\")"_s.arg(m_otherZoneHere))
                     .toBool());
    // The schedule command hands the selected zones to the window's quick-schedule dialog.
    QVERIFY(inScreen(u"setScheduleEnabled"_s).toBool());
    inScreen(u"setQuickSchedule()"_s);
    QCOMPARE(m_site->evaluate(u"quickScheduleDialog.dialog.affectedZones"_s).toStringList(),
             inScreen(u"zonesView.selectedItems.map(zone => zone.uid)"_s).toStringList());
    m_site->evaluate(u"quickScheduleDialog.dialog.close()"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->evaluate(u"quickScheduleDialog.dialog.visible"_s).toBool(),
                             GuiSite::WaitMs);

    // Editing hides the panel and the sheet.
    setEditing(true);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->property("visible").toBool(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), GuiSite::WaitMs);
    setEditing(false);
    QTRY_VERIFY_WITH_TIMEOUT(panel->property("visible").toBool(), GuiSite::WaitMs);

    // The other part's tab, though that part has no camera point: the page and the scene
    // show it, and the panel the point's zone there; the part's own tab brings it back.
    const auto partName = [this](const QString &uid) {
        for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
            if (part.uid.toString() == uid)
                return part.name;
        }
        return QString();
    };
    for (const auto &[part, zone, notZone] : {std::tuple{m_otherPart, m_zoneThere, m_manualZone},
                                              std::tuple{m_part, m_manualZone, m_zoneThere}}) {
        QQuickItem *tab = m_site->item<QQuickItem>(u"view3DTab_"_s + partName(part));
        QVERIFY(tab);
        m_site->click(tab);
        QTRY_VERIFY2_WITH_TIMEOUT(
                m_site->object<QObject>(u"view3DZoneRow_"_s + zone),
                qPrintable(u"the panel's row of zone %1 of part %2"_s.arg(zone, part)),
                GuiSite::WaitMs);
        QCOMPARE(page()->property("shopPartUid").toString(), part);
        QCOMPARE(inScreen(u"partUid"_s).toString(), part);
        QCOMPARE(inScreen(u"cameraSelector.selectedCamera.uid"_s).toString(), m_point);
        QVERIFY(panel->property("visible").toBool());
        QCOMPARE(panel->property("count").toInt(), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(
                !m_site->object<QObject>(u"view3DZoneRow_"_s + notZone),
                qPrintable(u"the row of zone %1 gone from the panel"_s.arg(notZone)),
                GuiSite::WaitMs);
    }

    // Beside the other part's scene the selector keeps the point; the operator chooses it
    // again in its chip's menu, and the point's part comes back.
    QVERIFY(m_site->click(m_site->item<QQuickItem>(u"view3DTab_"_s + partName(m_otherPart))));
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), m_otherPart,
                              GuiSite::WaitMs);
    QCOMPARE(inScreen(u"cameraSelector.selectedCamera.uid"_s).toString(), m_point);
    QQuickItem *pointsMenu = screenObject(u"cameraSelector"_s)
                                     ->property("camerasMenuField")
                                     .value<QQuickItem *>();
    QVERIFY(pointsMenu);
    QVERIFY(pickInMenu(*m_site, pointsMenu, u"Обзор"_s, pointsMenu->parentItem()));
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), m_part,
                              GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"partUid"_s).toString(), m_part, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_site->object<QObject>(u"view3DZoneRow_"_s + m_manualZone),
                             GuiSite::WaitMs);

    // Folded again, it stays folded across a reconnect.
    m_site->click(m_site->item<QQuickItem>(u"view3DZoneCollapseButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(panel->property("collapsed").toBool(), true, GuiSite::WaitMs);
    QCOMPARE(m_site->evaluate(u"ConnectionStorage.view3DZonesCollapsed"_s).toBool(), true);
    m_site->communicator().reconnect();
    QVERIFY(m_site->waitConnected());
    // The operator comes back to the point, once the models have reloaded (a reload may
    // put the selector back on its first point meanwhile).
    QTRY_VERIFY2_WITH_TIMEOUT(
            (inScreen(u"cameraSelector.select(\"%1\")"_s.arg(m_point)),
             panel->property("visible").toBool()
                     && page()->property("shopPartUid").toString() == m_part
                     && inScreen(u"partUid"_s).toString() == m_part),
            qPrintable(u"the zone panel of the point in its part %1; the page "
                       "shows %2, the scene %3, the panel lists %4"_s
                               .arg(m_part, page()->property("shopPartUid").toString(),
                                    inScreen(u"partUid"_s).toString())
                               .arg(panel->property("count").toInt())),
            GuiSite::WaitMs);
    QCOMPARE(panel->property("collapsed").toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zoneInfoPanel.container.width"_s).toDouble(), 196.0,
                              GuiSite::WaitMs);
    QCOMPARE(panel->property("count").toInt(), 1);
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"View3DZoneInfoCollapsed"_s).isEmpty());
}

void tst_View3DInputOnSite::indicatorsAndButtonsPanels()
{
    QObject *indicators = screenObject(u"indicatorInfoPanel"_s);
    QTRY_VERIFY_WITH_TIMEOUT(indicators->property("visible").toBool(), GuiSite::WaitMs);
    QObject *shown = m_site->object<QObject>(u"view3DIndicatorCard_"_s + m_shownIndicator);
    QObject *hidden = m_site->object<QObject>(u"view3DIndicatorCard_"_s + m_hiddenIndicator);
    QVERIFY(shown && hidden);
    QTRY_COMPARE_WITH_TIMEOUT(shown->property("text").toString(), u"Сейчас Температура °C"_s,
                              GuiSite::WaitMs);
    QVERIFY(shown->property("visible").toBool());
    // The hidden indicator leaves no card: the panel is one card high.
    QVERIFY(!hidden->property("visible").toBool());
    QCOMPARE(indicators->property("height").toDouble(), shown->property("height").toDouble());

    // The button's entry shows its own text; a click switches it at the server.
    const auto serverState = [this] {
        const QVariantMap state = serverRecord(u"button_states"_s, m_button);
        return state.isEmpty() ? 0 : state.value(u"state"_s).toInt();
    };
    QObject *slot = m_site->object<QObject>(u"view3DButtonSlot_"_s + m_button);
    QVERIFY(slot);
    QTRY_VERIFY_WITH_TIMEOUT(slot->property("visible").toBool(), GuiSite::WaitMs);
    QQuickItem *button = nullptr;
    for (QQuickItem *child : qobject_cast<QQuickItem *>(slot)->childItems()) {
        if (child->objectName() == u"view3DPanelButton"_s)
            button = child;
    }
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), u"Свет"_s);
    const int before = serverState();
    // A long message shown meanwhile stands above the panel: the press reaches the button.
    const QString message = u"Сообщение во всю ширину окна: "_s + QString(u"длинный текст "_s).repeated(12);
    // Earlier cases' messages go first, so that this one shows at once.
    QTRY_COMPARE_WITH_TIMEOUT(snackbarText(), QString(), GuiSite::WaitMs);
    m_site->evaluate(u"snackbar.open(\"%1\", 8000)"_s.arg(message));
    QObject *snackbar = m_site->object(u"snackbar"_s);
    auto *popup = snackbar ? snackbar->findChild<QObject *>(u"snackbarPopup"_s) : nullptr;
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(snackbarText() == message && popup->property("opened").toBool(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    {
        auto *panel = qobject_cast<QQuickItem *>(screenObject(u"buttonsInfoPanel"_s));
        QVERIFY(panel);
        const QRectF panelBox = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        const QRectF messageBox(popup->property("x").toDouble(), popup->property("y").toDouble(),
                                popup->property("width").toDouble(),
                                popup->property("height").toDouble());
        QVERIFY2(messageBox.bottom() <= panelBox.top(),
                 qPrintable(u"the message ends at y %1, the panel begins at y %2"_s
                                    .arg(messageBox.bottom())
                                    .arg(panelBox.top())));
        QVERIFY(!m_site->screenshot(u"View3DMessageOverPanel"_s).isEmpty());
    }
    m_site->click(button);
    QTRY_COMPARE_WITH_TIMEOUT(serverState(), before ? 0 : 1, GuiSite::WaitMs);
    QCOMPARE(snackbarText(), message);
    m_site->click(button);
    QTRY_COMPARE_WITH_TIMEOUT(serverState(), before, GuiSite::WaitMs);
    // The message goes by itself and takes no later case's place.
    QTRY_COMPARE_WITH_TIMEOUT(snackbarText(), QString(), GuiSite::WaitMs);

    // A wheel turn over a card does not zoom the scene. The turn is handled within its
    // delivery: over the scene the same turn has zoomed by the time it returns.
    const double distance = camera()->property("distance").toDouble();
    wheel(GuiSite::centreOf(qobject_cast<QQuickItem *>(shown)), 120);
    QCOMPARE(camera()->property("distance").toDouble(), distance);
    wheel(handlerCentre(), 120);
    QVERIFY2(camera()->property("distance").toDouble() < distance - 1,
             qPrintable(camera()->property("distance").toString()));
    resetView();
}

// A zone picked in the scene that the point does not name still shows in the zone panel, by
// the name the server holds: a zone with nothing to switch is drawn grey without a label, and
// the operator would otherwise not know what was picked.
void tst_View3DInputOnSite::pickedZoneShowsItsName()
{
    // A zone of the part with nothing to switch, which the point does not name.
    auto *zones = m_site->evaluate(u"zonesListModel"_s).value<QAbstractItemModel *>();
    QVERIFY(zones);
    const QHash<int, QByteArray> roles = zones->roleNames();
    QString zone;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 for (int row = 0; row < zones->rowCount() && zone.isEmpty(); ++row) {
                                     const QModelIndex at = zones->index(row, 0);
                                     const QString uid = at.data(roles.key("uid")).toString();
                                     if (at.data(roles.key("partUid")).toString() == m_part
                                         && at.data(roles.key("hasPower")).toBool() == false
                                         && uid != m_manualZone)
                                         zone = uid;
                                 }
                                 return !zone.isEmpty();
                             }()),
                             GuiSite::WaitMs);
    const QString name = serverRecord(u"zones"_s, zone).value(u"name"_s).toString();
    QVERIFY(!name.isEmpty());
    QObject *model = m_site->shell()
                             .engine()
                             ->rootContext()
                             ->contextProperty(u"view3DItemsListModel"_s)
                             .value<QObject *>();
    QMetaObject::invokeMethod(model, "change", Q_ARG(QString, m_secondBox),
                              Q_ARG(QVariantMap, (QVariantMap{{u"proxyType"_s, u"zone"_s},
                                                              {u"proxyUid"_s, zone},
                                                              {u"useProxyColor"_s, true}})));
    const auto restore = qScopeGuard([&] {
        inScreen(u"views.forEach(view => view.deselectAll())"_s);
        QMetaObject::invokeMethod(model, "change", Q_ARG(QString, m_secondBox),
                                  Q_ARG(QVariantMap, (QVariantMap{{u"proxyType"_s, QString()},
                                                                  {u"useProxyColor"_s, false}})));
    });
    // The server holds the box as the zone's model.
    QTRY_COMPARE_WITH_TIMEOUT(
            QUuid::fromString(serverItem(m_secondBox).value(u"zone_proxy"_s).toString()),
            QUuid::fromString(zone), GuiSite::WaitMs);
    QVERIFY(!m_site->object<QObject>(u"view3DZoneRow_"_s + zone));

    // The box that stands for it, clicked once it stands still.
    QPoint onBox;
    const auto boxStandsStill = [&] {
        const QPoint before = windowPoint({2, 1, 1});
        if (!m_site->waitForFrame())
            return false;
        onBox = windowPoint({2, 1, 1});
        return onBox == before && pickAt(onBox) == u"item3DMesh|"_s + m_secondBox;
    };
    QTRY_VERIFY_WITH_TIMEOUT(boxStandsStill(), GuiSite::WaitMs);
    m_site->clickAt(onBox);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(inScreen(u"zonesView.selectedItems[0].uid"_s).toString(), zone);

    // The panel names it, picked and without a power, beside the point's own zone.
    QObject *panel = screenObject(u"zoneInfoPanel"_s);
    QObject *row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((row = m_site->object<QObject>(u"view3DZoneRow_"_s + zone)),
                             GuiSite::WaitMs);
    QCOMPARE(row->property("text").toString(), name);
    QTRY_VERIFY_WITH_TIMEOUT(row->property("highlighted").toBool(), GuiSite::WaitMs);
    QCOMPARE(row->property("subText").toString(), QString());
    QVERIFY(panel->property("visible").toBool());
    QCOMPARE(panel->property("count").toInt(), 2);
    // Unfolded here, the panel is folded again after: the client stores the fold per
    // connection, and the cases after start from the fold they know.
    const bool folded = panel->property("collapsed").toBool();
    const auto refold = qScopeGuard([this, folded, panel] {
        if (!folded || panel->property("collapsed").toBool())
            return;
        m_site->click(m_site->item<QQuickItem>(u"view3DZoneCollapseButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(panel->property("collapsed").toBool(), GuiSite::WaitMs);
    });
    if (folded)
        m_site->click(m_site->item<QQuickItem>(u"view3DZoneCollapseButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"zoneInfoPanel.list.height"_s).toDouble() > 80,
                             GuiSite::WaitMs);
    m_site->waitForFrame();
    m_site->waitForFrame();
    QVERIFY(!m_site->screenshot(u"View3DPickedZone"_s).isEmpty());

    // Clicked again, it is let go and leaves the list; the point's zone stays.
    QTRY_VERIFY_WITH_TIMEOUT(boxStandsStill(), GuiSite::WaitMs);
    m_site->clickAt(onBox);
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 0, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_site->object<QObject>(u"view3DZoneRow_"_s + zone),
                             GuiSite::WaitMs);
    QCOMPARE(panel->property("count").toInt(), 1);
}

TARVIK_GUI_TEST_MAIN(tst_View3DInputOnSite)
#include "tst_view3dinputonsite.moc"
