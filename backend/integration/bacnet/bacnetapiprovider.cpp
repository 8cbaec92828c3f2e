/*
 * Serves the mapped zones, devices and buttons as BACnet objects from a thread of its own.
 * applyMapping stores a map under a new generation number; the server thread runs one serve() per
 * generation and leaves it when the number changes. Site signals reach slots in this object's
 * thread, which compare old and new tables and queue value updates and faults, and the server loop
 * applies those between datagrams. Client writes go the other way, from protocol callbacks to
 * commands on m_site. m_stateLock guards the map, generation and tables, m_queueLock the two
 * queues; where both are held, m_stateLock is taken first.
 */
#include "integration/bacnet/bacnetapiprovider.h"

#include "conversion/programversion.h"
#include "conversion/standardblueprints.h"
#include "integration/bacnet/bacnetdatalink.h"
#include "integration/bacnet/bacnetdevice.h"
#include "integration/bacnet/bacnetobjects.h"
#include "integration/bacnet/bacnetsite.h"
#include "model/bacnetmapping.h"
#include "model/typedvalue.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutexLocker>
#include <QTimeZone>
#include <QTimer>
#include <QVersionNumber>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>

// The two headers each define this value; the check stops the build if they drift apart.
static_assert(Bacnet::Datalink::NoIPv4Address == BacnetServerState::NoIPv4Address);

using Entry = Model::BacnetMapping::Entry;
using Mapping = Model::BacnetMapping;

