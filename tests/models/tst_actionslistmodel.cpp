// The blueprint list and node catalogue fed through the in-process communicator: rows merged
// by uid from each published list, the node palette and its categories, the edits as the
// requests they send, the clipboard copy and paste on the offscreen platform's clipboard, the
// node help, the readable type names in both catalogues and the Typst reference of a small
// catalogue against its golden text.
#include "fakecommunicator.h"
#include "modelnotifications.h"
#include "nodecataloguefixture.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapinodedescription.h"
#include "models/actionslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTranslator>

#include <memory>

using Roles = ActionsListModel::Roles;
using Type = Model::TypedValue::Type;
using namespace CatalogueFixture;

namespace {

// Node uids derive from the blueprint number, so a test can name a node without looking it up:
// blueprint 2 with two node types gets nodes 2001 and 2002, in the order of nodeTypes. Blueprints
// with fewer than 1000 nodes therefore never share a node uid, as long as their numbers differ.
Model::ActionBlueprint blueprint(const QString &name, quint32 number, bool system = false,
                                 const QStringList &nodeTypes = {})
{
    Model::ActionBlueprint result(name, numberedUid(number));
    result.system = system;
    for (int i = 0; i < nodeTypes.size(); ++i)
        result.addNode(nodeTypes[i], numberedUid(1000 * number + quint32(i) + 1));
    return result;
}

// The uid text carries its braces, so the result reads "nested_action/{...}". A node of this type
// runs the blueprint with that number, and the copy tests rely on it to create dependencies.
QString nestedType(quint32 number)
{
    return QStringLiteral("nested_action/") + uidText(number);
}

} // namespace

// Qt Test runs the private slots as tests. init() and cleanup() surround each data row, so every
// row starts with a new engine, communicator and model and an empty clipboard. The tests feed
// lists in through the publish helpers and read what the model sent through m_comm->take() and
// sent(). With Q_OBJECT inside a .cpp file, the .moc include on the last line is required.
class tst_ActionsListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsAndRoles();
    void dataOutsideTheRows();
    void merge_data();
    void merge();
    void catalogue_data();
    void catalogue();
    void paletteBlueprint();
    void connectedFollowsTheCommunicator();

    void add_data();
    void add();
    void change_data();
    void change();
    void remove_data();
    void remove();
    void serverAnswer_data();
    void serverAnswer();
    void answerAfterTheModelIsGone();

    void copyFormat();
    void copyDependencies_data();
    void copyDependencies();
    void copyOfUnknownBlueprint_data();
    void copyOfUnknownBlueprint();
    void paste_data();
    void paste();
    void pasteCopiedBlueprint();
    void uniqueNameBounds_data();
    void uniqueNameBounds();

    void help();
    void helpOfUnknownType();
    void finalDot_data();
    void finalDot();
    void readableType_data();
    void readableType();
    void documentation();
    void documentationOfEmptyCatalogue();

private:
    // Blueprints pass through the JSON API conversion before they are published, so the model
    // receives them as entities and not as the structs the test built. Tests read the rows
    // directly after this call, which works only while delivery is synchronous.
    void publishBlueprints(const std::vector<Model::ActionBlueprint> &blueprints)
    {
        std::vector<JsonAPI::Entity> entities;
        for (const Model::ActionBlueprint &item : blueprints)
            entities.push_back(JsonAPI::Entity::fromVariant(JsonAPI::ActionBlueprint::toVariant(
                    item, JsonBackendCommunicator::clientVersion())));
        m_comm->publish("blueprints/ru_RU", entities);
    }
    // Uids are numbered from 500 up, so equal or empty names still make separate rows and the
    // small numbers that tests use for their own blueprints stay free. The longest list used here,
    // 999 names, takes the numbers 500 to 1498.
    void publishNames(const QStringList &names)
    {
        std::vector<Model::ActionBlueprint> blueprints;
        for (int i = 0; i < names.size(); ++i)
            blueprints.push_back(blueprint(names[i], 500 + quint32(i)));
        publishBlueprints(blueprints);
    }
    void publishNodes(const std::vector<Model::NodeDescription> &nodes)
    {
        std::vector<JsonAPI::Entity> entities;
        for (const Model::NodeDescription &node : nodes)
            entities.push_back(
                    JsonAPI::Entity::fromVariant(JsonAPI::NodeDescription::toVariant(node)));
        m_comm->publish("action_nodes/ru_RU", entities);
    }
    // Decodes the entities of a request back into blueprints, so a comparison sees just what
    // survived the conversion. Dependencies of a pasted blueprint are not part of this result; the
    // paste tests decode with JsonAPI::BlueprintWithDependencies instead.
    static std::vector<Model::ActionBlueprint> sent(const FakeCommunicator::Request &request)
    {
        std::vector<Model::ActionBlueprint> result;
        for (const JsonAPI::Entity &entity : request.document.data)
            result.push_back(JsonAPI::ActionBlueprint::fromVariant(entity));
        return result;
    }
    QVariant role(int row, int role) const { return m_model->data(m_model->index(row, 0), role); }
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < m_model->rowCount(); ++row)
            names << role(row, Roles::NameRole).toString();
        return names;
    }
    // Each call starts a new received array, so an empty received() afterwards means that no
    // callback has run since. The function stores its argument as JSON text: a call with one uid
    // leaves the single string ["{...}"]. It finds the array by its global name, so a late call of
    // an older callback would be recorded in the new array too.
    QJSValue recordingCallback()
    {
        m_engine->evaluate("var received = [];");
        return m_engine->evaluate("(function(uids) { received.push(JSON.stringify(uids)); })");
    }
    // One string per callback call, in call order, so comparing the whole list also checks how
    // often the callback ran.
    QStringList received() { return m_engine->evaluate("received").toVariant().toStringList(); }
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }
    static void setClipboardText(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
    }

    // Declared in the order init() creates them, each one after the objects it points to: the
    // context holds the engine, the model holds the communicator and a reference to the clock, and
    // the tester watches the model. Members are destroyed in reverse, so keep this order when
    // adding one.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<ActionsListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// The order matters: the context scope takes the engine's address, and the model is built on a
// communicator that is already logged in.
void tst_ActionsListModel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{nullptr, m_engine.get(), nullptr});
    // A fixed time with a non-zero millisecond part. uniqueNameBounds() expects exactly this value
    // in a name, as 2024-03-01 12:00:30.250.
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 30, 250)));
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    // Drops whatever the login sent. It happens before the model exists, so a request made while
    // the model is being built would still show up in the tests that expect no request at all.
    m_comm->requests.clear();
    m_model = std::make_unique<ActionsListModel>(m_comm.get(), nullptr, *m_clock);
    m_comm->publish("settings", {});
    // Checks the model's signals and indexes against the item model contract during all later
    // changes. In QtTest mode a violation fails the running test, even one that has no comparison
    // for it.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The clipboard belongs to the application and outlives a test, so text left by the previous
    // one has to go.
    setClipboardText(QString());
}

// Releases in the reverse order of init(), so no object is left pointing at one that is gone. Qt
// Test calls this after a failed test as well, and a pointer that a test has already reset is
// simply left null.
void tst_ActionsListModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_comm.reset();
    m_clock.reset();
    m_context.reset();
    m_engine.reset();
}

// ---------------------------------------------------------------------------------------
// Rows

