#include "api/server/jsonapiprovider.h"

#include "api/resources/deviceresources.h"

#include "conversion/jsonapiactiveaction.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapifault.h"
#include "conversion/jsonapiimageitem.h"
#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapinodedescription.h"
#include "conversion/jsonapipoweron.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/jsonapisettings.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapiview3dbundle.h"
#include "conversion/jsonapizone.h"
#include "model/jsonapientitylist.h"
#include "devices/enddevicescontroller.h"
#include "devices/hostdevicescontroller.h"
#include "state/backendstate.h"

#include <QJsonDocument>
#include <QMutex>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray deviceStatesTopic = "device_states"_ba;
const QByteArray faultsTopic = "faults"_ba;
const QByteArray routerDeviceStatesTopic = "router_device_states"_ba;

// One entity per record, in the collection's own order.
template<typename Collection, typename Writer>
std::vector<JsonAPI::Entity> entitiesOf(const Collection &records, Writer writer)
{
    std::vector<JsonAPI::Entity> entities;
    entities.reserve(std::size_t(records.size()));
    for (const auto &record : records)
        entities.push_back(JsonAPI::Entity::fromVariant(writer(record)));
    return entities;
}

// Subscribers always get the server's own format, whatever their version.
template<typename Record>
auto currentFormat(QVariant (*writer)(const Record &, const QVersionNumber &))
{
    return [writer](const Record &record) { return writer(record, JsonAPI::programVersion()); };
}

QVariant listDocument(std::vector<JsonAPI::Entity> entities)
{
    return JsonAPI::Response(entities).toVariant();
}

// Null data when the writer gave no entity.
QVariant singleDocument(const QVariant &entity)
{
    return entity.isValid() ? JsonAPI::Response(entity).toVariant()
                            : JsonAPI::Response().toVariant();
}

} // namespace

JsonAPIProvider::JsonAPIProvider(BackendState &state, StatisticsDatabase &statistics,
                                 SystemLogDatabase &journal, AuthController &auth, quint16 port,
                                 const JsonMqSettings &settings, CommandRunner *commands,
                                 QObject *parent)
    : QObject(parent)
    , m_dispatcher(std::make_unique<JsonAPIDispatcher>(state, statistics, journal, auth))
{
    // Before the endpoints exist: no request runs yet.
    if (commands)
        m_dispatcher->setHost(std::make_unique<HostSystem>(commands));
    m_communicator = std::make_unique<JsonMqCommunicator>(m_dispatcher.get(), port, settings);
    m_communicator->addCachedTopic(deviceStatesTopic, false);
    m_communicator->addCachedTopic(faultsTopic, false);
    m_communicator->addCachedTopic(routerDeviceStatesTopic, false);
    connectStateSignals(state);
}

JsonAPIProvider::~JsonAPIProvider()
{
    m_communicator.reset();
    m_dispatcher.reset();
}

