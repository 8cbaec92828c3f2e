// The 3D building screen as a first start shows it on the demonstration site, untouched: the
// page comes up on its first part with that part's model drawn and its camera point followed,
// not the empty scene's message, and the camera point of each part is chosen by mouse from the
// selector's drop-down, which switches the page to that part and shows its model; the zones
// stand in the scene as their rooms' floors, listed over the scene, and a click on a floor
// chooses its zone. What is shown is checked against the server's records. Screenshots
// "View3DDemoScene", "View3DDemoScene_<part>", "View3DDemoZoneChosen" and
// "View3DDemoZoneSwitched".
#include "guisite.h"
#include "view3dscreentest.h"

#include <QImage>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// How far apart two colours are, the largest channel difference.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

class tst_DemoSceneOnSite : public View3DScreenTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstStartShowsTheScene();
    void eachPartsPointChosenByMouse_data();
    void eachPartsPointChosenByMouse();
    void zoneChosenOnItsFloor();

private:
    // The server's records behind a link, as {uid: attributes}; empty, with the test failed,
    // when no reply came.
    QHash<QString, QVariantMap> serverRecords(const QString &link)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, link);
        if (!reply || reply->contains(u"errors"_s)) {
            QTest::qFail(qPrintable(u"the server did not list %1"_s.arg(link)), __FILE__, __LINE__);
            return {};
        }
        // The 3D items come as one scene entity that lists them among its attributes.
        const QVariant data = reply->value(u"data"_s);
        const QVariantList entities = data.typeId() == QMetaType::QVariantMap
                ? data.toMap().value(u"attributes"_s).toMap().value(u"items"_s).toList()
                : data.toList();
        QHash<QString, QVariantMap> records;
        for (const QVariant &entry : entities) {
            const QVariantMap entity = entry.toMap();
            records.insert(QUuid::fromString(entity.value(u"id"_s).toString()).toString(),
                           entity.value(u"attributes"_s).toMap());
        }
        return records;
    }
    // The uids of the server's records of the link that lie on the part.
    QStringList onPart(const QString &link, const QString &part)
    {
        QStringList uids;
        const QHash<QString, QVariantMap> records = serverRecords(link);
        for (auto record = records.cbegin(); record != records.cend(); ++record) {
            if (QUuid::fromString(record->value(u"part_uid"_s).toString()) == QUuid::fromString(part))
                uids << record.key();
        }
        return uids;
    }
    QString selectedPoint()
    {
        return inScreen(u"cameraSelector.selectedCamera ? cameraSelector.selectedCamera.uid : ''"_s)
                .toString();
    }
    // The page shows the part's models, drawn from its camera point, and no empty-scene
    // message; a screenshot under that name shows it.
    void checkShown(const QString &part, const QString &point, const QString &screenshot);

    QColor clearColour() { return inScreen(u"sceneView.environment.clearColor"_s).value<QColor>(); }
    // The device's power as the server reports it; -1 without one.
    int lampPower(const QString &device)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"device_states"_s);
        for (const QVariant &entry : reply ? reply->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap map = entry.toMap();
            if (QUuid::fromString(map.value(u"id"_s).toString()).toString() != device)
                continue;
            const QVariantMap attributes = map.value(u"attributes"_s).toMap();
            const QVariantMap state = attributes.value(u"state"_s).toMap();
            return (state.contains(u"power"_s) ? state : attributes).value(u"power"_s, -1).toInt();
        }
        return -1;
    }
};

void tst_DemoSceneOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().cache().shopParts().size() == 2,
                             GuiSite::WaitMs);
    m_site->evaluate(u"ConnectionStorage.view3DEnabled = true"_s);
    QVERIFY(showPage());
}

void tst_DemoSceneOnSite::checkShown(const QString &part, const QString &point,
                                     const QString &screenshot)
{
    const QStringList items = onPart(u"view_3d_items"_s, part);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!items.isEmpty(), "the part has no model at the server");
    for (const QString &item : items) {
        QObject *mesh = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((mesh = findNode(u"item3DMesh"_s, item))
                                         && mesh->property("ready").toBool(),
                                 GuiSite::WaitMs);
    }
    QQuickItem *hint = m_site->item(u"view3DEmptyHint"_s);
    QVERIFY(hint);
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible(), GuiSite::WaitMs);

    // The camera has come to the point, as the server keeps it.
    const QVariantMap stored = serverRecords(u"view_3d_camera_points"_s).value(point);
    QVERIFY(!stored.isEmpty());
    QObject *camera = screenObject(u"camera"_s);
    QVERIFY(camera);
    for (const auto &[property, field] : {std::pair{"distance", u"distance"_s},
                                          std::pair{"pitchDegrees", u"pitch"_s},
                                          std::pair{"yawDegrees", u"yaw"_s}}) {
        QTRY_VERIFY2_WITH_TIMEOUT(
                std::abs(camera->property(property).toDouble() - stored.value(field).toDouble())
                        < 1e-6,
                property, GuiSite::WaitMs);
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_site->waitForFrame());
    const QString path = m_site->screenshot(screenshot);
    QVERIFY(!path.isEmpty());
    const QImage image(path);
    // The point looks at the model's middle, where its floor is drawn.
    const QPoint middle = windowPoint(QVector3D(float(stored.value(u"target_x"_s).toDouble()),
                                                float(stored.value(u"target_y"_s).toDouble()),
                                                float(stored.value(u"target_z"_s).toDouble())));
    QVERIFY2(image.rect().contains(middle), qPrintable(u"%1,%2"_s.arg(middle.x()).arg(middle.y())));
    const QRgb drawn = image.pixel(middle);
    QVERIFY2(distance(drawn, clearColour().rgb()) > 30, qPrintable(QColor(drawn).name()));
}

