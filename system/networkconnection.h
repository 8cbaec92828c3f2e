// One network interface of the controller device together with the settings the device
// wants for it. The live side is a plain copy of what the operating system reports, so that
// the connections manager can be handed a list of its own instead of the machine's
// interfaces (tests). Plain values, usable on any thread.
#pragma once

#include "system/networksettings.h"

#include <QList>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QString>

#include <functional>

// An interface as the operating system reports it.
struct NetworkInterfaceInfo
{
    static NetworkInterfaceInfo fromInterface(const QNetworkInterface &interface);
    // Every interface of this machine (QNetworkInterface::allInterfaces).
    static QList<NetworkInterfaceInfo> systemInterfaces();

    QString name;
    QString humanReadableName;
    QString hardwareAddress;
    QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
    QNetworkInterface::InterfaceFlags flags;
    QList<QNetworkAddressEntry> addressEntries;
};

// Where the connections manager takes the device's interfaces from.
using NetworkInterfaceLister = std::function<QList<NetworkInterfaceInfo>()>;

class NetworkConnection
{
public:
    // Settings of an interface nothing is known about: named after it, up, not managed,
    // no addresses, channel 11.
    explicit NetworkConnection(const NetworkInterfaceInfo &interface);
    NetworkConnection(const NetworkInterfaceInfo &interface, const NetworkInterfaceSettings &settings);

    bool up() const { return settings.up; }
    void setUp(bool up) { settings.up = up; }
    bool managable() const { return settings.managable; }
    void setManagable(bool managable) { settings.managable = managable; }
    bool dhcp() const { return settings.dhcp; }
    void setDhcp(bool dhcp) { settings.dhcp = dhcp; }
    QString ssid() const { return settings.ssid; }
    void setSsid(const QString &ssid) { settings.ssid = ssid; }
    QString psk() const { return settings.psk; }
    void setPsk(const QString &psk) { settings.psk = psk; }
    int bearer() const { return settings.bearer; }
    void setBearer(int bearer) { settings.bearer = bearer; }
    bool wifiAp() const { return settings.wifiAp; }
    void setWifiAp(bool wifiAp) { settings.wifiAp = wifiAp; }
    int wifiChannel() const { return settings.wifiChannel; }
    void setWifiChannel(int channel) { settings.wifiChannel = channel; }

    NetworkInterfaceInfo interface;
    NetworkInterfaceSettings settings;
};
