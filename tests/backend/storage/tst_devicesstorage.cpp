/*
 * Checks that DevicesStorage keeps device descriptors intact in an SQL table and brings tables of
 * older layouts up to layout 4. Some tests use tables the storage creates itself; the others write
 * a table of layout 1, 2 or 3 by hand and then construct the storage on it, mostly through
 * upgraded(), which returns what load() gives afterwards. The old table must be complete before
 * the storage is constructed, because construction is what triggers the upgrade. The tests open
 * one path inside m_dir, so a second openDatabase() in a test sees what the first one wrote, while
 * init() gives each test function and data row a fresh directory.
 */
#include "storage/devicesstorage.h"
#include "storage/storagedatabase.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QUuid zoneUid{u"{11111111-2222-4333-8444-555555555555}"_s};
const QUuid otherZoneUid{u"{11111111-2222-4333-8444-666666666666}"_s};
// The radio uid expected for radio type "mrf" with index 0, which are also the defaults of OldRow.
// The data rows below show the pattern: the last byte carries the index and the byte before it
// depends on the type.
const QUuid mrfRadio{u"{00000d9a-ffff-ff00-0000-000000000100}"_s};

// One row of the older layouts; radio columns are ignored for version 1.
struct OldRow
{
    // Runs for each default-constructed row, so separate rows get distinct uids. A copied row
    // keeps the uid of its source and needs a new one before both go into a table, where uid is
    // the primary key.
    QUuid uid = QUuid::createUuid();
    QUuid zone = zoneUid;
    QString url;
    // The version stored with the device itself, not the layout version of the table. The upgrade
    // is expected to carry it over, which is why upgraded rows compare equal to descriptors with
    // version 3.
    int version = 3;
    int address = 0;
    QVariantMap data;
    QString radioType = u"mrf"_s;
    int radioIndex = 0;
};

// Takes the vector by value and returns the sorted copy, so the caller's list stays as it was.
// Tests use it where load() may return rows in an order they do not want to depend on.
std::vector<Model::DeviceDescriptor> sortedByAddress(std::vector<Model::DeviceDescriptor> devices)
{
    std::sort(devices.begin(), devices.end(), [](const auto &a, const auto &b) {
        // The url is compared first and the address only breaks ties: Lamp.qml with address 4464
        // still sorts before any ModbusUnit.qml.
        return std::pair(a.url.toString(), a.address.toInteger())
               < std::pair(b.url.toString(), b.address.toInteger());
    });
    return devices;
}

