// A client of the JSON API as an outside program would write it: a cppzmq DEALER that sends
// framed requests and waits for replies with a time limit, and the request documents.
#pragma once

#include "model/messageheader.h"
#include "testports.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <zmq.hpp>

#include <unistd.h>

namespace ApiTest {

// The first of `count` consecutive free ports, reserved for this program (testports.h).
inline quint16 freePortRun(int count)
{
    return TestPorts::freePortRun(count);
}

// Two consecutive free ports.
inline quint16 freePortPair()
{
    return TestPorts::freePortPair();
}

// Whether a socket of this process listens on the TCP port, at any address. Tests running
// beside this one draw and probe ports of the same range: a bind of one's own could meet one
// of theirs, the kernel's tables and this process's descriptors cannot.
inline bool listensHere(quint16 port)
{
    QSet<QByteArray> inodes;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the column names
        while (!file.atEnd()) {
            // sl local_address rem_address st queues timer retransmits uid timeout inode ...
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() < 10 || fields.at(3) != "0A") // LISTEN
                continue;
            const QByteArray &local = fields.at(1);
            bool ok = false;
            if (local.mid(local.lastIndexOf(':') + 1).toUInt(&ok, 16) == port && ok)
                inodes.insert(fields.at(9));
        }
    }
    if (inodes.isEmpty())
        return false;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::System
                                                     | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray path = descriptors.filePath(name).toLocal8Bit();
        const ssize_t length = ::readlink(path.constData(), target, sizeof(target) - 1);
        if (length <= 0)
            continue;
        const QByteArray link(target, length);
        if (link.startsWith("socket:[") && link.endsWith(']')
            && inodes.contains(link.mid(8, link.size() - 9))) {
            return true;
        }
    }
    return false;
}

// Another program on a port of 127.0.0.1: a plain ROUTER socket that holds it and takes
// whatever a client sends there, as a second server would.
class PortHolder
{
public:
    explicit PortHolder(quint16 port)
        : m_socket(m_context, zmq::socket_type::router)
    {
        m_socket.set(zmq::sockopt::linger, 0);
        m_socket.bind("tcp://127.0.0.1:" + std::to_string(port));
    }

    // Whether anything has reached it so far.
    bool received()
    {
        zmq::message_t message;
        return m_socket.recv(message, zmq::recv_flags::dontwait).has_value();
    }

    // Lets the port go before it returns. Closing the socket alone leaves the unbinding to
    // ZeroMQ's I/O thread, which a loaded machine delays past the next bind of the port;
    // ending the context waits for that thread.
    void close()
    {
        m_socket.close();
        m_context.close();
    }

private:
    zmq::context_t m_context;
    zmq::socket_t m_socket;
};

inline QVariantMap request(const QString &method, const QString &link,
                           const QVariant &data = {}, const QString &clientVersion = "5.8.0")
{
    QVariantMap document{{"method", method}, {"link", link}};
    if (data.isValid())
        document.insert("data", data);
    if (!clientVersion.isNull())
        document.insert("client_version", clientVersion);
    return document;
}

inline QVariantMap loginRequest(const QString &login, const QString &password,
                                const QString &locale, const QString &clientVersion = "5.8.0")
{
    const QVariantMap entity{
            {"type", "auth"},
            {"id", ""},
            {"attributes",
             QVariantMap{{"login", login}, {"password", password}, {"locale", locale}}}};
    return request("POST", "auth", entity, clientVersion);
}

inline QByteArray json(const QVariantMap &document)
{
    return QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact);
}

// The frames of the socket's next message, or nothing within `timeoutMs` (0: only what has
// already arrived).
inline std::optional<QList<QByteArray>> receiveMessage(zmq::socket_t &socket, int timeoutMs)
{
    zmq::pollitem_t item{socket.handle(), 0, ZMQ_POLLIN, 0};
    if (zmq::poll(&item, 1, std::chrono::milliseconds(timeoutMs)) <= 0)
        return std::nullopt;
    QList<QByteArray> frames;
    for (;;) {
        zmq::message_t message;
        (void)socket.recv(message);
        frames.append(QByteArray(static_cast<const char *>(message.data()),
                                 qsizetype(message.size())));
        if (!message.more())
            return frames;
    }
}

class Dealer
{
public:
    Dealer(zmq::context_t &context, quint16 port, const QByteArray &routingId = {})
        : m_socket(context, zmq::socket_type::dealer)
    {
        m_socket.set(zmq::sockopt::linger, 0);
        if (!routingId.isEmpty())
            m_socket.set(zmq::sockopt::routing_id,
                         zmq::const_buffer(routingId.constData(), size_t(routingId.size())));
        m_socket.connect("tcp://127.0.0.1:" + std::to_string(port));
    }

    void sendFrames(const QList<QByteArray> &frames)
    {
        for (qsizetype i = 0; i < frames.size(); ++i) {
            m_socket.send(zmq::buffer(frames[i].constData(), size_t(frames[i].size())),
                          i + 1 < frames.size() ? zmq::send_flags::sndmore
                                                : zmq::send_flags::none);
        }
    }

    // The delimiter, the header and the body, as the endpoints expect them.
    void send(quint8 flags, const QByteArray &requestId, const QByteArray &body)
    {
        sendFrames({QByteArray(), MessageHeader(flags, requestId).toByteArray(), body});
    }

