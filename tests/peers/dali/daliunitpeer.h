// The far end of the DALI gateway's link: a DALI-over-Ethernet interface unit listening on
// loopback TCP. It reads one JSON object per line and answers as the unit does, with the
// command name, "success" and "data", from a simulated bus of ballasts and DALI-1 light
// sensors that keep their groups, fade, level limits and arc level (IEC 62386-102
// queries). Tests can take the answers over per message, keep it silent, push raw lines
// and stop and restart it on the same port. Lives in the test's thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVariantMap>

#include <functional>
#include <optional>

class DaliUnitPeer : public QObject
{
    Q_OBJECT

public:
    struct Ballast
    {
        int deviceType = 6; // 6 LED gear, 10 a DALI-1 light sensor
        quint16 groups = 0;
        quint8 fade = 0; // fade time in bits 7..4, fade rate in bits 3..0
        quint8 maxLevel = 254;
        quint8 minLevel = 1;
        quint8 physicalMinimum = 1;
        quint8 status = 0;
        quint8 level = 0;
        int lux = 0; // light sensors only
    };

    explicit DaliUnitPeer(QObject *parent = nullptr);
    ~DaliUnitPeer() override;

    // Listens on 127.0.0.1 (port 0: any free one); false when the port is taken.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    // Closes the connection and stops listening, as a unit that is switched off.
    void stop();
    bool isClientConnected() const;
    int connectionCount() const { return m_connections; }

    // Writes the bytes as they are to the connected gateway.
    void sendRaw(const QByteArray &bytes);
    void answer(const QVariantMap &message);

    // Every message received, in order.
    QList<QVariantMap> received;
    // The bus by short address.
    QMap<int, Ballast> bus;
    // Short addresses the automatic address setup reports, in that order.
    QList<int> setupAddresses;
    bool relayOn = false;
    QString clockText = QStringLiteral("2024-01-01 00:00:00");
    // No answers at all while set.
    bool silent = false;
    // Takes over the answer of a message: the answers to send (none for an empty list);
    // nothing leaves the answer to the bus.
    std::function<std::optional<QList<QVariantMap>>(const QVariantMap &)> script;

    // The messages received with that "command", and those "dali-raw" messages whose
    // "data" equals the list.
    QList<QVariantMap> receivedCommands(const QString &command) const;
    int countRaw(const QList<int> &data) const;
    void clearReceived() { received.clear(); }

signals:
    void messageReceived(const QVariantMap &message);
    void clientConnected();

private:
    void onNewConnection();
    void onReadyRead();
    QList<QVariantMap> busAnswers(const QVariantMap &message);
    QVariantMap rawAnswer(int addressByte, int opcode);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    quint16 m_port = 0;
    int m_connections = 0;
};
