/*
 * Checks how a device descriptor becomes a QVariantMap, how that map is rendered through Mustache
 * entry templates, and how a radio's kind and index are packed into a uid and read back. The parts
 * build on each other: lampAt takes its radio uid from makeRadioUid, toVariant turns the
 * descriptor into a map, and the entry rendering tests use that map as context. A change to the
 * map's keys or value types can therefore show up in rendered text as well. The uid tests compare
 * against full uid strings, which pins the byte layout.
 */
#include "conversion/mustachetemplate.h"
#include "conversion/radiouid.h"
#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"

#include "tarviktest.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using Model::DeviceDescriptor;
using Model::RadioType;
using Model::TypedValue;

namespace {

// The device uid is fixed so that tests can compare it as text. The zone uid is null and the
// version is 1; only address and data vary between callers.
DeviceDescriptor lampAt(const TypedValue &address, const QVariantMap &data = {})
{
    return DeviceDescriptor(QUrl(u"Lamp.qml"_s), QUuid(u"{5b0c4d3e-0f1a-4c5d-9e8f-7a6b5c4d3e2f}"_s),
                            QUuid(), 1, address, data, Model::makeRadioUid(RadioType::Mrf, 0));
}

} // namespace

// The slots share no state, as each builds its own descriptors, templates and uids, so one can be
// run alone. Types named in QFETCH have to match the column types declared in the _data partner.
class tst_DeviceDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void variantForm();
    void variantFormOfEmptyDescriptor();
    void renderEntry_data();
    void renderEntry();
    void renderRejectsBrokenTemplate();
    void compiledTemplateRendersMany();
    void makeRadioUid_data();
    void makeRadioUid();
    void parseRadioUid_data();
    void parseRadioUid();
    void radioUidRoundTrip();
};

void tst_DeviceDescriptor::variantForm()
{
    const QUuid zone = QUuid::createUuid();
    const QVariantMap data{{u"name"_s, u"Кухня"_s}, {u"repeatInterval"_s, 15000}};
    DeviceDescriptor lamp = lampAt(TypedValue::fromInteger(4001), data);
    lamp.zoneUid = zone;

    const QVariant variant = DeviceDescriptor::toVariant(lamp);
    QCOMPARE(variant.metaType(), QMetaType::fromType<QVariantMap>());
    const QVariantMap map = variant.toMap();
    // QMap returns its keys sorted, so the expected list is alphabetical. Comparing the whole list
    // also catches a key that was added without notice.
    QCOMPARE(map.keys(), (QStringList{u"address"_s, u"data"_s, u"radioUid"_s, u"uid"_s, u"url"_s,
                                      u"version"_s, u"zoneUid"_s}));
    QCOMPARE(map.value(u"url"_s), QVariant(QUrl(u"Lamp.qml"_s)));
    // uid and zoneUid are braced text, while radioUid below stays a QUuid. QVariant does not treat
    // the two types as equal, so these checks fix the type as well as the value.
    QCOMPARE(map.value(u"uid"_s), QVariant(u"{5b0c4d3e-0f1a-4c5d-9e8f-7a6b5c4d3e2f}"_s));
    QCOMPARE(map.value(u"zoneUid"_s), QVariant(zone.toString(QUuid::WithBraces)));
    QCOMPARE(map.value(u"version"_s), QVariant(1));
    QCOMPARE(map.value(u"address"_s), QVariant(qlonglong(4001)));
    QCOMPARE(map.value(u"data"_s), QVariant(data));
    QCOMPARE(map.value(u"radioUid"_s),
             QVariant(QUuid(u"{00000d9a-ffff-ff00-0000-000000000100}"_s)));

    // The address keeps its own type: 4001 went in as an integer, and an IP address goes in as
    // plain text.
    const QVariantMap textAddress
            = DeviceDescriptor::toVariant(lampAt(TypedValue::fromString(u"192.168.0.10"_s)))
                      .toMap();
    QCOMPARE(textAddress.value(u"address"_s), QVariant(u"192.168.0.10"_s));
}

