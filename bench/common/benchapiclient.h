// What the benchmarks that talk to a server instance's JSON API share (free ports come from
// the tests' own helper): the server instance in a thread of its own, and a DEALER's requests and replies.
#pragma once

#include "apitestsupport.h"
#include "api/server/jsonapiprovider.h"
#include "model/messageheader.h"
#include "state/backendmanager.h"

#include <QJsonDocument>
#include <QSemaphore>
#include <QThread>

#include <string>

#include <zmq.hpp>

namespace BenchApi {

inline QByteArray document(const QVariantMap &map)
{
    return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
}

inline void sendRequest(zmq::socket_t &dealer, const QByteArray &requestId, const QByteArray &body)
{
    const QByteArray header = MessageHeader(MessageHeader::Json, requestId).toByteArray();
    dealer.send(zmq::message_t(), zmq::send_flags::sndmore);
    dealer.send(zmq::buffer(header.constData(), size_t(header.size())), zmq::send_flags::sndmore);
    dealer.send(zmq::buffer(body.constData(), size_t(body.size())), zmq::send_flags::none);
}

// Reads one whole reply; returns its last frame.
inline QByteArray receiveReply(zmq::socket_t &dealer)
{
    QByteArray last;
    for (;;) {
        zmq::message_t message;
        (void)dealer.recv(message);
        last = QByteArray(static_cast<const char *>(message.data()), qsizetype(message.size()));
        if (!message.more())
            return last;
    }
}

// Logs in as the built-in administrator; false (with the reply printed) when refused.
inline bool loginAsAdmin(zmq::socket_t &dealer)
{
    sendRequest(dealer, "login",
                document({{"method", "POST"},
                          {"link", "auth"},
                          {"client_version", "5.8.0"},
                          {"data", QVariantMap{{"type", "auth"},
                                               {"attributes",
                                                QVariantMap{{"login", "admin"},
                                                            {"password", "rpjda"},
                                                            {"locale", "en_GB"}}}}}}));
    const QByteArray login = qUncompress(receiveReply(dealer));
    if (login.contains("\"group\":\"admin\""))
        return true;
    std::fprintf(stderr, "login failed: %s\n", login.constData());
    return false;
}

// One server instance with its JSON API on `port`, in a thread of its own.
class ServerThread : public QThread
{
public:
    ServerThread(QString folder, quint16 port)
        : m_folder(std::move(folder))
        , m_port(port)
    { }

    ~ServerThread() override
    {
        quit();
        wait();
    }

    void begin()
    {
        start();
        m_ready.acquire();
    }

protected:
    void run() override
    {
        BackendManager root(BackendManager::EmbeddedRunMode, m_folder, m_port,
                            jsonApiProviderFactory());
        m_ready.release();
        exec();
    }

private:
    const QString m_folder;
    const quint16 m_port;
    QSemaphore m_ready;
};

} // namespace BenchApi
