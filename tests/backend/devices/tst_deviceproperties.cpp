/*
 * Tests how values move between variant maps or script values and the properties that QML objects
 * declare. Most tests build a small object from QML text with create(), write to it through
 * DeviceProperties or a free function, and then compare the values and the number of signals.
 * Objects made from QML share one engine, and the backend types are registered once before the
 * first test. Tests with a _data twin run once for each row of its table.
 */
#include "devices/backendqmltypes.h"
#include "devices/deviceproperties.h"

#include "tarviktest.h"

#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QSignalSpy>

#include <memory>

// Records which of its slots were called, for the watching helper.
class Watcher : public QObject
{
    Q_OBJECT

public:
    // Never reset, so expected values are running totals over the life of one Watcher.
    int calls = 0;

public slots:
    void onChanged() { ++calls; }
};

class tst_DeviceProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void declaredPropertiesOnly();
    void scriptValuesBecomePlainValues();
    void readsWhatQmlPropertiesRead_data();
    void readsWhatQmlPropertiesRead();
    void storedValuesWriteEveryDeclaredProperty();
    void propertiesWithoutStoredValuesKeepTheirBindings();
    void storedValueForReadOnlyPropertyIsIgnored();
    void writeAnnouncesEveryWrite();
    void writeSilentOnlyChangesTheValue();
    void failedWritesReturnFalse_data();
    void failedWritesReturnFalse();
    void writeByUtf8NameIsWriteOncePerName_data();
    void writeByUtf8NameIsWriteOncePerName();
    void writeByUtf8NameAnnouncesEveryWrite();
    void stateValuesSkipWhatCannotBeWritten();
    void watchingConnectsOnce();
    void byteArraysFromScript_data();
    void byteArraysFromScript();

private:
    std::unique_ptr<QObject> create(const QByteArray &qml);

    // Outlives the objects the tests create, which are locals of the test functions; their
    // bindings and signal handlers are evaluated by this engine.
    QQmlEngine engine;
};

// Qt Test calls this once, before the first test function, so the import of tarvik.backend in
// create() can rely on it.
void tst_DeviceProperties::initTestCase()
{
    registerBackendQmlTypes();
}

// Builds an object from QML text that holds only the object itself, as the imports are put in
// front here. The caller owns the result. On a QML error the reason is logged and null is
// returned, so callers check the pointer before they use it.
std::unique_ptr<QObject> tst_DeviceProperties::create(const QByteArray &qml)
{
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport tarvik.backend 1.0\n" + qml,
                      QUrl(QStringLiteral("qrc:/properties/Probe.qml")));
    std::unique_ptr<QObject> object(component.create());
    if (!object)
        qWarning() << component.errorString();
    return object;
}

void tst_DeviceProperties::declaredPropertiesOnly()
{
    // objectName has a value here, but it comes from QObject and is not declared in the QML text,
    // so it must not appear in the map.
    const auto empty = create("QtObject { objectName: 'x' }");
    QVERIFY(empty);
    QCOMPARE(propertiesToVariantMap(empty.get()), QVariantMap());

    const auto declared = create("DeviceProperties { objectName: 'x'; property int a: 1; "
                                 "property string b: 'two' }");
    QVERIFY(declared);
    QCOMPARE(propertiesToVariantMap(declared.get()),
             (QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("two")}}));
    // A null object gives an empty map.
    QCOMPARE(propertiesToVariantMap(nullptr), QVariantMap());
}

void tst_DeviceProperties::scriptValuesBecomePlainValues()
{
    const auto object = create(
            "QtObject { property var list: [1, 2]; property var map: ({a: [3], b: 'x'}) }");
    QVERIFY(object);
    const QVariantMap map = propertiesToVariantMap(object.get());

    const QVariant list = map.value(QStringLiteral("list"));
    // The type is compared as well as the content, so a value still wrapped as a QJSValue fails
    // here even if it could be converted to a list.
    QCOMPARE(list.metaType(), QMetaType::fromType<QVariantList>());
    QCOMPARE(list.toList(), (QVariantList{1, 2}));

    const QVariant nested = map.value(QStringLiteral("map"));
    QCOMPARE(nested.metaType(), QMetaType::fromType<QVariantMap>());
    // The conversion has to reach inside containers too: the array under a is a list within the
    // map.
    QCOMPARE(nested.toMap().value(QStringLiteral("a")).toList(), QVariantList{3});
    QCOMPARE(nested.toMap().value(QStringLiteral("b")).toString(), QStringLiteral("x"));
}

