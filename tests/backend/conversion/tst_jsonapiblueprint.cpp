// Entities of blueprints, running blueprint instances and node descriptions.
#include "conversion/attributereader.h"
#include "conversion/jsonapiactiveaction.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapinodedescription.h"

#include "goldenjson.h"
#include "tarviktest.h"
#include "valuepaths.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using GoldenJson::checkReadsAs;
using GoldenJson::checkRoundTrip;

namespace {

// The uids are fixed because the golden texts spell them out. Their first digits tell the kinds
// apart: b1 for blueprints, a1 for nodes, c1 for the zone and d1 for the running action.
const QUuid blueprintUid{u"{b1000000-0000-4000-8000-000000000001}"_s};
const QUuid nestedUid{u"{b1000000-0000-4000-8000-000000000002}"_s};
const QUuid adderUid{u"{a1000000-0000-4000-8000-000000000001}"_s};
const QUuid timerUid{u"{a1000000-0000-4000-8000-000000000002}"_s};
const QUuid zoneUid{u"{c1000000-0000-4000-8000-000000000001}"_s};
const QUuid actionUid{u"{d1000000-0000-4000-8000-000000000001}"_s};

// Lies above 4.10.0, so entities written for it carry the entity filter as a list.
const QVersionNumber current(5, 8, 0);

// Builds the graph that lightGolden spells out, so a change here needs the same change there.
// Other tests rely on the order too: the adder is the first node and "sensor" is its last
// property.
Model::ActionBlueprint lightBlueprint()
{
    Model::ActionBlueprint blueprint(u"Свет"_s, blueprintUid);
    // The references taken from emplace_back are used up before the next element goes into the
    // same list, since growing the list may move its elements. The adder is therefore finished
    // before the timer node is added.
    Model::NodeInstance &adder = blueprint.nodes.emplace_back(adderUid, u"math/add"_s);
    adder.x = 10.5;
    adder.y = -2;
    Model::NodeInputInstance &a = adder.inputs.emplace_back(u"a"_s);
    // Refers to a node that is added further down and has no output named "out". The conversion
    // carries the connection as it stands and does not match it against the graph.
    a.connectionNode = timerUid;
    a.connectionProperty = u"out"_s;
    // Left unconnected, which is written as the null uid without braces and an empty property
    // name.
    adder.inputs.emplace_back(u"b"_s);
    adder.outputs.emplace_back(u"sum"_s);
    Model::NodePropertyInstance &gain = adder.properties.emplace_back(u"gain"_s);
    gain.userDescription = u"Усиление"_s;
    gain.value = Model::TypedValue::fromInteger(3);
    gain.valueLimits = Model::ValueLimits::fromIntegerLimits(0, 10);
    gain.control = Model::PropertyManualControl::ControlSlider;
    gain.exposed = true;
    gain.globalName = u"Gain"_s;
    Model::NodePropertyInstance &sensor = adder.properties.emplace_back(u"sensor"_s);
    // Two filter names are needed to tell the peer forms apart: the list keeps both, the older
    // single text keeps PollingLightSensor.qml and loses Lamp.qml. The property gets no value,
    // which is written as null.
    sensor.valueLimits = Model::ValueLimits::fromEntityLimits(
            Model::EntityKind::Device, {u"PollingLightSensor.qml"_s, u"Lamp.qml"_s}, false);
    blueprint.nodes.emplace_back(timerUid, u"timer"_s);
    return blueprint;
}

// The blueprint above as every peer from 4.10.0 on gets it.
const char lightGolden[] = R"({"type": "action_blueprint",
  "id": "{b1000000-0000-4000-8000-000000000001}",
  "attributes": {"name": "Свет", "system": false, "nodes": [
    {"uid": "{a1000000-0000-4000-8000-000000000001}", "type": "math/add", "x": 10.5, "y": -2,
     "inputs": [
       {"name": "a", "connection_node": "a1000000-0000-4000-8000-000000000002",
        "connection_property": "out"},
       {"name": "b", "connection_node": "00000000-0000-0000-0000-000000000000",
        "connection_property": ""}],
     "outputs": [{"name": "sum"}],
     "properties": [
       {"name": "gain", "user_description": "Усиление", "value": {"type": "integer", "value": 3},
        "value_limits": {"type": "integer", "inputHint": "", "min": 0, "max": 10},
        "exposed": true, "global_name": "Gain", "control": "ControlSlider"},
       {"name": "sensor", "user_description": "", "value": null,
        "value_limits": {"type": "entity", "inputHint": "", "entityType": "device",
                         "filter": ["PollingLightSensor.qml", "Lamp.qml"], "required": false},
        "exposed": false, "global_name": "", "control": "ControlNone"}]},
    {"uid": "{a1000000-0000-4000-8000-000000000002}", "type": "timer", "x": 0, "y": 0,
     "inputs": [], "outputs": [], "properties": []}]}})";

