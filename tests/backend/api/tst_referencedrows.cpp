// The rows that records name and that the server drops once none does: the meshes, images,
// materials and textures of the 3D scene and the pictures of image zones. Nothing a record
// still names is dropped: not by another record of the same request, not by a change beside
// an import that has stored its rows and not yet named them, not by a refused import; and
// what the scene forgets on disk it forgets in memory. Through the dispatcher as the endpoints
// call it, against a real server root with the real action engine, restarted on the same
// folder to read what was stored.
#include "api/server/jsonapidispatcher.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/standardblueprints.h"
#include "devices/enddevicescontroller.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/entityref.h"
#include "model/imageitem.h"
#include "model/logentry.h"
#include "model/nodeinstance.h"
#include "model/scheduleday.h"
#include "model/typedvalue.h"
#include "model/view3dcamerapoint.h"
#include "model/zone.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "state/view3ditemscontroller.h"
#include "storage/systemlogdatabase.h"
#include "storage/view3ditemsstorage.h"
#include "storage/zonesstorage.h"

#include "apitestsupport.h"
#include "bundlezip.h"
#include "dispatcherroot.h"
#include "meshfiles.h"
#include "sqlitefile.h"
#include "tarviktest.h"
#include "testwaits.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>

using namespace ApiTest;
using DispatcherRoot::entity;
using DispatcherRoot::viaJson;
using DispatcherRoot::zonePictureUpload;
using namespace Qt::StringLiterals;

namespace {

const QString adminPassword = u"rpjda"_s;
const QString lampUrl = u"ApiLamp.qml"_s;

QString text(const QUuid &uid)
{
    return uid.toString(QUuid::WithoutBraces);
}

QString hex(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

QJsonObject merged(QJsonObject base, const QJsonObject &over)
{
    for (auto it = over.begin(); it != over.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// A mesh of its own for each `size`.
QByteArray meshOf(int size)
{
    MeshFiles::Mesh mesh;
    mesh.subsets = {{{-float(size), -1, 0}, {float(size), 1, 1}}};
    return MeshFiles::fileOf(mesh);
}

QByteArray imageOf(int size)
{
    return "\x89PNG image " + QByteArray::number(size);
}

// The files of an archive of one item with a mesh of its own ("model.mesh"), painted with a
// material ("paint") textured by an image of its own ("skin"); `item` and `material` add keys
// to the manifest's entries or replace them.
std::vector<BundleZip::Entry> itemFiles(int size, const QJsonObject &item = {},
                                        const QJsonObject &material = {})
{
    const QString image = u"skin%1"_s.arg(size);
    const QJsonObject manifest{
            {u"textures"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"skin"_s}, {u"imageHash"_s, image}}}},
            {u"materials"_s,
             QJsonArray{merged({{u"name"_s, u"paint"_s}, {u"baseColor"_s, u"skin"_s}}, material)}},
            {u"items"_s, QJsonArray{merged({{u"name"_s, u"Item %1"_s.arg(size)},
                                            {u"modelHash"_s, u"model"_s},
                                            {u"materials"_s, QJsonArray{u"paint"_s}}},
                                           item)}}};
    return {{u"manifest.json"_s, QJsonDocument(manifest).toJson()},
            {u"model.mesh"_s, meshOf(size)},
            {u"images/"_s + image + u".png"_s, imageOf(size)}};
}

QByteArray itemArchive(int size, const QJsonObject &item = {}, const QJsonObject &material = {})
{
    return BundleZip::zip(itemFiles(size, item, material));
}

QVariantList archiveUpload(const QUuid &part, const QByteArray &archive)
{
    return {entity(u"binary_wrapper"_s, QString(),
                   {{u"part_uid"_s, part.toRfc4122()}, {u"archive"_s, archive}})};
}

QVariantMap withAttribute(QVariantMap record, const QString &key, const QVariant &value)
{
    QVariantMap attributes = record.value(u"attributes"_s).toMap();
    attributes.insert(key, value);
    record.insert(u"attributes"_s, attributes);
    return record;
}

QVariant attributeOf(const QVariantMap &record, const QString &key)
{
    return record.value(u"attributes"_s).toMap().value(key);
}

// An import posted on a thread of its own and held there after the first mesh or image it
// stored, before it names them, until the test lets it go; other imports pass.
class HeldImport
{
public:
    HeldImport(View3DItemsController &scene, JsonAPIDispatcher &dispatcher,
               const QVariantMap &posted)
        : m_scene(scene)
    {
        m_scene.setImportSeam([this] {
            if (m_thread.get() != QThread::currentThread() || m_taken.fetchAndStoreOrdered(1) != 0)
                return;
            m_reached.release();
            // Let go at the latest when the test gives up, so that no thread is left hanging.
            m_go.tryAcquire(1, 3 * TarvikTest::DefaultWaitMs);
        });
        m_thread.reset(QThread::create([this, &dispatcher, posted] {
            m_reply = QJsonDocument::fromJson(dispatcher.handleRequest(posted, "admin").bytes)
                              .toVariant()
                              .toMap();
        }));
        m_thread->start();
    }
    ~HeldImport() { end(); }

    // Whether the import has stored a file and is held.
    bool held() { return m_reached.tryAcquire(1, TarvikTest::DefaultWaitMs); }
    // Lets it go and gives its answer; empty when none came in time. The server may then be
    // restarted.
    QVariantMap answer()
    {
        return end() ? m_reply : QVariantMap();
    }

private:
    bool end()
    {
        if (!m_thread)
            return false;
        m_go.release();
        const bool answered = m_thread->wait(TarvikTest::DefaultWaitMs);
        if (!answered)
            m_thread->wait();
        m_thread.reset();
        m_scene.setImportSeam({});
        return answered;
    }

    View3DItemsController &m_scene;
    std::unique_ptr<QThread> m_thread;
    QAtomicInt m_taken;
    QSemaphore m_reached;
    QSemaphore m_go;
    QVariantMap m_reply;
};

} // namespace

