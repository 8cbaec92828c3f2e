#include "hardware/router_devices/rest/securos/securosrouterdevice.h"

#include "devices/hostdevicescontroller.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

SecurOSRouterDevice::SecurOSRouterDevice(QObject *parent)
    : RouterDeviceBase(parent)
    , m_socket(QString(), QWebSocketProtocol::Version13)
    , m_reconnectTimer(new QTimer(this))
    , m_keepAliveTimer(new QTimer(this))
    , m_log("SecurOS", QtWarningMsg)
{
    if (qEnvironmentVariableIntValue("TARVIK_SECUROS_DEBUG") == 1)
        m_log.setEnabled(QtDebugMsg, true);
    m_socket.setMaxAllowedIncomingMessageSize(quint64(maximumMessageBytes));
    m_socket.setMaxAllowedIncomingFrameSize(quint64(maximumMessageBytes));
}

SecurOSRouterDevice::~SecurOSRouterDevice()
{
    // A closing socket reports its state change; the gateway must not hear it any more.
    m_socket.disconnect(this);
    m_socket.abort();
}

void SecurOSRouterDevice::init(DevicesControllerBase *controller,
                               FaultsController *faultsController,
                               const QVariantMap &persistentValues,
                               const QVariantMap &stateValues, const QUrl &url, const QUuid &uid,
                               const QUuid &zoneUid, int version,
                               const Model::TypedValue &address, const QUuid &radioUid)
{
    // Device::init ignores a second call; so do the connections here.
    const bool first = !m_initialised;
    m_initialised = true;
    RouterDeviceBase::init(controller, faultsController, persistentValues, stateValues, url, uid,
                           zoneUid, version, address, radioUid);
    if (!first)
        return;
    if (HostDevicesController *host = hostDevicesController())
        m_network = host->getNetworkAccessManager();
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &SecurOSRouterDevice::onWsReply,
            Qt::UniqueConnection);
    connect(&m_socket, &QWebSocket::stateChanged, this, &SecurOSRouterDevice::onWsStateChanged,
            Qt::UniqueConnection);
    // TLS errors are reported and never ignored: the connection fails and is retried.
    connect(&m_socket, &QWebSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            qCWarning(m_log).noquote() << m_networkAddress << "TLS" << error.errorString();
    });
    m_reconnectTimer->setSingleShot(true);
    connect(m_reconnectTimer, &QTimer::timeout, this, &SecurOSRouterDevice::connectWebSocket,
            Qt::UniqueConnection);
    m_keepAliveTimer->setInterval(30000);
    connect(m_keepAliveTimer, &QTimer::timeout, this, &SecurOSRouterDevice::sendServerTimeRequest,
            Qt::UniqueConnection);
}

void SecurOSRouterDevice::setNetworkAccessManager(std::shared_ptr<QNetworkAccessManager> manager)
{
    m_network = std::move(manager);
}

void SecurOSRouterDevice::configure(const QVariantMap &params)
{
    if (!m_network) {
        logFault(Model::Fault::FaultConfiguration, 0);
        return;
    }
    m_reconnectAttempts = 0;
    m_reconnectTimer->stop();
    m_networkAddress = params.value(QStringLiteral("networkAddress")).toString();
    m_httpPort = quint16(params.value(QStringLiteral("httpPort")).toUInt());
    m_wsPort = quint16(params.value(QStringLiteral("wsPort")).toUInt());
    m_useHttps = params.value(QStringLiteral("useHttps")).toBool();
    m_login = params.value(QStringLiteral("login")).toString();
    m_password = params.value(QStringLiteral("password")).toString();
    closeWebSocket();
    connectWebSocket();
}

QUrl SecurOSRouterDevice::httpUrl(const QString &path) const
{
    QUrl url;
    url.setScheme(m_useHttps ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_networkAddress);
    url.setPort(m_httpPort);
    // The path comes percent-encoded: a camera id is one segment whatever it holds.
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

QUrl SecurOSRouterDevice::wsUrl() const
{
    QUrl url;
    url.setScheme(m_useHttps ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(m_networkAddress);
    url.setPort(m_wsPort);
    return url;
}

void SecurOSRouterDevice::setBasicAuthorization(QNetworkRequest &request) const
{
    const QByteArray credentials = (m_login + u':' + m_password).toUtf8().toBase64();
    request.setRawHeader("Authorization", "Basic " + credentials);
}

bool SecurOSRouterDevice::canRequest()
{
    if (!m_network || m_networkAddress.isEmpty()) {
        logFault(Model::Fault::FaultConfiguration, 0);
        return false;
    }
    return true;
}

QNetworkReply *SecurOSRouterDevice::get(const QString &path)
{
    QNetworkRequest request(httpUrl(path));
    qCDebug(m_log).noquote() << m_networkAddress << "HTTP_TX>>" << "GET" << request.url();
    setBasicAuthorization(request);
    QNetworkReply *reply = m_network->get(request);
    // Read one byte past the cap at most, so that a longer answer is refused before it is
    // held whole.
    reply->setReadBufferSize(maximumMessageBytes + 1);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply->bytesAvailable() <= maximumMessageBytes)
            return;
        qCWarning(m_log).noquote() << m_networkAddress << "refuses an answer longer than"
                                   << maximumMessageBytes << "bytes to" << reply->url().path();
        reply->abort();
    });
    return reply;
}