QByteArray olderLightGolden()
{
    // Peers below 4.10.0 know a single filter text only; nothing else differs.
    QByteArray golden(lightGolden);
    // The searched text must match lightGolden character for character, spaces included. If the
    // golden is laid out differently, replace() finds nothing and the list form is returned
    // unchanged.
    golden.replace(R"("filter": ["PollingLightSensor.qml", "Lamp.qml"])",
                   R"("filter": "PollingLightSensor.qml")");
    return golden;
}

// Gives the entity for the current peer as compact text, which can be compared with a golden text
// once that has gone through GoldenJson::normalised.
QByteArray entityOf(const Model::ActionBlueprint &blueprint)
{
    return GoldenJson::compact(JsonAPI::ActionBlueprint::toVariant(blueprint, current));
}

} // namespace

// The tests run the conversions both ways. A model goes through toVariant and is compared as JSON
// text with a golden one; JSON text is parsed, wrapped by JsonAPI::Entity::fromVariant and handed
// to the fromVariant of the entity. Reading is lenient and puts defaults in place of unusable
// values, while refusing bad input is the task of the separate rules checked in
// additionRulesNameWhatItsWriterWrites().
class tst_JsonApiBlueprint : public QObject
{
    Q_OBJECT

private slots:
    void blueprintRoundTrip_data();
    void blueprintRoundTrip();
    void blueprintReadsLeniently_data();
    void blueprintReadsLeniently();
    void olderPeerDiffersOnlyInFilter();

    void withDependenciesRoundTrip();
    void withoutDependenciesIsThePlainEntity();
    void dependencyWithoutMetaIsEmpty();
    void additionRulesNameWhatItsWriterWrites();

    void activeActionRoundTrip_data();
    void activeActionRoundTrip();
    void activeActionZonesCollapse();

    void nodeDescriptionRoundTrip();
    void nodeDescriptionReadsLeniently_data();
    void nodeDescriptionReadsLeniently();
};

void tst_JsonApiBlueprint::blueprintRoundTrip_data()
{
    QTest::addColumn<Model::ActionBlueprint>("blueprint");
    QTest::addColumn<QVersionNumber>("peer");
    QTest::addColumn<QByteArray>("golden");

    QTest::addRow("graph") << lightBlueprint() << current << QByteArray(lightGolden);
    // The first version with the filter list. QVersionNumber compares segment by segment, so
    // 4.10.0 ranks above 4.9.0 because 10 is greater than 9; a comparison as text would put them
    // the other way round.
    QTest::addRow("graph for 4.10.0") << lightBlueprint() << QVersionNumber(4, 10, 0)
                                      << QByteArray(lightGolden);
    QTest::addRow("graph for 4.9.0, single filter")
            << lightBlueprint() << QVersionNumber(4, 9, 0) << olderLightGolden();

    Model::ActionBlueprint empty(u"Пусто"_s, blueprintUid);
    // The other blueprints written in these tests are not system ones, so this row is the one that
    // shows true being written.
    empty.system = true;
    QTest::addRow("no nodes") << empty << current
                              << QByteArray(R"({"type": "action_blueprint",
        "id": "{b1000000-0000-4000-8000-000000000001}",
        "attributes": {"name": "Пусто", "system": true, "nodes": []}})");
}

void tst_JsonApiBlueprint::blueprintRoundTrip()
{
    QFETCH(Model::ActionBlueprint, blueprint);
    QFETCH(QVersionNumber, peer);
    QFETCH(QByteArray, golden);
    // The lambda binds the peer version for writing. fromVariant takes no version, so the same
    // reader is handed both the list and the single text as a filter.
    checkRoundTrip(
            blueprint, golden,
            [&peer](const Model::ActionBlueprint &b) {
                return JsonAPI::ActionBlueprint::toVariant(b, peer);
            },
            JsonAPI::ActionBlueprint::fromVariant);
}

