// Storing, reading and cleaning up the 3D scene.
#include "storage/view3ditemsstorage.h"

#include "tarviktest.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <memory>

using namespace Qt::StringLiterals;
using Model::View3DBundle;
using Model::View3DImage;
using Model::View3DItem;
using Model::View3DMaterial;
using Model::View3DModel;
using Model::View3DTexture;

namespace {

// Every item built here carries this same part uid, so no test in this class tells items apart by
// part.
const QUuid partUid(u"{11111111-2222-4333-8444-555555555555}"_s);
const QUuid zoneUid(u"{99999999-8888-4777-8666-555555555555}"_s);

// Builds a predictable uid whose first field is n, so uidNo(1) is
// {00000001-0000-4000-8000-000000000000}. Equal numbers give equal uids, which lets a test name a
// stored item again, and `data1` gives the number back.
QUuid uidNo(int n)
{
    // 0x4000 and 0x80 set the version and variant bits, so the value has the form of a random
    // (version 4) uid.
    return QUuid(uint(n), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0);
}

// The repeated text gives compression something to work on; meshes are read back from the storage
// compressed.
const QByteArray chairMesh = "chair mesh bytes, chair mesh bytes, chair mesh bytes";
const QByteArray tableMesh = "table mesh bytes";
const View3DImage woodImage{"PNG wood pixels", u"png"_s};
const View3DImage bumpImage{"PNG bump pixels", u"png"_s};

// The mesh is used just for its hash: the item refers to a mesh by content and does not bring the
// bytes along. They must reach the storage separately, through `addMesh` or the bundle's `models`.
// Fields not set here keep the defaults of the type.
View3DItem item(int n, const QByteArray &mesh, const QStringList &materials)
{
    View3DItem result;
    result.uid = uidNo(n);
    result.partUid = partUid;
    result.name = u"item %1"_s.arg(n);
    result.modelHash = View3DModel::hash(mesh);
    result.materials = materials;
    return result;
}

// As with items and meshes, a texture refers to its image by the hash of the bytes. The mip filter
// is set to Nearest so that a later attempt to store Linear under the same name can be told apart.
View3DTexture texture(const QString &name, const View3DImage &image)
{
    View3DTexture result;
    result.name = name;
    result.generateMipmaps = true;
    result.mipFilter = View3DTexture::Nearest;
    result.imageHash = View3DImage::hash(image.data);
    return result;
}

// `baseColor` holds either colour text such as "#ff0000ff" or the name of a texture. Leaving out
// `normalMap` passes a null string, which ends up as NULL in the table.
View3DMaterial material(const QString &name, const QString &baseColor,
                        const QString &normalMap = {})
{
    View3DMaterial result;
    result.name = name;
    result.baseColor = baseColor;
    result.normalMap = normalMap;
    return result;
}

// Two chairs share one mesh and the "wood" material, whose base colour is the texture
// "wood" and whose normal map is "bump"; "paint" is a plain colour.
View3DBundle chairs()
{
    // Each call builds a new bundle with equal content, so a test can write chairs().items[0] to
    // get the item as it was first stored. Once added to an empty storage it gives the counts "2 1
    // 2 2 2".
    View3DBundle bundle;
    // Models and images are keyed by the hash of their bytes, the same value that `item` and
    // `texture` put into their references.
    bundle.models.insert(View3DModel::hash(chairMesh), {chairMesh});
    bundle.images.insert(View3DImage::hash(woodImage.data), woodImage);
    bundle.images.insert(View3DImage::hash(bumpImage.data), bumpImage);
    bundle.textures = {texture(u"wood"_s, woodImage), texture(u"bump"_s, bumpImage)};
    bundle.materials
            = {material(u"wood"_s, u"wood"_s, u"bump"_s), material(u"paint"_s, u"#ff0000ff"_s)};
    bundle.items = {item(1, chairMesh, {u"wood"_s, u"paint"_s}), item(2, chairMesh, {u"wood"_s})};
    return bundle;
}

// One storage over its own temporary database. Each test creates its own Scene, so no rows pass
// from one test to another and the tests can run in any order.
class Scene
{
public:
    Scene()
        : manager(QDir(dir.path()), u"view3ditems_storage"_s, DbManager::Wal)
        , storage(std::make_unique<View3DItemsStorage>(&manager))
    { }

