/*
 * Checks how device type declarations are read from variant maps and written back: typed limits
 * with their default, whole field entries with access and visibility, functions with parameters,
 * and statistics. Fixtures are JSON text parsed by json(), so the readers get the number types
 * that parsing yields, and canonical() brings written and expected maps to one form for
 * comparison. Reading is lenient and replaces missing or odd values with fallbacks, while writing
 * spells those fallbacks out. For that reason a map may gain keys on a trip through both, and the
 * entry round trip compares two read results instead of two maps.
 */
#include "model/devicetypeinfo.h"

#include "tarviktest.h"

#include <QJsonDocument>

#include <limits>

using namespace Qt::StringLiterals;
using Model::DeviceTypeInfo;
using Model::TypedValue;
using Model::ValueLimits;

// These enums serve as test data columns, which QtTest stores by meta-type. The macro specialises
// a Qt template, so it has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Model::DeviceTypeInfo::Access)
Q_DECLARE_METATYPE(Model::DeviceTypeInfo::VisibilityCondition::Op)
Q_DECLARE_METATYPE(Model::DeviceTypeInfo::Statistics::Group)
Q_DECLARE_METATYPE(Model::DeviceTypeInfo::Statistics::IntervalStrategy)

namespace {

// This is 2^53 - 1. Up to this size a double, and so a JSON number read as one, holds each integer
// exactly; beyond it neighbouring integers start to merge.
constexpr qint64 SafeMax = 9007199254740991LL;
constexpr double DoubleMax = std::numeric_limits<double>::max();

// Maps as the devices controller gets them: parsed from JSON text.
QVariantMap json(const char *text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    // A typing error in a fixture stops the program at once. Without this the test would go on
    // with an empty map, which the readers accept, and fail later with a misleading difference or
    // even pass.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    return document.toVariant().toMap();
}

// Compares maps after a trip through JSON, so numbers of different widths compare equal.
QByteArray canonical(const QVariant &map)
{
    // JSON objects are written with sorted keys, so the order of keys in a fixture does not
    // matter, and a null variant becomes null. The compact form gives one line to compare.
    return QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact);
}

// The limits are taken by value, so the caller's object is left alone and the changed copy can be
// used inside a row expression.
ValueLimits withHint(ValueLimits limits, Model::InputHint hint)
{
    limits.setInputHint(hint);
    return limits;
}

} // namespace

// Reading and writing are each tested against fixed results as well as in round trips. A round
// trip alone would still pass if both directions made the same mistake, such as swapping minLength
// and maxLength.
class tst_DeviceTypeDeclarations : public QObject
{
    Q_OBJECT

private slots:
    void readTypedPart_data();
    void readTypedPart();
    void unknownTypeWarns();
    void writeTypedPart_data();
    void writeTypedPart();
    void entryWorkedExamples();
    void entryRoundTrip_data();
    void entryRoundTrip();
    void entryThatIsNoObject();
    void access_data();
    void access();
    void visibility_data();
    void visibility();
    void functionRoundTrip();
    void statistics_data();
    void statistics();
    void statisticsRoundTrip();
};