const Model::DeviceDescriptor *find(const std::vector<Model::DeviceDescriptor> &devices,
                                    const QUuid &uid)
{
    const auto it = std::find_if(devices.begin(), devices.end(),
                                 [&uid](const auto &device) { return device.uid == uid; });
    // The pointer refers to an element of the caller's vector, so it is usable only while that
    // vector lives and is not modified. Do not pass a temporary such as storage.load() and keep
    // the result.
    return it == devices.end() ? nullptr : &*it;
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one named like it plus _data,
// which supplies its rows. Helpers therefore stay in the plain private section, otherwise they
// would be run as tests too.
class tst_DevicesStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshDatabase();
    void devicesSurviveReopen();
    void addressColumn();
    void changeAndRemove();
    void radioUidFromOldColumns_data();
    void radioUidFromOldColumns();
    void rawDriverRenames_data();
    void rawDriverRenames();
    void lampGroupExpansion();
    void lampGroupEdgeCases();
    void newerVersionLeftAlone();

private:
    std::unique_ptr<StorageDatabase> openDatabase();
    // Writes a table of the given older layout holding the rows.
    void writeOldLayout(const QString &table, int version, const std::vector<OldRow> &rows);
    // Writes the rows as a Devices table of the given layout, upgrades it and returns the loaded
    // devices, or an empty vector when either step fails.
    std::vector<Model::DeviceDescriptor> upgraded(int version, const std::vector<OldRow> &rows);

    // Owns the directory of the current test; QTemporaryDir deletes it with its contents when the
    // pointer is reset or destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Called by Qt Test before each test function and again before each data row, so every row of a
// data-driven test starts without a database.
void tst_DevicesStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::unique_ptr<StorageDatabase> tst_DevicesStorage::openDatabase()
{
    // The path is the same on each call within a test, which is what lets a test close the
    // database and reopen it to see what was really stored.
    return std::make_unique<StorageDatabase>(m_dir->filePath(u"backend"_s));
}

void tst_DevicesStorage::writeOldLayout(const QString &table, int version,
                                        const std::vector<OldRow> &rows)
{
    // Both locals end with this function, the client before the database it came from, so the old
    // layout is written and closed before a test opens the path again.
    auto database = openDatabase();
    DbManager::Client client = database->dbManager()->open();
    QVERIFY(client.exec(u"CREATE TABLE `%1` (uid BLOB PRIMARY KEY UNIQUE NOT NULL, "
                        "zone_uid BLOB NOT NULL, url TEXT NOT NULL, version INTEGER NOT NULL, "
                        "address INTEGER NOT NULL, data TEXT NOT NULL)"_s.arg(table)));
    // Layouts 2 and 3 have the same eight columns and differ only in the version number recorded
    // below. Layout 1 stops at six columns, so the radio values of a row are not written for it.
    if (version >= 2) {
        QVERIFY(client.exec(u"ALTER TABLE `%1` ADD COLUMN radio_type TEXT NOT NULL "
                            "DEFAULT 'mrf'"_s.arg(table)));
        QVERIFY(client.exec(u"ALTER TABLE `%1` ADD COLUMN radio_index INTEGER NOT NULL "
                            "DEFAULT 0"_s.arg(table)));
    }
    for (const OldRow &row : rows) {
        QVariantMap values{
                {u":uid"_s, row.uid.toRfc4122()},
                {u":zone"_s, row.zone.toRfc4122()},
                {u":url"_s, row.url},
                {u":version"_s, row.version},
                {u":address"_s, row.address},
                // Older releases wrote the data as text.
                {u":data"_s, QString::fromUtf8(QJsonDocument::fromVariant(row.data).toJson())},
        };
        // The column list and the placeholder list must stay in the same order, since the INSERT
        // pairs them by position while the values are bound by name.
        QString columns = u"uid, zone_uid, url, version, address, data"_s;
        QString placeholders = u":uid, :zone, :url, :version, :address, :data"_s;
        if (version >= 2) {
            values.insert(u":type"_s, row.radioType);
            values.insert(u":index"_s, row.radioIndex);
            columns += u", radio_type, radio_index"_s;
            placeholders += u", :type, :index"_s;
        }
        QVERIFY(client.exec(
                u"INSERT INTO `%1` (%2) VALUES (%3)"_s.arg(table, columns, placeholders), values));
    }
    // The layout version sits in a companion table named after the device table, in a single row
    // with id 0. That is why the tests expect "(0, 4)" after an upgrade, and why two device tables
    // in one database can have separate versions.
    QVERIFY(client.exec(u"CREATE TABLE `%1_version_table` (id INTEGER PRIMARY KEY NOT NULL "
                        "UNIQUE, version INTEGER NOT NULL)"_s.arg(table)));
    QVERIFY(client.exec(u"INSERT INTO `%1_version_table` VALUES (0, :v)"_s.arg(table),
                        {{u":v"_s, version}}));
}

std::vector<Model::DeviceDescriptor> tst_DevicesStorage::upgraded(int version,
                                                                  const std::vector<OldRow> &rows)
{
    writeOldLayout(u"Devices"_s, version, rows);
    // A failed QVERIFY returns only from the helper it stands in, so the failure has to be asked
    // for here. Otherwise the upgrade would run on a half-written table and report misleading
    // errors.
    if (QTest::currentTestFailed())
        return {};
    auto database = openDatabase();
    DevicesStorage storage(database->dbManager(), u"Devices"_s);
    // An empty result makes the size checks of the callers fail, so a table left at its old
    // version cannot pass as upgraded. The warning tells this case apart from an upgrade that lost
    // the rows.
    if (StorageTest::versionRows(storage.client(), u"Devices"_s) != u"(0, 4)"_s) {
        qWarning("Devices table not upgraded");
        return {};
    }
    return storage.load();
}

void tst_DevicesStorage::freshDatabase()
{
    auto database = openDatabase();
    DevicesStorage devices(database->dbManager(), u"Devices"_s);
    DevicesStorage gateways(database->dbManager(), u"HostDevices"_s);
    // The expected order is significant, as the lists are compared element by element. The two old
    // radio columns are absent and radio_uid comes last.
    const QStringList columns{u"uid"_s,     u"zone_uid"_s, u"url"_s,      u"version"_s,
                              u"address"_s, u"data"_s,     u"radio_uid"_s};
    QCOMPARE(StorageTest::columns(devices.client(), u"Devices"_s), columns);
    QCOMPARE(StorageTest::columns(gateways.client(), u"HostDevices"_s), columns);
    QCOMPARE(StorageTest::versionRows(devices.client(), u"Devices"_s), u"(0, 4)"_s);
    QCOMPARE(StorageTest::versionRows(gateways.client(), u"HostDevices"_s), u"(0, 4)"_s);
    QVERIFY(devices.load().empty());

    // Constructing a second storage on a table that is already at version 4 must neither add a
    // second version row nor change the columns.
    DevicesStorage again(database->dbManager(), u"Devices"_s);
    QCOMPARE(StorageTest::versionRows(again.client(), u"Devices"_s), u"(0, 4)"_s);
    QCOMPARE(StorageTest::columns(again.client(), u"Devices"_s), columns);
}

void tst_DevicesStorage::devicesSurviveReopen()
{
    // The three descriptors cover different shapes: an integer address with nested and non-ASCII
    // data, a string address without zone or data, and a void address with a null radio uid.
    const Model::DeviceDescriptor lamp(QUrl(u"Lamp.qml"_s), QUuid::createUuid(), zoneUid, 2,
                                       Model::TypedValue::fromInteger(4001),
                                       {{u"repeatInterval"_s, 3},
                                        {u"name"_s, u"Лампа"_s},
                                        {u"list"_s, QVariantList{1, u"a"_s}}},
                                       mrfRadio);
    const Model::DeviceDescriptor modbus(QUrl(u"ModbusUnit.qml"_s), QUuid::createUuid(), QUuid(), 1,
                                         Model::TypedValue::fromString(u"192.168.0.7:502"_s), {},
                                         QUuid::createUuid());
    const Model::DeviceDescriptor gateway(QUrl(u"RouterMrf.qml"_s), QUuid::createUuid(), QUuid(), 1,
                                          Model::TypedValue(), {{u"port"_s, u"auto"_s}}, QUuid());
    {
        // The inner scope closes the database before it is opened again, so the comparison below
        // reads stored data and nothing remembered by the first storages. Each storage is declared
        // after the database and thus destroyed before it.
        auto database = openDatabase();
        DevicesStorage devices(database->dbManager(), u"Devices"_s);
        DevicesStorage gateways(database->dbManager(), u"HostDevices"_s);
        QVERIFY(devices.add(lamp));
        QVERIFY(devices.add(modbus));
        QVERIFY(gateways.add(gateway));
    }
    auto database = openDatabase();
    DevicesStorage devices(database->dbManager(), u"Devices"_s);
    DevicesStorage gateways(database->dbManager(), u"HostDevices"_s);
    // The two tables share a database, so this also shows that a gateway added to HostDevices does
    // not turn up among the devices.
    QCOMPARE(sortedByAddress(devices.load()), sortedByAddress({lamp, modbus}));
    QCOMPARE(gateways.load(), std::vector<Model::DeviceDescriptor>{gateway});
}

void tst_DevicesStorage::addressColumn()
{
    auto database = openDatabase();
    DevicesStorage storage(database->dbManager(), u"Devices"_s);
    const Model::DeviceDescriptor numbered(QUrl(u"Lamp.qml"_s), QUuid::createUuid(), zoneUid, 1,
                                           Model::TypedValue::fromInteger(4001), {}, mrfRadio);
    // Copied from the numbered lamp so that only uid and address differ, which ties any difference
    // in the stored column to the address.
    Model::DeviceDescriptor voidAddress = numbered;
    voidAddress.uid = QUuid::createUuid();
    voidAddress.address = Model::TypedValue();
    QVERIFY(storage.add(numbered));
    QVERIFY(storage.add(voidAddress));

    const QVariantList row = StorageTest::firstRow(
            storage.client(), u"SELECT address FROM Devices WHERE uid == :uid"_s,
            {{u":uid"_s, numbered.uid.toRfc4122()}});
    // The column holds a JSON object with type and value, not a bare number: address 4001 is
    // stored as type "integer" and value 4001. Parsing it first keeps the check independent of
    // spacing and key order.
    QCOMPARE(QJsonDocument::fromJson(row.value(0).toByteArray()).toVariant(),
             QVariant(QVariantMap{{u"type"_s, u"integer"_s}, {u"value"_s, 4001}}));
    // A void address is stored as SQL NULL and not as JSON text, and has to come back as a void
    // address.
    QCOMPARE(StorageTest::firstRow(storage.client(),
                                   u"SELECT address IS NULL FROM Devices WHERE uid == :uid"_s,
                                   {{u":uid"_s, voidAddress.uid.toRfc4122()}}),
             QVariantList{1});
    const auto loaded = storage.load();
    QVERIFY(find(loaded, voidAddress.uid));
    QCOMPARE(*find(loaded, voidAddress.uid), voidAddress);
}

void tst_DevicesStorage::changeAndRemove()
{
    auto database = openDatabase();
    DevicesStorage storage(database->dbManager(), u"Devices"_s);
    std::vector<Model::DeviceDescriptor> devices;
    // Addresses 1 to 3 share one url, so the vector is already in the order sortedByAddress()
    // produces and can be compared with its result directly.
    for (int address = 1; address <= 3; ++address) {
        devices.emplace_back(QUrl(u"Lamp.qml"_s), QUuid::createUuid(), zoneUid, 1,
                             Model::TypedValue::fromInteger(address), QVariantMap(), mrfRadio);
        QVERIFY(storage.add(devices.back()));
    }
    devices[0].zoneUid = otherZoneUid;
    devices[0].persistentData = {{u"useSwitch"_s, true}};
    devices[0].radioUid = QUuid::createUuid();
    QVERIFY(storage.change(devices[0]));
    // A full descriptor whose uid is not stored: change() must report failure and must not insert
    // it, which the comparison with the three devices confirms.
    Model::DeviceDescriptor absent = devices[1];
    absent.uid = QUuid::createUuid();
    QVERIFY(!storage.change(absent));
    QCOMPARE(sortedByAddress(storage.load()), devices);

    QVERIFY(storage.remove({}));
    QVERIFY(!storage.remove({QUuid::createUuid()})); // none of them stored: "not found"
    // One unknown uid among stored ones does not make the call fail; the stored ones are removed
    // and only devices[1] remains. An empty list also counts as success, unlike a list in which no
    // uid is stored.
    QVERIFY(storage.remove({devices[0].uid, QUuid::createUuid(), devices[2].uid}));
    QCOMPARE(storage.load(), std::vector<Model::DeviceDescriptor>{devices[1]});
    QVERIFY(storage.clear());
    QVERIFY(storage.load().empty());
}

void tst_DevicesStorage::radioUidFromOldColumns_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("radioType");
    QTest::addColumn<int>("radioIndex");
    QTest::addColumn<QString>("expectedUrl");
    QTest::addColumn<QUuid>("radioUid");

    QTest::addRow("version 1 is mrf 0")
            << 1 << u"Lamp.qml"_s << QString() << 0 << u"Lamp.qml"_s << mrfRadio;
    // The LoRa prefix of the driver name outweighs the stored type "mrf", while the index is kept:
    // type mrf with index 2 gives a uid ending in 0302, not 0102.
    QTest::addRow("version 2 LoRa driver")
            << 2 << u"LoRaLamp.qml"_s << u"mrf"_s << 2 << u"Lamp.qml"_s
            << QUuid(u"{00000d9a-ffff-ff00-0000-000000000302}"_s);
    QTest::addRow("version 1 LoRa driver, any case")
            << 1 << u"loraTempSensor.qml"_s << QString() << 0 << u"TempSensor.qml"_s
            << QUuid(u"{00000d9a-ffff-ff00-0000-000000000300}"_s);
    QTest::addRow("version 3 rs485") << 3 << u"Relvo16.qml"_s << u"RS485"_s << 1 << u"Relvo16.qml"_s
                                     << QUuid(u"{00000d9a-ffff-ff00-0000-000000000401}"_s);
    // Only the low byte of the index reaches the uid: 258 is 256 + 2, so it ends in 02.
    QTest::addRow("version 3 network, index cut to 8 bits")
            << 3 << u"Lamp.qml"_s << u"network"_s << 258 << u"Lamp.qml"_s
            << QUuid(u"{00000d9a-ffff-ff00-0000-000000000202}"_s);
    // An unknown type does not lose the device: the type byte becomes 00 and the index 1 is still
    // kept.
    QTest::addRow("unknown radio type") << 3 << u"Lamp.qml"_s << u"zigbee"_s << 1 << u"Lamp.qml"_s
                                        << QUuid(u"{00000d9a-ffff-ff00-0000-000000000001}"_s);
    // Step 3 ran already at version 3: the name stays.
    QTest::addRow("version 3 keeps LoRa names")
            << 3 << u"LoRaLamp.qml"_s << u"lora"_s << 0 << u"LoRaLamp.qml"_s
            << QUuid(u"{00000d9a-ffff-ff00-0000-000000000300}"_s);
}

