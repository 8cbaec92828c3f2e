/*
 * Stores a 3D scene in SQLite as a chain of references: items name a mesh by digest and materials
 * by name, materials name textures, and textures name an image by digest. Construction walks an
 * older file up to the current layout one step at a time, inside one transaction with foreign keys
 * switched off. loadLightweightBundle reads the scene without mesh and image bytes, which loadMesh
 * and loadImage fetch by digest over connections of their own. Writers share m_client and give up
 * early when refusesWrites says so. Removing or changing an item leaves its mesh and materials
 * behind until one of the pruning methods runs.
 */
#include "view3ditemsstorage.h"
#include "storage/storagelogging.h"

#include <QSet>
#include <QSqlQuery>
#include <QtEndian>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Raising this needs a new update step, a new first test in layoutWithoutVersion, and table and
// insert texts of the new layout. The V6 texts must stay as they are for updateV5, whose result
// the next step would start from.
constexpr int TargetVersion = 6;
// The highest zlib level: slowest to write, smallest to keep. addMesh and updateV3 share it.
constexpr int MeshCompression = 9;

// The key is the digest of the mesh before compression, while model_blob holds the qCompress form
// from layout 4 on.
const QString modelsTable = u"CREATE TABLE IF NOT EXISTS Models ("
                            "  hash       BLOB PRIMARY KEY UNIQUE NOT NULL,"
                            "  model_type TEXT NOT NULL,"
                            "  model_blob BLOB)"_s;

const QString imagesTable = u"CREATE TABLE IF NOT EXISTS Images ("
                            "  hash       BLOB PRIMARY KEY UNIQUE NOT NULL,"
                            "  image_type TEXT NOT NULL,"
                            "  image_blob BLOB)"_s;

// The cascade means that deleting an image also deletes the textures made from it, and with
// foreign keys on a texture can be inserted only after its image.
const QString texturesTable
        = u"CREATE TABLE IF NOT EXISTS Textures ("
          "  name             TEXT PRIMARY KEY NOT NULL UNIQUE,"
          "  mip_filter       TEXT NOT NULL DEFAULT 'Linear',"
          "  generate_mipmaps BOOL NOT NULL DEFAULT 1,"
          "  image_hash       BLOB NOT NULL,"
          "  FOREIGN KEY (image_hash) REFERENCES Images (hash) ON DELETE CASCADE)"_s;

// Columns every layout of ViewItems3D starts with.
const QString itemHeadColumns = u"  uid     BLOB PRIMARY KEY UNIQUE NOT NULL,"
                                "  part_uid BLOB NOT NULL,"
                                "  name     TEXT,"
                                "  x        REAL NOT NULL DEFAULT 0,"
                                "  y        REAL NOT NULL DEFAULT 0,"
                                "  z        REAL NOT NULL DEFAULT 0,"
                                "  scale_x  REAL NOT NULL DEFAULT 1,"
                                "  scale_y  REAL NOT NULL DEFAULT 1,"
                                "  scale_z  REAL NOT NULL DEFAULT 1,"_s;

// The defaults 1, 0, 0, 0 are the identity quaternion, so a row that gives no rotation is
// unrotated. Layouts 3 to 6 share these columns.
const QString itemRotationColumns = u"  rotation_w REAL NOT NULL DEFAULT 1,"
                                    "  rotation_x REAL NOT NULL DEFAULT 0,"
                                    "  rotation_y REAL NOT NULL DEFAULT 0,"
                                    "  rotation_z REAL NOT NULL DEFAULT 0,"
                                    "  opacity    REAL NOT NULL DEFAULT 1,"
                                    "  locked     BOOL NOT NULL DEFAULT 0,"_s;

// Carries the closing parenthesis of the CREATE TABLE, and SQLite wants table constraints after
// the columns, so this piece must come last. Deleting a mesh deletes the items that use it while
// foreign keys are on.
const QString itemModelKey
        = u"  FOREIGN KEY (model_hash) REFERENCES Models (hash) ON DELETE CASCADE)"_s;

// Built at start-up from the pieces above, which therefore have to be defined earlier in the same
// source. There is no IF NOT EXISTS: updateV5 has just dropped the old table, and one still
// standing should raise an error rather than pass for layout 6.
const QString itemsTableV6 = u"CREATE TABLE ViewItems3D ("_s + itemHeadColumns + itemRotationColumns
                             + u"  proxy_type      TEXT NOT NULL DEFAULT '',"
                               "  proxy_uid       BLOB,"
                               "  use_proxy_color BOOL NOT NULL DEFAULT 0,"
                               "  materials       TEXT NOT NULL DEFAULT '[]',"
                               "  model_hash      BLOB NOT NULL,"
                               "  press_actions   TEXT,"_s
                             + itemModelKey;

// Used by updateV5 for migrated rows and by add for new ones, so the row maps in updateV5 and
// itemBindings must both supply all 21 placeholders. It has no OR IGNORE: a uid already stored is
// an error.
const QString insertItemV6
        = u"INSERT INTO ViewItems3D (uid, part_uid, name, x, y, z, scale_x, scale_y, scale_z,"
          "  rotation_w, rotation_x, rotation_y, rotation_z, opacity, locked, model_hash, "
          "materials,"
          "  proxy_type, proxy_uid, use_proxy_color, press_actions)"
          " VALUES (:uid, :part_uid, :name, :x, :y, :z, :scale_x, :scale_y, :scale_z,"
          "  :rotation_w, :rotation_x, :rotation_y, :rotation_z, :opacity, :locked, :model_hash,"
          "  :materials, :proxy_type, :proxy_uid, :use_proxy_color, :press_actions)"_s;

// A NULL column gives an empty byte array and so the null uid, which makes this the reverse of
// optionalUidBytes.
QUuid uidFrom(const QVariant &value)
{
    const QByteArray bytes = value.toByteArray();
    return bytes.size() == 16 ? QUuid::fromRfc4122(bytes) : QUuid();
}

