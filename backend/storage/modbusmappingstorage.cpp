/*
 * Stores the whole Modbus map: one status row, one row per item with its register address, and the
 * item's target in a table for its kind. An item's place in the list serves as the id that links
 * its two rows, so save() writes it and load() sorts by it to restore the order across the three
 * kinds. Both work on the complete map inside one transaction; there is no way to change a single
 * item. The constructor sets up the tables and views first.
 */
#include "storage/modbusmappingstorage.h"
#include "storage/storagelogging.h"

#include <QSqlQuery>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using Model::ModbusMapping;
using MapItem = ModbusMapping::MapItem;

namespace {

constexpr int storageVersion = 1;

QUuid uidFromColumn(const QVariant &value)
{
    return QUuid::fromRfc4122(value.toByteArray());
}

// Keeps the low 16 bits. A NULL address, which the LEFT JOINs of load give for a target without
// its ModbusMapping row, becomes 0.
quint16 addressFromColumn(const QVariant &value)
{
    return quint16(value.toULongLong());
}

// Why a mapping cannot be stored whole; empty when it can. A property item without
// a name would fail the NOT NULL column half-way through a save, and an item whose
// target is not of its kind would be stored under the wrong table.
QString unstorableReason(const ModbusMapping &mapping)
{
    // Everything is checked before save touches the database, so a refused map leaves the stored
    // one as it was. A map without items passes.
    for (std::size_t i = 0; i < mapping.items.size(); ++i) {
        const MapItem &item = mapping.items[i];
        // Compares the enum value with the index of the variant's alternative, so the enumerators
        // and the alternatives must be kept in the same order. save picks the table by the
        // alternative, not by the type.
        if (int(item.type) != int(item.item.index()))
            return u"item %1 holds a target of another kind than its type %2"_s.arg(i).arg(
                    int(item.type));
        if (const auto *property = std::get_if<ModbusMapping::PropertyItem>(&item.item)) {
            // Stricter than the column, which would take an empty text: isEmpty() holds for null
            // and for empty names.
            if (property->property.isEmpty())
                return u"property item %1 has no property name"_s.arg(i);
        }
    }
    return {};
}

} // namespace

ModbusMappingStorage::ModbusMappingStorage(DbManager *manager)
    : SqlStorageBase(manager, u"ModbusMapping"_s, storageVersion)
{
    createOrUpgrade();
}

bool ModbusMappingStorage::createOrUpgrade()
{
    return upgradeTables([this] {
        // The status table needs only the row with id 1. In each target table mapping_id is
        // UNIQUE, so a list position has at most one target of a kind. ModbusMapping comes before
        // the tables that refer to it, and the views come last, after the tables they select from.
        // IF NOT EXISTS lets a repeated run pass over what is already there.
        const QString statements[] = {
                u"CREATE TABLE IF NOT EXISTS ModbusMappingStatus ("
                "  id           INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                "  enabled      BOOLEAN NOT NULL DEFAULT 0,"
                "  port         INTEGER NOT NULL DEFAULT 502,"
                "  bind_address TEXT    NOT NULL DEFAULT '0.0.0.0',"
                "  device_id    INTEGER NOT NULL DEFAULT 0);"_s,
                u"CREATE TABLE IF NOT EXISTS ModbusMapping ("
                "  id      INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                "  address INTEGER NOT NULL);"_s,
                u"CREATE TABLE IF NOT EXISTS ModbusMappingZone ("
                "  id         INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                "  uid        BLOB    NOT NULL,"
                "  mapping_id INTEGER NOT NULL UNIQUE,"
                "  FOREIGN KEY (mapping_id) REFERENCES ModbusMapping (id) ON DELETE CASCADE);"_s,
                u"CREATE TABLE IF NOT EXISTS ModbusMappingDeviceProperty ("
                "  id          INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                "  uid         BLOB    NOT NULL,"
                "  property    TEXT    NOT NULL,"
                "  number_cast TEXT    NOT NULL DEFAULT '',"
                "  multiplier  REAL    NOT NULL DEFAULT 1,"
                "  array_index INTEGER NOT NULL DEFAULT 0,"
                "  mapping_id  INTEGER NOT NULL UNIQUE,"
                "  FOREIGN KEY (mapping_id) REFERENCES ModbusMapping (id) ON DELETE CASCADE);"_s,
                u"CREATE TABLE IF NOT EXISTS ModbusMappingButton ("
                "  id         INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                "  uid        BLOB    NOT NULL,"
                "  mapping_id INTEGER NOT NULL UNIQUE,"
                "  FOREIGN KEY (mapping_id) REFERENCES ModbusMapping (id) ON DELETE CASCADE);"_s,
                u"CREATE VIEW IF NOT EXISTS ModbusMappingZoneView AS"
                "  SELECT `address`, `uid` FROM `ModbusMappingZone` AS MZ"
                "  LEFT JOIN `ModbusMapping` AS M ON M.id == MZ.mapping_id;"_s,
                u"CREATE VIEW IF NOT EXISTS ModbusMappingDeviceView AS"
                "  SELECT `address`, `uid`, `property`, `number_cast`, `multiplier`, `array_index`"
                "  FROM `ModbusMappingDeviceProperty` AS MD"
                "  LEFT JOIN `ModbusMapping` AS M ON M.id == MD.mapping_id;"_s,
                u"CREATE VIEW IF NOT EXISTS ModbusMappingButtonView AS"
                "  SELECT `address`, `uid` FROM `ModbusMappingButton` AS MB"
                "  LEFT JOIN `ModbusMapping` AS M ON M.id == MB.mapping_id;"_s,
        };
        // Stops at the first failure and reports it, so a later statement does not run without the
        // tables it builds on.
        for (const QString &statement : statements) {
            if (!m_client.exec(statement))
                return false;
        }
        return true;
    });
}

