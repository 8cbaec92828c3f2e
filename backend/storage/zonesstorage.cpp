/*
 * Maps zones to rows of Zones and back, and keeps the pictures they name in ZoneImages under their
 * digests. One column list drives the SELECT, INSERT and UPDATE texts, the bound values and the
 * row reader, so a column is added to that list, to the values array, to the reader and to the
 * table steps together. The constructor brings the tables up to date before other methods run.
 * Methods that change rows after that first ask refusesWrites and leave the database untouched
 * when it holds; the reading methods make no such check.
 */
#include "storage/zonesstorage.h"

#include <QSqlQuery>

#include <cctype>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Bytes in a picture digest; as hexadecimal text it takes twice that, 64 digits.
constexpr qsizetype hashSize = 32;

// Qt binds a null QString as SQL NULL, which a NOT NULL column such as name or image_type refuses;
// an empty, non-null string passes.
QString textColumn(const QString &text)
{
    return text.isNull() ? u""_s : text;
}

// The columns of table Zones in the order of its statements; each binds as ":<column>".
// The key column "uid" comes first.
const QStringList zoneColumns{
        u"uid"_s,
        u"part_uid"_s,
        u"name"_s,
        u"x"_s,
        u"y"_s,
        u"width"_s,
        u"height"_s,
        u"shape"_s,
        u"shape_parameters"_s,
        u"text_shape"_s,
        u"label_x"_s,
        u"label_y"_s,
        u"label_width"_s,
        u"label_height"_s,
        u"info_x"_s,
        u"info_y"_s,
        u"info_width"_s,
        u"info_height"_s,
        u"max_text_size"_s,
        u"faults_x"_s,
        u"faults_y"_s,
        u"image_hash"_s,
};

// Both the statement texts and the binding map take their names from here, so they agree:
// "label_x" gives ":label_x" in each.
QString zonePlaceholder(const QString &column)
{
    return u':' + column;
}

// Built when the program starts, from zoneColumns; it has to stay below that list, since globals
// of one source file are initialised in the order they are defined.
const QString selectZones = u"SELECT %1 FROM Zones"_s.arg(zoneColumns.join(u", "_s));

QString insertZone()
{
    QStringList placeholders;
    for (const QString &column : zoneColumns)
        placeholders << zonePlaceholder(column);
    return u"INSERT INTO Zones (%1) VALUES (%2)"_s.arg(zoneColumns.join(u", "_s),
                                                       placeholders.join(u", "_s));
}

QString updateZone()
{
    QStringList assignments;
    // mid(1) leaves out uid, which is the key and is not rewritten. The WHERE clause still uses
    // :uid, so the full map from bindings fits this statement as well as the INSERT.
    for (const QString &column : zoneColumns.mid(1))
        assignments << u"%1 = %2"_s.arg(column, zonePlaceholder(column));
    return u"UPDATE Zones SET %1 WHERE uid == :uid"_s.arg(assignments.join(u", "_s));
}

QVariantMap bindings(const Model::Zone &zone)
{
    // Values are matched to zoneColumns by position alone. Swapping two entries passes both checks
    // below and stores each value in the other's column, so keep the order identical.
    const QVariant values[] = {
            zone.uid.toRfc4122(),
            zone.partUid.toRfc4122(),
            textColumn(zone.name),
            zone.x,
            zone.y,
            zone.width,
            zone.height,
            Model::zoneShapeToString(zone.shape),
            variantToJson(zone.shapeParams),
            Model::textShapeToString(zone.textShape),
            zone.textLabelGeometry.x(),
            zone.textLabelGeometry.y(),
            zone.textLabelGeometry.width(),
            zone.textLabelGeometry.height(),
            zone.textInfoGeometry.x(),
            zone.textInfoGeometry.y(),
            zone.textInfoGeometry.width(),
            zone.textInfoGeometry.height(),
            zone.maxTextSize,
            zone.faultsPos.x(),
            zone.faultsPos.y(),
            ZonesStorage::imageHashOf(zone),
    };
    // Catches a value added or dropped here at compile time; the assertion after it compares with
    // the column list, but only in builds that keep Q_ASSERT.
    static_assert(std::size(values) == 22);
    Q_ASSERT(qsizetype(std::size(values)) == zoneColumns.size());
    QVariantMap map;
    for (qsizetype i = 0; i < zoneColumns.size(); ++i)
        map.insert(zonePlaceholder(zoneColumns.at(i)), values[i]);
    return map;
}

