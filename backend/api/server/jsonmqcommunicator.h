// The network face of one server instance's JSON API: a ROUTER socket on the request port,
// where clients send requests and get replies, and an XPUB socket on the next port, where
// updates are published under topic names and a new subscriber gets a topic's last message
// at once. Requests run as tasks on the communicator's own pool; their replies come back to
// the communicator's thread, the only one that touches the sockets.
// Lives in the server instance's thread, which needs an event loop. `publish` and
// `publishCached` may be called from any thread.
#pragma once

#include "api/server/apirequesthandler.h"
#include "storage/clock.h"
#include "zmqqt/result.h"
#include "zmqqt/socket.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zmqqt {
class Context;
class Monitor;
}
class QTimer;

struct JsonMqSettings
{
    // The interface both ports bind on: "*" for every interface (the stand-alone server),
    // "127.0.0.1" for the instances embedded in the client.
    QString bindAddress = QStringLiteral("127.0.0.1");
    // Largest frame a client may send; libzmq drops the connection of a peer that tries more.
    qint64 maxFrameBytes = qint64(512) << 20;
    // Largest request, all frames together.
    qint64 maxMessageBytes = qint64(512) << 20;
    // Largest size a compressed body may declare for its uncompressed form.
    qint64 maxUncompressedBytes = qint64(512) << 20;
    // False: a taken port is not waited for, and the constructor throws `ApiPortBusyError`.
    // An instance embedded in the client must not wait: whatever holds its port would
    // answer the client's connection to it in its place.
    bool retryBusyPort = true;
    // Binding retries wait this long at first, twice as long each time, up to the longest.
    std::chrono::milliseconds firstBindRetry{1000};
    std::chrono::milliseconds longestBindRetry{128000};
    // Threads of the request pool; 0 for one per logical processor.
    int requestThreads = 0;
    // Requests waiting for the pool, of one connection and of all together (their frames'
    // bytes and their number). Past a bound a request is dropped with a warning, so that a
    // peer sending faster than it is served cannot grow the server's memory; a connection
    // with nothing waiting always gets one request in, so the others are still answered.
    int maxQueuedPerConnection = 1000;
    qint64 maxQueuedBytesPerConnection = qint64(64) << 20;
    int maxQueuedRequests = 10000;
    qint64 maxQueuedBytes = qint64(256) << 20;
};

// A port of the API was taken, and the communicator was not to wait for it.
class ApiPortBusyError : public std::runtime_error
{
public:
    explicit ApiPortBusyError(quint16 port);
    quint16 port() const { return m_port; }

private:
    quint16 m_port;
};

class JsonMqCommunicator : public QObject
{
    Q_OBJECT

public:
    using Settings = JsonMqSettings;

    // Starts binding at once and returns without waiting for it: a busy port is logged,
    // reported by `portBusy` and retried in the background (or, without retries, thrown as
    // `ApiPortBusyError`). `handler` must outlive the communicator. `port` is the request
    // port; updates go out on the next one.
    JsonMqCommunicator(ApiRequestHandler *handler, quint16 port, const Settings &settings = {},
                       QObject *parent = nullptr, const Clock &clock = Clock::system());
    // Waits for the requests in progress.
    ~JsonMqCommunicator() override;

    quint16 requestPort() const { return m_port; }
    quint16 updatePort() const { return quint16(m_port + 1); }
    bool isBound() const { return m_requestBound && m_updateBound; }

    // Sends the document to the topic's subscribers and keeps it for later subscribers
    // (unless the topic's replay comes from `publishCached`).
    void publish(const QString &topic, const QVariant &document);
    // As `publish`, but the document is made only when someone is there to get it: at once
    // while the topic has a subscriber, otherwise when its first subscriber comes (a later
    // call replaces a document not yet made). `make` runs on the communicator's thread or the
    // caller's and must not rely on either.
    using DocumentMaker = std::function<QVariant()>;
    void publishLazily(const QString &topic, DocumentMaker make);
    // The message a later subscriber of the topic gets: one payload frame per JSON text.
    void publishCached(const QByteArray &topic, const QList<QByteArray> &payloads);
    // As `publishCached`, with the texts made when the first subscriber comes.
    using PayloadsMaker = std::function<QList<QByteArray>()>;
    void publishCachedLazily(const QByteArray &topic, PayloadsMaker make);
    // Called before publishing starts.
    void addCachedTopic(const QByteArray &topic, bool remove = false);

