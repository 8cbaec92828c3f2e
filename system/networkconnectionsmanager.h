// Keeps the controller device's network in the state saved in "network_settings.json": a
// check every 15 seconds looks at the device's interfaces, applies the saved settings once
// an interface they name exists, and writes and applies default settings when there is no
// settings file, or when none of the saved interfaces has shown up 30 seconds after start.
// Either happens once per manager: a device whose interfaces never match is not restarted
// again and again. The device is configured through the networkd, resolved and
// wpa_supplicant files and systemctl; every path lies below the host's system root and
// every program runs through the host's command runner.
//
// The process that manages the device's network creates one manager and runs it in its own
// thread's event loop, where the checks run; the other operations belong to that thread
// too. The mutex guards the connection list, the cached maps and the saved settings; it is
// not recursive, and no operation is entered while it is held.
#pragma once

#include "system/networkconfigfiles.h"
#include "system/networkconnection.h"
#include "system/networksettings.h"
#include "system/processes.h"
#include "system/systemroot.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class Clock;

// What the manager reaches of its host. Each member left empty means this machine's own.
struct NetworkHost
{
    SystemRoot root;
    // Runs "ip" and "systemctl".
    std::shared_ptr<CommandRunner> runner;
    NetworkInterfaceLister interfaces;
    // Counts the wait for saved interfaces.
    const Clock *clock = nullptr;
    // "network_settings.json" in the per-user data folder ".tarviksmart/configurator".
    QString settingsFile;
};

class NetworkConnectionsManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckIntervalMs = 15000;
    static constexpr int SavedInterfacesWaitMs = 30000;
    // The interface kind (QNetworkInterface::Wifi) that gets a wpa_supplicant file.
    static constexpr int WifiBearer = 8;
    // The most octets an SSID may hold.
    static constexpr int SsidOctets = 32;
    // The device's own access-point pass phrase, provisioned per device (8 to 63 printable
    // ASCII characters); readable by its owner only.
    static constexpr char AccessPointPassphraseFile[] = "/opt/tarvik/access-point-passphrase";
    static constexpr char ResolvConf[] = "/etc/resolv.conf";

    explicit NetworkConnectionsManager(bool networkingEnabled = true, QObject *parent = nullptr);
    NetworkConnectionsManager(const NetworkHost &host, bool networkingEnabled = true,
                              QObject *parent = nullptr);
    ~NetworkConnectionsManager() override;

    const QString &settingsFile() const { return m_settingsFilePath; }

    // Kind of an interface (QNetworkInterface::InterfaceType) as shown to the user; empty
    // for a value outside the known ones.
    static QString interfaceTypeName(int type);
    static QVariantMap addressEntryToJson(const QNetworkAddressEntry &entry);
    // The connection as sent to clients: a pass phrase reads as the password mask.
    static QVariant interfaceToJson(const NetworkConnection &connection);

    // From "ip route"; null when there is none.
    QHostAddress defaultGateway() const;
    // The "nameserver" entries of "/etc/resolv.conf", a null address for one that is none.
    QList<QHostAddress> dnsServers() const;
    // The running configuration of the listed interfaces.
    NetworkSettings currentSettings();
    // The saved settings when held, else the current ones.
    NetworkSettings settings();
    // "connections", "defaultGateway" and "dns": the network document for clients.
    QVariant settingsMap();
    // The connection maps of the latest check.
    QVariantList connections() const;

    // Refuses settings that would name a file outside its folder or break the wpa_supplicant
    // file (then nothing is written and nothing run); else writes the files, starts or
    // stops the supplicants, restarts the network services and keeps the settings as the
    // saved ones. True when applied; false too when networking is disabled.
    bool applySettings(const NetworkSettings &settings, QString *error = nullptr);
    // Defaults from the interfaces whose names begin with "e" or "w": saved, applied and
    // returned. Empty settings when networking is disabled.
    NetworkSettings setDefaultConnections();
    // Replaces the running default route; false when the old one could not be removed (then
    // nothing changed) or the new one not added (then the old one is put back).
    bool setDefaultGateway(const QHostAddress &gateway);
    // Applies the saved settings with these name servers; false when none are held.
    bool setDns(const QList<QHostAddress> &servers);
    bool saveSettings(const NetworkSettings &settings) const;
    // A check at once.
    void reload();

    // Empty when the settings may be applied, else why not.
    static QString settingsProblem(const NetworkSettings &settings);
    // `text` cut to at most `octets` octets of UTF-8, never inside a character.
    static QString cutToOctets(const QString &text, int octets);

public slots:
    // One check; runs from the timer, at construction and from `reload`.
    void onConfigurationsUpdated();

private:
    // Rebuilds the connection list from `interfaces` (loading the saved settings while none
    // are held); whether an interface has a saved entry.
    bool scanInterfaces(QList<NetworkInterfaceInfo> interfaces);
    void refreshMaps();
    bool savedInterfacesOverdue();
    std::optional<NetworkSettings> savedCopy() const;
    void keepSaved(const NetworkSettings &settings);
    // The provisioned pass phrase, or empty (with a warning) when none usable is provisioned.
    QString accessPointPassphrase() const;
    void queueCheck();

    const SystemRoot m_root;
    const NetworkInterfaceLister m_lister;
    const Clock &m_clock;
    Processes m_processes;
    const NetworkConfigFiles m_files;
    QTimer m_timer;
    std::vector<NetworkConnection> m_connectionsList;
    QVariantList m_connectionsJson;
    mutable QMutex m_mutex;
    QString m_settingsFilePath;
    std::optional<NetworkSettings> m_savedSettings;
    bool m_settingsApplied = false;
    const bool m_networkingEnabled;
    QDateTime m_startTime;
};
