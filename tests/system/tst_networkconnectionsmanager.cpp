// The network connections manager on a temporary system root, a fake interface list, a
// recording command runner and a clock moved by hand: the readers of the running
// configuration, the check's three cases and that each applies once, the defaults, the
// application's files and service commands, refused settings, the default route and the
// name servers. Nothing here reads or changes this machine's network.
#include "system/networkconnectionsmanager.h"

#include "manualclock.h"
#include "recordingcommandrunner.h"
#include "systemtestroot.h"
#include "tarviktest.h"

#include <QDirIterator>

using namespace Qt::StringLiterals;

namespace {

// Canned answer to `ip route`. Its gateway is the one withServers() puts into the settings, and
// defaultRoute expects it back when a new route can't be added, so the three places change
// together.
const QString routes = u"default via 192.168.1.1 dev eth0 proto static metric 100\n"
                       "192.168.1.0/24 dev eth0 proto kernel scope link src 192.168.1.100\n"_s;
// init() writes this with a newline after it, while the tests expect it without one in the
// settings and in the supplicant file: reading the provisioned file has to drop the line end.
const QString passphrase = u"provisioned pass phrase"_s;
// firstStartWritesDefaultsOnce hashes this same text to work out the default network name, so the
// scanned interface and the expected name must both take it from here.
const QString wlanHardware = u"B8:27:EB:12:34:56"_s;

QNetworkAddressEntry entry(const QString &ip, int prefix)
{
    QNetworkAddressEntry address;
    address.setIp(QHostAddress(ip));
    // The address has to be set first, because Qt turns a prefix length into a netmask for the
    // protocol of the address already held: 24 on an IPv4 address gives 255.255.255.0. No
    // broadcast address is set, so the maps show an empty one.
    address.setPrefixLength(prefix);
    return address;
}

// The flags of an ordinary running interface. Tests that need an interface that is down or not
// running pass their own set to live().
constexpr QNetworkInterface::InterfaceFlags upFlags = QNetworkInterface::IsUp | QNetworkInterface::IsRunning
        | QNetworkInterface::CanBroadcast | QNetworkInterface::CanMulticast;

NetworkInterfaceInfo live(const QString &name, QNetworkInterface::InterfaceType type,
                          const QList<QNetworkAddressEntry> &addresses = {},
                          const QString &hardware = u"B8:27:EB:00:00:01"_s,
                          QNetworkInterface::InterfaceFlags flags = upFlags)
{
    // The name fills the first two fields, which is why connectionMap finds wlan0 under both
    // identifier and name.
    return {name, name, hardware, type, flags, addresses};
}

NetworkInterfaceInfo loopback()
{
    // init() places this between two real interfaces, so the lists the tests compare also show
    // that the scan leaves it out.
    return live(u"lo"_s, QNetworkInterface::Loopback, {entry(u"127.0.0.1"_s, 8)}, QString(),
                QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::IsLoopBack);
}

// A managed wired entry that is up. The 3 is the interface type number that interfaceTypeNames
// ties to Ethernet; an entry with this name matches a live interface of the same name.
NetworkInterfaceSettings wired(const QString &name = u"eth0"_s)
{
    return NetworkInterfaceSettings(name, false, {entry(u"192.168.1.100"_s, 24)}, true, true, 3, QString(),
                                    QString(), false, 11);
}

// A managed Wi-Fi entry that is up, with type number 8. With the access point on, the channel ends
// up as a frequency in the supplicant file; tests that want a plain station switch wifiAp off
// afterwards.
NetworkInterfaceSettings accessPoint(int channel = 6)
{
    return NetworkInterfaceSettings(u"wlan0"_s, true, {entry(u"10.42.0.1"_s, 24)}, true, true, 8,
                                    u"Plant floor"_s, u"long pass phrase"_s, true, channel);
}

// Keeps the order of the given entries and adds the gateway of the canned routes and two IPv4 name
// servers, which the expected file texts repeat literally.
NetworkSettings withServers(QList<NetworkInterfaceSettings> interfaces)
{
    NetworkSettings settings;
    settings.interfaces = std::move(interfaces);
    settings.gateway = QHostAddress(u"192.168.1.1"_s);
    settings.dns = {QHostAddress(u"8.8.8.8"_s), QHostAddress(u"8.8.4.4"_s)};
    return settings;
}

CommandResult answer(const QString &output, int exitCode = 0)
{
    // The first field stays true for a non-zero exit code too, so a failing row stands for a
    // command that ran and reported failure, with nothing on its error output.
    return {true, exitCode, output.toUtf8(), {}};
}

QStringList ips(const QVariant &maps)
{
    QStringList texts;
    // An entry without an address adds an empty string instead of being skipped, so a malformed
    // map changes the compared list and cannot go unnoticed.
    for (const QVariant &map : maps.toList())
        texts.append(map.toMap().value(u"ip"_s).toString());
    return texts;
}

} // namespace

// The data functions store these types in table columns, alone or in a QList, and QFETCH reads
// them back through QVariant, which needs them known as metatypes. The macro has to stand at
// global scope, ahead of that use.
Q_DECLARE_METATYPE(NetworkInterfaceSettings)
Q_DECLARE_METATYPE(NetworkInterfaceInfo)

class TestNetworkConnectionsManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so a row does not see the files, commands or clock position left by the row before it.
    void init();
    void cleanup();

    // Qt Test finds the table by name: a slot called x_data fills the rows and x runs once per
    // row. Renaming one without the other cuts the test off from its data.
    void interfaceTypeNames_data();
    void interfaceTypeNames();
    void connectionMap();
    void addressLists_data();
    void addressLists();
    void gatewayFromRoutes_data();
    void gatewayFromRoutes();
    void nameServers();
    void scanAndReaders();

    void firstStartWritesDefaultsOnce();
    void savedSettingsAppliedOnce();
    void savedInterfacesAwaited_data();
    void savedInterfacesAwaited();
    void noInterfacesRetried();
    void defaultInterfaces_data();
    void defaultInterfaces();
    void accessPointName_data();
    void accessPointName();

    void supplicantPerInterface_data();
    void supplicantPerInterface();
    void legacyResolverFile_data();
    void legacyResolverFile();
    void refusedSettingsWriteNothing_data();
    void refusedSettingsWriteNothing();
    void defaultRoute_data();
    void defaultRoute();
    void nameServersNeedSavedSettings();
    void networkingDisabled();

