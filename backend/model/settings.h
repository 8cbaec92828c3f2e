// Server-wide radio settings: the lamp power byte table and one configuration row per
// radio gateway of each kind, where a row's position is its gateway's index. Plain
// values, usable on any thread.
#pragma once

#include "model/radiodutycycle.h"
#include "model/rs485portsettings.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace Model {

// Bytes sent to a lamp for 100, 80, 60, 40, 20 and 0 % power: six support points of
// the brightness curve. No ordering of the bytes is enforced.
struct PwmSettings
{
    PwmSettings() = default;
    bool operator==(const PwmSettings &other) const = default;

    // Lookup maps of the brightness scale; defined in tarvik_conversion. Where two
    // levels share a byte, the byte maps to the lower percentage.
    QMap<int, quint8> percentToByteMap() const;
    QMap<quint8, int> byteToPercentMap() const;

    quint8 byteFor100Power = 255;
    quint8 byteFor80Power = 204;
    quint8 byteFor60Power = 153;
    quint8 byteFor40Power = 102;
    quint8 byteFor20Power = 51;
    quint8 byteFor0Power = 0;
};

// The MRF radio of the USB stick.
struct MrfSettings
{
    MrfSettings() = default;
    bool operator==(const MrfSettings &other) const = default;

    // Row map; defined in tarvik_conversion.
    static MrfSettings fromVariant(const QVariant &variant);
    static QVariant toVariant(const MrfSettings &settings);

    quint16 hostPan = 0;
    quint16 hostAddress = 0x3000;
    quint8 hostChannel = 15;
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;
};

// A LoRa modem on a serial port.
struct LoraSettings
{
    LoraSettings() = default;
    bool operator==(const LoraSettings &other) const = default;

    // Row map; defined in tarvik_conversion.
    static LoraSettings fromVariant(const QVariant &variant);
    static QVariant toVariant(const LoraSettings &settings);

    quint64 frequency = 434000000; // Hz
    quint32 power = 30; // dBm
    quint32 bandwidth = 9; // code: 6 = 62.5 kHz, 7 = 125 kHz, 8 = 250 kHz, 9 = 500 kHz
    quint32 spreadingFactor = 6;
    quint32 codingRate = 4; // code, 1 to 4
    quint16 address = 0x3000;
    QString portName; // empty: none chosen
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;
    quint32 maximumReplyLength = 64; // bytes
};

// An RS485 bus on a serial port.
struct Rs485Settings
{
    Rs485Settings() = default;
    bool operator==(const Rs485Settings &other) const = default;

    // Row map; defined in tarvik_conversion.
    static Rs485Settings fromVariant(const QVariant &variant);
    static QVariant toVariant(const Rs485Settings &settings);

    quint16 address = 0x3000;
    quint32 speed = 9600; // baud
    quint32 replyWaitTime = 50; // ms
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;
    RS485PortSettings::DataBits dataBits = RS485PortSettings::DataBits8;
    RS485PortSettings::StopBits stopBits = RS485PortSettings::StopBits1;
    RS485PortSettings::Parity parity = RS485PortSettings::ParityNone;
    RS485PortSettings::FlowControl flowControl = RS485PortSettings::ControlNone;
    bool rawMode = false;
    QString portName; // empty: none chosen
};

struct Settings
{
    Settings() = default;
    bool operator==(const Settings &other) const = default;

    // Settings map and power table map for QML; defined in tarvik_conversion.
    static Settings fromVariant(const QVariant &variant);
    static QVariant toVariant(const Settings &settings);
    static PwmSettings powerTableFromVariant(const QVariant &variant);
    static QVariant powerTableToVariant(const PwmSettings &pwm);

    PwmSettings pwm;
    std::vector<MrfSettings> mrf;
    std::vector<LoraSettings> lora;
    std::vector<Rs485Settings> rs485;
    // Keys of received numbers that did not fit their fields, such as "pwm/100" or
    // "mrf/0/channel", as the reader of changes names them. Filled only where a client's
    // settings are read: an operation that applies the settings refuses them while this is
    // not empty, rather than applying a value cut to fit.
    QStringList unfitValues;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Settings)