void tst_DeviceProperties::readsWhatQmlPropertiesRead_data()
{
    // Each row must declare a property named v, because the test looks for that key. Helper
    // properties such as w may stand beside it and are compared as well.
    QTest::addColumn<QByteArray>("declaration");
    QTest::addRow("int") << QByteArray("property int v: 3");
    QTest::addRow("real") << QByteArray("property real v: 2.5");
    QTest::addRow("bool") << QByteArray("property bool v: true");
    QTest::addRow("string") << QByteArray("property string v: 'Зал'");
    QTest::addRow("url") << QByteArray("property url v: 'Lamp.qml'");
    QTest::addRow("date") << QByteArray("property date v: new Date(2026, 0, 2)");
    QTest::addRow("readonly") << QByteArray("readonly property int v: 7");
    // The map must hold the result of the binding, 4 * 2 = 8.
    QTest::addRow("bound") << QByteArray("property int w: 4; property int v: w * 2");
    QTest::addRow("var number") << QByteArray("property var v: 5");
    QTest::addRow("var list") << QByteArray("property var v: [1, 'two', [3]]");
    QTest::addRow("var map") << QByteArray("property var v: ({a: [3], b: 'x'})");
    QTest::addRow("var null") << QByteArray("property var v: null");
    // A var without a value must still have its key in the map, since the test demands v before it
    // compares anything.
    QTest::addRow("var undefined") << QByteArray("property var v");
    QTest::addRow("alias") << QByteArray("id: self; property int w: 9; property alias v: self.w");
    QTest::addRow("object") << QByteArray("property QtObject v: QtObject { objectName: 'o' }");
    QTest::addRow("object list")
            << QByteArray("property list<QtObject> v: [QtObject { objectName: 'o' }]");
}

void tst_DeviceProperties::readsWhatQmlPropertiesRead()
{
    // What the devices' persistent and state values are read with must not change what
    // they hold: each value is compared with what the QML property itself reads.
    QFETCH(QByteArray, declaration);
    const auto object = create("QtObject { " + declaration + " }");
    QVERIFY(object);
    const QVariantMap map = propertiesToVariantMap(object.get());
    QVERIFY(map.contains(QStringLiteral("v")));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        QVariant expected = QQmlProperty(object.get(), it.key()).read();
        // A var can read as a QJSValue while the map holds plain values, so the expected side is
        // unwrapped before the types are compared.
        if (expected.metaType() == QMetaType::fromType<QJSValue>())
            expected = expected.value<QJSValue>().toVariant();
        QCOMPARE(it.value().metaType(), expected.metaType());
        // List references are compared by their length only, which is 1 in the object list row.
        if (expected.metaType() == QMetaType::fromType<QQmlListReference>())
            QCOMPARE(it.value().value<QQmlListReference>().count(),
                     expected.value<QQmlListReference>().count());
        else
            QCOMPARE(it.value(), expected);
    }
}

void tst_DeviceProperties::storedValuesWriteEveryDeclaredProperty()
{
    const auto object = create("QtObject { property int a: 1; property var list: [1, 2]; "
                               "property string name: 'lamp' }");
    QVERIFY(object);

    // Only name is both stored and declared, so it alone changes; a and list have no stored value
    // and keep what they had.
    applyStoredValues(
            {{QStringLiteral("name"), QStringLiteral("hall")}, {QStringLiteral("unknown"), 5}},
            object.get());
    QCOMPARE(object->property("name").toString(), QStringLiteral("hall"));
    QCOMPARE(object->property("a").toInt(), 1);
    // QObject::setProperty() with an undeclared name would add a dynamic property. This checks
    // that the unknown key left none behind.
    QVERIFY(!object->property("unknown").isValid());
    QCOMPARE(propertiesToVariantMap(object.get()).value(QStringLiteral("list")).toList(),
             (QVariantList{1, 2}));
}

