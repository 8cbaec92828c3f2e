/*
 * Runs the Modbus TCP server in a thread of its own and keeps its register tables in step with the
 * site. A new mapping is stored under `m_mutex` and a start is queued; the start replaces the
 * server, fills its tables from snapshots and only then listens. Later site signals arrive queued,
 * renew the caches and refresh the tables. Client writes go the other way: holding writes may be
 * refused first, then accepted changes are collected as deferred functions and run together
 * against the journal and the site.
 */
#include "integration/modbus/modbusapiprovider.h"

#include "conversion/standardblueprints.h"
#include "integration/modbus/modbussite.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDeadlineTimer>
#include <QHostAddress>

#include <modbus/modbus.h>

#include <limits>
#include <system_error>

using namespace Qt::StringLiterals;
using Model::ModbusMapping;

namespace {

const QString modbusJournalUser = u"Modbus"_s;
// The locale in which device types are fetched at a start and the one accepted from later type
// updates. Both uses must agree, or updates would be ignored.
const QString typesLocale = u"ru_RU"_s;

} // namespace

ModbusAPIProvider::ModbusAPIProvider(ModbusSite &site, SystemLogDatabase &journal)
    : m_site(site)
    , m_journal(journal)
{
    // The object moves to its own thread before the signals are connected, and the connections are
    // queued, so the update slots run there and the sender never waits for a table refresh.
    m_thread.setObjectName(u"ModbusAPIProvider"_s);
    m_thread.start();
    moveToThread(&m_thread);

    connect(&site, &ModbusSite::devicesChanged, this, &ModbusAPIProvider::onDevicesChanged,
            Qt::QueuedConnection);
    connect(&site, &ModbusSite::deviceStatesFullUpdate, this,
            &ModbusAPIProvider::onDevicesStatesFullUpdate, Qt::QueuedConnection);
    connect(&site, &ModbusSite::deviceModesFullUpdate, this,
            &ModbusAPIProvider::onDeviceModesFullUpdate, Qt::QueuedConnection);
    connect(&site, &ModbusSite::deviceTypesChanged, this, &ModbusAPIProvider::onDeviceTypesChanged,
            Qt::QueuedConnection);
    connect(&site, &ModbusSite::buttonStatesChanged, this,
            &ModbusAPIProvider::onButtonStatesFullUpdate, Qt::QueuedConnection);
}

ModbusAPIProvider::~ModbusAPIProvider()
{
    // The server's sockets belong to the provider's thread: close them there.
    if (m_thread.isRunning()) {
        // A blocking queued call made from the provider's own thread would wait for itself
        // forever, so there the stop is called directly.
        if (QThread::currentThread() == &m_thread)
            stopModbusServerInternal();
        else
            QMetaObject::invokeMethod(this, &ModbusAPIProvider::stopModbusServerInternal,
                                      Qt::BlockingQueuedConnection);
    }
    // The event loop must have ended before the members go, since a queued slot could otherwise
    // still be using them.
    m_thread.quit();
    m_thread.wait();
    // Normally empty by now; this covers a thread that was no longer running and so could not be
    // asked to stop the server.
    m_server.reset();
}

// True means only that the start was queued. Whether the server really listens is learned from
// `listenState` or `serverStateChanged`.
bool ModbusAPIProvider::applyMapping(const ModbusMapping &mapping)
{
    {
        QMutexLocker locker(&m_mutex);
        m_mapping.enabled = mapping.enabled;
        m_mapping.port = mapping.port;
        m_mapping.bindAddress = mapping.bindAddress;
        m_mapping.deviceId = mapping.deviceId;
        m_mapping.items = mapping.items;
        m_zones.setItems(mapping.items);
        m_properties.setItems(mapping.items);
        m_buttons.setItems(mapping.items);
    }
    {
        QMutexLocker locker(&m_listenMutex);
        // Counted before the start is posted, so a caller that goes straight on to `listenState`
        // waits for this start and does not get the result of the previous one.
        ++m_pendingStarts;
    }
    if (QMetaObject::invokeMethod(this, &ModbusAPIProvider::startModbusServerInternal,
                                  Qt::QueuedConnection))
        return true;
    QMutexLocker locker(&m_listenMutex);
    // No start will run for this count, so it is taken back and the waiters are woken; otherwise
    // they would sit out their whole time.
    --m_pendingStarts;
    m_startsRun.wakeAll();
    return false;
}

// Waits until no queued start is left or the time is up, and then returns the last stored state,
// which after a timeout may be that of an earlier start. Starts run in the provider's thread, so a
// call from that thread would hold up the very start it waits for.
ModbusServerState ModbusAPIProvider::listenState(int waitMs) const
{
    QMutexLocker locker(&m_listenMutex);
    const QDeadlineTimer deadline(waitMs);
    while (m_pendingStarts > 0 && m_startsRun.wait(&m_listenMutex, deadline)) { }
    return m_listenState;
}

