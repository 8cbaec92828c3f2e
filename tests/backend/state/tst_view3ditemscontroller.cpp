/*
 * Drives a View3DItemsController through imports, edits, removals and reloads, and checks the
 * scene in memory, the SQLite store, the itemsUpdated signal and the journal against one another.
 * Every test builds its own Scene, which wires the controller to plan parts, zones and a buttons
 * table in one site directory, so the tests share no state. Scenes are filled either by a ZIP
 * archive made in memory or by a bundle whose meshes and images are put in the store first. What
 * was really written is judged by opening a second controller on the same directory and loading
 * it. Refusal tests take a snapshot first and expect the bundle, or at least the item list, and
 * the journal to be as before.
 */
#include "state/shoppartscontroller.h"
#include "state/view3ditemscontroller.h"
#include "state/zonescontroller.h"

#include "planfakes.h"
#include "statetestutils.h"
#include "tarviktest.h"

#include "bundlezip.h"
#include "meshfiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

using namespace Qt::StringLiterals;

namespace {

using ZipEntry = BundleZip::Entry;
using BundleZip::zip;

// The raw 32-byte digest, which is the form modelHash and imageHash take in the scene; a test that
// needs text calls toHex() on it.
QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A real mesh: an archive whose mesh Quick 3D could not read is refused.
const QByteArray PumpMesh = MeshFiles::balsamPlane();
// The hex escape ends before P, which is no hex digit, so the first byte is 0x89 and the rest is
// plain text. The import tests expect these bytes to be accepted and given back as they are.
const QByteArray WoodImage = "\x89PNG wood";

// A manifest with one item painted by one material that uses one texture, and a
// material with its own texture that no item names.
QJsonObject pumpManifest()
{
    // Before import the hash fields hold names of archive files without suffix: modelHash "pump"
    // stands for pump.mesh and imageHash "wood" for images/wood.png. After import the tests expect
    // SHA-256 digests of the file contents in their place.
    return QJsonObject{
            {u"textures"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"wood"_s}, {u"imageHash"_s, u"wood"_s}},
                        QJsonObject{{u"name"_s, u"lonely"_s}, {u"imageHash"_s, u"lonely"_s}}}},
            {u"materials"_s,
             QJsonArray{QJsonObject{{u"name"_s, u"painted"_s}, {u"baseColor"_s, u"wood"_s}},
                        QJsonObject{{u"name"_s, u"unused"_s}, {u"baseColor"_s, u"lonely"_s}}}},
            {u"items"_s,
             QJsonArray{QJsonObject{{u"uid"_s, u"{11111111-1111-1111-1111-111111111111}"_s},
                                    {u"partUid"_s, u"{22222222-2222-2222-2222-222222222222}"_s},
                                    {u"name"_s, u"Pump"_s},
                                    {u"modelHash"_s, u"pump"_s},
                                    {u"materials"_s, QJsonArray{u"painted"_s}}}}}};
}

// The order counts: refusedArchives_data replaces the manifest as entry 0 and the mesh as entry 1.
// The picture for the unused texture has to be here too, because an archive lacking it is refused.
std::vector<ZipEntry> pumpEntries()
{
    return {{u"manifest.json"_s, QJsonDocument(pumpManifest()).toJson()},
            {u"pump.mesh"_s, PumpMesh},
            {u"images/"_s, {}},
            {u"images/wood.png"_s, WoodImage},
            {u"images/lonely.jpg"_s, "lonely"}};
}

// The base colour is either the name of a texture, such as "own", or a colour, such as
// "#ffffffff"; only the first kind keeps a texture in the scene.
Model::View3DMaterial material(const QString &name, const QString &baseColor,
                               const QString &normalMap = {})
{
    Model::View3DMaterial material;
    material.name = name;
    material.baseColor = baseColor;
    material.normalMap = normalMap;
    return material;
}

// Takes the digest of the item's name as its mesh hash, since Scene::add stores that same name as
// the mesh bytes. Both must use UTF-8, or the item would name a mesh the store lacks. Two items of
// one name therefore share one mesh.
Model::View3DItem item(const QString &name, const QStringList &materials = {})
{
    Model::View3DItem item;
    item.name = name;
    item.materials = materials;
    item.modelHash = sha256(name.toUtf8());
    return item;
}

// Works like item(): the image hash is the digest of the name, and Scene::add stores the name's
// bytes as the image.
Model::View3DTexture texture(const QString &name)
{
    Model::View3DTexture texture;
    texture.name = name;
    texture.imageHash = sha256(name.toUtf8());
    return texture;
}

// Plan parts, zones, a buttons table and the 3D scene on one site.
struct Scene
{
    // Members are built in the order of their declaration, so the site exists before the
    // controllers that hold on to it, and parts and zones before the items that depend on them.
    // Hall is added after the loads, and nearly all tests place their items on it.
    Scene()
        : parts(site.storage, site.journal)
        , zones(parts, site.storage, site.journal, site.translator)
        , items(parts, zones, site.journal, site.dir.filePath(u"backend"_s))
    {
        items.followButtons(buttons);
        parts.load({});
        zones.load({});
        items.load();
        part = parts.addParts(Model::ShopPart({}, u"Hall"_s));
    }

    // Returns a copy, so a test can edit it and hand it to change() without touching the scene. An
    // unknown uid gives a default item, which shows up as a mismatch in the caller's comparison.
    Model::View3DItem find(const QUuid &uid) const
    {
        for (const Model::View3DItem &item : items.bundle().items) {
            if (item.uid == uid)
                return item;
        }
        return {};
    }

    // Keeps the order of the scene. Tests read the names back through this, as an import gives
    // materials new names, and then compare by position.
    QStringList materialNames() const
    {
        QStringList names;
        for (const Model::View3DMaterial &material : items.bundle().materials)
            names.append(material.name);
        return names;
    }

