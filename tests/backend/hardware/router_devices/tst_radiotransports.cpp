// The transports of the radio gateways over host ports that record what they are given:
// the USB stick gateway (radio settings, frames, reply flags, the shared stick, replies
// by address), the LoRa gateway (radio settings, frame body, per-packet reply lengths,
// time budget, group offset) and the RS485 frame, reply decoding, time budget and attach
// filter they share with the RS485 gateways.
#include "hardware/router_devices/lora/seriallorarouterdevice.h"
#include "hardware/router_devices/mrf/mrfusbrouterdevice.h"
#include "hardware/router_devices/rs485/serial/rs485serialrouterdevice.h"
#include "hardware/router_devices/rs485/tcp/rs485tcprouterdevice.h"

#include "../../devices/devicetestsupport.h"
#include "devices/hostdevicescontroller.h"
#include "devices/hostportfactory.h"
#include "hardware/host_devices/mrfpacket.h"
#include "hardware/host_devices/serialpacket.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Type = Device::DeviceType;

namespace {

// A host port that keeps what it is sent; open and accepting as the test sets it.
template<typename Config>
class RecordingPort final : public HostDeviceBase<Config>
{
public:
    // Keeps the settings passed with each packet, since a gateway may send with settings that
    // differ from the ones it stores.
    struct Sent
    {
        PacketData packet;
        Config config;
    };

    QString name() const override { return QStringLiteral("recording"); }
    bool isOpen() const override { return open; }
    bool sendAndWait(const PacketData &packet, const Config &config) override
    {
        // Records at once and waits for nothing, so tests that end up on this path do not block.
        return enqueue(packet, config);
    }
    bool enqueue(const PacketData &packet, const Config &config) override
    {
        // Returning false is how a port turns a packet down. The gateway then has to finish the
        // request itself, as no sent report will come.
        if (!open || refuse)
            return false;
        sent.append({packet, config});
        return true;
    }

    bool open = true;
    bool refuse = false;
    QList<Sent> sent;

protected:
    void applyConfig() override { }
};

class RecordingFactory final : public HostPortFactory
{
public:
    std::shared_ptr<HostDeviceBase<MRFRadioConfig>> createUsbStick() override
    {
        // The caller gets the owning pointer and the factory keeps a weak one, so the port lives
        // as long as its users hold it and the tests do not prolong its life unnoticed.
        auto port = std::make_shared<RecordingPort<MRFRadioConfig>>();
        // Set before the port is handed out, so the gateway finds the intended link state from its
        // first look.
        port->open = portsOpen;
        stick = port;
        return port;
    }
    std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> createLoRaModem(const QString &portId) override
    {
        // Notes each requested port id, which shows both how often a modem was asked for and under
        // what name.
        modemPorts << portId;
        auto port = std::make_shared<RecordingPort<LoRaRadioConfig>>();
        port->open = portsOpen;
        modem = port;
        return port;
    }
    std::shared_ptr<HostDeviceBase<RS485RadioConfig>> createRS485HostDevice(
            RS485PortManager *, const QString &, const RS485RadioConfig &) override
    {
        // No port is provided for RS485: those tests work on frames, settings and routing alone.
        return nullptr;
    }

