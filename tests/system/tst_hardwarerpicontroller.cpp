// The controller device's host system controller against stub uptime and systemctl first on
// PATH and a temporary system root: system information, every systemctl command line, the
// paths beside the program or in the installation folder, and the updater's hand-over,
// backup and report.
#include "system/hardwarerpicontroller.h"
#include "system/networkconnectionsmanager.h"
#include "system/networksettings.h"
#include "system/processes.h"
#include "system/systemctl.h"

#include "recordingcommandrunner.h"
#include "stubcommands.h"
#include "systemtestroot.h"
#include "tarviktest.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSysInfo>

using namespace std::chrono_literals;

// The table of everySystemctlCommand has a column of SystemctlCommand values; QTest stores table
// cells through Qt's metatype system, so the type has to be declared to it.
Q_DECLARE_METATYPE(SystemctlCommand)

class TestHardwareRPiController : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void systemInformation();
    void frontendEnabled_data();
    void frontendEnabled();
    void everySystemctlCommand_data();
    void everySystemctlCommand();
    void operationsRunTheirCommands_data();
    void operationsRunTheirCommands();
    void secondStepRunsAfterAFailure();
    void pathsBesideProgramFirst();
    void calibrationStartsTheTools();

    void handOverFile_data();
    void handOverFile();
    void handOverNotWritten();
    void restoreWithoutTheUpdaterHandsNothingOver();
    void factoryResetWithNetworkDefaults();
    void updaterNamesBeforeFolders();
    void backupArguments_data();
    void backupArguments();
    void updaterReport_data();
    void updaterReport();
    void reportReadOnce();

private:
    // Keeps just the systemctl lines of the stub log, so that a check on services is not disturbed
    // by other stubs, such as "uptime --pretty". The order of the calls is preserved, and the
    // comparisons below rely on it.
    QStringList systemctlLog() const { return m_stubs.log().filter(QRegularExpression("^systemctl ")); }

    // Declaration order matters here: the stubs need a path from the root, and the controller is
    // built from the process runner and the root. One set serves all test functions, so whatever a
    // test leaves in the root is seen by the next.
    SystemTestRoot m_root;
    StubCommands m_stubs{m_root.path("/stub-bin")};
    Processes m_processes{{}, {5000ms, 5000ms}};
    HardwareRPiController m_controller{m_processes, m_root.root()};
};

// QTest calls this before each test function and before each row of a data table.
void TestHardwareRPiController::init()
{
    // Outputs, exit codes and logged commands of the row before would otherwise carry over, for
    // instance the failing "systemctl.stop" of secondStepRunsAfterAFailure.
    m_stubs.reset();
    // A hand-over file left by an earlier test would make restoreWithoutTheUpdaterHandsNothingOver
    // fail and could pass for a freshly written one elsewhere. Removing a file that is not there
    // merely returns false.
    QFile::remove(m_root.path("/opt/tarvik/.updater-args"));
}

