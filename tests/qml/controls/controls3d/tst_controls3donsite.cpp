// The 3D editing controls in a window of the client on the demonstration site (GuiSite): a
// View3D with a zone view, an item view and the gizmo, driven as a person drives the 3D view,
// by clicks and drags that the scene picks. A picked zone is selected but never goes to the
// gizmo; two 3D items (a bundle added for the test) go to it in edit mode, cycle through all
// three modes by clicks on the centre ball, and a quarter-turn drag on the XY ring carries one
// from (1, 0, 0) to (0, 1, 0), which the server holds after the release; the screenshot
// "gizmo-3d".
#include "bundlezip.h"
#include "guisite.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuaternion>
#include <QVector3D>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The first map below `value` whose "id" or "uid" is that uid (braces or not).
QVariantMap findRecord(const QVariant &value, const QString &bareUid)
{
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (const char *key : {"id", "uid"}) {
            const QString id = map.value(QLatin1StringView(key)).toString();
            if (!id.isEmpty() && QUuid::fromString(id).toString(QUuid::WithoutBraces) == bareUid) {
                QVariantMap record = map;
                record.insert(map.value(u"attributes"_s).toMap());
                return record;
            }
        }
        for (const QVariant &child : map) {
            const QVariantMap found = findRecord(child, bareUid);
            if (!found.isEmpty())
                return found;
        }
    } else if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &child : value.toList()) {
            const QVariantMap found = findRecord(child, bareUid);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

bool near(const QVector3D &a, const QVector3D &b, float tolerance = 1e-3f)
{
    return (a - b).length() < tolerance;
}

} // namespace

class tst_Controls3DOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pickedZoneIsSelectedButNeverAttached();
    void itemsCycleThroughAllModes();
    void quarterTurnOnTheRingReachesTheServer();

private:
    QObject *host() const { return m_site->window(); }
    QObject *hostObject(const char *name) const { return host()->property(name).value<QObject *>(); }
    QObject *contextObject(const QString &name) const
    {
        return m_site->shell().engine()->rootContext()->contextProperty(name).value<QObject *>();
    }
    void setEditing(bool on)
    {
        QVERIFY(contextObject(u"shopController"_s)->setProperty("isEditingEnabled", on));
    }
    QObject *node(const QString &uid) const
    {
        return host()->property("nodes").toMap().value(uid).value<QObject *>();
    }
    QPoint screenPoint(const QVector3D &scenePoint) const
    {
        QVariant point;
        QMetaObject::invokeMethod(host(), "screenPoint", Q_RETURN_ARG(QVariant, point),
                                  Q_ARG(QVariant, QVariant::fromValue(scenePoint)));
        return point.toPointF().toPoint();
    }
    // A pixel near the scene point where the scene picks that model; (-1, -1) when none.
    QPoint pickPoint(const QVector3D &scenePoint, const QString &objectName) const
    {
        QVariant point;
        QMetaObject::invokeMethod(host(), "pickPoint", Q_RETURN_ARG(QVariant, point),
                                  Q_ARG(QVariant, QVariant::fromValue(scenePoint)),
                                  Q_ARG(QVariant, objectName));
        return point.toPointF().toPoint();
    }
    QVector3D scenePosition(QObject *object) const
    {
        return object->property("scenePosition").value<QVector3D>();
    }
    QVariantMap serverItem(const QString &uid)
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"view_3d_items"_s);
        return reply ? findRecord(reply->value(u"data"_s),
                                  QUuid::fromString(uid).toString(QUuid::WithoutBraces))
                     : QVariantMap();
    }
    void click(const QPoint &point, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(m_site->window(), Qt::LeftButton, modifiers, point);
    }
    int mode() const { return hostObject("gizmo")->property("mode").toInt(); }
    // A frame whose scene was taken after this call: the one being drawn now may hold the
    // scene from before the last change, and picks see the scene of the last frame.
    void drawnSinceNow()
    {
        QVERIFY(m_site->waitForFrame(GuiSite::WaitMs));
        QVERIFY(m_site->waitForFrame(GuiSite::WaitMs));
    }
    // A click on the first item, a Shift-click on the second: both selected.
    void clickItems()
    {
        for (int i = 0; i < 2; ++i) {
            QPoint point;
            // Picks see the scene as last drawn, which on a loaded machine can be seconds old.
            QTRY_VERIFY2_WITH_TIMEOUT(
                    (point = pickPoint(scenePosition(node(m_items[i])), u"itemCube"_s)).x() >= 0,
                    qPrintable(u"a pixel of item %1's cube"_s.arg(i)), GuiSite::WaitMs);
            click(point, i == 0 ? Qt::NoModifier : Qt::ShiftModifier);
            QTRY_COMPARE_WITH_TIMEOUT(hostObject("itemsView")->property("selectedCount").toInt(),
                                      i + 1, GuiSite::WaitMs);
        }
    }

    std::unique_ptr<GuiSite> m_site;
    QString m_partUid;
    QStringList m_items;
};

