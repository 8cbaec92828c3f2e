/*
 * Drives the time nodes on a clock that the tests move by hand, and checks the date-time reader,
 * the sun calculator and the time operations against fixed values. Tables with a shared single-run
 * check cover nodes that depend on their inputs alone; other tests build a graph, instantiate it
 * on a host that hands out the manual clock, and execute it. For the timer a test advances the
 * clock, calls resync on the node and lets the event loop deliver the run, which the instance
 * counts. Clock, host and instance are declared in that order, since each refers to the one
 * before.
 */
#include "actions/actiontimenodes.h"
#include "actions/actiontimeopsnode.h"
#include "actions/actiontimernode.h"
#include "actions/suncalculator.h"
#include "storage/systemlogdatabase.h"

#include "../devices/devicetestsupport.h"
#include "clocksteps.h"
#include "computegraph.h"
#include "manualclock.h"
#include "messagecapture.h"
#include "tarviktest.h"

#include <QTemporaryDir>

#include <cmath>

using Model::TypedValue;
using namespace typed;
using namespace Qt::StringLiterals;

namespace {

// The actions controller as the time nodes see it: the server's clock and its journal.
class ClockHost final : public ActionInstanceHost
{
public:
    // Keeps a reference and not a copy, so the clock must outlive the host, and a test that moves
    // it moves the time the nodes read.
    explicit ClockHost(const Clock &clock)
        : serverClock(clock)
    { }

    // The graphs built on this host hold no device nodes, so the questions about devices and
    // blueprints get empty answers.
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &) const override
    {
        return {};
    }
    Model::ActionBlueprint blueprint(const QUuid &) const override { return {}; }
    ActionsDevicePropertyQueue *propertyQueue() override { return nullptr; }
    SystemLogDatabase *systemLog() const override { return journal; }
    const Clock &clock() const override { return serverClock; }

    const Clock &serverClock;
    // Null until a test sets it; a test that wants log entries has to do so before it runs the
    // graph.
    SystemLogDatabase *journal = nullptr;
};

// Builds the instance without running it, so a test can choose when the first run happens. The
// host is passed by address and has to outlive the instance.
std::unique_ptr<ActionInstance> instantiate(const NodeGraph &graph, ActionInstanceHost &host)
{
    return std::make_unique<ActionInstance>(graph.blueprint, &host, nullptr, QSet<QUuid>(),
                                            ActionInstance::Automatic,
                                            std::vector<Model::ExposedPropertyValue>());
}

// A run counter around the graph, started with its variable "active" true.
std::unique_ptr<CountingInstance> startActive(const ComputeGraph &graph, ActionInstanceHost &host)
{
    auto instance = std::make_unique<CountingInstance>(
            graph.blueprint, &host, nullptr, QSet<QUuid>(), ActionInstance::Automatic,
            std::vector<Model::ExposedPropertyValue>());
    // Set before the first run, so that this run already finds the timer switched on and starts
    // it.
    instance->setVariable(u"active"_s, Model::TypedValue::fromBool(true));
    // A direct call like this one does not add to runRequests, so the tests count timer runs from
    // 0 after it.
    instance->execute();
    return instance;
}

// A timer node fed the variable "active", in an instance started with it true.
std::unique_ptr<CountingInstance> activeTimer(ActionInstanceHost &host)
{
    ComputeGraph graph;
    const QUuid timer = graph.add(u"timer"_s);
    graph.feed(timer, u"active"_s, u"active"_s);
    return startActive(graph, host);
}

// Gives the first node of the wanted class, or null if the graph has none, which is why callers
// check the result before use. In a graph with two such nodes the second is not reachable this
// way.
template <typename Node>
Node *findNode(const ActionInstance &instance)
{
    for (ActionNode *node : instance.nodes())
        if (auto *found = qobject_cast<Node *>(node))
            return found;
    return nullptr;
}

// Turns minutes since midnight into a clock time: 250.75 minutes are 15045000 ms, so 04:10:45.
// Fractions of a second are cut off, not rounded, and a value outside the day gives an empty text.
QString minutesText(double minutes)
{
    // NaN marks an event that does not happen on that day. It has to be caught first, because
    // converting NaN to int is undefined.
    if (std::isnan(minutes))
        return u"nan"_s;
    return QTime::fromMSecsSinceStartOfDay(int(minutes * 60000.0)).toString(u"HH:mm:ss"_s);
}

} // namespace

