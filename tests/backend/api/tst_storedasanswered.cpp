// What the record resources answer as stored stays stored and runs as stored, across a
// restart of the server and the clean-ups that follow a removal: a record is never put on a
// parent that does not exist, and a device moved to another zone acts there at once. Through
// the dispatcher as the endpoints call it, against a real server root with the real action
// engine and live lamps of a test type; the root is built anew on the same folder to restart.
#include "api/server/jsonapidispatcher.h"
#include "conversion/attributereader.h"
#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/standardblueprints.h"
#include "devices/device.h"
#include "devices/enddevicescontroller.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/devicestate.h"
#include "model/imageitem.h"
#include "model/scheduleday.h"
#include "model/view3dcamerapoint.h"
#include "model/zone.h"
#include "state/authcontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "state/buttonscontroller.h"
#include "state/imageitemscontroller.h"
#include "state/indicatorscontroller.h"
#include "state/zonescontroller.h"

#include "apitestsupport.h"
#include "recordsite.h"
#include "bundlezip.h"
#include "dispatcherroot.h"
#include "meshfiles.h"
#include "pumpbundle.h"
#include "tarviktest.h"
#include "valuepaths.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <optional>
#include <tuple>

using namespace ApiTest;
using DispatcherRoot::entity;
using DispatcherRoot::viaJson;
using DispatcherRoot::zonePictureUpload;
using namespace Qt::StringLiterals;

namespace {

const QString adminPassword = u"rpjda"_s;
const QString lampUrl = u"ApiLamp.qml"_s;
// Long enough for a sanitized build with every core busy.
constexpr int WaitMs = 20000;

QString text(const QUuid &uid)
{
    return uid.toString(QUuid::WithoutBraces);
}

QVariantMap lampEntity(const QUuid &zone)
{
    return entity(u"device"_s, u"new"_s,
                  {{u"url"_s, lampUrl}, {u"zone_uid"_s, text(zone)}, {u"version"_s, 1}});
}

QVariantMap imageUpload(const QByteArray &part)
{
    return entity(u"binary_wrapper"_s, QString(),
                  {{u"image"_s, QByteArray("\x89PNG picture")},
                   {u"format"_s, QByteArray("png")},
                   {u"name"_s, QByteArray("Plan")},
                   {u"part_uid"_s, part}});
}

// A momentary button that runs the standard "set power" blueprint with `power` in `zone`.
QVariantMap powerButton(const QUuid &part, const QUuid &zone, int power)
{
    Model::Button button;
    button.partUid = part;
    button.name = u"Power %1"_s.arg(power);
    button.blueprints.push_back(Model::ActionBlueprintInstance(
            Model::standardBlueprintUid2(),
            {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(power),
                                         std::nullopt)},
            {zone}));
    return viaJson(JsonAPI::Button::toVariant(button)).toMap();
}

// The instances as a button's "blueprints" attribute carries them.
QVariantList instancesAttribute(const std::vector<Model::ActionBlueprintInstance> &instances)
{
    Model::Button button;
    button.blueprints = instances;
    return viaJson(JsonAPI::Button::toVariant(button))
            .toMap()
            .value(u"attributes"_s)
            .toMap()
            .value(u"blueprints"_s)
            .toList();
}

// One point at 08:00 running the instances, as a schedule day's "points" attribute.
QVariantList pointsAttribute(const std::vector<Model::ActionBlueprintInstance> &instances)
{
    Model::ScheduleDay day;
    Model::ScheduleDayPoint point;
    point.time = QTime(8, 0);
    point.actions = instances;
    day.points = {point};
    return viaJson(JsonAPI::ScheduleDay::toVariant(day))
            .toMap()
            .value(u"attributes"_s)
            .toMap()
            .value(u"points"_s)
            .toList();
}

Model::ActionBlueprintInstance powerInstance(const QUuid &blueprint, const QUuid &zone)
{
    return Model::ActionBlueprintInstance(
            blueprint,
            {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(50),
                                         std::nullopt)},
            {zone});
}

// A blueprint node that runs the blueprint with that uid.
QVariantMap nestedNode(const QUuid &blueprint)
{
    return {{u"uid"_s, text(QUuid::createUuid())},
            {u"type"_s, u"nested_action/"_s + blueprint.toString()},
            {u"x"_s, 0.0},
            {u"y"_s, 0.0},
            {u"inputs"_s, QVariantList()},
            {u"outputs"_s, QVariantList()},
            {u"properties"_s, QVariantList()}};
}

QVariantMap blueprintEntity(const QString &name, const QVariantList &nodes)
{
    return entity(u"action_blueprint"_s, QString(), {{u"name"_s, name}, {u"nodes"_s, nodes}});
}

QVariantMap archiveUpload(const QByteArray &part)
{
    return entity(u"binary_wrapper"_s, QString(),
                  {{u"part_uid"_s, part}, {u"archive"_s, PumpBundle::archive()}});
}

// A mesh of its own beside the pump's plane.
QByteArray tankMesh()
{
    MeshFiles::Mesh wide;
    wide.subsets = {{{-4, -2, 0}, {4, 2, 1}}};
    return MeshFiles::fileOf(wide);
}

// The resource whose records a post to `resource` makes or changes.
QString storedIn(const QString &resource)
{
    return resource == u"view_3d_bundle_archive"_s ? u"view_3d_items"_s : resource;
}

} // namespace

class tst_StoredAsAnswered : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void parentThatDoesNotExistIsRefused_data();
    void parentThatDoesNotExistIsRefused();
    void referencesToNothingRefused_data();
    void referencesToNothingRefused();
    void referencesThatExistAreTaken_data();
    void referencesThatExistAreTaken();
    void danglingReferenceOfTheStoredRecordKept();
    void nestedBlueprintBroughtAlongTaken();
    void blueprintsBroughtAlongCheckedAsTheirBlueprint_data();
    void blueprintsBroughtAlongCheckedAsTheirBlueprint();
    void blueprintRemovedAfterTheRecordKept_data();
    void blueprintRemovedAfterTheRecordKept();
    void zonePictureOntoNoPartRefused_data();
    void zonePictureOntoNoPartRefused();
    void movedDeviceActsInItsNewZone();
    void archiveReferenceThatDoesNotExistIsRefused_data();
    void archiveReferenceThatDoesNotExistIsRefused();

