/*
 * Keeps the register map in step between memory, the configuration store and the Modbus server.
 * Loading and changing a map both hold m_mutex from the first touch of m_mapping until the
 * provider has taken the map, so two changes cannot interleave. Both test isServable before
 * handing a map over. Two flags remember why the current map is not served: m_loadFailed blocks
 * changes until a later load succeeds, while m_unservable is lifted by the next accepted change.
 */
#include "integration/modbus/modbuscontroller.h"

#include "conversion/networkaddress.h"
#include "integration/modbus/modbussite.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

using namespace Qt::StringLiterals;

ModbusController::ModbusController(ModbusSite &site, DbManager &configuration,
                                   SystemLogDatabase &journal, QObject *parent)
    : QObject(parent)
    , m_journal(journal)
    , m_provider(site, journal)
    , m_storage(&configuration)
{ }

// Works because m_ownedSite is declared before m_provider: it is set first and destroyed last, so
// the provider's reference stays valid for its whole life. The parameter is already moved from
// here, hence *m_ownedSite.
ModbusController::ModbusController(std::unique_ptr<ModbusSite> site, DbManager &configuration,
                                   SystemLogDatabase &journal, QObject *parent)
    : QObject(parent)
    , m_ownedSite(std::move(site))
    , m_journal(journal)
    , m_provider(*m_ownedSite, journal)
    , m_storage(&configuration)
{ }

ModbusController::~ModbusController() = default;

QStringList ModbusController::unfitSettingsOf(const Model::ModbusMapping &mapping)
{
    QStringList unfit;
    // Numeric only: a host name would be looked up, and a name is no interface to bind.
    if (!NetworkAddress::isNumeric(mapping.bindAddress))
        unfit << u"bind_address"_s;
    if (mapping.port < 1 || mapping.port > 65535)
        unfit << u"port"_s;
    if (mapping.deviceId < 0 || mapping.deviceId > 255)
        unfit << u"device_id"_s;
    return unfit;
}

QStringList ModbusController::unfitSettings(const Model::ModbusMapping &mapping) const
{
    return unfitSettingsOf(mapping);
}

bool ModbusController::isServable(const Model::ModbusMapping &mapping)
{
    return unfitSettingsOf(mapping).isEmpty() && mapping.isValid();
}

ModbusServerState ModbusController::serverState() const
{
    bool enabled = false;
    {
        QMutexLocker locker(&m_mutex);
        enabled = m_mapping.enabled;
        if (m_loadFailed || m_unservable) {
            ModbusServerState state;
            state.reported = true;
            state.enabled = enabled;
            state.servable = false;
            return state;
        }
    }
    // Asked with m_mutex released: the wait can last 5000 ms and would otherwise hold up mapping()
    // and changeMapping() for as long.
    ModbusServerState state = m_provider.listenState(5000);
    // A map nothing started yet, as the default one before the first load.
    state.enabled = enabled;
    // A disabled map reports neither a listening server nor an error, whatever the last start left
    // behind.
    if (!enabled) {
        state.listening = false;
        state.error = 0;
    }
    state.reported = true;
    return state;
}

bool ModbusController::load()
{
    QMutexLocker locker(&m_mutex);
    bool read = false;
    m_mapping = m_storage.load(&read);
    m_loadFailed = !read;
    // After a failed read only m_loadFailed is set, so the two flags do not hold together.
    m_unservable = read && !isServable(m_mapping);
    if (!read) {
        qWarning() << "The stored Modbus map could not be read; the Modbus server stays off and"
                      " map changes are refused";
        return false;
    }
    if (!isServable(m_mapping)) {
        qWarning() << "The stored Modbus map is not valid: the Modbus server does not serve it";
        return false;
    }
    // A disabled map that is servable goes to the provider as well, which stops the server for it.
    return m_provider.applyMapping(m_mapping);
}

bool ModbusController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return !m_loadFailed;
}

Model::ModbusMapping ModbusController::mapping() const
{
    QMutexLocker locker(&m_mutex);
    return m_mapping;
}

ChangeResult ModbusController::changeMapping(const Model::ModbusMapping &mapping)
{
    if (!isServable(mapping))
        return ChangeResult::Invalid;
    QMutexLocker locker(&m_mutex);
    // What could not be read is still stored: a map saved over it would lose it for good.
    if (m_loadFailed)
        return ChangeResult::Refused;
    // Starting from the current map keeps the value of any field that is not taken over from the
    // client's map below.
    Model::ModbusMapping next = m_mapping;
    next.enabled = mapping.enabled;
    next.port = mapping.port;
    next.bindAddress = mapping.bindAddress;
    next.deviceId = mapping.deviceId;
    next.items = mapping.items;
    // Memory, store and server stay in step: a map that could not be stored is not served.
    if (!m_storage.save(next))
        return ChangeResult::Refused;
    m_mapping = std::move(next);
    m_unservable = false;
    m_journal.logSystem(
            QString::fromUtf8(QT_TRANSLATE_NOOP("SystemMessage", "Изменены настройки Modbus")), {},
            JournalScope::everyone());
    // Done means stored and current. The start itself runs later in the provider's thread, so
    // whether the server listens is learnt from serverState.
    m_provider.applyMapping(m_mapping);
    return ChangeResult::Done;
}