namespace {

// Holds the one provider in the process that may serve. The others stay inactive: their
// applyMapping does nothing and runState reports servedElsewhere.
std::atomic<BacnetAPIProvider *> activeProvider{nullptr};

const QString journalUser = QStringLiteral("BACnet");
// Also the pause in workLoop after a failed start. It bounds how long the server thread waits
// before it looks again at the generation, the interruption flag and the queues.
constexpr int ReceiveTimeoutMs = 100;
// A device's text is the device's to change, not the operator's: what does not fit the
// largest answer is served cut to fit rather than answered with an abort.
constexpr qsizetype MaxStringValueBytes = Model::BacnetMapping::MaxServedTextBytes;

// Translates the kind stored in the map to the protocol's object type. A kind without a
// counterpart becomes ObjectTypeNone, which createObjects skips.
quint16 wireTypeOf(int objectType)
{
    switch (objectType) {
    case Mapping::ObjectAnalogInput:
        return Bacnet::ObjectAnalogInput;
    case Mapping::ObjectAnalogOutput:
        return Bacnet::ObjectAnalogOutput;
    case Mapping::ObjectAnalogValue:
        return Bacnet::ObjectAnalogValue;
    case Mapping::ObjectIntegerValue:
        return Bacnet::ObjectIntegerValue;
    case Mapping::ObjectEnumValue:
        return Bacnet::ObjectMultiStateValue;
    case Mapping::ObjectEnumInput:
        return Bacnet::ObjectMultiStateInput;
    case Mapping::ObjectBinaryInput:
        return Bacnet::ObjectBinaryInput;
    case Mapping::ObjectBinaryOutput:
        return Bacnet::ObjectBinaryOutput;
    case Mapping::ObjectBinaryValue:
        return Bacnet::ObjectBinaryValue;
    case Mapping::ObjectStringValue:
        return Bacnet::ObjectCharacterStringValue;
    case Mapping::ObjectStructuredView:
        return Bacnet::ObjectStructuredView;
    default:
        return Bacnet::ObjectTypeNone;
    }
}

quint32 wireNodeType(quint32 nodeType)
{
    switch (nodeType) {
    case 1:
        return 21; // zone
    case 2:
        return 3; // device
    case 3:
        return 9; // property
    case 4:
        return 10; // functional
    default:
        return 0; // unknown
    }
}

quint32 wireRelationship(quint32 relationship)
{
    switch (relationship) {
    case 1:
        return 2; // contains
    case 2:
        return 3; // contained-by
    case 3:
        return 6; // commands
    case 4:
        return 7; // commanded-by
    default:
        return 0; // unknown
    }
}

// Only these kinds take an entry's multiplier; states, binary values and texts are passed on
// unscaled.
bool isMultipliedKind(int objectType)
{
    return objectType == Mapping::ObjectAnalogInput || objectType == Mapping::ObjectAnalogOutput
            || objectType == Mapping::ObjectAnalogValue
            || objectType == Mapping::ObjectIntegerValue;
}

// The first bytes of a text that fit, never cutting a character in two.
QByteArray utf8Prefix(const QString &text, qsizetype maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    // In UTF-8, bytes of the form 10xxxxxx continue a character. For "Да" (D0 94 D0 B0) and a
    // limit of 3, byte 3 is B0, a continuation, so the end moves back to 2, where D0 starts a
    // character, and "Д" remains. Reading bytes[end] is within range because the text is longer
    // than the limit here.
    qsizetype end = maxBytes;
    while (end > 0 && (quint8(bytes[end]) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

// Six significant digits without trailing zeros: 50 gives "50" and 33.33333333 gives "33.3333".
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

BacnetAPIProvider::BacnetAPIProvider(BacnetSite &site, SystemLogDatabase &journal)
    : m_site(site)
    , m_journal(journal)
{
    // Succeeds only while the slot is empty, so the first provider created keeps it until it is
    // destroyed.
    BacnetAPIProvider *none = nullptr;
    activeProvider.compare_exchange_strong(none, this);
    // Queued connections run the slots in this object's thread, after the signal has returned. The
    // sender therefore does not wait for m_stateLock, and the slots need an event loop in this
    // thread.
    connect(&site, &BacnetSite::devicesChanged, this, &BacnetAPIProvider::onDevicesUpdated,
            Qt::QueuedConnection);
    connect(&site, &BacnetSite::deviceStatesFullUpdate, this,
            &BacnetAPIProvider::onDevicesStatesFullUpdate, Qt::QueuedConnection);
    connect(&site, &BacnetSite::deviceModesFullUpdate, this,
            &BacnetAPIProvider::onDeviceModesFullUpdate, Qt::QueuedConnection);
    connect(&site, &BacnetSite::buttonStatesChanged, this,
            &BacnetAPIProvider::onButtonStatesFullUpdate, Qt::QueuedConnection);
    connect(&site, &BacnetSite::faultsPartialUpdate, this,
            &BacnetAPIProvider::onFaultsPartialUpdate, Qt::QueuedConnection);
}

// Stopping takes both signals. The interruption and the new generation end the inner loops of the
// server thread, but workLoop itself returns only when it finds m_threadWanted false. The thread
// uses members of this object, so it is waited for before they go.
BacnetAPIProvider::~BacnetAPIProvider()
{
    if (m_natLookup >= 0)
        QHostInfo::abortHostLookup(m_natLookup);
    {
        QMutexLocker locker(&m_stateLock);
        m_threadWanted = false;
        ++m_generation;
    }
    if (m_thread) {
        m_thread->requestInterruption();
        m_thread->wait(30000);
    }
    // Gives the slot up only if this object holds it, and after the wait, so that no other
    // provider can become active while this server thread is still being stopped.
    BacnetAPIProvider *self = this;
    activeProvider.compare_exchange_strong(self, nullptr);
}

bool BacnetAPIProvider::isActive() const
{
    return activeProvider.load() == this;
}

// The generation rises for a disabled map too: that ends the current run, and workLoop then
// returns because m_threadWanted is false. The map, the number and the flag change under one lock,
// so the server thread sees them together.
void BacnetAPIProvider::applyMapping(const Model::BacnetMapping &mapping)
{
    if (!isActive())
        return;
    QMutexLocker locker(&m_stateLock);
    m_map = mapping;
    ++m_generation;
    m_threadWanted = mapping.enabled;
    if (!mapping.enabled)
        return;
    // The global address for NAT traversal: a dotted address at once, a host name looked up
    // in this object's thread, never in the server thread, which must not wait for a
    // resolver (nor make the destructor wait for one).
    const QString nat = mapping.natGlobalIPv4.trimmed();
    if (!nat.isEmpty()) {
        const QHostAddress literal(nat);
        if (literal.protocol() == QAbstractSocket::IPv4Protocol) {
            m_natGeneration = m_generation;
            m_natAddress = literal.toIPv4Address();
        } else {
            // The generation is captured now, so setNatAddress can tell whether the answer still
            // belongs to the current map.
            QMetaObject::invokeMethod(
                    this, [this, nat, generation = m_generation] { startNatLookup(nat, generation); },
                    Qt::QueuedConnection);
        }
    }
    // A running thread sees the new generation and starts the next run itself. One that has
    // left its loop (it says so under this lock) only has to return, which needs no lock.
    if (m_threadRunning)
        return;
    if (m_thread)
        m_thread->wait();
    m_threadRunning = true;
    m_thread.reset(QThread::create([this] { workLoop(); }));
    m_thread->setObjectName(QStringLiteral("BACnet server"));
    m_thread->start();
}

// Keeps at most one lookup open, with -1 in m_natLookup meaning none. The result arrives through
// this thread's event loop, after the number has been stored below. The first IPv4 address wins
// and IPv6 ones are passed over; if there is none, the server goes on without a global address.
void BacnetAPIProvider::startNatLookup(const QString &name, quint64 generation)
{
    if (m_natLookup >= 0)
        QHostInfo::abortHostLookup(m_natLookup);
    const int lookup = QHostInfo::lookupHost(name, this, [this, name, generation](const QHostInfo &info) {
        m_natLookup = -1;
        for (const QHostAddress &address : info.addresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                setNatAddress(generation, address.toIPv4Address());
                return;
            }
        }
        qWarning() << "BACnet NAT global address does not resolve:" << name;
    });
    m_natLookup = lookup;
    QTimer::singleShot(NatLookupTimeoutMs, this, [this, lookup, name] {
        // The number differs if the lookup has finished or a newer one has replaced it; the timer
        // must not abort that newer one.
        if (m_natLookup != lookup)
            return;
        QHostInfo::abortHostLookup(lookup);
        m_natLookup = -1;
        qWarning() << "BACnet NAT global address did not resolve in time:" << name;
    });
}

void BacnetAPIProvider::setNatAddress(quint64 generation, quint32 address)
{
    QMutexLocker locker(&m_stateLock);
    // A lookup for a map that was replaced meanwhile changes nothing.
    if (generation != m_generation)
        return;
    m_natGeneration = generation;
    m_natAddress = address;
}

// Can block for up to waitMs while the server thread tries the current map; with 0 it reports what
// is known now. `serving` false together with `error` 0 on an enabled map means that the attempt
// is still to come, whereas a failed start carries a non-zero error.
BacnetServerState BacnetAPIProvider::runState(int waitMs) const
{
    BacnetServerState state;
    state.reported = true;
    if (!isActive()) {
        state.servedElsewhere = true;
        return state;
    }
    QMutexLocker locker(&m_stateLock);
    state.enabled = m_map.enabled;
    if (!state.enabled)
        return state;
    state.endpoint = QStringLiteral("%1:%2").arg(m_map.interfaceName.trimmed()).arg(m_map.port);
    const QDeadlineTimer deadline(waitMs);
    // The wait releases m_stateLock, which the server thread needs to record its attempt. The
    // condition is tested again after each wake-up, since the map may have been replaced meanwhile
    // and another generation is then awaited.
    while (m_triedGeneration != m_generation && m_tried.wait(&m_stateLock, deadline)) { }
    // Not tried yet: neither served nor refused.
    if (m_triedGeneration != m_generation)
        return state;
    state.serving = m_runError == 0;
    state.error = m_runError;
    state.broadcastEndpoint = m_runBroadcastEndpoint;
    return state;
}

// True as soon as another map was applied or the object is being destroyed. It takes m_stateLock,
// so the caller must not hold it.
bool BacnetAPIProvider::runChanged(quint64 generation) const
{
    QMutexLocker locker(&m_stateLock);
    return m_generation != generation;
}

// Each pass takes the latest map, so maps applied in quick succession are not all served: if
// generations 4 and 5 arrive during run 3, the next run may be 5. m_threadRunning is cleared under
// the lock that guards m_threadWanted, so applyMapping finds either a thread that will look again
// or one that has finished.
void BacnetAPIProvider::workLoop()
{
    QThread *thread = QThread::currentThread();
    for (;;) {
        Mapping map;
        quint64 generation = 0;
        {
            QMutexLocker locker(&m_stateLock);
            if (!m_threadWanted) {
                m_threadRunning = false;
                return;
            }
            map = m_map;
            generation = m_generation;
            // findEntry looks up client writes in this copy, so an instance number is matched with
            // the objects being served even when m_map is already newer.
            m_runMap = map;
        }
        if (!serve(map, generation)) {
            // Stays stopped until the next map: no retry of its own.
            while (!thread->isInterruptionRequested() && !runChanged(generation))
                QThread::msleep(ReceiveTimeoutMs);
            qDebug() << "BACnet server startup aborted.";
        }
    }
}

// Runs one generation from opening the socket to closing it. False means that the datalink did not
// open, and workLoop then waits for another map; true means that a started run was ended. The
// object database is local and used by this thread alone, so it needs no lock.
bool BacnetAPIProvider::serve(const Model::BacnetMapping &map, quint64 generation)
{
    qDebug() << "Starting BACnet server";
    QThread *thread = QThread::currentThread();

    Bacnet::ObjectDatabase objects;
    Bacnet::DeviceSettings &device = objects.device();
    // An instance number out of range keeps the default one.
    device.instance = map.deviceId < Bacnet::MaxInstance ? map.deviceId : 12345;
    const QByteArray version = Model::programVersion().toString().toUtf8();
    device.applicationSoftwareVersion = version;
    device.firmwareRevision = version;
    // As stored: a map whose texts do not fit the largest answer is refused before it is
    // stored, and one stored before that rule is answered with an abort, never otherwise.
    device.location = map.location.toUtf8();
    device.name = map.deviceName.toUtf8();
    device.apduTimeout = map.apduTimeout;
    device.apduRetries = map.apduRetries;
    device.timeSynchronization = map.allowTimeChange;

    qDebug() << "Setting BACnet port to" << map.port;
    qDebug() << "Trying to start BACnet server at interface" << map.interfaceName;
    Bacnet::Datalink datalink;
    Bacnet::Datalink::Failure failure;
    const bool opened = datalink.open(map.interfaceName, map.port, map.broadcastIPv4, &failure);
    {
        QMutexLocker locker(&m_stateLock);
        m_triedGeneration = generation;
        // A failure without a system error number is stored as EIO, because runState reads 0 as
        // serving. Waiters are woken in both cases.
        m_runError = opened ? 0 : (failure.errorNumber != 0 ? failure.errorNumber : EIO);
        m_runBroadcastEndpoint = opened || failure.broadcastAddress.isEmpty()
                                         ? QString()
                                         : QStringLiteral("%1:%2").arg(failure.broadcastAddress).arg(map.port);
        m_tried.wakeAll();
    }
    // A filled broadcastAddress marks a failure of the broadcast socket, which gets its own
    // journal text with that address instead of the interface name.
    if (!opened && !failure.broadcastAddress.isEmpty()) {
        qWarning() << "Failed to listen for BACnet broadcasts on" << failure.broadcastAddress
                   << failure.reason;
        // QT_TRANSLATE_NOOP leaves the text unchanged and marks it for the translation tools. The
        // arguments travel separately, so the text stays a constant that can be looked up.
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                 "BACnet сервер не слышит широковещательные "
                                                 "запросы на адресе '%1' с портом '%2'")),
                {failure.broadcastAddress, QString::number(map.port)}, JournalScope::everyone());
        return false;
    }
    if (!opened) {
        qWarning() << "Failed to initialize BACnet datalink" << failure.reason;
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP(
                        "SystemMessage",
                        "Не удалось запустить BACnet сервер на интерфейсе '%1' с портом '%2'")),
                {map.interfaceName, QString::number(map.port)}, JournalScope::everyone());
        return false;
    }
    // Must be set before queueInitialValues, because enqueueUpdates drops everything while it is
    // false.
    m_serving = true;

    // Objects come before values: applyUpdate ignores an update whose object does not exist.
    createObjects(objects, map);
    // The handlers run in this thread while a datagram is handled. The old value, left unnamed, is
    // not needed. A returned error refuses the write; an empty result does not.
    objects.analogValueWritten = [this](quint32 instance, float, float value) {
        return onAnalogValueWritten(instance, value);
    };
    objects.multiStateValueWritten = [this](quint32 instance, quint32, quint32 value) {
        return onMultistateValueWritten(instance, value);
    };
    objects.binaryValueWritten = [this](quint32 instance, bool, bool value) {
        onBinaryValueWritten(instance, value);
        return std::optional<Bacnet::Error>();
    };
    queueInitialValues(map);

    Bacnet::Device protocol(objects);
    if (map.allowTimeChange) {
        protocol.timeSynchronization = [this](const Bacnet::Date &date, const Bacnet::Time &time) {
            syncTime(date, time);
        };
    }
    // The device announces itself only now, when its objects and write handlers are in place for
    // clients that answer at once.
    datalink.send(protocol.iAmBroadcast());
    ++m_runs;
    qDebug() << "BACnet server started";

    QByteArray frame;
    bool natApplied = false;
    while (!thread->isInterruptionRequested() && !runChanged(generation)) {
        if (!natApplied) {
            // The global address may come after the run started (a host name's lookup).
            std::optional<quint32> nat;
            {
                QMutexLocker locker(&m_stateLock);
                // The numbers are compared because m_natAddress may still belong to an earlier
                // map.
                if (m_natGeneration == generation)
                    nat = m_natAddress;
            }
            if (nat) {
                protocol.setGlobalAddress(*nat, map.port);
                natApplied = true;
            }
        }
        quint32 address = 0;
        quint16 port = 0;
        // Waits up to ReceiveTimeoutMs, so queued values are applied within about that time even
        // if no client sends anything. One request can produce several answers.
        if (datalink.receive(frame, address, port, ReceiveTimeoutMs)) {
            for (const Bacnet::Datagram &answer : protocol.handle(frame, address, port))
                datalink.send(answer);
        }
        std::vector<BacnetValueUpdate> updates;
        QHash<QUuid, Model::Fault> faults;
        {
            // Swapping empties both queues in one short step. The values are then applied without
            // the lock, so the slots are not held up, and in queue order, so the newest value of
            // an object is the one that stays.
            QMutexLocker locker(&m_queueLock);
            updates.swap(m_updates);
            faults.swap(m_pendingFaults);
        }
        for (const BacnetValueUpdate &update : updates)
            applyUpdate(objects, update);
        if (!faults.isEmpty()) {
            // Faults are kept per device, while a device can have several entries, so the walk
            // goes over the entries and each one picks up its device's fault. A fault without an
            // entry is dropped.
            for (const Entry &entry : map.entries) {
                const auto fault = faults.constFind(entry.uid);
                if (fault != faults.constEnd())
                    applyFault(objects, entry, *fault);
            }
        }
    }

    qDebug() << "Stopping BACnet server";
    // Cleared before the socket closes, so the slots stop queuing values that no run would apply.
    m_serving = false;
    datalink.close();
    qDebug() << "BACnet server stopped";
    return true;
}

