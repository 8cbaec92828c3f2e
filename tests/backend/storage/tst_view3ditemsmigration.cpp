// Upgrades of the 3D scene database from fixture files written in each older layout.
#include "storage/view3ditemsstorage.h"

#include "tarviktest.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QUuid partUid(u"{11111111-2222-4333-8444-555555555555}"_s);
const QUuid itemA(u"{0a0a0a0a-0000-4000-8000-00000000000a}"_s);
const QUuid itemB(u"{0b0b0b0b-0000-4000-8000-00000000000b}"_s);
const QUuid zoneUid(u"{99999999-8888-4777-8666-555555555555}"_s);

// Both the cosine and the sine of 45 degrees. A turn of 90 degrees about an axis has the half
// angle 45, so its quaternion has this value in w and in that axis's component.
const double s45 = std::sqrt(0.5);

// Big enough and repetitive enough that compressing it frees many pages.
QByteArray meshBytes()
{
    // Lines of 21 or 22 bytes that repeat every 50, 130800 bytes in total.
    QByteArray mesh;
    for (int i = 0; i < 6000; ++i)
        mesh += "vertex " + QByteArray::number(i % 50) + " 0.0 1.0 2.0\n";
    return mesh;
}

// The hash is taken over the plain mesh, also in layouts that store it compressed. The key of a
// model therefore stays the same through the upgrade, and ladder() can look the row up by it
// afterwards.
QByteArray meshHash()
{
    return Model::View3DModel::hash(meshBytes());
}

// Statements of one fixture file.
class Fixture
{
public:
    // The folder belongs to the caller and must outlive the fixture, which is why the tests
    // declare their QTemporaryDir first.
    explicit Fixture(const QString &folder)
        : manager(QDir(folder), u"view3ditems_storage"_s, DbManager::Wal)
        , client(manager.open())
    { }

    // A failure ends only this helper, not the test that called it; ladder() therefore asks
    // currentTestFailed() after writing its scene.
    void run(const QString &sql, const QVariantMap &bindings = {})
    {
        QVERIFY2(client.exec(sql, bindings), qPrintable(sql));
    }

    // Values of the first row in column order, or an empty list when there is no row. Callers
    // chain value(0), which on an empty list gives an invalid QVariant instead of reading out of
    // range.
    QVariantList row(const QString &sql, const QVariantMap &bindings = {})
    {
        QVariantList values;
        client.exec(sql, bindings, [&values](QSqlQuery &query) {
            if (!query.next())
                return;
            for (int i = 0; i < query.record().count(); ++i)
                values.append(query.value(i));
        });
        return values;
    }

    QStringList columns(const QString &table)
    {
        QStringList names;
        client.exec(u"SELECT name FROM pragma_table_info(:t)"_s, {{u":t"_s, table}},
                    [&names](QSqlQuery &query) {
                        while (query.next())
                            names << query.value(0).toString();
                    });
        return names;
    }

    QVariant version()
    {
        const QVariantList values
                = row(u"SELECT version FROM ViewItems3D_version_table WHERE id = 0"_s);
        return values.isEmpty() ? QVariant() : values.first();
    }

    // Creates the table on first use and replaces the row with id 0 after that, so there is a
    // single version however often it is called.
    void setVersion(int version)
    {
        run(u"CREATE TABLE IF NOT EXISTS ViewItems3D_version_table ("
            " id INTEGER PRIMARY KEY NOT NULL UNIQUE, version INTEGER NOT NULL)"_s);
        run(u"INSERT OR REPLACE INTO ViewItems3D_version_table VALUES (0, :v)"_s,
            {{u":v"_s, version}});
    }

    // The client is opened from the manager in the constructor, so the manager has to be declared
    // first.
    DbManager manager;
    DbManager::Client client;
};

// Compared as an ordered list. proxy_type stands between locked and proxy_uid, a place that ADD
// COLUMN cannot give it since it only appends, so an upgraded table matches only if it is rebuilt
// in this order.
const QStringList itemColumnsV6{u"uid"_s,        u"part_uid"_s,   u"name"_s,
                                u"x"_s,          u"y"_s,          u"z"_s,
                                u"scale_x"_s,    u"scale_y"_s,    u"scale_z"_s,
                                u"rotation_w"_s, u"rotation_x"_s, u"rotation_y"_s,
                                u"rotation_z"_s, u"opacity"_s,    u"locked"_s,
                                u"proxy_type"_s, u"proxy_uid"_s,  u"use_proxy_color"_s,
                                u"materials"_s,  u"model_hash"_s, u"press_actions"_s};

