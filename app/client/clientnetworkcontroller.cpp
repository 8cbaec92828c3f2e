/*
 * Shows the stored network settings to the GUI and applies changes by rewriting the settings file
 * while the network service is stopped. Getters answer from members that are filled from the file
 * in the constructor and in refresh. Slow work, meaning systemctl calls and the write, runs on a
 * pool; its results return through the relay, so the members are touched in the GUI thread only. A
 * change travels from set to the file, and comes back into the members through refresh after the
 * service was started.
 */
#include "app/client/clientnetworkcontroller.h"

#include "app/client/guithreadrelay.h"
#include "app/client/programpool.h"
#include "conversion/jsonapidevice.h"
#include "storage/appdirectory.h"
#include "system/networkconnectionsmanager.h"
#include "system/processes.h"

#include <QFileInfo>
#include <QMutex>
#include <QThreadPool>
#include <QVariantMap>

#include <optional>

using namespace Qt::StringLiterals;

// What the pool tasks need. Each task holds it by shared_ptr, so it stays alive for a task that is
// still running when the controller is destroyed.
struct ClientNetworkController::Host
{
    Host(std::shared_ptr<CommandRunner> commands, QObject *receiver)
        : processes(std::move(commands))
        , relay(receiver)
    { }

    Processes processes;
    // One change at a time: a second one's stop must not come between the first one's write
    // and start.
    QMutex changeMutex;
    GuiThreadRelay relay;
};

ClientNetworkController::ClientNetworkController(QObject *parent,
                                                 std::shared_ptr<CommandRunner> commands)
    : QObject(parent)
    , m_settingsPath(AppDirectory(u"configurator"_s)
                             .dataDir()
                             .absoluteFilePath(u"network_settings.json"_s))
    , m_host(std::make_shared<Host>(std::move(commands), this))
{
    // Without a loadable file the defaults are held in memory only; nothing is written until set
    // is called.
    const NetworkSettings settings =
            NetworkSettings::load(m_settingsPath).value_or(defaultSettings());
    m_interfaces = settings.interfaces;
    m_defaultGateway = settings.gateway;
    m_dns = settings.dns;

    // Asked on the pool, as systemctl may take a while and would hold up the GUI. The task itself
    // does not use `this`; only the lambda it posts does.
    pool()->start([host = m_host, this] {
        QString output;
        // The output ends with a newline, so just its first six characters are compared:
        // "active\n" gives "active", "inactive\n" gives "inacti" and "activating\n" gives
        // "activa".
        host->processes.execute(u"systemctl"_s, {u"is-active"_s, ServiceName.toString()},
                                &output);
        // "inactive" and "activating" are not active; the exit code says no more.
        const bool available = output.left(6) == u"active"_s;
        host->relay.post([this, available] {
            m_available = available;
            emit availableChanged();
        });
    });
}

ClientNetworkController::~ClientNetworkController()
{
    // Has to come before the members go: tasks still running keep the Host and may yet post
    // lambdas that capture `this`.
    m_host->relay.detach();
}

QThreadPool *ClientNetworkController::pool()
{
    // Room for a held service check and a held change, and changes waiting behind that one.
    return programPool(u"ClientNetworkController"_s, 4);
}

NetworkSettings ClientNetworkController::defaultSettings()
{
    QNetworkAddressEntry address;
    address.setIp(QHostAddress(u"192.168.1.100"_s));
    address.setNetmask(QHostAddress(u"255.255.255.0"_s));
    NetworkSettings settings;
    settings.interfaces.append(NetworkInterfaceSettings(u"eth0"_s, false, {address}, true, true,
                                                        3, QString(), QString(), false, 11));
    settings.dns = {QHostAddress(u"8.8.8.8"_s), QHostAddress(u"8.8.4.4"_s)};
    return settings;
}

QString ClientNetworkController::defaultGateway() const
{
    // A null address means no gateway and is shown as empty text. set turns empty text back into a
    // null address, so the value survives the round trip.
    return m_defaultGateway.isNull() ? QString() : m_defaultGateway.toString();
}

QStringList ClientNetworkController::dns() const
{
    QStringList servers;
    for (const QHostAddress &server : m_dns)
        servers.append(server.toString());
    return servers;
}

