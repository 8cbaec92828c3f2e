/*
 * Checks a store of zones and their pictures against a database in a temporary directory: what is
 * written, read back, pruned and upgraded. Tests open the database through openDatabase() and
 * build a ZonesStorage on its manager; a second opening within one test finds what the first left,
 * since the path stays the same. Zones name a picture by its digest and pictures sit in a table of
 * their own, so the usual order is picture first, then the zones, then removeUnusedImages() to
 * drop what no zone names. Where the storage interface cannot show or produce a state, the tests
 * go to the tables with SQL.
 */
#include "storage/storagedatabase.h"
#include "storage/zonesstorage.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

// Shared by the zones that zone() makes. The upgrade test also binds it as raw bytes and expects
// the same uid back.
const QUuid partUid{u"{11111111-2222-4333-8444-555555555555}"_s};

// The two differ in bytes and in type, so their digests differ and the type alone tells which of
// them is still stored.
const Model::ImageItem::Image planPicture{"plan picture bytes", u"png"_s};
const Model::ImageItem::Image otherPicture{"other picture bytes", u"jpg"_s};

// Zones carry the digest as lower-case hex text in their parameters, while the table column and
// getImage() work with the raw bytes.
QString hexOf(const Model::ImageItem::Image &image)
{
    return QString::fromLatin1(Model::imageHash(image).toHex());
}

// Each call draws a new uid, so zones with equal names are still separate rows. Geometry and text
// settings stay at the model's defaults.
Model::Zone zone(const QString &name, Model::ZoneShape shape = Model::ZoneShape::Rect)
{
    Model::Zone zone;
    zone.uid = QUuid::createUuid();
    zone.partUid = partUid;
    zone.name = name;
    zone.shape = shape;
    return zone;
}

// Only names the picture; storing it is up to the caller. The rotation sits beside the hash so
// that a round trip has to keep the other parameters too.
Model::Zone imageZone(const QString &name, const Model::ImageItem::Image &picture)
{
    Model::Zone result = zone(name, Model::ZoneShape::Image);
    result.shapeParams = {{u"hash"_s, hexOf(picture)}, {u"rotation"_s, 15}};
    return result;
}

// The fractions are exact in binary (10.25, 0.5, 20.75), so they can be compared after a trip
// through REAL columns without a tolerance. Within each rectangle the four numbers differ, so
// swapped columns would show.
Model::Zone fullZone()
{
    Model::Zone result = zone(u"Котельная"_s, Model::ZoneShape::Dot);
    result.x = 10.25;
    result.y = -4;
    result.width = 320;
    result.height = 0.5;
    result.shapeParams = {{u"rotation"_s, 30.5}, {u"size"_s, 12}, {u"textColor"_s, u"#ffffff"_s}};
    result.textShape = Model::ZoneTextShape::Manual;
    result.textLabelGeometry = QRectF(12.5, 3, 40, 20.75);
    result.textInfoGeometry = QRectF(1, 2, 3, 4);
    result.maxTextSize = 22;
    result.faultsPos = QPointF(7.5, 8);
    return result;
}

// Sorts its own copy by UTF-16 code units, not by locale. Comparisons of several loaded zones go
// through this, so they do not depend on the order in which load() returns rows.
std::vector<Model::Zone> sortedByName(std::vector<Model::Zone> zones)
{
    std::sort(zones.begin(), zones.end(),
              [](const auto &a, const auto &b) { return a.name < b.name; });
    return zones;
}

// Compares position by position, so both sides need the same order. With both end iterators given,
// lists of different length are unequal, and a lost or extra zone fails the check.
bool sameZones(const std::vector<Model::Zone> &a, const std::vector<Model::Zone> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Model::Zone &x, const Model::Zone &y) { return x.sameContent(y); });
}

// Gives one entry per stored row, sorted by type: with both test pictures stored the list is jpg,
// png.
QStringList storedPictureTypes(DbManager::Client &client)
{
    QStringList types;
    client.exec(u"SELECT image_type FROM ZoneImages ORDER BY image_type"_s, [&types](QSqlQuery &q) {
        while (q.next())
            types << q.value(0).toString();
    });
    return types;
}

} // namespace