// Builds the objects from the map with names and settings only; values follow through the queue.
// Structured views come from map.views in the second loop, which is why the first one passes over
// that type.
void BacnetAPIProvider::createObjects(Bacnet::ObjectDatabase &objects,
                                      const Model::BacnetMapping &map)
{
    for (const Entry &entry : map.entries) {
        const quint16 type = wireTypeOf(entry.objectType);
        if (type == Bacnet::ObjectTypeNone || type == Bacnet::ObjectStructuredView)
            continue;
        // An entry whose object cannot be created is left out, and the remaining ones are still
        // served.
        if (!objects.create(type, entry.instanceId))
            continue;
        Bacnet::Object *object = objects.object(type, entry.instanceId);
        object->name = entry.name.toUtf8();
        object->description = entry.description.toUtf8();
        object->units = quint16(entry.units);
        if (type == Bacnet::ObjectMultiStateValue || type == Bacnet::ObjectMultiStateInput) {
            // The list is cleared first, so the object has exactly the entry's texts, in the order
            // of its states.
            object->stateTexts.clear();
            for (const QString &text : entry.enumItems)
                object->stateTexts.append(text.toUtf8());
        }
        object->writeEnabled =
                type == Bacnet::ObjectMultiStateValue || type == Bacnet::ObjectBinaryValue;
    }
    const Bacnet::ObjectId device = objects.deviceId();
    for (const Mapping::View &view : map.views) {
        if (!objects.create(Bacnet::ObjectStructuredView, view.instanceId))
            continue;
        Bacnet::Object *object = objects.object(Bacnet::ObjectStructuredView, view.instanceId);
        object->name = view.name.toUtf8();
        object->nodeType = wireNodeType(quint32(view.groupKind));
        object->subordinates.clear();
        for (const Mapping::ObjectReference &member : view.members) {
            Bacnet::Subordinate subordinate;
            subordinate.device = device;
            // A reference packs two 32-bit numbers into each half. `low` holds the object type in
            // its lower bits and the instance in its upper ones: 0x0000000700000002 is type 2,
            // instance 7. `high` holds the node type and the relationship in the same way.
            subordinate.object = Bacnet::ObjectId{wireTypeOf(int(member.low & 0xFFFFFFFF)),
                                                  quint32(member.low >> 32)};
            subordinate.nodeType = wireNodeType(quint32(member.high & 0xFFFFFFFF));
            subordinate.relationship = wireRelationship(quint32(member.high >> 32));
            object->subordinates.push_back(subordinate);
        }
    }
}

