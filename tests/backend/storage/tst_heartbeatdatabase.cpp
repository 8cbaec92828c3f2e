/*
 * Checks how HeartbeatDatabase records when the program was up and how it turns those records into
 * a timeline. A run is a pair of rows: a start row with alive 0, and a running row with alive 1
 * that begins one second later and is moved forward by minute ticks. The tests set a ManualClock
 * first and then construct the database or call onMinuteTick, as both take their time from that
 * clock. They compare the raw rows, read from the SQLite file, as well as the points from
 * getTimeline. Restarts, a clock set back, the repeated autumn hour and schema upgrades are
 * covered.
 */
#include "storage/heartbeatdatabase.h"

#include "localzone.h"
#include "manualclock.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using Point = HeartbeatDatabase::TimelinePoint;
using Rows = QList<QVariantList>;

namespace {

// Gives local time in March 2025: at(1, 9, 30, 12) is 1 March 09:30:12, which the table holds as
// 20250301093012.
QDateTime at(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second, ms));
}

// The cells follow the column order of the SELECT in heartbeatRows, so whole results can be
// compared at once.
QVariantList row(qint64 timestamp, int alive)
{
    return {timestamp, alive};
}

} // namespace

// Lets a vector of points travel through a test data column and QFETCH. It has to stand at global
// scope, outside the unnamed namespaces.
Q_DECLARE_METATYPE(std::vector<Point>)

class tst_HeartbeatDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void decimalTimestamp_data();
    void decimalTimestamp();
    void nextWholeMinute_data();
    void nextWholeMinute();

    void startOnAnEmptyDatabase();
    void ticksMoveTheRunningRow();
    void restartAfterAStop();
    void timeline_data();
    void timeline();
    void startAfterAStartWithoutRunningRow();
    void clockSetBackWritesNothingUntilItPasses();
    void schemaVersionIsTwo();
    void repeatedAutumnHourKeepsTheStop_data();
    void repeatedAutumnHourKeepsTheStop();
    void upgradeGivesOlderRowsTheirInstant();
    void failedUpgradeWritesNothing();

private:
    // Reads the file apart from the database object under test. Sorting by the decimal timestamp
    // equals the order of writing only while local time moves forward, so the tests for the
    // repeated hour sort by id instead.
    Rows heartbeatRows() const
    {
        return SqliteFile(dir->filePath(QStringLiteral("heartbeat.sqlite")))
                .rows(QStringLiteral("SELECT timestamp, alive FROM Heartbeat ORDER BY timestamp"));
    }
    // The stopped run of the example: up from 1 March 09:30:12, last tick at 17:45,
    // started again on 2 March at 08:00:05.
    void runExample(ManualClock &clock, std::unique_ptr<HeartbeatDatabase> &db);

    std::unique_ptr<QTemporaryDir> dir;
};

// QtTest calls this before every test function and again for each data row, so a run never finds
// the rows of an earlier one. Replacing the old QTemporaryDir also deletes its folder.
void tst_HeartbeatDatabase::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void tst_HeartbeatDatabase::decimalTimestamp_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<qint64>("decimal");
    QTest::addColumn<QDateTime>("readBack");

    // The decimal form is the digits of year, month, day, hour, minute and second in a row, so
    // within steady local time a later moment is a larger number.
    QTest::addRow("morning") << at(1, 9, 30, 12) << qint64(20250301093012) << at(1, 9, 30, 12);
    // Milliseconds are cut off, not rounded: rounding 23:59:59.999 up would land in the next year.
    QTest::addRow("milliseconds dropped")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999)) << qint64(20251231235959)
            << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
    QTest::addRow("midnight") << QDateTime(QDate(2024, 2, 29), QTime(0, 0))
                              << qint64(20240229000000)
                              << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
}

void tst_HeartbeatDatabase::decimalTimestamp()
{
    QFETCH(QDateTime, time);
    QFETCH(qint64, decimal);
    QFETCH(QDateTime, readBack);
    QCOMPARE(toDecimalTimestamp(time), decimal);
    const QDateTime parsed = fromDecimalTimestamp(decimal);
    QCOMPARE(parsed, readBack);
    // QDateTime equality compares instants and would accept a UTC value for the same moment, so
    // the time spec is checked separately.
    QCOMPARE(parsed.timeSpec(), Qt::LocalTime);
}