private:
    // Replaces the manager under test. Files, interfaces and command results that the first check
    // is to see must be in place before this call; that check then runs from the event loop, not
    // inside start().
    NetworkConnectionsManager &start(bool networkingEnabled = true)
    {
        // The lambda reads m_interfaces when it is called, so a test can change the list on a
        // running manager and the next check sees it. The clock is handed over by address, so it
        // has to outlive the manager.
        NetworkHost host{m_root->root(), m_runner, [this] { return m_interfaces; }, &m_clock,
                         m_root->path(u"/home/configurator/network_settings.json"_s)};
        // On a second call in one test the new manager is built before the old one is destroyed,
        // as make_unique runs ahead of the assignment.
        m_manager = std::make_unique<NetworkConnectionsManager>(host, networkingEnabled);
        return *m_manager;
    }
    // Starts the manager and waits for its first check.
    bool startChecked()
    {
        start();
        // The timer is single-shot and is started once a check has finished, so an active timer
        // means the first check is through. A false result means that no check finished within 5
        // seconds.
        return QTest::qWaitFor([this] { return timer()->isActive(); }, 5000);
    }
    // Looks the timer up by its object name among the manager's children. The name is part of the
    // contract with these tests: under another one findChild returns null, and the callers use the
    // result without a test.
    QTimer *timer() const { return m_manager->findChild<QTimer *>(u"networkCheckTimer"_s); }
    // The timer's turn, at once: what 15 seconds later would run.
    void check()
    {
        // The assertions here return from this helper alone; the calling test then runs on, though
        // Qt Test has recorded the failure.
        QTimer *t = timer();
        QVERIFY(t->isActive());
        QCOMPARE(t->interval(), NetworkConnectionsManager::CheckIntervalMs);
        QVERIFY(t->isSingleShot());
        // The clock moves along with the timer, as it would in real time, so waits measured with
        // the clock see the same 15 seconds that the timer stands for.
        m_clock.advance(std::chrono::milliseconds(NetworkConnectionsManager::CheckIntervalMs));
        // Stopped first, so that the isActive() test below proves that the check started the timer
        // again and does not just see the old run.
        t->stop();
        // timeout is a private signal that code outside QTimer cannot emit, so it is raised by
        // name through the meta-object. Both objects live in this thread, so the check has run
        // when the call returns.
        QMetaObject::invokeMethod(t, "timeout");
        QVERIFY(t->isActive());
    }
    // Must stay the same path that start() hands to the manager, or the tests would prepare and
    // read a different file.
    QString settingsPath() const { return m_root->path(u"/home/configurator/network_settings.json"_s); }
    // Every file below the root with its content.
    QMap<QString, QByteArray> files() const
    {
        // The keys are paths relative to the root, in the form read() takes. Two of these maps
        // compared before and after an action show a file added, removed or changed; a new empty
        // folder does not show.
        QMap<QString, QByteArray> found;
        QDirIterator it(m_root->folder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            found.insert(path.mid(m_root->folder().size()), m_root->read(path.mid(m_root->folder().size())));
        }
        return found;
    }
    QStringList systemctlLines() const
    {
        // Anchored at the start, so the `ip route` reads that go with a check drop out while the
        // service commands keep their order.
        return m_runner->commandLines().filter(QRegularExpression(u"^systemctl "_s));
    }

    std::unique_ptr<SystemTestRoot> m_root;
    // Shared with the manager through NetworkHost, so the test can set answers and read the
    // recorded lines while the manager runs commands.
    std::shared_ptr<RecordingCommandRunner> m_runner;
    QList<NetworkInterfaceInfo> m_interfaces;
    ManualClock m_clock{QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC)};
    // Declared last and so destroyed first: the manager holds the clock's address and a lambda on
    // this object, which must still exist while it goes.
    std::unique_ptr<NetworkConnectionsManager> m_manager;
};

void TestNetworkConnectionsManager::init()
{
    m_root = std::make_unique<SystemTestRoot>();
    // The folders the manager writes into or keeps its settings in. The folder resolved.conf.d is
    // not in this list, although firstStartWritesDefaultsOnce expects a file in it.
    for (const char *folder : {"/etc/systemd/network", "/etc/wpa_supplicant", "/home/configurator"})
        QVERIFY(QDir().mkpath(m_root->path(QString::fromLatin1(folder))));
    QVERIFY(m_root->write(u"/etc/resolv.conf"_s, "nameserver 192.168.1.1\n"));
    QVERIFY(m_root->write(u"/opt/tarvik/access-point-passphrase"_s, passphrase.toUtf8() + '\n'));
    m_runner = std::make_shared<RecordingCommandRunner>();
    m_runner->setResultFor(u"ip route"_s, answer(routes));
    // With this answer the resolver file is left alone. legacyResolverFile replaces the answer to
    // reach the other case.
    m_runner->setResultFor(u"systemctl is-enabled systemd-resolved"_s, answer(u"enabled\n"_s));
    // Deliberately out of name order, and eth0 carries an IPv6 address next to its IPv4 one, so
    // the tests also show the sorting and the filtering of addresses.
    m_interfaces = {live(u"wlan0"_s, QNetworkInterface::Wifi, {}, wlanHardware), loopback(),
                    live(u"eth0"_s, QNetworkInterface::Ethernet,
                         {entry(u"192.168.1.100"_s, 24), entry(u"fe80::1"_s, 64)})};
    // One test object serves the whole run, so the time that check() and the waiting tests added
    // has to be taken back here.
    m_clock.set(QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC));
}

void TestNetworkConnectionsManager::cleanup()
{
    // The manager goes first, and its timer with it, so no check can still run on a root that has
    // been given up.
    m_manager.reset();
    m_root.reset();
}

void TestNetworkConnectionsManager::interfaceTypeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");

    // The position in this list is the type number of QNetworkInterface: 3 is Ethernet and 8 is
    // WLAN. The list holds 14 names, so 13 is the last valid number and the order must not change.
    const QStringList names{"Unknown", "Loopback", "Virtual", "Ethernet", "Slip", "Can Bus", "PPP",
                            "FDDI", "WLAN", "Phonet", "IEEE 802.15.4", "6LoWPAN", "IEEE 802.16",
                            "IEEE 1394"};
    for (int type = 0; type < names.size(); ++type)
        QTest::addRow("%d", type) << type << names.at(type);
    // The two numbers just outside the table, 14 and -1, have to give an empty name and not read
    // beyond its ends.
    QTest::addRow("past the table") << 14 << QString();
    QTest::addRow("negative") << -1 << QString();
}

void TestNetworkConnectionsManager::interfaceTypeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);

    QCOMPARE(NetworkConnectionsManager::interfaceTypeName(type), name);
}