    // Read when a port is created, so a test has to change it before building its gateway; later
    // changes go through the port's own flag.
    bool portsOpen = true;
    std::weak_ptr<RecordingPort<MRFRadioConfig>> stick;
    std::weak_ptr<RecordingPort<LoRaRadioConfig>> modem;
    QStringList modemPorts;
};

// Pieces of the gateways that the tests reach into.
template<typename Gateway>
class Open : public Gateway
{
public:
    using Gateway::inFlight;
};

QVariantMap pwmPoints()
{
    // Each point is its percentage of 255, for example 80 % gives 204. Distinct values make a
    // swapped pair visible in the resulting table.
    return {{"pwmByte100", 255}, {"pwmByte80", 204}, {"pwmByte60", 153},
            {"pwmByte40", 102},  {"pwmByte20", 51},  {"pwmByte0", 0}};
}

MRFRouterRequest requestWith(MRFRouterRequest::Tag tag, quint16 address = 0x1234,
                             const QByteArray &payload = QByteArray::fromHex("0280"))
{
    MRFRouterRequest request(address);
    request.tag = tag;
    request.payload = payload;
    return request;
}

// A frame as the stick receives it, from `from` to `to`.
QByteArray airFrame(quint16 from, quint16 to, const QByteArray &payload)
{
    MRFRadioConfig sender;
    sender.address = from;
    MRFPacket frame(sender, MRFPacket::Short);
    // The short address goes low byte first: 0x3000 becomes 00 30.
    frame.destMac = QByteArray(1, char(to & 0xFF)) + char(to >> 8);
    frame.payload = payload;
    // The air form is what a receiver hands up, as opposed to the bytes given to the stick for
    // sending, which fromSentBytes decodes elsewhere.
    return frame.toAirFrame();
}

} // namespace

class TestRadioTransports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void usbRadioSettings_data();
    void usbRadioSettings();
    void usbFramesAndReplyFlags_data();
    void usbFramesAndReplyFlags();
    void usbRepliesByAddress();
    void usbStickIsShared();
    void usbLinkFollowsStick();
    void usbRefusedPacketCompletesAtOnce();

    void loraDefaults();
    void loraRadioSettings();
    void loraFramesAndReplyLengths_data();
    void loraFramesAndReplyLengths();
    void loraReplies();
    void loraGroupOffset_data();
    void loraGroupOffset();

    void rs485TimeBudget_data();
    void rs485TimeBudget();
    void rs485Frames();
    void rs485Replies();
    void rs485AttachFilter();
    void registeredForQml_data();
    void registeredForQml();

private:
    // Builds a gateway wired to the recording ports and configured with the given parameters.
    // Being a template outside the slots section, it is not run as a test.
    template<typename Gateway>
    std::unique_ptr<Open<Gateway>> gateway(const QVariantMap &parameters);

    // The controller is built on the register and the factory, so it is declared last: members are
    // destroyed in reverse order and it goes first.
    std::unique_ptr<FaultsRegister> faults;
    RecordingFactory factory;
    std::unique_ptr<HostDevicesController> controller;
};

void TestRadioTransports::init()
{
    registerMRFUSBRouterQmlType();
    registerSerialLoRaRouterQmlType();
    // Clears what the previous test left: the port list, the weak pointers and portsOpen, which
    // one test turns off. The object stays at the same address, so the pointer given to the
    // controller below is good for the whole test.
    factory = RecordingFactory();
    faults = std::make_unique<FaultsRegister>();
    controller = std::make_unique<HostDevicesController>(faults->journal, faults->storage, nullptr,
                                                         faults->faults, nullptr, &factory);
}

void TestRadioTransports::cleanup()
{
    // Reverse of the order in init, because the controller refers to parts of the fault register.
    controller.reset();
    faults.reset();
}

template<typename Gateway>
std::unique_ptr<Open<Gateway>> TestRadioTransports::gateway(const QVariantMap &parameters)
{
    auto device = std::make_unique<Open<Gateway>>();
    // Comes before configure because it hands over the controller, which is the gateway's way to
    // the recording factory.
    device->init(controller.get(), &faults->faults, {}, {}, QUrl("Gateway.qml"),
                 QUuid::createUuid(), QUuid(), 1, Model::TypedValue::fromInteger(0), QUuid());
    device->configure(parameters);
    return device;
}

void TestRadioTransports::usbRadioSettings_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("pan");
    QTest::addColumn<int>("dutyCycle");

    // 12288 is 0x3000, the gateway's own address when none is set.
    QTest::newRow("nothing set") << QVariantMap{} << 12288 << 15 << 0 << 0;
    QTest::newRow("all set") << QVariantMap{{"address", 4660}, {"channel", 20}, {"pan", 7}, {"dutyCycle", 4}}
                             << 4660 << 20 << 7 << 4;
}