// Makes one contiguous block per table, from the lowest to the highest mapped address, gaps
// included. Holding items at address 10 with two registers and at 20 with one give start 10 and
// count 20 - 10 + 1 = 11.
QModbusDataUnitMap ModbusAPIProvider::buildDataUnitMap(const std::vector<ModbusMapping::MapItem> &items)
{
    struct Range
    {
        // Starting values that the first item replaces on both sides, whatever its address.
        qint64 lowest = std::numeric_limits<qint64>::max();
        qint64 highest = -1;
    };
    QMap<QModbusDataUnit::RegisterType, Range> ranges;
    for (const ModbusMapping::MapItem &item : items) {
        QModbusDataUnit::RegisterType table;
        switch (item.type) {
        case ModbusMapping::MapItem::TypeZone:
            table = QModbusDataUnit::HoldingRegisters;
            break;
        case ModbusMapping::MapItem::TypeProperty:
            table = QModbusDataUnit::InputRegisters;
            break;
        case ModbusMapping::MapItem::TypeButton:
            table = QModbusDataUnit::Coils;
            break;
        default:
            continue;
        }
        // Checked before `ranges[table]`, which would insert an untouched range and so produce a
        // block for a table without registers.
        const int count = item.registerCount();
        if (count <= 0)
            continue;
        Range &range = ranges[table];
        range.lowest = qMin(range.lowest, qint64(item.address));
        range.highest = qMax(range.highest, qint64(item.address) + count - 1);
    }
    QModbusDataUnitMap map;
    for (auto range = ranges.cbegin(); range != ranges.cend(); ++range) {
        // A table may span all 65536 addresses, one more than a 16-bit count holds: the
        // block is only a shape, so its count is set without values behind it.
        const qint64 highest = qMin(range->highest, qint64(0xFFFF));
        QModbusDataUnit block(range.key());
        block.setStartAddress(int(range->lowest));
        block.setValueCount(qsizetype(highest - range->lowest + 1));
        map.insert(range.key(), block);
    }
    return map;
}

bool ModbusAPIProvider::setServerData(const QModbusDataUnit &unit)
{
    if (!m_server)
        return false;
    m_server->setData(unit);
    return true;
}

// No value means either that there is no server or that the server turned the read down.
std::optional<QModbusDataUnit> ModbusAPIProvider::readServerData(QModbusDataUnit::RegisterType table,
                                                                 int address, int count) const
{
    if (!m_server)
        return std::nullopt;
    QModbusDataUnit unit(table, address, quint16(count));
    if (!m_server->data(&unit))
        return std::nullopt;
    return unit;
}

namespace {

// The run that a client's write of a zone's register becomes.
std::vector<Model::ActionBlueprintInstance> zoneWriteSequence(const QUuid &zone, int level,
                                                              bool manual)
{
    // The check for held zones and the write itself both build their run here, so the site is
    // asked about exactly the commands it would later be given.
    const QSet<QUuid> zones{zone};
    if (!manual)
        return {Model::ActionBlueprintInstance(Model::standardBlueprintUid3(), {}, zones)};
    // The two actions share one sequence, and only the second carries the level. Without `manual`
    // the level is not used.
    return {Model::ActionBlueprintInstance(Model::standardBlueprintUid5(), {}, zones),
            Model::ActionBlueprintInstance(
                    Model::standardBlueprintUid2(),
                    {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(level),
                                                 std::nullopt)},
                    zones)};
}

} // namespace

// Answers 0 to let the write go on or a Modbus exception code to refuse it. The refusal covers the
// whole request: if a write touches three zones and one is held, none of the three is carried out.
int ModbusAPIProvider::refusalOfHoldingWrite(int address, const std::vector<quint16> &words)
{
    std::vector<std::vector<Model::ActionBlueprintInstance>> sequences;
    {
        QMutexLocker locker(&m_mutex);
        for (const auto &[zone, wanted] : m_zones.changesOf(address, words))
            sequences.push_back(zoneWriteSequence(zone, wanted.level, wanted.manual));
    }
    if (sequences.empty())
        return 0;
    // Asked without the mutex: the site takes its own locks. A zone that a toggle button holds
    // would take the command and change nothing, so the client is told it was not carried out.
    const HeldZones held = m_site.heldZones(sequences);
    if (held.isEmpty())
        return 0;
    m_journal.logUser(
            modbusJournalUser,
            QString::fromUtf8(QT_TRANSLATE_NOOP(
                    "SystemMessage", "Команда зонам [%1] не выполнена: ими управляет кнопка '%2'")),
            {held.names(), held.holderName}, held.journalScope());
    return MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE;
}