void tst_DeviceTypeDeclarations::readTypedPart_data()
{
    QTest::addColumn<QVariantMap>("entry");
    QTest::addColumn<ValueLimits>("definition");
    QTest::addColumn<TypedValue>("defaultValue");

    // Without a type the entry is void, and neither min nor the hint has an effect.
    QTest::addRow("no type") << json(R"({"min": 1, "inputHint": "interval_ms"})")
                             << ValueLimits(TypedValue::Void) << TypedValue();
    // An explicit "void" drops the hint, whereas an unknown type name keeps it, as
    // unknownTypeWarns shows.
    QTest::addRow("void ignores hint") << json(R"({"type": "void", "inputHint": "interval_ms"})")
                                       << ValueLimits(TypedValue::Void) << TypedValue();
    // Missing bounds become the range that JSON carries exactly, not the full range of qint64. The
    // missing default becomes 0.
    QTest::addRow("int without bounds")
            << json(R"({"type": "int"})") << ValueLimits::fromIntegerLimits(-SafeMax, SafeMax)
            << TypedValue::fromInteger(0);
    // Only max is missing, so only that end takes the fallback: the range is 1000 to SafeMax.
    QTest::addRow("int with hint")
            << json(R"({"type": "int", "min": 1000, "def": 15000, "inputHint": "interval_ms"})")
            << withHint(ValueLimits::fromIntegerLimits(1000, SafeMax), Model::InputHint::IntervalMs)
            << TypedValue::fromInteger(15000);
    // A bound that is present but is no number reads as 0. The wide fallback is for a missing key,
    // so "low" gives 0 and not -SafeMax.
    QTest::addRow("int min as text")
            << json(R"({"type": "int", "min": "low", "max": 5})")
            << ValueLimits::fromIntegerLimits(0, 5) << TypedValue::fromInteger(0);
    // The declared type decides, not the way the number is written: 0 and 100 are whole numbers in
    // the JSON but become doubles.
    QTest::addRow("double") << json(R"({"type": "double", "min": 0, "max": 100, "def": 100})")
                            << ValueLimits::fromDoubleLimits(0, 100) << TypedValue::fromDouble(100);
    QTest::addRow("double without bounds")
            << json(R"({"type": "double"})") << ValueLimits::fromDoubleLimits(-DoubleMax, DoubleMax)
            << TypedValue::fromDouble(0);
    // A bool has no range, so min is ignored.
    QTest::addRow("bool") << json(R"({"type": "bool", "def": true, "min": 1})")
                          << ValueLimits(TypedValue::Bool) << TypedValue::fromBool(true);
    // The default of a choice is a position in items. Without def it is 0, the first item.
    QTest::addRow("choice without def") << json(R"({"type": "choice", "items": ["a", "b"]})")
                                        << ValueLimits::fromEnumLimits({u"a"_s, u"b"_s})
                                        << TypedValue::fromEnum(Model::EnumValue(0));
    // An items value that is no list gives an empty list. The default 2 is kept all the same, so
    // reading does not check it against the items.
    QTest::addRow("choice items as number")
            << json(R"({"type": "choice", "items": 3, "def": 2})")
            << ValueLimits::fromEnumLimits({}) << TypedValue::fromEnum(Model::EnumValue(2));
    // A string without def has a void default, unlike int, double and choice, which fall back to
    // zero. Callers can thus tell "no default" from an empty text.
    QTest::addRow("string without def")
            << json(R"({"type": "string", "maxLength": 8})")
            << ValueLimits::fromStringLimits(0, 8, QString()) << TypedValue();
    // Without maxLength the limit is 2147483647, the largest 32-bit int. The default stays text,
    // so "00" does not shrink to 0.
    QTest::addRow("string with text def")
            << json(R"({"type": "string", "def": "00", "validator": "[0-9]+"})")
            << ValueLimits::fromStringLimits(0, 2147483647, u"[0-9]+"_s)
            << TypedValue::fromString(u"00"_s);
    // A numeric default is not converted to the declared type: it stays the integer 5 and does not
    // become the text "5".
    QTest::addRow("string with numeric def")
            << json(R"({"type": "string", "def": 5})")
            << ValueLimits::fromStringLimits(0, 2147483647, {}) << TypedValue::fromInteger(5);
    // With no element description the list limits hold void items. The default is still read, and
    // its items take their type from the JSON values.
    QTest::addRow("array without element")
            << json(R"({"type": "array", "def": [1, 2]})")
            << ValueLimits::fromListLimits(TypedValue::Void, 0, 2147483647)
            << TypedValue::fromList({TypedValue::fromInteger(1), TypedValue::fromInteger(2)});
    // The element is a typed entry of its own: 0 to 255 applies to each item, while 1 to 4 limits
    // the number of items. A missing def leaves the default void.
    QTest::addRow("array of bytes")
            << json(R"({"type": "array", "minLength": 1, "maxLength": 4,
                        "element": {"type": "int", "min": 0, "max": 255}})")
            << ValueLimits::fromListLimits(ValueLimits::fromIntegerLimits(0, 255), 1, 4)
            << TypedValue();
    // A null element counts as a missing one.
    QTest::addRow("array with null element")
            << json(R"({"type": "array", "element": null})")
            << ValueLimits::fromListLimits(TypedValue::Void, 0, 2147483647) << TypedValue();
    // The def of a device entry is not read, so the 1 is dropped and the default stays void.
    QTest::addRow("device ignores def")
            << json(R"({"type": "device", "filter": ["Lamp.qml"], "required": true, "def": 1})")
            << ValueLimits::fromEntityLimits(Model::EntityKind::Device, {u"Lamp.qml"_s}, true)
            << TypedValue();
}

