// The server instance's owner of blueprints and running actions: the blueprint table (the
// user's blueprints from the store plus the standard ones), the instances started under
// handles, one-shot runs, user values for running instances, the journal entries of
// blueprint changes and executions, and the coalesced report of active actions. It also
// holds what the nodes of every instance share: the device property queue and the two
// ownership registries.
//
// Lives in the thread that built it (the server instance's thread), as do its timer, its
// queue and every instance; only that thread touches the instances, and it builds, runs
// and destroys them with no lock held. Instance operations may be called from any thread
// and are queued to that thread when needed; readers of the active actions read a
// snapshot that the controller's thread refreshes after each change and run. Blueprint
// operations run in the caller's thread under blueprintsMutex. Lock order: blueprintsMutex,
// then the zones controller's lock; snapshotMutex is taken alone. No mutex is held while
// a signal is emitted.
#pragma once

#include "actions/actioninstancehost.h"
#include "actions/actionownershipregistry.h"
#include "actions/actionsdevicepropertyqueue.h"
#include "state/actionsservice.h"
#include "state/changeresult.h"
#include "storage/blueprintstorage.h"
#include "storage/journalscope.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <unordered_map>
#include <vector>

class ActionInstance;
class BackendState;
class ButtonsController;
class DbManager;
class DevicesControllerBase;
class IndicatorsController;
class SystemLogDatabase;
class Translator;
class ZonesController;

