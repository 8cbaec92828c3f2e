// The plan screen on the desktop page, the control page's zone list and the quick schedule
// dialog in the client on the demonstration site, driven by mouse as an operator does: items
// added, dragged, resized and removed in edit mode on a part of their own, zones dimmed from
// the brightness drawer, values picked on the drawer's rows for a blueprint running on a zone,
// zone rows and the mass control of the control page, and a schedule choice. Each change is
// read back from the server; requests the client sends are counted from its request trace.
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapiactiveaction.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/standardblueprints.h"
#include "guisite.h"
#include "messagecapture.h"
#include "sitesteps.h"
#include "model/scheduleday.h"
#include "model/shoppart.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFont>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QWheelEvent>

#include <QUuid>
#include <QVersionNumber>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <functional>

using namespace Qt::StringLiterals;

class tst_PlanControlOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pressOnEmptyCanvas_data();
    void pressOnEmptyCanvas();
    void addZoneAtThePressPoint();
    void dropSnapsToTheGrid();
    void resizeStoresTheSize();
    void removeSelectionAsksFirst();
    void groupDragShowsWhatTheServerHolds();
    void cancelledDragShowsWhatTheServerHolds();
    void imageFromTheFileDialog();
    void newPictureKeepsItsOwnSize();
    void refusedZoomKeepsTheRealScale();
    void brightnessDrawerDrivesSelectedZones();
    void controlListRows();
    void massControlOnAnEmptyPart();
    void guardPartWithoutItsZonesHasNoMassControl();
    void quickScheduleSetsExactlyTheRows();
    void quickScheduleEmptyMayBeConfirmed();
    void quickScheduleDifferentNeedsARow();
    void quickScheduleRowOffersWhatOnlyItsChoiceOverlaps();
    void quickScheduleOffersADaylessScheduleOnce();
    void quickScheduleNamesZonesOfOneNameWithTheirParts();
    void propertyRowsShowTheServerValue_data();
    void propertyRowsShowTheServerValue();
    void propertyRowPickReachesTheServer_data();
    void propertyRowPickReachesTheServer();
    void keysOnSlidersReachTheServer_data();
    void keysOnSlidersReachTheServer();
    void namesShowWholeOnTheDemonstrationPlan();
    void refusedMoveShowsWhatTheServerHolds();

private:
    QObject *show(const QString &link);
    QObject *plan() const;
    QQuickItem *canvas() const;
    QObject *view(const char *name) const;
    // The window point of a canvas point.
    QPoint at(double x, double y) const;
    void showPart(const QString &uid);
    // The plan page in view with that part, whichever page and part an earlier case left.
    void onPlan(const QString &uid);
    void setEditing(bool on);
    void settle();
    int requests(const QString &resource) const;
    // The server's records of a resource: id (braced) to attributes, with "zones" from the
    // relationships where there are any.
    QMap<QString, QVariantMap> server(const QString &resource);
    QMap<QString, QVariantMap> serverOfPart(const QString &resource, const QString &part);
    // Until the server holds exactly `count` records of the part; their ids.
    QStringList waitForItems(const QString &resource, const QString &part, int count);
    QString addPart(const QString &name);
    QString addDay(const QString &name, const QSet<int> &days, const QStringList &zones);
    QString zoneUid(const QString &name);
    QVariantMap zoneRow(const QString &uid);
    void drag(const QPoint &from, const QPoint &to);
    // The one zone of the test plan as the first cases leave it, added at the press point and
    // dragged onto the grid at (32, 32); made so where a case runs without them.
    void placeFirstZone()
    {
        const QMap<QString, QVariantMap> zones = serverOfPart(u"zones"_s, m_part);
        if (zones.size() != 1 || zones.first().value(u"x"_s).toDouble() != 32.0)
            TARVIK_STEP(dropSnapsToTheGrid());
    }
    // A click on empty canvas and the add menu's entry; the menu is gone after.
    void addFromMenu(double x, double y, const QString &entry);
    static QQuickItem *withText(QQuickItem *root, const QString &text);
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    // The zones of a schedule record of the server.
    static QStringList zonesOf(const QVariantMap &day)
    {
        return day.value(u"zone"_s).toStringList() + day.value(u"zones"_s).toStringList();
    }
    static QQuickItem *named(QQuickItem *root, const QString &objectName);
    // The zone tile of that uid on the plan's canvas.
    QQuickItem *zoneTile(const QString &uid) const;
    // The picture tile of that uid on the plan's canvas.
    QQuickItem *imageTile(const QString &uid) const;
    // The plan's tile of that uid whose kind `isKind` tells.
    QQuickItem *tileOf(const QString &uid, const std::function<bool(QQuickItem *)> &isKind) const;
    // The first text item under `root` that shows `text`.
    static QQuickItem *textItem(QQuickItem *root, const QString &text);
    // A blueprint of operator controls (a menu, a slider and buttons) running on the assembly
    // zone, started by a toggle button, all through the raw API; false when the server did not
    // take them.
    bool startPropertyControls();
    // The controls' button and blueprint removed, so that the assembly zone has its plain
    // brightness slider again; false when the server kept them.
    bool stopPropertyControls();
    // The server's running instance of the controls' blueprint.
    std::optional<Model::ActiveAction> propertyAction();
    // The value the server's running instance holds under a property's global name.
    std::optional<double> serverProperty(const QString &key);
    // Someone else sets a property of the running instance through the API; false when the
    // server did not take it.
    bool publishProperty(const QString &key, const Model::TypedValue &value);
    // Someone else sets the zone's power in manual mode through the API, as a run of the
    // standard sequences; false when the server did not take it.
    bool setZonePower(const QString &zone, int power);
    // The row of the brightness drawer whose caption is `description`.
    QQuickItem *propertyRow(const QString &description);

    struct QuickScheduleDialog
    {
        QObject *popup = nullptr;
        QQuickItem *content = nullptr;
        QQuickItem *footer = nullptr;
        QQuickItem *setButton = nullptr;
    };
    bool openQuickSchedule(QuickScheduleDialog &dialog);
    bool cancelQuickSchedule(const QuickScheduleDialog &dialog);
    // Closes it unless it is closed already; false when it stayed.
    bool closeQuickSchedule(const QuickScheduleDialog &dialog);
    QStringList commonSchedules(const QStringList &zones);
    bool setSchedules(const QStringList &zones, const QStringList &schedules);
    QStringList offeredIn(const QuickScheduleDialog &dialog, int row);
    void quickScheduleDays();

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<MessageCapture> m_capture;
    QStringList m_quickDays;
    std::unique_ptr<QAbstractItemModelTester> m_zonesTester;
    QString m_part;
    QString m_emptyPart;
    QString m_workshop;
    QUuid m_controlsBlueprint;
    QUuid m_controlsButton;
};

QObject *tst_PlanControlOnSite::show(const QString &link)
{
    m_site->evaluate(u"nav.show(\"%1\", {})"_s.arg(link));
    if (!QTest::qWaitFor([&] { return m_site->evaluate(u"nav.currentLink"_s).toString() == link; },
                         GuiSite::WaitMs))
        return nullptr;
    if (!QTest::qWaitFor([&] { return !m_site->evaluate(u"mainWindow.pageStack.busy"_s).toBool(); },
                         GuiSite::WaitMs))
        return nullptr;
    return m_site->evaluate(u"mainWindow.pageStack.currentItem"_s).value<QObject *>();
}

QObject *tst_PlanControlOnSite::plan() const
{
    QObject *page = m_site->object(u"shopScreen"_s);
    return page ? page->property("screen").value<QObject *>() : nullptr;
}

QQuickItem *tst_PlanControlOnSite::canvas() const
{
    return plan() ? plan()->property("shopCanvas").value<QQuickItem *>() : nullptr;
}

QObject *tst_PlanControlOnSite::view(const char *name) const
{
    return m_site->evaluate(QString::fromLatin1(name), plan()).value<QObject *>();
}

QPoint tst_PlanControlOnSite::at(double x, double y) const
{
    return canvas()->mapToScene(QPointF(x, y)).toPoint();
}

void tst_PlanControlOnSite::showPart(const QString &uid)
{
    m_site->evaluate(u"ConnectionStorage.shopUid = \"%1\""_s.arg(uid),
                     m_site->object(u"shopScreen"_s));
    QTRY_COMPARE(plan()->property("uid").toString(), uid);
    QTRY_VERIFY(plan()->property("loaded").toBool());
    // The plan's corner in view.
    m_site->evaluate(u"shopFlickable.contentX = 0; shopFlickable.contentY = 0"_s, plan());
    QVERIFY(m_site->waitForFrame());
}

void tst_PlanControlOnSite::onPlan(const QString &uid)
{
    QVERIFY(show(u"desktop"_s));
    QTRY_VERIFY(plan());
    TARVIK_STEP(showPart(uid));
}

void tst_PlanControlOnSite::setEditing(bool on)
{
    m_site->evaluate(u"shopController.isEditingEnabled = %1"_s.arg(on ? u"true"_s : u"false"_s));
    TARVIK_STEP(settle());
}

void tst_PlanControlOnSite::settle()
{
    QTest::qWait(300); // the sidebar and the drawer slide
    QVERIFY(m_site->waitForFrame());
}

int tst_PlanControlOnSite::requests(const QString &resource) const
{
    return int(MessageCapture::messages().count(u"Request "_s + resource));
}

QMap<QString, QVariantMap> tst_PlanControlOnSite::server(const QString &resource)
{
    QMap<QString, QVariantMap> records;
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, resource);
    if (!reply)
        return records;
    for (const QVariant &entity : reply->value(u"data"_s).toList()) {
        const QVariantMap map = entity.toMap();
        QVariantMap attributes = map.value(u"attributes"_s).toMap();
        const QVariantMap relationships = map.value(u"relationships"_s).toMap();
        for (auto it = relationships.cbegin(); it != relationships.cend(); ++it) {
            QStringList ids;
            for (const QVariant &member : it.value().toMap().value(u"data"_s).toList())
                ids.append(QUuid::fromString(member.toMap().value(u"id"_s).toString()).toString());
            attributes.insert(it.key(), ids);
        }
        records.insert(QUuid::fromString(map.value(u"id"_s).toString()).toString(), attributes);
    }
    return records;
}

QMap<QString, QVariantMap> tst_PlanControlOnSite::serverOfPart(const QString &resource,
                                                               const QString &part)
{
    QMap<QString, QVariantMap> records = server(resource);
    for (auto it = records.begin(); it != records.end();) {
        if (QUuid::fromString(it->value(u"part_uid"_s).toString()).toString() != part)
            it = records.erase(it);
        else
            ++it;
    }
    return records;
}

QStringList tst_PlanControlOnSite::waitForItems(const QString &resource, const QString &part,
                                                int count)
{
    QStringList ids;
    // The caller compares the count.
    static_cast<void>(QTest::qWaitFor(
            [&] {
                ids = serverOfPart(resource, part).keys();
                return ids.size() == count;
            },
            GuiSite::WaitMs));
    return ids;
}

QString tst_PlanControlOnSite::addPart(const QString &name)
{
    std::vector<QUuid> added;
    bool done = false;
    m_site->communicator().addShopParts({Model::ShopPart(QUuid(), name)},
                                        [&](const std::vector<QUuid> &uids) {
                                            added = uids;
                                            done = true;
                                        });
    if (!QTest::qWaitFor([&] { return done; }, GuiSite::WaitMs) || added.empty())
        return {};
    return added.front().toString();
}

QString tst_PlanControlOnSite::addDay(const QString &name, const QSet<int> &days,
                                      const QStringList &zones)
{
    Model::ScheduleDay day;
    day.name = name;
    day.daysOfWeek = days;
    for (const QString &zone : zones)
        day.zones.insert(QUuid::fromString(zone));
    std::vector<QUuid> added;
    bool done = false;
    m_site->communicator().addDays({day}, [&](const std::vector<QUuid> &uids) {
        added = uids;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, GuiSite::WaitMs) || added.empty())
        return {};
    return added.front().toString();
}

QString tst_PlanControlOnSite::zoneUid(const QString &name)
{
    const QMap<QString, QVariantMap> zones = server(u"zones"_s);
    for (auto it = zones.cbegin(); it != zones.cend(); ++it) {
        if (it->value(u"name"_s).toString() == name)
            return it.key();
    }
    return {};
}

QVariantMap tst_PlanControlOnSite::zoneRow(const QString &uid)
{
    return m_site->evaluate(u"zonesListModel.getByUid(\"%1\")"_s.arg(uid)).toMap();
}

void tst_PlanControlOnSite::drag(const QPoint &from, const QPoint &to)
{
    QWindow *window = m_site->window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int Steps = 8;
    for (int i = 1; i <= Steps; ++i) {
        QTest::mouseMove(window, from + (to - from) * i / Steps, 20);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to, 20);
}

void tst_PlanControlOnSite::addFromMenu(double x, double y, const QString &entry)
{
    QObject *menu = plan()->property("menu").value<QObject *>();
    QVERIFY(menu);
    m_site->clickAt(at(x, y));
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem *item = withText(m_site->window()->contentItem(), entry);
    QVERIFY(item);
    m_site->click(item);
    // Closing, the menu's modal shade still takes presses.
    QTRY_VERIFY(!menu->property("visible").toBool());
}

QQuickItem *tst_PlanControlOnSite::withText(QQuickItem *root, const QString &text)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->property("text").toString() == text)
        return root;
    for (QQuickItem *item : root->childItems()) {
        if (QQuickItem *found = withText(item, text))
            return found;
    }
    return nullptr;
}

