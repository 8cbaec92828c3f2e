/*
 * Turns answer lines into field maps and decides whom an answer belongs to: the owed sends are
 * asked first, then the request on the wire. The functions keep no state, so removing the settled
 * sends is up to the caller.
 */
#include "hardware/router_devices/dali/dalianswer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>

#include <algorithm>

std::optional<QVariantMap> parseDaliAnswerLine(const QByteArray &line)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}

DaliAnswerMatch matchDaliAnswer(const QVariantMap &answer, const std::deque<DaliOwedAnswer> &owed,
                                const QSet<QString> *headReplyCommands)
{
    const QString command = answer.value(QStringLiteral("command")).toString();
    const auto late = std::find_if(owed.begin(), owed.end(),
                                   [&command](const DaliOwedAnswer &send) {
                                       return send.replyCommands.contains(command);
                                   });
    DaliAnswerMatch match;
    if (late != owed.end()) {
        match.owner = DaliAnswerMatch::OwedSend;
        // With three sends owed and an answer that fits the second, the index is 1 and 2 are
        // settled: as answers come in order, the first will get none.
        match.settledSends = std::size_t(late - owed.begin()) + 1;
        return match;
    }
    if (!headReplyCommands || !headReplyCommands->contains(command))
        return match;
    match.owner = DaliAnswerMatch::Head;
    match.success = answer.value(QStringLiteral("success")).toBool();
    return match;
}

std::optional<uint> daliFoundBallastAddress(const QVariantMap &answer)
{
    // toList yields an empty list for data that is no list, so both cases end in nullopt.
    const QVariantList data = answer.value(QStringLiteral("data")).toList();
    if (data.isEmpty())
        return std::nullopt;
    return data.front().toUInt();
}

int daliTestedShortAddress(const QVariantMap &answer)
{
    return answer.value(QStringLiteral("data")).toInt();
}