void tst_HeartbeatDatabase::nextWholeMinute_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QDateTime>("next");
    QTest::addRow("inside a minute") << at(1, 9, 30, 12, 500) << at(1, 9, 31);
    // The result is strictly later than the input, so a time exactly on 09:31 gives 09:32 and not
    // itself.
    QTest::addRow("on the minute") << at(1, 9, 31) << at(1, 9, 32);
    QTest::addRow("end of day") << at(1, 23, 59, 59, 999) << at(2, 0, 0);
}

void tst_HeartbeatDatabase::nextWholeMinute()
{
    QFETCH(QDateTime, time);
    QFETCH(QDateTime, next);
    // The leading :: is needed because the slot of the same name hides the free function inside
    // the class.
    QCOMPARE(::nextWholeMinute(time), next);
}

void tst_HeartbeatDatabase::startOnAnEmptyDatabase()
{
    ManualClock clock(at(1, 9, 30, 12, 250));
    HeartbeatDatabase db(dir->path(), nullptr, clock);
    // The clock reads 09:30:12.250. The start row drops the milliseconds, and the running row is
    // put at 09:30:13, a second later, so the two never share a timestamp.
    QCOMPARE(heartbeatRows(), Rows({row(20250301093012, 0), row(20250301093013, 1)}));
    // The last running row yields no point of its own, because the run has not ended; the timeline
    // holds just the start.
    QCOMPARE(db.getTimeline(at(1, 0, 0), at(2, 0, 0)),
             std::vector<Point>({{at(1, 9, 30, 12), true}}));

    // The latest status is the running row, which right after a start lies slightly ahead of the
    // clock.
    const std::optional<HeartbeatDatabase::Status> latest = db.getLatestStatus();
    QVERIFY(latest);
    QCOMPARE(latest->timestamp, at(1, 9, 30, 13));
    QCOMPARE(latest->alive, 1);
}

void tst_HeartbeatDatabase::ticksMoveTheRunningRow()
{
    ManualClock clock(at(1, 9, 30, 12));
    HeartbeatDatabase db(dir->path(), nullptr, clock);
    clock.set(at(1, 9, 31));
    db.onMinuteTick();
    // The tick rewrites the timestamp of the running row from 09:30:13 to 09:31:00 and adds no
    // row, so a run takes two rows however long it lasts.
    QCOMPARE(heartbeatRows(), Rows({row(20250301093012, 0), row(20250301093100, 1)}));
    clock.set(at(1, 9, 32));
    db.onMinuteTick();
    QCOMPARE(heartbeatRows(), Rows({row(20250301093012, 0), row(20250301093200, 1)}));
    // A second tick within the same second changes nothing.
    clock.set(at(1, 9, 32, 0, 400));
    db.onMinuteTick();
    QCOMPARE(heartbeatRows(), Rows({row(20250301093012, 0), row(20250301093200, 1)}));
}

// The clock must outlive the database, which goes on reading it after construction; callers
// therefore declare clock before db.
void tst_HeartbeatDatabase::runExample(ManualClock &clock, std::unique_ptr<HeartbeatDatabase> &db)
{
    clock.set(at(1, 9, 30, 12));
    db = std::make_unique<HeartbeatDatabase>(dir->path(), nullptr, clock);
    clock.set(at(1, 17, 45));
    db->onMinuteTick();
    // Closing the first database before the second opens plays the stop. The clock then jumps to
    // the next morning with no ticks in between.
    db.reset();
    clock.set(at(2, 8, 0, 5));
    db = std::make_unique<HeartbeatDatabase>(dir->path(), nullptr, clock);
}

void tst_HeartbeatDatabase::restartAfterAStop()
{
    ManualClock clock(at(1, 9, 30, 12));
    std::unique_ptr<HeartbeatDatabase> db;
    runExample(clock, db);
    // Closing writes nothing, so the old running row stays at the last tick, 17:45, and the new
    // start adds a second pair instead of moving that row.
    QCOMPARE(heartbeatRows(), Rows({row(20250301093012, 0), row(20250301174500, 1),
                                    row(20250302080005, 0), row(20250302080006, 1)}));
    // The flag is the reverse of the column: a row with alive 0 becomes a point that is true,
    // while a running row with alive 1 becomes a point that is false once another start follows
    // it.
    QCOMPARE(db->getTimeline(at(1, 0, 0), at(3, 0, 0)),
             std::vector<Point>(
                     {{at(1, 9, 30, 12), true}, {at(1, 17, 45), false}, {at(2, 8, 0, 5), true}}));
}

