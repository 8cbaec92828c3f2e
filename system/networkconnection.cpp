/*
 * Copies what Qt reports about an interface into plain values and pairs it with settings, either
 * given or default.
 */
#include "system/networkconnection.h"

NetworkInterfaceInfo NetworkInterfaceInfo::fromInterface(const QNetworkInterface &interface)
{
    return {interface.name(),
            interface.humanReadableName(),
            interface.hardwareAddress(),
            interface.type(),
            interface.flags(),
            interface.addressEntries()};
}

QList<NetworkInterfaceInfo> NetworkInterfaceInfo::systemInterfaces()
{
    QList<NetworkInterfaceInfo> interfaces;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        interfaces.append(fromInterface(interface));
    return interfaces;
}

// The values after the name are, in order: no DHCP, no addresses, up, not managed, bearer 0 for
// unknown, empty SSID and pass phrase, no access point, channel 11.
NetworkConnection::NetworkConnection(const NetworkInterfaceInfo &interface)
    : interface(interface)
    , settings(interface.name, false, {}, true, false, 0, QString(), QString(), false, 11)
{ }

NetworkConnection::NetworkConnection(const NetworkInterfaceInfo &interface,
                                     const NetworkInterfaceSettings &settings)
    : interface(interface)
    , settings(settings)
{ }
