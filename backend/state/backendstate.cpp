#include "state/backendstate.h"

#include "conversion/standardblueprints.h"
#include "hardware/host_devices/serialportid.h"
#include "model/actionblueprintinstance.h"
#include "model/bacnetmapping.h"
#include "model/entityref.h"
#include "model/modbusmapping.h"
#include "model/resulterror.h"
#include "model/typedvalue.h"
#include "model/view3ditem.h"
#include "state/backendmanager.h"
#include "state/hostportfactories.h"
#include "state/signalrelay.h"
#include "storage/heartbeatdatabase.h"
#include "storage/journalscope.h"
#include "storage/statisticsdatabase.h"
#include "storage/systemlogdatabase.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QDir>
#include <QList>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace {

const QString russianLocale = QStringLiteral("ru_RU");
const QString englishLocale = QStringLiteral("en_GB");

// A change the store refused, or one refused because the controller's records could not
// be read at start: the item is not applied.
Model::Result storeRefusedResult()
{
    return Model::Result::makeError(
            QStringLiteral("storage_error"),
            QCoreApplication::translate("BackendState", "Не удалось сохранить изменения"), {});
}

// The records could not be read at start: they are still stored, so a change is not
// answered as if they did not exist.
Model::Result storeUnreadResult()
{
    return Model::Result::makeError(
            QStringLiteral("storage_error"),
            QCoreApplication::translate("BackendState",
                                        "Сохранённые записи не удалось прочитать при запуске: "
                                        "изменения отклонены"),
            {});
}

// The result of one item: `done` or `notFound` as the controller answered, else the
// refusal.
Model::Result outcomeResult(ChangeResult outcome, const Model::Result &done,
                            const Model::Result &notFound)
{
    switch (outcome) {
    case ChangeResult::Done:
        return done;
    case ChangeResult::NotFound:
        return notFound;
    case ChangeResult::Invalid:
    case ChangeResult::Refused:
        break;
    }
    return storeRefusedResult();
}

// The results of a list the controller answered with one outcome per record, in order;
// `notFound` is a result or a function of the record.
template<typename Record, typename Done, typename NotFound>
std::vector<Model::Result> outcomeResults(const std::vector<Record> &records,
                                          const std::vector<ChangeResult> &outcomes, Done done,
                                          NotFound notFound)
{
    std::vector<Model::Result> results;
    results.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record &record = records[i];
        Model::Result missing;
        if constexpr (std::is_invocable_v<NotFound, const Record &>)
            missing = notFound(record);
        else
            missing = notFound;
        results.push_back(outcomeResult(outcomes.at(i), done(record), missing));
    }
    return results;
}

Model::Result addedResult(const QUuid &uid)
{
    return uid.isNull() ? storeRefusedResult() : Model::Result::added(uid);
}

// Records whose numbers did not fit their fields were read with 0 in their place: applying
// them would put values nobody chose into service.
std::optional<Model::Result> unfitValuesResult(const QStringList &unfitValues, const char *code)
{
    if (unfitValues.isEmpty())
        return std::nullopt;
    return Model::Result::makeError(
            QString::fromLatin1(code),
            QCoreApplication::translate("BackendState",
                                        "Настройки не сохранены: недопустимые значения [%1]")
                    .arg(unfitValues.join(QLatin1String(", "))),
            {});
}

template<typename Record>
std::vector<QUuid> uidsOf(const std::vector<Record> &records)
{
    std::vector<QUuid> uids;
    uids.reserve(records.size());
    for (const Record &record : records)
        uids.push_back(record.uid);
    return uids;
}

std::shared_ptr<HostPortFactory> hostPortsOr(const std::shared_ptr<HostPortFactory> &given)
{
    return given ? given : std::make_shared<SystemHostPortFactory>();
}

} // namespace

BackendState::DevicesSite::DevicesSite(SettingsController &settings, ZonesController &zones)
    : m_settings(settings)
    , m_zones(zones)
{
    connect(&zones, &ZonesController::zonesRemoved, this, &EndDevicesSite::zonesRemoved);
}

Model::Settings BackendState::DevicesSite::radioSettings() const
{
    return m_settings.settings();
}

bool BackendState::DevicesSite::storeRadioSettings(const Model::Settings &settings)
{
    return m_settings.setSettings(settings) == ChangeResult::Done;
}

std::optional<QSet<QUuid>> BackendState::DevicesSite::zoneUids() const
{
    if (!m_zones.isLoaded())
        return std::nullopt;
    const QList<QUuid> uids = m_zones.zones().keys();
    return QSet<QUuid>(uids.begin(), uids.end());
}

BackendState::BackendState(BackendManager &root, HeartbeatDatabase &heartbeat,
                           StatisticsDatabase &statistics, SystemLogDatabase &journal,
                           const QString &backendFolder, const QString &dbFolder, QObject *parent,
                           const BackendServices &services)
    : QObject(parent)
    , m_legacy(backendFolder)
    , m_storage(backendFolder)
    , m_root(root)
    , m_heartbeat(heartbeat)
    , m_statistics(statistics)
    , m_journal(journal)
    , m_backendFolder(backendFolder)
    , m_dbFolder(dbFolder)
    , m_processes(services.commands)
    , m_hostPorts(hostPortsOr(services.hostPorts))
    , m_settings(m_storage, journal)
    , m_shopParts(m_storage, journal)
    , m_zones(m_shopParts, m_storage, journal, root)
    , m_buttons(m_shopParts, nullptr, m_storage, journal)
    , m_indicators(m_shopParts, m_storage, journal)
    , m_statisticsCollector(&m_zones, &statistics, nullptr, root.clock())
    , m_rs485Ports(nullptr, root.clock())
    , m_devicesSite(m_settings, m_zones)
    , m_faults(root, QDir(dbFolder), heartbeat, nullptr, root.clock())
    , m_endDevices(journal, m_storage, &m_statisticsCollector, m_faults, m_devicesSite,
                   &m_rs485Ports, m_hostPorts.get())
    , m_actions(services.actions ? services.actions(*this, m_endDevices, m_zones, m_buttons,
                                                    m_indicators, journal)
                                 : nullptr)
    , m_schedules(m_zones, m_actions.get(), m_storage.dbManager(), journal, nullptr, root.clock())
    , m_timedate(m_processes)
    , m_imageItems(m_shopParts, m_storage, journal, backendFolder)
    , m_view3DItems(m_shopParts, m_zones, journal, backendFolder)
    , m_cameraPoints(m_shopParts, m_zones, m_view3DItems, m_view3DItems.dbManager(), journal)
    , m_powerOn(QDir(dbFolder), &statistics, &m_endDevices, journal, root.threadPool(), nullptr,
                root.clock())
    , m_modbus(services.modbus ? services.modbus(*this, statistics, *m_storage.dbManager(), journal)
                               : nullptr)
    , m_bacnet(services.bacnet ? services.bacnet(*this, statistics, *m_storage.dbManager(), journal)
                               : nullptr)
    , m_planSnapshots(this, root.clock())
{
    m_buttons.setActionsService(m_actions.get());
    m_statisticsCollector.followDevices(m_endDevices);
    m_view3DItems.followButtons(m_buttons);
    m_cameraPoints.followButtons(m_buttons);
    m_cameraPoints.followIndicators(m_indicators);
    connect(&m_endDevices, &DevicesControllerBase::deviceTypesChanged, this,
            &BackendState::deviceTypesChanged);
}

BackendState::~BackendState()
{
    // The members go before the QObject base that would drop these connections: a
    // controller that reports a change while it is torn down must not reach the emit
    // methods, which read controllers already gone.
    qDeleteAll(findChildren<SignalRelay *>(Qt::FindDirectChildrenOnly));
    const QObject *senders[] = {&m_settings, &m_shopParts, &m_zones, &m_buttons,
                                &m_indicators, &m_imageItems, &m_endDevices,
                                &m_endDevices.hostDevices(), &m_schedules, &m_view3DItems,
                                &m_powerOn, &m_cameraPoints};
    for (const QObject *sender : senders)
        QObject::disconnect(sender, nullptr, this, nullptr);
    // The buttons controller outlives the action engine it presses through.
    m_buttons.setActionsService(nullptr);
}

QString BackendState::translate(const QString &locale, const char *context,
                                const char *sourceText) const
{
    return m_root.translate(locale, context, sourceText, nullptr, -1);
}

bool BackendState::loadControllers(const ConfigurationDatabase::LegacyConfiguration &legacy)
{
    const Model::Shop shop = legacy.shop.value_or(Model::Shop());
    // Every controller loads whatever the others did: each one's failure is its own.
    std::vector<const char *> unread;
    const auto loadedAs = [&unread](bool ok, const char *records) {
        if (!ok)
            unread.push_back(records);
        return ok;
    };
    bool loaded = loadedAs(m_settings.load(legacy.settings),
                           QT_TRANSLATE_NOOP("BackendState", "настройки"));
    loaded = loadedAs(m_shopParts.load(shop.parts),
                      QT_TRANSLATE_NOOP("BackendState", "участки плана"))
             && loaded;
    loaded = loadedAs(m_zones.load(shop.zones), QT_TRANSLATE_NOOP("BackendState", "зоны"))
             && loaded;
    loaded = loadedAs(m_buttons.load(shop.buttons), QT_TRANSLATE_NOOP("BackendState", "кнопки"))
             && loaded;
    loaded = loadedAs(m_indicators.load(shop.indicators),
                      QT_TRANSLATE_NOOP("BackendState", "индикаторы"))
             && loaded;
    m_faults.initialize();
    loaded = loadedAs(m_endDevices.load(shop.devices),
                      QT_TRANSLATE_NOOP("BackendState", "устройства"))
             && loaded;
    if (m_actions) {
        m_actions->loadBlueprints();
        // No legacy record is a blueprint: a table left unread is said, but is no failed
        // hand-over.
        loadedAs(m_actions->blueprintsLoaded(),
                 QT_TRANSLATE_NOOP("BackendState", "схемы сценариев"));
    }
    loaded = loadedAs(m_schedules.load(shop.scheduleDays),
                      QT_TRANSLATE_NOOP("BackendState", "расписания"))
             && loaded;
    // A legacy picture left in place keeps the hand-over's documents aside while the stored
    // items load and take changes: only a failed load refuses them.
    const bool imagesHandedOver = m_imageItems.load(shop.imageItems, m_legacy.hasDocumentsAside());
    loaded = loadedAs(m_imageItems.isLoaded(), QT_TRANSLATE_NOOP("BackendState", "изображения"))
             && imagesHandedOver && loaded;
    // A server that shows nothing of what it holds must say why, where the operator looks,
    // in the language the operator reads the journal in.
    if (!unread.empty()) {
        const QString kinds = m_journal.localizedParameter([this, &unread](const QString &locale) {
            QStringList names;
            for (const char *records : unread)
                names.append(m_journal.translate(locale, "BackendState", records));
            return names.join(QStringLiteral(", "));
        });
        m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP(
                                    "SystemMessage",
                                    "Сохранённые записи не удалось прочитать [%1]: изменения в "
                                    "них отклоняются")),
                            {kinds, SystemLogDatabase::localizedMark()}, JournalScope::everyone());
    }
    m_view3DItems.load();
    m_cameraPoints.load();
    m_powerOn.load();
    if (m_modbus)
        m_modbus->load(); // says itself why a map is not served
    if (m_bacnet)
        m_bacnet->load();
    return loaded;
}

