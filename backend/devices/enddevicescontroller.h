// The devices controller of the end devices (lamps, contactors, switches, sensors,
// meters, beacons, cameras, Modbus registers): types from the compiled-in folder, the
// folder "devices" beside the program and "/opt/tarvik/devices", records in the table
// "Devices". It owns the gateways' controller and loads it first, turns the radio rows of
// older settings into gateway records once, answers which gateway a radio uid names,
// registers the types' statistics, owns the session variables of the instance's device
// scripts and removes end devices whose zone is gone. Belongs to the server instance's
// thread. Its lock may be held while the gateways' controller's lock is taken, never the
// reverse.
#pragma once

#include "devices/devicescontrollerbase.h"
#include "devices/devicesessionvariablestorage.h"
#include "devices/hostdevicescontroller.h"
#include "model/radiostatus.h"
#include "model/settings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <vector>

class EndDevicesSite;

class EndDevicesController : public DevicesControllerBase
{
    Q_OBJECT

public:
    // The site, the journal, the storage database, the faults register and the port
    // factory must outlive the controller; the faults register is only kept until load.
    EndDevicesController(SystemLogDatabase &systemLog, StorageDatabase &storageDatabase,
                         DeviceStatisticsSink *statisticsCollector,
                         FaultsController &faultsController, EndDevicesSite &site,
                         RS485PortManager *portManager, HostPortFactory *portFactory,
                         QObject *parent = nullptr);
    // End devices go before the gateways they hold.
    ~EndDevicesController() override;

    static QList<QString> endDeviceTypeFolders();

    // Gateways first (migrating the settings' radio rows once), then the end-device
    // types and devices; finally devices outside every zone are removed, unless the
    // zones did not load or there are none.
    bool load(const QHash<QUuid, Model::DeviceDescriptor> &imported) override;
    // The gateway of a radio uid; null when the uid names no live gateway.
    std::shared_ptr<DeviceGateway> getRouter(const QUuid &uid) override;
    HostDevicesController &hostDevices() { return hostDevicesController; }

    // One kind of the settings' radio rows and the gateway each of its rows becomes.
    struct RadioRowKind
    {
        Model::RadioType type;
        // The gateway's component.
        QString url;
        size_t (*count)(const Model::Settings &settings);
        // Sets the number of rows of the kind (0 once they are migrated; new rows default).
        void (*resize)(Model::Settings &settings, size_t rows);
        // The gateway's persistent data of row `index` (the power table aside).
        QVariantMap (*data)(const Model::Settings &settings, size_t index);
    };
    // Every kind of radio row that the settings hold.
    static const std::vector<RadioRowKind> &radioRowKinds();

    // One gateway record per radio row of the settings, under the row's fixed radio uid.
    static QHash<QUuid, Model::DeviceDescriptor> gatewaysFromSettings(
            const Model::Settings &settings);

private slots:
    void cleanupDanglingDevices();

private:
    void removeDevicesOutsideZones(bool afterLoad);

    DeviceSessionVariableStorage sessionVariableStore;
    HostDevicesController hostDevicesController;
    EndDevicesSite &site;
};
