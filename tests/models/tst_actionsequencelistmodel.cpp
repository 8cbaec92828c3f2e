// The action-instance editor's list: rows reconciled with their blueprints' exposed
// properties when a sequence is written, the set-power row `add` appends, values carried
// between blueprints of the same parameter meaning, stored types kept, and control overrides.
#include "modelnotifications.h"
#include "namesmodel.h"

#include "communicator/clientcontext.h"
#include "conversion/standardblueprints.h"
#include "models/actionsequencelistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using Roles = ActionSequenceListModel::Roles;
using Control = Model::PropertyManualControl;

namespace {

// Puts the number into the first group of the uid, so 2 gives
// {b1000002-0000-0000-0000-000000000000}. The same number names the same blueprint throughout, and
// the uids stay apart from the built-in ones.
QUuid blueprintUid(quint32 number)
{
    return QUuid(0xb1000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// One parameter of a test blueprint, meant for brace initialisation. Left out, the last two fields
// make it exposed and without a control of its own; {"hidden", "Hidden", integer(2), false} is one
// the editor must not show.
struct PropertySpec
{
    QString name;
    QString description;
    Model::TypedValue value;
    bool exposed = true;
    Control::ControlType control = Control::ControlNone;
};

// Makes a blueprint with a single node that holds all the given properties in order. The node's
// uid is derived from the number as well, so two calls with the same arguments describe the same
// blueprint, which the "same table" case needs.
Model::ActionBlueprint blueprint(quint32 number, const QList<PropertySpec> &properties)
{
    Model::ActionBlueprint result(QStringLiteral("Blueprint %1").arg(number),
                                  blueprintUid(number));
    Model::NodeInstance node(QUuid(0x40000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                             QStringLiteral("math/sub"));
    for (const PropertySpec &spec : properties) {
        Model::NodePropertyInstance property(spec.name);
        property.userDescription = spec.description;
        property.value = spec.value;
        property.exposed = spec.exposed;
        property.control = spec.control;
        // The global name equals the spec's name, and stored values refer to a parameter by that
        // text.
        property.globalName = spec.name;
        // Every property gets the limits 0 to 100, whatever its type; roles() reads the 100 back,
        // and displayValueNames() replaces the limits for its entity values.
        property.valueLimits = Model::ValueLimits::fromIntegerLimits(0, 100);
        node.properties.push_back(property);
    }
    result.nodes.push_back(node);
    return result;
}

// A value as a saved row holds it. Without a control argument the row has no override, and the
// blueprint's control applies.
Model::ExposedPropertyValue stored(const QString &name, const Model::TypedValue &value,
                                   std::optional<Control::ControlType> control = std::nullopt)
{
    return Model::ExposedPropertyValue(name, value, control);
}

Model::TypedValue integer(qint64 value)
{
    return Model::TypedValue::fromInteger(value);
}

// Converts to the variant form that setActionSequence() takes and actionSequence() returns.
QVariant sequence(const std::vector<Model::ActionBlueprintInstance> &instances)
{
    return Model::ActionBlueprintInstance::listToVariant(instances);
}

// Writes each value of a row as "name=value", for example "kept=7", in stored order. Comparing
// these lists checks the names, values, order and count in one step.
QStringList keys(const Model::ActionBlueprintInstance &row)
{
    QStringList result;
    for (const Model::ExposedPropertyValue &value : row.properties)
        result << value.key() + "=" + value.value.toDisplayString();
    return result;
}

} // namespace

class tst_ActionSequenceListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addOnEmptyTable();
    void addUsesTheTablesCopy();
    void removeThenAdd();
    void reconcile();
    void blueprintsLeaveValues();
    void republishedRedrawsOnlyWhatChanged_data();
    void republishedRedrawsOnlyWhatChanged();
    void roles();
    void displayValueNames_data();
    void displayValueNames();
    void setBlueprintCarries_data();
    void setBlueprintCarries();
    void setBlueprintSameOrEmpty();
    void setPropertyValue_data();
    void setPropertyValue();
    void setPropertyControl();
    void setZones();
    void outsideRows();
    void typedSequence_data();
    void typedSequence();

private:
    // The model is declared before the tester that watches it, so even without cleanup() the
    // tester would be destroyed first.
    std::unique_ptr<ActionSequenceListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Runs before each test function and again before each data row, so no rows or blueprints carry
// over. The tester stays attached for the whole test and reports an inconsistent model signal or
// index as a test failure.
void tst_ActionSequenceListModel::init()
{
    m_model = std::make_unique<ActionSequenceListModel>();
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_ActionSequenceListModel::cleanup()
{
    // The tester holds a pointer to the model and has to go before it.
    m_tester.reset();
    m_model.reset();
}

void tst_ActionSequenceListModel::addOnEmptyTable()
{
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    m_model->add();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_model->rowCount(), 1);
    const QModelIndex row = m_model->index(0, 0);
    // The new row names the built-in set-power blueprint, even though the table is still empty.
    QCOMPARE(m_model->data(row, Roles::BlueprintRole).toString(),
             QStringLiteral("{00000d9a-0002-0000-0000-000000000002}"));
    const QVariantList properties = m_model->data(row, Roles::PropertiesRole).toList();
    // The table lacks the blueprint, so the row shows no parameters, yet stores the
    // built-in blueprint's one.
    QCOMPARE(properties, QVariantList());
    QCOMPARE(m_model->rows()[0].properties.size(), std::size_t(1));
    QCOMPARE(m_model->rows()[0].properties[0].key(), QStringLiteral("power"));
    QCOMPARE(m_model->rows()[0].properties[0].value.type, Model::TypedValue::Integer);
    QCOMPARE(m_model->rows()[0].properties[0].value.toInteger(), qint64(0));

    // With the built-in blueprint in the table, its parameter is shown.
    m_model->setBlueprints({Model::makeSetPowerBlueprint()});
    // The row itself was not written again; only the table changed, and the same index now shows
    // the parameter.
    const QVariantList shown = m_model->data(row, Roles::PropertiesRole).toList();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].toMap().value("name").toString(), QStringLiteral("power"));
    QCOMPARE(shown[0].toMap().value("type").toString(), QStringLiteral("integer"));
    const QVariantList values = m_model->data(row, Roles::ValuesRole).toList();
    QCOMPARE(values.size(), 1);
    // The shown value is the stored integer 0, not a text.
    QCOMPARE(values[0].toMap().value("value"), QVariant(qint64(0)));
}

void tst_ActionSequenceListModel::addUsesTheTablesCopy()
{
    // This copy keeps the built-in uid but has another default, so the result tells which of the
    // two add() used.
    Model::ActionBlueprint changed = Model::makeSetPowerBlueprint();
    for (Model::NodeInstance &node : changed.nodes) {
        for (Model::NodePropertyInstance &property : node.properties) {
            // The parameter is found by its global name, the key under which the row stores it.
            if (property.globalName == QStringLiteral("power"))
                property.value = integer(55);
        }
    }
    m_model->setBlueprints({changed});
    m_model->add();
    // The default 55 comes from the table's blueprint; the built-in one would have given power=0,
    // as on an empty table.
    QCOMPARE(keys(m_model->rows()[0]), QStringList{"power=55"});
}

void tst_ActionSequenceListModel::removeThenAdd()
{
    m_model->add();
    // The spy is created after the first add(), so the count covers the removal alone.
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    m_model->remove(0);
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(changed.size(), 1);
    m_model->add();
    QCOMPARE(m_model->rowCount(), 1);
    // Adding after the last row was removed gives the set-power row again, as it did on the
    // untouched model.
    QCOMPARE(m_model->rows()[0].blueprint, Model::standardBlueprintUid2());
}

void tst_ActionSequenceListModel::reconcile()
{
    // The table has to be set first here: rows are reconciled while the sequence is written,
    // against the blueprints known at that moment.
    m_model->setBlueprints(
            {blueprint(1, {{"kept", "Kept", integer(1)},
                           {"hidden", "Hidden", integer(2), false},
                           {"added", "Added", integer(3)}})});
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    m_model->setActionSequence(sequence(
            {Model::ActionBlueprintInstance(blueprintUid(1),
                                            {stored("gone", integer(9)), stored("hidden", integer(8)),
                                             stored("kept", integer(7))},
                                            {}),
             // A blueprint the table lacks keeps what it stores.
             Model::ActionBlueprintInstance(blueprintUid(2), {stored("gone", integer(9))}, {})}));
    // Writing the sequence from outside is no edit, so nothing is signalled even though the first
    // row was changed on the way in.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_model->rowCount(), 2);
    // "gone" is dropped because the blueprint has no such parameter, and "hidden" because it is
    // not exposed, in spite of its stored 8. "kept" holds its stored 7 over the default 1, "added"
    // comes in with its default 3, and the order is the blueprint's.
    QCOMPARE(keys(m_model->rows()[0]), (QStringList{"kept=7", "added=3"}));
    QCOMPARE(keys(m_model->rows()[1]), QStringList{"gone=9"});
    // The values shown come from the blueprint's parameters, so a row without a known blueprint
    // shows none, although it still stores gone=9.
    QCOMPARE(m_model->data(m_model->index(1, 0), Roles::ValuesRole).toList(), QVariantList());
}

void tst_ActionSequenceListModel::blueprintsLeaveValues()
{
    // The order is the reverse of reconcile(): the sequence arrives while the table lacks its
    // blueprint.
    m_model->setActionSequence(sequence({Model::ActionBlueprintInstance(
            blueprintUid(1), {stored("gone", integer(9))}, {})}));
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    QSignalSpy blueprints(m_model.get(), &ActionSequenceListModel::blueprintsChanged);
    m_model->setBlueprints({blueprint(1, {{"added", "Added", integer(3)}})});
    QCOMPARE(blueprints.size(), 1);
    // The new table is followed by one sequence signal, yet the sequence read back below is the
    // one that was written.
    QCOMPARE(changed.size(), 1);
    const auto read = Model::ActionBlueprintInstance::listFromVariant(m_model->actionSequence());
    QCOMPARE(read.size(), std::size_t(1));
    // Publishing blueprints does not reconcile the stored rows: "gone" stays and "added" is not
    // stored. Dropping values here would lose them whenever a table arrived after its sequence.
    QCOMPARE(keys(read[0]), QStringList{"gone=9"});
    // Shown from the blueprint at once: its default, as nothing is stored under it.
    const QVariantList values = m_model->data(m_model->index(0, 0), Roles::ValuesRole).toList();
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0].toMap().value("value"), QVariant(qint64(3)));
}

