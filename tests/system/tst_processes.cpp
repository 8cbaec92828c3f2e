// The process runner against real stub programs: exit codes, collected output, programs
// that are missing, crash or hang, and detached starts after their pause; and the system
// root that every fixed path goes through.
#include "system/processes.h"
#include "system/systemroot.h"

#include "recordingcommandrunner.h"
#include "stubcommands.h"
#include "systemtestroot.h"
#include "tarviktest.h"

#include <QElapsedTimer>
#include <QProcess>

using namespace std::chrono_literals;

class TestProcesses : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void exitCodeAndOutput_data();
    void exitCodeAndOutput();
    void hangingProgramIsStopped();
    void detachedStartsAfterItsPause();
    void detachedStartsRunIndependently();
    void manyDetachedStartsInARow();

    void rootMapsAbsolutePaths();
    void machineRootRecognised_data();
    void machineRootRecognised();

private:
    SystemTestRoot m_root;
    StubCommands m_stubs{m_root.path("/stub-bin"), {"probe"}};
};

void TestProcesses::init()
{
    m_stubs.clearLog();
}

void TestProcesses::exitCodeAndOutput_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("output");

    QTest::addRow("output and code 3") << "probe"
                                       << QByteArray("printf 'zone \\320\\226\\n'; exit 3\n") << 3
                                       << "before|zone Ж\n";
    QTest::addRow("success") << "probe" << QByteArray("echo fine\n") << 0 << "before|fine\n";
    QTest::addRow("standard error only")
            << "probe" << QByteArray("echo complaint >&2; exit 1\n") << 1 << "before|";
    QTest::addRow("crash keeps its output")
            << "probe" << QByteArray("echo partial; kill -KILL $$\n") << int(Processes::FailedToRun)
            << "before|partial\n";
    QTest::addRow("missing program") << "no-such-program-here" << QByteArray() << int(Processes::FailedToRun)
                                     << "before|";
}

void TestProcesses::exitCodeAndOutput()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, body);
    QFETCH(int, result);
    QFETCH(QString, output);

    QVERIFY(m_stubs.addScript("probe", body));
    Processes processes;
    QString collected = "before|";
    QCOMPARE(processes.execute(program, {"a b", "--c"}, &collected), result);
    QCOMPARE(collected, output);
    if (program == "probe")
        QCOMPARE(m_stubs.log(), QStringList{"probe a b --c"});
    // Without a string to collect into the result is the same.
    QCOMPARE(processes.execute(program, {}), result);
}

void TestProcesses::hangingProgramIsStopped()
{
    QVERIFY(m_stubs.addScript("probe", "echo started; exec sleep 60\n"));
    Processes processes({}, {300ms, 600ms});
    QElapsedTimer timer;
    timer.start();
    QString output;
    QCOMPARE(processes.execute("probe", {}, &output), Processes::TimedOut);
    QCOMPARE(output, "started\n");
    // The bound, not the program's minute; a time-out is neither success nor a failure to start.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    timer.restart();
    QCOMPARE(processes.execute("probe", {}, nullptr, processes.timeouts().updater),
             Processes::TimedOut);
    QVERIFY(timer.elapsed() >= 600);
}

void TestProcesses::detachedStartsAfterItsPause()
{
    QVERIFY(m_stubs.addScript("probe", "exit 0\n"));
    QElapsedTimer timer;
    {
        Processes processes;
        timer.start();
        processes.executeDetached("probe", {"poweroff"}, Processes::DetachedDelayMs);
        // Returned before the command ran.
        QCOMPARE(m_stubs.log(), QStringList());
        QTRY_COMPARE(m_stubs.log(), QStringList{"probe poweroff"});
        QVERIFY2(timer.elapsed() >= 500, qPrintable(QString::number(timer.elapsed())));
    }
    // A start still pending when the runner goes is waited for, not lost.
    m_stubs.clearLog();
    {
        Processes processes;
        processes.executeDetached("probe", {"late"}, 200);
    }
    QTRY_COMPARE(m_stubs.log(), QStringList{"probe late"});
}

