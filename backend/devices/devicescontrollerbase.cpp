/*
 * Keeps configured devices in step across a database table, in-memory descriptors and living QML
 * objects. Loading reads the type registry, chooses stored or handed-over descriptors, builds the
 * objects and completes the descriptors with defaults. Later additions, changes and removals are
 * checked and stored under the mutex in the caller's thread, and their work on the objects is
 * queued to the controller's thread, so descriptors run ahead of objects. Objects report states
 * and modes to batchers, whose flushes merge them into shared maps and emit updates. The type
 * registry is read without the mutex, so it must be loaded first.
 */
#include "devices/devicescontrollerbase.h"

#include "devices/backendqmltypes.h"
#include "devices/device.h"
#include "devices/devicegateway.h"
#include "devices/devicestatisticssink.h"
#include "devices/faultscontroller.h"
#include "devices/ownthreaddelete.h"
#include "model/devicemetatypes.h"
#include "storage/filemanager.h"
#include "storage/journalscope.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>
#include <QMutexLocker>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A component without a descriptor file of this locale is not registered, and the other languages
// start from a copy of this one's values.
const QString BaseLocale = QStringLiteral("ru_RU");

// Descriptor files by their "locale"; a later file of the same locale replaces an
// earlier one. A file that does not parse counts as an empty object.
QHash<QString, QVariantMap> readDescriptorFiles(const QDir &componentDir, const QString &baseName)
{
    QHash<QString, QVariantMap> files;
    const std::vector<QString> paths
            = FileManager::findFiles(componentDir, {baseName + QStringLiteral("*.json")});
    for (const QString &relativePath : paths) {
        const QString path = componentDir.filePath(relativePath);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        QVariantMap map;
        if (error.error != QJsonParseError::NoError) {
            const int offset = error.offset;
            // Offset 0 is handled apart, since a start of -1 would make lastIndexOf search from
            // the end of the content. With no line feed before the error the result is -1, so
            // positions count from 1: offset 4 in the first line gives 4 - (-1) = 5.
            const int lastLineFeed = offset > 0 ? int(content.lastIndexOf('\n', offset - 1)) : -1;
            const int line = int(content.left(offset).count('\n'));
            const int position = offset - lastLineFeed;
            qWarning().noquote() << QStringLiteral(
                                            "Error \"%4\" while parsing device description file "
                                            "'%1' at line %2, pos %3")
                                            .arg(path)
                                            .arg(line)
                                            .arg(position)
                                            .arg(error.errorString());
        } else {
            map = document.object().toVariantMap();
        }
        files.insert(map.value(QStringLiteral("locale")).toString(), map);
    }
    return files;
}

// Compiled-in components load through the resource scheme, others as local files.
QUrl componentUrl(const QString &absolutePath)
{
    // The path ":/types/Lamp.qml" becomes "qrc:/types/Lamp.qml": mid(2) drops the colon and the
    // slash, and the prefix puts the slash back.
    if (absolutePath.startsWith(QStringLiteral(":/")))
        return QUrl(QStringLiteral("qrc:/") + absolutePath.mid(2));
    return QUrl::fromLocalFile(absolutePath);
}

} // namespace

DevicesControllerBase::DevicesControllerBase(const QString &tableName,
                                             const QList<QString> &typeFolders,
                                             SystemLogDatabase &systemLog,
                                             StorageDatabase &storageDatabase,
                                             DeviceStatisticsSink *statisticsCollector,
                                             FaultsController &faultsController, QObject *parent)
    : QObject(parent)
    , typeFolders(typeFolders)
    , systemLog(systemLog)
    , faultsController(faultsController)
    , storage(storageDatabase.dbManager(), tableName)
    , m_statisticsCollector(statisticsCollector)
    , engine(std::make_unique<QQmlEngine>())
{
    Model::registerDeviceMetaTypes();
    // Comes before loadDeviceTypes compiles components, as a component that names an unregistered
    // type would end in an error.
    registerBackendQmlTypes();
    stateBatcher = std::make_unique<Batcher<Model::DeviceState>>(
            50, [this](const std::vector<Model::DeviceState> &batch) { flushStates(batch); });
    modeBatcher = std::make_unique<Batcher<Model::DeviceMode>>(
            50, [this](const std::vector<Model::DeviceMode> &batch) { flushModes(batch); });
    engineThread.setObjectName(QStringLiteral("Engine Thread"));
    engineThread.start();
}

// The order matters: devices are cut off first so that none adds to a batcher that is gone, and
// the batchers go while the maps and signals their last flush uses are still there.
DevicesControllerBase::~DevicesControllerBase()
{
    qDebug() << this << "Destructor";
    releaseAllDevices();
    engineThread.quit();
    engineThread.wait();
    // The last changes of the objects still go out once.
    modeBatcher.reset();
    stateBatcher.reset();
    // Components go before the engine that compiled them.
    deviceTypes.clear();
}