    // The table name is joined into the statement because SQL cannot bind identifiers; pass
    // literal names only. A result of -1 means no row was read, so a failed query cannot be
    // mistaken for an empty table.
    int count(const QString &table)
    {
        int rows = -1;
        storage->client().exec(u"SELECT count(*) FROM "_s + table, [&rows](QSqlQuery &query) {
            if (query.next())
                rows = query.value(0).toInt();
        });
        return rows;
    }

    // Returns the columns of the first row in SELECT order and ignores further rows. With no row
    // the list is empty, and value(i) on it then yields an invalid QVariant rather than failing.
    QVariantList row(const QString &sql, const QVariantMap &bindings = {})
    {
        QVariantList values;
        storage->client().exec(sql, bindings, [&values](QSqlQuery &query) {
            if (!query.next())
                return;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i);
        });
        return values;
    }

    // Row counts in the fixed order items, meshes, materials, textures, images. "2 1 2 2 2" reads
    // as two items sharing one mesh, with two materials, two textures and two images.
    QString counts()
    {
        return u"%1 %2 %3 %4 %5"_s.arg(count(u"ViewItems3D"_s))
                .arg(count(u"Models"_s))
                .arg(count(u"Materials"_s))
                .arg(count(u"Textures"_s))
                .arg(count(u"Images"_s));
    }

    // The order of these members matters. They are initialised top to bottom, so the directory
    // exists before the manager uses its path, and the storage gets a ready manager. Destruction
    // runs the other way: storage, manager, then the directory with its files.
    QTemporaryDir dir;
    DbManager manager;
    std::unique_ptr<View3DItemsStorage> storage;
};

// The returned pointer points into `records` and is valid only as long as that vector. Keep the
// loaded bundle in a variable when the record is read afterwards; passing a temporary is fine for
// a mere null test. An unknown name gives nullptr.
template<typename T>
const T *byName(const std::vector<T> &records, const QString &name)
{
    for (const T &record : records) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
}

} // namespace

class TestView3DItemsStorage : public QObject
{
    Q_OBJECT

private slots:
    // An unknown hash is reported as an empty optional, and a bundle read from empty tables equals
    // a default-constructed one.
    void emptyDatabase()
    {
        Scene scene;
        QCOMPARE(scene.storage->loadLightweightBundle(), View3DBundle());
        QVERIFY(!scene.storage->loadMesh(View3DModel::hash(chairMesh)).has_value());
        QVERIFY(!scene.storage->loadImage(View3DImage::hash(woodImage.data)).has_value());
    }

    void meshesStoredOncePerContent()
    {
        Scene scene;
        QVERIFY(scene.storage->addMesh(chairMesh));
        // Adding content that is already stored counts as success and adds no row.
        QVERIFY(scene.storage->addMesh(QByteArray(chairMesh)));
        QVERIFY(scene.storage->addImage(woodImage));
        // The hash covers the bytes but not the type, so the same pixels given as "jpg" fall on
        // the existing "png" row.
        QVERIFY(scene.storage->addImage({woodImage.data, u"jpg"_s}));
        QCOMPARE(scene.count(u"Models"_s), 1);
        QCOMPARE(scene.count(u"Images"_s), 1);

        const QVariantList mesh = scene.row(u"SELECT hash, model_type, model_blob FROM Models"_s);
        QCOMPARE(mesh.value(0).toByteArray(), View3DModel::hash(chairMesh));
        QCOMPARE(mesh.value(1).toString(), u"balsam"_s);
        // The mesh column holds data in the format of qCompress, not the raw bytes.
        QCOMPARE(qUncompress(mesh.value(2).toByteArray()), chairMesh);

        const auto loaded = scene.storage->loadMesh(View3DModel::hash(chairMesh));
        QVERIFY(loaded.has_value());
        // `loadMesh` hands out the stored form as it is; unpacking is left to the caller. Images,
        // in contrast, come back ready to compare.
        QCOMPARE(qUncompress(*loaded), chairMesh);
        const auto image = scene.storage->loadImage(View3DImage::hash(woodImage.data));
        QVERIFY(image.has_value());
        QCOMPARE(*image, woodImage); // the first type given stays
    }

