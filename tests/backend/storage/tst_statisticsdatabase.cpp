// The statistics database of one server instance: entity registration, writing, retention
// and reading series back.
#include "agedentries.h"
#include "manualclock.h"
#include "sqlitefile.h"
#include "statisticstestutils.h"
#include "tarviktest.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

using namespace StatisticsTest;
using Item = StatisticsDatabase::LogItem;

namespace {

// Local time, since no time spec is given. The manual clock of each test is set to it, and test
// times are counted in minutes from it.
const QDateTime start(QDate(2025, 3, 10), QTime(12, 0));

const QUuid zone = QUuid::fromString(QStringLiteral("{1a000000-0000-4000-8000-000000000001}"));
const QUuid lamp = QUuid::fromString(QStringLiteral("{2b000000-0000-4000-8000-000000000002}"));
const QUuid meter = QUuid::fromString(QStringLiteral("{3c000000-0000-4000-8000-000000000003}"));
// Not part of `registerSite()`, so it is an unknown uid wherever a test does not register it
// itself.
const QUuid stranger = QUuid::fromString(QStringLiteral("{4d000000-0000-4000-8000-000000000004}"));

const QString lampType = QStringLiteral("Lamp.qml");
const QString meterType = QStringLiteral("ElectricMeter.qml");
const QString contactorType = QStringLiteral("Contactor16.qml");

// Negative numbers give times before `start`.
QDateTime minute(int n)
{
    return start.addSecs(60 * qint64(n));
}

// One lamp sample, `at` minutes after `start`. The type and schema are part of the item because an
// entity is found by uid, type and schema together.
Item lampItem(const QUuid &uid, int at, int power)
{
    return {uid, lampType, lampSchema(), minute(at), {{QStringLiteral("power"), power}}};
}

// Gives every field of the meter schema the same value, so the map always fits that schema.
QVariantMap meterValues(double base)
{
    QVariantMap values;
    for (const auto &field : meterSchema())
        values.insert(field.first, base);
    return values;
}

// Times of a series' samples as minute numbers after `start`, and their first values.
QList<int> minutesOf(const Model::Statistics::Item &series)
{
    QList<int> minutes;
    // The division drops seconds, so samples within one minute get the same number.
    for (const auto &sample : series.values)
        minutes << int(start.secsTo(sample.time()) / 60);
    return minutes;
}

QVariantList firstValuesOf(const Model::Statistics::Item &series)
{
    QVariantList values;
    // Field 0 is `power` for lamp series.
    for (const auto &sample : series.values)
        values << sample.value(0);
    return values;
}

// Names the three `get` overloads, so that one data table can run the same check through each.
// `read()` turns the value into the call.
enum class Reader { Set, Uid, UidAndType };

} // namespace

Q_DECLARE_METATYPE(Reader)

class tst_StatisticsDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newFileLayout();
    void entityRegistration();
    void aliasOfAnotherUidsSeries();
    void lookupUidWithoutEntityMakesANewOne();
    void entityIdsAreCached();

    void batchWrites_data();
    void batchWrites();
    void replaceKeepsTheFirstRowId();
    void singleValueWrites();
    void unknownLogTypeWritesNothing_data();
    void unknownLogTypeWritesNothing();

    void retentionByVolume_data();
    void retentionByVolume();
    void trimmingKeepsRowsByVolume_data();
    void trimmingKeepsRowsByVolume();
    void trimmingFollowsTheClock();
    void trimDeletesOnlyWhatBothClocksCallOld_data();
    void trimDeletesOnlyWhatBothClocksCallOld();
    void fileFigures();

    void rangeBoundsAreIncluded_data();
    void rangeBoundsAreIncluded();
    void aggregateRowsForEveryNonZeroLogType_data();
    void aggregateRowsForEveryNonZeroLogType();
    void rowsDenserOrSparserThanTheirInterval_data();
    void rowsDenserOrSparserThanTheirInterval();
    void setReaderFilters_data();
    void setReaderFilters();
    void setReaderStopsPastItsSampleLimit_data();
    void setReaderStopsPastItsSampleLimit();
    void setReaderReadsSharedEntityOnce();
    void setReaderJoinsSeriesOfChangedFieldTypes();
    void uidReaderGivesOneSeriesPerType();
    void uidAndTypeReader();
    void samplesAreLocalTimes();
    void readersDoNotWaitForAnOpenWrite();
    void readersRunInOtherThreads();
    void unreadableStoreIsReported_data();
    void unreadableStoreIsReported();
    void timeframe();
    void unreadableTimeframeIsReported_data();
    void unreadableTimeframeIsReported();

private:
    // Opens the database in `dir` anew, which tests also use as a restart: the file stays, while
    // whatever the object held in memory is gone.
    void open();
    void registerSite();
    QString filePath() const { return dir->filePath(QStringLiteral("statistics.sqlite")); }
    // Opens the file next to the object under test, to check or change rows without going through
    // its code.
    SqliteFile file() const { return SqliteFile(filePath()); }
    Model::Statistics read(Reader reader, const QUuid &uid, const QString &type,
                           const QDateTime &from, const QDateTime &to,
                           StatisticsDatabase::LogType logType = StatisticsDatabase::Minute,
                           bool *ok = nullptr) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    FixedVolume volume;
    // Declared last and so destroyed first: the database goes on asking `clock` and `volume` after
    // it was constructed, which is also why tests can change either while it is open.
    std::unique_ptr<StatisticsDatabase> db;
};

void tst_StatisticsDatabase::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    clock = std::make_unique<ManualClock>(start);
    // A large volume with plenty of room, where rows are kept longest. Tests about trimming set
    // smaller figures themselves.
    volume.set({100 * GiB, 50 * GiB, 51 * GiB});
    open();
}

// Closes the database while its directory and clock still exist; the next `init()` replaces both
// before it opens a new one.
void tst_StatisticsDatabase::cleanup()
{
    db.reset();
}

void tst_StatisticsDatabase::open()
{
    // Without this the old object would still be open while the new one is constructed on the same
    // file, since the assignment destroys it only afterwards.
    db.reset();
    db = std::make_unique<StatisticsDatabase>(dir->path(), nullptr, *clock, volume);
}

// A zone with one lamp bound to its lamp series, and a meter with a series of its own.
void tst_StatisticsDatabase::registerSite()
{
    QVERIFY(db->logEntity(zone, lampType, lampSchema(), QStringLiteral("Hall")));
    // In the form with two uids the first names whose series to look up and the second is the one
    // to bind to it. The lamp gets an alias of the zone's entity here, so rows written for either
    // land in one series.
    QVERIFY(db->logEntity(zone, lamp, lampType, lampSchema(), QStringLiteral("Hall lamp")));
    QVERIFY(db->logEntity(meter, meterType, meterSchema(), QStringLiteral("Main meter")));
}

// `type` has no effect for `Reader::Uid`, whose overload takes none. The set reader is given sets
// of one element and -1, meaning no sample limit.
Model::Statistics tst_StatisticsDatabase::read(Reader reader, const QUuid &uid,
                                               const QString &type, const QDateTime &from,
                                               const QDateTime &to,
                                               StatisticsDatabase::LogType logType,
                                               bool *ok) const
{
    switch (reader) {
    case Reader::Set:
        return db->get(QSet<QUuid>{uid}, QSet<QString>{type}, from, to, logType, -1, ok);
    case Reader::Uid:
        return db->get(uid, from, to, logType, ok);
    case Reader::UidAndType:
        break;
    }
    return db->get(uid, type, from, to, logType, ok);
}

