#include "system/configuratorconnection.h"

#include "storage/atomicfile.h"
#include "storage/clock.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrlQuery>

#include <array>

// Named, not anonymous: the library is built in unity batches.
namespace ConfiguratorDetail {

constexpr char LocalhostAddress[] = "127.0.0.1";
constexpr char DefaultLocale[] = "ru_RU";
constexpr char AuthPath[] = "/auth";
// Bounds the search for a free name beside an earlier download of the same backup.
constexpr int MaxNameVariants = 1000;
// The interface a save was for, kept on its reply until the answer names it.
constexpr char SavedInterfaceProperty[] = "tarvikSavedInterface";
// The longest text of a refusal's body that is shown to the operator.
constexpr qsizetype MaxRefusalText = 200;

// The paths of the saves whose answers the pages wait for; the network ones change the network
// document.
constexpr char InterfacesPath[] = "/interfaces";
constexpr char DnsPath[] = "/dns";
constexpr char GatewayPath[] = "/gateway";
constexpr char AutobackupSettingsPath[] = "/autobackup_settings";

bool isNetworkSave(const QString &path)
{
    return path == QLatin1String(InterfacesPath) || path == QLatin1String(DnsPath)
           || path == QLatin1String(GatewayPath);
}

bool isSave(const QString &path, int operation)
{
    return operation == QNetworkAccessManager::PostOperation
           && (isNetworkSave(path) || path == QLatin1String(AutobackupSettingsPath));
}

// What the device wrote about a refusal: a text member of a JSON answer, or a short plain
// text; empty for an empty body or a page of markup.
QString refusalText(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    QString text;
    if (document.isObject()) {
        const QJsonObject answer = document.object();
        for (const char *key : {"error", "message", "detail", "reason"}) {
            if (answer.value(QLatin1String(key)).isString()) {
                text = answer.value(QLatin1String(key)).toString();
                break;
            }
        }
    } else if (document.isNull() && !body.contains('\0')) {
        text = QString::fromUtf8(body);
        if (text.trimmed().startsWith(u'<'))
            text.clear();
    }
    text = text.simplified();
    if (text.size() > MaxRefusalText)
        text = text.left(MaxRefusalText - 1) + QChar(0x2026);
    return text;
}

struct DocumentRow
{
    const char *resource;
    // The members a document must hold; a second one may be null.
    std::array<const char *, 2> required;
    QVariant ConfiguratorConnection::*document;
    void (ConfiguratorConnection::*changed)();
};

const QRegularExpression &contentDispositionPattern()
{
    static const QRegularExpression pattern(R"(filename[^;=\n]*=((['"]).*?\2|[^;\n]*))");
    return pattern;
}

QString traced(const QVariantMap &body)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(body)).toJson());
}

// A JSON text, or null for an empty one.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

} // namespace ConfiguratorDetail

using namespace ConfiguratorDetail;

// The document table lives in a member-access context: it names private members.
struct ConfiguratorDocuments
{
    static const std::array<DocumentRow, 5> &rows()
    {
        using C = ConfiguratorConnection;
        static const std::array<DocumentRow, 5> table{{
                {"network", {"defaultGateway", nullptr}, &C::m_network, &C::networkChanged},
                {"time", {"time", nullptr}, &C::m_time, &C::timeChanged},
                {"hardware", {"firmware_version", nullptr}, &C::m_hardware, &C::hardwareChanged},
                {"downloads", {"hasWindowsApp", nullptr}, &C::m_downloads, &C::downloadsChanged},
                {"autobackups", {"backups", "settings"}, &C::m_autobackups,
                 &C::autobackupsChanged},
        }};
        return table;
    }
};

