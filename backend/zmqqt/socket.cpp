/*
 * Wraps one libzmq socket handle and turns each libzmq return code into a `Result`, a bool or a
 * thrown `zmq::error_t`. A socket registers itself with its context when built; the context's pass
 * then calls `receiveMultipart` under its lock and later hands the frames back through `deliver`,
 * which emits them. Sends go the other way: after them the context is asked for another pass,
 * because a send may consume the wake-up of a waiting message. The handle is shared with the
 * context, so closing has to unregister the socket first.
 */
#include "zmqqt/socket.h"

#include "zmqqt/context.h"

#include <zmq.hpp>

namespace zmqqt {

namespace {

template<typename Payload>
Result<Payload> resultOf(int rc)
{
    // The error number is read right after the call that produced `rc`, before another libzmq call
    // can overwrite it.
    Result<Payload> result;
    setStatus(result, rc, rc < 0 ? zmq_errno() : 0);
    return result;
}

} // namespace

Socket::Socket(Context *context, int type)
    : m_context(context)
{
    m_handle = zmq_socket(context->handle(), type);
    if (!m_handle)
        throw zmq::error_t();
    // Registration comes last: the context needs the handle to find the descriptor it watches, and
    // a constructor that throws leaves nothing registered.
    context->registerSocket(this);
}

Context *Socket::context() const
{
    return m_context.data();
}

Socket::~Socket()
{
    close();
}

void Socket::close()
{
    if (m_closed)
        return;
    m_closed = true;
    // Unregistering takes the lock a pass holds while reading, so no pass can still be using the
    // handle when it is closed below. The pointer is null when the context went first.
    if (m_context)
        m_context->unregisterSocket(this);
    if (m_handle)
        zmq_close(m_handle);
    m_handle = nullptr;
}

// Closes without unregistering: the context calls this while holding its lock and walking its
// socket list, and `unregisterSocket` would take that same lock. Setting `m_closed` makes a later
// `close` do nothing.
void Socket::forgetHandle()
{
    if (m_handle)
        zmq_close(m_handle);
    m_handle = nullptr;
    m_closed = true;
}

bool Socket::bind(const QString &endpoint)
{
    return m_handle && zmq_bind(m_handle, endpoint.toUtf8().constData()) == 0;
}

bool Socket::unbind(const QString &endpoint)
{
    return m_handle && zmq_unbind(m_handle, endpoint.toUtf8().constData()) == 0;
}

bool Socket::connect(const QString &endpoint)
{
    return m_handle && zmq_connect(m_handle, endpoint.toUtf8().constData()) == 0;
}

bool Socket::disconnect(const QString &endpoint)
{
    return m_handle && zmq_disconnect(m_handle, endpoint.toUtf8().constData()) == 0;
}

void Socket::subscribe(const QString &topic)
{
    const QByteArray bytes = topic.toUtf8();
    if (zmq_setsockopt(m_handle, ZMQ_SUBSCRIBE, bytes.constData(), size_t(bytes.size())) != 0)
        throw zmq::error_t();
}

void Socket::unsubscribe(const QString &topic)
{
    const QByteArray bytes = topic.toUtf8();
    if (zmq_setsockopt(m_handle, ZMQ_UNSUBSCRIBE, bytes.constData(), size_t(bytes.size())) != 0)
        throw zmq::error_t();
}

bool Socket::hasMore() const
{
    return intOption(ZMQ_RCVMORE) != 0;
}

void Socket::setOption(int option, int value)
{
    if (zmq_setsockopt(m_handle, option, &value, sizeof(value)) != 0)
        throw zmq::error_t();
}

// libzmq checks the size it is given, so 64-bit options need this overload and int options the
// other one.
void Socket::setOption(int option, qint64 value)
{
    const int64_t wide = value;
    if (zmq_setsockopt(m_handle, option, &wide, sizeof(wide)) != 0)
        throw zmq::error_t();
}

int Socket::intOption(int option) const
{
    int value = 0;
    size_t size = sizeof(value);
    if (zmq_getsockopt(m_handle, option, &value, &size) != 0)
        throw zmq::error_t();
    return value;
}

SendResult Socket::send(zmq::message_t &message, int flags)
{
    // The result is taken before the poll is scheduled, and the poll is asked for even when the
    // send failed.
    const SendResult result = resultOf<Nothing>(zmq_msg_send(message.handle(), m_handle, flags));
    if (m_context)
        m_context->schedulePoll();
    return result;
}

SendResult Socket::send(const QByteArray &frame, int flags)
{
    zmq::message_t message(frame.constData(), size_t(frame.size()));
    return send(message, flags);
}

SendResult Socket::receive(zmq::message_t &message, int flags)
{
    return resultOf<Nothing>(zmq_msg_recv(message.handle(), m_handle, flags));
}

SendResult Socket::sendFrames(const Frames &frames, int flags)
{
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const bool last = i == frames.size() - 1;
        // `SendMore` is set on every frame but the last and cleared there, even if the caller
        // passed it. Three frames with `DontWait` (1) go out with flags 3, 3 and 1.
        const int frameFlags = last ? (flags & ~SendMore) : (flags | SendMore);
        zmq::message_t message(frames[i].constData(), size_t(frames[i].size()));
        const SendResult result
                = resultOf<Nothing>(zmq_msg_send(message.handle(), m_handle, frameFlags));
        if (result.failed())
            return result;
    }
    return {};
}