void tst_ActionsListModel::rowsAndRoles()
{
    // One blueprint that fills every role: a system flag, two nodes, and one exposed property with
    // a value, limits and a slider.
    Model::ActionBlueprint power = blueprint("X", 1, true, {"type/integer", "output"});
    // The reference points into the property vector of node 0 and would dangle if another property
    // were appended there. The "hidden" property below goes to node 1, a different vector.
    Model::NodePropertyInstance &value = power.nodes[0].properties.emplace_back("value");
    value.value = Model::TypedValue::fromInteger(40);
    value.valueLimits = Model::ValueLimits::fromIntegerLimits(0, 100);
    value.exposed = true;
    value.globalName = "power";
    value.control = Model::PropertyManualControl::ControlSlider;
    // It has a global name but is not exposed. Its absence from the parameters shows that the flag
    // decides and not the name.
    power.nodes[1].properties.emplace_back("hidden").globalName = "hidden";
    // Two blueprints share the name "X" and differ in uid and system flag. Both must get a row,
    // since rows are told apart by uid.
    publishBlueprints({power, blueprint("X", 2), blueprint("Alpha", 3)});

    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(role(0, Roles::UidRole).toString(), uidText(1));
    QVERIFY(role(0, Roles::UidRole).toString().startsWith(u'{'));
    QCOMPARE(role(0, Roles::NameRole).toString(), "X");
    QCOMPARE(role(0, Roles::SystemRole), QVariant(true));
    QCOMPARE(role(1, Roles::SystemRole), QVariant(false));
    // The sort key is "0" for a system blueprint or "1" for any other, followed by the name. A
    // plain text sort thus puts the system "X" ahead of "Alpha": "0X" comes before "1Alpha".
    QCOMPARE(role(0, Roles::SortRole).toString(), "0X");
    QCOMPARE(role(1, Roles::SortRole).toString(), "1X");
    QCOMPARE(role(2, Roles::SortRole).toString(), "1Alpha");

    const QVariantList nodes = role(0, Roles::NodesRole).toList();
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes[0].toMap().value("uid").toString(), power.nodes[0].uid.toString());
    QCOMPARE(nodes[1].toMap().value("type").toString(), "output");
    QCOMPARE(role(2, Roles::NodesRole).toList(), QVariantList());

    // Only the exposed property, by its global name.
    const QVariantList parameters = role(0, Roles::ParametersRole).toList();
    QCOMPARE(parameters.size(), 1);
    const QVariantMap parameter = parameters[0].toMap();
    QCOMPARE(parameter.value("property").toString(), "power");
    QCOMPARE(Model::TypedValue::fromVariant(parameter.value("value")),
             Model::TypedValue::fromInteger(40));
    // Comparing the whole map also catches a missing or an additional key, which the single
    // lookups above would let through.
    QCOMPARE(parameter, Model::ExposedPropertyValue("power", Model::TypedValue::fromInteger(40),
                                                    Model::PropertyManualControl::ControlSlider)
                                .toVariant()
                                .toMap());
    QCOMPARE(role(1, Roles::ParametersRole).toList(), QVariantList());

    // As QML reads a row.
    QCOMPARE(m_model->getIndexByUid(uidText(3)), 2);
    // The keys of this map are the role names, so "sort" here has to match the entry of
    // roleNames() checked next.
    QCOMPARE(m_model->getByUid(uidText(2)).value("sort").toString(), "1X");
    QCOMPARE(m_model->roleNames().value(Roles::SortRole), "sort");
    // The numbers are part of what merge() compares: its expected notifications spell the name
    // role as 258 and the sort role as 262. Qt::UserRole is 256, so the model's own roles start
    // one above it.
    QCOMPARE(int(Roles::UidRole), 257);
    QCOMPARE(int(Roles::SortRole), 262);

    // The list property is the published list, in its order.
    const auto blueprints
            = m_model->property("blueprints").value<std::vector<Model::ActionBlueprint>>();
    QCOMPARE(blueprints.size(), std::size_t(3));
    QCOMPARE(blueprints[2].name, "Alpha");
}

void tst_ActionsListModel::dataOutsideTheRows()
{
    publishBlueprints({blueprint("A", 1)});
    QVERIFY(!m_model->data(m_model->index(1, 0), Roles::NameRole).isValid());
    QVERIFY(!m_model->data(QModelIndex(), Roles::NameRole).isValid());
    // The model answers its own roles only, so a view that relies on the display role gets
    // nothing.
    QVERIFY(!role(0, Qt::DisplayRole).isValid());
    // SortRole is the highest role, so one above it is the first number without a meaning.
    QVERIFY(!role(0, Roles::SortRole + 1).isValid());
}

void tst_ActionsListModel::merge_data()
{
    // Each inner list is one publication, given as blueprint numbers in list order. The rows
    // column holds the numbers the model must show at the end, top to bottom, and
    // lastNotifications covers the last publication alone. A notification reads as kind, first row
    // and row count, so "insert 0 3" is three rows from row 0.
    QTest::addColumn<QList<QList<int>>>("publications");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("lastNotifications");

    // Each publication renames its blueprints: a kept row is told of its name and sort key,
    // the roles that changed, and of no other.
    const QString all = "[258,262]";
    QTest::addRow("first list") << QList<QList<int>>{{1, 2, 3}} << QList<int>{1, 2, 3}
                                << QStringList{"insert 0 3"};
    // The second list puts 3 first, yet row 0 still shows blueprint 1. Nothing is moved; the three
    // rows only report new contents, in one signal for the whole range.
    QTest::addRow("same blueprints in another order keep their rows")
            << QList<QList<int>>{{1, 2, 3}, {3, 1, 2}} << QList<int>{1, 2, 3}
            << QStringList{"change 0 3 " + all};
    // Rows 1 and 2 stay in front. Of the list 4, 2, 1, 3 the numbers 4 and 3 are new and are
    // appended in that order, giving 1, 2, 4, 3. The kept rows report their change before the
    // insertion.
    QTest::addRow("new ones appended in list order")
            << QList<QList<int>>{{1, 2}, {4, 2, 1, 3}} << QList<int>{1, 2, 4, 3}
            << QStringList{"change 0 2 " + all, "insert 2 2"};
    // Blueprints 2 and 3 sit in rows 1 and 2 and leave in one signal. The change that follows
    // counts rows after the removal, so it covers rows 0 and 1, now blueprints 1 and 4.
    QTest::addRow("vanished ones removed")
            << QList<QList<int>>{{1, 2, 3, 4}, {4, 1}} << QList<int>{1, 4}
            << QStringList{"remove 1 2", "change 0 2 " + all};
    QTest::addRow("an empty list removes every row")
            << QList<QList<int>>{{1, 2}, {}} << QList<int>{} << QStringList{"remove 0 2"};
    // The braces make a list that holds one empty list, so there is still one publication. No row
    // signal is expected, but merge() does expect one blueprintsChanged.
    QTest::addRow("an empty list on no rows")
            << QList<QList<int>>{{}} << QList<int>{} << QStringList{};
}

void tst_ActionsListModel::merge()
{
    QFETCH(QList<QList<int>>, publications);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, lastNotifications);

    QSignalSpy changed(m_model.get(), &ActionsListModel::blueprintsChanged);
    // Filled inside the loop and read after it, so every data row needs at least one publication,
    // even an empty one.
    std::unique_ptr<ModelNotifications> notifications;
    for (const QList<int> &numbers : publications) {
        // A new recorder for each publication, so the lines compared at the end belong to the last
        // one.
        notifications = std::make_unique<ModelNotifications>(m_model.get());
        std::vector<Model::ActionBlueprint> blueprints;
        // The spy's count serves as the version in the name: "B1 v0" in the first publication, "B1
        // v1" in the second. The names therefore differ between publications, and kept rows have a
        // change to report. This depends on exactly one blueprintsChanged per publication.
        for (int number : numbers)
            blueprints.push_back(blueprint(
                    QStringLiteral("B%1 v%2").arg(number).arg(changed.size()), quint32(number)));
        publishBlueprints(blueprints);
    }
    // Emitted after every publication, whether anything changed or not.
    QCOMPARE(changed.size(), publications.size());
    QCOMPARE(notifications->lines, lastNotifications);
    QList<int> actual;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QUuid uid = QUuid::fromString(role(row, Roles::UidRole).toString());
        // Undoes numberedUid(): the blueprint number sits in the first field of the uid, on top of
        // a fixed offset.
        actual << int(uid.data1 - 0xab000000u);
        // The rows hold the last list's records.
        QVERIFY(role(row, Roles::NameRole)
                        .toString()
                        .endsWith(QStringLiteral(" v%1").arg(publications.size() - 1)));
    }
    QCOMPARE(actual, rows);
}

