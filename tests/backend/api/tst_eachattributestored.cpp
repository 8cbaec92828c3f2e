// Every record kind the API takes changes for, as its resource table lists them, and every
// attribute its records are written with: each attribute changed alone to another value the
// site makes valid is served as sent, and served the same by the next server on the same
// folder; one the server does not keep is refused by name. The kinds come from the
// dispatcher's table and the attributes from the records as the server writes them, so a kind
// or an attribute added later is walked too. Through the dispatcher as the endpoints call it,
// against a real server root with the real action engine; the root is built anew on the same
// folder to restart.
#include "api/server/jsonapidispatcher.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/standardblueprints.h"
#include "devices/hostdevicescontroller.h"
#include "model/button.h"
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
#include "tarviktest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

using namespace ApiTest;
using DispatcherRoot::entity;
using DispatcherRoot::viaJson;
using namespace Qt::StringLiterals;

namespace {

const QString adminPassword = u"rpjda"_s;
constexpr int WaitMs = 20000;
// The relationships of an entity are walked beside its attributes, under this prefix.
const QString relationshipPrefix = u"relationships/"_s;

QString text(const QUuid &uid)
{
    return uid.toString(QUuid::WithoutBraces);
}

QString compact(const QVariant &value)
{
    return QString::fromUtf8(
            QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact));
}

// What a record holds under `field`: an attribute, or a relationship's data.
QVariant fieldOf(const QVariantMap &record, const QString &field)
{
    if (field.startsWith(relationshipPrefix)) {
        return record.value(u"relationships"_s)
                .toMap()
                .value(field.mid(relationshipPrefix.size()))
                .toMap()
                .value(u"data"_s);
    }
    return record.value(u"attributes"_s).toMap().value(field);
}

QVariantMap withField(QVariantMap record, const QString &field, const QVariant &value)
{
    if (field.startsWith(relationshipPrefix)) {
        QVariantMap relationships = record.value(u"relationships"_s).toMap();
        relationships.insert(field.mid(relationshipPrefix.size()), QVariantMap{{u"data"_s, value}});
        record.insert(u"relationships"_s, relationships);
        return record;
    }
    QVariantMap attributes = record.value(u"attributes"_s).toMap();
    attributes.insert(field, value);
    record.insert(u"attributes"_s, attributes);
    return record;
}

QStringList fieldsOf(const QVariantMap &record)
{
    QStringList fields = record.value(u"attributes"_s).toMap().keys();
    for (const QString &relationship : record.value(u"relationships"_s).toMap().keys())
        fields.append(relationshipPrefix + relationship);
    return fields;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Values of the same type as `value` and other than it, made from it alone: a flag turned,
// a number moved by one either way, a text lengthened, a list shortened or its first entry
// varied, a map with its first entry varied.
QVariantList variedFrom(const QVariant &value)
{
    // None, where a text may stand.
    if (value.isNull())
        return {u"2"_s};
    if (value.typeId() == QMetaType::Bool)
        return {!value.toBool()};
    if (isNumber(value)) {
        const double number = value.toDouble();
        return {number + 1, number - 1, number / 2};
    }
    if (value.typeId() == QMetaType::QString)
        return {value.toString() + u" 2"_s};
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        QVariantList varied;
        if (list.isEmpty())
            return varied;
        for (const QVariant &first : variedFrom(list.first())) {
            QVariantList changed = list;
            changed.first() = first;
            varied.append(QVariant(changed));
        }
        list.removeLast();
        varied.append(QVariant(list));
        return varied;
    }
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        QVariantList varied;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            for (const QVariant &entry : variedFrom(it.value())) {
                QVariantMap changed = map;
                changed.insert(it.key(), entry);
                varied.append(QVariant(changed));
            }
        }
        return varied;
    }
    return {};
}

} // namespace

class tst_EachAttributeStored : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void eachAttributeKeptAcrossRestart_data();
    void eachAttributeKeptAcrossRestart();

private:
    // The values that could stand for `value` under `field` of a record of the resource:
    // those the kind's other records hold there first, then any record of the site for a
    // uid, then what `value` itself varies into.
    QVariantList candidates(const QString &resource, const QUuid &uid, const QString &field,
                            const QVariant &value);

    DispatcherRoot::OnFolder m_server{adminPassword};
    // The record of each kind that is changed; the kind's other records lend it values.
    QHash<QString, QUuid> m_changed;
};

