/*
 * Turns input and property declarations into variant maps and back, and pins down what malformed
 * maps read as. The checks are of three kinds: the exact written form, reads of hand-written JSON,
 * and round trips made once directly and once through JSON text. Each slot ending in _data fills a
 * table of rows, and the slot of the same base name runs once per row, fetching the columns by
 * name. The column names and the QFETCH variable names therefore have to match.
 */
#include "model/nodedescription.h"

#include "tarviktest.h"

#include <QJsonDocument>

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

// Text that does not parse, or that is not a JSON object, yields an empty map and no error, so a
// mistyped literal acts like the "empty map" case.
QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// Both sides of a comparison go through the same conversion: JSON objects sort their keys, so the
// key order in a literal does not matter. What is compared is JSON content, not the C++ number
// types inside the variants.
QByteArray compact(const QVariant &variant)
{
    return QJsonDocument::fromVariant(variant).toJson(QJsonDocument::Compact);
}

// Compares field by field so that a failure names the member that differs. QCOMPARE returns from
// the function it stands in, so a mismatch ends this helper while the calling test carries on with
// its next statement.
void compareInputs(const InputDeclaration &actual, const InputDeclaration &expected)
{
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.description, expected.description);
    QCOMPARE(actual.helpText, expected.helpText);
    QCOMPARE(actual.acceptedTypes, expected.acceptedTypes);
    QCOMPARE(actual.linkedProperty, expected.linkedProperty);
    QCOMPARE(actual.defaultValue, expected.defaultValue);
}

void compareProperties(const PropertyDeclaration &actual, const PropertyDeclaration &expected)
{
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.description, expected.description);
    QCOMPARE(actual.helpText, expected.helpText);
    QCOMPARE(actual.defaultValue, expected.defaultValue);
    QCOMPARE(actual.valueLimits, expected.valueLimits);
}

} // namespace

// Qt Test runs the private slots as tests and calls a matching _data slot first. Q_OBJECT in a
// .cpp file needs the generated .moc included after the class, which the last line does; without
// it the program does not link.
class tst_NodeDescriptionMap : public QObject
{
    Q_OBJECT

private slots:
    void writeInput();
    void readInput_data();
    void readInput();
    void inputRoundTrip_data();
    void inputRoundTrip();
    void writeProperty();
    void readProperty_data();
    void readProperty();
    void propertyRoundTrip_data();
    void propertyRoundTrip();
};