void TestHardwareRPiController::systemInformation()
{
    // Stub answers are keyed by program and first argument. The line break at the end is part of
    // the answer; the controller has to trim it, as the comparison with "up 2 hours, 5 minutes"
    // shows.
    m_stubs.setOutput("uptime.--pretty", "up 2 hours, 5 minutes\n");
    m_stubs.setOutput("uptime.--since", "2024-05-01 08:15:00\n");
    m_stubs.setOutput("systemctl.is-enabled", "enabled\n");
    // With --quiet systemctl prints nothing, so the exit code is the whole answer: 3 reads as not
    // started here, 0 as started further down.
    m_stubs.setExitCode("systemctl.is-active", 3);
    // Calibration is offered when this file exists below the root; its content plays no part.
    QVERIFY(m_root.write("/usr/local/bin/ts_calibrate", "#"));

    const QVariantMap info = m_controller.systemInfo().toMap();
    QCOMPARE(info.value("firmwareVersion"), "5.8.0");
    QCOMPARE(info.value("revHash"), "N/A");
    QCOMPARE(info.value("kernelType"), QSysInfo::kernelType());
    QCOMPARE(info.value("kernelVersion"), QSysInfo::kernelVersion());
    QCOMPARE(info.value("cpu"), QSysInfo::currentCpuArchitecture());
    QCOMPARE(info.value("abi"), QSysInfo::buildAbi());
    QCOMPARE(info.value("uptime"), "up 2 hours, 5 minutes");
    QCOMPARE(info.value("startupTime"), "2024-05-01 08:15:00");
    QCOMPARE(info.value("frontendEnabled"), true);
    QCOMPARE(info.value("networkRadioStarted"), false);
    QCOMPARE(info.value("canCalibrate"), true);
    // Nothing read yet.
    QCOMPARE(info.value("updaterHasInfo"), false);
    // Success is true even before a report was read, so it means something only together with
    // updaterHasInfo.
    QCOMPARE(info.value("updaterSuccess"), true);
    QCOMPARE(info.value("updaterLog"), QString());
    QCOMPARE(info.value("updaterOperation"), QString());
    // All fifteen entries are checked above by name; the count makes the test fail when an entry
    // is added without a check.
    QCOMPARE(info.size(), 15);
    // The full log, not systemctlLog(), since the uptime calls count too: one request for the
    // information costs exactly these four processes, in this order.
    QCOMPARE(m_stubs.log(), (QStringList{"uptime --pretty", "uptime --since",
                                         "systemctl is-enabled TarvikFrontend",
                                         "systemctl is-active --quiet TarvikNetworkedRadio"}));

    // The second call must see both changes, which shows that the radio's state and the
    // calibration tool are looked up anew for each request and not remembered.
    m_stubs.setExitCode("systemctl.is-active", 0);
    QFile::remove(m_root.path("/usr/local/bin/ts_calibrate"));
    const QVariantMap running = m_controller.systemInfo().toMap();
    QCOMPARE(running.value("networkRadioStarted"), true);
    QCOMPARE(running.value("canCalibrate"), false);
}

// The frontend counts as enabled for the exact word "enabled" and nothing else. "enabled-runtime"
// guards against a comparison by prefix, and the empty output stands for a tool that printed
// nothing.
void TestHardwareRPiController::frontendEnabled_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("enabled");

    QTest::addRow("enabled") << QByteArray("enabled\n") << true;
    QTest::addRow("enabled-runtime") << QByteArray("enabled-runtime\n") << false;
    QTest::addRow("static") << QByteArray("static\n") << false;
    QTest::addRow("disabled") << QByteArray("disabled\n") << false;
    QTest::addRow("nothing") << QByteArray() << false;
}

void TestHardwareRPiController::frontendEnabled()
{
    QFETCH(QByteArray, output);
    QFETCH(bool, enabled);

    // No exit code is set, so the rows differ in the printed text alone, and that text has to
    // decide.
    m_stubs.setOutput("systemctl.is-enabled", output);
    QCOMPARE(m_controller.systemInfo().toMap().value("frontendEnabled"), enabled);
}