    QStringList textureNames() const
    {
        QStringList names;
        for (const Model::View3DTexture &texture : items.bundle().textures)
            names.append(texture.name);
        return names;
    }

    // The store keeps only items whose mesh and textures whose image it holds.
    std::vector<QUuid> add(Model::View3DBundle bundle, const QUuid &onPart)
    {
        // Works on the controller's own database, so the meshes and images are there when
        // addBundle looks for them. They have to go in before that call.
        View3DItemsStorage blobs(items.dbManager());
        for (const Model::View3DItem &item : bundle.items)
            blobs.addMesh(item.name.toUtf8());
        for (const Model::View3DTexture &texture : bundle.textures)
            blobs.addImage({texture.name.toUtf8(), u"png"_s});
        // The tests rely on the uids coming in the order of bundle.items, so that uids[0] is the
        // first item, and on an empty list when the bundle is refused.
        return items.addBundle(bundle, onPart);
    }

    // A request of the one item.
    ChangeResult change(const Model::View3DItem &item)
    {
        // front() needs one result for the one item asked for; an empty answer would be undefined
        // behaviour here.
        return items.changeItems({item}).front().outcome;
    }

    // Reads the database by its path and not through the controller, so it counts the meshes that
    // are really stored, whether or not an item names them.
    int meshCount() const
    {
        return SqliteFile(site.dir.filePath(u"backend/view3ditems_storage.sqlite"_s))
                .value(u"SELECT COUNT(*) FROM Models"_s)
                .toInt();
    }

    // Declared first so that it is built before the controllers and destroyed after them: they use
    // its storage, journal and directory for as long as they live.
    StateTest::Site site;
    ShopPartsController parts;
    ZonesController zones;
    FakeButtons buttons;
    View3DItemsController items;
    QUuid part;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data gives the rows for
// the slot of the same name.
class tst_View3DItemsController : public QObject
{
    Q_OBJECT

private slots:
    void archiveImportsOntoPart();
    void importingTwiceAddsIndependentCopies();
    void meshFileNames_data();
    void meshFileNames();
    void ambiguousOrMissingImageIsRefused_data();
    void ambiguousOrMissingImageIsRefused();
    void emptySceneIsJournaled();
    void refusedArchives_data();
    void refusedArchives();
    void changeItems_data();
    void changeItems();
    void removeItemsDropsUnusedMaterialsAndTextures();
    void changeDropsWhatNoItemUses();
    void changeNamesWhatTheSceneHolds();
    void removingPartRemovesItsItems();
    void removedProxiesAreCleared_data();
    void removedProxiesAreCleared();
    void sceneSurvivesReopening();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void unreadSceneRefusesChanges();
};

void tst_View3DItemsController::archiveImportsOntoPart()
{
    Scene scene;
    // Made after the Scene, so signals from its set-up are not counted. The same holds for the
    // spies in the other tests.
    QSignalSpy updated(&scene.items, &View3DItemsController::itemsUpdated);

    const std::vector<QUuid> uids = scene.items.addBundleArchive(zip(pumpEntries()), scene.part);

    QCOMPARE(uids.size(), 1u);
    QVERIFY(!uids[0].isNull());
    // The uid in the manifest must not be taken over, or a second import of the same archive would
    // clash with the first.
    QVERIFY(uids[0] != QUuid(u"{11111111-1111-1111-1111-111111111111}"_s));
    const Model::View3DItem pump = scene.find(uids[0]);
    QCOMPARE(pump.name, u"Pump"_s);
    // The part given to the call wins over the partUid in the manifest, which names a part this
    // plan does not have.
    QCOMPARE(pump.partUid, scene.part);
    QCOMPARE(pump.modelHash, sha256(PumpMesh));
    const std::optional<QByteArray> mesh = scene.items.model(sha256(PumpMesh));
    QVERIFY(mesh);
    // The store hands out the mesh in qCompress form, while the digest is that of the unpacked
    // bytes. Hashing what model() returns would not give modelHash.
    QCOMPARE(qUncompress(*mesh), PumpMesh);

    // Only the material an item names stays, with the texture it uses, both renamed.
    const Model::View3DBundle bundle = scene.items.bundle();
    QCOMPARE(bundle.materials.size(), 1u);
    QCOMPARE(bundle.textures.size(), 1u);
    const Model::View3DMaterial painted = bundle.materials[0];
    const Model::View3DTexture wood = bundle.textures[0];
    // The new names are uuids. Text such as "painted" parses to a null QUuid, so a name left as it
    // was in the manifest fails here.
    QVERIFY(!QUuid(painted.name).isNull());
    QVERIFY(!QUuid(wood.name).isNull());
    // Renaming must carry the references along: the item to the material's new name, and the
    // material to the texture's.
    QCOMPARE(pump.materials, QStringList{painted.name});
    QCOMPARE(painted.baseColor, wood.name);
    QCOMPARE(wood.imageHash, sha256(WoodImage));
    const std::optional<Model::View3DImage> image = scene.items.texture(sha256(WoodImage));
    QVERIFY(image);
    QCOMPARE(image->data, WoodImage);
    QCOMPARE(image->type, u"png"_s);

    // One signal for the whole import, although an item, a material, a texture, a mesh and an
    // image were all added.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(scene.site.journalTexts().last(), u"Добавлены 3D объекты [Pump]"_s);
}

void tst_View3DItemsController::importingTwiceAddsIndependentCopies()
{
    Scene scene;
    const QByteArray archive = zip(pumpEntries());
    const std::vector<QUuid> first = scene.items.addBundleArchive(archive, scene.part);
    const std::vector<QUuid> second = scene.items.addBundleArchive(archive, scene.part);

    QCOMPARE(first.size(), 1u);
    QCOMPARE(second.size(), 1u);
    QVERIFY(first[0] != second[0]);
    QCOMPARE(scene.items.bundle().items.size(), 2u);
    // Items, materials and textures are doubled, but the mesh is found by its content: both items
    // carry the same digest and the store keeps one copy, hence the mesh count of 1 below.
    QCOMPARE(scene.find(first[0]).modelHash, scene.find(second[0]).modelHash);
    QCOMPARE(scene.materialNames().size(), 2);
    QVERIFY(scene.materialNames()[0] != scene.materialNames()[1]);
    QCOMPARE(scene.textureNames().size(), 2);
    QCOMPARE(scene.meshCount(), 1);
}

void tst_View3DItemsController::meshFileNames_data()
{
    QTest::addColumn<QString>("modelHash");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("found");

    // The rows fix one rule: ".mesh" is appended unless the name already ends in exactly that.
    // "pump.MESH" therefore looks for pump.MESH.mesh, and a file called pump.MESH is not found
    // although the name is the same.
    QTest::addRow("suffix appended") << u"pump"_s << u"pump.mesh"_s << true;
    QTest::addRow("suffix given") << u"pump.mesh"_s << u"pump.mesh"_s << true;
    QTest::addRow("upper-case suffix is no suffix")
            << u"pump.MESH"_s << u"pump.MESH.mesh"_s << true;
    QTest::addRow("upper-case file is not found") << u"pump.MESH"_s << u"pump.MESH"_s << false;
    QTest::addRow("missing file") << u"valve"_s << u"pump.mesh"_s << false;
}

void tst_View3DItemsController::meshFileNames()
{
    QFETCH(QString, modelHash);
    QFETCH(QString, file);
    QFETCH(bool, found);

    // The item has no uid, part or materials, and the rows with found set expect it to be imported
    // all the same.
    const QJsonObject manifest{{u"items"_s, QJsonArray{QJsonObject{{u"name"_s, u"Pump"_s},
                                                                   {u"modelHash"_s, modelHash}}}}};
    Scene scene;
    const std::vector<QUuid> uids = scene.items.addBundleArchive(
            zip({{u"manifest.json"_s, QJsonDocument(manifest).toJson()}, {file, PumpMesh}}),
            scene.part);

    // An item whose mesh is missing would be gone at the next start: the archive is refused.
    QCOMPARE(uids.size(), found ? 1u : 0u);
    // A refused archive returns no uids, so uids[0] may be read only in the rows that succeed.
    if (found)
        QCOMPARE(scene.find(uids[0]).modelHash, sha256(PumpMesh));
    QCOMPARE(scene.items.bundle().items.size(), found ? 1u : 0u);
    // A refused archive must not leave its mesh behind in the store, even though the mesh itself
    // is good.
    QCOMPARE(scene.items.model(sha256(PumpMesh)).has_value(), found);
}

void tst_View3DItemsController::ambiguousOrMissingImageIsRefused_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("removed");
    // The image and its normal map both begin with the texture's text.
    QTest::addRow("ambiguous") << u"wood_normal.png"_s << QString();
    // A texture no item uses needs its image as well: the store keeps no texture without.
    QTest::addRow("unused texture's image missing") << QString() << u"images/lonely.jpg"_s;
    QTest::addRow("used texture's image missing") << QString() << u"images/wood.png"_s;
}