private:
    // The fixture's server, as the cases below call it.
    bool restart() { return m_server.restart(); }
    QVariantMap admin(const QString &method, const QString &link, const QVariant &data = {})
    {
        return m_server.admin(method, link, data);
    }
    QUuid added(const QString &resource, const QVariantMap &posted)
    {
        return m_server.added(resource, posted);
    }
    QMap<QUuid, QVariantMap> records(const QString &resource)
    {
        return m_server.records(resource);
    }
    QVariantMap scene()
    {
        return dataEntity(admin(u"GET"_s, u"view_3d_items"_s)).value(u"attributes"_s).toMap();
    }
    // What the server holds of the resource's kind, in an order of its own: the 3D scene
    // with its materials and textures.
    QVariantMap held(const QString &resource)
    {
        QVariantMap found;
        if (resource == u"view_3d_items"_s) {
            const QVariantMap attributes = scene();
            for (const QString &list : {u"items"_s, u"materials"_s, u"textures"_s}) {
                for (const QVariant &record : attributes.value(list).toList())
                    found.insert(list + u'/' + record.toMap().value(u"id"_s).toString(), record);
            }
            return found;
        }
        // The one entity of a resource that serves one.
        const QVariant data = admin(u"GET"_s, resource).value(u"data"_s);
        if (data.typeId() == QMetaType::QVariantMap)
            return {{u"entity"_s, data}};
        const QMap<QUuid, QVariantMap> byUid = records(resource);
        for (auto it = byUid.cbegin(); it != byUid.cend(); ++it) {
            // A lamp's hours are counted on from the statistics the server samples each
            // minute, "last_update" moving to the last sample counted: both change by
            // themselves between two reads (a restart counts at once). What a request can have
            // left here is the record itself; a change taken is told in its answer, which the
            // cases read.
            QVariantMap record = it.value();
            if (resource == u"power_on_statistics"_s) {
                QVariantMap attributes = record.value(u"attributes"_s).toMap();
                attributes.remove(u"power_on_hours"_s);
                attributes.remove(u"last_update"_s);
                record.insert(u"attributes"_s, attributes);
            }
            found.insert(it.key().toString(), record);
            // An image zone's picture, as it is served.
            const QVariantMap attributes = it.value().value(u"attributes"_s).toMap();
            if (resource != u"zones"_s
                || attributes.value(u"shape"_s)
                           != Model::zoneShapeToString(Model::ZoneShape::Image))
                continue;
            const QString link
                    = u"zone_image/"_s
                      + attributes.value(u"shape_params"_s).toMap().value(u"hash"_s).toString();
            found.insert(link, m_server.dispatcher().handleRequest(request(u"GET"_s, link), "admin").bytes);
        }
        return found;
    }
    QUuid recordOf(const QString &resource) const;
    // Removes a zone with a lamp in it and a part with a zone, a button, an indicator and an
    // image item on it, each once the clean-ups have taken what they held.
    bool removeOthers();
    bool setManual(const QUuid &lamp);
    int lampPower(const QUuid &lamp)
    {
        return dataEntity(admin(u"GET"_s, u"device_states/"_s + text(lamp)))
                .value(u"attributes"_s)
                .toMap()
                .value(u"state"_s)
                .toMap()
                .value(u"power"_s)
                .toInt();
    }
    bool press(const QUuid &button)
    {
        const QVariantMap reply = admin(
                u"POST"_s, u"button_states"_s,
                QVariantList{entity(u"button_state"_s, text(button), {{u"state"_s, 1}})});
        return reportedIds(reply, u"changed"_s) == QStringList{button.toString()};
    }

    DispatcherRoot::OnFolder m_server{adminPassword, RecordSite::services()};
    // Records of every kind, for the references the readers' tables name.
    RecordSite::Site m_site;
    QUuid m_part;
    QUuid m_zone;
    QUuid m_otherZone; // on the part, for the move
    QUuid m_lamp;
    QUuid m_button;
    QUuid m_indicator;
    QUuid m_image;
    QUuid m_item; // a 3D item
    QUuid m_twin; // another import of the item's archive: the same model, a material of its own
    QUuid m_tank; // a 3D item of another model
    QUuid m_parentCamera;
    QUuid m_camera; // below the parent, naming the zone, the indicator, the button, the item
    QUuid m_day; // a schedule day of the zone, with a point that runs a standard blueprint
    QUuid m_blueprint; // nests a standard blueprint
};