// A timeline holds the points from "from" to "to", both ends included, and ahead of them the last
// earlier point, which tells the state at "from". That earlier point is left out when one lies
// exactly on "from" or when none exists.
void tst_HeartbeatDatabase::timeline_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<std::vector<Point>>("expected");

    const Point up{at(1, 9, 30, 12), true};
    const Point down{at(1, 17, 45), false};
    const Point upAgain{at(2, 8, 0, 5), true};

    // No point lies between 18:00 and 20:00, so the stop at 17:45 is carried in to show that the
    // program was down throughout.
    QTest::addRow("inside the stopped period")
            << at(1, 18, 0) << at(1, 20, 0) << std::vector<Point>{down};
    QTest::addRow("across the stop")
            << at(1, 12, 0) << at(2, 12, 0) << std::vector<Point>{up, down, upAgain};
    QTest::addRow("before anything was recorded")
            << QDateTime(QDate(2025, 2, 28), QTime(0, 0))
            << QDateTime(QDate(2025, 2, 28), QTime(23, 59)) << std::vector<Point>{};
    // The stop lies exactly on "from" and gives the state there by itself, so the start at
    // 09:30:12 is not added.
    QTest::addRow("from on a point") << at(1, 17, 45) << at(1, 18, 0) << std::vector<Point>{down};
    QTest::addRow("to on a point") << at(1, 12, 0) << at(1, 17, 45) << std::vector<Point>{up, down};
    QTest::addRow("after the last point")
            << at(3, 0, 0) << at(3, 1, 0) << std::vector<Point>{upAgain};
    QTest::addRow("from before every point")
            << at(1, 0, 0) << at(1, 12, 0) << std::vector<Point>{up};
}

void tst_HeartbeatDatabase::timeline()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(std::vector<Point>, expected);
    ManualClock clock(at(1, 9, 30, 12));
    std::unique_ptr<HeartbeatDatabase> db;
    // The example ends with the clock at 2 March 08:00:05, so the row that asks about 3 March
    // looks past the clock and still gets the last known state.
    runExample(clock, db);
    QCOMPARE(db->getTimeline(from, to), expected);
}

void tst_HeartbeatDatabase::startAfterAStartWithoutRunningRow()
{
    const SqliteFile file(dir->filePath(QStringLiteral("heartbeat.sqlite")));
    {
        // The block closes the first database before its running row is deleted from the file.
        ManualClock clock(at(1, 9, 0));
        HeartbeatDatabase db(dir->path(), nullptr, clock);
    }
    // Leave only a start row, as a crash right after the start would.
    QVERIFY(file.exec(QStringLiteral("DELETE FROM Heartbeat WHERE alive = 1")));

    ManualClock clock(at(1, 9, 0, 10));
    HeartbeatDatabase db(dir->path(), nullptr, clock);
    // The second start finds a start row without its partner and adds the running row at 09:00:01,
    // one second after that start. The rows thus stay in pairs, and the timeline shows a stop at
    // 09:00:01 before the new start at 09:00:10.
    QCOMPARE(heartbeatRows(), Rows({row(20250301090000, 0), row(20250301090001, 1),
                                    row(20250301090010, 0), row(20250301090011, 1)}));
    QCOMPARE(db.getTimeline(at(1, 0, 0), at(2, 0, 0)),
             std::vector<Point>(
                     {{at(1, 9, 0), true}, {at(1, 9, 0, 1), false}, {at(1, 9, 0, 10), true}}));
}

void tst_HeartbeatDatabase::clockSetBackWritesNothingUntilItPasses()
{
    {
        ManualClock clock(at(1, 10, 0));
        HeartbeatDatabase db(dir->path(), nullptr, clock);
        clock.set(at(1, 11, 0));
        db.onMinuteTick();
    }
    const Rows before = heartbeatRows();
    QCOMPARE(before, Rows({row(20250301100000, 0), row(20250301110000, 1)}));

    // This start at 10:30 lies before the last row, at 11:00. A new start row here would fall
    // inside the period already recorded, so neither the start nor the tick at 10:31 may change
    // the table.
    ManualClock clock(at(1, 10, 30));
    HeartbeatDatabase db(dir->path(), nullptr, clock);
    QCOMPARE(heartbeatRows(), before);
    clock.set(at(1, 10, 31));
    db.onMinuteTick();
    QCOMPARE(heartbeatRows(), before);

    // Once the clock passes the running row, the earlier period simply goes on.
    clock.set(at(1, 11, 1));
    db.onMinuteTick();
    // The old running row moves from 11:00 to 11:01 and no start row appears, so this restart
    // leaves no stop in the timeline.
    QCOMPARE(heartbeatRows(), Rows({row(20250301100000, 0), row(20250301110100, 1)}));
}

