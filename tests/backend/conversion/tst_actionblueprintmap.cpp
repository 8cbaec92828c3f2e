/*
 * Checks how an ActionBlueprint, with its nodes, inputs, outputs and properties, turns into
 * QVariant maps and back. Hand-written JSON fixtures show what the reader accepts and which
 * defaults it falls back to, while one graph assembled through the editing methods supplies the
 * data for the write tests and the full round trip. Several write tests address its nodes and
 * properties by index, so the order in which editedGraph() adds them is part of what they rely on.
 * The last test reads blueprints back from JSON and follows their references to each other,
 * including a cycle.
 */
#include "model/actionblueprint.h"

#include "blueprintcomparison.h"
#include "tarviktest.h"

#include <QJsonDocument>

using namespace Model;
using namespace Qt::StringLiterals;
using BlueprintComparison::compareBlueprints;
using BlueprintComparison::compareNodes;

namespace {

// Stops the whole run on a fixture that does not parse; otherwise it would read as an empty map
// and could pass in tests that expect defaults. Valid JSON whose top level is not an object still
// gives an empty map.
QVariantMap json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("fixture does not parse: %s", qPrintable(error.errorString()));
    return document.toVariant().toMap();
}

// Goes through actual JSON text, so only what JSON can express survives. The top level has to be a
// map or a list.
QVariant throughJson(const QVariant &variant)
{
    return QJsonDocument::fromJson(QJsonDocument::fromVariant(variant).toJson()).toVariant();
}

// These uids are written out again inside the JSON fixtures below and in the test data, so a
// change here has to be made there too.
const QUuid sensorNode(u"{ff1f64c1-a87c-4f84-b050-cc791c81f781}"_s);
const QUuid powerNode(u"{61c2965f-4b94-482a-a5e4-fb290db9832d}"_s);
const QUuid subNode(u"{1eb31198-a64b-4a9a-b821-e0a26757e11c}"_s);
const QUuid outputNode(u"{00000d9a-0065-0000-0000-000000000065}"_s);

// As the first node of the standard indoor sensor blueprint is stored.
const char firstIndoorNode[] = R"({
    "inputs": [
        {"connectionNode": "{ff1f64c1-a87c-4f84-b050-cc791c81f781}", "connectionProperty": "value", "name": "input1"},
        {"connectionNode": "{61c2965f-4b94-482a-a5e4-fb290db9832d}", "connectionProperty": "brightness", "name": "input2"}
    ],
    "outputs": [],
    "properties": [],
    "type": "math/sub",
    "uid": "{1eb31198-a64b-4a9a-b821-e0a26757e11c}",
    "x": 432,
    "y": 368
})";