// Each row pairs a command with the exact systemctl lines it must produce, in order, and with
// whether it is detached, that is, started only after the caller has got its answer.
void TestHardwareRPiController::everySystemctlCommand_data()
{
    QTest::addColumn<SystemctlCommand>("command");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("detached");

    QTest::addRow("poweroff") << Systemctl::powerOff() << QStringList{"systemctl poweroff"} << true;
    QTest::addRow("reboot") << Systemctl::reboot() << QStringList{"systemctl reboot"} << true;
    // Two steps: the unit is enabled for the next boot and restarted, so that the change also
    // takes effect at once.
    QTest::addRow("enable frontend")
            << Systemctl::enableFrontend()
            << QStringList{"systemctl enable TarvikFrontend", "systemctl restart TarvikFrontend"} << false;
    QTest::addRow("disable frontend")
            << Systemctl::disableFrontend()
            << QStringList{"systemctl disable TarvikFrontend", "systemctl stop TarvikFrontend"} << false;
    // The backend is stopped before the networked radio starts, and the next row swaps them back
    // in the same manner: what runs is stopped first, then the other is started.
    QTest::addRow("start networked radio")
            << Systemctl::startNetworkedRadio()
            << QStringList{"systemctl stop TarvikBackend", "systemctl start TarvikNetworkedRadio"}
            << false;
    QTest::addRow("stop networked radio")
            << Systemctl::stopNetworkedRadio()
            << QStringList{"systemctl stop TarvikNetworkedRadio", "systemctl start TarvikBackend"}
            << false;
    QTest::addRow("frontend enabled?") << Systemctl::isFrontendEnabled()
                                       << QStringList{"systemctl is-enabled TarvikFrontend"} << false;
    QTest::addRow("networked radio active?")
            << Systemctl::isNetworkedRadioActive()
            << QStringList{"systemctl is-active --quiet TarvikNetworkedRadio"} << false;
    QTest::addRow("start updater") << Systemctl::startUpdater()
                                   << QStringList{"systemctl start TarvikUpdater"} << true;
    QTest::addRow("enable network services")
            << Systemctl::enableNetworkServices()
            << QStringList{"systemctl enable systemd-networkd", "systemctl enable systemd-resolved"}
            << false;
    QTest::addRow("resolver enabled?") << Systemctl::isResolvedEnabled()
                                       << QStringList{"systemctl is-enabled systemd-resolved"} << false;
    // The interface name becomes the instance of a template unit: "wlan0" gives
    // wpa_supplicant@wlan0.
    QTest::addRow("start supplicant")
            << Systemctl::startSupplicant("wlan0")
            << QStringList{"systemctl enable wpa_supplicant@wlan0",
                           "systemctl restart wpa_supplicant@wlan0"}
            << false;
    // Stopped first and disabled second, the reverse of the frontend's order above; the log is
    // compared as a list, so swapping the steps fails the row.
    QTest::addRow("stop supplicant")
            << Systemctl::stopSupplicant("wlan0")
            << QStringList{"systemctl stop wpa_supplicant@wlan0",
                           "systemctl disable wpa_supplicant@wlan0"}
            << false;
    QTest::addRow("restart network services")
            << Systemctl::restartNetworkServices()
            << QStringList{"systemctl restart systemd-networkd", "systemctl restart systemd-resolved"}
            << false;
}

// Runs a command through Systemctl::run directly, without the controller. A detached command must
// return 0 with nothing logged yet and appear later; any other must be finished, with its output
// delivered, when the call returns.
void TestHardwareRPiController::everySystemctlCommand()
{
    QFETCH(SystemctlCommand, command);
    QFETCH(QStringList, log);
    QFETCH(bool, detached);

    QCOMPARE(command.detached, detached);
    QElapsedTimer timer;
    timer.start();
    // A key without an argument answers every systemctl subcommand, so one line serves all rows.
    m_stubs.setOutput("systemctl", "last\n");
    QString output;
    QCOMPARE(Systemctl::run(m_processes, command, &output), 0);
    if (detached) {
        QCOMPARE(systemctlLog(), QStringList());
        // Polls while the event loop runs, as the delayed start needs time to happen; a plain
        // comparison would still find the empty log.
        QTRY_COMPARE(systemctlLog(), log);
        // The timer was started before the call, so this is a lower bound on the delay: a detached
        // command that ran at once would show up too early.
        QVERIFY(timer.elapsed() >= 500);
    } else {
        QCOMPARE(systemctlLog(), log);
        // The output comes back untrimmed, and for a command of two steps it is the text of a
        // single step, not "last" twice.
        QCOMPARE(output, "last\n");
    }
}

// The number is an index into the array in operationsRunTheirCommands, so rows and array must be
// changed together: 4, for example, has to stay startNetworkedRadio().
void TestHardwareRPiController::operationsRunTheirCommands_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("detached");

    QTest::addRow("power off") << 0 << QStringList{"systemctl poweroff"} << true;
    QTest::addRow("reboot") << 1 << QStringList{"systemctl reboot"} << true;
    QTest::addRow("enable frontend")
            << 2 << QStringList{"systemctl enable TarvikFrontend", "systemctl restart TarvikFrontend"}
            << false;
    QTest::addRow("disable frontend")
            << 3 << QStringList{"systemctl disable TarvikFrontend", "systemctl stop TarvikFrontend"}
            << false;
    QTest::addRow("start networked radio")
            << 4 << QStringList{"systemctl stop TarvikBackend", "systemctl start TarvikNetworkedRadio"}
            << false;
    QTest::addRow("stop networked radio")
            << 5 << QStringList{"systemctl stop TarvikNetworkedRadio", "systemctl start TarvikBackend"}
            << false;
}

