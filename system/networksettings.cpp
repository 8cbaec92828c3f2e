#include "system/networksettings.h"

#include "storage/atomicfile.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QSet<QString> addressTexts(const QList<QNetworkAddressEntry> &addresses)
{
    QSet<QString> texts;
    for (const QNetworkAddressEntry &entry : addresses)
        texts.insert(entry.ip().toString() + u'/' + entry.netmask().toString());
    return texts;
}

QString yesNo(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

} // namespace

NetworkInterfaceSettings::NetworkInterfaceSettings(const QString &name, bool dhcp,
                                                   const QList<QNetworkAddressEntry> &addresses,
                                                   bool up, bool managable, int bearer,
                                                   const QString &ssid, const QString &psk,
                                                   bool wifiAp, int wifiChannel)
    : name(name)
    , dhcp(dhcp)
    , addresses(addresses)
    , up(up)
    , managable(managable)
    , bearer(bearer)
    , ssid(ssid)
    , psk(psk)
    , wifiAp(wifiAp)
    , wifiChannel(wifiChannel)
{ }

bool NetworkInterfaceSettings::operator==(const NetworkInterfaceSettings &other) const
{
    return name == other.name && dhcp == other.dhcp
        && addressTexts(addresses) == addressTexts(other.addresses) && up == other.up
        && managable == other.managable && ssid == other.ssid && psk == other.psk
        && wifiAp == other.wifiAp && wifiChannel == other.wifiChannel;
}

QString NetworkInterfaceSettings::toString() const
{
    QStringList shown;
    for (const QNetworkAddressEntry &entry : addresses)
        shown.append(entry.ip().toString() + u'/' + QString::number(entry.prefixLength()));
    return QStringList{u"Interface: "_s, name,       u"Up: "_s,        yesNo(up),
                       u"Managable: "_s, yesNo(managable), u"Addresses: "_s, shown.join(u", "_s)}
            .join(u'\n');
}

bool operator==(const QList<NetworkInterfaceSettings> &a, const QList<NetworkInterfaceSettings> &b)
{
    const auto byName = [](const QList<NetworkInterfaceSettings> &list) {
        QMap<QString, NetworkInterfaceSettings> map;
        for (const NetworkInterfaceSettings &settings : list)
            map.insert(settings.name, settings);
        return map;
    };
    const QMap<QString, NetworkInterfaceSettings> first = byName(a);
    const QMap<QString, NetworkInterfaceSettings> second = byName(b);
    if (first.size() != second.size())
        return false;
    for (auto it = second.cbegin(); it != second.cend(); ++it) {
        const auto found = first.constFind(it.key());
        if (found == first.cend() || *found != it.value())
            return false;
    }
    return true;
}

bool operator!=(const QList<NetworkInterfaceSettings> &a, const QList<NetworkInterfaceSettings> &b)
{
    return !(a == b);
}

std::optional<NetworkSettings> NetworkSettings::load(const QString &path)
{
    qDebug() << "Loading settings from:" << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug("Could not open settings file for reading");
        return std::nullopt;
    }
    const QVariantMap document = QJsonDocument::fromJson(file.readAll()).object().toVariantMap();
    NetworkSettings settings;
    for (const QVariant &element : document.value(u"interfaces"_s).toList()) {
        const QVariantMap object = element.toMap();
        QList<QNetworkAddressEntry> addresses;
        for (const QVariant &address : object.value(u"addresses"_s).toList()) {
            const QVariantMap fields = address.toMap();
            QNetworkAddressEntry entry;
            entry.setIp(QHostAddress(fields.value(u"ip"_s).toString()));
            entry.setNetmask(QHostAddress(fields.value(u"netmask"_s).toString()));
            addresses.append(entry);
        }
        settings.interfaces.append(NetworkInterfaceSettings(
                object.value(u"name"_s).toString(), object.value(u"dhcp"_s).toBool(), addresses,
                object.value(u"up"_s).toBool(), object.value(u"managable"_s).toBool(),
                object.value(u"bearer"_s).toInt(), object.value(u"ssid"_s, u""_s).toString(),
                object.value(u"psk"_s, u""_s).toString(), object.value(u"wifi_ap"_s).toBool(),
                object.value(u"wifi_channel"_s, u"11"_s).toInt()));
    }
    settings.gateway = QHostAddress(document.value(u"gateway"_s).toString());
    for (const QVariant &server : document.value(u"dns"_s).toList())
        settings.dns.append(QHostAddress(server.toString()));
    return settings;
}

bool NetworkSettings::save(const QString &path) const
{
    QJsonArray interfaceArray;
    for (const NetworkInterfaceSettings &settings : interfaces) {
        QJsonArray addressArray;
        for (const QNetworkAddressEntry &entry : settings.addresses) {
            addressArray.append(QJsonObject{{u"ip"_s, entry.ip().toString()},
                                            {u"netmask"_s, entry.netmask().toString()}});
        }
        interfaceArray.append(QJsonObject{{u"addresses"_s, addressArray},
                                          {u"bearer"_s, settings.bearer},
                                          {u"dhcp"_s, settings.dhcp},
                                          {u"managable"_s, settings.managable},
                                          {u"name"_s, settings.name},
                                          {u"psk"_s, settings.psk},
                                          {u"ssid"_s, settings.ssid},
                                          {u"up"_s, settings.up},
                                          {u"wifi_ap"_s, settings.wifiAp},
                                          {u"wifi_channel"_s, settings.wifiChannel}});
    }
    QJsonArray servers;
    for (const QHostAddress &server : dns)
        servers.append(server.toString());
    const QJsonObject document{{u"dns"_s, servers},
                               {u"gateway"_s, gateway.isNull() ? QString() : gateway.toString()},
                               {u"interfaces"_s, interfaceArray}};

    // The pass phrase is in it: the owner's alone, from the first byte on.
    AtomicFile::Options options;
    options.permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QString reason;
    if (!AtomicFile::write(path, QJsonDocument(document).toJson(QJsonDocument::Indented), &reason,
                           options)) {
        qWarning().noquote() << "Can not write to network settings file at" << path << ":"
                             << reason;
        return false;
    }
    return true;
}

QString NetworkSettings::toString() const
{
    QStringList servers;
    for (const QHostAddress &server : dns)
        servers.append(server.toString());
    QStringList parts{u"Gateway: "_s, gateway.toString(), u"DNS: "_s, servers.join(u", "_s)};
    for (const NetworkInterfaceSettings &settings : interfaces)
        parts << u"Interface: "_s << settings.toString() << u"-O-"_s;
    return parts.join(u'\n');
}
