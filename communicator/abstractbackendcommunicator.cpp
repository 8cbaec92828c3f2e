#include "communicator/abstractbackendcommunicator.h"

#include "communicator/communicatorlogging.h"
#include "model/compressedbody.h"
#include "zmqqt/context.h"
#include "zmqqt/monitor.h"
#include "zmqqt/socket.h"

#include <QDebug>
#include <QHostAddress>
#include <QMetaEnum>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>
#include <chrono>

#include <zmq.hpp>

namespace {

constexpr int IoThreadsPerContext = 4;
// Expiry passes come the shortest remaining time plus this after the last one, but never
// sooner than the shortest nor later than the longest wait.
constexpr qint64 ExpiryMarginMs = 100;
constexpr qint64 LongestExpiryWaitMs = 10000;
constexpr qint64 ShortestExpiryPassMs = 1000;

} // namespace

AbstractBackendCommunicator::AbstractBackendCommunicator(QObject *parent, const Clock &clock)
    : QObject(parent)
    , m_cache(this)
    , m_clock(clock)
{
    m_subscriberContext = std::make_unique<zmqqt::Context>(IoThreadsPerContext);
    m_requestContext = std::make_unique<zmqqt::Context>(IoThreadsPerContext);
    m_expiryTimer.setSingleShot(true);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &AbstractBackendCommunicator::reconnectPass);
    m_pingTimer.setInterval(PingIntervalMs);
    connect(&m_pingTimer, &QTimer::timeout, this, &AbstractBackendCommunicator::pingTick);
    connect(this, &AbstractBackendCommunicator::errorsReceived, this,
            &AbstractBackendCommunicator::logErrors);
    connect(&m_expiryTimer, &QTimer::timeout, this, &AbstractBackendCommunicator::expireRequests,
            Qt::QueuedConnection);
    m_subscriberContext->startPolling();
    m_requestContext->startPolling();
}

AbstractBackendCommunicator::~AbstractBackendCommunicator()
{
    qCDebug(zmqAComm) << "Communicator Destructor";
    // No pause follows: both sockets drop what they still hold as they close (no linger),
    // so nothing is left to go out, and the program's exit waits on this thread.
    disconnectFromServer();
    // The retired sockets still waiting for deletion are children and go with the
    // QObject; their contexts go first and have closed them already.
}

void AbstractBackendCommunicator::setAddress(const QString &address)
{
    const QString trimmed = address.trimmed();
    if (trimmed == m_address)
        return;
    m_address = trimmed;
    emit addressChanged(m_address);
    emit endpointAddressChanged();
}

QString AbstractBackendCommunicator::endpointAddress() const
{
    const auto endpoint = endpoints(m_address);
    // "tcp://" and what the operator reads.
    return endpoint ? endpoint->first.mid(6) : QString();
}

qint64 AbstractBackendCommunicator::connectingMs() const
{
    if (!m_connectingSinceMs)
        return 0;
    return std::max<qint64>(0, m_clock.monotonicMs() - *m_connectingSinceMs);
}

bool AbstractBackendCommunicator::init(const QString &address, const QString &login,
                                       const QString &password)
{
    qCDebug(zmqAComm) << "Init";
    stopReconnect();
    m_requestCounter = 0;
    abortRequests();
    closeRequestSocket();
    closeSubscriber();
    qDebug() << "Initializing connection";
    const bool otherServer = address.trimmed() != m_address;
    m_address = address.trimmed();
    m_login = login;
    m_password = password;
    emit userCredentialsChanged();
    if (otherServer)
        emit endpointAddressChanged();
    setStatus(Connecting);
    // Another server's silence is not this one's: the wait starts anew.
    if (otherServer)
        m_connectingSinceMs = m_clock.monotonicMs();
    if (connectRequestSocket()) {
        auth(m_login, m_password);
        return true;
    }
    emit errorOccured(tr("Некорректный адрес сервера"));
    QMetaObject::invokeMethod(this, &AbstractBackendCommunicator::disconnectFromServer,
                              Qt::QueuedConnection);
    return false;
}

bool AbstractBackendCommunicator::reinit()
{
    qCDebug(zmqAComm) << "Reinit";
    return init(m_address, m_login, m_password);
}

void AbstractBackendCommunicator::reconnect()
{
    QMetaObject::invokeMethod(this, "reinit", Qt::AutoConnection);
}

