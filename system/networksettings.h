// The controller device's saved network settings: one record per interface and one for the
// device, with their file "network_settings.json". Plain values, usable on any thread;
// load and save run in the caller's thread. The file holds the Wi-Fi pass phrase, so it is
// written readable by its owner only; the debug texts never show the SSID or pass phrase.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QString>

#include <optional>

struct NetworkInterfaceSettings
{
    NetworkInterfaceSettings() = default;
    NetworkInterfaceSettings(const QString &name, bool dhcp,
                             const QList<QNetworkAddressEntry> &addresses, bool up, bool managable,
                             int bearer, const QString &ssid, const QString &psk, bool wifiAp,
                             int wifiChannel);

    // Equal in everything but `bearer`; the addresses as a set of "ip/netmask" texts.
    bool operator==(const NetworkInterfaceSettings &other) const;
    bool operator!=(const NetworkInterfaceSettings &other) const { return !(*this == other); }

    // "Interface: ", the name, "Up: ", …, "Addresses: ", the addresses as ip/prefix: one
    // part per line.
    QString toString() const;

    QString name;
    bool dhcp = false;
    QList<QNetworkAddressEntry> addresses;
    bool up = false;
    bool managable = false;
    // Numbered as QNetworkInterface::InterfaceType: 3 Ethernet, 8 WLAN, 0 none in particular.
    int bearer = 0;
    QString ssid;
    QString psk;
    bool wifiAp = false;
    int wifiChannel = 11;
};

// Interfaces keyed by name (the later of two alike counts): the same names with equal
// settings, whatever the order.
bool operator==(const QList<NetworkInterfaceSettings> &a, const QList<NetworkInterfaceSettings> &b);
bool operator!=(const QList<NetworkInterfaceSettings> &a, const QList<NetworkInterfaceSettings> &b);

struct NetworkSettings
{
    // Nothing when the file cannot be opened; content that is no JSON object reads as
    // settings without interfaces.
    static std::optional<NetworkSettings> load(const QString &path);
    // Whole or not at all; false (and a warning) when the file could not be written.
    bool save(const QString &path) const;

    QString toString() const;

    QList<NetworkInterfaceSettings> interfaces;
    QHostAddress gateway;
    QList<QHostAddress> dns;
};
