// The client computer's clock: the availability check, the delayed refresh with and without
// timedatectl, the whole and fractional zone offsets, the ticking clock, time setting that
// runs its commands off the GUI thread and calls back in it, and a held program of each task
// that leaves Qt's global pool free. Programs are answered by a recording runner; nothing
// runs on this machine.
#include "app/client/clienttimecontroller.h"

#include "localzone.h"
#include "recordingcommandrunner.h"

#include "tarviktest.h"

#include <QElapsedTimer>
#include <QJSEngine>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

CommandResult exitCode(int code, const QByteArray &output = {})
{
    return CommandResult{true, code, output, {}};
}

// Holds every "timedatectl set-…" command until the test opens the gate.
class GatedRunner : public RecordingCommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds timeout) override
    {
        const CommandResult result = RecordingCommandRunner::run(program, arguments, timeout);
        if (arguments.value(0).startsWith(u"set-"_s)) {
            started.release();
            gate.acquire();
        }
        return result;
    }

    QSemaphore started;
    QSemaphore gate;
};

// What a script callback reaches: the calls and the thread they came in.
class CallbackProbe : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void called()
    {
        ++calls;
        thread = QThread::currentThread();
    }

    int calls = 0;
    QThread *thread = nullptr;
};

} // namespace

class tst_ClientTimeController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutTimedatectl();
    void withTimedatectl();
    void halfHourZone();
    void ticksAdvanceClock();
    void setTimeRunsOffGuiThread();
    void setTimeWithoutCallable_data();
    void setTimeWithoutCallable();
    void resultAfterDestructionDropped();
    void failedStepIsToldNotConfirmed_data();
    void failedStepIsToldNotConfirmed();
    void timeInfoReceivedFromTimedatectlOnly_data();
    void timeInfoReceivedFromTimedatectlOnly();
    void heldProgramLeavesGlobalPoolFree_data();
    void heldProgramLeavesGlobalPoolFree();

private:
    // Available: which succeeds; timedatectl answers for Tallinn with NTP on.
    void answerTimedatectl(RecordingCommandRunner &runner)
    {
        runner.setResultFor(u"timedatectl show --all"_s,
                            exitCode(0, "Timezone=Europe/Tallinn\nNTP=yes\n"));
        runner.setResultFor(u"timedatectl list-timezones"_s,
                            exitCode(0, "Europe/Berlin\nEurope/Tallinn\n"));
    }

    std::shared_ptr<RecordingCommandRunner> m_runner;
    int m_globalThreads = 0;
};

void tst_ClientTimeController::init()
{
    m_runner = std::make_shared<RecordingCommandRunner>();
    m_globalThreads = QThreadPool::globalInstance()->maxThreadCount();
}

void tst_ClientTimeController::cleanup()
{
    // No task of a test reads the runner or the local zone after it.
    ClientTimeController::pool()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_globalThreads);
    m_runner.reset();
}

