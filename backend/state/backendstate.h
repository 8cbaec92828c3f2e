// The centre of one server instance: owns the controllers of its configuration and live
// state, loads them at start (taking over a legacy project once), turns their change
// notices into signals that carry whole snapshots, and offers the checked change
// operations (names beginning with "api") that return one result per item. Built, used
// for its signals and destroyed in the server instance's thread; the api operations and
// the controllers' getters may be called from any thread, and a change made in another
// thread reaches the snapshot signals through the instance thread's event loop.
#pragma once

#include "devices/enddevicescontroller.h"
#include "devices/enddevicessite.h"
#include "devices/faultscontroller.h"
#include "hardware/host_devices/rs485portmanager.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/bacnetmapping.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/modbusmapping.h"
#include "model/nodedescription.h"
#include "model/radiostatus.h"
#include "model/result.h"
#include "model/scheduleday.h"
#include "model/settings.h"
#include "model/shop.h"
#include "model/shoppart.h"
#include "model/timeinfo.h"
#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"
#include "model/zone.h"
#include "state/actionsservice.h"
#include "state/buttonscontroller.h"
#include "state/heldzones.h"
#include "state/imageitemscontroller.h"
#include "state/indicatorscontroller.h"
#include "state/mappingservices.h"
#include "state/poweronstatisticscontroller.h"
#include "state/schedulecontroller.h"
#include "state/settingscontroller.h"
#include "state/shoppartscontroller.h"
#include "state/snapshotpacer.h"
#include "state/statisticscollector.h"
#include "state/view3dcamerapointscontroller.h"
#include "state/view3ditemscontroller.h"
#include "state/zonescontroller.h"
#include "storage/configurationdatabase.h"
#include "storage/storagedatabase.h"
#include "system/commandrunner.h"
#include "system/processes.h"
#include "system/timedatecontroller.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <vector>

class BackendManager;
class HeartbeatDatabase;
class HostPortFactory;
class StatisticsDatabase;
class SystemLogDatabase;

// The parts of a server instance that live in libraries above the state (the action
// engine, the Modbus and BACnet servers) and the seams to the host. A null factory leaves
// that part out; a null runner or port factory means the real host.
struct BackendServices
{
    ActionsServiceFactory actions;
    ModbusMappingServiceFactory modbus;
    BacnetMappingServiceFactory bacnet;
    std::shared_ptr<CommandRunner> commands;
    std::shared_ptr<HostPortFactory> hostPorts;
};

class BackendState : public QObject
{
    Q_OBJECT

public:
    // Opens the configuration store in `backendFolder` and builds the controllers; loads
    // nothing yet. The root and the databases must outlive the state.
    BackendState(BackendManager &root, HeartbeatDatabase &heartbeat, StatisticsDatabase &statistics,
                 SystemLogDatabase &journal, const QString &backendFolder, const QString &dbFolder,
                 QObject *parent = nullptr, const BackendServices &services = {});
    ~BackendState() override;

    // Once, after the listeners of the snapshot signals are connected: loads every
    // controller, connects their change notices and publishes every collection once.
    void init();
    // Before the listeners of the snapshot signals go: a paced snapshot still waiting for
    // its gap goes out now, so that the last change of a burst is not lost with the timer.
    void publishPendingSnapshots() { flushPlanSnapshots(); }

    BackendManager &root() const { return m_root; }
    // The source text rendered in the locale ("ru_RU", "en_GB") by the server's catalogues.
    QString translate(const QString &locale, const char *context, const char *sourceText) const;
    HeartbeatDatabase &heartbeat() const { return m_heartbeat; }
    StatisticsDatabase &statistics() const { return m_statistics; }
    SystemLogDatabase &journal() const { return m_journal; }
    QString backendFolder() const { return m_backendFolder; }
    QString dbFolder() const { return m_dbFolder; }
    StorageDatabase &storage() { return m_storage; }

