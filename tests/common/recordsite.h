// A site on a DispatcherRoot::OnFolder that holds records of every kind the API takes a change
// for, two of each where a kind has many, with two entries in the lists a record holds (the
// points of a day, the instances of a button, the overlays of a camera point, the rows of the
// settings, the entries of both maps), so that a walk of a record's attributes reaches later
// entries as well as the first. Built through the API as a client builds a site; the lamps and
// the gateway type are the api tests' own (sitetypes/), and every gateway port is one that is
// never open. Header-only; GUI thread.
#pragma once

#include "actions/actionscontroller.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/standardblueprints.h"
#include "devices/hostdevicescontroller.h"
#include "devices/hostportfactory.h"
#include "integration/bacnet/bacnetcontroller.h"
#include "integration/modbus/backendstatemodbussite.h"
#include "model/actionblueprint.h"
#include "model/attributerule.h"
#include "model/button.h"
#include "model/jsonapientity.h"
#include "model/propertymanualcontrol.h"
#include "model/scheduleday.h"
#include "model/typedvalue.h"
#include "model/view3dcamerapoint.h"
#include "state/authcontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/usersdatabase.h"

#include "apitestsupport.h"
#include "bundlezip.h"
#include "dispatcherroot.h"
#include "meshfiles.h"
#include "pumpbundle.h"
#include "testwaits.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTest>
#include <QUuid>
#include <QVariantMap>
#include <QVersionNumber>

#include <algorithm>
#include <memory>
#include <optional>

namespace RecordSite {

// A gateway port that is never open: the settings' rows make gateways, which must not reach
// this machine's serial ports or radio stick.
template<typename Config>
class ClosedPort final : public HostDeviceBase<Config>
{
public:
    QString name() const override { return QStringLiteral("closed"); }
    bool isOpen() const override { return false; }
    bool sendAndWait(const PacketData &, const Config &) override { return false; }
    bool enqueue(const PacketData &, const Config &) override { return false; }

protected:
    void applyConfig() override { }
};

class ClosedPorts final : public HostPortFactory
{
public:
    std::shared_ptr<HostDeviceBase<MRFRadioConfig>> createUsbStick() override
    {
        return std::make_shared<ClosedPort<MRFRadioConfig>>();
    }
    std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> createLoRaModem(const QString &) override
    {
        return std::make_shared<ClosedPort<LoRaRadioConfig>>();
    }
    std::shared_ptr<HostDeviceBase<RS485RadioConfig>> createRS485HostDevice(
            RS485PortManager *, const QString &, const RS485RadioConfig &config) override
    {
        auto port = std::make_shared<ClosedPort<RS485RadioConfig>>();
        port->setConfig(config);
        return port;
    }
};

// The services of the site's server: both maps' servers beside the action engine, and ports
// that are never open.
inline BackendServices services()
{
    BackendServices services;
    services.modbus = modbusMappingServiceFactory();
    services.bacnet = bacnetMappingServiceFactory();
    services.hostPorts = std::make_shared<ClosedPorts>();
    return services;
}

struct Site
{
    // The record of each record resource that a walk changes; the kind's other records
    // lend it values. Users are known by their login (see OnFolder::records).
    QHash<QString, QUuid> changed;
    // The records that lend the changed ones their values.
    QList<QUuid> lenders;
    // `bulb` is of the program's own lamp type, whose power-on hours are counted.
    QUuid hall, annex, workshop, store, lamp, counter, bulb, gateway, cellar, button, otherButton,
            indicator, textIndicator, image, otherImage, pump, twin, valve, tank, parentCamera,
            camera, workdays, weekend, blueprint, otherBlueprint;
    // A blueprint whose level an operator steers while it runs: it sets the power of its
    // zones to its exposed "level".
    QUuid levelBlueprint;
    // An instance of the level blueprint running with an exposed value, its handle; it is
    // not stored and ends with the server.
    QUuid activeAction;
};

inline QString text(const QUuid &uid)
{
    return uid.toString(QUuid::WithoutBraces);
}

namespace detail {

using namespace Qt::StringLiterals;
using DispatcherRoot::entity;
using DispatcherRoot::viaJson;

inline Model::ActionBlueprintInstance powerInstance(int power, const QSet<QUuid> &zones)
{
    return Model::ActionBlueprintInstance(
            Model::standardBlueprintUid2(),
            {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(power),
                                         std::nullopt)},
            zones);
}

inline bool fail(const char *what)
{
    qWarning() << "The site could not be built:" << what;
    return false;
}

} // namespace detail

