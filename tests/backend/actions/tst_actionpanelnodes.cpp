/*
 * Runs blueprints with button, indicator, zone-state and operator-control nodes through a real
 * actions controller and checks what arrives in the plan controllers' states. A test puts a
 * blueprint together in Graph, registers it with Site's controller, activates it with zones or
 * start values, and compares states before and after deactivation. Zone-state text fields double
 * as probes: a node's outputs are linked into them, so a boolean can be read back as "True" or
 * "False". Activation and deactivation are checked straight after the call, while runs caused by
 * presses or new operator values are waited for with the event loop.
 */
#include "actions/actionbuttonnode.h"
#include "actions/actionindicatornode.h"
#include "actions/actioninstance.h"
#include "actions/actionpropertycontrolnode.h"
#include "actions/actionscontroller.h"
#include "actions/actionzonestatenode.h"

#include "state/buttonscontroller.h"
#include "state/indicatorscontroller.h"
#include "state/shoppartscontroller.h"
#include "state/zonescontroller.h"
#include "storage/storagedatabase.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include "tarviktest.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Model::ExposedPropertyValue;
using Model::TypedValue;

namespace {

// Hands the source text back unchanged and ignores the other arguments, so the journal and the
// zones controller get a working translator without any translation files.
class SourceTexts final : public Translator
{
public:
    QString translate(const QString &, const char *, const char *sourceText, const char *,
                      int) const override
    {
        return QString::fromUtf8(sourceText);
    }
};

// A site with one plan part, one zone, one indicator and buttons, and the actions
// controller that runs blueprints against them, all in the test's thread.
struct Site
{
    // Members are built in declaration order, whatever the order written here: the directory must
    // exist before the two database paths are taken from it, and each controller is given
    // references or pointers to members declared above it. Moving a declaration can therefore hand
    // a constructor an object that is not built yet.
    Site()
        : storage(dir.filePath(u"backend"_s))
        , journal(texts, dir.filePath(u"db"_s), nullptr)
        , parts(storage, journal)
        , zones(parts, storage, journal, texts)
        , buttons(parts, nullptr, storage, journal)
        , indicators(parts, storage, journal)
        , actions(nullptr, storage.dbManager(), nullptr, &zones, &buttons, &indicators, &journal)
    {
        // Buttons and actions need each other. The buttons controller is built first with a null
        // service, and the pointer is filled in here once the actions controller exists.
        buttons.setActionsService(&actions);
        // Every controller starts from an empty list before anything is added to it.
        parts.load({});
        zones.load({});
        buttons.load({});
        indicators.load({});
        // The part comes first because the zone, the indicator and later the buttons all store its
        // uid.
        part = parts.addParts(Model::ShopPart({}, u"Цех"_s));
        Model::Zone plain;
        plain.partUid = part;
        plain.name = u"Зал"_s;
        zone = zones.addZone(plain);
        Model::Indicator label;
        label.partUid = part;
        label.label = u"Табло"_s;
        indicator = indicators.addIndicators(label);
    }
    // The actions controller is declared after the buttons controller and so is destroyed before
    // it. Clearing the pointer while both are alive keeps the buttons controller from holding a
    // dangling one during the rest of the teardown.
    ~Site() { buttons.setActionsService(nullptr); }

    // Adds a button to the site's only part and returns the uid that tests put into a node's
    // "button" property. The toggle flag separates a button that stays on after a press from one
    // that is released again.
    QUuid addButton(bool toggle, const std::vector<Model::ActionBlueprintInstance> &blueprints = {})
    {
        Model::Button button;
        button.partUid = part;
        button.name = u"Кнопка"_s;
        button.toggle = toggle;
        button.blueprints = blueprints;
        return buttons.addButtons(button);
    }

    // Looks the state up afresh on each call, so a lambda connected to a change signal can use it
    // to record the state at that moment.
    Model::ZoneState zoneState() const { return zones.zoneStates().value(zone); }