    // The uncompressed form of a qCompress body, or nothing when its declared size exceeds
    // `limit` or could not come from a body of this length; `reason` says which.
    static std::optional<qint64> checkedUncompressedSize(const QByteArray &body, qint64 limit,
                                                         const char **reason = nullptr);

signals:
    void bound();
    // A port was found taken; the communicator keeps trying.
    void portBusy(quint16 port);

public slots:
    // Builds the context and both sockets anew and binds them.
    void setupSockets();

private:
    // The tests hand it messages from connections they choose.
    friend class TestJsonMqCommunicator;

    struct PeerConnection
    {
        int fd = -1;
        quint64 serial = 0;
        // Made once per connection, not per request.
        QByteArray sessionKey;
        QByteArray peerAddressBytes;
        QString peerAddress;
    };

    void tryBind();
    void onRequestReceived(const zmqqt::Frames &frames, const zmqqt::Origin &origin);
    void onSubscription(const zmqqt::Frames &frames);
    void onConnectionEvent(quint16 event, quint32 value);
    ApiConnection connectionOf(const QByteArray &identity, const zmqqt::Origin &origin);
    struct PendingRequest
    {
        zmqqt::Frames frames;
        qsizetype delimiter = 0;
        ApiConnection connection;
        QByteArray peer; // as the warnings name it
        // The body when it was read already as JSON.
        QJsonDocument document;
        bool parsed = false;
        // The reply when reading the body failed.
        std::optional<ApiReply> failure;
        // Taken after the connection's earlier ordered requests; reads ("GET") are not, so
        // that a client's look-ups need not wait behind its long changes. Decided from the
        // body's method, whatever its encoding.
        bool ordered = true;
        // A JSON body too large to be read on the communicator's thread: a pool task reads
        // it before it is taken, and until then the connection's later changes wait for it.
        bool unread = false;
        bool reading = false;
        // A login ("auth"): the connection's later requests, reads too, wait until it is done,
        // since without its session they would be refused.
        bool login = false;
        quint64 sequence = 0;
        // The request's frames together, as the inbox's bounds count it.
        qint64 bytes = 0;
    };
    // Reads a JSON body (uncompressing it first) and decides its order.
    static void readBody(PendingRequest &request);

    // Small JSON requests are read on the communicator's thread, and those the handler calls
    // quick are answered there; true when the request was answered.
    bool answerQuickly(PendingRequest &request);
    // False when the request is over a bound of the inbox and dropped.
    bool queueRequest(PendingRequest &&request);
    // One of the connection's requests that held its reads back is read or done; under the
    // inbox mutex.
    void releaseHeldReads(const QByteArray &sessionKey);
    // Under the inbox mutex: how many of the waiting requests may be taken now, up to `limit`,
    // and where the oldest of them is (the inbox's end when none may go).
    qsizetype takeableLocked(qsizetype limit, std::deque<PendingRequest>::iterator *oldest);
    // Under the inbox mutex, by a task that read a body or finished a login and will look for
    // its next request: what that let go may be more than the free tasks take, and tasks are
    // started for the rest, as far as the pool has threads.
    void moreDrainersLocked();
    void drainRequests();
    void processRequest(const PendingRequest &request);
    // The reply frames: the routing frames, then header and body unless there is no reply.
    // `compressed` is the JSON body's compressed form when the caller has it already.
    static zmqqt::Frames replyFrames(const PendingRequest &request,
                                     const QByteArray &headerPayload,
                                     const std::optional<ApiReply> &reply,
                                     const QByteArray &compressed = {});
    // `wake` false: the caller is the communicator's thread in a pass of the request socket,
    // whose end sends the replies (a queued wake-up would cost a turn of the event loop).
    void postReply(zmqqt::Frames &&frames, bool wake = true);
    void sendReplies();
    void sendUpdate(const zmqqt::Frames &frames);
    void handleSendResult(const zmqqt::SendResult &result, const char *what);
    void dropMalformed(const QByteArray &peer, const char *reason);
    // Logs a warning that a peer's input caused, at most once per peer, kind and interval,
    // with the number of those left out since. Thread-safe.
    void warnAboutPeer(const QByteArray &peer, const char *warning, const char *reason);
    zmqqt::Frames updateFrames(const QByteArray &topic, const QList<QByteArray> &payloads) const;

