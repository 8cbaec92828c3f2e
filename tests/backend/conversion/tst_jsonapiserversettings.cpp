/*
 * Checks how server settings and the BACnet mapping turn into JSON API documents and back. The
 * builders in the unnamed namespace make filled models. The golden tests write them, compare the
 * result with a literal document, then read that same literal back. Other tests read short
 * handwritten documents to pin down what absent, misplaced or unknown values become. The tests for
 * unfit numbers run a document through the change rules and compare the refused paths. Tests hand
 * nothing to one another, since each builds its own models and documents.
 */
#include "conversion/attributereader.h"
#include "conversion/jsonapibacnetmapping.h"
#include "conversion/jsonapisettings.h"

#include "jsonapiwire.h"
#include "tarviktest.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using JsonApiWire::entity;
using JsonApiWire::json;
using JsonApiWire::received;

namespace {

// Fixed rather than generated, because the golden BACnet document spells out this same value.
const QUuid uidA = QUuid::fromString(u"{11111111-1111-1111-1111-111111111111}"_s);

// The address 0x3001 is the 12289 seen in the golden document. A test that expects a row read
// without an address has to set hostAddress back to 0, as settingsMissingValues does.
Model::MrfSettings mrf(quint16 pan, quint8 channel, RadioDutyCycle::DutyCycle duty)
{
    Model::MrfSettings row;
    row.hostPan = pan;
    row.hostAddress = 0x3001;
    row.hostChannel = channel;
    row.dutyCycle = duty;
    return row;
}

// Fields not set here keep the model's defaults, and the golden document contains those too, such
// as the LoRa address 12288 or the RS-485 reply wait time 50. Changing a default in the model
// therefore means changing the golden text as well.
Model::Settings fullSettings()
{
    Model::Settings settings;
    // Two different rows show that order is kept and which one the single "radio" object repeats:
    // the first, with pan 1 and channel 11.
    settings.mrf = {mrf(1, 11, RadioDutyCycle::Duty10), mrf(2, 26, RadioDutyCycle::Duty100)};
    Model::LoraSettings lora;
    lora.frequency = 868100000;
    lora.portName = u"/dev/ttyUSB0"_s;
    lora.dutyCycle = RadioDutyCycle::Duty1;
    settings.lora = {lora};
    Model::Rs485Settings bus;
    bus.address = 7;
    bus.speed = 19200;
    bus.dataBits = RS485PortSettings::DataBits7;
    bus.stopBits = RS485PortSettings::StopBits1andHalf;
    bus.parity = RS485PortSettings::ParityMark;
    bus.flowControl = RS485PortSettings::ControlSoftware;
    bus.rawMode = true;
    bus.portName = u"/dev/ttyS1"_s;
    settings.rs485 = {bus};
    return settings;
}

// The name follows from the instance number, so instance 2 gives "Объект 2", which the golden
// document relies on. The uid is the same for every entry made here, so entries can be told apart
// by instance and name but not by uid.
Model::BacnetMapping::Entry entry(Model::BacnetMapping::EntryType type,
                                  Model::BacnetMapping::ObjectType objectType, quint32 instance)
{
    Model::BacnetMapping::Entry entry;
    entry.type = type;
    entry.objectType = objectType;
    entry.instanceId = instance;
    entry.name = u"Объект %1"_s.arg(instance);
    entry.uid = uidA;
    return entry;
}

// The two entries are the two extremes of what gets written: the first leaves the optional fields
// at their defaults, the second fills them. The device id 4194302 is the largest one the change
// rules accept.
Model::BacnetMapping fullMapping()
{
    Model::BacnetMapping mapping;
    mapping.enabled = true;
    mapping.deviceName = u"Здание"_s;
    mapping.deviceId = 4194302;
    mapping.interfaceName = u"192.168.1.10"_s;
    mapping.port = 47809;
    mapping.natGlobalIPv4 = u"10.0.0.1"_s;
    mapping.broadcastIPv4 = u"192.168.1.255"_s;
    mapping.apduTimeout = 3000;
    mapping.apduRetries = 5;
    mapping.location = u"Подвал"_s;
    mapping.allowTimeChange = true;
    mapping.locale = u"en_GB"_s;
    mapping.availableInterfaces = {u"192.168.1.10"_s, u"127.0.0.1"_s};
    Model::BacnetMapping::Entry plain = entry(Model::BacnetMapping::EntryZonePower,
                                              Model::BacnetMapping::ObjectBinaryValue, 1);
    plain.units = Model::BacnetEngineeringUnits::UNITS_VOLTS;
    // Units are left alone here, so the golden document shows the model's default for them, 95,
    // next to the 5 written for volts in the first entry.
    Model::BacnetMapping::Entry full = entry(Model::BacnetMapping::EntryDeviceArrayValue,
                                             Model::BacnetMapping::ObjectEnumValue, 2);
    full.description = u"Режим"_s;
    full.property = u"modes"_s;
    full.arrayIndex = 3;
    full.multiplier = 0.5;
    full.enumItems = {u"off"_s, u"on"_s};
    mapping.entries = {plain, full};
    return mapping;
}

// Compares field by field, so that a failure names the field that differs. A failing QCOMPARE by
// default returns from this helper only, so the calling test goes on with its next statement
// although it is already marked as failed. Views are not compared here; bacnetGolden looks at them
// itself.
void compareMappings(const Model::BacnetMapping &read, const Model::BacnetMapping &expected)
{
    QCOMPARE(read.enabled, expected.enabled);
    QCOMPARE(read.deviceName, expected.deviceName);
    QCOMPARE(read.deviceId, expected.deviceId);
    QCOMPARE(read.interfaceName, expected.interfaceName);
    QCOMPARE(read.port, expected.port);
    QCOMPARE(read.natGlobalIPv4, expected.natGlobalIPv4);
    QCOMPARE(read.broadcastIPv4, expected.broadcastIPv4);
    QCOMPARE(read.apduTimeout, expected.apduTimeout);
    QCOMPARE(read.apduRetries, expected.apduRetries);
    QCOMPARE(read.location, expected.location);
    QCOMPARE(read.allowTimeChange, expected.allowTimeChange);
    QCOMPARE(read.locale, expected.locale);
    QCOMPARE(read.availableInterfaces, expected.availableInterfaces);
    QCOMPARE(read.unfitValues, expected.unfitValues);
    // Must come before the loop: the loop indexes both lists by the size of the read one, and a
    // mismatch returns here before an index can run past the shorter list.
    QCOMPARE(read.entries.size(), expected.entries.size());
    for (size_t i = 0; i < read.entries.size(); ++i) {
        const auto &a = read.entries[i];
        const auto &b = expected.entries[i];
        QCOMPARE(a.type, b.type);
        QCOMPARE(a.objectType, b.objectType);
        QCOMPARE(a.instanceId, b.instanceId);
        QCOMPARE(a.units, b.units);
        QCOMPARE(a.name, b.name);
        QCOMPARE(a.description, b.description);
        QCOMPARE(a.uid, b.uid);
        QCOMPARE(a.property, b.property);
        QCOMPARE(a.arrayIndex, b.arrayIndex);
        QCOMPARE(a.multiplier, b.multiplier);
        QCOMPARE(a.enumItems, b.enumItems);
    }
}

} // namespace