    void bundleRoundTrip()
    {
        Scene scene;
        View3DBundle bundle = chairs();
        // This reference points into `bundle.items`, so nothing may be added to or removed from
        // that vector while `first` is in use.
        View3DItem &first = bundle.items[0];
        first.x = 1.25;
        first.y = -2;
        first.z = 3;
        first.scaleX = 2;
        // The four rotation values form a unit quaternion: 4 × 0.25 = 1. Their signs differ, so a
        // lost sign would show in the comparison.
        first.rotationW = 0.5;
        first.rotationX = 0.5;
        first.rotationY = 0.5;
        first.rotationZ = -0.5;
        first.opacity = 0.3f;
        first.locked = true;
        first.proxyType = View3DItem::ProxyZone;
        first.proxyUid = zoneUid;
        first.useProxyColor = true;
        // Two actions with different parameter names check that the list keeps its order and that
        // parameters stay with their own action.
        first.pressActions = {{u"set_camera"_s, {{u"camera"_s, uidNo(9).toString()}}},
                              {u"set_camera_by_zone"_s, {{u"zone"_s, zoneUid.toString()}}}};
        // QString comparison treats null and empty as equal, so this test cannot tell which of
        // them was stored; `columnForms` asks the database itself.
        bundle.items[1].name = QString();
        bundle.materials[1].roughness = 0.75;
        bundle.materials[1].cullMode = View3DMaterial::FrontFaceCulling;
        bundle.materials[1].alphaMode = View3DMaterial::Blend;
        bundle.materials[1].metalness = 0.25;
        bundle.materials[1].specularTint = 0.5;
        bundle.materials[1].thicknessFactor = 4;
        QVERIFY(scene.storage->add(bundle));

        const View3DBundle loaded = scene.storage->loadLightweightBundle();
        // The light bundle leaves out the heavy content. Meshes and images are fetched one by one
        // through their hashes, as at the end of this test.
        QVERIFY(loaded.models.isEmpty());
        QVERIFY(loaded.images.isEmpty());
        QCOMPARE(loaded.items.size(), size_t(2));
        // The load order is not assumed, so records are matched by uid or name. With exactly two
        // items, one that is not `first` must be the second.
        for (const View3DItem &stored : loaded.items)
            QCOMPARE(stored, stored.uid == first.uid ? first : bundle.items[1]);
        QCOMPARE(loaded.materials.size(), size_t(2));
        for (const View3DMaterial &stored : loaded.materials)
            QCOMPARE(stored, *byName(bundle.materials, stored.name));
        QCOMPARE(loaded.textures.size(), size_t(2));
        for (const View3DTexture &stored : loaded.textures)
            QCOMPARE(stored, *byName(bundle.textures, stored.name));

        QCOMPARE(qUncompress(*scene.storage->loadMesh(View3DModel::hash(chairMesh))), chairMesh);
        QCOMPARE(*scene.storage->loadImage(View3DImage::hash(bumpImage.data)), bumpImage);
    }

