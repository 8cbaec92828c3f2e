/*
 * Relays multipart messages from an internal subscriber socket to an external publisher socket and
 * keeps a last message per topic for replay. The loop in poll serves forwardFromInside, which
 * stores and sends what producers publish, and replayOnSubscription, which answers a new
 * subscription from the store; both end in send. Once the thread has started, it alone uses the
 * sockets until the destructor has waited for it, so they need no lock, while the stores are
 * shared with callers and guarded by m_storeMutex.
 */
#include "api/server/proxypublisher.h"

#include <QDebug>

#include <chrono>

namespace {

constexpr std::chrono::milliseconds proxyPollTimeout(1000);

QByteArray frameBytes(const zmq::message_t &message)
{
    return QByteArray(static_cast<const char *>(message.data()), qsizetype(message.size()));
}

} // namespace

ProxyPublisher::ProxyPublisher(const QString &externalAddress, const QString &internalAddress,
                               QObject *parent)
    : QObject(parent)
    , m_externalAddress(externalAddress)
    , m_internalAddress(internalAddress)
    , m_context(4, 1023)
    , m_external(m_context, zmq::socket_type::xpub)
    , m_internal(m_context, zmq::socket_type::sub)
{
    // Every subscription reaches the relay, repeated ones too, so each gets its replay.
    m_external.set(zmq::sockopt::xpub_verbose, 1);
    // Closing must not wait for subscribers that went away.
    m_external.set(zmq::sockopt::linger, 0);
    m_internal.set(zmq::sockopt::linger, 0);
    m_internal.bind(m_internalAddress.toStdString());
    m_external.bind(m_externalAddress.toStdString());
    // The object belongs to the constructing thread, so an automatic connection would queue the
    // endless loop there; the direct one runs it in m_thread, which emits started.
    connect(&m_thread, &QThread::started, this, &ProxyPublisher::poll, Qt::DirectConnection);
    m_internal.set(zmq::sockopt::subscribe, "");
    // Started last, so a bind that throws leaves no thread behind.
    m_thread.start(QThread::InheritPriority);
}

ProxyPublisher::~ProxyPublisher()
{
    m_thread.requestInterruption();
    m_thread.wait();
    // The sockets go before the context, because closing a context blocks until its sockets are
    // closed.
    m_internal.close();
    m_external.close();
    m_context.close();
}

void ProxyPublisher::setCachedMessage(const QByteArray &topic, const QList<QByteArray> &frames)
{
    QMutexLocker locker(&m_storeMutex);
    m_lastMessages.insert(topic, frames);
}

// Only later forwards are affected: a message already stored stays and is still replayed, and
// setCachedMessage can still replace it.
void ProxyPublisher::addCachedTopic(const QByteArray &topic, bool remove)
{
    QMutexLocker locker(&m_storeMutex);
    if (remove)
        m_unstoredTopics.remove(topic);
    else
        m_unstoredTopics.insert(topic);
}

QList<QByteArray> ProxyPublisher::cachedMessage(const QByteArray &topic) const
{
    QMutexLocker locker(&m_storeMutex);
    return m_lastMessages.value(topic);
}

qsizetype ProxyPublisher::cachedTopicCount() const
{
    QMutexLocker locker(&m_storeMutex);
    return m_lastMessages.size();
}

void ProxyPublisher::poll()
{
    for (;;) {
        if (m_thread.isInterruptionRequested()) {
            // Returning leads back into the thread's run(), which would go on into an event loop;
            // quit() ends that, so the destructor's wait() can return.
            m_thread.quit();
            return;
        }
        try {
            zmq::pollitem_t items[] = {{m_internal.handle(), 0, ZMQ_POLLIN, 0},
                                       {m_external.handle(), 0, ZMQ_POLLIN, 0}};
            zmq::poll(items, 2, proxyPollTimeout);
            // Inside traffic is served first, so a subscription handled in the same turn replays
            // the message just stored.
            if (items[0].revents & ZMQ_POLLIN)
                forwardFromInside();
            if (items[1].revents & ZMQ_POLLIN)
                replayOnSubscription();
        } catch (const zmq::error_t &error) {
            // A signal interrupting the wait is no failure; anything else ends the relay
            // rather than spinning on a broken socket.
            if (error.num() == EINTR)
                continue;
            qWarning() << "The proxy publisher stops:" << error.what();
            m_thread.quit();
            return;
        }
    }
}

void ProxyPublisher::forwardFromInside()
{
    zmq::message_t topicFrame;
    if (!m_internal.recv(topicFrame, zmq::recv_flags::dontwait))
        return;
    const QByteArray topic = frameBytes(topicFrame);
    QList<QByteArray> frames;
    bool more = topicFrame.more();
    while (more) {
        zmq::message_t frame;
        if (!m_internal.recv(frame, zmq::recv_flags::dontwait))
            break;
        frames.append(frameBytes(frame));
        more = frame.more();
    }
    {
        QMutexLocker locker(&m_storeMutex);
        // Replaced, never appended: one message per topic whatever the traffic.
        if (!m_unstoredTopics.contains(topic))
            m_lastMessages.insert(topic, frames);
    }
    if (!frames.isEmpty())
        send(topic, frames);
}

void ProxyPublisher::replayOnSubscription()
{
    zmq::message_t message;
    if (!m_external.recv(message, zmq::recv_flags::dontwait))
        return;
    const QByteArray frame = frameBytes(message);
    if (frame.isEmpty() || frame.front() != char(1))
        return;
    // For the bytes 1, 'a', 'b' the topic is "ab". The lookup is exact: a subscription to "a"
    // replays nothing stored under "ab", though ZeroMQ matches live messages by prefix.
    const QByteArray topic = frame.mid(1);
    QList<QByteArray> frames;
    {
        QMutexLocker locker(&m_storeMutex);
        frames = m_lastMessages.value(topic);
    }
    if (!frames.isEmpty())
        send(topic, frames);
}

// Needs at least one frame, which both callers check: the topic goes out marked as having more to
// follow, and only the last frame ends the message. With three frames, indexes 0 and 1 carry
// sndmore and index 2 does not.
void ProxyPublisher::send(const QByteArray &topic, const QList<QByteArray> &frames)
{
    // A send that would block (a subscriber's queue is full) drops the message for it.
    (void)m_external.send(zmq::buffer(topic.constData(), size_t(topic.size())),
                          zmq::send_flags::sndmore | zmq::send_flags::dontwait);
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QByteArray &frame = frames[i];
        const zmq::send_flags flags = i + 1 < frames.size()
                                              ? zmq::send_flags::sndmore | zmq::send_flags::dontwait
                                              : zmq::send_flags::dontwait;
        (void)m_external.send(zmq::buffer(frame.constData(), size_t(frame.size())), flags);
    }
}