void TestProcesses::detachedStartsRunIndependently()
{
    QVERIFY(m_stubs.addScript("probe", "exit 0\n"));
    Processes processes;
    processes.executeDetached("probe", {"one"}, 100);
    processes.executeDetached("probe", {"two"}, 100);
    QTRY_COMPARE(m_stubs.log().size(), 2);
    QStringList log = m_stubs.log();
    log.sort();
    QCOMPARE(log, (QStringList{"probe one", "probe two"}));
}

// Detached starts whose pause is over at once, in a burst: every one starts exactly once. A
// completion handler attached to a start already done could run twice and crash a pool
// thread; the burst makes that moment likely.
void TestProcesses::manyDetachedStartsInARow()
{
    constexpr int Starts = 200000;
    RecordingCommandRunner runner;
    {
        Processes processes(Processes::borrowed(runner));
        for (int i = 0; i < Starts; ++i)
            processes.executeDetached("probe", {QString::number(i)}, 0);
    }
    const QList<RecordingCommandRunner::Command> commands = runner.commands();
    QCOMPARE(commands.size(), Starts);
    QSet<QString> seen;
    for (const RecordingCommandRunner::Command &command : commands) {
        QVERIFY(command.detached);
        seen.insert(command.arguments.value(0));
    }
    QCOMPARE(seen.size(), Starts);
}

void TestProcesses::rootMapsAbsolutePaths()
{
    const SystemRoot machine;
    QVERIFY(machine.isMachineRoot());
    QCOMPARE(machine.path("/opt/tarvik/.updater-args"), "/opt/tarvik/.updater-args");
    QCOMPARE(machine.programFolder(), QCoreApplication::applicationDirPath());
    QCOMPARE(machine.temporaryFolder(), QDir::tempPath());

    const SystemRoot test = m_root.root();
    QVERIFY(!test.isMachineRoot());
    QCOMPARE(test.path("/opt/tarvik/.updater-args"), m_root.folder() + "/opt/tarvik/.updater-args");
    QCOMPARE(test.programFile("TarvikTools"), m_root.folder() + "/program/TarvikTools");
    QCOMPARE(test.temporaryFolder(), m_root.folder() + "/tmp");
    const SystemRoot given(m_root.folder() + "/x/..", "/elsewhere/bin", "/elsewhere/tmp");
    QCOMPARE(given.root(), m_root.folder());
    QCOMPARE(given.programFolder(), "/elsewhere/bin");
    QCOMPARE(given.temporaryFolder(), "/elsewhere/tmp");
}

void TestProcesses::machineRootRecognised_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("machine");

    QTest::addRow("slash") << "/" << true;
    QTest::addRow("double slash") << "//" << true;
    QTest::addRow("dot") << "/." << true;
    QTest::addRow("up from a folder") << "/tmp/.." << true;
    QTest::addRow("empty") << "" << true;
    QTest::addRow("folder") << "/tmp/root" << false;
    QTest::addRow("folder with trailing slash") << "/tmp/root/" << false;
}

void TestProcesses::machineRootRecognised()
{
    QFETCH(QString, root);
    QFETCH(bool, machine);

    QCOMPARE(SystemRoot::namesMachineRoot(root), machine);
    QCOMPARE(SystemRoot(root).isMachineRoot(), machine);
    // The fixture refuses to stand for such a root: it stops the test program at once.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"refuseRootChild", root});
    QVERIFY(child.waitForFinished(60000));
    const bool refused = child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0;
    QCOMPARE(refused, machine);
}

// The child of `machineRootRecognised`: the fixture's check of the root given.
int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "refuseRootChild") == 0) {
        SystemTestRoot::refuseMachineRoot(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    TestProcesses tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_processes.moc"
