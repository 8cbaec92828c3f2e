/*
 * Exercises the 3D camera points controller against real part, zone and 3D item controllers
 * sharing one on-disk site, with fakes standing in only for buttons and indicators. Each test
 * builds its own Views fixture, acts through a controller or a fake's signal, then compares up to
 * four traces of the action: the in-memory table, the table a second controller loads from the
 * same database, the journal texts and the number of cameraPointsChanged signals. Removing parts,
 * zones or items reaches the points through signals between the controllers, so those tests never
 * call the points controller for the clean-up itself. A spy is created after the set-up writes
 * wherever only the later step should be counted.
 */
#include "state/shoppartscontroller.h"
#include "state/view3dcamerapointscontroller.h"
#include "state/view3ditemscontroller.h"
#include "state/zonescontroller.h"
#include "storage/view3ditemsstorage.h"

#include "planfakes.h"
#include "statetestutils.h"
#include "tarviktest.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

using Point = Model::View3DCameraPoint;

// Wires the controllers together as one working set. Construction hands references down the chain
// parts, zones, items, points, and the points share the database manager owned by the items
// controller, so camera points and 3D items end up in the same SQLite file.
struct Views
{
    Views()
        : parts(site.storage, site.journal)
        , zones(parts, site.storage, site.journal, site.translator)
        , items(parts, zones, site.journal, site.dir.filePath(u"backend"_s))
        , points(parts, zones, items, items.dbManager(), site.journal)
    {
        // Buttons and indicators are not constructor arguments; without these two calls the points
        // would not hear the fakes' signals, and the button and indicator rows of the clean-up
        // test would fail.
        points.followButtons(buttons);
        points.followIndicators(indicators);
        // Loading follows the same order as construction, so each controller loads after the ones
        // it refers to. The part is added last, once everything is loaded and listening.
        parts.load({});
        zones.load({});
        items.load();
        points.load();
        part = parts.addParts(Model::ShopPart({}, u"Hall"_s));
    }

    // Returns a point on the fixture's part with its uid left null. The parent is copied without
    // checking that it exists, which lets a test create a dangling parent on purpose.
    Point point(const QString &name, const QUuid &parent = {}) const
    {
        Point point;
        point.partUid = part;
        point.name = name;
        point.parentCameraUid = parent;
        return point;
    }

    // Items whose meshes are stored, as the store keeps no item without its mesh.
    std::vector<QUuid> addItems(int count)
    {
        // The blobs go through the same database manager as the items, so the meshes are already
        // stored when addBundle is called below.
        View3DItemsStorage blobs(items.dbManager());
        Model::View3DBundle bundle;
        for (int i = 0; i < count; ++i) {
            // The index makes each mesh differ ("mesh 0", "mesh 1"), so every item refers to its
            // own model hash instead of sharing one.
            const QByteArray mesh = "mesh " + QByteArray::number(i);
            blobs.addMesh(mesh);
            Model::View3DItem item;
            item.name = u"Item %1"_s.arg(i);
            item.modelHash = Model::View3DModel::hash(mesh);
            bundle.items.push_back(item);
        }
        return items.addBundle(bundle, part);
    }

    // Shows what really reached the database: a fresh controller loads the stored points and
    // returns its table, then goes away. It follows neither the buttons nor the indicators, so it
    // reports stored references to them as they are.
    QHash<QUuid, Point> reopened()
    {
        View3DCameraPointsController again(parts, zones, items, items.dbManager(), site.journal);
        again.load();
        return again.cameraPoints();
    }

    // Declaration order matters here, as members are initialised from top to bottom and destroyed
    // in reverse. Each controller takes references to members above it, so moving one above its
    // dependencies would hand it an object not yet constructed.
    StateTest::Site site;
    ShopPartsController parts;
    ZonesController zones;
    FakeButtons buttons;
    FakeIndicators indicators;
    View3DItemsController items;
    View3DCameraPointsController points;
    QUuid part;
};