    SettingsController &settingsController() { return m_settings; }
    ShopPartsController &shopPartsController() { return m_shopParts; }
    ZonesController &zonesController() { return m_zones; }
    ButtonsController &buttonsController() { return m_buttons; }
    IndicatorsController &indicatorsController() { return m_indicators; }
    // Handed to the devices controllers, which report their devices' statistics into it.
    StatisticsCollector &statisticsCollector() { return m_statisticsCollector; }
    RS485PortManager &rs485PortManager() { return m_rs485Ports; }
    FaultsController &faultsController() { return m_faults; }
    EndDevicesController &endDevicesController() { return m_endDevices; }
    HostDevicesController &hostDevicesController() { return m_endDevices.hostDevices(); }
    // Null when the instance was built without an action engine.
    ActionsService *actionsService() { return m_actions.get(); }
    ScheduleController &scheduleController() { return m_schedules; }
    const TimedateController &timedateController() const { return m_timedate; }
    ImageItemsController &imageItemsController() { return m_imageItems; }
    View3DItemsController &view3DItemsController() { return m_view3DItems; }
    View3DCameraPointsController &view3DCameraPointsController() { return m_cameraPoints; }
    PowerOnStatisticsController &powerOnStatisticsController() { return m_powerOn; }
    // Null when the instance was built without a Modbus or BACnet server.
    ModbusMappingService *modbusMapping() { return m_modbus.get(); }
    BacnetMappingService *bacnetMapping() { return m_bacnet.get(); }

    // Reads, each a copy.
    Model::Settings settings() const { return m_settings.settings(); }
    QHash<QUuid, Model::ActionBlueprint> blueprints(const QString &locale) const;
    std::vector<Model::NodeDescription> actionNodes(const QString &locale) const;
    // No radio reports its status any more: always empty.
    QList<Model::RadioStatus> radioStatus() const { return {}; }
    QStringList availableComPorts() const;
    QHash<QUuid, Model::ButtonState> buttonStates() const { return m_buttons.buttonStates(); }
    // The plan as one document: buttons, parts, zones, end devices, schedule days and
    // indicators; the other lists stay empty.
    Model::Shop shop() const;

