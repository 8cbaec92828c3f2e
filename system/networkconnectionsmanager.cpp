/*
 * Keeps the device's network in line with its saved settings and gives clients a view of it. A
 * repeating check lists the interfaces, pairs them with the saved entries, applies the settings or
 * the defaults once, and rebuilds the JSON that `connections` returns. Applying means checking,
 * writing the configuration files and restarting the services. One mutex guards the connection
 * list, the saved settings and the JSON; helpers copy data out under it, so that callers need not
 * hold it. Checks run through the event loop of the manager's thread, so without one nothing
 * happens after construction.
 */
#include "system/networkconnectionsmanager.h"

#include "system/systemctl.h"

#include "conversion/jsonapidevice.h"
#include "storage/appdirectory.h"
#include "storage/clock.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString ipProgram = u"ip"_s;

bool isIpv4(const QNetworkAddressEntry &entry)
{
    return entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
}

// IPv6 entries are dropped, so clients are shown IPv4 addresses alone.
QVariantList ipv4EntryMaps(const QList<QNetworkAddressEntry> &entries)
{
    QVariantList maps;
    for (const QNetworkAddressEntry &entry : entries) {
        if (isIpv4(entry))
            maps.append(NetworkConnectionsManager::addressEntryToJson(entry));
    }
    return maps;
}

// 8 to 63 printable ASCII characters (WPA), none that the supplicant file cannot quote.
bool isUsablePassphrase(const QString &text)
{
    if (text.size() < 8 || text.size() > 63)
        return false;
    // The range runs from the space, 0x20, to the tilde, 0x7e. Quote and backslash lie inside it
    // and are caught by the second test.
    const bool printable = std::all_of(text.cbegin(), text.cend(),
                                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
    return printable && NetworkConfigFiles::quotedValueProblem(text).isEmpty();
}

QNetworkAddressEntry defaultAddress(int number)
{
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(u"192.168.%1.100"_s.arg(number)));
    entry.setNetmask(QHostAddress(u"255.255.255.0"_s));
    return entry;
}

} // namespace

NetworkConnectionsManager::NetworkConnectionsManager(bool networkingEnabled, QObject *parent)
    : NetworkConnectionsManager(NetworkHost(), networkingEnabled, parent)
{ }

// Each part the host leaves out falls back to the real one: this machine's interfaces, the system
// clock, the settings file in the application's data folder. The path is made absolute, so a later
// change of the working directory does not move it.
NetworkConnectionsManager::NetworkConnectionsManager(const NetworkHost &host, bool networkingEnabled,
                                                     QObject *parent)
    : QObject(parent)
    , m_root(host.root)
    , m_lister(host.interfaces ? host.interfaces : &NetworkInterfaceInfo::systemInterfaces)
    , m_clock(host.clock ? *host.clock : Clock::system())
    , m_processes(host.runner)
    , m_files(host.root)
    , m_timer(this)
    , m_settingsFilePath(host.settingsFile.isEmpty()
                                 ? AppDirectory(u"configurator"_s)
                                           .dataDir()
                                           .absoluteFilePath(u"network_settings.json"_s)
                                 : QFileInfo(host.settingsFile).absoluteFilePath())
    , m_networkingEnabled(networkingEnabled)
    , m_startTime(m_clock.now().toUTC())
{
    // A child, so that it moves with the manager to the thread that runs the checks.
    m_timer.setObjectName(u"networkCheckTimer"_s);
    // Single shot, because the check itself starts the timer again when it is done; a slow check
    // cannot pile up further ones.
    m_timer.setSingleShot(true);
    m_timer.setInterval(CheckIntervalMs);
    // The timer is left unconnected and no first check is queued. Public operations test the flag
    // again for themselves.
    if (!m_networkingEnabled) {
        qWarning("Networking disabled");
        return;
    }
    ensureDirExists(QFileInfo(m_settingsFilePath).absoluteDir());
    connect(&m_timer, &QTimer::timeout, this, &NetworkConnectionsManager::onConfigurationsUpdated);
    queueCheck();
}

NetworkConnectionsManager::~NetworkConnectionsManager() = default;

