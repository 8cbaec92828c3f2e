/*
 * Renders network settings into text lines and writes them to the places where systemd-networkd,
 * systemd-resolved, the classic resolver and wpa_supplicant look for them. Static functions build
 * or check the text without touching the disk; the write methods add the path below the root and
 * pass the lines to one common atomic writer. Names and quoted values are checked before they
 * reach a path or a file. Nothing here restarts a service, so new files take effect when the
 * caller does that.
 */
#include "system/networkconfigfiles.h"

#include "storage/atomicfile.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Mode 0644: the owner writes, everyone reads.
constexpr QFileDevice::Permissions publicReadable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Lines joined by line feeds, none after the last; whole or not at all.
bool writeLines(const QString &path, const QStringList &lines, QFileDevice::Permissions mode)
{
    AtomicFile::Options options;
    options.permissions = mode;
    QString reason;
    if (!AtomicFile::write(path, lines.join(u'\n').toUtf8(), &reason, options)) {
        qWarning().noquote() << "Cannot write" << path << ":" << reason;
        return false;
    }
    return true;
}

// Whether `address` lies in the subnet of `entry`'s address and prefix length.
bool inSubnet(const QHostAddress &address, const QNetworkAddressEntry &entry)
{
    return !address.isNull() && address.isInSubnet(entry.ip(), entry.prefixLength());
}

// IPv6 servers are left out of the networkd files, whereas the resolved drop-in and the legacy
// file list whatever servers they are given.
QStringList ipv4Servers(const QList<QHostAddress> &dns)
{
    QStringList lines;
    for (const QHostAddress &server : dns) {
        if (server.protocol() == QAbstractSocket::IPv4Protocol)
            lines.append(u"DNS=%1"_s.arg(server.toString()));
    }
    return lines;
}

} // namespace

NetworkConfigFiles::NetworkConfigFiles(const SystemRoot &root)
    : m_root(root)
{ }

bool NetworkConfigFiles::isInterfaceName(const QString &name)
{
    static const QRegularExpression pattern(u"^[A-Za-z0-9_.:@-]{1,15}$"_s);
    // The pattern admits dots, so the two special folder names have to be excluded by hand.
    return name != u"."_s && name != u".."_s && pattern.match(name).hasMatch();
}

QString NetworkConfigFiles::quotedValueProblem(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'"')
            return u"holds a double quote"_s;
        if (c == u'\\')
            return u"holds a backslash"_s;
        // A line feed falls under the control category and would end the quoted line early. The
        // Unicode line and paragraph separators have categories of their own and are therefore
        // named. The returned phrase completes a sentence in `supplicantProblem`, as in "The Wi-Fi
        // network name of wlan0 holds a double quote".
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return u"holds a control character"_s;
    }
    return {};
}

QStringList NetworkConfigFiles::networkdLines(const NetworkInterfaceSettings &interface,
                                              const NetworkSettings &settings)
{
    // For an access point `dhcp` means serving addresses, not asking for one, which is why the
    // "DHCP=" line is left out for it below.
    const bool accessPointServer = interface.dhcp && interface.wifiAp;
    QStringList lines{u"[Match]"_s, u"Name=%1"_s.arg(interface.name), QString(), u"[Network]"_s};
    if (!interface.wifiAp)
        lines.append(u"DHCP=%1"_s.arg(interface.dhcp ? u"ipv4"_s : u"no"_s));
    for (const QNetworkAddressEntry &entry : interface.addresses) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            lines.append(u"Address=%1/%2"_s.arg(entry.ip().toString()).arg(entry.prefixLength()));
        if (inSubnet(settings.gateway, entry) && (!interface.dhcp || interface.wifiAp))
            lines.append(u"Gateway=%1"_s.arg(settings.gateway.toString()));
    }
    // These belong to the "[Network]" section, so they have to come before the next section
    // heading.
    lines.append(ipv4Servers(settings.dns));
    if (accessPointServer)
        lines.append(u"DHCPServer=yes"_s);
    lines.append(u"[DHCPServer]"_s);
    // Here the same servers are the ones announced to the access point's clients. The zeros leave
    // the pool's start and size to networkd's defaults.
    if (accessPointServer)
        lines << ipv4Servers(settings.dns) << u"PoolOffset=0"_s << u"PoolSize=0"_s;
    return lines;
}

