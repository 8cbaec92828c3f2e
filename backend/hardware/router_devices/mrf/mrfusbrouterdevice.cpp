#include "hardware/router_devices/mrf/mrfusbrouterdevice.h"

#include "devices/hostdevicescontroller.h"
#include "hardware/host_devices/mrfpacket.h"
#include "hardware/router_devices/hostportwiring_p.h"

#include <QDebug>
#include <QQmlEngine>

#include <mutex>

namespace {

QByteArray lowByteFirst(quint16 value)
{
    QByteArray bytes;
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
    return bytes;
}

quint16 readLowByteFirst(const QByteArray &bytes)
{
    return quint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8);
}

} // namespace

void registerMRFUSBRouterQmlType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<MRFUSBRouterDevice>("tarvik.backend", 1, 0, "MRFUSBRouterDevice");
    });
}

MRFUSBRouterDevice::MRFUSBRouterDevice(QObject *parent)
    : TarvikRouterDeviceBase(parent)
{
    qDebug() << "MRF USB Router created";
}

MRFUSBRouterDevice::~MRFUSBRouterDevice()
{
    releaseHostPort(this, port);
    qDebug() << "MRF USB Router destroyed";
}

MRFRadioConfig MRFUSBRouterDevice::radioConfig(const QVariantMap &parameters)
{
    MRFRadioConfig result;
    result.address = quint16(parameters.value(QStringLiteral("address"), 12288).toUInt());
    result.channel = quint8(parameters.value(QStringLiteral("channel"), 15).toUInt());
    result.pan = quint16(parameters.value(QStringLiteral("pan"), 0).toUInt());
    result.dutyCycle = RadioDutyCycle::DutyCycle(parameters.value(QStringLiteral("dutyCycle"), 0).toInt());
    return result;
}

void MRFUSBRouterDevice::configure(const QVariantMap &parameters)
{
    releaseHostPort(this, port);
    setImmediateRepeat(parameters.value(QStringLiteral("immediateRepeat"), true).toBool());
    config = radioConfig(parameters);
    readPowerTable(parameters);
    // The stick is shared: a port another gateway keeps keeps its running settings.
    if (HostDevicesController *controller = hostDevicesController())
        port = controller->getUSBHostDevice(config);
    if (port)
        wireHostPort(this, port.get());
    followHostPort(this, port.get());
}

bool MRFUSBRouterDevice::isConnected() const
{
    return port && port->isOpen();
}

QString MRFUSBRouterDevice::name() const
{
    return QStringLiteral("MRF USB Router");
}

int MRFUSBRouterDevice::timeBudgetMs(const MRFRouterRequest &)
{
    return packetBudgetMs;
}

void MRFUSBRouterDevice::transmit(const MRFRouterRequest &request)
{
    MRFPacket frame(config, MRFPacket::Short);
    frame.destMac = lowByteFirst(request.address);
    frame.payload = request.payload;
    const PacketData packet(request.uid, frame.toByteArray(), ::expectsReply(request.tag));
    // A packet the stick cannot take completes at once instead of waiting its budget.
    if (!port || !port->enqueue(packet, config))
        onPacketSent(packet);
}

std::optional<TarvikRouterDeviceBase::ReplyMatch>
MRFUSBRouterDevice::matchesReply(const PacketData &packet)
{
    const MRFPacket frame = MRFPacket::fromByteArray(packet.data);
    if (frame.addressMode != MRFPacket::Short || frame.destMac.size() != 2
        || frame.srcMac.size() != 2)
        return std::nullopt;
    if (readLowByteFirst(frame.destMac) != config.address)
        return std::nullopt;
    return ReplyMatch{readLowByteFirst(frame.srcMac), frame.payload};
}
