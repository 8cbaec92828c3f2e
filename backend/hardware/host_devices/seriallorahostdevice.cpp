#include "hardware/host_devices/seriallorahostdevice.h"

#include "hardware/host_devices/loramodemlines.h"
#include "hardware/host_devices/serialline_p.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QSerialPort>

#include <algorithm>
#include <chrono>
#include <optional>

using namespace Qt::StringLiterals;
using namespace SerialLine;

namespace {

constexpr int loraSearchRetryMs = 1000;
constexpr int loraProbeAnswerMs = 1000;
constexpr int loraReadyMarginMs = 2000;
constexpr int loraAttemptPauseMs = 100;
constexpr int loraAttempts = 10;
constexpr int loraIdlePassesBeforeCheck = 101;
constexpr int loraPacketsPerSetRf = 1024;

const QByteArray loraProbe = QByteArrayLiteral("GETRF");

} // namespace

SerialLoRaHostDevice::SerialLoRaHostDevice(const QString &portId, QObject *parent,
                                           const Clock &clock)
    : HostDeviceBase<LoRaRadioConfig>(parent)
    , clock(clock)
    , debug(qEnvironmentVariableIntValue("TARVIK_LORA_DEBUG") != 0)
    , manualPort(portId)
{
    detachTimer.setObjectName(u"detachTimer"_s);
    detachTimer.setSingleShot(true);
    connect(&thread, &QThread::started, this, &SerialLoRaHostDevice::workLoop,
            Qt::DirectConnection);
    connect(&thread, &QThread::finished, this, &SerialLoRaHostDevice::startThread,
            Qt::QueuedConnection);
    connect(this, &SerialLoRaHostDevice::startDetach, this,
            &SerialLoRaHostDevice::onDetachStart, Qt::QueuedConnection);
    connect(this, &SerialLoRaHostDevice::startAttach, this,
            &SerialLoRaHostDevice::onAttachStart, Qt::QueuedConnection);
    connect(&detachTimer, &QTimer::timeout, this, &SerialLoRaHostDevice::onDetachTimer);
    thread.setObjectName(u"LoRa modem"_s);
    startThread();
}

SerialLoRaHostDevice::~SerialLoRaHostDevice()
{
    disconnect(&thread, &QThread::finished, this, &SerialLoRaHostDevice::startThread);
    requestLeave();
    if (!thread.wait(QDeadlineTimer(30000))) {
        // Destroying a running thread would crash the program; keep waiting instead.
        qWarning() << "LoRa thread did not stop in 30 s";
        thread.wait();
    }
    QMutexLocker locker(&queueMutex);
    queue.clear();
}

QString SerialLoRaHostDevice::name() const
{
    return u"Serial LoRa (%1)"_s.arg(portName());
}

bool SerialLoRaHostDevice::isOpen() const
{
    return open;
}

QString SerialLoRaHostDevice::portName() const
{
    QMutexLocker locker(&portNameMutex);
    return m_portName;
}

void SerialLoRaHostDevice::setOpenPortName(const QString &name)
{
    QMutexLocker locker(&portNameMutex);
    m_portName = name;
}

void SerialLoRaHostDevice::setManualPort(const QString &portId)
{
    {
        QMutexLocker locker(&portNameMutex);
        manualPort = portId;
    }
    requestLeave();
}

void SerialLoRaHostDevice::applyConfig()
{
    requestLeave();
}

void SerialLoRaHostDevice::requestLeave()
{
    leaveRequested = true;
    clock.wakeSleepers();
    wakeAll();
}

bool SerialLoRaHostDevice::sleepOnClock(int ms)
{
    return clock.sleepFor(std::chrono::milliseconds(ms), leaveRequested);
}

