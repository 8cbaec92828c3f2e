/*
 * Turns the stored schedule days into clock events for today and, when one fires, starts the
 * point's actions and stops those of the day's previous point. Edits go to the store first, then
 * to `m_days`, and then queue a rebuild in the controller's thread. A rebuild, also made at
 * midnight and after a clock jump, stops what runs, drops the events and creates new ones from the
 * point in effect onwards. `m_mutex` guards the days and the running points; action handles are
 * collected under it but deactivated after it is released. `m_seenUntil` separates a point newly
 * reached from one merely run again.
 */
#include "state/schedulecontroller.h"

#include "state/zonescontroller.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <utility>

ScheduleController::ScheduleController(ZonesController &zones, ActionsService *actions,
                                       DbManager *storage, SystemLogDatabase &journal,
                                       QObject *parent, const Clock &clock)
    : QObject(parent)
    , m_zones(zones)
    , m_actions(actions)
    , m_storage(storage)
    , m_journal(journal)
    , m_clock(clock)
    , m_midnightEvent(startOfNextDay(clock.now().date()), clock)
{
    m_storage.createOrUpgrade();
    m_timeCheckTimer.setInterval(TimeCheckIntervalMs);
    connect(&m_zones, &ZonesController::zonesRemoved, this,
            &ScheduleController::cleanDanglingZones);
    connect(&m_timeCheckTimer, &QTimer::timeout, this, &ScheduleController::timeChangeCheck);
    connect(&m_midnightEvent, &ClockEvent::triggered, this, &ScheduleController::onMidnightReset);
}

ScheduleController::~ScheduleController() = default;

// `startOfDay` gives the first moment that exists on that date, which is not 00:00 where a
// daylight-saving change skips midnight.
QDateTime ScheduleController::startOfNextDay(const QDate &date)
{
    return date.addDays(1).startOfDay();
}

// Starts timers directly, so it has to run in the controller's thread. Points are sorted on both
// paths, because `updateTimers` searches them by time and `onPointReached` looks backwards for the
// previous one.
bool ScheduleController::load(const QHash<QUuid, Model::ScheduleDay> &legacy)
{
    std::vector<ActionsService::ActionHandle> stopped;
    {
        QMutexLocker locker(&m_mutex);
        m_days.clear();
        bool loaded = m_storage.isWritable();
        if (!legacy.isEmpty()) {
            // A store that takes no writes is not cleared. The days still go into memory and run;
            // just later changes are refused.
            loaded = loaded && m_storage.clear();
            for (Model::ScheduleDay day : legacy) {
                day.sortPoints();
                m_days.push_back(day);
                // The `add` stands on the left so that each day is tried even after an earlier one
                // failed.
                loaded = m_storage.add(day) && loaded;
            }
        } else {
            // Days that could not be read are still stored: none of them is answered as
            // missing nor written over.
            bool read = false;
            m_days = m_storage.load(&read);
            loaded = loaded && read;
            for (Model::ScheduleDay &day : m_days)
                day.sortPoints();
        }
        m_loaded = loaded;
        if (!loaded)
            qWarning() << "Schedule days could not be loaded; changes to them are refused";
        stopped = updateTimers(m_clock.now());
        m_timeCheckTimer.start();
    }
    // Both calls need the lock released: `cleanDanglingZones` takes `m_mutex` itself, and handles
    // are stopped outside it everywhere in this class.
    deactivate(stopped);
    cleanDanglingZones();
    return isLoaded();
}

bool ScheduleController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

std::vector<Model::ScheduleDay> ScheduleController::schedules() const
{
    QMutexLocker locker(&m_mutex);
    return m_days;
}

// Whatever uid the caller supplied is replaced by a new one. A null uid in return means that
// nothing was stored, kept in memory or journalled.
QUuid ScheduleController::add(const Model::ScheduleDay &day)
{
    Model::ScheduleDay added = day;
    added.uid = QUuid::createUuid();
    added.sortPoints();
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded || !m_storage.add(added))
            return {};
        m_days.push_back(added);
        queueRebuild();
    }
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлено расписание '%1'")),
            {added.name}, JournalScope::aboutAny(added.zones));
    emit schedulesUpdated();
    return added.uid;
}