void tst_StoredAsAnswered::initTestCase()
{
    QVERIFY(m_server.isValid());
    QVERIFY(m_server.start());
    m_part = added(u"shop_parts"_s, entity(u"shop_part"_s, QString(), {{u"name"_s, u"Hall"_s}}));
    QVERIFY(!m_part.isNull());
    const auto zoneOn = [this](const QUuid &part, const QString &name) {
        return added(u"zones"_s,
                     entity(u"zone"_s, QString(), {{u"part_uid"_s, text(part)}, {u"name"_s, name}}));
    };
    m_zone = zoneOn(m_part, u"Workshop"_s);
    m_otherZone = zoneOn(m_part, u"Store"_s);
    QVERIFY(!m_zone.isNull());
    // The zone is drawn as a picture.
    const QVariantMap drawn = admin(
            u"POST"_s, u"zone_image"_s,
            QVariantList{zonePictureUpload(records(u"zones"_s).value(m_zone),
                                           Model::ImageItem::Image("\x89PNG workshop", u"png"_s))});
    QCOMPARE(reportedIds(drawn, u"changed"_s), QStringList{m_zone.toString()});
    m_lamp = added(u"devices"_s, lampEntity(m_zone));
    m_button = added(u"buttons"_s, powerButton(m_part, m_zone, 10));
    // A value indicator: it shows the lamp's power.
    m_indicator = added(u"indicators"_s, entity(u"indicator"_s, QString(),
                                                {{u"part_uid"_s, text(m_part)},
                                                 {u"label"_s, u"T"_s},
                                                 {u"indicator_type"_s, 1},
                                                 {u"display_value_device"_s, text(m_lamp)},
                                                 {u"display_value_property"_s, u"power"_s}}));
    m_blueprint
            = added(u"blueprints"_s, blueprintEntity(u"Nested power"_s,
                                                     {nestedNode(Model::standardBlueprintUid2())}));
    m_image = added(u"image_items"_s, imageUpload(m_part.toRfc4122()));
    m_item = added(u"view_3d_bundle_archive"_s, archiveUpload(m_part.toRfc4122()));
    m_twin = added(u"view_3d_bundle_archive"_s, archiveUpload(m_part.toRfc4122()));
    MeshFiles::Mesh tall;
    tall.subsets = {{{-1, -1, 0}, {1, 1, 6}}};
    const QJsonObject tank{
            {u"materials"_s, QJsonArray{QJsonObject{{u"name"_s, u"steel"_s},
                                                    {u"baseColor"_s, u"#808080"_s}}}},
            {u"items"_s, QJsonArray{QJsonObject{{u"name"_s, u"Tank"_s},
                                                {u"modelHash"_s, u"tank"_s},
                                                {u"materials"_s, QJsonArray{u"steel"_s}}}}}};
    m_tank = added(u"view_3d_bundle_archive"_s,
                   entity(u"binary_wrapper"_s, QString(),
                          {{u"part_uid"_s, m_part.toRfc4122()},
                           {u"archive"_s,
                            BundleZip::zip({{u"manifest.json"_s, QJsonDocument(tank).toJson()},
                                            {u"tank.mesh"_s, MeshFiles::fileOf(tall)}})}}));
    Model::View3DCameraPoint point;
    point.partUid = m_part;
    point.name = u"Hall from above"_s;
    m_parentCamera = added(u"view_3d_camera_points"_s,
                           viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());
    point.name = u"Pump"_s;
    point.parentCameraUid = m_parentCamera;
    point.zones = {m_zone};
    point.indicators = {{m_indicator, u"T "_s, u" °C"_s, QString()}};
    point.buttons = {{m_button, QString(), u"Power"_s}};
    point.opacityOverrides = {{m_item, 0.5}};
    m_camera = added(u"view_3d_camera_points"_s,
                     viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());
    Model::ScheduleDay day;
    day.name = u"Workdays"_s;
    day.daysOfWeek = {0, 1, 2, 3, 4};
    day.zones = {m_zone};
    Model::ScheduleDayPoint morning;
    morning.time = QTime(8, 0);
    morning.actions = {powerInstance(Model::standardBlueprintUid2(), m_zone)};
    day.points = {morning};
    m_day = added(u"schedule_days"_s, viaJson(JsonAPI::ScheduleDay::toVariant(day)).toMap());
    QVERIFY(!m_zone.isNull() && !m_otherZone.isNull() && !m_lamp.isNull()
            && !m_button.isNull() && !m_indicator.isNull() && !m_image.isNull()
            && !m_item.isNull() && !m_twin.isNull() && !m_tank.isNull()
            && !m_parentCamera.isNull() && !m_camera.isNull()
            && !m_day.isNull() && !m_blueprint.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(m_server.root().state().endDevicesController().getDevice(m_lamp), WaitMs);
    QVERIFY(RecordSite::build(m_server, m_site));
}

void tst_StoredAsAnswered::cleanupTestCase()
{
    m_server.stop();
}

QUuid tst_StoredAsAnswered::recordOf(const QString &resource) const
{
    if (resource == u"devices"_s)
        return m_lamp;
    if (resource == u"zones"_s)
        return m_zone;
    if (resource == u"buttons"_s)
        return m_button;
    if (resource == u"indicators"_s)
        return m_indicator;
    if (resource == u"view_3d_camera_points"_s)
        return m_camera;
    if (resource == u"view_3d_items"_s || resource == u"view_3d_bundle_archive"_s)
        return m_item;
    if (resource == u"schedule_days"_s)
        return m_day;
    if (resource == u"blueprints"_s)
        return m_blueprint;
    return m_image;
}

bool tst_StoredAsAnswered::removeOthers()
{
    const QUuid zone = added(u"zones"_s, entity(u"zone"_s, QString(),
                                                {{u"part_uid"_s, text(m_part)},
                                                 {u"name"_s, u"Removed"_s}}));
    const QUuid lamp = added(u"devices"_s, lampEntity(zone));
    const QUuid part = added(u"shop_parts"_s,
                             entity(u"shop_part"_s, QString(), {{u"name"_s, u"Annex"_s}}));
    const QUuid partZone = added(u"zones"_s, entity(u"zone"_s, QString(),
                                                    {{u"part_uid"_s, text(part)},
                                                     {u"name"_s, u"Annex hall"_s}}));
    const QUuid button = added(u"buttons"_s, powerButton(part, partZone, 5));
    const QUuid indicator = added(u"indicators"_s,
                                  entity(u"indicator"_s, QString(),
                                         {{u"part_uid"_s, text(part)}, {u"label"_s, u"H"_s}}));
    const QUuid image = added(u"image_items"_s, imageUpload(part.toRfc4122()));
    if (zone.isNull() || lamp.isNull() || part.isNull() || partZone.isNull() || button.isNull()
        || indicator.isNull() || image.isNull()) {
        qWarning() << "the records to remove could not be added";
        return false;
    }
    BackendState &state = m_server.root().state();
    if (reportedIds(admin(u"DELETE"_s, u"zones/"_s + text(zone)), u"deleted"_s).size() != 1)
        return false;
    // The lamp goes with its zone: the clean-up has run.
    if (!QTest::qWaitFor([&] { return !state.endDevicesController().isConfigured(lamp); },
                         WaitMs)) {
        qWarning() << "the lamp of the removed zone stayed";
        return false;
    }
    if (reportedIds(admin(u"DELETE"_s, u"shop_parts/"_s + text(part)), u"deleted"_s).size() != 1)
        return false;
    const bool cleaned = QTest::qWaitFor(
            [&] {
                return !state.zonesController().contains(partZone)
                        && !state.buttonsController().contains(button)
                        && !state.indicatorsController().contains(indicator)
                        && !state.imageItemsController().imageItem(image);
            },
            WaitMs);
    if (!cleaned)
        qWarning() << "the records of the removed part stayed";
    return cleaned;
}

void tst_StoredAsAnswered::parentThatDoesNotExistIsRefused_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("change");
    QTest::addColumn<QString>("attribute");
    // Left out, a uid reads as the null uid and a digest as none.
    QTest::addColumn<bool>("leftOut");
    QTest::addColumn<QVariant>("sent");
    QTest::addColumn<QString>("code");
    // What the error's title names: the attribute and what it named.
    QTest::addColumn<QStringList>("named");

    const QUuid unknown = QUuid::createUuid();
    const QString missing = unknown.toString();
    const QString none = QUuid().toString();
    const auto row = [&](const QString &resource, bool change, const QString &attribute,
                         bool leftOut, const QVariant &sent, const QString &code,
                         const QStringList &named, const char *note = "") {
        QTest::addRow("%s, %s, %s%s%s", qPrintable(resource), change ? "change" : "add",
                      qPrintable(attribute), leftOut ? " left out" : "", note)
                << resource << change << attribute << leftOut << sent << code << named;
    };
    const auto bothWays
            = [&](const QString &resource, const QString &attribute, const QVariant &sent,
                  const QString &code, const QStringList &named, const char *note = "") {
                  row(resource, false, attribute, false, sent, code, named, note);
                  row(resource, true, attribute, false, sent, code, named, note);
              };

    // What names another record other than by an attribute of a uid, digest or name, which the
    // readers' tables give (referencesToNothingRefused): a 3D item comes by archive only, whose
    // part is its raw bytes and whose error names nothing; an image item by upload.
    row(u"view_3d_bundle_archive"_s, false, u"part_uid"_s, false, unknown.toRfc4122(),
        u"view_3d_bundle_archive_error"_s, {});
    row(u"view_3d_bundle_archive"_s, false, u"part_uid"_s, true, QVariant(),
        u"view_3d_bundle_archive_error"_s, {});
    for (const bool leftOut : {false, true})
        row(u"image_items"_s, false, u"part_uid"_s, leftOut, text(unknown),
            u"shop_part_not_found"_s, {});
    // The blueprints a graph runs are named in the type of its nested-action nodes.
    const QUuid power = Model::standardBlueprintUid2();
    bothWays(u"blueprints"_s, u"nodes"_s, QVariantList{nestedNode(power), nestedNode(unknown)},
             u"blueprint_not_found"_s, {u"nodes"_s, missing});
    // Sent back without its picture's digest, the zone would lose the picture for good.
    row(u"zones"_s, true, u"shape_params"_s, false, QVariantMap{{u"rotation"_s, 10}},
        u"zone_image_not_found"_s, {u"shape_params"_s}, ", rotation only");
}

