// Camera points of the 3D view: their table's upgrades and the stored forms of a point.
#include "storage/view3dcamerapointsstorage.h"

#include "tarviktest.h"

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Point = Model::View3DCameraPoint;

namespace {

// The uids differ from one another, so a point that comes back with its uid, part and parent mixed
// up fails the comparison.
const QUuid pointUid(u"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"_s);
const QUuid partUid(u"{11111111-2222-4333-8444-555555555555}"_s);
const QUuid otherUid(u"{99999999-8888-4777-8666-555555555555}"_s);

// Spells a uid the way the stored lists do: 16 bytes as 32 lowercase hex digits without braces or
// dashes, so pointUid gives "0a1b2c3d4e5f4a6b8c7d9e0f1a2b3c4d".
QString hexOf(const QUuid &uid)
{
    return QString::fromLatin1(uid.toRfc4122().toHex());
}

// The order counts, because columns() returns names in table order and the lists are compared
// whole. The first 16 belong to layout 1; the rest follow in the order in which later layouts
// append them, so a fresh table and an upgraded one must come out alike.
const QStringList columnsV5{u"uid"_s,          u"part_uid"_s,       u"name"_s,
                            u"target_x"_s,     u"target_y"_s,       u"target_z"_s,
                            u"distance"_s,     u"pitch"_s,          u"yaw"_s,
                            u"min_distance"_s, u"max_distance"_s,   u"min_pitch"_s,
                            u"max_pitch"_s,    u"min_yaw"_s,        u"max_yaw"_s,
                            u"locked"_s,       u"models_opacity"_s, u"zones"_s,
                            u"indicators"_s,   u"buttons"_s,        u"parent_uid"_s,
                            u"fov"_s,          u"overshoot"_s};

// The fields added by later layouts hold values other than their defaults (fov 75 instead of 60,
// overshoot 0.8 instead of 1, filled lists, a parent), so one that is lost on the way to the table
// shows up in a comparison.
Point fullPoint()
{
    return Point(pointUid, partUid, u"Холл"_s, 1, 2, 3, 40, 45, -10, 10, 300, 0, 89, -180, 180, 75,
                 0.8, true, {{otherUid, 0.25}, {partUid, 1}}, {otherUid, partUid},
                 {{otherUid, u"t="_s, u" °C"_s, u"thermo"_s}}, {{partUid, u"lamp"_s, u"Свет"_s}},
                 otherUid);
}

class Database
{
public:
    Database()
        : manager(QDir(dir.path()), u"view3ditems_storage"_s, DbManager::Wal)
        , client(manager.open())
    { }

    void run(const QString &sql, const QVariantMap &bindings = {})
    {
        // QVERIFY2 returns from this helper only: a failed statement marks the test as failed,
        // with the SQL as the message, but the calling test runs on.
        QVERIFY2(client.exec(sql, bindings), qPrintable(sql));
    }

    // Gives the first column of the first row, or an invalid QVariant when there is no row.
    // Further rows are ignored, so a query on a table with several points needs a WHERE.
    QVariant value(const QString &sql)
    {
        QVariant result;
        client.exec(sql, [&result](QSqlQuery &query) {
            if (query.next())
                result = query.value(0);
        });
        return result;
    }

    QStringList columns()
    {
        QStringList names;
        client.exec(u"SELECT name FROM pragma_table_info('View3DCameraPoints')"_s,
                    [&names](QSqlQuery &query) {
                        while (query.next())
                            names << query.value(0).toString();
                    });
        return names;
    }

    // The table as the given version left it, with one point at the creation defaults.
    void writeLayout(int version, bool versionRow = true)
    {
        // The insert further down names only uid, part_uid and name, so the other values that
        // upgrade() expects, such as distance 40 and max_pitch 89, come from these DEFAULT
        // clauses.
        run(u"CREATE TABLE View3DCameraPoints (uid BLOB PRIMARY KEY UNIQUE NOT NULL,"
            " part_uid BLOB NOT NULL, name TEXT, target_x REAL NOT NULL DEFAULT 0,"
            " target_y REAL NOT NULL DEFAULT 0, target_z REAL NOT NULL DEFAULT 0,"
            " distance REAL NOT NULL DEFAULT 40, pitch REAL NOT NULL DEFAULT 45,"
            " yaw REAL NOT NULL DEFAULT 0, min_distance REAL NOT NULL DEFAULT 10,"
            " max_distance REAL NOT NULL DEFAULT 300, min_pitch REAL NOT NULL DEFAULT 0,"
            " max_pitch REAL NOT NULL DEFAULT 89, min_yaw REAL NOT NULL DEFAULT -180,"
            " max_yaw REAL NOT NULL DEFAULT 180, locked BOOL NOT NULL DEFAULT 0)"_s);
        // Each layout builds on the one before: version 3 gets the four lists and parent_uid but
        // neither fov nor overshoot. SQLite accepts a NOT NULL column in ADD COLUMN only with a
        // non-null default, hence a default on each.
        if (version >= 2) {
            for (const QString &column :
                 {u"models_opacity"_s, u"zones"_s, u"indicators"_s, u"buttons"_s})
                run(u"ALTER TABLE View3DCameraPoints ADD COLUMN %1 TEXT NOT NULL DEFAULT ''"_s.arg(
                        column));
        }
        if (version >= 3)
            run(u"ALTER TABLE View3DCameraPoints ADD COLUMN parent_uid BLOB NOT NULL DEFAULT x''"_s);
        if (version >= 4)
            run(u"ALTER TABLE View3DCameraPoints ADD COLUMN fov REAL NOT NULL DEFAULT 60"_s);
        if (version >= 5)
            run(u"ALTER TABLE View3DCameraPoints ADD COLUMN overshoot REAL NOT NULL DEFAULT 1"_s);
        run(u"INSERT INTO View3DCameraPoints (uid, part_uid, name) VALUES (:u, :p, 'old')"_s,
            {{u":u"_s, pointUid.toRfc4122()}, {u":p"_s, partUid.toRfc4122()}});
        // Without the row there is no version table either, so the storage has only the points
        // table itself to tell the layout from.
        if (!versionRow)
            return;
        run(u"CREATE TABLE View3DCameraPoints_version_table ("
            " id INTEGER PRIMARY KEY NOT NULL UNIQUE, version INTEGER NOT NULL)"_s);
        run(u"INSERT INTO View3DCameraPoints_version_table VALUES (0, :v)"_s, {{u":v"_s, version}});
    }