// The time nodes: the date-time reader, time input, system time on the server's clock,
// the timer counted on that clock, the sun calculator and its node, and time operations.
class TestActionTimeNodes : public QObject
{
    Q_OBJECT

private slots:
    void parseDateTimeText_data()
    {
        // An invalid QDate or QTime in a row stands for a half that the text does not give.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addRow("full with ms") << "2024-05-01 10:20:30.456" << QDate(2024, 5, 1)
                                      << QTime(10, 20, 30, 456);
        QTest::addRow("full") << "2024-05-01 10:20:30" << QDate(2024, 5, 1) << QTime(10, 20, 30);
        QTest::addRow("time with ms") << "10:20:30.004" << QDate() << QTime(10, 20, 30, 4);
        QTest::addRow("time") << "23:59:59" << QDate() << QTime(23, 59, 59);
        QTest::addRow("date") << "2024-02-29" << QDate(2024, 2, 29) << QTime();
        // Hours and minutes alone are no time for this reader, although the time input node
        // accepts them.
        QTest::addRow("no seconds") << "12:30" << QDate() << QTime();
        // 2023 is no leap year; the date is refused rather than moved on to 1 March.
        QTest::addRow("no such day") << "2023-02-29" << QDate() << QTime();
        QTest::addRow("hour 24") << "24:00:00" << QDate() << QTime();
        QTest::addRow("empty") << "" << QDate() << QTime();
    }