void TestHardwareRPiController::operationsRunTheirCommands()
{
    QFETCH(int, operation);
    QFETCH(QStringList, log);
    QFETCH(bool, detached);

    // The order follows the numbers of the data table. The index is not checked, so a row with 6
    // would read past the end.
    const std::function<void()> operations[] = {
            [this] { m_controller.powerOff(); },        [this] { m_controller.reboot(); },
            [this] { m_controller.enableFrontend(); },  [this] { m_controller.disableFrontend(); },
            [this] { m_controller.startNetworkedRadio(); }, [this] { m_controller.stopNetworkedRadio(); }};
    operations[operation]();
    if (detached) {
        // Returned before the device goes down.
        QCOMPARE(systemctlLog(), QStringList());
        QTRY_COMPARE(systemctlLog(), log);
    } else {
        // These operations wait for their processes, so the log is complete as soon as the call
        // returns.
        QCOMPARE(systemctlLog(), log);
    }
}

// A failing first step must not keep the second from running: the stop of the backend exits with
// 5, and the networked radio is started all the same.
void TestHardwareRPiController::secondStepRunsAfterAFailure()
{
    m_stubs.setExitCode("systemctl.stop", 5);
    m_controller.startNetworkedRadio();
    QCOMPARE(systemctlLog(), (QStringList{"systemctl stop TarvikBackend",
                                          "systemctl start TarvikNetworkedRadio"}));
}

// A file in the program's folder, /program below the test root, wins over the installation folder,
// which is the answer when the program's folder has none. The files are created between the two
// rounds on the same controller, so the paths have to be looked up on each call.
void TestHardwareRPiController::pathsBesideProgramFirst()
{
    QCOMPARE(m_controller.toolsPath(), m_root.path("/opt/tarvik/TarvikTools"));
    QCOMPARE(m_controller.shutdownScriptPath(), m_root.path("/opt/tarvik/shutdown.sh"));
    QCOMPARE(m_controller.backupRestoreScriptPath(), m_root.path("/opt/tarvik/BackupRestore.sh"));
    for (const char *name : {"TarvikTools", "shutdown.sh", "BackupRestore.sh"})
        QVERIFY(m_root.write(QStringLiteral("/program/") + name, "#"));
    QCOMPARE(m_controller.toolsPath(), m_root.path("/program/TarvikTools"));
    QCOMPARE(m_controller.shutdownScriptPath(), m_root.path("/program/shutdown.sh"));
    QCOMPARE(m_controller.backupRestoreScriptPath(), m_root.path("/program/BackupRestore.sh"));
    // The root is shared, so files left here would change the paths later tests get.
    for (const char *name : {"TarvikTools", "shutdown.sh", "BackupRestore.sh"})
        QFile::remove(m_root.path(QStringLiteral("/program/") + name));
}

void TestHardwareRPiController::calibrationStartsTheTools()
{
    // A small shell script takes the place of the tools and appends its name and arguments to the
    // log file of the stubs, so that m_stubs.log() shows the call like any other.
    QVERIFY(m_root.write("/program/TarvikTools", "#!/bin/sh\necho \"TarvikTools $*\" >> '"
                                                         + m_stubs.folder().toUtf8()
                                                         + "/commands.log'\n"));
    // Without the execute permission the script could not be started as a program.
    QVERIFY(QFile::setPermissions(m_root.path("/program/TarvikTools"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_controller.calibrateTouchscreen();
    // The call returns before the tool has written anything; the line turns up while the next
    // check polls.
    QCOMPARE(m_stubs.log(), QStringList());
    QTRY_COMPARE(m_stubs.log(), QStringList{"TarvikTools ts_calibrate"});
    QFile::remove(m_root.path("/program/TarvikTools"));
}

// The hand-over file is compared byte for byte: two lines of key and value, without a line break
// at the end. Removing the configuration needs no path, but the key is written nevertheless, with
// nothing after it.
void TestHardwareRPiController::handOverFile_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("restore") << 0 << QByteArray("UPDATER_CMD=--restore-backup\nUPDATER_PATH=/tmp/x.tkb2");
    QTest::addRow("firmware") << 1 << QByteArray("UPDATER_CMD=--update-firmware\nUPDATER_PATH=/tmp/f.img");
    QTest::addRow("remove configuration")
            << 2 << QByteArray("UPDATER_CMD=--remove-configuration\nUPDATER_PATH=");
}

void TestHardwareRPiController::handOverFile()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, bytes);

    // A restore is handed over only where the updater is.
    QVERIFY(m_root.write("/opt/tarvik/TarvikUpdater", "#"));
    // A guard, because a failed check returns from the function early. Tests further down expect
    // that no updater is there at first.
    const auto removeUpdater = qScopeGuard([this] { QFile::remove(m_root.path("/opt/tarvik/TarvikUpdater")); });
    QElapsedTimer timer;
    timer.start();
    const bool written = operation == 0   ? m_controller.restoreBackup("/tmp/x.tkb2")
                         : operation == 1 ? m_controller.updateFirmware("/tmp/f.img")
                                          : m_controller.removeConfiguration();
    QVERIFY(written);
    QCOMPARE(m_root.read("/opt/tarvik/.updater-args"), bytes);
    // The file was read complete while no service had been started: the updater takes its job from
    // it, so it has to be written before the start.
    QCOMPARE(systemctlLog(), QStringList());
    QTRY_COMPARE(systemctlLog(), QStringList{"systemctl start TarvikUpdater"});
    QVERIFY(timer.elapsed() >= 500);
}

