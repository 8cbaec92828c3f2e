// Transport header that precedes every request, reply and published update:
// a reserved byte, a flags byte describing the body frame, and a payload
// (request id or topic). Plain value, usable on any thread.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

class MessageHeader
{
public:
    enum Flag : uint8_t {
        KeyValue = 0x01,
        Json = 0x02,
        Compressed = 0x04,
    };

    MessageHeader() = default;
    MessageHeader(uint8_t flags, const QByteArray &payload);
    MessageHeader(const std::vector<uint8_t> &flags, const QByteArray &payload);

    void setCompressed(bool compressed);
    bool isKeyValue() const { return flags & KeyValue; }
    bool isJson() const { return flags & Json; }
    bool isCompressed() const { return flags & Compressed; }

    QByteArray toByteArray() const;
    static std::optional<MessageHeader> fromByteArray(const QByteArray &bytes);

    bool operator==(const MessageHeader &other) const = default;

    uint8_t reserved = 0;
    uint8_t flags = 0;
    QByteArray payload;
};