// Qt Test runs the private slots as tests and takes a slot whose name ends in _data as the table
// for the slot with the same name before the suffix. Renaming one of such a pair without the other
// separates the test from its rows.
class tst_JsonApiServerSettings : public QObject
{
    Q_OBJECT

private slots:
    void settingsGolden();
    void settingsWithoutMrfRows();
    void settingsMissingValues();
    void settingsRadioAndMrf_data();
    void settingsRadioAndMrf();
    void settingsWordsIgnoreCase_data();
    void settingsWordsIgnoreCase();
    void settingsUnfitNumbers_data();
    void settingsUnfitNumbers();
    void bacnetGolden();
    void bacnetMissingSettings();
    void bacnetEntryForms();
    void bacnetUnfitNumbers_data();
    void bacnetUnfitNumbers();
};

void tst_JsonApiServerSettings::settingsGolden()
{
    // Compared as a JSON object, not as text, so spacing and the order of keys do not matter,
    // while the order of list rows does. The pwm bytes are the model's defaults, in steps of 51
    // for each 20 percent: 60 percent gives 153.
    const QJsonObject golden = json(R"({"type":"settings","id":"1","attributes":{
        "pwm":{"0":0,"20":51,"40":102,"60":153,"80":204,"100":255},
        "radio":{"address":12289,"channel":11,"duty_cycle":"duty10","pan":1},
        "mrf":[{"address":12289,"channel":11,"duty_cycle":"duty10","pan":1},
               {"address":12289,"channel":26,"duty_cycle":"duty100","pan":2}],
        "lora":[{"address":12288,"bandwidth":9,"coding_rate":4,"duty_cycle":"duty1",
                 "frequency":868100000,"maximum_reply_length":64,"port_name":"/dev/ttyUSB0",
                 "power":30,"spreading_factor":6}],
        "rs485":[{"address":7,"data_bits":"7bits","duty_cycle":"duty50","flow_control":"software",
                  "parity":"mark","port_name":"/dev/ttyS1","raw_mode":true,"reply_wait_time":50,
                  "speed":19200,"stop_bits":"1.5stop"}]}})");
    QCOMPARE(json(JsonAPI::Settings::toVariant(fullSettings())), golden);
    // Reading starts from the literal and not from what was just written, so a mistake made alike
    // in writing and reading cannot cancel itself out.
    QCOMPARE(JsonAPI::Settings::fromVariant(entity(golden)), fullSettings());
}