void BackendState::init()
{
    bool handedOver = false;
    m_legacy.handOver(
            [this, &handedOver](const ConfigurationDatabase::LegacyConfiguration &legacy) {
                handedOver = true;
                return loadControllers(legacy);
            },
            &m_journal);
    if (!handedOver)
        loadControllers({});

    connectControllers();

    emitSettingsChanged();
    emitActionNodesChanged();
    emitShopPartsChanged();
    emitZonesChanged();
    emitButtonsChanged();
    emitButtonStatesChanged();
    emitIndicatorsChanged();
    emitImageItemsChanged();
    emitView3DItemsChanged();
    emitView3DCameraPointsChanged();
    emitDevicesChanged();
    emitBlueprintsChanged();
    emitSchedulesChanged();
    emitPowerOnStatisticsChanged();
    emitRouterDevicesChanged();
    emitActiveActionsChanged();
}

void BackendState::connectControllers()
{
    connect(&m_settings, &SettingsController::settingsChanged, this,
            &BackendState::emitSettingsChanged);
    connect(&m_shopParts, &ShopPartsController::partsAdded, this,
            &BackendState::emitShopPartsChanged);
    connect(&m_shopParts, &ShopPartsController::partsChanged, this,
            &BackendState::emitShopPartsChanged);
    connect(&m_shopParts, &ShopPartsController::partsRemoved, this,
            &BackendState::emitShopPartsChanged);
    const auto paced = [this](int kind) { return [this, kind] { m_planSnapshots.changed(kind); }; };
    connect(&m_zones, &ZonesController::zonesAdded, this, paced(m_zonesKind));
    connect(&m_zones, &ZonesController::zonesChanged, this, paced(m_zonesKind));
    connect(&m_zones, &ZonesController::zonesRemoved, this, paced(m_zonesKind));
    connect(&m_zones, &ZonesController::zoneStatesChanged, this,
            &BackendState::emitZoneStatesChanged);
    connect(&m_buttons, &ButtonsController::buttonsUpdated, this, paced(m_buttonsKind));
    connect(&m_buttons, &ButtonsController::buttonStatesUpdated, this,
            &BackendState::emitButtonStatesChanged);
    connect(&m_indicators, &IndicatorsController::indicatorsUpdated, this,
            paced(m_indicatorsKind));
    connect(&m_indicators, &IndicatorsController::indicatorStateChanged, this,
            &BackendState::emitIndicatorStatesChanged);
    connect(&m_imageItems, &ImageItemsController::imageItemsUpdated, this,
            paced(m_imageItemsKind));
    connect(&m_endDevices, &DevicesControllerBase::devicesUpdated, this,
            &BackendState::emitDevicesChanged);
    connect(&m_schedules, &ScheduleController::schedulesUpdated, this,
            &BackendState::emitSchedulesChanged);
    connect(&m_view3DItems, &View3DItemsController::itemsUpdated, this,
            paced(m_view3DItemsKind));
    connect(&m_powerOn, &PowerOnStatisticsController::powerOnStatisticsChanged, this,
            &BackendState::emitPowerOnStatisticsChanged);
    connect(&m_cameraPoints, &View3DCameraPointsController::cameraPointsChanged, this,
            &BackendState::emitView3DCameraPointsChanged);
    connect(&m_endDevices.hostDevices(), &DevicesControllerBase::devicesUpdated, this,
            &BackendState::emitRouterDevicesChanged);
    if (m_actions) {
        // The engine sits above this library: its signal is found by name.
        auto *relay = new SignalRelay([this] { emitActiveActionsChanged(); }, this);
        if (!relay->follow(m_actions->object(), "activeActionsUpdated()"))
            qWarning() << "The action engine reports no changes of its running instances";
    }
}

void BackendState::emitSettingsChanged()
{
    flushPlanSnapshots();
    emit settingsChanged(m_settings.settings());
}

void BackendState::emitShopPartsChanged()
{
    flushPlanSnapshots();
    emit shopPartsChanged(m_shopParts.parts());
}

void BackendState::emitZonesChanged()
{
    emit zonesChanged(m_zones.zones());
}

void BackendState::emitZoneStatesChanged()
{
    emit zoneStatesChanged(m_zones.zoneStates());
}

void BackendState::emitButtonsChanged()
{
    emit buttonsChanged(m_buttons.buttons());
}

void BackendState::emitButtonStatesChanged()
{
    emit buttonStatesChanged(m_buttons.buttonStates());
}

void BackendState::emitIndicatorsChanged()
{
    emit indicatorsChanged(m_indicators.indicators());
}

void BackendState::emitIndicatorStatesChanged()
{
    emit indicatorStatesChanged(m_indicators.indicatorStates());
}

void BackendState::emitImageItemsChanged()
{
    emit imageItemsChanged(m_imageItems.imageItems());
}

void BackendState::emitDevicesChanged()
{
    flushPlanSnapshots();
    emit devicesChanged(m_endDevices.deviceDescriptors());
}

void BackendState::emitSchedulesChanged()
{
    flushPlanSnapshots();
    emit schedulesChanged(m_schedules.schedules());
}

void BackendState::emitView3DItemsChanged()
{
    emit view3DItemsChanged(m_view3DItems.bundle());
}

void BackendState::emitPowerOnStatisticsChanged()
{
    flushPlanSnapshots();
    emit powerOnStatisticsChanged(m_powerOn.powerOnStatistics());
}

void BackendState::emitView3DCameraPointsChanged()
{
    flushPlanSnapshots();
    emit view3DCameraPointsChanged(m_cameraPoints.cameraPoints());
}

void BackendState::emitRouterDevicesChanged()
{
    flushPlanSnapshots();
    emit routerDevicesChanged(m_endDevices.hostDevices().deviceDescriptors());
}

void BackendState::emitActiveActionsChanged()
{
    flushPlanSnapshots();
    emit activeActionsChanged(m_actions ? m_actions->activeActions()
                                        : std::vector<Model::ActiveAction>());
}

void BackendState::emitBlueprintsChanged()
{
    flushPlanSnapshots();
    for (const QString &locale : {russianLocale, englishLocale})
        emit blueprintsChanged(blueprints(locale), locale);
}

void BackendState::emitActionNodesChanged()
{
    flushPlanSnapshots();
    for (const QString &locale : {russianLocale, englishLocale})
        emit actionNodesChanged(actionNodes(locale), locale);
}

void BackendState::flushPlanSnapshots()
{
    // The blueprint operations emit from the threads that call them; their snapshots reach
    // the listeners through this thread's loop, and hold no plan records.
    if (QThread::currentThread() == thread())
        m_planSnapshots.flush();
}

QHash<QUuid, Model::ActionBlueprint> BackendState::blueprints(const QString &locale) const
{
    return m_actions ? m_actions->blueprints(locale) : QHash<QUuid, Model::ActionBlueprint>();
}

std::vector<Model::NodeDescription> BackendState::actionNodes(const QString &locale) const
{
    return m_actions ? m_actions->nodeDescriptions(locale) : std::vector<Model::NodeDescription>();
}

QStringList BackendState::availableComPorts() const
{
    return availableSerialPortIds();
}

Model::Shop BackendState::shop() const
{
    Model::Shop shop;
    shop.buttons = m_buttons.buttons();
    shop.parts = m_shopParts.parts();
    shop.zones = m_zones.zones();
    shop.devices = m_endDevices.deviceDescriptors();
    for (const Model::ScheduleDay &day : m_schedules.schedules())
        shop.scheduleDays.insert(day.uid, day);
    shop.indicators = m_indicators.indicators();
    return shop;
}

namespace {

// Parts of the instance that were left out when it was built (tests of the state alone,
// an installation without a Modbus or BACnet server) refuse their changes.
Model::Result unavailableResult(const char *code)
{
    return Model::Result::makeError(
            QString::fromLatin1(code),
            QCoreApplication::translate("BackendState", "Служба недоступна на этом сервере"), {});
}

template<typename Record, typename Act>
std::vector<Model::Result> eachItem(const std::vector<Record> &records, Act act)
{
    std::vector<Model::Result> results;
    results.reserve(records.size());
    for (const Record &record : records)
        results.push_back(act(record));
    return results;
}

// The removals whose controller takes the whole list at once: the uids the table does not
// hold get `notFound`, the others `deleted` when the controller removed them.
template<typename Record, typename Known, typename NotFound>
std::vector<Model::Result> removeListed(const std::vector<Record> &records, const Known &known,
                                        bool removed, NotFound notFound)
{
    return eachItem(records, [&](const Record &record) {
        if (!known.contains(record.uid))
            return notFound(record);
        return removed ? Model::Result::deleted(record.uid) : storeRefusedResult();
    });
}

} // namespace