void tst_JsonApiBlueprint::blueprintReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // The type is not checked on reading, so an entity called "zone" is still read as a blueprint
    // and written with its proper type. An id without braces is accepted and comes back with them.
    QTest::addRow("no attributes, other type")
            << QByteArray(R"({"type": "zone", "id": "b1000000-0000-4000-8000-000000000001"})")
            << QByteArray(R"({"type": "action_blueprint",
                "id": "{b1000000-0000-4000-8000-000000000001}",
                "attributes": {"name": "", "system": false, "nodes": []}})");
    // Values of the wrong kind are converted where possible: the number 12 becomes the name "12"
    // and 1 becomes true. The id "x" gives the null uid, and a text in place of the node list
    // gives no nodes.
    QTest::addRow("id no uid, nodes not a list")
            << QByteArray(R"({"type": "action_blueprint", "id": "x",
                "attributes": {"name": 12, "system": 1, "nodes": "abc"}})")
            << QByteArray(R"({"type": "action_blueprint",
                "id": "{00000000-0000-0000-0000-000000000000}",
                "attributes": {"name": "12", "system": true, "nodes": []}})");
    // List items that are not objects are kept as empty entries and not dropped: 7 becomes a node
    // with the null uid and 5 a property without a name, so the items after them keep their
    // positions. The text "3.5" is read as a number. Control names are matched with their case, so
    // "controlswitch" falls back to ControlNone. Uids may come in upper case and with or without
    // braces; written out, a node uid has braces and a connection_node has none.
    QTest::addRow("node and property not objects, unknown control case")
            << QByteArray(R"({"id": "{b1000000-0000-4000-8000-000000000001}", "attributes": {
                "name": "n", "nodes": [7, {"uid": "A1000000-0000-4000-8000-000000000001",
                "x": "3.5", "inputs": [{"name": "in",
                    "connection_node": "{A1000000-0000-4000-8000-000000000002}"}],
                "properties": [5, {"name": "p", "control": "controlswitch",
                                   "value": {"type": "bool", "value": true}}]}]}})")
            << QByteArray(R"({"type": "action_blueprint",
                "id": "{b1000000-0000-4000-8000-000000000001}",
                "attributes": {"name": "n", "system": false, "nodes": [
                 {"uid": "{00000000-0000-0000-0000-000000000000}", "type": "", "x": 0, "y": 0,
                  "inputs": [], "outputs": [], "properties": []},
                 {"uid": "{a1000000-0000-4000-8000-000000000001}", "type": "", "x": 3.5, "y": 0,
                  "inputs": [{"name": "in",
                              "connection_node": "a1000000-0000-4000-8000-000000000002",
                              "connection_property": ""}],
                  "outputs": [],
                  "properties": [
                   {"name": "", "user_description": "", "value": null,
                    "value_limits": {"type": "void", "inputHint": ""}, "exposed": false,
                    "global_name": "", "control": "ControlNone"},
                   {"name": "p", "user_description": "", "value": {"type": "bool", "value": true},
                    "value_limits": {"type": "void", "inputHint": ""}, "exposed": false,
                    "global_name": "", "control": "ControlNone"}]}]}})");
}

void tst_JsonApiBlueprint::blueprintReadsLeniently()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // What was read is compared in its written form for the current peer, so the expected text is
    // a complete entity with the defaults spelled out.
    checkReadsAs(input, expected,
                 [](const Model::ActionBlueprint &b) {
                     return JsonAPI::ActionBlueprint::toVariant(b, current);
                 },
                 JsonAPI::ActionBlueprint::fromVariant);
}

void tst_JsonApiBlueprint::olderPeerDiffersOnlyInFilter()
{
    // Without entity limits the two forms are the same text.
    Model::ActionBlueprint blueprint = lightBlueprint();
    // Removes "sensor", the one property with entity limits. This depends on lightBlueprint()
    // adding the adder first and "sensor" last.
    blueprint.nodes[0].properties.pop_back();
    QCOMPARE(GoldenJson::compact(
                     JsonAPI::ActionBlueprint::toVariant(blueprint, QVersionNumber(4, 9, 0))),
             entityOf(blueprint));
}

