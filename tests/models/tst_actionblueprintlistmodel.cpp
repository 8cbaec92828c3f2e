// The graph editor's model of one blueprint against the shared node catalogue plus a few
// types of its own (an enum and a list property, required and Void-accepting inputs, a
// port linked to an undeclared property): the rows, fields and values built from the
// catalogue, the display texts of values, the graph edits with their notifications and
// the modified flag, the clipboard paste and the automatic layout.
#include "fakecommunicator.h"
#include "messagecapture.h"
#include "namesmodel.h"
#include "nodecataloguefixture.h"

#include "communicator/clientcontext.h"
#include "models/actionblueprintlistmodel.h"
#include "models/actionslistmodel.h"
#include "models/blueprintclipboard.h"
#include "models/fieldmerge.h"
#include "models/uidkeyabstractlistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTranslator>
#include <QVersionNumber>

#include <algorithm>
#include <functional>
#include <memory>

using namespace CatalogueFixture;
using Roles = ActionBlueprintListModel::Roles;
using Type = Model::TypedValue::Type;
using Wires = std::vector<std::tuple<int, QString, int, QString>>;
// An edit of the operator's through the node model, or another station's of the stored copy.
using EditHere = std::function<void(ActionBlueprintListModel &)>;
using EditThere = std::function<void(Model::ActionBlueprint &)>;
using Expected = std::function<void(const Model::ActionBlueprint &)>;

// The data tables below keep values of these types in their columns, which Qt Test stores and
// checks through the meta-type system. The macro has to stand at global scope, hence before the
// anonymous namespace, and takes one argument: the commas inside the tuple of Wires would split
// it, so the alias is what is declared.
Q_DECLARE_METATYPE(Model::ValueLimits)
Q_DECLARE_METATYPE(Wires)
Q_DECLARE_METATYPE(EditHere)
Q_DECLARE_METATYPE(EditThere)
Q_DECLARE_METATYPE(Expected)

namespace {

// The shared catalogue with the graph editor's own cases appended.
std::vector<Model::NodeDescription> graphCatalogue()
{
    // A copy of its own: the types appended below reach no other user of the shared catalogue, and
    // a test may change the returned list before publishing it.
    std::vector<Model::NodeDescription> nodes = fixtureCatalogue();

    // One Integer output and nothing else: the plain beginning of a wire. With no input it can
    // have no source of its own, which the layout tests use to place it.
    Model::NodeDescription source = nodeType("test/source", "Источник", "Тест", "Выдаёт число");
    source.outputs = {port("out", "Выход", {Type::Integer})};
    nodes.push_back(source);

    Model::NodeDescription sink = nodeType("test/sink", "Приёмник", "Тест", "Принимает");
    // The order here is the order of the row's values, and the tests address them by it:
    // value(row, 0) is count, 1 mode, 2 zones, 3 free and 4 device. A property inserted between
    // them shifts those numbers in many tests; add new ones at the end.
    sink.properties = {
            Model::PropertyDeclaration("count", "Количество", Model::TypedValue::fromInteger(10),
                                       Model::ValueLimits::fromIntegerLimits(0, 100)),
            Model::PropertyDeclaration("mode", "Режим",
                                       Model::TypedValue::fromEnum(Model::EnumValue(0)),
                                       Model::ValueLimits::fromEnumLimits({"off", "on", "auto"})),
            Model::PropertyDeclaration(
                    "zones", "Зоны", Model::TypedValue::fromList({}),
                    Model::ValueLimits::fromListLimits(Model::ValueLimits::fromEntityLimits(
                                                               Model::EntityKind::Zone, {}, false),
                                                       0, 10)),
            Model::PropertyDeclaration("free", "Без границ", Model::TypedValue::fromInteger(0),
                                       Model::ValueLimits(Type::Integer)),
            Model::PropertyDeclaration(
                    "device", "Устройство", Model::TypedValue::fromDeviceUid(QUuid()),
                    Model::ValueLimits::fromEntityLimits(Model::EntityKind::Device, {}, false)),
    };
    // `a` is required, having neither a default nor Void among its types. `b` and `count` may stay
    // unwired because they accept Void, and `count` shares the field of the property of that name.
    // `ghost` is linked to a property that is not declared above.
    sink.inputs = {port("a", "Обязательный", {Type::Integer}),
                   port("b", "Необязательный", {Type::Integer, Type::Void}),
                   port("count", "Количество", {Type::Integer, Type::Void}, "count"),
                   port("ghost", "Призрак", {Type::Integer}, "missing")};
    // `result` lists Void beside Integer, yet its field is expected to show neither Void as a type
    // nor canBeVoid: that flag speaks of inputs.
    sink.outputs = {port("result", "Итог", {Type::Integer, Type::Void}),
                    port("count", "Количество", {Type::Integer}, "count")};
    nodes.push_back(sink);

    // A panel control carries its caption as the value of its one property, empty by default. With
    // no ports it takes no part in wires, and exposedNodes lists it without a property being
    // marked as exposed.
    Model::NodeDescription control
            = nodeType("property_control/slider", "Ползунок", "Панель", "Ползунок панели");
    control.properties = {Model::PropertyDeclaration("description", "Подпись",
                                                     Model::TypedValue::fromString(QString()),
                                                     Model::ValueLimits(Type::String))};
    nodes.push_back(control);
    return nodes;
}

// What a test says of a node; the uid is not among it, since graph() gives it by position.
struct NodeSpec
{
    // The catalogue name of the type. It alone is enough, as in graph({{"test/sink"}}), which puts
    // the node at 0, 0; a name outside the catalogue is allowed and gives a node of a missing
    // type.
    QString type;
    double x = 0;
    double y = 0;
};

// Nodes numbered from 1 by position; wires as (source, output, destination, input) by
// position.
Model::ActionBlueprint graph(const std::vector<NodeSpec> &nodes, const Wires &wires = {})
{
    // The graph's own number, 500, lies far above those of its nodes, so the uid of a blueprint
    // cannot be taken for one of a node.
    Model::ActionBlueprint result("Граф", numberedUid(500));
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The node at position i gets the number i + 1, so row 0 is numberedUid(1) and row 2 is
        // numberedUid(3). The reference is good until the next emplace_back, which may move the
        // vector's elements; it is not kept beyond this pass.
        Model::NodeInstance &node
                = result.nodes.emplace_back(numberedUid(quint32(i) + 1), nodes[i].type);
        node.x = nodes[i].x;
        node.y = nodes[i].y;
    }
    // Wired once all nodes exist, so a wire may run from a later node to an earlier one, as {2,
    // "result", 1, "b"} does. Positions count from 0 and uids from 1: {0, "out", 2, "a"} joins
    // `out` of numberedUid(1) to `a` of numberedUid(3).
    for (const auto &[source, output, destination, input] : wires)
        result.setNodeInputConnection(numberedUid(quint32(source) + 1), output,
                                      numberedUid(quint32(destination) + 1), input);
    return result;
}

// The expected value of the two connection roles: port name to number of wires. A port with 0 is
// not the same as a port that is not listed, and the tests tell these apart: an edit that takes a
// wire off leaves a 0, while counting anew leaves no entry.
QVariantMap counters(std::initializer_list<std::pair<QString, int>> entries)
{
    QVariantMap map;
    for (const auto &[name, count] : entries)
        map.insert(name, count);
    return map;
}

} // namespace

// Each test applies a blueprint made by graph(), edits it through the model's methods and then
// looks at it from three sides: the roles of the rows, the separate model of the wires, and the
// blueprint read back. These have to agree, since the rows are what is shown and the read-back is
// what would be saved. Signal spies check besides what was announced, and item model testers watch
// both models throughout.
class tst_ActionBlueprintListModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, for a data-driven one, before each of its
    // rows, so edits do not carry over from one row to the next.
    void init();
    void cleanup();

    // Rows, fields and values
    void fields_data();
    void fields();
    void values();
    void missingType();
    void prettyString_data();
    void prettyString();
    void namesKeptWhileTheListIsEmpty();
    void namesFromClientContext();
    void withoutListModels();
    void englishTexts();

    // Graph edits
    void appliedBlueprint();
    void makeConnectionMovesWire();
    void selfConnection();
    void removeConnectionOfUnconnectedInput();
    void removeNodeUnwiresConsumers();
    void addNode();
    void duplicateNode();
    void outsideRows();
    void setNodeProperty_data();
    void setNodeProperty();
    void propertySettings();
    void exposedNodes();
    void replaceFromClipboard_data();
    void replaceFromClipboard();
    void pasteKeepsWires();
    void catalogueChangeKeepsEdits_data();
    void catalogueChangeKeepsEdits();
    void sameCatalogueAnnouncesNothing();

    // Another station's save of the blueprint being edited
    void mergeRecordOfAGraph();
    void mergedWithAnotherStation_data();
    void mergedWithAnotherStation();
    void takenRecordKeepsTheTilesOfNodesItLeft();
    void typedTextIsAnEditOfItsField_data();
    void typedTextIsAnEditOfItsField();
    void typedTextGoesWithItsField_data();
    void typedTextGoesWithItsField();
    void orderLikeTheServers();
    void wireToANodeGoneIsNamed_data();
    void wireToANodeGoneIsNamed();
    void fieldLabels_data();
    void fieldLabels();

    // Automatic layout
    void layout_data();
    void layout();
    void layoutAnnouncesOnlyPositions();
    void layoutCycle();
    void layoutOfEmptyBlueprint();

private:
    // A row outside the model gives an invalid index, and with it whatever the model answers for
    // that.
    QVariant role(int row, int role) const { return m_model->data(m_model->index(row), role); }
    // `entry` is the place of the property in the node type's declaration, not in the stored
    // record. A place past the end yields an empty map, so a comparison then fails instead of the
    // access.
    QVariantMap value(int row, int entry) const
    {
        return role(row, Roles::FieldValuesRole).toList().value(entry).toMap();
    }
    // Passes the blueprint in its variant form, the form setBlueprint takes, so conversion to a
    // variant and back is part of each test that uses it.
    void apply(const Model::ActionBlueprint &blueprint)
    {
        m_model->setBlueprint(blueprint.toVariant());
    }
    // Parsed anew at each call: the result is a separate copy, which a test may edit as another
    // station's version without touching the model. Keep it in a variable when holding a reference
    // to one of its nodes.
    Model::ActionBlueprint readBack() const
    {
        return Model::ActionBlueprint::fromVariant(m_model->blueprint());
    }
    // Reads the wires by role number: Qt::UserRole is 256, so 257 to 260 are the model's first
    // four roles. As compared with wire(), they are source row, destination row, output name and
    // input name, in that order.
    QList<QVariantList> connectionRows() const
    {
        QList<QVariantList> rows;
        QAbstractListModel *wires = m_model->connections();
        for (int i = 0; i < wires->rowCount(); ++i) {
            const QModelIndex at = wires->index(i);
            rows.append({wires->data(at, 257), wires->data(at, 258), wires->data(at, 259),
                         wires->data(at, 260)});
        }
        return rows;
    }
    // Both rows come first and then both port names, unlike Wires, which puts each port behind its
    // node: {0, "out", 2, "a"} there is wire(0, 2, "out", "a") here.
    static QVariantList wire(int source, int destination, const QString &output,
                             const QString &input)
    {
        return {source, destination, output, input};
    }

    // Declared in the order in which they depend on one another: each may use those above it, so
    // destruction from the last to the first is the right order as well.
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<ActionsListModel> m_actions;
    // Puts the objects given to it in place as the client context for as long as it lives.
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<ActionBlueprintListModel> m_model;
    // These listen to the signals of the two models and fail the running test when the signals
    // contradict the rows, for instance when rows appear without having been announced.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::unique_ptr<QAbstractItemModelTester> m_wiresTester;
};

