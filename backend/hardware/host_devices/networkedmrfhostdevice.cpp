#include "hardware/host_devices/networkedmrfhostdevice.h"

#include "hardware/host_devices/networkedmrfmessage.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace {
constexpr int statusFirstMs = 500;
constexpr int statusSecondMs = 1000;
constexpr int statusLastMs = 10000;
} // namespace

NetworkedMRFHostDevice::NetworkedMRFHostDevice(const QString &address, QObject *parent)
    : HostDeviceBase<MRFRadioConfig>(parent)
{
    qRegisterMetaType<NetworkedMRFHostDevice::CommandHeader>(
            "NetworkedMRFHostDevice::CommandHeader");
    registerHostDeviceMetaTypes();
    thread.setObjectName(u"Networked radio"_s);
    threadContext.moveToThread(&thread);
    connect(&thread, &QThread::started, this, &NetworkedMRFHostDevice::createSocket,
            Qt::DirectConnection);
    connect(&statusTimer, &QTimer::timeout, this, &NetworkedMRFHostDevice::onStatusCheck);
    connect(this, &NetworkedMRFHostDevice::messageReceived, this,
            &NetworkedMRFHostDevice::onMessageReceived, Qt::QueuedConnection);
    m_url = makeUrl(address);
    thread.start(QThread::InheritPriority);
    statusTimer.setInterval(statusFirstMs);
}

NetworkedMRFHostDevice::~NetworkedMRFHostDevice()
{
    statusTimer.stop();
    if (thread.isRunning()) {
        // The socket is closed and deleted in its own thread; its last signals must not
        // reach a port that is being torn down.
        QMetaObject::invokeMethod(
                &threadContext,
                [this] {
                    if (QWebSocket *s = socket.exchange(nullptr)) {
                        s->disconnect(this);
                        s->abort();
                        delete s;
                    }
                },
                Qt::BlockingQueuedConnection);
        thread.quit();
        if (!thread.wait(QDeadlineTimer(4000))) {
            qWarning() << "Networked radio thread did not stop in 4 s";
            thread.wait();
        }
    }
}

QString NetworkedMRFHostDevice::name() const
{
    return u"Networked device (%1)"_s.arg(url().toString());
}

bool NetworkedMRFHostDevice::isOpen() const
{
    return connected && gatewayOpen;
}

QUrl NetworkedMRFHostDevice::makeUrl(const QString &address)
{
    QUrl result(address.startsWith(u"ws://"_s) ? address : u"ws://"_s + address);
    if (result.isValid() && result.port() == -1)
        result.setPort(defaultPort);
    return result;
}

QUrl NetworkedMRFHostDevice::url() const
{
    QMutexLocker locker(&urlMutex);
    return m_url;
}

bool NetworkedMRFHostDevice::statusIsOpen(const QByteArray &status)
{
    return networkedMRFStatusIsOpen(status);
}

bool NetworkedMRFHostDevice::sendAndWait(const PacketData &packet, const MRFRadioConfig &)
{
    // Without a connection no confirmation can come: waiting a minute would only stall
    // the caller, and the frame was not sent.
    if (!connected || !socket.load())
        return false;
    {
        // A confirmation left from an earlier frame must not count for this one.
        QMutexLocker locker(&replyMutex);
        if (lastTag == SendSuccessfull)
            lastTag = Empty;
    }
    sendMessage(char(Command) + packet.data);
    bool ok = false;
    waitForReply(SendSuccessfull, sendWaitMs, &ok);
    if (ok)
        emit packetSent(packet);
    return ok;
}

bool NetworkedMRFHostDevice::enqueue(const PacketData &, const MRFRadioConfig &)
{
    return false;
}

void NetworkedMRFHostDevice::applyConfig()
{
    const QJsonDocument json = QJsonDocument::fromVariant(config().toVariant());
    sendMessage(char(ConfigWrite) + json.toJson(QJsonDocument::Indented));
}

void NetworkedMRFHostDevice::reopenSocket()
{
    // Posted to the socket's thread through an object that lives there from the start, so
    // that a call made before the thread has created its socket is not lost.
    QMetaObject::invokeMethod(
            &threadContext,
            [this] {
                QWebSocket *s = socket.load();
                if (!s)
                    return;
                s->close();
                const QUrl target = url();
                if (target.isValid())
                    s->open(target);
            },
            Qt::QueuedConnection);
}

void NetworkedMRFHostDevice::reinit()
{
    reopenSocket();
}

void NetworkedMRFHostDevice::setAddress(const QString &address)
{
    {
        QMutexLocker locker(&urlMutex);
        m_url = makeUrl(address);
    }
    reopenSocket();
}

void NetworkedMRFHostDevice::openConnection()
{
    QMetaObject::invokeMethod(
            &threadContext,
            [this] {
                QWebSocket *s = socket.load();
                const QUrl target = url();
                if (s && target.isValid())
                    s->open(target);
            },
            Qt::QueuedConnection);
}

