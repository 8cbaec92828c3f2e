/*
 * Stores time series of measurements in SQLite, with each sample packed into a compact binary
 * blob. An entity is a type plus a blob schema, and aliases link uids to it. logEntity must
 * register an entity before samples can be logged, because the log methods look its id up and
 * never create it. Samples go to a minute or an hourly table, and trimming deletes those older
 * than a limit that depends on the size and free space of the volume. Writes are refused when the
 * upgrade at construction failed.
 */
#include "storage/statisticsdatabase.h"

#include "model/byteconsumer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QtEndian>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Two hours in milliseconds, counted from the end of the previous trim, because trimOldEntries
// restarts the single-shot timer when it is done.
constexpr int trimIntervalMs = 7'200'000;
constexpr qint64 smallVolumeBytes = 17'179'869'184; // 16 GiB
constexpr qint64 lowSpaceBytes = 1'073'741'824; // 1 GiB

// Guards entriesTable, which maps everything other than Minute to the hourly table. Without this
// check, samples of another log type would land among the hourly entries.
bool isWritableLogType(StatisticsDatabase::LogType logType)
{
    return logType == StatisticsDatabase::Minute || logType == StatisticsDatabase::Hourly;
}

// Fixes the byte order, so that a database file reads the same on any machine. The int 258, for
// example, is stored as the bytes 02 01 00 00. decodeNumbers reads with the matching
// qFromLittleEndian.
template<typename T>
void appendLittleEndian(QByteArray &blob, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    blob.append(bytes, sizeof(T));
}

// Appends one value in its type's width; unknown types add nothing.
void appendValue(QByteArray &blob, StatisticsDatabase::Data::Type type, const QVariant &value)
{
    switch (type) {
    case StatisticsDatabase::Data::Double:
        appendLittleEndian(blob, value.toDouble());
        break;
    case StatisticsDatabase::Data::Bool:
        blob.append(value.toBool() ? '\x01' : '\x00');
        break;
    case StatisticsDatabase::Data::Int:
        // The cast pins the size to the 4 bytes that Data::width gives for Int; the decoder finds
        // the next field by that width.
        appendLittleEndian(blob, qint32(value.toInt()));
        break;
    }
}

void warnMismatch(const StatisticsDatabase::BlobSchema &schema, const QJsonDocument &given)
{
    qWarning().noquote() << "Statistics Entity schema mismatch. Expected:"
                         << QString::fromUtf8(StatisticsDatabase::schemaToJson(schema))
                         << "Given:" << QString::fromUtf8(given.toJson(QJsonDocument::Indented));
}

// Times are stored as milliseconds since the epoch in UTC, so rows compare correctly whatever time
// zone the given QDateTime had. The trim cutoff is in the same unit.
QVariantMap rowBindings(const StatisticsDatabase::Entry &entry)
{
    return {{u":entity_id"_s, entry.entityId},
            {u":time"_s, entry.time.toMSecsSinceEpoch()},
            {u":data"_s, entry.data}};
}

// Returns -1 when the statement fails or SQLite reports no row id; callers test for that value.
qint64 insertReturningId(DbManager::Client &client, const QString &sql, const QVariantMap &bindings)
{
    qint64 id = -1;
    const bool ok = client.exec(sql, bindings, [&id](QSqlQuery &query) {
        const QVariant last = query.lastInsertId();
        if (last.isValid())
            id = last.toLongLong();
    });
    return ok ? id : -1;
}

} // namespace

QString StatisticsDatabase::entriesTable(LogType logType)
{
    return logType == Minute ? u"Entries"_s : u"HourlyEntries"_s;
}

// Blob schema and data blob ---------------------------------------------------------------

StatisticsDatabase::Data::Type StatisticsDatabase::Data::typeFromName(const QString &name)
{
    // Names are matched exactly, and anything unknown counts as a double. A field named "Int"
    // would therefore be read as 8 bytes, not 4.
    if (name == u"bool"_s)
        return Bool;
    if (name == u"int"_s)
        return Int;
    return Double;
}

QString StatisticsDatabase::Data::typeName(Type type)
{
    switch (type) {
    case Double:
        return u"double"_s;
    case Bool:
        return u"bool"_s;
    case Int:
        return u"int"_s;
    }
    return {};
}

