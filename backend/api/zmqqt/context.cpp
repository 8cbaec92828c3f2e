/*
 * Collects the messages of the sockets registered with one libzmq context and posts each to its
 * socket object. A wake-up from a socket's notifier, or a call to schedulePoll, sets a single-shot
 * timer to zero; its timeout runs poll, which reads under the mutex, posts the messages after
 * releasing it and sets the timer again through rearm. The socket list and the poll list share the
 * mutex and must stay aligned by index. Timer and notifiers belong to the context's thread, so
 * calls from other threads are posted there.
 */
#include "api/zmqqt/context.h"

#include "api/zmqqt/socket.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <zmq.hpp>

#include <utility>

namespace zmqqt {

namespace {

// One message between being read under the lock and being posted; the QPointer turns null if its
// socket is destroyed in between.
struct ReadMessage
{
    QPointer<Socket> socket;
    Frames frames;
    Origin origin;
};

} // namespace

Context::Context(int ioThreads, QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<zmqqt::Frames>();
    qRegisterMetaType<zmqqt::Origin>();
    m_handle = zmq_ctx_new();
    if (!m_handle)
        throw zmq::error_t();
    // Set before the handle can reach a socket, because libzmq applies the I/O thread count only
    // ahead of the first socket.
    zmq_ctx_set(m_handle, ZMQ_IO_THREADS, ioThreads);
    zmq_ctx_set(m_handle, ZMQ_MAX_SOCKETS, 1023);
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    // Queued, so a pass starts from the event loop and not inside the timer's own timeout.
    connect(m_timer.get(), &QTimer::timeout, this, &Context::poll, Qt::QueuedConnection);
}

Context::~Context()
{
    // Cleared first, so that nothing from here on can start the timer again through rearm or
    // schedulePoll.
    m_polling = false;
    m_timer->stop();
    for (QSocketNotifier *notifier : std::as_const(m_notifiers))
        delete notifier;
    m_notifiers.clear();
    {
        QMutexLocker locker(&m_mutex);
        m_items.clear();
        // Shutdown makes pending socket calls return with ETERM. zmq_ctx_term further down waits
        // until the context's sockets are closed, so the handles have to be given up between the
        // two calls.
        zmq_ctx_shutdown(m_handle);
        for (Socket *socket : std::as_const(m_sockets))
            socket->forgetHandle();
        m_sockets.clear();
        m_readFirst.clear();
        // A signal can interrupt the wait; termination is then incomplete and the call has to be
        // repeated.
        while (zmq_ctx_term(m_handle) != 0 && zmq_errno() == EINTR) {
        }
        m_handle = nullptr;
    }
    m_timer.reset();
}

void Context::startPolling()
{
    m_timer->start(0);
    m_polling = true;
}

void Context::stopPolling()
{
    m_polling = false;
    m_timer->stop();
}

// A second registration of the same socket changes nothing. Both lists grow under one lock, as
// poll pairs m_items[i] with m_sockets[i].
void Context::registerSocket(Socket *socket)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_sockets.contains(socket))
            return;
        m_sockets.append(socket);
        m_items.push_back(zmq_pollitem_t{socket->handle(), 0, ZMQ_POLLIN, 0});
    }
    if (QThread::currentThread() == thread()) {
        addNotifier(socket);
    } else {
        // The socket may be destroyed before the posted call runs; the guard is then null and no
        // notifier is made.
        QPointer<Socket> guarded(socket);
        QMetaObject::invokeMethod(
                this,
                [this, guarded] {
                    if (guarded)
                        addNotifier(guarded);
                },
                Qt::QueuedConnection);
    }
}

void Context::unregisterSocket(Socket *socket)
{
    {
        QMutexLocker locker(&m_mutex);
        const qsizetype index = m_sockets.indexOf(socket);
        if (index < 0)
            return;
        m_sockets.removeAt(index);
        // Same index as in the socket list: removing entry 1 of three moves the third to 1 in
        // both.
        m_items.erase(m_items.begin() + index);
        m_readFirst.removeOne(socket);
    }
    // Outside the block above, since removeNotifier locks the same non-recursive mutex.
    removeNotifier(socket);
}

// Call after registerSocket: a socket not yet registered is not marked.
void Context::readFirst(Socket *socket)
{
    QMutexLocker locker(&m_mutex);
    if (m_sockets.contains(socket) && !m_readFirst.contains(socket))
        m_readFirst.append(socket);
}