void TestNetworkConnectionsManager::connectionMap()
{
    // The interface is up but not running and lacks the broadcast flag, so the flag map below has
    // to show true and false values side by side.
    NetworkConnection connection(live(u"wlan0"_s, QNetworkInterface::Wifi, {entry(u"10.42.0.1"_s, 24)},
                                      wlanHardware, QNetworkInterface::IsUp | QNetworkInterface::CanMulticast),
                                 accessPoint(6));
    const QVariantMap map = NetworkConnectionsManager::interfaceToJson(connection).toMap();
    // The pass phrase travels to clients as the mask every password does.
    QCOMPARE(map.value(u"psk"_s), QVariant(u"********"_s));
    // The channel travels as text, although the settings hold it as a number.
    QCOMPARE(map.value(u"wifi-ap-channel"_s), QVariant(u"6"_s));
    QCOMPARE(map.value(u"ssid"_s), QVariant(u"Plant floor"_s));
    for (const char *key : {"open", "managable", "up", "dhcp", "wifi-ap-enabled"})
        QCOMPARE(map.value(QString::fromLatin1(key)), QVariant(true));
    QCOMPARE(map.value(u"configuration"_s).toMap(),
             (QVariantMap{{u"bearer"_s, u"WLAN"_s}, {u"identifier"_s, u"wlan0"_s}, {u"name"_s, u"wlan0"_s}}));
    const QVariantMap interface = map.value(u"interface"_s).toMap();
    QCOMPARE(interface.value(u"hardwareAddress"_s), QVariant(wlanHardware));
    QCOMPARE(interface.value(u"flags"_s).toMap(),
             (QVariantMap{{u"IsUp"_s, true},
                          {u"IsRunning"_s, false},
                          {u"CanBroadcast"_s, false},
                          {u"IsLoopBack"_s, false},
                          {u"IsPointToPoint"_s, false},
                          {u"CanMulticast"_s, true}}));
    // The netmask is worked out from the prefix length 24, and the broadcast address is empty
    // because entry() sets none.
    QCOMPARE(interface.value(u"currentAddresses"_s).toList().value(0).toMap(),
             (QVariantMap{{u"ip"_s, u"10.42.0.1"_s},
                          {u"netmask"_s, u"255.255.255.0"_s},
                          {u"broadcast"_s, QString()},
                          {u"prefixLength"_s, 24}}));

    // Without a pass phrase there is nothing to mask.
    connection.setPsk(QString());
    // The live interface still has its IsUp flag, yet the map must now say false: the top-level
    // value follows the settings, and the flag inside the interface map follows the device.
    connection.setUp(false);
    const QVariantMap open = NetworkConnectionsManager::interfaceToJson(connection).toMap();
    QCOMPARE(open.value(u"psk"_s), QVariant(QString()));
    QCOMPARE(open.value(u"up"_s), QVariant(false));
}

void TestNetworkConnectionsManager::addressLists_data()
{
    // Two lists come out of one connection. currentAddresses shows the live addresses;
    // addressEntries shows the saved ones, or the live ones when none are saved. IPv6 addresses
    // are dropped from both.
    QTest::addColumn<QList<QNetworkAddressEntry>>("current");
    QTest::addColumn<QList<QNetworkAddressEntry>>("saved");
    QTest::addColumn<QStringList>("addressEntries");
    QTest::addColumn<QStringList>("currentAddresses");

    QTest::addRow("IPv6 only") << QList{entry(u"fe80::1"_s, 64)} << QList<QNetworkAddressEntry>()
                               << QStringList() << QStringList();
    QTest::addRow("nothing saved: the live ones")
            << QList{entry(u"192.168.1.7"_s, 24), entry(u"fe80::1"_s, 64)} << QList<QNetworkAddressEntry>()
            << QStringList{u"192.168.1.7"_s} << QStringList{u"192.168.1.7"_s};
    QTest::addRow("saved ones shown as configured")
            << QList{entry(u"192.168.1.7"_s, 24)}
            << QList{entry(u"192.168.1.100"_s, 24), entry(u"2001:db8::1"_s, 64), entry(u"10.0.0.1"_s, 8)}
            << QStringList{u"192.168.1.100"_s, u"10.0.0.1"_s} << QStringList{u"192.168.1.7"_s};
}

void TestNetworkConnectionsManager::addressLists()
{
    QFETCH(QList<QNetworkAddressEntry>, current);
    QFETCH(QList<QNetworkAddressEntry>, saved);
    QFETCH(QStringList, addressEntries);
    QFETCH(QStringList, currentAddresses);

    NetworkConnection connection(live(u"eth0"_s, QNetworkInterface::Ethernet, current));
    // Set straight on the settings, so the row tests just how the map is built, without a scan or
    // a settings file.
    connection.settings.addresses = saved;
    const QVariantMap interface =
            NetworkConnectionsManager::interfaceToJson(connection).toMap().value(u"interface"_s).toMap();
    QCOMPARE(ips(interface.value(u"addressEntries"_s)), addressEntries);
    QCOMPARE(ips(interface.value(u"currentAddresses"_s)), currentAddresses);
}

void TestNetworkConnectionsManager::gatewayFromRoutes_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("gateway");

    QTest::addRow("usual table") << routes << 0 << u"192.168.1.1"_s;
    QTest::addRow("first of two defaults")
            << u"10.0.0.0/8 dev eth1 scope link\ndefault via 10.0.0.1 dev eth1\n"
               "default via 192.168.1.1 dev eth0 metric 200\n"_s
            << 0 << u"10.0.0.1"_s;
    QTest::addRow("no default route") << u"192.168.1.0/24 dev eth0 scope link\n"_s << 0 << QString();
    // A failing command is treated like a table without a default route and gives a null address.
    QTest::addRow("ip failing") << QString() << 1 << QString();
}

void TestNetworkConnectionsManager::gatewayFromRoutes()
{
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QString, gateway);

    m_runner->setResultFor(u"ip route"_s, answer(output, exitCode));
    NetworkConnectionsManager &manager = start(false);
    // An empty text makes a null QHostAddress, so the rows without a gateway use the same
    // comparison.
    QCOMPARE(manager.defaultGateway(), QHostAddress(gateway));
    // One read and nothing else: building a manager with networking disabled runs no command of
    // its own.
    QCOMPARE(m_runner->commandLines(), QStringList{u"ip route"_s});
}

void TestNetworkConnectionsManager::nameServers()
{
    // Four lines hold the word nameserver and four entries are expected, in line order. The line
    // behind the # gives an entry too, a tab separates as well as a space, and the text that is
    // not an address gives a null entry that keeps its place.
    QVERIFY(m_root->write(u"/etc/resolv.conf"_s, "# generated\n#nameserver 10.0.0.53\nnameserver 8.8.8.8\n"
                                                 "search plant.local\nnameserver\tnot-an-address\n"
                                                 "nameserver 2001:4860:4860::8888\n"));
    NetworkConnectionsManager &manager = start(false);
    QCOMPARE(manager.dnsServers(), (QList<QHostAddress>{QHostAddress(u"10.0.0.53"_s), QHostAddress(u"8.8.8.8"_s),
                                                        QHostAddress(), QHostAddress(u"2001:4860:4860::8888"_s)}));

    QVERIFY(QFile::remove(m_root->path(u"/etc/resolv.conf"_s)));
    // The text is compared letter for letter, "Cound" included, and the test fails if the message
    // does not come. It has to be announced before the call that logs it.
    QTest::ignoreMessage(QtWarningMsg, "Cound not open resolv.conf for reading!");
    QCOMPARE(manager.dnsServers(), QList<QHostAddress>());
}

