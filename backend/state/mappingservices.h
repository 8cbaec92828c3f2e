// What the server state needs of the Modbus and BACnet mapping controllers, which sit in
// the integration library above this one and own the Modbus TCP and BACnet/IP servers.
// `ModbusController` and `BacnetController` implement them; the root builds them through
// factories handed to it by the program, Modbus first. Both live in the server instance's
// thread; `mapping` and `setMapping` may be called from any thread.
#pragma once

#include "model/bacnetmapping.h"
#include "model/modbusmapping.h"
#include "state/changeresult.h"

#include <functional>
#include <memory>

class BackendState;
class DbManager;
class StatisticsDatabase;
class SystemLogDatabase;

class ModbusMappingService
{
public:
    virtual ~ModbusMappingService();
    // Reads the stored map and serves it when it is valid; false when it is not or could
    // not be read.
    virtual bool load() = 0;
    // False while the stored map could not be read: changes are refused until a load
    // succeeds.
    virtual bool isLoaded() const = 0;
    virtual Model::ModbusMapping mapping() const = 0;
    // Nothing changed unless Done: Invalid for a map that cannot be served, Refused when the
    // store refused it or the stored map could not be read.
    virtual ChangeResult changeMapping(const Model::ModbusMapping &mapping) = 0;
    bool setMapping(const Model::ModbusMapping &mapping)
    {
        return changeMapping(mapping) == ChangeResult::Done;
    }
};

class BacnetMappingService
{
public:
    virtual ~BacnetMappingService();
    virtual void load() = 0;
    // False while the stored map could not be read: changes are refused until a load
    // succeeds.
    virtual bool isLoaded() const = 0;
    virtual Model::BacnetMapping mapping() const = 0;
    // Nothing changed unless Done: Invalid for a map that cannot be applied, Refused when
    // the store refused it or the stored map could not be read.
    virtual ChangeResult changeMapping(const Model::BacnetMapping &mapping) = 0;
    bool setMapping(const Model::BacnetMapping &mapping)
    {
        return changeMapping(mapping) == ChangeResult::Done;
    }
};

// `configuration` is the DbManager of the state's configuration ("storage") database.
using ModbusMappingServiceFactory = std::function<std::unique_ptr<ModbusMappingService>(
        BackendState &state, StatisticsDatabase &statistics, DbManager &configuration,
        SystemLogDatabase &journal)>;
using BacnetMappingServiceFactory = std::function<std::unique_ptr<BacnetMappingService>(
        BackendState &state, StatisticsDatabase &statistics, DbManager &configuration,
        SystemLogDatabase &journal)>;
