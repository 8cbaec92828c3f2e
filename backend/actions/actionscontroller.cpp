/*
 * Keeps the blueprint table and the running instances, starts and ends instances on request, and
 * journals what was done. Blueprints sit behind m_blueprintsMutex, and a change is written to the
 * store before the table. m_instances has no lock and belongs to the controller's own thread, so
 * calls from elsewhere are posted there. What other threads may ask about instances is copied by
 * refreshSnapshot() into m_snapshot, which has its own mutex. A timer gathers starts, ends and
 * changes into one activeActionsUpdated() signal.
 */
#include "actions/actionscontroller.h"

#include "actions/actioninstance.h"
#include "actions/actionnodecatalogue.h"
#include "actions/actionstandardblueprints.h"
#include "devices/devicescontrollerbase.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "state/zonescontroller.h"
#include "storage/dbmanager.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

namespace {

void registerActionsControllerTypes()
{
    qRegisterMetaType<QUuid>("ActionsController::ActionHandle");
    qRegisterMetaType<QSet<QUuid>>("QSet<QUuid>");
    qRegisterMetaType<ActionsController::ActionMode>("ActionsController::ActionMode");
    qRegisterMetaType<std::vector<Model::ExposedPropertyValue>>(
            "std::vector<Model::ExposedPropertyValue>");
}

// Journal texts: stored in the source language, translated when read.
const char journalExecuted[] = QT_TRANSLATE_NOOP("SystemMessage", "Выполнение действия \"%1\"");
const char journalExecutedInZones[]
        = QT_TRANSLATE_NOOP("SystemMessage", "Выполнение действия \"%1\" с зонами [%2]");
const char journalBlueprintAdded[] = QT_TRANSLATE_NOOP("SystemMessage", "Добавлено действие '%1'");
const char journalDependenciesAdded[]
        = QT_TRANSLATE_NOOP("SystemMessage", "Добавлены зависимости для действия '%1', [%2]");
const char journalBlueprintChanged[] = QT_TRANSLATE_NOOP("SystemMessage", "Изменено действие '%1'");
const char journalBlueprintRenamed[]
        = QT_TRANSLATE_NOOP("SystemMessage", "Изменено действие '%1' -> '%2'");
const char journalBlueprintRemoved[] = QT_TRANSLATE_NOOP("SystemMessage", "Удалено действие '%1'");

} // namespace

// The translator, devices, zones and journal pointers are tested before the controller calls
// through them, so null is accepted for these: without a journal, for one, nothing is logged.
ActionsController::ActionsController(const Translator *translator, DbManager *storageDatabase,
                                     DevicesControllerBase *devicesController,
                                     ZonesController *zonesController,
                                     ButtonsController *buttonsController,
                                     IndicatorsController *indicatorsController,
                                     SystemLogDatabase *systemLog, QObject *parent)
    : QObject(parent)
    , m_translator(translator)
    , m_blueprintStorage(storageDatabase)
    , m_propertyQueue(devicesController, this)
    , m_devicesController(devicesController)
    , m_zonesController(zonesController)
    , m_buttonsController(buttonsController)
    , m_indicatorsController(indicatorsController)
    , m_systemLog(systemLog)
{
    registerActionsControllerTypes();
    if (m_systemLog) {
        // A shipped blueprint's name reads in the reader's language, as the blueprint list
        // gives it.
        m_systemLog->translateParameter(journalExecuted, 0, standardBlueprintsContext);
        m_systemLog->translateParameter(journalExecutedInZones, 0, standardBlueprintsContext);
    }
    if (m_devicesController) {
        // Queued, so the instances are reinitialized from the event loop and not in the middle of
        // the devices controller's own update.
        connect(m_devicesController, &DevicesControllerBase::devicesUpdated, this,
                &ActionsController::onDevicesChanged, Qt::QueuedConnection);
    }
    m_reportTimer.setInterval(reportDelayMs);
    m_reportTimer.setSingleShot(true);
    connect(&m_reportTimer, &QTimer::timeout, this,
            &ActionsController::onActiveActionsReportDelayTimeout);
}