// Swaps the whole table out under the lock and notifies outside it, so a handler that asks for
// devices finds none and does not run with the mutex held. An object that another holder still
// points to lives on; the disconnect keeps its later signals from reaching the batchers.
void DevicesControllerBase::releaseAllDevices()
{
    QHash<QUuid, std::shared_ptr<Device>> released;
    {
        QMutexLocker locker(&mutex);
        released.swap(devices);
    }
    for (const std::shared_ptr<Device> &device : std::as_const(released)) {
        device->notifyAboutToBeRemoved();
        disconnect(device.get(), nullptr, nullptr, nullptr);
    }
    released.clear();
}

// Returns a snapshot taken under the lock, which stays as it was while devices come and go. The
// state and mode getters below work alike.
QHash<QUuid, Model::DeviceDescriptor> DevicesControllerBase::deviceDescriptors() const
{
    QMutexLocker locker(&mutex);
    return descriptors;
}

QHash<QUuid, Model::DeviceState> DevicesControllerBase::deviceStates() const
{
    QMutexLocker locker(&mutex);
    return states;
}

QHash<QUuid, Model::DeviceMode> DevicesControllerBase::deviceModes() const
{
    QMutexLocker locker(&mutex);
    return modes;
}

bool DevicesControllerBase::hasFailedToLoad() const
{
    QMutexLocker locker(&mutex);
    return loadFailed;
}

// Goes by the descriptor, not the object: true from the moment addDevices has stored a device,
// before its object is built, until removeDevices erases it.
bool DevicesControllerBase::isConfigured(const QUuid &uid) const
{
    QMutexLocker locker(&mutex);
    return descriptors.contains(uid);
}

// Accepts a type the registry knows, and an unknown one when the stored device of this uid already
// has the same url. So a device whose type has left the folders can keep it, but a new device
// cannot take it up.
bool DevicesControllerBase::isKeptType(const QUrl &url, const QUuid &uid) const
{
    if (url.isEmpty())
        return false;
    if (Model::DeviceTypeInfo::isKnownType(getDeviceTypeInfo(url, defaultLocale())))
        return true;
    QMutexLocker locker(&mutex);
    const auto stored = descriptors.constFind(uid);
    return stored != descriptors.cend() && stored->url == url;
}

// Null when no object is registered, as for a device whose queued creation has not run yet. The
// shared pointer keeps the object alive for the caller even when the device is removed meanwhile.
std::shared_ptr<Device> DevicesControllerBase::getDevice(const QUuid &uid) const
{
    QMutexLocker locker(&mutex);
    return devices.value(uid);
}

std::vector<std::shared_ptr<Device>> DevicesControllerBase::getDevicesInZones(
        const QSet<QUuid> &zoneUids) const
{
    std::vector<std::shared_ptr<Device>> found;
    if (zoneUids.isEmpty())
        return found;
    QMutexLocker locker(&mutex);
    // By the stored zone, which a change sets at once; the object follows it only when its
    // queued half of the change has run.
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        const auto stored = descriptors.constFind(it.key());
        // Between removeDevices and its queued half the object has no descriptor any more; its own
        // zone then decides.
        const QUuid zone = stored != descriptors.cend() ? stored->zoneUid : (*it)->zoneUid();
        if (zoneUids.contains(zone))
            found.push_back(*it);
    }
    return found;
}

// Cuts the parameters to those the type declares and fills in the missing ones. With defaults a=1,
// b=2 and given values b=5, c=9 the result is a=1, b=5. The data of an unknown type passes
// unchanged.
Model::DeviceDescriptor DevicesControllerBase::normalizeDescriptor(
        const Model::DeviceDescriptor &device) const
{
    Model::DeviceDescriptor normalized = device;
    const Model::DeviceTypeInfo type = getDeviceTypeInfo(device.url, defaultLocale());
    if (!Model::DeviceTypeInfo::isKnownType(type))
        return normalized;
    const QVariantMap defaults = Model::DeviceTypeInfo::defaultParameterValues(type);
    QVariantMap data;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        data.insert(it.key(), device.persistentData.value(it.key(), it.value()));
    normalized.persistentData = data;
    return normalized;
}

namespace {

QString rangeText(const QString &min, const QString &max)
{
    return QStringLiteral("%1…%2").arg(min, max);
}

} // namespace

