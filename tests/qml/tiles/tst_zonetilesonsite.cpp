// The zone tiles in a window of the client on the demonstration site (GuiSite): zones of each
// shape added through the API show their views, a manual mode set through the API reaches
// them, outside plan editing a triangle zone is selected only inside its triangle, a zone
// dragged or resized in plan editing reaches the server on the grid, and the screenshot
// "zone-shapes" with the four shapes, automatic and manual.
#include "apitestsupport.h"
#include "guisite.h"

#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapizone.h"
#include "conversion/standardblueprints.h"
#include "model/imageitem.h"

#include <QImage>
#include <QScreen>
#include <QJsonDocument>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

class tst_ZoneTilesOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void eachShapeShowsItsView_data();
    void eachShapeShowsItsView();
    void manualModeReachesTheViews();
    void triangleTakesClicksInsideOnly();
    void draggedZoneIsStoredSnapped();
    void resizedZoneIsStoredSnapped();
    void screenshotShowsTheShapes();
    void largePictureDecodedAtScreenSize();

private:
    struct Shape
    {
        const char *name;
        Model::ZoneShape shape;
        const char *view;
    };
    static constexpr std::array<Shape, 4> Shapes{{
            {"rectangle", Model::ZoneShape::Rect, "zoneRectangleView"},
            {"triangle", Model::ZoneShape::Tri, "zoneTriangleView"},
            {"dot", Model::ZoneShape::Dot, "zonePointView"},
            {"picture", Model::ZoneShape::Image, "zoneImageView"},
    }};

    QObject *host() const { return m_site->window(); }
    QObject *shopController() const
    {
        return m_site->shell().engine()->rootContext()->contextProperty(u"shopController"_s)
                .value<QObject *>();
    }
    void setEditing(bool on) { QVERIFY(shopController()->setProperty("isEditingEnabled", on)); }
    // The zone's uid as the API added it; null on failure.
    QUuid addZone(const QString &name, Model::ZoneShape shape, double x, double y);
    QQuickItem *tile(const QUuid &uid) const;
    // Until the zone has made its view, which it does when the plan first draws it in view (the
    // picture's once the picture is in the cache): a case that runs alone comes to the zone
    // before that, where the others come after the case on the views.
    bool viewMade(const QUuid &uid) const
    {
        return QTest::qWaitFor(
                [&] {
                    QQuickItem *zone = tile(uid);
                    auto *loader = zone ? zone->findChild<QQuickItem *>(u"zoneViewLoader"_s) : nullptr;
                    return loader && loader->property("item").value<QQuickItem *>();
                },
                GuiSite::WaitMs);
    }
    QVariantMap serverZone(const QUuid &uid);
    void drag(const QPoint &from, const QPoint &to);
    QPoint scenePoint(QQuickItem *item, double x, double y) const
    {
        return item->mapToScene(QPointF(x, y)).toPoint();
    }
    static double snapped(double value)
    {
        const double remainder = std::fmod(value, 16.0);
        return remainder <= 8 ? value - remainder : value + 16 - remainder;
    }

    std::unique_ptr<GuiSite> m_site;
    QTemporaryDir m_folder;
    QString m_partUid;
    // Per shape: the zone left automatic and the one put in manual mode.
    std::array<QUuid, 4> m_automatic;
    std::array<QUuid, 4> m_manual;
};