    // The stored forms that other readers of the file rely on.
    void columnForms()
    {
        Scene scene;
        View3DBundle bundle = chairs();
        bundle.items[0].opacity = 0.3f;
        bundle.items[0].pressActions = {{u"set_camera"_s, {{u"camera"_s, u"c"_s}}}};
        bundle.items[1].name = QString();
        QVERIFY(scene.storage->add(bundle));

        // The uid is bound as its 16 RFC 4122 bytes, the form in which the column stores it.
        // Asking for IS NULL and typeof in SQL shows distinctions that a QVariant conversion would
        // hide.
        const QVariantList first
                = scene.row(u"SELECT proxy_type, proxy_uid IS NULL, materials, typeof(materials),"
                            " press_actions, opacity, name FROM ViewItems3D WHERE uid = :u"_s,
                            {{u":u"_s, uidNo(1).toRfc4122()}});
        QCOMPARE(first.value(0).toString(), u""_s);
        QVERIFY(first.value(1).toBool());
        // Material names form a compact JSON array without spaces, in the order the item lists
        // them, and are written as a blob rather than text.
        QCOMPARE(first.value(2).toByteArray(), QByteArray(R"(["wood","paint"])"));
        QCOMPARE(first.value(3).toString(), u"blob"_s);
        QCOMPARE(first.value(4).toByteArray(),
                 QByteArray(R"([{"name":"set_camera","parameters":{"camera":"c"}}])"));
        // 0.3f has no exact binary value, so it is read back as a float and compared with the same
        // float, not with the double 0.3.
        QCOMPARE(first.value(5).toFloat(), 0.3f);
        QCOMPARE(first.value(6).toString(), u"item 1"_s);
        // A null name becomes SQL NULL, not an empty string.
        QVERIFY(scene.row(u"SELECT name IS NULL FROM ViewItems3D WHERE uid = :u"_s,
                          {{u":u"_s, uidNo(2).toRfc4122()}})
                        .value(0)
                        .toBool());
        // No actions are stored as an empty JSON array, so a reader of the column gets valid JSON
        // here too.
        QCOMPARE(scene.row(u"SELECT press_actions FROM ViewItems3D WHERE uid = :u"_s,
                           {{u":u"_s, uidNo(2).toRfc4122()}})
                         .value(0)
                         .toByteArray(),
                 QByteArray("[]"));

        const QVariantList paint
                = scene.row(u"SELECT normal_map IS NULL, cull_mode, alpha_mode FROM Materials"
                            " WHERE name = 'paint'"_s);
        QVERIFY(paint.value(0).toBool());
        // Enum values are stored as the names of their enumerators, so renumbering an enum leaves
        // the files readable, while renaming an enumerator does not.
        QCOMPARE(paint.value(1).toString(), u"NoCulling"_s);
        QCOMPARE(paint.value(2).toString(), u"Default"_s);
        QCOMPARE(scene.row(u"SELECT mip_filter FROM Textures WHERE name = 'wood'"_s).value(0),
                 QVariant(u"Nearest"_s));
        // Image bytes are stored as given, without the compression that meshes get.
        QCOMPARE(scene.row(u"SELECT image_blob FROM Images WHERE hash = :h"_s,
                           {{u":h"_s, View3DImage::hash(woodImage.data)}})
                         .value(0)
                         .toByteArray(),
                 woodImage.data);
    }

    // Any failing statement takes the whole bundle back, its meshes and images too.
    void failedBundleStoresNothing_data()
    {
        // Each row picks one fault for `failedBundleStoresNothing`, which Qt Test runs once per
        // row.
        QTest::addColumn<int>("fault");
        QTest::addRow("item uid stored already") << 0;
        QTest::addRow("item mesh missing") << 1;
        QTest::addRow("texture image missing") << 2;
    }

    void failedBundleStoresNothing()
    {
        QFETCH(int, fault);
        Scene scene;
        View3DBundle existing;
        existing.models.insert(View3DModel::hash(tableMesh), {tableMesh});
        // Item 1 with its own mesh and no materials is the state that must survive: "1 1 0 0 0".
        existing.items = {item(1, tableMesh, {})};
        QVERIFY(scene.storage->add(existing));

        View3DBundle bundle = chairs();
        // `chairs` numbers its items 1 and 2, and 1 is taken already. Moving the first item to 7
        // removes that clash, so each row fails through its chosen fault alone.
        bundle.items[0].uid = uidNo(7);
        // The fault is put into the second item or the second texture, so the bundle also holds
        // valid records that have to be undone.
        if (fault == 0)
            bundle.items[1].uid = uidNo(1);
        else if (fault == 1)
            bundle.items[1].modelHash = View3DModel::hash("not stored");
        else
            bundle.textures[1].imageHash = View3DImage::hash("not stored");
        QVERIFY(!scene.storage->add(bundle));
        QCOMPARE(scene.counts(), u"1 1 0 0 0"_s);
        QCOMPARE(scene.storage->loadLightweightBundle().items, existing.items);

        // The connection is usable again afterwards.
        View3DBundle good = chairs();
        good.items[0].uid = uidNo(7);
        QVERIFY(scene.storage->add(good));
        // One existing item plus two new ones gives 3; the table's mesh and the chair's give 2.
        // Uid 7 being free again also shows that nothing of the failed attempt remained.
        QCOMPARE(scene.counts(), u"3 2 2 2 2"_s);
    }

