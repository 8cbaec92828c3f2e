/*
 * Checks how device states, device modes and device types are turned into JSON:API entities and
 * read back. Records are written, brought to QJsonObject and compared with golden JSON, so key
 * order and spacing do not matter, and the reading direction starts from JSON text or from what
 * was just written. A lamp type built by one helper is the common sample for the device type
 * tests, and another helper compares two types field by field. Input with missing, misspelt or
 * wrongly typed members is expected to give defaults, not errors.
 */
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapidevicetypeinfo.h"

#include "jsonapiwire.h"
#include "tarviktest.h"

#include <QJsonArray>

// These nested types are used as columns of test data, which QTest stores by metatype. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(Model::DeviceTypeInfo::Parameter)
Q_DECLARE_METATYPE(Model::DeviceMode::Mode)

using namespace Qt::StringLiterals;
using JsonApiWire::entity;
using JsonApiWire::json;
using JsonApiWire::received;
using Model::DeviceTypeInfo;

namespace {

// The goldens contain this uid as text with braces, the form in which it is written.
const QUuid uidA = QUuid::fromString(u"{11111111-1111-1111-1111-111111111111}"_s);

// Builds a declaration whose description follows from its name: level gets "level description",
// which the goldens rely on. Passing a default-constructed TypedValue means that there is no
// default.
DeviceTypeInfo::Parameter field(const QString &name, DeviceTypeInfo::Access access,
                                const Model::ValueLimits &limits,
                                const Model::TypedValue &defaultValue)
{
    DeviceTypeInfo::Parameter parameter;
    parameter.identificator = name;
    parameter.description = name + u" description"_s;
    parameter.access = access;
    parameter.limits = DeviceTypeInfo::Parameter::Limits(limits, defaultValue);
    return parameter;
}

// The sample type fills nearly all members with values that differ from their defaults, so that a
// member lost on the way shows in compareTypes. It is built anew on each call, and a test may
// change its copy freely.
DeviceTypeInfo lampType()
{
    DeviceTypeInfo::Parameter level = field(u"level"_s, DeviceTypeInfo::Access::InOut,
                                            Model::ValueLimits(Model::IntegerLimits(0, 100)),
                                            Model::TypedValue::fromInteger(50));
    // Written as op "==", property "mode" and value 1 in the expected JSON of deviceTypeGolden.
    level.visibility = DeviceTypeInfo::VisibilityCondition(
            u"mode"_s, DeviceTypeInfo::VisibilityCondition::Op::Equal, 1);
    DeviceTypeInfo::Function blink;
    blink.identificator = u"blink"_s;
    blink.description = u"Мигать"_s;
    blink.parameters = {field(u"times"_s, DeviceTypeInfo::Access::In,
                              Model::ValueLimits(Model::IntegerLimits(1, 10)),
                              Model::TypedValue::fromInteger(3))};
    // The two numbers after the url are the version, 1, and the sort order, 7. Just the sort order
    // appears in the written attributes.
    return DeviceTypeInfo(
            QUrl(u"qrc:/devices/Lamp/Lamp.qml"_s), 1, 7,
            Model::ValueLimits(Model::IntegerLimits(1, 65535)), u"Лампа"_s,
            {u"Lamp-2"_s, u"Lamp-3"_s}, u"Светильник"_s, {u"light"_s}, u"lamp"_s, u"ru_RU"_s,
            u"{{name}}"_s, {level},
            {field(u"power"_s, DeviceTypeInfo::Access::Out,
                   Model::ValueLimits(Model::DoubleLimits(0, 1)),
                   Model::TypedValue::fromDouble(0))},
            {blink},
            DeviceTypeInfo::Statistics(QUrl(u"qrc:/devices/Lamp/Lamp.qml"_s),
                                       DeviceTypeInfo::Statistics::Group::Zone,
                                       {{u"power"_s, u"Мощность"_s, u"double"_s,
                                         DeviceTypeInfo::Statistics::IntervalStrategy::Max}}),
            true, {u"MRFUSBRouter.qml"_s, u"LoraRouter.qml"_s}, {u"port"_s});
}

// A failed QCOMPARE by default returns from this helper and not from the test that called it: the
// test is marked as failed but carries on after the call.
void compareTypes(const DeviceTypeInfo &read, const DeviceTypeInfo &expected)
{
    QCOMPARE(read.url, expected.url);
    // Compared with the constant because the version is not among the written attributes, so a
    // type that was read has version 1 whatever the sender had.
    QCOMPARE(read.version, 1);
    QCOMPARE(read.sortOrder, expected.sortOrder);
    QCOMPARE(read.addressDefinition, expected.addressDefinition);
    QCOMPARE(read.name, expected.name);
    QCOMPARE(read.subNames, expected.subNames);
    QCOMPARE(read.description, expected.description);
    QCOMPARE(read.tags, expected.tags);
    QCOMPARE(read.commonType, expected.commonType);
    QCOMPARE(read.locale, expected.locale);
    QCOMPARE(read.entryString, expected.entryString);
    QCOMPARE(read.hasRadio, expected.hasRadio);
    QCOMPARE(read.radioWhitelist, expected.radioWhitelist);
    QCOMPARE(read.addressExtensions, expected.addressExtensions);
    QCOMPARE(read.statistics, expected.statistics);
    // Declarations compare through their descriptor form, which covers every field.
    const auto fields = [](const std::vector<DeviceTypeInfo::Parameter> &list) {
        QVariantList maps;
        for (const auto &parameter : list)
            maps.append(DeviceTypeInfo::fieldToVariant(parameter));
        return maps;
    };
    QCOMPARE(fields(read.parameters), fields(expected.parameters));
    QCOMPARE(fields(read.state), fields(expected.state));
    // The sizes are compared first, since a mismatch returns before the loop could index past the
    // end of the shorter list.
    QCOMPARE(read.functions.size(), expected.functions.size());
    for (size_t i = 0; i < read.functions.size(); ++i)
        QCOMPARE(DeviceTypeInfo::functionToVariant(read.functions[i]),
                 DeviceTypeInfo::functionToVariant(expected.functions[i]));
}

} // namespace

