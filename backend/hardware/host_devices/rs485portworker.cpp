/*
 * Runs one port's thread: run opens the port, calls pass until it gives false, closes the port and
 * starts again until a stop is requested. One pass takes at most one packet from the queue,
 * applies its line settings, writes it and listens for a reply; with an empty queue it listens
 * briefly for unrequested bytes. Results leave as the manager's signals. Callers and the thread
 * share the queue under queueMutex and portOpen under stateMutex, while OpenPeriod belongs to the
 * thread alone.
 */
#include "hardware/host_devices/rs485portworker_p.h"

#include "hardware/host_devices/crc16.h"
#include "hardware/host_devices/serialpacket.h"
#include "hardware/host_devices/serialline_p.h"

#include <QDebug>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QThread>

#include <chrono>
#include <cmath>

using namespace SerialLine;
using namespace Qt::StringLiterals;

namespace {

QString portIdText(const QString &portName, const QString &serialNumber)
{
    return serialNumber.isEmpty() ? portName : portName + u'#' + serialNumber;
}

template<typename Enum>
const char *serialEnumName(Enum value)
{
    // valueToKey gives null for a value the enumeration does not name.
    const char *key = QMetaEnum::fromType<Enum>().valueToKey(int(value));
    return key ? key : "?";
}

// The silence after a write that lets the transmitter finish: one character more than
// was written.
int writeSettleMs(const RS485PortSettings &settings, qsizetype bytes)
{
    // At 1.25 ms per byte, 8 bytes give 9 * 1.25 = 11.25, rounded up to 12 ms.
    return ceilMs(settings.byteDurationMs() * double(bytes + 1));
}

} // namespace

RS485PortWorker::RS485PortWorker(RS485PortManager *manager, const SerialPortId &id,
                                 const RS485PortSettings &settings, bool debug,
                                 const Clock &clock)
    : portName(id.portName)
    , serialNumber(id.serialNumber)
    , portId(portIdText(id.portName, id.serialNumber))
    , manager(manager)
    , settings(settings)
    , debug(debug)
    , clock(clock)
    , claim(id)
{
    // Started last, when the members that run uses are initialised; the loop may be running before
    // the constructor returns.
    thread.reset(QThread::create([this] { run(); }));
    thread->setObjectName(u"RS485 "_s + portId);
    thread->start(QThread::InheritPriority);
}

RS485PortWorker::~RS485PortWorker()
{
    {
        // Lets a sender that is still inside submit finish with this worker first.
        QMutexLocker locker(&enqueueMutex);
        // Set before the sleepers are woken, so that a woken one finds the stop already requested.
        stopRequested = true;
        clock.wakeSleepers();
        if (!thread->wait(QDeadlineTimer(60000))) {
            // Destroying a running thread would crash the program; a stuck system call is
            // the lesser evil, so keep waiting.
            qWarning() << "RS485PortManager:" << portName << "thread did not stop in 60 s";
            thread->wait();
        }
    }
    QMutexLocker locker(&queueMutex);
    queue.clear();
}

void RS485PortWorker::sleepOnClock(int ms)
{
    clock.sleepFor(std::chrono::milliseconds(ms), stopRequested);
}

void RS485PortWorker::run()
{
    while (!stopRequested) {
        qDebug() << "RS485PortManager:" << portName << "thread started";
        QSerialPort port;
        const bool ok = openPort(port);
        {
            QMutexLocker locker(&stateMutex);
            portOpen = ok;
        }
        if (ok)
            emit manager->portOpened(portId);

        // The counters start anew with each opening; the first user's settings stand until a
        // packet brings its own.
        OpenPeriod period;
        period.current = settings;
        period.byteTimeMs = ceilMs(period.current.byteDurationMs());
        bool open = ok;
        while (open)
            open = pass(port, period);

        qDebug() << "RS485PortManager:" << portName << "thread exited";
        if (port.isOpen()) {
            port.clear();
            port.close();
        }
        {
            // submit holds this lock from queueing until its wait begins, so the wake-up cannot
            // fall in between and be missed. Packets still queued stay for the next opening.
            QMutexLocker locker(&queueMutex);
            sentCondition.wakeAll();
        }
        {
            QMutexLocker locker(&stateMutex);
            portOpen = false;
        }
        emit manager->portClosed(portId);
    }
}