void tst_DevicesStorage::radioUidFromOldColumns()
{
    QFETCH(int, version);
    QFETCH(QString, url);
    QFETCH(QString, radioType);
    QFETCH(int, radioIndex);
    QFETCH(QString, expectedUrl);
    QFETCH(QUuid, radioUid);

    OldRow row;
    row.url = url;
    // A nonzero address keeps the raw driver renames out of this test. The old column holds the
    // plain integer 17, which must load as a typed integer.
    row.address = 17;
    row.data = {{u"pollingInterval"_s, 1000}};
    row.radioType = radioType;
    row.radioIndex = radioIndex;
    const auto devices = upgraded(version, {row});
    QCOMPARE(devices.size(), size_t(1));
    const Model::DeviceDescriptor expected(QUrl(expectedUrl), row.uid, zoneUid, 3,
                                           Model::TypedValue::fromInteger(17), row.data, radioUid);
    QCOMPARE(devices.front(), expected);
}

// These rows cover renames that apply only to address 0 and match the case of the driver name. The
// LoRa row needs two changes, since the prefix has to go before Dorvin6.qml can become
// Dorvin6_RAW.qml.
void tst_DevicesStorage::rawDriverRenames_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("expectedUrl");

    QTest::addRow("meter") << u"ElectricMeter.qml"_s << 0 << u"ElectricMeter_RAW.qml"_s;
    QTest::addRow("meter with address") << u"ElectricMeter.qml"_s << 7 << u"ElectricMeter.qml"_s;
    QTest::addRow("EKT meter") << u"ElectricMeter_EKT.qml"_s << 0 << u"ElectricMeter_EKT_RAW.qml"_s;
    QTest::addRow("contactor") << u"Contactor16.qml"_s << 0 << u"Contactor16_RAW.qml"_s;
    QTest::addRow("Dorvin") << u"Dorvin6.qml"_s << 0 << u"Dorvin6_RAW.qml"_s;
    QTest::addRow("LoRa Dorvin") << u"LoRaDorvin6.qml"_s << 0 << u"Dorvin6_RAW.qml"_s;
    QTest::addRow("case differs") << u"dorvin6.qml"_s << 0 << u"dorvin6.qml"_s;
    QTest::addRow("lamp") << u"Lamp.qml"_s << 0 << u"Lamp.qml"_s;
}