// The first five columns are those of layout 2; the other 14 follow in the order in which
// writeLayout3() adds them.
const QStringList materialColumnsV6{u"name"_s,
                                    u"base_color"_s,
                                    u"roughness"_s,
                                    u"cull_mode"_s,
                                    u"alpha_mode"_s,
                                    u"roughness_map"_s,
                                    u"metalness"_s,
                                    u"metalness_map"_s,
                                    u"index_of_refraction"_s,
                                    u"normal_strength"_s,
                                    u"normal_map"_s,
                                    u"specular_amount"_s,
                                    u"specular_tint"_s,
                                    u"specular_map"_s,
                                    u"clearcoat_amount"_s,
                                    u"clearcoat_map"_s,
                                    u"clearcoat_roughness_amount"_s,
                                    u"thickness_factor"_s,
                                    u"thickness_map"_s};

const QString modelsSql = u"CREATE TABLE Models (hash BLOB PRIMARY KEY UNIQUE NOT NULL,"
                          " model_type TEXT NOT NULL, model_blob BLOB)"_s;
// Ends in a comma on purpose: each layout continues the column list with its own form of the
// rotation.
const QString itemHead = u"uid BLOB PRIMARY KEY UNIQUE NOT NULL, part_uid BLOB NOT NULL,"
                         " name TEXT, x REAL NOT NULL DEFAULT 0, y REAL NOT NULL DEFAULT 0,"
                         " z REAL NOT NULL DEFAULT 0, scale_x REAL NOT NULL DEFAULT 1,"
                         " scale_y REAL NOT NULL DEFAULT 1, scale_z REAL NOT NULL DEFAULT 1,"_s;
// With enforcement on, deleting a model also deletes the items that use it; orphanItem() has to
// switch that off to get items without a mesh.
const QString modelKey = u"FOREIGN KEY (model_hash) REFERENCES Models (hash) ON DELETE CASCADE"_s;

// Layout 1: Euler angles, no materials, no proxy, no texture tables.
void writeLayout1(Fixture &f)
{
    f.run(modelsSql);
    f.run(u"CREATE TABLE ViewItems3D ("_s + itemHead
          + u" angle_x REAL NOT NULL DEFAULT 0, angle_y REAL NOT NULL DEFAULT 0,"
            " angle_z REAL NOT NULL DEFAULT 0, opacity REAL NOT NULL DEFAULT 1,"
            " locked BOOL NOT NULL DEFAULT 0, model_hash BLOB NOT NULL, "_s
          + modelKey + u")"_s);
}

// Layout 2 adds the zone proxy, materials and the texture tables to layout 1.
void writeLayout2(Fixture &f)
{
    writeLayout1(f);
    // Added columns land behind model_hash, whereas layout 3 has them in front of it. The position
    // of a column thus differs between layouts and only its name identifies it.
    f.run(u"ALTER TABLE ViewItems3D ADD COLUMN materials TEXT NOT NULL DEFAULT '[]'"_s);
    f.run(u"ALTER TABLE ViewItems3D ADD COLUMN zone_proxy_uid BLOB"_s);
    f.run(u"ALTER TABLE ViewItems3D ADD COLUMN use_zone_color BOOL NOT NULL DEFAULT 0"_s);
    f.run(u"CREATE TABLE Images (hash BLOB PRIMARY KEY UNIQUE NOT NULL,"
          " image_type TEXT NOT NULL, image_blob BLOB)"_s);
    f.run(u"CREATE TABLE Textures (name TEXT PRIMARY KEY NOT NULL UNIQUE,"
          " mip_filter TEXT NOT NULL DEFAULT 'Linear', generate_mipmaps BOOL NOT NULL DEFAULT 1,"
          " image_hash BLOB NOT NULL,"
          " FOREIGN KEY (image_hash) REFERENCES Images (hash) ON DELETE CASCADE)"_s);
    f.run(u"CREATE TABLE Materials (name TEXT PRIMARY KEY NOT NULL UNIQUE, base_color TEXT,"
          " roughness REAL NOT NULL DEFAULT 1, cull_mode TEXT NOT NULL DEFAULT 'NoCulling',"
          " alpha_mode TEXT NOT NULL DEFAULT 'Opaque')"_s);
}