// The keys, "managable" included, are the ones set reads back, so a key changed here must change
// there and in QML too.
QVariantList ClientNetworkController::interfaces() const
{
    QVariantList list;
    for (const NetworkInterfaceSettings &settings : m_interfaces) {
        QVariantList addresses;
        for (const QNetworkAddressEntry &entry : settings.addresses) {
            addresses.append(QVariantMap{{u"ip"_s, entry.ip().toString()},
                                         {u"netmask"_s, entry.netmask().toString()}});
        }
        // The pass phrase itself does not reach QML: a stored one is shown as the mask, and empty
        // text says that there is none.
        list.append(QVariantMap{
                {u"addresses"_s, addresses},
                {u"bearer"_s, NetworkConnectionsManager::interfaceTypeName(settings.bearer)},
                {u"dhcp"_s, settings.dhcp},
                {u"interfaceName"_s, settings.name},
                {u"managable"_s, settings.managable},
                {u"enabled"_s, settings.up},
                {u"wifi_ap"_s, settings.wifiAp},
                {u"wifi_channel"_s, settings.wifiChannel},
                {u"wifi_psk"_s, settings.psk.isEmpty() ? QString()
                                                       : JsonAPI::DeviceDescriptor::passwordMask()},
                {u"wifi_ssid"_s, settings.ssid}});
    }
    return list;
}

void ClientNetworkController::refresh()
{
    // A file that cannot be loaded keeps the current values and emits nothing.
    const std::optional<NetworkSettings> settings = NetworkSettings::load(m_settingsPath);
    if (!settings)
        return;
    // All three members are assigned before the first signal, so a slot that reads another
    // property already gets the new set.
    m_interfaces = settings->interfaces;
    m_defaultGateway = settings->gateway;
    m_dns = settings->dns;
    emit interfacesChanged();
    emit dnsChanged();
    emit defaultGatewayChanged();
}

void ClientNetworkController::set(const QString &gateway, const QStringList &dns,
                                  const QVariantList &interfaces)
{
    // The pointer leads into m_interfaces and holds only while that list is unchanged, which is
    // the case throughout set. An interface that is not known gives null.
    const auto current = [this](const QString &name) -> const NetworkInterfaceSettings * {
        for (const NetworkInterfaceSettings &settings : std::as_const(m_interfaces)) {
            if (settings.name == name)
                return &settings;
        }
        return nullptr;
    };

    NetworkSettings settings;
    // Text that is not an IP address becomes a null address here, with no error to the caller.
    settings.gateway = QHostAddress(gateway);
    for (const QString &server : dns)
        settings.dns.append(QHostAddress(server));
    for (const QVariant &element : interfaces) {
        // A missing key gives an invalid QVariant, which reads as false, 0 or empty text, so the
        // caller has to pass complete maps and not just the changed fields.
        const QVariantMap map = element.toMap();
        NetworkInterfaceSettings interface;
        interface.name = map.value(u"interfaceName"_s).toString();
        interface.dhcp = map.value(u"dhcp"_s).toBool();
        interface.managable = map.value(u"managable"_s).toBool();
        interface.up = map.value(u"enabled"_s).toBool();
        interface.wifiAp = map.value(u"wifi_ap"_s).toBool();
        interface.wifiChannel = map.value(u"wifi_channel"_s).toInt();
        interface.ssid = map.value(u"wifi_ssid"_s).toString();
        interface.psk = map.value(u"wifi_psk"_s).toString();
        for (const QVariant &address : map.value(u"addresses"_s).toList()) {
            const QVariantMap fields = address.toMap();
            QNetworkAddressEntry entry;
            entry.setIp(QHostAddress(fields.value(u"ip"_s).toString()));
            entry.setNetmask(QHostAddress(fields.value(u"netmask"_s).toString()));
            interface.addresses.append(entry);
        }
        // Old and new entries are matched by name. Under a new name there is no earlier entry, so
        // the bearer becomes 0 and a mask sent as pass phrase becomes empty.
        const NetworkInterfaceSettings *known = current(interface.name);
        interface.bearer = known ? known->bearer : 0;
        // The mask that `interfaces` shows for a stored pass phrase keeps it.
        if (interface.psk == JsonAPI::DeviceDescriptor::passwordMask())
            interface.psk = known ? known->psk : QString();
        settings.interfaces.append(interface);
    }

    // Copied in the GUI thread so that the task does not read m_available. It also fixes the
    // choice for the whole task: a service that was stopped is started again, even if the member
    // changes meanwhile.
    const bool available = m_available;
    pool()->start([host = m_host, this, settings, available, path = m_settingsPath] {
        // Held until the task ends, over stop, write and start together; a further change waits
        // here on its own pool thread.
        QMutexLocker locker(&host->changeMutex);
        const QStringList service{ServiceName.toString()};
        if (available)
            host->processes.execute(u"systemctl"_s, QStringList{u"stop"_s} + service);
        ensureDirExists(QFileInfo(path).absoluteDir());
        // A failed write is logged; the service then starts on the file's old content.
        settings.save(path);
        // Without an active service the change ends with the file: nothing is started, and the
        // members keep their values until refresh is called.
        if (available) {
            host->processes.execute(u"systemctl"_s, QStringList{u"start"_s} + service);
            // Reads the file back, not the values passed to set, so the GUI shows what was really
            // stored, even after a failed write.
            host->relay.post([this] { refresh(); });
        }
    });
}