// These widths must agree with what appendValue writes. Changing one alone would shift every later
// field of the blobs already stored.
int StatisticsDatabase::Data::width(Type type)
{
    switch (type) {
    case Double:
        return 8;
    case Bool:
        return 1;
    case Int:
        return 4;
    }
    return 0;
}

// Gives text such as [["on","bool"],["power","double"]]. Entities are found by comparing this text
// for equality in SQL, so the order of fields is part of an entity's identity, and a change in
// formatting would keep stored entities from being found.
QByteArray StatisticsDatabase::schemaToJson(const BlobSchema &schema)
{
    QJsonArray fields;
    for (const Field &field : schema)
        fields.append(QJsonArray{field.first, Data::typeName(field.second)});
    return QJsonDocument(fields).toJson(QJsonDocument::Compact);
}

// Malformed JSON, or JSON that is not an array, gives an empty schema. Elements that are not pairs
// are skipped without a warning.
StatisticsDatabase::BlobSchema StatisticsDatabase::schemaFromJson(const QByteArray &json)
{
    BlobSchema schema;
    const QJsonArray fields = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &element : fields) {
        if (!element.isArray())
            continue;
        const QJsonArray field = element.toArray();
        if (field.size() != 2)
            continue;
        schema.append({field.at(0).toString(), Data::typeFromName(field.at(1).toString())});
    }
    return schema;
}

// Packs the values in schema order without names or separators, so a blob can be read only with
// its schema. A schema of bool, int and double gives 1 + 4 + 8 = 13 bytes. A field missing from
// the map gives a warning and an empty blob; extra keys are ignored.
QByteArray StatisticsDatabase::encodeBlob(const BlobSchema &schema, const QVariantMap &values)
{
    QByteArray blob;
    if (schema.isEmpty())
        return blob;
    for (const Field &field : schema) {
        const auto value = values.constFind(field.first);
        if (value == values.cend()) {
            warnMismatch(schema, QJsonDocument(QJsonObject::fromVariantMap(values)));
            return {};
        }
        appendValue(blob, field.second, *value);
    }
    return blob;
}

// Values are matched to fields by position, so the counts must be equal; one value too many is
// refused just like one too few.
QByteArray StatisticsDatabase::encodeBlob(const BlobSchema &schema, const QVariantList &values)
{
    QByteArray blob;
    if (schema.isEmpty())
        return blob;
    if (values.size() != schema.size()) {
        warnMismatch(schema, QJsonDocument(QJsonArray::fromVariantList(values)));
        return {};
    }
    for (qsizetype i = 0; i < schema.size(); ++i)
        appendValue(blob, schema.at(i).second, values.at(i));
    return blob;
}

// Walks the blob field by field, adding one number per field that has a width to the sample the
// caller has begun. Short blobs are filled with zeros, so the values stay aligned with valueKinds.
// With a schema of double and int and a blob of 8 bytes, the double is decoded, position reaches
// 8, and the int becomes 0.
void StatisticsDatabase::decodeNumbers(const BlobSchema &schema, const QByteArray &blob,
                                       Model::Statistics::Series &into)
{
    using Value = Model::Statistics::Value;
    const auto kindOf = [](Data::Type type) {
        switch (type) {
        case Data::Double:
            return Value::Double;
        case Data::Bool:
            return Value::Bool;
        case Data::Int:
            break;
        }
        return Value::Int;
    };
    const char *bytes = blob.constData();
    const qsizetype size = blob.size();
    qsizetype position = 0;
    for (qsizetype i = 0; i < schema.size(); ++i) {
        if (position >= size) {
            // A blob that ends at a field boundary is short by whole fields: no warning.
            for (; i < schema.size(); ++i)
                into.appendNumber(0.0, Value::Int);
            break;
        }
        const Data::Type type = schema.at(i).second;
        const int width = Data::width(type);
        if (width == 0)
            continue;
        if (size - position < width) {
            // The byte reader's own warning names the shortage and shows the whole blob.
            ByteConsumer reader(blob);
            // Skips what has been decoded already, so that the next read is the one that runs
            // short and gives the warning.
            reader.readBytes(position);
            reader.readBytes(width);
            into.appendNumber(0.0, kindOf(type));
            continue;
        }
        const char *at = bytes + position;
        switch (type) {
        case Data::Double:
            into.appendNumber(qFromLittleEndian<double>(at), Value::Double);
            break;
        case Data::Bool:
            into.appendNumber(*at != 0 ? 1.0 : 0.0, Value::Bool);
            break;
        case Data::Int:
            into.appendNumber(double(qFromLittleEndian<qint32>(at)), Value::Int);
            break;
        }
        position += width;
    }
}