// Layouts 3 to 5: quaternions and the wide Materials table; 5 adds press actions.
void writeLayout3(Fixture &f, bool pressActions)
{
    writeLayout2(f);
    // The angle columns give way to the quaternion, so the table is made anew. It holds no items
    // yet at this point, because writeScene() inserts them after the layout is complete.
    f.run(u"DROP TABLE ViewItems3D"_s);
    f.run(u"CREATE TABLE ViewItems3D ("_s + itemHead
          + u" rotation_w REAL NOT NULL DEFAULT 1, rotation_x REAL NOT NULL DEFAULT 0,"
            " rotation_y REAL NOT NULL DEFAULT 0, rotation_z REAL NOT NULL DEFAULT 0,"
            " opacity REAL NOT NULL DEFAULT 1, locked BOOL NOT NULL DEFAULT 0,"
            " zone_proxy_uid BLOB, use_zone_color BOOL NOT NULL DEFAULT 0,"
            " materials TEXT NOT NULL DEFAULT '[]', model_hash BLOB NOT NULL, "_s
          + modelKey + u")"_s);
    // These run in the order of the end of materialColumnsV6. The defaults given here are also
    // what ladder() expects for "wood", for example 1.5 for the index of refraction.
    for (const QString &column :
         {u"roughness_map TEXT"_s, u"metalness REAL NOT NULL DEFAULT 0"_s, u"metalness_map TEXT"_s,
          u"index_of_refraction REAL NOT NULL DEFAULT 1.5"_s,
          u"normal_strength REAL NOT NULL DEFAULT 1"_s, u"normal_map TEXT"_s,
          u"specular_amount REAL NOT NULL DEFAULT 1"_s, u"specular_tint REAL NOT NULL DEFAULT 0"_s,
          u"specular_map TEXT"_s, u"clearcoat_amount REAL NOT NULL DEFAULT 0"_s,
          u"clearcoat_map TEXT"_s, u"clearcoat_roughness_amount REAL NOT NULL DEFAULT 0"_s,
          u"thickness_factor REAL NOT NULL DEFAULT 0"_s, u"thickness_map TEXT"_s})
        f.run(u"ALTER TABLE Materials ADD COLUMN "_s + column);
    // Layouts 3 and 4 have the same tables. They differ in their version number and in how
    // writeScene() stores the mesh: plain in 3, compressed in 4.
    if (pressActions)
        f.run(u"ALTER TABLE ViewItems3D ADD COLUMN press_actions TEXT"_s);
}

// Layout 5 stores this text itself; for layouts 2 to 4 the upgrade has to produce it from the zone
// of the item. It is compared as bytes, so key order, missing spaces and the braces around the uid
// count.
const QByteArray zoneActionJson = "[{\"name\":\"set_camera_by_zone\",\"parameters\":{\"zone\":\""
                                  + zoneUid.toString().toLatin1() + "\"}}]";