bool RS485PortWorker::pass(QSerialPort &port, OpenPeriod &period)
{
    if (stopRequested)
        return false;

    std::optional<RS485QueuedPacket> packet;
    {
        // The lock covers only the removal, so callers can queue more while this packet is on the
        // line.
        QMutexLocker locker(&queueMutex);
        if (!queue.empty()) {
            packet = std::move(queue.front());
            queue.pop_front();
        }
    }

    int firstWaitMs = 2;
    if (packet) {
        if (!applySettings(port, packet->settings))
            return false;
        period.current = packet->settings;
        period.byteTimeMs = ceilMs(period.current.byteDurationMs());
        // A packet without data only applies its settings and listens; dataSent is still emitted
        // for it.
        if (packet->hasData()) {
            if (debug)
                qDebug().noquote() << u"RS485 (%1) TX>> %2"_s.arg(
                        portName, QString::fromLatin1(packet->data.toHex()));
            if (!writeData(port, packet->data))
                return false;
            QThread::msleep(writeSettleMs(period.current, packet->data.size()));
            period.idleCount = 0;
        }
        {
            QMutexLocker locker(&queueMutex);
            // Comes after the write and before the reply is read: enqueueAndWait waits for
            // sending, not for an answer.
            sentCondition.wakeOne();
        }
        emit manager->dataSent(portId, packet->sourceId, packet->data, packet->replyExpected);
        firstWaitMs = packet->waitMs;
    } else {
        ++period.idleCount;
    }

    // One byte time is added, since a byte can be read only once it has fully arrived. With a byte
    // time of 2 ms, a wait of 50 becomes 52 and the idle 2 becomes 4.
    firstWaitMs += period.byteTimeMs;
    const int partWaitMs = period.current.packetPartWaitTime;
    bool cut = false;
    const bool checkedFrame = packet && packet->replyExpected && packet->checkedReply;
    // A negative wait skips reading and counts as no reply: a waitMs of -5 with a byte time of 2
    // gives -3.
    const QByteArray reply = firstWaitMs >= 0 && partWaitMs >= 0
            ? readResponse(port, firstWaitMs, partWaitMs, checkedFrame, cut)
            : QByteArray();
    if (cut && !period.cutReported) {
        period.cutReported = true;
        qWarning().noquote() << u"RS485 (%1) the line did not fall silent: a reply was cut at %2 bytes"_s
                                        .arg(portName)
                                        .arg(RS485PortManager::maximumReplyBytes);
    }

    if (!reply.isEmpty()) {
        if (debug)
            qDebug().noquote() << u"RS485 (%1) RX<< %2"_s.arg(
                    portName, QString::fromLatin1(reply.toHex()));
        // Bytes that arrive in a pass without a packet carry a null source id.
        emit manager->dataReceived(portId, packet ? packet->sourceId : QUuid(), reply);
        if (packet && packet->settings.delayAfterReceive != 0)
            QThread::msleep(packet->settings.delayAfterReceive);
        period.idleCount = 0;
    } else {
        // missedCount adds up over the open period; a reply in between does not lower it, only a
        // reopening clears it.
        if (packet && packet->hasData() && packet->replyExpected) {
            emit manager->dataNotReceived(portId, packet->sourceId, packet->data);
            ++period.missedCount;
        }
        // Passes without a packet count up and traffic resets the count, so a quiet line is
        // checked on every 101st such pass. The empty write sends nothing and only tells whether
        // the port is still usable.
        if (period.idleCount == 101) {
            if (writeData(port, {})) {
                period.idleCount = 0;
            } else {
                if (debug)
                    qDebug().noquote() << u"RS485 (%1) open port check failed"_s.arg(portName);
                return false;
            }
        }
    }

    // A device that went away answers every wait with an error at once; waiting for the
    // idle check would spin on it, so leave the port now and search for it again.
    if (isGone(port)) {
        qWarning().noquote() << u"RS485 (%1) port went away: %2"_s.arg(portName,
                                                                          port.errorString());
        return false;
    }

    // The first reopening needs 31 misses; a later one also needs more than 60000 ms since the
    // last, so a device that never answers does not cause constant reopening.
    if (period.missedCount > 30
        && (!period.reopenedAt || clock.monotonicMs() - *period.reopenedAt > 60000)) {
        if (debug)
            qDebug().noquote()
                    << u"RS485 (%1) missed %2 incoming packets, trying to reopen port and set settings"_s
                               .arg(portName)
                               .arg(period.missedCount);
        port.close();
        // The settings in force before closing are wanted here, not the first user's. Failure ends
        // the open period, and run searches for the port again.
        if (port.open(QIODevice::ReadWrite) && applySettings(port, period.current)) {
            port.clearError();
            period.reopenedAt = clock.monotonicMs();
            period.missedCount = 0;
        } else {
            return false;
        }
    }
    return true;
}

