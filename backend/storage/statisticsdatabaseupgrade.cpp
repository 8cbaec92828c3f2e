// Opening of the statistics database: the version ladder and the conversions of the older
// layouts (per-kind tables, then one entity table with collections).
#include "storage/schemaupgrade.h"
#include "storage/statisticsdatabase.h"

#include <QMap>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// The ladder in createOrUpgrade has three steps and the first one leads to version 2, so together
// they end at 4. Raise this number together with adding a step, or the two no longer match.
constexpr int currentVersion = 4;
// Zone tables are truncated to this unit and device tables to the second below; both are passed to
// truncateLocal, which works in milliseconds.
constexpr qint64 minuteMs = 60'000;
constexpr qint64 secondMs = 1'000;

using Data = StatisticsDatabase::Data;
using BlobSchema = StatisticsDatabase::BlobSchema;

// Each type string is used twice in a conversion: logEntity stores it with the entity, and
// entityKey puts it in the lookup key. Both uses must have the same spelling, or the converted
// rows find no entity id.
const QString lampType = u"Lamp.qml"_s;
const QString contactorType = u"Contactor16.qml"_s;
const QString lightSensorType = u"PollingLightSensor.qml"_s;
const QString meterType = u"ElectricMeter.qml"_s;

// The readings of the older meter tables, in their column order.
const QStringList meterColumns = {
    u"voltage_0"_s, u"amperage_0"_s, u"power_0"_s, u"cosphi_0"_s,
    u"voltage_1"_s, u"amperage_1"_s, u"power_1"_s, u"cosphi_1"_s,
    u"voltage_2"_s, u"amperage_2"_s, u"power_2"_s, u"cosphi_2"_s,
};

// The field name is also the name of the column read from the consumer tables. convertZoneTable
// uses only the first field of the schema it is given, so a second field here would not be filled.
BlobSchema lampSchema()
{
    return {{u"power"_s, Data::Int}};
}

// The Bool type makes convertZoneTable read the column with toBool instead of toInt.
BlobSchema contactorSchema()
{
    return {{u"state"_s, Data::Bool}};
}

// The field must be named like the column passed to convertDeviceTable, which fills values by
// column name; under another name it would keep its initial zero.
BlobSchema lightSensorSchema()
{
    return {{u"value"_s, Data::Double}};
}

// Thirteen fields: the twelve readings in the order of meterColumns, then power_accum, which the
// older meter tables are not asked for and which therefore stays 0 in converted rows.
BlobSchema meterSchema()
{
    BlobSchema schema;
    for (const QString &column : meterColumns)
        schema.append({column, Data::Double});
    schema.append({u"power_accum"_s, Data::Double});
    return schema;
}

// The time truncated to a whole unit of the local clock (a local offset need not be whole
// minutes), computed on the epoch count so that a repeated hour keeps its own instant.
qint64 truncateLocal(qint64 ms, qint64 unit)
{
    // Qt gives the offset in seconds. Example with an offset of 90 s and a minute unit: ms =
    // 100000 gives local = 190000 and rest = 10000, so the result is 90000, which is exactly
    // minute 3 on the local clock.
    const qint64 offset = qint64(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) * 1000;
    const qint64 local = ms + offset;
    // The C++ remainder takes the sign of the dividend, so the unit is added to bring it into 0 to
    // unit - 1. For local = -1 and a minute unit, rest is 59999 and the time moves back to the
    // earlier minute, not forward to 0.
    const qint64 rest = ((local % unit) + unit) % unit;
    return ms - rest;
}

// The uid always takes 16 bytes, so the type starts at a fixed place and two different pairs
// cannot give the same key. The entityIds map in convertOldDatabaseToV2 builds its keys by hand in
// the same layout; change both together.
QByteArray entityKey(const QUuid &uid, const QString &type)
{
    return uid.toRfc4122() + type.toUtf8();
}

// The return value says only whether the query ran; the answer is in *exists, which is also false
// after a failure. Callers have to check both.
bool tableExists(DbManager::Client &client, const QString &table, bool *exists)
{
    *exists = false;
    return client.exec(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = :name"_s,
                       {{u":name"_s, table}},
                       [exists](QSqlQuery &query) { *exists = query.next(); });
}