void tst_DeviceProperties::propertiesWithoutStoredValuesKeepTheirBindings()
{
    // create() is of no use here, because it returns objects whose creation is already complete,
    // and this test has to step in before that.
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nQtObject { property int base: 2; "
                      "property int twice: base * 2; property var list: [base, 3] }",
                      QUrl(QStringLiteral("qrc:/properties/Bound.qml")));
    // As the devices controller does: stored values arrive before the bindings run.
    std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
    QVERIFY(object);
    applyStoredValues({{QStringLiteral("base"), 5}}, object.get());
    // The bindings now see base as 5, so twice becomes 5 * 2 = 10 and list becomes [5, 3]. Had
    // twice or list been written during the restore, their bindings would have been lost.
    component.completeCreate();

    QCOMPARE(object->property("twice").toInt(), 10);
    QCOMPARE(propertiesToVariantMap(object.get()).value(QStringLiteral("list")).toList(),
             (QVariantList{5, 3}));
    // A further change shows that the binding is still alive and was not merely evaluated once: 6
    // * 2 = 12.
    object->setProperty("base", 6);
    QCOMPARE(object->property("twice").toInt(), 12);

    // An empty map must not write current values back either. Writing 12 to twice would remove its
    // binding, and it would stay at 12 instead of following base to 14.
    applyStoredValues({}, object.get());
    object->setProperty("base", 7);
    QCOMPARE(object->property("twice").toInt(), 14);
}

void tst_DeviceProperties::storedValueForReadOnlyPropertyIsIgnored()
{
    const auto object = create("QtObject { readonly property int fixed: 3; property int a: 1 }");
    QVERIFY(object);
    // The stored 9 for the read-only property has no effect, and the entry for a is applied all
    // the same.
    applyStoredValues({{QStringLiteral("fixed"), 9}, {QStringLiteral("a"), 2}}, object.get());
    QCOMPARE(object->property("fixed").toInt(), 3);
    QCOMPARE(object->property("a").toInt(), 2);
}

void tst_DeviceProperties::writeAnnouncesEveryWrite()
{
    const auto object = create("DeviceProperties { property int power: 50 }");
    auto *state = qobject_cast<DeviceProperties *>(object.get());
    QVERIFY(state);
    QSignalSpy written(state, &DeviceProperties::propertyWritten);
    // powerChanged exists only in the meta-object that QML builds for this object, not as a C++
    // member, so the spy needs the string form of the signal.
    QSignalSpy changed(state, SIGNAL(powerChanged()));

    // Writing 50 over 50 still emits propertyWritten with the name and value, although the
    // property's own change signal stays quiet.
    QVERIFY(state->write(QStringLiteral("power"), 50));
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).toString(), QStringLiteral("power"));
    QCOMPARE(written.at(0).at(1).toInt(), 50);
    QCOMPARE(changed.size(), 0);

    // A real change raises both counts: the second propertyWritten and the first powerChanged.
    QVERIFY(state->write(QStringLiteral("power"), 70));
    QCOMPARE(written.size(), 2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(state->property("power").toInt(), 70);
}

void tst_DeviceProperties::writeSilentOnlyChangesTheValue()
{
    const auto object = create("DeviceProperties { property int power: 50 }");
    auto *state = qobject_cast<DeviceProperties *>(object.get());
    QVERIFY(state);
    QSignalSpy written(state, &DeviceProperties::propertyWritten);
    QSignalSpy changed(state, SIGNAL(powerChanged()));

    // Silent refers to propertyWritten alone. The property's own change signal still fires, so
    // bindings on power keep up.
    QVERIFY(state->writeSilent(QStringLiteral("power"), 20));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(written.size(), 0);
    QCOMPARE(state->property("power").toInt(), 20);
}

void tst_DeviceProperties::failedWritesReturnFalse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");

    QTest::addRow("unknown property") << "missing" << QVariant(1);
    QTest::addRow("read-only property") << "fixed" << QVariant(1);
    // The text cannot be converted to the int that power holds, so the property exists and is
    // writable but the value is refused.
    QTest::addRow("value of another type") << "power" << QVariant(QStringLiteral("bright"));
}

