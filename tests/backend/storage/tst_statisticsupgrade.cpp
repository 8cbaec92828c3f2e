// Opening statistics databases written by older versions: each older layout, built here by
// SQL, opens at the current version with its series carried over; a failed upgrade leaves
// the file as it was.
#include "manualclock.h"
#include "sqlitefile.h"
#include "statisticstestutils.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <memory>

using namespace StatisticsTest;

namespace {

// Each test constructs its clock with this fixed instant, so the ages of the rows below do not
// depend on the day the tests run.
const QDateTime now(QDate(2025, 3, 10), QTime(12, 0));
// The older rows lie two hours before the clock, well inside every retention.
const QDateTime t0(QDate(2025, 3, 10), QTime(10, 0));

// The first bytes ascend in the order of declaration. SQLite compares blobs byte by byte, so a
// query ordered by uid returns zone 1 (0x10) before lamp 1 (0x30), and collectionsBecomeAliases()
// relies on that order.
const QUuid zone1 = QUuid::fromString(QStringLiteral("{10000000-0000-4000-8000-000000000001}"));
const QUuid zone2 = QUuid::fromString(QStringLiteral("{20000000-0000-4000-8000-000000000002}"));
const QUuid lamp1 = QUuid::fromString(QStringLiteral("{30000000-0000-4000-8000-000000000003}"));
const QUuid lamp2 = QUuid::fromString(QStringLiteral("{40000000-0000-4000-8000-000000000004}"));
const QUuid contactor = QUuid::fromString(QStringLiteral("{50000000-0000-4000-8000-000000000005}"));
const QUuid sensor = QUuid::fromString(QStringLiteral("{60000000-0000-4000-8000-000000000006}"));
const QUuid meter = QUuid::fromString(QStringLiteral("{70000000-0000-4000-8000-000000000007}"));
const QUuid lateSensor = QUuid::fromString(QStringLiteral("{80000000-0000-4000-8000-000000000008}"));

// These strings are both the type column of the entity rows and the argument for reading a series
// back, so they must match the literals in the SQL below exactly.
const QString lampType = QStringLiteral("Lamp.qml");
const QString contactorType = QStringLiteral("Contactor16.qml");
const QString sensorType = QStringLiteral("PollingLightSensor.qml");
const QString meterType = QStringLiteral("ElectricMeter.qml");

// makeVersion0() creates one table per name and picks the value column by the name's prefix, so a
// new name must begin with Consumer, Trigger or Meter, or else it gets a single REAL value.
const char *const oldKindTables[] = {
    "ConsumerStatistics",  "ConsumerHourlyStatistics", "TriggerStatistics",
    "TriggerHourlyStatistics", "LevelSensorStatistics", "LevelSensorHourlyStatistics",
    "MeterStatistics",     "MeterHourlyStatistics",
};

// Every time column these tests fill holds milliseconds since the epoch; rows written in seconds
// would land in January 1970.
qint64 ms(const QDateTime &time)
{
    return time.toMSecsSinceEpoch();
}

// The per-kind layout keeps uids as text with braces, as QUuid::toString() gives them. The entity
// layouts keep the 16 raw bytes instead, which go through blobLiteral().
QString text(const QUuid &uid)
{
    return uid.toString();
}

// Builds an SQL blob literal from raw bytes: the bytes 0a 00 become x'0a00'. SQLite stores such a
// value with type blob, whereas a quoted string would be stored as text.
QString blobLiteral(const QByteArray &bytes)
{
    return QStringLiteral("x'%1'").arg(QString::fromLatin1(bytes.toHex()));
}

// Column names in the order of meterReadings(). The INSERT statements list their values in the
// same order, so the nth value belongs to the nth reading.
QString meterColumnList()
{
    return meterReadings().join(QStringLiteral(", "));
}

// Whole layout of a file: every schema object with its SQL.
QList<QVariantList> layout(const SqliteFile &file)
{
    return file.rows(QStringLiteral(
            "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"));
}

// Converts each value to double, so that a comparison with a list of doubles checks the numbers
// and not the type each QVariant happens to hold.
QList<double> valuesOf(const Model::Statistics::Sample &sample)
{
    QList<double> values;
    for (const QVariant &value : sample.valueList())
        values << value.toDouble();
    return values;
}

} // namespace

// Each test writes an older file with one of the makeVersion functions, calls open() so that the
// constructor upgrades it, then checks the result twice: through the database's own get() and by
// plain SQL on the file.
class tst_StatisticsUpgrade : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function and every data row, so
    // each row starts in an empty directory of its own.
    void init();
    void cleanup();

    void newFile();
    void perKindTablesAreConverted();
    void collectionsBecomeAliases();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs the test once
    // for each row added there. Renaming one without the other breaks the pair.
    void timeIndexesAreAdded_data();
    void timeIndexesAreAdded();
    void duplicateAggregateRowsAreRemoved();
    void currentOrNewerFileIsOnlyTrimmed_data();
    void currentOrNewerFileIsOnlyTrimmed();
    void failedUpgradeLeavesTheFileAsItWas_data();
    void failedUpgradeLeavesTheFileAsItWas();
    void failedConversionRunsAgainWhole();