// NULL for the null uid, as proxy columns keep "none".
QVariant optionalUidBytes(const QUuid &uid)
{
    // An invalid QVariant is bound as SQL NULL. Writing toRfc4122() of a null uid instead would
    // store 16 zero bytes, which IS NOT NULL tests would count as a proxy.
    return uid.isNull() ? QVariant() : QVariant(uid.toRfc4122());
}

// Keeps "no texture" as NULL, which the pruning statements filter out; reading NULL back with
// toString gives the empty text again.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Opacity is single precision in the record; binding the widened float keeps what is
// read back equal to what was written.
QVariant opacityValue(const QVariant &value)
{
    // For example 0.1 becomes about 0.100000001490116, the same number itemBindings writes for a
    // record whose float opacity is 0.1f.
    return double(value.toFloat());
}

// Gives a flat array of names such as ["steel","glass"]; the Materials pruning statement expands
// exactly this form with json_each.
QByteArray materialsToJson(const QStringList &materials)
{
    return variantToJson(QVariant(materials));
}

// Order and duplicates are kept. If parsing gives no value the list is empty, so the item loads
// without materials.
QStringList materialsFromJson(const QByteArray &json)
{
    QStringList materials;
    for (const QVariant &name : jsonToVariant(json).toList())
        materials.append(name.toString());
    return materials;
}

// The form of one action is left to parametersToVariant and parametersFromVariant; this adds only
// the enclosing array, in the order of the vector.
QByteArray pressActionsToJson(const std::vector<Model::View3DItem::PressAction> &actions)
{
    QVariantList list;
    list.reserve(qsizetype(actions.size()));
    for (const auto &action : actions)
        list.append(Model::View3DItem::parametersToVariant(action));
    return variantToJson(list);
}

// A NULL column reaches this as empty bytes, since press_actions may be NULL.
std::vector<Model::View3DItem::PressAction> pressActionsFromJson(const QByteArray &json)
{
    std::vector<Model::View3DItem::PressAction> actions;
    for (const QVariant &element : jsonToVariant(json).toList())
        actions.push_back(Model::View3DItem::parametersFromVariant(element));
    return actions;
}

QSet<QString> columnsOf(DbManager::Client &client, const QString &table)
{
    QSet<QString> columns;
    client.exec(u"SELECT name FROM pragma_table_info(:table)"_s, {{u":table"_s, table}},
                [&columns](QSqlQuery &query) {
                    while (query.next())
                        columns.insert(query.value(0).toString());
                });
    return columns;
}

// Layouts that were upgraded without their version row being written, or upgraded
// by hand, may hold the column already; adding it again would stop the ladder for good.
bool addColumn(DbManager::Client &client, const QString &table, const QString &column,
               const QString &declaration)
{
    if (columnsOf(client, table).contains(column))
        return true;
    // Identifiers cannot be bound in SQL, so they are spliced into the text; the callers in this
    // file pass fixed names.
    return client.exec(u"ALTER TABLE %1 ADD COLUMN %2 %3"_s.arg(table, column, declaration));
}

// Whether a mesh blob is already in qCompress form of the bytes its key digests.
bool isCompressedMesh(const QByteArray &hash, const QByteArray &blob)
{
    // qCompress puts a 4-byte big-endian length before the zlib stream, whose own header takes 2
    // bytes. Anything shorter than 6 cannot be read below.
    if (blob.size() < 6)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(blob.constData());
    // For a blob starting 00 00 04 00 78 DA this gives 1024. The next two bytes then pass the
    // header test: the low half of 78 is 8, and 0x78DA is 30938, which is 998 times 31.
    const quint32 expected = qFromBigEndian<quint32>(bytes);
    // A zlib stream header, and a claimed size zlib can reach (at most about 1032:1), so
    // that the trial below never allocates on the word of arbitrary bytes.
    const bool zlibHeader = (bytes[4] & 0x0f) == 8 && ((bytes[4] << 8) | bytes[5]) % 31 == 0;
    // A 100-byte blob may claim at most 100 * 1032 + 64 = 103264 bytes. The casts to 64 bits keep
    // the product from overflowing.
    if (!zlibHeader || quint64(expected) > quint64(blob.size()) * 1032 + 64)
        return false;
    // The digest decides. A raw mesh whose first bytes merely look like a compressed one does not
    // inflate to data matching its key, so it is reported as uncompressed and updateV3 compresses
    // it.
    return Model::View3DModel::hash(qUncompress(blob)) == hash;
}

} // namespace

View3DItemsStorage::View3DItemsStorage(DbManager *manager)
    : SqlStorageBase(manager, u"ViewItems3D"_s, TargetVersion)
{
    // Runs before any other method can use m_client, as the loaders and writers name columns of
    // the current layout.
    createOrUpgrade();
}

void View3DItemsStorage::createOrUpgrade()
{
    // Two steps rebuild ViewItems3D. SQLite ignores the foreign-keys pragma inside a
    // transaction, so it is switched off before the upgrade begins: an item whose mesh
    // row is missing must not make every start roll the upgrade back.
    m_client.setForeignKeys(false);

    // Declared outside the block because it is set inside the transaction and used after it has
    // ended.
    bool vacuum = false;
    {
        DbManager::Transaction transaction(m_client);
        const int stored = getVersion();
        // A negative version or one from 6 upwards skips the upgrade, leaving tables and version
        // row alone.
        if (stored >= 0 && stored < TargetVersion) {
            // The columns must be looked at before createTables runs: that creates ViewItems3D in
            // layout 1, and a new file would then look like an old one. For a new file this gives
            // 0, so every step below follows.
            const int from = stored == 0 ? layoutWithoutVersion() : stored;
            if (stored == 0)
                createTables();
            // Each step starts from the columns the one before it left, so the order is fixed. A
            // file at 3 runs updateV3, updateV4 and updateV5; an unversioned file found to be at 6
            // runs none and just gets its version row.
            if (from <= 1)
                updateV1();
            if (from <= 2)
                updateV2();
            if (from <= 3)
                updateV3();
            if (from <= 4)
                updateV4();
            if (from <= 5)
                updateV5();
            setVersion(TargetVersion);
            // True when updateV3 was among the steps, as that is the one that shrinks the meshes.
            vacuum = from <= 3;

            // The check works while enforcement is off and gives one row per violation.
            // ViewItems3D has a single foreign key, so the rows count items. They are logged and
            // kept, not deleted.
            m_client.exec(u"PRAGMA foreign_key_check(ViewItems3D)"_s, [](QSqlQuery &query) {
                int orphans = 0;
                while (query.next())
                    ++orphans;
                if (orphans > 0)
                    qCWarning(lcTarvikStorage).noquote()
                            << u"ViewItems3D keeps %1 item(s) whose model is not "
                               "stored"_s.arg(orphans);
            });
        }
        transaction.finish();
    }

    // From here on the cascades and reference checks on m_client apply again, which add and clear
    // run under.
    m_client.setForeignKeys(true);
    // Gives back the pages freed by compressing the meshes; runs even after a rollback,
    // as it cannot run inside a transaction and changes no content.
    if (vacuum)
        m_client.exec(u"VACUUM"_s);
}

