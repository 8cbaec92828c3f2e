/*
 * Tests a group that lets several configured radio identities share one USB stick, with a fake
 * stick and a manual clock in place of the real ones. Received frames enter through
 * onPacketReceived and leave as one packetReceived signal for each identity they address, carrying
 * its index in the configured list. Outgoing frames get their source from stampSource, and
 * onPacketSent finds the index again from the frame bytes. The list given to setConfiguredDevices
 * also decides whether a stick port exists, so it has to be set before any sending.
 */
#include "hardware/host_devices/mrfhostdevice.h"

#include "fakehidstick.h"
#include "hardware/host_devices/usbhostdevice.h"
#include "manualclock.h"
#include "mrfframes.h"
#include "tarviktest.h"

#include <QSignalSpy>

namespace {

// Address and PAN are given as numbers, while frames carry them low byte first: 0x3001 appears as
// 01 30, which is what mrfWord builds. The sixteen hex digits of the MAC become eight bytes.
MRFRadioConfig identity(quint16 address, quint16 pan, const char *macHex, bool promiscuous = false)
{
    MRFRadioConfig config;
    config.address = address;
    config.pan = pan;
    config.mac = QByteArray::fromHex(macHex);
    config.promiscuous = promiscuous;
    return config;
}

const QByteArray broadcast("\xff\xff", 2);

// Member order matters. The group holds on to the stick and the clock, so both are built before it
// and destroyed after it. The release object comes last and is therefore destroyed first, while
// the group and the clock still exist.
struct GroupFixture
{
    FakeHidStick stick;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(8, 0))};
    MRFHostDevice group{nullptr, stick, clock};
    ManualClock::ReleaseOnExit release{clock};
};

} // namespace

