// The host port of an MRF radio behind a networked gateway that speaks WebSocket (port
// 23100 by default). Each message is one binary message: a command tag byte and its
// payload. A status timer asks the gateway whether its radio is open and reconnects with
// a growing interval while it is not; frames are sent with the "Command" tag and confirmed
// by the gateway; the radio configuration goes as JSON. The socket lives in a thread of
// the port's own; the object and its status timer live in the creator's thread (which must
// run an event loop); sendAndWait and queryGatewayOpen block their caller and must not be
// called from the socket's thread.
#pragma once

#include "hardware/host_devices/hostdevicebase.h"

#include <QAbstractSocket>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>

class QWebSocket;

class NetworkedMRFHostDevice : public HostDeviceBase<MRFRadioConfig>
{
    Q_OBJECT

public:
    enum CommandHeader : quint8 {
        Empty = 0,
        WirelessCommand = 1,
        Receive = 2,
        Raw = 3,
        ConfigWrite = 4,
        Version = 5,
        ConfigRead = 6,
        Promiscuous = 7,
        IsOpen = 8,
        Command = 9,
        SendSuccessfull = 10,
    };
    Q_ENUM(CommandHeader)

    static constexpr quint16 defaultPort = 23100;
    static constexpr int sendWaitMs = 60000;
    static constexpr int statusQueryWaitMs = 1000;
    // A longer message from the gateway closes the connection (a radio frame is a few
    // hundred bytes at most); the link then comes back by the status timer.
    static constexpr qsizetype maximumMessageBytes = 64 * 1024;

    explicit NetworkedMRFHostDevice(const QString &address, QObject *parent = nullptr);
    ~NetworkedMRFHostDevice() override;

    QString name() const override;
    bool isOpen() const override;
    // Sends the frame and waits up to a minute for the gateway's confirmation; true only
    // when it came. Without a connection nothing is sent and false returns at once.
    bool sendAndWait(const PacketData &packet, const MRFRadioConfig &config) override;
    // The gateway takes no queued packets.
    bool enqueue(const PacketData &packet, const MRFRadioConfig &config) override;

    // "ws://" in front unless there; port 23100 when the address names none.
    static QUrl makeUrl(const QString &address);
    QUrl url() const;
    void setAddress(const QString &address);
    void openConnection();
    void closeConnection();
    void requestGatewayState();
    // Asks the gateway and waits up to 1 s for its answer.
    bool queryGatewayOpen();
    // The payload of the next message with this tag, or of the one already held; empty
    // and ok false when none came within timeoutMs.
    QByteArray waitForReply(CommandHeader tag, int timeoutMs, bool *ok = nullptr);

    // Interval of the status timer and whether it runs; the port's own thread only.
    int statusInterval() const { return statusTimer.interval(); }
    bool statusTimerActive() const { return statusTimer.isActive(); }

    // The gateway's radio is open when its status has at least 2 bytes, the first not 0
    // and the second 2.
    static bool statusIsOpen(const QByteArray &status);

signals:
    void postToWebSocketThread(const QByteArray &bytes);
    void messageReceived(NetworkedMRFHostDevice::CommandHeader tag, const QByteArray &data);

public slots:
    void reinit();
    void sendMessage(const QByteArray &bytes);
    void onStatusCheck();

protected:
    void applyConfig() override;

private slots:
    void createSocket();
    void onError(QAbstractSocket::SocketError error);
    void onBinaryReceived(const QByteArray &message);
    void onConnected();
    void onDisconnected();
    void onMessageReceived(NetworkedMRFHostDevice::CommandHeader tag, const QByteArray &data);

private:
    void reopenSocket();
    void startStatusTimer();

    QThread thread;
    QObject threadContext; // lives in thread: runs calls that must happen there
    mutable QMutex urlMutex;
    QUrl m_url; // guarded by urlMutex
    QMutex replyMutex;
    QWaitCondition replyCondition;
    CommandHeader lastTag = Empty; // guarded by replyMutex
    QByteArray lastReply; // guarded by replyMutex
    std::atomic<QWebSocket *> socket{nullptr}; // created and destroyed in thread
    std::atomic<bool> gatewayOpen{false};
    std::atomic<bool> connected{false};
    int statusChecks = 0; // port's own thread only
    QTimer statusTimer;
};

Q_DECLARE_METATYPE(NetworkedMRFHostDevice::CommandHeader)
