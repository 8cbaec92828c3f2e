// A JSON API server for client tests, on loopback: a ROUTER socket on a free port P takes
// requests, an XPUB socket on P + 1 publishes updates. It records every request as the
// client framed it and every subscription, sends the replies and publications the test
// chooses, and can vanish (both sockets close, as when the server goes away). Lives in the
// test's thread, which reads its sockets through a short timer.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

namespace zmq {
class context_t;
class socket_t;
}

class ApiServerPeer : public QObject
{
    Q_OBJECT

public:
    // Header flags of the transport: key/value body, JSON body, body compressed by qCompress.
    static constexpr quint8 KeyValue = 0x01;
    static constexpr quint8 Json = 0x02;
    static constexpr quint8 Compressed = 0x04;

    struct Request
    {
        QByteArray identity; // the ROUTER's routing id of the client
        QList<QByteArray> frames; // as the client sent them: empty, header, body, ...

        // The header's flags and payload (the request id); 0 and empty when the message has
        // no header where one belongs.
        quint8 flags() const;
        QByteArray id() const;
        // The body, inflated when the header says it is compressed.
        QByteArray body() const;
    };

    explicit ApiServerPeer(QObject *parent = nullptr);
    ~ApiServerPeer() override;

    // Binds both sockets on 127.0.0.1; false when no free pair of ports was found.
    bool start();
    // Binds both sockets on `port` and the next one, as a server restarting where it was;
    // false when either is taken.
    bool startAt(quint16 port);
    // Both sockets close at once; their connections end.
    void vanish();
    bool isRunning() const;
    quint16 port() const { return m_port; }
    // "127.0.0.1:P", as a user types a server address.
    QString address() const;

    // A reply to `request`: the routing id, an empty frame, the header with the request's
    // id, and the body (compressed here when `flags` says so).
    void reply(const Request &request, const QByteArray &body, quint8 flags = Json | Compressed);
    // Frames of the peer's own choosing after the routing id of `request`.
    void replyFrames(const Request &request, const QList<QByteArray> &frames);
    // An update: topic, empty frame, header (payload the topic), body.
    void publish(const QByteArray &topic, const QByteArray &body, quint8 flags = Json | Compressed);

    // Every request received, in order.
    QList<Request> requests;
    // Subscription messages of the XPUB as received: byte 1 subscribe or 0 unsubscribe,
    // then the topic.
    QList<QByteArray> subscriptions;

private:
    void read();

    std::unique_ptr<zmq::context_t> m_context;
    std::unique_ptr<zmq::socket_t> m_router;
    std::unique_ptr<zmq::socket_t> m_xpub;
    quint16 m_port = 0;
    QTimer m_timer;
};
