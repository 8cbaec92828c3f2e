/*
 * Checks how zones, buttons, shop parts and indicators, and the state messages of all but the shop
 * part, are written as JSON:API entities and read back. Golden cases write a filled record,
 * compare it with fixed JSON text and then read that text again. The other cases feed partial or
 * malformed text and pin the value each field falls back to. Full entities turn most missing
 * fields into zeros, while state messages keep a missing field apart from one that is zero or
 * empty. The cases share only constant uids and builder functions, so they can run in any order.
 */
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapishoppart.h"
#include "conversion/jsonapizone.h"

#include "jsonapiwire.h"
#include "tarviktest.h"

// Lets these types serve as columns of a test table, since addColumn and QFETCH work through the
// Qt meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(Model::ZoneShape)

using namespace Qt::StringLiterals;
using JsonApiWire::entity;
using JsonApiWire::json;
using JsonApiWire::received;

namespace {

// Three uids that differ in every digit, so that an entity's own uid, its part and a referenced
// object cannot be mistaken for one another in a compare.
const QUuid uidA = QUuid::fromString(u"{11111111-1111-1111-1111-111111111111}"_s);
const QUuid uidB = QUuid::fromString(u"{22222222-2222-2222-2222-222222222222}"_s);
const QUuid uidC = QUuid::fromString(u"{33333333-3333-3333-3333-333333333333}"_s);

// The numbers are all different within each geometry, with 1 to 4 in the label, 5 to 8 in the info
// text and 9 and 10 in the fault position. A swap of two coordinates or of the two rectangles
// therefore breaks the golden compare. A new zone field that travels on the wire should get a
// value here and in zoneGolden.
Model::Zone fullZone()
{
    Model::Zone zone;
    zone.uid = uidA;
    zone.partUid = uidB;
    zone.name = u"Зал"_s;
    zone.x = 10.5;
    zone.y = 20;
    zone.width = 30;
    zone.height = 40;
    zone.shape = Model::ZoneShape::Image;
    // Holds one text and one number, so the golden text also shows that parameters keep their JSON
    // type: "ab12" stays a string and 90 a number.
    zone.shapeParams = {{u"hash"_s, u"ab12"_s}, {u"rotation"_s, 90}};
    zone.textShape = Model::ZoneTextShape::Manual;
    zone.textLabelGeometry = QRectF(1, 2, 3, 4);
    zone.textInfoGeometry = QRectF(5, 6, 7, 8);
    zone.maxTextSize = 16;
    zone.faultsPos = QPointF(9, 10);
    return zone;
}

// Serves both as the source of the written JSON and as the expected result of reading it, so a
// change here needs the same change in the golden text of buttonGolden.
Model::Button fullButton()
{
    Model::Button button;
    button.uid = uidA;
    button.partUid = uidB;
    button.name = u"Свет"_s;
    button.x = 1;
    button.y = 2;
    button.width = 3;
    button.height = 4;
    button.onColor = u"#00ff00"_s;
    button.offColor = u"red"_s;
    button.toggle = true;
    button.visible = false;
    // The first instance carries one property and one zone, the second has neither, which covers
    // the empty lists in the JSON. Instance zones are a set with no fixed order; with a single
    // zone the order cannot vary, so the whole object can be compared at once.
    button.blueprints = {Model::ActionBlueprintInstance(
                                 uidC,
                                 {Model::ExposedPropertyValue(
                                         uidA, u"level"_s, Model::TypedValue::fromInteger(5),
                                         Model::PropertyManualControl::ControlSlider)},
                                 {uidB}),
                         Model::ActionBlueprintInstance(uidB, {}, {})};
    return button;
}

// The horizontal alignment and the indicator type are plain numbers on the wire, while the display
// value is a pair of device and property that is spread over two attributes.
Model::Indicator fullIndicator()
{
    Model::Indicator indicator;
    indicator.uid = uidA;
    indicator.partUid = uidB;
    indicator.indicatorType = 1;
    indicator.label = u"Температура"_s;
    indicator.icon = u"thermostat"_s;
    indicator.x = 1;
    indicator.y = 2;
    indicator.width = 3;
    indicator.height = 4;
    indicator.textColor = u"#112233"_s;
    indicator.iconColor = u"blue"_s;
    indicator.opacity = 0.5;
    indicator.horizontalAlignment = 2;
    indicator.displayValue = Model::Indicator::DisplayValue{uidC, u"temperature"_s};
    return indicator;
}

} // namespace

