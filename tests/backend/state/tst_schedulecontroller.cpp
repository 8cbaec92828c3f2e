/*
 * Drives a schedule controller through simulated days and checks which action blueprints it starts
 * and stops, on which zones, and what it journals and stores. Each test builds its own Schedules
 * fixture, makes a controller on it, adds or loads days, then moves the manual clock and calls
 * timeChangeCheck by hand. The fake actions service records the starts and stops that the tests
 * compare. Starts may arrive through the event loop, so most checks poll with the QTRY macros
 * instead of comparing at once. A second controller made on the same fixture shares its database
 * and so stands for a restarted server.
 */
#include "state/schedulecontroller.h"
#include "state/shoppartscontroller.h"
#include "state/zonescontroller.h"

#include "manualclock.h"
#include "recordingactionsservice.h"
#include "statetestutils.h"
#include "tarviktest.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// A Wednesday at noon, local time.
const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0));
// Days of the week count from Monday as 0, so wednesday + 1 is the Thursday used by the midnight
// test.
constexpr int wednesday = 2;

// Plan parts, zones, a fake actions service with two known blueprints, and the schedule
// controller on a clock the test moves.
struct Schedules
{
    // The members are built in the order they are declared, not in the order listed here: site has
    // to exist before parts and zones, which take its storage and journal, and parts before zones.
    explicit Schedules(const QDateTime &start)
        : clock(start)
        , parts(site.storage, site.journal)
        , zones(parts, site.storage, site.journal, site.translator)
    {
        parts.load({});
        zones.load({});
        // The part comes first because zoneOn reads its uid; called earlier, it would put the
        // zones on a null part.
        part = parts.addParts(Model::ShopPart({}, u"Цех"_s));
        zoneA = zones.addZone(zoneOn(u"A"_s));
        zoneB = zones.addZone(zoneOn(u"B"_s));
        morning = actions.addBlueprint(Model::ActionBlueprint());
        evening = actions.addBlueprint(Model::ActionBlueprint());
    }

    // Only builds the value. The zone gets its uid when zones.addZone returns one, which is what
    // the tests keep.
    Model::Zone zoneOn(const QString &name) const
    {
        Model::Zone zone;
        zone.partUid = part;
        zone.name = name;
        return zone;
    }

    // May be called more than once in a test: every controller works on the same database,
    // journal, zones and clock, so a later one loads what an earlier one stored. The caller owns
    // the result and must drop it before the fixture goes.
    std::unique_ptr<ScheduleController> make()
    {
        return std::make_unique<ScheduleController>(zones, &actions, site.storage.dbManager(),
                                                    site.journal, nullptr, clock);
    }

    // Moves the clock as the 10 s check would see it, checking at every step.
    void runFor(ScheduleController &controller, int seconds)
    {
        // Time moves in whole steps of 10 s, so other lengths round up: 50 gives five checks, 41
        // would give five as well, and 0 or less gives none. The step also stays under the gap
        // that clockJumpRebuilds shows to be taken as a clock jump; one big step would test a
        // rebuild instead of a point being reached.
        for (int s = 0; s < seconds; s += 10) {
            clock.advance(std::chrono::seconds(10));
            controller.timeChangeCheck();
            // Lets work that the check has queued run before the clock moves on, so that it
            // happens at its own simulated time and not at a later step.
            QCoreApplication::processEvents();
        }
    }

    // Gives the handles in the order of the requests, one for each. A blueprint the service does
    // not know is recorded too, with a null handle, so the size counts requests and not instances
    // that really ran.
    QList<QUuid> started(const QUuid &blueprint) const
    {
        QList<QUuid> handles;
        for (const auto &activation : actions.activations()) {
            if (activation.uid == blueprint)
                handles.append(activation.handle);
        }
        return handles;
    }

    // Declaration order matters here: clock and site are built first and destroyed last, and so
    // outlive the controllers below that were given references to them.
    ManualClock clock;
    StateTest::Site site;
    ShopPartsController parts;
    ZonesController zones;
    RecordingActionsService actions;
    QUuid part, zoneA, zoneB, morning, evening;
};

// The blueprints keep the order of the list, which pointAheadRunsOnTheDaysZones relies on when it
// compares the first and second activation. An empty list makes a point with no actions.
Model::ScheduleDayPoint point(const QTime &time, const QList<QUuid> &blueprints)
{
    Model::ScheduleDayPoint point;
    point.time = time;
    for (const QUuid &blueprint : blueprints)
        point.actions.push_back(Model::ActionBlueprintInstance(blueprint, {}, {}));
    return point;
}