void tst_DeviceTypeDeclarations::readTypedPart()
{
    QFETCH(QVariantMap, entry);
    QFETCH(ValueLimits, definition);
    QFETCH(TypedValue, defaultValue);

    const auto limits = DeviceTypeInfo::parameterFromVariant(entry);
    QCOMPARE(limits.definition, definition);
    QCOMPARE(limits.defaultValue, defaultValue);
}

void tst_DeviceTypeDeclarations::unknownTypeWarns()
{
    // Type names are matched exactly, so "Int" is not "int". The pattern is anchored at both ends
    // and requires the whole map in the message, which lets someone reading the log find the
    // declaration concerned.
    QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(uR"(^Unknown parameter type: "Int" map: QMap\(.*"type".*\)$)"_s));
    const auto limits = DeviceTypeInfo::parameterFromVariant(
            json(R"({"type": "Int", "min": 1, "def": 4, "inputHint": "interval_ms"})"));
    // The entry falls back to void and loses min and def, but its hint is kept.
    QCOMPARE(limits.definition,
             withHint(ValueLimits(TypedValue::Void), Model::InputHint::IntervalMs));
    QVERIFY(limits.defaultValue.isVoid());
}

void tst_DeviceTypeDeclarations::writeTypedPart_data()
{
    QTest::addColumn<ValueLimits>("definition");
    QTest::addColumn<TypedValue>("defaultValue");
    QTest::addColumn<QVariantMap>("expected");

    // Void limits write no type key, and the default 3 is dropped with it. The inputHint key is
    // written even when there is no hint, as an empty string.
    QTest::addRow("void") << ValueLimits(TypedValue::Void) << TypedValue::fromInteger(3)
                          << json(R"({"inputHint": ""})");
    // 2^62 fits a qint64 but is above 2^53 - 1, so both bounds are pulled in to the range JSON can
    // carry exactly. A range that wide therefore does not come back as it was.
    QTest::addRow("int clamped")
            << ValueLimits::fromIntegerLimits(-(qint64(1) << 62), qint64(1) << 62)
            << TypedValue::fromInteger(7)
            << json(R"({"type": "int", "min": -9007199254740991, "max": 9007199254740991,
                        "def": 7, "inputHint": ""})");
    // A void default leaves the def key out altogether; it is not written as null.
    QTest::addRow("int hint no def")
            << withHint(ValueLimits::fromIntegerLimits(1000, 5000), Model::InputHint::IntervalMs)
            << TypedValue()
            << json(R"({"type": "int", "min": 1000, "max": 5000, "inputHint": "interval_ms"})");
    // Bounds of type double are written as they are, since a JSON number can hold 1e300 as well as
    // the double does.
    QTest::addRow("double unclamped")
            << ValueLimits::fromDoubleLimits(-1e300, 1e300) << TypedValue::fromDouble(0.5)
            << json(R"({"type": "double", "min": -1e300, "max": 1e300, "def": 0.5,
                        "inputHint": ""})");
    QTest::addRow("bool") << ValueLimits(TypedValue::Bool) << TypedValue::fromBool(true)
                          << json(R"({"type": "bool", "def": true, "inputHint": ""})");
    QTest::addRow("string")
            << ValueLimits::fromStringLimits(1, 4, u"\\d+"_s) << TypedValue::fromString(u"00"_s)
            << json(R"({"type": "string", "def": "00", "validator": "\\d+", "minLength": 1,
                        "maxLength": 4, "inputHint": ""})");
    // The validator and both lengths are written even when they set no real restriction; only def
    // depends on having a value.
    QTest::addRow("string without def")
            << ValueLimits::fromStringLimits(0, 10, {}) << TypedValue()
            << json(R"({"type": "string", "validator": "", "minLength": 0, "maxLength": 10,
                        "inputHint": ""})");
    // The element is written as a nested entry with its own inputHint. It has no def, because the
    // default belongs to the list as a whole.
    QTest::addRow("list of bytes")
            << ValueLimits::fromListLimits(ValueLimits::fromIntegerLimits(0, 255), 0, 8)
            << TypedValue::fromList({TypedValue::fromInteger(1)})
            << json(R"({"type": "array", "def": [1], "minLength": 0, "maxLength": 8,
                        "element": {"type": "int", "min": 0, "max": 255, "inputHint": ""},
                        "inputHint": ""})");
    // Void items follow the same rule as a void entry: no type key, just the empty hint.
    QTest::addRow("list of void") << ValueLimits::fromListLimits(TypedValue::Void, 0, 8)
                                  << TypedValue()
                                  << json(R"({"type": "array", "minLength": 0, "maxLength": 8,
                        "element": {"inputHint": ""}, "inputHint": ""})");
    // Entity limits go out as filter and required. The uid default is left out, which matches the
    // reader, where def has no effect for this type.
    QTest::addRow("zone entity written as device")
            << ValueLimits::fromEntityLimits(Model::EntityKind::Zone, {u"a"_s}, false)
            << TypedValue::fromZoneUid(QUuid::createUuid())
            << json(R"({"type": "device", "filter": ["a"], "required": false, "inputHint": ""})");
    // The default is written as its position in items, 0, and not as the text "x".
    QTest::addRow("choice") << ValueLimits::fromEnumLimits({u"x"_s, u"y"_s})
                            << TypedValue::fromEnum(Model::EnumValue(0))
                            << json(R"({"type": "choice", "def": 0, "items": ["x", "y"],
                                        "inputHint": ""})");
}