// Finds the first parameter outside its limits. Bounds are inclusive: with limits 0 and 100 the
// value 100 passes and 101 is reported with the range 0…100. Unset values and unknown types break
// no limit.
std::optional<DevicesControllerBase::ParameterViolation>
DevicesControllerBase::parameterViolation(const Model::DeviceDescriptor &device) const
{
    const Model::DeviceTypeInfo type = getDeviceTypeInfo(device.url, defaultLocale());
    if (!Model::DeviceTypeInfo::isKnownType(type))
        return std::nullopt;
    for (const Model::DeviceTypeInfo::Parameter &parameter : type.parameters) {
        const QVariant value = device.persistentData.value(parameter.identificator);
        if (!value.isValid() || value.isNull())
            continue;
        const Model::ValueLimits &definition = parameter.limits.definition;
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (definition.type == Model::TypedValue::Integer) {
            const Model::IntegerLimits limits = definition.integerLimits();
            // Infinity and NaN are tested apart: both comparisons with NaN are false, so it would
            // pass as within range. Text that holds a number, such as "12", is converted and
            // compared; "abc" leaves isNumber false and is a violation.
            if (!isNumber || !std::isfinite(number) || number < double(limits.min)
                || number > double(limits.max))
                return ParameterViolation{parameter.identificator,
                                          rangeText(QString::number(limits.min),
                                                    QString::number(limits.max))};
        } else if (definition.type == Model::TypedValue::Double) {
            const Model::DoubleLimits limits = definition.doubleLimits();
            if (!isNumber || !std::isfinite(number) || number < limits.min || number > limits.max)
                return ParameterViolation{parameter.identificator,
                                          rangeText(QString::number(limits.min),
                                                    QString::number(limits.max))};
        }
    }
    return std::nullopt;
}

// Answers one result per input in the same order: the new uid, or nothing where the device was
// refused. A refusal does not stop the rest, so with a bad second input of three the first and
// third are still added.
std::vector<std::optional<QUuid>> DevicesControllerBase::addDevices(
        const std::vector<Model::DeviceDescriptor> &added)
{
    std::vector<std::optional<QUuid>> results;
    std::vector<Model::DeviceDescriptor> created;
    {
        QMutexLocker locker(&mutex);
        for (const Model::DeviceDescriptor &input : added) {
            Model::DeviceDescriptor device = input;
            // A uid from outside is never taken over.
            device.uid = QUuid::createUuid();
            device = normalizeDescriptor(device);
            // Stored, it would be answered as added and never built. (The uid is new: only
            // the registry counts.)
            if (!Model::DeviceTypeInfo::isKnownType(getDeviceTypeInfo(device.url, defaultLocale()))) {
                qWarning() << "Device" << device.url << device.address.toString()
                           << "is not added: no registry knows its type";
                results.push_back(std::nullopt);
                continue;
            }
            if (const auto violation = parameterViolation(device)) {
                qWarning() << "Device" << device.url << device.address.toString()
                           << "is not added: its parameter" << violation->identificator
                           << "lies outside" << violation->allowed;
                results.push_back(std::nullopt);
                continue;
            }
            // A failed load is tested first, so the table is not written at all then. The
            // descriptor goes into memory only after the store has taken it.
            if (loadFailed || !storage.add(device)) {
                qWarning() << "Device" << device.url << device.address.toString()
                           << "could not be stored and is not added";
                results.push_back(std::nullopt);
                continue;
            }
            descriptors.insert(device.uid, device);
            created.push_back(device);
            results.push_back(device.uid);
        }
    }
    if (created.empty())
        return results;
    // Queued even when the caller is in the controller's own thread: QML objects must be built in
    // their engine's thread, and queued calls to one receiver run in the order they were posted,
    // so a removal posted later runs after this creation.
    QMetaObject::invokeMethod(
            this, [this, created] { createDevices(created); }, Qt::QueuedConnection);
    logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлены устройства [%1]")),
              journalLists({created}));
    return results;
}

// Checks and stores in the caller's thread and leaves the object to changeDeviceInThread, so Done
// means stored, not yet applied. The first test goes by the built object: a device added a moment
// ago gives NoDevice until its creation has run.
DevicesControllerBase::ChangeResult DevicesControllerBase::changeDevice(
        const Model::DeviceDescriptor &device)
{
    Model::DeviceDescriptor normalized;
    {
        QMutexLocker locker(&mutex);
        if (!devices.contains(device.uid))
            return ChangeResult::NoDevice;
        normalized = normalizeDescriptor(device);
        if (parameterViolation(normalized))
            return ChangeResult::ParameterOutOfLimits;
        if (loadFailed || !storage.change(normalized))
            return ChangeResult::StorageFailed;
        descriptors.insert(normalized.uid, normalized);
    }
    QMetaObject::invokeMethod(
            this, [this, normalized] { changeDeviceInThread(normalized); },
            Qt::QueuedConnection);
    return ChangeResult::Done;
}