// Runs in the server thread at the start of a run. It stores the site's tables for later
// comparison, replaces whatever is left in the queues, and then queues the starting values.
// Clearing matters because an update carries its own copy of an entry, possibly from the map
// before.
void BacnetAPIProvider::queueInitialValues(const Model::BacnetMapping &map)
{
    const auto devices = m_site.devices();
    const auto states = m_site.deviceStates();
    const auto modes = m_site.deviceModes();
    ZoneStateCache zones;
    zones.rebuild(devices, states, modes);
    {
        // The tables the slots compare against start from the same copies: otherwise a
        // state update after enabling would rebuild the zones from tables never received.
        QMutexLocker locker(&m_stateLock);
        m_devices = devices;
        m_deviceStates = states;
        m_deviceModes = modes;
        m_zoneStates = zones;
    }
    {
        QMutexLocker locker(&m_queueLock);
        m_updates.clear();
        m_pendingFaults = m_site.currentFaults();
    }
    // An empty previous table makes each known value count as changed.
    enqueueUpdates(zoneUpdates(map.entries, {}, zones.items()));
    enqueueUpdates(propertyUpdates(map.entries, {}, states));
}

// Takes m_queueLock itself, and the slots call it with m_stateLock held. Code that holds
// m_queueLock must therefore not ask for m_stateLock, or the two threads could block each other.
void BacnetAPIProvider::enqueueUpdates(const std::vector<BacnetValueUpdate> &updates)
{
    if (updates.empty() || !m_serving)
        return; // the next start queues every value afresh
    QMutexLocker locker(&m_queueLock);
    m_updates.insert(m_updates.end(), updates.begin(), updates.end());
}

