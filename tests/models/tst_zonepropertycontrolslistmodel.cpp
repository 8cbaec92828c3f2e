// The zone property controls fed through the in-process communicator's signals: control
// nodes and older exposed properties of the running blueprint instances of the selected
// zones, their value texts, equal controls merged into one row, rows updated one by one,
// and one request per written value.
#include "fakecommunicator.h"
#include "modelnotifications.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapiactiveaction.h"
#include "models/zonepropertycontrolslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using Controls = ZonePropertyControlsListModel;
using Roles = ZonePropertyControlsListModel::Roles;
using ManualControl = Model::PropertyManualControl;

namespace {

// Each kind of object has its own leading digits in the first block of the uid, so zone 1, action
// 1, blueprint 1 and node 1 can never be mistaken for one another.
QUuid zoneUid(quint32 number)
{
    return QUuid(0x20000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid actionUid(quint32 number)
{
    return QUuid(0xac000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid blueprintUid(quint32 number)
{
    return QUuid(0xb1000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid nodeUid(quint32 number)
{
    return QUuid(0x0d000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Only the value of each property is set. Limits, control kind and the exposed flag keep their
// defaults, which is enough for control nodes; the older kind of control is built by hand in
// legacyControls().
Model::NodeInstance node(quint32 number, const QString &type,
                           const std::vector<std::pair<QString, Model::TypedValue>> &properties)
{
    Model::NodeInstance result(nodeUid(number), type);
    for (const auto &[name, value] : properties)
        result.property(name).value = value;
    return result;
}

Model::TypedValue number(double value)
{
    return Model::TypedValue::fromDouble(value);
}
Model::TypedValue text(const QString &value)
{
    return Model::TypedValue::fromString(value);
}

// A "/number" control node: brightness 0 … 100 in steps of 50, shown as buttons.
Model::NodeInstance brightnessNode(quint32 index = 1, double step = 50,
                                     const QString &description = QStringLiteral("Brightness"))
{
    return node(index, QStringLiteral("property_control/number"),
                {{QStringLiteral("min"), Model::TypedValue::fromInteger(0)},
                 {QStringLiteral("max"), Model::TypedValue::fromInteger(100)},
                 {QStringLiteral("step"), number(step)},
                 {QStringLiteral("value"), Model::TypedValue::fromInteger(50)},
                 {QStringLiteral("description"), text(description)}});
}

Model::ActionBlueprint blueprint(quint32 number, const std::vector<Model::NodeInstance> &nodes)
{
    Model::ActionBlueprint result(QStringLiteral("Blueprint %1").arg(number),
                                    blueprintUid(number));
    result.nodes = nodes;
    return result;
}

// The zones become a set, so their order and any repetition in the list are lost. The values are
// those of the running instance; left empty, the instance shows what its blueprint holds.
Model::ActiveAction action(quint32 number, quint32 blueprint, const QList<quint32> &zones,
                             bool manual = false,
                             const std::vector<Model::ExposedPropertyValue> &values = {})
{
    QSet<QUuid> uids;
    for (quint32 zone : zones)
        uids.insert(zoneUid(zone));
    return Model::ActiveAction(actionUid(number), blueprintUid(blueprint), manual, uids, values);
}

// Spells out the key under which a value of a control node is written: the uid in braces, a bar
// and the property name. It is built by hand so that the expected text does not depend on the code
// under test.
QString valueKey(quint32 node)
{
    return nodeUid(node).toString() + QStringLiteral("|value");
}

} // namespace

// The model under test takes no communicator as an argument; it finds it through the ClientContext
// scope that init() opens. Each test function and each data row gets its own set of these objects.
class tst_ZonePropertyControlsListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutCommunicatorStaysEmpty();
    void emptySelectionShowsNothing();
    void rolesOfARow();
    void controlNodes_data();
    void controlNodes();
    void exposedValueWins();
    void legacyControls_data();
    void legacyControls();
    void equalControlsMerge();
    void writeGoesToEveryTarget();
    void selectionAndMode();
    void rowsUpdatedInPlace();
    void qmlCreatesTheType();

private:
    QVariant role(int row, int role) const
    {
        return m_controls->data(m_controls->index(row, 0), role);
    }
    // The blueprints go first, so that the nodes an action refers to are known when the action
    // arrives. Each of the two signals makes the model compute its rows anew, which matters to
    // tests that read the notifications.
    void publish(const std::vector<Model::ActionBlueprint> &blueprints,
                 const std::vector<Model::ActiveAction> &actions)
    {
        emit m_comm->blueprintsReceived(blueprints);
        emit m_comm->activeActionsReceived(actions);
    }
    // The model takes zones as texts, the form in which QML hands them over, so the uids are
    // converted here.
    void select(const QList<quint32> &zones)
    {
        QStringList texts;
        for (quint32 zone : zones)
            texts << zoneUid(zone).toString();
        m_controls->setSelectedZones(texts);
    }

    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<ZonePropertyControlsListModel> m_controls;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_ZonePropertyControlsListModel::init()
{
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    // The scope has to be open before the model is constructed below, since that is how the model
    // reaches the communicator. The other two objects are not needed here and stay null.
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{m_comm.get(), nullptr, nullptr});
    m_comm->login();
    // Requests sent by the login are dropped, so a test may expect the list to hold nothing but
    // its own.
    m_comm->requests.clear();
    m_controls = std::make_unique<ZonePropertyControlsListModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_controls.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_ZonePropertyControlsListModel::cleanup()
{
    // The tester goes before the model it watches, and the scope is closed before the communicator
    // whose pointer it holds is deleted.
    m_tester.reset();
    m_controls.reset();
    m_context.reset();
    m_comm.reset();
}

void tst_ZonePropertyControlsListModel::withoutCommunicatorStaysEmpty()
{
    // This inner scope puts a null communicator in place of the fixture's for the model created
    // below.
    ClientContext::Scope none(ClientContext::Objects{nullptr, nullptr, nullptr});
    // The expected warning has to be registered before the constructor runs. Qt Test also fails
    // the test if a message announced this way never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("stay empty")));
    ZonePropertyControlsListModel model;
    model.setSelectedZones({zoneUid(1).toString()});
    // With no rows, row 0 is out of range as well, so the write has to be dropped without reaching
    // for a communicator.
    model.setPropertyValue(0, 1);
    QCOMPARE(model.rowCount(), 0);
}

void tst_ZonePropertyControlsListModel::emptySelectionShowsNothing()
{
    // The data is there before any zone is selected: an empty selection means no rows, not the
    // controls of every zone.
    publish({blueprint(1, {brightnessNode()})}, {action(1, 1, {1})});
    QCOMPARE(m_controls->rowCount(), 0);
    select({1});
    QCOMPARE(m_controls->rowCount(), 1);
    m_controls->setSelectedZones({});
    QCOMPARE(m_controls->rowCount(), 0);
}

void tst_ZonePropertyControlsListModel::rolesOfARow()
{
    const QHash<int, QByteArray> names = m_controls->roleNames();
    const QList<QByteArray> expected{"description", "value", "control", "min", "max", "step",
                                     "enum"};
    QCOMPARE(names.size(), expected.size());
    // The roles are numbered from 257: description 257, value 258, control 259, min 260, max 261,
    // step 262, enum 263. The notification texts further down name roles by these numbers.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(257 + i), expected[i]);
    publish({blueprint(1, {brightnessNode()})}, {action(1, 1, {1, 2})});
    // An action of zones 1 and 2 shows for a selection of 2 and 3.
    select({2, 3});
    QCOMPARE(m_controls->rowCount(), 1);
    QCOMPARE(role(0, Roles::DescriptionRole).toString(), QStringLiteral("Brightness"));
    QCOMPARE(role(0, Roles::ValueRole).toInt(), 50);
    QCOMPARE(role(0, Roles::ControlRole).toInt(), int(Controls::ControlButtons));
    QCOMPARE(role(0, Roles::MinRole).toDouble(), 0.0);
    QCOMPARE(role(0, Roles::MaxRole).toDouble(), 100.0);
    QCOMPARE(role(0, Roles::StepRole).toDouble(), 50.0);
    // The texts run from min to max in steps, both ends included: 0, 50 and 100 make 100 / 50 + 1
    // = 3.
    QCOMPARE(role(0, Roles::EnumRole).toStringList(), (QStringList{"0", "50", "100"}));
    QVERIFY(!role(0, Roles::EnumRole + 1).isValid());
    // Row 1 does not exist, so index() returns an invalid index, and data() has to answer it with
    // an empty variant.
    QVERIFY(!role(1, Roles::ValueRole).isValid());
}

void tst_ZonePropertyControlsListModel::controlNodes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantMap>("properties"); // plain values; "list" a list of texts
    // A control of -1 marks the rows of this table that expect no row in the model; their range
    // stays empty and must not be read.
    QTest::addColumn<int>("control");
    QTest::addColumn<QList<double>>("range"); // min, max, step
    QTest::addColumn<QStringList>("texts"); // empty and rows 0: no row
    QTest::addColumn<int>("textCount");

    // 0.1 has no exact binary form, so sums of it drift: three steps give 0.30000000000000004. The
    // texts are expected in short form, and the last one, "1", must not be lost to rounding.
    QTest::addRow("number 0 … 1 step 0.1: 11 texts")
            << "property_control/number"
            << QVariantMap{{"min", 0.0}, {"max", 1.0}, {"step", 0.1}, {"value", 0.5}}
            << int(Controls::ControlButtons) << QList<double>{0, 1, 0.1}
            << QStringList{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9",
                           "1"}
            << 11;
    // A step of 0 would never get from min to max. The row is still shown, with its range as
    // given, but without texts.
    QTest::addRow("number step 0: no texts")
            << "property_control/number"
            << QVariantMap{{"min", 0.0}, {"max", 1.0}, {"step", 0.0}, {"value", 0.5}}
            << int(Controls::ControlButtons) << QList<double>{0, 1, 0} << QStringList() << 0;
    // A step of -1 leads from 0 away from the maximum of 1, so the end is never reached and only
    // the limit of 1000 texts stops the list. The texts column stays empty, so only their count is
    // compared.
    QTest::addRow("number negative step: cut at 1000")
            << "property_control/number"
            << QVariantMap{{"min", 0.0}, {"max", 1.0}, {"step", -1.0}, {"value", 0.5}}
            << int(Controls::ControlButtons) << QList<double>{0, 1, -1} << QStringList() << 1000;
    // The "control" property chooses the kind of control, 2 being the slider. The rows above leave
    // it out and get buttons.
    QTest::addRow("number as a slider")
            << "property_control/number"
            << QVariantMap{{"min", 0.0}, {"max", 2.0}, {"step", 1.0}, {"value", 1.0},
                           {"control", 2}}
            << int(Controls::ControlSlider) << QList<double>{0, 2, 1} << QStringList{"0", "1", "2"}
            << 3;
    // An enum has no limits of its own. Its range consists of the positions in the list, so three
    // items give 0 to 2 in steps of 1, and the value 1 stands for "b".
    QTest::addRow("enum [a, b, c] as a menu")
            << "property_control/enum"
            << QVariantMap{{"list", QStringList{"a", "b", "c"}}, {"value", 1}, {"control", 3}}
            << int(Controls::ControlMenu) << QList<double>{0, 2, 1} << QStringList{"a", "b", "c"}
            << 3;
    // A number that matches no known control falls back to buttons. With a single item the first
    // and the last position coincide, so min and max are both 0.
    QTest::addRow("control 7: buttons")
            << "property_control/enum"
            << QVariantMap{{"list", QStringList{"a"}}, {"value", 0}, {"control", 7}}
            << int(Controls::ControlButtons) << QList<double>{0, 0, 1} << QStringList{"a"} << 1;
    QTest::addRow("control 1: switch")
            << "property_control/number"
            << QVariantMap{{"min", 0.0}, {"max", 1.0}, {"step", 1.0}, {"value", 0.0},
                           {"control", 1}}
            << int(Controls::ControlSwitch) << QList<double>{0, 1, 1} << QStringList{"0", "1"} << 2;
    // Limits alone do not make a control: without a "value" property there is nothing to show or
    // write.
    QTest::addRow("no value: no row")
            << "property_control/number" << QVariantMap{{"min", 0.0}, {"max", 1.0}}
            << -1 << QList<double>() << QStringList() << 0;
    // This node does have a value, so it is the type alone that keeps it out.
    QTest::addRow("another node type: no row")
            << "math/add" << QVariantMap{{"value", 1}} << -1 << QList<double>() << QStringList()
            << 0;
    // The type prefix is compared with regard to case.
    QTest::addRow("a prefix of other case: no row")
            << "Property_control/number" << QVariantMap{{"value", 1}} << -1 << QList<double>()
            << QStringList() << 0;
}

void tst_ZonePropertyControlsListModel::controlNodes()
{
    QFETCH(QString, type);
    QFETCH(QVariantMap, properties);
    QFETCH(int, control);
    QFETCH(QList<double>, range);
    QFETCH(QStringList, texts);
    QFETCH(int, textCount);
    std::vector<std::pair<QString, Model::TypedValue>> values;
    // The table holds plain variants because they are easy to write down; here they become the
    // typed values a node carries. Only "control" is passed as an integer and "list" as a list of
    // texts. All others go as doubles, so the model also has to accept an enum position of 1.0.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.key() == u"list") {
            std::vector<Model::TypedValue> list;
            for (const QString &item : it->toStringList())
                list.push_back(text(item));
            values.emplace_back(it.key(), Model::TypedValue::fromList(list));
        } else if (it.key() == u"control") {
            values.emplace_back(it.key(), Model::TypedValue::fromInteger(it->toInt()));
        } else {
            values.emplace_back(it.key(), number(it->toDouble()));
        }
    }
    publish({blueprint(1, {node(1, type, values)})}, {action(1, 1, {1})});
    select({1});
    // Returning here also protects the comparisons below: for these rows range is an empty list,
    // and range[0] would be out of bounds.
    if (control < 0) {
        QCOMPARE(m_controls->rowCount(), 0);
        return;
    }
    QCOMPARE(m_controls->rowCount(), 1);
    QCOMPARE(role(0, Roles::ControlRole).toInt(), control);
    // QCOMPARE compares doubles with a small relative tolerance, so a step such as 0.1 need not
    // match to the last bit.
    QCOMPARE(role(0, Roles::MinRole).toDouble(), range[0]);
    QCOMPARE(role(0, Roles::MaxRole).toDouble(), range[1]);
    QCOMPARE(role(0, Roles::StepRole).toDouble(), range[2]);
    const QStringList shown = role(0, Roles::EnumRole).toStringList();
    QCOMPARE(shown.size(), textCount);
    // An empty list in the table means that only the count was checked, as for the 1000 texts,
    // which are not written out.
    if (!texts.isEmpty())
        QCOMPARE(shown, texts);
}

void tst_ZonePropertyControlsListModel::exposedValueWins()
{
    // The value the operator wrote into the running instance wins over the blueprint's.
    publish({blueprint(1, {brightnessNode()})},
            {action(1, 1, {1}, false,
                    {Model::ExposedPropertyValue(nodeUid(1), QStringLiteral("value"),
                                                   Model::TypedValue::fromInteger(100),
                                                   std::nullopt)})});
    select({1});
    QCOMPARE(role(0, Roles::ValueRole).toInt(), 100);
}

void tst_ZonePropertyControlsListModel::legacyControls_data()
{
    // The kind is passed as int and cast back in the test, which avoids declaring the enum as a
    // metatype for the table.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("isEnum");
    QTest::addColumn<int>("control");
    QTest::addColumn<QList<double>>("range");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("textCount");

    // With n buttons the step is the range divided by n - 1, so that the first button sits at min
    // and the last at max: 100 / 2 = 50 for three buttons.
    QTest::addRow("three buttons over 0 … 100")
            << int(ManualControl::Control3Buttons) << false << int(Controls::ControlButtons)
            << QList<double>{0, 100, 50} << QStringList{"0", "50", "100"} << 3;
    // A slider over integer limits moves in steps of 1, which makes 101 positions from 0 to 100
    // with both ends counted.
    QTest::addRow("slider: 101 positions")
            << int(ManualControl::ControlSlider) << false << int(Controls::ControlSlider)
            << QList<double>{0, 100, 1} << QStringList() << 101;
    // 100 / 3 does not come out even. The step keeps the full precision, while the texts are
    // shortened to six significant digits: 33.3333 and 66.6667.
    QTest::addRow("four buttons: thirds of 0 … 100")
            << int(ManualControl::Control4Buttons) << false << int(Controls::ControlButtons)
            << QList<double>{0, 100, 100.0 / 3} << QStringList{"0", "33.3333", "66.6667", "100"}
            << 4;
    QTest::addRow("five buttons: quarters of 0 … 100")
            << int(ManualControl::Control5Buttons) << false << int(Controls::ControlButtons)
            << QList<double>{0, 100, 25} << QStringList{"0", "25", "50", "75", "100"} << 5;
    QTest::addRow("six buttons: fifths of 0 … 100")
            << int(ManualControl::Control6Buttons) << false << int(Controls::ControlButtons)
            << QList<double>{0, 100, 20} << QStringList{"0", "20", "40", "60", "80", "100"} << 6;
    // A single button narrows the range to one point: min and max are both 0 here, and both 100 in
    // the next row. The step remains the whole width of 100, so exactly one text results.
    QTest::addRow("one button at min") << int(ManualControl::Control1ButtonMin) << false
                                       << int(Controls::ControlButtons) << QList<double>{0, 0, 100}
                                       << QStringList{"0"} << 1;
    QTest::addRow("one button at max") << int(ManualControl::Control1ButtonMax) << false
                                       << int(Controls::ControlButtons) << QList<double>{100, 100, 100}
                                       << QStringList{"100"} << 1;
    QTest::addRow("switch: min and max")
            << int(ManualControl::ControlSwitch) << false << int(Controls::ControlSwitch)
            << QList<double>{0, 100, 100} << QStringList{"0", "100"} << 2;
    // The menu divides the range into 20 parts: 100 / 20 = 5 as the step, and 21 entries with both
    // ends.
    QTest::addRow("menu: 21 entries") << int(ManualControl::ControlMenu) << false
                                      << int(Controls::ControlMenu) << QList<double>{0, 100, 5}
                                      << QStringList() << 21;
    // The number of buttons limits an enum: with two buttons only the positions 0 and 1 are
    // offered, although the limits name five items.
    QTest::addRow("two buttons over five enum items: the first two")
            << int(ManualControl::Control2Buttons) << true << int(Controls::ControlButtons)
            << QList<double>{0, 1, 1} << QStringList{"e0", "e1"} << 2;
    QTest::addRow("no control kind: no row") << int(ManualControl::ControlNone) << false << -1
                                             << QList<double>() << QStringList() << 0;
}

void tst_ZonePropertyControlsListModel::legacyControls()
{
    QFETCH(int, kind);
    QFETCH(bool, isEnum);
    QFETCH(int, control);
    QFETCH(QList<double>, range);
    QFETCH(QStringList, texts);
    QFETCH(int, textCount);
    // The node type has no control prefix here, so the row can only come from the property itself,
    // through its control kind, limits and exposed flag.
    Model::NodeInstance level(nodeUid(1), QStringLiteral("device/set_level"));
    // A reference, so the assignments below change the property inside the node. They have to be
    // done before publish() copies the node into a blueprint.
    Model::NodePropertyInstance &property = level.property(QStringLiteral("level"));
    property.userDescription = QStringLiteral("Level");
    property.control = ManualControl::ControlType(kind);
    property.valueLimits = isEnum ? Model::ValueLimits::fromEnumLimits(
                                            {"e0", "e1", "e2", "e3", "e4"})
                                  : Model::ValueLimits::fromIntegerLimits(0, 100);
    property.exposed = true;
    // Older properties are addressed by their global name instead of node uid and property name;
    // the action below uses it as the key for its value.
    const QString key = property.globalName;
    publish({blueprint(1, {level})},
            {action(1, 1, {1}, false,
                    {Model::ExposedPropertyValue(key, Model::TypedValue::fromInteger(30),
                                                   std::nullopt)})});
    select({1});
    if (control < 0) {
        QCOMPARE(m_controls->rowCount(), 0);
        return;
    }
    QCOMPARE(m_controls->rowCount(), 1);
    QCOMPARE(role(0, Roles::DescriptionRole).toString(), QStringLiteral("Level"));
    // The value is shown as the action holds it. 30 is neither moved to the nearest button nor
    // limited to the range, not even where the range is a single point or the two positions of an
    // enum.
    QCOMPARE(role(0, Roles::ValueRole).toInt(), 30);
    QCOMPARE(role(0, Roles::ControlRole).toInt(), control);
    QCOMPARE(role(0, Roles::MinRole).toDouble(), range[0]);
    QCOMPARE(role(0, Roles::MaxRole).toDouble(), range[1]);
    QCOMPARE(role(0, Roles::StepRole).toDouble(), range[2]);
    const QStringList shown = role(0, Roles::EnumRole).toStringList();
    QCOMPARE(shown.size(), textCount);
    if (!texts.isEmpty())
        QCOMPARE(shown, texts);
}

void tst_ZonePropertyControlsListModel::equalControlsMerge()
{
    // Value alone differs: merged. Description differs: two rows.
    publish({blueprint(1, {brightnessNode(1), brightnessNode(2, 50, QStringLiteral("Warmth"))})},
            {action(1, 1, {1}), action(2, 1, {2})});
    select({1, 2});
    QCOMPARE(m_controls->rowCount(), 2);
    QCOMPARE(role(0, Roles::DescriptionRole).toString(), QStringLiteral("Brightness"));
    QCOMPARE(role(1, Roles::DescriptionRole).toString(), QStringLiteral("Warmth"));
}

void tst_ZonePropertyControlsListModel::writeGoesToEveryTarget()
{
    // The first action overrides its value with 0, and the second keeps the blueprint's 50.
    // Merging ignores the value, so both stand behind one row.
    publish({blueprint(1, {brightnessNode()})},
            {action(1, 1, {1}, false,
                    {Model::ExposedPropertyValue(nodeUid(1), QStringLiteral("value"),
                                                   Model::TypedValue::fromInteger(0),
                                                   std::nullopt)}),
             action(2, 1, {2})});
    select({1, 2});
    QCOMPARE(m_controls->rowCount(), 1);
    // The first action's value shows.
    QCOMPARE(role(0, Roles::ValueRole).toInt(), 0);

    // The only row is 0, so 1 lies just past the end and -1 before the start; neither may produce
    // a request.
    m_controls->setPropertyValue(1, 100);
    m_controls->setPropertyValue(-1, 100);
    QVERIFY(m_comm->requests.isEmpty());
    m_controls->setPropertyValue(0, 100);
    // One write makes one request, however many actions stand behind the row: both are carried as
    // elements of the same document.
    QCOMPARE(m_comm->requests.size(), 1);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("active_action_properties"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    QCOMPARE(request.document.data.size(), 2u);
    const QSet<QUuid> selection{zoneUid(1), zoneUid(2)};
    for (std::size_t i = 0; i < 2; ++i) {
        const Model::ActiveAction sent =
                JsonAPI::ActiveAction::fromVariant(request.document.data[i]);
        // The actions are sent in the order in which they were published, so element 0 is action 1
        // and element 1 is action 2.
        QCOMPARE(sent.uid, actionUid(quint32(i) + 1));
        QCOMPARE(sent.blueprintUid, blueprintUid(1));
        // Each action is sent with the whole current selection as its zones, not with the one zone
        // it was published for.
        QCOMPARE(sent.zones, selection);
        QCOMPARE(sent.manual, false);
        // Only the written property is sent, also for the first action, which already carried a
        // value of its own for it.
        QCOMPARE(sent.properties.size(), 1u);
        QCOMPARE(sent.properties[0].key(), valueKey(1));
        QCOMPARE(sent.properties[0].value.toInteger(), 100);
    }
    // Nothing changes before the server publishes.
    QCOMPARE(role(0, Roles::ValueRole).toInt(), 0);
}

void tst_ZonePropertyControlsListModel::selectionAndMode()
{
    // Both actions run in zone 1 and differ in their manual flag. The steps of 50 and 25 reveal
    // which of the two a row came from.
    publish({blueprint(1, {brightnessNode(1)}), blueprint(2, {brightnessNode(2, 25)})},
            {action(1, 1, {1}, false), action(2, 2, {1}, true)});
    QSignalSpy selectionSpy(m_controls.get(), &Controls::selectedZonesChanged);
    QSignalSpy manualSpy(m_controls.get(), &Controls::manualChanged);
    select({1});
    select({1});
    // Selecting the same zones again is no change and must not be announced. The same is checked
    // for the manual flag below.
    QCOMPARE(selectionSpy.size(), 1);
    QCOMPARE(m_controls->rowCount(), 1);
    QCOMPARE(role(0, Roles::StepRole).toDouble(), 50.0);
    // The log starts only now, so it holds the lines of the mode change and not the insertion
    // caused by the selection.
    ModelNotifications log(m_controls.get());
    m_controls->setManual(true);
    m_controls->setManual(true);
    QCOMPARE(manualSpy.size(), 1);
    // The controls differ in their step, so the old row cannot be kept: it is removed first, and
    // the new one is then inserted into the empty model.
    QCOMPARE(log.lines, (QStringList{"remove 0 1", "insert 0 1"}));
    QCOMPARE(role(0, Roles::StepRole).toDouble(), 25.0);
}

void tst_ZonePropertyControlsListModel::rowsUpdatedInPlace()
{
    publish({blueprint(1, {brightnessNode(1), brightnessNode(2, 50, QStringLiteral("Warmth"))})},
            {action(1, 1, {1})});
    select({1});
    QCOMPARE(m_controls->rowCount(), 2);
    ModelNotifications log(m_controls.get());
    // The same actions again: no row hears of it.
    emit m_comm->activeActionsReceived({action(1, 1, {1})});
    QCOMPARE(log.lines, QStringList());
    // One value alone changes: the rows stay, and only its row announces "value".
    const std::vector<Model::ActiveAction> brighter{
            action(1, 1, {1}, false,
                   {Model::ExposedPropertyValue(nodeUid(1), QStringLiteral("value"),
                                                  Model::TypedValue::fromInteger(100),
                                                  std::nullopt)})};
    emit m_comm->activeActionsReceived(brighter);
    // Row 0, one row, role 258, which is the value. A wider role list would make views evaluate
    // bindings that have not changed.
    QCOMPARE(log.lines, (QStringList{"change 0 1 [258]"}));
    QCOMPARE(role(0, Roles::ValueRole).toInt(), 100);
    QCOMPARE(role(1, Roles::ValueRole).toInt(), 50);
    log.lines.clear();
    emit m_comm->activeActionsReceived(brighter);
    QCOMPARE(log.lines, QStringList());
    // A changed step (the blueprint list, then the actions, each a pass): that row goes, its
    // new form comes last; no reset.
    log.lines.clear();
    publish({blueprint(1, {brightnessNode(1, 25), brightnessNode(2, 50, QStringLiteral("Warmth"))})},
            {action(1, 1, {1})});
    // Only the first line and the presence of others are checked, not the whole log. The action
    // pass also drops the override of 100, so the value returns to the blueprint's 50, and the log
    // may hold more than the removal and the insertion.
    QCOMPARE(log.lines.first(), QStringLiteral("remove 0 1"));
    QVERIFY(!log.lines.contains(QStringLiteral("reset")));
    // Once "Brightness" is gone, "Warmth" has moved up to row 0, so the end of the list, where the
    // new form is put, is index 1.
    QVERIFY(log.lines.contains(QStringLiteral("insert 1 1")));
    QCOMPARE(role(0, Roles::DescriptionRole).toString(), QStringLiteral("Warmth"));
    QCOMPARE(role(1, Roles::StepRole).toDouble(), 25.0);
}

void tst_ZonePropertyControlsListModel::qmlCreatesTheType()
{
    publish({blueprint(1, {brightnessNode()})}, {action(1, 1, {1})});
    // The type has to be registered before the component is compiled, otherwise the import in the
    // text below cannot be resolved.
    ZonePropertyControlsListModel::registerQmlType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The enum value is read through the type name, which works only if the enum is registered
    // with the type. The selection is set as a list of texts, the way a QML page would do it.
    component.setData(QStringLiteral("import QtQml 2.15\n"
                                     "import ZonePropertyControlsModel 1.0\n"
                                     "ZonePropertyControlsModel {\n"
                                     "    property int slider: ZonePropertyControlsModel.ControlSlider\n"
                                     "    selectedZones: ['%1']\n"
                                     "}\n")
                              .arg(zoneUid(1).toString())
                              .toUtf8(),
                      QUrl());
    // create() hands the object over to the caller. Being declared after the engine and the
    // component, it is destroyed before them.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("slider").toInt(), int(Controls::ControlSlider));
    auto *model = qobject_cast<ZonePropertyControlsListModel *>(object.get());
    QVERIFY(model);
    // The lists were published before this object existed, so its row cannot come from those two
    // signals: a model created late has to pick up what is already known.
    QCOMPARE(model->rowCount(), 1);
}

// The moc include that follows supplies the meta-object of the test class, which is declared in
// this .cpp file and not in a header.
TARVIK_TEST_MAIN(tst_ZonePropertyControlsListModel)
#include "tst_zonepropertycontrolslistmodel.moc"