std::vector<Model::Result> BackendState::apiAddShopParts(const std::vector<Model::ShopPart> &parts)
{
    return eachItem(parts, [&](const Model::ShopPart &part) {
        if (!m_shopParts.isLoaded())
            return storeUnreadResult();
        return addedResult(m_shopParts.addParts(part));
    });
}

std::vector<Model::Result> BackendState::apiChangeShopParts(
        const std::vector<Model::ShopPart> &parts)
{
    return eachItem(parts, [&](const Model::ShopPart &part) {
        if (!m_shopParts.isLoaded())
            return storeUnreadResult();
        return outcomeResult(m_shopParts.changeParts(part), Model::Result::changed(part.uid),
                             Model::Result::makeError(Model::ResultError::ShopPartNotFound,
                                                      {part.uid.toString()}));
    });
}

std::vector<Model::Result> BackendState::apiRemoveShopParts(
        const std::vector<Model::ShopPart> &parts)
{
    return eachItem(parts, [&](const Model::ShopPart &part) {
        if (!m_shopParts.isLoaded())
            return storeUnreadResult();
        return outcomeResult(m_shopParts.removeParts(part.uid), Model::Result::deleted(part.uid),
                             Model::Result::makeError(Model::ResultError::ShopPartToRemoveNotFound,
                                                      {part.uid.toString()}));
    });
}

