/*
 * Turns lines of JSON arriving over TCP into lookups in a table of scripted replies and writes one
 * JSON line back for each lookup. onNewConnection() hooks each accepted socket to onReadyRead(),
 * which logs the line, parses it and hands objects to answer(). Everything runs on the event loop
 * of one thread, so the lists and the table need no lock. A reply must be set before its request
 * arrives, since the lookup happens as the line is read.
 */
#include "rs485converterpeer.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

RS485ConverterPeer::RS485ConverterPeer(QObject *parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &RS485ConverterPeer::onNewConnection);
}

RS485ConverterPeer::~RS485ConverterPeer()
{
    shutDown();
}

bool RS485ConverterPeer::listen(quint16 port)
{
    if (!server.listen(QHostAddress::LocalHost, port))
        return false;
    // With port 0 the system has picked the port. m_port outlives shutDown(), so listen(port())
    // comes back on the same one.
    m_port = server.serverPort();
    return true;
}

void RS485ConverterPeer::shutDown()
{
    server.close();
    for (const QPointer<QTcpSocket> &socket : std::as_const(sockets)) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    sockets.clear();
}

void RS485ConverterPeer::setReply(const QByteArray &request, const QByteArray &reply)
{
    replies.insert(request, reply);
}

void RS485ConverterPeer::sendToAll(const QByteArray &bytes)
{
    for (const QPointer<QTcpSocket> &socket : std::as_const(sockets)) {
        if (socket)
            socket->write(bytes);
    }
}

int RS485ConverterPeer::connectionCount() const
{
    int count = 0;
    // A closed socket stays in the list: its pointer turns null only once deleteLater has run, so
    // the state is checked too.
    for (const QPointer<QTcpSocket> &socket : sockets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            ++count;
    }
    return count;
}

QByteArray RS485ConverterPeer::bytesOf(const QJsonObject &command)
{
    QByteArray bytes;
    // Numbers keep their low eight bits: 255 gives 0xFF and 256 gives 0x00.
    for (const QJsonValue &value : command.value(QStringLiteral("data")).toArray())
        bytes.append(char(value.toInt() & 0xFF));
    return bytes;
}

void RS485ConverterPeer::onNewConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        ++m_accepted;
        sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void RS485ConverterPeer::onReadyRead(QTcpSocket *socket)
{
    // An unfinished line stays in the socket's buffer until its line feed arrives.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        // Logged before parsing, so malformed lines show up here but not in m_commands.
        m_rawLines.append(line);
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (!document.isObject())
            continue;
        m_commands.append(document.object());
        if (!m_silent)
            answer(socket, document.object());
    }
}

void RS485ConverterPeer::answer(QTcpSocket *socket, const QJsonObject &command)
{
    if (command.value(QStringLiteral("command")).toString() != QLatin1String("rs485-raw"))
        return;
    QJsonObject reply{{QStringLiteral("command"), QStringLiteral("rs485-raw")}};
    if (command.contains(QStringLiteral("id")))
        reply.insert(QStringLiteral("id"), command.value(QStringLiteral("id")));
    const auto scripted = replies.constFind(bytesOf(command));
    QJsonArray data;
    bool success = false;
    if (scripted != replies.cend()) {
        // char may be signed; through quint8 the byte 0xFF becomes 255, not -1.
        for (const char byte : *scripted)
            data.append(int(quint8(byte)));
        success = true;
    } else {
        // Nothing on the bus answers; only a frame that waits for nothing succeeds.
        success = command.value(QStringLiteral("timeout")).toInt() == 0;
    }
    reply.insert(QStringLiteral("success"), success);
    reply.insert(QStringLiteral("data"), data);
    socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n');
}