ConfiguratorConnection::ConfiguratorConnection(QNetworkAccessManager *networkManager,
                                               const QUrl &address, const QString &username,
                                               const QString &password, const QString &locale,
                                               QObject *parent)
    : QObject(parent)
    , m_networkManager(networkManager)
    , m_address(address)
    , m_username(username)
    , m_password(password)
    , m_locale(locale)
{
    connect(m_networkManager, &QNetworkAccessManager::finished, this,
            &ConfiguratorConnection::onFinished);
    if (!m_address.isEmpty())
        login();
}

ConfiguratorConnection::~ConfiguratorConnection() = default;

ConfiguratorConnection *ConfiguratorConnection::createLocalhost(
        QNetworkAccessManager *networkManager, QObject *parent)
{
    return new ConfiguratorConnection(networkManager, serviceAddress(LocalhostAddress), {}, {},
                                      DefaultLocale, parent);
}

ConfiguratorConnection *ConfiguratorConnection::createRemote(
        QNetworkAccessManager *networkManager, QObject *parent)
{
    return new ConfiguratorConnection(networkManager, {}, {}, {}, DefaultLocale, parent);
}

QUrl ConfiguratorConnection::serviceAddress(const QString &host)
{
    if (host.isEmpty())
        return {};
    QUrl url;
    url.setScheme("http");
    url.setHost(host);
    return url;
}

void ConfiguratorConnection::setServer(const QString &host, const QString &login,
                                       const QString &password)
{
    setUsername(login);
    setPassword(password);
    setAddress(serviceAddress(host));
}

void ConfiguratorConnection::setClock(const Clock *clock)
{
    m_clock = clock;
}

void ConfiguratorConnection::setDownloadFolder(const QString &folder)
{
    m_downloadFolder = folder;
}

