#include "hardware/router_devices/rs485/rs485routerdevicebase.h"

#include "hardware/host_devices/crc16.h"
#include "hardware/host_devices/serialpacket.h"

#include <algorithm>
#include <cmath>

using DeviceType = Device::DeviceType;

RS485RouterDeviceBase::RS485RouterDeviceBase(QObject *parent)
    : TarvikGroupRouterDeviceBase(parent)
{ }

RS485RouterDeviceBase::~RS485RouterDeviceBase() = default;

void RS485RouterDeviceBase::attachDevice(int deviceType, const Model::DeviceDescriptor &descriptor)
{
    switch (DeviceType(deviceType)) {
    case DeviceType::None:
    case DeviceType::Lamp:
    case DeviceType::LuxSensor:
    case DeviceType::TempSensor:
    case DeviceType::Beacon:
        TarvikGroupRouterDeviceBase::attachDevice(deviceType, descriptor);
        return;
    case DeviceType::MeterMercury:
    case DeviceType::MeterEKT301:
    case DeviceType::Relvo16:
    case DeviceType::Dorvin6: {
        // Their own bus addresses come from their settings.
        Model::DeviceDescriptor onBus = descriptor;
        onBus.address = Model::TypedValue();
        TarvikGroupRouterDeviceBase::attachDevice(deviceType, onBus);
        return;
    }
    default:
        emit deviceNotSupported(descriptor.uid);
        TarvikGroupRouterDeviceBase::attachDevice(deviceType, descriptor);
        return;
    }
}

int RS485RouterDeviceBase::timeBudgetMs(const MRFRouterRequest &)
{
    const qint64 quarter = qint64(config.speed) / 512;
    const qint64 base = quarter == 0 ? 10000 : std::max<qint64>(5000, 10 * (1000 / quarter));
    return int(std::min<qint64>(base + 10 * qint64(config.replyWaitTime), INT32_MAX));
}

bool RS485RouterDeviceBase::isFramed(quint32 tag)
{
    switch (tag) {
    case MRFRouterRequest::TagMercury:
    case MRFRouterRequest::TagMercuryRetry:
    case MRFRouterRequest::TagIec61107:
    case MRFRouterRequest::TagIec61107Retry:
    case MRFRouterRequest::TagRelayBlock:
    case MRFRouterRequest::TagRelayBlockRepeat:
    case MRFRouterRequest::TagRelayBlockRead:
    case MRFRouterRequest::TagDorvinRead:
        // Complete bus frames with their own checks.
        return false;
    default:
        return true;
    }
}

PacketData RS485RouterDeviceBase::buildPacket(const MRFRouterRequest &request,
                                              const QByteArray &ownAddress)
{
    QByteArray bytes;
    if (isFramed(request.tag)) {
        bytes = ownAddress;
        bytes.append(char(request.address >> 8));
        bytes.append(char(request.address & 0xFF));
        bytes.append(char(request.prefix));
        bytes.append(request.payload);
        bytes = appendCrc16(bytes);
    } else {
        bytes = request.payload;
    }
    return PacketData(request.uid, bytes, ::expectsReply(request.tag));
}

std::optional<TarvikRouterDeviceBase::ReplyMatch>
RS485RouterDeviceBase::matchesReply(const PacketData &packet)
{
    const QByteArray &bytes = packet.data;
    if (isCrc16Valid(bytes)) {
        const SerialPacket frame = SerialPacket::fromByteArray(bytes);
        if (frame.payload.size() > 3 && frame.destMac == config.address) {
            const auto sender = quint16(quint8(frame.srcMac.at(0)) << 8 | quint8(frame.srcMac.at(1)));
            return ReplyMatch{sender, frame.payload.mid(1, frame.payload.size() - 3)};
        }
    }
    // Meter and bus-module replies carry their own checks; the devices filed under
    // address 0 claim them.
    if (!bytes.isEmpty())
        return ReplyMatch{0, bytes};
    return std::nullopt;
}

RS485RadioConfig RS485RouterDeviceBase::configFromParameters(const QVariantMap &parameters)
{
    RS485RadioConfig result;
    const auto address = quint16(parameters.value(QStringLiteral("address"), defaultAddress).toUInt());
    result.address = QByteArray();
    result.address.append(char(address >> 8));
    result.address.append(char(address & 0xFF));
    const auto integer = [&parameters](const char *key) {
        return parameters.value(QString::fromLatin1(key), 0).toInt();
    };
    result.speed = quint32(std::max(0, integer("speed")));
    result.replyWaitTime = quint32(std::max(0, integer("replyWaitTime")));
    result.packetPartWaitTime = quint32(std::max(0, integer("packetPartWaitTime")));
    result.dutyCycle = RadioDutyCycle::DutyCycle(integer("dutyCycle"));
    result.dataBits = RS485PortSettings::DataBits(integer("dataBits"));
    result.stopBits = RS485PortSettings::StopBits(integer("stopBits"));
    result.parity = RS485PortSettings::Parity(integer("parity"));
    result.flowControl = RS485PortSettings::FlowControl(integer("flowControl"));
    result.promiscuous = true;
    result.autoCrc = false;
    result.rawMode = true;
    result.delayAfterReceive = quint32(std::ceil(4 * result.toPortSettings().byteDurationMs()));
    return result;
}
