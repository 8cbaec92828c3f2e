// The camera points of the 3D view fed through the in-process communicator: the published
// points filtered through the current user's whitelist by their plan part and merged by uid,
// their roles and sort key under the published part names, the add, change and removal that
// QML asks for as the requests they send, and the cameras that watch a zone in the forest
// the points form through their parents.
#include "clientmodelfixture.h"
#include "modelnotifications.h"

#include "conversion/jsonapicamerapoint.h"
#include "models/view3dcamerapointslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using Point = Model::View3DCameraPoint;
using Roles = View3DCameraPointsListModel::Roles;

namespace {

// Stable uids from names, so that tables can name cameras, parts and zones.
QUuid uidOf(const QString &name)
{
    // A version 5 uuid is a hash of namespace and name, so uidOf(u"A") is the same value wherever
    // it is called and in every run. An empty name hashes to an ordinary, non-null uid as well,
    // which is why callers that mean "no camera" must test for the empty name themselves.
    return QUuid::createUuidV5(QUuid(0x6ba7b811, 0x9dad, 0x11d1, 0x80, 0xb4, 0x00, 0xc0, 0x4f,
                                     0xd4, 0x30, 0xc8),
                               name);
}

// The prefixes "part " and "zone " keep these uids apart from cameras that carry short names. The
// whitelist tables spell the same strings, "part hall" or "zone Z", and hash them again, so a
// changed string here must be changed there too.
const QUuid hall = uidOf(u"part hall"_s);
const QUuid yard = uidOf(u"part yard"_s);
const QUuid zoneZ = uidOf(u"zone Z"_s);

// The uid follows from the name, so two calls with one name describe the same point. A test that
// needs a second name for a known uid, or two points with equal names, assigns name after this
// call.
Point point(const QString &name, const QUuid &part = hall, const QUuid &parent = {})
{
    // Starting from newPoint() gives the fields not set here the model's own defaults, so expected
    // values in the tests follow those defaults.
    Point result = View3DCameraPointsListModel::newPoint();
    result.uid = uidOf(name);
    result.partUid = part;
    result.name = name;
    result.parentCameraUid = parent;
    return result;
}

// "name/parent/zone": a camera of that name below the camera named parent (none: top level)
// that watches zone Z when the last field is "Z".
std::vector<Point> forest(const QStringList &lines)
{
    // The points keep the order of the lines, which becomes the row order once published. Tests
    // use this to tell sorting by name from mere row order.
    std::vector<Point> result;
    for (const QString &line : lines) {
        // split() keeps empty parts, so "A//" yields "A", "" and "". Both slashes are required:
        // with fewer, fields[2] would be out of range.
        const QStringList fields = line.split(u'/');
        // The parent's uid is computed from its name and not looked up, so a line may name a
        // parent that comes later, itself, or one that no line defines, as "E/gone/Z" does.
        Point camera = point(fields[0], hall,
                             fields[1].isEmpty() ? QUuid() : uidOf(fields[1]));
        // Zone Z goes second in the list, behind another zone, so a lookup that compared just the
        // first entry would miss the camera.
        if (fields[2] == u"Z"_s)
            camera.zones = {uidOf(u"zone other"_s), zoneZ};
        result.push_back(camera);
    }
    return result;
}

} // namespace

// Turns the row a test starts from into the record it expects sent.
using Edit = std::function<void(Point &)>;
// Lets an Edit be stored in a test table column, which holds its cells as QVariant. A
// default-constructed Edit is a legal cell too: change() reads the empty function as "no request
// expected".
Q_DECLARE_METATYPE(Edit)

class tst_View3DCameraPointsListModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each row of a test function, so a row starts
    // with a fresh client and model and sees no requests or points of the row before.
    void init();
    void cleanup();

    // Qt Test pairs a table with its test by name: the slot with the suffix _data runs first and
    // fills the rows that the test of the same name fetches.
    void camerasForZone_data();
    void camerasForZone();
    void cameraTreeChildrenByName();
    void defaultName_data();
    void defaultName();
    void addSendsDefaultsAndCallsBackAfterTheRow();
    void addCallsBackWhenTheListCameFirst();
    void addRefusedCallsNothing();
    void change_data();
    void change();
    void remove_data();
    void remove();
    void roles();
    void sortFollowsPartNames();
    void filter_data();
    void filter();
    void whitelistChangeFiltersTheCachedPoints_data();
    void whitelistChangeFiltersTheCachedPoints();
    void mergeNotificationsAndLongestName();

