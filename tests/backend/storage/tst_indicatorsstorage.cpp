/*
 * Runs IndicatorsStorage against real database files in a temporary directory that is replaced
 * before each test. Some tests write through the storage and compare what load() returns, while
 * others create an older or newer table by hand, close the database and let the storage meet it on
 * the next open. Constructing the storage is the step that creates or upgrades the table, so the
 * hand-made layout and its version row must be complete before that. Raw SQL through client()
 * checks or damages columns that the storage interface hides.
 */
#include "storage/indicatorsstorage.h"
#include "storage/storagedatabase.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

const QUuid partUid{u"{11111111-2222-4333-8444-555555555555}"_s};
const QUuid deviceUid{u"{aaaaaaaa-2222-4333-8444-555555555555}"_s};

// An indicator without a display value. Its fields are set to distinct values, with fractions that
// binary floating point holds exactly, so that a swapped or dropped column shows up in an equality
// check.
Model::Indicator textIndicator()
{
    Model::Indicator indicator;
    indicator.uid = QUuid::createUuid();
    indicator.partUid = partUid;
    indicator.label = u"Температура"_s;
    indicator.icon = u"thermometer"_s;
    indicator.x = 10.5;
    indicator.y = -3;
    indicator.width = 120;
    indicator.height = 40;
    indicator.textColor = u"#112233"_s;
    // Deliberately not a colour: the round trip expects the same text back, so the storage has to
    // keep colours as plain text and not parse or normalise them.
    indicator.iconColor = u"not a colour"_s;
    indicator.opacity = 0.25;
    indicator.horizontalAlignment = 2;
    return indicator;
}

Model::Indicator valueIndicator()
{
    Model::Indicator indicator = textIndicator();
    indicator.uid = QUuid::createUuid();
    indicator.indicatorType = 1;
    indicator.displayValue = Model::Indicator::DisplayValue{deviceUid, u"temperature"_s};
    return indicator;
}

// Gives both sides of a comparison the same order, so the tests do not depend on the row order of
// load(). It takes a copy, which leaves the caller's vector as it was.
std::vector<Model::Indicator> sortedByUid(std::vector<Model::Indicator> indicators)
{
    std::sort(indicators.begin(), indicators.end(),
              [](const auto &a, const auto &b) { return a.uid < b.uid; });
    return indicators;
}

// The version 1 layout has 13 columns and lacks horizontal_alignment and opacity. Keep the column
// order, since upgrade() inserts its row by position.
const QString version1Table = u"CREATE TABLE Indicators (uid BLOB PRIMARY KEY UNIQUE NOT NULL, "
                              "part_uid BLOB NOT NULL, indicator_type INTEGER NOT NULL, "
                              "label TEXT NOT NULL, icon TEXT NOT NULL, x REAL NOT NULL, "
                              "y REAL NOT NULL, width REAL NOT NULL, height REAL NOT NULL, "
                              "text_color TEXT NOT NULL, icon_color TEXT NOT NULL, "
                              "display_device BLOB, display_property TEXT)"_s;

} // namespace

class tst_IndicatorsStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshDatabase();
    void roundTripSurvivesReopen();
    void changeAndRemove();
    void halfDisplayValue();
    void upgrade_data();
    void upgrade();
    void newerVersionLeftAlone();