class tst_ReferencedRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void oneRequestJudgedWhole_data();
    void oneRequestJudgedWhole();
    void importBesideChangesAddsItsItems();
    void refusedImportBesideAnImportKeepsItsRows();
    void refusedImportSaysWhy_data();
    void refusedImportSaysWhy();
    void refusedZonePictureSaysWhy_data();
    void refusedZonePictureSaysWhy();
    void removedPartsMaterialsLeaveTheScene_data();
    void removedPartsMaterialsLeaveTheScene();
    void archivePressActionsNameWhatExists_data();
    void archivePressActionsNameWhatExists();
    void blueprintEntityValuesNameWhatExists_data();
    void blueprintEntityValuesNameWhatExists();
    void blueprintEntityValueOfARemovedRecordKept();
    void importedBlueprintsDependencyJudged();
    void standardBlueprintCopyAdded_data();
    void standardBlueprintCopyAdded();

private:
    bool restart() { return m_server.restart(); }
    QVariantMap admin(const QString &method, const QString &link, const QVariant &data = {})
    {
        return m_server.admin(method, link, data);
    }
    BackendState &state() { return m_server.root().state(); }
    QVariantMap scene()
    {
        return dataEntity(admin(u"GET"_s, u"view_3d_items"_s)).value(u"attributes"_s).toMap();
    }
    // The scene's list entry with the id, or an empty map.
    QVariantMap sceneEntry(const QString &list, const QString &id)
    {
        for (const QVariant &entry : scene().value(list).toList()) {
            if (entry.toMap().value(u"id"_s).toString() == id)
                return entry.toMap();
        }
        return {};
    }
    QVariantMap item(const QUuid &uid)
    {
        for (const QVariant &entry : scene().value(u"items"_s).toList()) {
            if (QUuid::fromString(entry.toMap().value(u"id"_s).toString()) == uid)
                return entry.toMap();
        }
        return {};
    }
    QVariantMap zone(const QUuid &uid) { return m_server.records(u"zones"_s).value(uid); }
    QVariantMap record(const QString &resource, const QUuid &uid)
    {
        return resource == u"zones"_s ? zone(uid) : item(uid);
    }
    bool served(const QString &link) { return errorCode(admin(u"GET"_s, link)).isEmpty(); }
    // What the records name that the server does not serve: a 3D item's mesh, its materials,
    // their textures and the textures' images; an image zone's picture.
    QStringList unserved(const QString &resource, const QList<QUuid> &uids);
    // The rows of every table the prunes drop from, by table.
    QMap<QString, int> prunedRows();
    QUuid imported(const QUuid &part, const QByteArray &archive)
    {
        const QStringList ids
                = reportedIds(admin(u"POST"_s, u"view_3d_bundle_archive"_s,
                                    archiveUpload(part, archive)),
                              u"added"_s);
        return ids.size() == 1 ? QUuid::fromString(ids.first()) : QUuid();
    }
    QUuid pictureZone(const QByteArray &picture);
    // The journal now, "user: text" per entry.
    QStringList journalTexts()
    {
        SystemLogDatabase &journal = m_server.root().journal();
        journal.waitForWrites();
        QStringList texts;
        for (const Model::LogEntry &entry : journal.get({}, QDateTime::fromMSecsSinceEpoch(0),
                                                        QDateTime::currentDateTimeUtc().addDays(1)))
            texts.append(entry.username + u": "_s + entry.action);
        return texts;
    }
    std::unique_ptr<HeldImport> importHeld(const QUuid &part, const QByteArray &archive)
    {
        return std::make_unique<HeldImport>(
                state().view3DItemsController(), m_server.dispatcher(),
                ApiTest::request(u"POST"_s, u"view_3d_bundle_archive"_s,
                                 archiveUpload(part, archive)));
    }

    // A button or a schedule day whose one instance runs the standard "set power" blueprint
    // with `value` beside its power, or a blueprint whose exposed property holds `value`, as
    // the resource takes it: a new one, or the stored one (m_button, m_day, m_blueprint)
    // changed.
    QVariantMap withInstance(const QString &resource, bool stored, const Model::TypedValue &value);
    // The uid of a stored record of the kind; a new uid for the kind that names none.
    QUuid storedOfKind(Model::EntityKind kind) const;

    DispatcherRoot::OnFolder m_server{adminPassword};
    QUuid m_part;
    QUuid m_zone;
    QUuid m_camera;
    QUuid m_lamp;
    QUuid m_button;
    QUuid m_indicator;
    QUuid m_day;
    QUuid m_blueprint;
    int m_size = 10; // the next mesh and image of their own
};

void tst_ReferencedRows::initTestCase()
{
    QVERIFY(m_server.isValid());
    QVERIFY(m_server.start());
    m_part = m_server.added(u"shop_parts"_s,
                            entity(u"shop_part"_s, QString(), {{u"name"_s, u"Hall"_s}}));
    m_zone = m_server.added(u"zones"_s, entity(u"zone"_s, QString(),
                                               {{u"part_uid"_s, text(m_part)},
                                                {u"name"_s, u"Workshop"_s}}));
    Model::View3DCameraPoint point;
    point.partUid = m_part;
    point.name = u"Entrance"_s;
    m_camera = m_server.added(u"view_3d_camera_points"_s,
                              viaJson(JsonAPI::View3DCameraPoint::toVariant(point)).toMap());
    m_lamp = m_server.added(u"devices"_s, entity(u"device"_s, u"new"_s,
                                                 {{u"url"_s, lampUrl},
                                                  {u"zone_uid"_s, text(m_zone)},
                                                  {u"version"_s, 1}}));
    m_indicator = m_server.added(u"indicators"_s, entity(u"indicator"_s, QString(),
                                                         {{u"part_uid"_s, text(m_part)},
                                                          {u"label"_s, u"T"_s}}));
    m_button = m_server.added(u"buttons"_s,
                              withInstance(u"buttons"_s, false, Model::TypedValue::fromInteger(1)));
    m_day = m_server.added(u"schedule_days"_s, withInstance(u"schedule_days"_s, false,
                                                            Model::TypedValue::fromInteger(1)));
    m_blueprint = m_server.added(u"blueprints"_s, withInstance(u"blueprints"_s, false,
                                                               Model::TypedValue::fromInteger(1)));
    QVERIFY(!m_part.isNull() && !m_zone.isNull() && !m_camera.isNull() && !m_lamp.isNull()
            && !m_indicator.isNull() && !m_button.isNull() && !m_day.isNull()
            && !m_blueprint.isNull());
}

