#include "hardware/host_devices/rs485portmanager.h"
#include "hardware/host_devices/seriallorahostdevice.h"

#include "hostdevicerecorder.h"
#include "clocksteps.h"
#include "loramodempeer.h"
#include "manualclock.h"
#include "rs485buspeer.h"
#include "tarviktest.h"

#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString modemName = u"ttyUSB7"_s;

// The settings a LoRa gateway runs with by default.
LoRaRadioConfig gatewayConfig()
{
    LoRaRadioConfig config;
    config.frequency = 434000000;
    config.power = 20;
    config.bandwidth = 7;
    config.spreadingFactor = 7;
    config.codingRate = 1;
    config.preambleLength = 8;
    return config;
}

// A serial radio frame: source, destination, payload.
QByteArray frameTo(const char *destinationHex, const char *payloadHex = "a1b2")
{
    return QByteArray::fromHex("0102") + QByteArray::fromHex(destinationHex)
            + QByteArray::fromHex(payloadHex);
}

// A modem on a pseudo-terminal, listed under a name, and a LoRa port searching for it
// on a clock the test moves.
struct ModemFixture
{
    explicit ModemFixture(const QString &manualPort = {},
                          const QList<SerialPortInfo> &otherPorts = {})
    {
        ports.set(QList<SerialPortInfo>{{modemName, modem.systemLocation(), {}}} + otherPorts);
        device = std::make_unique<SerialLoRaHostDevice>(manualPort, nullptr, clock);
        events = std::make_unique<HostDeviceRecorder>(device.get());
    }
    ~ModemFixture()
    {
        clock.release();
        events.reset();
        device.reset();
    }

    // Opens with the gateway's settings; true once the modem has them.
    bool openWithGatewaySettings()
    {
        device->setConfig(gatewayConfig());
        return QTest::qWaitFor([this] {
            return device->isOpen() && modem.setRfLines().contains(expectedSetRf());
        });
    }
    static QByteArray expectedSetRf()
    {
        return "SETRF FREQ=434000000;PWR=20;BW=7;SF=7;CR=1;PRL=8;MODE=N;ADDR=EMPTY;\r\n";
    }
    // Lets one unanswered "TX[…]" attempt run out and the pause after it pass.
    bool failOneAttempt(const PacketData &packet)
    {
        clock.advance(std::chrono::milliseconds(
                gatewayConfig().timeOnAirMs(quint64(packet.data.size())) + 2000));
        if (!clock.settle(1))
            return false;
        clock.advance(100ms);
        return true;
    }

    LoRaModemPeer modem;
    TestPortList ports;
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0))};
    std::unique_ptr<SerialLoRaHostDevice> device;
    std::unique_ptr<HostDeviceRecorder> events;
};

} // namespace

class tst_SerialLoRaModem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void dialogueFindsConfiguresAndServesTheModem_data();
    void dialogueFindsConfiguresAndServesTheModem();
    void receivedReports_data();
    void receivedReports();
    void setRfIsWrittenOnlyWhenTheSettingsChange();
    void unconfirmedTransmissionIsRetried();
    void tenUnconfirmedAttemptsDropThePacketAndSearchAgain();
    void queueHoldsSixteenPackets();
    void frontPacketGoesNextAfterTheOneOnAir();
    void idleLinkCheckLeavesASilentModem();
    void vanishedModemIsReportedAfterTheDebounce();
    void confirmationWaitKeepsItsLengthAcrossClockSteps_data();
    void confirmationWaitKeepsItsLengthAcrossClockSteps();
    void detachDelayKeepsItsLengthAcrossClockSteps_data();
    void detachDelayKeepsItsLengthAcrossClockSteps();
    void searchSkipsPortsOfOtherHostPorts();
    void manualPortMustAnswerTheProbe();
};

void tst_SerialLoRaModem::initTestCase()
{
    registerHostDeviceMetaTypes();
}

void tst_SerialLoRaModem::dialogueFindsConfiguresAndServesTheModem_data()
{
    QTest::addColumn<int>("answerDelayMs");
    QTest::addRow("answer after the confirmation") << 20;
    // Read in one piece with "READY": the answer must not go with the confirmation.
    QTest::addRow("answer with the confirmation") << 0;
}

