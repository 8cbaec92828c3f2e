// The radio gateway on a LoRa modem at a serial port: group-addressed radio engine plus
// the modem's radio settings, the frame of each request (own address, destination,
// prefix byte, payload) with the reply length the modem listens for, the time allowed
// per packet from the time on air, and the recognition of frames addressed to the
// gateway. The modem port is shared by the gateways of one serial port. QML element
// "SerialLoRaRouterDevice".
//
// Lives in the server instance's thread; the modem port's signals arrive as queued calls.
#pragma once

#include "hardware/host_devices/hostdevicebase.h"
#include "hardware/router_devices/tarvikgrouprouterdevicebase.h"

#include <memory>

class SerialLoRaRouterDevice : public TarvikGroupRouterDeviceBase
{
    Q_OBJECT

public:
    static constexpr quint8 highestGroupOffset = 250;

    explicit SerialLoRaRouterDevice(QObject *parent = nullptr);
    ~SerialLoRaRouterDevice() override;

    void configure(const QVariantMap &parameters) override;
    bool isConnected() const override;
    void transmit(const MRFRouterRequest &request) override;
    QString name() const override;
    int timeBudgetMs(const MRFRouterRequest &request) override;
    std::optional<ReplyMatch> matchesReply(const PacketData &packet) override;

    static LoRaRadioConfig radioConfig(const QVariantMap &parameters);
    // The bytes the modem listens for after sending a request of this tag.
    static quint32 maximumReplyLength(MRFRouterRequest::Tag tag, quint32 configured);
    // The frame of a request from the gateway with these address bytes.
    static QByteArray frameOf(const MRFRouterRequest &request, const QByteArray &ownAddress);

    const LoRaRadioConfig &currentRadioConfig() const { return config; }
    QString portName() const { return m_portName; }

private:
    std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> port;
    LoRaRadioConfig config;
    QString m_portName;
};

// Registers SerialLoRaRouterDevice as the QML type of "tarvik.backend" 1.0. Safe to call
// from any thread and more than once.
void registerSerialLoRaRouterQmlType();