QVariantMap tst_ReferencedRows::withInstance(const QString &resource, bool stored,
                                             const Model::TypedValue &value)
{
    const std::vector<Model::ActionBlueprintInstance> instances{Model::ActionBlueprintInstance(
            Model::standardBlueprintUid2(),
            {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(40),
                                         std::nullopt),
             Model::ExposedPropertyValue(u"target"_s, value, std::nullopt)},
            {m_zone})};
    QVariantMap made;
    QString attribute;
    if (resource == u"blueprints"_s) {
        // Its own exposed property holds the value.
        Model::ActionBlueprint blueprint(u"Targeted"_s, QUuid());
        Model::NodeInstance node(QUuid::createUuid(), u"type/double"_s);
        Model::NodePropertyInstance property(u"target"_s);
        property.value = value;
        property.exposed = true;
        property.globalName = u"target"_s;
        node.properties.push_back(property);
        blueprint.nodes.push_back(node);
        made = viaJson(JsonAPI::ActionBlueprint::toVariant(blueprint, QVersionNumber(5, 8, 0)))
                       .toMap();
        attribute = u"nodes"_s;
    } else if (resource == u"buttons"_s) {
        Model::Button button;
        button.partUid = m_part;
        button.name = u"Power"_s;
        button.blueprints = instances;
        made = viaJson(JsonAPI::Button::toVariant(button)).toMap();
        attribute = u"blueprints"_s;
    } else {
        Model::ScheduleDay day;
        day.name = u"Workdays"_s;
        day.daysOfWeek = {0, 1, 2, 3, 4};
        day.zones = {m_zone};
        Model::ScheduleDayPoint point;
        point.time = QTime(8, 0);
        point.actions = instances;
        day.points = {point};
        made = viaJson(JsonAPI::ScheduleDay::toVariant(day)).toMap();
        attribute = u"points"_s;
    }
    if (!stored)
        return made;
    const QUuid uid = resource == u"buttons"_s ? m_button
                      : resource == u"blueprints"_s ? m_blueprint
                                                     : m_day;
    return withAttribute(m_server.records(resource).value(uid), attribute,
                         attributeOf(made, attribute));
}

QUuid tst_ReferencedRows::storedOfKind(Model::EntityKind kind) const
{
    switch (kind) {
    case Model::EntityKind::Device:
        return m_lamp;
    case Model::EntityKind::Zone:
        return m_zone;
    case Model::EntityKind::Button:
        return m_button;
    case Model::EntityKind::Part:
        return m_part;
    case Model::EntityKind::Indicator:
        return m_indicator;
    case Model::EntityKind::Unknown:
        break;
    }
    return QUuid::createUuid();
}

void tst_ReferencedRows::cleanupTestCase()
{
    m_server.stop();
}

QStringList tst_ReferencedRows::unserved(const QString &resource, const QList<QUuid> &uids)
{
    QStringList missing;
    for (const QUuid &uid : uids) {
        const QVariantMap stored = record(resource, uid);
        if (stored.isEmpty()) {
            missing.append(u"the record "_s + uid.toString());
            continue;
        }
        if (resource == u"zones"_s) {
            const QString picture = attributeOf(stored, u"shape_params"_s).toMap().value(u"hash"_s).toString();
            if (!served(u"zone_image/"_s + picture))
                missing.append(u"the picture "_s + picture);
            continue;
        }
        const QString model = attributeOf(stored, u"model_hash"_s).toString();
        if (!served(u"view_3d_model/"_s + model))
            missing.append(u"the model "_s + model);
        for (const QString &name : attributeOf(stored, u"materials"_s).toStringList()) {
            const QVariantMap material = sceneEntry(u"materials"_s, name);
            if (material.isEmpty()) {
                missing.append(u"the material "_s + name);
                continue;
            }
            const QString skin = attributeOf(material, u"base_color"_s).toString();
            const QVariantMap texture = sceneEntry(u"textures"_s, skin);
            if (texture.isEmpty()) {
                missing.append(u"the texture "_s + skin);
                continue;
            }
            const QString image = attributeOf(texture, u"image_hash"_s).toString();
            if (!served(u"view_3d_texture/"_s + image))
                missing.append(u"the image "_s + image);
        }
    }
    return missing;
}

QMap<QString, int> tst_ReferencedRows::prunedRows()
{
    const QString backend = m_server.root().backendFolder();
    QMap<QString, int> rows;
    const std::pair<QString, QStringList> stores[] = {
            {u"/view3ditems_storage.sqlite"_s, View3DItemsStorage::prunedTables()},
            {u"/storage.sqlite"_s, ZonesStorage::prunedTables()}};
    for (const auto &[file, tables] : stores) {
        for (const QString &table : tables)
            rows.insert(table, SqliteFile(backend + file)
                                       .value(u"SELECT COUNT(*) FROM "_s + table)
                                       .toInt());
    }
    return rows;
}

QUuid tst_ReferencedRows::pictureZone(const QByteArray &picture)
{
    const QUuid uid = m_server.added(u"zones"_s, entity(u"zone"_s, QString(),
                                                        {{u"part_uid"_s, text(m_part)},
                                                         {u"name"_s, QString::fromLatin1(picture)}}));
    if (uid.isNull())
        return {};
    const QVariantMap drawn
            = admin(u"POST"_s, u"zone_image"_s,
                    QVariantList{zonePictureUpload(zone(uid),
                                                   Model::ImageItem::Image(picture, u"png"_s))});
    return reportedIds(drawn, u"changed"_s) == QStringList{uid.toString()} ? uid : QUuid();
}