// Lists the kinds in the order decodeNumbers appends them, leaving out the same fields without a
// width. A series built from this list has one column for each decoded number.
std::vector<Model::Statistics::Value::Kind> StatisticsDatabase::valueKinds(const BlobSchema &schema)
{
    std::vector<Model::Statistics::Value::Kind> kinds;
    kinds.reserve(std::size_t(schema.size()));
    for (const Field &field : schema) {
        if (Data::width(field.second) == 0)
            continue; // a field without bytes gives no value
        kinds.push_back(field.second == Data::Double ? Model::Statistics::Value::Double
                        : field.second == Data::Bool ? Model::Statistics::Value::Bool
                                                     : Model::Statistics::Value::Int);
    }
    return kinds;
}

// Decodes through a series holding a single sample, so that single blobs and whole series share
// the same rules for short data.
QVariantList StatisticsDatabase::decodeBlob(const BlobSchema &schema, const QByteArray &blob)
{
    Model::Statistics::Series one(valueKinds(schema));
    one.beginSample(Model::Statistics::Sample::NoTime, 0);
    decodeNumbers(schema, blob, one);
    return one.front().valueList();
}

// Construction and file figures -----------------------------------------------------------

StatisticsDatabase::StatisticsDatabase(const QString &folder, QObject *parent,
                                       const Clock &clock, const VolumeInfo &volume)
    : QObject(parent)
    , manager(QDir(folder), u"statistics"_s, DbManager::Wal)
    , retentionClock(clock)
    , volume(volume)
    , debug(qEnvironmentVariableIntValue("TARVIK_STATISTICS_DEBUG") != 0)
{
    // The timer is only set up here; trimOldEntries starts it. Being single-shot, it cannot fire
    // again while a long trim is still running.
    trimTimer.setSingleShot(true);
    trimTimer.setTimerType(Qt::CoarseTimer);
    trimTimer.setInterval(trimIntervalMs);
    connect(&trimTimer, &QTimer::timeout, this, &StatisticsDatabase::trimOnSchedule);

    // The upgrade runs before the writer is opened, and its result decides whether refusesWrites
    // lets later writes through.
    writable = createOrUpgrade();
    writer = manager.open();
}

bool StatisticsDatabase::refusesWrites() const
{
    if (writable)
        return false;
    qWarning().noquote() << "The statistics database refuses the write: it could not be upgraded";
    return true;
}

StatisticsDatabase::~StatisticsDatabase() = default;

// Measures only the file at the manager's path. In WAL mode, SQLite keeps recent changes in a
// separate file until a checkpoint, and those are not counted.
qint64 StatisticsDatabase::fileSize() const
{
    return QFileInfo(manager.filePath()).size();
}

qint64 StatisticsDatabase::availableSize() const
{
    return volume.measure(manager.filePath()).free;
}

// Tables ------------------------------------------------------------------------------------

