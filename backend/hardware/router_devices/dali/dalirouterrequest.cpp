/*
 * Builds the gateway's requests and converts between its numbers and DALI bytes or levels. The
 * setters and append methods change the request in place and return it, so calls can be chained.
 * Bytes gather in "data" in call order, so the address byte has to be appended first: the target
 * checks look at that element alone. The free functions at the end share no state with a request.
 */
#include "hardware/router_devices/dali/dalirouterrequest.h"

#include <algorithm>
#include <cmath>

namespace {

const QString commandKey = QStringLiteral("command");
const QString dataKey = QStringLiteral("data");

// The first number of "data" when it is a non-empty list.
std::optional<int> firstDataByte(const QVariantMap &message)
{
    const QVariant data = message.value(dataKey);
    // A single number stored through setData is no list, so such a request matches neither target
    // check.
    if (data.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = data.toList();
    if (list.isEmpty())
        return std::nullopt;
    return list.front().toInt();
}

} // namespace

// A request accepts answers under its own name until setReplyCommands replaces the set; a later
// setCommand changes only the message.
DaliRouterRequest::DaliRouterRequest(const QString &command)
    : message{{commandKey, command}}
    , replyCommands{command}
{ }

DaliRouterRequest DaliRouterRequest::fromSendHandler(const SendHandler &handler)
{
    // The constructor stores a "command" entry and a reply name even for a null string, so both
    // are cleared to leave the message truly empty.
    DaliRouterRequest request{QString()};
    request.message.clear();
    request.replyCommands.clear();
    request.retryDelayMs = 0;
    request.retries = 0;
    request.timeoutMs = 0;
    request.onSend.append(handler);
    return request;
}

DaliRouterRequest &DaliRouterRequest::setRetries(int count)
{
    retries = count;
    return *this;
}

DaliRouterRequest &DaliRouterRequest::setTimeout(int ms)
{
    timeoutMs = ms;
    return *this;
}

DaliRouterRequest &DaliRouterRequest::setRetryDelay(int ms)
{
    retryDelayMs = ms;
    return *this;
}

DaliRouterRequest &DaliRouterRequest::setKind(int tag)
{
    kind = tag;
    return *this;
}

DaliRouterRequest &DaliRouterRequest::setReplyCommands(const QSet<QString> &names)
{
    replyCommands = names;
    return *this;
}

DaliRouterRequest &DaliRouterRequest::setCommand(const QString &name)
{
    return setValue(commandKey, name);
}

DaliRouterRequest &DaliRouterRequest::setData(const QVariant &value)
{
    return setValue(dataKey, value);
}

DaliRouterRequest &DaliRouterRequest::setValue(const QString &key, const QVariant &value)
{
    message.insert(key, value);
    return *this;
}

DaliRouterRequest &DaliRouterRequest::appendByte(int b)
{
    const QVariant data = message.value(dataKey);
    QVariantList list = data.typeId() == QMetaType::QVariantList ? data.toList() : QVariantList();
    // Only the low eight bits stay: 256 becomes 0 and -1 becomes 255.
    list.append(int(quint8(b)));
    return setData(list);
}

DaliRouterRequest &DaliRouterRequest::appendShortCommand(int address)
{
    // Address 5 gives 11 here and 10 for arc power; the mask makes 64 wrap to address 0.
    return appendByte((address & 63) * 2 + 1);
}

DaliRouterRequest &DaliRouterRequest::appendShortArcPower(int address)
{
    return appendByte((address & 63) * 2);
}

DaliRouterRequest &DaliRouterRequest::appendGroupCommand(int group)
{
    // Group 3 gives 0x87. The group is not masked to 0..15: 16 would give 0xA1, which targetsGroup
    // rejects.
    return appendByte(((2 * group) & 255) | 0x81);
}

DaliRouterRequest &DaliRouterRequest::appendGroupArcPower(int group)
{
    return appendByte(((2 * group) & 255) | 0x80);
}

DaliRouterRequest &DaliRouterRequest::addReplyHandler(const ReplyHandler &handler)
{
    onReply.append(handler);
    return *this;
}

DaliRouterRequest &DaliRouterRequest::addFailureHandler(const FailureHandler &handler)
{
    onFailure.append(handler);
    return *this;
}

DaliRouterRequest &DaliRouterRequest::addSendHandler(const SendHandler &handler)
{
    onSend.append(handler);
    return *this;
}

bool DaliRouterRequest::targetsShortAddress(int address) const
{
    const auto first = firstDataByte(message);
    return first && ((*first >> 1) & 63) == address;
}

bool DaliRouterRequest::targetsGroup(int group) const
{
    const auto first = firstDataByte(message);
    // Group bytes have the top bit set and the next two clear. The lowest bit is ignored, so 0x86
    // and 0x87 both match group 3.
    return first && (*first & 0x80) && !(*first & 0x60) && ((*first >> 1) & 0x0F) == group;
}

int shortAddressByte(int address, bool arcPower)
{
    // Clearing bit 0 selects arc power: address 5 gives 10 instead of 11.
    return (2 * address + 1) & (arcPower ? 0x7E : 0x7F);
}

int groupAddressByte(int group, bool arcPower)
{
    return (2 * group) | (arcPower ? 0x80 : 0x81);
}

int daliLevelFromPercent(double percent)
{
    // Written as a negated comparison so that NaN also gives 0.
    if (!(percent > 0.0))
        return 0;
    // The divisor is ln 1000, so 253 steps span a thousandfold range of power: 0.1 % gives 1, 50 %
    // gives 229 and 100 % gives 254.
    const double x = std::log(std::min(percent, 100.0) * 1.0276795334559858) * 253.0
                             / 6.907755278982137
                     + 84.33333333333333;
    // std::round takes halves away from zero; the clamp keeps a lit lamp lit and never
    // lets the level wrap.
    return int(std::clamp(std::round(x), 1.0, 254.0));
}

std::optional<quint32> daliAnswerValue(const QVariantMap &answer)
{
    const auto found = answer.constFind(dataKey);
    if (found == answer.constEnd() || found->isNull() || !found->isValid())
        return std::nullopt;
    // A list answer carries its value first.
    if (found->typeId() == QMetaType::QVariantList) {
        const QVariantList list = found->toList();
        // An empty list counts as no value, not as 0.
        if (list.isEmpty())
            return std::nullopt;
        return quint32(list.front().toLongLong());
    }
    // Text that is not a number yields 0 here, which callers cannot tell from a real 0.
    return quint32(found->toLongLong());
}