    // Declared first so that it is destroyed last: the databases with files under this path are
    // gone before the directory is removed.
    QTemporaryDir dir;
    SourceTexts texts;
    StorageDatabase storage;
    SystemLogDatabase journal;
    ShopPartsController parts;
    ZonesController zones;
    ButtonsController buttons;
    IndicatorsController indicators;
    // Declared after all the controllers it points to, so it is destroyed while they still exist.
    ActionsController actions;
    QUuid part;
    QUuid zone;
    QUuid indicator;
};

// A blueprint put together node by node, as the editor stores it.
struct Graph
{
    // Returns a uid, not a pointer, because adding further nodes may move the stored ones. Each
    // call makes a new uid, so one type can appear several times in a graph.
    QUuid node(const QString &type)
    {
        const QUuid uid = QUuid::createUuid();
        blueprint.nodes.emplace_back(uid, type);
        return uid;
    }

    // A "type/..." constant whose value a start value under `globalName` may replace.
    QUuid constant(const QString &type, const TypedValue &value,
                   const QString &globalName = QString())
    {
        // The name alone decides exposure. Without one the value is fixed; with the name "text", a
        // start value called "text" takes its place, which is why such constants are often created
        // with a void value.
        const QUuid uid = node(type);
        set(uid, u"value"_s, value, globalName, !globalName.isEmpty());
        return uid;
    }

    // Writes all three fields each time, so a second call for the same property without a name
    // also drops the earlier name and exposure. The uid must come from this graph's node(), since
    // the lookup result is used unchecked.
    void set(const QUuid &node, const QString &name, const TypedValue &value,
             const QString &globalName = QString(), bool exposed = false)
    {
        Model::NodePropertyInstance &property = blueprint.findNode(node)->property(name);
        property.value = value;
        property.globalName = globalName;
        property.exposed = exposed;
    }

    // The connection is stored on the receiving input only. Linking the same input again replaces
    // its source, while one output may feed many inputs.
    void link(const QUuid &from, const QString &output, const QUuid &to, const QString &input)
    {
        Model::NodeInputInstance &port = blueprint.findNode(to)->input(input);
        port.connectionNode = from;
        port.connectionProperty = output;
    }

    // Its uid stays null; tests go on with the uid that addBlueprint() returns. That lets one
    // graph be registered, extended and registered again, as the indicator test does.
    Model::ActionBlueprint blueprint{u"test"_s, QUuid()};
};

// A list with a single entry, ready for activate() or setActiveActionProperties(). A test that
// needs more values appends to the result.
std::vector<ExposedPropertyValue> values(const QString &name, const TypedValue &value)
{
    return {ExposedPropertyValue(name, value, std::nullopt)};
}

} // namespace

// The nodes that drive plans: panel buttons, indicators, zone states and operator
// controls, run by a real actions controller against real plan controllers.
class tst_ActionPanelNodes : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with nodeTypes() through the "_data" suffix and runs that test once
    // for each row.
    void nodeTypes_data();
    void nodeTypes();
    void zoneStateSetAndCleared();
    void zoneStateTakesTurns();
    void buttonVisibilityUntilDeactivation();
    void buttonPressesRunTheInstance();
    void buttonWithoutSignal();
    void indicatorPropertiesTakeTurns();
    void indicatorFollowsItsStartValue();
    void propertyControlOperatorValue();
    void propertyControlVariable();
};

void tst_ActionPanelNodes::nodeTypes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("className");
    QTest::addRow("button") << u"button"_s << u"ActionButtonNode"_s;
    QTest::addRow("indicator") << u"indicator"_s << u"ActionIndicatorNode"_s;
    QTest::addRow("zone state") << u"zone_state"_s << u"ActionZoneStateNode"_s;
    QTest::addRow("number") << u"property_control/number"_s << u"ActionPropertyControlNode"_s;
    QTest::addRow("enum") << u"property_control/enum"_s << u"ActionPropertyControlNode"_s;
    // Differs from the row before only in the capital E. The type match is case-sensitive, so this
    // one is expected to become a number control, not an enum.
    QTest::addRow("other control") << u"property_control/Enum"_s << u"ActionPropertyControlNode"_s;
}

