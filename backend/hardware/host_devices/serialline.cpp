/*
 * Gives the port threads blocking steps that end in bounded time. waitForData blocks in slices cut
 * to size by a WaitLimit and looks at the stop flag and isGone between them; writeAll asks isGone
 * before it writes.
 */
#include "hardware/host_devices/serialline_p.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace SerialLine {

WaitLimit WaitLimit::realTime(qint64 ms)
{
    WaitLimit limit;
    // Negative times become 0, which has expired at once; QDeadlineTimer would take -1 as never
    // expiring.
    limit.deadline = QDeadlineTimer(std::max<qint64>(ms, 0));
    return limit;
}

WaitLimit WaitLimit::onClock(const Clock &clock, qint64 ms)
{
    WaitLimit limit;
    limit.clock = &clock;
    limit.clockEndMs = clock.monotonicMs() + std::max<qint64>(ms, 0);
    return limit;
}

bool WaitLimit::hasExpired() const
{
    if (clock)
        return clock->monotonicMs() >= clockEndMs;
    return deadline.hasExpired();
}

int WaitLimit::stepMs(int maxStepMs) const
{
    // The clock's count need not advance with real time, so what is left on it cannot shorten a
    // real wait.
    if (clock)
        return maxStepMs;
    // With 3 ms left and a step of 10, the result is 3.
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, maxStepMs));
}

bool isGone(const QSerialPort &port)
{
    if (!port.isOpen())
        return true;
    switch (port.error()) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::DeviceNotFoundError:
        return true;
    // Other errors, such as the timeout of an ordinary wait, leave the port usable.
    default:
        return false;
    }
}

bool writeAll(QSerialPort &port, const QByteArray &bytes, const char *who)
{
    if (isGone(port)) {
        if (who && *who)
            qWarning() << who << "Serial port" << port.portName()
                       << "is not open! Could not write.";
        else
            qWarning() << "Serial port" << port.portName() << "is not open! Could not write.";
        return false;
    }
    if (bytes.isEmpty())
        return true;
    if (port.write(bytes) != bytes.size()) {
        qWarning() << port.portName() << "Failed to write bytes to serial port"
                   << port.errorString();
        return false;
    }
    // One deadline covers the whole write, however many waits the loop takes.
    QDeadlineTimer deadline(1000);
    while (port.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !port.waitForBytesWritten(int(deadline.remainingTime()))) {
            qWarning() << port.portName() << "Failed to write bytes to serial port"
                       << port.errorString();
            return false;
        }
    }
    return true;
}

bool waitForData(QSerialPort &port, const WaitLimit &limit, const std::atomic<bool> &stop,
                 int stepMs)
{
    for (;;) {
        // Checked before blocking, since waitForReadyRead waits for new bytes and ignores those
        // already buffered.
        if (port.bytesAvailable() > 0)
            return true;
        if (stop.load() || isGone(port))
            return false;
        if (port.waitForReadyRead(limit.stepMs(stepMs)))
            return true;
        if (limit.hasExpired())
            return port.bytesAvailable() > 0;
    }
}

int ceilMs(double ms)
{
    // Written as a negation so that NaN also gives 0.
    if (!(ms > 0.0))
        return 0;
    // 2.1 becomes 3; values beyond the int range are held at its maximum, as casting them would be
    // undefined.
    const double whole = std::ceil(ms);
    return whole >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                            : int(whole);
}

} // namespace SerialLine