// Refused by name, as the addition is, and the stored record stays as it was; neither the
// next start nor the clean-up after the removal of another zone or part takes it.
void tst_StoredAsAnswered::parentThatDoesNotExistIsRefused()
{
    QFETCH(QString, resource);
    QFETCH(bool, change);
    QFETCH(QString, attribute);
    QFETCH(bool, leftOut);
    QFETCH(QVariant, sent);
    QFETCH(QString, code);
    QFETCH(QStringList, named);

    const QString kind = storedIn(resource);
    const QVariantMap before = held(kind);
    const QMap<QUuid, QVariantMap> records = this->records(kind);
    QVERIFY(records.contains(recordOf(resource)));
    QVariantMap posted;
    if (resource == u"view_3d_bundle_archive"_s) {
        posted = archiveUpload(sent.toByteArray());
    } else if (resource == u"image_items"_s && !change) {
        // An image item comes into being by upload alone.
        posted = imageUpload(QUuid::fromString(sent.toString()).toRfc4122());
    } else {
        posted = records.value(recordOf(resource));
        if (!change)
            posted.insert(u"id"_s, QString());
    }
    QVariantMap attributes = posted.value(u"attributes"_s).toMap();
    if (leftOut) {
        attributes.remove(attribute);
    } else if (attribute == u"materials"_s) {
        QStringList materials = attributes.value(attribute).toStringList();
        QVERIFY(!materials.isEmpty());
        attributes.insert(attribute, materials << sent.toString());
    } else if (resource == u"schedule_days"_s && attribute == u"zones"_s) {
        QVariantList zones;
        for (const QVariant &zone : sent.toList())
            zones.append(QVariantMap{{u"type"_s, u"zone"_s}, {u"id"_s, zone}});
        posted.insert(u"relationships"_s,
                      QVariantMap{{attribute, QVariantMap{{u"data"_s, zones}}}});
    } else if (posted.value(u"type"_s) != u"binary_wrapper"_s) {
        attributes.insert(attribute, sent);
    }
    posted.insert(u"attributes"_s, attributes);

    const QVariantMap reply = admin(u"POST"_s, resource, QVariantList{posted});
    QCOMPARE(errorCode(reply), code);
    QVERIFY(reportedIds(reply, u"added"_s).isEmpty());
    QVERIFY(reportedIds(reply, u"changed"_s).isEmpty());
    for (const QString &name : named)
        QVERIFY2(errorTitle(reply).contains(name), qPrintable(errorTitle(reply)));
    QCOMPARE(held(kind), before);

    QVERIFY(restart());
    QCOMPARE(held(kind), before);
    QVERIFY(removeOthers());
    QCOMPARE(held(kind), before);
}

void tst_StoredAsAnswered::referencesThatExistAreTaken_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("change");
    // Attributes put into the stored record before it is sent.
    QTest::addColumn<QVariantMap>("sent");

    const QVariantMap renamed{{u"name"_s, u"Renamed"_s}};
    for (const QString &resource : {u"view_3d_camera_points"_s, u"schedule_days"_s}) {
        QTest::addRow("%s, add as stored", qPrintable(resource)) << resource << false << renamed;
        QTest::addRow("%s, change as stored", qPrintable(resource)) << resource << true << renamed;
    }
    // The records that run blueprints or show a device or a picture.
    for (const QString &resource : {u"buttons"_s, u"indicators"_s, u"blueprints"_s, u"zones"_s}) {
        const QVariantMap sent
                = resource == u"indicators"_s ? QVariantMap{{u"label"_s, u"Renamed"_s}} : renamed;
        QTest::addRow("%s, add as stored", qPrintable(resource)) << resource << false << sent;
        QTest::addRow("%s, change as stored", qPrintable(resource)) << resource << true << sent;
    }
    QTest::addRow("view_3d_items, change as stored") << u"view_3d_items"_s << true << renamed;
    QTest::addRow("view_3d_camera_points, no parent")
            << u"view_3d_camera_points"_s << true
            << QVariantMap{{u"parent_camera_uid"_s, QUuid().toString()}};
    QTest::addRow("view_3d_items, standing for a zone")
            << u"view_3d_items"_s << true << QVariantMap{{u"zone_proxy"_s, m_otherZone.toString()}};
    QTest::addRow("view_3d_items, standing for a button")
            << u"view_3d_items"_s << true << QVariantMap{{u"button_proxy"_s, m_button.toString()}};
    // Another item keeps what the item held before, so that the fixture's item can take it
    // back.
    const QMap<QUuid, QVariantMap> items = records(u"view_3d_items"_s);
    const auto itemAttribute = [&items](const QUuid &item, const QString &attribute) {
        return items.value(item).value(u"attributes"_s).toMap().value(attribute);
    };
    QTest::addRow("view_3d_items, another item's material too")
            << u"view_3d_items"_s << true
            << QVariantMap{{u"materials"_s, itemAttribute(m_item, u"materials"_s).toList()
                                                    + itemAttribute(m_twin, u"materials"_s).toList()}};
    QTest::addRow("view_3d_items, another item's model")
            << u"view_3d_items"_s << true
            << QVariantMap{{u"model_hash"_s, itemAttribute(m_tank, u"model_hash"_s)}};
    QTest::addRow("view_3d_items, turning to a camera and to a zone's")
            << u"view_3d_items"_s << true
            << QVariantMap{{u"press_actions"_s,
                            QVariantList{QVariantMap{{u"name"_s, u"set_camera"_s},
                                                     {u"parameters"_s,
                                                      QVariantMap{{u"camera"_s, text(m_camera)}}}},
                                         QVariantMap{{u"name"_s, u"set_camera_by_zone"_s},
                                                     {u"parameters"_s,
                                                      QVariantMap{{u"zone"_s, text(m_zone)}}}},
                                         QVariantMap{{u"name"_s, u"set_camera"_s},
                                                     {u"parameters"_s, QVariantMap()}}}}};
}

// The records as the server answers them, the references they hold being there, are taken
// as they are (and "none" where a reference may be none), and then read back as sent after a
// restart.
void tst_StoredAsAnswered::referencesThatExistAreTaken()
{
    QFETCH(QString, resource);
    QFETCH(bool, change);
    QFETCH(QVariantMap, sent);

    const QVariantMap original = records(resource).value(recordOf(resource));
    QVariantMap posted = original;
    QVariantMap attributes = posted.value(u"attributes"_s).toMap();
    attributes.insert(sent);
    posted.insert(u"attributes"_s, attributes);
    if (!change)
        posted.insert(u"id"_s, QString());
    const QVariantMap reply = admin(u"POST"_s, resource, QVariantList{posted});
    QCOMPARE(errorCode(reply), QString());
    const QStringList ids = reportedIds(reply, change ? u"changed"_s : u"added"_s);
    QCOMPARE(ids.size(), 1);
    // Read from the store, not from what the answering server holds.
    QVERIFY(restart());
    const QVariantMap stored = records(resource).value(QUuid::fromString(ids.first()));
    const QVariantMap storedAttributes = stored.value(u"attributes"_s).toMap();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        QVERIFY2(storedAttributes.value(it.key()) == it.value(),
                 qPrintable(it.key() + u": "_s
                            + QString::fromUtf8(QJsonDocument::fromVariant(
                                                        QVariantMap{{it.key(), storedAttributes.value(it.key())}})
                                                        .toJson(QJsonDocument::Compact))));
    }
    QCOMPARE(stored.value(u"relationships"_s), posted.value(u"relationships"_s));
    if (!change)
        return;
    // The fixture's record as it was, for the other cases.
    QCOMPARE(reportedIds(admin(u"POST"_s, resource, QVariantList{original}), u"changed"_s), ids);
}