QQuickItem *tst_PlanControlOnSite::named(QQuickItem *root, const QString &objectName)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem *item : root->childItems()) {
        if (QQuickItem *found = named(item, objectName))
            return found;
    }
    return nullptr;
}

void tst_PlanControlOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    // The client's request trace, which tells what it sent.
    QLoggingCategory::setFilterRules(u"zmqAComm.debug=true"_s);
    m_capture = std::make_unique<MessageCapture>();
    auto *zones = m_site->object<QAbstractItemModel>(u"zonesListModel"_s);
    if (!zones)
        zones = m_site->evaluate(u"zonesListModel"_s).value<QAbstractItemModel *>();
    QVERIFY(zones);
    m_zonesTester = std::make_unique<QAbstractItemModelTester>(
            zones, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The zone is in the communicator's cache once connected; the zones model takes its rows
    // from there a moment later, on a loaded machine visibly later.
    const QString workshopZone = zoneUid(u"Сборочный участок"_s);
    QVERIFY2(!workshopZone.isEmpty(), "the server has no zone \"Сборочный участок\"");
    QTRY_VERIFY2_WITH_TIMEOUT(
            !QUuid::fromString(zoneRow(workshopZone).value(u"partUid"_s).toString()).isNull(),
            "the zones model never listed \"Сборочный участок\" with its part", GuiSite::WaitMs);
    m_workshop = QUuid::fromString(zoneRow(workshopZone).value(u"partUid"_s).toString()).toString();
    m_part = addPart(u"Испытательный план"_s);
    QVERIFY(!m_part.isEmpty());
    m_emptyPart = addPart(u"Пустой план"_s);
    QVERIFY(!m_emptyPart.isEmpty());

    QVERIFY(show(u"desktop"_s));
    QTRY_VERIFY(plan());
    TARVIK_STEP(showPart(m_emptyPart));
    QVERIFY(plan()->property("isEmpty").toBool());
    // The page covers an empty plan: the part under test keeps an indicator far off.
    m_site->evaluate(u"indicatorsListModel.addIndicator({ partUid: \"%1\", x: 2400, y: 2400,"
                     " width: 256, height: 80 }, function () {})"_s.arg(m_part));
    QCOMPARE(waitForItems(u"indicators"_s, m_part, 1).size(), 1);
    TARVIK_STEP(showPart(m_part));
    m_site->evaluate(u"ConnectionStorage.shopScale = 1"_s, m_site->object(u"shopScreen"_s));
    QTRY_COMPARE(plan()->property("shopScale").toDouble(), 1.0);
    QTRY_VERIFY(!plan()->property("isEmpty").toBool());
    // A plan screen of 1280 less the page's sidebar space: the larger side over 4096.
    const auto *screen = qobject_cast<QQuickItem *>(plan());
    QCOMPARE(plan()->property("minimumScale").toDouble(),
             std::max(screen->width(), screen->height()) / 4096);
}

// What the client warned about during a case, shown with its result: the capture keeps it
// from the log.
void tst_PlanControlOnSite::cleanup()
{
    for (const QString &warning : MessageCapture::warnings())
        std::fprintf(stderr, "%s\n", qPrintable(warning));
    MessageCapture::clearWarnings();
}

void tst_PlanControlOnSite::pressOnEmptyCanvas_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("opens");

    // 16 units at scale 1 are 16 pixels; a pan in any direction is no click.
    QTest::addRow("still") << QPoint(0, 0) << true;
    QTest::addRow("16 right") << QPoint(16, 0) << true;
    QTest::addRow("16 up") << QPoint(0, -16) << true;
    QTest::addRow("17 right") << QPoint(17, 0) << false;
    QTest::addRow("17 down") << QPoint(0, 17) << false;
    QTest::addRow("17 left") << QPoint(-17, 0) << false;
    QTest::addRow("17 up") << QPoint(0, -17) << false;
}

void tst_PlanControlOnSite::pressOnEmptyCanvas()
{
    TARVIK_STEP(onPlan(m_part));
    QFETCH(QPoint, move);
    QFETCH(bool, opens);
    setEditing(true);
    // With a tile selected a click on empty canvas only deselects.
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QTRY_VERIFY(!m_site->evaluate(u"shopCanvas.hasSelected()"_s, plan()).toBool());
    // Locked, the flickable keeps out of the way and the canvas alone judges the move.
    m_site->evaluate(u"ConnectionStorage.shopZoomLocked = true"_s, m_site->object(u"shopScreen"_s));
    QObject *menu = plan()->property("menu").value<QObject *>();
    QVERIFY(menu);
    const QPoint from = at(300, 300);
    QWindow *window = m_site->window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    if (!move.isNull()) {
        QTest::mouseMove(window, from + move / 2, 20);
        QTest::mouseMove(window, from + move, 20);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + move, 20);
    QTest::qWait(100);
    QCOMPARE(menu->property("visible").toBool(), opens);
    if (opens) {
        QCOMPARE(canvas()->property("lastClickPoint").toPointF(), QPointF(300, 300));
        m_site->pressKey(Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }
    m_site->evaluate(u"ConnectionStorage.shopZoomLocked = false"_s,
                     m_site->object(u"shopScreen"_s));
}

void tst_PlanControlOnSite::addZoneAtThePressPoint()
{
    TARVIK_STEP(onPlan(m_part));
    // The test plan without the zones that cases before may have left on it.
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    for (const QString &zone : serverOfPart(u"zones"_s, m_part).keys())
        QVERIFY(AtServer::removeRecord(*m_site, u"zones"_s, QUuid::fromString(zone)));
    QCOMPARE(waitForItems(u"zones"_s, m_part, 0).size(), 0);
    QTRY_VERIFY(!m_site->evaluate(u"shopCanvas.hasSelected()"_s, plan()).toBool());
    setEditing(true);
    QObject *menu = plan()->property("menu").value<QObject *>();
    m_site->clickAt(at(100, 120));
    QTRY_VERIFY(menu->property("opened").toBool());
    QCOMPARE(menu->property("title").toString(), u"Добавить"_s);
    QVERIFY(withText(m_site->window()->contentItem(), u"Добавить"_s));
    m_site->click(withText(m_site->window()->contentItem(), u"Добавить зону"_s));
    QTRY_VERIFY(!menu->property("visible").toBool());

    const QStringList zones = waitForItems(u"zones"_s, m_part, 1);
    QCOMPARE(zones.size(), 1);
    const QVariantMap zone = server(u"zones"_s).value(zones.first());
    QCOMPARE(zone.value(u"x"_s).toDouble(), 96.0);
    QCOMPARE(zone.value(u"y"_s).toDouble(), 112.0);
    QCOMPARE(zone.value(u"width"_s).toDouble(), 96.0);
    QCOMPARE(zone.value(u"height"_s).toDouble(), 96.0);
    // Selected alone.
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList(), zones);
    QCOMPARE(
            m_site->evaluate(u"shopCanvas.hasSelected() && selectedButtons.length === 0"
                             " && selectedIndicators.length === 0 && selectedImages.length === 0"_s,
                             plan())
                    .toBool(),
            true);
    QTRY_VERIFY(!plan()->property("isEmpty").toBool());

    // With a tile selected the same click only deselects.
    m_site->clickAt(at(600, 400));
    QTest::qWait(100);
    QVERIFY(!menu->property("visible").toBool());
    QTRY_VERIFY(!m_site->evaluate(u"shopCanvas.hasSelected()"_s, plan()).toBool());
}

void tst_PlanControlOnSite::dropSnapsToTheGrid()
{
    TARVIK_STEP(onPlan(m_part));
    // The one zone as the case before leaves it, made so where later cases changed it.
    const QMap<QString, QVariantMap> placed = serverOfPart(u"zones"_s, m_part);
    if (placed.size() != 1 || placed.first().value(u"x"_s).toDouble() != 96.0
        || placed.first().value(u"y"_s).toDouble() != 112.0
        || placed.first().value(u"width"_s).toDouble() != 96.0
        || placed.first().value(u"height"_s).toDouble() != 96.0)
        TARVIK_STEP(addZoneAtThePressPoint());
    setEditing(true);
    const QString zone = waitForItems(u"zones"_s, m_part, 1).value(0);
    QVERIFY(!zone.isEmpty());
    m_site->clickAt(at(144, 160));
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList(),
                 QStringList{zone});
    // From (96, 112) to (37, 25).
    drag(at(144, 160), at(144 - 59, 160 - 87));
    QTRY_VERIFY_WITH_TIMEOUT(server(u"zones"_s).value(zone).value(u"x"_s).toDouble() == 32.0,
                             GuiSite::WaitMs);
    QCOMPARE(server(u"zones"_s).value(zone).value(u"y"_s).toDouble(), 32.0);
    QCOMPARE(server(u"zones"_s).value(zone).value(u"width"_s).toDouble(), 96.0);
}

void tst_PlanControlOnSite::resizeStoresTheSize()
{
    TARVIK_STEP(onPlan(m_part));
    TARVIK_STEP(placeFirstZone());
    setEditing(true);
    const QString zone = waitForItems(u"zones"_s, m_part, 1).value(0);
    if (!m_site->evaluate(u"uidsOf(selectedZones).length === 1"_s, plan()).toBool())
        m_site->clickAt(at(80, 80));
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList(),
                 QStringList{zone});
    TARVIK_STEP(settle());
    QQuickItem *handle = named(canvas(), u"rightHandle"_s);
    QVERIFY(handle);
    const QPoint from
            = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    drag(from, from + QPoint(64, 0));
    QTRY_VERIFY_WITH_TIMEOUT(server(u"zones"_s).value(zone).value(u"width"_s).toDouble() > 96.0,
                             GuiSite::WaitMs);
    const QVariantMap stored = server(u"zones"_s).value(zone);
    QCOMPARE(std::fmod(stored.value(u"width"_s).toDouble(), 16.0), 0.0);
    QCOMPARE(stored.value(u"height"_s).toDouble(), 96.0);
    QCOMPARE(stored.value(u"x"_s).toDouble(), 32.0);
    QCOMPARE(stored.value(u"y"_s).toDouble(), 32.0);
}

void tst_PlanControlOnSite::removeSelectionAsksFirst()
{
    TARVIK_STEP(onPlan(m_part));
    TARVIK_STEP(placeFirstZone());
    setEditing(true);
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    // A button and an indicator from the menu, each selected alone once added.
    TARVIK_STEP(addFromMenu(400, 112, u"Добавить кнопку"_s));
    const QString button = waitForItems(u"buttons"_s, m_part, 1).value(0);
    QVERIFY(!button.isEmpty());
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedButtons)"_s, plan()).toStringList(),
                 QStringList{button});
    m_site->clickAt(at(600, 500));
    QTRY_VERIFY(!m_site->evaluate(u"shopCanvas.hasSelected()"_s, plan()).toBool());
    TARVIK_STEP(addFromMenu(400, 400, u"Добавить индикатор"_s));
    const QStringList indicators = waitForItems(u"indicators"_s, m_part, 2);
    QCOMPARE(indicators.size(), 2);
    QString indicator;
    for (const QString &uid : indicators) {
        if (server(u"indicators"_s).value(uid).value(u"x"_s).toDouble() == 400.0)
            indicator = uid;
    }
    QVERIFY(!indicator.isEmpty());
    const QVariantMap stored = server(u"buttons"_s).value(button);
    QCOMPARE(stored.value(u"x"_s).toDouble(), 400.0);
    QCOMPARE(stored.value(u"width"_s).toDouble(), 80.0);
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedIndicators)"_s, plan()).toStringList(),
                 QStringList{indicator});
    // The zone and the button join the selection.
    m_site->clickAt(at(60, 60));
    m_site->clickAt(at(440, 152));
    QTRY_COMPARE(m_site->evaluate(u"selectedZones.length + selectedButtons.length"
                                  " + selectedIndicators.length"_s,
                                  plan())
                         .toInt(),
                 3);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"shop-screen-editing"_s).isEmpty());

    const int zoneRemovals = requests(u"zones"_s);
    const int buttonRemovals = requests(u"buttons"_s);
    const int indicatorRemovals = requests(u"indicators"_s);
    m_site->evaluate(u"removeSelected()"_s, canvas());
    QObject *dialog = canvas()->property("removeDialog").value<QObject *>();
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVERIFY(withText(m_site->window()->contentItem(), u"Удалить выделенные объекты?"_s));
    m_site->click(
            withText(qobject_cast<QQuickItem *>(dialog->property("footer").value<QObject *>()),
                     u"Удалить"_s));
    QVERIFY(waitForItems(u"zones"_s, m_part, 0).isEmpty());
    QVERIFY(waitForItems(u"buttons"_s, m_part, 0).isEmpty());
    QCOMPARE(waitForItems(u"indicators"_s, m_part, 1).size(), 1);
    // One request per kind.
    QCOMPARE(requests(u"zones"_s) - zoneRemovals, 1);
    QCOMPARE(requests(u"buttons"_s) - buttonRemovals, 1);
    QCOMPARE(requests(u"indicators"_s) - indicatorRemovals, 1);
}

QQuickItem *tst_PlanControlOnSite::zoneTile(const QString &uid) const
{
    return tileOf(uid, [](QQuickItem *item) { return item->objectName() == u"zoneTile"_s; });
}

QQuickItem *tst_PlanControlOnSite::imageTile(const QString &uid) const
{
    // The picture tile has no name of its own: its picture has.
    return tileOf(uid, [](QQuickItem *item) {
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.cbegin(), children.cend(), [](const QQuickItem *child) {
            return child->objectName() == u"imagePicture"_s;
        });
    });
}