    // A later bundle cannot redefine a texture or material that is stored by name.
    void storedNamesKeepTheirRows()
    {
        Scene scene;
        QVERIFY(scene.storage->add(chairs()));
        View3DBundle again = chairs();
        // New uids, 1 to 11 and 2 to 12, keep the items from clashing, so the materials and
        // textures are the only records that meet stored names.
        for (View3DItem &i : again.items)
            i.uid = uidNo(i.uid.data1 + 10);
        again.materials[1].baseColor = u"#ffffffff"_s;
        again.textures[0].mipFilter = View3DTexture::Linear;
        // A name that is already stored is no error: the add succeeds, the new items go in, and
        // the differing definitions are dropped without notice.
        QVERIFY(scene.storage->add(again));
        const View3DBundle loaded = scene.storage->loadLightweightBundle();
        QCOMPARE(byName(loaded.materials, u"paint"_s)->baseColor, u"#ff0000ff"_s);
        QCOMPARE(byName(loaded.textures, u"wood"_s)->mipFilter, View3DTexture::Nearest);
        // Four items now share one mesh, and the two materials, textures and images were not
        // duplicated.
        QCOMPARE(scene.counts(), u"4 1 2 2 2"_s);
    }

    // The whole item, its mesh and materials too; what no item holds any more goes at the
    // prune that follows, not before.
    void changeStoresTheWholeItem()
    {
        Scene scene;
        QVERIFY(scene.storage->add(chairs()));
        // The mesh has to be in the storage before an item is changed to refer to it.
        QVERIFY(scene.storage->addMesh(tableMesh));
        View3DItem changed = chairs().items[0];
        changed.name = u"Кресло"_s;
        changed.x = 10;
        changed.rotationW = 0;
        changed.rotationZ = 1;
        changed.opacity = 0.5f;
        changed.locked = true;
        changed.proxyType = View3DItem::ProxyButton;
        changed.proxyUid = uidNo(5);
        changed.useProxyColor = true;
        // An action without parameters must survive the round trip as well.
        changed.pressActions = {{u"set_camera"_s, {}}};
        changed.modelHash = View3DModel::hash(tableMesh);
        changed.materials = {u"wood"_s};
        QVERIFY(scene.storage->change(changed));

        // Guards against a loop that compares nothing: without it the test would pass if the
        // changed item were missing from the result.
        bool found = false;
        // The range-for keeps the whole temporary bundle alive, although it iterates just its
        // `items` member.
        for (const View3DItem &stored : scene.storage->loadLightweightBundle().items) {
            if (stored.uid == changed.uid) {
                QCOMPARE(stored, changed);
                found = true;
            }
        }
        QVERIFY(found);
        // The changed item now uses the table's mesh and the other one the chair's, so both meshes
        // are needed. "paint" is still counted although no item lists it any more.
        QCOMPARE(scene.counts(), u"2 2 2 2 2"_s);
        // "paint" was the changed item's alone; the other item keeps the chair's mesh.
        QVERIFY(scene.storage->removeUnreferenced());
        // Only the material count falls, from 2 to 1. Both textures stay because "wood" names one
        // as base colour and the other as normal map, and the textures in turn hold the images.
        QCOMPARE(scene.counts(), u"2 2 1 2 2"_s);
        QVERIFY(!byName(scene.storage->loadLightweightBundle().materials, u"paint"_s));
        View3DItem other = chairs().items[1];
        other.modelHash = View3DModel::hash(tableMesh);
        // With the second item moved to the table's mesh as well, nothing refers to the chair's
        // mesh, and the next prune brings the meshes from 2 to 1.
        QVERIFY(scene.storage->change(other));
        QVERIFY(scene.storage->removeUnreferenced());
        QCOMPARE(scene.counts(), u"2 1 1 2 2"_s);
        QVERIFY(!scene.storage->loadMesh(View3DModel::hash(chairMesh)));

        // `change` updates but never inserts: for an unknown uid it returns false and the item
        // count stays the same.
        QVERIFY(!scene.storage->change(item(42, chairMesh, {})));
        QCOMPARE(scene.count(u"ViewItems3D"_s), 2);
    }