// Removes all or nothing: when the store refuses, descriptors, states and modes stay as they were.
// On success the devices are no longer configured at once, while getDevice may still hand out an
// object until removeDevicesInThread has run.
bool DevicesControllerBase::removeDevices(const std::vector<QUuid> &uids)
{
    std::vector<Model::DeviceDescriptor> removed;
    QHash<QUuid, Model::DeviceState> statesCopy;
    QHash<QUuid, Model::DeviceMode> modesCopy;
    {
        QMutexLocker locker(&mutex);
        // Only stored devices go to the store: it refuses a deletion that finds nothing.
        std::vector<QUuid> stored;
        for (const QUuid &uid : uids) {
            if (descriptors.contains(uid))
                stored.push_back(uid);
        }
        if (loadFailed || !storage.remove(stored))
            return false;
        for (const QUuid &uid : uids) {
            const auto found = descriptors.constFind(uid);
            if (found != descriptors.cend()) {
                removed.push_back(*found);
                descriptors.erase(found);
            }
            modes.remove(uid);
            states.remove(uid);
        }
        // Copied under the lock and emitted after it, so directly connected receivers may call the
        // getters without meeting a held mutex.
        statesCopy = states;
        modesCopy = modes;
    }
    emit deviceModesFullUpdate(modesCopy);
    emit deviceStatesFullUpdate(statesCopy);
    QMetaObject::invokeMethod(
            this, [this, uids] { removeDevicesInThread(uids); }, Qt::QueuedConnection);
    if (!removed.empty())
        logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены устройства [%1]")),
                  journalLists({removed}));
    emit devicesUpdated();
    return true;
}

// Runs a function by name, but only one that the type's description declares. False means there is
// no object, no such declared function, or that invokeFunction itself reported failure.
bool DevicesControllerBase::callDeviceFunction(const QUuid &uid, const QByteArray &name,
                                               const QVariantMap &parameters)
{
    const std::shared_ptr<Device> device = getDevice(uid);
    if (!device)
        return false;
    Model::DeviceDescriptor stored;
    {
        QMutexLocker locker(&mutex);
        stored = descriptors.value(uid);
    }
    const Model::DeviceTypeInfo type = getDeviceTypeInfo(stored.url, defaultLocale());
    const QString wanted = QString::fromUtf8(name);
    const bool declared = std::any_of(type.functions.cbegin(), type.functions.cend(),
                                      [&](const auto &function) {
                                          return function.identificator == wanted;
                                      });
    if (!declared)
        return false;
    // Named from the stored configuration: the object's own properties belong to the
    // controller's thread, and this call may come from any thread.
    systemLog.logSystem(QStringLiteral(QT_TRANSLATE_NOOP(
                                "SystemMessage", "Выполнение функции '%2' устройства '%1'")),
                        {journalEntryName(stored), wanted, SystemLogDatabase::localizedMark()},
                        JournalScope::about(stored.zoneUid));
    // The journal entry is written before the call, so it stands also when the function reports
    // failure.
    return device->invokeFunction(name, parameters);
}

// An empty import means a plain start: the stored devices are loaded and the table keeps its
// content. Anything else replaces that content.
bool DevicesControllerBase::load(const QHash<QUuid, Model::DeviceDescriptor> &imported)
{
    return loadHanded(imported, Handed::ReplaceStored);
}

// Keeps the stored devices and adds those whose uid the table does not hold yet, so handing over
// the same records again adds nothing twice.
bool DevicesControllerBase::loadBesideStored(const QHash<QUuid, Model::DeviceDescriptor> &migrated)
{
    return loadHanded(migrated, Handed::BesideStored);
}

// Types come first, since buildDevice finds its component in the registry. Defaults come last and
// go to the in-memory descriptors alone: objects are built from the data as chosen, and the table
// is not rewritten. This must run in the engine's thread, where the components and their objects
// live. Even when the result is false, the devices that were chosen are built.
bool DevicesControllerBase::loadHanded(const QHash<QUuid, Model::DeviceDescriptor> &handedOver,
                                       Handed handed)
{
    loadDeviceTypes();
    std::vector<Model::DeviceDescriptor> chosen;
    const bool stored = chooseDescriptors(handedOver, &chosen, handed);
    createLoadedDevices(chosen);
    completeDescriptorsWithDefaults();
    return stored;
}

