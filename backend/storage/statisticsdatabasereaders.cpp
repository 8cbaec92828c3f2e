// Reading of the statistics series. Every call runs on a connection of its own, so readers
// run in any thread beside each other and beside the writer.
#include "storage/statisticsdatabase.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// All queries of one call see the same state of the file. A deferred transaction takes no
// write lock, so a long read never holds up the collector's writes (WAL lets both run).
class ReadSnapshot
{
public:
    explicit ReadSnapshot(DbManager::Client &client)
        : client(client)
        , begun(client.exec(u"BEGIN DEFERRED"_s))
    { }
    ~ReadSnapshot()
    {
        if (begun)
            client.exec(u"ROLLBACK"_s); // nothing was written
    }

private:
    DbManager::Client &client;
    bool begun;
};

QStringList fieldNames(const StatisticsDatabase::BlobSchema &schema)
{
    QStringList names;
    names.reserve(schema.size());
    for (const auto &field : schema)
        names.append(field.first);
    return names;
}

QVariantMap rangeBindings(const QDateTime &from, const QDateTime &to)
{
    return {{u":from"_s, from.toMSecsSinceEpoch()}, {u":to"_s, to.toMSecsSinceEpoch()}};
}

// The collector writes a minute row per entity every minute and an aggregate row every
// twenty minutes.
constexpr qint64 minuteRowMs = 60'000;
constexpr qint64 aggregateRowMs = 1'200'000;
// A reservation never exceeds a leap year of minute rows (the API asks for a month of them
// at most); rows beyond that grow the blocks as they come.
constexpr qint64 maxReservedRows = 366 * 24 * 60;

Model::Statistics emptyResult(const QDateTime &from, const QDateTime &to)
{
    Model::Statistics result;
    result.from = from;
    result.to = to;
    return result;
}

// The rows of one entity over the bound range (":from", ":to"), in time order, as a series
// with room reserved for them up front; at most `rowLimit` of them unless it is negative.
// `ok` tells whether they could all be read.
Model::Statistics::Series readEntityRows(DbManager::Client &client, const QString &table,
                                         StatisticsDatabase::LogType logType, qint64 entityId,
                                         const StatisticsDatabase::BlobSchema &schema,
                                         QVariantMap &rangeValues, Model::LocalOffsets &offsets,
                                         bool debug, bool &ok, qint64 rowLimit = -1)
{
    rangeValues.insert(u":entity_id"_s, entityId);
    Model::Statistics::Series samples(StatisticsDatabase::valueKinds(schema));

    // A year of minute rows would otherwise grow the blocks by doubling: about twice their
    // size touched and copied. The collector writes one row per entity and interval, so the
    // span between the first and the last row of the range (two seeks in the time index)
    // bounds their number; a store written otherwise only reserves less or more than needed,
    // and most of a reservation left unused is given back below.
    const qint64 intervalMs = logType == StatisticsDatabase::Minute ? minuteRowMs
                                                                    : aggregateRowMs;
    qint64 reserved = 0;
    ok = client.exec(u"SELECT (SELECT time FROM %1 WHERE entity_id = :entity_id"
                     " AND time BETWEEN :from AND :to ORDER BY time ASC LIMIT 1),"
                     " (SELECT time FROM %1 WHERE entity_id = :entity_id"
                     " AND time BETWEEN :from AND :to ORDER BY time DESC LIMIT 1)"_s.arg(table),
                     rangeValues, [&](QSqlQuery &query) {
                         if (!query.next() || query.isNull(0) || query.isNull(1))
                             return;
                         const qint64 span
                                 = query.value(1).toLongLong() - query.value(0).toLongLong();
                         reserved = std::min(span / intervalMs + 1, maxReservedRows);
                         if (rowLimit >= 0)
                             reserved = std::min(reserved, rowLimit);
                         samples.reserve(reserved, reserved * schema.size());
                     });
    if (!ok)
        return samples;

    // SQLite takes a negative limit as none.
    QVariantMap rowValues = rangeValues;
    rowValues.insert(u":limit"_s, rowLimit);
    ok = client.exec(u"SELECT time, data FROM %1 WHERE entity_id = :entity_id"
                     " AND time BETWEEN :from AND :to ORDER BY time ASC LIMIT :limit"_s.arg(table),
                     rowValues, [&](QSqlQuery &query) {
                         if (debug) {
                             qDebug().noquote() << DbManager::Client::queryString(query);
                             qDebug() << "Query finished, handling result";
                         }
                         while (query.next()) {
                             const qint64 msecs = query.value(0).toLongLong();
                             samples.beginSample(msecs, offsets.at(msecs));
                             StatisticsDatabase::decodeNumbers(schema, query.value(1).toByteArray(),
                                                               samples);
                         }
                     });
    // A copy holds exactly its samples.
    if (qint64(samples.size()) * 2 < reserved)
        samples = Model::Statistics::Series(samples);
    return samples;
}

} // namespace