namespace {

Model::Result zoneNotFoundResult(const Model::Zone &zone)
{
    return Model::Result::makeError(Model::ResultError::ZoneNotFound,
                                    {zone.name, zone.uid.toString()});
}

Model::Result buttonNotFoundResult(const QUuid &uid)
{
    return Model::Result::makeError(Model::ResultError::ButtonNotFound, {uid.toString()});
}

Model::Result indicatorNotFoundResult(const Model::Indicator &indicator)
{
    return Model::Result::makeError(Model::ResultError::IndicatorNotFound,
                                    {indicator.label, indicator.uid.toString()});
}

// A change replaces the record as a whole: one put on a plan part that does not exist (or
// sent without its part, which reads as none) would be answered as changed, shown on no
// plan and removed with all it holds by the next clean-up. It is refused as its addition
// is; a record that does not exist is answered as unknown first.
std::optional<Model::Result> missingPartOfChange(const ShopPartsController &parts, bool exists,
                                                 const QUuid &part, Model::ResultError error)
{
    if (!exists || parts.contains(part))
        return std::nullopt;
    return Model::Result::makeError(error, {part.toString()});
}

// A record that names other records keeps naming the same kinds of thing after a change:
// the zones, buttons, camera points, models and materials it names are there, or the
// server would answer the change as made and its next clean-up would drop the reference
// (journalling a removal nobody made) or the model or material the stored record held.
// A change keeps what the stored record already names, dangling or not: the server leaves
// some references so itself until a later clean-up (a point whose parent lay on a removed
// part keeps it until points are next removed), and the record stays editable.
template<typename Value>
std::optional<Value> firstNewMissing(const QList<Value> &named, const QList<Value> &kept,
                                     const std::function<bool(const Value &)> &exists)
{
    for (const Value &value : named) {
        if (!kept.contains(value) && !exists(value))
            return value;
    }
    return std::nullopt;
}

template<typename Entries, typename Project>
QList<QUuid> uidsIn(const Entries &entries, Project project)
{
    QList<QUuid> uids;
    for (const auto &entry : entries)
        uids.append(project(entry));
    return uids;
}

QList<QUuid> uidsIn(const std::vector<QUuid> &uids)
{
    return QList<QUuid>(uids.cbegin(), uids.cend());
}

// The refusal of a reference to `named` under `attribute`; a table that could not be read
// says nothing about what exists, and refuses as the store's.
Model::Result missingReferenceResult(Model::ResultError error, const QString &attribute,
                                     const QString &named, bool loaded)
{
    if (!loaded)
        return storeUnreadResult();
    return Model::Result::makeError(error, {attribute, named});
}

// The uids one attribute of a record names, and how to tell whether each exists; `kept`
// are those the stored record names (none for an addition).
struct ReferenceCheck
{
    Model::ResultError error;
    QString attribute;
    QList<QUuid> named;
    QList<QUuid> kept;
    std::function<bool(const QUuid &)> exists;
    bool loaded = true;
};

// The refusal of the first new reference of the checks, in their order, that names nothing.
std::optional<Model::Result> firstMissingReference(const std::vector<ReferenceCheck> &checks)
{
    for (const ReferenceCheck &check : checks) {
        if (const auto missing = firstNewMissing(check.named, check.kept, check.exists))
            return missingReferenceResult(check.error, check.attribute, missing->toString(),
                                          check.loaded);
    }
    return std::nullopt;
}

// A single reference that is the null uid names none, which it may.
QList<QUuid> unlessNull(const QUuid &uid)
{
    return uid.isNull() ? QList<QUuid>() : QList<QUuid>{uid};
}

// The zones a record names under `attribute`.
ReferenceCheck zoneCheck(const QString &attribute, const QList<QUuid> &named,
                         const QList<QUuid> &kept, const ZonesController &zones)
{
    return {Model::ResultError::ReferencedZoneMissing,
            attribute,
            named,
            kept,
            [&zones](const QUuid &uid) { return zones.contains(uid); },
            zones.isLoaded()};
}

// The buttons a record names under `attribute`.
ReferenceCheck buttonCheck(const QString &attribute, const QList<QUuid> &named,
                           const QList<QUuid> &kept, const ButtonsController &buttons)
{
    return {Model::ResultError::ReferencedButtonMissing,
            attribute,
            named,
            kept,
            [&buttons](const QUuid &uid) { return buttons.contains(uid); },
            buttons.isLoaded()};
}

// The devices a record names under `attribute`: end devices and gateways alike.
ReferenceCheck deviceCheck(const QString &attribute, const QList<QUuid> &named,
                           const QList<QUuid> &kept, EndDevicesController &devices)
{
    return {Model::ResultError::ReferencedDeviceMissing, attribute, named, kept,
            [&devices](const QUuid &uid) {
                return devices.isConfigured(uid) || devices.hostDevices().isConfigured(uid);
            }};
}

// The parent camera, the zones a point shows and its overlays and opacities: each is dropped
// by the camera points' own clean-up once what it names is gone.
std::optional<Model::Result> missingOfCameraPoint(
        const Model::View3DCameraPoint &point, const Model::View3DCameraPoint &stored,
        const QHash<QUuid, Model::View3DCameraPoint> &points, const ZonesController &zones,
        const ButtonsController &buttons, const IndicatorsController &indicators,
        const View3DItemsController &items)
{
    QSet<QUuid> itemUids;
    for (const Model::View3DItem &item : items.bundle().items)
        itemUids.insert(item.uid);
    const auto overlay = [](const auto &entry) { return entry.uid; };
    return firstMissingReference(
            {{Model::ResultError::ReferencedCameraPointMissing, QStringLiteral("parent_camera_uid"),
              unlessNull(point.parentCameraUid), unlessNull(stored.parentCameraUid),
              [&points](const QUuid &uid) { return points.contains(uid); }},
             zoneCheck(QStringLiteral("zones"), uidsIn(point.zones), uidsIn(stored.zones), zones),
             {Model::ResultError::ReferencedIndicatorMissing, QStringLiteral("indicators"),
              uidsIn(point.indicators, overlay), uidsIn(stored.indicators, overlay),
              [&indicators](const QUuid &uid) { return indicators.contains(uid); },
              indicators.isLoaded()},
             buttonCheck(QStringLiteral("buttons"), uidsIn(point.buttons, overlay),
                         uidsIn(stored.buttons, overlay), buttons),
             {Model::ResultError::ReferencedView3DItemMissing, QStringLiteral("opacity_overrides"),
              uidsIn(point.opacityOverrides, overlay), uidsIn(stored.opacityOverrides, overlay),
              [&itemUids](const QUuid &uid) { return itemUids.contains(uid); }, items.isLoaded()}});
}

// What an item stands for is cleared by the scene's clean-up once it is gone. Its model and
// materials are the scene's own, judged by the scene's controller under its lock.
std::optional<Model::Result> missingOfView3DItem(const Model::View3DItem &item,
                                                 const Model::View3DItem &stored,
                                                 const ZonesController &zones,
                                                 const ButtonsController &buttons)
{
    using Item = Model::View3DItem;
    const auto proxyOf = [](const Item &record, Item::ProxyType type) {
        return record.proxyType == type ? unlessNull(record.proxyUid) : QList<QUuid>();
    };
    return firstMissingReference(
            {zoneCheck(QStringLiteral("zone_proxy"), proxyOf(item, Item::ProxyZone),
                       proxyOf(stored, Item::ProxyZone), zones),
             buttonCheck(QStringLiteral("button_proxy"), proxyOf(item, Item::ProxyButton),
                         proxyOf(stored, Item::ProxyButton), buttons)});
}

QList<QUuid> sortedUids(const QSet<QUuid> &uids)
{
    QList<QUuid> list(uids.cbegin(), uids.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QList<QUuid> blueprintsOf(const std::vector<Model::ActionBlueprintInstance> &instances)
{
    return uidsIn(instances, [](const Model::ActionBlueprintInstance &instance) {
        return instance.blueprint;
    });
}

// A blueprint that is not there starts nothing: a press or a point that names one would be
// answered as taken and run nothing, unseen. One removed after the record was stored stays
// the record's own, so that the record can still be edited.
ReferenceCheck blueprintCheck(const QString &attribute, const QList<QUuid> &named,
                              const QList<QUuid> &kept, const ActionsService *actions)
{
    return {Model::ResultError::ReferencedBlueprintMissing,
            attribute,
            named,
            kept,
            [actions](const QUuid &uid) {
                return actions && !actions->blueprint(uid).uid.isNull();
            },
            !actions || actions->blueprintsLoaded()};
}

// A press of a 3D item turns the view to the camera point, or to the camera of the zone,
// that its actions name; one that names neither does nothing. An action that names none
// may stand so.
std::optional<Model::Result> missingOfPressActions(const Model::View3DItem &item,
                                                   const Model::View3DItem &stored,
                                                   const View3DCameraPointsController &cameraPoints,
                                                   const ZonesController &zones)
{
    const auto named
            = [](const Model::View3DItem &record, const QString &action, const QString &parameter) {
                  QList<QUuid> uids;
                  for (const Model::View3DItem::PressAction &press : record.pressActions) {
                      const QString uid = press.parameters.value(parameter).toString();
                      if (press.name == action && !uid.isEmpty())
                          uids.append(QUuid::fromString(uid));
                  }
                  return uids;
              };
    const QString camera = QStringLiteral("set_camera");
    const QString zone = QStringLiteral("set_camera_by_zone");
    const QHash<QUuid, Model::View3DCameraPoint> points = cameraPoints.cameraPoints();
    return firstMissingReference(
            {{Model::ResultError::ReferencedCameraPointMissing, QStringLiteral("press_actions"),
              named(item, camera, QStringLiteral("camera")),
              named(stored, camera, QStringLiteral("camera")),
              [&points](const QUuid &uid) { return points.contains(uid); },
              cameraPoints.isLoaded()},
             zoneCheck(QStringLiteral("press_actions"), named(item, zone, QStringLiteral("zone")),
                       named(stored, zone, QStringLiteral("zone")), zones)});
}

// The records a blueprint's exposed values may name by kind.
struct EntityTables
{
    EndDevicesController &devices;
    const ZonesController &zones;
    const ButtonsController &buttons;
    const ShopPartsController &parts;
    const IndicatorsController &indicators;
};

EntityTables entityTables(BackendState &state)
{
    return {state.endDevicesController(), state.zonesController(), state.buttonsController(),
            state.shopPartsController(), state.indicatorsController()};
}

void collectEntities(const Model::TypedValue &value, QList<Model::EntityRef> &into)
{
    if (value.type == Model::TypedValue::Entity)
        into.append(value.toEntity());
    else if (value.type == Model::TypedValue::List)
        for (const Model::TypedValue &element : value.toList())
            collectEntities(element, into);
}

// The uids of `kind` that the values of the instances name, lists walked into.
QList<QUuid> entitiesOf(const std::vector<Model::ActionBlueprintInstance> &instances,
                        Model::EntityKind kind)
{
    QList<Model::EntityRef> entities;
    for (const Model::ActionBlueprintInstance &instance : instances) {
        for (const Model::ExposedPropertyValue &value : instance.properties)
            collectEntities(value.value, entities);
    }
    QList<QUuid> uids;
    for (const Model::EntityRef &entity : entities) {
        if (entity.kind == kind && !entity.uid.isNull())
            uids.append(entity.uid);
    }
    return uids;
}

// A value given to an exposed property that names a record of a kind the Parts name (a device,
// zone, button, plan part or indicator) names one that is there, as the record's own
// references do; the blueprint would act on nothing. A value of no named kind is the
// blueprint's to read, and a null uid names none. One check per kind.
std::vector<ReferenceCheck> entityValueChecks(
        const QString &attribute, const std::vector<Model::ActionBlueprintInstance> &instances,
        const std::vector<Model::ActionBlueprintInstance> &kept, const EntityTables &tables)
{
    using Kind = Model::EntityKind;
    static_assert(int(Kind::Unknown) == 5, "every kind but Unknown has its check here");
    const auto named = [&](Kind kind) { return entitiesOf(instances, kind); };
    const auto held = [&](Kind kind) { return entitiesOf(kept, kind); };
    return {deviceCheck(attribute, named(Kind::Device), held(Kind::Device), tables.devices),
            zoneCheck(attribute, named(Kind::Zone), held(Kind::Zone), tables.zones),
            buttonCheck(attribute, named(Kind::Button), held(Kind::Button), tables.buttons),
            {Model::ResultError::ReferencedPartMissing, attribute, named(Kind::Part),
             held(Kind::Part), [&parts = tables.parts](const QUuid &uid) { return parts.contains(uid); },
             tables.parts.isLoaded()},
            {Model::ResultError::ReferencedIndicatorMissing, attribute, named(Kind::Indicator),
             held(Kind::Indicator),
             [&indicators = tables.indicators](const QUuid &uid) {
                 return indicators.contains(uid);
             },
             tables.indicators.isLoaded()}};
}

std::vector<Model::ActionBlueprintInstance> pointActions(const Model::ScheduleDay &day)
{
    std::vector<Model::ActionBlueprintInstance> actions;
    for (const Model::ScheduleDayPoint &point : day.points)
        actions.insert(actions.end(), point.actions.begin(), point.actions.end());
    return actions;
}

// A day's zones are dropped by the schedules' clean-up once they are gone; its points run
// the blueprints they name on the day's zones (the zones of a point's instances are not
// read), with the values they give them.
std::optional<Model::Result> missingOfScheduleDay(const Model::ScheduleDay &day,
                                                  const Model::ScheduleDay &stored,
                                                  const EntityTables &tables,
                                                  const ActionsService *actions)
{
    const QString points = QStringLiteral("points");
    std::vector<ReferenceCheck> checks{
            zoneCheck(QStringLiteral("zones"), sortedUids(day.zones), sortedUids(stored.zones),
                      tables.zones),
            blueprintCheck(points, blueprintsOf(pointActions(day)),
                           blueprintsOf(pointActions(stored)), actions)};
    for (ReferenceCheck &check :
         entityValueChecks(points, pointActions(day), pointActions(stored), tables))
        checks.push_back(std::move(check));
    return firstMissingReference(checks);
}

// A button runs its blueprints on the zones each names, with the values it gives them.
std::optional<Model::Result> missingOfButton(const Model::Button &button,
                                             const Model::Button &stored,
                                             const EntityTables &tables,
                                             const ActionsService *actions)
{
    const auto zonesOf = [](const Model::Button &record) {
        QList<QUuid> uids;
        for (const Model::ActionBlueprintInstance &instance : record.blueprints)
            uids += sortedUids(instance.zones);
        return uids;
    };
    const QString blueprints = QStringLiteral("blueprints");
    std::vector<ReferenceCheck> checks{
            blueprintCheck(blueprints, blueprintsOf(button.blueprints),
                           blueprintsOf(stored.blueprints), actions),
            zoneCheck(blueprints, zonesOf(button), zonesOf(stored), tables.zones)};
    for (ReferenceCheck &check :
         entityValueChecks(blueprints, button.blueprints, stored.blueprints, tables))
        checks.push_back(std::move(check));
    return firstMissingReference(checks);
}

// A blueprint's exposed properties hold the values its instances start from.
Model::ActionBlueprintInstance exposedValues(const Model::ActionBlueprint &record)
{
    return Model::ActionBlueprintInstance(record.uid, record.exposedProperties(), {});
}

// `kept` are the values the references may name as they stand: the stored blueprint's for a
// change.
std::optional<Model::Result> missingEntityOfBlueprint(const Model::ActionBlueprint &blueprint,
                                                      const std::vector<Model::ActionBlueprintInstance> &kept,
                                                      const EntityTables &tables)
{
    return firstMissingReference(
            entityValueChecks(QStringLiteral("nodes"), {exposedValues(blueprint)}, kept, tables));
}

// The values the server's own standard blueprints give: a copy of one is added with them
// (its sample sensor names a device no site holds), as the server serves them itself.
std::vector<Model::ActionBlueprintInstance> standardValues(const ActionsService &actions)
{
    std::vector<Model::ActionBlueprintInstance> values;
    const QHash<QUuid, Model::ActionBlueprint> all = actions.blueprints(DevicesControllerBase::defaultLocale());
    for (const Model::ActionBlueprint &blueprint : all) {
        if (blueprint.system)
            values.push_back(exposedValues(blueprint));
    }
    return values;
}

// A property of a device that a record shows or serves, by the device's uid.
using DeviceProperty = std::pair<QUuid, QString>;

// The refusal of the first property a record names, of a device that is there, that the
// device's type declares no state field for: the record would be answered as taken and show
// or serve nothing. One the stored record names stays, as its other references do; a device
// of a type no registry knows says nothing of its properties.
std::optional<Model::Result> missingDeviceProperty(const QString &attribute,
                                                   const QList<DeviceProperty> &named,
                                                   const QList<DeviceProperty> &kept,
                                                   EndDevicesController &devices)
{
    std::optional<QHash<QUuid, Model::DeviceDescriptor>> endDevices;
    std::optional<QHash<QUuid, Model::DeviceDescriptor>> gateways;
    for (const DeviceProperty &property : named) {
        if (kept.contains(property))
            continue;
        if (!endDevices)
            endDevices = devices.deviceDescriptors();
        const DevicesControllerBase *controller = &devices;
        Model::DeviceDescriptor device = endDevices->value(property.first);
        if (device.uid.isNull()) {
            if (!gateways)
                gateways = devices.hostDevices().deviceDescriptors();
            device = gateways->value(property.first);
            controller = &devices.hostDevices();
        }
        if (device.uid.isNull())
            continue;
        const Model::DeviceTypeInfo type
                = controller->getDeviceTypeInfo(device.url, DevicesControllerBase::defaultLocale());
        if (!Model::DeviceTypeInfo::isKnownType(type))
            continue;
        const bool declared = std::any_of(
                type.state.cbegin(), type.state.cend(),
                [&](const Model::DeviceTypeInfo::Parameter &field) {
                    return field.identificator == property.second;
                });
        if (!declared) {
            return Model::Result::makeError(Model::ResultError::ReferencedDevicePropertyMissing,
                                            {attribute, property.second});
        }
    }
    return std::nullopt;
}

// A value indicator shows a property of the device it names; none may be named.
std::optional<Model::Result> missingOfIndicator(const Model::Indicator &indicator,
                                                const Model::Indicator &stored,
                                                EndDevicesController &devices)
{
    const auto shown = [](const Model::Indicator &record) {
        return record.displayValue ? unlessNull(record.displayValue->device) : QList<QUuid>();
    };
    if (const auto refused = firstMissingReference({deviceCheck(
                QStringLiteral("display_value_device"), shown(indicator), shown(stored), devices)}))
        return refused;
    const auto property = [](const Model::Indicator &record) {
        return record.displayValue && !record.displayValue->device.isNull()
                ? QList<DeviceProperty>{{record.displayValue->device, record.displayValue->property}}
                : QList<DeviceProperty>();
    };
    return missingDeviceProperty(QStringLiteral("display_value_property"), property(indicator),
                                 property(stored), devices);
}

// The blueprints a graph runs through its nested-action nodes.
std::optional<Model::Result> missingNestedBlueprint(
        const Model::ActionBlueprint &blueprint, const Model::ActionBlueprint &stored,
        const std::function<bool(const QUuid &)> &exists, bool loaded)
{
    return firstMissingReference(
            {{Model::ResultError::ReferencedBlueprintMissing, QStringLiteral("nodes"),
              sortedUids(blueprint.nestedBlueprintUids()), sortedUids(stored.nestedBlueprintUids()),
              exists, loaded}});
}

// The result of a record whose change the controller judged: its refusal where it named what
// is not there, else as outcomeResult.
Model::Result recordChangeResult(const RecordChange &change, const Model::Result &done,
                                 const Model::Result &notFound)
{
    if (change.outcome == ChangeResult::Invalid && change.refusal)
        return *change.refusal;
    return outcomeResult(change.outcome, done, notFound);
}

// A request's records that passed the checks made before the controller takes them, at
// their places in the request; the controller judges and writes them together.
template<typename Record>
struct Taken
{
    std::vector<Record> records;
    std::vector<std::size_t> places;
};

Model::Result dayNotFoundResult(const QUuid &uid)
{
    return Model::Result::makeError(Model::ResultError::ScheduleDayNotFound, {uid.toString()});
}

Model::Result blueprintNotFoundResult(const QString &name)
{
    return Model::Result::makeError(Model::ResultError::BlueprintNotFound, {name});
}

// The system flag is the actions controller's: standard blueprints cannot be changed or
// removed, and a user blueprint cannot become one.
Model::Result systemBlueprintResult()
{
    return Model::Result::makeError(
            QStringLiteral("system_blueprint_error"),
            QCoreApplication::translate("BackendState",
                                        "Системный сценарий нельзя изменить или удалить, а "
                                        "пользовательский нельзя сделать системным"),
            {});
}

// While the stored blueprints are not all read, a blueprint missing from the table may be
// one of those still stored, and a refusal is for that reason, not a failed write.
Model::Result blueprintOutcome(ChangeResult outcome, const Model::Result &done,
                               const QString &name, bool loaded)
{
    switch (outcome) {
    case ChangeResult::Done:
        return done;
    case ChangeResult::NotFound:
        return loaded ? blueprintNotFoundResult(name) : storeUnreadResult();
    case ChangeResult::Invalid:
        return systemBlueprintResult();
    case ChangeResult::Refused:
        break;
    }
    return loaded ? storeRefusedResult() : storeUnreadResult();
}

} // namespace

std::vector<Model::Result> BackendState::apiAddZones(const std::vector<Model::Zone> &zones,
                                                     const QString &locale)
{
    return eachItem(zones, [&](const Model::Zone &zone) {
        if (!m_shopParts.isLoaded() || !m_zones.isLoaded())
            return storeUnreadResult();
        if (!m_shopParts.contains(zone.partUid))
            return Model::Result::makeError(Model::ResultError::ZonePartMissing);
        std::optional<Model::Result> refused;
        const QUuid added = m_zones.addZone(zone, locale, &refused);
        return refused ? *refused : addedResult(added);
    });
}

std::vector<Model::Result> BackendState::apiChangeZones(const std::vector<Model::Zone> &zones)
{
    std::vector<Model::Result> results(zones.size());
    Taken<Model::Zone> taken;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const Model::Zone &zone = zones[i];
        if (!m_zones.isLoaded() || !m_shopParts.isLoaded()) {
            results[i] = storeUnreadResult();
            continue;
        }
        if (const auto refused = missingPartOfChange(m_shopParts, m_zones.contains(zone.uid),
                                                     zone.partUid,
                                                     Model::ResultError::ZoneChangePartMissing)) {
            results[i] = *refused;
            continue;
        }
        taken.records.push_back(zone);
        taken.places.push_back(i);
    }
    const std::vector<RecordChange> changes = m_zones.changeZones(taken.records);
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const Model::Zone &zone = taken.records[k];
        results[taken.places[k]] = recordChangeResult(changes[k], Model::Result::changed(zone.uid),
                                                      zoneNotFoundResult(zone));
    }
    return results;
}

