// The readers of what a SecurOS video-surveillance server answers: the REST replies that
// give the WebSocket token and a camera's state, and the messages of the WebSocket
// subscription. They accept any bytes; a body that is no JSON object reads as an empty
// answer, that is, one without success. Plain functions, any thread.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantMap>

struct RoutedSecurOSCamera
{
    QString id;
    QSet<QUuid> devices;
    bool armed = false;
    bool alarmed = false;
    bool attached = false;
};

// The answer to "/api/v1/ws_auth".
struct SecurOSTokenReply
{
    bool success = false;
    QString token;
    // The answer as traces may show it: its compact JSON with the token masked; the body
    // itself when it is no JSON object.
    QByteArray traced;
};

// The answer to "/api/v1/cameras/<id>/status".
struct SecurOSCameraStatusReply
{
    bool success = false;
    // The camera's status text, "ARMED" say; empty when the answer gives none.
    QString state;
};

// A message of the subscription.
struct SecurOSWsMessage
{
    enum class Kind {
        Other,
        // The server refused the token.
        Error,
        // A camera's states changed.
        CameraState,
        AuthSuccess,
    };

    Kind kind = Kind::Other;
    // For CameraState only.
    QString cameraId;
    bool armed = false;
    bool alarmed = false;
    bool attached = false;
};

// What traces show in place of a token.
inline const QString securOSTokenMask = QStringLiteral("********");

QVariantMap securOSJsonObject(const QByteArray &text);
QByteArray securOSCompactJson(const QVariantMap &map);

SecurOSTokenReply readSecurOSTokenReply(const QByteArray &body);
SecurOSCameraStatusReply readSecurOSCameraStatusReply(const QByteArray &body);
SecurOSWsMessage readSecurOSWsMessage(const QString &message);

// The states a camera status text gives (armed, alarmed, attached); false, with the camera
// unchanged, for a text that is not a known state.
bool applySecurOSCameraState(const QString &state, RoutedSecurOSCamera &camera);
