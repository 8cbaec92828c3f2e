// One RS485 serial port in use: a thread that waits for the port, opens it, writes the
// queued packets one at a time with their own line settings, collects each reply until
// the line falls silent (a checked frame until it is whole, within its reply window; any
// reply at most the manager's maximumReplyBytes), and reopens or starts over when the port
// stops working.
// Created, used and destroyed only by RS485PortManager under its mutex; the loop and its
// steps run in the worker's own thread.
#pragma once

#include "hardware/host_devices/rs485portmanager.h"
#include "hardware/host_devices/serialportclaims.h"

#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <optional>

class QSerialPort;
class QThread;

class RS485PortWorker
{
public:

    RS485PortWorker(RS485PortManager *manager, const SerialPortId &id,
                    const RS485PortSettings &settings, bool debug, const Clock &clock);
    // Stops the thread (waiting for it) and drops the packets still queued.
    ~RS485PortWorker();

    RS485PortWorker(const RS485PortWorker &) = delete;
    RS485PortWorker &operator=(const RS485PortWorker &) = delete;

    const QString portName;
    const QString serialNumber; // may be empty
    const QString portId; // the name carried by the signals

    int useCount = 1; // guarded by the manager's mutex

    QMutex enqueueMutex; // one enqueuing caller at a time; also taken by the destructor
    QMutex queueMutex;
    std::deque<RS485QueuedPacket> queue; // guarded by queueMutex
    QWaitCondition sentCondition; // with queueMutex

    QMutex stateMutex;
    bool portOpen = false; // guarded by stateMutex

private:
    // The values that one open period carries from pass to pass.
    struct OpenPeriod
    {
        RS485PortSettings current;
        int byteTimeMs = 0;
        std::optional<qint64> reopenedAt; // the clock's monotonic count
        int idleCount = 0;
        int missedCount = 0;
        // A cut reply was warned about in this open period.
        bool cutReported = false;
    };

    void run();
    // False ends the open period.
    bool pass(QSerialPort &port, OpenPeriod &period);
    bool openPort(QSerialPort &port);
    bool applySettings(QSerialPort &port, const RS485PortSettings &settings);
    bool writeData(QSerialPort &port, const QByteArray &bytes);
    // checkedFrame: the reply ends with its CRC-16, so a pause inside it shorter than the
    // reply window does not end it. cut tells whether the reply limit ended it.
    QByteArray readResponse(QSerialPort &port, int firstWaitMs, int partWaitMs,
                            bool checkedFrame, bool &cut);
    void sleepOnClock(int ms);

    RS485PortManager *const manager;
    const RS485PortSettings settings;
    const bool debug;
    const Clock &clock;
    std::atomic<bool> stopRequested{false};
    // Kept for the worker's whole life, so that no device search probes this bus while
    // the worker waits for it or reopens it.
    SerialPortClaim claim;
    std::unique_ptr<QThread> thread;
};
