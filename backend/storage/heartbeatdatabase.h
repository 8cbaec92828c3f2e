// Records when the server instance was running ("heartbeat" database) and keeps
// the timeline of its running and stopped periods. Belongs to the server
// instance's thread; getTimeline may be called from any thread.
#pragma once

#include "storage/clock.h"
#include "storage/dbmanager.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <optional>
#include <vector>

// Local date and time as the decimal number YYYYMMDDhhmmss, milliseconds dropped. The
// number repeats in the hour that daylight saving time ends, so rows that hold it are
// ordered and compared by a UTC key kept beside it.
qint64 toDecimalTimestamp(const QDateTime &time);
// The instant of a stored row: its UTC key (seconds since the epoch), or for a row written
// before the key existed, its decimal local time.
QDateTime decimalRowTime(const QVariant &utc, const QVariant &decimal);
// SQL that turns a decimal column into seconds since the epoch, reading it as local time.
QString decimalToUtcSql(const QString &column);
QDateTime fromDecimalTimestamp(qint64 value);
// The start of the minute after the one `time` lies in.
QDateTime nextWholeMinute(const QDateTime &time);

class HeartbeatDatabase : public QObject
{
    Q_OBJECT

public:
    // The state from `time` on: running (alive) or not.
    struct TimelinePoint
    {
        QDateTime time;
        bool alive = false;
        bool operator==(const TimelinePoint &other) const = default;
    };

    // The latest row of the table.
    struct Status
    {
        qint64 id = 0;
        QDateTime timestamp;
        int alive = 0;
    };

    explicit HeartbeatDatabase(const QString &folder, QObject *parent = nullptr,
                               const Clock &clock = Clock::system());
    ~HeartbeatDatabase() override;

    std::optional<Status> getLatestStatus();
    // The points from the one in effect at `from` up to the last one not after `to`.
    std::vector<TimelinePoint> getTimeline(const QDateTime &from, const QDateTime &to) const;

    // Moves the end of the running period to the current time; the minute timer
    // calls it on every whole minute.
    void onMinuteTick();

private:
    void createOrUpgrade();
    void addRecord(const QDateTime &time);
    bool insertRow(const QDateTime &time, int alive);
    void load();
    void armMinuteTimer(const QDateTime &now);

    const Clock &clock;
    DbManager manager;
    DbManager::Client client;
    const int schemaVersion = 2;
    // False after a failed upgrade: nothing is written into a layout this build does not know.
    bool writable = true;
    mutable QMutex mutex;
    std::vector<TimelinePoint> timeline;
    QTimer minuteTimer;
};