DbManager::Client StatisticsDatabase::openReader() const
{
    DbManager::Client client = manager.open();
    client.setForwardOnly(true); // rows are read once, in order: no copy of the result is kept
    if (debug)
        qDebug() << "Opened new db reader";
    return client;
}

Model::Statistics StatisticsDatabase::get(const QSet<QUuid> &uids, const QSet<QString> &types,
                                          const QDateTime &from, const QDateTime &to,
                                          LogType logType, qint64 sampleLimit, bool *ok) const
{
    if (debug) {
        qDebug() << "Incoming statistics request" << uids << types << from.toString(Qt::ISODate)
                 << to.toString(Qt::ISODate) << int(logType);
    }
    DbManager::Client client = openReader();
    Model::Statistics result = emptyResult(from, to);
    bool read = true;
    {
        ReadSnapshot snapshot(client);

        QVariantList uidList;
        for (const QUuid &uid : uids)
            uidList.append(uid.toRfc4122());
        QVariantMap bindings{{u":uids"_s, uidList}};
        QString sql = u"SELECT uid, entity_id, type, blob_schema FROM EntityFullView"
                      " WHERE uid IN (:uids)"_s;
        if (!types.isEmpty()) {
            QVariantList typeList;
            for (const QString &type : types)
                typeList.append(type);
            bindings.insert(u":types"_s, typeList);
            sql += u" AND type IN (:types)"_s;
        }
        sql += u" ORDER BY type ASC, uid ASC"_s;

        struct Found
        {
            QUuid uid;
            QString type;
            QStringList names;
            BlobSchema schema;
        };
        QHash<qint64, Found> found;
        read = client.exec(sql, bindings, [&found](QSqlQuery &query) {
            while (query.next()) {
                const BlobSchema schema = schemaFromJson(query.value(3).toByteArray());
                found.insert(query.value(1).toLongLong(),
                             {QUuid::fromRfc4122(query.value(0).toByteArray()),
                              query.value(2).toString(), fieldNames(schema), schema});
            }
        });

        QVariantMap rangeValues = rangeBindings(from, to);
        Model::LocalOffsets offsets;
        // One sample past the limit tells the caller that the range holds more; reading on
        // would only hold memory for an answer that is refused anyway.
        qint64 rowsLeft = sampleLimit < 0 ? -1 : sampleLimit + 1;
        for (auto it = found.cbegin(); read && it != found.cend() && rowsLeft != 0; ++it) {
            Model::Statistics::Series samples
                    = readEntityRows(client, entriesTable(logType), logType, it.key(), it->schema,
                                     rangeValues, offsets, debug, read, rowsLeft);
            if (rowsLeft > 0)
                rowsLeft -= qint64(samples.size());
            if (!samples.empty())
                result.mergeItem(it->uid, it->names, it->type, std::move(samples));
        }
        if (debug)
            qDebug() << "Request finished" << uids << from << to;
    }
    if (ok)
        *ok = read;
    // Series with gaps would read as the device's history.
    if (!read)
        result = emptyResult(from, to);
    return result;
}