// Writes the converted rows of one older table in one batch and logs the pass's line.
bool insertConverted(DbManager::Client &client, bool hourly, const QVariantList &ids,
                     const QVariantList &times, const QVariantList &blobs, const char *line)
{
    // The three lists are parallel: position i of each makes one row, so they must have equal
    // length. With no rows the batch is skipped, which counts as success, and the line is still
    // logged with 0.
    if (!ids.isEmpty()) {
        const QString table = hourly ? u"HourlyEntries"_s : u"Entries"_s;
        const bool ok = client.execBatch(
                u"INSERT INTO %1 (entity_id, time, data) VALUES (:entity_id, :time, :data)"_s.arg(
                        table),
                {{u":entity_id"_s, ids}, {u":time"_s, times}, {u":data"_s, blobs}});
        if (!ok)
            return false;
    }
    // The caller's text ends where the number follows, as in "Consumer hourly data converted,
    // inserted 12 entries".
    qDebug().noquote() << line << ids.size() << "entries";
    return true;
}

// Lamps and contactors: one value per zone and minute, the last row read winning, written
// in ascending time under the zone's entity of the kind.
bool convertZoneTable(DbManager::Client &client, const QString &table, const QString &column,
                      const QString &type, const BlobSchema &schema,
                      const QHash<QByteArray, qint64> &entityIds, bool hourly, const char *line)
{
    // The type of the single schema field decides how the column is read, so one function serves
    // both lamps and contactors.
    const bool asBool = schema.first().second == Data::Bool;
    // The outer key separates the zones, and the inner QMap keeps its keys sorted, which gives the
    // ascending times when the lists are filled below.
    QHash<QUuid, QMap<qint64, QByteArray>> zones;
    // The inner join leaves out rows whose device_id has no descriptor, since there is no zone to
    // file them under.
    const bool read = client.exec(
            u"SELECT s.time, s.%1, d.zone_uid FROM %2 s"
            " JOIN DeviceDescriptors d ON d.id = s.device_id"_s.arg(column, table),
            [&](QSqlQuery &query) {
                while (query.next()) {
                    // Hourly rows are truncated to the minute as well, not to the hour. Rows of
                    // one zone at 12:00:05 and 12:00:40 both get the key 12:00.
                    const qint64 time = truncateLocal(query.value(0).toLongLong(), minuteMs);
                    const QVariant value = asBool ? QVariant(query.value(1).toBool())
                                                  : QVariant(query.value(1).toInt());
                    const QUuid zone = QUuid::fromString(query.value(2).toString());
                    const QVariantMap values{{schema.first().first, value}};
                    // QMap::insert replaces the value of an existing key, so two lamps of one zone
                    // in the same minute leave one blob; their powers are not added up.
                    zones[zone].insert(time, StatisticsDatabase::encodeBlob(schema, values));
                }
            });
    if (!read)
        return false;
    QVariantList ids;
    QVariantList times;
    QVariantList blobs;
    for (auto zone = zones.cbegin(); zone != zones.cend(); ++zone) {
        // The zone's own uid is an alias of its entity, logged in convertOldDatabaseToV2 before
        // the map was read, so the lookup works without knowing the member devices. An id of 0
        // means that the key was not found.
        const qint64 id = entityIds.value(entityKey(zone.key(), type), 0);
        for (auto value = zone->cbegin(); value != zone->cend(); ++value) {
            ids.append(id);
            times.append(value.key());
            blobs.append(value.value());
        }
    }
    return insertConverted(client, hourly, ids, times, blobs, line);
}

