// The common base of the electricity meters a radio gateway reads: each protocol builds
// the request bytes of one reading, parses a reply into its value and names the reading
// that follows; the gateway engine owns the timing and the four cycle fields. Plain
// polymorphic value (copied with its routed-device record); any thread. RequestType is
// published to QML as "MeterBase".
#pragma once

#include "hardware/router_devices/monotonicstamp.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class RoutedMeterBase
{
    Q_GADGET

public:
    enum RequestType : int {
        RequestNone = 0,
        RequestPower = 1,
        RequestVoltage = 2,
        RequestAmperage = 3,
        RequestCosines = 4,
        RequestEnergy = 5,
        RequestAuth = 6,
    };
    Q_ENUM(RequestType)

    explicit RoutedMeterBase(int pollingInterval);
    virtual ~RoutedMeterBase();

    // The data tag of a reading ("p", "u", "i", "c", "e", "init"); empty outside 1 to 6.
    static QString requestTypeToString(int type);

    // The value a reply carries, nothing when it is no valid answer; a null value is a
    // valid answer without data.
    virtual std::optional<QVariant> parseReply(RequestType type, const QByteArray &reply) = 0;
    // Empty for a reading the meter does not make.
    virtual QByteArray buildRequest(RequestType type) const = 0;
    // The reading after a successful reply to `type`; RequestNone ends the cycle.
    virtual RequestType nextRequest(RequestType type) const = 0;
    virtual RequestType firstRequest() const = 0;
    virtual RequestType lastRequest() const;

    int currentRequest = RequestNone;
    MonotonicStamp cycleStart;
    int pollingInterval = 0; // ms
    int failedCycles = 0;

protected:
    // Power, voltage, amperage, cosines, energy, then none: the cycle of the meters that
    // read all five quantities.
    static RequestType nextOfFullCycle(RequestType type);

    RoutedMeterBase(const RoutedMeterBase &) = default;
    RoutedMeterBase &operator=(const RoutedMeterBase &) = default;
};

// Registers RequestType as the QML type "MeterBase" of "tarvik.backend" 1.0. Safe to
// call from any thread and more than once.
void registerRouterDeviceQmlTypes();