// The order matters: the node model is constructed without arguments and finds the catalogue
// through the client context, so the action list has to exist, be filled and stand in the context
// before it.
void tst_ActionBlueprintListModel::init()
{
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_actions = std::make_unique<ActionsListModel>(m_comm.get());
    // Published before the node model exists, so a test starts with a known catalogue and sees no
    // announcement of it; the catalogue tests publish another one later.
    m_actions->onAvailableNodesUpdated(graphCatalogue());
    ClientContext::Objects objects;
    // The other lists of the context are left unset here, which withoutListModels builds on. A
    // test that needs names sets them in a scope of its own.
    objects.actionsModel = m_actions.get();
    m_context = std::make_unique<ClientContext::Scope>(objects);
    m_model = std::make_unique<ActionBlueprintListModel>();
    // In this mode a broken rule is reported as a failure of the running test, not merely as a
    // message.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_wiresTester = std::make_unique<QAbstractItemModelTester>(
            m_model->connections(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The clipboard is shared by the whole process: without this, text put there by one paste test
    // would still be there for the next.
    QGuiApplication::clipboard()->setText(QString());
}

// Takes everything down in reverse: the testers before the models they watch, the node model while
// its context still stands, the context before the action list it points to, and the communicator
// after the list built upon it.
void tst_ActionBlueprintListModel::cleanup()
{
    m_wiresTester.reset();
    m_tester.reset();
    m_model.reset();
    m_context.reset();
    m_actions.reset();
    m_comm.reset();
}

// ---------------------------------------------------------------------------------------
// Rows, fields and values

void tst_ActionBlueprintListModel::fields_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantList>("expected");

    // Puts one expected field together. The order of the eight values is a contract with fields(),
    // which reads them by number: wanted[0] is the input and wanted[7] is canBeVoid.
    const auto field = [](const QString &input, const QString &output, const QString &property,
                          const QString &type, const QStringList &inputTypes,
                          const QStringList &outputTypes, bool requiresInput, bool canBeVoid) {
        return QVariantList{input,      output,      property,      type,
                            inputTypes, outputTypes, requiresInput, canBeVoid};
    };
    // Field i pairs with property i; then the unlinked inputs, then the unlinked outputs.
    // "ghost" is linked to a property the type does not declare and shows nowhere.
    QTest::addRow("properties, linked and unlinked ports")
            << "test/sink"
            << QVariantList{field("count", "count", "count", "integer", {"integer"}, {"integer"},
                                  false, true),
                            field({}, {}, "mode", "enum", {}, {}, false, false),
                            field({}, {}, "zones", "list", {}, {}, false, false),
                            field({}, {}, "free", "integer", {}, {}, false, false),
                            field({}, {}, "device", "entity", {}, {}, false, false),
                            field("a", {}, {}, {}, {"integer"}, {}, true, false),
                            field("b", {}, {}, {}, {"integer"}, {}, false, true),
                            field({}, "result", {}, {}, {}, {"integer"}, false, false)};
    // `done` gives out Void alone and so shows no output types at all: Void is left out of the
    // type lists and appears, for inputs, as canBeVoid. `off` takes Bool without a default or
    // Void, which makes it required.
    QTest::addRow("an input with a default is not required")
            << "device_output/relay"
            << QVariantList{field("#on", {}, {}, {}, {"bool"}, {}, false, false),
                            field("off", {}, {}, {}, {"bool"}, {}, true, false),
                            field({}, "done", {}, {}, {}, {}, false, false)};
    // The one field is wrapped in a QVariant: braces around a lone QVariantList would copy it
    // instead of nesting it (compilers disagree on which).
    QTest::addRow("ports only") << "test/source"
                                << QVariantList{QVariant(
                                           field({}, "out", {}, {}, {}, {"integer"}, false, false))};
}

void tst_ActionBlueprintListModel::fields()
{
    QFETCH(QString, type);
    QFETCH(QVariantList, expected);

    // One node of the type under test, hence row 0. The fields describe the type, so the node
    // needs no stored properties.
    apply(graph({{type}}));
    const QVariantList fields = role(0, Roles::FieldsRole).toList();
    QCOMPARE(fields.size(), expected.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QVariantMap map = fields[i].toMap();
        const QVariantList wanted = expected[i].toList();
        // The eight keys compared below and one more, which this test does not look at. A key
        // added to the fields changes this number.
        QCOMPARE(map.size(), 9);
        QCOMPARE(map.value("input").toString(), wanted[0].toString());
        QCOMPARE(map.value("output").toString(), wanted[1].toString());
        QCOMPARE(map.value("property").toString(), wanted[2].toString());
        QCOMPARE(map.value("type").toString(), wanted[3].toString());
        QCOMPARE(map.value("inputTypes").toStringList(), wanted[4].toStringList());
        QCOMPARE(map.value("outputTypes").toStringList(), wanted[5].toStringList());
        QCOMPARE(map.value("requiresInput").toBool(), wanted[6].toBool());
        QCOMPARE(map.value("canBeVoid").toBool(), wanted[7].toBool());
    }
}

// Follows stored properties into a row: conversion to the declared type, limits, settings and
// texts; then checks that the record itself was not rewritten on the way.
void tst_ActionBlueprintListModel::values()
{
    Model::ActionBlueprint blueprint = graph({{"test/sink"}});
    Model::NodeInstance &node = blueprint.nodes[0];
    // A stored text is converted to the declared Integer; stored limits narrow the user's.
    Model::NodePropertyInstance &count = node.property("count");
    // The declared type of `count` is Integer, so the row is to give the number 42 while the
    // record keeps the text "42", as the end of the test checks.
    count.value = Model::TypedValue::fromString("42");
    count.valueLimits = Model::ValueLimits::fromIntegerLimits(10, 50);
    count.exposed = true;
    count.userDescription = "Сколько";
    count.control = Model::PropertyManualControl::ControlSlider;
    // The declared items are off, on and auto, with the indexes 0 to 2, so 3 is the first index
    // without an item.
    node.property("mode").value = Model::TypedValue::fromEnum(Model::EnumValue(3));
    apply(blueprint);

    QCOMPARE(role(0, Roles::NameRole).toString(), "Приёмник");
    QCOMPARE(role(0, Roles::CategoryRole).toString(), "Тест");
    QCOMPARE(role(0, Roles::HelpTextRole).toString(), "Принимает");
    QCOMPARE(role(0, Roles::TypeRole).toString(), "test/sink");
    QCOMPARE(role(0, Roles::UidRole).toUuid(), numberedUid(1));

    const QVariantMap stored = value(0, 0);
    // All eight are compared below; a key added to the values changes this number.
    QCOMPARE(stored.size(), 8);
    QCOMPARE(stored.value("name").toString(), "count");
    QCOMPARE(stored.value("value"), QVariant(qint64(42)));
    QCOMPARE(stored.value("displayValue").toString(), "42");
    QCOMPARE(stored.value("exposed").toBool(), true);
    QCOMPARE(stored.value("userDescription").toString(), "Сколько");
    QCOMPARE(stored.value("control").toInt(), int(Model::PropertyManualControl::ControlSlider));
    // Limits are written for a given protocol version, so the expected maps have to be written for
    // the one the model uses, or equal limits could compare as different maps.
    const QVersionNumber version(5, 8, 0);
    QCOMPARE(stored.value("definition").toMap(),
             Model::ValueLimits::fromIntegerLimits(0, 100).toVariant(version));
    QCOMPARE(stored.value("userLimits").toMap(),
             Model::ValueLimits::fromIntegerLimits(10, 50).toVariant(version));

    // An index past the enumeration shows as its number.
    QCOMPARE(value(0, 1).value("displayValue").toString(), "3");
    // The node stores nothing under `zones`: the value shown is the declared default, an empty
    // list.
    QCOMPARE(value(0, 2).value("displayValue").toString(), "Список пуст");
    // Integer limits without a range get the JSON-safe default range.
    QCOMPARE(value(0, 3).value("definition").toMap(),
             Model::ValueLimits::fromIntegerLimits(Model::IntegerLimits::DefaultMin,
                                                   Model::IntegerLimits::DefaultMax)
                     .toVariant(version));
    QCOMPARE(value(0, 3).value("exposed").toBool(), false);

    // Building the row leaves the node record as it came.
    const Model::ActionBlueprint back = readBack();
    // The text is still a text: the conversion for display did not reach the record, so saving an
    // untouched blueprint writes back what came.
    QCOMPARE(back.nodes[0].findProperty("count")->value, Model::TypedValue::fromString("42"));
    // Shown with its default, `free` is still no part of the record: reading a row does not add
    // properties.
    QVERIFY(!back.nodes[0].findProperty("free"));
}

// A stored node whose type the catalogue lacks keeps its row, but with no name, fields or values,
// since these come from the type. Its properties stay in the record, so saving the blueprint does
// not lose them.
void tst_ActionBlueprintListModel::missingType()
{
    Model::ActionBlueprint blueprint = graph({{"gone/type"}});
    // property() adds the property when the node has none of that name, so this stores one that no
    // type declares.
    blueprint.nodes[0].property("kept").value = Model::TypedValue::fromInteger(3);
    apply(blueprint);

    QCOMPARE(m_model->rowCount(), 1);
    QCOMPARE(role(0, Roles::NameRole).toString(), QString());
    QCOMPARE(role(0, Roles::FieldsRole).toList(), QVariantList());
    QCOMPARE(role(0, Roles::FieldValuesRole).toList(), QVariantList());
    QCOMPARE(readBack().nodes[0].findProperty("kept")->value, Model::TypedValue::fromInteger(3));
}

void tst_ActionBlueprintListModel::prettyString_data()
{
    QTest::addColumn<Model::TypedValue>("value");
    QTest::addColumn<Model::ValueLimits>("limits");
    QTest::addColumn<QString>("expected");

    const Model::ValueLimits enumLimits = Model::ValueLimits::fromEnumLimits({"a", "b", "c"});
    const Model::ValueLimits zoneLimits
            = Model::ValueLimits::fromEntityLimits(Model::EntityKind::Zone, {}, false);
    // With a kind the limits do not know, the kind has to come from the value itself.
    const Model::ValueLimits unknownLimits
            = Model::ValueLimits::fromEntityLimits(Model::EntityKind::Unknown, {}, false);

    QTest::addRow("bool true") << Model::TypedValue::fromBool(true)
                               << Model::ValueLimits(Type::Bool) << "Да";
    // The declared type decides how a value reads: under Bool limits the integer 0 is a "no", not
    // the digit 0.
    QTest::addRow("bool limits over integer 0")
            << Model::TypedValue::fromInteger(0) << Model::ValueLimits(Type::Bool) << "Нет";
    QTest::addRow("enum inside") << Model::TypedValue::fromEnum(Model::EnumValue(1)) << enumLimits
                                 << "b";
    QTest::addRow("enum last") << Model::TypedValue::fromEnum(Model::EnumValue(2)) << enumLimits
                               << "c";
    // With three items the indexes run from 0 to 2. The rows around this one take the last valid
    // index, the first past the end and a negative one, the places where a bounds check goes wrong
    // by one.
    QTest::addRow("enum one past the items")
            << Model::TypedValue::fromEnum(Model::EnumValue(3)) << enumLimits << "3";
    QTest::addRow("enum negative")
            << Model::TypedValue::fromEnum(Model::EnumValue(-1)) << enumLimits << "-1";
    QTest::addRow("list of zones")
            << Model::TypedValue::fromList({Model::TypedValue::fromZoneUid(numberedUid(71)),
                                            Model::TypedValue::fromZoneUid(numberedUid(72))})
            << Model::ValueLimits::fromListLimits(zoneLimits, 0, 10) << "[Зона: A, Зона: B]";
    QTest::addRow("empty list")
            << Model::TypedValue::fromList({}) << Model::ValueLimits::fromListLimits(zoneLimits, 0, 10)
            << "Список пуст";
    QTest::addRow("list of one zone")
            << Model::TypedValue::fromList({Model::TypedValue::fromZoneUid(numberedUid(72))})
            << Model::ValueLimits::fromListLimits(zoneLimits, 0, 10) << "[Зона: B]";
    // Zone 73 has the name "C" and the title "C (Цех 2)", and the title is the one to be shown.
    QTest::addRow("zone sharing its name, with its part")
            << Model::TypedValue::fromZoneUid(numberedUid(73)) << zoneLimits << "Зона: C (Цех 2)";
    // No row has number 79: the kind is still named and the name after it stays empty.
    QTest::addRow("zone without a row")
            << Model::TypedValue::fromZoneUid(numberedUid(79)) << zoneLimits << "Зона: ";
    QTest::addRow("unknown limits take the button kind")
            << Model::TypedValue::fromButtonUid(numberedUid(81)) << unknownLimits << "Кнопка: Свет";
    // Number 71 is a zone in the models of this test, given here in a value of the button kind.
    // The limits name the kind, so the zone list is asked and "A" is found.
    QTest::addRow("limits' kind wins over the value's")
            << Model::TypedValue::fromButtonUid(numberedUid(71)) << zoneLimits << "Зона: A";
    // A device is shown by its name alone, without a word for its kind as zones, buttons and parts
    // have.
    QTest::addRow("device by its pretty string")
            << Model::TypedValue::fromDeviceUid(numberedUid(91))
            << Model::ValueLimits::fromEntityLimits(Model::EntityKind::Device, {}, false)
            << "Лампа 1";
    QTest::addRow("plan part") << Model::TypedValue::fromPartUid(numberedUid(95))
                               << Model::ValueLimits::fromEntityLimits(Model::EntityKind::Part, {},
                                                                       false)
                               << "Объект: Склад";
    // No list of names is passed for indicators, so the text falls back to the value's own text
    // form behind a word for unknown.
    QTest::addRow("indicator is unknown")
            << Model::TypedValue::fromIndicatorUid(numberedUid(99))
            << Model::ValueLimits::fromEntityLimits(Model::EntityKind::Indicator, {}, false)
            << "Неизвестно: " + Model::TypedValue::fromIndicatorUid(numberedUid(99)).toString();
    QTest::addRow("integer") << Model::TypedValue::fromInteger(-7)
                             << Model::ValueLimits::fromIntegerLimits(-10, 10) << "-7";
    QTest::addRow("string") << Model::TypedValue::fromString("текст")
                            << Model::ValueLimits(Type::String) << "текст";
    // A boolean where the field declares none reads in words, never as "True" or "False".
    QTest::addRow("true, undeclared") << Model::TypedValue::fromBool(true) << Model::ValueLimits()
                                      << "Да";
    QTest::addRow("false, undeclared") << Model::TypedValue::fromBool(false)
                                       << Model::ValueLimits() << "Нет";
    QTest::addRow("true under text limits") << Model::TypedValue::fromBool(true)
                                            << Model::ValueLimits(Type::String) << "Да";
    QTest::addRow("false under integer limits") << Model::TypedValue::fromBool(false)
                                                << Model::ValueLimits::fromIntegerLimits(0, 1)
                                                << "Нет";
    QTest::addRow("text \"True\" stays a text") << Model::TypedValue::fromString("True")
                                                << Model::ValueLimits(Type::String) << "True";
}