// Fills the chosen list and the descriptors, and settles whether later changes are allowed. With A
// and B stored and B and C handed over beside them, the result is A, the stored B, and C, and C
// alone is written. As an import the same B and C replace the whole table.
bool DevicesControllerBase::chooseDescriptors(const QHash<QUuid, Model::DeviceDescriptor> &imported,
                                              std::vector<Model::DeviceDescriptor> *chosen,
                                              Handed handed)
{
    bool stored = true;
    QMutexLocker locker(&mutex);
    if (imported.isEmpty() || handed == Handed::BesideStored) {
        *chosen = storage.load(&stored);
        if (!stored) {
            // Nothing is added to a table that could not be read: the migrated records
            // come again at the next start.
            qWarning() << "The stored devices could not be read";
        } else {
            for (const Model::DeviceDescriptor &device : imported) {
                const auto same = std::find_if(chosen->begin(), chosen->end(),
                                               [&device](const Model::DeviceDescriptor &held) {
                                                   return held.uid == device.uid;
                                               });
                // A stored record of the uid was migrated before and may have been edited
                // since: it stays as stored.
                if (same != chosen->end())
                    continue;
                // The add stands before the && so that it runs also after an earlier failure; one
                // refused record does not keep the others from being tried.
                stored = storage.add(device) && stored;
                chosen->push_back(device);
            }
            if (!stored)
                qWarning() << "The migrated devices could not all be stored";
        }
    } else {
        stored = storage.clear();
        for (const Model::DeviceDescriptor &device : imported)
            stored = storage.add(device) && stored;
        chosen->assign(imported.cbegin(), imported.cend());
        if (!stored)
            qWarning() << "The imported devices could not all be stored";
    }
    for (const Model::DeviceDescriptor &device : std::as_const(*chosen))
        descriptors.insert(device.uid, device);
    // A table that could not be read or upgraded looks empty: writing to it would lose
    // what it holds.
    loadFailed = !stored || !storage.isWritable();
    if (loadFailed)
        qWarning() << "Devices could not be loaded; changes to them are refused";
    return !loadFailed;
}

// Builds the objects and seeds modes and states without emitting updates. A descriptor whose
// object cannot be built stays configured but has no device, mode or state.
void DevicesControllerBase::createLoadedDevices(const std::vector<Model::DeviceDescriptor> &chosen)
{
    for (const Model::DeviceDescriptor &descriptor : chosen) {
        const std::shared_ptr<Device> device = createAndRegisterDevice(descriptor);
        if (!device)
            continue;
        const Model::DeviceMode mode(descriptor.uid, device->manualMode()
                                                             ? Model::DeviceMode::Manual
                                                             : Model::DeviceMode::Auto);
        const Model::DeviceState state = device->deviceState();
        // Locked only after building, because registerDevice takes the same mutex inside
        // createAndRegisterDevice.
        QMutexLocker locker(&mutex);
        modes.insert(descriptor.uid, mode);
        states.insert(descriptor.uid, state);
    }
}

// Adds missing parameters but, unlike normalizeDescriptor, keeps those the type does not declare:
// defaults a=1, b=2 on stored b=5, c=9 give a=1, b=5, c=9.
void DevicesControllerBase::completeDescriptorsWithDefaults()
{
    QMutexLocker locker(&mutex);
    // Thousands of devices share a few types: each type's defaults are made once; none for
    // an unknown type.
    QHash<QUrl, std::optional<QVariantMap>> defaultsOfType;
    for (Model::DeviceDescriptor &device : descriptors) {
        auto known = defaultsOfType.constFind(device.url);
        if (known == defaultsOfType.cend()) {
            const Model::DeviceTypeInfo type = getDeviceTypeInfo(device.url, defaultLocale());
            std::optional<QVariantMap> defaults;
            if (Model::DeviceTypeInfo::isKnownType(type))
                defaults = Model::DeviceTypeInfo::defaultParameterValues(type);
            known = defaultsOfType.insert(device.url, defaults);
        }
        // An empty optional marks a type that was looked up and is not known; its devices keep
        // their data as stored.
        if (!*known)
            continue;
        const QVariantMap &defaults = **known;
        for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
            if (!device.persistentData.contains(it.key()))
                device.persistentData.insert(it.key(), it.value());
        }
    }
}

// The queued half of addDevices: builds the objects and publishes their first modes and states.
// Devices that fail to build are left out of the lists but remain configured. Partial updates
// carry the new devices alone, full ones the whole maps.
void DevicesControllerBase::createDevices(const std::vector<Model::DeviceDescriptor> &created)
{
    std::vector<Model::DeviceState> newStates;
    std::vector<Model::DeviceMode> newModes;
    for (const Model::DeviceDescriptor &descriptor : created) {
        // A device removed before its creation came round is never built.
        if (!isConfigured(descriptor.uid))
            continue;
        const std::shared_ptr<Device> device = createAndRegisterDevice(descriptor);
        if (!device)
            continue;
        newModes.emplace_back(descriptor.uid, device->manualMode() ? Model::DeviceMode::Manual
                                                                   : Model::DeviceMode::Auto);
        newStates.push_back(device->deviceState());
    }
    QHash<QUuid, Model::DeviceState> statesCopy;
    QHash<QUuid, Model::DeviceMode> modesCopy;
    {
        QMutexLocker locker(&mutex);
        // One removed while it was being built keeps no state; its queued removal takes
        // the object.
        for (const Model::DeviceMode &mode : newModes) {
            if (descriptors.contains(mode.uid))
                modes.insert(mode.uid, mode);
        }
        for (const Model::DeviceState &state : newStates) {
            if (descriptors.contains(state.uid))
                states.insert(state.uid, state);
        }
        statesCopy = states;
        modesCopy = modes;
    }
    emit deviceStatesPartialUpdate(newStates);
    emit deviceStatesFullUpdate(statesCopy);
    emit deviceModesPartialUpdate(newModes);
    emit deviceModesFullUpdate(modesCopy);
    emit devicesUpdated();
}