private:
    // The helpers are outside the slots section on purpose: Qt Test would run a private slot
    // without parameters as a test.
    void open();
    void run(const QStringList &statements);
    void makeVersion0(bool withConsumerAggregates = true);
    void makeVersion1(bool withCollectionColumn = true);
    void makeVersion2(bool withTimeIndexes, bool withHourlyTable = true);
    // Must be the same file name that the database opens inside the directory it is given,
    // otherwise the helpers would prepare and inspect a different file.
    QString filePath() const { return dir->filePath(QStringLiteral("statistics.sqlite")); }
    SqliteFile file() const { return SqliteFile(filePath()); }
    // Read from the file on each call, never cached, so it shows what is really stored. A file in
    // which user_version was never set reads as 0.
    int version() const { return file().value(QStringLiteral("PRAGMA user_version")).toInt(); }

    // Members are destroyed in reverse order, so db goes first, before the volume, the clock and
    // the directory it was constructed with. Keep it last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    FixedVolume volume;
    std::unique_ptr<StatisticsDatabase> db;
};

void tst_StatisticsUpgrade::init()
{
    // Assigning the new directory destroys that of the previous test and removes its files, which
    // is why cleanup() has closed the database by then.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    clock = std::make_unique<ManualClock>(now);
}

void tst_StatisticsUpgrade::cleanup()
{
    // Closes the database before the next init() replaces the clock and the directory it was built
    // on.
    db.reset();
}

void tst_StatisticsUpgrade::open()
{
    // The reset is needed although the next line assigns db anyway: make_unique would construct
    // the new database first, and two of them would have the same file open for a moment.
    db.reset();
    db = std::make_unique<StatisticsDatabase>(dir->path(), nullptr, *clock, volume);
}

// Runs the statements in order on one connection and stops at the first that fails, naming it in
// the message. QVERIFY2 returns only from this function: the test is marked as failed, but the
// caller carries on with its next line.
void tst_StatisticsUpgrade::run(const QStringList &statements)
{
    const SqliteFile sql = file();
    for (const QString &statement : statements)
        QVERIFY2(sql.exec(statement), qPrintable(statement));
}

