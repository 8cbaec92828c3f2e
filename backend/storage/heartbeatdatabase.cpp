/*
 * Records when the server was running as pairs of rows: alive 0 at the instant a run starts, alive
 * 1 at the last instant it was known to run. Construction appends a pair where the clock allows
 * it, and a single-shot timer, armed again on each tick, moves the newest alive 1 row forward. The
 * rows are also loaded into a timeline in memory, which getTimeline searches under a mutex without
 * touching the database. The free functions convert between instants, decimal local time and UTC
 * seconds, and the faults storage shares some of them.
 */
#include "storage/heartbeatdatabase.h"

#include "storage/schemaupgrade.h"
#include "storage/storagelogging.h"

#include <QDir>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

// Each field is shifted to its own digits: 2024-07-01 14:05:09 becomes 20240701140509. Numeric
// order is therefore the order of the local clock.
qint64 toDecimalTimestamp(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return qint64(date.year()) * 10'000'000'000LL + qint64(date.month()) * 100'000'000LL
           + qint64(date.day()) * 1'000'000LL + qint64(clock.hour()) * 10'000LL
           + qint64(clock.minute()) * 100LL + qint64(clock.second());
}

QDateTime fromDecimalTimestamp(qint64 value)
{
    // A field is the remainder below the next larger field, divided by its own weight. For the day
    // in 20240701140509, the remainder by 100000000 is 1140509, and dividing by 1000000 gives 1.
    // Digits that form no date, such as month 13, end in an invalid QDateTime.
    const quint64 digits = quint64(value);
    const int year = int(digits / 10'000'000'000ULL);
    const int month = int(digits % 10'000'000'000ULL / 100'000'000ULL);
    const int day = int(digits % 100'000'000ULL / 1'000'000ULL);
    const int hour = int(digits % 1'000'000ULL / 10'000ULL);
    const int minute = int(digits % 10'000ULL / 100ULL);
    const int second = int(digits % 100ULL);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

QDateTime decimalRowTime(const QVariant &utc, const QVariant &decimal)
{
    if (!utc.isNull())
        return QDateTime::fromSecsSinceEpoch(utc.toLongLong());
    return fromDecimalTimestamp(decimal.toLongLong());
}

// For 10:15:42.300, one minute on is 10:16:42.300, and taking off 42300 ms gives 10:16:00. A time
// already on the minute yields the next one, so the timer is not armed with a zero wait.
QDateTime nextWholeMinute(const QDateTime &time)
{
    // Moved back along the time line rather than built from the wall-clock fields: in the
    // hour that repeats when daylight saving time ends those fields name two instants.
    const QDateTime later = time.addSecs(60);
    const QTime clock = later.time();
    return later.addMSecs(-(clock.second() * 1000 + clock.msec()));
}

// The column name is spliced into the text, as SQL cannot bind a name. The CAST is needed because
// strftime returns text, while the keys are compared as integers.
QString decimalToUtcSql(const QString &column)
{
    // SQLite's "utc" modifier reads the text as local time of this process, as the
    // decimal value was written.
    return uR"(CAST(strftime('%s', printf('%04d-%02d-%02d %02d:%02d:%02d', %1 / 10000000000, %1 / 100000000 % 100, %1 / 1000000 % 100, %1 / 10000 % 100, %1 / 100 % 100, %1 % 100), 'utc') AS INTEGER))"_s
            .arg(column);
}

namespace {

// The table keeps whole seconds; comparing at that resolution keeps a time that
// shares its second with a stored row from counting as later than it.
QDateTime heartbeatWholeSeconds(const QDateTime &time)
{
    return time.addMSecs(-time.time().msec());
}

} // namespace

HeartbeatDatabase::HeartbeatDatabase(const QString &folder, QObject *parent, const Clock &clock)
    : QObject(parent)
    , clock(clock)
    , manager(QDir(folder), QStringLiteral("heartbeat"), DbManager::Wal)
{
    const QDateTime now = clock.now();
    connect(&minuteTimer, &QTimer::timeout, this, &HeartbeatDatabase::onMinuteTick);
    minuteTimer.setSingleShot(true);
    // Qt's default coarse timer may be off by 5 percent, which is up to 3 seconds on a wait of one
    // minute.
    minuteTimer.setTimerType(Qt::PreciseTimer);
    armMinuteTimer(now);

    // Has to come before addRecord, which needs the open client and the outcome of the upgrade.
    createOrUpgrade();
    addRecord(now);
}

HeartbeatDatabase::~HeartbeatDatabase()
{
    minuteTimer.stop();
}

void HeartbeatDatabase::createOrUpgrade()
{
    client = manager.open();
    SchemaLadder ladder = userVersionLadder(client, manager.filePath(), schemaVersion);
    ladder.create = [this] {
        return client.exec(uR"(CREATE TABLE IF NOT EXISTS Heartbeat (
                                 id        INTEGER PRIMARY KEY NOT NULL,
                                 timestamp INTEGER NOT NULL UNIQUE,
                                 alive     INTEGER NOT NULL))"_s);
    };
    // The decimal local time repeats in the autumn hour: rows are ordered by id, compared by
    // a UTC key beside it, and a time may occur twice.
    ladder.steps = {[this] {
        // SQLite cannot drop the UNIQUE constraint from an existing table, so the rows move to a
        // new one that takes over the name. Their ids are copied because getLatestStatus and load
        // order by id.
        return client.exec(uR"(CREATE TABLE Heartbeat_next (
                                 id        INTEGER PRIMARY KEY NOT NULL,
                                 timestamp INTEGER NOT NULL,
                                 alive     INTEGER NOT NULL,
                                 utc       INTEGER))"_s)
               && client.exec(uR"(INSERT INTO Heartbeat_next (id, timestamp, alive, utc)
                                  SELECT id, timestamp, alive, %1 FROM Heartbeat)"_s.arg(
                       decimalToUtcSql(u"timestamp"_s)))
               && client.exec(uR"(DROP TABLE Heartbeat)"_s)
               && client.exec(uR"(ALTER TABLE Heartbeat_next RENAME TO Heartbeat)"_s)
               && client.exec(
                       uR"(CREATE INDEX Heartbeat_timestamp_index ON Heartbeat (timestamp))"_s);
    }};
    writable = upgradeSchema(client, ladder).ok;
}

// Latest means the highest id, not the highest time. An empty table gives an empty result.
std::optional<HeartbeatDatabase::Status> HeartbeatDatabase::getLatestStatus()
{
    std::optional<Status> status;
    client.exec(uR"(SELECT id, timestamp, alive, utc FROM Heartbeat ORDER BY id DESC LIMIT 1)"_s,
                [&status](QSqlQuery &query) {
                    if (query.next()) {
                        status = Status{query.value(0).toLongLong(),
                                        decimalRowTime(query.value(3), query.value(1)),
                                        query.value(2).toInt()};
                    }
                });
    return status;
}

bool HeartbeatDatabase::insertRow(const QDateTime &time, int alive)
{
    return client.exec(
            uR"(INSERT INTO Heartbeat (timestamp, alive, utc) VALUES (:timestamp, :alive, :utc))"_s,
            {{u":timestamp"_s, toDecimalTimestamp(time)},
             {u":alive"_s, alive},
             {u":utc"_s, time.toSecsSinceEpoch()}});
}

// If the last row is alive 1 at 10:00:00 and the server starts at 12:30:00, this adds alive 0 at
// 12:30:00 and alive 1 at 12:30:01: stopped from 10:00:00, running from 12:30:00.
void HeartbeatDatabase::addRecord(const QDateTime &startTime)
{
    if (!writable) {
        qCWarning(lcTarvikStorage) << "The heartbeat is not recorded: its database could not be"
                                      " upgraded";
        return;
    }
    const QDateTime time = heartbeatWholeSeconds(startTime);
    DbManager::Transaction transaction(client);
    std::optional<Status> latest = getLatestStatus();
    if (latest && latest->alive == 0) {
        // A start that never got its running row counts as one second of running.
        const QDateTime running = latest->timestamp.addSecs(1);
        if (running < time) {
            insertRow(running, 1);
            // Read again so that the check below sees the alive 1 row just added.
            latest = getLatestStatus();
        }
    }
    // An empty table gets its first pair here. With the clock at or before the last row nothing is
    // added, so times keep rising with the ids, as the binary searches in getTimeline require.
    if (!latest || (latest->alive == 1 && latest->timestamp < time)) {
        insertRow(time, 0);
        insertRow(time.addSecs(1), 1);
    }
    if (!transaction.finish())
        qCWarning(lcTarvikStorage) << "The start of this run could not be recorded";
    load();
}

void HeartbeatDatabase::onMinuteTick()
{
    // Nothing is written into a layout this build does not know; the timer stays off.
    if (!writable)
        return;
    const QDateTime now = clock.now();
    const std::optional<Status> latest = getLatestStatus();
    // The usual tick updates the row in place, so a long run still takes one pair of rows. The
    // timeline needs no reload, because load leaves that last alive 1 row out.
    if (latest && latest->timestamp < heartbeatWholeSeconds(now) && latest->alive == 1) {
        client.exec(uR"(UPDATE Heartbeat SET timestamp = :timestamp, utc = :utc WHERE id = :id)"_s,
                    {{u":timestamp"_s, toDecimalTimestamp(now)},
                     {u":utc"_s, heartbeatWholeSeconds(now).toSecsSinceEpoch()},
                     {u":id"_s, latest->id}});
    } else {
        addRecord(now);
    }
    armMinuteTimer(now);
}

void HeartbeatDatabase::armMinuteTimer(const QDateTime &now)
{
    minuteTimer.start(int(qMax<qint64>(0, now.msecsTo(nextWholeMinute(now)))));
}

void HeartbeatDatabase::load()
{
    QMutexLocker locker(&mutex);
    std::vector<TimelinePoint> points;
    const bool ok
            = client.exec(uR"(SELECT timestamp, alive, utc FROM Heartbeat ORDER BY id ASC)"_s,
                          [&points](QSqlQuery &query) {
                              while (query.next()) {
                                  // A stop row (alive 0) closes a stopped period: running
                                  // from then on.
                                  points.push_back({decimalRowTime(query.value(2), query.value(0)),
                                                    query.value(1).toInt() == 0});
                              }
                          });
    // A failed read keeps the timeline that matches the table as last read.
    if (!ok)
        return;
    // The last alive 1 row is the moving end of the present run and would read as stopped from
    // then on. Rows 0 at 12:30:00 and 1 at 12:30:01 leave one point, running from 12:30:00.
    if (!points.empty() && !points.back().alive)
        points.pop_back();
    timeline = std::move(points);
}

std::vector<HeartbeatDatabase::TimelinePoint> HeartbeatDatabase::getTimeline(
        const QDateTime &from, const QDateTime &to) const
{
    QMutexLocker locker(&mutex);
    const auto byTime = [](const TimelinePoint &point, const QDateTime &time) {
        return point.time < time;
    };
    // With points at 8:00, 12:00 and 13:00 and a range from 10:00 to 12:00, this finds 12:00, the
    // step back reaches 8:00, and the result is 8:00 and 12:00. A range that ends before the first
    // point gives an empty list.
    auto start = std::lower_bound(timeline.begin(), timeline.end(), from, byTime);
    // Every point lies before `from`, so the last one is still in effect.
    if (start == timeline.end()) {
        if (timeline.empty())
            return {};
        return {timeline.back()};
    }
    if (from < start->time && start != timeline.begin())
        --start;
    const auto end = std::upper_bound(
            start, timeline.end(), to,
            [](const QDateTime &time, const TimelinePoint &point) { return time < point.time; });
    return std::vector<TimelinePoint>(start, end);
}