QQuickItem *tst_PlanControlOnSite::tileOf(const QString &uid,
                                          const std::function<bool(QQuickItem *)> &isKind) const
{
    std::function<QQuickItem *(QQuickItem *)> find = [&](QQuickItem *item) -> QQuickItem * {
        if (QUuid::fromString(item->property("uid").toString()) == QUuid::fromString(uid)
            && isKind(item))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child))
                return found;
        }
        return nullptr;
    };
    return canvas() ? find(canvas()) : nullptr;
}

// Two zones selected and one of them dragged: a release within half a grid step stores nothing
// and puts both back where the server has them; a longer one moves both by the step the dragged
// one snapped to, and each shows the place the server then holds.
void tst_PlanControlOnSite::groupDragShowsWhatTheServerHolds()
{
    TARVIK_STEP(onPlan(m_part));
    setEditing(true);
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    for (const int x : {64, 320}) {
        m_site->evaluate(u"zonesListModel.addZone({ partUid: \"%1\", x: %2, y: 64, width: 96,"
                         " height: 96, name: \"Группа %2\" }, function () {})"_s.arg(m_part)
                                 .arg(x));
    }
    const QStringList zones = waitForItems(u"zones"_s, m_part, 2);
    QCOMPARE(zones.size(), 2);
    QString first;
    QString second;
    for (const QString &uid : zones)
        (server(u"zones"_s).value(uid).value(u"x"_s).toDouble() == 64.0 ? first : second) = uid;
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QTRY_VERIFY(zoneTile(first) && zoneTile(second));
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    TARVIK_STEP(settle());
    m_site->clickAt(at(112, 112));
    m_site->clickAt(at(368, 112));
    QTRY_COMPARE(sorted(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList()),
                 sorted({first, second}));
    TARVIK_STEP(settle());
    const auto shownAt = [this](const QString &uid) {
        QQuickItem *tile = zoneTile(uid);
        return tile ? QPointF(tile->x(), tile->y()) : QPointF(-1, -1);
    };
    const auto storedAt = [this](const QString &uid) {
        const QVariantMap zone = server(u"zones"_s).value(uid);
        return QPointF(zone.value(u"x"_s).toDouble(), zone.value(u"y"_s).toDouble());
    };

    // Five pixels: less than half of the 16-pixel step.
    const int moves = requests(u"zones"_s);
    drag(at(112, 112), at(117, 115));
    TARVIK_STEP(settle());
    QTRY_COMPARE(shownAt(first), QPointF(64, 64));
    QTRY_COMPARE(shownAt(second), QPointF(320, 64));
    QCOMPARE(requests(u"zones"_s), moves);
    QCOMPARE(storedAt(first), QPointF(64, 64));
    QCOMPARE(storedAt(second), QPointF(320, 64));

    // Thirty-seven pixels: two steps.
    drag(at(112, 112), at(149, 112));
    QTRY_COMPARE_WITH_TIMEOUT(storedAt(first), QPointF(96, 64), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(storedAt(second), QPointF(352, 64), GuiSite::WaitMs);
    QTRY_COMPARE(shownAt(first), QPointF(96, 64));
    QTRY_COMPARE(shownAt(second), QPointF(352, 64));
    QCOMPARE(requests(u"zones"_s) - moves, 1);

    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    m_site->evaluate(u"zonesListModel.removeZones([\"%1\", \"%2\"])"_s.arg(first, second));
    QVERIFY(waitForItems(u"zones"_s, m_part, 0).isEmpty());
}

// A drag whose press another item takes away (as the error popup does when it opens under
// the pointer) stores nothing: the tile goes back to where the server has it.
void tst_PlanControlOnSite::cancelledDragShowsWhatTheServerHolds()
{
    TARVIK_STEP(onPlan(m_part));
    setEditing(true);
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    m_site->evaluate(u"zonesListModel.addZone({ partUid: \"%1\", x: 64, y: 448, width: 96,"
                     " height: 96, name: \"Отменённая\" }, function () {})"_s.arg(m_part));
    const QStringList zones = waitForItems(u"zones"_s, m_part, 1);
    QCOMPARE(zones.size(), 1);
    const QString zone = zones.first();
    QTRY_VERIFY(zoneTile(zone));
    TARVIK_STEP(settle());
    m_site->clickAt(at(112, 496));
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList(), zones);
    TARVIK_STEP(settle());
    const auto shownAt = [this, &zone] {
        QQuickItem *tile = zoneTile(zone);
        return tile ? QPointF(tile->x(), tile->y()) : QPointF(-1, -1);
    };

    const int moves = requests(u"zones"_s);
    QWindow *window = m_site->window();
    const QPoint from = at(112, 496);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(window, from + QPoint(10 * i, 5 * i), 20);
    QTRY_VERIFY(shownAt().x() > 64 + 40);
    QQuickItem *grabber = m_site->window()->mouseGrabberItem();
    QVERIFY(grabber);
    grabber->ungrabMouse();
    QTRY_COMPARE(shownAt(), QPointF(64, 448));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(80, 40), 20);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"shop-screen-cancelled-drag"_s).isEmpty());
    QCOMPARE(shownAt(), QPointF(64, 448));
    QCOMPARE(requests(u"zones"_s), moves);
    const QVariantMap stored = server(u"zones"_s).value(zone);
    QCOMPARE(stored.value(u"x"_s).toDouble(), 64.0);
    QCOMPARE(stored.value(u"y"_s).toDouble(), 448.0);

    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    m_site->evaluate(u"zonesListModel.removeZones([\"%1\"])"_s.arg(zone));
    QVERIFY(waitForItems(u"zones"_s, m_part, 0).isEmpty());
}

void tst_PlanControlOnSite::imageFromTheFileDialog()
{
    TARVIK_STEP(onPlan(m_part));
    setEditing(true);
    // A picture in the downloads folder, where the dialog starts.
    const QString folder = m_site->home() + u"/Downloads"_s;
    QVERIFY(QDir().mkpath(folder));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(folder + u"/picture.png"_s));

    TARVIK_STEP(addFromMenu(208, 304, u"Добавить изображение"_s));
    QObject *dialog = m_site->object(u"planImageFileDialog"_s);
    QVERIFY(dialog);
    // The breadcrumb begins at the computer, as the saving dialog's does, and stays so in a
    // folder of the same depth.
    QQuickItem *root = m_site->window()->contentItem();
    QVERIFY2(QTest::qWaitFor([&] { return shownItem(root, QString(), "folderName", u"/"_s); }, GuiSite::WaitMs),
             "the picture dialog shows no breadcrumb");
    for (const QString &shownFolder : {folder, m_site->home() + u"/Documents"_s}) {
        QVERIFY(QDir().mkpath(shownFolder));
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(shownFolder));
        QVERIFY2(QTest::qWaitFor(
                         [&] {
                             QQuickItem *crumb = shownItem(root, QString(), "folderName", u"/"_s);
                             return crumb && crumb->property("text").toString() == u"Компьютер"_s;
                         },
                         GuiSite::WaitMs),
                 qPrintable(u"the root crumb of %1 reads \"%2\""_s.arg(
                         shownFolder, shownItem(root, QString(), "folderName", u"/"_s)
                                              ? shownItem(root, QString(), "folderName", u"/"_s)->property("text").toString()
                                              : QString())));
    }
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"plan-picture-dialog-root-crumb"_s).isEmpty());
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    QVERIFY(openInPictureDialog(*m_site, u"picture.png"_s));

    const QString image = waitForItems(u"image_items"_s, m_part, 1).value(0);
    QVERIFY(!image.isEmpty());
    const QVariantMap stored = server(u"image_items"_s).value(image);
    QCOMPARE(stored.value(u"x"_s).toDouble(), 208.0);
    QCOMPARE(stored.value(u"y"_s).toDouble(), 304.0);
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedImages)"_s, plan()).toStringList(),
                 QStringList{image});
    m_site->evaluate(u"removeSelected()"_s, canvas());
    QObject *remove = canvas()->property("removeDialog").value<QObject *>();
    QTRY_VERIFY(remove->property("opened").toBool());
    m_site->click(
            withText(qobject_cast<QQuickItem *>(remove->property("footer").value<QObject *>()),
                     u"Удалить"_s));
    QVERIFY(waitForItems(u"image_items"_s, m_part, 0).isEmpty());
    // Both dialogs gone: while they close they take the wheel and presses.
    QTRY_VERIFY(!remove->property("visible").toBool());
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// A new picture is stored in its own size: an error of the server and a drag of the selection
// that stores nothing, each of which puts the selected tiles back where the server has them,
// leave it so, and moves of the selection, by another tile or by the picture, keep that.
void tst_PlanControlOnSite::newPictureKeepsItsOwnSize()
{
    TARVIK_STEP(onPlan(m_part));
    setEditing(true);
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    const QString folder = m_site->home() + u"/Downloads"_s;
    QVERIFY(QDir().mkpath(folder));
    const QSize pictureSize(200, 150);
    QImage picture(pictureSize, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    QVERIFY(picture.save(folder + u"/plan-photo.png"_s));
    // A picture file that holds nothing.
    QFile unreadable(folder + u"/unreadable.png"_s);
    QVERIFY(unreadable.open(QIODevice::WriteOnly));
    unreadable.close();

    m_site->evaluate(u"zonesListModel.addZone({ partUid: \"%1\", x: 320, y: 304, width: 96,"
                     " height: 96, name: \"Рядом с картинкой\" }, function () {})"_s.arg(m_part));
    const QString zone = waitForItems(u"zones"_s, m_part, 1).value(0);
    QVERIFY(!zone.isEmpty());
    QTRY_VERIFY(zoneTile(zone));

    TARVIK_STEP(addFromMenu(64, 304, u"Добавить изображение"_s));
    QVERIFY(openInPictureDialog(*m_site, u"plan-photo.png"_s));
    const QString image = waitForItems(u"image_items"_s, m_part, 1).value(0);
    QVERIFY(!image.isEmpty());
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedImages)"_s, plan()).toStringList(),
                 QStringList{image});
    QQuickItem *tile = nullptr;
    QTRY_VERIFY((tile = imageTile(image)) != nullptr);
    const QPointer<QQuickItem> tileGuard(tile);
    const QPointer<QQuickItem> pictureItem(named(tile, u"imagePicture"_s));
    QVERIFY(pictureItem);
    // The picture's own size is the tile's once the file is read, which takes its time.
    QTRY_COMPARE(pictureItem->property("status").toInt(), 1 /* Image.Ready */);
    QTRY_COMPARE(tile->size(), QSizeF(pictureSize));
    const auto stored = [this, &image] {
        const QVariantMap item = server(u"image_items"_s).value(image);
        return QRectF(item.value(u"x"_s).toDouble(), item.value(u"y"_s).toDouble(),
                      item.value(u"width"_s).toDouble(), item.value(u"height"_s).toDouble());
    };
    QCOMPARE(stored(), QRectF(QPointF(64, 304), QSizeF(pictureSize)));
    // What the screen shows of the stored rectangle: no size is the picture's own.
    const auto shownOf = [&pictureSize](const QRectF &rect) {
        return rect.size().isNull() ? QRectF(rect.topLeft(), QSizeF(pictureSize)) : rect;
    };
    const auto shown = [&tileGuard] {
        return tileGuard ? QRectF(tileGuard->x(), tileGuard->y(), tileGuard->width(),
                                  tileGuard->height())
                         : QRectF();
    };
    // Below the edit bar, which covers the top of a small picture.
    const auto onPicture = [&] {
        return at(shown().x() + shown().width() / 4, shown().y() + shown().height() * 3 / 4);
    };

    // A second picture whose file holds nothing: the server hears nothing, the window tells.
    QVERIFY(m_site->clickAt(at(700, 500)));
    QTRY_VERIFY(!m_site->evaluate(u"shopCanvas.hasSelected()"_s, plan()).toBool());
    TARVIK_STEP(addFromMenu(64, 560, u"Добавить изображение"_s));
    QVERIFY(openInPictureDialog(*m_site, u"unreadable.png"_s));
    QObject *popup = m_site->object(u"errorPopup"_s);
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QVERIFY(m_site->click(m_site->item(u"errorPopupOk"_s)));
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(serverOfPart(u"image_items"_s, m_part).keys(), QStringList{image});
    QCOMPARE(shown(), shownOf(stored()));

    // Picked by a click, with the zone beside it.
    QVERIFY(m_site->clickAt(onPicture()));
    QVERIFY(m_site->clickAt(at(368, 352)));
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedImages)"_s, plan()).toStringList(),
                 QStringList{image});
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList(),
                 QStringList{zone});

    // Five pixels: less than half a grid step, so nothing moves.
    const int moves = requests(u"image_items"_s);
    drag(at(368, 352), at(373, 355));
    const auto zoneAt = [this, &zone] {
        QQuickItem *tile = zoneTile(zone);
        return tile ? tile->position() : QPointF(-1, -1);
    };
    QTRY_COMPARE(zoneAt(), QPointF(320, 304));
    QTRY_COMPARE(shown(), shownOf(stored()));
    QCOMPARE(stored(), QRectF(QPointF(64, 304), QSizeF(pictureSize)));
    QCOMPARE(requests(u"image_items"_s), moves);
    QVERIFY(tileGuard && tileGuard->isVisible());
    QVERIFY(pictureItem && pictureItem->isVisible());
    // Still under the pointer: a click takes it out of the selection and another puts it back.
    QVERIFY(m_site->clickAt(onPicture()));
    QTRY_VERIFY(m_site->evaluate(u"uidsOf(selectedImages)"_s, plan()).toStringList().isEmpty());
    QVERIFY(m_site->clickAt(onPicture()));
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedImages)"_s, plan()).toStringList(),
                 QStringList{image});

    // Thirty-seven pixels: two steps for both, the picture keeping its size.
    drag(at(368, 352), at(405, 352));
    QTRY_COMPARE(stored(), QRectF(QPointF(96, 304), QSizeF(pictureSize)));
    QTRY_COMPARE(shown(), shownOf(stored()));
    QTRY_COMPARE(server(u"zones"_s).value(zone).value(u"x"_s).toDouble(), 352.0);
    QTRY_COMPARE(zoneAt(), QPointF(352, 304));

    // The picture itself dragged 37 pixels, unsnapped as pictures are: a move of its own size,
    // so the zone goes along by the same offset.
    const QPoint from = onPicture();
    drag(from, from + QPoint(37, 0));
    QTRY_COMPARE(stored().topLeft(), QPointF(133, 304));
    const auto zoneStoredAt = [this, &zone] {
        const QVariantMap stored = server(u"zones"_s).value(zone);
        return QPointF(stored.value(u"x"_s).toDouble(), stored.value(u"y"_s).toDouble());
    };
    QTRY_COMPARE(zoneAt(), zoneStoredAt());
    QCOMPARE(zoneStoredAt(), QPointF(389, 304));
    QCOMPARE(stored(), QRectF(QPointF(133, 304), QSizeF(pictureSize)));
    QTRY_COMPARE(shown(), shownOf(stored()));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"shop-screen-new-picture"_s).isEmpty());

    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    m_site->evaluate(u"zonesListModel.removeZones([\"%1\"])"_s.arg(zone));
    m_site->evaluate(u"imageItemsListModel.remove([\"%1\"], function () {})"_s.arg(image));
    QVERIFY(waitForItems(u"zones"_s, m_part, 0).isEmpty());
    QVERIFY(waitForItems(u"image_items"_s, m_part, 0).isEmpty());
}