void JsonAPIProvider::connectStateSignals(BackendState &state)
{
    EndDevicesController &devices = state.endDevicesController();
    HostDevicesController &gateways = state.hostDevicesController();
    FaultsController &faults = state.faultsController();
    connect(&devices, &DevicesControllerBase::deviceStatesFullUpdate, this,
            &JsonAPIProvider::setDeviceStatesCache);
    connect(&devices, &DevicesControllerBase::deviceStatesPartialUpdate, this,
            &JsonAPIProvider::publishDeviceStates);
    connect(&state, &BackendState::buttonStatesChanged, this,
            &JsonAPIProvider::publishButtonStates);
    connect(&devices, &DevicesControllerBase::deviceModesFullUpdate, this,
            &JsonAPIProvider::publishDeviceModes);
    connect(&state, &BackendState::deviceTypesChanged, this,
            &JsonAPIProvider::publishDeviceTypes);
    connect(&state, &BackendState::settingsChanged, this, &JsonAPIProvider::publishSettings);
    connect(&state, &BackendState::blueprintsChanged, this, &JsonAPIProvider::publishBlueprints);
    connect(&state, &BackendState::actionNodesChanged, this,
            &JsonAPIProvider::publishActionNodes);
    connect(&state, &BackendState::shopPartsChanged, this, &JsonAPIProvider::publishShopParts);
    connect(&state, &BackendState::zonesChanged, this, &JsonAPIProvider::publishZones);
    connect(&state, &BackendState::buttonsChanged, this, &JsonAPIProvider::publishButtons);
    connect(&state, &BackendState::indicatorsChanged, this, &JsonAPIProvider::publishIndicators);
    connect(&state, &BackendState::indicatorStatesChanged, this,
            &JsonAPIProvider::publishIndicatorStates);
    connect(&state, &BackendState::devicesChanged, this, &JsonAPIProvider::publishDevices);
    connect(&state, &BackendState::schedulesChanged, this, &JsonAPIProvider::publishSchedules);
    connect(&state, &BackendState::imageItemsChanged, this, &JsonAPIProvider::publishImageItems);
    connect(&state, &BackendState::view3DItemsChanged, this,
            &JsonAPIProvider::publishView3DBundle);
    connect(&state, &BackendState::powerOnStatisticsChanged, this,
            &JsonAPIProvider::publishPowerOnStatistics);
    connect(&state, &BackendState::view3DCameraPointsChanged, this,
            &JsonAPIProvider::publishView3DCameraPoints);
    connect(&faults, &FaultsController::faultsFullUpdate, this, &JsonAPIProvider::setFaultsCache);
    connect(&faults, &FaultsController::faultsPartialUpdate, this,
            &JsonAPIProvider::publishFaults);
    connect(&faults, &FaultsController::faultCodesChanged, this,
            &JsonAPIProvider::publishFaultCodes);
    connect(&gateways, &DevicesControllerBase::deviceStatesFullUpdate, this,
            &JsonAPIProvider::setRouterDeviceStatesCache);
    connect(&gateways, &DevicesControllerBase::deviceStatesPartialUpdate, this,
            &JsonAPIProvider::publishRouterDeviceStates);
    connect(&gateways, &DevicesControllerBase::deviceTypesChanged, this,
            &JsonAPIProvider::publishRouterDeviceTypes);
    connect(&state, &BackendState::routerDevicesChanged, this,
            &JsonAPIProvider::publishRouterDevices);
    connect(&state, &BackendState::activeActionsChanged, this,
            &JsonAPIProvider::publishActiveActions);
    connect(&state, &BackendState::zoneStatesChanged, this, &JsonAPIProvider::publishZoneStates);
}

void JsonAPIProvider::publishList(const QString &topic, EntitiesMaker makeEntities)
{
    m_communicator->publishLazily(topic, [makeEntities = std::move(makeEntities)] {
        return listDocument(makeEntities());
    });
}

void JsonAPIProvider::publishSingle(const QString &topic, EntityMaker makeEntity)
{
    m_communicator->publishLazily(topic, [makeEntity = std::move(makeEntity)] {
        return singleDocument(makeEntity());
    });
}

void JsonAPIProvider::publishLocalised(const QString &plainTopic, const QString &topicFormat,
                                       const QString &locale, DocumentMaker makeDocument)
{
    // Both topics carry one document: whichever needs it first makes it.
    struct Shared
    {
        QMutex mutex;
        DocumentMaker make;
        std::optional<QVariant> document;
    };
    auto shared = std::make_shared<Shared>();
    shared->make = std::move(makeDocument);
    const auto make = [shared] {
        QMutexLocker locker(&shared->mutex);
        if (!shared->document) {
            shared->document = shared->make();
            shared->make = {};
        }
        return *shared->document;
    };
    // Older clients read the Russian texts under the plain topic; the comparison is
    // case-sensitive, as locale names are.
    if (!plainTopic.isEmpty() && locale.left(2) == u"ru"_s)
        m_communicator->publishLazily(plainTopic, make);
    m_communicator->publishLazily(topicFormat.arg(locale), make);
}

void JsonAPIProvider::storeFullState(const QByteArray &topic, DocumentMaker makeDocument)
{
    m_communicator->publishCachedLazily(topic, [makeDocument = std::move(makeDocument)] {
        return QList<QByteArray>{
                QJsonDocument::fromVariant(makeDocument()).toJson(QJsonDocument::Indented)};
    });
}