private:
    void publish(const std::vector<Point> &list)
    {
        // The list stands for the server's full state and is no increment: a point shown before
        // and left out here is removed from the model. The points pass through toVariant() and
        // fromVariant(), so the conversion to and from entities is exercised as well.
        std::vector<JsonAPI::Entity> entities;
        for (const Point &item : list)
            entities.push_back(JsonAPI::Entity::fromVariant(JsonAPI::View3DCameraPoint::toVariant(item)));
        m_comm->publish("view_3d_camera_points", entities);
    }
    // The users list with the logged-in "op" under `allowed`.
    void publishOp(const std::optional<QSet<QUuid>> &allowed)
    {
        // Two users are published so that the whitelist must be taken from the record of the
        // logged-in one. For that record std::nullopt means unrestricted, while an empty set hides
        // all points; the two must not be mixed up.
        Model::UserInfo admin;
        admin.login = u"admin"_s;
        admin.group = u"admin"_s;
        Model::UserInfo op;
        op.login = u"op"_s;
        op.group = u"user"_s;
        op.zonesWhitelist = allowed;
        m_comm->publish("users",
                        {JsonAPI::Entity::fromVariant(JsonAPI::UserInfo::toVariant(admin)),
                         JsonAPI::Entity::fromVariant(JsonAPI::UserInfo::toVariant(op))});
    }
    QStringList names() const
    {
        // Names come in row order, so a comparison with this list checks the order of the rows as
        // well as which points are shown.
        QStringList result;
        for (const Point &item : m_model->cameraPoints())
            result << item.name;
        return result;
    }
    static std::vector<Point> sent(const FakeCommunicator::Request &request)
    {
        // Decodes the records of a request in the order sent, so that tests can compare whole
        // points with operator== and notice a field that was lost or altered on the way.
        std::vector<Point> result;
        for (const JsonAPI::Entity &entity : request.document.data)
            result.push_back(JsonAPI::View3DCameraPoint::fromVariant(entity));
        return result;
    }
    // Runs a script with the model as `model`, the way QML calls it.
    QJSValue script(const QString &code)
    {
        // A script error does not stop the test here: it is logged, and the error value is
        // returned. The case then fails at a later check, so look for the warning first when a
        // count or a request is unexpectedly missing.
        const QJSValue result = m_engine->evaluate(code);
        if (result.isError())
            qWarning() << "script error" << result.toString();
        return result;
    }

    // The tester observes the model and is declared after it, so it is destroyed first even if
    // cleanup() did not run.
    std::unique_ptr<View3DCameraPointsListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_View3DCameraPointsListModel::init()
{
    // Must come first: the communicator, the users and the engine used below belong to the fixture
    // and are needed to build the model.
    startClient();
    m_model = std::make_unique<View3DCameraPointsListModel>(m_comm.get(), m_users.get());
    // From here on the tester checks the model's signals and indexes on each change and reports an
    // inconsistency as a failure of the running test, even where the case itself checks nothing of
    // the kind.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // An object without a parent that is handed to newQObject() would otherwise belong to the
    // JavaScript engine, whose garbage collector could delete it while m_model still owns it.
    // Ownership must therefore be set before the wrapper is made.
    QJSEngine::setObjectOwnership(m_model.get(), QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(u"model"_s, m_engine->newQObject(m_model.get()));
    m_comm->login(u"user"_s, u"op"_s);
    // Until its record arrives the login sees nothing; most cases want it unrestricted.
    publishOp(std::nullopt);
    // The merges above posted their run of the queued callbacks; let it pass before a case
    // queues its own.
    QCoreApplication::processEvents();
    // Drops whatever was requested while starting up, so that checks on the number of requests
    // count just those of the case.
    m_comm->requests.clear();
}

void tst_View3DCameraPointsListModel::cleanup()
{
    // The reverse of init(): the tester goes before the model it watches, and the model before the
    // communicator and users it was built with.
    m_tester.reset();
    m_model.reset();
    stopClient();
}

void tst_View3DCameraPointsListModel::camerasForZone_data()
{
    // The expected order follows three steps, with no camera repeated: the watching cameras below
    // the current one, then those met on the way up through its parents, then the rest level by
    // level from the top.
    QTest::addColumn<QStringList>("cameras");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("expected");

    // A watches Z with children B (watches) and C (does not); B has child D (watches).
    const QStringList family{u"A//Z"_s, u"B/A/Z"_s, u"C/A/"_s, u"D/B/Z"_s};
    QTest::addRow("no current camera") << family << QString() << QStringList{"A", "B", "D"};
    // Below B is D, above B is A, and the walk from the top then adds B itself: D, A, B. The
    // current camera is not left out; it merely comes late because the first two steps start
    // beside it.
    QTest::addRow("current B") << family << u"B"_s << QStringList{"D", "A", "B"};
    QTest::addRow("current A") << family << u"A"_s << QStringList{"B", "D", "A"};
    // C has no children, so the walk up gives A first, and the walk from the top adds B and D. C
    // itself does not watch and stays out.
    QTest::addRow("current C, who does not watch")
            << family << u"C"_s << QStringList{"A", "B", "D"};
    // Nothing lies below D. The way up meets the near parent B before A, and D follows from the
    // top: B, A, D.
    QTest::addRow("current D, at the bottom") << family << u"D"_s << QStringList{"B", "A", "D"};
    // A current uid without a row has neither children nor a parent to start from, so the result
    // equals that for no current camera.
    QTest::addRow("current camera missing") << family << u"X"_s << QStringList{"A", "B", "D"};
    QTest::addRow("no cameras") << QStringList() << QString() << QStringList();
    QTest::addRow("no cameras, a current one") << QStringList() << u"A"_s << QStringList();
    QTest::addRow("no camera watches")
            << QStringList{u"A//"_s, u"B/A/"_s} << u"B"_s << QStringList();
    // Upper case sorts before lower case.
    QTest::addRow("top level by name")
            << QStringList{u"alpha//Z"_s, u"Zeta//Z"_s, u"Mid//"_s, u"kid/Mid/Z"_s} << QString()
            << QStringList{"kid", "Zeta", "alpha"};
    // Siblings are sorted by name, levels are not: B comes before C although C is listed first,
    // and on the next level F precedes E because F's parent B precedes E's parent C.
    QTest::addRow("level by level")
            << QStringList{u"A//Z"_s, u"C/A/Z"_s, u"B/A/Z"_s, u"E/C/Z"_s, u"F/B/Z"_s} << QString()
            << QStringList{"A", "B", "C", "F", "E"};
    // E names a camera point that was deleted: below no top-level camera.
    QTest::addRow("parent deleted, from the top")
            << QStringList{u"A//Z"_s, u"E/gone/Z"_s, u"F/E/Z"_s} << QString()
            << QStringList{"A"};
    // F is found below E. E watches too but is missing from the result: it is not below itself,
    // and the walk from the top cannot reach it without its parent.
    QTest::addRow("parent deleted, current")
            << QStringList{u"A//Z"_s, u"E/gone/Z"_s, u"F/E/Z"_s} << u"E"_s
            << QStringList{"F", "A"};
    QTest::addRow("own parent, from the top")
            << QStringList{u"A//Z"_s, u"S/S/Z"_s, u"T/S/Z"_s} << QString() << QStringList{"A"};
    // S is its own child, so here the walk down from S does list S, before T by name. The row also
    // requires that the walk does not enter S a second time.
    QTest::addRow("own parent, current and watching")
            << QStringList{u"A//Z"_s, u"S/S/Z"_s, u"T/S/Z"_s} << u"S"_s
            << QStringList{"S", "T", "A"};
    QTest::addRow("own parent, current and not watching")
            << QStringList{u"A//Z"_s, u"S/S/"_s, u"T/S/Z"_s} << u"S"_s
            << QStringList{"T", "A"};
    // P and Q are each other's parent, neither watches: the walk up from D must end.
    QTest::addRow("parent loop without a watcher")
            << QStringList{u"A//Z"_s, u"P/Q/"_s, u"Q/P/"_s, u"D/P/Z"_s, u"K/D/Z"_s} << u"D"_s
            << QStringList{"K", "A"};
    // The way up from D meets P, which watches, and then Q, whose parent is P again. The result
    // holds P once, followed by A from the top.
    QTest::addRow("parent loop with a watcher")
            << QStringList{u"A//Z"_s, u"P/Q/Z"_s, u"Q/P/"_s, u"D/P/"_s} << u"D"_s
            << QStringList{"P", "A"};
    // The walk down from P goes through its children D and Q, and Q leads back to P. It must end
    // there, and as no camera is top-level, D is all that is found.
    QTest::addRow("parent loop, current in it")
            << QStringList{u"P/Q/"_s, u"Q/P/"_s, u"D/P/Z"_s} << u"P"_s << QStringList{"D"};
}

void tst_View3DCameraPointsListModel::camerasForZone()
{
    QFETCH(QStringList, cameras);
    QFETCH(QString, current);
    QFETCH(QStringList, expected);

    const std::vector<Point> points = forest(cameras);
    publish(points);
    // Translates the returned uids back to names for readable failures. A uid that belongs to no
    // published camera stays as it is and so shows up in the comparison.
    QHash<QString, QString> nameOf;
    for (const Point &camera : points)
        nameOf.insert(camera.uid.toString(), camera.name);
    // An empty current name must become an empty text, since uidOf() would turn it into the uid of
    // a camera that does not exist.
    const QString currentUid = current.isEmpty() ? QString() : uidOf(current).toString();
    const QStringList found = m_model->camerasForZone(zoneZ.toString(), currentUid);
    QStringList names;
    for (const QString &uid : found)
        names << nameOf.value(uid, uid);
    QCOMPARE(names, expected);

    // Uids reach QML braced; a zone text that is no uid watches nothing.
    for (const QString &uid : found)
        QVERIFY(uid.startsWith(u'{'));
    QCOMPARE(m_model->camerasForZone(u"Z"_s, currentUid), QStringList());
    // Without braces the same zone and camera.
    QCOMPARE(m_model->camerasForZone(zoneZ.toString(QUuid::WithoutBraces),
                                     current.isEmpty() ? QString()
                                                       : uidOf(current).toString(QUuid::WithoutBraces)),
             found);
}

void tst_View3DCameraPointsListModel::cameraTreeChildrenByName()
{
    // Two children with the same name keep row order; a missing child node is absent.
    const std::vector<Point> rows = forest({u"A//"_s, u"b/A/"_s, u"C/A/"_s, u"B/A/"_s,
                                            u"a/A/"_s, u"C2/A/"_s, u"S/S/"_s});
    std::vector<Point> withTwin = rows;
    // Row 5 is "C2". Just its name is changed, so its uid still tells the twins apart in the
    // expected children.
    withTwin[5].name = u"C"_s;
    const View3DCameraPointsListModel::CameraTree tree
            = View3DCameraPointsListModel::buildCameraTree(withTwin);
    // One node for each row, seven in all, including S, which is its own parent. The order of rows
    // affects just the order of twins.
    QCOMPARE(tree.size(), 7);
    const View3DCameraPointsListModel::CameraNode a = tree.value(uidOf(u"A"_s));
    // The rows list b, C, B, a and the twin, and the node holds B, C, twin, a, b: sorted by name
    // with upper case before lower case.
    QCOMPARE(a.children,
             (std::vector<QUuid>{uidOf(u"B"_s), uidOf(u"C"_s), uidOf(u"C2"_s), uidOf(u"a"_s),
                                 uidOf(u"b"_s)}));
    QVERIFY(a.parentUid.isNull());
    // A point that names itself as parent is entered as its own child, so code that walks the tree
    // must keep track of the nodes it has visited.
    QCOMPARE(tree.value(uidOf(u"S"_s)).children, std::vector<QUuid>{uidOf(u"S"_s)});
    QCOMPARE(tree.value(uidOf(u"b"_s)).parentUid, uidOf(u"A"_s));
    QVERIFY(View3DCameraPointsListModel::buildCameraTree({}).isEmpty());
}

void tst_View3DCameraPointsListModel::defaultName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("expected");

    QTest::addRow("no rows") << QStringList() << u"Камера 01"_s;
    // The endings are 7 and 12, and the name without a number adds nothing. The highest counts,
    // not the last row or the number of rows: 12 + 1 = 13.
    QTest::addRow("highest ending") << QStringList{u"Камера 07"_s, u"Камера 12"_s, u"Вход"_s}
                                    << u"Камера 13"_s;
    // Two digits are the least width and not a limit: 99 + 1 is written as 100, whereas 7 + 1 is
    // padded to 08.
    QTest::addRow("past two digits") << QStringList{u"Камера 99"_s} << u"Камера 100"_s;
    // Of 123 the ending 23 is read, which gives 24.
    QTest::addRow("only the last two characters")
            << QStringList{u"Камера 123"_s} << u"Камера 24"_s;
    QTest::addRow("any name, one character") << QStringList{u"7"_s} << u"Камера 08"_s;
    QTest::addRow("no number") << QStringList{u"Вход"_s, u""_s} << u"Камера 01"_s;
    // The row "Двор 41" lies on the hall and "Камера 02" on the yard. The number is taken over all
    // rows, whatever their part or the words before the number: 41 + 1 = 42.
    QTest::addRow("on another part too") << QStringList{u"Двор 41"_s, u"Камера 02"_s}
                                         << u"Камера 42"_s;
}

