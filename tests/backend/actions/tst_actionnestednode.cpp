/*
 * Runs blueprints that are embedded as nodes in other blueprints, against a host that serves them
 * from a table by uid. Each test builds an inner and an outer graph, puts the inner one into the
 * table, instantiates the outer one and inspects the nested instance its node holds. Values enter
 * through variables of the outer instance and are read back from variables on either level. To
 * simulate an edit, a test changes the table first and then emits blueprintsUpdated, because the
 * nodes fetch the blueprint again in response.
 */
#include "actions/actioninstancehost.h"
#include "actions/actionnestedactionnode.h"
#include "storage/systemlogdatabase.h"

#include "../devices/devicetestsupport.h"
#include "nodegraph.h"
#include "tarviktest.h"

#include <QTemporaryDir>

using Model::TypedValue;
using namespace Qt::StringLiterals;

namespace {

// The actions controller as nested nodes see it: a blueprint table that can change, the
// signal that says so, and the journal.
class TableHost final : public QObject, public ActionInstanceHost
{
    Q_OBJECT

public:
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &) const override
    {
        return {};
    }
    // An unknown uid yields a default-constructed blueprint without nodes; this is how a deleted
    // blueprint looks to a node.
    Model::ActionBlueprint blueprint(const QUuid &uid) const override
    {
        return table.value(uid);
    }
    ActionsDevicePropertyQueue *propertyQueue() override { return nullptr; }
    // Null unless a test sets the journal. The host does not own it.
    SystemLogDatabase *systemLog() const override { return journal; }

    // Stores a copy, replacing any entry with the same uid. Later changes to the graph stay
    // invisible until it is added again.
    void add(const NodeGraph &graph) { table.insert(graph.blueprint.uid, graph.blueprint); }

    QHash<QUuid, Model::ActionBlueprint> table;
    SystemLogDatabase *journal = nullptr;

signals:
    // Changing the table does not raise this; the tests emit it themselves once the table has its
    // new content.
    void blueprintsUpdated();
};

// The node type carries the blueprint's uid, so it stays valid when the blueprint's content
// changes and can be formed before the graph is complete.
QString nestedType(const NodeGraph &graph)
{
    return u"nested_action/"_s + graph.blueprint.uid.toString();
}

// A blueprint with one exposed integer "power" whose value a variable node keeps under
// "seen" in the instance that runs it.
NodeGraph powerBlueprint()
{
    NodeGraph graph;
    const QUuid value = graph.add(u"type/integer"_s, {{u"value"_s, TypedValue::fromInteger(5)}});
    // The reference leads into the graph's own blueprint, so the settings below change the
    // blueprint itself. Exposing the property under "power" is what gives the outer node its
    // "nested_power" ports.
    Model::NodePropertyInstance &property = graph.blueprint.findNode(value)->property(u"value"_s);
    property.exposed = true;
    property.globalName = u"power"_s;
    property.userDescription = u"Мощность"_s;
    property.valueLimits = Model::ValueLimits::fromIntegerLimits(0, 100);
    // This variable is the window into the nested run: it shows which value the inner graph really
    // worked with, 5 by default or the one passed in from outside.
    const QUuid seen
            = graph.add(u"variable"_s, {{u"name"_s, TypedValue::fromString(u"seen"_s)}});
    graph.link(value, u"value"_s, seen, u"input"_s);
    return graph;
}

// The host is passed by address and must outlive the instance. The tests declare it first, so it
// is destroyed last.
std::unique_ptr<CountingInstance> instantiate(const NodeGraph &graph, ActionInstanceHost &host)
{
    return std::make_unique<CountingInstance>(graph.blueprint, &host, nullptr, QSet<QUuid>(),
                                              ActionInstance::Automatic,
                                              std::vector<Model::ExposedPropertyValue>());
}

// Keeps the order of the ports, so comparing the lists also checks their order.
QStringList names(const std::vector<Model::InputDeclaration> &ports)
{
    QStringList list;
    for (const Model::InputDeclaration &port : ports)
        list << port.name;
    return list;
}

} // namespace

