// Live condition of a device as the server publishes it: the values of its state
// fields, its automatic or manual mode, a call of one of its functions and its
// power-on counter. Plain values, usable on any thread.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <cstdint>

namespace Model {

struct DeviceState
{
    DeviceState() = default;
    DeviceState(const QUuid &uid, const QVariantMap &state)
        : uid(uid)
        , state(state)
    { }

    bool operator==(const DeviceState &other) const = default;

    QUuid uid;
    QVariantMap state; // keyed by the state field names of the device's type
};

struct DeviceMode
{
    // Written out as "Auto" and "Manual".
    enum Mode : int32_t {
        Auto = 0, // blueprints and schedules may write the device
        Manual = 1, // an operator has taken the device over
    };

    DeviceMode() = default;
    DeviceMode(const QUuid &uid, Mode mode)
        : uid(uid)
        , mode(mode)
    { }

    bool operator==(const DeviceMode &other) const = default;

    QUuid uid;
    Mode mode = Auto;
};

struct DeviceFunctionCall
{
    DeviceFunctionCall() = default;
    DeviceFunctionCall(const QUuid &uid, const QString &function, const QVariantMap &parameters)
        : uid(uid)
        , function(function)
        , parameters(parameters)
    { }

    bool operator==(const DeviceFunctionCall &other) const = default;

    QUuid uid; // the device or gateway that runs the function
    QString function; // as declared by the device type
    QVariantMap parameters;
};

struct DevicePowerOnInfo
{
    // The most hours a device can have run: a million hours is 114 years, longer than any
    // device in service has existed. More is a typing slip, and no count ever reaches it.
    static constexpr double MaximumHours = 1000000.0;

    // Not explicit: containers fill new entries with `{}`, which an explicit default
    // constructor refuses (clang holds to that).
    DevicePowerOnInfo() = default;
    explicit DevicePowerOnInfo(const QUuid &uid)
        : uid(uid)
    { }

    bool operator==(const DevicePowerOnInfo &other) const = default;

    QUuid uid;
    double powerOnHours = 0.0;
    QDateTime lastUpdate; // invalid until the counter is first updated
};

} // namespace Model

Q_DECLARE_METATYPE(Model::DeviceState)
Q_DECLARE_METATYPE(Model::DeviceMode)
Q_DECLARE_METATYPE(Model::DeviceFunctionCall)
Q_DECLARE_METATYPE(Model::DevicePowerOnInfo)