void SecurOSRouterDevice::recordReplyError(QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::AuthenticationRequiredError:
        logFault(Model::Fault::FaultAuth, 0);
        break;
    default:
        logFault(Model::Fault::FaultCommunication, 0);
        break;
    }
}

void SecurOSRouterDevice::requestWsAuthToken()
{
    if (m_tokenRequested || !canRequest())
        return;
    m_tokenRequested = true;
    QNetworkReply *reply = get(QStringLiteral("/api/v1/ws_auth"));
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        m_tokenRequested = false;
        onHttpGetWsAuthTokenReply(reply);
        reply->deleteLater();
    });
}

void SecurOSRouterDevice::onHttpGetWsAuthTokenReply(QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        recordReplyError(reply);
        m_wsAuthToken.clear();
        // Without a retry a passing outage of the REST side would leave the gateway dead.
        scheduleReconnect();
        return;
    }
    const SecurOSTokenReply answer = readSecurOSTokenReply(reply->readAll());
    qCDebug(m_log).noquote() << m_networkAddress << "HTTP_RX<<" << answer.traced;
    if (answer.success) {
        m_wsAuthToken = answer.token;
        // An answer without a token would otherwise be requested again at once, forever.
        if (m_wsAuthToken.isEmpty())
            scheduleReconnect();
        else
            connectWebSocket();
    } else {
        logFault(Model::Fault::FaultAuth, 0);
        m_wsAuthToken.clear();
        scheduleReconnect();
    }
}

void SecurOSRouterDevice::requestCameraStatus(const QString &cameraId)
{
    if (!canRequest())
        return;
    QNetworkReply *reply = get(QStringLiteral("/api/v1/cameras/%1/status")
                                       .arg(QString::fromLatin1(QUrl::toPercentEncoding(cameraId))));
    connect(reply, &QNetworkReply::finished, this, [this, reply, cameraId] {
        onHttpGetCamsStatusReply(cameraId, reply);
        reply->deleteLater();
    });
}

void SecurOSRouterDevice::requestAllCameraStatuses()
{
    const QStringList ids = m_cameras.keys();
    for (const QString &id : ids)
        requestCameraStatus(id);
}

void SecurOSRouterDevice::onHttpGetCamsStatusReply(const QString &cameraId, QNetworkReply *reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        recordReplyError(reply);
        return;
    }
    const QByteArray body = reply->readAll();
    qCDebug(m_log).noquote() << m_networkAddress << "HTTP_RX<<" << body;
    const SecurOSCameraStatusReply answer = readSecurOSCameraStatusReply(body);
    const bool success = answer.success;
    const auto found = m_cameras.find(cameraId);
    if (found == m_cameras.end())
        return;
    for (const QUuid &uid : std::as_const(found->devices))
        emit deviceNoResponse(uid, !success);
    if (!success)
        return;
    applyCameraState(answer.state, *found);
    emitCameraStates(*found);
}

bool SecurOSRouterDevice::applyCameraState(const QString &state, RoutedSecurOSCamera &camera)
{
    return applySecurOSCameraState(state, camera);
}

void SecurOSRouterDevice::emitCameraStates(const RoutedSecurOSCamera &camera, const QUuid &only)
{
    const QList<QUuid> uids = only.isNull() ? camera.devices.values() : QList<QUuid>{only};
    for (const QUuid &uid : uids) {
        emit incomingDataChanged(uid, QStringLiteral("armed"), camera.armed);
        emit incomingDataChanged(uid, QStringLiteral("alarmed"), camera.alarmed);
        emit incomingDataChanged(uid, QStringLiteral("attached"), camera.attached);
    }
}

void SecurOSRouterDevice::connectWebSocket()
{
    // An attempt already under way (a token request or an opening socket) goes on.
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    if (m_wsAuthToken.isEmpty())
        requestWsAuthToken();
    else
        m_socket.open(wsUrl());
}

void SecurOSRouterDevice::closeWebSocket()
{
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.close(QWebSocketProtocol::CloseCodeNormal, QString());
    else
        m_socket.abort();
}

void SecurOSRouterDevice::onWsStateChanged(QAbstractSocket::SocketState state)
{
    if (state == QAbstractSocket::ConnectedState) {
        qCDebug(m_log).noquote() << m_networkAddress << "Connected";
        m_reconnectAttempts = 0;
        sendAuth();
        requestAllCameraStatuses();
        sendClearSubscriptions();
        sendSubscribeCameras();
        logFault(Model::Fault::FaultNone, 0);
        updateRouterDisconnected();
    } else if (state == QAbstractSocket::UnconnectedState) {
        m_keepAliveTimer->stop();
        if (m_socket.closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
            qCWarning(m_log).noquote() << m_networkAddress
                                       << "closes the connection: the server sent a message"
                                       << "longer than" << maximumMessageBytes << "bytes";
        }
        logFault(Model::Fault::FaultCommunication, 0);
        qCDebug(m_log).noquote() << m_networkAddress << "Disconnected";
        updateRouterDisconnected();
        scheduleReconnect();
    }
}