void tst_View3DItemsController::ambiguousOrMissingImageIsRefused()
{
    QFETCH(QString, extra);
    QFETCH(QString, removed);
    Scene scene;
    std::vector<ZipEntry> entries = pumpEntries();
    // A row does one of two things: the ambiguous one adds a file beside images/wood.png, the
    // other two take a picture away.
    if (!extra.isEmpty())
        entries.push_back({extra, "normal"});
    std::erase_if(entries, [&removed](const ZipEntry &entry) { return entry.name == removed; });
    // Whatever the set-up journaled is in this list already, so the comparison at the end sees
    // just what the import wrote.
    const QStringList journal = scene.site.journalTexts();
    QSignalSpy updated(&scene.items, &View3DItemsController::itemsUpdated);

    QVERIFY(scene.items.addBundleArchive(zip(entries), scene.part).empty());

    QVERIFY(scene.items.bundle().items.empty());
    QVERIFY(scene.items.bundle().textures.empty());
    QCOMPARE(updated.count(), 0);
    QCOMPARE(scene.site.journalTexts(), journal);
}

// An empty result also stands for a refusal. What tells this success with nothing to add from a
// refused archive is the signal and the journal line with empty brackets.
void tst_View3DItemsController::emptySceneIsJournaled()
{
    Scene scene;
    QSignalSpy updated(&scene.items, &View3DItemsController::itemsUpdated);

    const QByteArray manifest = QJsonDocument(QJsonObject{{u"items"_s, QJsonArray{}}}).toJson();
    QVERIFY(scene.items.addBundleArchive(zip({{u"manifest.json"_s, manifest}}), scene.part)
                    .empty());

    QCOMPARE(updated.count(), 1);
    QCOMPARE(scene.site.journalTexts().last(), u"Добавлены 3D объекты []"_s);
}

