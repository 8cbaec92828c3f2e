/*
 * Checks the ready-made action blueprints at two levels: the JSON graphs under
 * :/standard_blueprints/ as stored, and the blueprints the make... functions return. Data moves
 * from resource file to QVariantMap to ActionBlueprint, and small helpers flatten the graph into
 * lists and counts that one comparison can cover. Table-driven slots run once per row of the slot
 * with the same name plus _data, and fetch the columns by name. verifyGraph holds the structural
 * rules shared by stored and built graphs. No state passes between slots, except that englishTexts
 * installs a translator for the whole application and takes it out again.
 */
#include "conversion/standardblueprints.h"

#include "tarviktest.h"

#include <QFile>
#include <QJsonDocument>
#include <QTranslator>

#include <functional>

using namespace Model;
using namespace Qt::StringLiterals;

using Maker = std::function<ActionBlueprint()>;
// QTest::addColumn accepts only types declared to the meta-object system, and the tables below
// store a Maker in a column.
Q_DECLARE_METATYPE(Maker)

namespace {

// Gives an empty map when the file can't be opened or isn't valid JSON, so callers see one failure
// value and no reason. A test that needs the content has to check for emptiness itself.
QVariantMap readResource(const QString &name)
{
    QFile file(u":/standard_blueprints/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    // A document whose top level is an array also ends up as an empty map, since toMap() converts
    // only map-like variants.
    return document.toVariant().toMap();
}

// Keeps node order and repeated types, so comparing the result pins both the sequence and the
// number of nodes.
QStringList nodeTypes(const ActionBlueprint &blueprint)
{
    QStringList types;
    for (const auto &node : blueprint.nodes)
        types << node.type;
    return types;
}

// The names are global names, not the ones local to a node: the set power graph yields "power",
// although the property on its node is called "value". Order is that of exposedProperties().
QStringList exposedNames(const ActionBlueprint &blueprint)
{
    QStringList names;
    for (const auto &value : blueprint.exposedProperties())
        names << value.property;
    return names;
}

// What a graph needs to run: unique node uids, every connection naming a node of the
// same graph, and every global name held once.
void verifyGraph(const ActionBlueprint &blueprint)
{
    // All uids are gathered before any connection is looked at, because an input may name a node
    // further down the list. The first node of indoor_sensor.json does so: it is connected, and a
    // node may not feed itself. The QVERIFY macros return from this helper only; the calling test
    // records the failure and carries on with its next line.
    QSet<QUuid> uids;
    for (const auto &node : blueprint.nodes) {
        QVERIFY2(!node.uid.isNull(), qPrintable(node.type));
        QVERIFY2(!uids.contains(node.uid), qPrintable(node.uid.toString()));
        uids.insert(node.uid);
    }
    QSet<QString> globalNames;
    for (const auto &node : blueprint.nodes) {
        for (const auto &input : node.inputs) {
            // An open input is legal and has no source to check.
            if (!input.isConnected())
                continue;
            QVERIFY2(uids.contains(input.connectionNode),
                     qPrintable(node.type + u'.' + input.name));
            // Rules out a node wired to itself. Loops through two or more nodes are not looked for
            // here.
            QVERIFY2(input.connectionNode != node.uid, qPrintable(node.type));
            QVERIFY(!input.connectionProperty.isEmpty());
        }
        for (const auto &property : node.properties) {
            // Global names are compared across the whole graph, exposed or not, because
            // propertyByGlobalName() looks a property up by this name alone.
            QVERIFY2(!globalNames.contains(property.globalName), qPrintable(property.globalName));
            globalNames.insert(property.globalName);
            // A property that isn't exposed must be named "uid|name", for example
            // "{00000d9a-0065-0000-0000-000000000065}|property", and has no text for the user. An
            // exposed one may have a short name such as "power", but may also keep the long form,
            // as Kp, Ki and Kd do in the PID graph.
            if (!property.exposed) {
                QCOMPARE(property.globalName, node.uid.toString() + u'|' + property.name);
                QVERIFY(property.userDescription.isEmpty());
            }
        }
    }
}

// Counts connections at their receiving end: one source feeding three inputs counts as three, and
// open inputs add nothing.
int connectedInputs(const ActionBlueprint &blueprint)
{
    int count = 0;
    for (const auto &node : blueprint.nodes) {
        for (const auto &input : node.inputs)
            count += input.isConnected() ? 1 : 0;
    }
    return count;
}

// Source of the second input of the first node in indoor_sensor.json. The value has to match the
// uid stored in that resource.
const QUuid lightSensorNode = QUuid::fromString(u"{61c2965f-4b94-482a-a5e4-fb290db9832d}"_s);

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data isn't a test of its own: it fills the table for the slot whose name it
// extends, so the two must be renamed together.
class tst_StandardBlueprints : public QObject
{
    Q_OBJECT

private slots:
    void uids_data();
    void uids();
    void resourceGraphs_data();
    void resourceGraphs();
    void indoorSensorResource();
    void astroTimerRunsSetPower();
    void setPower();
    void modes();
    void allNodes();
    void allNodesEmpty();
    void builtIns_data();
    void builtIns();
    void resourceBlueprintsPatched_data();
    void resourceBlueprintsPatched();
    void englishTexts_data();
    void englishTexts();
};

// Pins the printed form of the uids. The number fills the second group in full, while the last
// byte keeps only its low eight bits: 300 is 0x012c, which gives group 012c and final byte 2c.
// Below 256 the two agree, so only the 300 row tells them apart.
void tst_StandardBlueprints::uids_data()
{
    QTest::addColumn<QUuid>("uid");
    QTest::addColumn<QString>("text");

    QTest::addRow("2") << standardBlueprintUid(2) << u"{00000d9a-0002-0000-0000-000000000002}"_s;
    QTest::addRow("300") << standardBlueprintUid(300)
                         << u"{00000d9a-012c-0000-0000-00000000002c}"_s;
    // Nodes of built graphs take uids from the same function as blueprints do. 100 is 0x64, the
    // uid setPower() expects on its first node.
    QTest::addRow("node 100") << standardBlueprintUid(100)
                              << u"{00000d9a-0064-0000-0000-000000000064}"_s;
    // From here on the functions without an argument are tied to their numbers, so that neither
    // form can drift from the other.
    QTest::addRow("1") << standardBlueprintUid1() << u"{00000d9a-0001-0000-0000-000000000001}"_s;
    QTest::addRow("2") << standardBlueprintUid2() << u"{00000d9a-0002-0000-0000-000000000002}"_s;
    QTest::addRow("3") << standardBlueprintUid3() << u"{00000d9a-0003-0000-0000-000000000003}"_s;
    QTest::addRow("4") << standardBlueprintUid4() << u"{00000d9a-0004-0000-0000-000000000004}"_s;
    QTest::addRow("5") << standardBlueprintUid5() << u"{00000d9a-0005-0000-0000-000000000005}"_s;
    QTest::addRow("6") << standardBlueprintUid6() << u"{00000d9a-0006-0000-0000-000000000006}"_s;
    QTest::addRow("7") << standardBlueprintUid7() << u"{00000d9a-0007-0000-0000-000000000007}"_s;
    QTest::addRow("8") << standardBlueprintUid8() << u"{00000d9a-0008-0000-0000-000000000008}"_s;
}

// Compares the text, and then the first group once more as a number, since all rows share that
// prefix.
void tst_StandardBlueprints::uids()
{
    QFETCH(QUuid, uid);
    QFETCH(QString, text);
    QCOMPARE(uid.toString(), text);
    QCOMPARE(uid.data1, 0x00000d9au);
}

// Expected content of each stored graph, before any make... function has changed it. "types"
// follows the order of the nodes in the file, "connections" is the count from connectedInputs(),
// and "exposed" follows exposedProperties(). Adding, removing or moving a node in a resource means
// updating its row.
void tst_StandardBlueprints::resourceGraphs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QStringList>("exposed");

    const QString integer = u"type/integer"_s;
    const QString sensor = u"device/PollingLightSensor.qml"_s;

    QTest::addRow("indoor sensor")
            << u"indoor_sensor.json"_s << u"Мощность по внутреннему датчику освещенности"_s
            << u"{9b15bf21-7160-4ee9-8ef6-f4c0d8d67649}"_s
            << QStringList{u"math/sub"_s,
                           u"compare/greater"_s,
                           u"input"_s,
                           u"listops/average"_s,
                           u"flowcontrol/gate"_s,
                           u"math/add"_s,
                           u"output"_s,
                           u"math/abs"_s,
                           u"math/div"_s,
                           u"math/clamp"_s,
                           u"variable"_s,
                           u"variable"_s,
                           u"flowcontrol/once"_s,
                           sensor,
                           integer,
                           integer,
                           integer,
                           integer}
            << 19
            << QStringList{u"lightSensor"_s, u"targetLux"_s, u"errorMargin"_s, u"lowerBound"_s,
                           u"upperBound"_s};
    // The three PID coefficients are exposed under the long "uid|name" form, unlike the other
    // exposed values, so the uid of the PID node is part of the expected names.
    QTest::addRow("indoor sensor, PID")
            << u"indoor_sensor_pid.json"_s
            << u"Мощность по внутреннему датчику освещенности (PID)"_s
            << u"{f603acdd-33bb-4ab3-9349-21ba64fd16b1}"_s
            << QStringList{u"math/sub"_s,
                           u"compare/greater"_s,
                           u"input"_s,
                           u"listops/average"_s,
                           u"flowcontrol/gate"_s,
                           u"output"_s,
                           u"math/abs"_s,
                           u"logic/and"_s,
                           u"logic/not"_s,
                           u"listops/max"_s,
                           u"math/round"_s,
                           u"logic/and"_s,
                           sensor,
                           integer,
                           integer,
                           u"PID"_s,
                           integer,
                           integer}
            << 21
            << QStringList{u"lightSensor"_s,
                           u"targetLux"_s,
                           u"errorMargin"_s,
                           u"{ca731b8c-af5c-4d35-b981-90a46afbd344}|Kp"_s,
                           u"{ca731b8c-af5c-4d35-b981-90a46afbd344}|Ki"_s,
                           u"{ca731b8c-af5c-4d35-b981-90a46afbd344}|Kd"_s,
                           u"lowerBound"_s,
                           u"upperBound"_s};
    QTest::addRow("outdoor sensor")
            << u"outdoor_sensor.json"_s << u"Мощность по внешнему датчику освещенности"_s
            << u"{c6f30056-887f-4325-99ea-19cff081fa1e}"_s
            << QStringList{u"math/sub"_s,   u"math/sub"_s, u"math/div"_s,    u"math/mul"_s,
                           integer,         u"output"_s,   integer,          u"math/sub"_s,
                           u"math/clamp"_s, sensor,        u"type/double"_s, u"type/double"_s,
                           integer,         integer}
            << 14
            << QStringList{u"lightSensor"_s, u"minBrightness"_s, u"maxBrightness"_s,
                           u"lowerBound"_s, u"upperBound"_s};
    // The nested_action type carries the uid of the blueprint it runs after the slash. Here that
    // is number 2, the one makeSetPowerBlueprint() returns, so changing that uid would break this
    // graph as well.
    QTest::addRow("astronomical timer")
            << u"astrotimer.json"_s << u"Мощность по астрономическому таймеру"_s
            << u"{a5f4d7a2-a31c-4b2e-a1d2-c972964507e0}"_s
            << QStringList{u"system_time"_s,
                           u"timer"_s,
                           u"timeops/compare"_s,
                           u"timeops/add_interval_ms"_s,
                           u"nested_action/{00000d9a-0002-0000-0000-000000000002}"_s,
                           u"flowcontrol/gate"_s,
                           u"timeops/compare"_s,
                           u"timeops/add_interval_ms"_s,
                           u"logic/or"_s,
                           integer,
                           u"math/mul"_s,
                           u"math/mul"_s,
                           u"timeops/format"_s,
                           u"timeops/format"_s,
                           integer,
                           u"time_sunset"_s,
                           integer,
                           integer,
                           integer,
                           integer,
                           u"indicator"_s,
                           u"indicator"_s}
            << 25 << QStringList{u"latitude"_s,
                                 u"longitude"_s,
                                 u"sunriseOffsetMinutes"_s,
                                 u"sunsetOffsetMinutes"_s,
                                 u"sunrisePower"_s,
                                 u"sunsetPower"_s,
                                 u"sunriseIndicator"_s,
                                 u"sunsetIndicator"_s};
}

// Reads one stored graph and checks it from the outside in: top-level keys, identity, node list,
// connection count, structure, exposed names.
void tst_StandardBlueprints::resourceGraphs()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, uid);
    QFETCH(QStringList, types);
    QFETCH(int, connections);
    QFETCH(QStringList, exposed);

    const QVariantMap map = readResource(file);
    // readResource() reports every failure as an empty map, so a missing or malformed file stops
    // here with its name instead of failing later on a blank blueprint.
    QVERIFY2(!map.isEmpty(), qPrintable(file));
    // A QVariantMap returns its keys sorted, so the order in the file doesn't matter, but an
    // additional or missing key fails. The extra parentheses keep the commas inside the braces
    // from being taken as separators of macro arguments.
    QCOMPARE(map.keys(), (QStringList{u"name"_s, u"nodes"_s, u"system"_s, u"uid"_s}));

    const ActionBlueprint blueprint = ActionBlueprint::fromVariant(map);
    QCOMPARE(blueprint.name, name);
    QCOMPARE(blueprint.uid.toString(), uid);
    QVERIFY(blueprint.system);
    QCOMPARE(nodeTypes(blueprint), types);
    QCOMPARE(connectedInputs(blueprint), connections);
    verifyGraph(blueprint);
    QCOMPARE(exposedNames(blueprint), exposed);
    // Node instances read from a resource hold no output list. A connection is stored only on the
    // receiving input, as the source node's uid plus a property name.
    for (const auto &node : blueprint.nodes)
        QVERIFY(node.outputs.empty());

    // Writing the graph back loses nothing.
    const ActionBlueprint again = ActionBlueprint::fromVariant(blueprint.toVariant());
    // Both sides are written by toVariant(). The JSON map itself isn't used for comparison, as it
    // may spell a value differently, like the filter string that indoorSensorResource() looks at.
    QCOMPARE(again.toVariant(), blueprint.toVariant());
}