bool SerialLoRaHostDevice::sendAndWait(const PacketData &packet, const LoRaRadioConfig &config)
{
    if (!open)
        return false;
    const quint64 length = std::max<quint64>(quint64(packet.data.size()), 64);
    const qint64 waitMs = 5 * config.timeOnAirMs(length);
    QMutexLocker locker(&queueMutex);
    if (!queue.empty() && !queueCondition.wait(&queueMutex, QDeadlineTimer(waitMs)))
        return false;
    txOk = false;
    queue.push_back({packet, config});
    queueCondition.wait(&queueMutex, QDeadlineTimer(waitMs));
    return txOk;
}

bool SerialLoRaHostDevice::enqueue(const PacketData &packet, const LoRaRadioConfig &config)
{
    return queuePacket(packet, config, false);
}

bool SerialLoRaHostDevice::enqueueFront(const PacketData &packet, const LoRaRadioConfig &config)
{
    return queuePacket(packet, config, true);
}

bool SerialLoRaHostDevice::queuePacket(const PacketData &packet, const LoRaRadioConfig &config,
                                       bool front)
{
    if (!open)
        return false;
    QMutexLocker locker(&queueMutex);
    if (queue.size() >= maximumQueued)
        return false;
    if (!front)
        queue.push_back({packet, config});
    else
        queue.insert(frontOnAir && !queue.empty() ? queue.begin() + 1 : queue.begin(),
                     {packet, config});
    return true;
}

void SerialLoRaHostDevice::startThread()
{
    // Like a thread's own interruption flag, a leave request ends one run only.
    leaveRequested = false;
    thread.start(QThread::InheritPriority);
}

void SerialLoRaHostDevice::onDetachStart()
{
    detachDue = clock.monotonicMs() + detachDelayMs;
    armDetachTimer();
}

void SerialLoRaHostDevice::armDetachTimer()
{
    // Short ticks, so that a clock that tests move by hand is noticed as well.
    const qint64 remaining = detachDue ? *detachDue - clock.monotonicMs() : 0;
    detachTimer.start(int(std::clamp<qint64>(remaining, 0, 50)));
}

void SerialLoRaHostDevice::onDetachTimer()
{
    if (!detachDue)
        return;
    if (clock.monotonicMs() < *detachDue) {
        armDetachTimer();
        return;
    }
    detachDue.reset();
    onDetachFinish();
}

void SerialLoRaHostDevice::onAttachStart()
{
    detachTimer.stop();
    detachDue.reset();
    if (detachReported) {
        detachReported = false;
        emit deviceAttached(this);
    }
}

void SerialLoRaHostDevice::onDetachFinish()
{
    detachReported = true;
    emit deviceDetached(this);
}

bool SerialLoRaHostDevice::writeData(QSerialPort &port, const QByteArray &bytes)
{
    if (!writeAll(port, bytes, nullptr))
        return false;
    if (!bytes.isEmpty()) {
        const RS485PortSettings line = RS485PortSettings::fromPort(port, 0, 2);
        QThread::msleep(ceilMs(line.byteDurationMs() * double(bytes.size() + 1)));
    }
    return true;
}

QByteArray SerialLoRaHostDevice::exchange(QSerialPort &port, const QByteArray &request,
                                          qint64 timeoutMs, bool onClock)
{
    // The limit starts before the write, so that time moved on by hand while the bytes
    // go out is counted.
    const WaitLimit limit = onClock ? WaitLimit::onClock(clock, timeoutMs)
                                    : WaitLimit::realTime(timeoutMs);
    if (!writeData(port, request) || timeoutMs <= 0)
        return {};
    QByteArray collected;
    if (waitForData(port, limit, leaveRequested)) {
        do {
            collected += port.readAll();
        } while (!limit.hasExpired() && !leaving()
                 && waitForData(port, WaitLimit::realTime(2), leaveRequested, 2));
    }
    if (collected.isEmpty() && !request.isEmpty())
        qWarning() << "Failed to get reply to" << request << "Waited " << timeoutMs << "ms";
    return collected;
}