ActionsController::ActionsController(BackendState &state, DevicesControllerBase &devicesController,
                                     ZonesController &zonesController,
                                     ButtonsController &buttonsController,
                                     IndicatorsController &indicatorsController,
                                     SystemLogDatabase &systemLog, QObject *parent)
    : ActionsController(&state.root(), state.storage().dbManager(), &devicesController,
                        &zonesController, &buttonsController, &indicatorsController, &systemLog,
                        parent)
{ }

ActionsController::~ActionsController()
{
    m_reportTimer.stop();
    // The instances' nodes hand back what they hold in the queue and the registries, so
    // they go first, and none of them may run any more.
    InstanceMap instances;
    // Emptied through a local map, so a call that comes back while the instances are destroyed
    // finds none of them in m_instances.
    instances.swap(m_instances);
    {
        QMutexLocker locker(&m_snapshotMutex);
        m_snapshot.clear();
    }
    instances.clear();
}

QString ActionsController::translate(const QString &locale, const char *context,
                                     const char *sourceText, const char *disambiguation,
                                     int n) const
{
    if (!m_translator)
        return QString::fromUtf8(sourceText);
    return m_translator->translate(locale, context, sourceText, disambiguation, n);
}

std::vector<std::shared_ptr<Device>> ActionsController::devicesInZones(
        const QSet<QUuid> &zones) const
{
    if (!m_devicesController)
        return {};
    return m_devicesController->getDevicesInZones(zones);
}

// An unknown uid gives a default-made blueprint, not an error. The result is a copy, so it stays
// usable after the lock is released.
Model::ActionBlueprint ActionsController::blueprint(const QUuid &uid) const
{
    QMutexLocker locker(&m_blueprintsMutex);
    return m_blueprintTable.value(uid);
}

// QHash shares its data until one side writes, so the copy made under the lock is cheap and the
// caller can walk it without the lock while the table changes.
QHash<QUuid, Model::ActionBlueprint> ActionsController::blueprintsByUid() const
{
    QMutexLocker locker(&m_blueprintsMutex);
    return m_blueprintTable;
}

bool ActionsController::inControllerThread() const
{
    return QThread::currentThread() == thread();
}

// Queues the call even when made in the controller's thread, so it runs after the current code
// returns to the event loop. Qt drops calls still waiting when the controller is destroyed.
// Lambdas passed here capture by value, since the caller's arguments may be gone by then.
template<typename Call>
void ActionsController::post(Call &&call)
{
    QMetaObject::invokeMethod(this, std::forward<Call>(call), Qt::QueuedConnection);
}

// A running timer is not restarted: many changes in a row give one report a fixed delay after the
// first, where a restart would push it back each time. Call this in the controller's thread, as a
// QTimer has to be started in the thread it lives in.
void ActionsController::startReportTimer()
{
    if (!m_reportTimer.isActive())
        m_reportTimer.start();
}

// Returns a null handle for an unknown blueprint. Otherwise the handle comes back at once; from
// another thread that can be before the instance exists, so instanceZones() may still give nothing
// for it.
ActionsController::ActionHandle ActionsController::activate(
        const QUuid &blueprintUid, const QSet<QUuid> &zones, ActionMode mode,
        const std::vector<Model::ExposedPropertyValue> &values)
{
    {
        QMutexLocker locker(&m_blueprintsMutex);
        if (!m_blueprintTable.contains(blueprintUid))
            return {};
    }
    // Made here and not in activateInThread(), so it can be returned before the queued call runs.
    // A deactivate() that the same thread sends next is queued behind the activation and finds the
    // instance.
    const ActionHandle handle = QUuid::createUuid();
    if (inControllerThread()) {
        activateInThread(handle, blueprintUid, zones, mode, values);
    } else {
        post([this, handle, blueprintUid, zones, mode, values] {
            activateInThread(handle, blueprintUid, zones, mode, values);
        });
    }
    return handle;
}