// Looks closely at single values of one stored graph, to show that fromVariant() carries over
// positions, connections, limits and entity values, which the row-based test covers only in bulk.
void tst_StandardBlueprints::indoorSensorResource()
{
    const ActionBlueprint blueprint
            = ActionBlueprint::fromVariant(readResource(u"indoor_sensor.json"_s));
    // front() on an empty vector is undefined, so an unreadable resource has to stop the test
    // here.
    QVERIFY(!blueprint.nodes.empty());

    const NodeInstance &first = blueprint.nodes.front();
    QCOMPARE(first.uid.toString(), u"{1eb31198-a64b-4a9a-b821-e0a26757e11c}"_s);
    QCOMPARE(first.x, 432.0);
    QCOMPARE(first.y, 368.0);
    // Checked before the two inputs are indexed below.
    QCOMPARE(first.inputs.size(), size_t(2));
    QCOMPARE(first.inputs[0].name, u"input1"_s);
    QCOMPARE(first.inputs[0].connectionNode.toString(),
             u"{ff1f64c1-a87c-4f84-b050-cc791c81f781}"_s);
    QCOMPARE(first.inputs[0].connectionProperty, u"value"_s);
    QCOMPARE(first.inputs[1].connectionNode, lightSensorNode);
    QCOMPARE(first.inputs[1].connectionProperty, u"brightness"_s);

    // The stepping variable keeps one unconnected input.
    const auto start = blueprint.findNodeCopy(
            QUuid::fromString(u"{bae6079c-a2b0-4e98-ac82-bc763bae8162}"_s));
    QVERIFY(start);
    const auto input = start->findInput(u"input"_s);
    QVERIFY(input);
    QVERIFY(!input->isConnected());
    // Being open is seen in both halves: the input stays in the list, reports no connection and
    // has an empty source property.
    QVERIFY(input->connectionProperty.isEmpty());

    const auto exposed = blueprint.exposedProperties();
    // The size check also guards the index below. Entry 1 is targetLux, by the order listed in
    // resourceGraphs_data(): it holds 300, carries no node uid and has no manual control.
    QCOMPARE(exposed.size(), size_t(5));
    QCOMPARE(exposed[1].value, TypedValue::fromInteger(300));
    QVERIFY(exposed[1].node.isNull());
    QVERIFY(exposed[1].control == PropertyManualControl::ControlNone);

    // This file still carries the light sensor filter as one string.
    const QVariantMap sensorMap
            = readResource(u"indoor_sensor.json"_s).value(u"nodes"_s).toList().at(13).toMap();
    // Walks the raw JSON, not the model: nodes[13], properties[0], valueLimits, filter. Index 13,
    // counted from zero, is the device/PollingLightSensor.qml entry in the type list of
    // resourceGraphs_data(), so inserting a node before it in the file shifts this path.
    const QVariant filter = sensorMap.value(u"properties"_s)
                                    .toList()
                                    .at(0)
                                    .toMap()
                                    .value(u"valueLimits"_s)
                                    .toMap()
                                    .value(u"filter"_s);
    QCOMPARE(filter.typeId(), QMetaType::QString);
    const auto sensor = blueprint.propertyByGlobalName(u"lightSensor"_s);
    QVERIFY(sensor);
    // Reading turns the single string into a list of one entry, so code that works on the model
    // sees a list in either case.
    QCOMPARE(sensor->valueLimits.entityLimits().filter, QStringList{u"PollingLightSensor.qml"_s});
    QCOMPARE(sensor->value.toEntity().uid.toString(), u"{d8957bc9-ff2d-42f7-a3b6-ed25713232b2}"_s);
}