QString NetworkConnectionsManager::interfaceTypeName(int type)
{
    // The position is the value of `QNetworkInterface::InterfaceType`, for instance 3 for Ethernet
    // and 8 for WLAN, so the order must not change. A value beyond the table gives an empty name.
    static const char *const names[] = {"Unknown", "Loopback", "Virtual", "Ethernet", "Slip",
                                        "Can Bus", "PPP",      "FDDI",    "WLAN",     "Phonet",
                                        "IEEE 802.15.4", "6LoWPAN", "IEEE 802.16", "IEEE 1394"};
    if (type < 0 || type >= int(std::size(names)))
        return {};
    return QString::fromLatin1(names[type]);
}

QVariantMap NetworkConnectionsManager::addressEntryToJson(const QNetworkAddressEntry &entry)
{
    return {{u"ip"_s, entry.ip().toString()},
            {u"netmask"_s, entry.netmask().toString()},
            {u"broadcast"_s, entry.broadcast().toString()},
            {u"prefixLength"_s, entry.prefixLength()}};
}

QVariant NetworkConnectionsManager::interfaceToJson(const NetworkConnection &connection)
{
    const NetworkInterfaceInfo &live = connection.interface;
    const QVariantList current = ipv4EntryMaps(live.addressEntries);
    // Without saved addresses, as under plain DHCP, the live ones stand in, so that a client has
    // something to show.
    const QVariantList configured = connection.settings.addresses.isEmpty()
                                            ? current
                                            : ipv4EntryMaps(connection.settings.addresses);
    const QVariantMap flags{{u"IsUp"_s, live.flags.testFlag(QNetworkInterface::IsUp)},
                            {u"IsRunning"_s, live.flags.testFlag(QNetworkInterface::IsRunning)},
                            {u"CanBroadcast"_s, live.flags.testFlag(QNetworkInterface::CanBroadcast)},
                            {u"IsLoopBack"_s, live.flags.testFlag(QNetworkInterface::IsLoopBack)},
                            {u"IsPointToPoint"_s, live.flags.testFlag(QNetworkInterface::IsPointToPoint)},
                            {u"CanMulticast"_s, live.flags.testFlag(QNetworkInterface::CanMulticast)}};
    const QVariantMap interface{{u"hardwareAddress"_s, live.hardwareAddress},
                                {u"name"_s, live.name},
                                {u"humanReadableName"_s, live.humanReadableName},
                                {u"flags"_s, flags},
                                {u"addressEntries"_s, configured},
                                {u"currentAddresses"_s, current}};
    // Like every password sent to a client: a mask, never the pass phrase.
    const QString psk = connection.psk().isEmpty() ? QString()
                                                   : JsonAPI::DeviceDescriptor::passwordMask();
    // "open" is the live state of the interface, "up" the one the settings ask for; the two can
    // differ. The channel goes out as text, not as a number.
    return QVariantMap{{u"open"_s, live.flags.testFlag(QNetworkInterface::IsUp)},
                       {u"managable"_s, connection.managable()},
                       {u"up"_s, connection.up()},
                       {u"dhcp"_s, connection.dhcp()},
                       {u"ssid"_s, connection.ssid()},
                       {u"psk"_s, psk},
                       {u"wifi-ap-enabled"_s, connection.wifiAp()},
                       {u"wifi-ap-channel"_s, QString::number(connection.wifiChannel())},
                       {u"interface"_s, interface},
                       {u"configuration"_s,
                        QVariantMap{{u"bearer"_s, interfaceTypeName(live.type)},
                                    {u"identifier"_s, live.name},
                                    {u"name"_s, live.name}}}};
}

QHostAddress NetworkConnectionsManager::defaultGateway() const
{
    QString output;
    m_processes.execute(ipProgram, {u"route"_s}, &output);
    static const QRegularExpression route(uR"(default\s+via\s+\b(.+)\b\s+dev)"_s);
    return QHostAddress(route.match(output).captured(1));
}

QList<QHostAddress> NetworkConnectionsManager::dnsServers() const
{
    QFile file(m_root.path(QString::fromLatin1(ResolvConf)));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Cound not open resolv.conf for reading!");
        return {};
    }
    static const QRegularExpression nameserver(uR"(nameserver\s+(\S+))"_s);
    QList<QHostAddress> servers;
    for (const QRegularExpressionMatch &match :
         nameserver.globalMatch(QString::fromUtf8(file.readAll())))
        servers.append(QHostAddress(match.captured(1)));
    return servers;
}

