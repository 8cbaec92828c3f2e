// The radio engine's per-kind state of the end devices it serves (lamps, sensors, relay
// blocks, dry-contact modules, switches, beacons), the request payloads each kind sends
// (command byte first) and the decoders of their replies. The decoders accept any bytes:
// a payload of the wrong kind, size or check gives an empty result, never a read past
// its end. Poll and send times are monotonic stamps. Plain copyable values; any thread.
#pragma once

#include "hardware/router_devices/monotonicstamp.h"

#include <QByteArray>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct Bme280Measurement
{
    bool operator==(const Bme280Measurement &other) const = default;

    double temperature = 0; // °C
    double pressure = 0; // Pa
    double humidity = 0; // %RH
};

struct TempReading
{
    enum class Status { Ok, Corrupt, OutOfRange };

    bool operator==(const TempReading &other) const = default;

    Status status = Status::Corrupt;
    double temperature = 0; // °C; 0 unless Ok
};

struct PowerMeasurement
{
    bool operator==(const PowerMeasurement &other) const = default;

    double current = 0; // A
    double voltage = 0; // V
    double power = 0; // W
    double energy = 0; // as the node counts it
    double frequency = 0; // Hz
};

struct RoutedTarvikLamp
{
    // Settings "repeatInterval", "useSwitch", "pollingEnabled", "powerPollingEnabled".
    static RoutedTarvikLamp fromSettings(const QVariantMap &settings);

    static QByteArray levelPayload(quint8 level);
    static QByteArray contactorPayload(bool on);
    // Also sent to relay switches.
    static QByteArray groupPayload(quint8 group);
    static std::optional<PowerMeasurement> parsePowerMeasurement(const QByteArray &payload);
    static bool isBroken(const QByteArray &payload);

    bool operator==(const RoutedTarvikLamp &other) const = default;

    // The placeholder values of kinds without a model of their own.
    qint32 repeatInterval = 10000; // ms
    std::optional<quint8> group;
    qint32 groupAssignAttempts = 0;
    MonotonicStamp groupAssignTime;
    bool useSwitch = false;
    std::optional<quint8> lastPwm;
    double power = 100.0; // per cent
    MonotonicStamp lastSent;
    bool pollingEnabled = false;
    MonotonicStamp lastStatusPoll;
    qint32 missedReplies = 0;
    bool powerPollingEnabled = false;
};

struct RoutedTarvikLuxSensor
{
    static RoutedTarvikLuxSensor fromSettings(const QVariantMap &settings);

    static QByteArray requestPayload();
    // 0xFFFFFFFF is the sensor's own fault report.
    static std::optional<quint32> parseReply(const QByteArray &payload);

    bool operator==(const RoutedTarvikLuxSensor &other) const = default;

    qint32 pollingInterval = 1000; // ms
    MonotonicStamp lastPoll;
    qint32 missedReplies = 0;
};

struct RoutedTarvikTempSensor
{
    static constexpr qint16 minimumRaw = -880; // -55 °C
    static constexpr qint16 maximumRaw = 2000; // 125 °C

    static RoutedTarvikTempSensor fromSettings(const QVariantMap &settings);

    static QByteArray requestPayload();
    static TempReading parseReply(const QByteArray &payload);
    // 1/16 °C per step, limited to the sensor's range.
    static double rawToCelsius(qint16 raw);

    bool operator==(const RoutedTarvikTempSensor &other) const = default;

    qint32 pollingInterval = 1000;
    MonotonicStamp lastPoll;
    qint32 missedReplies = 0;
};

struct RoutedTarvikBME280G1Sensor
{
    // The sensor's trimming parameters under the datasheet's names.
    struct Calibration
    {
        bool operator==(const Calibration &other) const = default;

        quint16 T1 = 0;
        qint16 T2 = 0, T3 = 0;
        quint16 P1 = 0;
        qint16 P2 = 0, P3 = 0, P4 = 0, P5 = 0, P6 = 0, P7 = 0, P8 = 0, P9 = 0;
        quint8 H1 = 0;
        qint16 H2 = 0;
        quint8 H3 = 0;
        qint16 H4 = 0, H5 = 0;
        qint8 H6 = 0;
    };

    static RoutedTarvikBME280G1Sensor fromSettings(const QVariantMap &settings);

