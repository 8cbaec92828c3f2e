// One ZeroMQ context and the poll loop of every socket made in it: the loop runs in the
// context's thread (which needs an event loop), reads every complete message of a readable
// socket and hands it to the socket object as a signal (queued for a socket of another
// thread). It never blocks: a socket becoming readable wakes it at once, and idle it looks
// every 10 ms as well.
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
    // Messages read from one socket in one pass before the others get their turn.
    static constexpr int MaxBatch = 256;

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
    // Each pass reads this socket before the others, and again after reading another one's
    // messages, handing what it read out ahead of those: a socket monitor's events then
    // arrive before what the monitored socket read in the same pass (a connection's end
    // before the next connection's first message).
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

    // One pass: reads every socket, or `only` that one (and the first-read sockets).
    void pass(Socket *only);
    struct ReadMessage;
    void deliver(std::vector<ReadMessage> &read);

    void *m_handle = nullptr;
    // Guards the socket list and the read-first marks.
    QMutex m_mutex;
    QList<Socket *> m_sockets;
    QList<Socket *> m_readFirst;
    QHash<Socket *, QSocketNotifier *> m_notifiers; // context's thread only
    std::unique_ptr<QTimer> m_timer;
    bool m_polling = false;
    // Set while a pass hands its messages out: a handler that spins a nested event loop must
    // not start a pass that would overtake the messages still to come.
    bool m_inPass = false;
    bool m_passDeferred = false;
};

} // namespace zmqqt