void tst_DemoSceneOnSite::firstStartShowsTheScene()
{
    QTRY_VERIFY_WITH_TIMEOUT(!page()->property("shopPartUid").toString().isEmpty(),
                             GuiSite::WaitMs);
    const QString part = page()->property("shopPartUid").toString();
    const QStringList points = onPart(u"view_3d_camera_points"_s, part);
    QVERIFY2(!points.isEmpty(), "the part has no camera point at the server");
    // Nobody chose a point: the page follows one of its part by itself.
    QTRY_VERIFY_WITH_TIMEOUT(points.contains(selectedPoint()), GuiSite::WaitMs);
    TARVIK_STEP(checkShown(part, selectedPoint(), u"View3DDemoScene"_s));
    QVERIFY(screenObject(u"cameraSelector"_s)->property("visible").toBool());
}

void tst_DemoSceneOnSite::eachPartsPointChosenByMouse_data()
{
    QTest::addColumn<QString>("partName");
    QTest::addColumn<QString>("pointName");
    // The page comes up on the office, the first part by name: the workshop's point goes to
    // the other part, the office's back.
    QTest::addRow("workshop") << u"Производственный цех"_s << u"Обзор цеха"_s;
    QTest::addRow("office") << u"Офис"_s << u"Обзор офиса"_s;
}

void tst_DemoSceneOnSite::eachPartsPointChosenByMouse()
{
    QFETCH(QString, partName);
    QFETCH(QString, pointName);
    QString part;
    for (const Model::ShopPart &shopPart : m_site->communicator().cache().shopParts()) {
        if (shopPart.name == partName)
            part = shopPart.uid.toString();
    }
    QVERIFY(!part.isEmpty());
    QString point;
    const QHash<QString, QVariantMap> points = serverRecords(u"view_3d_camera_points"_s);
    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        if (it->value(u"name"_s).toString() == pointName
            && QUuid::fromString(it->value(u"part_uid"_s).toString()) == QUuid::fromString(part))
            point = it.key();
    }
    QVERIFY2(!point.isEmpty(), "no such camera point at the server");

    QVERIFY(showPage());
    QVERIFY(pointMenuRow(pointName));
    // The drop-down may lay its rows out anew as the points settle: the row is looked for
    // again until it stands still.
    QVERIFY(m_site->clickWhenStill([&] { return shownRow(pointName); },
                                   [&] { return selectedPoint() == point; }));
    QTRY_COMPARE_WITH_TIMEOUT(page()->property("shopPartUid").toString(), part, GuiSite::WaitMs);
    TARVIK_STEP(checkShown(part, point, u"View3DDemoScene_"_s + QTest::currentDataTag()));
}