void tst_JsonApiBlueprint::withDependenciesRoundTrip()
{
    Model::ActionBlueprint nested(u"Вложенный"_s, nestedUid);
    // Borrows the uid of the timer node inside the outer blueprint. Node uids and blueprint uids
    // are separate, so the equal value must cause no mix-up.
    Model::ActionBlueprint second(u"Второй"_s, timerUid);
    const Model::BlueprintWithDependencies record{lightBlueprint(), {nested, second}};

    QByteArray golden(lightGolden);
    // Works because lightGolden ends exactly with that brace; trailing white space would be cut
    // off in its place. The text appended next brings its own closing brace, which puts
    // "relationships" beside "attributes".
    golden.chop(1); // the closing brace of the entity
    // A dependency is a link of type nested_node whose meta holds the complete blueprint entity,
    // so the uid appears twice, in the link and in the meta.
    golden += R"(, "relationships": {"nested_nodes": {"data": [
        {"type": "nested_node", "id": "{b1000000-0000-4000-8000-000000000002}",
         "meta": {"type": "action_blueprint", "id": "{b1000000-0000-4000-8000-000000000002}",
                  "attributes": {"name": "Вложенный", "system": false, "nodes": []}}},
        {"type": "nested_node", "id": "{a1000000-0000-4000-8000-000000000002}",
         "meta": {"type": "action_blueprint", "id": "{a1000000-0000-4000-8000-000000000002}",
                  "attributes": {"name": "Второй", "system": false, "nodes": []}}}]}}})";

    checkRoundTrip(
            record, golden,
            [](const Model::BlueprintWithDependencies &b) {
                return JsonAPI::BlueprintWithDependencies::toVariant(b, current);
            },
            JsonAPI::BlueprintWithDependencies::fromVariant);

    // Reads the golden again to look at the model itself: both dependencies are there, in the
    // order in which they were sent.
    const auto back = JsonAPI::BlueprintWithDependencies::fromVariant(
            JsonAPI::Entity::fromVariant(GoldenJson::parse(golden)));
    QCOMPARE(back.dependencies.size(), size_t(2));
    QCOMPARE(back.dependencies[0].uid, nestedUid);
    QCOMPARE(back.dependencies[1].name, u"Второй"_s);
}

void tst_JsonApiBlueprint::withoutDependenciesIsThePlainEntity()
{
    const QVariant extended = JsonAPI::BlueprintWithDependencies::toVariant(
            Model::BlueprintWithDependencies{lightBlueprint(), {}}, current);
    // With no dependencies the key is left out altogether, not written with an empty list. The
    // text is then the same as that of the plain blueprint entity.
    QVERIFY(!extended.toMap().contains(u"relationships"_s));
    QCOMPARE(GoldenJson::compact(extended), GoldenJson::normalised(lightGolden));

    // The other direction: an entity without relationships is read as a blueprint with no
    // dependencies, and the blueprint itself loses nothing.
    const auto read = JsonAPI::BlueprintWithDependencies::fromVariant(
            JsonAPI::Entity::fromVariant(GoldenJson::parse(lightGolden)));
    QVERIFY(read.dependencies.empty());
    QCOMPARE(entityOf(read.blueprint), GoldenJson::normalised(lightGolden));
}