// Blueprints used as nodes: ports from the exposed properties, runs of the nested graph
// with the node's values, run requests climbing to the top, refreshes from the table, and
// the refusal of blueprints that contain themselves.
class TestActionNestedNode : public QObject
{
    Q_OBJECT

private slots:
    void describesTheExposedProperties()
    {
        const NodeGraph inner = powerBlueprint();
        const Model::NodeDescription description
                = ActionNestedActionNode::nodeDescription(inner.blueprint);
        QCOMPARE(description.type, nestedType(inner));
        QCOMPARE(description.name, inner.blueprint.name);
        QCOMPARE(description.category, u"Вложенные действия"_s);
        // "execute" comes first and has no output of its own; exposed properties follow with the
        // prefix "nested_".
        QCOMPARE(names(description.inputs), (QStringList{u"execute"_s, u"nested_power"_s}));
        QCOMPARE(names(description.outputs), QStringList{u"nested_power"_s});
        // QCOMPARE leaves the test on a mismatch, so index 1 below is read only when it exists.
        QCOMPARE(description.properties.size(), size_t(2));
        const Model::PropertyDeclaration &power = description.properties[1];
        QCOMPARE(power.name, u"nested_power"_s);
        QCOMPARE(power.description, u"Мощность"_s);
        QCOMPARE(power.defaultValue, TypedValue::fromInteger(5));
        QCOMPARE(power.valueLimits.integerLimits().max, 100);
        QCOMPARE(description.inputs[1].acceptedTypes,
                 std::vector<TypedValue::Type>{TypedValue::Integer});

        // Without exposed properties the node can still be switched through "execute" but has
        // nothing to give out.
        const NodeGraph empty;
        const Model::NodeDescription bare = ActionNestedActionNode::nodeDescription(empty.blueprint);
        QCOMPARE(names(bare.inputs), QStringList{u"execute"_s});
        QVERIFY(bare.outputs.empty());
    }

    void runsTheNestedBlueprintWithTheNodesValues()
    {
        TableHost host;
        const NodeGraph inner = powerBlueprint();
        host.add(inner);
        NodeGraph outer;
        const QUuid source = outer.source(u"power"_s);
        const QUuid nested = outer.add(nestedType(inner));
        outer.link(source, u"output"_s, nested, u"nested_power"_s);
        const QUuid execute = outer.source(u"execute"_s);
        outer.link(execute, u"output"_s, nested, u"execute"_s);
        // The sink makes the node's output visible as a variable of the outer instance. Its name
        // is read back from the sink's "name" property further down.
        const QUuid result = outer.sink(nested, u"nested_power"_s);
        auto instance = instantiate(outer, host);
        auto *node = qobject_cast<ActionNestedActionNode *>(outer.node(*instance, nested));
        QVERIFY(node);

        // The linked value must win over the inner default, so 42 is expected both inside the
        // nested graph and at the node's output.
        instance->setVariable(u"power"_s, TypedValue::fromInteger(42));
        instance->setVariable(u"execute"_s, TypedValue::fromBool(true));
        instance->execute();
        QVERIFY(node->nested());
        QCOMPARE(node->nested()->variable(u"seen"_s), TypedValue::fromInteger(42));
        const QString stored
                = outer.node(*instance, result)->property(u"name"_s).value().toString();
        QCOMPARE(instance->variable(stored), TypedValue::fromInteger(42));
        // Kept only for comparing addresses: the instance it points to is gone once execute turns
        // false.
        ActionNestedInstance *first = node->nested();

        instance->setVariable(u"power"_s, TypedValue::fromInteger(7));
        instance->execute();
        QCOMPARE(node->nested(), first); // reused while execute stays true
        QCOMPARE(node->nested()->variable(u"seen"_s), TypedValue::fromInteger(7));

        // A false execute drops the nested instance altogether, so its state does not survive
        // until the next true.
        instance->setVariable(u"execute"_s, TypedValue::fromBool(false));
        instance->execute();
        QVERIFY(!node->nested());

        // Run requests raised inside the nested graph run the holding instance.
        instance->setVariable(u"execute"_s, TypedValue::fromBool(true));
        instance->execute();
        QVERIFY(node->nested());
        // Earlier runs may already have raised requests, so only the difference is checked.
        const int before = instance->runRequests;
        node->nested()->tryExecute();
        QCOMPARE(instance->runRequests, before + 1);
    }

    void refreshesFromTheBlueprintTable()
    {
        TableHost host;
        const NodeGraph inner = powerBlueprint();
        host.add(inner);
        NodeGraph outer;
        const QUuid nested = outer.add(nestedType(inner));
        auto instance = instantiate(outer, host);
        auto *node = qobject_cast<ActionNestedActionNode *>(outer.node(*instance, nested));
        // Nothing is linked to "execute" here, and the nested graph runs all the same.
        instance->execute();
        QVERIFY(node->nested());
        QCOMPARE(node->nested()->nodes().size(), size_t(2));

        host.table.clear();
        // The rebuild happens during the signal, before any further run: the instance still exists
        // afterwards, but with no nodes.
        emit host.blueprintsUpdated();
        QVERIFY(node->nested());
        QVERIFY(node->nested()->nodes().empty()); // rebuilt from the emptied blueprint
        // Keeping the ports matters to the outer graph, whose links refer to them by name.
        QVERIFY(node->findInput(u"nested_power"_s)); // the node's ports stay
        instance->execute(); // a blueprint that is gone runs nothing
    }