// Two records of a kind exchange what they name, or one drops what the other takes, in one
// request: each is judged against what the request leaves, and nothing either names is
// dropped, in memory or on disk. The request may name them in either order.
void tst_ReferencedRows::oneRequestJudgedWhole_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("attribute");
    // What the first record sent takes in place of its own; an invalid value: the second's.
    QTest::addColumn<QVariant>("dropped");

    QTest::addRow("3D items swap their materials")
            << u"view_3d_items"_s << u"materials"_s << QVariant();
    QTest::addRow("3D items swap their models") << u"view_3d_items"_s << u"model_hash"_s << QVariant();
    QTest::addRow("3D items: the first drops the material the second takes")
            << u"view_3d_items"_s << u"materials"_s << QVariant(QStringList());
    QTest::addRow("zones swap their pictures") << u"zones"_s << u"shape_params"_s << QVariant();
    QTest::addRow("zones: the first drops the picture the second takes")
            << u"zones"_s << u"shape"_s << QVariant(u"rect"_s);
}

void tst_ReferencedRows::oneRequestJudgedWhole()
{
    QFETCH(QString, resource);
    QFETCH(QString, attribute);
    QFETCH(QVariant, dropped);

    const bool items = resource == u"view_3d_items"_s;
    QList<QUuid> uids;
    for (int i = 0; i < 2; ++i) {
        const int size = m_size++;
        uids.append(items ? imported(m_part, itemArchive(size)) : pictureZone(imageOf(size)));
        QVERIFY(!uids.last().isNull());
    }
    QCOMPARE(unserved(resource, uids), QStringList());
    const QVariantMap first = record(resource, uids[0]);
    const QVariantMap second = record(resource, uids[1]);
    // What they exchange, or take.
    const QString named = items ? attribute : u"shape_params"_s;
    // The second record drops what it names and the first takes it, sent in that order; or
    // the two exchange what they name.
    const QVariantList sent
            = viaJson(dropped.isValid()
                              ? QVariantList{withAttribute(second, attribute, dropped),
                                             withAttribute(first, named,
                                                           attributeOf(second, named))}
                              : QVariantList{withAttribute(first, named, attributeOf(second, named)),
                                             withAttribute(second, named,
                                                           attributeOf(first, named))})
                      .toList();
    const QMap<QString, int> rowsBefore = prunedRows();

    const QVariantMap reply = admin(u"POST"_s, resource, sent);
    QCOMPARE(errorCode(reply), QString());
    QStringList changed = reportedIds(reply, u"changed"_s);
    changed.sort();
    QStringList expected{uids[0].toString(), uids[1].toString()};
    expected.sort();
    QCOMPARE(changed, expected);

    for (int pass = 0; pass < 2; ++pass) {
        // As answered, now and after a restart.
        for (const QVariant &entry : sent) {
            const QVariantMap wanted = entry.toMap();
            const QUuid uid = QUuid::fromString(wanted.value(u"id"_s).toString());
            QCOMPARE(attributeOf(record(resource, uid), attribute), attributeOf(wanted, attribute));
        }
        const QList<QUuid> naming = dropped.isValid() ? QList<QUuid>{uids[0]} : uids;
        QCOMPARE(unserved(resource, naming), QStringList());
        // An exchange leaves every row named: no table the prunes drop from lost one.
        if (!dropped.isValid())
            QCOMPARE(prunedRows(), rowsBefore);
        QVERIFY(restart());
    }
}

// An import stores its meshes and images before it names them; changes of other items,
// however many, run meanwhile and prune, and the import still adds its items.
void tst_ReferencedRows::importBesideChangesAddsItsItems()
{
    const QUuid other = imported(m_part, itemArchive(m_size++));
    QVERIFY(!other.isNull());
    const int size = m_size++;
    const qsizetype journalled = journalTexts().size();

    const std::unique_ptr<HeldImport> import = importHeld(m_part, itemArchive(size));
    QVERIFY(import->held());
    for (int round = 0; round < 3; ++round) {
        const QVariantMap changed
                = withAttribute(item(other), u"name"_s, u"Other %1"_s.arg(round));
        QCOMPARE(reportedIds(admin(u"POST"_s, u"view_3d_items"_s, QVariantList{changed}),
                             u"changed"_s),
                 QStringList{other.toString()});
    }
    const QVariantMap reply = import->answer();

    QCOMPARE(errorCode(reply), QString());
    const QStringList added = reportedIds(reply, u"added"_s);
    QCOMPARE(added.size(), 1);
    const QUuid uid = QUuid::fromString(added.first());
    QVERIFY(journalTexts().mid(journalled).contains(u"admin: Добавление 3D объекта"_s));
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(unserved(u"view_3d_items"_s, {uid, other}), QStringList());
        QCOMPARE(attributeOf(item(uid), u"model_hash"_s).toString(),
                 hex(Model::View3DModel::hash(meshOf(size))));
        QVERIFY(restart());
    }
}

// A refused import answers why and leaves what another import has stored but not yet named.
void tst_ReferencedRows::refusedImportBesideAnImportKeepsItsRows()
{
    const int size = m_size++;
    const int refusedSize = m_size++;
    const std::unique_ptr<HeldImport> import = importHeld(m_part, itemArchive(size));
    QVERIFY(import->held());
    const QVariantMap refused = admin(
            u"POST"_s, u"view_3d_bundle_archive"_s,
            archiveUpload(m_part,
                          itemArchive(refusedSize, {{u"materials"_s, QJsonArray{u"chrome"_s}}})));
    const QVariantMap reply = import->answer();
    QCOMPARE(errorCode(refused), u"view_3d_material_not_found"_s);
    QVERIFY2(errorTitle(refused).contains(u"chrome"_s), qPrintable(errorTitle(refused)));
    QVERIFY(reportedIds(refused, u"added"_s).isEmpty());

    QCOMPARE(errorCode(reply), QString());
    const QStringList added = reportedIds(reply, u"added"_s);
    QCOMPARE(added.size(), 1);
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(unserved(u"view_3d_items"_s, {QUuid::fromString(added.first())}), QStringList());
        // What the refused one stored is gone once no import is under way.
        QVERIFY(!served(u"view_3d_model/"_s + hex(Model::View3DModel::hash(meshOf(refusedSize)))));
        QVERIFY(restart());
    }
}