void tst_JsonApiBlueprint::dependencyWithoutMetaIsEmpty()
{
    const auto read = JsonAPI::BlueprintWithDependencies::fromVariant(
            JsonAPI::Entity::fromVariant(GoldenJson::parse(R"({"type": "action_blueprint",
        "id": "{00000000-0000-0000-0000-000000000000}", "attributes": {"name": "new"},
        "relationships": {"nested_nodes": {"data": [
            {"type": "nested_node", "id": "{b1000000-0000-4000-8000-000000000002}"}]}}})")));
    QCOMPARE(read.blueprint.name, u"new"_s);
    // The link still counts as a dependency though it brings no blueprint, so the number of
    // dependencies follows the links in the data list.
    QCOMPARE(read.dependencies.size(), size_t(1));
    // The uid is taken from the meta. The id of the link, which is present here, is not used in
    // its place, so the result is the null uid.
    QVERIFY(read.dependencies[0].uid.isNull());
    QVERIFY(read.dependencies[0].name.isEmpty());
    QVERIFY(!read.dependencies[0].system);
    QVERIFY(read.dependencies[0].nodes.empty());
}

// A blueprint is added with the blueprints it nests, as a relationship that no answer carries:
// the rules of an addition name each relationship its writer writes and take what it writes,
// and refuse a nested blueprint sent without itself, which would be added as an empty one, or
// without its uid or with the null one, under which it would be stored.
void tst_JsonApiBlueprint::additionRulesNameWhatItsWriterWrites()
{
    const Model::BlueprintWithDependencies record{lightBlueprint(),
                                                  {Model::ActionBlueprint(u"Вложенный"_s, nestedUid)}};
    // Going through text and back leaves plain maps, lists, strings, numbers and booleans, the
    // same kinds of values that a received entity holds. The rules are thus tried on what a peer
    // would really send.
    const QVariantMap written = GoldenJson::parse(GoldenJson::compact(
                                        JsonAPI::BlueprintWithDependencies::toVariant(record, current)))
                                        .toMap();
    const Model::AttributeRules rules = JsonAPI::BlueprintWithDependencies::changeRules();
    const QVariantMap relationships = written.value(u"relationships"_s).toMap();
    // Without this check an empty map would let the loop below pass without testing a single
    // relationship.
    QVERIFY(!relationships.isEmpty());
    for (auto it = relationships.cbegin(); it != relationships.cend(); ++it) {
        const bool ruled = std::any_of(rules.cbegin(), rules.cend(), [&](const Model::AttributeRule &rule) {
            // Rules for attributes and relationships share one list, and the prefix marks a
            // relationship. The key "nested_nodes" is therefore looked for as the prefix followed
            // by that key.
            return rule.name == JsonAPI::relationshipsPrefix() + it.key();
        });
        QVERIFY2(ruled, qPrintable(it.key()));
    }
    // The unchanged entity has to pass first. That way a refusal further down can come only from
    // the one value that was replaced.
    const JsonAPI::AttributeRefusals taken = JsonAPI::checkEntity(
            rules, JsonAPI::Entity::fromVariant(written), JsonAPI::ReadMode::Addition);
    QVERIFY2(taken.empty(), qPrintable(JsonAPI::describe(taken)));

    // Puts one value into a copy of the accepted entity, at a path below the first nested link,
    // and returns the paths the rules refuse. The path into the value has a "data" step that the
    // reported path leaves out: relationships, nested_nodes, data, 0, meta is reported as
    // relationships/nested_nodes/0/meta.
    const auto refused = [&](const QStringList &steps, const QVariant &value) {
        const QStringList path = QStringList{u"relationships"_s, u"nested_nodes"_s, u"data"_s, u"0"_s}
                                 + steps;
        return JsonAPI::refusedPaths(JsonAPI::checkEntity(
                rules, JsonAPI::Entity::fromVariant(ValuePaths::with(written, path, value)),
                JsonAPI::ReadMode::Addition));
    };
    // An invalid QVariant stands for no value. When the meta itself is absent, the meta is
    // reported and not the id inside it.
    QCOMPARE(refused({u"meta"_s}, QVariant()), QStringList{u"relationships/nested_nodes/0/meta"_s});
    QCOMPARE(refused({u"meta"_s, u"id"_s}, QVariant()),
             QStringList{u"relationships/nested_nodes/0/meta/id"_s});
    // The null uid is well formed as text, so a check of the format alone would let it through;
    // the rules have to refuse it by value.
    QCOMPARE(refused({u"meta"_s, u"id"_s}, QUuid().toString()),
             QStringList{u"relationships/nested_nodes/0/meta/id"_s});
    // fromVariant would quietly turn such a text into the null uid, as the "id no uid" row shows.
    // Unusable ids are thus caught by checking the rules, not by reading.
    QCOMPARE(refused({u"meta"_s, u"id"_s}, u"abc"_s),
             QStringList{u"relationships/nested_nodes/0/meta/id"_s});
}

void tst_JsonApiBlueprint::activeActionRoundTrip_data()
{
    QTest::addColumn<Model::ActiveAction>("action");
    QTest::addColumn<QByteArray>("golden");

    // Empty zones and properties are written as empty lists and not left out.
    QTest::addRow("empty") << Model::ActiveAction(actionUid, blueprintUid, false, {}, {})
                           << QByteArray(R"({"type": "active_action",
        "id": "{d1000000-0000-4000-8000-000000000001}",
        "attributes": {"blueprint_uid": "{b1000000-0000-4000-8000-000000000001}",
                       "manual": false, "zones": [], "properties": []}})");

    // The values cover both ways of naming a property: by node uid and name, or by a global name
    // alone, which is written with the null uid as its node. They also cover the optional control:
    // std::nullopt is written as null, but ControlNone as its name, so a missing control and a
    // control of none stay apart.
    const std::vector<Model::ExposedPropertyValue> values{
            {adderUid, u"gain"_s, Model::TypedValue::fromInteger(3),
             Model::PropertyManualControl::ControlSlider},
            {u"Gain"_s, Model::TypedValue(), std::nullopt},
            {adderUid, u"mode"_s, Model::TypedValue::fromString(u"авто"_s),
             Model::PropertyManualControl::ControlNone}};
    QTest::addRow("zone and values") << Model::ActiveAction(actionUid, blueprintUid, true,
                                                            {zoneUid}, values)
                                     << QByteArray(R"({"type": "active_action",
        "id": "{d1000000-0000-4000-8000-000000000001}",
        "attributes": {"blueprint_uid": "{b1000000-0000-4000-8000-000000000001}",
          "manual": true, "zones": ["{c1000000-0000-4000-8000-000000000001}"],
          "properties": [
            {"node": "a1000000-0000-4000-8000-000000000001", "property": "gain",
             "value": {"type": "integer", "value": 3}, "control": "ControlSlider"},
            {"node": "00000000-0000-0000-0000-000000000000", "property": "Gain",
             "value": null, "control": null},
            {"node": "a1000000-0000-4000-8000-000000000001", "property": "mode",
             "value": {"type": "string", "value": "авто"}, "control": "ControlNone"}]}})");
}