// Light sensors and meters: one row per older row under the device's own entity; the
// numbers are carried over as they are, and fields the older table lacks are zero.
bool convertDeviceTable(DbManager::Client &client, const QString &table,
                        const QStringList &columns, const QString &type, const BlobSchema &schema,
                        const QHash<QByteArray, qint64> &entityIds, bool hourly, const char *line)
{
    QVariantList ids;
    QVariantList times;
    QVariantList blobs;
    // The columns are joined into one list, so {a, b} becomes "s.a, s.b". The uid and the time
    // come first, which fixes the positions used when reading.
    const bool read = client.exec(
            u"SELECT d.device_uid, s.time, s.%1 FROM %2 s"
            " JOIN DeviceDescriptors d ON d.id = s.device_id"_s.arg(columns.join(u", s."_s),
                                                                    table),
            [&](QSqlQuery &query) {
                while (query.next()) {
                    const QUuid device = QUuid::fromString(query.value(0).toString());
                    QVariantMap values;
                    // Every schema field is set to zero first and the columns read then overwrite
                    // theirs. In the opposite order the readings would be lost.
                    for (const auto &field : schema)
                        values.insert(field.first, 0.0);
                    // Readings start at result position 2, after uid and time: for meters
                    // voltage_0 is at 2 and cosphi_2 at 13.
                    for (qsizetype i = 0; i < columns.size(); ++i)
                        values.insert(columns.at(i), query.value(int(i) + 2).toDouble());
                    ids.append(entityIds.value(entityKey(device, type), 0));
                    // Unlike the zone tables nothing is merged here: two rows that fall into the
                    // same second are both appended.
                    times.append(truncateLocal(query.value(1).toLongLong(), secondMs));
                    blobs.append(StatisticsDatabase::encodeBlob(schema, values));
                }
            });
    return read && insertConverted(client, hourly, ids, times, blobs, line);
}

} // namespace

// Returns whether the upgrade succeeded; the outcome of trimming and VACUUM does not enter into
// it. Foreign keys are switched off before any transaction begins, because SQLite ignores that
// switch inside an open one.
bool StatisticsDatabase::createOrUpgrade()
{
    DbManager::Client client = manager.open();
    // The query callbacks in this file step through their results with next() alone, which is all
    // a forward-only query allows. Code that needs to go back or seek in a result cannot use this
    // client as it is set here.
    client.setForwardOnly(true);
    // Dropping the older entity table must not delete the series that refer to it.
    client.setForeignKeys(false);

    // Set by the create callback and read by the first step. Both lambdas capture it by reference,
    // so it has to outlive the upgradeSchema call.
    bool created = false;
    SchemaLadder ladder = userVersionLadder(client, u"the statistics database"_s, currentVersion);
    ladder.negativeIsNew = true;
    // The order matters: the conversion writes into the tables made first, and the old tables are
    // dropped only after it has succeeded, because && stops at the first failure.
    ladder.create = [&] {
        created = true;
        return createTables(client) && convertOldDatabaseToV2(client) && dropOldTables(client);
    };
    // The steps are in version order, the first leading from version 1 to 2, so a new one belongs
    // at the end.
    ladder.steps = {
        // A file converted from the per-kind tables already has the version-2 entities.
        [&] { return created || updateV1DatabaseToV2(client); },
        [&] { return createTimeIndexes(client); },
        [&] { return removeDuplicateHourlyEntries(client); },
    };
    const SchemaUpgradeResult result = upgradeSchema(client, ladder);

    // Trimming runs at every opening, also when nothing was due or the upgrade failed.
    {
        // The enclosing block ends this transaction before VACUUM, which SQLite refuses to run
        // inside one.
        DbManager::Transaction transaction(client);
        trimOldEntries(client);
    }
    // VACUUM rewrites the whole file to give back the space of dropped tables and deleted rows, so
    // it runs only after an upgrade that changed something, not at each opening.
    if (result.ok && result.changed)
        client.exec(u"VACUUM"_s);
    return result.ok;
}

