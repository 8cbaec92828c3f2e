// The saved network settings and their file: the exact document, reading with defaults and
// conversions, both equalities, and debug texts that keep the Wi-Fi secrets out.
#include "system/networksettings.h"

#include "systemtestroot.h"
#include "tarviktest.h"

namespace {

QNetworkAddressEntry entry(const QString &ip, const QString &netmask)
{
    QNetworkAddressEntry address;
    address.setIp(QHostAddress(ip));
    address.setNetmask(QHostAddress(netmask));
    return address;
}

NetworkSettings sample()
{
    NetworkSettings settings;
    settings.interfaces = {
            NetworkInterfaceSettings("eth0", false, {entry("192.168.1.100", "255.255.255.0")}, true,
                                     true, 3, "", "", false, 11),
            NetworkInterfaceSettings("wlan0", true, {}, true, true, 8, "Plant floor", "s3cret\"pass",
                                     true, 6)};
    settings.gateway = QHostAddress("192.168.1.1");
    settings.dns = {QHostAddress("8.8.8.8"), QHostAddress("8.8.4.4")};
    return settings;
}

} // namespace

Q_DECLARE_METATYPE(NetworkInterfaceSettings)

class TestNetworkSettings : public QObject
{
    Q_OBJECT

private slots:
    void fileAsWritten();
    void roundTrip();
    void missingFile();
    void readsWithDefaults_data();
    void readsWithDefaults();
    void unwritableFolder();
    void interfaceEquality_data();
    void interfaceEquality();
    void listEquality();
    void debugTextsKeepSecrets();

private:
    QString file(const QString &name = "network_settings.json") const
    {
        return m_root.path("/tmp/" + name);
    }

    SystemTestRoot m_root;
};

void TestNetworkSettings::fileAsWritten()
{
    QVERIFY(sample().save(file()));
    QCOMPARE(m_root.read("/tmp/network_settings.json"),
             QByteArray(R"({
    "dns": [
        "8.8.8.8",
        "8.8.4.4"
    ],
    "gateway": "192.168.1.1",
    "interfaces": [
        {
            "addresses": [
                {
                    "ip": "192.168.1.100",
                    "netmask": "255.255.255.0"
                }
            ],
            "bearer": 3,
            "dhcp": false,
            "managable": true,
            "name": "eth0",
            "psk": "",
            "ssid": "",
            "up": true,
            "wifi_ap": false,
            "wifi_channel": 11
        },
        {
            "addresses": [
            ],
            "bearer": 8,
            "dhcp": true,
            "managable": true,
            "name": "wlan0",
            "psk": "s3cret\"pass",
            "ssid": "Plant floor",
            "up": true,
            "wifi_ap": true,
            "wifi_channel": 6
        }
    ]
}
)"));
    // It holds the pass phrase: the owner's alone.
    QCOMPARE(QFile::permissions(file()),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                     | QFileDevice::WriteUser);
    // No temporary file left beside it.
    QCOMPARE(QDir(m_root.path("/tmp")).entryList(QDir::Files), QStringList{"network_settings.json"});
}

void TestNetworkSettings::roundTrip()
{
    NetworkSettings settings = sample();
    settings.gateway = QHostAddress();
    QVERIFY(settings.save(file()));
    QVERIFY(m_root.read("/tmp/network_settings.json").contains("\"gateway\": \"\""));
    const std::optional<NetworkSettings> loaded = NetworkSettings::load(file());
    QVERIFY(loaded);
    QVERIFY(loaded->interfaces == settings.interfaces);
    QCOMPARE(loaded->interfaces.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(loaded->interfaces[i], settings.interfaces[i]);
    QCOMPARE(loaded->interfaces[0].addresses.value(0).prefixLength(), 24);
    QVERIFY(loaded->gateway.isNull());
    QCOMPARE(loaded->dns, settings.dns);
}

void TestNetworkSettings::missingFile()
{
    QVERIFY(!NetworkSettings::load(file("absent.json")));
    QVERIFY(!QFile::exists(file("absent.json")));
}

void TestNetworkSettings::readsWithDefaults_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("interfaces");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("servers");

    QTest::addRow("empty file") << QByteArray() << 0 << 0 << 0;
    QTest::addRow("array") << QByteArray("[]") << 0 << 0 << 0;
    QTest::addRow("no JSON") << QByteArray("{ interfaces") << 0 << 0 << 0;
    QTest::addRow("channel missing") << QByteArray(R"({"interfaces":[{"name":"wlan0"}]})") << 1 << 11
                                     << 0;
    QTest::addRow("channel as text") << QByteArray(R"({"interfaces":[{"wifi_channel":"6"}]})") << 1
                                     << 6 << 0;
    QTest::addRow("channel not a number")
            << QByteArray(R"({"interfaces":[{"wifi_channel":"six"}]})") << 1 << 0 << 0;
    QTest::addRow("element no object") << QByteArray(R"({"interfaces":[7]})") << 1 << 11 << 0;
    QTest::addRow("server no address") << QByteArray(R"({"dns":["8.8.8.8","nowhere"]})") << 0 << 0
                                       << 2;
}

