// A networked radio gateway on 127.0.0.1: answers the status query with its radio state,
// confirms transmitted frames (when told to) and records frames and configurations. Every
// message is one binary WebSocket message, a tag byte and its payload. Lives in the
// thread that created it, which must run an event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QWebSocket;
class QWebSocketServer;

class RadioGatewayPeer : public QObject
{
    Q_OBJECT

public:
    explicit RadioGatewayPeer(QObject *parent = nullptr);
    ~RadioGatewayPeer() override;

    quint16 port() const;
    QString address() const; // "127.0.0.1:<port>"

    // The status bytes sent after the 0x08 tag; 01 02 means the radio is open.
    void setStatus(const QByteArray &value) { status = value; }
    void setConfirmFrames(bool confirm) { confirmFrames = confirm; }
    void dropClients();
    // Sends the bytes as one binary message to every connected client.
    void sendToClients(const QByteArray &message);

    int connections = 0;
    int statusQueries = 0;
    QList<QByteArray> frames;
    QList<QByteArray> configs; // JSON text of each configuration write

private:
    void onMessage(QWebSocket *client, const QByteArray &message);

    QWebSocketServer *server;
    QList<QWebSocket *> clients;
    QByteArray status = QByteArray("\x01\x02", 2);
    bool confirmFrames = true;
};