void tst_PlanControlOnSite::refusedZoomKeepsTheRealScale()
{
    TARVIK_STEP(onPlan(m_part));
    QObject *screen = plan();
    QObject *flickable = screen->property("shopFlickable").value<QObject *>();
    QVERIFY(flickable);
    m_site->evaluate(u"ConnectionStorage.shopScale = 2"_s, m_site->object(u"shopScreen"_s));
    QTRY_COMPARE(flickable->property("contentWidth").toDouble(), 8192.0);
    QCOMPARE(canvas()->property("scale").toDouble(), 2.0);
    // Four times the canvas is the zoom area's bound, which it never reaches.
    QSignalSpy scales(screen, SIGNAL(shopScaleChanged()));
    m_site->evaluate(u"ConnectionStorage.shopScale = 4"_s, m_site->object(u"shopScreen"_s));
    // It took the 4 before it went back.
    QTRY_VERIFY(scales.size() >= 2);
    QTRY_COMPARE(screen->property("shopScale").toDouble(), 2.0);
    QCOMPARE(flickable->property("contentWidth").toDouble(), 8192.0);
    QTRY_COMPARE(m_site->evaluate(u"ConnectionStorage.shopScale"_s, m_site->object(u"shopScreen"_s))
                         .toDouble(),
                 2.0);
    // The page's scale keeps reaching the plan after that.
    m_site->evaluate(u"ConnectionStorage.shopScale = 1"_s, m_site->object(u"shopScreen"_s));
    QTRY_COMPARE(flickable->property("contentWidth").toDouble(), 4096.0);
    QCOMPARE(screen->property("shopScale").toDouble(), 1.0);

    // A wheel step zooms by a tenth, and the page stores the scale; its own changes still
    // reach the plan.
    const QPoint point = at(300, 300);
    QWheelEvent wheel(point, m_site->window()->mapToGlobal(point), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_site->window(), &wheel);
    QTRY_COMPARE(flickable->property("contentWidth").toDouble(), std::round(4096 * 1.1));
    QTRY_COMPARE(screen->property("shopScale").toDouble(), std::round(4096 * 1.1) / 4096);
    QTRY_COMPARE(m_site->evaluate(u"ConnectionStorage.shopScale"_s, m_site->object(u"shopScreen"_s))
                         .toDouble(),
                 std::round(4096 * 1.1) / 4096);
    m_site->evaluate(u"ConnectionStorage.shopScale = 1"_s, m_site->object(u"shopScreen"_s));
    QTRY_COMPARE(flickable->property("contentWidth").toDouble(), 4096.0);
    QCOMPARE(screen->property("shopScale").toDouble(), 1.0);
}

void tst_PlanControlOnSite::brightnessDrawerDrivesSelectedZones()
{
    // The drawer of plain zones, whose controls an earlier case may have left running, on the
    // plan page, which an earlier case may have left for another.
    QVERIFY(stopPropertyControls());
    QVERIFY(show(u"desktop"_s));
    QTRY_VERIFY(plan());
    setEditing(false);
    TARVIK_STEP(showPart(m_workshop));
    const QString assembly = zoneUid(u"Сборочный участок"_s);
    const QString warehouse = zoneUid(u"Склад"_s);
    QObject *drawer = plan()->property("brightnessDrawer").value<QObject *>();
    QVERIFY(!drawer->property("visible").toBool());
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"shop-screen"_s).isEmpty());
    m_site->clickAt(at(220, 150));
    m_site->clickAt(at(540, 200));
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedZones).sort()"_s, plan()).toStringList(),
                 sorted({assembly, warehouse}));
    QTRY_VERIFY(drawer->property("opened").toBool());
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"brightness-control"_s).isEmpty());

    const int runs = requests(u"oneshot_blueprint"_s);
    QQuickItem *button = named(m_site->window()->contentItem(), u"percentButton40"_s);
    QVERIFY(button);
    QCOMPARE(button->property("text").toString(), u"40%"_s);
    m_site->click(button);
    QTRY_COMPARE(requests(u"oneshot_blueprint"_s) - runs, 1);
    // Deselected, the drawer goes.
    QTRY_COMPARE(m_site->evaluate(u"selectedZones.length"_s, plan()).toInt(), 0);
    QTRY_VERIFY(!drawer->property("visible").toBool());
    // The server takes manual mode and the power for both.
    QTRY_VERIFY_WITH_TIMEOUT(zoneRow(assembly).value(u"manual"_s).toBool()
                                     && zoneRow(warehouse).value(u"manual"_s).toBool(),
                             GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(zoneRow(assembly).value(u"power"_s).toInt(), 40, GuiSite::WaitMs);

    // The mode button of one zone in manual mode sends automatic mode.
    m_site->clickAt(at(220, 150));
    QTRY_VERIFY(drawer->property("opened").toBool());
    QQuickItem *mode = named(m_site->window()->contentItem(), u"modeButton"_s);
    QVERIFY(mode);
    QCOMPARE(mode->property("text").toString(), u"В авто режим"_s);
    QCOMPARE(named(m_site->window()->contentItem(), u"modeHeader"_s)->property("text").toString(),
             u"Ручной режим"_s);
    m_site->click(mode);
    QTRY_VERIFY_WITH_TIMEOUT(!zoneRow(assembly).value(u"manual"_s).toBool(), GuiSite::WaitMs);
    QTRY_COMPARE(mode->property("text").toString(), u"В ручной режим"_s);
    // Back to manual for the zone list.
    m_site->click(mode);
    QTRY_VERIFY_WITH_TIMEOUT(zoneRow(assembly).value(u"manual"_s).toBool(), GuiSite::WaitMs);
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QTRY_VERIFY(!drawer->property("visible").toBool());
}

void tst_PlanControlOnSite::controlListRows()
{
    // The row's slider shows only where no controls run on the zone.
    QVERIFY(stopPropertyControls());
    QObject *page = show(u"sliders"_s);
    QVERIFY(page);
    m_site->evaluate(u"showPart(\"%1\")"_s.arg(m_workshop), page);
    QTRY_COMPARE(page->property("partUid").toString(), m_workshop);
    const QString assembly = zoneUid(u"Сборочный участок"_s);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = named(m_site->window()->contentItem(), u"zoneRow_Сборочный участок"_s))
                != nullptr);
    QQuickItem *slider = named(row, u"brightnessSlider"_s);
    QVERIFY(slider);
    QQuickItem *autoSwitch = named(row, u"autoSwitch"_s);
    QVERIFY(autoSwitch);
    // The switch follows the zone's mode at the server, both ways, and with it the slider.
    if (zoneRow(assembly).value(u"manual"_s).toBool()) {
        QVERIFY(!autoSwitch->property("checked").toBool());
        m_site->click(autoSwitch);
        QTRY_VERIFY_WITH_TIMEOUT(!zoneRow(assembly).value(u"manual"_s).toBool(), GuiSite::WaitMs);
    }
    QTRY_VERIFY(autoSwitch->property("checked").toBool());
    QTRY_VERIFY(!slider->isEnabled());
    m_site->click(autoSwitch);
    QTRY_VERIFY_WITH_TIMEOUT(zoneRow(assembly).value(u"manual"_s).toBool(), GuiSite::WaitMs);
    QTRY_VERIFY(slider->isEnabled());
    QVERIFY(!autoSwitch->property("checked").toBool());
    const int power = zoneRow(assembly).value(u"power"_s).toInt();
    QTRY_COMPARE(qRound(slider->property("value").toDouble()), power);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"zones-control-list"_s).isEmpty());

    // A press and release on the handle keeps the power: nothing is sent.
    const int runs = requests(u"oneshot_blueprint"_s);
    QQuickItem *handle = slider->property("handle").value<QQuickItem *>();
    QVERIFY(handle);
    m_site->click(handle);
    QTest::qWait(300);
    QCOMPARE(requests(u"oneshot_blueprint"_s), runs);
    // A release at another place sends that power once.
    const int wanted = power < 60 ? 80 : 30;
    const double available = slider->property("availableWidth").toDouble();
    const QPoint target = slider->mapToScene(QPointF(slider->property("leftPadding").toDouble()
                                                             + available * wanted / 100,
                                                     slider->height() / 2))
                                  .toPoint();
    m_site->clickAt(target);
    QTRY_COMPARE(requests(u"oneshot_blueprint"_s) - runs, 1);
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(zoneRow(assembly).value(u"power"_s).toInt() - wanted) <= 2,
                             GuiSite::WaitMs);
    QTRY_COMPARE(qRound(slider->property("value").toDouble()),
                 zoneRow(assembly).value(u"power"_s).toInt());
}

// The workshop's bar drives its zones; a part without zones shows no bar, whose buttons would
// drive nothing (disabled, some of them could not be told from their background), and says
// it has no zones.
void tst_PlanControlOnSite::massControlOnAnEmptyPart()
{
    QObject *page = show(u"sliders"_s);
    QVERIFY(page);
    // The workshop's zones first, then a part without any.
    m_site->evaluate(u"showPart(\"%1\")"_s.arg(m_workshop), page);
    QQuickItem *mass = nullptr;
    QTRY_VERIFY((mass = named(m_site->window()->contentItem(), u"massControl"_s)) != nullptr);
    QCOMPARE(named(mass, u"modeHeader"_s)->property("text").toString(), u"Массовое управление"_s);
    QTRY_VERIFY(named(mass, u"percentButton40"_s)->isEnabled());
    QVERIFY(mass->isVisible());
    m_site->evaluate(u"showPart(\"%1\")"_s.arg(m_emptyPart), page);
    QTRY_COMPARE(page->property("partUid").toString(), m_emptyPart);
    QTRY_VERIFY(!mass->isVisible());
    QQuickItem *label = named(m_site->window()->contentItem(), u"noZonesLabel"_s);
    QVERIFY(label);
    QTRY_VERIFY(label->isVisible());
    QCOMPARE(label->property("text").toString(), u"На этом объекте нет зон"_s);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"zones-control-empty-part"_s).isEmpty());
    // Back on the workshop, the bar is there again, and no word of an empty part.
    m_site->evaluate(u"showPart(\"%1\")"_s.arg(m_workshop), page);
    QTRY_VERIFY(mass->isVisible());
    QVERIFY(!label->isVisible());
}

// Limited to the workshop's part but to none of its zones, the operator sees the part's tab
// without a bar to drive zones it may not see, told that the part has none for it.
void tst_PlanControlOnSite::guardPartWithoutItsZonesHasNoMassControl()
{
    auto backAsAdmin = qScopeGuard([this] { (void)m_site->loginAsAdmin(); });
    QVERIFY(m_site->loginAsGuard({QUuid::fromString(m_workshop)}));
    QObject *page = show(u"sliders"_s);
    QVERIFY(page);
    QTRY_VERIFY(m_site->evaluate(u"showPart(\"%1\")"_s.arg(m_workshop), page).toBool());
    QTRY_COMPARE(page->property("partUid").toString(), m_workshop);
    QQuickItem *label = nullptr;
    QTRY_VERIFY((label = named(m_site->window()->contentItem(), u"noZonesLabel"_s)) != nullptr
                && label->isVisible());
    QCOMPARE(label->property("text").toString(), u"На этом объекте нет зон, доступных вам"_s);
    QQuickItem *mass = named(m_site->window()->contentItem(), u"massControl"_s);
    QVERIFY(!mass || !mass->isVisible());
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"zones-control-guard"_s).isEmpty());
    backAsAdmin.dismiss();
    QVERIFY(m_site->loginAsAdmin());
}