ChangeResult ScheduleController::change(const Model::ScheduleDay &day)
{
    Model::ScheduleDay changed = day;
    changed.sortPoints();
    QString oldName;
    // The day is read by those who see a zone it switched or switches now.
    QSet<QUuid> zones = changed.zones;
    {
        // An unknown uid is answered NotFound before the load state or the store is asked. The
        // store is written before `*found`, so a refusal leaves the old day in memory and its
        // timers running.
        QMutexLocker locker(&m_mutex);
        const auto found = std::find_if(m_days.begin(), m_days.end(),
                                        [&](const Model::ScheduleDay &d) { return d.uid == day.uid; });
        if (found == m_days.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.change(changed))
            return ChangeResult::Refused;
        oldName = found->name;
        zones.unite(found->zones);
        *found = changed;
        queueRebuild();
    }
    if (oldName == changed.name) {
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменено расписание '%1'")),
                {changed.name}, JournalScope::aboutAny(zones));
    } else {
        m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                             "Изменено расписание '%1' -> '%2'")),
                            {oldName, changed.name}, JournalScope::aboutAny(zones));
    }
    emit schedulesUpdated();
    return ChangeResult::Done;
}

ChangeResult ScheduleController::remove(const QUuid &uid)
{
    QString name;
    QSet<QUuid> zones;
    {
        QMutexLocker locker(&m_mutex);
        const auto found = std::find_if(m_days.begin(), m_days.end(),
                                        [&](const Model::ScheduleDay &d) { return d.uid == uid; });
        if (found == m_days.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.remove(uid))
            return ChangeResult::Refused;
        // Copied before `erase`, which invalidates `found`; the journal needs both after the lock
        // is gone.
        name = found->name;
        zones = found->zones;
        m_days.erase(found);
        queueRebuild();
    }
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалено расписание '%1'")), {name},
            JournalScope::aboutAny(zones));
    emit schedulesUpdated();
    return ChangeResult::Done;
}

// Only posts the call, so it may be used with `m_mutex` held: the rebuild, which locks the mutex
// itself, runs later from the event loop.
void ScheduleController::queueRebuild()
{
    // The timers belong to the controller's thread, whichever thread changed the days.
    QMetaObject::invokeMethod(this, &ScheduleController::onMidnightReset, Qt::QueuedConnection);
}

void ScheduleController::onMidnightReset()
{
    rebuild(m_clock.now());
}

// Stops the old actions right after the new events are set up. The point in effect is then started
// again through its own event, so a rebuild restarts its actions even when its day did not change.
void ScheduleController::rebuild(const QDateTime &now)
{
    std::vector<ActionsService::ActionHandle> stopped;
    {
        QMutexLocker locker(&m_mutex);
        stopped = updateTimers(now);
    }
    deactivate(stopped);
}

void ScheduleController::deactivate(const std::vector<ActionsService::ActionHandle> &handles)
{
    if (!m_actions)
        return;
    for (const ActionsService::ActionHandle &handle : handles) {
        // Null handles belong to actions that did not start; `onPointReached` keeps them in the
        // list.
        if (!handle.isNull())
            m_actions->deactivate(handle);
    }
}