class tst_MRFHostDevice : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the packet type is registered before spies store
    // packets as variants.
    void initTestCase() { registerHostDeviceMetaTypes(); }

    // An identity hears a frame when both PAN and address fit, in short or long form, or when both
    // are broadcast. Its own address under the PAN of the other identity reaches nobody.
    // Promiscuous mode applies per identity: the last row reaches index 1 but not index 0.
    void passesFramesToTheIdentitiesTheyAddress_data()
    {
        QTest::addColumn<QByteArray>("destPan");
        QTest::addColumn<QByteArray>("destMac");
        QTest::addColumn<bool>("secondPromiscuous");
        QTest::addColumn<QList<int>>("indexes");
        QTest::addRow("second long address") << mrfWord(0x0200) << QByteArray::fromHex("1111111111111102")
                                             << false << QList<int>{1};
        QTest::addRow("first short address") << mrfWord(0x0100) << mrfWord(0x3001) << false
                                             << QList<int>{0};
        QTest::addRow("broadcast") << broadcast << broadcast << false << QList<int>{0, 1};
        QTest::addRow("address of one, pan of other") << mrfWord(0x0200) << mrfWord(0x3001) << false
                                                      << QList<int>{};
        QTest::addRow("promiscuous takes all") << mrfWord(0x0999) << mrfWord(0x7777) << true
                                               << QList<int>{1};
    }

    void passesFramesToTheIdentitiesTheyAddress()
    {
        QFETCH(QByteArray, destPan);
        QFETCH(QByteArray, destMac);
        QFETCH(bool, secondPromiscuous);
        QFETCH(QList<int>, indexes);
        GroupFixture f;
        f.group.setConfiguredDevices({identity(0x3001, 0x0100, "1111111111111101"),
                                      identity(0x3002, 0x0200, "1111111111111102",
                                               secondPromiscuous)});
        QSignalSpy received(&f.group, &MRFHostDevice::packetReceived);
        // In the short rows the header takes 11 bytes, so 40 bytes in all leave 40 - 5 - 11 = 24
        // for the payload, and the length byte is 11 + 24 + 2 = 37.
        const PacketData data(QUuid::createUuid(), mrfReceivedFrame(destPan, destMac, 40));
        f.group.onPacketReceived(data, -60);
        // Collecting the indexes checks their order and catches duplicates: broadcast must give
        // exactly 0, then 1.
        QList<int> seen;
        for (const QList<QVariant> &args : received) {
            QCOMPARE(args.at(0).value<PacketData>(), data);
            QCOMPARE(args.at(1).toInt(), -60);
            seen.append(args.at(2).toInt());
        }
        QCOMPARE(seen, indexes);
    }

    void attributesSentFramesToTheirSource()
    {
        GroupFixture f;
        const MRFRadioConfig first = identity(0x3001, 0x0100, "1111111111111101");
        const MRFRadioConfig second = identity(0x3002, 0x0200, "1111111111111102");
        f.group.setConfiguredDevices({first, second});
        QSignalSpy sent(&f.group, &MRFHostDevice::packetSent);

        MRFPacket packet(MRFPacket::Short);
        packet.destMac = broadcast;
        packet.destPan = broadcast;
        // Besides filling in the source, stamping replaces the broadcast destination PAN with that
        // of the sender, here 0x0200, written as 00 02.
        QVERIFY(f.group.stampSource(packet, 1));
        QCOMPARE(packet.srcMac, mrfWord(0x3002));
        QCOMPARE(packet.srcPan, mrfWord(0x0200));
        QCOMPARE(packet.destPan, mrfWord(0x0200));
        // The id is null, so the index can only come from the source address inside the
        // transmitted bytes. A short frame is matched by short address, the long frame below by
        // MAC.
        f.group.onPacketSent(PacketData(QUuid(), packet.toByteArray()));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().at(1).toInt(), 1);

        MRFPacket longPacket(MRFPacket::Long);
        longPacket.destMac = QByteArray::fromHex("0102030405060708");
        QVERIFY(f.group.stampSource(longPacket, 0));
        QCOMPARE(longPacket.srcMac, first.mac);
        f.group.onPacketSent(PacketData(QUuid(), longPacket.toByteArray()));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().at(1).toInt(), 0);

        // Valid indexes run from 0 to 1 here; 2 equals the list size and must be refused, as must
        // a negative one.
        QVERIFY(!f.group.stampSource(packet, 2));
        QVERIFY(!f.group.stampSource(packet, -1));
    }

    void listDecidesTheStickPort()
    {
        GroupFixture f;
        QSignalSpy changed(&f.group, &MRFHostDevice::configuredDevicesChanged);
        QSignalSpy attached(&f.group, &MRFHostDevice::deviceAttached);
        MRFRadioConfig one = identity(0x3001, 0x0100, "1111111111111101");
        one.channel = 14;
        // The return value goes together with configuredDevicesChanged: true when the list goes
        // from empty to one entry or back, false when the length stays the same.
        QVERIFY(f.group.setConfiguredDevices({one}));
        QCOMPARE(changed.size(), 1);
        auto *port = static_cast<USBHostDevice *>(f.group.portFor(0));
        QVERIFY(port);
        // The port is configured from the identity, except that it listens promiscuously. The
        // filtering per identity happens in the group, so the stick must not drop frames
        // beforehand.
        MRFRadioConfig expected = one;
        expected.promiscuous = true; // the stick hears every frame
        QCOMPARE(port->config(), expected);
        QTRY_VERIFY(port->isOpen());
        // At least once: on a loaded machine the attach of the group's first port, queued
        // from its worker, can arrive after this spy was made.
        QTRY_VERIFY(!attached.isEmpty());
        QCOMPARE(f.group.deviceOnlineStates().size(), size_t(1));
        QVERIFY(f.group.deviceOnlineStates().front().isOnline);

        // Another list of the same length reconfigures the same stick.
        MRFRadioConfig other = one;
        other.channel = 20;
        // False does not mean that nothing happened: the port object stays the same, but its
        // channel moves from 14 to 20.
        QVERIFY(!f.group.setConfiguredDevices({other}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(f.group.portFor(0), port);
        QCOMPARE(port->config().channel, quint8(20));

        QVERIFY(f.group.setConfiguredDevices({}));
        QCOMPARE(changed.size(), 2);
        // An empty list takes the port away, so the pointer obtained earlier is not used from here
        // on.
        QVERIFY(!f.group.portFor(0));
        QVERIFY(!f.group.setConfiguredDevices({}));
        QCOMPARE(changed.size(), 2);
    }

    void sendsAsAConfiguredIdentityOnly()
    {
        GroupFixture f;
        const PacketData packet(QUuid::createUuid(), QByteArray("\x01\x02", 2), false);
        QVERIFY(!f.group.sendAsDevice(packet, 0)); // no port yet
        const MRFRadioConfig one = identity(0x3001, 0x0100, "1111111111111101");
        f.group.setConfiguredDevices({one});
        // Opening does not finish inside setConfiguredDevices, so the test polls before it sends.
        QTRY_VERIFY(f.group.portFor(0)->isOpen());
        QVERIFY(!f.group.sendAsDevice(packet, 1)); // index == number of devices
        QVERIFY(!f.group.sendAsDevice(packet, -1));
        // Checked before the valid send, so that a refused call that still transmitted is noticed.
        // The later list comparison also shows that the data goes out unchanged, without a source
        // being stamped in.
        QCOMPARE(f.stick.transmittedFrames().size(), 0);
        QVERIFY(f.group.sendAsDevice(packet, 0));
        QCOMPARE(f.stick.transmittedFrames(), QList<QByteArray>{packet.data});
    }
};

TARVIK_TEST_MAIN(tst_MRFHostDevice)
#include "tst_mrfhostdevice.moc"
