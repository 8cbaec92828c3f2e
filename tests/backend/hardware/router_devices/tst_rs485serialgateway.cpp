// The RS485 gateway on a serial port, driven over a pseudo-terminal with bus devices on
// the far end: addressed frames with their check, raw meter frames, the line settings,
// replies reaching the engine and the link following the port.
#include "hardware/router_devices/rs485/serial/rs485serialrouterdevice.h"

#include "../../devices/devicetestsupport.h"
#include "devices/hostdevicescontroller.h"
#include "devices/hostportfactory.h"
#include "hardware/host_devices/rs485hostdevice.h"
#include "hardware/host_devices/rs485portmanager.h"
#include "hardware/host_devices/serialpacket.h"
#include "hardware/host_devices/serialportid.h"
#include "recordinggateway.h"
#include "rs485buspeer.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using Type = Device::DeviceType;

namespace {

const QString busName = QStringLiteral("ttyBUS7");

class SerialParameters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString port MEMBER port NOTIFY changed)
    Q_PROPERTY(int address MEMBER address NOTIFY changed)
    Q_PROPERTY(int speed MEMBER speed NOTIFY changed)
    Q_PROPERTY(int replyWaitTime MEMBER replyWaitTime NOTIFY changed)
    Q_PROPERTY(int packetPartWaitTime MEMBER packetPartWaitTime NOTIFY changed)
    Q_PROPERTY(int dutyCycle MEMBER dutyCycle NOTIFY changed)
    Q_PROPERTY(int stopBits MEMBER stopBits NOTIFY changed)
    Q_PROPERTY(bool immediateRepeat MEMBER immediateRepeat NOTIFY changed)
    Q_PROPERTY(int pwmByte100 MEMBER pwmByte100 NOTIFY changed)
    Q_PROPERTY(int pwmByte80 MEMBER pwmByte80 NOTIFY changed)
    Q_PROPERTY(int pwmByte60 MEMBER pwmByte60 NOTIFY changed)
    Q_PROPERTY(int pwmByte40 MEMBER pwmByte40 NOTIFY changed)
    Q_PROPERTY(int pwmByte20 MEMBER pwmByte20 NOTIFY changed)
    Q_PROPERTY(int pwmByte0 MEMBER pwmByte0 NOTIFY changed)

public:
    QString port = busName;
    int address = 12288;
    int speed = 9600;
    int replyWaitTime = 50;
    int packetPartWaitTime = 2;
    int dutyCycle = 1;
    int stopBits = 0;
    bool immediateRepeat = true;
    int pwmByte100 = 255, pwmByte80 = 204, pwmByte60 = 153, pwmByte40 = 102, pwmByte20 = 51,
        pwmByte0 = 0;

signals:
    void changed();
};

// The server's RS485 host devices; the other kinds are not used here.
class SerialPortFactory final : public HostPortFactory
{
public:
    std::shared_ptr<HostDeviceBase<MRFRadioConfig>> createUsbStick() override { return nullptr; }
    std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> createLoRaModem(const QString &) override
    {
        return nullptr;
    }
    std::shared_ptr<HostDeviceBase<RS485RadioConfig>> createRS485HostDevice(
            RS485PortManager *manager, const QString &portId, const RS485RadioConfig &config) override
    {
        return std::make_shared<RS485HostDevice>(manager, portId, config);
    }
};

using RecordingSerialGateway = RecordingGateway<RS485SerialRouterDevice>;

} // namespace

class TestRS485SerialGateway : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addressedFramesWithCheck();
    void rawMeterFrames();
    void addressedReply();
    void requestsGoAheadOfOtherUsersOfTheLine();
    void lineSettingsFollowParameters();
    void withoutPortNothingWaits();

private:
    std::unique_ptr<RecordingSerialGateway> gateway(SerialParameters *parameters);

    std::unique_ptr<RS485BusPeer> bus;
    std::unique_ptr<FaultsRegister> faults;
    std::unique_ptr<RS485PortManager> manager;
    SerialPortFactory factory;
    std::unique_ptr<HostDevicesController> controller;
};

