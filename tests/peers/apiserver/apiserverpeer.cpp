#include "apiserverpeer.h"

#include <string>

#include <zmq.hpp>

namespace {

QByteArray headerFrame(quint8 flags, const QByteArray &payload)
{
    QByteArray header(2, '\0');
    header[1] = char(flags);
    return header + payload;
}

QByteArray bodyFrame(const QByteArray &body, quint8 flags)
{
    return (flags & ApiServerPeer::Compressed) ? qCompress(body) : body;
}

// Every frame of the socket's next message, or none when nothing is waiting.
QList<QByteArray> receiveFrames(zmq::socket_t &socket)
{
    QList<QByteArray> frames;
    for (;;) {
        zmq::message_t message;
        if (!socket.recv(message, zmq::recv_flags::dontwait))
            return frames;
        frames.append(QByteArray(static_cast<const char *>(message.data()),
                                 qsizetype(message.size())));
        if (!message.more())
            return frames;
    }
}

void sendFrames(zmq::socket_t &socket, const QList<QByteArray> &frames)
{
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const auto flags = i + 1 < frames.size() ? zmq::send_flags::sndmore : zmq::send_flags::none;
        socket.send(zmq::buffer(frames[i].constData(), size_t(frames[i].size())), flags);
    }
}

} // namespace

quint8 ApiServerPeer::Request::flags() const
{
    return frames.size() >= 2 && frames[1].size() >= 2 ? quint8(frames[1][1]) : 0;
}

QByteArray ApiServerPeer::Request::id() const
{
    return frames.size() >= 2 ? frames[1].mid(2) : QByteArray();
}

QByteArray ApiServerPeer::Request::body() const
{
    if (frames.size() < 3)
        return {};
    return (flags() & Compressed) ? qUncompress(frames[2]) : frames[2];
}

ApiServerPeer::ApiServerPeer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(2);
    connect(&m_timer, &QTimer::timeout, this, &ApiServerPeer::read);
}

ApiServerPeer::~ApiServerPeer()
{
    vanish();
}

bool ApiServerPeer::start()
{
    vanish();
    m_context = std::make_unique<zmq::context_t>();
    for (int attempt = 0; attempt < 50; ++attempt) {
        auto router = std::make_unique<zmq::socket_t>(*m_context, zmq::socket_type::router);
        router->set(zmq::sockopt::linger, 0);
        router->bind("tcp://127.0.0.1:*");
        const std::string endpoint = router->get(zmq::sockopt::last_endpoint);
        const int port = std::stoi(endpoint.substr(endpoint.rfind(':') + 1));
        if (port >= 65535)
            continue;
        auto xpub = std::make_unique<zmq::socket_t>(*m_context, zmq::socket_type::xpub);
        xpub->set(zmq::sockopt::linger, 0);
        xpub->set(zmq::sockopt::xpub_verbose, 1);
        try {
            xpub->bind("tcp://127.0.0.1:" + std::to_string(port + 1));
        } catch (const zmq::error_t &) {
            continue;
        }
        m_router = std::move(router);
        m_xpub = std::move(xpub);
        m_port = quint16(port);
        m_timer.start();
        return true;
    }
    m_context.reset();
    return false;
}

bool ApiServerPeer::startAt(quint16 port)
{
    vanish();
    m_context = std::make_unique<zmq::context_t>();
    try {
        auto router = std::make_unique<zmq::socket_t>(*m_context, zmq::socket_type::router);
        router->set(zmq::sockopt::linger, 0);
        router->bind("tcp://127.0.0.1:" + std::to_string(port));
        auto xpub = std::make_unique<zmq::socket_t>(*m_context, zmq::socket_type::xpub);
        xpub->set(zmq::sockopt::linger, 0);
        xpub->set(zmq::sockopt::xpub_verbose, 1);
        xpub->bind("tcp://127.0.0.1:" + std::to_string(port + 1));
        m_router = std::move(router);
        m_xpub = std::move(xpub);
    } catch (const zmq::error_t &) {
        m_context.reset();
        return false;
    }
    m_port = port;
    m_timer.start();
    return true;
}

void ApiServerPeer::vanish()
{
    m_timer.stop();
    m_router.reset();
    m_xpub.reset();
    m_context.reset();
}

bool ApiServerPeer::isRunning() const
{
    return m_router != nullptr;
}

QString ApiServerPeer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void ApiServerPeer::reply(const Request &request, const QByteArray &body, quint8 flags)
{
    replyFrames(request, {QByteArray(), headerFrame(flags, request.id()), bodyFrame(body, flags)});
}

void ApiServerPeer::replyFrames(const Request &request, const QList<QByteArray> &frames)
{
    if (m_router)
        sendFrames(*m_router, QList<QByteArray>{request.identity} + frames);
}

void ApiServerPeer::publish(const QByteArray &topic, const QByteArray &body, quint8 flags)
{
    if (m_xpub)
        sendFrames(*m_xpub, {topic, QByteArray(), headerFrame(flags, topic), bodyFrame(body, flags)});
}

void ApiServerPeer::read()
{
    if (!m_router)
        return;
    for (QList<QByteArray> frames = receiveFrames(*m_router); !frames.isEmpty();
         frames = receiveFrames(*m_router)) {
        const QByteArray identity = frames.takeFirst();
        requests.append({identity, frames});
    }
    for (QList<QByteArray> frames = receiveFrames(*m_xpub); !frames.isEmpty();
         frames = receiveFrames(*m_xpub)) {
        subscriptions.append(frames.first());
    }
}