// Each row spoils an archive in one way. The second column is a file name to look for in the
// temporary directory after the import, filled in where an entry would have been written outside
// if its path were followed.
void tst_View3DItemsController::refusedArchives_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QString>("escapeName");

    // Random for each run, so a file left in the temporary directory by something else cannot
    // decide the check.
    const QString escape = u"tarvik-escape-"_s + QUuid::createUuid().toString(QUuid::Id128);
    const QByteArray manifest = QJsonDocument(pumpManifest()).toJson();

    std::vector<ZipEntry> climbing = pumpEntries();
    // Would land in the temporary directory if the archive were unpacked into a folder directly
    // below it.
    climbing.push_back({u"../"_s + escape, "escaped"});
    QTest::addRow("entry climbing out") << zip(climbing) << escape;

    std::vector<ZipEntry> absolute = pumpEntries();
    absolute.push_back({QDir::temp().filePath(escape), "escaped"});
    QTest::addRow("absolute entry") << zip(absolute) << escape;

    std::vector<ZipEntry> drive = pumpEntries();
    // On systems without drive letters this is an ordinary relative path, yet the row expects a
    // refusal everywhere. No file is looked for afterwards.
    drive.push_back({u"C:/"_s + escape, "escaped"});
    QTest::addRow("drive entry") << zip(drive) << QString();

    std::vector<ZipEntry> link = pumpEntries();
    // The third value marks the entry as a symbolic link, and its data is then the link's target.
    link.push_back({u"images/link.png"_s, "/etc/passwd", true});
    QTest::addRow("symbolic link") << zip(link) << QString();

    // Whichever copy of a repeated name were taken, the archive would not say what it adds.
    std::vector<ZipEntry> twoMeshes = pumpEntries();
    twoMeshes.push_back({u"pump.mesh"_s, "QTMS another mesh"});
    QTest::addRow("repeated mesh") << zip(twoMeshes) << QString();
    std::vector<ZipEntry> twoManifests = pumpEntries();
    twoManifests.push_back({u"manifest.json"_s, QJsonDocument(pumpManifest()).toJson()});
    QTest::addRow("repeated manifest") << zip(twoManifests) << QString();
    std::vector<ZipEntry> twoImages = pumpEntries();
    twoImages.push_back({u"images/wood.png"_s, WoodImage});
    QTest::addRow("repeated image, same bytes") << zip(twoImages) << QString();
    std::vector<ZipEntry> twoFolders = pumpEntries();
    twoFolders.push_back({u"images/"_s, {}});
    QTest::addRow("repeated folder") << zip(twoFolders) << QString();
    std::vector<ZipEntry> fileAndFolder = pumpEntries();
    // Differs from the mesh's own name by the closing slash alone, so comparing entry names as
    // plain text would not see the clash.
    fileAndFolder.push_back({u"pump.mesh/"_s, {}});
    QTest::addRow("file and folder of one name") << zip(fileAndFolder) << QString();

    QJsonObject climbingManifest = pumpManifest();
    // Qt's JSON containers are values: toArray() and toObject() give copies, so the change has to
    // be written back from the inside out, first the object into the array and then the array into
    // the manifest.
    QJsonArray items = climbingManifest[u"items"_s].toArray();
    QJsonObject first = items[0].toObject();
    first[u"modelHash"_s] = u"../../x"_s;
    items[0] = first;
    climbingManifest[u"items"_s] = items;
    QTest::addRow("manifest naming a path")
            << zip({{u"manifest.json"_s, QJsonDocument(climbingManifest).toJson()},
                    {u"pump.mesh"_s, PumpMesh}})
            << QString();

    // Text that converts to a number no store keeps, and an opacity past its range.
    const auto withItemValue = [](const QString &key, const QJsonValue &value) {
        QJsonObject manifest = pumpManifest();
        QJsonArray items = manifest[u"items"_s].toArray();
        QJsonObject item = items[0].toObject();
        item[key] = value;
        items[0] = item;
        manifest[u"items"_s] = items;
        std::vector<ZipEntry> entries = pumpEntries();
        // Entry 0 is the manifest. The other entries stay good, so the changed value is the one
        // reason left to refuse the archive.
        entries[0].data = QJsonDocument(manifest).toJson();
        return zip(entries);
    };
    // Passed as text because JSON has no literal for infinity or NaN, while Qt's conversion of
    // text to a double accepts both words.
    QTest::addRow("position not finite") << withItemValue(u"x"_s, u"inf"_s) << QString();
    QTest::addRow("scale not a number") << withItemValue(u"scaleY"_s, u"nan"_s) << QString();
    // A thousandth past either end of 0 to 1, so a check that rounds first or is too generous
    // would let it through.
    QTest::addRow("opacity past 1") << withItemValue(u"opacity"_s, 1.001) << QString();
    QTest::addRow("opacity below 0") << withItemValue(u"opacity"_s, -0.001) << QString();

    // Meshes whose digest will match at every client and whose damage Quick 3D's reader does
    // not see: an index past the vertices, a subset past the indices, an attribute type the
    // renderer has no input for, a file cut short, a subset name past the mesh.
    const auto withMesh = [](const QByteArray &mesh) {
        std::vector<ZipEntry> entries = pumpEntries();
        // Entry 1 is pump.mesh, and the manifest keeps naming it. The mesh is found under its
        // name, and the refusal has to come from its content.
        entries[1].data = mesh;
        return zip(entries);
    };
    // Starts from a default mesh, changes one field and writes it out again, so the rest of the
    // file agrees with itself.
    const auto damaged = [](auto change) {
        MeshFiles::Mesh mesh;
        change(mesh);
        return MeshFiles::fileOf(mesh);
    };
    QTest::addRow("mesh: an index past the vertices")
            << withMesh(damaged([](MeshFiles::Mesh &m) { m.indices[2] = 9; })) << QString();
    QTest::addRow("mesh: a subset past the indices")
            << withMesh(damaged([](MeshFiles::Mesh &m) { m.subsetCount = 60; })) << QString();
    QTest::addRow("mesh: an attribute of no vertex input")
            << withMesh(damaged([](MeshFiles::Mesh &m) { m.attributes[1].type = 0; })) << QString();
    QTest::addRow("mesh: cut short") << withMesh(MeshFiles::balsamPlane().chopped(20)) << QString();
    QTest::addRow("mesh: not a mesh") << withMesh("QTMS pump mesh bytes") << QString();

    // Far more zeros than one entry may unpack to, in a small archive.
    QTest::addRow("bomb") << zip(
            {{u"manifest.json"_s, manifest}, {u"zeros.mesh"_s, QByteArray(4 * 1024 * 1024, '\0')}})
                          << QString();

    QTest::addRow("broken manifest") << zip(
            {{u"manifest.json"_s, "{\"items\": [ {\"name\": \"Pump\""}, {u"pump.mesh"_s, PumpMesh}})
                                     << QString();
    QTest::addRow("manifest not an object")
            << zip({{u"manifest.json"_s, "[]"}, {u"pump.mesh"_s, PumpMesh}}) << QString();
    QTest::addRow("no manifest") << zip({{u"pump.mesh"_s, PumpMesh}}) << QString();
    // Begins with the signature of a ZIP entry, so looking at the first four bytes is not enough
    // to refuse it.
    QTest::addRow("not a ZIP archive") << QByteArray("PK\x03\x04 but nothing more") << QString();

    // The last directory record claims an extra field of almost 64 KiB, far past the end of
    // the archive.
    QByteArray overlong = zip(pumpEntries());
    // "PK\x01\x02" opens each record of a ZIP's central directory, and the last match belongs to
    // the last entry.
    const qsizetype lastRecord = overlong.lastIndexOf("PK\x01\x02");
    // Without a match the index would be -1, and the two writes below would change bytes 29 and 30
    // near the start of the archive.
    QVERIFY(lastRecord > 0);
    // Bytes 30 and 31 of the record hold the length of its extra field, low byte first: 0xf9 and
    // 0xff make 0xfff9, or 65529 bytes.
    overlong[lastRecord + 30] = char(0xf9);
    overlong[lastRecord + 31] = char(0xff);
    QTest::addRow("directory record past the end") << overlong << QString();
}