void ActionsController::activateInThread(const ActionHandle &handle, const QUuid &bpUid,
                                         const QSet<QUuid> &zones, ActionMode mode,
                                         const std::vector<Model::ExposedPropertyValue> &values)
{
    Model::ActionBlueprint copy;
    {
        QMutexLocker locker(&m_blueprintsMutex);
        // Looked up again, because the blueprint may have been removed while the call waited in
        // the queue.
        const auto it = m_blueprintTable.constFind(bpUid);
        if (it == m_blueprintTable.cend()) {
            locker.unlock();
            startReportTimer();
            return;
        }
        logExecution(*it, zones);
        copy = *it;
    }
    // Built and run from the copy with no blueprint lock held, since the run can call back into
    // this controller. The cast relies on both ActionMode enums giving the same numbers to the
    // same modes.
    auto instance = std::make_unique<ActionInstance>(copy, this, m_devicesController, zones,
                                                     static_cast<ActionInstance::ActionMode>(mode),
                                                     values);
    // Runs triggered in another thread (a device, a timer) report here queued.
    connect(instance.get(), &ActionInstance::exposedPropertiesChanged, this, [this, handle] {
        // During the first run the instance is not in m_instances yet, and a queued report may
        // arrive after the action has ended. In both cases refreshSnapshot() finds no entry and
        // does nothing.
        refreshSnapshot(handle);
        startReportTimer();
    });
    instance->execute();
    // For a new handle operator[] makes an empty entry, so replaced is null. An instance already
    // held under the handle is destroyed after the snapshot shows its successor.
    std::unique_ptr<ActionInstance> replaced
            = std::exchange(m_instances[handle], std::move(instance));
    refreshSnapshot(handle);
    replaced.reset();
    startReportTimer();
}

void ActionsController::deactivate(const ActionHandle &handle)
{
    if (inControllerThread())
        deactivateInThread(handle);
    else
        post([this, handle] { deactivateInThread(handle); });
}

void ActionsController::deactivateInThread(const ActionHandle &handle)
{
    // The instance leaves the map before it is destroyed, so calls coming back from its nodes no
    // longer find it. With an unknown handle this stays null and the call just leads to a report.
    std::unique_ptr<ActionInstance> ended;
    if (const auto it = m_instances.find(handle); it != m_instances.end()) {
        ended = std::move(it->second);
        m_instances.erase(it);
    }
    {
        QMutexLocker locker(&m_snapshotMutex);
        m_snapshot.remove(handle);
    }
    // Its nodes hand back what they hold in the queue, which may signal: no lock is held.
    ended.reset();
    startReportTimer();
}

// Runs a blueprint once without a handle. The instance gets no entry in m_instances or the
// snapshot, so activeActions() does not list it and it can't be deactivated or given new values.
void ActionsController::singleshot(const QUuid &blueprintUid, const QSet<QUuid> &zones,
                                   ActionMode mode,
                                   const std::vector<Model::ExposedPropertyValue> &values)
{
    if (inControllerThread()) {
        singleshotInThread(blueprintUid, zones, mode, values);
    } else {
        post([this, blueprintUid, zones, mode, values] {
            singleshotInThread(blueprintUid, zones, mode, values);
        });
    }
}

void ActionsController::singleshot(const std::vector<Model::ActionBlueprintInstance> &instances,
                                   ActionMode mode)
{
    for (const Model::ActionBlueprintInstance &instance : instances)
        singleshot(instance.blueprint, instance.zones, mode, instance.properties);
}

