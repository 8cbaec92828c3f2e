// The host port of the USB radio stick (an MRF radio behind 64-byte HID reports). A worker
// thread opens the stick, checks its firmware version, sets its mode and writes the radio
// configuration; then it transmits queued frames in chunks and listens after each one for
// a window set by the duty cycle, reassembling and address-filtering what the radio
// received. A missing stick, or one that refuses its set-up, is tried again every 5 s; a
// failed write ends the run and the worker starts over. Only the first port object of the process drives the stick.
// The object lives in its creator's thread, which must run an event loop (the worker's
// restart is delivered there); the signals come from the worker thread; sendAndWait and
// enqueue may be called from any thread.
#pragma once

#include "hardware/host_devices/hiddevice.h"
#include "hardware/host_devices/hostdevicebase.h"
#include "storage/clock.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <memory>

struct MRFQueuedPacket
{
    PacketData packet;
    MRFRadioConfig config;
    quint64 ticket = 0; // order of queueing; sendAndWait waits for its own
};

class USBHostDevice : public HostDeviceBase<MRFRadioConfig>
{
    Q_OBJECT

public:
    static constexpr quint16 vendorId = 0x1234;
    static constexpr quint16 productId = 0x0001;
    static constexpr int maximumQueued = 16;
    static constexpr int reconnectMs = 5000;
    static constexpr int sendWaitMs = 5000;
    static constexpr int reportSize = 64;
    static constexpr int chunkSize = 60;

    // The clock counts the 5 s waits for a missing or unsupported stick; the reads of
    // reports and the listening windows use the wall clock.
    explicit USBHostDevice(QObject *parent = nullptr, HidBus &bus = HidBus::system(),
                           const Clock &clock = Clock::system());
    ~USBHostDevice() override;

    QString name() const override;
    bool isOpen() const override;
    // Queues the packet and waits up to 5 s for its transmission. False when the stick is
    // not attached or the queue is full (nothing was queued then), and when the wait
    // ran out or the stick went away before the packet went out.
    bool sendAndWait(const PacketData &packet, const MRFRadioConfig &config) override;
    bool enqueue(const PacketData &packet, const MRFRadioConfig &config) override;

    // Signal strength of a received frame from its raw rssi byte.
    static int rssiToDbm(quint8 rssi);
    // How long the radio listens after a transmission, in ms.
    static int listenWindowMs(RadioDutyCycle::DutyCycle dutyCycle);

public slots:
    // Hot-plug announcements: the worker finds the stick by itself, so they change nothing.
    void deviceAttachedHandler(quint16 vendorId, quint16 productId) { }
    void deviceDetachedHandler(quint16 vendorId, quint16 productId) { }
    void disableHardwareFilters() { }
    void enableHardwareFilters() { }

protected:
    void applyConfig() override;

private slots:
    void workLoop();
    void startWorkThread();

private:
    // Stick commands; worker thread only.
    bool SetMode(quint8 mode);
    bool WriteShort(quint8 address, quint8 value);
    bool SendRawCommand(const QByteArray &frame);
    int ReadVersion();
    bool WriteHostConfig(const MRFRadioConfig &config);
    // One 64-byte report; the count read (short or -1 when none came in time).
    int readReport(QByteArray &report, int timeoutMs);
    // One reassembled frame; empty when none came or a continuation had no frame.
    QByteArray readFrame();
    // True when the frame was accepted and reported.
    bool filterAndReport(const QByteArray &frame, const MRFRadioConfig &current,
                         const QUuid &id);
    void closeStick();
    bool leaving() const { return leaveRequested.load(); }
    void requestLeave();

    HidBus &bus;
    const Clock &clock;
    std::unique_ptr<HidDevice> hidDevice; // worker thread only
    QThread thread;
    QMutex queueMutex;
    QWaitCondition sentCondition; // with queueMutex
    std::deque<MRFQueuedPacket> queue; // guarded by queueMutex
    quint64 lastQueuedTicket = 0; // guarded by queueMutex
    quint64 lastSentTicket = 0; // guarded by queueMutex
    std::atomic<bool> attached{false};
    std::atomic<bool> leaveRequested{false};
    std::atomic<bool> destroying{false};
    const bool debug;
    bool ownsStick = false;
};

// A port of the same configuration type for radio hardware on GPIO pins, which this
// system does not have: it never opens and accepts nothing. Any thread.
class GPIOHostDevice : public HostDeviceBase<MRFRadioConfig>
{
public:
    explicit GPIOHostDevice(QObject *parent = nullptr)
        : HostDeviceBase<MRFRadioConfig>(parent)
    { }

    static bool isAvailable() { return false; }

    QString name() const override;
    bool isOpen() const override { return false; }
    bool sendAndWait(const PacketData &, const MRFRadioConfig &) override { return false; }
    bool enqueue(const PacketData &, const MRFRadioConfig &) override { return false; }

protected:
    void applyConfig() override { }
};
