// The owner of one kind of device objects of a server instance: their stored descriptors,
// the live objects built from the device types' QML components in an engine of its own,
// the last state and mode of every live object, and the registry of the types it loaded
// from its type folders. Belongs to the server instance's thread: device objects are
// created, changed and destroyed there only. The getters, addDevices, changeDevice,
// removeDevices and callDeviceFunction may be called from any thread; the type queries
// from any thread once the types are loaded.
//
// One non-recursive mutex guards the tables. Nothing is emitted, no device script runs
// and no other controller is called while it is held, so receivers and scripts may call
// the getters from their handlers.
#pragma once

#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "storage/batcher.h"
#include "storage/devicesstorage.h"
#include "storage/journalscope.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class Device;
class DeviceGateway;
class DeviceSessionVariableStorage;
class DeviceStatisticsSink;
class FaultsController;
class QQmlComponent;
class QQmlEngine;
class StorageDatabase;
class SystemLogDatabase;

namespace Model {
struct Fault;
}

class DevicesControllerBase : public QObject
{
    Q_OBJECT

public:
    // One loaded device type: its component and one description per locale.
    struct DeviceTypeEntry
    {
        qint32 version = 0; // of the "ru_RU" description; the higher one wins between folders
        QHash<QString, Model::DeviceTypeInfo> infos; // by the description's own locale
        std::shared_ptr<QQmlComponent> component;
    };
    using DeviceTypeRegistry = QHash<QUrl, DeviceTypeEntry>;

    // What became of one configuration change.
    enum class ChangeResult {
        Done,
        NoDevice, // no live object of that uid: nothing stored
        StorageFailed, // the store refused the write: memory stays as it was
        ParameterOutOfLimits, // a parameter lies outside its declared limits: nothing stored
    };

    // A parameter value its type's declaration does not allow.
    struct ParameterViolation
    {
        QString identificator;
        QString allowed; // the declared range, for example "10…3600000"
    };

    // statisticsCollector may be null (statistics are then only mentioned in the debug
    // log); the journal, the storage database and the faults register must outlive the
    // controller.
    DevicesControllerBase(const QString &tableName, const QList<QString> &typeFolders,
                          SystemLogDatabase &systemLog, StorageDatabase &storageDatabase,
                          DeviceStatisticsSink *statisticsCollector,
                          FaultsController &faultsController, QObject *parent = nullptr);
    // Announces the removal of every live object, then lets them go. Call in the
    // controller's thread.
    ~DevicesControllerBase() override;

    // Copies of the tables.
    QHash<QUuid, Model::DeviceDescriptor> deviceDescriptors() const;
    QHash<QUuid, Model::DeviceState> deviceStates() const;
    QHash<QUuid, Model::DeviceMode> deviceModes() const;
    // The live object of a uid; null when there is none. The pointer keeps the object
    // alive; whoever drops the last one has it destroyed in the controller's thread.
    std::shared_ptr<Device> getDevice(const QUuid &uid) const;
    // Every live object whose stored zone is in the set (a change moves it at once); empty
    // for an empty set.
    std::vector<std::shared_ptr<Device>> getDevicesInZones(const QSet<QUuid> &zoneUids) const;

    // The first numeric parameter of the (normalized) descriptor whose value lies outside
    // the limits its type declares, or is no number; nothing when all fit. A parameter
    // feeds timers and frames, so a value past its limits is refused, never stored.
    std::optional<ParameterViolation> parameterViolation(const Model::DeviceDescriptor &device) const;
    // Stores the devices under fresh uids with their data aligned to their types and
    // queues the creation of their objects. One entry per input, in order: the new uid,
    // or nothing when the store refused that device or one of its parameters lies outside
    // its limits (it is then not added at all). The three changes are refused after a
    // failed load.
    std::vector<std::optional<QUuid>> addDevices(const std::vector<Model::DeviceDescriptor> &devices);
    // Stores the changed descriptor and queues its application to the live object;
    // refuses a parameter outside its limits.
    ChangeResult changeDevice(const Model::DeviceDescriptor &device);
    // Deletes the devices and queues the removal of their objects. False when the store
    // refused the deletion: then nothing is removed.
    bool removeDevices(const std::vector<QUuid> &uids);
    // Queues a call of a function the device's type declares (names compare exactly);
    // false for an unknown device, one without a live object or an undeclared name.
    // True means the call was queued, not that the function succeeded.
    bool callDeviceFunction(const QUuid &uid, const QByteArray &name,
                            const QVariantMap &parameters);
    // The descriptor with exactly one data entry per parameter its type declares: the
    // given value, else the declared default. Unknown types keep their data.
    Model::DeviceDescriptor normalizeDescriptor(const Model::DeviceDescriptor &device) const;