void tst_ActionSequenceListModel::republishedRedrawsOnlyWhatChanged_data()
{
    // The name picks the branch in the test that follows; a name without a branch of its own falls
    // into the last one.
    QTest::addColumn<QString>("event");
    // A line such as "change 1 1 [259]" gives the first row, the number of rows and the roles
    // told. Of the roles, 257 is the blueprint, 258 the zones, 259 the properties and 260 the
    // values.
    QTest::addColumn<QStringList>("notifications");
    // How often blueprintsChanged is expected, which is independent of whether a row is redrawn.
    QTest::addColumn<int>("blueprintsTold");

    QTest::newRow("the same table again") << "same table" << QStringList() << 0;
    // The table did change and says so, but no row uses the new blueprint, so no row is told.
    QTest::newRow("a blueprint no row shows added") << "another blueprint" << QStringList() << 1;
    // The renamed description belongs to the properties role, so the values role and the first row
    // stay silent.
    QTest::newRow("the second row's blueprint renamed its parameter")
            << "second blueprint" << QStringList{"change 1 1 [259]"} << 1;
    QTest::newRow("the same sequence again") << "same sequence" << QStringList() << 0;
    // Only the stored number differs, so one row and the values role are enough.
    QTest::newRow("the second row's value changed")
            << "second value" << QStringList{"change 1 1 [260]"} << 0;
    // A written sequence whose row names a different blueprint resets the model; setBlueprint() on
    // a row, in contrast, reports a change of that row.
    QTest::newRow("another blueprint in the second row")
            << "second row's blueprint" << QStringList{"reset"} << 0;
}