// Leaves the uid unset; a test that needs to change or remove the day later takes the uid that add
// returns, or sets one before loading. Points are passed on in the given order, without sorting,
// so a test can hand over unsorted ones.
Model::ScheduleDay day(const QString &name, const QSet<int> &weekDays, const QSet<QUuid> &zones,
                       std::vector<Model::ScheduleDayPoint> points)
{
    Model::ScheduleDay day;
    day.name = name;
    day.daysOfWeek = weekDays;
    day.zones = zones;
    day.points = std::move(points);
    return day;
}

} // namespace

// Qt Test runs the private slots in turn; a slot with a partner ending in _data runs once for each
// row that the partner adds. No state passes between tests or rows, since each one builds a new
// fixture.
class tst_ScheduleController : public QObject
{
    Q_OBJECT

private slots:
    void pointAheadRunsOnTheDaysZones();
    void pointInEffectRunsAtLoad_data();
    void pointInEffectRunsAtLoad();
    void dayNotAppliedTodayArmsNothing();
    void nextPointStopsThePreviousOne();
    void nextPointStopsOnlyItsOwnDaysInstance();
    void storedPointsAtOneTimeRunTogether_data();
    void storedPointsAtOneTimeRunTogether();
    void midnightStopsYesterdayAndArmsToday();
    void changeRebuildsAndJournals();
    void unknownUidIsNotFound();
    void clockJumpRebuilds_data();
    void clockJumpRebuilds();
    void pointJournalledOnlyWhenReached_data();
    void pointJournalledOnlyWhenReached();
    void blueprintThatIsGoneJournalledAsNotStarted_data();
    void blueprintThatIsGoneJournalledAsNotStarted();
    void dayJournalReadByThoseWhoSeeItsZones();
    void removedZoneIsDroppedFromDays();
    void daysSurviveRestart();
};

void tst_ScheduleController::pointAheadRunsOnTheDaysZones()
{
    Schedules s(noon);
    // Stands between the fixture and the controller on purpose: locals are destroyed in reverse
    // order, so the controller goes first, then this guard, and the clock it refers to last. The
    // other tests keep the same order.
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    QVERIFY(controller->load({}));
    const QUuid uid = controller->add(day(u"Будни"_s, {wednesday}, {s.zoneA, s.zoneB},
                                          {point(QTime(12, 1), {s.morning, s.evening})}));
    QVERIFY(!uid.isNull());
    // Gives a wrong early start the chance to be recorded before the list is checked for being
    // empty.
    QCoreApplication::processEvents();
    QVERIFY(s.actions.activations().isEmpty());

    // Five checks bring the clock to 12:00:50, still short of the point at 12:01. The next 10 s
    // reach it exactly, which shows that a point runs at its time and not one check later.
    s.runFor(*controller, 50);
    QVERIFY(s.actions.activations().isEmpty());
    s.runFor(*controller, 10);
    QTRY_COMPARE(s.actions.activations().size(), 2);
    for (const auto &activation : s.actions.activations()) {
        // Both blueprints of the point run on the zones of the whole day, as a point has none of
        // its own.
        QCOMPARE(activation.zones, QSet<QUuid>({s.zoneA, s.zoneB}));
        QCOMPARE(activation.mode, ActionsService::Automatic);
    }
    QCOMPARE(s.actions.activations().at(0).uid, s.morning);
    QCOMPARE(s.actions.activations().at(1).uid, s.evening);
    QVERIFY(s.site.journalTexts().contains(u"Достигнута точка расписания 'Будни': 12:01:00"_s));
}

void tst_ScheduleController::pointInEffectRunsAtLoad_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("morningRuns");
    // At 12:00 the last point passed is 08:00, so morning is in effect; at 08:00 sharp the point
    // already counts. At 06:00 no point of the day has passed yet, so nothing starts.
    QTest::addRow("between the points") << QTime(12, 0) << 1;
    QTest::addRow("exactly at the point") << QTime(8, 0) << 1;
    QTest::addRow("before the first point") << QTime(6, 0) << 0;
}

void tst_ScheduleController::pointInEffectRunsAtLoad()
{
    QFETCH(QTime, now);
    QFETCH(int, morningRuns);
    // The clock is set before the controller exists, so the time in the row is the first one it
    // sees.
    Schedules s(QDateTime(noon.date(), now));
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    controller->load({});
    controller->add(day(u"День"_s, {wednesday}, {s.zoneA},
                        {point(QTime(8, 0), {s.morning}), point(QTime(18, 0), {s.evening})}));
    // Every change rebuilds: the instance in effect starts again under a new handle.
    QTRY_COMPARE(s.started(s.morning).size(), morningRuns);
    // QTRY_COMPARE passes as soon as the count fits, which for an expected 0 is at once. The short
    // wait and the second comparison catch a start that comes late or twice.
    QTest::qWait(20);
    QCOMPARE(s.started(s.morning).size(), morningRuns);
    QVERIFY(s.started(s.evening).isEmpty());
}