void Socket::checkReadable()
{
    if (!m_context)
        return;
    int events = 0;
    size_t size = sizeof(events);
    // When the socket cannot tell, the context reads it to find out.
    if (zmq_getsockopt(m_handle, ZMQ_EVENTS, &events, &size) != 0 || (events & ZMQ_POLLIN))
        m_context->schedulePoll();
}

SendResult Socket::sendMultipart(const Frames &frames, int flags)
{
    const SendResult result = sendFrames(frames, flags);
    if (!frames.isEmpty())
        checkReadable();
    return result;
}

QList<SendResult> Socket::sendEach(const QList<Frames> &messages, int flags)
{
    QList<SendResult> results;
    results.reserve(messages.size());
    for (const Frames &frames : messages)
        results.append(sendFrames(frames, flags));
    if (!messages.isEmpty())
        checkReadable();
    return results;
}

ReceiveResult Socket::receiveMultipart(int flags, Origin *origin)
{
    ReceiveResult result;
    // A request is routing frames, a delimiter, header and body.
    result.payload.reserve(4);
    bool peerFdKnown = false;
    for (qsizetype index = 0;; ++index) {
        zmq::message_t message;
        const int rc = zmq_msg_recv(message.handle(), m_handle, flags);
        // Only the status fields are rewritten for each frame; the payload gathered so far stays.
        setStatus(result, rc, rc < 0 ? zmq_errno() : 0);
        if (result.failed())
            return result;
        // A ROUTER makes the identity frame itself and libzmq does not set its source: it
        // may say nothing, or carry a stale descriptor of another connection. The peer's own
        // frames, which follow, come from the connection's engine, so the last frame that
        // knows tells; they all tell the same, so the first of them that knows is enough.
        if (origin) {
            if (!peerFdKnown) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
                const int fd = zmq_msg_get(message.handle(), ZMQ_SRCFD);
#pragma GCC diagnostic pop
                if (fd >= 0) {
                    origin->fd = fd;
                    // A descriptor from frame 0 is provisional. If frame 0 says 7 and frame 1 says
                    // 9, `fd` ends as 9 and later frames are not asked; a message of one frame
                    // keeps 7.
                    peerFdKnown = index > 0;
                }
            }
            // The frames that carry the address all come from one connection: it is looked
            // up (a search by name) until one has it.
            if (origin->peerAddress.isEmpty()) {
                if (const char *address = zmq_msg_gets(message.handle(), "Peer-Address"))
                    origin->peerAddress = QByteArray(address);
            }
        }
        result.payload.append(QByteArray(static_cast<const char *>(message.data()),
                                         qsizetype(message.size())));
        if (!message.more())
            return result;
    }
}

ReceiveAllResult Socket::receiveAll(int flags)
{
    ReceiveAllResult all;
    for (;;) {
        ReceiveResult one = receiveMultipart(flags);
        // A failed receive is the only way out, so with `DontWait` an emptied queue ends as
        // `WouldBlock`, with the messages in `payload`. Frames of a message that failed midway are
        // dropped.
        if (one.failed()) {
            all.status = one.status;
            all.errorNumber = one.errorNumber;
            all.errorText = one.errorText;
            return all;
        }
        all.payload.append(std::move(one.payload));
    }
}

void Socket::deliver(const Frames &frames, const Origin &origin)
{
    emit messageReceived(frames);
    if (m_reportsOrigin)
        emit messageReceivedFrom(frames, origin);
}

} // namespace zmqqt
