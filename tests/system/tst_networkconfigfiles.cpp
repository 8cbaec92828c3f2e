// The network configuration files below a temporary system root: the exact texts of the
// networkd, resolved, resolver and supplicant files, stale files removed, and names or
// secrets that would leave their place refused with nothing written.
#include "system/networkconfigfiles.h"

#include "systemtestroot.h"
#include "tarviktest.h"

#include <QDirIterator>

namespace {

// The address goes in before the prefix length because Qt works out the netmask for the protocol
// of the address already set; in the other order the prefix would be lost.
QNetworkAddressEntry entry(const QString &ip, int prefix)
{
    QNetworkAddressEntry address;
    address.setIp(QHostAddress(ip));
    address.setPrefixLength(prefix);
    return address;
}

// A static, managed interface with empty Wi-Fi name and pass phrase, the baseline the wired rows
// change one property at a time. The constructor takes its arguments by position, so a new
// parameter there has to be matched here and in accessPoint().
NetworkInterfaceSettings wired(const QString &name = "eth0", bool dhcp = false)
{
    return NetworkInterfaceSettings(name, dhcp, {entry("192.168.1.100", 24)}, true, true, 3, "", "",
                                    false, 11);
}

// Both Wi-Fi texts hold spaces, so the expected supplicant files also show that spaces come
// through inside the quotes. The rows for refused input start from this value and spoil one field
// each.
NetworkInterfaceSettings accessPoint(bool dhcp, int channel = 6)
{
    return NetworkInterfaceSettings("wlan0", dhcp, {entry("10.42.0.1", 24)}, true, true, 8,
                                    "Plant floor", "long pass phrase", true, channel);
}

// Gateway and servers are filled in for every interface, so a row without a Gateway line shows
// that the writer dropped it, not that none was configured.
NetworkSettings withServers(QList<NetworkInterfaceSettings> interfaces)
{
    NetworkSettings settings;
    settings.interfaces = std::move(interfaces);
    settings.gateway = QHostAddress("192.168.1.1");
    settings.dns = {QHostAddress("8.8.8.8"), QHostAddress("8.8.4.4")};
    return settings;
}

} // namespace

// Needed for the struct to travel through addColumn() and QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace, and ahead of the first use of the type.
Q_DECLARE_METATYPE(NetworkInterfaceSettings)

class TestNetworkConfigFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this by name before every test function and before every data row, so no row
    // sees files written by the one before it.
    void init();

    void staticWiredInterface();
    // Qt Test pairs a slot with its table through the _data suffix; renaming one without the other
    // leaves the test without its rows.
    void networkdLines_data();
    void networkdLines();
    void staleFilesRemoved();
    void resolverFiles();
    void resolverLinkLeftAlone();
    void supplicantFile_data();
    void supplicantFile();
    void refusedWithNothingWritten_data();
    void refusedWithNothingWritten();
    void interfaceNames_data();
    void interfaceNames();

private:
    // The files end without a newline, so last() on the result is the last real line. With a
    // trailing newline it would be an empty string.
    QStringList lines(const QString &absolutePath) const
    {
        return QString::fromUtf8(m_root.read(absolutePath)).split(u'\n');
    }

    // Has to be declared before m_files, whose initializer reads the root path: members are built
    // in declaration order. Both live as long as the test object, which is why init() must empty
    // the folders.
    SystemTestRoot m_root;
    NetworkConfigFiles m_files{m_root.root()};
};

void TestNetworkConfigFiles::init()
{
    QDir(m_root.path("/etc")).removeRecursively();
    QDir(m_root.path("/run")).removeRecursively();
    // The resolved.conf.d folder is not made here, so resolverFiles() passes only if the writer
    // creates it itself.
    for (const char *folder : {"/etc/systemd/network", "/etc/wpa_supplicant"})
        QVERIFY(QDir().mkpath(m_root.path(folder)));
}