void tst_DeviceTypeDeclarations::writeTypedPart()
{
    QFETCH(ValueLimits, definition);
    QFETCH(TypedValue, defaultValue);
    QFETCH(QVariantMap, expected);

    // parameterToVariant adds to the map it is given. The key placed here beforehand has to
    // survive, or a field would lose its name when its typed part is written.
    QVariantMap written{{u"identificator"_s, u"kept"_s}};
    DeviceTypeInfo::parameterToVariant(written, defaultValue, definition);
    expected.insert(u"identificator"_s, u"kept"_s);
    QCOMPARE(canonical(written), canonical(expected));
}

void tst_DeviceTypeDeclarations::entryWorkedExamples()
{
    // The entry names no access, which reads as InOut. The condition's value keeps its JSON type,
    // so true stays a bool.
    const auto repeats = DeviceTypeInfo::fieldFromVariant(json(
            R"({"identificator": "repeats", "description": "Повторы управления", "type": "int",
                "min": 0, "max": 10, "def": 0,
                "visibility": {"property": "control", "op": "==", "value": true}})"));
    QCOMPARE(repeats.identificator, u"repeats"_s);
    QCOMPARE(repeats.access, DeviceTypeInfo::Access::InOut);
    QCOMPARE(repeats.visibility.property, u"control"_s);
    QCOMPARE(repeats.visibility.op, DeviceTypeInfo::VisibilityCondition::Op::Equal);
    QCOMPARE(repeats.visibility.value, QVariant(true));
    QCOMPARE(repeats.limits.definition, ValueLimits::fromIntegerLimits(0, 10));
    QCOMPARE(repeats.limits.defaultValue, TypedValue::fromInteger(0));
    // Writing spells out what the input left open: access "in/out" and an empty inputHint join the
    // original keys.
    QCOMPARE(canonical(DeviceTypeInfo::fieldToVariant(repeats)),
             canonical(json(R"({"identificator": "repeats", "description": "Повторы управления",
                "access": "in/out", "visibility": {"property": "control", "op": "==", "value": true},
                "type": "int", "min": 0, "max": 10, "def": 0, "inputHint": ""})")));

    const auto voltages = DeviceTypeInfo::fieldFromVariant(
            json(R"({"identificator": "voltages", "description": "Напряжения, В", "access": "out",
                     "type": "array", "element": {"type": "double"}})"));
    QCOMPARE(voltages.access, DeviceTypeInfo::Access::Out);
    // A missing visibility key gives Op::None, meaning that there is no condition.
    QCOMPARE(voltages.visibility.op, DeviceTypeInfo::VisibilityCondition::Op::None);
    QCOMPARE(voltages.limits.definition.listLimits().listType, TypedValue::Double);
    // The element has no bounds, so the items get the full double range, and the list gets lengths
    // from 0 to the largest 32-bit int.
    QCOMPARE(voltages.limits.definition,
             ValueLimits::fromListLimits(ValueLimits::fromDoubleLimits(-DoubleMax, DoubleMax), 0,
                                         2147483647));
    QVERIFY(voltages.limits.defaultValue.isVoid());
    const QVariantMap written = DeviceTypeInfo::fieldToVariant(voltages);
    // value() gives a null variant for a missing key as well. The contains check is what proves
    // that the key is present and holds null.
    QVERIFY(written.contains(u"visibility"_s));
    QVERIFY(written.value(u"visibility"_s).isNull());
    QVERIFY(!written.contains(u"def"_s));
    QCOMPARE(written.value(u"access"_s), QVariant(u"out"_s));
    QCOMPARE(written.value(u"minLength"_s).toInt(), 0);
    QCOMPARE(written.value(u"maxLength"_s).toInt(), 2147483647);
    // The fallback bounds are written in full, so a client sees real numbers even though the
    // declaration gave none.
    const QVariantMap element = written.value(u"element"_s).toMap();
    QCOMPARE(element.value(u"type"_s), QVariant(u"double"_s));
    QCOMPARE(element.value(u"min"_s).toDouble(), -DoubleMax);
    QCOMPARE(element.value(u"max"_s).toDouble(), DoubleMax);
    QCOMPARE(element.value(u"inputHint"_s), QVariant(QString()));
    QVERIFY(!element.contains(u"def"_s));
}

void tst_DeviceTypeDeclarations::entryRoundTrip_data()
{
    // There is no column for an expected result, because the first reading of the entry serves as
    // the reference.
    QTest::addColumn<QVariantMap>("entry");

    QTest::addRow("int") << json(R"({"identificator": "a", "description": "А", "type": "int",
                                    "min": -5, "max": 5, "def": 2, "inputHint": "interval_ms"})");
    QTest::addRow("double out") << json(R"({"identificator": "b", "access": "out",
                                           "type": "double", "min": 0.5, "max": 1.5})");
    // The condition has an operator but no value, which leads to the branch for an absent constant
    // in entryRoundTrip.
    QTest::addRow("bool in") << json(R"({"identificator": "c", "access": "in", "type": "bool",
                                        "def": true, "visibility": {"property": "x", "op": "false"}})");
    QTest::addRow("string") << json(R"({"identificator": "d", "type": "string", "def": "Привет",
                                       "validator": "^.+$", "minLength": 1, "maxLength": 9,
                                       "inputHint": "password"})");
    QTest::addRow("string no def") << json(R"({"identificator": "e", "type": "string"})");
    // A default that is a list of texts has to return as a list of texts, along with the length
    // limit of the element.
    QTest::addRow("array of strings")
            << json(R"({"identificator": "f", "type": "array", "def": ["x", "y"],
                        "element": {"type": "string", "maxLength": 3}})");
    QTest::addRow("array of choices") << json(R"({"identificator": "g", "type": "array",
                                                 "element": {"type": "choice", "items": ["a"]}})");
    QTest::addRow("device") << json(R"({"identificator": "h", "type": "device",
                                       "filter": ["Lamp.qml", "DaliLamp.qml"], "required": true})");
    // Here the condition does have a constant, and the 2 must come back equal to what was read
    // first.
    QTest::addRow("choice") << json(R"({"identificator": "i", "type": "choice", "def": 1,
                                       "items": ["Да", "Нет"],
                                       "visibility": {"property": "h", "op": ">=", "value": 2}})");
    QTest::addRow("void") << json(R"({"identificator": "j", "description": "Пусто"})");
    // Neither a missing name nor missing bounds may break the trip. The fallback bounds lie within
    // the exact range of JSON numbers, so they return unchanged.
    QTest::addRow("empty identificator") << json(R"({"type": "int"})");
}