NetworkSettings NetworkConnectionsManager::currentSettings()
{
    NetworkSettings settings;
    // Held to the end of the method, so also while `defaultGateway` runs a program and
    // `dnsServers` reads a file; neither of them takes the mutex.
    QMutexLocker locker(&m_mutex);
    for (const NetworkConnection &connection : m_connectionsList) {
        QList<QNetworkAddressEntry> addresses;
        for (const QNetworkAddressEntry &entry : connection.interface.addressEntries) {
            if (isIpv4(entry) && entry.ip().isGlobal())
                addresses.append(entry);
        }
        settings.interfaces.append(NetworkInterfaceSettings(
                connection.interface.name, connection.dhcp(), addresses,
                connection.interface.flags.testFlag(QNetworkInterface::IsUp), connection.managable(),
                connection.bearer(), connection.ssid(), connection.psk(), connection.wifiAp(),
                connection.wifiChannel()));
    }
    settings.gateway = defaultGateway();
    settings.dns = dnsServers();
    return settings;
}

NetworkSettings NetworkConnectionsManager::settings()
{
    const NetworkSettings current = currentSettings();
    // Saved settings replace the live ones as a whole, they are not merged. The live ones appear
    // until settings have been loaded or applied.
    return savedCopy().value_or(current);
}

QVariant NetworkConnectionsManager::settingsMap()
{
    const NetworkSettings shown = settings();
    QVariantList servers;
    for (const QHostAddress &server : shown.dns)
        servers.append(server.toString());
    // The connections are those of the last check, while gateway and servers are worked out now,
    // so the two parts can be of different age.
    return QVariantMap{{u"connections"_s, connections()},
                       {u"defaultGateway"_s, shown.gateway.toString()},
                       {u"dns"_s, servers}};
}

QVariantList NetworkConnectionsManager::connections() const
{
    QMutexLocker locker(&m_mutex);
    return m_connectionsJson;
}

QString NetworkConnectionsManager::settingsProblem(const NetworkSettings &settings)
{
    // Only a managed interface names a file or a service.
    for (const NetworkInterfaceSettings &interface : settings.interfaces) {
        if (!interface.managable)
            continue;
        if (const QString problem = NetworkConfigFiles::supplicantProblem(interface); !problem.isEmpty())
            return problem;
    }
    return {};
}

bool NetworkConnectionsManager::applySettings(const NetworkSettings &settings, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!m_networkingEnabled)
        return refuse(u"Networking disabled"_s);
    // Checked before any command runs or any file is touched, so refused settings leave the device
    // as it was.
    if (const QString problem = settingsProblem(settings); !problem.isEmpty()) {
        qWarning().noquote() << "Refused network settings:" << problem;
        return refuse(problem);
    }

    // Held over the writes and the service commands, so that two callers cannot mix their files.
    // Other methods that need the mutex wait that long, and nothing called from here may lock it
    // again.
    QMutexLocker locker(&m_mutex);
    qDebug("Applying network settings");
    Systemctl::run(m_processes, Systemctl::enableNetworkServices());
    QString resolvedState;
    const int resolvedEnabled = Systemctl::run(m_processes, Systemctl::isResolvedEnabled(), &resolvedState);

    bool written = true;
    m_files.writeNetworkdConfig(settings, &written);
    // The call stands left of `&&`, here and below, so that a file is still written after an
    // earlier one failed.
    written = m_files.writeResolvedDropIn(settings.dns) && written;
    // The legacy file matters when systemd-resolved is not in charge, told by a non-zero exit code
    // or by the word "disabled".
    if (resolvedEnabled != 0 || resolvedState.contains(u"disabled"_s)) {
        // A link belongs to a resolver that manages the file itself: leaving it is no failure.
        const bool link = QFileInfo(m_root.path(QString::fromLatin1(ResolvConf))).isSymLink();
        written = (m_files.writeLegacyResolvConf(settings.dns) || link) && written;
    }

    for (const NetworkInterfaceSettings &entry : settings.interfaces) {
        // Saved settings may name an interface that is not plugged in. It has its networkd file by
        // now, but there is nothing to update or start for it.
        const auto connection = std::find_if(
                m_connectionsList.begin(), m_connectionsList.end(),
                [&entry](const NetworkConnection &candidate) { return candidate.interface.name == entry.name; });
        if (connection == m_connectionsList.end())
            continue;
        connection->setManagable(entry.managable);
        connection->setDhcp(entry.dhcp);
        connection->setSsid(entry.ssid);
        connection->setPsk(entry.psk);
        // 0 is the unknown type. Taking it over would wipe the type found by the scan, and a Wi-Fi
        // interface would then miss the branch below.
        if (entry.bearer != 0)
            connection->setBearer(entry.bearer);
        connection->setWifiAp(entry.wifiAp);
        connection->setWifiChannel(entry.wifiChannel);
        if (entry.managable && connection->bearer() == WifiBearer) {
            // The file comes before the service command, so that a starting supplicant reads the
            // new one.
            written = m_files.writeSupplicantConfig(entry) && written;
            Systemctl::run(m_processes, entry.up ? Systemctl::startSupplicant(entry.name)
                                                 : Systemctl::stopSupplicant(entry.name));
        }
    }
    // Kept in memory even when a file could not be written, and from here the next scan takes its
    // entries. The settings file on disk is not touched; that is the job of `saveSettings`.
    m_savedSettings = settings;
    // Last, after the files are in place, since the services read them when they start.
    Systemctl::run(m_processes, Systemctl::restartNetworkServices());
    // Unlike the refusals above, this false comes after the services were restarted: part of the
    // settings may be in effect.
    if (!written)
        return refuse(u"Not every network configuration file could be written"_s);
    return true;
}