// The oldest layout: device descriptors and one pair of tables per device kind.
//   zone 1: lamp 1 (address 5) with aggregate and minute rows, lamp 2 (address 6) with
//           minute rows only, a contactor (address 7);
//   zone 2: a light sensor (address 8), a meter (address 9) and a light sensor (address 10)
//           that has minute rows only.
void tst_StatisticsUpgrade::makeVersion0(bool withConsumerAggregates)
{
    // No statement here sets user_version. It stays at SQLite's default of 0, and that is the
    // version the upgrade finds.
    QStringList sql{
        "CREATE TABLE DeviceDescriptors (id INTEGER PRIMARY KEY NOT NULL, device_uid TEXT,"
        " zone_uid TEXT, address INTEGER)",
        "CREATE INDEX DeviceDescriptors_id_index ON DeviceDescriptors (id)",
        "CREATE INDEX DeviceDescriptors_address_index ON DeviceDescriptors (address)",
    };
    // The first number is the device_id that the rows further down refer to; the last is the
    // address, which the test later expects as the description of the device's alias.
    const QList<std::tuple<int, QUuid, QUuid, int>> devices{
        {1, lamp1, zone1, 5},  {2, lamp2, zone1, 6},  {3, contactor, zone1, 7},
        {4, sensor, zone2, 8}, {5, meter, zone2, 9}, {6, lateSensor, zone2, 10}};
    for (const auto &[id, device, zone, address] : devices) {
        sql << QStringLiteral("INSERT INTO DeviceDescriptors VALUES (%1, '%2', '%3', %4)")
                        .arg(id)
                        .arg(text(device), text(zone))
                        .arg(address);
    }
    // Without the consumer aggregate table the conversion cannot finish. The tests for a failed
    // upgrade use that, and one of them creates the table later to let the conversion succeed.
    for (const char *table : oldKindTables) {
        const QString name = QLatin1String(table);
        if (!withConsumerAggregates && name == QLatin1String("ConsumerHourlyStatistics"))
            continue;
        // The default serves the two level sensor tables; the other three kinds replace it below.
        QString columns = QStringLiteral("value REAL");
        if (name.startsWith(QLatin1String("Consumer")))
            columns = QStringLiteral("power INTEGER");
        else if (name.startsWith(QLatin1String("Trigger")))
            columns = QStringLiteral("state BOOLEAN");
        else if (name.startsWith(QLatin1String("Meter")))
            columns = meterReadings().join(QStringLiteral(" REAL, ")) + QStringLiteral(" REAL");
        // arg() replaces every occurrence of %1, so the table name appears in the index names as
        // well.
        sql << QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY NOT NULL,"
                              " device_id INTEGER NOT NULL, time INTEGER NOT NULL, %2)")
                        .arg(name, columns)
            << QStringLiteral("CREATE INDEX %1_id_index ON %1 (id)").arg(name)
            << QStringLiteral("CREATE INDEX %1_device_id_index ON %1 (device_id)").arg(name)
            << QStringLiteral("CREATE INDEX %1_device_time_index ON %1 (device_id, time)").arg(name);
    }
    // Gives a time as SQL text, counted from 10:00. For example at(1, 10'000) is 10:01:10 and
    // at(3, 59'999) is one millisecond before 10:04. The odd milliseconds show whether the upgrade
    // cuts times down and does not round them.
    const auto at = [](int minutes, int msecs) {
        return QString::number(ms(t0.addSecs(60 * minutes).addMSecs(msecs)));
    };
    // At 10:20:13.5, so the converted row is expected at 10:20:00. Only lamp 1 gets an aggregate
    // row.
    if (withConsumerAggregates)
        sql << "INSERT INTO ConsumerHourlyStatistics (device_id, time, power) VALUES (1, "
                        + at(20, 13'500) + ", 50)";
    // Aggregate readings run from 1 to 12 and minute readings from 101 to 112, so a row copied to
    // the wrong table or a swapped column shows up at once.
    QStringList meterMinute, meterHourly;
    for (int i = 1; i <= 12; ++i) {
        meterHourly << QString::number(i);
        meterMinute << QString::number(100 + i);
    }
    // The first two consumer rows, 10 at 10:01:10 and 20 at 10:01:40, come from two lamps of zone
    // 1 within the same minute and must end as one value. With the 30 at 10:02 that leaves two
    // converted entries out of three rows.
    sql << "INSERT INTO ConsumerStatistics (device_id, time, power) VALUES (1, " + at(1, 10'000)
                    + ", 10), (2, " + at(1, 40'000) + ", 20), (2, " + at(2, 0) + ", 30)"
        << "INSERT INTO TriggerHourlyStatistics (device_id, time, state) VALUES (3, "
                    + at(20, 0) + ", 1)"
        << "INSERT INTO TriggerStatistics (device_id, time, state) VALUES (3, " + at(3, 59'999)
                    + ", 0)"
        << "INSERT INTO LevelSensorHourlyStatistics (device_id, time, value) VALUES (4, "
                    + at(20, 1'500) + ", 123.5)"
        << "INSERT INTO LevelSensorStatistics (device_id, time, value) VALUES (4, " + at(5, 0)
                    + ", 100.25), (6, " + at(6, 0) + ", 7)"
        << "INSERT INTO MeterHourlyStatistics (device_id, time, " + meterColumnList()
                    + ") VALUES (5, " + at(20, 0) + ", " + meterHourly.join(u',') + ")"
        << "INSERT INTO MeterStatistics (device_id, time, " + meterColumnList() + ") VALUES (5, "
                    + at(7, 0) + ", " + meterMinute.join(u',') + ")";
    run(sql);
}

// One entity table whose rows may share the series of another row (collection_id); the
// schema text is not in compact form, as older writers stored it.
void tst_StatisticsUpgrade::makeVersion1(bool withCollectionColumn)
{
    // The space after the comma is what makes this schema differ from the compact form. The quotes
    // make SQLite store it as text; the upgrade has to turn it into a blob.
    const QString lampText = QStringLiteral("'[[\"power\", \"int\"]]'");
    const QString meterText = QLatin1Char('\'')
            + QString::fromUtf8(StatisticsDatabase::schemaToJson(meterSchema())) + QLatin1Char('\'');
    // Thirteen values, 230.0 to 242.0, one for each reading of the current meter schema. The test
    // later looks for 242 as the last one.
    QVariantList meterValues;
    for (int i = 0; i < 13; ++i)
        meterValues << 230.0 + i;
    const QString meterBlob = blobLiteral(StatisticsDatabase::encodeBlob(meterSchema(), meterValues));
    QStringList sql{
        withCollectionColumn
                ? "CREATE TABLE Entities (id INTEGER PRIMARY KEY NOT NULL, uid BLOB NOT NULL,"
                  " type TEXT NOT NULL, collection_id INTEGER, blob_schema TEXT)"
                : "CREATE TABLE Entities (id INTEGER PRIMARY KEY NOT NULL, uid BLOB NOT NULL,"
                  " type TEXT NOT NULL, blob_schema TEXT)",
        "CREATE INDEX Entities_uid_index ON Entities (uid)",
        "CREATE INDEX Entities_uid_type_index ON Entities (uid, type)",
        "CREATE TABLE Entries (id INTEGER PRIMARY KEY NOT NULL, entity_id INTEGER NOT NULL,"
        " time INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP, data BLOB NOT NULL)",
        "CREATE TABLE HourlyEntries (id INTEGER PRIMARY KEY NOT NULL, entity_id INTEGER NOT NULL,"
        " time INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP, data BLOB NOT NULL)",
        "CREATE INDEX Entries_time_index ON Entries (time)",
        "CREATE INDEX HourlyEntries_time_index ON HourlyEntries (time)",
    };
    if (withCollectionColumn) {
        // Row 2, lamp 1, points with collection_id at row 1, the zone. It has no entries of its
        // own, so everything read for lamp 1 must come from entity 1.
        sql << QStringLiteral("INSERT INTO Entities VALUES (1, %1, 'Lamp.qml', NULL, %2),"
                              " (2, %3, 'Lamp.qml', 1, %2), (3, %4, 'ElectricMeter.qml', NULL, %5)")
                        .arg(blobLiteral(zone1.toRfc4122()), lampText,
                             blobLiteral(lamp1.toRfc4122()), blobLiteral(meter.toRfc4122()),
                             meterText);
    } else {
        sql << QStringLiteral("INSERT INTO Entities VALUES (1, %1, 'Lamp.qml', %2)")
                        .arg(blobLiteral(zone1.toRfc4122()), lampText);
    }
    // Lamp values are 32-bit integers with the lowest byte first: 0a000000 is 10 and 0b000000 is
    // 11. The two aggregate rows, 0x32 = 50 and 0x33 = 51, share the time 10:20 so that the
    // upgrade has a duplicate to remove.
    sql << QStringLiteral("INSERT INTO Entries (entity_id, time, data) VALUES"
                          " (1, %1, x'0a000000'), (1, %2, x'0b000000'), (3, %1, %3)")
                    .arg(ms(t0.addSecs(60)))
                    .arg(ms(t0.addSecs(120)))
                    .arg(meterBlob)
        << QStringLiteral("INSERT INTO HourlyEntries (entity_id, time, data) VALUES"
                          " (1, %1, x'32000000'), (1, %1, x'33000000')")
                    .arg(ms(t0.addSecs(1200)))
        << "PRAGMA user_version = 1";
    run(sql);
}

// The entity and alias tables of today, with or without the composite time indexes.
void tst_StatisticsUpgrade::makeVersion2(bool withTimeIndexes, bool withHourlyTable)
{
    QStringList sql{
        "CREATE TABLE Entities (id INTEGER PRIMARY KEY NOT NULL, type TEXT NOT NULL,"
        " blob_schema TEXT)",
        "CREATE INDEX Entities_type_index ON Entities (type)",
        "CREATE TABLE EntityAliases (id INTEGER PRIMARY KEY NOT NULL, uid BLOB NOT NULL,"
        " description TEXT NOT NULL, entity_id INTEGER NOT NULL,"
        " FOREIGN KEY (entity_id) REFERENCES Entities (id) ON DELETE CASCADE,"
        " UNIQUE (uid, entity_id))",
        "CREATE INDEX EntityAliases_uid_index ON EntityAliases (uid)",
        "CREATE VIEW EntityFullView AS SELECT EntityAliases.uid AS uid, Entities.type AS type,"
        " Entities.blob_schema AS blob_schema, EntityAliases.description AS description,"
        " EntityAliases.entity_id AS entity_id, EntityAliases.id AS alias_id FROM EntityAliases"
        " LEFT JOIN Entities ON Entities.id = EntityAliases.entity_id",
        "CREATE TABLE Entries (id INTEGER PRIMARY KEY NOT NULL, entity_id INTEGER NOT NULL,"
        " time INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP, data BLOB NOT NULL,"
        " FOREIGN KEY (entity_id) REFERENCES Entities (id) ON DELETE CASCADE)",
        "CREATE INDEX Entries_time_index ON Entries (time)",
        "CREATE INDEX Entries_entity_id_index ON Entries (entity_id)",
    };
    // The file without the aggregate table is the failing input for version 2: the upgrade cannot
    // index a table that does not exist.
    if (withHourlyTable) {
        sql << "CREATE TABLE HourlyEntries (id INTEGER PRIMARY KEY NOT NULL,"
               " entity_id INTEGER NOT NULL, time INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP,"
               " data BLOB NOT NULL,"
               " FOREIGN KEY (entity_id) REFERENCES Entities (id) ON DELETE CASCADE)"
            << "CREATE INDEX HourlyEntries_time_index ON HourlyEntries (time)"
            << "CREATE INDEX HourlyEntries_entity_id_index ON HourlyEntries (entity_id)";
    }
    // These two indexes are all that separates a version 3 file from a version 2 file here, and
    // the same flag selects the number stored at the end.
    if (withTimeIndexes) {
        sql << "CREATE INDEX Entries_entity_id_time_index ON Entries (entity_id, time)";
        if (withHourlyTable)
            sql << "CREATE INDEX HourlyEntries_entity_id_time_index ON HourlyEntries"
                   " (entity_id, time)";
    }
    // Here the schema is a blob from schemaToJson(), the form in which the database itself looks
    // for it, and not text as in version 1.
    sql << QStringLiteral("INSERT INTO Entities VALUES (1, 'Lamp.qml', %1)")
                    .arg(blobLiteral(StatisticsDatabase::schemaToJson(lampSchema())))
        << QStringLiteral("INSERT INTO EntityAliases VALUES (1, %1, 'Hall', 1)")
                    .arg(blobLiteral(zone1.toRfc4122()))
        << QStringLiteral("INSERT INTO Entries (entity_id, time, data) VALUES (1, %1, x'0c000000')")
                    .arg(ms(t0));
    if (withHourlyTable) {
        // Ids are given explicitly because the test checks which ones survive: 1 and 2 share
        // 10:00, 3 and 4 share 10:20, and 5 is alone at 10:40.
        sql << QStringLiteral("INSERT INTO HourlyEntries (id, entity_id, time, data) VALUES"
                              " (1, 1, %1, x'01000000'), (2, 1, %1, x'02000000'),"
                              " (3, 1, %2, x'03000000'), (4, 1, %2, x'04000000'),"
                              " (5, 1, %3, x'05000000')")
                        .arg(ms(t0))
                        .arg(ms(t0.addSecs(1200)))
                        .arg(ms(t0.addSecs(2400)));
    }
    // Set last, once the tables and rows of that version are in place.
    // currentOrNewerFileIsOnlyTrimmed() overwrites it with its own number.
    sql << QStringLiteral("PRAGMA user_version = %1").arg(withTimeIndexes ? 3 : 2);
    run(sql);
}

void tst_StatisticsUpgrade::newFile()
{
    // A new file also reads as version 0, so it enters the conversion of the per-kind tables and
    // leaves it when it finds none. ignoreMessage() also fails the test if the message never
    // comes, so these two lines check that path.
    QTest::ignoreMessage(QtDebugMsg, "Trying to convert old database");
    QTest::ignoreMessage(QtDebugMsg, "Old database tables not found, skipping conversion");
    open();
    QCOMPARE(version(), 4);
    // The version number alone would not prove that the tables exist; registering a series and
    // writing a row to it does.
    QVERIFY(db->logEntity(zone1, lampType, lampSchema(), QStringLiteral("Hall")));
    QVERIFY(db->log(zone1, lampType, lampSchema(), t0, {{QStringLiteral("power"), 3}},
                    StatisticsDatabase::Minute));
}

void tst_StatisticsUpgrade::perKindTablesAreConverted()
{
    makeVersion0();
    // Zone 2 has neither a lamp nor a contactor, yet counts here: both zones get a series of each
    // kind. The texts are compared whole, so a changed count fails the test.
    QTest::ignoreMessage(QtDebugMsg, "Created zone entities for lamps and contactors: 2 each");
    QTest::ignoreMessage(QtDebugMsg, "Created lamp entities: 1");
    QTest::ignoreMessage(QtDebugMsg, "Created contactor16 entities: 1");
    QTest::ignoreMessage(QtDebugMsg, "Created light sensor entities: 2");
    QTest::ignoreMessage(QtDebugMsg, "Created meter entities: 1");
    QTest::ignoreMessage(QtDebugMsg, "Consumer minute data converted, inserted 2 entries");
    open();
    QCOMPARE(version(), 4);

    const SqliteFile sql = file();
    // The older tables and their indexes are gone.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE"
                                      " '%Statistics%' OR name LIKE 'DeviceDescriptors%'"))
                     .toInt(),
             0);
    // Every converted row belongs to an entity.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM Entries WHERE entity_id NOT IN"
                                      " (SELECT id FROM Entities)"))
                     .toInt(),
             0);
    // Seven is two zones with two series each, plus two light sensors and one meter. Lamp 1 and
    // the contactor add none, as they share the series of their zone.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM Entities")).toInt(), 7);

    // Aliases: both zones' lamp and contactor series, lamp 1 and the contactor bound to
    // their zone's series, the sensors and the meter with series of their own.
    QStringList aliases;
    // The view is read without an order, so both this list and the expected one are sorted before
    // they are compared.
    for (const QVariantList &row : sql.rows(QStringLiteral(
                 "SELECT uid, type, description, entity_id FROM EntityFullView"))) {
        aliases << QStringLiteral("%1 %2 %3")
                           .arg(QUuid::fromRfc4122(row.at(0).toByteArray()).toString(),
                                row.at(1).toString(), row.at(2).toString());
    }
    aliases.sort();
    // Lamp 2 is absent: it has minute rows but no aggregate row, and gets no alias. The light
    // sensor at address 10 also has minute rows only, yet does get its own series.
    QStringList expected{
        text(zone1) + " Lamp.qml LampZone",
        text(zone1) + " Contactor16.qml Contactor16Zone",
        text(zone2) + " Lamp.qml LampZone",
        text(zone2) + " Contactor16.qml Contactor16Zone",
        text(lamp1) + " Lamp.qml 5",
        text(contactor) + " Contactor16.qml 7",
        text(sensor) + " PollingLightSensor.qml 8",
        text(lateSensor) + " PollingLightSensor.qml 10",
        text(meter) + " ElectricMeter.qml 9",
    };
    expected.sort();
    QCOMPARE(aliases, expected);
    // Leaving out the zone's contactor alias keeps two aliases, the zone's lamp series and lamp 1.
    // One distinct entity id means that both name the same series.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(DISTINCT entity_id) FROM EntityAliases"
                                      " WHERE uid IN (%1, %2) AND description != 'Contactor16Zone'")
                               .arg(blobLiteral(zone1.toRfc4122()), blobLiteral(lamp1.toRfc4122())))
                     .toInt(),
             1);

    const QDateTime from = t0.addDays(-1), to = t0.addDays(1);
    // Returns the first item, or an empty one if nothing was found. Calling front() on an empty
    // result would be undefined, and the checks for lamp 2 and zone 2 expect no values.
    const auto series = [&](const QUuid &uid, const QString &type, StatisticsDatabase::LogType logType) {
        const Model::Statistics result = db->get(uid, type, from, to, logType);
        return result.items.empty() ? Model::Statistics::Item() : result.items.front();
    };

    // Lamps: one value per zone and minute, times cut to the whole minute; lamp 1 reads
    // its zone's series.
    const auto zoneLamps = series(zone1, lampType, StatisticsDatabase::Minute);
    QCOMPARE(zoneLamps.values.size(), size_t(2));
    QCOMPARE(zoneLamps.values.at(0).time(), t0.addSecs(60));
    // Both lamps had a value at 10:01, and the test does not settle which one survives, so either
    // is accepted as long as there is only one.
    QVERIFY(zoneLamps.values.at(0).valueList() == QVariantList{10}
            || zoneLamps.values.at(0).valueList() == QVariantList{20});
    QCOMPARE(zoneLamps.values.at(1), Model::Statistics::Sample(t0.addSecs(120), {30}));
    QCOMPARE(series(lamp1, lampType, StatisticsDatabase::Minute).values, zoneLamps.values);
    // The row written at 10:20:13.5 reads back at 10:20:00, the start of its minute.
    QCOMPARE(series(lamp1, lampType, StatisticsDatabase::Hourly).values,
             (std::vector<Model::Statistics::Sample>{{t0.addSecs(1200), {50}}}));
    // Lamp 2 has no alias to read through, though its 30 at 10:02 lives on in the zone's series.
    QVERIFY(series(lamp2, lampType, StatisticsDatabase::Minute).values.empty());
    QVERIFY(series(zone2, lampType, StatisticsDatabase::Minute).values.empty());

    // Written at 10:03:59.999 and expected at 10:03:00; rounding would have moved it to 10:04. The
    // stored 0 and 1 come back as booleans.
    QCOMPARE(series(contactor, contactorType, StatisticsDatabase::Minute).values,
             (std::vector<Model::Statistics::Sample>{{t0.addSecs(180), {false}}}));
    QCOMPARE(series(zone1, contactorType, StatisticsDatabase::Hourly).values,
             (std::vector<Model::Statistics::Sample>{{t0.addSecs(1200), {true}}}));

    // Sensors and meters: times cut to the whole second.
    QCOMPARE(series(sensor, sensorType, StatisticsDatabase::Hourly).values,
             (std::vector<Model::Statistics::Sample>{{t0.addSecs(1201), {123.5}}}));
    // Values such as 100.25 and 123.5 are exact in binary, so they can be compared without a
    // tolerance.
    QCOMPARE(series(sensor, sensorType, StatisticsDatabase::Minute).values,
             (std::vector<Model::Statistics::Sample>{{t0.addSecs(300), {100.25}}}));
    QCOMPARE(series(lateSensor, sensorType, StatisticsDatabase::Minute).values,
             (std::vector<Model::Statistics::Sample>{{t0.addSecs(360), {7.0}}}));

    QList<double> hourlyReadings, minuteReadings;
    for (int i = 1; i <= 12; ++i) {
        hourlyReadings << i;
        minuteReadings << 100 + i;
    }
    // The old tables have twelve readings and the current schema thirteen. The added one,
    // power_accum, comes last and is expected to be 0 for converted rows.
    hourlyReadings << 0;
    minuteReadings << 0;
    const auto meterHourly = series(meter, meterType, StatisticsDatabase::Hourly);
    QCOMPARE(meterHourly.schema.last(), QStringLiteral("power_accum"));
    QCOMPARE(meterHourly.values.size(), size_t(1));
    QCOMPARE(valuesOf(meterHourly.values.front()), hourlyReadings);
    const auto meterMinute = series(meter, meterType, StatisticsDatabase::Minute);
    QCOMPARE(meterMinute.values.size(), size_t(1));
    QCOMPARE(meterMinute.values.front().time(), t0.addSecs(420));
    QCOMPARE(valuesOf(meterMinute.values.front()), minuteReadings);

    // The collector finds the converted series under the kinds' schemas.
    QVERIFY(db->log(lamp1, lampType, lampSchema(), t0.addSecs(600), {{QStringLiteral("power"), 1}},
                    StatisticsDatabase::Minute));
    // The value was logged under lamp 1 and is counted under the zone: the two from the conversion
    // plus this one. A separate series for lamp 1 would have left the zone at two.
    QCOMPARE(series(zone1, lampType, StatisticsDatabase::Minute).values.size(), size_t(3));
}