// Checks that the timer graph depends on exactly one other blueprint, number 2, and that limits
// and enum values survive reading.
void tst_StandardBlueprints::astroTimerRunsSetPower()
{
    const ActionBlueprint blueprint
            = ActionBlueprint::fromVariant(readResource(u"astrotimer.json"_s));
    QCOMPARE(blueprint.nestedBlueprintUids(), QSet<QUuid>{standardBlueprintUid2()});
    for (const auto &node : blueprint.nodes) {
        for (const auto &property : node.properties)
            QCOMPARE(property.control, PropertyManualControl::ControlNone);
    }
    const auto interval = blueprint.nodeProperty(
            QUuid::fromString(u"{bf8f67ed-f961-43c2-b977-47f27d782bab}"_s), u"interval"_s);
    QVERIFY(interval);
    QCOMPARE(interval->valueLimits.inputHint, InputHint::IntervalMs);
    // The maximum equals the general default, so this property sets no tighter upper bound of its
    // own.
    QCOMPARE(interval->valueLimits.integerLimits().max, IntegerLimits::DefaultMax);
    const auto afterSet = blueprint.nodeProperty(
            QUuid::fromString(u"{4ba9a5da-48a6-495b-8d2e-639a513ecde5}"_s), u"type"_s);
    QVERIFY(afterSet);
    // The value has to come back as an enum: it is compared with a TypedValue built by fromEnum(),
    // not with a plain integer. Its six choices travel in the property's limits.
    QCOMPARE(afterSet->value, TypedValue::fromEnum(EnumValue(4)));
    QCOMPARE(afterSet->valueLimits.enumItems().size(), 6);
}

