// The API's vocabulary: every resource, its methods, the groups that may call each and the
// lowest client version that may. A method whose handler is not built into this server yet
// answers as an unknown command, after the same group and version checks.
#include "api/server/jsonapidispatcher.h"

#include "api/resources/authresources.h"

using namespace Qt::StringLiterals;

void JsonAPIDispatcher::registerResources()
{
    const QStringList everyone{u"admin"_s, u"user"_s};
    const QStringList admins{u"admin"_s};
    const Handler later = notBuiltYet();
    const auto add = [this](const QString &name, const Resource &resource) {
        m_resources.insert(name, resource);
    };
    // A record resource: reads for everyone, changes for administrators.
    const auto records = [&](const QString &version) {
        return Resource()
                .setGetOne(everyone, version, later)
                .setGetAll(everyone, version, later)
                .setPost(admins, version, later)
                .setDeleteOne(admins, version, later)
                .setDeleteAll(admins, version, later);
    };
    // Readable by everyone, one and all.
    const auto readable = [&](const QString &version) {
        return Resource().setGetOne(everyone, version, later).setGetAll(everyone, version, later);
    };

    const Handler login = [this](const JsonAPI::Request &request,
                                 const ApiConnection &connection) {
        return AuthResources::login(*this, request, connection);
    };
    const Handler ping = [this](const JsonAPI::Request &, const ApiConnection &) {
        return AuthResources::ping(*this);
    };

    add(u"auth"_s, Resource().setPost(everyone, u"4.2.0"_s, login));
    add(u"zones"_s, records(u"4.2.0"_s));
    add(u"schedule_days"_s, records(u"4.2.0"_s));
    add(u"buttons"_s, records(u"4.2.0"_s));
    add(u"shop_parts"_s, records(u"4.2.0"_s));
    add(u"devices"_s, records(u"4.3.0"_s));
    add(u"button_states"_s, readable(u"4.2.0"_s).setPost(everyone, u"4.2.0"_s, later));
    add(u"oneshot_blueprint"_s, Resource().setPost(everyone, u"4.2.0"_s, later));
    add(u"device_function_call"_s, Resource().setPost(admins, u"4.10.0"_s, later));
    add(u"router_device_function_call"_s, Resource().setPost(admins, u"4.10.0"_s, later));
    add(u"device_types"_s, Resource().setGetAll(everyone, u"4.3.0"_s, later));
    add(u"device_states"_s, readable(u"4.2.0"_s));
    add(u"settings"_s, readable(u"4.4.0"_s).setPost(admins, u"4.5.3"_s, later));
    add(u"device_modes"_s, readable(u"4.2.0"_s));
    add(u"users"_s, records(u"4.2.0"_s));
    add(u"ping"_s, Resource()
                           .setGetOne(everyone, u"4.2.0"_s, ping)
                           .setGetAll(everyone, u"4.2.0"_s, ping)
                           .setPostOne(everyone, u"4.2.0"_s, ping)
                           .setPost(everyone, u"4.2.0"_s, ping));
    add(u"statistics"_s, readable(u"4.2.0"_s));
    add(u"faults"_s, Resource().setGetAll(everyone, u"4.10.0"_s, later));
    add(u"system_log"_s, readable(u"4.2.0"_s));
    add(u"statistics_info"_s, readable(u"4.2.0"_s));
    add(u"system_time"_s, readable(u"4.2.0"_s).setPost(admins, u"4.2.0"_s, later));
    add(u"image_items"_s, records(u"4.2.0"_s));
    add(u"indicators"_s, records(u"4.2.0"_s));
    add(u"blueprints"_s, records(u"4.2.0"_s).setPost(admins, u"4.3.0"_s, later));
    add(u"action_nodes"_s, Resource().setGetAll(everyone, u"4.2.0"_s, later));
    add(u"system_backup"_s, Resource().setGetAll(admins, u"4.2.0"_s, later));
    add(u"system_backup_restore"_s, Resource().setPost(admins, u"4.2.0"_s, later));
    add(u"system_factory_reset"_s, Resource().setPost(admins, u"4.2.0"_s, later));
    add(u"radio_status"_s, Resource().setGetAll(admins, u"4.2.0"_s, later));
    add(u"available_com_ports"_s, Resource().setGetAll(admins, u"4.2.0"_s, later));
    add(u"view_3d_items"_s, Resource()
                                    .setGetAll(everyone, u"5.1.0"_s, later)
                                    .setPost(admins, u"5.1.0"_s, later)
                                    .setDeleteOne(admins, u"4.5.0"_s, later)
                                    .setDeleteAll(admins, u"4.5.0"_s, later));
    add(u"view_3d_bundle_archive"_s, Resource().setPost(admins, u"5.1.0"_s, later));
    add(u"view_3d_model"_s, Resource().setGetOne(everyone, u"5.1.0"_s, later));
    add(u"view_3d_texture"_s, Resource().setGetOne(everyone, u"5.1.0"_s, later));
    add(u"power_on_statistics"_s, readable(u"4.5.0"_s).setPost(admins, u"4.5.0"_s, later));
    add(u"modbus_mapping"_s, Resource()
                                     .setGetAll(admins, u"4.0.0"_s, later)
                                     .setPost(admins, u"4.7.0"_s, later));
    add(u"view_3d_camera_points"_s, records(u"4.7.0"_s));
    add(u"router_devices"_s, records(u"5.0.0"_s));
    add(u"active_action_properties"_s,
        readable(u"5.4.0"_s).setPost(everyone, u"5.4.0"_s, later));
    add(u"zone_image"_s, Resource()
                                 .setGetOne(everyone, u"5.5.0"_s, later)
                                 .setPost(admins, u"5.5.0"_s, later));
    add(u"bacnet_mapping"_s, Resource()
                                     .setGetAll(admins, u"5.6.0"_s, later)
                                     .setPost(admins, u"5.6.0"_s, later));
}