void tst_DeviceTypeDeclarations::entryRoundTrip()
{
    QFETCH(QVariantMap, entry);

    // The written map holds more keys than the entry, such as access and the bounds, so comparing
    // the maps would fail. What has to stay the same is the meaning after a second reading.
    const auto read = DeviceTypeInfo::fieldFromVariant(entry);
    // Through JSON, as the client map travels to clients and descriptors are stored.
    const auto again = DeviceTypeInfo::fieldFromVariant(
            QJsonDocument::fromJson(canonical(DeviceTypeInfo::fieldToVariant(read))).toVariant());
    QCOMPARE(again.identificator, read.identificator);
    QCOMPARE(again.description, read.description);
    QCOMPARE(again.access, read.access);
    QCOMPARE(again.visibility.property, read.visibility.property);
    QCOMPARE(again.visibility.op, read.visibility.op);
    // An absent constant comes back from JSON as null.
    if (read.visibility.value.isValid())
        QCOMPARE(again.visibility.value, read.visibility.value);
    else
        QVERIFY(again.visibility.value.isNull());
    // The limits cover type, bounds, hint and nested element in one comparison, so a loss in any
    // of them shows here.
    QCOMPARE(again.limits.definition, read.limits.definition);
    QCOMPARE(again.limits.defaultValue, read.limits.defaultValue);
}