    // A removal drops what no item names only at the prune that follows. Materials and
    // textures go apart from meshes and images, which an import stores before it names them.
    void cleanUpFollowsReferences()
    {
        Scene scene;
        QVERIFY(scene.storage->add(chairs()));
        QCOMPARE(scene.counts(), u"2 1 2 2 2"_s);

        // Item 1 alone listed "paint"; the shared mesh and "wood" with its textures stay.
        QVERIFY(scene.storage->remove(chairs().items[0]));
        QCOMPARE(scene.counts(), u"1 1 2 2 2"_s);
        // This one call covers both prunes that are run separately further down: materials with
        // textures, and meshes with images.
        QVERIFY(scene.storage->removeUnreferenced());
        QCOMPARE(scene.counts(), u"1 1 1 2 2"_s);
        QVERIFY(!byName(scene.storage->loadLightweightBundle().materials, u"paint"_s));

        // A uid that is not stored deletes nothing and reports it.
        QVERIFY(!scene.storage->remove(item(42, chairMesh, {})));
        QCOMPARE(scene.counts(), u"1 1 1 2 2"_s);

        QVERIFY(scene.storage->remove(chairs().items[1]));
        QCOMPARE(scene.counts(), u"0 1 1 2 2"_s);
        // Removing the last item left "wood" unused. Its deletion in turn frees both textures, and
        // this call takes them too, while the mesh and the two images stay.
        QVERIFY(scene.storage->removeUnusedMaterials());
        QCOMPARE(scene.counts(), u"0 1 0 0 2"_s);
        // Images are held by textures, so this prune can take them only after the textures are
        // gone. Run before the prune of materials, it would still find both images in use.
        QVERIFY(scene.storage->removeUnusedBlobs());
        QCOMPARE(scene.counts(), u"0 0 0 0 0"_s);
    }

    // A mesh or image no item or texture names yet is kept by the prune of materials.
    void blobsAwaitTheirPrune()
    {
        Scene scene;
        QVERIFY(scene.storage->addMesh(tableMesh));
        QVERIFY(scene.storage->addImage(woodImage));
        QVERIFY(scene.storage->removeUnusedMaterials());
        QCOMPARE(scene.counts(), u"0 1 0 0 1"_s);
        QVERIFY(scene.storage->removeUnusedBlobs());
        QCOMPARE(scene.counts(), u"0 0 0 0 0"_s);
    }

    // Textures live while a material names them as base colour or as a map.
    void texturesKeptByMaterials_data()
    {
        QTest::addColumn<QString>("baseColor");
        QTest::addColumn<QString>("normalMap");
        QTest::addColumn<QString>("textures");
        QTest::addRow("base colour texture") << u"wood"_s << QString() << u"wood"_s;
        // The material is itself called "wood", like the texture, but what counts is the content
        // of its colour and map fields. "#wood" is not the texture's name, so both textures go.
        QTest::addRow("colour text") << u"#wood"_s << QString() << u""_s;
        QTest::addRow("normal map") << u"#ff000000"_s << u"bump"_s << u"bump"_s;
        // The expected names are in alphabetical order, because the test sorts what it loads
        // before joining it.
        QTest::addRow("both") << u"bump"_s << u"wood"_s << u"bump wood"_s;
    }