private:
    std::unique_ptr<StorageDatabase> openDatabase();

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_IndicatorsStorage::init()
{
    // Replacing the pointer deletes the directory of the test before. The databases are locals of
    // the test functions, so they are closed by then.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Each call uses the same path, so a second call in one test sees what the first one left on disk.
// The result must outlive any storage built on its dbManager(), which is why tests declare it
// first.
std::unique_ptr<StorageDatabase> tst_IndicatorsStorage::openDatabase()
{
    return std::make_unique<StorageDatabase>(m_dir->filePath(u"backend"_s));
}

void tst_IndicatorsStorage::freshDatabase()
{
    auto database = openDatabase();
    IndicatorsStorage storage(database->dbManager());
    QCOMPARE(StorageTest::columns(storage.client(), u"Indicators"_s),
             (QStringList{u"uid"_s, u"part_uid"_s, u"indicator_type"_s, u"label"_s, u"icon"_s,
                          u"x"_s, u"y"_s, u"width"_s, u"height"_s, u"text_color"_s, u"icon_color"_s,
                          u"display_device"_s, u"display_property"_s, u"horizontal_alignment"_s,
                          u"opacity"_s}));
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Indicators"_s), u"(0, 3)"_s);
    QVERIFY(storage.load().empty());

    // A second storage on an up-to-date database must neither add another version row nor change
    // the existing one.
    IndicatorsStorage again(database->dbManager());
    QCOMPARE(StorageTest::versionRows(again.client(), u"Indicators"_s), u"(0, 3)"_s);
}

void tst_IndicatorsStorage::roundTripSurvivesReopen()
{
    // The default-constructed entry checks that an indicator whose fields were never filled in can
    // still be stored and comes back equal.
    const std::vector<Model::Indicator> indicators{textIndicator(), valueIndicator(),
                                                   Model::Indicator()};
    {
        auto database = openDatabase();
        IndicatorsStorage storage(database->dbManager());
        for (const auto &indicator : indicators)
            QVERIFY(storage.add(indicator));
        // Looks at the row itself: a missing display value must be stored as NULL in both columns,
        // not as an empty text or blob.
        const QVariantList row = StorageTest::firstRow(
                storage.client(),
                u"SELECT display_device IS NULL, display_property IS NULL FROM Indicators "
                "WHERE uid == :uid"_s,
                {{u":uid"_s, indicators[0].uid.toRfc4122()}});
        QCOMPARE(row, (QVariantList{1, 1}));
    }
    // The block above has destroyed the first storage and database, so this load can only be
    // served from the file.
    auto database = openDatabase();
    IndicatorsStorage storage(database->dbManager());
    QCOMPARE(sortedByUid(storage.load()), sortedByUid(indicators));
}

void tst_IndicatorsStorage::changeAndRemove()
{
    auto database = openDatabase();
    IndicatorsStorage storage(database->dbManager());
    Model::Indicator a = valueIndicator();
    const Model::Indicator b = textIndicator();
    QVERIFY(storage.add(a));
    QVERIFY(storage.add(b));

    // change() has to write NULL over the two display columns that add() filled; skipping an unset
    // value would leave the old one in place.
    a.displayValue.reset();
    a.label = u"новая"_s;
    a.opacity = 0.5;
    QVERIFY(storage.change(a));
    // Its uid was never added. change() must report false and must not insert it, which the
    // following comparison with just a and b confirms.
    Model::Indicator absent = textIndicator();
    QVERIFY(!storage.change(absent));
    QCOMPARE(sortedByUid(storage.load()), sortedByUid({a, b}));

    QVERIFY(storage.remove(b.uid));
    QCOMPARE(storage.load(), std::vector<Model::Indicator>{a});
    QVERIFY(storage.clear());
    QVERIFY(storage.load().empty());
}

void tst_IndicatorsStorage::halfDisplayValue()
{
    auto database = openDatabase();
    IndicatorsStorage storage(database->dbManager());
    Model::Indicator indicator = valueIndicator();
    QVERIFY(storage.add(indicator));
    // Leaves a device without a property, a state that the optional pair in the model cannot
    // express. No WHERE is needed with one row in the table.
    QVERIFY(storage.client().exec(u"UPDATE Indicators SET display_property = NULL"_s));

    auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    QVERIFY(!loaded.front().displayValue);

    // Saving the loaded indicator also clears the leftover device, so the row ends with both
    // columns NULL.
    QVERIFY(storage.change(loaded.front()));
    const QVariantList row = StorageTest::firstRow(
            storage.client(),
            u"SELECT display_device IS NULL, display_property IS NULL FROM Indicators"_s);
    QCOMPARE(row, (QVariantList{1, 1}));
}

void tst_IndicatorsStorage::upgrade_data()
{
    QTest::addColumn<int>("version");
    // The first statement creates the table. The others run only after a row has been inserted, so
    // an UPDATE among them has something to act on.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<uint>("alignment");

    QTest::addRow("version 1") << 1 << QStringList{version1Table} << 0u;
    // The value 3 differs from the column default 0, so an upgrade that reset the existing column
    // would be noticed.
    QTest::addRow("version 2")
            << 2
            << QStringList{version1Table,
                           u"ALTER TABLE Indicators ADD COLUMN horizontal_alignment INTEGER "
                           "NOT NULL DEFAULT 0"_s,
                           u"UPDATE Indicators SET horizontal_alignment = 3"_s}
            << 3u;
}

void tst_IndicatorsStorage::upgrade()
{
    QFETCH(int, version);
    QFETCH(QStringList, layout);
    QFETCH(uint, alignment);

    const QUuid uid = QUuid::createUuid();
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(layout.first()));
        // There is no column list, so the 13 values fit only while the table still has the version
        // 1 shape.
        QVERIFY(client.exec(
                u"INSERT INTO Indicators VALUES (:uid, :part, 1, 'Счётчик', 'bolt', 1, 2, 3, 4, "
                "'#ff0000', '#00ff00', :device, 'power')"_s,
                {{u":uid"_s, uid.toRfc4122()},
                 {u":part"_s, partUid.toRfc4122()},
                 {u":device"_s, deviceUid.toRfc4122()}}));
        for (qsizetype i = 1; i < layout.size(); ++i)
            QVERIFY(client.exec(layout[i]));
        QVERIFY(client.exec(u"CREATE TABLE Indicators_version_table (id INTEGER PRIMARY KEY "
                            "NOT NULL UNIQUE, version INTEGER NOT NULL)"_s));
        QVERIFY(client.exec(u"INSERT INTO Indicators_version_table VALUES (0, :v)"_s,
                            {{u":v"_s, version}}));
    }

    auto database = openDatabase();
    IndicatorsStorage storage(database->dbManager());
    // Whichever version was recorded, the storage ends at version 3 in the same single row.
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Indicators"_s), u"(0, 3)"_s);
    QCOMPARE(StorageTest::columns(storage.client(), u"Indicators"_s).size(), 15);

    const auto loaded = storage.load();
    QCOMPARE(loaded.size(), size_t(1));
    Model::Indicator expected;
    expected.uid = uid;
    expected.partUid = partUid;
    expected.indicatorType = 1;
    expected.label = u"Счётчик"_s;
    expected.icon = u"bolt"_s;
    expected.x = 1;
    expected.y = 2;
    expected.width = 3;
    expected.height = 4;
    expected.textColor = u"#ff0000"_s;
    expected.iconColor = u"#00ff00"_s;
    expected.displayValue = Model::Indicator::DisplayValue{deviceUid, u"power"_s};
    expected.horizontalAlignment = alignment;
    // Neither old layout has an opacity column, so this value comes from the upgrade: existing
    // indicators become fully opaque.
    expected.opacity = 1.0;
    QCOMPARE(loaded.front(), expected);
}

// Version 4 is above the 3 this storage writes. The table keeps its 13 columns and the version row
// stays, where an upgrade would have given 15 columns and version 3.
void tst_IndicatorsStorage::newerVersionLeftAlone()
{
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(version1Table));
        QVERIFY(client.exec(u"CREATE TABLE Indicators_version_table (id INTEGER PRIMARY KEY "
                            "NOT NULL UNIQUE, version INTEGER NOT NULL)"_s));
        QVERIFY(client.exec(u"INSERT INTO Indicators_version_table VALUES (0, 4)"_s));
    }
    auto database = openDatabase();
    IndicatorsStorage storage(database->dbManager());
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Indicators"_s), u"(0, 4)"_s);
    QCOMPARE(StorageTest::columns(storage.client(), u"Indicators"_s).size(), 13);
}

TARVIK_TEST_MAIN(tst_IndicatorsStorage)
#include "tst_indicatorsstorage.moc"