QUuid tst_ZoneTilesOnSite::addZone(const QString &name, Model::ZoneShape shape, double x, double y)
{
    Model::Zone zone;
    zone.partUid = QUuid::fromString(m_partUid);
    zone.name = name;
    zone.x = x;
    zone.y = y;
    zone.width = 160;
    zone.height = 160;
    zone.shape = shape;
    if (shape == Model::ZoneShape::Dot)
        zone.shapeParams = {{u"size"_s, 64}, {u"textColor"_s, u"#ffffff"_s}};
    if (shape == Model::ZoneShape::Tri || shape == Model::ZoneShape::Image)
        zone.shapeParams = {{u"textColor"_s, u"#ffffff"_s}};
    const std::optional<QVariantMap> reply
            = m_site->api(u"POST"_s, u"zones"_s, JsonAPI::Zone::toVariant(zone));
    if (!reply)
        return {};
    const QUuid uid = QUuid::fromString(ApiTest::reportedIds(*reply, u"added"_s).value(0));
    if (uid.isNull() || shape != Model::ZoneShape::Image)
        return uid;

    // A ring-shaped picture: transparent outside the ring and in its middle.
    QImage picture(256, 256, QImage::Format_ARGB32);
    for (int py = 0; py < 256; ++py) {
        for (int px = 0; px < 256; ++px) {
            const double distance = std::hypot(px + 0.5 - 128, py + 0.5 - 128);
            picture.setPixel(px, py, distance < 124 && distance > 56 ? qRgba(0, 0, 0, 255) : 0);
        }
    }
    const QString path = m_folder.filePath(u"ring.png"_s);
    if (!picture.save(path, "PNG"))
        return {};
    const Model::ImageItem::Image image = Model::ImageItem::Image::fromFile(path);
    zone.uid = uid;
    zone.shapeParams.insert(u"hash"_s, QString::fromLatin1(Model::imageHash(image).toHex()));
    bool stored = false;
    m_site->communicator().setZoneImage(zone, image, [&stored](const std::vector<QUuid> &) {
        stored = true;
    });
    return QTest::qWaitFor([&stored] { return stored; }, GuiSite::WaitMs) ? uid : QUuid();
}

QQuickItem *tst_ZoneTilesOnSite::tile(const QUuid &uid) const
{
    auto *zonesView = host()->property("zonesView").value<QObject *>();
    auto *repeater = zonesView ? zonesView->property("view").value<QQuickItem *>() : nullptr;
    if (!repeater)
        return nullptr;
    const int count = repeater->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, item),
                                  Q_ARG(int, i));
        if (item && QUuid::fromString(item->property("uid").toString()) == uid)
            return item;
    }
    return nullptr;
}

QVariantMap tst_ZoneTilesOnSite::serverZone(const QUuid &uid)
{
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"zones"_s);
    if (!reply)
        return {};
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap record = entry.toMap();
        if (QUuid::fromString(record.value(u"id"_s).toString()) == uid)
            return record.value(u"attributes"_s).toMap();
    }
    return {};
}