void tst_ActionsListModel::catalogue_data()
{
    // One category per published node, against the distinct categories the model must offer.
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("first appearance order")
            << QStringList{"A", "B", "A", "C"} << QStringList{"A", "B", "C"};
    QTest::addRow("case-sensitive") << QStringList{"a", "A", "a"} << QStringList{"a", "A"};
    // A node without a category is not dropped: the empty text is listed like any other category,
    // at the place where it first appears.
    QTest::addRow("empty category kept") << QStringList{"", "A", ""} << QStringList{"", "A"};
    QTest::addRow("empty catalogue") << QStringList{} << QStringList{};
}

void tst_ActionsListModel::catalogue()
{
    QFETCH(QStringList, categories);
    QFETCH(QStringList, expected);

    std::vector<Model::NodeDescription> nodes;
    // The types t/0, t/1 and so on are distinct, so the comparison at the end can check the order
    // of the nodes although they share one display name.
    for (int i = 0; i < categories.size(); ++i)
        nodes.push_back(nodeType(QStringLiteral("t/%1").arg(i), "T", categories[i], "Help."));
    QSignalSpy changed(m_model.get(), &ActionsListModel::availableNodesChanged);
    publishNodes(nodes);
    // Holds for the empty catalogue too: the signal comes once although the list was empty before.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].value<std::vector<Model::NodeDescription>>().size(), nodes.size());
    QCOMPARE(m_model->property("availableNodesCategories").toStringList(), expected);
    const auto available
            = m_model->property("availableNodes").value<std::vector<Model::NodeDescription>>();
    QCOMPARE(available.size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i)
        QCOMPARE(available[i].type, nodes[i].type);
}

void tst_ActionsListModel::paletteBlueprint()
{
    // Readable before any catalogue has arrived: the palette then has its name and a null uid but
    // no nodes.
    QVariantMap empty = m_model->property("availableNodesBlueprint").toMap();
    QCOMPARE(empty.value("name").toString(), "All nodes");
    QCOMPARE(QUuid::fromString(empty.value("uid").toString()), QUuid());
    QCOMPARE(empty.value("nodes").toList(), QVariantList());

    // None of these types has a help text. The palette shows them all the same, whereas the Typst
    // reference leaves such types out.
    publishNodes({nodeType("a/x", "X", "A", ""), nodeType("b/y", "Y", "B", ""),
                  nodeType("a/z", "Z", "A", "")});
    const QVariantList first
            = m_model->property("availableNodesBlueprint").toMap().value("nodes").toList();
    // Read a second time without a publication in between, to compare the node uids of two reads
    // of the same catalogue.
    const QVariantList second
            = m_model->property("availableNodesBlueprint").toMap().value("nodes").toList();
    QCOMPARE(first.size(), 3);
    QCOMPARE(second.size(), 3);
    QSet<QUuid> uids;
    for (int i = 0; i < 3; ++i) {
        // Catalogue order and not grouped by category: b/y of category B stays between the two
        // nodes of category A.
        QCOMPARE(first[i].toMap().value("type").toString(), QStringList({"a/x", "b/y", "a/z"})[i]);
        QCOMPARE(second[i].toMap().value("type"), first[i].toMap().value("type"));
        uids << QUuid::fromString(first[i].toMap().value("uid").toString())
             << QUuid::fromString(second[i].toMap().value("uid").toString());
    }
    // Fresh uids on each read, none null.
    QCOMPARE(uids.size(), 6);
    QVERIFY(!uids.contains(QUuid()));
}

// ---------------------------------------------------------------------------------------
// Edits

void tst_ActionsListModel::add_data()
{
    // The source text of the name is Russian; the English one appears only with the translation
    // loaded.
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("name");
    QTest::addRow("source") << false << "Новое действие";
    QTest::addRow("english") << true << "New action";
}

void tst_ActionsListModel::add()
{
    QFETCH(bool, english);
    QFETCH(QString, name);

    QTranslator translator;
    // The translation has to be installed while add() runs, because the name is chosen during that
    // call and travels in the request. It is removed again before the comparisons, since a failing
    // one returns from the test at once.
    if (english) {
        QVERIFY(translator.load(u":/i18n/tarvik_models_en.qm"_qs));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    // An existing blueprint of that name does not change it.
    publishNames({name});
    m_model->add(recordingCallback());
    if (english)
        QCoreApplication::removeTranslator(&translator);

    const FakeCommunicator::Request request = m_comm->take("blueprints");
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    const std::vector<Model::ActionBlueprint> blueprints = sent(request);
    QCOMPARE(blueprints.size(), std::size_t(1));
    QCOMPARE(blueprints[0].name, name);
    // change() posts as well, and there the blueprint keeps its uid. The null uid is what marks a
    // new blueprint; the real one comes back in the reply.
    QCOMPARE(blueprints[0].uid, QUuid());
    QCOMPARE(blueprints[0].system, false);
    QVERIFY(blueprints[0].nodes.empty());

    // At once, before a publication brings the row; a refused add calls nothing.
    m_comm->replyUids(request, {numberedUid(90)});
    // The callback ran once, with an array of one uid. The row count of 1 below is still the
    // blueprint published at the start.
    QCOMPARE(received(), QStringList{"[\"" + uidText(90) + "\"]"});
    QCOMPARE(m_model->rowCount(), 1);
    m_model->add(recordingCallback());
    m_comm->replyErrors(m_comm->take("blueprints"), {{"refused", "Refused", ""}});
    QCOMPARE(received(), QStringList());
    // An unanswered request is silent for add() as well as a refused one. change() and remove()
    // behave differently and hand their callback a text in both cases, as serverAnswer() checks.
    m_model->add(recordingCallback());
    m_comm->expire();
    QCOMPARE(received(), QStringList());
}

void tst_ActionsListModel::change_data()
{
    QTest::addColumn<int>("nodeCount");
    QTest::addColumn<QVariantList>("sortOrder");
    QTest::addColumn<QList<int>>("order"); // node numbers 1 to 4 are A to D

    // Builds a sort order entry for a node of blueprint 1, whose nodes have the uids 1001, 1002
    // and so on: entry(3) names node 1003, which is C.
    const auto entry = [](int node) {
        return QVariant(QVariantMap{{"uid", numberedUid(1000 + quint32(node)).toString()}});
    };
    // Nodes 2 and 4 are not listed, so they come first in their old order. The listed 3 and 1
    // follow in the order of the list, giving 2, 4, 3, 1.
    QTest::addRow("listed nodes last, in the listed order")
            << 4 << QVariantList{entry(3), entry(1)} << QList<int>{2, 4, 3, 1};
    QTest::addRow("empty sort order") << 4 << QVariantList{} << QList<int>{1, 2, 3, 4};
    QTest::addRow("no nodes") << 0 << QVariantList{entry(1)} << QList<int>{};
    // Node 1 is listed first and third. The later place counts, so it ends up behind node 2 and
    // appears once: 3, 4, 2, 1.
    QTest::addRow("listed twice keeps the last place")
            << 4 << QVariantList{entry(1), entry(2), entry(1)} << QList<int>{3, 4, 2, 1};
    // Uids are compared as values and not as text, so an entry finds its node whatever the
    // notation.
    QTest::addRow("uid without braces")
            << 4
            << QVariantList{QVariantMap{{"uid", numberedUid(1002).toString(QUuid::WithoutBraces)}}}
            << QList<int>{1, 3, 4, 2};
    // A value that is no map, a text that is no uid, a map without the "uid" key, and a uid that
    // none of the four nodes has, 1009. Each is passed over and the order stays as it was.
    QTest::addRow("entries that name no node")
            << 4
            << QVariantList{QVariant("not a map"), QVariantMap{{"uid", "junk"}},
                            QVariantMap{{"other", uidText(1001)}}, entry(9)}
            << QList<int>{1, 2, 3, 4};
}

void tst_ActionsListModel::change()
{
    QFETCH(int, nodeCount);
    QFETCH(QVariantList, sortOrder);
    QFETCH(QList<int>, order);

    QStringList types;
    for (int i = 0; i < nodeCount; ++i)
        types << QStringLiteral("type/%1").arg(i + 1);
    Model::ActionBlueprint edited = blueprint("Edited", 1, false, types);
    // A mark on node A. It must travel with the node, which shows that the sorting moves complete
    // nodes and not just their uids.
    if (nodeCount > 0)
        edited.nodes[0].x = 12.5;
    m_model->change(edited.toVariant(), sortOrder);

    const FakeCommunicator::Request request = m_comm->take("blueprints");
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    const std::vector<Model::ActionBlueprint> blueprints = sent(request);
    QCOMPARE(blueprints.size(), std::size_t(1));
    QCOMPARE(blueprints[0].uid, numberedUid(1));
    QCOMPARE(blueprints[0].name, "Edited");
    QList<int> actual;
    for (const Model::NodeInstance &node : blueprints[0].nodes) {
        // Turns a node uid back into its number within blueprint 1: 1003 becomes 3. The type
        // "type/3" must then belong to the same node.
        actual << int(node.uid.data1 - 0xab000000u - 1000);
        QCOMPARE(node.type, QStringLiteral("type/%1").arg(actual.last()));
        QCOMPARE(node.x, actual.last() == 1 ? 12.5 : 0.0);
    }
    QCOMPARE(actual, order);
    // Nothing changes before the server publishes.
    QCOMPARE(m_model->rowCount(), 0);
}

void tst_ActionsListModel::remove_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUuid>("uid");
    QTest::addRow("braced") << uidText(4) << numberedUid(4);
    // The text becomes a null uid, and the request goes out with it all the same.
    QTest::addRow("not a uid") << "junk" << QUuid();
}