bool StatisticsDatabase::createEntityTables(DbManager::Client &client)
{
    // Several uids can share one entity, and one uid can have several entities with different
    // types or schemas; only the pair of uid and entity is unique. Deleting an entity also deletes
    // its aliases, which SQLite does only on connections with foreign keys enabled. The view joins
    // both tables, so that lookups can filter by uid, type and schema at once.
    return client.exec(u"CREATE TABLE IF NOT EXISTS Entities ("
                       " id INTEGER PRIMARY KEY NOT NULL,"
                       " type TEXT NOT NULL,"
                       " blob_schema TEXT)"_s)
           && client.exec(u"CREATE INDEX IF NOT EXISTS Entities_type_index ON Entities (type)"_s)
           && client.exec(u"CREATE TABLE IF NOT EXISTS EntityAliases ("
                          " id INTEGER PRIMARY KEY NOT NULL,"
                          " uid BLOB NOT NULL,"
                          " description TEXT NOT NULL,"
                          " entity_id INTEGER NOT NULL,"
                          " FOREIGN KEY (entity_id) REFERENCES Entities (id) ON DELETE CASCADE,"
                          " UNIQUE (uid, entity_id))"_s)
           && client.exec(u"CREATE INDEX IF NOT EXISTS EntityAliases_uid_index"
                          " ON EntityAliases (uid)"_s)
           && client.exec(u"CREATE VIEW IF NOT EXISTS EntityFullView AS SELECT"
                          " EntityAliases.uid AS uid,"
                          " Entities.type AS type,"
                          " Entities.blob_schema AS blob_schema,"
                          " EntityAliases.description AS description,"
                          " EntityAliases.entity_id AS entity_id,"
                          " EntityAliases.id AS alias_id"
                          " FROM EntityAliases"
                          " LEFT JOIN Entities ON Entities.id = EntityAliases.entity_id"_s);
}

// The entity tables come first because both entry tables refer to them. Entity and time together
// are not unique, so two samples for the same moment can coexist; logOrReplace avoids this by
// looking for the existing row itself.
bool StatisticsDatabase::createTables(DbManager::Client &client)
{
    if (!createEntityTables(client))
        return false;
    for (const QString &table : {u"Entries"_s, u"HourlyEntries"_s}) {
        const bool ok = client.exec(u"CREATE TABLE IF NOT EXISTS %1 ("
                                    " id INTEGER PRIMARY KEY NOT NULL,"
                                    " entity_id INTEGER NOT NULL,"
                                    " time INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP,"
                                    " data BLOB NOT NULL,"
                                    " FOREIGN KEY (entity_id) REFERENCES Entities (id)"
                                    " ON DELETE CASCADE)"_s.arg(table))
                        && client.exec(u"CREATE INDEX IF NOT EXISTS %1_time_index"
                                       " ON %1 (time)"_s.arg(table))
                        && client.exec(u"CREATE INDEX IF NOT EXISTS %1_entity_id_index"
                                       " ON %1 (entity_id)"_s.arg(table));
        if (!ok)
            return false;
    }
    return true;
}

// The combined index serves queries for one entity at a given time or over a time range, such as
// the subselect in writeBatch, which would otherwise have to search through all rows of the entity
// or of that time.
bool StatisticsDatabase::createTimeIndexes(DbManager::Client &client)
{
    return client.exec(u"CREATE INDEX IF NOT EXISTS Entries_entity_id_time_index"
                       " ON Entries (entity_id, time)"_s)
           && client.exec(u"CREATE INDEX IF NOT EXISTS HourlyEntries_entity_id_time_index"
                          " ON HourlyEntries (entity_id, time)"_s);
}

// Entities ----------------------------------------------------------------------------------

std::optional<qint64> StatisticsDatabase::getEntityIdWithCache(DbManager::Client &client,
                                                               const QUuid &uid,
                                                               const QString &type,
                                                               const BlobSchema &schema)
{
    const QByteArray schemaText = schemaToJson(schema);
    // The uid always takes 16 bytes and the schema text starts with a bracket, which keeps the
    // parts of the key apart. The schema belongs in the key because the same uid and type with
    // other fields is a different entity.
    const QByteArray key = uid.toRfc4122() + type.toLatin1() + schemaText;
    if (const auto cached = entityIdCache.constFind(key); cached != entityIdCache.cend())
        return *cached;

    std::optional<qint64> id;
    client.exec(u"SELECT DISTINCT entity_id FROM EntityFullView"
                " WHERE uid = :uid AND type = :type AND blob_schema = :blob_schema"_s,
                {{u":uid"_s, uid.toRfc4122()}, {u":type"_s, type}, {u":blob_schema"_s, schemaText}},
                [&id](QSqlQuery &query) {
                    if (query.next())
                        id = query.value(0).toLongLong();
                });
    // Only hits are cached. An entity that was unknown on one call is looked up again on the next,
    // so it is found once logEntity has registered it.
    if (id)
        entityIdCache.insert(key, *id);
    return id;
}