void tst_StatisticsUpgrade::collectionsBecomeAliases()
{
    makeVersion1();
    open();
    QCOMPARE(version(), 4);
    const SqliteFile sql = file();
    // Entity 2 is gone, since it only pointed at entity 1. Ids 1 and 3 are not renumbered, because
    // the entry rows refer to them.
    QCOMPARE(sql.rows(QStringLiteral("SELECT id, type, typeof(blob_schema) FROM Entities ORDER BY id")),
             (QList<QVariantList>{{1, lampType, QStringLiteral("blob")},
                                  {3, meterType, QStringLiteral("blob")}}));
    // Version 1 stored no descriptions, so the aliases start with empty ones. Lamp 1 now names
    // entity 1 directly, where before it went through collection_id.
    QCOMPARE(sql.rows(QStringLiteral("SELECT uid, description, entity_id FROM EntityAliases"
                                     " ORDER BY entity_id, uid")),
             (QList<QVariantList>{{zone1.toRfc4122(), QString(), 1},
                                  {lamp1.toRfc4122(), QString(), 1},
                                  {meter.toRfc4122(), QString(), 3}}));
    // Both indexes covered the uid column of Entities, which has moved to the alias table.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN"
                                      " ('Entities_uid_index', 'Entities_uid_type_index')"))
                     .toInt(),
             0);
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN"
                                      " ('Entries_entity_id_time_index',"
                                      " 'HourlyEntries_entity_id_time_index')"))
                     .toInt(),
             2);

    // The rows keep their entity ids and read through either uid; the first of the two
    // aggregate rows of one time is kept.
    const QDateTime from = t0.addDays(-1), to = t0.addDays(1);
    const Model::Statistics lampMinutes = db->get(lamp1, lampType, from, to, StatisticsDatabase::Minute);
    QCOMPARE(lampMinutes.items.size(), size_t(1));
    QCOMPARE(lampMinutes.items.front().values,
             (std::vector<Model::Statistics::Sample>{{t0.addSecs(60), {10}},
                                                     {t0.addSecs(120), {11}}}));
    // Two rows were stored for 10:20, with 50 and then 51; the one with the lower id stays.
    QCOMPARE(db->get(zone1, lampType, from, to, StatisticsDatabase::Hourly).items.front().values,
             (std::vector<Model::Statistics::Sample>{{t0.addSecs(1200), {50}}}));
    // Reads by uid alone, without a type; the meter has a single series, so one item comes back.
    const Model::Statistics meterMinutes = db->get(meter, from, to, StatisticsDatabase::Minute);
    QCOMPARE(meterMinutes.items.size(), size_t(1));
    QCOMPARE(meterMinutes.items.front().values.front().valueList().last(), QVariant(242.0));

    // The schema was rewritten in compact form: registering the same series finds it.
    QVERIFY(db->logEntity(zone1, lampType, lampSchema(), QStringLiteral("Hall")));
    QVERIFY(db->logEntity(meter, meterType, meterSchema(), QStringLiteral("Meter")));
    // Still two entities after both calls. A higher count would mean that a stored schema was not
    // recognised and a second series was begun beside the old one.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM Entities")).toInt(), 2);
}

