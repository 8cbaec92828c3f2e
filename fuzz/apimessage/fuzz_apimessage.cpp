// One API message as the server reads a request: the header frame, then the body frame,
// which the header declares JSON or a key/value list, compressed (behind its size prefix) or
// not, the JSON:API request read from it and its entities read by the readers of the
// resource it names (the statistics query too).
// Input: one byte giving the header frame's length, the header frame, then the body frame.
#include "entityreaders.h"
#include "fuzzentries.h"

#include "conversion/jsonapistatistics.h"
#include "model/compressedbody.h"
#include "model/jsonapientity.h"
#include "model/jsonapirequest.h"
#include "model/keyvaluemessage.h"
#include "model/messageheader.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The server's limit is hundreds of megabytes, more than the fuzzer's memory limit; the
// check is the same at any limit.
constexpr qint64 uncompressedLimit = qint64(1) << 20;

// As the server reads a JSON body: a document that is no object reads as an empty one.
void readJsonRequest(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError)
        return;
    const JsonAPI::Request request = JsonAPI::Request::fromJson(document.object());
    // Both readers of a request document promise the same request.
    TARVIK_FUZZ_CHECK(request == JsonAPI::Request::fromVariant(QJsonDocument(document.object()).toVariant()));
    (void)request.newEntities();
    (void)request.existingEntities();
    // The resources read every entity of the request, new and existing alike, with the
    // record kind's reader; devices in the server's own form.
    for (const JsonAPI::Entity &entity : request.data)
        fuzzReadEntity(request.resource, entity, JsonAPI::programVersion());
    if (request.resource == u"statistics" && request.query)
        (void)JsonAPI::Statistics::requestFromQuery(*request.query);
}

// As the server reads a key/value body: the pairs become the attributes of one entity posted
// to the resource that the "topic" pair names.
void readKeyValueRequest(const QByteArray &payload)
{
    bool complete = true;
    const KeyValueMessage message = KeyValueMessage::fromByteArray(payload, &complete);
    // A list read to its end is written back byte for byte.
    if (complete && !payload.isEmpty())
        TARVIK_FUZZ_CHECK(message.toByteArray() == payload);
    const KeyValueMessage::Pair *topic = message.find("topic");
    if (!topic)
        return;
    JsonAPI::Entity entity(u"binary_wrapper"_s, QString());
    for (const KeyValueMessage::Pair &pair : message.pairs)
        entity.setAttribute(QString::fromUtf8(pair.first), QVariant(pair.second));
    const JsonAPI::Request request
            = JsonAPI::Request::makePost(QString::fromUtf8(topic->second), QString(), entity);
    (void)JsonAPI::Request::fromVariant(request.toVariant());
}

} // namespace

int fuzzApiMessage(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    const qsizetype headerLength = std::min<qsizetype>(data[0], qsizetype(size) - 1);
    const QByteArray headerFrame(bytes + 1, headerLength);
    const QByteArray body(bytes + 1 + headerLength, qsizetype(size) - 1 - headerLength);

    const std::optional<MessageHeader> header = MessageHeader::fromByteArray(headerFrame);
    if (!header)
        return 0;
    // The header is written back as read, but for the reserved byte.
    TARVIK_FUZZ_CHECK(header->toByteArray().mid(1) == headerFrame.mid(1));

    QByteArray payload = body;
    if (header->isCompressed()) {
        if (!CompressedBody::checkedUncompressedSize(body, uncompressedLimit))
            return 0;
        payload = qUncompress(body);
    }
    if (header->isJson())
        readJsonRequest(payload);
    else if (header->isKeyValue())
        readKeyValueRequest(payload);
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzApiMessage)