void TestRadioTransports::usbRadioSettings()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, address);
    QFETCH(int, channel);
    QFETCH(int, pan);
    QFETCH(int, dutyCycle);

    const MRFRadioConfig config = MRFUSBRouterDevice::radioConfig(parameters);
    QCOMPARE(int(config.address), address);
    QCOMPARE(int(config.channel), channel);
    QCOMPARE(int(config.pan), pan);
    QCOMPARE(int(config.dutyCycle), dutyCycle);
    // The long address is not taken from the parameters and keeps its default in both rows.
    QCOMPARE(config.mac, MRFRadioConfig().mac);

    // The power table: a missing point is byte 0.
    QVariantMap points = pwmPoints();
    // With the top point missing, the table still has six entries and the one for 100 % becomes 0
    // instead of being left out.
    points.remove("pwmByte100");
    auto device = gateway<MRFUSBRouterDevice>(points);
    const TarvikRouterDeviceBase::PowerTable expected{{0, 0},    {20, 51},  {40, 102},
                                                      {60, 153}, {80, 204}, {100, 0}};
    QCOMPARE(device->currentPowerTable(), expected);
    QVERIFY(device->immediateRepeat());
}

void TestRadioTransports::usbFramesAndReplyFlags_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("replyExpected");

    // Commands to lamps and switches are sent without expecting an answer, while polls and meter
    // requests expect one.
    QTest::newRow("lamp level") << int(MRFRouterRequest::TagLampLevel) << false;
    QTest::newRow("group assignment") << int(MRFRouterRequest::TagGroupAssignRepeat) << false;
    QTest::newRow("switch") << int(MRFRouterRequest::TagSwitch) << false;
    QTest::newRow("mercury meter") << int(MRFRouterRequest::TagMercury) << true;
    QTest::newRow("lamp poll") << int(MRFRouterRequest::TagLampPoll) << true;
    QTest::newRow("default") << int(MRFRouterRequest::TagDefault) << true;
    // A tag past the known ones is treated as expecting a reply, the same as the default tag.
    QTest::newRow("beyond the table") << 40 << true;
}

void TestRadioTransports::usbFramesAndReplyFlags()
{
    QFETCH(int, tag);
    QFETCH(bool, replyExpected);

    // The pan has two different bytes so that their order shows in the frame: 0x0102 appears as 02
    // 01, just as destination 0x1234 appears as 34 12.
    auto device = gateway<MRFUSBRouterDevice>({{"address", 12288}, {"pan", 0x0102}});
    const MRFRouterRequest request = requestWith(MRFRouterRequest::Tag(tag));
    device->transmit(request);
    auto stick = factory.stick.lock();
    QVERIFY(stick);
    QCOMPARE(stick->sent.size(), 1);
    const PacketData &packet = stick->sent.front().packet;
    // The packet carries the request's uid; a later sent report can be matched to the request only
    // through it.
    QCOMPARE(packet.id, request.uid);
    QCOMPARE(packet.replyExpected, replyExpected);
    const MRFPacket frame = MRFPacket::fromSentBytes(packet.data);
    QCOMPARE(frame.addressMode, MRFPacket::Short);
    QCOMPARE(frame.destMac, QByteArray::fromHex("3412"));
    QCOMPARE(frame.srcMac, QByteArray::fromHex("0030"));
    QCOMPARE(frame.srcPan, QByteArray::fromHex("0201"));
    QCOMPARE(frame.destPan, QByteArray::fromHex("0201"));
    QCOMPARE(frame.payload, request.payload);
    QCOMPARE(device->timeBudgetMs(request), 1600);
}

