// A radio stick on a HID bus of its own: answers the version, mode, host-configuration,
// register, chunked-frame and transmit reports as the real stick does, records what it was
// told, and delivers received radio frames as 64-byte input reports. It can be unplugged
// and plugged in again; an open handle to an unplugged stick fails every write and read.
// Thread-safe: the port's worker talks to it while the test steers it.
#pragma once

#include "hardware/host_devices/hiddevice.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QWaitCondition>

#include <deque>

class FakeHidStick : public HidBus
{
public:
    FakeHidStick();
    ~FakeHidStick() override;

    std::unique_ptr<HidDevice> open(quint16 vendorId, quint16 productId) override;
    QList<HidDeviceInfo> enumerate(quint16 vendorId, quint16 productId) override;

    void setPlugged(bool plugged);
    // The text of the version reply, for example "MRF ver 3"; empty sends no reply.
    void setVersionText(const QByteArray &text);
    // Whether the mode reply echoes the mode that was set.
    void setModeAccepted(bool accepted);
    // Queues a received radio frame (its receive form) as first and continuation reports.
    void deliverFrame(const QByteArray &frame);
    // Queues one raw 64-byte input report.
    void deliverReport(const QByteArray &report);

    int opens() const;
    // Every output report written, in order.
    QList<QByteArray> writtenReports() const;
    // Frames assembled from chunk reports and sent with the transmit report.
    QList<QByteArray> transmittedFrames() const;
    // Host-configuration bodies (15 bytes) written.
    QList<QByteArray> hostConfigs() const;
    // Register writes as (address, value) pairs.
    QList<QPair<quint8, quint8>> registerWrites() const;
    QList<quint8> modes() const;

private:
    friend class FakeHidHandle;
    int handleWrite(quint64 session, const QByteArray &report);
    int handleRead(quint64 session, char *buffer, int size, int timeoutMs);
    void queueReportLocked(const QByteArray &report);

    mutable QMutex mutex;
    QWaitCondition inputArrived;
    bool plugged = true;
    quint64 session = 0; // grows at every plug-in; older handles are dead
    QByteArray versionText = "MRF ver 3";
    bool modeAccepted = true;
    std::deque<QByteArray> input;
    QByteArray pendingFrame;
    int openCount = 0;
    QList<QByteArray> written;
    QList<QByteArray> transmitted;
    QList<QByteArray> configs;
    QList<QPair<quint8, quint8>> registers;
    QList<quint8> modeList;
};