void tst_Controls3DOnSite::initTestCase()
{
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

    // Two items of the ring mesh the build makes, added as a bundle to the workshop.
    QFile mesh(QStringLiteral(TARVIK_TORUS_MESH));
    QVERIFY(mesh.open(QIODevice::ReadOnly));
    const QJsonObject manifest{
            {u"items"_s, QJsonArray{QJsonObject{{u"name"_s, u"Кольцо А"_s}, {u"modelHash"_s, u"ring"_s}},
                                    QJsonObject{{u"name"_s, u"Кольцо Б"_s}, {u"modelHash"_s, u"ring"_s}}}}};
    const QByteArray archive
            = BundleZip::zip({{u"manifest.json"_s, QJsonDocument(manifest).toJson()},
                              {u"ring.mesh"_s, mesh.readAll()}});
    QVERIFY(!archive.isEmpty());
    bool added = false;
    m_site->communicator().addView3DBundle(archive, QUuid::fromString(m_partUid),
                                           [this, &added](const std::vector<QUuid> &uids) {
                                               for (const QUuid &uid : uids)
                                                   m_items << uid.toString();
                                               added = true;
                                           });
    QTRY_VERIFY_WITH_TIMEOUT(added, GuiSite::WaitMs);
    QCOMPARE(m_items.size(), 2);

    QVERIFY(m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/Controls3DSite.qml"_s)));
    host()->setProperty("partUid", m_partUid);
    QObject *items = contextObject(u"view3DItemsListModel"_s);
    const QList<QVector3D> places{{1, 0, 0}, {-1, 0, 0}};
    for (int i = 0; i < 2; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(node(m_items[i]), GuiSite::WaitMs);
        QMetaObject::invokeMethod(items, "change", Q_ARG(QString, m_items[i]),
                                  Q_ARG(QVariantMap, (QVariantMap{{u"position"_s, places[i]},
                                                                  {u"scale"_s, QVector3D(0.005f, 0.005f, 0.005f)}})));
    }
    // Each change is published with the whole bundle, apart from its answer: a publication of
    // the first change alone can still come after both answers and show the second item back
    // where it was. The cases start once the last publication has both places.
    const auto published = [this, &places] {
        int placed = 0;
        for (const Model::View3DItem &item : m_site->communicator().cache().view3DBundle().items) {
            for (int i = 0; i < 2; ++i) {
                if (item.uid == QUuid::fromString(m_items[i])
                    && near(QVector3D(float(item.x), float(item.y), float(item.z)), places[i]))
                    ++placed;
            }
        }
        return placed == 2;
    };
    QTRY_VERIFY_WITH_TIMEOUT(published(), GuiSite::WaitMs);
    for (int i = 0; i < 2; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(near(scenePosition(node(m_items[i])), places[i]), GuiSite::WaitMs);
}

void tst_Controls3DOnSite::pickedZoneIsSelectedButNeverAttached()
{
    TARVIK_STEP(setEditing(true));
    QString uid;
    for (const Model::Zone &zone : m_site->communicator().cache().zones()) {
        if (zone.name == u"Склад"_s)
            uid = zone.uid.toString();
    }
    QObject *zone = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((zone = node(uid)), GuiSite::WaitMs);
    // Picks see the scene as last drawn, which on a loaded machine can be seconds old.
    QPoint point;
    QTRY_VERIFY2_WITH_TIMEOUT((point = pickPoint(scenePosition(zone), u"zonePlate"_s)).x() >= 0,
                              "a pixel of the zone's plate", GuiSite::WaitMs);
    click(point);
    QObject *zones = hostObject("zonesView");
    QTRY_COMPARE_WITH_TIMEOUT(zones->property("selectedCount").toInt(), 1, GuiSite::WaitMs);
    const QVariantList selected = zones->property("selectedItems").toList();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().value<QObject *>()->property("uid").toString(), uid);
    QObject *gizmo = hostObject("gizmo");
    QCOMPARE(gizmo->property("attachments").toList().size(), 0);
    QVERIFY(!gizmo->property("visible").toBool());

    // A click on empty space clears it.
    click(QPoint(10, 10));
    QTRY_COMPARE_WITH_TIMEOUT(zones->property("selectedCount").toInt(), 0, GuiSite::WaitMs);
}

void tst_Controls3DOnSite::itemsCycleThroughAllModes()
{
    TARVIK_STEP(setEditing(true));
    QObject *gizmo = hostObject("gizmo");
    TARVIK_STEP(clickItems());
    QTRY_COMPARE_WITH_TIMEOUT(gizmo->property("attachments").toList().size(), 2, GuiSite::WaitMs);
    QVERIFY(gizmo->property("visible").toBool());
    // The gizmo keeps the mode an earlier edit left it in: the round starts there.
    const int first = mode();
    QVERIFY2(first >= 0 && first <= 2, qPrintable(QString::number(first)));

    for (const int expected : {(first + 1) % 3, (first + 2) % 3, first}) {
        // Picks see the scene as last drawn: the ball is there once a frame shows it, and the
        // pixel is one of the ball in the mode now shown, not under a handle of the mode before.
        TARVIK_STEP(drawnSinceNow());
        QPoint centre;
        QTRY_VERIFY2_WITH_TIMEOUT((centre = pickPoint(scenePosition(gizmo), u"gizmoCenter"_s)).x()
                                          >= 0,
                                  "the centre ball is not where the gizmo stands", GuiSite::WaitMs);
        click(centre);
        QTRY_COMPARE_WITH_TIMEOUT(mode(), expected, GuiSite::WaitMs);
    }

    // Out of edit mode the gizmo lets go.
    TARVIK_STEP(setEditing(false));
    QTRY_VERIFY_WITH_TIMEOUT(!gizmo->property("visible").toBool(), GuiSite::WaitMs);
    TARVIK_STEP(setEditing(true));
    QTRY_VERIFY_WITH_TIMEOUT(gizmo->property("visible").toBool(), GuiSite::WaitMs);
}

void tst_Controls3DOnSite::quarterTurnOnTheRingReachesTheServer()
{
    TARVIK_STEP(setEditing(true));
    QObject *gizmo = hostObject("gizmo");
    QObject *itemsView = hostObject("itemsView");
    if (itemsView->property("selectedCount").toInt() != 2)
        TARVIK_STEP(clickItems());
    // To Rotate by the centre ball.
    while (mode() != 1) {
        const int before = mode();
        TARVIK_STEP(drawnSinceNow());
        QPoint centre;
        QTRY_VERIFY_WITH_TIMEOUT((centre = pickPoint(scenePosition(gizmo), u"gizmoCenter"_s)).x()
                                         >= 0,
                                 GuiSite::WaitMs);
        click(centre);
        QTRY_VERIFY_WITH_TIMEOUT(mode() != before, GuiSite::WaitMs);
    }
    // The XY ring's point to the right of the gizmo: its radius is a tenth of the near-plane
    // distance.
    QObject *camera = hostObject("camera");
    const float radius = 0.1f * camera->property("clipNear").toFloat();
    QPoint grip;
    QQuickWindow *window = m_site->window();
    QObject *pointer = hostObject("pointer");
    // The ring is looked for in the scene as last drawn; a frame still on its way can turn
    // the gizmo under it, so a press that took another handle lets go and looks again.
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (!m_site->waitForFrame())
                             return false;
                         grip = pickPoint(scenePosition(gizmo) + QVector3D(radius, 0, 0),
                                          u"gizmoXY"_s);
                         if (grip.x() < 0)
                             return false;
                         QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, grip);
                         if (pointer->property("handle").toString() == u"gizmoXY"_s)
                             return true;
                         QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip);
                         return false;
                     },
                     GuiSite::WaitMs),
             "the XY ring is not where it should be");
    QVERIFY(gizmo->property("grabbed").toBool());
    // Where the turn goes round and where the items stood at the grab, for a failure's message.
    const auto text = [](const QVector3D &v) {
        return u"(%1, %2, %3)"_s.arg(v.x()).arg(v.y()).arg(v.z());
    };
    const QString atTheGrab = u"the pivot %1, the items at %2 and %3, mode %4"_s.arg(
            text(gizmo->property("staticCenter").value<QVector3D>()),
            text(scenePosition(node(m_items[0]))), text(scenePosition(node(m_items[1]))))
                                      .arg(mode());
    QVERIFY(m_site->screenshot(u"gizmo-3d"_s).size() > 0);

    // Half a degree per pixel: 180 pixels to the right is a quarter turn.
    for (int step = 1; step <= 9; ++step)
        QTest::mouseMove(window, grip + QPoint(20 * step, 0));
    QObject *first = node(m_items[0]);
    // The gizmo turns the items as the window takes the moves, which a loaded machine does
    // frames later.
    QVector3D turned;
    QVERIFY2(QTest::qWaitFor(
                     [&] {
                         turned = first->property("position").value<QVector3D>();
                         return near(turned, QVector3D(0, 1, 0));
                     },
                     GuiSite::WaitMs),
             qPrintable(u"the first item stands at %1; at the grab: %2"_s.arg(text(turned),
                                                                              atTheGrab)));
    QVERIFY(near(node(m_items[1])->property("position").value<QVector3D>(), QVector3D(0, -1, 0)));
    const QQuaternion quarter = QQuaternion::fromAxisAndAngle(0, 0, 1, 90);
    // The same turn: unit quaternions whose dot product is ±1.
    QVERIFY(std::abs(QQuaternion::dotProduct(first->property("rotation").value<QQuaternion>(),
                                             quarter)) > 1 - 1e-5);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, grip + QPoint(180, 0));
    QVERIFY(!gizmo->property("grabbed").toBool());

    QTRY_VERIFY_WITH_TIMEOUT(std::abs(serverItem(m_items[0]).value(u"y"_s).toDouble() - 1) < 1e-3,
                             GuiSite::WaitMs);
    const QVariantMap stored = serverItem(m_items[0]);
    QVERIFY(std::abs(stored.value(u"x"_s).toDouble()) < 1e-3);
    QVERIFY(std::abs(stored.value(u"z"_s).toDouble()) < 1e-3);
    QVERIFY(std::abs(stored.value(u"rotation_z"_s).toDouble() - quarter.z()) < 1e-3);
    QTRY_VERIFY_WITH_TIMEOUT(
            std::abs(serverItem(m_items[1]).value(u"y"_s).toDouble() + 1) < 1e-3, GuiSite::WaitMs);
}

TARVIK_GUI_TEST_MAIN(tst_Controls3DOnSite)
#include "tst_controls3donsite.moc"