// Builds an instance directly from a one-node blueprint, without registering or activating it, to
// see which class and which ports a type string leads to.
void tst_ActionPanelNodes::nodeTypes()
{
    QFETCH(QString, type);
    QFETCH(QString, className);
    Site site;
    Graph graph;
    graph.node(type);
    ActionInstance instance(graph.blueprint, &site.actions, nullptr, {}, ActionInstance::Automatic,
                            {});
    QCOMPARE(instance.nodes().size(), size_t(1));
    ActionNode *node = instance.nodes().front();
    QCOMPARE(QString::fromLatin1(node->metaObject()->className()), className);
    // The cast gives null for the button, indicator and zone-state rows, so the port checks below
    // run only for the control rows.
    if (auto *control = qobject_cast<ActionPropertyControlNode *>(node)) {
        // An exact comparison, so "property_control/Enum" yields false here and is checked against
        // the number layout.
        const bool isEnum = type == u"property_control/enum"_s;
        QCOMPARE(control->kind(), isEnum ? ActionPropertyControlNode::Enum
                                         : ActionPropertyControlNode::Number);
        // The two kinds have different ports: "list" exists only on the enum control and "step"
        // only on the number control.
        QCOMPARE(node->findProperty(u"list"_s) != nullptr, isEnum);
        QCOMPARE(node->findInput(u"step"_s) != nullptr, !isEnum);
        // The type of the initial value matters later, because values written to the property are
        // converted to it: integer for an enum, double for a number.
        QCOMPARE(node->findProperty(u"value"_s)->value().type,
                 isEnum ? TypedValue::Integer : TypedValue::Double);
    }
}

// Covers both sources of a zone field, a constant fixed in the blueprint for the colour and a
// start value for the status text.
void tst_ActionPanelNodes::zoneStateSetAndCleared()
{
    Site site;
    Graph graph;
    const QUuid color = graph.constant(u"type/string"_s, TypedValue::fromString(u"#ff0000"_s));
    const QUuid text = graph.constant(u"type/string"_s, TypedValue(), u"text"_s);
    const QUuid state = graph.node(u"zone_state"_s);
    graph.link(color, u"value"_s, state, u"color"_s);
    graph.link(text, u"value"_s, state, u"statusText"_s);
    const QUuid blueprint = site.actions.addBlueprint(graph.blueprint);
    QVERIFY(!blueprint.isNull());

    // The zone-state node names no zone itself; it works on the zones passed to activate().
    const QUuid handle = site.actions.activate(blueprint, {site.zone}, ActionsService::Automatic,
                                               values(u"text"_s, TypedValue::fromString(u"Тревога"_s)));
    QVERIFY(!handle.isNull());
    // Comparing whole states, not just the two fields, also proves that nothing else in the zone's
    // state was touched.
    Model::ZoneState expected(site.zone);
    expected.color = u"#ff0000"_s;
    expected.statusText = u"Тревога"_s;
    QCOMPARE(site.zoneState(), expected);

    site.actions.deactivate(handle);
    // Once its only instance is gone the zone is back to a blank state that carries just its uid.
    // There is no event loop pass in between, so the clearing has to happen inside deactivate().
    QCOMPARE(site.zoneState(), Model::ZoneState(site.zone));
}