// A file whose tables exist without a version row would otherwise be taken for a new one
// and fail on its first added column at every start; its columns tell its layout.
int View3DItemsStorage::layoutWithoutVersion()
{
    // Tests the newest mark first, because a later layout keeps most columns of the earlier ones.
    // A table with materials and rotation_w but no press_actions is thus 3, although materials
    // alone would say 2.
    const QSet<QString> columns = columnsOf(m_client, u"ViewItems3D"_s);
    if (columns.isEmpty())
        return 0;
    if (columns.contains(u"proxy_type"_s))
        return 6;
    // updateV4 adds this column, so its presence without proxy_type means that updateV5 is the one
    // step left.
    if (columns.contains(u"press_actions"_s))
        return 5;
    // Layouts 3 and 4 differ only in how meshes are held; updateV3 leaves compressed ones.
    if (columns.contains(u"rotation_w"_s))
        return 3;
    // Has to follow the rotation_w test: updateV2 carries materials over into its rebuilt table.
    if (columns.contains(u"materials"_s))
        return 2;
    return 1;
}

// Creates layout 1, with Euler angles and no materials, rather than the current one. A new file
// then goes through the same steps as an old one, so both end with the same tables. Tables already
// there are left alone.
bool View3DItemsStorage::createTables()
{
    return m_client.exec(modelsTable)
           && m_client.exec(u"CREATE TABLE IF NOT EXISTS ViewItems3D ("_s + itemHeadColumns
                            + u"  angle_x    REAL NOT NULL DEFAULT 0,"
                              "  angle_y    REAL NOT NULL DEFAULT 0,"
                              "  angle_z    REAL NOT NULL DEFAULT 0,"
                              "  opacity    REAL NOT NULL DEFAULT 1,"
                              "  locked     BOOL NOT NULL DEFAULT 0,"
                              "  model_hash BLOB NOT NULL,"_s
                            + itemModelKey);
}

// Leads from layout 1 to 2: items gain material names and a zone proxy, and the tables for images,
// textures and materials appear. Each part tolerates being there already, and the && chain stops
// at the first failure.
bool View3DItemsStorage::updateV1()
{
    const QString items = u"ViewItems3D"_s;
    return addColumn(m_client, items, u"materials"_s, u"TEXT NOT NULL DEFAULT '[]'"_s)
           && addColumn(m_client, items, u"zone_proxy_uid"_s, u"BLOB"_s)
           && addColumn(m_client, items, u"use_zone_color"_s, u"BOOL NOT NULL DEFAULT 0"_s)
           && m_client.exec(imagesTable) && m_client.exec(texturesTable)
           && m_client.exec(u"CREATE TABLE IF NOT EXISTS Materials ("
                            "  name       TEXT PRIMARY KEY NOT NULL UNIQUE,"
                            "  base_color TEXT,"
                            "  roughness  REAL NOT NULL DEFAULT 1,"
                            "  cull_mode  TEXT NOT NULL DEFAULT 'NoCulling',"
                            "  alpha_mode TEXT NOT NULL DEFAULT 'Opaque')"_s);
}