QString NetworkConnectionsManager::cutToOctets(const QString &text, int octets)
{
    QString cut;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so that a cut never leaves half of it.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        used += int(character.toUtf8().size());
        // Whole characters or none: "aé" needs 1 + 2 octets, so a limit of 2 leaves "a". The first
        // character that does not fit ends the text, even if a shorter one follows.
        if (used > octets)
            break;
        cut += character;
        i += length;
    }
    return cut;
}

QString NetworkConnectionsManager::accessPointPassphrase() const
{
    const QString path = m_root.path(QString::fromLatin1(AccessPointPassphraseFile));
    QFile file(path);
    QString text;
    if (file.open(QIODevice::ReadOnly)) {
        text = QString::fromUtf8(file.readAll());
        // One line ending is dropped, "\n" or "\r\n", as an editor leaves it. Spaces stay, because
        // they may belong to the phrase.
        if (text.endsWith(u'\n'))
            text.chop(1);
        if (text.endsWith(u'\r'))
            text.chop(1);
    }
    // A file that cannot be opened leaves the text empty, which fails the length test and ends in
    // the same warning.
    if (isUsablePassphrase(text))
        return text;
    qWarning().noquote() << "No usable access-point pass phrase (8 to 63 printable ASCII characters,"
                         << "no quote or backslash) is provisioned in" << path;
    return {};
}

NetworkSettings NetworkConnectionsManager::setDefaultConnections()
{
    if (!m_networkingEnabled)
        return {};
    qDebug("Setting default network connections");
    NetworkSettings settings = currentSettings();

    QList<NetworkInterfaceSettings> kept;
    for (const NetworkInterfaceSettings &interface : settings.interfaces) {
        // Ethernet and Wi-Fi names such as eth0, enp3s0, wlan0 or wlp2s0 pass; other interfaces
        // are dropped from the defaults.
        if (interface.name.startsWith(u'e') || interface.name.startsWith(u'w'))
            kept.append(interface);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const NetworkInterfaceSettings &a, const NetworkInterfaceSettings &b) {
                         return a.name < b.name;
                     });

    QString passphrase;
    // The file is read at the first Wi-Fi interface and not again, so further ones share the
    // phrase and a missing one is reported once.
    bool passphraseRead = false;
    for (qsizetype index = 0; index < kept.size(); ++index) {
        NetworkInterfaceSettings &interface = kept[index];
        interface.addresses = {defaultAddress(int(index) + 1)};
        interface.up = true;
        interface.managable = true;
        if (!interface.name.startsWith(u'w'))
            continue;
        interface.wifiAp = true;
        interface.wifiChannel = 11;
        // Hashing with the fixed seed 0 keeps the name independent of Qt's per-process seed. The
        // 15 octets of "TarvikServerAP_" and up to 20 digits make 35, more than the 32 an SSID may
        // hold.
        QString hardwareAddress;
        {
            // Locked for the lookup alone: `applySettings` below takes the same mutex and would
            // wait for it forever.
            QMutexLocker locker(&m_mutex);
            const auto connection = std::find_if(
                    m_connectionsList.cbegin(), m_connectionsList.cend(),
                    [&interface](const NetworkConnection &c) { return c.interface.name == interface.name; });
            if (connection != m_connectionsList.cend())
                hardwareAddress = connection->interface.hardwareAddress;
        }
        // The hash is as wide as size_t: the name is cut to what an SSID may hold.
        interface.ssid = hardwareAddress.isEmpty()
                                 ? u"TarvikServerAP"_s
                                 : cutToOctets(u"TarvikServerAP_%1"_s.arg(quint64(qHash(hardwareAddress, 0))),
                                               SsidOctets);
        if (!passphraseRead) {
            passphrase = accessPointPassphrase();
            passphraseRead = true;
        }
        interface.psk = passphrase;
        if (passphrase.isEmpty()) {
            // Neither an open access point nor one that cannot start.
            interface.managable = false;
            qWarning().noquote() << interface.name << "is left unmanaged: no access-point pass phrase";
        }
    }

    settings.interfaces = kept;
    settings.gateway = QHostAddress(u"192.168.1.1"_s);
    settings.dns = {QHostAddress(u"8.8.8.8"_s), QHostAddress(u"8.8.4.4"_s)};
    // Saved before applying, so that the defaults are on disk even if applying them fails. Neither
    // result is looked at; the caller gets the settings in any case.
    settings.save(m_settingsFilePath);
    applySettings(settings);
    return settings;
}