void tst_ScheduleController::dayNotAppliedTodayArmsNothing()
{
    Schedules s(noon);
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    controller->load({});
    // Three reasons for a day to start nothing: no weekdays, another weekday, and no points. The
    // first two have a point at 08:00, already past at noon, so it would run at once if the day
    // were wrongly taken to apply.
    controller->add(day(u"Пусто"_s, {}, {s.zoneA}, {point(QTime(8, 0), {s.morning})}));
    controller->add(day(u"Четверг"_s, {wednesday + 1}, {s.zoneA}, {point(QTime(8, 0), {s.morning})}));
    controller->add(day(u"Без точек"_s, {wednesday}, {s.zoneA}, {}));
    QTest::qWait(20);
    QVERIFY(s.actions.activations().isEmpty());
}

void tst_ScheduleController::nextPointStopsThePreviousOne()
{
    // At 17:59:30 the morning point is in effect and the evening one is three checks away, so one
    // short run covers the change from one to the other.
    Schedules s(QDateTime(noon.date(), QTime(17, 59, 30)));
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    controller->load({});
    controller->add(day(u"День"_s, {wednesday}, {s.zoneA},
                        {point(QTime(8, 0), {s.morning}), point(QTime(18, 0), {s.evening})}));
    QTRY_COMPARE(s.started(s.morning).size(), 1);
    // The handle is kept, since stops are recorded by instance and not by blueprint.
    const QUuid morningHandle = s.started(s.morning).constFirst();
    s.runFor(*controller, 30);
    QTRY_COMPARE(s.started(s.evening).size(), 1);
    // Compares the whole list: the morning instance is stopped once and nothing else is, the new
    // evening instance included.
    QCOMPARE(s.actions.deactivations(), QList<QUuid>({morningHandle}));
}

// Two days with a point at the same time: the next point of one day stops that day's
// instance and leaves the other day's running.
void tst_ScheduleController::nextPointStopsOnlyItsOwnDaysInstance()
{
    Schedules s(QDateTime(noon.date(), QTime(17, 59, 30)));
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    controller->load({});
    controller->add(day(u"Склад"_s, {wednesday}, {s.zoneB},
                        {point(QTime(8, 0), {s.morning}), point(QTime(20, 0), {s.evening})}));
    controller->add(day(u"Цех"_s, {wednesday}, {s.zoneA},
                        {point(QTime(8, 0), {s.morning}), point(QTime(18, 0), {s.evening})}));
    // Each change rebuilds: wait for the last rebuild's two morning instances.
    QTRY_VERIFY(s.started(s.morning).size() >= 2);
    QTest::qWait(20);
    // Adding the second day restarts the first one's instance as well, so a day may have several
    // morning handles. The loop overwrites as it goes and ends with the latest for each day, which
    // is the one still running. Both days use the same blueprint, so only the zones tell them
    // apart.
    QUuid workshopMorning;
    QUuid storeMorning;
    for (const auto &activation : s.actions.activations()) {
        if (activation.uid != s.morning)
            continue;
        (activation.zones.contains(s.zoneA) ? workshopMorning : storeMorning) = activation.handle;
    }
    // The rebuild may already have stopped an older instance. Counting the stops here lets the
    // check below look only at those made when 18:00 came.
    const qsizetype stoppedBefore = s.actions.deactivations().size();
    s.runFor(*controller, 30);
    QTRY_COMPARE(s.started(s.evening).size(), 1);
    QCOMPARE(s.actions.deactivations().mid(stoppedBefore), QList<QUuid>({workshopMorning}));
    QVERIFY(!s.actions.deactivations().contains(storeMorning));
}

void tst_ScheduleController::storedPointsAtOneTimeRunTogether_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QTime>("together");
    QTest::addColumn<QTime>("next");
    // In the first row the shared time is long past and the points run at load; in the second the
    // clock has to come to it. The gaps are multiples of 10 s, so runFor lands exactly on each
    // time.
    QTest::addRow("in effect at the start") << QTime(17, 59, 30) << QTime(8, 0) << QTime(18, 0);
    QTest::addRow("reached at their time") << QTime(7, 59, 30) << QTime(7, 59, 50) << QTime(8, 0);
}