void tst_DevicesStorage::rawDriverRenames()
{
    QFETCH(QString, url);
    QFETCH(int, address);
    QFETCH(QString, expectedUrl);

    OldRow row;
    row.url = url;
    row.address = address;
    const auto devices = upgraded(2, {row});
    QCOMPARE(devices.size(), size_t(1));
    QCOMPARE(devices.front().url.toString(), expectedUrl);
    QCOMPARE(devices.front().address, Model::TypedValue::fromInteger(address));
}

// A lamp group is replaced by one lamp for each listed address that its zone does not have yet.
// Here the group lists 5 and 6: 5 exists in the zone, 6 only in another one, so a single lamp is
// created and three devices remain.
void tst_DevicesStorage::lampGroupExpansion()
{
    OldRow existing;
    existing.url = u"Lamp.qml"_s;
    existing.address = 5;
    existing.data = {{u"useSwitch"_s, true}};
    // The same address in another zone does not count as configured.
    OldRow elsewhere = existing;
    elsewhere.uid = QUuid::createUuid();
    elsewhere.zone = otherZoneUid;
    elsewhere.address = 6;
    OldRow group;
    group.url = u"LampGroup.qml"_s;
    group.address = 100;
    // Of these values only the repeat interval is handed on to the created lamp; the address list
    // disappears with the group.
    group.data = {{u"addresses"_s, QVariantList{5, 6}}, {u"repeatInterval"_s, 250}};

    const auto devices = upgraded(2, {existing, group, elsewhere});
    QCOMPARE(devices.size(), size_t(3));
    QVERIFY(!find(devices, group.uid));
    QVERIFY(find(devices, existing.uid));
    QCOMPARE(find(devices, existing.uid)->persistentData, existing.data);
    QCOMPARE(find(devices, existing.uid)->version, 3);

    // The created lamp has a uid the test cannot know, so it is found by ruling out the two rows
    // that were written.
    const auto created = std::find_if(devices.begin(), devices.end(), [&](const auto &device) {
        return device.uid != existing.uid && device.uid != elsewhere.uid;
    });
    QVERIFY(created != devices.end());
    QVERIFY(!created->uid.isNull());
    // The new lamp starts at device version 1, not at the group's 3, takes its zone from the
    // group, and has its switch and polling settings filled in.
    const Model::DeviceDescriptor expected(QUrl(u"Lamp.qml"_s), created->uid, zoneUid, 1,
                                           Model::TypedValue::fromInteger(6),
                                           {{u"repeatInterval"_s, 250},
                                            {u"useSwitch"_s, false},
                                            {u"pollingEnabled"_s, false},
                                            {u"pollingInterval"_s, 300000}},
                                           mrfRadio);
    QCOMPARE(*created, expected);
}