void tst_DeviceTypeDeclarations::entryThatIsNoObject()
{
    // A number is treated like an entry without keys: empty texts, InOut access and void limits,
    // with no failure to handle for the caller.
    const auto entry = DeviceTypeInfo::fieldFromVariant(QVariant(42));
    QVERIFY(entry.identificator.isEmpty());
    QVERIFY(entry.description.isEmpty());
    QCOMPARE(entry.access, DeviceTypeInfo::Access::InOut);
    QVERIFY(entry.limits.definition.isVoid());
}

void tst_DeviceTypeDeclarations::access_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<DeviceTypeInfo::Access>("access");
    QTest::addColumn<QString>("written");

    using Access = DeviceTypeInfo::Access;
    // The last column is the text written back. Several inputs lead to one access value, but each
    // value has a single written form, so "Input" comes back as "in".
    QTest::addRow("in") << u"in"_s << Access::In << u"in"_s;
    QTest::addRow("input") << u"Input"_s << Access::In << u"in"_s;
    QTest::addRow("out") << u"out"_s << Access::Out << u"out"_s;
    // Case and surrounding blanks, tabs included, do not matter for access texts.
    QTest::addRow("OUTPUT with blanks") << u"  OUTPUT \t"_s << Access::Out << u"out"_s;
    // A word that is not known gives InOut, the same as an empty text.
    QTest::addRow("read") << u"read"_s << Access::InOut << u"in/out"_s;
    QTest::addRow("in/out") << u"in/out"_s << Access::InOut << u"in/out"_s;
    QTest::addRow("empty") << QString() << Access::InOut << u"in/out"_s;
}

void tst_DeviceTypeDeclarations::access()
{
    QFETCH(QString, text);
    QFETCH(DeviceTypeInfo::Access, access);
    QFETCH(QString, written);
    QCOMPARE(DeviceTypeInfo::accessFromString(text), access);
    QCOMPARE(DeviceTypeInfo::accessToString(access), written);
}

void tst_DeviceTypeDeclarations::visibility_data()
{
    using Op = DeviceTypeInfo::VisibilityCondition::Op;
    QTest::addColumn<QString>("op");
    QTest::addColumn<Op>("expected");
    QTest::addColumn<QString>("written");

    // A single "=" is accepted as equality but is written back as "==".
    QTest::addRow("=") << u"="_s << Op::Equal << u"=="_s;
    QTest::addRow("==") << u"=="_s << Op::Equal << u"=="_s;
    QTest::addRow("!=") << u"!="_s << Op::NotEqual << u"!="_s;
    QTest::addRow("<") << u"<"_s << Op::Less << u"<"_s;
    QTest::addRow(">") << u">"_s << Op::Greater << u">"_s;
    QTest::addRow("<=") << u"<="_s << Op::LessOrEqual << u"<="_s;
    QTest::addRow(">=") << u">="_s << Op::GreaterOrEqual << u">="_s;
    QTest::addRow("false") << u"false"_s << Op::False << u"false"_s;
    // Operators are matched exactly, unlike access texts. Another spelling, other case or added
    // blanks give None, and the empty third column marks that nothing is written for it.
    QTest::addRow("<>") << u"<>"_s << Op::None << QString();
    QTest::addRow("FALSE") << u"FALSE"_s << Op::None << QString();
    QTest::addRow("padded") << u" == "_s << Op::None << QString();
    QTest::addRow("empty") << QString() << Op::None << QString();
}