// Starts one blueprint twice for the same zone, with different colours, so that two instances
// compete for a single field.
void tst_ActionPanelNodes::zoneStateTakesTurns()
{
    Site site;
    Graph graph;
    const QUuid color = graph.constant(u"type/string"_s, TypedValue(), u"color"_s);
    graph.link(color, u"value"_s, graph.node(u"zone_state"_s), u"color"_s);
    const QUuid blueprint = site.actions.addBlueprint(graph.blueprint);

    const QUuid first = site.actions.activate(blueprint, {site.zone}, ActionsService::Automatic,
                                              values(u"color"_s, TypedValue::fromString(u"#111111"_s)));
    const QUuid second = site.actions.activate(blueprint, {site.zone}, ActionsService::Automatic,
                                               values(u"color"_s, TypedValue::fromString(u"#222222"_s)));
    // The earlier instance holds the field: "#111111" stays and the later "#222222" waits instead
    // of overwriting it.
    QCOMPARE(site.zoneState().color, std::optional<QString>(u"#111111"_s));

    // The waiting instance's colour appears in the same call that clears the first one's.
    site.actions.deactivate(first);
    QCOMPARE(site.zoneState().color, std::optional<QString>(u"#222222"_s));
    site.actions.deactivate(second);
    // With no instance left waiting, the last deactivation leaves the field empty.
    QCOMPARE(site.zoneState(), Model::ZoneState(site.zone));

    // A manual instance wants only zones with devices in manual mode: here none.
    const QUuid manual = site.actions.activate(blueprint, {site.zone}, ActionsService::Manual,
                                               values(u"color"_s, TypedValue::fromString(u"#333333"_s)));
    // Tests that the optional is empty, meaning no colour was written at all, which is different
    // from an empty colour string.
    QVERIFY(!site.zoneState().color);
    site.actions.deactivate(manual);
}

void tst_ActionPanelNodes::buttonVisibilityUntilDeactivation()
{
    Site site;
    const QUuid button = site.addButton(false);
    Graph graph;
    const QUuid hidden = graph.constant(u"type/bool"_s, TypedValue::fromBool(false));
    const QUuid node = graph.node(u"button"_s);
    // The node finds its button through this property, so the activations below can pass an empty
    // zone list.
    graph.set(node, u"button"_s, TypedValue::fromButtonUid(button));
    graph.link(hidden, u"value"_s, node, u"visible"_s);
    const QUuid blueprint = site.actions.addBlueprint(graph.blueprint);

    const QUuid handle = site.actions.activate(blueprint, {}, ActionsService::Automatic, {});
    // Visibility is an optional: false means a node has hidden the button, while no value means
    // that no node decides about it.
    QCOMPARE(site.buttons.buttonStates().value(button).visible, std::optional<bool>(false));
    // Unlinked "visible" in another node writes nothing.
    Graph unlinked;
    // This node names the same button but has nothing linked to "visible". If it wrote a default,
    // the check after its activation would no longer see false.
    unlinked.set(unlinked.node(u"button"_s), u"button"_s, TypedValue::fromButtonUid(button));
    const QUuid quiet = site.actions.activate(site.actions.addBlueprint(unlinked.blueprint), {},
                                              ActionsService::Automatic, {});
    QCOMPARE(site.buttons.buttonStates().value(button).visible, std::optional<bool>(false));

    site.actions.deactivate(handle);
    // The value has to be absent, not true. The second instance is still active here, so this also
    // shows that it was not waiting to take over the visibility.
    QVERIFY(!site.buttons.buttonStates().value(button).visible);
    // Only the visibility is given back; the button's press state is still there and still 0.
    QCOMPARE(site.buttons.buttonStates().value(button).state, std::optional<int>(0));
    site.actions.deactivate(quiet);
}

void tst_ActionPanelNodes::buttonPressesRunTheInstance()
{
    // The button node's outputs reach the zone's status text, so each run shows up there.
    Site site;
    const QUuid momentary = site.addButton(false);
    Graph graph;
    const QUuid node = graph.node(u"button"_s);
    graph.set(node, u"button"_s, TypedValue::fromButtonUid(momentary));
    const QUuid state = graph.node(u"zone_state"_s);
    // "pressed" tells whether the button is down, "activation" whether the button started the
    // current run. Putting them in separate zone fields lets the test tell the two apart.
    graph.link(node, u"pressed"_s, state, u"statusText"_s);
    graph.link(node, u"activation"_s, state, u"color"_s);
    const QUuid blueprint = site.actions.addBlueprint(graph.blueprint);
    const QUuid handle = site.actions.activate(blueprint, {site.zone}, ActionsService::Automatic, {});
    // Activation itself makes a first run, in which the button is neither down nor the cause, so
    // both fields read "False".
    QCOMPARE(site.zoneState().statusText, std::optional<QString>(u"False"_s));
    QCOMPARE(site.zoneState().color, std::optional<QString>(u"False"_s));

    std::vector<std::optional<QString>> texts;
    // Connected after the activation, so the first run is not recorded and the list holds only
    // what the press causes.
    connect(&site.zones, &ZonesController::zoneStatesChanged, this,
            [&] { texts.push_back(site.zoneState().statusText); });
    // The test sends only the press; the release of a non-toggle button has to follow without
    // another call.
    site.buttons.changeButtonPressStates({Model::ButtonState(momentary, 1)});
    // One press gives two runs, pressed and then released, both started by the button.
    QTRY_COMPARE(texts.size(), size_t(2));
    QCOMPARE(texts[0], std::optional<QString>(u"True"_s));
    QCOMPARE(texts[1], std::optional<QString>(u"False"_s));
    // Read after the second run: the release counts as started by the button too, although
    // "pressed" is already back to "False".
    QCOMPARE(site.zoneState().color, std::optional<QString>(u"True"_s));
    site.actions.deactivate(handle);
}

