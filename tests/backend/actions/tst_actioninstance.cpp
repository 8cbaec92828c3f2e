/*
 * Checks how an ActionInstance is built from a blueprint, ordered, run and rebuilt, using small
 * graphs made in memory. GraphBuilder assembles a blueprint, instantiate() hands it with the fake
 * host to a ProbeInstance, and a test then sets variables, runs the instance and reads back
 * variables, run order or the published table. Expected log lines have to be registered before the
 * call that prints them, which is usually instantiate(), since building already logs. The host is
 * shared by the test functions, so its query count carries over from one to the next.
 */
#include "actions/actioninstance.h"
#include "actions/actioninstancehost.h"
#include "actions/actionnode.h"
#include "actions/actionnodefactory.h"
#include "actions/actionsdevicepropertyqueue.h"

#include "storage/blueprintstorage.h"
#include "storage/storagedatabase.h"

#include "tarviktest.h"

#include <QTemporaryDir>

#include <QLoggingCategory>
#include <QSignalSpy>

#include <limits>
#include <memory>

using Model::ExposedPropertyValue;
using Model::PropertyManualControl;
using Model::TypedValue;

namespace {

// The actions controller's part as far as instances see it: no devices, the stored
// blueprints of the test, and an optional queue.
class FakeHost final : public ActionInstanceHost
{
public:
    std::vector<std::shared_ptr<Device>> devicesInZones(const QSet<QUuid> &) const override
    {
        // Counted even though the method is const, so a test can tell how many times an instance
        // was built: each build asks once.
        ++deviceQueries;
        return {};
    }
    // Gives a default-constructed blueprint for any uid. The graphs under test reach the instance
    // through its constructor or setBlueprint(), not through this lookup.
    Model::ActionBlueprint blueprint(const QUuid &) const override { return {}; }
    ActionsDevicePropertyQueue *propertyQueue() override { return queue; }

    mutable int deviceQueries = 0;
    ActionsDevicePropertyQueue *queue = nullptr;
};

// Gives the tests the run lock, to stand for a run in progress.
class ProbeInstance : public ActionInstance
{
public:
    using ActionInstance::ActionInstance;
    // Hands out the instance's own mutex, not a copy, so a locked state here is what tryExecute()
    // sees. Whoever locks it must unlock it before calling execute() on the same thread and before
    // the instance is destroyed, as a QMutex is not recursive and must not be destroyed while
    // locked.
    QMutex &lock() { return runMutex; }
};

// A blueprint of variable nodes, built the way the editor stores them.
class GraphBuilder
{
public:
    // A variable node storing into the variable of the given name.
    QUuid variable(const QString &name, const QString &label = QString())
    {
        const QUuid uid = QUuid::createUuid();
        Model::NodeInstance node(uid, QStringLiteral("variable"));
        // The property is tied to the node's uid and its own name. Its globalName is the key under
        // which tests later set and read the value.
        Model::NodePropertyInstance property(uid, QStringLiteral("name"));
        property.value = TypedValue::fromString(name);
        node.properties.push_back(property);
        // Both inputs start without a connection. link() fills in "input" by default; "initial"
        // stays unlinked unless a caller names it.
        node.inputs = {Model::NodeInputInstance(QStringLiteral("input")),
                       Model::NodeInputInstance(QStringLiteral("initial"))};
        node.outputs = {Model::NodeOutputInstance(QStringLiteral("output"))};
        blueprint.nodes.push_back(node);
        labels.insert(uid, label.isEmpty() ? name : label);
        return uid;
    }

    // Records the connection on the receiving port, so an input has one source and a second link
    // to it replaces the first. The source is not looked up, which lets a test link from a uid
    // that will have no node. A target uid or port name that does not match changes nothing and
    // gives no error.
    void link(const QUuid &from, const QUuid &to, const QString &input = QStringLiteral("input"))
    {
        for (Model::NodeInstance &node : blueprint.nodes) {
            if (node.uid != to)
                continue;
            for (Model::NodeInputInstance &port : node.inputs) {
                if (port.name == input) {
                    port.connectionNode = from;
                    port.connectionProperty = QStringLiteral("output");
                }
            }
        }
    }