void tst_EachAttributeStored::initTestCase()
{
    QVERIFY(m_server.isValid());
    QVERIFY(m_server.start());
    const auto part = [this](const QString &name) {
        return m_server.added(u"shop_parts"_s,
                              entity(u"shop_part"_s, QString(), {{u"name"_s, name}}));
    };
    const QUuid hall = part(u"Hall"_s);
    const QUuid annex = part(u"Annex"_s);
    const auto zone = [this](const QUuid &part, const QString &name, const QVariantMap &more) {
        QVariantMap attributes{{u"part_uid"_s, text(part)}, {u"name"_s, name}};
        attributes.insert(more);
        return m_server.added(u"zones"_s, entity(u"zone"_s, QString(), attributes));
    };
    const QUuid workshop = zone(hall, u"Workshop"_s, {});
    const QUuid store = zone(annex, u"Store"_s,
                             {{u"shape"_s, u"tri"_s},
                              {u"text_shape"_s, u"manual"_s},
                              {u"shape_params"_s, QVariantMap{{u"rotation"_s, 10}}},
                              {u"max_text_size"_s, 12}});
    const auto device = [this](const QString &resource, const QString &url, const QUuid &zone,
                               const QVariantMap &data, const QVariant &address = {}) {
        QVariantMap attributes{{u"url"_s, url}, {u"version"_s, 1}, {u"persistent_data"_s, data}};
        if (address.isValid())
            attributes.insert(u"address"_s, address);
        if (!zone.isNull())
            attributes.insert(u"zone_uid"_s, text(zone));
        return m_server.added(resource, entity(u"device"_s, u"new"_s, attributes));
    };
    const QUuid lamp = device(u"devices"_s, u"ApiLamp.qml"_s, workshop, {});
    const QVariant address = Model::TypedValue::fromInteger(7).toVariant();
    // The records that lend the changed ones their values.
    QList<QUuid> lenders{hall, annex, workshop, store};
    lenders << device(u"devices"_s, u"ApiCounter.qml"_s, store, {}, address);
    const QUuid gateway
            = device(u"router_devices"_s, u"ApiGateway.qml"_s, QUuid(), {{u"name"_s, u"Office"_s}});
    lenders << device(u"router_devices"_s, u"ApiGateway.qml"_s, QUuid(), {{u"name"_s, u"Cellar"_s}},
                      address);

    const auto button = [this](const QUuid &part, const QUuid &zone, int power, bool toggle) {
        Model::Button button;
        button.partUid = part;
        button.name = u"Power %1"_s.arg(power);
        button.toggle = toggle;
        button.blueprints.push_back(Model::ActionBlueprintInstance(
                Model::standardBlueprintUid2(),
                {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(power),
                                             std::nullopt)},
                {zone}));
        return m_server.added(u"buttons"_s, viaJson(JsonAPI::Button::toVariant(button)).toMap());
    };
    const QUuid pressed = button(hall, workshop, 10, false);
    lenders << button(annex, store, 20, true);
    // Value indicators, each showing the lamp's power: the device and property they show are
    // written only where an indicator shows one.
    const auto indicator = [this, lamp](const QUuid &part, const QString &label) {
        return m_server.added(u"indicators"_s,
                              entity(u"indicator"_s, QString(),
                                     {{u"part_uid"_s, text(part)},
                                      {u"label"_s, label},
                                      {u"indicator_type"_s, 1},
                                      {u"display_value_device"_s, text(lamp)},
                                      {u"display_value_property"_s, u"power"_s}}));
    };
    const QUuid temperature = indicator(hall, u"T"_s);
    lenders << indicator(annex, u"H"_s);
    const auto image = [this](const QUuid &part, const QByteArray &name) {
        return m_server.added(u"image_items"_s, entity(u"binary_wrapper"_s, QString(),
                                                       {{u"image"_s, QByteArray("\x89PNG ") + name},
                                                        {u"format"_s, QByteArray("png")},
                                                        {u"name"_s, name},
                                                        {u"part_uid"_s, part.toRfc4122()}}));
    };
    const QUuid plan = image(hall, "Plan");
    lenders << image(annex, "Map");

    // Two items of one model, so that either may take another model and the first is kept,
    // and one of another.
    const auto archive = [this](const QUuid &part, const QByteArray &bytes) {
        return m_server.added(u"view_3d_bundle_archive"_s,
                              entity(u"binary_wrapper"_s, QString(),
                                     {{u"part_uid"_s, part.toRfc4122()}, {u"archive"_s, bytes}}));
    };
    const QUuid pump = archive(hall, PumpBundle::archive());
    lenders << archive(annex, PumpBundle::archive());
    MeshFiles::Mesh wide;
    wide.subsets = {{{-4, -2, 0}, {4, 2, 1}}};
    const QJsonObject manifest{
            {u"materials"_s, QJsonArray{QJsonObject{{u"name"_s, u"steel"_s},
                                                    {u"baseColor"_s, u"#808080"_s},
                                                    {u"roughness"_s, 0.25}}}},
            {u"items"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"Valve"_s},
                                    {u"modelHash"_s, u"tank"_s},
                                    {u"proxyType"_s, u"button"_s},
                                    {u"proxyUid"_s, pressed.toString()},
                                    {u"materials"_s, QJsonArray{u"steel"_s}}},
                        QJsonObject{{u"name"_s, u"Tank"_s},
                                    {u"modelHash"_s, u"tank"_s},
                                    {u"x"_s, 2.5},
                                    {u"locked"_s, true},
                                    {u"proxyType"_s, u"zone"_s},
                                    {u"proxyUid"_s, workshop.toString()},
                                    {u"useProxyColor"_s, true},
                                    {u"pressActions"_s,
                                     QJsonArray{QJsonObject{
                                             {u"name"_s, u"open"_s},
                                             {u"parameters"_s, QJsonObject{{u"speed"_s, 2}}}}}},
                                    {u"materials"_s, QJsonArray{u"steel"_s}}}}}};
    const QVariantMap imported = m_server.admin(
            u"POST"_s, u"view_3d_bundle_archive"_s,
            QVariantList{
                    entity(u"binary_wrapper"_s, QString(),
                           {{u"part_uid"_s, annex.toRfc4122()},
                            {u"archive"_s,
                             BundleZip::zip({{u"manifest.json"_s, QJsonDocument(manifest).toJson()},
                                             {u"tank.mesh"_s, MeshFiles::fileOf(wide)}})}})});
    QCOMPARE(reportedIds(imported, u"added"_s).size(), 2);

    Model::View3DCameraPoint point;
    point.partUid = hall;
    point.name = u"Hall from above"_s;
    const QUuid above
            = m_server.added(u"view_3d_camera_points"_s,
                             viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());
    point.name = u"Pump"_s;
    point.parentCameraUid = above;
    point.zones = {workshop};
    point.indicators = {{temperature, u"T "_s, u" °C"_s, QString()}};
    point.buttons = {{pressed, QString(), u"Power"_s}};
    point.opacityOverrides = {{pump, 0.5}};
    const QUuid camera
            = m_server.added(u"view_3d_camera_points"_s,
                             viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());
    Model::ScheduleDay day;
    day.name = u"Workdays"_s;
    day.daysOfWeek = {0, 1, 2, 3, 4};
    day.zones = {workshop};
    const QUuid workdays = m_server.added(u"schedule_days"_s,
                                          viaJson(JsonAPI::ScheduleDay::toVariant(day)).toMap());
    day.name = u"Weekend"_s;
    day.daysOfWeek = {5, 6};
    day.zones = {store};
    Model::ScheduleDayPoint morning;
    morning.time = QTime(8, 30);
    morning.actions.push_back(Model::ActionBlueprintInstance(
            Model::standardBlueprintUid2(),
            {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(40),
                                         std::nullopt)},
            {store}));
    day.points.push_back(morning);
    lenders << m_server.added(u"schedule_days"_s,
                              viaJson(JsonAPI::ScheduleDay::toVariant(day)).toMap());

    // Two blueprints of the site, copies of standard ones.
    QList<QUuid> blueprints;
    for (const QVariant &listed :
         m_server.admin(u"GET"_s, u"blueprints"_s).value(u"data"_s).toList()) {
        if (blueprints.size() == 2)
            break;
        QVariantMap copy = listed.toMap();
        copy.insert(u"id"_s, u"new"_s);
        copy = withField(copy, u"name"_s, u"Copy %1"_s.arg(blueprints.size() + 1));
        blueprints.append(m_server.added(u"blueprints"_s, copy));
    }
    QCOMPARE(blueprints.size(), 2);
    lenders << blueprints << above;
    QVERIFY(!lenders.contains(QUuid()));

    UsersDatabase &users = m_server.root().auth().users();
    QVERIFY(users.insertUser(u"operator"_s, u"secret"_s, u"user"_s));
    QVERIFY(users.setUserWhitelist(u"operator"_s, {workshop, hall}));
    QVERIFY(users.insertUser(u"warden"_s, u"secret"_s, u"admin"_s));
    QVERIFY(users.setUserAccessList(u"warden"_s, {u"schedules"_s}));

    m_changed = {{u"shop_parts"_s, hall},
                 {u"zones"_s, workshop},
                 {u"devices"_s, lamp},
                 {u"router_devices"_s, gateway},
                 {u"buttons"_s, pressed},
                 {u"indicators"_s, temperature},
                 {u"image_items"_s, plan},
                 {u"view_3d_items"_s, pump},
                 {u"view_3d_camera_points"_s, camera},
                 {u"schedule_days"_s, workdays},
                 {u"blueprints"_s, blueprints.first()},
                 {u"users"_s, QUuid::createUuidV5(QUuid(), u"operator"_s)}};
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it)
        QVERIFY2(!it.value().isNull(), qPrintable(it.key()));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.root().state().hostDevicesController().getDevice(gateway),
                             WaitMs);
}