// A graph as the editor builds it: every kind of value, limits, hints and controls.
ActionBlueprint editedGraph()
{
    // Nodes are added in the order sensor, power, sub, output. writeNode reads positions 0 and 1
    // and writeBlueprint reads position 3, so a node inserted earlier would shift them.
    ActionBlueprint blueprint(u"Мощность по датчику"_s,
                              QUuid(u"{9b15bf21-7160-4ee9-8ef6-f4c0d8d67649}"_s));
    blueprint.system = true;

    blueprint.addNode(u"device/PollingLightSensor.qml"_s, sensorNode);
    // addNode appends, so back() is the node just added; the position has to be set before the
    // next addNode.
    blueprint.nodes.back().x = -12.5;
    blueprint.nodes.back().y = 1e3;
    // The find methods of the blueprint create the entry when the node does not have it yet, so
    // this line adds the "device" property. The returned pointer is used up before another entry
    // is requested, since adding one may move the existing elements.
    NodePropertyInstance *sensor = blueprint.findNodeProperty(sensorNode, u"device"_s);
    sensor->exposed = true;
    sensor->globalName = u"lightSensor"_s;
    sensor->userDescription = u"Датчик освещенности"_s;
    sensor->value = TypedValue::fromDeviceUid(QUuid(u"{8459a4b4-3b80-442d-bd20-12fc6e1fd141}"_s));
    sensor->valueLimits = ValueLimits::fromEntityLimits(
            EntityKind::Device, {u"PollingLightSensor.qml"_s, u"Dali1LightSensor.qml"_s}, false);
    blueprint.findNodeOutput(sensorNode, u"value"_s);

    // Properties are asked for in the order value, interval, mode, levels, and writeNode expects
    // the first two at positions 0 and 1.
    blueprint.addNode(u"type/integer"_s, powerNode);
    NodePropertyInstance *target = blueprint.findNodeProperty(powerNode, u"value"_s);
    target->exposed = true;
    target->globalName = u"targetLux"_s;
    target->value = TypedValue::fromInteger(300);
    target->valueLimits = ValueLimits::fromIntegerLimits(0, 100000);
    target->control = PropertyManualControl::ControlSlider;
    // No global name is set here on purpose of the write test: the one that creation supplies,
    // made of the node's uid and the property name, is checked in writeNode.
    NodePropertyInstance *interval = blueprint.findNodeProperty(powerNode, u"interval"_s);
    interval->value = TypedValue::fromInteger(1000);
    // Limits that carry a type and a hint but no minimum or maximum; writeNode checks that just
    // those two keys are written.
    interval->valueLimits = ValueLimits(TypedValue::Integer);
    interval->valueLimits.setInputHint(InputHint::IntervalMs);
    NodePropertyInstance *mode = blueprint.findNodeProperty(powerNode, u"mode"_s);
    mode->value = TypedValue::fromEnum(EnumValue(1));
    mode->valueLimits = ValueLimits::fromEnumLimits({u"Ручной"_s, u"Автоматический"_s});
    mode->control = PropertyManualControl::ControlMenu;
    NodePropertyInstance *list = blueprint.findNodeProperty(powerNode, u"levels"_s);
    list->value = TypedValue::fromList({TypedValue::fromDouble(0.5), TypedValue::fromDouble(-2)});
    // List limits contain the limits of their elements, so this covers the nested form. Both
    // elements, 0.5 and -2, lie within -5 to 5.
    list->valueLimits = ValueLimits::fromListLimits(ValueLimits::fromDoubleLimits(-5, 5), 0, 4);

    blueprint.addNode(u"math/sub"_s, subNode);
    // The source node and its output come first, then the target node and its input. The
    // connection is stored on the target: input1 of the sub node records the uid of the sensor
    // node and the name "value".
    blueprint.setNodeInputConnection(sensorNode, u"value"_s, subNode, u"input1"_s);
    blueprint.setNodeInputConnection(powerNode, u"brightness"_s, subNode, u"input2"_s);
    blueprint.findNodeInput(subNode, u"input3"_s); // left unconnected
    blueprint.findNodeOutput(subNode, u"value"_s);

    blueprint.addNode(u"output"_s, outputNode);
    blueprint.findNodeProperty(outputNode, u"property"_s)->value
            = TypedValue::fromString(u"power"_s);
    blueprint.setNodeInputConnection(subNode, u"value"_s, outputNode, u"value"_s);
    return blueprint;
}

} // namespace

// The tests share no state: each builds its own blueprint or parses its own fixture, so they can
// run singly or in another order.
class tst_ActionBlueprintMap : public QObject
{
    Q_OBJECT

private slots:
    void readStoredNode();
    void readNodeUid_data();
    void readNodeUid();
    void readEmptyNode();
    void readPropertyDefaults_data();
    void readPropertyDefaults();
    void readItemsThatAreNoMaps();
    void readKeepsDuplicates();
    void writeNode();
    void writeUnconnectedInput();
    void readEmptyBlueprint();
    void writeBlueprint();
    void roundTripBuiltGraph();
    void nestedUidsThroughSeveralLevels();
};

void tst_ActionBlueprintMap::readStoredNode()
{
    const NodeInstance node = NodeInstance::fromVariant(json(firstIndoorNode));

    // The expected node is assembled field by field, without using the reader. The whole numbers
    // 432 and 368 in the fixture have to arrive as doubles.
    NodeInstance expected(subNode, u"math/sub"_s);
    expected.x = 432.0;
    expected.y = 368.0;
    expected.inputs = {NodeInputInstance(u"input1"_s), NodeInputInstance(u"input2"_s)};
    expected.inputs[0].connectionNode = sensorNode;
    expected.inputs[0].connectionProperty = u"value"_s;
    expected.inputs[1].connectionNode = powerNode;
    expected.inputs[1].connectionProperty = u"brightness"_s;
    compareNodes(node, expected);
    QVERIFY(node.inputs[0].isConnected());
}

