/*
 * Keeps device descriptors as rows of one SQLite table and brings an older table up to the current
 * layout. The constructor runs the upgrade, so it comes before any load or write made through the
 * object. Writes first ask `refusesWrites()`, then pass the descriptor's fields by placeholder
 * name, while reads take the columns back by position. A new or changed column therefore has to be
 * matched in the table definition, the INSERT, the UPDATE, the SELECT with its indexes, and the
 * shared binding map.
 */
#include "storage/devicesstorage.h"

#include "conversion/radiouid.h"
#include "model/radiostatus.h"

#include <QSqlQuery>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Both are compared with a device's whole url text, so the match is case-sensitive and a url with
// a path in front does not count.
const QString lampUrl = u"Lamp.qml"_s;
const QString lampGroupUrl = u"LampGroup.qml"_s;

// Drivers of devices without an address of their own moved to their raw variants.
const std::pair<QString, QString> rawDriverRenames[] = {
        {u"ElectricMeter.qml"_s, u"ElectricMeter_RAW.qml"_s},
        {u"ElectricMeter_EKT.qml"_s, u"ElectricMeter_EKT_RAW.qml"_s},
        {u"Contactor16.qml"_s, u"Contactor16_RAW.qml"_s},
        {u"Dorvin6.qml"_s, u"Dorvin6_RAW.qml"_s},
};

QString urlText(const Model::DeviceDescriptor &device)
{
    return device.url.toString();
}

// One map serves both the INSERT and the UPDATE, so its keys must equal the placeholders in both
// statements. Uids are stored as their 16 RFC 4122 bytes, which `load()` turns back with
// `fromRfc4122()`. The address goes in as JSON text, not as a plain integer.
QVariantMap bindings(const Model::DeviceDescriptor &device)
{
    return {
            {u":uid"_s, device.uid.toRfc4122()},
            {u":zone_uid"_s, device.zoneUid.toRfc4122()},
            {u":url"_s, urlText(device)},
            {u":version"_s, device.version},
            {u":address"_s, variantToJson(device.address.toVariant())},
            {u":data"_s, variantToJson(device.persistentData)},
            {u":radio_uid"_s, device.radioUid.toRfc4122()},
    };
}

// A group's lamps as single lamps, unless such a lamp is already configured. Only the
// devices read from the table count as configured, so two groups that list one address
// both make a lamp for it.
std::vector<Model::DeviceDescriptor> expandLampGroups(
        const std::vector<Model::DeviceDescriptor> &devices)
{
    std::vector<Model::DeviceDescriptor> lamps;
    for (const Model::DeviceDescriptor &group : devices) {
        if (urlText(group) != lampGroupUrl)
            continue;
        const QVariantList addresses = group.persistentData.value(u"addresses"_s).toList();
        for (const QVariant &element : addresses) {
            // Keeps the low 16 bits only, so 65537 becomes 1. The check below and the new lamp
            // both use the reduced value.
            const qint64 address = qint64(quint16(element.toULongLong()));
            // Zone and radio count as well as the address: a lamp with the same address in another
            // zone or on another radio does not stop a new one from being made.
            const bool configured
                    = std::any_of(devices.begin(), devices.end(), [&](const auto &device) {
                          return urlText(device) == lampUrl && device.address.toInteger() == address
                                 && device.zoneUid == group.zoneUid
                                 && device.radioUid == group.radioUid;
                      });
            if (configured)
                continue;
            const QVariantMap data{
                    {u"repeatInterval"_s, group.persistentData.value(u"repeatInterval"_s)},
                    {u"useSwitch"_s, false},
                    {u"pollingEnabled"_s, false},
                    {u"pollingInterval"_s, 300000},
            };
            // Each lamp needs a fresh uid, because uid is the table's primary key and one group
            // can yield several lamps.
            lamps.emplace_back(QUrl(lampUrl), QUuid::createUuid(), group.zoneUid, 1,
                               Model::TypedValue::fromInteger(address), data, group.radioUid);
        }
    }
    return lamps;
}

} // namespace

// The upgrade runs in the body because `sql()` reads `m_tableName`, which must be set by then.
DevicesStorage::DevicesStorage(DbManager *manager, const QString &tableName)
    : SqlStorageBase(manager, tableName, 4)
    , m_tableName(tableName)
{
    createOrUpgrade();
}