// Compares per entry only the value that the entry shows: a new average power yields no update for
// a mode entry of the same zone. A zone absent from `previous` is queued as new, and one absent
// from `current` is skipped, so its object keeps its last value.
std::vector<BacnetValueUpdate> BacnetAPIProvider::zoneUpdates(
        const std::vector<Entry> &entries, const QHash<QUuid, ZoneStateCache::Item> &previous,
        const QHash<QUuid, ZoneStateCache::Item> &current)
{
    std::vector<BacnetValueUpdate> updates;
    for (const Entry &entry : entries) {
        if (entry.type != Mapping::EntryZonePower && entry.type != Mapping::EntryZoneMode)
            continue;
        const auto item = current.constFind(entry.uid);
        if (item == current.constEnd())
            continue;
        const bool power = entry.type == Mapping::EntryZonePower;
        const auto before = previous.constFind(entry.uid);
        if (before != previous.constEnd()
            && (power ? before->averagePower() == item->averagePower()
                      : before->isManual() == item->isManual()))
            continue;
        // Manual is 1 and automatic 0 here. applyUpdate adds one, so clients see states 2 and 1,
        // and onMultistateValueWritten reads 2 as manual again.
        updates.push_back({entry, power ? QVariant(item->averagePower())
                                        : QVariant(item->isManual() ? 1 : 0)});
    }
    return updates;
}

// For an array entry this picks a single element. An index outside the list, or a property that is
// not a list, gives an invalid value, which propertyUpdates takes as nothing to send.
QVariant BacnetAPIProvider::propertyValue(const Entry &entry, const Model::DeviceState &state)
{
    const QVariant value = state.state.value(entry.property);
    if (!value.isValid() || entry.type != Mapping::EntryDeviceArrayValue)
        return value;
    const QVariantList list = value.toList();
    if (entry.arrayIndex < 0 || entry.arrayIndex >= list.size())
        return {};
    return list.at(entry.arrayIndex);
}

std::vector<BacnetValueUpdate> BacnetAPIProvider::propertyUpdates(
        const std::vector<Entry> &entries, const QHash<QUuid, Model::DeviceState> &previous,
        const QHash<QUuid, Model::DeviceState> &current)
{
    std::vector<BacnetValueUpdate> updates;
    for (const Entry &entry : entries) {
        if (entry.type != Mapping::EntryDevicePropertyValue
            && entry.type != Mapping::EntryDeviceArrayValue)
            continue;
        const auto state = current.constFind(entry.uid);
        if (state == current.constEnd())
            continue;
        const QVariant value = propertyValue(entry, *state);
        // A property that has disappeared produces no update, so the object goes on showing its
        // last value.
        if (!value.isValid())
            continue;
        const auto before = previous.constFind(entry.uid);
        const QVariant old = before == previous.constEnd() ? QVariant()
                                                             : propertyValue(entry, *before);
        // An old value that was missing counts as a change, so a property that appears later is
        // sent even if the device was known before.
        if (old.isValid() && old == value)
            continue;
        updates.push_back({entry, value});
    }
    return updates;
}