// Euler angles (degrees) become a quaternion, rotating about z, then x, then y.
bool View3DItemsStorage::updateV2()
{
    // All rows are held in memory, because the angle columns are replaced by dropping and
    // recreating the table.
    std::vector<QVariantMap> rows;
    const bool read = m_client.exec(
            u"SELECT uid, part_uid, name, x, y, z, scale_x, scale_y, scale_z, angle_x, angle_y,"
            "  angle_z, opacity, locked, model_hash, materials, zone_proxy_uid, use_zone_color"
            " FROM ViewItems3D"_s,
            [&rows](QSqlQuery &query) {
                // Pi / 180, from degrees to radians.
                constexpr double degree = 0.017453292519943295;
                while (query.next()) {
                    // a, b and c are the angles about x, y and z. Quaternions use half angles, and
                    // the terms below are the product y * x * z, which turns about z first. With
                    // angle_y = 90 and the others 0, cb and sb are about 0.7071, giving w = y =
                    // 0.7071 and x = z = 0.
                    const double a = query.value(9).toDouble() * degree;
                    const double b = query.value(10).toDouble() * degree;
                    const double c = query.value(11).toDouble() * degree;
                    const double ca = std::cos(a / 2), sa = std::sin(a / 2);
                    const double cb = std::cos(b / 2), sb = std::sin(b / 2);
                    const double cc = std::cos(c / 2), sc = std::sin(c / 2);
                    const QUuid zone = uidFrom(query.value(16));
                    // The keys are the placeholders of the INSERT below, so a finished row can be
                    // bound without further mapping. The uids are written again as exactly 16
                    // bytes.
                    rows.push_back({
                            {u":uid"_s, uidFrom(query.value(0)).toRfc4122()},
                            {u":part_uid"_s, uidFrom(query.value(1)).toRfc4122()},
                            {u":name"_s, query.value(2)},
                            {u":x"_s, query.value(3).toDouble()},
                            {u":y"_s, query.value(4).toDouble()},
                            {u":z"_s, query.value(5).toDouble()},
                            {u":scale_x"_s, query.value(6).toDouble()},
                            {u":scale_y"_s, query.value(7).toDouble()},
                            {u":scale_z"_s, query.value(8).toDouble()},
                            {u":rotation_w"_s, ca * cb * cc + sa * sb * sc},
                            {u":rotation_x"_s, sa * cb * cc + ca * sb * sc},
                            {u":rotation_y"_s, ca * sb * cc - sa * cb * sc},
                            {u":rotation_z"_s, ca * cb * sc - sa * sb * cc},
                            {u":opacity"_s, opacityValue(query.value(12))},
                            {u":locked"_s, query.value(13).toBool()},
                            {u":model_hash"_s, query.value(14).toByteArray()},
                            {u":materials"_s,
                             materialsToJson(materialsFromJson(query.value(15).toByteArray()))},
                            {u":zone_proxy_uid"_s, optionalUidBytes(zone)},
                            {u":use_zone_color"_s, query.value(17).toBool()},
                    });
                }
            });
    // Leaves before the DROP, as rows would hold only part of the items or none.
    if (!read)
        return false;

    // From the DROP until the last INSERT the items exist only in rows. This depends on the
    // transaction opened in createOrUpgrade and on foreign keys being off, which lets an item
    // without its mesh row be inserted again.
    bool ok = m_client.exec(u"DROP TABLE ViewItems3D"_s)
              && m_client.exec(u"CREATE TABLE ViewItems3D ("_s + itemHeadColumns
                               + itemRotationColumns
                               + u"  zone_proxy_uid BLOB,"
                                 "  use_zone_color BOOL NOT NULL DEFAULT 0,"
                                 "  materials      TEXT NOT NULL DEFAULT '[]',"
                                 "  model_hash     BLOB NOT NULL,"_s
                               + itemModelKey);
    for (const QVariantMap &row : rows) {
        // Once a statement has failed, the remaining rows and columns are skipped and false is
        // returned.
        if (!ok)
            break;
        ok = m_client.exec(
                u"INSERT INTO ViewItems3D (uid, part_uid, name, x, y, z, scale_x, scale_y,"
                "  scale_z, rotation_w, rotation_x, rotation_y, rotation_z, opacity, locked,"
                "  materials, model_hash, zone_proxy_uid, use_zone_color)"
                " VALUES (:uid, :part_uid, :name, :x, :y, :z, :scale_x, :scale_y, :scale_z,"
                "  :rotation_w, :rotation_x, :rotation_y, :rotation_z, :opacity, :locked,"
                "  :materials, :model_hash, :zone_proxy_uid, :use_zone_color)"_s,
                row);
    }

    const QString materials = u"Materials"_s;
    // Numbers are NOT NULL with a default that existing materials take on; map columns may be
    // NULL, meaning no texture. SQLite puts added columns at the end, which does no harm as the
    // queries name their columns.
    const std::pair<QString, QString> added[] = {
            {u"roughness_map"_s, u"TEXT"_s},
            {u"metalness"_s, u"REAL NOT NULL DEFAULT 0"_s},
            {u"metalness_map"_s, u"TEXT"_s},
            {u"index_of_refraction"_s, u"REAL NOT NULL DEFAULT 1.5"_s},
            {u"normal_strength"_s, u"REAL NOT NULL DEFAULT 1"_s},
            {u"normal_map"_s, u"TEXT"_s},
            {u"specular_amount"_s, u"REAL NOT NULL DEFAULT 1"_s},
            {u"specular_tint"_s, u"REAL NOT NULL DEFAULT 0"_s},
            {u"specular_map"_s, u"TEXT"_s},
            {u"clearcoat_amount"_s, u"REAL NOT NULL DEFAULT 0"_s},
            {u"clearcoat_map"_s, u"TEXT"_s},
            {u"clearcoat_roughness_amount"_s, u"REAL NOT NULL DEFAULT 0"_s},
            {u"thickness_factor"_s, u"REAL NOT NULL DEFAULT 0"_s},
            {u"thickness_map"_s, u"TEXT"_s},
    };
    for (const auto &[column, declaration] : added) {
        if (!ok)
            break;
        ok = addColumn(m_client, materials, column, declaration);
    }
    return ok;
}

// Meshes are kept compressed from layout 4 on; the key stays the digest of the file.
bool View3DItemsStorage::updateV3()
{
    // The meshes are gathered first and written once the SELECT is done, so Models is not changed
    // while it is being read. Only the compressed form is held, and only of meshes that need it.
    QHash<QByteArray, QByteArray> compressed;
    // Without this QSqlQuery caches the rows it has passed, which would keep every raw mesh in
    // memory at once.
    m_client.setForwardOnly(true);
    const bool read = m_client.exec(
            u"SELECT hash, model_blob FROM Models"_s, [&compressed](QSqlQuery &query) {
                while (query.next()) {
                    const QByteArray hash = query.value(0).toByteArray();
                    const QByteArray blob = query.value(1).toByteArray();
                    // Makes the step repeatable: compressing a blob twice would leave readers with
                    // compressed bytes after inflating it. A layout 4 file without a version row
                    // is taken for 3 and passes through here with its meshes unchanged.
                    if (!isCompressedMesh(hash, blob))
                        compressed.insert(hash, qCompress(blob, MeshCompression));
                }
            });
    // m_client is shared with later queries, so the setting is undone before the early return.
    m_client.setForwardOnly(false);
    if (!read)
        return false;

    for (auto it = compressed.cbegin(); it != compressed.cend(); ++it) {
        // hash stays as it is, so the model_hash of the items still finds its mesh.
        if (!m_client.exec(u"UPDATE Models SET model_blob = :model_blob WHERE hash = :hash"_s,
                           {{u":model_blob"_s, it.value()}, {u":hash"_s, it.key()}}))
            return false;
    }
    return true;
}