void tst_ClientTimeController::withoutTimedatectl()
{
    m_runner->setResultFor(u"which timedatectl"_s, exitCode(1));
    QElapsedTimer sinceConstruction;
    sinceConstruction.start();
    ClientTimeController controller(nullptr, m_runner);
    const QVariantMap constructed = controller.timeInfo().toMap();
    QSignalSpy available(&controller, &ClientTimeController::availableChanged);
    QSignalSpy info(&controller, &ClientTimeController::timeInfoChanged);

    QTRY_COMPARE(available.size(), 1);
    QVERIFY(!controller.available());
    QTRY_COMPARE(info.size(), 1);
    QVERIFY2(sinceConstruction.elapsed() >= 500, qPrintable(QString::number(sinceConstruction.elapsed())));

    const QVariantMap map = controller.timeInfo().toMap();
    QCOMPARE(map, constructed);
    QCOMPARE(map.keys(), (QStringList{u"date"_s, u"datetime"_s, u"ntp"_s, u"time"_s, u"timezone"_s,
                                      u"timezoneOffset"_s, u"timezoneString"_s,
                                      u"timezonesList"_s}));
    QCOMPARE(map.value(u"timezoneOffset"_s).typeId(), QMetaType::Int);
    QCOMPARE(map.value(u"timezoneOffset"_s).toInt(), 0);
    QCOMPARE(map.value(u"timezoneString"_s), QVariant(QString()));
    QCOMPARE(map.value(u"timezonesList"_s), QVariant(QVariantList()));
    QCOMPARE(map.value(u"ntp"_s), QVariant(false));
    QCOMPARE(map.value(u"timezone"_s).toString(), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    QCOMPARE(QDate::fromString(map.value(u"date"_s).toString(), Qt::ISODate),
             QDate::currentDate());
    QCOMPARE(m_runner->commandLines(), QStringList{u"which timedatectl"_s});
}

void tst_ClientTimeController::withTimedatectl()
{
    answerTimedatectl(*m_runner);
    ClientTimeController controller(nullptr, m_runner);
    QSignalSpy info(&controller, &ClientTimeController::timeInfoChanged);
    QTRY_VERIFY(controller.available());

    controller.refreshTimeInfo();
    QTRY_COMPARE(controller.timeInfo().toMap().value(u"timezoneString"_s),
                 QVariant(u"Europe/Tallinn"_s));
    const QVariantMap map = controller.timeInfo().toMap();
    QCOMPARE(map.value(u"ntp"_s), QVariant(true));
    QCOMPARE(map.value(u"timezonesList"_s),
             QVariant(QVariantList{u"Europe/Berlin"_s, u"Europe/Tallinn"_s}));
    QCOMPARE(map.value(u"timezoneOffset"_s).typeId(), QMetaType::Double);
    QVERIFY(!info.isEmpty());
    QVERIFY(m_runner->commandLines().contains(u"timedatectl show --all"_s));
}

void tst_ClientTimeController::halfHourZone()
{
    const LocalZone kolkata("Asia/Kolkata");
    answerTimedatectl(*m_runner);
    {
        ClientTimeController controller(nullptr, m_runner);
        QCOMPARE(controller.timeInfo().toMap().value(u"timezoneOffset"_s), QVariant(5));
        QTRY_VERIFY(controller.available());
        controller.refreshTimeInfo();
        QTRY_COMPARE(controller.timeInfo().toMap().value(u"timezoneOffset"_s), QVariant(5.5));
    }
    ClientTimeController::pool()->waitForDone();
}

void tst_ClientTimeController::ticksAdvanceClock()
{
    m_runner->setResultFor(u"which timedatectl"_s, exitCode(1));
    ClientTimeController controller(nullptr, m_runner);
    QSignalSpy info(&controller, &ClientTimeController::timeInfoChanged);
    // The refresh resets the clock without a tick signal: start counting after it.
    QTRY_COMPARE(info.size(), 1);
    const QDateTime start = controller.time();
    QSignalSpy time(&controller, &ClientTimeController::timeChanged);
    QSignalSpy text(&controller, &ClientTimeController::timeStringChanged);
    QTRY_COMPARE_WITH_TIMEOUT(time.size(), 2, 4000);
    QCOMPARE(controller.time(), start.addSecs(2));
    QCOMPARE(text.size(), 2);
    QCOMPARE(controller.timeString(), controller.time().toString(u"HH:mm dd.MM.yyyy"_s));
}

void tst_ClientTimeController::setTimeRunsOffGuiThread()
{
    auto runner = std::make_shared<GatedRunner>();
    // A step that fails leaves no command held for the cleanup to wait on.
    const auto opened = qScopeGuard([runner] { runner->gate.release(3); });
    ClientTimeController controller(nullptr, runner);
    QTRY_VERIFY(controller.available());
    QJSEngine engine;
    CallbackProbe probe;
    engine.globalObject().setProperty(u"probe"_s, engine.newQObject(&probe));
    const QJSValue callback = engine.evaluate(u"(function() { probe.called(); })"_s);
    QVERIFY(callback.isCallable());
    runner->clear();

    controller.setTime(QDateTime(QDate(2025, 2, 3), QTime(9, 5)), u"Europe/Tallinn"_s, false,
                       callback);
    // The first command hangs, and this thread goes on.
    QVERIFY(runner->started.tryAcquire(1, 10000));
    QCoreApplication::processEvents();
    QCOMPARE(probe.calls, 0);
    runner->gate.release(3);

    QTRY_COMPARE(probe.calls, 1);
    QCOMPARE(probe.thread, QThread::currentThread());
    // With NTP to be off, it goes off before the time is set, so that it cannot take it back.
    QCOMPARE(runner->commandLines(),
             (QStringList{u"timedatectl set-ntp false"_s,
                          u"timedatectl set-time 2025-02-03 09:05:00"_s,
                          u"timedatectl set-timezone Europe/Tallinn"_s}));
}

void tst_ClientTimeController::setTimeWithoutCallable_data()
{
    QTest::addColumn<bool>("ntp");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("commands");

    QTest::addRow("NTP on") << true << 0
                            << QStringList{u"timedatectl set-time 2025-02-03 09:05:00"_s,
                                           u"timedatectl set-timezone Europe/Tallinn"_s,
                                           u"timedatectl set-ntp true"_s};
    // A failing command stops none of the others.
    QTest::addRow("commands fail") << false << 1
                                   << QStringList{u"timedatectl set-ntp false"_s,
                                                  u"timedatectl set-time 2025-02-03 09:05:00"_s,
                                                  u"timedatectl set-timezone Europe/Tallinn"_s};
}

void tst_ClientTimeController::setTimeWithoutCallable()
{
    QFETCH(bool, ntp);
    QFETCH(int, code);
    QFETCH(QStringList, commands);

    ClientTimeController controller(nullptr, m_runner);
    QTRY_VERIFY(controller.available());
    for (const QString &command : {u"set-ntp"_s, u"set-time"_s, u"set-timezone"_s})
        m_runner->setResultFor(u"timedatectl "_s + command, exitCode(code));
    m_runner->clear();
    QJSEngine engine;
    controller.setTime(QDateTime(QDate(2025, 2, 3), QTime(9, 5)), u"Europe/Tallinn"_s, ntp,
                       engine.toScriptValue(42));
    QTRY_COMPARE(m_runner->commandLines().size(), 3);
    ClientTimeController::pool()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(m_runner->commandLines(), commands);
}

void tst_ClientTimeController::resultAfterDestructionDropped()
{
    auto runner = std::make_shared<GatedRunner>();
    // A step that fails leaves no command held for the cleanup to wait on.
    const auto opened = qScopeGuard([runner] { runner->gate.release(3); });
    auto controller = std::make_unique<ClientTimeController>(nullptr, runner);
    QTRY_VERIFY(controller->available());
    QJSEngine engine;
    CallbackProbe probe;
    engine.globalObject().setProperty(u"probe"_s, engine.newQObject(&probe));
    controller->setTime(QDateTime(QDate(2025, 2, 3), QTime(9, 5)), u"UTC"_s, true,
                        engine.evaluate(u"(function() { probe.called(); })"_s));
    QVERIFY(runner->started.tryAcquire(1, 10000));
    controller.reset();
    runner->gate.release(3);
    ClientTimeController::pool()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(probe.calls, 0);
}

void tst_ClientTimeController::failedStepIsToldNotConfirmed_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("told");
    QTest::addRow("none") << QString() << QString();
    QTest::addRow("set-ntp") << u"set-ntp"_s << u"синхронизация времени по NTP не выключена"_s;
    QTest::addRow("set-time") << u"set-time"_s << u"время не установлено"_s;
    QTest::addRow("set-timezone") << u"set-timezone"_s << u"часовой пояс не установлен"_s;
}