// Takes no previous table, so each call returns every mapped button with a known state. A state
// that is not set, or differs from 1, counts as inactive.
std::vector<BacnetValueUpdate> BacnetAPIProvider::buttonUpdates(
        const std::vector<Entry> &entries, const QHash<QUuid, Model::ButtonState> &states)
{
    std::vector<BacnetValueUpdate> updates;
    for (const Entry &entry : entries) {
        if (entry.type != Mapping::EntryButton)
            continue;
        const auto state = states.constFind(entry.uid);
        if (state == states.constEnd())
            continue;
        updates.push_back({entry, QVariant(state->state.has_value() && *state->state == 1)});
    }
    return updates;
}

// Nothing is compared here: with a new device table the zones are rebuilt and all their values
// queued again.
void BacnetAPIProvider::onDevicesUpdated(const QHash<QUuid, Model::DeviceDescriptor> &updated)
{
    QMutexLocker locker(&m_stateLock);
    if (!m_map.enabled)
        return;
    m_devices = updated;
    m_zoneStates.rebuild(m_devices, m_deviceStates, m_deviceModes);
    enqueueUpdates(zoneUpdates(m_map.entries, {}, m_zoneStates.items()));
}

void BacnetAPIProvider::onDevicesStatesFullUpdate(const QHash<QUuid, Model::DeviceState> &updated)
{
    QMutexLocker locker(&m_stateLock);
    if (!m_map.enabled)
        return;
    // This must be a copy taken before rebuild(), which changes the cache that the new values are
    // compared with.
    const auto previous = m_zoneStates.items();
    m_zoneStates.rebuild(m_devices, updated, m_deviceModes);
    enqueueUpdates(zoneUpdates(m_map.entries, previous, m_zoneStates.items()));
    enqueueUpdates(propertyUpdates(m_map.entries, m_deviceStates, updated));
    // Stored only after propertyUpdates has compared the two tables; stored earlier, it would be
    // compared with itself and no change would be found.
    m_deviceStates = updated;
}

void BacnetAPIProvider::onDeviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &updated)
{
    QMutexLocker locker(&m_stateLock);
    if (!m_map.enabled)
        return;
    // Modes can be stored first, since the comparison below is made on the zone cache and not on
    // this table.
    m_deviceModes = updated;
    const auto previous = m_zoneStates.items();
    m_zoneStates.rebuild(m_devices, m_deviceStates, m_deviceModes);
    enqueueUpdates(zoneUpdates(m_map.entries, previous, m_zoneStates.items()));
}

void BacnetAPIProvider::onButtonStatesFullUpdate(const QHash<QUuid, Model::ButtonState> &updated)
{
    QMutexLocker locker(&m_stateLock);
    if (!m_map.enabled)
        return;
    m_buttonStates = updated;
    enqueueUpdates(buttonUpdates(m_map.entries, m_buttonStates));
}

void BacnetAPIProvider::onFaultsPartialUpdate(const std::vector<Model::Fault> &updated)
{
    QMutexLocker locker(&m_stateLock);
    if (!m_map.enabled)
        return;
    // Both locks are held here, in the order used throughout. Faults are keyed by device, so of
    // several that arrive between two passes of the server loop the last one is applied.
    QMutexLocker queueLocker(&m_queueLock);
    for (const Model::Fault &fault : updated)
        m_pendingFaults.insert(fault.byUid, fault);
}

// Writes one queued value into its object, in the server thread. The entry inside the update
// supplies the type, the instance and the conversion, so the current map is not consulted.
void BacnetAPIProvider::applyUpdate(Bacnet::ObjectDatabase &objects,
                                    const BacnetValueUpdate &update)
{
    const Entry &entry = update.entry;
    const quint16 type = wireTypeOf(entry.objectType);
    // Output objects are not served: a value at no priority is refused, as for a
    // commandable object.
    if (type == Bacnet::ObjectAnalogOutput || type == Bacnet::ObjectBinaryOutput)
        return;
    Bacnet::Object *object = objects.object(type, entry.instanceId);
    if (!object)
        return;
    // Zone power is also shown as an analog value, but it is already a percentage, so the
    // multiplier is limited to device properties. A property value of 215 with multiplier 0.5 is
    // served as 107.5.
    const bool scaled = (entry.type == Mapping::EntryDevicePropertyValue
                         || entry.type == Mapping::EntryDeviceArrayValue)
            && isMultipliedKind(entry.objectType);
    const double multiplier = scaled ? entry.multiplier : 1.0;
    const QVariant &value = update.value;
    switch (entry.objectType) {
    case Mapping::ObjectAnalogInput:
    case Mapping::ObjectAnalogValue:
        object->real = float(value.toDouble() * multiplier);
        break;
    case Mapping::ObjectIntegerValue: {
        // A multiplier of 1 reads the integer directly. Otherwise the product is rounded, halves
        // away from zero: 10 times 0.25 is 2.5 and becomes 3. The clamp comes before the cast
        // because converting a double outside the integer's range is undefined; 3000000000 becomes
        // 2147483647.
        const double scaledValue = multiplier == 1.0 ? double(value.toInt())
                                                     : value.toDouble() * multiplier;
        object->integer = qint32(std::clamp(std::round(scaledValue), -2147483648.0, 2147483647.0));
        break;
    }
    case Mapping::ObjectEnumValue:
    case Mapping::ObjectEnumInput:
        // BACnet multi-state values count from 1, while the enumeration values here count from 0.
        object->state = value.toUInt() + 1;
        break;
    case Mapping::ObjectBinaryInput:
    case Mapping::ObjectBinaryValue:
        object->active = value.toBool();
        break;
    case Mapping::ObjectStringValue:
        object->text = utf8Prefix(value.toString(), MaxStringValueBytes);
        break;
    default:
        break;
    }
}