// The server no longer takes a day with two points at one time, but one stored before may
// hold them, three as well: every point is kept, every one runs, none stops another, and the
// next point stops them all.
void tst_ScheduleController::storedPointsAtOneTimeRunTogether()
{
    QFETCH(QTime, now);
    QFETCH(QTime, together);
    QFETCH(QTime, next);
    Schedules s(QDateTime(noon.date(), now));
    ManualClock::ReleaseOnExit release{s.clock};
    const QUuid late = s.actions.addBlueprint(Model::ActionBlueprint());
    const QUuid third = s.actions.addBlueprint(Model::ActionBlueprint());
    const QList<QUuid> atOneTime{s.morning, s.evening, third};
    // Three separate points share one time, each with its own blueprint, so that losing or merging
    // one shows up in the point count or as a blueprint that never starts.
    Model::ScheduleDay stored = day(u"День"_s, {wednesday}, {s.zoneA},
                                    {point(together, {s.morning}), point(together, {s.evening}),
                                     point(together, {third}), point(next, {late})});
    stored.uid = QUuid::createUuid();
    {
        auto first = s.make();
        // The day goes in through load and not add, because add is the path that would refuse it.
        // The block then ends this controller, and the next one gets an empty map and has to read
        // the day from the database.
        QVERIFY(first->load({{stored.uid, stored}}));
    }
    // The calls up to here belong to the first controller; the checks below are about the second.
    s.actions.takeCalls();
    auto controller = s.make();
    QVERIFY(controller->load({}));
    QCOMPARE(controller->schedules().size(), 1u);
    QCOMPARE(controller->schedules().front().points.size(), 4u);

    // The moment from which the next point is counted. First row: 17:59:30 is later than 08:00, so
    // no run is needed and 30 s remain to 18:00. Second row: 20 s are run to reach 07:59:50, and
    // 10 s remain to 08:00.
    const QTime start = std::max(now, together);
    if (together > now)
        s.runFor(*controller, now.secsTo(together));
    constexpr int waitMs = 10000;
    QList<QUuid> started;
    for (const QUuid &blueprint : atOneTime) {
        QTRY_VERIFY_WITH_TIMEOUT(!s.started(blueprint).isEmpty(), waitMs);
        // The last handle is the instance started most recently, should a blueprint have been
        // started more than once.
        started.append(s.started(blueprint).constLast());
    }
    // Checked only after all three have started, since a later one of the group could otherwise
    // still stop an earlier one unseen.
    for (const QUuid &instance : started)
        QVERIFY(!s.actions.deactivations().contains(instance));

    s.runFor(*controller, start.secsTo(next));
    QTRY_VERIFY_WITH_TIMEOUT(!s.started(late).isEmpty(), waitMs);
    for (const QUuid &blueprint : atOneTime)
        QVERIFY(s.actions.deactivations().contains(s.started(blueprint).constLast()));
    QVERIFY(!s.actions.deactivations().contains(s.started(late).constLast()));
}

// Across midnight: the instance yesterday's last point started stops, today's point at
// 00:00 runs at once, today's later point runs at its time, and yesterday's points, which
// do not apply today, are not armed again.
void tst_ScheduleController::midnightStopsYesterdayAndArmsToday()
{
    // 30 s before midnight, on the last point of Wednesday, so the date changes on the third check
    // of the first run.
    Schedules s(QDateTime(noon.date(), QTime(23, 59, 30)));
    ManualClock::ReleaseOnExit release{s.clock};
    const QUuid night = s.actions.addBlueprint(Model::ActionBlueprint());
    const QUuid dawn = s.actions.addBlueprint(Model::ActionBlueprint());
    auto controller = s.make();
    controller->load({});
    controller->add(day(u"Среда"_s, {wednesday}, {s.zoneA},
                        {point(QTime(8, 0), {s.morning}), point(QTime(18, 0), {s.evening})}));
    controller->add(day(u"Четверг"_s, {wednesday + 1}, {s.zoneB},
                        {point(QTime(0, 0), {night}), point(QTime(0, 1), {dawn})}));
    // Each change rebuilds: the last rebuild's evening instance is the one running.
    QTRY_VERIFY(!s.started(s.evening).isEmpty());
    // Waits until the instances of earlier rebuilds have been stopped. Before that, the one taken
    // from the set below could be an old one.
    QTRY_COMPARE(s.actions.running().size(), 1);
    const QUuid evening = *s.actions.running().cbegin();
    QVERIFY(s.started(s.evening).contains(evening));
    QVERIFY(s.started(night).isEmpty());
    const qsizetype eveningRuns = s.started(s.evening).size();

    // Four checks: 23:59:40, 23:59:50, 00:00:00 and 00:00:10. One goes past midnight, so a second
    // start of the night point would show as well.
    s.runFor(*controller, 40); // 00:00:10 on Thursday
    QTRY_COMPARE(s.started(night).size(), 1);
    // An exact match of the running set proves both halves at once: the evening instance is gone,
    // although it belongs to another day's schedule, and nothing besides night runs.
    QCOMPARE(s.actions.running(), QSet<QUuid>{s.started(night).constFirst()});
    QVERIFY(s.actions.deactivations().contains(evening));
    QCOMPARE(s.actions.activations().constLast().zones, QSet<QUuid>{s.zoneB});
    QVERIFY(s.started(s.morning).isEmpty());

    s.runFor(*controller, 60); // 00:01:10
    QTRY_COMPARE(s.started(dawn).size(), 1);
    QCOMPARE(s.actions.running(), QSet<QUuid>{s.started(dawn).constFirst()});
    QVERIFY(s.actions.deactivations().contains(s.started(night).constFirst()));
    // The count from before midnight has not grown, so the Wednesday points were not armed again
    // for Thursday.
    QCOMPARE(s.started(s.evening).size(), eveningRuns);
    QVERIFY(s.started(s.morning).isEmpty());
    QVERIFY(s.site.journalTexts().contains(u"Достигнута точка расписания 'Четверг': 00:00:00"_s));
}