void TestNetworkSettings::readsWithDefaults()
{
    QFETCH(QByteArray, content);
    QFETCH(int, interfaces);
    QFETCH(int, channel);
    QFETCH(int, servers);

    QVERIFY(m_root.write("/tmp/read.json", content));
    const std::optional<NetworkSettings> loaded = NetworkSettings::load(file("read.json"));
    QVERIFY(loaded);
    QCOMPARE(loaded->interfaces.size(), interfaces);
    if (interfaces > 0) {
        const NetworkInterfaceSettings &first = loaded->interfaces[0];
        QCOMPARE(first.wifiChannel, channel);
        QVERIFY(!first.up && !first.dhcp && !first.managable && !first.wifiAp);
        QCOMPARE(first.bearer, 0);
        QVERIFY(first.ssid.isEmpty() && first.psk.isEmpty() && first.addresses.isEmpty());
    }
    QVERIFY(loaded->gateway.isNull());
    QCOMPARE(loaded->dns.size(), servers);
    if (servers == 2)
        QVERIFY(loaded->dns[1].isNull());
}

void TestNetworkSettings::unwritableFolder()
{
    QVERIFY(sample().save(file()));
    const QByteArray before = m_root.read("/tmp/network_settings.json");
    QVERIFY(!sample().save(m_root.path("/missing/network_settings.json")));
    QVERIFY(!QFileInfo::exists(m_root.path("/missing")));
    QCOMPARE(m_root.read("/tmp/network_settings.json"), before);
}

void TestNetworkSettings::interfaceEquality_data()
{
    QTest::addColumn<NetworkInterfaceSettings>("changed");
    QTest::addColumn<bool>("equal");

    const NetworkInterfaceSettings base("eth0", false,
                                        {entry("10.0.0.2", "255.0.0.0"),
                                         entry("192.168.1.100", "255.255.255.0")},
                                        true, true, 3, "net", "key", false, 11);
    const auto with = [&base](auto change) {
        NetworkInterfaceSettings copy = base;
        change(copy);
        return copy;
    };
    QTest::addRow("same") << base << true;
    QTest::addRow("bearer") << with([](auto &s) { s.bearer = 8; }) << true;
    QTest::addRow("address order") << with([](auto &s) { std::reverse(s.addresses.begin(), s.addresses.end()); })
                                   << true;
    QTest::addRow("address repeated") << with([](auto &s) { s.addresses.append(s.addresses[0]); }) << true;
    QTest::addRow("name case") << with([](auto &s) { s.name = "ETH0"; }) << false;
    QTest::addRow("dhcp") << with([](auto &s) { s.dhcp = true; }) << false;
    QTest::addRow("netmask") << with([](auto &s) { s.addresses[0].setNetmask(QHostAddress("255.255.0.0")); })
                             << false;
    QTest::addRow("up") << with([](auto &s) { s.up = false; }) << false;
    QTest::addRow("managable") << with([](auto &s) { s.managable = false; }) << false;
    QTest::addRow("ssid") << with([](auto &s) { s.ssid = "other"; }) << false;
    QTest::addRow("psk") << with([](auto &s) { s.psk = "other"; }) << false;
    QTest::addRow("access point") << with([](auto &s) { s.wifiAp = true; }) << false;
    QTest::addRow("channel") << with([](auto &s) { s.wifiChannel = 1; }) << false;
}

void TestNetworkSettings::interfaceEquality()
{
    QFETCH(NetworkInterfaceSettings, changed);
    QFETCH(bool, equal);

    const NetworkInterfaceSettings base("eth0", false,
                                        {entry("10.0.0.2", "255.0.0.0"),
                                         entry("192.168.1.100", "255.255.255.0")},
                                        true, true, 3, "net", "key", false, 11);
    QCOMPARE(base == changed, equal);
    QCOMPARE(base != changed, !equal);
}

void TestNetworkSettings::listEquality()
{
    const NetworkSettings settings = sample();
    QList<NetworkInterfaceSettings> reordered{settings.interfaces[1], settings.interfaces[0]};
    QVERIFY(settings.interfaces == reordered);
    // The later of two alike counts.
    QList<NetworkInterfaceSettings> twice = settings.interfaces;
    NetworkInterfaceSettings older = settings.interfaces[0];
    older.up = false;
    twice.prepend(older);
    QVERIFY(settings.interfaces == twice);
    twice.append(older);
    QVERIFY(settings.interfaces != twice);
    QVERIFY(settings.interfaces != settings.interfaces.mid(1));
}

void TestNetworkSettings::debugTextsKeepSecrets()
{
    const NetworkSettings settings = sample();
    QCOMPARE(settings.interfaces[0].toString(),
             "Interface: \neth0\nUp: \ntrue\nManagable: \ntrue\nAddresses: \n192.168.1.100/24");
    const QString text = settings.toString();
    QVERIFY(text.startsWith("Gateway: \n192.168.1.1\nDNS: \n8.8.8.8, 8.8.4.4\nInterface: \nInterface: \neth0"));
    QVERIFY(text.endsWith("-O-"));
    QVERIFY(!text.contains("Plant floor"));
    QVERIFY(!text.contains("s3cret"));
}

TARVIK_TEST_MAIN(TestNetworkSettings)

#include "tst_networksettings.moc"