QString ConfiguratorConnection::downloadFolder() const
{
    if (!m_downloadFolder.isEmpty())
        return m_downloadFolder;
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString ConfiguratorConnection::host() const
{
    return m_address.host(QUrl::FullyDecoded);
}

void ConfiguratorConnection::setAddress(const QUrl &address)
{
    if (address == m_address)
        return;
    m_address = address;
    // A new service is given its own tries.
    m_refusalLogins = 0;
    emit addressChanged();
    login();
}

void ConfiguratorConnection::setUsername(const QString &username)
{
    if (username == m_username)
        return;
    m_username = username;
    emit usernameChanged();
}

void ConfiguratorConnection::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void ConfiguratorConnection::setLocale(const QString &locale)
{
    if (locale == m_locale)
        return;
    m_locale = locale;
    emit localeChanged();
}

void ConfiguratorConnection::reconnect()
{
    // The user asks again: the refusal count starts over.
    m_refusalLogins = 0;
    login();
}

void ConfiguratorConnection::requestNetwork()
{
    qDebug().noquote() << "ConfigConn: Sending network request";
    get(apiPath("network"));
}

void ConfiguratorConnection::requestTime()
{
    qDebug().noquote() << "ConfigConn: Sending time request";
    get(apiPath("time"));
}

void ConfiguratorConnection::requestHardware()
{
    qDebug().noquote() << "ConfigConn: Sending hardware request";
    get(apiPath("hardware"));
}

void ConfiguratorConnection::requestDownloads()
{
    qDebug().noquote() << "ConfigConn: Sending downloads request";
    get(apiPath("downloads"));
}

void ConfiguratorConnection::requestAutobackups()
{
    qDebug().noquote() << "ConfigConn: Sending autobackups request";
    get(apiPath("autobackups"));
}

void ConfiguratorConnection::saveInterface(const QVariant &ifaceObj)
{
    const QVariantMap body = ifaceObj.toMap();
    // The Wi-Fi key stays out of every trace.
    QVariantMap shown = body;
    shown.remove("psk");
    const QString trace = traced(shown);
    qDebug().noquote() << "ConfigConn: Sending interface POST" << trace;
    QNetworkReply *reply = postJson(InterfacesPath, body, trace.toUtf8());
    reply->setProperty(SavedInterfaceProperty, body.value("ifname").toString());
}

void ConfiguratorConnection::saveDns(const QVariant &dnsObj)
{
    qDebug().noquote() << "ConfigConn: Sending dns POST";
    const QVariantMap body = dnsObj.toMap();
    postJson(DnsPath, body, traced(body).toUtf8());
}

void ConfiguratorConnection::saveGateway(const QVariant &gatewayObj)
{
    qDebug().noquote() << "ConfigConn: Sending gateway POST";
    const QVariantMap body = gatewayObj.toMap();
    postJson(GatewayPath, body, traced(body).toUtf8());
}

void ConfiguratorConnection::saveAutobackupSettings(const QVariant &settingsObj)
{
    qDebug().noquote() << "ConfigConn: Sending autobackup_settings POST";
    const QVariantMap body = settingsObj.toMap();
    postJson(AutobackupSettingsPath, body, traced(body).toUtf8());
}

void ConfiguratorConnection::downloadAutobackup(const QString &name)
{
    qDebug().noquote() << "ConfigConn: Sending autobackup download GET";
    get("/autobackup", {{"name", name}});
}

void ConfiguratorConnection::restoreAutobackup(const QString &name)
{
    qDebug().noquote() << "ConfigConn: Sending autobackup restore POST";
    const QVariantMap body{{"name", name}};
    postJson("/autobackup_restore", body, traced(body).toUtf8());
}

void ConfiguratorConnection::removeAutobackup(const QString &name)
{
    qDebug().noquote() << "ConfigConn: Sending autobackup delete DELETE";
    deleteResource("/autobackup", {{"name", name}});
}

QString ConfiguratorConnection::apiPath(const QString &resource) const
{
    return QStringLiteral("/api/%1/%2").arg(m_locale, resource);
}

QUrl ConfiguratorConnection::makeUrl(const QString &path, const QVariantMap &query) const
{
    QUrl url = m_address;
    url.setPath(path, QUrl::DecodedMode);
    if (!query.isEmpty()) {
        QUrlQuery items;
        for (auto it = query.cbegin(); it != query.cend(); ++it)
            items.addQueryItem(QUrl::toPercentEncoding(it.key()),
                               QUrl::toPercentEncoding(it.value().toString()));
        url.setQuery(items);
    }
    return url;
}

QNetworkRequest ConfiguratorConnection::makeRequest(const QUrl &url, const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setOriginatingObject(this);
    // A redirect is the service's way of asking for a login: it must reach onFinished.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("User-Agent", "Mozilla/5.0");
    request.setRawHeader("Accept", "text/html, application/json; q=0.9");
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(PostContentType));
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    }
    if (QNetworkCookieJar *jar = m_networkManager->cookieJar()) {
        const QList<QNetworkCookie> cookies = jar->cookiesForUrl(url);
        if (!cookies.isEmpty())
            request.setHeader(QNetworkRequest::CookieHeader, QVariant::fromValue(cookies));
    }
    return request;
}

void ConfiguratorConnection::get(const QString &path, const QVariantMap &query)
{
    const QUrl url = makeUrl(path, query);
    const QNetworkRequest request = makeRequest(url, {});
    qDebug().noquote() << "GET" << url.toString();
    m_networkManager->get(request);
}

QNetworkReply *ConfiguratorConnection::post(const QString &path, const QByteArray &body,
                                            const QByteArray &trace)
{
    const QUrl url = makeUrl(path, {});
    const QNetworkRequest request = makeRequest(url, body);
    qDebug().noquote() << "POST" << url.toString() << QString::fromUtf8(trace);
    return m_networkManager->post(request, body);
}

QNetworkReply *ConfiguratorConnection::postJson(const QString &path, const QVariantMap &body,
                                                const QByteArray &trace)
{
    return post(path,
                QJsonDocument(QJsonObject::fromVariantMap(body)).toJson(QJsonDocument::Indented),
                trace);
}