// Checks the two-node graph built in code, where a value node feeds an output node. Most checks
// run on a copy that went through toVariant() and fromVariant(), so they cover the saved form
// together with the builder.
void tst_StandardBlueprints::setPower()
{
    const ActionBlueprint blueprint = makeSetPowerBlueprint();
    QCOMPARE(blueprint.uid, standardBlueprintUid2());
    QCOMPARE(blueprint.name, u"Установить мощность"_s);
    QVERIFY(blueprint.system);

    const QVariantMap map = blueprint.toVariant().toMap();
    const QVariantList nodes = map.value(u"nodes"_s).toList();
    // Both nodes are indexed below, so the count has to be settled first.
    QCOMPARE(nodes.size(), 2);

    const ActionBlueprint read = ActionBlueprint::fromVariant(map);
    const NodeInstance &value = read.nodes[0];
    QCOMPARE(value.uid.toString(), u"{00000d9a-0064-0000-0000-000000000064}"_s);
    QCOMPARE(value.type, u"type/integer"_s);
    QCOMPARE(value.x, 128.0);
    QCOMPARE(value.y, 256.0);
    const auto power = value.findProperty(u"value"_s);
    QVERIFY(power);
    QVERIFY(power->exposed);
    // The same property has two names: "value" on its node, which connections use, and "power" for
    // the blueprint as a whole, which callers use.
    QCOMPARE(power->globalName, u"power"_s);
    QCOMPARE(power->value, TypedValue::fromInteger(0));
    QCOMPARE(power->valueLimits.type, TypedValue::Integer);
    QCOMPARE(power->valueLimits.integerLimits().min, qint64(0));
    QCOMPARE(power->valueLimits.integerLimits().max, qint64(100));
    QCOMPARE(power->userDescription, u"Мощность, %"_s);

    const NodeInstance &output = read.nodes[1];
    QCOMPARE(output.uid.toString(), u"{00000d9a-0065-0000-0000-000000000065}"_s);
    QCOMPARE(output.type, u"output"_s);
    QCOMPARE(output.x, 640.0);
    QCOMPARE(output.y, 256.0);
    const auto input = output.findInput(u"value"_s);
    QVERIFY(input);
    // The connection must point at the uid of the node read just above, and names its property by
    // the local name "value", not by "power".
    QCOMPARE(input->connectionNode, value.uid);
    QCOMPARE(input->connectionProperty, u"value"_s);
    const auto property = output.findProperty(u"property"_s);
    QVERIFY(property);
    QVERIFY(!property->exposed);
    // The output node holds its target as plain text. This property isn't exposed, so its global
    // name is built from the node uid, here number 101 or 0x65.
    QCOMPARE(property->value, TypedValue::fromString(u"power"_s));
    QCOMPARE(property->globalName, output.uid.toString() + u"|property"_s);
    QVERIFY(property->valueLimits.isVoid());

    QCOMPARE(exposedNames(blueprint), QStringList{u"power"_s});
    verifyGraph(blueprint);
}

