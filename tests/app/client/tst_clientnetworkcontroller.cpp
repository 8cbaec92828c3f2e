// The client computer's network settings file: the defaults without a file, the service
// check, the write with the service stopped around it (or without the service, the file
// alone), bearers kept by name, the pass phrase shown only as a mask and kept through it,
// the owner-only file, and a hung service command that leaves the GUI thread free, and Qt's
// global pool too.
#include "app/client/clientnetworkcontroller.h"

#include "recordingcommandrunner.h"
#include "storage/appdirectory.h"

#include "tarviktest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Runs ClientNetworkController on a command runner with preset answers and compares what the
// controller shows, what the settings file holds and which command lines were asked for. init()
// removes the file and presets an inactive service; a test that needs something else changes the
// answer or writes a file before it builds the controller, which checks the service and reads the
// file on its own at the start. set() works in the controller's own thread pool, so the tests wait
// for a result before they compare it, and cleanup() drains that pool.
const QString IsActive = u"systemctl is-active TarvikConfigurator"_s;

// The leading true says that the program ran at all, whatever its exit code. A default
// CommandResult serves for a program that could not be run, as in the "systemctl missing" row.
CommandResult answer(int code, const QByteArray &output = {})
{
    return CommandResult{true, code, output, {}};
}

// A file that is missing or not yet whole JSON gives an empty object, so a QTRY macro can call
// this while the file is being written and simply try again.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// An interface as set() takes it, under the key names of interfaces() and not those of the file,
// where interfaceName is "name" and wifi_psk is "psk". No bearer is given, so one found in the
// file was worked out by the controller. Channel 6 differs from the default 11, which shows that
// the map's value was written.
QVariantMap interfaceMap(const QString &name, const QString &ip, const QString &psk = {})
{
    return {{u"interfaceName"_s, name},
            {u"dhcp"_s, false},
            {u"enabled"_s, true},
            {u"managable"_s, true},
            {u"wifi_ap"_s, false},
            {u"wifi_channel"_s, 6},
            {u"wifi_ssid"_s, u"site"_s},
            {u"wifi_psk"_s, psk},
            {u"addresses"_s,
             QVariantList{QVariantMap{{u"ip"_s, ip}, {u"netmask"_s, u"255.255.0.0"_s}}}}};
}

// Remembers whether the settings file existed when the service was started again, and can
// hold the stop command until the test lets it go.
class ServiceRunner : public RecordingCommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds timeout) override
    {
        // The base class goes first, so the answer is settled before a stop is held.
        const CommandResult result = RecordingCommandRunner::run(program, arguments, timeout);
        // value(0) gives an empty text for a command without arguments, where indexing would be
        // out of range.
        if (arguments.value(0) == u"start"_s)
            fileAtStart = QFileInfo::exists(settingsPath);
        if (arguments.value(0) == u"stop"_s && holdStop) {
            // Reports before it blocks. In the other order the test would wait for a stop it is
            // never told of, and would not open the gate.
            stopStarted.release();
            stopGate.acquire();
        }
        return result;
    }

    QString settingsPath;
    // Atomic because the thread that runs the command writes it and the test's thread reads it.
    std::atomic<bool> fileAtStart = false;
    // A plain bool read in the command's thread: set it before the call to set() that leads to the
    // stop.
    bool holdStop = false;
    QSemaphore stopStarted;
    // Starts at 0, so a held stop blocks until release(). A release that comes first is kept and
    // lets the stop through.
    QSemaphore stopGate;
};

} // namespace

class tst_ClientNetworkController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultsWithoutFile();
    void serviceCheck_data();
    void serviceCheck();
    void setWithoutServiceWritesFileOnly();
    void setWithServiceStopsAndStarts();
    void hungServiceCommandLeavesGuiFree();
    void fileValues();
    void passPhraseShownAsMask();
    void refreshWithoutFileKeepsValues();
    void heldProgramLeavesGlobalPoolFree_data();
    void heldProgramLeavesGlobalPoolFree();