void TestNetworkConfigFiles::staticWiredInterface()
{
    // An empty list means that nothing was refused; refusedWithNothingWritten() relies on the same
    // meaning.
    QCOMPARE(m_files.writeNetworkdConfig(withServers({wired()})), QStringList());
    QCOMPARE(m_root.read("/etc/systemd/network/eth0.network"),
             "[Match]\nName=eth0\n\n[Network]\nDHCP=no\nAddress=192.168.1.100/24\n"
             "Gateway=192.168.1.1\nDNS=8.8.8.8\nDNS=8.8.4.4\n[DHCPServer]");
    // QFile::permissions() also reports bits for the current user, so the result is masked down to
    // the owner, group and other bits before comparing. What remains must be mode 0644, as the
    // file holds no secret and networkd runs under its own account.
    QCOMPARE(QFile::permissions(m_root.path("/etc/systemd/network/eth0.network"))
                     & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                     | QFileDevice::ReadOther);
}

// The expected lists spell out line order as well as content, so moving a line in the writer fails
// here even if networkd would accept it.
void TestNetworkConfigFiles::networkdLines_data()
{
    QTest::addColumn<NetworkInterfaceSettings>("interface");
    QTest::addColumn<QStringList>("lines");

    const QStringList head{"[Match]", "Name=eth0", "", "[Network]"};
    // With DHCP on, the static address stays in the file but its Gateway line goes.
    QTest::addRow("dhcp: no gateway") << wired("eth0", true)
                                      << head + QStringList{"DHCP=ipv4", "Address=192.168.1.100/24",
                                                            "DNS=8.8.8.8", "DNS=8.8.4.4", "[DHCPServer]"};
    NetworkInterfaceSettings bare = wired();
    bare.addresses.clear();
    QTest::addRow("no addresses") << bare
                                  << head + QStringList{"DHCP=no", "DNS=8.8.8.8", "DNS=8.8.4.4",
                                                        "[DHCPServer]"};
    // Three addresses give two Address and Gateway pairs: the gateway is repeated after each IPv4
    // address, while fe80::1 yields neither line.
    NetworkInterfaceSettings twice = wired();
    twice.addresses << entry("192.168.1.101", 24) << entry("fe80::1", 64);
    QTest::addRow("gateway per entry, IPv6 no address")
            << twice
            << head + QStringList{"DHCP=no", "Address=192.168.1.100/24", "Gateway=192.168.1.1",
                                  "Address=192.168.1.101/24", "Gateway=192.168.1.1", "DNS=8.8.8.8",
                                  "DNS=8.8.4.4", "[DHCPServer]"};
    const QStringList apHead{"[Match]", "Name=wlan0", "", "[Network]", "Address=10.42.0.1/24"};
    // For an access point the dhcp flag means serving leases, not asking for one: there is no
    // DHCP= line, and the servers appear a second time under [DHCPServer] to be handed to clients.
    // No Gateway line is written either.
    QTest::addRow("access point serving dhcp")
            << accessPoint(true)
            << apHead + QStringList{"DNS=8.8.8.8", "DNS=8.8.4.4", "DHCPServer=yes", "[DHCPServer]",
                                    "DNS=8.8.8.8", "DNS=8.8.4.4", "PoolOffset=0", "PoolSize=0"};
    QTest::addRow("access point without dhcp")
            << accessPoint(false) << apHead + QStringList{"DNS=8.8.8.8", "DNS=8.8.4.4", "[DHCPServer]"};
}

void TestNetworkConfigFiles::networkdLines()
{
    QFETCH(NetworkInterfaceSettings, interface);
    QFETCH(QStringList, lines);

    NetworkSettings settings = withServers({interface});
    // Added to every row but expected in none: networkd files list IPv4 servers only. The resolver
    // files do keep this same address, see resolverFiles().
    settings.dns.append(QHostAddress("2001:4860:4860::8888"));
    QCOMPARE(NetworkConfigFiles::networkdLines(interface, settings), lines);
}

