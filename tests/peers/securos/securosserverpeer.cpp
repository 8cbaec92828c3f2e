/*
 * Plays a server with two faces that share one token: a GET with the right Basic credentials
 * obtains it, and a WebSocket client that sends it back joins m_authenticated, the list
 * pushMessage() writes to. start() creates both listeners and stop() deletes them along with the
 * connections, while token, camera states and recorded requests survive for the next start().
 * setCameraState() feeds only the REST answer and pushCameraState() only the WebSocket, so a test
 * that wants both to agree calls both. The thread's event loop drives it all, without locks.
 */
#include "securosserverpeer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

QByteArray peerJson(const QVariantMap &map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

// The object's JSON made `bytes` long by a "padding" member, when it is shorter.
QByteArray paddedJson(QVariantMap map, int bytes)
{
    // The empty member goes in first so that its own name and quotes are counted: {"a":1} grows to
    // 20 bytes with it, so for 50 bytes 30 letters are missing. Each x is one byte of JSON, which
    // makes the result exact.
    map.insert("padding", QString());
    const qsizetype missing = bytes - peerJson(map).size();
    if (missing > 0)
        map.insert("padding", QString(missing, u'x'));
    return peerJson(map);
}

QByteArray httpAnswer(int code, const QByteArray &reason, const QByteArray &body,
                      const QByteArray &extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray::number(code) + ' ' + reason
            + "\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders
            + "\r\n" + body;
}

} // namespace

SecurOSServerPeer::SecurOSServerPeer(const QString &login, const QString &password,
                                     const QString &token, QObject *parent)
    : QObject(parent)
    , m_login(login)
    , m_password(password)
    , m_token(token)
{
}

SecurOSServerPeer::~SecurOSServerPeer()
{
    stop();
}

bool SecurOSServerPeer::start(quint16 httpPort, quint16 wsPort)
{
    stop();
    m_http = new QTcpServer(this);
    m_ws = new QWebSocketServer(QStringLiteral("securos-peer"), QWebSocketServer::NonSecureMode,
                                this);
    if (!m_http->listen(QHostAddress::LocalHost, httpPort)
        || !m_ws->listen(QHostAddress::LocalHost, wsPort)) {
        // If only the first listener got its port, stop() gives it back, so the peer runs with
        // both listeners or with neither.
        stop();
        return false;
    }
    m_httpPort = m_http->serverPort();
    m_wsPort = m_ws->serverPort();
    connect(m_http, &QTcpServer::newConnection, this, &SecurOSServerPeer::onHttpConnection);
    connect(m_ws, &QWebSocketServer::newConnection, this, &SecurOSServerPeer::onWsConnection);
    return true;
}

