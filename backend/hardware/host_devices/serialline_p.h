// Blocking serial-line steps shared by the worker threads of the RS485 and LoRa ports:
// writing with a bounded wait, waiting for data in short steps that notice a stop
// request or a vanished device, and time limits counted either in real time (short line
// silences) or on the injectable clock's monotonic count (the ports' long fixed waits), so
// that setting the station's clock neither stretches nor cuts a wait. Used only by
// the thread that owns the port object.
#pragma once

#include "storage/clock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSerialPort>

#include <atomic>

namespace SerialLine {

class WaitLimit
{
public:
    static WaitLimit realTime(qint64 ms);
    static WaitLimit onClock(const Clock &clock, qint64 ms);

    bool hasExpired() const;
    // The next blocking step: at most maxStepMs, never past a real-time limit.
    int stepMs(int maxStepMs) const;

private:
    QDeadlineTimer deadline;
    const Clock *clock = nullptr;
    qint64 clockEndMs = 0; // on the clock's monotonic count
};

// True when the port object can no longer carry bytes: closed, or the system reported
// that the device went away (a USB adapter pulled, a pseudo-terminal's far end closed).
// Such a port reports errors on every wait instead of blocking, so it must be left.
bool isGone(const QSerialPort &port);

// Writes every byte and waits until they left, at most 1000 ms. A port that is not open
// (or gone) is warned about with `who` in front of the text and gives false; empty
// bytes give true on an open port.
bool writeAll(QSerialPort &port, const QByteArray &bytes, const char *who);

// Waits until data can be read, the limit is over, `stop` is set or the port is gone;
// blocks in steps of at most stepMs. True when data is there.
bool waitForData(QSerialPort &port, const WaitLimit &limit, const std::atomic<bool> &stop,
                 int stepMs = 10);

// Smallest whole number of milliseconds not below the value.
int ceilMs(double ms);

} // namespace SerialLine
