// One ZeroMQ context and the poll loop of every socket made in it: the loop runs in the
// context's thread (which needs an event loop), reads every complete message of a readable
// socket and hands it to the socket object as a queued signal. It never blocks: a socket
// becoming readable wakes it at once, and idle it looks every 10 ms as well.
// Sockets may register and unregister from any thread; reading happens in the context's.
#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>
#include <vector>

#include <zmq.h>

class QSocketNotifier;
class QTimer;

namespace zmqqt {

class Socket;

class Context : public QObject
{
    Q_OBJECT

public:
    static constexpr int IdlePollMs = 10;

    // Throws zmq::error_t when libzmq cannot make a context.
    explicit Context(int ioThreads = 1, QObject *parent = nullptr);
    // Closes every socket still registered (their objects stay, invalid) and ends the
    // libzmq context.
    ~Context() override;

    void *handle() const { return m_handle; }

    // Until polling starts, registered sockets are never read. Context's thread only.
    void startPolling();
    void stopPolling();
    bool isPolling() const { return m_polling; }

    void registerSocket(Socket *socket);
    void unregisterSocket(Socket *socket);
    // Each pass reads this socket before the others, whether the poll saw it readable or
    // not: a socket monitor's events then arrive before what the monitored socket read in
    // the same pass (a connection's end before the next connection's first message).
    void readFirst(Socket *socket);

    // A pass as soon as the context's thread is free; sockets call it after sending, since
    // a send may take up the wake-up of a message that arrived meanwhile.
    void schedulePoll();

public slots:
    void poll();

private:
    void rearm(int ms);
    void addNotifier(Socket *socket);
    void removeNotifier(Socket *socket);

    void *m_handle = nullptr;
    // Guards the poll list, the socket list and the read-first marks.
    QMutex m_mutex;
    std::vector<zmq_pollitem_t> m_items;
    QList<Socket *> m_sockets; // index-aligned with m_items
    QList<Socket *> m_readFirst;
    QHash<Socket *, QSocketNotifier *> m_notifiers; // context's thread only
    std::unique_ptr<QTimer> m_timer;
    bool m_polling = false;
};

} // namespace zmqqt