// The two mode blueprints are the same single node with a different "mode" value: 1 for automatic,
// 0 for manual. Only the blueprint uid and that value set them apart here.
void tst_StandardBlueprints::modes()
{
    const ActionBlueprint automatic = makeOutputModeBlueprint();
    const ActionBlueprint manual = makeModeBlueprint();
    QCOMPARE(automatic.uid, standardBlueprintUid3());
    QCOMPARE(manual.uid, standardBlueprintUid5());
    QVERIFY(automatic.system && manual.system);
    QCOMPARE(automatic.nodes.size(), size_t(1));
    QCOMPARE(manual.nodes.size(), size_t(1));
    // Node uids need to be unique within one graph only. Number 101 appears in both mode
    // blueprints and also on the output node of the set power graph.
    QCOMPARE(automatic.nodes[0].uid, manual.nodes[0].uid);
    QCOMPARE(automatic.nodes[0].uid, standardBlueprintUid(101));
    QCOMPARE(automatic.nodes[0].type, u"output_mode"_s);
    QCOMPARE(automatic.nodes[0].x, 128.0);
    QCOMPARE(automatic.nodes[0].y, 256.0);

    const auto automaticMode = automatic.nodes[0].findProperty(u"mode"_s);
    const auto manualMode = manual.nodes[0].findProperty(u"mode"_s);
    // Both lookups are checked before they are dereferenced in the comparisons that follow.
    QVERIFY(automaticMode && manualMode);
    QCOMPARE(automaticMode->value, TypedValue::fromEnum(EnumValue(1)));
    QCOMPARE(manualMode->value, TypedValue::fromEnum(EnumValue(0)));
    QVERIFY(!automaticMode->exposed);
}