void tst_EachAttributeStored::cleanupTestCase()
{
    m_server.stop();
}

QVariantList tst_EachAttributeStored::candidates(const QString &resource, const QUuid &uid,
                                                 const QString &field, const QVariant &value)
{
    QVariantList found;
    const auto offer = [&](const QVariant &candidate) {
        if (candidate.isValid() && candidate != value && !found.contains(candidate))
            found.append(candidate);
    };
    const auto offerVaried = [&] {
        for (const QVariant &varied : variedFrom(value))
            offer(varied);
    };
    // A map is varied entry by entry first: another record's map may be another type's.
    if (value.typeId() == QMetaType::QVariantMap)
        offerVaried();
    const QMap<QUuid, QVariantMap> kind = m_server.records(resource);
    const QVariant type = kind.value(uid).value(u"type"_s);
    for (auto it = kind.cbegin(); it != kind.cend(); ++it) {
        if (it.key() != uid && it.value().value(u"type"_s) == type)
            offer(fieldOf(it.value(), field));
    }
    // A uid names a record: any of the site's, or none; a text that is no uid is no reference.
    const bool reference = value.typeId() == QMetaType::QString
                           && (!QUuid::fromString(value.toString()).isNull()
                               || value == QUuid().toString() || value == text(QUuid()));
    if (reference) {
        for (auto it = m_server.dispatcher().resources().cbegin();
             it != m_server.dispatcher().resources().cend(); ++it) {
            if (!it->getAll.handler || !it->post.handler)
                continue;
            const QMap<QUuid, QVariantMap> others = m_server.records(it.key());
            for (auto record = others.cbegin(); record != others.cend(); ++record)
                offer(record.key().toString());
        }
        offer(QUuid().toString());
        return found;
    }
    offerVaried();
    return found;
}

