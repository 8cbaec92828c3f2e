// The schedule days of one server instance: kept in memory and in the Schedules table,
// and run at wall-clock times. When the instance's clock reaches a point of a day that
// applies today, the instances started by the day's previous point are stopped and the
// point's blueprints start, in automatic mode, on the day's zones. Today's points are
// rebuilt at midnight, after every change of the days or the zones, and when the clock
// jumps by more than 30 s between two of the 10 s checks.
//
// Built, loaded and run in the server instance's thread (its clock events and timers live
// there); add, change, remove and schedules may be called from any thread and hand the
// rebuild to that thread. One mutex guards the days and today's events; the actions
// service, the zones controller and the journal are never called while it is held.
#pragma once

#include "model/scheduleday.h"
#include "state/actionsservice.h"
#include "state/changeresult.h"
#include "state/clockevent.h"
#include "storage/clock.h"
#include "storage/schedulesstorage.h"

#include <QDateTime>
#include <QHash>
#include <QMultiHash>
#include <QMutex>
#include <QObject>
#include <QTime>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <vector>

class DbManager;
class SystemLogDatabase;
class ZonesController;

class ScheduleController : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimeCheckIntervalMs = 10000;
    // A difference of more than this between two checks is taken for a clock jump.
    static constexpr qint64 TimeJumpSeconds = 30;

    // `actions` may be null: points are then journalled but start nothing. Every argument
    // must outlive the controller.
    ScheduleController(ZonesController &zones, ActionsService *actions, DbManager *storage,
                       SystemLogDatabase &journal, QObject *parent = nullptr,
                       const Clock &clock = Clock::system());
    // Instances started by points keep running: the actions controller goes with the
    // instance.
    ~ScheduleController() override;

    // Once at start: days handed over from a legacy project replace the stored ones (keeping
    // their uids); without them the stored days are read. Then today's points are armed,
    // the point in effect starts at once, and the days' zones that are gone are dropped.
    // False when the store could not be read or the handed-over days not written: changes
    // are then refused until a later load succeeds.
    bool load(const QHash<QUuid, Model::ScheduleDay> &legacy);
    bool isLoaded() const;

    std::vector<Model::ScheduleDay> schedules() const;

    // Adds the day under a fresh uid (the given one is ignored), its points in time order.
    // The new uid, or a null uid when the store refused it.
    QUuid add(const Model::ScheduleDay &day);
    ChangeResult change(const Model::ScheduleDay &day);
    ChangeResult remove(const QUuid &uid);

public slots:
    // The 10 s check, also called by tests that move the clock by hand: rebuilds after a
    // clock jump, else lets the armed events catch up with the clock.
    void timeChangeCheck();
    // Rebuilds today's points for the current time.
    void onMidnightReset();

signals:
    // When the clock comes to a point, before its blueprints start; not for the point in
    // effect that a rebuild starts again.
    void pointReached(const Model::ScheduleDay &day, const Model::ScheduleDayPoint &point);
    void schedulesUpdated();

private slots:
    void cleanDanglingZones();

private:
    struct PointEvent
    {
        std::unique_ptr<ClockEvent> event;
        // Indices into m_todayDays and its points, valid until the next rebuild (which
        // deletes every event first).
        std::size_t day = 0;
        std::size_t point = 0;
    };
    struct RunningPoint
    {
        std::vector<ActionsService::ActionHandle> handles;
        QUuid dayUid;
    };

    // Under the mutex: replaces today's events for `now` and hands back the handles of the
    // instances that the points had started, for the caller to stop after unlocking.
    std::vector<ActionsService::ActionHandle> updateTimers(const QDateTime &now);
    void rebuild(const QDateTime &now);
    void deactivate(const std::vector<ActionsService::ActionHandle> &handles);
    // `reached`: the clock came to the point's time, rather than the point was in effect
    // already when the events were armed; only then is it journalled and announced.
    void onPointReached(std::size_t dayIndex, std::size_t pointIndex, bool reached);
    void queueRebuild();
    static QDateTime startOfNextDay(const QDate &date);

    ZonesController &m_zones;
    ActionsService *const m_actions;
    SchedulesStorage m_storage;
    SystemLogDatabase &m_journal;
    const Clock &m_clock;
    mutable QMutex m_mutex;
    std::vector<Model::ScheduleDay> m_days;
    std::vector<Model::ScheduleDay> m_todayDays;
    QDate m_eventsDate;
    // The clock as the last rebuild read it, or the latest point reached since: a point at or
    // before it was reached already, or in effect before the controller looked.
    QDateTime m_seenUntil;
    std::vector<PointEvent> m_clockEvents;
    QMultiHash<QTime, RunningPoint> m_runningPoints;
    ClockEvent m_midnightEvent;
    QTimer m_timeCheckTimer;
    QDateTime m_lastTimeCheck;
    bool m_loaded = false;
};