    // The calibration poll until a calibration is held, the measurement poll after.
    static QByteArray requestPayload(const RoutedTarvikBME280G1Sensor &model);
    static std::optional<Calibration> parseCalibration(const QByteArray &payload);
    static std::optional<Bme280Measurement> parseMeasurement(const QByteArray &payload,
                                                             const Calibration &calibration);
    // The datasheet's double-precision formulas: °C with t_fine, Pa (0 when the divisor
    // is 0) and %RH limited to 0 … 100.
    static std::pair<double, qint32> compensateTemperature(qint32 adcT,
                                                           const Calibration &calibration);
    static double compensatePressure(qint32 adcP, qint32 tFine, const Calibration &calibration);
    static double compensateHumidity(qint32 adcH, qint32 tFine, const Calibration &calibration);

    qint32 pollingInterval = 1000;
    MonotonicStamp lastPoll;
    qint32 missedReplies = 0;
    // Set once, by the first calibration reply; copies of the record share it.
    std::shared_ptr<const Calibration> calibration;
};

struct RoutedTarvikBME280G2Sensor
{
    static RoutedTarvikBME280G2Sensor fromSettings(const QVariantMap &settings);

    static QByteArray requestPayload();
    static std::optional<Bme280Measurement> parseReply(const QByteArray &payload);

    bool operator==(const RoutedTarvikBME280G2Sensor &other) const = default;

    qint32 pollingInterval = 1000;
    MonotonicStamp lastPoll;
    qint32 missedReplies = 0;
};

struct RoutedTarvikDorvin6
{
    static RoutedTarvikDorvin6 fromSettings(const QVariantMap &settings);

    static QByteArray readPayload(quint8 bus);
    // The input states; a cleared bit is an active input.
    static std::optional<quint8> parseReply(quint8 bus, const QByteArray &payload);

    bool operator==(const RoutedTarvikDorvin6 &other) const = default;

    quint8 contactAddress = 0; // bus address of the module
    qint32 pollingInterval = 0;
    MonotonicStamp lastPoll;
    qint32 missedReplies = 0;
};

struct RoutedTarvikSwitch
{
    static RoutedTarvikSwitch fromSettings(const QVariantMap &settings);

    // 0xFF on, 0x00 off.
    static QByteArray powerPayload(quint8 value);
    static QByteArray requestPayload();
    // Byte 9 of a status reply; the caller has checked the command byte.
    static std::optional<quint8> statusByte(const QByteArray &payload);

    bool operator==(const RoutedTarvikSwitch &other) const = default;

    qint32 pollingInterval = 1000;
    qint32 repeats = 0; // extra sends of each switching command
    MonotonicStamp lastPoll;
    qint32 missedReplies = 0;
    std::optional<quint8> group;
    qint32 groupAssignAttempts = 0;
    MonotonicStamp groupAssignTime;
};

// One device's share of a 16-channel relay block behind a radio node.
struct RoutedTarvikRelvo16
{
    // The channel bit of "switchN" (1 to 16) in the block's output state; 0 outside.
    static quint16 switchBit(int channel);

    static RoutedTarvikRelvo16 fromSettings(const QVariantMap &settings);

    static QByteArray writePayload(quint8 bus, quint16 state);
    static QByteArray readPayload(quint8 bus);
    static std::optional<quint16> parseReadReply(quint8 bus, const QByteArray &payload);

    bool operator==(const RoutedTarvikRelvo16 &other) const = default;

    quint8 contactorAddress = 0; // bus address of the block
    qint32 pollingInterval = 0; // minimum period of the output refresh
    std::optional<bool> lastOn;
    bool on = false;
    quint16 mask = 0; // the channels this device drives
    MonotonicStamp lastSent;
    bool pollingEnabled = false;
    MonotonicStamp lastStatusPoll;
    qint32 missedReplies = 0;
};

struct RoutedTarvikBeacon
{
    // "filter" is a list of hexadecimal texts, "pollingCommand" one; characters that are
    // no hexadecimal digits are skipped.
    static RoutedTarvikBeacon fromSettings(const QVariantMap &settings);

    static QByteArray requestPayload(const RoutedTarvikBeacon &model);

    bool operator==(const RoutedTarvikBeacon &other) const = default;

    bool pollingEnabled = false;
    MonotonicStamp lastPoll;
    qint32 pollingInterval = 10000;
    std::vector<QByteArray> filter;
    QByteArray pollingCommand;
    qint32 missedReplies = 0;
};