void ConfiguratorConnection::deleteResource(const QString &path, const QVariantMap &query)
{
    const QUrl url = makeUrl(path, query);
    const QNetworkRequest request = makeRequest(url, {});
    qDebug().noquote() << "DELETE" << url.toString();
    m_networkManager->deleteResource(request);
}

qint64 ConfiguratorConnection::monotonicMs() const
{
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    return clock.monotonicMs();
}

bool ConfiguratorConnection::throttled(const std::optional<qint64> &last, qint64 now) const
{
    // Counted on the monotonic clock: the station's clock set back would otherwise hold every
    // login back for the size of the step, and set forward let them all through at once.
    return last && now - *last < (LoginThrottleSeconds + 1) * qint64(1000);
}

void ConfiguratorConnection::login(bool afterRefusal)
{
    const qint64 current = monotonicMs();
    if (afterRefusal) {
        if (throttled(m_lastRefusalLogin, current))
            return;
        m_lastRefusalLogin = current;
        ++m_refusalLogins;
    }

    if (host() == QLatin1String(LocalhostAddress)) {
        qDebug().noquote() << "ConfigConn: Localhost auth";
        requestNetwork();
        return;
    }

    if (throttled(m_lastLoginAttempt, current))
        return;
    m_lastLoginAttempt = current;
    qDebug().noquote() << "ConfigConn: Sending login request";
    setStatus(AuthInProgress);

    QJsonObject body;
    body.insert("login", textOrNull(m_username));
    body.insert("password", textOrNull(m_password));
    // The body carries the password: its trace line leaves it out.
    post(AuthPath, QJsonDocument(body).toJson(QJsonDocument::Indented), {});
}

void ConfiguratorConnection::setStatus(ConnectionStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit connectionStatusChanged();
}

void ConfiguratorConnection::onRefused()
{
    if (m_refusalLogins >= MaxRefusalLogins) {
        if (m_status != AuthFailed)
            qWarning().noquote() << "ConfigConn: Requests still refused after" << m_refusalLogins
                                 << "logins; giving up until reconnect";
        setStatus(AuthFailed);
        return;
    }
    login(true);
}

void ConfiguratorConnection::onFinished(QNetworkReply *reply)
{
    if (reply->request().originatingObject() != this)
        return;

    const QUrl url = reply->url();
    if (url.host(QUrl::FullyDecoded) != host() || url.port(-1) != m_address.port(-1)) {
        qDebug().noquote() << "Ignoring reply from wrong host"
                           << url.host(QUrl::FullyDecoded) + ":" + QString::number(url.port(-1))
                           << m_address.port(-1);
        // The page that sent a save waits for its answer: what the earlier device made of it
        // is no save of the device the page shows now.
        reportSave(reply, url.path(QUrl::FullyDecoded), false,
                   tr("станция подключилась к другому устройству, пока ждала ответа, сохраните ещё раз"));
        reply->deleteLater();
        return;
    }

    const QString path = url.path(QUrl::FullyDecoded);
    const int error = reply->error();
    if (error >= 1 && error <= 199) {
        reply->deleteLater();
        qWarning().noquote() << "ConfigConn:" << url.toString() << error << reply->errorString();
        setStatus(Disconnected);
        m_lastLoginAttempt = {};
        // Told after the status: a page that hears of it sees the device gone already.
        reportSave(reply, path, false, networkFailureReason(reply));
        return;
    }

    const int statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const int operation = reply->operation();
    qDebug().noquote() << "ConfigConn reply" << url.toString() << operation << statusCode;

    if (statusCode != 200 && isSave(path, operation)) {
        const QByteArray body = reply->readAll();
        qWarning().noquote() << "ConfigConn: The device refused the save of" << path << "with"
                             << statusCode;
        reportSave(reply, path, false, refusalReason(reply, statusCode, body));
        // What the device holds now, whatever it took of the refused save; a refusal that asks
        // for a login reads everything once the login is done.
        if (isNetworkSave(path) && statusCode != 403 && statusCode != 302)
            requestNetwork();
    }

    if (statusCode == 403 || statusCode == 302) {
        if (path != QLatin1String(AuthPath)) {
            onRefused();
        } else {
            qWarning().noquote() << "ConfigConn: Wrong login/password";
            setStatus(AuthFailed);
        }
    } else if (statusCode == 200) {
        setStatus(Connected);
        const QByteArray body = reply->readAll();
        if (path == QLatin1String(AuthPath)) {
            completeLogin(body);
        } else {
            // An answered request: the service accepts this connection again.
            m_refusalLogins = 0;
            if (applyDocument(path, body)) {
            } else if (reportSave(reply, path, true, {})) {
                // The device may have taken the values in a form of its own: the page shows
                // what it holds.
                if (isNetworkSave(path))
                    requestNetwork();
            } else if (path == QLatin1String("/autobackup")
                       && reply->operation() == QNetworkAccessManager::GetOperation) {
                saveBackupDownload(reply, body);
            } else if (path == QLatin1String("/autobackup")
                       && reply->operation() == QNetworkAccessManager::DeleteOperation) {
                qDebug().noquote() << "Autobackup DELETE success";
                emit autobackupsRemoveFinished();
            } else if (path == QLatin1String("/autobackup_restore")) {
                qDebug().noquote() << "Autobackup restore POST success";
                emit autobackupsRestoreFinished();
            }
        }
    } else if (statusCode == 404) {
        clearDocument(path);
    }
    reply->deleteLater();
}

