// The action sequence builder declared in inline QML as the zone screens declare it: its
// wrappers turned into blueprint instances in declaration order, their parameters in key
// order and typed by their variants, and the uids of the built-in blueprints.
#include "models/actionsequencebuilder.h"

#include "model/actionblueprintinstance.h"

#include "tarviktest.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QSignalSpy>

#include <memory>

namespace {

// Both uids are written with braces, 38 characters in all. wrapperFields() relies on that when it
// cuts out the bare 36 with mid(1, 36).
const QString zoneA = QStringLiteral("{20e00000-0000-0000-0000-000000000001}");
const QString zoneB = QStringLiteral("{20e00000-0000-0000-0000-000000000002}");

} // namespace

// The class carries Q_OBJECT inside a .cpp, so its moc output has to be included at the end of
// this same file. Each private slot below is run by Qt Test as a test, apart from initTestCase()
// and the _data slot.
class tst_ActionSequenceBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void manualThenPower();
    void emptyBuilder();
    // Qt Test pairs this slot with params() by name and runs that test once for each row added
    // here.
    void params_data();
    void params();
    void wrapperFields();
    void writesEmitOnChangeOnly();
    void standardActions();
    void listOperations();

private:
    // Compiles the given QML behind the imports it needs and hands the created object to the
    // caller. On a QML error it logs the component's errors and returns null, so callers check the
    // result with QVERIFY before using it. The imports resolve only after initTestCase() has
    // registered the types.
    std::unique_ptr<QObject> create(const QByteArray &qml)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQml 2.15\nimport ActionSequenceBuilder 1.0\n"
                          "import ActionWrapper 1.0\n"
                                  + qml,
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

    // Shared by all the tests and alive longer than any object create() returns, since those are
    // locals of the test functions.
    QQmlEngine m_engine;
};

// Qt Test calls this once before the first test; without the registration the imports in create()
// would fail.
void tst_ActionSequenceBuilder::initTestCase()
{
    ActionSequenceBuilder::registerQmlTypes();
}

void tst_ActionSequenceBuilder::manualThenPower()
{
    // The raw string stops right after the opening quote of the zone text and resumes with the
    // closing one, so the uid lands between quotes in the QML.
    const auto object = create(R"(
ActionSequenceBuilder {
    ActionWrapper {
        action: "{00000d9a-0005-0000-0000-000000000005}"
        zones: [")" + zoneA.toUtf8() + R"("]
    }
    ActionWrapper {
        action: "{00000d9a-0002-0000-0000-000000000002}"
        zones: [")" + zoneA.toUtf8() + R"("]
        params: ({power: 100})
    }
})");
    QVERIFY(object);
    auto *builder = qobject_cast<ActionSequenceBuilder *>(object.get());
    const Model::ActionSequence sequence = builder->toSequence();
    QCOMPARE(sequence.size(), std::size_t(2));
    QCOMPARE(sequence[0].blueprint.toString(), QStringLiteral("{00000d9a-0005-0000-0000-000000000005}"));
    // The first wrapper declares no params, which gives an empty property list.
    QVERIFY(sequence[0].properties.empty());
    QCOMPARE(sequence[1].blueprint.toString(), QStringLiteral("{00000d9a-0002-0000-0000-000000000002}"));
    QCOMPARE(sequence[0].zones, QSet<QUuid>{QUuid::fromString(zoneA)});
    QCOMPARE(sequence[1].zones, QSet<QUuid>{QUuid::fromString(zoneA)});
    QCOMPARE(sequence[1].properties.size(), std::size_t(1));
    QCOMPARE(sequence[1].properties[0].key(), QStringLiteral("power"));
    QCOMPARE(sequence[1].properties[0].value.toInteger(), qint64(100));
    // The builder passes on a value only; an unset control means that no override of the
    // blueprint's own control is stored.
    QVERIFY(!sequence[1].properties[0].control.has_value());
    // The variant form has to be exactly what the model's own conversion makes of the typed
    // sequence, so the two ways out of the builder cannot drift apart.
    QCOMPARE(builder->toSequenceVariant(), Model::ActionBlueprintInstance::listToVariant(sequence));

    // Through QML, as the screens hand it on.
    QCOMPARE(QQmlListReference(object.get(), "actions").count(), 2);
}

void tst_ActionSequenceBuilder::emptyBuilder()
{
    const auto object = create("ActionSequenceBuilder {}");
    QVERIFY(object);
    auto *builder = qobject_cast<ActionSequenceBuilder *>(object.get());
    QVERIFY(builder->toSequence().empty());
    QCOMPARE(builder->toSequenceVariant().toList(), QVariantList());
}