void tst_DeviceDescriptor::variantFormOfEmptyDescriptor()
{
    const QVariantMap map = DeviceDescriptor::toVariant(DeviceDescriptor()).toMap();
    // A default descriptor still gives the full set of keys, with null or zero values, so a
    // template finds each name it may ask for.
    QCOMPARE(map.size(), 7);
    QCOMPARE(map.value(u"zoneUid"_s), QVariant(u"{00000000-0000-0000-0000-000000000000}"_s));
    // The type is checked separately because toUuid() returns a null uid for a missing key too.
    QCOMPARE(map.value(u"radioUid"_s).metaType(), QMetaType::fromType<QUuid>());
    QVERIFY(map.value(u"radioUid"_s).toUuid().isNull());
    QCOMPARE(map.value(u"address"_s), QVariant(qlonglong(0)));
    QCOMPARE(map.value(u"data"_s), QVariant(QVariantMap()));
}

void tst_DeviceDescriptor::renderEntry_data()
{
    QTest::addColumn<QString>("entryString");
    QTest::addColumn<TypedValue>("address");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("expected");

    // The inverted section {{^data.name}} prints when the name is missing or empty, so exactly one
    // of the two sections shows.
    const QString lampTemplate = u"{{data.name}}{{^data.name}}Lamp{{/data.name}}: {{address}}"_s;
    const QString fallback = Model::DeviceTypeInfo::defaultEntryString();
    QTest::addRow("no name") << lampTemplate << TypedValue::fromInteger(4001) << QVariantMap()
                             << u"Lamp: 4001"_s;
    QTest::addRow("empty name") << lampTemplate << TypedValue::fromInteger(7)
                                << QVariantMap{{u"name"_s, QString()}} << u"Lamp: 7"_s;
    QTest::addRow("name") << lampTemplate << TypedValue::fromInteger(7)
                          << QVariantMap{{u"name"_s, u"Кухня"_s}} << u"Кухня: 7"_s;
    // Mustache normally HTML-escapes double-brace tags. The result here is plain text, so
    // ampersands, quotes and angle brackets must come through unchanged.
    QTest::addRow("not escaped") << lampTemplate << TypedValue::fromString(u"a<b>"_s)
                                 << QVariantMap{{u"name"_s, u"Зал & \"холл\""_s}}
                                 << u"Зал & \"холл\": a<b>"_s;
    // The default entry shows the name in parentheses, or the url if there is no name, followed by
    // the address.
    QTest::addRow("default with name") << fallback << TypedValue::fromInteger(12)
                                       << QVariantMap{{u"name"_s, u"Холл"_s}} << u"(Холл): 12"_s;
    QTest::addRow("default without name")
            << fallback << TypedValue::fromInteger(12) << QVariantMap() << u"Lamp.qml: 12"_s;
    // A true value opens its section and a false one opens the inverted section, which gives
    // "onoff" after the number.
    QTest::addRow("numbers and bools")
            << u"{{data.count}} {{#data.on}}on{{/data.on}}{{^data.off}}off{{/data.off}}"_s
            << TypedValue() << QVariantMap{{u"count"_s, 2.5}, {u"on"_s, true}, {u"off"_s, false}}
            << u"2.5 onoff"_s;
    QTest::addRow("list section") << u"{{#data.inputs}}[{{.}}]{{/data.inputs}}"_s << TypedValue()
                                  << QVariantMap{{u"inputs"_s, QStringList{u"a"_s, u"b"_s}}}
                                  << u"[a][b]"_s;
    // radioUid is a QUuid in the map and zoneUid is text, yet both have to print in the same
    // braced form.
    QTest::addRow("uids as text")
            << u"{{radioUid}} {{zoneUid}}"_s << TypedValue() << QVariantMap()
            << u"{00000d9a-ffff-ff00-0000-000000000100} {00000000-0000-0000-0000-000000000000}"_s;
    // The partial tag prints nothing even though data.name has a value, so only the bar and the
    // address remain.
    QTest::addRow("partials are not rendered")
            << u"{{> data.name}}|{{address}}"_s << TypedValue::fromInteger(1)
            << QVariantMap{{u"name"_s, u"{{> data.name}}"_s}} << u"|1"_s;
}

