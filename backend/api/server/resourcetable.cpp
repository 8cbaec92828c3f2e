// The API's vocabulary: every resource, its methods, the groups that may call each and the
// lowest client version that may.
#include "api/server/jsonapidispatcher.h"

#include "api/resources/authresources.h"
#include "api/resources/backupresources.h"
#include "api/resources/blueprintresources.h"
#include "api/resources/buttonresources.h"
#include "api/resources/deviceresources.h"
#include "api/resources/hardwareresources.h"
#include "api/resources/historyresources.h"
#include "api/resources/imageitemresources.h"
#include "api/resources/mappingresources.h"
#include "api/resources/planresources.h"
#include "api/resources/settingsresources.h"
#include "api/resources/usersresources.h"
#include "api/resources/view3dresources.h"
#include "api/resources/zoneresources.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapiactiveaction.h"
#include "conversion/jsonapibacnetmapping.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapifunctioncall.h"
#include "conversion/jsonapimodbusmapping.h"
#include "conversion/jsonapipoweron.h"
#include "conversion/jsonapisettings.h"
#include "conversion/jsonapitimeinfo.h"
#include "conversion/jsonapiuserinfo.h"
#include "conversion/jsonapiview3dbundle.h"
#include "model/attributerule.h"

#include <QMutex>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A reply that names nothing but the clock's second, made once per second: "ping" is asked
// for often, and its local time text alone costs more than the rest of the request.
class PerSecondReply
{
public:
    // Calls make only when the clock's whole second differs from the stored one: 1999 ms gives
    // second 1 and reuses its reply, 2000 ms gives second 2 and builds a new one. The test is for
    // a difference, not for a later time, so a clock set back also renews the reply. make runs
    // with the mutex held: callers of the same second wait for one result, and make must not call
    // get on the same object.
    template<typename Make>
    JsonAPIDispatcher::Reply get(const Clock &clock, Make make)
    {
        const qint64 second = clock.msecsSinceEpoch() / 1000;
        QMutexLocker locker(&m_mutex);
        if (second != m_second) {
            m_reply = make();
            // Set after make has returned, so if make throws, the next call tries again instead of
            // handing out the old reply as current.
            m_second = second;
        }
        // The copy for the caller is made before the locker releases the mutex, so another thread
        // cannot replace the reply halfway.
        return m_reply;
    }

private:
    QMutex m_mutex;
    // No second of a real clock equals this value, so the first get builds a reply.
    qint64 m_second = std::numeric_limits<qint64>::min();
    JsonAPIDispatcher::Reply m_reply;
};

} // namespace