void tst_ActionSequenceBuilder::params_data()
{
    // The text is pasted as the right-hand side of the QML params binding, so it is JavaScript,
    // not a value.
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<QStringList>("keys");
    // The value types are kept as plain ints so that whole lists can be compared at once.
    QTest::addColumn<QList<int>>("types");

    // The number itself decides the type: 100 arrives as an Integer, 12.5 in the next row as a
    // Double.
    QTest::addRow("integer") << QByteArray("({power: 100})") << QStringList{"power"}
                             << QList<int>{Model::TypedValue::Integer};
    QTest::addRow("double") << QByteArray("({power: 12.5})") << QStringList{"power"}
                            << QList<int>{Model::TypedValue::Double};
    // Written as upperBound, lightSensor, lowerBound, the keys come out sorted; the types follow
    // their keys, with the String first.
    QTest::addRow("keys in ascending order")
            << QByteArray("({upperBound: 90, lightSensor: \"x\", lowerBound: 10})")
            << QStringList{"lightSensor", "lowerBound", "upperBound"}
            << QList<int>{Model::TypedValue::String, Model::TypedValue::Integer,
                          Model::TypedValue::Integer};
    // This row and the two after it give no parameters, yet params() still expects the instance
    // itself to be made.
    QTest::addRow("empty map") << QByteArray("({})") << QStringList() << QList<int>();
    QTest::addRow("null") << QByteArray("null") << QStringList() << QList<int>();
    QTest::addRow("no map") << QByteArray("42") << QStringList() << QList<int>();
}

void tst_ActionSequenceBuilder::params()
{
    QFETCH(QByteArray, params);
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, types);

    const auto object = create("ActionSequenceBuilder { ActionWrapper { action: \"x\"; params: "
                               + params + " } }");
    QVERIFY(object);
    const Model::ActionSequence sequence
            = qobject_cast<ActionSequenceBuilder *>(object.get())->toSequence();
    QCOMPARE(sequence.size(), std::size_t(1));
    // A text that is no uid names the null blueprint.
    QCOMPARE(sequence[0].blueprint, QUuid());
    QStringList keysMade;
    QList<int> typesMade;
    for (const Model::ExposedPropertyValue &value : sequence[0].properties) {
        // Parameters from QML are known by name alone, so the node uid stays null.
        QCOMPARE(value.node, QUuid());
        keysMade << value.property;
        typesMade << int(value.value.type);
    }
    // The names and types are collected first and compared as lists, which checks count, order and
    // content together.
    QCOMPARE(keysMade, keys);
    QCOMPARE(typesMade, types);
}

void tst_ActionSequenceBuilder::wrapperFields()
{
    // The wrapper is used directly from C++ here, without the engine.
    ActionWrapperBuilder wrapper;
    wrapper.setAction("{00000d9a-0002-0000-0000-000000000002}");
    // Four texts go in: zoneA, zoneA without braces, a text that is no uid, and zoneB. Three uids
    // are expected, because the first two parse to the same one.
    wrapper.setZones({zoneA, zoneA.mid(1, 36), "hall", zoneB});
    const Model::ActionWrapper made = wrapper.toWrapper();
    QCOMPARE(made.action.toString(), QStringLiteral("{00000d9a-0002-0000-0000-000000000002}"));
    // Equal uids collapse; a text that is no uid is the null uid.
    QCOMPARE(made.controlledZones,
             (QSet<QUuid>{QUuid::fromString(zoneA), QUuid::fromString(zoneB), QUuid()}));
    QVERIFY(made.passedParameters.isEmpty());
}

void tst_ActionSequenceBuilder::writesEmitOnChangeOnly()
{
    ActionWrapperBuilder wrapper;
    QSignalSpy action(&wrapper, &ActionWrapperBuilder::actionChanged);
    QSignalSpy zones(&wrapper, &ActionWrapperBuilder::zonesChanged);
    QSignalSpy params(&wrapper, &ActionWrapperBuilder::paramsChanged);

    // The first write differs from the initial text and signals; the second is equal and stays
    // silent. The text is what counts, since "a" is no uid at all.
    wrapper.setAction("a");
    wrapper.setAction("a");
    QCOMPARE(action.size(), 1);
    wrapper.setZones({zoneA, zoneB});
    wrapper.setZones({zoneA, zoneB});
    QCOMPARE(zones.size(), 1);
    // The same texts in another order are a change.
    wrapper.setZones({zoneB, zoneA});
    // The setter compares the lists in order, although toWrapper() later puts the zones into a
    // set.
    QCOMPARE(zones.size(), 2);
    // The second map is a separate but equal one, so the comparison has to be by content; only the
    // 6 below counts as a second change.
    wrapper.setParams(QVariantMap{{"power", 5}});
    wrapper.setParams(QVariantMap{{"power", 5}});
    QCOMPARE(params.size(), 1);
    wrapper.setParams(QVariantMap{{"power", 6}});
    QCOMPARE(params.size(), 2);
}