private:
    // Returns the controller once its first service check is in, since available() says nothing
    // before that. The signal comes for an inactive service too, so the wait does not depend on
    // the answer. After ten seconds without it the result is null, which callers must check.
    std::unique_ptr<ClientNetworkController> make()
    {
        auto controller = std::make_unique<ClientNetworkController>(nullptr, m_runner);
        QSignalSpy checked(controller.get(), &ClientNetworkController::availableChanged);
        if (!QTest::qWaitFor([&checked] { return !checked.isEmpty(); }, 10000))
            return nullptr;
        return controller;
    }
    // Call it before make(), so that the controller finds the file when it starts. A short write
    // gives false, and the test stops there instead of going on with half a document.
    bool writeSettings(const QJsonObject &document)
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        const QByteArray bytes = QJsonDocument(document).toJson();
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QString m_path;
    // Shared ownership: the controllers hold it too, and the scope guard of the hang test keeps a
    // copy.
    std::shared_ptr<ServiceRunner> m_runner;
    // The global pool's limit before the test. One test lowers it to 1, and cleanup() puts this
    // value back.
    int m_globalThreads = 0;
};

void tst_ClientNetworkController::init()
{
    m_path = AppDirectory(u"configurator"_s).dataDir().absoluteFilePath(u"network_settings.json"_s);
    QFile::remove(m_path);
    m_runner = std::make_shared<ServiceRunner>();
    m_runner->settingsPath = m_path;
    // systemctl is-active exits with 3 for a unit that is not running. A test that needs the
    // service replaces this answer before it builds the controller.
    m_runner->setResultFor(IsActive, answer(3, "inactive\n"));
    m_globalThreads = QThreadPool::globalInstance()->maxThreadCount();
}

void tst_ClientNetworkController::cleanup()
{
    // A task left over from a failed test could still write the settings file or ask the runner.
    // Waiting here keeps it out of the next test, whose init() starts by removing that file.
    ClientNetworkController::pool()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    QThreadPool::globalInstance()->setMaxThreadCount(m_globalThreads);
    m_runner.reset();
}

void tst_ClientNetworkController::defaultsWithoutFile()
{
    const auto controller = make();
    QVERIFY(controller);
    QCOMPARE(controller->settingsPath(), m_path);
    QVERIFY(!controller->available());
    QCOMPARE(controller->defaultGateway(), QString());
    QCOMPARE(controller->dns(), (QStringList{u"8.8.8.8"_s, u"8.8.4.4"_s}));
    const QVariantList interfaces = controller->interfaces();
    QCOMPARE(interfaces.size(), 1);
    const QVariantMap eth0 = interfaces.first().toMap();
    QCOMPARE(eth0.value(u"interfaceName"_s), QVariant(u"eth0"_s));
    QCOMPARE(eth0.value(u"bearer"_s), QVariant(u"Ethernet"_s));
    QCOMPARE(eth0.value(u"dhcp"_s), QVariant(false));
    QCOMPARE(eth0.value(u"enabled"_s), QVariant(true));
    QCOMPARE(eth0.value(u"managable"_s), QVariant(true));
    QCOMPARE(eth0.value(u"wifi_ap"_s), QVariant(false));
    QCOMPARE(eth0.value(u"wifi_channel"_s), QVariant(11));
    QCOMPARE(eth0.value(u"wifi_psk"_s), QVariant(QString()));
    QCOMPARE(eth0.value(u"addresses"_s),
             QVariant(QVariantList{QVariantMap{{u"ip"_s, u"192.168.1.100"_s},
                                               {u"netmask"_s, u"255.255.255.0"_s}}}));
    // Shown, not written.
    QVERIFY(!QFileInfo::exists(m_path));
    // The check is the only command: showing the defaults neither stops nor starts the service.
    QCOMPARE(m_runner->commandLines(), QStringList{IsActive});
}

void tst_ClientNetworkController::serviceCheck_data()
{
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("available");

    QTest::addRow("active") << true << "active\n"_ba << true;
    // The text "inactive" contains "active", so the word has to be compared as a whole and not
    // searched for.
    QTest::addRow("inactive") << true << "inactive\n"_ba << false;
    QTest::addRow("activating") << true << "activating\n"_ba << false;
    QTest::addRow("failed") << true << "failed\n"_ba << false;
    QTest::addRow("systemctl missing") << false << QByteArray() << false;
}

void tst_ClientNetworkController::serviceCheck()
{
    QFETCH(bool, runs);
    QFETCH(QByteArray, output);
    QFETCH(bool, available);

    // Only the active row exits with 0; the other programs that run exit with 3, as a stopped unit
    // does.
    m_runner->setResultFor(IsActive, runs ? answer(available ? 0 : 3, output) : CommandResult());
    const auto controller = make();
    QVERIFY(controller);
    QCOMPARE(controller->available(), available);
}