// With no MRF row there is nothing for "radio" to repeat, so the key is absent altogether, while
// the three lists are still written as empty arrays. Reading that back must not invent a row.
void tst_JsonApiServerSettings::settingsWithoutMrfRows()
{
    const QJsonObject written = json(JsonAPI::Settings::toVariant(Model::Settings()));
    QCOMPARE(written, json(R"({"type":"settings","id":"1","attributes":{
        "pwm":{"0":0,"20":51,"40":102,"60":153,"80":204,"100":255},
        "mrf":[],"lora":[],"rs485":[]}})"));
    QCOMPARE(JsonAPI::Settings::fromVariant(entity(written)), Model::Settings());
}

void tst_JsonApiServerSettings::settingsMissingValues()
{
    // Missing numbers read as 0 (the table and the rows), except the documented fallbacks.
    const Model::Settings read = JsonAPI::Settings::fromVariant(entity(R"({"type":"settings",
        "id":"1","attributes":{"mrf":[{}],"lora":[{}],"rs485":[{"port_name":"/dev/ttyS0"},7]}})"));
    Model::Settings expected;
    expected.pwm = Model::PwmSettings{};
    // The model's own defaults are not zero, 255 for full power for example, so the expected table
    // has to be cleared by hand to match a document without "pwm".
    expected.pwm.byteFor100Power = expected.pwm.byteFor80Power = expected.pwm.byteFor60Power = 0;
    expected.pwm.byteFor40Power = expected.pwm.byteFor20Power = expected.pwm.byteFor0Power = 0;
    // An absent duty cycle is one of the fallbacks: it reads as Duty50 and not as the first value
    // of the enumeration by accident.
    expected.mrf = {mrf(0, 0, RadioDutyCycle::Duty50)};
    expected.mrf[0].hostAddress = 0;
    Model::LoraSettings lora;
    // The maximum reply length is deliberately not in this list, because its absence reads as 64
    // and not as 0.
    lora.frequency = lora.power = lora.bandwidth = lora.spreadingFactor = lora.codingRate = 0;
    lora.address = 0;
    expected.lora = {lora};
    Model::Rs485Settings bus;
    bus.address = 0;
    // Two rows, because the 7 in the list is not an object but still takes up a row, filled with
    // the same fallbacks as an empty object.
    expected.rs485 = {bus, bus};
    expected.rs485[0].portName = u"/dev/ttyS0"_s;
    QCOMPARE(read, expected);
    // The expected rows take these three values from the model's defaults, so the comparison above
    // would still pass if a default and the reader changed together. The literals pin the numbers
    // themselves.
    QCOMPARE(read.lora[0].maximumReplyLength, 64u);
    QCOMPARE(read.rs485[0].speed, 9600u);
    QCOMPARE(read.rs485[0].replyWaitTime, 50u);
}

// The single "radio" object counts only when the "mrf" key is absent. Presence decides, not
// content: an empty "mrf" list beside a radio with pan 5 gives no rows, and a filled list gives
// its own rows, so the first pan is 6 and not 5. Where no row is expected, the pan column is just
// a filler.
void tst_JsonApiServerSettings::settingsRadioAndMrf_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<quint16>("firstPan");

    QTest::addRow("radio only") << QByteArray(R"({"radio":{"pan":5}})") << 1 << quint16(5);
    QTest::addRow("empty mrf beside radio")
            << QByteArray(R"({"radio":{"pan":5},"mrf":[]})") << 0 << quint16(0);
    QTest::addRow("mrf beside radio")
            << QByteArray(R"({"radio":{"pan":5},"mrf":[{"pan":6},{"pan":7}]})") << 2 << quint16(6);
    QTest::addRow("neither") << QByteArray("{}") << 0 << quint16(0);
    QTest::addRow("mrf not a list") << QByteArray(R"({"mrf":{"pan":6}})") << 0 << quint16(0);
}