// The column tells whether the indexes exist beforehand. The version 3 row makes sure that the
// upgrade copes with indexes that are already there.
void tst_StatisticsUpgrade::timeIndexesAreAdded_data()
{
    QTest::addColumn<bool>("hadTimeIndexes");
    QTest::addRow("version 2") << false;
    QTest::addRow("version 3") << true;
}

void tst_StatisticsUpgrade::timeIndexesAreAdded()
{
    QFETCH(bool, hadTimeIndexes);
    makeVersion2(hadTimeIndexes);
    open();
    QCOMPARE(version(), 4);
    const SqliteFile sql = file();
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN"
                                      " ('Entries_entity_id_time_index',"
                                      " 'HourlyEntries_entity_id_time_index')"))
                     .toInt(),
             2);
    // Start and end are the same instant, so the row at 10:00 is found only if both ends of the
    // range are inclusive. The empty second argument does not narrow the result.
    const Model::Statistics result = db->get(QSet<QUuid>{zone1}, {}, t0, t0,
                                             StatisticsDatabase::Minute);
    QCOMPARE(result.items.size(), size_t(1));
    QCOMPARE(result.items.front().values,
             (std::vector<Model::Statistics::Sample>{{t0, {12}}}));
}

void tst_StatisticsUpgrade::duplicateAggregateRowsAreRemoved()
{
    // A version 3 file already has its time indexes, so the removal of duplicates is what is left
    // to observe between versions 3 and 4.
    makeVersion2(true);
    open();
    QCOMPARE(version(), 4);
    // Of each pair with the same entity and time the lower id stays: 1 out of 1 and 2, 3 out of 3
    // and 4. Row 5 has no twin and is untouched.
    QCOMPARE(file().rows(QStringLiteral("SELECT id FROM HourlyEntries ORDER BY id")),
             (QList<QVariantList>{{1}, {3}, {5}}));
}