void tst_JsonApiBlueprint::activeActionRoundTrip()
{
    QFETCH(Model::ActiveAction, action);
    QFETCH(QByteArray, golden);
    checkRoundTrip(action, golden, JsonAPI::ActiveAction::toVariant,
                   JsonAPI::ActiveAction::fromVariant);

    // Compares the controls in the model as well. They are optional values, so a null read back as
    // ControlNone would fail here.
    const Model::ActiveAction back = JsonAPI::ActiveAction::fromVariant(
            JsonAPI::Entity::fromVariant(GoldenJson::parse(golden)));
    // QCOMPARE leaves the function when it fails, so the loop below never indexes past the end of
    // a shorter list.
    QCOMPARE(back.properties.size(), action.properties.size());
    for (size_t i = 0; i < action.properties.size(); ++i)
        QCOMPARE(back.properties[i].control, action.properties[i].control);
}

void tst_JsonApiBlueprint::activeActionZonesCollapse()
{
    // Four zone texts give two zones. The first two are the same uid without and with braces and
    // fall together; "Цех" and the empty text are no uids, so both become the null uid and fall
    // together as well. The text "true" is read as a boolean, and the blueprint uid is accepted in
    // upper case.
    const Model::ActiveAction action = JsonAPI::ActiveAction::fromVariant(
            JsonAPI::Entity::fromVariant(GoldenJson::parse(R"({"id": "d1000000-0000-4000-8000-000000000001",
        "attributes": {"blueprint_uid": "B1000000-0000-4000-8000-000000000001", "manual": "true",
          "zones": ["c1000000-0000-4000-8000-000000000001", "{c1000000-0000-4000-8000-000000000001}",
                    "Цех", ""]}})")));
    QCOMPARE(action.uid, actionUid);
    QCOMPARE(action.blueprintUid, blueprintUid);
    QVERIFY(action.manual);
    // The null uid stays in the set, so code that goes through the zones of an action read this
    // way can meet it.
    QCOMPARE(action.zones, (QSet<QUuid>{zoneUid, QUuid()}));
    QVERIFY(action.properties.empty());
}

void tst_JsonApiBlueprint::nodeDescriptionRoundTrip()
{
    // A node description is identified by its type name, the same text that a node of a blueprint
    // carries as its type, and not by a uid.
    Model::NodeDescription description(u"math/add"_s, u"Сложение"_s);
    description.helpText = u"Складывает входы"_s;
    description.category = u"Математика"_s;
    // The arguments are name, description, accepted types, linked property, default value and help
    // text. The linked property "gain" refers by name to the property added below.
    description.inputs.emplace_back(u"a"_s, u"Слагаемое"_s,
                                    std::vector<Model::TypedValue::Type>{
                                            Model::TypedValue::Integer, Model::TypedValue::Double},
                                    u"gain"_s, Model::TypedValue::fromInteger(1), u"?"_s);
    // Leaves the help text out and passes an empty linked property and an empty value. The first
    // two are written as empty texts, the value as null.
    description.outputs.emplace_back(u"sum"_s, u"Сумма"_s,
                                     std::vector<Model::TypedValue::Type>{Model::TypedValue::Double},
                                     QString(), Model::TypedValue());
    description.properties.emplace_back(u"gain"_s, u"Усиление"_s, Model::TypedValue::fromDouble(1.5),
                                        Model::ValueLimits::fromDoubleLimits(0, 2));

    // The spelling of the keys is part of the format and is not uniform: the node itself has
    // "help_text", while its inputs, outputs and properties have "helpText". The limits are called
    // "valueLimits" here but "value_limits" in a blueprint. The limits 0 and 2 look like integers
    // in the text, so the type beside them is what marks them as doubles.
    checkRoundTrip(description, R"({"type": "node_description", "id": "math/add",
        "attributes": {"name": "Сложение", "help_text": "Складывает входы",
          "category": "Математика",
          "inputs": [{"name": "a", "description": "Слагаемое", "helpText": "?",
                      "acceptedTypes": ["integer", "double"], "linkedProperty": "gain",
                      "defaultValue": {"type": "integer", "value": 1}}],
          "outputs": [{"name": "sum", "description": "Сумма", "helpText": "",
                       "acceptedTypes": ["double"], "linkedProperty": "",
                       "defaultValue": null}],
          "properties": [{"name": "gain", "description": "Усиление", "helpText": "",
                          "defaultValue": {"type": "double", "value": 1.5},
                          "valueLimits": {"type": "double", "inputHint": "", "min": 0,
                                          "max": 2}}]}})",
                   JsonAPI::NodeDescription::toVariant, JsonAPI::NodeDescription::fromVariant);
}

