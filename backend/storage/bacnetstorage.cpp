/*
 * Keeps a single BACnet mapping in three tables: one row of device settings, a list of entries and
 * a list of views. The constructor sets up the tables; after that load() reads all three in one
 * transaction and save() rewrites all three in another, so a mapping is handled as a whole. The
 * two lists carry no position of their own: save() numbers the rows in list order and load() sorts
 * by that number. A column added to a table has to be added to both methods.
 */
#include "storage/bacnetstorage.h"
#include "storage/storagelogging.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;
using Model::BacnetMapping;

namespace {

constexpr int storageVersion = 1;

QUuid uidFromColumn(const QVariant &value)
{
    // A blob that is not exactly 16 bytes long gives a null uid here, not a failed load.
    return QUuid::fromRfc4122(value.toByteArray());
}

// Why a mapping cannot be stored whole; empty when it can. Entries whose source or
// object type has no text would fail the NOT NULL columns half-way through a save.
QString unstorableReason(const BacnetMapping &mapping)
{
    // Stops at the first bad entry. The index in the text counts from 0, so a fault in the second
    // entry is reported as entry 1.
    for (std::size_t i = 0; i < mapping.entries.size(); ++i) {
        const BacnetMapping::Entry &entry = mapping.entries[i];
        // The test is for a null string, not an empty one: the conversion has to return null for a
        // value without text for the entry to be caught here.
        if (BacnetMapping::sourceToString(entry.type).isNull())
            return u"entry %1 has no valid source (%2)"_s.arg(i).arg(int(entry.type));
        if (BacnetMapping::objectTypeToString(entry.objectType).isNull())
            return u"entry %1 has an unknown object type (%2)"_s.arg(i).arg(int(entry.objectType));
    }
    return {};
}

} // namespace

BacnetStorage::BacnetStorage(DbManager *manager)
    : SqlStorageBase(manager, u"BacnetMapping"_s, storageVersion)
{
    createOrUpgrade();
}

bool BacnetStorage::createOrUpgrade()
{
    // Each statement runs only if the one before it succeeded, and IF NOT EXISTS leaves tables
    // that are already there, with their rows, untouched. A new column therefore does not reach an
    // existing table by being added to these statements.
    return upgradeTables([this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS BacnetMapping ("
                             "  id                INTEGER PRIMARY KEY NOT NULL,"
                             "  enabled           BOOLEAN NOT NULL DEFAULT 0,"
                             "  device_name       TEXT    NOT NULL DEFAULT '',"
                             "  device_id         INTEGER NOT NULL DEFAULT 123456,"
                             "  interface_name    TEXT    NOT NULL DEFAULT '',"
                             "  port              INTEGER NOT NULL DEFAULT 0xBAC0,"
                             "  nat_global_ipv4   TEXT    NOT NULL DEFAULT '',"
                             "  broadcast_ipv4    TEXT    NOT NULL DEFAULT '',"
                             "  apdu_timeout      INTEGER NOT NULL DEFAULT 2000,"
                             "  apdu_retries      INTEGER NOT NULL DEFAULT 3,"
                             "  location          TEXT    NOT NULL DEFAULT '',"
                             "  allow_time_change BOOLEAN NOT NULL DEFAULT 0,"
                             "  locale            TEXT    NOT NULL DEFAULT 'ru_RU');"_s)
               && m_client.exec(u"CREATE TABLE IF NOT EXISTS BacnetMappingEntries ("
                                "  id          INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                                "  type        TEXT    NOT NULL,"
                                "  object_type TEXT    NOT NULL,"
                                "  instance_id INTEGER NOT NULL,"
                                "  units       INTEGER NOT NULL,"
                                "  name        TEXT,"
                                "  description TEXT,"
                                "  uid         BLOB    NOT NULL,"
                                "  property    TEXT,"
                                "  array_index INTEGER,"
                                "  multiplier  REAL    NOT NULL DEFAULT 1);"_s)
               && m_client.exec(u"CREATE TABLE IF NOT EXISTS BacnetMappingViews ("
                                "  id          INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                                "  instance_id INTEGER NOT NULL,"
                                "  uid         BLOB    NOT NULL);"_s);
    });
}