class ActionsController
    : public QObject
    , public ActionsService
    , public ActionInstanceHost
{
    Q_OBJECT

public:
    using ActionHandle = ActionsService::ActionHandle;
    using ActionMode = ActionsService::ActionMode;

    // Opens the blueprint store on the storage database at once; the table stays empty
    // until loadBlueprints. Every pointer may be null in tests (no translations, no
    // devices, no zone names, no journal); those given must outlive the controller.
    ActionsController(const Translator *translator, DbManager *storageDatabase,
                      DevicesControllerBase *devicesController, ZonesController *zonesController,
                      ButtonsController *buttonsController,
                      IndicatorsController *indicatorsController, SystemLogDatabase *systemLog,
                      QObject *parent = nullptr);
    // The server's form: the translator and the storage database of the state.
    ActionsController(BackendState &state, DevicesControllerBase &devicesController,
                      ZonesController &zonesController, ButtonsController &buttonsController,
                      IndicatorsController &indicatorsController, SystemLogDatabase &systemLog,
                      QObject *parent = nullptr);
    // Destroys every instance before the registries, the queue and the store.
    ~ActionsController() override;

    // What the nodes of every instance share.
    ButtonsController *buttonsController() const { return m_buttonsController; }
    ZonesController *zonesController() const { return m_zonesController; }
    IndicatorsController *indicatorsController() const { return m_indicatorsController; }
    SystemLogDatabase *systemLog() const override { return m_systemLog; }
    DevicesControllerBase *devicesController() const { return m_devicesController; }
    ZoneStateOwnershipRegistry &zoneStateOwnership() { return m_zoneStateOwnership; }
    IndicatorOwnershipRegistry &indicatorOwnership() { return m_indicatorOwnership; }
    QString translate(const QString &locale, const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const;

    // ActionInstanceHost
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &zones) const override;
    Model::ActionBlueprint blueprint(const QUuid &uid) const override;
    QString lastKnownName(const QUuid &uid) const override;
    ActionsDevicePropertyQueue *propertyQueue() override { return &m_propertyQueue; }

    // ActionsService
    QObject *object() override { return this; }
    ActionHandle activate(const QUuid &blueprintUid, const QSet<QUuid> &zones, ActionMode mode,
                          const std::vector<Model::ExposedPropertyValue> &values) override;
    void deactivate(const ActionHandle &handle) override;
    void singleshot(const QUuid &blueprintUid, const QSet<QUuid> &zones, ActionMode mode,
                    const std::vector<Model::ExposedPropertyValue> &values) override;
    void singleshot(const std::vector<Model::ActionBlueprintInstance> &instances,
                    ActionMode mode) override;
    // Always queued, also from the controller's thread.
    void setActiveActionProperties(const ActionHandle &handle,
                                   const std::vector<Model::ExposedPropertyValue> &values) override;
    // Instances that publish no value are not listed.
    std::vector<Model::ActiveAction> activeActions() const override;
    std::optional<QSet<QUuid>> instanceZones(const ActionHandle &handle) const override;

    // Stored with a fresh uid and the system flag cleared; null when the store refused.
    QUuid addBlueprint(const Model::ActionBlueprint &blueprint) override;
    // Dependencies keep their uids (the main blueprint's nested nodes name them) and are
    // skipped when the table has them; all or nothing in the store.
    QUuid addBlueprints(const Model::BlueprintWithDependencies &blueprints) override;
    // True only when the change was made (see changeBlueprint for the reasons it was not).
    bool changeBlueprints(const Model::ActionBlueprint &blueprint) override;
    bool removeBlueprints(const QUuid &uid) override;
    void loadBlueprints() override;
    bool blueprintsLoaded() const override;
    QHash<QUuid, Model::ActionBlueprint> blueprints(const QString &locale) const override;
    std::vector<Model::NodeDescription> nodeDescriptions(const QString &locale) const override;
    ChangeResult changeBlueprint(const Model::ActionBlueprint &blueprint) override;
    ChangeResult removeBlueprint(const QUuid &uid) override;

    // The whole table, untranslated.
    QHash<QUuid, Model::ActionBlueprint> blueprintsByUid() const;

    // The window within which changes of the active actions fold into one report.
    static constexpr int reportDelayMs = 50;

signals:
    void blueprintsUpdated();
    void activeActionsUpdated();

public slots:
    // The controller-thread halves of the instance operations.
    void activateInThread(const ActionsController::ActionHandle &handle, const QUuid &bpUid,
                          const QSet<QUuid> &zones, ActionsController::ActionMode mode,
                          const std::vector<Model::ExposedPropertyValue> &values);
    void deactivateInThread(const ActionsController::ActionHandle &handle);
    void singleshotInThread(const QUuid &bpUid, const QSet<QUuid> &zones,
                            ActionsController::ActionMode mode,
                            const std::vector<Model::ExposedPropertyValue> &values);
    void onDevicesChanged();
    void onActiveActionsReportDelayTimeout();

private:
    struct HandleHash
    {
        size_t operator()(const QUuid &uid) const noexcept { return qHash(uid); }
    };
    using InstanceMap
            = std::unordered_map<ActionHandle, std::unique_ptr<ActionInstance>, HandleHash>;
    // What the API reads of one instance, copied after each change and run.
    struct InstanceSnapshot
    {
        QUuid blueprint;
        bool manual = false;
        QSet<QUuid> zones;
        std::vector<Model::ExposedPropertyValue> values;
    };

    bool inControllerThread() const;
    template<typename Call>
    void post(Call &&call);
    void startReportTimer();
    // Journal entry of an activation or a one-shot run; called with blueprintsMutex held.
    void logExecution(const Model::ActionBlueprint &blueprint, const QSet<QUuid> &zones);
    void logSystem(const char *text, const QStringList &parameters, const JournalScope &scope);
    void applyChangedBlueprint(const Model::ActionBlueprint &blueprint);
    // In the controller's thread: copies the instance's state for the readers.
    void refreshSnapshot(const ActionHandle &handle);

    const Translator *m_translator;
    BlueprintStorage m_blueprintStorage;
    ActionsDevicePropertyQueue m_propertyQueue;
    ZoneStateOwnershipRegistry m_zoneStateOwnership;
    IndicatorOwnershipRegistry m_indicatorOwnership;
    QHash<QUuid, Model::ActionBlueprint> m_blueprintTable;
    // The names of the blueprints removed since the start, by uid: a schedule point or a
    // button that still runs one is journalled by the name the operator knew.
    QHash<QUuid, QString> m_removedNames;
    // Set when the stored blueprints could not be read: every blueprint change is then
    // refused, so that nothing is written or deleted over what was not read.
    bool m_blueprintsUnread = false;
    InstanceMap m_instances; // the controller's thread only
    QHash<ActionHandle, InstanceSnapshot> m_snapshot;
    QTimer m_reportTimer;
    DevicesControllerBase *m_devicesController;
    ZonesController *m_zonesController;
    ButtonsController *m_buttonsController;
    IndicatorsController *m_indicatorsController;
    SystemLogDatabase *m_systemLog;
    mutable QMutex m_snapshotMutex;
    mutable QMutex m_blueprintsMutex;
};

// What the program hands to the server root, which builds the controller with it.
ActionsServiceFactory actionsServiceFactory();
