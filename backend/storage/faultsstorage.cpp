/*
 * Appends device faults to a SQLite table and reads them back, either as the newest of each device
 * or as a history over a time range. Devices sit in Entities under an integer id that the fault
 * rows refer to, and a hash in memory spares repeated lookups of that id. Writes use the one
 * client opened at construction, while loadLatest and loadFaults open their own and leave the hash
 * alone. Times are compared and ordered by the utc column; the decimal timestamp is stored beside
 * it and read where utc is null.
 */
#include "storage/faultsstorage.h"

#include "storage/heartbeatdatabase.h"
#include "storage/schemaupgrade.h"
#include "storage/storagelogging.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Expects the uid in column 0 and the detail code directly after the general code, so a SELECT
// that feeds it must keep those two adjacent. The time is passed in because the callers differ:
// rows of a range carry their own, while the fault in effect at the start of a range is stamped
// with that start.
Model::Fault faultFromRow(const QSqlQuery &query, const QDateTime &time, int generalColumn)
{
    return Model::Fault(QUuid::fromRfc4122(query.value(0).toByteArray()), time,
                        Model::Fault::codeFromInt(query.value(generalColumn).toLongLong()),
                        query.value(generalColumn + 1).toInt());
}

} // namespace

FaultsStorage::FaultsStorage(const QDir &folder)
    : database(folder, u"faults"_s, DbManager::Wal)
{
    createOrUpgrade();
}

void FaultsStorage::createOrUpgrade()
{
    client = database.open();
    // Kept for the connection of whichever thread writes.
    client.setForeignKeys(true);

    SchemaLadder ladder = userVersionLadder(client, database.filePath(), targetVersion);
    // This layout has no utc column, yet addFaults and both readers name it, so they depend on the
    // step further down having run as well.
    ladder.create = [this] {
        return client.exec(uR"(CREATE TABLE IF NOT EXISTS Entities (
                                 id  INTEGER PRIMARY KEY,
                                 uid BLOB NOT NULL))"_s)
               && client.exec(uR"(CREATE TABLE IF NOT EXISTS Faults (
                                    id            INTEGER PRIMARY KEY,
                                    timestamp     INTEGER NOT NULL,
                                    error_general INTEGER NOT NULL DEFAULT 0,
                                    error_detail  INTEGER NOT NULL DEFAULT 0,
                                    entity_id     INTEGER NOT NULL,
                                    FOREIGN KEY (entity_id)
                                        REFERENCES Entities (id) ON DELETE CASCADE))"_s)
               && client.exec(uR"(CREATE INDEX IF NOT EXISTS Faults_timestamp_index
                                    ON Faults (timestamp))"_s)
               && client.exec(uR"(CREATE INDEX IF NOT EXISTS Faults_entity_id_timestamp_index
                                    ON Faults (entity_id, timestamp))"_s)
               && client.exec(uR"(CREATE VIEW IF NOT EXISTS FullView AS
                                    SELECT uid, timestamp, error_general, error_detail, entity_id
                                    FROM Faults LEFT JOIN Entities ON Entities.id == entity_id)"_s);
    };
    // The decimal local time repeats in the autumn hour: a UTC key beside it orders the rows.
    ladder.steps = {[this] {
        // The column has to allow null: SQLite refuses to add a NOT NULL column without a default,
        // and old rows hold null until the UPDATE fills them. The view is dropped and made again
        // because SQLite cannot alter one, and loadFaults needs utc and fault_id from it.
        return client.exec(uR"(ALTER TABLE Faults ADD COLUMN utc INTEGER)"_s)
               && client.exec(
                       uR"(UPDATE Faults SET utc = %1)"_s.arg(decimalToUtcSql(u"timestamp"_s)))
               && client.exec(uR"(CREATE INDEX IF NOT EXISTS Faults_entity_id_utc_index
                                    ON Faults (entity_id, utc, id))"_s)
               && client.exec(uR"(DROP VIEW IF EXISTS FullView)"_s)
               && client.exec(uR"(CREATE VIEW FullView AS
                                    SELECT uid, timestamp, error_general, error_detail, entity_id,
                                           utc, Faults.id AS fault_id
                                    FROM Faults LEFT JOIN Entities ON Entities.id == entity_id)"_s);
    }};
    writable = upgradeSchema(client, ladder).ok;
}