// Reads the settings row, then the entries, then the views; a failed query skips those after it.
// `ok` may be null, but without it a caller cannot tell a failed read from a store that holds no
// mapping, since both can return a default one.
BacnetMapping BacnetStorage::load(bool *ok)
{
    BacnetMapping mapping;
    // One transaction spans the three queries, so that settings, entries and views come from the
    // same save.
    DbManager::Transaction transaction(m_client, DbManager::Transaction::ReadOnly);

    bool read = m_client.exec(u"SELECT enabled, device_name, device_id, interface_name, port, nat_global_ipv4,"
                  "       broadcast_ipv4, apdu_timeout, apdu_retries, location,"
                  "       allow_time_change, locale"
                  "  FROM BacnetMapping WHERE id == 1"_s,
                  [&mapping](QSqlQuery &query) {
                      // No row with id 1 means that nothing was saved yet. The mapping then keeps
                      // its default settings, and this does not count as a failure.
                      if (!query.next())
                          return;
                      // Values are taken by position, so their numbers must follow the column
                      // order of the SELECT above.
                      mapping.enabled = query.value(0).toBool();
                      mapping.deviceName = query.value(1).toString();
                      mapping.deviceId = quint32(query.value(2).toULongLong());
                      mapping.interfaceName = query.value(3).toString();
                      // The narrowing casts do not check the range: a stored port of 70000 would
                      // come back as 4464 (70000 - 65536).
                      mapping.port = quint16(query.value(4).toULongLong());
                      mapping.natGlobalIPv4 = query.value(5).toString();
                      mapping.broadcastIPv4 = query.value(6).toString();
                      mapping.apduTimeout = quint16(query.value(7).toULongLong());
                      mapping.apduRetries = quint8(query.value(8).toULongLong());
                      mapping.location = query.value(9).toString();
                      mapping.allowTimeChange = query.value(10).toBool();
                      mapping.locale = query.value(11).toString();
                  });

    read = read && m_client.exec(u"SELECT type, object_type, instance_id, units, name, description, uid,"
                  "       property, array_index, multiplier"
                  "  FROM BacnetMappingEntries ORDER BY id"_s,
                  [&mapping](QSqlQuery &query) {
                      while (query.next()) {
                          BacnetMapping::Entry entry;
                          entry.type = BacnetMapping::sourceFromString(query.value(0).toString());
                          entry.objectType
                                  = BacnetMapping::objectTypeFromString(query.value(1).toString());
                          entry.instanceId = quint32(query.value(2).toULongLong());
                          // The stored number becomes the enum value as it is, without a check
                          // that such a unit exists.
                          entry.units = Model::BacnetEngineeringUnits::Units(
                                  quint16(query.value(3).toULongLong()));
                          entry.name = query.value(4).toString();
                          entry.description = query.value(5).toString();
                          entry.uid = uidFromColumn(query.value(6));
                          entry.property = query.value(7).toString();
                          // The counterpart of the uint cast in save(): an index of -1 is stored
                          // as 4294967295 and turns back into -1 here. A NULL column reads as 0.
                          entry.arrayIndex = int(quint32(query.value(8).toULongLong()));
                          entry.multiplier = query.value(9).toDouble();
                          mapping.entries.push_back(std::move(entry));
                      }
                  });

    read = read && m_client.exec(u"SELECT instance_id, uid FROM BacnetMappingViews ORDER BY id"_s,
                  [&mapping](QSqlQuery &query) {
                      while (query.next()) {
                          // The table has no text column for a view, so it is built with an empty
                          // string, and its instance id is set on the next line.
                          BacnetMapping::View view(QString(), 0, uidFromColumn(query.value(1)));
                          view.instanceId = quint32(query.value(0).toULongLong());
                          mapping.views.push_back(std::move(view));
                      }
                  });

    // finish() stands first so that it runs even after a failed query; with the operands swapped,
    // && would skip it.
    read = transaction.finish() && read;
    if (ok)
        *ok = read;
    // Entries read before a failure are dropped, so the caller never gets half a mapping.
    return read ? mapping : BacnetMapping();
}