// Checks the layout of the graph that shows one node per description. The first category starts at
// x 128 and the next one 384 further right at 512. Within a category nodes go down by 256, from
// 128 to 384, and a new category starts again at y 128.
void tst_StandardBlueprints::allNodes()
{
    NodeDescription first(u"math/add"_s, u"add"_s);
    first.category = u"Математика"_s;
    // This description gets an input, an output and a property so that the emptiness check on the
    // created nodes means something: none of the three may be copied into the instance.
    first.inputs.emplace_back(u"input1"_s, QString(), std::vector<TypedValue::Type>{}, QString(),
                              TypedValue());
    first.outputs.emplace_back(u"result"_s, QString(), std::vector<TypedValue::Type>{}, QString(),
                               TypedValue());
    first.properties.emplace_back(u"p"_s, QString(), TypedValue::fromInteger(1), ValueLimits());
    NodeDescription second(u"math/sub"_s, u"sub"_s);
    second.category = u"Математика"_s;
    NodeDescription third(u"logic/and"_s, u"and"_s);
    third.category = u"Логика"_s;

    const ActionBlueprint blueprint = makeAllNodesBlueprint({first, second, third});
    QCOMPARE(blueprint.uid, standardBlueprintUid6());
    QCOMPARE(blueprint.name, u"Отладка: все узлы"_s);
    QVERIFY(blueprint.system);
    QCOMPARE(nodeTypes(blueprint), (QStringList{u"math/add"_s, u"math/sub"_s, u"logic/and"_s}));
    const std::vector<std::pair<double, double>> expected{{128, 128}, {128, 384}, {512, 128}};
    // The comparison of types above has already fixed the node count at three, so the index stays
    // within the list.
    for (size_t i = 0; i < expected.size(); ++i) {
        const NodeInstance &node = blueprint.nodes[i];
        QCOMPARE(std::make_pair(node.x, node.y), expected[i]);
        QVERIFY(!node.uid.isNull());
        QVERIFY(node.inputs.empty() && node.outputs.empty() && node.properties.empty());
    }
    QVERIFY(blueprint.nodes[0].uid != blueprint.nodes[1].uid);

    // A first description without category stays in the column left of the others.
    const ActionBlueprint uncategorised = makeAllNodesBlueprint({NodeDescription(u"x"_s, u"x"_s)});
    // One column is 384 wide, so the place left of the first category is 128 - 384 = -256.
    QCOMPARE(uncategorised.nodes.at(0).x, -256.0);
}

// No descriptions is valid input: the result has no nodes but keeps its uid. The built-in table
// demands at least one node, so this blueprint couldn't pass there with an empty list.
void tst_StandardBlueprints::allNodesEmpty()
{
    const ActionBlueprint blueprint = makeAllNodesBlueprint({});
    QVERIFY(blueprint.nodes.empty());
    QCOMPARE(blueprint.uid, standardBlueprintUid6());
}

// "number" is the argument for standardBlueprintUid(). Number 6, the graph of all nodes, has no
// row, as its function takes a list of descriptions and doesn't fit Maker. Each function is
// wrapped in Maker explicitly because a table cell must have exactly the type of its column.
void tst_StandardBlueprints::builtIns_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");

    // The seven that the action engine loads, in its order.
    QTest::addRow("set power") << Maker(makeSetPowerBlueprint) << 2 << u"Установить мощность"_s;
    QTest::addRow("automatic mode")
            << Maker(makeOutputModeBlueprint) << 3 << u"Перевести в автоматический режим"_s;
    QTest::addRow("manual mode") << Maker(makeModeBlueprint) << 5 << u"Перевести в ручной режим"_s;
    // Name and uid differ from the stored graph: the file has its own uid and writes the location
    // word in small letters, while the built blueprint has number 1 and the word in capitals.
    QTest::addRow("indoor sensor") << Maker(makeIndoorSensorBlueprint) << 1
                                   << u"Мощность по ВНУТРЕННЕМУ датчику освещенности"_s;
    QTest::addRow("outdoor sensor") << Maker(makeOutdoorSensorBlueprint) << 4
                                    << u"Мощность по ВНЕШНЕМУ датчику освещенности"_s;
    QTest::addRow("indoor sensor, PID") << Maker(makeIndoorSensorPidBlueprint) << 7
                                        << u"Мощность по ВНУТРЕННЕМУ датчику освещенности (PID)"_s;
    QTest::addRow("astronomical timer")
            << Maker(makeAstroTimerBlueprint) << 8 << u"Мощность по астрономическому таймеру"_s;
}

