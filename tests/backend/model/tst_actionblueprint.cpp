/*
 * Builds small node graphs in memory and checks how ActionBlueprint finds, appends, connects,
 * removes and lists what they hold. Most tests start from smallGraph(), whose node and connection
 * order decides the indices they read directly. A connection lives only in the target's input, as
 * a source node uid and an output name, so checks on connecting and resetting read the inputs.
 * Lookups come in two kinds: the findNodeProperty, findNodeInput and findNodeOutput calls append a
 * missing entry to an existing node, while nodeProperty, nodeInput and nodeOutput leave the graph
 * as it was.
 */
#include "model/actionblueprint.h"

#include "blueprintcomparison.h"
#include "tarviktest.h"

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

// Besides naming the graph's nodes, these uids fill places where a test just needs distinct
// values, such as the two uids of the ActiveAction in recordDefaults.
const QUuid nodeA(u"{1eb31198-a64b-4a9a-b821-e0a26757e11c}"_s);
const QUuid nodeB(u"{ff1f64c1-a87c-4f84-b050-cc791c81f781}"_s);
const QUuid nodeC(u"{61c2965f-4b94-482a-a5e4-fb290db9832d}"_s);
// Not part of smallGraph(), so it serves as the unknown uid. removeDuplicateNodes is the exception
// and adds it as a real node.
const QUuid missing(u"{3c7447d9-b625-41ad-899c-f17d2a391c94}"_s);
const QUuid nested(u"{9b15bf21-7160-4ee9-8ef6-f4c0d8d67649}"_s);