// The clean-ups join names in table order, which is not the order of adding.
bool namesBoth(const QString &text, const QString &prefix, const QString &a, const QString &b)
{
    // Accepts either order of the two names: with prefix P and names A and B, both "P [A, B]" and
    // "P [B, A]" pass, and any extra or missing name fails.
    return text == u"%1 [%2, %3]"_s.arg(prefix, a, b) || text == u"%1 [%2, %3]"_s.arg(prefix, b, a);
}

} // namespace

// Qt Test runs a slot once for each row that its namesake with the _data suffix adds, so the slots
// that use QFETCH depend on those companions.
class tst_View3DCameraPointsController : public QObject
{
    Q_OBJECT

private slots:
    void addGivesFreshUid();
    void changeCameraPoints_data();
    void changeCameraPoints();
    void changeUnknownPointFails();
    void removingParentClearsChildren();
    void removingUnknownPointsStillRepairsParents();
    void removingPartRemovesItsPoints();
    void removedTargetsLeaveThePoints_data();
    void removedTargetsLeaveThePoints();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void unreadSceneKeepsOpacityOverrides();
};

void tst_View3DCameraPointsController::addGivesFreshUid()
{
    Views views;
    QSignalSpy changed(&views.points, &View3DCameraPointsController::cameraPointsChanged);
    Point given = views.point(u"Entrance"_s);
    // A caller's own uid must be ignored, so a non-null one is set to tell replacement apart from
    // merely filling in a blank.
    given.uid = QUuid::createUuid();
    given.distance = 42;

    const QUuid uid = views.points.addCameraPoints(given);

    QVERIFY(!uid.isNull());
    QVERIFY(uid != given.uid);
    // With the new uid copied in, comparing whole values shows that the remaining fields were kept
    // unchanged, both in memory and on disk.
    given.uid = uid;
    QCOMPARE(views.points.cameraPoints().value(uid), given);
    QCOMPARE(views.reopened().value(uid), given);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(views.site.journalTexts().last(), u"Добавлена 3D камера 'Entrance'"_s);
}

void tst_View3DCameraPointsController::changeCameraPoints_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("journal");

    // The journal text depends on whether the name changed: an unchanged name appears once, a
    // changed one as old -> new.
    QTest::addRow("same name") << u"Entrance"_s << u"Изменена 3D камера 'Entrance'"_s;
    QTest::addRow("renamed") << u"Gate"_s << u"Изменена 3D камера 'Entrance' -> 'Gate'"_s;
}

void tst_View3DCameraPointsController::changeCameraPoints()
{
    QFETCH(QString, newName);
    QFETCH(QString, journal);

    Views views;
    const QUuid parent = views.points.addCameraPoints(views.point(u"Top"_s));
    const QUuid uid = views.points.addCameraPoints(views.point(u"Entrance"_s));
    Point point = views.points.cameraPoints().value(uid);
    QSignalSpy changed(&views.points, &View3DCameraPointsController::cameraPointsChanged);

    point.name = newName;
    point.parentCameraUid = parent;
    // No such zone exists. The change is still accepted, and the comparison with the reopened
    // table shows that loading does not drop the reference either.
    point.zones = {QUuid::createUuid()};
    QCOMPARE(views.points.changeCameraPoints(point), ChangeResult::Done);

    QCOMPARE(views.points.cameraPoints().value(point.uid), point);
    QCOMPARE(views.reopened().value(point.uid), point);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(views.site.journalTexts().last(), journal);
}