// A point whose parent lay on a removed part keeps that parent until points are next
// removed: it stays editable as it is, while a new point cannot name that parent.
void tst_StoredAsAnswered::danglingReferenceOfTheStoredRecordKept()
{
    const QUuid annex = added(u"shop_parts"_s,
                              entity(u"shop_part"_s, QString(), {{u"name"_s, u"Annex"_s}}));
    QVERIFY(!annex.isNull());
    Model::View3DCameraPoint point;
    point.partUid = annex;
    point.name = u"Annex from above"_s;
    const QUuid parent = added(u"view_3d_camera_points"_s,
                               viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());
    point.partUid = m_part;
    point.name = u"Door"_s;
    point.parentCameraUid = parent;
    const QVariantMap child = viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap();
    const QUuid door = added(u"view_3d_camera_points"_s, child);
    QVERIFY(!parent.isNull() && !door.isNull());
    QCOMPARE(reportedIds(admin(u"DELETE"_s, u"shop_parts/"_s + text(annex)), u"deleted"_s).size(),
             1);
    QTRY_VERIFY_WITH_TIMEOUT(!records(u"view_3d_camera_points"_s).contains(parent), WaitMs);

    QVariantMap renamed = records(u"view_3d_camera_points"_s).value(door);
    QVariantMap attributes = renamed.value(u"attributes"_s).toMap();
    QCOMPARE(QUuid::fromString(attributes.value(u"parent_camera_uid"_s).toString()), parent);
    attributes.insert(u"name"_s, u"Front door"_s);
    renamed.insert(u"attributes"_s, attributes);
    QCOMPARE(reportedIds(admin(u"POST"_s, u"view_3d_camera_points"_s, QVariantList{renamed}),
                         u"changed"_s),
             QStringList{door.toString()});
    QCOMPARE(records(u"view_3d_camera_points"_s).value(door).value(u"attributes"_s).toMap(),
             attributes);

    const QVariantMap copy = admin(u"POST"_s, u"view_3d_camera_points"_s, QVariantList{child});
    QCOMPARE(errorCode(copy), u"view_3d_camera_point_not_found"_s);
    QVERIFY2(errorTitle(copy).contains(parent.toString()), qPrintable(errorTitle(copy)));
    QCOMPARE(reportedIds(admin(u"DELETE"_s, u"view_3d_camera_points/"_s + text(door)),
                         u"deleted"_s),
             QStringList{door.toString()});
}

// A blueprint imported with the blueprints its nodes nest, which the server has not yet, is
// taken with them: what it names comes with it.
void tst_StoredAsAnswered::nestedBlueprintBroughtAlongTaken()
{
    Model::BlueprintWithDependencies imported;
    imported.blueprint.name = u"Imported"_s;
    Model::ActionBlueprint inner(u"Imported inner"_s, QUuid::createUuid());
    inner.addNode(u"nested_action/"_s + Model::standardBlueprintUid2().toString(),
                  QUuid::createUuid());
    imported.blueprint.addNode(u"nested_action/"_s + inner.uid.toString(), QUuid::createUuid());
    imported.dependencies = {inner};
    const QVariantMap posted = viaJson(JsonAPI::BlueprintWithDependencies::toVariant(
                                               imported, JsonAPIDispatcher::serverVersion()))
                                       .toMap();
    QVERIFY(posted.contains(u"relationships"_s));
    const QUuid uid = added(u"blueprints"_s, posted);
    QVERIFY(!uid.isNull());
    const QMap<QUuid, QVariantMap> blueprints = records(u"blueprints"_s);
    QVERIFY(blueprints.contains(inner.uid));
    QVERIFY(QJsonDocument::fromVariant(blueprints.value(uid))
                    .toJson()
                    .contains(text(inner.uid).toLatin1()));
    for (const QUuid &made : {uid, inner.uid}) {
        QCOMPARE(reportedIds(admin(u"DELETE"_s, u"blueprints/"_s + text(made)), u"deleted"_s),
                 QStringList{made.toString()});
    }
}

void tst_StoredAsAnswered::blueprintsBroughtAlongCheckedAsTheirBlueprint_data()
{
    // How many blueprints come along, and which of them (-1: none) nests one nobody has.
    QTest::addColumn<int>("brought");
    QTest::addColumn<int>("nestsUnknown");
    QTest::addRow("the one brought along nests one nobody has") << 1 << 0;
    QTest::addRow("the second brought along nests one nobody has") << 2 << 1;
    QTest::addRow("each brought along nests the next, the last a standard one") << 2 << -1;
}

// The blueprints that come with an imported one are checked as it is: one that nests a
// blueprint neither the server nor the import has makes the import refused, naming it, and
// nothing of it is stored; one that nests another brought along is taken.
void tst_StoredAsAnswered::blueprintsBroughtAlongCheckedAsTheirBlueprint()
{
    QFETCH(int, brought);
    QFETCH(int, nestsUnknown);
    const QUuid nobodys = QUuid::createUuid();
    Model::BlueprintWithDependencies imported;
    imported.blueprint.name = u"Imported"_s;
    for (int i = 0; i < brought; ++i)
        imported.dependencies.emplace_back(u"Brought %1"_s.arg(i), QUuid::createUuid());
    imported.blueprint.addNode(u"nested_action/"_s + imported.dependencies.front().uid.toString(),
                               QUuid::createUuid());
    for (int i = 0; i < brought; ++i) {
        const QUuid nested = i == nestsUnknown ? nobodys
                           : i + 1 < brought  ? imported.dependencies.at(size_t(i) + 1).uid
                                              : Model::standardBlueprintUid2();
        imported.dependencies.at(size_t(i)).addNode(u"nested_action/"_s + nested.toString(),
                                                    QUuid::createUuid());
    }
    const QVariantMap posted = viaJson(JsonAPI::BlueprintWithDependencies::toVariant(
                                               imported, JsonAPIDispatcher::serverVersion()))
                                       .toMap();
    const QMap<QUuid, QVariantMap> before = records(u"blueprints"_s);
    const QVariantMap reply = admin(u"POST"_s, u"blueprints"_s, QVariantList{posted});
    const QMap<QUuid, QVariantMap> after = records(u"blueprints"_s);
    if (nestsUnknown >= 0) {
        QCOMPARE(errorCode(reply), u"blueprint_not_found"_s);
        QVERIFY2(errorTitle(reply).contains(nobodys.toString()), qPrintable(errorTitle(reply)));
        QCOMPARE(after.keys(), before.keys());
        return;
    }
    const QStringList added = reportedIds(reply, u"added"_s);
    QCOMPARE(added.size(), 1);
    QCOMPARE(after.size(), before.size() + brought + 1);
    for (const Model::ActionBlueprint &dependency : imported.dependencies)
        QVERIFY2(after.contains(dependency.uid), qPrintable(dependency.name));
    std::vector<QUuid> made{QUuid::fromString(added.first())};
    for (const Model::ActionBlueprint &dependency : imported.dependencies)
        made.push_back(dependency.uid);
    for (const QUuid &uid : made) {
        QCOMPARE(reportedIds(admin(u"DELETE"_s, u"blueprints/"_s + text(uid)), u"deleted"_s),
                 QStringList{uid.toString()});
    }
}

void tst_StoredAsAnswered::blueprintRemovedAfterTheRecordKept_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("attribute");
    QTest::addRow("a button") << u"buttons"_s << u"blueprints"_s;
    QTest::addRow("a schedule point") << u"schedule_days"_s << u"points"_s;
    QTest::addRow("a nested-action node") << u"blueprints"_s << u"nodes"_s;
}