class tst_JsonApiPlanEntities : public QObject
{
    Q_OBJECT

private slots:
    void zoneGolden();
    void zoneReadsZeroValues();
    void zoneLenientReading_data();
    void zoneLenientReading();
    void zoneStateOptionalFields_data();
    void zoneStateOptionalFields();
    void buttonGolden();
    void buttonReadsZeroValues();
    void buttonStateReading_data();
    void buttonStateReading();
    void shopPart_data();
    void shopPart();
    void indicatorGolden();
    void indicatorMissingAttributes_data();
    void indicatorMissingAttributes();
    void indicatorStateOptionalFields_data();
    void indicatorStateOptionalFields();
};

void tst_JsonApiPlanEntities::zoneGolden()
{
    // The shapes travel as lower-case names and the rectangles as lists of x, y, width and height.
    // The part uid is written with braces here, unlike that of a button.
    const QJsonObject golden = json(R"({"type":"zone","id":"{11111111-1111-1111-1111-111111111111}",
        "attributes":{"faults_pos":[9,10],"height":40,"max_text_size":16,"name":"Зал",
        "part_uid":"{22222222-2222-2222-2222-222222222222}","shape":"image",
        "shape_params":{"hash":"ab12","rotation":90},"text_info_geometry":[5,6,7,8],
        "text_label_geometry":[1,2,3,4],"text_shape":"manual","width":30,"x":10.5,"y":20}})");
    const QVariant written = JsonAPI::Zone::toVariant(fullZone());
    QCOMPARE(json(written), golden);
    // QJsonObject returns its keys sorted, so the expected list has to be alphabetical. A new
    // attribute must be put in at its sorted place, not at the end.
    QCOMPARE(json(written).value(u"attributes"_s).toObject().keys(),
             QStringList({u"faults_pos"_s, u"height"_s, u"max_text_size"_s, u"name"_s,
                          u"part_uid"_s, u"shape"_s, u"shape_params"_s, u"text_info_geometry"_s,
                          u"text_label_geometry"_s, u"text_shape"_s, u"width"_s, u"x"_s, u"y"_s}));
    // Zones are compared through sameContent here, where the other entities in these tests use
    // QCOMPARE on the whole record.
    QVERIFY(JsonAPI::Zone::fromVariant(entity(golden)).sameContent(fullZone()));

    // A default zone: null uids travel braced and read back null.
    const QJsonObject defaults = json(JsonAPI::Zone::toVariant(Model::Zone()));
    QCOMPARE(defaults.value(u"id"_s).toString(), u"{00000000-0000-0000-0000-000000000000}"_s);
    QCOMPARE(defaults.value(u"attributes"_s)[u"part_uid"_s].toString(),
             u"{00000000-0000-0000-0000-000000000000}"_s);
    QVERIFY(JsonAPI::Zone::fromVariant(entity(defaults)).sameContent(Model::Zone()));
}

void tst_JsonApiPlanEntities::zoneReadsZeroValues()
{
    // Missing scalars replace the record's defaults (100 x 100, text size 14) with 0.
    const Model::Zone zone = JsonAPI::Zone::fromVariant(
            entity(R"({"type":"zone","id":"{11111111-1111-1111-1111-111111111111}"})"));
    // Only the uid and the three numbers are set, so all else that sameContent compares has to
    // match a default zone even though the text has no attributes at all.
    Model::Zone expected;
    expected.uid = uidA;
    expected.width = 0;
    expected.height = 0;
    expected.maxTextSize = 0;
    QVERIFY(zone.sameContent(expected));
}

