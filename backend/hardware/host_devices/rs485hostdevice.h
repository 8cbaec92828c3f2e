// The host port of one RS485 bus: turns its gateway's packets into packets of the shared
// RS485PortManager (reply wait from the duty cycle, optional CRC-16, the configuration's
// line settings) and the manager's events for its port and its packets into the host
// port signals. Lives in its creator's thread; packetSent, packetReceived and
// packetTimedOut are emitted from the port worker's thread; sendAndWait, enqueue and
// enqueueFront may be called from any thread.
#pragma once

#include "hardware/host_devices/hostdevicebase.h"
#include "hardware/host_devices/rs485portmanager.h"

#include <QHash>
#include <QMutex>

#include <atomic>

class RS485HostDevice : public HostDeviceBase<RS485RadioConfig>
{
    Q_OBJECT

public:
    // The manager must outlive the device. An empty port id acquires nothing.
    RS485HostDevice(RS485PortManager *manager, const QString &portId,
                    const RS485RadioConfig &config, QObject *parent = nullptr);
    ~RS485HostDevice() override;

    QString name() const override;
    bool isOpen() const override;
    bool sendAndWait(const PacketData &packet, const RS485RadioConfig &config) override;
    bool enqueue(const PacketData &packet, const RS485RadioConfig &config) override;
    // Ahead of every packet still waiting for the shared port, other users' included.
    bool enqueueFront(const PacketData &packet, const RS485RadioConfig &config) override;

    QString portName() const;
    // Leaves the old port (reporting a detach) and acquires the new one.
    void setPortName(const QString &portId);

    // How long the line is kept silent for a reply after a packet, in ms.
    static int replyWaitMs(const RS485RadioConfig &config, bool replyExpected);
    // The bytes as they go on the wire: with the CRC-16 appended when the configuration
    // asks for it.
    static QByteArray wireBytes(const QByteArray &data, const RS485RadioConfig &config);

protected:
    // Every packet carries its own line settings and wait, so there is nothing to redo.
    void applyConfig() override { }

private slots:
    void onPortOpen(const QString &port);
    void onPortClose(const QString &port);
    void onDataSent(const QString &port, const QUuid &id, const QByteArray &data,
                    bool replyExpected);
    void onDataReceived(const QString &port, const QUuid &id, const QByteArray &data);
    void onDataNotReceived(const QString &port, const QUuid &id, const QByteArray &request);

private:
    bool submit(const PacketData &packet, const RS485RadioConfig &config,
                RS485PortManager::Placement placement);
    // Under mutex: the event names this device's port and one of its packets (or none).
    bool ownsEventLocked(const QString &port, const QUuid &id) const;

    // Counts the data slots running in a port worker's thread, so that the destructor
    // can wait for them after disconnecting.
    class EventGuard;

    RS485PortManager *const manager;
    mutable QMutex mutex;
    QString m_portName; // guarded by mutex
    QHash<QUuid, RS485RadioConfig> pendingConfigs; // guarded by mutex
    std::atomic<bool> open{false};
    std::atomic<bool> dying{false};
    std::atomic<int> eventsRunning{0};
};