void TestNetworkConnectionsManager::scanAndReaders()
{
    // The saved entry for lo checks that saved settings cannot bring the loopback interface back
    // into the list.
    NetworkSettings saved = withServers({accessPoint(), wired(u"lo"_s)});
    saved.interfaces[0].bearer = 3; // never survives the scan
    saved.dns = {QHostAddress(u"1.1.1.1"_s)};
    QVERIFY(saved.save(settingsPath()));
    // An interface without a name, as the system can report one, must not reach the list.
    m_interfaces.append(live(QString(), QNetworkInterface::Ethernet));
    m_interfaces.append(live(u"eth1"_s, QNetworkInterface::Ethernet,
                             {entry(u"169.254.3.4"_s, 16), entry(u"10.1.2.3"_s, 8)}, QString(),
                             QNetworkInterface::CanBroadcast));
    NetworkConnectionsManager &manager = start(false);
    // With networking disabled the manager does not check by itself; an explicit reload() still
    // scans, loads the saved settings and reads the routes.
    manager.reload();
    QTRY_VERIFY(timer()->isActive());

    // Sorted by name; neither the loopback nor the unnamed one listed.
    const QVariantList maps = manager.connections();
    QStringList names;
    for (const QVariant &map : maps)
        names.append(map.toMap().value(u"interface"_s).toMap().value(u"name"_s).toString());
    QCOMPARE(names, (QStringList{u"eth0"_s, u"eth1"_s, u"wlan0"_s}));
    const QVariantMap wlan = maps.at(2).toMap();
    QCOMPARE(wlan.value(u"ssid"_s), QVariant(u"Plant floor"_s));
    QCOMPARE(wlan.value(u"psk"_s), QVariant(u"********"_s));

    const NetworkSettings current = manager.currentSettings();
    QCOMPARE(current.interfaces.size(), 3);
    QCOMPARE(current.interfaces.at(0).name, u"eth0"_s);
    QCOMPARE(current.interfaces.at(0).addresses, QList{entry(u"192.168.1.100"_s, 24)});
    // eth0 is on the device but has no saved entry, so it counts as not managed and gets the
    // default channel 11.
    QCOMPARE(current.interfaces.at(0).managable, false);
    QCOMPARE(current.interfaces.at(0).wifiChannel, 11);
    QCOMPARE(current.interfaces.at(1).addresses, QList{entry(u"10.1.2.3"_s, 8)});
    QCOMPARE(current.interfaces.at(1).up, false);
    const NetworkInterfaceSettings &wifi = current.interfaces.at(2);
    QCOMPARE(wifi.bearer, 8);
    // currentSettings() hands out the real pass phrase, because it is meant for use inside the
    // program; the masking happens where the maps are built.
    QCOMPARE(wifi.psk, u"long pass phrase"_s);
    QVERIFY(wifi.addresses.isEmpty());
    QCOMPARE(current.gateway, QHostAddress(u"192.168.1.1"_s));
    QCOMPARE(current.dns, QList{QHostAddress(u"192.168.1.1"_s)});

    // The saved settings win over the running ones; the document masks the pass phrase.
    QCOMPARE(manager.settings().dns, saved.dns);
    const QVariantMap document = manager.settingsMap().toMap();
    QCOMPARE(document.value(u"defaultGateway"_s), QVariant(u"192.168.1.1"_s));
    QCOMPARE(document.value(u"dns"_s), QVariant(QVariantList{u"1.1.1.1"_s}));
    QCOMPARE(document.value(u"connections"_s).toList(), maps);
    // Searches the whole document as text, so a pass phrase at any depth and under any key would
    // be found.
    QVERIFY(!QJsonDocument::fromVariant(document).toJson().contains("long pass phrase"));
    // Networking disabled: only the routes were read.
    QCOMPARE(systemctlLines(), QStringList());
}