void AbstractBackendCommunicator::disconnectFromServer()
{
    qCDebug(zmqAComm) << "Disconnect from server";
    stopReconnect();
    setStatus(Disconnected);
    abortRequests();
    closeRequestSocket();
    closeSubscriber();
}

std::optional<std::pair<QString, QString>>
AbstractBackendCommunicator::endpoints(const QString &address) const
{
    const QUrl url = QUrl::fromUserInput(address, QString(), QUrl::DefaultResolution);
    const QString host = hostOf(address);
    if (host.isEmpty())
        return std::nullopt;
    const int port = url.port();
    int request = requestPort();
    int subscriber = subscriberPort();
    if (port >= 0) {
        // The update port follows the request port; 65535 leaves none.
        if (port >= 65535)
            return std::nullopt;
        request = port;
        subscriber = port + 1;
    }
    // ZeroMQ reads an IPv6 address only in brackets.
    const bool ipv6 = QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol;
    const QString endpointHost = ipv6 ? u'[' + host + u']' : host;
    const QString pattern = QStringLiteral("tcp://%1:%2");
    return std::pair{pattern.arg(endpointHost).arg(request),
                     pattern.arg(endpointHost).arg(subscriber)};
}

QString AbstractBackendCommunicator::hostOf(const QString &address)
{
    return QUrl::fromUserInput(address, QString(), QUrl::DefaultResolution)
            .host(QUrl::FullyDecoded);
}

quint16 AbstractBackendCommunicator::requestPort() const
{
    return 23137;
}

quint16 AbstractBackendCommunicator::subscriberPort() const
{
    return 23138;
}

QStringList AbstractBackendCommunicator::subscriptionTopics() const
{
    return {};
}

void AbstractBackendCommunicator::setStatus(int status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (status == Connecting)
        m_connectingSinceMs = m_clock.monotonicMs();
    else
        m_connectingSinceMs.reset();
    // A login the server accepted ends a row of failures.
    if (status == Connected)
        stopReconnect();
    emit statusChanged(Status(status));
    qDebug() << "Status:" << QMetaEnum::fromType<Status>().valueToKey(status);
}

void AbstractBackendCommunicator::setUserGroup(const QString &group)
{
    m_userGroup = group;
    emit userGroupChanged(m_userGroup);
}

void AbstractBackendCommunicator::setServerVersion(const QVersionNumber &version)
{
    if (version == m_serverVersion)
        return;
    m_serverVersion = version;
    emit serverVersionChanged();
}

void AbstractBackendCommunicator::retireSocket(zmqqt::Socket *&socket)
{
    if (!socket)
        return;
    disconnect(socket, nullptr, this, nullptr);
    socket->close();
    socket->deleteLater();
    socket = nullptr;
}