// Every blueprint save publishes the whole table, and the host's record comes again with
// every save of it: the rows stay, and only what changed is told, so that a value being
// typed in another row keeps its field.
void tst_ActionSequenceListModel::republishedRedrawsOnlyWhatChanged()
{
    QFETCH(QString, event);
    QFETCH(QStringList, notifications);
    QFETCH(int, blueprintsTold);

    const Model::ActionBlueprint first = blueprint(1, {{"level", "Level", integer(5)}});
    const Model::ActionBlueprint second = blueprint(2, {{"x", "X", integer(1)}});
    // The first row is the same in every sequence made here, level=40; only the second row's value
    // or blueprint varies.
    const auto actions = [](qint64 x, quint32 secondBlueprint = 2) {
        return sequence({Model::ActionBlueprintInstance(blueprintUid(1), {stored("level", integer(40))}, {}),
                         Model::ActionBlueprintInstance(blueprintUid(secondBlueprint), {stored("x", integer(x))},
                                                        {})});
    };
    // Blueprint 3 is in the table from the start but used by no row until the last event moves the
    // second row to it.
    m_model->setBlueprints({first, second, blueprint(3, {{"y", "Y", integer(1)}})});
    m_model->setActionSequence(actions(1));
    QCOMPARE(m_model->rowCount(), 2);

    // Attached after the setup, so the log holds only what the event itself causes.
    ModelNotifications log(m_model.get());
    QSignalSpy blueprints(m_model.get(), &ActionSequenceListModel::blueprintsChanged);
    if (event == u"same table") {
        m_model->setBlueprints({first, second, blueprint(3, {{"y", "Y", integer(1)}})});
    } else if (event == u"another blueprint") {
        m_model->setBlueprints({first, second, blueprint(3, {{"y", "Y", integer(1)}}),
                                blueprint(4, {{"z", "Z", integer(1)}})});
    } else if (event == u"second blueprint") {
        m_model->setBlueprints({first, blueprint(2, {{"x", "Renamed", integer(1)}}),
                                blueprint(3, {{"y", "Y", integer(1)}})});
    } else if (event == u"same sequence") {
        m_model->setActionSequence(actions(1));
    } else if (event == u"second value") {
        m_model->setActionSequence(actions(2));
    } else {
        // The second row now names blueprint 3, which exposes "y", while the stored value is still
        // called "x".
        m_model->setActionSequence(actions(1, 3));
    }
    QCOMPARE(log.lines, notifications);
    QCOMPARE(blueprints.size(), blueprintsTold);
    // Whatever the event was, the first row still shows its stored 40 and not the default 5.
    QCOMPARE(m_model->data(m_model->index(0, 0), Roles::ValuesRole).toList().at(0).toMap().value("value"),
             QVariant(qint64(40)));
}