void JsonAPIProvider::setDeviceStatesCache(const QHash<QUuid, Model::DeviceState> &states)
{
    storeFullState(deviceStatesTopic, [states] {
        return listDocument(entitiesOf(states, JsonAPI::DeviceState::toVariant));
    });
}

void JsonAPIProvider::publishDeviceStates(const std::vector<Model::DeviceState> &states)
{
    publishList(u"device_states"_s,
                [states] { return entitiesOf(states, JsonAPI::DeviceState::toVariant); });
}

void JsonAPIProvider::publishButtonStates(const QHash<QUuid, Model::ButtonState> &states)
{
    publishList(u"button_states"_s,
                [states] { return entitiesOf(states, JsonAPI::ButtonState::toVariant); });
}

void JsonAPIProvider::publishDeviceModes(const QHash<QUuid, Model::DeviceMode> &modes)
{
    publishList(u"device_modes"_s,
                [modes] { return entitiesOf(modes, JsonAPI::DeviceMode::toVariant); });
}

void JsonAPIProvider::publishDeviceTypes(const std::vector<Model::DeviceTypeInfo> &types,
                                         const QString &locale)
{
    publishLocalised(u"device_types"_s, u"device_types/%1"_s, locale, [types] {
        return listDocument(entitiesOf(types, JsonAPI::DeviceTypeInfo::toVariant));
    });
}

void JsonAPIProvider::publishSettings(const Model::Settings &settings)
{
    publishSingle(u"settings"_s, [settings] { return JsonAPI::Settings::toVariant(settings); });
}

void JsonAPIProvider::publishBlueprints(const QHash<QUuid, Model::ActionBlueprint> &blueprints,
                                        const QString &locale)
{
    publishLocalised({}, u"blueprints/%1"_s, locale, [blueprints] {
        return listDocument(
                entitiesOf(blueprints, currentFormat(&JsonAPI::ActionBlueprint::toVariant)));
    });
}

void JsonAPIProvider::publishActionNodes(const std::vector<Model::NodeDescription> &nodes,
                                         const QString &locale)
{
    publishLocalised({}, u"action_nodes/%1"_s, locale, [nodes] {
        return listDocument(entitiesOf(nodes, JsonAPI::NodeDescription::toVariant));
    });
}

void JsonAPIProvider::publishShopParts(const QHash<QUuid, Model::ShopPart> &parts)
{
    publishList(u"shop_parts"_s,
                [parts] { return entitiesOf(parts, JsonAPI::ShopPart::toVariant); });
}

void JsonAPIProvider::publishZones(const QHash<QUuid, Model::Zone> &zones)
{
    publishList(u"zones"_s, [zones] { return entitiesOf(zones, JsonAPI::Zone::toVariant); });
}

void JsonAPIProvider::publishButtons(const QHash<QUuid, Model::Button> &buttons)
{
    publishList(u"buttons"_s,
                [buttons] { return entitiesOf(buttons, JsonAPI::Button::toVariant); });
}

void JsonAPIProvider::publishIndicators(const QHash<QUuid, Model::Indicator> &indicators)
{
    publishList(u"indicators"_s,
                [indicators] { return entitiesOf(indicators, JsonAPI::Indicator::toVariant); });
}

void JsonAPIProvider::publishIndicatorStates(const QHash<QUuid, Model::IndicatorState> &states)
{
    publishList(u"indicator_states"_s,
                [states] { return entitiesOf(states, JsonAPI::IndicatorState::toVariant); });
}

void JsonAPIProvider::publishDevices(const QHash<QUuid, Model::DeviceDescriptor> &devices)
{
    // Subscribers see what readers of "devices" see: password parameters masked.
    EndDevicesController *controller = &m_dispatcher->state().endDevicesController();
    publishList(u"devices"_s, [devices, controller] {
        return entitiesOf(devices, [controller](const Model::DeviceDescriptor &device) {
            return DeviceResources::deviceEntity(*controller, device);
        });
    });
}

void JsonAPIProvider::publishSchedules(const std::vector<Model::ScheduleDay> &days)
{
    publishList(u"schedules"_s,
                [days] { return entitiesOf(days, JsonAPI::ScheduleDay::toVariant); });
}