void TestRS485SerialGateway::init()
{
    registerRS485SerialRouterQmlType();
    bus = std::make_unique<RS485BusPeer>();
    QVERIFY(bus->isValid());
    SerialPortEnumerator::setLister([location = bus->systemLocation()] {
        return QList<SerialPortInfo>{{busName, location, QString()}};
    });
    faults = std::make_unique<FaultsRegister>();
    manager = std::make_unique<RS485PortManager>();
    controller = std::make_unique<HostDevicesController>(faults->journal, faults->storage, nullptr,
                                                         faults->faults, manager.get(), &factory);
}

void TestRS485SerialGateway::cleanup()
{
    controller.reset();
    manager.reset();
    faults.reset();
    SerialPortEnumerator::setLister({});
    bus.reset();
}

std::unique_ptr<RecordingSerialGateway> TestRS485SerialGateway::gateway(SerialParameters *parameters)
{
    auto device = std::make_unique<RecordingSerialGateway>();
    parameters->setParent(device.get());
    device->setPersistentData(parameters);
    device->init(controller.get(), &faults->faults, {}, {}, QUrl("RS485Router.qml"),
                 QUuid::createUuid(), QUuid(), 1, Model::TypedValue::fromInteger(0), QUuid());
    return device;
}

void TestRS485SerialGateway::addressedFramesWithCheck()
{
    auto device = gateway(new SerialParameters);
    QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
    QCOMPARE(device->name(), QStringLiteral("RS485 (%1)").arg(busName));
    const QUuid lamp = device->attach(Type::Lamp, 0x1234);
    device->setLampPower(lamp, 50);

    const QByteArray level = appendCrc16(QByteArray::fromHex("3000123400027f"));
    // Generous: on a loaded machine the pseudo-terminal and the port thread are slow.
    QTRY_VERIFY_WITH_TIMEOUT(bus->frameCount() >= 4, 60000);
    // The level goes out with its immediate repeat, back to back. A loaded machine may see the
    // gateway send it again later, as it does when a device's answer is late, so only the
    // first two copies are held to this.
    const QList<BusFrame> frames = bus->frames();
    const auto first = std::find_if(frames.begin(), frames.end(),
                                    [&level](const BusFrame &frame) { return frame.bytes == level; });
    QVERIFY2(first != frames.end(), "the level was never sent");
    QVERIFY2(std::next(first) != frames.end() && std::next(first)->bytes == level,
             "the level was not repeated at once");
    QVERIFY(bus->received(appendCrc16(QByteArray::fromHex("30001234" "00edff"))));
}

void TestRS485SerialGateway::rawMeterFrames()
{
    auto device = gateway(new SerialParameters);
    QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
    MRFRouterRequest request(0);
    request.tag = MRFRouterRequest::TagMercury;
    request.payload = QByteArray::fromHex("0508000102");
    const QByteArray reply = QByteArray::fromHex("05aabbccdd");
    bus->setReply(request.payload, {reply});
    device->enqueue(request);

    QTRY_VERIFY_WITH_TIMEOUT(!device->received.isEmpty(), 10000);
    QCOMPARE(bus->frames().constFirst().bytes, request.payload);
    QCOMPARE(device->received.constFirst().data, reply);
    const auto match = device->matchesReply(device->received.constFirst());
    QVERIFY(match);
    QCOMPARE(match->address, quint16(0));
    QCOMPARE(match->payload, reply);
    QTRY_VERIFY(device->inFlight.empty());
}

void TestRS485SerialGateway::addressedReply()
{
    auto *parameters = new SerialParameters;
    parameters->replyWaitTime = 1000;
    auto device = gateway(parameters);
    QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
    MRFRouterRequest request(0x0101);
    request.tag = MRFRouterRequest::TagPoll;
    request.payload = QByteArray::fromHex("0a");
    const QByteArray sent = RS485RouterDeviceBase::buildPacket(request, QByteArray::fromHex("3000")).data;
    const QByteArray reply = appendCrc16(QByteArray::fromHex("0101300000" "0a1122"));
    // A pause inside the reply far beyond the part wait and far within the reply window,
    // as a late-scheduled port thread sees it: the checked frame arrives whole.
    bus->setReply(sent, {reply.left(4), reply.mid(4)}, 40);
    device->enqueue(request);

    QTRY_VERIFY_WITH_TIMEOUT(!device->received.isEmpty(), 10000);
    QCOMPARE(device->received.constFirst().data, reply);
    const auto match = device->matchesReply(device->received.constFirst());
    QVERIFY(match);
    QCOMPARE(match->address, quint16(0x0101));
    QCOMPARE(match->payload, QByteArray::fromHex("0a1122"));
}

