#include "storage/zonesstorage.h"

#include <QSqlQuery>

#include <cctype>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype hashSize = 32;

QString textColumn(const QString &text)
{
    return text.isNull() ? u""_s : text;
}

// The digest an image zone names, or a null array (stored as NULL) for other shapes and
// for a "hash" that is not 64 hexadecimal digits: fromHex would skip stray characters
// and name some other picture.
QByteArray imageHashOf(const Model::Zone &zone)
{
    if (zone.shape != Model::ZoneShape::Image)
        return {};
    const QByteArray text = zone.shapeParams.value(u"hash"_s).toString().toLatin1();
    if (text.size() != 2 * hashSize)
        return {};
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(text);
}

QVariantMap bindings(const Model::Zone &zone)
{
    return {
            {u":uid"_s, zone.uid.toRfc4122()},
            {u":part_uid"_s, zone.partUid.toRfc4122()},
            {u":name"_s, textColumn(zone.name)},
            {u":x"_s, zone.x},
            {u":y"_s, zone.y},
            {u":width"_s, zone.width},
            {u":height"_s, zone.height},
            {u":shape"_s, Model::zoneShapeToString(zone.shape)},
            {u":shape_parameters"_s, variantToJson(zone.shapeParams)},
            {u":text_shape"_s, Model::textShapeToString(zone.textShape)},
            {u":label_x"_s, zone.textLabelGeometry.x()},
            {u":label_y"_s, zone.textLabelGeometry.y()},
            {u":label_width"_s, zone.textLabelGeometry.width()},
            {u":label_height"_s, zone.textLabelGeometry.height()},
            {u":info_x"_s, zone.textInfoGeometry.x()},
            {u":info_y"_s, zone.textInfoGeometry.y()},
            {u":info_width"_s, zone.textInfoGeometry.width()},
            {u":info_height"_s, zone.textInfoGeometry.height()},
            {u":max_text_size"_s, zone.maxTextSize},
            {u":faults_x"_s, zone.faultsPos.x()},
            {u":faults_y"_s, zone.faultsPos.y()},
            {u":image_hash"_s, imageHashOf(zone)},
    };
}

} // namespace

ZonesStorage::ZonesStorage(DbManager *manager)
    : SqlStorageBase(manager, u"Zones"_s, 2)
{
    createOrUpgrade();
}

bool ZonesStorage::createOrUpgrade()
{
    const auto create = [this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS Zones (             "
                             "uid      BLOB PRIMARY KEY UNIQUE NOT NULL,      "
                             "part_uid BLOB NOT NULL,                         "
                             "name     TEXT NOT NULL,                         "
                             "x        REAL NOT NULL DEFAULT 0,               "
                             "y        REAL NOT NULL DEFAULT 0,               "
                             "width    REAL NOT NULL DEFAULT 100,             "
                             "height   REAL NOT NULL DEFAULT 100            )"_s);
    };
    const auto addShapesAndPictures = [this] {
        if (!m_client.exec(u"CREATE TABLE IF NOT EXISTS ZoneImages (     "
                           "hash       BLOB PRIMARY KEY UNIQUE NOT NULL, "
                           "image_type TEXT NOT NULL,                    "
                           "image_blob BLOB                            )"_s))
            return false;
        const QString columns[] = {
                u"shape TEXT"_s,
                u"shape_parameters TEXT"_s,
                u"text_shape TEXT"_s,
                u"label_x INTEGER DEFAULT 0"_s,
                u"label_y INTEGER DEFAULT 32"_s,
                u"label_width INTEGER DEFAULT 64"_s,
                u"label_height INTEGER DEFAULT 32"_s,
                u"info_x INTEGER DEFAULT 32"_s,
                u"info_y INTEGER DEFAULT 0"_s,
                u"info_width INTEGER DEFAULT 32"_s,
                u"info_height INTEGER DEFAULT 32"_s,
                u"max_text_size INTEGER DEFAULT 14"_s,
                u"faults_x INTEGER DEFAULT 0"_s,
                u"faults_y INTEGER DEFAULT 0"_s,
                u"image_hash BLOB"_s,
        };
        for (const QString &column : columns) {
            if (!m_client.exec(u"ALTER TABLE Zones ADD COLUMN "_s + column))
                return false;
        }
        return true;
    };
    return upgradeTables(create, {addShapesAndPictures});
}