Model::Zone zoneFromRow(const QSqlQuery &q)
{
    // The position in zoneColumns is also the position in the result, because selectZones lists
    // the columns from the same list.
    const auto value = [&q](const QString &column) {
        return q.value(int(zoneColumns.indexOf(column)));
    };
    // A NULL or non-numeric value reads as 0.
    const auto number = [&value](const QString &column) {
        return value(column).toDouble();
    };
    Model::Zone zone;
    zone.uid = QUuid::fromRfc4122(value(u"uid"_s).toByteArray());
    zone.partUid = QUuid::fromRfc4122(value(u"part_uid"_s).toByteArray());
    zone.name = value(u"name"_s).toString();
    zone.x = number(u"x"_s);
    zone.y = number(u"y"_s);
    zone.width = number(u"width"_s);
    zone.height = number(u"height"_s);
    zone.shape = Model::zoneShapeFromString(value(u"shape"_s).toString());
    zone.shapeParams = jsonToVariant(value(u"shape_parameters"_s).toByteArray()).toMap();
    zone.textShape = Model::textShapeFromString(value(u"text_shape"_s).toString());
    zone.textLabelGeometry = QRectF(number(u"label_x"_s), number(u"label_y"_s),
                                    number(u"label_width"_s), number(u"label_height"_s));
    zone.textInfoGeometry = QRectF(number(u"info_x"_s), number(u"info_y"_s),
                                   number(u"info_width"_s), number(u"info_height"_s));
    zone.maxTextSize = value(u"max_text_size"_s).toInt();
    zone.faultsPos = QPointF(number(u"faults_x"_s), number(u"faults_y"_s));
    if (zone.shape == Model::ZoneShape::Image) {
        // The stored digest is what the picture table is keyed by; a zone that names no
        // valid digest keeps the "hash" it was given.
        const QByteArray hash = value(u"image_hash"_s).toByteArray();
        // The digest overrides the text saved in shape_parameters, so a "hash" given in capitals
        // comes back in lower case, as toHex writes it.
        if (hash.size() == hashSize)
            zone.shapeParams.insert(u"hash"_s, QString::fromLatin1(hash.toHex()));
    }
    return zone;
}

} // namespace

ZonesStorage::ZonesStorage(DbManager *manager)
    : SqlStorageBase(manager, u"Zones"_s, 2)
{
    createOrUpgrade();
}

bool ZonesStorage::createOrUpgrade()
{
    // Makes only the first seven columns, uid to height; the other fifteen come from the step
    // below.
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
        // Rows that exist already take the defaults, and NULL where none is given. INTEGER is only
        // an affinity in SQLite: a label_x of 12.5 is kept as 12.5, not rounded.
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
        // SQLite adds one column per ALTER TABLE and refuses a name the table already has, so this
        // step cannot be repeated over its own result.
        for (const QString &column : columns) {
            if (!m_client.exec(u"ALTER TABLE Zones ADD COLUMN "_s + column))
                return false;
        }
        return true;
    };
    return upgradeTables(create, {addShapesAndPictures});
}

std::vector<Model::Zone> ZonesStorage::load(bool *ok)
{
    std::vector<Model::Zone> zones;
    const bool read = m_client.exec(selectZones, [&zones](QSqlQuery &q) {
        while (q.next())
            zones.push_back(zoneFromRow(q));
    });
    // Rows gathered before a failure are dropped, so that a caller does not take part of the table
    // for the whole.
    if (!read)
        zones.clear();
    if (ok)
        *ok = read;
    return zones;
}