void tst_JsonApiPlanEntities::zoneLenientReading_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QRectF>("label");
    QTest::addColumn<Model::ZoneShape>("shape");
    QTest::addColumn<int>("maxTextSize");
    QTest::addColumn<QUuid>("partUid");

    // A rectangle needs at least four numbers. Three give an empty rectangle rather than a partly
    // filled one, and a fifth number is ignored.
    QTest::addRow("three label numbers") << QByteArray(R"({"text_label_geometry":[1,2,3]})")
                                         << QRectF() << Model::ZoneShape::Rect << 0 << QUuid();
    QTest::addRow("five label numbers")
            << QByteArray(R"({"text_label_geometry":[1,2,3,4,5]})") << QRectF(1, 2, 3, 4)
            << Model::ZoneShape::Rect << 0 << QUuid();
    QTest::addRow("label not a list") << QByteArray(R"({"text_label_geometry":"1,2,3,4"})")
                                      << QRectF() << Model::ZoneShape::Rect << 0 << QUuid();
    // Shape names are matched exactly: "tri" is known, but "Tri" and "triangle" both fall back to
    // Rect without any error.
    QTest::addRow("shape in capitals") << QByteArray(R"({"shape":"Tri"})") << QRectF()
                                       << Model::ZoneShape::Rect << 0 << QUuid();
    QTest::addRow("shape long name") << QByteArray(R"({"shape":"triangle"})") << QRectF()
                                     << Model::ZoneShape::Rect << 0 << QUuid();
    QTest::addRow("shape tri") << QByteArray(R"({"shape":"tri"})") << QRectF()
                               << Model::ZoneShape::Tri << 0 << QUuid();
    // Numeric text converts, so "16" gives 16, but a list gives 0 even when it holds a single
    // number.
    QTest::addRow("text size as text") << QByteArray(R"({"max_text_size":"16"})") << QRectF()
                                       << Model::ZoneShape::Rect << 16 << QUuid();
    QTest::addRow("text size as list") << QByteArray(R"({"max_text_size":[16]})") << QRectF()
                                       << Model::ZoneShape::Rect << 0 << QUuid();
    // A uid is accepted without braces. Text that is no uid reads as the null uid, and the rest of
    // the zone is still read.
    QTest::addRow("part uid without braces")
            << QByteArray(R"({"part_uid":"22222222-2222-2222-2222-222222222222"})") << QRectF()
            << Model::ZoneShape::Rect << 0 << uidB;
    QTest::addRow("part uid not a uid") << QByteArray(R"({"part_uid":"hall"})") << QRectF()
                                        << Model::ZoneShape::Rect << 0 << QUuid();
}

void tst_JsonApiPlanEntities::zoneLenientReading()
{
    QFETCH(QByteArray, attributes);
    // The row's text is placed in the entity as it is, so it has to be a complete JSON object. The
    // id "x" is no uid, which is why the zone's uid is expected to be null in each row.
    const Model::Zone zone = JsonAPI::Zone::fromVariant(
            entity(R"({"type":"zone","id":"x","attributes":)" + attributes + "}"));
    QCOMPARE(zone.uid, QUuid());
    // QTEST compares with the column of that name in the current row, so the strings must match
    // those given to addColumn.
    QTEST(zone.textLabelGeometry, "label");
    QTEST(zone.shape, "shape");
    QTEST(zone.maxTextSize, "maxTextSize");
    QTEST(zone.partUid, "partUid");
}

void tst_JsonApiPlanEntities::zoneStateOptionalFields_data()
{
    QTest::addColumn<Model::ZoneState>("state");
    QTest::addColumn<QByteArray>("golden");

    Model::ZoneState none(uidA);
    // With no field set the "attributes" key is left out altogether, not written as an empty
    // object.
    QTest::addRow("neither") << none << QByteArray(R"({"type":"zone_state",
                                   "id":"{11111111-1111-1111-1111-111111111111}"})");
    // The colour is set but empty, which differs from not being set: it is written as "" and must
    // come back as a set value. Whether the string is null or merely empty does not matter, since
    // QString compares the two as equal.
    Model::ZoneState emptyColor(uidA);
    emptyColor.color = QString();
    QTest::addRow("empty colour") << emptyColor << QByteArray(R"({"type":"zone_state",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"color":""}})");
    Model::ZoneState both(uidA);
    both.color = u"#ff0000"_s;
    both.statusText = u"Авария"_s;
    QTest::addRow("both") << both << QByteArray(R"({"type":"zone_state",
        "id":"{11111111-1111-1111-1111-111111111111}",
        "attributes":{"color":"#ff0000","status_text":"Авария"}})");
}