void SecurOSRouterDevice::scheduleReconnect()
{
    m_lastReconnectDelayMs = m_reconnectAttempts * 1000;
    m_reconnectTimer->start(m_lastReconnectDelayMs);
    if (m_reconnectAttempts < longestReconnectDelaySeconds)
        ++m_reconnectAttempts;
    emit reconnectScheduled(m_lastReconnectDelayMs);
}

void SecurOSRouterDevice::sendWsMessage(const QVariantMap &message, bool carriesToken)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    ++m_messageId;
    const QByteArray json = securOSCompactJson(message);
    m_socket.sendTextMessage(QString::fromUtf8(json));
    if (carriesToken) {
        QVariantMap traced = message;
        traced.insert(QStringLiteral("token"), securOSTokenMask);
        qCDebug(m_log).noquote() << m_networkAddress << "WS_TX>>" << securOSCompactJson(traced);
    } else {
        qCDebug(m_log).noquote() << m_networkAddress << "WS_TX>>" << json;
    }
}

void SecurOSRouterDevice::sendAuth()
{
    sendWsMessage({{QStringLiteral("type"), QStringLiteral("auth")},
                   {QStringLiteral("token"), m_wsAuthToken}},
                  true);
}

void SecurOSRouterDevice::sendClearSubscriptions()
{
    sendWsMessage({{QStringLiteral("type"), QStringLiteral("subscribe")},
                   {QStringLiteral("id"), m_messageId},
                   {QStringLiteral("data"), QVariantMap{{QStringLiteral("clear"), true}}}});
}

void SecurOSRouterDevice::sendSubscribeCameras()
{
    QVariantList rules;
    QStringList ids = m_cameras.keys();
    ids.sort();
    for (const QString &id : std::as_const(ids)) {
        rules.append(QVariantMap{
                {QStringLiteral("type"), QStringLiteral("CAM")},
                {QStringLiteral("id"), id},
                {QStringLiteral("states"),
                 QStringList{QStringLiteral("attached"), QStringLiteral("armed"),
                             QStringLiteral("alarmed")}},
                {QStringLiteral("action"), QStringLiteral("STATE_CHANGED")},
        });
    }
    sendWsMessage({{QStringLiteral("type"), QStringLiteral("subscribe")},
                   {QStringLiteral("id"), m_messageId},
                   {QStringLiteral("data"), QVariantMap{{QStringLiteral("clear"), false},
                                                        {QStringLiteral("add_rules"), rules}}}});
}

void SecurOSRouterDevice::sendServerTimeRequest()
{
    sendWsMessage({{QStringLiteral("type"), QStringLiteral("get_server_time")}});
}

void SecurOSRouterDevice::onWsReply(const QString &message)
{
    qCDebug(m_log).noquote() << m_networkAddress << "WS_RX<<" << message;
    const SecurOSWsMessage read = readSecurOSWsMessage(message);
    switch (read.kind) {
    case SecurOSWsMessage::Kind::Error:
        m_wsAuthToken.clear();
        closeWebSocket();
        break;
    case SecurOSWsMessage::Kind::CameraState: {
        const auto found = m_cameras.find(read.cameraId);
        if (found == m_cameras.end())
            return;
        found->alarmed = read.alarmed;
        found->armed = read.armed;
        found->attached = read.attached;
        emitCameraStates(*found);
        break;
    }
    case SecurOSWsMessage::Kind::AuthSuccess:
        m_keepAliveTimer->start();
        break;
    case SecurOSWsMessage::Kind::Other:
        break;
    }
}

void SecurOSRouterDevice::attachDevice(int, const Model::DeviceDescriptor &device)
{
    const QString cameraId = device.address.toString();
    if (cameraId.isEmpty()) {
        emit deviceInvalidConfiguration(device.uid, true);
        return;
    }
    emit deviceInvalidConfiguration(device.uid, false);
    const auto found = m_cameras.find(cameraId);
    if (found != m_cameras.end()) {
        found->devices.insert(device.uid);
        emitCameraStates(*found, device.uid);
    } else {
        RoutedSecurOSCamera camera;
        camera.id = cameraId;
        camera.devices.insert(device.uid);
        m_cameras.insert(cameraId, camera);
        requestCameraStatus(cameraId);
        sendClearSubscriptions();
        sendSubscribeCameras();
    }
    updateRouterDisconnected();
}

void SecurOSRouterDevice::detachDevice(const QUuid &uid)
{
    for (auto it = m_cameras.begin(); it != m_cameras.end();) {
        it->devices.remove(uid);
        if (it->devices.isEmpty())
            it = m_cameras.erase(it);
        else
            ++it;
    }
}

void SecurOSRouterDevice::updateRouterDisconnected()
{
    const bool disconnected = getCurrentFaultCode() != Model::Fault::FaultNone;
    for (const RoutedSecurOSCamera &camera : std::as_const(m_cameras)) {
        for (const QUuid &uid : camera.devices)
            emit deviceRouterDisconnected(uid, disconnected);
    }
}
