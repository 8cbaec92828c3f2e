// The one rule for the addresses and host names of the settings: the Modbus server's bind
// address, the BACnet device's interface, broadcast and NAT addresses, and the client's
// editors that mark them.
#include "conversion/networkaddress.h"
#include "model/bacnetmapping.h"

#include "tarviktest.h"

using namespace Qt::StringLiterals;

class tst_NetworkAddress : public QObject
{
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void bacnetMapNamesEachAddressItCannotUse_data();
    void bacnetMapNamesEachAddressItCannotUse();
};

void tst_NetworkAddress::rules_data()
{
    // The columns are the answers of three separate rules. Every IPv4 row passes all three, an
    // IPv6 address is numeric only, and a host name passes the last rule only.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("ipv4");
    QTest::addColumn<bool>("ipv4OrName");

    const QString label63(63, u'a');
    QTest::addRow("IPv4") << u"192.168.1.255"_s << true << true << true;
    QTest::addRow("any IPv4") << u"0.0.0.0"_s << true << true << true;
    QTest::addRow("part at 255") << u"255.255.255.255"_s << true << true << true;
    QTest::addRow("part past 255") << u"192.168.1.2555"_s << false << false << false;
    // Text made of digits and dots that is no full IPv4 address does not slip through as a host
    // name either, so a mistyped address is refused by all three rules.
    QTest::addRow("part 256") << u"256.1.1.1"_s << false << false << false;
    // The parser takes these, an operator does not read them as typed.
    QTest::addRow("three parts") << u"127.0.0"_s << false << false << false;
    QTest::addRow("two parts") << u"127.1"_s << false << false << false;
    QTest::addRow("one number") << u"2130706433"_s << false << false << false;
    // Not numeric, but its letters make it an acceptable host name, unlike the all-digit row
    // above.
    QTest::addRow("hexadecimal") << u"0x7f000001"_s << false << false << true;
    QTest::addRow("IPv6") << u"::1"_s << true << false << false;
    QTest::addRow("IPv6 any") << u"::"_s << true << false << false;
    QTest::addRow("empty") << QString() << false << false << false;
    QTest::addRow("host name") << u"bms.example.org"_s << false << false << true;
    QTest::addRow("single label") << u"localhost"_s << false << false << true;
    QTest::addRow("hyphen inside") << u"nat-gw"_s << false << false << true;
    QTest::addRow("hyphen first") << u"-gw"_s << false << false << false;
    QTest::addRow("hyphen last") << u"gw-"_s << false << false << false;
    QTest::addRow("blank inside") << u"my host"_s << false << false << false;
    QTest::addRow("underscore") << u"my_host"_s << false << false << false;
    QTest::addRow("empty label") << u"a..b"_s << false << false << false;
    QTest::addRow("label of 63") << label63 + u".org"_s << false << false << true;
    QTest::addRow("label of 64") << label63 + u"a.org"_s << false << false << false;
    // 253 characters in all, then 254.
    const QString name253 = (label63 + u'.').repeated(3) + QString(61, u'b');
    // Guards the sum the two rows rest on: three labels of 63 with their dots give 192, and 61
    // more make 253. In the longer name the last label has 62 characters, still within 63, so only
    // the total length can refuse it.
    QCOMPARE(name253.size(), 253);
    QTest::addRow("name of 253") << name253 << false << false << true;
    QTest::addRow("name of 254") << name253 + u'b' << false << false << false;
    // The name is not converted to an ASCII form first; letters outside ASCII are refused as
    // typed.
    QTest::addRow("Cyrillic name") << u"шлюз"_s << false << false << false;
}

void tst_NetworkAddress::rules()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QFETCH(bool, ipv4);
    QFETCH(bool, ipv4OrName);
    QCOMPARE(NetworkAddress::isNumeric(text), numeric);
    QCOMPARE(NetworkAddress::isNumericIPv4(text), ipv4);
    QCOMPARE(NetworkAddress::isIPv4OrHostName(text), ipv4OrName);
}

void tst_NetworkAddress::bacnetMapNamesEachAddressItCannotUse_data()
{
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QString>("broadcast");
    QTest::addColumn<QString>("nat");
    QTest::addColumn<QStringList>("unusable");
    QTest::addRow("defaults") << QString() << QString() << QString() << QStringList();
    // A field holding only blanks counts as empty and takes the default, so it is not reported.
    QTest::addRow("blanks take the default") << u" "_s << u" "_s << u" "_s << QStringList();
    // Blanks around the broadcast address do not matter, and the NAT address may be a host name.
    QTest::addRow("usable") << u"10.0.0.5"_s << u" 10.0.0.255 "_s << u"gw.example.org"_s
                            << QStringList();
    // By the rules above this text would pass as a host name, but the interface has to be given by
    // its address.
    QTest::addRow("interface by its name") << u"eth0"_s << QString() << QString()
                                           << QStringList{u"interface_name"_s};
    QTest::addRow("broadcast past 255") << QString() << u"192.168.1.2555"_s << QString()
                                        << QStringList{u"broadcast_ipv4"_s};
    // A valid numeric address is still refused here, since the broadcast address has to be IPv4.
    QTest::addRow("broadcast IPv6") << QString() << u"ff02::1"_s << QString()
                                    << QStringList{u"broadcast_ipv4"_s};
    QTest::addRow("NAT past 255") << QString() << QString() << u"192.168.1.2555"_s
                                  << QStringList{u"nat_global_ipv4"_s};
    // The keys come in a fixed order: interface, broadcast, NAT. The text "x" fails although it
    // would do as a host name, while "a b" fails even the wider NAT rule because of its blank.
    QTest::addRow("all three, in order") << u"lo"_s << u"x"_s << u"a b"_s
                                         << QStringList{u"interface_name"_s, u"broadcast_ipv4"_s,
                                                        u"nat_global_ipv4"_s};
}

void tst_NetworkAddress::bacnetMapNamesEachAddressItCannotUse()
{
    QFETCH(QString, interfaceName);
    QFETCH(QString, broadcast);
    QFETCH(QString, nat);
    QFETCH(QStringList, unusable);
    // Only the three address fields are set, so the result depends on nothing else in the row. It
    // lists the setting keys, not the refused texts.
    Model::BacnetMapping mapping;
    mapping.interfaceName = interfaceName;
    mapping.broadcastIPv4 = broadcast;
    mapping.natGlobalIPv4 = nat;
    QCOMPARE(mapping.unusableAddresses(), unusable);
}

TARVIK_TEST_MAIN(tst_NetworkAddress)
#include "tst_networkaddress.moc"
