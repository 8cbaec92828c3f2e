#include "state/backendstate.h"

#include "model/resulterror.h"
#include "state/backendmanager.h"
#include "storage/heartbeatdatabase.h"
#include "storage/statisticsdatabase.h"
#include "storage/systemlogdatabase.h"

#include <QCoreApplication>

namespace {

// A change the store refused, or one refused because the controller's records could not
// be read at start: the item is not applied.
Model::Result storeRefusedResult()
{
    return Model::Result::makeError(
            QStringLiteral("storage_error"),
            QCoreApplication::translate("BackendState", "Не удалось сохранить изменения"), {});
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

} // namespace

BackendState::BackendState(BackendManager &root, HeartbeatDatabase &heartbeat,
                           StatisticsDatabase &statistics, SystemLogDatabase &journal,
                           const QString &backendFolder, const QString &dbFolder, QObject *parent)
    : QObject(parent)
    , m_legacy(backendFolder)
    , m_storage(backendFolder)
    , m_root(root)
    , m_heartbeat(heartbeat)
    , m_statistics(statistics)
    , m_journal(journal)
    , m_backendFolder(backendFolder)
    , m_dbFolder(dbFolder)
    , m_settings(m_storage, journal)
    , m_shopParts(m_storage, journal)
    , m_zones(m_shopParts, m_storage, journal, root)
    , m_statisticsCollector(&m_zones, &statistics, nullptr, root.clock())
{ }

BackendState::~BackendState() = default;

QString BackendState::translate(const QString &locale, const char *context,
                                const char *sourceText) const
{
    return m_root.translate(locale, context, sourceText, nullptr, -1);
}

bool BackendState::loadControllers(const ConfigurationDatabase::LegacyConfiguration &legacy)
{
    const Model::Shop shop = legacy.shop.value_or(Model::Shop());
    bool loaded = m_settings.load(legacy.settings);
    loaded = m_shopParts.load(shop.parts) && loaded;
    loaded = m_zones.load(shop.zones) && loaded;
    return loaded;
}

void BackendState::init()
{
    bool handedOver = false;
    m_legacy.handOver([this,
                       &handedOver](const ConfigurationDatabase::LegacyConfiguration &legacy) {
        // A project with records of kinds that no controller here takes over yet is left
        // whole for a later start, rather than taken over in part and then replacing the
        // stored records again at every start.
        const bool untaken
                = legacy.shop
                  && (!legacy.shop->buttons.isEmpty() || !legacy.shop->indicators.isEmpty()
                      || !legacy.shop->imageItems.isEmpty() || !legacy.shop->scheduleDays.isEmpty()
                      || !legacy.shop->devices.isEmpty());
        if (untaken)
            return false;
        handedOver = true;
        return loadControllers(legacy);
    });
    if (!handedOver)
        loadControllers({});

    connect(&m_settings, &SettingsController::settingsChanged, this,
            &BackendState::emitSettingsChanged);
    connect(&m_shopParts, &ShopPartsController::partsAdded, this,
            &BackendState::emitShopPartsChanged);
    connect(&m_shopParts, &ShopPartsController::partsChanged, this,
            &BackendState::emitShopPartsChanged);
    connect(&m_shopParts, &ShopPartsController::partsRemoved, this,
            &BackendState::emitShopPartsChanged);
    connect(&m_zones, &ZonesController::zonesAdded, this, &BackendState::emitZonesChanged);
    connect(&m_zones, &ZonesController::zonesChanged, this, &BackendState::emitZonesChanged);
    connect(&m_zones, &ZonesController::zonesRemoved, this, &BackendState::emitZonesChanged);
    connect(&m_zones, &ZonesController::zoneStatesChanged, this,
            &BackendState::emitZoneStatesChanged);

    emitSettingsChanged();
    emitShopPartsChanged();
    emitZonesChanged();
}

void BackendState::emitSettingsChanged()
{
    emit settingsChanged(m_settings.settings());
}

void BackendState::emitShopPartsChanged()
{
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

std::vector<Model::Result> BackendState::apiAddShopParts(const std::vector<Model::ShopPart> &parts)
{
    std::vector<Model::Result> results;
    results.reserve(parts.size());
    for (const Model::ShopPart &part : parts) {
        const QUuid uid = m_shopParts.addParts(part);
        results.push_back(uid.isNull() ? storeRefusedResult() : Model::Result::added(uid));
    }
    return results;
}

std::vector<Model::Result> BackendState::apiChangeShopParts(
        const std::vector<Model::ShopPart> &parts)
{
    std::vector<Model::Result> results;
    results.reserve(parts.size());
    for (const Model::ShopPart &part : parts) {
        results.push_back(
                outcomeResult(m_shopParts.changeParts(part), Model::Result::changed(part.uid),
                              Model::Result::makeError(Model::ResultError::ShopPartNotFound,
                                                       {part.uid.toString()})));
    }
    return results;
}

std::vector<Model::Result> BackendState::apiRemoveShopParts(
        const std::vector<Model::ShopPart> &parts)
{
    std::vector<Model::Result> results;
    results.reserve(parts.size());
    for (const Model::ShopPart &part : parts) {
        results.push_back(
                outcomeResult(m_shopParts.removeParts(part.uid), Model::Result::deleted(part.uid),
                              Model::Result::makeError(Model::ResultError::ShopPartToRemoveNotFound,
                                                       {part.uid.toString()})));
    }
    return results;
}

std::vector<Model::Result> BackendState::apiAddZones(const std::vector<Model::Zone> &zones)
{
    std::vector<Model::Result> results;
    results.reserve(zones.size());
    for (const Model::Zone &zone : zones) {
        if (!m_shopParts.contains(zone.partUid)) {
            results.push_back(Model::Result::makeError(Model::ResultError::ZonePartMissing));
            continue;
        }
        const QUuid uid = m_zones.addZone(zone);
        results.push_back(uid.isNull() ? storeRefusedResult() : Model::Result::added(uid));
    }
    return results;
}

namespace {

Model::Result zoneNotFoundResult(const Model::Zone &zone)
{
    return Model::Result::makeError(Model::ResultError::ZoneNotFound,
                                    {zone.name, zone.uid.toString()});
}

} // namespace

std::vector<Model::Result> BackendState::apiChangeZones(const std::vector<Model::Zone> &zones)
{
    std::vector<Model::Result> results;
    results.reserve(zones.size());
    for (const Model::Zone &zone : zones)
        results.push_back(outcomeResult(m_zones.changeZones(zone), Model::Result::changed(zone.uid),
                                        zoneNotFoundResult(zone)));
    return results;
}

std::vector<Model::Result> BackendState::apiRemoveZones(const std::vector<Model::Zone> &zones)
{
    std::vector<Model::Result> results;
    results.reserve(zones.size());
    for (const Model::Zone &zone : zones)
        results.push_back(outcomeResult(m_zones.removeZones(zone.uid),
                                        Model::Result::deleted(zone.uid),
                                        zoneNotFoundResult(zone)));
    return results;
}

std::vector<Model::Result> BackendState::apiSetSettings(const Model::Settings &settings)
{
    // Numbers that did not fit their fields were read as 0: applying them would drive the
    // radios with values nobody chose.
    if (!settings.unfitValues.isEmpty()) {
        return {Model::Result::makeError(
                QStringLiteral("settings_error"),
                QCoreApplication::translate("BackendState",
                                            "Настройки не сохранены: недопустимые значения [%1]")
                        .arg(settings.unfitValues.join(QLatin1String(", "))),
                {})};
    }
    if (m_settings.setSettings(settings) != ChangeResult::Done)
        return {storeRefusedResult()};
    return {Model::Result()};
}