// Maps the program's faults to BACnet reliability numbers, several faults sharing one. There is no
// default label, so a compiler can warn about a new fault without a case; until it gets one, it is
// served as 8.
quint32 BacnetAPIProvider::reliabilityOf(Model::Fault::GeneralFault fault)
{
    switch (fault) {
    case Model::Fault::FaultNone:
        return 0; // no-fault-detected
    case Model::Fault::FaultCommunication:
    case Model::Fault::FaultCorruptData:
        return 12; // communication-failure
    case Model::Fault::FaultPowerLoss:
        return 3; // under-range
    case Model::Fault::FaultDevice:
        return 6; // no-output
    case Model::Fault::FaultPowerUsage:
        return 2; // over-range
    case Model::Fault::FaultConfiguration:
    case Model::Fault::FaultDuplicateAddress:
    case Model::Fault::FaultNoRouter:
    case Model::Fault::FaultAuth:
        return 10; // configuration-error
    case Model::Fault::FaultDisconnectedRouter:
        return 7; // unreliable-other
    }
    return 8; // process-error
}

// Recovery takes the same path as failure: FaultNone sets the reliability back to 0. An object
// that was not created is passed over.
void BacnetAPIProvider::applyFault(Bacnet::ObjectDatabase &objects, const Entry &entry,
                                   const Model::Fault &fault)
{
    switch (entry.objectType) {
    case Mapping::ObjectAnalogInput:
    case Mapping::ObjectAnalogOutput:
    case Mapping::ObjectAnalogValue:
    case Mapping::ObjectEnumValue:
    case Mapping::ObjectEnumInput:
    case Mapping::ObjectBinaryInput:
    case Mapping::ObjectBinaryOutput:
    case Mapping::ObjectBinaryValue:
        break;
    default:
        return; // these kinds have no reliability
    }
    if (Bacnet::Object *object = objects.object(wireTypeOf(entry.objectType), entry.instanceId))
        object->reliability = reliabilityOf(fault.errorCode);
}

// Returns a copy, because m_runMap may be replaced once the lock is released. The lock is a plain
// mutex, so the write handlers must not hold it when they call this.
std::optional<Entry> BacnetAPIProvider::findEntry(Model::BacnetMapping::ObjectType type,
                                                  quint32 instance) const
{
    QMutexLocker locker(&m_stateLock);
    for (const Entry &entry : m_runMap.entries) {
        if (entry.objectType == type && entry.instanceId == instance)
            return entry;
    }
    return std::nullopt;
}

// Only entries for zone power lead to a command. For other analog values, or when this provider is
// not the active one, the empty result neither refuses the write nor changes anything on the site.
std::optional<Bacnet::Error> BacnetAPIProvider::onAnalogValueWritten(quint32 instance, float value)
{
    if (!isActive())
        return std::nullopt;
    const auto entry = findEntry(Mapping::ObjectAnalogValue, instance);
    if (entry && entry->type == Mapping::EntryZonePower)
        return writeZonePower(entry->uid, double(value));
    return std::nullopt;
}

std::optional<Bacnet::Error> BacnetAPIProvider::onMultistateValueWritten(quint32 instance,
                                                                         quint32 value)
{
    if (!isActive())
        return std::nullopt;
    const auto entry = findEntry(Mapping::ObjectEnumValue, instance);
    // State 2 asks for manual mode, and other states for automatic.
    if (entry && entry->type == Mapping::EntryZoneMode)
        return writeZoneMode(entry->uid, value == 2);
    return std::nullopt;
}

void BacnetAPIProvider::onBinaryValueWritten(quint32 instance, bool active)
{
    if (!isActive())
        return;
    const auto entry = findEntry(Mapping::ObjectBinaryValue, instance);
    // Buttons are the one kind of binary value that a write acts on; for others it has no effect
    // on the site.
    if (entry && entry->type == Mapping::EntryButton)
        writeButtonState(entry->uid, active ? 1 : 0);
}

// Asks the site about the very actions that the caller is about to run, so it has to be called
// before executeOneshot. If a zone is held, it writes the journal entry itself, and the caller
// just passes the error on.
std::optional<Bacnet::Error> BacnetAPIProvider::refusalOfHeldZones(
        const std::vector<Model::ActionBlueprintInstance> &run)
{
    // A zone that a toggle button holds would take the command and change nothing: the
    // client is told that the write was not carried out, and the value stays as it was.
    // Access denied, not a value out of range: the value is sound, the object just takes
    // none while the button is on.
    const HeldZones held = m_site.heldZones({run});
    if (held.isEmpty())
        return std::nullopt;
    m_journal.logUser(
            journalUser,
            QStringLiteral(QT_TRANSLATE_NOOP(
                    "SystemMessage", "Команда зонам [%1] не выполнена: ими управляет кнопка '%2'")),
            {held.names(), held.holderName}, held.journalScope());
    return Bacnet::Error{Bacnet::ErrorClassProperty, Bacnet::ErrorWriteAccessDenied};
}