void tst_ActionBlueprintListModel::prettyString()
{
    QFETCH(Model::TypedValue, value);
    QFETCH(Model::ValueLimits, limits);
    QFETCH(QString, expected);

    // Each kind has a number range of its own, from 71, 81, 91 and 95, so a name looked up in the
    // wrong list is not found instead of being found by chance.
    const NamesModel zones({{numberedUid(71), "A"}, {numberedUid(72), "B"}, {numberedUid(73), "C"}},
                           {{numberedUid(73), "C (Цех 2)"}});
    const NamesModel buttons({{numberedUid(81), "Свет"}});
    const NamesModel devices({{numberedUid(91), "Лампа 1"}});
    const NamesModel parts({{numberedUid(95), "Склад"}});
    // The lists go in as devices, zones, parts, buttons. The first four are of one type here, so
    // the compiler would not notice two of them swapped; the expected texts do.
    QCOMPARE(ActionBlueprintListModel::prettyString(value, limits, &devices, &zones, &parts,
                                                    &buttons),
             expected);
}

// A list emptied while the server is away is no reading: a tile keeps the names it showed
// until the list is read again; read again without a zone, it names that zone no more.
void tst_ActionBlueprintListModel::namesKeptWhileTheListIsEmpty()
{
    // The numbers 61 to 64 are used in no other test of this class: names are remembered between
    // calls and even between models, so shared numbers could carry names in from elsewhere.
    const Model::ValueLimits zoneList = Model::ValueLimits::fromListLimits(
            Model::ValueLimits::fromEntityLimits(Model::EntityKind::Zone, {}, false), 0, 10);
    const Model::TypedValue zones = Model::TypedValue::fromList(
            {Model::TypedValue::fromZoneUid(numberedUid(61)),
             Model::TypedValue::fromZoneUid(numberedUid(62))});
    // Just the zone list is given; the others are null. Each call passes a different model object,
    // so a name that outlives its model must be kept outside of it.
    const auto text = [&](const UidKeyAbstractListModel &model) {
        return ActionBlueprintListModel::prettyString(zones, zoneList, nullptr, &model, nullptr,
                                                      nullptr);
    };
    const NamesModel read({{numberedUid(61), "Склад"}, {numberedUid(62), "Цех"}});
    QCOMPARE(text(read), "[Зона: Склад, Зона: Цех]");
    // An empty list counts as "not read now", so the names of the previous reading are still
    // shown.
    const NamesModel emptied({});
    QCOMPARE(text(emptied), "[Зона: Склад, Зона: Цех]");
    // Not empty, so this is a true reading and replaces the remembered names as a whole: 61 is
    // missing and loses its name, 62 gets its new one.
    const NamesModel readAgain({{numberedUid(62), "Цех 2"}, {numberedUid(63), "Офис"}});
    QCOMPARE(text(readAgain), "[Зона: , Зона: Цех 2]");
    // The empty list falls back to the latest reading, not to the first: zone 61 does not come
    // back and 62 keeps the new name.
    QCOMPARE(text(emptied), "[Зона: , Зона: Цех 2]");
    // The other kinds alike.
    const Model::ValueLimits buttonLimits
            = Model::ValueLimits::fromEntityLimits(Model::EntityKind::Button, {}, false);
    const NamesModel buttons({{numberedUid(64), "Свет"}});
    QCOMPARE(ActionBlueprintListModel::prettyString(Model::TypedValue::fromButtonUid(numberedUid(64)),
                                                    buttonLimits, nullptr, nullptr, nullptr,
                                                    &buttons),
             "Кнопка: Свет");
    // The same empty model now stands for the buttons and yields the button's name, where it
    // yielded zone names above: what is remembered is kept apart by kind.
    QCOMPARE(ActionBlueprintListModel::prettyString(Model::TypedValue::fromButtonUid(numberedUid(64)),
                                                    buttonLimits, nullptr, nullptr, nullptr,
                                                    &emptied),
             "Кнопка: Свет");
}

void tst_ActionBlueprintListModel::namesFromClientContext()
{
    // The shell's device and zone lists, found through the client context.
    NamesModel devices({{numberedUid(91), "Лампа 1"}});
    NamesModel zones({{numberedUid(71), "A"}});
    // A copy of the objects now in place, so the catalogue stays reachable; the two lists are
    // added to it. Starting from an empty set would leave the new model without node types.
    ClientContext::Objects objects = ClientContext::objects();
    objects.devicesModel = &devices;
    objects.zonesModel = &zones;
    // Declared after the lists and before the model, so that on leaving the function the model
    // goes first, then the scope, and the lists it refers to last.
    ClientContext::Scope scope(objects);
    // A model of its own, made while the lists stand in the context; m_model was built by init()
    // before they were there.
    ActionBlueprintListModel model;

    Model::ActionBlueprint blueprint = graph({{"test/sink"}});
    blueprint.nodes[0].property("device").value = Model::TypedValue::fromDeviceUid(numberedUid(91));
    blueprint.nodes[0].property("zones").value
            = Model::TypedValue::fromList({Model::TypedValue::fromZoneUid(numberedUid(71))});
    model.setBlueprint(blueprint.toVariant());
    const QVariantList values = model.data(model.index(0), Roles::FieldValuesRole).toList();
    // By the order of the sink's properties, 4 is the device and 2 the list of zones.
    QCOMPARE(values[4].toMap().value("displayValue").toString(), "Лампа 1");
    QCOMPARE(values[2].toMap().value("displayValue").toString(), "[Зона: A]");
}

void tst_ActionBlueprintListModel::withoutListModels()
{
    // The shell has not built its zone model: the name stays unresolved, nothing breaks.
    Model::ActionBlueprint blueprint = graph({{"test/sink"}});
    // When the whole class runs, the test before this one has just named zone 71. The name still
    // stays empty: a missing model is not an empty one, and remembered names are not used for it.
    blueprint.nodes[0].property("zones").value
            = Model::TypedValue::fromList({Model::TypedValue::fromZoneUid(numberedUid(71))});
    apply(blueprint);
    QCOMPARE(value(0, 2).value("displayValue").toString(), "[Зона: ]");
    // A device without its list gives an empty text altogether, as its text would have been the
    // name alone.
    QCOMPARE(ActionBlueprintListModel::prettyString(
                     Model::TypedValue::fromDeviceUid(numberedUid(91)),
                     Model::ValueLimits::fromEntityLimits(Model::EntityKind::Device, {}, false),
                     nullptr, nullptr, nullptr, nullptr),
             QString());
}

// The source texts are Russian, so a translated text shows that the word went through the
// translation and was not put in as a plain literal.
void tst_ActionBlueprintListModel::englishTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/i18n/tarvik_models_en.qm")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const NamesModel zones({{numberedUid(71), "A"}});
    // The one list serves as zones and as buttons, so number 71 has the name "A" in both kinds.
    // Devices and parts get no list, hence the bare "Object: " below.
    const auto text = [&zones](const Model::TypedValue &value, const Model::ValueLimits &limits) {
        return ActionBlueprintListModel::prettyString(value, limits, nullptr, &zones, nullptr,
                                                      &zones);
    };
    // All texts are taken while the translator is installed and compared after it is removed: a
    // failing comparison leaves the function at once, and by then the application is back in its
    // own language.
    const QStringList texts{
            text(Model::TypedValue::fromBool(true), Type::Bool),
            text(Model::TypedValue::fromBool(false), Type::Bool),
            text(Model::TypedValue::fromZoneUid(numberedUid(71)),
                 Model::ValueLimits::fromEntityLimits(Model::EntityKind::Zone, {}, false)),
            text(Model::TypedValue::fromButtonUid(numberedUid(71)),
                 Model::ValueLimits::fromEntityLimits(Model::EntityKind::Button, {}, false)),
            text(Model::TypedValue::fromPartUid(numberedUid(79)),
                 Model::ValueLimits::fromEntityLimits(Model::EntityKind::Part, {}, false)),
            text(Model::TypedValue::fromList({}),
                 Model::ValueLimits::fromListLimits(
                         Model::ValueLimits::fromEntityLimits(Model::EntityKind::Zone, {}, false), 0,
                         10)),
    };
    // Only the beginning is compared, as the indicator's own text form follows it.
    const bool unknown
            = text(Model::TypedValue::fromIndicatorUid(numberedUid(79)),
                   Model::ValueLimits::fromEntityLimits(Model::EntityKind::Indicator, {}, false))
                      .startsWith(QStringLiteral("Unknown: "));
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(texts, (QStringList{"Yes", "No", "Zone: A", "Button: A", "Object: ", "Empty list"}));
    QVERIFY(unknown);
}

// ---------------------------------------------------------------------------------------
// Graph edits

void tst_ActionBlueprintListModel::appliedBlueprint()
{
    // One applied blueprint is to be announced once, and the later edits must not add to that
    // count: blueprintChanged speaks of a new graph, not of changes within one.
    QSignalSpy blueprintChanged(m_model.get(), &ActionBlueprintListModel::blueprintChanged);
    QSignalSpy nameChanged(m_model.get(), &ActionBlueprintListModel::nameChanged);
    apply(graph({{"test/source"}, {"logic/not"}, {"test/sink"}}, {{0, "out", 2, "a"}}));

    QCOMPARE(m_model->rowCount(), 3);
    // Only wired ports are listed after applying. Row 1 has no wires, so its map is empty and
    // holds no zeros.
    QCOMPARE(role(2, Roles::ConnectedInputsRole).toMap(), counters({{"a", 1}}));
    QCOMPARE(role(0, Roles::ConnectedOutputsRole).toMap(), counters({{"out", 1}}));
    QCOMPARE(role(1, Roles::ConnectedInputsRole).toMap(), QVariantMap());
    QCOMPARE(connectionRows(), (QList<QVariantList>{wire(0, 2, "out", "a")}));
    QCOMPARE(m_model->modified(), false);
    QCOMPARE(blueprintChanged.size(), 1);
    QCOMPARE(nameChanged.size(), 1);
    QCOMPARE(m_model->name(), "Граф");

    // The read-back is the held graph, edits included.
    m_model->setNodePosition(1, 160, 32);
    // Read after the move above, which also set the modified flag; the apply further down clears
    // it.
    const Model::ActionBlueprint back = readBack();
    QCOMPARE(back.uid, numberedUid(500));
    QCOMPARE(back.nodes.size(), size_t(3));
    QCOMPARE(back.nodes[1].x, 160.0);
    // Wires are stored by uid and shown by row: row 0 is numberedUid(1).
    QCOMPARE(back.nodes[2].findInput("a")->connectionNode, numberedUid(1));
    QCOMPARE(blueprintChanged.size(), 1);

    // Renaming leaves the flag alone; applying clears it.
    m_model->setName("Новое");
    // Counted from the first blueprint on: one announcement for its name and one for this
    // renaming.
    QCOMPARE(nameChanged.size(), 2);
    QCOMPARE(readBack().name, "Новое");
    // Watches from here on, so the one change counted below is the flag going back to false, not
    // its rise when the node was moved.
    QSignalSpy modifiedChanged(m_model.get(), &ActionBlueprintListModel::modifiedChanged);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // No nodes at all. A range from row 0 to row -1 would be invalid, so nothing may be announced
    // with dataChanged.
    apply(graph({}));
    QCOMPARE(m_model->modified(), false);
    QCOMPARE(modifiedChanged.size(), 1);
    QCOMPARE(m_model->rowCount(), 0);
    // No change is announced over an empty range of rows.
    QCOMPARE(changed.size(), 0);

    // Not a blueprint map: an empty blueprint.
    m_model->setBlueprint(QVariant(42));
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->name(), QString());
}

