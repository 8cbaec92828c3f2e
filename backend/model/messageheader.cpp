/*
 * Packs a transport header into a two-byte prefix followed by the payload, and unpacks it again.
 * The payload has no length field, so it runs to the end of the array.
 */
#include "messageheader.h"

MessageHeader::MessageHeader(uint8_t flags, const QByteArray &payload)
    : flags(flags)
    , payload(payload)
{
}

MessageHeader::MessageHeader(const std::vector<uint8_t> &flagList, const QByteArray &payload)
    : payload(payload)
{
    // Starts from the member's default 0, so Json and Compressed give 0x02 | 0x04 = 0x06.
    for (uint8_t f : flagList)
        flags |= f;
}

void MessageHeader::setCompressed(bool compressed)
{
    if (compressed)
        flags |= Compressed;
    else
        flags &= uint8_t(~Compressed);
}

QByteArray MessageHeader::toByteArray() const
{
    QByteArray out;
    out.reserve(2 + payload.size());
    out.append(char(0));
    out.append(char(flags));
    out.append(payload);
    return out;
}

std::optional<MessageHeader> MessageHeader::fromByteArray(const QByteArray &bytes)
{
    // Exactly two bytes are valid and give an empty payload.
    if (bytes.size() < 2)
        return std::nullopt;
    // The reserved byte on the wire is deliberately not kept: it carries no meaning.
    return MessageHeader(uint8_t(bytes.at(1)), bytes.mid(2));
}