void tst_ClientNetworkController::setWithoutServiceWritesFileOnly()
{
    const auto controller = make();
    QVERIFY(controller);
    QSignalSpy interfacesSpy(controller.get(), &ClientNetworkController::interfacesChanged);
    QSignalSpy gatewaySpy(controller.get(), &ClientNetworkController::defaultGatewayChanged);
    // Forgets the service check made at the start, so that the record below holds only what set()
    // asks for.
    m_runner->clear();

    // "x" is not an address: the file gets an empty gateway, while the DNS server and the
    // interfaces are written all the same.
    controller->set(u"x"_s, {u"1.1.1.1"_s},
                    {interfaceMap(u"eth0"_s, u"10.0.0.5"_s), interfaceMap(u"wlan9"_s, u"10.1.0.5"_s)});
    QTRY_VERIFY(QFileInfo::exists(m_path));
    // The file can appear before the task has ended. Its content and its mode are read only after
    // the task is through.
    ClientNetworkController::pool()->waitForDone();

    const QJsonObject file = readJson(m_path);
    // The fallback tells an absent key from an empty text: the gateway has to be in the file, and
    // empty.
    QCOMPARE(file.value(u"gateway"_s).toString(u"missing"_s), QString());
    QCOMPARE(file.value(u"dns"_s).toArray(), QJsonArray{u"1.1.1.1"_s});
    const QJsonArray interfaces = file.value(u"interfaces"_s).toArray();
    QCOMPARE(interfaces.size(), 2);
    // The bearer is kept by name; a name not known gets none.
    QCOMPARE(interfaces[0].toObject().value(u"bearer"_s).toInt(), 3);
    QCOMPARE(interfaces[1].toObject().value(u"bearer"_s).toInt(), 0);
    QCOMPARE(interfaces[0].toObject().value(u"addresses"_s).toArray().first().toObject()
                     .value(u"ip"_s).toString(),
             u"10.0.0.5"_s);
    QCOMPARE(interfaces[1].toObject().value(u"wifi_channel"_s).toInt(), 6);
    // The Wi-Fi key is in it: its owner's alone.
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(m_path).constData(), &status), 0);
    // st_mode also carries the file type; the mask leaves the permission bits. 0600 is read and
    // write for the owner and nothing for others.
    QCOMPARE(status.st_mode & 0777, 0600u);

    // No service: nothing stopped or started, nothing shown until a refresh.
    QVERIFY(m_runner->commandLines().isEmpty());
    // Lets a queued signal arrive, so that the count of zero below means none was sent.
    QCoreApplication::processEvents();
    QCOMPARE(interfacesSpy.size(), 0);
    QCOMPARE(controller->interfaces().size(), 1);
    QCOMPARE(controller->dns(), (QStringList{u"8.8.8.8"_s, u"8.8.4.4"_s}));

    QSignalSpy order(controller.get(), &ClientNetworkController::interfacesChanged);
    controller->refresh();
    // Counted without a wait: refresh() reads the file and signals before it returns.
    QCOMPARE(order.size(), 1);
    // This spy has run since before set(), so the single signal is the one from refresh(). It
    // comes although the gateway was empty before and is empty after.
    QCOMPARE(gatewaySpy.size(), 1);
    QCOMPARE(controller->defaultGateway(), QString());
    QCOMPARE(controller->dns(), QStringList{u"1.1.1.1"_s});
    QCOMPARE(controller->interfaces().value(1).toMap().value(u"bearer"_s), QVariant(u"Unknown"_s));
    QCOMPARE(controller->interfaces().value(0).toMap().value(u"bearer"_s), QVariant(u"Ethernet"_s));
}

