// Line parameters of one serial port (RS485 buses, the LoRa modem, Modbus RTU) with the
// two timing values of an RS485 exchange, and the configuration-level choices that the
// gateway settings store by number and the port configurations by text. A plain value;
// usable on any thread.
#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

#include <cstdint>

class RS485PortSettings
{
    Q_GADGET

public:
    enum DataBits : int32_t {
        DataBits8 = 0,
        DataBits7 = 1,
        DataBits6 = 2,
        DataBits5 = 3,
    };
    Q_ENUM(DataBits)

    enum StopBits : int32_t {
        StopBits1 = 0,
        StopBits1andHalf = 1,
        StopBits2 = 2,
    };
    Q_ENUM(StopBits)

    enum Parity : int32_t {
        ParityNone = 0,
        ParityEven = 1,
        ParityOdd = 2,
        ParitySpace = 3,
        ParityMark = 4,
    };
    Q_ENUM(Parity)

    enum FlowControl : int32_t {
        ControlNone = 0,
        ControlHardware = 1,
        ControlSoftware = 2,
    };
    Q_ENUM(FlowControl)

    RS485PortSettings() = default;
    // Each choice is translated to the serial port's own value; a value outside its
    // enumeration leaves the field at its default.
    RS485PortSettings(int baudRate, DataBits dataBits, StopBits stopBits, Parity parity,
                      FlowControl flowControl, int delayAfterReceive, int packetPartWaitTime);

    bool operator==(const RS485PortSettings &other) const = default;

    // The port's current line parameters with the two given timing values.
    static RS485PortSettings fromPort(const QSerialPort &port, int delayAfterReceive,
                                      int packetPartWaitTime);

    // Milliseconds one character occupies on the line, counting every bit period of the
    // UART frame: start bit, data bits, parity bit and stop bits (10 for 8N1). A line
    // without a positive speed gives 0.
    double byteDurationMs() const;

    // Settings that differ from these in every line parameter, to force a port to
    // reconfigure.
    RS485PortSettings toggled() const;

    // Texts of the choices ("8bits", "1stop", "none", "none" for value 0, …); values
    // outside an enumeration give the text of its value 0.
    static QString toString(DataBits value);
    static QString toString(StopBits value);
    static QString toString(Parity value);
    static QString toString(FlowControl value);
    // Lower-cased and compared exactly with the texts; no match gives value 0.
    static DataBits dataBitsFromString(const QString &text);
    static StopBits stopBitsFromString(const QString &text);
    static Parity parityFromString(const QString &text);
    static FlowControl flowControlFromString(const QString &text);

    int baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    int delayAfterReceive = 0; // ms
    int packetPartWaitTime = 2; // ms
};