// A blueprint removed after a record that runs it was stored leaves the record naming it:
// the record stays editable as it is, while a new one cannot name that blueprint.
void tst_StoredAsAnswered::blueprintRemovedAfterTheRecordKept()
{
    QFETCH(QString, resource);
    QFETCH(QString, attribute);
    const QUuid gone = added(u"blueprints"_s, blueprintEntity(u"Soon gone"_s, {}));
    QVERIFY(!gone.isNull());
    QVariant naming;
    if (attribute == u"blueprints"_s)
        naming = instancesAttribute({powerInstance(gone, m_zone)});
    else if (attribute == u"points"_s)
        naming = pointsAttribute({powerInstance(gone, m_zone)});
    else
        naming = QVariantList{nestedNode(gone)};
    QVariantMap copy = records(resource).value(recordOf(resource));
    QVariantMap attributes = copy.value(u"attributes"_s).toMap();
    attributes.insert(attribute, naming);
    attributes.insert(u"name"_s, u"Runs what goes"_s);
    copy.insert(u"attributes"_s, attributes);
    copy.insert(u"id"_s, QString());
    const QUuid holder = added(resource, copy);
    QVERIFY(!holder.isNull());
    QCOMPARE(reportedIds(admin(u"DELETE"_s, u"blueprints/"_s + text(gone)), u"deleted"_s),
             QStringList{gone.toString()});

    QVariantMap renamed = records(resource).value(holder);
    QVariantMap renamedAttributes = renamed.value(u"attributes"_s).toMap();
    QVERIFY(QJsonDocument::fromVariant(QVariantMap{{attribute, renamedAttributes.value(attribute)}})
                    .toJson()
                    .contains(text(gone).toLatin1()));
    renamedAttributes.insert(u"name"_s, u"Still runs what went"_s);
    renamed.insert(u"attributes"_s, renamedAttributes);
    QCOMPARE(reportedIds(admin(u"POST"_s, resource, QVariantList{renamed}), u"changed"_s),
             QStringList{holder.toString()});
    QCOMPARE(records(resource).value(holder).value(u"attributes"_s).toMap(), renamedAttributes);

    const QVariantMap another = admin(u"POST"_s, resource, QVariantList{copy});
    QCOMPARE(errorCode(another), u"blueprint_not_found"_s);
    QVERIFY2(errorTitle(another).contains(gone.toString()), qPrintable(errorTitle(another)));
    QCOMPARE(reportedIds(admin(u"DELETE"_s, resource + u'/' + text(holder)), u"deleted"_s),
             QStringList{holder.toString()});
}

void tst_StoredAsAnswered::zonePictureOntoNoPartRefused_data()
{
    QTest::addColumn<bool>("leftOut");
    QTest::addRow("unknown part") << false;
    QTest::addRow("part left out") << true;
}

// A zone's picture comes with the zone as a whole, its part too: a change of the zone as
// any other.
void tst_StoredAsAnswered::zonePictureOntoNoPartRefused()
{
    QFETCH(bool, leftOut);
    const QMap<QUuid, QVariantMap> before = records(u"zones"_s);
    const Model::ImageItem::Image picture("\x89PNG zone", u"png"_s);
    QVariantMap zone = before.value(m_zone);
    QVariantMap attributes = zone.value(u"attributes"_s).toMap();
    const QUuid unknown = QUuid::createUuid();
    if (leftOut)
        attributes.remove(u"part_uid"_s);
    else
        attributes.insert(u"part_uid"_s, text(unknown));
    attributes.insert(u"shape"_s, Model::zoneShapeToString(Model::ZoneShape::Image));
    attributes.insert(u"shape_params"_s,
                      QVariantMap{{u"hash"_s,
                                   QString::fromLatin1(Model::imageHash(picture).toHex())}});
    zone.insert(u"attributes"_s, attributes);
    const QVariantMap upload = entity(
            u"binary_wrapper"_s, QString(),
            {{u"zone"_s, QJsonDocument::fromVariant(zone).toJson(QJsonDocument::Compact)},
             {u"image"_s, picture.data},
             {u"format"_s, QByteArray("png")}});

    const QVariantMap reply = admin(u"POST"_s, u"zone_image"_s, QVariantList{upload});
    // A change of the zone may not leave its part out.
    QCOMPARE(errorCode(reply), leftOut ? u"invalid_value"_s : u"shop_part_not_found"_s);
    QVERIFY2(errorTitle(reply).contains(leftOut ? u"part_uid"_s : unknown.toString()),
             qPrintable(errorTitle(reply)));
    QCOMPARE(records(u"zones"_s), before);
    QVERIFY(restart());
    QCOMPARE(records(u"zones"_s), before);
    QVERIFY(removeOthers());
    QCOMPARE(records(u"zones"_s), before);
}

// Moved over the API, a lamp is reached by the blueprints of its new zone and no longer by
// those of its old one: a press that comes right after the move, a blueprint that runs on
// there (as a schedule's does), and the same after a restart.
void tst_StoredAsAnswered::movedDeviceActsInItsNewZone()
{
    const QUuid moved = added(u"devices"_s, lampEntity(m_zone));
    const QUuid stays = added(u"devices"_s, lampEntity(m_zone));
    const QUuid follows = added(u"devices"_s, lampEntity(m_zone));
    const QUuid inOld = added(u"buttons"_s, powerButton(m_part, m_zone, 20));
    const QUuid inNew = added(u"buttons"_s, powerButton(m_part, m_otherZone, 30));
    QVariantMap toggle = powerButton(m_part, m_otherZone, 70);
    QVariantMap toggleAttributes = toggle.value(u"attributes"_s).toMap();
    toggleAttributes.insert(u"toggle"_s, true);
    toggle.insert(u"attributes"_s, toggleAttributes);
    const QUuid held = added(u"buttons"_s, toggle);
    QVERIFY(!moved.isNull() && !stays.isNull() && !follows.isNull() && !inOld.isNull()
            && !inNew.isNull() && !held.isNull());
    QVERIFY(setManual(moved) && setManual(stays) && setManual(follows));

    const auto moveTo = [this](const QUuid &device, const QUuid &zone) {
        QVariantMap lamp = dataEntity(admin(u"GET"_s, u"devices/"_s + text(device)));
        QVariantMap attributes = lamp.value(u"attributes"_s).toMap();
        attributes.insert(u"zone_uid"_s, text(zone));
        lamp.insert(u"attributes"_s, attributes);
        return reportedIds(admin(u"POST"_s, u"devices"_s, QVariantList{lamp}), u"changed"_s)
                == QStringList{device.toString()};
    };
    const auto check = [&](int oldPower, int newPower) {
        // The old zone's button reaches the lamp that stayed, and that one only.
        if (!press(inOld))
            return false;
        if (!QTest::qWaitFor([&] { return lampPower(stays) == oldPower; }, WaitMs)) {
            qWarning() << "the old zone's button did not set the lamp that stayed";
            return false;
        }
        if (lampPower(moved) == oldPower) {
            qWarning() << "the old zone's button set the moved lamp";
            return false;
        }
        if (!press(inNew))
            return false;
        if (!QTest::qWaitFor([&] { return lampPower(moved) == newPower; }, WaitMs)) {
            qWarning() << "the new zone's button did not set the moved lamp, which has"
                       << lampPower(moved);
            return false;
        }
        return lampPower(stays) == oldPower;
    };
    // The first press comes before anything else has run in the server's thread.
    QVERIFY(moveTo(moved, m_otherZone));
    QVERIFY(check(20, 30));
    // The object's own zone follows as well.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.root().state().endDevicesController().getDevice(moved)->zoneUid(),
                              m_otherZone, WaitMs);

    // Held in the new zone, then joined by another lamp.
    QVERIFY(press(held));
    QTRY_COMPARE_WITH_TIMEOUT(lampPower(moved), 70, WaitMs);
    // Still in the old zone, it took that zone's power.
    QCOMPARE(lampPower(follows), 20);
    QVERIFY(moveTo(follows, m_otherZone));
    QTRY_COMPARE_WITH_TIMEOUT(lampPower(follows), 70, WaitMs);
    QCOMPARE(lampPower(stays), 20);
    const QVariantMap released = admin(
            u"POST"_s, u"button_states"_s,
            QVariantList{entity(u"button_state"_s, text(held), {{u"state"_s, 0}})});
    QCOMPARE(reportedIds(released, u"changed"_s), QStringList{held.toString()});

    QVERIFY(restart());
    QCOMPARE(QUuid::fromString(dataEntity(admin(u"GET"_s, u"devices/"_s + text(moved)))
                                       .value(u"attributes"_s)
                                       .toMap()
                                       .value(u"zone_uid"_s)
                                       .toString()),
             m_otherZone);
    QVERIFY(setManual(moved) && setManual(stays));
    // The lamps start again at no power: the old zone's button must leave the moved one so.
    QCOMPARE(lampPower(moved), 0);
    QVERIFY(check(20, 30));
}

