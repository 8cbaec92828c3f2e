// The Modbus TCP server of one server instance: serves the register map's zones as holding
// registers, device properties as input registers and panel buttons as coils, keeps its own
// copies of the devices, device types (the "ru_RU" descriptions), device states and modes and
// button states, rewrites the registers whenever a full update of these arrives, and turns
// client writes to zones and buttons into checked changes through the site, journalled as the
// user "Modbus". Built in the server instance's thread, it moves itself into a thread of its
// own, where its slots and the register refreshes run; `applyMapping` may be called from any
// thread. Clients are answered from the register server's own thread (`ModbusTcpRegisterServer`),
// under the provider's mutex, which is also where their writes reach the register groups.
#pragma once

#include "integration/modbus/modbusregistergroups.h"
#include "integration/modbus/modbustcpregisterserver.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/modbusmapping.h"
#include "state/mappingservices.h"

#include <QHash>
#include <QModbusDataUnitMap>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QUrl>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ModbusSite;
class SystemLogDatabase;

class ModbusAPIProvider : public QObject
{
    Q_OBJECT

public:
    // The site and the journal must outlive the provider.
    ModbusAPIProvider(ModbusSite &site, SystemLogDatabase &journal);
    // Stops the server and the thread, waiting for what runs there.
    ~ModbusAPIProvider() override;

    // Takes a mapping its caller has already checked and (re)starts the server with it in the
    // provider's thread: every call drops connected clients. A disabled mapping stops it.
    // True when the restart could be queued. A server that cannot listen says where and why
    // in the log and the journal.
    bool applyMapping(const Model::ModbusMapping &mapping);
    // Whether the server listens, once every restart queued before the call has run or
    // `waitMs` has passed (then as the last one that ran left it). Any thread.
    ModbusServerState listenState(int waitMs) const;

    // One block per table, from the lowest to the highest register its items occupy, zeroed.
    static QModbusDataUnitMap buildDataUnitMap(const std::vector<Model::ModbusMapping::MapItem> &items);

    // For the register groups, with the provider's mutex held: in the provider's thread, and
    // in the register server's thread while it hands over a client write.
    bool setServerData(const QModbusDataUnit &unit);
    std::optional<QModbusDataUnit> readServerData(QModbusDataUnit::RegisterType table, int address,
                                                  int count) const;
    const QHash<QUuid, Model::DeviceDescriptor> &devices() const { return m_devices; }
    const QHash<QUrl, Model::DeviceTypeInfo> &deviceTypes() const { return m_deviceTypes; }
    const QHash<QUuid, Model::DeviceState> &deviceStates() const { return m_deviceStates; }
    const QHash<QUuid, Model::DeviceMode> &deviceModes() const { return m_deviceModes; }
    const QHash<QUuid, Model::ButtonState> &buttonStates() const { return m_buttonStates; }
    // The changes a client write asks for. They are carried out once the provider's mutex is
    // released, so that a site operation that waits for the server instance's thread cannot
    // meet that thread waiting in `applyMapping`.
    void applyZoneWrite(const QUuid &zone, int level, bool manual);
    void applyButtonState(const Model::ButtonState &state);

signals:
    // After each (re)start or stop in the provider's thread: whether a server now listens.
    void serverStateChanged(bool listening);

public slots:
    void onDevicesChanged(const QHash<QUuid, Model::DeviceDescriptor> &descriptors);
    void onDeviceTypesChanged(const std::vector<Model::DeviceTypeInfo> &types, const QString &locale);
    void onDevicesStatesFullUpdate(const QHash<QUuid, Model::DeviceState> &updated);
    void onDeviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &modes);
    void onButtonStatesFullUpdate(const QHash<QUuid, Model::ButtonState> &states);
    void startModbusServerInternal();
    void stopModbusServerInternal();

private:
    // A client's write, in the register server's thread with the mutex held.
    void onModbusDataWritten(QModbusDataUnit::RegisterType table, int address, int count);
    // A client's write of holding words, before it is answered, in the register server's
    // thread without the mutex: the Modbus exception that refuses it, 0 to let it through.
    int refusalOfHoldingWrite(int address, const std::vector<quint16> &words);
    void setDeviceTypes(const std::vector<Model::DeviceTypeInfo> &types);
    void runDeferredChanges();

    ModbusSite &m_site;
    SystemLogDatabase &m_journal;
    QThread m_thread;
    // Created and destroyed in the provider's thread, while the register server's thread is
    // not running; null while stopped.
    std::unique_ptr<ModbusTcpRegisterServer> m_server;
    QMutex m_mutex;
    Model::ModbusMapping m_mapping;
    QHash<QUuid, Model::DeviceDescriptor> m_devices;
    QHash<QUrl, Model::DeviceTypeInfo> m_deviceTypes;
    QHash<QUuid, Model::DeviceState> m_deviceStates;
    QHash<QUuid, Model::DeviceMode> m_deviceModes;
    QHash<QUuid, Model::ButtonState> m_buttonStates;
    ModbusZoneRegisters m_zones{this};
    ModbusPropertyRegisters m_properties{this};
    ModbusButtonRegisters m_buttons{this};
    // Filled and emptied in the register server's thread only.
    std::vector<std::function<void()>> m_deferredChanges;
    // What the last start made of the mapping, and the starts queued but not run yet; never
    // held together with m_mutex.
    mutable QMutex m_listenMutex;
    mutable QWaitCondition m_startsRun;
    int m_pendingStarts = 0;
    ModbusServerState m_listenState;
};