bool RS485PortWorker::openPort(QSerialPort &port)
{
    SerialPortInfo info;
    // Only a stop request ends this loop without an open port.
    for (;;) {
        if (stopRequested)
            return false;
        while (info.isNull()) {
            if (stopRequested)
                return false;
            info = findSerialPortInfo({portName, serialNumber});
            if (info.isNull())
                sleepOnClock(1000);
        }
        port.setPortName(info.systemLocation);
        if (port.open(QIODevice::ReadWrite)) {
            // isGone looks at the stored error, so one left from an earlier attempt would end the
            // first pass.
            port.clearError();
            qDebug() << "RS485Manager:" << portName << "port found"
                     << "SN:" << serialNumber;
            qDebug().noquote() << u"RS485 (%1) initial port settings"_s.arg(portName)
                               << "baud:" << settings.baudRate
                               << "data:" << serialEnumName(settings.dataBits)
                               << "stop:" << serialEnumName(settings.stopBits)
                               << "parity:" << serialEnumName(settings.parity)
                               << "flow:" << serialEnumName(settings.flowControl);
            applySettings(port, settings);
            qDebug().noquote() << u"RS485 (%1) opened"_s.arg(portName);
            return true;
        }
        // The same port is tried again without a new search.
        sleepOnClock(1000);
    }
}

bool RS485PortWorker::applySettings(QSerialPort &port, const RS485PortSettings &wanted)
{
    // Only values that differ are set. Each call stands before "&& ok", so the remaining settings
    // are still tried after one was refused.
    bool ok = true;
    const auto change = [&](const char *what, int value) {
        if (debug)
            qDebug().noquote() << u"RS485 (%1) Setting %2 to: %3"_s.arg(
                    portName, QLatin1StringView(what), QString::number(value));
    };
    if (port.baudRate() != wanted.baudRate) {
        change("baud rate", wanted.baudRate);
        ok = port.setBaudRate(wanted.baudRate) && ok;
    }
    if (port.dataBits() != wanted.dataBits) {
        change("data bits", wanted.dataBits);
        ok = port.setDataBits(wanted.dataBits) && ok;
    }
    if (port.stopBits() != wanted.stopBits) {
        change("stop bits", wanted.stopBits);
        ok = port.setStopBits(wanted.stopBits) && ok;
    }
    if (port.parity() != wanted.parity) {
        change("parity", wanted.parity);
        ok = port.setParity(wanted.parity) && ok;
    }
    if (port.flowControl() != wanted.flowControl) {
        change("flow control", wanted.flowControl);
        ok = port.setFlowControl(wanted.flowControl) && ok;
    }
    return ok;
}

bool RS485PortWorker::writeData(QSerialPort &port, const QByteArray &bytes)
{
    return writeAll(port, bytes, "RS485PortManager:");
}

QByteArray RS485PortWorker::readResponse(QSerialPort &port, int firstWaitMs, int partWaitMs,
                                         bool checkedFrame, bool &cut)
{
    cut = false;
    if (firstWaitMs < 0 || partWaitMs < 0)
        return {};
    if (!waitForData(port, WaitLimit::realTime(firstWaitMs), stopRequested))
        return {};
    QByteArray collected;
    for (;;) {
        // Reads no more than the room left: with 1000 bytes collected, at most 24.
        collected += port.read(RS485PortManager::maximumReplyBytes - collected.size());
        if (collected.size() >= RS485PortManager::maximumReplyBytes) {
            cut = true;
            return collected;
        }
        // A thread that is scheduled late sees a pause between two parts of one frame
        // longer than the line had; a frame whose check does not fit yet is not over.
        const bool whole = !checkedFrame || isCrc16Valid(collected);
        // With a part wait of 2 ms and a first wait of 52, an incomplete checked frame may pause
        // for 52 ms, any other reply for 2. The pause is measured afresh after each part, and when
        // it runs out the bytes so far are returned, whole or not.
        const int pauseMs = whole ? partWaitMs : std::max(partWaitMs, firstWaitMs);
        if (!waitForData(port, WaitLimit::realTime(pauseMs), stopRequested,
                         std::min(pauseMs, 10)))
            return collected;
    }
}