    // Invalid when the version table or its row is missing, which then fails the comparison with a
    // number.
    QVariant version()
    {
        return value(u"SELECT version FROM View3DCameraPoints_version_table WHERE id = 0"_s);
    }

    // The declaration order matters: manager is built from the path of dir, and client from
    // manager. Destruction runs the other way, so the connection and the manager are gone before
    // the directory is deleted.
    QTemporaryDir dir;
    DbManager manager;
    DbManager::Client client;
};

} // namespace

class TestView3DCameraPointsStorage : public QObject
{
    Q_OBJECT

private slots:
    void freshFile()
    {
        Database db;
        {
            View3DCameraPointsStorage storage(&db.manager);
            QVERIFY(storage.load().empty());
        }
        QCOMPARE(db.version(), QVariant(5));
        QCOMPARE(db.columns(), columnsV5);
        // A second start on the same file must find nothing left to do and leave the columns as
        // they are.
        View3DCameraPointsStorage again(&db.manager);
        QCOMPARE(db.columns(), columnsV5);
    }

    void upgrade_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("versionRow");
        for (int version = 1; version <= 4; ++version)
            QTest::addRow("version %d", version) << version << true;
        QTest::addRow("version 3 without version row") << 3 << false;
        // Already the current layout, only unmarked: adding its columns once more would fail on
        // duplicate names.
        QTest::addRow("version 5 without version row") << 5 << false;
    }

    // Old points keep their values and take the defaults of what their layout lacked.
    void upgrade()
    {
        QFETCH(int, version);
        QFETCH(bool, versionRow);
        Database db;
        db.writeLayout(version, versionRow);

        // The constructor performs the upgrade, so version and columns can be checked before
        // anything is loaded.
        View3DCameraPointsStorage storage(&db.manager);
        QCOMPARE(db.version(), QVariant(5));
        QCOMPARE(db.columns(), columnsV5);

        const std::vector<Point> points = storage.load();
        QCOMPARE(points.size(), size_t(1));
        const Point &point = points.front();
        QCOMPARE(point.uid, pointUid);
        QCOMPARE(point.partUid, partUid);
        QCOMPARE(point.name, u"old"_s);
        QCOMPARE(point.distance, 40.0);
        QCOMPARE(point.pitch, 45.0);
        QCOMPARE(point.minYaw, -180.0);
        QCOMPARE(point.maxPitch, 89.0);
        QVERIFY(point.opacityOverrides.empty());
        QVERIFY(point.zones.empty());
        QVERIFY(point.indicators.empty());
        QVERIFY(point.buttons.empty());
        QVERIFY(point.parentCameraUid.isNull());
        QCOMPARE(point.fov, 60.0);
        QCOMPARE(point.overshoot, 1.0);
    }

    void roundTrip()
    {
        Database db;
        View3DCameraPointsStorage storage(&db.manager);
        const Point point = fullPoint();
        QVERIFY(storage.add(point));
        QCOMPARE(storage.load(), std::vector<Point>{point});

        Point changed = point;
        changed.name = u"Кухня"_s;
        changed.fov = 90;
        // Emptied fields have to overwrite what is stored: the two zones and the parent must not
        // survive the change.
        changed.zones.clear();
        // An element with nothing but a uid has to come back as an element, with its three texts
        // empty.
        changed.indicators.push_back({pointUid, {}, {}, {}});
        changed.parentCameraUid = QUuid();
        QVERIFY(storage.change(changed));
        QCOMPARE(storage.load(), std::vector<Point>{changed});

        QVERIFY(!storage.add(point)); // the uid is taken
        Point other = point;
        other.uid = otherUid;
        QVERIFY(!storage.change(other)); // matches no row
        // Still one row: the refused change did not insert the point instead.
        QCOMPARE(storage.load().size(), size_t(1));
        QVERIFY(storage.add(other));
        QCOMPARE(storage.load().size(), size_t(2));
        QVERIFY(storage.remove(pointUid));
        QCOMPARE(storage.load(), std::vector<Point>{other});
        QVERIFY(storage.clear());
        QVERIFY(storage.load().empty());
    }

    void storedForms()
    {
        Database db;
        View3DCameraPointsStorage storage(&db.manager);
        Point point = fullPoint();
        QVERIFY(storage.add(point));
        // The comparison is byte for byte, so compact JSON without spaces, the order of the
        // elements and 1 rather than 1.0 are all part of the format. No WHERE is needed while the
        // table holds one point.
        QCOMPARE(db.value(u"SELECT models_opacity FROM View3DCameraPoints"_s).toByteArray(),
                 u"[[\"%1\",0.25],[\"%2\",1]]"_s.arg(hexOf(otherUid), hexOf(partUid)).toUtf8());
        QCOMPARE(db.value(u"SELECT zones FROM View3DCameraPoints"_s).toByteArray(),
                 u"[\"%1\",\"%2\"]"_s.arg(hexOf(otherUid), hexOf(partUid)).toUtf8());
        QCOMPARE(db.value(u"SELECT indicators FROM View3DCameraPoints"_s).toByteArray(),
                 u"[[\"%1\",\"t=\",\" °C\",\"thermo\"]]"_s.arg(hexOf(otherUid)).toUtf8());
        QCOMPARE(db.value(u"SELECT buttons FROM View3DCameraPoints"_s).toByteArray(),
                 u"[[\"%1\",\"lamp\",\"Свет\"]]"_s.arg(hexOf(partUid)).toUtf8());
        // The column is declared TEXT, yet SQLite's text affinity leaves blobs unconverted, so
        // bytes that were bound as a blob stay one.
        QCOMPARE(db.value(u"SELECT typeof(zones) FROM View3DCameraPoints"_s).toString(), u"blob"_s);

        Point bare(otherUid, partUid, u"bare"_s, 0, 0, 0, 40, 45, 0, 10, 300, 0, 89, -180, 180, 60,
                   1, false, {}, {}, {}, {}, QUuid());
        QVERIFY(storage.add(bare));
        const QString where = u" FROM View3DCameraPoints WHERE name = 'bare'"_s;
        // A missing parent is written as the 16 bytes of the null uid, not as NULL.
        QCOMPARE(db.value(u"SELECT parent_uid"_s + where).toByteArray(), QByteArray(16, '\0'));
        for (const QString &column :
             {u"models_opacity"_s, u"zones"_s, u"indicators"_s, u"buttons"_s})
            QCOMPARE(db.value(u"SELECT "_s + column + where).toByteArray(), QByteArray("[]"));
    }

    // Lists written by hand or by older programs: short elements take defaults, junk reads
    // as nothing.
    void lenientListReading()
    {
        Database db;
        View3DCameraPointsStorage storage(&db.manager);
        // The lists are bound as strings here and so stored as text, while the storage itself
        // writes blobs; both must be readable. The name is left out and stays NULL.
        db.run(u"INSERT INTO View3DCameraPoints (uid, part_uid, models_opacity, zones,"
               " indicators, buttons, parent_uid) VALUES (:u, :p, :o, :z, :i, :b, :parent)"_s,
               {{u":u"_s, pointUid.toRfc4122()},
                {u":p"_s, partUid.toRfc4122()},
                {u":o"_s, u"[[\"%1\"],[],[\"zz\",0.5]]"_s.arg(hexOf(otherUid))},
                {u":z"_s, u"not json"_s},
                {u":i"_s, u"[[\"%1\"]]"_s.arg(hexOf(otherUid))},
                {u":b"_s, u"{\"a\":1}"_s},
                {u":parent"_s, QByteArray("short")}});
        const std::vector<Point> points = storage.load();
        QCOMPARE(points.size(), size_t(1));
        const Point &point = points.front();
        // Of the three stored elements, the one without an opacity takes 1.0, the empty one is
        // dropped, and "zz", which is no uid, is kept with the null uid and its 0.5.
        QCOMPARE(point.opacityOverrides,
                 (std::vector<Point::OpacityOverride>{{otherUid, 1.0}, {QUuid(), 0.5}}));
        QVERIFY(point.zones.empty());
        QCOMPARE(point.indicators,
                 (std::vector<Point::IndicatorOverride>{{otherUid, u""_s, u""_s, u""_s}}));
        // Valid JSON, but an object where an array belongs, so it gives no buttons.
        QVERIFY(point.buttons.empty());
        // Five bytes cannot be a uid, which takes 16, so the parent reads as null.
        QVERIFY(point.parentCameraUid.isNull());
        QVERIFY(point.name.isEmpty());
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// has to be included at the end.
TARVIK_TEST_MAIN(TestView3DCameraPointsStorage)
#include "tst_view3dcamerapointsstorage.moc"
