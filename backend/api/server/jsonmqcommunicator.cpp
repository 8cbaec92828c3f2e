#include "api/server/jsonmqcommunicator.h"

#include "api/server/qcompressformat.h"
#include "model/compressedbody.h"
#include "model/jsonapirequest.h"
#include "model/jsonapiresponse.h"
#include "model/keyvaluemessage.h"
#include "model/messageheader.h"
#include "zmqqt/context.h"
#include "zmqqt/monitor.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <string>
#include <utility>

#include <zmq.h>

using namespace Qt::StringLiterals;

namespace {

// Malformed messages of one peer are logged at most this often.
constexpr qint64 malformedLogIntervalMs = 60'000;
// Peers remembered for that before the lapsed ones are dropped.
constexpr qsizetype malformedPeersKept = 1024;
// Subscriptions are topic names: nothing near this long.
constexpr qint64 maxSubscriptionBytes = 64 * 1024;
// How long a stop waits for the updates already queued, the last snapshots among them.
constexpr int stopLingerMs = 500;
// JSON bodies up to this size uncompressed are read on the communicator's thread to find the
// quick requests among them; reading one costs a few microseconds. Larger ones are read on
// the pool.
constexpr qsizetype maxQuickBodyBytes = 1024;

QByteArray serialBytes(quint64 serial)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(serial, bytes.data());
    return bytes;
}

// The body's document, or the reply that tells the client it could not be read.
std::optional<ApiReply> readJson(const QByteArray &body, bool compressed, QJsonDocument &document)
{
    QJsonParseError error{};
    document = QJsonDocument::fromJson(compressed ? qUncompress(body) : body, &error);
    if (error.error == QJsonParseError::NoError)
        return std::nullopt;
    return ApiReply{ApiReply::JsonDocument,
                    JsonAPI::Response::error(u"parsing_error"_s, error.errorString()).toJson()};
}

// Reads do not wait for a connection's changes, nor hold them up.
bool isRead(const QJsonDocument &document)
{
    return document.object().value("method"_L1).toString().compare("get"_L1, Qt::CaseInsensitive)
            == 0;
}

// Decided as the dispatcher decides which request needs no session; the whole request is
// only made for a link that may name the login.
bool isLogin(const QJsonDocument &document)
{
    const QJsonObject object = document.object();
    if (!object.value("link"_L1).toString().contains("auth"_L1))
        return false;
    return JsonAPI::Request::fromJson(object).resource == "auth"_L1;
}

// How a body read decides the request's place among its connection's others.
void classify(bool parsed, const QJsonDocument &document, bool &ordered, bool &login)
{
    login = parsed && isLogin(document);
    ordered = login || (parsed && !isRead(document));
}

} // namespace

ApiPortBusyError::ApiPortBusyError(quint16 port)
    : std::runtime_error("port " + std::to_string(port) + " is taken by another program")
    , m_port(port)
{
}

JsonMqCommunicator::JsonMqCommunicator(ApiRequestHandler *handler, quint16 port,
                                       const Settings &settings, QObject *parent,
                                       const Clock &clock)
    : QObject(parent)
    , m_handler(handler)
    , m_port(port)
    , m_settings(settings)
    , m_clock(clock)
    , m_retryBusyPort(settings.retryBusyPort)
{
    m_pool.setObjectName(u"JsonMqCommunicator requests"_s);
    if (settings.requestThreads > 0)
        m_pool.setMaxThreadCount(settings.requestThreads);
    m_bindTimer = new QTimer(this);
    m_bindTimer->setSingleShot(true);
    connect(m_bindTimer, &QTimer::timeout, this, &JsonMqCommunicator::tryBind);
    setupSockets();
    if (!isBound() && !m_retryBusyPort) {
        // The port that was free is let go with the rest, before the destructor would run.
        const quint16 busy = m_busyPort;
        m_requestMonitor.reset();
        m_updateSocket.reset();
        m_requestSocket.reset();
        m_context.reset();
        throw ApiPortBusyError(busy);
    }
    m_retryBusyPort = true;
}