void tst_View3DCameraPointsController::changeUnknownPointFails()
{
    Views views;
    QSignalSpy changed(&views.points, &View3DCameraPointsController::cameraPointsChanged);
    const QStringList journal = views.site.journalTexts();

    // Covers a null uid on an empty table; the second attempt uses a non-null but unknown uid
    // while another point exists.
    QCOMPARE(views.points.changeCameraPoints(views.point(u"Nowhere"_s)), ChangeResult::NotFound);
    views.points.addCameraPoints(views.point(u"Entrance"_s));
    Point unknown = views.point(u"Nowhere"_s);
    unknown.uid = QUuid::createUuid();
    QCOMPARE(views.points.changeCameraPoints(unknown), ChangeResult::NotFound);

    QCOMPARE(views.points.cameraPoints().size(), 1);
    // The one signal and the one extra journal entry come from adding Entrance, so neither failed
    // change left a trace.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(views.site.journalTexts().size(), journal.size() + 1);
}

void tst_View3DCameraPointsController::removingParentClearsChildren()
{
    Views views;
    const QUuid top = views.points.addCameraPoints(views.point(u"Top"_s));
    const QUuid left = views.points.addCameraPoints(views.point(u"Left"_s, top));
    const QUuid right = views.points.addCameraPoints(views.point(u"Right"_s, top));
    const QUuid other = views.points.addCameraPoints(views.point(u"Other"_s));
    const QUuid below = views.points.addCameraPoints(views.point(u"Below"_s, other));
    QSignalSpy changed(&views.points, &View3DCameraPointsController::cameraPointsChanged);

    // Results come back in the order of the uids asked for, and an unknown uid does not stop the
    // known one from being removed.
    QCOMPARE(views.points.removeCameraPoints({top, QUuid::createUuid()}),
             (std::vector<ChangeResult>{ChangeResult::Done, ChangeResult::NotFound}));

    for (const QHash<QUuid, Point> &table : {views.points.cameraPoints(), views.reopened()}) {
        // Five points were added and one removed. Left and Right lose their parent, while Below
        // keeps its own because Other still exists.
        QCOMPARE(table.size(), 4);
        QVERIFY(!table.contains(top));
        QVERIFY(table.value(left).parentCameraUid.isNull());
        QVERIFY(table.value(right).parentCameraUid.isNull());
        QCOMPARE(table.value(below).parentCameraUid, other);
    }
    const QStringList journal = views.site.journalTexts();
    // The removal is journalled before the parent clean-up, yet both together give a single
    // signal.
    QCOMPARE(journal[journal.size() - 2], u"Удалены 3D камеры [Top]"_s);
    QVERIFY(namesBoth(journal.last(), u"Очищены родительские камеры для камер"_s, u"Left"_s,
                      u"Right"_s));
    QCOMPARE(changed.count(), 1);
}

void tst_View3DCameraPointsController::removingUnknownPointsStillRepairsParents()
{
    Views views;
    // The parent uid names no point, and adding accepts it, so the table starts out with a
    // dangling parent.
    const QUuid orphan
            = views.points.addCameraPoints(views.point(u"Orphan"_s, QUuid::createUuid()));
    const QStringList before = views.site.journalTexts();
    QSignalSpy changed(&views.points, &View3DCameraPointsController::cameraPointsChanged);

    // Nothing is removed here, but the call still clears parents that name no point, journals that
    // and signals once. An early return on "nothing found" would break this.
    QCOMPARE(views.points.removeCameraPoints({QUuid::createUuid()}),
             std::vector<ChangeResult>{ChangeResult::NotFound});

    QVERIFY(views.points.cameraPoints().value(orphan).parentCameraUid.isNull());
    QCOMPARE(views.site.journalTexts(),
             before + QStringList{u"Очищены родительские камеры для камер [Orphan]"_s});
    QCOMPARE(changed.count(), 1);
}

