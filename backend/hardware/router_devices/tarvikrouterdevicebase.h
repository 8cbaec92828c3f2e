// The engine of every radio gateway (USB stick, LoRa, RS485, demonstration): the table of
// attached end devices by radio address, the timers that flush outputs, repeat lamp
// levels, poll sensors, lamps and relay blocks and read meters, the decoding of received
// packets into per-device signals, and the reaction to the transport's link coming and
// going. A transport subclass adds only the link (configuration, host port, framing and
// the reply check). Every decision about time reads the gateway's monotonic clock, so tests
// move time by hand and call the timer operations themselves.
//
// Lives in the server instance's thread with its timers; host-port signals reach it as
// queued calls. No lock: the tables and models are touched only from that thread.
#pragma once

#include "hardware/router_devices/routeddevice.h"
#include "hardware/router_devices/routerdevice.h"

#include <QHash>
#include <QMap>

#include <functional>
#include <optional>
#include <vector>

class DeferredReports;
class QTimer;

class TarvikRouterDeviceBase : public RouterDevice<MRFRouterRequest, QByteArray>
{
    Q_OBJECT

public:
    using RoutedDevice = ::RoutedDevice;
    using RoutedAddress = ::RoutedAddress;
    // Percent → brightness byte, as the gateway's settings give it.
    using PowerTable = QMap<int, quint8>;

    // A received packet that is a reply to this gateway: who sent it and what it says.
    struct ReplyMatch
    {
        quint16 address = 0;
        QByteArray payload;
    };

    // Period of the lamp repeat, status poll, relay refresh and meter timers.
    static constexpr int tickMs = 1000;
    // Delay of the output flushes after a change, and of the first polls.
    static constexpr int settleMs = 100;
    // Every poll timer runs at least this often while the link is up.
    static constexpr qint64 longestPollDelayMs = 60000;
    // Extra sends of one switch command at most.
    static constexpr int maximumSwitchRepeats = 10;

    explicit TarvikRouterDeviceBase(QObject *parent = nullptr);
    ~TarvikRouterDeviceBase() override;

    // Files the device under its radio address, reports duplicates and starts the work
    // of its kind; a kind the engine cannot serve is filed and reported as not supported.
    void attachDevice(int deviceType, const Model::DeviceDescriptor &descriptor) override;
    void detachDevice(const QUuid &uid) override;
    // Stored in the lamp's model and sent by the next flush, also when the link is down
    // now; a relay switch is commanded at once.
    void setLampPower(const QUuid &uid, double percent) override;
    void setRelvo16(const QUuid &uid, bool on) override;

    // The radio engine's batches: two of the most urgent class and one more.
    bool processQueue() override;
    void onConnected() override;
    void onDisconnected() override;

    // Recognises a received packet as a reply addressed to this gateway.
    virtual std::optional<ReplyMatch> matchesReply(const PacketData &packet) = 0;
    // Decodes a received packet for every device at the sender's address.
    virtual void parseIncoming(const PacketData &packet, int rssi);

    // The host port became available or was lost.
    virtual void onHostAttached();
    virtual void onHostDetached();

    // One switch command plus min(repeats, 10) copies of it (same uid).
    virtual void sendSwitchCommand(const QUuid &uid, double percent, int repeats);

    // The record of an attached uid; valid until the tables change.
    RoutedDevice *findRoutedDevice(const QUuid &uid);
    const QHash<quint16, RoutedAddress> &routedAddresses() const { return addressTable; }

    // The byte of a lamp level through the power table; nothing without a table.
    std::optional<quint8> brightnessByte(double percent) const;
    void setPowerTable(const PowerTable &table) { powerTable = table; }
    // The points "pwmByte100", "pwmByte80" … "pwmByte0" of the gateway's settings, each
    // replacing its percent in the table; an absent or unreadable value gives byte 0.
    void readPowerTable(const QVariantMap &parameters);
    const PowerTable &currentPowerTable() const { return powerTable; }
    void setImmediateRepeat(bool on) { m_immediateRepeat = on; }
    bool immediateRepeat() const { return m_immediateRepeat; }