void tst_ActionsListModel::remove()
{
    QFETCH(QString, text);
    QFETCH(QUuid, uid);

    // A system blueprint on purpose: the model does not hold its removal back, and the request
    // goes out as for any other.
    publishBlueprints({blueprint("System", 4, true)});
    m_model->remove(text);
    const FakeCommunicator::Request request = m_comm->take("blueprints");
    QCOMPARE(request.document.method, JsonAPI::Request::Delete);
    const std::vector<Model::ActionBlueprint> blueprints = sent(request);
    QCOMPARE(blueprints.size(), std::size_t(1));
    QCOMPARE(blueprints[0].uid, uid);
    // A removal names the blueprint by uid alone; the name stays empty although the model knows
    // it.
    QCOMPARE(blueprints[0].name, QString());
    // The row remains until a publication without the blueprint arrives.
    QCOMPARE(m_model->rowCount(), 1);
}

// What change and remove hand their callback: the server's messages, or nothing for a done
// request, once; a request without an answer in time says so.
void tst_ActionsListModel::serverAnswer_data()
{
    QTest::addColumn<bool>("removal");
    QTest::addColumn<int>("answer"); // 0 done, 1 errors, 2 no answer
    QTest::addColumn<QString>("text");

    // Both operations share the three answers, which makes six rows with the same expected texts
    // for change and remove.
    for (const bool removal : {false, true}) {
        const char *operation = removal ? "remove" : "change";
        QTest::addRow("%s done", operation) << removal << 0 << QString();
        // Two errors arrive in one reply and reach the callback as one text, joined by a line
        // break.
        QTest::addRow("%s refused", operation)
                << removal << 1 << QStringLiteral("Недостаточно прав\nforbidden_item");
        QTest::addRow("%s unanswered", operation)
                << removal << 2 << QStringLiteral("Сервер не ответил");
    }
}

void tst_ActionsListModel::serverAnswer()
{
    QFETCH(bool, removal);
    QFETCH(int, answer);
    QFETCH(QString, text);

    m_engine->evaluate("var answers = [];");
    const QJSValue callback
            = m_engine->evaluate("(function(message) { answers.push(message); })");
    if (removal)
        m_model->remove(uidText(1), callback);
    else
        m_model->change(blueprint("Edited", 1).toVariant(), {}, callback);
    const FakeCommunicator::Request request = m_comm->take("blueprints");
    // The request is on its way but unanswered, so the callback must not have run yet.
    QCOMPARE(m_engine->evaluate("answers.length").toInt(), 0);

    switch (answer) {
    case 0:
        // A reply without uids still counts as done, and the callback gets an empty text.
        m_comm->replyUids(request, {});
        break;
    case 1:
        // The second error has no message: its code stands in.
        m_comm->replyErrors(request, {{"access_denied", "Недостаточно прав", QString()},
                                      {"forbidden_item", QString(), uidText(1)}});
        break;
    default:
        m_comm->expire();
        break;
    }
    // Compares the complete array as JSON, so a second call or an argument that is not a string
    // would show up. A finished request gives [""], which differs from [] for a callback that
    // never ran.
    QCOMPARE(m_engine->evaluate("JSON.stringify(answers)").toString(),
             QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)));
}

void tst_ActionsListModel::answerAfterTheModelIsGone()
{
    m_engine->evaluate("var answers = [];");
    m_model->remove(uidText(1), m_engine->evaluate("(function(m) { answers.push(m); })"));
    // Held by the test, so that it can still be answered once the model is gone. The reply must
    // then neither run the callback nor reach the destroyed model; the communicator and the engine
    // are still alive at that point.
    const FakeCommunicator::Request request = m_comm->take("blueprints");
    m_tester.reset();
    m_model.reset();
    m_comm->replyErrors(request, {{"access_denied", "Недостаточно прав", QString()}});
    QCOMPARE(m_engine->evaluate("answers.length").toInt(), 0);
}

// ---------------------------------------------------------------------------------------
// Clipboard

