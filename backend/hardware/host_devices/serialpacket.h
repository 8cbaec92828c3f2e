// The radio frame of the LoRa and RS485 paths: source address, destination address and
// payload with no length or framing bytes; on RS485 optionally followed by a CRC-16/MODBUS
// check value, high byte first. A plain value; usable on any thread.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

struct SerialPacket
{
    SerialPacket() = default;

    bool operator==(const SerialPacket &other) const = default;

    // Four bytes or fewer give an empty packet. A check value, when present, is not
    // removed: it stays the last two bytes of the payload.
    static SerialPacket parse(const QByteArray &bytes);
    static SerialPacket fromByteArray(const QByteArray &bytes);

    bool isValid() const { return !payload.isEmpty(); }
    QByteArray toByteArray() const;
    bool isCrcValid() const;
    // "srcMac", "destMac", "payload" as lower-case hexadecimal text.
    QVariant toVariant() const;

    QByteArray srcMac; // two bytes when parsed
    QByteArray destMac; // two bytes, high byte first
    QByteArray payload;
};

// True when the input has at least 3 bytes and its last two, high byte first, are the
// CRC-16/MODBUS of the bytes before them.
bool isCrc16Valid(QByteArrayView bytes);
// The bytes followed by their CRC-16/MODBUS, high byte first.
QByteArray appendCrc16(const QByteArray &bytes);
