// The network settings of the computer the client runs on, as the controller device's
// configurator service "TarvikConfigurator" keeps them in its file "network_settings.json":
// the interfaces with their addresses, the default gateway and the DNS servers. A change is
// written while the service is stopped, then the service is started to apply it; without
// the active service only the file is written. The service's programs and the write run in
// a task of a pool of this class's own, never of Qt's global pool, whose threads the
// window's painting waits for: a hung one holds neither the GUI thread nor the painting. The
// object lives in the GUI thread, where results are applied and signalled. Wi-Fi pass
// phrases reach QML only as a mask, which `set` reads as "unchanged".
#pragma once

#include "system/networksettings.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class CommandRunner;
class QThreadPool;

class ClientNetworkController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(QString defaultGateway READ defaultGateway NOTIFY defaultGatewayChanged)
    Q_PROPERTY(QStringList dns READ dns NOTIFY dnsChanged)
    Q_PROPERTY(QVariantList interfaces READ interfaces NOTIFY interfacesChanged)

public:
    static constexpr QStringView ServiceName = u"TarvikConfigurator";

    // Without a runner the programs of this machine run.
    explicit ClientNetworkController(QObject *parent = nullptr,
                                     std::shared_ptr<CommandRunner> commands = {});
    ~ClientNetworkController() override;

    // The configurator's file in the per-user folder ".tarviksmart/configurator".
    QString settingsPath() const { return m_settingsPath; }

    bool available() const { return m_available; }
    QString defaultGateway() const;
    QStringList dns() const;
    QVariantList interfaces() const;

    // Reads the file again; without a readable file nothing changes.
    Q_INVOKABLE void refresh();
    // Writes the file (stopping and then starting the active service around it) and reads it
    // back once the service runs again. Interfaces are maps of the keys `interfaces` gives.
    Q_INVOKABLE void set(const QString &gateway, const QStringList &dns,
                         const QVariantList &interfaces);

    // What the controller shows while there is no file: eth0 at 192.168.1.100/24, Google's
    // DNS servers, no gateway.
    static NetworkSettings defaultSettings();

    // The pool the service's programs and the writes run in, shared by every controller; the
    // application object owns it, so a controller's destruction waits for none of its tasks.
    static QThreadPool *pool();

signals:
    void availableChanged();
    void defaultGatewayChanged();
    void dnsChanged();
    void interfacesChanged();

private:
    struct Host;

    const QString m_settingsPath;
    // Shared with the tasks, which may outlive this object.
    const std::shared_ptr<Host> m_host;
    QList<NetworkInterfaceSettings> m_interfaces;
    QHostAddress m_defaultGateway;
    QList<QHostAddress> m_dns;
    bool m_available = false;
};
