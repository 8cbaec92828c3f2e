// The RS485 gateway for a bus behind a networked RS485 converter: one TCP connection to
// the converter, each bus frame sent as one "rs485-raw" JSON command line carrying the
// line settings and the reply wait, and the converter's answer line turned into a
// received packet. The connection is reopened on its own after a pause that grows by
// 300 ms per failed attempt up to 15 s, counted on the gateway's monotonic clock. A 16-bit id,
// unique among the gateways, tells the converter which gateway a command came from.
// QML element "RS485TCPRouterDevice".
//
// Lives in the server instance's thread with its socket and timers; no lock.
#pragma once

#include "devices/uniqueu16handle.h"
#include "hardware/router_devices/rs485/rs485routerdevicebase.h"

#include <QAbstractSocket>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

class RS485TCPRouterDevice : public RS485RouterDeviceBase
{
    Q_OBJECT

public:
    static constexpr quint16 defaultPort = 8887;
    static constexpr int retryStepMs = 300;
    static constexpr int maximumRetries = 50;
    // An answer line longer than this closes the connection: no converter sends one, and
    // the line would otherwise grow without bound.
    static constexpr qint64 maximumLineBytes = 64 * 1024;

    explicit RS485TCPRouterDevice(QObject *parent = nullptr);
    ~RS485TCPRouterDevice() override;

    void configure(const QVariantMap &parameters) override;
    bool isConnected() const override { return m_connected; }
    void transmit(const MRFRouterRequest &request) override;
    QString name() const override;

    // The converter id this gateway holds; nothing when none is free.
    std::optional<quint16> converterId() const;
    // The command line of a packet, without the line feed.
    QByteArray commandLine(const PacketData &packet) const;
    // The wait before the next connection attempt, as last started.
    int currentReconnectDelayMs() const { return m_lastDelayMs; }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    // Trace lines (also on with TARVIK_RS485_TCP_DEBUG set to a non-zero integer).
    void setDebug(bool on) { m_debug = on; }

public slots:
    void reconnect();

private slots:
    void onStateChanged(QAbstractSocket::SocketState state);
    void onDataReadyToRead();

private:
    void connectToConverter();
    void startReconnectWait(int delayMs);
    void onReconnectTick();
    void handleLine(const QByteArray &line);
    // The trace form of a command line: a meter's channel-opening password as zeros.
    QByteArray traceLine(const PacketData &packet, const MRFRouterRequest &request) const;

    QTcpSocket socket;
    // A named child, so that tests can run its turn themselves.
    QTimer reconnectTimer{this};
    std::optional<qint64> reconnectDue; // monotonic ms
    bool m_connected = false;
    QString m_host;
    quint16 m_port = defaultPort;
    bool m_debug = false;
    int retryCount = 0;
    int m_lastDelayMs = 0;
    PacketData inFlightPacket;
    std::optional<UniqueU16Handle> lease;
};

// Registers RS485TCPRouterDevice as the QML type of "tarvik.backend" 1.0. Safe to call
// from any thread and more than once.
void registerRS485TCPRouterQmlType();
