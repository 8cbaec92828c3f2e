// tarvik-preset-generator: builds a demonstration site from its readable description
// through the server's own checked operations, on a temporary folder, and writes the
// site's configuration as a backup archive that the client can load.
//
// Run by the build: tarvik-preset-generator <description.json> <archive.tkb2> <mesh folder>.
// Pictures named in the description are read beside it, the meshes of its 3D scene from the
// folder tarvik_make_plan_meshes wrote them to. Any refused record fails the run.
#include "actions/actionscontroller.h"
#include "app/client/embedded/backuparchive.h"
#include "conversion/standardblueprints.h"
#include "model/view3dcamerapoint.h"
#include "model/view3ditem.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/filemanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What a run stops on: a description that does not read, or a record the server refused.
class GeneratorError : public std::runtime_error
{
public:
    // The text is kept as UTF-8 and reaches the user through what(), which main() prints.
    explicit GeneratorError(const QString &message)
        : std::runtime_error(message.toStdString())
    { }
};

// The files that make a site: its configuration, its 3D scene and its accounts, and the
// pictures of its plans.
const QStringList siteFiles{u"backend/storage.sqlite"_s, u"backend/view3ditems_storage.sqlite"_s,
                            u"db/users.sqlite"_s};
const QString pictureFolder = u"backend/imagelayers"_s;

// Turns the lists of the description into records and adds them one at a time through the server's
// API. A record's uid is known only from the result of adding it, so the description's records
// refer to one another by "key", and the tables below translate those keys into uids. Nothing
// clears the tables: one builder serves one site.
class SiteBuilder
{
public:
    SiteBuilder(BackendState &state, const QDir &descriptionFolder, const QDir &meshFolder)
        : m_state(state)
        , m_descriptionFolder(descriptionFolder)
        , m_meshFolder(meshFolder)
    { }

    // The order matters, because lookUp() finds only what has already been added: zones, buttons,
    // indicators, pictures, models and camera points name a part, devices name a zone and a
    // gateway, and indicators may name a device. A list the description leaves out reads as an
    // empty array and adds nothing.
    void build(const QJsonObject &site)
    {
        for (const QJsonValue &part : site.value(u"parts").toArray())
            addPart(part.toObject());
        for (const QJsonValue &zone : site.value(u"zones").toArray())
            addZone(zone.toObject());
        for (const QJsonValue &gateway : site.value(u"gateways").toArray())
            addGateway(gateway.toObject());
        for (const QJsonValue &device : site.value(u"devices").toArray())
            addDevice(device.toObject());
        for (const QJsonValue &button : site.value(u"buttons").toArray())
            addButton(button.toObject());
        for (const QJsonValue &indicator : site.value(u"indicators").toArray())
            addIndicator(indicator.toObject());
        for (const QJsonValue &picture : site.value(u"pictures").toArray())
            addPicture(picture.toObject());
        for (const QJsonValue &schedule : site.value(u"schedules").toArray())
            addSchedule(schedule.toObject());
        for (const QJsonValue &model : site.value(u"scene").toArray())
            addModel(model.toObject());
        for (const QJsonValue &point : site.value(u"cameraPoints").toArray())
            addCameraPoint(point.toObject());
    }

private:
    // Unwraps the answer to a call that added a single record. A count other than one, an error,
    // or a value that is no uid throws, with `what` naming the record in the message, so a null
    // uid never gets into the tables.
    static QUuid addedUid(const std::vector<Model::Result> &results, const QString &what)
    {
        if (results.size() != 1)
            throw GeneratorError(u"%1: %2 results instead of one"_s.arg(what).arg(results.size()));
        // The error is looked at before the value, so that the server's own code and detail reach
        // the message.
        if (const std::optional<Model::Result::Error> error = results.front().error())
            throw GeneratorError(u"%1 refused: %2 (%3)"_s.arg(what, error->code, error->detail));
        const QUuid uid = QUuid::fromString(results.front().value().toString());
        if (uid.isNull())
            throw GeneratorError(u"%1: no uid in the result"_s.arg(what));
        return uid;
    }