// Table names cannot be bound as values, so the name is put into the text here. `arg()` replaces
// only a % followed by a digit, which leaves the wildcard in `LIKE 'LoRa%'` alone.
QString DevicesStorage::sql(const QString &statement) const
{
    return statement.arg(m_tableName);
}

bool DevicesStorage::createOrUpgrade()
{
    // This is the oldest layout, not the current one; the steps below build on it, so later
    // columns belong in a new step.
    const auto create = [this] {
        return m_client.exec(sql(u"CREATE TABLE IF NOT EXISTS `%1` ("
                                 "uid      BLOB PRIMARY KEY UNIQUE NOT NULL, "
                                 "zone_uid BLOB NOT NULL, "
                                 "url      TEXT NOT NULL, "
                                 "version  INTEGER NOT NULL, "
                                 "address  INTEGER NOT NULL, "
                                 "data     TEXT NOT NULL)"_s));
    };
    // SQLite accepts a NOT NULL column in ALTER TABLE only with a non-null default; rows already
    // present take 'mrf' and 0.
    const auto addRadioColumns = [this] {
        return m_client.exec(sql(u"ALTER TABLE `%1` ADD COLUMN radio_type TEXT NOT NULL "
                                 "DEFAULT 'mrf'"_s))
               && m_client.exec(sql(u"ALTER TABLE `%1` ADD COLUMN radio_index INTEGER NOT "
                                    "NULL DEFAULT 0"_s));
    };
    // `substr` counts from 1, so position 5 skips four characters: "LoRaLamp.qml" becomes
    // "Lamp.qml". The step writes `radio_type`, so the column must have been added before.
    const auto dropLoraPrefix = [this] {
        // LIKE ignores ASCII case, so "lora..." drivers lose their prefix as well.
        return m_client.exec(sql(u"UPDATE `%1` SET url = substr(url, 5), radio_type = 'lora' "
                                 "WHERE url LIKE 'LoRa%'"_s));
    };
    return upgradeTables(create, {addRadioColumns, dropLoraPrefix, [this] {
                                      return rebuildAsVersion4();
                                  }});
}

// SQLite cannot change a column's type in place, so the rows are read into memory, converted, and
// written to a new table. Needs the radio columns and the shortened urls of the earlier steps.
bool DevicesStorage::rebuildAsVersion4()
{
    std::vector<Model::DeviceDescriptor> devices;
    const bool read = m_client.exec(
            sql(u"SELECT uid, zone_uid, url, version, address, data, radio_type, radio_index "
                "FROM `%1`"_s),
            [&devices](QSqlQuery &q) {
                while (q.next()) {
                    const auto radioType = Model::radioTypeFromString(q.value(6).toString());
                    devices.emplace_back(QUrl(q.value(2).toString(), QUrl::TolerantMode),
                                         QUuid::fromRfc4122(q.value(0).toByteArray()),
                                         QUuid::fromRfc4122(q.value(1).toByteArray()),
                                         q.value(3).toInt(),
                                         Model::TypedValue::fromInteger(q.value(4).toInt()),
                                         jsonToVariant(q.value(5).toByteArray()).toMap(),
                                         Model::makeRadioUid(radioType, q.value(7).toInt()));
                }
            });
    // Leaving here keeps the old table, as nothing has been dropped yet.
    if (!read)
        return false;

    // Only devices at address 0 are renamed; an "ElectricMeter.qml" at address 7 keeps its url.
    for (Model::DeviceDescriptor &device : devices) {
        if (device.address.toInteger() != 0)
            continue;
        for (const auto &[from, to] : rawDriverRenames) {
            if (urlText(device) == from) {
                device.url = QUrl(to);
                break;
            }
        }
    }

    // Groups must be expanded before they are erased. A group listing 3 and 4, with lamp 3 already
    // configured in its zone and on its radio, leaves lamp 3 and a new lamp 4.
    const std::vector<Model::DeviceDescriptor> lamps = expandLampGroups(devices);
    std::erase_if(devices, [](const auto &device) { return urlText(device) == lampGroupUrl; });
    devices.insert(devices.end(), lamps.begin(), lamps.end());

    if (!m_client.exec(sql(u"DROP TABLE `%1`"_s)))
        return false;
    if (!m_client.exec(sql(u"CREATE TABLE IF NOT EXISTS `%1` ("
                           "uid       BLOB PRIMARY KEY UNIQUE NOT NULL, "
                           "zone_uid  BLOB NOT NULL, "
                           "url       TEXT NOT NULL, "
                           "version   INTEGER NOT NULL, "
                           "address   TEXT, "
                           "data      TEXT, "
                           "radio_uid BLOB NOT NULL)"_s)))
        return false;
    // `add()` writes the new columns, so it works only after the table has been recreated, and it
    // fails here too if writes are being refused.
    for (const Model::DeviceDescriptor &device : devices) {
        if (!add(device))
            return false;
    }
    return true;
}

