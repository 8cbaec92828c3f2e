// What the request endpoints hand a request to and get back: the connection a request came
// on, the reply, and the handler interface the dispatcher implements. Plain values; the
// handler is called from the endpoints' request pool, several calls at once.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QVariant>

#include <optional>

// The client connection of one request.
struct ApiConnection
{
    // The routing identity ZeroMQ gave the request (its first frame).
    QByteArray identity;
    // The key of the connection's login session. A peer may choose its routing identity, so
    // the endpoints give each connection a key of its own: a new connection that reuses
    // another's identity does not find that one's session.
    QByteArray sessionKey;
    // The peer's network address; empty when unknown.
    QString peerAddress;
};

struct ApiReply
{
    enum Kind : int {
        JsonDocument = 0, // a JSON:API response as compact JSON text
        KeyValue = 1,     // a serialised key/value message (raw downloads)
    };

    Kind kind = JsonDocument;
    QByteArray bytes;
};

class ApiRequestHandler
{
public:
    virtual ~ApiRequestHandler() = default;

    // `message` is the request document in variant form. Thread-safe.
    virtual ApiReply handleRequest(const QVariant &message, const ApiConnection &connection) = 0;
    // The connection of `sessionKey` has closed: its login session ends. Called in the
    // endpoints' thread; thread-safe.
    virtual void connectionClosed(const QByteArray &sessionKey) { Q_UNUSED(sessionKey); }
    // The reply to a request cheap enough to answer on the endpoints' own thread (no lock
    // held for long, nothing read but memory, a small reply), or nothing for a request that
    // goes to the pool. Thread-safe; by default every request goes to the pool.
    virtual std::optional<ApiReply> handleQuickRequest(const QVariant &message,
                                                       const ApiConnection &connection)
    {
        Q_UNUSED(message);
        Q_UNUSED(connection);
        return std::nullopt;
    }
    // The two above for a request the endpoints read from JSON. A handler that reads the
    // document as it stands saves making its variant form for every request; by default it
    // is made and handed to the two above.
    virtual ApiReply handleJsonRequest(const QJsonDocument &document,
                                       const ApiConnection &connection)
    {
        return handleRequest(document.toVariant(), connection);
    }
    virtual std::optional<ApiReply> handleQuickJsonRequest(const QJsonDocument &document,
                                                           const ApiConnection &connection)
    {
        return handleQuickRequest(document.toVariant(), connection);
    }
};