void tst_JsonApiServerSettings::settingsRadioAndMrf()
{
    QFETCH(QByteArray, attributes);
    QFETCH(int, rows);
    QFETCH(quint16, firstPan);
    // The fixed text leaves the outer object open and the last brace closes it, so a table row
    // supplies a complete attributes object, braces included.
    const Model::Settings read = JsonAPI::Settings::fromVariant(
            entity(R"({"type":"settings","id":"1","attributes":)" + attributes + "}"));
    QCOMPARE(int(read.mrf.size()), rows);
    // Rows expecting an empty list have no first element to look at.
    if (rows > 0)
        QCOMPARE(read.mrf[0].hostPan, firstPan);
}

void tst_JsonApiServerSettings::settingsWordsIgnoreCase_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<Model::Rs485Settings>("expected");

    Model::Rs485Settings base;
    // A row without an address reads as address 0, and none of the rows below gives one.
    base.address = 0;
    Model::Rs485Settings duty10 = base;
    duty10.dutyCycle = RadioDutyCycle::Duty10;
    QTest::addRow("DUTY10") << QByteArray(R"({"duty_cycle":"DUTY10"})") << duty10;
    // An unknown word is not an error when reading: the field keeps its fallback, so the result
    // equals the base row.
    QTest::addRow("duty5") << QByteArray(R"({"duty_cycle":"duty5"})") << base;
    Model::Rs485Settings bits7 = base;
    bits7.dataBits = RS485PortSettings::DataBits7;
    QTest::addRow("7BITS") << QByteArray(R"({"data_bits":"7BITS"})") << bits7;
    // The word is written with a dot, "1.5stop". Ignoring case does not extend to punctuation, so
    // the comma form is an unknown word.
    QTest::addRow("comma") << QByteArray(R"({"stop_bits":"1,5stop"})") << base;
    Model::Rs485Settings even = base;
    even.parity = RS485PortSettings::ParityEven;
    even.flowControl = RS485PortSettings::ControlHardware;
    QTest::addRow("Even Hardware")
            << QByteArray(R"({"parity":"Even","flow_control":"Hardware"})") << even;
}

void tst_JsonApiServerSettings::settingsWordsIgnoreCase()
{
    QFETCH(QByteArray, row);
    QFETCH(Model::Rs485Settings, expected);
    const Model::Settings read = JsonAPI::Settings::fromVariant(
            entity(R"({"type":"settings","id":"1","attributes":{"rs485":[)" + row + "]}}"));
    QCOMPARE(read.rs485.size(), size_t(1));
    QCOMPARE(read.rs485[0], expected);
}

// The rows sit on either side of the limits: 255 fits a pwm byte, 256 does not fit a channel,
// 65536 does not fit a pan. Positions in the paths count from 0, so the bad channel after an empty
// first row is reported as mrf/1/channel.
void tst_JsonApiServerSettings::settingsUnfitNumbers_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QStringList>("unfit");

    QTest::addRow("all fit") << QByteArray(R"({"pwm":{"100":255,"0":0},"mrf":[{"channel":26}]})")
                             << QStringList();
    // Cut to eight bits, 300 would become a valid-looking 44.
    QTest::addRow("pwm 300") << QByteArray(R"({"pwm":{"100":300}})") << QStringList{u"pwm/100"_s};
    QTest::addRow("negative pwm") << QByteArray(R"({"pwm":{"0":-1}})") << QStringList{u"pwm/0"_s};
    QTest::addRow("channel 256") << QByteArray(R"({"mrf":[{},{"channel":256}]})")
                                 << QStringList{u"mrf/1/channel"_s};
    QTest::addRow("radio pan") << QByteArray(R"({"radio":{"pan":65536}})")
                               << QStringList{u"radio/pan"_s};
    QTest::addRow("fraction") << QByteArray(R"({"rs485":[{"speed":9600.5}]})")
                              << QStringList{u"rs485/0/speed"_s};
    QTest::addRow("negative frequency") << QByteArray(R"({"lora":[{"frequency":-868000000}]})")
                                        << QStringList{u"lora/0/frequency"_s};
    // A number is a JSON number: its text, which the reader once converted, is refused too.
    QTest::addRow("numeric text")
            << QByteArray(R"({"lora":[{"power":"14"}]})") << QStringList{u"lora/0/power"_s};
    QTest::addRow("numeric text too large")
            << QByteArray(R"({"lora":[{"power":"4294967296"}]})") << QStringList{u"lora/0/power"_s};
}