void tst_ActionBlueprintMap::readNodeUid_data()
{
    QTest::addColumn<QVariant>("uid");
    QTest::addColumn<QUuid>("expected");

    QTest::addRow("braces") << QVariant(u"{1eb31198-a64b-4a9a-b821-e0a26757e11c}"_s) << subNode;
    // QUuid parses text with or without braces and in either letter case, so the first three rows
    // yield one and the same uid.
    QTest::addRow("no braces") << QVariant(u"1eb31198-a64b-4a9a-b821-e0a26757e11c"_s) << subNode;
    QTest::addRow("upper case") << QVariant(u"{1EB31198-A64B-4A9A-B821-E0A26757E11C}"_s) << subNode;
    // What cannot be read as a uid becomes a null uid; this goes for unsuitable text as well as
    // for a number.
    QTest::addRow("not a uid") << QVariant(u"node-1"_s) << QUuid();
    QTest::addRow("number") << QVariant(42) << QUuid();
}

// Runs the same value through three places that read a uid: a node, a blueprint and the connection
// of an input.
void tst_ActionBlueprintMap::readNodeUid()
{
    QFETCH(QVariant, uid);
    QFETCH(QUuid, expected);

    QCOMPARE(NodeInstance::fromVariant(QVariantMap{{u"uid"_s, uid}}).uid, expected);
    QCOMPARE(ActionBlueprint::fromVariant(QVariantMap{{u"uid"_s, uid}}).uid, expected);

    // An input whose connection does not read as a uid is unconnected.
    const QVariantMap node{
            {u"inputs"_s, QVariantList{QVariantMap{{u"name"_s, u"in"_s},
                                                   {u"connectionNode"_s, uid},
                                                   {u"connectionProperty"_s, u"value"_s}}}}};
    // The connection property is filled in for each row, so the uid alone decides. With "node-1"
    // the uid is null and the input counts as unconnected, although it names a property.
    QCOMPARE(NodeInstance::fromVariant(node).inputs.front().isConnected(), !expected.isNull());
}