void tst_ActionPanelNodes::buttonWithoutSignal()
{
    // With "signal" false a press starts no run; the next run, whatever starts it, sees
    // the toggle button switched on, not started by it.
    Site site;
    // A toggle button stays on after the press, so a run that comes much later can still see it
    // pressed.
    const QUuid toggle = site.addButton(true);
    Graph graph;
    const QUuid node = graph.node(u"button"_s);
    graph.set(node, u"button"_s, TypedValue::fromButtonUid(toggle));
    graph.set(node, u"signal"_s, TypedValue::fromBool(false));
    const QUuid state = graph.node(u"zone_state"_s);
    graph.link(node, u"pressed"_s, state, u"statusText"_s);
    graph.link(node, u"activation"_s, state, u"color"_s);
    const QUuid handle = site.actions.activate(site.actions.addBlueprint(graph.blueprint),
                                               {site.zone}, ActionsService::Automatic, {});
    QCOMPARE(site.zoneState().statusText, std::optional<QString>(u"False"_s));

    site.buttons.changeButtonPressStates({Model::ButtonState(toggle, 1)});
    // Gives a queued run the chance to happen. Without this the next check could pass merely
    // because it came too early.
    QCoreApplication::processEvents();
    QCOMPARE(site.zoneState().statusText, std::optional<QString>(u"False"_s));

    // An empty value list changes no property but still causes a run, which serves here as the
    // start that does not come from the button.
    site.actions.setActiveActionProperties(handle, {});
    // The run is queued, so the result has to be waited for, unlike the one after activate().
    QTRY_COMPARE(site.zoneState().statusText, std::optional<QString>(u"True"_s));
    // "pressed" is "True" while "activation" stays "False": the node reports the button's state
    // without claiming to have started the run.
    QCOMPARE(site.zoneState().color, std::optional<QString>(u"False"_s));
    site.actions.deactivate(handle);
}