void tst_StatisticsUpgrade::currentOrNewerFileIsOnlyTrimmed_data()
{
    QTest::addColumn<int>("storedVersion");
    QTest::addRow("current") << 4;
    QTest::addRow("newer") << 9;
}

void tst_StatisticsUpgrade::currentOrNewerFileIsOnlyTrimmed()
{
    QFETCH(int, storedVersion);
    // Builds a version 3 file and then only changes its number. The duplicates left in it would
    // vanish if an upgrade step ran by mistake.
    makeVersion2(true);
    // A minute row far older than any retention.
    run({QStringLiteral("INSERT INTO Entries (entity_id, time, data) VALUES (1, %1, x'00000000')")
                 .arg(ms(now.addYears(-1))),
         QStringLiteral("PRAGMA user_version = %1").arg(storedVersion)});
    // Taken after the setup and before opening, so any table, index or view that opening adds,
    // drops or redefines makes the comparison fail.
    const QList<QVariantList> before = layout(file());
    open();
    // A higher number must not be lowered: a file marked 9 still says 9 after this build has
    // opened it.
    QCOMPARE(version(), storedVersion);
    QCOMPARE(layout(file()), before);
    // No step ran: the duplicate aggregate rows are still there; trimming did run.
    QCOMPARE(file().value(QStringLiteral("SELECT count(*) FROM HourlyEntries")).toInt(), 5);
    // Two rows went in, one at 10:00 today and one a year old; only the recent one is left.
    QCOMPARE(file().value(QStringLiteral("SELECT count(*) FROM Entries")).toInt(), 1);
}