QStringList NetworkConfigFiles::writeNetworkdConfig(const NetworkSettings &settings,
                                                    bool *allWritten) const
{
    if (allWritten)
        *allWritten = true;
    const QString folder = m_root.path(QString::fromLatin1(NetworkdFolder));
    // Stale files first: those of interfaces that are gone or no longer managed. A file
    // below a subfolder names no interface.
    QDirIterator found(folder, {u"*.network"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        const QString name = QDir(folder).relativeFilePath(path).remove(u".network"_s);
        const auto interface = std::find_if(
                settings.interfaces.cbegin(), settings.interfaces.cend(),
                [&name](const NetworkInterfaceSettings &candidate) { return candidate.name == name; });
        // The end test comes first, as the iterator may be dereferenced only after it. Files of
        // managed interfaces stay and are replaced below.
        if (interface == settings.interfaces.cend() || !interface->managable)
            QFile::remove(path);
    }
    QStringList refused;
    for (const NetworkInterfaceSettings &interface : settings.interfaces) {
        if (!interface.managable)
            continue;
        // The name becomes part of the path, so it is checked before the path is built. Unmanaged
        // interfaces were skipped already and never show up among the refused.
        if (!isInterfaceName(interface.name)) {
            qWarning() << "Refused to configure the interface" << interface.name
                       << ": not an interface name";
            refused.append(interface.name);
            continue;
        }
        // The write stands before the pointer test, so the file is written even when the caller
        // passed no `allWritten`. A failure does not end the loop; the remaining interfaces still
        // get their files.
        if (!writeLines(folder + interface.name + u".network"_s, networkdLines(interface, settings),
                        publicReadable)
            && allWritten)
            *allWritten = false;
    }
    return refused;
}

bool NetworkConfigFiles::writeResolvedDropIn(const QList<QHostAddress> &dns) const
{
    const QString folder = m_root.path(u"/etc/systemd/resolved.conf.d"_s);
    if (!QFileInfo::exists(folder)) {
        // The result is not looked at: the write below decides what is returned.
        QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                     | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    QStringList servers;
    for (const QHostAddress &server : dns)
        servers.append(server.toString());
    return writeLines(
            m_root.path(QString::fromLatin1(ResolvedDropIn)),
            {u"# systemd-resolved .conf file generated by TarvikConfigurator v%1"_s.arg(
                     QStringLiteral(TARVIK_VERSION)),
             u"[Resolve]"_s, u"DNS=%1"_s.arg(servers.join(u' '))},
            publicReadable);
}

bool NetworkConfigFiles::writeLegacyResolvConf(const QList<QHostAddress> &dns) const
{
    const QString path = m_root.path(QString::fromLatin1(LegacyResolvConf));
    // A link usually points at a file that a resolver service maintains. The false is no failure
    // then; `applySettings` tells the two cases apart.
    if (QFileInfo(path).isSymLink())
        return false;
    QStringList lines{u"# Legacy resolv.conf generated by TarvikConfigurator v%1"_s.arg(
            QStringLiteral(TARVIK_VERSION))};
    for (const QHostAddress &server : dns)
        lines.append(u"nameserver "_s + server.toString());
    return writeLines(path, lines, publicReadable);
}

int NetworkConfigFiles::channelFrequency(int channel)
{
    // Neighbouring channels lie 5 MHz apart: channel 1 gives 2412, channel 11 gives 2462. Channel
    // 14 is off that grid, as the formula would yield 2477 instead of 2484.
    if (channel >= 1 && channel <= 13)
        return 2407 + 5 * channel;
    if (channel == 14)
        return 2484;
    return 2462;
}

QStringList NetworkConfigFiles::supplicantLines(const NetworkInterfaceSettings &interface)
{
    // Both values land between the quotes unescaped, so `supplicantProblem` has to accept the
    // settings first.
    QStringList lines{u"ap_scan=1"_s, QString(), u"network={"_s,
                      u"    ssid=\"%1\""_s.arg(interface.ssid), u"    psk=\"%1\""_s.arg(interface.psk)};
    if (interface.wifiAp) {
        // Mode 2 makes wpa_supplicant the access point itself. With no network to find, it has to
        // be told the frequency.
        lines << u"    mode=2"_s << u"    key_mgmt=WPA-PSK"_s
              << u"    frequency=%1"_s.arg(channelFrequency(interface.wifiChannel));
    }
    lines.append(u"}"_s);
    return lines;
}

QString NetworkConfigFiles::supplicantProblem(const NetworkInterfaceSettings &settings)
{
    if (!isInterfaceName(settings.name))
        return u"The interface name \"%1\" is not an interface name"_s.arg(settings.name);
    if (const QString why = quotedValueProblem(settings.ssid); !why.isEmpty())
        return u"The Wi-Fi network name of %1 %2"_s.arg(settings.name, why);
    if (const QString why = quotedValueProblem(settings.psk); !why.isEmpty())
        return u"The Wi-Fi pass phrase of %1 %2"_s.arg(settings.name, why);
    return {};
}

bool NetworkConfigFiles::writeSupplicantConfig(const NetworkInterfaceSettings &settings,
                                               QString *error) const
{
    if (const QString problem = supplicantProblem(settings); !problem.isEmpty()) {
        qWarning().noquote() << problem;
        // `error` is set for a refusal alone; when the write below fails, the reason goes to the
        // log and the caller sees just false.
        if (error)
            *error = problem;
        return false;
    }
    // The pass phrase is in it.
    return writeLines(m_root.path(QString::fromLatin1(SupplicantFile).arg(settings.name)),
                      supplicantLines(settings), ownerOnly);
}
