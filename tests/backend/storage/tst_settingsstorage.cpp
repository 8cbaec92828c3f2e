/*
 * Checks how the settings are stored in SQLite: one row of PWM levels in Settings, and lists of
 * radios, modems and buses in Settings_Mrf, Settings_Lora and Settings_Rs485. Constructing a
 * SettingsStorage creates these tables or upgrades older ones to version 5, so the upgrade tests
 * write an old layout through a plain client first and construct the storage afterwards. The other
 * tests start from a new database and go through save() and load(), with raw SQL to inspect or
 * disturb the rows in between. A list entry's position is its row id, counted from 0.
 */
#include "storage/settingsstorage.h"
#include "storage/storagedatabase.h"

#include "storagetestutils.h"
#include "tarviktest.h"

#include <QTemporaryDir>

using Model::LoraSettings;
using Model::MrfSettings;
using Model::Rs485Settings;
using Model::Settings;

namespace {

// The layout in which one row held the PWM levels, one radio and one modem together. INSERT
// statements without column names depend on this column order.
const QString version1Table
        = u"CREATE TABLE Settings (id INTEGER PRIMARY KEY UNIQUE NOT NULL,"
          " pwm_100power INTEGER NOT NULL, pwm_80power INTEGER NOT NULL,"
          " pwm_60power INTEGER NOT NULL, pwm_40power INTEGER NOT NULL,"
          " pwm_20power INTEGER NOT NULL, pwm_0power INTEGER NOT NULL,"
          " mrf_pan INTEGER NOT NULL, mrf_address INTEGER NOT NULL, mrf_channel INTEGER NOT NULL,"
          " lora_frequency INTEGER NOT NULL, lora_power INTEGER NOT NULL,"
          " lora_bandwidth INTEGER NOT NULL, lora_spreading_factor INTEGER NOT NULL,"
          " lora_coding_rate INTEGER NOT NULL, lora_address INTEGER NOT NULL)"_s;

// Marks a hand-made layout with its version, in the table the storage reads when it is
// constructed. The number sits in the row with id 0, so a second call replaces it instead of
// adding a row.
void writeVersion(DbManager::Client &client, int version)
{
    QVERIFY(client.exec(u"CREATE TABLE IF NOT EXISTS Settings_version_table"
                        " (id INTEGER PRIMARY KEY NOT NULL UNIQUE, version INTEGER NOT NULL)"_s));
    QVERIFY(client.exec(u"INSERT OR REPLACE INTO Settings_version_table VALUES (0, :v)"_s,
                        {{u":v"_s, version}}));
}

// One QVariantList per row. An expected table of a single row names its row as a
// QVariant: a QVariantList braced from one QVariantList is a copy of that row to clang,
// not a table holding it.
QVariantList rows(DbManager::Client &client, const QString &sql)
{
    QVariantList result;
    client.exec(sql, [&result](QSqlQuery &q) {
        while (q.next()) {
            QVariantList row;
            // The column count is taken from the result itself, so the helper works for any
            // SELECT, including SELECT *.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            // The QVariant wrapper keeps the row as one element. Appending the bare QVariantList
            // would pick the list overload and splice its cells into the result.
            result.append(QVariant(row));
        }
    });
    return result;
}

// Gives almost every field a value of its own, so that two swapped columns or a field left out of
// save() or load() show up as a difference.
Settings sampleSettings()
{
    Settings settings;
    settings.pwm.byteFor100Power = 250;
    settings.pwm.byteFor80Power = 200;
    settings.pwm.byteFor60Power = 150;
    settings.pwm.byteFor40Power = 100;
    settings.pwm.byteFor20Power = 50;
    settings.pwm.byteFor0Power = 5;

    MrfSettings mrf;
    // Above 0x7FFF, like the LoRa address 0xFFFE below, so a trip through a signed 16-bit type
    // would be noticed.
    mrf.hostPan = 0xABCD;
    mrf.hostAddress = 0x3001;
    mrf.hostChannel = 26;
    mrf.dutyCycle = RadioDutyCycle::Duty10;
    // The filled entry stands between two default ones, so a change of list order is noticed as
    // well.
    settings.mrf = {MrfSettings(), mrf, MrfSettings()};

    LoraSettings lora;
    lora.frequency = 868000000;
    lora.power = 14;
    lora.bandwidth = 7;
    lora.spreadingFactor = 12;
    lora.codingRate = 2;
    lora.address = 0xFFFE;
    lora.portName = u"/dev/ttyUSB1"_s;
    lora.dutyCycle = RadioDutyCycle::Duty1;
    lora.maximumReplyLength = 200;
    settings.lora = {lora};

    Rs485Settings bus;
    bus.address = 7;
    bus.speed = 115200;
    bus.replyWaitTime = 120;
    bus.dutyCycle = RadioDutyCycle::Duty100;
    // These choices are stored as keywords, whose exact text settingsSurviveReopen() checks.
    bus.dataBits = RS485PortSettings::DataBits7;
    bus.stopBits = RS485PortSettings::StopBits1andHalf;
    bus.parity = RS485PortSettings::ParityMark;
    bus.flowControl = RS485PortSettings::ControlSoftware;
    bus.rawMode = true;
    bus.portName = u"/dev/ttyS0"_s;
    settings.rs485 = {bus, Rs485Settings()};
    return settings;
}

} // namespace