void tst_View3DCameraPointsController::removingPartRemovesItsPoints()
{
    Views views;
    const QUuid yard = views.parts.addParts(Model::ShopPart({}, u"Yard"_s));
    const QUuid empty = views.parts.addParts(Model::ShopPart({}, u"Empty"_s));
    views.points.addCameraPoints(views.point(u"A"_s));
    views.points.addCameraPoints(views.point(u"B"_s));
    Point onYard = views.point(u"C"_s);
    // This point sits on another part and must survive when the fixture's part is removed.
    onYard.partUid = yard;
    const QUuid kept = views.points.addCameraPoints(onYard);
    QSignalSpy changed(&views.points, &View3DCameraPointsController::cameraPointsChanged);

    // Only the part is removed explicitly; its points must follow in memory and in the database,
    // with one signal for both of them.
    QCOMPARE(views.parts.removeParts(views.part), ChangeResult::Done);

    QCOMPARE(views.points.cameraPoints().keys(), QList<QUuid>{kept});
    QCOMPARE(views.reopened().keys(), QList<QUuid>{kept});
    QVERIFY(namesBoth(views.site.journalTexts().last(), u"Удалены 3D камеры"_s, u"A"_s, u"B"_s));
    QCOMPARE(changed.count(), 1);

    // A part without points is announced all the same.
    const QStringList journal = views.site.journalTexts();
    QCOMPARE(views.parts.removeParts(empty), ChangeResult::Done);
    QCOMPARE(changed.count(), 2);
    // Only entries mentioning 3D are compared, so an entry about the part itself does not disturb
    // the check that no camera entry was written.
    QCOMPARE(views.site.journalTexts().filter(u"3D"_s), journal.filter(u"3D"_s));
}

void tst_View3DCameraPointsController::removedTargetsLeaveThePoints_data()
{
    // The kind selects which target is created, removed and inspected; the journal column holds
    // only the fixed text before the bracketed point names.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("journal");

    QTest::addRow("zone") << u"zone"_s << u"Очищены ссылки на удаленные зоны в 3D камерах"_s;
    QTest::addRow("button") << u"button"_s << u"Очищены ссылки на удаленные кнопки в 3D камерах"_s;
    QTest::addRow("indicator") << u"indicator"_s
                               << u"Очищены ссылки на удаленные индикаторы в 3D камерах"_s;
    QTest::addRow("3D item") << u"item"_s
                             << u"Очищены ссылки на удаленные 3D модели в 3D камерах"_s;
}