void tst_View3DItemsController::refusedArchives()
{
    QFETCH(QByteArray, archive);
    QFETCH(QString, escapeName);
    // An empty archive would be refused as well, and a row whose ZIP could not be built would then
    // pass for the wrong reason.
    QVERIFY(!archive.isEmpty());

    Scene scene;
    View3DItemsController::ArchiveLimits limits;
    // One MiB leaves room for the small entries of the other rows and makes the bomb row fail on
    // its size, whatever the default limit is.
    limits.maxEntrySize = 1024 * 1024;
    scene.items.setArchiveLimits(limits);
    // A scene already in place must come out of a refused import untouched.
    Model::View3DBundle existing;
    // Texture, material and item form a chain in which each is used, so any tidying up during a
    // refused import would show as a difference.
    existing.textures = {texture(u"t"_s)};
    existing.materials = {material(u"m"_s, u"t"_s)};
    existing.items = {item(u"Tank"_s, {u"m"_s})};
    scene.add(existing, scene.part);
    const Model::View3DBundle before = scene.items.bundle();
    const int meshes = scene.meshCount();
    const QStringList journal = scene.site.journalTexts();
    QSignalSpy updated(&scene.items, &View3DItemsController::itemsUpdated);

    QVERIFY(scene.items.addBundleArchive(archive, scene.part).empty());

    QCOMPARE(scene.items.bundle(), before);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(scene.site.journalTexts(), journal);
    QCOMPARE(scene.meshCount(), meshes);
    // The mesh count alone would not tell if one mesh had been swapped for another, so the
    // archive's own mesh is looked for as well.
    QVERIFY(!scene.items.model(sha256(PumpMesh)));
    // Shows that the entry was not written to its outside path before the archive was refused.
    if (!escapeName.isEmpty())
        QVERIFY(!QDir::temp().exists(escapeName));
}

void tst_View3DItemsController::changeItems_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("journal");

    // The journal names the item by its old name and adds the arrow and the new one only when the
    // two differ.
    QTest::addRow("same name") << u"Pump"_s << u"Изменен 3D объект 'Pump'"_s;
    QTest::addRow("renamed") << u"Main pump"_s << u"Изменен 3D объект 'Pump' -> 'Main pump'"_s;
}

void tst_View3DItemsController::changeItems()
{
    QFETCH(QString, newName);
    QFETCH(QString, journal);

    Scene scene;
    Model::View3DBundle bundle;
    bundle.items = {item(u"Pump"_s), item(u"Tank"_s)};
    const QUuid uid = scene.add(bundle, scene.part)[0];
    QSignalSpy updated(&scene.items, &View3DItemsController::itemsUpdated);

    Model::View3DItem changed = scene.find(uid);
    changed.name = newName;
    changed.x = 12.5;
    // No plan part has this uid, and the change is still expected to be Done and the uid kept.
    changed.partUid = QUuid::createUuid();
    QCOMPARE(scene.change(changed), ChangeResult::Done);

    // Compares the whole item, and by its place: a changed item stays where it was in the scene.
    QCOMPARE(scene.items.bundle().items[0], changed);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(scene.site.journalTexts().last(), journal);

    // An unknown uid changes nothing and says nothing.
    const QStringList before = scene.site.journalTexts();
    changed.uid = QUuid::createUuid();
    QCOMPARE(scene.change(changed), ChangeResult::NotFound);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(scene.site.journalTexts(), before);
}

