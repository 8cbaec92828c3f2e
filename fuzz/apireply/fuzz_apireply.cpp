// One message from the server as the client reads it: the frames go through the
// communicator's message parser (delimiter, header, compressed body behind its size
// prefix); a publication then goes through the communicator itself, which reads the JSON:API
// response and hands it to its topic's decoder; a reply is read as the decoder of the
// request it answers reads it (the resource in its request id): the change report's uids,
// the login's group and version, the records with their readers, the key/value downloads
// and the compressed 3D model with its cap.
// Input: one byte giving the topic frame's length (none for a reply), the topic, one byte
// giving the header frame's length, the header frame, then the body frame.
#include "entityreaders.h"
#include "fuzzentries.h"

#include "communicator/jsonbackendcommunicator.h"
#include "model/compressedbody.h"
#include "model/keyvaluemessage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The communicator's receiving side opened to the harness. It never connects: nothing is
// sent, and what it would do after a message (log in again, disconnect) is queued, and
// dropped by the harness.
class FuzzCommunicator final : public JsonBackendCommunicator
{
public:
    FuzzCommunicator()
        : JsonBackendCommunicator(nullptr, true)
    { }
    using JsonBackendCommunicator::onSubscriptionMessage;
};

FuzzCommunicator &communicator()
{
    // Made once and kept to the end, as the client keeps its own: making one starts the
    // sockets' threads, and the destructor waits half a second.
    static FuzzCommunicator *const instance = new FuzzCommunicator;
    return *instance;
}

// As the communicator reads a JSON reply: a reply with errors reads as one without data.
JsonAPI::Response readResponse(const QByteArray &body)
{
    JsonAPI::Response response
            = JsonAPI::Response::fromVariant(QJsonDocument::fromJson(body).toVariant());
    if (!response.errors.empty() && !response.dataBesideErrors)
        response.data.clear();
    return response;
}

void readJsonReply(const QString &resource, const QByteArray &body)
{
    const JsonAPI::Response response = readResponse(body);
    // Every change answers with its report; the callbacks read its uids.
    (void)JsonBackendCommunicator::changedUids(response);
    if (response.data.empty())
        return;
    const JsonAPI::Entity &first = response.data.front();
    if (resource == u"auth") {
        (void)first.attribute<QString>(u"group"_s);
        (void)communicator().isCompatible(response.serverVersion);
    } else if (resource == u"ping") {
        (void)QDateTime::fromString(first.id, Qt::ISODate);
    } else {
        for (const JsonAPI::Entity &entity : response.data)
            fuzzReadEntity(resource, entity, response.serverVersion);
    }
}

void readKeyValueReply(const QString &resource, const QByteArray &body)
{
    const KeyValueMessage message = KeyValueMessage::fromByteArray(body);
    if (resource != u"view_3d_model")
        return;
    const KeyValueMessage::Pair *data = message.find("data");
    if (data && CompressedBody::checkedUncompressedSize(data->second,
                                                        AbstractBackendCommunicator::MaxUncompressedBytes)) {
        (void)qUncompress(data->second);
    }
}

} // namespace

int fuzzApiReply(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    qsizetype at = 0;
    const auto frame = [&]() {
        if (at >= qsizetype(size))
            return QByteArray();
        const qsizetype length = std::min<qsizetype>(data[at], qsizetype(size) - at - 1);
        const QByteArray taken(bytes + at + 1, length);
        at += 1 + length;
        return taken;
    };
    const QByteArray topic = frame();
    const QByteArray header = frame();
    const QByteArray body(bytes + std::min<qsizetype>(at, qsizetype(size)),
                          qsizetype(size) - std::min<qsizetype>(at, qsizetype(size)));

    if (!topic.isEmpty()) {
        FuzzCommunicator &client = communicator();
        client.onSubscriptionMessage({topic, QByteArray(), header, body});
        QCoreApplication::removePostedEvents(&client);
        return 0;
    }
    const std::optional<AbstractBackendCommunicator::ParsedMessage> parsed
            = AbstractBackendCommunicator::parseMessage({QByteArray(), header, body});
    if (!parsed)
        return 0;
    // The request id is the resource, ":" and the request counter.
    const qsizetype colon = parsed->headerPayload.lastIndexOf(':');
    const QString resource = QString::fromUtf8(
            colon < 0 ? parsed->headerPayload : parsed->headerPayload.left(colon));
    if (parsed->kind == AbstractBackendCommunicator::ParsedMessage::Json)
        readJsonReply(resource, parsed->body);
    else
        readKeyValueReply(resource, parsed->body);
    return 0;
}

#ifndef TARVIK_FUZZ_REPLAY
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The communicator's timers and queued calls want an application object.
    static QCoreApplication application(*argc, *argv);
    (void)communicator();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzzApiReply(data, size);
}
#endif