std::vector<Model::Result> BackendState::apiRemoveZones(const std::vector<Model::Zone> &zones)
{
    return eachItem(zones, [&](const Model::Zone &zone) {
        if (!m_zones.isLoaded())
            return storeUnreadResult();
        return outcomeResult(m_zones.removeZones(zone.uid), Model::Result::deleted(zone.uid),
                             zoneNotFoundResult(zone));
    });
}

std::vector<Model::Result> BackendState::apiAddButtons(const std::vector<Model::Button> &buttons)
{
    return eachItem(buttons, [&](const Model::Button &button) {
        if (!m_shopParts.isLoaded())
            return storeUnreadResult();
        if (!m_shopParts.contains(button.partUid))
            return Model::Result::makeError(Model::ResultError::ButtonPartMissing);
        if (const auto refused = missingOfButton(button, Model::Button(), entityTables(*this), m_actions.get()))
            return *refused;
        return addedResult(m_buttons.addButtons(button));
    });
}

std::vector<Model::Result> BackendState::apiChangeButtons(const std::vector<Model::Button> &buttons)
{
    return eachItem(buttons, [&](const Model::Button &button) {
        if (!m_buttons.isLoaded() || !m_shopParts.isLoaded())
            return storeUnreadResult();
        if (const auto refused = missingPartOfChange(
                    m_shopParts, m_buttons.contains(button.uid), button.partUid,
                    Model::ResultError::ButtonChangePartMissing))
            return *refused;
        const QHash<QUuid, Model::Button> stored = m_buttons.buttons();
        if (const auto found = stored.constFind(button.uid); found != stored.cend()) {
            if (const auto refused = missingOfButton(button, *found, entityTables(*this), m_actions.get()))
                return *refused;
        }
        return outcomeResult(m_buttons.changeButtons(button), Model::Result::changed(button.uid),
                             buttonNotFoundResult(button.uid));
    });
}

std::vector<Model::Result> BackendState::apiRemoveButtons(const std::vector<Model::Button> &buttons)
{
    return eachItem(buttons, [&](const Model::Button &button) {
        if (!m_buttons.isLoaded())
            return storeUnreadResult();
        return outcomeResult(m_buttons.removeButtons(button.uid), Model::Result::deleted(button.uid),
                             buttonNotFoundResult(button.uid));
    });
}

std::vector<Model::Result> BackendState::apiChangeButtonStates(
        const std::vector<Model::ButtonState> &states)
{
    const QHash<QUuid, Model::Button> known = m_buttons.buttons();
    std::vector<Model::Result> results = eachItem(states, [&](const Model::ButtonState &state) {
        return known.contains(state.uid) ? Model::Result::changed(state.uid)
                                         : buttonNotFoundResult(state.uid);
    });
    m_buttons.changeButtonPressStates(states);
    return results;
}

std::vector<Model::Result> BackendState::apiAddIndicators(
        const std::vector<Model::Indicator> &indicators)
{
    return eachItem(indicators, [&](const Model::Indicator &indicator) {
        if (!m_shopParts.isLoaded())
            return storeUnreadResult();
        if (!m_shopParts.contains(indicator.partUid))
            return Model::Result::makeError(Model::ResultError::IndicatorPartMissing);
        if (const auto refused = missingOfIndicator(indicator, Model::Indicator(), m_endDevices))
            return *refused;
        return addedResult(m_indicators.addIndicators(indicator));
    });
}

std::vector<Model::Result> BackendState::apiChangeIndicators(
        const std::vector<Model::Indicator> &indicators)
{
    return eachItem(indicators, [&](const Model::Indicator &indicator) {
        if (!m_indicators.isLoaded() || !m_shopParts.isLoaded())
            return storeUnreadResult();
        if (const auto refused = missingPartOfChange(
                    m_shopParts, m_indicators.contains(indicator.uid), indicator.partUid,
                    Model::ResultError::IndicatorChangePartMissing))
            return *refused;
        const QHash<QUuid, Model::Indicator> stored = m_indicators.indicators();
        if (const auto found = stored.constFind(indicator.uid); found != stored.cend()) {
            if (const auto refused = missingOfIndicator(indicator, *found, m_endDevices))
                return *refused;
        }
        return outcomeResult(m_indicators.changeIndicators(indicator),
                             Model::Result::changed(indicator.uid),
                             indicatorNotFoundResult(indicator));
    });
}

std::vector<Model::Result> BackendState::apiRemoveIndicators(
        const std::vector<Model::Indicator> &indicators)
{
    return eachItem(indicators, [&](const Model::Indicator &indicator) {
        if (!m_indicators.isLoaded())
            return storeUnreadResult();
        return outcomeResult(m_indicators.removeIndicators(indicator.uid),
                             Model::Result::deleted(indicator.uid),
                             indicatorNotFoundResult(indicator));
    });
}