// An input holds one wire, so wiring a taken input moves the wire to the new source, and three
// rows need new counts: the old source, the new one and the destination.
void tst_ActionBlueprintListModel::makeConnectionMovesWire()
{
    apply(graph({{"test/source"}, {"test/source"}, {"test/sink"}}, {{0, "out", 2, "a"}}));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy modifiedChanged(m_model.get(), &ActionBlueprintListModel::modifiedChanged);

    m_model->makeConnection(1, "out", 2, "a");

    // The source that lost its wire keeps the port with a count of 0; its entry is not removed.
    QCOMPARE(role(0, Roles::ConnectedOutputsRole).toMap(), counters({{"out", 0}}));
    QCOMPARE(role(1, Roles::ConnectedOutputsRole).toMap(), counters({{"out", 1}}));
    QCOMPARE(role(2, Roles::ConnectedInputsRole).toMap(), counters({{"a", 1}}));
    QCOMPARE(connectionRows(), (QList<QVariantList>{wire(1, 2, "out", "a")}));
    // The second source, row 1, is numberedUid(2).
    QCOMPARE(readBack().nodes[2].findInput("a")->connectionNode, numberedUid(2));
    QCOMPARE(m_model->modified(), true);
    QCOMPARE(modifiedChanged.size(), 1);
    // Only the counter roles of the rows at the ends.
    for (const QList<QVariant> &signal : changed) {
        // Argument 2 of dataChanged is the list of roles, and arguments 0 and 1 are the first and
        // last index. One role and equal indexes mean that each signal speaks of one counter of
        // one row.
        const QList<int> roles = signal[2].value<QList<int>>();
        QCOMPARE(roles.size(), 1);
        QVERIFY(roles[0] == Roles::ConnectedInputsRole || roles[0] == Roles::ConnectedOutputsRole);
        QCOMPARE(signal[0].toModelIndex(), signal[1].toModelIndex());
    }
}

// Source and destination are one row here, so the same tile has to show both counters, and the
// wire has the same row at both ends.
void tst_ActionBlueprintListModel::selfConnection()
{
    apply(graph({{"test/source"}, {"test/sink"}}));
    m_model->makeConnection(1, "result", 1, "b");
    QCOMPARE(role(1, Roles::ConnectedInputsRole).toMap(), counters({{"b", 1}}));
    QCOMPARE(role(1, Roles::ConnectedOutputsRole).toMap(), counters({{"result", 1}}));
    QCOMPARE(connectionRows(), (QList<QVariantList>{wire(1, 1, "result", "b")}));
}

void tst_ActionBlueprintListModel::removeConnectionOfUnconnectedInput()
{
    apply(graph({{"test/sink"}}));
    // The starting point: the input has no entry in the record, which differs from an entry
    // without a connection.
    QVERIFY(!readBack().nodes[0].findInput("b"));

    m_model->removeConnection(0, "b");

    // The removal goes through although there was no wire: the count becomes 0 and not -1, the
    // record gains an unconnected entry for the input, and the blueprint counts as modified.
    QCOMPARE(role(0, Roles::ConnectedInputsRole).toMap(), counters({{"b", 0}}));
    const auto input = readBack().nodes[0].findInput("b");
    QVERIFY(input);
    QVERIFY(!input->isConnected());
    QCOMPARE(m_model->modified(), true);
}

void tst_ActionBlueprintListModel::removeNodeUnwiresConsumers()
{
    // The source in row 1 feeds both row 0 and row 2, and row 3 feeds row 2 by another input.
    // Removing row 1 has to cut the first two wires and keep the third.
    apply(graph({{"test/sink"}, {"test/source"}, {"test/sink"}, {"test/sink"}},
                {{1, "out", 0, "a"}, {1, "out", 2, "a"}, {3, "result", 2, "b"}}));
    QCOMPARE(role(1, Roles::ConnectedOutputsRole).toMap(), counters({{"out", 2}}));

    m_model->removeNode(1);

    QCOMPARE(m_model->rowCount(), 3);
    const Model::ActionBlueprint back = readBack();
    QCOMPARE(back.nodes.size(), size_t(3));
    QVERIFY(!back.nodes[0].findInput("a")->isConnected());
    // Formerly row 2, the node has moved up to row 1.
    QVERIFY(!back.nodes[1].findInput("a")->isConnected());
    // An empty map and not a 0 for `a`: after a removal the counts are made anew from the wires
    // that are left.
    QCOMPARE(role(0, Roles::ConnectedInputsRole).toMap(), QVariantMap());
    QCOMPARE(role(1, Roles::ConnectedInputsRole).toMap(), counters({{"b", 1}}));
    // The remaining wire is renumbered with the rows.
    QCOMPARE(connectionRows(), (QList<QVariantList>{wire(2, 1, "result", "b")}));
    QCOMPARE(m_model->modified(), true);

    // Removing the last rows leaves nothing to announce a counter change over.
    m_model->removeNode(0);
    // Two of the three rows are gone after this one; the spy is set up before the last removal,
    // the one that leaves no rows.
    m_model->removeNode(0);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->removeNode(0);
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_model->connections()->rowCount(), 0);
}

// Adds a node of a known type and one the catalogue lacks. Both get a row at the end and mark the
// blueprint as modified.
void tst_ActionBlueprintListModel::addNode()
{
    apply(graph({{"test/source"}}));
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);

    m_model->addNode("test/sink", 64, 80);
    m_model->addNode("not/in/catalogue", 0, 0);

    QCOMPARE(inserted.size(), 2);
    QCOMPARE(m_model->rowCount(), 3);
    QCOMPARE(role(1, Roles::XRole).toDouble(), 64.0);
    QCOMPARE(role(1, Roles::YRole).toDouble(), 80.0);
    QCOMPARE(value(1, 0).value("value"), QVariant(qint64(10)));
    const Model::NodeInstance added = readBack().nodes[1];
    // A new node stores all five declared properties at once, with their defaults and declared
    // limits, unlike an applied node, whose record holds what was stored and no more.
    QCOMPARE(added.properties.size(), size_t(5));
    QCOMPARE(added.properties[0].valueLimits, Model::ValueLimits::fromIntegerLimits(0, 100));
    // The global name joins the node's uid and the property's name with a bar, so it differs from
    // node to node.
    QCOMPARE(added.properties[0].globalName, added.uid.toString() + "|count");
    QVERIFY(added.inputs.empty());
    // The type is kept by its name, so the row can say what is missing although it has no title to
    // show.
    QCOMPARE(role(2, Roles::NameRole).toString(), QString());
    QCOMPARE(role(2, Roles::TypeRole).toString(), "not/in/catalogue");
    QCOMPARE(m_model->modified(), true);
}

void tst_ActionBlueprintListModel::duplicateNode()
{
    // The node to be copied stands in row 3 at 96, 112 and has a wire into `a`, so position,
    // values and wires can each be checked on the copy.
    Model::ActionBlueprint blueprint
            = graph({{"test/source"}, {"test/source"}, {"test/source"}, {"test/sink", 96, 112}},
                    {{0, "out", 3, "a"}});
    Model::NodePropertyInstance &count = blueprint.nodes[3].property("count");
    count.value = Model::TypedValue::fromInteger(33);
    count.exposed = true;
    // Holds the uid of the original. A plain copy would carry it along and give two nodes one
    // global name, so the duplicate has to have it rewritten.
    count.globalName = blueprint.nodes[3].uid.toString() + "|count";
    apply(blueprint);

    // The answer is the row of the copy. It goes to the end, behind rows 0 to 3, so the existing
    // rows and the wires shown by them keep their numbers.
    QCOMPARE(m_model->duplicateNode(3), 4);

    QCOMPARE(m_model->rowCount(), 5);
    const Model::ActionBlueprint back = readBack();
    const Model::NodeInstance &copy = back.nodes[4];
    QVERIFY(copy.uid != back.nodes[3].uid);
    QCOMPARE(copy.type, "test/sink");
    QCOMPARE(copy.x, 96.0);
    QCOMPARE(copy.y, 112.0);
    QCOMPARE(copy.findProperty("count")->value, Model::TypedValue::fromInteger(33));
    QCOMPARE(copy.findProperty("count")->exposed, true);
    QCOMPARE(copy.findProperty("count")->globalName, copy.uid.toString() + "|count");
    // The copy takes the values but not the wires: its inputs are empty and the one wire stays
    // with the original.
    QVERIFY(copy.inputs.empty());
    QCOMPARE(role(4, Roles::ConnectedInputsRole).toMap(), QVariantMap());
    QCOMPARE(value(4, 0).value("value"), QVariant(qint64(33)));
    QCOMPARE(connectionRows().size(), 1);
    QCOMPARE(m_model->modified(), true);
}

void tst_ActionBlueprintListModel::outsideRows()
{
    apply(graph({{"test/source"}, {"test/sink"}}, {{0, "out", 1, "a"}}));
    const QVariant before = m_model->blueprint();
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);

    // Both sides of the valid range of two rows: one below 0 and the first past the end. Each
    // editing method that takes a row must refuse them without a change, a signal or the modified
    // flag.
    for (const int outside : {-1, 2}) {
        QCOMPARE(m_model->duplicateNode(outside), -1);
        m_model->removeNode(outside);
        m_model->setNodePosition(outside, 1, 1);
        m_model->makeConnection(outside, "out", 1, "b");
        m_model->makeConnection(0, "out", outside, "b");
        m_model->removeConnection(outside, "a");
        m_model->setNodeProperty(outside, "count", 5);
        m_model->setNodePropertySettings(outside, "count", true, "x", QVariantMap(), 0);
        m_model->setNodePropertyUserLimits(outside, "count", QVariantMap());
    }

    QCOMPARE(m_model->blueprint(), before);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(inserted.size(), 0);
    QCOMPARE(removed.size(), 0);
    QCOMPARE(m_model->modified(), false);
    // A valid row, but a role that the model does not serve.
    QVERIFY(!m_model->data(m_model->index(0), Qt::DisplayRole).isValid());
    // A list has no children: asked for the rows below a row, it must answer 0 and not its own
    // count.
    QCOMPARE(m_model->rowCount(m_model->index(0)), 0);
}

void tst_ActionBlueprintListModel::setNodeProperty_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("display");

    QTest::addRow("text to integer")
            << "count" << QVariant("5") << true << QVariant(qint64(5)) << "5";
    QTest::addRow("number") << "count" << QVariant(7) << true << QVariant(qint64(7)) << "7";
    // The number is the one stored already, so this must count as no edit at all: no signal and no
    // modified flag.
    QTest::addRow("the value already stored")
            << "count" << QVariant(10) << false << QVariant(qint64(10)) << "10";
    // An enum is set by its index. The stored plain value is the number 2 and the text shown is
    // the item at that index, "auto".
    QTest::addRow("enum index") << "mode" << QVariant(2) << true << QVariant(qint64(2)) << "auto";
}

void tst_ActionBlueprintListModel::setNodeProperty()
{
    QFETCH(QString, property);
    QFETCH(QVariant, given);
    QFETCH(bool, announced);
    QFETCH(QVariant, stored);
    QFETCH(QString, display);

    // The node under test is row 1, so a signal that names the first row by mistake shows. Both
    // values are stored beforehand, so the comparison with the present value meets a real record
    // and not a default.
    Model::ActionBlueprint blueprint = graph({{"test/source"}, {"test/sink"}});
    blueprint.nodes[1].property("count").value = Model::TypedValue::fromInteger(10);
    blueprint.nodes[1].property("mode").value = Model::TypedValue::fromEnum(Model::EnumValue(0));
    apply(blueprint);
    // The place of the property among the sink's values.
    const int entry = property == "count" ? 0 : 1;
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy modifiedChanged(m_model.get(), &ActionBlueprintListModel::modifiedChanged);

    m_model->setNodeProperty(1, property, given);

    QCOMPARE(changed.size(), announced ? 1 : 0);
    if (announced) {
        QCOMPARE(changed[0][0].toModelIndex().row(), 1);
        // A changed value touches the values of the row alone; its fields, name and position are
        // not to be announced.
        QCOMPARE(changed[0][2].value<QList<int>>(), QList<int>{Roles::FieldValuesRole});
    }
    QCOMPARE(m_model->modified(), announced);
    QCOMPARE(modifiedChanged.size(), announced ? 1 : 0);
    QCOMPARE(value(1, entry).value("value"), stored);
    QCOMPARE(value(1, entry).value("displayValue").toString(), display);
    if (announced)
        QCOMPARE(readBack().nodes[1].findProperty(property)->value.toPlainVariant(), stored);

    // The same value again announces nothing.
    const qsizetype announcements = changed.size();
    // For the first data row this sets the text "5" where the integer 5 is held: the comparison
    // has to follow the conversion, or each confirmation of an unchanged text would count as an
    // edit.
    m_model->setNodeProperty(1, property, given);
    QCOMPARE(changed.size(), announcements);
    QCOMPARE(modifiedChanged.size(), announced ? 1 : 0);
}

