// The device resources: "devices" (end devices) and "router_devices" (gateways), whose
// handlers are one set run against either devices controller, and the end devices' types,
// states and modes. Parameters entered with password echo leave the server masked, and a
// mask that comes back keeps the stored value. Handlers run on the endpoints' request pool.
#pragma once

#include "api/resources/recordresource.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"

class DevicesControllerBase;

namespace DeviceResources {

enum class Kind {
    EndDevices, // "devices"
    Gateways, // "router_devices"
};

// The "device" entity of an end device or gateway of `devices` as clients may see it: in the
// server's own form, whatever the client's version, with password parameters masked.
QVariant deviceEntity(const DevicesControllerBase &devices, const Model::DeviceDescriptor &device);

// The record pattern without a whitelist; a delete without id removes only the devices the
// request lists.
RecordResource::RecordKind<Model::DeviceDescriptor> devices(const JsonAPIDispatcher &dispatcher,
                                                            Kind kind);

// The end device types in the descriptors' base locale, whatever the request's.
JsonAPIDispatcher::Reply getTypes(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request);
// States and modes of end devices only, for reading one or all.
RecordResource::RecordKind<Model::DeviceState> states(const JsonAPIDispatcher &dispatcher);
RecordResource::RecordKind<Model::DeviceMode> modes(const JsonAPIDispatcher &dispatcher);

// "device_function_call" and "router_device_function_call": queues each call into the
// device's thread and reports only the calls that could not be made.
JsonAPIDispatcher::Reply callFunctions(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request, Kind kind);

} // namespace DeviceResources
