#include "hardware/host_devices/serialportid.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSerialPortInfo>

using namespace Qt::StringLiterals;

namespace {

QMutex listerMutex;
SerialPortEnumerator::Lister installedLister; // guarded by listerMutex

} // namespace

SerialPortInfo SerialPortInfo::fromSystem(const QSerialPortInfo &info)
{
    return {info.portName(), info.systemLocation(), info.serialNumber()};
}

QList<SerialPortInfo> SerialPortEnumerator::availablePorts()
{
    Lister lister;
    {
        QMutexLocker locker(&listerMutex);
        lister = installedLister;
    }
    return lister ? lister() : systemPorts();
}

SerialPortEnumerator::Lister SerialPortEnumerator::setLister(Lister lister)
{
    QMutexLocker locker(&listerMutex);
    std::swap(installedLister, lister);
    return lister;
}

QList<SerialPortInfo> SerialPortEnumerator::systemPorts()
{
    QList<SerialPortInfo> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    ports.reserve(infos.size());
    for (const QSerialPortInfo &info : infos)
        ports.append(SerialPortInfo::fromSystem(info));
    return ports;
}

SerialPortId parseSerialPortId(const QString &id)
{
    const QStringList parts = id.split(u'#', Qt::KeepEmptyParts, Qt::CaseSensitive);
    SerialPortId parsed;
    parsed.portName = parts.value(0);
    parsed.serialNumber = parts.value(1);
    return parsed;
}

SerialPortInfo findSerialPortInfo(const SerialPortId &id)
{
    const QList<SerialPortInfo> ports = SerialPortEnumerator::availablePorts();
    for (const SerialPortInfo &port : ports) {
        if (id.serialNumber.isEmpty() ? port.portName == id.portName
                                      : port.serialNumber == id.serialNumber)
            return port;
    }
    return {};
}

QStringList availableSerialPortIds()
{
    QStringList ids;
    const QList<SerialPortInfo> ports = SerialPortEnumerator::availablePorts();
    for (const SerialPortInfo &port : ports) {
        ids.append(port.portName);
        if (!port.serialNumber.isEmpty())
            ids.append(port.portName + u'#' + port.serialNumber);
    }
    return ids;
}
