// The configuration files through which the saved network settings take effect on the
// controller device: one systemd-networkd ".network" file per managed interface (stale ones
// removed), the systemd-resolved drop-in, the legacy resolver file and the wpa_supplicant
// file of a Wi-Fi interface. Every path lies below the system root; every file is written
// whole or not at all. Names that would leave their folder and Wi-Fi secrets that would
// change the supplicant file's meaning are refused. No state of its own: any thread.
#pragma once

#include "system/networksettings.h"
#include "system/systemroot.h"

#include <QString>
#include <QStringList>

class NetworkConfigFiles
{
public:
    static constexpr char NetworkdFolder[] = "/etc/systemd/network/";
    static constexpr char ResolvedDropIn[] = "/etc/systemd/resolved.conf.d/tarvik-config-dns.conf";
    static constexpr char LegacyResolvConf[] = "/etc/resolv.conf";
    static constexpr char SupplicantFile[] = "/etc/wpa_supplicant/wpa_supplicant-%1.conf";

    explicit NetworkConfigFiles(const SystemRoot &root = {});

    // The kernel's interface names: 1 to 15 characters of letters, digits and "-_.:@", not
    // "." or "..", no "/".
    static bool isInterfaceName(const QString &name);
    // Empty when `text` can stand between double quotes in the supplicant file, else why not.
    static QString quotedValueProblem(const QString &text);
    // Empty when the interface's name, SSID and pass phrase may go into its supplicant file,
    // else why not (never the secret itself).
    static QString supplicantProblem(const NetworkInterfaceSettings &settings);

    // Removes the ".network" files of interfaces that are gone or not managed and writes one
    // per managed interface. The interfaces whose name was refused (no file written for them);
    // `allWritten`, when given, becomes false when a file could not be written.
    QStringList writeNetworkdConfig(const NetworkSettings &settings, bool *allWritten = nullptr) const;
    bool writeResolvedDropIn(const QList<QHostAddress> &dns) const;
    // Nothing when the file is a symbolic link (false then).
    bool writeLegacyResolvConf(const QList<QHostAddress> &dns) const;
    // The supplicant file of one Wi-Fi interface, readable by its owner only. False with
    // `error` set, and nothing written, for a refused name, SSID or pass phrase.
    bool writeSupplicantConfig(const NetworkInterfaceSettings &settings, QString *error = nullptr) const;

    static QStringList networkdLines(const NetworkInterfaceSettings &interface,
                                     const NetworkSettings &settings);
    static QStringList supplicantLines(const NetworkInterfaceSettings &interface);
    // MHz of a 2.4 GHz channel; channel 11's for anything else.
    static int channelFrequency(int channel);

private:
    const SystemRoot m_root;
};
