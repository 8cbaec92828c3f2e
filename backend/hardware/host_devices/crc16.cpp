/*
 * Computes both check values with one bitwise routine, lowest bit first, that differs only in
 * polynomial and start value; empty input returns the start value.
 */
#include "hardware/host_devices/crc16.h"

namespace {

quint16 reflectedCrc16(QByteArrayView bytes, quint16 polynomial, quint16 initial)
{
    quint16 crc = initial;
    for (const char byte : bytes) {
        // Without the cast a negative char would also flip the high byte.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ polynomial) : quint16(crc >> 1);
    }
    return crc;
}

} // namespace

quint16 crc16Modbus(QByteArrayView bytes)
{
    return reflectedCrc16(bytes, 0xA001, 0xFFFF);
}

quint16 crc16Kermit(QByteArrayView bytes)
{
    return reflectedCrc16(bytes, 0x8408, 0x0000);
}
