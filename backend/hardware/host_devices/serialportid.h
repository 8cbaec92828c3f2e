// Naming of serial ports in configurations: "NAME" or "NAME#SERIAL", where SERIAL is the
// USB adapter's serial number, so that a port keeps its identity when the operating
// system renames it. Ports are listed through SerialPortEnumerator, a seam that tests
// point at pseudo-terminals (which the system's list does not show). Usable on any
// thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QSerialPortInfo;

struct SerialPortId
{
    bool operator==(const SerialPortId &other) const = default;

    QString portName;
    QString serialNumber; // empty when the id names none
};

// One present serial port.
struct SerialPortInfo
{
    bool operator==(const SerialPortInfo &other) const = default;

    bool isNull() const { return portName.isEmpty(); }
    static SerialPortInfo fromSystem(const QSerialPortInfo &info);

    QString portName; // as the system names it: "ttyUSB0", "COM3"
    QString systemLocation; // what QSerialPort opens: "/dev/ttyUSB0"
    QString serialNumber; // of the USB adapter; empty when it reports none
};

class SerialPortEnumerator
{
public:
    using Lister = std::function<QList<SerialPortInfo>()>;

    // The ports present now, in the lister's order.
    static QList<SerialPortInfo> availablePorts();
    // Replaces the lister for the whole process and returns the previous one; an empty
    // lister restores the system's list.
    static Lister setLister(Lister lister);
    static QList<SerialPortInfo> systemPorts();
};

// Splits at "#": the first part is the port name, the second the serial number; further
// parts are ignored.
SerialPortId parseSerialPortId(const QString &id);
// With a serial number: the first present port with exactly that serial number, whatever
// its name now. Without: the present port of that name. A null info when none matches.
SerialPortInfo findSerialPortInfo(const SerialPortId &id);
// Every present port by name, followed, for a port with a serial number, by
// "NAME#SERIAL".
QStringList availableSerialPortIds();
