// The host port of a LoRa radio modem on a serial line. A worker thread finds the modem
// (on the configured port, or by asking the free serial ports "GETRF"), writes the radio
// settings as a "SETRF" line, sends each queued packet as "TX[…]" until the modem
// confirms "READY", and between packets delivers the modem's "RX[…]RSSI=" reports. A
// failed transmission, a link check the modem does not answer or a new configuration
// makes the worker start over; attach and detach are reported only when the modem stays
// away for 3 s. The object lives in its creator's thread (which must run an event loop);
// the packet signals come from the worker thread; sendAndWait and enqueue may be called
// from any thread.
#pragma once

#include "hardware/host_devices/hostdevicebase.h"
#include "hardware/host_devices/serialportclaims.h"
#include "storage/clock.h"

#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <deque>
#include <optional>

class QSerialPort;

// A packet waiting for the modem, with the configuration it was submitted with.
struct LoRaQueuedPacket
{
    PacketData packet;
    LoRaRadioConfig config;
};

class SerialLoRaHostDevice : public HostDeviceBase<LoRaRadioConfig>
{
    Q_OBJECT

public:
    // An empty port id searches every serial port that no other host port uses. The
    // clock counts the fixed waits of the modem dialogue (answers, retries, the detach
    // delay); the radio's listening windows use the wall clock.
    explicit SerialLoRaHostDevice(const QString &portId, QObject *parent = nullptr,
                                  const Clock &clock = Clock::system());
    ~SerialLoRaHostDevice() override;

    QString name() const override;
    bool isOpen() const override;
    // Waits up to five times the time on air of the packet (at least 64 bytes) for the
    // queue to drain; true when the worker sent it.
    bool sendAndWait(const PacketData &packet, const LoRaRadioConfig &config) override;
    // At most 16 packets wait.
    bool enqueue(const PacketData &packet, const LoRaRadioConfig &config) override;
    // As enqueue, next after the packet on the air (if any); the same limit of 16.
    bool enqueueFront(const PacketData &packet, const LoRaRadioConfig &config) override;

    // The serial port the modem was found on; empty while none is open.
    QString portName() const;
    void setManualPort(const QString &portId);

    static constexpr int maximumQueued = 16;
    static constexpr int detachDelayMs = 3000;

signals:
    void startDetach();
    void startAttach();

protected:
    void applyConfig() override;

private slots:
    void workLoop();
    void startThread();
    void onDetachStart();
    void onAttachStart();
    void onDetachFinish();
    void onDetachTimer();

private:
    // Worker steps; they run in the worker thread only.
    SerialPortInfo findModemPort();
    // Under the queue's limit: at the back, or next after the packet on the air.
    bool queuePacket(const PacketData &packet, const LoRaRadioConfig &config, bool front);
    bool probeModem(QSerialPort &port);
    bool writeData(QSerialPort &port, const QByteArray &bytes);
    // Nothing when the write failed, the limit is zero or no byte came.
    QByteArray exchange(QSerialPort &port, const QByteArray &request, qint64 timeoutMs,
                        bool onClock);
    // heardAfterReady: what the modem sent after its confirmation in the same read.
    bool transmitPacket(const LoRaRadioConfig &config, QSerialPort &port, const PacketData &packet,
                        QByteArray &heardAfterReady);
    void serve(QSerialPort &port, LoRaRadioConfig &current);
    // True when the whole time passed; a leave request cuts it short.
    bool sleepOnClock(int ms);
    bool leaving() const { return leaveRequested.load(); }
    void requestLeave();
    void setOpenPortName(const QString &name);
    void armDetachTimer();

    const Clock &clock;
    const bool debug;

    mutable QMutex portNameMutex;
    QString m_portName; // guarded by portNameMutex
    QString manualPort; // guarded by portNameMutex

    QThread thread;
    std::atomic<bool> leaveRequested{false};
    std::atomic<bool> open{false};

    QMutex queueMutex;
    std::deque<LoRaQueuedPacket> queue; // guarded by queueMutex
    bool txOk = false; // guarded by queueMutex
    // The front entry is being transmitted; it stays queued until it is done, so a packet
    // for the front goes behind it. Guarded by queueMutex.
    bool frontOnAir = false;
    QWaitCondition queueCondition; // with queueMutex

    // Worker thread only: the modem's port while open, kept from other ports' searches.
    SerialPortClaim openClaim;

    // Device thread only. The timer ticks towards a due time on the clock's monotonic count;
    // a named child, so that tests can run its turn themselves.
    QTimer detachTimer{this};
    std::optional<qint64> detachDue;
    bool detachReported = true;
};
