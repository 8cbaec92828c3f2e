// The "modbus_mapping" resource: administrators read and replace the Modbus TCP server's
// register map. Handlers run on the endpoints' request pool.
#pragma once

#include "api/server/jsonapidispatcher.h"

namespace MappingResources {

// Get-all: the map in force (the default, disabled map on an instance without a Modbus server)
// with whether its server listens, once its last start has run.
JsonAPIDispatcher::Reply getModbusMapping(const JsonAPIDispatcher &dispatcher,
                                          const JsonAPI::Request &request);
// Post: journals the attempt, then sets the first entity of the request as the map; settings
// the server cannot use are refused, each named with the value sent.
JsonAPIDispatcher::Reply postModbusMapping(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request);

// Get-all: the BACnet object map in force, with the server settings and the host's IPv4
// addresses (the default, disabled map on an instance without a BACnet server).
JsonAPIDispatcher::Reply getBacnetMapping(const JsonAPIDispatcher &dispatcher,
                                          const JsonAPI::Request &request);
// Post: journals the attempt, then sets the first entity of the request as the map.
JsonAPIDispatcher::Reply postBacnetMapping(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request);

} // namespace MappingResources