void tst_ClientNetworkController::setWithServiceStopsAndStarts()
{
    m_runner->setResultFor(IsActive, answer(0, "active\n"));
    const auto controller = make();
    QVERIFY(controller);
    QVERIFY(controller->available());
    // One list for three signals, because separate spies would not show their order relative to
    // each other.
    QStringList signalOrder;
    connect(controller.get(), &ClientNetworkController::interfacesChanged, this,
            [&signalOrder] { signalOrder.append(u"interfaces"_s); });
    connect(controller.get(), &ClientNetworkController::dnsChanged, this,
            [&signalOrder] { signalOrder.append(u"dns"_s); });
    connect(controller.get(), &ClientNetworkController::defaultGatewayChanged, this,
            [&signalOrder] { signalOrder.append(u"gateway"_s); });
    m_runner->clear();

    controller->set(u"10.0.0.1"_s, {u"10.0.0.2"_s}, {interfaceMap(u"eth0"_s, u"10.0.0.5"_s)});
    // Read back once the service runs again.
    QTRY_COMPARE(controller->defaultGateway(), u"10.0.0.1"_s);
    // Each name stands here once, so the settings were read back a single time, and with the
    // interfaces announced first.
    QCOMPARE(signalOrder, (QStringList{u"interfaces"_s, u"dns"_s, u"gateway"_s}));
    QCOMPARE(m_runner->commandLines(), (QStringList{u"systemctl stop TarvikConfigurator"_s,
                                                    u"systemctl start TarvikConfigurator"_s}));
    // The file was in place before the start command, so the service comes up with the new
    // settings. init() had removed it, so it can only come from this set().
    QVERIFY(m_runner->fileAtStart);
    QCOMPARE(controller->dns(), QStringList{u"10.0.0.2"_s});
}

void tst_ClientNetworkController::hungServiceCommandLeavesGuiFree()
{
    m_runner->setResultFor(IsActive, answer(0, "active\n"));
    const auto controller = make();
    QVERIFY(controller);
    m_runner->holdStop = true;
    // A step that fails leaves no command held for the cleanup to wait on.
    const auto opened = qScopeGuard([runner = m_runner] { runner->stopGate.release(); });

    // If set() ran the command in the calling thread, it would block here, since only the lines
    // below open the gate.
    controller->set(u"10.0.0.1"_s, {}, {interfaceMap(u"eth0"_s, u"10.0.0.5"_s)});
    QVERIFY(m_runner->stopStarted.tryAcquire(1, 10000));
    // Back here while the stop hangs; the file waits for it.
    QVERIFY(!QFileInfo::exists(m_path));
    // The scope guard releases once more at the end. That spare release stays in the semaphore, as
    // no further stop is run.
    m_runner->stopGate.release();
    QTRY_COMPARE(controller->defaultGateway(), u"10.0.0.1"_s);
}

void tst_ClientNetworkController::fileValues()
{
    // The entry leaves out managable and the Wi-Fi channel on purpose, to show what the controller
    // puts in for them. Bearer 8 has to come out as "WLAN".
    QVERIFY(writeSettings(QJsonObject{
            {u"gateway"_s, u"192.168.5.1"_s},
            {u"dns"_s, QJsonArray{u"192.168.5.2"_s}},
            {u"interfaces"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"wlan0"_s},
                                    {u"bearer"_s, 8},
                                    {u"up"_s, true},
                                    {u"dhcp"_s, true},
                                    {u"addresses"_s, QJsonArray()}}}}}));
    const auto controller = make();
    QVERIFY(controller);
    QCOMPARE(controller->defaultGateway(), u"192.168.5.1"_s);
    QCOMPARE(controller->dns(), QStringList{u"192.168.5.2"_s});
    const QVariantMap wlan0 = controller->interfaces().value(0).toMap();
    QCOMPARE(wlan0.value(u"interfaceName"_s), QVariant(u"wlan0"_s));
    QCOMPARE(wlan0.value(u"bearer"_s), QVariant(u"WLAN"_s));
    QCOMPARE(wlan0.value(u"dhcp"_s), QVariant(true));
    // A flag missing from the file reads as false, unlike the built-in eth0, which has it true.
    QCOMPARE(wlan0.value(u"managable"_s), QVariant(false));
    // Missing from the file: the default channel.
    QCOMPARE(wlan0.value(u"wifi_channel"_s), QVariant(11));
}

