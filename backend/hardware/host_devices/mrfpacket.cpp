#include "hardware/host_devices/mrfpacket.h"

#include "hardware/host_devices/crc16.h"
#include "hardware/host_devices/mrfradioconfig.h"
#include "model/byteconsumer.h"

#include <QDebug>
#include <QVariantMap>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

QByteArray littleEndianWord(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 2);
}

quint16 readWord(ByteConsumer &consumer)
{
    const QByteArray bytes = consumer.readBytes(2);
    return bytes.size() == 2 ? qFromLittleEndian<quint16>(bytes.constData()) : 0;
}

// Transmit form to receive form without the trailing link quality and signal strength:
// the header length goes, the frame length grows by the check sequence, which follows.
QByteArray sentToAirFrame(const QByteArray &sent)
{
    QByteArray frame = sent.sliced(1);
    frame[0] = char(quint8(frame.at(0)) + 2);
    frame += littleEndianWord(crc16Kermit(QByteArrayView(frame).sliced(1)));
    return frame;
}

} // namespace

MRFPacket::MRFPacket(AddressMode mode)
    : addressMode(mode)
{
}

MRFPacket::MRFPacket(const MRFRadioConfig &config, AddressMode mode)
    : addressMode(mode)
    , srcPan(littleEndianWord(config.pan))
    , srcMac(mode == Long ? config.mac : littleEndianWord(config.address))
    , destPan(srcPan)
{
}

quint16 MRFPacket::controlFrameFor(AddressMode mode)
{
    switch (mode) {
    case Short:
        return 0x8801;
    case Long:
        return 0xCC01;
    case Invalid:
        break;
    }
    return 0x0000;
}

MRFPacket MRFPacket::fromByteArray(const QByteArray &bytes)
{
    MRFPacket packet;
    const qsizetype n = bytes.size();
    if (n < 3)
        return packet;
    const qsizetype length = quint8(bytes.at(0));
    if (length == 0 || length + 1 > n)
        return packet;

    // Check sequence over bytes 1 … L-2, stored low byte first at L-1 and L.
    const QByteArrayView covered = length >= 3 ? QByteArrayView(bytes).sliced(1, length - 2)
                                               : QByteArrayView();
    const quint16 fcs = quint16(quint8(bytes.at(length - 1)))
            | quint16(quint16(quint8(bytes.at(length))) << 8);
    packet.crcValid = crc16Kermit(covered) == fcs;

    ByteConsumer frame(bytes.first(length - 1));
    frame.readBytes(1);
    const quint16 control = readWord(frame);
    const QByteArray sequence = frame.readBytes(1);
    packet.seqNumber = sequence.isEmpty() ? 0 : quint8(sequence.at(0));

    if (n >= length + 3) {
        packet.lqi = quint8(bytes.at(length + 1));
        packet.rssi = quint8(bytes.at(length + 2));
    }

    qsizetype addressSize = 0;
    if (control == controlFrameFor(Long)) {
        packet.addressMode = Long;
        addressSize = 8;
    } else if (control == controlFrameFor(Short)) {
        packet.addressMode = Short;
        addressSize = 2;
    } else {
        return packet;
    }
    packet.destPan = frame.readBytes(2);
    packet.destMac = frame.readBytes(addressSize);
    packet.srcPan = frame.readBytes(2);
    packet.srcMac = frame.readBytes(addressSize);
    packet.payload = frame.readBytes(frame.remaining());
    return packet;
}

MRFPacket MRFPacket::fromSentBytes(const QByteArray &bytes)
{
    if (bytes.size() <= 1)
        return MRFPacket();
    return fromByteArray(sentToAirFrame(bytes));
}

QByteArray MRFPacket::toByteArray() const
{
    if (addressMode == Invalid)
        return {};
    const QByteArray header = littleEndianWord(controlFrame()) + char(seqNumber) + destPan
            + destMac + srcPan + srcMac;
    const qsizetype size = 2 + header.size() + payload.size();
    if (size > maximumSize) {
        qWarning() << "Packet is too big! Ignoring" << toVariant();
        return {};
    }
    QByteArray out;
    out.reserve(size);
    out.append(char(header.size()));
    out.append(char(header.size() + payload.size()));
    out += header;
    out += payload;
    return out;
}

QByteArray MRFPacket::toAirFrame() const
{
    const QByteArray sent = toByteArray();
    return sent.isEmpty() ? QByteArray() : sentToAirFrame(sent);
}

QVariant MRFPacket::toVariant() const
{
    return QVariantMap{
            {u"controlFrame"_s, QString::fromLatin1(littleEndianWord(controlFrame()).toHex())},
            {u"seqNumber"_s, int(seqNumber)},
            {u"srcPan"_s, QString::fromLatin1(srcPan.toHex())},
            {u"srcMac"_s, QString::fromLatin1(srcMac.toHex())},
            {u"destPan"_s, QString::fromLatin1(destPan.toHex())},
            {u"destMac"_s, QString::fromLatin1(destMac.toHex())},
            {u"payload"_s, QString::fromLatin1(payload.toHex())},
            {u"rssi"_s, int(rssi)},
            {u"lqi"_s, int(lqi)},
    };
}