    // Recounts the duplicate flags of one address and reports those that differ from
    // what their devices were last told, and always the record(s) of `attached` (the
    // device just attached there). Reporting every record on every attach would cost
    // n² reports for n devices on one address.
    void updateDuplicates(RoutedAddress &node, const QUuid &attached = {});
    // Also marks the device's duplicate flag as told "no", so that the next recount of
    // its address reports it again if it is still set.
    void resetDeviceFaults(const QUuid &uid) override;

protected:
    // Timer operations; the group and demonstration gateways replace some of them.
    virtual void flushPendingOutputs();
    virtual void repeatLampPower();
    virtual void flushRelayBlocks();
    virtual void refreshRelayBlocks();
    virtual void pollLightSensors();
    virtual void pollTempSensors();
    virtual void pollContactSensors();
    virtual void pollBeacons();
    virtual void pollSwitches();
    virtual void pollMeters();
    virtual void pollLampAndRelayStatus();
    virtual QByteArray lampStatusPayload() const;
    virtual QByteArray lampPowerPayload() const;
    // nowMs: monotonicNowMs() of the meter pass.
    virtual void pollMercuryMeter(qint64 nowMs, quint16 address, RoutedDevice &device);
    virtual void pollEnergomera301Meters(qint64 nowMs, quint16 address, RoutedAddress &node);
    virtual void pollEnergomera307Meter(qint64 nowMs, quint16 address, RoutedDevice &device);

    // Every lamp whose level byte (through the power table) differs from the one last
    // sent, in table order, each marked as sent at `nowMs`. The model pointers are valid
    // until the tables change.
    struct LampChange
    {
        quint16 address = 0;
        quint8 level = 0;
        RoutedTarvikLamp *lamp = nullptr;
    };
    std::vector<LampChange> takeLampChanges(qint64 nowMs);

    // The lamp or relay block (with polling on) whose status waited longest: the first
    // one never polled, else the oldest poll strictly in the past; none found otherwise.
    struct StatusCandidate
    {
        Device::DeviceType type = Device::DeviceType::None;
        quint16 address = 0;
        bool powerPolling = false;
        quint8 contactorAddress = 0;
        bool found = false;
    };
    StatusCandidate nextStatusCandidate(qint64 nowMs) const;
    // A device at the candidate's address that the candidate's status poll answers for:
    // every lamp there, or every block device with the candidate's contactor address.
    static bool sharesStatusPoll(const StatusCandidate &candidate, const RoutedDevice &device);
    // The status-poll fields of a lamp or relay block; null for other models.
    struct StatusFields
    {
        MonotonicStamp *lastStatusPoll = nullptr;
        qint32 *missedReplies = nullptr;
    };
    static StatusFields statusFields(RoutedDevice &device);

    // Polls every due device of model T that the filter accepts, one request per radio
    // address and tag at most in the pending queue; returns the delay until the next
    // device falls due (at most longestPollDelayMs).
    template<typename T>
    qint64 pollDevices(qint64 nowMs, const std::function<bool(const RoutedDevice &)> &filter,
                       MRFRouterRequest::Tag tag);
    template<typename T>
    qint64 pollSensors(qint64 nowMs, Device::DeviceType type, MRFRouterRequest::Tag tag);
    // No-response reports of the devices of that kind with more unanswered polls than
    // allowed.
    template<typename T>
    void reportMissedReplies(Device::DeviceType type, int allowedMisses);

    bool hasPending(const std::function<bool(const MRFRouterRequest &)> &predicate) const;

    QHash<quint16, RoutedAddress> addressTable;
    QHash<QUuid, quint16> uidIndex;

    QTimer *flushTimer = nullptr;
    QTimer *repeatTimer = nullptr;
    QTimer *statusPollTimer = nullptr;
    QTimer *lightPollTimer = nullptr;
    QTimer *tempPollTimer = nullptr;
    QTimer *contactPollTimer = nullptr;
    QTimer *beaconPollTimer = nullptr;
    QTimer *switchPollTimer = nullptr;
    QTimer *relayFlushTimer = nullptr;
    QTimer *relayRefreshTimer = nullptr;
    QTimer *meterTimer = nullptr;

    PowerTable powerTable;

private:
    QTimer *addTimer(const char *name, int intervalMs, bool singleShot,
                     void (TarvikRouterDeviceBase::*operation)());
    QList<QTimer *> engineTimers() const;
    void handleMeterReply(quint16 address, RoutedDevice &device, const QByteArray &payload,
                          int rssi, DeferredReports &reports);
    // The cycle of a meter that is polled on its own (Mercury, binary frame).
    void pollMeterCycle(qint64 nowMs, quint16 address, RoutedDevice &device);
    // Requests the meter's current reading, unless a request of the meter still waits.
    void requestMeterReading(quint16 address, const RoutedDevice &device,
                             DeferredReports &reports);
    void enqueueMeterRequest(quint16 address, const RoutedDevice &device);
    void eraseMeterRequests(quint16 address, const RoutedDevice &device);
    bool isMeterRequestQueued(quint16 address, const RoutedDevice &device) const;
    // The interval ended with the cycle unfinished.
    void failMeterCycle(quint16 address, RoutedDevice &device, DeferredReports &reports);

    bool m_immediateRepeat = false;
};
