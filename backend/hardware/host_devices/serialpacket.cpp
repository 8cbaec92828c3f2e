#include "hardware/host_devices/serialpacket.h"

#include "hardware/host_devices/crc16.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

SerialPacket SerialPacket::parse(const QByteArray &bytes)
{
    SerialPacket packet;
    if (bytes.size() <= 4)
        return packet;
    packet.srcMac = bytes.first(2);
    packet.destMac = bytes.sliced(2, 2);
    packet.payload = bytes.sliced(4);
    return packet;
}

SerialPacket SerialPacket::fromByteArray(const QByteArray &bytes)
{
    return parse(bytes);
}

QByteArray SerialPacket::toByteArray() const
{
    return srcMac + destMac + payload;
}

bool SerialPacket::isCrcValid() const
{
    return isCrc16Valid(toByteArray());
}

QVariant SerialPacket::toVariant() const
{
    return QVariantMap{
            {u"srcMac"_s, QString::fromLatin1(srcMac.toHex())},
            {u"destMac"_s, QString::fromLatin1(destMac.toHex())},
            {u"payload"_s, QString::fromLatin1(payload.toHex())},
    };
}

bool isCrc16Valid(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    if (n < 3)
        return false;
    const quint16 crc = crc16Modbus(bytes.first(n - 2));
    return quint8(bytes[n - 2]) == quint8(crc >> 8) && quint8(bytes[n - 1]) == quint8(crc & 0xFF);
}

QByteArray appendCrc16(const QByteArray &bytes)
{
    const quint16 crc = crc16Modbus(bytes);
    QByteArray out = bytes;
    out.append(char(crc >> 8));
    out.append(char(crc & 0xFF));
    return out;
}
