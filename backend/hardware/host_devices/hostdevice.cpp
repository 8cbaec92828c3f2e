/*
 * Shares ports among callers and funnels their received packets into one signal that adds the
 * radio type. Each getter returns a live port unchanged, ignoring the given configuration, or
 * makes, connects and weakly remembers a new one. Callers own the ports, so a port ends with its
 * last holder and the next request builds a fresh one.
 */
#include "hardware/host_devices/hostdevice.h"

#include "hardware/host_devices/rs485hostdevice.h"
#include "hardware/host_devices/seriallorahostdevice.h"
#include "hardware/host_devices/serialportid.h"
#include "hardware/host_devices/usbhostdevice.h"

HostDevice::HostDevice(QObject *parent, HidBus &bus, const Clock &clock)
    : QObject(parent)
    , bus(bus)
    , clock(clock)
    , portManager(nullptr, clock)
{
    // Done before any port exists, because packets cross from the ports' worker threads in queued
    // signals, which need the types registered.
    registerHostDeviceMetaTypes();
}

HostDevice::~HostDevice() = default;

std::shared_ptr<USBHostDevice> HostDevice::usbHostDevice(const MRFRadioConfig &config)
{
    if (auto live = usbDevice.lock())
        return live;
    // No parent is given, since the shared pointer owns the port and a parent would delete it a
    // second time.
    auto port = std::make_shared<USBHostDevice>(nullptr, bus, clock);
    port->setConfig(config);
    // Naming this object as context ends the connection with it, so a port that lives longer does
    // not call into a destroyed object.
    connect(port.get(), &AbstractHostDevice::packetReceived, this,
            [this](const PacketData &packet, int rssidBm) {
                emit packetReceived(packet, rssidBm, Radio::MRF);
            });
    usbDevice = port;
    return port;
}

std::shared_ptr<SerialLoRaHostDevice>
HostDevice::serialLoRaHostDevice(const QString &portId, const LoRaRadioConfig &config)
{
    const SerialPortId wanted = parseSerialPortId(portId);
    loRaDevices.removeIf([](const auto &entry) { return entry.value().expired(); });
    for (auto it = loRaDevices.cbegin(); it != loRaDevices.cend(); ++it) {
        const SerialPortId known = parseSerialPortId(it.key());
        // A serial number in the request decides alone, so an adapter that moved to another port
        // name is still recognised.
        const bool same = wanted.serialNumber.isEmpty()
                ? known.portName == wanted.portName
                : known.serialNumber == wanted.serialNumber;
        if (same) {
            if (auto live = it.value().lock())
                return live;
        }
    }
    auto port = std::make_shared<SerialLoRaHostDevice>(portId, nullptr, clock);
    port->setConfig(config);
    connect(port.get(), &AbstractHostDevice::packetReceived, this,
            [this](const PacketData &packet, int rssidBm) {
                emit packetReceived(packet, rssidBm, Radio::LoRa);
            });
    loRaDevices.insert(portId, port);
    return port;
}

std::shared_ptr<RS485HostDevice> HostDevice::rs485HostDevice(const QString &portId,
                                                             const RS485RadioConfig &config)
{
    rs485Devices.removeIf([](const auto &entry) { return entry.value().expired(); });
    // Unlike LoRa modems, these are matched by the whole identifier text.
    if (auto live = rs485Devices.value(portId).lock())
        return live;
    auto port = std::make_shared<RS485HostDevice>(&portManager, portId, config, nullptr);
    connect(port.get(), &AbstractHostDevice::packetReceived, this,
            [this](const PacketData &packet, int rssidBm) {
                emit packetReceived(packet, rssidBm, Radio::RS485);
            });
    rs485Devices.insert(portId, port);
    return port;
}