// Only queues the change: the journal entry and the command wait for `runDeferredChanges`. The
// functions therefore capture copies of their values, as the arguments are gone by then. The entry
// is written before the command is given.
void ModbusAPIProvider::applyZoneWrite(const QUuid &zone, int level, bool manual)
{
    std::vector<Model::ActionBlueprintInstance> sequence = zoneWriteSequence(zone, level, manual);
    if (manual) {
        m_deferredChanges.push_back([this, zone, level, sequence = std::move(sequence)] {
            m_journal.logUser(modbusJournalUser,
                              QString::fromUtf8(QT_TRANSLATE_NOOP(
                                      "SystemMessage", "Установка ручного режима зоны (%1%)")),
                              {QString::number(level)}, JournalScope::about(zone));
            m_site.executeOneshot({sequence});
        });
    } else {
        m_deferredChanges.push_back([this, zone, sequence = std::move(sequence)] {
            m_journal.logUser(modbusJournalUser,
                              QString::fromUtf8(QT_TRANSLATE_NOOP(
                                      "SystemMessage", "Перевод зоны в автоматический режим")),
                              {}, JournalScope::about(zone));
            m_site.executeOneshot({sequence});
        });
    }
}

// Each state becomes its own journal entry and its own call, so a write that changes several
// buttons gives several of both, in the order they were queued.
void ModbusAPIProvider::applyButtonState(const Model::ButtonState &state)
{
    m_deferredChanges.push_back([this, state] {
        m_journal.logUser(
                modbusJournalUser,
                QString::fromUtf8(QT_TRANSLATE_NOOP("SystemMessage", "Изменение состояния кнопок")),
                {}, JournalScope::about(state.uid));
        m_site.changeButtonStates({state});
    });
}

void ModbusAPIProvider::onDevicesChanged(const QHash<QUuid, Model::DeviceDescriptor> &descriptors)
{
    QMutexLocker locker(&m_mutex);
    // Without a server the update is dropped, not stored. Nothing is lost, since the next start
    // takes fresh snapshots from the site. The other update slots rely on the same rule.
    if (!m_server)
        return;
    m_devices = descriptors;
    m_zones.refresh();
    m_properties.resolveTypes();
    m_properties.refresh();
}

void ModbusAPIProvider::onDeviceTypesChanged(const std::vector<Model::DeviceTypeInfo> &types,
                                             const QString &locale)
{
    QMutexLocker locker(&m_mutex);
    if (!m_server)
        return;
    // A list in another locale leaves the stored types alone; the properties are resolved and
    // refreshed all the same.
    if (locale == typesLocale)
        setDeviceTypes(types);
    m_properties.resolveTypes();
    m_properties.refresh();
}

void ModbusAPIProvider::onDevicesStatesFullUpdate(const QHash<QUuid, Model::DeviceState> &updated)
{
    QMutexLocker locker(&m_mutex);
    if (!m_server)
        return;
    m_deviceStates = updated;
    m_zones.refresh();
    m_properties.refresh();
}

void ModbusAPIProvider::onDeviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &modes)
{
    QMutexLocker locker(&m_mutex);
    if (!m_server)
        return;
    m_deviceModes = modes;
    // Modes affect the zone registers only, so the properties are not refreshed.
    m_zones.refresh();
}

void ModbusAPIProvider::onButtonStatesFullUpdate(const QHash<QUuid, Model::ButtonState> &states)
{
    QMutexLocker locker(&m_mutex);
    if (!m_server)
        return;
    m_buttonStates = states;
    m_buttons.refresh();
}

// Both maps are told of the write and get the table with it, so each can pick out what is its own.
// The properties are left out because they lie in input registers, which a Modbus client cannot
// write.
void ModbusAPIProvider::onModbusDataWritten(QModbusDataUnit::RegisterType table, int address,
                                            int count)
{
    m_zones.onDataWritten(table, address, count);
    m_buttons.onDataWritten(table, address, count);
}