// Replaces the whole stored mapping with the given one. False when writes are refused, when an
// entry cannot be stored, or when the transaction does not finish.
bool BacnetStorage::save(const BacnetMapping &mapping)
{
    if (refusesWrites())
        return false;
    // Checked before the transaction is opened, so a rejected mapping leaves the stored one as it
    // was.
    if (const QString reason = unstorableReason(mapping); !reason.isEmpty()) {
        qCWarning(lcTarvikStorage).noquote() << u"BACnet mapping not saved: %1"_s.arg(reason);
        return false;
    }

    DbManager::Transaction transaction(m_client);

    // The fixed id 1 keeps the table at one settings row: the first save inserts it and later ones
    // replace it. It is also the id load() asks for.
    m_client.exec(u"INSERT OR REPLACE INTO BacnetMapping"
                  "  (id, enabled, device_name, device_id, interface_name, port, nat_global_ipv4,"
                  "   broadcast_ipv4, apdu_timeout, apdu_retries, location, allow_time_change,"
                  "   locale)"
                  "  VALUES (1, :enabled, :device_name, :device_id, :interface_name, :port,"
                  "          :nat_global_ipv4, :broadcast_ipv4, :apdu_timeout, :apdu_retries,"
                  "          :location, :allow_time_change, :locale);"_s,
                  {{u":enabled"_s, mapping.enabled},
                   {u":device_name"_s, mapping.deviceName},
                   {u":device_id"_s, uint(mapping.deviceId)},
                   {u":interface_name"_s, mapping.interfaceName},
                   {u":port"_s, int(mapping.port)},
                   {u":nat_global_ipv4"_s, mapping.natGlobalIPv4},
                   {u":broadcast_ipv4"_s, mapping.broadcastIPv4},
                   {u":apdu_timeout"_s, int(mapping.apduTimeout)},
                   {u":apdu_retries"_s, int(mapping.apduRetries)},
                   {u":location"_s, mapping.location},
                   {u":allow_time_change"_s, mapping.allowTimeChange},
                   {u":locale"_s, mapping.locale}});

    // The old rows go first because numbering restarts at 0: their ids would clash with the new
    // ones, and a shorter list would leave old entries at its end.
    m_client.exec(u"DELETE FROM BacnetMappingEntries"_s);
    // Three entries get the ids 0, 1 and 2, which is the order load() returns them in. The ids
    // belong to one save only and do not identify an entry across saves.
    uint entryId = 0;
    for (const BacnetMapping::Entry &entry : mapping.entries) {
        m_client.exec(u"INSERT INTO BacnetMappingEntries"
                      "  (id, type, object_type, instance_id, units, name, description, uid,"
                      "   property, array_index, multiplier)"
                      "  VALUES (:id, :type, :object_type, :instance_id, :units, :name,"
                      "          :description, :uid, :property, :array_index, :multiplier);"_s,
                      {{u":id"_s, entryId++},
                       {u":type"_s, BacnetMapping::sourceToString(entry.type)},
                       {u":object_type"_s, BacnetMapping::objectTypeToString(entry.objectType)},
                       {u":instance_id"_s, uint(entry.instanceId)},
                       {u":units"_s, int(entry.units)},
                       {u":name"_s, entry.name},
                       {u":description"_s, entry.description},
                       {u":uid"_s, entry.uid.toRfc4122()},
                       {u":property"_s, entry.property},
                       {u":array_index"_s, uint(entry.arrayIndex)},
                       {u":multiplier"_s, entry.multiplier}});
    }

    // Views are replaced in the same way, with a numbering of their own. An empty list just leaves
    // the table empty.
    m_client.exec(u"DELETE FROM BacnetMappingViews"_s);
    uint viewId = 0;
    for (const BacnetMapping::View &view : mapping.views) {
        m_client.exec(u"INSERT INTO BacnetMappingViews (id, instance_id, uid)"
                      "  VALUES (:id, :instance_id, :uid);"_s,
                      {{u":id"_s, viewId++},
                       {u":instance_id"_s, uint(view.instanceId)},
                       {u":uid"_s, view.uid.toRfc4122()}});
    }

    // The caller learns the outcome from here alone; the settings, entries and views written above
    // belong to this one transaction.
    return transaction.finish();
}