void tst_ActionsListModel::copyFormat()
{
    // Two nodes run one nested blueprint.
    const Model::ActionBlueprint dimmer = blueprint("Dimmer", 2, false, {"type/integer"});
    // "Dimmer" is run by two nodes but must be listed once among the dependencies. "Other" is
    // published as well and run by no node here, so it must not appear.
    const Model::ActionBlueprint lights
            = blueprint("Lights", 1, false, {nestedType(2), nestedType(2), "output"});
    publishBlueprints({lights, dimmer, blueprint("Other", 3)});
    m_model->copyToClipboard(uidText(1));

    const QString text = clipboardText();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    const QVariantMap object = document.object().toVariantMap();
    // addFromClipboard() recognises a blueprint by the start of this text, "TarvikDured blueprint
    // data". The version after it has to follow the application's version.
    QCOMPARE(object.value("meta_info").toString(), "TarvikDured blueprint data, version 5.8.0");
    QCOMPARE(object.value("name").toString(), "Lights");
    QCOMPARE(object.value("uid").toString(), uidText(1));
    QCOMPARE(object.value("system"), QVariant(false));
    QCOMPARE(object.value("nodes").toList().size(), 3);
    const QVariantList dependencies = object.value("dependencies").toList();
    QCOMPARE(dependencies.size(), 1);
    // A dependency is written as a complete blueprint, nodes included, and not as a mere
    // reference.
    QCOMPARE(dependencies[0].toMap(), dimmer.toVariant().toMap());

    // One member per line, indented by four spaces a level, keys in ascending order.
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.first(), "{");
    QStringList topKeys;
    // Exactly four spaces before the quote, so it matches the members of the outermost object.
    // Members further in have eight or more and fail at the fifth character.
    const QRegularExpression topMember(QStringLiteral("^    \"([^\"]+)\": "));
    for (const QString &line : lines) {
        // The blanks in front of the text, taken as the difference in length to the trimmed line.
        const QString indent = line.left(line.size() - line.trimmed().size());
        if (!line.trimmed().isEmpty())
            QVERIFY2(indent.size() % 4 == 0 && !indent.contains(u'\t'), qPrintable(line));
        const QRegularExpressionMatch match = topMember.match(line);
        if (match.hasMatch())
            topKeys << match.captured(1);
    }
    QCOMPARE(topKeys, (QStringList{"dependencies", "meta_info", "name", "nodes", "system", "uid"}));
    // Twelve spaces are three levels: the "nodes" member at four, the node object at eight and its
    // own members at twelve.
    QVERIFY(text.contains(QStringLiteral("\n            \"type\": \"output\",\n")));
    // Keys of nested objects are sorted as well.
    const QString node = text.mid(text.indexOf(QStringLiteral("\"inputs\"")));
    QVERIFY(node.indexOf(QStringLiteral("\"inputs\""))
            < node.indexOf(QStringLiteral("\"outputs\"")));
    QVERIFY(node.indexOf(QStringLiteral("\"outputs\"")) < node.indexOf(QStringLiteral("\"type\"")));
}

void tst_ActionsListModel::copyDependencies_data()
{
    QTest::addColumn<QList<int>>("nested"); // blueprints that blueprint 1 runs
    QTest::addColumn<QList<int>>("dependencies");

    // Blueprints 2 and 3 exist; 3 runs 4, which exists too; 9 does not exist.
    QTest::addRow("two nodes, one blueprint") << QList<int>{2, 2} << QList<int>{2};
    // The nodes run 3 before 2, but the expectation is in ascending order: the test sorts what it
    // finds, so the order of the dependencies is left open.
    QTest::addRow("two blueprints") << QList<int>{3, 2} << QList<int>{2, 3};
    // A nested blueprint that the model does not have is skipped, and the rest is still copied.
    QTest::addRow("unknown blueprint left out") << QList<int>{9, 2} << QList<int>{2};
    // Blueprint 3 itself runs 4, which is published too. Only what the copied blueprint runs
    // directly is taken along, so 4 is missing.
    QTest::addRow("one level only") << QList<int>{3} << QList<int>{3};
    QTest::addRow("no nested nodes") << QList<int>{} << QList<int>{};
}

void tst_ActionsListModel::copyDependencies()
{
    QFETCH(QList<int>, nested);
    QFETCH(QList<int>, dependencies);

    // Starts with an ordinary node, so even the row without nested blueprints copies something
    // that is not a nesting.
    QStringList types{"input"};
    for (int number : nested)
        types << nestedType(quint32(number));
    // A null uid after the prefix names nothing, and a prefix in other case is no nesting.
    types << QStringLiteral("nested_action/junk") << QStringLiteral("Nested_action/") + uidText(2);
    publishBlueprints({blueprint("Main", 1, false, types), blueprint("Two", 2),
                       blueprint("Three", 3, false, {nestedType(4)}), blueprint("Four", 4)});
    m_model->copyToClipboard(uidText(1));

    const QVariantMap object
            = QJsonDocument::fromJson(clipboardText().toUtf8()).object().toVariantMap();
    // An absent key would also read as an empty list further down and would pass for the row
    // without nested nodes. These two checks require the key to be there with a list as its value.
    QVERIFY(object.contains("dependencies"));
    QCOMPARE(object.value("dependencies").typeId(), QMetaType::QVariantList);
    QList<int> actual;
    for (const QVariant &dependency : object.value("dependencies").toList())
        actual << int(QUuid::fromString(dependency.toMap().value("uid").toString()).data1
                      - 0xab000000u);
    std::sort(actual.begin(), actual.end());
    QCOMPARE(actual, dependencies);
}

void tst_ActionsListModel::copyOfUnknownBlueprint_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addRow("no such blueprint") << uidText(9);
    // Neither this text nor the empty one gives a valid uid, and no published blueprint has a null
    // one, so the lookup finds nothing.
    QTest::addRow("not a uid") << "junk";
    QTest::addRow("empty") << "";
}

void tst_ActionsListModel::copyOfUnknownBlueprint()
{
    QFETCH(QString, uid);
    publishBlueprints({blueprint("A", 1)});
    // Known text to start from: a copy that finds no blueprint must leave the clipboard as it is
    // and not empty it.
    setClipboardText("kept");
    m_model->copyToClipboard(uid);
    QCOMPARE(clipboardText(), "kept");
}

void tst_ActionsListModel::paste_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dependencies");

    // The placeholders stand for the version, the uid and the dependencies. The text deliberately
    // carries a uid and a true system flag, since paste() expects a null uid and a false flag in
    // the request.
    const QString lights = QStringLiteral(
            R"({"meta_info": "TarvikDured blueprint data, version %1", "name": "Lights",
                "uid": "%2", "system": true, "nodes": [], "dependencies": %3})");
    const QString dependency = QStringLiteral(R"([{"name": "Dimmer", "uid": "%1", "system": false,
                                                   "nodes": []}])")
                                       .arg(uidText(2));
    const QString copied = lights.arg("5.8.0", uidText(1), dependency);

    QTest::addRow("numbered after the names taken")
            << copied << QStringList{"Lights", "Lights (1)", "Other"} << true << "Lights (2)" << 1;
    // "Lights (2)" is taken but "Lights (1)" is not. Numbers are tried from 1 upwards, so the gap
    // is used and not the number after the highest.
    QTest::addRow("first free number")
            << copied << QStringList{"Lights", "Lights (2)"} << true << "Lights (1)" << 1;
    // A number is added only when the plain name is taken. "Lights (1)" alone does not take
    // "Lights".
    QTest::addRow("free name kept")
            << copied << QStringList{"Other", "Lights (1)"} << true << "Lights" << 1;
    QTest::addRow("names compared with case")
            << copied << QStringList{"lights"} << true << "Lights" << 1;
    // The version after the marker is not compared, so data from a different one is pasted in the
    // same way.
    QTest::addRow("another version") << lights.arg("4.2.0", uidText(1), dependency) << QStringList()
                                     << true << "Lights" << 1;
    // An object in place of the list counts as no dependencies; the blueprint itself is still
    // pasted.
    QTest::addRow("dependencies not an array")
            << lights.arg("5.8.0", uidText(1), "{}") << QStringList() << true << "Lights" << 0;
    // The marker may stand anywhere in the text, not just under "meta_info".
    QTest::addRow("marker inside a value, compact")
            << R"({"name":"Lights","note":"see TarvikDured blueprint data"})" << QStringList()
            << true << "Lights" << 0;
    // A missing name is treated as an empty one and made unique by the same rule. As an empty name
    // exists already, the result is a space and "(1)".
    QTest::addRow("no name, unique among empty names")
            << R"({"meta_info": "TarvikDured blueprint data"})" << QStringList{""} << true << " (1)"
            << 0;
    QTest::addRow("no marker") << R"({"name": "Lights", "nodes": []})" << QStringList() << false
                               << "" << 0;
    QTest::addRow("marker in another case")
            << R"({"meta_info": "tarvikdured blueprint data", "name": "Lights"})" << QStringList()
            << false << "" << 0;
    QTest::addRow("empty clipboard") << "" << QStringList() << false << "" << 0;
    // Not blueprint data after all: nothing is pasted under an empty name.
    QTest::addRow("marker in text that is not JSON")
            << "TarvikDured blueprint data {" << QStringList() << false << "" << 0;
    QTest::addRow("marker in a JSON array")
            << R"(["TarvikDured blueprint data"])" << QStringList() << false << "" << 0;
    QTest::addRow("marker in a JSON string")
            << R"("TarvikDured blueprint data")" << QStringList() << false << "" << 0;
}