// Qt Test pairs upgradeFromVersion1_data() with upgradeFromVersion1() by name and runs the latter
// once for each row of data.
class tst_SettingsStorage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and gives it an empty folder, so the layouts written by the
    // upgrade tests cannot meet.
    void init();

    void freshDatabase();
    void settingsSurviveReopen();
    void saveDropsSurplusRows();
    void failedSaveKeepsStoredSettings();
    void keywordsAreReadLeniently();
    void upgradeFromVersion1_data();
    void upgradeFromVersion1();
    void upgradeFromVersion2();
    void newerVersionLeftAlone();

private:
    // Opens the same folder on each call within a test. The upgrade tests rely on this to find the
    // old tables again through a second database object.
    std::unique_ptr<StorageDatabase> openDatabase();
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SettingsStorage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::unique_ptr<StorageDatabase> tst_SettingsStorage::openDatabase()
{
    return std::make_unique<StorageDatabase>(m_dir->filePath(u"backend"_s));
}

void tst_SettingsStorage::freshDatabase()
{
    auto database = openDatabase();
    SettingsStorage storage(database->dbManager());
    DbManager::Client &client = storage.client();
    QCOMPARE(StorageTest::versionRows(client, u"Settings"_s), u"(0, 5)"_s);
    // The order of the columns matters as well as their names, because the SELECT * checks below
    // compare cells by position.
    QCOMPARE(StorageTest::columns(client, u"Settings_Rs485"_s),
             (QStringList{u"id"_s, u"rs485_address"_s, u"rs485_speed"_s, u"rs485_reply_wait_time"_s,
                          u"rs485_duty_cycle"_s, u"rs485_port_name"_s, u"rs485_data_bits"_s,
                          u"rs485_stop_bits"_s, u"rs485_parity"_s, u"rs485_flow_control"_s,
                          u"rs485_raw_mode"_s}));
    QCOMPARE(StorageTest::columns(client, u"Settings_Lora"_s),
             (QStringList{u"id"_s, u"lora_frequency"_s, u"lora_power"_s, u"lora_bandwidth"_s,
                          u"lora_spreading_factor"_s, u"lora_coding_rate"_s, u"lora_address"_s,
                          u"lora_port_name"_s, u"lora_maximum_reply_length"_s,
                          u"lora_duty_cycle"_s}));
    // The default levels are even steps of 51: 255 for full power, 204 for 80 percent, down to 0.
    // This single row has id 1, whereas the list tables count from 0.
    QCOMPARE(rows(client, u"SELECT * FROM Settings"_s),
             (QVariantList{QVariant(QVariantList{1, 255, 204, 153, 102, 51, 0})}));
    // A new database starts with one default radio but with no modem and no bus.
    QCOMPARE(rows(client, u"SELECT * FROM Settings_Mrf"_s),
             (QVariantList{QVariant(QVariantList{0, 0, 12288, 15, u"duty50"_s})}));
    QCOMPARE(StorageTest::count(client, u"Settings_Lora"_s), 0);
    QCOMPARE(StorageTest::count(client, u"Settings_Rs485"_s), 0);

    Settings expected;
    expected.mrf = {MrfSettings()};
    QVERIFY(storage.load() == expected);

    // A second construction must not insert the defaults again: another radio row would make
    // load() differ from expected.
    SettingsStorage again(database->dbManager());
    QCOMPARE(StorageTest::versionRows(again.client(), u"Settings"_s), u"(0, 5)"_s);
    QVERIFY(again.load() == expected);
}