bool NetworkConnectionsManager::setDefaultGateway(const QHostAddress &gateway)
{
    if (!m_networkingEnabled)
        return false;
    if (gateway.isNull()) {
        qWarning("Refused to set an empty default gateway");
        return false;
    }
    // Read before the route is deleted, as afterwards there would be nothing to go back to.
    const QHostAddress previous = defaultGateway();
    // When the deletion fails, the method ends before adding anything. The change concerns the
    // running routing table; the saved settings keep their gateway.
    if (m_processes.execute(ipProgram, {u"route"_s, u"del"_s, u"default"_s}) != 0)
        return false;
    if (m_processes.execute(ipProgram, {u"route"_s, u"add"_s, u"default"_s, u"via"_s, gateway.toString()}) == 0)
        return true;
    // Not left without a default route.
    qWarning().noquote() << "Could not set the default gateway" << gateway.toString();
    if (!previous.isNull())
        m_processes.execute(ipProgram, {u"route"_s, u"add"_s, u"default"_s, u"via"_s, previous.toString()});
    return false;
}

bool NetworkConnectionsManager::setDns(const QList<QHostAddress> &servers)
{
    if (!m_networkingEnabled)
        return false;
    std::optional<NetworkSettings> saved = savedCopy();
    if (!saved)
        return false;
    // Changed in a copy and applied as a whole, because the servers go into several files.
    // `applySettings` keeps the result in memory; the settings file stays as it is.
    saved->dns = servers;
    return applySettings(*saved);
}

bool NetworkConnectionsManager::saveSettings(const NetworkSettings &settings) const
{
    return m_networkingEnabled && settings.save(m_settingsFilePath);
}

void NetworkConnectionsManager::reload()
{
    queueCheck();
}