void tst_HeartbeatDatabase::schemaVersionIsTwo()
{
    ManualClock clock(at(1, 10, 0));
    HeartbeatDatabase db(dir->path(), nullptr, clock);
    const SqliteFile file(dir->filePath(QStringLiteral("heartbeat.sqlite")));
    QCOMPARE(file.value(QStringLiteral("PRAGMA user_version")).toInt(), 2);
    // WAL mode is kept in the database file itself, which is why it can be read here from outside
    // the database object.
    QCOMPARE(file.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

namespace {

// 27 October 2024 in Europe/Berlin: 03:00 summer time (01:00 UTC) turns back into 02:00,
// so the local hour from 02:00 to 03:00 happens twice.
QDateTime autumnUtc(int day, int hour, int minute)
{
    // UTC names each moment of that night once: 00:20 is 02:20 summer time and 01:20 is 02:20
    // winter time, which read alike as local time.
    return QDateTime(QDate(2024, 10, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

void tst_HeartbeatDatabase::repeatedAutumnHourKeepsTheStop_data()
{
    QTest::addColumn<QDateTime>("started");
    QTest::addColumn<QDateTime>("lastTick");
    QTest::addColumn<QDateTime>("restarted");
    // The expected decimals are the start, the last tick, the restart and the restart plus one
    // second. They can run backwards: the restart comes half an hour after the 02:50 tick but
    // reads 02:20. In the second row the two starts even share a decimal, so the timestamp column
    // cannot be unique.
    QTest::addColumn<QList<qint64>>("decimals");

    // Up from 01:30 summer time, last tick 02:50 summer time, up again at 02:20 winter time.
    QTest::addRow("restart below the last tick")
            << autumnUtc(26, 23, 30) << autumnUtc(27, 0, 50) << autumnUtc(27, 1, 20)
            << QList<qint64>{20241027013000, 20241027025000, 20241027022000, 20241027022001};
    // The second start falls on the very second the first run started.
    QTest::addRow("restart on the second of an earlier start")
            << autumnUtc(27, 0, 20) << autumnUtc(27, 0, 50) << autumnUtc(27, 1, 20)
            << QList<qint64>{20241027022000, 20241027025000, 20241027022000, 20241027022001};
}

void tst_HeartbeatDatabase::repeatedAutumnHourKeepsTheStop()
{
    QFETCH(QDateTime, started);
    QFETCH(QDateTime, lastTick);
    QFETCH(QDateTime, restarted);
    QFETCH(QList<qint64>, decimals);
    // The expected decimals are Berlin times, so the zone has to be in force before the first
    // toLocalTime call and until the test ends.
    const LocalZone berlin("Europe/Berlin");

    ManualClock clock(started.toLocalTime());
    auto db = std::make_unique<HeartbeatDatabase>(dir->path(), nullptr, clock);
    clock.set(lastTick.toLocalTime());
    db->onMinuteTick();
    db.reset();
    clock.set(restarted.toLocalTime());
    db = std::make_unique<HeartbeatDatabase>(dir->path(), nullptr, clock);
    const Rows expected{row(decimals[0], 0), row(decimals[1], 1), row(decimals[2], 0),
                        row(decimals[3], 1)};
    const SqliteFile file(dir->filePath(QStringLiteral("heartbeat.sqlite")));
    // The id gives the order of writing; sorted by timestamp, the restart at 02:20 would come
    // before the tick at 02:50.
    QCOMPARE(file.rows(QStringLiteral("SELECT timestamp, alive FROM Heartbeat ORDER BY id")),
             expected);

    // The next tick moves the new run's row, never the end of the earlier run.
    clock.set(restarted.addSecs(60).toLocalTime());
    db->onMinuteTick();
    // The tick at 02:21 winter time reads lower than the earlier run's 02:50, so the row to move
    // cannot be found by the highest decimal.
    QCOMPARE(file.rows(QStringLiteral("SELECT timestamp, alive FROM Heartbeat ORDER BY id")),
             Rows({expected[0], expected[1], expected[2],
                   row(toDecimalTimestamp(restarted.addSecs(60)), 1)}));
    // The expected points are UTC and are compared as instants, so a 02:20 taken for the wrong one
    // of its two meanings would be an hour off.
    QCOMPARE(db->getTimeline(started.addDays(-1), restarted.addDays(1)),
             std::vector<Point>({{started, true}, {lastTick, false}, {restarted, true}}));
}

void tst_HeartbeatDatabase::upgradeGivesOlderRowsTheirInstant()
{
    const SqliteFile file(dir->filePath(QStringLiteral("heartbeat.sqlite")));
    // Builds a version 1 table by hand: it has no utc column, and its timestamps must be unique.
    QVERIFY(file.exec(QStringLiteral("CREATE TABLE Heartbeat (id INTEGER PRIMARY KEY NOT NULL,"
                                     " timestamp INTEGER NOT NULL UNIQUE,"
                                     " alive INTEGER NOT NULL)")));
    QVERIFY(file.exec(QStringLiteral("INSERT INTO Heartbeat (timestamp, alive) VALUES"
                                     " (20250301093012, 0), (20250301174500, 1)")));
    // SQLite reports 0 for user_version until it is set, so the file has to be marked as version 1
    // for the upgrade step to apply.
    QVERIFY(file.exec(QStringLiteral("PRAGMA user_version = 1")));

    ManualClock clock(at(2, 8, 0, 5));
    HeartbeatDatabase db(dir->path(), nullptr, clock);
    // The upgrade keeps the old rows and works out utc, in seconds since the epoch, from their
    // local decimals; the normal start then adds its own pair. The expected seconds come from
    // at(), so they hold in whichever zone the test runs.
    QCOMPARE(file.rows(QStringLiteral("SELECT timestamp, alive, utc FROM Heartbeat ORDER BY id")),
             Rows({{qint64(20250301093012), 0, at(1, 9, 30, 12).toSecsSinceEpoch()},
                   {qint64(20250301174500), 1, at(1, 17, 45).toSecsSinceEpoch()},
                   {qint64(20250302080005), 0, at(2, 8, 0, 5).toSecsSinceEpoch()},
                   {qint64(20250302080006), 1, at(2, 8, 0, 6).toSecsSinceEpoch()}}));
    QCOMPARE(db.getTimeline(at(1, 0, 0), at(3, 0, 0)),
             std::vector<Point>(
                     {{at(1, 9, 30, 12), true}, {at(1, 17, 45), false}, {at(2, 8, 0, 5), true}}));
}

void tst_HeartbeatDatabase::failedUpgradeWritesNothing()
{
    const SqliteFile file(dir->filePath(QStringLiteral("heartbeat.sqlite")));
    QVERIFY(file.exec(QStringLiteral("CREATE TABLE Heartbeat (id INTEGER PRIMARY KEY NOT NULL,"
                                     " timestamp INTEGER NOT NULL UNIQUE,"
                                     " alive INTEGER NOT NULL)")));
    // Stands in for any failure of the step: the name it builds its table under is taken.
    QVERIFY(file.exec(QStringLiteral("CREATE TABLE Heartbeat_next (x INTEGER)")));
    QVERIFY(file.exec(QStringLiteral("INSERT INTO Heartbeat (timestamp, alive) VALUES"
                                     " (20250301093012, 0), (20250301174500, 1)")));
    QVERIFY(file.exec(QStringLiteral("PRAGMA user_version = 1")));

    // Both warnings are announced before the constructor runs, since the upgrade happens there.
    // The pattern allows a failure at either the prepare or the execute stage.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Can not (prepare|execute) sql")));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("could not be upgraded: step 1 to 2")));
    ManualClock clock(at(2, 8, 0, 5));
    HeartbeatDatabase db(dir->path(), nullptr, clock);
    clock.set(at(2, 8, 1));
    db.onMinuteTick();
    // Version 1 and the two old rows must remain: after a failed upgrade neither the start at
    // 08:00:05 nor the tick at 08:01 may write. heartbeatRows works here because it reads no utc
    // column.
    QCOMPARE(file.value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    QCOMPARE(heartbeatRows(), Rows({row(20250301093012, 0), row(20250301174500, 1)}));
}

TARVIK_TEST_MAIN(tst_HeartbeatDatabase)
#include "tst_heartbeatdatabase.moc"