void tst_View3DItemsController::removeItemsDropsUnusedMaterialsAndTextures()
{
    Scene scene;
    Model::View3DBundle bundle;
    // Removing Pump frees material "a" and with it the texture "own". "shared" was used by "a"
    // too, but Tank still holds it through "b". "c" has a colour and no texture, and must stay as
    // well.
    bundle.textures = {texture(u"shared"_s), texture(u"own"_s)};
    bundle.materials = {material(u"a"_s, u"own"_s, u"shared"_s), material(u"b"_s, u"shared"_s),
                        material(u"c"_s, u"#ffffffff"_s)};
    bundle.items = {item(u"Pump"_s, {u"a"_s}), item(u"Tank"_s, {u"b"_s, u"c"_s})};
    const std::vector<QUuid> uids = scene.add(bundle, scene.part);
    const QStringList materials = scene.materialNames();
    const QStringList textures = scene.textureNames();
    QCOMPARE(materials.size(), 3);
    QCOMPARE(textures.size(), 2);

    // One outcome for each uid, in the order asked. The unknown uid neither stops the removal of
    // the other nor appears in the journal line.
    QCOMPARE(scene.items.removeItems({uids[0], QUuid::createUuid()}),
             (std::vector<ChangeResult>{ChangeResult::Done, ChangeResult::NotFound}));

    QCOMPARE(scene.items.bundle().items.size(), 1u);
    // Positions 1 and 2 are "b" and "c" under their new names; for the textures below, position 0
    // is "shared".
    QCOMPARE(scene.materialNames(), (QStringList{materials[1], materials[2]}));
    QCOMPARE(scene.textureNames(), QStringList{textures[0]});
    QCOMPARE(scene.site.journalTexts().last(), u"Удалены 3D объекты [Pump]"_s);
}

// A change that drops the last use of a material drops the material and its texture, in
// memory as in the store; a removal of nothing still announces the scene.
void tst_View3DItemsController::changeDropsWhatNoItemUses()
{
    Scene scene;
    Model::View3DBundle bundle;
    bundle.textures = {texture(u"own"_s)};
    bundle.materials = {material(u"a"_s, u"own"_s)};
    bundle.items = {item(u"Pump"_s, {u"a"_s})};
    const QUuid uid = scene.add(bundle, scene.part)[0];
    QCOMPARE(scene.materialNames().size(), 1);
    QCOMPARE(scene.textureNames().size(), 1);
    Model::View3DItem bare = scene.find(uid);
    bare.materials.clear();
    QCOMPARE(scene.change(bare), ChangeResult::Done);
    QCOMPARE(scene.materialNames(), QStringList());
    QCOMPARE(scene.textureNames(), QStringList());
    // Reads the scene again from the store. Had the change dropped the material and texture from
    // memory alone, they would be back now.
    QVERIFY(scene.items.load());
    QCOMPARE(scene.materialNames(), QStringList());
    QCOMPARE(scene.textureNames(), QStringList());
    QCOMPARE(scene.find(uid), bare);

    const QStringList journal = scene.site.journalTexts();
    QSignalSpy updated(&scene.items, &View3DItemsController::itemsUpdated);
    // Nothing to remove gives an empty result and no journal line, but still one itemsUpdated.
    QVERIFY(scene.items.removeItems({}).empty());
    QCOMPARE(updated.count(), 1);
    QCOMPARE(scene.items.bundle().items.size(), 1u);
    QCOMPARE(scene.site.journalTexts(), journal);
}

// A change names models and materials the scene holds; an item keeps the material it names
// already even where the store lost it, so that it stays editable.
void tst_View3DItemsController::changeNamesWhatTheSceneHolds()
{
    Scene scene;
    Model::View3DBundle bundle;
    bundle.materials = {material(u"lost"_s, u"#ff000000"_s), material(u"held"_s, u"#ff00ff00"_s)};
    bundle.items = {item(u"Pump"_s, {u"lost"_s}), item(u"Tank"_s, {u"held"_s})};
    const std::vector<QUuid> uids = scene.add(bundle, scene.part);
    QCOMPARE(uids.size(), 2u);
    const QString lost = scene.find(uids[0]).materials.value(0);
    const QString held = scene.find(uids[1]).materials.value(0);
    const SqliteFile file(scene.site.dir.filePath(u"backend/view3ditems_storage.sqlite"_s));
    // Goes behind the controller's back: the scene in memory still knows the material, so just the
    // controller opened next meets an item whose material is gone.
    QVERIFY(file.exec(u"DELETE FROM Materials WHERE name = '%1'"_s.arg(lost)));
    View3DItemsController reopened(scene.parts, scene.zones, scene.site.journal,
                                   scene.site.dir.filePath(u"backend"_s));
    QVERIFY(reopened.load());
    const auto change = [&reopened](const Model::View3DItem &changed) {
        return reopened.changeItems({changed}).front();
    };
    Model::View3DItem pump = scene.find(uids[0]);

    // A mere rename, still naming the lost material. If every name were checked afresh, this item
    // could no longer be edited at all.
    pump.name = u"Main pump"_s;
    QCOMPARE(change(pump).outcome, ChangeResult::Done);
    // The lost name passes because Pump has it already, the other because the scene holds it.
    // Neither reason would cover "chrome" below.
    pump.materials = {lost, held};
    QCOMPARE(change(pump).outcome, ChangeResult::Done);

    // A failed QCOMPARE returns from the lambda and not from the test, which is why the test asks
    // currentTestFailed() after each call.
    const auto refusal = [&](const Model::View3DItem &changed, const QString &code,
                             const QString &named) {
        const RecordChange outcome = change(changed);
        QCOMPARE(outcome.outcome, ChangeResult::Invalid);
        // Both pointers are checked before the lines below read the error through them.
        QVERIFY(outcome.refusal && outcome.refusal->error());
        QCOMPARE(outcome.refusal->error()->code, code);
        QVERIFY2(outcome.refusal->error()->detail.contains(named),
                 qPrintable(outcome.refusal->error()->detail));
    };
    Model::View3DItem unknownMaterial = pump;
    unknownMaterial.materials.append(u"chrome"_s);
    refusal(unknownMaterial, u"view_3d_material_not_found"_s, u"chrome"_s);
    if (QTest::currentTestFailed())
        return;
    Model::View3DItem unknownModel = pump;
    // A digest of the right form that belongs to no stored mesh, so the refusal is about the
    // missing model and not about the value's shape.
    unknownModel.modelHash = sha256("no item's mesh");
    refusal(unknownModel, u"view_3d_model_not_found"_s,
            QString::fromLatin1(unknownModel.modelHash.toHex()));
    if (QTest::currentTestFailed())
        return;
    // Another item's model is held.
    Model::View3DItem sharing = pump;
    sharing.modelHash = scene.find(uids[1]).modelHash;
    QCOMPARE(change(sharing).outcome, ChangeResult::Done);
}