void TestNetworkConnectionsManager::firstStartWritesDefaultsOnce()
{
    // No settings file exists yet, which is the case that leads to the defaults. Both messages
    // must be logged during the first check, or the test fails.
    QTest::ignoreMessage(QtDebugMsg, "Settings not loaded");
    QTest::ignoreMessage(QtDebugMsg, "Could not load settings file");
    QVERIFY(startChecked());

    // The order matters: services are enabled before they are restarted, the state of
    // systemd-resolved is asked before the restarts, and networkd restarts ahead of resolved. The
    // whole list is compared, so an extra command fails the test as well.
    QCOMPARE(m_runner->commandLines(),
             (QStringList{u"ip route"_s, u"ip route"_s, u"systemctl enable systemd-networkd"_s,
                          u"systemctl enable systemd-resolved"_s, u"systemctl is-enabled systemd-resolved"_s,
                          u"systemctl enable wpa_supplicant@wlan0"_s, u"systemctl restart wpa_supplicant@wlan0"_s,
                          u"systemctl restart systemd-networkd"_s, u"systemctl restart systemd-resolved"_s}));
    QCOMPARE(m_root->read(u"/etc/systemd/network/eth0.network"_s),
             "[Match]\nName=eth0\n\n[Network]\nDHCP=no\nAddress=192.168.1.100/24\n"
             "Gateway=192.168.1.1\nDNS=8.8.8.8\nDNS=8.8.4.4\n[DHCPServer]");
    QCOMPARE(m_root->read(u"/etc/systemd/network/wlan0.network"_s),
             "[Match]\nName=wlan0\n\n[Network]\nAddress=192.168.2.100/24\nDNS=8.8.8.8\nDNS=8.8.4.4\n"
             "[DHCPServer]");
    // Here the servers share one line, separated by spaces, while the network files above have one
    // DNS line per server.
    QCOMPARE(m_root->read(u"/etc/systemd/resolved.conf.d/tarvik-config-dns.conf"_s),
             "# systemd-resolved .conf file generated by TarvikConfigurator v5.8.0\n[Resolve]\n"
             "DNS=8.8.8.8 8.8.4.4");
    // Resolved is enabled: the resolver file stays as it was.
    QCOMPARE(m_root->read(u"/etc/resolv.conf"_s), "nameserver 192.168.1.1\n");
    // Worked out again with seed 0, since the name must be the same on each start. The prefix has
    // 15 characters and a 64-bit hash up to 20 digits, so the text can reach 35 and is cut to the
    // 32 octets an SSID may have.
    const QString ssid = NetworkConnectionsManager::cutToOctets(
            u"TarvikServerAP_%1"_s.arg(quint64(qHash(wlanHardware, 0))), 32);
    // The default channel 11 becomes 2407 + 5 × 11 = 2462 MHz. mode=2 makes wpa_supplicant run an
    // access point.
    QCOMPARE(m_root->read(u"/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"_s),
             u"ap_scan=1\n\nnetwork={\n    ssid=\"%1\"\n    psk=\"%2\"\n    mode=2\n    key_mgmt=WPA-PSK\n"
             "    frequency=2462\n}"_s.arg(ssid, passphrase)
                     .toUtf8());

    // The defaults are saved as well as applied, so the next start finds a settings file that
    // matches the device.
    const std::optional<NetworkSettings> saved = NetworkSettings::load(settingsPath());
    QVERIFY(saved);
    QCOMPARE(saved->gateway, QHostAddress(u"192.168.1.1"_s));
    QCOMPARE(saved->dns, (QList{QHostAddress(u"8.8.8.8"_s), QHostAddress(u"8.8.4.4"_s)}));
    QCOMPARE(saved->interfaces.size(), 2);
    const NetworkInterfaceSettings &eth = saved->interfaces.at(0);
    QCOMPARE(eth.name, u"eth0"_s);
    QCOMPARE(eth.addresses.value(0).ip(), QHostAddress(u"192.168.1.100"_s));
    QCOMPARE(eth.addresses.value(0).netmask(), QHostAddress(u"255.255.255.0"_s));
    QVERIFY(eth.up && eth.managable && !eth.wifiAp);
    const NetworkInterfaceSettings &wlan = saved->interfaces.at(1);
    QCOMPARE(wlan.addresses.value(0).ip(), QHostAddress(u"192.168.2.100"_s));
    QVERIFY(wlan.up && wlan.managable && wlan.wifiAp);
    QCOMPARE(wlan.wifiChannel, 11);
    QCOMPARE(wlan.ssid, ssid);
    // The hash of a hardware address can take 20 digits: the name stays an SSID.
    QVERIFY(wlan.ssid.startsWith(u"TarvikServerAP_"_s));
    QVERIFY(wlan.ssid.toUtf8().size() <= 32);
    QCOMPARE(wlan.psk, passphrase);
    // Both files with the pass phrase are their owner's alone.
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                        | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(settingsPath()) & others, QFileDevice::Permissions());
    QCOMPARE(QFile::permissions(m_root->path(u"/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"_s)) & others,
             QFileDevice::Permissions());

    // 15 seconds later nothing is applied again: the routes are read and the maps refreshed.
    const QMap<QString, QByteArray> before = files();
    // The recorder is emptied so that the comparison below sees the commands of the two later
    // checks alone, one route read for each.
    m_runner->clear();
    check();
    check();
    QCOMPARE(m_runner->commandLines(), (QStringList{u"ip route"_s, u"ip route"_s}));
    QCOMPARE(files(), before);
    QCOMPARE(m_manager->connections().size(), 2);
}

void TestNetworkConnectionsManager::savedSettingsAppliedOnce()
{
    // A Wi-Fi entry that joins a network instead of opening one. Type number 0 means that no kind
    // was stored, so the live interface has to supply it for the supplicant to be set up.
    NetworkInterfaceSettings station = accessPoint();
    station.wifiAp = false;
    station.bearer = 0;
    // One saved name on the device is enough for the settings to be applied. eth7 is not among the
    // live interfaces, yet it does not make the check wait.
    QVERIFY(withServers({wired(), station, wired(u"eth7"_s)}).save(settingsPath()));
    // A leftover of an earlier configuration: applying the settings has to clear it away, or
    // networkd would go on reading it.
    QVERIFY(m_root->write(u"/etc/systemd/network/old.network"_s, "stale"));

    QTest::ignoreMessage(QtDebugMsg, "Existing settings do not match loaded ones");
    QVERIFY(startChecked());
    QCOMPARE(systemctlLines(),
             (QStringList{u"systemctl enable systemd-networkd"_s, u"systemctl enable systemd-resolved"_s,
                          u"systemctl is-enabled systemd-resolved"_s, u"systemctl enable wpa_supplicant@wlan0"_s,
                          u"systemctl restart wpa_supplicant@wlan0"_s, u"systemctl restart systemd-networkd"_s,
                          u"systemctl restart systemd-resolved"_s}));
    QVERIFY(!m_root->exists(u"/etc/systemd/network/old.network"_s));
    // A saved interface the device lacks still gets its file: the networkd files follow the
    // saved settings.
    QVERIFY(m_root->exists(u"/etc/systemd/network/eth7.network"_s));
    // A station gets no mode, key management or frequency line, so the channel 6 in its settings
    // does not show up here.
    QCOMPARE(m_root->read(u"/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"_s),
             "ap_scan=1\n\nnetwork={\n    ssid=\"Plant floor\"\n    psk=\"long pass phrase\"\n}");
    // The saved entries now describe the connections.
    const NetworkSettings current = m_manager->currentSettings();
    QCOMPARE(current.interfaces.at(1).ssid, u"Plant floor"_s);
    QVERIFY(current.interfaces.at(0).managable);

    // The second check finds the same settings and must not restart the services, which would
    // interrupt the network every 15 seconds.
    m_runner->clear();
    check();
    QCOMPARE(systemctlLines(), QStringList());
}

void TestNetworkConnectionsManager::savedInterfacesAwaited_data()
{
    QTest::addColumn<QList<int>>("moves"); // milliseconds the clock moves before each check
    QTest::addColumn<int>("appliedAt");    // the check that applies the defaults, -1 none

    // The wait begins with the first check, before these moves. Two moves of 15000 ms make exactly
    // 30 s, which is not yet enough; the limit has to be passed, as the extra millisecond in the
    // next row does at index 2.
    QTest::addRow("at 30 s nothing yet") << QList{15000, 15000} << -1;
    QTest::addRow("just past 30 s") << QList{15000, 15000, 1} << 2;
    // After 15 s the clock falls to before the start of the wait, so the check at index 1 begins a
    // new wait there. Two more moves bring it to exactly 30 s, and the last millisecond applies
    // the defaults at index 4.
    QTest::addRow("clock set back an hour: the wait starts again")
            << QList{15000, -3600000, 15000, 15000, 1} << 4;
    // A forward jump cannot be told from time passing: 3600 s is beyond the limit, so the defaults
    // are applied at the very next check.
    QTest::addRow("clock jump forward") << QList{3600000} << 0;
}

