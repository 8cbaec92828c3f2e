/*
 * Connects the radio engine to a LoRa modem on a host port. configure() turns the parameters into
 * a radio configuration, obtains the port from the host devices controller, wires its signals and
 * passes its link state to the engine. Outgoing requests are framed with both addresses and queued
 * at the port; incoming packets come back through matchesReply(), which checks the addressing and
 * strips the same five-byte header.
 */
#include "hardware/router_devices/lora/seriallorarouterdevice.h"

#include "devices/hostdevicescontroller.h"
#include "hardware/router_devices/hostportwiring_p.h"

#include <QDebug>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The byte order of addresses on the air: the default 12288 is 0x3000 and becomes 30 00.
QByteArray highByteFirst(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
    return bytes;
}

} // namespace

void registerSerialLoRaRouterQmlType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<SerialLoRaRouterDevice>("tarvik.backend", 1, 0, "SerialLoRaRouterDevice");
    });
}

SerialLoRaRouterDevice::SerialLoRaRouterDevice(QObject *parent)
    : TarvikGroupRouterDeviceBase(parent)
{
    qDebug() << "Serial LoRa Router created";
}

SerialLoRaRouterDevice::~SerialLoRaRouterDevice()
{
    qDebug() << "Serial LoRa Router about to be destroyed";
    // Disconnects the port's signals from the gateway and drops its share of the port while the
    // members still exist.
    releaseHostPort(this, port);
    qDebug() << "Serial LoRa Router destroyed";
}

LoRaRadioConfig SerialLoRaRouterDevice::radioConfig(const QVariantMap &parameters)
{
    const auto value = [&parameters](const char *key, const QVariant &fallback) {
        return parameters.value(QString::fromLatin1(key), fallback);
    };
    LoRaRadioConfig result;
    const double megahertz = value("frequency", 434).toDouble();
    // Rounding keeps a fraction such as 433.92 MHz from losing a hertz to truncation, and the
    // lower bound of 0 keeps a negative setting out of the unsigned conversion.
    result.frequency = quint64(std::max(0.0, std::round(megahertz * 1'000'000)));
    result.power = value("power", 20).toUInt();
    // Bandwidth, spreading factor and coding rate arrive as small indices and are shifted to the
    // values stored: the defaults 1, 2 and 3 become 7, 8 and 4.
    result.bandwidth = value("bandwidth", 1).toUInt() + 6;
    result.spreadingFactor = value("spreadingFactor", 2).toUInt() + 6;
    result.codingRate = value("codingRate", 3).toUInt() + 1;
    result.address = highByteFirst(quint16(value("address", 12288).toUInt()));
    result.dutyCycle = RadioDutyCycle::DutyCycle(value("dutyCycle", 0).toInt());
    return result;
}

void SerialLoRaRouterDevice::configure(const QVariantMap &parameters)
{
    // The old port is let go first, so a gateway moved to another port is not left wired to both.
    releaseHostPort(this, port);
    config = radioConfig(parameters);
    readPowerTable(parameters);
    m_portName = parameters.value(QStringLiteral("port")).toString();
    const uint offset = parameters.value(QStringLiteral("groupOffset"), 1).toUInt();
    // Limited before the narrowing cast, which would otherwise turn 300 into 44.
    setGroupOffset(quint8(std::min<uint>(offset, highestGroupOffset)));
    setImmediateRepeat(parameters.value(QStringLiteral("immediateRepeat"), true).toBool());
    if (HostDevicesController *controller = hostDevicesController())
        port = controller->getLoRaHostDevice(m_portName, config);
    // Wired before the port's state is read below, so an attach or detach in between still reaches
    // the engine. Without a controller or port the gateway reports itself disconnected.
    if (port)
        wireHostPort(this, port.get());
    followHostPort(this, port.get());
}

bool SerialLoRaRouterDevice::isConnected() const
{
    return port && port->isOpen();
}

QString SerialLoRaRouterDevice::name() const
{
    return QStringLiteral("LoRa Router (%1)")
            .arg(m_portName.isEmpty() ? QStringLiteral("AUTO") : m_portName);
}

int SerialLoRaRouterDevice::timeBudgetMs(const MRFRouterRequest &)
{
    // Sixteen times the air time computed for a length of 64, so slower radio settings get a
    // longer budget: 100 ms on air gives 1600 ms.
    return int(std::min<qint64>(16 * config.timeOnAirMs(64), INT32_MAX));
}

quint32 SerialLoRaRouterDevice::maximumReplyLength(MRFRouterRequest::Tag tag, quint32 configured)
{
    // Unanswered commands need no more than an acknowledgement.
    if (!::expectsReply(tag))
        return 16;
    switch (tag) {
    case MRFRouterRequest::TagDefault:
    case MRFRouterRequest::TagLampPoll:
        return 16;
    case MRFRouterRequest::TagPoll:
        return 24;
    case MRFRouterRequest::TagRelayBlockRead:
    case MRFRouterRequest::TagDorvinRead:
        return 48;
    default:
        // The meters' replies and unknown tags.
        return tag <= MRFRouterRequest::TagSwitch ? 64 : configured;
    }
}

// Five header bytes precede the payload: own address, target address, prefix. From 0x3000 to
// 0x0012 the frame starts 30 00 00 12.
QByteArray SerialLoRaRouterDevice::frameOf(const MRFRouterRequest &request,
                                           const QByteArray &ownAddress)
{
    QByteArray frame = ownAddress;
    frame.append(highByteFirst(request.address));
    frame.append(char(request.prefix));
    frame.append(request.payload);
    return frame;
}

void SerialLoRaRouterDevice::transmit(const MRFRouterRequest &request)
{
    // A copy, so the reply limit set for this packet does not alter the gateway's configuration.
    // If there is no port or it refuses the packet, onPacketSent() is called at once, since the
    // port has not taken it.
    LoRaRadioConfig packetConfig = config;
    packetConfig.maximumReplyLength = maximumReplyLength(request.tag, config.maximumReplyLength);
    const PacketData packet(request.uid, frameOf(request, config.address),
                            ::expectsReply(request.tag));
    // The radio engine already chose this request as the most urgent: it goes ahead of
    // anything else still waiting for the modem.
    if (!port || !port->enqueueFront(packet, packetConfig))
        onPacketSent(packet);
}

std::optional<TarvikRouterDeviceBase::ReplyMatch>
SerialLoRaRouterDevice::matchesReply(const PacketData &packet)
{
    const QByteArray &bytes = packet.data;
    // A reply carries its sender first and its target second, so bytes 2 and 3 must be this
    // gateway's address. Exactly five bytes are accepted and give an empty payload.
    if (bytes.size() < 5 || bytes.mid(2, 2) != config.address)
        return std::nullopt;
    // The quint8 casts prevent sign extension: 12 9A gives 0x129A, whereas a signed 0x9A would set
    // the high bits as well.
    const auto sender = quint16(quint8(bytes.at(0)) << 8 | quint8(bytes.at(1)));
    return ReplyMatch{sender, bytes.mid(5)};
}
