// Settings of one RS485 bus used as a radio transport: the host's bus address, the line
// parameters, reply and pause times, frame checking and duty cycle, with its variant
// form. A plain value; usable on any thread.
#pragma once

#include "model/radiodutycycle.h"
#include "model/rs485portsettings.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>

struct RS485RadioConfig
{
    RS485RadioConfig() = default;

    bool operator==(const RS485RadioConfig &other) const = default;

    // Every key present; "address" as a byte string of lower-case hex digits, the
    // enumerations as their texts.
    QVariant toVariant() const;
    // Starts from the defaults; a missing key keeps its default, an unknown text gives
    // the enumeration's value 0.
    static RS485RadioConfig fromVariant(const QVariant &value);
    RS485PortSettings toPortSettings() const;

    QByteArray address; // compared with the destination of received frames
    quint32 speed = 9600; // baud
    bool promiscuous = true;
    bool autoCrc = false; // append the CRC-16 to sent frames and require it on received ones
    quint32 replyWaitTime = 50; // ms, scaled by the duty cycle's pause factor
    quint32 delayAfterReceive = 0; // ms
    quint32 packetPartWaitTime = 2; // ms of silence that still belongs to one reply
    RadioDutyCycle::DutyCycle dutyCycle = RadioDutyCycle::Duty50;
    RS485PortSettings::DataBits dataBits = RS485PortSettings::DataBits8;
    RS485PortSettings::StopBits stopBits = RS485PortSettings::StopBits1;
    RS485PortSettings::Parity parity = RS485PortSettings::ParityNone;
    RS485PortSettings::FlowControl flowControl = RS485PortSettings::ControlNone;
    bool rawMode = true; // bytes pass unframed: no CRC, no frame parsing
    // Per packet, set by the gateway and not stored: the reply is a frame ending with its
    // CRC-16, so the port collects it whole within the reply window.
    bool checkedReply = false;
};
