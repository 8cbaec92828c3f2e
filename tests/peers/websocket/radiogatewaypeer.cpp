/*
 * Accepts loopback WebSocket clients and plays the gateway for them. The constructor wires this up
 * by signals: a connection joins the client list, its binary messages go to onMessage, and its
 * disconnection removes it. onMessage fills the public counters and records and replies to the
 * sender alone.
 */
#include "radiogatewaypeer.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

RadioGatewayPeer::RadioGatewayPeer(QObject *parent)
    : QObject(parent)
    , server(new QWebSocketServer(QStringLiteral("radio gateway"),
                                  QWebSocketServer::NonSecureMode, this))
{
    // Port 0 lets the system pick a free port, which port() then reports.
    server->listen(QHostAddress::LocalHost, 0);
    connect(server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *client = server->nextPendingConnection()) {
            ++connections;
            // Owned by the peer, so a client still connected when the test ends goes with it.
            client->setParent(this);
            clients.append(client);
            connect(client, &QWebSocket::binaryMessageReceived, this,
                    [this, client](const QByteArray &message) { onMessage(client, message); });
            connect(client, &QWebSocket::disconnected, this, [this, client] {
                clients.removeAll(client);
                client->deleteLater();
            });
        }
    });
}

RadioGatewayPeer::~RadioGatewayPeer()
{
    server->close();
}

quint16 RadioGatewayPeer::port() const
{
    return server->serverPort();
}

QString RadioGatewayPeer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void RadioGatewayPeer::dropClients()
{
    // Closing can run the disconnected handler, which edits clients, so the loop walks a copy.
    const QList<QWebSocket *> open = clients;
    for (QWebSocket *client : open)
        client->close();
}

void RadioGatewayPeer::sendToClients(const QByteArray &message)
{
    for (QWebSocket *client : std::as_const(clients))
        client->sendBinaryMessage(message);
}

void RadioGatewayPeer::onMessage(QWebSocket *client, const QByteArray &message)
{
    if (message.isEmpty())
        return;
    // 09 41 42 yields the payload 41 42; a lone 09 yields an empty one, which is still recorded.
    const QByteArray payload = message.mid(1);
    switch (quint8(message.at(0))) {
    case 0x08:
        ++statusQueries;
        client->sendBinaryMessage(char(0x08) + status);
        break;
    case 0x09:
        frames.append(payload);
        // The frame is already recorded, even when no confirmation goes out.
        if (confirmFrames)
            client->sendBinaryMessage(QByteArray(1, char(0x0a)));
        break;
    case 0x04:
        configs.append(payload);
        break;
    default:
        break;
    }
}
