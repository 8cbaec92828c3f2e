// One message of the DALI gateway to its interface unit (a JSON object sent as one line)
// together with how its answers are handled: which answer names belong to it, its
// time-out and resends, and the handlers run on an answer, a failure and the send.
// A request without a message only runs its send handlers when it reaches the head of
// the queue; the gateway uses those to move its status in step with the traffic.
// A plain value, copied into the gateway's queue with its handlers; used in the
// gateway's thread only.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class DaliRouterRequest
{
public:
    // What the gateway looks for in its queue by purpose.
    enum Kind {
        KindOther = 0,
        KindLevelSet = 1,
        KindLevelRefresh = 2,
        KindSensorRead = 3,
        KindLampStatus = 4,
    };

    using ReplyHandler = std::function<bool(const QVariantMap &answer)>;
    using FailureHandler = std::function<void(const QVariantMap &answer)>;
    using SendHandler = std::function<void()>;

    explicit DaliRouterRequest(const QString &command);
    static DaliRouterRequest fromSendHandler(const SendHandler &handler);

    DaliRouterRequest &setRetries(int count);
    DaliRouterRequest &setTimeout(int ms);
    DaliRouterRequest &setRetryDelay(int ms);
    DaliRouterRequest &setKind(int tag);
    DaliRouterRequest &setReplyCommands(const QSet<QString> &names);
    DaliRouterRequest &setCommand(const QString &name);
    DaliRouterRequest &setData(const QVariant &value);
    DaliRouterRequest &setValue(const QString &key, const QVariant &value);
    // "data" becomes a list (whatever it held before that was no list counts as empty)
    // ending with the low eight bits of b.
    DaliRouterRequest &appendByte(int b);
    DaliRouterRequest &appendShortCommand(int address);
    DaliRouterRequest &appendShortArcPower(int address);
    DaliRouterRequest &appendGroupCommand(int group);
    DaliRouterRequest &appendGroupArcPower(int group);
    DaliRouterRequest &addReplyHandler(const ReplyHandler &handler);
    DaliRouterRequest &addFailureHandler(const FailureHandler &handler);
    DaliRouterRequest &addSendHandler(const SendHandler &handler);

    // Whether "data" opens with an address byte of that short address or group.
    bool targetsShortAddress(int address) const;
    bool targetsGroup(int group) const;
    QString command() const { return message.value(QStringLiteral("command")).toString(); }

    QVariantMap message;
    QSet<QString> replyCommands;
    int retryDelayMs = 200;
    int retries = 2;
    int timeoutMs = 3000;
    QList<ReplyHandler> onReply;
    QList<FailureHandler> onFailure;
    QList<SendHandler> onSend;
    int kind = KindOther;
};

// DALI forward-frame address bytes: a short address or a group followed by a command, or
// by a direct arc power level.
int shortAddressByte(int address, bool arcPower);
int groupAddressByte(int group, bool arcPower);

// The DALI arc power level of a lamp power in per cent on the logarithmic dimming curve:
// 0 (off) for 0 and below, otherwise 1..254; powers above 100 % give 254 and tiny ones 1,
// so no value wraps into the mask value 255 or a wrong level.
int daliLevelFromPercent(double percent);

// The number an answer carries in "data"; nothing when "data" is missing or null.
std::optional<quint32> daliAnswerValue(const QVariantMap &answer);