// Given the network connections manager, a factory reset saves and applies the default network
// settings before it hands the job over; without one (as the server calls it) the network stays.
void TestHardwareRPiController::factoryResetWithNetworkDefaults()
{
    const QString settingsFile = m_root.path("/home/configurator/network_settings.json");
    // The network manager's commands go to this recorder, the controller's own to the stubs, so
    // the two can be checked apart.
    auto runner = std::make_shared<RecordingCommandRunner>();
    // A made-up wired interface, handed to the manager by the lambda below, so the defaults do not
    // depend on the interfaces of the machine that runs the test.
    const NetworkInterfaceInfo wired{QStringLiteral("eth0"), QStringLiteral("eth0"),
                                     QStringLiteral("B8:27:EB:00:00:01"),
                                     QNetworkInterface::Ethernet,
                                     QNetworkInterface::IsUp | QNetworkInterface::IsRunning,
                                     {}};
    NetworkHost host{m_root.root(), runner, [wired] { return QList<NetworkInterfaceInfo>{wired}; },
                     nullptr, settingsFile};

    // First round, without a manager: the job is handed over and no settings file appears.
    QVERIFY(m_controller.removeConfiguration());
    QVERIFY(!QFileInfo::exists(settingsFile));
    QCOMPARE(m_root.read("/opt/tarvik/.updater-args"), QByteArray("UPDATER_CMD=--remove-configuration\nUPDATER_PATH="));
    // Waiting for the delayed start also keeps the rounds apart; otherwise it could arrive after
    // the reset and be taken for the start of the second round.
    QTRY_COMPARE(systemctlLog(), QStringList{"systemctl start TarvikUpdater"});
    m_stubs.reset();
    // Removed so that the check at the end proves a new file was written, since both rounds write
    // the same bytes.
    QFile::remove(m_root.path("/opt/tarvik/.updater-args"));

    // Its own checks run from the event loop: none has run before the call.
    NetworkConnectionsManager network(host);
    QVERIFY(m_controller.removeConfiguration(&network));
    // Saved before the hand-over, which has not started the updater yet.
    QVERIFY(NetworkSettings::load(settingsFile));
    // Recorded commands show that the defaults were applied as well as saved.
    QVERIFY(!runner->commandLines().isEmpty());
    QCOMPARE(m_root.read("/opt/tarvik/.updater-args"), QByteArray("UPDATER_CMD=--remove-configuration\nUPDATER_PATH="));
    QTRY_COMPARE(systemctlLog(), QStringList{"systemctl start TarvikUpdater"});
}

void TestHardwareRPiController::handOverNotWritten()
{
    // The root of this controller is a folder that does not exist, so the hand-over file cannot be
    // written; the controller must report that and must not create the folder. A restore would be
    // refused here for want of an updater too, so the other two calls are the ones that test the
    // failed write.
    HardwareRPiController controller(m_processes, SystemRoot(m_root.path("/missing")));
    QVERIFY(!controller.restoreBackup("/tmp/x.tkb2"));
    QVERIFY(!controller.removeConfiguration());
    QVERIFY(!controller.updateFirmware("/tmp/f.img"));
    QVERIFY(!QFileInfo::exists(m_root.path("/missing")));
    // Nothing is started for a job the updater would never learn of.
    QTest::qWait(800);
    // The wait of 800 ms outlasts the half second by which a start is delayed, so one scheduled by
    // mistake would be in the log by now.
    QCOMPARE(m_stubs.log(), QStringList());
}

