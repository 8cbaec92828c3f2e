// The radio gateway on the USB radio stick (MRF, IEEE 802.15.4 at 2.4 GHz): the engine
// does the work, this adds the stick's radio settings, the link state of the shared stick
// port, the radio frame of each request and the recognition of frames addressed to the
// gateway. QML element "MRFUSBRouterDevice".
//
// Lives in the server instance's thread; the stick port's signals arrive as queued calls.
#pragma once

#include "hardware/host_devices/hostdevicebase.h"
#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include <memory>

class MRFUSBRouterDevice : public TarvikRouterDeviceBase
{
    Q_OBJECT

public:
    // Time allowed for one packet before it goes out again.
    static constexpr int packetBudgetMs = 1600;

    explicit MRFUSBRouterDevice(QObject *parent = nullptr);
    ~MRFUSBRouterDevice() override;

    void configure(const QVariantMap &parameters) override;
    bool isConnected() const override;
    void transmit(const MRFRouterRequest &request) override;
    QString name() const override;
    int timeBudgetMs(const MRFRouterRequest &request) override;
    std::optional<ReplyMatch> matchesReply(const PacketData &packet) override;

    static MRFRadioConfig radioConfig(const QVariantMap &parameters);

    const MRFRadioConfig &currentRadioConfig() const { return config; }

private:
    std::shared_ptr<HostDeviceBase<MRFRadioConfig>> port;
    MRFRadioConfig config;
};

// Registers MRFUSBRouterDevice as the QML type of "tarvik.backend" 1.0. Safe to call from
// any thread and more than once.
void registerMRFUSBRouterQmlType();