// An item that stood for a zone gets the action that shows that zone's camera.
bool View3DItemsStorage::updateV4()
{
    // Two lists in step: entry n of actions belongs to the item at entry n of uids. Both are
    // filled in the same pass.
    QVariantList uids;
    QVariantList actions;
    m_client.setForwardOnly(true);
    const bool read = m_client.exec(
            u"SELECT uid, zone_proxy_uid FROM ViewItems3D WHERE zone_proxy_uid IS NOT NULL"_s,
            [&](QSqlQuery &query) {
                while (query.next()) {
                    const QUuid uid = uidFrom(query.value(0));
                    // A key that is not 16 bytes long cannot be read as a uid; such an item is
                    // passed over and keeps press_actions NULL.
                    if (uid.isNull())
                        continue;
                    const QUuid zone = uidFrom(query.value(1));
                    // The bytes as stored, so that the WHERE below compares equal.
                    uids.append(query.value(0).toByteArray());
                    // One action named set_camera_by_zone, with a single parameter zone holding
                    // the uid as text in braces, the form QUuid::toString gives by default.
                    actions.append(pressActionsToJson(
                            {{u"set_camera_by_zone"_s, {{u"zone"_s, zone.toString()}}}}));
                }
            });
    m_client.setForwardOnly(false);
    // The column is added after the read and only if that worked. It is also needed when no item
    // stood for a zone, so the test for an empty list has to come later.
    if (!read || !addColumn(m_client, u"ViewItems3D"_s, u"press_actions"_s, u"TEXT"_s))
        return false;
    if (uids.isEmpty())
        return true;
    // The batch runs the statement once per position in the two lists.
    return m_client.execBatch(
            u"UPDATE ViewItems3D SET press_actions = :press_actions WHERE uid == :uid"_s,
            {{u":press_actions"_s, actions}, {u":uid"_s, uids}});
}

// The zone proxy becomes a proxy of any kind.
bool View3DItemsStorage::updateV5()
{
    // Rebuilds the table as updateV2 does, because zone_proxy_uid and use_zone_color give way to
    // the proxy columns. It reads press_actions, so updateV4 must have run.
    std::vector<QVariantMap> rows;
    const bool read = m_client.exec(
            u"SELECT uid, part_uid, name, x, y, z, scale_x, scale_y, scale_z, rotation_w,"
            "  rotation_x, rotation_y, rotation_z, opacity, locked, model_hash, materials,"
            "  zone_proxy_uid, use_zone_color, press_actions FROM ViewItems3D"_s,
            [&rows](QSqlQuery &query) {
                while (query.next()) {
                    // NULL, or bytes that are not a uid, mean no proxy. Otherwise the zone's uid
                    // moves to proxy_uid unchanged, with the type set to ProxyZone.
                    const QUuid zone = uidFrom(query.value(17));
                    const auto proxyType = zone.isNull() ? Model::View3DItem::ProxyNone
                                                         : Model::View3DItem::ProxyZone;
                    // Materials and press actions are parsed and written again, so they end up in
                    // the form add would write.
                    rows.push_back({
                            {u":uid"_s, uidFrom(query.value(0)).toRfc4122()},
                            {u":part_uid"_s, uidFrom(query.value(1)).toRfc4122()},
                            {u":name"_s, query.value(2)},
                            {u":x"_s, query.value(3).toDouble()},
                            {u":y"_s, query.value(4).toDouble()},
                            {u":z"_s, query.value(5).toDouble()},
                            {u":scale_x"_s, query.value(6).toDouble()},
                            {u":scale_y"_s, query.value(7).toDouble()},
                            {u":scale_z"_s, query.value(8).toDouble()},
                            {u":rotation_w"_s, query.value(9).toDouble()},
                            {u":rotation_x"_s, query.value(10).toDouble()},
                            {u":rotation_y"_s, query.value(11).toDouble()},
                            {u":rotation_z"_s, query.value(12).toDouble()},
                            {u":opacity"_s, opacityValue(query.value(13))},
                            {u":locked"_s, query.value(14).toBool()},
                            {u":model_hash"_s, query.value(15).toByteArray()},
                            {u":materials"_s,
                             materialsToJson(materialsFromJson(query.value(16).toByteArray()))},
                            {u":proxy_type"_s, Model::View3DItem::proxyTypeToString(proxyType)},
                            {u":proxy_uid"_s, optionalUidBytes(zone)},
                            {u":use_proxy_color"_s, query.value(18).toBool()},
                            {u":press_actions"_s, pressActionsToJson(pressActionsFromJson(
                                                          query.value(19).toByteArray()))},
                    });
                }
            });
    // As in updateV2, a failed read must not reach the DROP.
    if (!read)
        return false;

    // The items are only in memory until the loop below has put them back, so both belong to the
    // upgrade's transaction.
    bool ok = m_client.exec(u"DROP TABLE ViewItems3D"_s) && m_client.exec(itemsTableV6);
    for (const QVariantMap &row : rows) {
        if (!ok)
            break;
        ok = m_client.exec(insertItemV6, row);
    }
    return ok;
}

// Records -------------------------------------------------------------------------------

namespace {

// Shared by add and change, so a new item column needs an entry here, in insertItemV6 and in the
// UPDATE. The null proxy uid becomes NULL, whereas uid and partUid are written as 16 bytes even
// when null.
QVariantMap itemBindings(const Model::View3DItem &item)
{
    QVariantMap bindings{
            {u":uid"_s, item.uid.toRfc4122()},
            {u":part_uid"_s, item.partUid.toRfc4122()},
            {u":name"_s, item.name},
            {u":x"_s, item.x},
            {u":y"_s, item.y},
            {u":z"_s, item.z},
            {u":scale_x"_s, item.scaleX},
            {u":scale_y"_s, item.scaleY},
            {u":scale_z"_s, item.scaleZ},
            {u":rotation_w"_s, item.rotationW},
            {u":rotation_x"_s, item.rotationX},
            {u":rotation_y"_s, item.rotationY},
            {u":rotation_z"_s, item.rotationZ},
            {u":opacity"_s, double(item.opacity)},
            {u":locked"_s, item.locked},
            {u":proxy_type"_s, Model::View3DItem::proxyTypeToString(item.proxyType)},
            {u":proxy_uid"_s, optionalUidBytes(item.proxyUid)},
            {u":use_proxy_color"_s, item.useProxyColor},
            {u":press_actions"_s, pressActionsToJson(item.pressActions)},
            {u":model_hash"_s, item.modelHash},
            {u":materials"_s, materialsToJson(item.materials)},
    };
    return bindings;
}

} // namespace