void tst_DeviceDescriptor::renderEntry()
{
    QFETCH(QString, entryString);
    QFETCH(TypedValue, address);
    QFETCH(QVariantMap, data);
    QFETCH(QString, expected);

    const QVariantMap context = DeviceDescriptor::toVariant(lampAt(address, data)).toMap();
    // A successful render has to clear the caller's message; starting from an empty string would
    // not show that.
    QString error = u"stale"_s;
    QCOMPARE(Model::renderMustache(entryString, context, &error), expected);
    QVERIFY(error.isEmpty());
}

void tst_DeviceDescriptor::renderRejectsBrokenTemplate()
{
    // ignoreMessage has to come before the call that warns, and the test fails if no matching
    // warning arrives. The template is broken because its section is never closed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"does not render"_s));
    QString error;
    QCOMPARE(Model::renderMustache(u"{{#data.name}}open"_s, {{u"data"_s, QVariantMap()}}, &error),
             QString());
    // A valid template can also render to an empty string, so the message is what tells a failure
    // apart.
    QVERIFY(!error.isEmpty());
}

void tst_DeviceDescriptor::compiledTemplateRendersMany()
{
    // Parsed once; each render sees only its own context, sections included.
    Model::MustacheTemplate entry(Model::DeviceTypeInfo::defaultEntryString());
    QVERIFY(entry.isValid());
    const auto render = [&entry](const QVariantMap &data, qint64 address) {
        return entry.render(DeviceDescriptor::toVariant(lampAt(TypedValue::fromInteger(address),
                                                               data))
                                    .toMap());
    };
    // The unnamed lamp comes between two named ones on purpose of the check: if "Hall" survived
    // the first call, the second would print "(Hall): 6" instead of falling back to the url.
    QCOMPARE(render({{u"name"_s, u"Hall"_s}}, 5), u"(Hall): 5"_s);
    QCOMPARE(render({}, 6), u"Lamp.qml: 6"_s);
    QCOMPARE(render({{u"name"_s, u"Yard"_s}}, 7), u"(Yard): 7"_s);

    // A broken one warns once, when parsed, and renders empty with its message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"does not render"_s));
    Model::MustacheTemplate broken(u"{{#data.name}}open"_s);
    QVERIFY(!broken.isValid());
    QString error;
    QCOMPARE(broken.render({}, &error), QString());
    // The message found while parsing is kept in the object and handed out again by render. The
    // call after this shows that the error pointer may be left out.
    QCOMPARE(error, broken.errorMessage());
    QVERIFY(!error.isEmpty());
    QCOMPARE(broken.render({}), QString());
}

void tst_DeviceDescriptor::makeRadioUid_data()
{
    QTest::addColumn<RadioType>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // The last byte of the uid is the index and the one before it the kind: 1 for MRF, 2 for
    // network, 3 for LoRa, 4 for RS485. RS485 with index 10 therefore ends in 040a.
    QTest::addRow("first MRF") << RadioType::Mrf << 0
                               << u"{00000d9a-ffff-ff00-0000-000000000100}"_s;
    QTest::addRow("third LoRa") << RadioType::Lora << 2
                                << u"{00000d9a-ffff-ff00-0000-000000000302}"_s;
    QTest::addRow("RS485 10") << RadioType::Rs485 << 10
                              << u"{00000d9a-ffff-ff00-0000-00000000040a}"_s;
    QTest::addRow("network 255") << RadioType::Network << 255
                                 << u"{00000d9a-ffff-ff00-0000-0000000002ff}"_s;
    // None, 9 and -1 all give a kind byte of 0, so a value outside the known kinds is written just
    // like None.
    QTest::addRow("none") << RadioType::None << 5 << u"{00000d9a-ffff-ff00-0000-000000000005}"_s;
    QTest::addRow("kind 9") << RadioType(9) << 5 << u"{00000d9a-ffff-ff00-0000-000000000005}"_s;
    QTest::addRow("negative kind")
            << RadioType(-1) << 5 << u"{00000d9a-ffff-ff00-0000-000000000005}"_s;
    // Only the low byte of the index is stored: 258 is 0x102 and gives 02, the same uid as index
    // 2, and -1 gives ff.
    QTest::addRow("index 258") << RadioType::Lora << 258
                               << u"{00000d9a-ffff-ff00-0000-000000000302}"_s;
    QTest::addRow("index -1") << RadioType::Mrf << -1
                              << u"{00000d9a-ffff-ff00-0000-0000000001ff}"_s;
}