// Each zone of the demonstration site stands in the scene as its floor, in the zone's colour,
// and the part's camera point names the part's zones: over the scene the zone panel lists
// them with their state, and a click on a room's floor chooses that zone, as the 3D view does
// for a model that stands for a zone; the brightness sheet then switches it, at the server.
void tst_DemoSceneOnSite::zoneChosenOnItsFloor()
{
    QString office;
    for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
        if (part.name == u"Офис"_s)
            office = part.uid.toString();
    }
    QVERIFY(!office.isEmpty());
    QHash<QString, QString> zoneNames;
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.partUid.toString() == office)
            zoneNames.insert(zone.uid.toString(), zone.name);
    }
    QCOMPARE(zoneNames.size(), 2);
    // At the server: the office's point names its zones, and each zone has a floor that stands
    // for it in its colour.
    QString point;
    const QHash<QString, QVariantMap> points = serverRecords(u"view_3d_camera_points"_s);
    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        if (QUuid::fromString(it->value(u"part_uid"_s).toString()) == QUuid::fromString(office))
            point = it.key();
    }
    QVERIFY(!point.isEmpty());
    QStringList named;
    for (const QVariant &zone : points.value(point).value(u"zones"_s).toList())
        named << QUuid::fromString(zone.toString()).toString();
    QStringList wanted = zoneNames.keys();
    named.sort();
    wanted.sort();
    QCOMPARE(named, wanted);
    QHash<QString, QString> floorOf;
    const QHash<QString, QVariantMap> items = serverRecords(u"view_3d_items"_s);
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const QString zone = QUuid::fromString(it->value(u"zone_proxy"_s).toString()).toString();
        if (zoneNames.contains(zone) && it->value(u"use_proxy_color"_s).toBool())
            floorOf.insert(zone, it.key());
    }
    QCOMPARE(floorOf.size(), 2);
    QString meeting;
    for (auto it = zoneNames.cbegin(); it != zoneNames.cend(); ++it) {
        if (it.value() == u"Переговорная"_s)
            meeting = it.key();
    }
    QVERIFY(!meeting.isEmpty());

    QVERIFY(showPage());
    if (selectedPoint() != point) {
        QVERIFY(pointMenuRow(u"Обзор офиса"_s));
        QVERIFY(m_site->clickWhenStill([&] { return shownRow(u"Обзор офиса"_s); },
                                       [&] { return selectedPoint() == point; }));
    }
    // The panel over the scene names the part's zones, each with its state.
    QObject *panel = screenObject(u"zoneInfoPanel"_s);
    QVERIFY(panel);
    QTRY_VERIFY_WITH_TIMEOUT(panel->property("visible").toBool(), GuiSite::WaitMs);
    QCOMPARE(panel->property("count").toInt(), 2);
    for (auto it = zoneNames.cbegin(); it != zoneNames.cend(); ++it) {
        QObject *row = m_site->object<QObject>(u"view3DZoneRow_"_s + it.key());
        QVERIFY2(row, qPrintable(it.value()));
        QCOMPARE(row->property("text").toString(), it.value());
    }

    // A click on the meeting room's floor, in the middle of the floor as the scene draws it.
    QObject *mesh = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((mesh = findNode(u"item3DMesh"_s, floorOf.value(meeting)))
                                     && mesh->property("ready").toBool(),
                             GuiSite::WaitMs);
    // The middle of the floor's top, where the scene draws it.
    const QVector3D middle = m_site->evaluate(u"mapPositionToScene(Qt.vector3d("
                                              "(bounds.minimum.x + bounds.maximum.x) / 2,"
                                              "(bounds.minimum.y + bounds.maximum.y) / 2, bounds.maximum.z))"_s,
                                              mesh)
                                     .value<QVector3D>();
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_site->waitForFrame());
    const QPoint at = windowPoint(middle);
    QCOMPARE(pickAt(at), u"item3DMesh|"_s + floorOf.value(meeting));
    QVERIFY(m_site->clickAt(at));
    QTRY_COMPARE_WITH_TIMEOUT(inScreen(u"zonesView.selectedCount"_s).toInt(), 1, GuiSite::WaitMs);
    QCOMPARE(QUuid::fromString(inScreen(u"zonesView.selectedItems[0].uid"_s).toString()).toString(), meeting);
    QObject *row = m_site->object<QObject>(u"view3DZoneRow_"_s + meeting);
    QTRY_VERIFY_WITH_TIMEOUT(row->property("highlighted").toBool(), GuiSite::WaitMs);
    QObject *sheet = screenObject(u"brightnessControlSheet"_s);
    QTRY_VERIFY_WITH_TIMEOUT(sheet->property("visible").toBool(), GuiSite::WaitMs);
    // The panel unfolded, as the operator opens it: the zones by name, with their state.
    if (panel->property("collapsed").toBool()) {
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"view3DZoneCollapseButton"_s); },
                                       [&] { return !panel->property("collapsed").toBool(); }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(inScreen(u"zoneInfoPanel.list.height"_s).toDouble() > 40, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(sheet->property("position").toDouble(), 1.0, GuiSite::WaitMs);
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"View3DDemoZoneChosen"_s).isEmpty());

    // The sheet puts the chosen zone into manual mode at 60 %: its lamp takes it.
    QString lamp;
    const std::optional<QVariantMap> devices = m_site->api(u"GET"_s, u"devices"_s);
    QVERIFY(devices);
    for (const QVariant &device : devices->value(u"data"_s).toList()) {
        const QVariantMap attributes = device.toMap().value(u"attributes"_s).toMap();
        if (QUuid::fromString(attributes.value(u"zone_uid"_s).toString()).toString() == meeting
            && attributes.value(u"url"_s).toString().endsWith(u"LampPro.qml"_s))
            lamp = QUuid::fromString(device.toMap().value(u"id"_s).toString()).toString();
    }
    QVERIFY(!lamp.isEmpty());
    QObject *control = screenObject(u"brightnessControl"_s);
    if (!control->property("manual").toBool()) {
        QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"modeButton"_s); },
                                       [&] { return control->property("manual").toBool(); }));
    }
    QVERIFY(m_site->clickWhenStill([&] { return m_site->item(u"percentButton60"_s); },
                                   [&] { return lampPower(lamp) == 60; }, 3, GuiSite::WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(row->property("subText").toString().startsWith(u"Ручной режим"_s),
                             GuiSite::WaitMs);
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"View3DDemoZoneSwitched"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_DemoSceneOnSite)
#include "tst_demosceneonsite.moc"
