/*
 * Gives the meter protocols their shared parts: the reading tags, a five-reading order that a
 * protocol may use for its own nextRequest, and the one-time publication of the request enum to
 * QML.
 */
#include "hardware/router_devices/routedmeterbase.h"

#include <QQmlEngine>

#include <mutex>

RoutedMeterBase::RoutedMeterBase(int pollingInterval)
    : pollingInterval(pollingInterval)
{
}

RoutedMeterBase::~RoutedMeterBase() = default;

QString RoutedMeterBase::requestTypeToString(int type)
{
    switch (type) {
    case RequestPower:
        return QStringLiteral("p");
    case RequestVoltage:
        return QStringLiteral("u");
    case RequestAmperage:
        return QStringLiteral("i");
    case RequestCosines:
        return QStringLiteral("c");
    case RequestEnergy:
        return QStringLiteral("e");
    case RequestAuth:
        return QStringLiteral("init");
    default:
        return QString();
    }
}

RoutedMeterBase::RequestType RoutedMeterBase::lastRequest() const
{
    // The order in nextOfFullCycle also ends with energy; a protocol that ends elsewhere has to
    // override this.
    return RequestEnergy;
}

RoutedMeterBase::RequestType RoutedMeterBase::nextOfFullCycle(RequestType type)
{
    switch (type) {
    case RequestPower:
        return RequestVoltage;
    case RequestVoltage:
        return RequestAmperage;
    case RequestAmperage:
        return RequestCosines;
    case RequestCosines:
        return RequestEnergy;
    // Energy closes the cycle; RequestAuth and RequestNone, which are no part of it, end it as
    // well.
    default:
        return RequestNone;
    }
}

void registerRouterDeviceQmlTypes()
{
    static std::once_flag once;
    // Later calls return without registering again, and concurrent ones wait until the first has
    // finished.
    std::call_once(once, [] {
        // Meter components write MeterBase.RequestPower and so on.
        qmlRegisterUncreatableMetaObject(RoutedMeterBase::staticMetaObject, "tarvik.backend", 1,
                                         0, "MeterBase",
                                         QStringLiteral("Only for RequestType enums"));
    });
}