class tst_ZonesStorage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again before each data row, so the rows of
    // pictureHashColumn() do not see each other's zones.
    void init();

    void freshDatabase();
    void zonesSurviveReopen();
    void pictureHashColumn_data();
    void pictureHashColumn();
    void storedDigestWinsOverStoredJson();
    void unknownTextsReadAsDefaults();
    void picturesStoredOncePerDigest();
    void unusedPicturesAreDeleted();
    void changeAndRemove();
    void clearedZonesPicturesGoAtThePrune();
    void upgradeFromVersion1();
    void newerVersionLeftAlone();

private:
    std::unique_ptr<StorageDatabase> openDatabase();

    // Replacing the pointer deletes the previous directory with its contents. The databases are
    // locals of the tests, so they are closed by then.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ZonesStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The result has to outlive the storages and clients made from its manager; the tests declare it
// first, so it is destroyed last.
std::unique_ptr<StorageDatabase> tst_ZonesStorage::openDatabase()
{
    return std::make_unique<StorageDatabase>(m_dir->filePath(u"backend"_s));
}

void tst_ZonesStorage::freshDatabase()
{
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    QCOMPARE(StorageTest::columns(storage.client(), u"Zones"_s), (QStringList{u"uid"_s,
                                                                              u"part_uid"_s,
                                                                              u"name"_s,
                                                                              u"x"_s,
                                                                              u"y"_s,
                                                                              u"width"_s,
                                                                              u"height"_s,
                                                                              u"shape"_s,
                                                                              u"shape_parameters"_s,
                                                                              u"text_shape"_s,
                                                                              u"label_x"_s,
                                                                              u"label_y"_s,
                                                                              u"label_width"_s,
                                                                              u"label_height"_s,
                                                                              u"info_x"_s,
                                                                              u"info_y"_s,
                                                                              u"info_width"_s,
                                                                              u"info_height"_s,
                                                                              u"max_text_size"_s,
                                                                              u"faults_x"_s,
                                                                              u"faults_y"_s,
                                                                              u"image_hash"_s}));
    QCOMPARE(StorageTest::columns(storage.client(), u"ZoneImages"_s),
             (QStringList{u"hash"_s, u"image_type"_s, u"image_blob"_s}));
    // One row with id 0 and version 2. A second storage on the same manager must find the tables
    // in place and neither fail nor add another version row.
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Zones"_s), u"(0, 2)"_s);

    ZonesStorage again(database->dbManager());
    QCOMPARE(StorageTest::versionRows(again.client(), u"Zones"_s), u"(0, 2)"_s);
}

void tst_ZonesStorage::zonesSurviveReopen()
{
    const std::vector<Model::Zone> zones{fullZone(), zone(u"Гараж"_s, Model::ZoneShape::Tri),
                                         imageZone(u"План"_s, planPicture)};
    {
        // The block ends the storage and the database before the second opening, so what is loaded
        // below must have reached the disk.
        auto database = openDatabase();
        ZonesStorage storage(database->dbManager());
        QVERIFY(storage.addImage(planPicture));
        for (const auto &z : zones)
            QVERIFY(storage.add(z));
    }
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    const auto loaded = sortedByName(storage.load());
    QVERIFY(sameZones(loaded, sortedByName(zones)));
    // By name the order is Гараж, Котельная, План, so index 1 is the zone from fullZone().
    QCOMPARE(loaded[1].name, u"Котельная"_s);
    QCOMPARE(loaded[1].textLabelGeometry.x(), 12.5);
    QCOMPARE(storage.getImage(Model::imageHash(planPicture)), planPicture);
}