// Runs in the provider's thread for each applied mapping. The old server goes first, even when the
// new mapping is disabled, so turning Modbus off takes the same path as a restart.
void ModbusAPIProvider::startModbusServerInternal()
{
    stopModbusServerInternal();
    // Snapshots first: the site's controllers take their own locks.
    const auto types = m_site.deviceTypes(typesLocale);
    const auto devices = m_site.devices();
    const auto states = m_site.deviceStates();
    const auto modes = m_site.deviceModes();
    const auto buttons = m_site.buttonStates();

    QString bindAddress;
    quint16 port = 0;
    // Every start that was queued ends here, whatever it made of the mapping.
    const auto finish = [this](const ModbusServerState &state) {
        {
            // State and count change under one lock, so a waiter that sees no pending start also
            // sees the state this start produced.
            QMutexLocker locker(&m_listenMutex);
            m_listenState = state;
            m_pendingStarts = qMax(0, m_pendingStarts - 1);
            m_startsRun.wakeAll();
        }
        // Emitted after the lock is released: a directly connected slot may call `listenState`,
        // which takes the same mutex.
        emit serverStateChanged(state.listening);
    };
    {
        QMutexLocker locker(&m_mutex);
        if (!m_mapping.enabled) {
            // Released before `finish` so that the slots of its signal do not run under `m_mutex`.
            // The state is marked as reported with `enabled` unset, which sets a server that is
            // switched off apart from one that failed to listen.
            locker.unlock();
            ModbusServerState off;
            off.reported = true;
            finish(off);
            return;
        }
        bindAddress = m_mapping.bindAddress;
        port = quint16(m_mapping.port);
        // The server shares `m_mutex` and calls back into this object: after data was written, to
        // run the deferred changes, and to ask whether a holding write is refused. It must
        // therefore be stopped before the provider goes.
        m_server = std::make_unique<ModbusTcpRegisterServer>(
                buildDataUnitMap(m_mapping.items), quint8(m_mapping.deviceId), m_mutex,
                [this](QModbusDataUnit::RegisterType table, int address, int count) {
                    onModbusDataWritten(table, address, count);
                },
                [this] { runDeferredChanges(); },
                [this](int address, const std::vector<quint16> &words) {
                    return refusalOfHoldingWrite(address, words);
                });

        // Fills the caches one at a time, refreshing after each as the update slots do. The server
        // has to exist already, because `setServerData` writes nothing without one, and the mutex
        // stays held so that no update mixes with the filling.
        setDeviceTypes(types);
        m_properties.resolveTypes();
        m_properties.refresh();
        m_devices = devices;
        m_zones.refresh();
        m_properties.resolveTypes();
        m_properties.refresh();
        m_deviceStates = states;
        m_zones.refresh();
        m_properties.refresh();
        m_deviceModes = modes;
        m_zones.refresh();
        m_buttonStates = buttons;
        m_buttons.refresh();
    }
    // Clients are let in only now, so none sees the zeroed tables of a restart. A server that
    // cannot listen stays, and its tables keep following the caches until the next mapping.
    int error = 0;
    ModbusServerState state;
    state.reported = true;
    state.enabled = true;
    // Called without the mutex; `m_server` cannot change meanwhile, as starts and stops run in
    // this same thread.
    state.listening = m_server->listen(bindAddress, port, &error);
    const QHostAddress host(bindAddress);
    state.endpoint = (host.protocol() == QAbstractSocket::IPv6Protocol
                              ? u"[%1]:%2"_s
                              : u"%1:%2"_s)
                             .arg(bindAddress)
                             .arg(port);
    if (!state.listening) {
        state.error = error;
        qWarning("%s", qPrintable(u"The Modbus TCP server cannot listen on %1: %2"_s.arg(
                               state.endpoint,
                               QString::fromStdString(std::generic_category().message(error)))));
        // The system's own words come in its language: the journal says why in the reader's.
        const QString why = m_journal.localizedParameter([this, error](const QString &locale) {
            return ModbusServerState::errorText(error, [this, &locale](const char *sourceText) {
                return m_journal.translate(locale, "SystemMessage", sourceText);
            });
        });
        m_journal.logSystem(
                QString::fromUtf8(QT_TRANSLATE_NOOP(
                        "SystemMessage", "Сервер Modbus TCP не принимает подключения на %1: %2")),
                {state.endpoint, why, SystemLogDatabase::localizedMark()},
                JournalScope::everyone());
    }
    // Comes last, so whoever waits in `listenState` for this start continues only after a failure
    // has been journalled.
    finish(state);
}

// Does nothing without a server, so a first start and the destructor can call it freely. Holding
// `m_mutex` here could deadlock: the request being waited for may need it in
// `refusalOfHoldingWrite`.
void ModbusAPIProvider::stopModbusServerInternal()
{
    if (!m_server)
        return;
    // Waits for a request being answered; the mutex must not be held here.
    m_server->stop();
    m_server.reset();
}

void ModbusAPIProvider::setDeviceTypes(const std::vector<Model::DeviceTypeInfo> &types)
{
    // Emptied first, so types missing from the new list do not linger. Of two entries with the
    // same url the later one stays.
    m_deviceTypes.clear();
    for (const Model::DeviceTypeInfo &type : types)
        m_deviceTypes.insert(type.url, type);
}

// Takes the list out before running it, so a change queued by one of the functions lands in the
// emptied list and does not disturb the loop. The explicit `clear` is needed because a moved-from
// vector has no guaranteed content. Changes run in the order in which they were queued.
void ModbusAPIProvider::runDeferredChanges()
{
    auto changes = std::move(m_deferredChanges);
    m_deferredChanges.clear();
    for (const auto &change : changes)
        change();
}
