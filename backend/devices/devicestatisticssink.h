// What the devices controllers need of the server instance's statistics collector:
// recording one statistics value of a device and registering the statistics blocks of
// the end-device types. The collector implements it; it is called from the devices
// controllers' thread.
#pragma once

#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"

#include <QVariant>

#include <vector>

class DeviceStatisticsSink
{
public:
    virtual ~DeviceStatisticsSink() = default;

    // Usually a map of the type's statistics field names to values; the device is
    // identified by its descriptor alone.
    virtual void logStatistics(const Model::DeviceDescriptor &device, const QVariant &value) = 0;
    // The descriptions of all end-device types in the base locale, once per load and
    // before any end device exists.
    virtual void registerDevices(const std::vector<Model::DeviceTypeInfo> &types) = 0;
};