// No constraint makes type and schema unique, so each call adds a new entity even when an equal
// one exists. logEntity therefore searches first.
qint64 StatisticsDatabase::insertEntity(DbManager::Client &client, const Entity &entity)
{
    return insertReturningId(client,
                             u"INSERT OR IGNORE INTO Entities (type, blob_schema)"
                             " VALUES (:type, :blob_schema)"_s,
                             {{u":type"_s, entity.type},
                              {u":blob_schema"_s, schemaToJson(entity.schema)}});
}

qint64 StatisticsDatabase::insertEntry(DbManager::Client &client, const Entry &entry)
{
    return insertReturningId(client,
                             u"INSERT INTO Entries (entity_id, time, data)"
                             " VALUES (:entity_id, :time, :data)"_s,
                             rowBindings(entry));
}

qint64 StatisticsDatabase::insertHourlyEntry(DbManager::Client &client, const Entry &entry)
{
    return insertReturningId(client,
                             u"INSERT INTO HourlyEntries (entity_id, time, data)"
                             " VALUES (:entity_id, :time, :data)"_s,
                             rowBindings(entry));
}

// An entity without an id gives no entry, since the row would have nothing to refer to. Values
// that do not fit the schema still give an entry, with an empty blob.
std::optional<StatisticsDatabase::Entry>
StatisticsDatabase::makeEntry(const Entity &entity, const QDateTime &time, const QVariantMap &values)
{
    if (!entity.id)
        return std::nullopt;
    return Entry{*entity.id, time, encodeBlob(entity.schema, values)};
}

std::optional<StatisticsDatabase::Entry> StatisticsDatabase::makeEntry(const Entity &entity,
                                                                       const QDateTime &time,
                                                                       const QVariantList &values)
{
    if (!entity.id)
        return std::nullopt;
    return Entry{*entity.id, time, encodeBlob(entity.schema, values)};
}

// Finds the entity by lookupUid but writes the alias for aliasUid, so a second uid can join an
// existing series. If uid A already leads to entity 7, calling this with lookup A and alias B adds
// the row (B, 7), and samples logged under either uid go to entity 7. The overloads with one uid
// pass it for both.
bool StatisticsDatabase::logEntity(DbManager::Client &client, const QUuid &lookupUid,
                                   const QUuid &aliasUid, const QString &type,
                                   const BlobSchema &schema, const QString &description)
{
    if (refusesWrites())
        return false;
    // Entity and alias are written in one transaction, because an entity without an alias could
    // not be found through the view.
    DbManager::Transaction transaction(client);
    const QByteArray schemaText = schemaToJson(schema);
    std::optional<qint64> id;
    client.exec(u"SELECT alias_id, entity_id FROM EntityFullView"
                " WHERE uid = :uid AND type = :type AND blob_schema = :blob_schema LIMIT 1"_s,
                {{u":uid"_s, lookupUid.toRfc4122()},
                 {u":type"_s, type},
                 {u":blob_schema"_s, schemaText}},
                [&id](QSqlQuery &query) {
                    // Reads column 1, the entity id; column 0 is the alias id.
                    if (query.next())
                        id = query.value(1).toLongLong();
                });
    if (!id) {
        const qint64 inserted = insertEntity(client, Entity{std::nullopt, type, schema});
        if (inserted != -1)
            id = inserted;
    }
    if (!id) {
        transaction.rollback();
        return false;
    }

    const QVariantMap bindings{{u":uid"_s, aliasUid.toRfc4122()},
                               {u":description"_s, description},
                               {u":entity_id"_s, *id}};
    int added = 0;
    const bool inserted = client.exec(u"INSERT OR IGNORE INTO EntityAliases"
                                      " (uid, description, entity_id)"
                                      " VALUES (:uid, :description, :entity_id)"_s,
                                      bindings,
                                      [&added](QSqlQuery &query) { added = query.numRowsAffected(); });
    // No added row means that this uid is already linked to the entity, so only its description
    // may need an update. The condition on the description avoids rewriting an unchanged row when
    // the same entity is registered again.
    if (inserted && added == 0) {
        client.exec(u"UPDATE EntityAliases SET description = :description"
                    " WHERE uid = :uid AND entity_id = :entity_id"
                    " AND description != :description"_s,
                    bindings);
    }
    // A failed alias statement is a failed registration, not a success.
    return transaction.finish();
}

