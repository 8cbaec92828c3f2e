#include "hardware/host_devices/hostdevicebase.h"

// One instantiation per port kind, so that the ports' files don't each compile them.
template class HostDeviceBase<MRFRadioConfig>;
template class HostDeviceBase<LoRaRadioConfig>;
template class HostDeviceBase<RS485RadioConfig>;