// Needs `m_mutex` held and the controller's thread. Returns the handles of everything that was
// running; the caller must deactivate them once the lock is released, as nothing else remembers
// them after `m_runningPoints` is cleared.
std::vector<ActionsService::ActionHandle> ScheduleController::updateTimers(const QDateTime &now)
{
    std::vector<ActionsService::ActionHandle> stopped;
    for (const RunningPoint &running : std::as_const(m_runningPoints))
        stopped.insert(stopped.end(), running.handles.begin(), running.handles.end());
    m_runningPoints.clear();
    // The old events go before `m_todayDays` is refilled: their handlers hold positions in that
    // list, which would point at other days afterwards.
    m_clockEvents.clear();

    const QDate today = now.date();
    // Qt numbers Monday to Sunday from 1 to 7, while the stored days use 0 to 6, so a Wednesday
    // gives 2.
    const int weekDay = today.dayOfWeek() - 1;
    m_todayDays.clear();
    for (const Model::ScheduleDay &day : m_days) {
        if (day.daysOfWeek.contains(weekDay))
            m_todayDays.push_back(day);
    }

    const QTime timeOfDay = now.time();
    // The point in effect runs again after every rebuild, but it was reached only if the
    // clock came to its time since the controller last looked.
    const QDateTime seenBefore = std::exchange(m_seenUntil, now);
    for (std::size_t d = 0; d < m_todayDays.size(); ++d) {
        const std::vector<Model::ScheduleDayPoint> &points = m_todayDays[d].points;
        if (points.empty())
            continue;
        // The point in effect: the latest at or before now, or the first when none is.
        const auto found = std::lower_bound(
                points.begin(), points.end(), timeOfDay,
                [](const Model::ScheduleDayPoint &point, const QTime &time) {
                    return point.time < time;
                });
        // With points at 08:00, 12:00 and 18:00, a time of 13:00 finds 18:00 and steps back to
        // 12:00. Exactly 12:00 stays on 12:00, 20:00 takes 18:00, and 07:00 takes 08:00, which is
        // still to come.
        std::size_t start = std::size_t(found - points.begin());
        if (found == points.begin())
            start = 0;
        else if (found == points.end())
            start = points.size() - 1;
        else if (timeOfDay < found->time)
            start -= 1;
        // A day stored before two points at one time were refused may hold them: all the
        // points of that time are in effect, not only the last.
        while (start > 0 && points[start - 1].time == points[start].time)
            --start;
        for (std::size_t p = start; p < points.size(); ++p) {
            // QDateTime turns an invalid time into the start of the day, so such a point would
            // otherwise take effect at midnight.
            if (!points[p].time.isValid())
                continue;
            const QDateTime time(today, points[p].time);
            // A future point counts as reached when it fires. A past one counts only if it fell
            // after the last look: at 12:00:05, with the last look at 11:59:50, the 12:00 point is
            // reached. A second rebuild at 12:10 runs it again but sends no signal and journals no
            // reaching. On the first build only a point exactly at now counts.
            const bool reached = time > now
                                 || (seenBefore.isValid() ? time > seenBefore : time == now);
            PointEvent pointEvent;
            pointEvent.day = d;
            pointEvent.point = p;
            pointEvent.event = std::make_unique<ClockEvent>(time, m_clock);
            // Positions are captured instead of references, because `m_todayDays` is rebuilt.
            // `reached` is fixed at build time, as `m_seenUntil` has moved on by the time the
            // event fires.
            connect(pointEvent.event.get(), &ClockEvent::triggered, this, [this, d, p, reached] {
                if (reached)
                    emit pointReached(m_todayDays[d], m_todayDays[d].points[p]);
                onPointReached(d, p, reached);
            });
            m_clockEvents.push_back(std::move(pointEvent));
        }
    }
    // Kept so that a point just before midnight, handled just after it, is still dated to the day
    // it belongs to.
    m_eventsDate = today;
    // Each rebuild arms the next midnight, and the midnight event itself rebuilds, which carries
    // the schedule from one day to the next.
    m_midnightEvent.start(startOfNextDay(today));
    return stopped;
}

