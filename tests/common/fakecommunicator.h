// The real JSON communicator with its requests kept in the process: every request is
// recorded decoded (method, link, entities, or the key/value pairs of an upload) and waits
// for the test's answer (`reply`, `replyUids`, `replyErrors`, `expire`, `loseConnection`);
// `publish` feeds a topic through the real receiving path and decoders; `login` connects as an
// accepted login does. Its request socket points at a loopback port nobody serves, so nothing leaves.
// Time-outs run on a manual clock of its own. GUI thread, like the communicator.
#pragma once

#include "communicator/jsonbackendcommunicator.h"
#include "manualclock.h"
#include "model/jsonapientity.h"
#include "model/jsonapirequest.h"
#include "model/jsonapiresponse.h"
#include "model/keyvaluemessage.h"
#include "model/messageheader.h"

#include <QJsonDocument>
#include <QUrl>

#include <chrono>

namespace fakecommunicator_detail {

// Built before the communicator, which reads it from its construction on.
struct ClockHolder
{
    ClockHolder()
        : manualClock(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC))
    {
        manualClock.release();
    }
    ManualClock manualClock;
};

} // namespace fakecommunicator_detail

class FakeCommunicator final : private fakecommunicator_detail::ClockHolder,
                               public JsonBackendCommunicator
{
public:
    struct Request
    {
        QByteArray id; // "resource:counter"
        bool keyValue = false;
        // A JSON request as the server would read it: method, resource, id, query, data.
        JsonAPI::Request document;
        QString link;
        // An upload's pairs, "topic" first.
        KeyValueMessage message;

        QString resource() const { return QString::fromUtf8(id.left(id.indexOf(':'))); }
    };

    explicit FakeCommunicator(QObject *parent = nullptr, bool ignoreCompat = false)
        : JsonBackendCommunicator(parent, ignoreCompat, manualClock)
    { }
    ~FakeCommunicator() override { disconnectFromServer(); }

    // Starts a connection as `user` and accepts it as `group`: Connected, `userGroup` set.
    // Another `address` is another server, at a port nobody serves as well.
    void login(const QString &group = QStringLiteral("admin"),
               const QString &user = QStringLiteral("admin"),
               const QString &address = QStringLiteral("127.0.0.1:1"))
    {
        init(address, user, QStringLiteral("rpjda"));
        JsonAPI::Entity entity(QStringLiteral("auth"), QStringLiteral("1"));
        entity.setAttribute(QStringLiteral("group"), group);
        JsonAPI::Response response(entity.toVariant());
        response.serverVersion = clientVersion();
        reply(takeLast(QStringLiteral("auth")), response);
    }

    // The recorded requests not yet answered, oldest first.
    QList<Request> requests;

    // The oldest unanswered request of `resource`; an empty one when there is none.
    Request take(const QString &resource)
    {
        for (qsizetype i = 0; i < requests.size(); ++i) {
            if (requests[i].resource() == resource)
                return requests.takeAt(i);
        }
        return {};
    }
    Request takeLast(const QString &resource)
    {
        for (qsizetype i = requests.size() - 1; i >= 0; --i) {
            if (requests[i].resource() == resource)
                return requests.takeAt(i);
        }
        return {};
    }

    // Answers a request with a document, as the server's reply socket would deliver it.
    void reply(const Request &request, const JsonAPI::Response &response)
    {
        deliver(request.id, MessageHeader::Json, response.toJson());
    }
    // Answers with a document already in its wire form (a benchmark's prepared reply);
    // `compressed`: the body is compressed, as the server sends every JSON reply.
    void replyJson(const Request &request, const QByteArray &json, bool compressed = false)
    {
        deliver(request.id,
                quint8(compressed ? MessageHeader::Json | MessageHeader::Compressed
                                  : MessageHeader::Json),
                json);
    }
    // Answers with a key/value message (a download).
    void replyKeyValue(const Request &request, const KeyValueMessage &message)
    {
        deliver(request.id, MessageHeader::KeyValue, message.toByteArray());
    }
    // Answers with a change report naming `added` as added.
    void replyUids(const Request &request, const std::vector<QUuid> &added)
    {
        JsonAPI::Entity report(QStringLiteral("response"), QString());
        for (const QUuid &uid : added)
            report.addRelationship(QStringLiteral("added"), QString(), uid.toString());
        JsonAPI::Response response(std::vector<JsonAPI::Entity>{report});
        response.serverVersion = clientVersion();
        reply(request, response);
    }
    void replyErrors(const Request &request, const std::vector<JsonAPI::Error> &errors)
    {
        JsonAPI::Response response;
        response.errors = errors;
        response.serverVersion = clientVersion();
        reply(request, response);
    }
    // Lets every pending request time out: each ends as a time-out does, and the recorded
    // requests are dropped.
    void expire()
    {
        expireRequests();
        manualClock.advance(std::chrono::milliseconds(StatisticsTimeoutMs) + std::chrono::hours(1));
        expireRequests();
        requests.clear();
    }

    // The connection lost, as the client finds it lost (no answer to its keep-alive, a send
    // that failed): every pending request ends with it, and the next login waits for the
    // back-off.
    void loseConnection() { scheduleReconnect(); }

    // A published update on `topic` (with a locale suffix where the topic has one), through
    // the real receiving path and decoders.
    void publish(const QByteArray &topic, const std::vector<JsonAPI::Entity> &entities,
                 const QVersionNumber &version = clientVersion())
    {
        JsonAPI::Response response(entities);
        response.serverVersion = version;
        onSubscriptionMessage({topic, QByteArray(),
                               MessageHeader(MessageHeader::Json, topic).toByteArray(),
                               response.toJson()});
    }

    using AbstractBackendCommunicator::pendingRequestCount;

protected:
    zmqqt::SendResult writeRequest(const QByteArrayList &frames) override
    {
        Request request;
        const std::optional<MessageHeader> header = MessageHeader::fromByteArray(frames.value(1));
        if (header) {
            request.id = header->payload;
            const QByteArray body = header->isCompressed() ? qUncompress(frames.value(2))
                                                           : frames.value(2);
            request.keyValue = header->isKeyValue();
            if (request.keyValue) {
                request.message = KeyValueMessage::fromByteArray(body);
            } else {
                const QVariant document = QJsonDocument::fromJson(body).toVariant();
                request.document = JsonAPI::Request::fromVariant(document);
                request.link = document.toMap().value(QStringLiteral("link")).toString();
            }
        }
        requests.append(request);
        return {};
    }

private:
    void deliver(const QByteArray &id, quint8 flags, const QByteArray &body)
    {
        onReplyMessage({QByteArray(), MessageHeader(flags, id).toByteArray(), body});
    }
};
