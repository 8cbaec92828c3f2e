// The common part of the Modbus master gateways (serial RTU and TCP): keeps the attached
// register ranges, reads each at its device's own interval, writes on the device's
// request and sends failed writes again, and turns the Modbus client's state and errors
// into the gateway's faults and the per-device marks. Decoding the values read is the
// end device's business. Lives in the device objects' thread with its client and timers;
// every client signal and reply reaches it queued; holds no lock.
#pragma once

#include "hardware/router_devices/monotonicstamp.h"
#include "hardware/router_devices/routerdevicebase.h"

#include <QHash>
#include <QModbusDataUnit>
#include <QModbusDevice>
#include <QUuid>

#include <vector>

class QModbusClient;
class QModbusReply;
class QTimer;

// One register range of an attached device, read or written as a whole.
struct RoutedModbusUnit
{
    QModbusDataUnit unit;
    MonotonicStamp lastRequest; // none before the first attempt
    bool idle = true; // no request of this unit awaits its reply
    bool pending = false; // write units: the last write failed and is to be sent again
};

// One attached end device: one range on one Modbus server.
struct RoutedModbusDevice
{
    QUuid uid;
    int address = 0;
    std::vector<RoutedModbusUnit> readUnits;
    std::vector<RoutedModbusUnit> writeUnits;
    int pollingInterval = 1000;
};

class ModbusRouterDeviceBase : public RouterDeviceBase
{
    Q_OBJECT

public:
    explicit ModbusRouterDeviceBase(QObject *parent = nullptr);
    ~ModbusRouterDeviceBase() override;

    void init(DevicesControllerBase *controller, FaultsController *faultsController,
              const QVariantMap &persistentValues, const QVariantMap &stateValues,
              const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
              const Model::TypedValue &address, const QUuid &radioUid) override;

    void attachDevice(int deviceType, const Model::DeviceDescriptor &device) override;
    void detachDevice(const QUuid &uid) override;
    void setLampPower(const QUuid &, double) override { }
    void setRelvo16(const QUuid &, bool) override { }
    bool isModbusGateway() const override { return true; }
    // True when a write request went out; a write that could not go out or fails is
    // kept and sent again every timeout with its latest values.
    bool writeRegister(const QUuid &uid, const QModbusDataUnit &unit) override;

    // The register count a "dataType" choice gives; 0 for values outside the choice.
    static int registerCount(uint dataType);

    // For tests and diagnostics.
    int timeout() const { return m_timeout; }
    QModbusClient *client() const { return m_client; }
    bool isReconnecting() const;
    const QHash<QUuid, RoutedModbusDevice> &devices() const { return m_devices; }

signals:
    void modbusDataReceived(const QUuid &deviceUid, const QModbusDataUnit &data);

public slots:
    void onStatusChanged(QModbusDevice::State state);
    void onErrorChanged(QModbusDevice::Error error);
    virtual void reconnect();
    void pollRegisters();
    void retryWrites();

protected:
    // Creates the client on the first call (connecting its signals queued) and drops the
    // connection of an existing one on later calls; then applies "timeout" and "retries".
    // The caller sets the connection parameters and calls connectOrIdle().
    template<typename Client>
    Client *prepareClient(const QVariantMap &params);
    // Connects when the configuration names a port or host; otherwise stays idle and
    // marks every device router-disconnected.
    void connectOrIdle(bool haveTarget);
    void markAllRouterDisconnected(bool disconnected);

    bool m_debug = false;

private:
    void adoptClient(QModbusClient *client);
    void applyTimeouts(const QVariantMap &params);
    bool readRegisters(const QUuid &uid, const RoutedModbusUnit &unit);
    void onReadFinished(QModbusReply *reply, const QUuid &uid, const QModbusDataUnit &unit);
    void onWriteFinished(QModbusReply *reply, const QUuid &uid, const QModbusDataUnit &unit);

    int m_timeout = 1000;
    QHash<QUuid, RoutedModbusDevice> m_devices;
    QModbusClient *m_client = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_pollTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
};

template<typename Client>
Client *ModbusRouterDeviceBase::prepareClient(const QVariantMap &params)
{
    auto *client = qobject_cast<Client *>(m_client);
    if (client) {
        client->disconnectDevice();
    } else {
        client = new Client;
        adoptClient(client);
    }
    applyTimeouts(params);
    return client;
}