    // `kind` serves only the message. A reference missing from the description reads as an empty
    // key and is normally reported as such, for example: no zone "".
    static QUuid lookUp(const QHash<QString, QUuid> &table, const QJsonValue &key,
                        const QString &kind)
    {
        const auto found = table.constFind(key.toString());
        if (found == table.constEnd())
            throw GeneratorError(u"no %1 \"%2\""_s.arg(kind, key.toString()));
        return *found;
    }

    // The plan part and the place on it, from "part", "x", "y", "width" and "height"; the
    // size keeps the record's default where the description gives none.
    template<typename Item>
    void place(const QJsonObject &object, Item &item) const
    {
        // An unknown part throws here, before the callers send anything to the server. Missing "x"
        // and "y" read as 0.
        item.partUid = lookUp(m_parts, object.value(u"part"), u"plan part"_s);
        item.x = object.value(u"x").toDouble();
        item.y = object.value(u"y").toDouble();
        item.width = object.value(u"width").toDouble(item.width);
        item.height = object.value(u"height").toDouble(item.height);
    }

    // Keeps the description's order and any repeated key, unlike zones() below, which gives a set.
    std::vector<QUuid> orderedZones(const QJsonValue &keys) const
    {
        std::vector<QUuid> uids;
        for (const QJsonValue &key : keys.toArray())
            uids.push_back(lookUp(m_zones, key, u"zone"_s));
        return uids;
    }

    // The order is lost and a zone named twice counts once.
    QSet<QUuid> zones(const QJsonValue &keys) const
    {
        QSet<QUuid> uids;
        for (const QJsonValue &key : keys.toArray())
            uids.insert(lookUp(m_zones, key, u"zone"_s));
        return uids;
    }