void tst_ActionBlueprintListModel::propertySettings()
{
    apply(graph({{"test/sink"}}));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);

    // The user can only narrow what the node type declares.
    m_model->setNodePropertyUserLimits(
            0, "count", Model::ValueLimits::fromIntegerLimits(0, 200).toVariant({5, 8, 0}));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_model->modified(), true);
    // Asked for 0 to 200 where the type declares 0 to 100, the model keeps what both allow: the
    // minimum 0 as asked and the maximum cut to 100. The row and the record show the same result.
    const Model::ValueLimits narrowed
            = Model::ValueLimits::fromVariant(value(0, 0).value("userLimits"));
    QCOMPARE(narrowed.integerLimits().min, qint64(0));
    QCOMPARE(narrowed.integerLimits().max, qint64(100));
    QCOMPARE(readBack().nodes[0].findProperty("count")->valueLimits, narrowed);

    // Exposure, caption, limits and kind of control go in with one call and are announced with one
    // signal. The limits 20 to 60 lie inside the declared ones and are taken as they are.
    m_model->setNodePropertySettings(
            0, "count", true, "Сколько",
            Model::ValueLimits::fromIntegerLimits(20, 60).toVariant({5, 8, 0}),
            int(Model::PropertyManualControl::ControlMenu));
    QCOMPARE(changed.size(), 2);
    const QVariantMap settings = value(0, 0);
    QCOMPARE(settings.value("exposed").toBool(), true);
    QCOMPARE(settings.value("userDescription").toString(), "Сколько");
    QCOMPARE(settings.value("control").toInt(), int(Model::PropertyManualControl::ControlMenu));
    QCOMPARE(Model::ValueLimits::fromVariant(settings.value("userLimits")).integerLimits().min,
             qint64(20));
    // No value has been set on this node: the settings leave the declared default of 10 alone,
    // although it lies below the new minimum of 20.
    QCOMPARE(settings.value("value"), QVariant(qint64(10)));
    // Copied out of the optional at once, as the blueprint it was read from lives no longer than
    // this statement.
    const Model::NodePropertyInstance stored = *readBack().nodes[0].findProperty("count");
    QCOMPARE(stored.exposed, true);
    QCOMPARE(stored.userDescription, "Сколько");
    QCOMPARE(stored.control, Model::PropertyManualControl::ControlMenu);
    QCOMPARE(stored.valueLimits.integerLimits().max, qint64(60));

    // An undeclared property changes no row, but the node record gains it.
    m_model->setNodeProperty(0, "undeclared", 5);
    m_model->setNodePropertySettings(0, "undeclared", true, "x", QVariantMap(), 0);
    QCOMPARE(changed.size(), 2);
    const auto added = readBack().nodes[0].findProperty("undeclared");
    QVERIFY(added);
    // Without a declaration there is no type to convert the 5 to, so the property exists with a
    // void value; the settings given afterwards do not reach it either, and `exposed` stays false.
    QVERIFY(added->value.isVoid());
    QCOMPARE(added->exposed, false);
}

// Covers both ways into the list: ordinary nodes enter by properties marked as exposed, panel
// controls by their type. Nodes with neither are left out.
void tst_ActionBlueprintListModel::exposedNodes()
{
    apply(graph({{"test/source"}, {"test/sink"}, {"logic/not"}}));
    QCOMPARE(m_model->exposedNodes(), QVariantList());

    Model::ActionBlueprint blueprint
            = graph({{"test/sink"}, {"property_control/slider"}, {"property_control/slider"}});
    Model::NodeInstance &sink = blueprint.nodes[0];
    // `count` has no caption from the user, so it is listed under its name "count", not under the
    // description its type declares; `mode` is listed under the caption given to it.
    sink.property("count").exposed = true;
    sink.property("mode").exposed = true;
    sink.property("mode").userDescription = "Режим работы";
    blueprint.nodes[1].property("description").value = Model::TypedValue::fromString("Яркость");
    apply(blueprint);

    // In the order of the nodes. The first slider is listed by its caption, the second by the name
    // of its type, since its caption is empty.
    const QVariantList expected{
            QVariantMap{{"uid", numberedUid(1).toString()},
                        {"properties", QStringList{"count", "Режим работы"}}},
            QVariantMap{{"uid", numberedUid(2).toString()}, {"properties", QStringList{"Яркость"}}},
            QVariantMap{{"uid", numberedUid(3).toString()},
                        {"properties", QStringList{"Ползунок"}}},
    };
    QCOMPARE(m_model->exposedNodes(), expected);
    QCOMPARE(m_model->modified(), false);
}

void tst_ActionBlueprintListModel::replaceFromClipboard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pasted");

    // Three nodes and one wire, against the single node that replaceFromClipboard() starts with,
    // so the row count tells whether the paste took place.
    const Model::ActionBlueprint other
            = graph({{"test/sink"}, {"test/source"}, {"logic/not"}}, {{1, "out", 0, "a"}});
    // Text as the clipboard writer makes it, so writing and reading are checked against each
    // other.
    QTest::addRow("blueprint text") << BlueprintClipboard::write(other, {}) << true;
    // Valid JSON with a list of nodes, refused for want of the marker: a text from elsewhere that
    // happens to look alike must not replace the graph.
    QTest::addRow("no marker") << R"({"name": "x", "nodes": []})" << false;
    QTest::addRow("empty clipboard") << QString() << false;
    // The marker alone would read as an empty graph and wipe the user's nodes.
    QTest::addRow("marker in text that is no JSON")
            << "TarvikDured blueprint data, version 5.8.0" << false;
    QTest::addRow("marker in a JSON array")
            << R"(["TarvikDured blueprint data, version 5.8.0"])" << false;
}

void tst_ActionBlueprintListModel::replaceFromClipboard()
{
    QFETCH(QString, text);
    QFETCH(bool, pasted);

    apply(graph({{"test/source"}}));
    const QVariant before = m_model->blueprint();
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QGuiApplication::clipboard()->setText(text);

    // The return value, the modified flag and the model reset have to tell the same story: all
    // three on success, none of them on refusal.
    QCOMPARE(m_model->replaceFromClipboard(), pasted);

    QCOMPARE(m_model->modified(), pasted);
    QCOMPARE(reset.size(), pasted ? 1 : 0);
    if (!pasted) {
        // A refused paste leaves the whole blueprint as it was, not merely the number of its rows.
        QCOMPARE(m_model->blueprint(), before);
        QCOMPARE(m_model->rowCount(), 1);
        return;
    }
    QCOMPARE(m_model->rowCount(), 3);
    const Model::ActionBlueprint back = readBack();
    // The graph's own name and uid stay; the nodes are the pasted ones.
    QCOMPARE(back.name, "Граф");
    QCOMPARE(back.uid, numberedUid(500));
    QCOMPARE(back.nodes[0].type, "test/sink");
}

void tst_ActionBlueprintListModel::pasteKeepsWires()
{
    apply(graph({{"test/source"}}));
    // The sink comes first and the source second, so the wire runs from row 1 to row 0. The rows
    // of the wire therefore have to be found among the pasted nodes; the graph shown before had
    // one node.
    QGuiApplication::clipboard()->setText(BlueprintClipboard::write(
            graph({{"test/sink"}, {"test/source"}}, {{1, "out", 0, "a"}}), {}));
    QVERIFY(m_model->replaceFromClipboard());
    QCOMPARE(role(0, Roles::ConnectedInputsRole).toMap(), counters({{"a", 1}}));
    QCOMPARE(role(1, Roles::ConnectedOutputsRole).toMap(), counters({{"out", 1}}));
    QCOMPARE(connectionRows(), (QList<QVariantList>{wire(1, 0, "out", "a")}));
}

void tst_ActionBlueprintListModel::catalogueChangeKeepsEdits_data()
{
    // What the catalogue changes of the sink's type, and the roles its row tells.
    QTest::addColumn<QString>("change");
    // Each data row changes one thing, so the role list is exact: a change of the type's name must
    // not announce its fields as well.
    QTest::addColumn<QList<int>>("roles");
    QTest::addRow("its name") << QStringLiteral("name") << QList<int>{Roles::NameRole};
    QTest::addRow("its help text") << QStringLiteral("help text") << QList<int>{Roles::HelpTextRole};
    QTest::addRow("its category") << QStringLiteral("category") << QList<int>{Roles::CategoryRole};
    QTest::addRow("a field's description")
            << QStringLiteral("field description") << QList<int>{Roles::FieldsRole};
}

void tst_ActionBlueprintListModel::catalogueChangeKeepsEdits()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, roles);

    // Row 0 is of a type that stays the same and row 1 of the one that changes; a value and a wire
    // are then edited and left unsaved, as work that the new catalogue must not undo.
    apply(graph({{"test/source"}, {"test/sink"}}));
    m_model->setNodeProperty(1, "count", 42);
    m_model->makeConnection(0, "out", 1, "a");
    QVERIFY(m_model->modified());
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy wiresReset(m_model->connections(), &QAbstractItemModel::modelReset);

    // The whole catalogue again with one entry altered, since publishing replaces the list as a
    // whole.
    std::vector<Model::NodeDescription> renamed = graphCatalogue();
    for (Model::NodeDescription &node : renamed) {
        if (node.type != "test/sink")
            continue;
        if (change == u"name")
            node.name = "Новый приёмник";
        else if (change == u"help text")
            node.helpText = "Принимает число";
        else if (change == u"category")
            node.category = "Другие";
        else if (change == u"field description")
            node.properties.at(0).description = "Сколько раз";
    }
    m_actions->onAvailableNodesUpdated(renamed);

    // Only the renamed type's row, and only its name: the tiles stay, with what is being
    // typed into them.
    QCOMPARE(reset.size(), 0);
    // The wires have a model of their own, so it has to be watched apart: a reset there would
    // rebuild the drawn wires though none of them changed.
    QCOMPARE(wiresReset.size(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), roles);
    // The catalogue comes again with every blueprint saved anywhere: the edits stay edits,
    // and leaving the blueprint still asks about them.
    QCOMPARE(m_model->modified(), true);
    if (change == u"name")
        QCOMPARE(role(1, Roles::NameRole).toString(), "Новый приёмник");
    // The edited value is still in place although the type behind it was replaced.
    QCOMPARE(value(1, 0).value("value"), QVariant(qint64(42)));
    QCOMPARE(role(1, Roles::ConnectedInputsRole).toMap(), counters({{"a", 1}}));
    QCOMPARE(role(0, Roles::ConnectedOutputsRole).toMap(), counters({{"out", 1}}));
    QCOMPARE(connectionRows(), (QList<QVariantList>{wire(0, 1, "out", "a")}));
}