void tst_DeviceProperties::failedWritesReturnFalse()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);

    const auto object
            = create("DeviceProperties { property int power: 50; readonly property int fixed: 3 }");
    auto *state = qobject_cast<DeviceProperties *>(object.get());
    QVERIFY(state);
    QSignalSpy written(state, &DeviceProperties::propertyWritten);

    // Both ways of writing must report the failure, announce nothing and leave power at 50.
    QVERIFY(!state->write(name, value));
    QVERIFY(!state->writeSilent(name, value));
    QCOMPARE(written.size(), 0);
    QCOMPARE(state->property("power").toInt(), 50);
}

void tst_DeviceProperties::writeByUtf8NameIsWriteOncePerName_data()
{
    using Outcome = DeviceProperties::WriteOutcome;
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");
    // A missing and a read-only property share the outcome NoWritableProperty, while Rejected
    // means that the property can be written but does not take the value.
    QTest::addColumn<Outcome>("outcome");
    // The value power must have after the write: 70 if it succeeded, otherwise the initial 50.
    QTest::addColumn<int>("power");

    QTest::addRow("writable property")
            << QByteArray("power") << QVariant(70) << Outcome::Written << 70;
    QTest::addRow("unknown property")
            << QByteArray("missing") << QVariant(1) << Outcome::NoWritableProperty << 50;
    QTest::addRow("read-only property")
            << QByteArray("fixed") << QVariant(1) << Outcome::NoWritableProperty << 50;
    QTest::addRow("value of another type")
            << QByteArray("power") << QVariant(QStringLiteral("bright")) << Outcome::Rejected << 50;
}

void tst_DeviceProperties::writeByUtf8NameIsWriteOncePerName()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);
    QFETCH(DeviceProperties::WriteOutcome, outcome);
    QFETCH(int, power);

    const auto object
            = create("DeviceProperties { property int power: 50; readonly property int fixed: 3 }");
    auto *state = qobject_cast<DeviceProperties *>(object.get());
    QVERIFY(state);
    QSignalSpy written(state, &DeviceProperties::propertyWritten);

    // The second time the name comes from the object's table of names: the same outcome.
    for (int round = 1; round <= 2; ++round) {
        QCOMPARE(state->writeByUtf8Name(name, value), outcome);
        // write() reports only success or failure, so it must return true exactly when the outcome
        // is Written.
        QCOMPARE(state->write(QString::fromUtf8(name), value),
                 outcome == DeviceProperties::WriteOutcome::Written);
        // Each round writes twice, once by each method, and both announce it. A successful row
        // therefore counts 2 signals after the first round and 4 after the second; the other rows
        // stay at 0.
        QCOMPARE(written.size(),
                 outcome == DeviceProperties::WriteOutcome::Written ? 2 * round : 0);
        QCOMPARE(state->property("power").toInt(), power);
        QCOMPARE(state->property("fixed").toInt(), 3);
    }
}

void tst_DeviceProperties::writeByUtf8NameAnnouncesEveryWrite()
{
    // A handler as device components have them, which must see every write, also of an
    // unchanged value, and the latest value after a change.
    const auto object = create("DeviceProperties { property int power: 50; property bool on; "
                               "property var seen: []; "
                               "onPropertyWritten: function(name, value) { "
                               "seen = seen.concat([name + '=' + value]) } }");
    auto *state = qobject_cast<DeviceProperties *>(object.get());
    QVERIFY(state);
    QSignalSpy changed(state, SIGNAL(powerChanged()));

    using Outcome = DeviceProperties::WriteOutcome;
    QCOMPARE(state->writeByUtf8Name("power", 50), Outcome::Written);
    QCOMPARE(state->writeByUtf8Name("power", 50), Outcome::Written);
    QCOMPARE(changed.size(), 0);
    // A write to another property between writes to power checks that remembered names are kept
    // apart.
    QCOMPARE(state->writeByUtf8Name("on", true), Outcome::Written);
    QCOMPARE(state->writeByUtf8Name("power", 60), Outcome::Written);
    // The two writes of 50 changed nothing, so only the step to 60 has been counted.
    QCOMPARE(changed.size(), 1);
    // A write from elsewhere between two cached writes is overwritten by the next one.
    state->setProperty("power", 10);
    QCOMPARE(state->writeByUtf8Name("power", 60), Outcome::Written);
    QCOMPARE(state->property("power").toInt(), 60);
    // One entry for each of the five calls to writeByUtf8Name(), in call order. The setProperty()
    // to 10 leaves no entry, because a direct write does not emit propertyWritten.
    QCOMPARE(state->property("seen").toStringList(),
             (QStringList{"power=50", "power=50", "on=true", "power=60", "power=60"}));
}