void TestNetworkConfigFiles::staleFilesRemoved()
{
    // Each file covers one case: overwritten, present but unmanaged, unknown interface, nested
    // folder, and a different suffix that must survive.
    for (const char *file : {"/etc/systemd/network/eth0.network", "/etc/systemd/network/eth1.network",
                             "/etc/systemd/network/old.network", "/etc/systemd/network/sub/eth0.network",
                             "/etc/systemd/network/keep.link"})
        QVERIFY(m_root.write(file, "stale"));
    NetworkInterfaceSettings unmanaged = wired("eth1");
    // The interface is still in the settings, so being listed is not enough to keep its file.
    unmanaged.managable = false;
    m_files.writeNetworkdConfig(withServers({wired(), unmanaged}));
    // The old content was "stale", so this start proves a rewrite and not just a file left in
    // place.
    QVERIFY(m_root.read("/etc/systemd/network/eth0.network").startsWith("[Match]"));
    QVERIFY(!m_root.exists("/etc/systemd/network/eth1.network"));
    QVERIFY(!m_root.exists("/etc/systemd/network/old.network"));
    // It shares its name with the file just written, so the clean-up has to search subfolders and
    // compare whole paths, not file names.
    QVERIFY(!m_root.exists("/etc/systemd/network/sub/eth0.network"));
    QVERIFY(m_root.exists("/etc/systemd/network/keep.link"));

    // Nothing managed: nothing left.
    m_files.writeNetworkdConfig(withServers({unmanaged}));
    QCOMPARE(QDir(m_root.path("/etc/systemd/network")).entryList({"*.network"}, QDir::Files),
             QStringList());
}

void TestNetworkConfigFiles::resolverFiles()
{
    const QList<QHostAddress> servers{QHostAddress("8.8.8.8"), QHostAddress("2001:4860:4860::8888")};
    QVERIFY(m_files.writeResolvedDropIn(servers));
    // The drop-in joins all servers with spaces on one DNS= line, while the legacy file below
    // gives each its own nameserver line.
    QCOMPARE(m_root.read("/etc/systemd/resolved.conf.d/tarvik-config-dns.conf"),
             "# systemd-resolved .conf file generated by TarvikConfigurator v5.8.0\n[Resolve]\n"
             "DNS=8.8.8.8 2001:4860:4860::8888");
    QVERIFY(m_files.writeLegacyResolvConf(servers));
    QCOMPARE(m_root.read("/etc/resolv.conf"),
             "# Legacy resolv.conf generated by TarvikConfigurator v5.8.0\nnameserver 8.8.8.8\n"
             "nameserver 2001:4860:4860::8888");

    // Writing again over the files from above shows that content is replaced, not appended. With
    // no servers the drop-in keeps a bare "DNS=" and the legacy file shrinks to its header.
    QVERIFY(m_files.writeResolvedDropIn({}));
    QCOMPARE(lines("/etc/systemd/resolved.conf.d/tarvik-config-dns.conf").last(), "DNS=");
    QVERIFY(m_files.writeLegacyResolvConf({}));
    QCOMPARE(m_root.read("/etc/resolv.conf"),
             "# Legacy resolv.conf generated by TarvikConfigurator v5.8.0");
}

void TestNetworkConfigFiles::resolverLinkLeftAlone()
{
    // The link target lies inside the temporary root, so a write that followed the link would show
    // up in this file.
    QVERIFY(m_root.write("/run/resolved.conf", "managed elsewhere"));
    QVERIFY(QFile::link(m_root.path("/run/resolved.conf"), m_root.path("/etc/resolv.conf")));
    QVERIFY(!m_files.writeLegacyResolvConf({QHostAddress("8.8.8.8")}));
    // Two ways to go wrong are told apart: replacing the link with a plain file fails here,
    // writing through it fails on the next line.
    QVERIFY(QFileInfo(m_root.path("/etc/resolv.conf")).isSymLink());
    QCOMPARE(m_root.read("/run/resolved.conf"), "managed elsewhere");
}

void TestNetworkConfigFiles::supplicantFile_data()
{
    QTest::addColumn<NetworkInterfaceSettings>("interface");
    QTest::addColumn<QByteArray>("text");

    NetworkInterfaceSettings station = accessPoint(false);
    // Turning this flag off must drop exactly the mode, key_mgmt and frequency lines; the channel
    // stays set but is not written.
    station.wifiAp = false;
    QTest::addRow("station") << station
                             << QByteArray("ap_scan=1\n\nnetwork={\n    ssid=\"Plant floor\"\n"
                                           "    psk=\"long pass phrase\"\n}");
    QTest::addRow("access point channel 6")
            << accessPoint(true, 6)
            << QByteArray("ap_scan=1\n\nnetwork={\n    ssid=\"Plant floor\"\n    psk=\"long pass phrase\"\n"
                          "    mode=2\n    key_mgmt=WPA-PSK\n    frequency=2437\n}");
}