// Fixes the schema version, the journal mode and the tables, indexes and view of a new file. Any
// change to the layout has to be made here as well.
void tst_StatisticsDatabase::newFileLayout()
{
    // Closed first, so what is read below is what the file itself keeps.
    db.reset();
    const SqliteFile sql = file();
    QCOMPARE(sql.value(QStringLiteral("PRAGMA user_version")).toInt(), 4);
    QCOMPARE(sql.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // Names starting with `sqlite_` belong to SQLite itself and are left out.
    const QList<QVariantList> objects = sql.rows(QStringLiteral(
            "SELECT type || ' ' || name FROM sqlite_master"
            " WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    QStringList names;
    for (const QVariantList &row : objects)
        names << row.first().toString();
    // Both lists are sorted by the same Qt comparison, so the order in which SQL returns or the
    // list below names them does not matter.
    names.sort();
    QStringList expected{
                            "index EntityAliases_uid_index",
                            "index Entities_type_index",
                            "index Entries_entity_id_index",
                            "index Entries_entity_id_time_index",
                            "index Entries_time_index",
                            "index HourlyEntries_entity_id_index",
                            "index HourlyEntries_entity_id_time_index",
                            "index HourlyEntries_time_index",
                            "table Entities",
                            "table EntityAliases",
                            "table Entries",
                            "table HourlyEntries",
                            "view EntityFullView",
                    };
    expected.sort();
    QCOMPARE(names, expected);
    // `table_info` works on views too. The columns are compared in order, so moving one counts as
    // a change.
    const QList<QVariantList> view = sql.rows(QStringLiteral("PRAGMA table_info(EntityFullView)"));
    QStringList columns;
    for (const QVariantList &row : view)
        columns << row.at(1).toString();
    QCOMPARE(columns, (QStringList{"uid", "type", "blob_schema", "description", "entity_id",
                                   "alias_id"}));
}

void tst_StatisticsDatabase::entityRegistration()
{
    QVERIFY(db->logEntity(lamp, lampType, lampSchema(), QStringLiteral("Lamp 1")));
    // Registering the same thing again succeeds and adds nothing.
    QVERIFY(db->logEntity(lamp, lampType, lampSchema(), QStringLiteral("Lamp 1")));
    // A new description is written into the existing alias row, which keeps its id 1, as the query
    // below shows.
    QVERIFY(db->logEntity(lamp, lampType, lampSchema(), QStringLiteral("Lamp 1, renamed")));
    const SqliteFile sql = file();
    QCOMPARE(sql.rows(QStringLiteral("SELECT id, type, blob_schema FROM Entities")),
             (QList<QVariantList>{{1, lampType, QByteArray(R"([["power","int"]])")}}));
    // The schema is stored as the bytes of its text, so lookups compare it exactly.
    QCOMPARE(sql.value(QStringLiteral("SELECT typeof(blob_schema) FROM Entities")).toString(),
             QStringLiteral("blob"));
    QCOMPARE(sql.rows(QStringLiteral("SELECT id, uid, description, entity_id FROM EntityAliases")),
             (QList<QVariantList>{{1, lamp.toRfc4122(), QStringLiteral("Lamp 1, renamed"), 1}}));

    // Another schema or type for the same uid is another entity; the older one stays.
    QVERIFY(db->logEntity(lamp, lampType, sensorSchema(), QStringLiteral("Lamp 1")));
    QVERIFY(db->logEntity(lamp, contactorType, lampSchema(), QStringLiteral("Lamp 1")));
    // The first registration plus one for the other schema and one for the other type; each of the
    // three has an alias of its own.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM Entities")).toInt(), 3);
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM EntityAliases")).toInt(), 3);
}

void tst_StatisticsDatabase::aliasOfAnotherUidsSeries()
{
    registerSite();
    QVERIFY(db->log({lampItem(zone, 0, 10), lampItem(lamp, 1, 20)}, StatisticsDatabase::Minute));
    const SqliteFile sql = file();
    // The zone's row and the lamp's row carry the same entity id.
    QCOMPARE(sql.value(QStringLiteral("SELECT count(DISTINCT entity_id) FROM Entries")).toInt(), 1);
    // Both uids read the one series.
    for (const QUuid &uid : {zone, lamp}) {
        const Model::Statistics series
                = db->get(uid, lampType, minute(0), minute(1), StatisticsDatabase::Minute);
        QCOMPARE(series.items.size(), size_t(1));
        // The series is reported under the uid that was asked for, not under the one that
        // registered it first.
        QCOMPARE(series.items.front().uid, uid);
        QCOMPARE(firstValuesOf(series.items.front()), (QVariantList{10, 20}));
    }
}

void tst_StatisticsDatabase::lookupUidWithoutEntityMakesANewOne()
{
    // The uid to look up has no entity, so the lamp gets a new one. The call still succeeds, and
    // no alias is made for the uid that was looked up.
    QVERIFY(db->logEntity(stranger, lamp, lampType, lampSchema(), QStringLiteral("Lamp")));
    const SqliteFile sql = file();
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM Entities")).toInt(), 1);
    QCOMPARE(sql.rows(QStringLiteral("SELECT uid FROM EntityAliases")),
             (QList<QVariantList>{{lamp.toRfc4122()}}));
}

void tst_StatisticsDatabase::entityIdsAreCached()
{
    registerSite();
    // This write puts the lamp's entity id into the cache that the next one relies on.
    QVERIFY(db->log({lampItem(lamp, 0, 1)}, StatisticsDatabase::Minute));
    // Once looked up, the series is found without the view: a lost alias row does not
    // stop the writes of a running collector.
    QVERIFY(file().exec(QStringLiteral("DELETE FROM EntityAliases")));
    QVERIFY(db->log({lampItem(lamp, 1, 2)}, StatisticsDatabase::Minute));
    QCOMPARE(file().value(QStringLiteral("SELECT count(*) FROM Entries")).toInt(), 2);
    // A fresh object has to look again and finds nothing.
    open();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not find ID for \\d+ of \\d+ statistics entities"));
    // A batch whose only item has no entity still counts as written: the result is true, and the
    // warning is the one sign that the row was dropped.
    QVERIFY(db->log({lampItem(lamp, 2, 3)}, StatisticsDatabase::Minute));
    QCOMPARE(file().value(QStringLiteral("SELECT count(*) FROM Entries")).toInt(), 2);
}

// The two problems end differently. A value that does not fit its schema fails the whole batch, so
// not even the good rows before it are stored. An item without an entity is skipped with a
// warning, the others are stored and the result is true.
void tst_StatisticsDatabase::batchWrites_data()
{
    QTest::addColumn<int>("logType");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("storedMinutes");
    for (const int logType : {0, 1}) {
        const char *table = logType == 0 ? "minute" : "aggregate";
        QTest::addRow("%s: all good", table) << logType << QString() << true << QList<int>{0, 1, 2};
        QTest::addRow("%s: value missing", table)
                << logType << QStringLiteral("value") << false << QList<int>{};
        QTest::addRow("%s: entity unknown", table)
                << logType << QStringLiteral("entity") << true << QList<int>{0, 2};
    }
}

void tst_StatisticsDatabase::batchWrites()
{
    QFETCH(int, logType);
    QFETCH(QString, problem);
    QFETCH(bool, ok);
    QFETCH(QList<int>, storedMinutes);
    registerSite();

    std::vector<Item> items{lampItem(lamp, 0, 1), lampItem(lamp, 1, 2), lampItem(lamp, 2, 3)};
    if (problem == QLatin1String("value")) {
        // `power` is missing, so the item encodes to a null blob, which the NOT NULL column
        // refuses. That gives two warnings, one from the encoder and one from the statement.
        items[1].values = {{QStringLiteral("level"), 2}};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Statistics Entity schema mismatch"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can not execute sql"));
    } else if (problem == QLatin1String("entity")) {
        items[1].uid = stranger;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not find ID for \\d+ of \\d+ statistics entities"));
    }
    const auto type = StatisticsDatabase::LogType(logType);
    // The warnings set up above are also required: the test fails if one of them does not come.
    QCOMPARE(db->log(items, type), ok);

    const Model::Statistics stored = db->get(lamp, lampType, minute(0), minute(2), type);
    QList<int> minutes;
    // Without stored rows the reader gives no series at all, so `front()` is only reached when
    // there is one.
    if (!stored.items.empty())
        minutes = minutesOf(stored.items.front());
    QCOMPARE(minutes, storedMinutes);
    // The other table is untouched.
    const auto other = StatisticsDatabase::LogType(1 - logType);
    QVERIFY(db->get(lamp, minute(0), minute(2), other).items.empty());
}

// `logOrReplace` overwrites the row with the same entity and time in place, where a delete and
// insert would give it a new id.
void tst_StatisticsDatabase::replaceKeepsTheFirstRowId()
{
    registerSite();
    const auto hourly = StatisticsDatabase::Hourly;
    // Lamp and zone share an entity, so these are rows 1 and 2 of one series, told apart by their
    // times.
    QVERIFY(db->logOrReplace({lampItem(lamp, 20, 5), lampItem(zone, 40, 6)}, hourly));
    // Same series and time as row 1: its data changes from 5 to 7 and its id stays 1.
    QVERIFY(db->logOrReplace({lampItem(lamp, 20, 7)}, hourly));
    // No row has this time yet, so the call inserts one, with id 3.
    QVERIFY(db->logOrReplace({lampItem(lamp, 60, 8)}, hourly));
    const QList<QVariantList> rows
            = file().rows(QStringLiteral("SELECT id, time, hex(data) FROM HourlyEntries ORDER BY id"));
    QCOMPARE(rows, (QList<QVariantList>{{1, minute(20).toMSecsSinceEpoch(), "07000000"},
                                        {2, minute(40).toMSecsSinceEpoch(), "06000000"},
                                        {3, minute(60).toMSecsSinceEpoch(), "08000000"}}));

    // Appending never replaces.
    QVERIFY(db->log({lampItem(lamp, 20, 9)}, hourly));
    // The fourth row has the same entity and time as row 1, so the table itself does not forbid
    // duplicates; only `logOrReplace` avoids them.
    QCOMPARE(file().value(QStringLiteral("SELECT count(*) FROM HourlyEntries")).toInt(), 4);
}

// Covers the overload that writes one sample, and then the static functions that build an entry
// and insert it through a client.
void tst_StatisticsDatabase::singleValueWrites()
{
    registerSite();
    QVERIFY(db->log(meter, meterType, meterSchema(), minute(3), meterValues(1.5),
                    StatisticsDatabase::Minute));
    QVERIFY(db->log(meter, meterType, meterSchema(), minute(20), meterValues(2.5),
                    StatisticsDatabase::Hourly));
    // An unknown uid makes a single write fail, whereas the batch form skips the item and returns
    // true.
    QVERIFY(!db->log(stranger, meterType, meterSchema(), minute(3), meterValues(1.5),
                     StatisticsDatabase::Minute));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Statistics Entity schema mismatch"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Can not execute sql"));
    // The map lacks all meter fields, so no blob can be made and the insert is refused.
    QVERIFY(!db->log(meter, meterType, meterSchema(), minute(4), {{QStringLiteral("x"), 1}},
                     StatisticsDatabase::Minute));

    const SqliteFile sql = file();
    // Thirteen doubles of 8 bytes.
    QCOMPARE(sql.value(QStringLiteral("SELECT length(data) FROM Entries")).toInt(), 104);
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM Entries")).toInt(), 1);
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM HourlyEntries")).toInt(), 1);

    // A connection of the test's own, since the functions below take the client from their caller.
    DbManager manager(QDir(dir->path()), QStringLiteral("statistics"), DbManager::Wal);
    DbManager::Client client = manager.open();
    const auto entityId = db->getEntityIdWithCache(client, meter, meterType, meterSchema());
    QVERIFY(entityId);
    const StatisticsDatabase::Entity entity{entityId, meterType, meterSchema()};
    // Without an entity id there is nothing a row could belong to, so no entry is made.
    QVERIFY(!StatisticsDatabase::makeEntry(StatisticsDatabase::Entity{{}, meterType, meterSchema()},
                                           minute(5), meterValues(1)));
    const auto entry = StatisticsDatabase::makeEntry(entity, minute(5), meterValues(3.5));
    QVERIFY(entry);
    // Each table holds one row from the writes above, so the new row gets id 2 in both. The
    // refused insert used up no id.
    QCOMPARE(StatisticsDatabase::insertEntry(client, *entry), qint64(2));
    QCOMPARE(StatisticsDatabase::insertHourlyEntry(client, *entry), qint64(2));
    // Index 12 is the last of the thirteen fields.
    QCOMPARE(StatisticsDatabase::decodeBlob(entity, entry->data).value(12), QVariant(3.5));
}