JsonMqCommunicator::~JsonMqCommunicator()
{
    if (m_requestSocket)
        disconnect(m_requestSocket.get(), nullptr, this, nullptr);
    if (m_updateSocket)
        disconnect(m_updateSocket.get(), nullptr, this, nullptr);
    // Their replies are posted to this object and go with it.
    m_pool.waitForDone();
    m_requestMonitor.reset();
    // The subscribers get what was published up to the stop; one that stopped reading holds
    // it up only briefly.
    if (m_updateSocket && m_updateSocket->isValid()) {
        try {
            m_updateSocket->setOption(ZMQ_LINGER, stopLingerMs);
        } catch (const zmq::error_t &failure) {
            qWarning() << "The last updates may not reach the subscribers:" << failure.what();
        }
    }
    m_updateSocket.reset();
    m_requestSocket.reset();
    m_context.reset();
}

void JsonMqCommunicator::setupSockets()
{
    m_bindTimer->stop();
    m_requestMonitor.reset();
    m_requestSocket.reset();
    m_updateSocket.reset();
    auto context = std::make_unique<zmqqt::Context>(4);
    m_context = std::move(context);
    m_connections.clear();
    m_identityByFd.clear();
    {
        QMutexLocker locker(&m_updateMutex);
        m_subscriptions.clear(); // the new socket starts without subscribers
    }
    m_requestBound = false;
    m_updateBound = false;

    m_requestSocket = std::make_unique<zmqqt::Socket>(m_context.get(), ZMQ_ROUTER);
    m_updateSocket = std::make_unique<zmqqt::Socket>(m_context.get(), ZMQ_XPUB);
    m_requestSocket->setReportsOrigin(true);
    connect(m_requestSocket.get(), &zmqqt::Socket::messageReceivedFrom, this,
            &JsonMqCommunicator::onRequestReceived);
    connect(m_updateSocket.get(), &zmqqt::Socket::messageReceived, this,
            &JsonMqCommunicator::onSubscription);
    connect(m_requestSocket.get(), &zmqqt::Socket::batchDelivered, this, [this] {
        if (std::exchange(m_quickRepliesWaiting, false))
            sendReplies();
    });

    m_updateSocket->setOption(ZMQ_XPUB_VERBOSE, 1);
    m_updateSocket->setOption(ZMQ_IPV6, 1);
    m_requestSocket->setOption(ZMQ_IPV6, 1);
    // libzmq refuses a larger frame before it allocates it and drops that connection.
    m_requestSocket->setOption(ZMQ_MAXMSGSIZE, qint64(m_settings.maxFrameBytes));
    m_updateSocket->setOption(ZMQ_MAXMSGSIZE, maxSubscriptionBytes);
    // Stopping the server does not wait for clients that stopped reading.
    m_requestSocket->setOption(ZMQ_LINGER, 0);
    m_updateSocket->setOption(ZMQ_LINGER, 0);
    // Connections come and go under the identities their peers choose; the monitor tells
    // when one ends, so that its session ends and the next one under the same identity
    // starts without one. Only the end is followed: libzmq reports a connection's end before
    // it closes the descriptor, so before the descriptor's next connection can send, but it
    // may report an acceptance after that connection's first messages were read (another
    // I/O thread takes the connection on), which would cut a session that just began.
    m_requestMonitor = std::make_unique<zmqqt::Monitor>(m_requestSocket.get(),
                                                        ZMQ_EVENT_DISCONNECTED);
    connect(m_requestMonitor.get(), &zmqqt::Monitor::eventReceived, this,
            [this](quint16 event, quint32 value, const QByteArray &) {
                onConnectionEvent(event, value);
            });

    m_bindWait = m_settings.firstBindRetry;
    tryBind();
}