void tst_View3DCameraPointsListModel::defaultName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, expected);

    std::vector<Point> rows;
    // The points are made under invented, distinct names, because the uid comes from the name. The
    // names of the table, one of which is empty, are put in afterwards and leave the uids alone.
    for (int i = 0; i < names.size(); ++i)
        rows.push_back(point(u"camera %1"_s.arg(i), i % 2 ? yard : hall));
    for (int i = 0; i < names.size(); ++i)
        rows[std::size_t(i)].name = names[i];
    publish(rows);
    QCOMPARE(m_model->nextDefaultName(), expected);
    // With no name among the parameters, add() fills in the default name, so the record sent must
    // carry the one nextDefaultName() just returned. A null in place of the function is accepted.
    script(u"model.add('%1', {}, null)"_s.arg(hall.toString()));
    const std::vector<Point> added = sent(m_comm->take(u"view_3d_camera_points"_s));
    QCOMPARE(added.size(), std::size_t(1));
    QCOMPARE(added[0].name, expected);
}

void tst_View3DCameraPointsListModel::addSendsDefaultsAndCallsBackAfterTheRow()
{
    script(u"var received = []; var rowsAtCall = [];"_s);
    // The parameters name a uid and another part on purpose. The part comes from the first
    // argument and the uid stays that of newPoint(), so the record sent is for the hall and shows
    // neither value. The function notes the row index at the moment it is called.
    script(u"model.add('%1', {targetX: 1, pitch: 30, uid: '%2', partUid: '%3'},"
           " function(uids) { received.push(uids); rowsAtCall.push(model.getIndexByUid(uids[0])); })"_s
                   .arg(hall.toString(), uidOf(u"ignored"_s).toString(), yard.toString()));
    QCOMPARE(m_comm->requests.size(), 1);
    const FakeCommunicator::Request request = m_comm->take(u"view_3d_camera_points"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    Point expected = View3DCameraPointsListModel::newPoint();
    expected.partUid = hall;
    expected.name = u"Камера 01"_s;
    expected.targetX = 1;
    expected.pitch = 30;
    QCOMPARE(sent(request), std::vector<Point>{expected});
    // The expected record was itself made by newPoint(), so the comparison above cannot notice a
    // changed default. These literal values pin the defaults down.
    QCOMPARE(expected.distance, 40.0);
    QCOMPARE(expected.maxPitch, 89.0);
    QCOMPARE(expected.minDistance, 1.0);
    QCOMPARE(expected.maxDistance, 300.0);
    QCOMPARE(expected.minYaw, -180.0);
    QCOMPARE(expected.maxYaw, 180.0);
    QCOMPARE(expected.fov, 60.0);
    QCOMPARE(expected.overshoot, 1.0);

    // The reply alone calls nothing: the point is no row yet.
    const QUuid created = uidOf(u"created"_s);
    // The reply names the new uid, but the model has no row for it. Processing events gives a call
    // that came too early the chance to show itself.
    m_comm->replyUids(request, {created});
    QCoreApplication::processEvents();
    QCOMPARE(script(u"received.length"_s).toInt(), 0);

    Point published = expected;
    published.uid = created;
    publish({published});
    // The row is there as soon as the list is published, but the function runs later from the
    // event loop, hence the retrying comparison that follows.
    QCOMPARE(m_model->rowCount(), 1);
    QTRY_COMPARE(script(u"received.length"_s).toInt(), 1);
    QCOMPARE(script(u"received[0]"_s).toVariant().toStringList(), QStringList{created.toString()});
    // The index noted inside the function is 0, the new point's row, so a QML handler can look the
    // point up at once.
    QCOMPARE(script(u"rowsAtCall[0]"_s).toInt(), 0);
}

void tst_View3DCameraPointsListModel::addCallsBackWhenTheListCameFirst()
{
    // The publication holding the new point may overtake the reply that names it: no later
    // list is due then, so the reply itself must find the row.
    script(u"var received = []; var rowsAtCall = [];"_s);
    script(u"model.add('%1', {}, function(uids) { received.push(uids);"
           " rowsAtCall.push(model.getIndexByUid(uids[0])); })"_s
                   .arg(hall.toString()));
    // The request is taken before the list is published and kept, so that the reply to it can be
    // sent afterwards, in the reverse of the usual order.
    const FakeCommunicator::Request request = m_comm->take(u"view_3d_camera_points"_s);
    const QUuid created = uidOf(u"created"_s);
    Point published = View3DCameraPointsListModel::newPoint();
    published.uid = created;
    published.partUid = hall;
    publish({published});
    QCoreApplication::processEvents();
    // The point is already a row, but without the reply nothing links it to this add(), so the
    // function must still wait.
    QCOMPARE(script(u"received.length"_s).toInt(), 0);

    m_comm->replyUids(request, {created});
    QTRY_COMPARE(script(u"received.length"_s).toInt(), 1);
    QCOMPARE(script(u"received[0]"_s).toVariant().toStringList(), QStringList{created.toString()});
    QCOMPARE(script(u"rowsAtCall[0]"_s).toInt(), 0);
    // Called once: a later list does not run it again.
    publish({published});
    QCoreApplication::processEvents();
    QCOMPARE(script(u"received.length"_s).toInt(), 1);
}

void tst_View3DCameraPointsListModel::addRefusedCallsNothing()
{
    script(u"var calls = 0;"_s);
    script(u"model.add('%1', {}, function() { calls++; })"_s.arg(hall.toString()));
    m_comm->replyErrors(m_comm->take(u"view_3d_camera_points"_s),
                        {{"shop_part_not_found", "Not found", ""}});
    // A later list is what would set off a waiting function. After the error reply none may be
    // left waiting, so this publication must not call anything.
    publish({point(u"other"_s)});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(script(u"calls"_s).toInt(), 0);
}

void tst_View3DCameraPointsListModel::change_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("params");
    // Applied to the row to give the record sent; no function: nothing is sent.
    QTest::addColumn<Edit>("expected");

    // The uid of the point that change() publishes under the name "full"; the two names must stay
    // the same.
    const QString uid = uidOf(u"full"_s).toString();
    QTest::addRow("name only") << uid << u"{name: 'Вход'}"_s
                               << Edit([](Point &p) { p.name = u"Вход"_s; });
    // A list that is given but empty clears the field, whereas a member left out of the parameters
    // keeps its value.
    QTest::addRow("zones emptied, the rest kept")
            << uid << u"{zones: []}"_s
            << Edit([](Point &p) { p.zones.clear(); });
    QTest::addRow("made top-level") << uid << u"{parentCameraUid: ''}"_s
                                    << Edit(
                                               [](Point &p) { p.parentCameraUid = QUuid(); });
    QTest::addRow("uid and part are not read")
            << uid
            << u"{uid: '%1', partUid: '%1', locked: true}"_s.arg(uidOf(u"x"_s).toString())
            << Edit([](Point &p) { p.locked = true; });
    // mid(1, 36) strips the braces from the 38 characters of the uid, so the row also covers a
    // bare, upper-case uid. The text '-30' converts to a number, while 'wide' becomes 0 and does
    // not keep the old fov.
    QTest::addRow("numbers, one that does not convert")
            << uid.mid(1, 36).toUpper()
            << u"{distance: 12.5, yaw: '-30', fov: 'wide', minPitch: -5}"_s
            << Edit([](Point &p) {
                   p.distance = 12.5;
                   p.yaw = -30;
                   p.fov = 0;
                   p.minPitch = -5;
               });
    // A list replaces the old one whole. Members missing from an entry become 0, an empty text or
    // a null uid, and a text that is no uid is kept as a null uid: the two zones given stay two
    // entries.
    QTest::addRow("lists replaced, missing members")
            << uid
            << u"{opacityOverrides: [{uid: '%1'}, {opacity: 0.5}],"
               " buttons: [{uid: '%1', icon: 'i'}], indicators: [{postfix: ' °C'}],"
               " zones: ['%1', 'no uid'], parentCameraUid: 'no uid'}"_s.arg(zoneZ.toString())
            << Edit([](Point &p) {
                   p.opacityOverrides = {{zoneZ, 0}, {QUuid(), 0.5}};
                   p.buttons = {{zoneZ, u"i"_s, QString()}};
                   p.indicators = {{QUuid(), QString(), u" °C"_s, QString()}};
                   p.zones = {zoneZ, QUuid()};
                   p.parentCameraUid = QUuid();
               });
    QTest::addRow("unknown uid") << uidOf(u"nobody"_s).toString() << u"{name: 'x'}"_s
                                 << Edit();
    // "full" is the name of the point and not its uid, so it finds no row and nothing is sent.
    QTest::addRow("no uid") << u"full"_s << u"{name: 'x'}"_s << Edit();
    QTest::addRow("hidden by the whitelist") << uidOf(u"yard camera"_s).toString()
                                             << u"{name: 'x'}"_s << Edit();
}

