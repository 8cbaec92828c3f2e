/*
 * Checks which packets a WirelessListener keeps, signals and returns from a blocking read, and how
 * a HostDevice shares its ports among callers. Packets are put in by emitting packetReceived
 * directly, so the listener tests need no radio. The blocking waitForPackets runs on a pool thread
 * while the test's thread keeps emitting. The dispatcher tests compare the shared pointers
 * returned for different ids, and hold them meanwhile because a port lives only as long as its
 * holders.
 */
#include "hardware/host_devices/wirelesslistener.h"

#include "fakehidstick.h"
#include "hardware/host_devices/hostdevice.h"
#include "hardware/host_devices/rs485hostdevice.h"
#include "hardware/host_devices/seriallorahostdevice.h"
#include "hardware/host_devices/usbhostdevice.h"
#include "hostdevicerecorder.h"
#include "manualclock.h"
#include "mrfframes.h"
#include "tarviktest.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QSignalSpy>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

// The null id and the decimal text make two packets with the same number compare equal:
// numbered(2) always carries "2".
PacketData numbered(int n)
{
    return PacketData(QUuid(), QByteArray::number(n), false);
}

const WirelessListener::Accept acceptAll = [](const PacketData &, Radio::RadioType, int) {
    return true;
};

struct DispatcherFixture
{
    TestPortList ports; // no serial ports: the serial workers keep looking
    FakeHidStick stick;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(8, 0))};
    // Last member, so it is destroyed before the stick and the clock it was given.
    HostDevice dispatcher{nullptr, stick, clock};
};

} // namespace