void tst_SerialLoRaModem::dialogueFindsConfiguresAndServesTheModem()
{
    QFETCH(int, answerDelayMs);
    ModemFixture f;
    QVERIFY(f.modem.isValid());
    QCOMPARE(f.device->name(), u"Serial LoRa ()"_s);

    // The port starts with the default settings until its creator sets the real ones.
    QTRY_VERIFY(f.device->isOpen());
    QCOMPARE(f.modem.commands().value(0), QByteArray("GETRF"));
    QTRY_COMPARE(f.events->attached, 1);
    QVERIFY(f.openWithGatewaySettings());
    QCOMPARE(f.modem.probeCount(), 2);
    QCOMPARE(f.device->name(), u"Serial LoRa (%1)"_s.arg(f.device->portName()));
    QVERIFY(!f.device->portName().isEmpty());

    // A request whose answer the modem hears shortly after confirming it.
    const QByteArray answer = frameTo("0030");
    f.modem.setReportAfterReady("RX[" + answer + "]RSSI=-61\r\n", answerDelayMs);
    const PacketData request(QUuid::createUuid(), frameTo("0102"));
    QVERIFY(f.device->enqueue(request, gatewayConfig()));
    QTRY_COMPARE(f.events->received.size(), 1);
    QCOMPARE(f.modem.transmissions(), QList<QByteArray>{request.data});
    QCOMPARE(f.events->sent, QList<PacketData>{request});
    QCOMPARE(f.events->received.at(0).packet, PacketData(request.id, answer));
    QCOMPARE(f.events->received.at(0).rssi, -61);

    // A request nobody answers times out after its listening window.
    const PacketData unanswered(QUuid::createUuid(), frameTo("0103"));
    QVERIFY(f.device->enqueue(unanswered, gatewayConfig()));
    QTRY_COMPARE(f.events->timedOut, QList<PacketData>{unanswered});
    QCOMPARE(f.events->sent.size(), 2);

    // The restart for the new settings found the modem again at once: no detach.
    f.clock.advance(3100ms);
    QTest::qWait(150);
    QCOMPARE(f.events->detached, 0);
    QCOMPARE(f.events->attached, 1);
}

void tst_SerialLoRaModem::receivedReports_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<bool>("promiscuous");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("rssi");

    const QByteArray own = frameTo("0030");
    const QByteArray other = frameTo("0031");
    QTest::addRow("signal strength") << "RX[" + own + "]RSSI=-87\r\n" << false << own << -87;
    QTest::addRow("no signal strength") << "RX[" + own + "]\r\n" << false << own << 0;
    QTest::addRow("no closing bracket") << "RX[" + own << false << own << 0;
    QTest::addRow("strength out of range")
            << "RX[" + own + "]RSSI=99999999999\r\n" << false << own << 0;
    QTest::addRow("other address") << "RX[" + other + "]RSSI=-50\r\n" << false << QByteArray()
                                   << 0;
    QTest::addRow("other address, promiscuous")
            << "RX[" + other + "]RSSI=-50\r\n" << true << other << -50;
}

void tst_SerialLoRaModem::receivedReports()
{
    QFETCH(QByteArray, report);
    QFETCH(bool, promiscuous);
    QFETCH(QByteArray, frame);
    QFETCH(int, rssi);

    ModemFixture f;
    LoRaRadioConfig config = gatewayConfig();
    config.promiscuous = promiscuous;
    f.device->setConfig(config);
    QTRY_VERIFY(f.device->isOpen() && f.modem.setRfLines().size() >= 1
                && f.modem.setRfLines().constLast() == ModemFixture::expectedSetRf());
    // Once a packet went out the port is listening between packets.
    QVERIFY(f.device->enqueue(PacketData(QUuid::createUuid(), "sync", false), config));
    QTRY_COMPARE(f.events->sent.size(), 1);

    QVERIFY(f.modem.write(report));
    // A report for this modem after it shows that the one before was judged; the
    // silence between them keeps the two reports apart.
    const QByteArray marker = frameTo("0030", "ffff");
    QTest::qWait(30);
    QVERIFY(f.modem.receive(marker, "RSSI=-1\r\n"));
    QTRY_VERIFY(!f.events->received.isEmpty()
                && f.events->received.constLast().packet.data == marker);

    QList<ReceivedPacket> received = f.events->received;
    received.removeLast();
    QCOMPARE(received.size(), frame.isEmpty() ? 0 : 1);
    if (!frame.isEmpty()) {
        QCOMPARE(received.at(0).packet.data, frame);
        QCOMPARE(received.at(0).rssi, rssi);
    }
}