void tst_ActionsListModel::paste()
{
    QFETCH(QString, text);
    QFETCH(QStringList, existing);
    QFETCH(bool, posted);
    QFETCH(QString, name);
    QFETCH(int, dependencies);

    publishNames(existing);
    setClipboardText(text);
    // A text with the marker that turns out not to be an object is reported with a warning; a text
    // without it is ignored in silence. Qt Test fails a test whose ignored message never comes, so
    // the expectation is set for the first kind only, and before the paste that triggers it.
    if (!posted && text.contains("TarvikDured blueprint data"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not one JSON object"));
    m_model->addFromClipboard(recordingCallback());

    if (!posted) {
        QCOMPARE(m_comm->requests.size(), 0);
        return;
    }
    const FakeCommunicator::Request request = m_comm->take("blueprints");
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    // One entity even with dependencies, because they travel inside the blueprint's own entity.
    // That is why the decoding below uses BlueprintWithDependencies.
    QCOMPARE(request.document.data.size(), std::size_t(1));
    const Model::BlueprintWithDependencies pasted
            = JsonAPI::BlueprintWithDependencies::fromVariant(request.document.data[0]);
    QCOMPARE(pasted.blueprint.name, name);
    QCOMPARE(pasted.blueprint.uid, QUuid());
    QCOMPARE(pasted.blueprint.system, false);
    QCOMPARE(int(pasted.dependencies.size()), dependencies);
    if (dependencies > 0) {
        QCOMPARE(pasted.dependencies[0].uid, numberedUid(2));
        QCOMPARE(pasted.dependencies[0].name, "Dimmer");
    }
    // The reply names two uids whatever was pasted, and the callback has to receive the whole list
    // in the server's order.
    m_comm->replyUids(request, {numberedUid(70), numberedUid(71)});
    QCOMPARE(received(), QStringList{"[\"" + uidText(70) + "\",\"" + uidText(71) + "\"]"});
}

void tst_ActionsListModel::pasteCopiedBlueprint()
{
    // Copied while "Lights" and "Lights (1)" exist: two nodes run "Dimmer", a system one.
    Model::ActionBlueprint dimmer = blueprint("Dimmer", 2, true, {"type/integer", "output"});
    // Places, wiring and an exposed property with limits are all set to something other than their
    // defaults. A part lost on the way through the clipboard would otherwise go unnoticed in the
    // comparison of the nodes.
    dimmer.nodes[0].x = 40;
    Model::ActionBlueprint lights = blueprint("Lights", 1, true, {nestedType(2), nestedType(2)});
    lights.nodes[1].y = -7.5;
    lights.setNodeInputConnection(lights.nodes[0].uid, "done", lights.nodes[1].uid, "run");
    Model::NodePropertyInstance &level = lights.nodes[0].properties.emplace_back("level");
    level.value = Model::TypedValue::fromDouble(0.25);
    level.valueLimits = Model::ValueLimits::fromDoubleLimits(0, 1);
    level.exposed = true;
    level.globalName = "level";
    // The original holds the name "Lights" itself and blueprint 3 holds "Lights (1)", so the
    // pasted copy must become "Lights (2)".
    publishBlueprints({lights, blueprint("Lights (1)", 3), dimmer});
    m_model->copyToClipboard(uidText(1));
    m_model->addFromClipboard(recordingCallback());

    const FakeCommunicator::Request request = m_comm->take("blueprints");
    const Model::BlueprintWithDependencies pasted
            = JsonAPI::BlueprintWithDependencies::fromVariant(request.document.data.at(0));
    QCOMPARE(pasted.blueprint.name, "Lights (2)");
    QCOMPARE(pasted.blueprint.uid, QUuid());
    QCOMPARE(pasted.blueprint.system, false);
    // The nodes as copied: same uids, nesting, places, wiring and properties.
    QCOMPARE(pasted.blueprint.toVariant().toMap().value("nodes"),
             lights.toVariant().toMap().value("nodes"));
    // The dependency as copied, its uid, name and system flag unchanged.
    QCOMPARE(pasted.dependencies.size(), std::size_t(1));
    QCOMPARE(pasted.dependencies[0].toVariant(), dimmer.toVariant());

    m_comm->replyUids(request, {numberedUid(80)});
    QCOMPARE(received(), QStringList{"[\"" + uidText(80) + "\"]"});

    // A refused paste calls nothing.
    m_model->addFromClipboard(recordingCallback());
    m_comm->replyErrors(m_comm->take("blueprints"), {{"refused", "Refused", ""}});
    QCOMPARE(received(), QStringList());
}

void tst_ActionsListModel::uniqueNameBounds_data()
{
    // The highest n for which "Lights (n)" exists; all numbers from 1 up to it are taken, and so
    // is the plain "Lights".
    QTest::addColumn<int>("highestTaken");
    QTest::addColumn<QString>("name");
    // With 1 to 997 taken, 998 is the last number the model tries. One more taken name, in the
    // next row, makes it fall back to the time.
    QTest::addRow("998 free") << 997 << "Lights (998)";
    QTest::addRow("all numbers taken: the clock's local time")
            << 998 << "Lights 2024-03-01 12:00:30.250";
}

void tst_ActionsListModel::uniqueNameBounds()
{
    QFETCH(int, highestTaken);
    QFETCH(QString, name);

    // "Lights (999)" is free as well: it is never used.
    QStringList names{"Lights"};
    for (int n = 1; n <= highestTaken; ++n)
        names << QStringLiteral("Lights (%1)").arg(n);
    publishNames(names);
    // The plain name and the numbered ones each have a row: 999 rows when 998 numbers are taken.
    QCOMPARE(m_model->rowCount(), highestTaken + 1);
    QCOMPARE(m_model->uniqueName("Lights"), name);

    setClipboardText(R"({"meta_info": "TarvikDured blueprint data", "name": "Lights"})");
    // Pasting has to arrive at the same name as the direct call above. The callback is undefined
    // here, and the request is left unanswered.
    m_model->addFromClipboard(QJSValue());
    const std::vector<Model::ActionBlueprint> blueprints = sent(m_comm->take("blueprints"));
    QCOMPARE(blueprints.size(), std::size_t(1));
    QCOMPARE(blueprints[0].name, name);

    // The time follows the clock.
    m_clock->set(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 7)));
    if (highestTaken == 998)
        QCOMPARE(m_model->uniqueName("Lights"), "Lights 2025-12-31 23:59:59.007");
}

// ---------------------------------------------------------------------------------------
// Node help, type names and the documentation