void tst_PlanControlOnSite::quickScheduleSetsExactlyTheRows()
{
    QVERIFY(show(u"desktop"_s));
    const QString assembly = zoneUid(u"Сборочный участок"_s);
    const QString warehouse = zoneUid(u"Склад"_s);
    // The site's own schedule holds both zones on weekdays: they leave it first.
    m_site->evaluate(u"schedulesListModel.quickSetSchedule([\"%1\", \"%2\"], [])"_s.arg(assembly,
                                                                                        warehouse));
    QTRY_VERIFY(
            m_site->evaluate(u"schedulesListModel.commonScheduleForZones([\"%1\", \"%2\"])"_s.arg(
                                     assembly, warehouse))
                    .toStringList()
                    .isEmpty());
    const QString a = addDay(u"Будни А"_s, {0, 1, 2}, {assembly, warehouse});
    const QString b = addDay(u"Пятница Б"_s, {4}, {assembly, warehouse});
    const QString c = addDay(u"Выходные В"_s, {5, 6}, {});
    const QString d = addDay(u"Среда Г"_s, {2}, {});
    QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty() && !d.isEmpty());
    QTRY_COMPARE(
            m_site->evaluate(u"schedulesListModel.commonScheduleForZones([\"%1\"])"_s.arg(assembly))
                    .toStringList(),
            sorted({a, b}));

    m_site->evaluate(
            u"quickScheduleDialog.showDialog([\"%1\", \"%2\"])"_s.arg(assembly, warehouse));
    QObject *dialog = m_site->evaluate(u"quickScheduleDialog.dialog"_s).value<QObject *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QObject *content = dialog->property("item").value<QObject *>();
    QVERIFY(content);
    QCOMPARE(content->property("scheduleList").toStringList(), sorted({a, b}));
    QCOMPARE(content->property("state").toString(), QString());
    auto *contentItem = qobject_cast<QQuickItem *>(content);
    QTRY_VERIFY(named(contentItem, u"scheduleRow1"_s));
    QTRY_VERIFY(withText(contentItem, u"Нет расписания"_s) == nullptr);
    QTRY_VERIFY(withText(contentItem, u"Расписания: Будни А, Пятница Б"_s)
                || withText(contentItem, u"Расписания: Пятница Б, Будни А"_s));
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"quick-schedule"_s).isEmpty());

    // B's row goes; a new row offers C but not D, whose Wednesday A holds.
    const int rowB = content->property("scheduleList").toStringList().indexOf(b);
    m_site->click(
            named(named(contentItem, u"scheduleRow%1"_s.arg(rowB)), u"removeScheduleButton"_s));
    QTRY_COMPARE(content->property("scheduleList").toStringList(), QStringList{a});
    m_site->click(named(contentItem, u"addScheduleButton"_s));
    QTRY_COMPARE(content->property("scheduleList").toStringList(), (QStringList{a, QString()}));
    QQuickItem *picker = nullptr;
    QTRY_VERIFY((picker = named(named(contentItem, u"scheduleRow1"_s), u"schedulePicker"_s))
                != nullptr);
    QStringList offered;
    for (int i = 0; i < picker->property("count").toInt(); ++i)
        offered.append(m_site->evaluate(u"model[%1].name"_s.arg(i), picker).toString());
    QVERIFY2(offered.contains(u"Выходные В"_s), qPrintable(offered.join(u", "_s)));
    QVERIFY2(!offered.contains(u"Среда Г"_s), qPrintable(offered.join(u", "_s)));
    QVERIFY2(!offered.contains(u"Будни А"_s), qPrintable(offered.join(u", "_s)));
    m_site->click(picker);
    QQuickItem *choice = nullptr;
    QTRY_VERIFY((choice = withText(m_site->window()->contentItem(), u"Выходные В"_s)) != nullptr
                && choice != picker);
    m_site->click(choice);
    QTRY_COMPARE(content->property("scheduleList").toStringList(), (QStringList{a, c}));

    m_site->click(
            withText(qobject_cast<QQuickItem *>(dialog->property("footer").value<QObject *>()),
                     u"Установить"_s));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    const QStringList both = sorted({assembly, warehouse});
    QTRY_VERIFY_WITH_TIMEOUT(sorted(zonesOf(server(u"schedule_days"_s).value(c))) == both,
                             GuiSite::WaitMs);
    const QMap<QString, QVariantMap> after = server(u"schedule_days"_s);
    QCOMPARE(sorted(zonesOf(after.value(a))), both);
    QVERIFY(zonesOf(after.value(b)).isEmpty());
    QVERIFY(zonesOf(after.value(d)).isEmpty());
}

// The quick schedule dialog over the assembly and the warehouse, opened by the window's own
// call as the 3D view and the plan make it; its content and its "Установить" button.
bool tst_PlanControlOnSite::openQuickSchedule(QuickScheduleDialog &dialog)
{
    const QString assembly = zoneUid(u"Сборочный участок"_s);
    const QString warehouse = zoneUid(u"Склад"_s);
    if (assembly.isEmpty() || warehouse.isEmpty())
        return false;
    dialog.popup = m_site->evaluate(u"quickScheduleDialog.dialog"_s).value<QObject *>();
    // It reads the zones' schedules as it opens: one that a failed case left open is closed.
    if (!dialog.popup || !closeQuickSchedule(dialog))
        return false;
    m_site->evaluate(u"quickScheduleDialog.showDialog([\"%1\", \"%2\"])"_s.arg(assembly, warehouse));
    if (!QTest::qWaitFor([&] { return dialog.popup->property("opened").toBool(); }, GuiSite::WaitMs))
        return false;
    dialog.content = qobject_cast<QQuickItem *>(dialog.popup->property("item").value<QObject *>());
    dialog.footer = qobject_cast<QQuickItem *>(dialog.popup->property("footer").value<QObject *>());
    dialog.setButton = named(dialog.footer, u"setButton"_s);
    return dialog.content && dialog.setButton;
}

bool tst_PlanControlOnSite::closeQuickSchedule(const QuickScheduleDialog &dialog)
{
    if (!dialog.popup)
        return true;
    if (dialog.popup->property("visible").toBool())
        m_site->evaluate(u"quickScheduleDialog.dialog.close()"_s);
    return QTest::qWaitFor([&] { return !dialog.popup->property("visible").toBool(); },
                           GuiSite::WaitMs);
}

bool tst_PlanControlOnSite::cancelQuickSchedule(const QuickScheduleDialog &dialog)
{
    return m_site->click(withText(dialog.footer, u"Отмена"_s))
            && QTest::qWaitFor([&] { return !dialog.popup->property("visible").toBool(); },
                               GuiSite::WaitMs);
}

QStringList tst_PlanControlOnSite::commonSchedules(const QStringList &zones)
{
    return m_site
            ->evaluate(u"schedulesListModel.commonScheduleForZones([\"%1\"])"_s.arg(
                    zones.join(u"\", \""_s)))
            .toStringList();
}

// Puts the zones into exactly these schedules through the client, and waits until the client's
// own model holds them so.
bool tst_PlanControlOnSite::setSchedules(const QStringList &zones, const QStringList &schedules)
{
    m_site->evaluate(u"schedulesListModel.quickSetSchedule([\"%1\"], [%2])"_s.arg(
            zones.join(u"\", \""_s),
            schedules.isEmpty() ? QString() : u"\""_s + schedules.join(u"\", \""_s) + u"\""_s));
    return QTest::qWaitFor(
            [&] {
                return std::all_of(zones.cbegin(), zones.cend(), [&](const QString &zone) {
                    return sorted(commonSchedules({zone})) == sorted(schedules);
                });
            },
            GuiSite::WaitMs);
}

// The names the picker of that row of the dialog offers.
QStringList tst_PlanControlOnSite::offeredIn(const QuickScheduleDialog &dialog, int row)
{
    QQuickItem *picker = named(named(dialog.content, u"scheduleRow%1"_s.arg(row)),
                               u"schedulePicker"_s);
    if (!picker)
        return {u"<no picker in row %1>"_s.arg(row)};
    QStringList names;
    for (int i = 0; i < picker->property("count").toInt(); ++i)
        names.append(m_site->evaluate(u"model[%1].name"_s.arg(i), picker).toString());
    return names;
}

// Schedules of the quick schedule cases beside those of the site: Mon–Wed, Friday, Wednesday
// and one without week days.
void tst_PlanControlOnSite::quickScheduleDays()
{
    if (!m_quickDays.isEmpty())
        return;
    const QStringList days{addDay(u"Пн–Ср Д"_s, {0, 1, 2}, {}), addDay(u"Пятница Е"_s, {4}, {}),
                           addDay(u"Среда Ж"_s, {2}, {}), addDay(u"Без дней З"_s, {}, {})};
    QVERIFY2(!days.contains(QString()), qPrintable(days.join(u", "_s)));
    m_quickDays = days;
}

// Zones in no schedule: the state "empty", and "Установить" may be pressed as it is, which
// takes them out of the schedule that someone else has put one of them in meanwhile.
void tst_PlanControlOnSite::quickScheduleEmptyMayBeConfirmed()
{
    QVERIFY(show(u"desktop"_s));
    TARVIK_STEP(quickScheduleDays());
    const QString friday = m_quickDays.at(1);
    const QString assembly = zoneUid(u"Сборочный участок"_s);
    const QString warehouse = zoneUid(u"Склад"_s);
    QVERIFY(setSchedules({assembly, warehouse}, {}));
    QuickScheduleDialog dialog;
    // A modal dialog left open would take the clicks of the cases after.
    const auto closeLeftOpen = qScopeGuard([&] { closeQuickSchedule(dialog); });
    QVERIFY(openQuickSchedule(dialog));
    QCOMPARE(dialog.content->property("state").toString(), u"empty"_s);
    QVERIFY(withText(dialog.content, u"<Нет расписания>"_s));
    QVERIFY(dialog.setButton->isEnabled());
    QVERIFY(setSchedules({warehouse}, {friday}));
    QTRY_VERIFY_WITH_TIMEOUT(zonesOf(server(u"schedule_days"_s).value(friday)).contains(warehouse),
                             GuiSite::WaitMs);
    QVERIFY(m_site->click(dialog.setButton));
    QTRY_VERIFY(!dialog.popup->property("visible").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(zonesOf(server(u"schedule_days"_s).value(friday)).isEmpty(),
                             GuiSite::WaitMs);
    QTRY_VERIFY(commonSchedules({assembly, warehouse}).isEmpty());
}

// Zones in different schedules: the state "different", and nothing to confirm until
// "Заменить" has made a row.
void tst_PlanControlOnSite::quickScheduleDifferentNeedsARow()
{
    QVERIFY(show(u"desktop"_s));
    TARVIK_STEP(quickScheduleDays());
    QVERIFY(setSchedules({zoneUid(u"Сборочный участок"_s)}, {m_quickDays.at(0)}));
    QVERIFY(setSchedules({zoneUid(u"Склад"_s)}, {m_quickDays.at(1)}));
    QuickScheduleDialog dialog;
    // A modal dialog left open would take the clicks of the cases after.
    const auto closeLeftOpen = qScopeGuard([&] { closeQuickSchedule(dialog); });
    QVERIFY(openQuickSchedule(dialog));
    QCOMPARE(dialog.content->property("state").toString(), u"different"_s);
    QVERIFY(withText(dialog.content, u"<Разные расписания>"_s));
    QVERIFY(!dialog.setButton->isEnabled());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"quick-schedule-different"_s).isEmpty());
    QQuickItem *replace = named(dialog.content, u"addScheduleButton"_s);
    QVERIFY(replace);
    QCOMPARE(replace->property("text").toString(), u"Заменить"_s);
    QVERIFY(m_site->click(replace));
    QTRY_COMPARE(dialog.content->property("scheduleList").toStringList(), QStringList{QString()});
    QCOMPARE(dialog.content->property("state").toString(), QString());
    QTRY_VERIFY(dialog.setButton->isEnabled());
    QVERIFY(cancelQuickSchedule(dialog));
}

// Rows Mon–Wed and Friday: Wednesday shares its day only with the first row's own choice, so
// that row offers it and the other does not; neither offers what the other has chosen.
void tst_PlanControlOnSite::quickScheduleRowOffersWhatOnlyItsChoiceOverlaps()
{
    QVERIFY(show(u"desktop"_s));
    TARVIK_STEP(quickScheduleDays());
    const QString weekdays = m_quickDays.at(0);
    const QString friday = m_quickDays.at(1);
    QVERIFY(setSchedules({zoneUid(u"Сборочный участок"_s), zoneUid(u"Склад"_s)}, {weekdays, friday}));
    QuickScheduleDialog dialog;
    // A modal dialog left open would take the clicks of the cases after.
    const auto closeLeftOpen = qScopeGuard([&] { closeQuickSchedule(dialog); });
    QVERIFY(openQuickSchedule(dialog));
    const QStringList rows = dialog.content->property("scheduleList").toStringList();
    QCOMPARE(sorted(rows), sorted({weekdays, friday}));
    QTRY_VERIFY(named(dialog.content, u"scheduleRow1"_s));
    const QStringList withWeekdays = offeredIn(dialog, int(rows.indexOf(weekdays)));
    QVERIFY2(withWeekdays.contains(u"Пн–Ср Д"_s), qPrintable(withWeekdays.join(u", "_s)));
    QVERIFY2(withWeekdays.contains(u"Среда Ж"_s), qPrintable(withWeekdays.join(u", "_s)));
    QVERIFY2(!withWeekdays.contains(u"Пятница Е"_s), qPrintable(withWeekdays.join(u", "_s)));
    const QStringList withFriday = offeredIn(dialog, int(rows.indexOf(friday)));
    QVERIFY2(withFriday.contains(u"Пятница Е"_s), qPrintable(withFriday.join(u", "_s)));
    QVERIFY2(!withFriday.contains(u"Среда Ж"_s), qPrintable(withFriday.join(u", "_s)));
    QVERIFY2(!withFriday.contains(u"Пн–Ср Д"_s), qPrintable(withFriday.join(u", "_s)));
    QVERIFY(cancelQuickSchedule(dialog));
}

