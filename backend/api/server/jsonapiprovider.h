// The server instance's JSON API: the dispatcher with the resource table, the request and
// update endpoints in front of it, and the publishing of every change of the server state
// to the update endpoint's subscribers, each kind under its topic. Built by the server root
// after the backend state and before the state loads its controllers (so that its
// connections exist before the first change signal), and destroyed before the state, in the
// server instance's thread; the publish slots run there (signals of other threads arrive
// queued). Host programs run through `commands` (this machine's processes when none is
// given), which must outlive the provider.
#pragma once

#include "api/server/jsonapidispatcher.h"
#include "api/server/jsonmqcommunicator.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/fault.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/nodedescription.h"
#include "model/scheduleday.h"
#include "model/settings.h"
#include "model/shoppart.h"
#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"
#include "model/zone.h"
#include "state/apiprovider.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <vector>

class CommandRunner;

class JsonAPIProvider : public QObject, public ApiProvider
{
    Q_OBJECT

public:
    JsonAPIProvider(BackendState &state, StatisticsDatabase &statistics,
                    SystemLogDatabase &journal, AuthController &auth, quint16 port,
                    const JsonMqSettings &settings = {}, CommandRunner *commands = nullptr,
                    QObject *parent = nullptr);
    // The endpoints go first and finish their running requests; then the dispatcher.
    ~JsonAPIProvider() override;

    JsonAPIDispatcher &dispatcher() { return *m_dispatcher; }
    JsonMqCommunicator &communicator() { return *m_communicator; }

public slots:
    // Topics whose updates carry only the changed records replay a full-state document
    // instead, handed over by the "set...Cache" slots; the others replay their last update.
    void setDeviceStatesCache(const QHash<QUuid, Model::DeviceState> &states);
    void publishDeviceStates(const std::vector<Model::DeviceState> &states);
    void publishButtonStates(const QHash<QUuid, Model::ButtonState> &states);
    void publishDeviceModes(const QHash<QUuid, Model::DeviceMode> &modes);
    void publishDeviceTypes(const std::vector<Model::DeviceTypeInfo> &types,
                            const QString &locale);
    void publishSettings(const Model::Settings &settings);
    void publishBlueprints(const QHash<QUuid, Model::ActionBlueprint> &blueprints,
                           const QString &locale);
    void publishActionNodes(const std::vector<Model::NodeDescription> &nodes,
                            const QString &locale);
    void publishShopParts(const QHash<QUuid, Model::ShopPart> &parts);
    void publishZones(const QHash<QUuid, Model::Zone> &zones);
    void publishButtons(const QHash<QUuid, Model::Button> &buttons);
    void publishIndicators(const QHash<QUuid, Model::Indicator> &indicators);
    void publishIndicatorStates(const QHash<QUuid, Model::IndicatorState> &states);
    void publishDevices(const QHash<QUuid, Model::DeviceDescriptor> &devices);
    void publishSchedules(const std::vector<Model::ScheduleDay> &days);
    void publishImageItems(const std::vector<Model::ImageItem> &items);
    void publishView3DBundle(const Model::View3DBundle &bundle);
    void publishPowerOnStatistics(const QHash<QUuid, Model::DevicePowerOnInfo> &infos);
    void publishView3DCameraPoints(const QHash<QUuid, Model::View3DCameraPoint> &points);
    void setFaultsCache(const QHash<QUuid, Model::Fault> &faults);
    void publishFaults(const std::vector<Model::Fault> &faults);
    void publishFaultCodes(const QHash<int, QString> &codes, const QString &locale);
    void setRouterDeviceStatesCache(const QHash<QUuid, Model::DeviceState> &states);
    void publishRouterDeviceStates(const std::vector<Model::DeviceState> &states);
    void publishRouterDeviceTypes(const std::vector<Model::DeviceTypeInfo> &types,
                                  const QString &locale);
    void publishRouterDevices(const QHash<QUuid, Model::DeviceDescriptor> &devices);
    void publishActiveActions(const std::vector<Model::ActiveAction> &actions);
    void publishZoneStates(const QHash<QUuid, Model::ZoneState> &states);

private:
    void connectStateSignals(BackendState &state);
    // Documents are made only when a subscriber is there to get them (see
    // `JsonMqCommunicator::publishLazily`): the makers hold copies of the records.
    using EntitiesMaker = std::function<std::vector<JsonAPI::Entity>()>;
    using EntityMaker = std::function<QVariant()>;
    using DocumentMaker = std::function<QVariant()>;
    // The document of a list of entities, or of one entity (null data for an invalid one).
    void publishList(const QString &topic, EntitiesMaker makeEntities);
    void publishSingle(const QString &topic, EntityMaker makeEntity);
    // Under the plain topic, when there is one, for a locale beginning "ru"; then under the
    // format filled with the locale.
    void publishLocalised(const QString &plainTopic, const QString &topicFormat,
                          const QString &locale, DocumentMaker makeDocument);
    void storeFullState(const QByteArray &topic, DocumentMaker makeDocument);

    std::unique_ptr<JsonAPIDispatcher> m_dispatcher;
    std::unique_ptr<JsonMqCommunicator> m_communicator;
};

// What the server root builds its JSON API with. The settings' bind address decides who may
// connect: the instances embedded in the client keep the default, 127.0.0.1.
ApiProviderFactory jsonApiProviderFactory(const JsonMqSettings &settings = {},
                                          CommandRunner *commands = nullptr);
