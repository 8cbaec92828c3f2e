// The graph editor's model against a real server instance: a published standard blueprint
// loads with the server's catalogue, and a graph edited in it (a moved node, a new wire)
// saved through the blueprint list comes back in the server's next publication.
#include "liveserver.h"

#include "communicator/clientcontext.h"
#include "models/actionblueprintlistmodel.h"
#include "models/actionslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>

#include <algorithm>
#include <optional>

using Roles = ActionBlueprintListModel::Roles;

namespace {

// Connects a full client to a live server and follows blueprints from publication into the graph
// model and back. The server is started once for the run, while `init` builds a new engine,
// communicator, actions list and context for each test and returns only when blueprints and node
// catalogue have both arrived. One test compares a loaded graph with its published source; the
// other picks a wire with `chooseWire`, edits a new blueprint, sends it and polls the list until
// the edit returns. `plainType` keeps that choice away from three families of node types,
// recognised by prefix.
bool plainType(const QString &type)
{
    return !type.startsWith(u"device") && !type.startsWith(u"nested_action")
           && !type.startsWith(u"property_control");
}

// Both ends of a wire by type and property name, not by uid: the nodes get their uids only when
// the test adds them to a graph.
struct WireChoice
{
    QString sourceType;
    QString output;
    QString destinationType;
    QString input;
};

// Two plain node types with an unlinked output of one feeding an unlinked input of the
// other, so the server gets a wire that type-checks.
std::optional<WireChoice> chooseWire(const std::vector<Model::NodeDescription> &catalogue)
{
    // The first match in catalogue order wins, so the same catalogue gives the same wire on every
    // run.
    for (const Model::NodeDescription &source : catalogue) {
        if (!plainType(source.type))
            continue;
        for (const Model::InputDeclaration &output : source.outputs) {
            if (!output.linkedProperty.isEmpty())
                continue;
            for (const Model::NodeDescription &destination : catalogue) {
                if (!plainType(destination.type) || destination.type == source.type)
                    continue;
                for (const Model::InputDeclaration &input : destination.inputs) {
                    if (!input.linkedProperty.isEmpty())
                        continue;
                    // One shared type is enough, but Void does not count: an output accepting only
                    // Void matches nothing, even an input that lists Void as well.
                    for (const Model::TypedValue::Type type : output.acceptedTypes) {
                        if (type != Model::TypedValue::Void
                            && std::find(input.acceptedTypes.begin(), input.acceptedTypes.end(),
                                         type)
                                       != input.acceptedTypes.end())
                            return WireChoice{source.type, output.name, destination.type,
                                              input.name};
                    }
                }
            }
        }
    }
    // The caller checks for this, so a catalogue without a fitting pair fails the test instead of
    // skipping the wire.
    return std::nullopt;
}

} // namespace

class tst_LiveActionBlueprintListModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void publishedBlueprintLoads();
    void editedGraphComesBackPublished();

private:
    // Lives for the whole run; the members below are renewed for each test. The declaration order
    // matters: destruction in reverse gives the same sequence as `cleanup`, with the server last.
    std::unique_ptr<LiveServer> m_server;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<JsonBackendCommunicator> m_communicator;
    std::unique_ptr<ActionsListModel> m_actions;
    std::unique_ptr<ClientContext::Scope> m_context;
};

void tst_LiveActionBlueprintListModel::initTestCase()
{
    // The catalogue and blueprint topics are published per locale.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_server = std::make_unique<LiveServer>();
    // A failure here keeps Qt Test from running the test functions, none of which can work without
    // the server.
    QVERIFY(m_server->start());
}

void tst_LiveActionBlueprintListModel::cleanupTestCase()
{
    m_server.reset();
}

void tst_LiveActionBlueprintListModel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_communicator = std::make_unique<JsonBackendCommunicator>();
    // Built before the connection is opened, so the first publications already find a listener.
    m_actions = std::make_unique<ActionsListModel>(m_communicator.get());
    // The context is given raw pointers; ownership stays with the fixture, which must keep the
    // objects alive as long as the scope.
    ClientContext::Objects objects;
    objects.qmlEngine = m_engine.get();
    objects.communicator = m_communicator.get();
    objects.actionsModel = m_actions.get();
    m_context = std::make_unique<ClientContext::Scope>(objects);
    QVERIFY(m_communicator->init(m_server->address(), QStringLiteral("admin"),
                                 QStringLiteral("rpjda")));
    // The rows and the catalogue are awaited separately, since one being there does not prove the
    // other is. The tests read both without waiting again.
    QTRY_VERIFY_WITH_TIMEOUT(m_actions->rowCount() > 0, LiveServer::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_actions->availableNodes().empty(), LiveServer::WaitMs);
}

void tst_LiveActionBlueprintListModel::cleanup()
{
    // Users go before what they use: the context points at the other three, and the actions list
    // was built on the communicator.
    m_context.reset();
    m_actions.reset();
    m_communicator.reset();
    m_engine.reset();
}