std::vector<Model::Result> BackendState::apiAddScheduleDays(
        const std::vector<Model::ScheduleDay> &days)
{
    return eachItem(days, [&](const Model::ScheduleDay &day) {
        if (const auto refused
            = missingOfScheduleDay(day, Model::ScheduleDay(), entityTables(*this), m_actions.get()))
            return *refused;
        return addedResult(m_schedules.add(day));
    });
}

std::vector<Model::Result> BackendState::apiChangeScheduleDays(
        const std::vector<Model::ScheduleDay> &days)
{
    return eachItem(days, [&](const Model::ScheduleDay &day) {
        if (!m_schedules.isLoaded())
            return storeUnreadResult();
        const std::vector<Model::ScheduleDay> stored = m_schedules.schedules();
        const auto found = std::find_if(stored.cbegin(), stored.cend(),
                                        [&day](const Model::ScheduleDay &held) {
                                            return held.uid == day.uid;
                                        });
        if (found != stored.cend()) {
            if (const auto refused = missingOfScheduleDay(day, *found, entityTables(*this), m_actions.get()))
                return *refused;
        }
        return outcomeResult(m_schedules.change(day), Model::Result::changed(day.uid),
                             dayNotFoundResult(day.uid));
    });
}

std::vector<Model::Result> BackendState::apiRemoveScheduleDays(
        const std::vector<Model::ScheduleDay> &days)
{
    return eachItem(days, [&](const Model::ScheduleDay &day) {
        if (!m_schedules.isLoaded())
            return storeUnreadResult();
        return outcomeResult(m_schedules.remove(day.uid), Model::Result::deleted(day.uid),
                             dayNotFoundResult(day.uid));
    });
}

std::vector<Model::Result> BackendState::apiAddImageItems(const std::vector<Model::ImageItem> &items)
{
    return eachItem(items, [&](const Model::ImageItem &item) {
        if (!m_shopParts.isLoaded())
            return storeUnreadResult();
        if (!m_shopParts.contains(item.partUid))
            return Model::Result::makeError(Model::ResultError::ImageItemPartMissing);
        const QUuid uid = m_imageItems.addImageItem(item);
        if (uid.isNull())
            return Model::Result::makeError(Model::ResultError::ImageItemCreationFailed);
        return Model::Result::added(uid);
    });
}

std::vector<Model::Result> BackendState::apiChangeImageItems(
        const std::vector<Model::ImageItem> &items)
{
    return eachItem(items, [&](const Model::ImageItem &item) {
        if (!m_imageItems.isLoaded() || !m_shopParts.isLoaded())
            return storeUnreadResult();
        if (const auto refused = missingPartOfChange(
                    m_shopParts, m_imageItems.imageItem(item.uid).has_value(), item.partUid,
                    Model::ResultError::ImageItemChangePartMissing))
            return *refused;
        return outcomeResult(m_imageItems.changeImageItem(item), Model::Result::changed(item.uid),
                             Model::Result::makeError(Model::ResultError::ImageItemNotFound));
    });
}

std::vector<Model::Result> BackendState::apiRemoveImageItems(
        const std::vector<Model::ImageItem> &items)
{
    if (!m_imageItems.isLoaded())
        return std::vector<Model::Result>(items.size(), storeUnreadResult());
    return outcomeResults(items, m_imageItems.removeImageItems(uidsOf(items)),
                          [](const Model::ImageItem &item) {
                              return Model::Result::deleted(item.uid);
                          },
                          Model::Result::makeError(Model::ResultError::ImageItemNotFound));
}

std::vector<Model::Result> BackendState::apiChangeView3DItems(
        const std::vector<Model::View3DItem> &items)
{
    std::vector<Model::Result> results(items.size());
    Taken<Model::View3DItem> taken;
    const Model::View3DBundle scene = m_view3DItems.bundle();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Model::View3DItem &item = items[i];
        const auto refuse = [&](const Model::Result &refusal) { results[i] = refusal; };
        if (!m_view3DItems.isLoaded() || !m_shopParts.isLoaded()) {
            refuse(storeUnreadResult());
            continue;
        }
        const auto stored = std::find_if(scene.items.cbegin(), scene.items.cend(),
                                         [&item](const Model::View3DItem &held) {
                                             return held.uid == item.uid;
                                         });
        const bool exists = stored != scene.items.cend();
        if (const auto refused = missingPartOfChange(m_shopParts, exists, item.partUid,
                                                     Model::ResultError::View3DItemChangePartMissing)) {
            refuse(*refused);
            continue;
        }
        if (exists) {
            if (const auto refused = missingOfView3DItem(item, *stored, m_zones, m_buttons)) {
                refuse(*refused);
                continue;
            }
            if (const auto refused = missingOfPressActions(item, *stored, m_cameraPoints, m_zones)) {
                refuse(*refused);
                continue;
            }
        }
        taken.records.push_back(item);
        taken.places.push_back(i);
    }
    const std::vector<RecordChange> changes = m_view3DItems.changeItems(taken.records);
    for (std::size_t k = 0; k < changes.size(); ++k) {
        results[taken.places[k]] = recordChangeResult(
                changes[k], Model::Result::changed(taken.records[k].uid),
                Model::Result::makeError(Model::ResultError::View3DItemNotFound));
    }
    return results;
}

std::vector<Model::Result> BackendState::apiAddView3DBundleArchive(const QByteArray &archive,
                                                                   const QUuid &partUid)
{
    // What an imported item's presses name is judged as a change of the item judges it.
    const auto judge = [this](const Model::View3DBundle &bundle) -> std::optional<Model::Result> {
        for (const Model::View3DItem &item : bundle.items) {
            if (auto refused
                = missingOfPressActions(item, Model::View3DItem(), m_cameraPoints, m_zones))
                return refused;
        }
        return std::nullopt;
    };
    std::optional<View3DItemsController::Refusal> refused;
    const std::vector<QUuid> added
            = m_view3DItems.addBundleArchive(archive, partUid, &refused, judge);
    if (refused) {
        if (refused->reason)
            return {*refused->reason};
        return {m_view3DItems.isLoaded() ? storeRefusedResult() : storeUnreadResult()};
    }
    return eachItem(added, [](const QUuid &uid) { return Model::Result::added(uid); });
}

std::vector<Model::Result> BackendState::apiRemoveView3DItems(
        const std::vector<Model::View3DItem> &items)
{
    return outcomeResults(items, m_view3DItems.removeItems(uidsOf(items)),
                          [](const Model::View3DItem &item) {
                              return Model::Result::deleted(item.uid);
                          },
                          Model::Result::makeError(Model::ResultError::View3DItemNotFound));
}

std::vector<Model::Result> BackendState::apiAddView3DCameraPoints(
        const std::vector<Model::View3DCameraPoint> &points)
{
    return eachItem(points, [&](const Model::View3DCameraPoint &point) {
        if (!m_shopParts.contains(point.partUid)) {
            return Model::Result::makeError(Model::ResultError::CameraPointPartMissing,
                                            {point.partUid.toString()});
        }
        if (const auto refused = missingOfCameraPoint(point, Model::View3DCameraPoint(),
                                                      m_cameraPoints.cameraPoints(), m_zones,
                                                      m_buttons, m_indicators, m_view3DItems))
            return *refused;
        const QUuid uid = m_cameraPoints.addCameraPoints(point);
        if (uid.isNull())
            return Model::Result::makeError(Model::ResultError::View3DCameraPointCreationFailed);
        return Model::Result::added(uid);
    });
}

std::vector<Model::Result> BackendState::apiChangeView3DCameraPoints(
        const std::vector<Model::View3DCameraPoint> &points)
{
    return eachItem(points, [&](const Model::View3DCameraPoint &point) {
        if (!m_cameraPoints.isLoaded() || !m_shopParts.isLoaded())
            return storeUnreadResult();
        const QHash<QUuid, Model::View3DCameraPoint> stored = m_cameraPoints.cameraPoints();
        const auto found = stored.constFind(point.uid);
        const bool exists = found != stored.cend();
        if (const auto refused = missingPartOfChange(
                    m_shopParts, exists, point.partUid,
                    Model::ResultError::CameraPointChangePartMissing))
            return *refused;
        if (exists) {
            if (const auto refused = missingOfCameraPoint(point, *found, stored, m_zones,
                                                          m_buttons, m_indicators, m_view3DItems))
                return *refused;
        }
        return outcomeResult(
                m_cameraPoints.changeCameraPoints(point), Model::Result::changed(point.uid),
                Model::Result::makeError(Model::ResultError::View3DCameraPointNotFound));
    });
}

std::vector<Model::Result> BackendState::apiRemoveView3DCameraPoints(
        const std::vector<Model::View3DCameraPoint> &points)
{
    return outcomeResults(points, m_cameraPoints.removeCameraPoints(uidsOf(points)),
                          [](const Model::View3DCameraPoint &point) {
                              return Model::Result::deleted(point.uid);
                          },
                          Model::Result::makeError(Model::ResultError::View3DCameraPointNotFound));
}

