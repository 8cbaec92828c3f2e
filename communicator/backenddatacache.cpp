/*
 * Turns each receive signal of the communicator into a stored value and a change signal. The
 * constructor wires the signals; each setter stores first and emits second, so a listener that
 * calls a getter from its slot already finds the new value. Reports of device states, router
 * device states and faults are merged into the table held so far, while the other kinds are
 * replaced whole. When the status is anything but Connected, the reset sends empty or default
 * values through the same setters, so views clear along the path they use for updates. No setter
 * compares old with new: a repeated value is announced again.
 */
#include "communicator/backenddatacache.h"

#include "communicator/abstractbackendcommunicator.h"

#include <QCoreApplication>

namespace {

// Each element under its own uid, in list order: a later element of the same uid wins.
template<typename Record>
void mergeByUid(QHash<QUuid, Record> &table, const std::vector<Record> &records)
{
    for (const Record &record : records)
        table.insert(record.uid, record);
}

// Starts from an empty table, so a uid absent from the list is absent from the result. The list
// A=1, B=2, A=3 gives two entries, A=3 and B=2.
template<typename Record>
QHash<QUuid, Record> tableByUid(const std::vector<Record> &records)
{
    QHash<QUuid, Record> table;
    mergeByUid(table, records);
    return table;
}

} // namespace

// The cache starts with empty tables and a UTC time info, and announces nothing. The fault code
// table is empty here too: the default texts go in at the first status change that finds the
// communicator not connected.
BackendDataCache::BackendDataCache(AbstractBackendCommunicator *communicator, QObject *parent)
    : QObject(parent)
    , m_communicator(communicator)
    , m_timeInfo(QDateTime::currentDateTimeUtc(), QStringLiteral("UTC"), false, {})
{
    using Communicator = AbstractBackendCommunicator;
    // With `this` as the receiver, Qt drops these connections when the cache is destroyed. A
    // signal emitted in the cache's own thread runs its slot at once, before the emit returns.
    connect(communicator, &Communicator::buttonStateListReceived, this,
            &BackendDataCache::setButtonStates);
    connect(communicator, &Communicator::backendUserListReceived, this,
            &BackendDataCache::setUsers);
    // Goes to the merging slot: a report that names only some devices leaves the stored states of
    // the others alone.
    connect(communicator, &Communicator::devicesStatesReceived, this,
            &BackendDataCache::updateDeviceStates);
    connect(communicator, &Communicator::devicesTypesReceived, this,
            &BackendDataCache::setDeviceTypes);
    connect(communicator, &Communicator::devicesModesReceived, this,
            &BackendDataCache::setDeviceModes);
    connect(communicator, &Communicator::actionNodesReceived, this,
            &BackendDataCache::setActionNodes);
    connect(communicator, &Communicator::shopPartsReceived, this,
            &BackendDataCache::setShopParts);
    connect(communicator, &Communicator::zonesReceived, this, &BackendDataCache::setZones);
    connect(communicator, &Communicator::buttonsReceived, this, &BackendDataCache::setButtons);
    connect(communicator, &Communicator::indicatorsReceived, this,
            &BackendDataCache::setIndicators);
    connect(communicator, &Communicator::indicatorStatesReceived, this,
            &BackendDataCache::setIndicatorStates);
    connect(communicator, &Communicator::devicesReceived, this,
            &BackendDataCache::setDeviceDescriptors);
    connect(communicator, &Communicator::blueprintsReceived, this,
            &BackendDataCache::setBlueprints);
    connect(communicator, &Communicator::schedulesReceived, this,
            &BackendDataCache::setScheduleDays);
    // Not connected to setSettings directly, because the reset calls that setter too, with default
    // settings. The flag is raised first, so a slot of settingsChanged already reads hasSettings()
    // as true.
    connect(communicator, &Communicator::settingsReceived, this,
            [this](const Model::Settings &settings) {
                m_hasSettings = true;
                setSettings(settings);
            });
    connect(communicator, &Communicator::systemTimeReceived, this,
            &BackendDataCache::setTimeInfo);
    connect(communicator, &Communicator::timeReceived, this, &BackendDataCache::setTime);
    connect(communicator, &Communicator::imageItemsReceived, this,
            &BackendDataCache::setImageItems);
    connect(communicator, &Communicator::view3DBundleReceived, this,
            &BackendDataCache::setView3DBundle);
    connect(communicator, &Communicator::powerOnStatisticsReceived, this,
            &BackendDataCache::setPowerOnStatistics);
    connect(communicator, &Communicator::view3DCameraPointsReceived, this,
            &BackendDataCache::setView3DCameraPoints);
    connect(communicator, &Communicator::faultsReceived, this, &BackendDataCache::updateFaults);
    connect(communicator, &Communicator::faultCodesReceived, this,
            &BackendDataCache::setFaultCodes);
    connect(communicator, &Communicator::routerDevicesReceived, this,
            &BackendDataCache::setRouterDevices);
    connect(communicator, &Communicator::routerDevicesTypesReceived, this,
            &BackendDataCache::setRouterDeviceTypes);
    connect(communicator, &Communicator::routerDevicesStatesReceived, this,
            &BackendDataCache::updateRouterDeviceStates);
    connect(communicator, &Communicator::activeActionsReceived, this,
            &BackendDataCache::setActiveActions);
    connect(communicator, &Communicator::zoneStatesReceived, this,
            &BackendDataCache::setZoneStates);
    connect(communicator, &Communicator::statusChanged, this,
            &BackendDataCache::onBackendStatusChanged);
}