bool ConfiguratorConnection::reportSave(QNetworkReply *reply, const QString &path, bool kept,
                                        const QString &reason)
{
    if (!isSave(path, reply->operation()))
        return false;
    if (path == QLatin1String(InterfacesPath)) {
        const QString ifname = reply->property(SavedInterfaceProperty).toString();
        if (kept) {
            qDebug().noquote() << "Interfaces POST success";
            emit interfaceSaveFinished(ifname);
        } else {
            emit interfaceSaveFailed(ifname, reason);
        }
    } else if (path == QLatin1String(GatewayPath)) {
        if (kept) {
            qDebug().noquote() << "Gateway POST success";
            emit gatewaySaveFinished();
        } else {
            emit gatewaySaveFailed(reason);
        }
    } else if (path == QLatin1String(DnsPath)) {
        if (kept) {
            qDebug().noquote() << "DNS POST success";
            emit dnsSaveFinished();
        } else {
            emit dnsSaveFailed(reason);
        }
    } else if (kept) {
        qDebug().noquote() << "Autobackup settings POST success";
        emit autobackupsSettingsSaveFinished();
    } else {
        emit autobackupsSettingsSaveFailed(reason);
    }
    return true;
}

QString ConfiguratorConnection::refusalReason(QNetworkReply *reply, int statusCode,
                                              const QByteArray &body)
{
    if (statusCode == 403 || statusCode == 302)
        return tr("устройство запросило вход заново, сохраните ещё раз");
    const QString text = refusalText(body);
    if (!text.isEmpty())
        return tr("устройство ответило %1: %2").arg(statusCode).arg(text);
    const QString phrase
            = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().simplified();
    return phrase.isEmpty() ? tr("устройство ответило %1").arg(statusCode)
                            : tr("устройство ответило %1 (%2)").arg(statusCode).arg(phrase);
}

QString ConfiguratorConnection::networkFailureReason(QNetworkReply *reply)
{
    return tr("устройство не ответило: %1").arg(reply->errorString());
}

bool ConfiguratorConnection::applyDocument(const QString &path, const QByteArray &body)
{
    for (const DocumentRow &row : ConfiguratorDocuments::rows()) {
        if (path != apiPath(QLatin1String(row.resource)))
            continue;
        const QVariantMap map = QJsonDocument::fromJson(body).object().toVariantMap();
        for (const char *key : row.required) {
            if (key && !map.contains(QLatin1String(key)))
                return true;
        }
        this->*row.document = map;
        emit(this->*row.changed)();
        return true;
    }
    return false;
}