// The queued half of changeDevice. It works on its own copy of the descriptor, so of two queued
// changes each is applied in turn and the later one stays. A device whose object is already gone
// is passed over without a journal entry.
void DevicesControllerBase::changeDeviceInThread(const Model::DeviceDescriptor &descriptor)
{
    const std::shared_ptr<Device> device = getDevice(descriptor.uid);
    if (!device)
        return;
    // Read before setAddress overwrites it, as the journal entry below needs both addresses.
    const Model::TypedValue oldAddress = device->address();
    // The zone follows: the devicesUpdated below has every running blueprint look its
    // devices up anew, and the device's own zone must then be the one they find it in. The
    // type and version stay with the object until the next start.
    device->setZoneUid(descriptor.zoneUid);
    device->setAddress(descriptor.address);
    device->applyPersistentData(descriptor.persistentData);
    device->setRadioUid(descriptor.radioUid);
    if (oldAddress == descriptor.address) {
        logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменено устройство %1")),
                  journalLists({{descriptor}}));
    } else {
        Model::DeviceDescriptor before = descriptor;
        before.address = oldAddress;
        logSystem(QStringLiteral(
                          QT_TRANSLATE_NOOP("SystemMessage", "Изменено устройство %1 -> %2")),
                  journalLists({{before}, {descriptor}}));
    }
    emit devicesUpdated();
}

// The queued half of removeDevices. Each object is taken out under the lock and notified outside
// it, so handlers may ask this controller for devices. The object itself goes when the last shared
// pointer to it is released, which may be later and elsewhere.
void DevicesControllerBase::removeDevicesInThread(const std::vector<QUuid> &uids)
{
    for (const QUuid &uid : uids) {
        std::shared_ptr<Device> device;
        {
            QMutexLocker locker(&mutex);
            device = devices.take(uid);
        }
        if (!device)
            continue;
        device->notifyAboutToBeRemoved();
        disconnect(device.get(), nullptr, nullptr, nullptr);
    }
}

// Answers null whatever the uid, so code that asks here must cope with having no gateway.
std::shared_ptr<DeviceGateway> DevicesControllerBase::getRouter(const QUuid &)
{
    return nullptr;
}

void DevicesControllerBase::logStatistics(const Model::DeviceDescriptor &device,
                                          const QVariant &value)
{
    if (m_statisticsCollector)
        m_statisticsCollector->logStatistics(device, value);
}

void DevicesControllerBase::logFault(const Model::Fault &fault)
{
    faultsController.addFault(fault);
}

void DevicesControllerBase::setSessionVariables(DeviceSessionVariableStorage *variables)
{
    m_sessionVariables = variables;
}

void DevicesControllerBase::logSystem(const QString &text, const JournalLists &lists)
{
    systemLog.logSystem(text, lists.parameters, lists.scope);
}

// Turns each list into one journal parameter, the first for %1, the second for %2, and gathers the
// scope of the entry. When all devices have an address, plain addresses are used. As soon as one
// has none, the parameters are made per language, with its entry name in place of the missing
// address, and a mark follows as the last parameter.
DevicesControllerBase::JournalLists DevicesControllerBase::journalLists(
        const std::vector<std::vector<Model::DeviceDescriptor>> &lists) const
{
    // Addresses read alike in every language: such entries are stored as they always were.
    const bool byAddress = std::all_of(lists.cbegin(), lists.cend(), [](const auto &list) {
        return std::all_of(list.cbegin(), list.cend(), [](const Model::DeviceDescriptor &device) {
            return !device.address.toString().isEmpty();
        });
    });
    JournalLists journal;
    for (const std::vector<Model::DeviceDescriptor> &list : lists) {
        std::vector<JournalScope::Named> named;
        for (const Model::DeviceDescriptor &device : list) {
            const QString address = device.address.toString();
            // A device is seen where its zone is; a gateway, in none, by no limited reader.
            named.push_back(
                    {{device.zoneUid},
                     byAddress ? address : systemLog.localizedParameter([&](const QString &locale) {
                         return address.isEmpty() ? entryNameIn(device, locale) : address;
                     })});
        }
        // The size is read before the append below, so it is the index of the parameter this list
        // is about to become: 0 for the first list, 1 for the second.
        journal.scope = std::move(journal.scope)
                                .also(JournalScope::listing(int(journal.parameters.size()), named));
        journal.parameters.append(JournalScope::joined(named));
    }
    if (!byAddress)
        journal.parameters.append(SystemLogDatabase::localizedMark());
    return journal;
}