void tst_ZoneTilesOnSite::drag(const QPoint &from, const QPoint &to)
{
    QQuickWindow *window = m_site->window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int Steps = 5;
    for (int i = 1; i <= Steps; ++i)
        QTest::mouseMove(window, from + (to - from) * i / Steps);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

void tst_ZoneTilesOnSite::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(m_site->communicator().cache().shopParts().size() == 2,
                             GuiSite::WaitMs);
    for (const Model::ShopPart &part : m_site->communicator().cache().shopParts()) {
        if (part.name == u"Производственный цех"_s)
            m_partUid = part.uid.toString();
    }
    QVERIFY(!m_partUid.isEmpty());

    // Below the site's own zones, on the grid: the automatic row, then the manual one.
    for (std::size_t i = 0; i < Shapes.size(); ++i) {
        const double x = 48 + 208 * double(i);
        m_automatic[i] = addZone(u"Авто: "_s + QLatin1String(Shapes[i].name), Shapes[i].shape, x, 320);
        m_manual[i] = addZone(u"Ручная: "_s + QLatin1String(Shapes[i].name), Shapes[i].shape, x, 544);
        QVERIFY(!m_automatic[i].isNull() && !m_manual[i].isNull());
    }

    // One of the site's lamps, copied into each zone to be manual: manual mode is a mode of a
    // zone's devices.
    const auto &descriptors = m_site->communicator().cache().deviceDescriptors();
    const auto lamp = std::find_if(descriptors.begin(), descriptors.end(), [](const auto &device) {
        return device.url.toString() == u"Lamp.qml"_s;
    });
    QVERIFY(lamp != descriptors.end());
    for (std::size_t i = 0; i < Shapes.size(); ++i) {
        Model::DeviceDescriptor device = *lamp;
        device.uid = QUuid();
        device.zoneUid = m_manual[i];
        device.address = Model::TypedValue::fromInteger(40 + int(i));
        const std::optional<QVariantMap> reply = m_site->api(
                u"POST"_s, u"devices"_s,
                JsonAPI::DeviceDescriptor::toVariant(device, QVersionNumber(5, 8, 0)));
        QVERIFY(reply && !reply->contains(u"errors"_s));
    }
    QTRY_COMPARE_WITH_TIMEOUT(int(m_site->communicator().cache().deviceDescriptors().size()),
                              int(descriptors.size()), GuiSite::WaitMs);

    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/ZoneTilesSite.qml"_s)));
    host()->setProperty("uid", m_partUid);
    QTRY_VERIFY_WITH_TIMEOUT(host()->property("loaded").toBool(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(tile(m_manual[3]), GuiSite::WaitMs);
}

void tst_ZoneTilesOnSite::init()
{
    TARVIK_STEP(setEditing(false));
}

void tst_ZoneTilesOnSite::eachShapeShowsItsView_data()
{
    QTest::addColumn<int>("shape");
    for (std::size_t i = 0; i < Shapes.size(); ++i)
        QTest::addRow("%s", Shapes[i].name) << int(i);
}

void tst_ZoneTilesOnSite::eachShapeShowsItsView()
{
    QFETCH(int, shape);
    for (const QUuid &uid : {m_automatic[std::size_t(shape)], m_manual[std::size_t(shape)]}) {
        QQuickItem *zone = tile(uid);
        QVERIFY(zone);
        QCOMPARE(zone->objectName(), u"zoneTile"_s);
        auto *loader = zone->findChild<QQuickItem *>(u"zoneViewLoader"_s);
        QVERIFY(loader);
        // A zone makes its view when the plan first draws it in view; the picture view waits
        // for the picture to be fetched into the cache.
        const auto viewName = [loader] {
            const auto *view = loader->property("item").value<QQuickItem *>();
            return view ? view->objectName() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(viewName(), QLatin1String(Shapes[std::size_t(shape)].view),
                                  GuiSite::WaitMs);
        QCOMPARE(zone->position(), QPointF(48 + 208 * shape, uid == m_manual[std::size_t(shape)] ? 544 : 320));
    }
}

void tst_ZoneTilesOnSite::manualModeReachesTheViews()
{
    const QSet<QUuid> zones(m_manual.begin(), m_manual.end());
    const Model::ActionBlueprintInstance manual(Model::standardBlueprintUid5(), {}, zones);
    const std::optional<QVariantMap> reply = m_site->api(
            u"POST"_s, u"oneshot_blueprint"_s,
            QJsonDocument::fromVariant(JsonAPI::ActionBlueprintInstance::toVariant(manual)).toVariant());
    QVERIFY(reply && !reply->contains(u"errors"_s));
    for (std::size_t i = 0; i < Shapes.size(); ++i) {
        QQuickItem *zone = tile(m_manual[i]);
        QTRY_VERIFY_WITH_TIMEOUT(zone->property("manual").toBool(), GuiSite::WaitMs);
        QVERIFY(!tile(m_automatic[i])->property("manual").toBool());
        auto *caption = zone->findChild<QQuickItem *>(u"manualText"_s);
        QVERIFY(caption);
    }
    // The manual borders of the triangle and the picture, 8 wide on 160 × 160.
    for (const std::size_t i : {std::size_t(1), std::size_t(3)}) {
        auto *view = tile(m_manual[i])->findChild<QQuickItem *>(u"zoneViewLoader"_s)
                             ->property("item").value<QQuickItem *>();
        auto *border = view->findChild<QQuickItem *>(u"manualBorder"_s);
        QVERIFY(border);
        QTRY_COMPARE(border->property("thickness").toInt(), 8);
    }
    // The rectangle's caption under its name.
    QTRY_VERIFY(tile(m_manual[0])->findChild<QQuickItem *>(u"manualText"_s)->isVisible());
}

void tst_ZoneTilesOnSite::triangleTakesClicksInsideOnly()
{
    QVERIFY(viewMade(m_automatic[1]));
    QQuickItem *triangle = tile(m_automatic[1]);
    QVERIFY(triangle);
    auto *control = triangle->property("control").value<QQuickItem *>();
    QVERIFY(!control->property("selected").toBool());
    // Beside the apex: through to the canvas.
    m_site->clickAt(scenePoint(triangle, 6, 6));
    QTest::qWait(50);
    QVERIFY(!control->property("selected").toBool());
    m_site->clickAt(scenePoint(triangle, 80, 150));
    QTRY_VERIFY(control->property("selected").toBool());
    m_site->clickAt(scenePoint(triangle, 80, 150));
    QTRY_VERIFY(!control->property("selected").toBool());
    // In plan editing the whole rectangle is the zone's.
    TARVIK_STEP(setEditing(true));
    m_site->clickAt(scenePoint(triangle, 6, 6));
    QTRY_VERIFY(control->property("selected").toBool());
    m_site->clickAt(scenePoint(triangle, 6, 6));
    QTRY_VERIFY(!control->property("selected").toBool());
}

void tst_ZoneTilesOnSite::draggedZoneIsStoredSnapped()
{
    QQuickItem *zone = tile(m_automatic[1]);
    TARVIK_STEP(setEditing(true));
    auto *control = zone->property("control").value<QQuickItem *>();
    m_site->clickAt(scenePoint(zone, 80, 120));
    QTRY_VERIFY(control->property("selected").toBool());
    const QPointF before = zone->position();
    // Let go 37 right and 21 up: off the grid.
    const QPoint grip = scenePoint(zone, 80, 120);
    drag(grip, grip + QPoint(37, -21));
    const double x = snapped(before.x() + 37);
    const double y = snapped(before.y() - 21);
    QTRY_COMPARE_WITH_TIMEOUT(serverZone(m_automatic[1]).value(u"x"_s).toDouble(), x,
                              GuiSite::WaitMs);
    QCOMPARE(serverZone(m_automatic[1]).value(u"y"_s).toDouble(), y);
    QCOMPARE(serverZone(m_automatic[1]).value(u"width"_s).toDouble(), 160.0);
    QTRY_COMPARE(zone->position(), QPointF(x, y));
    // And back, for the screenshot.
    QObject *zones = m_site->shell().engine()->rootContext()->contextProperty(u"zonesListModel"_s)
                             .value<QObject *>();
    QMetaObject::invokeMethod(zones, "changeZoneGeometry", Q_ARG(QString, m_automatic[1].toString()),
                              Q_ARG(double, before.x()), Q_ARG(double, before.y()),
                              Q_ARG(double, 160.0), Q_ARG(double, 160.0));
    QTRY_COMPARE_WITH_TIMEOUT(serverZone(m_automatic[1]).value(u"x"_s).toDouble(), before.x(),
                              GuiSite::WaitMs);
    m_site->clickAt(scenePoint(zone, 80, 120));
    QTRY_VERIFY(!control->property("selected").toBool());
}

void tst_ZoneTilesOnSite::resizedZoneIsStoredSnapped()
{
    QQuickItem *zone = tile(m_automatic[2]);
    TARVIK_STEP(setEditing(true));
    auto *control = zone->property("control").value<QQuickItem *>();
    m_site->clickAt(scenePoint(zone, 20, 20));
    QTRY_VERIFY(control->property("selected").toBool());
    auto *right = control->findChild<QQuickItem *>(u"rightHandle"_s);
    QVERIFY(right && right->isVisible());
    const QPoint from = scenePoint(right, right->width() / 2, right->height() / 2);
    // 27 narrower: 133 snaps to 128.
    drag(from, from - QPoint(27, 0));
    QTRY_COMPARE_WITH_TIMEOUT(serverZone(m_automatic[2]).value(u"width"_s).toDouble(), 128.0,
                              GuiSite::WaitMs);
    QCOMPARE(serverZone(m_automatic[2]).value(u"height"_s).toDouble(), 160.0);
    QCOMPARE(serverZone(m_automatic[2]).value(u"x"_s).toDouble(), 464.0);
    QTRY_COMPARE(zone->width(), 128.0);
    m_site->clickAt(scenePoint(zone, 20, 20));
    QTRY_VERIFY(!control->property("selected").toBool());
    // Back to its size, for the screenshot.
    QObject *zones = m_site->shell().engine()->rootContext()->contextProperty(u"zonesListModel"_s)
                             .value<QObject *>();
    QMetaObject::invokeMethod(zones, "changeZoneGeometry", Q_ARG(QString, m_automatic[2].toString()),
                              Q_ARG(double, 464.0), Q_ARG(double, 320.0), Q_ARG(double, 160.0),
                              Q_ARG(double, 160.0));
    QTRY_COMPARE_WITH_TIMEOUT(zone->width(), 160.0, GuiSite::WaitMs);
}

void tst_ZoneTilesOnSite::screenshotShowsTheShapes()
{
    // The manual row as the case on manual mode leaves it.
    if (!tile(m_manual[0]) || !tile(m_manual[0])->property("manual").toBool())
        TARVIK_STEP(manualModeReachesTheViews());
    for (std::size_t i = 0; i < Shapes.size(); ++i) {
        QVERIFY(viewMade(m_automatic[i]) && viewMade(m_manual[i]));
        QTRY_VERIFY_WITH_TIMEOUT(tile(m_manual[i])->property("manual").toBool(), GuiSite::WaitMs);
    }
    QTest::qWait(400);
    QVERIFY(!m_site->screenshot(u"zone-shapes"_s).isEmpty());
}


// A picture zone as large as a plan is decoded at most at the screen's size, not at three
// times its own: 4000 × 2000 plan units would otherwise take 12,000 × 6,000 pixels.
void tst_ZoneTilesOnSite::largePictureDecodedAtScreenSize()
{
    const QUuid uid = m_automatic[3];
    Model::Zone zone;
    for (const Model::Zone &cached : m_site->communicator().cache().zones()) {
        if (cached.uid == uid)
            zone = cached;
    }
    QCOMPARE(zone.uid, uid);
    QVERIFY(viewMade(uid));
    QQuickItem *tile = this->tile(uid);
    QVERIFY(tile);
    auto *picture = tile->findChild<QQuickItem *>(u"zonePicture"_s);
    QVERIFY(picture);
    // The small zone: three pixels a unit.
    QTRY_COMPARE_WITH_TIMEOUT(picture->property("sourceSize").toSize(), QSize(480, 480),
                              GuiSite::WaitMs);

    zone.width = 4000;
    zone.height = 2000;
    const std::optional<QVariantMap> reply
            = m_site->api(u"POST"_s, u"zones"_s, JsonAPI::Zone::toVariant(zone));
    QVERIFY(reply && !reply->contains(u"errors"_s));
    QTRY_COMPARE_WITH_TIMEOUT(tile->width(), 4000.0, GuiSite::WaitMs);
    const QScreen *screen = m_site->window()->screen();
    const QSize screenPixels = screen->size() * screen->devicePixelRatio();
    QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() == 1, GuiSite::WaitMs);
    const QSize asked = picture->property("sourceSize").toSize();
    QVERIFY2(asked.width() <= screenPixels.width() && asked.height() <= screenPixels.height(),
             qPrintable(u"%1 × %2"_s.arg(asked.width()).arg(asked.height())));
    // Scaled alike both ways.
    QVERIFY(std::abs(asked.width() - 2 * asked.height()) <= 2);
    // What was decoded, not only what was asked.
    QVERIFY(picture->implicitWidth() <= screenPixels.width());
    QVERIFY(picture->implicitHeight() <= screenPixels.height());
}

TARVIK_GUI_TEST_MAIN(tst_ZoneTilesOnSite)
#include "tst_zonetilesonsite.moc"