class tst_JsonApiDeviceRecords : public QObject
{
    Q_OBJECT

private slots:
    void deviceState_data();
    void deviceState();
    void deviceModeWords_data();
    void deviceModeWords();
    void deviceModeOutsideTheEnumeration();
    void deviceTypeGolden();
    void deviceTypeFieldForms_data();
    void deviceTypeFieldForms();
    void deviceTypeLenientReading();
};

void tst_JsonApiDeviceRecords::deviceState_data()
{
    QTest::addColumn<QVariantMap>("state");
    QTest::addColumn<QByteArray>("golden");

    QTest::addRow("empty") << QVariantMap() << QByteArray(R"({"type":"device_state",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"state":{}}})");
    QTest::addRow("nested") << QVariantMap{{u"level"_s, 42},
                                           {u"on"_s, true},
                                           {u"history"_s, QVariantList{1, u"two"_s}},
                                           {u"meter"_s, QVariantMap{{u"kwh"_s, 1.5}}}}
                            << QByteArray(R"({"type":"device_state",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"state":
        {"history":[1,"two"],"level":42,"meter":{"kwh":1.5},"on":true}}})");
}

void tst_JsonApiDeviceRecords::deviceState()
{
    QFETCH(QVariantMap, state);
    QFETCH(QByteArray, golden);
    const Model::DeviceState record(uidA, state);
    // Writing is checked against the golden, then reading starts from the golden and not from the
    // output, so that two matching mistakes cannot cancel each other out.
    QCOMPARE(json(JsonAPI::DeviceState::toVariant(record)), json(golden));
    const Model::DeviceState read = JsonAPI::DeviceState::fromVariant(entity(golden));
    QCOMPARE(read.uid, uidA);
    // Both maps are compared as JSON, because a number that came from text need not have the C++
    // type it had in the row. 42 is the same JSON number whether it is held as an int or a double.
    QCOMPARE(QJsonObject::fromVariantMap(read.state), QJsonObject::fromVariantMap(state));

    // An id without braces names the same device.
    QCOMPARE(
            JsonAPI::DeviceState::fromVariant(
                    entity(R"({"type":"device_state","id":"11111111-1111-1111-1111-111111111111"})"))
                    .uid,
            uidA);
}

// The word is matched exactly, capitals included. Anything other than "Manual" is read as Auto, so
// "manual", "MANUAL" and a missing mode give Auto.
void tst_JsonApiDeviceRecords::deviceModeWords_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<Model::DeviceMode::Mode>("mode");

    QTest::addRow("Manual") << QByteArray(R"({"mode":"Manual"})") << Model::DeviceMode::Manual;
    QTest::addRow("Auto") << QByteArray(R"({"mode":"Auto"})") << Model::DeviceMode::Auto;
    QTest::addRow("lower case") << QByteArray(R"({"mode":"manual"})") << Model::DeviceMode::Auto;
    QTest::addRow("capitals") << QByteArray(R"({"mode":"MANUAL"})") << Model::DeviceMode::Auto;
    QTest::addRow("missing") << QByteArray("{}") << Model::DeviceMode::Auto;
}