QString DevicesControllerBase::journalEntryName(const Model::DeviceDescriptor &device) const
{
    return systemLog.localizedParameter(
            [this, &device](const QString &locale) { return entryNameIn(device, locale); });
}

QString DevicesControllerBase::entryNameIn(const Model::DeviceDescriptor &device,
                                           const QString &locale) const
{
    return Device::entryName(
            getDeviceTypeInfo(device.url, locale.isEmpty() ? defaultLocale() : locale), device);
}

// Keeps the last state per device, since a later insert replaces an earlier one: the batch A1, B1,
// A2 goes out as A2 and B1, in no fixed order.
void DevicesControllerBase::flushStates(const std::vector<Model::DeviceState> &batch)
{
    QHash<QUuid, Model::DeviceState> collapsed;
    for (const Model::DeviceState &state : batch)
        collapsed.insert(state.uid, state);
    emit deviceStatesPartialUpdate(std::vector<Model::DeviceState>(collapsed.cbegin(),
                                                                   collapsed.cend()));
    QHash<QUuid, Model::DeviceState> statesCopy;
    {
        QMutexLocker locker(&mutex);
        for (const Model::DeviceState &state : std::as_const(collapsed))
            states.insert(state.uid, state);
        statesCopy = states;
    }
    emit deviceStatesFullUpdate(statesCopy);
}

// Publishes the batch uncollapsed, so a device switched twice appears twice in the partial update;
// in the map the last mode wins, as the batch is inserted in order.
void DevicesControllerBase::flushModes(const std::vector<Model::DeviceMode> &batch)
{
    emit deviceModesPartialUpdate(batch);
    QHash<QUuid, Model::DeviceMode> modesCopy;
    {
        QMutexLocker locker(&mutex);
        for (const Model::DeviceMode &mode : batch)
            modes.insert(mode.uid, mode);
        modesCopy = modes;
    }
    emit deviceModesFullUpdate(modesCopy);
}

QString DevicesControllerBase::defaultLocale()
{
    return BaseLocale;
}

// Prefers the asked locale and otherwise gives some other info of the type, so a missing
// translation does not make the type unknown. An unregistered url gives a default info, which
// callers test with isKnownType. It takes no lock itself; addDevices and changeDevice call it
// while they hold the mutex.
Model::DeviceTypeInfo DevicesControllerBase::getDeviceTypeInfo(const QUrl &url,
                                                               const QString &locale) const
{
    const auto entry = deviceTypes.constFind(url);
    if (entry == deviceTypes.cend() || entry->infos.isEmpty())
        return Model::DeviceTypeInfo();
    const auto info = entry->infos.constFind(locale);
    if (info != entry->infos.cend())
        return info.value();
    return entry->infos.cbegin().value();
}

std::vector<Model::DeviceTypeInfo> DevicesControllerBase::getDeviceTypes(
        const QString &locale) const
{
    std::vector<Model::DeviceTypeInfo> types;
    types.reserve(deviceTypes.size());
    for (const DeviceTypeEntry &entry : deviceTypes) {
        if (entry.infos.isEmpty())
            continue;
        const auto info = entry.infos.constFind(locale);
        if (info != entry.infos.cend()) {
            types.push_back(info.value());
            continue;
        }
        const Model::DeviceTypeInfo &first = entry.infos.cbegin().value();
        qWarning() << "Device" << first.url << "does not have info for locale: " << locale;
        types.push_back(first);
    }
    return types;
}

// Folders are read in the given order, and one listed twice is read once. The types are then
// grouped by language and each group is announced on its own, so a type with two languages goes
// out in two signals.
void DevicesControllerBase::loadDeviceTypes()
{
    QSet<QString> handled;
    for (const QString &folder : typeFolders) {
        if (handled.contains(folder))
            continue;
        handled.insert(folder);
        loadDeviceTypesFromFolder(*engine, deviceTypes, QDir(folder));
    }

    QHash<QString, std::vector<Model::DeviceTypeInfo>> byLocale;
    for (const DeviceTypeEntry &entry : std::as_const(deviceTypes)) {
        for (const Model::DeviceTypeInfo &info : entry.infos)
            byLocale[info.locale].push_back(info);
    }
    for (auto it = byLocale.cbegin(); it != byLocale.cend(); ++it)
        emit deviceTypesChanged(it.value(), it.key());
}