void tst_DeviceDescriptor::makeRadioUid()
{
    QFETCH(RadioType, type);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(Model::makeRadioUid(type, index).toString(), expected);
}

void tst_DeviceDescriptor::parseRadioUid_data()
{
    QTest::addColumn<QUuid>("uid");
    QTest::addColumn<bool>("present");
    QTest::addColumn<RadioType>("type");
    QTest::addColumn<int>("index");

    QTest::addRow("first MRF") << QUuid(u"{00000d9a-ffff-ff00-0000-000000000100}"_s) << true
                               << RadioType::Mrf << 0;
    QTest::addRow("none 5") << QUuid(u"{00000d9a-ffff-ff00-0000-000000000005}"_s) << true
                            << RadioType::None << 5;
    // Kind byte 9 stands for no known radio. The uid is still accepted, with type None and the
    // index 7 kept.
    QTest::addRow("kind out of range")
            << QUuid(u"{00000d9a-ffff-ff00-0000-000000000907}"_s) << true << RadioType::None << 7;
    // The fourth group and the first four bytes of the last one are not compared. The final bytes
    // 04 and 01 still give RS485 and index 1.
    QTest::addRow("unchecked bytes")
            << QUuid(u"{00000d9a-ffff-ff00-abcd-ef0123450401}"_s) << true << RadioType::Rs485 << 1;
    // This row and those after it fail on the first three groups, which have to read
    // 00000d9a-ffff-ff00. Their type and index are fillers that the test does not compare.
    QTest::addRow("random") << QUuid(u"{5b0c4d3e-0f1a-4c5d-9e8f-7a6b5c4d3e2f}"_s) << false
                            << RadioType::None << 0;
    QTest::addRow("null") << QUuid() << false << RadioType::None << 0;
    QTest::addRow("third group differs")
            << QUuid(u"{00000d9a-ffff-ff01-0000-000000000100}"_s) << false << RadioType::None << 0;
    QTest::addRow("second group differs")
            << QUuid(u"{00000d9a-fffe-ff00-0000-000000000100}"_s) << false << RadioType::None << 0;
    QTest::addRow("first field differs")
            << QUuid(u"{00000ec0-ffff-ff00-0000-000000000100}"_s) << false << RadioType::None << 0;
}

void tst_DeviceDescriptor::parseRadioUid()
{
    QFETCH(QUuid, uid);
    QFETCH(bool, present);
    QFETCH(RadioType, type);
    QFETCH(int, index);

    const auto parsed = Model::parseRadioUid(uid);
    QCOMPARE(parsed.has_value(), present);
    // Without a value there is nothing to dereference below.
    if (!present)
        return;
    QCOMPARE(parsed->first, type);
    QCOMPARE(parsed->second, index);
}

void tst_DeviceDescriptor::radioUidRoundTrip()
{
    // Covers 4 * 256 = 1024 pairs. Higher indices are left out because they cannot come back: 258
    // would return as 2.
    for (const RadioType type :
         {RadioType::Mrf, RadioType::Network, RadioType::Lora, RadioType::Rs485}) {
        for (int index = 0; index < 256; ++index) {
            const QUuid uid = Model::makeRadioUid(type, index);
            // Through the text form, as configurations store it.
            const auto parsed = Model::parseRadioUid(QUuid::fromString(uid.toString()));
            // A failing QVERIFY returns from the slot, so the next lines do not touch an empty
            // result.
            QVERIFY(parsed.has_value());
            QCOMPARE(parsed->first, type);
            QCOMPARE(parsed->second, index);
        }
    }
}

TARVIK_TEST_MAIN(tst_DeviceDescriptor)
#include "tst_devicedescriptor.moc"