    // JSON has one kind of number, so the value itself decides between integer and double: 5 and
    // 5.0 both become the integer 5, while 0.5 stays a double. What is neither a boolean nor a
    // number goes through toString(), which turns null, an array or an object into an empty
    // string.
    static Model::TypedValue typedValue(const QJsonValue &value)
    {
        if (value.isBool())
            return Model::TypedValue::fromBool(value.toBool());
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (number == double(qint64(number)))
                return Model::TypedValue::fromInteger(qint64(number));
            return Model::TypedValue::fromDouble(number);
        }
        return Model::TypedValue::fromString(value.toString());
    }

    // {"standard": N, "zones": [...], "properties": {name: value}}: a built-in blueprint
    // applied to zones.
    std::vector<Model::ActionBlueprintInstance> instances(const QJsonValue &list) const
    {
        // Each entry becomes one instance, in the order of the list. An entry without "properties"
        // gets an empty list of values, one without "zones" an empty set; a zone key that is not
        // in m_zones throws out of the whole call.
        std::vector<Model::ActionBlueprintInstance> result;
        for (const QJsonValue &item : list.toArray()) {
            const QJsonObject object = item.toObject();
            std::vector<Model::ExposedPropertyValue> properties;
            const QJsonObject values = object.value(u"properties").toObject();
            for (auto it = values.begin(); it != values.end(); ++it)
                properties.emplace_back(it.key(), typedValue(it.value()), std::nullopt);
            // The description names a built-in blueprint by its number; the record needs the uid
            // that belongs to that number.
            result.emplace_back(Model::standardBlueprintUid(quint16(object.value(u"standard").toInt())),
                                properties, zones(object.value(u"zones")));
        }
        return result;
    }

    // The uid is unwrapped before the table takes the key, so a refused part leaves no entry. If
    // two parts share a "key", both are added and later references reach the second, as
    // QHash::insert() replaces the value. The same holds for zones, gateways and devices.
    void addPart(const QJsonObject &object)
    {
        const QString name = object.value(u"name").toString();
        m_parts.insert(object.value(u"key").toString(),
                       addedUid(m_state.apiAddShopParts({Model::ShopPart({}, name)}),
                                u"plan part "_s + name));
    }

    // place() runs first and needs the part to be in m_parts. A zone without "shape" is a "rect",
    // one without "textShape" is "auto".
    void addZone(const QJsonObject &object)
    {
        Model::Zone zone;
        place(object, zone);
        zone.name = object.value(u"name").toString();
        zone.shape = Model::zoneShapeFromString(object.value(u"shape").toString(u"rect"_s));
        zone.shapeParams = object.value(u"shapeParams").toObject().toVariantMap();
        zone.textShape = Model::textShapeFromString(object.value(u"textShape").toString(u"auto"_s));
        m_zones.insert(object.value(u"key").toString(),
                       addedUid(m_state.apiAddZones({zone}), u"zone "_s + zone.name));
    }

    // A gateway is a device descriptor like those of addDevice(), but without a zone, gateway or
    // address, and it is added through a call of its own. Its messages use the key, since the
    // description gives it no name.
    void addGateway(const QJsonObject &object)
    {
        Model::DeviceDescriptor gateway;
        gateway.url = QUrl(object.value(u"type").toString());
        gateway.persistentData = object.value(u"settings").toObject().toVariantMap();
        m_gateways.insert(object.value(u"key").toString(),
                          addedUid(m_state.apiAddRouterDevices({gateway}),
                                   u"gateway "_s + object.value(u"key").toString()));
    }

    // Both the zone and the gateway must have been added before; a key missing from its table ends
    // the run. The address is stored as an integer, and one that is no whole number in the
    // description reads as 0.
    void addDevice(const QJsonObject &object)
    {
        Model::DeviceDescriptor device;
        device.url = QUrl(object.value(u"type").toString());
        device.zoneUid = lookUp(m_zones, object.value(u"zone"), u"zone"_s);
        device.radioUid = lookUp(m_gateways, object.value(u"gateway"), u"gateway"_s);
        device.address = Model::TypedValue::fromInteger(object.value(u"address").toInt());
        device.persistentData = object.value(u"settings").toObject().toVariantMap();
        m_devices.insert(object.value(u"key").toString(),
                         addedUid(m_state.apiAddDevices({device}),
                                  u"device "_s + object.value(u"key").toString()));
    }

    // The uid is checked but not kept, as no other record of the description refers to a button.
    // The same goes for indicators, pictures, schedules and camera points.
    void addButton(const QJsonObject &object)
    {
        Model::Button button;
        place(object, button);
        button.name = object.value(u"name").toString();
        button.toggle = object.value(u"toggle").toBool();
        button.onColor = object.value(u"onColor").toString();
        button.offColor = object.value(u"offColor").toString();
        button.blueprints = instances(object.value(u"blueprints"));
        addedUid(m_state.apiAddButtons({button}), u"button "_s + button.name);
    }

    void addIndicator(const QJsonObject &object)
    {
        Model::Indicator indicator;
        place(object, indicator);
        indicator.label = object.value(u"label").toString();
        indicator.icon = object.value(u"icon").toString();
        // The type and the display value are set together: a value shown is a device's uid and the
        // name of one of its properties. Without "device" both keep the record's defaults, and the
        // indicator has just its label and icon.
        if (object.contains(u"device")) {
            indicator.indicatorType = 1;
            indicator.displayValue = Model::Indicator::DisplayValue{
                    lookUp(m_devices, object.value(u"device"), u"device"_s),
                    object.value(u"property").toString()};
        }
        addedUid(m_state.apiAddIndicators({indicator}), u"indicator "_s + indicator.label);
    }

    void addPicture(const QJsonObject &object)
    {
        Model::ImageItem item;
        place(object, item);
        item.name = object.value(u"name").toString();
        // A relative name is resolved against the description's folder, not the working directory
        // of the run.
        const QString file = m_descriptionFolder.filePath(object.value(u"file").toString());
        item.image = Model::ImageItem::Image::fromFile(file);
        // Stops on a file that gave no data, so that the message names its path and no empty
        // picture is sent to the server.
        if (item.image->data.isEmpty())
            throw GeneratorError(u"picture %1 cannot be read"_s.arg(file));
        addedUid(m_state.apiAddImageItems({item}), u"picture "_s + item.name);
    }

    // The whole day, with all its points, is put together first and sent as one record, so a bad
    // time or an unknown zone in a late point leaves nothing of the day in the site.
    void addSchedule(const QJsonObject &object)
    {
        Model::ScheduleDay day;
        day.name = object.value(u"name").toString();
        for (const QJsonValue &weekday : object.value(u"daysOfWeek").toArray())
            day.daysOfWeek.insert(weekday.toInt());
        day.zones = zones(object.value(u"zones"));
        for (const QJsonValue &value : object.value(u"points").toArray()) {
            Model::ScheduleDayPoint point;
            // "07:30" is a time; "25:00" or a missing "time" gives an invalid QTime and ends the
            // run.
            point.time = QTime::fromString(value[u"time"].toString(), u"HH:mm"_s);
            if (!point.time.isValid())
                throw GeneratorError(u"schedule %1: time \"%2\" is no HH:mm"_s.arg(
                        day.name, value[u"time"].toString()));
            point.actions = instances(value[u"blueprints"]);
            day.points.push_back(point);
        }
        addedUid(m_state.apiAddScheduleDays({day}), u"schedule "_s + day.name);
    }

    // {"part", "name", "mesh", "materials": [{"name", "baseColor"}...], "zone"}: one 3D item of
    // the part, imported as an operator's bundle archive would be, so that its mesh passes the
    // same check. With a "zone" the item then stands for that zone in its live colour, as an
    // operator binds it in the item's dialog: the 3D view shows the zone's state on it, and a
    // click on it selects the zone.
    void addModel(const QJsonObject &object)
    {
        const QString name = object.value(u"name").toString();
        const QUuid part = lookUp(m_parts, object.value(u"part"), u"plan part"_s);
        // This name does three jobs: the file to copy from the mesh folder, the file's name in the
        // bundle, and the item's "modelHash". With "mesh" set to "hall" all three are "hall.mesh",
        // and they have to stay equal for the item to find its mesh.
        const QString mesh = object.value(u"mesh").toString() + u".mesh"_s;
        QJsonArray materialNames;
        for (const QJsonValue &material : object.value(u"materials").toArray())
            materialNames.append(material[u"name"]);
        // The item lists its materials by name only, in the description's order; their full
        // definitions, with the colours, stand once in the manifest's own "materials".
        const QJsonObject item{{u"name"_s, name},
                               {u"modelHash"_s, mesh},
                               {u"materials"_s, materialNames}};
        const QJsonObject manifest{{u"materials"_s, object.value(u"materials")},
                                   {u"items"_s, QJsonArray{item}}};

        // Holds the manifest, the mesh and the archive made of them. It is removed with its
        // contents on return and on a throw alike; `archive`, declared later, is destroyed first,
        // so its file is closed by then.
        QTemporaryDir bundle;
        if (!bundle.isValid())
            throw GeneratorError(u"no temporary folder: %1"_s.arg(bundle.errorString()));
        const QDir folder(bundle.path());
        QFile manifestFile(folder.filePath(u"manifest.json"_s));
        // QFile buffers what is written, so a full disk may show only at the flush; close()
        // returns nothing that could report it.
        if (!manifestFile.open(QIODevice::WriteOnly)
            || manifestFile.write(QJsonDocument(manifest).toJson()) < 0 || !manifestFile.flush())
            throw GeneratorError(u"the manifest of 3D model %1 cannot be written: %2"_s.arg(
                    name, manifestFile.errorString()));
        manifestFile.close();
        if (!QFile::copy(m_meshFolder.filePath(mesh), folder.filePath(mesh)))
            throw GeneratorError(u"3D model %1: the mesh %2 cannot be read"_s.arg(
                    name, m_meshFolder.filePath(mesh)));
        const QString archiveFile = folder.filePath(u"bundle.tk3da"_s);
        QString reason;
        // The archive is written into the folder it packs, so the entries are listed by name: just
        // the manifest and the mesh go in.
        if (BackupArchive::write(archiveFile, folder, {u"manifest.json"_s, mesh}, &reason)
            != BackupArchive::Outcome::Done)
            throw GeneratorError(u"the bundle of 3D model %1 cannot be written: %2"_s.arg(
                    name, reason));
        QFile archive(archiveFile);
        if (!archive.open(QIODevice::ReadOnly))
            throw GeneratorError(u"the bundle of 3D model %1 cannot be read: %2"_s.arg(
                    name, archive.errorString()));
        const std::vector<QUuid> added
                = m_state.view3DItemsController().addBundleArchive(archive.readAll(), part);
        // The import hands back uids and no reason, so the count is all the message can tell.
        if (added.size() != 1)
            throw GeneratorError(u"3D model %1 refused: %2 items added instead of one"_s.arg(name)
                                         .arg(added.size()));
        if (!object.contains(u"zone"))
            return;
        // Copied into a local, so that the iterator found below stays valid whatever bundle()
        // returns.
        const std::vector<Model::View3DItem> items = m_state.view3DItemsController().bundle().items;
        const auto imported = std::find_if(items.cbegin(), items.cend(),
                                           [&added](const Model::View3DItem &each) {
                                               return each.uid == added.front();
                                           });
        if (imported == items.cend())
            throw GeneratorError(u"3D model %1 is gone after its import"_s.arg(name));
        // The change is sent as a whole record, so it starts from the imported one and carries the
        // mesh, the materials and the other fields along unchanged.
        Model::View3DItem bound = *imported;
        bound.proxyType = Model::View3DItem::ProxyZone;
        bound.proxyUid = lookUp(m_zones, object.value(u"zone"), u"zone"_s);
        bound.useProxyColor = true;
        // Not passed through addedUid(): for a change, one result without an error is enough, and
        // no uid is expected in it.
        const std::vector<Model::Result> results = m_state.apiChangeView3DItems({bound});
        if (results.size() != 1 || results.front().error())
            throw GeneratorError(u"3D model %1 cannot stand for its zone"_s.arg(name));
    }

    // {"part", "name", "target": [x, y, z], "distance", "pitch", "yaw", "zones"}, with the
    // limits a new point of the 3D view gets; the zones are those its view shows, which the
    // 3D view lists over the scene with their state while the point is chosen.
    void addCameraPoint(const QJsonObject &object)
    {
        const QString name = object.value(u"name").toString();
        const QJsonArray target = object.value(u"target").toArray();
        // Checked before the elements are read by index below; a target left out counts as an
        // array of size 0 and is refused too.
        if (target.size() != 3)
            throw GeneratorError(u"camera point %1: the target is no [x, y, z]"_s.arg(name));
        // The arguments go by position. "distance", "pitch" and "yaw" read as 0 when the
        // description leaves them out, "fov" as 60. The zones go in as an ordered list, so they
        // keep the order the description gives them.
        const Model::View3DCameraPoint point(
                QUuid(), lookUp(m_parts, object.value(u"part"), u"plan part"_s), name,
                target[0].toDouble(), target[1].toDouble(), target[2].toDouble(),
                object.value(u"distance").toDouble(), object.value(u"pitch").toDouble(),
                object.value(u"yaw").toDouble(), 1, 300, 0, 89, -180, 180,
                object.value(u"fov").toDouble(60), 1, false, {},
                orderedZones(object.value(u"zones")), {}, {}, QUuid());
        addedUid(m_state.apiAddView3DCameraPoints({point}), u"camera point "_s + name);
    }

    // Not owned: the server behind it must outlive the builder, which generate() ensures by using
    // the builder as a temporary.
    BackendState &m_state;
    const QDir m_descriptionFolder;
    const QDir m_meshFolder;
    // From the description's "key" to the uid in the site. The add methods fill these tables and
    // lookUp() reads them.
    QHash<QString, QUuid> m_parts;
    QHash<QString, QUuid> m_zones;
    QHash<QString, QUuid> m_gateways;
    QHash<QString, QUuid> m_devices;
};