void JsonAPIProvider::publishImageItems(const std::vector<Model::ImageItem> &items)
{
    publishList(u"image_items"_s,
                [items] { return entitiesOf(items, JsonAPI::ImageItem::toVariant); });
}

void JsonAPIProvider::publishView3DBundle(const Model::View3DBundle &bundle)
{
    publishSingle(u"view_3d_bundle"_s,
                  [bundle] { return JsonAPI::View3DBundle::toVariant(bundle); });
}

void JsonAPIProvider::publishPowerOnStatistics(
        const QHash<QUuid, Model::DevicePowerOnInfo> &infos)
{
    publishList(u"power_on_statistics"_s,
                [infos] { return entitiesOf(infos, JsonAPI::DevicePowerOnInfo::toVariant); });
}

void JsonAPIProvider::publishView3DCameraPoints(
        const QHash<QUuid, Model::View3DCameraPoint> &points)
{
    publishList(u"view_3d_camera_points"_s,
                [points] { return entitiesOf(points, JsonAPI::View3DCameraPoint::toVariant); });
}

void JsonAPIProvider::setFaultsCache(const QHash<QUuid, Model::Fault> &faults)
{
    storeFullState(faultsTopic, [faults] {
        return singleDocument(JsonAPI::Fault::faultsToVariant(faults.cbegin(), faults.cend()));
    });
}

void JsonAPIProvider::publishFaults(const std::vector<Model::Fault> &faults)
{
    publishSingle(u"faults"_s, [faults] {
        return JsonAPI::Fault::faultsToVariant(faults.cbegin(), faults.cend());
    });
}

void JsonAPIProvider::publishFaultCodes(const QHash<int, QString> &codes, const QString &locale)
{
    publishLocalised(u"fault_codes"_s, u"fault_codes/%1"_s, locale, [codes] {
        return singleDocument(JsonAPI::Fault::codesToVariant(codes));
    });
}

void JsonAPIProvider::setRouterDeviceStatesCache(const QHash<QUuid, Model::DeviceState> &states)
{
    storeFullState(routerDeviceStatesTopic, [states] {
        return listDocument(entitiesOf(states, JsonAPI::DeviceState::toVariant));
    });
}

void JsonAPIProvider::publishRouterDeviceStates(const std::vector<Model::DeviceState> &states)
{
    publishList(u"router_device_states"_s,
                [states] { return entitiesOf(states, JsonAPI::DeviceState::toVariant); });
}

void JsonAPIProvider::publishRouterDeviceTypes(const std::vector<Model::DeviceTypeInfo> &types,
                                               const QString &locale)
{
    publishLocalised({}, u"router_device_types/%1"_s, locale, [types] {
        return listDocument(entitiesOf(types, JsonAPI::DeviceTypeInfo::toVariant));
    });
}

void JsonAPIProvider::publishRouterDevices(const QHash<QUuid, Model::DeviceDescriptor> &devices)
{
    HostDevicesController *controller = &m_dispatcher->state().hostDevicesController();
    publishList(u"router_devices"_s, [devices, controller] {
        return entitiesOf(devices, [controller](const Model::DeviceDescriptor &device) {
            return DeviceResources::deviceEntity(*controller, device);
        });
    });
}

void JsonAPIProvider::publishActiveActions(const std::vector<Model::ActiveAction> &actions)
{
    publishList(u"active_actions"_s,
                [actions] { return entitiesOf(actions, JsonAPI::ActiveAction::toVariant); });
}

void JsonAPIProvider::publishZoneStates(const QHash<QUuid, Model::ZoneState> &states)
{
    publishList(u"zone_states"_s,
                [states] { return entitiesOf(states, JsonAPI::ZoneState::toVariant); });
}

ApiProviderFactory jsonApiProviderFactory(const JsonMqSettings &settings, CommandRunner *commands)
{
    return [settings, commands](BackendState &state, StatisticsDatabase &statistics,
                                SystemLogDatabase &journal, AuthController &auth,
                                quint16 port) -> std::unique_ptr<ApiProvider> {
        return std::make_unique<JsonAPIProvider>(state, statistics, journal, auth, port, settings,
                                                 commands);
    };
}