    // Start-up, once, in the controller's thread: loads the types, then the devices, the
    // imported ones (replacing what is stored) when there are any, else the stored ones.
    // False when the stored devices could not be read, the table not upgraded or the
    // imported devices not all stored (they run all the same): every change is then
    // refused, so that nothing is written over what was not read.
    virtual bool load(const QHash<QUuid, Model::DeviceDescriptor> &imported);
    // As load, with the migrated devices added beside the stored ones: none stored is
    // removed or changed, and a migrated device of a stored uid is left out.
    bool loadBesideStored(const QHash<QUuid, Model::DeviceDescriptor> &migrated);
    // True from a failed load until a load succeeds; a controller that was never loaded
    // takes changes.
    bool hasFailedToLoad() const;
    // Whether a descriptor of that uid is held; its object may not exist (yet).
    bool isConfigured(const QUuid &uid) const;
    // Whether a device of that type url can be kept under that uid: a type the registry
    // knows, or the one the stored record of the uid already has (its folder may be back by
    // the next start).
    bool isKeptType(const QUrl &url, const QUuid &uid) const;
    // The gateway a radio uid names; none in this controller.
    virtual std::shared_ptr<DeviceGateway> getRouter(const QUuid &uid);
    virtual void logStatistics(const Model::DeviceDescriptor &device, const QVariant &value);
    virtual void logFault(const Model::Fault &fault);
    DeviceStatisticsSink *statisticsCollector() const { return m_statisticsCollector; }

    // The variables that device scripts share for the length of a server run; null when
    // the owner set none. Set before load.
    DeviceSessionVariableStorage *sessionVariables() const { return m_sessionVariables; }
    void setSessionVariables(DeviceSessionVariableStorage *variables);

    // The base locale of every device type.
    static QString defaultLocale();
    // The type's description in the locale, else its first one, else the description of
    // an unknown type. Reads without a lock: the registry changes only while loading.
    Model::DeviceTypeInfo getDeviceTypeInfo(const QUrl &url, const QString &locale) const;
    // One description per loaded type; a type without the locale gives its first
    // description and a warning.
    std::vector<Model::DeviceTypeInfo> getDeviceTypes(const QString &locale) const;
    // Scans the type folders in order (each folder text once) and emits
    // deviceTypesChanged once per locale. Runs in the controller's thread while the
    // controller loads, before it serves queries.
    void loadDeviceTypes();
    static void loadDeviceTypesFromFolder(QQmlEngine &engine, DeviceTypeRegistry &registry,
                                          const QDir &folder);

    // Builds a device object from its type's component and initialises it with the
    // descriptor before the component's own bindings and completion handlers run.
    // Null, with a warning, for an unknown type, a component that failed or is still
    // loading, or a root that is no Device. Call in the controller's thread.
    std::shared_ptr<Device> createDevice(const Model::DeviceDescriptor &descriptor);
    // createDevice, and the object's state and mode changes feed the batches; the object
    // becomes the live one of its uid. Call in the controller's thread without the lock.
    std::shared_ptr<Device> createAndRegisterDevice(const Model::DeviceDescriptor &descriptor);

signals:
    void devicesUpdated();
    void deviceTypesChanged(const std::vector<Model::DeviceTypeInfo> &types, const QString &locale);
    void deviceStatesPartialUpdate(const std::vector<Model::DeviceState> &states);
    void deviceStatesFullUpdate(const QHash<QUuid, Model::DeviceState> &states);
    void deviceModesPartialUpdate(const std::vector<Model::DeviceMode> &states);
    void deviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &states);