void TestRadioTransports::usbRepliesByAddress()
{
    auto device = gateway<MRFUSBRouterDevice>({{"address", 12288}});
    // Addressed to the gateway's own 0x3000, so it is accepted, and the result names the sender
    // 0x1234. The literal works as a payload because it has no zero byte, where the conversion
    // would stop.
    const auto own = device->matchesReply(PacketData({}, airFrame(0x1234, 0x3000, "\x06\x01")));
    QVERIFY(own);
    QCOMPARE(own->address, quint16(0x1234));
    QCOMPARE(own->payload, QByteArray("\x06\x01"));
    // The same frame for 0x3001 belongs to another gateway and is passed over.
    QVERIFY(!device->matchesReply(PacketData({}, airFrame(0x1234, 0x3001, "\x06\x01"))));
    // Two bytes cannot hold a frame; such input gives no reply rather than a wrong one.
    QVERIFY(!device->matchesReply(PacketData({}, QByteArray::fromHex("0102"))));
}

void TestRadioTransports::usbStickIsShared()
{
    // The first gateway to ask gets the stick opened on channel 20. The second gets the same
    // stick, and its channel 25 does not retune it.
    auto first = gateway<MRFUSBRouterDevice>({{"channel", 20}});
    auto second = gateway<MRFUSBRouterDevice>({{"channel", 25}});
    auto stick = factory.stick.lock();
    QVERIFY(stick);
    // The stick keeps the settings it runs with.
    QCOMPARE(int(stick->config().channel), 20);
    second->configure({{"channel", 11}});
    // Still the same object: a second createUsbStick call would have replaced the factory's weak
    // pointer.
    QCOMPARE(factory.stick.lock(), stick);
    QCOMPARE(int(stick->config().channel), 20);
    // The gateway stores its new channel 11 while the stick stays on 20, so the two can differ for
    // as long as the stick is shared.
    QCOMPARE(int(second->currentRadioConfig().channel), 11);
}

void TestRadioTransports::usbLinkFollowsStick()
{
    // Has to precede the gateway, as the port takes this value when it is created.
    factory.portsOpen = false;
    auto device = gateway<MRFUSBRouterDevice>({});
    QVERIFY(!device->isConnected());
    QCOMPARE(device->currentFault().errorCode, Model::Fault::FaultCommunication);
    QSignalSpy up(device.get(), &RouterDeviceBase::connected);

    auto stick = factory.stick.lock();
    // The flag goes first because setting it emits nothing, and the gateway may ask isOpen on
    // hearing deviceAttached.
    stick->open = true;
    emit stick->deviceAttached(stick.get());
    // Waits with the event loop running, since the news does not have to arrive within the emit.
    QTRY_COMPARE(up.size(), 1);
    QVERIFY(device->isConnected());
    QCOMPARE(device->currentFault().errorCode, Model::Fault::FaultNone);

    // Replies arrive as queued calls and are decoded by the engine.
    QSignalSpy rssi(device.get(), &RouterDeviceBase::rssiChanged);
    Model::DeviceDescriptor lamp;
    lamp.uid = QUuid::createUuid();
    lamp.address = Model::TypedValue::fromInteger(0x1234);
    device->attachDevice(int(Type::Lamp), lamp);
    // Drops anything reported while the lamp was being attached, so what follows comes from the
    // packet alone.
    rssi.clear();
    // The payload comes from hex because it ends in a zero byte, which a plain string literal
    // would lose.
    emit stick->packetReceived(PacketData({}, airFrame(0x1234, 0x3000, QByteArray::fromHex("0700"))), -55);
    QTRY_VERIFY(!rssi.isEmpty());
    QCOMPARE(rssi.constLast().at(1).toInt(), -55);
}

void TestRadioTransports::usbRefusedPacketCompletesAtOnce()
{
    auto device = gateway<MRFUSBRouterDevice>({});
    auto stick = factory.stick.lock();
    stick->refuse = true;
    const MRFRouterRequest request = requestWith(MRFRouterRequest::TagPoll);
    // Put in flight by hand so that transmit can be called without the queue, as if the request
    // were the current head.
    device->inFlight.push_back(request);
    device->transmit(request);
    // A refused packet will never be reported as sent, so the gateway reports it itself. Without
    // that the request would stay in flight until its 1600 ms budget ran out, and be repeated.
    QVERIFY(device->inFlight.empty());
}

