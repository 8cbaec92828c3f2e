// Makes the host ports that the host devices controller shares among gateways: the USB
// radio stick, a LoRa modem on a serial port and a host device on the server-wide RS485
// port manager. Each returns a new, unconfigured port (the RS485 one configured at
// construction) owned by the returned pointer. Called in the server instance's thread.
#pragma once

#include "hardware/host_devices/hostdevicebase.h"

#include <QString>

#include <memory>

class RS485PortManager;

class HostPortFactory
{
public:
    virtual ~HostPortFactory() = default;

    virtual std::shared_ptr<HostDeviceBase<MRFRadioConfig>> createUsbStick() = 0;
    // The whole port identifier: a port name, optionally "#" and the adapter's serial.
    virtual std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> createLoRaModem(
            const QString &portId) = 0;
    virtual std::shared_ptr<HostDeviceBase<RS485RadioConfig>> createRS485HostDevice(
            RS485PortManager *portManager, const QString &portId,
            const RS485RadioConfig &config) = 0;
};