void tst_EachAttributeStored::eachAttributeKeptAcrossRestart_data()
{
    QTest::addColumn<QString>("resource");
    for (const QString &name : DispatcherRoot::recordKinds(m_server.dispatcher()))
        QTest::newRow(qPrintable(name)) << name;
}

// Each field of the kind's record alone: the first of its candidates that is answered as
// changed must be served as sent; refusals must name the field or the value. Then the next
// server on the folder serves the record as the last change left it, field by field.
void tst_EachAttributeStored::eachAttributeKeptAcrossRestart()
{
    QFETCH(QString, resource);
    const QUuid uid = m_changed.value(resource);
    QVERIFY2(!uid.isNull(), qPrintable(u"The fixture has no record of "_s + resource));
    const QMap<QUuid, QVariantMap> kind = m_server.records(resource);
    QVariantMap current = kind.value(uid);
    QVERIFY2(!current.isEmpty(), qPrintable(u"The record to change is not listed"_s));
    // Fields a record is written with only where it has them (what a 3D item stands for) are
    // walked where another record of the kind has them.
    QStringList fields = fieldsOf(current);
    for (const QVariantMap &other : kind) {
        if (other.value(u"type"_s) != current.value(u"type"_s))
            continue;
        for (const QString &field : fieldsOf(other)) {
            if (!fields.contains(field))
                fields.append(field);
        }
    }
    fields.sort();
    QStringList faults;
    QStringList taken;
    QStringList refused;
    // Fields that follow another when it alone is changed: another name of the same value,
    // which a client that knows only this name sends alone.
    QHash<QString, QString> mirrorOf;
    for (const QString &field : std::as_const(fields)) {
        const QVariant value = fieldOf(current, field);
        // The attribute that repeats the id is the record's key: another value names
        // another record.
        if (value == current.value(u"id"_s)) {
            qInfo().noquote() << resource << "key:" << field;
            continue;
        }
        bool done = false;
        QStringList refusals;
        for (const QVariant &candidate : candidates(resource, uid, field, value)) {
            QVariantMap posted = withField(current, field, candidate);
            if (mirrorOf.contains(field)) {
                QVariantMap attributes = posted.value(u"attributes"_s).toMap();
                attributes.remove(mirrorOf.value(field));
                posted.insert(u"attributes"_s, attributes);
            }
            const QVariantMap reply = m_server.admin(u"POST"_s, resource, QVariantList{posted});
            if (!reportedIds(reply, u"changed"_s).isEmpty()) {
                const QVariantMap served = m_server.records(resource).value(uid);
                if (fieldOf(served, field) != viaJson(candidate)) {
                    faults.append(u"%1: answered changed to %2, served as %3"_s.arg(
                            field, compact(candidate), compact(fieldOf(served, field))));
                }
                for (const QString &other : fieldsOf(served)) {
                    if (other != field && fieldOf(served, other) == viaJson(candidate)
                        && fieldOf(served, other) != fieldOf(current, other))
                        mirrorOf.insert(other, field);
                }
                current = served;
                taken.append(field);
                done = true;
                break;
            }
            const QString error = errorTitle(reply);
            const QString sent = candidate.toString();
            if (error.isEmpty()) {
                faults.append(u"%1: %2 neither changed nor refused: %3"_s.arg(
                        field, compact(candidate), QString::fromUtf8(json(reply))));
                done = true;
                break;
            }
            const QString name = field.section(u'/', -1);
            if (!error.contains(name) && !errorCode(reply).contains(name)
                && (sent.isEmpty() || !error.contains(sent))) {
                faults.append(u"%1: %2 refused without naming it: %3"_s.arg(
                        field, compact(candidate), error));
                done = true;
                break;
            }
            refusals.append(error);
        }
        if (!done && refusals.isEmpty())
            faults.append(field + u": no other value to send"_s);
        else if (!done)
            refused.append(field + u" ("_s + refusals.last() + u')');
    }
    qInfo().noquote() << resource << "fields taken:" << taken.join(u", "_s);
    if (!refused.isEmpty())
        qInfo().noquote() << resource << "fields refused by name:" << refused.join(u"; "_s);

    QVERIFY(m_server.restart());
    const QVariantMap stored = m_server.records(resource).value(uid);
    for (const QString &field : fieldsOf(current)) {
        if (fieldOf(stored, field) != fieldOf(current, field)) {
            faults.append(u"%1: served %2, after a restart %3"_s.arg(
                    field, compact(fieldOf(current, field)), compact(fieldOf(stored, field))));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
}

TARVIK_TEST_MAIN(tst_EachAttributeStored)
#include "tst_eachattributestored.moc"
