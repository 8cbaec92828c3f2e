// Reading end-device settings out of persistent data, and fixed-size fields out of
// payloads whose size the caller has checked. Internal to the router devices library.
#pragma once

#include "hardware/host_devices/crc16.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <initializer_list>

namespace RoutedSettings {

// Absent keys give the default; values that do not convert give 0 or false.
inline int intValue(const QVariantMap &settings, const QString &key, int absent)
{
    return settings.contains(key) ? settings.value(key).toInt() : absent;
}

inline bool boolValue(const QVariantMap &settings, const QString &key)
{
    return settings.value(key).toBool();
}

inline quint8 byteValue(const QVariantMap &settings, const QString &key)
{
    return quint8(settings.value(key).toUInt() & 0xFF);
}

} // namespace RoutedSettings

namespace PayloadFields {

// Bytes from small numbers; each keeps its low 8 bits.
inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(values.size()));
    for (const int value : values)
        bytes.append(char(value & 0xFF));
    return bytes;
}

// Callers guarantee offset + size <= payload.size().
inline quint8 byteAt(const QByteArray &payload, qsizetype offset)
{
    return quint8(payload.at(offset));
}

inline quint16 bigEndian16(const QByteArray &payload, qsizetype offset)
{
    return quint16(byteAt(payload, offset) << 8 | byteAt(payload, offset + 1));
}

inline quint32 bigEndian32(const QByteArray &payload, qsizetype offset)
{
    return quint32(byteAt(payload, offset)) << 24 | quint32(byteAt(payload, offset + 1)) << 16
            | quint32(byteAt(payload, offset + 2)) << 8 | quint32(byteAt(payload, offset + 3));
}

// True when the two bytes after the first `size` bytes are their CRC-16/MODBUS, low
// byte first (the Modbus order, used by the sensors' replies and the Mercury meters).
inline bool lowFirstCrcMatches(const QByteArray &payload, qsizetype size)
{
    const quint16 crc = crc16Modbus(QByteArrayView(payload).first(size));
    return byteAt(payload, size) == (crc & 0xFF) && byteAt(payload, size + 1) == (crc >> 8);
}

} // namespace PayloadFields