void tst_ActionSequenceListModel::roles()
{
    // The second property has an empty user description, and the row written below stores no value
    // for it.
    m_model->setBlueprints({blueprint(1, {{"level", "Level", integer(5), true, Control::ControlNone},
                                          {"nameless", "", integer(6)}})});
    m_model->setActionSequence(sequence({Model::ActionBlueprintInstance(
            blueprintUid(1), {stored("level", integer(40))}, {QUuid()})}));
    QCOMPARE(m_model->roleNames().size(), 4);
    const QModelIndex row = m_model->index(0, 0);
    // Zones are handed out as braced texts, and the null uid is passed on like any other instead
    // of being left out.
    QCOMPARE(m_model->data(row, Roles::ZonesRole).toList(),
             QVariantList{QStringLiteral("{00000000-0000-0000-0000-000000000000}")});
    const QVariantList properties = m_model->data(row, Roles::PropertiesRole).toList();
    const QVariantList values = m_model->data(row, Roles::ValuesRole).toList();
    QCOMPARE(properties.size(), 2);
    // The two lists run in parallel: entry 0 of the values belongs to entry 0 of the properties.
    QCOMPARE(values.size(), 2);
    QCOMPARE(properties[0].toMap().value("description").toString(), QStringLiteral("Level"));
    // Without a user description the property's name stands in.
    QCOMPARE(properties[1].toMap().value("description").toString(), QStringLiteral("nameless"));
    const QVariantMap level = values[0].toMap();
    // The stored 40 wins over the blueprint's default of 5.
    QCOMPARE(level.value("value"), QVariant(qint64(40)));
    QCOMPARE(level.value("displayValue").toString(), QStringLiteral("40"));
    QCOMPARE(level.value("control").toInt(), int(Control::ControlNone));
    // The definition carries the limits that blueprint() gives every property, hence the 100.
    QCOMPARE(level.value("definition").toMap().value("max").toInt(), 100);
    // A role outside the model's own four yields an invalid variant.
    QVERIFY(!m_model->data(row, Qt::DisplayRole).isValid());
}

