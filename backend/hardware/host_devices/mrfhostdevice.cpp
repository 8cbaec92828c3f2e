#include "hardware/host_devices/mrfhostdevice.h"

#include "hardware/host_devices/mrfpacket.h"
#include "hardware/host_devices/usbhostdevice.h"

#include <QMutexLocker>

namespace {

quint16 groupWordOf(const QByteArray &bytes)
{
    if (bytes.size() != 2)
        return 0;
    return quint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8);
}

QByteArray groupBytesOf(quint16 value)
{
    QByteArray bytes;
    bytes += char(value & 0xff);
    bytes += char(value >> 8);
    return bytes;
}

bool groupIsBroadcast(const QByteArray &bytes)
{
    return bytes == QByteArray("\xff\xff", 2);
}

} // namespace

MRFHostDevice::MRFHostDevice(QObject *parent, HidBus &bus, const Clock &clock)
    : QObject(parent)
    , bus(bus)
    , clock(clock)
{
    registerHostDeviceMetaTypes();
}

MRFHostDevice::~MRFHostDevice()
{
    gpioPort.reset();
    usbPort.reset();
}

bool MRFHostDevice::setConfiguredDevices(const std::vector<MRFRadioConfig> &list)
{
    std::unique_ptr<AbstractHostDevice> removedUsb;
    std::unique_ptr<AbstractHostDevice> removedGpio;
    bool changed = false;
    {
        QMutexLocker locker(&mutex);
        changed = list.size() != devices.size();
        devices = list;
        if (devices.empty()) {
            for (auto *slot : {&usbPort, &gpioPort}) {
                if (*slot) {
                    disconnect(slot->get(), &AbstractHostDevice::deviceAttached, this,
                               &MRFHostDevice::deviceAttached);
                    disconnect(slot->get(), &AbstractHostDevice::deviceDetached, this,
                               &MRFHostDevice::deviceDetached);
                }
            }
            removedUsb = std::move(usbPort);
            removedGpio = std::move(gpioPort);
        } else {
            MRFRadioConfig first = devices.front();
            first.promiscuous = true;
            if (usbPort) {
                static_cast<USBHostDevice *>(usbPort.get())->setConfig(first);
            } else {
                createUsbPort(first);
                changed = true;
            }
            if (GPIOHostDevice::isAvailable()) {
                MRFRadioConfig last = devices.back();
                last.promiscuous = true;
                if (gpioPort)
                    static_cast<GPIOHostDevice *>(gpioPort.get())->setConfig(last);
                else
                    changed = createGpioPort(last) || changed;
            }
        }
    }
    // Deleting a port waits for its worker, which may be waiting for the mutex.
    if (removedUsb || removedGpio) {
        removedGpio.reset();
        removedUsb.reset();
        emit configuredDevicesChanged();
        return true;
    }
    if (changed)
        emit configuredDevicesChanged();
    return changed;
}

std::vector<MRFRadioConfig> MRFHostDevice::configuredDevices() const
{
    QMutexLocker locker(&mutex);
    return devices;
}

void MRFHostDevice::connectPort(AbstractHostDevice *port)
{
    connect(port, &AbstractHostDevice::deviceAttached, this, &MRFHostDevice::deviceAttached,
            Qt::QueuedConnection);
    connect(port, &AbstractHostDevice::deviceDetached, this, &MRFHostDevice::deviceDetached,
            Qt::QueuedConnection);
    connect(port, &AbstractHostDevice::packetReceived, this, &MRFHostDevice::onPacketReceived,
            Qt::DirectConnection);
    connect(port, &AbstractHostDevice::packetSent, this, &MRFHostDevice::onPacketSent,
            Qt::DirectConnection);
}

void MRFHostDevice::createUsbPort(const MRFRadioConfig &config)
{
    auto port = std::make_unique<USBHostDevice>(nullptr, bus, clock);
    connectPort(port.get());
    port->setConfig(config);
    usbPort = std::move(port);
}

bool MRFHostDevice::createGpioPort(const MRFRadioConfig &config)
{
    if (!GPIOHostDevice::isAvailable())
        return false;
    auto port = std::make_unique<GPIOHostDevice>();
    connectPort(port.get());
    port->setConfig(config);
    gpioPort = std::move(port);
    return true;
}