// An import that is not taken answers an error that says why, says so in the journal, and
// leaves nothing of it stored.
void tst_ReferencedRows::refusedImportSaysWhy_data()
{
    QTest::addColumn<QByteArray>("archive");
    // A statement that makes the store refuse the import, and takes it back.
    QTest::addColumn<QStringList>("store");
    QTest::addColumn<QString>("code");
    // What the answer names.
    QTest::addColumn<QString>("named");
    // The mesh the archive holds, if any.
    QTest::addColumn<QByteArray>("mesh");

    const int size = m_size++;
    const QString archiveError = u"view_3d_bundle_archive_error"_s;
    const auto without = [size](const QString &name) {
        std::vector<BundleZip::Entry> files = itemFiles(size);
        std::erase_if(files, [&name](const BundleZip::Entry &file) { return file.name.startsWith(name); });
        return BundleZip::zip(files);
    };
    const auto replaced = [size](const QString &name, const QByteArray &data) {
        std::vector<BundleZip::Entry> files = itemFiles(size);
        for (BundleZip::Entry &file : files) {
            if (file.name == name)
                file.data = data;
        }
        return BundleZip::zip(files);
    };
    const QByteArray mesh = Model::View3DModel::hash(meshOf(size));
    QTest::addRow("not a ZIP archive") << QByteArray("not a bundle") << QStringList()
                                       << archiveError << u"ZIP"_s << QByteArray();
    QTest::addRow("no manifest") << without(u"manifest.json"_s) << QStringList() << archiveError
                                 << u"manifest.json"_s << mesh;
    QTest::addRow("manifest not an object") << replaced(u"manifest.json"_s, "[]") << QStringList()
                                            << archiveError << u"manifest.json"_s << mesh;
    QTest::addRow("mesh missing") << without(u"model.mesh"_s) << QStringList() << archiveError
                                  << u"model.mesh"_s << mesh;
    QTest::addRow("mesh damaged") << replaced(u"model.mesh"_s, "QTMS no mesh") << QStringList()
                                  << archiveError << u"model.mesh"_s
                                  << Model::View3DModel::hash("QTMS no mesh");
    // The mesh is stored before the images are read.
    QTest::addRow("image missing") << without(u"images/skin"_s) << QStringList() << archiveError
                                   << u"skin"_s << mesh;
    QTest::addRow("number out of range") << itemArchive(size, {{u"opacity"_s, 2}})
                                         << QStringList() << archiveError << u"opacity"_s << mesh;
    QTest::addRow("material named nowhere")
            << itemArchive(size, {{u"materials"_s, QJsonArray{u"chrome"_s}}}) << QStringList()
            << u"view_3d_material_not_found"_s << u"chrome"_s << mesh;
    QTest::addRow("store refusing")
            << itemArchive(size)
            << QStringList{u"CREATE TRIGGER refuse BEFORE INSERT ON ViewItems3D BEGIN"
                           " SELECT RAISE(ABORT, 'injected failure'); END"_s,
                           u"DROP TRIGGER refuse"_s}
            << u"storage_error"_s << QString() << mesh;
}

void tst_ReferencedRows::refusedImportSaysWhy()
{
    QFETCH(QByteArray, archive);
    QFETCH(QStringList, store);
    QFETCH(QString, code);
    QFETCH(QString, named);
    QFETCH(QByteArray, mesh);

    const SqliteFile file(m_server.root().backendFolder() + u"/view3ditems_storage.sqlite"_s);
    if (!store.isEmpty())
        QVERIFY(file.exec(store.first()));
    const auto restore = qScopeGuard([&] {
        if (!store.isEmpty())
            file.exec(store.last());
    });
    const qsizetype items = scene().value(u"items"_s).toList().size();
    const qsizetype journalled = journalTexts().size();

    const QVariantMap reply
            = admin(u"POST"_s, u"view_3d_bundle_archive"_s, archiveUpload(m_part, archive));
    QCOMPARE(errorCode(reply), code);
    QVERIFY(!errorTitle(reply).isEmpty());
    QVERIFY2(errorTitle(reply).contains(named), qPrintable(errorTitle(reply)));
    QVERIFY(reportedIds(reply, u"added"_s).isEmpty());
    const QStringList journal = journalTexts().mid(journalled).filter(u"admin: "_s);
    QCOMPARE(journal.size(), 1);
    QVERIFY2(journal.first().startsWith(u"admin: В добавлении 3D объекта отказано"_s),
             qPrintable(journal.first()));
    QCOMPARE(scene().value(u"items"_s).toList().size(), items);
    if (!mesh.isEmpty())
        QVERIFY(!served(u"view_3d_model/"_s + hex(mesh)));
}

// A zone's picture that is not taken answers why, says so in the journal, and leaves the
// picture unstored.
void tst_ReferencedRows::refusedZonePictureSaysWhy_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("code");

    QTest::addRow("no upload") << u"empty"_s << u"zone_image_error"_s;
    QTest::addRow("zone not there") << u"zone"_s << u"zone_image_error"_s;
    QTest::addRow("zone naming another picture") << u"digest"_s << u"zone_image_error"_s;
    QTest::addRow("zone onto no plan part") << u"part"_s << u"shop_part_not_found"_s;
    QTest::addRow("number out of range") << u"number"_s << u"invalid_number"_s;
    QTest::addRow("store refusing") << u"store"_s << u"zone_image_error"_s;
}