void tst_View3DCameraPointsListModel::change()
{
    QFETCH(QString, uid);
    QFETCH(QString, params);
    QFETCH(Edit, expected);

    // The point has a parent and filled lists so that a field dropped while building the request
    // differs from the expected record.
    Point full = point(u"full"_s, hall, uidOf(u"parent"_s));
    full.targetX = 3;
    full.yaw = 15;
    full.locked = false;
    full.zones = {zoneZ, uidOf(u"zone 2"_s)};
    full.opacityOverrides = {{uidOf(u"item"_s), 0.25}};
    full.indicators = {{uidOf(u"indicator"_s), u"t="_s, u"K"_s, u"thermo"_s}};
    full.buttons = {{uidOf(u"button"_s), u"door"_s, u"Open"_s}};
    // Hides the yard camera from the model although the server publishes it. The table's last row
    // relies on this: a hidden point has no row and so cannot be changed.
    publishOp(QSet<QUuid>{hall});
    publish({point(u"parent"_s), full, point(u"yard camera"_s, yard)});
    QCOMPARE(names(), (QStringList{"parent", "full"}));

    script(u"model.change('%1', %2)"_s.arg(uid, params));
    if (!expected) {
        QVERIFY(m_comm->requests.isEmpty());
        return;
    }
    const FakeCommunicator::Request request = m_comm->take(u"view_3d_camera_points"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    // The request carries the whole point, not the changed members alone: the expected record is
    // the published row with the table's edit applied.
    Point changed = full;
    expected(changed);
    QCOMPARE(sent(request), std::vector<Point>{changed});
    // The row waits for the server's publication.
    QCOMPARE(m_model->cameraPoints()[1], full);
}

void tst_View3DCameraPointsListModel::remove_data()
{
    QTest::addColumn<QStringList>("uids");
    QTest::addColumn<QList<QUuid>>("sentUids");

    // The rows are a, b and the request is for b, a, so the order sent must come from the
    // argument. The second uid has no braces and is read all the same.
    QTest::addRow("two, in the given order")
            << QStringList{uidOf(u"b"_s).toString(), uidOf(u"a"_s).toString(QUuid::WithoutBraces)}
            << QList<QUuid>{uidOf(u"b"_s), uidOf(u"a"_s)};
    // Uids are passed on without being compared with the rows, and a text that is no uid goes out
    // as a null uid, so the request has as many records as the list has texts.
    QTest::addRow("no row of that uid, a text that is no uid")
            << QStringList{uidOf(u"nobody"_s).toString(), u"x"_s}
            << QList<QUuid>{uidOf(u"nobody"_s), QUuid()};
    // An empty list still makes a request, one without records: remove() expects exactly one for
    // every row of this table.
    QTest::addRow("none") << QStringList() << QList<QUuid>();
}

void tst_View3DCameraPointsListModel::remove()
{
    QFETCH(QStringList, uids);
    QFETCH(QList<QUuid>, sentUids);

    publish({point(u"a"_s), point(u"b"_s)});
    // done() records how many arguments it was given, so one array tells both how often it was
    // called and that it is called with none.
    script(u"var calls = []; function done() { calls.push(arguments.length); }"_s);
    QJSValue list = m_engine->toScriptValue(uids);
    m_engine->globalObject().setProperty(u"uids"_s, list);
    script(u"model.remove(uids, done)"_s);
    QCOMPARE(m_comm->requests.size(), 1);
    const FakeCommunicator::Request request = m_comm->take(u"view_3d_camera_points"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Delete);
    QList<QUuid> uidsSent;
    for (const Point &item : sent(request)) {
        uidsSent << item.uid;
        // A record to delete is a new point with just the uid filled in. Other data of the row,
        // such as its name, must not be in the request.
        Point blank = View3DCameraPointsListModel::newPoint();
        blank.uid = item.uid;
        QCOMPARE(item, blank);
    }
    QCOMPARE(uidsSent, sentUids);
    QCOMPARE(script(u"calls.length"_s).toInt(), 0);
    m_comm->replyUids(request, {});
    // Unlike the function given to add(), this one runs directly with the reply, with no event
    // processing and no new list in between.
    QCOMPARE(script(u"calls.length"_s).toInt(), 1);
    QCOMPARE(script(u"calls[0]"_s).toInt(), 0);

    // A refused removal calls nothing; neither does one without a function.
    script(u"model.remove(uids, done)"_s);
    m_comm->replyErrors(m_comm->take(u"view_3d_camera_points"_s), {{"refused", "Refused", ""}});
    script(u"model.remove(uids, 'no function')"_s);
    m_comm->replyUids(m_comm->take(u"view_3d_camera_points"_s), {});
    QCOMPARE(script(u"calls.length"_s).toInt(), 1);
    // The rows wait for the server's publication.
    QCOMPARE(m_model->rowCount(), 2);
}

void tst_View3DCameraPointsListModel::roles()
{
    Point full = point(u"full"_s, hall, uidOf(u"parent"_s));
    full.targetX = 1;
    full.targetY = 2;
    full.targetZ = 3;
    full.yaw = 7;
    full.locked = true;
    full.opacityOverrides = {{uidOf(u"item"_s), 0.25}};
    full.zones = {zoneZ};
    full.buttons = {{uidOf(u"button"_s), u"door"_s, u"Open"_s}};
    full.indicators = {{uidOf(u"indicator"_s), u"t="_s, u"K"_s, u"thermo"_s}};
    // Just the hall gets a name, so one test covers the sort key with a part name and, for the
    // second point, without one.
    publishParts({Model::ShopPart(hall, u"Цех"_s)});
    publish({full, point(u"top"_s, yard)});

    const QVariantMap expected{
            {"uid", uidOf(u"full"_s).toString()},
            {"partUid", hall.toString()},
            {"name", "full"},
            {"targetX", 1.0},
            {"targetY", 2.0},
            {"targetZ", 3.0},
            {"distance", 40.0},
            {"pitch", 45.0},
            {"yaw", 7.0},
            {"minDistance", 1.0},
            {"maxDistance", 300.0},
            {"minPitch", 0.0},
            {"maxPitch", 89.0},
            {"minYaw", -180.0},
            {"maxYaw", 180.0},
            {"fov", 60.0},
            {"overshoot", 1.0},
            {"locked", true},
            {"opacityOverrides",
             QVariantList{QVariantMap{{"uid", uidOf(u"item"_s).toString()}, {"opacity", 0.25}}}},
            {"zones", QVariantList{zoneZ.toString()}},
            {"buttons",
             QVariantList{QVariantMap{{"uid", uidOf(u"button"_s).toString()},
                                      {"icon", "door"},
                                      {"text", "Open"}}}},
            {"indicators",
             QVariantList{QVariantMap{{"uid", uidOf(u"indicator"_s).toString()},
                                      {"prefix", "t="},
                                      {"postfix", "K"},
                                      {"icon", "thermo"}}}},
            {"parentCameraUid", uidOf(u"parent"_s).toString()},
            {"sort", u"Цех:%1:%2:full"_s.arg(hall.toString(), uidOf(u"parent"_s).toString())},
    };
    // The whole map is compared, so a role that is missing, additional or misnamed fails here.
    // Values not set above, such as pitch 45 and distance 40, are the defaults of newPoint().
    QCOMPARE(m_model->getByUid(uidOf(u"full"_s).toString()), expected);
    QCOMPARE(m_model->roleNames().size(), 24);
    // The roles run from 257, the first after Qt::UserRole, to 280, which makes 24. The
    // notification texts in later tests use these numbers: 259 is the name and 280 the sort key.
    QCOMPARE(m_model->roleNames().value(257), QByteArray("uid"));
    QCOMPARE(m_model->roleNames().value(280), QByteArray("sort"));

    // A top-level point on a part without a published name.
    const QModelIndex top = m_model->index(1, 0);
    QCOMPARE(m_model->data(top, Roles::ParentCameraUidRole).toString(),
             u"{00000000-0000-0000-0000-000000000000}"_s);
    // The key is part name, part uid, parent uid and point name, joined by colons. An unknown part
    // leaves the first field empty but keeps its colon.
    QCOMPARE(m_model->data(top, Roles::SortRole).toString(),
             u":%1:{00000000-0000-0000-0000-000000000000}:top"_s.arg(yard.toString()));
    QCOMPARE(m_model->data(top, Roles::ZonesRole).toList(), QVariantList());
    QVERIFY(!m_model->data(top, Qt::DisplayRole).isValid());
    QVERIFY(!m_model->data(top, Roles::SortRole + 1).isValid());
    QVERIFY(!m_model->data(m_model->index(2, 0), Roles::NameRole).isValid());
    QVERIFY(!m_model->data(QModelIndex(), Roles::NameRole).isValid());
    // The list is flat: a row has no children, and only the invalid root index counts the rows.
    QCOMPARE(m_model->rowCount(top), 0);
    QCOMPARE(m_model->getIndexByUid(uidOf(u"top"_s).toString()), 1);
}

void tst_View3DCameraPointsListModel::sortFollowsPartNames()
{
    // No rows: nothing to announce.
    ModelNotifications notifications(m_model.get());
    publishParts({Model::ShopPart(hall, u"Цех"_s)});
    QCOMPARE(notifications.lines, QStringList());

    publish({point(u"a"_s, hall), point(u"b"_s, yard), point(u"c"_s, hall)});
    // Forgets the insertion of the three rows, so that the next check sees just what the new part
    // names cause.
    notifications.lines.clear();
    // A repeated uid keeps its last name.
    publishParts({Model::ShopPart(hall, u"Old"_s), Model::ShopPart(yard, u"Двор"_s),
                  Model::ShopPart(hall, u"Hall"_s)});
    // The text reads as first row, number of rows and roles: one notice covers all three rows and
    // names the sort role alone, because no other role shows the part's name.
    QCOMPARE(notifications.lines, QStringList{u"change 0 3 [280]"_s});
    const auto sortOf = [this](int row) {
        return m_model->data(m_model->index(row, 0), Roles::SortRole).toString();
    };
    QVERIFY(sortOf(0).startsWith(u"Hall:"_s + hall.toString()));
    QVERIFY(sortOf(1).startsWith(u"Двор:"_s + yard.toString()));
    QVERIFY(sortOf(2).startsWith(u"Hall:"));

    // A parts list replaces the one before it: the hall is no longer in it, so its rows lose the
    // name and their key starts with the colon.
    publishParts({Model::ShopPart(yard, u"Yard"_s)});
    QVERIFY(sortOf(0).startsWith(u":"_s + hall.toString()));
    QVERIFY(sortOf(1).startsWith(u"Yard:"));
}

void tst_View3DCameraPointsListModel::filter_data()
{
    // The cell is a QVariant because three cases must differ: an invalid one means no whitelist,
    // an empty list a whitelist that admits nothing, and a filled list the names to admit.
    QTest::addColumn<QVariant>("allowed");
    QTest::addColumn<QStringList>("shown");

    const QStringList all{"a", "b", "c"};
    QTest::addRow("no whitelist") << QVariant() << all;
    QTest::addRow("empty whitelist") << QVariant(QVariantList()) << QStringList();
    QTest::addRow("the hall only") << QVariant(QVariantList{"part hall"}) << QStringList{"a", "c"};
    // The whitelist is compared with the part of a point and not with the zones it watches: b
    // watches zone Z and stays hidden all the same.
    QTest::addRow("a zone's uid, no part's") << QVariant(QVariantList{"zone Z"}) << QStringList();
}

void tst_View3DCameraPointsListModel::filter()
{
    QFETCH(QVariant, allowed);
    QFETCH(QStringList, shown);

    std::optional<QSet<QUuid>> whitelist;
    if (allowed.isValid()) {
        // The set must exist before names are added; otherwise an empty list would leave the
        // optional empty and mean "unrestricted".
        whitelist.emplace();
        for (const QVariant &name : allowed.toList())
            whitelist->insert(uidOf(name.toString()));
    }
    publishOp(whitelist);
    // Of the three points b alone watches the zone, so the final check can expect a camera exactly
    // when b is shown.
    Point watching = point(u"b"_s, yard);
    watching.zones = {zoneZ};
    publish({point(u"a"_s, hall), watching, point(u"c"_s, hall)});
    QCOMPARE(names(), shown);
    // A hidden point is no camera for a zone either.
    QCOMPARE(m_model->camerasForZone(zoneZ.toString(), {}).isEmpty(), !shown.contains(u"b"_s));
}

void tst_View3DCameraPointsListModel::whitelistChangeFiltersTheCachedPoints_data()
{
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<QStringList>("shown");
    // Tells whether the second users list must cause any notice from the model. Publishing an
    // equal whitelist again must leave views undisturbed.
    QTest::addColumn<bool>("notified");

    const QVariant hallOnly(QVariantList{"part hall"});
    QTest::addRow("whitelist narrowed")
            << QVariant(QVariantList{"part hall", "part yard"}) << hallOnly
            << QStringList{"a", "c"} << true;
    // Here the two users lists go from unrestricted to the yard alone, so a and c must leave and b
    // stays as the single row.
    QTest::addRow("whitelist given") << QVariant() << QVariant(QVariantList{"part yard"})
                                     << QStringList{"b"} << true;
    // Rows never move in a merge: the newly admitted point follows those shown before.
    QTest::addRow("whitelist lifted") << hallOnly << QVariant() << QStringList{"a", "c", "b"}
                                      << true;
    QTest::addRow("whitelist emptied") << hallOnly << QVariant(QVariantList()) << QStringList()
                                       << true;
    QTest::addRow("whitelist the same") << hallOnly << hallOnly << QStringList{"a", "c"} << false;
    QTest::addRow("still none") << QVariant() << QVariant() << QStringList{"a", "b", "c"} << false;
}

void tst_View3DCameraPointsListModel::whitelistChangeFiltersTheCachedPoints()
{
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);
    QFETCH(QStringList, shown);
    QFETCH(bool, notified);

    // Keeps "no whitelist" and "empty whitelist" apart: an invalid cell gives std::nullopt, an
    // empty list gives an empty set.
    const auto whitelist = [](const QVariant &names) -> std::optional<QSet<QUuid>> {
        if (!names.isValid())
            return std::nullopt;
        QSet<QUuid> uids;
        for (const QVariant &name : names.toList())
            uids.insert(uidOf(name.toString()));
        return uids;
    };
    publishOp(whitelist(before));
    publish({point(u"a"_s, hall), point(u"b"_s, yard), point(u"c"_s, hall)});
    // Created after the points are in, so it records just what the second users list sets off.
    ModelNotifications notifications(m_model.get());
    // No new publication of the points: the cached ones are filtered again.
    publishOp(whitelist(after));
    QCOMPARE(names(), shown);
    QCOMPARE(!notifications.lines.isEmpty(), notified);
}

