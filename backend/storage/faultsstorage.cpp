#include "storage/faultsstorage.h"

#include "storage/heartbeatdatabase.h"

#include <QSqlQuery>

namespace {

Model::Fault faultFromRow(const QSqlQuery &query, const QDateTime &time, int generalColumn)
{
    return Model::Fault(QUuid::fromRfc4122(query.value(0).toByteArray()), time,
                        Model::Fault::GeneralFault(query.value(generalColumn).toInt()),
                        query.value(generalColumn + 1).toInt());
}

} // namespace

FaultsStorage::FaultsStorage(const QDir &folder)
    : database(folder, QStringLiteral("faults"), DbManager::Wal)
{
    createOrUpgrade();
}

void FaultsStorage::createOrUpgrade()
{
    client = database.open();
    // Kept for the connection of whichever thread writes.
    client.setForeignKeys(true);

    DbManager::Transaction transaction(client);
    const int version = client.getSchemaVersion();
    if (version == 0) {
        client.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Entities (  id  INTEGER PRIMARY "
                                   "KEY,             uid BLOB NOT NULL                  )"));
        client.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS Faults (          id            INTEGER PRIMARY "
                "KEY,         timestamp     INTEGER NOT NULL,            error_general INTEGER "
                "NOT NULL DEFAULT 0,  error_detail  INTEGER NOT NULL DEFAULT 0,  entity_id     "
                "INTEGER NOT NULL,                          FOREIGN KEY (entity_id)              "
                "        REFERENCES Entities (id)                   ON DELETE CASCADE        )"));
        client.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Faults_timestamp_index            "
                                   "               ON Faults (timestamp) "));
        client.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Faults_entity_id_timestamp_index  "
                                   "                         ON Faults (entity_id, timestamp)"));
        client.exec(QStringLiteral(
                "CREATE VIEW IF NOT EXISTS FullView AS      SELECT uid,                          "
                "             timestamp,                                 error_general,          "
                "                   error_detail,                              entity_id         "
                "                    FROM Faults LEFT JOIN Entities                           ON "
                "Entities.id == entity_id"));
    }
    if (version < targetVersion)
        client.setSchemaVersion(targetVersion);
}

std::optional<qint64> FaultsStorage::getOrAddEntityId(const QUuid &uid)
{
    return entityId(uid, nullptr);
}

std::optional<qint64> FaultsStorage::entityId(const QUuid &uid, std::vector<QUuid> *created)
{
    const auto cached = entityIds.constFind(uid);
    if (cached != entityIds.constEnd())
        return *cached;

    const QVariantMap binding{{QStringLiteral(":uid"), uid.toRfc4122()}};
    std::optional<qint64> id;
    client.exec(QStringLiteral("SELECT id   FROM Entities WHERE uid == :uid"), binding,
                [&id](QSqlQuery &query) {
                    if (query.next())
                        id = query.value(0).toLongLong();
                });
    if (id) {
        entityIds.insert(uid, *id);
        return id;
    }

    client.exec(QStringLiteral("INSERT INTO Entities (uid)VALUES (:uid)"), binding,
                [&id](QSqlQuery &query) {
                    const QVariant inserted = query.lastInsertId();
                    if (!inserted.isNull())
                        id = inserted.toLongLong();
                });
    if (id) {
        entityIds.insert(uid, *id);
        if (created)
            created->push_back(uid);
    }
    return id;
}

bool FaultsStorage::addFaults(const std::vector<Model::Fault> &faults)
{
    if (faults.empty())
        return true;

    DbManager::Transaction transaction(client);
    std::vector<QUuid> created;
    QVariantList timestamps, generals, details, entities;
    for (const Model::Fault &fault : faults) {
        const std::optional<qint64> id = entityId(fault.byUid, &created);
        if (!id)
            continue;
        timestamps.append(toDecimalTimestamp(fault.time));
        generals.append(int(fault.errorCode));
        details.append(fault.detailCode);
        entities.append(*id);
    }

    bool ok = !entities.isEmpty()
              && client.execBatch(
                      QStringLiteral("INSERT INTO Faults (         timestamp,            "
                                     "error_general,        error_detail,         entity_id)     "
                                     "VALUES (:timestamp,          :error_general,       "
                                     ":error_detail,        :entity_id)    "),
                      {{QStringLiteral(":timestamp"), timestamps},
                       {QStringLiteral(":error_general"), generals},
                       {QStringLiteral(":error_detail"), details},
                       {QStringLiteral(":entity_id"), entities}});
    ok = ok ? transaction.commit() : (transaction.rollback(), false);

    // Entity rows of a rolled-back group are gone, and SQLite may hand their ids
    // to other devices: they must not stay cached.
    if (!ok) {
        for (const QUuid &uid : created)
            entityIds.remove(uid);
    }
    return ok;
}

std::vector<Model::Fault> FaultsStorage::loadLatest()
{
    std::vector<Model::Fault> faults;
    DbManager::Client reader = database.open();
    reader.exec(QStringLiteral("SELECT uid, timestamp, error_general, error_detail            "
                               "FROM FullView AS FV1                                       WHERE "
                               "FV1.timestamp = (SELECT MAX(F.timestamp)                        "
                               "               FROM Faults AS F                                 "
                               "          WHERE FV1.entity_id == F.entity_id)"),
                [&faults](QSqlQuery &query) {
                    while (query.next())
                        faults.push_back(faultFromRow(
                                query, fromDecimalTimestamp(query.value(1).toLongLong()), 2));
                });
    return faults;
}

QHash<QUuid, std::vector<Model::Fault>> FaultsStorage::loadFaults(const std::vector<QUuid> &uids,
                                                                  const QDateTime &from,
                                                                  const QDateTime &to)
{
    QHash<QUuid, std::vector<Model::Fault>> result;
    DbManager::Client reader = database.open();
    DbManager::Transaction transaction(reader);

    const qint64 fromStamp = toDecimalTimestamp(from);
    QVariantList uidBytes;
    for (const QUuid &uid : uids)
        uidBytes.append(uid.toRfc4122());

    for (const QUuid &uid : uids) {
        std::vector<Model::Fault> atStart;
        const bool ok = reader.exec(
                QStringLiteral("SELECT uid, error_general, error_detail             FROM "
                               "FullView                                    WHERE uid == :uid    "
                               "                               AND timestamp <= :from            "
                               "              ORDER BY :from - timestamp ASC                    "
                               "LIMIT 1                                          "),
                {{QStringLiteral(":uid"), uid.toRfc4122()}, {QStringLiteral(":from"), fromStamp}},
                [&](QSqlQuery &query) {
                    if (query.next())
                        atStart.push_back(faultFromRow(query, from, 1));
                });
        if (ok)
            result.insert(uid, atStart);
    }

    reader.exec(QStringLiteral("SELECT uid, timestamp, error_general, error_detail  FROM "
                               "FullView                                    WHERE uid IN (:uids) "
                               "                               AND timestamp BETWEEN :from AND "
                               ":to             ORDER BY entity_id,                              "
                               "          timestamp                               "),
                {{QStringLiteral(":uids"), uidBytes},
                 {QStringLiteral(":from"), toDecimalTimestamp(from.addSecs(1))},
                 {QStringLiteral(":to"), toDecimalTimestamp(to)}},
                [&result](QSqlQuery &query) {
                    while (query.next()) {
                        const Model::Fault fault = faultFromRow(
                                query, fromDecimalTimestamp(query.value(1).toLongLong()), 2);
                        result[fault.byUid].push_back(fault);
                    }
                });
    return result;
}