void JsonMqCommunicator::tryBind()
{
    const auto endpoint = [this](quint16 port) {
        return u"tcp://%1:%2"_s.arg(m_settings.bindAddress).arg(port);
    };
    m_busyPort = 0;
    if (!m_requestBound) {
        m_requestBound = m_requestSocket->bind(endpoint(requestPort()));
        if (!m_requestBound) {
            qInfo() << "TCP Control port" << requestPort() << "is already in use!";
            m_busyPort = requestPort();
            emit portBusy(requestPort());
        }
    }
    if (!m_updateBound) {
        m_updateBound = m_updateSocket->bind(endpoint(updatePort()));
        if (!m_updateBound) {
            qInfo() << "TCP Update port" << updatePort() << "is already in use!";
            if (m_busyPort == 0)
                m_busyPort = updatePort();
            emit portBusy(updatePort());
        }
    }
    if (isBound()) {
        m_context->startPolling();
        emit bound();
        return;
    }
    if (!m_retryBusyPort)
        return;
    qInfo() << "Waiting" << m_bindWait.count() / 1000.0 << "seconds";
    m_bindTimer->start(m_bindWait);
    m_bindWait = std::min(m_bindWait * 2, m_settings.longestBindRetry);
}

void JsonMqCommunicator::onConnectionEvent(quint16 event, quint32 value)
{
    // The connection on this descriptor has ended: its session with it, and its identity's
    // session key must not be handed to what comes next.
    if (event != ZMQ_EVENT_DISCONNECTED)
        return;
    const int fd = int(value);
    const auto found = m_identityByFd.find(fd);
    if (found == m_identityByFd.end())
        return;
    const auto connection = m_connections.constFind(*found);
    if (connection != m_connections.cend() && connection->fd == fd) {
        m_handler->connectionClosed(connection.key() + serialBytes(connection->serial));
        m_connections.erase(connection);
    }
    m_identityByFd.erase(found);
}

ApiConnection JsonMqCommunicator::connectionOf(const QByteArray &identity,
                                               const zmqqt::Origin &origin)
{
    auto found = m_connections.find(identity);
    if (found == m_connections.end() || found->fd != origin.fd) {
        if (found != m_connections.end())
            m_identityByFd.remove(found->fd);
        const QByteArray previous = m_identityByFd.take(origin.fd);
        if (!previous.isNull() && previous != identity)
            m_connections.remove(previous);
        const quint64 serial = m_nextSerial++;
        found = m_connections.insert(identity, PeerConnection{origin.fd, serial,
                                                              identity + serialBytes(serial),
                                                              origin.peerAddress,
                                                              QString::fromUtf8(origin.peerAddress)});
        m_identityByFd.insert(origin.fd, identity);
    } else if (found->peerAddressBytes != origin.peerAddress) {
        found->peerAddressBytes = origin.peerAddress;
        found->peerAddress = QString::fromUtf8(origin.peerAddress);
    }
    return {identity, found->sessionKey, found->peerAddress};
}

std::optional<qint64> JsonMqCommunicator::checkedUncompressedSize(const QByteArray &body,
                                                                  qint64 limit,
                                                                  const char **reason)
{
    return CompressedBody::checkedUncompressedSize(body, limit, reason);
}

void JsonMqCommunicator::dropMalformed(const QByteArray &peer, const char *reason)
{
    warnAboutPeer(peer, "Dropped a malformed API message from", reason);
}