void tst_JsonApiDeviceRecords::deviceModeWords()
{
    QFETCH(QByteArray, attributes);
    QFETCH(Model::DeviceMode::Mode, mode);
    const Model::DeviceMode read = JsonAPI::DeviceMode::fromVariant(
            entity(R"({"type":"device_mode","id":"11111111-1111-1111-1111-111111111111",
                      "attributes":)"
                   + attributes + "}"));
    QCOMPARE(read, Model::DeviceMode(uidA, mode));
    // What is written back is the proper word for the mode that was read, not the text received:
    // "manual" comes in and "Auto" goes out.
    QCOMPARE(json(JsonAPI::DeviceMode::toVariant(read)),
             json(QByteArray(R"({"type":"device_mode",
                 "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"mode":")")
                  + (mode == Model::DeviceMode::Manual ? "Manual" : "Auto") + "\"}}"));
}

void tst_JsonApiDeviceRecords::deviceModeOutsideTheEnumeration()
{
    // A mode of 7 has no word, and the entity is then written without any attributes instead of
    // with an empty or invented mode. A reader takes the missing mode for Auto, so the value 7 is
    // not preserved.
    const QVariant written
            = JsonAPI::DeviceMode::toVariant(Model::DeviceMode(uidA, Model::DeviceMode::Mode(7)));
    QCOMPARE(json(written), json(R"({"type":"device_mode",
        "id":"{11111111-1111-1111-1111-111111111111}"})"));
    QCOMPARE(JsonAPI::DeviceMode::fromVariant(received(written)).mode, Model::DeviceMode::Auto);
}

void tst_JsonApiDeviceRecords::deviceTypeGolden()
{
    const QJsonObject written = json(JsonAPI::DeviceTypeInfo::toVariant(lampType()));
    QCOMPARE(written[u"type"_s].toString(), u"device_type"_s);
    QCOMPARE(written[u"id"_s].toString(), u"qrc:/devices/Lamp/Lamp.qml"_s);
    const QJsonObject attributes = written[u"attributes"_s].toObject();
    // QJsonObject returns its keys sorted, so the expected list must be alphabetical. Comparing
    // the full list also catches an attribute that was added or dropped; a new one has to be
    // entered here.
    QCOMPARE(
            attributes.keys(),
            QStringList({u"address_definition"_s, u"address_extensions"_s, u"common_type"_s,
                         u"description"_s, u"entry_string"_s, u"functions"_s, u"has_radio"_s,
                         u"locale"_s, u"name"_s, u"parameters"_s, u"radio_whitelist"_s,
                         u"sort_order"_s, u"state"_s, u"statistics"_s, u"sub_names"_s, u"tags"_s}));
    // The json helper gives an object, while parameters is an array. The expected value is
    // therefore wrapped under "v" and taken out again.
    QCOMPARE(attributes[u"parameters"_s], json(R"({"v":[{"access":"in/out","def":50,
        "description":"level description","identificator":"level","inputHint":"",
        "max":100,"min":0,"type":"int","visibility":{"op":"==","property":"mode","value":1}}]})")
                                                  [u"v"_s]);
    QCOMPARE(attributes[u"statistics"_s], json(R"({"v":{"fields":[{"description":"Мощность",
        "intervalStrategy":"max","name":"power","type":"double"}],"group":"zone",
        "interface":"qrc:/devices/Lamp/Lamp.qml"}})")[u"v"_s]);
    QCOMPARE(attributes[u"sort_order"_s].toInt(), 7);
    QCOMPARE(attributes[u"has_radio"_s].toBool(), true);

    compareTypes(JsonAPI::DeviceTypeInfo::fromVariant(entity(written)), lampType());

    // The sets read back whatever the order of their members, repeats collapsed.
    QJsonObject shuffled = written;
    // QJsonObject is a value type, so a change in the copied attributes does not reach the entity
    // until they are assigned back to it below.
    QJsonObject shuffledAttributes = attributes;
    // Three entries with one repeat must read as the two names of the sample, in whatever order
    // they come.
    shuffledAttributes[u"radio_whitelist"_s]
            = QJsonArray{u"MRFUSBRouter.qml"_s, u"LoraRouter.qml"_s, u"MRFUSBRouter.qml"_s};
    shuffled[u"attributes"_s] = shuffledAttributes;
    QCOMPARE(JsonAPI::DeviceTypeInfo::fromVariant(entity(shuffled)).radioWhitelist,
             lampType().radioWhitelist);
}