void tst_ActionSequenceBuilder::standardActions()
{
    ActionSequenceBuilder builder;
    QCOMPARE(builder.getStandardAction(ActionSequenceBuilder::SetPower),
             QStringLiteral("{00000d9a-0002-0000-0000-000000000002}"));
    QSet<QString> uids;
    // The loop needs the enumerators to be numbered without gaps, from ByIndoorLightSensor up to
    // SetManualMode.
    for (int number = ActionSequenceBuilder::ByIndoorLightSensor;
         number <= ActionSequenceBuilder::SetManualMode; ++number) {
        const QString uid
                = builder.getStandardAction(ActionSequenceBuilder::StandardAction(number));
        // arg() replaces both places of the marker with the number, so 2 gives
        // {00000d9a-0002-0000-0000-000000000002}.
        QCOMPARE(uid, QStringLiteral("{00000d9a-000%1-0000-0000-00000000000%1}").arg(number));
        uids.insert(uid);
    }
    // Five different uids were seen, so no two enumerators share a blueprint.
    QCOMPARE(uids.size(), 5);

    // As QML asks for it, by the enumerator.
    const auto object = create(
            "ActionSequenceBuilder { property string manual: "
            "getStandardAction(ActionSequenceBuilder.SetManualMode) }");
    QVERIFY(object);
    // The binding was evaluated while create() built the object, so the property can be read at
    // once.
    QCOMPARE(object->property("manual").toString(),
             QStringLiteral("{00000d9a-0005-0000-0000-000000000005}"));
}

void tst_ActionSequenceBuilder::listOperations()
{
    // The wrapper assigned to the property "extra" is no child declaration and stays out of the
    // list; only the second wrapper is listed at the start.
    const auto object = create(R"(
ActionSequenceBuilder {
    property ActionWrapper extra: ActionWrapper { action: "{00000d9a-0003-0000-0000-000000000003}" }
    ActionWrapper { action: "{00000d9a-0005-0000-0000-000000000005}" }
})");
    QVERIFY(object);
    auto *builder = qobject_cast<ActionSequenceBuilder *>(object.get());
    auto *extra = object->property("extra").value<ActionWrapperBuilder *>();
    QVERIFY(extra);
    // Edits made through this reference go to the builder's own list, the same one toSequence()
    // reads.
    QQmlListReference list(builder, "actions");
    QVERIFY(list.canAppend() && list.canReplace() && list.canRemoveLast() && list.canClear());
    // Builds the sequence anew on each call and keeps characters 10 to 13 of each braced uid, its
    // second group: "{00000d9a-0005-..." becomes "0005".
    const auto blueprints = [builder] {
        QStringList result;
        for (const Model::ActionBlueprintInstance &instance : builder->toSequence())
            result << instance.blueprint.toString().mid(10, 4);
        return result;
    };
    QCOMPARE(blueprints(), QStringList{"0005"});
    QVERIFY(list.append(extra));
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.at(1), static_cast<QObject *>(extra));
    QCOMPARE(blueprints(), (QStringList{"0005", "0003"}));
    QVERIFY(list.removeLast());
    QCOMPARE(blueprints(), QStringList{"0005"});
    // The list is back to its declared wrapper here, so replacing index 0 leaves "0003" alone.
    QVERIFY(list.replace(0, extra));
    QCOMPARE(blueprints(), QStringList{"0003"});
    QVERIFY(list.clear());
    QCOMPARE(blueprints(), QStringList());

    // A wrapper destroyed while listed drops out instead of being read.
    {
        // The inner scope destroys this wrapper while the list still refers to it. The list was
        // cleared before, so "0002" is its sole entry and nothing is left afterwards.
        ActionWrapperBuilder gone;
        gone.setAction("{00000d9a-0002-0000-0000-000000000002}");
        QVERIFY(list.append(&gone));
        QCOMPARE(blueprints(), QStringList{"0002"});
    }
    QCOMPARE(blueprints(), QStringList());
}

TARVIK_TEST_MAIN(tst_ActionSequenceBuilder)
#include "tst_actionsequencebuilder.moc"
