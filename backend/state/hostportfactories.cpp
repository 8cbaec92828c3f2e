/*
 * Each method builds one concrete host device and returns it as a shared_ptr to the radio's base
 * type, with deleteInOwnThread as its deleter.
 */
#include "state/hostportfactories.h"

#include "devices/ownthreaddelete.h"
#include "hardware/host_devices/rs485hostdevice.h"
#include "hardware/host_devices/seriallorahostdevice.h"
#include "hardware/host_devices/usbhostdevice.h"

std::shared_ptr<HostDeviceBase<MRFRadioConfig>> SystemHostPortFactory::createUsbStick()
{
    // The deleter travels with the pointer, so whichever holder lets go last ends the device
    // through it. std::make_shared takes no deleter and would end it by plain destruction.
    return std::shared_ptr<HostDeviceBase<MRFRadioConfig>>(new USBHostDevice(),
                                                           &deleteInOwnThread);
}

std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> SystemHostPortFactory::createLoRaModem(
        const QString &portId)
{
    return std::shared_ptr<HostDeviceBase<LoRaRadioConfig>>(new SerialLoRaHostDevice(portId),
                                                            &deleteInOwnThread);
}

std::shared_ptr<HostDeviceBase<RS485RadioConfig>> SystemHostPortFactory::createRS485HostDevice(
        RS485PortManager *portManager, const QString &portId, const RS485RadioConfig &config)
{
    return std::shared_ptr<HostDeviceBase<RS485RadioConfig>>(
            new RS485HostDevice(portManager, portId, config), &deleteInOwnThread);
}
