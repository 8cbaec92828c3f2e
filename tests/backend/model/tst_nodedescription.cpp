/*
 * Checks the records that describe a node: what they hold when empty, where constructor arguments
 * end up, which entry a lookup by name picks, and how control types turn into text and back. Qt
 * Test runs the private slots in the order of their declaration and pairs a slot with the _data
 * function of the same name, whose rows reach it through QFETCH. The tests share no state; they
 * build their own records.
 */
#include "model/nodedescription.h"
#include "model/propertymanualcontrol.h"

#include "tarviktest.h"

using namespace Model;
using namespace Qt::StringLiterals;

class tst_NodeDescription : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void descriptionFromTypeAndName();
    void inputDeclarationCopiesArguments();
    void propertyDeclarationLimits_data();
    void propertyDeclarationLimits();
    void lookupsTakeFirstExactName();
    void metaTypes();
    void controlTypeNames_data();
    void controlTypeNames();
    void controlTypeOutOfRange();
};

void tst_NodeDescription::defaults()
{
    const NodeDescription description;
    QVERIFY(description.type.isEmpty());
    QVERIFY(description.name.isEmpty());
    QVERIFY(description.helpText.isEmpty());
    QVERIFY(description.category.isEmpty());
    QVERIFY(description.inputs.empty());
    QVERIFY(description.outputs.empty());
    QVERIFY(description.properties.empty());

    const InputDeclaration input;
    QVERIFY(input.acceptedTypes.empty());
    QVERIFY(input.defaultValue.isVoid());
    QVERIFY(input.linkedProperty.isEmpty());

    // Without arguments the limits are void beside a void value, the same result as the row for a
    // void value in propertyDeclarationLimits_data().
    const PropertyDeclaration property;
    QVERIFY(property.defaultValue.isVoid());
    QCOMPARE(property.valueLimits, ValueLimits(TypedValue::Void));
}

// Both arguments are strings, so swapping them would still compile; two different texts make a
// swap fail here.
void tst_NodeDescription::descriptionFromTypeAndName()
{
    const NodeDescription description(u"zone_state"_s, u"Зона"_s);
    QCOMPARE(description.type, u"zone_state"_s);
    QCOMPARE(description.name, u"Зона"_s);
    QVERIFY(description.helpText.isEmpty());
    QVERIFY(description.category.isEmpty());
}

void tst_NodeDescription::inputDeclarationCopiesArguments()
{
    NodeDescription description(u"math/sub"_s, u"Вычитание"_s);
    // The way node classes build their outputs: constructed, finished, appended.
    description.outputs.push_back(InputDeclaration(u"value"_s, u"Значение"_s,
                                                   {TypedValue::Integer, TypedValue::Double},
                                                   u"linked"_s, TypedValue::fromDouble(1.5))
                                          .setHelpText(u"Разность"_s));

    // The reference points into description.outputs and holds only while nothing is added to or
    // removed from it.
    const InputDeclaration &output = description.outputs.front();
    QCOMPARE(output.name, u"value"_s);
    QCOMPARE(output.description, u"Значение"_s);
    QCOMPARE(output.helpText, u"Разность"_s);
    QCOMPARE(output.acceptedTypes,
             (std::vector<TypedValue::Type>{TypedValue::Integer, TypedValue::Double}));
    QCOMPARE(output.linkedProperty, u"linked"_s);
    QCOMPARE(output.defaultValue, TypedValue::fromDouble(1.5));

    // The help text given to the constructor is replaced, not extended. The address check shows
    // that setHelpText() returns the object it was called on, which is what makes the chained call
    // above possible.
    PropertyDeclaration property(u"p"_s, u"d"_s, TypedValue::fromBool(true), TypedValue::Bool,
                                 u"first"_s);
    QCOMPARE(&property.setHelpText(u"second"_s), &property);
    QCOMPARE(property.helpText, u"second"_s);
}

void tst_NodeDescription::propertyDeclarationLimits_data()
{
    QTest::addColumn<TypedValue>("defaultValue");
    QTest::addColumn<ValueLimits>("given");
    QTest::addColumn<ValueLimits>("held");

    QTest::addRow("void limits take the value's type")
            << TypedValue::fromInteger(5) << ValueLimits() << ValueLimits(TypedValue::Integer);
    QTest::addRow("void limits of a string")
            << TypedValue::fromString(u"x"_s) << ValueLimits() << ValueLimits(TypedValue::String);
    QTest::addRow("void limits of a void value") << TypedValue() << ValueLimits() << ValueLimits();
    // Limits with a type of their own are taken as given, even where they do not suit the value:
    // the integer 5 with double limits from 0 to 1 is neither converted nor clamped, and the
    // limits stay double.
    QTest::addRow("other type kept")
            << TypedValue::fromInteger(5) << ValueLimits::fromDoubleLimits(0, 1)
            << ValueLimits::fromDoubleLimits(0, 1);
    QTest::addRow("fitting limits kept")
            << TypedValue::fromInteger(5) << ValueLimits::fromIntegerLimits(0, 100)
            << ValueLimits::fromIntegerLimits(0, 100);

    // Void limits are replaced whole: a hint given with them is not kept.
    ValueLimits hinted;
    hinted.setInputHint(InputHint::Password);
    QTest::addRow("hint of void limits dropped")
            << TypedValue::fromString(u""_s) << hinted << ValueLimits(TypedValue::String);
}