void JsonMqCommunicator::warnAboutPeer(const QByteArray &peer, const char *warning,
                                       const char *reason)
{
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    // Counted per peer and kind, so that one kind of fault does not hide another.
    const QByteArray key = peer + '\n' + warning;
    qint64 leftOut = 0;
    {
        QMutexLocker locker(&m_warningsMutex);
        auto found = m_peerWarnings.find(key);
        if (found == m_peerWarnings.end() && m_peerWarnings.size() >= malformedPeersKept) {
            m_peerWarnings.removeIf([now](const auto &entry) {
                return now - entry.value().logged >= malformedLogIntervalMs;
            });
            // Past that many peers at once, the newcomers share one entry: their number
            // cannot make the log grow either.
            if (m_peerWarnings.size() >= malformedPeersKept)
                found = m_peerWarnings.find(QByteArray());
        }
        if (found == m_peerWarnings.end()) {
            m_peerWarnings.insert(m_peerWarnings.size() >= malformedPeersKept ? QByteArray()
                                                                              : key,
                                  PeerWarnings{now, 0});
        } else if (now - found->logged < malformedLogIntervalMs) {
            ++found->leftOut;
            return;
        } else {
            leftOut = std::exchange(found->leftOut, 0);
            found->logged = now;
        }
    }
    if (leftOut > 0) {
        qWarning().noquote() << warning << QString::fromUtf8(peer) << "(" << reason << ");"
                             << leftOut << "more from there in the last minute were not logged";
    } else {
        qWarning().noquote() << warning << QString::fromUtf8(peer) << "(" << reason << ")";
    }
}

void JsonMqCommunicator::onRequestReceived(const zmqqt::Frames &frames,
                                           const zmqqt::Origin &origin)
{
    const QByteArray peer = origin.peerAddress.isEmpty()
            ? (frames.isEmpty() ? QByteArray("unknown") : frames.first().toHex())
            : origin.peerAddress;
    qint64 total = 0;
    for (const QByteArray &frame : frames)
        total += frame.size();
    if (total > m_settings.maxMessageBytes)
        return dropMalformed(peer, "message over the size limit");

    const qsizetype delimiter
            = std::find_if(frames.cbegin(), frames.cend(),
                           [](const QByteArray &frame) { return frame.isEmpty(); })
            - frames.cbegin();
    if (delimiter == 0 || delimiter >= frames.size() || frames.size() - delimiter - 1 < 2)
        return dropMalformed(peer, "no delimiter, header and body");
    const std::optional<MessageHeader> header = MessageHeader::fromByteArray(frames[delimiter + 1]);
    if (!header)
        return dropMalformed(peer, "header shorter than two bytes");
    if (header->isCompressed()) {
        const char *reason = nullptr;
        if (!checkedUncompressedSize(frames[delimiter + 2], m_settings.maxUncompressedBytes,
                                     &reason)) {
            return dropMalformed(peer, reason);
        }
    }

    PendingRequest request;
    request.frames = frames;
    request.delimiter = delimiter;
    request.connection = connectionOf(frames.first(), origin);
    request.peer = peer;
    request.bytes = total;
    if (!answerQuickly(request) && !queueRequest(std::move(request)))
        warnAboutPeer(peer, "Dropped an API request from", "too many requests waiting");
}

bool JsonMqCommunicator::answerQuickly(PendingRequest &request)
{
    const MessageHeader header
            = *MessageHeader::fromByteArray(request.frames[request.delimiter + 1]);
    if (!header.isJson())
        return false;
    const QByteArray &body = request.frames[request.delimiter + 2];
    // The size was checked on arrival.
    const qint64 size = header.isCompressed()
            ? CompressedBody::checkedUncompressedSize(body, m_settings.maxUncompressedBytes)
                      .value_or(0)
            : body.size();
    if (size > maxQuickBodyBytes) {
        request.unread = true;
        return false;
    }
    QJsonDocument document;
    std::optional<ApiReply> reply;
    if (!m_lastQuickBody.isNull() && header.isCompressed() == m_lastQuickBodyCompressed
        && body == m_lastQuickBody) {
        document = m_lastQuickDocument;
    } else {
        reply = readJson(body, header.isCompressed(), document);
        if (!reply) {
            m_lastQuickBody = body;
            m_lastQuickBodyCompressed = header.isCompressed();
            m_lastQuickDocument = document;
        }
    }
    if (!reply) {
        request.document = document;
        request.parsed = true;
        classify(true, document, request.ordered, request.login);
        {
            // Answered here, it would overtake the login it was sent after.
            QMutexLocker locker(&m_inboxMutex);
            if (m_readsHeld.contains(request.connection.sessionKey))
                return false;
        }
        reply = m_handler->handleQuickJsonRequest(request.document, request.connection);
        if (!reply)
            return false; // read once: the pool takes the parsed body
    }
    // Quick replies often repeat ("ping" within one second): the last one is compressed once.
    if (reply->kind == ApiReply::JsonDocument && reply->bytes != m_lastQuickReply) {
        m_lastQuickReply = reply->bytes;
        m_lastQuickCompressed = QCompressFormat::compress(reply->bytes, 1);
    }
    postReply(replyFrames(request, header.payload, reply, m_lastQuickCompressed), false);
    m_quickRepliesWaiting = true;
    return true;
}