void TestRadioTransports::loraDefaults()
{
    auto device = gateway<SerialLoRaRouterDevice>({});
    QCOMPARE(device->name(), QStringLiteral("LoRa Router (AUTO)"));
    // One modem was asked for, with an empty port id; the same missing setting shows as AUTO in
    // the name.
    QCOMPARE(factory.modemPorts, QStringList{QString()});
    QVERIFY(device->isConnected());
    const LoRaRadioConfig config = device->currentRadioConfig();
    QCOMPARE(config.frequency, quint64(434'000'000));
    QCOMPARE(config.power, quint32(20));
    QCOMPARE(config.bandwidth, quint32(7));
    QCOMPARE(config.spreadingFactor, quint32(8));
    QCOMPARE(config.codingRate, quint32(4));
    // Here the address is stored high byte first, 30 00, the opposite of the USB stick's frames.
    QCOMPARE(config.address, QByteArray::fromHex("3000"));
    QCOMPARE(config.maximumReplyLength, quint32(64));
    // The budget is sixteen times the time on air of a 64-byte packet, so it follows the radio
    // settings and grows with slower ones.
    QCOMPARE(device->timeBudgetMs(MRFRouterRequest()), int(16 * config.timeOnAirMs(64)));
    // Guards the line above, which would also hold if both sides came out as zero.
    QVERIFY(device->timeBudgetMs(MRFRouterRequest()) > 0);
    QCOMPARE(device->groupOffset(), quint8(1));
}

void TestRadioTransports::loraRadioSettings()
{
    // The bandwidth, spreading factor and coding rate parameters are not the radio values
    // themselves: 3 becomes 9, 6 becomes 12 and 0 becomes 1.
    auto device = gateway<SerialLoRaRouterDevice>({{"port", "ttyUSB3"}, {"frequency", 868.1},
                                                   {"bandwidth", 3}, {"spreadingFactor", 6},
                                                   {"codingRate", 0}, {"address", 4660}});
    QCOMPARE(device->name(), QStringLiteral("LoRa Router (ttyUSB3)"));
    QCOMPARE(factory.modemPorts, QStringList{"ttyUSB3"});
    const LoRaRadioConfig config = device->currentRadioConfig();
    // The setting is in MHz with a fraction and has to arrive as a whole number of Hz, with
    // nothing lost in the conversion.
    QCOMPARE(config.frequency, quint64(868'100'000));
    QCOMPARE(config.bandwidth, quint32(9));
    QCOMPARE(config.spreadingFactor, quint32(12));
    QCOMPARE(config.codingRate, quint32(1));
    QCOMPARE(config.address, QByteArray::fromHex("1234"));
}

void TestRadioTransports::loraFramesAndReplyLengths_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("replyLength");
    QTest::addColumn<bool>("replyExpected");

    // The length is set even when no reply is expected, so lamp level and default share 16 and
    // differ only in the flag.
    QTest::newRow("lamp level") << 1 << 16 << false;
    QTest::newRow("default") << 0 << 16 << true;
    QTest::newRow("poll") << 3 << 24 << true;
    QTest::newRow("binary meter") << 8 << 64 << true;
    QTest::newRow("contactor") << 10 << 16 << false;
    QTest::newRow("dry contacts") << 17 << 48 << true;
    QTest::newRow("lamp poll") << 18 << 16 << true;
    // An unknown tag gets 64, the longest length in these rows and equal to the gateway's stored
    // default, so an unfamiliar reply is not cut short.
    QTest::newRow("beyond the table") << 33 << 64 << true;
}