void tst_ScheduleController::changeRebuildsAndJournals()
{
    Schedules s(noon);
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    controller->load({});
    // Connected after load, so a signal sent while loading is not counted.
    QSignalSpy updated(controller.get(), &ScheduleController::schedulesUpdated);
    Model::ScheduleDay first = day(u"Утро"_s, {wednesday}, {s.zoneA}, {point(QTime(8, 0), {s.morning})});
    first.uid = QUuid::createUuid();
    // Later calls find the day by uid, so the one add returns is kept in place of the one set
    // before.
    first.uid = controller->add(first);
    QVERIFY(!first.uid.isNull());
    QTRY_COMPARE(s.started(s.morning).size(), 1);

    first.name = u"Рано"_s;
    QCOMPARE(controller->change(first), ChangeResult::Done);
    QTRY_COMPARE(s.started(s.morning).size(), 2);
    // Has to come before the second change, which rebuilds again and would stop the second
    // instance too.
    QCOMPARE(s.actions.deactivations(), QList<QUuid>({s.started(s.morning).constFirst()}));
    // Saving a day that has not changed is still Done. It is journalled with a single name, as
    // there is no old and new name to show. With the add and the rename this makes three signals.
    QCOMPARE(controller->change(first), ChangeResult::Done);
    QCOMPARE(updated.size(), 3);

    const QStringList texts = s.site.journalTexts();
    QVERIFY(texts.contains(u"Добавлено расписание 'Утро'"_s));
    QVERIFY(texts.contains(u"Изменено расписание 'Утро' -> 'Рано'"_s));
    QVERIFY(texts.contains(u"Изменено расписание 'Рано'"_s));
    QCOMPARE(controller->remove(first.uid), ChangeResult::Done);
    QVERIFY(s.site.journalTexts().contains(u"Удалено расписание 'Рано'"_s));
    QVERIFY(controller->schedules().empty());
}

void tst_ScheduleController::unknownUidIsNotFound()
{
    Schedules s(noon);
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    controller->load({});
    // Stays at zero: a change or removal that finds no day must not tell listeners that the
    // schedules changed.
    QSignalSpy updated(controller.get(), &ScheduleController::schedulesUpdated);
    Model::ScheduleDay unknown = day(u"Нет"_s, {}, {}, {});
    unknown.uid = QUuid::createUuid();
    QCOMPARE(controller->change(unknown), ChangeResult::NotFound);
    QCOMPARE(controller->remove(unknown.uid), ChangeResult::NotFound);
    QCOMPARE(updated.size(), 0);
}

void tst_ScheduleController::clockJumpRebuilds_data()
{
    QTest::addColumn<int>("jumpSeconds");
    QTest::addColumn<int>("morningRuns");
    // A gap of up to 30 s passes as ordinary delay between checks, and 31 s is a jump. None of the
    // rows leaves the time after 08:00 (41 s back is 11:59:19), so a rebuild shows as a second
    // start of the same point.
    QTest::addRow("10 s") << 10 << 1;
    QTest::addRow("30 s") << 30 << 1;
    QTest::addRow("31 s") << 31 << 2;
    QTest::addRow("41 s back") << -41 << 2;
}