    // Returns a reference into the blueprint, so edits through it change the graph. The uid must
    // exist, as the result of findNode() is used unchecked. Adding another node may move the
    // stored ones, so take the reference after the last node is in place.
    Model::NodePropertyInstance &nameProperty(const QUuid &uid)
    {
        return blueprint.findNode(uid)->properties.front();
    }

    Model::ActionBlueprint blueprint{QStringLiteral("test"), QUuid::createUuid()};
    QHash<QUuid, QString> labels;
};

// The stored names of the instance's nodes in run order.
QStringList runOrderNames(const ActionInstance &instance)
{
    // Nodes are told apart by their stored name because their uids are random and differ on each
    // run.
    QStringList names;
    for (ActionNode *node : instance.runOrder())
        names << node->property(QStringLiteral("name")).value().toString();
    return names;
}

} // namespace

// Building instances from stored blueprints through the node factory, the run order
// with its cycle breaking, runs, published values and variables.
class TestActionInstance : public QObject
{
    Q_OBJECT

private:
    // Qt Test runs all functions on one object, so this host and its counter live through the
    // whole run. Instances receive its address, and it outlives them because they are local to the
    // test functions.
    FakeHost host;

    std::unique_ptr<ProbeInstance> instantiate(const Model::ActionBlueprint &blueprint,
                                               const std::vector<ExposedPropertyValue> &values = {})
    {
        // The given values go in with the constructor and so act as start values, which a rebuild
        // treats differently from values set later through setExposedPropertyValues().
        return std::make_unique<ProbeInstance>(blueprint, &host, nullptr, QSet<QUuid>(),
                                               ActionInstance::Automatic, values);
    }

private slots:
    // Runs before each test function and each data row. Several tests expect debug lines, and Qt
    // Test fails a test whose expected message never arrives, so the debug output of this category
    // must be on.
    void init() { QLoggingCategory::setFilterRules(QStringLiteral("tarvik.actions.debug=true")); }

