// What the server state needs of the Modbus and BACnet mapping controllers, which sit in
// the integration library above this one and own the Modbus TCP and BACnet/IP servers.
// `ModbusController` and `BacnetController` implement them; the root builds them through
// factories handed to it by the program, Modbus first. Both live in the server instance's
// thread; `mapping` and `setMapping` may be called from any thread.
#pragma once

#include "model/bacnetmapping.h"
#include "model/modbusmapping.h"
#include "state/changeresult.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BackendState;
class DbManager;
class StatisticsDatabase;
class SystemLogDatabase;

// Whether the Modbus TCP server serves the current map, as a reader of the map is told.
struct ModbusServerState
{
    // False from a service that cannot tell.
    bool reported = false;
    bool enabled = false;
    // False for a stored map that the server does not serve (one that is not valid).
    bool servable = true;
    bool listening = false;
    // Where it was told to listen ("127.0.0.1:502", "[::1]:502") and, when it cannot, the
    // system's error number (errno) for why; 0 when it listens or has not tried.
    QString endpoint;
    int error = 0;

    // Why it cannot listen, for the operator: the errors an operator can mend said in words
    // of their own, any other by its number. `inReadersLanguage` gives a source text of context
    // "SystemMessage" in the reader's language: the system's own words come in its language.
    static QString errorText(
            int error, const std::function<QString(const char *sourceText)> &inReadersLanguage);
};

// Whether the BACnet/IP device serves the current map, as a reader of the map is told.
struct BacnetServerState
{
    // False from a service that cannot tell.
    bool reported = false;
    bool enabled = false;
    // False for a stored map that could not be read, which is not served.
    bool servable = true;
    // One program serves one BACnet device: another server instance of it serves it.
    bool servedElsewhere = false;
    bool serving = false;
    // The error for an interface that is no IPv4 address.
    static constexpr int NoIPv4Address = -1;

    // The interface address and port it was told to use ("192.168.1.5:47808") and, when it
    // cannot, why: the system's error number (errno, as ModbusServerState::errorText says it)
    // or NoIPv4Address; 0 while it serves or has not tried.
    QString endpoint;
    int error = 0;
    // The broadcast address and port ("192.168.1.255:47808") when it is there that the
    // device cannot listen (`error` then says why); empty otherwise.
    QString broadcastEndpoint;
};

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
    // The settings of `mapping` the Modbus TCP server cannot use ("bind_address", "port",
    // "device_id", as the API names them); empty when it can use them all.
    virtual QStringList unfitSettings(const Model::ModbusMapping &mapping) const
    {
        Q_UNUSED(mapping);
        return {};
    }
    // Once the last map handed to the server has been tried: a reader right after a change
    // learns the outcome of that change.
    virtual ModbusServerState serverState() const { return {}; }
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
    // Once the last map handed to the device has been tried: a reader right after a change
    // learns the outcome of that change.
    virtual BacnetServerState serverState() const { return {}; }
};

// `configuration` is the DbManager of the state's configuration ("storage") database.
using ModbusMappingServiceFactory = std::function<std::unique_ptr<ModbusMappingService>(
        BackendState &state, StatisticsDatabase &statistics, DbManager &configuration,
        SystemLogDatabase &journal)>;
using BacnetMappingServiceFactory = std::function<std::unique_ptr<BacnetMappingService>(
        BackendState &state, StatisticsDatabase &statistics, DbManager &configuration,
        SystemLogDatabase &journal)>;