void tst_View3DCameraPointsController::removedTargetsLeaveThePoints()
{
    QFETCH(QString, kind);
    QFETCH(QString, journal);

    Views views;
    // Two targets of each kind; the first goes away.
    QUuid gone, kept;
    if (kind == u"zone"_s) {
        Model::Zone zone;
        zone.partUid = views.part;
        zone.name = u"Z"_s;
        gone = views.zones.addZone(zone);
        kept = views.zones.addZone(zone);
    } else if (kind == u"item"_s) {
        const std::vector<QUuid> uids = views.addItems(2);
        // Stops the test on a short result before the two elements are indexed.
        QCOMPARE(uids.size(), 2u);
        gone = uids[0];
        kept = uids[1];
    } else {
        // Buttons and indicators exist only as entries in a fake's table, so any fresh uid will
        // do, and removal later means erasing the entry and emitting the signal by hand.
        gone = QUuid::createUuid();
        kept = QUuid::createUuid();
        QHash<QUuid, int> &table
                = kind == u"button"_s ? views.buttons.table : views.indicators.table;
        table.insert(gone, 1);
        table.insert(kept, 2);
    }
    // Puts every target into all four lists whatever the kind, so a clean-up that touches the
    // wrong list can be noticed.
    const auto refer = [&](const QString &name, const std::vector<QUuid> &targets) {
        Point point = views.point(name);
        for (const QUuid &target : targets) {
            point.zones.push_back(target);
            point.buttons.push_back({target, u"icon"_s, name});
            point.indicators.push_back({target, u"pre"_s, u"post"_s, u"icon"_s});
            point.opacityOverrides.push_back({target, 0.5});
        }
        return views.points.addCameraPoints(point);
    };
    const QUuid first = refer(u"First"_s, {gone, kept});
    // The order is reversed against the first point, so the removed target is tested both at the
    // front and at the back of a list.
    const QUuid second = refer(u"Second"_s, {kept, gone});
    const QUuid untouched = refer(u"Untouched"_s, {kept});
    // A signal with nothing dangling writes nothing.
    const QStringList quiet = views.site.journalTexts();
    if (kind == u"button"_s)
        emit views.buttons.buttonsUpdated();
    if (kind == u"indicator"_s)
        emit views.indicators.indicatorsUpdated();
    QCOMPARE(views.site.journalTexts(), quiet);
    QSignalSpy changed(&views.points, &View3DCameraPointsController::cameraPointsChanged);

    if (kind == u"zone"_s) {
        QCOMPARE(views.zones.removeZones(gone), ChangeResult::Done);
    } else if (kind == u"item"_s) {
        QCOMPARE(views.items.removeItems({gone}), std::vector<ChangeResult>{ChangeResult::Done});
    } else if (kind == u"button"_s) {
        views.buttons.table.remove(gone);
        emit views.buttons.buttonsUpdated();
    } else {
        views.indicators.table.remove(gone);
        emit views.indicators.indicatorsUpdated();
    }

    // Reads only the list that belongs to the current kind, so one set of expectations serves all
    // four rows.
    const auto targetsOf = [&kind](const Point &point) {
        std::vector<QUuid> uids;
        if (kind == u"zone"_s)
            uids = point.zones;
        for (const auto &overlay : point.buttons)
            if (kind == u"button"_s)
                uids.push_back(overlay.uid);
        for (const auto &overlay : point.indicators)
            if (kind == u"indicator"_s)
                uids.push_back(overlay.uid);
        for (const auto &entry : point.opacityOverrides)
            if (kind == u"item"_s)
                uids.push_back(entry.uid);
        return uids;
    };
    // Both memory and database must have lost the reference. For buttons and indicators the first
    // point began with two targets in each of four lists, eight entries, and losing one leaves the
    // seven checked below.
    for (const QHash<QUuid, Point> &table : {views.points.cameraPoints(), views.reopened()}) {
        QCOMPARE(targetsOf(table.value(first)), std::vector<QUuid>{kept});
        QCOMPARE(targetsOf(table.value(second)), std::vector<QUuid>{kept});
        QCOMPARE(targetsOf(table.value(untouched)), std::vector<QUuid>{kept});
        // The other lists keep the gone target: each clean-up looks at its own kind only.
        // (A removed zone also announces the 3D scene, whose clean-up then drops opacity
        // entries naming no item, so only buttons and indicators show this.)
        if (kind == u"button"_s || kind == u"indicator"_s)
            QCOMPARE(table.value(first).zones.size() + table.value(first).buttons.size()
                             + table.value(first).indicators.size()
                             + table.value(first).opacityOverrides.size(),
                     7u);
    }
    // Filtering is used instead of taking the last entry, since a zone removal can also cause an
    // opacity clean-up. One entry must name both affected points and leave out Untouched.
    const QStringList entries = views.site.journalTexts().filter(journal);
    QCOMPARE(entries.size(), 1);
    QVERIFY(namesBoth(entries.first(), journal, u"First"_s, u"Second"_s));
    // Clearing references to removed targets is expected to stay silent, unlike clearing parents,
    // which does signal.
    QCOMPARE(changed.count(), 0);
}

void tst_View3DCameraPointsController::refusedWritesChangeNothing_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addRow("insert") << u"INSERT"_s;
    QTest::addRow("update") << u"UPDATE"_s;
    QTest::addRow("delete") << u"DELETE"_s;
}