void tst_ClientNetworkController::passPhraseShownAsMask()
{
    QVERIFY(writeSettings(QJsonObject{
            {u"interfaces"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"wlan0"_s}, {u"bearer"_s, 8},
                                    {u"ssid"_s, u"site"_s}, {u"psk"_s, u"secret phrase"_s}},
                        QJsonObject{{u"name"_s, u"wlan1"_s}, {u"bearer"_s, 8},
                                    {u"psk"_s, u"other phrase"_s}}}}}));
    const auto controller = make();
    QVERIFY(controller);
    // Taken from the controller instead of written out here, so the test holds whatever text the
    // mask has.
    const QString mask = controller->interfaces().value(0).toMap().value(u"wifi_psk"_s).toString();
    // The mask must not be empty: an interface without a phrase shows an empty text, and the two
    // have to be told apart.
    QVERIFY(!mask.isEmpty());
    QVERIFY(!mask.contains(u"secret"_s));

    // The mask sent back keeps the phrase; a new text replaces it.
    controller->set({}, {}, {interfaceMap(u"wlan0"_s, u"10.0.0.5"_s, mask),
                             interfaceMap(u"wlan1"_s, u"10.0.0.6"_s, u"new phrase"_s)});
    // The file exists from the start, so its presence would prove nothing. The phrase of wlan0 is
    // the same before and after the write; only that of wlan1 shows that it has happened.
    QTRY_COMPARE(readJson(m_path).value(u"interfaces"_s).toArray()[1].toObject()
                         .value(u"psk"_s).toString(),
                 u"new phrase"_s);
    const QJsonArray interfaces = readJson(m_path).value(u"interfaces"_s).toArray();
    QCOMPARE(interfaces.size(), 2);
    // The stored phrase has to survive; the mask sent in its place must not end up in the file.
    QCOMPARE(interfaces[0].toObject().value(u"psk"_s).toString(), u"secret phrase"_s);
}

void tst_ClientNetworkController::refreshWithoutFileKeepsValues()
{
    const auto controller = make();
    QVERIFY(controller);
    QSignalSpy interfaces(controller.get(), &ClientNetworkController::interfacesChanged);
    QSignalSpy dns(controller.get(), &ClientNetworkController::dnsChanged);
    // With no file to read, refresh() keeps the values shown and sends no signal, so the default
    // eth0 stays.
    controller->refresh();
    QCOMPARE(interfaces.size(), 0);
    QCOMPARE(dns.size(), 0);
    QCOMPARE(controller->interfaces().size(), 1);
}

void tst_ClientNetworkController::heldProgramLeavesGlobalPoolFree_data()
{
    QTest::addColumn<QString>("held");
    QTest::addRow("service check") << IsActive;
    // Only the beginning of the command line that set() runs, whose full form also names the
    // service.
    QTest::addRow("change") << u"systemctl stop"_s;
}

// The window's painting waits for tasks of Qt's global pool: a service command that hangs in
// any task of the controller must leave that pool free, though it has a single thread (one
// core).
void tst_ClientNetworkController::heldProgramLeavesGlobalPoolFree()
{
    QFETCH(QString, held);
    // With one thread, a single blocked task is enough to hold up all others in the pool.
    // cleanup() restores the former limit.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    m_runner->setResultFor(IsActive, answer(0, "active\n"));
    // Set up before the controller, whose service check may be asked for as soon as it is built.
    HeldCommands holding(*m_runner, {held});

    // Built directly and not with make(): in the "service check" row the signal make() waits for
    // cannot come while the check is held, and it would return null.
    ClientNetworkController controller(nullptr, m_runner);
    QSignalSpy interfaces(&controller, &ClientNetworkController::interfacesChanged);
    const bool change = held != IsActive;
    if (change) {
        // Until the service is known to run, set() would write the file alone and never reach the
        // stop that is to be held.
        QTRY_VERIFY_WITH_TIMEOUT(controller.available(), 10000);
        controller.set(QString(), {u"1.1.1.1"_s}, {interfaceMap(u"eth0"_s, u"10.0.0.5"_s)});
    }
    // The pool may be tried only once the command is known to hang; before that, a free pool would
    // prove nothing.
    QVERIFY2(holding.waitAsked(10000), qPrintable(held + u" was never run"_s));

    QVERIFY2(globalPoolRunsATask(10000),
             qPrintable(u"A task of the global pool waited for "_s + held));

    // Let go, the program's task still ends as it would have.
    holding.letGo();
    if (change) {
        // Read back once the service runs again.
        QTRY_VERIFY_WITH_TIMEOUT(!interfaces.isEmpty(), 10000);
        QCOMPARE(controller.dns(), QStringList{u"1.1.1.1"_s});
    } else {
        // The check was only delayed: once let go, its preset answer "active" still reaches the
        // controller.
        QTRY_VERIFY_WITH_TIMEOUT(controller.available(), 10000);
    }
}

TARVIK_TEST_MAIN(tst_ClientNetworkController)
#include "tst_clientnetworkcontroller.moc"