void ActionsController::singleshotInThread(const QUuid &bpUid, const QSet<QUuid> &zones,
                                           ActionMode mode,
                                           const std::vector<Model::ExposedPropertyValue> &values)
{
    Model::ActionBlueprint copy;
    {
        QMutexLocker locker(&m_blueprintsMutex);
        const auto it = m_blueprintTable.constFind(bpUid);
        if (it == m_blueprintTable.cend())
            return;
        logExecution(*it, zones);
        qDebug() << "Executing oneshot:" << it->name;
        copy = *it;
    }
    // Lives on the stack and is destroyed when this function returns, right after its one run.
    ActionInstance instance(copy, this, m_devicesController, zones,
                            static_cast<ActionInstance::ActionMode>(mode), values);
    instance.execute();
}

void ActionsController::setActiveActionProperties(
        const ActionHandle &handle, const std::vector<Model::ExposedPropertyValue> &values)
{
    // Posted even from the controller's thread. Sent after an activate() from the same thread, it
    // runs after the activation, so the handle is found unless the action has ended.
    post([this, handle, values] {
        const auto it = m_instances.find(handle);
        if (it == m_instances.end())
            return;
        it->second->setExposedPropertyValues(values);
        it->second->execute();
        refreshSnapshot(handle);
    });
}

// Runs in the controller's thread and copies what other threads may read. The values are gathered
// before the lock is taken, so readers wait for the insertion alone. A missing handle adds
// nothing, which keeps ended actions from coming back.
void ActionsController::refreshSnapshot(const ActionHandle &handle)
{
    const auto it = m_instances.find(handle);
    if (it == m_instances.end())
        return;
    const ActionInstance &instance = *it->second;
    InstanceSnapshot snapshot{instance.blueprint().uid, instance.mode() == ActionInstance::Manual,
                              instance.zones(), instance.exposedPropertyValues()};
    QMutexLocker locker(&m_snapshotMutex);
    m_snapshot.insert(handle, std::move(snapshot));
}

std::vector<Model::ActiveAction> ActionsController::activeActions() const
{
    QMutexLocker locker(&m_snapshotMutex);
    std::vector<Model::ActiveAction> actions;
    for (auto it = m_snapshot.cbegin(); it != m_snapshot.cend(); ++it) {
        // An instance that exposes no values gives operators nothing to change and is not listed,
        // though instanceZones() still knows it.
        if (it->values.empty())
            continue;
        actions.emplace_back(it.key(), it->blueprint, it->manual, it->zones, it->values);
    }
    return actions;
}

// No value means an unknown handle, while an empty set means an action started without zones.
std::optional<QSet<QUuid>> ActionsController::instanceZones(const ActionHandle &handle) const
{
    QMutexLocker locker(&m_snapshotMutex);
    const auto found = m_snapshot.constFind(handle);
    if (found == m_snapshot.cend())
        return std::nullopt;
    return found->zones;
}

void ActionsController::onDevicesChanged()
{
    // The snapshot comes last in each round, so it holds the values left by the run with the new
    // devices.
    for (const auto &entry : m_instances) {
        entry.second->reinitialize();
        entry.second->execute();
        refreshSnapshot(entry.first);
    }
}

void ActionsController::onActiveActionsReportDelayTimeout()
{
    emit activeActionsUpdated();
}

// The caller's uid and system flag are replaced, so an added blueprint takes no existing one's
// place and does not pass as a standard one. A null uid tells that nothing was added.
QUuid ActionsController::addBlueprint(const Model::ActionBlueprint &blueprint)
{
    Model::ActionBlueprint copy = blueprint;
    copy.uid = QUuid::createUuid();
    copy.system = false;
    {
        QMutexLocker locker(&m_blueprintsMutex);
        // The table follows the store, so that nothing is shown that a restart would lose.
        if (m_blueprintsUnread || !m_blueprintStorage.add(copy))
            return {};
        m_blueprintTable.insert(copy.uid, copy);
    }
    logSystem(journalBlueprintAdded, {copy.name}, JournalScope::everyone());
    // Sent without the lock, as a receiver in this thread may call blueprints(), which takes it.
    emit blueprintsUpdated();
    return copy.uid;
}