bool JsonMqCommunicator::queueRequest(PendingRequest &&request)
{
    bool startDrainer = false;
    {
        QMutexLocker locker(&m_inboxMutex);
        // The bounds are checked before the request is kept. A request larger than a byte
        // bound still gets in alone: the frame and message caps bound that one.
        Queued &queued = m_queued[request.connection.sessionKey];
        const auto over = [&request](const Queued &waiting, int count, qint64 bytes) {
            return waiting.count > 0
                    && (waiting.count >= count || waiting.bytes + request.bytes > bytes);
        };
        if (over(queued, m_settings.maxQueuedPerConnection,
                 m_settings.maxQueuedBytesPerConnection)
            || (queued.count > 0
                && over(m_queuedInAll, m_settings.maxQueuedRequests, m_settings.maxQueuedBytes))) {
            if (queued.count == 0)
                m_queued.remove(request.connection.sessionKey);
            return false;
        }
        ++queued.count;
        queued.bytes += request.bytes;
        if (request.unread || request.login)
            ++m_readsHeld[request.connection.sessionKey];
        ++m_queuedInAll.count;
        m_queuedInAll.bytes += request.bytes;
        request.sequence = ++m_nextSequence;
        m_inbox.push_back(std::move(request));
        // A request never waits behind a slow one while the pool has a thread for it.
        if (qsizetype(m_inbox.size()) > m_freeDrainers && m_drainers < m_pool.maxThreadCount()) {
            ++m_drainers;
            ++m_freeDrainers;
            startDrainer = true;
        }
    }
    if (startDrainer)
        m_pool.start([this] { drainRequests(); });
    return true;
}

void JsonMqCommunicator::readBody(PendingRequest &request)
{
    const MessageHeader header
            = *MessageHeader::fromByteArray(request.frames[request.delimiter + 1]);
    request.failure = readJson(request.frames[request.delimiter + 2], header.isCompressed(),
                               request.document);
    request.parsed = !request.failure;
    // One the client cannot have meant gets its error at once.
    classify(request.parsed, request.document, request.ordered, request.login);
    request.unread = false;
}

void JsonMqCommunicator::releaseHeldReads(const QByteArray &sessionKey)
{
    const auto held = m_readsHeld.find(sessionKey);
    if (held != m_readsHeld.end() && --*held <= 0)
        m_readsHeld.erase(held);
}

qsizetype JsonMqCommunicator::takeableLocked(qsizetype limit,
                                             std::deque<PendingRequest>::iterator *oldest)
{
    // Oldest first: a body still to be read, a read, or a change of a connection with no
    // change in hand and no earlier body in reading. A connection's reads wait for its logins
    // and for its bodies in reading, which may be logins. A request counted as taken holds
    // back what it would hold back once in a task's hands.
    QSet<QByteArray> readsWait;
    QSet<QByteArray> changesWait;
    qsizetype found = 0;
    if (oldest)
        *oldest = m_inbox.end();
    for (auto next = m_inbox.begin(); next != m_inbox.end() && found < limit; ++next) {
        const QByteArray &key = next->connection.sessionKey;
        bool takeable = false;
        if (next->unread)
            takeable = !next->reading;
        else if (!next->ordered)
            takeable = !readsWait.contains(key) && !m_loginsInHand.contains(key);
        else
            takeable = !changesWait.contains(key) && !m_busyConnections.contains(key);
        if (takeable && found++ == 0 && oldest)
            *oldest = next;
        if (next->unread) {
            readsWait.insert(key);
            changesWait.insert(key);
        } else if (next->ordered) {
            changesWait.insert(key);
            if (next->login)
                readsWait.insert(key);
        }
    }
    return found;
}