void tst_View3DCameraPointsListModel::mergeNotificationsAndLongestName()
{
    QSignalSpy longest(m_model.get(), &View3DCameraPointsListModel::longestNameChanged);
    QCOMPARE(m_model->longestName(), QString());
    // "Вход" and "Двор" have four letters each and "Цех" three, so the longest name is decided by
    // the rule for ties.
    publish({point(u"Вход"_s), point(u"Двор"_s), point(u"Цех"_s)});
    QCOMPARE(longest.size(), 1);
    // Equal lengths: the earlier row.
    QCOMPARE(m_model->longestName(), u"Вход"_s);
    QCOMPARE(m_model->property("longestName").toString(), u"Вход"_s);

    ModelNotifications notifications(m_model.get());
    // The uid still comes from the old name, so the merge must see a known point that was renamed,
    // not one removed and another added.
    Point renamed = point(u"Цех"_s);
    renamed.name = u"Цех, север"_s;
    // From rows Вход, Двор, Цех the merge first removes row 1, which moves the renamed point up to
    // row 1, where its change is told, and then inserts the new point at row 2. The row numbers in
    // the notices hold for the moment each one is sent.
    publish({point(u"Вход"_s), renamed, point(u"new"_s)});
    // Of the kept points only the renamed one is told, of what it shows anew.
    QCOMPARE(notifications.lines,
             (QStringList{u"remove 1 1"_s, u"change 1 1 [259,280]"_s, u"insert 2 1"_s}));
    QCOMPARE(names(), (QStringList{"Вход", "Цех, север", "new"}));
    QCOMPARE(m_model->longestName(), u"Цех, север"_s);
    QCOMPARE(longest.size(), 2);

    // The same list again: no row is told (the longest name is, as on every list); then
    // none at all: no change over no rows.
    notifications.lines.clear();
    publish({point(u"Вход"_s), renamed, point(u"new"_s)});
    QCOMPARE(notifications.lines, QStringList());
    QCOMPARE(longest.size(), 3);
    notifications.lines.clear();
    // An empty list empties the model with one removal of three rows, and the longest name falls
    // back to an empty text, which is announced as well.
    publish({});
    QCOMPARE(notifications.lines, QStringList{u"remove 0 3"_s});
    QCOMPARE(m_model->longestName(), QString());
    QCOMPARE(longest.size(), 4);
    QVERIFY(m_model->camerasForZone(zoneZ.toString(), {}).isEmpty());
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included below, after the class.
TARVIK_TEST_MAIN(tst_View3DCameraPointsListModel)
#include "tst_view3dcamerapointslistmodel.moc"
