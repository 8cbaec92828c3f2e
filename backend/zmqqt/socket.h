// One ZeroMQ socket as a Qt object: every complete message the socket's context reads for it
// arrives as `messageReceived` in the socket's thread, and sends report a result instead of
// throwing. Belongs to the thread that creates it; only that thread sends or receives on it
// (the context's poll loop reads it, so that must be the context's thread as well).
#pragma once

#include "zmqqt/result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

namespace zmq {
class message_t;
}

namespace zmqqt {

class Context;

// Where a received message came from, for sockets that report it (`setReportsOrigin`):
// the file descriptor of its connection (a new connection may reuse a closed one's) and
// the peer's address as libzmq gives it ("Peer-Address"), empty when unknown.
struct Origin
{
    int fd = -1;
    QByteArray peerAddress;

    bool operator==(const Origin &other) const = default;
};

class Socket : public QObject
{
    Q_OBJECT

public:
    // ZeroMQ socket flags of the send and receive operations.
    static constexpr int DontWait = 1;
    static constexpr int SendMore = 2;

    // `type` is the ZeroMQ socket type (0 PAIR, 6 ROUTER, 9 XPUB, ...). Throws zmq::error_t
    // when libzmq cannot create the socket.
    Socket(Context *context, int type);
    ~Socket() override;

    void *handle() const { return m_handle; }
    Context *context() const;
    bool isValid() const { return m_handle != nullptr; }

    // Repeated calls do nothing.
    void close();

    // False on failure; nothing is logged, the caller decides.
    bool bind(const QString &endpoint);
    bool unbind(const QString &endpoint);
    bool connect(const QString &endpoint);
    bool disconnect(const QString &endpoint);

    // These throw zmq::error_t on failure.
    void subscribe(const QString &topic);
    void unsubscribe(const QString &topic);
    bool hasMore() const;
    void setOption(int option, int value);
    void setOption(int option, qint64 value);
    int intOption(int option) const;

    // Messages read by the poll loop also come with their origin (`messageReceivedFrom`).
    void setReportsOrigin(bool reports) { m_reportsOrigin = reports; }
    bool reportsOrigin() const { return m_reportsOrigin; }

    SendResult send(zmq::message_t &message, int flags = 0);
    SendResult send(const QByteArray &frame, int flags = 0);
    SendResult receive(zmq::message_t &message, int flags = 0);
    // Stops at the first frame that fails; frames sent before it stay sent. An empty list
    // sends nothing.
    SendResult sendMultipart(const Frames &frames, int flags = 0);
    // Sends each message in turn, one failing does not stop the next; the results come in
    // the same order. Cheaper than one `sendMultipart` per message: the socket is asked
    // once, at the end, whether the sends took up the wake-up of a message meanwhile.
    QList<SendResult> sendEach(const QList<Frames> &messages, int flags = 0);
    // The frames read so far come with a failure too. `origin`, when given, is filled from
    // the message's first frame.
    ReceiveResult receiveMultipart(int flags = 0, Origin *origin = nullptr);
    // Every complete message until a receive fails; the status is that failure's.
    ReceiveAllResult receiveAll(int flags = 0);

signals:
    void messageReceived(const zmqqt::Frames &frames);
    // Emitted right after messageReceived, only while the socket reports origins.
    void messageReceivedFrom(const zmqqt::Frames &frames, const zmqqt::Origin &origin);
    // A pass of the context's poll loop has handed out every message it read for this
    // socket, and the socket lives in the context's thread: what the handlers prepared
    // meanwhile can go out now in one go, without waiting for another turn of the loop.
    void batchDelivered();

private:
    friend class Context;

    // Called by the context, in this socket's thread, once per message it read.
    void deliver(const Frames &frames, const Origin &origin);
    void endBatch() { emit batchDelivered(); }
    // Called by the context when it goes first: the handle is already closed.
    void forgetHandle();
    SendResult sendFrames(const Frames &frames, int flags);
    // After sends: a send may process the socket's pending commands and so take up the
    // wake-up of a message that arrived meanwhile; the context then reads the socket.
    void checkReadable();

    QPointer<Context> m_context;
    void *m_handle = nullptr;
    bool m_closed = false;
    bool m_reportsOrigin = false;
};

} // namespace zmqqt

Q_DECLARE_METATYPE(zmqqt::Origin)