void tst_SerialLoRaModem::setRfIsWrittenOnlyWhenTheSettingsChange()
{
    ModemFixture f;
    QVERIFY(f.openWithGatewaySettings());
    const int linesBefore = int(f.modem.setRfLines().size());

    LoRaRadioConfig moved = gatewayConfig();
    moved.frequency = 868000000;
    QVERIFY(f.device->enqueue(PacketData(QUuid::createUuid(), "same", false), gatewayConfig()));
    QVERIFY(f.device->enqueue(PacketData(QUuid::createUuid(), "moved", false), moved));
    QVERIFY(f.device->enqueue(PacketData(QUuid::createUuid(), "again", false), moved));
    QTRY_COMPARE(f.events->sent.size(), 3);

    QList<QByteArray> commands = f.modem.commands();
    commands = commands.mid(commands.indexOf(QByteArray("TX[same]")));
    QCOMPARE(commands,
             (QList<QByteArray>{"TX[same]", moved.toSetRfCommand(), "TX[moved]", "TX[again]"}));
    QCOMPARE(f.modem.setRfLines().size(), linesBefore + 1);
}

void tst_SerialLoRaModem::unconfirmedTransmissionIsRetried()
{
    ModemFixture f;
    QVERIFY(f.openWithGatewaySettings());
    f.modem.setUnansweredTransmissions(2);

    const PacketData packet(QUuid::createUuid(), frameTo("0102"), false);
    QVERIFY(f.device->enqueue(packet, gatewayConfig()));
    QTRY_COMPARE(f.modem.transmissions().size(), 1);
    QVERIFY(f.failOneAttempt(packet));
    QTRY_COMPARE(f.modem.transmissions().size(), 2);
    QVERIFY(f.events->sent.isEmpty());
    QVERIFY(f.failOneAttempt(packet));
    QTRY_COMPARE(f.events->sent, QList<PacketData>{packet});
    QCOMPARE(f.modem.transmissions(), QList<QByteArray>(3, packet.data));
    QVERIFY(f.device->isOpen());
}

void tst_SerialLoRaModem::tenUnconfirmedAttemptsDropThePacketAndSearchAgain()
{
    ModemFixture f;
    QVERIFY(f.openWithGatewaySettings());
    const int probesBefore = f.modem.probeCount();
    f.modem.setUnansweredTransmissions(10);

    const PacketData packet(QUuid::createUuid(), frameTo("0102"));
    QVERIFY(f.device->enqueue(packet, gatewayConfig()));
    for (int attempt = 1; attempt <= 10; ++attempt) {
        QTRY_COMPARE(f.modem.transmissions().size(), attempt);
        QVERIFY(f.failOneAttempt(packet));
    }
    // The run ended and the next one searched and configured the modem afresh.
    QTRY_COMPARE(f.modem.probeCount(), probesBefore + 1);
    QTRY_VERIFY(f.device->isOpen());
    QTRY_COMPARE(f.modem.setRfLines().constLast(), ModemFixture::expectedSetRf());
    QVERIFY(f.events->sent.isEmpty());
    QCOMPARE(f.modem.transmissions().size(), 10);

    // Found again within 3 s: the restart stays invisible.
    f.clock.advance(3100ms);
    QTest::qWait(150);
    QCOMPARE(f.events->detached, 0);
}

void tst_SerialLoRaModem::queueHoldsSixteenPackets()
{
    ModemFixture f;
    QVERIFY(!f.device->enqueue(PacketData(QUuid::createUuid(), "early"), gatewayConfig()));
    QVERIFY(f.openWithGatewaySettings());
    // The first packet stays queued while the modem leaves it unconfirmed.
    f.modem.setUnansweredTransmissions(100);
    QVERIFY(f.device->enqueue(PacketData(QUuid::createUuid(), "first"), gatewayConfig()));
    QTRY_COMPARE(f.modem.transmissions().size(), 1);
    for (int i = 2; i <= SerialLoRaHostDevice::maximumQueued; ++i)
        QVERIFY(f.device->enqueue(PacketData(QUuid::createUuid(), "more"), gatewayConfig()));
    QVERIFY(!f.device->enqueue(PacketData(QUuid::createUuid(), "too many"), gatewayConfig()));
}