void JsonMqCommunicator::moreDrainersLocked()
{
    const int room = m_pool.maxThreadCount() - m_drainers;
    if (room <= 0)
        return;
    // The free tasks, the caller among them, each take one.
    const qsizetype wanted = takeableLocked(m_freeDrainers + room, nullptr) - m_freeDrainers;
    const int started = int(std::clamp<qsizetype>(wanted, 0, room));
    for (int i = 0; i < started; ++i) {
        ++m_drainers;
        ++m_freeDrainers;
        m_pool.start([this] { drainRequests(); });
    }
}

void JsonMqCommunicator::drainRequests()
{
    QMutexLocker locker(&m_inboxMutex);
    for (;;) {
        // A task that finds only requests held back ends: the task holding each change in
        // hand takes its connection's next one, and the one reading a body or holding a login
        // goes on after it and starts tasks for what that let go.
        std::deque<PendingRequest>::iterator next;
        if (takeableLocked(1, &next) == 0)
            break;
        if (next->unread) {
            next->reading = true;
            PendingRequest read = *next;
            --m_freeDrainers;
            locker.unlock();
            if (m_readingBody)
                m_readingBody();
            readBody(read);
            locker.relock();
            ++m_freeDrainers;
            // Still there: only the task reading a request takes it.
            const auto found = std::find_if(m_inbox.begin(), m_inbox.end(),
                                            [&read](const PendingRequest &waiting) {
                                                return waiting.sequence == read.sequence;
                                            });
            Q_ASSERT(found != m_inbox.end());
            read.reading = false;
            if (!read.login)
                releaseHeldReads(read.connection.sessionKey);
            *found = std::move(read);
            moreDrainersLocked();
            continue;
        }
        const PendingRequest request = std::move(*next);
        m_inbox.erase(next);
        const auto queued = m_queued.find(request.connection.sessionKey);
        if (queued != m_queued.end() && --queued->count == 0)
            m_queued.erase(queued);
        else if (queued != m_queued.end())
            queued->bytes -= request.bytes;
        --m_queuedInAll.count;
        m_queuedInAll.bytes -= request.bytes;
        if (request.ordered)
            m_busyConnections.insert(request.connection.sessionKey);
        if (request.login)
            m_loginsInHand.insert(request.connection.sessionKey);
        --m_freeDrainers;
        locker.unlock();
        processRequest(request);
        locker.relock();
        if (request.ordered)
            m_busyConnections.remove(request.connection.sessionKey);
        if (request.login) {
            m_loginsInHand.remove(request.connection.sessionKey);
            releaseHeldReads(request.connection.sessionKey);
            moreDrainersLocked();
        }
        ++m_freeDrainers;
    }
    --m_freeDrainers;
    --m_drainers;
}

void JsonMqCommunicator::processRequest(const PendingRequest &request)
{
    const zmqqt::Frames &frames = request.frames;
    const qsizetype delimiter = request.delimiter;
    const ApiConnection &connection = request.connection;
    const MessageHeader header = *MessageHeader::fromByteArray(frames[delimiter + 1]);

    // Every JSON body was read before it was taken.
    std::optional<ApiReply> reply = request.failure;
    if (request.parsed) {
        reply = m_handler->handleJsonRequest(request.document, connection);
    } else if (header.isKeyValue()) {
        QByteArray payload = frames[delimiter + 2];
        if (header.isCompressed())
            payload = qUncompress(payload);
        bool complete = true;
        const KeyValueMessage message = KeyValueMessage::fromByteArray(payload, &complete);
        if (!complete)
            warnAboutPeer(request.peer, "A key/value API message was cut short, from",
                          "what was read before the end is used");
        if (const KeyValueMessage::Pair *topic = message.find("topic")) {
            JsonAPI::Entity entity(u"binary_wrapper"_s, QString());
            for (const KeyValueMessage::Pair &pair : message.pairs)
                entity.setAttribute(QString::fromUtf8(pair.first), QVariant(pair.second));
            const JsonAPI::Request request = JsonAPI::Request::makePost(
                    QString::fromUtf8(topic->second), QString(), entity);
            reply = m_handler->handleRequest(request.toVariant(), connection);
        }
    }
    postReply(replyFrames(request, header.payload, reply));
}