    // A blueprint deleted and added again under the same uid (an import, an undo): the
    // node takes the new one from the table and runs it.
    void picksUpABlueprintAddedAgainUnderItsUid()
    {
        TableHost host;
        NodeGraph inner = powerBlueprint();
        host.add(inner);
        NodeGraph outer;
        const QUuid nested = outer.add(nestedType(inner));
        auto instance = instantiate(outer, host);
        auto *node = qobject_cast<ActionNestedActionNode *>(outer.node(*instance, nested));
        QVERIFY(node);
        instance->execute();
        QVERIFY(node->nested());
        QCOMPARE(node->nested()->variable(u"seen"_s), TypedValue::fromInteger(5));

        host.table.clear();
        emit host.blueprintsUpdated();
        // A run while the blueprint is missing makes the node pass through the empty state before
        // the new one arrives.
        instance->execute();

        // Its new version keeps what it sees under another name.
        NodeGraph again = inner;
        // The copy keeps the uid, so the outer node's type still refers to it. Renaming the
        // variable makes the new version distinguishable from the old one.
        for (Model::NodeInstance &member : again.blueprint.nodes) {
            if (member.type == u"variable"_s)
                member.property(u"name"_s).value = TypedValue::fromString(u"seen again"_s);
        }
        host.add(again);
        emit host.blueprintsUpdated();
        instance->execute();
        QVERIFY(node->nested());
        QCOMPARE(node->nested()->nodes().size(), size_t(2));
        // The value under the new name proves that the new version ran and not a retained copy of
        // the first.
        QCOMPARE(node->nested()->variable(u"seen again"_s), TypedValue::fromInteger(5));
    }

    void refusesBlueprintsThatContainThemselves_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addRow("directly") << true;
        QTest::addRow("through another") << false;
    }

    void refusesBlueprintsThatContainThemselves()
    {
        QFETCH(bool, direct);
        QTemporaryDir folder;
        SourceTextTranslator translator;
        SystemLogDatabase journal(translator, folder.path(), nullptr);
        TableHost host;
        host.journal = &journal;
        // Starts a second early, and the query below ends a second late, so that an entry written
        // right at either edge is still found.
        const QDateTime from = QDateTime::currentDateTimeUtc().addSecs(-1);

        NodeGraph first;
        NodeGraph second;
        first.blueprint.name = u"First"_s;
        second.blueprint.name = u"Second"_s;
        // Directly, First holds a node of its own type. Otherwise the loop is First, Second,
        // First, and it closes only one level down.
        const QUuid outerNode = first.add(direct ? nestedType(first) : nestedType(second));
        second.add(nestedType(first));
        // The table takes copies, so the graphs are added only after their nodes are in place.
        host.add(first);
        host.add(second);

        auto instance = instantiate(first, host);
        // Repeated runs meet the refused node again, which is what could multiply the journal
        // entry.
        for (int run = 0; run < 3; ++run)
            instance->execute();
        auto *node = qobject_cast<ActionNestedActionNode *>(first.node(*instance, outerNode));
        if (direct) {
            QVERIFY(!node->nested());
        } else {
            // The second blueprint runs; its node for the first one does not.
            QVERIFY(node->nested());
            auto *inner = qobject_cast<ActionNestedActionNode *>(node->nested()->nodes().at(0));
            QVERIFY(inner);
            QVERIFY(!inner->nested());
        }
        // Entries must have reached the database before they are queried, or the count could come
        // out too low.
        journal.waitForWrites();
        host.journal = nullptr;
        const std::vector<Model::LogEntry> entries
                = journal.get(u"ru_RU"_s, from, QDateTime::currentDateTimeUtc().addSecs(1));
        QCOMPARE(int(entries.size()), 1); // once, however often the graph runs
        // In both cases the entry names First, the blueprint whose repetition is refused.
        QVERIFY(entries[0].action.contains(u"First"_s));
    }
};

TARVIK_TEST_MAIN(TestActionNestedNode)
#include "tst_actionnestednode.moc"