void tst_ReferencedRows::refusedZonePictureSaysWhy()
{
    QFETCH(QString, refusal);
    QFETCH(QString, code);

    const Model::ImageItem::Image picture(imageOf(m_size++), u"png"_s);
    QVariantMap zone = this->zone(m_zone);
    QVERIFY(!zone.isEmpty());
    if (refusal == u"zone"_s)
        zone.insert(u"id"_s, QUuid::createUuid().toString());
    else if (refusal == u"part"_s)
        zone = withAttribute(zone, u"part_uid"_s, QUuid::createUuid().toString());
    else if (refusal == u"number"_s)
        zone = withAttribute(zone, u"x"_s, u"inf"_s);
    QVariantMap upload = zonePictureUpload(zone, picture);
    if (refusal == u"digest"_s) {
        zone = withAttribute(zone, u"shape"_s, u"image"_s);
        zone = withAttribute(zone, u"shape_params"_s,
                             QVariantMap{{u"hash"_s, hex(Model::imageHash(
                                                             Model::ImageItem::Image("other", {})))}});
        upload = withAttribute(upload, u"zone"_s,
                               QJsonDocument::fromVariant(zone).toJson(QJsonDocument::Compact));
    }
    const SqliteFile file(m_server.root().backendFolder() + u"/storage.sqlite"_s);
    if (refusal == u"store"_s)
        QVERIFY(file.exec(u"CREATE TRIGGER refuse BEFORE UPDATE ON Zones BEGIN"
                          " SELECT RAISE(ABORT, 'injected failure'); END"_s));
    const auto restore = qScopeGuard([&] {
        if (refusal == u"store"_s)
            file.exec(u"DROP TRIGGER refuse"_s);
    });
    const QVariantMap before = this->zone(m_zone);
    const qsizetype journalled = journalTexts().size();

    const QVariantMap reply = admin(u"POST"_s, u"zone_image"_s,
                                    refusal == u"empty"_s ? QVariantList() : QVariantList{upload});
    QCOMPARE(errorCode(reply), code);
    QVERIFY(!errorTitle(reply).isEmpty());
    QVERIFY(reportedIds(reply, u"changed"_s).isEmpty());
    const QStringList journal = journalTexts().mid(journalled);
    QCOMPARE(journal.size(), 1);
    QVERIFY2(journal.first().startsWith(u"admin: В изменении изображения зоны отказано: "_s)
                     && journal.first().contains(errorTitle(reply)),
             qPrintable(journal.first()));
    QCOMPARE(this->zone(m_zone), before);
    QVERIFY(!served(u"zone_image/"_s + hex(Model::imageHash(picture))));
}

// The materials and textures of the items of a removed plan part leave the scene in memory
// as they leave it on disk: nothing is then painted with one, nor named by an import.
void tst_ReferencedRows::removedPartsMaterialsLeaveTheScene_data()
{
    QTest::addColumn<QString>("naming");

    QTest::addRow("an item changed onto its material") << u"change"_s;
    QTest::addRow("an imported item painted with its material") << u"item"_s;
    QTest::addRow("an imported material on its texture") << u"material"_s;
}

void tst_ReferencedRows::removedPartsMaterialsLeaveTheScene()
{
    QFETCH(QString, naming);

    const QUuid annex = m_server.added(u"shop_parts"_s,
                                       entity(u"shop_part"_s, QString(), {{u"name"_s, u"Annex"_s}}));
    QVERIFY(!annex.isNull());
    const QUuid gone = imported(annex, itemArchive(m_size++));
    const QUuid kept = imported(m_part, itemArchive(m_size++));
    QVERIFY(!gone.isNull() && !kept.isNull());
    const QString material = attributeOf(item(gone), u"materials"_s).toStringList().value(0);
    const QString texture = attributeOf(sceneEntry(u"materials"_s, material), u"base_color"_s).toString();
    QVERIFY(!material.isEmpty() && !texture.isEmpty());

    QCOMPARE(reportedIds(admin(u"DELETE"_s, u"shop_parts/"_s + text(annex)), u"deleted"_s),
             QStringList{annex.toString()});
    QTRY_VERIFY(item(gone).isEmpty());
    QCOMPARE(sceneEntry(u"materials"_s, material), QVariantMap());
    QCOMPARE(sceneEntry(u"textures"_s, texture), QVariantMap());

    const QVariantMap keptBefore = item(kept);
    const qsizetype items = scene().value(u"items"_s).toList().size();
    QVariantMap reply;
    if (naming == u"change"_s) {
        reply = admin(u"POST"_s, u"view_3d_items"_s,
                      QVariantList{withAttribute(keptBefore, u"materials"_s, QStringList{material})});
        QCOMPARE(errorCode(reply), u"view_3d_material_not_found"_s);
        QVERIFY(reportedIds(reply, u"changed"_s).isEmpty());
    } else {
        const QByteArray archive
                = naming == u"item"_s
                          ? itemArchive(m_size++, {{u"materials"_s, QJsonArray{material}}})
                          : itemArchive(m_size++, {}, {{u"normalMap"_s, texture}});
        reply = admin(u"POST"_s, u"view_3d_bundle_archive"_s, archiveUpload(m_part, archive));
        QCOMPARE(errorCode(reply), naming == u"item"_s ? u"view_3d_material_not_found"_s
                                                       : u"view_3d_texture_not_found"_s);
        QVERIFY(reportedIds(reply, u"added"_s).isEmpty());
    }
    QVERIFY2(errorTitle(reply).contains(naming == u"material"_s ? texture : material),
             qPrintable(errorTitle(reply)));
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(item(kept), keptBefore);
        QCOMPARE(scene().value(u"items"_s).toList().size(), items);
        QCOMPARE(unserved(u"view_3d_items"_s, {kept}), QStringList());
        QCOMPARE(sceneEntry(u"materials"_s, material), QVariantMap());
        QVERIFY(restart());
    }
}