// Starts an instance of the level blueprint in the workshop; its handle, null where none was
// started. An instance ends with the server.
inline QUuid activate(DispatcherRoot::OnFolder &server, const Site &site)
{
    using namespace detail;
    ActionsService *actions = server.root().state().actionsService();
    if (!actions)
        return {};
    return actions->activate(
            site.levelBlueprint, {site.workshop}, ActionsService::Manual,
            {Model::ExposedPropertyValue(u"level"_s, Model::TypedValue::fromDouble(30),
                                         std::nullopt)});
}

// The level blueprint, as the editor stores it.
inline QVariantMap levelBlueprint()
{
    using namespace detail;
    Model::ActionBlueprint blueprint(u"Level"_s, QUuid());
    const QUuid level = QUuid::createUuid();
    blueprint.addNode(u"type/double"_s, level);
    Model::NodePropertyInstance &value = blueprint.findNode(level)->property(u"value"_s);
    value.value = Model::TypedValue::fromDouble(0);
    value.exposed = true;
    value.control = Model::PropertyManualControl::ControlSlider;
    value.globalName = u"level"_s;
    const QUuid output = QUuid::createUuid();
    blueprint.addNode(u"output"_s, output);
    blueprint.findNode(output)->property(u"property"_s).value
            = Model::TypedValue::fromString(u"power"_s);
    Model::NodeInputInstance &input = blueprint.findNode(output)->input(u"value"_s);
    input.connectionNode = level;
    input.connectionProperty = u"value"_s;
    QVariantMap entity
            = viaJson(JsonAPI::ActionBlueprint::toVariant(blueprint, QVersionNumber(5, 8, 0))).toMap();
    entity.insert(u"id"_s, u"new"_s);
    return entity;
}

