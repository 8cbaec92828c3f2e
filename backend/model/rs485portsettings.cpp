#include "model/rs485portsettings.h"

#include "model/enumtexts.h"

namespace {

using Settings = RS485PortSettings;

constexpr EnumTexts::Entry<Settings::DataBits> dataBitTexts[] = {
        {Settings::DataBits8, "8bits"},
        {Settings::DataBits7, "7bits"},
        {Settings::DataBits6, "6bits"},
        {Settings::DataBits5, "5bits"},
};
constexpr EnumTexts::Entry<Settings::StopBits> stopBitTexts[] = {
        {Settings::StopBits1, "1stop"},
        {Settings::StopBits1andHalf, "1.5stop"},
        {Settings::StopBits2, "2stop"},
};
constexpr EnumTexts::Entry<Settings::Parity> parityTexts[] = {
        {Settings::ParityNone, "none"}, {Settings::ParityEven, "even"},
        {Settings::ParityOdd, "odd"},   {Settings::ParitySpace, "space"},
        {Settings::ParityMark, "mark"},
};
constexpr EnumTexts::Entry<Settings::FlowControl> flowControlTexts[] = {
        {Settings::ControlNone, "none"},
        {Settings::ControlHardware, "hardware"},
        {Settings::ControlSoftware, "software"},
};

} // namespace

RS485PortSettings::RS485PortSettings(int baudRate, DataBits dataBits, StopBits stopBits,
                                     Parity parity, FlowControl flowControl,
                                     int delayAfterReceive, int packetPartWaitTime)
    : baudRate(baudRate)
    , delayAfterReceive(delayAfterReceive)
    , packetPartWaitTime(packetPartWaitTime)
{
    switch (dataBits) {
    case DataBits8: this->dataBits = QSerialPort::Data8; break;
    case DataBits7: this->dataBits = QSerialPort::Data7; break;
    case DataBits6: this->dataBits = QSerialPort::Data6; break;
    case DataBits5: this->dataBits = QSerialPort::Data5; break;
    }
    switch (stopBits) {
    case StopBits1: this->stopBits = QSerialPort::OneStop; break;
    case StopBits1andHalf: this->stopBits = QSerialPort::OneAndHalfStop; break;
    case StopBits2: this->stopBits = QSerialPort::TwoStop; break;
    }
    switch (parity) {
    case ParityNone: this->parity = QSerialPort::NoParity; break;
    case ParityEven: this->parity = QSerialPort::EvenParity; break;
    case ParityOdd: this->parity = QSerialPort::OddParity; break;
    case ParitySpace: this->parity = QSerialPort::SpaceParity; break;
    case ParityMark: this->parity = QSerialPort::MarkParity; break;
    }
    switch (flowControl) {
    case ControlNone: this->flowControl = QSerialPort::NoFlowControl; break;
    case ControlHardware: this->flowControl = QSerialPort::HardwareControl; break;
    case ControlSoftware: this->flowControl = QSerialPort::SoftwareControl; break;
    }
}

RS485PortSettings RS485PortSettings::fromPort(const QSerialPort &port, int delayAfterReceive,
                                              int packetPartWaitTime)
{
    RS485PortSettings settings;
    settings.baudRate = port.baudRate(QSerialPort::AllDirections);
    // A port that cannot tell its line settings answers -1, which none of these
    // enumerations holds: such a field keeps the default instead.
    const int dataBits = int(port.dataBits());
    if (dataBits >= QSerialPort::Data5 && dataBits <= QSerialPort::Data8)
        settings.dataBits = QSerialPort::DataBits(dataBits);
    const int stopBits = int(port.stopBits());
    if (stopBits >= QSerialPort::OneStop && stopBits <= QSerialPort::OneAndHalfStop)
        settings.stopBits = QSerialPort::StopBits(stopBits);
    const int parity = int(port.parity());
    if (parity == QSerialPort::NoParity
        || (parity >= QSerialPort::EvenParity && parity <= QSerialPort::MarkParity))
        settings.parity = QSerialPort::Parity(parity);
    const int flowControl = int(port.flowControl());
    if (flowControl >= QSerialPort::NoFlowControl && flowControl <= QSerialPort::SoftwareControl)
        settings.flowControl = QSerialPort::FlowControl(flowControl);
    settings.delayAfterReceive = delayAfterReceive;
    settings.packetPartWaitTime = packetPartWaitTime;
    return settings;
}

double RS485PortSettings::byteDurationMs() const
{
    if (baudRate <= 0)
        return 0.0;
    // Reply windows and post-write pauses are built on this, so it must not leave out
    // the start bit: a 9-bit count for 8N1 made them 10 % short.
    const double startBits = 1.0;
    const double dataBitCount = dataBits > 0 ? double(dataBits) : 8.0;
    const double parityBits = parity == QSerialPort::NoParity ? 0.0 : 1.0;
    double stopBitCount = 2.0;
    if (stopBits == QSerialPort::OneStop)
        stopBitCount = 1.0;
    else if (stopBits == QSerialPort::OneAndHalfStop)
        stopBitCount = 1.5;
    return (startBits + dataBitCount + parityBits + stopBitCount) * 1000.0 / baudRate;
}

RS485PortSettings RS485PortSettings::toggled() const
{
    RS485PortSettings other;
    other.baudRate = baudRate == 4800 ? 9600 : 4800;
    other.dataBits = dataBits == QSerialPort::Data7 ? QSerialPort::Data8 : QSerialPort::Data7;
    other.stopBits = stopBits == QSerialPort::TwoStop ? QSerialPort::OneStop : QSerialPort::TwoStop;
    other.parity = parity == QSerialPort::OddParity ? QSerialPort::NoParity : QSerialPort::OddParity;
    other.flowControl = flowControl == QSerialPort::SoftwareControl ? QSerialPort::NoFlowControl
                                                                     : QSerialPort::SoftwareControl;
    other.delayAfterReceive = 0;
    other.packetPartWaitTime = 2;
    return other;
}

QString RS485PortSettings::toString(DataBits value)
{
    return EnumTexts::toText(dataBitTexts, value);
}

QString RS485PortSettings::toString(StopBits value)
{
    return EnumTexts::toText(stopBitTexts, value);
}

QString RS485PortSettings::toString(Parity value)
{
    return EnumTexts::toText(parityTexts, value);
}

QString RS485PortSettings::toString(FlowControl value)
{
    return EnumTexts::toText(flowControlTexts, value);
}

RS485PortSettings::DataBits RS485PortSettings::dataBitsFromString(const QString &text)
{
    return EnumTexts::fromText(dataBitTexts, text);
}

RS485PortSettings::StopBits RS485PortSettings::stopBitsFromString(const QString &text)
{
    return EnumTexts::fromText(stopBitTexts, text);
}

RS485PortSettings::Parity RS485PortSettings::parityFromString(const QString &text)
{
    return EnumTexts::fromText(parityTexts, text);
}

RS485PortSettings::FlowControl RS485PortSettings::flowControlFromString(const QString &text)
{
    return EnumTexts::fromText(flowControlTexts, text);
}