// Values on both sides of the two known log types, 0 and 1.
void tst_StatisticsDatabase::unknownLogTypeWritesNothing_data()
{
    QTest::addColumn<int>("logType");
    QTest::addRow("2") << 2;
    QTest::addRow("-1") << -1;
}

// Writing refuses an unknown log type in all three forms, even though reading with a non-zero one
// falls back to the aggregate rows.
void tst_StatisticsDatabase::unknownLogTypeWritesNothing()
{
    QFETCH(int, logType);
    registerSite();
    const auto type = StatisticsDatabase::LogType(logType);
    QVERIFY(!db->log({lampItem(lamp, 0, 1)}, type));
    QVERIFY(!db->logOrReplace({lampItem(lamp, 0, 1)}, type));
    QVERIFY(!db->log(lamp, lampType, lampSchema(), minute(0), {{QStringLiteral("power"), 1}}, type));
    const SqliteFile sql = file();
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM Entries")).toInt(), 0);
    QCOMPARE(sql.value(QStringLiteral("SELECT count(*) FROM HourlyEntries")).toInt(), 0);
}

// Months apply to minute rows, years to aggregate rows. There are three classes: up to 16 GiB in
// total, larger with at most 1 GiB free, and larger with more free than that.
void tst_StatisticsDatabase::retentionByVolume_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("years");
    QTest::addRow("small volume, nearly empty") << 16 * GiB << 15 * GiB << 3 << 2;
    // The bound belongs to the small class: exactly 16 GiB keeps 2 years of aggregates, one byte
    // more keeps 4.
    QTest::addRow("16 GiB exactly") << 16 * GiB << GiB << 3 << 2;
    QTest::addRow("one byte more, 1 GiB free") << 16 * GiB + 1 << GiB << 3 << 4;
    // Exactly 1 GiB free still counts as little. One byte more raises both periods, to 6 months
    // and 6 years.
    QTest::addRow("one byte more free") << 16 * GiB + 1 << GiB + 1 << 6 << 6;
    QTest::addRow("large volume, full") << 2000 * GiB << qint64(0) << 3 << 4;
    // Figures of zero land in the small class and so get its short periods.
    QTest::addRow("unknown volume") << qint64(0) << qint64(0) << 3 << 2;
}