// Builds the site on the started server; false, with the step in the log, where a step failed.
inline bool build(DispatcherRoot::OnFolder &server, Site &site)
{
    using namespace detail;
    const auto part = [&server](const QString &name) {
        return server.added(u"shop_parts"_s, entity(u"shop_part"_s, QString(), {{u"name"_s, name}}));
    };
    site.hall = part(u"Hall"_s);
    site.annex = part(u"Annex"_s);
    const auto zone = [&server](const QUuid &part, const QString &name, const QVariantMap &more) {
        QVariantMap attributes{{u"part_uid"_s, text(part)}, {u"name"_s, name}};
        attributes.insert(more);
        return server.added(u"zones"_s, entity(u"zone"_s, QString(), attributes));
    };
    site.workshop = zone(site.hall, u"Workshop"_s, {});
    site.store = zone(site.annex, u"Store"_s,
                      {{u"shape"_s, u"tri"_s},
                       {u"text_shape"_s, u"manual"_s},
                       {u"shape_params"_s, QVariantMap{{u"rotation"_s, 10}}},
                       {u"max_text_size"_s, 12}});
    const auto device = [&server](const QString &resource, const QString &url, const QUuid &zone,
                                  const QVariantMap &data, const QVariant &address = {}) {
        QVariantMap attributes{{u"url"_s, url}, {u"version"_s, 1}, {u"persistent_data"_s, data}};
        if (address.isValid())
            attributes.insert(u"address"_s, address);
        if (!zone.isNull())
            attributes.insert(u"zone_uid"_s, text(zone));
        return server.added(resource, entity(u"device"_s, u"new"_s, attributes));
    };
    const QVariant address = Model::TypedValue::fromInteger(7).toVariant();
    site.lamp = device(u"devices"_s, u"ApiLamp.qml"_s, site.workshop,
                       {{u"name"_s, u"Bench"_s}, {u"secret"_s, u"s3"_s}});
    site.counter = device(u"devices"_s, u"ApiCounter.qml"_s, site.store,
                          {{u"name"_s, u"Meter"_s}, {u"period"_s, 30}, {u"scale"_s, 2.5}}, address);
    site.bulb = device(u"devices"_s, u"Lamp.qml"_s, site.workshop, {});
    site.gateway = device(u"router_devices"_s, u"ApiGateway.qml"_s, QUuid(),
                          {{u"name"_s, u"Office"_s}});
    site.cellar = device(u"router_devices"_s, u"ApiGateway.qml"_s, QUuid(),
                         {{u"name"_s, u"Cellar"_s}}, address);

    const auto button = [&server](const QUuid &part, const QString &name, bool toggle,
                                  const std::vector<Model::ActionBlueprintInstance> &instances) {
        Model::Button button;
        button.partUid = part;
        button.name = name;
        button.toggle = toggle;
        button.blueprints = instances;
        return server.added(u"buttons"_s, viaJson(JsonAPI::Button::toVariant(button)).toMap());
    };
    site.button = button(site.hall, u"Power"_s, false,
                         {powerInstance(10, {site.workshop}),
                          powerInstance(15, {site.workshop, site.store})});
    site.otherButton = button(site.annex, u"Store power"_s, true, {powerInstance(20, {site.store})});
    // A value indicator, showing the lamp's power, and a text indicator.
    site.indicator = server.added(u"indicators"_s,
                                  entity(u"indicator"_s, QString(),
                                         {{u"part_uid"_s, text(site.hall)},
                                          {u"label"_s, u"T"_s},
                                          {u"indicator_type"_s, 1},
                                          {u"display_value_device"_s, text(site.lamp)},
                                          {u"display_value_property"_s, u"power"_s}}));
    site.textIndicator = server.added(u"indicators"_s,
                                      entity(u"indicator"_s, QString(),
                                             {{u"part_uid"_s, text(site.annex)},
                                              {u"label"_s, u"H"_s},
                                              {u"horizontal_alignment"_s, 2}}));
    const auto image = [&server](const QUuid &part, const QByteArray &name) {
        return server.added(u"image_items"_s, entity(u"binary_wrapper"_s, QString(),
                                                     {{u"image"_s, QByteArray("\x89PNG ") + name},
                                                      {u"format"_s, QByteArray("png")},
                                                      {u"name"_s, name},
                                                      {u"part_uid"_s, part.toRfc4122()}}));
    };
    site.image = image(site.hall, "Plan");
    site.otherImage = image(site.annex, "Map");

    // Two items of one model, so that either may take another model and the first is kept,
    // and two of another, painted with two materials.
    const auto archive = [&server](const QUuid &part, const QByteArray &bytes) {
        return server.added(u"view_3d_bundle_archive"_s,
                            entity(u"binary_wrapper"_s, QString(),
                                   {{u"part_uid"_s, part.toRfc4122()}, {u"archive"_s, bytes}}));
    };
    site.pump = archive(site.hall, PumpBundle::archive());
    site.twin = archive(site.annex, PumpBundle::archive());
    MeshFiles::Mesh wide;
    wide.subsets = {{{-3, -2, 0}, {3, 2, 1}}};
    const QJsonArray painted{u"steel"_s, u"brass"_s};
    const QJsonObject manifest{
            {u"materials"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"steel"_s},
                                    {u"baseColor"_s, u"#808080"_s},
                                    {u"roughness"_s, 0.25}},
                        QJsonObject{{u"name"_s, u"brass"_s}, {u"baseColor"_s, u"#b5a642"_s}}}},
            {u"items"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"Valve"_s},
                                    {u"modelHash"_s, u"tank"_s},
                                    {u"proxyType"_s, u"button"_s},
                                    {u"proxyUid"_s, site.button.toString()},
                                    {u"materials"_s, painted}},
                        QJsonObject{{u"name"_s, u"Tank"_s},
                                    {u"modelHash"_s, u"tank"_s},
                                    {u"x"_s, 2.5},
                                    {u"locked"_s, true},
                                    {u"proxyType"_s, u"zone"_s},
                                    {u"proxyUid"_s, site.workshop.toString()},
                                    {u"useProxyColor"_s, true},
                                    {u"materials"_s, painted}}}}};
    const QVariantMap imported = server.admin(
            u"POST"_s, u"view_3d_bundle_archive"_s,
            QVariantList{
                    entity(u"binary_wrapper"_s, QString(),
                           {{u"part_uid"_s, site.annex.toRfc4122()},
                            {u"archive"_s,
                             BundleZip::zip({{u"manifest.json"_s, QJsonDocument(manifest).toJson()},
                                             {u"tank.mesh"_s, MeshFiles::fileOf(wide)}})}})});
    const QStringList items = ApiTest::reportedIds(imported, u"added"_s);
    if (items.size() != 2)
        return fail("the archive of two items");
    for (const QString &uid : items) {
        const QVariantMap item = server.records(u"view_3d_items"_s).value(QUuid::fromString(uid));
        const QString name = item.value(u"attributes"_s).toMap().value(u"name"_s).toString();
        (name == u"Valve"_s ? site.valve : site.tank) = QUuid::fromString(uid);
    }

    Model::View3DCameraPoint point;
    point.partUid = site.hall;
    point.name = u"Hall from above"_s;
    site.parentCamera = server.added(u"view_3d_camera_points"_s,
                                     viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());
    point.name = u"Pump"_s;
    point.parentCameraUid = site.parentCamera;
    point.zones = {site.workshop, site.store};
    point.indicators = {{site.indicator, u"T "_s, u" °C"_s, QString()},
                        {site.textIndicator, QString(), QString(), u"home"_s}};
    point.buttons = {{site.button, QString(), u"Power"_s}, {site.otherButton, u"bolt"_s, QString()}};
    point.opacityOverrides = {{site.pump, 0.5}, {site.tank, 0.25}};
    site.camera = server.added(u"view_3d_camera_points"_s,
                               viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());

    // The tank turns the view to the camera point and to the workshop's.
    QVariantMap tank = server.records(u"view_3d_items"_s).value(site.tank);
    QVariantMap tankAttributes = tank.value(u"attributes"_s).toMap();
    tankAttributes.insert(
            u"press_actions"_s,
            QVariantList{QVariantMap{{u"name"_s, u"set_camera"_s},
                                     {u"parameters"_s, QVariantMap{{u"camera"_s, text(site.camera)}}}},
                         QVariantMap{{u"name"_s, u"set_camera_by_zone"_s},
                                     {u"parameters"_s,
                                      QVariantMap{{u"zone"_s, text(site.workshop)}}}}});
    tank.insert(u"attributes"_s, tankAttributes);
    if (ApiTest::reportedIds(server.admin(u"POST"_s, u"view_3d_items"_s, QVariantList{tank}),
                             u"changed"_s)
                .size()
        != 1)
        return fail("the tank's press actions");

    Model::ScheduleDay day;
    day.name = u"Workdays"_s;
    day.daysOfWeek = {0, 1, 2, 3, 4};
    day.zones = {site.workshop, site.store};
    Model::ScheduleDayPoint morning;
    morning.time = QTime(8, 30);
    morning.actions = {powerInstance(40, {site.workshop}), powerInstance(45, {site.store})};
    Model::ScheduleDayPoint evening;
    evening.time = QTime(18, 0);
    evening.actions = {powerInstance(0, {site.workshop}), powerInstance(5, {site.store})};
    day.points = {morning, evening};
    site.workdays = server.added(u"schedule_days"_s,
                                 viaJson(JsonAPI::ScheduleDay::toVariant(day)).toMap());
    day.name = u"Weekend"_s;
    day.daysOfWeek = {5, 6};
    day.zones = {site.store};
    day.points = {morning};
    site.weekend = server.added(u"schedule_days"_s,
                                viaJson(JsonAPI::ScheduleDay::toVariant(day)).toMap());

    // Two blueprints of the site, copies of standard ones.
    QList<QUuid> blueprints;
    // The smallest, so that a walk of every node stays short; in the order of their uids
    // among those of one size, the same at every run.
    QVariantList standard = server.admin(u"GET"_s, u"blueprints"_s).value(u"data"_s).toList();
    const auto nodes = [](const QVariant &blueprint) {
        return blueprint.toMap().value(u"attributes"_s).toMap().value(u"nodes"_s).toList().size();
    };
    std::sort(standard.begin(), standard.end(), [&nodes](const QVariant &a, const QVariant &b) {
        if (nodes(a) != nodes(b))
            return nodes(a) < nodes(b);
        return a.toMap().value(u"id"_s).toString() < b.toMap().value(u"id"_s).toString();
    });
    for (const QVariant &listed : std::as_const(standard)) {
        if (blueprints.size() == 2)
            break;
        QVariantMap copy = listed.toMap();
        if (copy.value(u"attributes"_s).toMap().value(u"nodes"_s).toList().size() < 2)
            continue;
        copy.insert(u"id"_s, u"new"_s);
        QVariantMap attributes = copy.value(u"attributes"_s).toMap();
        attributes.insert(u"name"_s, u"Copy %1"_s.arg(blueprints.size() + 1));
        attributes.insert(u"system"_s, false);
        copy.insert(u"attributes"_s, attributes);
        blueprints.append(server.added(u"blueprints"_s, copy));
    }
    if (blueprints.size() != 2)
        return fail("two copies of standard blueprints");
    site.blueprint = blueprints.first();
    site.otherBlueprint = blueprints.last();
    site.levelBlueprint = server.added(u"blueprints"_s, levelBlueprint());
    if (site.levelBlueprint.isNull())
        return fail("the level blueprint");

    UsersDatabase &users = server.root().auth().users();
    if (!users.insertUser(u"operator"_s, u"secret"_s, u"user"_s)
        || !users.setUserWhitelist(u"operator"_s, {site.workshop, site.hall})
        || !users.insertUser(u"warden"_s, u"secret"_s, u"admin"_s)
        || !users.setUserAccessList(u"warden"_s, {u"schedules"_s, u"statistics"_s}))
        return fail("the users");

    // Two rows of each bus, on ports that are never open.
    const QVariantMap settings{
            {u"pwm"_s, QVariantMap{{u"0"_s, 0}, {u"20"_s, 40}, {u"40"_s, 90}, {u"60"_s, 140},
                                   {u"80"_s, 200}, {u"100"_s, 255}}},
            {u"mrf"_s, QVariantList{QVariantMap{{u"pan"_s, 7}, {u"address"_s, 12289},
                                                {u"channel"_s, 20}, {u"duty_cycle"_s, u"duty50"_s}},
                                    QVariantMap{{u"pan"_s, 8}, {u"address"_s, 12290},
                                                {u"channel"_s, 21}, {u"duty_cycle"_s, u"duty10"_s}}}},
            {u"lora"_s,
             QVariantList{QVariantMap{{u"address"_s, 1}, {u"bandwidth"_s, 125}, {u"coding_rate"_s, 5},
                                      {u"frequency"_s, 868100000}, {u"power"_s, 14},
                                      {u"spreading_factor"_s, 7}, {u"port_name"_s, u"ttyNone0"_s},
                                      {u"duty_cycle"_s, u"duty1"_s},
                                      {u"maximum_reply_length"_s, 64}},
                          QVariantMap{{u"address"_s, 2}, {u"bandwidth"_s, 250}, {u"coding_rate"_s, 6},
                                      {u"frequency"_s, 868300000}, {u"power"_s, 10},
                                      {u"spreading_factor"_s, 9}, {u"port_name"_s, u"ttyNone1"_s},
                                      {u"duty_cycle"_s, u"duty10"_s},
                                      {u"maximum_reply_length"_s, 32}}}},
            {u"rs485"_s,
             QVariantList{QVariantMap{{u"address"_s, 1}, {u"speed"_s, 9600}, {u"port_name"_s, u"ttyNone2"_s},
                                      {u"reply_wait_time"_s, 50}, {u"duty_cycle"_s, u"duty100"_s},
                                      {u"data_bits"_s, u"8bits"_s}, {u"stop_bits"_s, u"1stop"_s},
                                      {u"parity"_s, u"none"_s}, {u"flow_control"_s, u"none"_s},
                                      {u"raw_mode"_s, false}},
                          QVariantMap{{u"address"_s, 2}, {u"speed"_s, 19200}, {u"port_name"_s, u"ttyNone3"_s},
                                      {u"reply_wait_time"_s, 80}, {u"duty_cycle"_s, u"duty50"_s},
                                      {u"data_bits"_s, u"7bits"_s}, {u"stop_bits"_s, u"2stop"_s},
                                      {u"parity"_s, u"even"_s}, {u"flow_control"_s, u"none"_s},
                                      {u"raw_mode"_s, true}}}}};
    if (!ApiTest::errorCode(server.admin(u"POST"_s, u"settings"_s,
                                         entity(u"settings"_s, u"1"_s, settings)))
                 .isEmpty())
        return fail("the settings");

    const auto entry = [](const QString &key, const QUuid &uid, int address) {
        return QVariantMap{{key, text(uid)}, {u"address"_s, address}};
    };
    const auto property = [](const QUuid &device, const QString &name, int address) {
        return QVariantMap{{u"device"_s, text(device)}, {u"property"_s, name},
                           {u"cast"_s, u"int16"_s},  {u"multiplier"_s, 1.5},
                           {u"array_index"_s, 0},    {u"address"_s, address}};
    };
    const QVariantMap modbus{{u"enabled"_s, false},
                             {u"port"_s, 1502},
                             {u"bind_address"_s, u"127.0.0.1"_s},
                             {u"device_id"_s, 3},
                             {u"zones"_s, QVariantList{entry(u"zone"_s, site.workshop, 10),
                                                       entry(u"zone"_s, site.store, 11)}},
                             {u"device_properties"_s,
                              QVariantList{property(site.lamp, u"power"_s, 20),
                                           property(site.counter, u"count"_s, 21)}},
                             {u"buttons"_s, QVariantList{entry(u"button"_s, site.button, 30),
                                                         entry(u"button"_s, site.otherButton, 31)}}};
    if (!ApiTest::errorCode(server.admin(u"POST"_s, u"modbus_mapping"_s,
                                         entity(u"modbus_mapping"_s, u"1"_s, modbus)))
                 .isEmpty())
        return fail("the Modbus map");

    const auto object = [](const QString &type, const QString &objectType, int instance,
                           const QUuid &uid, const QVariantMap &more) {
        QVariantMap entry{{u"type"_s, type}, {u"object_type"_s, objectType},
                          {u"instance_id"_s, instance}, {u"units"_s, 95},
                          {u"name"_s, u"Object %1"_s.arg(instance)}, {u"uid"_s, text(uid)}};
        entry.insert(more);
        return entry;
    };
    const QVariantMap bacnet{
            {u"enabled"_s, false},
            {u"device_name"_s, u"Site"_s},
            {u"device_id"_s, 321},
            {u"interface_name"_s, QString()},
            {u"port"_s, 47808},
            {u"nat_global_ipv4"_s, QString()},
            {u"broadcast_ipv4"_s, QString()},
            {u"apdu_timeout"_s, 3000},
            {u"apdu_retries"_s, 2},
            {u"locale"_s, u"en_GB"_s},
            {u"location"_s, u"Basement"_s},
            {u"allow_time_change"_s, false},
            {u"entries"_s,
             QVariantList{object(u"zone_power"_s, u"analog_value"_s, 1, site.workshop,
                                 {{u"description"_s, u"Workshop power"_s}}),
                          object(u"property_value"_s, u"analog_input"_s, 2, site.lamp,
                                 {{u"property"_s, u"power"_s}, {u"multiplier"_s, 0.5}}),
                          object(u"array_value"_s, u"analog_input"_s, 3, site.counter,
                                 {{u"property"_s, u"count"_s}, {u"array_index"_s, 1}}),
                          object(u"zone_mode"_s, u"enum_value"_s, 4, site.store,
                                 {{u"enum_items"_s, QStringList{u"Auto"_s, u"Manual"_s}}})}}};
    const QVariantMap mapped = server.admin(u"POST"_s, u"bacnet_mapping"_s,
                                            entity(u"bacnet_mapping"_s, u"1"_s, bacnet));
    if (!ApiTest::errorCode(mapped).isEmpty()) {
        qWarning().noquote() << ApiTest::json(mapped);
        return fail("the BACnet map");
    }

    site.activeAction = activate(server, site);
    site.changed = {{u"shop_parts"_s, site.hall},
                    {u"zones"_s, site.workshop},
                    {u"devices"_s, site.counter},
                    {u"router_devices"_s, site.cellar},
                    {u"buttons"_s, site.button},
                    {u"indicators"_s, site.indicator},
                    {u"image_items"_s, site.image},
                    {u"view_3d_items"_s, site.tank},
                    {u"view_3d_camera_points"_s, site.camera},
                    {u"schedule_days"_s, site.workdays},
                    {u"blueprints"_s, site.blueprint},
                    {u"users"_s, QUuid::createUuidV5(QUuid(), u"operator"_s)}};
    site.lenders = {site.annex,     site.store,        site.lamp,   site.gateway,
                    site.otherButton, site.textIndicator, site.otherImage, site.pump,
                    site.twin,      site.valve,        site.parentCamera, site.weekend,
                    site.otherBlueprint};
    for (const QUuid &uid : std::as_const(site.lenders)) {
        if (uid.isNull())
            return fail("a record of the site");
    }
    for (auto it = site.changed.cbegin(); it != site.changed.cend(); ++it) {
        if (it.value().isNull())
            return fail(qPrintable(it.key()));
    }
    if (site.activeAction.isNull() || site.bulb.isNull())
        return fail("the running instance");
    // The gateways' objects are made, and the counted lamp's hours are kept, in the server's
    // thread.
    return QTest::qWaitFor(
            [&] {
                return server.root().state().hostDevicesController().getDevice(site.cellar) != nullptr
                        && server.records(u"power_on_statistics"_s).contains(site.bulb);
            },
            TarvikTest::DefaultWaitMs);
}

