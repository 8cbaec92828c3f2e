/*
 * Stores picture items in the ImageItems table, one row per uid, together with the file name of
 * the picture. The file name passes the same check on its way in and on its way out; it is written
 * by add and left alone by change. The writing methods ask refusesWrites first and then return
 * false without running a statement. A new item field has to be added to the shared bindings, the
 * table, the INSERT and UPDATE statements and the column numbers in load.
 */
#include "storage/imageitemsstorage.h"
#include "storage/storagelogging.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// The keys must match the placeholders in both add and change. The file name is missing on
// purpose: the UPDATE has no placeholder for it, and add puts it in itself.
QVariantMap bindings(const Model::ImageItem &item)
{
    return {
            {u":uid"_s, item.uid.toRfc4122()},
            {u":part_uid"_s, item.partUid.toRfc4122()},
            {u":name"_s, item.name},
            {u":x"_s, item.x},
            {u":y"_s, item.y},
            {u":width"_s, item.width},
            {u":height"_s, item.height},
            {u":crop_x"_s, item.cropX},
            {u":crop_y"_s, item.cropY},
            {u":crop_width"_s, item.cropWidth},
            {u":crop_height"_s, item.cropHeight},
            {u":opacity"_s, item.opacity},
            {u":on_top"_s, item.onTop},
            {u":locked"_s, item.locked},
    };
}

} // namespace

ImageItemsStorage::ImageItemsStorage(DbManager *manager)
    : SqlStorageBase(manager, u"ImageItems"_s, 1)
{
    createOrUpgrade();
}

bool ImageItemsStorage::createOrUpgrade()
{
    return upgradeTables([this] {
        // With uid as the primary key, adding the same item twice fails on the second insert
        // instead of replacing the first row. part_uid and image_path have no default, so an
        // insert must supply them.
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS ImageItems (   "
                             "uid         BLOB PRIMARY KEY UNIQUE NOT NULL, "
                             "part_uid    BLOB NOT NULL,                    "
                             "name        TEXT,                             "
                             "x           REAL NOT NULL DEFAULT 0,          "
                             "y           REAL NOT NULL DEFAULT 0,          "
                             "width       REAL NOT NULL DEFAULT 100,        "
                             "height      REAL NOT NULL DEFAULT 100,        "
                             "crop_x      REAL NOT NULL DEFAULT 0,          "
                             "crop_y      REAL NOT NULL DEFAULT 0,          "
                             "crop_width  REAL NOT NULL DEFAULT 0,          "
                             "crop_height REAL NOT NULL DEFAULT 0,          "
                             "opacity     REAL NOT NULL DEFAULT 1,          "
                             "on_top      BOOL NOT NULL DEFAULT 0,          "
                             "locked      BOOL NOT NULL DEFAULT 0,          "
                             "image_path  TEXT NOT NULL                   )"_s);
    });
}

// An empty list with *ok true means an empty table; with *ok false it means that the read failed,
// and rows taken before the failure are dropped.
std::vector<ImageItemsStorage::Row> ImageItemsStorage::load(bool *ok)
{
    std::vector<Row> rows;
    const bool read = m_client.exec(
            u"SELECT uid, part_uid, name, x, y, width, height, crop_x, crop_y, crop_width, "
            "crop_height, opacity, on_top, locked, image_path FROM ImageItems"_s,
            [&rows](QSqlQuery &q) {
                while (q.next()) {
                    // The numbers follow the order of the SELECT list, from 0 for uid to 14 for
                    // image_path. A column put in the middle shifts all those after it.
                    Model::ImageItem item(QUuid::fromRfc4122(q.value(0).toByteArray()));
                    item.partUid = QUuid::fromRfc4122(q.value(1).toByteArray());
                    item.name = q.value(2).toString();
                    item.x = q.value(3).toDouble();
                    item.y = q.value(4).toDouble();
                    item.width = q.value(5).toDouble();
                    item.height = q.value(6).toDouble();
                    item.cropX = q.value(7).toDouble();
                    item.cropY = q.value(8).toDouble();
                    item.cropWidth = q.value(9).toDouble();
                    item.cropHeight = q.value(10).toDouble();
                    item.opacity = q.value(11).toDouble();
                    item.onTop = q.value(12).toBool();
                    item.locked = q.value(13).toBool();
                    QString path = q.value(14).toString();
                    if (!Model::isImageFileName(path)) {
                        // A restored archive may hold anything here.
                        qCWarning(lcTarvikStorage).noquote()
                                << u"Image item %1: stored picture file name refused: %2"_s.arg(
                                           item.uid.toString(), path.left(100));
                        // The item itself is kept, with an empty file name, so one bad name does
                        // not cost its position, size and other settings. Callers must be ready
                        // for the empty name.
                        path.clear();
                    }
                    rows.emplace_back(item, path);
                }
            });
    if (!read)
        rows.clear();
    if (ok)
        *ok = read;
    return rows;
}

bool ImageItemsStorage::add(const Model::ImageItem &item, const QString &imagePath)
{
    if (refusesWrites())
        return false;
    // Tested before any SQL runs, so a refused name leaves no row behind. The log shows at most
    // 100 characters of it, which bounds the message for an overlong name.
    if (!Model::isImageFileName(imagePath)) {
        qCWarning(lcTarvikStorage).noquote()
                << u"Image item %1 not stored: picture file name refused: %2"_s.arg(
                           item.uid.toString(), imagePath.left(100));
        return false;
    }
    QVariantMap values = bindings(item);
    values.insert(u":image_path"_s, imagePath);
    return m_client.exec(
            u"INSERT INTO ImageItems (uid, part_uid, name, x, y, width, height, crop_x, crop_y, "
            "crop_width, crop_height, opacity, on_top, locked, image_path) "
            "VALUES (:uid, :part_uid, :name, :x, :y, :width, :height, :crop_x, :crop_y, "
            ":crop_width, :crop_height, :opacity, :on_top, :locked, :image_path)"_s,
            values);
}

bool ImageItemsStorage::change(const Model::ImageItem &item)
{
    if (refusesWrites())
        return false;
    // An UPDATE that matches no row is not an SQL error, so a plain exec could not tell that the
    // item is missing. The uid stands just in the WHERE clause: an item can move to another part,
    // but its uid stays.
    return execAffectingRows(
            u"UPDATE ImageItems SET part_uid = :part_uid, name = :name, x = :x, "
            "y = :y, width = :width, height = :height, crop_x = :crop_x, "
            "crop_y = :crop_y, crop_width = :crop_width, crop_height = :crop_height, "
            "opacity = :opacity, on_top = :on_top, locked = :locked "
            "WHERE uid == :uid"_s,
            bindings(item));
}

bool ImageItemsStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    // As in change, a uid that is not stored has to be told apart from a deletion that took place.
    return execAffectingRows(u"DELETE FROM ImageItems WHERE uid == :uid"_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

bool ImageItemsStorage::clear()
{
    if (refusesWrites())
        return false;
    // A plain exec is enough here: clearing a table that is already empty is no failure.
    return m_client.exec(u"DELETE FROM ImageItems"_s);
}