// Without the updater a restore is refused, and no hand-over file is written: the service
// would start on a job nobody takes. Whether it is there is asked without a warning.
void TestHardwareRPiController::restoreWithoutTheUpdaterHandsNothingOver()
{
    // Any matching warning from here to the end of the function fails the test, which is how the
    // silent lookup of hasUpdater() is checked.
    QTest::failOnWarning(QRegularExpression("Could not find TarvikUpdater"));
    QVERIFY(!m_controller.hasUpdater());
    // This expects the message as well as hiding it: QTest fails the function if the refusal does
    // not log it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot restore a backup: the "
                                                          "controller device's updater"));
    QVERIFY(!m_controller.restoreBackup("/tmp/x.tkb2"));
    QVERIFY(!QFileInfo::exists(m_root.path("/opt/tarvik/.updater-args")));
    QCOMPARE(m_stubs.log(), QStringList());

    QVERIFY(m_root.write("/opt/tarvik/TarvikUpdater", "#"));
    const auto removeUpdater = qScopeGuard([this] { QFile::remove(m_root.path("/opt/tarvik/TarvikUpdater")); });
    // The same controller now finds the updater, so its presence is not remembered from the first
    // question.
    QVERIFY(m_controller.hasUpdater());
}

// The plain name is tried in both folders before the name with .exe. The resulting order is
// /program/TarvikUpdater, /opt/tarvik/TarvikUpdater, /program/TarvikUpdater.exe; the files are
// added from the last to the first, and each new one must take over.
void TestHardwareRPiController::updaterNamesBeforeFolders()
{
    QCOMPARE(m_controller.findUpdater(), QString());
    QVERIFY(m_root.write("/program/TarvikUpdater.exe", "#"));
    QCOMPARE(m_controller.findUpdater(), m_root.path("/program/TarvikUpdater.exe"));
    QVERIFY(m_root.write("/opt/tarvik/TarvikUpdater", "#"));
    QCOMPARE(m_controller.findUpdater(), m_root.path("/opt/tarvik/TarvikUpdater"));
    QVERIFY(m_root.write("/program/TarvikUpdater", "#"));
    QCOMPARE(m_controller.findUpdater(), m_root.path("/program/TarvikUpdater"));
    for (const char *file : {"/program/TarvikUpdater.exe", "/program/TarvikUpdater",
                             "/opt/tarvik/TarvikUpdater"})
        QFile::remove(m_root.path(file));
}

// Statistics are part of a backup unless --no-statistics is added. A backup fails on a nonzero
// exit code, and also when the updater hangs, although that row sets the code to 0.
void TestHardwareRPiController::backupArguments_data()
{
    QTest::addColumn<bool>("withStatistics");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("hangs");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("succeeded");

    QTest::addRow("without statistics") << false << 0 << false
                                        << "TarvikUpdater --make-backup /tmp/b.tkb2 --no-statistics"
                                        << true;
    QTest::addRow("with statistics") << true << 0 << false
                                     << "TarvikUpdater --make-backup /tmp/b.tkb2" << true;
    QTest::addRow("updater failed") << true << 4 << false
                                    << "TarvikUpdater --make-backup /tmp/b.tkb2" << false;
    QTest::addRow("updater hung") << true << 0 << true
                                  << "TarvikUpdater --make-backup /tmp/b.tkb2" << false;
}

void TestHardwareRPiController::backupArguments()
{
    QFETCH(bool, withStatistics);
    QFETCH(int, exitCode);
    QFETCH(bool, hangs);
    QFETCH(QString, log);
    QFETCH(bool, succeeded);

    // The updater as a stub of its own in the installation folder.
    StubCommands updater(m_root.path("/opt/tarvik"), {"TarvikUpdater"});
    // This stub keeps a log of its own, apart from that of m_stubs.
    updater.setExitCode("TarvikUpdater", exitCode);
    updater.setHanging("TarvikUpdater", hangs);
    // The second time-out is cut to one second, so the row with the hanging updater ends soon.
    Processes quick({}, {5000ms, 1000ms});
    const HardwareRPiController controller(quick, m_root.root());
    QCOMPARE(controller.makeBackup("/tmp/b.tkb2", withStatistics), succeeded);
    // makeBackup() waits for the updater and returns its result, so the log can be compared
    // without polling.
    QCOMPARE(updater.log(), QStringList{log});
    // Neither the hanging state nor the stub itself may outlive the row, as other tests put their
    // own updater at this path or expect none.
    updater.reset();
    QFile::remove(m_root.path("/opt/tarvik/TarvikUpdater"));
}

