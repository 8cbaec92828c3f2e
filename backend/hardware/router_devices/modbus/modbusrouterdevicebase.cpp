#include "hardware/router_devices/modbus/modbusrouterdevicebase.h"

#include "model/timerinterval.h"

#include <QDebug>
#include <QModbusClient>
#include <QModbusReply>
#include <QTimer>

#include <algorithm>

namespace {

// The poll and retry passes never sleep longer than this.
constexpr qint64 modbusLongestPassMs = 60000;
// The lowest interval a device may ask for; a smaller one (0 from a missing key) would
// keep the poll timer firing without pause.
constexpr int modbusShortestPollingMs = 10;

QModbusDataUnit::RegisterType modbusRegisterType(uint choice)
{
    return choice <= 3 ? QModbusDataUnit::RegisterType(choice + 1) : QModbusDataUnit::Invalid;
}

bool modbusIsWritable(QModbusDataUnit::RegisterType type)
{
    return type == QModbusDataUnit::Coils || type == QModbusDataUnit::HoldingRegisters;
}

} // namespace

ModbusRouterDeviceBase::ModbusRouterDeviceBase(QObject *parent)
    : RouterDeviceBase(parent)
    , m_reconnectTimer(new QTimer(this))
    , m_pollTimer(new QTimer(this))
    , m_retryTimer(new QTimer(this))
{
    qRegisterMetaType<QModbusDataUnit>();
}

ModbusRouterDeviceBase::~ModbusRouterDeviceBase()
{
    // Closes the connection while the timers and records still exist; the replies are
    // the client's children and go with it.
    delete m_client;
    m_client = nullptr;
}

void ModbusRouterDeviceBase::init(DevicesControllerBase *controller,
                                  FaultsController *faultsController,
                                  const QVariantMap &persistentValues,
                                  const QVariantMap &stateValues, const QUrl &url,
                                  const QUuid &uid, const QUuid &zoneUid, int version,
                                  const Model::TypedValue &address, const QUuid &radioUid)
{
    RouterDeviceBase::init(controller, faultsController, persistentValues, stateValues, url, uid,
                           zoneUid, version, address, radioUid);
    m_reconnectTimer->setInterval(1000);
    m_reconnectTimer->setSingleShot(false);
    m_pollTimer->setInterval(1000);
    m_pollTimer->setSingleShot(true);
    m_retryTimer->setInterval(1000);
    m_retryTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &ModbusRouterDeviceBase::reconnect,
            Qt::UniqueConnection);
    connect(m_pollTimer, &QTimer::timeout, this, &ModbusRouterDeviceBase::pollRegisters,
            Qt::UniqueConnection);
    connect(m_retryTimer, &QTimer::timeout, this, &ModbusRouterDeviceBase::retryWrites,
            Qt::UniqueConnection);
}

int ModbusRouterDeviceBase::registerCount(uint dataType)
{
    switch (dataType) {
    case 0: // int16
    case 1: // uint16
        return 1;
    case 2: // int32
    case 3: // uint32
    case 4: // float32
        return 2;
    case 5: // float64
        return 4;
    default:
        return 0;
    }
}

bool ModbusRouterDeviceBase::isReconnecting() const
{
    return m_reconnectTimer->isActive();
}

void ModbusRouterDeviceBase::attachDevice(int deviceType, const Model::DeviceDescriptor &device)
{
    if (Device::DeviceType(deviceType) != Device::DeviceType::ModbusUnit) {
        emit deviceNotSupported(device.uid);
        return;
    }
    const QVariantMap &settings = device.persistentData;
    const auto type = modbusRegisterType(settings.value(QStringLiteral("registerType")).toUInt());
    const int count = registerCount(settings.value(QStringLiteral("dataType")).toUInt());
    const int start = int(settings.value(QStringLiteral("startAddress")).toUInt());
    const uint interval = settings.value(QStringLiteral("pollingInterval")).toUInt();

    RoutedModbusDevice record;
    record.uid = device.uid;
    record.address = int(device.address.toInteger());
    record.pollingInterval
            = int(std::clamp<uint>(interval, modbusShortestPollingMs, uint(INT_MAX)));
    RoutedModbusUnit unit;
    unit.unit = QModbusDataUnit(type, start, QList<quint16>(count, 0));
    record.readUnits.push_back(unit);
    if (modbusIsWritable(type))
        record.writeUnits = record.readUnits;
    m_devices.insert(device.uid, record);
    m_pollTimer->start(100);
}

void ModbusRouterDeviceBase::detachDevice(const QUuid &uid)
{
    m_devices.remove(uid);
}