// The main blueprint gets a new uid, but the dependencies keep theirs, so that references to them
// by uid still hold. A dependency the table already has is left out and the existing one stands.
// With B in the table, the list A, B, A adds A once.
QUuid ActionsController::addBlueprints(const Model::BlueprintWithDependencies &blueprints)
{
    Model::ActionBlueprint main = blueprints.blueprint;
    main.uid = QUuid::createUuid();
    main.system = false;
    QStringList addedNames;
    {
        QMutexLocker locker(&m_blueprintsMutex);
        if (m_blueprintsUnread)
            return {};
        // Held back from the table until the transaction has finished, so that an early return
        // simply drops them.
        std::vector<Model::ActionBlueprint> added;
        QSet<QUuid> addedUids;
        // One group: a refused blueprint leaves neither the table nor the store changed.
        DbManager::Transaction transaction(m_blueprintStorage.client());
        for (const Model::ActionBlueprint &dependency : blueprints.dependencies) {
            if (m_blueprintTable.contains(dependency.uid) || addedUids.contains(dependency.uid))
                continue;
            Model::ActionBlueprint copy = dependency;
            copy.system = false;
            if (!m_blueprintStorage.add(copy))
                return {};
            addedUids.insert(copy.uid);
            addedNames.append(copy.name);
            added.push_back(std::move(copy));
        }
        if (!m_blueprintStorage.add(main) || !transaction.finish())
            return {};
        for (Model::ActionBlueprint &copy : added) {
            const QUuid uid = copy.uid;
            m_blueprintTable.insert(uid, std::move(copy));
        }
        m_blueprintTable.insert(main.uid, main);
    }
    logSystem(journalBlueprintAdded, {main.name}, JournalScope::everyone());
    logSystem(journalDependenciesAdded, {main.name, addedNames.join(QLatin1String(", "))},
              JournalScope::everyone());
    emit blueprintsUpdated();
    return main.uid;
}

bool ActionsController::changeBlueprints(const Model::ActionBlueprint &blueprint)
{
    return changeBlueprint(blueprint) == ChangeResult::Done;
}

// Works in the order checks, store, table, running instances. A result other than Done leaves the
// table and the instances as they were.
ChangeResult ActionsController::changeBlueprint(const Model::ActionBlueprint &blueprint)
{
    QString oldName;
    {
        QMutexLocker locker(&m_blueprintsMutex);
        const auto it = m_blueprintTable.find(blueprint.uid);
        if (it == m_blueprintTable.end())
            return ChangeResult::NotFound;
        // The flag is the controller's: a standard blueprint would come back unchanged at
        // the next start, and a user blueprint marked standard would no longer be stored.
        if (it->system || blueprint.system) {
            qWarning() << "Blueprint" << blueprint.uid
                       << (it->system ? "is a standard blueprint and cannot be changed"
                                      : "cannot be made a standard blueprint");
            return ChangeResult::Invalid;
        }
        if (m_blueprintsUnread || !m_blueprintStorage.change(blueprint))
            return ChangeResult::Refused;
        oldName = it->name;
        *it = blueprint;
    }
    // Instances belong to the controller's thread, so the change reaches them there later; until
    // then they go on with the old blueprint.
    post([this, blueprint] { applyChangedBlueprint(blueprint); });
    if (oldName == blueprint.name)
        logSystem(journalBlueprintChanged, {blueprint.name}, JournalScope::everyone());
    else
        logSystem(journalBlueprintRenamed, {oldName, blueprint.name}, JournalScope::everyone());
    emit blueprintsUpdated();
    return ChangeResult::Done;
}

