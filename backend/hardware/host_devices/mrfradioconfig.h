// Radio identity and channel of one MRF (IEEE 802.15.4) port: long and short address,
// PAN, channel, promiscuous reception and duty cycle, with its variant form and the
// 15-byte body of the stick's host-configuration report. A plain value; usable on any
// thread.
#pragma once

#include "model/radiodutycycle.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

struct MRFRadioConfig
{
    MRFRadioConfig() = default;

    bool operator==(const MRFRadioConfig &other) const = default;

    // Eight zero bytes, address 0xFFFF, channel 0: not valid.
    static MRFRadioConfig blank();

    // Channel 11 to 26 and an 8-byte long address.
    bool isValid() const;

    // Keys "mac", "pan", "address", "channel", "promiscuous", "dutyCycle"; reading
    // starts from the defaults and takes each key that is present.
    QVariant toVariant() const;
    static MRFRadioConfig fromVariant(const QVariant &value);
    QString toJson() const;

    // mac (8 bytes), address and pan little-endian, channel, two zero bytes. A mac of
    // another length shifts the later fields: callers normalise it first.
    QByteArray toHostConfig() const;
    // Reads mac, address, pan and channel from byte 1 on of a reply of at least 16
    // bytes; a shorter reply gives the defaults.
    static MRFRadioConfig fromHostConfig(const QByteArray &reply);

    QByteArray mac = QByteArray::fromHex("000000feffa30400"); // long address, byte 0 first
    quint16 pan = 0x0000;
    quint16 address = 0x3000; // short address
    quint8 channel = 11;
    bool promiscuous = false;
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;
};