void TestNetworkConfigFiles::supplicantFile()
{
    QFETCH(NetworkInterfaceSettings, interface);
    QFETCH(QByteArray, text);

    QString error;
    QVERIFY(m_files.writeSupplicantConfig(interface, &error));
    QCOMPARE(error, QString());
    QCOMPARE(m_root.read("/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"), text);
    // The pass phrase is in it: its owner's alone.
    QCOMPARE(QFile::permissions(m_root.path("/etc/wpa_supplicant/wpa_supplicant-wlan0.conf"))
                     & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                        | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    // Channels 1 to 13 are 5 MHz apart, 2407 + 5 * channel, so 13 gives 2472. Channel 14 breaks
    // the step at 2484. Numbers outside the range, 0 and 15, fall back to 2462, the frequency of
    // channel 11.
    for (const auto &[channel, frequency] : {std::pair(1, 2412), std::pair(13, 2472), std::pair(14, 2484),
                                             std::pair(0, 2462), std::pair(15, 2462)})
        QCOMPARE(NetworkConfigFiles::channelFrequency(channel), frequency);
}

void TestNetworkConfigFiles::refusedWithNothingWritten_data()
{
    QTest::addColumn<NetworkInterfaceSettings>("interface");
    QTest::addColumn<QString>("error");

    NetworkInterfaceSettings escaping = accessPoint(true);
    // Used as a file name, this would turn /etc/systemd/network/../x.network into
    // /etc/systemd/x.network.
    escaping.name = "../x";
    QTest::addRow("name leaving its folder") << escaping << "The interface name \"../x\" is not an interface name";
    NetworkInterfaceSettings quote = accessPoint(true);
    // Unrefused, the quote would end the psk value, the brace would close the block, and the rest
    // would open a second network block.
    quote.psk = "pass\"\n}\nnetwork={";
    QTest::addRow("quote in pass phrase") << quote << "The Wi-Fi pass phrase of wlan0 holds a double quote";
    NetworkInterfaceSettings backslash = accessPoint(true);
    backslash.ssid = "a\\b";
    QTest::addRow("backslash in network name") << backslash
                                               << "The Wi-Fi network name of wlan0 holds a backslash";
    NetworkInterfaceSettings control = accessPoint(true);
    control.psk = "line\nbreak";
    QTest::addRow("control character") << control
                                       << "The Wi-Fi pass phrase of wlan0 holds a control character";
}

void TestNetworkConfigFiles::refusedWithNothingWritten()
{
    QFETCH(NetworkInterfaceSettings, interface);
    QFETCH(QString, error);

    QString given;
    QVERIFY(!m_files.writeSupplicantConfig(interface, &given));
    QCOMPARE(given, error);
    // The name check also guards the networkd file.
    QCOMPARE(m_files.writeNetworkdConfig(withServers({interface})).isEmpty(), interface.name == "wlan0");
    QStringList written;
    // The whole temporary root is searched, not just the expected folders, so a file that landed
    // elsewhere below it is found too.
    QDirIterator files(m_root.folder(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        written.append(files.next());
    // Rows with a valid name fail only on their Wi-Fi texts, which the networkd file does not
    // contain, so that one file is rightly written and taken off the list. For "../x" not even
    // that is allowed.
    if (interface.name == "wlan0")
        written.removeAll(m_root.path("/etc/systemd/network/wlan0.network"));
    QCOMPARE(written, QStringList());
}

void TestNetworkConfigFiles::interfaceNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    QTest::addRow("eth0") << "eth0" << true;
    QTest::addRow("vlan") << "eth0.100" << true;
    // Linux interface names hold at most 15 characters plus the closing null, so 15 and 16 sit on
    // either side of the limit.
    QTest::addRow("fifteen") << QString(15, 'a') << true;
    QTest::addRow("sixteen") << QString(16, 'a') << false;
    QTest::addRow("empty") << "" << false;
    // A dot is fine inside a name, as in eth0.100, but "." and ".." as the whole name are folder
    // references.
    QTest::addRow("dot") << "." << false;
    QTest::addRow("dot dot") << ".." << false;
    QTest::addRow("slash") << "a/b" << false;
    QTest::addRow("space") << "wl an0" << false;
}

void TestNetworkConfigFiles::interfaceNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);

    QCOMPARE(NetworkConfigFiles::isInterfaceName(name), valid);
}

TARVIK_TEST_MAIN(TestNetworkConfigFiles)

#include "tst_networkconfigfiles.moc"