void tst_ActionSequenceListModel::displayValueNames_data()
{
    QTest::addColumn<Model::TypedValue>("value");
    QTest::addColumn<Model::ValueLimits>("limits");
    QTest::addColumn<QString>("expected");

    // The uids used in this function have to match those of the name lists in displayValueNames(),
    // or no name would be found.
    const QUuid zoneA(0x2a000001u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const QUuid zoneB(0x2a000002u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const Model::ValueLimits zoneLimits
            = Model::ValueLimits::fromEntityLimits(Model::EntityKind::Zone, {}, false);
    // For a list, the element limits are wrapped in list limits, and each element is written out
    // with its kind and name, joined inside brackets.
    QTest::addRow("zones")
            << Model::TypedValue::fromList({Model::TypedValue::fromZoneUid(zoneA),
                                            Model::TypedValue::fromZoneUid(zoneB)})
            << Model::ValueLimits::fromListLimits(zoneLimits, 0, 10) << "[Зона: Цех, Зона: Склад]";
    QTest::addRow("plan part")
            << Model::TypedValue::fromPartUid(QUuid(0x2b000001u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
            << Model::ValueLimits::fromEntityLimits(Model::EntityKind::Part, {}, false)
            << "Объект: Первый этаж";
    QTest::addRow("button")
            << Model::TypedValue::fromButtonUid(QUuid(0x2c000001u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0))
            << Model::ValueLimits::fromEntityLimits(Model::EntityKind::Button, {}, false)
            << "Кнопка: Свет";
}

void tst_ActionSequenceListModel::displayValueNames()
{
    QFETCH(Model::TypedValue, value);
    QFETCH(Model::ValueLimits, limits);
    QFETCH(QString, expected);

    // The shell's lists, as the editor finds them through the client context.
    NamesModel zones({{QUuid(0x2a000001u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "Цех"},
                      {QUuid(0x2a000002u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "Склад"}});
    // Each list knows only its own kind of uid, so a value looked up in the wrong list would not
    // find its name.
    NamesModel parts({{QUuid(0x2b000001u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "Первый этаж"}});
    NamesModel buttons({{QUuid(0x2c000001u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), "Свет"}});
    // Starts from the current objects and replaces just the three lists needed here, leaving the
    // rest of the context as it was.
    ClientContext::Objects objects = ClientContext::objects();
    objects.zonesModel = &zones;
    objects.shopPartsModel = &parts;
    objects.buttonsModel = &buttons;
    // Declared after the three lists, so it is destroyed before they are and never outlasts the
    // objects it was given.
    ClientContext::Scope scope(objects);

    Model::ActionBlueprint target = blueprint(1, {{"target", "Target", value}});
    // Replaces the integer limits set by blueprint(), which do not fit an entity or a list of
    // entities.
    target.nodes[0].properties[0].valueLimits = limits;
    m_model->setBlueprints({target});
    // Nothing is stored in the row, so the value shown is the default taken from the blueprint.
    m_model->setActionSequence(sequence({Model::ActionBlueprintInstance(blueprintUid(1), {}, {})}));
    const QVariantList values = m_model->data(m_model->index(0, 0), Roles::ValuesRole).toList();
    QCOMPARE(values.size(), 1);
    QCOMPARE(values[0].toMap().value("displayValue").toString(), expected);
}

void tst_ActionSequenceListModel::setBlueprintCarries_data()
{
    // The old blueprint is the same in every row: "power1", described as "Power", an integer with
    // the default 0. These columns vary the new blueprint and the value stored under the old one.
    QTest::addColumn<QString>("newDescription");
    QTest::addColumn<Model::TypedValue>("newDefault");
    QTest::addColumn<Model::TypedValue>("storedOld");
    QTest::addColumn<QString>("result");

    // The names differ, power1 and power2, but the description and type agree and 70 is not the
    // old default 0, so the 70 moves over.
    QTest::addRow("same description and type, changed value")
            << "Power" << integer(1) << integer(70) << "power2=70";
    // The stored 0 equals the old default, so it counts as never chosen and the new default 1
    // applies.
    QTest::addRow("default value is not carried")
            << "Power" << integer(1) << integer(0) << "power2=1";
    QTest::addRow("empty new description") << "" << integer(1) << integer(70) << "power2=1";
    // Without a matching description the 70 has nowhere to go and the default 1 is taken.
    QTest::addRow("other description") << "Level" << integer(1) << integer(70) << "power2=1";
    // Both are called "Power", but the integer 70 is not converted to a Double; the new default
    // 1.5 stays.
    QTest::addRow("other type") << "Power" << Model::TypedValue::fromDouble(1.5) << integer(70)
                                << "power2=1.5";
}

void tst_ActionSequenceListModel::setBlueprintCarries()
{
    QFETCH(QString, newDescription);
    QFETCH(Model::TypedValue, newDefault);
    QFETCH(Model::TypedValue, storedOld);
    QFETCH(QString, result);

    m_model->setBlueprints({blueprint(1, {{"power1", "Power", integer(0)}}),
                            blueprint(2, {{"power2", newDescription, newDefault}})});
    // The stored value also carries a slider override, to show below that an override does not
    // move along with its value.
    m_model->setActionSequence(sequence({Model::ActionBlueprintInstance(
            blueprintUid(1), {stored("power1", storedOld, Control::ControlSlider)}, {})}));
    ModelNotifications notifications(m_model.get());
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    m_model->setBlueprint(0, blueprintUid(2).toString());
    QCOMPARE(changed.size(), 1);
    // Blueprint, properties and values are told together in one change; the zones role 258 is
    // missing, as the row keeps its zones.
    QCOMPARE(notifications.lines, QStringList{"change 0 1 [257,259,260]"});
    QCOMPARE(keys(m_model->rows()[0]), QStringList{result});
    // The new blueprint's controls apply.
    QVERIFY(!m_model->rows()[0].properties[0].control.has_value());
}

void tst_ActionSequenceListModel::setBlueprintSameOrEmpty()
{
    m_model->setBlueprints({blueprint(1, {{"power1", "Power", integer(0)}})});
    m_model->setActionSequence(
            sequence({Model::ActionBlueprintInstance(blueprintUid(1), {}, {})}));
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    // The text lacks the braces but parses to the uid the row already has. The uids are compared,
    // not the texts, so nothing is signalled.
    m_model->setBlueprint(0, blueprintUid(1).toString(QUuid::WithoutBraces));
    QCOMPARE(changed.size(), 0);
    // A text without a uid is accepted and leaves the row with the null blueprint, which has no
    // parameters to show.
    m_model->setBlueprint(0, QString());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_model->rows()[0].blueprint, QUuid());
    QCOMPARE(m_model->data(m_model->index(0, 0), Roles::PropertiesRole).toList(), QVariantList());
}

void tst_ActionSequenceListModel::setPropertyValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("result");
    // The sequence signal and the row notifications are counted apart, because they do not always
    // go together, as the last row shows.
    QTest::addColumn<int>("sequenceSignals");
    QTest::addColumn<int>("changes");

    QTest::addRow("new integer") << "level" << QVariant(30) << "level=30" << 1 << 1;
    // The incoming int 10 equals the stored 10, so neither the sequence nor the row is reported as
    // changed.
    QTest::addRow("equal value") << "level" << QVariant(10) << "level=10" << 0 << 0;
    // Text fields deliver text: "42" is converted to the stored type and becomes the integer 42.
    QTest::addRow("decimal text on an integer")
            << "level" << QVariant(QStringLiteral("42")) << "level=42" << 1 << 1;
    // 7.0 is stored as the integer 7; the type of the stored value decides, not that of the
    // incoming variant.
    QTest::addRow("double on an integer keeps the type")
            << "level" << QVariant(7.0) << "level=7" << 1 << 1;
    // An unknown name adds no value and changes no row, but the sequence signal is still sent
    // once.
    QTest::addRow("no such value") << "other" << QVariant(1) << "level=10" << 1 << 0;
}

void tst_ActionSequenceListModel::setPropertyValue()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, result);
    QFETCH(int, sequenceSignals);
    QFETCH(int, changes);

    // No blueprints are set, so the row keeps its stored value as it is; values can be edited
    // without the blueprint being known.
    m_model->setActionSequence(sequence({Model::ActionBlueprintInstance(
            blueprintUid(1), {stored("level", integer(10))}, {})}));
    ModelNotifications notifications(m_model.get());
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    m_model->setPropertyValue(0, name, value);
    QCOMPARE(changed.size(), sequenceSignals);
    QCOMPARE(notifications.lines.size(), changes);
    QCOMPARE(keys(m_model->rows()[0]), QStringList{result});
    // Holds for every row of data: an edit replaces the number and never the stored type.
    QCOMPARE(m_model->rows()[0].properties[0].value.type, Model::TypedValue::Integer);
}

void tst_ActionSequenceListModel::setPropertyControl()
{
    m_model->setActionSequence(sequence({Model::ActionBlueprintInstance(
            blueprintUid(1), {stored("level", integer(10))}, {})}));
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    // Not in the table: nothing at all.
    m_model->setPropertyControl(0, "level", Control::ControlSlider);
    // The blueprint's own control is needed to decide whether a choice is an override, so without
    // the blueprint the call changes and signals nothing.
    QCOMPARE(changed.size(), 0);

    m_model->setBlueprints({blueprint(1, {{"level", "Level", integer(5), true,
                                           Control::ControlMenu}})});
    // Setting the blueprints can signal a sequence change of its own; the count starts again from
    // here.
    changed.clear();
    // Reads the control that the row shows, which is the override if there is one and the
    // blueprint's otherwise. The stored override is checked separately through rows().
    const auto control = [this] {
        return m_model->data(m_model->index(0, 0), Roles::ValuesRole)
                .toList()[0]
                .toMap()
                .value("control")
                .toInt();
    };
    // No override is stored yet, so the blueprint's menu shows.
    QCOMPARE(control(), int(Control::ControlMenu));
    m_model->setPropertyControl(0, "level", Control::ControlSlider);
    QCOMPARE(m_model->rows()[0].properties[0].control, Control::ControlSlider);
    QCOMPARE(control(), int(Control::ControlSlider));
    // The blueprint's own control clears the override.
    m_model->setPropertyControl(0, "level", Control::ControlMenu);
    QVERIFY(!m_model->rows()[0].properties[0].control.has_value());
    QCOMPARE(control(), int(Control::ControlMenu));
    // One signal for setting the slider and one for going back to the menu.
    QCOMPARE(changed.size(), 2);
    m_model->setPropertyControl(0, "other", Control::ControlSlider);
    // With the blueprint known, a name it does not have still sends the signal, unlike the call
    // made before the table was set.
    QCOMPARE(changed.size(), 3);
}

void tst_ActionSequenceListModel::setZones()
{
    m_model->add();
    ModelNotifications notifications(m_model.get());
    const QString zone = QStringLiteral("{20e00000-0000-0000-0000-000000000001}");
    // Three texts make two zones: the second is the first without braces, and "hall" is no uid and
    // becomes the null uid.
    m_model->setZones(0, {zone, zone.mid(1, 36), QStringLiteral("hall")});
    // Only the zones role is told, so the parameter fields of the row are not redrawn.
    QCOMPARE(notifications.lines, QStringList{"change 0 1 [258]"});
    QStringList zones = m_model->data(m_model->index(0, 0), Roles::ZonesRole).toStringList();
    // The zones are kept as a set and come out in no fixed order, so they are sorted before the
    // comparison.
    zones.sort();
    QCOMPARE(zones, (QStringList{"{00000000-0000-0000-0000-000000000000}", zone}));
}

void tst_ActionSequenceListModel::outsideRows()
{
    m_model->add();
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    ModelNotifications notifications(m_model.get());
    // With a single row, -1 lies just before the valid range and 1 just past it.
    for (int index : {-1, 1}) {
        m_model->remove(index);
        m_model->setZones(index, {});
        m_model->setBlueprint(index, QString());
        // "power" is a parameter the existing row does have, so it is the index alone that makes
        // the call do nothing.
        m_model->setPropertyValue(index, "power", 5);
        m_model->setPropertyControl(index, "power", Control::ControlSlider);
    }
    // None of the editing calls may signal for a row that does not exist; a signal would look like
    // an edit to the listeners.
    QCOMPARE(changed.size(), 0);
    QVERIFY(notifications.lines.isEmpty());
    QCOMPARE(m_model->rowCount(), 1);
}

void tst_ActionSequenceListModel::typedSequence_data()
{
    // One map per row, in row order, from parameter name to the text being typed. The list need
    // not match the number of rows: it is empty in the first case, has one map in a later one and
    // three in the last, for two rows.
    QTest::addColumn<QVariantList>("typed");
    // The rows as the typed sequence holds them.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    // Whether that differs from the sequence the editor was given.
    QTest::addColumn<bool>("differs");

    // The 3 is the default of "added", which the given sequence does not store. It appears in both
    // rows and still does not count as a difference.
    QTest::addRow("nothing typed") << QVariantList() << QStringList{"level=10", "added=3"}
                                   << QStringList{"level=20", "added=3"} << false;
    // The text "11" replaces the first row's 10; the empty map leaves the second row at 20.
    QTest::addRow("rows typed into") << QVariantList{QVariantMap{{"level", "11"}}, QVariantMap{}}
                                     << QStringList{"level=11", "added=3"} << QStringList{"level=20", "added=3"}
                                     << true;
    // The typed parameter is one the given sequence does not store. Its text 4 differs from the
    // default 3 that was filled in, so this is an edit.
    QTest::addRow("the later row typed into")
            << QVariantList{QVariantMap{}, QVariantMap{{"added", "4"}}} << QStringList{"level=10", "added=3"}
            << QStringList{"level=20", "added=4"} << true;
    // What is typed is what the row holds already: no edit.
    QTest::addRow("the value it holds typed") << QVariantList{QVariantMap{{"level", "10"}}}
                                              << QStringList{"level=10", "added=3"}
                                              << QStringList{"level=20", "added=3"} << false;
    // A text no longer typed (undefined in QML), a parameter the row lacks, a row past the
    // last: nothing.
    QTest::addRow("nothing to take")
            << QVariantList{QVariantMap{{"level", QVariant()}, {"other", "5"}}, QVariantMap{}, QVariantMap{{"level", "9"}}}
            << QStringList{"level=10", "added=3"} << QStringList{"level=20", "added=3"} << false;
}

// The sequence as the cards show it: a text being typed stands in place of its parameter's
// value, converted to the value's type, and counts as an edit of the sequence given; the rows
// themselves keep their values until the text is confirmed.
void tst_ActionSequenceListModel::typedSequence()
{
    QFETCH(QVariantList, typed);
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(bool, differs);

    // Set before the sequence, so that writing the sequence fills in "added" from the blueprint.
    m_model->setBlueprints({blueprint(1, {{"level", "Level", integer(5)}, {"added", "Added", integer(3)}})});
    // The stored rows lack the newly exposed "added": the model holds it with its default, which
    // is no edit of the rows given.
    const QVariant given = sequence({Model::ActionBlueprintInstance(blueprintUid(1), {stored("level", integer(10))}, {}),
                                     Model::ActionBlueprintInstance(blueprintUid(1), {stored("level", integer(20))}, {})});
    m_model->setActionSequence(given);
    // Created after the setup, to show that asking for the typed sequence sends no signal.
    QSignalSpy changed(m_model.get(), &ActionSequenceListModel::actionSequenceChanged);
    const auto rows = Model::ActionBlueprintInstance::listFromVariant(m_model->typedSequence(typed));
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(keys(rows[0]), first);
    QCOMPARE(keys(rows[1]), second);
    // The texts typed are converted on the way, so "11" is in the sequence as the integer 11.
    QCOMPARE(rows[0].properties[0].value.type, Model::TypedValue::Integer);
    // Both calls get the same typed texts, so the answer has to agree with the sequence just
    // checked.
    QCOMPARE(m_model->typedDiffersFrom(given, typed), differs);
    // The rows themselves still hold 10 and 3; the typed texts went only into the returned
    // sequence.
    QCOMPARE(keys(m_model->rows()[0]), (QStringList{"level=10", "added=3"}));
    QCOMPARE(changed.size(), 0);
    // An edit of the rows themselves differs from the sequence given whatever is typed.
    m_model->setPropertyValue(1, "level", 21);
    // The second row now holds 21 where the given sequence has 20, so the answer is true even in
    // the cases where nothing was typed.
    QVERIFY(m_model->typedDiffersFrom(given, typed));
}

TARVIK_TEST_MAIN(tst_ActionSequenceListModel)
#include "tst_actionsequencelistmodel.moc"