void tst_JsonApiPlanEntities::zoneStateOptionalFields()
{
    QFETCH(Model::ZoneState, state);
    QFETCH(QByteArray, golden);
    QCOMPARE(json(JsonAPI::ZoneState::toVariant(state)), json(golden));
    QCOMPARE(JsonAPI::ZoneState::fromVariant(entity(golden)), state);
}

void tst_JsonApiPlanEntities::buttonGolden()
{
    // The spelling of uids varies within this one entity. The entity id and the zones of an
    // instance have braces, while the part uid, the blueprint and the node are written without
    // them. As the texts are compared literally, changing one spelling in the writer fails here
    // even though the reader takes both.
    const QJsonObject golden = json(R"({"type":"button",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{
        "blueprints":[
          {"blueprint":"33333333-3333-3333-3333-333333333333",
           "properties":[{"control":"ControlSlider","node":"11111111-1111-1111-1111-111111111111",
                          "property":"level","value":{"type":"integer","value":5}}],
           "zones":["{22222222-2222-2222-2222-222222222222}"]},
          {"blueprint":"22222222-2222-2222-2222-222222222222","properties":[],"zones":[]}],
        "height":4,"name":"Свет","off_color":"red","on_color":"#00ff00",
        "part_uid":"22222222-2222-2222-2222-222222222222","toggle":true,"visible":false,
        "width":3,"x":1,"y":2}})");
    QCOMPARE(json(JsonAPI::Button::toVariant(fullButton())), golden);
    QCOMPARE(JsonAPI::Button::fromVariant(entity(golden)), fullButton());

    // A default button keeps its size and visibility through the wire.
    QCOMPARE(JsonAPI::Button::fromVariant(received(JsonAPI::Button::toVariant(Model::Button()))),
             Model::Button());
}

void tst_JsonApiPlanEntities::buttonReadsZeroValues()
{
    // A missing "visible" reads as false, so a message without it gives a hidden button of size 0
    // by 0. A sender therefore has to write these attributes even when they hold the model's
    // default values.
    Model::Button expected;
    expected.uid = uidA;
    expected.width = 0;
    expected.height = 0;
    expected.visible = false;
    QCOMPARE(JsonAPI::Button::fromVariant(
                     entity(R"({"type":"button","id":"11111111-1111-1111-1111-111111111111"})")),
             expected);

    // Both spellings of the part uid read the same.
    const auto partOf = [](const QByteArray &text) {
        // The text is set between the quotes of the JSON string without escaping, so the argument
        // must not contain quotes or backslashes.
        return JsonAPI::Button::fromVariant(
                       entity(R"({"type":"button","id":"","attributes":{"part_uid":")" + text
                              + R"("}})"))
                .partUid;
    };
    QCOMPARE(partOf("{22222222-2222-2222-2222-222222222222}"), uidB);
    QCOMPARE(partOf("22222222-2222-2222-2222-222222222222"), uidB);
}

void tst_JsonApiPlanEntities::buttonStateReading_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<std::optional<int>>("state");
    QTest::addColumn<std::optional<bool>>("visible");

    // An absent key has to give an unset optional, which is not the same as 0 or false. The rows
    // cover one key at a time, so each also shows that the other stays unset.
    QTest::addRow("none") << QByteArray("{}") << std::optional<int>() << std::optional<bool>();
    QTest::addRow("integer") << QByteArray(R"({"state":1})") << std::optional<int>(1)
                             << std::optional<bool>();
    QTest::addRow("double") << QByteArray(R"({"state":1.0})") << std::optional<int>(1)
                            << std::optional<bool>();
    QTest::addRow("numeric text") << QByteArray(R"({"state":"1"})") << std::optional<int>(1)
                                  << std::optional<bool>();
    // A state that is present but no number becomes a set 0, not an unset value: "on" reads as 0
    // while "1" reads as 1.
    QTest::addRow("word") << QByteArray(R"({"state":"on"})") << std::optional<int>(0)
                          << std::optional<bool>();
    QTest::addRow("hidden") << QByteArray(R"({"visible":false})") << std::optional<int>()
                            << std::optional<bool>(false);
}

