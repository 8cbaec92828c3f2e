#include "hardware/router_devices/rs485/tcp/rs485tcpanswer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

std::optional<RS485TCPAnswer> parseRS485TCPAnswer(const QByteArray &line, quint16 converterId)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QVariantMap answer = document.object().toVariantMap();
    if (answer.value(QStringLiteral("command")).toString() != QLatin1String("rs485-raw"))
        return std::nullopt;
    const auto idValue = answer.constFind(QStringLiteral("id"));
    if (idValue != answer.cend() && idValue->toUInt() != converterId)
        return std::nullopt;
    RS485TCPAnswer result;
    result.success = answer.value(QStringLiteral("success"), false).toBool();
    if (!result.success)
        return result;
    for (const QVariant &value : answer.value(QStringLiteral("data")).toList())
        result.data.append(char(value.toUInt() & 0xFF));
    return result;
}
