#include "hardware/router_devices/rest/securos/securosreplies.h"

#include <QJsonDocument>
#include <QJsonObject>

QVariantMap securOSJsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

QByteArray securOSCompactJson(const QVariantMap &map)
{
    return QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact);
}

SecurOSTokenReply readSecurOSTokenReply(const QByteArray &body)
{
    SecurOSTokenReply reply;
    QVariantMap answer = securOSJsonObject(body);
    QVariantMap data = answer.value(QStringLiteral("data")).toMap();
    reply.token = data.value(QStringLiteral("token")).toString();
    reply.success = answer.value(QStringLiteral("success")).toBool();
    if (answer.isEmpty()) {
        reply.traced = body;
    } else {
        if (data.contains(QStringLiteral("token"))) {
            data.insert(QStringLiteral("token"), securOSTokenMask);
            answer.insert(QStringLiteral("data"), data);
        }
        reply.traced = securOSCompactJson(answer);
    }
    return reply;
}

SecurOSCameraStatusReply readSecurOSCameraStatusReply(const QByteArray &body)
{
    SecurOSCameraStatusReply reply;
    const QVariantMap answer = securOSJsonObject(body);
    reply.success = answer.value(QStringLiteral("success")).toBool();
    reply.state = answer.value(QStringLiteral("data"))
                          .toMap()
                          .value(QStringLiteral("status"))
                          .toMap()
                          .value(QStringLiteral("state"))
                          .toString();
    return reply;
}

SecurOSWsMessage readSecurOSWsMessage(const QString &message)
{
    SecurOSWsMessage read;
    const QVariantMap map = securOSJsonObject(message.toUtf8());
    const QString type = map.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("error")) {
        read.kind = SecurOSWsMessage::Kind::Error;
    } else if (type == QLatin1String("state")) {
        const QVariantMap data = map.value(QStringLiteral("data")).toMap();
        if (data.value(QStringLiteral("type")).toString() != QLatin1String("CAM"))
            return read;
        read.kind = SecurOSWsMessage::Kind::CameraState;
        read.cameraId = data.value(QStringLiteral("id")).toString();
        const QVariantMap states = data.value(QStringLiteral("states")).toMap();
        read.alarmed = states.value(QStringLiteral("alarmed")).toBool();
        read.armed = states.value(QStringLiteral("armed")).toBool();
        read.attached = states.value(QStringLiteral("attached")).toBool();
    } else if (type == QLatin1String("auth success")) {
        read.kind = SecurOSWsMessage::Kind::AuthSuccess;
    }
    return read;
}

bool applySecurOSCameraState(const QString &state, RoutedSecurOSCamera &camera)
{
    struct States
    {
        const char *name;
        bool armed, alarmed, attached;
    };
    static constexpr States table[] = {
            {"ALARMED", true, true, true},     {"ARMED", true, false, true},
            {"DETACHED", true, true, false},   {"DISARMED", false, false, true},
            {"DISARM_DETACHED", false, false, false},
    };
    for (const States &entry : table) {
        if (state == QLatin1String(entry.name)) {
            camera.armed = entry.armed;
            camera.alarmed = entry.alarmed;
            camera.attached = entry.attached;
            return true;
        }
    }
    return false;
}