void TestNetworkConnectionsManager::savedInterfacesAwaited()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, appliedAt);

    // eth5 is not on the device, so the saved settings have no interface to match. That starts the
    // wait instead of overwriting the user's file at once, as an adapter may turn up late.
    const NetworkSettings elsewhere = withServers({wired(u"eth5"_s)});
    QVERIFY(elsewhere.save(settingsPath()));
    const QByteArray savedText = m_root->read(u"/home/configurator/network_settings.json"_s);
    QVERIFY(startChecked());
    QCOMPARE(systemctlLines(), QStringList());

    for (int index = 0; index < moves.size(); ++index) {
        m_runner->clear();
        m_clock.advance(std::chrono::milliseconds(moves.at(index)));
        // The message is announced just for the check that applies the defaults; announced
        // elsewhere, it would not come and would fail the row.
        if (index == appliedAt)
            QTest::ignoreMessage(QtDebugMsg, "No saved interfaces found in 30 sec. Current interfaces:");
        // Not done with check(), which would move the clock by 15 seconds of its own on top of the
        // move from the table.
        QMetaObject::invokeMethod(timer(), "timeout");
        QCOMPARE(systemctlLines().isEmpty(), index != appliedAt);
    }
    const std::optional<NetworkSettings> saved = NetworkSettings::load(settingsPath());
    QVERIFY(saved);
    // While the wait lasts the settings file must stay the same byte for byte.
    if (appliedAt < 0) {
        QCOMPARE(m_root->read(u"/home/configurator/network_settings.json"_s), savedText);
        return;
    }
    // The defaults for eth0 and wlan0 have replaced the saved eth5 entry.
    QCOMPARE(saved->interfaces.size(), 2);
    QCOMPARE(saved->interfaces.at(0).name, u"eth0"_s);
    // Applied once: later checks leave the device alone.
    m_runner->clear();
    check();
    check();
    QCOMPARE(systemctlLines(), QStringList());
}

void TestNetworkConnectionsManager::noInterfacesRetried()
{
    m_interfaces.clear();
    // Without interfaces the check ends early, before reading the routes or writing defaults, but
    // it still starts the timer again, so an interface that appears later is picked up.
    QVERIFY(startChecked());
    QCOMPARE(m_runner->commandLines(), QStringList());
    QVERIFY(!QFile::exists(settingsPath()));
    // The running manager sees this at its next check, because it asks for the list through the
    // lambda in start().
    m_interfaces = {live(u"eth0"_s, QNetworkInterface::Ethernet)};
    check();
    QCOMPARE(m_runner->commandLines().count(u"systemctl restart systemd-networkd"_s), 1);
}

void TestNetworkConnectionsManager::defaultInterfaces_data()
{
    QTest::addColumn<QList<NetworkInterfaceInfo>>("interfaces");
    QTest::addColumn<bool>("provisioned");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("wifiName");
    QTest::addColumn<bool>("wifiManaged");

    QTest::addRow("enp1s0 before eth0; usb0, br0, Eth9 and Wlan9 left out")
            << QList{live(u"usb0"_s, QNetworkInterface::Ethernet), live(u"eth0"_s, QNetworkInterface::Ethernet),
                     live(u"Wlan9"_s, QNetworkInterface::Wifi), live(u"br0"_s, QNetworkInterface::Virtual),
                     live(u"enp1s0"_s, QNetworkInterface::Ethernet), live(u"Eth9"_s, QNetworkInterface::Ethernet),
                     live(u"wlan0"_s, QNetworkInterface::Wifi, {}, QString())}
            << true << QStringList{u"enp1s0"_s, u"eth0"_s, u"wlan0"_s}
            << QStringList{u"192.168.1.100"_s, u"192.168.2.100"_s, u"192.168.3.100"_s} << u"TarvikServerAP"_s
            << true;
    // The Wi-Fi entry is still saved with its address and network name, but not managed and
    // without a pass phrase, so neither a network file nor a supplicant file is written for it.
    QTest::addRow("no pass phrase provisioned: no open access point")
            << QList{live(u"wlan0"_s, QNetworkInterface::Wifi, {}, QString())} << false
            << QStringList{u"wlan0"_s} << QStringList{u"192.168.1.100"_s} << u"TarvikServerAP"_s << false;
    // A device without a usable name still gets a settings file, with an empty list of interfaces.
    QTest::addRow("only other names") << QList{live(u"usb0"_s, QNetworkInterface::Ethernet)} << true
                                      << QStringList() << QStringList() << QString() << false;
}