bool SerialLoRaHostDevice::probeModem(QSerialPort &port)
{
    port.clear();
    // Counted from before the write, like an exchange's limit.
    const WaitLimit answer = WaitLimit::onClock(clock, loraProbeAnswerMs);
    if (!writeData(port, loraProbe))
        return false;
    QByteArray collected;
    if (waitForData(port, answer, leaveRequested)) {
        const WaitLimit reading = WaitLimit::onClock(clock, loraProbeAnswerMs);
        do {
            collected += port.readAll();
        } while (!reading.hasExpired() && !leaving()
                 && waitForData(port, WaitLimit::realTime(10), leaveRequested));
    }
    port.clear();
    return isLoRaProbeAnswer(collected);
}

SerialPortInfo SerialLoRaHostDevice::findModemPort()
{
    QString manual;
    {
        QMutexLocker locker(&portNameMutex);
        manual = manualPort;
    }
    const auto answers = [this](const SerialPortInfo &info) {
        QSerialPort probe;
        probe.setPortName(info.systemLocation);
        if (!probe.open(QIODevice::ReadWrite))
            return false;
        const bool found = probeModem(probe);
        probe.close();
        return found;
    };

    if (!manual.isEmpty()) {
        const SerialPortInfo info = findSerialPortInfo(parseSerialPortId(manual));
        if (info.isNull() || !answers(info))
            return {};
        qDebug() << "Serial port specified manually:" << manual;
        return info;
    }
    const QList<SerialPortInfo> ports = SerialPortEnumerator::availablePorts();
    for (const SerialPortInfo &info : ports) {
        if (leaving())
            break;
        // A port that another host port of this program uses carries another bus:
        // a "GETRF" written there would reach its devices.
        if (SerialPortClaim::isClaimed(info))
            continue;
        if (answers(info))
            return info;
    }
    return {};
}

bool SerialLoRaHostDevice::transmitPacket(const LoRaRadioConfig &config, QSerialPort &port,
                                          const PacketData &packet, QByteArray &heardAfterReady)
{
    heardAfterReady.clear();
    const QByteArray command = "TX[" + packet.data + "]";
    if (debug)
        qDebug().noquote() << u"LoRa (%1) TX>> %2"_s.arg(portName(),
                                                          QString::fromLatin1(packet.data.toHex()));
    for (int attempt = 1; attempt <= loraAttempts; ++attempt) {
        const qint64 airMs = config.timeOnAirMs(quint64(packet.data.size()));
        port.clear(QSerialPort::Input);
        const QByteArray reply = exchange(port, command, airMs + loraReadyMarginMs, true);
        if (std::optional<QByteArray> after = loraReadyRemainder(reply)) {
            // A quick answer can come in the same read as the confirmation; it belongs to
            // the listen that follows and would otherwise be lost with the confirmation.
            heardAfterReady = std::move(*after);
            return true;
        }
        if (debug)
            qDebug().noquote() << u"LoRa (%1) TX_ERR: %2"_s.arg(
                    portName(), reply.isEmpty() ? u"NO ANSWER"_s : QString::fromLatin1(reply));
        // A modem that went away does not come back within this packet's attempts.
        if (isGone(port))
            return false;
        sleepOnClock(loraAttemptPauseMs);
        if (leaving())
            return false;
    }
    return false;
}

void SerialLoRaHostDevice::workLoop()
{
    qDebug() << "LoRa thread started";
    LoRaRadioConfig current = config();
    SerialPortInfo info;
    QSerialPort port;
    open = false;
    setOpenPortName({});

    while (!open && !leaving()) {
        while (info.isNull() && !leaving()) {
            info = findModemPort();
            if (info.isNull())
                sleepOnClock(loraSearchRetryMs);
        }
        if (leaving())
            break;
        port.setPortName(info.systemLocation);
        port.setFlowControl(QSerialPort::NoFlowControl);
        port.setBaudRate(9600);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        if (port.open(QIODevice::ReadWrite)) {
            port.clearError();
            qDebug() << "LoRa port found";
            qDebug() << "LoRa port =" << port.portName();
            openClaim = SerialPortClaim({info.portName, info.serialNumber});
            writeData(port, current.toSetRfCommand());
            QThread::msleep(10);
            qDebug() << "LoRa config written";
            open = true;
            setOpenPortName(port.portName());
            emit startAttach();
        } else {
            // The same port is tried again without a new search.
            sleepOnClock(loraSearchRetryMs);
        }
    }

    if (open)
        serve(port, current);

    qDebug() << "LoRa thread exited";
    if (port.isOpen())
        port.clear();
    open = false;
    setOpenPortName({});
    {
        QMutexLocker locker(&queueMutex);
        frontOnAir = false;
        queueCondition.wakeAll();
    }
    emit startDetach();
    thread.quit();
    port.close();
    openClaim.release();
}