// Registers the components that have a descriptor file of the base locale; other QML files in the
// folder are passed over.
void DevicesControllerBase::loadDeviceTypesFromFolder(QQmlEngine &engine,
                                                      DeviceTypeRegistry &registry,
                                                      const QDir &folder)
{
    const std::vector<QString> components
            = FileManager::findFiles(folder, {QStringLiteral("*.qml")});
    for (const QString &relativePath : components) {
        const QFileInfo componentFile(folder.filePath(relativePath));
        const QDir componentDir = componentFile.dir();
        const QHash<QString, QVariantMap> files
                = readDescriptorFiles(componentDir, componentFile.baseName());
        const auto main = files.constFind(BaseLocale);
        if (main == files.cend())
            continue;

        const Model::DeviceTypeInfo base = Model::DeviceTypeInfo::fromDescriptorFile(main.value());
        DeviceTypeEntry entry;
        entry.version = base.version;
        for (const QVariantMap &file : files) {
            // A fresh copy for each file, so nothing of one translation carries over into the
            // next; the base file itself passes through here as well.
            Model::DeviceTypeInfo info = base;
            Model::DeviceTypeInfo::applyTranslation(info, file);
            entry.infos.insert(info.locale, info);
        }

        const QString path = componentFile.absoluteFilePath();
        if (!QFileInfo::exists(path))
            continue;
        // A compile error is not reported here; it comes to light in buildDevice when a device of
        // the type is built.
        entry.component = std::make_shared<QQmlComponent>(&engine, componentUrl(path));

        const auto existing = registry.constFind(base.url);
        // A registered version gives way only to a higher one: with 3 in place another 3 is
        // dropped and 4 replaces it. Of equal versions the one found first stays, so earlier
        // folders take precedence.
        if (existing != registry.cend() && existing->version >= entry.version)
            continue;
        registry.insert(base.url, entry);
    }
}

// Builds the object without entering it in the table: getDevice does not find it, and its changes
// reach no batcher.
std::shared_ptr<Device> DevicesControllerBase::createDevice(
        const Model::DeviceDescriptor &descriptor)
{
    return buildDevice(descriptor, false);
}

std::shared_ptr<Device> DevicesControllerBase::createAndRegisterDevice(
        const Model::DeviceDescriptor &descriptor)
{
    return buildDevice(descriptor, true);
}

// Creates in two halves so that init can give the object its identity and stored values before
// completion evaluates bindings and runs completion handlers. Returns null, with the reason
// logged, for an unknown url, a component that is not ready or a root object that is no Device.
std::shared_ptr<Device> DevicesControllerBase::buildDevice(
        const Model::DeviceDescriptor &descriptor, bool registered)
{
    const auto entry = deviceTypes.constFind(descriptor.url);
    if (entry == deviceTypes.cend()) {
        qWarning() << descriptor.url << "Unknown device url";
        return nullptr;
    }
    QQmlComponent &component = *entry->component;
    if (component.isError()) {
        qWarning() << descriptor.url << component.errorString();
        return nullptr;
    }
    if (component.isLoading()) {
        qWarning() << descriptor.url << "Device component is not loaded";
        return nullptr;
    }
    QObject *object = component.beginCreate(engine->rootContext());
    auto *device = qobject_cast<Device *>(object);
    if (!device) {
        qWarning() << descriptor.url << "Could not begin to create device"
                   << component.errorString();
        if (object) {
            // The component takes no further creation until this one is completed.
            component.completeCreate();
            delete object;
        }
        return nullptr;
    }
    // From here on the shared pointer owns the object, and the release of its last copy calls
    // deleteInOwnThread instead of a plain delete.
    std::shared_ptr<Device> pointer(device, deleteInOwnThread);
    device->init(this, &faultsController, descriptor.persistentData, {}, descriptor.url,
                 descriptor.uid, descriptor.zoneUid, descriptor.version, descriptor.address,
                 descriptor.radioUid);
    // Placed between init and completion: registerDevice reads the uid given to init, and changes
    // signalled while the object completes already reach the batchers.
    if (registered)
        registerDevice(pointer);
    component.completeCreate();
    return pointer;
}

// Connects the object to the batchers and enters it in the table. The object is its own context,
// so the connections end with it. The lambdas hold a raw pointer, as a shared one would keep the
// object alive through its own connection. Being direct, they run in the thread that emits.
void DevicesControllerBase::registerDevice(const std::shared_ptr<Device> &device)
{
    Device *object = device.get();
    const QUuid uid = object->uid();
    connect(
            object, &Device::stateDataChanged, object,
            [this, uid](const QVariantMap &values) {
                stateBatcher->add(Model::DeviceState(uid, values));
            },
            Qt::DirectConnection);
    connect(
            object, &Device::manualModeChanged, object,
            [this, object, uid] {
                modeBatcher->add(Model::DeviceMode(uid, object->manualMode()
                                                                ? Model::DeviceMode::Manual
                                                                : Model::DeviceMode::Auto));
            },
            Qt::DirectConnection);
    QMutexLocker locker(&mutex);
    devices.insert(uid, device);
}