    // The checked changes. One result per item, in the items' order (the added devices
    // follow the refused ones); the settings, maps, one-shot runs and the time give one.
    std::vector<Model::Result> apiAddShopParts(const std::vector<Model::ShopPart> &parts);
    std::vector<Model::Result> apiChangeShopParts(const std::vector<Model::ShopPart> &parts);
    std::vector<Model::Result> apiRemoveShopParts(const std::vector<Model::ShopPart> &parts);
    // Zones added without a name are named in `locale`, the asker's.
    std::vector<Model::Result> apiAddZones(const std::vector<Model::Zone> &zones,
                                           const QString &locale = QString());
    // The zones of one request are judged as one: see ZonesController::changeZones.
    std::vector<Model::Result> apiChangeZones(const std::vector<Model::Zone> &zones);
    std::vector<Model::Result> apiRemoveZones(const std::vector<Model::Zone> &zones);
    std::vector<Model::Result> apiAddButtons(const std::vector<Model::Button> &buttons);
    std::vector<Model::Result> apiChangeButtons(const std::vector<Model::Button> &buttons);
    std::vector<Model::Result> apiRemoveButtons(const std::vector<Model::Button> &buttons);
    std::vector<Model::Result> apiChangeButtonStates(const std::vector<Model::ButtonState> &states);
    std::vector<Model::Result> apiAddIndicators(const std::vector<Model::Indicator> &indicators);
    std::vector<Model::Result> apiChangeIndicators(const std::vector<Model::Indicator> &indicators);
    std::vector<Model::Result> apiRemoveIndicators(const std::vector<Model::Indicator> &indicators);
    std::vector<Model::Result> apiAddScheduleDays(const std::vector<Model::ScheduleDay> &days);
    std::vector<Model::Result> apiChangeScheduleDays(const std::vector<Model::ScheduleDay> &days);
    std::vector<Model::Result> apiRemoveScheduleDays(const std::vector<Model::ScheduleDay> &days);
    std::vector<Model::Result> apiAddImageItems(const std::vector<Model::ImageItem> &items);
    std::vector<Model::Result> apiChangeImageItems(const std::vector<Model::ImageItem> &items);
    std::vector<Model::Result> apiRemoveImageItems(const std::vector<Model::ImageItem> &items);
    // The items of one request are judged as one: see View3DItemsController::changeItems.
    std::vector<Model::Result> apiChangeView3DItems(const std::vector<Model::View3DItem> &items);
    // One added result per new item, or the one refusal that says why none was added.
    std::vector<Model::Result> apiAddView3DBundleArchive(const QByteArray &archive,
                                                         const QUuid &partUid);
    std::vector<Model::Result> apiRemoveView3DItems(const std::vector<Model::View3DItem> &items);
    std::vector<Model::Result> apiAddView3DCameraPoints(
            const std::vector<Model::View3DCameraPoint> &points);
    std::vector<Model::Result> apiChangeView3DCameraPoints(
            const std::vector<Model::View3DCameraPoint> &points);
    std::vector<Model::Result> apiRemoveView3DCameraPoints(
            const std::vector<Model::View3DCameraPoint> &points);
    std::vector<Model::Result> apiAddDevices(const std::vector<Model::DeviceDescriptor> &devices);
    std::vector<Model::Result> apiChangeDevices(const std::vector<Model::DeviceDescriptor> &devices);
    std::vector<Model::Result> apiRemoveDevices(const std::vector<Model::DeviceDescriptor> &devices);
    std::vector<Model::Result> apiAddRouterDevices(
            const std::vector<Model::DeviceDescriptor> &devices);
    std::vector<Model::Result> apiChangeRouterDevices(
            const std::vector<Model::DeviceDescriptor> &devices);
    std::vector<Model::Result> apiRemoveRouterDevices(
            const std::vector<Model::DeviceDescriptor> &devices);
    std::vector<Model::Result> apiAddBlueprints(
            const std::vector<Model::BlueprintWithDependencies> &blueprints);
    std::vector<Model::Result> apiChangeBlueprints(
            const std::vector<Model::ActionBlueprint> &blueprints);
    std::vector<Model::Result> apiRemoveBlueprints(
            const std::vector<Model::ActionBlueprint> &blueprints);
    std::vector<Model::Result> apiSetActiveActionProperties(
            const std::vector<Model::ActiveAction> &actions);
    std::vector<Model::Result> apiChangePowerOnStatistics(
            const std::vector<Model::DevicePowerOnInfo> &infos);
    std::vector<Model::Result> apiExecuteOneshot(
            const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs);
    // The zones of `runs` that a switched-on toggle button holds in another mode than the runs
    // ask for, so that their commands would end unheard. `apiExecuteOneshot` refuses such runs.
    HeldZones heldZones(const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs) const;
    // One result: empty when the settings were applied, else an error.
    std::vector<Model::Result> apiSetSettings(const Model::Settings &settings);
    std::vector<Model::Result> apiSetModbusMapping(const Model::ModbusMapping &mapping);
    std::vector<Model::Result> apiSetBacnetMapping(const Model::BacnetMapping &mapping);
    // Waits for the host's clock tool; one error result, in the locale's language, when a
    // step failed. `done` gets the steps carried out (TimedateController's names), a failed
    // change's among them.
    std::vector<Model::Result> apiSetTimeDate(const Model::TimeInfo &time,
                                              const QString &locale = {},
                                              QStringList *done = nullptr);

signals:
    void shopChanged(const Model::Shop &shop);
    void settingsChanged(const Model::Settings &settings);
    void buttonStatesChanged(const QHash<QUuid, Model::ButtonState> &changed);
    void deviceTypesChanged(const std::vector<Model::DeviceTypeInfo> &types, const QString &locale);
    void blueprintsChanged(const QHash<QUuid, Model::ActionBlueprint> &blueprints,
                           const QString &locale);
    void actionNodesChanged(const std::vector<Model::NodeDescription> &nodes,
                            const QString &locale);
    void shopPartsChanged(const QHash<QUuid, Model::ShopPart> &parts);
    void zonesChanged(const QHash<QUuid, Model::Zone> &zones);
    void buttonsChanged(const QHash<QUuid, Model::Button> &buttons);
    void indicatorsChanged(const QHash<QUuid, Model::Indicator> &indicator);
    void indicatorStatesChanged(const QHash<QUuid, Model::IndicatorState> &states);
    void devicesChanged(const QHash<QUuid, Model::DeviceDescriptor> &devices);
    void schedulesChanged(const std::vector<Model::ScheduleDay> &schedules);
    void imageItemsChanged(const std::vector<Model::ImageItem> &images);
    void view3DItemsChanged(const Model::View3DBundle &bundle);
    void powerOnStatisticsChanged(const QHash<QUuid, Model::DevicePowerOnInfo> &items);
    void view3DCameraPointsChanged(const QHash<QUuid, Model::View3DCameraPoint> &items);
    void routerDevicesChanged(const QHash<QUuid, Model::DeviceDescriptor> &devices);
    void activeActionsChanged(const std::vector<Model::ActiveAction> &actions);
    void zoneStatesChanged(const QHash<QUuid, Model::ZoneState> &states);

private:
    // What the end devices controller needs of the instance: the radio settings and the
    // zones.
    class DevicesSite final : public EndDevicesSite
    {
    public:
        DevicesSite(SettingsController &settings, ZonesController &zones);
        Model::Settings radioSettings() const override;
        bool storeRadioSettings(const Model::Settings &settings) override;
        std::optional<QSet<QUuid>> zoneUids() const override;