void TestRadioTransports::loraFramesAndReplyLengths()
{
    QFETCH(int, tag);
    QFETCH(int, replyLength);
    QFETCH(bool, replyExpected);

    auto device = gateway<SerialLoRaRouterDevice>({{"address", 12288}});
    MRFRouterRequest request = requestWith(MRFRouterRequest::Tag(tag), 0x0A0B);
    request.prefix = 3;
    device->transmit(request);
    auto modem = factory.modem.lock();
    QVERIFY(modem);
    QCOMPARE(modem->sent.size(), 1);
    const auto &sent = modem->sent.front();
    // The body is the gateway's address 30 00, the destination 0a 0b, the prefix 03 and then the
    // payload, with no check bytes added.
    QCOMPARE(sent.packet.data, QByteArray::fromHex("30000a0b03") + request.payload);
    QCOMPARE(sent.packet.replyExpected, replyExpected);
    // The length is adjusted in the settings that travel with this packet; changing the stored
    // ones would alter the time budget, which is computed from them.
    QCOMPARE(int(sent.config.maximumReplyLength), replyLength);
    // The stored settings keep their own length.
    QCOMPARE(device->currentRadioConfig().maximumReplyLength, quint32(64));
}

void TestRadioTransports::loraReplies()
{
    auto device = gateway<SerialLoRaRouterDevice>({{"address", 12288}});
    // Reads as sender 12 34, destination 30 00, prefix 00 and payload 07 01 02.
    const auto full = device->matchesReply(PacketData({}, QByteArray::fromHex("1234300000070102")));
    QVERIFY(full);
    QCOMPARE(full->address, quint16(0x1234));
    QCOMPARE(full->payload, QByteArray::fromHex("070102"));
    // The five-byte header alone is a valid reply with an empty payload. The RS485 gateways treat
    // the same header differently and pass all its bytes on at address 0.
    const auto bare = device->matchesReply(PacketData({}, QByteArray::fromHex("1234300000")));
    QVERIFY(bare);
    QVERIFY(bare->payload.isEmpty());
    // The destination is 30 01, which is not this gateway.
    QVERIFY(!device->matchesReply(PacketData({}, QByteArray::fromHex("12343001000701"))));
    // Four bytes are one short of the header, so there is nothing to decode.
    QVERIFY(!device->matchesReply(PacketData({}, QByteArray::fromHex("12343000"))));
}

void TestRadioTransports::loraGroupOffset_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("offset");

    QTest::newRow("absent") << QVariant() << 1;
    QTest::newRow("five") << QVariant(5) << 5;
    // Held at 250 rather than wrapped: cut down to one byte, 300 would turn into 44.
    QTest::newRow("above the highest") << QVariant(300) << 250;
}

void TestRadioTransports::loraGroupOffset()
{
    QFETCH(QVariant, setting);
    QFETCH(int, offset);

    QVariantMap parameters;
    if (setting.isValid())
        parameters.insert("groupOffset", setting);
    auto device = gateway<SerialLoRaRouterDevice>(parameters);
    QCOMPARE(int(device->groupOffset()), offset);
    Model::DeviceDescriptor lamp;
    // Both lamps get this zone, so they form a single group and its number is the offset itself.
    lamp.zoneUid = QUuid::createUuid();
    for (quint16 address : {1, 2}) {
        // A fresh uid for each lamp, with the zone left as it is. After the loop lamp.uid names
        // the second lamp, the one looked up below.
        lamp.uid = QUuid::createUuid();
        lamp.address = Model::TypedValue::fromInteger(address);
        device->attachDevice(int(Type::Lamp), lamp);
    }
    device->assignGroups();
    QCOMPARE(device->findRoutedDevice(lamp.uid)->modelAs<RoutedTarvikLamp>()->group,
             std::optional<quint8>(quint8(offset)));
}

void TestRadioTransports::rs485TimeBudget_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("replyWait");
    QTest::addColumn<int>("budget");

    // The rows fit ten times the reply wait on top of a base that depends on the speed: 5000 + 10
    // × 50 = 5500 here.
    QTest::newRow("9600 baud, 50 ms") << 9600 << 50 << 5500;
    QTest::newRow("600 baud") << 600 << 0 << 10000;
    QTest::newRow("1024 baud") << 1024 << 0 << 5000;
    // A speed of zero gets the slow base, 10000 + 10 × 10 = 10100, so it must not be used as a
    // divisor.
    QTest::newRow("no speed") << 0 << 10 << 10100;
}