class tst_WirelessListener : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first test, so the types are registered by the time a QSignalSpy has to
    // record them.
    void initTestCase() { registerHostDeviceMetaTypes(); }

    void keepsTheNewest128Packets()
    {
        WirelessListener listener;
        QSignalSpy emitted(&listener, &WirelessListener::wirelessDataReceived);
        for (int i = 0; i < 130; ++i)
            emit listener.hostDevice().packetReceived(numbered(i), -i, Radio::LoRa);
        // Compared straight after the loop without running events, so each signal must be given
        // during the emit itself.
        QCOMPARE(emitted.size(), 130);
        QCOMPARE(emitted.last().at(0).value<PacketData>(), numbered(129));
        QCOMPARE(emitted.last().at(1).value<Radio::RadioType>(), Radio::LoRa);
        QCOMPARE(emitted.last().at(2).toInt(), -129);
        const std::vector<ListenedPacket> ring = listener.ringContents();
        QCOMPARE(ring.size(), WirelessListener::capacity);
        // 130 packets into 128 places: 0 and 1 have dropped out, which leaves 2 as the oldest and
        // 129 as the newest.
        QCOMPARE(ring.front().packet, numbered(2));
        QCOMPARE(ring.back(), (ListenedPacket{numbered(129), Radio::LoRa, -129}));
    }

    void emptyPacketsAreSignalledButNotKept()
    {
        WirelessListener listener;
        QSignalSpy emitted(&listener, &WirelessListener::wirelessDataReceived);
        QFuture<std::vector<ListenedPacket>> waited = QtConcurrent::run(
                [&listener] { return listener.waitForPackets(300, acceptAll, 1); });
        // The comma expression emits another empty packet at each retry and then tests the future,
        // so empty packets keep coming for the whole 300 ms. As acceptAll refuses nothing and one
        // packet would end the read, an empty result shows that they were never taken.
        QTRY_VERIFY((emit listener.hostDevice().packetReceived(PacketData(), -3, Radio::MRF),
                     waited.isFinished()));
        QVERIFY(waited.result().empty());
        QVERIFY(emitted.size() >= 1);
        QVERIFY(listener.ringContents().empty());
    }

    void waitsForTheNextAcceptedPacket()
    {
        WirelessListener listener;
        // Already in the ring before the call: never returned.
        emit listener.hostDevice().packetReceived(numbered(1), -50, Radio::RS485);
        // Atomic because the reader's thread counts while the test's thread polls the value.
        std::atomic<int> offered{0};
        const WirelessListener::Accept strongOnly = [&offered](const PacketData &, Radio::RadioType,
                                                               int rssi) {
            ++offered;
            // Lets -40 through and holds back -70.
            return rssi > -60;
        };
        QFuture<std::vector<ListenedPacket>> waited = QtConcurrent::run(
                [&listener, &strongOnly] { return listener.waitForPackets(10000, strongOnly, 1); });
        // Weak packets until the reader has looked at one, then a strong one.
        QTRY_VERIFY((emit listener.hostDevice().packetReceived(numbered(2), -70, Radio::MRF),
                     offered.load() > 0));
        // Sent only after the reader has looked at a packet, as one that arrives before the call
        // is not returned. The emit may repeat, yet a count of 1 keeps the result at one packet.
        QTRY_VERIFY((emit listener.hostDevice().packetReceived(numbered(3), -40, Radio::MRF),
                     waited.isFinished()));
        const std::vector<ListenedPacket> result = waited.result();
        QCOMPARE(result.size(), size_t(1));
        // Packet 1 at -50 would have passed the filter too, so its absence comes from its age and
        // not from its strength.
        QCOMPARE(result.front(), (ListenedPacket{numbered(3), Radio::MRF, -40}));
    }

    void countDecidesWhenTheReadEnds_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("atOnce");
        QTest::addRow("none wanted") << 0 << true;
        QTest::addRow("no limit") << -1 << false;
    }

    void countDecidesWhenTheReadEnds()
    {
        QFETCH(int, count);
        QFETCH(bool, atOnce);
        WirelessListener listener;
        QElapsedTimer elapsed;
        // Started before the read, so the measured time cannot come out shorter than the read
        // itself.
        elapsed.start();
        QFuture<std::vector<ListenedPacket>> waited = QtConcurrent::run(
                [&listener, count] { return listener.waitForPackets(300, acceptAll, count); });
        int sent = 0;
        // Keeps new packets coming until the read ends, so that the unlimited read has something
        // to collect.
        QTRY_VERIFY((emit listener.hostDevice().packetReceived(numbered(++sent), -1, Radio::Raw),
                     waited.isFinished()));
        const std::vector<ListenedPacket> result = waited.result();
        if (atOnce) {
            QVERIFY(result.empty());
        } else {
            // Only the time ends an unlimited read, holding what it saw.
            QVERIFY(elapsed.elapsed() >= 300);
            QVERIFY(!result.empty());
        }
    }

    void dispatcherSharesOnePortPerDevice()
    {
        DispatcherFixture f;
        LoRaRadioConfig first;
        LoRaRadioConfig second = first;
        // Makes the two configurations unequal, so that config() tells which call's configuration
        // a port was made with.
        second.frequency = first.frequency + 1000;
        auto a = f.dispatcher.serialLoRaHostDevice(u"COM3#A1"_s, first);
        // The port name differs, but the part after # is the same, and that part decides here.
        auto b = f.dispatcher.serialLoRaHostDevice(u"COM7#A1"_s, second);
        QCOMPARE(a, b); // the same adapter serial number
        QCOMPARE(b->config(), first); // the second configuration is not applied
        auto bare = f.dispatcher.serialLoRaHostDevice(u"COM3"_s, first);
        QCOMPARE(bare, a); // no serial number asked: the port names decide

    }

    void dispatcherComparesSerialNumbersOnlyWhenAsked()
    {
        DispatcherFixture f;
        LoRaRadioConfig first;
        LoRaRadioConfig second = first;
        second.frequency = first.frequency + 1000;
        auto byName = f.dispatcher.serialLoRaHostDevice(u"COM3"_s, first);
        auto bySerial = f.dispatcher.serialLoRaHostDevice(u"COM3#A1"_s, first);
        QVERIFY(byName != bySerial); // the key COM3 names no serial number

        // An id without serial number matches a kept port by its port name.
        const auto byNameAgain = f.dispatcher.serialLoRaHostDevice(u"COM3"_s, second);
        // Two kept ports now go by the name COM3, one with a serial number and one without. Either
        // is a valid match, so the check does not depend on the order of the search.
        QVERIFY(byNameAgain == byName || byNameAgain == bySerial);
        QCOMPARE(f.dispatcher.serialLoRaHostDevice(u"COM3#A1"_s, second), bySerial);

        // Once every holder let go, the next call makes a new port with its configuration.
        auto lone = f.dispatcher.serialLoRaHostDevice(u"COM9"_s, first);
        // Watches the port without keeping it alive. That it expires right after reset() shows the
        // dispatcher holds no owning reference; with one, the next call would return the old port
        // with the first configuration.
        std::weak_ptr<SerialLoRaHostDevice> old = lone;
        lone.reset();
        QVERIFY(old.expired());
        auto again = f.dispatcher.serialLoRaHostDevice(u"COM9"_s, second);
        QCOMPARE(again->config(), second);
    }

    void rs485PortsMatchTheWholeId()
    {
        DispatcherFixture f;
        RS485RadioConfig config;
        auto plain = f.dispatcher.rs485HostDevice(u"COM3"_s, config);
        QCOMPARE(f.dispatcher.rs485HostDevice(u"COM3"_s, config), plain);
        auto withSerial = f.dispatcher.rs485HostDevice(u"COM3#A1"_s, config);
        QVERIFY(withSerial != plain);

        // The port's own signal carries packet and strength only; the dispatcher passes it on with
        // the radio type as third argument, which is what index 2 reads.
        QSignalSpy received(&f.dispatcher, &HostDevice::packetReceived);
        emit withSerial->packetReceived(numbered(5), -12);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().at(2).value<Radio::RadioType>(), Radio::RS485);
    }

    void stickFramesAreTaggedMrf()
    {
        DispatcherFixture f;
        ManualClock::ReleaseOnExit release{f.clock};
        auto stick = f.dispatcher.usbHostDevice(MRFRadioConfig());
        // Asking with another configuration still gives the same stick, as with the serial ports
        // above.
        QCOMPARE(f.dispatcher.usbHostDevice(MRFRadioConfig::blank()), stick);
        // The frame is delivered only once the stick is open, which may happen some time after the
        // call returns.
        QTRY_VERIFY(stick->isOpen());
        QSignalSpy received(&f.dispatcher, &HostDevice::packetReceived);
        const QByteArray frame = mrfReceivedFrame(QByteArray("\xff\xff", 2),
                                                  QByteArray("\xff\xff", 2), 30, 0);
        f.stick.deliverFrame(frame);
        QTRY_COMPARE(received.size(), 1);
        // The packet holds the frame whole, not just a payload cut out of it.
        QCOMPARE(received.first().at(0).value<PacketData>().data, frame);
        QCOMPARE(received.first().at(1).toInt(), -88);
        QCOMPARE(received.first().at(2).value<Radio::RadioType>(), Radio::MRF);
    }
};

TARVIK_TEST_MAIN(tst_WirelessListener)
#include "tst_wirelesslistener.moc"