// A post of a resource: the record a walk changes, whether it is stored (read back after a
// restart) and whether the post reads it as a change (one that may leave nothing out).
struct Sample
{
    QVariantMap entity;
    bool stored = true;
    bool change = true;
};

// The record of the resource that a walk changes: the site's record of each record kind, the
// one entity of a resource that has one, the site's button's state and the counted lamp's
// hours, a running instance, and the posts the site makes for the resources whose post reads
// a record that is not stored. Nothing where the site has no record for the resource.
inline std::optional<Sample> sampleOf(DispatcherRoot::OnFolder &server, const Site &site,
                                      const QString &resource)
{
    using namespace Qt::StringLiterals;
    using DispatcherRoot::entity;
    const QUuid changed = site.changed.value(resource);
    if (!changed.isNull()) {
        const QVariantMap record = server.records(resource).value(changed);
        return record.isEmpty() ? std::nullopt : std::optional<Sample>({record, true, true});
    }
    const QVariant served = server.admin(u"GET"_s, resource).value(u"data"_s);
    // The one entity of a resource that serves one.
    if (served.typeId() == QMetaType::QVariantMap && !served.toMap().value(u"id"_s).isNull())
        return Sample{served.toMap(), true, true};
    // The counted lamp's hours; the site's button's state, which is its press, released as
    // a momentary button is and made anew at each start.
    for (const QUuid &uid : {site.button, site.bulb}) {
        for (const QVariant &record : served.toList()) {
            if (QUuid::fromString(record.toMap().value(u"id"_s).toString()) == uid)
                return Sample{record.toMap(), uid != site.button, true};
        }
    }
    // A running instance ends with the server: one is started anew for the walk.
    if (resource == u"active_action_properties"_s) {
        const QUuid handle = activate(server, site);
        QVariantMap action;
        const bool listed = QTest::qWaitFor(
                [&] {
                    action = ApiTest::dataEntity(server.admin(u"GET"_s, resource + u'/' + text(handle)));
                    return !action.isEmpty();
                },
                TarvikTest::DefaultWaitMs);
        return listed ? std::optional<Sample>({action, false, true}) : std::nullopt;
    }
    // Posts that run or call something, read as they come.
    if (resource == u"oneshot_blueprint"_s) {
        return Sample{entity(u"oneshot_blueprint"_s, Model::standardBlueprintUid2().toString(),
                             {{u"zones"_s, QVariantList{text(site.workshop)}},
                              {u"properties"_s,
                               QVariantList{QVariantMap{
                                       {u"node"_s, QVariant::fromValue(nullptr)},
                                       {u"property"_s, u"power"_s},
                                       {u"value"_s, Model::TypedValue::fromInteger(30).toVariant()},
                                       {u"control"_s, QVariant::fromValue(nullptr)}}}}}),
                      false, false};
    }
    if (resource == u"device_function_call"_s || resource == u"router_device_function_call"_s) {
        const bool gateway = resource.startsWith(u"router"_s);
        return Sample{entity(u"device_function_call"_s,
                             (gateway ? site.gateway : site.lamp).toString(),
                             {{u"function"_s, gateway ? u"reconnect"_s : u"blink"_s},
                              {u"parameters"_s, QVariantMap()}}),
                      false, true};
    }
    if (resource == u"system_time"_s) {
        return Sample{entity(u"time_info"_s, u"1"_s,
                             {{u"time"_s, u"2024-06-01T08:00:00"_s},
                              {u"timezone"_s, u"Europe/Tallinn"_s},
                              {u"ntp"_s, false}}),
                      false, true};
    }
    if (resource == u"auth"_s) {
        return Sample{entity(u"auth"_s, QString(),
                             {{u"login"_s, u"admin"_s}, {u"password"_s, QStringLiteral("rpjda")}}),
                      false, false};
    }
    return std::nullopt;
}

// Where a walk of a resource's post starts: its table of rules, and the site's record of it.
struct Walk
{
    std::optional<Sample> sample;
    Model::AttributeRules rules;
    // Why no walk can start: the post names no table of what it reads, or the site holds no
    // record for a table that is not empty.
    QString failure;
    // The post reads no record (an upload, an archive, nothing at all): nothing to walk.
    bool readsNothing = false;
};

inline Walk walkOf(DispatcherRoot::OnFolder &server, const Site &site, const QString &resource)
{
    Walk walk;
    const JsonAPIDispatcher::Resource methods = server.dispatcher().resources().value(resource);
    if (!methods.attributes) {
        walk.failure = QStringLiteral("the post names no table of the attributes it reads");
        return walk;
    }
    walk.sample = sampleOf(server, site, resource);
    walk.rules = methods.attributes(
            JsonAPI::Entity::fromVariant(walk.sample ? walk.sample->entity : QVariantMap()));
    walk.readsNothing = walk.rules.empty();
    if (!walk.readsNothing && !walk.sample)
        walk.failure = QStringLiteral("the site holds no record of it to change");
    return walk;
}

} // namespace RecordSite