bool StatisticsDatabase::logEntity(const QUuid &lookupUid, const QUuid &aliasUid,
                                   const QString &type, const BlobSchema &schema,
                                   const QString &description)
{
    return logEntity(writer, lookupUid, aliasUid, type, schema, description);
}

bool StatisticsDatabase::logEntity(const QUuid &uid, const QString &type,
                                   const BlobSchema &schema, const QString &description)
{
    return logEntity(writer, uid, uid, type, schema, description);
}

bool StatisticsDatabase::logEntity(DbManager::Client &client, const QUuid &uid,
                                   const QString &type, const BlobSchema &schema,
                                   const QString &description)
{
    return logEntity(client, uid, uid, type, schema, description);
}

// Writing -----------------------------------------------------------------------------------

bool StatisticsDatabase::log(const std::vector<LogItem> &items, LogType logType)
{
    return writeBatch(items, logType, false);
}

bool StatisticsDatabase::logOrReplace(const std::vector<LogItem> &items, LogType logType)
{
    return writeBatch(items, logType, true);
}

// Resolves the items to three parallel lists and writes them with one batch statement. Items with
// an unknown entity are left out with a warning and do not stop the others.
bool StatisticsDatabase::writeBatch(const std::vector<LogItem> &items, LogType logType,
                                    bool replace)
{
    if (!isWritableLogType(logType) || refusesWrites())
        return false;
    DbManager::Transaction transaction(writer);
    QVariantList ids;
    QVariantList times;
    QVariantList blobs;
    ids.reserve(qsizetype(items.size()));
    times.reserve(qsizetype(items.size()));
    blobs.reserve(qsizetype(items.size()));
    // Said once for the batch: on a full disk no entity of a site gets registered.
    QStringList unknown;
    for (const LogItem &item : items) {
        const std::optional<qint64> id = getEntityIdWithCache(writer, item.uid, item.type,
                                                              item.schema);
        if (!id) {
            unknown.append(item.uid.toString() + u' ' + item.type);
            continue;
        }
        // The three lists must grow together: position i in each of them describes the same row.
        ids.append(*id);
        times.append(item.time.toMSecsSinceEpoch());
        blobs.append(encodeBlob(item.schema, item.values));
    }
    if (!unknown.isEmpty()) {
        qWarning().noquote() << "Could not find ID for" << unknown.size() << "of" << items.size()
                             << "statistics entities, first" << unknown.first();
    }
    // Nothing is left to bind when the batch was empty or no entity was known, so the result is
    // just that of closing the transaction.
    if (ids.isEmpty())
        return transaction.finish();

    const QString table = entriesTable(logType);
    // The replacing form reuses the id of the row with the same entity and time, so the primary
    // key conflict makes SQLite replace it. If entity 7 has a sample at that time in row 42, the
    // new one becomes row 42. Without such a row the subselect gives NULL, and SQLite assigns a
    // fresh id. The plain form always adds a row.
    const QString sql = replace
            ? u"INSERT OR REPLACE INTO %1 (id, entity_id, time, data) VALUES ("
              "(SELECT id FROM %1 WHERE entity_id = :entity_id AND time = :time LIMIT 1),"
              " :entity_id, :time, :data)"_s.arg(table)
            : u"INSERT INTO %1 (entity_id, time, data) VALUES (:entity_id, :time, :data)"_s.arg(
                    table);
    // The result is kept in a variable so that the transaction is finished even after a failed
    // batch.
    const bool written = writer.execBatch(
            sql, {{u":entity_id"_s, ids}, {u":time"_s, times}, {u":data"_s, blobs}});
    // Either the whole batch is stored or none of it.
    return transaction.finish() && written;
}