// The same scene in the given layout: item A at angles (90, 0, 0) with opacity 0.3 (and,
// from layout 2 on, standing for a zone and listing "wood"); item B at (0, 90, 0) with a
// null name and nothing else.
void writeScene(Fixture &f, int layout, bool versionRow)
{
    // Each writer calls the one below it, so one call gives the complete layout. Layouts 3, 4 and
    // 5 share a writer.
    if (layout == 1)
        writeLayout1(f);
    else if (layout == 2)
        writeLayout2(f);
    else
        writeLayout3(f, layout == 5);

    const QByteArray mesh = meshBytes();
    // qCompress() puts the uncompressed length in front of the zlib data, the form that
    // qUncompress() expects back.
    f.run(u"INSERT INTO Models VALUES (:h, 'balsam', :b)"_s,
          {{u":h"_s, meshHash()}, {u":b"_s, layout >= 4 ? qCompress(mesh, 9) : mesh}});

    // Both strings and both binding maps grow together in the blocks below. A column added to one
    // must get its placeholder in the other and a value for both items, or the insert fails.
    QString columns = u"uid, part_uid, name, x, y, z, scale_x, scale_y, scale_z, opacity, locked,"
                      " model_hash"_s;
    QString values = u":uid, :part, :name, 1, 2, 3, 2, 2, 2, 0.3, 1, :hash"_s;
    QVariantMap a{{u":uid"_s, itemA.toRfc4122()},
                  {u":part"_s, partUid.toRfc4122()},
                  {u":name"_s, u"A"_s},
                  {u":hash"_s, meshHash()}};
    QVariantMap b{{u":uid"_s, itemB.toRfc4122()},
                  {u":part"_s, partUid.toRfc4122()},
                  {u":name"_s, QVariant()},
                  {u":hash"_s, meshHash()}};
    // The two branches describe the same rotations. 90 degrees about x is angle_x = 90 in the old
    // layouts and w = x = s45 in the newer ones, so the checks in ladder() need no case for the
    // layout.
    if (layout <= 2) {
        columns += u", angle_x, angle_y, angle_z"_s;
        values += u", :ax, :ay, 0"_s;
        a.insert({{u":ax"_s, 90}, {u":ay"_s, 0}});
        b.insert({{u":ax"_s, 0}, {u":ay"_s, 90}});
    } else {
        columns += u", rotation_w, rotation_x, rotation_y, rotation_z"_s;
        values += u", :w, :rx, :ry, 0"_s;
        a.insert({{u":w"_s, s45}, {u":rx"_s, s45}, {u":ry"_s, 0}});
        b.insert({{u":w"_s, s45}, {u":rx"_s, 0}, {u":ry"_s, s45}});
    }
    if (layout >= 2) {
        columns += u", materials, zone_proxy_uid, use_zone_color"_s;
        values += u", :materials, :zone, :color"_s;
        a.insert({{u":materials"_s, u"[\"wood\"]"_s},
                  {u":zone"_s, zoneUid.toRfc4122()},
                  {u":color"_s, true}});
        // Text that is no JSON in materials, and NULL for the zone: the upgrade has to turn these
        // into an empty list and an item without a proxy.
        b.insert({{u":materials"_s, u"not json"_s}, {u":zone"_s, QVariant()}, {u":color"_s, 0}});
        // The remaining columns are left to the defaults of the layout being written.
        f.run(u"INSERT INTO Materials (name, base_color) VALUES ('wood', '#ff806040')"_s);
    }
    if (layout == 5) {
        columns += u", press_actions"_s;
        values += u", :actions"_s;
        a.insert(u":actions"_s, zoneActionJson);
        b.insert(u":actions"_s, QVariant());
    }
    const QString insert = u"INSERT INTO ViewItems3D (%1) VALUES (%2)"_s.arg(columns, values);
    f.run(insert, a);
    f.run(insert, b);
    // Without this call the version table is not created at all, so the layout has to be
    // recognised from the other tables.
    if (versionRow)
        f.setVersion(layout);
}

} // namespace

class TestView3DItemsMigration : public QObject
{
    Q_OBJECT

private slots:
    void freshFile()
    {
        QTemporaryDir dir;
        Fixture f(dir.path());
        {
            // Constructing the storage creates the tables; it is gone again before they are
            // inspected.
            View3DItemsStorage storage(&f.manager);
        }
        QCOMPARE(f.version(), QVariant(6));
        QCOMPARE(f.columns(u"ViewItems3D"_s), itemColumnsV6);
        QCOMPARE(f.columns(u"Materials"_s), materialColumnsV6);
        QCOMPARE(f.columns(u"Models"_s),
                 (QStringList{u"hash"_s, u"model_type"_s, u"model_blob"_s}));
        QCOMPARE(f.columns(u"Images"_s),
                 (QStringList{u"hash"_s, u"image_type"_s, u"image_blob"_s}));
        QCOMPARE(f.columns(u"Textures"_s),
                 (QStringList{u"name"_s, u"mip_filter"_s, u"generate_mipmaps"_s, u"image_hash"_s}));
        // Foreign keys are enforced again once the upgrade is over.
        View3DItemsStorage storage(&f.manager);
        // No image has the hash x'01', so an enforced foreign key refuses the row. SQLite keeps
        // this setting per connection, which is why the statement goes through the storage's own
        // client and not through the fixture's.
        QVERIFY(!storage.client().exec(
                u"INSERT INTO Textures (name, image_hash) VALUES ('t', x'01')"_s));
    }

