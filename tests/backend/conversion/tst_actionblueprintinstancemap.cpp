/*
 * Checks how an ActionBlueprintInstance and its ExposedPropertyValue entries turn into QVariant
 * maps and back. The value tests pin down single maps in each direction, the instance tests do the
 * same for the enclosing map, and the round trips feed written output to the reader, both directly
 * and after a pass through JSON text. That second pass matters because uids leave the writer as
 * QUuid values in some fields and come back from JSON as text, so the reader has to take both.
 * Comparison goes through helpers that report a failure without ending the calling test.
 */
#include "model/actionblueprintinstance.h"

#include "blueprintcomparison.h"
#include "tarviktest.h"

#include <QJsonDocument>

using namespace Model;
using namespace Qt::StringLiterals;
using BlueprintComparison::compareValues;

namespace {

using Control = PropertyManualControl;

// Parse errors are not reported here: broken JSON gives a null document and so an empty map. A
// typing slip in a fixture therefore shows up as a failed comparison against default values.
QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// Serialises to real JSON text and parses it again, so types that JSON lacks are lost on the way;
// a QUuid, for instance, comes back as a string. The argument has to be a map or a list, since a
// JSON document holds nothing else at its top level.
QVariant throughJson(const QVariant &variant)
{
    return QJsonDocument::fromJson(QJsonDocument::fromVariant(variant).toJson()).toVariant();
}

// The text row for a node in readValue_data repeats this uid without braces, so the two have to
// change together.
const QUuid node(u"{3c7447d9-b625-41ad-899c-f17d2a391c94}"_s);
const QUuid zone1(u"{8459a4b4-3b80-442d-bd20-12fc6e1fd141}"_s);
const QUuid zone2(u"{61c2965f-4b94-482a-a5e4-fb290db9832d}"_s);
const QUuid setPower(u"{00000d9a-0002-0000-0000-000000000002}"_s);

// A failing QCOMPARE returns from this helper only, not from the test that called it. Callers that
// go on to do more work have to ask QTest::currentTestFailed() first.
void compareInstances(const ActionBlueprintInstance &actual,
                      const ActionBlueprintInstance &expected)
{
    QCOMPARE(actual.blueprint, expected.blueprint);
    QCOMPARE(actual.zones, expected.zones);
    // Has to come before the loop: it returns on a mismatch, so indexing both containers up to the
    // expected size stays in range.
    QCOMPARE(actual.properties.size(), expected.properties.size());
    // Compares by position, so the order of properties and repeated names count, whereas the zones
    // above are sets and have no order.
    for (size_t i = 0; i < expected.properties.size(); ++i)
        compareValues(actual.properties[i], expected.properties[i]);
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the one of the same
// name plus _data. Because Q_OBJECT stands in a source file, the generated .moc has to be included
// at the end.
class tst_ActionBlueprintInstanceMap : public QObject
{
    Q_OBJECT

private slots:
    void readValue_data();
    void readValue();
    void writeValue();
    void readInstance();
    void writeInstance();
    void roundTrip_data();
    void roundTrip();
    void lists();
};

void tst_ActionBlueprintInstanceMap::readValue_data()
{
    // The column names have to match the names used by QFETCH in readValue.
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<ExposedPropertyValue>("expected");

    QTest::addRow("no control") << json(
            R"({"property": "targetLux", "value": {"type": "integer", "value": 300}})")
                                << ExposedPropertyValue(u"targetLux"_s,
                                                        TypedValue::fromInteger(300), std::nullopt);
    // An explicit null reads like a missing key: the optional control stays empty.
    QTest::addRow("null control") << json(R"({"property": "p", "control": null})")
                                  << ExposedPropertyValue(u"p"_s, TypedValue(), std::nullopt);
    QTest::addRow("slider") << json(R"({"property": "p", "control": "ControlSlider"})")
                            << ExposedPropertyValue(u"p"_s, TypedValue(), Control::ControlSlider);
    // Any text counts as a control being present. "Slider" matches no control name, so the result
    // holds ControlNone, which is different from std::nullopt.
    QTest::addRow("unknown control is none, present")
            << json(R"({"property": "p", "control": "Slider"})")
            << ExposedPropertyValue(u"p"_s, TypedValue(), Control::ControlNone);
    QTest::addRow("node as text") << json(
            R"({"node": "3c7447d9-b625-41ad-899c-f17d2a391c94", "property": "interval"})")
                                  << ExposedPropertyValue(node, u"interval"_s, TypedValue(),
                                                          std::nullopt);
    // The in-memory form, with a QUuid inside the variant, is what toVariant() produces; the row
    // before covers the form found after JSON.
    QTest::addRow("node as uid") << QVariantMap{{u"node"_s, QVariant::fromValue(node)},
                                                {u"property"_s, u"i"_s}}
                                 << ExposedPropertyValue(node, u"i"_s, TypedValue(), std::nullopt);
    // Text that does not parse as a uid gives a null node, the same state as a value built without
    // a node.
    QTest::addRow("node not a uid") << json(R"({"node": "zone", "property": "i"})")
                                    << ExposedPropertyValue(u"i"_s, TypedValue(), std::nullopt);
    QTest::addRow("empty") << QVariantMap() << ExposedPropertyValue();
}

void tst_ActionBlueprintInstanceMap::readValue()
{
    QFETCH(QVariantMap, map);
    QFETCH(ExposedPropertyValue, expected);

    compareValues(ExposedPropertyValue::fromVariant(map), expected);
}

void tst_ActionBlueprintInstanceMap::writeValue()
{
    const QVariantMap absent
            = ExposedPropertyValue(node, u"p"_s, TypedValue(), std::nullopt).toVariant().toMap();
    // QVariantMap returns its keys sorted, so the expected list is alphabetical. A missing control
    // and a Void value still get their keys, which is why the next checks look at the values.
    QCOMPARE(absent.keys(), (QStringList{u"control"_s, u"node"_s, u"property"_s, u"value"_s}));
    QVERIFY(absent.value(u"control"_s).isNull());
    QVERIFY(!absent.value(u"value"_s).isValid());
    // The node travels as a QUuid value, not as text.
    QCOMPARE(absent.value(u"node"_s).metaType(), QMetaType::fromType<QUuid>());
    QCOMPARE(absent.value(u"node"_s).toUuid(), node);

    // A value without a node still writes the node key, holding a null uid, and the control is
    // written by name.
    const QVariantMap menu = ExposedPropertyValue(u"mode"_s, TypedValue::fromEnum(EnumValue(2)),
                                                  Control::ControlMenu)
                                     .toVariant()
                                     .toMap();
    QCOMPARE(menu.value(u"control"_s), QVariant(u"ControlMenu"_s));
    QVERIFY(menu.value(u"node"_s).toUuid().isNull());
    // An enum is nested one level deeper than an integer: its number sits under "index" inside
    // "value".
    QCOMPARE(QJsonDocument::fromVariant(menu.value(u"value"_s)).toJson(QJsonDocument::Compact),
             R"({"type":"enum","value":{"index":2}})");
}

void tst_ActionBlueprintInstanceMap::readInstance()
{
    const ActionBlueprintInstance instance = ActionBlueprintInstance::fromVariant(json(R"({
        "blueprint": "00000d9a-0002-0000-0000-000000000002",
        "properties": [{"property": "power", "value": {"type": "integer", "value": 40}},
                       {"property": "power", "value": {"type": "integer", "value": 70}}],
        "zones": ["{8459a4b4-3b80-442d-bd20-12fc6e1fd141}", "8459a4b4-3b80-442d-bd20-12fc6e1fd141",
                  "not a zone"]})"));
    QCOMPARE(instance.blueprint, setPower);
    // Three entries give two zones. The spellings with and without braces are the same uid and
    // merge in the set, while "not a zone" reads as a null uid and is kept.
    QCOMPARE(instance.zones, (QSet<QUuid>{zone1, QUuid()}));
    // Repeated properties are kept in order, and the lookup by name returns the first of them,
    // here 40 and not 70.
    QCOMPARE(instance.properties.size(), 2u);
    QCOMPARE(instance.propertyValue(u"power"_s)->value, TypedValue::fromInteger(40));

    // Missing lists read as empty, and the blueprint uid is accepted with braces as well as
    // without them.
    const ActionBlueprintInstance empty = ActionBlueprintInstance::fromVariant(
            json(R"({"blueprint": "{00000d9a-0002-0000-0000-000000000002}"})"));
    QVERIFY(empty.properties.empty());
    QVERIFY(empty.zones.isEmpty());
    QCOMPARE(empty.blueprint, setPower);
}

void tst_ActionBlueprintInstanceMap::writeInstance()
{
    const ActionBlueprintInstance instance(
            setPower, {ExposedPropertyValue(u"power"_s, TypedValue::fromInteger(40), std::nullopt)},
            {zone1, zone2});
    const QVariantMap map = instance.toVariant().toMap();
    QCOMPARE(map.keys(), (QStringList{u"blueprint"_s, u"properties"_s, u"zones"_s}));
    // The blueprint is written as a QUuid value, while the zones further down are written as text
    // in braces.
    QCOMPARE(map.value(u"blueprint"_s).metaType(), QMetaType::fromType<QUuid>());
    QCOMPARE(map.value(u"blueprint"_s).toUuid(), setPower);
    QCOMPARE(map.value(u"properties"_s).toList().size(), 1);
    QStringList zones = map.value(u"zones"_s).toStringList();
    // A QSet has no fixed order, so the list is sorted before comparing. zone2 starts with "{6"
    // and zone1 with "{8", which puts zone2 first.
    zones.sort();
    QCOMPARE(zones,
             (QStringList{zone2.toString(QUuid::WithBraces), zone1.toString(QUuid::WithBraces)}));
}

void tst_ActionBlueprintInstanceMap::roundTrip_data()
{
    QTest::addColumn<ActionBlueprintInstance>("instance");

    QTest::addRow("empty") << ActionBlueprintInstance();
    // Mixes entries with and without a node, with and without a control, a Void value, and "power"
    // twice with 40 and 50. Merging the duplicates or reordering them on the way would fail the
    // comparison by position.
    QTest::addRow("values of both key forms") << ActionBlueprintInstance(
            setPower,
            {ExposedPropertyValue(u"power"_s, TypedValue::fromInteger(40), std::nullopt),
             ExposedPropertyValue(node, u"interval"_s, TypedValue::fromDouble(2.5),
                                  Control::Control3Buttons),
             ExposedPropertyValue(u"sensor"_s, TypedValue::fromDeviceUid(zone2),
                                  Control::ControlNone),
             ExposedPropertyValue(u"names"_s,
                                  TypedValue::fromList({TypedValue::fromString(u"a"_s)}),
                                  std::nullopt),
             ExposedPropertyValue(u"void"_s, TypedValue(), Control::ControlSwitch),
             ExposedPropertyValue(u"power"_s, TypedValue::fromInteger(50), std::nullopt)},
            {zone1, zone2});
}

void tst_ActionBlueprintInstanceMap::roundTrip()
{
    QFETCH(ActionBlueprintInstance, instance);

    compareInstances(ActionBlueprintInstance::fromVariant(instance.toVariant()), instance);
    // Stops after a failed direct conversion, so that a fault there is not reported a second time
    // by the JSON pass.
    if (QTest::currentTestFailed())
        return;
    // Stored inside JSON attributes and database columns.
    compareInstances(ActionBlueprintInstance::fromVariant(throughJson(instance.toVariant())),
                     instance);
}

void tst_ActionBlueprintInstanceMap::lists()
{
    const QVariant none = ActionBlueprintInstance::listToVariant({});
    // An empty vector still becomes a list variant and not an invalid one; reading an invalid
    // variant gives an empty vector.
    QCOMPARE(none.metaType(), QMetaType::fromType<QVariantList>());
    QVERIFY(none.toList().isEmpty());
    QVERIFY(ActionBlueprintInstance::listFromVariant(QVariant()).empty());

    const std::vector<ActionBlueprintInstance> instances{
            ActionBlueprintInstance(setPower, {}, {zone1}),
            ActionBlueprintInstance(QUuid(u"{00000d9a-0003-0000-0000-000000000003}"_s), {}, {})};
    const std::vector<ActionBlueprintInstance> back = ActionBlueprintInstance::listFromVariant(
            throughJson(ActionBlueprintInstance::listToVariant(instances)));
    // Guards the indexing that follows, because a mismatch returns from the test here.
    QCOMPARE(back.size(), 2u);
    compareInstances(back[0], instances[0]);
    compareInstances(back[1], instances[1]);
}

TARVIK_TEST_MAIN(tst_ActionBlueprintInstanceMap)
#include "tst_actionblueprintinstancemap.moc"