void tst_ScheduleController::clockJumpRebuilds()
{
    QFETCH(int, jumpSeconds);
    QFETCH(int, morningRuns);
    Schedules s(noon);
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    controller->load({});
    controller->add(day(u"День"_s, {wednesday}, {s.zoneA}, {point(QTime(8, 0), {s.morning})}));
    QTRY_COMPARE(s.started(s.morning).size(), 1);
    // A check right before the move, so that the next one sees just the jump as the time gone by.
    controller->timeChangeCheck();
    s.clock.advance(std::chrono::seconds(jumpSeconds));
    controller->timeChangeCheck();
    QTRY_COMPARE(s.started(s.morning).size(), morningRuns);
    QTest::qWait(20);
    QCOMPARE(s.started(s.morning).size(), morningRuns);
}

void tst_ScheduleController::pointJournalledOnlyWhenReached_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("reached");
    const QStringList none;
    // The point at 08:00 is never expected in the journal: it was past before the day was added,
    // so the clock did not come to it while the day existed.
    const QStringList next{u"Достигнута точка расписания 'День': 10:49:00"_s};
    QTest::addRow("the day saved") << u"save"_s << none;
    QTest::addRow("another day added") << u"add"_s << none;
    QTest::addRow("one of its zones removed") << u"remove zone"_s << none;
    QTest::addRow("the server started again") << u"restart"_s << none;
    QTest::addRow("the clock set back two hours") << u"set back"_s << none;
    QTest::addRow("the next point's time comes") << u"run"_s << next;
    QTest::addRow("the clock set forward past the next point") << u"jump"_s << next;
}

// At 10:48 the morning point of 08:00 is in effect, and runs again after every rebuild; the
// journal says a point was reached only when the clock came to its time, once.
void tst_ScheduleController::pointJournalledOnlyWhenReached()
{
    QFETCH(QString, event);
    QFETCH(QStringList, reached);
    Schedules s(QDateTime(noon.date(), QTime(10, 48)));
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    QVERIFY(controller->load({}));
    Model::ScheduleDay workday
            = day(u"День"_s, {wednesday}, {s.zoneA, s.zoneB},
                  {point(QTime(8, 0), {s.morning}), point(QTime(10, 49), {s.evening})});
    workday.uid = controller->add(workday);
    QVERIFY(!workday.uid.isNull());
    QTRY_COMPARE(s.started(s.morning).size(), 1);
    // Matches the words without a day name, so a line for any day would be found and not only one
    // for the day under test.
    const auto reachedLines = [&s] {
        return s.site.journalTexts().filter(u"Достигнута точка расписания"_s);
    };
    // The day added at 10:48 was reached at no point.
    QCOMPARE(reachedLines(), QStringList());

    if (event == u"save"_s) {
        QCOMPARE(controller->change(workday), ChangeResult::Done);
        QTRY_COMPARE(s.started(s.morning).size(), 2);
    } else if (event == u"add"_s) {
        // The added day has no points, so the second morning start can come only from the rebuild.
        QVERIFY(!controller->add(day(u"Склад"_s, {wednesday}, {s.zoneB}, {})).isNull());
        QTRY_COMPARE(s.started(s.morning).size(), 2);
    } else if (event == u"remove zone"_s) {
        QCOMPARE(s.zones.removeZones(s.zoneB), ChangeResult::Done);
        QTRY_COMPARE(s.started(s.morning).size(), 2);
    } else if (event == u"restart"_s) {
        // The old controller goes before the new one is made, as in a real restart; otherwise two
        // would answer the same clock.
        controller.reset();
        controller = s.make();
        QVERIFY(controller->load({}));
        QTRY_COMPARE(s.started(s.morning).size(), 2);
    } else if (event == u"set back"_s) {
        controller->timeChangeCheck();
        // Goes from 10:48 to 08:48, still after 08:00, so the same point is in effect before and
        // after.
        s.clock.set(s.clock.now().addSecs(-2 * 3600));
        controller->timeChangeCheck();
        QTRY_COMPARE(s.started(s.morning).size(), 2);
    } else if (event == u"run"_s) {
        s.runFor(*controller, 60);
        QTRY_COMPARE(s.started(s.evening).size(), 1);
    } else if (event == u"jump"_s) {
        controller->timeChangeCheck();
        // Goes to 10:53 in one step. The rebuild finds 10:49 in effect, and since the clock passed
        // it just now, it is journalled although no check fell on that time.
        s.clock.set(s.clock.now().addSecs(5 * 60));
        controller->timeChangeCheck();
        QTRY_COMPARE(s.started(s.evening).size(), 1);
    }
    QCOMPARE(reachedLines(), reached);

    // A point that was reached is not reached again when the day is saved after it.
    QCOMPARE(controller->change(workday), ChangeResult::Done);
    // The events that reach no point leave morning in effect; run and jump have moved on to
    // evening. This is the instance that the save has to restart.
    const QUuid inEffect = reached.isEmpty() ? s.morning : s.evening;
    // Counted after change has returned, so the extra start expected below must come through the
    // event loop. If change started actions before returning, this comparison would wait in vain.
    const qsizetype runs = s.started(inEffect).size();
    QTRY_COMPARE(s.started(inEffect).size(), runs + 1);
    QCOMPARE(reachedLines(), reached);
}

