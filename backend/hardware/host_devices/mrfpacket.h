// The radio frame of the MRF transport: an IEEE 802.15.4 data frame with 16-bit or 64-bit
// addresses and no PAN identifier compression. Parsed from the receive form the radio
// chip delivers (length, MAC header, payload, frame check sequence, link quality, signal
// strength) and written in the transmit form its buffer takes (header length, frame
// length, MAC header, payload). A plain value; usable on any thread.
#pragma once

#include <QByteArray>
#include <QVariant>

#include <cstdint>

struct MRFRadioConfig;

struct MRFPacket
{
    enum AddressMode : int32_t {
        Invalid = 0,
        Short = 1, // 16-bit addresses
        Long = 2, // 64-bit addresses
    };

    // The largest transmit form the radio's buffer takes.
    static constexpr qsizetype maximumSize = 128;

    explicit MRFPacket(AddressMode mode = Invalid);
    // A frame from the port with this configuration: both PANs and the source address
    // from it; the caller fills destMac and payload.
    MRFPacket(const MRFRadioConfig &config, AddressMode mode);

    bool operator==(const MRFPacket &other) const = default;

    // Never reads past the input: a length byte beyond it gives an Invalid packet, and
    // an address read beyond the frame logs a warning and leaves the field empty.
    static MRFPacket fromByteArray(const QByteArray &bytes);
    // The transmit form, as toByteArray() writes it.
    static MRFPacket fromSentBytes(const QByteArray &bytes);

    bool isValid() const { return addressMode != Invalid; }
    quint16 controlFrame() const { return controlFrameFor(addressMode); }
    static quint16 controlFrameFor(AddressMode mode);

    // Empty for an Invalid packet and for one whose transmit form would exceed
    // maximumSize bytes (logged).
    QByteArray toByteArray() const;
    // The frame as the chip receives it, without link quality and signal strength.
    QByteArray toAirFrame() const;
    QVariant toVariant() const;

    AddressMode addressMode = Invalid;
    quint8 seqNumber = 0;
    QByteArray srcPan; // 2 bytes, air order (low byte first)
    QByteArray srcMac; // 2 or 8 bytes, air order
    QByteArray destPan;
    QByteArray destMac;
    QByteArray payload;
    quint8 rssi = 0; // raw signal strength byte of a received frame
    quint8 lqi = 0; // raw link quality byte of a received frame
    bool crcValid = false;
};