void ModbusRouterDeviceBase::pollRegisters()
{
    const qint64 now = monotonicNowMs();
    qint64 next = modbusLongestPassMs;
    for (auto it = m_devices.begin(); it != m_devices.end(); ++it) {
        RoutedModbusDevice &device = it.value();
        for (RoutedModbusUnit &unit : device.readUnits) {
            if (hasElapsed(unit.lastRequest, now, device.pollingInterval)) {
                unit.lastRequest = now;
                if (unit.idle && readRegisters(device.uid, unit))
                    unit.idle = false;
            }
            next = std::min(next, msUntilElapsed(unit.lastRequest, now, device.pollingInterval));
        }
    }
    m_pollTimer->start(Model::boundedTimerMs(next));
}

bool ModbusRouterDeviceBase::readRegisters(const QUuid &uid, const RoutedModbusUnit &unit)
{
    const auto found = m_devices.constFind(uid);
    if (!m_client || m_client->state() != QModbusDevice::ConnectedState
        || found == m_devices.cend())
        return false;
    QModbusReply *reply = m_client->sendReadRequest(unit.unit, found->address);
    if (!reply)
        return false;
    if (m_debug) {
        qDebug() << "Modbus Read" << found->address << "[" << unit.unit.startAddress() << "-"
                 << unit.unit.startAddress() + int(unit.unit.valueCount()) - 1 << "]";
    }
    const QModbusDataUnit copy = unit.unit;
    const auto finished = [this, reply, uid, copy] { onReadFinished(reply, uid, copy); };
    if (reply->isFinished())
        QMetaObject::invokeMethod(this, finished, Qt::QueuedConnection);
    else
        connect(reply, &QModbusReply::finished, this, finished, Qt::QueuedConnection);
    return true;
}

void ModbusRouterDeviceBase::onReadFinished(QModbusReply *reply, const QUuid &uid,
                                            const QModbusDataUnit &unit)
{
    if (reply->error() != QModbusDevice::NoError) {
        emit deviceNoResponse(uid, true);
        if (m_debug) {
            qDebug() << "Modbus Read" << "[" << unit.startAddress() << "]"
                     << QStringLiteral("Error (%1)").arg(reply->errorString());
        }
    } else {
        const QModbusDataUnit result = reply->result();
        emit deviceNoResponse(uid, false);
        emit modbusDataReceived(uid, result);
        if (m_debug)
            qDebug() << "Modbus Read" << "[" << unit.startAddress() << "]" << "Success"
                     << result.values();
    }
    const auto found = m_devices.find(uid);
    if (found != m_devices.end()) {
        for (RoutedModbusUnit &read : found->readUnits) {
            if (read.unit.registerType() == unit.registerType()
                && read.unit.startAddress() == unit.startAddress())
                read.idle = true;
        }
    }
    reply->deleteLater();
}

bool ModbusRouterDeviceBase::writeRegister(const QUuid &uid, const QModbusDataUnit &unit)
{
    const auto found = m_devices.find(uid);
    if (!m_client || found == m_devices.end() || !modbusIsWritable(unit.registerType()))
        return false;
    const auto match = std::find_if(
            found->writeUnits.begin(), found->writeUnits.end(), [&unit](const auto &write) {
                return write.unit.registerType() == unit.registerType()
                        && write.unit.startAddress() == unit.startAddress()
                        && write.unit.valueCount() == unit.valueCount();
            });
    if (match == found->writeUnits.end())
        return false;
    match->idle = false;
    match->pending = false;
    match->lastRequest = monotonicNowMs();
    match->unit.setValues(unit.values());

    if (m_client->state() == QModbusDevice::ConnectedState) {
        if (QModbusReply *reply = m_client->sendWriteRequest(match->unit, found->address)) {
            if (m_debug) {
                qDebug() << "Modbus Write" << found->address << "[" << unit.startAddress()
                         << "]" << unit.values();
            }
            const QModbusDataUnit copy = match->unit;
            const auto finished = [this, reply, uid, copy] { onWriteFinished(reply, uid, copy); };
            if (reply->isFinished())
                QMetaObject::invokeMethod(this, finished, Qt::QueuedConnection);
            else
                connect(reply, &QModbusReply::finished, this, finished, Qt::QueuedConnection);
            return true;
        }
    }
    match->idle = true;
    match->pending = true;
    m_retryTimer->start(0);
    return false;
}

void ModbusRouterDeviceBase::onWriteFinished(QModbusReply *reply, const QUuid &uid,
                                             const QModbusDataUnit &unit)
{
    const bool failed = reply->error() != QModbusDevice::NoError;
    if (m_debug) {
        if (failed)
            qDebug() << "Modbus Write" << "[" << unit.startAddress() << "]"
                     << QStringLiteral("Error (%1)").arg(reply->errorString());
        else
            qDebug() << "Modbus Write" << "[" << unit.startAddress() << "]" << "Success";
    }
    emit deviceNoResponse(uid, failed);
    const auto found = m_devices.find(uid);
    if (found != m_devices.end() && modbusIsWritable(unit.registerType())) {
        for (RoutedModbusUnit &write : found->writeUnits) {
            if (write.unit.registerType() == unit.registerType()
                && write.unit.startAddress() == unit.startAddress()
                && write.unit.valueCount() == unit.valueCount()) {
                write.idle = true;
                write.pending = failed;
            }
        }
        if (failed)
            m_retryTimer->start(0);
    }
    reply->deleteLater();
}