void tst_ActionsListModel::help()
{
    publishNodes(fixtureCatalogue());

    const QVariantMap add = m_model->getHelpForNodeType("math/add");
    QCOMPARE(add.value("type").toString(), "math/add");
    QCOMPARE(add.value("name").toString(), "Сумма");
    QCOMPARE(add.value("helpText").toString(), "Складывает a_1 и a_2.");

    const QVariantList properties = add.value("properties").toList();
    QCOMPARE(properties.size(), 2);
    const QVariantMap step = properties[0].toMap();
    QCOMPARE(step.value("name").toString(), "step");
    QCOMPARE(step.value("description").toString(), "Шаг");
    QCOMPARE(step.value("helpText").toString(), "Шаг счёта.");
    QCOMPARE(step.value("type").toString(), "integer");
    // Defaults are handed over as display text, whatever the type of the property, while the
    // limits keep their structure as a map.
    QCOMPARE(step.value("defaultValue").toString(), "5");
    QCOMPARE(step.value("limits").toMap().value("max").toLongLong(), 10);
    QCOMPARE(step.value("limits").toMap().value("type").toString(), "integer");
    QCOMPARE(properties[1].toMap().value("defaultValue").toString(), "x*y");
    QCOMPARE(properties[1].toMap().value("helpText").toString(), QString());

    const QVariantList inputs = add.value("inputs").toList();
    QCOMPARE(inputs.size(), 2);
    const QVariantMap a = inputs[0].toMap();
    QCOMPARE(a.value("name").toString(), "a");
    QCOMPARE(a.value("description").toString(), "Слагаемое");
    QCOMPARE(a.value("helpText").toString(), "Первое.");
    QCOMPARE(a.value("types").toStringList(), (QStringList{"integer", "double"}));
    QCOMPARE(a.value("defaultValue").toString(), "0");
    QCOMPARE(a.value("defaultIsVoid"), QVariant(false));
    // A port that stands in for a property takes the property's description and default.
    const QVariantMap linked = inputs[1].toMap();
    QCOMPARE(linked.value("description").toString(), "Шаг");
    QCOMPARE(linked.value("defaultValue").toString(), "5");
    const QVariantList outputs = add.value("outputs").toList();
    QCOMPARE(outputs.size(), 2);
    QCOMPARE(outputs[0].toMap().value("types").toStringList(), QStringList{"double"});
    // Without a default the text is empty and defaultIsVoid is true. A reader should go by the
    // flag.
    QCOMPARE(outputs[0].toMap().value("defaultValue").toString(), QString());
    QCOMPARE(outputs[0].toMap().value("defaultIsVoid"), QVariant(true));
    QCOMPARE(outputs[1].toMap().value("defaultValue").toString(), "5");

    // An entity default has no name to show.
    const QVariantMap lamp = m_model->getHelpForNodeType("device_input/lamp");
    const QVariantMap zone = lamp.value("properties").toList().at(0).toMap();
    QCOMPARE(zone.value("defaultValue").toString(), "Отсутствует");
    QCOMPARE(zone.value("type").toString(), "entity");
    QCOMPARE(zone.value("limits").toMap().value("entityType").toString(), "zone");
    // Outputs are not cut down here.
    QCOMPARE(lamp.value("outputs").toList().size(), 2);

    const QVariantMap negation = m_model->getHelpForNodeType("logic/not");
    QCOMPARE(negation.value("properties").toList(), QVariantList());
    QCOMPARE(negation.value("inputs").toList().at(0).toMap().value("types").toStringList(),
             (QStringList{"bool", "void"}));

    // A string default is shown as editors write it.
    Model::NodeDescription text = nodeType("text/concat", "Текст", "Текст", "");
    // The second port links to a property named "missing", which this type does not declare, and
    // has a default of 3 of its own. That 3 must not be shown.
    text.inputs = {
            port("in", "Вход", {Type::String}, {}, Model::TypedValue::fromString("a\"b")),
            port("orphan", "Свой", {Type::Integer}, "missing", Model::TypedValue::fromInteger(3))};
    publishNodes({text});
    const QVariantList textInputs
            = m_model->getHelpForNodeType("text/concat").value("inputs").toList();
    QCOMPARE(textInputs[0].toMap().value("defaultValue").toString(), "\"a\\\"b\"");
    // A link to a property the type lacks: its own description, no default.
    QCOMPARE(textInputs[1].toMap().value("description").toString(), "Свой");
    QCOMPARE(textInputs[1].toMap().value("defaultValue").toString(), QString());
    QCOMPARE(textInputs[1].toMap().value("defaultIsVoid"), QVariant(true));
    // An empty text is a default all the same, though it reads like none.
    text.inputs = {port("in", "Вход", {Type::String}, {}, Model::TypedValue::fromString(""))};
    // The model works on what was published, so the edited local description has to be published
    // again before it shows.
    publishNodes({text});
    const QVariantMap emptyText
            = m_model->getHelpForNodeType("text/concat").value("inputs").toList().at(0).toMap();
    QCOMPARE(emptyText.value("defaultValue").toString(), "\"\"");
    QCOMPARE(emptyText.value("defaultIsVoid"), QVariant(false));
}

void tst_ActionsListModel::helpOfUnknownType()
{
    // Asked before any catalogue is there. The answer is an empty map, the same as for a type the
    // catalogue lacks.
    QCOMPARE(m_model->getHelpForNodeType("logic/if"), QVariantMap());
    publishNodes(fixtureCatalogue());
    // Type names are matched with case: "logic/if" is in the catalogue, "logic/IF" is not.
    QCOMPARE(m_model->getHelpForNodeType("logic/IF"), QVariantMap());
    QCOMPARE(m_model->getHelpForNodeType(""), QVariantMap());
    QVERIFY(!m_model->getHelpForNodeType("logic/if").isEmpty());
}

void tst_ActionsListModel::finalDot_data()
{
    QTest::addColumn<QString>("helpText");
    QTest::addColumn<QString>("shown");
    QTest::addRow("added") << "Считает"
                           << "Считает.";
    QTest::addRow("kept") << "Считает."
                          << "Считает.";
    // An empty help text stays empty, so no lone dot is shown for it.
    QTest::addRow("empty") << ""
                           << "";
    // Only a full stop counts as an ending. Any other mark gets one appended, hence "!.".
    QTest::addRow("other final mark") << "Считает!"
                                      << "Считает!.";
}

void tst_ActionsListModel::finalDot()
{
    QFETCH(QString, helpText);
    QFETCH(QString, shown);

    // The same text is used for the node, an input, an output and a property, because all four
    // follow one rule.
    Model::NodeDescription node = nodeType("t/x", "X", "C", helpText);
    node.inputs = {port("in", "In", {Type::Bool}, {}, {}, helpText)};
    node.outputs = {port("out", "Out", {Type::Bool}, {}, {}, helpText)};
    node.properties = {Model::PropertyDeclaration("p", "P", Model::TypedValue::fromBool(true),
                                                  Model::ValueLimits(Type::Bool), helpText)};
    publishNodes({node});
    const QVariantMap help = m_model->getHelpForNodeType("t/x");
    QCOMPARE(help.value("helpText").toString(), shown);
    QCOMPARE(help.value("inputs").toList().at(0).toMap().value("helpText").toString(), shown);
    QCOMPARE(help.value("outputs").toList().at(0).toMap().value("helpText").toString(), shown);
    QCOMPARE(help.value("properties").toList().at(0).toMap().value("helpText").toString(), shown);
}