// The catalogue as it was, published again (another blueprint saved somewhere): nothing of
// the canvas is announced.
void tst_ActionBlueprintListModel::sameCatalogueAnnouncesNothing()
{
    // The slider, a wire and an edited value are there to give an unneeded refresh something to
    // announce.
    apply(graph({{"test/source"}, {"test/sink"}, {"property_control/slider"}}, {{0, "out", 1, "a"}}));
    m_model->setNodeProperty(1, "count", 42);
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy wires(m_model->connections(), &QAbstractItemModel::modelReset);
    QSignalSpy blueprint(m_model.get(), &ActionBlueprintListModel::blueprintChanged);

    // Built anew, so these are equal but separate objects: telling that nothing changed takes a
    // comparison of contents.
    m_actions->onAvailableNodesUpdated(graphCatalogue());

    QCOMPARE(reset.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(wires.size(), 0);
    QCOMPARE(blueprint.size(), 0);
    QVERIFY(m_model->modified());
    QCOMPARE(value(1, 0).value("value"), QVariant(qint64(42)));
}

// ---------------------------------------------------------------------------------------
// Another station's save of the blueprint being edited

void tst_ActionBlueprintListModel::mergeRecordOfAGraph()
{
    // The record is a nested map made for comparing field by field: nodes lie under their uids and
    // not under their positions, so adding or removing one does not shift the paths of the others.
    Model::ActionBlueprint held = graph({{"test/source", 16, 32}, {"test/sink", 48, 64}},
                                        {{0, "out", 1, "a"}});
    held.nodes[1].property("count").value = Model::TypedValue::fromInteger(5);
    const QVariantMap record = ActionBlueprintListModel::mergeRecord(held);
    QCOMPARE(record.value("name").toString(), "Граф");
    const QVariantMap nodes = record.value("nodes").toMap();
    // QVariantMap sorts its keys, and the texts of numbered uids sort by number, so the list has a
    // fixed order.
    QCOMPARE(nodes.keys(), (QStringList{numberedUid(1).toString(), numberedUid(2).toString()}));
    const QVariantMap sink = nodes.value(numberedUid(2).toString()).toMap();
    QCOMPARE(sink.value("type").toString(), "test/sink");
    QCOMPARE(sink.value("x").toDouble(), 48.0);
    QCOMPARE(sink.value("y").toDouble(), 64.0);
    const QVariantMap count = sink.value("properties").toMap().value("count").toMap();
    // Two levels of "value": the outer one is the property's field and holds the typed value as a
    // map, the inner one is the number in it. Paths of clashes end in ".value.value" for this
    // reason.
    QCOMPARE(count.value("value").toMap().value("value").toLongLong(), 5);
    // The wire is one value under the input it feeds, the ports no field of the node.
    QCOMPARE(record.value("links").toMap(),
             (QVariantMap{{numberedUid(2).toString() + "|a", numberedUid(1).toString() + "|out"}}));
    QVERIFY(!sink.contains("inputs"));
    QVERIFY(!sink.contains("outputs"));

    // Taken back as it is, the record changes nothing.
    apply(held);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    // Taking a record compares it with the nodes held; equal nodes are not announced and not
    // rebuilt.
    m_model->takeRecord(record);
    QCOMPARE(changed.size(), 1); // the wire counts, refreshed
    QCOMPARE(readBack().toVariant(), held.toVariant());
}

void tst_ActionBlueprintListModel::mergedWithAnotherStation_data()
{
    QTest::addColumn<EditHere>("here");
    QTest::addColumn<EditThere>("there");
    QTest::addColumn<Expected>("expected");
    QTest::addColumn<QStringList>("clashes");

    // An edit made here, through the model and by row. Rows and positions agree in the starting
    // graph, so count(1, ...) and storedCount(1, ...) speak of the same node.
    const auto count = [](int row, qint64 value) {
        return EditHere([row, value](ActionBlueprintListModel &model) {
            model.setNodeProperty(row, "count", value);
        });
    };
    const auto storedCount = [](int node, qint64 value) {
        return EditThere([node, value](Model::ActionBlueprint &blueprint) {
            blueprint.nodes[size_t(node)].property("count").value = Model::TypedValue::fromInteger(value);
        });
    };
    // -1 stands for a property that has no record, a value no case below sets.
    const auto countOf = [](const Model::ActionBlueprint &blueprint, int node) {
        const auto property = blueprint.nodes[size_t(node)].findProperty("count");
        return property ? property->value.toInteger() : -1;
    };
    // Looks the node up by its uid, not by position, as a removal may have shifted the nodes. A
    // missing node, a missing input and an unconnected one all give a null uid.
    const auto sourceOf = [](const Model::ActionBlueprint &blueprint, int node, const QString &input) {
        const auto found = blueprint.findNodeCopy(numberedUid(quint32(node) + 1));
        const auto wired = found ? found->findInput(input) : std::nullopt;
        return wired && wired->isConnected() ? wired->connectionNode : QUuid();
    };
    // The paths of the two sinks in the record: positions 1 and 2, hence the numbers 2 and 3.
    const QString sink1 = "nodes." + numberedUid(2).toString();
    const QString sink2 = "nodes." + numberedUid(3).toString();

    QTest::newRow("a property of another node")
            << count(1, 42) << storedCount(2, 7)
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(countOf(merged, 1), 42);
                   QCOMPARE(countOf(merged, 2), 7);
               })
            << QStringList();
    QTest::newRow("another field of the same node")
            << EditHere([](ActionBlueprintListModel &model) { model.setNodePosition(1, 320, 160); })
            << storedCount(1, 7)
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(merged.nodes[1].x, 320.0);
                   QCOMPARE(countOf(merged, 1), 7);
               })
            << QStringList();
    // Changed on both sides to different values: the value from here stays and the clash is
    // reported with its full path, down to the number itself.
    QTest::newRow("the same property")
            << count(1, 42) << storedCount(1, 7)
            << Expected([=](const Model::ActionBlueprint &merged) { QCOMPARE(countOf(merged, 1), 42); })
            << QStringList{sink1 + ".properties.count.value.value"};
    // Both sides arrived at 42, so there is nothing to decide and no clash.
    QTest::newRow("the same property alike")
            << count(1, 42) << storedCount(1, 42)
            << Expected([=](const Model::ActionBlueprint &merged) { QCOMPARE(countOf(merged, 1), 42); })
            << QStringList();
    QTest::newRow("wires into two inputs")
            << EditHere([](ActionBlueprintListModel &model) { model.makeConnection(0, "out", 1, "a"); })
            << EditThere([](Model::ActionBlueprint &blueprint) {
                   blueprint.setNodeInputConnection(numberedUid(1), "out", numberedUid(3), "b");
               })
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(sourceOf(merged, 1, "a"), numberedUid(1));
                   QCOMPARE(sourceOf(merged, 2, "b"), numberedUid(1));
               })
            << QStringList();
    // A wire lies under the input it feeds, so two sources for one input meet in a single field:
    // the one drawn here stays and the field is named.
    QTest::newRow("one input wired two ways")
            << EditHere([](ActionBlueprintListModel &model) { model.makeConnection(0, "out", 1, "a"); })
            << EditThere([](Model::ActionBlueprint &blueprint) {
                   blueprint.setNodeInputConnection(numberedUid(3), "result", numberedUid(2), "a");
               })
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(sourceOf(merged, 1, "a"), numberedUid(1));
               })
            << QStringList{"links." + numberedUid(2).toString() + "|a"};
    // The wire was there at the start and was not touched here, so its removal by the other side
    // is taken over without a clash.
    QTest::newRow("a wire taken off there")
            << count(1, 42)
            << EditThere([](Model::ActionBlueprint &blueprint) {
                   blueprint.resetNodeInputConnection(numberedUid(3), "a");
               })
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(sourceOf(merged, 2, "a"), QUuid());
                   QCOMPARE(countOf(merged, 1), 42);
               })
            << QStringList();
    // A node known to one side alone cannot clash. It is appended, so the rows already shown keep
    // their places.
    QTest::newRow("a node added there")
            << count(1, 42)
            << EditThere([](Model::ActionBlueprint &blueprint) {
                   blueprint.nodes.emplace_back(numberedUid(9), "logic/not").x = 640;
               })
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(merged.nodes.size(), size_t(4));
                   QCOMPARE(merged.nodes[3].uid, numberedUid(9));
                   QCOMPARE(merged.nodes[3].x, 640.0);
                   QCOMPARE(countOf(merged, 1), 42);
               })
            << QStringList();
    QTest::newRow("a node removed there, left alone here")
            << count(1, 42)
            << EditThere([](Model::ActionBlueprint &blueprint) { blueprint.removeNode(numberedUid(3)); })
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(merged.nodes.size(), size_t(2));
                   QVERIFY(!merged.findNodeCopy(numberedUid(3)));
                   QCOMPARE(countOf(merged, 1), 42);
               })
            << QStringList();
    // An edit here outweighs a removal there: the node stays with its edit. The clash names the
    // whole node, since the other side has no field of it left.
    QTest::newRow("a node removed there, edited here")
            << count(2, 42)
            << EditThere([](Model::ActionBlueprint &blueprint) { blueprint.removeNode(numberedUid(3)); })
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(merged.nodes.size(), size_t(3));
                   QCOMPARE(countOf(merged, 2), 42);
               })
            << QStringList{sink2};
    // The other way round: the removal made here stands, and the clash names the value that was
    // changed there and is now lost.
    QTest::newRow("a node removed here, changed there")
            << EditHere([](ActionBlueprintListModel &model) { model.removeNode(2); })
            << storedCount(2, 7)
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(merged.nodes.size(), size_t(2));
                   QVERIFY(!merged.findNodeCopy(numberedUid(3)));
               })
            << QStringList{sink2 + ".properties.count.value.value"};
    // `mode` had no record at the start, so what is lost is the whole property; the clash is
    // expected at that path or below it.
    QTest::newRow("a node removed here, a property added to it there")
            << EditHere([](ActionBlueprintListModel &model) { model.removeNode(2); })
            << EditThere([](Model::ActionBlueprint &blueprint) {
                   blueprint.nodes[2].property("mode").value = Model::TypedValue::fromEnum(Model::EnumValue(2));
               })
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(merged.nodes.size(), size_t(2));
                   QVERIFY(!merged.findNodeCopy(numberedUid(3)));
               })
            << QStringList{sink2 + ".properties.mode"};
    // The merge sees no clash: a new wire here and a removed node there are different fields. The
    // wire has lost its source, though, so the model must leave it out when it takes the record.
    QTest::newRow("a wire here from a node removed there")
            << EditHere([](ActionBlueprintListModel &model) { model.makeConnection(0, "out", 1, "b"); })
            << EditThere([](Model::ActionBlueprint &blueprint) { blueprint.removeNode(numberedUid(1)); })
            << Expected([=](const Model::ActionBlueprint &merged) {
                   QCOMPARE(merged.nodes.size(), size_t(2));
                   QCOMPARE(sourceOf(merged, 1, "b"), QUuid());
               })
            << QStringList();
}

// The editor's copy, another station's save and the copy as it began meet in the shared
// merge, node by node and wire by wire; the model shows the outcome and keeps `modified`.
void tst_ActionBlueprintListModel::mergedWithAnotherStation()
{
    QFETCH(EditHere, here);
    QFETCH(EditThere, there);
    QFETCH(Expected, expected);
    QFETCH(QStringList, clashes);

    // Two sinks with a wire between them and one from the source. Every case starts from this
    // graph, whose wires {2, "result", 1, "b"} and {0, "out", 2, "a"} are part of what must
    // survive or go.
    Model::ActionBlueprint server = graph({{"test/source"}, {"test/sink", 200}, {"test/sink", 400}},
                                          {{2, "result", 1, "b"}, {0, "out", 2, "a"}});
    // As the editor adds them: with their properties.
    for (size_t node : {1, 2})
        server.nodes[node].property("count").value = Model::TypedValue::fromInteger(10);
    apply(server);
    // The common starting point of both sides. It has to be taken before the edit here, or that
    // edit would not show as a difference.
    const QVariantMap began = m_model->record();
    here(*m_model);
    QVERIFY(m_model->modified());
    // The other station's copy starts from the graph as applied and so knows nothing of the edit
    // made here.
    Model::ActionBlueprint latest = server;
    there(latest);

    // The three records in their order: as it began, as it is here, as it is stored now. The
    // outcome holds the merged record and the paths on which the two sides disagree.
    const FieldMerge::Outcome outcome
            = FieldMerge::merge(began, m_model->record(), ActionBlueprintListModel::mergeRecord(latest));
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    m_model->takeRecord(outcome.merged);
    // Each clash is a field at or under one of those named, and each of them has one.
    for (const QString &clash : outcome.clashes) {
        // Checked in both directions, here for a clash too many and in the next loop for one too
        // few. The messages name the path, which a comparison of counts would not.
        QVERIFY2(std::any_of(clashes.cbegin(), clashes.cend(),
                             [&clash](const QString &path) {
                                 // The dot keeps the match to whole steps of a path: "a.count"
                                 // covers "a.count.value" but not "a.counter".
                                 return clash == path || clash.startsWith(path + '.');
                             }),
                 qPrintable(outcome.clashes.join(' ')));
    }
    for (const QString &path : clashes) {
        QVERIFY2(std::any_of(outcome.clashes.cbegin(), outcome.clashes.cend(),
                             [&path](const QString &clash) {
                                 return clash == path || clash.startsWith(path + '.');
                             }),
                 qPrintable(path));
    }
    // A reset would make all tiles anew and drop what the operator is doing in them; rows may be
    // inserted, removed or changed one by one instead.
    QCOMPARE(reset.size(), 0);
    QVERIFY(m_model->modified());
    expected(readBack());
    // A failing QCOMPARE inside `expected` leaves that function alone, so the failure has to be
    // asked for here; otherwise the checks below would go on with a wrong graph.
    if (QTest::currentTestFailed())
        return;
    // The rows and the wires follow the merged graph.
    const Model::ActionBlueprint merged = readBack();
    QCOMPARE(m_model->rowCount(), int(merged.nodes.size()));
    // The wires shown are counted against the connected inputs of the merged graph, so one that
    // was dropped must be missing in both places.
    int wires = 0;
    for (size_t row = 0; row < merged.nodes.size(); ++row) {
        QCOMPARE(role(int(row), Roles::UidRole).toUuid(), merged.nodes[row].uid);
        for (const Model::NodeInputInstance &input : merged.nodes[row].inputs)
            wires += input.isConnected() ? 1 : 0;
    }
    QCOMPARE(m_model->connections()->rowCount(), wires);
}