void tst_SettingsStorage::settingsSurviveReopen()
{
    {
        auto database = openDatabase();
        SettingsStorage storage(database->dbManager());
        QVERIFY(storage.save(sampleSettings()));
        // Reads the first bus directly, since a round trip alone would not show which keywords end
        // up in the file. The raw mode flag is stored as 1.
        const QVariantList bus = StorageTest::firstRow(
                storage.client(),
                u"SELECT rs485_duty_cycle, rs485_data_bits, rs485_stop_bits, rs485_parity,"
                " rs485_flow_control, rs485_raw_mode FROM Settings_Rs485 WHERE id == 0"_s);
        QCOMPARE(bus, (QVariantList{u"duty100"_s, u"7bits"_s, u"1.5stop"_s, u"mark"_s,
                                    u"software"_s, 1}));
    }
    auto database = openDatabase();
    SettingsStorage storage(database->dbManager());
    const Settings loaded = storage.load();
    const Settings expected = sampleSettings();
    // Compared part by part, so that a failure tells which group of settings was lost.
    QVERIFY(loaded.pwm == expected.pwm);
    QVERIFY(loaded.mrf == expected.mrf);
    QVERIFY(loaded.lora == expected.lora);
    QVERIFY(loaded.rs485 == expected.rs485);
}

void tst_SettingsStorage::saveDropsSurplusRows()
{
    auto database = openDatabase();
    SettingsStorage storage(database->dbManager());
    QVERIFY(storage.save(sampleSettings()));

    Settings fewer = sampleSettings();
    // Three radios become two and two buses become none, so save() has to delete the rows beyond
    // the new lists and not just overwrite those it still needs.
    fewer.mrf.pop_back();
    fewer.rs485.clear();
    QVERIFY(storage.save(fewer));
    // With two rows in the list the braces are unambiguous, so the QVariant wrapper described at
    // rows() is not needed.
    QCOMPARE(rows(storage.client(), u"SELECT id FROM Settings_Mrf ORDER BY id"_s),
             (QVariantList{QVariantList{0}, QVariantList{1}}));
    QCOMPARE(StorageTest::count(storage.client(), u"Settings_Rs485"_s), 0);
    QCOMPARE(StorageTest::count(storage.client(), u"Settings"_s), 1);
    QVERIFY(storage.load() == fewer);
}