void tst_DeviceTypeDeclarations::visibility()
{
    using Op = DeviceTypeInfo::VisibilityCondition::Op;
    QFETCH(QString, op);
    QFETCH(Op, expected);
    QFETCH(QString, written);

    // The property and value are the same in each row, so a difference can only come from the
    // operator.
    const QVariantMap map{{u"property"_s, u"mode"_s}, {u"op"_s, op}, {u"value"_s, 2.5}};
    const auto condition = DeviceTypeInfo::visibilityConditionFromVariant(map);
    QCOMPARE(condition.op, expected);
    const QVariant back = DeviceTypeInfo::visibilityConditionToVariant(condition);
    // Without an operator the whole condition is written as null, and the property and value that
    // were read are not kept.
    if (written.isEmpty()) {
        QVERIFY(back.isNull());
        return;
    }
    const QVariantMap backMap = back.toMap();
    QCOMPARE(backMap.value(u"op"_s), QVariant(written));
    QCOMPARE(backMap.value(u"property"_s), QVariant(u"mode"_s));
    QCOMPARE(backMap.value(u"value"_s), QVariant(2.5));
    // The size check makes sure that nothing beyond op, property and value is written.
    QCOMPARE(backMap.size(), 3);
}

void tst_DeviceTypeDeclarations::functionRoundTrip()
{
    // The last parameter has neither name nor type. It stays in the list, because dropping it
    // would shift the positions of any that follow.
    const auto function = DeviceTypeInfo::functionFromVariant(json(
            R"({"identificator": "setLevel", "description": "Задать уровень",
                "parameters": [{"identificator": "level", "type": "int", "min": 0, "max": 254},
                               {"identificator": "fade", "type": "bool", "def": true},
                               {"description": "без имени"}]})"));
    QCOMPARE(function.identificator, u"setLevel"_s);
    QCOMPARE(function.description, u"Задать уровень"_s);
    QCOMPARE(function.parameters.size(), 3u);
    QCOMPARE(function.parameters[0].identificator, u"level"_s);
    QCOMPARE(function.parameters[1].limits.defaultValue, TypedValue::fromBool(true));
    QVERIFY(function.parameters[2].identificator.isEmpty());

    const QVariantMap written = DeviceTypeInfo::functionToVariant(function);
    QCOMPARE(written.keys(), (QStringList{u"description"_s, u"identificator"_s, u"parameters"_s}));
    // The map is read back directly, without a trip through JSON, so the reader also has to accept
    // the value types the writer puts in.
    const auto again = DeviceTypeInfo::functionFromVariant(written);
    QCOMPARE(again.parameters.size(), 3u);
    QCOMPARE(again.parameters[0].limits.definition, ValueLimits::fromIntegerLimits(0, 254));
    QCOMPARE(again.parameters[1].limits.defaultValue, TypedValue::fromBool(true));
    QCOMPARE(again.parameters[2].description, u"без имени"_s);

    // An invalid variant gives a function with no name and no parameters.
    const auto empty = DeviceTypeInfo::functionFromVariant(QVariant());
    QVERIFY(empty.identificator.isEmpty());
    QVERIFY(empty.parameters.empty());
}

void tst_DeviceTypeDeclarations::statistics_data()
{
    using Statistics = DeviceTypeInfo::Statistics;
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<Statistics::Group>("group");
    QTest::addColumn<QString>("writtenGroup");
    QTest::addColumn<Statistics::IntervalStrategy>("strategy");
    QTest::addColumn<QString>("writtenStrategy");

    using Strategy = Statistics::IntervalStrategy;
    // The group is recognised with a capital letter too and is written in lower case. A field that
    // names no strategy is averaged.
    QTest::addRow("Zone, no strategy")
            << json(R"({"group": "Zone", "fields": [{"name": "p"}]})") << Statistics::Group::Zone
            << u"zone"_s << Strategy::Average << u"average"_s;
    // "interface" is a key of the statistics map and not a group, so as a group it reads as None.
    // An unknown group is written as "none", not left out.
    QTest::addRow("interface as group") << json(
            R"({"group": "interface", "fields": [{"name": "p", "intervalStrategy": "latest"}]})")
                                        << Statistics::Group::None << u"none"_s << Strategy::Latest
                                        << u"latest"_s;
    QTest::addRow("earliest") << json(R"({"fields": [{"intervalStrategy": "earliest"}]})")
                              << Statistics::Group::None << u"none"_s << Strategy::Earliest
                              << u"earliest"_s;
    QTest::addRow("min") << json(R"({"fields": [{"intervalStrategy": "min"}]})")
                         << Statistics::Group::None << u"none"_s << Strategy::Min << u"min"_s;
    QTest::addRow("max") << json(R"({"fields": [{"intervalStrategy": "max"}]})")
                         << Statistics::Group::None << u"none"_s << Strategy::Max << u"max"_s;
    // Strategy names are case-sensitive, unlike the group: "Latest" is not recognised and falls
    // back to Average.
    QTest::addRow("other case") << json(R"({"fields": [{"intervalStrategy": "Latest"}]})")
                                << Statistics::Group::None << u"none"_s << Strategy::Average
                                << u"average"_s;
}