void NetworkedMRFHostDevice::closeConnection()
{
    QMetaObject::invokeMethod(
            &threadContext,
            [this] {
                if (QWebSocket *s = socket.load())
                    s->close();
            },
            Qt::QueuedConnection);
}

void NetworkedMRFHostDevice::requestGatewayState()
{
    sendMessage(QByteArray(1, char(IsOpen)));
}

bool NetworkedMRFHostDevice::queryGatewayOpen()
{
    {
        QMutexLocker locker(&replyMutex);
        if (lastTag == IsOpen)
            lastTag = Empty;
    }
    requestGatewayState();
    bool ok = false;
    const QByteArray status = waitForReply(IsOpen, statusQueryWaitMs, &ok);
    return ok && statusIsOpen(status);
}

QByteArray NetworkedMRFHostDevice::waitForReply(CommandHeader tag, int timeoutMs, bool *ok)
{
    QMutexLocker locker(&replyMutex);
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (lastTag == tag) {
            lastTag = Empty;
            if (ok)
                *ok = true;
            return std::exchange(lastReply, {});
        }
        if (deadline.hasExpired() || !replyCondition.wait(&replyMutex, deadline))
            break;
    }
    if (lastTag == tag) {
        lastTag = Empty;
        if (ok)
            *ok = true;
        return std::exchange(lastReply, {});
    }
    if (ok)
        *ok = false;
    return {};
}

void NetworkedMRFHostDevice::sendMessage(const QByteArray &bytes)
{
    if (socket.load() && connected)
        emit postToWebSocketThread(bytes);
}

void NetworkedMRFHostDevice::createSocket()
{
    auto *created = new QWebSocket(QString(), QWebSocketProtocol::Version13);
    created->setMaxAllowedIncomingMessageSize(quint64(maximumMessageBytes));
    created->setMaxAllowedIncomingFrameSize(quint64(maximumMessageBytes));
    connect(created, &QWebSocket::binaryMessageReceived, this,
            &NetworkedMRFHostDevice::onBinaryReceived, Qt::DirectConnection);
    connect(created, &QWebSocket::connected, this, &NetworkedMRFHostDevice::onConnected,
            Qt::DirectConnection);
    connect(created, &QWebSocket::disconnected, this, &NetworkedMRFHostDevice::onDisconnected,
            Qt::DirectConnection);
    connect(created, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &NetworkedMRFHostDevice::onError,
            Qt::DirectConnection);
    connect(this, &NetworkedMRFHostDevice::postToWebSocketThread, created,
            &QWebSocket::sendBinaryMessage, Qt::QueuedConnection);
    delete socket.exchange(created);
}

void NetworkedMRFHostDevice::startStatusTimer()
{
    QMetaObject::invokeMethod(&statusTimer, [this] { statusTimer.start(); },
                              Qt::QueuedConnection);
}

void NetworkedMRFHostDevice::onError(QAbstractSocket::SocketError error)
{
    qWarning() << "Network host device error:" << error;
    emit deviceError(this);
    startStatusTimer();
}

void NetworkedMRFHostDevice::onBinaryReceived(const QByteArray &message)
{
    std::optional<NetworkedMRFMessage> read = readNetworkedMRFMessage(message);
    if (!read)
        return;
    const auto tag = CommandHeader(read->tag);
    const QByteArray payload = std::move(read->payload);
    emit messageReceived(tag, payload);
    QMutexLocker locker(&replyMutex);
    lastTag = tag;
    lastReply = payload;
    replyCondition.wakeAll();
}

void NetworkedMRFHostDevice::onConnected()
{
    connected = true;
    startStatusTimer();
    requestGatewayState();
}

void NetworkedMRFHostDevice::onDisconnected()
{
    if (const QWebSocket *s = socket.load();
        s && s->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData) {
        qCritical().noquote() << name() << "closes the connection: the gateway sent a message"
                              << "longer than" << maximumMessageBytes << "bytes";
    }
    gatewayOpen = false;
    connected = false;
    emit deviceDetached(this);
}

void NetworkedMRFHostDevice::onStatusCheck()
{
    if (connected && gatewayOpen) {
        if (statusChecks > 0) {
            statusChecks = 0;
            statusTimer.setInterval(statusFirstMs);
            statusTimer.stop();
        }
        return;
    }
    if (connected)
        requestGatewayState();
    else
        reopenSocket();

    if (statusChecks == 10)
        statusTimer.setInterval(statusLastMs);
    else if (statusChecks == 3)
        statusTimer.setInterval(statusSecondMs);
    else if (statusChecks == 0)
        statusTimer.setInterval(statusFirstMs);
    ++statusChecks;
}

void NetworkedMRFHostDevice::onMessageReceived(CommandHeader tag, const QByteArray &data)
{
    if (tag != IsOpen)
        return;
    if (statusIsOpen(data)) {
        gatewayOpen = true;
        emit deviceAttached(this);
    } else {
        gatewayOpen = false;
        emit deviceDetached(this);
    }
}