Model::Statistics StatisticsDatabase::get(const QUuid &uid, const QDateTime &from,
                                          const QDateTime &to, LogType logType, bool *ok) const
{
    if (debug) {
        qDebug() << "Incoming statistics request" << uid << from.toString(Qt::ISODate)
                 << to.toString(Qt::ISODate) << int(logType);
    }
    QVariantMap bindings = rangeBindings(from, to);
    bindings.insert(u":uid"_s, uid.toRfc4122());
    // The aliases come first, so the range is read through the (entity_id, time) index.
    return readUidSeries(u"SELECT entity_id, blob_schema, type FROM EntityFullView"
                         " WHERE uid = :uid"_s,
                         u"SELECT e.time, e.data, e.entity_id"
                         " FROM EntityFullView v CROSS JOIN %1 e ON e.entity_id = v.entity_id"
                         " WHERE v.uid = :uid AND e.time BETWEEN :from AND :to"
                         " ORDER BY v.type ASC, e.time ASC"_s.arg(entriesTable(logType)),
                         bindings, logType, uid, from, to, ok);
}

Model::Statistics StatisticsDatabase::get(const QUuid &uid, const QString &type,
                                          const QDateTime &from, const QDateTime &to,
                                          LogType logType, bool *ok) const
{
    if (debug) {
        qDebug() << "Incoming statistics request" << uid << type << from.toString(Qt::ISODate)
                 << to.toString(Qt::ISODate) << int(logType);
    }
    QVariantMap bindings = rangeBindings(from, to);
    bindings.insert(u":uid"_s, uid.toRfc4122());
    bindings.insert(u":type"_s, type);
    return readUidSeries(u"SELECT entity_id, blob_schema, type FROM EntityFullView"
                         " WHERE uid = :uid AND type = :type"_s,
                         u"SELECT e.time, e.data, e.entity_id"
                         " FROM EntityFullView v CROSS JOIN %1 e ON e.entity_id = v.entity_id"
                         " WHERE v.uid = :uid AND v.type = :type"
                         " AND e.time BETWEEN :from AND :to"
                         " ORDER BY e.time ASC"_s.arg(entriesTable(logType)),
                         bindings, logType, uid, from, to, ok);
}