// Runs the rules common to all rows: numbered uid, name, system flag, at least one node and a
// sound graph.
void tst_StandardBlueprints::builtIns()
{
    QFETCH(Maker, make);
    QFETCH(int, number);
    QFETCH(QString, name);

    const ActionBlueprint blueprint = make();
    QCOMPARE(blueprint.uid, standardBlueprintUid(quint16(number)));
    QCOMPARE(blueprint.name, name);
    QVERIFY(blueprint.system);
    QVERIFY(!blueprint.nodes.empty());
    verifyGraph(blueprint);

    // Each call builds afresh: changing one copy leaves the next call untouched.
    ActionBlueprint changed = make();
    changed.nodes.clear();
    QCOMPARE(make().nodes.size(), blueprint.nodes.size());
}

// Names and descriptions are paired by index, so the two lists of a row must stay equally long.
// Their order is otherwise free, as each property is looked up by name: errorMargin comes before
// targetLux here, the reverse of the order in resourceGraphs_data().
void tst_StandardBlueprints::resourceBlueprintsPatched_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QStringList>("globalNames");
    QTest::addColumn<QStringList>("descriptions");

    QTest::addRow("indoor sensor")
            << Maker(makeIndoorSensorBlueprint)
            << QStringList{u"lightSensor"_s, u"errorMargin"_s, u"targetLux"_s, u"lowerBound"_s,
                           u"upperBound"_s}
            << QStringList{u"Датчик освещенности"_s, u"Ошибка регулирования, лк"_s,
                           u"Целевая освещенность, лк"_s, u"Нижняя граница мощности, %"_s,
                           u"Верхняя граница мощности, %"_s};
    // The PID coefficients aren't listed here. Their texts are covered by englishTexts_data().
    QTest::addRow("indoor sensor, PID")
            << Maker(makeIndoorSensorPidBlueprint)
            << QStringList{u"lightSensor"_s, u"errorMargin"_s, u"targetLux"_s, u"lowerBound"_s,
                           u"upperBound"_s}
            << QStringList{u"Датчик освещенности"_s, u"Ошибка регулирования, лк"_s,
                           u"Целевая освещенность, лк"_s, u"Нижняя граница мощности, %"_s,
                           u"Верхняя граница мощности, %"_s};
    QTest::addRow("outdoor sensor")
            << Maker(makeOutdoorSensorBlueprint)
            << QStringList{u"lightSensor"_s, u"minBrightness"_s, u"maxBrightness"_s,
                           u"lowerBound"_s, u"upperBound"_s}
            << QStringList{u"Датчик освещенности"_s, u"Мощность 100%, если освещенность меньше"_s,
                           u"Мощность 0%, если освещенность больше"_s,
                           u"Нижняя граница мощности, %"_s, u"Верхняя граница мощности, %"_s};
    QTest::addRow("astronomical timer")
            << Maker(makeAstroTimerBlueprint) << QStringList{u"latitude"_s,
                                                             u"longitude"_s,
                                                             u"sunriseOffsetMinutes"_s,
                                                             u"sunsetOffsetMinutes"_s,
                                                             u"sunrisePower"_s,
                                                             u"sunsetPower"_s,
                                                             u"sunriseIndicator"_s,
                                                             u"sunsetIndicator"_s}
            << QStringList{u"Координаты, широта"_s,         u"Координаты, долгота"_s,
                           u"Отступ от рассвета, минуты"_s, u"Отступ от заката, минуты"_s,
                           u"Мощность после рассвета, %"_s, u"Мощность после заката, %"_s,
                           u"Индикатор времени рассвета"_s, u"Индикатор времени заката"_s};
}

// Checks what the make... functions guarantee on top of the resources: a description for each
// listed property and a wider choice of light sensors.
void tst_StandardBlueprints::resourceBlueprintsPatched()
{
    QFETCH(Maker, make);
    QFETCH(QStringList, globalNames);
    QFETCH(QStringList, descriptions);

    const ActionBlueprint blueprint = make();
    for (qsizetype i = 0; i < globalNames.size(); ++i) {
        const auto property = blueprint.propertyByGlobalName(globalNames[i]);
        // Names the property that wasn't found, and stops before the empty result is dereferenced.
        QVERIFY2(property, qPrintable(globalNames[i]));
        QCOMPARE(property->userDescription, descriptions[i]);
        QVERIFY(property->exposed);
    }

    const auto sensor = blueprint.propertyByGlobalName(u"lightSensor"_s);
    // The timer row has no light sensor. There the lookup must find nothing, and the remaining
    // checks don't apply.
    if (!globalNames.contains(u"lightSensor"_s)) {
        QVERIFY(!sensor);
        return;
    }
    QVERIFY(sensor);
    const EntityLimits limits = sensor->valueLimits.entityLimits();
    QCOMPARE(sensor->valueLimits.type, TypedValue::Entity);
    QCOMPARE(limits.entityType, EntityKind::Device);
    // The stored indoor graph lists PollingLightSensor.qml alone; the built one must offer the
    // second type as well, in this order.
    QCOMPARE(limits.filter, (QStringList{u"PollingLightSensor.qml"_s, u"Dali1LightSensor.qml"_s}));
    QVERIFY(!limits.required);
    // Only the choice widens; the node still is a polling sensor.
    bool sensorNodeFound = false;
    for (const auto &node : blueprint.nodes) {
        if (node.propertyByGlobalName(u"lightSensor"_s)) {
            QCOMPARE(node.type, u"device/PollingLightSensor.qml"_s);
            sensorNodeFound = true;
        }
    }
    // Without the flag, a graph in which no node holds the property would run through the loop
    // without a single comparison and pass.
    QVERIFY(sensorNodeFound);
}