    void ladder_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("versionRow");
        // Ten cases: each of the five layouts with its version row and without it.
        for (int layout = 1; layout <= 5; ++layout) {
            QTest::addRow("layout %d", layout) << layout << true;
            QTest::addRow("layout %d without version row", layout) << layout << false;
        }
    }

    // Every older layout ends in the same scene.
    void ladder()
    {
        QFETCH(int, layout);
        QFETCH(bool, versionRow);
        QTemporaryDir dir;
        Fixture f(dir.path());
        writeScene(f, layout, versionRow);
        // The checks below would only report consequences of a scene that was not written
        // properly.
        if (QTest::currentTestFailed())
            return;

        View3DItemsStorage storage(&f.manager);

        QCOMPARE(f.version(), QVariant(6));
        QCOMPARE(f.columns(u"ViewItems3D"_s), itemColumnsV6);
        QCOMPARE(f.columns(u"Materials"_s), materialColumnsV6);

        const QByteArray blob
                = f.row(u"SELECT model_blob FROM Models WHERE hash = :h"_s, {{u":h"_s, meshHash()}})
                          .value(0)
                          .toByteArray();
        // Also catches a mesh that was compressed twice: from layouts 4 and 5, which store it
        // compressed already, a single qUncompress() would then give compressed bytes and not the
        // mesh.
        QCOMPARE(qUncompress(blob), meshBytes());
        if (layout <= 3) // the compression freed pages, and VACUUM gave them back
            QCOMPARE(f.row(u"PRAGMA freelist_count"_s).value(0).toInt(), 0);

        const Model::View3DBundle bundle = storage.loadLightweightBundle();
        QCOMPARE(bundle.items.size(), size_t(2));
        // The order of the loaded items is not relied on. If neither of them is item A, the
        // comparison of a.uid below fails.
        const auto &a = bundle.items[0].uid == itemA ? bundle.items[0] : bundle.items[1];
        const auto &b = bundle.items[0].uid == itemA ? bundle.items[1] : bundle.items[0];
        QCOMPARE(a.uid, itemA);
        QCOMPARE(b.uid, itemB);

        QCOMPARE(a.partUid, partUid);
        QCOMPARE(a.name, u"A"_s);
        // isNull() and not isEmpty(): a name that was NULL must not turn into an empty text.
        QVERIFY(b.name.isNull());
        QCOMPARE(a.x, 1.0);
        QCOMPARE(a.z, 3.0);
        QCOMPARE(a.scaleY, 2.0);
        QCOMPARE(a.opacity, 0.3f);
        QVERIFY(a.locked);
        QCOMPARE(a.modelHash, meshHash());
        // Angles converted through sine and cosine carry rounding errors, so the comparison allows
        // 1e-12. The sign is fixed, though: the negated quaternion stands for the same rotation
        // but would fail here.
        QVERIFY(std::abs(a.rotationW - s45) < 1e-12);
        QVERIFY(std::abs(a.rotationX - s45) < 1e-12);
        QVERIFY(std::abs(a.rotationY) < 1e-12);
        QVERIFY(std::abs(a.rotationZ) < 1e-12);
        QVERIFY(std::abs(b.rotationW - s45) < 1e-12);
        QVERIFY(std::abs(b.rotationX) < 1e-12);
        QVERIFY(std::abs(b.rotationY - s45) < 1e-12);
        QVERIFY(std::abs(b.rotationZ) < 1e-12);

        QVERIFY(b.materials.isEmpty());
        QCOMPARE(b.proxyType, Model::View3DItem::ProxyNone);
        QVERIFY(b.pressActions.empty());
        // Read straight from the table, because loading might turn NULL or invalid text into an
        // empty list by itself. The upgrade must have written "[]" in place of the NULL actions
        // and of "not json".
        const QVariantList rawB = f.row(u"SELECT proxy_type, proxy_uid IS NULL, press_actions,"
                                        " materials FROM ViewItems3D WHERE uid = :u"_s,
                                        {{u":u"_s, itemB.toRfc4122()}});
        QCOMPARE(rawB.value(0).toString(), u""_s);
        QVERIFY(rawB.value(1).toBool());
        QCOMPARE(rawB.value(2).toByteArray(), QByteArray("[]"));
        QCOMPARE(rawB.value(3).toByteArray(), QByteArray("[]"));

        // Layout 1 has no columns for materials or zones, so item A ends up as bare as item B in
        // these respects and the checks further down do not apply.
        if (layout == 1) {
            QVERIFY(a.materials.isEmpty());
            QCOMPARE(a.proxyType, Model::View3DItem::ProxyNone);
            QVERIFY(a.pressActions.empty());
            QVERIFY(bundle.materials.empty());
            return;
        }
        QCOMPARE(a.materials, QStringList{u"wood"_s});
        // The older layouts have only a zone uid and no type, so the type has to follow from that
        // uid being set.
        QCOMPARE(a.proxyType, Model::View3DItem::ProxyZone);
        QCOMPARE(a.proxyUid, zoneUid);
        QVERIFY(a.useProxyColor);
        // From layouts 2 to 4 the action is derived from the zone; from layout 5 it has to come
        // through unchanged. The raw bytes are the same in both cases.
        QCOMPARE(f.row(u"SELECT press_actions FROM ViewItems3D WHERE uid = :u"_s,
                       {{u":u"_s, itemA.toRfc4122()}})
                         .value(0)
                         .toByteArray(),
                 zoneActionJson);

        // Materials of layout 2 take the defaults of the added columns.
        QCOMPARE(bundle.materials.size(), size_t(1));
        const Model::View3DMaterial &wood = bundle.materials.front();
        QCOMPARE(wood.baseColor, u"#ff806040"_s);
        // Only the name and the colour were written for "wood". Roughness 1 is the default of
        // layout 2, while 1.5 for the refraction belongs to a column that layout 2 does not have.
        QCOMPARE(wood.roughness, 1.0);
        QCOMPARE(wood.alphaMode, Model::View3DMaterial::Opaque);
        QCOMPARE(wood.indexOfRefraction, 1.5);
        QCOMPARE(wood.specularAmount, 1.0);
        QVERIFY(wood.normalMap.isEmpty());
    }

    void eulerAngles_data()
    {
        QTest::addColumn<double>("ax");
        QTest::addColumn<double>("ay");
        QTest::addColumn<double>("az");
        // Components are in the order w, x, y, z. In the combined case the product expands to 0.5
        // + 0.5i + 0.5j + 0.5ji, and since ji = -k the last component is -0.5; turning in the
        // opposite order would give +0.5 there.
        QTest::addColumn<QList<double>>("quaternion");
        QTest::addRow("none") << 0.0 << 0.0 << 0.0 << QList<double>{1, 0, 0, 0};
        QTest::addRow("x 90") << 90.0 << 0.0 << 0.0 << QList<double>{s45, s45, 0, 0};
        QTest::addRow("y 90") << 0.0 << 90.0 << 0.0 << QList<double>{s45, 0, s45, 0};
        QTest::addRow("z 90") << 0.0 << 0.0 << 90.0 << QList<double>{s45, 0, 0, s45};
        // z first, then x, then y: (cos45 + j sin45)(cos45 + i sin45).
        QTest::addRow("x 90 y 90") << 90.0 << 90.0 << 0.0 << QList<double>{0.5, 0.5, 0.5, -0.5};
        // The half angle is 90 degrees, so w is its cosine. In floating point that is a tiny
        // number rather than exactly 0, which the tolerance absorbs.
        QTest::addRow("x 180") << 180.0 << 0.0 << 0.0 << QList<double>{0, 1, 0, 0};
    }

    void eulerAngles()
    {
        QFETCH(double, ax);
        QFETCH(double, ay);
        QFETCH(double, az);
        QFETCH(QList<double>, quaternion);
        QTemporaryDir dir;
        Fixture f(dir.path());
        writeLayout1(f);
        // The item below refers to this hash, so the model has to exist before it while foreign
        // keys are enforced.
        f.run(u"INSERT INTO Models VALUES (x'01', 'balsam', x'')"_s);
        f.run(u"INSERT INTO ViewItems3D (uid, part_uid, angle_x, angle_y, angle_z, model_hash)"
              " VALUES (:u, :p, :ax, :ay, :az, x'01')"_s,
              {{u":u"_s, itemA.toRfc4122()},
               {u":p"_s, partUid.toRfc4122()},
               {u":ax"_s, ax},
               {u":ay"_s, ay},
               {u":az"_s, az}});
        // Marks the file as layout 1, so the storage starts from the step that knows angles.
        f.setVersion(1);

        View3DItemsStorage storage(&f.manager);
        const QVariantList rotation = f.row(
                u"SELECT rotation_w, rotation_x, rotation_y, rotation_z FROM ViewItems3D"_s);
        // Checked before the loop, which indexes the list without looking at its size.
        QCOMPARE(rotation.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(rotation[i].toDouble() - quaternion[i]) < 1e-12,
                     qPrintable(u"component %1 is %2"_s.arg(i).arg(rotation[i].toDouble())));
    }

    // An item whose mesh row is gone is carried over instead of blocking every start.
    void orphanItem_data()
    {
        QTest::addColumn<int>("layout");
        // Layout 1 has its angles and its plain mesh still to be converted, while layout 4 already
        // has quaternions and a compressed mesh. The orphans thus meet both a long and a short
        // upgrade.
        QTest::addRow("layout 1") << 1;
        QTest::addRow("layout 4") << 4;
    }

    void orphanItem()
    {
        QFETCH(int, layout);
        QTemporaryDir dir;
        Fixture f(dir.path());
        writeScene(f, layout, true);
        // Must come before the delete: with enforcement on, ON DELETE CASCADE would remove both
        // items along with their model and leave nothing to carry over.
        f.run(u"PRAGMA foreign_keys = OFF"_s);
        f.run(u"DELETE FROM Models"_s);

        View3DItemsStorage storage(&f.manager);
        QCOMPARE(f.version(), QVariant(6));
        QCOMPARE(f.columns(u"ViewItems3D"_s), itemColumnsV6);
        // Both items are still there although no model row matches their hash.
        QCOMPARE(storage.loadLightweightBundle().items.size(), size_t(2));
    }

    void failedStepLeavesFileAlone()
    {
        QTemporaryDir dir;
        Fixture f(dir.path());
        writeLayout1(f);
        f.setVersion(1);
        f.run(u"INSERT INTO Models VALUES (x'01', 'balsam', x'')"_s);
        // Two uids of the wrong length both become the null uid when rebuilt and collide.
        f.run(u"INSERT INTO ViewItems3D (uid, part_uid, model_hash) VALUES (x'01', x'00', x'01')"_s);
        // The two uids differ as stored, so this insert succeeds. The clash on the primary key
        // comes only when the upgrade writes both as the null uid.
        f.run(u"INSERT INTO ViewItems3D (uid, part_uid, model_hash) VALUES (x'02', x'00', x'01')"_s);
        // Taken before the storage is opened, as the reference for an untouched table.
        const QStringList before = f.columns(u"ViewItems3D"_s);

        {
            View3DItemsStorage storage(&f.manager);
        }
        // The version has to stay in step with the tables: if it moved on while they did not, the
        // next start would skip the steps that were undone.
        QCOMPARE(f.version(), QVariant(1));
        QCOMPARE(f.columns(u"ViewItems3D"_s), before);
        // The Images table is absent from layout 1, so finding it here would mean that part of the
        // upgrade was kept after the failure.
        QVERIFY(f.columns(u"Images"_s).isEmpty());
        QCOMPARE(f.row(u"SELECT count(*) FROM ViewItems3D"_s).value(0).toInt(), 2);
        QCOMPARE(f.row(u"SELECT model_blob FROM Models"_s).value(0).toByteArray(), QByteArray(""));
    }

    void newerFileLeftAlone()
    {
        QTemporaryDir dir;
        Fixture f(dir.path());
        // One above the current version 6. The table below has a single column that no known
        // layout has, so an attempt to upgrade or rebuild it would show in the column list.
        f.setVersion(7);
        f.run(u"CREATE TABLE ViewItems3D (future BLOB)"_s);
        {
            View3DItemsStorage storage(&f.manager);
        }
        QCOMPARE(f.version(), QVariant(7));
        QCOMPARE(f.columns(u"ViewItems3D"_s), QStringList{u"future"_s});
        // Tables that are missing are not created either; the storage must not write its own
        // layout into a newer file.
        QVERIFY(f.columns(u"Models"_s).isEmpty());
    }
};

TARVIK_TEST_MAIN(TestView3DItemsMigration)
#include "tst_view3ditemsmigration.moc"
