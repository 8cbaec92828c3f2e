// The devices controller of the gateways (types from the compiled-in gateway folder,
// records in the table "HostDevices"), and the broker of the host ports the gateways
// talk through: one shared USB radio stick, one LoRa modem per serial port, a new host
// device on the shared RS485 port manager per request, a network manager per thread and
// 16-bit values unique among gateways. It keeps only weak references: the gateways own
// the ports. Belongs to the server instance's thread; the port operations and
// acquireUniqueU16 are called there only, getNetworkAccessManager from any thread.
#pragma once

#include "devices/devicescontrollerbase.h"
#include "devices/uniqueu16handle.h"
#include "hardware/host_devices/hostdevicebase.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class HostPortFactory;
class QNetworkAccessManager;
class RS485PortManager;

class HostDevicesController : public DevicesControllerBase
{
    Q_OBJECT

public:
    // portFactory makes the ports and must outlive the controller; without one the port
    // operations return null with a warning. portManager is handed to the factory.
    HostDevicesController(SystemLogDatabase &systemLog, StorageDatabase &storageDatabase,
                          DeviceStatisticsSink *statisticsCollector,
                          FaultsController &faultsController, RS485PortManager *portManager,
                          HostPortFactory *portFactory, QObject *parent = nullptr);
    // The gateways, and with them their ports and reservations, go first.
    ~HostDevicesController() override;

    static QString typeFolder();

    // A new host device on the RS485 port manager, configured with config.
    std::shared_ptr<HostDeviceBase<RS485RadioConfig>> createRS485HostDevice(
            const QString &portId, const RS485RadioConfig &config);
    // The live stick unchanged, else a new one configured with config.
    std::shared_ptr<HostDeviceBase<MRFRadioConfig>> getUSBHostDevice(const MRFRadioConfig &config);
    // The live modem of the port (matched by serial number when the request names one,
    // else by port name) unchanged, else a new one configured with config.
    std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> getLoRaHostDevice(
            const QString &portId, const LoRaRadioConfig &config);
    // One manager per calling thread, living in that thread.
    std::shared_ptr<QNetworkAccessManager> getNetworkAccessManager();
    // The preferred value or the next free one upward (wrapping), out of 65535
    // candidates; nothing when all of them are held.
    std::optional<UniqueU16Handle> acquireUniqueU16(quint16 preferred);

private:
    RS485PortManager *const portManager;
    HostPortFactory *const portFactory;
    std::weak_ptr<HostDeviceBase<MRFRadioConfig>> usbStick;
    QHash<QString, std::weak_ptr<HostDeviceBase<LoRaRadioConfig>>> loraModems;
    // Shared with the release functions of the handles, which may outlive the controller.
    std::shared_ptr<QSet<quint16>> reservedValues = std::make_shared<QSet<quint16>>();
    QMutex networkManagersMutex;
    QHash<QThread *, std::weak_ptr<QNetworkAccessManager>> networkManagers;
};