// The settings' rules refuse, by their path, the numbers their fields cannot hold: a change
// is then never applied with a number cut to fit.
void tst_JsonApiServerSettings::settingsUnfitNumbers()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QStringList, unfit);
    const JsonAPI::AttributeRefusals refused = JsonAPI::checkEntity(
            JsonAPI::Settings::changeRules(),
            entity(R"({"type":"settings","id":"1","attributes":)" + attributes + "}"),
            JsonAPI::ReadMode::Addition);
    // Compared without sorting, which is enough while no table row expects more than one path. A
    // row with several would depend on the order of reporting; bacnetUnfitNumbers sorts for that
    // reason.
    QCOMPARE(JsonAPI::refusedPaths(refused), unfit);
}

void tst_JsonApiServerSettings::bacnetGolden()
{
    // The first entry has no keys for description, property, array index, multiplier or enum
    // items, since it leaves them at their defaults. Reading restores those defaults, which the
    // comparison with fullMapping checks.
    const QJsonObject golden = json(R"({"type":"bacnet_mapping","id":"1","attributes":{
        "allow_time_change":true,"apdu_retries":5,"apdu_timeout":3000,
        "available_interfaces":["192.168.1.10","127.0.0.1"],"broadcast_ipv4":"192.168.1.255",
        "device_id":4194302,"device_name":"Здание","enabled":true,"interface_name":"192.168.1.10",
        "locale":"en_GB","location":"Подвал","nat_global_ipv4":"10.0.0.1","port":47809,
        "entries":[
          {"instance_id":1,"name":"Объект 1","object_type":"binary_value","type":"zone_power",
           "uid":"{11111111-1111-1111-1111-111111111111}","units":5},
          {"array_index":3,"description":"Режим","enum_items":["off","on"],"instance_id":2,
           "multiplier":0.5,"name":"Объект 2","object_type":"enum_value","property":"modes",
           "type":"array_value","uid":"{11111111-1111-1111-1111-111111111111}","units":95}]}})");
    Model::BacnetMapping mapping = fullMapping();
    // A view is added only to show that views stay out of this document: the golden text has none,
    // and the mapping read from it must have none either.
    mapping.views.emplace_back(u"Зал"_s, 1, uidA);
    QCOMPARE(json(JsonAPI::BacnetMapping::toVariant(mapping)), golden);
    compareMappings(JsonAPI::BacnetMapping::fromVariant(entity(golden)), fullMapping());
    QVERIFY(JsonAPI::BacnetMapping::fromVariant(entity(golden)).views.empty());
}

void tst_JsonApiServerSettings::bacnetMissingSettings()
{
    const Model::BacnetMapping read = JsonAPI::BacnetMapping::fromVariant(
            entity(R"({"type":"bacnet_mapping","id":"1","attributes":{"enabled":true}})"));
    Model::BacnetMapping expected;
    expected.enabled = true;
    // The device name and id do not fall back to the model's defaults when absent: they read as
    // empty and 0. The port, timeout and retries do, and are checked by number below.
    expected.deviceName.clear();
    expected.deviceId = 0;
    expected.locale = u"ru"_s;
    compareMappings(read, expected);
    QCOMPARE(read.port, quint16(47808));
    QCOMPARE(read.apduTimeout, quint16(2000));
    QCOMPARE(read.apduRetries, quint8(3));

    const QJsonObject empty = json(JsonAPI::BacnetMapping::toVariant(Model::BacnetMapping()));
    QCOMPARE(empty[u"attributes"_s][u"entries"_s].toArray(), QJsonArray());
}