void tst_ZonesStorage::pictureHashColumn_data()
{
    QTest::addColumn<Model::Zone>("zone");
    // The bytes expected in image_hash, where a null array stands for SQL NULL; loadedHash is what
    // load() gives under the key "hash", an invalid value meaning that the key is absent.
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QVariant>("loadedHash");

    const QByteArray digest = Model::imageHash(planPicture);
    const QString lower = hexOf(planPicture);

    QTest::addRow("image zone") << imageZone(u"a"_s, planPicture) << digest << QVariant(lower);
    // Upper-case digits name the same digest. The loaded text is made from the stored bytes, so it
    // comes back in lower case.
    Model::Zone upper = imageZone(u"a"_s, planPicture);
    upper.shapeParams[u"hash"_s] = lower.toUpper();
    QTest::addRow("upper-case digits") << upper << digest << QVariant(lower);

    // Names no picture; the text it was given comes back as it was.
    Model::Zone malformed = imageZone(u"a"_s, planPicture);
    malformed.shapeParams[u"hash"_s] = lower.left(62) + u"zz"_s;
    QTest::addRow("malformed digest")
            << malformed << QByteArray() << QVariant(lower.left(62) + u"zz"_s);
    Model::Zone noHash = zone(u"a"_s, Model::ZoneShape::Image);
    QTest::addRow("image zone without picture") << noHash << QByteArray() << QVariant();

    // Only image zones fill the column. For a rectangle the same key is an ordinary parameter: the
    // column stays NULL and the text survives in the JSON.
    Model::Zone rect = zone(u"a"_s);
    rect.shapeParams = {{u"hash"_s, lower}};
    QTest::addRow("other shape keeps its parameters") << rect << QByteArray() << QVariant(lower);
}

void tst_ZonesStorage::pictureHashColumn()
{
    QFETCH(Model::Zone, zone);
    QFETCH(QByteArray, stored);
    QFETCH(QVariant, loadedHash);

    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    // No picture was added before this: a zone may name a digest that has no row in ZoneImages.
    QVERIFY(storage.add(zone));
    // A null and an empty QByteArray compare equal, so the second column is needed to tell NULL
    // from an empty blob.
    const QVariantList row = StorageTest::firstRow(
            storage.client(), u"SELECT image_hash, image_hash IS NULL FROM Zones"_s);
    QCOMPARE(row.value(0).toByteArray(), stored);
    QCOMPARE(row.value(1).toBool(), stored.isNull());

    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(loaded.front().shapeParams.value(u"hash"_s), loadedHash);
    QCOMPARE(loaded.front().shape, zone.shape);
}

void tst_ZonesStorage::storedDigestWinsOverStoredJson()
{
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    const Model::Zone z = imageZone(u"a"_s, planPicture);
    QVERIFY(storage.add(z));
    // Makes the two places disagree: the JSON now names the other picture while image_hash still
    // holds the first one's digest. The column has to win when the zone is loaded.
    QVERIFY(storage.client().exec(
            u"UPDATE Zones SET shape_parameters = :json"_s,
            {{u":json"_s, variantToJson(QVariantMap{{u"hash"_s, hexOf(otherPicture)}})}}));
    const auto loaded = storage.load();
    QCOMPARE(loaded.front().shapeParams.value(u"hash"_s).toString(), hexOf(planPicture));
}

void tst_ZonesStorage::unknownTextsReadAsDefaults()
{
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    QVERIFY(storage.add(fullZone()));
    // The zone was stored as Dot with Manual text and three parameters, so the defaults below
    // cannot be leftovers. The capitalised 'Image' is not a spelling the storage knows and reads
    // as Rect. Bad text costs the zone that one setting, not its place in the result.
    QVERIFY(storage.client().exec(u"UPDATE Zones SET shape = 'Image', text_shape = 'sideways', "
                                  "shape_parameters = 'not json'"_s));
    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(loaded.front().shape, Model::ZoneShape::Rect);
    QCOMPARE(loaded.front().textShape, Model::ZoneTextShape::Auto);
    QVERIFY(loaded.front().shapeParams.isEmpty());
}