void tst_JsonApiPlanEntities::buttonStateReading()
{
    QFETCH(QByteArray, attributes);
    QFETCH(std::optional<int>, state);
    QFETCH(std::optional<bool>, visible);
    const Model::ButtonState read = JsonAPI::ButtonState::fromVariant(
            entity(R"({"type":"button_state","id":"{11111111-1111-1111-1111-111111111111}",
                      "attributes":)"
                   + attributes + "}"));
    // The constructor sets only the uid, so for the row without keys this stays a state with both
    // optionals unset.
    Model::ButtonState expected(uidA);
    expected.state = state;
    expected.visible = visible;
    QCOMPARE(read, expected);
    // What was read is written back with the same keys.
    QCOMPARE(JsonAPI::ButtonState::fromVariant(received(JsonAPI::ButtonState::toVariant(read))),
             read);
    // The test is on has_value and not on the value itself: "visible" set to false still has to
    // produce an "attributes" object, or hiding a button would be lost on the wire.
    QCOMPARE(json(JsonAPI::ButtonState::toVariant(read)).contains(u"attributes"_s),
             state.has_value() || visible.has_value());
}

void tst_JsonApiPlanEntities::shopPart_data()
{
    QTest::addColumn<QByteArray>("golden");
    QTest::addColumn<QString>("name");

    QTest::addRow("Cyrillic") << QByteArray(R"({"type":"shop_part",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"name":"Этаж 2"}})")
                              << u"Этаж 2"_s;
    // An empty name is written as "" and its key is kept, which sets it apart from the part
    // without any "name" read further down.
    QTest::addRow("empty name") << QByteArray(R"({"type":"shop_part",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"name":""}})")
                                << u""_s;
}

void tst_JsonApiPlanEntities::shopPart()
{
    QFETCH(QByteArray, golden);
    QFETCH(QString, name);
    const Model::ShopPart part(uidA, name);
    QCOMPARE(json(JsonAPI::ShopPart::toVariant(part)), json(golden));
    QCOMPARE(JsonAPI::ShopPart::fromVariant(entity(golden)), part);

    // Without "name" the part has no name, not the translated default one.
    QCOMPARE(JsonAPI::ShopPart::fromVariant(entity(R"({"type":"shop_part","id":"x"})")).name,
             QString());
    // A number in place of the name is turned into its text, so 12 gives "12" and not an empty
    // name.
    QCOMPARE(JsonAPI::ShopPart::fromVariant(
                     entity(R"({"type":"shop_part","id":"x","attributes":{"name":12}})"))
                     .name,
             u"12"_s);
}

void tst_JsonApiPlanEntities::indicatorGolden()
{
    const QJsonObject golden = json(R"({"type":"indicator",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{
        "display_value_device":"{33333333-3333-3333-3333-333333333333}",
        "display_value_property":"temperature","height":4,"horizontal_alignment":2,
        "icon":"thermostat","icon_color":"blue","indicator_type":1,"label":"Температура",
        "opacity":0.5,"part_uid":"{22222222-2222-2222-2222-222222222222}",
        "text_color":"#112233","width":3,"x":1,"y":2}})");
    QCOMPARE(json(JsonAPI::Indicator::toVariant(fullIndicator())), golden);
    QCOMPARE(JsonAPI::Indicator::fromVariant(entity(golden)), fullIndicator());

    // Without a display value both keys have to disappear. Writing them empty would be read back
    // as a display value with a null device, as the row "device not a uid" below shows.
    Model::Indicator plain = fullIndicator();
    plain.displayValue.reset();
    const QJsonObject written = json(JsonAPI::Indicator::toVariant(plain));
    QVERIFY(!written[u"attributes"_s].toObject().contains(u"display_value_device"_s));
    QVERIFY(!written[u"attributes"_s].toObject().contains(u"display_value_property"_s));
    QCOMPARE(JsonAPI::Indicator::fromVariant(entity(written)), plain);
}