void tst_SerialLoRaModem::frontPacketGoesNextAfterTheOneOnAir()
{
    ModemFixture f;
    QVERIFY(!f.device->enqueueFront(PacketData(QUuid::createUuid(), "early"), gatewayConfig()));
    QVERIFY(f.openWithGatewaySettings());
    // The first packet stays on the air (queued) while its first attempt goes unconfirmed.
    f.modem.setUnansweredTransmissions(1);
    const PacketData onAir(QUuid::createUuid(), frameTo("0101"), false);
    QVERIFY(f.device->enqueue(onAir, gatewayConfig()));
    QTRY_COMPARE(f.modem.transmissions().size(), 1);
    const PacketData later(QUuid::createUuid(), frameTo("0202"), false);
    const PacketData urgent(QUuid::createUuid(), frameTo("0303"), false);
    QVERIFY(f.device->enqueue(later, gatewayConfig()));
    QVERIFY(f.device->enqueueFront(urgent, gatewayConfig()));

    QVERIFY(f.failOneAttempt(onAir));
    QTRY_COMPARE(f.events->sent.size(), 3);
    QCOMPARE(f.events->sent, (QList<PacketData>{onAir, urgent, later}));
    QCOMPARE(f.modem.transmissions(),
             (QList<QByteArray>{onAir.data, onAir.data, urgent.data, later.data}));
}

void tst_SerialLoRaModem::idleLinkCheckLeavesASilentModem()
{
    ModemFixture f;
    // With the default settings every idle pass is short, so the check comes soon.
    QTRY_VERIFY(f.device->isOpen());
    QTRY_COMPARE(f.modem.probeCount(), 2);
    QVERIFY(f.device->isOpen());

    f.modem.setAnswersProbe(false);
    QTRY_COMPARE(f.modem.probeCount(), 3);
    f.clock.advance(1000ms);
    QTRY_VERIFY(!f.device->isOpen());
}

void tst_SerialLoRaModem::vanishedModemIsReportedAfterTheDebounce()
{
    ModemFixture f;
    QVERIFY(f.openWithGatewaySettings());
    QTRY_COMPARE(f.events->attached, 1);
    // The modem is in the middle of a transmission that it will never confirm.
    f.modem.setUnansweredTransmissions(100);
    const PacketData packet(QUuid::createUuid(), frameTo("0102"));
    QVERIFY(f.device->enqueue(packet, gatewayConfig()));
    QTRY_COMPARE(f.modem.transmissions().size(), 1);

    int detachStarts = 0;
    QObject context;
    // Queued after the port's own handler, so it counts once the delay has started.
    connect(f.device.get(), &SerialLoRaHostDevice::startDetach, &context,
            [&detachStarts] { ++detachStarts; });
    f.ports.set({});
    f.modem.vanish();
    // Left at once, without waiting out the answer time on the clock.
    QTRY_VERIFY(!f.device->isOpen());
    QTRY_COMPARE(detachStarts, 1);
    QVERIFY(!f.device->enqueue(packet, gatewayConfig()));
    QCOMPARE(f.device->name(), u"Serial LoRa ()"_s);

    f.clock.advance(2900ms);
    QTest::qWait(150);
    QCOMPARE(f.events->detached, 0);
    f.clock.advance(200ms);
    QTRY_COMPARE(f.events->detached, 1);
}

void tst_SerialLoRaModem::confirmationWaitKeepsItsLengthAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    ClockSteps::addRows("READY awaited");
}