namespace {

// A panel slider captioned "Подпись" and a sink counting 10, as stored.
Model::ActionBlueprint typingGraph()
{
    // Both values are stored, so each has its place in the record from the start and an edit of it
    // shows as a changed value, not as an added property.
    Model::ActionBlueprint blueprint = graph({{"property_control/slider"}, {"test/sink", 200}});
    blueprint.nodes[0].property("description").value = Model::TypedValue::fromString("Подпись");
    blueprint.nodes[1].property("count").value = Model::TypedValue::fromInteger(10);
    return blueprint;
}

// `node` is a position from 0. Without a record the result is an invalid QVariant, which reads as
// an empty text or 0 and so matches none of the expected values.
QVariant propertyOf(const Model::ActionBlueprint &blueprint, size_t node, const QString &name)
{
    const std::optional<Model::NodePropertyInstance> property = blueprint.nodes.at(node).findProperty(name);
    return property ? property->value.toPlainVariant() : QVariant();
}

} // namespace

// A text typed into a field and not yet confirmed is an edit of that field for the merge:
// another station's value of it is a clash, and the node keeps its own value under the text
// (the text reaches it when confirmed); another station's change of another field, or of one
// typed back to what it holds, is taken in.
void tst_ActionBlueprintListModel::typedTextIsAnEditOfItsField_data()
{
    // The number of the node's uid, from 1, as setTyped takes a uid; propertyOf in the
    // expectations counts positions from 0. So 1 here and 0 there are both the slider.
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<EditThere>("there");
    QTest::addColumn<QStringList>("clashes");
    QTest::addColumn<Expected>("expected");

    const QString caption = "nodes." + numberedUid(1).toString(QUuid::WithBraces) + ".properties.description";
    const QString count = "nodes." + numberedUid(2).toString(QUuid::WithBraces) + ".properties.count";
    const EditThere captionThere = [](Model::ActionBlueprint &blueprint) {
        blueprint.nodes[0].property("description").value = Model::TypedValue::fromString("Станция B");
    };
    const EditThere countThere = [](Model::ActionBlueprint &blueprint) {
        blueprint.nodes[1].property("count").value = Model::TypedValue::fromInteger(42);
    };
    // The text "abc" makes the field count as edited, so the other station's caption is a clash;
    // the graph still holds "Подпись", as "abc" was not confirmed.
    QTest::newRow("the same field there")
            << 1 << "description" << QVariant("abc") << captionThere << QStringList{caption}
            << Expected([](const Model::ActionBlueprint &merged) {
                   QCOMPARE(propertyOf(merged, 0, "description").toString(), "Подпись");
               });
    QTest::newRow("another field there")
            << 1 << "description" << QVariant("abc") << countThere << QStringList()
            << Expected([](const Model::ActionBlueprint &merged) {
                   QCOMPARE(propertyOf(merged, 0, "description").toString(), "Подпись");
                   QCOMPARE(propertyOf(merged, 1, "count").toInt(), 42);
               });
    // The typed text equals the one held, so nothing was edited and the caption set by the other
    // station comes in.
    QTest::newRow("typed back to the text it holds, changed there")
            << 1 << "description" << QVariant("Подпись") << captionThere << QStringList()
            << Expected([](const Model::ActionBlueprint &merged) {
                   QCOMPARE(propertyOf(merged, 0, "description").toString(), "Станция B");
               });
    // Read as the property's type, as the node would take it.
    QTest::newRow("a number typed, changed there")
            << 2 << "count" << QVariant("7") << countThere << QStringList{count}
            << Expected([](const Model::ActionBlueprint &merged) {
                   QCOMPARE(propertyOf(merged, 1, "count").toInt(), 10);
               });
    // The text "10" read as an Integer is the 10 held by the node. Compared as a text with a
    // number it would seem to be an edit and cause a clash.
    QTest::newRow("a number typed as the one it holds, changed there")
            << 2 << "count" << QVariant("10") << countThere << QStringList()
            << Expected([](const Model::ActionBlueprint &merged) {
                   QCOMPARE(propertyOf(merged, 1, "count").toInt(), 42);
               });
}

void tst_ActionBlueprintListModel::typedTextIsAnEditOfItsField()
{
    QFETCH(int, node);
    QFETCH(QString, property);
    QFETCH(QVariant, typed);
    QFETCH(EditThere, there);
    QFETCH(QStringList, clashes);
    QFETCH(Expected, expected);

    const Model::ActionBlueprint server = typingGraph();
    apply(server);
    // With nothing typed the two records are equal; from here on they differ in the typed text,
    // which editingRecord() includes and record() does not.
    const QVariantMap began = m_model->editingRecord();
    QCOMPARE(began, m_model->record());
    m_model->setTyped(numberedUid(quint32(node)).toString(), property, typed);
    // The node holds what it held: nothing is confirmed.
    QCOMPARE(m_model->record(), began);
    QVERIFY(!m_model->modified());
    Model::ActionBlueprint latest = server;
    there(latest);

    // The editing record stands for this side. With record() in its place the typed text would be
    // invisible to the merge and the other station's value would be taken without notice.
    const FieldMerge::Outcome outcome = FieldMerge::merge(began, m_model->editingRecord(),
                                                          ActionBlueprintListModel::mergeRecord(latest));
    // Several clashes can lie under one property. Each is reduced to the path expected for it and
    // taken once, so the lists can be compared exactly, and a clash outside of them fails at once.
    QStringList under;
    for (const QString &clash : outcome.clashes) {
        const auto named = std::find_if(clashes.cbegin(), clashes.cend(), [&clash](const QString &path) {
            return clash == path || clash.startsWith(path + '.');
        });
        if (named == clashes.cend())
            QFAIL(qPrintable("a clash that is none: " + clash));
        if (!under.contains(*named))
            under << *named;
    }
    QCOMPARE(under, clashes);
    // The merged record carries the typed text, yet the model is to keep the node's own value
    // under it, as the expectations check.
    m_model->takeRecord(outcome.merged);
    expected(readBack());
}

// What was typed into a field goes once it is confirmed, with its node and with the blueprint
// shown: the merge reads the node's values again.
void tst_ActionBlueprintListModel::typedTextGoesWithItsField_data()
{
    // Each way in which a typed text may end, and the number of nodes left afterwards.
    QTest::addColumn<EditHere>("ending");
    QTest::addColumn<int>("nodes");
    // Whether the text typed into the other node's field stays.
    QTest::addColumn<bool>("otherStays");

    // An invalid QVariant means that nothing is being typed in this field any more.
    QTest::newRow("confirmed") << EditHere([](ActionBlueprintListModel &model) {
        model.setTyped(numberedUid(1).toString(), "description", QVariant());
    }) << 2 << true;
    // A null from QML arrives as a valid QVariant holding nullptr, so a test for validity alone
    // would take it for a typed text.
    QTest::newRow("confirmed, as QML gives no text") << EditHere([](ActionBlueprintListModel &model) {
        model.setTyped(numberedUid(1).toString(), "description", QVariant::fromValue(nullptr));
    }) << 2 << true;
    QTest::newRow("its node removed here") << EditHere([](ActionBlueprintListModel &model) {
        model.removeNode(0);
    }) << 1 << true;
    // The removal comes in with a record, as after a merge, and not through removeNode; the typed
    // text has to go on this path too.
    QTest::newRow("its node removed there") << EditHere([](ActionBlueprintListModel &model) {
        Model::ActionBlueprint latest = Model::ActionBlueprint::fromVariant(model.blueprint());
        latest.removeNode(numberedUid(1));
        model.takeRecord(ActionBlueprintListModel::mergeRecord(latest));
    }) << 1 << true;
    // Every tile is made anew.
    QTest::newRow("the blueprint shown anew") << EditHere([](ActionBlueprintListModel &model) {
        model.setBlueprint(typingGraph().toVariant());
    }) << 2 << false;
}

void tst_ActionBlueprintListModel::typedTextGoesWithItsField()
{
    QFETCH(EditHere, ending);
    QFETCH(int, nodes);
    QFETCH(bool, otherStays);

    apply(typingGraph());
    m_model->setTyped(numberedUid(1).toString(), "description", "abc");
    m_model->setTyped(numberedUid(2).toString(), "count", "7");
    // Makes sure there is something to lose: the typed texts do show before the ending is run.
    QVERIFY(m_model->editingRecord() != m_model->record());
    ending(*m_model);
    QCOMPARE(m_model->rowCount(), nodes);
    const QString count = "nodes." + numberedUid(2).toString(QUuid::WithBraces) + ".properties.count.value";
    // For the sink's count "7" is typed and 10 is held, so the two records differ in this field
    // exactly as long as the typed text is kept.
    QCOMPARE(!FieldMerge::same(FieldMerge::valueAt(m_model->editingRecord(), count),
                               FieldMerge::valueAt(m_model->record(), count)),
             otherStays);
    // With that one confirmed as well, the record is the nodes' own.
    m_model->setTyped(numberedUid(2).toString(), "count", QVariant());
    // The sink's text has just been withdrawn. Any difference left would come from the slider's
    // text, so equality shows that the ending removed that one.
    QCOMPARE(m_model->editingRecord(), m_model->record());
}

void tst_ActionBlueprintListModel::takenRecordKeepsTheTilesOfNodesItLeft()
{
    apply(graph({{"test/sink"}, {"test/sink"}, {"test/sink"}}));
    // The other station's copy: the second node moved and the first removed, in one save.
    Model::ActionBlueprint latest = readBack();
    latest.nodes[1].x = 96;
    latest.removeNode(numberedUid(1));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    m_model->takeRecord(ActionBlueprintListModel::mergeRecord(latest));
    QCOMPARE(removed.size(), 1);
    // The arguments of rowsRemoved are parent, first and last, so this is the first removed row.
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.size(), 0);
    // The moved node's row, now the first, and the wire counts of all; the third untouched.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    // Row 0 at both ends: the removal came first, so the moved node is announced under its new row
    // and not as row 1.
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 0);
    QCOMPARE(m_model->data(m_model->index(0), Roles::XRole).toDouble(), 96.0);
    QCOMPARE(m_model->rowCount(), 2);
}