// The first line holds the operation up to its first space and the result; everything after the
// first line break is the log, kept unchanged. "restore SUCCESS" followed by "one" gives "restore"
// and "one". Case matters, so "success" is a failure. Without a space the whole line is the
// operation, and with a leading space it is empty. Without any line break nothing is taken over,
// and success keeps its initial true.
void TestHardwareRPiController::updaterReport_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("hasInfo");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("log");

    QTest::addRow("success") << QByteArray("restore SUCCESS\none\ntwo\nthree") << true << true
                             << "restore"
                             << "one\ntwo\nthree";
    QTest::addRow("trailing break") << QByteArray("restore SUCCESS\none\n") << true << true
                                    << "restore"
                                    << "one\n";
    QTest::addRow("failed") << QByteArray("update FAILED\nno space") << true << false << "update"
                            << "no space";
    QTest::addRow("lower-case success") << QByteArray("update success\nx") << true << false
                                        << "update"
                                        << "x";
    QTest::addRow("no space") << QByteArray("SUCCESS\n") << true << true << "SUCCESS"
                              << "";
    QTest::addRow("leading space") << QByteArray(" SUCCESS\n") << true << true << ""
                                   << "";
    QTest::addRow("one line only") << QByteArray("restore SUCCESS") << false << true << ""
                                   << "";
}

void TestHardwareRPiController::updaterReport()
{
    QFETCH(QByteArray, report);
    QFETCH(bool, hasInfo);
    QFETCH(bool, success);
    QFETCH(QString, operation);
    QFETCH(QString, log);

    // A new controller for each row, so that nothing from the report before shows through, which
    // matters most for the row that yields no information. m_controller itself never reads a
    // report, and systemInformation relies on that.
    HardwareRPiController controller(m_processes, m_root.root());
    QVERIFY(m_root.write("/opt/tarvik/.updater-report", report));
    controller.readUpdaterReport();
    QCOMPARE(controller.updaterHasInfo(), hasInfo);
    QCOMPARE(controller.updaterSuccess(), success);
    QCOMPARE(controller.updaterOperation(), operation);
    QCOMPARE(controller.updaterLog(), log);
    const QVariantMap info = controller.systemInfo().toMap();
    QCOMPARE(info.value("updaterHasInfo"), hasInfo);
    QCOMPARE(info.value("updaterOperation"), operation);
    // Moved aside, malformed or not.
    QVERIFY(!m_root.exists("/opt/tarvik/.updater-report"));
    // The bytes are kept under the .old name even when the report could not be understood.
    QCOMPARE(m_root.read("/opt/tarvik/.updater-report.old"), report);
}

// Reading moves the report away, so a second call finds none. It must then leave both the values
// already read and the .old file as they are.
void TestHardwareRPiController::reportReadOnce()
{
    HardwareRPiController controller(m_processes, m_root.root());
    // An older copy is in place to show that the new report replaces it; QFile::rename alone does
    // not overwrite an existing file.
    QVERIFY(m_root.write("/opt/tarvik/.updater-report.old", "older"));
    QVERIFY(m_root.write("/opt/tarvik/.updater-report", "update SUCCESS\ndone"));
    controller.readUpdaterReport();
    QCOMPARE(m_root.read("/opt/tarvik/.updater-report.old"), "update SUCCESS\ndone");
    controller.readUpdaterReport();
    QCOMPARE(controller.updaterOperation(), "update");
    QCOMPARE(controller.updaterLog(), "done");
    QCOMPARE(m_root.read("/opt/tarvik/.updater-report.old"), "update SUCCESS\ndone");
}

TARVIK_TEST_MAIN(TestHardwareRPiController)

#include "tst_hardwarerpicontroller.moc"
