// Owns the server instance's Modbus register map: loads it from the configuration store at
// start, checks, stores and journals the maps clients send, and hands every accepted map to
// the Modbus TCP server. Lives in the server instance's thread; `mapping` and `setMapping`
// may be called from any thread (one mutex serialises them with `load`).
#pragma once

#include "integration/modbus/modbusapiprovider.h"
#include "state/mappingservices.h"
#include "storage/modbusmappingstorage.h"

#include <QMutex>
#include <QObject>

#include <memory>

class DbManager;
class ModbusSite;
class SystemLogDatabase;

class ModbusController : public QObject, public ModbusMappingService
{
    Q_OBJECT

public:
    // The site, store and journal must outlive the controller.
    ModbusController(ModbusSite &site, DbManager &configuration, SystemLogDatabase &journal,
                     QObject *parent = nullptr);
    // Keeps the site for its own lifetime.
    ModbusController(std::unique_ptr<ModbusSite> site, DbManager &configuration,
                     SystemLogDatabase &journal, QObject *parent = nullptr);
    ~ModbusController() override;

    // Serves the stored map when it is servable; an unservable one is kept (and shown to
    // clients) but starts no server. A map that could not be read whole is neither served
    // nor shown, and changes are refused until a load succeeds.
    bool load() override;
    bool isLoaded() const override;
    Model::ModbusMapping mapping() const override;
    // Map, store, journal and server unchanged unless Done: Invalid for a map that is not
    // servable, Refused when the store refused it or the stored map could not be read.
    ChangeResult changeMapping(const Model::ModbusMapping &mapping) override;

    // No two items of one table share a register, every item lies within 0..65535 and no
    // setting is unfit (below).
    static bool isServable(const Model::ModbusMapping &mapping);
    // The API's names of the settings outside what a server can take: a bind address that is
    // no numeric IP address, a port outside 1..65535, a unit id outside 0..255.
    static QStringList unfitSettingsOf(const Model::ModbusMapping &mapping);
    QStringList unfitSettings(const Model::ModbusMapping &mapping) const override;
    // Waits for the server's last start at most a few seconds: a start only binds a socket.
    ModbusServerState serverState() const override;

    ModbusAPIProvider &provider() { return m_provider; }

private:
    std::unique_ptr<ModbusSite> m_ownedSite;
    SystemLogDatabase &m_journal;
    ModbusAPIProvider m_provider;
    ModbusMappingStorage m_storage;
    mutable QMutex m_mutex;
    Model::ModbusMapping m_mapping;
    bool m_loadFailed = false;
    // The current map was stored so but is not served.
    bool m_unservable = false;
};