// A schedule without week days overlaps no other, yet a new row does not offer it again.
void tst_PlanControlOnSite::quickScheduleOffersADaylessScheduleOnce()
{
    QVERIFY(show(u"desktop"_s));
    TARVIK_STEP(quickScheduleDays());
    const QString noDays = m_quickDays.at(3);
    QVERIFY(setSchedules({zoneUid(u"Сборочный участок"_s), zoneUid(u"Склад"_s)}, {noDays}));
    QuickScheduleDialog dialog;
    // A modal dialog left open would take the clicks of the cases after.
    const auto closeLeftOpen = qScopeGuard([&] { closeQuickSchedule(dialog); });
    QVERIFY(openQuickSchedule(dialog));
    QCOMPARE(dialog.content->property("scheduleList").toStringList(), QStringList{noDays});
    QVERIFY(m_site->click(named(dialog.content, u"addScheduleButton"_s)));
    QTRY_COMPARE(dialog.content->property("scheduleList").toStringList(),
                 (QStringList{noDays, QString()}));
    QTRY_VERIFY(named(dialog.content, u"scheduleRow1"_s));
    const QStringList again = offeredIn(dialog, 1);
    QVERIFY2(!again.contains(u"Без дней З"_s), qPrintable(again.join(u", "_s)));
    QVERIFY2(again.contains(u"Пятница Е"_s), qPrintable(again.join(u", "_s)));
    const QStringList own = offeredIn(dialog, 0);
    QVERIFY2(own.contains(u"Без дней З"_s), qPrintable(own.join(u", "_s)));
    QVERIFY(cancelQuickSchedule(dialog));
    // The zones in no schedule of these cases, for those after.
    QVERIFY(setSchedules({zoneUid(u"Сборочный участок"_s), zoneUid(u"Склад"_s)}, {}));
}

void tst_PlanControlOnSite::propertyRowsShowTheServerValue_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("value");
    QTest::addColumn<QStringList>("options");
    // The slider's position, the menu's option, the highlighted button, or 1 for a switch that
    // is on; -1 for a row left empty.
    QTest::addColumn<int>("position");
    // The value text of a slider or switch row.
    QTest::addColumn<QString>("text");

    const QStringList five{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    enum { Buttons, Switch, Slider, Menu };
    QTest::addRow("slider with texts")
            << int(Slider) << 10.0 << 50.0 << 10.0 << 30.0 << five << 2 << u"c"_s;
    QTest::addRow("slider without texts")
            << int(Slider) << 10.0 << 50.0 << 10.0 << 30.0 << QStringList() << 2 << u"30"_s;
    QTest::addRow("slider half a step up")
            << int(Slider) << 10.0 << 50.0 << 10.0 << 35.0 << QStringList() << 3 << u"40"_s;
    QTest::addRow("slider just below half")
            << int(Slider) << 10.0 << 50.0 << 10.0 << 34.0 << QStringList() << 2 << u"30"_s;
    QTest::addRow("menu") << int(Menu) << 10.0 << 50.0 << 10.0 << 30.0 << five << 2 << QString();
    QTest::addRow("buttons") << int(Buttons) << 10.0 << 50.0 << 10.0 << 30.0 << five << 2
                             << QString();
    QTest::addRow("buttons within half a step")
            << int(Buttons) << 10.0 << 50.0 << 10.0 << 34.0 << five << 2 << QString();
    QTest::addRow("switch at its maximum") << int(Switch) << 0.0 << 1.0 << 1.0 << 1.0
                                           << QStringList{u"выкл"_s, u"вкл"_s} << 1 << u"вкл"_s;
    QTest::addRow("switch at its minimum, no texts")
            << int(Switch) << 0.0 << 100.0 << 100.0 << 0.0 << QStringList() << 0 << u"0"_s;
    QTest::addRow("unknown kind") << 9 << 0.0 << 1.0 << 1.0 << 0.0 << QStringList() << -1
                                  << QString();
}

// Each kind of row stands where the published value puts it (the model is a stand-in with
// the property model's roles).
void tst_PlanControlOnSite::propertyRowsShowTheServerValue()
{
    QFETCH(int, control);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(double, value);
    QFETCH(QStringList, options);
    QFETCH(int, position);
    QFETCH(QString, text);

    QStandardItemModel rows;
    rows.setItemRoleNames({{Qt::UserRole + 1, "description"},
                           {Qt::UserRole + 2, "value"},
                           {Qt::UserRole + 3, "control"},
                           {Qt::UserRole + 4, "min"},
                           {Qt::UserRole + 5, "max"},
                           {Qt::UserRole + 6, "step"},
                           {Qt::UserRole + 7, "enum"}});
    auto *row = new QStandardItem;
    row->setData(u"Режим"_s, Qt::UserRole + 1);
    row->setData(value, Qt::UserRole + 2);
    row->setData(control, Qt::UserRole + 3);
    row->setData(minimum, Qt::UserRole + 4);
    row->setData(maximum, Qt::UserRole + 5);
    row->setData(step, Qt::UserRole + 6);
    row->setData(options, Qt::UserRole + 7);
    rows.appendRow(row);

    QQmlComponent component(m_site->shell().engine());
    component.setData("import QtQuick\nimport controls 1.0\n"
                      "BrightnessPropertyControl { zoneUids: []; manualMode: true; width: 600 }\n",
                      QUrl(u"file:///propertyrows.qml"_s));
    std::unique_ptr<QObject> created(component.create());
    QVERIFY2(created, qPrintable(component.errorString()));
    auto *list = qobject_cast<QQuickItem *>(created.get());
    list->setParentItem(m_site->window()->contentItem());
    list->setProperty("model", QVariant::fromValue<QObject *>(&rows));
    QQuickItem *loader = nullptr;
    QTRY_VERIFY((loader = named(list, u"propertyRow0"_s)) != nullptr);
    auto *content = loader->property("item").value<QQuickItem *>();
    if (position < 0) {
        QVERIFY(!content);
        return;
    }
    QVERIFY(content);
    switch (control) {
    case 2: {
        QQuickItem *slider = named(content, u"propertySlider"_s);
        QVERIFY(slider);
        QCOMPARE(slider->property("to").toDouble(), 4.0);
        QCOMPARE(slider->property("value").toDouble(), double(position));
        break;
    }
    case 3:
        QCOMPARE(named(content, u"propertyMenu"_s)->property("selectedIndex").toInt(), position);
        break;
    case 0: {
        QList<int> highlighted;
        const QList<QQuickItem *> buttons = named(content, u"propertyButtons"_s)->childItems();
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons.at(i)->property("highlighted").toBool())
                highlighted.append(i);
        }
        QCOMPARE(highlighted, QList<int>{position});
        break;
    }
    case 1:
        QCOMPARE(named(content, u"propertySwitch"_s)->property("checked").toBool(), position == 1);
        break;
    }
    if (!text.isNull())
        QCOMPARE(named(content, u"propertyValueText"_s)->property("text").toString(), text);
}

bool tst_PlanControlOnSite::startPropertyControls()
{
    using Model::TypedValue;
    const QString assembly = zoneUid(u"Сборочный участок"_s);
    if (assembly.isEmpty())
        return false;
    Model::ActionBlueprint blueprint(u"Пульт участка"_s, QUuid());
    const auto control = [&blueprint](const QString &type, const QString &description, int kind,
                                      const QString &key,
                                      const std::vector<std::pair<QString, TypedValue>> &values) {
        Model::NodeInstance node(QUuid::createUuid(), type);
        node.property(u"description"_s).value = TypedValue::fromString(description);
        node.property(u"control"_s).value = TypedValue::fromEnum(Model::EnumValue(kind));
        for (const auto &[name, value] : values)
            node.property(name).value = value;
        node.property(u"value"_s).globalName = key;
        blueprint.nodes.push_back(node);
    };
    control(u"property_control/enum"_s, u"Сцена"_s, 3, u"scene"_s,
            {{u"list"_s,
              TypedValue::fromList(
                      {TypedValue::fromString(u"Выкл"_s), TypedValue::fromString(u"Дежурный"_s),
                       TypedValue::fromString(u"Рабочий"_s), TypedValue::fromString(u"Яркий"_s)})},
             {u"value"_s, TypedValue::fromInteger(1)}});
    control(u"property_control/number"_s, u"Уровень"_s, 2, u"level"_s,
            {{u"min"_s, TypedValue::fromDouble(10)},
             {u"max"_s, TypedValue::fromDouble(50)},
             {u"step"_s, TypedValue::fromDouble(10)},
             {u"value"_s, TypedValue::fromDouble(30)}});
    control(u"property_control/number"_s, u"Усиление"_s, 0, u"boost"_s,
            {{u"min"_s, TypedValue::fromDouble(0)},
             {u"max"_s, TypedValue::fromDouble(100)},
             {u"step"_s, TypedValue::fromDouble(50)},
             {u"value"_s, TypedValue::fromDouble(0)}});
    const std::optional<QVariantMap> added = m_site->api(
            u"POST"_s, u"blueprints"_s,
            QVariantList{JsonAPI::ActionBlueprint::toVariant(blueprint, QVersionNumber(5, 8, 0))});
    if (!added)
        return false;
    m_controlsBlueprint = QUuid::fromString(ApiTest::reportedIds(*added, u"added"_s).value(0));
    if (m_controlsBlueprint.isNull()) {
        qWarning() << "The blueprint was refused:" << *added;
        return false;
    }

    // A toggle button that is on keeps the blueprint running, in manual mode, on the zone.
    Model::Button button;
    button.partUid = QUuid::fromString(m_part);
    button.name = u"Пульт"_s;
    button.x = 2400;
    button.y = 2600;
    button.toggle = true;
    button.blueprints = {
            Model::ActionBlueprintInstance(m_controlsBlueprint, {}, {QUuid::fromString(assembly)})};
    const std::optional<QVariantMap> buttonAdded = m_site->api(
            u"POST"_s, u"buttons"_s, QVariantList{JsonAPI::Button::toVariant(button)});
    const QUuid buttonUid
            = buttonAdded
                      ? QUuid::fromString(ApiTest::reportedIds(*buttonAdded, u"added"_s).value(0))
                      : QUuid();
    if (buttonUid.isNull())
        return false;
    m_controlsButton = buttonUid;
    m_site->api(u"POST"_s, u"button_states"_s,
                QVariantList{JsonAPI::ButtonState::toVariant(Model::ButtonState(buttonUid, 1))});
    return QTest::qWaitFor(
            [&] {
                const std::optional<Model::ActiveAction> action = propertyAction();
                return action && action->manual;
            },
            GuiSite::WaitMs);
}

bool tst_PlanControlOnSite::stopPropertyControls()
{
    if (m_controlsBlueprint.isNull())
        return true;
    if (!m_controlsButton.isNull()) {
        // Switched off first, as the operator leaves it, then gone.
        m_site->api(u"POST"_s, u"button_states"_s,
                    QVariantList{JsonAPI::ButtonState::toVariant(
                            Model::ButtonState(m_controlsButton, 0))});
        if (!AtServer::removeRecord(*m_site, u"buttons"_s, m_controlsButton))
            return false;
    }
    m_controlsButton = QUuid();
    if (!AtServer::removeRecord(*m_site, u"blueprints"_s, m_controlsBlueprint))
        return false;
    if (!QTest::qWaitFor([&] { return !propertyAction(); }, GuiSite::WaitMs)) {
        qWarning() << "The controls' blueprint still runs";
        return false;
    }
    m_controlsBlueprint = QUuid();
    return true;
}

std::optional<Model::ActiveAction> tst_PlanControlOnSite::propertyAction()
{
    const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"active_action_properties"_s);
    if (!reply)
        return std::nullopt;
    for (const QVariant &entity : reply->value(u"data"_s).toList()) {
        const Model::ActiveAction action
                = JsonAPI::ActiveAction::fromVariant(JsonAPI::Entity::fromVariant(entity));
        if (action.blueprintUid == m_controlsBlueprint)
            return action;
    }
    return std::nullopt;
}

std::optional<double> tst_PlanControlOnSite::serverProperty(const QString &key)
{
    const std::optional<Model::ActiveAction> action = propertyAction();
    if (!action)
        return std::nullopt;
    const std::optional<Model::ExposedPropertyValue> value = action->propertyValue(key);
    if (!value)
        return std::nullopt;
    return value->value.toDouble();
}

bool tst_PlanControlOnSite::publishProperty(const QString &key, const Model::TypedValue &value)
{
    const std::optional<Model::ActiveAction> action = propertyAction();
    if (!action)
        return false;
    const Model::ActiveAction change(action->uid, action->blueprintUid, action->manual,
                                     action->zones,
                                     {Model::ExposedPropertyValue(key, value, std::nullopt)});
    const std::optional<QVariantMap> reply
            = m_site->api(u"POST"_s, u"active_action_properties"_s,
                          QVariantList{JsonAPI::ActiveAction::toVariant(change)});
    return reply && ApiTest::errorCode(*reply).isEmpty();
}