AbstractHostDevice *MRFHostDevice::portForLocked(int deviceIndex) const
{
    if (!gpioPort)
        return usbPort.get();
    const bool usbOpen = usbPort && usbPort->isOpen();
    const bool gpioOpen = gpioPort->isOpen();
    if (usbOpen && gpioOpen)
        return devices.size() >= 2 && size_t(deviceIndex) == devices.size() - 1 ? gpioPort.get()
                                                                                 : usbPort.get();
    if (gpioOpen)
        return gpioPort.get();
    return usbPort.get();
}

AbstractHostDevice *MRFHostDevice::portFor(int deviceIndex) const
{
    QMutexLocker locker(&mutex);
    return portForLocked(deviceIndex);
}

bool MRFHostDevice::sendAsDevice(const PacketData &packet, int deviceIndex)
{
    AbstractHostDevice *port = nullptr;
    MRFRadioConfig config;
    {
        QMutexLocker locker(&mutex);
        if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size())
            return false;
        port = portForLocked(deviceIndex);
        if (!port || !port->isOpen())
            return false;
        config = devices[size_t(deviceIndex)];
    }
    // Both port kinds are MRF ports; the wait happens outside the mutex, which the port's
    // worker takes to report what it sent.
    return static_cast<HostDeviceBase<MRFRadioConfig> *>(port)->sendAndWait(packet, config);
}

bool MRFHostDevice::stampSource(MRFPacket &packet, int deviceIndex) const
{
    MRFRadioConfig config;
    {
        QMutexLocker locker(&mutex);
        if (deviceIndex < 0 || size_t(deviceIndex) >= devices.size())
            return false;
        config = devices[size_t(deviceIndex)];
    }
    packet.destPan = groupBytesOf(config.pan);
    packet.srcPan = groupBytesOf(config.pan);
    if (packet.addressMode == MRFPacket::Short)
        packet.srcMac = groupBytesOf(config.address);
    else if (packet.addressMode == MRFPacket::Long)
        packet.srcMac = config.mac;
    return true;
}

std::vector<DeviceOnlineState> MRFHostDevice::deviceOnlineStates() const
{
    QMutexLocker locker(&mutex);
    const bool online = (usbPort && usbPort->isOpen()) || (gpioPort && gpioPort->isOpen());
    std::vector<DeviceOnlineState> states;
    states.reserve(devices.size());
    for (size_t i = 0; i < devices.size(); ++i)
        states.push_back({i, online});
    return states;
}

void MRFHostDevice::onPacketReceived(const PacketData &data, int rssidBm)
{
    const MRFPacket packet = MRFPacket::fromByteArray(data.data);
    const quint16 destAddress = groupWordOf(packet.destMac);
    const quint16 destPan = groupWordOf(packet.destPan);
    std::vector<int> accepted;
    {
        QMutexLocker locker(&mutex);
        for (size_t i = 0; i < devices.size(); ++i) {
            const MRFRadioConfig &device = devices[i];
            const bool addressed = packet.destMac == device.mac
                    || (packet.destMac.size() == 2 && destAddress == device.address)
                    || groupIsBroadcast(packet.destMac);
            const bool panFits = destPan == device.pan || groupIsBroadcast(packet.destPan);
            if ((addressed && panFits) || device.promiscuous)
                accepted.push_back(int(i));
        }
    }
    // Emitted after the mutex is released, so receivers may call back into the group.
    for (int index : accepted)
        emit packetReceived(data, rssidBm, index);
}

void MRFHostDevice::onPacketSent(const PacketData &packet)
{
    const MRFPacket sent = MRFPacket::fromSentBytes(packet.data);
    const quint16 srcAddress = groupWordOf(sent.srcMac);
    const quint16 srcPan = groupWordOf(sent.srcPan);
    std::vector<int> sources;
    {
        QMutexLocker locker(&mutex);
        for (size_t i = 0; i < devices.size(); ++i) {
            const MRFRadioConfig &device = devices[i];
            if (device.pan == srcPan
                && (device.mac == sent.srcMac
                    || (sent.srcMac.size() == 2 && srcAddress == device.address)))
                sources.push_back(int(i));
        }
    }
    for (int index : sources)
        emit packetSent(packet, index);
}