void tst_LiveActionBlueprintListModel::publishedBlueprintLoads()
{
    // A local copy, so the iterator found below stays valid whatever the list model receives
    // later.
    const std::vector<Model::ActionBlueprint> published = m_actions->blueprints();
    const auto standard = std::find_if(published.cbegin(), published.cend(),
                                       [](const Model::ActionBlueprint &blueprint) {
                                           // A blueprint without nodes would let the loop below
                                           // pass without checking anything.
                                           return blueprint.system && !blueprint.nodes.empty();
                                       });
    QVERIFY(standard != published.cend());

    ActionBlueprintListModel graph;
    QAbstractItemModelTester tester(&graph, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // As QML hands it over: the list model's row, keyed by role name.
    graph.setBlueprint(m_actions->getByUid(standard->uid.toString()));

    // Also guards the loop: QCOMPARE returns on a mismatch, so every row is a valid index into
    // `standard->nodes`.
    QCOMPARE(graph.rowCount(), int(standard->nodes.size()));
    QCOMPARE(graph.name(), standard->name);
    QCOMPARE(graph.modified(), false);
    int wires = 0;
    for (int row = 0; row < graph.rowCount(); ++row) {
        const Model::NodeInstance &node = standard->nodes[size_t(row)];
        QCOMPARE(graph.data(graph.index(row), Roles::UidRole).toUuid(), node.uid);
        // Every node of a standard blueprint is of a catalogue type.
        QVERIFY2(!graph.data(graph.index(row), Roles::NameRole).toString().isEmpty(),
                 qPrintable(node.type));
        // A wire is stored on the input it feeds, so counting connected inputs counts wires: a
        // node with three inputs, two of them connected, adds 2.
        for (const Model::NodeInputInstance &input : node.inputs)
            wires += input.isConnected() ? 1 : 0;
    }
    QCOMPARE(graph.connections()->rowCount(), wires);
    // The exported graph must be readable by the same parser and lose no node on the way.
    QCOMPARE(Model::ActionBlueprint::fromVariant(graph.blueprint()).nodes.size(),
             standard->nodes.size());
}

// Takes a new blueprint through the whole round trip: add, edit, save, publication, reload.
void tst_LiveActionBlueprintListModel::editedGraphComesBackPublished()
{
    const std::optional<WireChoice> choice = chooseWire(m_actions->availableNodes());
    QVERIFY(choice);

    m_engine->evaluate(QStringLiteral("var received = [];"));
    m_actions->add(m_engine->evaluate(QStringLiteral("(function(uids) { received = uids; })")));
    // The wait runs the event loop, without which neither the server's answer nor the callback
    // would be handled.
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->evaluate(QStringLiteral("received.length")).toInt(), 1,
                              LiveServer::WaitMs);
    const QString uid = m_engine->evaluate(QStringLiteral("received[0]")).toString();
    // The reported uid alone is not enough: `getByUid` below needs the blueprint's row, so that is
    // awaited as well.
    QTRY_VERIFY_WITH_TIMEOUT(m_actions->getIndexByUid(uid) >= 0, LiveServer::WaitMs);

    ActionBlueprintListModel graph;
    QAbstractItemModelTester tester(&graph, QAbstractItemModelTester::FailureReportingMode::QtTest);
    graph.setBlueprint(m_actions->getByUid(uid));
    // New nodes are appended, so this count is the row of the first one and `first + 1` the row of
    // the second; in an empty graph, 0 and 1.
    const int first = graph.rowCount();
    graph.addNode(choice->sourceType, 48, 48);
    graph.addNode(choice->destinationType, 432, 48);
    // Differs from the 48, 48 it was added at, so the saved position can only come from the move.
    graph.setNodePosition(first, 96, 208);
    graph.makeConnection(first, choice->output, first + 1, choice->input);
    QVERIFY(graph.modified());
    // The uids are taken before saving, because they identify the nodes in the server's copy
    // without relying on row order.
    const QUuid source = graph.data(graph.index(first), Roles::UidRole).toUuid();
    const QUuid destination = graph.data(graph.index(first + 1), Roles::UidRole).toUuid();

    m_actions->change(graph.blueprint(), {});

    // Looks the blueprint up anew at each call, so polling it sees every later publication.
    const auto saved = [this, &uid]() -> std::optional<Model::ActionBlueprint> {
        for (const Model::ActionBlueprint &blueprint : m_actions->blueprints()) {
            if (blueprint.uid == QUuid::fromString(uid))
                return blueprint;
        }
        return std::nullopt;
    };
    // The blueprint itself has been listed since `add`; only the new node shows that the edited
    // version has come back.
    QTRY_VERIFY_WITH_TIMEOUT(saved() && saved()->findNodeCopy(destination).has_value(),
                             LiveServer::WaitMs);
    const Model::ActionBlueprint back = *saved();
    const Model::NodeInstance moved = *back.findNodeCopy(source);
    QCOMPARE(moved.x, 96.0);
    QCOMPARE(moved.y, 208.0);
    // The wire is looked up at its receiving end, where the input names the source node and that
    // node's output.
    const std::optional<Model::NodeInputInstance> input
            = back.nodeInput(destination, choice->input);
    QVERIFY(input);
    QCOMPARE(input->connectionNode, source);
    QCOMPARE(input->connectionProperty, choice->output);

    // Loaded again, the saved graph shows the wire.
    graph.setBlueprint(m_actions->getByUid(uid));
    QCOMPARE(graph.connections()->rowCount(), 1);
    // Was true after the edits; loading a blueprint must clear it.
    QCOMPARE(graph.modified(), false);

    // The server is shared by the tests of the run, so the added blueprint is taken out again.
    m_actions->remove(uid);
}

TARVIK_GUI_APP_TEST_MAIN(tst_LiveActionBlueprintListModel)

#include "tst_liveactionblueprintlistmodel.moc"