void tst_ActionBlueprintMap::readEmptyNode()
{
    // An invalid variant, an empty map and a plain text all end up as an empty map, so the result
    // has to equal a default node.
    for (const QVariant &empty : {QVariant(), QVariant(QVariantMap()), QVariant(u"node"_s)}) {
        const NodeInstance node = NodeInstance::fromVariant(empty);
        compareNodes(node, NodeInstance());
        // The comparison helper can only return from itself, so the loop has to check for a
        // failure before going on to the next input.
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_ActionBlueprintMap::readPropertyDefaults_data()
{
    QTest::addColumn<QVariantMap>("property");
    // The control is carried as an int, and the test casts the value it read in the same way.
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("globalName");
    QTest::addColumn<ValueLimits>("limits");

    QTest::addRow("no control, no global name")
            << json(R"({"name": "value", "value": {"type": "integer", "value": 1}})")
            << int(PropertyManualControl::ControlNone) << QString() << ValueLimits();
    // Control names are matched with their case: "controlSlider" with a small c is unknown and
    // reads as ControlNone. A property has no optional control, so unlike an exposed value it
    // cannot tell unknown from missing.
    QTest::addRow("unknown control")
            << json(R"({"name": "value", "control": "controlSlider", "globalName": "g"})")
            << int(PropertyManualControl::ControlNone) << u"g"_s << ValueLimits();
    QTest::addRow("control and limits") << json(R"({"name": "value", "control": "Control2Buttons",
                        "valueLimits": {"type": "integer", "inputHint": "", "min": 0, "max": 100}})")
                                        << int(PropertyManualControl::Control2Buttons) << QString()
                                        << ValueLimits::fromIntegerLimits(0, 100);
}

void tst_ActionBlueprintMap::readPropertyDefaults()
{
    QFETCH(QVariantMap, property);
    QFETCH(int, control);
    QFETCH(QString, globalName);
    QFETCH(ValueLimits, limits);

    // Reading never derives a global name from the node's uid.
    const QVariantMap node{{u"uid"_s, subNode.toString()},
                           {u"properties"_s, QVariantList{property}}};
    const NodeInstance read = NodeInstance::fromVariant(node);
    // Makes sure there is an element before front() is used.
    QCOMPARE(read.properties.size(), 1u);
    const NodePropertyInstance &p = read.properties.front();
    QCOMPARE(int(p.control), control);
    QCOMPARE(p.globalName, globalName);
    QCOMPARE(p.valueLimits, limits);
    QVERIFY(!p.exposed);
    QVERIFY(p.userDescription.isEmpty());
}

void tst_ActionBlueprintMap::readItemsThatAreNoMaps()
{
    // Items of the wrong kind are not skipped. Each becomes a default entry, so [1, "x"] still
    // gives two inputs and the positions in the list are preserved.
    const NodeInstance node = NodeInstance::fromVariant(
            json(R"({"inputs": [1, "x"], "outputs": [null], "properties": [[]]})"));
    QCOMPARE(node.inputs.size(), 2u);
    QVERIFY(node.inputs[0].name.isEmpty());
    QVERIFY(!node.inputs[1].isConnected());
    QCOMPARE(node.outputs.size(), 1u);
    QCOMPARE(node.properties.size(), 1u);
    QVERIFY(node.properties[0].name.isEmpty());
    QVERIFY(node.properties[0].value.isVoid());

    const ActionBlueprint blueprint
            = ActionBlueprint::fromVariant(json(R"({"name": ["x"], "system": "yes", "nodes": 5})"));
    // The number 5 does not convert to a list, so "nodes" reads as empty.
    QVERIFY(blueprint.nodes.empty());
    QVERIFY(blueprint.system); // QVariant reads any non-empty text but "false"/"0" as true
}

void tst_ActionBlueprintMap::readKeepsDuplicates()
{
    // Two nodes share one uid, and the first of them has two inputs of the same name. The
    // differing types and connection properties show which one a lookup returns.
    const QVariantMap map = json(R"({"nodes": [
            {"uid": "{1eb31198-a64b-4a9a-b821-e0a26757e11c}", "type": "a",
             "inputs": [{"name": "in", "connectionProperty": "first"},
                        {"name": "in", "connectionProperty": "second"}]},
            {"uid": "{1eb31198-a64b-4a9a-b821-e0a26757e11c}", "type": "b"}]})");
    // Not const, because findNodeInput may add an input and so needs a blueprint it can change.
    ActionBlueprint blueprint = ActionBlueprint::fromVariant(map);
    QCOMPARE(blueprint.nodes.size(), 2u);
    // Both nodes are kept, but the lookup by uid returns the first, of type "a"; the second can be
    // reached only by index.
    QCOMPARE(blueprint.findNode(subNode)->type, u"a"_s);
    QCOMPARE(blueprint.nodes[0].inputs.size(), 2u);
    QCOMPARE(blueprint.nodeInput(subNode, u"in"_s)->connectionProperty, u"first"_s);
    // Comparing addresses proves that the existing first input is returned and not a copy. The
    // size is checked again afterwards because findNodeInput would have appended an input had it
    // found none.
    QCOMPARE(blueprint.findNodeInput(subNode, u"in"_s), &blueprint.nodes[0].inputs[0]);
    QCOMPARE(blueprint.nodes[0].inputs.size(), 2u);
}

