// Several MRF radio identities served by one radio port: the stick is set up with the
// first identity and receives every frame; each received frame is passed on once per
// identity it is addressed to, and each transmitted frame is attributed to the identities
// named as its source. The list and the ports are guarded by one mutex, so the public
// operations may be called from any thread; packetReceived and packetSent come from the
// port's worker thread, deviceAttached and deviceDetached are delivered in the group's.
#pragma once

#include "hardware/host_devices/hiddevice.h"
#include "hardware/host_devices/mrfradioconfig.h"
#include "hardware/host_devices/packetdata.h"
#include "storage/clock.h"

#include <QMutex>
#include <QObject>

#include <memory>
#include <vector>

class AbstractHostDevice;
struct MRFPacket;

struct DeviceOnlineState
{
    size_t index = 0;
    bool isOnline = false;
};

class MRFHostDevice : public QObject
{
    Q_OBJECT

public:
    // The bus and the clock are handed to the stick port the group creates.
    explicit MRFHostDevice(QObject *parent = nullptr, HidBus &bus = HidBus::system(),
                           const Clock &clock = Clock::system());
    ~MRFHostDevice() override;

    // True when configuredDevicesChanged was emitted.
    bool setConfiguredDevices(const std::vector<MRFRadioConfig> &devices);
    std::vector<MRFRadioConfig> configuredDevices() const;
    // Sends through the port that serves the index, with that identity's configuration.
    bool sendAsDevice(const PacketData &packet, int deviceIndex);
    AbstractHostDevice *portFor(int deviceIndex) const;
    // PANs and source address of the identity; false for an index that names none.
    bool stampSource(MRFPacket &packet, int deviceIndex) const;
    std::vector<DeviceOnlineState> deviceOnlineStates() const;

signals:
    void deviceAttached(AbstractHostDevice *device);
    void deviceDetached(AbstractHostDevice *device);
    void packetReceived(const PacketData &packet, int rssidBm, int deviceIndex);
    void packetSent(const PacketData &packet, int deviceIndex);
    void configuredDevicesChanged();

public slots:
    void onPacketReceived(const PacketData &data, int rssidBm);
    void onPacketSent(const PacketData &packet);

private:
    // Both under mutex.
    void createUsbPort(const MRFRadioConfig &config);
    bool createGpioPort(const MRFRadioConfig &config);
    void connectPort(AbstractHostDevice *port);
    AbstractHostDevice *portForLocked(int deviceIndex) const;

    HidBus &bus;
    const Clock &clock;
    std::vector<MRFRadioConfig> devices; // guarded by mutex
    mutable QMutex mutex;
    std::unique_ptr<AbstractHostDevice> usbPort;
    std::unique_ptr<AbstractHostDevice> gpioPort;
};