    void texturesKeptByMaterials()
    {
        QFETCH(QString, baseColor);
        QFETCH(QString, normalMap);
        QFETCH(QString, textures);
        Scene scene;
        View3DBundle bundle = chairs();
        // The items still list "paint", which this bundle no longer defines. Adding it succeeds
        // all the same: a material name without a row is accepted, unlike a missing mesh or image.
        bundle.materials = {material(u"wood"_s, baseColor, normalMap)};
        QVERIFY(scene.storage->add(bundle));
        QVERIFY(scene.storage->removeUnreferenced());
        QStringList names;
        for (const View3DTexture &stored : scene.storage->loadLightweightBundle().textures)
            names << stored.name;
        names.sort();
        QCOMPARE(names.join(u' '), textures);
        // Each texture here has an image of its own, so as many images as textures must remain.
        // This checks that the prune carries on from textures to images.
        QCOMPARE(scene.count(u"Images"_s), int(names.size()));
    }

    // A list that no JSON reader accepts protects nothing and blocks no clean-up.
    void malformedMaterialList()
    {
        Scene scene;
        QVERIFY(scene.storage->add(chairs()));
        // Written with plain SQL, because the storage itself writes the list as JSON.
        QVERIFY(scene.storage->client().exec(
                u"UPDATE ViewItems3D SET materials = 'wood, paint' WHERE uid = :u"_s,
                {{u":u"_s, uidNo(2).toRfc4122()}}));
        QVERIFY(scene.storage->remove(chairs().items[0]));
        QVERIFY(scene.storage->removeUnreferenced());
        // Item 2 still holds its mesh through the hash column, but its unreadable list names no
        // material. Both materials go, then their textures, then the images.
        QCOMPARE(scene.counts(), u"1 1 0 0 0"_s);
        // Loading tolerates the list too: the item is returned, just without materials.
        QVERIFY(scene.storage->loadLightweightBundle().items.front().materials.isEmpty());
    }

    void clearEmptiesEverything()
    {
        Scene scene;
        QVERIFY(scene.storage->add(chairs()));
        QVERIFY(scene.storage->clear());
        QCOMPARE(scene.counts(), u"0 0 0 0 0"_s);
    }

    // Mesh requests read the last committed state on a connection of their own, beside an
    // open transaction of the storage.
    void meshReadBesideTransaction()
    {
        Scene scene;
        QVERIFY(scene.storage->addMesh(chairMesh));
        // From here on, writes through the storage's client stay uncommitted until commit() below.
        DbManager::Transaction transaction(scene.storage->client());
        QVERIFY(scene.storage->addMesh(tableMesh));
        const View3DItemsStorage *storage = scene.storage.get();
        // Runs on a pool thread, so the reads do not use the connection that holds the
        // transaction. The raw pointer is safe to capture because result() waits for the task
        // while `scene` is still alive.
        auto reads = QtConcurrent::run([storage] {
            return std::make_pair(storage->loadMesh(View3DModel::hash(chairMesh)).has_value(),
                                  storage->loadMesh(View3DModel::hash(tableMesh)).has_value());
        });
        // The result must be collected before the commit; a read that ran later could see the
        // second mesh and make the check below fail.
        const auto [chair, table] = reads.result();
        QVERIFY(chair);
        // The table's mesh was added inside the open transaction, so another connection does not
        // see it yet. The Wal mode chosen in Scene lets such a read go on beside the writer.
        QVERIFY(!table);
        QVERIFY(transaction.commit());
        QVERIFY(scene.storage->loadMesh(View3DModel::hash(tableMesh)).has_value());
    }

    void reopenedStorageKeepsScene()
    {
        Scene scene;
        QVERIFY(scene.storage->add(chairs()));
        // The old storage is destroyed first. Assigning directly would construct the new one while
        // the old one still existed. Manager and directory stay, so the new storage opens the same
        // database.
        scene.storage.reset();
        scene.storage = std::make_unique<View3DItemsStorage>(&scene.manager);
        QCOMPARE(scene.counts(), u"2 1 2 2 2"_s);
    }
};

// The class is defined in a .cpp file, so the moc output for Q_OBJECT has to be included below it;
// without that the test would not link.
TARVIK_TEST_MAIN(TestView3DItemsStorage)
#include "tst_view3ditemsstorage.moc"