namespace {

// The parameter outside its limits, as the caller reads it; nothing when all fit.
std::optional<Model::Result> parameterError(const DevicesControllerBase &controller,
                                            const Model::DeviceDescriptor &device)
{
    const auto violation = controller.parameterViolation(controller.normalizeDescriptor(device));
    if (!violation)
        return std::nullopt;
    return Model::Result::makeError(Model::ResultError::DeviceParameterOutOfRange,
                                    {violation->identificator, violation->allowed});
}

Model::Result deviceChangeResult(const DevicesControllerBase &controller,
                                 const Model::DeviceDescriptor &device,
                                 DevicesControllerBase::ChangeResult outcome,
                                 Model::ResultError notFound)
{
    switch (outcome) {
    case DevicesControllerBase::ChangeResult::Done:
        return Model::Result::changed(device.uid);
    case DevicesControllerBase::ChangeResult::NoDevice:
        return Model::Result::makeError(notFound, {device.uid.toString()});
    case DevicesControllerBase::ChangeResult::ParameterOutOfLimits:
        if (const auto error = parameterError(controller, device))
            return *error;
        break;
    case DevicesControllerBase::ChangeResult::StorageFailed:
        break;
    }
    return storeRefusedResult();
}

void appendAdded(std::vector<Model::Result> &results,
                 const std::vector<std::optional<QUuid>> &added)
{
    for (const std::optional<QUuid> &uid : added)
        results.push_back(uid ? Model::Result::added(*uid) : storeRefusedResult());
}

// Adds the devices that pass `check` and whose parameters fit: the results of the
// refused ones first, then those of the added ones, each in input order.
std::vector<Model::Result> addCheckedDevices(
        DevicesControllerBase &controller, const std::vector<Model::DeviceDescriptor> &devices,
        const std::function<std::optional<Model::Result>(const Model::DeviceDescriptor &)> &check)
{
    std::vector<Model::Result> results;
    std::vector<Model::DeviceDescriptor> accepted;
    for (const Model::DeviceDescriptor &device : devices) {
        std::optional<Model::Result> error = check(device);
        if (!error)
            error = parameterError(controller, device);
        if (error)
            results.push_back(*error);
        else
            accepted.push_back(device);
    }
    if (!accepted.empty())
        appendAdded(results, controller.addDevices(accepted));
    return results;
}

} // namespace

std::vector<Model::Result> BackendState::apiAddDevices(
        const std::vector<Model::DeviceDescriptor> &devices)
{
    return addCheckedDevices(m_endDevices, devices,
                             [this](const Model::DeviceDescriptor &device)
                                     -> std::optional<Model::Result> {
                                 if (m_zones.contains(device.zoneUid))
                                     return std::nullopt;
                                 return Model::Result::makeError(
                                         Model::ResultError::DeviceZoneNotFound,
                                         {device.zoneUid.toString()});
                             });
}

std::vector<Model::Result> BackendState::apiChangeDevices(
        const std::vector<Model::DeviceDescriptor> &devices)
{
    return eachItem(devices, [&](const Model::DeviceDescriptor &device) {
        // As for the plan's records: a device in no zone shows on no plan and is removed by
        // the next clean-up, address, parameters and all.
        if (m_endDevices.isConfigured(device.uid) && !m_zones.contains(device.zoneUid)) {
            return Model::Result::makeError(Model::ResultError::DeviceZoneNotFound,
                                            {device.zoneUid.toString()});
        }
        return deviceChangeResult(m_endDevices, device, m_endDevices.changeDevice(device),
                                  Model::ResultError::DeviceNotFound);
    });
}

std::vector<Model::Result> BackendState::apiRemoveDevices(
        const std::vector<Model::DeviceDescriptor> &devices)
{
    const QHash<QUuid, Model::DeviceDescriptor> known = m_endDevices.deviceDescriptors();
    const bool removed = m_endDevices.removeDevices(uidsOf(devices));
    return removeListed(devices, known, removed, [](const Model::DeviceDescriptor &device) {
        return Model::Result::makeError(Model::ResultError::DeviceNotFound,
                                        {device.uid.toString()});
    });
}

std::vector<Model::Result> BackendState::apiAddRouterDevices(
        const std::vector<Model::DeviceDescriptor> &devices)
{
    return addCheckedDevices(m_endDevices.hostDevices(), devices,
                             [](const Model::DeviceDescriptor &) { return std::nullopt; });
}

std::vector<Model::Result> BackendState::apiChangeRouterDevices(
        const std::vector<Model::DeviceDescriptor> &devices)
{
    return eachItem(devices, [&](const Model::DeviceDescriptor &device) {
        HostDevicesController &gateways = m_endDevices.hostDevices();
        return deviceChangeResult(gateways, device, gateways.changeDevice(device),
                                  Model::ResultError::GatewayNotFound);
    });
}

std::vector<Model::Result> BackendState::apiRemoveRouterDevices(
        const std::vector<Model::DeviceDescriptor> &devices)
{
    HostDevicesController &gateways = m_endDevices.hostDevices();
    const QHash<QUuid, Model::DeviceDescriptor> known = gateways.deviceDescriptors();
    const bool removed = gateways.removeDevices(uidsOf(devices));
    return removeListed(devices, known, removed, [](const Model::DeviceDescriptor &device) {
        return Model::Result::makeError(Model::ResultError::GatewayNotFound,
                                        {device.uid.toString()});
    });
}

std::vector<Model::Result> BackendState::apiAddBlueprints(
        const std::vector<Model::BlueprintWithDependencies> &blueprints)
{
    std::vector<Model::Result> results = eachItem(
            blueprints, [&](const Model::BlueprintWithDependencies &blueprint) {
                if (!m_actions)
                    return unavailableResult("not_found");
                // The dependencies come with the blueprint; those the table holds stay as held.
                QSet<QUuid> brought;
                for (const Model::ActionBlueprint &dependency : blueprint.dependencies)
                    brought.insert(dependency.uid);
                const std::function<bool(const QUuid &)> exists = [&](const QUuid &uid) {
                    return brought.contains(uid) || !m_actions->blueprint(uid).uid.isNull();
                };
                const bool loaded = m_actions->blueprintsLoaded();
                const EntityTables tables = entityTables(*this);
                const std::vector<Model::ActionBlueprintInstance> standard = standardValues(*m_actions);
                std::vector<Model::ActionBlueprint> brings{blueprint.blueprint};
                brings.insert(brings.end(), blueprint.dependencies.begin(),
                              blueprint.dependencies.end());
                for (const Model::ActionBlueprint &each : brings) {
                    if (const auto refused = missingNestedBlueprint(
                                each, Model::ActionBlueprint(), exists, loaded))
                        return *refused;
                    if (const auto refused = missingEntityOfBlueprint(each, standard, tables))
                        return *refused;
                }
                const QUuid uid = m_actions->addBlueprints(blueprint);
                if (uid.isNull() && !m_actions->blueprintsLoaded())
                    return storeUnreadResult();
                return addedResult(uid);
            });
    emitBlueprintsChanged();
    emitActionNodesChanged();
    return results;
}

std::vector<Model::Result> BackendState::apiChangeBlueprints(
        const std::vector<Model::ActionBlueprint> &blueprints)
{
    std::vector<Model::Result> results
            = eachItem(blueprints, [&](const Model::ActionBlueprint &blueprint) {
                  if (!m_actions)
                      return blueprintNotFoundResult(blueprint.name);
                  const Model::ActionBlueprint stored = m_actions->blueprint(blueprint.uid);
                  if (!stored.uid.isNull()) {
                      if (const auto refused = missingNestedBlueprint(
                                  blueprint, stored,
                                  [this](const QUuid &uid) {
                                      return !m_actions->blueprint(uid).uid.isNull();
                                  },
                                  m_actions->blueprintsLoaded()))
                          return *refused;
                      if (const auto refused
                          = missingEntityOfBlueprint(blueprint, {exposedValues(stored)}, entityTables(*this)))
                          return *refused;
                  }
                  return blueprintOutcome(m_actions->changeBlueprint(blueprint),
                                          Model::Result::changed(blueprint.uid), blueprint.name,
                                          m_actions->blueprintsLoaded());
              });
    emitBlueprintsChanged();
    emitActionNodesChanged();
    return results;
}

std::vector<Model::Result> BackendState::apiRemoveBlueprints(
        const std::vector<Model::ActionBlueprint> &blueprints)
{
    std::vector<Model::Result> results
            = eachItem(blueprints, [&](const Model::ActionBlueprint &blueprint) {
                  const QString name = blueprint.name.isEmpty() ? blueprint.uid.toString()
                                                                : blueprint.name;
                  if (!m_actions)
                      return blueprintNotFoundResult(name);
                  return blueprintOutcome(m_actions->removeBlueprint(blueprint.uid),
                                          Model::Result::deleted(blueprint.uid), name,
                                          m_actions->blueprintsLoaded());
              });
    emitBlueprintsChanged();
    emitActionNodesChanged();
    return results;
}

std::vector<Model::Result> BackendState::apiSetActiveActionProperties(
        const std::vector<Model::ActiveAction> &actions)
{
    return eachItem(actions, [&](const Model::ActiveAction &action) {
        if (!m_actions)
            return unavailableResult("not_found");
        m_actions->setActiveActionProperties(action.uid, action.properties);
        return Model::Result::changed(action.uid);
    });
}

std::vector<Model::Result> BackendState::apiChangePowerOnStatistics(
        const std::vector<Model::DevicePowerOnInfo> &infos)
{
    return outcomeResults(
            infos, m_powerOn.changePowerOnInfo(infos),
            [](const Model::DevicePowerOnInfo &info) { return Model::Result::changed(info.uid); },
            [](const Model::DevicePowerOnInfo &info) {
                return Model::Result::makeError(Model::ResultError::PowerOnStatisticsNotFound,
                                                {info.uid.toString()});
            });
}

namespace {

// The mode that the blueprint's first mode node asks for, as that node's "mode" value; none
// when it has no mode node.
std::optional<Model::TypedValue> requestedMode(const Model::ActionBlueprint &blueprint)
{
    for (const Model::NodeInstance &node : blueprint.nodes) {
        if (!node.type.startsWith(QLatin1String("output_mode")))
            continue;
        const std::optional<Model::NodePropertyInstance> mode
                = node.findProperty(QStringLiteral("mode"));
        return mode ? mode->value : Model::TypedValue();
    }
    return std::nullopt;
}

// The zones of `zones` that a switched-on toggle button holds in another mode than `mode`,
// sorted by name, and the first such button.
HeldZones heldZonesOf(const ButtonsController &buttonsController, const ActionsService &actions,
                      const ZonesController &zonesController, const QSet<QUuid> &zones,
                      const Model::TypedValue &mode)
{
    HeldZones found;
    if (zones.isEmpty())
        return found;
    // A switched-on toggle button keeps its blueprints running over their zones. One that
    // sets the devices' mode asked for it first, and the device property queue gives a
    // device's mode to its first requester until that one lets go: a command's own mode
    // request waits behind it and ends unheard with the command's run.
    QSet<QUuid> held;
    const QHash<QUuid, Model::ButtonState> states = buttonsController.buttonStates();
    const QHash<QUuid, Model::Button> buttons = buttonsController.buttons();
    for (const Model::Button &button : buttons) {
        const auto state = states.constFind(button.uid);
        if (!button.toggle || state == states.cend() || state->state != 1)
            continue;
        for (const Model::ActionBlueprintInstance &instance : button.blueprints) {
            const std::optional<Model::TypedValue> holds
                    = requestedMode(actions.blueprint(instance.blueprint));
            if (!holds || *holds == mode || !instance.zones.intersects(zones))
                continue;
            held.unite(instance.zones & zones);
            if (found.holder.isNull()) {
                found.holder = button.uid;
                found.holderName = button.name;
            }
        }
    }
    const QHash<QUuid, Model::Zone> table = zonesController.zones();
    for (const QUuid &zone : held)
        found.zones.push_back({{zone}, table.value(zone).name});
    std::sort(found.zones.begin(), found.zones.end(),
              [](const JournalScope::Named &a, const JournalScope::Named &b) {
                  return a.text < b.text;
              });
    return found;
}

} // namespace