// Writes one sample through the client the caller passes, which lets it become part of that
// client's work; the overload without a client uses the writer.
bool StatisticsDatabase::log(DbManager::Client &client, const QUuid &uid, const QString &type,
                             const BlobSchema &schema, const QDateTime &time,
                             const QVariantMap &values, LogType logType)
{
    if (!isWritableLogType(logType) || refusesWrites())
        return false;
    DbManager::Transaction transaction(client);
    const std::optional<qint64> id = getEntityIdWithCache(client, uid, type, schema);
    if (!id)
        return false;
    // The id was checked above, so makeEntry returns an entry here and dereferencing it below is
    // valid.
    const std::optional<Entry> entry = makeEntry(Entity{id, type, schema}, time, values);
    const qint64 rowId = logType == Minute ? insertEntry(client, *entry)
                                           : insertHourlyEntry(client, *entry);
    return rowId != -1 && transaction.finish();
}

bool StatisticsDatabase::log(const QUuid &uid, const QString &type, const BlobSchema &schema,
                             const QDateTime &time, const QVariantMap &values, LogType logType)
{
    return log(writer, uid, type, schema, time, values, logType);
}

// Trimming ----------------------------------------------------------------------------------

StatisticsDatabase::Retention StatisticsDatabase::retentionFor(const VolumeInfo::Figures &volume)
{
    // The volume's total size is tested first, so free space makes no difference on a small
    // volume. Both limits are inclusive: a volume of exactly 16 GiB counts as small, and exactly 1
    // GiB available counts as low.
    if (volume.total <= smallVolumeBytes)
        return {3, 2};
    if (volume.available <= lowSpaceBytes)
        return {3, 4};
    return {6, 6};
}

// Pairs each table with the rule for its oldest kept time, so that trimOldEntries can treat both
// alike. The ages are calendar years and months, not fixed numbers of days; when the target month
// lacks the day, Qt takes that month's last day.
const std::vector<StatisticsDatabase::AgedTable> &StatisticsDatabase::agedTables()
{
    static const std::vector<AgedTable> tables{
            {Hourly, u"HourlyEntries"_s,
             [](const QDateTime &now, const Retention &keep) {
                 return now.addYears(-keep.aggregateYears);
             },
             "Trimming old hourly entries, deleting anything older than"},
            {Minute, u"Entries"_s,
             [](const QDateTime &now, const Retention &keep) {
                 return now.addMonths(-keep.minuteMonths);
             },
             "Trimming old minute entries, deleting anything older than"},
    };
    return tables;
}

void StatisticsDatabase::trimOldEntries(DbManager::Client &client)
{
    // Measured once per run, so both tables are trimmed under the same retention even if free
    // space changes in between.
    const Retention keep = retentionFor(volume.measure(manager.filePath()));
    for (const AgedTable &pass : agedTables()) {
        // The clock supplies the current time to the table's rule. When both limits are 6, minute
        // entries go back six months and hourly entries six years from that time.
        const qint64 cutoff = retentionClock
                                      .cutoff([&pass, keep](const QDateTime &now) {
                                          return pass.oldestKept(now, keep);
                                      })
                                      .toMSecsSinceEpoch();
        int deleted = 0;
        // An entry exactly at the cutoff is kept. If the delete fails for one table, the other is
        // still trimmed and the timer is still started, so the next run tries again.
        const bool ok = client.exec(u"DELETE FROM %1 WHERE time < :cutoff"_s.arg(pass.table),
                                    {{u":cutoff"_s, cutoff}},
                                    [&deleted](QSqlQuery &query) {
                                        deleted = query.numRowsAffected();
                                    });
        if (ok && deleted > 0) {
            qDebug().noquote() << pass.trimLine
                               << QDateTime::fromMSecsSinceEpoch(cutoff).toString(
                                          u"yyyy-MM-ddTHH:mm:ss"_s)
                               << "entries deleted:" << deleted;
        }
    }
    // The timer belongs to this object's thread, whichever thread trimmed.
    QMetaObject::invokeMethod(this, [this] { trimTimer.start(); });
}

// Opens a client of its own for the run instead of using the writer; the trim ends by arming the
// timer for the next run.
void StatisticsDatabase::trimOnSchedule()
{
    DbManager::Client client = manager.open();
    trimOldEntries(client);
}