void tst_JsonApiDeviceRecords::deviceTypeFieldForms_data()
{
    QTest::addColumn<DeviceTypeInfo::Parameter>("parameter");
    QTest::addColumn<QByteArray>("golden");

    // Without a default the "def" key is absent, not null. Visibility is the opposite case: with
    // no condition it is still written, as null.
    QTest::addRow("int without default")
            << field(u"a"_s, DeviceTypeInfo::Access::Out,
                     Model::ValueLimits(Model::IntegerLimits(-5, 5)), Model::TypedValue())
            << QByteArray(R"({"access":"out","description":"a description","identificator":"a",
                  "inputHint":"","max":5,"min":-5,"type":"int","visibility":null})");
    // Void limits leave out type, min and max, so a field with neither limits nor default keeps
    // just its texts, access, input hint and visibility.
    QTest::addRow("void")
            << field(u"b"_s, DeviceTypeInfo::Access::In, Model::ValueLimits(), Model::TypedValue())
            << QByteArray(R"({"access":"in","description":"b description","identificator":"b",
                  "inputHint":"","visibility":null})");
    // JSON numbers are commonly held as doubles, which are exact for integers up to
    // 9007199254740991, that is 2^53 - 1. The 64-bit limits are clamped to that value and its
    // negative, as 9223372036854775807 would be rounded.
    QTest::addRow("int beyond the safe range")
            << field(u"c"_s, DeviceTypeInfo::Access::InOut,
                     Model::ValueLimits(Model::IntegerLimits(std::numeric_limits<qint64>::min(),
                                                             std::numeric_limits<qint64>::max())),
                     Model::TypedValue::fromInteger(1))
            << QByteArray(R"({"access":"in/out","def":1,"description":"c description",
                  "identificator":"c","inputHint":"","max":9007199254740991,
                  "min":-9007199254740991,"type":"int","visibility":null})");
}

void tst_JsonApiDeviceRecords::deviceTypeFieldForms()
{
    QFETCH(DeviceTypeInfo::Parameter, parameter);
    QFETCH(QByteArray, golden);
    DeviceTypeInfo type = lampType();
    type.parameters = {parameter};
    const QJsonObject written = json(JsonAPI::DeviceTypeInfo::toVariant(type));
    // The whole object is compared, so a key that should have been left out fails the test just as
    // a wrong value does.
    QCOMPARE(written[u"attributes"_s][u"parameters"_s][0].toObject(), json(golden));
}

void tst_JsonApiDeviceRecords::deviceTypeLenientReading()
{
    // The unfamiliar entity type does not stop the reading. The three parameters are one with
    // loosely spelt words, one with just a name and one that is not an object at all.
    const DeviceTypeInfo read = JsonAPI::DeviceTypeInfo::fromVariant(entity(R"({
        "type":"something","id":"","attributes":{
        "parameters":[{"identificator":"x","access":"Output ","type":"int",
                       "visibility":{"property":"mode","op":"=","value":2}},
                      {"identificator":"y"}, 5]}})"));
    QCOMPARE(read.url, QUrl());
    QCOMPARE(read.version, 1);
    QCOMPARE(read.sortOrder, 0);
    QCOMPARE(read.hasRadio, false);
    QVERIFY(read.radioWhitelist.isEmpty());
    // The number 5 still takes up a place in the list, as a parameter with an empty name, so the
    // positions of the others do not shift.
    QCOMPARE(read.parameters.size(), size_t(3));
    // "Output " matches in spite of its capital letter and trailing space, and the single "=" is
    // taken as Equal.
    QCOMPARE(read.parameters[0].access, DeviceTypeInfo::Access::Out);
    QCOMPARE(read.parameters[0].visibility.op, DeviceTypeInfo::VisibilityCondition::Op::Equal);
    // With type int and no "def" the default becomes integer 0, so a field written without a
    // default does not read back as one without.
    QCOMPARE(read.parameters[0].limits.defaultValue, Model::TypedValue::fromInteger(0));
    // A parameter that states neither access nor visibility is readable and writable and has no
    // condition.
    QCOMPARE(read.parameters[1].access, DeviceTypeInfo::Access::InOut);
    QCOMPARE(read.parameters[1].visibility.op, DeviceTypeInfo::VisibilityCondition::Op::None);
    QCOMPARE(read.parameters[2].identificator, QString());
}

TARVIK_TEST_MAIN(tst_JsonApiDeviceRecords)
#include "tst_jsonapidevicerecords.moc"