void tst_ActionPanelNodes::indicatorPropertiesTakeTurns()
{
    Site site;
    Graph graph;
    const QUuid text = graph.constant(u"type/string"_s, TypedValue(), u"text"_s);
    const QUuid node = graph.node(u"indicator"_s);
    graph.set(node, u"indicator"_s, TypedValue::fromIndicatorUid(site.indicator));
    graph.link(text, u"value"_s, node, u"text"_s);
    const QUuid textBlueprint = site.actions.addBlueprint(graph.blueprint);
    // The second one also drives the icon, which nobody else wants.
    const QUuid icon = graph.constant(u"type/string"_s, TypedValue::fromString(u"bolt"_s));
    // The same graph is extended, so the second blueprint drives the same indicator text from the
    // same start value name and differs only by the icon.
    graph.link(icon, u"value"_s, node, u"icon"_s);
    const QUuid iconBlueprint = site.actions.addBlueprint(graph.blueprint);

    const QUuid first = site.actions.activate(textBlueprint, {}, ActionsService::Automatic,
                                              values(u"text"_s, TypedValue::fromString(u"один"_s)));
    const QUuid second = site.actions.activate(iconBlueprint, {}, ActionsService::Automatic,
                                               values(u"text"_s, TypedValue::fromString(u"два"_s)));
    // Claims are made per property, not per indicator: the first instance holds the text "один"
    // while the second already shows its icon and waits only for the text.
    Model::IndicatorState expected(site.indicator);
    expected.text = u"один"_s;
    expected.icon = u"bolt"_s;
    QCOMPARE(site.indicators.indicatorState(site.indicator), expected);

    // The waiting node takes the text over in the same update that clears it.
    std::vector<Model::IndicatorState> published;
    connect(&site.indicators, &IndicatorsController::indicatorStateChanged, this,
            [&](const Model::IndicatorState &state) { published.push_back(state); });
    site.actions.deactivate(first);
    expected.text = u"два"_s;
    QCOMPARE(site.indicators.indicatorState(site.indicator), expected);
    // The handover is published in two steps, first a state without text and then one with the
    // waiting text. Listeners must expect the short gap.
    QCOMPARE(published.size(), size_t(2));
    QVERIFY(!published[0].text);
    // The icon belongs to the instance that stays, so it survives even in the state in between.
    QCOMPARE(published[0].icon, std::optional<QString>(u"bolt"_s));

    // The opacity input was never linked: never claimed, never written.
    QVERIFY(!site.indicators.indicatorState(site.indicator).opacity);
    site.actions.deactivate(second);
    QCOMPARE(site.indicators.indicatorState(site.indicator), Model::IndicatorState(site.indicator));
}

void tst_ActionPanelNodes::indicatorFollowsItsStartValue()
{
    Site site;
    Model::Indicator other;
    other.partUid = site.part;
    other.label = u"Второе"_s;
    const QUuid second = site.indicators.addIndicators(other);
    Graph graph;
    const QUuid text = graph.constant(u"type/string"_s, TypedValue(), u"text"_s);
    // The indicator comes in as a start value, as the built-in blueprints expose it.
    const QUuid node = graph.node(u"indicator"_s);
    // Exposed under a name, yet with a value of its own: the site's indicator is the default that
    // applies when no start value called "indicator" is given.
    graph.set(node, u"indicator"_s, TypedValue::fromIndicatorUid(site.indicator), u"indicator"_s,
              true);
    graph.link(text, u"value"_s, node, u"text"_s);
    const QUuid blueprint = site.actions.addBlueprint(graph.blueprint);

    const QUuid handle = site.actions.activate(blueprint, {}, ActionsService::Automatic,
                                               values(u"text"_s, TypedValue::fromString(u"А"_s)));
    QCOMPARE(site.indicators.indicatorState(site.indicator).text, std::optional<QString>(u"А"_s));
    site.actions.deactivate(handle);
    QVERIFY(!site.indicators.indicatorState(site.indicator).text);

    // Started for the other indicator: only that one shows the text.
    std::vector<ExposedPropertyValue> start = values(u"text"_s, TypedValue::fromString(u"Б"_s));
    // Start values are matched by name, so the text and the indicator can be replaced in one
    // activation.
    start.emplace_back(u"indicator"_s, TypedValue::fromIndicatorUid(second), std::nullopt);
    const QUuid moved = site.actions.activate(blueprint, {}, ActionsService::Automatic, start);
    // The stored default must not be written even briefly and left behind: with the start value
    // given, the first indicator stays without text.
    QVERIFY(!site.indicators.indicatorState(site.indicator).text);
    QCOMPARE(site.indicators.indicatorState(second).text, std::optional<QString>(u"Б"_s));
    site.actions.deactivate(moved);
    QCOMPARE(site.indicators.indicatorState(second), Model::IndicatorState(second));
}