void tst_View3DItemsController::removingPartRemovesItsItems()
{
    Scene scene;
    // The second part and its Gate show that the removal takes the items of one part and not the
    // whole scene.
    const QUuid otherPart = scene.parts.addParts(Model::ShopPart({}, u"Yard"_s));
    Model::View3DBundle onHall;
    // Both items use one material, so it may go only once the last of them is gone.
    onHall.materials = {material(u"a"_s, u"#ff000000"_s)};
    onHall.items = {item(u"Pump"_s, {u"a"_s}), item(u"Tank"_s, {u"a"_s})};
    scene.add(onHall, scene.part);
    Model::View3DBundle onYard;
    onYard.items = {item(u"Gate"_s)};
    scene.add(onYard, otherPart);
    QSignalSpy updated(&scene.items, &View3DItemsController::itemsUpdated);

    QCOMPARE(scene.parts.removeParts(scene.part), ChangeResult::Done);

    QCOMPARE(scene.items.bundle().items.size(), 1u);
    QCOMPARE(scene.items.bundle().items[0].name, u"Gate"_s);
    // Their material goes with them, from memory as from the store.
    QCOMPARE(scene.items.bundle().materials.size(), 0u);
    // Uses contains() and not last(), so it does not matter which other lines the removal of the
    // part writes, or in what order.
    QVERIFY(scene.site.journalTexts().contains(u"Удалены 3D объекты [Pump, Tank]"_s));
    // Two items and a material go, but the views are told once.
    QCOMPARE(updated.count(), 1);

    // The store dropped them too.
    View3DItemsController reopened(scene.parts, scene.zones, scene.site.journal,
                                   scene.site.dir.filePath(u"backend"_s));
    reopened.load();
    QCOMPARE(reopened.bundle().items.size(), 1u);
    QCOMPARE(reopened.bundle().materials.size(), 0u);
}

void tst_View3DItemsController::removedProxiesAreCleared_data()
{
    QTest::addColumn<bool>("zone");

    QTest::addRow("zone removed") << true;
    QTest::addRow("button removed") << false;
}

void tst_View3DItemsController::removedProxiesAreCleared()
{
    QFETCH(bool, zone);

    Scene scene;
    Model::Zone plain;
    plain.partUid = scene.part;
    plain.name = u"Z"_s;
    // Adding the same zone twice gives two zones with uids of their own. Only the first is removed
    // later; the second must keep its proxy.
    const QUuid zoneUid = scene.zones.addZone(plain);
    const QUuid keptZone = scene.zones.addZone(plain);
    const QUuid buttonUid = QUuid::createUuid();
    // Fills the table without a signal; the button is there before any item names it.
    scene.buttons.table.insert(buttonUid, 1);

    Model::View3DBundle bundle;
    // Several proxies of one zone, so the single itemsUpdated expected below shows that they are
    // cleared together. The first letter of each name, Z, B or K, tells the checks which group an
    // item belongs to.
    for (int i = 0; i < 3; ++i) {
        Model::View3DItem zoneProxy = item(u"Z%1"_s.arg(i));
        zoneProxy.proxyType = Model::View3DItem::ProxyZone;
        zoneProxy.proxyUid = zoneUid;
        zoneProxy.useProxyColor = true;
        bundle.items.push_back(zoneProxy);
    }
    Model::View3DItem buttonProxy = item(u"B"_s);
    buttonProxy.proxyType = Model::View3DItem::ProxyButton;
    buttonProxy.proxyUid = buttonUid;
    bundle.items.push_back(buttonProxy);
    Model::View3DItem keptProxy = item(u"K"_s);
    keptProxy.proxyType = Model::View3DItem::ProxyZone;
    keptProxy.proxyUid = keptZone;
    bundle.items.push_back(keptProxy);
    scene.add(bundle, scene.part);
    const QStringList journal = scene.site.journalTexts();
    QSignalSpy updated(&scene.items, &View3DItemsController::itemsUpdated);

    if (zone) {
        QCOMPARE(scene.zones.removeZones(zoneUid), ChangeResult::Done);
    } else {
        // The table changes before the signal goes out, because the signal carries no uid and a
        // listener has to look in the table for what is gone.
        scene.buttons.table.remove(buttonUid);
        emit scene.buttons.buttonsUpdated();
    }

    QCOMPARE(updated.count(), 1);
    View3DItemsController reopened(scene.parts, scene.zones, scene.site.journal,
                                   scene.site.dir.filePath(u"backend"_s));
    reopened.load();
    // The same checks run on memory and on what a fresh controller reads, so a proxy cleared in
    // just one of the two is noticed.
    for (const Model::View3DBundle &seen : {scene.items.bundle(), reopened.bundle()}) {
        for (const Model::View3DItem &it : seen.items) {
            // Both comparisons work in both directions: with the zone removed, Z0 to Z2 must have
            // lost their proxy, while B and K must still have theirs.
            const bool cleared = it.name.startsWith(zone ? u'Z' : u'B');
            QCOMPARE(it.proxyType == Model::View3DItem::ProxyNone, cleared);
            QCOMPARE(it.proxyUid.isNull(), cleared);
        }
    }
    // Clearing a proxy takes away its type and uid but leaves the item's other settings. Index 0
    // is Z0, which was added with the flag set.
    QCOMPARE(scene.items.bundle().items[0].useProxyColor, true);
    const QStringList after = scene.site.journalTexts();
    // Removing a zone may journal a line of its own, so just the lines on 3D objects are compared:
    // clearing proxies adds none.
    QCOMPARE(after.filter(u"3D"_s), journal.filter(u"3D"_s));
}

