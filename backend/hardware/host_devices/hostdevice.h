// Hands out one shared port per physical device (the radio stick, LoRa modems, RS485
// lines), keeping only weak references, and gathers what they receive into one signal
// tagged with the transport. Owns the RS485 port manager its RS485 ports share, so it
// must outlive them. Lives in one thread; its operations are called from that thread and
// packetReceived is emitted there.
#pragma once

#include "hardware/host_devices/hiddevice.h"
#include "hardware/host_devices/loraradioconfig.h"
#include "hardware/host_devices/mrfradioconfig.h"
#include "hardware/host_devices/packetdata.h"
#include "hardware/host_devices/rs485portmanager.h"
#include "hardware/host_devices/rs485radioconfig.h"
#include "model/radiotype.h"
#include "storage/clock.h"

#include <QHash>
#include <QObject>

#include <memory>

class USBHostDevice;
class SerialLoRaHostDevice;
class RS485HostDevice;

class HostDevice : public QObject
{
    Q_OBJECT

public:
    // The bus and the clock go to the ports created here.
    explicit HostDevice(QObject *parent = nullptr, HidBus &bus = HidBus::system(),
                        const Clock &clock = Clock::system());
    ~HostDevice() override;

    // An existing live port is returned as it is: the configuration is not applied then.
    std::shared_ptr<USBHostDevice> usbHostDevice(const MRFRadioConfig &config);
    // The same modem when the ids name the same serial number, or, for an id without
    // one, the same port name.
    std::shared_ptr<SerialLoRaHostDevice> serialLoRaHostDevice(const QString &portId,
                                                               const LoRaRadioConfig &config);
    // RS485 ports are matched by the whole id.
    std::shared_ptr<RS485HostDevice> rs485HostDevice(const QString &portId,
                                                     const RS485RadioConfig &config);

signals:
    void packetReceived(const PacketData &packet, int rssidBm, Radio::RadioType radioType);

private:
    HidBus &bus;
    const Clock &clock;
    std::weak_ptr<USBHostDevice> usbDevice;
    QHash<QString, std::weak_ptr<SerialLoRaHostDevice>> loRaDevices;
    RS485PortManager portManager;
    QHash<QString, std::weak_ptr<RS485HostDevice>> rs485Devices;
};