    private:
        SettingsController &m_settings;
        ZonesController &m_zones;
    };

    bool loadControllers(const ConfigurationDatabase::LegacyConfiguration &legacy);
    void connectControllers();
    void emitSettingsChanged();
    void emitShopPartsChanged();
    void emitZonesChanged();
    void emitZoneStatesChanged();
    void emitButtonsChanged();
    void emitButtonStatesChanged();
    void emitIndicatorsChanged();
    void emitIndicatorStatesChanged();
    void emitImageItemsChanged();
    void emitDevicesChanged();
    void emitSchedulesChanged();
    void emitView3DItemsChanged();
    void emitPowerOnStatisticsChanged();
    void emitView3DCameraPointsChanged();
    void emitRouterDevicesChanged();
    void emitActiveActionsChanged();
    void emitBlueprintsChanged();
    void emitActionNodesChanged();
    // The paced plan snapshots still to come go out before a snapshot of another kind that
    // may name their records. The run-time states of zones, buttons and indicators need not
    // wait: clients keep them by uid, whether or not they know the record yet.
    void flushPlanSnapshots();

    ConfigurationDatabase m_legacy;
    StorageDatabase m_storage;
    BackendManager &m_root;
    HeartbeatDatabase &m_heartbeat;
    StatisticsDatabase &m_statistics;
    SystemLogDatabase &m_journal;
    const QString m_backendFolder;
    const QString m_dbFolder;
    Processes m_processes;
    const std::shared_ptr<HostPortFactory> m_hostPorts;
    SettingsController m_settings;
    ShopPartsController m_shopParts;
    ZonesController m_zones;
    ButtonsController m_buttons;
    IndicatorsController m_indicators;
    // After the zones, whose table it copies; the devices controllers that report into it
    // must be destroyed before it.
    StatisticsCollector m_statisticsCollector;
    RS485PortManager m_rs485Ports;
    DevicesSite m_devicesSite;
    // Built before the devices that report to it and destroyed after them.
    FaultsController m_faults;
    EndDevicesController m_endDevices;
    std::unique_ptr<ActionsService> m_actions;
    ScheduleController m_schedules;
    TimedateController m_timedate;
    ImageItemsController m_imageItems;
    View3DItemsController m_view3DItems;
    View3DCameraPointsController m_cameraPoints;
    PowerOnStatisticsController m_powerOn;
    std::unique_ptr<ModbusMappingService> m_modbus;
    std::unique_ptr<BacnetMappingService> m_bacnet;
    // Zones, buttons, indicators and picture tiles, which scripts and imports add in long
    // runs of requests, and the 3D scene, which every change of the buttons republishes and
    // whose items name zones and buttons: their snapshots are paced, in that order.
    SnapshotPacer m_planSnapshots;
    const int m_zonesKind = m_planSnapshots.addKind([this] { emitZonesChanged(); });
    const int m_buttonsKind = m_planSnapshots.addKind([this] { emitButtonsChanged(); });
    const int m_indicatorsKind = m_planSnapshots.addKind([this] { emitIndicatorsChanged(); });
    const int m_imageItemsKind = m_planSnapshots.addKind([this] { emitImageItemsChanged(); });
    const int m_view3DItemsKind = m_planSnapshots.addKind([this] { emitView3DItemsChanged(); });
};