void tst_JsonApiPlanEntities::indicatorMissingAttributes_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<Model::Indicator>("expected");

    // Sizes and colours are cleared when missing, but opacity is left untouched here: a missing
    // opacity keeps the model's default instead of dropping to 0.
    Model::Indicator zeros;
    zeros.uid = uidA;
    zeros.width = 0;
    zeros.height = 0;
    zeros.textColor.clear();
    zeros.iconColor.clear();
    QTest::addRow("nothing") << QByteArray("{}") << zeros;

    // The display value needs both keys. With only one of them the indicator reads the same as one
    // with no attributes.
    Model::Indicator deviceOnly = zeros;
    QTest::addRow("device without property")
            << QByteArray(R"({"display_value_device":"{33333333-3333-3333-3333-333333333333}"})")
            << deviceOnly;
    QTest::addRow("property without device")
            << QByteArray(R"({"display_value_property":"temperature"})") << deviceOnly;

    // What counts is that both keys are present, not that the device is valid: "sensor" gives a
    // null device uid, and the property name is still kept.
    Model::Indicator badDevice = zeros;
    badDevice.displayValue = Model::Indicator::DisplayValue{QUuid(), u"temperature"_s};
    QTest::addRow("device not a uid") << QByteArray(
            R"({"display_value_device":"sensor","display_value_property":"temperature"})")
                                      << badDevice;

    // An opacity that is given as 0 is taken as 0, so the fallback must hang on the key being
    // absent and not on the value being zero.
    Model::Indicator transparent = zeros;
    transparent.opacity = 0;
    QTest::addRow("opacity zero") << QByteArray(R"({"opacity":0})") << transparent;
}

void tst_JsonApiPlanEntities::indicatorMissingAttributes()
{
    QFETCH(QByteArray, attributes);
    QTEST(JsonAPI::Indicator::fromVariant(
                  entity(R"({"type":"indicator","id":"11111111-1111-1111-1111-111111111111",
                            "attributes":)"
                         + attributes + "}")),
          "expected");
}

void tst_JsonApiPlanEntities::indicatorStateOptionalFields_data()
{
    QTest::addColumn<Model::IndicatorState>("state");
    QTest::addColumn<QByteArray>("golden");

    QTest::addRow("none") << Model::IndicatorState(uidA) << QByteArray(R"({"type":"indicator_state",
                                 "id":"{11111111-1111-1111-1111-111111111111}"})");
    // Opacity 0 is a set value and has to be written. A writer that skipped zeros would turn "make
    // it transparent" into "no change given".
    Model::IndicatorState transparent(uidA);
    transparent.opacity = 0;
    QTest::addRow("opacity zero") << transparent << QByteArray(R"({"type":"indicator_state",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"opacity":0}})");
    Model::IndicatorState emptyText(uidA);
    emptyText.text = QString();
    QTest::addRow("empty text") << emptyText << QByteArray(R"({"type":"indicator_state",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"text":""}})");
    // The five fields have distinct values, so text and icon, or the two colours, cannot trade
    // places unnoticed.
    Model::IndicatorState all(uidA);
    all.opacity = 0.25;
    all.text = u"22 °C"_s;
    all.textColor = u"#000000"_s;
    all.icon = u"warning"_s;
    all.iconColor = u"orange"_s;
    QTest::addRow("all") << all << QByteArray(R"({"type":"indicator_state",
        "id":"{11111111-1111-1111-1111-111111111111}","attributes":{"icon":"warning",
        "icon_color":"orange","opacity":0.25,"text":"22 °C","text_color":"#000000"}})");
}

void tst_JsonApiPlanEntities::indicatorStateOptionalFields()
{
    QFETCH(Model::IndicatorState, state);
    QFETCH(QByteArray, golden);
    // Both sides go through the same JSON helper, so spacing and key order in the golden text have
    // no effect on the compare.
    QCOMPARE(json(JsonAPI::IndicatorState::toVariant(state)), json(golden));
    QCOMPARE(JsonAPI::IndicatorState::fromVariant(entity(golden)), state);
}

TARVIK_TEST_MAIN(tst_JsonApiPlanEntities)
#include "tst_jsonapiplanentities.moc"
