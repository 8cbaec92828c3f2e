/*
 * Looks for a live USB or LoRa port behind a weak pointer and otherwise has the factory make one,
 * configures it and remembers it weakly. RS485 devices are not remembered, and their configuration
 * goes to the factory instead. Network managers are made here, one per calling thread, under a
 * mutex; the other lookups take no lock and rely on running in one thread. Reserved 16-bit values
 * come back through the release function inside their handle.
 */
#include "devices/hostdevicescontroller.h"

#include "devices/hostportfactory.h"
#include "devices/ownthreaddelete.h"
#include "hardware/host_devices/serialportid.h"

#include <QDebug>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QThread>

HostDevicesController::HostDevicesController(SystemLogDatabase &systemLog,
                                             StorageDatabase &storageDatabase,
                                             DeviceStatisticsSink *statisticsCollector,
                                             FaultsController &faultsController,
                                             RS485PortManager *portManager,
                                             HostPortFactory *portFactory, QObject *parent)
    : DevicesControllerBase(QStringLiteral("HostDevices"), {typeFolder()}, systemLog,
                            storageDatabase, statisticsCollector, faultsController, parent)
    , portManager(portManager)
    , portFactory(portFactory)
{ }

HostDevicesController::~HostDevicesController()
{
    // Cannot be left to the base destructor: the members of this class, among them the reserved
    // values, are already destroyed when that one starts.
    releaseAllDevices();
}

QString HostDevicesController::typeFolder()
{
    // Gateway types come only from the program itself, never from a user's folder.
    return QStringLiteral(":/tarvik/backend/hardware/router_devices/");
}

std::shared_ptr<HostDeviceBase<RS485RadioConfig>> HostDevicesController::createRS485HostDevice(
        const QString &portId, const RS485RadioConfig &config)
{
    if (!portFactory) {
        qWarning() << "No host ports to make an RS485 host device for" << portId;
        return nullptr;
    }
    return portFactory->createRS485HostDevice(portManager, portId, config);
}

std::shared_ptr<HostDeviceBase<MRFRadioConfig>> HostDevicesController::getUSBHostDevice(
        const MRFRadioConfig &config)
{
    if (auto stick = usbStick.lock())
        return stick;
    if (!portFactory) {
        qWarning() << "No host ports to make the USB radio stick";
        return nullptr;
    }
    auto stick = portFactory->createUsbStick();
    if (!stick)
        return nullptr;
    // Reached for a new stick only; a live one keeps the settings its present holders work with.
    stick->setConfig(config);
    usbStick = stick;
    return stick;
}

std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> HostDevicesController::getLoRaHostDevice(
        const QString &portId, const LoRaRadioConfig &config)
{
    const SerialPortId requested = parseSerialPortId(portId);
    for (auto it = loraModems.begin(); it != loraModems.end();) {
        if (it->expired())
            it = loraModems.erase(it);
        else
            ++it;
    }
    for (auto it = loraModems.cbegin(); it != loraModems.cend(); ++it) {
        const SerialPortId known = parseSerialPortId(it.key());
        // With a serial number the adapter is found even under another port name: COM7#A1 matches
        // a stored COM3#A1. Plain COM3 matches that entry by name, but COM3#A1 does not match an
        // entry stored as plain COM3, whose serial number is empty.
        const bool matches = requested.serialNumber.isEmpty()
                ? known.portName == requested.portName
                : known.serialNumber == requested.serialNumber;
        if (!matches)
            continue;
        if (auto modem = it->lock())
            return modem;
    }
    if (!portFactory) {
        qWarning() << "No host ports to make a LoRa modem for" << portId;
        return nullptr;
    }
    auto modem = portFactory->createLoRaModem(portId);
    if (!modem)
        return nullptr;
    modem->setConfig(config);
    loraModems.insert(portId, modem);
    return modem;
}

std::shared_ptr<QNetworkAccessManager> HostDevicesController::getNetworkAccessManager()
{
    QMutexLocker locker(&networkManagersMutex);
    // Drops expired entries of other threads too, so that keys of threads that ended do not pile
    // up.
    for (auto it = networkManagers.begin(); it != networkManagers.end();) {
        if (it->expired())
            it = networkManagers.erase(it);
        else
            ++it;
    }
    QThread *const caller = QThread::currentThread();
    if (auto manager = networkManagers.value(caller).lock())
        return manager;
    // Made in the calling thread and therefore living there; the deleter takes care of a last
    // holder that lets go in another thread.
    std::shared_ptr<QNetworkAccessManager> manager(new QNetworkAccessManager, deleteInOwnThread);
    networkManagers.insert(caller, manager);
    return manager;
}

std::optional<UniqueU16Handle> HostDevicesController::acquireUniqueU16(quint16 preferred)
{
    // The value just below the preferred one is never examined.
    quint16 candidate = preferred;
    // The 16-bit candidate wraps by itself: preferred 10 runs up to 65535 and then from 0 to 8.
    for (int examined = 0; examined < 65535; ++examined, ++candidate) {
        if (reservedValues->contains(candidate))
            continue;
        reservedValues->insert(candidate);
        // Held weakly, so a handle released after the controller is gone finds no set and does
        // nothing.
        const std::weak_ptr<QSet<quint16>> reserved = reservedValues;
        return UniqueU16Handle(candidate, [reserved](quint16 value) {
            if (const auto values = reserved.lock())
                values->remove(value);
        });
    }
    return std::nullopt;
}