HeldZones BackendState::heldZones(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs) const
{
    if (!m_actions)
        return {};
    // A command runs in manual mode: without a mode node of its own it asks for what the
    // manual-mode blueprint asks for.
    Model::TypedValue mode = requestedMode(m_actions->blueprint(Model::standardBlueprintUid5()))
                                     .value_or(Model::TypedValue());
    QSet<QUuid> targets;
    for (const std::vector<Model::ActionBlueprintInstance> &run : runs) {
        for (const Model::ActionBlueprintInstance &instance : run) {
            targets.unite(instance.zones);
            if (const std::optional<Model::TypedValue> asked
                = requestedMode(m_actions->blueprint(instance.blueprint)))
                mode = *asked;
        }
    }
    return heldZonesOf(m_buttons, *m_actions, m_zones, targets, mode);
}

std::vector<Model::Result> BackendState::apiExecuteOneshot(
        const std::vector<std::vector<Model::ActionBlueprintInstance>> &runs)
{
    if (!m_actions)
        return {unavailableResult("not_found")};
    const HeldZones held = heldZones(runs);
    if (!held.isEmpty()) {
        // Refused as a whole and said so, rather than run without effect and journaled as
        // done.
        const QString zones = held.names();
        const QString holder = held.holderName;
        m_journal.logSystem(QString::fromUtf8(QT_TRANSLATE_NOOP(
                                    "SystemMessage",
                                    "Команда зонам [%1] не выполнена: ими управляет кнопка '%2'")),
                            {zones, holder}, held.journalScope());
        return {Model::Result::makeError(
                QStringLiteral("zone_held"),
                QCoreApplication::translate("BackendState",
                                            "Зонами [%1] управляет кнопка '%2': отожмите её, "
                                            "чтобы управлять ими вручную")
                        .arg(zones, holder),
                {})};
    }
    // A run in a zone that is not there would be answered as run and reach nothing.
    for (const std::vector<Model::ActionBlueprintInstance> &run : runs) {
        for (const Model::ActionBlueprintInstance &instance : run) {
            if (const auto refused = firstMissingReference({zoneCheck(
                        QStringLiteral("zones"), sortedUids(instance.zones), {}, m_zones)}))
                return {*refused};
        }
    }
    QStringList unknown;
    for (const std::vector<Model::ActionBlueprintInstance> &run : runs) {
        for (const Model::ActionBlueprintInstance &instance : run) {
            // The blueprint table is asked here, as for every other change, so that a
            // run of a blueprint nobody has is answered rather than dropped unseen.
            if (m_actions->blueprint(instance.blueprint).uid.isNull()) {
                unknown.append(instance.blueprint.toString());
                continue;
            }
            m_actions->singleshot(instance.blueprint, instance.zones, ActionsService::Manual,
                                  instance.properties);
        }
    }
    if (!unknown.isEmpty())
        return {blueprintNotFoundResult(unknown.join(QLatin1String(", ")))};
    return {Model::Result()};
}

std::vector<Model::Result> BackendState::apiSetSettings(const Model::Settings &settings)
{
    if (const auto refused = unfitValuesResult(settings.unfitValues, "settings_error"))
        return {*refused};
    if (m_settings.setSettings(settings) != ChangeResult::Done)
        return {storeRefusedResult()};
    return {Model::Result()};
}

namespace {

// The answer to a map change: a refused store, or a stored map that could not be read at
// start, is said as such and not as conflicting numbers.
template<typename Service, typename Mapping>
Model::Result mappingChangeResult(Service &service, const Mapping &mapping,
                                  Model::ResultError conflict)
{
    switch (service.changeMapping(mapping)) {
    case ChangeResult::Done:
        return Model::Result();
    case ChangeResult::Invalid:
        return Model::Result::makeError(conflict);
    case ChangeResult::NotFound:
    case ChangeResult::Refused:
        break;
    }
    return service.isLoaded() ? storeRefusedResult() : storeUnreadResult();
}

} // namespace

namespace {

// The zones, buttons and devices a map's entries name, each under the attribute the API
// gives its kind.
struct MapReferences
{
    QList<QUuid> zones;
    QList<QUuid> buttons;
    QList<QUuid> devices;
    QList<DeviceProperty> properties;
};

MapReferences referencesOf(const Model::ModbusMapping &mapping)
{
    using Item = Model::ModbusMapping::MapItem;
    MapReferences named;
    for (const Item &item : mapping.items) {
        switch (item.type) {
        case Item::TypeZone:
            named.zones.append(std::get<Model::ModbusMapping::ZoneItem>(item.item).uid);
            break;
        case Item::TypeProperty: {
            const auto &property = std::get<Model::ModbusMapping::PropertyItem>(item.item);
            named.devices.append(property.uid);
            named.properties.append({property.uid, property.property});
            break;
        }
        case Item::TypeButton:
            named.buttons.append(std::get<Model::ModbusMapping::ButtonItem>(item.item).uid);
            break;
        }
    }
    return named;
}

MapReferences referencesOf(const Model::BacnetMapping &mapping)
{
    using Mapping = Model::BacnetMapping;
    MapReferences named;
    for (const Mapping::Entry &entry : mapping.entries) {
        switch (entry.type) {
        case Mapping::EntryZonePower:
        case Mapping::EntryZoneMode:
            named.zones.append(entry.uid);
            break;
        case Mapping::EntryButton:
            named.buttons.append(entry.uid);
            break;
        case Mapping::EntryDevicePropertyValue:
        case Mapping::EntryDeviceArrayValue:
            named.devices.append(entry.uid);
            named.properties.append({entry.uid, entry.property});
            break;
        case Mapping::EntryInvalid:
            break;
        }
    }
    return named;
}

// A map serves what its entries name to a building-management system: an entry naming no
// zone, button or device would be answered "saved" and serve nothing, and the system fed
// from it would read a value nobody has. Entries the stored map already names stay, as the
// other records' references do, so that a map whose zone was removed stays editable.
template<typename Mapping>
std::optional<Model::Result> missingOfMap(const Mapping &mapping, const Mapping &stored,
                                          const QString &zonesAttribute,
                                          const QString &buttonsAttribute,
                                          const QString &devicesAttribute,
                                          const ZonesController &zones,
                                          const ButtonsController &buttons,
                                          EndDevicesController &devices)
{
    const MapReferences named = referencesOf(mapping);
    const MapReferences kept = referencesOf(stored);
    if (const auto refused = firstMissingReference(
                {zoneCheck(zonesAttribute, named.zones, kept.zones, zones),
                 buttonCheck(buttonsAttribute, named.buttons, kept.buttons, buttons),
                 deviceCheck(devicesAttribute, named.devices, kept.devices, devices)}))
        return refused;
    return missingDeviceProperty(devicesAttribute, named.properties, kept.properties, devices);
}

} // namespace

std::vector<Model::Result> BackendState::apiSetModbusMapping(const Model::ModbusMapping &mapping)
{
    if (!m_modbus)
        return {unavailableResult("modbus_mapping_error")};
    if (const auto refused = missingOfMap(mapping, m_modbus->mapping(), QStringLiteral("zones"),
                                          QStringLiteral("buttons"),
                                          QStringLiteral("device_properties"), m_zones, m_buttons,
                                          m_endDevices))
        return {*refused};
    return {mappingChangeResult(*m_modbus, mapping, Model::ResultError::ModbusMappingConflict)};
}

std::vector<Model::Result> BackendState::apiSetBacnetMapping(const Model::BacnetMapping &mapping)
{
    if (const auto refused = unfitValuesResult(mapping.unfitValues, "bacnet_mapping_error"))
        return {*refused};
    if (!m_bacnet)
        return {unavailableResult("bacnet_mapping_error")};
    const QString entries = QStringLiteral("entries");
    if (const auto refused = missingOfMap(mapping, m_bacnet->mapping(), entries, entries, entries,
                                          m_zones, m_buttons, m_endDevices))
        return {*refused};
    return {mappingChangeResult(*m_bacnet, mapping, Model::ResultError::BacnetMappingConflict)};
}

std::vector<Model::Result> BackendState::apiSetTimeDate(const Model::TimeInfo &time,
                                                       const QString &locale, QStringList *done)
{
    const QStringList failed = m_timedate.setTimeDate(time, done);
    if (failed.isEmpty())
        return {Model::Result()};
    // In the asker's language, not the server's: a reply is read by the client that asked.
    const auto inLocale = [this, &locale](const char *context, const char *sourceText) {
        return translate(locale, context, sourceText);
    };
    return {Model::Result::makeError(
            QStringLiteral("system_time_error"),
            inLocale("BackendState",
                     QT_TRANSLATE_NOOP("BackendState", "Не удалось установить системное время: %1"))
                    .arg(TimedateController::failureTexts(failed, time, inLocale)
                                 .join(QLatin1String("; "))),
            {})};
}