    ApiRequestHandler *const m_handler;
    const quint16 m_port;
    const Settings m_settings;
    const Clock &m_clock;
    std::unique_ptr<zmqqt::Context> m_context;
    std::unique_ptr<zmqqt::Socket> m_requestSocket;
    std::unique_ptr<zmqqt::Monitor> m_requestMonitor;
    std::unique_ptr<zmqqt::Socket> m_updateSocket;
    bool m_requestBound = false;
    bool m_updateBound = false;
    // The first port found taken by the last attempt; 0 when none was.
    quint16 m_busyPort = 0;
    // Whether a taken port is tried again later. Only the first binding may go without: a
    // rebuild of the sockets of a running instance waits for its ports as usual.
    bool m_retryBusyPort = true;
    std::chrono::milliseconds m_bindWait{0};
    QTimer *m_bindTimer = nullptr;

    // Communicator's thread only: the current connection of each routing identity and the
    // identity on each connection's descriptor.
    QHash<QByteArray, PeerConnection> m_connections;
    QHash<int, QByteArray> m_identityByFd;
    quint64 m_nextSerial = 1;
    // Per peer and kind of warning: when the last one was logged and how many were left
    // out since.
    struct PeerWarnings
    {
        qint64 logged = 0;
        qint64 leftOut = 0;
    };
    QMutex m_warningsMutex;
    QHash<QByteArray, PeerWarnings> m_peerWarnings;
    // Communicator's thread only: the last quick reply and its compressed form.
    QByteArray m_lastQuickReply;
    QByteArray m_lastQuickCompressed;
    // The last small body read on this thread and its document: a client's pings repeat it.
    QByteArray m_lastQuickBody;
    bool m_lastQuickBodyCompressed = false;
    QJsonDocument m_lastQuickDocument;
    // Quick replies are in the outbox and go out when the pass has handed out its messages.
    bool m_quickRepliesWaiting = false;
    qint64 m_sendFailureLogged = 0;

    // Requests read and not yet taken up by a pool task. A task takes one request after
    // another until none is left, so that a busy pool is not woken once per request; a new
    // task starts whenever more requests wait than tasks are free to take them, as they come
    // and as a body read or a login done lets go the requests held behind it.
    QMutex m_inboxMutex;
    std::deque<PendingRequest> m_inbox;
    int m_drainers = 0;
    int m_freeDrainers = 0;
    // Connections (by session key) with an ordered request in a task's hands: the
    // connection's next ordered request waits for it, so that one client's changes are
    // applied in the order it sent them, while other clients' requests go on in parallel.
    QSet<QByteArray> m_busyConnections;
    // Connections (by session key) with a login in a task's hands.
    QSet<QByteArray> m_loginsInHand;
    // Per connection (by session key), the requests that its later reads wait for: logins
    // waiting or in hand, and bodies not read yet, which may be logins. Quick requests of such
    // a connection go through the pool behind them.
    QHash<QByteArray, int> m_readsHeld;
    quint64 m_nextSequence = 0;
    // What waits in the inbox, per connection (by session key) and in all.
    struct Queued
    {
        int count = 0;
        qint64 bytes = 0;
    };
    QHash<QByteArray, Queued> m_queued;
    Queued m_queuedInAll;

    // Replies the pool has finished and the communicator's thread has yet to send.
    QMutex m_outboxMutex;
    QList<zmqqt::Frames> m_outbox;

    // What a topic's next subscriber gets: frames already made, or the maker of them.
    struct Replay
    {
        zmqqt::Frames frames;
        std::function<zmqqt::Frames()> make;
        quint64 generation = 0;
    };
    bool hasSubscriberLocked(const QByteArray &topic) const;
    void storeReplayLocked(const QByteArray &topic, Replay &&replay);

    // Guards the replay store, the cached-topic set and the subscriptions.
    QMutex m_updateMutex;
    QHash<QByteArray, Replay> m_replay;
    quint64 m_replayGeneration = 0;
    QSet<QByteArray> m_cachedTopics;
    // The topic prefixes somebody subscribes to; libzmq reports a prefix's unsubscription
    // only when its last subscriber has gone (also by disconnecting).
    QSet<QByteArray> m_subscriptions;

    // Called by the pool task that reads a large body, before it reads it: the tests hold
    // the reading there. Set before the first request comes.
    std::function<void()> m_readingBody;

    // Last, so that it is drained first: running requests still reach everything above.
    QThreadPool m_pool;
};