// Several actions can run the same blueprint, so the whole map is searched. The blueprint comes
// with the call, so two quick changes are applied one after the other as they were queued.
void ActionsController::applyChangedBlueprint(const Model::ActionBlueprint &blueprint)
{
    for (const auto &entry : m_instances) {
        if (entry.second->blueprint().uid != blueprint.uid)
            continue;
        entry.second->setBlueprint(blueprint);
        entry.second->execute();
        refreshSnapshot(entry.first);
    }
    startReportTimer();
}

// The table is asked first, then the names that removeBlueprint() kept; a uid found in neither
// gives an empty string.
QString ActionsController::lastKnownName(const QUuid &uid) const
{
    QMutexLocker locker(&m_blueprintsMutex);
    const auto held = m_blueprintTable.constFind(uid);
    return held != m_blueprintTable.cend() ? held->name : m_removedNames.value(uid);
}

bool ActionsController::removeBlueprints(const QUuid &uid)
{
    return removeBlueprint(uid) == ChangeResult::Done;
}

ChangeResult ActionsController::removeBlueprint(const QUuid &uid)
{
    QString name;
    bool existed = false;
    {
        QMutexLocker locker(&m_blueprintsMutex);
        const auto it = m_blueprintTable.find(uid);
        existed = it != m_blueprintTable.end();
        // Buttons, schedules and panels run the standard blueprints; removed, they would be
        // gone until the next start.
        if (existed && it->system) {
            qWarning() << "Blueprint" << uid << "is a standard blueprint and cannot be removed";
            return ChangeResult::Invalid;
        }
        // The rows of a uid the table lacks are only deleted when the table was read.
        if (m_blueprintsUnread)
            return existed ? ChangeResult::Refused : ChangeResult::NotFound;
        // A uid the table lacks may still have rows (a graph that could not be read), which
        // go as well.
        const bool deleted = m_blueprintStorage.remove(uid);
        // The table entry stays when its rows could not be deleted; otherwise the blueprint would
        // vanish now and return at the next start.
        if (existed && !deleted)
            return ChangeResult::Refused;
        if (existed) {
            name = it->name;
            m_removedNames.insert(uid, name);
            m_blueprintTable.erase(it);
        }
    }
    // Handles are gathered first and ended after the lock is released, because
    // deactivateInThread() takes the same mutex and removes from the hash walked here. An
    // activation still waiting in the queue is not in it, but finds no blueprint when it runs.
    std::vector<ActionHandle> handles;
    {
        QMutexLocker locker(&m_snapshotMutex);
        for (auto it = m_snapshot.cbegin(); it != m_snapshot.cend(); ++it) {
            if (it->blueprint == uid)
                handles.push_back(it.key());
        }
    }
    for (const ActionHandle &handle : handles)
        deactivate(handle);
    if (existed)
        logSystem(journalBlueprintRemoved, {name}, JournalScope::everyone());
    emit blueprintsUpdated();
    return existed ? ChangeResult::Done : ChangeResult::NotFound;
}

// The store is read before the lock is taken, so others keep the old table until the new data is
// at hand. Even after a failed read the table holds the standard blueprints.
void ActionsController::loadBlueprints()
{
    bool read = false;
    std::vector<Model::ActionBlueprint> stored = m_blueprintStorage.load(&read);
    if (!read)
        qWarning() << "The stored blueprints could not be read; changes to them are refused";
    std::vector<Model::ActionBlueprint> standard = engineStandardBlueprints();
    QMutexLocker locker(&m_blueprintsMutex);
    // A store that can be read but not written counts as unread too, so later changes are refused
    // and the table does not drift from the store.
    m_blueprintsUnread = !read || !m_blueprintStorage.isWritable();
    m_blueprintTable.clear();
    for (Model::ActionBlueprint &blueprint : stored) {
        // Copied first, since the blueprint is moved in the insert() call and the order in which
        // its arguments are evaluated is not fixed.
        const QUuid uid = blueprint.uid;
        m_blueprintTable.insert(uid, std::move(blueprint));
    }
    // After the stored ones, so that a stored blueprint under a standard uid gives way.
    for (Model::ActionBlueprint &blueprint : standard) {
        const QUuid uid = blueprint.uid;
        m_blueprintTable.insert(uid, std::move(blueprint));
    }
}

