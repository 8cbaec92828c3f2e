// What both RS485 gateways (local serial port, networked converter) share: the line
// settings from the gateway's parameters, the bus frame of every request (addressed and
// checked, or a meter's or relay block's own frame unchanged), the decoding of received
// frames, the time allowed per request and which end-device kinds the bus carries.
// Abstract: the leaves add the link.
//
// Lives in the server instance's thread with the engine's timers; no lock.
#pragma once

#include "hardware/host_devices/rs485radioconfig.h"
#include "hardware/router_devices/tarvikgrouprouterdevicebase.h"

class RS485RouterDeviceBase : public TarvikGroupRouterDeviceBase
{
    Q_OBJECT

public:
    static constexpr quint16 defaultAddress = 0x3000;

    explicit RS485RouterDeviceBase(QObject *parent = nullptr);
    ~RS485RouterDeviceBase() override;

    // Meters, relay blocks and dry-contact modules are filed under address 0, where
    // every frame that is not an addressed reply arrives; kinds the bus does not carry
    // are attached and reported as not supported.
    void attachDevice(int deviceType, const Model::DeviceDescriptor &descriptor) override;
    int timeBudgetMs(const MRFRouterRequest &request) override;
    std::optional<ReplyMatch> matchesReply(const PacketData &packet) override;

    // Whether requests of the tag go as the gateway's own addressed frames (with the
    // CRC-16, and a reply framed the same way) rather than as complete bus frames.
    static bool isFramed(quint32 tag);
    // The request as it goes on the bus from the gateway with these address bytes.
    static PacketData buildPacket(const MRFRouterRequest &request, const QByteArray &ownAddress);
    static RS485RadioConfig configFromParameters(const QVariantMap &parameters);

    const RS485RadioConfig &lineSettings() const { return config; }

protected:
    RS485RadioConfig config;
};