void tst_SerialLoRaModem::confirmationWaitKeepsItsLengthAcrossClockSteps()
{
    // The wait for a transmission's "READY" is counted on the monotonic clock: setting the
    // station's clock forward does not cut it short, nor does setting it back stretch it.
    QFETCH(int, stepSeconds);
    ModemFixture f;
    QVERIFY(f.openWithGatewaySettings());
    f.modem.setUnansweredTransmissions(1);
    const PacketData packet(QUuid::createUuid(), frameTo("0102"), false);
    QVERIFY(f.device->enqueue(packet, gatewayConfig()));
    QTRY_COMPARE_WITH_TIMEOUT(f.modem.transmissions().size(), 1, 10000);
    f.clock.set(f.clock.now().addSecs(stepSeconds));
    if (stepSeconds > 0) {
        // No time has passed: the attempt still waits and takes a late confirmation.
        QVERIFY(f.modem.write("READY\r\n"));
    } else {
        // The whole wait has passed: the attempt is given up and the next one confirmed.
        QVERIFY(f.failOneAttempt(packet));
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.events->sent, QList<PacketData>{packet}, 10000);
    QCOMPARE(f.modem.transmissions().size(), stepSeconds > 0 ? 1 : 2);
}

void tst_SerialLoRaModem::detachDelayKeepsItsLengthAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    ClockSteps::addRows("modem gone");
}

void tst_SerialLoRaModem::detachDelayKeepsItsLengthAcrossClockSteps()
{
    QFETCH(int, stepSeconds);
    ModemFixture f;
    QVERIFY(f.openWithGatewaySettings());
    QTRY_COMPARE_WITH_TIMEOUT(f.events->attached, 1, 10000);
    auto *timer = f.device->findChild<QTimer *>(u"detachTimer"_s);
    QVERIFY(timer);
    f.ports.set({});
    f.modem.vanish();
    // The delay has started once its timer runs.
    QTRY_VERIFY_WITH_TIMEOUT(timer->isActive(), 10000);
    // The test runs the timer's turns itself.
    const auto detachedAfterTurn = [&] {
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
        return f.events->detached;
    };
    f.clock.set(f.clock.now().addSecs(stepSeconds));
    QCOMPARE(detachedAfterTurn(), 0);
    f.clock.advance(2999ms);
    QCOMPARE(detachedAfterTurn(), 0);
    f.clock.advance(1ms);
    QCOMPARE(detachedAfterTurn(), 1);
}

void tst_SerialLoRaModem::searchSkipsPortsOfOtherHostPorts()
{
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    RS485BusPeer bus;
    LoRaModemPeer modem;
    TestPortList ports;
    // The bus's port is missing when its worker looks, so the worker waits for it on the
    // clock: the port is the bus's, but not open.
    RS485PortManager manager(nullptr, clock);
    manager.acquirePort(u"ttyBUS0"_s, {});
    QVERIFY(clock.settle(1));
    ports.set({{u"ttyBUS0"_s, bus.systemLocation(), {}},
               {modemName, modem.systemLocation(), {}}});

    {
        SerialLoRaHostDevice device({}, nullptr, clock);
        ManualClock::ReleaseOnExit release{clock};
        QTRY_VERIFY(device.isOpen());
        QCOMPARE(device.portName(), modem.systemLocation().mid(5));
        QCOMPARE(bus.frameCount(), 0);
    }
    QVERIFY(!bus.received("GETRF"));
}

void tst_SerialLoRaModem::manualPortMustAnswerTheProbe()
{
    // Another port answers, but only the named one may be used.
    LoRaModemPeer silent;
    silent.setAnswersProbe(false);
    ModemFixture f(u"ttyACM0#SN42"_s, {{u"ttyACM3"_s, silent.systemLocation(), u"SN42"_s}});
    QTRY_COMPARE(silent.probeCount(), 1);
    QVERIFY(!f.device->isOpen());

    // The adapter answers now; after the retry pause the port is found by its serial
    // number under its new name.
    silent.setAnswersProbe(true);
    f.clock.advance(1000ms); // the unanswered probe
    QVERIFY(f.clock.settle(1));
    f.clock.advance(1000ms); // the pause before the next search
    QTRY_VERIFY(f.device->isOpen());
    QCOMPARE(f.modem.probeCount(), 0);
    QCOMPARE(silent.setRfLines().size(), 1);
}

TARVIK_TEST_MAIN(tst_SerialLoRaModem)
#include "tst_serialloramodem.moc"