// The callback confirms a clock that was set; a step that failed is told as a failure that
// says in words what was left undone, and confirms nothing.
void tst_ClientTimeController::failedStepIsToldNotConfirmed()
{
    QFETCH(QString, failing);
    QFETCH(QString, told);
    ClientTimeController controller(nullptr, m_runner);
    QTRY_VERIFY(controller.available());
    if (!failing.isEmpty())
        m_runner->setResultFor(u"timedatectl "_s + failing, exitCode(1));
    QSignalSpy failed(&controller, SIGNAL(setTimeFailed(QString)));
    QVERIFY(failed.isValid());
    QJSEngine engine;
    CallbackProbe probe;
    engine.globalObject().setProperty(u"probe"_s, engine.newQObject(&probe));
    const QJSValue callback = engine.evaluate(u"(function() { probe.called(); })"_s);
    controller.setTime(QDateTime(QDate(2025, 2, 3), QTime(9, 5)), u"Europe/Tallinn"_s, false,
                       callback);
    QTRY_COMPARE(probe.calls + failed.size(), 1);
    ClientTimeController::pool()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(probe.calls, failing.isEmpty() ? 1 : 0);
    QCOMPARE(failed.size(), failing.isEmpty() ? 0 : 1);
    if (!failing.isEmpty())
        QCOMPARE(failed.at(0).at(0).toString(), told);
}