ModbusMapping ModbusMappingStorage::load(bool *ok)
{
    // Set to false at once, so that the early return below needs no further step to report
    // failure.
    if (ok)
        *ok = false;
    ModbusMapping mapping;
    // One transaction spans the four SELECTs, so that a save running between them cannot mix the
    // status or targets of one map with those of another.
    DbManager::Transaction transaction(m_client, DbManager::Transaction::ReadOnly);

    bool read = m_client.exec(u"SELECT enabled, port, bind_address, device_id"
                  "  FROM ModbusMappingStatus WHERE id == 1"_s,
                  [&mapping](QSqlQuery &query) {
                      // No status row, as in a database where nothing was saved yet, is not a
                      // failure: the mapping keeps the model's defaults and the load goes on.
                      if (!query.next())
                          return;
                      mapping.enabled = query.value(0).toBool();
                      mapping.port = quint16(query.value(1).toULongLong());
                      mapping.bindAddress = query.value(2).toString();
                      mapping.deviceId = quint8(query.value(3).toULongLong());
                  });

    // Each kind lives in its own table; the position of an item in the user's list
    // is its mapping_id, so the three kinds are merged back by it. The views give
    // no position, which would return the items grouped by kind.
    std::vector<std::pair<qint64, MapItem>> items;

    // Once a read has failed, the && skips the remaining queries, and the result is thrown away as
    // a whole at the end.
    read = read && m_client.exec(u"SELECT MZ.mapping_id, M.address, MZ.uid FROM ModbusMappingZone AS MZ"
                  "  LEFT JOIN ModbusMapping AS M ON M.id == MZ.mapping_id"_s,
                  [&items](QSqlQuery &query) {
                      while (query.next()) {
                          items.emplace_back(
                                  query.value(0).toLongLong(),
                                  MapItem(addressFromColumn(query.value(1)),
                                          ModbusMapping::ZoneItem(uidFromColumn(query.value(2)))));
                      }
                  });

    read = read && m_client.exec(u"SELECT MD.mapping_id, M.address, MD.uid, MD.property, MD.number_cast,"
                  "       MD.multiplier, MD.array_index"
                  "  FROM ModbusMappingDeviceProperty AS MD"
                  "  LEFT JOIN ModbusMapping AS M ON M.id == MD.mapping_id"_s,
                  [&items](QSqlQuery &query) {
                      while (query.next()) {
                          // Only this kind has more than a uid. The conversion is put together
                          // from the cast's text and the multiplier, so castFromString must
                          // understand each text that castToString wrote in save.
                          ModbusMapping::PropertyItem property;
                          property.uid = uidFromColumn(query.value(2));
                          property.property = query.value(3).toString();
                          property.conversion
                                  = {ModbusMapping::castFromString(query.value(4).toString()),
                                     query.value(5).toDouble()};
                          // Reverses the unsigned form used by save: an index of -1 is stored as
                          // 4294967295, fits quint32 and turns back into -1 as an int.
                          property.arrayIndex = int(quint32(query.value(6).toULongLong()));
                          items.emplace_back(query.value(0).toLongLong(),
                                             MapItem(addressFromColumn(query.value(1)), property));
                      }
                  });

    read = read && m_client.exec(u"SELECT MB.mapping_id, M.address, MB.uid FROM ModbusMappingButton AS MB"
                  "  LEFT JOIN ModbusMapping AS M ON M.id == MB.mapping_id"_s,
                  [&items](QSqlQuery &query) {
                      while (query.next()) {
                          items.emplace_back(query.value(0).toLongLong(),
                                             MapItem(addressFromColumn(query.value(1)),
                                                     ModbusMapping::ButtonItem(
                                                             uidFromColumn(query.value(2)))));
                      }
                  });

    // A map read in part would serve registers nobody chose and, saved back, lose the rest.
    if (!transaction.finish() || !read)
        return {};

    // Items arrive grouped by kind. With a zone at position 0, a button at 1 and a property at 2,
    // the queries yield 0, 2, 1, and sorting restores 0, 1, 2. Should two tables hold the same
    // position, the stable sort keeps the order of the queries: zone, property, button.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    mapping.items.reserve(items.size());
    // The positions are dropped here; from now on the order of the vector alone carries them, and
    // the next save numbers the items anew.
    for (auto &[position, item] : items)
        mapping.items.push_back(std::move(item));
    // Reached only after all the queries and the end of the transaction succeeded, so true with an
    // empty list means that there are no items.
    if (ok)
        *ok = true;
    return mapping;
}