void tst_ScheduleController::blueprintThatIsGoneJournalledAsNotStarted_data()
{
    QTest::addColumn<bool>("withKnown");
    // Removed after the day was stored, under that name; empty: a uid the server never knew
    // while it ran (removed before its start), which the journal names by the uid.
    QTest::addColumn<QString>("name");
    QTest::addRow("its only blueprint gone, unknown") << false << QString();
    QTest::addRow("its second blueprint gone, unknown") << true << QString();
    QTest::addRow("its only blueprint removed, by name") << false << u"Полив"_s;
    QTest::addRow("its second blueprint removed, by name") << true << u"Полив"_s;
}

// A point that names a blueprint the server no longer has (removed after the day was
// stored) starts what it can; the journal names the blueprint that did not start (by the
// name it had when it was removed, or by its uid), and says the point was reached only when
// something ran.
void tst_ScheduleController::blueprintThatIsGoneJournalledAsNotStarted()
{
    QFETCH(bool, withKnown);
    QFETCH(QString, name);
    Schedules s(noon);
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    QVERIFY(controller->load({}));
    // A random uid is one the service never had, so no name can be found for it. With a name the
    // blueprint is added here and removed further down.
    const QUuid gone = name.isEmpty() ? QUuid::createUuid() : s.actions.addBlueprint(Model::ActionBlueprint(name, QUuid()));
    const QList<QUuid> blueprints = withKnown ? QList<QUuid>{s.morning, gone} : QList<QUuid>{gone};
    const Model::ScheduleDay weekdays
            = day(u"Будни"_s, {wednesday}, {s.zoneA}, {point(QTime(12, 1), blueprints)});
    QVERIFY(!controller->add(weekdays).isNull());
    // Removed only after add, so the stored point goes on naming it; removing a blueprint does not
    // take it out of the day here.
    if (!name.isEmpty())
        QVERIFY(s.actions.removeBlueprints(gone));
    s.runFor(*controller, 60);
    // Asked for, and given no handle.
    QVERIFY(QTest::qWaitFor([&] { return s.started(gone).size() == 1; }, 20000));
    // The missing blueprint is asked for once and not retried, and the null handle marks that it
    // did not start.
    QCOMPARE(s.started(gone), QList<QUuid>{QUuid()});
    QCOMPARE(s.started(s.morning).size(), withKnown ? 1 : 0);
    QVERIFY(!s.started(s.morning).contains(QUuid()));
    const QStringList texts = s.site.journalTexts();
    QCOMPARE(texts.filter(u"Достигнута точка расписания 'Будни': 12:01:00"_s).size(),
             withKnown ? 1 : 0);
    const QString notStarted = name.isEmpty()
            ? u"Точка расписания 'Будни': 12:01:00: схема сценария с uid %1 не найдена и не запущена"_s.arg(
                      gone.toString())
            : u"Точка расписания 'Будни': 12:01:00: схема сценария '%1' удалена и не запущена"_s.arg(name);
    QVERIFY2(texts.filter(notStarted).size() == 1, qPrintable(texts.join(u" | "_s)));
    // Exactly one line is about a blueprint, so the known one is not reported along with the
    // missing one.
    QCOMPARE(texts.filter(u"схема сценария"_s).size(), 1);
}