    void sendJson(const QVariantMap &document, const QByteArray &requestId = "1",
                  bool compressed = false)
    {
        if (compressed)
            send(0x06, requestId, qCompress(json(document)));
        else
            send(0x02, requestId, json(document));
    }

    // The frames of the next message, or nothing within `timeoutMs`.
    // Waits as long as call() does: a login digest under the sanitizers on a loaded machine
    // takes seconds. Checks that expect nothing pass a short wait of their own.
    std::optional<QList<QByteArray>> receive(int timeoutMs = 30000)
    {
        return receiveMessage(m_socket, timeoutMs);
    }

    // The reply's JSON document, uncompressed, with its header; empty when none came or the
    // reply is not a JSON reply.
    struct JsonReply
    {
        MessageHeader header;
        QVariantMap document;
    };
    std::optional<JsonReply> receiveJson(int timeoutMs = 30000)
    {
        const std::optional<QList<QByteArray>> frames = receive(timeoutMs);
        if (!frames || frames->size() != 3 || !frames->at(0).isEmpty())
            return std::nullopt;
        const std::optional<MessageHeader> header = MessageHeader::fromByteArray(frames->at(1));
        if (!header)
            return std::nullopt;
        const QByteArray body = header->isCompressed() ? qUncompress(frames->at(2)) : frames->at(2);
        return JsonReply{*header, QJsonDocument::fromJson(body).toVariant().toMap()};
    }

    // Sends the request under a fresh request id and waits for the reply with that id, so a
    // late reply to an earlier request (one that outlived its wait on a loaded machine) is
    // skipped rather than taken for this one.
    std::optional<QVariantMap> call(const QVariantMap &document, int timeoutMs = 30000)
    {
        const QByteArray requestId = "call-" + QByteArray::number(++m_calls);
        sendJson(document, requestId);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            const std::optional<JsonReply> reply
                    = receiveJson(int(std::max<qint64>(1, timeoutMs - waited.elapsed())));
            if (!reply)
                return std::nullopt;
            if (reply->header.payload == requestId)
                return reply->document;
        }
        return std::nullopt;
    }

    zmq::socket_t &socket() { return m_socket; }

private:
    zmq::socket_t m_socket;
    quint64 m_calls = 0;
};

// A client of the update port: the topics it subscribes to, and the updates as they come.
class Subscriber
{
public:
    Subscriber(zmq::context_t &context, quint16 updatePort, const QList<QByteArray> &topics)
        : m_socket(context, zmq::socket_type::sub)
    {
        m_socket.set(zmq::sockopt::linger, 0);
        for (const QByteArray &topic : topics)
            m_socket.set(zmq::sockopt::subscribe,
                         zmq::const_buffer(topic.constData(), size_t(topic.size())));
        m_socket.connect("tcp://127.0.0.1:" + std::to_string(updatePort));
    }

    // The next update's frames: topic, empty, header and the compressed payloads.
    // Waits as long as call() does: a login digest under the sanitizers on a loaded machine
    // takes seconds. Checks that expect nothing pass a short wait of their own.
    std::optional<QList<QByteArray>> receive(int timeoutMs = 30000)
    {
        return receiveMessage(m_socket, timeoutMs);
    }

    // The topic and document of the next update with one payload.
    std::optional<std::pair<QByteArray, QVariantMap>> receiveDocument(int timeoutMs = 5000)
    {
        const std::optional<QList<QByteArray>> frames = receive(timeoutMs);
        if (!frames || frames->size() != 4)
            return std::nullopt;
        return std::pair(frames->at(0),
                         QJsonDocument::fromJson(qUncompress(frames->at(3))).toVariant().toMap());
    }

private:
    zmq::socket_t m_socket;
};

inline QString errorCode(const QVariantMap &document)
{
    return document.value("errors").toList().value(0).toMap().value("code").toString();
}

inline QString errorTitle(const QVariantMap &document)
{
    return document.value("errors").toList().value(0).toMap().value("title").toString();
}

inline QVariantMap dataEntity(const QVariantMap &document)
{
    return document.value("data").toMap();
}

// The ids a change report lists under "added", "changed" or "deleted".
inline QStringList reportedIds(const QVariantMap &document, const QString &event)
{
    QStringList ids;
    const QVariantList members = dataEntity(document)
                                         .value("relationships")
                                         .toMap()
                                         .value(event)
                                         .toMap()
                                         .value("data")
                                         .toList();
    for (const QVariant &member : members)
        ids.append(member.toMap().value("id").toString());
    return ids;
}

// The uid of the record that a post of one, with these attributes, adds; null when none was
// added (or no answer came).
inline QUuid addedOne(Dealer &dealer, const QString &resource, const QString &type,
                      const QVariantMap &attributes)
{
    const auto reply = dealer.call(request(
            QStringLiteral("POST"), resource,
            QVariantList{QVariantMap{{QStringLiteral("type"), type}, {QStringLiteral("id"), QString()},
                                     {QStringLiteral("attributes"), attributes}}}));
    return reply ? QUuid::fromString(reportedIds(*reply, QStringLiteral("added")).value(0)) : QUuid();
}

} // namespace ApiTest