void TestRadioTransports::rs485TimeBudget()
{
    QFETCH(int, speed);
    QFETCH(int, replyWait);
    QFETCH(int, budget);

    // Used without init or a controller, since the budget follows from the configured parameters
    // alone.
    RS485SerialRouterDevice device;
    device.configure({{"speed", speed}, {"replyWaitTime", replyWait}});
    QCOMPARE(device.timeBudgetMs(MRFRouterRequest()), budget);
}

void TestRadioTransports::rs485Frames()
{
    const QByteArray own = QByteArray::fromHex("3000");
    const MRFRouterRequest lamp = requestWith(MRFRouterRequest::TagLampLevel, 0x1234,
                                              QByteArray::fromHex("027f"));
    const PacketData addressed = RS485RouterDeviceBase::buildPacket(lamp, own);
    // The frame is the gateway's address 30 00, the destination 12 34, the prefix 00, the payload
    // 02 7f and then the CRC.
    QCOMPARE(addressed.data, appendCrc16(QByteArray::fromHex("3000123400027f")));
    QCOMPARE(addressed.id, lamp.uid);
    QVERIFY(!addressed.replyExpected);

    const MRFRouterRequest mercury = requestWith(MRFRouterRequest::TagMercury, 0x1234,
                                                 QByteArray::fromHex("05000102"));
    const PacketData raw = RS485RouterDeviceBase::buildPacket(mercury, own);
    // This meter gets its payload exactly as given: no address header and no added check, so the
    // payload has to be a complete meter frame already.
    QCOMPARE(raw.data, mercury.payload);
    QVERIFY(raw.replyExpected);

    // The binary-frame meter is addressed, with its bridge mode as the prefix byte.
    MRFRouterRequest binary = requestWith(MRFRouterRequest::TagBinaryMeter, 0x0009,
                                          QByteArray::fromHex("aa"));
    binary.prefix = 2;
    // Destination 00 09 is followed by 02, the place where the lamp frame above has 00.
    QCOMPARE(RS485RouterDeviceBase::buildPacket(binary, own).data,
             appendCrc16(QByteArray::fromHex("3000000902aa")));

    QCOMPARE(RS485RouterDeviceBase::configFromParameters({}).address, QByteArray::fromHex("3000"));
    const RS485RadioConfig config = RS485RouterDeviceBase::configFromParameters(
            {{"address", 0x1234}, {"speed", 9600}, {"dutyCycle", 1}});
    QCOMPARE(config.address, QByteArray::fromHex("1234"));
    // The port delivers bytes as they come and does not handle the CRC, which is why buildPacket
    // appends it and matchesReply checks it.
    QVERIFY(config.promiscuous && config.rawMode && !config.autoCrc);
    QCOMPARE(config.dutyCycle, RadioDutyCycle::Duty100);
    // Four 8N1 characters at 9600 baud: 4.17 ms.
    QCOMPARE(config.delayAfterReceive, quint32(5));
}

void TestRadioTransports::rs485Replies()
{
    RS485SerialRouterDevice device;
    device.configure({{"address", 12288}});
    // The literal is split between the five-byte header and the payload. matchesReply removes both
    // the header and the CRC.
    const QByteArray addressed = appendCrc16(QByteArray::fromHex("1234300000" "070102"));
    const auto reply = device.matchesReply(PacketData({}, addressed));
    QVERIFY(reply);
    QCOMPARE(reply->address, quint16(0x1234));
    QCOMPARE(reply->payload, QByteArray::fromHex("070102"));

    // Too short an addressed payload, another address or a broken check: all bytes at 0.
    const QList<QByteArray> unaddressed{appendCrc16(QByteArray::fromHex("1234300000")),
                                        appendCrc16(QByteArray::fromHex("1234300100070102")),
                                        QByteArray::fromHex("1234300000070102ffff")};
    for (const QByteArray &bytes : unaddressed) {
        const auto other = device.matchesReply(PacketData({}, bytes));
        QVERIFY(other);
        QCOMPARE(other->address, quint16(0));
        QCOMPARE(other->payload, bytes);
    }
    // Only an empty packet among these cases gives no reply at all.
    QVERIFY(!device.matchesReply(PacketData()));
}