bool tst_StoredAsAnswered::setManual(const QUuid &lamp)
{
    EndDevicesController &devices = m_server.root().state().endDevicesController();
    if (!QTest::qWaitFor([&] { return devices.getDevice(lamp) != nullptr; }, WaitMs)) {
        qWarning() << "the lamp's object was not made";
        return false;
    }
    devices.getDevice(lamp)->setManualMode(true);
    return QTest::qWaitFor(
            [&] {
                return devices.deviceModes().value(lamp).mode == Model::DeviceMode::Manual;
            },
            WaitMs);
}

namespace {

// A 3D archive whose one item stands for `proxy` (a zone or a button) and is painted with the
// archive's material, which has `steel` beside its colour, and `materials`; its mesh is its
// own, so that what is stored of it shows.
QByteArray tankArchive(const QVariantMap &proxy, const QStringList &materials,
                       const QVariantMap &steel)
{
    QJsonObject item{{u"name"_s, u"Tank"_s},
                     {u"modelHash"_s, u"tank"_s},
                     {u"materials"_s, QJsonArray::fromStringList(QStringList{u"steel"_s} + materials)}};
    for (auto it = proxy.cbegin(); it != proxy.cend(); ++it)
        item.insert(it.key(), QJsonValue::fromVariant(it.value()));
    QJsonObject material{{u"name"_s, u"steel"_s}, {u"baseColor"_s, u"#808080"_s}};
    for (auto it = steel.cbegin(); it != steel.cend(); ++it)
        material.insert(it.key(), QJsonValue::fromVariant(it.value()));
    const QJsonObject manifest{{u"materials"_s, QJsonArray{material}},
                               {u"items"_s, QJsonArray{item}}};
    return BundleZip::zip({{u"manifest.json"_s, QJsonDocument(manifest).toJson()},
                           {u"tank.mesh"_s, tankMesh()}});
}

} // namespace

void tst_StoredAsAnswered::archiveReferenceThatDoesNotExistIsRefused_data()
{
    QTest::addColumn<QVariantMap>("proxy");
    QTest::addColumn<QStringList>("materials");
    // What the archive's material has beside its colour.
    QTest::addColumn<QVariantMap>("steel");
    // Empty where the archive is taken.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("named");

    const QString unknown = QUuid::createUuid().toString();
    const auto standing = [](const QString &type, const QString &uid) {
        return QVariantMap{{u"proxyType"_s, type}, {u"proxyUid"_s, uid}};
    };
    const QVariantMap scene = this->scene();
    const QString storedMaterial
            = scene.value(u"materials"_s).toList().value(0).toMap().value(u"id"_s).toString();
    const QString storedTexture
            = scene.value(u"textures"_s).toList().value(0).toMap().value(u"id"_s).toString();
    QVERIFY(!storedMaterial.isEmpty() && !storedTexture.isEmpty());
    QTest::addRow("unknown zone") << standing(u"zone"_s, unknown) << QStringList() << QVariantMap()
                                  << u"zone_not_found"_s << QStringList{u"zone_proxy"_s, unknown};
    QTest::addRow("unknown button")
            << standing(u"button"_s, unknown) << QStringList() << QVariantMap()
            << u"button_not_found"_s << QStringList{u"button_proxy"_s, unknown};
    QTest::addRow("material neither in the archive nor stored")
            << QVariantMap() << QStringList{u"chrome"_s} << QVariantMap()
            << u"view_3d_material_not_found"_s << QStringList{u"materials"_s, u"chrome"_s};
    // The last map a material may name.
    QTest::addRow("texture neither in the archive nor stored")
            << QVariantMap() << QStringList()
            << QVariantMap{{u"normalMap"_s, storedTexture}, {u"thicknessMap"_s, u"rust"_s}}
            << u"view_3d_texture_not_found"_s << QStringList{u"thickness_map"_s, u"rust"_s};
    QTest::addRow("an existing zone")
            << standing(u"zone"_s, m_zone.toString()) << QStringList() << QVariantMap()
            << QString() << QStringList();
    QTest::addRow("an existing button, a stored material and a stored texture")
            << standing(u"button"_s, m_button.toString()) << QStringList{storedMaterial}
            << QVariantMap{{u"thicknessMap"_s, storedTexture}} << QString() << QStringList();
}

// What an imported item stands for and the materials it is painted with are there, in the
// archive or in the store; otherwise the archive is refused by name and leaves nothing, its
// mesh neither.
void tst_StoredAsAnswered::archiveReferenceThatDoesNotExistIsRefused()
{
    QFETCH(QVariantMap, proxy);
    QFETCH(QStringList, materials);
    QFETCH(QVariantMap, steel);
    QFETCH(QString, code);
    QFETCH(QStringList, named);

    const QVariantMap before = held(u"view_3d_items"_s);
    const QString mesh = QString::fromLatin1(Model::View3DModel::hash(tankMesh()).toHex());
    const auto meshStored = [this, &mesh] {
        return errorCode(admin(u"GET"_s, u"view_3d_model/"_s + mesh)).isEmpty();
    };
    QVERIFY(!meshStored());
    QVariantMap upload = archiveUpload(m_part.toRfc4122());
    QVariantMap attributes = upload.value(u"attributes"_s).toMap();
    attributes.insert(u"archive"_s, tankArchive(proxy, materials, steel));
    upload.insert(u"attributes"_s, attributes);

    const QVariantMap reply = admin(u"POST"_s, u"view_3d_bundle_archive"_s, QVariantList{upload});
    QCOMPARE(errorCode(reply), code);
    for (const QString &name : named)
        QVERIFY2(errorTitle(reply).contains(name), qPrintable(errorTitle(reply)));
    if (code.isEmpty()) {
        const QStringList ids = reportedIds(reply, u"added"_s);
        QCOMPARE(ids.size(), 1);
        QVERIFY(restart());
        const QVariantMap tank = records(u"view_3d_items"_s).value(QUuid::fromString(ids.first()));
        const QVariantMap stored = tank.value(u"attributes"_s).toMap();
        const QString standsFor = proxy.value(u"proxyType"_s).toString() + u"_proxy"_s;
        QCOMPARE(stored.value(standsFor), proxy.value(u"proxyUid"_s));
        QCOMPARE(stored.value(u"materials"_s).toStringList().mid(1), materials);
        QCOMPARE(reportedIds(admin(u"DELETE"_s, u"view_3d_items/"_s + ids.first()), u"deleted"_s),
                 ids);
        QVERIFY(!meshStored());
        return;
    }
    QVERIFY(reportedIds(reply, u"added"_s).isEmpty());
    QCOMPARE(held(u"view_3d_items"_s), before);
    QVERIFY(!meshStored());
    QVERIFY(restart());
    QCOMPARE(held(u"view_3d_items"_s), before);
    QVERIFY(!meshStored());
}