void NetworkConnectionsManager::queueCheck()
{
    // Queued, because a `QTimer` may be stopped only in its own thread while a caller may be in
    // another. Posted events keep their order: the pending shot is cancelled first, then the check
    // runs and starts the timer anew.
    QMetaObject::invokeMethod(this, [this] { m_timer.stop(); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, &NetworkConnectionsManager::onConfigurationsUpdated,
                              Qt::QueuedConnection);
}

std::optional<NetworkSettings> NetworkConnectionsManager::savedCopy() const
{
    QMutexLocker locker(&m_mutex);
    return m_savedSettings;
}

void NetworkConnectionsManager::keepSaved(const NetworkSettings &settings)
{
    QMutexLocker locker(&m_mutex);
    m_savedSettings = settings;
}

bool NetworkConnectionsManager::scanInterfaces(QList<NetworkInterfaceInfo> interfaces)
{
    std::stable_sort(interfaces.begin(), interfaces.end(),
                     [](const NetworkInterfaceInfo &a, const NetworkInterfaceInfo &b) {
                         return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
                     });
    QMutexLocker locker(&m_mutex);
    m_connectionsList.clear();
    // The file is read while nothing is in memory. Later scans use the settings held there, so a
    // change made to the file alone goes unnoticed.
    if (!m_savedSettings)
        m_savedSettings = NetworkSettings::load(m_settingsFilePath);
    bool found = false;
    for (const NetworkInterfaceInfo &interface : interfaces) {
        NetworkConnection connection(interface);
        if (m_savedSettings) {
            const auto &saved = m_savedSettings->interfaces;
            const auto entry = std::find_if(saved.cbegin(), saved.cend(),
                                            [&interface](const NetworkInterfaceSettings &s) {
                                                return s.name == interface.name;
                                            });
            if (entry != saved.cend()) {
                // The saved entry replaces the defaults completely, including whether the
                // interface is managed.
                connection.settings = *entry;
                found = true;
            }
        }
        // After the saved entry was copied, so that the type the system reports wins over a saved
        // one.
        connection.setBearer(interface.type);
        if (!interface.name.isEmpty() && !interface.flags.testFlag(QNetworkInterface::IsLoopBack))
            m_connectionsList.push_back(connection);
    }
    // True when at least one listed interface has a saved entry; the check takes that as the sign
    // that the saved settings belong to this hardware.
    return found;
}

void NetworkConnectionsManager::refreshMaps()
{
    QMutexLocker locker(&m_mutex);
    m_connectionsJson.clear();
    for (const NetworkConnection &connection : m_connectionsList)
        m_connectionsJson.append(interfaceToJson(connection));
}

bool NetworkConnectionsManager::savedInterfacesOverdue()
{
    const QDateTime now = m_clock.now().toUTC();
    // A clock set back (a first time synchronisation) starts the wait again rather than
    // stretching it by the jump.
    if (now < m_startTime)
        m_startTime = now;
    // Measured from construction or from the last time the clock ran backwards; exactly at the
    // limit the wait is not over yet.
    return m_startTime.msecsTo(now) > SavedInterfacesWaitMs;
}

// One round of the check. It runs from the queue or the timer, and each way out starts the timer
// again, otherwise the checks would end.
void NetworkConnectionsManager::onConfigurationsUpdated()
{
    QList<NetworkInterfaceInfo> interfaces = m_lister();
    // No interfaces at all is taken as too early: the list and the JSON of the previous round
    // stay, and the next round tries again.
    if (interfaces.isEmpty()) {
        m_timer.start();
        return;
    }
    const bool savedInterfaceFound = scanInterfaces(std::move(interfaces));
    const NetworkSettings current = currentSettings();
    const std::optional<NetworkSettings> saved = savedCopy();

    // Whatever is applied here is applied once: applying restarts the network.
    if (!saved) {
        qDebug("Settings not loaded");
        qDebug("Could not load settings file");
        // With networking disabled the defaults come back empty, and from then on those empty
        // settings count as the saved ones.
        keepSaved(setDefaultConnections());
        m_settingsApplied = true;
    } else if (!m_settingsApplied && !savedInterfaceFound) {
        // Until the wait is over nothing is applied and the flag stays unset, so each round looks
        // again. An adapter that shows up late thus keeps its settings from being replaced by the
        // defaults.
        if (savedInterfacesOverdue()) {
            qDebug("No saved interfaces found in 30 sec. Current interfaces:");
            std::vector<NetworkConnection> listed;
            {
                QMutexLocker locker(&m_mutex);
                // Copied, so that the mutex is free during the logging and for
                // `setDefaultConnections`, which locks it.
                listed = m_connectionsList;
            }
            for (const NetworkConnection &connection : listed) {
                QVariantMap map = interfaceToJson(connection).toMap();
                map.remove(u"psk"_s);
                qDebug().noquote() << QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Indented);
                qDebug().noquote() << "";
            }
            keepSaved(setDefaultConnections());
            m_settingsApplied = true;
        }
    } else if (!m_settingsApplied) {
        qDebug().noquote() << "Existing Settings: " << current.toString();
        qDebug() << "Loaded Settings: " << saved->toString();
        qDebug("Existing settings do not match loaded ones");
        QString error;
        // With networking disabled the refusal is expected and would only clutter the log.
        if (!applySettings(*saved, &error) && m_networkingEnabled)
            qWarning().noquote() << "The saved network settings were not applied:" << error;
        // Set after a failure too: trying the same settings again in each round would restart the
        // network over and over.
        m_settingsApplied = true;
    }

    // Comes last, so that the JSON carries what was applied in this round.
    refreshMaps();
    m_timer.start();
}