std::vector<Model::Zone> ZonesStorage::load()
{
    std::vector<Model::Zone> zones;
    const bool read = m_client.exec(
            u"SELECT uid, part_uid, name, x, y, width, height, shape, shape_parameters, "
            "text_shape, label_x, label_y, label_width, label_height, info_x, info_y, "
            "info_width, info_height, max_text_size, faults_x, faults_y, image_hash "
            "FROM Zones"_s,
            [&zones](QSqlQuery &q) {
                while (q.next()) {
                    Model::Zone zone;
                    zone.uid = QUuid::fromRfc4122(q.value(0).toByteArray());
                    zone.partUid = QUuid::fromRfc4122(q.value(1).toByteArray());
                    zone.name = q.value(2).toString();
                    zone.x = q.value(3).toDouble();
                    zone.y = q.value(4).toDouble();
                    zone.width = q.value(5).toDouble();
                    zone.height = q.value(6).toDouble();
                    zone.shape = Model::zoneShapeFromString(q.value(7).toString());
                    zone.shapeParams = jsonToVariant(q.value(8).toByteArray()).toMap();
                    zone.textShape = Model::textShapeFromString(q.value(9).toString());
                    zone.textLabelGeometry = QRectF(q.value(10).toDouble(), q.value(11).toDouble(),
                                                    q.value(12).toDouble(), q.value(13).toDouble());
                    zone.textInfoGeometry = QRectF(q.value(14).toDouble(), q.value(15).toDouble(),
                                                   q.value(16).toDouble(), q.value(17).toDouble());
                    zone.maxTextSize = q.value(18).toInt();
                    zone.faultsPos = QPointF(q.value(19).toDouble(), q.value(20).toDouble());
                    if (zone.shape == Model::ZoneShape::Image) {
                        // The stored digest is what the picture table is keyed by; a zone
                        // that names no valid digest keeps the "hash" it was given.
                        const QByteArray hash = q.value(21).toByteArray();
                        if (hash.size() == hashSize)
                            zone.shapeParams.insert(u"hash"_s, QString::fromLatin1(hash.toHex()));
                    }
                    zones.push_back(zone);
                }
            });
    if (!read)
        zones.clear();
    return zones;
}

bool ZonesStorage::add(const Model::Zone &zone)
{
    return m_client.exec(
            u"INSERT INTO Zones (uid, part_uid, name, x, y, width, height, shape, "
            "shape_parameters, text_shape, label_x, label_y, label_width, label_height, info_x, "
            "info_y, info_width, info_height, max_text_size, faults_x, faults_y, image_hash) "
            "VALUES (:uid, :part_uid, :name, :x, :y, :width, :height, :shape, :shape_parameters, "
            ":text_shape, :label_x, :label_y, :label_width, :label_height, :info_x, :info_y, "
            ":info_width, :info_height, :max_text_size, :faults_x, :faults_y, :image_hash)"_s,
            bindings(zone));
}

bool ZonesStorage::change(const Model::Zone &zone)
{
    DbManager::Transaction transaction(m_client);
    m_client.exec(u"UPDATE Zones SET part_uid = :part_uid, name = :name, x = :x, y = :y, "
                  "width = :width, height = :height, shape = :shape, "
                  "shape_parameters = :shape_parameters, text_shape = :text_shape, "
                  "label_x = :label_x, label_y = :label_y, label_width = :label_width, "
                  "label_height = :label_height, info_x = :info_x, info_y = :info_y, "
                  "info_width = :info_width, info_height = :info_height, "
                  "max_text_size = :max_text_size, faults_x = :faults_x, faults_y = :faults_y, "
                  "image_hash = :image_hash WHERE uid == :uid"_s,
                  bindings(zone));
    removeUnusedImages();
    return transaction.finish();
}

bool ZonesStorage::remove(const QUuid &uid)
{
    DbManager::Transaction transaction(m_client);
    m_client.exec(u"DELETE FROM Zones WHERE uid == :uid"_s, {{u":uid"_s, uid.toRfc4122()}});
    removeUnusedImages();
    return transaction.finish();
}

bool ZonesStorage::clear()
{
    return m_client.exec(u"DELETE FROM Zones"_s);
}

std::optional<Model::ImageItem::Image> ZonesStorage::getImage(const QByteArray &hash)
{
    std::optional<Model::ImageItem::Image> image;
    m_client.exec(u"SELECT image_type, image_blob FROM ZoneImages WHERE hash == :hash"_s,
                  {{u":hash"_s, hash}}, [&image](QSqlQuery &q) {
                      if (q.next())
                          image = Model::ImageItem::Image(q.value(1).toByteArray(),
                                                          q.value(0).toString());
                  });
    return image;
}

bool ZonesStorage::addImage(const Model::ImageItem::Image &image)
{
    return m_client.exec(u"INSERT OR IGNORE INTO ZoneImages (hash, image_type, image_blob) "
                         "VALUES (:hash, :image_type, :image_blob)"_s,
                         {{u":hash"_s, Model::imageHash(image)},
                          {u":image_type"_s, textColumn(image.format)},
                          {u":image_blob"_s, image.data}});
}

bool ZonesStorage::removeUnusedImages()
{
    // Zones of other shapes hold NULL here, and a single NULL in a NOT IN list makes the
    // test unknown for every row, which would keep every picture forever.
    return m_client.exec(u"DELETE FROM ZoneImages WHERE hash NOT IN "
                         "(SELECT DISTINCT image_hash FROM Zones WHERE image_hash IS NOT NULL)"_s);
}
