/*
 * Accepts HTTP connections, gathers bytes per socket until a request is complete, records it and
 * sends one answer. Control runs from onConnection through onData to answer, which tries the
 * scripts first, then the login, the cookies and the documents. An answer on hold is parked as
 * finished bytes in m_held until releaseHeld writes it. The work is driven by socket signals in
 * the owning thread, so the shared containers need no lock.
 */
#include "configuratorpeer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // A status line may carry no reason phrase.
    default: return "";
    }
}

// The login's member must be the text, or null where the text is empty.
bool matches(const QJsonValue &value, const QString &expected)
{
    // With an empty expected text only a JSON null passes: a member that is absent or holds "" is
    // refused.
    return expected.isEmpty() ? value.isNull() : (value.isString() && value.toString() == expected);
}

} // namespace

ConfiguratorPeer::ConfiguratorPeer(const QString &login, const QString &password, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_login(login)
    , m_password(password)
    , m_session("s-4f1c9e")
{
    connect(m_server, &QTcpServer::newConnection, this, &ConfiguratorPeer::onConnection);
}

ConfiguratorPeer::~ConfiguratorPeer() = default;

// Port 0 lets the system choose a free port, so port() is useful only after this has returned
// true.
bool ConfiguratorPeer::start()
{
    // Any IPv4 address, so that 127.0.0.1 (the local service) and other loopback addresses
    // (a remote device) reach the same peer.
    return m_server->listen(QHostAddress::AnyIPv4, 0);
}

quint16 ConfiguratorPeer::port() const
{
    return m_server->serverPort();
}

// The query is left out: "GET /a?x=1" is listed as "GET /a".
QStringList ConfiguratorPeer::lines() const
{
    QStringList result;
    for (const Request &request : requests)
        result.append(QString::fromLatin1(request.method) + ' ' + request.path);
    return result;
}

void ConfiguratorPeer::onConnection()
{
    // One newConnection signal can stand for several waiting clients, so the queue is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffers are keyed by socket pointer; a stale entry could be inherited by a later
            // socket allocated at the same address.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// Runs once per arriving chunk. Until the request is complete it returns early and keeps the
// bytes, and the next chunk parses the headers again from the start.
void ConfiguratorPeer::onData(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    // The target is cut at the question mark before decoding, so an encoded one (%3F) stays in the
    // path: "/a%20b?x=1" gives path "/a b" and query "x=1".
    const qsizetype question = target.indexOf('?');
    request.path = QUrl::fromPercentEncoding(question < 0 ? target : target.left(question));
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a name before the colon are skipped. Only the first colon separates, so
        // "Host: a:80" keeps "a:80"; a repeated header keeps its last value.
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's "\r\n\r\n": with headerEnd 50 and length 10, the request is
    // complete at 64 bytes.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();

    // Recorded before the answer is chosen, so refused and dropped requests are listed too.
    requests.append(request);
    const Answer reply = answer(request);
    if (reply.status == 0) {
        // abort() emits disconnected at once, which removes this socket's entry from m_buffers;
        // the reference `buffer` must not be used from here on.
        socket->abort();
        emit requestReceived();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status)
                     + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                     + "\r\nConnection: close\r\n";
    if (!reply.body.isEmpty())
        out += "Content-Type: application/json\r\n";
    for (const auto &header : reply.headers)
        out += header.first + ": " + header.second + "\r\n";
    out += "\r\n" + reply.body;
    // The answer is already built here, so later changes to scripts or documents do not alter a
    // held one. Status 0 has returned above and is never held.
    if (m_holding.contains(request.method + ' ' + request.path.toUtf8())) {
        m_held.append({QPointer<QTcpSocket>(socket), out});
        emit requestReceived();
        return;
    }
    socket->write(out);
    socket->disconnectFromHost();
    emit requestReceived();
}

// Switching a hold off leaves the answers already held in place; they still need releaseHeld.
void ConfiguratorPeer::holdAnswers(const QByteArray &method, const QString &path, bool hold)
{
    const QByteArray key = method + ' ' + path.toUtf8();
    if (hold)
        m_holding.insert(key);
    else
        m_holding.remove(key);
}

int ConfiguratorPeer::releaseHeld()
{
    int written = 0;
    for (const auto &[socket, out] : std::as_const(m_held)) {
        // The pointer is null once the client's socket has been deleted; such an answer is dropped
        // and not counted.
        if (!socket)
            continue;
        socket->write(out);
        socket->disconnectFromHost();
        ++written;
    }
    m_held.clear();
    return written;
}

bool ConfiguratorPeer::hasSessionCookies(const Request &request) const
{
    // Without a cookie header this yields one empty item, which matches neither cookie. Order and
    // additional cookies do not matter.
    const QList<QByteArray> cookies = request.headers.value("cookie").split(';');
    bool user = false;
    bool session = false;
    for (const QByteArray &cookie : cookies) {
        const QByteArray trimmed = cookie.trimmed();
        user = user || trimmed == "user=" + m_login.toUtf8();
        session = session || trimmed == "session=" + m_session;
    }
    return user && session;
}

ConfiguratorPeer::Answer ConfiguratorPeer::answer(const Request &request)
{
    const auto scripted = m_scripts.constFind(request.method + ' ' + request.path.toUtf8());
    if (scripted != m_scripts.cend())
        return *scripted;

    if (request.method == "POST" && request.path == "/auth") {
        // A body that is not a JSON object becomes an empty object, so both members are missing
        // and the login is refused.
        const QJsonObject login = QJsonDocument::fromJson(request.body).object();
        if (!matches(login.value("login"), m_login) || !matches(login.value("password"), m_password))
            return {403, {}, {}};
        const QJsonObject session{{"user", m_login}, {"session", QString::fromUtf8(m_session)}};
        return {200, QJsonDocument(session).toJson(QJsonDocument::Compact), {}};
    }
    // Comes after "/auth", since a client has no cookies before it logs in, and before the
    // documents, so without cookies even an unknown path gets 403, not 404.
    if (m_loginRequired && !hasSessionCookies(request)) {
        ++refusedForCookies;
        return {403, {}, {}};
    }
    if (request.method == "GET" && m_documents.contains(request.path))
        return {200, m_documents.value(request.path), {}};
    return {404, {}, {}};
}