void TestRS485SerialGateway::requestsGoAheadOfOtherUsersOfTheLine()
{
    auto device = gateway(new SerialParameters);
    QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
    // Another user of the same line, whose unanswered packet keeps the line busy.
    RS485RadioConfig slow;
    // Long enough that the gateway's request surely reaches the line while it is busy,
    // even on a loaded machine.
    slow.replyWaitTime = 8000;
    slow.dutyCycle = RadioDutyCycle::Duty100;
    RS485HostDevice other(manager.get(), busName, slow);
    QTRY_VERIFY(other.isOpen());
    QVERIFY(other.enqueue(PacketData(QUuid::createUuid(), "busy", true), slow));
    QTRY_COMPARE(bus->frameCount(), 1);
    QVERIFY(other.enqueue(PacketData(QUuid::createUuid(), "waiting", false), slow));

    MRFRouterRequest request(0x0202);
    request.tag = MRFRouterRequest::TagLampLevel;
    request.payload = QByteArray::fromHex("027f");
    device->enqueue(request);
    // The gateway sends again while no reply comes, and every copy goes ahead of the other
    // user's waiting packet.
    const QByteArray packet =
            RS485RouterDeviceBase::buildPacket(request, QByteArray::fromHex("3000")).data;
    QTRY_VERIFY_WITH_TIMEOUT(bus->line().endsWith("waiting"), 60000);
    QByteArray sent = bus->line();
    QVERIFY(sent.startsWith("busy" + packet));
    sent = sent.mid(4);
    sent.chop(7);
    QCOMPARE(sent.size() % packet.size(), 0);
    QCOMPARE(sent, packet.repeated(sent.size() / packet.size()));
}

void TestRS485SerialGateway::lineSettingsFollowParameters()
{
    auto *parameters = new SerialParameters;
    parameters->speed = 19200;
    parameters->stopBits = 2;
    auto device = gateway(parameters);
    QTRY_VERIFY_WITH_TIMEOUT(device->isConnected(), 10000);
    QCOMPARE(device->lineSettings().speed, quint32(19200));
    // Four characters of 8N2 (10 bit periods as the port counts them) at 19200 baud, rounded up.
    QCOMPARE(device->lineSettings().delayAfterReceive, quint32(3));
    const QUuid lamp = device->attach(Type::Lamp, 0x0007);
    device->setLampPower(lamp, 100);
    QTRY_VERIFY_WITH_TIMEOUT(bus->frameCount() > 0, 10000);
    const PeerLineSettings line = bus->frames().constFirst().line;
    QCOMPARE(line.baudRate, 19200);
    QCOMPARE(line.dataBits, 8);
    QCOMPARE(line.parity, 'N');
    QCOMPARE(line.stopBits, 2);
}

void TestRS485SerialGateway::withoutPortNothingWaits()
{
    auto *parameters = new SerialParameters;
    parameters->port = QStringLiteral("ttyNOWHERE");
    auto device = gateway(parameters);
    QTest::qWait(100);
    QVERIFY(!device->isConnected());
    QCOMPARE(device->currentFault().errorCode, Model::Fault::FaultCommunication);
    // A request that reaches the transport now completes at once.
    MRFRouterRequest request(1);
    device->inFlight.push_back(request);
    device->transmit(request);
    QVERIFY(device->inFlight.empty());

    RS485SerialRouterDevice unconfigured;
    QCOMPARE(unconfigured.name(), QStringLiteral("RS485 (None)"));
}

QTEST_GUILESS_MAIN(TestRS485SerialGateway)
#include "tst_rs485serialgateway.moc"
