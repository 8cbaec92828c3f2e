#include "hardware/host_devices/rs485hostdevice.h"

#include "hardware/host_devices/crc16.h"
#include "hardware/host_devices/rs485portmanager.h"
#include "hardware/host_devices/serialpacket.h"

#include <QMutexLocker>
#include <QThread>

using namespace Qt::StringLiterals;

class RS485HostDevice::EventGuard
{
public:
    explicit EventGuard(RS485HostDevice *device)
        : device(device)
    {
        ++device->eventsRunning;
    }
    ~EventGuard() { --device->eventsRunning; }
    bool active() const { return !device->dying; }

private:
    RS485HostDevice *device;
};

RS485HostDevice::RS485HostDevice(RS485PortManager *manager, const QString &portId,
                                 const RS485RadioConfig &config, QObject *parent)
    : HostDeviceBase<RS485RadioConfig>(parent)
    , manager(manager)
    , m_portName(portId)
{
    setConfig(config);
    setUid(QUuid::createUuid());
    connect(manager, &RS485PortManager::portOpened, this, &RS485HostDevice::onPortOpen,
            Qt::QueuedConnection);
    connect(manager, &RS485PortManager::portClosed, this, &RS485HostDevice::onPortClose,
            Qt::QueuedConnection);
    connect(manager, &RS485PortManager::dataSent, this, &RS485HostDevice::onDataSent,
            Qt::DirectConnection);
    connect(manager, &RS485PortManager::dataReceived, this, &RS485HostDevice::onDataReceived,
            Qt::DirectConnection);
    connect(manager, &RS485PortManager::dataNotReceived, this,
            &RS485HostDevice::onDataNotReceived, Qt::DirectConnection);
    if (!portId.isEmpty())
        manager->acquirePort(portId, config.toPortSettings());
}

RS485HostDevice::~RS485HostDevice()
{
    // The shared port keeps running for other devices: no data slot may start or still
    // run once this object is gone.
    disconnect(manager, nullptr, this, nullptr);
    dying = true;
    while (eventsRunning.load() > 0)
        QThread::yieldCurrentThread();

    emit deviceDetached(this);
    open = false;
    manager->releasePort(portName());
}

QString RS485HostDevice::name() const
{
    return u"RS485 (%1)"_s.arg(portName());
}

bool RS485HostDevice::isOpen() const
{
    return open;
}

QString RS485HostDevice::portName() const
{
    QMutexLocker locker(&mutex);
    return m_portName;
}

void RS485HostDevice::setPortName(const QString &portId)
{
    QString old;
    {
        QMutexLocker locker(&mutex);
        if (portId == m_portName)
            return;
        old = m_portName;
        m_portName = portId;
        pendingConfigs.clear();
    }
    emit deviceDetached(this);
    open = false;
    manager->releasePort(old);
    if (!portId.isEmpty())
        manager->acquirePort(portId, config().toPortSettings());
}

int RS485HostDevice::replyWaitMs(const RS485RadioConfig &config, bool replyExpected)
{
    if (config.dutyCycle == RadioDutyCycle::Duty100)
        return replyExpected ? int(config.replyWaitTime) : 0;
    return int(double(config.replyWaitTime) * RadioDutyCycle::pauseFactor(config.dutyCycle));
}

QByteArray RS485HostDevice::wireBytes(const QByteArray &data, const RS485RadioConfig &config)
{
    if (config.autoCrc && !config.rawMode && !data.isEmpty())
        return appendCrc16(data);
    return data;
}

bool RS485HostDevice::sendAndWait(const PacketData &packet, const RS485RadioConfig &config)
{
    return submit(packet, config, RS485PortManager::Placement::BackAndWait);
}

bool RS485HostDevice::enqueue(const PacketData &packet, const RS485RadioConfig &config)
{
    return submit(packet, config, RS485PortManager::Placement::Back);
}

bool RS485HostDevice::enqueueFront(const PacketData &packet, const RS485RadioConfig &config)
{
    return submit(packet, config, RS485PortManager::Placement::Front);
}

bool RS485HostDevice::submit(const PacketData &packet, const RS485RadioConfig &config,
                             RS485PortManager::Placement placement)
{
    if (!open)
        return false;
    const QUuid sourceId = packet.id.isNull() ? uid() : packet.id;
    QString port;
    {
        QMutexLocker locker(&mutex);
        port = m_portName;
        // Recorded before the packet is queued: the worker may report it sent, and even
        // answered, before the manager call returns.
        if (!packet.id.isNull())
            pendingConfigs.insert(packet.id, config);
    }
    const bool queued = manager->submit(port,
                                        {sourceId, wireBytes(packet.data, config),
                                         replyWaitMs(config, packet.replyExpected),
                                         packet.replyExpected, config.checkedReply,
                                         config.toPortSettings()},
                                        placement);
    if (!queued && !packet.id.isNull()) {
        QMutexLocker locker(&mutex);
        pendingConfigs.remove(packet.id);
    }
    return queued;
}

bool RS485HostDevice::ownsEventLocked(const QString &port, const QUuid &id) const
{
    return port == m_portName && (id.isNull() || id == uid() || pendingConfigs.contains(id));
}

void RS485HostDevice::onDataSent(const QString &port, const QUuid &id, const QByteArray &data,
                                 bool replyExpected)
{
    EventGuard guard(this);
    if (!guard.active())
        return;
    {
        QMutexLocker locker(&mutex);
        if (!ownsEventLocked(port, id))
            return;
        if (!replyExpected)
            pendingConfigs.remove(id);
    }
    emit packetSent(PacketData(id, data, replyExpected));
}

void RS485HostDevice::onDataReceived(const QString &port, const QUuid &id,
                                     const QByteArray &data)
{
    EventGuard guard(this);
    if (!guard.active())
        return;
    RS485RadioConfig config;
    {
        QMutexLocker locker(&mutex);
        if (!ownsEventLocked(port, id))
            return;
        // Data that answers no recorded packet is delivered unchecked: a default
        // configuration is in raw mode.
        config = pendingConfigs.take(id);
    }
    const QUuid packetId = id.isNull() ? uid() : id;
    if (config.rawMode) {
        emit packetReceived(PacketData(packetId, data), 0);
        return;
    }
    const SerialPacket frame = SerialPacket::fromByteArray(data);
    const bool crcOk = frame.isCrcValid() || !config.autoCrc;
    const bool addressOk = config.promiscuous || frame.destMac == config.address;
    if (crcOk && addressOk)
        emit packetReceived(PacketData(packetId, data), 0);
}

void RS485HostDevice::onDataNotReceived(const QString &port, const QUuid &id,
                                        const QByteArray &request)
{
    EventGuard guard(this);
    if (!guard.active())
        return;
    {
        QMutexLocker locker(&mutex);
        if (!ownsEventLocked(port, id))
            return;
        pendingConfigs.remove(id);
    }
    emit packetTimedOut(PacketData(id.isNull() ? uid() : id, request));
}

void RS485HostDevice::onPortOpen(const QString &port)
{
    if (port != portName() || open)
        return;
    open = true;
    emit deviceAttached(this);
}

void RS485HostDevice::onPortClose(const QString &port)
{
    {
        QMutexLocker locker(&mutex);
        if (port != m_portName || !open)
            return;
        pendingConfigs.clear();
    }
    open = false;
    emit deviceDetached(this);
}