namespace {

using Rule = Model::AttributeRule;

// A reference of a record: where it lies in the record's attributes ("blueprints/1/zones/0",
// "relationships/zones/2/id"), whether a change may leave it out, and the value that names
// nothing there.
struct Reference
{
    QString path;
    bool required;
    QVariant nothing;
};

QVariant nothingFor(const Rule &rule)
{
    if (rule.form == Rule::Form::Uid)
        return QUuid::createUuid().toString();
    if (rule.form == Rule::Form::Digest)
        return QString::fromLatin1(QCryptographicHash::hash(QUuid::createUuid().toByteArray(),
                                                            QCryptographicHash::Sha256)
                                           .toHex());
    return u"no such name"_s;
}

// The references the rules name below `value`, in every entry of every list it holds.
void referencesIn(const Rule &rule, const QVariant &value, const QString &path,
                  QList<Reference> &found)
{
    if (!rule.references.isEmpty())
        found.append({path, rule.absence == Rule::Absence::Refused && !rule.name.isEmpty(),
                      nothingFor(rule)});
    const auto below = [&path](const QString &step) {
        return path.isEmpty() ? step : path + u'/' + step;
    };
    if (rule.form == Rule::Form::Object) {
        const QVariantMap map = value.toMap();
        for (const Rule &member : rule.members) {
            if (map.contains(member.name))
                referencesIn(member, map.value(member.name), below(member.name), found);
        }
    } else if (rule.form == Rule::Form::List && !rule.element.empty()) {
        const QVariantList list = value.toList();
        for (qsizetype i = 0; i < list.size(); ++i)
            referencesIn(rule.element.front(), list[i], below(QString::number(i)), found);
    } else if (rule.form == Rule::Form::Tuple) {
        const QVariantList list = value.toList();
        for (std::size_t i = 0; i < rule.members.size() && qsizetype(i) < list.size(); ++i)
            referencesIn(rule.members[i], list[qsizetype(i)], below(QString::number(i)), found);
    }
}

// The value's place in the entity: "attributes/…", or a relationship's members.
QStringList entitySteps(const QString &path)
{
    QStringList steps = path.split(u'/');
    if (path.startsWith(JsonAPI::relationshipsPrefix())) {
        steps.insert(2, u"data"_s);
        return steps;
    }
    return QStringList{u"attributes"_s} + steps;
}

} // namespace

void tst_StoredAsAnswered::referencesToNothingRefused_data()
{
    QTest::addColumn<QString>("resource");
    const QHash<QString, JsonAPIDispatcher::Resource> &resources = m_server.dispatcher().resources();
    QStringList names = resources.keys();
    names.sort();
    for (const QString &name : std::as_const(names)) {
        const JsonAPIDispatcher::Resource resource = resources.value(name);
        if (resource.post.handler && resource.getAll.handler && resource.attributes)
            QTest::newRow(qPrintable(name)) << name;
    }
}

// Every reference the readers' tables name, in every record of the kind that holds it and
// every entry of every list: named anew as a record that does not exist, in a change, and in
// an addition where the kind adds records, or left out of a change where the change may not
// leave it out. Each refused by name (the attribute, or what it named), nothing added or
// changed; neither the next start nor the clean-up after the removal of another zone or part
// changes what the kind holds.
void tst_StoredAsAnswered::referencesToNothingRefused()
{
    QFETCH(QString, resource);
    const JsonAPIDispatcher::Resource methods = m_server.dispatcher().resources().value(resource);
    const std::optional<RecordSite::Sample> sample = RecordSite::sampleOf(m_server, m_site, resource);
    if (!sample || !sample->stored || !sample->change
        || methods.attributes(JsonAPI::Entity::fromVariant(sample->entity)).empty()) {
        qInfo("no stored record of its own that a change names other records in");
        return;
    }
    // The records of the kind that are served by uid, or the one entity of the kind.
    QList<QVariantMap> records = m_server.records(resource).values();
    if (QUuid::fromString(sample->entity.value(u"id"_s).toString()).isNull())
        records = {sample->entity};
    const QVariantMap before = held(resource);

    // Whether the kind adds the records its post carries without a uid.
    QVariantMap fresh = sample->entity;
    fresh.insert(u"id"_s, QString());
    const QStringList probed = reportedIds(admin(u"POST"_s, resource, QVariantList{fresh}), u"added"_s);
    const bool adds = probed.size() == 1;
    for (const QString &added : probed)
        QCOMPARE(reportedIds(admin(u"DELETE"_s, resource + u'/' + added), u"deleted"_s), probed);
    QCOMPARE(held(resource), before);

    QStringList faults;
    int cases = 0;
    for (const QVariantMap &record : std::as_const(records)) {
        const Model::AttributeRules rules = methods.attributes(JsonAPI::Entity::fromVariant(record));
        QList<Reference> references;
        Rule attributes = Rule::object({});
        for (const Rule &rule : rules) {
            if (rule.name.startsWith(JsonAPI::relationshipsPrefix())) {
                const QString name = rule.name.mid(JsonAPI::relationshipsPrefix().size());
                const QVariant members = record.value(u"relationships"_s).toMap().value(name).toMap().value(u"data"_s);
                if (members.isValid())
                    referencesIn(rule, members, rule.name, references);
            } else {
                attributes.members.push_back(rule);
            }
        }
        referencesIn(attributes, record.value(u"attributes"_s), QString(), references);
        for (const Reference &reference : std::as_const(references)) {
            const QStringList steps = entitySteps(reference.path);
            const QString attribute = reference.path.startsWith(JsonAPI::relationshipsPrefix())
                    ? reference.path.section(u'/', 1, 1)
                    : reference.path.section(u'/', 0, 0);
            QList<std::tuple<QString, QVariantMap, QString>> posts;
            const QVariantMap named = ValuePaths::with(record, steps, reference.nothing).toMap();
            posts.append({u"change"_s, named, reference.nothing.toString()});
            if (adds) {
                QVariantMap added = named;
                added.insert(u"id"_s, QString());
                posts.append({u"addition"_s, added, reference.nothing.toString()});
            }
            if (reference.required && !reference.path.contains(u'/'))
                posts.append({u"change leaving it out"_s, ValuePaths::with(record, steps, QVariant()).toMap(),
                              QString()});
            for (const auto &[how, posted, sent] : std::as_const(posts)) {
                ++cases;
                const QVariantMap reply = admin(u"POST"_s, resource, QVariantList{posted});
                const QString what = u"%1 %2 (%3)"_s.arg(record.value(u"id"_s).toString(), reference.path, how);
                const QString title = errorTitle(reply);
                // An addition onto a plan part that is not there is answered in the words the
                // plan's records always had, which name no uid.
                const bool noPart = how == u"addition"_s && errorCode(reply) == u"shop_part_not_found"_s;
                if (errorCode(reply).isEmpty())
                    faults.append(what + u": not refused: "_s + QString::fromUtf8(json(reply)));
                else if (!noPart && !title.contains(attribute) && (sent.isEmpty() || !title.contains(sent)))
                    faults.append(what + u": refused without naming it: "_s + title);
                if (!reportedIds(reply, u"added"_s).isEmpty() || !reportedIds(reply, u"changed"_s).isEmpty())
                    faults.append(what + u": answered as taken"_s);
            }
        }
    }
    qInfo().noquote() << resource << cases << "references to nothing refused";
    QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    QCOMPARE(held(resource), before);
    QVERIFY(restart());
    QCOMPARE(held(resource), before);
    QVERIFY(removeOthers());
    QCOMPARE(held(resource), before);
}

TARVIK_TEST_MAIN(tst_StoredAsAnswered)
#include "tst_storedasanswered.moc"