void Context::addNotifier(Socket *socket)
{
    QMutexLocker locker(&m_mutex);
    // Asked again here, as a posted call may run after the socket was unregistered. A socket left
    // without a notifier is still read by the idle passes.
    if (!m_sockets.contains(socket) || m_notifiers.contains(socket) || !socket->handle())
        return;
    // libzmq signals this descriptor whenever the socket's state may have changed; the pass
    // then asks the socket itself.
    int fd = -1;
    size_t size = sizeof(fd);
    if (zmq_getsockopt(socket->handle(), ZMQ_FD, &fd, &size) != 0 || fd < 0)
        return;
    auto *notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
    connect(notifier, &QSocketNotifier::activated, this, &Context::schedulePoll);
    m_notifiers.insert(socket, notifier);
}

void Context::removeNotifier(Socket *socket)
{
    QSocketNotifier *notifier = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        notifier = m_notifiers.take(socket);
    }
    if (!notifier)
        return;
    notifier->setEnabled(false);
    if (QThread::currentThread() == thread())
        delete notifier;
    else
        notifier->deleteLater();
}

void Context::schedulePoll()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &Context::schedulePoll, Qt::QueuedConnection);
        return;
    }
    // A timer already due is left alone; one with 7 ms still to go is cut to zero.
    if (m_polling && (!m_timer->isActive() || m_timer->remainingTime() > 0))
        m_timer->start(0);
}

void Context::rearm(int ms)
{
    // Keeps a pass that was queued before stopPolling from starting the timer again.
    if (m_polling)
        m_timer->start(ms);
}

void Context::poll()
{
    std::vector<ReadMessage> read;
    {
        QMutexLocker locker(&m_mutex);
        if (m_items.empty()) {
            locker.unlock();
            rearm(IdlePollMs);
            return;
        }
        for (zmq_pollitem_t &item : m_items)
            item.revents = 0;
        // A timeout of zero returns at once, so the mutex is not held while waiting for traffic.
        const int ready = zmq_poll(m_items.data(), int(m_items.size()), 0);
        if (ready < 0) {
            try {
                throw zmq::error_t();
            } catch (const zmq::error_t &error) {
                qWarning() << "ZMQ Poll Exception" << error.num() << error.what();
            }
            locker.unlock();
            rearm(IdlePollMs);
            return;
        }
        if (ready == 0) {
            locker.unlock();
            rearm(IdlePollMs);
            return;
        }
        // Does not wait: a failed result, as from an empty queue, ends the loop reading that
        // socket.
        const auto receive = [](Socket *socket) {
            Origin origin;
            ReceiveResult result = socket->receiveMultipart(
                    Socket::DontWait, socket->reportsOrigin() ? &origin : nullptr);
            return std::pair{std::move(result), std::move(origin)};
        };
        const auto drainFirst = [&] {
            for (Socket *socket : std::as_const(m_readFirst)) {
                for (;;) {
                    auto [result, origin] = receive(socket);
                    if (result.failed())
                        break;
                    read.push_back({socket, std::move(result.payload), std::move(origin)});
                }
            }
        };
        drainFirst();
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (!(m_items[i].revents & ZMQ_POLLIN) || m_readFirst.contains(m_sockets[i]))
                continue;
            for (;;) {
                auto [result, origin] = receive(m_sockets[i]);
                if (result.failed())
                    break;
                // What the first-read sockets report may have happened just before this
                // message was queued (a monitor's "accepted" for the connection that sent
                // it), yet reached their pipe after the drain above: read them again so
                // that it is handled first.
                drainFirst();
                read.push_back({m_sockets[i], std::move(result.payload), std::move(origin)});
            }
        }
    }
    // Posted after the lock is released and in the order read, which Qt keeps for receivers living
    // in the same thread.
    for (ReadMessage &message : read) {
        Socket *socket = message.socket;
        if (!socket)
            continue;
        QMetaObject::invokeMethod(
                socket,
                [socket, frames = std::move(message.frames), origin = std::move(message.origin)] {
                    socket->deliver(frames, origin);
                },
                Qt::QueuedConnection);
    }
    // Back through the event loop rather than looping here, so that replies queued for
    // these sockets go out between passes.
    rearm(read.empty() ? IdlePollMs : 0);
}

} // namespace zmqqt
