// One physical port through which a radio gateway reaches its radio network (HID stick,
// networked gateway, LoRa modem, RS485 line). Gateways use only this interface: they
// enqueue packets with a configuration and listen to the signals. The signals come from
// the port's worker thread; config(), setConfig(), send() and wakeAll() may be called from
// any thread, waitForWake() only by the port's worker.
#pragma once

#include "hardware/host_devices/packetdata.h"

#include <QMutex>
#include <QObject>
#include <QUuid>
#include <QWaitCondition>

class AbstractHostDevice : public QObject
{
    Q_OBJECT

public:
    explicit AbstractHostDevice(QObject *parent = nullptr);
    ~AbstractHostDevice() override;

    // Set by the owner before the port's worker starts.
    QUuid uid() const { return m_uid; }
    void setUid(const QUuid &uid) { m_uid = uid; }

    // Interruptible sleep of the worker: true when woken by wakeAll(), false after
    // timeoutMs. A wakeAll() that came while no worker was waiting is not lost: the
    // next wait returns at once, so a change made just before the worker went to
    // sleep is still noticed immediately.
    bool waitForWake(unsigned long timeoutMs);
    void wakeAll();

signals:
    void deviceDetached(AbstractHostDevice *device);
    void deviceAttached(AbstractHostDevice *device);
    void configChanged(AbstractHostDevice *device); // declared for configuration changes
    void deviceError(AbstractHostDevice *device);
    void packetReceived(const PacketData &packet, int rssidBm);
    void packetSent(const PacketData &packet);
    void packetTimedOut(const PacketData &packet);

public slots:
    virtual QString name() const = 0;
    // Sends with the port's stored configuration, blocking until the port took it.
    virtual bool send(const PacketData &packet) = 0;
    virtual bool isOpen() const = 0;

protected:
    QMutex wakeMutex;
    QWaitCondition wakeCondition;

private:
    QUuid m_uid;
    // Guarded by wakeMutex.
    bool m_wakePending = false;
    quint64 m_wakeGeneration = 0;
};

// Registers PacketData, AbstractHostDevice * and Radio::RadioType by name for queued
// signals. Safe to call from any thread and more than once.
void registerHostDeviceMetaTypes();
