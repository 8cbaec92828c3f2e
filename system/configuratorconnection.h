// The client's HTTP/JSON connection to the configurator service of a controller device:
// reads its network, time, hardware, download and automatic-backup documents, sends
// changes and backup operations, and saves downloaded backups in the download folder.
// Every operation returns at once; results arrive as property changes and signals; every
// answer to a save says whether the device kept it, and a network save's answer is followed by
// a read of the network document, so that a page shows what the device holds after it.
// Lives in the client's GUI thread, with the network manager it shares with other
// instances (each instance keeps only the replies of its own requests).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

class Clock;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

class ConfiguratorConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString host READ host NOTIFY addressChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString locale READ locale WRITE setLocale NOTIFY localeChanged)
    Q_PROPERTY(ConnectionStatus status READ status NOTIFY connectionStatusChanged)
    Q_PROPERTY(QVariant network READ network NOTIFY networkChanged)
    Q_PROPERTY(QVariant time READ time NOTIFY timeChanged)
    Q_PROPERTY(QVariant downloads READ downloads NOTIFY downloadsChanged)
    Q_PROPERTY(QVariant hardware READ hardware NOTIFY hardwareChanged)
    Q_PROPERTY(QVariant autobackups READ autobackups NOTIFY autobackupsChanged)
    Q_PROPERTY(bool available READ available NOTIFY connectionStatusChanged)

public:
    enum ConnectionStatus { Connected = 0, AuthInProgress = 1, AuthFailed = 2, Disconnected = 3 };
    Q_ENUM(ConnectionStatus)

    // A login request goes out only when more than this many whole seconds have passed
    // since the previous one.
    static constexpr int LoginThrottleSeconds = 4;
    // Logins started because the service refused a request, without any request of this
    // connection being answered in between; the next refusal then ends the repetition.
    static constexpr int MaxRefusalLogins = 3;
    static constexpr char UnknownBackupName[] = "tarvik_unknown_autobackup.tkb2";
    static constexpr char PostContentType[] = "application/json; chartset=utf8";

    ConfiguratorConnection(QNetworkAccessManager *networkManager, const QUrl &address,
                           const QString &username, const QString &password,
                           const QString &locale, QObject *parent = nullptr);
    ~ConfiguratorConnection() override;

    // The two instances the client's shell registers as the QML singletons
    // "LocalhostConfigurator" and "RemoteConfigurator". The remote one starts without an
    // address; the shell hands it the server connection's values through setServer.
    static ConfiguratorConnection *createLocalhost(QNetworkAccessManager *networkManager,
                                                   QObject *parent = nullptr);
    static ConfiguratorConnection *createRemote(QNetworkAccessManager *networkManager,
                                                QObject *parent = nullptr);
    // "http://" and the host (a name or an address, IPv6 without brackets); empty for an
    // empty host.
    static QUrl serviceAddress(const QString &host);

    // Follows a server connection that has just become connected: the login and password,
    // then the address "http://<host>", which logs in when it changed.
    void setServer(const QString &host, const QString &login, const QString &password);

    // Test seams: the clock that times logins (the system's when none is given, or when
    // given null) and the folder that downloaded backups go to (the platform's download
    // folder unless set).
    void setClock(const Clock *clock);
    void setDownloadFolder(const QString &folder);
    QString downloadFolder() const;

    QUrl address() const { return m_address; }
    QString host() const;
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    QString locale() const { return m_locale; }
    ConnectionStatus status() const { return m_status; }
    QVariant network() const { return m_network; }
    QVariant time() const { return m_time; }
    QVariant downloads() const { return m_downloads; }
    QVariant hardware() const { return m_hardware; }
    QVariant autobackups() const { return m_autobackups; }
    bool available() const { return m_status == Connected || m_status == AuthInProgress; }

    void setAddress(const QUrl &address);
    void setUsername(const QString &username);
    void setPassword(const QString &password);
    void setLocale(const QString &locale);

    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void requestNetwork();
    Q_INVOKABLE void requestTime();
    Q_INVOKABLE void requestHardware();
    Q_INVOKABLE void requestDownloads();
    Q_INVOKABLE void requestAutobackups();
    Q_INVOKABLE void saveInterface(const QVariant &ifaceObj);
    Q_INVOKABLE void saveDns(const QVariant &dnsObj);
    Q_INVOKABLE void saveGateway(const QVariant &gatewayObj);
    Q_INVOKABLE void saveAutobackupSettings(const QVariant &settingsObj);
    Q_INVOKABLE void downloadAutobackup(const QString &name);
    Q_INVOKABLE void restoreAutobackup(const QString &name);
    Q_INVOKABLE void removeAutobackup(const QString &name);

    // The file name under which a backup offered as `name` is saved: its last path
    // component, or the unknown-backup name when that is empty, "." or "..".
    static QString plainBackupName(const QString &name);
    // The name that the Content-Disposition header value offers; empty when it offers none.
    static QString contentDispositionName(const QString &header);