// An empty result can mean an empty table or a failed read; only `ok`, which may be null, tells
// them apart. The query sets no order, so callers should not rely on one.
std::vector<Model::DeviceDescriptor> DevicesStorage::load(bool *ok)
{
    std::vector<Model::DeviceDescriptor> devices;
    const bool read = m_client.exec(
            sql(u"SELECT uid, zone_uid, url, version, address, data, radio_uid FROM `%1`"_s),
            [&devices](QSqlQuery &q) {
                while (q.next()) {
                    devices.emplace_back(
                            QUrl(q.value(2).toString(), QUrl::TolerantMode),
                            QUuid::fromRfc4122(q.value(0).toByteArray()),
                            QUuid::fromRfc4122(q.value(1).toByteArray()), q.value(3).toInt(),
                            Model::TypedValue::fromVariant(jsonToVariant(q.value(4).toByteArray())),
                            jsonToVariant(q.value(5).toByteArray()).toMap(),
                            QUuid::fromRfc4122(q.value(6).toByteArray()));
                }
            });
    // Drops rows gathered before a failure, so a partial list is never returned.
    if (!read)
        devices.clear();
    if (ok)
        *ok = read;
    return devices;
}

// A plain INSERT: a uid already in the table violates the primary key and gives false, leaving the
// stored row as it was.
bool DevicesStorage::add(const Model::DeviceDescriptor &device)
{
    if (refusesWrites())
        return false;
    return m_client.exec(sql(u"INSERT INTO `%1` (uid, zone_uid, url, version, address, data, "
                             "radio_uid) VALUES (:uid, :zone_uid, :url, :version, :address, "
                             ":data, :radio_uid)"_s),
                         bindings(device));
}

// Overwrites every column but the uid, which only selects the row, so the caller must pass a
// complete descriptor.
bool DevicesStorage::change(const Model::DeviceDescriptor &device)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(sql(u"UPDATE `%1` SET zone_uid = :zone_uid, url = :url, "
                                 "version = :version, address = :address, data = :data, "
                                 "radio_uid = :radio_uid WHERE uid == :uid"_s),
                             bindings(device));
}

// Unknown uids are skipped, while a failed statement undoes the whole list. With one stored and
// one unknown uid the stored device goes and the result is true; with only unknown ones it is
// false. An empty list is true without opening a transaction.
bool DevicesStorage::remove(const std::vector<QUuid> &uids)
{
    if (refusesWrites())
        return false;
    if (uids.empty())
        return true;
    DbManager::Transaction transaction(m_client);
    bool anyFound = false;
    for (const QUuid &uid : uids) {
        int affected = 0;
        if (!m_client.exec(sql(u"DELETE FROM `%1` WHERE uid == :uid"_s),
                           {{u":uid"_s, uid.toRfc4122()}},
                           [&affected](QSqlQuery &query) { affected = query.numRowsAffected(); })) {
            transaction.rollback();
            return false;
        }
        anyFound = anyFound || affected > 0;
    }
    // A list of which no device is stored removed nothing: "not found" rather than "done".
    return transaction.finish() && anyFound;
}

// Unlike `remove()`, this succeeds even when there was nothing to delete. The table itself stays.
bool DevicesStorage::clear()
{
    if (refusesWrites())
        return false;
    return m_client.exec(sql(u"DELETE FROM `%1`"_s));
}