// Replaces the stored map with the given one; items missing from `mapping` are gone afterwards. A
// caller that wants to change one item therefore has to pass all the others along.
bool ModbusMappingStorage::save(const ModbusMapping &mapping)
{
    if (refusesWrites())
        return false;
    if (const QString reason = unstorableReason(mapping); !reason.isEmpty()) {
        qCWarning(lcTarvikStorage).noquote() << u"Modbus mapping not saved: %1"_s.arg(reason);
        return false;
    }

    // Covers the deletion and all the inserts, so that a reader does not meet an emptied or
    // half-filled map. The results of the single statements are not looked at here; the outcome is
    // what finish() returns.
    DbManager::Transaction transaction(m_client);

    // The fixed id 1 makes this a replacement after the first save, so the table keeps the single
    // row that load asks for.
    m_client.exec(u"INSERT OR REPLACE INTO ModbusMappingStatus"
                  "  (id, enabled, port, bind_address, device_id)"
                  "  VALUES (1, :enabled, :port, :bind_address, :device_id);"_s,
                  {{u":enabled"_s, mapping.enabled},
                   {u":port"_s, int(mapping.port)},
                   {u":bind_address"_s, mapping.bindAddress},
                   {u":device_id"_s, int(mapping.deviceId)}});

    // The child rows go with their ModbusMapping rows (ON DELETE CASCADE).
    m_client.exec(u"DELETE FROM ModbusMapping"_s);

    // Numbering can restart at 0 because the old rows are deleted. The cascade matters here:
    // SQLite applies it only while foreign keys are enabled, and target rows left behind would
    // collide with the new ones on the UNIQUE mapping_id.
    qint64 position = 0;
    for (const MapItem &item : mapping.items) {
        const qint64 mappingId = position++;
        // The parent row goes in first, since the target row refers to its id. The id is chosen
        // here, so it need not be asked back from the database.
        m_client.exec(u"INSERT INTO ModbusMapping (id, address) VALUES (:id, :address);"_s,
                      {{u":id"_s, mappingId}, {u":address"_s, int(item.address)}});
        // Exactly one target row follows each parent row. A new kind needs a branch here, a table
        // and a query in load; without the branch its address would be stored with no target, and
        // load, which starts from the target tables, would not return the item.
        if (const auto *zone = std::get_if<ModbusMapping::ZoneItem>(&item.item)) {
            m_client.exec(u"INSERT INTO ModbusMappingZone (uid, mapping_id)"
                          "  VALUES (:uid, :mapping_id);"_s,
                          {{u":uid"_s, zone->uid.toRfc4122()}, {u":mapping_id"_s, mappingId}});
        } else if (const auto *property = std::get_if<ModbusMapping::PropertyItem>(&item.item)) {
            // The cast is stored as text rather than as its enum value, so reordering that enum
            // does not change the meaning of stored rows.
            m_client.exec(
                    u"INSERT INTO ModbusMappingDeviceProperty"
                    "  (uid, property, number_cast, multiplier, array_index, mapping_id)"
                    "  VALUES (:uid, :property, :number_cast, :multiplier, :array_index,"
                    "          :mapping_id);"_s,
                    {{u":uid"_s, property->uid.toRfc4122()},
                     {u":property"_s, property->property},
                     {u":number_cast"_s, ModbusMapping::castToString(property->conversion.cast)},
                     {u":multiplier"_s, property->conversion.multiplier},
                     {u":array_index"_s, uint(property->arrayIndex)},
                     {u":mapping_id"_s, mappingId}});
        } else if (const auto *button = std::get_if<ModbusMapping::ButtonItem>(&item.item)) {
            m_client.exec(u"INSERT INTO ModbusMappingButton (uid, mapping_id)"
                          "  VALUES (:uid, :mapping_id);"_s,
                          {{u":uid"_s, button->uid.toRfc4122()}, {u":mapping_id"_s, mappingId}});
        }
    }

    return transaction.finish();
}