std::optional<Bacnet::Error> BacnetAPIProvider::writeZonePower(const QUuid &zoneUid, double value)
{
    // A zone's power is a percentage: anything outside is taken to its nearest end.
    const double power = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 100.0);
    const auto zone = m_site.zone(zoneUid);
    if (!zone) {
        m_journal.logUser(
                journalUser,
                QStringLiteral(QT_TRANSLATE_NOOP(
                        "SystemMessage", "Попытка установки мощности несуществующей зоны в %1%")),
                {numberText(power)}, JournalScope::about(zoneUid));
        return std::nullopt;
    }
    const QSet<QUuid> zones{zoneUid};
    // Two actions form the command: the zone is put in manual mode, then given its power. They are
    // checked for held zones together and passed to the site in one call.
    const Model::ActionBlueprintInstance manual(Model::standardBlueprintUid5(), {}, zones);
    const Model::ActionBlueprintInstance setPower(
            Model::standardBlueprintUid2(),
            {Model::ExposedPropertyValue(QStringLiteral("power"),
                                         Model::TypedValue::fromInteger(qint64(power)),
                                         std::nullopt)},
            zones);
    if (auto refused = refusalOfHeldZones({manual, setPower}))
        return refused;
    m_journal.logUser(
            journalUser,
            QStringLiteral(QT_TRANSLATE_NOOP(
                    "SystemMessage", "Установка мощности в ручном режиме для зоны '%1' в %2%")),
            {zone->name, numberText(power)}, JournalScope::about(zoneUid));
    m_site.executeOneshot({{manual, setPower}});
    return std::nullopt;
}

std::optional<Bacnet::Error> BacnetAPIProvider::writeZoneMode(const QUuid &zoneUid, bool manual)
{
    const auto zone = m_site.zone(zoneUid);
    if (!zone) {
        m_journal.logUser(
                journalUser,
                manual ? QStringLiteral(QT_TRANSLATE_NOOP(
                        "SystemMessage", "Попытка установки режима несуществующей зоны в ручной"))
                       : QStringLiteral(QT_TRANSLATE_NOOP(
                               "SystemMessage",
                               "Попытка установки режима несуществующей зоны в автоматический")),
                {}, JournalScope::about(zoneUid));
        return std::nullopt;
    }
    const Model::ActionBlueprintInstance instance(
            manual ? Model::standardBlueprintUid5() : Model::standardBlueprintUid3(), {},
            QSet<QUuid>{zoneUid});
    // The check comes before the journal entry below, so a refused change is not logged as carried
    // out.
    if (auto refused = refusalOfHeldZones({instance}))
        return refused;
    m_journal.logUser(journalUser,
                      manual ? QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                                "Перевод зоны '%1' в ручной режим"))
                             : QStringLiteral(QT_TRANSLATE_NOOP(
                                     "SystemMessage", "Перевод зоны '%1' в автоматический режим")),
                      {zone->name}, JournalScope::about(zoneUid));
    m_site.executeOneshot({{instance}});
    return std::nullopt;
}

// `state` is 1 for active and 0 for inactive, the numbers that buttonUpdates reads back. An
// unknown button is logged and nothing is changed.
void BacnetAPIProvider::writeButtonState(const QUuid &buttonUid, int state)
{
    const auto button = m_site.button(buttonUid);
    if (!button) {
        m_journal.logUser(
                journalUser,
                state == 1 ? QStringLiteral(QT_TRANSLATE_NOOP(
                        "SystemMessage", "Попытка активации несуществующей кнопки"))
                           : QStringLiteral(QT_TRANSLATE_NOOP(
                                   "SystemMessage", "Попытка деактивации несуществующей кнопки")),
                {}, JournalScope::about(buttonUid));
        return;
    }
    m_journal.logUser(
            journalUser,
            state == 1
                    ? QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Активация кнопки '%1'"))
                    : QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Деактивация кнопки '%1'")),
            {button->name}, JournalScope::about(buttonUid));
    m_site.changeButtonStates({Model::ButtonState(buttonUid, state)});
}

void BacnetAPIProvider::syncTime(const Bacnet::Date &date, const Bacnet::Time &time)
{
    if (!isActive())
        return;
    // Hundredths of a second become milliseconds: 25 gives 250. A date that does not exist, such
    // as 30 February, makes the target invalid, and the request is ignored.
    const QDateTime target(QDate(date.year, date.month, date.day),
                           QTime(time.hour, time.minute, time.second, time.hundredths * 10));
    if (!target.isValid())
        return;
    Model::TimeInfo info = m_site.timeInfo();
    info.time = target;
    // Left on, NTP could replace the time just set. The other settings, the time zone among them,
    // go back as they were read.
    info.ntp = false;
    qDebug() << "Setting time from BACnet time sync";
    qDebug() << "Target time" << target;
    qDebug() << "Target timezone" << info.timezone;
    qDebug() << "NTP forced into disabled state";
    m_journal.logUser(journalUser,
                      QStringLiteral(QT_TRANSLATE_NOOP(
                              "SystemMessage", "Синхронизация времени, целевое время '%1'")),
                      {target.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))},
                      JournalScope::everyone());
    m_site.setTimeDate(info);
}