void tst_NodeDescription::propertyDeclarationLimits()
{
    QFETCH(TypedValue, defaultValue);
    QFETCH(ValueLimits, given);
    QFETCH(ValueLimits, held);

    const PropertyDeclaration property(u"value"_s, u"Значение"_s, defaultValue, given);
    QCOMPARE(property.valueLimits, held);
    QCOMPARE(property.defaultValue, defaultValue);
    QVERIFY(property.helpText.isEmpty());
}

void tst_NodeDescription::lookupsTakeFirstExactName()
{
    NodeDescription description(u"t"_s, u"n"_s);
    description.inputs = {InputDeclaration(u"in"_s, u"first"_s, {}, {}, {}),
                          InputDeclaration(u"in"_s, u"second"_s, {}, {}, {})};
    description.outputs = {InputDeclaration(u"out"_s, u"o"_s, {}, {}, {})};
    description.properties
            = {PropertyDeclaration(u"p"_s, u"first"_s, TypedValue::fromInteger(1), {}),
               PropertyDeclaration(u"p"_s, u"second"_s, TypedValue::fromInteger(2), {})};

    // The const reference selects the const lookups, while the calls on description itself go
    // through a non-const object. Comparing addresses shows that a lookup returns the stored
    // element and not a copy, and that of two equal names the earlier one wins.
    const NodeDescription &constDescription = description;
    QCOMPARE(constDescription.findInput(u"in"_s), &description.inputs[0]);
    QCOMPARE(constDescription.findOutput(u"out"_s), &description.outputs[0]);
    QCOMPARE(constDescription.findProperty(u"p"_s), &description.properties[0]);
    QCOMPARE(description.findProperty(u"p"_s)->description, u"first"_s);

    // A miss is a null pointer, so callers must test before use. Inputs and outputs are searched
    // apart: "out" exists, but not among the inputs. A different case or a trailing blank is
    // enough for a property not to match.
    QVERIFY(!description.findInput(u"out"_s));
    QVERIFY(!description.findOutput(u"in"_s));
    QVERIFY(!description.findProperty(u"P"_s));
    QVERIFY(!description.findProperty(u"p "_s));
    QVERIFY(!description.findProperty(QString()));
}

void tst_NodeDescription::metaTypes()
{
    // Catalogues cross threads by type name.
    QVERIFY(QMetaType::fromName("Model::NodeDescription").isValid());
    QVERIFY(QMetaType::fromName("std::vector<Model::NodeDescription>").isValid());

    std::vector<NodeDescription> catalogue{NodeDescription(u"a"_s, u"b"_s)};
    const QVariant variant = QVariant::fromValue(catalogue);
    // The type found by name must be the one the variant carries, or a value sent under that name
    // could not be read back as the vector.
    QCOMPARE(variant.metaType(), QMetaType::fromName("std::vector<Model::NodeDescription>"));
    QCOMPARE(variant.value<std::vector<NodeDescription>>().front().type, u"a"_s);
}

void tst_NodeDescription::controlTypeNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("control");
    QTest::addColumn<QString>("written");

    const QStringList names{u"ControlNone"_s,       u"ControlSwitch"_s,     u"ControlSlider"_s,
                            u"Control1ButtonMin"_s, u"Control1ButtonMax"_s, u"Control2Buttons"_s,
                            u"Control3Buttons"_s,   u"Control4Buttons"_s,   u"Control5Buttons"_s,
                            u"Control6Buttons"_s,   u"ControlMenu"_s};
    // The position in the list is the expected enum value: ControlNone is 0, Control1ButtonMin 3,
    // ControlMenu 10. Reordering the list or the enum breaks these rows.
    for (int i = 0; i < names.size(); ++i)
        QTest::addRow("%s", qPrintable(names[i])) << names[i] << i << names[i];

    QTest::addRow("lower case") << u"controlmenu"_s << 0 << u"ControlNone"_s;
    QTest::addRow("empty") << QString() << 0 << u"ControlNone"_s;
    QTest::addRow("unknown") << u"ControlKnob"_s << 0 << u"ControlNone"_s;
    QTest::addRow("scoped spelling")
            << u"PropertyManualControl::ControlMenu"_s << 0 << u"ControlNone"_s;
    // "10" is the value of ControlMenu, yet numbers are not read as control types, so it falls
    // back to 0 like an unknown name.
    QTest::addRow("number") << u"10"_s << 0 << u"ControlNone"_s;
}

// Goes from text to type and back through both overloads of controlTypeToString(). A known name
// survives the round trip; an unknown one comes back as ControlNone, so its spelling is lost.
void tst_NodeDescription::controlTypeNames()
{
    QFETCH(QString, text);
    QFETCH(int, control);
    QFETCH(QString, written);

    const auto kind = PropertyManualControl::controlTypeFromString(text);
    QCOMPARE(int(kind), control);
    QCOMPARE(PropertyManualControl::controlFromString(text).control, kind);
    QCOMPARE(PropertyManualControl::controlTypeToString(kind), written);
    QCOMPARE(PropertyManualControl::controlTypeToString(PropertyManualControl(kind)), written);
}

// The known values run from 0 to 10, so 11 is the first one past the end and -1 the one before the
// start. Both must give the fallback name.
void tst_NodeDescription::controlTypeOutOfRange()
{
    using Control = PropertyManualControl;
    QCOMPARE(Control::controlTypeToString(Control::ControlType(11)), u"ControlNone"_s);
    QCOMPARE(Control::controlTypeToString(Control::ControlType(-1)), u"ControlNone"_s);
    QCOMPARE(Control().control, Control::ControlNone);
}

TARVIK_TEST_MAIN(tst_NodeDescription)
#include "tst_nodedescription.moc"