zmqqt::Frames JsonMqCommunicator::replyFrames(const PendingRequest &request,
                                              const QByteArray &headerPayload,
                                              const std::optional<ApiReply> &reply,
                                              const QByteArray &compressed)
{
    zmqqt::Frames out = request.frames.first(request.delimiter + 1);
    if (reply) {
        if (reply->kind == ApiReply::KeyValue) {
            out.append(MessageHeader(MessageHeader::KeyValue, headerPayload).toByteArray());
            out.append(reply->bytes);
        } else {
            out.append(MessageHeader(MessageHeader::Json | MessageHeader::Compressed,
                                     headerPayload)
                               .toByteArray());
            out.append(compressed.isNull() ? QCompressFormat::compress(reply->bytes, 1)
                                           : compressed);
        }
    }
    return out;
}

void JsonMqCommunicator::postReply(zmqqt::Frames &&frames, bool wake)
{
    // Replies finished while the communicator's thread is busy go out together with one
    // wake-up of that thread; the quick ones it answers itself in one pass go out at the
    // pass's end, with any the pool finished meanwhile, in the order they were finished.
    {
        QMutexLocker locker(&m_outboxMutex);
        wake = wake && m_outbox.isEmpty();
        m_outbox.append(std::move(frames));
    }
    if (wake)
        QMetaObject::invokeMethod(this, &JsonMqCommunicator::sendReplies, Qt::QueuedConnection);
}

void JsonMqCommunicator::sendReplies()
{
    QList<zmqqt::Frames> replies;
    {
        QMutexLocker locker(&m_outboxMutex);
        replies.swap(m_outbox);
    }
    if (!m_requestSocket || !m_requestSocket->isValid())
        return;
    const QList<zmqqt::SendResult> results
            = m_requestSocket->sendEach(replies, zmqqt::Socket::DontWait);
    for (const zmqqt::SendResult &result : results)
        handleSendResult(result, "reply");
}

void JsonMqCommunicator::handleSendResult(const zmqqt::SendResult &result, const char *what)
{
    // WouldBlock: the peer does not read; its message is lost, as it would be on its way.
    if (result.status != zmqqt::Status::Error)
        return;
    // Only a socket that is gone is rebuilt: the fault of one peer's message must not cut
    // every other client off.
    const bool socketGone = result.errorNumber == ENOTSOCK || result.errorNumber == ETERM;
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    if (socketGone || now - m_sendFailureLogged >= malformedLogIntervalMs) {
        m_sendFailureLogged = now;
        qWarning() << "Sending an API" << what << "failed:" << result.errorNumber
                   << result.errorText;
    }
    if (socketGone)
        QMetaObject::invokeMethod(this, &JsonMqCommunicator::setupSockets, Qt::QueuedConnection);
}

zmqqt::Frames JsonMqCommunicator::updateFrames(const QByteArray &topic,
                                               const QList<QByteArray> &payloads) const
{
    zmqqt::Frames frames{topic, QByteArray(),
                         MessageHeader(MessageHeader::Json | MessageHeader::Compressed, topic)
                                 .toByteArray()};
    for (const QByteArray &payload : payloads)
        frames.append(QCompressFormat::compress(payload, 1));
    return frames;
}