void tst_ActionPanelNodes::propertyControlOperatorValue()
{
    Site site;
    Graph graph;
    const QUuid control = graph.node(u"property_control/number"_s);
    // Named "level" but not marked as exposed. The operator's value sent below still reaches it by
    // this name.
    graph.set(control, u"value"_s, TypedValue::fromDouble(5), u"level"_s);
    const QUuid state = graph.node(u"zone_state"_s);
    graph.link(control, u"activation"_s, state, u"statusText"_s);
    graph.link(control, u"value"_s, state, u"color"_s);
    const QUuid blueprint = site.actions.addBlueprint(graph.blueprint);
    const QUuid handle = site.actions.activate(blueprint, {site.zone}, ActionsService::Automatic, {});
    QCOMPARE(site.zoneState().statusText, std::optional<QString>(u"False"_s));
    // The double 5 becomes the text "5", without a decimal part.
    QCOMPARE(site.zoneState().color, std::optional<QString>(u"5"_s));

    // Whole states are collected so that each run's value and activation flag are read together.
    std::vector<Model::ZoneState> runs;
    connect(&site.zones, &ZonesController::zoneStatesChanged, this,
            [&] { runs.push_back(site.zoneState()); });
    // The control holds a double and gets an integer; the run is expected to show "42".
    site.actions.setActiveActionProperties(handle, values(u"level"_s, TypedValue::fromInteger(42)));

    // One run, started by the operator's value and reporting it.
    QTRY_COMPARE(runs.size(), size_t(1));
    QCOMPARE(runs[0].statusText, std::optional<QString>(u"True"_s));
    QCOMPARE(runs[0].color, std::optional<QString>(u"42"_s));
    // Anything else it started would be queued behind it.
    QCoreApplication::processEvents();
    // Still one after the event loop has been emptied, so a single operator value does not cause a
    // second run.
    QCOMPARE(runs.size(), size_t(1));
    // Values for other names start nothing that reports an activation.
    site.actions.setActiveActionProperties(handle, values(u"other"_s, TypedValue::fromInteger(1)));
    QTRY_COMPARE(runs.size(), size_t(2));
    // Sending a value always costs a run here, even when no property has that name; what tells the
    // runs apart is the activation flag, which is "False" this time.
    QCOMPARE(runs[1].statusText, std::optional<QString>(u"False"_s));
    site.actions.deactivate(handle);
}

// Follows a value from one control through a shared variable into another control of a different
// kind.
void tst_ActionPanelNodes::propertyControlVariable()
{
    Site site;
    Graph graph;
    // Two controls share one variable; the first one's operator value reaches the second
    // in the same run.
    const QUuid first = graph.node(u"property_control/number"_s);
    graph.set(first, u"value"_s, TypedValue::fromDouble(3), u"first"_s);
    graph.set(first, u"variable"_s, TypedValue::fromString(u"shared"_s));
    const QUuid second = graph.node(u"property_control/enum"_s);
    graph.set(second, u"variable"_s, TypedValue::fromString(u"shared"_s));
    // Its own value 0 must lose against the variable. If the variable were ignored, the status
    // text would read "0" instead of "3".
    graph.set(second, u"value"_s, TypedValue::fromInteger(0), u"second"_s);
    const QUuid state = graph.node(u"zone_state"_s);
    graph.link(second, u"value"_s, state, u"statusText"_s);
    // The first control runs first: the zone state waits on the second only.
    graph.link(first, u"activation"_s, second, u"description"_s);
    const QUuid blueprint = site.actions.addBlueprint(graph.blueprint);
    const QUuid handle = site.actions.activate(blueprint, {site.zone}, ActionsService::Automatic, {});
    // No variable yet: the first control created it with its own value, and the second
    // took it (as an integer).
    QCOMPARE(site.zoneState().statusText, std::optional<QString>(u"3"_s));

    site.actions.setActiveActionProperties(handle, values(u"first"_s, TypedValue::fromDouble(7.9)));
    // The value 7.9 is stored in the variable as it came and cut to 7 when the enum control takes
    // it as an integer; rounding would give 8.
    QTRY_COMPARE(site.zoneState().statusText, std::optional<QString>(u"7"_s));
    site.actions.deactivate(handle);
}

TARVIK_TEST_MAIN(tst_ActionPanelNodes)
#include "tst_actionpanelnodes.moc"