void tst_ActionBlueprintMap::writeNode()
{
    const ActionBlueprint blueprint = editedGraph();
    // Position 1 is the power node, the second one added by editedGraph().
    const QVariantMap node = blueprint.nodes[1].toVariant().toMap();
    QCOMPARE(node.keys(), (QStringList{u"inputs"_s, u"outputs"_s, u"properties"_s, u"type"_s,
                                       u"uid"_s, u"x"_s, u"y"_s}));
    QCOMPARE(node.value(u"uid"_s), QVariant(powerNode.toString(QUuid::WithBraces)));

    const QVariantList properties = node.value(u"properties"_s).toList();
    // One entry for each property requested from this node, in the order of the requests; the
    // indexes below depend on it.
    QCOMPARE(properties.size(), 4);
    const QVariantMap target = properties[0].toMap();
    // The full set of keys is written whether or not a field was changed from its default. Keys of
    // a QVariantMap are sorted, so the expected list is alphabetical.
    QCOMPARE(target.keys(), (QStringList{u"control"_s, u"exposed"_s, u"globalName"_s, u"name"_s,
                                         u"userDescription"_s, u"value"_s, u"valueLimits"_s}));
    QCOMPARE(target.value(u"control"_s), QVariant(u"ControlSlider"_s));
    QCOMPARE(target.value(u"exposed"_s), QVariant(true));
    QCOMPARE(target.value(u"globalName"_s), QVariant(u"targetLux"_s));
    QCOMPARE(QJsonDocument::fromVariant(target.value(u"value"_s)).toJson(QJsonDocument::Compact),
             R"({"type":"integer","value":300})");
    const QVariantMap interval = properties[1].toMap();
    // The interval property was never named, so its global name is the node's uid in braces, a bar
    // and the property name.
    QCOMPARE(interval.value(u"globalName"_s),
             QVariant(powerNode.toString(QUuid::WithBraces) + u"|interval"_s));
    QCOMPARE(interval.value(u"control"_s), QVariant(u"ControlNone"_s));
    // Comparing the whole map also proves that no minimum or maximum is written when none was set.
    QCOMPARE(interval.value(u"valueLimits"_s).toMap(),
             (QVariantMap{{u"type"_s, u"integer"_s}, {u"inputHint"_s, u"interval_ms"_s}}));

    // Limits are written in the current form: the entity filter as a list.
    const QVariantMap sensor
            = blueprint.nodes[0].toVariant().toMap().value(u"properties"_s).toList()[0].toMap();
    QCOMPARE(sensor.value(u"valueLimits"_s).toMap().value(u"filter"_s).toStringList(),
             (QStringList{u"PollingLightSensor.qml"_s, u"Dali1LightSensor.qml"_s}));

    // A Void value is written as an invalid variant under its key.
    NodeInstance bare(subNode, u"x"_s);
    // Requesting an unknown property adds it to the node, and its value starts out as Void.
    bare.property(u"p"_s);
    const QVariantMap written = bare.toVariant().toMap().value(u"properties"_s).toList()[0].toMap();
    // Needed in addition to the next check, because value() returns an invalid variant for a
    // missing key too.
    QVERIFY(written.contains(u"value"_s));
    QVERIFY(!written.value(u"value"_s).isValid());
}

void tst_ActionBlueprintMap::writeUnconnectedInput()
{
    NodeInstance node(subNode, u"math/sub"_s);
    // Requesting the input creates it, with nothing connected.
    node.input(u"input1"_s);
    const QVariantMap input = node.toVariant().toMap().value(u"inputs"_s).toList()[0].toMap();
    // There is no special marker for "unconnected": the null uid is written out as text, and
    // reading that text back gives a null uid and so an unconnected input.
    QCOMPARE(input.value(u"connectionNode"_s),
             QVariant(u"{00000000-0000-0000-0000-000000000000}"_s));
    QCOMPARE(input.value(u"connectionProperty"_s), QVariant(QString()));
    QVERIFY(!NodeInstance::fromVariant(node.toVariant()).inputs[0].isConnected());
}

void tst_ActionBlueprintMap::readEmptyBlueprint()
{
    const ActionBlueprint blueprint = ActionBlueprint::fromVariant(QVariantMap());
    // An empty map has to give the same blueprint as the default constructor, and writing it still
    // produces a uid, the null one.
    compareBlueprints(blueprint, ActionBlueprint());
    QCOMPARE(blueprint.toVariant().toMap().value(u"uid"_s),
             QVariant(u"{00000000-0000-0000-0000-000000000000}"_s));
}

void tst_ActionBlueprintMap::writeBlueprint()
{
    const QVariantMap map = editedGraph().toVariant().toMap();
    QCOMPARE(map.keys(), (QStringList{u"name"_s, u"nodes"_s, u"system"_s, u"uid"_s}));
    // A blueprint writes its own uid as text in braces.
    QCOMPARE(map.value(u"uid"_s), QVariant(u"{9b15bf21-7160-4ee9-8ef6-f4c0d8d67649}"_s));
    QCOMPARE(map.value(u"system"_s), QVariant(true));
    const QVariantList nodes = map.value(u"nodes"_s).toList();
    QCOMPARE(nodes.size(), 4);
    // Nodes are written in the order they were added, which puts the output node last.
    QCOMPARE(nodes[3].toMap().value(u"uid"_s), QVariant(outputNode.toString(QUuid::WithBraces)));
}