void tst_ClientTimeController::timeInfoReceivedFromTimedatectlOnly_data()
{
    QTest::addColumn<bool>("withTimedatectl");
    QTest::addRow("timedatectl") << true;
    QTest::addRow("no timedatectl") << false;
}

// Until timedatectl has told the clock's settings, the map is a stand-in (NTP off) that a
// save must not send as the machine's.
void tst_ClientTimeController::timeInfoReceivedFromTimedatectlOnly()
{
    QFETCH(bool, withTimedatectl);
    if (withTimedatectl)
        answerTimedatectl(*m_runner);
    else
        m_runner->setResultFor(u"which timedatectl"_s, exitCode(1));
    ClientTimeController controller(nullptr, m_runner);
    QCOMPARE(controller.property("timeInfoReceived"), QVariant(false));
    QSignalSpy available(&controller, &ClientTimeController::availableChanged);
    QTRY_COMPARE(available.size(), 1);
    QSignalSpy info(&controller, &ClientTimeController::timeInfoChanged);
    controller.refreshTimeInfo();
    QTRY_VERIFY(!info.isEmpty());
    if (withTimedatectl)
        QTRY_COMPARE(controller.property("timeInfoReceived"), QVariant(true));
    else
        QCOMPARE(controller.property("timeInfoReceived"), QVariant(false));
}

enum Step { Construction, Refresh, Set };

void tst_ClientTimeController::heldProgramLeavesGlobalPoolFree_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<int>("step");
    QTest::addRow("availability check") << u"which timedatectl"_s << int(Construction);
    QTest::addRow("refresh") << u"timedatectl show"_s << int(Refresh);
    QTest::addRow("set") << u"timedatectl set-ntp"_s << int(Set);
}

// The window's painting waits for tasks of Qt's global pool: a program that hangs in any task
// of the controller must leave that pool free, though it has a single thread (one core).
void tst_ClientTimeController::heldProgramLeavesGlobalPoolFree()
{
    QFETCH(QString, held);
    QFETCH(int, step);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    HeldCommands holding(*m_runner, {held});

    QJSEngine engine;
    CallbackProbe probe;
    engine.globalObject().setProperty(u"probe"_s, engine.newQObject(&probe));
    ClientTimeController controller(nullptr, m_runner);
    if (step != Construction)
        QTRY_VERIFY_WITH_TIMEOUT(controller.available(), 10000);
    if (step == Refresh)
        controller.refreshTimeInfo();
    if (step == Set) {
        controller.setTime(QDateTime(QDate(2025, 2, 3), QTime(9, 5)), u"Europe/Tallinn"_s, false,
                           engine.evaluate(u"(function() { probe.called(); })"_s));
    }
    // The refresh starts from a timer of this thread.
    QVERIFY2(holding.waitAsked(10000), qPrintable(held + u" was never run"_s));

    QVERIFY2(globalPoolRunsATask(10000),
             qPrintable(u"A task of the global pool waited for "_s + held));

    // Let go, the program's task still ends as it would have.
    holding.letGo();
    if (step == Construction)
        QTRY_VERIFY_WITH_TIMEOUT(controller.available(), 10000);
    if (step == Refresh)
        QTRY_VERIFY_WITH_TIMEOUT(controller.timeInfoReceived(), 10000);
    if (step == Set)
        QTRY_COMPARE_WITH_TIMEOUT(probe.calls, 1, 10000);
}

TARVIK_TEST_MAIN(tst_ClientTimeController)
#include "tst_clienttimecontroller.moc"