void tst_StatisticsDatabase::retentionByVolume()
{
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(int, months);
    QFETCH(int, years);
    QCOMPARE(StatisticsDatabase::retentionFor({total, available, available}),
             (StatisticsDatabase::Retention{months, years}));
}

// The rows expected to stay follow from the retention classes. 8 GiB keeps 3 months and 2 years,
// 64 GiB with half a GiB free keeps 3 months and 4 years, and with 32 GiB free 6 months and 6
// years. The 7-month and 7-year rows are therefore gone in every case.
void tst_StatisticsDatabase::trimmingKeepsRowsByVolume_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<QStringList>("minuteRowsLeft");
    QTest::addColumn<QStringList>("aggregateRowsLeft");
    const QStringList minuteRows{"7 months", "5 months", "2 months"};
    const QStringList aggregateRows{"7 years", "5 years", "3 years", "1 year"};
    QTest::addRow("small volume") << 8 * GiB << 4 * GiB << QStringList{"2 months"}
                                  << QStringList{"1 year"};
    QTest::addRow("large volume, little space")
            << 64 * GiB << GiB / 2 << QStringList{"2 months"} << QStringList{"3 years", "1 year"};
    QTest::addRow("large volume") << 64 * GiB << 32 * GiB << QStringList{"5 months", "2 months"}
                                  << QStringList{"5 years", "3 years", "1 year"};
}

void tst_StatisticsDatabase::trimmingKeepsRowsByVolume()
{
    QFETCH(qint64, total);
    QFETCH(qint64, available);
    QFETCH(QStringList, minuteRowsLeft);
    QFETCH(QStringList, aggregateRowsLeft);
    registerSite();
    // One lamp value per age; the value names its age.
    const QList<std::pair<QString, QDateTime>> minuteAges{
        {"7 months", start.addMonths(-7)}, {"5 months", start.addMonths(-5)},
        {"2 months", start.addMonths(-2)}};
    const QList<std::pair<QString, QDateTime>> aggregateAges{
        {"7 years", start.addYears(-7)}, {"5 years", start.addYears(-5)},
        {"3 years", start.addYears(-3)}, {"1 year", start.addYears(-1)}};
    // Maps a row's stored time back to the name of its age, so that a failure lists ages and not
    // milliseconds.
    QHash<qint64, QString> names;
    const auto write = [&](const QList<std::pair<QString, QDateTime>> &ages,
                           StatisticsDatabase::LogType type) {
        std::vector<Item> items;
        for (const auto &[name, time] : ages) {
            items.push_back({lamp, lampType, lampSchema(), time, {{"power", 1}}});
            names.insert(time.toMSecsSinceEpoch(), name);
        }
        // Inside a lambda a failed check returns from the lambda only; the test function itself
        // goes on, though marked as failed.
        QVERIFY(db->log(items, type));
    };
    write(minuteAges, StatisticsDatabase::Minute);
    write(aggregateAges, StatisticsDatabase::Hourly);

    // Set after the rows were written and before the reopening, so the trimming there is the first
    // to see these figures.
    volume.set({total, available, available});
    open(); // trimming runs at every opening
    // Oldest row first, the order in which the data table lists the ages.
    const auto left = [&](const char *table) {
        QStringList rows;
        for (const QVariantList &row : file().rows(
                     QStringLiteral("SELECT time FROM %1 ORDER BY time").arg(QLatin1String(table))))
            rows << names.value(row.first().toLongLong());
        return rows;
    };
    QCOMPARE(left("Entries"), minuteRowsLeft);
    QCOMPARE(left("HourlyEntries"), aggregateRowsLeft);
}

void tst_StatisticsDatabase::trimmingFollowsTheClock()
{
    registerSite();
    // A small volume, so minute rows are kept for 3 months.
    volume.set({8 * GiB, 4 * GiB, 4 * GiB});
    // The cutoff for minute rows while the clock stands at `start`. The three rows lie one second
    // before it, on it and one second after it.
    const QDateTime edge = start.addMonths(-3);
    QVERIFY(db->log({{lamp, lampType, lampSchema(), edge.addSecs(-1), {{"power", 1}}},
                     {lamp, lampType, lampSchema(), edge, {{"power", 2}}},
                     {lamp, lampType, lampSchema(), edge.addSecs(1), {{"power", 3}}}},
                    StatisticsDatabase::Minute));

    // `trimOldEntries` works on a client handed to it, so the test can run it without opening the
    // database again.
    DbManager manager(QDir(dir->path()), QStringLiteral("statistics"), DbManager::Wal);
    DbManager::Client client = manager.open();
    db->trimOldEntries(client);
    // Only rows older than the cutoff go; one exactly at it stays.
    QCOMPARE(file().rows(QStringLiteral("SELECT hex(data) FROM Entries ORDER BY time")),
             (QList<QVariantList>{{"02000000"}, {"03000000"}}));

    // The cutoff moves along with the clock. The row that was exactly on it is now a second too
    // old, and the one after it is now on it and stays.
    clock->advance(std::chrono::seconds(1));
    db->trimOldEntries(client);
    QCOMPARE(file().rows(QStringLiteral("SELECT hex(data) FROM Entries ORDER BY time")),
             (QList<QVariantList>{{"03000000"}}));
}

// Repeats the shared clock-step rows for every table that is trimmed by age. The data row holds an
// index into `agedTables()`, so a table added there is covered without a change here.
void tst_StatisticsDatabase::trimDeletesOnlyWhatBothClocksCallOld_data()
{
    QTest::addColumn<AgedEntries::Step>("step");
    QTest::addColumn<int>("table");
    const auto &tables = StatisticsDatabase::agedTables();
    for (int i = 0; i < int(tables.size()); ++i) {
        AgedEntries::addRows(qPrintable(tables.at(size_t(i)).table),
                             [i](QTestData &row) { row << i; });
    }
}