// The models and images of the bundle stay empty; items and textures carry the digests by which
// loadMesh and loadImage fetch the bytes.
Model::View3DBundle View3DItemsStorage::loadLightweightBundle(bool *ok)
{
    Model::View3DBundle bundle;
    // The callback goes by position in this list, which is not the column order of the table:
    // model_hash is 15 and materials 16. A name inserted in the middle shifts every index after
    // it.
    bool read = m_client.exec(u"SELECT uid, part_uid, name, x, y, z, scale_x, scale_y, scale_z, rotation_w,"
                  "  rotation_x, rotation_y, rotation_z, opacity, locked, model_hash, materials,"
                  "  proxy_type, proxy_uid, use_proxy_color, press_actions FROM ViewItems3D"_s,
                  [&bundle](QSqlQuery &query) {
                      while (query.next()) {
                          Model::View3DItem item;
                          item.uid = uidFrom(query.value(0));
                          item.partUid = uidFrom(query.value(1));
                          item.name = query.value(2).toString();
                          item.x = query.value(3).toDouble();
                          item.y = query.value(4).toDouble();
                          item.z = query.value(5).toDouble();
                          item.scaleX = query.value(6).toDouble();
                          item.scaleY = query.value(7).toDouble();
                          item.scaleZ = query.value(8).toDouble();
                          item.rotationW = query.value(9).toDouble();
                          item.rotationX = query.value(10).toDouble();
                          item.rotationY = query.value(11).toDouble();
                          item.rotationZ = query.value(12).toDouble();
                          item.opacity = query.value(13).toFloat();
                          item.locked = query.value(14).toBool();
                          item.modelHash = query.value(15).toByteArray();
                          item.materials = materialsFromJson(query.value(16).toByteArray());
                          item.proxyType = Model::View3DItem::proxyTypeFromString(
                                  query.value(17).toString());
                          // NULL comes back as the null uid, the counterpart of optionalUidBytes.
                          item.proxyUid = uidFrom(query.value(18));
                          item.useProxyColor = query.value(19).toBool();
                          item.pressActions = pressActionsFromJson(query.value(20).toByteArray());
                          bundle.items.push_back(std::move(item));
                      }
                  });

    // With read already false the && skips this query and the next, so one failure ends the
    // loading.
    read = read && m_client.exec(u"SELECT name, base_color, roughness, cull_mode, alpha_mode, roughness_map,"
                  "  metalness, metalness_map, index_of_refraction, normal_strength, normal_map,"
                  "  specular_amount, specular_tint, specular_map, clearcoat_amount, clearcoat_map,"
                  "  clearcoat_roughness_amount, thickness_factor, thickness_map FROM Materials"_s,
                  [&bundle](QSqlQuery &query) {
                      using Material = Model::View3DMaterial;
                      while (query.next()) {
                          // The constructor takes its arguments in another order than the SELECT:
                          // roughness_map, at 5, goes in before cull_mode at 3 and alpha_mode at
                          // 4. Keep the numbers tied to the SELECT when changing either.
                          bundle.materials.emplace_back(
                                  query.value(0).toString(), query.value(1).toString(),
                                  query.value(2).toDouble(), query.value(5).toString(),
                                  Material::cullModeFromString(query.value(3).toString()),
                                  Material::alphaModeFromString(query.value(4).toString()),
                                  query.value(6).toDouble(), query.value(7).toString(),
                                  query.value(8).toDouble(), query.value(9).toDouble(),
                                  query.value(10).toString(), query.value(11).toDouble(),
                                  query.value(12).toDouble(), query.value(13).toString(),
                                  query.value(14).toDouble(), query.value(15).toString(),
                                  query.value(16).toDouble(), query.value(17).toDouble(),
                                  query.value(18).toString());
                      }
                  });

    read = read && m_client.exec(u"SELECT name, mip_filter, generate_mipmaps, image_hash FROM Textures"_s,
                  [&bundle](QSqlQuery &query) {
                      while (query.next()) {
                          Model::View3DTexture texture;
                          texture.name = query.value(0).toString();
                          texture.mipFilter = Model::View3DTexture::mipFilterFromString(
                                  query.value(1).toString());
                          texture.generateMipmaps = query.value(2).toBool();
                          texture.imageHash = query.value(3).toByteArray();
                          bundle.textures.push_back(std::move(texture));
                      }
                  });
    // ok tells an empty scene from a failed read, since both return a bundle with no content.
    if (ok)
        *ok = read;
    // Items without their materials or textures are not handed out: it is the whole bundle or an
    // empty one.
    return read ? bundle : Model::View3DBundle();
}

std::optional<QByteArray> View3DItemsStorage::loadMesh(const QByteArray &hash) const
{
    // A connection of its own: mesh requests run beside the controller and its transactions.
    DbManager::Client client = m_manager->open();
    // Stays without a value when no row has this digest or the query fails. A row whose model_blob
    // is NULL gives an empty array instead.
    std::optional<QByteArray> mesh;
    client.exec(u"SELECT model_blob FROM Models WHERE hash == :hash"_s, {{u":hash"_s, hash}},
                [&mesh](QSqlQuery &query) {
                    // Returns the bytes as stored, which from layout 4 on is the qCompress form;
                    // inflating them is left to the caller. The digest matches only the inflated
                    // mesh, not this array.
                    if (query.next())
                        mesh = query.value(0).toByteArray();
                });
    return mesh;
}