// An imported item's press turns the view to a camera point or to a zone's camera: one that
// names a point or a zone that is not there is refused as a change of the item is.
void tst_ReferencedRows::archivePressActionsNameWhatExists_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("parameter");
    // The uid the action names, null for one that is not there; none when empty.
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("code");

    const QString unknown = QUuid::createUuid().toString();
    QTest::addRow("camera point not there") << u"set_camera"_s << u"camera"_s << unknown
                                            << u"view_3d_camera_point_not_found"_s;
    QTest::addRow("zone not there")
            << u"set_camera_by_zone"_s << u"zone"_s << unknown << u"zone_not_found"_s;
    QTest::addRow("a stored camera point")
            << u"set_camera"_s << u"camera"_s << m_camera.toString() << QString();
    QTest::addRow("a stored zone") << u"set_camera_by_zone"_s << u"zone"_s << m_zone.toString()
                                   << QString();
    QTest::addRow("naming none") << u"set_camera"_s << u"camera"_s << QString() << QString();
}

void tst_ReferencedRows::archivePressActionsNameWhatExists()
{
    QFETCH(QString, action);
    QFETCH(QString, parameter);
    QFETCH(QString, named);
    QFETCH(QString, code);

    QJsonObject parameters;
    if (!named.isEmpty())
        parameters.insert(parameter, named);
    const QJsonArray actions{QJsonObject{{u"name"_s, action}, {u"parameters"_s, parameters}}};
    const int size = m_size++;
    const qsizetype items = scene().value(u"items"_s).toList().size();
    const QVariantMap reply = admin(u"POST"_s, u"view_3d_bundle_archive"_s,
                                    archiveUpload(m_part, itemArchive(size, {{u"pressActions"_s,
                                                                              actions}})));
    QCOMPARE(errorCode(reply), code);
    if (!code.isEmpty()) {
        QVERIFY2(errorTitle(reply).contains(u"press_actions"_s), qPrintable(errorTitle(reply)));
        QVERIFY2(errorTitle(reply).contains(named), qPrintable(errorTitle(reply)));
        QVERIFY(reportedIds(reply, u"added"_s).isEmpty());
        QCOMPARE(scene().value(u"items"_s).toList().size(), items);
        QVERIFY(!served(u"view_3d_model/"_s + hex(Model::View3DModel::hash(meshOf(size)))));
        return;
    }
    const QStringList added = reportedIds(reply, u"added"_s);
    QCOMPARE(added.size(), 1);
    QVERIFY(restart());
    const QVariantList stored
            = attributeOf(item(QUuid::fromString(added.first())), u"press_actions"_s).toList();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().toMap().value(u"name"_s).toString(), action);
    QCOMPARE(stored.first().toMap().value(u"parameters"_s).toMap().value(parameter).toString(),
             named);
}

// A value given to a blueprint's exposed property may name a record by its kind: a button or
// a schedule day whose instance names one that is not there is refused, added or changed, as
// a reference of the record itself is, and so is a blueprint whose exposed property holds
// one; a value of no named kind is the blueprint's to read.
void tst_ReferencedRows::blueprintEntityValuesNameWhatExists_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("inList");

    for (const QString &resource : {u"buttons"_s, u"schedule_days"_s, u"blueprints"_s}) {
        for (const bool change : {false, true}) {
            // Every kind of the enumeration, the one that names no kind last.
            for (int kind = 0; kind <= int(Model::EntityKind::Unknown); ++kind) {
                const QString kindText = Model::EntityRef::kindToString(Model::EntityKind(kind));
                for (const bool stored : {false, true}) {
                    QTest::addRow("%s %s, %s %s", qPrintable(resource),
                                  change ? "changed" : "added", qPrintable(kindText),
                                  stored ? "stored" : "not there")
                            << resource << change << kind << stored << false;
                }
                QTest::addRow("%s %s, %s not there, in a list", qPrintable(resource),
                              change ? "changed" : "added", qPrintable(kindText))
                        << resource << change << kind << false << true;
            }
        }
    }
}

void tst_ReferencedRows::blueprintEntityValuesNameWhatExists()
{
    QFETCH(QString, resource);
    QFETCH(bool, change);
    QFETCH(int, kind);
    QFETCH(bool, stored);
    QFETCH(bool, inList);

    const Model::EntityKind entityKind = Model::EntityKind(kind);
    const QUuid named = stored ? storedOfKind(entityKind) : QUuid::createUuid();
    Model::TypedValue value = Model::TypedValue::fromEntity(Model::EntityRef(entityKind, named));
    if (inList)
        value = Model::TypedValue::fromList({Model::TypedValue::fromInteger(1), value});
    const QMap<QUuid, QVariantMap> before = m_server.records(resource);
    const QVariantMap sent = withInstance(resource, change, value);
    QVERIFY(!sent.isEmpty());

    const QVariantMap reply = admin(u"POST"_s, resource, QVariantList{sent});
    const bool refused = !stored && entityKind != Model::EntityKind::Unknown;
    const QString attribute = resource == u"buttons"_s      ? u"blueprints"_s
                              : resource == u"blueprints"_s ? u"nodes"_s
                                                             : u"points"_s;
    const QString uidText = named.toString(QUuid::WithoutBraces);
    if (refused) {
        QVERIFY2(!errorCode(reply).isEmpty(), qPrintable(ApiTest::json(reply)));
        QVERIFY2(errorTitle(reply).contains(attribute), qPrintable(errorTitle(reply)));
        QVERIFY2(errorTitle(reply).contains(uidText), qPrintable(errorTitle(reply)));
        QVERIFY(reportedIds(reply, change ? u"changed"_s : u"added"_s).isEmpty());
        QVERIFY(restart());
        QCOMPARE(m_server.records(resource), before);
        return;
    }
    QCOMPARE(errorCode(reply), QString());
    const QStringList ids = reportedIds(reply, change ? u"changed"_s : u"added"_s);
    QCOMPARE(ids.size(), 1);
    QVERIFY(restart());
    const QVariantMap kept = m_server.records(resource).value(QUuid::fromString(ids.first()));
    QVERIFY2(QJsonDocument::fromVariant(attributeOf(kept, attribute)).toJson().contains(uidText.toLatin1()),
             qPrintable(ApiTest::json(kept)));
    if (!change) {
        QCOMPARE(reportedIds(admin(u"DELETE"_s, resource + u'/' + text(QUuid::fromString(ids.first()))),
                             u"deleted"_s),
                 ids);
    }
}