void JsonMqCommunicator::publish(const QString &topic, const QVariant &document)
{
    const QByteArray topicBytes = topic.toUtf8();
    const zmqqt::Frames frames = updateFrames(
            topicBytes, {QJsonDocument::fromVariant(document).toJson(QJsonDocument::Indented)});
    {
        QMutexLocker locker(&m_updateMutex);
        if (!m_cachedTopics.contains(topicBytes))
            storeReplayLocked(topicBytes, {frames, {}});
    }
    QMetaObject::invokeMethod(
            this, [this, frames] { sendUpdate(frames); }, Qt::AutoConnection);
}

void JsonMqCommunicator::publishLazily(const QString &topic, DocumentMaker make)
{
    const QByteArray topicBytes = topic.toUtf8();
    {
        QMutexLocker locker(&m_updateMutex);
        if (!hasSubscriberLocked(topicBytes)) {
            // Nobody would get the update now; whoever subscribes first gets it made.
            if (!m_cachedTopics.contains(topicBytes)) {
                storeReplayLocked(topicBytes, {{}, [this, topicBytes, make = std::move(make)] {
                                                   return updateFrames(
                                                           topicBytes,
                                                           {QJsonDocument::fromVariant(make())
                                                                    .toJson(QJsonDocument::Indented)});
                                               }});
            }
            return;
        }
    }
    publish(topic, make());
}

void JsonMqCommunicator::publishCached(const QByteArray &topic, const QList<QByteArray> &payloads)
{
    const zmqqt::Frames frames = updateFrames(topic, payloads);
    QMutexLocker locker(&m_updateMutex);
    storeReplayLocked(topic, {frames, {}});
}

void JsonMqCommunicator::publishCachedLazily(const QByteArray &topic, PayloadsMaker make)
{
    QMutexLocker locker(&m_updateMutex);
    storeReplayLocked(topic, {{}, [this, topic, make = std::move(make)] {
                                  return updateFrames(topic, make());
                              }});
}

bool JsonMqCommunicator::hasSubscriberLocked(const QByteArray &topic) const
{
    // Subscriptions are prefixes of the topics they receive.
    for (const QByteArray &prefix : m_subscriptions) {
        if (topic.startsWith(prefix))
            return true;
    }
    return false;
}

void JsonMqCommunicator::storeReplayLocked(const QByteArray &topic, Replay &&replay)
{
    replay.generation = ++m_replayGeneration;
    m_replay.insert(topic, std::move(replay));
}

void JsonMqCommunicator::addCachedTopic(const QByteArray &topic, bool remove)
{
    QMutexLocker locker(&m_updateMutex);
    if (remove)
        m_cachedTopics.remove(topic);
    else
        m_cachedTopics.insert(topic);
}

void JsonMqCommunicator::sendUpdate(const zmqqt::Frames &frames)
{
    if (!m_updateSocket || !m_updateSocket->isValid())
        return;
    handleSendResult(m_updateSocket->sendMultipart(frames, zmqqt::Socket::DontWait), "update");
}

void JsonMqCommunicator::onSubscription(const zmqqt::Frames &frames)
{
    if (frames.size() != 1 || frames.first().isEmpty())
        return;
    const QByteArray topic = frames.first().mid(1);
    const bool subscribe = frames.first().at(0) != 0;
    Replay replay;
    {
        QMutexLocker locker(&m_updateMutex);
        if (!subscribe) {
            m_subscriptions.remove(topic);
            return;
        }
        m_subscriptions.insert(topic);
        replay = m_replay.value(topic);
    }
    if (replay.frames.isEmpty() && replay.make) {
        // The first subscriber since the topic last changed: its document is made now, and
        // kept for the next ones unless a newer one came meanwhile.
        replay.frames = replay.make();
        QMutexLocker locker(&m_updateMutex);
        const auto stored = m_replay.find(topic);
        if (stored != m_replay.end() && stored->generation == replay.generation) {
            stored->frames = replay.frames;
            stored->make = {};
        }
    }
    if (!replay.frames.isEmpty())
        sendUpdate(replay.frames);
}