// Works in three stages: under the lock it copies the point and collects what has to end, without
// the lock it stops and starts actions and writes the journal, and under the lock again it records
// the new handles.
void ScheduleController::onPointReached(std::size_t dayIndex, std::size_t pointIndex,
                                        bool reached)
{
    Model::ScheduleDay day;
    Model::ScheduleDayPoint point;
    std::vector<ActionsService::ActionHandle> stopped;
    {
        QMutexLocker locker(&m_mutex);
        if (dayIndex >= m_todayDays.size() || pointIndex >= m_todayDays[dayIndex].points.size())
            return;
        // Copies, not references: a change of the days must not alter them while the actions are
        // being started without the lock.
        day = m_todayDays[dayIndex];
        point = day.points[pointIndex];
        // Without this a rebuild would report the point twice: built at 09:00, fired at 12:00 and
        // rebuilt at 12:10, it would still lie after the last look. The maximum keeps the mark
        // from moving back.
        if (reached)
            m_seenUntil = std::max(m_seenUntil, QDateTime(m_eventsDate, point.time));
        // The point ends what the day's latest earlier time started; points at its own time
        // (kept from a day stored before they were refused) run beside it.
        std::size_t earlier = pointIndex;
        // With points at 08:00, 12:00 and 12:00, both later ones step back to position 1 and end
        // what 08:00 started; the second finds nothing left. The day's first time has nothing to
        // end, since the midnight rebuild stopped the previous day's actions.
        while (earlier > 0 && day.points[earlier - 1].time == point.time)
            --earlier;
        if (earlier > 0) {
            const QTime previous = day.points[earlier - 1].time;
            for (auto it = m_runningPoints.find(previous);
                 it != m_runningPoints.end() && it.key() == previous;) {
                // Entries are keyed by time alone, so two days with a point at the same time share
                // a key. Without the uid check one day's next point would stop the other's
                // actions.
                if (it->dayUid == day.uid) {
                    stopped.insert(stopped.end(), it->handles.begin(), it->handles.end());
                    it = m_runningPoints.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    deactivate(stopped);

    RunningPoint running;
    running.dayUid = day.uid;
    QStringList missing;
    for (const Model::ActionBlueprintInstance &instance : point.actions) {
        // Without an actions service each handle is null, so each action of the point is listed as
        // missing.
        const ActionsService::ActionHandle handle
                = m_actions ? m_actions->activate(instance.blueprint, day.zones,
                                                  ActionsService::Automatic, instance.properties)
                            : ActionsService::ActionHandle();
        if (handle.isNull())
            missing.append(instance.blueprint.toString());
        running.handles.push_back(handle);
    }
    const QString time = point.time.toString(Qt::ISODate);
    // A point whose every blueprint is gone (removed after the day was stored) started
    // nothing: the journal says what did not start, and not that the point took effect.
    if (reached && (point.actions.empty() || missing.size() < qsizetype(point.actions.size()))) {
        m_journal.logSchedule(QStringLiteral(QT_TRANSLATE_NOOP(
                                      "SystemMessage", "Достигнута точка расписания '%1': %2")),
                              {day.name, time}, JournalScope::aboutAny(day.zones));
    }
    // Unlike the entry above, these do not depend on `reached`, so a rebuild that runs the point
    // again writes them again.
    for (const QString &blueprint : missing) {
        const QString known = m_actions ? m_actions->lastKnownName(QUuid::fromString(blueprint)) : QString();
        if (known.isEmpty()) {
            m_journal.logSchedule(
                    QStringLiteral(QT_TRANSLATE_NOOP(
                            "SystemMessage",
                            "Точка расписания '%1': %2: схема сценария с uid %3 не найдена и не "
                            "запущена")),
                    {day.name, time, blueprint}, JournalScope::aboutAny(day.zones));
        } else {
            m_journal.logSchedule(QStringLiteral(QT_TRANSLATE_NOOP(
                                          "SystemMessage",
                                          "Точка расписания '%1': %2: схема сценария '%3' удалена и не "
                                          "запущена")),
                                  {day.name, time, known}, JournalScope::aboutAny(day.zones));
        }
    }
    // Recorded after the actions were started, when their handles are known. From here the day's
    // next point or a rebuild can stop them.
    QMutexLocker locker(&m_mutex);
    m_runningPoints.insert(point.time, running);
}

// Compares the clock with the previous tick. A difference beyond `TimeJumpSeconds`, forwards or
// backwards, means the clock was set or the ticks stood still, and today's events are built anew.
// Smaller drift only realigns the existing events, which leaves running actions alone. The limit
// has to stay above the tick interval, or each tick would restart the actions.
void ScheduleController::timeChangeCheck()
{
    const QDateTime now = m_clock.now();
    // The first tick has nothing to compare with and counts as no jump.
    const qint64 seconds = m_lastTimeCheck.isValid() ? std::llabs(m_lastTimeCheck.secsTo(now)) : 0;
    m_lastTimeCheck = now;
    if (seconds > TimeJumpSeconds) {
        rebuild(now);
        return;
    }
    QMutexLocker locker(&m_mutex);
    for (PointEvent &pointEvent : m_clockEvents)
        pointEvent.event->resync();
    m_midnightEvent.resync();
}

void ScheduleController::cleanDanglingZones()
{
    // Zones that did not load would look as if every zone were gone.
    if (m_zones.isLoaded()) {
        // Fetched before `m_mutex` is taken, so the zones controller is not called with it held.
        const QHash<QUuid, Model::Zone> zones = m_zones.zones();
        QMutexLocker locker(&m_mutex);
        for (Model::ScheduleDay &day : m_days) {
            Model::ScheduleDay cleaned = day;
            cleaned.zones.removeIf([&](const QUuid &uid) { return !zones.contains(uid); });
            // Zones are only ever taken out of the copy, so an equal size means that nothing
            // changed and no write is needed.
            if (cleaned.zones.size() == day.zones.size())
                continue;
            // Memory follows the store: a day that could not be written keeps its old zones in
            // both, and the next clean-up tries it again. A day whose last zone is gone stays,
            // with an empty set.
            if (m_loaded && m_storage.change(cleaned))
                day = cleaned;
            else
                qWarning() << "Schedule day" << day.uid << "keeps removed zones: not stored";
        }
    }
    {
        QMutexLocker locker(&m_mutex);
        // Today's events work on copies of the days made by the last rebuild, so the removed zones
        // leave them only with a new one.
        queueRebuild();
    }
    emit schedulesUpdated();
}
