#include "zmqqt/context.h"

#include "zmqqt/socket.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <zmq.hpp>

#include <utility>

namespace zmqqt {

struct Context::ReadMessage
{
    QPointer<Socket> socket;
    Frames frames;
    Origin origin;
};

Context::Context(int ioThreads, QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<zmqqt::Frames>();
    qRegisterMetaType<zmqqt::Origin>();
    m_handle = zmq_ctx_new();
    if (!m_handle)
        throw zmq::error_t();
    zmq_ctx_set(m_handle, ZMQ_IO_THREADS, ioThreads);
    zmq_ctx_set(m_handle, ZMQ_MAX_SOCKETS, 1023);
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    // The pass runs straight from the timer: a queued call would cost one more turn of the
    // event loop for every pass.
    connect(m_timer.get(), &QTimer::timeout, this, &Context::poll);
}

Context::~Context()
{
    m_polling = false;
    m_timer->stop();
    for (QSocketNotifier *notifier : std::as_const(m_notifiers))
        delete notifier;
    m_notifiers.clear();
    {
        QMutexLocker locker(&m_mutex);
        zmq_ctx_shutdown(m_handle);
        for (Socket *socket : std::as_const(m_sockets))
            socket->forgetHandle();
        m_sockets.clear();
        m_readFirst.clear();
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

void Context::registerSocket(Socket *socket)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_sockets.contains(socket))
            return;
        m_sockets.append(socket);
    }
    if (QThread::currentThread() == thread()) {
        addNotifier(socket);
    } else {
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
        m_readFirst.removeOne(socket);
    }
    removeNotifier(socket);
}

void Context::readFirst(Socket *socket)
{
    QMutexLocker locker(&m_mutex);
    if (m_sockets.contains(socket) && !m_readFirst.contains(socket))
        m_readFirst.append(socket);
}

void Context::addNotifier(Socket *socket)
{
    QMutexLocker locker(&m_mutex);
    if (!m_sockets.contains(socket) || m_notifiers.contains(socket) || !socket->handle())
        return;
    // libzmq signals this descriptor whenever the socket's state may have changed; the pass
    // then asks the socket itself.
    int fd = -1;
    size_t size = sizeof(fd);
    if (zmq_getsockopt(socket->handle(), ZMQ_FD, &fd, &size) != 0 || fd < 0)
        return;
    auto *notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read);
    // A readable socket is read in this same turn of the event loop, and only it: the
    // others have notifiers of their own.
    connect(notifier, &QSocketNotifier::activated, this, [this, socket] {
        if (m_polling)
            pass(socket);
    });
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
    if (m_polling && (!m_timer->isActive() || m_timer->remainingTime() > 0))
        m_timer->start(0);
}

void Context::rearm(int ms)
{
    // A pass already due sooner, asked for by a send meanwhile, stays.
    if (m_polling && (!m_timer->isActive() || m_timer->remainingTime() > ms))
        m_timer->start(ms);
}

void Context::poll()
{
    pass(nullptr);
}

void Context::pass(Socket *only)
{
    if (m_inPass) {
        m_passDeferred = true;
        return;
    }
    std::vector<ReadMessage> read;
    bool capped = false;
    {
        QMutexLocker locker(&m_mutex);
        if (m_sockets.empty() || (only && !m_sockets.contains(only)))
            only = nullptr;
        if (m_sockets.empty()) {
            locker.unlock();
            rearm(IdlePollMs);
            return;
        }
        const auto receive = [](Socket *socket) {
            Origin origin;
            ReceiveResult result = socket->receiveMultipart(
                    Socket::DontWait, socket->reportsOrigin() ? &origin : nullptr);
            if (result.status == Status::Error)
                qWarning() << "ZMQ receive failed" << result.errorNumber << result.errorText;
            return std::pair{std::move(result), std::move(origin)};
        };
        const auto drainFirst = [&](std::vector<ReadMessage> &into) {
            for (Socket *socket : std::as_const(m_readFirst)) {
                for (;;) {
                    auto [result, origin] = receive(socket);
                    if (result.failed())
                        break;
                    into.push_back({socket, std::move(result.payload), std::move(origin)});
                }
            }
        };
        // Each socket is simply read until it has nothing more: a receive that finds
        // nothing costs what asking for the socket's events would, and a poll of all of
        // them first would only add to that. A pass for one socket other than the
        // first-read ones skips their first read: what they hold is read after its
        // messages and handed out ahead of them anyway.
        if (!only || m_readFirst.contains(only))
            drainFirst(read);
        for (Socket *socket : std::as_const(m_sockets)) {
            if (m_readFirst.contains(socket) || (only && socket != only))
                continue;
            const size_t batchStart = read.size();
            for (int count = 0;; ++count) {
                if (count == MaxBatch) {
                    capped = true;
                    break;
                }
                auto [result, origin] = receive(socket);
                if (result.failed())
                    break;
                read.push_back({socket, std::move(result.payload), std::move(origin)});
            }
            if (read.size() == batchStart || m_readFirst.isEmpty())
                continue;
            // What the first-read sockets report may have happened just before one of these
            // messages was queued (a monitor's "accepted" for the connection that sent it),
            // yet reached their pipe after the drain above: read them again now that the
            // messages are read, and hand what they report out ahead of the messages. An
            // event is never handled after a message that followed it; one that followed a
            // message of the batch is only handled earlier than it happened.
            std::vector<ReadMessage> late;
            drainFirst(late);
            read.insert(read.begin() + qsizetype(batchStart), std::make_move_iterator(late.begin()),
                        std::make_move_iterator(late.end()));
        }
    }
    if (read.empty()) {
        rearm(IdlePollMs);
        return;
    }
    QPointer<Context> alive(this);
    deliver(read);
    if (!alive)
        return;
    // Every socket was read until it had nothing more, so its notifier tells of what comes
    // next. One that had more than a pass takes is read again after a turn of the event
    // loop, so that replies queued meanwhile go out between passes.
    const bool deferred = std::exchange(m_passDeferred, false);
    rearm(capped || deferred ? 0 : IdlePollMs);
}

void Context::deliver(std::vector<ReadMessage> &read)
{
    // Handlers in this thread are called straight away, in the order the messages were read;
    // a socket of another thread gets its messages as queued calls, in the same order.
    const QPointer<Context> alive(this);
    m_inPass = true;
    // Sockets of this thread that got messages, each once, in the order of their first one.
    QList<QPointer<Socket>> delivered;
    for (ReadMessage &message : read) {
        Socket *socket = message.socket;
        if (!socket)
            continue;
        if (socket->thread() == QThread::currentThread()) {
            if (delivered.isEmpty() || delivered.constLast() != socket) {
                if (!delivered.contains(socket))
                    delivered.append(socket);
            }
            socket->deliver(message.frames, message.origin);
            if (!alive)
                return;
            continue;
        }
        QMetaObject::invokeMethod(
                socket,
                [socket, frames = std::move(message.frames), origin = std::move(message.origin)] {
                    socket->deliver(frames, origin);
                },
                Qt::QueuedConnection);
    }
    m_inPass = false;
    for (const QPointer<Socket> &socket : std::as_const(delivered)) {
        if (socket)
            socket->endBatch();
        if (!alive)
            return;
    }
}

} // namespace zmqqt