std::optional<Model::View3DImage> View3DItemsStorage::loadImage(const QByteArray &hash) const
{
    // Opens its own connection as loadMesh does, so it does not share m_client with a running
    // transaction.
    DbManager::Client client = m_manager->open();
    std::optional<Model::View3DImage> image;
    client.exec(u"SELECT image_blob, image_type FROM Images WHERE hash == :hash"_s,
                {{u":hash"_s, hash}}, [&image](QSqlQuery &query) {
                    // Images are stored without compression, so the data is what addImage was
                    // given. The braces fill data and type in that order, as in the SELECT.
                    if (query.next())
                        image = Model::View3DImage{query.value(0).toByteArray(),
                                                   query.value(1).toString()};
                });
    return image;
}

// Takes the raw mesh. The digest is made before compressing, because items name meshes by it and
// isCompressedMesh checks against it.
bool View3DItemsStorage::addMesh(const QByteArray &mesh)
{
    if (refusesWrites())
        return false;
    // The same mesh twice leaves the first row in place and still counts as success, so callers
    // need not look it up first.
    return m_client.exec(u"INSERT OR IGNORE INTO Models (hash, model_type, model_blob)"
                         " VALUES (:hash, :model_type, :model_blob)"_s,
                         {{u":hash"_s, Model::View3DModel::hash(mesh)},
                          {u":model_type"_s, u"balsam"_s},
                          {u":model_blob"_s, qCompress(mesh, MeshCompression)}});
}

bool View3DItemsStorage::addImage(const Model::View3DImage &image)
{
    if (refusesWrites())
        return false;
    // Equal bytes have an equal key, so a second image with the same data is ignored even if its
    // type differs; the stored type stays.
    return m_client.exec(u"INSERT OR IGNORE INTO Images (hash, image_type, image_blob)"
                         " VALUES (:hash, :image_type, :image_blob)"_s,
                         {{u":hash"_s, Model::View3DImage::hash(image.data)},
                          {u":image_type"_s, image.type},
                          {u":image_blob"_s, image.data}});
}

// Stores things before what refers to them: images before textures, and meshes before items,
// because both links are foreign keys. OR IGNORE does not excuse a missing parent row in SQLite.
// Results of the single statements are not looked at here; what is returned is the outcome of
// finish.
bool View3DItemsStorage::add(const Model::View3DBundle &bundle)
{
    if (refusesWrites())
        return false;
    DbManager::Transaction transaction(m_client);
    for (const Model::View3DModel &model : bundle.models)
        addMesh(model.data);
    for (const Model::View3DImage &image : bundle.images)
        addImage(image);

    // Textures are keyed by name, so one already stored wins: adding "wood" with another image
    // leaves the old "wood" in use, also for the new materials.
    for (const Model::View3DTexture &texture : bundle.textures) {
        m_client.exec(
                u"INSERT OR IGNORE INTO Textures (name, mip_filter, generate_mipmaps,"
                "  image_hash) VALUES (:name, :mip_filter, :generate_mipmaps, :image_hash)"_s,
                {{u":name"_s, texture.name},
                 {u":mip_filter"_s, Model::View3DTexture::mipFilterToString(texture.mipFilter)},
                 {u":generate_mipmaps"_s, texture.generateMipmaps},
                 {u":image_hash"_s, texture.imageHash}});
    }

    // Names decide here too: a stored material is kept and the incoming one of that name dropped.
    for (const Model::View3DMaterial &material : bundle.materials) {
        using Material = Model::View3DMaterial;
        m_client.exec(
                u"INSERT OR IGNORE INTO Materials (name, base_color, roughness, cull_mode,"
                "  alpha_mode, roughness_map, metalness, metalness_map, index_of_refraction,"
                "  normal_strength, normal_map, specular_amount, specular_tint, specular_map,"
                "  clearcoat_amount, clearcoat_map, clearcoat_roughness_amount, thickness_factor,"
                "  thickness_map)"
                " VALUES (:name, :base_color, :roughness, :cull_mode, :alpha_mode,"
                "  :roughness_map, :metalness, :metalness_map, :index_of_refraction,"
                "  :normal_strength, :normal_map, :specular_amount, :specular_tint,"
                "  :specular_map, :clearcoat_amount, :clearcoat_map,"
                "  :clearcoat_roughness_amount, :thickness_factor, :thickness_map)"_s,
                {{u":name"_s, material.name},
                 {u":base_color"_s, material.baseColor},
                 {u":roughness"_s, material.roughness},
                 {u":cull_mode"_s, Material::cullModeToString(material.cullMode)},
                 {u":alpha_mode"_s, Material::alphaModeToString(material.alphaMode)},
                 {u":roughness_map"_s, textOrNull(material.roughnessMap)},
                 {u":metalness"_s, material.metalness},
                 {u":metalness_map"_s, textOrNull(material.metalnessMap)},
                 {u":index_of_refraction"_s, material.indexOfRefraction},
                 {u":normal_strength"_s, material.normalStrength},
                 {u":normal_map"_s, textOrNull(material.normalMap)},
                 {u":specular_amount"_s, material.specularAmount},
                 {u":specular_tint"_s, material.specularTint},
                 {u":specular_map"_s, textOrNull(material.specularMap)},
                 {u":clearcoat_amount"_s, material.clearcoatAmount},
                 {u":clearcoat_map"_s, textOrNull(material.clearcoatMap)},
                 {u":clearcoat_roughness_amount"_s, material.clearcoatRoughnessAmount},
                 {u":thickness_factor"_s, material.thicknessFactor},
                 {u":thickness_map"_s, textOrNull(material.thicknessMap)}});
    }

    // Last, as items need their mesh row. Unlike the tables above, an item whose uid is already
    // stored is an error, not a repeat to be ignored.
    for (const Model::View3DItem &item : bundle.items)
        m_client.exec(insertItemV6, itemBindings(item));
    return transaction.finish();
}