public slots:
    // The halves of the changes that touch device objects; queued by the changes.
    void createDevices(const std::vector<Model::DeviceDescriptor> &descriptors);
    void changeDeviceInThread(const Model::DeviceDescriptor &descriptor);
    void removeDevicesInThread(const std::vector<QUuid> &uids);

protected:
    // Creates the objects of the descriptors (already in the descriptor table) and
    // records their first state and mode. Without the lock; emits nothing.
    void createLoadedDevices(const std::vector<Model::DeviceDescriptor> &descriptors);
    // Completes the descriptors in memory with their types' parameter defaults.
    void completeDescriptorsWithDefaults();
    // What a start does with the records it is handed: a hand-over replaces the stored
    // ones; a migration adds its records beside them, each replacing only the stored
    // record of its own uid, so that a second migration of the same records adds none.
    enum class Handed { ReplaceStored, BesideStored };
    // Takes the descriptors to start with. False when the stored ones could not be read or
    // the handed ones not all stored.
    bool chooseDescriptors(const QHash<QUuid, Model::DeviceDescriptor> &imported,
                           std::vector<Model::DeviceDescriptor> *chosen,
                           Handed handed = Handed::ReplaceStored);
    // The types, then the devices chosen so, their objects and their defaults.
    bool loadHanded(const QHash<QUuid, Model::DeviceDescriptor> &handedOver, Handed handed);
    // The journal's parameters naming lists of devices, one per list: each device by its
    // address, one without an address (a gateway) by its entry name in the reader's
    // language, with the journal's mark past them when such a name was needed; each list is
    // read by those who see a device's zone, and names only those devices.
    struct JournalLists
    {
        QStringList parameters;
        JournalScope scope;
    };
    JournalLists journalLists(const std::vector<std::vector<Model::DeviceDescriptor>> &lists) const;
    void logSystem(const QString &text, const JournalLists &lists);
    // A device's entry name as a journal parameter that reads in the reader's language; the
    // entry's parameters end with the journal's localized mark.
    QString journalEntryName(const Model::DeviceDescriptor &device) const;
    // The device's entry name in the locale; the base locale for an empty one.
    QString entryNameIn(const Model::DeviceDescriptor &device, const QString &locale) const;
    // Announces the removal of every live object, cuts its connections and lets it go.
    // In the controller's thread; a derived controller whose objects hold another
    // controller's objects calls it first in its destructor.
    void releaseAllDevices();

    const QList<QString> typeFolders;
    SystemLogDatabase &systemLog;
    FaultsController &faultsController;

private:
    void flushStates(const std::vector<Model::DeviceState> &batch);
    void flushModes(const std::vector<Model::DeviceMode> &batch);
    std::shared_ptr<Device> buildDevice(const Model::DeviceDescriptor &descriptor, bool registered);
    void registerDevice(const std::shared_ptr<Device> &device);

    DevicesStorage storage;
    DeviceStatisticsSink *const m_statisticsCollector;
    DeviceSessionVariableStorage *m_sessionVariables = nullptr;
    std::unique_ptr<QQmlEngine> engine; // outlives the components and the device objects
    QThread engineThread; // idle: device objects live in the controller's thread

    mutable QMutex mutex;
    QHash<QUuid, Model::DeviceDescriptor> descriptors;
    QHash<QUuid, Model::DeviceState> states;
    QHash<QUuid, Model::DeviceMode> modes;
    QHash<QUuid, std::shared_ptr<Device>> devices;
    DeviceTypeRegistry deviceTypes;
    bool loadFailed = false;

    std::unique_ptr<Batcher<Model::DeviceState>> stateBatcher;
    std::unique_ptr<Batcher<Model::DeviceMode>> modeBatcher;
};
