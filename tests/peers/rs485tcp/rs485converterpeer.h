// An RS485-over-TCP converter for tests: accepts the gateways' connections on loopback,
// reads their "rs485-raw" JSON command lines, records each one, and answers each with a
// JSON line carrying the command's id: the scripted reply of the bus device the frame
// addresses (success true and its bytes), success true and no bytes for a frame that
// waits for no reply, and success false for a request nobody on the bus answers. It can
// go away and come back on the same port, as a converter that is switched off and on.
// Lives in the thread that created it; that thread must run an event loop.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

class QTcpSocket;

class RS485ConverterPeer : public QObject
{
    Q_OBJECT

public:
    explicit RS485ConverterPeer(QObject *parent = nullptr);
    ~RS485ConverterPeer() override;

    // Listens on 127.0.0.1, on the port given (0: any free one); false when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    // Stops listening and drops every connection.
    void shutDown();

    // The bus answers a frame equal to `request` with `reply`.
    void setReply(const QByteArray &request, const QByteArray &reply);
    // Answers no command at all (a converter that hangs).
    void setSilent(bool silent) { m_silent = silent; }
    // Sends a line as is (the line feed included by the caller) to every connection.
    void sendToAll(const QByteArray &bytes);

    // Every command line received, parsed, in order.
    QList<QJsonObject> commands() const { return m_commands; }
    QList<QByteArray> rawLines() const { return m_rawLines; }
    int connectionCount() const;
    // Connections accepted since construction.
    int acceptedCount() const { return m_accepted; }

    static QByteArray bytesOf(const QJsonObject &command);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QJsonObject &command);

    QTcpServer server;
    quint16 m_port = 0;
    bool m_silent = false;
    int m_accepted = 0;
    QList<QPointer<QTcpSocket>> sockets;
    QHash<QByteArray, QByteArray> replies;
    QList<QJsonObject> m_commands;
    QList<QByteArray> m_rawLines;
};