void TestNetworkConnectionsManager::defaultInterfaces()
{
    QFETCH(QList<NetworkInterfaceInfo>, interfaces);
    QFETCH(bool, provisioned);
    QFETCH(QStringList, names);
    QFETCH(QStringList, addresses);
    QFETCH(QString, wifiName);
    QFETCH(bool, wifiManaged);

    m_interfaces = interfaces;
    // A WPA pass phrase has at least 8 characters and this one has 5, so it counts as none.
    if (!provisioned) {
        // Too short for WPA.
        QVERIFY(m_root->write(u"/opt/tarvik/access-point-passphrase"_s, "short\n"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^No usable access-point pass phrase"_s));
    }
    QVERIFY(startChecked());
    const std::optional<NetworkSettings> saved = NetworkSettings::load(settingsPath());
    QVERIFY(saved);
    QStringList savedNames, savedAddresses;
    for (const NetworkInterfaceSettings &interface : saved->interfaces) {
        savedNames.append(interface.name);
        savedAddresses.append(interface.addresses.value(0).ip().toString());
        // The expected network name and pass phrase concern the Wi-Fi entry; wired entries are
        // checked by name and address alone.
        if (interface.name.startsWith(u'w')) {
            QCOMPARE(interface.ssid, wifiName);
            QCOMPARE(interface.managable, wifiManaged);
            QCOMPARE(interface.psk, wifiManaged ? passphrase : QString());
        }
    }
    QCOMPARE(savedNames, names);
    QCOMPARE(savedAddresses, addresses);
    // Both files depend on the interface being managed. The last row has no wlan0 at all, and its
    // false fits that case too.
    QCOMPARE(m_root->exists(u"/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"_s), wifiManaged);
    QCOMPARE(m_root->exists(u"/etc/systemd/network/wlan0.network"_s), wifiManaged);
}

void TestNetworkConnectionsManager::accessPointName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("octets");
    QTest::addColumn<QString>("cut");

    QTest::addRow("fits") << u"TarvikServerAP_1"_s << 32 << u"TarvikServerAP_1"_s;
    QTest::addRow("at the bound") << QString(32, u'a') << 32 << QString(32, u'a');
    QTest::addRow("one past") << QString(33, u'a') << 32 << QString(32, u'a');
    // "ä" is two octets: it would end at octet 33, so it goes whole.
    QTest::addRow("two-octet character across the bound") << QString(31, u'a') + u"äb"_s << 32 << QString(31, u'a');
    // 30 letters and four octets make 34, so the character goes whole and 30 octets remain.
    // QString holds it as two code units, and the cut must not leave half of the pair behind.
    QTest::addRow("four-octet character across the bound")
            << QString(30, u'a') + u"\U0001F600"_s << 32 << QString(30, u'a');
    // 28 + 4 is exactly 32, so the character stays and just the x after it is dropped.
    QTest::addRow("four-octet character at the bound")
            << QString(28, u'a') + u"\U0001F600x"_s << 32 << QString(28, u'a') + u"\U0001F600"_s;
}

void TestNetworkConnectionsManager::accessPointName()
{
    QFETCH(QString, text);
    QFETCH(int, octets);
    QFETCH(QString, cut);

    QCOMPARE(NetworkConnectionsManager::cutToOctets(text, octets), cut);
}

void TestNetworkConnectionsManager::supplicantPerInterface_data()
{
    QTest::addColumn<int>("savedBearer");
    QTest::addColumn<bool>("managable");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QStringList>("commands");

    // The expected order of commands: enable before restart when the interface is up, stop before
    // disable when it is down.
    const QStringList start{u"systemctl enable wpa_supplicant@wlan0"_s, u"systemctl restart wpa_supplicant@wlan0"_s};
    const QStringList stop{u"systemctl stop wpa_supplicant@wlan0"_s, u"systemctl disable wpa_supplicant@wlan0"_s};
    QTest::addRow("Wi-Fi up") << 8 << true << true << true << start;
    QTest::addRow("Wi-Fi down: file, service stopped") << 8 << true << false << true << stop;
    QTest::addRow("stored without kind: the live one counts") << 0 << true << true << true << start;
    // A stored kind wins over the live one when settings are applied: wlan0 is Wi-Fi on the
    // device, but an entry that says Ethernet gets no supplicant.
    QTest::addRow("stored as Ethernet") << 3 << true << true << false << QStringList();
    QTest::addRow("not managed") << 8 << false << true << false << QStringList();
}

void TestNetworkConnectionsManager::supplicantPerInterface()
{
    QFETCH(int, savedBearer);
    QFETCH(bool, managable);
    QFETCH(bool, up);
    QFETCH(bool, file);
    QFETCH(QStringList, commands);

    // The first check applies wired settings without Wi-Fi, so once the recorder is cleared the
    // supplicant commands and file come from applySettings() below.
    QVERIFY(withServers({wired()}).save(settingsPath()));
    QVERIFY(startChecked());
    m_runner->clear();

    NetworkInterfaceSettings wifi = accessPoint(6);
    wifi.bearer = savedBearer;
    wifi.managable = managable;
    wifi.up = up;
    QString error;
    QVERIFY(m_manager->applySettings(withServers({wired(), wifi}), &error));
    QCOMPARE(error, QString());
    QCOMPARE(systemctlLines().filter(u"wpa_supplicant"_s), commands);
    QCOMPARE(m_root->exists(u"/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"_s), file);
    // Channel 6 becomes 2407 + 5 × 6 = 2437 MHz.
    if (file)
        QVERIFY(m_root->read(u"/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"_s).contains("frequency=2437"));
    // The entry's fields reach the connection whether managed or not.
    const NetworkInterfaceSettings current = m_manager->currentSettings().interfaces.value(1);
    QCOMPARE(current.ssid, u"Plant floor"_s);
    QCOMPARE(current.managable, managable);
    // A missing kind is filled in from the live interface. The stored 3 is still there after
    // applying; in scanAndReaders the scan sets the live kind again.
    QCOMPARE(current.bearer, savedBearer == 0 ? 8 : savedBearer);
    QCOMPARE(m_manager->settings().interfaces.size(), 2);
}

void TestNetworkConnectionsManager::legacyResolverFile_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("written");

    // The resolver file is written when the output says disabled or when the command fails,
    // whatever its output. The word is matched case-sensitively, so the last row, with exit code
    // 0, leaves the file alone.
    QTest::addRow("enabled") << u"enabled\n"_s << 0 << false;
    QTest::addRow("disabled") << u"disabled\n"_s << 1 << true;
    QTest::addRow("disabled, exit 0") << u"disabled\n"_s << 0 << true;
    QTest::addRow("failing") << QString() << 4 << true;
    QTest::addRow("Disabled is no match") << u"Disabled\n"_s << 0 << false;
}

void TestNetworkConnectionsManager::legacyResolverFile()
{
    QFETCH(QString, state);
    QFETCH(int, exitCode);
    QFETCH(bool, written);

    m_runner->setResultFor(u"systemctl is-enabled systemd-resolved"_s, answer(state, exitCode));
    NetworkConnectionsManager &manager = start();
    // Called straight after start(), before the first check has run: applying settings does not
    // depend on a scan.
    QVERIFY(manager.applySettings(withServers({wired()})));
    QCOMPARE(m_root->read(u"/etc/resolv.conf"_s),
             written ? QByteArray("# Legacy resolv.conf generated by TarvikConfigurator v5.8.0\n"
                                  "nameserver 8.8.8.8\nnameserver 8.8.4.4")
                     : QByteArray("nameserver 192.168.1.1\n"));
}

void TestNetworkConnectionsManager::refusedSettingsWriteNothing_data()
{
    QTest::addColumn<NetworkInterfaceSettings>("interface");
    QTest::addColumn<QString>("error");

    // The interface name becomes part of a file name, so "../x" would place the file outside the
    // networkd folder.
    NetworkInterfaceSettings escaping = wired(u"../x"_s);
    QTest::addRow("name leaving its folder") << escaping << u"The interface name \"../x\" is not an interface name"_s;
    NetworkInterfaceSettings quote = accessPoint();
    // The pass phrase and the network name are written between double quotes in the supplicant
    // file, so a quote, a backslash or a line break could change the meaning of the lines that
    // follow.
    quote.psk = u"pass\"word"_s;
    QTest::addRow("quote in pass phrase") << quote << u"The Wi-Fi pass phrase of wlan0 holds a double quote"_s;
    NetworkInterfaceSettings backslash = accessPoint();
    backslash.ssid = u"a\\b"_s;
    QTest::addRow("backslash in network name") << backslash << u"The Wi-Fi network name of wlan0 holds a backslash"_s;
    NetworkInterfaceSettings control = accessPoint();
    control.psk = u"line\nbreak"_s;
    QTest::addRow("control character") << control << u"The Wi-Fi pass phrase of wlan0 holds a control character"_s;
}

