// The centre of one server instance: owns the controllers of its configuration and live
// state, loads them at start (taking over a legacy project once), turns their change
// notices into signals that carry whole snapshots, and offers the checked change
// operations (names beginning with "api") that return one result per item. Built, used
// for its signals and destroyed in the server instance's thread; the api operations and
// the controllers' getters may be called from any thread, and a change made in another
// thread reaches the snapshot signals through the instance thread's event loop.
#pragma once

#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/nodedescription.h"
#include "model/result.h"
#include "model/scheduleday.h"
#include "model/settings.h"
#include "model/shop.h"
#include "model/shoppart.h"
#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"
#include "model/zone.h"
#include "state/settingscontroller.h"
#include "state/shoppartscontroller.h"
#include "state/statisticscollector.h"
#include "state/zonescontroller.h"
#include "storage/configurationdatabase.h"
#include "storage/storagedatabase.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QUuid>

#include <vector>

class BackendManager;
class HeartbeatDatabase;
class StatisticsDatabase;
class SystemLogDatabase;

class BackendState : public QObject
{
    Q_OBJECT

public:
    // Opens the configuration store in `backendFolder` and builds the controllers; loads
    // nothing yet. The root and the databases must outlive the state.
    BackendState(BackendManager &root, HeartbeatDatabase &heartbeat, StatisticsDatabase &statistics,
                 SystemLogDatabase &journal, const QString &backendFolder, const QString &dbFolder,
                 QObject *parent = nullptr);
    ~BackendState() override;

    // Once, after the listeners of the snapshot signals are connected: loads every
    // controller, connects their change notices and publishes every collection once.
    void init();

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
    // Handed to the devices controllers, which report their devices' statistics into it.
    StatisticsCollector &statisticsCollector() { return m_statisticsCollector; }

    std::vector<Model::Result> apiAddShopParts(const std::vector<Model::ShopPart> &parts);
    std::vector<Model::Result> apiChangeShopParts(const std::vector<Model::ShopPart> &parts);
    std::vector<Model::Result> apiRemoveShopParts(const std::vector<Model::ShopPart> &parts);
    std::vector<Model::Result> apiAddZones(const std::vector<Model::Zone> &zones);
    std::vector<Model::Result> apiChangeZones(const std::vector<Model::Zone> &zones);
    std::vector<Model::Result> apiRemoveZones(const std::vector<Model::Zone> &zones);
    // One result: empty when the settings were applied, else an error.
    std::vector<Model::Result> apiSetSettings(const Model::Settings &settings);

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
    bool loadControllers(const ConfigurationDatabase::LegacyConfiguration &legacy);
    void emitSettingsChanged();
    void emitShopPartsChanged();
    void emitZonesChanged();
    void emitZoneStatesChanged();

    ConfigurationDatabase m_legacy;
    StorageDatabase m_storage;
    BackendManager &m_root;
    HeartbeatDatabase &m_heartbeat;
    StatisticsDatabase &m_statistics;
    SystemLogDatabase &m_journal;
    const QString m_backendFolder;
    const QString m_dbFolder;
    SettingsController m_settings;
    ShopPartsController m_shopParts;
    ZonesController m_zones;
    // After the zones, whose table it copies; the devices controllers that report into it
    // must be destroyed before it.
    StatisticsCollector m_statisticsCollector;
};