// Descriptions are listed in the order of the nodes and, within a node, of its properties, so
// unlike the table above their order counts. Blueprints that expose nothing have an empty list,
// which also proves that no text is offered to the user there.
void tst_StandardBlueprints::englishTexts_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("descriptions");

    QTest::addRow("set power") << Maker(makeSetPowerBlueprint) << u"Set power"_s
                               << QStringList{u"Power, %"_s};
    QTest::addRow("automatic mode")
            << Maker(makeOutputModeBlueprint) << u"Set auto mode"_s << QStringList{};
    QTest::addRow("manual mode") << Maker(makeModeBlueprint) << u"Set manual mode"_s
                                 << QStringList{};
    // The function needs an argument, so a lambda adapts it to Maker. An empty list is enough,
    // since only the name is checked.
    QTest::addRow("debugging") << Maker([] { return makeAllNodesBlueprint({}); })
                               << u"Debug: all nodes"_s << QStringList{};
    QTest::addRow("indoor sensor")
            << Maker(makeIndoorSensorBlueprint) << u"Set power by INTERNAL light sensor"_s
            << QStringList{u"Light sensor"_s, u"Target illumination, lx"_s, u"Error margin, lx"_s,
                           u"Minimum power, %"_s, u"Maximum power, %"_s};
    QTest::addRow("outdoor sensor")
            << Maker(makeOutdoorSensorBlueprint) << u"Set power by EXTERNAL light sensor"_s
            << QStringList{u"Light sensor"_s, u"Set power to 100%, if illumination is less than"_s,
                           u"Set power to 0%, if illumination is greater than"_s,
                           u"Minimum power, %"_s, u"Maximum power, %"_s};
    QTest::addRow("indoor sensor, PID")
            << Maker(makeIndoorSensorPidBlueprint) << u"Set power by INTERNAL light sensor (PID)"_s
            << QStringList{u"Light sensor"_s,
                           u"Target illumination, lx"_s,
                           u"Error margin, lx"_s,
                           u"Kp"_s,
                           u"Ki"_s,
                           u"Kd"_s,
                           u"Minimum power, %"_s,
                           u"Maximum power, %"_s};
    QTest::addRow("astronomical timer")
            << Maker(makeAstroTimerBlueprint) << u"Set power by astronomical timer"_s
            << QStringList{u"Coordinates, latitude"_s,   u"Coordinates, longitude"_s,
                           u"Sunrise offset, minutes"_s, u"Sunset offset, minutes"_s,
                           u"Power after sunrise, %"_s,  u"Power after sunset, %"_s,
                           u"Sunrise time indicator"_s,  u"Sunset time indicator"_s};
}

// Looks up the blueprint name and each exposed description in the English translation and compares
// the results with the row.
void tst_StandardBlueprints::englishTexts()
{
    QFETCH(Maker, make);
    QFETCH(QString, name);
    QFETCH(QStringList, descriptions);

    QTranslator translator;
    // The translation file has to be built into the test as a resource; otherwise every row fails
    // here.
    QVERIFY(translator.load(u":/i18n/tarvik_conversion_en.qm"_s));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The Russian source text is the lookup key, within the context "StandardBlueprints".
    // translate() returns the key itself when it finds no entry, so a text reworded without
    // updating the translation shows up as Russian in the comparison.
    const auto translate = [](const QString &text) {
        return QCoreApplication::translate("StandardBlueprints", text.toUtf8().constData());
    };

    const ActionBlueprint blueprint = make();
    QCOMPARE(translate(blueprint.name), name);
    QStringList translated;
    for (const auto &node : blueprint.nodes) {
        for (const auto &property : node.properties) {
            if (property.exposed)
                translated << translate(property.userDescription);
        }
    }
    QCOMPARE(translated, descriptions);
    // Takes the translation out before the next row. If a check above returns early, the
    // destructor of the local QTranslator does the same.
    QCoreApplication::removeTranslator(&translator);
}

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file: its
// meta-object code has to be compiled where the class is visible.
TARVIK_TEST_MAIN(tst_StandardBlueprints)
#include "tst_standardblueprints.moc"