void tst_ActionsListModel::readableType_data()
{
    QTest::addColumn<QString>("type");
    // Source text that readableType() evaluates, so the model receives a real JavaScript value or
    // undefined. Objects stand in parentheses, since a leading brace would otherwise open a block.
    QTest::addColumn<QString>("limits"); // JavaScript
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");

    QTest::addRow("void") << "void"
                          << "undefined"
                          << "--"
                          << "--";
    QTest::addRow("unknown name") << "number"
                                  << "undefined"
                                  << "--"
                                  << "--";
    QTest::addRow("integer") << "integer"
                             << "undefined"
                             << "Целое число"
                             << "Integer";
    // Limits make no difference to a plain type: a real number with a lower bound reads the same
    // as one without.
    QTest::addRow("double") << "double"
                            << "({type: 'double', min: 0})"
                            << "Дробное число"
                            << "Real";
    QTest::addRow("bool") << "bool"
                          << "undefined"
                          << "Логическое значение"
                          << "Boolean";
    QTest::addRow("string") << "string"
                            << "undefined"
                            << "Строка"
                            << "String";
    QTest::addRow("enum") << "enum"
                          << "({type: 'enum', items: ['a']})"
                          << "Перечисление"
                          << "Enumeration";
    QTest::addRow("entity without limits") << "entity"
                                           << "undefined"
                                           << "Сущность"
                                           << "Entity";
    QTest::addRow("entity of unknown kind") << "entity"
                                            << "({type: 'entity', entityType: 'unknown'})"
                                            << "Сущность"
                                            << "Entity";
    // The three lists belong together by index, so a new kind needs an entry at the same place in
    // each. Note that the kind "part" is shown as "Object".
    const QStringList kinds{"device", "zone", "button", "part", "indicator"};
    const QStringList russianKinds{"Устройство", "Зона", "Кнопка", "Объект", "Индикатор"};
    const QStringList englishKinds{"Device", "Zone", "Button", "Object", "Indicator"};
    for (int i = 0; i < kinds.size(); ++i)
        QTest::addRow("entity of kind %s", qPrintable(kinds[i]))
                << "entity" << QStringLiteral("({type: 'entity', entityType: '%1'})").arg(kinds[i])
                << QStringLiteral("Сущность (%1)").arg(russianKinds[i])
                << QStringLiteral("Entity (%1)").arg(englishKinds[i]);
    // Limits of a different type say nothing about the kind of entity and are disregarded, leaving
    // the plain name.
    QTest::addRow("entity limits given as another type") << "entity"
                                                         << "({type: 'integer', min: 1})"
                                                         << "Сущность"
                                                         << "Entity";
    QTest::addRow("list without limits") << "list"
                                         << "undefined"
                                         << "Список"
                                         << "List";
    QTest::addRow("list of integers") << "list"
                                      << "({type: 'list', listType: 'integer', elementLimits: "
                                         "{type: 'integer', min: 0, max: 9}})"
                                      << "Список [Целое число]"
                                      << "List [Integer]";
    // Here listType alone gives the element type; there are no element limits to read it from.
    QTest::addRow("list of strings by type alone") << "list"
                                                   << "({type: 'list', listType: 'string'})"
                                                   << "Список [Строка]"
                                                   << "List [String]";
    // Elements of this type are not named: the result is the bare list although listType is given.
    QTest::addRow("list of bools") << "list"
                                   << "({type: 'list', listType: 'bool'})"
                                   << "Список"
                                   << "List";
    // The name is built from the outside in, with the element limits of each level describing the
    // next list: a list of lists of strings gives "List [List [String]]".
    QTest::addRow("list of lists of strings")
            << "list"
            << "({type: 'list', listType: 'list', elementLimits: {type: 'list', listType: "
               "'string', elementLimits: {type: 'string', minLength: 0, maxLength: 8}}})"
            << "Список [Список [Строка]]"
            << "List [List [String]]";
    // Neither level has a listType. The outer list takes its element type from the type in
    // elementLimits; the inner one has nothing to go by and stays without brackets.
    QTest::addRow("list of lists of unknown elements")
            << "list"
            << "({type: 'list', elementLimits: {type: 'list', minLength: 1}})"
            << "Список [Список]"
            << "List [List]";
}

void tst_ActionsListModel::readableType()
{
    QFETCH(QString, type);
    QFETCH(QString, limits);
    QFETCH(QString, russian);
    QFETCH(QString, english);

    const QJSValue limitsValue = m_engine->evaluate(limits);
    // A typing error in a data row would yield an error object here, and without this check it
    // would be passed on as limits.
    QVERIFY(!limitsValue.isError());
    QCOMPARE(m_model->getHumanReadableType(type, limitsValue), russian);
    QTranslator translator;
    QVERIFY(translator.load(u":/i18n/tarvik_models_en.qm"_qs));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The same model answers in the other language, so the text is translated at each call and not
    // stored. The translator is removed before the comparison, which could leave the function
    // early.
    const QString translated = m_model->getHumanReadableType(type, limitsValue);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translated, english);
}

void tst_ActionsListModel::documentation()
{
    publishNodes(fixtureCatalogue());
    // QFINDTESTDATA gives an empty path when the file is not found, and open() then fails in the
    // next line. The file is read without text mode, so its line endings must match the generated
    // ones.
    QFile golden(QFINDTESTDATA("nodedocumentation.typ"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    const QString document = m_model->dumpTypstNodeDocumentation();
    // Line by line first, for a readable failure.
    const QStringList actualLines = document.split(u'\n');
    const QStringList expectedLines = expected.split(u'\n');
    // Stops at the shorter of the two texts. Surplus lines on either side are caught by the
    // comparison of the whole text that follows.
    for (qsizetype i = 0; i < std::min(actualLines.size(), expectedLines.size()); ++i)
        QCOMPARE(actualLines[i], expectedLines[i]);
    QCOMPARE(document, expected);
    // The golden text must not end with a line break either; an editor that adds one on saving
    // makes the comparison above fail.
    QVERIFY(!document.endsWith(u'\n'));
}

void tst_ActionsListModel::documentationOfEmptyCatalogue()
{
    // Contains the application's version, as the "meta_info" text in copyFormat() does, so both
    // expectations change together with it.
    const QString header = QStringLiteral(
            "// Generated by Tarvik Dured 5.8.0 ActionsListModel::dumpTypstNodeDocumentation()");
    QCOMPARE(m_model->dumpTypstNodeDocumentation(), header);
    // A category whose only type has no help text gets no heading.
    publishNodes({nodeType("a/x", "X", "Hidden", ""), nodeType("b/y", "Y", "Shown", "Y.")});
    // Each part brings its own line break in front, which is why neither the header alone nor the
    // full text ends with one.
    QCOMPARE(m_model->dumpTypstNodeDocumentation(), header + "\n== Shown\n=== Y\nY.");
}

// The editor tells a list emptied by a lost connection from blueprints removed at the server.
void tst_ActionsListModel::connectedFollowsTheCommunicator()
{
    // init() logs in before it creates the model, so the model starts out connected without a
    // signal.
    QVERIFY(m_model->connected());
    QSignalSpy changed(m_model.get(), &ActionsListModel::connectedChanged);
    m_comm->disconnectFromServer();
    QVERIFY(!m_model->connected());
    // At least one signal is required, not an exact number, since a disconnection may be reported
    // in several steps.
    QVERIFY(!changed.isEmpty());
    // Counts from here, so that the last check sees only the signals of the new login.
    const qsizetype before = changed.size();
    m_comm->login();
    QVERIFY(m_model->connected());
    QVERIFY(changed.size() > before);
}

TARVIK_GUI_APP_TEST_MAIN(tst_ActionsListModel)

#include "tst_actionslistmodel.moc"