void tst_JsonApiServerSettings::bacnetEntryForms()
{
    // An entry of a type outside the table is written with an empty type.
    Model::BacnetMapping mapping;
    mapping.entries = {
            entry(Model::BacnetMapping::EntryType(9), Model::BacnetMapping::ObjectAnalogInput, 4)};
    const QJsonObject written = json(JsonAPI::BacnetMapping::toVariant(mapping));
    QCOMPARE(written[u"attributes"_s][u"entries"_s][0][u"type"_s].toString(), QString());
    // The type number does not survive the round trip: 9 is written as an empty word, and an empty
    // word reads as EntryInvalid.
    QCOMPARE(JsonAPI::BacnetMapping::fromVariant(entity(written)).entries.at(0).type,
             Model::BacnetMapping::EntryInvalid);

    const Model::BacnetMapping read = JsonAPI::BacnetMapping::fromVariant(entity(R"({
        "type":"bacnet_mapping","id":"1","attributes":{"entries":[
          {"type":"zone_power","uid":"11111111-1111-1111-1111-111111111111"}, 5]}})"));
    // The bare 5 still becomes an entry, so positions in the read list match those in the
    // document.
    QCOMPARE(read.entries.size(), size_t(2));
    QCOMPARE(read.entries[0].type, Model::BacnetMapping::EntryZonePower);
    QCOMPARE(read.entries[0].objectType, Model::BacnetMapping::ObjectNone);
    // Absent units read as 0, unlike a newly made entry, whose default is 95. An absent multiplier
    // is different again and reads as 1.0.
    QCOMPARE(read.entries[0].units, Model::BacnetEngineeringUnits::Units(0));
    QCOMPARE(read.entries[0].uid, uidA);
    QCOMPARE(read.entries[0].multiplier, 1.0);
    QCOMPARE(read.entries[1].type, Model::BacnetMapping::EntryInvalid);
    QCOMPARE(read.entries[1].multiplier, 1.0);
}

void tst_JsonApiServerSettings::bacnetUnfitNumbers_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QStringList>("unfit");

    // An instance number is 22 bits, and their largest value stands for none.
    QTest::addRow("largest values") << QByteArray(R"({"port":65535,"apdu_retries":255,
        "apdu_timeout":65535,"device_id":4194302,"entries":[{"instance_id":4194302,
        "units":65535,"array_index":2147483647}]})")
                                    << QStringList();
    QTest::addRow("device id 4194303")
            << QByteArray(R"({"device_id":4194303})") << QStringList{u"device_id"_s};
    QTest::addRow("object instance 4194303")
            << QByteArray(R"({"entries":[{"instance_id":4194303}]})")
            << QStringList{u"entries/0/instance_id"_s};
    QTest::addRow("port 70000") << QByteArray(R"({"port":70000})") << QStringList{u"port"_s};
    QTest::addRow("retries 256") << QByteArray(R"({"apdu_retries":256})")
                                 << QStringList{u"apdu_retries"_s};
    QTest::addRow("negative port") << QByteArray(R"({"port":-1})") << QStringList{u"port"_s};
    QTest::addRow("negative device id")
            << QByteArray(R"({"device_id":-5})") << QStringList{u"device_id"_s};
    QTest::addRow("timeout as text")
            << QByteArray(R"({"apdu_timeout":"65536"})") << QStringList{u"apdu_timeout"_s};
    // The empty first entry shifts the bad one to position 1. Cut to 32 and 16 bits, the instance
    // and the units would both turn into a plausible 0; the index is refused for being negative.
    QTest::addRow("entry numbers")
            << QByteArray(R"({"entries":[{},{"instance_id":4294967296,"units":65536,
                "array_index":-1}]})")
            << QStringList{u"entries/1/instance_id"_s, u"entries/1/units"_s,
                           u"entries/1/array_index"_s};
}

void tst_JsonApiServerSettings::bacnetUnfitNumbers()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QStringList, unfit);
    const JsonAPI::Entity sent
            = entity(R"({"type":"bacnet_mapping","id":"1","attributes":)" + attributes + "}");
    QStringList noted = JsonAPI::refusedPaths(JsonAPI::checkEntity(
            JsonAPI::BacnetMapping::changeRules(), sent, JsonAPI::ReadMode::Addition));
    // One row expects three paths, and the order in which the rules report them is not part of
    // what is tested, so both lists are sorted.
    noted.sort();
    unfit.sort();
    QCOMPARE(noted, unfit);
    // Picks out the row of largest values, to show that numbers which pass the rules also arrive
    // uncut when read. A new fitting row containing 65535 would enter here too and would need the
    // same values, including an entry.
    if (unfit.isEmpty() && attributes.contains("65535")) {
        const Model::BacnetMapping read = JsonAPI::BacnetMapping::fromVariant(sent);
        QCOMPARE(read.port, quint16(65535));
        QCOMPARE(read.apduRetries, quint8(255));
        QCOMPARE(read.deviceId, 4194302u);
        QCOMPARE(read.entries.at(0).instanceId, 4194302u);
        QCOMPARE(read.entries.at(0).arrayIndex, 2147483647);
    }
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it, as below.
TARVIK_TEST_MAIN(tst_JsonApiServerSettings)
#include "tst_jsonapiserversettings.moc"
