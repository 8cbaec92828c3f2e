// The host ports of a real installation: the USB radio stick through the system's HID
// bus, LoRa modems on serial ports, and host devices on the server's RS485 port manager.
// Called in the server instance's thread; each port is deleted in its own thread.
#pragma once

#include "devices/hostportfactory.h"

class SystemHostPortFactory final : public HostPortFactory
{
public:
    std::shared_ptr<HostDeviceBase<MRFRadioConfig>> createUsbStick() override;
    std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> createLoRaModem(const QString &portId) override;
    std::shared_ptr<HostDeviceBase<RS485RadioConfig>> createRS485HostDevice(
            RS485PortManager *portManager, const QString &portId,
            const RS485RadioConfig &config) override;
};