void tst_DevicesStorage::lampGroupEdgeCases()
{
    OldRow wide;
    wide.url = u"LampGroup.qml"_s;
    // Addresses are cut to 16 bits: 70000 - 65536 = 4464, the value expected below.
    wide.data = {{u"addresses"_s, QVariantList{70000}}};
    OldRow empty;
    empty.url = u"LampGroup.qml"_s;
    OldRow first;
    first.url = u"LampGroup.qml"_s;
    first.zone = otherZoneUid;
    first.data = {{u"addresses"_s, QVariantList{9}}};
    // Two groups of one zone list the same address. Each yields its own lamp, so a lamp created
    // for one group does not count as configured for the other.
    OldRow second = first;
    second.uid = QUuid::createUuid();

    const auto devices = sortedByAddress(upgraded(1, {wide, empty, first, second}));
    // One lamp from the wide group, none from the group without addresses, and one from each of
    // the two equal groups.
    QCOMPARE(devices.size(), size_t(3));
    QCOMPARE(devices[0].address, Model::TypedValue::fromInteger(9));
    QCOMPARE(devices[1].address, Model::TypedValue::fromInteger(9));
    QVERIFY(devices[0].uid != devices[1].uid);
    QCOMPARE(devices[0].zoneUid, otherZoneUid);
    QCOMPARE(devices[2].address, Model::TypedValue::fromInteger(4464));
    QCOMPARE(devices[2].zoneUid, zoneUid);
    // No repeat interval in the group: the lamp carries an empty one.
    QVERIFY(devices[2].persistentData.contains(u"repeatInterval"_s));
    QVERIFY(devices[2].persistentData.value(u"repeatInterval"_s).isNull());
    for (const auto &device : devices)
        QCOMPARE(device.url, QUrl(u"Lamp.qml"_s));
}

void tst_DevicesStorage::newerVersionLeftAlone()
{
    OldRow row;
    row.url = u"LoRaLamp.qml"_s;
    // Both the layout and this LoRa driver name would be changed by an upgrade from version 2, so
    // either one would reveal a step that ran by mistake.
    writeOldLayout(u"Devices"_s, 2, {row});
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(u"UPDATE Devices_version_table SET version = 5"_s));
    }
    auto database = openDatabase();
    DevicesStorage storage(database->dbManager(), u"Devices"_s);
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Devices"_s), u"(0, 5)"_s);
    // Eight columns are the six of layout 1 plus radio_type and radio_index, so nothing was added
    // or dropped.
    QCOMPARE(StorageTest::columns(storage.client(), u"Devices"_s).size(), 8);
    QCOMPARE(StorageTest::firstRow(storage.client(), u"SELECT url FROM Devices"_s),
             QVariantList{u"LoRaLamp.qml"_s});
}

// The class uses Q_OBJECT inside a .cpp, so the output of moc is included after it; without that
// the meta-object would be undefined at link time.
TARVIK_TEST_MAIN(tst_DevicesStorage)
#include "tst_devicesstorage.moc"