void tst_ZonesStorage::picturesStoredOncePerDigest()
{
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    QVERIFY(!storage.getImage(Model::imageHash(planPicture)));
    QVERIFY(storage.addImage(planPicture));
    // The same bytes under another type have the same digest. The call succeeds but changes
    // nothing: there is still one row, and its type is still png.
    QVERIFY(storage.addImage(Model::ImageItem::Image(planPicture.data, u"gif"_s)));
    QCOMPARE(StorageTest::count(storage.client(), u"ZoneImages"_s), 1);
    QCOMPARE(storage.getImage(Model::imageHash(planPicture)), planPicture);
    QVERIFY(!storage.getImage(Model::imageHash(otherPicture)));
}

void tst_ZonesStorage::unusedPicturesAreDeleted()
{
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    // Zones of other shapes store no digest; they must not keep pictures alive.
    QVERIFY(storage.add(zone(u"прямоугольник"_s)));
    QVERIFY(storage.addImage(planPicture));
    Model::Zone first = imageZone(u"первая"_s, planPicture);
    const Model::Zone second = imageZone(u"вторая"_s, planPicture);
    QVERIFY(storage.add(first));
    QVERIFY(storage.add(second));

    // The picture is stored before the zone names it, and the old one goes with the prune
    // only when no other zone names it.
    QVERIFY(storage.addImage(otherPicture));
    first.shapeParams[u"hash"_s] = hexOf(otherPicture);
    QVERIFY(storage.change(first));
    // The first zone has moved to the jpg, but the second still names the png, so this prune has
    // nothing to delete.
    QVERIFY(storage.removeUnusedImages());
    QCOMPARE(storedPictureTypes(storage.client()), (QStringList{u"jpg"_s, u"png"_s}));

    // Nothing goes before the prune: what a change or removal leaves, another write of the
    // same group may name.
    QVERIFY(storage.remove(second.uid));
    QCOMPARE(storedPictureTypes(storage.client()), (QStringList{u"jpg"_s, u"png"_s}));
    QVERIFY(storage.removeUnusedImages());
    QCOMPARE(storedPictureTypes(storage.client()), QStringList{u"jpg"_s});
    QVERIFY(!storage.getImage(Model::imageHash(planPicture)));

    // The hash stays in the parameters, but the zone is no longer an image zone, so change() has
    // to empty its column. The jpg then has no user left and goes.
    first.shape = Model::ZoneShape::Rect;
    QVERIFY(storage.change(first));
    QVERIFY(storage.removeUnusedImages());
    QVERIFY(storedPictureTypes(storage.client()).isEmpty());
    // The rectangle and the reshaped first zone remain; pruning pictures does not touch zones.
    QCOMPARE(StorageTest::count(storage.client(), u"Zones"_s), 2);
}

void tst_ZonesStorage::changeAndRemove()
{
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    Model::Zone a = fullZone();
    const Model::Zone b = zone(u"Б"_s);
    QVERIFY(storage.add(a));
    QVERIFY(storage.add(b));

    // The uid stays and identifies the row to change; even the part a zone belongs to may be
    // rewritten.
    a.name = u"А"_s;
    a.textInfoGeometry = QRectF(0.5, 0.25, 10, 11);
    a.partUid = QUuid::createUuid();
    QVERIFY(storage.change(a));
    // An unknown uid is reported as a failure and must not be inserted instead: the comparison
    // below still expects just the two zones.
    QVERIFY(!storage.change(zone(u"нет в базе"_s)));
    QVERIFY(sameZones(sortedByName(storage.load()), sortedByName({a, b})));

    QVERIFY(storage.remove(a.uid));
    QVERIFY(!storage.remove(a.uid)); // gone already: "not found", not "done"
    QVERIFY(sameZones(storage.load(), {b}));
    QVERIFY(storage.clear());
    QVERIFY(storage.load().empty());
}