    void parseDateTimeText()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        // The leading :: is needed: inside the class the plain name finds the test slot, which
        // hides the free function.
        const DateTimeParts parts = ::parseDateTimeText(text);
        QCOMPARE(parts.date, date);
        QCOMPARE(parts.time, time);
    }

    void timeInput_data()
    {
        addSingleRunColumns();
        const QStringList ports{u"date"_s, u"time"_s, u"ms"_s};
        const QStringList outputs{u"date"_s, u"time"_s, u"ms"_s, u"date_time"_s};
        // The input ms is an offset added to the time, while the output ms is the millisecond part
        // of the sum: 999 + 1 carries through to 1 March and leaves 0.
        QTest::addRow("leap day rolls over")
                << "time_input" << ports
                << TypedValues{S(u"2024-02-29"_s), S(u"23:59:59.999"_s), I(1)} << NamedValues{}
                << outputs
                << TypedValues{S(u"2024-03-01"_s), S(u"00:00:00.000"_s), I(0),
                               S(u"2024-03-01 00:00:00.000"_s)};
        // 23:00 plus 7200000 ms, two hours, goes round to 01:00. With an empty date there is no
        // day to carry into, so date and date_time stay Void.
        QTest::addRow("time alone wraps")
                << "time_input" << ports << TypedValues{S(u""_s), S(u"23:00:00"_s), I(7200000)}
                << NamedValues{} << outputs
                << TypedValues{V(), S(u"01:00:00.000"_s), I(0), V()};
        QTest::addRow("time without seconds")
                << "time_input" << ports << TypedValues{S(u"2024-05-01"_s), S(u"12:30"_s), I(0)}
                << NamedValues{} << outputs
                << TypedValues{S(u"2024-05-01"_s), S(u"12:30:00.000"_s), I(0),
                               S(u"2024-05-01 12:30:00.000"_s)};
        // An unreadable time empties the date output too, although the date itself could be read.
        QTest::addRow("unreadable time gives nothing")
                << "time_input" << ports << TypedValues{S(u"2024-05-01"_s), S(u"noon"_s), I(0)}
                << NamedValues{} << outputs << TypedValues{V(), V(), V(), V()};
        // Only the time half of the full text counts; the day comes from the date port, so the
        // year is 2023 and not 2024.
        QTest::addRow("time half of a full text")
                << "time_input" << ports
                << TypedValues{S(u"2023-01-02"_s), S(u"2024-05-01 10:00:00.250"_s), I(0)}
                << NamedValues{} << outputs
                << TypedValues{S(u"2023-01-02"_s), S(u"10:00:00.250"_s), I(250),
                               S(u"2023-01-02 10:00:00.250"_s)};
        // One millisecond before midnight goes back a day, and here a month and a year with it.
        QTest::addRow("negative offset")
                << "time_input" << ports
                << TypedValues{S(u"2024-01-01"_s), S(u"00:00:00"_s), I(-1)} << NamedValues{}
                << outputs
                << TypedValues{S(u"2023-12-31"_s), S(u"23:59:59.999"_s), I(999),
                               S(u"2023-12-31 23:59:59.999"_s)};
    }

    void timeInput() { checkSingleRun(); }

    // The time text of a stored time input node: the forms the server writes, and the
    // hours and minutes alone that older clients stored for a typed time. A text it cannot
    // read gives no value at all (never midnight) and is told once for the blueprint, not
    // at every run, rebuild or further instance of it.
    void timeInputTimeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("time"); // the output "time"; empty for Void
        QTest::addRow("seconds") << u"08:15:30"_s << u"08:15:30.000"_s;
        QTest::addRow("milliseconds") << u"08:15:30.250"_s << u"08:15:30.250"_s;
        QTest::addRow("hours and minutes") << u"12:30"_s << u"12:30:00.000"_s;
        QTest::addRow("midnight itself") << u"00:00:00"_s << u"00:00:00.000"_s;
        QTest::addRow("last minute") << u"23:59"_s << u"23:59:00.000"_s;
        QTest::addRow("time half of a full text")
                << u"2024-05-01 10:00:00.250"_s << u"10:00:00.250"_s;
        // From here on the texts are refused; the empty expectation stands for Void on each of the
        // four outputs.
        QTest::addRow("word") << u"noon"_s << QString();
        QTest::addRow("hour 24") << u"24:00:00"_s << QString();
        QTest::addRow("hour 24 without seconds") << u"24:00"_s << QString();
        QTest::addRow("minute 60") << u"12:60"_s << QString();
        QTest::addRow("negative") << u"-01:00:00"_s << QString();
        QTest::addRow("hours alone") << u"12"_s << QString();
        QTest::addRow("date alone") << u"2024-05-01"_s << QString();
        // The short form without seconds is read only when it stands alone, not behind a date.
        QTest::addRow("date with hours and minutes") << u"2024-05-01 12:30"_s << QString();
        QTest::addRow("empty") << QString() << QString();
    }

    void timeInputTimeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, time);
        // The clock shows another day than the stored date, so an output taken from the clock by
        // mistake would be noticed.
        ManualClock clock(QDateTime(QDate(2031, 7, 4), QTime(9, 0)));
        ClockHost host(clock);
        NodeGraph graph;
        // The name is what later picks this blueprint's warnings out of everything captured.
        graph.blueprint.name = u"Утренний свет"_s;
        const QUuid node = graph.add(u"time_input"_s, {{u"date"_s, S(u"2024-05-01"_s)},
                                                       {u"time"_s, S(text)},
                                                       {u"ms"_s, I(0)}});
        // Capturing starts before the instance is built, so a warning given during construction
        // counts as well.
        MessageCapture capture;
        auto instance = instantiate(graph, host);
        // Repeated runs, the rebuild and the second instance below are the occasions on which a
        // warning could come again; one in total is expected.
        for (int run = 0; run < 3; ++run)
            instance->execute();
        instance->reinitialize();
        instance->execute();
        auto other = instantiate(graph, host);
        other->execute();

        for (ActionInstance *built : {instance.get(), other.get()}) {
            ActionNode *input = graph.node(*built, node);
            if (time.isEmpty()) {
                for (const char *output : {"date", "time", "ms", "date_time"})
                    COMPARE_TYPED(input->output(QString::fromUtf8(output)).value(), V());
            } else {
                COMPARE_TYPED(input->output(u"time"_s).value(), S(time));
                COMPARE_TYPED(input->output(u"date_time"_s).value(),
                              S(u"2024-05-01 "_s + time));
            }
        }
        QStringList told;
        for (const QString &warning : MessageCapture::warnings()) {
            if (warning.contains(graph.blueprint.name))
                told.append(warning);
        }
        // One warning for an unreadable text, none for a readable one. On failure QVERIFY2 prints
        // the collected warnings and leaves the function, so front() below is reached only with an
        // entry in the list.
        QVERIFY2(told.size() == (time.isEmpty() ? 1 : 0), qPrintable(told.join(u'\n')));
        if (time.isEmpty())
            QVERIFY2(told.front().contains(graph.blueprint.uid.toString()), qPrintable(told.front()));
    }

    void timeInputDefaultsToTheServersDate()
    {
        ManualClock clock(QDateTime(QDate(2031, 7, 4), QTime(9, 0)));
        ClockHost host(clock);
        NodeGraph graph;
        const QUuid node = graph.add(u"time_input"_s);
        auto instance = instantiate(graph, host);
        instance->execute();
        // Only the date comes from the clock: the time is midnight although the clock shows 09:00.
        COMPARE_TYPED(graph.node(*instance, node)->output(u"date_time"_s).value(),
                      S(u"2031-07-04 00:00:00.000"_s));
    }

    void systemTimeReadsTheServersClock_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::addRow("date_time linked") << true;
        QTest::addRow("date_time unlinked") << false;
    }

    void systemTimeReadsTheServersClock()
    {
        QFETCH(bool, linked);
        // The small values also show the zero padding in the text: 07:05:03.042.
        ManualClock clock(QDateTime(QDate(2025, 3, 9), QTime(7, 5, 3, 42)));
        ClockHost host(clock);
        NodeGraph graph;
        const QUuid node = graph.add(u"system_time"_s);
        // The sink gives date_time a link, which is the one difference between the two rows.
        if (linked)
            graph.sink(node, u"date_time"_s);
        auto instance = instantiate(graph, host);
        instance->execute();
        ActionNode *time = graph.node(*instance, node);
        const std::pair<const char *, qint64> expected[] = {
                {"year", 2025}, {"month", 3},  {"day", 9},          {"hour", 7},
                {"minute", 5},  {"second", 3}, {"millisecond", 42},
        };
        for (const auto &[name, value] : expected)
            COMPARE_TYPED(time->output(QString::fromUtf8(name)).value(), I(value));
        // The text is produced only when something is linked to it, while the numeric parts above
        // are set in both rows.
        COMPARE_TYPED(time->output(u"date_time"_s).value(),
                      linked ? S(u"2025-03-09 07:05:03.042"_s) : V());
    }

    void timerIntervalIsRaisedToTheMinimum_data()
    {
        // The first column is what the node is given, the second what it runs with: values below
        // 10 are raised to 10, and values above the ceiling are brought down to it.
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("used");
        QTest::addRow("zero") << qint64(0) << qint64(10);
        QTest::addRow("negative") << qint64(-5) << qint64(10);
        QTest::addRow("below") << qint64(9) << qint64(10);
        QTest::addRow("quarter second") << qint64(250) << qint64(250);
        QTest::addRow("largest integer")
                << std::numeric_limits<qint64>::max() << ActionTimerNode::maximumIntervalMs;
        QTest::addRow("one past the ceiling")
                << ActionTimerNode::maximumIntervalMs + 1 << ActionTimerNode::maximumIntervalMs;
    }

    void timerIntervalIsRaisedToTheMinimum()
    {
        QFETCH(qint64, interval);
        QFETCH(qint64, used);
        ManualClock clock(QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
        // Declared after the clock and before host and instance, so its destructor runs once those
        // are gone and while the clock still exists.
        ManualClock::ReleaseOnExit release{clock};
        ClockHost host(clock);
        NodeGraph graph;
        // Nothing is linked to the port "active", and the timer runs all the same.
        graph.add(u"timer"_s, {{u"interval"_s, I(interval)}});
        auto instance = std::make_unique<CountingInstance>(
                graph.blueprint, &host, nullptr, QSet<QUuid>(), ActionInstance::Automatic,
                std::vector<Model::ExposedPropertyValue>());
        instance->execute();
        auto *timer = findNode<ActionTimerNode>(*instance);
        QVERIFY(timer);
        QVERIFY(timer->isRunning());
        QCOMPARE(timer->intervalMs(), used);
        // Not due before its interval: a wrapped due time would fire at once.
        clock.advance(std::chrono::milliseconds(used - 1));
        // Arms the timer anew for the moved clock; the wait after it gives the event loop time to
        // deliver a run, if one were due.
        timer->resync();
        QTest::qWait(20);
        QCOMPARE(instance->runRequests, 0);
    }

    // A timer feeding the journal: one entry per second of the server's clock while the
    // timer is active, none while it is paused; the count goes on after the pause.
    void timerFeedsTheJournalOncePerSecond()
    {
        const QDateTime start(QDate(2024, 1, 1), QTime(12, 0));
        ManualClock clock(start);
        ManualClock::ReleaseOnExit release{clock};
        // The folder is declared before the journal, so it is deleted only after the journal has
        // been destroyed.
        QTemporaryDir folder;
        SourceTextTranslator translator;
        // The journal gets the same manual clock as the timer, so its entries fall into the range
        // that the query below derives from that clock.
        SystemLogDatabase journal(translator, folder.path(), nullptr, nullptr, clock);
        ClockHost host(clock);
        host.journal = &journal;

        ComputeGraph graph;
        const QUuid timer = graph.add(u"timer"_s);
        graph.feed(timer, u"active"_s, u"active"_s);
        const QUuid gate = graph.add(u"flowcontrol/gate"_s);
        // The timer opens the gate in a run it triggered, and its count passes through as the text
        // of the entry. In the activation run the gate stays shut and nothing is logged.
        graph.link(timer, u"triggered"_s, gate, u"condition"_s);
        graph.link(timer, u"times"_s, gate, u"data"_s);
        const QUuid log = graph.add(u"systemlog_output"_s);
        graph.link(gate, u"data"_s, log, u"text"_s);
        auto instance = startActive(graph, host);
        auto *node = findNode<ActionTimerNode>(*instance);
        QVERIFY(node && node->isRunning());

        const auto entries = [&] {
            // Entries may still be on their way to the database, so the query waits for them;
            // without this the sizes checked below would depend on timing.
            journal.waitForWrites();
            QStringList texts;
            // The range ends one second after now, so that an entry written at this very moment is
            // included.
            for (const Model::LogEntry &entry :
                 journal.get(u"en_GB"_s, start, clock.now().addSecs(1)))
                texts << entry.action;
            return texts;
        };
        const auto tick = [&](std::chrono::milliseconds step) {
            clock.advance(step);
            node->resync();
        };

        QVERIFY(entries().isEmpty()); // the activation run is no timer run
        // Runs arrive through the event loop, hence QTRY_COMPARE, which keeps the loop turning
        // until the count is right or its time is up.
        for (int second = 1; second <= 3; ++second) {
            tick(std::chrono::milliseconds(1000));
            QTRY_COMPARE(instance->runRequests, second);
            QCOMPARE(entries().size(), second);
        }
        tick(std::chrono::milliseconds(400)); // within the period: nothing
        QTest::qWait(20);
        QCOMPARE(instance->runRequests, 3);

        // A timer run that finds the timer switched off stops it.
        instance->setVariable(u"active"_s, B(false));
        // 400 + 600 ms complete the fourth period, so this run is still due. The variable was
        // changed without a run, so the timer learns of it only now.
        tick(std::chrono::milliseconds(600));
        QTRY_COMPARE(instance->runRequests, 4);
        QVERIFY(!node->isRunning());
        // Five periods pass while the timer is stopped, and they bring no run, neither now nor
        // after the restart.
        tick(std::chrono::milliseconds(5000));
        QTest::qWait(20);
        QCOMPARE(instance->runRequests, 4);

        instance->setVariable(u"active"_s, B(true));
        instance->execute(); // restarts with a full period
        QVERIFY(node->isRunning());
        tick(std::chrono::milliseconds(1000));
        QTRY_COMPARE(instance->runRequests, 5);
        // The texts are the timer's own count, which goes on after the pause instead of starting
        // again at 1.
        QCOMPARE(entries(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    }

    // A run that changes the interval restarts the period from that run: the next timeout
    // comes the new interval after it, not at the old due time; a run that leaves the
    // interval as it was does not move the due time.
    void timerIntervalChangedByARunCountsFromThatRun()
    {
        const QDateTime start(QDate(2024, 1, 1), QTime(12, 0));
        ManualClock clock(start);
        ManualClock::ReleaseOnExit release{clock};
        ClockHost host(clock);
        ComputeGraph graph;
        const QUuid timer = graph.add(u"timer"_s);
        graph.feed(timer, u"active"_s, u"active"_s);
        graph.feed(timer, u"interval"_s, u"interval"_s);
        // Built by hand instead of through startActive, because the interval has to be set as well
        // before the first run.
        auto instance = std::make_unique<CountingInstance>(
                graph.blueprint, &host, nullptr, QSet<QUuid>(), ActionInstance::Automatic,
                std::vector<Model::ExposedPropertyValue>());
        instance->setVariable(u"active"_s, B(true));
        instance->setVariable(u"interval"_s, I(1000));
        instance->execute();
        auto *node = findNode<ActionTimerNode>(*instance);
        QVERIFY(node && node->isRunning());
        // The due time is counted from 0 at the start of the manual clock, so a first period of
        // 1000 ms ends at 1000.
        QCOMPARE(node->dueMs(), std::optional<qint64>(1000));

        clock.advance(std::chrono::milliseconds(400));
        instance->execute(); // same interval: the period goes on
        QCOMPARE(node->dueMs(), std::optional<qint64>(1000));

        instance->setVariable(u"interval"_s, I(250));
        instance->execute();
        QCOMPARE(node->intervalMs(), qint64(250));
        // The clock stands at 400, and 400 + 250 gives 650; the old due time of 1000 is dropped.
        QCOMPARE(node->dueMs(), std::optional<qint64>(650));

        clock.advance(std::chrono::milliseconds(250));
        node->resync();
        QTRY_COMPARE(instance->runRequests, 1);
        // The run at 650 found the interval unchanged, so the next period simply follows: 650 +
        // 250.
        QCOMPARE(node->dueMs(), std::optional<qint64>(900));

        // Longer again, in a run of the timer's own: counted from that run.
        instance->setVariable(u"interval"_s, I(2000));
        // Setting the variable alone moves nothing: the timeout still comes at 900, and only the
        // run it brings reads the 2000.
        clock.advance(std::chrono::milliseconds(250));
        node->resync();
        QTRY_COMPARE(instance->runRequests, 2);
        QCOMPARE(node->dueMs(), std::optional<qint64>(900 + 2000));
    }

    // A jump of the server's clock by five periods gives one run, not five, and the next
    // period counts from the jump.
    void timerRunsOnceAfterAClockJump()
    {
        ManualClock clock(QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
        ManualClock::ReleaseOnExit release{clock};
        ClockHost host(clock);
        auto instance = activeTimer(host);
        auto *node = findNode<ActionTimerNode>(*instance);
        QVERIFY(node && node->isRunning());
        QCOMPARE(node->intervalMs(), qint64(1000));

        clock.advance(std::chrono::milliseconds(5000));
        node->resync();
        QTRY_COMPARE(instance->runRequests, 1);
        // Negative check: the four periods jumped over bring no runs of their own.
        QTest::qWait(50);
        QCOMPARE(instance->runRequests, 1);
        // The next timeout is due at 5000 + 1000: nothing at 5999, one run at 6000. Counting from
        // the periods jumped over would not show here, but extra runs would.
        clock.advance(std::chrono::milliseconds(999));
        node->resync();
        QTest::qWait(20);
        QCOMPARE(instance->runRequests, 1);
        clock.advance(std::chrono::milliseconds(1));
        node->resync();
        QTRY_COMPARE(instance->runRequests, 2);
    }

    void timerKeepsItsPeriodWhenTheClockIsSet_data()
    {
        // Each row gives the seconds by which the wall clock is set, back or forward; the rows
        // come from a shared helper.
        QTest::addColumn<int>("stepSeconds");
        ClockSteps::addRows("timer");
    }

    // The period is counted on the monotonic clock: set back an hour, a running timer is not
    // held for the hour; set forward, it neither fires at once nor catches up.
    void timerKeepsItsPeriodWhenTheClockIsSet()
    {
        QFETCH(int, stepSeconds);
        ManualClock clock(QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
        ManualClock::ReleaseOnExit release{clock};
        ClockHost host(clock);
        auto instance = activeTimer(host);
        auto *node = findNode<ActionTimerNode>(*instance);
        QVERIFY(node && node->isRunning());
        const qint64 interval = node->intervalMs();

        // One turn of the timer against the clock as the test moved it: re-armed, a due
        // timer fires in the next pass of the event loop, and its run is delivered there.
        int seen = 0;
        // Returns the runs that came since the last call, not the total, and carries the total
        // over in seen.
        const auto runs = [&] {
            node->resync();
            QCoreApplication::processEvents();
            // A run posted while events were being processed is sent here, so it counts in this
            // turn and not in the next.
            QCoreApplication::sendPostedEvents();
            const int fresh = instance->runRequests - seen;
            seen = instance->runRequests;
            return fresh;
        };
        clock.advance(std::chrono::milliseconds(interval)); // the first period ends
        // With the default interval these are 999 and 1000 ms, the two sides of the boundary: one
        // millisecond too early, and just due.
        ClockSteps::keepsItsInterval(clock, stepSeconds, interval - 1, interval, runs);
    }

    void sunCalculator_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("expected"); // rise, set: official, civil, nautical, astro
        // At latitude 50 in midsummer the sun sinks only about 16.6 degrees below the horizon (90
        // - 50 - 23.4), while astronomical twilight ends at 18; so the last pair has no time at
        // all.
        QTest::addRow("midsummer")
                << 50.0 << 10.0 << 1.0 << QDate(2024, 6, 21)
                << QStringList{u"04:10:45"_s, u"20:33:04"_s, u"03:26:04"_s, u"21:17:44"_s,
                               u"02:20:21"_s, u"22:23:26"_s, u"nan"_s, u"nan"_s};
        QTest::addRow("midwinter")
                << 50.0 << 10.0 << 1.0 << QDate(2024, 12, 21)
                << QStringList{u"08:16:07"_s, u"16:20:29"_s, u"07:37:34"_s, u"16:59:02"_s,
                               u"06:55:58"_s, u"17:40:38"_s, u"06:16:30"_s, u"18:20:06"_s};
    }

    void sunCalculator()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, offset);
        QFETCH(QDate, date);
        QFETCH(QStringList, expected);
        SunCalculator calculator(latitude, longitude, offset);
        // Sets the day that the eight calls below work with, so it has to come before them.
        calculator.julianDay(date.year(), date.month(), date.day());
        // The order has to match the expected list: rise before set, from official to
        // astronomical.
        const QStringList actual{
                minutesText(calculator.officialSunrise()),
                minutesText(calculator.officialSunset()),
                minutesText(calculator.civilSunrise()),
                minutesText(calculator.civilSunset()),
                minutesText(calculator.nauticalSunrise()),
                minutesText(calculator.nauticalSunset()),
                minutesText(calculator.astronomicalSunrise()),
                minutesText(calculator.astronomicalSunset()),
        };
        QCOMPARE(actual, expected);
    }

    void sunCalculatorOffsetAndMoonPhase()
    {
        SunCalculator calculator;
        calculator.setPosition(1.0, 2.0, 15.0);
        // An offset of 15 hours is out of range and becomes 0, while the -12 below is kept. NaN,
        // which compares false with any number, becomes 0 too.
        QCOMPARE(calculator.utcOffset, 0.0);
        calculator.setUtcOffset(-12);
        QCOMPARE(calculator.utcOffset, -12.0);
        calculator.setUtcOffset(std::nan(""));
        QCOMPARE(calculator.utcOffset, 0.0);
        calculator.julianDay(2000, 1, 1);
        // Julian days begin at noon, so midnight falls on a half.
        QCOMPARE(calculator.julianDate, 2451544.5);
        QCOMPARE(SunCalculator::moonPhase(614100), 1);
        // Three times 2551443 leaves the phase as it was, and five days of 86400 seconds add five
        // to the 1 above, which gives 6.
        QCOMPARE(SunCalculator::moonPhase(614100 + 2551443 * 3 + 86400 * 5), 6);
        // Twenty-nine days on from phase 1 would make 30, which goes round to 0.
        QCOMPARE(SunCalculator::moonPhase(614100 + 86400 * 29), 0);
    }

    void sunsetNode_data()
    {
        addSingleRunColumns();
        const QStringList ports{u"timezone"_s, u"date"_s, u"latitude"_s, u"longitude"_s};
        const QStringList outputs{u"sunrise"_s, u"sunset"_s};
        // The place and day of the calculator's midsummer row, so the official times are the same
        // here.
        QTest::addRow("official")
                << "time_sunset" << ports << TypedValues{D(1), S(u"2024-06-21"_s), D(50), D(10)}
                << NamedValues{} << outputs << TypedValues{S(u"04:10:45"_s), S(u"20:33:04"_s)};
        // The time half of the text is ignored. Type 1 picks civil twilight, and the times are
        // those of the calculator's midwinter row.
        QTest::addRow("date of a date-time text")
                << "time_sunset" << ports
                << TypedValues{D(1), S(u"2024-12-21 13:14:15.000"_s), D(50), D(10)}
                << NamedValues{{u"type"_s, E(1)}} << outputs
                << TypedValues{S(u"07:37:34"_s), S(u"16:59:02"_s)};
        // Type 3 picks astronomical twilight, which does not end on this day. The node turns that
        // NaN into an empty text, not into Void.
        QTest::addRow("astronomical midsummer")
                << "time_sunset" << ports << TypedValues{D(1), S(u"2024-06-21"_s), D(50), D(10)}
                << NamedValues{{u"type"_s, E(3)}} << outputs << TypedValues{S(u""_s), S(u""_s)};
        // Dusk comes only after midnight and so has no time on this day: its output is empty while
        // dawn keeps its value. The two outputs are decided separately.
        QTest::addRow("civil twilight past midnight")
                << "time_sunset" << ports << TypedValues{D(3), S(u"2024-06-21"_s), D(60), D(30)}
                << NamedValues{{u"type"_s, E(1)}} << outputs
                << TypedValues{S(u"01:49:06"_s), S(u""_s)};
        // At latitude 69 the sun does not set in midsummer, so there is neither a rise nor a set.
        QTest::addRow("polar day")
                << "time_sunset" << ports << TypedValues{D(3), S(u"2024-06-21"_s), D(69), D(33)}
                << NamedValues{} << outputs << TypedValues{S(u""_s), S(u""_s)};
        // The day is 12:06:31 long and not 12 hours, because official sunrise and sunset count the
        // upper edge of the sun and the bending of light at the horizon.
        QTest::addRow("equator")
                << "time_sunset" << ports << TypedValues{D(0), S(u"2024-03-20"_s), D(0), D(0)}
                << NamedValues{} << outputs << TypedValues{S(u"06:04:01"_s), S(u"18:10:32"_s)};
        // A latitude beyond the pole does not fail; it ends up in the polar day like the row for
        // 69 degrees.
        QTest::addRow("latitude clamped")
                << "time_sunset" << ports << TypedValues{D(3), S(u"2024-06-21"_s), D(95), D(33)}
                << NamedValues{} << outputs << TypedValues{S(u""_s), S(u""_s)};
        // An unknown type gives midnight for both, unlike the empty text of an event that does not
        // happen.
        QTest::addRow("unknown type")
                << "time_sunset" << ports << TypedValues{D(1), S(u"2024-06-21"_s), D(50), D(10)}
                << NamedValues{{u"type"_s, E(7)}} << outputs
                << TypedValues{S(u"00:00:00"_s), S(u"00:00:00"_s)};
        // A date the reader cannot take gives Void, which keeps bad input apart from a day without
        // sunrise.
        QTest::addRow("unreadable date")
                << "time_sunset" << ports << TypedValues{D(1), S(u"21.06.2024"_s), D(50), D(10)}
                << NamedValues{} << outputs << TypedValues{V(), V()};
    }

    void sunsetNode() { checkSingleRun(); }

    void timeOperations_data()
    {
        addSingleRunColumns();
        const QStringList two{u"first_time"_s, u"second_time"_s};
        const QStringList result{u"result"_s};
        const QStringList dateParts{u"year"_s, u"month"_s, u"day"_s};
        const QStringList allParts{u"year"_s,   u"month"_s,  u"day"_s,        u"hour"_s,
                                   u"minute"_s, u"second"_s, u"millisecond"_s};
        const QStringList asString{u"string"_s};
        // The hour and the smaller parts are not linked and count as 0.
        QTest::addRow("tostring date") << "timeops/tostring" << dateParts
                                       << TypedValues{I(2024), I(2), I(29)} << NamedValues{}
                                       << asString << TypedValues{S(u"2024-02-29 00:00:00.000"_s)};
        // There is no 29 February in 2023, so the date half is dropped and only the time half is
        // written.
        QTest::addRow("tostring no such day")
                << "timeops/tostring" << dateParts << TypedValues{I(2023), I(2), I(29)}
                << NamedValues{} << asString << TypedValues{S(u"00:00:00.000"_s)};
        // The other way round: hour 24 spoils the time half, and the missing month and day count
        // as 1.
        QTest::addRow("tostring date alone")
                << "timeops/tostring" << QStringList{u"year"_s, u"hour"_s}
                << TypedValues{I(2024), I(24)} << NamedValues{} << asString
                << TypedValues{S(u"2024-01-01"_s)};
        // Month 13 and hour 24 spoil both halves, which leaves nothing to write.
        QTest::addRow("tostring neither")
                << "timeops/tostring" << QStringList{u"year"_s, u"month"_s, u"hour"_s}
                << TypedValues{I(2023), I(13), I(24)} << NamedValues{} << asString
                << TypedValues{V()};
        QTest::addRow("fromstring full")
                << "timeops/fromstring" << asString
                << TypedValues{S(u"2024-05-01 10:20:30.456"_s)} << NamedValues{} << allParts
                << TypedValues{I(2024), I(5), I(1), I(10), I(20), I(30), I(456)};
        // A time alone leaves the date parts Void, while the missing milliseconds are a true 0.
        QTest::addRow("fromstring time")
                << "timeops/fromstring" << asString << TypedValues{S(u"10:20:30"_s)}
                << NamedValues{} << allParts
                << TypedValues{V(), V(), V(), I(10), I(20), I(30), I(0)};
        // The side without a date takes that of the other, so 10:00 is compared with 09:00 on the
        // same day.
        QTest::addRow("compare takes the other date")
                << "timeops/compare" << two
                << TypedValues{S(u"10:00:00"_s), S(u"2024-05-01 09:00:00"_s)}
                << NamedValues{{u"type"_s, E(0)}} << result << TypedValues{B(false)};
        QTest::addRow("compare greater")
                << "timeops/compare" << two
                << TypedValues{S(u"10:00:00"_s), S(u"09:59:59.999"_s)}
                << NamedValues{{u"type"_s, E(1)}} << result << TypedValues{B(true)};
        QTest::addRow("compare unknown type")
                << "timeops/compare" << two << TypedValues{S(u"10:00:00"_s), S(u"09:00:00"_s)}
                << NamedValues{{u"type"_s, E(6)}} << result << TypedValues{V()};
        // Second minus first, without going round midnight: from 23:00 to 01:00 is -22 hours, not
        // +2.
        QTest::addRow("difference no wrap")
                << "timeops/difference_ms" << two
                << TypedValues{S(u"23:00:00"_s), S(u"01:00:00"_s)} << NamedValues{} << result
                << TypedValues{I(-22 * 3600000LL)};
        QTest::addRow("add wraps the day")
                << "timeops/add_interval_ms" << QStringList{u"time"_s}
                << TypedValues{S(u"23:30:00"_s)} << NamedValues{{u"interval"_s, I(3600000)}}
                << result << TypedValues{S(u"00:30:00.000"_s)};
        // With a date present the sum carries into the next day, and here into the next year,
        // where a time alone would only wrap.
        QTest::addRow("add crosses the year")
                << "timeops/add_interval_ms" << QStringList{u"time"_s}
                << TypedValues{S(u"2024-12-31 23:30:00"_s)}
                << NamedValues{{u"interval"_s, I(3600000)}} << result
                << TypedValues{S(u"2025-01-01 00:30:00.000"_s)};
        // The interval is 2^32 ms and would shrink to 0 in 32 bits. It is 49 whole days plus
        // 61367296 ms, and that rest is 17:02:47.296.
        QTest::addRow("add large interval")
                << "timeops/add_interval_ms" << QStringList{u"time"_s}
                << TypedValues{S(u"00:00:00"_s)} << NamedValues{{u"interval"_s, I(4294967296LL)}}
                << result << TypedValues{S(u"17:02:47.296"_s)};
        QTest::addRow("add negative")
                << "timeops/add_interval_ms" << QStringList{u"time"_s}
                << TypedValues{S(u"00:00:00"_s)} << NamedValues{{u"interval"_s, I(-1)}} << result
                << TypedValues{S(u"23:59:59.999"_s)};
        QTest::addRow("format date-time")
                << "timeops/format" << QStringList{u"time"_s}
                << TypedValues{S(u"2024-05-01 14:05:00"_s)}
                << NamedValues{{u"format_string"_s, S(u"dd.MM.yyyy HH:mm"_s)}} << result
                << TypedValues{S(u"01.05.2024 14:05"_s)};
        QTest::addRow("format unreadable")
                << "timeops/format" << QStringList{u"time"_s} << TypedValues{S(u"soon"_s)}
                << NamedValues{} << result << TypedValues{V()};
    }

    void timeOperations() { checkSingleRun(); }

    void timeOperationsTypeIds()
    {
        // An id that is not known is taken as FromString.
        QCOMPARE(ActionTimeOpsNode::operationFromTypeId(u"timeops/parse"_s),
                 ActionTimeOpsNode::FromString);
        // Ids are compared with case, so this spelling is as unknown as the one above and does not
        // give ToString.
        QCOMPARE(ActionTimeOpsNode::operationFromTypeId(u"timeops/ToString"_s),
                 ActionTimeOpsNode::FromString);
        // In the other direction the fallback differs: a value outside the enumeration gives the
        // id of tostring.
        QCOMPARE(ActionTimeOpsNode::typeIdOf(ActionTimeOpsNode::Operation(9)),
                 u"timeops/tostring"_s);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included at the
// end, where the class is already known.
TARVIK_TEST_MAIN(TestActionTimeNodes)
#include "tst_actiontimenodes.moc"