// Ten days after the database opened the clock is set; rows stamped about both cut-offs and
// one written since the step are there when it trims, and again when it opens anew.
void tst_StatisticsDatabase::trimDeletesOnlyWhatBothClocksCallOld()
{
    QFETCH(AgedEntries::Step, step);
    QFETCH(int, table);
    const StatisticsDatabase::AgedTable &aged = StatisticsDatabase::agedTables().at(size_t(table));
    registerSite();
    const VolumeInfo::Figures figures{8 * GiB, 4 * GiB, 4 * GiB};
    volume.set(figures);
    // These figures fall into the small class, 3 months and 2 years. `keep` stays fixed for the
    // whole test, so only the clock can move a cut-off.
    const StatisticsDatabase::Retention keep = StatisticsDatabase::retentionFor(figures);
    // The cut-off of the table under test as a function of the time. The helpers call it with the
    // steady and with the stepped time, to place rows about both cut-offs.
    const AgedEntries::OldestKept oldestKept = [&aged, keep](const QDateTime &now) {
        return aged.oldestKept(now, keep);
    };
    clock->advance(std::chrono::days(10));
    // The time before the step, ten days after opening: this is where an undisturbed clock would
    // stand.
    const QDateTime steady = clock->now();
    const QDateTime wall = AgedEntries::steppedFrom(steady, step, oldestKept);
    // The step itself. From here on the wall clock disagrees with the time that has passed since
    // the database was opened.
    clock->set(wall);
    const std::vector<AgedEntries::Entry> entries = AgedEntries::entries(steady, wall, oldestKept);
    std::vector<Item> items;
    QHash<qint64, QString> names;
    for (const AgedEntries::Entry &entry : entries) {
        items.push_back({lamp, lampType, lampSchema(), entry.time, {{"power", 1}}});
        // Rows are recognised by their times later on, so no two entries may have the same one.
        names.insert(entry.time.toMSecsSinceEpoch(), entry.name);
    }
    QVERIFY(db->log(items, aged.logType));
    const auto left = [&] {
        QSet<QString> rows;
        for (const QVariantList &row : file().rows(QStringLiteral("SELECT time FROM %1").arg(aged.table)))
            rows.insert(names.value(row.first().toLongLong()));
        return rows;
    };
    // All rows are present before the trim. As `left()` collects names in a set, this also shows
    // that each entry has a name and a time of its own.
    QCOMPARE(left().size(), qsizetype(entries.size()));

    {
        // The block closes this connection before the database is opened again below.
        DbManager manager(QDir(dir->path()), QStringLiteral("statistics"), DbManager::Wal);
        DbManager::Client client = manager.open();
        db->trimOldEntries(client);
    }
    QCOMPARE(left(), AgedEntries::namesOf(entries));
    // A restart starts both clocks from the wall clock.
    open();
    // The reopened database knows nothing of the step and trims by the wall clock alone, so other
    // rows may be left than after the trim before it.
    QCOMPARE(left(), AgedEntries::namesOf(entries, &AgedEntries::Entry::keptAfterARestart));
}

void tst_StatisticsDatabase::fileFigures()
{
    registerSite();
    volume.set({100 * GiB, 40 * GiB, 42 * GiB});
    // The third figure is the one reported, not the second, which is 40 GiB here.
    QCOMPARE(db->availableSize(), 42 * GiB);
    QVERIFY(db->fileSize() > 0);
    QCOMPARE(db->fileSize(), QFileInfo(filePath()).size());
    QVERIFY(QFile::remove(filePath()));
    // The size is looked up at each call and not remembered, and a file that is gone counts as 0
    // bytes.
    QCOMPARE(db->fileSize(), qint64(0));
}

// `from` and `to` are minute numbers, and rows lie at minutes 0 to 4. Both ends belong to the
// range, so 2 to 2 finds one row. A range whose start lies after its end is not turned round and
// finds nothing.
void tst_StatisticsDatabase::rangeBoundsAreIncluded_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("minutes");
    const std::pair<const char *, Reader> readers[] = {
        {"set", Reader::Set}, {"uid", Reader::Uid}, {"uid and type", Reader::UidAndType}};
    for (const auto &[name, reader] : readers) {
        QTest::addRow("%s: inner range", name) << reader << 1 << 3 << QList<int>{1, 2, 3};
        QTest::addRow("%s: whole", name) << reader << -5 << 50 << QList<int>{0, 1, 2, 3, 4};
        QTest::addRow("%s: one instant", name) << reader << 2 << 2 << QList<int>{2};
        QTest::addRow("%s: from after to", name) << reader << 3 << 1 << QList<int>{};
        QTest::addRow("%s: before the rows", name) << reader << -9 << -1 << QList<int>{};
    }
}

void tst_StatisticsDatabase::rangeBoundsAreIncluded()
{
    QFETCH(Reader, reader);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, minutes);
    registerSite();
    // Written out of order, and with a neighbour's rows in between.
    QVERIFY(db->log({lampItem(lamp, 3, 3), lampItem(lamp, 0, 0), lampItem(lamp, 4, 4),
                     lampItem(lamp, 2, 2), lampItem(lamp, 1, 1)},
                    StatisticsDatabase::Minute));
    QVERIFY(db->log(meter, meterType, meterSchema(), minute(2), meterValues(1),
                    StatisticsDatabase::Minute));

    const Model::Statistics result = read(reader, lamp, lampType, minute(from), minute(to));
    // The range is handed back as it was asked for, also when nothing was found, and is not
    // narrowed to the rows.
    QCOMPARE(result.from, minute(from));
    QCOMPARE(result.to, minute(to));
    if (minutes.isEmpty()) {
        // Without rows there is no series at all, not one without samples.
        QVERIFY(result.items.empty());
        return;
    }
    QCOMPARE(result.items.size(), size_t(1));
    const Model::Statistics::Item &series = result.items.front();
    QCOMPARE(series.uid, lamp);
    QCOMPARE(series.type, lampType);
    QCOMPARE(series.schema, QStringList{QStringLiteral("power")});
    QCOMPARE(minutesOf(series), minutes);
    // Each lamp row has its own minute as its value, so a value attached to the wrong time would
    // show.
    QVariantList values;
    for (int m : minutes)
        values << m;
    QCOMPARE(firstValuesOf(series), values);
}

// `value` tells which table was read: the minute row holds 1 and the aggregate row 2. Only log
// type 0 reads the minute rows.
void tst_StatisticsDatabase::aggregateRowsForEveryNonZeroLogType_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<int>("logType");
    QTest::addColumn<int>("value");
    QTest::addRow("set, 0") << Reader::Set << 0 << 1;
    QTest::addRow("set, 1") << Reader::Set << 1 << 2;
    QTest::addRow("set, 2") << Reader::Set << 2 << 2;
    QTest::addRow("uid, 2") << Reader::Uid << 2 << 2;
    QTest::addRow("uid and type, 0") << Reader::UidAndType << 0 << 1;
    QTest::addRow("uid and type, 7") << Reader::UidAndType << 7 << 2;
}

void tst_StatisticsDatabase::aggregateRowsForEveryNonZeroLogType()
{
    QFETCH(Reader, reader);
    QFETCH(int, logType);
    QFETCH(int, value);
    registerSite();
    // Both rows have the same series and time, so nothing but the table can tell them apart.
    QVERIFY(db->log({lampItem(lamp, 20, 1)}, StatisticsDatabase::Minute));
    QVERIFY(db->log({lampItem(lamp, 20, 2)}, StatisticsDatabase::Hourly));
    const Model::Statistics result = read(reader, lamp, lampType, minute(0), minute(60),
                                          StatisticsDatabase::LogType(logType));
    QCOMPARE(result.items.size(), size_t(1));
    QCOMPARE(firstValuesOf(result.items.front()), QVariantList{value});
}