void SerialLoRaHostDevice::serve(QSerialPort &port, LoRaRadioConfig &current)
{
    int packetsSinceSetRf = 0;
    int idlePasses = 0;
    for (;;) {
        if (leaving())
            return;

        std::optional<LoRaQueuedPacket> taken;
        {
            QMutexLocker locker(&queueMutex);
            if (!queue.empty()) {
                taken = queue.front();
                frontOnAir = true;
            }
        }

        bool sentData = false;
        QByteArray heardAfterReady;
        if (taken) {
            const QByteArray setRf = taken->config.toSetRfCommand();
            const bool writeSetRf = setRf != current.toSetRfCommand()
                    || packetsSinceSetRf > loraPacketsPerSetRf;
            ++packetsSinceSetRf;
            if (writeSetRf) {
                writeData(port, setRf);
                QThread::msleep(10);
                packetsSinceSetRf = 0;
            }
            current = taken->config;
            if (taken->packet.isValid()) {
                if (!transmitPacket(current, port, taken->packet, heardAfterReady)) {
                    QMutexLocker locker(&queueMutex);
                    txOk = false;
                    queue.pop_front();
                    frontOnAir = false;
                    queueCondition.wakeAll();
                    return;
                }
                idlePasses = 0;
                sentData = true;
            }
            {
                QMutexLocker locker(&queueMutex);
                txOk = true;
                queue.pop_front();
                frontOnAir = false;
                queueCondition.wakeOne();
            }
            emit packetSent(taken->packet);
        } else {
            ++idlePasses;
        }

        const qint64 window = current.timeOnAirMs(current.maximumReplyLength) + 5;
        qint64 listenMs = 0;
        if (current.dutyCycle == RadioDutyCycle::Duty100)
            listenMs = sentData && !taken->packet.replyExpected ? 0 : window;
        else
            listenMs = qint64(double(window) * RadioDutyCycle::pauseFactor(current.dutyCycle));
        // An answer already heard whole needs no listening; a part of one is completed.
        QByteArray bytes = heardAfterReady;
        if (!loraReportComplete(bytes))
            bytes += exchange(port, {}, listenMs, false);

        if (const std::optional<LoRaHeardFrame> heard = parseLoRaReport(bytes)) {
            if (debug)
                qDebug().noquote() << u"LoRa (%1) RX<< %2; RSSI = %3"_s.arg(
                        portName(), QString::fromLatin1(heard->frame.toHex()),
                        QString::number(heard->strength));
            if (isLoRaFrameDelivered(heard->frame, current.address, current.promiscuous))
                emit packetReceived(PacketData(taken ? taken->packet.id : uid(), heard->frame),
                                    heard->strength);
            idlePasses = 0;
        } else {
            if (sentData && taken->packet.replyExpected)
                emit packetTimedOut(taken->packet);
            if (idlePasses == loraIdlePassesBeforeCheck) {
                if (probeModem(port)) {
                    idlePasses = 0;
                } else {
                    if (debug)
                        qDebug().noquote()
                                << u"LoRa (%1) open port check failed"_s.arg(portName());
                    return;
                }
            }
        }
        // A modem that went away answers every wait with an error at once.
        if (isGone(port)) {
            qWarning().noquote() << u"LoRa (%1) port went away: %2"_s.arg(portName(),
                                                                          port.errorString());
            return;
        }
        if (!open)
            return;
    }
}