void ModbusRouterDeviceBase::retryWrites()
{
    const qint64 now = monotonicNowMs();
    // A "timeout" of 0 would re-send a refused write at every pass of the event loop.
    const qint64 retryMs = Model::atLeastShortestMs(m_timeout);
    // writeRegister changes the records, so the due units are collected first.
    QList<QPair<QUuid, QModbusDataUnit>> due;
    for (const RoutedModbusDevice &device : std::as_const(m_devices)) {
        for (const RoutedModbusUnit &write : device.writeUnits) {
            if (write.pending && write.idle && write.lastRequest
                && hasElapsed(write.lastRequest, now, retryMs))
                due.append({device.uid, write.unit});
        }
    }
    for (const auto &[uid, unit] : std::as_const(due))
        writeRegister(uid, unit);

    qint64 next = modbusLongestPassMs;
    for (const RoutedModbusDevice &device : std::as_const(m_devices)) {
        for (const RoutedModbusUnit &write : device.writeUnits) {
            if (write.pending && write.lastRequest)
                next = std::min(next, msUntilElapsed(write.lastRequest, now, retryMs));
        }
    }
    m_retryTimer->start(Model::boundedTimerMs(next));
}

void ModbusRouterDeviceBase::markAllRouterDisconnected(bool disconnected)
{
    for (const RoutedModbusDevice &device : std::as_const(m_devices))
        emit deviceRouterDisconnected(device.uid, disconnected);
}

void ModbusRouterDeviceBase::onStatusChanged(QModbusDevice::State state)
{
    qDebug() << "Modbus status changed" << state;
    switch (state) {
    case QModbusDevice::UnconnectedState:
    case QModbusDevice::ClosingState:
        logFault(Model::Fault::FaultCommunication, 0);
        m_reconnectTimer->start();
        markAllRouterDisconnected(true);
        break;
    case QModbusDevice::ConnectingState:
        m_reconnectTimer->start();
        markAllRouterDisconnected(true);
        break;
    case QModbusDevice::ConnectedState:
        logFault(Model::Fault::FaultNone, 0);
        m_reconnectTimer->stop();
        markAllRouterDisconnected(false);
        break;
    }
}

void ModbusRouterDeviceBase::onErrorChanged(QModbusDevice::Error error)
{
    qDebug() << "Modbus error" << error;
    switch (error) {
    case QModbusDevice::NoError:
        logFault(Model::Fault::FaultNone, 0);
        break;
    case QModbusDevice::ReadError:
    case QModbusDevice::WriteError:
    case QModbusDevice::TimeoutError:
    case QModbusDevice::ProtocolError:
    case QModbusDevice::ReplyAbortedError:
        logFault(Model::Fault::FaultCommunication, 0);
        break;
    case QModbusDevice::ConnectionError:
        logFault(Model::Fault::FaultCommunication, 0);
        if (m_client)
            m_client->disconnectDevice();
        m_reconnectTimer->start();
        break;
    case QModbusDevice::ConfigurationError:
        logFault(Model::Fault::FaultConfiguration, 0);
        break;
    case QModbusDevice::UnknownError:
        logFault(Model::Fault::FaultConfiguration, 0);
        if (m_client)
            m_client->disconnectDevice();
        m_reconnectTimer->start();
        break;
    case QModbusDevice::InvalidResponseError:
        logFault(Model::Fault::FaultCorruptData, 0);
        break;
    }
}

void ModbusRouterDeviceBase::reconnect()
{
    if (m_client && m_client->state() == QModbusDevice::UnconnectedState)
        m_client->connectDevice();
}

void ModbusRouterDeviceBase::adoptClient(QModbusClient *client)
{
    delete m_client;
    m_client = client;
    connect(client, &QModbusDevice::stateChanged, this, &ModbusRouterDeviceBase::onStatusChanged,
            Qt::QueuedConnection);
    connect(client, &QModbusDevice::errorOccurred, this, &ModbusRouterDeviceBase::onErrorChanged,
            Qt::QueuedConnection);
}

void ModbusRouterDeviceBase::applyTimeouts(const QVariantMap &params)
{
    m_timeout = params.contains(QStringLiteral("timeout"))
            ? params.value(QStringLiteral("timeout")).toInt()
            : 1000;
    m_client->setTimeout(m_timeout);
    m_client->setNumberOfRetries(params.contains(QStringLiteral("retries"))
                                         ? params.value(QStringLiteral("retries")).toInt()
                                         : 3);
}

void ModbusRouterDeviceBase::connectOrIdle(bool haveTarget)
{
    if (haveTarget) {
        m_client->connectDevice();
        m_reconnectTimer->start();
    } else {
        m_reconnectTimer->stop();
        markAllRouterDisconnected(true);
    }
}