void tst_StatisticsDatabase::rowsDenserOrSparserThanTheirInterval_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<int>("logType");
    QTest::addColumn<qint64>("stepSeconds");
    QTest::addColumn<int>("rows");
    const std::pair<const char *, Reader> readers[] = {
        {"set", Reader::Set}, {"uid", Reader::Uid}, {"uid and type", Reader::UidAndType}};
    const std::pair<const char *, int> logTypes[] = {{"minute", StatisticsDatabase::Minute},
                                                     {"aggregate", StatisticsDatabase::Hourly}};
    // The readers size their blocks after one row per interval: rows several times a
    // minute outgrow that, rows a day apart over most of a year leave most of it unused.
    for (const auto &[readerName, reader] : readers) {
        for (const auto &[logName, logType] : logTypes) {
            // 50 rows at 10 s cover about eight minutes, roughly six rows for each minute.
            QTest::addRow("%s, %s: every 10 s", readerName, logName)
                    << reader << logType << qint64(10) << 50;
            // 300 daily rows span 432,000 minutes, so a guess of one row per minute is far too
            // high here.
            QTest::addRow("%s, %s: daily", readerName, logName)
                    << reader << logType << qint64(86400) << 300;
        }
    }
}

void tst_StatisticsDatabase::rowsDenserOrSparserThanTheirInterval()
{
    QFETCH(Reader, reader);
    QFETCH(int, logType);
    QFETCH(qint64, stepSeconds);
    QFETCH(int, rows);
    registerSite();
    std::vector<Item> items;
    for (int i = 0; i < rows; ++i) {
        items.push_back({lamp, lampType, lampSchema(), start.addSecs(stepSeconds * i),
                         {{QStringLiteral("power"), i}}});
    }
    QVERIFY(db->log(items, StatisticsDatabase::LogType(logType)));

    // The range begins a minute before the first row and ends well after the last, which lies at
    // `stepSeconds * (rows - 1)`, so all rows are inside.
    const Model::Statistics result
            = read(reader, lamp, lampType, start.addSecs(-60),
                   start.addSecs(stepSeconds * rows + 60), StatisticsDatabase::LogType(logType));
    QCOMPARE(result.items.size(), size_t(1));
    const Model::Statistics::Series &samples = result.items.front().values;
    QCOMPARE(qsizetype(samples.size()), qsizetype(rows));
    // Every sample is compared, not just the count, so a row lost, doubled or moved where the
    // storage of a series grows would be found.
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(samples[i].time().toMSecsSinceEpoch(),
                 start.addSecs(stepSeconds * i).toMSecsSinceEpoch());
        QCOMPARE(samples[i].value(0), QVariant(i));
    }
}

// The two empty sets mean opposite things: no uids select nothing, while no types leave the types
// unfiltered.
void tst_StatisticsDatabase::setReaderFilters_data()
{
    QTest::addColumn<QList<QUuid>>("uids");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("series");
    const QString z = zone.toString(), m = meter.toString();
    QTest::addRow("no uids") << QList<QUuid>{} << QStringList{} << QStringList{};
    QTest::addRow("no type filter") << QList<QUuid>{zone, meter} << QStringList{}
                                    << QStringList{z + " Lamp.qml", m + " ElectricMeter.qml"};
    QTest::addRow("type filter") << QList<QUuid>{zone, meter} << QStringList{meterType}
                                 << QStringList{m + " ElectricMeter.qml"};
    QTest::addRow("type nobody has") << QList<QUuid>{zone, meter} << QStringList{contactorType}
                                     << QStringList{};
    QTest::addRow("unknown uid") << QList<QUuid>{stranger} << QStringList{} << QStringList{};
    // The zone's contactor entity has no rows and gives no series, and the meter is ruled out by
    // its type. The lamp series belongs to both zone and lamp and appears once, under the lamp.
    QTest::addRow("entity without rows in range")
            << QList<QUuid>{zone, meter, lamp} << QStringList{lampType, contactorType}
            << QStringList{lamp.toString() + " Lamp.qml"};
}

void tst_StatisticsDatabase::setReaderFilters()
{
    QFETCH(QList<QUuid>, uids);
    QFETCH(QStringList, types);
    QFETCH(QStringList, series);
    registerSite();
    // Registered but never written to, for the row about entities without samples.
    QVERIFY(db->logEntity(zone, contactorType, contactorSchema(), QStringLiteral("Hall")));
    QVERIFY(db->log({lampItem(zone, 1, 40)}, StatisticsDatabase::Minute));
    QVERIFY(db->log(meter, meterType, meterSchema(), minute(1), meterValues(230),
                    StatisticsDatabase::Minute));
    const QSet<QUuid> uidSet(uids.cbegin(), uids.cend());
    const QSet<QString> typeSet(types.cbegin(), types.cend());

    const Model::Statistics result = db->get(uidSet, typeSet, minute(0), minute(5),
                                             StatisticsDatabase::Minute);
    QCOMPARE(result.from, minute(0));
    QCOMPARE(result.to, minute(5));
    QStringList found;
    for (const auto &item : result.items) {
        found << item.uid.toString() + u' ' + item.type;
        QCOMPARE(item.values.size(), size_t(1));
    }
    // Both lists are sorted, so the order in which the reader returns its series is left open.
    found.sort();
    series.sort();
    QCOMPARE(found, series);
}

// The reader stops one sample past the limit, so the result holds limit + 1 samples wherever there
// are that many rows. A limit of 0 is a real limit and gives one sample; -1 stands for none.
void tst_StatisticsDatabase::setReaderStopsPastItsSampleLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("samples");
    // Three series of ten rows each, thirty in all.
    QTest::addRow("no limit") << qint64(-1) << qint64(30);
    QTest::addRow("zero") << qint64(0) << qint64(1);
    // The fifth sample ends the read in the middle of the first series; the other two are not
    // begun.
    QTest::addRow("inside the first series") << qint64(4) << qint64(5);
    QTest::addRow("at a series' end") << qint64(9) << qint64(10);
    QTest::addRow("into the second series") << qint64(12) << qint64(13);
    QTest::addRow("one below the rows") << qint64(29) << qint64(30);
    // With as many rows as the limit allows there is nothing beyond it to read, so 30 comes back
    // for limits 29, 30 and 31 alike. Only against its limit can a caller tell the first case from
    // the others.
    QTest::addRow("at the rows") << qint64(30) << qint64(30);
    QTest::addRow("past the rows") << qint64(31) << qint64(30);
}

// A caller refusing more than its limit learns it from one sample past the limit; the rest
// of the range is never held.
void tst_StatisticsDatabase::setReaderStopsPastItsSampleLimit()
{
    QFETCH(qint64, limit);
    QFETCH(qint64, samples);
    const QUuid lamps[]
            = {lamp, stranger, QUuid::fromString(u"{5e000000-0000-4000-8000-000000000005}")};
    std::vector<Item> items;
    for (const QUuid &uid : lamps) {
        // Each uid is registered under itself, so these are three separate entities although type
        // and schema are equal.
        QVERIFY(db->logEntity(uid, lampType, lampSchema(), uid.toString()));
        for (int i = 0; i < 10; ++i)
            items.push_back(lampItem(uid, i, i));
    }
    QVERIFY(db->log(items, StatisticsDatabase::Minute));

    const Model::Statistics result
            = db->get(QSet<QUuid>(std::cbegin(lamps), std::cend(lamps)), {}, minute(0), minute(10),
                      StatisticsDatabase::Minute, limit);
    // `valueCount()` adds up the samples of all series; the limit holds for the whole result and
    // not for each series.
    QCOMPARE(result.valueCount(), samples);
    // Each series read is the start of its rows, in time order.
    for (const auto &series : result.items) {
        // A series cut off by the limit has to begin at minute 0 and have no gaps.
        const QList<int> minutes = minutesOf(series);
        for (int i = 0; i < minutes.size(); ++i)
            QCOMPARE(minutes[i], i);
    }
}