bool AbstractBackendCommunicator::connectRequestSocket()
{
    qCDebug(zmqAComm) << "Connecting REQ socket";
    m_requestMonitor.reset();
    retireSocket(m_requestSocket);
    const auto endpoint = endpoints(m_address);
    try {
        m_requestSocket = new zmqqt::Socket(m_requestContext.get(), ZMQ_DEALER);
        m_requestSocket->setParent(this);
        m_requestSocket->setOption(ZMQ_LINGER, 0);
        m_requestSocket->setOption(ZMQ_IPV6, 1);
        m_requestSocket->setOption(ZMQ_MAXMSGSIZE, MaxFrameBytes);
    } catch (const zmq::error_t &error) {
        qWarning() << "Request socket set-up failed:" << error.what();
        return false;
    }
    connect(m_requestSocket, &zmqqt::Socket::messageReceived, this,
            &AbstractBackendCommunicator::onReplyMessage);
    m_requestMonitor = std::make_unique<zmqqt::Monitor>(m_requestSocket, ZMQ_EVENT_DISCONNECTED);
    connect(m_requestMonitor.get(), &zmqqt::Monitor::eventReceived, this,
            &AbstractBackendCommunicator::onRequestMonitorEvent);
    if (!endpoint || !m_requestSocket->connect(endpoint->first))
        return false;
    qCDebug(zmqAComm) << "Connected REQ socket";
    QMetaObject::invokeMethod(&m_pingTimer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    return true;
}

void AbstractBackendCommunicator::closeRequestSocket()
{
    qCDebug(zmqAComm) << "Disconnecting REQ socket";
    QMetaObject::invokeMethod(&m_pingTimer, &QTimer::stop, Qt::QueuedConnection);
    m_requestMonitor.reset();
    retireSocket(m_requestSocket);
    qCDebug(zmqAComm) << "Disconnected REQ socket";
}

bool AbstractBackendCommunicator::connectSubscriber()
{
    qCDebug(zmqAComm) << "Connecting SUB socket";
    closeSubscriber();
    try {
        m_subscriberSocket = new zmqqt::Socket(m_subscriberContext.get(), ZMQ_SUB);
        m_subscriberSocket->setParent(this);
        m_subscriberSocket->setOption(ZMQ_LINGER, 0);
        m_subscriberSocket->setOption(ZMQ_IMMEDIATE, 1);
        m_subscriberSocket->setOption(ZMQ_IPV6, 1);
        m_subscriberSocket->setOption(ZMQ_HEARTBEAT_IVL, 3000);
        m_subscriberSocket->setOption(ZMQ_HEARTBEAT_TIMEOUT, 10000);
        m_subscriberSocket->setOption(ZMQ_HEARTBEAT_TTL, 0);
        m_subscriberSocket->setOption(ZMQ_MAXMSGSIZE, MaxFrameBytes);
        m_subscriberMonitor =
                std::make_unique<zmqqt::Monitor>(m_subscriberSocket, ZMQ_EVENT_DISCONNECTED);
        connect(m_subscriberMonitor.get(), &zmqqt::Monitor::eventReceived, this,
                &AbstractBackendCommunicator::onMonitorEvent);
        connect(m_subscriberSocket, &zmqqt::Socket::messageReceived, this,
                &AbstractBackendCommunicator::onSubscriptionMessage);
        qCDebug(zmqAComm) << "Subscribing to topics";
        subscribeTopics(subscriptionTopics());
        qCDebug(zmqAComm) << "Subscribed";
    } catch (const zmq::error_t &error) {
        qWarning() << "Subscription socket set-up failed:" << error.what();
        return false;
    }
    const auto endpoint = endpoints(m_address);
    if (!endpoint || !m_subscriberSocket->connect(endpoint->second))
        return false;
    qCDebug(zmqAComm) << "Connected SUB socket";
    return true;
}

void AbstractBackendCommunicator::subscribeTopics(const QStringList &topics)
{
    if (!m_subscriberSocket)
        return;
    for (const QString &topic : std::as_const(m_subscribedTopics))
        m_subscriberSocket->unsubscribe(topic);
    m_subscribedTopics = topics;
    for (const QString &topic : topics)
        m_subscriberSocket->subscribe(topic);
}

void AbstractBackendCommunicator::closeSubscriber()
{
    qCDebug(zmqAComm) << "Disconnecting SUB socket";
    // The monitor stops watching before its socket closes.
    m_subscriberMonitor.reset();
    retireSocket(m_subscriberSocket);
    qCDebug(zmqAComm) << "Disconnected SUB socket";
}

void AbstractBackendCommunicator::onMonitorEvent(quint16 event, quint32 value,
                                                 const QByteArray &address)
{
    if (event == ZMQ_EVENT_DISCONNECTED) {
        qDebug() << "Server disconnected" << address;
        // Queued: the monitor that reports it goes with the connection.
        QMetaObject::invokeMethod(this, &AbstractBackendCommunicator::scheduleReconnect,
                                  Qt::QueuedConnection);
        return;
    }
    qDebug() << "Monitor event" << event << value << address;
}

void AbstractBackendCommunicator::onRequestMonitorEvent(quint16 event, quint32,
                                                        const QByteArray &address)
{
    if (event != ZMQ_EVENT_DISCONNECTED || m_status != Connecting)
        return;
    qDebug() << "Server disconnected during the login" << address;
    // A peer that takes the connection and closes it at once (a wrong port, a proxy whose
    // server is down) would otherwise be logged into again at the speed of connecting.
    QMetaObject::invokeMethod(this, &AbstractBackendCommunicator::scheduleReconnect,
                              Qt::QueuedConnection);
}

QString AbstractBackendCommunicator::errorsText(const std::vector<Model::Result::Error> &errors)
{
    QStringList texts;
    for (const Model::Result::Error &error : errors) {
        const QString text = error.detail.isEmpty() ? error.code : error.detail;
        if (!text.isEmpty() && !texts.contains(text))
            texts.append(text);
    }
    return texts.join(u"; ");
}

int AbstractBackendCommunicator::reconnectWaitFor(int failures)
{
    const qint64 wait = qint64(ReconnectStepMs) * std::max(failures, 1);
    return int(std::min<qint64>(wait, LongestReconnectWaitMs));
}

void AbstractBackendCommunicator::scheduleReconnect()
{
    // A wait that runs is not put off; a connection the operator ended stays ended.
    if (m_reconnectDueMs || m_status == Disconnected)
        return;
    m_reconnectWaitMs = reconnectWaitFor(m_reconnectFailures + 1);
    if (m_reconnectFailures < LongestReconnectWaitMs / ReconnectStepMs)
        ++m_reconnectFailures;
    m_reconnectDueMs = m_clock.monotonicMs() + m_reconnectWaitMs;
    qDebug() << "Connecting again in" << m_reconnectWaitMs << "ms";
    // The connection is over: its requests end now, and no socket keeps retrying meanwhile.
    // A request it carried may or may not have been done: its caller is told so.
    abortRequests(BackendReplyHandler::ConnectionLost);
    closeRequestSocket();
    closeSubscriber();
    setStatus(Connecting);
    m_reconnectTimer.start(m_reconnectWaitMs);
}

void AbstractBackendCommunicator::scheduleReconnectInRow(int failuresInRow)
{
    if (m_reconnectDueMs || m_status == Disconnected)
        return;
    m_reconnectFailures = std::clamp(failuresInRow, 0, LongestReconnectWaitMs / ReconnectStepMs);
    scheduleReconnect();
}

void AbstractBackendCommunicator::reconnectPass()
{
    if (!m_reconnectDueMs)
        return;
    const qint64 left = *m_reconnectDueMs - m_clock.monotonicMs();
    if (left > 0) {
        m_reconnectTimer.start(int(std::min<qint64>(left, LongestReconnectWaitMs)));
        return;
    }
    // The failures in a row go on counting through this attempt; `init` starts afresh.
    const int failures = m_reconnectFailures;
    reinit();
    m_reconnectFailures = failures;
}

void AbstractBackendCommunicator::stopReconnect()
{
    m_reconnectTimer.stop();
    m_reconnectDueMs.reset();
    m_reconnectFailures = 0;
}

zmqqt::SendResult AbstractBackendCommunicator::writeRequest(const QByteArrayList &frames)
{
    return m_requestSocket->sendMultipart(frames, zmqqt::Socket::DontWait);
}

std::shared_ptr<BackendReplyHandler>
AbstractBackendCommunicator::sendMessage(MessageHeader &header, const QByteArray &body,
                                         int timeoutMs, Session session)
{
    const quint64 counter = ++m_requestCounter;
    qCDebug(zmqAComm) << counter << ": New request!";
    // A handler that the registration replaces is released after the mutex: its discard
    // callbacks may send.
    std::shared_ptr<BackendReplyHandler> replaced;
    QMutexLocker locker(&m_requestMutex);
    if (!m_requestSocket || m_aborting || (session == ConnectedSession && m_status != Connected))
        return unsentRequest(timeoutMs, counter);
    qCDebug(zmqAComm) << counter << ": Sending message";
    header.payload += ':' + QByteArray::number(counter);
    const QByteArray &id = header.payload;
    const QByteArrayList frames{QByteArray(), header.toByteArray(), body};
    zmqqt::SendResult result = writeRequest(frames);
    // A queue that stays full (a server that does not read) ends the retries after a second,
    // as a send error.
    for (int retry = 0; result.status == zmqqt::Status::WouldBlock && retry < SendRetries;
         ++retry) {
        qDebug() << "ZMQ failed send with:" << id << "retrying";
        m_clock.sleepFor(std::chrono::milliseconds(SendRetryIntervalMs));
        result = writeRequest(frames);
    }
    if (result.failed()) {
        const QString error = result.status == zmqqt::Status::WouldBlock
                ? QStringLiteral("send queue full for %1 ms")
                          .arg(SendRetries * SendRetryIntervalMs)
                : result.errorText;
        qDebug() << "ZMQ Error:" << error << "With:" << id;
        QMetaObject::invokeMethod(this, &AbstractBackendCommunicator::scheduleReconnect,
                                  Qt::QueuedConnection);
        return unsentRequest(timeoutMs, counter);
    }
    auto handler = std::make_shared<BackendReplyHandler>(id, timeoutMs, counter);
    replaced = registerRequest(handler);
    return handler;
}

std::shared_ptr<BackendReplyHandler> AbstractBackendCommunicator::unsentRequest(int timeoutMs,
                                                                            quint64 counter)
{
    auto handler = std::make_shared<BackendReplyHandler>(QByteArray(), timeoutMs, counter);
    // Later, not now: the caller adds its callbacks after this returns, and a callback run
    // inside the caller's own call would surprise it.
    if (m_unsentRequests.empty())
        QMetaObject::invokeMethod(this, &AbstractBackendCommunicator::releaseUnsent,
                                  Qt::QueuedConnection);
    m_unsentRequests.push_back(handler);
    return handler;
}

void AbstractBackendCommunicator::releaseUnsent()
{
    std::vector<std::shared_ptr<BackendReplyHandler>> released;
    {
        QMutexLocker locker(&m_requestMutex);
        released.swap(m_unsentRequests);
    }
    // Released with the mutex free: a discard callback may send.
    released.clear();
}

std::shared_ptr<BackendReplyHandler>
AbstractBackendCommunicator::registerRequest(const std::shared_ptr<BackendReplyHandler> &handler)
{
    std::shared_ptr<BackendReplyHandler> replaced = m_pendingRequests.take(handler->id());
    m_pendingRequests.insert(handler->id(), handler);
    // The new handler's clock starts at the next pass, on the next turn of the event loop.
    QMetaObject::invokeMethod(this, &AbstractBackendCommunicator::expireRequests,
                              Qt::QueuedConnection);
    return replaced;
}

std::shared_ptr<BackendReplyHandler>
AbstractBackendCommunicator::takePendingRequest(const QByteArray &id)
{
    return m_pendingRequests.take(id);
}

void AbstractBackendCommunicator::expireRequests()
{
    const QDateTime now = m_clock.now().toUTC();
    const qint64 nowMs = m_clock.monotonicMs();
    qint64 shortestWait = LongestExpiryWaitMs;
    // Expired handlers leave the table during the walk and are released after it: their
    // discard callbacks may send, which adds to the table.
    std::vector<std::shared_ptr<BackendReplyHandler>> expired;
    for (auto it = m_pendingRequests.begin(); it != m_pendingRequests.end();) {
        BackendReplyHandler &handler = *it.value();
        if (!handler.isStarted()) {
            handler.setStartTime(now, nowMs);
        } else if (handler.isExpired(nowMs)) {
            qDebug() << "Request" << handler.id() << "with timeout" << handler.timeoutMs()
                     << "and started" << handler.startTime().toString(Qt::ISODateWithMs)
                     << "has expired";
            handler.setDiscardReason(BackendReplyHandler::Timeout);
            expired.push_back(std::move(it.value()));
            it = m_pendingRequests.erase(it);
            continue;
        } else {
            shortestWait = std::min(shortestWait, handler.remainingMs(nowMs));
        }
        ++it;
    }
    m_expiryTimer.start(int(std::max(shortestWait + ExpiryMarginMs, ShortestExpiryPassMs)));
    expired.clear();
}

void AbstractBackendCommunicator::abortRequests(BackendReplyHandler::DiscardReason reason)
{
    qCDebug(zmqAComm) << "Aborting all requests";
    // A discard callback may start another abort (an init of its own): the outer one keeps
    // its flag until it ends.
    const bool wasAborting = m_aborting.exchange(true);
    // Before the discards, whose callbacks read it.
    ++m_connectionsEnded;
    QHash<QByteArray, std::shared_ptr<BackendReplyHandler>> released;
    std::vector<std::shared_ptr<BackendReplyHandler>> unsent;
    {
        QMutexLocker locker(&m_requestMutex);
        released.swap(m_pendingRequests);
        unsent.swap(m_unsentRequests);
    }
    for (const std::shared_ptr<BackendReplyHandler> &handler : std::as_const(released))
        handler->setDiscardReason(reason);
    // Released with the mutex free: a discard callback that sends waits on nothing, and its
    // request, refused while the flag is set, is discarded on the next turn of the loop.
    released.clear();
    unsent.clear();
    qCDebug(zmqAComm) << "Done aborting requests";
    m_aborting = wasAborting;
}

void AbstractBackendCommunicator::pingTick()
{
    if (!m_requestMutex.tryLock())
        return;
    m_requestMutex.unlock();
    ping();
}

std::optional<AbstractBackendCommunicator::ParsedMessage>
AbstractBackendCommunicator::parseMessage(const QByteArrayList &frames)
{
    const auto delimiter = std::find_if(frames.cbegin(), frames.cend(),
                                        [](const QByteArray &frame) { return frame.isEmpty(); });
    if (frames.cend() - delimiter < 3)
        return std::nullopt;
    const std::optional<MessageHeader> header = MessageHeader::fromByteArray(*(delimiter + 1));
    if (!header)
        return std::nullopt;
    ParsedMessage parsed;
    parsed.headerPayload = header->payload;
    parsed.body = *(delimiter + 2);
    if (header->isCompressed()) {
        const char *reason = nullptr;
        if (!CompressedBody::checkedUncompressedSize(parsed.body, MaxUncompressedBytes, &reason)) {
            qWarning() << "Dropped a message from the server:" << reason << "(" << header->payload
                       << ")";
            return std::nullopt;
        }
        parsed.body = qUncompress(parsed.body);
    }
    if (header->isJson())
        parsed.kind = ParsedMessage::Json;
    else if (header->isKeyValue())
        parsed.kind = ParsedMessage::KeyValue;
    return parsed;
}

void AbstractBackendCommunicator::onReplyMessage(const QByteArrayList &frames)
{
    const std::optional<ParsedMessage> parsed = parseMessage(frames);
    if (!parsed)
        return;
    // A reply that its callbacks read off this thread has its errors checked once they have
    // read it: reading it here as well would parse a whole history on the window's thread.
    const auto waiting = m_pendingRequests.constFind(parsed->headerPayload);
    const bool readElsewhere = waiting != m_pendingRequests.cend() && (*waiting)->readsOffThread()
                               && parsed->kind == ParsedMessage::Json;
    if (!readElsewhere)
        handleErrorReply(*parsed);
    const std::shared_ptr<BackendReplyHandler> handler = takePendingRequest(parsed->headerPayload);
    if (!handler)
        return;
    if (parsed->kind == ParsedMessage::Json)
        handler->finishJson(parsed->body);
    else
        handler->finishKeyValue(parsed->body);
}

void AbstractBackendCommunicator::handleErrorReply(const ParsedMessage &)
{ }

void AbstractBackendCommunicator::logErrors(const std::vector<Model::Result::Error> &errors)
{
    for (const Model::Result::Error &error : errors)
        qWarning() << error.code << error.detail << error.uid;
}

namespace {

using Operation = AbstractBackendCommunicator::ChangeOperation;
using Method = JsonAPI::Request::Method;

struct OperationRequest
{
    Operation operation;
    Method method;
    const char16_t *resource;
    bool keyValue = false;
};

// Each operation's request, as JsonBackendCommunicator sends it.
constexpr std::array operationRequests{
        OperationRequest{Operation::AddZones, Method::Post, u"zones"},
        OperationRequest{Operation::ChangeZones, Method::Post, u"zones"},
        OperationRequest{Operation::RemoveZones, Method::Delete, u"zones"},
        OperationRequest{Operation::SetZoneImage, Method::Post, u"zone_image", true},
        OperationRequest{Operation::AddDays, Method::Post, u"schedule_days"},
        OperationRequest{Operation::ChangeDays, Method::Post, u"schedule_days"},
        OperationRequest{Operation::RemoveDays, Method::Delete, u"schedule_days"},
        OperationRequest{Operation::AddButtons, Method::Post, u"buttons"},
        OperationRequest{Operation::ChangeButtons, Method::Post, u"buttons"},
        OperationRequest{Operation::RemoveButtons, Method::Delete, u"buttons"},
        OperationRequest{Operation::ChangeButtonStates, Method::Post, u"button_states"},
        OperationRequest{Operation::AddShopParts, Method::Post, u"shop_parts"},
        OperationRequest{Operation::ChangeShopParts, Method::Post, u"shop_parts"},
        OperationRequest{Operation::RemoveShopParts, Method::Delete, u"shop_parts"},
        OperationRequest{Operation::AddDevices, Method::Post, u"devices"},
        OperationRequest{Operation::ChangeDevices, Method::Post, u"devices"},
        OperationRequest{Operation::RemoveDevices, Method::Delete, u"devices"},
        OperationRequest{Operation::CallDeviceFunction, Method::Post, u"device_function_call"},
        OperationRequest{Operation::AddRouterDevices, Method::Post, u"router_devices"},
        OperationRequest{Operation::ChangeRouterDevices, Method::Post, u"router_devices"},
        OperationRequest{Operation::RemoveRouterDevices, Method::Delete, u"router_devices"},
        OperationRequest{Operation::CallRouterDeviceFunction, Method::Post, u"router_device_function_call"},
        OperationRequest{Operation::RunOneshotBlueprint, Method::Post, u"oneshot_blueprint"},
        OperationRequest{Operation::AddUsers, Method::Post, u"users"},
        OperationRequest{Operation::RemoveUsers, Method::Delete, u"users"},
        OperationRequest{Operation::ChangeUsers, Method::Post, u"users"},
        OperationRequest{Operation::ChangeUsersRoles, Method::Post, u"users"},
        OperationRequest{Operation::SetSystemTime, Method::Post, u"system_time"},
        OperationRequest{Operation::AddImageItem, Method::Post, u"image_items", true},
        OperationRequest{Operation::ChangeImageItems, Method::Post, u"image_items"},
        OperationRequest{Operation::RemoveImageItems, Method::Delete, u"image_items"},
        OperationRequest{Operation::AddIndicators, Method::Post, u"indicators"},
        OperationRequest{Operation::ChangeIndicators, Method::Post, u"indicators"},
        OperationRequest{Operation::RemoveIndicators, Method::Delete, u"indicators"},
        OperationRequest{Operation::AddBlueprints, Method::Post, u"blueprints"},
        OperationRequest{Operation::AddBlueprintsWithDependencies, Method::Post, u"blueprints"},
        OperationRequest{Operation::ChangeBlueprints, Method::Post, u"blueprints"},
        OperationRequest{Operation::RemoveBlueprints, Method::Delete, u"blueprints"},
        OperationRequest{Operation::RestoreBackup, Method::Post, u"system_backup_restore", true},
        OperationRequest{Operation::FactoryReset, Method::Post, u"system_factory_reset"},
        OperationRequest{Operation::SetSettings, Method::Post, u"settings"},
        OperationRequest{Operation::AddView3DBundle, Method::Post, u"view_3d_bundle_archive", true},
        OperationRequest{Operation::ChangeView3DItem, Method::Post, u"view_3d_items"},
        OperationRequest{Operation::RemoveView3DItems, Method::Delete, u"view_3d_items"},
        OperationRequest{Operation::SetPowerOnStatistics, Method::Post, u"power_on_statistics"},
        OperationRequest{Operation::SetModbusMapping, Method::Post, u"modbus_mapping"},
        OperationRequest{Operation::SetBacnetMapping, Method::Post, u"bacnet_mapping"},
        OperationRequest{Operation::AddView3DCameraPoints, Method::Post, u"view_3d_camera_points"},
        OperationRequest{Operation::ChangeView3DCameraPoints, Method::Post, u"view_3d_camera_points"},
        OperationRequest{Operation::RemoveView3DCameraPoints, Method::Delete, u"view_3d_camera_points"},
        OperationRequest{Operation::SetActiveActionProperties, Method::Post, u"active_action_properties"},
};

// A row per operation, in the order of the list.
constexpr bool everyOperationInOrder()
{
    for (size_t i = 0; i < operationRequests.size(); ++i) {
        if (int(operationRequests[i].operation) != int(i))
            return false;
    }
    return true;
}
static_assert(everyOperationInOrder(), "one request per change operation, in the list's order");

} // namespace

AbstractBackendCommunicator::ChangeRequest
AbstractBackendCommunicator::changeRequest(ChangeOperation operation)
{
    const size_t row = size_t(operation);
    if (row >= operationRequests.size())
        return {};
    const OperationRequest &request = operationRequests[row];
    return {request.method, QString::fromUtf16(request.resource), request.keyValue};
}

bool AbstractBackendCommunicator::isChangeRequest(JsonAPI::Request::Method method,
                                                  const QString &resource, bool keyValue)
{
    return std::any_of(operationRequests.cbegin(), operationRequests.cend(),
                       [&](const OperationRequest &request) {
                           return request.keyValue == keyValue
                                   && (keyValue || request.method == method)
                                   && resource == QStringView(request.resource);
                       });
}

bool AbstractBackendCommunicator::isReadingRequest(JsonAPI::Request::Method method,
                                                   const QString &resource, bool keyValue)
{
    if (keyValue)
        return false;
    return method == JsonAPI::Request::Get || resource == QStringView(u"auth")
            || resource == QStringView(u"ping");
}