// A value that named a record when it was stored keeps naming it once the record is gone, so
// that the button stays editable.
void tst_ReferencedRows::blueprintEntityValueOfARemovedRecordKept()
{
    const QUuid zone = m_server.added(u"zones"_s, entity(u"zone"_s, QString(),
                                                         {{u"part_uid"_s, text(m_part)},
                                                          {u"name"_s, u"Removed"_s}}));
    QVERIFY(!zone.isNull());
    const Model::TypedValue value
            = Model::TypedValue::fromEntity(Model::EntityRef(Model::EntityKind::Zone, zone));
    QCOMPARE(reportedIds(admin(u"POST"_s, u"buttons"_s,
                               QVariantList{withInstance(u"buttons"_s, true, value)}),
                         u"changed"_s),
             QStringList{m_button.toString()});
    QCOMPARE(reportedIds(admin(u"DELETE"_s, u"zones/"_s + text(zone)), u"deleted"_s),
             QStringList{zone.toString()});

    const QVariantMap renamed
            = withAttribute(m_server.records(u"buttons"_s).value(m_button), u"name"_s, u"Renamed"_s);
    const QVariantMap reply = admin(u"POST"_s, u"buttons"_s, QVariantList{renamed});
    QCOMPARE(errorCode(reply), QString());
    QCOMPARE(reportedIds(reply, u"changed"_s), QStringList{m_button.toString()});
}

// A blueprint imported with the blueprints it nests: their exposed values are judged too.
void tst_ReferencedRows::importedBlueprintsDependencyJudged()
{
    for (const bool stored : {false, true}) {
        const QUuid zone = stored ? m_zone : QUuid::createUuid();
        Model::BlueprintWithDependencies imported;
        imported.blueprint.name = u"Outer"_s;
        Model::ActionBlueprint inner(u"Inner"_s, QUuid::createUuid());
        Model::NodeInstance node(QUuid::createUuid(), u"type/double"_s);
        Model::NodePropertyInstance property(u"target"_s);
        property.value = Model::TypedValue::fromZoneUid(zone);
        property.exposed = true;
        property.globalName = u"target"_s;
        node.properties.push_back(property);
        inner.nodes.push_back(node);
        imported.blueprint.addNode(u"nested_action/"_s + inner.uid.toString(), QUuid::createUuid());
        imported.dependencies = {inner};
        const QVariantMap reply = admin(
                u"POST"_s, u"blueprints"_s,
                QVariantList{viaJson(JsonAPI::BlueprintWithDependencies::toVariant(
                        imported, JsonAPIDispatcher::serverVersion()))});
        const QMap<QUuid, QVariantMap> blueprints = m_server.records(u"blueprints"_s);
        if (!stored) {
            QCOMPARE(errorCode(reply), u"zone_not_found"_s);
            QVERIFY2(errorTitle(reply).contains(zone.toString(QUuid::WithoutBraces)),
                     qPrintable(errorTitle(reply)));
            QVERIFY(reportedIds(reply, u"added"_s).isEmpty());
            QVERIFY(!blueprints.contains(inner.uid));
            continue;
        }
        QCOMPARE(errorCode(reply), QString());
        QCOMPARE(reportedIds(reply, u"added"_s).size(), 1);
        QVERIFY(blueprints.contains(inner.uid));
    }
}

void tst_ReferencedRows::standardBlueprintCopyAdded_data()
{
    QTest::addColumn<QUuid>("standard");
    // The server's own table of blueprints, each standard one.
    const QHash<QUuid, Model::ActionBlueprint> served = state().blueprints(u"ru_RU"_s);
    QList<QUuid> standard;
    for (const Model::ActionBlueprint &blueprint : served) {
        if (blueprint.system)
            standard.append(blueprint.uid);
    }
    std::sort(standard.begin(), standard.end());
    QVERIFY(!standard.isEmpty());
    for (const QUuid &uid : standard)
        QTest::addRow("%s", qPrintable(served.value(uid).name)) << uid;
}

// A copy of a standard blueprint, as an operator pastes one, is added with the values its
// exposed properties hold: the light sensors' sample device is no device of this site, and
// the server serves that value itself.
void tst_ReferencedRows::standardBlueprintCopyAdded()
{
    QFETCH(QUuid, standard);
    Model::ActionBlueprint copy = state().blueprints(u"ru_RU"_s).value(standard);
    QVERIFY(!copy.uid.isNull());
    copy.uid = QUuid();
    copy.system = false;
    copy.name += u" (1)"_s;
    const QVariantMap reply = admin(
            u"POST"_s, u"blueprints"_s,
            QVariantList{viaJson(JsonAPI::ActionBlueprint::toVariant(copy, JsonAPIDispatcher::serverVersion()))});
    QCOMPARE(errorCode(reply), QString());
    const QStringList added = reportedIds(reply, u"added"_s);
    QCOMPARE(added.size(), 1);
    const QUuid uid = QUuid::fromString(added.first());
    const auto removeCopy = qScopeGuard([&] { admin(u"DELETE"_s, u"blueprints/"_s + text(uid)); });
    QVERIFY(restart());
    const Model::ActionBlueprint kept = state().blueprints(u"ru_RU"_s).value(uid);
    QCOMPARE(kept.name, copy.name);
    QCOMPARE(kept.nodes.size(), copy.nodes.size());
    QCOMPARE(kept.exposedProperties().size(), copy.exposedProperties().size());
}

TARVIK_TEST_MAIN(tst_ReferencedRows)
#include "tst_referencedrows.moc"