// A zone-limited account reads a day's entries, its points with them, when it sees one of
// the day's zones, and none of them otherwise.
void tst_ScheduleController::dayJournalReadByThoseWhoSeeItsZones()
{
    Schedules s(noon);
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    QVERIFY(controller->load({}));
    const QUuid gone = QUuid::createUuid();
    // The second zone uid belongs to no zone. It shows that seeing one of the day's zones is
    // enough, without seeing them all.
    Model::ScheduleDay weekdays = day(u"Будни"_s, {wednesday}, {s.zoneA, QUuid::createUuid()},
                                      {point(QTime(12, 1), {s.morning, gone})});
    weekdays.uid = controller->add(weekdays);
    QVERIFY(!weekdays.uid.isNull());
    s.runFor(*controller, 60);
    QVERIFY(QTest::qWaitFor([&] { return s.started(gone).size() == 1; }, 20000));
    // Moved to another zone: read by those who saw it before or see it now.
    weekdays.zones = {s.zoneB};
    QCOMPARE(controller->change(weekdays), ChangeResult::Done);
    Model::UserInfo seesA;
    seesA.zonesWhitelist = QSet<QUuid>{s.zoneA};
    Model::UserInfo seesB;
    seesB.zonesWhitelist = QSet<QUuid>{s.zoneB};
    Model::UserInfo seesNone;
    // A part uid matches no zone of the day. The list is not empty, so this account is limited and
    // simply sees nothing here.
    seesNone.zonesWhitelist = QSet<QUuid>{s.part};
    const QStringList days{u"Добавлено расписание 'Будни'"_s,
                           u"Достигнута точка расписания 'Будни': 12:01:00"_s,
                           u"Точка расписания 'Будни': 12:01:00: схема сценария с uid %1 не "
                           "найдена и не запущена"_s.arg(gone.toString()),
                           u"Изменено расписание 'Будни'"_s};
    const auto read = [&s](const Model::UserInfo *reader) {
        // Filters by the common stem of the word, so that its different endings in the four
        // messages all match while entries on zones and parts drop out.
        return s.site.journalTexts(u"ru_RU"_s, reader).filter(u"расписани"_s);
    };
    // The comparison covers the order too: the reached line comes before the one for the blueprint
    // that did not start.
    QCOMPARE(read(nullptr), days);
    QCOMPARE(read(&seesA), days);
    // The zones are those the day had when each entry was written. Moving the day to zone B does
    // not open its older entries to a reader of B; only the change itself, which concerns both
    // zones, is seen by both.
    QCOMPARE(read(&seesB), QStringList{days.last()});
    QCOMPARE(read(&seesNone), QStringList());
    QCOMPARE(controller->remove(weekdays.uid), ChangeResult::Done);
    QCOMPARE(read(&seesB).last(), u"Удалено расписание 'Будни'"_s);
    // By the time of the removal the day was on zone B alone, so the reader of A still has the
    // change as the last entry.
    QCOMPARE(read(&seesA).last(), days.last());
}

void tst_ScheduleController::removedZoneIsDroppedFromDays()
{
    Schedules s(noon);
    ManualClock::ReleaseOnExit release{s.clock};
    auto controller = s.make();
    controller->load({});
    const QUuid withZone = controller->add(day(u"1"_s, {}, {s.zoneA, s.zoneB}, {}));
    const QUuid other = controller->add(day(u"2"_s, {}, {s.zoneB}, {}));
    QSignalSpy updated(controller.get(), &ScheduleController::schedulesUpdated);
    QCOMPARE(s.zones.removeZones(s.zoneA), ChangeResult::Done);
    // Two days exist but only one held zone A, and one signal is sent for the removal.
    QCOMPARE(updated.size(), 1);

    // Reads the days from the database while the first controller still lives, so the zone has to
    // be gone from storage and not just from memory.
    ScheduleController reloaded(s.zones, &s.actions, s.site.storage.dbManager(), s.site.journal,
                                nullptr, s.clock);
    reloaded.load({});
    QHash<QUuid, QSet<QUuid>> zonesByDay;
    for (const Model::ScheduleDay &d : reloaded.schedules())
        zonesByDay.insert(d.uid, d.zones);
    QCOMPARE(zonesByDay.value(withZone), QSet<QUuid>({s.zoneB}));
    QCOMPARE(zonesByDay.value(other), QSet<QUuid>({s.zoneB}));
}

void tst_ScheduleController::daysSurviveRestart()
{
    Schedules s(noon);
    ManualClock::ReleaseOnExit release{s.clock};
    // The later point comes first on purpose, to show that load sorts them.
    Model::ScheduleDay legacy = day(u"Старый"_s, {wednesday}, {s.zoneA},
                                    {point(QTime(18, 0), {s.evening}), point(QTime(8, 0), {s.morning})});
    legacy.uid = QUuid::createUuid();
    {
        auto controller = s.make();
        // A day handed to load is stored under the uid it came with, not under a new one.
        QVERIFY(controller->load({{legacy.uid, legacy}}));
        const auto days = controller->schedules();
        QCOMPARE(days.size(), 1u);
        QCOMPARE(days.front().uid, legacy.uid);
        // Points are kept in time order whatever order they came in.
        QCOMPARE(days.front().points.front().time, QTime(8, 0));
    }
    auto controller = s.make();
    // With an empty map the only source left is the database, so finding the day proves that the
    // first controller saved it.
    QVERIFY(controller->load({}));
    QCOMPARE(controller->schedules().size(), 1u);
    QCOMPARE(controller->schedules().front().name, u"Старый"_s);
}

// Runs with a QCoreApplication: the tests need an event loop for the QTRY macros and
// processEvents, but no display. The .moc include has to follow because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ScheduleController)
#include "tst_schedulecontroller.moc"
#include "moc_recordingactionsservice.cpp"