void TestRadioTransports::rs485AttachFilter()
{
    RS485SerialRouterDevice device;
    QSignalSpy unsupported(&device, &RouterDeviceBase::deviceNotSupported);
    // Attaches a device of the given type under a new uid and returns the uid, so a device can be
    // looked up whichever address it ends up filed under.
    const auto attach = [&device](Type type, quint16 address) {
        Model::DeviceDescriptor descriptor;
        descriptor.uid = QUuid::createUuid();
        descriptor.address = Model::TypedValue::fromInteger(address);
        device.attachDevice(int(type), descriptor);
        return descriptor.uid;
    };
    attach(Type::Lamp, 0x0101);
    const QUuid block = attach(Type::Relvo16, 0x0202);
    const QUuid meter = attach(Type::MeterEKT307R33, 0x0303);
    const QUuid modbus = attach(Type::ModbusUnit, 0x0404);

    QVERIFY(device.routedAddresses().contains(0x0101));
    QVERIFY(!device.routedAddresses().contains(0x0202));
    QVERIFY(device.findRoutedDevice(block));
    // The block is filed under address 0 and not under its own 0x0202. That is where matchesReply
    // puts bytes without a decodable header, so the two have to agree.
    QCOMPARE(device.routedAddresses().value(0).devices.front().uid, block);
    // Being reported as unsupported does not keep a device out: the meter and the Modbus unit are
    // still found in the routing.
    QVERIFY(device.findRoutedDevice(meter));
    QVERIFY(device.findRoutedDevice(modbus));
    QList<QUuid> reported;
    // The const view keeps the range loop from detaching, and so copying, the spy's list.
    for (const QList<QVariant> &signal : std::as_const(unsupported))
        reported << signal.at(0).toUuid();
    QVERIFY(reported.contains(meter));
    QVERIFY(reported.contains(modbus));
    QVERIFY(!reported.contains(block));
}

void TestRadioTransports::registeredForQml_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("className");

    // The element name and the class name are compared separately, so registering a class under
    // another's element name would be caught.
    QTest::newRow("usb") << "MRFUSBRouterDevice" << "MRFUSBRouterDevice";
    QTest::newRow("lora") << "SerialLoRaRouterDevice" << "SerialLoRaRouterDevice";
    QTest::newRow("rs485 serial") << "RS485SerialRouterDevice" << "RS485SerialRouterDevice";
    QTest::newRow("rs485 tcp") << "RS485TCPRouterDevice" << "RS485TCPRouterDevice";
}

void TestRadioTransports::registeredForQml()
{
    QFETCH(QString, element);
    QFETCH(QString, className);

    // The USB and LoRa types are registered in init; these two have to be registered before the
    // component is created, or the element stays unknown.
    registerRS485SerialRouterQmlType();
    registerRS485TCPRouterQmlType();
    // Declared before the created object, so the object is destroyed while its engine still
    // exists.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import tarvik.backend 1.0\n%1 { }").arg(element).toUtf8(), QUrl());
    std::unique_ptr<QObject> created(component.create());
    // A failed creation gives a null pointer; the check stops here with the component's own error
    // text instead of using it below.
    QVERIFY2(created, qPrintable(component.errorString()));
    QCOMPARE(QString::fromLatin1(created->metaObject()->className()), className);
    QVERIFY(qobject_cast<RouterDeviceBase *>(created.get()));
    // The operator's renumbering is reachable from the component.
    if (qobject_cast<TarvikGroupRouterDeviceBase *>(created.get()))
        QVERIFY(QMetaObject::invokeMethod(created.get(), "reassignGroups"));
}

QTEST_GUILESS_MAIN(TestRadioTransports)
#include "tst_radiotransports.moc"