// A sensor (A) feeding a subtraction (B) twice and an output (C) fed by B.
ActionBlueprint smallGraph()
{
    // The order of the addNode calls fixes the positions other tests rely on: A is nodes[0], B is
    // nodes[1] and C is nodes[2].
    ActionBlueprint blueprint(u"Граф"_s, QUuid(u"{00000d9a-0002-0000-0000-000000000002}"_s));
    blueprint.addNode(u"device/PollingLightSensor.qml"_s, nodeA);
    blueprint.addNode(u"math/sub"_s, nodeB);
    blueprint.addNode(u"output"_s, nodeC);
    // Each call names the source first and the target second, and appends the target's input. B
    // ends up with input1 and input2, C with value and then extra, which is why connect() can read
    // "extra" at inputs[1].
    blueprint.setNodeInputConnection(nodeA, u"value"_s, nodeB, u"input1"_s);
    blueprint.setNodeInputConnection(nodeA, u"value"_s, nodeB, u"input2"_s);
    blueprint.setNodeInputConnection(nodeB, u"value"_s, nodeC, u"value"_s);
    blueprint.setNodeInputConnection(nodeA, u"brightness"_s, nodeC, u"extra"_s);
    // Every call builds a new graph, so a test can call again to start over, or to get an equal
    // graph to compare with.
    return blueprint;
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name.
class tst_ActionBlueprint : public QObject
{
    Q_OBJECT

private slots:
    void recordDefaults();
    void nodePortLookups();
    void nodeFindOrAppend();
    void propertyNameAndGlobalName();
    void addAndFindNodes();
    void findNodePortsAppendOnlyToExistingNodes();
    void copyLookupsAppendNothing();
    void connect();
    void outputConnections();
    void resetConnections();
    void removeNode();
    void removeDuplicateNodes();
    void findPropertyByGlobalName();
    void exposedProperties();
    void nestedBlueprintUids_data();
    void nestedBlueprintUids();
    void metaTypes();
};

void tst_ActionBlueprint::recordDefaults()
{
    const ActionBlueprint empty;
    QVERIFY(empty.name.isEmpty());
    QVERIFY(empty.uid.isNull());
    QVERIFY(!empty.system);
    QVERIFY(empty.nodes.empty());
    QVERIFY(!ActionBlueprint(u"n"_s, nodeA).system);

    // A node made from just a uid and a type sits at the origin with no ports or properties.
    // Nothing is filled in from the type "math/sub".
    const NodeInstance node(nodeA, u"math/sub"_s);
    QCOMPARE(node.x, 0.0);
    QCOMPARE(node.y, 0.0);
    QVERIFY(node.inputs.empty() && node.outputs.empty() && node.properties.empty());

    const NodeInputInstance input(u"input1"_s);
    QVERIFY(input.connectionNode.isNull());
    QVERIFY(input.connectionProperty.isEmpty());
    QVERIFY(!input.isConnected());

    // Made from a name alone, a property has no global name. The constructor below that also takes
    // a node uid derives one as braced uid, bar, name.
    const NodePropertyInstance property(u"value"_s);
    QVERIFY(property.globalName.isEmpty());
    QVERIFY(property.value.isVoid());
    QCOMPARE(property.valueLimits, ValueLimits());
    QCOMPARE(property.control, PropertyManualControl::ControlNone);
    QVERIFY(!property.exposed);
    QCOMPARE(NodePropertyInstance(QUuid(u"{8459a4b4-3b80-442d-bd20-12fc6e1fd141}"_s), u"signal"_s)
                     .globalName,
             u"{8459a4b4-3b80-442d-bd20-12fc6e1fd141}|signal"_s);

    // The first two arguments are both uids, so swapping them would still compile. Using two
    // different values makes the comparisons below notice it.
    const ActiveAction active(nodeA, nodeB, true, {nodeC}, {});
    QCOMPARE(active.uid, nodeA);
    QCOMPARE(active.blueprintUid, nodeB);
    QVERIFY(active.manual);
}

void tst_ActionBlueprint::nodePortLookups()
{
    NodeInstance node(nodeA, u"math/sub"_s);
    // Both inputs share a name but just the first is connected, so getting nodeB back from
    // findInput proves that the first match wins.
    node.inputs = {NodeInputInstance(u"input1"_s), NodeInputInstance(u"input1"_s)};
    node.inputs[0].connectionNode = nodeB;
    node.outputs = {NodeOutputInstance(u"value"_s)};

    QCOMPARE(node.findInput(u"input1"_s)->connectionNode, nodeB);
    // Names are compared case-sensitively, so "Input1" does not find "input1".
    QVERIFY(!node.findInput(u"Input1"_s));
    QVERIFY(node.findOutput(u"value"_s));
    // Inputs, outputs and properties are separate lists. The name "value" exists here as an
    // output, and looking it up as a property finds nothing.
    QVERIFY(!node.findOutput(u"input1"_s));
    QVERIFY(!node.findProperty(u"value"_s));

    // Find-or-append takes the first of two equal names and appends nothing.
    QCOMPARE(&node.input(u"input1"_s), &node.inputs[0]);
    QCOMPARE(node.inputs.size(), 2u);
}

void tst_ActionBlueprint::nodeFindOrAppend()
{
    NodeInstance node(nodeA, u"math/sub"_s);

    // The first call appends input2 unconnected. The second finds that entry, so the addresses
    // match and the size stays 1.
    NodeInputInstance &input = node.input(u"input2"_s);
    QCOMPARE(input.name, u"input2"_s);
    QVERIFY(!input.isConnected());
    QCOMPARE(&node.input(u"input2"_s), &node.inputs.back());
    QCOMPARE(node.inputs.size(), 1u);

    node.output(u"value"_s);
    node.output(u"value"_s);
    QCOMPARE(node.outputs.size(), 1u);

    NodePropertyInstance &property = node.property(u"interval"_s);
    // An appended property gets its global name from the owning node, here
    // "{1eb31198-a64b-4a9a-b821-e0a26757e11c}|interval", which keeps equal property names on
    // different nodes apart.
    QCOMPARE(property.globalName, nodeA.toString() + u"|interval"_s);
    QVERIFY(property.value.isVoid());
    QVERIFY(!property.exposed);
    QCOMPARE(property.valueLimits, ValueLimits());
    // The second request returns the stored property itself, so the 5 assigned here is what
    // findProperty reads back and no second "interval" appears.
    node.property(u"interval"_s).value = TypedValue::fromInteger(5);
    QCOMPARE(node.properties.size(), 1u);
    QCOMPARE(node.findProperty(u"interval"_s)->value, TypedValue::fromInteger(5));
}

void tst_ActionBlueprint::propertyNameAndGlobalName()
{
    NodeInstance node(nodeA, u"type/integer"_s);
    // Overwriting the derived global name leaves the property's own name alone. The two are
    // separate keys, and neither lookup falls back to the other.
    node.property(u"value"_s).globalName = u"targetLux"_s;

    QVERIFY(node.findProperty(u"value"_s));
    QVERIFY(node.propertyByGlobalName(u"targetLux"_s));
    QVERIFY(!node.findProperty(u"targetLux"_s));
    QVERIFY(!node.propertyByGlobalName(u"value"_s));

    // The returned pointer refers to the stored property, so the assignment shows up in the node's
    // own list.
    node.findPropertyByGlobalName(u"targetLux"_s)->value = TypedValue::fromInteger(300);
    QCOMPARE(node.properties.front().value, TypedValue::fromInteger(300));
    QVERIFY(!node.findPropertyByGlobalName(u"value"_s));
}

void tst_ActionBlueprint::addAndFindNodes()
{
    ActionBlueprint blueprint;
    QCOMPARE(blueprint.addNode(u"math/sub"_s, nodeA), nodeA);
    blueprint.addNode(u"output"_s, nodeB);

    QCOMPARE(blueprint.nodes.size(), 2u);
    // Comparing addresses shows that findNode returns the stored node and not a copy of it.
    QCOMPARE(blueprint.findNode(nodeB), &blueprint.nodes[1]);
    QCOMPARE(blueprint.findNode(nodeB)->type, u"output"_s);
    QVERIFY(!blueprint.findNode(missing));
    QCOMPARE(blueprint.findNodeCopy(nodeA)->type, u"math/sub"_s);
    // Both lookups report an unknown uid with an empty result, so callers must test it before
    // dereferencing.
    QVERIFY(!blueprint.findNodeCopy(missing));
    QCOMPARE(blueprint.nodes[0].x, 0.0);
    QVERIFY(blueprint.nodes[0].inputs.empty());
}

void tst_ActionBlueprint::findNodePortsAppendOnlyToExistingNodes()
{
    ActionBlueprint blueprint;
    blueprint.addNode(u"math/sub"_s, nodeA);

    // Asking for a property the node lacks appends it and returns a pointer to it, with the
    // derived global name already set.
    NodePropertyInstance *property = blueprint.findNodeProperty(nodeA, u"factor"_s);
    QVERIFY(property);
    QCOMPARE(property->globalName, nodeA.toString(QUuid::WithBraces) + u"|factor"_s);
    QCOMPARE(blueprint.nodes[0].properties.size(), 1u);
    // Repeating the request returns the same pointer, so the lookup appends once per name.
    QCOMPARE(blueprint.findNodeProperty(nodeA, u"factor"_s), property);

    QVERIFY(blueprint.findNodeInput(nodeA, u"input1"_s));
    QVERIFY(blueprint.findNodeOutput(nodeA, u"value"_s));
    QCOMPARE(blueprint.nodes[0].inputs.size(), 1u);
    QCOMPARE(blueprint.nodes[0].outputs.size(), 1u);

    // Appending needs an existing node. An unknown uid gives null for all three kinds, and the
    // node count of 1 shows that no node was created either.
    QVERIFY(!blueprint.findNodeProperty(missing, u"factor"_s));
    QVERIFY(!blueprint.findNodeInput(missing, u"input1"_s));
    QVERIFY(!blueprint.findNodeOutput(missing, u"value"_s));
    QCOMPARE(blueprint.nodes.size(), 1u);
}

void tst_ActionBlueprint::copyLookupsAppendNothing()
{
    ActionBlueprint blueprint = smallGraph();
    // The appending lookup is used on purpose here: it creates "p" on B, which gives the copying
    // lookups below something to find.
    blueprint.findNodeProperty(nodeB, u"p"_s)->value = TypedValue::fromBool(true);

    QCOMPARE(blueprint.nodeProperty(nodeB, u"p"_s)->value, TypedValue::fromBool(true));
    QCOMPARE(blueprint.nodeInput(nodeB, u"input2"_s)->connectionNode, nodeA);
    QVERIFY(!blueprint.nodeOutput(nodeB, u"value"_s)); // connections do not create outputs

    QVERIFY(!blueprint.nodeProperty(nodeB, u"q"_s));
    QVERIFY(!blueprint.nodeInput(nodeB, u"input3"_s));
    QVERIFY(!blueprint.nodeProperty(missing, u"p"_s));
    // After the failed lookups B still has just "p" and the two inputs made by smallGraph(), so
    // neither "q" nor "input3" was appended.
    QCOMPARE(blueprint.nodes[1].properties.size(), 1u);
    QCOMPARE(blueprint.nodes[1].inputs.size(), 2u);
    QVERIFY(blueprint.nodes[1].outputs.empty());
}

void tst_ActionBlueprint::connect()
{
    ActionBlueprint blueprint = smallGraph();

    // The target's missing input was appended, connected.
    const NodeInstance &c = blueprint.nodes[2];
    // smallGraph() gave C no inputs when adding it. Connecting B's value appended "value", and
    // connecting A's brightness appended "extra" after it.
    QCOMPARE(c.inputs.size(), 2u);
    QCOMPARE(c.inputs[1].name, u"extra"_s);
    QCOMPARE(c.inputs[1].connectionNode, nodeA);
    QCOMPARE(c.inputs[1].connectionProperty, u"brightness"_s);

    // An unknown target changes nothing; an unknown source is stored as given.
    blueprint.setNodeInputConnection(nodeA, u"value"_s, missing, u"input1"_s);
    QCOMPARE(blueprint.nodes.size(), 3u);
    // The input holds a single source, so this replaces A's "value" on input1. The source uid is
    // not checked against the nodes, which lets an input point at a node the graph does not
    // contain.
    blueprint.setNodeInputConnection(missing, u"out"_s, nodeB, u"input1"_s);
    QCOMPARE(blueprint.nodeInput(nodeB, u"input1"_s)->connectionNode, missing);
    QCOMPARE(blueprint.nodeInput(nodeB, u"input1"_s)->connectionProperty, u"out"_s);
}

void tst_ActionBlueprint::outputConnections()
{
    const ActionBlueprint blueprint = smallGraph();
    using Connections = std::vector<std::pair<QUuid, QString>>;

    // Each pair is a target node and the name of its input. The pairs follow node order and then
    // input order, so B's input1 comes before its input2.
    QCOMPARE(blueprint.outputConnections(nodeA, u"value"_s),
             (Connections{{nodeB, u"input1"_s}, {nodeB, u"input2"_s}}));
    QCOMPARE(blueprint.outputConnections(nodeA, u"brightness"_s),
             (Connections{{nodeC, u"extra"_s}}));
    // "value" on C is an input. No input names C as its source, so the result is empty.
    QVERIFY(blueprint.outputConnections(nodeC, u"value"_s).empty());
}

void tst_ActionBlueprint::resetConnections()
{
    ActionBlueprint blueprint = smallGraph();

    // Clears the inputs fed by this one output. Both of B's inputs were, whereas C's "extra" comes
    // from A's "brightness" and stays connected.
    blueprint.resetConnectionsFromOutput(nodeA, u"value"_s);
    QVERIFY(!blueprint.nodeInput(nodeB, u"input1"_s)->isConnected());
    QVERIFY(!blueprint.nodeInput(nodeB, u"input2"_s)->isConnected());
    QVERIFY(blueprint.nodeInput(nodeC, u"extra"_s)->isConnected());

    // The previous step cleared part of the graph, so a new one is needed to show that resetting
    // by node covers both of A's outputs.
    blueprint = smallGraph();
    blueprint.resetConnectionsFromNode(nodeA);
    QVERIFY(blueprint.outputConnections(nodeA, u"value"_s).empty());
    QVERIFY(blueprint.outputConnections(nodeA, u"brightness"_s).empty());
    // C's "value" is fed by B, so resetting A's connections must not touch it.
    QVERIFY(blueprint.nodeInput(nodeC, u"value"_s)->isConnected());

    blueprint = smallGraph();
    blueprint.resetNodeInputConnection(nodeC, u"value"_s);
    // A reset clears both halves of the connection, the node uid and the property name, while the
    // input itself stays in the node.
    const NodeInputInstance input = *blueprint.nodeInput(nodeC, u"value"_s);
    QVERIFY(input.connectionNode.isNull());
    QVERIFY(input.connectionProperty.isEmpty());

    // Resetting an input the node lacks appends it, unconnected.
    blueprint.resetNodeInputConnection(nodeC, u"new"_s);
    QCOMPARE(blueprint.nodes[2].inputs.back().name, u"new"_s);
    QVERIFY(!blueprint.nodes[2].inputs.back().isConnected());
    // For an unknown node there is nothing to append the input to, and no node is created for it.
    blueprint.resetNodeInputConnection(missing, u"new"_s);
    QCOMPARE(blueprint.nodes.size(), 3u);
}

void tst_ActionBlueprint::removeNode()
{
    ActionBlueprint blueprint = smallGraph();
    blueprint.removeNode(nodeA);

    QCOMPARE(blueprint.nodes.size(), 2u);
    // Removal keeps the order of the remaining nodes: B moves from index 1 to 0 and C from 2 to 1.
    // Indices taken before a removal are therefore stale.
    QCOMPARE(blueprint.nodes[0].uid, nodeB);
    QCOMPARE(blueprint.nodes[1].uid, nodeC);
    // The inputs that A fed are still there, just disconnected. C's "value", fed by B, keeps its
    // source.
    QVERIFY(!blueprint.nodeInput(nodeB, u"input1"_s)->isConnected());
    QVERIFY(!blueprint.nodeInput(nodeC, u"extra"_s)->isConnected());
    QCOMPARE(blueprint.nodeInput(nodeC, u"value"_s)->connectionNode, nodeB);

    // Connections to a node that is already gone are cleared too.
    blueprint.setNodeInputConnection(missing, u"x"_s, nodeC, u"value"_s);
    blueprint.removeNode(missing);
    QVERIFY(!blueprint.nodeInput(nodeC, u"value"_s)->isConnected());
    QCOMPARE(blueprint.nodes.size(), 2u);
}

void tst_ActionBlueprint::removeDuplicateNodes()
{
    ActionBlueprint blueprint = smallGraph();
    // addNode does not refuse a uid that is already taken, so this appends a second node A at
    // index 3, and the next call puts another node at index 4.
    blueprint.addNode(u"math/add"_s, nodeA);
    blueprint.addNode(u"type/integer"_s, missing);

    // With two nodes of the same uid the first one added is found, the sensor and not "math/add".
    QCOMPARE(blueprint.findNode(nodeA)->type, u"device/PollingLightSensor.qml"_s);
    blueprint.removeNode(nodeA);
    // One call removes both nodes with this uid: 5 nodes become 3, in the order B, C, missing.
    QCOMPARE(blueprint.nodes.size(), 3u);
    QCOMPARE(blueprint.nodes[0].uid, nodeB);
    QCOMPARE(blueprint.nodes[2].uid, missing);
    QVERIFY(!blueprint.findNode(nodeA));
    QVERIFY(!blueprint.nodeInput(nodeB, u"input2"_s)->isConnected());
}

void tst_ActionBlueprint::findPropertyByGlobalName()
{
    ActionBlueprint blueprint = smallGraph();
    // Two nodes share one global name on purpose. C's "property", set below, keeps its derived
    // name for the key lookup at the end.
    blueprint.findNodeProperty(nodeB, u"value"_s)->globalName = u"shared"_s;
    blueprint.findNodeProperty(nodeC, u"value"_s)->globalName = u"shared"_s;
    blueprint.findNodeProperty(nodeC, u"property"_s)->value = TypedValue::fromString(u"power"_s);

    NodePropertyInstance *first = blueprint.findPropertyByGlobalName(u"shared"_s);
    // The search runs in node order, so B's property at nodes[1] wins over C's at nodes[2].
    QCOMPARE(first, &blueprint.nodes[1].properties[0]);
    first->value = TypedValue::fromInteger(3);
    QCOMPARE(blueprint.propertyByGlobalName(u"shared"_s)->value, TypedValue::fromInteger(3));

    // Appended properties are found by their "{node}|name" global name.
    const QString key = nodeC.toString(QUuid::WithBraces) + u"|property"_s;
    QCOMPARE(blueprint.propertyByGlobalName(key)->value, TypedValue::fromString(u"power"_s));
    // A plain property name is no global name: C's "property" answers only to its full key.
    QVERIFY(!blueprint.findPropertyByGlobalName(u"property"_s));
    QVERIFY(!blueprint.propertyByGlobalName(QString()));
}

void tst_ActionBlueprint::exposedProperties()
{
    ActionBlueprint blueprint = smallGraph();
    QVERIFY(blueprint.exposedProperties().empty());

    NodePropertyInstance *sensor = blueprint.findNodeProperty(nodeA, u"device"_s);
    sensor->exposed = true;
    sensor->globalName = u"lightSensor"_s;
    sensor->value = TypedValue::fromDeviceUid({});
    // Has a value but is not exposed, so it must be left out. If it were listed, it would take the
    // place of "targetLux" at values[1].
    NodePropertyInstance *hidden = blueprint.findNodeProperty(nodeB, u"hidden"_s);
    hidden->value = TypedValue::fromInteger(1);
    NodePropertyInstance *target = blueprint.findNodeProperty(nodeB, u"value"_s);
    target->exposed = true;
    target->globalName = u"targetLux"_s;
    target->value = TypedValue::fromInteger(300);
    target->control = PropertyManualControl::ControlSlider;

    const std::vector<ExposedPropertyValue> values = blueprint.exposedProperties();
    // Two of the three properties are exposed. They come in node order, A's before B's, each with
    // its global name, value and control.
    QCOMPARE(values.size(), 2u);
    BlueprintComparison::compareValues(
            values[0], ExposedPropertyValue(u"lightSensor"_s, TypedValue::fromDeviceUid({}),
                                            PropertyManualControl::ControlNone));
    BlueprintComparison::compareValues(
            values[1], ExposedPropertyValue(u"targetLux"_s, TypedValue::fromInteger(300),
                                            PropertyManualControl::ControlSlider));
    QCOMPARE(values[1].key(), u"targetLux"_s);
}

void tst_ActionBlueprint::nestedBlueprintUids_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QList<QUuid>>("expected");

    // Two spellings of the same uid. Both must lead to one entry in the result.
    const QString braced = nested.toString(QUuid::WithBraces);
    const QString bare = nested.toString(QUuid::WithoutBraces);
    const QUuid other(u"{00000d9a-0002-0000-0000-000000000002}"_s);

    // The repeated uid counts once, "math/sub" lacks the prefix, and "not-a-uid" does not parse
    // and is skipped without spoiling the rest.
    QTest::addRow("braced twice and one bad")
            << QStringList{u"nested_action/"_s + braced, u"math/sub"_s,
                           u"nested_action/"_s + braced, u"nested_action/not-a-uid"_s}
            << QList<QUuid>{nested};
    QTest::addRow("with and without braces")
            << QStringList{u"nested_action/"_s + braced, u"nested_action/"_s + bare}
            << QList<QUuid>{nested};
    // The uid is read from the section after the first slash. "/extra" behind it neither hides the
    // uid nor becomes part of it.
    QTest::addRow("further sections ignored")
            << QStringList{u"nested_action/"_s + braced + u"/extra"_s,
                           u"nested_action/"_s + other.toString()}
            << QList<QUuid>{nested, other};
    // The prefix must also open the type: "x/nested_action/" contains it further along and does
    // not count.
    QTest::addRow("prefix is case-sensitive")
            << QStringList{u"Nested_action/"_s + braced, u"x/nested_action/"_s + braced}
            << QList<QUuid>{};
    QTest::addRow("empty uid") << QStringList{u"nested_action/"_s, u"nested_action"_s}
                               << QList<QUuid>{};
}