void tst_SettingsStorage::failedSaveKeepsStoredSettings()
{
    auto database = openDatabase();
    SettingsStorage storage(database->dbManager());
    QVERIFY(storage.save(sampleSettings()));

    // Stands in for a failure late in the save: the RS485 rows are refused.
    QVERIFY(storage.client().exec(u"CREATE TRIGGER refuse_bus BEFORE INSERT ON Settings_Rs485"
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END"_s));
    Settings changed = sampleSettings();
    // Changes other tables too. If the save were not undone as a whole, the level 1 or the emptied
    // radio list would show in the load() below.
    changed.pwm.byteFor100Power = 1;
    changed.mrf.clear();
    changed.rs485.push_back(Rs485Settings());
    // The pattern is the trigger's own message, so the expected warning is tied to this refusal
    // and not to some other SQL error.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refused"_s));
    QVERIFY(!storage.save(changed));
    QVERIFY(storage.load() == sampleSettings());
}

void tst_SettingsStorage::keywordsAreReadLeniently()
{
    auto database = openDatabase();
    SettingsStorage storage(database->dbManager());
    DbManager::Client &client = storage.client();
    // Values outside the field's range are cut to its width: 300 loads as 300 - 256 = 44, and the
    // LoRa address 70000 below as 70000 - 65536 = 4464.
    QVERIFY(client.exec(u"UPDATE Settings SET pwm_100power = 300"_s));
    QVERIFY(client.exec(u"UPDATE Settings_Mrf SET mrf_duty_cycle = 'DUTY10'"_s));
    // Id 4 here and id 9 for the bus leave gaps on purpose: load() must return lists of one entry,
    // not lists padded up to the id. The word duty75 is unknown and falls back to Duty50.
    QVERIFY(client.exec(u"INSERT INTO Settings_Lora (id, lora_frequency, lora_power,"
                        " lora_bandwidth, lora_spreading_factor, lora_coding_rate, lora_address,"
                        " lora_duty_cycle) VALUES (4, 1, 2, 3, 4, 5, 70000, 'duty75')"_s));
    // Keywords match in any letter case, so '1.5STOP' and '6Bits' are recognised, while the
    // unknown 'sometimes' becomes ParityNone.
    QVERIFY(client.exec(u"INSERT INTO Settings_Rs485 (id, rs485_address, rs485_speed,"
                        " rs485_reply_wait_time, rs485_stop_bits, rs485_parity, rs485_data_bits)"
                        " VALUES (9, 1, 9600, 50, '1.5STOP', 'sometimes', '6Bits')"_s));

    Settings loaded = storage.load();
    QCOMPARE(loaded.pwm.byteFor100Power, quint8(44));
    QCOMPARE(loaded.mrf.at(0).dutyCycle, RadioDutyCycle::Duty10);
    QCOMPARE(loaded.lora.size(), size_t(1));
    QCOMPARE(loaded.lora[0].dutyCycle, RadioDutyCycle::Duty50);
    QCOMPARE(loaded.lora[0].address, quint16(70000 & 0xFFFF));
    QCOMPARE(loaded.rs485.size(), size_t(1));
    QCOMPARE(loaded.rs485[0].stopBits, RS485PortSettings::StopBits1andHalf);
    QCOMPARE(loaded.rs485[0].parity, RS485PortSettings::ParityNone);
    QCOMPARE(loaded.rs485[0].dataBits, RS485PortSettings::DataBits6);

    // Saved back under the keywords and the positions of the list.
    QVERIFY(storage.save(loaded));
    QCOMPARE(StorageTest::firstRow(client, u"SELECT mrf_duty_cycle FROM Settings_Mrf"_s),
             (QVariantList{u"duty10"_s}));
    QCOMPARE(rows(client, u"SELECT id, rs485_stop_bits FROM Settings_Rs485"_s),
             (QVariantList{QVariant(QVariantList{0, u"1.5stop"_s})}));
}

// Names and types here must agree with the QFETCH lines of the test. That is why the frequencies
// are written as LL literals: the column is a qlonglong.
void tst_SettingsStorage::upgradeFromVersion1_data()
{
    QTest::addColumn<int>("mrfChannel");
    QTest::addColumn<qlonglong>("loraFrequency");
    QTest::addColumn<int>("loraAddress");
    QTest::addColumn<QVariantList>("expectedMrf");
    QTest::addColumn<QVariantList>("expectedLora");

    // The row of a new database. It is expected when the old channel is 0, and then the old pan 7
    // and address 12290 are dropped too.
    const QVariantList defaultMrf{QVariant(QVariantList{0, 0, 12288, 15, u"duty50"_s})};
    // Ends with an empty port name, a reply length of 64 and duty50, which version 1 had no
    // columns for and the upgrade fills in.
    const QVariantList oneLora{
            QVariant(QVariantList{0, 434000000, 20, 8, 9, 3, 5, u""_s, 64, u"duty50"_s})};
    QTest::addRow("no radio, no modem") << 0 << 0LL << 5 << defaultMrf << QVariantList();
    // A channel of 256 cut to 8 bits is 0 and so counts as no radio. In the last row, the address
    // 0x10000 cut to 16 bits is 0 in the same way and drops the modem, although its frequency is
    // set.
    QTest::addRow("channel cut to zero") << 256 << 0LL << 5 << defaultMrf << QVariantList();
    // 0x3002 is the 12290 that the test inserts as the old radio address.
    const QVariantList radioMrf{QVariant(QVariantList{0, 7, 0x3002, 20, u"duty50"_s})};
    QTest::addRow("radio and modem") << 20 << 434000000LL << 5 << radioMrf << oneLora;
    QTest::addRow("modem without address")
            << 20 << 434000000LL << 0x10000 << radioMrf << QVariantList();
}

void tst_SettingsStorage::upgradeFromVersion1()
{
    QFETCH(int, mrfChannel);
    QFETCH(qlonglong, loraFrequency);
    QFETCH(int, loraAddress);
    QFETCH(QVariantList, expectedMrf);
    QFETCH(QVariantList, expectedLora);
    {
        auto database = openDatabase();
        // Uses a bare client, because constructing a SettingsStorage at this point would create
        // the current tables before the old one could be written.
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(version1Table));
        writeVersion(client, 1);
        QVERIFY(client.exec(u"INSERT INTO Settings VALUES (1, 240, 190, 140, 90, 40, 3, 7, 12290,"
                            " :channel, :frequency, 20, 8, 9, 3, :address)"_s,
                            {{u":channel"_s, mrfChannel},
                             {u":frequency"_s, loraFrequency},
                             {u":address"_s, loraAddress}}));
    }
    auto database = openDatabase();
    SettingsStorage storage(database->dbManager());
    DbManager::Client &client = storage.client();
    QCOMPARE(StorageTest::versionRows(client, u"Settings"_s), u"(0, 5)"_s);
    QCOMPARE(rows(client, u"SELECT * FROM Settings"_s),
             (QVariantList{QVariant(QVariantList{1, 240, 190, 140, 90, 40, 3})}));
    QCOMPARE(rows(client, u"SELECT * FROM Settings_Mrf"_s), expectedMrf);
    QCOMPARE(rows(client, u"SELECT * FROM Settings_Lora"_s), expectedLora);
    QCOMPARE(StorageTest::count(client, u"Settings_Rs485"_s), 0);
    // The radio columns must be gone from Settings once their values have moved to tables of their
    // own.
    QVERIFY(!StorageTest::columns(client, u"Settings"_s).contains(u"mrf_pan"_s));
}

void tst_SettingsStorage::upgradeFromVersion2()
{
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(u"CREATE TABLE Settings (id INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                            " pwm_100power INTEGER NOT NULL, pwm_80power INTEGER NOT NULL,"
                            " pwm_60power INTEGER NOT NULL, pwm_40power INTEGER NOT NULL,"
                            " pwm_20power INTEGER NOT NULL, pwm_0power INTEGER NOT NULL)"_s));
        QVERIFY(client.exec(u"CREATE TABLE Settings_Mrf (id INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                            " mrf_pan INTEGER NOT NULL, mrf_address INTEGER NOT NULL,"
                            " mrf_channel INTEGER NOT NULL)"_s));
        QVERIFY(client.exec(u"CREATE TABLE Settings_Lora (id INTEGER PRIMARY KEY UNIQUE NOT NULL,"
                            " lora_transmitter INTEGER NOT NULL, lora_frequency INTEGER NOT NULL,"
                            " lora_power INTEGER NOT NULL, lora_bandwidth INTEGER NOT NULL,"
                            " lora_spreading_factor INTEGER NOT NULL,"
                            " lora_coding_rate INTEGER NOT NULL,"
                            " lora_address INTEGER NOT NULL)"_s));
        writeVersion(client, 2);
        QVERIFY(client.exec(u"INSERT INTO Settings VALUES (1, 255, 204, 153, 102, 51, 0)"_s));
        QVERIFY(client.exec(u"INSERT INTO Settings_Mrf VALUES (0, 1, 2, 3)"_s));
        // The cells are id, transmitter flag, frequency, power, bandwidth, spreading factor,
        // coding rate and address. The higher id goes in first, so the order after the upgrade
        // cannot come from the order of insertion.
        QVERIFY(client.exec(
                u"INSERT INTO Settings_Lora VALUES (7, 1, 868000000, 10, 7, 8, 1, 9)"_s));
        QVERIFY(client.exec(
                u"INSERT INTO Settings_Lora VALUES (3, 0, 434000000, 20, 8, 9, 2, 8)"_s));
    }
    auto database = openDatabase();
    SettingsStorage storage(database->dbManager());
    // Ids are renumbered from 0 in their old order: 3 becomes 0 and 7 becomes 1. The modem whose
    // transmitter flag was 0 is kept like the other.
    QCOMPARE(rows(storage.client(), u"SELECT id, lora_frequency, lora_port_name FROM Settings_Lora"
                                    " ORDER BY id"_s),
             (QVariantList{QVariantList{0, 434000000, u""_s}, QVariantList{1, 868000000, u""_s}}));
    const Settings loaded = storage.load();
    QCOMPARE(loaded.lora.size(), size_t(2));
    QCOMPARE(loaded.lora[0].address, quint16(8));
    QCOMPARE(loaded.lora[1].address, quint16(9));
    QCOMPARE(loaded.mrf.size(), size_t(1));
    QCOMPARE(loaded.mrf[0].hostChannel, quint8(3));
    // Version 2 had no duty cycle column, so the upgraded radio gets the default.
    QCOMPARE(loaded.mrf[0].dutyCycle, RadioDutyCycle::Duty50);
}

void tst_SettingsStorage::newerVersionLeftAlone()
{
    {
        auto database = openDatabase();
        DbManager::Client client = database->dbManager()->open();
        QVERIFY(client.exec(version1Table));
        // One above the version the storage writes itself. The table keeps the version 1 layout,
        // so any upgrade step run by mistake would remove mrf_pan and fail the last check.
        writeVersion(client, 6);
    }
    auto database = openDatabase();
    SettingsStorage storage(database->dbManager());
    QCOMPARE(StorageTest::versionRows(storage.client(), u"Settings"_s), u"(0, 6)"_s);
    QVERIFY(StorageTest::columns(storage.client(), u"Settings"_s).contains(u"mrf_pan"_s));
}

TARVIK_TEST_MAIN(tst_SettingsStorage)
#include "tst_settingsstorage.moc"
