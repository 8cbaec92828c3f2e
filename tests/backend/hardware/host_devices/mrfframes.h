// Received MRF frames (the receive form the stick delivers) built byte by byte for the
// tests of the stick port and the port group: length, header, payload, check sequence,
// link quality and signal strength.
#pragma once

#include "hardware/host_devices/crc16.h"
#include "hardware/host_devices/mrfpacket.h"

#include <QByteArray>

inline QByteArray mrfWord(quint16 value)
{
    QByteArray bytes;
    bytes += char(value & 0xff);
    bytes += char(value >> 8);
    return bytes;
}

// A frame with short or long addresses whose whole receive form is `totalSize` bytes
// (at least 18 for short addresses, 30 for long ones).
inline QByteArray mrfReceivedFrame(const QByteArray &destPan, const QByteArray &destMac,
                                   qsizetype totalSize = 24, quint8 rssi = 0x80,
                                   const QByteArray &srcMac = QByteArray("\x01\x02", 2))
{
    const MRFPacket::AddressMode mode = destMac.size() == 8 ? MRFPacket::Long : MRFPacket::Short;
    QByteArray body = mrfWord(MRFPacket::controlFrameFor(mode));
    body += char(0x21); // sequence number
    body += destPan + destMac + destPan + srcMac;
    const qsizetype payload = totalSize - 5 - body.size();
    body += QByteArray(payload, '\x5a');
    QByteArray frame;
    frame += char(body.size() + 2);
    frame += body;
    frame += mrfWord(crc16Kermit(body));
    frame += char(0x40); // link quality
    frame += char(rssi);
    return frame;
}