bool ActionsController::blueprintsLoaded() const
{
    QMutexLocker locker(&m_blueprintsMutex);
    return !m_blueprintsUnread;
}

// Standard blueprints alone are translated; a user's text could match a source text by chance and
// has to stay as typed.
QHash<QUuid, Model::ActionBlueprint> ActionsController::blueprints(const QString &locale) const
{
    const auto translateText = [this, &locale](const QString &text) {
        return translate(locale, standardBlueprintsContext, text.toUtf8().constData());
    };
    QMutexLocker locker(&m_blueprintsMutex);
    QHash<QUuid, Model::ActionBlueprint> result;
    result.reserve(m_blueprintTable.size());
    for (auto it = m_blueprintTable.cbegin(); it != m_blueprintTable.cend(); ++it)
        result.insert(it.key(), it->system ? translatedBlueprint(*it, translateText) : *it);
    return result;
}

// The blueprints go in already translated, as their texts use another context than the node texts
// the callback handles. The callback borrows the locale by reference, so it is good for the length
// of this call.
std::vector<Model::NodeDescription> ActionsController::nodeDescriptions(const QString &locale) const
{
    // No lock is held while the catalogue is built: blueprints() takes its own.
    return allNodeDescriptions(m_devicesController, locale, blueprints(locale),
                               [this, &locale](const QString &text) {
                                   return translate(locale, actionNodeContext,
                                                    text.toUtf8().constData());
                               });
}

void ActionsController::logExecution(const Model::ActionBlueprint &blueprint,
                                     const QSet<QUuid> &zones)
{
    // A user's blueprint keeps the name it was given, whatever language it reads like.
    const auto marked = [&blueprint](QStringList parameters) {
        // The mark goes last, so the name stays at position 0 and the zone list at position 1 with
        // or without it.
        if (blueprint.system)
            parameters.append(SystemLogDatabase::serverNameMark());
        return parameters;
    };
    if (zones.isEmpty()) {
        logSystem(journalExecuted, marked({blueprint.name}), JournalScope::everyone());
        return;
    }
    // Read by those who see one of its zones, named for them by those they see.
    std::vector<JournalScope::Named> names;
    if (m_zonesController) {
        const QHash<QUuid, Model::Zone> table = m_zonesController->zones();
        for (const QUuid &zone : zones) {
            // A zone missing from the table has no name to show and is left out of the entry.
            const auto it = table.constFind(zone);
            if (it != table.cend())
                names.push_back({{zone}, it->name});
        }
    }
    // The 1 is the position of the joined zone names, the parameter that depends on who reads the
    // entry.
    logSystem(journalExecutedInZones, marked({blueprint.name, JournalScope::joined(names)}),
              JournalScope::listing(1, names));
}

// Text and parameters are handed over apart, since the text is translated when read; with %1
// already filled in there would be no source text left to look up.
void ActionsController::logSystem(const char *text, const QStringList &parameters,
                                  const JournalScope &scope)
{
    if (m_systemLog)
        m_systemLog->logSystem(QString::fromUtf8(text), parameters, scope);
}

// Makes the controller without a parent, as the unique_ptr owns it. The blueprint table is still
// empty then: loadBlueprints() has to run before the first activate(), which would otherwise
// return a null handle.
ActionsServiceFactory actionsServiceFactory()
{
    return [](BackendState &state, DevicesControllerBase &devices, ZonesController &zones,
              ButtonsController &buttons, IndicatorsController &indicators,
              SystemLogDatabase &journal) -> std::unique_ptr<ActionsService> {
        return std::make_unique<ActionsController>(state, devices, zones, buttons, indicators,
                                                   journal);
    };
}