void tst_JsonApiBlueprint::nodeDescriptionReadsLeniently_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // An empty id is kept as it is and the foreign type is ignored, so reading alone does not tell
    // whether a description is usable.
    QTest::addRow("empty id, no attributes")
            << QByteArray(R"({"type": "x", "id": ""})")
            << QByteArray(R"({"type": "node_description", "id": "",
                "attributes": {"name": "", "help_text": "", "category": "",
                               "inputs": [], "outputs": [], "properties": []}})");
    // A single object is not taken as a list of one: the input "a" is dropped, as is the text
    // given for the outputs. The name beside them is still read, so one bad attribute does not
    // spoil the others.
    QTest::addRow("inputs given as an object")
            << QByteArray(R"({"id": "timer", "attributes": {"name": "Таймер",
                "inputs": {"name": "a"}, "outputs": "sum"}})")
            << QByteArray(R"({"type": "node_description", "id": "timer",
                "attributes": {"name": "Таймер", "help_text": "", "category": "",
                               "inputs": [], "outputs": [], "properties": []}})");
}

void tst_JsonApiBlueprint::nodeDescriptionReadsLeniently()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    // toVariant is passed as it is, with no peer version to bind, because node descriptions have a
    // single written form.
    checkReadsAs(input, expected, JsonAPI::NodeDescription::toVariant,
                 JsonAPI::NodeDescription::fromVariant);
}

// The test class is defined in a source file, so the moc output for its Q_OBJECT has to be
// included after it, as the next line does.
TARVIK_TEST_MAIN(tst_JsonApiBlueprint)
#include "tst_jsonapiblueprint.moc"