// Works in three stages: log the entities and aliases, read back their ids, then convert the rows
// with those ids. A file without DeviceDescriptors has nothing to convert and returns true, so
// that a new database can be created through the same path.
bool StatisticsDatabase::convertOldDatabaseToV2(DbManager::Client &client)
{
    qDebug() << "Trying to convert old database";
    bool found = false;
    if (!tableExists(client, u"DeviceDescriptors"_s, &found))
        return false;
    if (!found) {
        qDebug() << "Old database tables not found, skipping conversion";
        return true;
    }

    // The set compares parsed uids, so two spellings of one uid in the text column count as one
    // zone.
    QSet<QUuid> zones;
    bool ok = client.exec(u"SELECT DISTINCT zone_uid FROM DeviceDescriptors"_s,
                          [&zones](QSqlQuery &query) {
                              while (query.next())
                                  zones.insert(QUuid::fromString(query.value(0).toString()));
                          });
    // Each zone gets a lamp and a contactor entity whether or not it has such devices: three zones
    // make six logEntity calls. After a failure, ok keeps the remaining calls from running.
    for (const QUuid &zone : std::as_const(zones)) {
        ok = ok && logEntity(client, zone, zone, lampType, lampSchema(), u"LampZone"_s)
             && logEntity(client, zone, zone, contactorType, contactorSchema(),
                          u"Contactor16Zone"_s);
    }
    if (!ok)
        return false;
    qDebug() << "Created zone entities for lamps and contactors:" << zones.size() << "each";

    // Devices that get an alias of their own, by device uid: the zone (for lamps and
    // contactors) and the address.
    struct Device
    {
        QUuid zone;
        qint64 address = 0;
    };
    // Finds the devices that have rows in at least one of the tables; two tables give "WHERE id IN
    // (...) OR id IN (...)". The list must not be empty, or the statement would end after WHERE.
    // Descriptors sharing a device uid leave one entry in the hash, the last one read.
    const auto devicesWithRows = [&client](const QStringList &tables, QHash<QUuid, Device> *devices) {
        QStringList conditions;
        for (const QString &table : tables)
            conditions << u"id IN (SELECT device_id FROM %1)"_s.arg(table);
        return client.exec(u"SELECT DISTINCT device_uid, zone_uid, address FROM DeviceDescriptors"
                           " WHERE "_s + conditions.join(u" OR "_s),
                           [devices](QSqlQuery &query) {
                               while (query.next()) {
                                   devices->insert(QUuid::fromString(query.value(0).toString()),
                                                   {QUuid::fromString(query.value(1).toString()),
                                                    query.value(2).toLongLong()});
                               }
                           });
    };
    // Lamps and contactors become further aliases of their zone's entity.
    const auto registerZoneMembers = [&](const QString &table, const QString &type,
                                         const BlobSchema &schema) {
        QHash<QUuid, Device> devices;
        bool registered = devicesWithRows({table}, &devices);
        // The zone is passed where registerDevices passes the device itself; this is what ties the
        // device uid to the zone's entity. The address becomes the alias's description text.
        for (auto it = devices.cbegin(); registered && it != devices.cend(); ++it)
            registered = logEntity(client, it->zone, it.key(), type, schema,
                                   QString::number(it->address));
        // Failure is -1, so that 0 can mean that no such devices exist, which is not an error.
        return registered ? qsizetype(devices.size()) : qsizetype(-1);
    };
    // Light sensors and meters get entities of their own. Devices that have only minute
    // rows are registered too, or those rows would be stored under no entity.
    const auto registerDevices = [&](const QStringList &tables, const QString &type,
                                     const BlobSchema &schema) {
        QHash<QUuid, Device> devices;
        bool registered = devicesWithRows(tables, &devices);
        // The device uid is passed in both places, so convertDeviceTable can later look the entity
        // up by that uid.
        for (auto it = devices.cbegin(); registered && it != devices.cend(); ++it)
            registered = logEntity(client, it.key(), it.key(), type, schema,
                                   QString::number(it->address));
        return registered ? qsizetype(devices.size()) : qsizetype(-1);
    };

    qDebug() << "Query consumers";
    // Asking only the hourly table is enough to place the rows: a lamp with minute rows alone gets
    // no alias, but convertZoneTable files its rows by zone and not by device.
    qsizetype count = registerZoneMembers(u"ConsumerHourlyStatistics"_s, lampType, lampSchema());
    if (count < 0)
        return false;
    qDebug() << "Created lamp entities:" << count;

    qDebug() << "Query triggers";
    count = registerZoneMembers(u"TriggerHourlyStatistics"_s, contactorType, contactorSchema());
    if (count < 0)
        return false;
    qDebug() << "Created contactor16 entities:" << count;

    qDebug() << "Query sensors";
    count = registerDevices({u"LevelSensorHourlyStatistics"_s, u"LevelSensorStatistics"_s},
                            lightSensorType, lightSensorSchema());
    if (count < 0)
        return false;
    qDebug() << "Created light sensor entities:" << count;

    qDebug() << "Query meters";
    count = registerDevices({u"MeterHourlyStatistics"_s, u"MeterStatistics"_s}, meterType,
                            meterSchema());
    if (count < 0)
        return false;
    qDebug() << "Created meter entities:" << count;

    // Read only after all logEntity calls above, since the conversions below get their ids from
    // this map alone; an entity logged later would be looked up as 0.
    QHash<QByteArray, qint64> entityIds;
    ok = client.exec(u"SELECT DISTINCT uid, type, entity_id FROM EntityFullView"_s,
                     [&entityIds](QSqlQuery &query) {
                         while (query.next()) {
                             // The uid column holds the 16 raw bytes, so appending the UTF-8 type
                             // gives the same key as entityKey.
                             entityIds.insert(query.value(0).toByteArray()
                                                      + query.value(1).toString().toUtf8(),
                                              query.value(2).toLongLong());
                         }
                     });
    if (!ok)
        return false;

    qDebug() << "Converting consumer data";
    // The flag after entityIds chooses the target: true writes to HourlyEntries, false to Entries.
    // It has to agree with the source table named in the same call.
    ok = convertZoneTable(client, u"ConsumerHourlyStatistics"_s, u"power"_s, lampType,
                          lampSchema(), entityIds, true, "Consumer hourly data converted, inserted")
         && convertZoneTable(client, u"ConsumerStatistics"_s, u"power"_s, lampType, lampSchema(),
                             entityIds, false, "Consumer minute data converted, inserted");
    if (!ok)
        return false;

    qDebug() << "Converting trigger data";
    ok = convertZoneTable(client, u"TriggerHourlyStatistics"_s, u"state"_s, contactorType,
                          contactorSchema(), entityIds, true,
                          "Trigger hourly data converted, inserted")
         && convertZoneTable(client, u"TriggerStatistics"_s, u"state"_s, contactorType,
                             contactorSchema(), entityIds, false,
                             "Trigger minute data converted, inserted");
    if (!ok)
        return false;
    qDebug() << "Trigger data converted";

    qDebug() << "Converting sensor data";
    ok = convertDeviceTable(client, u"LevelSensorHourlyStatistics"_s, {u"value"_s},
                            lightSensorType, lightSensorSchema(), entityIds, true,
                            "Sensor hourly data converted, inserted")
         && convertDeviceTable(client, u"LevelSensorStatistics"_s, {u"value"_s}, lightSensorType,
                               lightSensorSchema(), entityIds, false,
                               "Sensor minute data converted, inserted");
    if (!ok)
        return false;
    qDebug() << "Sensor data converted";

    qDebug() << "Converting meters data";
    // All twelve readings are requested by name, so both meter tables must have each of these
    // columns, or the SELECT fails and the conversion returns false.
    ok = convertDeviceTable(client, u"MeterHourlyStatistics"_s, meterColumns, meterType,
                            meterSchema(), entityIds, true, "Meter hourly data converted, inserted")
         && convertDeviceTable(client, u"MeterStatistics"_s, meterColumns, meterType,
                               meterSchema(), entityIds, false,
                               "Meter minute data converted, inserted");
    if (!ok)
        return false;
    qDebug() << "Meters data converted";
    qDebug() << "Old database converted";
    return true;
}

