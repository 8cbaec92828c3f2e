#include "zmqqt/monitor.h"

#include "zmqqt/context.h"
#include "zmqqt/socket.h"

#include <QDebug>
#include <QUuid>

#include <cstring>

#include <zmq.h>

namespace zmqqt {

Monitor::Monitor(Socket *socket, int events)
    : m_address("inproc://monitor-" + QUuid::createUuid().toByteArray(QUuid::WithBraces))
    , m_watched(socket)
{
    if (zmq_socket_monitor(socket->handle(), m_address.constData(), events) != 0) {
        const int error = zmq_errno();
        qWarning() << "Socket monitor creation failed!" << error << zmq_strerror(error);
    }
    m_pair = std::make_unique<Socket>(socket->context(), ZMQ_PAIR);
    m_pair->setOption(ZMQ_LINGER, 0);
    socket->context()->readFirst(m_pair.get());
    connect(m_pair.get(), &Socket::messageReceived, this, &Monitor::onMessage);
    if (!m_pair->connect(QString::fromLatin1(m_address)))
        qWarning() << "Monitor socket connection failed!";
}

Monitor::~Monitor()
{
    disconnect(m_pair.get(), nullptr, this, nullptr);
    // The monitor stops before its reader goes: libzmq's I/O thread sends each event while
    // holding the lock that stopping takes, and a send to a reader that is gone never ends.
    if (m_watched && m_watched->isValid())
        zmq_socket_monitor(m_watched->handle(), nullptr, 0);
    m_pair->close();
    m_pair.reset();
}

void Monitor::onMessage(const QList<QByteArray> &frames)
{
    if (frames.size() != 2 || frames[0].size() != 6)
        return;
    quint16 event = 0;
    quint32 value = 0;
    std::memcpy(&event, frames[0].constData(), sizeof(event));
    std::memcpy(&value, frames[0].constData() + 2, sizeof(value));
    emit eventReceived(event, value, frames[1]);
}

} // namespace zmqqt