void TestNetworkConnectionsManager::refusedSettingsWriteNothing()
{
    QFETCH(NetworkInterfaceSettings, interface);
    QFETCH(QString, error);

    QVERIFY(withServers({wired()}).save(settingsPath()));
    QVERIFY(startChecked());
    QCOMPARE(m_manager->settings().interfaces.size(), 1);
    m_runner->clear();
    // Taken after the first check has written its files, so that the comparison covers the refused
    // call alone.
    const QMap<QString, QByteArray> before = files();

    QString given;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(u"Refused network settings: "_s + error));
    // The good wired entry comes first and the bad one second. Nothing may be written for the good
    // one either, so the entries have to be checked before the first file or command.
    QVERIFY(!m_manager->applySettings(withServers({wired(), interface}), &given));
    QCOMPARE(given, error);
    QCOMPARE(m_runner->commandLines(), QStringList());
    QCOMPARE(files(), before);
    // The saved settings are those of before.
    QCOMPARE(m_manager->settings().interfaces.size(), 1);
}

void TestNetworkConnectionsManager::defaultRoute_data()
{
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<int>("deleteExit");
    QTest::addColumn<int>("addExit");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("commands");

    const QString read = u"ip route"_s;
    const QString del = u"ip route del default"_s;
    const QString add = u"ip route add default via 10.0.0.1"_s;
    // The old route is read before it is deleted, so that it can be put back if the new one is not
    // accepted.
    QTest::addRow("replaced") << u"10.0.0.1"_s << 0 << 0 << true << QStringList{read, del, add};
    // When the delete command fails the change stops there, and no second default route is added
    // beside one that may remain.
    QTest::addRow("no default route: none added") << u"10.0.0.1"_s << 2 << 0 << false << QStringList{read, del};
    // The restoring command gets the same exit code 2 from the recorder. The result is false in
    // either case, so the row checks that the attempt is made.
    QTest::addRow("not added: the old one back")
            << u"10.0.0.1"_s << 0 << 2 << false
            << QStringList{read, del, add, u"ip route add default via 192.168.1.1"_s};
    QTest::addRow("empty address refused") << QString() << 0 << 0 << false << QStringList();
}

void TestNetworkConnectionsManager::defaultRoute()
{
    QFETCH(QString, gateway);
    QFETCH(int, deleteExit);
    QFETCH(int, addExit);
    QFETCH(bool, result);
    QFETCH(QStringList, commands);

    // The recorder matches the beginning of a command line: this answer serves `ip route del
    // default`, and the next one serves both the new route and the restored one.
    m_runner->setResultFor(u"ip route del"_s, answer(QString(), deleteExit));
    m_runner->setResultFor(u"ip route add"_s, answer(QString(), addExit));
    NetworkConnectionsManager &manager = start(false);
    // With networking disabled the call is refused before the current route is even read.
    QVERIFY(!manager.setDefaultGateway(QHostAddress(gateway)));
    QCOMPARE(m_runner->commandLines(), QStringList());

    // A second manager with networking enabled takes the place of the first; its own check has to
    // finish before the recorder is cleared, or its route read would mix with the expected
    // commands.
    start();
    QVERIFY(QTest::qWaitFor([this] { return timer()->isActive(); }, 5000));
    m_runner->clear();
    if (gateway.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, "Refused to set an empty default gateway");
    else if (deleteExit == 0 && addExit != 0)
        QTest::ignoreMessage(QtWarningMsg, "Could not set the default gateway 10.0.0.1");
    QCOMPARE(m_manager->setDefaultGateway(QHostAddress(gateway)), result);
    QCOMPARE(m_runner->commandLines(), commands);
}

void TestNetworkConnectionsManager::nameServersNeedSavedSettings()
{
    // No interface yet: no check gets as far as loading settings.
    m_interfaces.clear();
    QVERIFY(startChecked());
    // Name servers are changed within the loaded settings. Without them there is nothing to write
    // the network files from, so the call fails and runs no command.
    QVERIFY(!m_manager->setDns({QHostAddress(u"9.9.9.9"_s)}));
    QCOMPARE(m_runner->commandLines(), QStringList());

    // Gives the manager settings to work on, although the device still has no interface; that is
    // enough for the next call to succeed.
    QVERIFY(m_manager->applySettings(withServers({wired()})));
    m_runner->clear();
    QVERIFY(m_manager->setDns({QHostAddress(u"9.9.9.9"_s), QHostAddress(u"2620:fe::fe"_s)}));
    QCOMPARE(m_root->read(u"/etc/systemd/resolved.conf.d/tarvik-config-dns.conf"_s),
             "# systemd-resolved .conf file generated by TarvikConfigurator v5.8.0\n[Resolve]\n"
             "DNS=9.9.9.9 2620:fe::fe");
    // The IPv6 server goes into the resolved file but not into this one: the text demands that the
    // section header follow the IPv4 server directly.
    QVERIFY(m_root->read(u"/etc/systemd/network/eth0.network"_s).contains("\nDNS=9.9.9.9\n[DHCPServer]"));
    QCOMPARE(m_runner->commandLines().count(u"systemctl restart systemd-resolved"_s), 1);
    // The settings file is not written.
    QVERIFY(!QFile::exists(settingsPath()));
    // The new servers are kept in the manager's settings in memory, so a new manager would not
    // find them.
    QCOMPARE(m_manager->settings().dns.value(0), QHostAddress(u"9.9.9.9"_s));
}

void TestNetworkConnectionsManager::networkingDisabled()
{
    QTest::ignoreMessage(QtWarningMsg, "Networking disabled");
    NetworkConnectionsManager &manager = start(false);
    QCoreApplication::processEvents();
    // Time for a first check that must not come. There is no condition to wait for here, so the
    // test runs the event loop for a short while and then looks at the timer.
    QTest::qWait(50);
    QVERIFY(!timer()->isActive());
    QCOMPARE(m_runner->commandLines(), QStringList());

    const QMap<QString, QByteArray> before = files();
    manager.reload();
    QTRY_VERIFY(timer()->isActive());
    QCOMPARE(m_runner->commandLines(), QStringList{u"ip route"_s});
    QCOMPARE(files(), before);
    // With networking disabled the calls that would change the system or the settings file refuse,
    // and the defaults come back empty. The comparison at the end shows that no file was touched
    // by them or by reload().
    QVERIFY(!manager.applySettings(withServers({wired()})));
    QCOMPARE(manager.setDefaultConnections().interfaces.size(), 0);
    QVERIFY(!manager.saveSettings(withServers({wired()})));
    QCOMPARE(systemctlLines(), QStringList());
    QCOMPARE(files(), before);
}

// The test class is declared in a .cpp file with Q_OBJECT, so its moc output has to be included at
// the end, after the class is complete.
TARVIK_TEST_MAIN(TestNetworkConnectionsManager)

#include "tst_networkconnectionsmanager.moc"