void tst_View3DItemsController::sceneSurvivesReopening()
{
    Scene scene;
    const std::vector<QUuid> uids = scene.items.addBundleArchive(zip(pumpEntries()), scene.part);
    QCOMPARE(uids.size(), 1u);

    View3DItemsController reopened(scene.parts, scene.zones, scene.site.journal,
                                   scene.site.dir.filePath(u"backend"_s));
    // The constructor does not read the store; the scene is empty until load() is called.
    QVERIFY(reopened.bundle().items.empty());
    reopened.load();
    QCOMPARE(reopened.bundle().items.size(), 1u);
    QCOMPARE(reopened.bundle().items[0].uid, uids[0]);
    QCOMPARE(reopened.bundle().materials.size(), 1u);
    QCOMPARE(reopened.bundle().textures.size(), 1u);
    QVERIFY(reopened.texture(sha256(WoodImage)));
}

void tst_View3DItemsController::refusedWritesChangeNothing_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addRow("insert") << u"INSERT"_s;
    QTest::addRow("update") << u"UPDATE"_s;
    QTest::addRow("delete") << u"DELETE"_s;
}

void tst_View3DItemsController::refusedWritesChangeNothing()
{
    QFETCH(QString, statement);
    Scene scene;
    Model::View3DBundle bundle;
    bundle.items = {item(u"Pump"_s), item(u"Tank"_s)};
    // The rows have to be written before the trigger exists, or the INSERT case would stop the
    // set-up itself.
    const std::vector<QUuid> uids = scene.add(bundle, scene.part);
    QCOMPARE(uids.size(), 2u);
    const Model::View3DBundle before = scene.items.bundle();
    const QStringList journal = scene.site.journalTexts().filter(u"3D"_s);
    const SqliteFile file(scene.site.dir.filePath(u"backend/view3ditems_storage.sqlite"_s));
    // The trigger makes SQLite fail one kind of statement on the items table. RAISE(ABORT) undoes
    // that statement and reports an error, as a failing database would, while reads and the other
    // kinds still work.
    QVERIFY(file.exec(u"CREATE TRIGGER refuse BEFORE %1 ON ViewItems3D BEGIN"
                      " SELECT RAISE(ABORT, 'injected failure'); END"_s.arg(statement)));

    if (statement == u"INSERT"_s) {
        // Both ways of adding are tried, the ready bundle and the archive, since each must come
        // back empty and leave the scene alone.
        QVERIFY(scene.add(bundle, scene.part).empty());
        QVERIFY(scene.items.addBundleArchive(zip(pumpEntries()), scene.part).empty());
    } else if (statement == u"UPDATE"_s) {
        Model::View3DItem changed = scene.find(uids[0]);
        changed.name = u"Main pump"_s;
        QCOMPARE(scene.change(changed), ChangeResult::Refused);
    } else {
        // The outcomes stay apart: the known item is Refused because the store failed, and the
        // unknown one is still NotFound.
        QCOMPARE(scene.items.removeItems({uids[0], QUuid::createUuid()}),
                 (std::vector<ChangeResult>{ChangeResult::Refused, ChangeResult::NotFound}));
        // Nor does the removal of their plan part take them from memory alone.
        QCOMPARE(scene.parts.removeParts(scene.part), ChangeResult::Done);
    }

    QCOMPARE(scene.items.bundle(), before);
    QCOMPARE(scene.site.journalTexts().filter(u"3D"_s), journal);
}

void tst_View3DItemsController::unreadSceneRefusesChanges()
{
    Scene scene;
    Model::View3DBundle bundle;
    bundle.items = {item(u"Pump"_s)};
    QCOMPARE(scene.add(bundle, scene.part).size(), 1u);
    // The version row says the table is there, so nothing makes it again.
    const SqliteFile file(scene.site.dir.filePath(u"backend/view3ditems_storage.sqlite"_s));
    // Renaming makes the read fail while the data stays whole, so the last check can count the row
    // under the new name.
    QVERIFY(file.exec(u"ALTER TABLE ViewItems3D RENAME TO Elsewhere"_s));

    View3DItemsController reopened(scene.parts, scene.zones, scene.site.journal,
                                   scene.site.dir.filePath(u"backend"_s));
    QVERIFY(!reopened.load());
    QSignalSpy updated(&reopened, &View3DItemsController::itemsUpdated);
    // After a failed load the empty list does not mean an empty scene. Writing on top of it could
    // harm items that could not be read, so the import has to be refused, without a signal.
    QVERIFY(reopened.addBundleArchive(zip(pumpEntries()), scene.part).empty());
    QVERIFY(reopened.bundle().items.empty());
    QCOMPARE(updated.count(), 0);
    QCOMPARE(file.value(u"SELECT count(*) FROM Elsewhere"_s).toInt(), 1);
}

TARVIK_TEST_MAIN(tst_View3DItemsController)
#include "moc_planfakes.cpp"
#include "tst_view3ditemscontroller.moc"