void tst_StatisticsDatabase::setReaderReadsSharedEntityOnce()
{
    registerSite();
    QVERIFY(db->log({lampItem(zone, 1, 40), lampItem(lamp, 2, 41)}, StatisticsDatabase::Minute));
    const Model::Statistics result = db->get(QSet<QUuid>{zone, lamp}, {}, minute(0), minute(5),
                                             StatisticsDatabase::Minute);
    // Both uids lead to the same entity. One series per uid would return, and count, each row
    // twice.
    QCOMPARE(result.items.size(), size_t(1));
    // Under the uid that is greater by its bytes.
    const QUuid greater = zone.toRfc4122() > lamp.toRfc4122() ? zone : lamp;
    QCOMPARE(result.items.front().uid, greater);
    QCOMPARE(firstValuesOf(result.items.front()), (QVariantList{40, 41}));
}

// A field whose type changes makes a second entity with the same uid and type. The set reader
// gives the rows of both as one item, as the field names are the same.
void tst_StatisticsDatabase::setReaderJoinsSeriesOfChangedFieldTypes()
{
    registerSite();
    const BlobSchema asDouble{{QStringLiteral("power"), Data::Double}};
    QVERIFY(db->logEntity(lamp, lamp, lampType, asDouble, QStringLiteral("Hall lamp")));
    // Written latest first, so that ascending times in the result are the reader's doing.
    QVERIFY(db->log({lampItem(lamp, 3, 3), lampItem(lamp, 1, 1)}, StatisticsDatabase::Minute));
    QVERIFY(db->log({{lamp, lampType, asDouble, minute(4), {{"power", 4.5}}},
                     {lamp, lampType, asDouble, minute(2), {{"power", 2.5}}}},
                    StatisticsDatabase::Minute));

    const Model::Statistics result = db->get(QSet<QUuid>{lamp}, {}, minute(0), minute(5),
                                             StatisticsDatabase::Minute);
    // One item for two entities: they differ only in the type of `power`, which an item's `schema`
    // does not show.
    QCOMPARE(result.items.size(), size_t(1));
    // All of one entity in ascending time, then all of the other; which comes first is open.
    const QList<int> minutes = minutesOf(result.items.front());
    QVERIFY2(minutes == (QList<int>{1, 3, 2, 4}) || minutes == (QList<int>{2, 4, 1, 3}),
             qPrintable(QDebug::toString(minutes)));
    const QVariantList values = firstValuesOf(result.items.front());
    // Each row is decoded with the schema of its own entity. Read as the other type, the 8-byte
    // double or the 4-byte int would give a wrong value.
    QCOMPARE(values.at(minutes.indexOf(2)), QVariant(2.5));
    QCOMPARE(values.at(minutes.indexOf(3)), QVariant(3));
}

void tst_StatisticsDatabase::uidReaderGivesOneSeriesPerType()
{
    registerSite();
    // The lamp now has series of two types. The meter series is its own entity, apart from the one
    // of `meter`.
    QVERIFY(db->logEntity(lamp, meterType, meterSchema(), QStringLiteral("Lamp meter")));
    QVERIFY(db->log({lampItem(lamp, 2, 7)}, StatisticsDatabase::Minute));
    QVERIFY(db->log(lamp, meterType, meterSchema(), minute(1), meterValues(230),
                    StatisticsDatabase::Minute));

    const Model::Statistics result = db->get(lamp, minute(0), minute(5), StatisticsDatabase::Minute);
    QCOMPARE(result.items.size(), size_t(2));
    // The positions are part of the check: the meter series comes first although the lamp series
    // was registered before it.
    QCOMPARE(result.items.at(0).type, meterType);
    QCOMPARE(result.items.at(0).schema.size(), 13);
    QCOMPARE(result.items.at(0).values.front().valueCount(), 13);
    // The last of the thirteen fields.
    QCOMPARE(result.items.at(0).values.front().value(12), QVariant(230.0));
    QCOMPARE(result.items.at(1).type, lampType);
    QCOMPARE(firstValuesOf(result.items.at(1)), QVariantList{7});
    for (const auto &item : result.items)
        QCOMPARE(item.uid, lamp);
}

void tst_StatisticsDatabase::uidAndTypeReader()
{
    registerSite();
    QVERIFY(db->logEntity(lamp, meterType, meterSchema(), QStringLiteral("Lamp meter")));
    QVERIFY(db->log({lampItem(lamp, 2, 7)}, StatisticsDatabase::Minute));
    QVERIFY(db->log(lamp, meterType, meterSchema(), minute(1), meterValues(230),
                    StatisticsDatabase::Minute));
    // The lamp has rows of both types in this range, so exactly one item means that the type
    // filter works.
    const Model::Statistics result
            = db->get(lamp, meterType, minute(0), minute(5), StatisticsDatabase::Minute);
    QCOMPARE(result.items.size(), size_t(1));
    QCOMPARE(result.items.front().type, meterType);
    // A type the uid was never registered with gives an empty result.
    QVERIFY(db->get(lamp, contactorType, minute(0), minute(5), StatisticsDatabase::Minute)
                    .items.empty());
}

void tst_StatisticsDatabase::samplesAreLocalTimes()
{
    registerSite();
    // Every half hour across both of a year's daylight-saving changes (in the "_berlin" run;
    // UTC has none) and a summer day.
    std::vector<QDateTime> times;
    // In the Berlin zone the clocks change at 01:00 UTC on the March and the October day. Ten half
    // hours from midnight UTC reach to 04:30 and so cover both sides of the change.
    for (const QDate day : {QDate(2025, 3, 30), QDate(2025, 7, 1), QDate(2025, 10, 26)}) {
        for (int halfHour = 0; halfHour < 10; ++halfHour)
            times.push_back(QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(1800 * halfHour));
    }
    std::vector<StatisticsDatabase::LogItem> items;
    for (const QDateTime &time : times)
        items.push_back({lamp, lampType, lampSchema(), time, {{"power", 1}}});
    QVERIFY(db->log(items, StatisticsDatabase::Minute));

    const Model::Statistics result = db->get(lamp, lampType, times.front(), times.back(),
                                             StatisticsDatabase::Minute);
    QCOMPARE(result.items.size(), size_t(1));
    const Model::Statistics::Series &samples = result.items.front().values;
    // The days are listed in ascending order, so `times` and the samples can be compared index by
    // index.
    QCOMPARE(samples.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Shown as the local time of its instant: the local zone's offset and wall clock.
        const QDateTime time = samples[i].time();
        const QDateTime local = times[i].toLocalTime();
        // The instant alone is not enough, as it would match in any zone; offset, date and wall
        // clock are checked as well.
        QCOMPARE(time.toMSecsSinceEpoch(), times[i].toMSecsSinceEpoch());
        // In Berlin on 26 October both 00:30 and 01:30 UTC show 02:30 on the wall. Only the
        // offset, two hours and then one, tells them apart.
        QCOMPARE(time.offsetFromUtc(), local.offsetFromUtc());
        QCOMPARE(time.date(), local.date());
        QCOMPARE(time.time(), local.time());
        QCOMPARE(samples[i].value(0), QVariant(1));
    }
}