std::optional<qint64> FaultsStorage::getOrAddEntityId(const QUuid &uid)
{
    // No list of created rows is needed here: this runs outside the transaction of addFaults, so
    // no later rollback there can take the new row away.
    return entityId(uid, nullptr);
}

// Tries the hash, then the table, then inserts a row, and comes back empty when none of these
// gives an id. Uids go into `created` just when their row was inserted by this call, since a
// rollback removes those rows and leaves the ones that were found.
std::optional<qint64> FaultsStorage::entityId(const QUuid &uid, std::vector<QUuid> *created)
{
    const auto cached = entityIds.constFind(uid);
    if (cached != entityIds.constEnd())
        return *cached;

    // The uid is stored as its 16 RFC 4122 bytes. SQLite compares blobs byte by byte, so
    // loadFaults must bind the same form to find the device.
    const QVariantMap binding{{u":uid"_s, uid.toRfc4122()}};
    std::optional<qint64> id;
    client.exec(uR"(SELECT id FROM Entities WHERE uid == :uid)"_s, binding,
                [&id](QSqlQuery &query) {
                    if (query.next())
                        id = query.value(0).toLongLong();
                });
    if (id) {
        entityIds.insert(uid, *id);
        return id;
    }

    client.exec(uR"(INSERT INTO Entities (uid) VALUES (:uid))"_s, binding, [&id](QSqlQuery &query) {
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
    if (!writable) {
        qCWarning(lcTarvikStorage) << "Faults refused: the faults database could not be upgraded";
        return false;
    }

    // Opened before the ids are looked up, so that new Entities rows and the faults that refer to
    // them are committed or undone together.
    DbManager::Transaction transaction(client);
    std::vector<QUuid> created;
    // Parallel lists: the same index in all five describes one fault. A fault without an entity id
    // is skipped before the first append, which keeps them aligned, and the remaining faults are
    // still written.
    QVariantList timestamps, utcs, generals, details, entities;
    for (const Model::Fault &fault : faults) {
        const std::optional<qint64> id = entityId(fault.byUid, &created);
        if (!id)
            continue;
        // At UTC+2, a fault of 2024-07-01 14:05:09 local time gets timestamp 20240701140509 and
        // utc 1719835509.
        timestamps.append(toDecimalTimestamp(fault.time));
        utcs.append(fault.time.toSecsSinceEpoch());
        generals.append(int(fault.errorCode));
        details.append(fault.detailCode);
        entities.append(*id);
    }

    // An empty list here means that no fault got an entity id; that counts as failure and takes
    // the rollback path. A failed commit also ends with ok false, and so reaches the cache cleanup
    // below.
    bool ok = !entities.isEmpty()
              && client.execBatch(
                      uR"(INSERT INTO Faults (timestamp, utc, error_general, error_detail, entity_id)
                          VALUES (:timestamp, :utc, :error_general, :error_detail, :entity_id))"_s,
                      {{u":timestamp"_s, timestamps},
                       {u":utc"_s, utcs},
                       {u":error_general"_s, generals},
                       {u":error_detail"_s, details},
                       {u":entity_id"_s, entities}});
    ok = ok ? transaction.commit() : (transaction.rollback(), false);

    // Entity rows of a rolled-back group are gone, and SQLite may hand their ids
    // to other devices: they must not stay cached.
    if (!ok) {
        for (const QUuid &uid : created)
            entityIds.remove(uid);
    }
    return ok;
}

// The subquery finds the highest utc of the row's own device, so faults that share that second all
// come back: of rows at 90, 100 and 100 the last two are returned. The statement sets no order
// between rows.
std::vector<Model::Fault> FaultsStorage::loadLatest(bool *ok)
{
    std::vector<Model::Fault> faults;
    DbManager::Client reader = database.open();
    // Rows are read once, in order: a row that cannot be read fails the statement instead
    // of ending it early with the devices read so far.
    reader.setForwardOnly(true);
    // Every row at the latest instant of its device.
    const bool read = reader.exec(uR"(SELECT uid, timestamp, error_general, error_detail, utc
                    FROM FullView AS FV1
                    WHERE FV1.utc = (SELECT MAX(F.utc) FROM Faults AS F
                                     WHERE FV1.entity_id == F.entity_id))"_s,
                [&faults](QSqlQuery &query) {
                    while (query.next())
                        faults.push_back(faultFromRow(
                                query, decimalRowTime(query.value(4), query.value(1)), 2));
                });
    if (ok)
        *ok = read;
    if (!read)
        faults.clear();
    return faults;
}