void BackendDataCache::setButtonStates(const std::vector<Model::ButtonState> &value)
{
    // The new table takes the place of the old one, so a button missing from the list loses its
    // entry.
    m_buttonStates = tableByUid(value);
    emit buttonStatesChanged(m_buttonStates);
}

void BackendDataCache::setUsers(const std::vector<Model::UserInfo> &value)
{
    m_users = value;
    emit usersChanged(m_users);
}

// Within this class only the reset calls this, with an empty list. Listeners then get an empty
// table and an empty changed list, so one that walks just the changed records does not notice the
// clearing and has to look at the whole table as well.
void BackendDataCache::setDeviceStates(const std::vector<Model::DeviceState> &value)
{
    m_deviceStates = tableByUid(value);
    emit devicesStatesChanged(m_deviceStates, value);
}

void BackendDataCache::updateDeviceStates(const std::vector<Model::DeviceState> &value)
{
    // A state replaces the stored one of its uid whole: its fields are not merged.
    mergeByUid(m_deviceStates, value);
    // The second argument is the list as received, duplicates included: for A=1, A=2 the table
    // holds A=2 while the list carries both. Applying the list in order leads to the same end
    // state.
    emit devicesStatesChanged(m_deviceStates, value);
}

void BackendDataCache::setDeviceTypes(const std::vector<Model::DeviceTypeInfo> &value)
{
    m_deviceTypes = value;
    emit devicesTypesChanged(m_deviceTypes);
}

void BackendDataCache::setDeviceModes(const std::vector<Model::DeviceMode> &value)
{
    m_deviceModes = tableByUid(value);
    emit devicesModesChanged(m_deviceModes);
}

void BackendDataCache::setActionNodes(const std::vector<Model::NodeDescription> &value)
{
    m_actionNodes = value;
    emit actionNodesChanged(m_actionNodes);
}

void BackendDataCache::setShopParts(const std::vector<Model::ShopPart> &value)
{
    m_shopParts = value;
    emit shopPartsChanged(m_shopParts);
}

void BackendDataCache::setZones(const std::vector<Model::Zone> &value)
{
    m_zones = value;
    emit zonesChanged(m_zones);
}

void BackendDataCache::setButtons(const std::vector<Model::Button> &value)
{
    m_buttons = value;
    emit buttonsChanged(m_buttons);
}

void BackendDataCache::setIndicators(const std::vector<Model::Indicator> &value)
{
    m_indicators = value;
    emit indicatorsChanged(m_indicators);
}

void BackendDataCache::setDeviceDescriptors(const std::vector<Model::DeviceDescriptor> &value)
{
    m_deviceDescriptors = value;
    emit devicesChanged(m_deviceDescriptors);
}

void BackendDataCache::setBlueprints(const std::vector<Model::ActionBlueprint> &value)
{
    m_blueprints = value;
    emit blueprintsChanged(m_blueprints);
}

void BackendDataCache::setScheduleDays(const std::vector<Model::ScheduleDay> &value)
{
    m_scheduleDays = value;
    emit schedulesChanged(m_scheduleDays);
}

void BackendDataCache::setSettings(const Model::Settings &value)
{
    m_settings = value;
    emit settingsChanged(m_settings);
}

// Independent of setTime: each replaces its own member and neither adjusts the other.
void BackendDataCache::setTimeInfo(const Model::TimeInfo &value)
{
    m_timeInfo = value;
    emit systemTimeChanged(m_timeInfo);
}

void BackendDataCache::setTime(const QDateTime &value)
{
    m_time = value;
    emit timeChanged(m_time);
}

void BackendDataCache::setImageItems(const std::vector<Model::ImageItem> &value)
{
    m_imageItems = value;
    emit imageItemsChanged(m_imageItems);
}

void BackendDataCache::setIndicatorStates(const std::vector<Model::IndicatorState> &value)
{
    m_indicatorStates = value;
    emit indicatorStatesChanged(m_indicatorStates);
}

void BackendDataCache::setView3DBundle(const Model::View3DBundle &value)
{
    m_view3DBundle = value;
    emit view3DBundleChanged(m_view3DBundle);
}

void BackendDataCache::setPowerOnStatistics(const std::vector<Model::DevicePowerOnInfo> &value)
{
    m_powerOnStatistics = value;
    emit powerOnStatisticsChanged(m_powerOnStatistics);
}