Model::Statistics StatisticsDatabase::readUidSeries(const QString &entitiesSql,
                                                    const QString &rowsSql,
                                                    const QVariantMap &bindings, LogType logType,
                                                    const QUuid &uid, const QDateTime &from,
                                                    const QDateTime &to, bool *ok) const
{
    DbManager::Client client = openReader();
    Model::Statistics result = emptyResult(from, to);
    bool read = true;
    // Series with gaps would read as the device's history.
    const auto finish = [&] {
        if (ok)
            *ok = read;
        return read ? std::move(result) : emptyResult(from, to);
    };
    {
        ReadSnapshot snapshot(client);
        // The uid's entities (one per alias) are described once; each row names only its
        // entity, so no row carries its schema text and type.
        struct Entity
        {
            QByteArray schemaText;
            QString type;
        };
        QHash<qint64, Entity> entities;
        QVariantMap entityBindings = bindings;
        entityBindings.remove(u":from"_s);
        entityBindings.remove(u":to"_s);
        read = client.exec(entitiesSql, entityBindings, [&entities](QSqlQuery &query) {
            while (query.next()) {
                entities.insert(query.value(0).toLongLong(),
                                {query.value(1).toByteArray(), query.value(2).toString()});
            }
        });

        // Without two entities of one type (aliases), each entity's rows are read on their own
        // through the (entity_id, time) index, in the order of their types: the joined query
        // would have SQLite sort every row of the range by type and time first.
        QSet<QString> types;
        for (const Entity &entity : std::as_const(entities))
            types.insert(entity.type);
        if (types.size() == entities.size()) {
            std::vector<std::pair<QByteArray, qint64>> order; // SQLite orders text as UTF-8
            for (auto it = entities.cbegin(); it != entities.cend(); ++it)
                order.emplace_back(it->type.toUtf8(), it.key());
            std::sort(order.begin(), order.end());
            QVariantMap rangeValues = rangeBindings(from, to);
            Model::LocalOffsets offsets;
            for (const auto &[typeText, entityId] : order) {
                if (!read)
                    break;
                const Entity &entity = entities[entityId];
                const BlobSchema schema = schemaFromJson(entity.schemaText);
                Model::Statistics::Series samples
                        = readEntityRows(client, entriesTable(logType), logType, entityId, schema,
                                         rangeValues, offsets, debug, read);
                if (!samples.empty())
                    result.mergeItem(uid, fieldNames(schema), entity.type, std::move(samples));
            }
            return finish();
        }

        // Rows of one blob schema text and type in a row form one segment.
        struct Segment
        {
            const Entity *entity = nullptr;
            BlobSchema schema;
            QStringList names;
            Model::Statistics::Series samples;
        } segment;
        const auto flush = [&result, &segment, &uid] {
            if (!segment.samples.empty())
                result.mergeItem(uid, segment.names, segment.entity->type,
                                 std::move(segment.samples));
            segment.samples.clear();
        };
        qint64 lastEntityId = -1;
        // Sample times stay UTC milliseconds; the local offset is looked up once per span
        // between two zone changes.
        Model::LocalOffsets offsets;
        read = read && client.exec(rowsSql, bindings, [&](QSqlQuery &query) {
            if (debug)
                qDebug() << "Query finished, handling result";
            while (query.next()) {
                const qint64 entityId = query.value(2).toLongLong();
                if (entityId != lastEntityId) {
                    const auto found = entities.constFind(entityId);
                    if (found == entities.cend())
                        continue; // an alias added after the description was read
                    lastEntityId = entityId;
                    const Entity *entity = &found.value();
                    if (!segment.entity || entity->schemaText != segment.entity->schemaText
                        || entity->type != segment.entity->type) {
                        flush();
                        segment.entity = entity;
                        segment.schema = schemaFromJson(entity->schemaText);
                        segment.names = fieldNames(segment.schema);
                        segment.samples = Model::Statistics::Series(valueKinds(segment.schema));
                    }
                }
                const qint64 msecs = query.value(0).toLongLong();
                segment.samples.beginSample(msecs, offsets.at(msecs));
                decodeNumbers(segment.schema, query.value(1).toByteArray(), segment.samples);
            }
        });
        flush();
        if (debug)
            qDebug() << "Request finished" << uid << from << to;
    }
    return finish();
}

std::pair<QDateTime, QDateTime> StatisticsDatabase::getStatisticsTimeframe(bool *ok) const
{
    DbManager::Client client = openReader();
    std::pair<QDateTime, QDateTime> frame;
    bool read = false;
    {
        // Both ends from one state of the file.
        ReadSnapshot snapshot(client);
        const auto end = [&client](const char *order, QDateTime *time) {
            return client.exec(u"SELECT time FROM HourlyEntries ORDER BY time %1 LIMIT 1"_s.arg(
                                       QLatin1String(order)),
                               [time](QSqlQuery &query) {
                                   if (query.next())
                                       *time = QDateTime::fromMSecsSinceEpoch(
                                               query.value(0).toLongLong());
                               });
        };
        read = end("ASC", &frame.first) && end("DESC", &frame.second);
    }
    if (ok)
        *ok = read;
    // Null times would say the store holds nothing.
    return read ? frame : std::pair<QDateTime, QDateTime>();
}