void tst_ActionBlueprintMap::roundTripBuiltGraph()
{
    const ActionBlueprint original = editedGraph();

    // The direct conversion goes first, without JSON, so a failure here points at the maps and not
    // at the text form.
    compareBlueprints(ActionBlueprint::fromVariant(original.toVariant()), original);
    if (QTest::currentTestFailed())
        return;

    // As stored in a file or on the clipboard: JSON text, numbers as doubles.
    const QVariant stored = throughJson(original.toVariant());
    const ActionBlueprint read = ActionBlueprint::fromVariant(stored);
    compareBlueprints(read, original);
    if (QTest::currentTestFailed())
        return;
    // Writing what was read has to give the same text, so loading and saving leaves a stored
    // blueprint unchanged. The texts can be compared because JSON objects keep their keys sorted.
    QCOMPARE(QJsonDocument::fromVariant(read.toVariant()).toJson(),
             QJsonDocument::fromVariant(original.toVariant()).toJson());
}

void tst_ActionBlueprintMap::nestedUidsThroughSeveralLevels()
{
    // top runs middle, middle runs leaf and set power; leaf runs top again.
    const QUuid top = QUuid::createUuid();
    const QUuid middle = QUuid::createUuid();
    const QUuid leaf = QUuid::createUuid();
    const QUuid setPower(u"{00000d9a-0002-0000-0000-000000000002}"_s);

    // Stands in for a store of blueprints by uid. setPower gets no entry, so looking it up gives a
    // default blueprint that references nothing.
    QHash<QUuid, ActionBlueprint> table;
    const auto add = [&table](const QUuid &uid, const QList<QUuid> &runs) {
        ActionBlueprint blueprint(uid.toString(), uid);
        blueprint.addNode(u"math/add"_s, QUuid::createUuid());
        // A reference to another blueprint lies in the node's type: "nested_action/" followed by
        // the uid without braces. The node's own uid is random and plays no part in it.
        for (const QUuid &nested : runs)
            blueprint.addNode(u"nested_action/"_s + nested.toString(QUuid::WithoutBraces),
                              QUuid::createUuid());
        // Dependencies travel in map form; gather from what the receiver reads.
        table.insert(uid, ActionBlueprint::fromVariant(throughJson(blueprint.toVariant())));
    };
    add(top, {middle});
    // leaf is run twice but has to appear once in the result, since the uids are gathered in a
    // set.
    add(middle, {leaf, setPower, leaf});
    add(leaf, {top});

    // Only the directly nested uids are returned. The math/add node in the same blueprint adds
    // nothing to them.
    QCOMPARE(table.value(top).nestedBlueprintUids(), QSet<QUuid>{middle});
    QCOMPARE(table.value(middle).nestedBlueprintUids(), (QSet<QUuid>{leaf, setPower}));
    QCOMPARE(table.value(leaf).nestedBlueprintUids(), QSet<QUuid>{top});

    // Collects the uids over several levels. Starting from top, it finds middle, then leaf and
    // setPower, and then top again through leaf.
    QSet<QUuid> found;
    QList<QUuid> pending{top};
    while (!pending.isEmpty()) {
        const QUuid uid = pending.takeFirst();
        for (const QUuid &nested : table.value(uid).nestedBlueprintUids()) {
            // Queues a uid only the first time it is found. Without this check the cycle from leaf
            // back to top would keep the loop running forever.
            if (!found.contains(nested)) {
                found.insert(nested);
                pending.append(nested);
            }
        }
    }
    // top is part of the result although the search began there: it was not marked as found at the
    // start, so reaching it through leaf adds it.
    QCOMPARE(found, (QSet<QUuid>{middle, leaf, setPower, top}));
}

TARVIK_TEST_MAIN(tst_ActionBlueprintMap)
#include "tst_actionblueprintmap.moc"