// Splits the old entity table in two: entities without a collection stay entities, and every old
// row becomes an alias. Example: entity 5 without a collection and entity 7 with collection_id 5
// give one entity 5, and the uids of both rows point to 5. Kept ids let existing entries go on
// referring to their entity.
bool StatisticsDatabase::updateV1DatabaseToV2(DbManager::Client &client)
{
    struct OldEntity
    {
        qint64 id = 0;
        QUuid uid;
        QString type;
        // Empty when the column is NULL, which keeps "no collection" apart from any stored number.
        std::optional<qint64> collection;
        BlobSchema schema;
    };
    // Holds the whole old table in memory, because the table is dropped before its successor is
    // filled.
    std::vector<OldEntity> old;
    bool ok = client.exec(
            u"SELECT id, uid, type, collection_id, blob_schema FROM Entities"_s,
            [&old](QSqlQuery &query) {
                while (query.next()) {
                    OldEntity entity;
                    entity.id = query.value(0).toLongLong();
                    entity.uid = QUuid::fromRfc4122(query.value(1).toByteArray());
                    entity.type = query.value(2).toString();
                    if (!query.value(3).isNull())
                        entity.collection = query.value(3).toLongLong();
                    entity.schema = schemaFromJson(query.value(4).toByteArray());
                    old.push_back(std::move(entity));
                }
            });
    // The leading ok matters: if reading failed, the old table must not be dropped, as the rows in
    // memory would be incomplete.
    ok = ok && client.exec(u"DROP INDEX IF EXISTS Entities_uid_index"_s)
         && client.exec(u"DROP INDEX IF EXISTS Entities_uid_type_index"_s)
         && client.exec(u"DROP TABLE Entities"_s) && createEntityTables(client);
    if (!ok)
        return false;

    QVariantList entityIds, types, schemas;
    QVariantList aliasUids, aliasEntityIds;
    for (const OldEntity &entity : old) {
        // The collection's id if there is one, otherwise the entity's own id.
        const qint64 target = entity.collection.value_or(entity.id);
        if (!entity.collection) {
            entityIds.append(entity.id);
            types.append(entity.type);
            // The schema was parsed on reading and is written out again here, so the stored text
            // is in the form schemaToJson produces.
            schemas.append(schemaToJson(entity.schema));
        }
        aliasUids.append(entity.uid.toRfc4122());
        aliasEntityIds.append(target);
    }
    // A row that breaks a uniqueness rule is skipped by OR IGNORE and does not fail the batch.
    // When the old table was empty both inserts are left out and ok is still true from above.
    if (!entityIds.isEmpty()) {
        ok = client.execBatch(u"INSERT OR IGNORE INTO Entities (id, type, blob_schema)"
                              " VALUES (:id, :type, :blob_schema)"_s,
                              {{u":id"_s, entityIds}, {u":type"_s, types}, {u":blob_schema"_s, schemas}});
    }
    if (ok && !aliasUids.isEmpty()) {
        // Old rows carry no description, so each alias gets an empty text.
        ok = client.execBatch(u"INSERT OR IGNORE INTO EntityAliases (uid, description, entity_id)"
                              " VALUES (:uid, '', :entity_id)"_s,
                              {{u":uid"_s, aliasUids}, {u":entity_id"_s, aliasEntityIds}});
    }
    return ok;
}