bool ConfiguratorConnection::clearDocument(const QString &path)
{
    for (const DocumentRow &row : ConfiguratorDocuments::rows()) {
        if (path != apiPath(QLatin1String(row.resource)))
            continue;
        this->*row.document = QVariant();
        emit(this->*row.changed)();
        return true;
    }
    return false;
}

void ConfiguratorConnection::completeLogin(const QByteArray &body)
{
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    QNetworkCookie user("user", answer.value("user").toString().toUtf8());
    QNetworkCookie session("session", answer.value("session").toString().toUtf8());
    for (QNetworkCookie *cookie : {&user, &session}) {
        cookie->setDomain(host());
        // Replaces a cookie of the same name, domain and path.
        if (QNetworkCookieJar *jar = m_networkManager->cookieJar())
            jar->insertCookie(*cookie);
    }
    m_lastLoginAttempt = {};
    requestNetwork();
    requestTime();
    requestHardware();
    requestDownloads();
    requestAutobackups();
}

QString ConfiguratorConnection::contentDispositionName(const QString &header)
{
    const QRegularExpressionMatch match = contentDispositionPattern().match(header);
    if (!match.hasMatch())
        return {};
    QString name = match.captured(1);
    const QString quote = match.captured(2);
    if (!quote.isEmpty())
        name.remove(quote);
    return name;
}

QString ConfiguratorConnection::plainBackupName(const QString &name)
{
    // The name comes from the service: only its last component may name a file, and never
    // one that leads out of the download folder.
    QString plain = name;
    const qsizetype cut = std::max(plain.lastIndexOf('/'), plain.lastIndexOf('\\'));
    if (cut >= 0)
        plain = plain.mid(cut + 1);
    plain = plain.trimmed();
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String("..")
        || plain.contains(QChar(0)))
        return QLatin1String(UnknownBackupName);
    return plain;
}

void ConfiguratorConnection::saveBackupDownload(QNetworkReply *reply, const QByteArray &body)
{
    qDebug().noquote() << "Download autobackup GET success, downloading";
    const QString header = QString::fromUtf8(reply->rawHeader("Content-Disposition"));
    const QString name = contentDispositionName(header);
    if (!name.isEmpty())
        qDebug().noquote() << "Autobackup file name:" << name;
    saveAutobackupFile(name, body);
}

void ConfiguratorConnection::saveAutobackupFile(const QString &name, const QByteArray &data)
{
    const QDir folder(downloadFolder());
    const QFileInfo plain(plainBackupName(name));
    QString target = folder.absoluteFilePath(plain.fileName());
    // An earlier download of the same name is kept: the new one gets a numbered name.
    for (int variant = 1; QFileInfo::exists(target); ++variant) {
        if (variant > MaxNameVariants) {
            qWarning().noquote() << "ConfigConn: No free file name for the backup"
                                 << plain.fileName() << "in" << folder.absolutePath();
            emit autobackupFileDownloaded({});
            return;
        }
        const QString suffix = plain.suffix();
        const QString numbered = QStringLiteral("%1 (%2)").arg(plain.completeBaseName()).arg(variant);
        target = folder.absoluteFilePath(suffix.isEmpty() ? numbered : numbered + "." + suffix);
    }

    // Never over a file of that name that appeared since it was looked for.
    AtomicFile::Options options;
    options.replace = false;
    QString reason;
    if (!AtomicFile::write(target, data, &reason, options)) {
        qWarning().noquote() << "ConfigConn: Could not save the backup" << target << ":" << reason;
        emit autobackupFileDownloaded({});
        return;
    }
    emit autobackupFileDownloaded(QFileInfo(target).absoluteFilePath());
}
