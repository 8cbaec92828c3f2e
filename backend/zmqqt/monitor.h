// Turns the ZeroMQ events of one socket (connections accepted, peers gone, ...) into a Qt
// signal. Lives in the watched socket's thread; it may outlive the socket it watches.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>

namespace zmqqt {

class Socket;

class Monitor : public QObject
{
    Q_OBJECT

public:
    // `events` is the mask of ZeroMQ event bits to report (ZMQ_EVENT_...). Failures to set
    // the monitor up are logged and leave a monitor that never emits.
    Monitor(Socket *socket, int events);
    ~Monitor() override;

    QByteArray address() const { return m_address; }

signals:
    // `event` a ZeroMQ event number, `value` its value (a file descriptor for most),
    // `address` the endpoint the event concerns.
    void eventReceived(quint16 event, quint32 value, const QByteArray &address);

private:
    void onMessage(const QList<QByteArray> &frames);

    QByteArray m_address;
    QPointer<Socket> m_watched;
    std::unique_ptr<Socket> m_pair;
};

} // namespace zmqqt