// Works in two passes: one small query per device for the fault in effect at the start, then a
// single query over the range whose rows are appended behind it.
QHash<QUuid, std::vector<Model::Fault>> FaultsStorage::loadFaults(const std::vector<QUuid> &uids,
                                                                  const QDateTime &from,
                                                                  const QDateTime &to, bool *ok,
                                                                  qint64 rowLimit)
{
    QHash<QUuid, std::vector<Model::Fault>> result;
    bool read = true;
    DbManager::Client reader = database.open();
    // Rows are read once, in order: no copy of the result is kept, and a row that cannot be
    // read fails the statement instead of ending it early.
    reader.setForwardOnly(true);
    // One snapshot for both reads, without the write lock the server thread's pass needs.
    DbManager::Transaction transaction(reader, DbManager::Transaction::ReadOnly);

    // Whole seconds decide on which side of the start a fault falls. With `from` at 1000.7 this is
    // 1000: a fault in second 1000 can be the one in effect, and the range begins at 1001, so no
    // fault is returned twice.
    const qint64 fromUtc = from.toSecsSinceEpoch();
    QVariantList uidBytes;
    for (const QUuid &uid : uids)
        uidBytes.append(uid.toRfc4122());

    // One fault past the limit tells the caller that the range holds more.
    qint64 rowsLeft = rowLimit < 0 ? -1 : rowLimit + 1;
    // With a rowLimit of 3, rowsLeft begins at 4. Two devices with a fault in effect bring it to
    // 2, and the range query may then add 2 rows, 4 in total and one past the limit. Without a
    // limit it stays at -1, which neither ends this loop nor is counted down.
    for (const QUuid &uid : uids) {
        if (rowsLeft == 0)
            break;
        std::vector<Model::Fault> atStart;
        const bool found = reader.exec(uR"(SELECT uid, error_general, error_detail FROM FullView
                    WHERE uid == :uid AND utc <= :from
                    ORDER BY utc DESC, fault_id DESC LIMIT 1)"_s,
                                    {{u":uid"_s, uid.toRfc4122()}, {u":from"_s, fromUtc}},
                                    [&](QSqlQuery &query) {
                                        // The highest fault_id settles a tie within one second in
                                        // favour of the row appended last.
                                        if (query.next())
                                            atStart.push_back(faultFromRow(query, from, 1));
                                    });
        // Inserted even when empty, so a device with no earlier fault still has an entry in the
        // result.
        if (found)
            result.insert(uid, atStart);
        read = read && found;
        if (rowsLeft > 0)
            rowsLeft -= qint64(atStart.size());
    }

    // SQLite takes a negative limit as none.
    if (rowsLeft != 0) {
        // Skipped once a start query has failed, as the result is dropped anyway. The order by
        // device, utc and fault_id makes each push_back land in ascending time. Under a limit, the
        // rows cut off are those of the highest entity ids, not an even share of each device.
        read = read
               && reader.exec(
                       uR"(SELECT uid, timestamp, error_general, error_detail, utc FROM FullView
                    WHERE uid IN (:uids) AND utc BETWEEN :from AND :to
                    ORDER BY entity_id, utc, fault_id LIMIT :limit)"_s,
                       {{u":uids"_s, uidBytes},
                        {u":from"_s, fromUtc + 1},
                        {u":to"_s, to.toSecsSinceEpoch()},
                        {u":limit"_s, rowsLeft}},
                       [&result](QSqlQuery &query) {
                           while (query.next()) {
                               const Model::Fault fault = faultFromRow(
                                       query, decimalRowTime(query.value(4), query.value(1)), 2);
                               result[fault.byUid].push_back(fault);
                           }
                       });
    }
    if (ok)
        *ok = read;
    if (!read)
        result.clear();
    return result;
}
