// What a SecurOS video-surveillance server answers, as its gateway reads it: the REST
// answer that gives the WebSocket token (whose trace must never show the token), a
// camera's status answer with the states its text gives, and the subscription's messages.
// Input: one byte whose value modulo 3 picks the reader (token, camera status, WebSocket
// message), then the body or the message's UTF-8 text.
#include "fuzzentries.h"

#include "hardware/router_devices/rest/securos/securosreplies.h"

namespace {

void readTokenReply(const QByteArray &body)
{
    const SecurOSTokenReply reply = readSecurOSTokenReply(body);
    const QVariantMap answer = securOSJsonObject(body);
    if (answer.isEmpty()) {
        TARVIK_FUZZ_CHECK(reply.traced == body);
        return;
    }
    // The trace is the answer itself, with only the token put out of sight.
    const QVariantMap traced = securOSJsonObject(reply.traced);
    TARVIK_FUZZ_CHECK(traced.size() == answer.size());
    const QVariantMap data = traced.value(QStringLiteral("data")).toMap();
    if (answer.value(QStringLiteral("data")).toMap().contains(QStringLiteral("token")))
        TARVIK_FUZZ_CHECK(data.value(QStringLiteral("token")).toString() == securOSTokenMask);
}

void readCameraStatus(const QByteArray &body)
{
    const SecurOSCameraStatusReply reply = readSecurOSCameraStatusReply(body);
    if (!reply.success)
        return;
    RoutedSecurOSCamera camera;
    camera.armed = camera.alarmed = camera.attached = true;
    if (!applySecurOSCameraState(reply.state, camera))
        TARVIK_FUZZ_CHECK(camera.armed && camera.alarmed && camera.attached);
}

void readWsMessage(const QByteArray &text)
{
    const SecurOSWsMessage message = readSecurOSWsMessage(QString::fromUtf8(text));
    if (message.kind != SecurOSWsMessage::Kind::CameraState)
        TARVIK_FUZZ_CHECK(message.cameraId.isEmpty() && !message.armed && !message.alarmed
                          && !message.attached);
}

} // namespace

int fuzzSecurOS(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 3) {
    case 0:
        readTokenReply(body);
        break;
    case 1:
        readCameraStatus(body);
        break;
    default:
        readWsMessage(body);
        break;
    }
    return 0;
}

TARVIK_FUZZ_HARNESS("securos", fuzzSecurOS)