void BackendDataCache::setView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &value)
{
    m_view3DCameraPoints = value;
    emit view3DCameraPointsChanged(m_view3DCameraPoints);
}

// The new table is at once the whole and the change, hence the same map twice. The reset passes an
// empty one, so both arguments are then empty.
void BackendDataCache::setFaults(const QMap<QUuid, Model::Fault> &value)
{
    m_faults = value;
    emit faultsChanged(m_faults, m_faults);
}

void BackendDataCache::updateFaults(const QMap<QUuid, Model::Fault> &value)
{
    // A fault report only ever adds or replaces: a device's entry stays until the server
    // reports that device again (with code 0 once it is well) or the connection resets.
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        m_faults.insert(it.key(), it.value());
    // Passes the full table and just the reported entries. An entry with code 0 stays in the
    // table, so its size is not the number of devices at fault.
    emit faultsChanged(m_faults, value);
}

// Replaces the table whole: a code that only the default texts had has no entry once a server's
// table is stored.
void BackendDataCache::setFaultCodes(const QHash<int, QString> &value)
{
    m_faultCodes = value;
    emit faultCodesChanged(m_faultCodes);
}

void BackendDataCache::setFaultCodesDefault()
{
    const QHash<int, QString> texts = Model::Fault::faultCodeTexts();
    QHash<int, QString> table;
    // The lookup uses the translators installed on the application and gives back the source text
    // when none of them has it. Without an application object the texts go in untranslated.
    const bool translate = QCoreApplication::instance() != nullptr;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // Translation happens at the moment of the call, so a translator installed later does not
        // change the stored texts. The temporary UTF-8 array lives until translate has returned,
        // which is long enough because the result is a QString of its own.
        table.insert(it.key(),
                     translate ? QCoreApplication::translate("Faults", it.value().toUtf8().constData())
                               : it.value());
    }
    setFaultCodes(table);
}

void BackendDataCache::setRouterDeviceTypes(const std::vector<Model::DeviceTypeInfo> &value)
{
    m_routerDeviceTypes = value;
    emit routerDevicesTypesChanged(m_routerDeviceTypes);
}

void BackendDataCache::setRouterDevices(const std::vector<Model::DeviceDescriptor> &value)
{
    m_routerDevices = value;
    emit routerDevicesChanged(m_routerDevices);
}

void BackendDataCache::setRouterDeviceStates(const std::vector<Model::DeviceState> &value)
{
    m_routerDeviceStates = tableByUid(value);
    emit routerDevicesStatesChanged(m_routerDeviceStates, value);
}

// Router devices that the list does not name keep their stored state, as with updateDeviceStates.
void BackendDataCache::updateRouterDeviceStates(const std::vector<Model::DeviceState> &value)
{
    mergeByUid(m_routerDeviceStates, value);
    emit routerDevicesStatesChanged(m_routerDeviceStates, value);
}

void BackendDataCache::setActiveActions(const std::vector<Model::ActiveAction> &actions)
{
    m_activeActions = actions;
    emit activeActionsChanged(m_activeActions);
}

void BackendDataCache::setZoneStates(const std::vector<Model::ZoneState> &newZoneStates)
{
    m_zoneStates = newZoneStates;
    emit zoneStatesChanged(m_zoneStates);
}

// Clears on every status change that does not end in Connected, so a step from Disconnected to
// Connecting empties the cache and announces it a second time.
void BackendDataCache::onBackendStatusChanged()
{
    if (m_communicator->status() == AbstractBackendCommunicator::Connected)
        return;
    // Every view clears before the next server's data arrive; the camera points are kept
    // and not announced.
    setButtonStates({});
    // The setters emit one by one, so a slot run in the middle sees a mix: at usersChanged the
    // button states are gone while the device descriptors still hold the old server's records.
    setUsers({});
    setDeviceStates({});
    setDeviceTypes({});
    setDeviceModes({});
    setActionNodes({});
    setShopParts({});
    setZones({});
    setButtons({});
    setIndicators({});
    setDeviceDescriptors({});
    setBlueprints({});
    setScheduleDays({});
    // Lowered before setSettings, so that a slot of settingsChanged reads hasSettings() as false
    // and can tell these defaults from a server's settings.
    m_hasSettings = false;
    setSettings(Model::Settings());
    // The constructor's starting value again, with the clock read anew.
    setTimeInfo(Model::TimeInfo(QDateTime::currentDateTimeUtc(), QStringLiteral("UTC"), false, {}));
    setTime(QDateTime());
    setImageItems({});
    setIndicatorStates({});
    setView3DBundle(Model::View3DBundle());
    setPowerOnStatistics({});
    setFaults({});
    // Set back to the built-in texts rather than emptied, so that known codes keep a text while no
    // server has sent its table.
    setFaultCodesDefault();
    setRouterDeviceStates({});
    setRouterDeviceTypes({});
    setRouterDevices({});
    setActiveActions({});
    setZoneStates({});
}