bool ZonesStorage::add(const Model::Zone &zone)
{
    if (refusesWrites())
        return false;
    static const QString statement = insertZone();
    return m_client.exec(statement, bindings(zone));
}

bool ZonesStorage::change(const Model::Zone &zone)
{
    if (refusesWrites())
        return false;
    static const QString statement = updateZone();
    // An UPDATE that matches no row is no error in SQL, so an unknown uid has to be detected by
    // the number of rows affected.
    return execAffectingRows(statement, bindings(zone));
}

bool ZonesStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(u"DELETE FROM Zones WHERE uid == :uid"_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

bool ZonesStorage::clear()
{
    if (refusesWrites())
        return false;
    // Pictures stay in ZoneImages; with no zones left, the next removeUnusedImages drops them all.
    return m_client.exec(u"DELETE FROM Zones"_s);
}

// The digest an image zone names, or a null array (stored as NULL) for other shapes and
// for a "hash" that is not 64 hexadecimal digits: fromHex would skip stray characters
// and name some other picture.
QByteArray ZonesStorage::imageHashOf(const Model::Zone &zone)
{
    if (zone.shape != Model::ZoneShape::Image)
        return {};
    // Characters outside Latin-1 turn into a replacement character, which is no hexadecimal digit,
    // so the loop below rejects them.
    const QByteArray text = zone.shapeParams.value(u"hash"_s).toString().toLatin1();
    if (text.size() != 2 * hashSize)
        return {};
    for (const char c : text) {
        // The cast matters where char is signed: a Latin-1 letter above 127 would be negative, and
        // isxdigit is undefined for that.
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    }
    return QByteArray::fromHex(text);
}

std::optional<Model::ImageItem::Image> ZonesStorage::getImage(const QByteArray &hash)
{
    std::optional<Model::ImageItem::Image> image;
    m_client.exec(u"SELECT image_type, image_blob FROM ZoneImages WHERE hash == :hash"_s,
                  {{u":hash"_s, hash}}, [&image](QSqlQuery &q) {
                      // A failed query and an unknown digest both leave the result empty. The
                      // constructor takes the data first, hence column 1 before column 0.
                      if (q.next())
                          image = Model::ImageItem::Image(q.value(1).toByteArray(),
                                                          q.value(0).toString());
                  });
    return image;
}

bool ZonesStorage::hasImage(const QByteArray &hash)
{
    bool found = false;
    // Selects a constant, so the picture data is not fetched just to learn that the row exists.
    m_client.exec(u"SELECT 1 FROM ZoneImages WHERE hash == :hash"_s, {{u":hash"_s, hash}},
                  [&found](QSqlQuery &q) { found = q.next(); });
    return found;
}

bool ZonesStorage::addImage(const Model::ImageItem::Image &image)
{
    if (refusesWrites())
        return false;
    // OR IGNORE makes a repeated digest succeed without a change. It would also silently skip a
    // row with a NULL image_type, so textColumn is what gets a picture without a format stored.
    return m_client.exec(u"INSERT OR IGNORE INTO ZoneImages (hash, image_type, image_blob) "
                         "VALUES (:hash, :image_type, :image_blob)"_s,
                         {{u":hash"_s, Model::imageHash(image)},
                          {u":image_type"_s, textColumn(image.format)},
                          {u":image_blob"_s, image.data}});
}

// Goes by the stored image_hash alone: a zone changed from an image to another shape has NULL
// written there, which releases its picture.
bool ZonesStorage::removeUnusedImages()
{
    if (refusesWrites())
        return false;
    // Zones of other shapes hold NULL here, and a single NULL in a NOT IN list makes the
    // test unknown for every row, which would keep every picture forever.
    return m_client.exec(u"DELETE FROM ZoneImages WHERE hash NOT IN "
                         "(SELECT DISTINCT image_hash FROM Zones WHERE image_hash IS NOT NULL)"_s);
}

QStringList ZonesStorage::prunedTables()
{
    // Keep in step with the DELETE in removeUnusedImages.
    return {u"ZoneImages"_s};
}