void tst_View3DCameraPointsController::refusedWritesChangeNothing()
{
    QFETCH(QString, statement);
    Views views;
    // Must be stored before the trigger exists, or the INSERT row would already fail during
    // set-up.
    const QUuid uid = views.points.addCameraPoints(views.point(u"Entrance"_s));
    QVERIFY(!uid.isNull());
    const auto before = views.points.cameraPoints();
    const QStringList journal = views.site.journalTexts();
    const SqliteFile file(views.site.dir.filePath(u"backend/view3ditems_storage.sqlite"_s));
    // SQLite fires this before each affected row, and RAISE(ABORT) makes the statement fail and
    // undoes its changes. Only the chosen kind of statement is blocked, so the other operations
    // still work.
    QVERIFY(file.exec(u"CREATE TRIGGER refuse BEFORE %1 ON View3DCameraPoints BEGIN"
                      " SELECT RAISE(ABORT, 'injected failure'); END"_s.arg(statement)));
    QSignalSpy changed(&views.points, &View3DCameraPointsController::cameraPointsChanged);

    if (statement == u"INSERT"_s) {
        // A failed add is reported by a null uid, whereas change and remove answer Refused, which
        // is distinct from NotFound.
        QVERIFY(views.points.addCameraPoints(views.point(u"Yard"_s)).isNull());
    } else if (statement == u"UPDATE"_s) {
        Point renamed = before.value(uid);
        renamed.name = u"Gate"_s;
        QCOMPARE(views.points.changeCameraPoints(renamed), ChangeResult::Refused);
    } else {
        QCOMPARE(views.points.removeCameraPoints({uid}),
                 std::vector<ChangeResult>{ChangeResult::Refused});
    }

    // The in-memory table must not run ahead of the database: after a refused write both still
    // equal the earlier copy. Reopening works with the trigger in place because reading does not
    // fire it.
    QCOMPARE(views.points.cameraPoints(), before);
    QCOMPARE(views.reopened(), before);
    QCOMPARE(views.site.journalTexts(), journal);
}

void tst_View3DCameraPointsController::unreadSceneKeepsOpacityOverrides()
{
    Views views;
    const std::vector<QUuid> items = views.addItems(1);
    QCOMPARE(items.size(), 1u);
    Point point = views.point(u"Entrance"_s);
    point.opacityOverrides.push_back({items[0], 0.5});
    const QUuid uid = views.points.addCameraPoints(point);
    Model::Zone zone;
    zone.partUid = views.part;
    zone.name = u"Z"_s;
    // Needed only so that there is a zone to remove later, which is what sets off the scene's
    // announcement.
    const QUuid zoneUid = views.zones.addZone(zone);

    // The next start cannot read the scene, while the camera points load as they should.
    const SqliteFile file(views.site.dir.filePath(u"backend/view3ditems_storage.sqlite"_s));
    // Renaming the items table makes the load of the scene fail, while the camera points table in
    // the same file stays readable.
    QVERIFY(file.exec(u"ALTER TABLE ViewItems3D RENAME TO Elsewhere"_s));
    View3DItemsController unread(views.parts, views.zones, views.site.journal,
                                 views.site.dir.filePath(u"backend"_s));
    QVERIFY(!unread.load());
    // Bound to the scene that failed to load, but to the same zones controller, so the removal
    // below reaches this pair as well as the fixture's own.
    View3DCameraPointsController points(views.parts, views.zones, unread, unread.dbManager(),
                                        views.site.journal);
    QVERIFY(points.load());

    // A zone removal makes the scene announce its proxies cleared.
    QCOMPARE(views.zones.removeZones(zoneUid), ChangeResult::Done);

    // The unread scene knows no items, so a clean-up that trusted it would see the override as
    // naming nothing and delete it. The stored copy is checked too, because such a loss would
    // outlast the session.
    const std::vector<Point::OpacityOverride> kept{{items[0], 0.5}};
    QCOMPARE(points.cameraPoints().value(uid).opacityOverrides, kept);
    QCOMPARE(views.reopened().value(uid).opacityOverrides, kept);
}

// The test class has Q_OBJECT inside a .cpp file, so its generated .moc must be included below,
// after the class definition, for the program to link.
TARVIK_TEST_MAIN(tst_View3DCameraPointsController)
#include "moc_planfakes.cpp"
#include "tst_view3dcamerapointscontroller.moc"
