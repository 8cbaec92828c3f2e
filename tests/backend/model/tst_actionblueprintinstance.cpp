/*
 * Checks the values that configure a blueprint and the keys by which they are looked up. An
 * ExposedPropertyValue forms its key from an optional node uid and a property name, and
 * ActionBlueprintInstance and ActiveAction search their value lists by that key. The same key must
 * equal a global name in the ActionBlueprint graph, which valuesFindBlueprintProperties checks by
 * building such a graph. Where keys repeat, the first entry counts.
 */
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"

#include "tarviktest.h"

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

const QUuid node(u"{3c7447d9-b625-41ad-899c-f17d2a391c94}"_s);
const QUuid blueprintUid(u"{00000d9a-0002-0000-0000-000000000002}"_s);

} // namespace

class tst_ActionBlueprintInstance : public QObject
{
    Q_OBJECT

private slots:
    void keyAndValidity_data();
    void keyAndValidity();
    void defaults();
    void lookupsTakeFirstKey();
    void valuesFindBlueprintProperties_data();
    void valuesFindBlueprintProperties();
    void activeActionLookup();
};

void tst_ActionBlueprintInstance::keyAndValidity_data()
{
    QTest::addColumn<QUuid>("node");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("valid");

    // With a null node the key is the property text alone, which is how a readable global name is
    // addressed.
    QTest::addRow("global name") << QUuid() << u"targetLux"_s << u"targetLux"_s << true;
    QTest::addRow("node and property")
            << node << u"interval"_s << u"{3c7447d9-b625-41ad-899c-f17d2a391c94}|interval"_s
            << true;
    QTest::addRow("empty") << QUuid() << QString() << QString() << false;
    // A key can still be formed, ending in the bar, but the value is invalid. Validity hangs on
    // the property name: the first row is valid without a node.
    QTest::addRow("node without property")
            << node << QString() << u"{3c7447d9-b625-41ad-899c-f17d2a391c94}|"_s << false;
}

void tst_ActionBlueprintInstance::keyAndValidity()
{
    // This local hides the constant of the same name and is null in the rows that have no node.
    QFETCH(QUuid, node);
    QFETCH(QString, property);
    QFETCH(QString, key);
    QFETCH(bool, valid);

    const ExposedPropertyValue value(node, property, TypedValue::fromInteger(1), std::nullopt);
    QCOMPARE(value.key(), key);
    QCOMPARE(value.isValid(), valid);
}

void tst_ActionBlueprintInstance::defaults()
{
    const ExposedPropertyValue value;
    QVERIFY(value.node.isNull());
    QVERIFY(value.property.isEmpty());
    QVERIFY(value.value.isVoid());
    QVERIFY(!value.control.has_value());

    // The constructor without a node leaves the uid null, so the value is addressed by its name
    // alone.
    const ExposedPropertyValue byName(u"power"_s, TypedValue::fromInteger(40),
                                      PropertyManualControl::ControlSlider);
    QVERIFY(byName.node.isNull());
    QCOMPARE(byName.control, PropertyManualControl::ControlSlider);

    const ActionBlueprintInstance instance(blueprintUid, {byName}, {node});
    QCOMPARE(instance.blueprint, blueprintUid);
    QCOMPARE(instance.properties.size(), 1u);
    QCOMPARE(instance.zones, QSet<QUuid>{node});
}

void tst_ActionBlueprintInstance::lookupsTakeFirstKey()
{
    // "power" appears twice with 40 and 70, so a lookup that took the last entry would return 70
    // and fail.
    ActionBlueprintInstance instance(
            blueprintUid,
            {ExposedPropertyValue(u"power"_s, TypedValue::fromInteger(40), std::nullopt),
             ExposedPropertyValue(node, u"interval"_s, TypedValue::fromInteger(5), std::nullopt),
             ExposedPropertyValue(u"power"_s, TypedValue::fromInteger(70), std::nullopt)},
            {});

    QCOMPARE(instance.findProperty(u"power"_s), &instance.properties[0]);
    QCOMPARE(instance.propertyValue(u"power"_s)->value, TypedValue::fromInteger(40));
    QCOMPARE(instance.propertyValue(node.toString() + u"|interval"_s)->value,
             TypedValue::fromInteger(5));
    // The value belongs to a node, so its key is the braced uid, a bar and "interval". The bare
    // name does not find it.
    QVERIFY(!instance.propertyValue(u"interval"_s));
    QVERIFY(!instance.findProperty(u"Power"_s));

    // findProperty gives access to the stored entry, so the new value 10 shows in the list.
    instance.findProperty(u"power"_s)->value = TypedValue::fromInteger(10);
    QCOMPARE(instance.properties[0].value, TypedValue::fromInteger(10));
}

void tst_ActionBlueprintInstance::valuesFindBlueprintProperties_data()
{
    QTest::addColumn<ExposedPropertyValue>("value");
    QTest::addColumn<QString>("propertyName");

    // Both rows reach the same node, each through a different form of key and to a different
    // property.
    QTest::addRow("by global name")
            << ExposedPropertyValue(u"targetLux"_s, TypedValue::fromInteger(500), std::nullopt)
            << u"value"_s;
    QTest::addRow("by node and name")
            << ExposedPropertyValue(node, u"interval"_s, TypedValue::fromInteger(500), std::nullopt)
            << u"interval"_s;
}

void tst_ActionBlueprintInstance::valuesFindBlueprintProperties()
{
    QFETCH(ExposedPropertyValue, value);
    QFETCH(QString, propertyName);

    // The engine matches a value's key against the global names of the graph: an
    // exposed property's readable name, or "{node}|name" of an appended property.
    ActionBlueprint blueprint;
    blueprint.addNode(u"type/integer"_s, node);
    NodePropertyInstance *exposed = blueprint.findNodeProperty(node, u"value"_s);
    exposed->exposed = true;
    exposed->globalName = u"targetLux"_s;
    // Called for its effect: it appends "interval" with the derived global name, which the second
    // row's key must match character for character.
    blueprint.findNodeProperty(node, u"interval"_s);

    // Searching for "targetLux" must return the property named "value", so the key is matched
    // against the global name and not the name.
    const std::optional<NodePropertyInstance> property
            = blueprint.propertyByGlobalName(value.key());
    QVERIFY(property);
    QCOMPARE(property->name, propertyName);
}

void tst_ActionBlueprintInstance::activeActionLookup()
{
    // An action without values answers with an empty result.
    QVERIFY(!ActiveAction().propertyValue(u"power"_s));
    const ActiveAction active(
            QUuid::createUuid(), blueprintUid, false, {},
            {ExposedPropertyValue(u"power"_s, TypedValue::fromInteger(40), std::nullopt),
             ExposedPropertyValue(u"power"_s, TypedValue::fromInteger(50), std::nullopt)});
    // Follows the same rule as the instance: of the two "power" entries the first, 40, is
    // returned.
    QCOMPARE(active.propertyValue(u"power"_s)->value, TypedValue::fromInteger(40));
    QVERIFY(!active.propertyValue(u"mode"_s));
}

TARVIK_TEST_MAIN(tst_ActionBlueprintInstance)
#include "tst_actionblueprintinstance.moc"