// Keeps the row with the lowest id for each entity and time: of the ids 4, 9 and 12 with the same
// pair, 4 stays. Rows without a duplicate are their own minimum and remain.
bool StatisticsDatabase::removeDuplicateHourlyEntries(DbManager::Client &client)
{
    return client.exec(u"DELETE FROM HourlyEntries WHERE id NOT IN"
                       " (SELECT min(id) FROM HourlyEntries GROUP BY entity_id, time)"_s);
}

// Also runs for a new file that never had these tables, hence IF EXISTS on every statement.
bool StatisticsDatabase::dropOldTables(DbManager::Client &client)
{
    static const char *const tables[] = {
        "ConsumerStatistics",  "ConsumerHourlyStatistics", "LevelSensorStatistics",
        "LevelSensorHourlyStatistics", "TriggerStatistics", "TriggerHourlyStatistics",
        "MeterStatistics",     "MeterHourlyStatistics",
    };
    bool ok = true;
    // Three index names are built per table, such as ConsumerStatistics_id_index, and dropped
    // before the table itself. After a failure the remaining rounds do nothing.
    for (const char *table : tables) {
        const QString name = QString::fromLatin1(table);
        for (const char *ending : {"_id_index", "_device_id_index", "_device_time_index"})
            ok = ok && client.exec(u"DROP INDEX IF EXISTS %1%2"_s.arg(name, QLatin1String(ending)));
        ok = ok && client.exec(u"DROP TABLE IF EXISTS %1"_s.arg(name));
    }
    // DeviceDescriptors goes last: the other tables refer to it by device_id, and its presence is
    // what convertOldDatabaseToV2 takes as the sign of an old database.
    return ok && client.exec(u"DROP INDEX IF EXISTS DeviceDescriptors_id_index"_s)
           && client.exec(u"DROP INDEX IF EXISTS DeviceDescriptors_address_index"_s)
           && client.exec(u"DROP TABLE IF EXISTS DeviceDescriptors"_s);
}