// Replaces every column but uid, so the caller passes a complete item and not just the changed
// fields. A new modelHash must already be in Models while foreign keys are on.
bool View3DItemsStorage::change(const Model::View3DItem &item)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(
            u"UPDATE ViewItems3D SET part_uid = :part_uid, name = :name, x = :x, y = :y, z = :z,"
            "  scale_x = :scale_x, scale_y = :scale_y, scale_z = :scale_z,"
            "  rotation_w = :rotation_w, rotation_x = :rotation_x, rotation_y = :rotation_y,"
            "  rotation_z = :rotation_z, opacity = :opacity, locked = :locked,"
            "  model_hash = :model_hash, materials = :materials,"
            "  proxy_type = :proxy_type, proxy_uid = :proxy_uid,"
            "  use_proxy_color = :use_proxy_color, press_actions = :press_actions"
            " WHERE uid == :uid"_s,
            itemBindings(item));
}

// Only the uid of the item is used. Its mesh and materials stay, as other items may share them.
bool View3DItemsStorage::remove(const Model::View3DItem &item)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(u"DELETE FROM ViewItems3D WHERE uid == :uid"_s,
                             {{u":uid"_s, item.uid.toRfc4122()}});
}

// The cascades would remove items with their models and textures with their images, but each table
// is still emptied by name, which also reaches rows whose parent is missing.
bool View3DItemsStorage::clear()
{
    if (refusesWrites())
        return false;
    bool ok = true;
    for (const QString &table :
         {u"Models"_s, u"ViewItems3D"_s, u"Images"_s, u"Textures"_s, u"Materials"_s}) {
        // Goes on after a failure to clear as much as it can, so false may mean a partly emptied
        // scene.
        if (!m_client.exec(u"DELETE FROM %1"_s.arg(table)))
            ok = false;
    }
    return ok;
}

namespace {

// One clean-up: the table it empties of unused rows and the DELETE that does so.
struct Prune
{
    // Only reported by prunedTables; the statement has the name written out, so the two have to
    // agree.
    QString table;
    QString statement;
    // Meshes and images: an import stores them before its items name them.
    bool blob;
};

// In the order they run: a row is dropped only once what names it is gone. The material
// lists are bound as bytes, which newer SQLite reads as its binary JSON form, and one
// malformed list would fail the whole statement: each list is read as text, and only when
// it is valid JSON. A NULL in a NOT IN list would keep every row.
const std::vector<Prune> &prunes()
{
    // Removing the last item that uses a material lets the first statement drop that material, the
    // second its textures and the fourth their images, all in one pass. In another order the
    // textures would still be named and stay until the next run. A base_color beginning with # is
    // a colour and not a texture name, hence the NOT LIKE.
    static const std::vector<Prune> table{
            {u"Materials"_s,
             u"DELETE FROM Materials WHERE name NOT IN"
             " (SELECT list.value FROM ViewItems3D,"
             "    json_each(CASE WHEN json_valid(CAST(ViewItems3D.materials AS TEXT))"
             "              THEN CAST(ViewItems3D.materials AS TEXT) ELSE '[]' END) AS list"
             "  WHERE list.value IS NOT NULL)"_s,
             false},
            {u"Textures"_s,
             u"DELETE FROM Textures WHERE name NOT IN ("
             " SELECT base_color FROM Materials"
             "   WHERE base_color IS NOT NULL AND base_color NOT LIKE '#%'"
             " UNION SELECT roughness_map FROM Materials WHERE roughness_map IS NOT NULL"
             " UNION SELECT metalness_map FROM Materials WHERE metalness_map IS NOT NULL"
             " UNION SELECT normal_map FROM Materials WHERE normal_map IS NOT NULL"
             " UNION SELECT specular_map FROM Materials WHERE specular_map IS NOT NULL"
             " UNION SELECT clearcoat_map FROM Materials WHERE clearcoat_map IS NOT NULL"
             " UNION SELECT thickness_map FROM Materials WHERE thickness_map IS NOT NULL)"_s,
             false},
            {u"Models"_s,
             u"DELETE FROM Models WHERE hash NOT IN"
             " (SELECT model_hash FROM ViewItems3D WHERE model_hash IS NOT NULL)"_s,
             true},
            {u"Images"_s,
             u"DELETE FROM Images WHERE hash NOT IN"
             " (SELECT image_hash FROM Textures WHERE image_hash IS NOT NULL)"_s,
             true},
    };
    return table;
}

} // namespace

// Taken from the same list prune walks, so the names and their order cannot drift from what is
// run: Materials, Textures, Models, Images.
QStringList View3DItemsStorage::prunedTables()
{
    QStringList tables;
    for (const Prune &prune : prunes())
        tables.append(prune.table);
    return tables;
}

// The first flag covers Materials and Textures, the second Models and Images. Whatever the choice,
// the order of the list is kept.
bool View3DItemsStorage::prune(bool materials, bool blobs)
{
    if (refusesWrites())
        return false;
    DbManager::Transaction transaction(m_client);
    for (const Prune &prune : prunes()) {
        // The marker on the entry picks which flag applies to it.
        if (prune.blob ? blobs : materials)
            m_client.exec(prune.statement);
    }
    return transaction.finish();
}

bool View3DItemsStorage::removeUnreferenced()
{
    // Also drops meshes and images stored by addMesh or addImage that no item or texture names
    // yet, so it must not run between storing them and adding the items.
    return prune(true, true);
}

bool View3DItemsStorage::removeUnusedMaterials()
{
    // Meshes and images stay, including the images of textures dropped here, until the blobs are
    // pruned as well.
    return prune(true, false);
}

bool View3DItemsStorage::removeUnusedBlobs()
{
    // An image is kept while any texture row names it, even a texture no material uses. Such
    // images go only after the unused materials and textures have been removed. Meshes waiting for
    // their items would be deleted, as in removeUnreferenced.
    return prune(false, true);
}