signals:
    void addressChanged();
    void usernameChanged();
    void passwordChanged();
    void localeChanged();
    void connectionStatusChanged();
    void networkChanged();
    void timeChanged();
    void downloadsChanged();
    void hardwareChanged();
    void autobackupsChanged();
    // The device kept the interface `ifname`'s settings, the DNS list, the gateway, the
    // automatic backups' settings.
    void interfaceSaveFinished(const QString &ifname);
    void dnsSaveFinished();
    void gatewaySaveFinished();
    void autobackupsSettingsSaveFinished();
    // The device did not keep them: it refused them (any HTTP status but 200, a login asked
    // for again included) or did not answer; `reason` says so for the operator.
    void interfaceSaveFailed(const QString &ifname, const QString &reason);
    void dnsSaveFailed(const QString &reason);
    void gatewaySaveFailed(const QString &reason);
    void autobackupsSettingsSaveFailed(const QString &reason);
    void autobackupsRemoveFinished();
    void autobackupsRestoreFinished();
    // The absolute path of the saved backup; empty when it could not be saved.
    void autobackupFileDownloaded(const QString &path);

private slots:
    void onFinished(QNetworkReply *reply);

private:
    friend struct ConfiguratorDocuments;

    QString apiPath(const QString &resource) const;
    QUrl makeUrl(const QString &path, const QVariantMap &query) const;
    QNetworkRequest makeRequest(const QUrl &url, const QByteArray &body);
    void get(const QString &path, const QVariantMap &query = {});
    QNetworkReply *post(const QString &path, const QByteArray &body, const QByteArray &trace);
    QNetworkReply *postJson(const QString &path, const QVariantMap &body, const QByteArray &trace);
    void deleteResource(const QString &path, const QVariantMap &query);
    // `afterRefusal`: started because the service refused a request; such logins are
    // counted and timed for the local service too.
    void login(bool afterRefusal = false);
    bool throttled(const std::optional<qint64> &last, qint64 now) const;
    qint64 monotonicMs() const;
    void setStatus(ConnectionStatus status);
    void onRefused();
    void completeLogin(const QByteArray &body);
    bool applyDocument(const QString &path, const QByteArray &body);
    bool clearDocument(const QString &path);
    void saveBackupDownload(QNetworkReply *reply, const QByteArray &body);
    // Tells the outcome of a save's answer; false when the reply answers no save.
    bool reportSave(QNetworkReply *reply, const QString &path, bool kept, const QString &reason);
    // What the operator reads of an answer that refused a save, or of one that never came.
    static QString refusalReason(QNetworkReply *reply, int statusCode, const QByteArray &body);
    static QString networkFailureReason(QNetworkReply *reply);
    void saveAutobackupFile(const QString &name, const QByteArray &data);

    QNetworkAccessManager *m_networkManager;
    const Clock *m_clock = nullptr;
    QUrl m_address;
    QString m_username;
    QString m_password;
    QString m_locale;
    QString m_downloadFolder;
    ConnectionStatus m_status = Disconnected;
    // Both on the clock's monotonic count.
    std::optional<qint64> m_lastLoginAttempt;
    // When the last login started after a refusal was sent; unlike m_lastLoginAttempt it
    // survives a successful login, so a service that accepts logins but refuses every
    // request is not asked again at once.
    std::optional<qint64> m_lastRefusalLogin;
    int m_refusalLogins = 0;
    QVariant m_network;
    QVariant m_time;
    QVariant m_downloads;
    QVariant m_hardware;
    QVariant m_autobackups;
};
