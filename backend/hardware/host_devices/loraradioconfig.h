// Radio settings of one serial LoRa modem, with the modem's SETRF command text, the
// reading of its GETRF reply, the time a payload spends on the air and the variant and
// JSON forms. A plain value; usable on any thread.
#pragma once

#include "model/radiodutycycle.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

struct LoRaRadioConfig
{
    LoRaRadioConfig() = default;

    bool operator==(const LoRaRadioConfig &other) const = default;

    // Every field with a range lies in it (the defaults are not valid: no frequency).
    bool isValid() const;
    // 62500 to 500000 for the codes 6 to 9; 0 for any other code.
    qint64 bandwidthHz() const;
    // Semtech airtime with explicit header and CRC, rounded up. 0 when the settings give
    // no finite time (bandwidth code outside 6 to 9, spreading factor too small).
    qint64 timeOnAirMs(quint64 payloadLength) const;

    // "SETRF FREQ=…;PWR=…;BW=…;SF=…;CR=…;PRL=…;MODE=N;ADDR=EMPTY;" with CR LF.
    QByteArray toSetRfCommand() const;
    // The six radio values of a "GETRF" reply, in any order; a reply without all six
    // gives the defaults, and a value that does not fit its field gives 0.
    static LoRaRadioConfig fromGetRfReply(const QByteArray &reply);

    static LoRaRadioConfig fromVariant(const QVariant &value);
    QVariant toVariant() const;
    QString toJson() const;

    quint64 frequency = 0; // Hz
    quint32 power = 0; // dBm, 10 to 30
    quint32 bandwidth = 0; // code 6 to 9
    quint32 spreadingFactor = 0; // 6 to 12
    quint32 codingRate = 0; // c in 4/(4 + c), 1 to 4
    quint32 preambleLength = 8; // symbols, 1 to 255
    QByteArray address = QByteArray::fromHex("0030"); // compared with received destinations
    bool promiscuous = false;
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;
    quint32 maximumReplyLength = 64; // bytes the port listens for after a transmission
};