void SecurOSServerPeer::stop()
{
    for (const QPointer<QWebSocket> &client : std::as_const(m_wsClients)) {
        if (client) {
            client->abort();
            client->deleteLater();
        }
    }
    m_wsClients.clear();
    m_authenticated.clear();
    // abort() emits disconnected at once, and that handler removes the socket from m_httpBuffers;
    // looping over a copy of the keys keeps the removal from disturbing the loop.
    const QList<QTcpSocket *> sockets = m_httpBuffers.keys();
    for (QTcpSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
    m_httpBuffers.clear();
    delete m_http;
    m_http = nullptr;
    if (m_ws)
        m_ws->close();
    delete m_ws;
    m_ws = nullptr;
}

bool SecurOSServerPeer::isRunning() const
{
    return m_http && m_http->isListening();
}

void SecurOSServerPeer::setCameraState(const QString &cameraId, const QString &state)
{
    m_cameraStates.insert(cameraId, state);
}

void SecurOSServerPeer::pushCameraState(const QString &cameraId, bool armed, bool alarmed,
                                        bool attached)
{
    pushMessage({{"type", "state"},
                 {"data", QVariantMap{{"type", "CAM"},
                                      {"id", cameraId},
                                      {"states", QVariantMap{{"armed", armed},
                                                             {"alarmed", alarmed},
                                                             {"attached", attached}}}}}});
}

void SecurOSServerPeer::pushMessage(const QVariantMap &message)
{
    for (const QPointer<QWebSocket> &client : std::as_const(m_authenticated)) {
        if (client)
            client->sendTextMessage(QString::fromUtf8(
                    m_paddedBytes > 0 ? paddedJson(message, m_paddedBytes) : peerJson(message)));
    }
}

int SecurOSServerPeer::authenticatedClients() const
{
    int count = 0;
    // A client that has hung up keeps its entry, which turns null only after deleteLater, hence
    // the state check; the bool adds 0 or 1.
    for (const QPointer<QWebSocket> &client : m_authenticated)
        count += client && client->state() == QAbstractSocket::ConnectedState;
    return count;
}

void SecurOSServerPeer::onHttpConnection()
{
    while (QTcpSocket *socket = m_http->nextPendingConnection()) {
        m_httpBuffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onHttpData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_httpBuffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void SecurOSServerPeer::onHttpData(QTcpSocket *socket)
{
    QByteArray &buffer = m_httpBuffers[socket];
    // A request can arrive in pieces; they collect here until the blank line that ends the
    // headers.
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.remove(0, end + 4);
    // GET /api/v1/ws_auth HTTP/1.1 splits in three, the path second; value() gives an empty part
    // for a malformed line instead of failing.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    QByteArray authorization;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "authorization")
            authorization = line.mid(colon + 1).trimmed();
    }
    const QString path = QString::fromUtf8(requestLine.value(1));
    const QByteArray expected = "Basic " + (m_login + u':' + m_password).toUtf8().toBase64();

    QByteArray answer;
    // The method is judged before the credentials, so a request other than GET gets 405 and lands
    // in neither list.
    if (requestLine.value(0) != "GET") {
        answer = httpAnswer(405, "Method Not Allowed", "{}");
    } else if (authorization != expected) {
        refused.append(path);
        answer = httpAnswer(401, "Unauthorized", R"({"success":false})",
                            "WWW-Authenticate: Basic realm=\"SecurOS\"\r\n");
    } else {
        requests.append(path);
        // The path is matched still encoded, so a slash inside an id does not end it:
        // /api/v1/cameras/a%2Fb/status captures a%2Fb, which decodes to a/b.
        static const QRegularExpression statusPath(
                QStringLiteral("^/api/v1/cameras/([^/]+)/status$"));
        const QRegularExpressionMatch match = statusPath.match(path);
        const QString cameraId = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
        if (path == QLatin1String("/api/v1/ws_auth")) {
            answer = httpAnswer(200, "OK",
                                peerJson({{"success", true},
                                          {"data", QVariantMap{{"token", m_token}}}}));
        } else if (match.hasMatch() && m_cameraStates.contains(cameraId)) {
            const QVariantMap status{{"state", m_cameraStates.value(cameraId)}};
            const QVariantMap document{{"success", true},
                                       {"data", QVariantMap{{"status", status}}}};
            answer = httpAnswer(200, "OK",
                                m_paddedBytes > 0 ? paddedJson(document, m_paddedBytes)
                                                  : peerJson(document));
        } else if (match.hasMatch()) {
            // A well-formed status path with an unscripted camera is answered 200 with success
            // false; 404 is for other paths.
            answer = httpAnswer(200, "OK", R"({"success":false})");
        } else {
            answer = httpAnswer(404, "Not Found", "{}");
        }
    }
    socket->write(answer);
    // The close waits until the answer written above has gone out.
    socket->disconnectFromHost();
}

void SecurOSServerPeer::onWsConnection()
{
    while (QWebSocket *socket = m_ws->nextPendingConnection()) {
        // The server gives the socket away without an owner, so the peer takes it as a child.
        socket->setParent(this);
        m_wsClients.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &message) { onWsMessage(socket, message); });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SecurOSServerPeer::onWsMessage(QWebSocket *socket, const QString &message)
{
    // Recorded before parsing; text that is not a JSON object gives an empty map, whose type
    // matches nothing, and gets no answer.
    wsMessages.append(message);
    const QVariantMap map = QJsonDocument::fromJson(message.toUtf8()).object().toVariantMap();
    const QString type = map.value("type").toString();
    if (type == QLatin1String("auth")) {
        // A message without a token reads as an empty one, so an empty m_token must let nobody in.
        if (map.value("token").toString() == m_token && !m_token.isEmpty()) {
            m_authenticated.append(socket);
            socket->sendTextMessage(QStringLiteral(R"({"type":"auth success"})"));
        } else {
            socket->sendTextMessage(QStringLiteral(R"({"type":"error"})"));
        }
    } else if (type == QLatin1String("get_server_time")) {
        socket->sendTextMessage(QStringLiteral(R"({"type":"server_time","data":0})"));
    }
}
