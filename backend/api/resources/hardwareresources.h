// What the API tells of the installation's hardware and its history: the radio gateways'
// status ("radio_status"), the machine's serial ports ("available_com_ports"), the on-hours
// of lamps and contactors, readable and correctable ("power_on_statistics"), and the fault
// history of chosen devices over a span ("faults"). Handlers run on the endpoints' request
// pool.
#pragma once

#include "api/resources/recordresource.h"
#include "model/devicestate.h"

namespace HardwareResources {

JsonAPIDispatcher::Reply getRadioStatus(const JsonAPIDispatcher &dispatcher,
                                        const JsonAPI::Request &request);
JsonAPIDispatcher::Reply getComPorts(const JsonAPIDispatcher &dispatcher,
                                     const JsonAPI::Request &request);

// Get-one and get-all of the counted devices.
RecordResource::RecordKind<Model::DevicePowerOnInfo> powerOn(const JsonAPIDispatcher &dispatcher);
// Corrects the counted hours of the listed devices.
JsonAPIDispatcher::Reply postPowerOn(const JsonAPIDispatcher &dispatcher,
                                     const JsonAPI::Request &request);

// The query holds "from" and "to" ("yyyy-MM-dd HH:mm:ss", local time) and "uids", a JSON
// array of device uids.
JsonAPIDispatcher::Reply getFaults(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request);

} // namespace HardwareResources