void tst_NodeDescriptionMap::writeInput()
{
    // The constructor takes the help text last, after the default value, while the two texts
    // before the types are the name and the description. All are plain strings, so swapped
    // arguments would still compile.
    const InputDeclaration input(u"input1"_s, u"Вход"_s, {TypedValue::Integer, TypedValue::Double},
                                 u"value"_s, TypedValue::fromInteger(3), u"Число"_s);
    QCOMPARE(compact(input.toVariant()),
             compact(json(R"({"name": "input1", "description": "Вход", "helpText": "Число",
                              "acceptedTypes": ["integer", "double"], "linkedProperty": "value",
                              "defaultValue": {"type": "integer", "value": 3}})")));

    // A Void default is an invalid variant under its key, not a missing key.
    const QVariantMap bare = InputDeclaration().toVariant().toMap();
    // Both checks are needed: value() returns an invalid variant for a missing key too, so the
    // second line alone could not tell the two apart.
    QVERIFY(bare.contains(u"defaultValue"_s));
    QVERIFY(!bare.value(u"defaultValue"_s).isValid());
    QCOMPARE(bare.value(u"acceptedTypes"_s).toList(), QVariantList());
}

void tst_NodeDescriptionMap::readInput_data()
{
    QTest::addColumn<QVariant>("map");
    QTest::addColumn<InputDeclaration>("expected");

    // An unknown type name keeps its place: two names go in and two types come out, the second as
    // Void.
    QTest::addRow("unknown type name reads as void")
            << QVariant(json(R"({"name": "a", "acceptedTypes": ["integer", "Number"]})"))
            << InputDeclaration(u"a"_s, {}, {TypedValue::Integer, TypedValue::Void}, {}, {});
    QTest::addRow("empty map") << QVariant(QVariantMap()) << InputDeclaration();
    QTest::addRow("not a map") << QVariant(u"input"_s) << InputDeclaration();
    QTest::addRow("extra keys ignored")
            << QVariant(json(R"({"name": "x", "linkedProperty": "p", "color": "red",
                                 "defaultValue": {"type": "bool", "value": true}})"))
            << InputDeclaration(u"x"_s, {}, {}, u"p"_s, TypedValue::fromBool(true));
    // A map has no conversion to a string, so the name is expected empty. One bad field does not
    // stop the description beside it from being read.
    QTest::addRow("map in place of text")
            << QVariant(json(R"({"name": {"a": 1}, "description": "d"})"))
            << InputDeclaration({}, u"d"_s, {}, {}, {});
}

void tst_NodeDescriptionMap::readInput()
{
    QFETCH(QVariant, map);
    QFETCH(InputDeclaration, expected);

    compareInputs(InputDeclaration::fromVariant(map), expected);
}

void tst_NodeDescriptionMap::inputRoundTrip_data()
{
    QTest::addColumn<InputDeclaration>("input");

    // The default is a list holding a string and an integer, so nested values must each keep their
    // own type. JSON has a single number type; the type name written next to a value is what tells
    // integer 1 from double 1.
    QTest::addRow("full") << InputDeclaration(
            u"color"_s, u"Цвет"_s,
            {TypedValue::Void, TypedValue::Integer, TypedValue::Double, TypedValue::Bool,
             TypedValue::String, TypedValue::List, TypedValue::Entity, TypedValue::Enum},
            u"colorProperty"_s,
            TypedValue::fromList({TypedValue::fromString(u"a"_s), TypedValue::fromInteger(1)}),
            u"Цвет свечения"_s);
    QTest::addRow("entity default") << InputDeclaration(
            u"zone"_s, u"Зона"_s, {TypedValue::Entity}, {},
            TypedValue::fromZoneUid(QUuid(u"{3c7447d9-b625-41ad-899c-f17d2a391c94}"_s)));
    // The invalid default turns into JSON null, which Qt hands back as a valid variant holding
    // nullptr. The reader has to take that for Void as well as the invalid variant of the direct
    // trip.
    QTest::addRow("empty") << InputDeclaration();
}

void tst_NodeDescriptionMap::inputRoundTrip()
{
    QFETCH(InputDeclaration, input);

    compareInputs(InputDeclaration::fromVariant(input.toVariant()), input);
    const QVariant throughJson
            = QJsonDocument::fromJson(QJsonDocument::fromVariant(input.toVariant()).toJson())
                      .toVariant();
    compareInputs(InputDeclaration::fromVariant(throughJson), input);
}

void tst_NodeDescriptionMap::writeProperty()
{
    PropertyDeclaration property(
            u"sensor"_s, u"Датчик"_s, TypedValue::fromDeviceUid({}),
            ValueLimits::fromEntityLimits(EntityKind::Device,
                                          {u"PollingLightSensor.qml"_s, u"Dali1LightSensor.qml"_s},
                                          false),
            u"Датчик освещенности"_s);
    const QVariantMap map = property.toVariant().toMap();
    // QVariantMap returns its keys sorted, hence the alphabetical list. Comparing the whole list
    // catches a dropped key as well as an added one.
    QCOMPARE(map.keys(), (QStringList{u"defaultValue"_s, u"description"_s, u"helpText"_s, u"name"_s,
                                      u"valueLimits"_s}));
    // Declarations always carry the current limits form: the filter as a list.
    QCOMPARE(map.value(u"valueLimits"_s).toMap().value(u"filter"_s),
             QVariant(QStringList{u"PollingLightSensor.qml"_s, u"Dali1LightSensor.qml"_s}));
    // A null device uid is still written as an entity with its kind, so the reader learns that a
    // device is meant although none is chosen.
    QCOMPARE(compact(map.value(u"defaultValue"_s)),
             compact(json(R"({"type": "entity", "value": {"type": "device",
                              "uid": "{00000000-0000-0000-0000-000000000000}"}})")));
}

void tst_NodeDescriptionMap::readProperty_data()
{
    QTest::addColumn<QVariant>("map");
    QTest::addColumn<TypedValue>("defaultValue");
    QTest::addColumn<ValueLimits>("limits");

    QTest::addRow("no limits take the default's type")
            << QVariant(json(R"({"name": "n", "defaultValue": {"type": "integer", "value": 5}})"))
            << TypedValue::fromInteger(5) << ValueLimits(TypedValue::Integer);
    // Void limits are replaced as a whole: the expected value is plain String limits, built
    // without the hint that stands in the map.
    QTest::addRow("void limits take the default's type")
            << QVariant(json(R"({"defaultValue": {"type": "string", "value": "x"},
                                 "valueLimits": {"type": "void", "inputHint": "password"}})"))
            << TypedValue::fromString(u"x"_s) << ValueLimits(TypedValue::String);
    // Only absent or Void limits give way to the default's type. Limits that name a type stand
    // even when the default does not fit them: integer 5 stays 5 beside double limits of 0 to 1,
    // neither converted nor clamped.
    QTest::addRow("double limits on an integer kept")
            << QVariant(json(R"({"defaultValue": {"type": "integer", "value": 5},
                                 "valueLimits": {"type": "double", "min": 0, "max": 1}})"))
            << TypedValue::fromInteger(5) << ValueLimits::fromDoubleLimits(0, 1);
    QTest::addRow("nothing") << QVariant() << TypedValue() << ValueLimits();
}

void tst_NodeDescriptionMap::readProperty()
{
    QFETCH(QVariant, map);
    QFETCH(TypedValue, defaultValue);
    QFETCH(ValueLimits, limits);

    const PropertyDeclaration property = PropertyDeclaration::fromVariant(map);
    QCOMPARE(property.defaultValue, defaultValue);
    QCOMPARE(property.valueLimits, limits);
}

void tst_NodeDescriptionMap::propertyRoundTrip_data()
{
    QTest::addColumn<PropertyDeclaration>("property");

    ValueLimits interval = ValueLimits::fromIntegerLimits(0, 86400000);
    interval.setInputHint(InputHint::IntervalMs);
    QTest::addRow("integer with hint")
            << PropertyDeclaration(u"interval"_s, u"Интервал"_s, TypedValue::fromInteger(1000),
                                   interval, u"Период опроса"_s);
    QTest::addRow("enum") << PropertyDeclaration(
            u"mode"_s, u"Режим"_s, TypedValue::fromEnum(EnumValue(1)),
            ValueLimits::fromEnumLimits({u"Ручной"_s, u"Автоматический"_s}));
    // Limits nested in limits: the inner string limits have to come back with their pattern, whose
    // backslash JSON text must escape and restore.
    QTest::addRow("list of strings") << PropertyDeclaration(
            u"names"_s, {}, TypedValue::fromList({}),
            ValueLimits::fromListLimits(ValueLimits::fromStringLimits(1, 8, u"^\\w+$"_s), 0, 4));
    QTest::addRow("entity filter") << PropertyDeclaration(
            u"sensor"_s, {}, TypedValue::fromDeviceUid({}),
            ValueLimits::fromEntityLimits(EntityKind::Device, {u"a.qml"_s, u"b.qml"_s}, true));
    // No limits are passed here, and reading replaces Void limits by ones of the default's type.
    // The trip is therefore equal only if the constructor fills in the limits the same way.
    QTest::addRow("unbounded double")
            << PropertyDeclaration(u"k"_s, {}, TypedValue::fromDouble(0.25), {});
    QTest::addRow("void") << PropertyDeclaration();
}

void tst_NodeDescriptionMap::propertyRoundTrip()
{
    QFETCH(PropertyDeclaration, property);

    compareProperties(PropertyDeclaration::fromVariant(property.toVariant()), property);
    const QVariant throughJson
            = QJsonDocument::fromJson(QJsonDocument::fromVariant(property.toVariant()).toJson())
                      .toVariant();
    compareProperties(PropertyDeclaration::fromVariant(throughJson), property);
}

TARVIK_TEST_MAIN(tst_NodeDescriptionMap)
#include "tst_nodedescriptionmap.moc"