void tst_ActionBlueprint::nestedBlueprintUids()
{
    QFETCH(QStringList, types);
    QFETCH(QList<QUuid>, expected);

    ActionBlueprint blueprint;
    for (const QString &type : types)
        blueprint.addNode(type, QUuid::createUuid());
    // The result is a set, so the expected list is converted, and neither order nor repetition
    // matters.
    QCOMPARE(blueprint.nestedBlueprintUids(), QSet<QUuid>(expected.begin(), expected.end()));
}

void tst_ActionBlueprint::metaTypes()
{
    // The names are looked up as text and must match the registered spelling, with the namespace
    // and without a space after the comma. QVERIFY2 reports the name that failed.
    for (const char *name : {"Model::ActionBlueprint", "std::vector<Model::ActionBlueprint>",
                             "QHash<QUuid,Model::ActionBlueprint>", "Model::ExposedPropertyValue",
                             "std::vector<Model::ExposedPropertyValue>", "Model::ActiveAction",
                             "std::vector<Model::ActiveAction>"})
        QVERIFY2(QMetaType::fromName(name).isValid(), name);

    // Sends a graph through QVariant, then compares it with a second, equal graph to show that
    // nothing was lost on the way.
    const QVariant variant = QVariant::fromValue(smallGraph());
    QCOMPARE(variant.metaType().name(), "Model::ActionBlueprint");
    BlueprintComparison::compareBlueprints(variant.value<ActionBlueprint>(), smallGraph());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below it.
TARVIK_TEST_MAIN(tst_ActionBlueprint)
#include "tst_actionblueprint.moc"