void tst_StatisticsUpgrade::failedUpgradeLeavesTheFileAsItWas_data()
{
    // Each row names a file whose upgrade stops at a different step because a table or column it
    // needs is absent.
    QTest::addColumn<int>("storedVersion");
    QTest::addRow("per-kind tables, consumer aggregates missing") << 0;
    QTest::addRow("entity table without collection column") << 1;
    QTest::addRow("no aggregate table") << 2;
}

void tst_StatisticsUpgrade::failedUpgradeLeavesTheFileAsItWas()
{
    QFETCH(int, storedVersion);
    if (storedVersion == 0)
        makeVersion0(false);
    else if (storedVersion == 1)
        makeVersion1(false);
    else
        makeVersion2(false, false);
    const QList<QVariantList> before = layout(file());
    // Picks a table that holds rows in the layout at hand, so that the data is compared as well as
    // the schema.
    const QList<QVariantList> entries = file().rows(QStringLiteral(
            "SELECT * FROM %1").arg(storedVersion == 0 ? "ConsumerStatistics" : "Entries"));
    // Guards the later comparisons: two empty lists would be equal and prove nothing.
    QVERIFY(!entries.isEmpty());

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("the statistics database could not be upgraded"));
    open();
    // Together with the layout check this shows that the upgrade is all or nothing: neither the
    // version number nor a table or index made before the failing step may remain.
    QCOMPARE(version(), storedVersion);
    QCOMPARE(layout(file()), before);
    QCOMPARE(file().rows(QStringLiteral("SELECT * FROM %1")
                                 .arg(storedVersion == 0 ? "ConsumerStatistics" : "Entries")),
             entries);

    // Nothing is written into a layout this build does not know.
    const StatisticsDatabase::BlobSchema schema{{QStringLiteral("power"),
                                                 StatisticsDatabase::Data::Int}};
    QVERIFY(!db->isWritable());
    // One ignoreMessage() call accounts for one message, so the expectation is repeated ahead of
    // each of the three writes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses the write"));
    QVERIFY(!db->logEntity(lamp1, lampType, schema, QString()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses the write"));
    QVERIFY(!db->log(zone1, lampType, schema, now, {{QStringLiteral("power"), 50}},
                     StatisticsDatabase::Minute));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses the write"));
    QVERIFY(!db->log({{zone1, lampType, schema, now, {{QStringLiteral("power"), 50}}}},
                     StatisticsDatabase::Minute));
    // Closes the database before the last comparison, so that anything written on closing would be
    // noticed too.
    db.reset();
    QCOMPARE(layout(file()), before);
    QCOMPARE(file().rows(QStringLiteral("SELECT * FROM %1")
                                 .arg(storedVersion == 0 ? "ConsumerStatistics" : "Entries")),
             entries);
}

// A conversion that stopped part-way must not leave a half-made entity map behind: once the
// cause is gone, the next opening converts everything.
void tst_StatisticsUpgrade::failedConversionRunsAgainWhole()
{
    // First opening: the conversion fails for want of the consumer aggregate table, and the file
    // must still be at version 0 afterwards.
    makeVersion0(false);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("the statistics database could not be upgraded"));
    open();
    db.reset();
    QCOMPARE(version(), 0);

    // The table comes back empty, which is enough for the conversion to pass but leaves lamp 1
    // without an aggregate row.
    run({"CREATE TABLE ConsumerHourlyStatistics (id INTEGER PRIMARY KEY NOT NULL,"
         " device_id INTEGER NOT NULL, time INTEGER NOT NULL, power INTEGER)"});
    open();
    QCOMPARE(version(), 4);
    const SqliteFile sql = file();
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM Entities")).toInt(), 7);
    // One alias fewer than the nine in perKindTablesAreConverted(): with no aggregate row, lamp 1
    // gets none. The seven entities are unchanged, and a remnant of the first attempt would raise
    // either count.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM EntityAliases")).toInt(), 8);
    const Model::Statistics lamps = db->get(zone1, lampType, t0, t0.addSecs(600),
                                            StatisticsDatabase::Minute);
    // The minute rows still reach the zone's series: one value for 10:01 and one for 10:02.
    QCOMPARE(lamps.valueCount(), qint64(2));
}

// The class with Q_OBJECT is declared in this .cpp file, so the code that moc generates for it has
// to be included below.
TARVIK_TEST_MAIN(tst_StatisticsUpgrade)
#include "tst_statisticsupgrade.moc"