void tst_DeviceProperties::stateValuesSkipWhatCannotBeWritten()
{
    const auto object = create("DeviceProperties { property int power: 0; "
                               "readonly property int fixed: 3; property bool on: false }");
    auto *state = qobject_cast<DeviceProperties *>(object.get());
    QVERIFY(state);
    QSignalSpy written(state, &DeviceProperties::propertyWritten);

    // Entries for a read-only or missing property are passed over, so two of the four are written
    // and announced.
    applyStateValues({{QStringLiteral("power"), 40},
                      {QStringLiteral("fixed"), 9},
                      {QStringLiteral("missing"), 1},
                      {QStringLiteral("on"), true}},
                     state);
    QCOMPARE(written.size(), 2);
    // QVariantMap is sorted by key, so on is written before power although it stands last in the
    // list above.
    QCOMPARE(written.at(0).at(0).toString(), QStringLiteral("on"));
    QCOMPARE(written.at(1).at(0).toString(), QStringLiteral("power"));
    QCOMPARE(state->property("fixed").toInt(), 3);
    QCOMPARE(state->property("power").toInt(), 40);

    applyStateValues({{QStringLiteral("power"), 1}}, nullptr); // nothing to write to
}

void tst_DeviceProperties::watchingConnectsOnce()
{
    const auto object = create("QtObject { property int a: 1; property string b: ''; "
                               "readonly property int c: 2 }");
    QVERIFY(object);
    Watcher watcher;
    // The slot is named by its plain signature, without the SLOT() macro.
    watchDeclaredProperties(&watcher, object.get(), "onChanged()");
    // The repeated call must not connect again; with doubled connections the first change below
    // would count 2 instead of 1.
    watchDeclaredProperties(&watcher, object.get(), "onChanged()");

    object->setProperty("a", 5);
    QCOMPARE(watcher.calls, 1);
    // The same slot serves every watched property, so this change of b adds to the one already
    // counted for a.
    object->setProperty("b", QStringLiteral("x"));
    QCOMPARE(watcher.calls, 2);
    object->setProperty("a", 5); // unchanged
    QCOMPARE(watcher.calls, 2);
}

void tst_DeviceProperties::byteArraysFromScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<QByteArray>>("expected");

    // Each inner array becomes one byte array and the bare 5 between them is skipped. Numbers are
    // cut to their low byte: 300 is 0x12C, which leaves 0x2C.
    QTest::addRow("arrays and a stray number")
            << "[[1, 2], 5, [300]]" << QList<QByteArray>{QByteArray("\x01\x02", 2), "\x2C"};
    // An array of numbers alone is taken as a single byte array, where 65 and 66 are the letters A
    // and B.
    QTest::addRow("one array") << "[65, 66]" << QList<QByteArray>{"AB"};
    QTest::addRow("empty array") << "[]" << QList<QByteArray>{};
    // A string is not split into bytes, even though its characters would fit; anything expected
    // here comes from arrays.
    QTest::addRow("no array") << "'AB'" << QList<QByteArray>{};
    // The low byte of -1 is 0xFF and that of 256 is 0x00. The expected array is given its length,
    // since a zero byte would otherwise end the literal early.
    QTest::addRow("negative numbers")
            << "[-1, 256]" << QList<QByteArray>{QByteArray("\xFF\x00", 2)};
}

void tst_DeviceProperties::byteArraysFromScript()
{
    QFETCH(QString, script);
    QFETCH(QList<QByteArray>, expected);

    // Must live until the conversion is done, because the value that evaluate() returns belongs to
    // this engine.
    QJSEngine scripts;
    // The leading :: is required: inside the class the test method of the same name hides the free
    // function.
    QCOMPARE(::byteArraysFromScript(scripts.evaluate(script)), expected);
}

TARVIK_TEST_MAIN(tst_DeviceProperties)
#include "tst_deviceproperties.moc"