// The top level must be an object, because build() reads its lists by name: a file holding a valid
// JSON array is refused as well.
QJsonObject readDescription(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw GeneratorError(u"%1 cannot be read: %2"_s.arg(path, file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw GeneratorError(u"%1 is no JSON object: %2 at %3"_s.arg(path, error.errorString())
                                     .arg(error.offset));
    return document.object();
}

// Works in two steps: a server on a temporary folder takes in the description, then, once that
// server is gone, its files are packed. The archive is written last, so a refused record ends the
// run before it is touched. Each failure is thrown, and the temporary folder goes with the call
// either way.
void generate(const QString &descriptionFile, const QString &archiveFile,
              const QString &meshFolder)
{
    const QJsonObject description = readDescription(descriptionFile);
    QTemporaryDir site;
    if (!site.isValid())
        throw GeneratorError(u"no temporary folder: %1"_s.arg(site.errorString()));
    {
        // The inner block ends the server's life before its files are read: at the closing brace
        // `root` is destroyed and its databases are closed. Moving the packing into the block
        // would read databases still in use.
        BackendServices services;
        services.actions = actionsServiceFactory();
        BackendManager root(BackendManager::EmbeddedRunMode, site.path(), 0, {}, Clock::system(),
                            services);
        SiteBuilder(root.state(), QFileInfo(descriptionFile).dir(), QDir(meshFolder))
                .build(description);
        // The devices are built in the instance's event loop; let them settle before the
        // root closes the databases.
        QCoreApplication::processEvents();
    }
    const QDir folder(site.path());
    std::vector<QString> files;
    // QFileInfo gives size 0 for a file that does not exist, so the usual case passes: SQLite
    // deletes the log when the last connection closes.
    for (const QString &file : siteFiles) {
        // A closed database keeps nothing in its write-ahead log; one that does would
        // leave records out of the archive.
        if (QFileInfo(folder.filePath(file + u"-wal"_s)).size() > 0)
            throw GeneratorError(u"%1 was not closed cleanly"_s.arg(file));
        // All three databases are required, even if the description adds nothing to one of them.
        if (!QFileInfo::exists(folder.filePath(file)))
            throw GeneratorError(u"the site has no %1"_s.arg(file));
        files.push_back(file);
    }
    // The names found are relative to the picture folder while the archive's are relative to the
    // site's, hence the prefix: "a.png" is packed as "backend/imagelayers/a.png".
    for (const QString &picture : FileManager::findFiles(QDir(folder.filePath(pictureFolder)), {}))
        files.push_back(pictureFolder + u'/' + picture);
    QString reason;
    if (BackupArchive::write(archiveFile, folder, files, &reason) != BackupArchive::Outcome::Done)
        throw GeneratorError(u"%1 cannot be written: %2"_s.arg(archiveFile, reason));
}

} // namespace

// The exit code tells the build the outcome: 0 when the archive is written, 1 when the generation
// failed, 2 for a wrong number of arguments.
int main(int argc, char *argv[])
{
    // Has to exist before generate() runs, which processes the events of this application's loop.
    QCoreApplication app(argc, argv);
    // The server's progress lines would only fill the build's output; its warnings stay.
    QLoggingCategory::setFilterRules(u"*.debug=false\n*.info=false"_s);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's own name counts as the first argument, so three given ones make four.
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: tarvik-preset-generator <description.json> <archive.tkb2>"
                             " <mesh folder>\n");
        return 2;
    }
    // Catches any standard exception, not just GeneratorError. By the time the message is printed,
    // unwinding has already destroyed the server and removed the temporary folders.
    try {
        generate(arguments.at(1), arguments.at(2), arguments.at(3));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tarvik-preset-generator: %s\n", error.what());
        return 1;
    }
    return 0;
}