// Fills m_resources, one add per name. Each method of an entry carries its own groups, lowest
// version and handler, so a client may be allowed to read a resource and still be too old to post
// to it. The handlers capture this as a plain pointer, so the dispatcher has to stay alive and in
// place for as long as they can be called. An entry put together here that takes a post also calls
// setAttributes, with noRecord if there is no record to check; keep to that when adding one.
void JsonAPIDispatcher::registerResources()
{
    // The table uses these two lists alone, and "admin" is in both, so no entry shuts
    // administrators out.
    const QStringList everyone{u"admin"_s, u"user"_s};
    const QStringList admins{u"admin"_s};
    const auto add = [this](const QString &name, const Resource &resource) {
        m_resources.insert(name, resource);
    };
    // A handler of a resource module that reads only the request.
    const auto handler = [this](JsonAPIDispatcher::Reply (*call)(const JsonAPIDispatcher &,
                                                                 const JsonAPI::Request &)) {
        // The function pointer is captured by value, since the handler outlives this call.
        return Handler([this, call](const JsonAPI::Request &request, const ApiConnection &) {
            return call(*this, request);
        });
    };

    // The rules of what each post reads (RecordResource::resource names a kind's own); none
    // for a post that reads no record of the API's: an archive, an upload, nothing at all.
    const auto rules = [](Model::AttributeRules (*table)()) { return RecordResource::sameRules(table); };
    // Takes the entity only because setAttributes expects such a function; the rules it returns
    // are empty for whatever entity comes.
    const auto noRecord = [](const JsonAPI::Entity &) { return Model::AttributeRules(); };

    // Written out because login needs the connection, which the handler adapter drops.
    const Handler login = [this](const JsonAPI::Request &request,
                                 const ApiConnection &connection) {
        return AuthResources::login(*this, request, connection);
    };
    // Shared ownership lets the cache outlive this function and lets the copies of the ping
    // handler use one reply. It could not be captured by value, because its mutex cannot be
    // copied.
    const auto pingReplies = std::make_shared<PerSecondReply>();
    // The request is ignored, and that is what makes one cached reply right for everybody; a ping
    // that depended on its caller could not use the cache.
    const Handler ping = [this, pingReplies](const JsonAPI::Request &, const ApiConnection &) {
        return pingReplies->get(m_clock, [this] { return AuthResources::ping(*this); });
    };

    add(u"auth"_s, Resource()
                           .setAttributes(rules(AuthResources::credentialsRules))
                           .setPost(everyone, u"4.2.0"_s, login));
    // With RecordResource::resource the first list may read and the second may change; the record
    // kind supplies the rest, so entries of this form differ in name, kind and version alone.
    add(u"zones"_s, RecordResource::resource(*this, ZoneResources::zones(*this), everyone, admins,
                                              u"4.2.0"_s));
    add(u"schedule_days"_s, RecordResource::resource(*this, PlanResources::scheduleDays(*this),
                                                      everyone, admins, u"4.2.0"_s));
    add(u"buttons"_s, RecordResource::resource(*this, ButtonResources::buttons(*this), everyone,
                                                admins, u"4.2.0"_s));
    add(u"shop_parts"_s, RecordResource::resource(*this, PlanResources::shopParts(*this),
                                                   everyone, admins, u"4.2.0"_s));
    // The two device kinds share their handlers.
    using DeviceKind = DeviceResources::Kind;
    // Does what handler does and also fixes the device kind, so one function serves end devices
    // and gateways without having to work out the kind from the request.
    const auto ofKind = [this](DeviceKind kind,
                               JsonAPIDispatcher::Reply (*call)(const JsonAPIDispatcher &,
                                                                const JsonAPI::Request &,
                                                                DeviceKind)) {
        return Handler([this, kind, call](const JsonAPI::Request &request, const ApiConnection &) {
            return call(*this, request, kind);
        });
    };
    add(u"devices"_s,
        RecordResource::resource(*this, DeviceResources::devices(*this, DeviceKind::EndDevices),
                                 everyone, admins, u"4.3.0"_s));
    // Everyone may post states here, while changing the button records themselves is left to
    // administrators under "buttons".
    add(u"button_states"_s,
        Resource()
                .setAttributes(rules(JsonAPI::ButtonState::changeRules))
                .setGetOne(everyone, u"4.2.0"_s, handler(&ButtonResources::getState))
                .setGetAll(everyone, u"4.2.0"_s, handler(&ButtonResources::getStates))
                .setPost(everyone, u"4.2.0"_s, handler(&ButtonResources::postStates)));
    // Running a blueprint once is open to everyone, whereas posting to "blueprints" takes an
    // administrator.
    add(u"oneshot_blueprint"_s,
        Resource()
                .setAttributes(rules(JsonAPI::ActionBlueprintInstance::changeRules))
                .setPost(everyone, u"4.2.0"_s, handler(&BlueprintResources::runOnce)));
    // This entry and the next share rules, groups, version and function and differ only in the
    // device kind, so a change to one usually belongs in the other too.
    add(u"device_function_call"_s,
        Resource()
                .setAttributes(rules(JsonAPI::DeviceFunctionCall::changeRules))
                .setPost(admins, u"4.10.0"_s,
                         ofKind(DeviceKind::EndDevices, &DeviceResources::callFunctions)));
    add(u"router_device_function_call"_s,
        Resource()
                .setAttributes(rules(JsonAPI::DeviceFunctionCall::changeRules))
                .setPost(admins, u"4.10.0"_s,
                         ofKind(DeviceKind::Gateways, &DeviceResources::callFunctions)));
    add(u"device_types"_s,
        Resource().setGetAll(everyone, u"4.3.0"_s, handler(&DeviceResources::getTypes)));
    // One description feeds both read handlers, so a single state and the list come from the same
    // source. Nothing is registered for changing or deleting, hence no rules either;
    // "device_modes" below is built the same way.
    const auto deviceStates = DeviceResources::states(*this);
    add(u"device_states"_s,
        Resource()
                .setGetOne(everyone, u"4.2.0"_s, RecordResource::getOneHandler(*this, deviceStates))
                .setGetAll(everyone, u"4.2.0"_s, RecordResource::getAllHandler(deviceStates)));
    // Passes nothing of the request on, so a read with an id gives the same answer as one without.
    const Handler settings = [this](const JsonAPI::Request &, const ApiConnection &) {
        return SettingsResources::getSettings(*this);
    };
    // Reading starts at an earlier version than posting: a 4.5.0 client gets the settings but may
    // not change them, a 4.5.3 client may do both if its account is an administrator's.
    add(u"settings"_s,
        Resource()
                .setAttributes(rules(JsonAPI::Settings::changeRules))
                .setGetOne(everyone, u"4.4.0"_s, settings)
                .setGetAll(everyone, u"4.4.0"_s, settings)
                .setPost(admins, u"4.5.3"_s, handler(&SettingsResources::postSettings)));
    const auto deviceModes = DeviceResources::modes(*this);
    add(u"device_modes"_s,
        Resource()
                .setGetOne(everyone, u"4.2.0"_s, RecordResource::getOneHandler(*this, deviceModes))
                .setGetAll(everyone, u"4.2.0"_s, RecordResource::getAllHandler(deviceModes)));
    // One function serves both deletions, so it has to tell from the request whether a single user
    // or a list is meant. Reading is open to everyone, and the handlers get no connection, only
    // the request.
    add(u"users"_s, Resource()
                            .setAttributes(rules(JsonAPI::UserInfo::changeRules))
                            .setGetOne(everyone, u"4.2.0"_s, handler(&UsersResources::getOne))
                            .setGetAll(everyone, u"4.2.0"_s, handler(&UsersResources::getAll))
                            .setPost(admins, u"4.2.0"_s, handler(&UsersResources::post))
                            .setDeleteOne(admins, u"4.2.0"_s, handler(&UsersResources::remove))
                            .setDeleteAll(admins, u"4.2.0"_s, handler(&UsersResources::remove)));
    // Reads and posts, with or without an id, all get the same reply. This is the one entry here
    // that also registers setPostOne.
    add(u"ping"_s, Resource()
                           .setAttributes(noRecord)
                           .setGetOne(everyone, u"4.2.0"_s, ping)
                           .setGetAll(everyone, u"4.2.0"_s, ping)
                           .setPostOne(everyone, u"4.2.0"_s, ping)
                           .setPost(everyone, u"4.2.0"_s, ping));
    // The comparison is case-sensitive and other ids are not refused at this point: "minute"
    // selects Minute, while "Minute" or "hour" both select Hourly.
    const Handler statistics = [this](const JsonAPI::Request &request, const ApiConnection &) {
        // Only the exact id "minute" reads minute entries.
        return HistoryResources::getStatistics(*this, request,
                                               request.id == u"minute"_s
                                                       ? StatisticsDatabase::Minute
                                                       : StatisticsDatabase::Hourly);
    };
    // A read without an id means minute entries. It needs its own handler, because the one above
    // would choose Hourly for a request whose id is not "minute".
    const Handler minuteStatistics = [this](const JsonAPI::Request &request,
                                            const ApiConnection &) {
        return HistoryResources::getStatistics(*this, request, StatisticsDatabase::Minute);
    };
    add(u"statistics"_s, Resource()
                                 .setGetOne(everyone, u"4.2.0"_s, statistics)
                                 .setGetAll(everyone, u"4.2.0"_s, minuteStatistics));
    add(u"faults"_s,
        Resource().setGetAll(everyone, u"4.10.0"_s, handler(&HardwareResources::getFaults)));
    // Every account reads the journal, one that a zone whitelist limits only the entries about
    // what it may see: the reply leaves the others out.
    const Handler systemLog = handler(&HistoryResources::getSystemLog);
    // Both reads run the same function, so what an id means for the journal is settled in
    // getSystemLog and not by the table. The same holds for "statistics_info" and
    // getStatisticsInfo.
    add(u"system_log"_s, Resource()
                                 .setGetOne(everyone, u"4.2.0"_s, systemLog)
                                 .setGetAll(everyone, u"4.2.0"_s, systemLog));
    const Handler statisticsInfo = handler(&HistoryResources::getStatisticsInfo);
    add(u"statistics_info"_s, Resource()
                                      .setGetOne(everyone, u"4.2.0"_s, statisticsInfo)
                                      .setGetAll(everyone, u"4.2.0"_s, statisticsInfo));
    // Unlike the settings handler, this one hands the request on, so the answer may depend on it.
    const Handler systemTime = [this](const JsonAPI::Request &request, const ApiConnection &) {
        return SettingsResources::getSystemTime(*this, request);
    };
    // Everyone may ask for the time, but only administrators may set it.
    add(u"system_time"_s,
        Resource()
                .setAttributes(rules(JsonAPI::TimeInfo::changeRules))
                .setGetOne(everyone, u"4.2.0"_s, systemTime)
                .setGetAll(everyone, u"4.2.0"_s, systemTime)
                .setPost(admins, u"4.2.0"_s, handler(&SettingsResources::postSystemTime)));
    {
        // The record kind supplies the rules and the deletions, while reading and posting have
        // functions of their own; that is why the entry is put together by hand and not by
        // RecordResource::resource. Its rules already are a function of the entity, so they go to
        // setAttributes without the rules wrapper.
        const RecordResource::RecordKind<Model::ImageItem> images
                = ImageItemResources::imageItems(*this);
        add(u"image_items"_s,
            Resource()
                    .setAttributes(images.rules)
                    .setGetOne(everyone, u"4.2.0"_s, handler(&ImageItemResources::getOne))
                    .setGetAll(everyone, u"4.2.0"_s, handler(&ImageItemResources::getAll))
                    .setPost(admins, u"4.2.0"_s, handler(&ImageItemResources::post))
                    .setDeleteOne(admins, u"4.2.0"_s,
                                  RecordResource::deleteOneHandler(*this, images))
                    .setDeleteAll(admins, u"4.2.0"_s,
                                  RecordResource::deleteAllHandler(*this, images)));
    }
    add(u"indicators"_s, RecordResource::resource(*this, PlanResources::indicators(*this),
                                                   everyone, admins, u"4.2.0"_s));
    // Posting needs 4.3.0, while reading and deleting start at 4.2.0, so a 4.2.0 client can remove
    // a blueprint but not add or change one.
    add(u"blueprints"_s,
        Resource()
                // A blueprint is added with the blueprints it nests and changed alone.
                .setAttributes([](const JsonAPI::Entity &entity) {
                    // The id decides which table applies. An id that is no UUID, such as "new",
                    // parses to a null QUuid and gets the rules for an addition with its nested
                    // blueprints; a proper UUID names an existing blueprint and gets the rules for
                    // that one alone. These rules must match what BlueprintResources::post reads
                    // in each case.
                    return QUuid::fromString(entity.id).isNull()
                            ? JsonAPI::BlueprintWithDependencies::changeRules()
                            : JsonAPI::ActionBlueprint::changeRules();
                })
                .setGetOne(everyone, u"4.2.0"_s, handler(&BlueprintResources::getOne))
                .setGetAll(everyone, u"4.2.0"_s, handler(&BlueprintResources::getAll))
                .setPost(admins, u"4.3.0"_s, handler(&BlueprintResources::post))
                .setDeleteOne(admins, u"4.2.0"_s, handler(&BlueprintResources::removeOne))
                .setDeleteAll(admins, u"4.2.0"_s, handler(&BlueprintResources::removeListed)));
    add(u"action_nodes"_s,
        Resource().setGetAll(everyone, u"4.2.0"_s, handler(&BlueprintResources::getNodes)));
    // Even reading is for administrators here, as it is for the restore state, the radio status,
    // the COM ports and the Modbus and BACnet mappings; the other reads put together in this table
    // are open to everyone.
    add(u"system_backup"_s,
        Resource().setGetAll(admins, u"4.2.0"_s, handler(&BackupResources::backup)));
    // The state of a restore can be read from 5.8.0 on, but a restore can be posted from 4.2.0 on:
    // a 5.0.0 client can start one without being able to ask how it stands.
    add(u"system_backup_restore"_s,
        Resource()
                .setAttributes(noRecord)
                .setGetAll(admins, u"5.8.0"_s, handler(&BackupResources::restoreState))
                .setPost(admins, u"4.2.0"_s, handler(&BackupResources::restore)));
    // Offers a post and nothing else, so a plain read cannot trigger the reset.
    add(u"system_factory_reset"_s,
        Resource()
                .setAttributes(noRecord)
                .setPost(admins, u"4.2.0"_s, handler(&BackupResources::factoryReset)));
    add(u"radio_status"_s,
        Resource().setGetAll(admins, u"4.2.0"_s, handler(&HardwareResources::getRadioStatus)));
    add(u"available_com_ports"_s,
        Resource().setGetAll(admins, u"4.2.0"_s, handler(&HardwareResources::getComPorts)));
    // The scene is read as a whole, with no read of a single item. Deleting one item and deleting
    // a list have separate functions, unlike the users' deletions.
    add(u"view_3d_items"_s,
        Resource()
                .setAttributes(rules(JsonAPI::View3DItem::changeRules))
                .setGetAll(everyone, u"5.1.0"_s, handler(&View3DResources::getScene))
                .setPost(admins, u"5.1.0"_s, handler(&View3DResources::changeItems))
                .setDeleteOne(admins, u"4.5.0"_s, handler(&View3DResources::removeItem))
                .setDeleteAll(admins, u"4.5.0"_s, handler(&View3DResources::removeListedItems)));
    add(u"view_3d_bundle_archive"_s,
        Resource()
                .setAttributes(noRecord)
                .setPost(admins, u"5.1.0"_s, handler(&View3DResources::importArchive)));
    // Models, like the textures below, are fetched one at a time by id; no list is registered for
    // either.
    add(u"view_3d_model"_s,
        Resource().setGetOne(everyone, u"5.1.0"_s, handler(&View3DResources::getModel)));
    add(u"view_3d_texture"_s,
        Resource().setGetOne(everyone, u"5.1.0"_s, handler(&View3DResources::getTexture)));
    // The kind supplies the rules and both reads, but posting goes through postPowerOn, and no
    // deletion is registered.
    const auto powerOn = HardwareResources::powerOn(*this);
    add(u"power_on_statistics"_s,
        Resource()
                .setAttributes(powerOn.rules)
                .setGetOne(everyone, u"4.5.0"_s, RecordResource::getOneHandler(*this, powerOn))
                .setGetAll(everyone, u"4.5.0"_s, RecordResource::getAllHandler(powerOn))
                .setPost(admins, u"4.5.0"_s, handler(&HardwareResources::postPowerOn)));
    const Handler getModbusMapping = [this](const JsonAPI::Request &request,
                                            const ApiConnection &) {
        return MappingResources::getModbusMapping(*this, request);
    };
    const Handler postModbusMapping = [this](const JsonAPI::Request &request,
                                             const ApiConnection &) {
        return MappingResources::postModbusMapping(*this, request);
    };
    // The mapping is read without an id, and both methods are for administrators. Reading starts
    // at 4.0.0 and posting at 4.7.0, so a client in between can look at the mapping but not change
    // it.
    add(u"modbus_mapping"_s, Resource()
                                     .setAttributes(rules(JsonAPI::ModbusMapping::changeRules))
                                     .setGetAll(admins, u"4.0.0"_s, getModbusMapping)
                                     .setPost(admins, u"4.7.0"_s, postModbusMapping));
    // The chained call comes after the generic resource has been built, so deleting a list uses
    // this function while the other methods stay as the record kind provides them.
    add(u"view_3d_camera_points"_s,
        RecordResource::resource(*this, View3DResources::cameraPoints(*this), everyone, admins,
                                 u"4.7.0"_s)
                .setDeleteAll(admins, u"4.7.0"_s,
                              handler(&View3DResources::removeListedCameraPoints)));
    // Gateways decide where the server connects: administrators alone change them.
    add(u"router_devices"_s,
        RecordResource::resource(*this, DeviceResources::devices(*this, DeviceKind::Gateways),
                                 everyone, admins, u"5.0.0"_s));
    // Posting is open to everyone, as with the button states and one-shot blueprints, so whatever
    // limits an ordinary user's changes must come from the rules or from setActiveActionProperties
    // itself.
    add(u"active_action_properties"_s,
        Resource()
                .setAttributes(rules(JsonAPI::ActiveAction::changeRules))
                .setGetOne(everyone, u"5.4.0"_s, handler(&BlueprintResources::getActiveAction))
                .setGetAll(everyone, u"5.4.0"_s, handler(&BlueprintResources::getActiveActions))
                .setPost(everyone, u"5.4.0"_s,
                         handler(&BlueprintResources::setActiveActionProperties)));
    // An upload: the zone it carries is checked by the zones' own rules.
    add(u"zone_image"_s, Resource()
                                 .setAttributes(noRecord)
                                 .setGetOne(everyone, u"5.5.0"_s, handler(&ZoneResources::getImage))
                                 .setPost(admins, u"5.5.0"_s, handler(&ZoneResources::postImage)));
    // Has the shape of the Modbus entry, but both methods start at the same version.
    add(u"bacnet_mapping"_s,
        Resource()
                .setAttributes(rules(JsonAPI::BacnetMapping::changeRules))
                .setGetAll(admins, u"5.6.0"_s, handler(&MappingResources::getBacnetMapping))
                .setPost(admins, u"5.6.0"_s, handler(&MappingResources::postBacnetMapping)));
}