void tst_ZonesStorage::clearedZonesPicturesGoAtThePrune()
{
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    QVERIFY(storage.addImage(planPicture));
    QVERIFY(storage.addImage(otherPicture));
    QVERIFY(storage.add(imageZone(u"первая"_s, planPicture)));
    QVERIFY(storage.add(imageZone(u"вторая"_s, otherPicture)));
    QCOMPARE(storedPictureTypes(storage.client()), (QStringList{u"jpg"_s, u"png"_s}));

    QVERIFY(storage.clear());
    QCOMPARE(StorageTest::count(storage.client(), u"Zones"_s), 0);
    // The prune runs with no zones at all, so every stored picture is unused. An empty Zones table
    // must not be taken as a reason to keep them.
    QVERIFY(storage.removeUnusedImages());
    QVERIFY(storedPictureTypes(storage.client()).isEmpty());
    QVERIFY(!storage.getImage(Model::imageHash(planPicture)));
}

void tst_ZonesStorage::upgradeFromVersion1()
{
    const QUuid uid = QUuid::createUuid();
    {
        // Builds the version 1 tables by hand through a bare client, because constructing a
        // ZonesStorage would already bring them to version 2.
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(
                u"CREATE TABLE Zones (uid BLOB PRIMARY KEY UNIQUE NOT NULL, "
                "part_uid BLOB NOT NULL, name TEXT NOT NULL, "
                "x REAL NOT NULL DEFAULT 0, y REAL NOT NULL DEFAULT 0, "
                "width REAL NOT NULL DEFAULT 100, height REAL NOT NULL DEFAULT 100)"_s));
        // The values go in by column order: position 5, 6 and size 70, 80. The uids are bound as
        // their 16 RFC 4122 bytes, the form the storage has to read back.
        QVERIFY(client.exec(u"INSERT INTO Zones VALUES (:uid, :part, 'Старая', 5, 6, 70, 80)"_s,
                            {{u":uid"_s, uid.toRfc4122()}, {u":part"_s, partUid.toRfc4122()}}));
        QVERIFY(client.exec(u"CREATE TABLE Zones_version_table (id INTEGER PRIMARY KEY NOT NULL "
                            "UNIQUE, version INTEGER NOT NULL)"_s));
        QVERIFY(client.exec(u"INSERT INTO Zones_version_table VALUES (0, 1)"_s));
    }
    auto database = openDatabase();
    // Constructing the storage performs the upgrade, so the version row and the picture table can
    // be checked before anything is loaded.
    ZonesStorage storage(database->dbManager());
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Zones"_s), u"(0, 2)"_s);
    QVERIFY(StorageTest::tables(storage.client()).contains(u"ZoneImages"_s));

    Model::Zone expected;
    expected.uid = uid;
    expected.partUid = partUid;
    expected.name = u"Старая"_s;
    expected.x = 5;
    expected.y = 6;
    expected.width = 70;
    expected.height = 80;
    // A version 1 row has no text rectangles; these are the values the upgrade must give it. The
    // fields not set here are expected at the model's defaults.
    expected.textLabelGeometry = QRectF(0, 32, 64, 32);
    expected.textInfoGeometry = QRectF(32, 0, 32, 32);
    const auto loaded = storage.load();
    QVERIFY(sameZones(loaded, {expected}));
}

void tst_ZonesStorage::newerVersionLeftAlone()
{
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        // The single column makes any alteration visible: creating or upgrading the table would
        // add more.
        QVERIFY(client.exec(u"CREATE TABLE Zones (uid BLOB PRIMARY KEY)"_s));
        QVERIFY(client.exec(u"CREATE TABLE Zones_version_table (id INTEGER PRIMARY KEY NOT NULL "
                            "UNIQUE, version INTEGER NOT NULL)"_s));
        // Version 3 is above the 2 that the storage writes itself. Constructing the storage must
        // neither lower the number nor add tables or columns.
        QVERIFY(client.exec(u"INSERT INTO Zones_version_table VALUES (0, 3)"_s));
    }
    auto database = openDatabase();
    ZonesStorage storage(database->dbManager());
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Zones"_s), u"(0, 3)"_s);
    QCOMPARE(StorageTest::columns(storage.client(), u"Zones"_s), QStringList{u"uid"_s});
    QVERIFY(!StorageTest::tables(storage.client()).contains(u"ZoneImages"_s));
}

TARVIK_TEST_MAIN(tst_ZonesStorage)
#include "tst_zonesstorage.moc"
