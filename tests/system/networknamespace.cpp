// The network connections manager against the kernel's own interfaces and routing table,
// inside a network and mount namespace of its own (`unshare --mount --net`, root only):
// a veth pair named eth0 and wlan0, the real "ip" program, tmpfs over the folders the
// service files would go to on a device. systemctl is only recorded, never run, and the
// files go to a temporary root. Skipped where namespaces cannot be made.
#include "system/networkconnectionsmanager.h"

#include "manualclock.h"
#include "recordingcommandrunner.h"
#include "systemtestroot.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const char namespaceVariable[] = "TARVIK_IN_NETWORK_NAMESPACE";

// Runs "ip" on the namespace's own network; records everything else without running it.
class NamespaceRunner : public RecordingCommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds timeout) override
    {
        const CommandResult recorded = RecordingCommandRunner::run(program, arguments, timeout);
        return program == u"ip"_s ? m_host.run(program, arguments, timeout) : recorded;
    }

private:
    ProcessCommandRunner m_host;
};

bool runHost(const QString &program, const QStringList &arguments)
{
    const CommandResult result = ProcessCommandRunner().run(program, arguments, 10s);
    if (!result.succeeded())
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << result.standardError;
    return result.succeeded();
}

} // namespace

// Runs only inside the namespace, started by `TestNetworkNamespace`.
class NamespaceChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Never this machine's network: a fresh namespace has nothing but its loopback.
        const QList<NetworkInterfaceInfo> before = NetworkInterfaceInfo::systemInterfaces();
        QCOMPARE(before.size(), 1);
        QCOMPARE(before.first().name, u"lo"_s);
        for (const char *folder : {"/etc/systemd", "/etc/wpa_supplicant"}) {
            if (QFileInfo::exists(QString::fromLatin1(folder)))
                QVERIFY(runHost(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"tmpfs"_s, QString::fromLatin1(folder)}));
        }
        QVERIFY(runHost(u"ip"_s, {u"link"_s, u"add"_s, u"eth0"_s, u"type"_s, u"veth"_s, u"peer"_s,
                                  u"name"_s, u"wlan0"_s}));
        QVERIFY(runHost(u"ip"_s, {u"addr"_s, u"add"_s, u"192.168.1.100/24"_s, u"dev"_s, u"eth0"_s}));
        QVERIFY(runHost(u"ip"_s, {u"addr"_s, u"add"_s, u"fe80::1/64"_s, u"dev"_s, u"eth0"_s}));
        for (const QString &name : {u"lo"_s, u"eth0"_s, u"wlan0"_s})
            QVERIFY(runHost(u"ip"_s, {u"link"_s, u"set"_s, name, u"up"_s}));
        QVERIFY(runHost(u"ip"_s, {u"route"_s, u"add"_s, u"default"_s, u"via"_s, u"192.168.1.1"_s,
                                  u"dev"_s, u"eth0"_s}));
        QVERIFY(m_root.write(u"/opt/tarvik/access-point-passphrase"_s, "provisioned pass phrase\n"));
        QVERIFY(QDir().mkpath(m_root.path(u"/etc/systemd/network"_s)));
        QVERIFY(m_root.write(u"/etc/resolv.conf"_s, "nameserver 192.168.1.1\n"));
    }

    void kernelInterfacesAndRoutes()
    {
        NetworkHost host{m_root.root(), m_runner, {}, &m_clock, m_root.path(u"/home/network_settings.json"_s)};
        NetworkConnectionsManager manager(host);
        QTRY_VERIFY(manager.findChild<QTimer *>(u"networkCheckTimer"_s)->isActive());

        // The defaults from the kernel's interfaces, sorted, the loopback left out.
        const std::optional<NetworkSettings> saved = NetworkSettings::load(host.settingsFile);
        QVERIFY(saved);
        QCOMPARE(saved->interfaces.size(), 2);
        QCOMPARE(saved->interfaces.at(0).name, u"eth0"_s);
        QCOMPARE(saved->interfaces.at(1).name, u"wlan0"_s);
        QVERIFY(m_root.read(u"/etc/systemd/network/eth0.network"_s).contains("Address=192.168.1.100/24"));
        // A veth is no Wi-Fi interface: no supplicant, whatever its name.
        QCOMPARE(m_runner->commandLines().filter(u"wpa_supplicant"_s), QStringList());

        const NetworkSettings current = manager.currentSettings();
        QCOMPARE(current.gateway, QHostAddress(u"192.168.1.1"_s));
        QCOMPARE(current.interfaces.at(0).addresses.size(), 1);
        QCOMPARE(current.interfaces.at(0).addresses.at(0).ip(), QHostAddress(u"192.168.1.100"_s));
        QCOMPARE(current.interfaces.at(0).bearer, int(QNetworkInterface::Ethernet));
        QVERIFY(current.interfaces.at(0).up);

        // The kernel's routing table through the real "ip".
        QVERIFY(manager.setDefaultGateway(QHostAddress(u"192.168.1.254"_s)));
        QCOMPARE(manager.defaultGateway(), QHostAddress(u"192.168.1.254"_s));
        // A gateway on no attached network is refused by the kernel; the old route stays.
        QTest::ignoreMessage(QtWarningMsg, "Could not set the default gateway 10.9.9.9");
        QVERIFY(!manager.setDefaultGateway(QHostAddress(u"10.9.9.9"_s)));
        QCOMPARE(manager.defaultGateway(), QHostAddress(u"192.168.1.254"_s));
    }

private:
    SystemTestRoot m_root;
    std::shared_ptr<NamespaceRunner> m_runner = std::make_shared<NamespaceRunner>();
    ManualClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC)};
};

class TestNetworkNamespace : public QObject
{
    Q_OBJECT

private slots:
    void kernelInterfacesAndRoutes()
    {
        const QString unshare = QStandardPaths::findExecutable(u"unshare"_s);
        if (geteuid() != 0 || unshare.isEmpty())
            QSKIP("Needs root and unshare");
        if (QProcess::execute(unshare, {u"--mount"_s, u"--net"_s, u"ip"_s, u"link"_s, u"add"_s, u"eth0"_s,
                                        u"type"_s, u"veth"_s, u"peer"_s, u"name"_s, u"wlan0"_s})
            != 0)
            QSKIP("No network namespace with a veth pair can be made here");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(namespaceVariable), u"1"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(unshare, {u"--mount"_s, u"--net"_s, QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : NamespaceChecks::kernelInterfacesAndRoutes()"), output.constData());
    }
};

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(namespaceVariable)) {
        NamespaceChecks checks;
        return QTest::qExec(&checks, argc, argv);
    }
    TestNetworkNamespace test;
    return QTest::qExec(&test, argc, argv);
}

#include "networknamespace.moc"
