#include "storage/heartbeatdatabase.h"

#include <QDir>
#include <QSqlQuery>

#include <algorithm>

qint64 toDecimalTimestamp(const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return qint64(date.year()) * 10'000'000'000LL + qint64(date.month()) * 100'000'000LL
           + qint64(date.day()) * 1'000'000LL + qint64(clock.hour()) * 10'000LL
           + qint64(clock.minute()) * 100LL + qint64(clock.second());
}

QDateTime fromDecimalTimestamp(qint64 value)
{
    const quint64 digits = quint64(value);
    const int year = int(digits / 10'000'000'000ULL);
    const int month = int(digits % 10'000'000'000ULL / 100'000'000ULL);
    const int day = int(digits % 100'000'000ULL / 1'000'000ULL);
    const int hour = int(digits % 1'000'000ULL / 10'000ULL);
    const int minute = int(digits % 10'000ULL / 100ULL);
    const int second = int(digits % 100ULL);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

QDateTime nextWholeMinute(const QDateTime &time)
{
    const QDateTime later = time.addSecs(60);
    const QTime clock = later.time();
    return QDateTime(later.date(), QTime(clock.hour(), clock.minute()));
}

namespace {

// The table keeps whole seconds; comparing at that resolution keeps a time that
// shares its second with a stored row from counting as later than it.
QDateTime wholeSeconds(const QDateTime &time)
{
    const QTime clock = time.time();
    return QDateTime(time.date(), QTime(clock.hour(), clock.minute(), clock.second()));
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
    minuteTimer.setTimerType(Qt::PreciseTimer);
    armMinuteTimer(now);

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
    DbManager::Transaction transaction(client);
    const int version = client.getSchemaVersion();
    if (version == 0) {
        client.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Heartbeat ("
                                   " id        INTEGER PRIMARY KEY NOT NULL,"
                                   " timestamp INTEGER NOT NULL UNIQUE,"
                                   " alive     INTEGER NOT NULL)"));
    }
    if (version < schemaVersion)
        client.setSchemaVersion(schemaVersion);
}

std::optional<HeartbeatDatabase::Status> HeartbeatDatabase::getLatestStatus()
{
    std::optional<Status> status;
    client.exec(QStringLiteral("SELECT id, timestamp, alive FROM Heartbeat"
                               " WHERE timestamp = (SELECT MAX(timestamp) FROM Heartbeat)"),
                [&status](QSqlQuery &query) {
                    if (query.next()) {
                        status = Status{query.value(0).toLongLong(),
                                        fromDecimalTimestamp(query.value(1).toLongLong()),
                                        query.value(2).toInt()};
                    }
                });
    return status;
}

bool HeartbeatDatabase::insertRow(const QDateTime &time, int alive)
{
    return client.exec(
            QStringLiteral("INSERT INTO Heartbeat (timestamp, alive) VALUES (:timestamp, :alive)"),
            {{QStringLiteral(":timestamp"), toDecimalTimestamp(time)},
             {QStringLiteral(":alive"), alive}});
}

void HeartbeatDatabase::addRecord(const QDateTime &startTime)
{
    const QDateTime time = wholeSeconds(startTime);
    DbManager::Transaction transaction(client);
    std::optional<Status> latest = getLatestStatus();
    if (latest && latest->alive == 0) {
        // A start that never got its running row counts as one second of running.
        const QDateTime running = latest->timestamp.addSecs(1);
        if (running < time) {
            insertRow(running, 1);
            latest = getLatestStatus();
        }
    }
    if (!latest || (latest->alive == 1 && latest->timestamp < time)) {
        insertRow(time, 0);
        insertRow(time.addSecs(1), 1);
    }
    load();
}

void HeartbeatDatabase::onMinuteTick()
{
    const QDateTime now = clock.now();
    const std::optional<Status> latest = getLatestStatus();
    if (latest && latest->timestamp < wholeSeconds(now) && latest->alive == 1) {
        client.exec(QStringLiteral("UPDATE Heartbeat SET timestamp = :timestamp WHERE id = :id"),
                    {{QStringLiteral(":timestamp"), toDecimalTimestamp(now)},
                     {QStringLiteral(":id"), latest->id}});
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
    const bool ok = client.exec(
            QStringLiteral("SELECT timestamp, alive FROM Heartbeat ORDER BY timestamp ASC"),
            [&points](QSqlQuery &query) {
                while (query.next()) {
                    // A stop row (alive 0) closes a stopped period: running from then on.
                    points.push_back({fromDecimalTimestamp(query.value(0).toLongLong()),
                                      query.value(1).toInt() == 0});
                }
            });
    // A failed read keeps the timeline that matches the table as last read.
    if (!ok)
        return;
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
    auto start = std::lower_bound(timeline.begin(), timeline.end(), from, byTime);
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