void tst_StatisticsDatabase::readersDoNotWaitForAnOpenWrite()
{
    registerSite();
    QVERIFY(db->log({lampItem(lamp, 1, 1)}, StatisticsDatabase::Minute));

    // A reader that asked for the write lock would wait for it and then fail with a warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // Another connection holds the write lock with a row not yet committed.
    DbManager manager(QDir(dir->path()), QStringLiteral("statistics"), DbManager::Wal);
    DbManager::Client writer = manager.open();
    DbManager::Transaction transaction(writer);
    // Copies the entity id of the one row there is, so exactly one row is added, for minute 2.
    QVERIFY(writer.exec(QStringLiteral("INSERT INTO Entries (entity_id, time, data)"
                                       " SELECT entity_id, :time, x'02000000' FROM Entries"),
                        {{QStringLiteral(":time"), minute(2).toMSecsSinceEpoch()}}));

    // In WAL mode a reader sees the last committed state while another connection writes, so only
    // minute 1 is found and the call does not wait.
    const Model::Statistics result = db->get(QSet<QUuid>{lamp}, {}, minute(0), minute(5),
                                             StatisticsDatabase::Minute);
    QCOMPARE(result.items.size(), size_t(1));
    QCOMPARE(minutesOf(result.items.front()), QList<int>{1});
    QVERIFY(transaction.commit());
    // A read begun after the commit sees the new row too.
    QCOMPARE(minutesOf(db->get(lamp, minute(0), minute(5), StatisticsDatabase::Minute).items.front()),
             (QList<int>{1, 2}));
}

void tst_StatisticsDatabase::readersRunInOtherThreads()
{
    registerSite();
    std::vector<Item> items;
    for (int i = 0; i < 50; ++i)
        items.push_back(lampItem(lamp, i, i));
    QVERIFY(db->log(items, StatisticsDatabase::Minute));
    // Read on the test's own thread, as the result that the other threads have to match. It uses
    // the uid reader and they use the set reader, so the two are compared with each other as well.
    const Model::Statistics here = db->get(lamp, minute(0), minute(49), StatisticsDatabase::Minute);
    QCOMPARE(here.valueCount(), qint64(50));

    QList<QFuture<Model::Statistics>> readers;
    for (int i = 0; i < 4; ++i) {
        // All four tasks use the same database object at the same time, on threads of the pool.
        readers << QtConcurrent::run([this] {
            return db->get(QSet<QUuid>{lamp}, {}, minute(0), minute(49),
                           StatisticsDatabase::Minute);
        });
    }
    // The writer goes on meanwhile.
    QVERIFY(db->log({lampItem(lamp, 60, 60)}, StatisticsDatabase::Minute));
    for (QFuture<Model::Statistics> &reader : readers)
        QCOMPARE(reader.result(), here);
}

// A store that cannot be read is told apart from one without rows, and gives no part of
// what it holds.
void tst_StatisticsDatabase::unreadableStoreIsReported_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QString>("breakage");
    const std::pair<const char *, Reader> readers[] = {
        {"set", Reader::Set}, {"uid", Reader::Uid}, {"uid and type", Reader::UidAndType}};
    for (const auto &[name, reader] : readers) {
        QTest::addRow("%s: no entities", name) << reader << "DROP VIEW EntityFullView";
        QTest::addRow("%s: no rows", name) << reader << "ALTER TABLE Entries RENAME TO Gone";
    }
}

void tst_StatisticsDatabase::unreadableStoreIsReported()
{
    QFETCH(Reader, reader);
    QFETCH(QString, breakage);
    registerSite();
    QVERIFY(db->log({lampItem(lamp, 0, 0), lampItem(lamp, 1, 1)}, StatisticsDatabase::Minute));
    // Starts as false, so the first read has to set it to true, and the read after the damage has
    // to set it back to false.
    bool ok = false;
    QCOMPARE(read(reader, lamp, lampType, minute(0), minute(1), StatisticsDatabase::Minute, &ok)
                     .items.size(),
             size_t(1));
    QVERIFY(ok);

    // Done from outside while the database stays open, and after a read that worked.
    QVERIFY(file().exec(breakage));
    const Model::Statistics result
            = read(reader, lamp, lampType, minute(0), minute(1), StatisticsDatabase::Minute, &ok);
    QVERIFY(!ok);
    // The result looks just like that of a range without rows; only `ok` tells the two apart.
    QVERIFY(result.items.empty());
    QCOMPARE(result.from, minute(0));
    QCOMPARE(result.to, minute(1));
}

void tst_StatisticsDatabase::timeframe()
{
    // Without aggregate rows both ends are null times.
    QCOMPARE(db->getStatisticsTimeframe(), (std::pair<QDateTime, QDateTime>{}));
    registerSite();
    // Far earlier than any aggregate row, so it would move the start of the timeframe if it
    // counted.
    QVERIFY(db->log({lampItem(lamp, -500, 1)}, StatisticsDatabase::Minute));
    QVERIFY(db->log({lampItem(lamp, 20, 1)}, StatisticsDatabase::Hourly));
    // With a single aggregate row both ends are its time.
    QCOMPARE(db->getStatisticsTimeframe(), std::make_pair(minute(20), minute(20)));
    // The rows are written with the latest first, so the ends have to come from comparing times
    // and not from the order of the rows.
    QVERIFY(db->log({lampItem(zone, 60, 1), lampItem(lamp, -40, 1)}, StatisticsDatabase::Hourly));
    // Minute rows never count.
    QCOMPARE(db->getStatisticsTimeframe(), std::make_pair(minute(-40), minute(60)));
}

// In the second case a view takes the place of the renamed table. It passes the time of minute 20
// through, but for the later row at minute 80 it evaluates `json('not json')`, which is an error
// in SQLite. The failure therefore comes while rows are being read, after the query itself was
// accepted.
void tst_StatisticsDatabase::unreadableTimeframeIsReported_data()
{
    QTest::addColumn<QStringList>("breakage");
    QTest::addRow("no aggregates") << QStringList{"ALTER TABLE HourlyEntries RENAME TO Gone"};
    // The first row reads; the read fails on a later one.
    QTest::addRow("a later aggregate")
            << QStringList{"ALTER TABLE HourlyEntries RENAME TO Gone",
                           QStringLiteral("CREATE VIEW HourlyEntries AS SELECT CASE WHEN time > %1"
                                          " THEN json('not json') ELSE time END AS time FROM Gone")
                                   .arg(minute(20).toMSecsSinceEpoch())};
}

// Null times stand for a store without aggregates: one that cannot be read says so instead.
void tst_StatisticsDatabase::unreadableTimeframeIsReported()
{
    QFETCH(QStringList, breakage);
    registerSite();
    // One row on each side of the condition in the view: minute 20 can still be read there, minute
    // 80 cannot.
    QVERIFY(db->log({lampItem(lamp, 20, 1), lampItem(lamp, 80, 1)}, StatisticsDatabase::Hourly));
    bool ok = false;
    QCOMPARE(db->getStatisticsTimeframe(&ok), std::make_pair(minute(20), minute(80)));
    QVERIFY(ok);

    // The order matters: the table has to give up its name before a view can take it.
    for (const QString &statement : breakage)
        QVERIFY2(file().exec(statement), qPrintable(statement));
    // The time already read from the first row is not handed out as a partial answer.
    QCOMPARE(db->getStatisticsTimeframe(&ok), (std::pair<QDateTime, QDateTime>{}));
    QVERIFY(!ok);
}

TARVIK_TEST_MAIN(tst_StatisticsDatabase)
#include "tst_statisticsdatabase.moc"