void tst_DeviceTypeDeclarations::statistics()
{
    using Statistics = DeviceTypeInfo::Statistics;
    QFETCH(QVariantMap, map);
    QFETCH(Statistics::Group, group);
    QFETCH(QString, writtenGroup);
    QFETCH(Statistics::IntervalStrategy, strategy);
    QFETCH(QString, writtenStrategy);

    const Statistics statistics = DeviceTypeInfo::statisticsFromVariant(map);
    QCOMPARE(statistics.group, group);
    // Some rows give a field with nothing but a strategy. Such a field has to be kept, and front()
    // below relies on there being one.
    QCOMPARE(statistics.fields.size(), 1u);
    QCOMPARE(statistics.fields.front().intervalStrategy, strategy);

    const QVariantMap written = DeviceTypeInfo::statisticsToVariant(statistics).toMap();
    QCOMPARE(written.value(u"group"_s), QVariant(writtenGroup));
    QCOMPARE(written.value(u"fields"_s).toList().front().toMap().value(u"intervalStrategy"_s),
             QVariant(writtenStrategy));
}

void tst_DeviceTypeDeclarations::statisticsRoundTrip()
{
    using Statistics = DeviceTypeInfo::Statistics;
    const Statistics statistics = DeviceTypeInfo::statisticsFromVariant(json(
            R"({"group": "zone", "interface": "Lamp.qml",
                "fields": [{"name": "power", "description": "Мощность, %", "type": "int"},
                           {"name": "power_accum", "description": "Энергия", "type": "double",
                            "intervalStrategy": "latest"}]})"));
    QCOMPARE(statistics.interface, QUrl(u"Lamp.qml"_s));
    QCOMPARE(statistics.fields.size(), 2u);
    QCOMPARE(statistics.fields[1].type, u"double"_s);
    // The comparison uses the equality operator of Statistics, so group, interface and fields are
    // judged together.
    QCOMPARE(DeviceTypeInfo::statisticsFromVariant(DeviceTypeInfo::statisticsToVariant(statistics)),
             statistics);

    // A strategy value no text stands for is written without the key.
    Statistics odd = statistics;
    // 9 lies outside the named strategies. A missing key reads as Average, so this field would
    // come back averaged instead of carrying a text that no reader knows.
    odd.fields[0].intervalStrategy = Statistics::IntervalStrategy(9);
    const QVariantMap field
            = DeviceTypeInfo::statisticsToVariant(odd).toMap()[u"fields"_s].toList()[0].toMap();
    QVERIFY(!field.contains(u"intervalStrategy"_s));
    // Only the strategy is left out; the rest of the field is still written.
    QCOMPARE(field.value(u"name"_s), QVariant(u"power"_s));

    // An invalid variant gives empty statistics: no interface, no group and no fields.
    const Statistics empty = DeviceTypeInfo::statisticsFromVariant(QVariant());
    QVERIFY(empty.interface.isEmpty());
    QCOMPARE(empty.group, Statistics::Group::None);
    QVERIFY(empty.fields.empty());
}

// The moc include below this is needed because the Q_OBJECT class is declared in a source file and
// not in a header. Without it the class's meta-object code would be missing when linking.
TARVIK_TEST_MAIN(tst_DeviceTypeDeclarations)
#include "tst_devicetypedeclarations.moc"