bool tst_PlanControlOnSite::setZonePower(const QString &zone, int power)
{
    const QSet<QUuid> zones{QUuid::fromString(zone)};
    QVariantList sequence;
    for (const Model::ActionBlueprintInstance &instance :
         {Model::ActionBlueprintInstance(Model::standardBlueprintUid5(), {}, zones),
          Model::ActionBlueprintInstance(
                  Model::standardBlueprintUid2(),
                  {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(power),
                                               std::nullopt)},
                  zones)})
        sequence.append(
                QJsonDocument::fromVariant(JsonAPI::ActionBlueprintInstance::toVariant(instance))
                        .toVariant());
    const std::optional<QVariantMap> reply
            = m_site->api(u"POST"_s, u"oneshot_blueprint"_s, sequence);
    return reply && ApiTest::errorCode(*reply).isEmpty();
}

QQuickItem *tst_PlanControlOnSite::propertyRow(const QString &description)
{
    QObject *drawer = plan()->property("brightnessDrawer").value<QObject *>();
    auto *panel = drawer ? drawer->property("contentItem").value<QQuickItem *>() : nullptr;
    for (int i = 0; panel && i < 8; ++i) {
        QQuickItem *row = named(panel, u"propertyRow%1"_s.arg(i));
        if (row && m_site->evaluate(u"model.description"_s, row).toString() == description)
            return row->property("item").value<QQuickItem *>();
    }
    return nullptr;
}

void tst_PlanControlOnSite::propertyRowPickReachesTheServer_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("key");
    // Positions: the one the case puts the server on first, the one the person picks and the
    // one a value published later puts the row on; with the values behind them.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("pick");
    QTest::addColumn<double>("picked");
    QTest::addColumn<double>("published");
    QTest::addColumn<int>("after");
    // What the row reads then (the menu's field, the slider's figure).
    QTest::addColumn<QString>("text");

    enum { Buttons = 0, Slider = 2, Menu = 3 };
    QTest::addRow("menu") << u"Сцена"_s << int(Menu) << u"scene"_s << 1 << 2 << 2.0 << 3.0 << 3
                          << u"Яркий"_s;
    QTest::addRow("slider") << u"Уровень"_s << int(Slider) << u"level"_s << 2 << 4 << 50.0 << 20.0
                            << 1 << u"20"_s;
    QTest::addRow("buttons") << u"Усиление"_s << int(Buttons) << u"boost"_s << 0 << 2 << 100.0
                             << 50.0 << 1 << QString();
}

// A person picks a value on a property row of the brightness drawer: one request carries it to
// the running instance on the server, and the row then follows what the server publishes, also
// a value that someone else sets later.
void tst_PlanControlOnSite::propertyRowPickReachesTheServer()
{
    QFETCH(QString, description);
    QFETCH(int, control);
    QFETCH(QString, key);
    QFETCH(int, start);
    QFETCH(int, pick);
    QFETCH(double, picked);
    QFETCH(double, published);
    QFETCH(int, after);
    QFETCH(QString, text);

    if (m_controlsBlueprint.isNull())
        QVERIFY(startPropertyControls());
    const QString assembly = zoneUid(u"Сборочный участок"_s);
    // The plan in view, whichever page an earlier case left: a part shown on a hidden page takes
    // no clicks.
    QVERIFY(show(u"desktop"_s));
    QTRY_VERIFY(plan());
    setEditing(false);
    TARVIK_STEP(showPart(m_workshop));
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QObject *drawer = plan()->property("brightnessDrawer").value<QObject *>();
    QTRY_VERIFY(!drawer->property("visible").toBool());
    m_site->clickAt(at(220, 150));
    QTRY_COMPARE(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList(),
                 QStringList{assembly});
    QTRY_VERIFY(drawer->property("opened").toBool());
    auto *panel = drawer->property("contentItem").value<QQuickItem *>();
    QVERIFY(panel);
    // The button's instance runs in manual mode: its rows show for a zone in manual mode.
    QQuickItem *header = named(panel, u"modeHeader"_s);
    QVERIFY(header);
    if (header->property("text").toString() != u"Ручной режим"_s) {
        m_site->click(named(panel, u"modeButton"_s));
        QTRY_COMPARE(header->property("text").toString(), u"Ручной режим"_s);
    }
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = named(panel, u"zonePropertyControl"_s)) != nullptr);
    auto *rows = list->property("propertyControlModel").value<QAbstractItemModel *>();
    QVERIFY(rows);
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTRY_COMPARE(list->property("count").toInt(), 3);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = propertyRow(description)) != nullptr);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"brightness-property-rows"_s).isEmpty());

    // The buttons of a buttons row, in order (the row also holds their repeater).
    const auto buttons = [&] {
        QList<QQuickItem *> found;
        for (QQuickItem *child : named(row, u"propertyButtons"_s)->childItems()) {
            if (child->property("highlighted").isValid())
                found.append(child);
        }
        return found;
    };
    // Where the row stands: the menu's option, the slider's position, the one highlighted
    // button (-1 for none, -2 for several).
    const auto shown = [&]() -> int {
        switch (control) {
        case 3:
            return named(row, u"propertyMenu"_s)->property("selectedIndex").toInt();
        case 2:
            return qRound(named(row, u"propertySlider"_s)->property("value").toDouble());
        default: {
            QList<int> highlighted;
            const QList<QQuickItem *> all = buttons();
            for (int i = 0; i < all.size(); ++i) {
                if (all.at(i)->property("highlighted").toBool())
                    highlighted.append(i);
            }
            return highlighted.size() == 1 ? highlighted.front() : highlighted.isEmpty() ? -1 : -2;
        }
        }
    };
    const auto reads = [&]() -> QString {
        if (control == 3)
            return named(row, u"propertyMenu"_s)->property("selectedText").toString();
        QQuickItem *figure = named(row, u"propertyValueText"_s);
        return figure ? figure->property("text").toString() : QString();
    };
    // The server on the start, whatever an earlier case left.
    const double initial
            = m_site->evaluate(u"row.minimum + %1 * row.step"_s.arg(start), row).toDouble();
    QVERIFY(publishProperty(key, control == 3 ? Model::TypedValue::fromInteger(qRound(initial))
                                              : Model::TypedValue::fromDouble(initial)));
    QTRY_COMPARE_WITH_TIMEOUT(serverProperty(key), std::optional<double>(initial), GuiSite::WaitMs);
    QTRY_COMPARE(shown(), start);

    const int sent = requests(u"active_action_properties"_s);
    switch (control) {
    case 3: {
        auto *menu = named(row, u"propertyMenu"_s);
        m_site->click(menu);
        auto *popup = menu->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        const QString option = m_site->evaluate(u"model[%1]"_s.arg(pick), menu).toString();
        QVERIFY(!option.isEmpty());
        QQuickItem *entry = withText(popup->property("contentItem").value<QQuickItem *>(), option);
        QVERIFY(entry);
        m_site->click(entry);
        QTRY_VERIFY(!popup->property("visible").toBool());
        break;
    }
    case 2: {
        QQuickItem *slider = named(row, u"propertySlider"_s);
        const auto *handle = slider->property("handle").value<QQuickItem *>();
        QVERIFY(handle);
        const double span = slider->property("availableWidth").toDouble() - handle->width();
        const double x = slider->property("leftPadding").toDouble() + handle->width() / 2
                         + span * pick / slider->property("to").toDouble();
        m_site->clickAt(slider->mapToScene(QPointF(x, slider->height() / 2)).toPoint());
        break;
    }
    default: {
        QQuickItem *button = buttons().value(pick);
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), QString::number(picked));
        m_site->click(button);
        break;
    }
    }
    QTRY_COMPARE(requests(u"active_action_properties"_s) - sent, 1);
    QTRY_COMPARE_WITH_TIMEOUT(serverProperty(key), std::optional<double>(picked), GuiSite::WaitMs);
    QTRY_COMPARE(shown(), pick);

    // Someone else sets another value: the row follows it and sends nothing back.
    QVERIFY(publishProperty(key, control == 3 ? Model::TypedValue::fromInteger(qRound(published))
                                              : Model::TypedValue::fromDouble(published)));
    QTRY_COMPARE_WITH_TIMEOUT(serverProperty(key), std::optional<double>(published),
                              GuiSite::WaitMs);
    QTRY_COMPARE(shown(), after);
    if (!text.isNull())
        QTRY_COMPARE(reads(), text);
    QTest::qWait(300);
    QCOMPARE(requests(u"active_action_properties"_s) - sent, 1);

    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    QTRY_VERIFY(!drawer->property("visible").toBool());
}

void tst_PlanControlOnSite::keysOnSlidersReachTheServer_data()
{
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<bool>("narrow");

    QTest::addRow("plan drawer's property row") << true << false;
    QTest::addRow("zone row") << false << false;
    QTest::addRow("zone row of a narrow window") << false << true;
}

// The arrow keys move a slider that has the focus as a drag does, both ways: each change reaches
// the server as a release does, also when a value someone else sets is published while the key
// is still down, and a key past the slider's end sends nothing beyond it. On the drawer's
// property rows (a step of 10 units) and on the control page's zone rows (a step of 1 %).
void tst_PlanControlOnSite::keysOnSlidersReachTheServer()
{
    QFETCH(bool, drawer);
    QFETCH(bool, narrow);

    // In slider steps: what the server holds (as the client's row has it for a zone: the lamp
    // reports it), a change of someone else through the API, and the requests the client sent.
    std::function<std::optional<double>()> server;
    // What the client's row holds.
    std::function<double()> client;
    std::function<bool(double)> publish;
    std::function<int()> sent;
    // The positions the case starts on and someone else puts the slider on while a key is down.
    double middle = 50;
    double far = 10;
    double top = 100;
    QQuickItem *slider = nullptr;
    QObject *drawerPopup = nullptr;
    const auto restoreWidth = qScopeGuard([&] {
        if (narrow)
            QVERIFY(m_site->resize(GuiSite::WindowSize));
    });

    if (drawer) {
        if (m_controlsBlueprint.isNull())
            QVERIFY(startPropertyControls());
        QVERIFY(show(u"desktop"_s));
        QTRY_VERIFY(plan());
        setEditing(false);
        TARVIK_STEP(showPart(m_workshop));
        m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
        drawerPopup = plan()->property("brightnessDrawer").value<QObject *>();
        QTRY_VERIFY(!drawerPopup->property("visible").toBool());
        m_site->clickAt(at(220, 150));
        QTRY_VERIFY(drawerPopup->property("opened").toBool());
        auto *panel = drawerPopup->property("contentItem").value<QQuickItem *>();
        QQuickItem *header = named(panel, u"modeHeader"_s);
        QVERIFY(header);
        if (header->property("text").toString() != u"Ручной режим"_s) {
            m_site->click(named(panel, u"modeButton"_s));
            QTRY_COMPARE(header->property("text").toString(), u"Ручной режим"_s);
        }
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = propertyRow(u"Уровень"_s)) != nullptr);
        slider = named(row, u"propertySlider"_s);
        // Level 10 to 50 in steps of 10: positions 0 to 4.
        server = [this]() -> std::optional<double> {
            const std::optional<double> level = serverProperty(u"level"_s);
            return level ? std::optional<double>((*level - 10) / 10) : std::nullopt;
        };
        client = [this, slider] {
            return m_site->evaluate(u"row.position"_s, slider).toDouble();
        };
        publish = [this](double position) {
            return publishProperty(u"level"_s, Model::TypedValue::fromDouble(10 + 10 * position));
        };
        sent = [this] {
            return requests(u"active_action_properties"_s);
        };
        middle = 2;
        far = 0;
        top = 4;
    } else {
        if (narrow)
            QVERIFY(m_site->resize(QSize(900, 800)));
        // The control page's row of a zone in manual mode, on which no controls run.
        const QString meeting = zoneUid(u"Переговорная"_s);
        const QString office
                = QUuid::fromString(zoneRow(meeting).value(u"partUid"_s).toString()).toString();
        QObject *page = show(u"sliders"_s);
        QVERIFY(page);
        m_site->evaluate(u"showPart(\"%1\")"_s.arg(office), page);
        // The narrow window's rows hold the slider in a row with its figure, the wide one's
        // in a row layout.
        QQuickItem *line = nullptr;
        QTRY_VERIFY((line = named(m_site->window()->contentItem(), u"zoneRow_Переговорная"_s))
                            != nullptr
                    && (slider = named(line, u"brightnessSlider"_s)) != nullptr
                    && slider->parentItem()->inherits("QQuickRow") == narrow);
        if (!zoneRow(meeting).value(u"manual"_s).toBool()) {
            m_site->click(named(line, u"autoSwitch"_s));
            QTRY_VERIFY_WITH_TIMEOUT(zoneRow(meeting).value(u"manual"_s).toBool(), GuiSite::WaitMs);
        }
        QTRY_VERIFY(slider->isEnabled());
        server = [this, meeting]() -> std::optional<double> {
            return zoneRow(meeting).value(u"power"_s).toDouble();
        };
        client = [this, meeting] {
            return zoneRow(meeting).value(u"power"_s).toDouble();
        };
        publish = [this, meeting](double power) {
            return setZonePower(meeting, int(power));
        };
        sent = [this] {
            return requests(u"oneshot_blueprint"_s);
        };
    }
    QVERIFY(slider);
    QCOMPARE(slider->property("to").toDouble(), top);
    // Until the server holds `expected` and the slider stands on it.
    const auto reaches = [&](double expected) {
        const auto near = [&] {
            const std::optional<double> held = server();
            return held && std::abs(*held - expected) < 0.01;
        };
        if (!QTest::qWaitFor(near, GuiSite::WaitMs)) {
            qWarning() << "The server holds" << server().value_or(-1) << "not" << expected;
            return false;
        }
        if (!QTest::qWaitFor(
                    [&] {
                        return std::abs(slider->property("value").toDouble() - expected) < 0.01;
                    },
                    GuiSite::WaitMs)) {
            qWarning() << "The slider stands on" << slider->property("value").toDouble()
                       << "where the server holds" << server().value_or(-1);
            return false;
        }
        return true;
    };

    // A click on the track takes the focus and sends the position it lands on, one below the
    // server's: the server is seen to hold it before a key sends the next change (two changes
    // of one client in flight at once are not always applied in the order sent).
    QVERIFY(publish(middle + 1));
    QVERIFY(reaches(middle + 1));
    TARVIK_STEP(settle());
    int before = sent();
    const auto *handle = slider->property("handle").value<QQuickItem *>();
    QVERIFY(handle);
    const double span = slider->property("availableWidth").toDouble() - handle->width();
    m_site->clickAt(slider->mapToScene(QPointF(slider->property("leftPadding").toDouble()
                                                       + handle->width() / 2 + span * middle / top,
                                               slider->height() / 2))
                            .toPoint());
    QTRY_VERIFY(slider->hasActiveFocus());
    QTRY_COMPARE(sent() - before, 1);
    QVERIFY(reaches(middle));

    // One step up.
    double start = slider->property("value").toDouble();
    before = sent();
    m_site->pressKey(Qt::Key_Right);
    QTRY_COMPARE(sent() - before, 1);
    QVERIFY(reaches(start + 1));

    // One step down, while someone else's value comes in before the key is let go: the
    // release sends the user's step, not what was published meanwhile.
    start = slider->property("value").toDouble();
    before = sent();
    QTest::keyPress(m_site->window(), Qt::Key_Left);
    QVERIFY(publish(far));
    QTRY_COMPARE_WITH_TIMEOUT(server(), std::optional<double>(far), GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(client(), far, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QTest::keyRelease(m_site->window(), Qt::Key_Left);
    QTRY_COMPARE(sent() - before, 1);
    QVERIFY(reaches(start - 1));

    // At the top, a step past it leaves the slider there and sends no value beyond it: the
    // property row sends what the slider stands on at each release, the top; a zone's row
    // sends nothing, the power being the zone's. Either is sent as the release is handled.
    QVERIFY(publish(top));
    QVERIFY(reaches(top));
    before = sent();
    m_site->pressKey(Qt::Key_Right);
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(slider->property("value").toDouble(), top);
    QCOMPARE(sent() - before, drawer ? 1 : 0);
    QVERIFY(reaches(top));
    if (narrow)
        QVERIFY(!m_site->screenshot(u"zones-control-keys-narrow"_s).isEmpty());
    else if (!drawer)
        QVERIFY(!m_site->screenshot(u"zones-control-keys"_s).isEmpty());

    if (drawerPopup) {
        m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
        QTRY_VERIFY(!drawerPopup->property("visible").toBool());
    }
}

QQuickItem *tst_PlanControlOnSite::textItem(QQuickItem *root, const QString &text)
{
    if (!root)
        return nullptr;
    if (root->inherits("QQuickText") && root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = textItem(child, text))
            return found;
    }
    return nullptr;
}