// The save dialog's order of the exposed properties is the order of the stored nodes: what
// is saved follows it, a node added here and not saved yet staying last, while the rows and
// so the tiles stay where they are.
void tst_ActionBlueprintListModel::orderLikeTheServers()
{
    // Two sliders among other nodes, so the order of the exposed ones can be told apart from that
    // of all; the wire from row 1 to row 3 shows whether row numbers stay valid.
    apply(graph({{"property_control/slider"}, {"test/source"}, {"property_control/slider"}, {"test/sink"}},
                {{1, "out", 3, "a"}}));
    m_model->addNode("logic/not", 0, 0);
    // The new node gets its uid from the model, so it has to be read from the row.
    const QUuid added = role(4, Roles::UidRole).toUuid();
    const QStringList stored{numberedUid(1).toString(), numberedUid(2).toString(), numberedUid(3).toString(),
                             numberedUid(4).toString()};
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy wires(m_model->connections(), &QAbstractItemModel::modelReset);
    // The order that would be saved, taken from the read-back blueprint and not from the rows,
    // which keep an order of their own.
    const auto savedUids = [this] {
        QList<QUuid> uids;
        for (const Model::NodeInstance &node : readBack().nodes)
            uids.append(node.uid);
        return uids;
    };
    const auto exposedUids = [this] {
        QList<QUuid> uids;
        for (const QVariant &node : m_model->exposedNodes())
            uids.append(QUuid::fromString(node.toMap().value("uid").toString()));
        return uids;
    };
    m_model->orderLike(stored);
    QCOMPARE(savedUids(), (QList<QUuid>{numberedUid(1), numberedUid(2), numberedUid(3), numberedUid(4), added}));

    // The stored order as 3, 4, 1, 2. The node added here is not in the list and so follows after
    // those that are.
    m_model->orderLike({stored[2], stored[3], stored[0], stored[1]});
    QCOMPARE(savedUids(), (QList<QUuid>{numberedUid(3), numberedUid(4), numberedUid(1), numberedUid(2), added}));
    QCOMPARE(exposedUids(), (QList<QUuid>{numberedUid(3), numberedUid(1)}));
    // The rows, their tiles and the wires stay as they were.
    QCOMPARE(reset.size(), 0);
    QCOMPARE(moved.size(), 0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(wires.size(), 0);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(role(row, Roles::UidRole).toUuid(), numberedUid(quint32(row) + 1));
    QCOMPARE(role(4, Roles::UidRole).toUuid(), added);
    QCOMPARE(connectionRows(), (QList<QVariantList>{wire(1, 3, "out", "a")}));
    // Still set from adding the node; ordering does not clear it.
    QVERIFY(m_model->modified());
    QCOMPARE(m_model->rowOf(numberedUid(3).toString()), 2);
    // The uid is understood with and without braces, so it is compared as a uid and not as a text.
    // An unknown uid and a text that is no uid both give -1.
    QCOMPARE(m_model->rowOf(added.toString(QUuid::WithoutBraces)), 4);
    QCOMPARE(m_model->rowOf(numberedUid(77).toString()), -1);
    QCOMPARE(m_model->rowOf("no uid"), -1);

    // A blueprint applied anew is in its own order again.
    apply(graph({{"test/source"}, {"test/sink"}}));
    // The order given here must not outlive the blueprint: the same graph is applied again below
    // and has to come back in the order it was written in.
    m_model->orderLike({numberedUid(2).toString(), numberedUid(1).toString()});
    apply(graph({{"test/source"}, {"test/sink"}}));
    QCOMPARE(savedUids(), (QList<QUuid>{numberedUid(1), numberedUid(2)}));
}

void tst_ActionBlueprintListModel::wireToANodeGoneIsNamed_data()
{
    // A position from 0, turned into the uid by adding 1. Both cases expect the same words, since
    // a wire is named by the node and input it runs into, even when that node is the one removed.
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("named");
    QTest::newRow("from a node removed there") << 0 << "Узел «Приёмник»: связь входа «b»";
    QTest::newRow("into a node removed there") << 1 << "Узел «Приёмник»: связь входа «b»";
}

// A wire drawn here at a node that another station removed cannot be drawn: the merge drops
// it, and the model names it for the notice; the other wires are none of it.
void tst_ActionBlueprintListModel::wireToANodeGoneIsNamed()
{
    QFETCH(int, removed);
    QFETCH(QString, named);
    apply(graph({{"test/source"}, {"test/sink"}, {"test/sink"}}, {{0, "out", 2, "a"}}));
    const QVariantMap began = m_model->record();
    m_model->makeConnection(0, "out", 1, "b");
    // Made anew and not read back from the model, which by now holds the wire drawn here.
    Model::ActionBlueprint latest = graph({{"test/source"}, {"test/sink"}, {"test/sink"}}, {{0, "out", 2, "a"}});
    latest.removeNode(numberedUid(quint32(removed) + 1));
    const FieldMerge::Outcome outcome
            = FieldMerge::merge(began, m_model->record(), ActionBlueprintListModel::mergeRecord(latest));
    // The answer lists the wires that could not be drawn. With the source removed, the old wire
    // into the third node is gone too, but it was removed there and not drawn here, so it is not
    // named.
    QCOMPARE(m_model->takeRecord(outcome.merged), QStringList{named});
    QCOMPARE(m_model->rowCount(), 2);
    // The wire that could be drawn stays; the one named is gone from what is shown.
    const QVariantMap links = m_model->record().value("links").toMap();
    // Without the source no wire is left; without the middle sink the one from the source into the
    // last sink remains.
    QCOMPARE(links.size(), removed == 0 ? 0 : 1);
    QVERIFY(!links.contains(numberedUid(2).toString() + "|b"));
}

void tst_ActionBlueprintListModel::fieldLabels_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("label");
    // Row 1, the node that every path with a known uid speaks of.
    const QString sink = numberedUid(2).toString();
    QTest::newRow("name") << "name" << "Название схемы";
    QTest::newRow("a node's position") << "nodes." + sink + ".x" << "Узел «Приёмник»";
    // The path goes on to the number inside the value, but the label ends at the property and uses
    // the description its type declares.
    QTest::newRow("a property by its words")
            << "nodes." + sink + ".properties.count.value.value" << "Узел «Приёмник»: Количество";
    // With no description to be had, the property's own name stands in for it.
    QTest::newRow("a property the type lacks")
            << "nodes." + sink + ".properties.gone" << "Узел «Приёмник»: gone";
    QTest::newRow("a wire") << "links." + sink + "|a" << "Узел «Приёмник»: связь входа «a»";
    QTest::newRow("a node neither side holds")
            << "nodes." + numberedUid(77).toString() << "Узел";
    // An empty label says that the path leads to nothing a notice could name.
    QTest::newRow("no field of the record") << "other" << "";
}

void tst_ActionBlueprintListModel::fieldLabels()
{
    QFETCH(QString, path);
    QFETCH(QString, label);
    apply(graph({{"test/source"}, {"test/sink"}}));
    QCOMPARE(m_model->fieldLabel(path), label);
}

// ---------------------------------------------------------------------------------------
// Automatic layout

void tst_ActionBlueprintListModel::layout_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QList<QPointF>>("positions");
    QTest::addColumn<Wires>("wires");
    QTest::addColumn<QVariantList>("heights");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QList<QPointF>>("expected");

    // Resorting orders a column anew; keeping the sort takes the present y of its nodes as their
    // order and, where there is room, as their place.
    const int resort = ActionBlueprintListModel::AlignResort;
    const int keep = ActionBlueprintListModel::AlignKeepSort;
    const QStringList chain{"test/sink", "test/sink", "test/sink"};

    // Columns begin at 48 and lie 384 apart: 48, 432, 816. The positions given are out of order on
    // purpose, as the column follows from the wires alone.
    QTest::addRow("chain") << chain << QList<QPointF>{{500, 500}, {0, 0}, {900, 20}}
                           << Wires{{0, "result", 1, "a"}, {1, "result", 2, "a"}}
                           << QVariantList{100, 100, 100} << resort
                           << QList<QPointF>{{48, 48}, {432, 48}, {816, 48}};
    // The chain 0, 1, 2, 3 takes four columns. Node 4 has no source and would stand in the first,
    // but it feeds node 3 in the fourth, so it moves to the third, 816. Node 5 has no wires and
    // stays at 48.
    QTest::addRow("source pulled next to its consumer; a lone node stays first")
            << QStringList{"test/sink", "test/sink",   "test/sink",
                           "test/sink", "test/source", "test/source"}
            << QList<QPointF>{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}
            << Wires{{0, "result", 1, "a"},
                     {1, "result", 2, "a"},
                     {2, "result", 3, "a"},
                     {4, "out", 3, "b"}}
            << QVariantList{} << resort
            << QList<QPointF>{{48, -1}, {432, 48}, {816, -1}, {1200, 48}, {816, -1}, {48, -1}};
    // Its own wire would put the node one column behind itself without end, so it must not count
    // for the column.
    QTest::addRow("wired to itself stays in the first column")
            << QStringList{"test/sink"} << QList<QPointF>{{300, 300}}
            << Wires{{0, "result", 0, "a"}} << QVariantList{40} << resort
            << QList<QPointF>{{48, 48}};
    // The order by y is row 1, row 2, row 0. Row 1 at 40 is raised to the margin of 48. Row 2 at
    // 100 would overlap, so it goes to 48 + 50 + 48 = 146, on the grid of 16 that is 144. Row 0 at
    // 300 has room and is rounded down to 288.
    QTest::addRow("keep sort: order and present y kept, overlaps pushed down")
            << QStringList{"test/source", "test/source", "test/source"}
            << QList<QPointF>{{10, 300}, {10, 40}, {10, 100}} << Wires{} << QVariantList{50, 50, 50}
            << keep << QList<QPointF>{{48, 288}, {48, 48}, {48, 144}};
    // 203 divided by 16 is 12 and a rest, so 12 times 16 = 192. No heights are given, which the
    // layout has to bear.
    QTest::addRow("keep sort rounds a present y down to the grid")
            << QStringList{"test/source"} << QList<QPointF>{{0, 203}} << Wires{} << QVariantList{}
            << keep << QList<QPointF>{{48, 192}};
    // The list has a height for the first node only; the second is laid out without one.
    QTest::addRow("resort ignores present y, children follow their sources")
            << QStringList{"test/source", "test/sink"} << QList<QPointF>{{0, 700}, {0, 900}}
            << Wires{{0, "out", 1, "a"}} << QVariantList{100} << resort
            << QList<QPointF>{{48, 48}, {432, 48}};
}

void tst_ActionBlueprintListModel::layout()
{
    QFETCH(QStringList, types);
    QFETCH(QList<QPointF>, positions);
    QFETCH(Wires, wires);
    QFETCH(QVariantList, heights);
    QFETCH(int, alignment);
    QFETCH(QList<QPointF>, expected);

    std::vector<NodeSpec> nodes;
    for (qsizetype i = 0; i < types.size(); ++i)
        nodes.push_back({types[i], positions[i].x(), positions[i].y()});
    apply(graph(nodes, wires));

    // The heights go by row, as measured from the tiles, and may be fewer than the rows.
    m_model->autoLayoutBlueprint(heights, ActionBlueprintListModel::LayoutAlignment(alignment));

    for (qsizetype i = 0; i < expected.size(); ++i) {
        // The column is fixed by the wires and so can be checked for each node, even where the
        // order within a column cannot.
        QCOMPARE(role(int(i), Roles::XRole).toDouble(), expected[i].x());
        // -1: the column's order falls to the uid hashes.
        if (expected[i].y() >= 0)
            QCOMPARE(role(int(i), Roles::YRole).toDouble(), expected[i].y());
    }
}

void tst_ActionBlueprintListModel::layoutAnnouncesOnlyPositions()
{
    // Two nodes in one column, 100 high: 48, then 48 + 100 + 48 on the grid.
    apply(graph({{"test/source", 5, 900}, {"test/source", 7, 600}}));
    // Both nodes lack wires and share the first column. The second place is 48 + 100 + 48 = 196,
    // on the grid of 16 that is 192.
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy modifiedChanged(m_model.get(), &ActionBlueprintListModel::modifiedChanged);

    m_model->autoLayoutBlueprint({100, 100}, ActionBlueprintListModel::AlignResort);

    // Sorted, because which of the two comes first depends on the hashes of their uids.
    QList<double> ys{role(0, Roles::YRole).toDouble(), role(1, Roles::YRole).toDouble()};
    std::sort(ys.begin(), ys.end());
    QCOMPARE(ys, (QList<double>{48, 192}));
    QCOMPARE(role(0, Roles::XRole).toDouble(), 48.0);
    // One signal spanning both rows with the two position roles, and the modified flag stays down:
    // arranging the tiles alone is not to make the program ask about unsaved changes.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toModelIndex().row(), 0);
    QCOMPARE(changed[0][1].toModelIndex().row(), 1);
    QCOMPARE(changed[0][2].value<QList<int>>(), (QList<int>{Roles::XRole, Roles::YRole}));
    QCOMPARE(modifiedChanged.size(), 0);
    QCOMPARE(m_model->modified(), false);

    // The default alignment keeps the column's order.
    m_model->setNodePosition(0, 0, 400);
    m_model->setNodePosition(1, 0, 0);
    // Row 1 at 0 comes first and is put at 48. Row 0 at 400 lies below the least place of 192 that
    // this leaves and is on the grid already, so it stays.
    m_model->autoLayoutBlueprint({100, 100});
    QCOMPARE(role(1, Roles::YRole).toDouble(), 48.0);
    QCOMPARE(role(0, Roles::YRole).toDouble(), 400.0);
}

void tst_ActionBlueprintListModel::layoutCycle()
{
    // Each node feeds the other, so neither can come first by its wires. The layout has to notice
    // the circle, say so and still end.
    apply(graph({{"test/sink"}, {"test/sink"}}, {{0, "result", 1, "a"}, {1, "result", 0, "a"}}));
    // Set up before the layout runs, so that its messages are caught.
    MessageCapture capture;
    m_model->autoLayoutBlueprint({}, ActionBlueprintListModel::AlignResort);

    QCOMPARE(MessageCapture::messages().filter("Cycle detected").size(), 1);
    QCOMPARE(MessageCapture::messages().filter("Cycle ranking node").size(), 1);
    // Which of the two nodes opens the circle is left open; what matters is that they stand in two
    // neighbouring columns.
    QList<double> xs{role(0, Roles::XRole).toDouble(), role(1, Roles::XRole).toDouble()};
    std::sort(xs.begin(), xs.end());
    QCOMPARE(xs, (QList<double>{48, 432}));
}

void tst_ActionBlueprintListModel::layoutOfEmptyBlueprint()
{
    apply(graph({}));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    MessageCapture capture;
    // More heights than nodes, and no nodes at all: nothing is announced, and the highest column
    // reported is 0.
    m_model->autoLayoutBlueprint({10, 20});
    QCOMPARE(changed.size(), 0);
    QVERIFY(MessageCapture::logged("Max rank 0"));
    QCOMPARE(m_model->rowCount(), 0);
}

// The clipboard used by the paste tests needs a GUI application. As the test class is declared in
// this .cpp, its generated meta-object code has to be included here, after the class.
TARVIK_GUI_APP_TEST_MAIN(tst_ActionBlueprintListModel)

#include "tst_actionblueprintlistmodel.moc"