    void factoryMatchesTypeIds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("built");
        QTest::addRow("variable") << "variable" << true;
        // A longer id that starts with "variable" is still built, while "output1" and "enum/x"
        // below are refused, so a known beginning is not enough for every type. "Variable" shows
        // that case matters.
        QTest::addRow("variable prefix") << "variable_2" << true;
        QTest::addRow("capitalised") << "Variable" << false;
        QTest::addRow("empty") << "" << false;
        QTest::addRow("unknown") << "teleporter" << false;
        QTest::addRow("output followed by a digit") << "output1" << false;
        QTest::addRow("enum with suffix") << "enum/x" << false;
    }

    void factoryMatchesTypeIds()
    {
        QFETCH(QString, type);
        QFETCH(bool, built);
        auto instance = instantiate({});
        Model::NodeInstance stored(QUuid::createUuid(), type);
        Model::NodePropertyInstance name(stored.uid, QStringLiteral("name"));
        // An integer on purpose: the node declares "name" as a string, so 12 has to come out as
        // "12".
        name.value = TypedValue::fromInteger(12);
        stored.properties.push_back(name);
        // Expected for refused types only. For the row "output1" the text is: Node type "output1"
        // not found! Expecting it for a built type would fail the row, as no such warning comes.
        if (!built)
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("Node type \"%1\" not found!").arg(type)));
        // Declared after the instance and so destroyed before it, which matters because the
        // instance is the node's parent.
        std::unique_ptr<ActionNode> node = createActionNode(instance.get(), stored);
        // A refused type gives a null pointer. QCOMPARE leaves the function on a mismatch, so the
        // block below only runs with a real node.
        QCOMPARE(bool(node), built);
        if (built) {
            QCOMPARE(node->typeId(), type);
            QCOMPARE(node->parent(), instance.get());
            // The stored value is converted to the declared string type.
            QCOMPARE(node->property(QStringLiteral("name")).value(),
                     TypedValue::fromString(QStringLiteral("12")));
            QCOMPARE(node->property(QStringLiteral("name")).globalName(), name.globalName);
        }
    }

    void emptyBlueprintRunsNothing()
    {
        // Earlier test functions have already raised the shared counter, so the checks are
        // relative to this starting point.
        const int queries = host.deviceQueries;
        auto instance = instantiate({});
        QCOMPARE(host.deviceQueries, queries + 1); // every build asks for the zones' devices
        QVERIFY(instance->nodes().empty());
        QVERIFY(instance->runOrder().empty());
        instance->execute();
        QVERIFY(instance->exposedPropertyValues().empty());
        // A rebuild asks for the devices again even with no nodes, which makes two queries since
        // the starting count: one from the constructor and one from here.
        instance->reinitialize();
        QCOMPARE(host.deviceQueries, queries + 2);
    }

    void chainRunsInDependencyOrder()
    {
        GraphBuilder graph;
        // Added in the reverse of the order they must run in. If the instance merely kept the
        // blueprint's order, the result would be c, b, a.
        const QUuid c = graph.variable(QStringLiteral("c"));
        const QUuid b = graph.variable(QStringLiteral("b"));
        const QUuid a = graph.variable(QStringLiteral("a"));
        graph.link(a, b);
        graph.link(b, c);
        // Through the configuration store, as the controller loads blueprints.
        QTemporaryDir folder;
        // The database files live in the temporary folder. Declared after it, the database and the
        // storage are destroyed first, before the folder is removed.
        StorageDatabase database(folder.path());
        BlueprintStorage storage(database.dbManager());
        QVERIFY(storage.add(graph.blueprint));
        const std::vector<Model::ActionBlueprint> stored = storage.load();
        QCOMPARE(stored.size(), size_t(1));
        // The dump shows the run order, one node per line.
        QTest::ignoreMessage(QtDebugMsg, "Переменная [p: (name = a); i: ()]");
        // The part after "i:" lists linked inputs only: "a" shows an empty list, and the unlinked
        // "initial" input appears nowhere. The source is shown by its type's title, which is the
        // same for all three nodes, so the names tell the lines apart.
        QTest::ignoreMessage(QtDebugMsg, "Переменная [p: (name = b); i: (Переменная->input)]");
        QTest::ignoreMessage(QtDebugMsg, "Переменная [p: (name = c); i: (Переменная->input)]");
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^CREATED action instance")));
        auto instance = instantiate(stored.front());
        QCOMPARE(runOrderNames(*instance), (QStringList{"a", "b", "c"}));
        // Registered last because the message comes when the instance goes out of scope at the end
        // of the function.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^DESTROYED action instance")));
    }

    void chainCarriesValuesInOneRun()
    {
        GraphBuilder graph;
        const QUuid seed = graph.variable(QStringLiteral("seed"));
        const QUuid copy = graph.variable(QStringLiteral("copy"));
        const QUuid last = graph.variable(QStringLiteral("last"));
        graph.link(copy, last);
        graph.link(seed, copy);
        auto instance = instantiate(graph.blueprint);
        // The seed node has no linked input, so it leaves this 7 alone and passes it on. One
        // execute() then carries it through copy to last, because each node runs after the one it
        // reads from.
        instance->setVariable(QStringLiteral("seed"), TypedValue::fromInteger(7));
        instance->execute();
        QCOMPARE(instance->variable(QStringLiteral("copy")), TypedValue::fromInteger(7));
        QCOMPARE(instance->variable(QStringLiteral("last")), TypedValue::fromInteger(7));
        // Asking for a name that was never stored gives Void.
        QVERIFY(instance->variable(QStringLiteral("never")).isVoid());
    }

    void twoNodeLoopIsBrokenAndRuns()
    {
        GraphBuilder graph;
        const QUuid a = graph.variable(QStringLiteral("a"));
        const QUuid b = graph.variable(QStringLiteral("b"));
        graph.link(a, b);
        graph.link(b, a);
        // Each node waits for the other, so neither can go first by the normal rule. "a" is run
        // early to open the loop, after which "b" has its source behind it.
        QTest::ignoreMessage(QtDebugMsg, "Cycle detected");
        QTest::ignoreMessage(QtDebugMsg,
                             "Removing cycle by prematurely executing "
                             "Переменная [p: (name = a); i: (Переменная->input)]");
        auto instance = instantiate(graph.blueprint);
        QCOMPARE(runOrderNames(*instance), (QStringList{"a", "b"}));

        // Nothing in the loop holds a value yet: both nodes read Void and store nothing.
        instance->setVariable(QStringLiteral("b"), TypedValue::fromInteger(1));
        instance->execute();
        QVERIFY(instance->variable(QStringLiteral("a")).isVoid());
        // The preset 1 shows that a Void input leaves a variable as it was instead of clearing it.
        // It does not reach "a" in this run because "a" runs before "b".
        QCOMPARE(instance->variable(QStringLiteral("b")), TypedValue::fromInteger(1));
    }

    void selfLoopAndItsDownstream()
    {
        GraphBuilder graph;
        // The tail is added first, so simply taking the first waiting node would put it ahead of
        // "self" and give the wrong order.
        const QUuid tail = graph.variable(QStringLiteral("tail"));
        const QUuid self = graph.variable(QStringLiteral("self"));
        graph.link(self, self);
        graph.link(self, tail);
        QTest::ignoreMessage(QtDebugMsg, "Cycle detected");
        auto instance = instantiate(graph.blueprint);
        // The tail has no linked output and is never chosen to break the cycle.
        QCOMPARE(runOrderNames(*instance), (QStringList{"self", "tail"}));
    }

    void unknownTypesAndDanglingLinksAreDropped()
    {
        GraphBuilder graph;
        const QUuid kept = graph.variable(QStringLiteral("kept"));
        const QUuid ghost = QUuid::createUuid();
        Model::NodeInstance unknown(ghost, QStringLiteral("hologram"));
        unknown.outputs = {Model::NodeOutputInstance(QStringLiteral("output"))};
        // Placed at the front, so a node that cannot be built comes before those that can, and
        // building has to carry on past it.
        graph.blueprint.nodes.insert(graph.blueprint.nodes.begin(), unknown);
        graph.link(ghost, kept);
        const QUuid wrongPort = graph.variable(QStringLiteral("wrong"));
        // Set by hand because link() always writes "output". Here the source node exists but has
        // no output called "nope", the second way a link can lead nowhere.
        graph.blueprint.findNode(wrongPort)->inputs[0].connectionNode = kept;
        graph.blueprint.findNode(wrongPort)->inputs[0].connectionProperty = QStringLiteral("nope");

        QTest::ignoreMessage(QtWarningMsg, "Node type \"hologram\" not found!");
        auto instance = instantiate(graph.blueprint);
        QCOMPARE(instance->nodes().size(), size_t(2));
        for (ActionNode *node : instance->nodes())
            QVERIFY(!node->findInput(QStringLiteral("input"))->isLinked());
        // Unlinked inputs keep their default (integer 0) and nothing is stored from them.
        instance->execute();
        QVERIFY(instance->variable(QStringLiteral("kept")).isVoid());
    }

    void duplicateUidsRunBothAndLinkTheLater()
    {
        GraphBuilder graph;
        const QUuid first = graph.variable(QStringLiteral("first"));
        // The copy keeps the uid and, until the next line, the name as well. A link stores only
        // the uid, so it cannot say which of the two nodes it means.
        graph.blueprint.nodes.push_back(graph.blueprint.nodes.front());
        graph.blueprint.nodes.back().properties.front().value =
                TypedValue::fromString(QStringLiteral("second"));
        const QUuid reader = graph.variable(QStringLiteral("reader"));
        graph.link(first, reader);
        auto instance = instantiate(graph.blueprint);
        QCOMPARE(instance->nodes().size(), size_t(3));
        // Nodes keep the blueprint's order here: 0 is "first", 1 is "second" and 2 is the reader.
        // The link must lead to index 1, the later of the two with the same uid.
        ActionNode *readerNode = instance->nodes().back();
        QCOMPARE(readerNode->findInput(QStringLiteral("input"))->linkedNode(),
                 instance->nodes()[1]);
    }

    void tryExecuteDropsARunInProgress()
    {
        GraphBuilder graph;
        const QUuid seed = graph.variable(QStringLiteral("seed"));
        const QUuid copy = graph.variable(QStringLiteral("copy"));
        graph.link(seed, copy);
        // The control kind is what gets the copy node's name into the published table. Without it
        // the signal counts below would stay at 0.
        graph.nameProperty(copy).control = PropertyManualControl::ControlSwitch;
        auto instance = instantiate(graph.blueprint);
        QSignalSpy published(instance.get(), &ActionInstance::exposedPropertiesChanged);
        instance->setVariable(QStringLiteral("seed"), TypedValue::fromInteger(3));

        // Locked on the test's own thread, so a tryExecute() that waited for the lock would hang
        // here instead of returning.
        instance->lock().lock();
        instance->tryExecute();
        instance->lock().unlock();
        QVERIFY(instance->variable(QStringLiteral("copy")).isVoid());
        QCOMPARE(published.count(), 0);

        instance->tryExecute();
        QCOMPARE(instance->variable(QStringLiteral("copy")), TypedValue::fromInteger(3));
        // One signal, not two: the dropped call was not kept for later and only the second call
        // ran.
        QCOMPARE(published.count(), 1);

        // A trigger raised by the run itself (the signal comes while execute holds the
        // lock) is dropped, without waiting on the lock.
        int nestedTriggers = 0;
        // The direct connection runs the handler inside the emit, while the run still holds the
        // lock. A queued one would be delivered later, and the nested case would not be tested.
        connect(instance.get(), &ActionInstance::exposedPropertiesChanged, instance.get(),
                [&] {
                    ++nestedTriggers;
                    instance->tryExecute();
                }, Qt::DirectConnection);
        // Renames the variable that the copy node writes to. The published value must differ from
        // the last one, or the next run would emit nothing and the handler would never be called.
        instance->setExposedPropertyValues(
                {ExposedPropertyValue(graph.nameProperty(copy).globalName,
                                      TypedValue::fromString(QStringLiteral("other")), {})});
        instance->execute();
        QCOMPARE(nestedTriggers, 1);
        QCOMPARE(published.count(), 2);
        // The value lands under the new name, so the run used the property's current value and not
        // the one stored in the blueprint.
        QCOMPARE(instance->variable(QStringLiteral("other")), TypedValue::fromInteger(3));
    }

    void publishingOnlyOnChange()
    {
        GraphBuilder graph;
        const QUuid node = graph.variable(QStringLiteral("v"));
        Model::NodePropertyInstance &name = graph.nameProperty(node);
        // Set before instantiate(), as the instance is built from the blueprint as it stands at
        // that call.
        name.control = PropertyManualControl::ControlMenu;
        const QString key = name.globalName;
        auto instance = instantiate(graph.blueprint);
        QSignalSpy published(instance.get(), &ActionInstance::exposedPropertiesChanged);

        instance->execute();
        instance->execute();
        // The first run publishes because nothing was published before. The second finds the same
        // value and stays silent.
        QCOMPARE(published.count(), 1);
        const auto values = published.at(0).at(0).value<std::vector<ExposedPropertyValue>>();
        QCOMPARE(values.size(), size_t(1));
        QCOMPARE(values[0].key(), key);
        // A published value is identified by its global name alone, with the node uid left null.
        QVERIFY(values[0].node.isNull());
        QCOMPARE(values[0].value, TypedValue::fromString(QStringLiteral("v")));
        QCOMPARE(instance->exposedPropertyValues().size(), size_t(1));

        // The second entry matches no property and must not keep the first from taking effect.
        instance->setExposedPropertyValues(
                {ExposedPropertyValue(key, TypedValue::fromString(QStringLiteral("w")), {}),
                 ExposedPropertyValue(QStringLiteral("{unknown}|x"), TypedValue::fromInteger(1), {})});
        instance->execute();
        QCOMPARE(published.count(), 2);
        QCOMPARE(instance->exposedPropertyValues().front().value,
                 TypedValue::fromString(QStringLiteral("w")));

        // A rebuild publishes again on its first run, even with equal values.
        instance->reinitialize();
        instance->execute();
        QCOMPARE(published.count(), 3);
    }

    // A controlled property whose bound input follows a variable node: once it has been
    // published at 5, a run where it reads no value (Void, or a number that is not finite,
    // which is no value either and never equals itself) publishes nothing, and the
    // published table keeps the 5.
    void voidAndNonFiniteValuesNeverCountAsChanges_data()
    {
        QTest::addColumn<TypedValue>("later");
        QTest::addRow("void") << TypedValue();
        QTest::addRow("nan") << TypedValue::fromDouble(std::numeric_limits<double>::quiet_NaN());
        // Infinity equals itself, so a plain comparison would take it for a change once, on the
        // first run after the 5, whereas NaN would look changed on every run.
        QTest::addRow("inf") << TypedValue::fromDouble(std::numeric_limits<double>::infinity());
        QTest::addRow("-inf") << TypedValue::fromDouble(-std::numeric_limits<double>::infinity());
    }

    void voidAndNonFiniteValuesNeverCountAsChanges()
    {
        QFETCH(TypedValue, later);
        GraphBuilder graph;
        const QUuid source = graph.variable(QStringLiteral("p"));
        // Built by hand, as variable() makes only variable nodes. The input "precision" shares its
        // name with the property, and that is what binds the two.
        const QUuid round = QUuid::createUuid();
        Model::NodeInstance node(round, QStringLiteral("math/round"));
        Model::NodePropertyInstance precision(round, QStringLiteral("precision"));
        // The stored 0 differs from the 5 sent later, so a published 5 can only have come through
        // the input.
        precision.value = TypedValue::fromInteger(0);
        precision.control = PropertyManualControl::ControlSlider;
        node.properties.push_back(precision);
        node.inputs = {Model::NodeInputInstance(QStringLiteral("input1")),
                       Model::NodeInputInstance(QStringLiteral("precision"))};
        node.outputs = {Model::NodeOutputInstance(QStringLiteral("result"))};
        graph.blueprint.nodes.push_back(node);
        // Must follow the push_back above, since link() looks for the target among the nodes
        // already in the blueprint.
        graph.link(source, round, QStringLiteral("precision"));
        const QString key = precision.globalName;
        QVERIFY(!key.isEmpty());

        auto instance = instantiate(graph.blueprint);
        QSignalSpy published(instance.get(), &ActionInstance::exposedPropertiesChanged);
        instance->setVariable(QStringLiteral("p"), TypedValue::fromInteger(5));
        instance->execute();
        QCOMPARE(published.count(), 1);
        const auto first = published.at(0).at(0).value<std::vector<ExposedPropertyValue>>();
        QCOMPARE(first.size(), size_t(1));
        QCOMPARE(first[0].key(), key);
        QCOMPARE(first[0].value, TypedValue::fromInteger(5));

        instance->setVariable(QStringLiteral("p"), later);
        instance->execute();
        // Run twice because a value that never equals itself would be published again on each run,
        // not only on the first.
        instance->execute();
        QCOMPARE(published.count(), 1);
        const std::vector<ExposedPropertyValue> kept = instance->exposedPropertyValues();
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(kept[0].key(), key);
        QCOMPARE(kept[0].value, TypedValue::fromInteger(5));

        // A sound value is a change again.
        instance->setVariable(QStringLiteral("p"), TypedValue::fromInteger(6));
        instance->execute();
        QCOMPARE(published.count(), 2);
        QCOMPARE(instance->exposedPropertyValues().front().value, TypedValue::fromInteger(6));
    }

    void withoutControlledPropertiesNothingIsPublished()
    {
        GraphBuilder graph;
        graph.variable(QStringLiteral("v"));
        auto instance = instantiate(graph.blueprint);
        QSignalSpy published(instance.get(), &ActionInstance::exposedPropertiesChanged);
        // A first run is when a controlled property would be published, so silence here and in the
        // next call shows that an uncontrolled one never enters the comparison.
        instance->execute();
        instance->tryExecute();
        QCOMPARE(published.count(), 0);
    }

    void userValuesNeedAControlKind()
    {
        GraphBuilder graph;
        const QUuid node = graph.variable(QStringLiteral("v"));
        Model::NodePropertyInstance &name = graph.nameProperty(node);
        name.exposed = true; // exposed, but no control kind
        auto instance = instantiate(graph.blueprint);
        instance->setExposedPropertyValues(
                {ExposedPropertyValue(name.globalName, TypedValue::fromString(QStringLiteral("x")), {})});
        // The user's "x" is dropped without an error and the stored "v" stays in force.
        QCOMPARE(instance->globalPropertyValue(name.globalName),
                 TypedValue::fromString(QStringLiteral("v")));
        QVERIFY(instance->globalPropertyValue(QStringLiteral("none")).isVoid());
    }

    void startValuesAndRebuilds()
    {
        GraphBuilder graph;
        const QUuid node = graph.variable(QStringLiteral("stored"));
        Model::NodePropertyInstance &name = graph.nameProperty(node);
        name.exposed = true;
        name.control = PropertyManualControl::ControlSlider;
        const QString key = name.globalName;
        // The start value is addressed by node uid and property name, yet read back below by
        // global name: both forms reach the same property.
        auto instance = instantiate(graph.blueprint,
                                    {ExposedPropertyValue(node, QStringLiteral("name"),
                                                          TypedValue::fromString(QStringLiteral("start")),
                                                          {})});
        QCOMPARE(instance->globalPropertyValue(key), TypedValue::fromString(QStringLiteral("start")));
        // No node uses this variable, so it can only survive the rebuilds if the instance itself
        // keeps its variables.
        instance->setVariable(QStringLiteral("kept"), TypedValue::fromBool(true));

        instance->setExposedPropertyValues(
                {ExposedPropertyValue(key, TypedValue::fromString(QStringLiteral("user")), {})});
        instance->reinitialize();
        // Exposed and controlled: the user's value survives the rebuild.
        QCOMPARE(instance->globalPropertyValue(key), TypedValue::fromString(QStringLiteral("user")));
        QCOMPARE(instance->variable(QStringLiteral("kept")), TypedValue::fromBool(true));

        instance->setBlueprint(graph.blueprint);
        // Unlike reinitialize(), setBlueprint() drops the user's value even though the blueprint
        // is the same. The property falls back to "start" and not to "stored", so the start values
        // outlive the change.
        QCOMPARE(instance->globalPropertyValue(key), TypedValue::fromString(QStringLiteral("start")));
        QCOMPARE(instance->variable(QStringLiteral("kept")), TypedValue::fromBool(true));
    }

    void deviceForwardersWithoutQueueDoNothing()
    {
        GraphBuilder graph;
        graph.variable(QStringLiteral("v"));
        auto instance = instantiate(graph.blueprint);
        // No queue: nothing to write to and nothing to crash on.
        instance->writeDeviceProperty("power", {}, instance->nodes().front(), 1);
        instance->releaseDeviceProperty("power", {}, instance->nodes().front());
        instance->writeDeviceMode({}, instance->nodes().front(), 1);
        instance->releaseDeviceMode({}, instance->nodes().front());
        QCOMPARE(instance->mode(), ActionInstance::Automatic);
        // The registered name includes the class scope, so moving or renaming the enum would show
        // up here.
        QCOMPARE(QMetaType::fromType<ActionInstance::ActionMode>().name(),
                 QByteArrayLiteral("ActionInstance::ActionMode"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated moc code has to be included
// below, after the class definition.
TARVIK_TEST_MAIN(TestActionInstance)
#include "tst_actioninstance.moc"