// The demonstration site as a new operator meets it: zones with nothing to switch (a sensor
// room drawn with its text hidden, a gate drawn as a dot) show no power, in a colour that is
// not the one of a lamp at full power, on the plan and on the control page, where they offer
// neither mode nor slider; the gate, its labels automatic, shows its name on the plan, the
// sensor room keeps its hidden one hidden there; the round plan button shows its whole name.
void tst_PlanControlOnSite::namesShowWholeOnTheDemonstrationPlan()
{
    QVERIFY(show(u"desktop"_s));
    QTRY_VERIFY(plan());
    setEditing(false);
    const QString serverRoom = zoneUid(u"Серверная"_s);
    const QString meeting = zoneUid(u"Переговорная"_s);
    const QString gate = zoneUid(u"Проходная"_s);
    const QString assembly = zoneUid(u"Сборочный участок"_s);
    QVERIFY(!serverRoom.isEmpty() && !meeting.isEmpty() && !gate.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!zoneRow(serverRoom).value(u"hasPower"_s).toBool()
                                     && zoneRow(meeting).value(u"hasPower"_s).toBool(),
                             GuiSite::WaitMs);
    const QString office
            = QUuid::fromString(zoneRow(serverRoom).value(u"partUid"_s).toString()).toString();

    TARVIK_STEP(showPart(office));
    QTRY_VERIFY(zoneTile(serverRoom) && zoneTile(meeting));
    TARVIK_STEP(settle());
    const auto colourOf = [](QQuickItem *tile, const QString &name) {
        QQuickItem *area = named(tile, name);
        return area ? area->property("color").value<QColor>() : QColor();
    };
    // What the zone list gives a zone without a power: the colour of full power.
    const QColor full = zoneRow(serverRoom).value(u"color"_s).value<QColor>();
    QVERIFY(full.isValid());
    QVERIFY(!m_site->screenshot(u"shop-screen-office"_s).isEmpty());
    QQuickItem *name = named(zoneTile(serverRoom), u"zoneName"_s);
    QVERIFY2(!name || !name->isVisible(), "the sensor room's hidden name stays hidden");
    QQuickItem *info = named(zoneTile(serverRoom), u"infoText"_s);
    QVERIFY(!info || info->property("text").toString().isEmpty());
    QTRY_VERIFY(colourOf(zoneTile(serverRoom), u"zoneColorRect"_s) != full);

    TARVIK_STEP(showPart(m_workshop));
    QTRY_VERIFY(zoneTile(gate) && zoneTile(assembly));
    TARVIK_STEP(settle());
    QQuickItem *gateName = named(zoneTile(gate), u"switchlessName"_s);
    QVERIFY2(gateName, "the gate shows its name");
    QCOMPARE(gateName->property("text").toString(), u"Проходная"_s);
    QTRY_VERIFY(colourOf(zoneTile(gate), u"zoneDisc"_s) != full);
    // The round button of the workshop: its name whole, not cut to "АВТО…".
    QQuickItem *label = textItem(canvas(), u"Автоматический режим"_s);
    QVERIFY(label);
    QVERIFY2(!label->property("truncated").toBool(),
             qPrintable(label->property("font").value<QFont>().toString()));
    QVERIFY(label->property("lineCount").toInt() <= 3);
    QVERIFY(!m_site->screenshot(u"shop-screen-workshop"_s).isEmpty());

    // The control page: the sensor room without mode, figure and slider.
    QObject *page = show(u"sliders"_s);
    QVERIFY(page);
    m_site->evaluate(u"showPart(\"%1\")"_s.arg(office), page);
    QTRY_COMPARE(page->property("partUid").toString(), office);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((row = named(m_site->window()->contentItem(), u"zoneRow_Серверная"_s)) != nullptr);
    QVERIFY(textItem(row, u"Серверная"_s));
    QTRY_VERIFY(named(row, u"nothingToSwitch"_s));
    QVERIFY(!named(row, u"brightnessSlider"_s));
    QVERIFY(!named(row, u"brightnessFigure"_s));
    QVERIFY(!named(row, u"autoSwitch"_s));
    QQuickItem *litRow = named(m_site->window()->contentItem(), u"zoneRow_Переговорная"_s);
    QVERIFY(litRow);
    QVERIFY(named(litRow, u"brightnessSlider"_s));
    QVERIFY(!named(litRow, u"nothingToSwitch"_s));
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"zones-control-switchless"_s).isEmpty());
}

// A user whose group may not change zones drags two selected zones: the server refuses the
// move, twice running, and each time both tiles go back to where the server has them.
void tst_PlanControlOnSite::refusedMoveShowsWhatTheServerHolds()
{
    QVERIFY(show(u"desktop"_s));
    QTRY_VERIFY(plan());
    TARVIK_STEP(showPart(m_part));
    for (const int x : {64, 320}) {
        m_site->evaluate(u"zonesListModel.addZone({ partUid: \"%1\", x: %2, y: 64, width: 96,"
                         " height: 96, name: \"Чужая %2\" }, function () {})"_s.arg(m_part)
                                 .arg(x));
    }
    const QStringList zones = waitForItems(u"zones"_s, m_part, 2);
    QCOMPARE(zones.size(), 2);
    QString first;
    QString second;
    for (const QString &uid : zones)
        (server(u"zones"_s).value(uid).value(u"x"_s).toDouble() == 64.0 ? first : second) = uid;
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    QVERIFY(m_site->loginAsUser());
    QVERIFY(show(u"desktop"_s));
    QTRY_VERIFY(plan());
    TARVIK_STEP(showPart(m_part));
    QTRY_VERIFY_WITH_TIMEOUT(zoneTile(first) && zoneTile(second), GuiSite::WaitMs);
    setEditing(true);
    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    m_site->clickAt(at(112, 112));
    m_site->clickAt(at(368, 112));
    QTRY_COMPARE(sorted(m_site->evaluate(u"uidsOf(selectedZones)"_s, plan()).toStringList()),
                 sorted({first, second}));
    TARVIK_STEP(settle());
    const auto shownAt = [this](const QString &uid) {
        QQuickItem *tile = zoneTile(uid);
        return tile ? QPointF(tile->x(), tile->y()) : QPointF(-1, -1);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int moves = requests(u"zones"_s);
        drag(at(112, 112), at(149, 112));
        QTRY_VERIFY_WITH_TIMEOUT(requests(u"zones"_s) > moves, GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownAt(first), QPointF(64, 64), GuiSite::WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shownAt(second), QPointF(320, 64), GuiSite::WaitMs);
        QCOMPARE(server(u"zones"_s).value(first).value(u"x"_s).toDouble(), 64.0);
        QCOMPARE(server(u"zones"_s).value(second).value(u"x"_s).toDouble(), 320.0);
        // The window tells of the refusal; the person reads it and closes it.
        QObject *popup = m_site->object(u"errorPopup"_s);
        QVERIFY(popup);
        QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), GuiSite::WaitMs);
        TARVIK_STEP(settle());
        if (attempt == 0)
            QVERIFY(!m_site->screenshot(u"shop-screen-refused-move"_s).isEmpty());
        m_site->click(m_site->item(u"errorPopupOk"_s));
        QTRY_VERIFY(!popup->property("visible").toBool());
    }

    m_site->evaluate(u"shopCanvas.deselectAll()"_s, plan());
    setEditing(false);
    QVERIFY(m_site->loginAsAdmin());
    m_site->evaluate(u"zonesListModel.removeZones([\"%1\", \"%2\"])"_s.arg(first, second));
    QVERIFY(waitForItems(u"zones"_s, m_part, 0).isEmpty());
}

// A zone of the warehouse's name on another plan part: the quick schedule dialog names each of
// the two with its part, as every list of zones does, so that they can be told apart.
void tst_PlanControlOnSite::quickScheduleNamesZonesOfOneNameWithTheirParts()
{
    QVERIFY(show(u"desktop"_s));
    const QString warehouse = zoneUid(u"Склад"_s);
    QVERIFY(!warehouse.isEmpty());
    const QVariantMap original = zoneRow(warehouse);
    const QString originalPart = original.value(u"partName"_s).toString();
    QVERIFY(!originalPart.isEmpty());
    QVERIFY(original.value(u"partUid"_s).toString() != m_part);
    const QUuid copy = AtServer::addZone(*m_site, QUuid::fromString(m_part), u"Склад"_s, 3000, 3000);
    QVERIFY(!copy.isNull());
    const QString added = copy.toString();
    const auto removeAdded = qScopeGuard([this, copy] { AtServer::removeRecord(*m_site, u"zones"_s, copy); });
    QTRY_VERIFY_WITH_TIMEOUT(!zoneRow(added).isEmpty(), GuiSite::WaitMs);
    const QString addedPart = zoneRow(added).value(u"partName"_s).toString();

    QuickScheduleDialog dialog;
    dialog.popup = m_site->evaluate(u"quickScheduleDialog.dialog"_s).value<QObject *>();
    QVERIFY(dialog.popup && closeQuickSchedule(dialog));
    const auto closeLeftOpen = qScopeGuard([&] { closeQuickSchedule(dialog); });
    m_site->evaluate(u"quickScheduleDialog.showDialog([\"%1\", \"%2\"])"_s.arg(warehouse, added));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.popup->property("opened").toBool(), GuiSite::WaitMs);
    auto *content = qobject_cast<QQuickItem *>(dialog.popup->property("item").value<QObject *>());
    QVERIFY(content);
    const auto shown = [&] {
        QStringList texts;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == u"selectedZone"_s && item->isVisible())
                texts << item->property("text").toString();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(content);
        texts.sort();
        return texts;
    };
    QStringList wanted{u"Склад (%1)"_s.arg(originalPart), u"Склад (%1)"_s.arg(addedPart)};
    wanted.sort();
    QTRY_COMPARE_WITH_TIMEOUT(shown(), wanted, GuiSite::WaitMs);
    TARVIK_STEP(settle());
    QVERIFY(!m_site->screenshot(u"quick-schedule-zones-of-one-name"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_PlanControlOnSite)
#include "tst_plancontrolonsite.moc"
