/*
 * Checks how ValueLimits, a value type with optional limits and an input hint, is turned into a
 * map and read back. Reading and writing are first pinned separately against maps given as JSON
 * text, then joined in round trips, directly and through JSON text. The peer's version passed to
 * toVariant() affects how an entity filter is written, which has a test of its own. Reading is
 * lenient: missing or unknown entries fall back to defaults instead of failing.
 */
#include "model/valuelimits.h"

#include "tarviktest.h"

#include <QJsonDocument>
#include <QVersionNumber>

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

QVariantMap json(const char *text)
{
    // Text that doesn't parse gives a null document and so an empty map, with no message; a typing
    // error in a row below shows up as a comparison against void limits.
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// Lies above 4.10.0, the version from which an entity filter is written as a list, so tests that
// use it see the list form.
const QVersionNumber current(5, 8, 0);

} // namespace

namespace Model {

// Readable failure messages: the limits map says everything the limits hold.
char *toString(const ValueLimits &limits)
{
    const QVariantMap map = limits.toVariant(current);
    // Qt Test finds this overload through the namespace of its argument and frees the returned
    // text with delete[], so it has to be a copy made by qstrdup() and not a pointer into the
    // temporary byte array.
    return qstrdup(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact).constData());
}

} // namespace Model

class tst_ValueLimitsMap : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void readNonMap();
    void write_data();
    void write();
    void entityFilterByPeerVersion_data();
    void entityFilterByPeerVersion();
    void roundTrip_data();
    void roundTrip();
    void constructorReadsMap();
};

// The hint has a column of its own because the factory functions used for the expected limits
// don't take one; read() sets it before comparing.
void tst_ValueLimitsMap::read_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<ValueLimits>("expected");
    QTest::addColumn<InputHint>("hint");

    QTest::addRow("type and hint only")
            << json(R"({"type": "integer", "inputHint": "interval_ms"})")
            << ValueLimits(TypedValue::Integer) << InputHint::IntervalMs;
    // A map that gives one bound keeps the type's default for the other.
    QTest::addRow("absent max keeps the type's maximum")
            << json(R"({"type": "integer", "min": 5})")
            << ValueLimits::fromIntegerLimits(5, IntegerLimits::DefaultMax) << InputHint::None;
    // The default minimum of a double is lowest(), the most negative value.
    // numeric_limits<double>::min() would be the smallest positive normal number.
    QTest::addRow("absent min keeps the type's minimum")
            << json(R"({"type": "double", "max": 2})")
            << ValueLimits::fromDoubleLimits(std::numeric_limits<double>::lowest(), 2)
            << InputHint::None;
    // An absent maxLength reads as 2147483647, and an absent minLength as 0 in the rows further
    // down.
    QTest::addRow("list with a minimum length only")
            << json(R"({"type": "list", "listType": "integer", "minLength": 6})")
            << ValueLimits::fromListLimits(TypedValue::Integer, 6, 2147483647) << InputHint::None;
    // The bounds are 2 to the power 53, less 1, and its negative. Up to there a double holds every
    // whole number exactly, so they survive JSON.
    QTest::addRow("integer bounds from json") << json(
            R"({"inputHint": "interval_ms", "max": 9007199254740991, "min": -9007199254740991, "type": "integer"})")
                                              << ValueLimits::fromIntegerLimits(-9007199254740991LL,
                                                                                9007199254740991LL)
                                              << InputHint::IntervalMs;
    QTest::addRow("bool ignores other keys") << json(R"({"type": "bool", "min": 1})")
                                             << ValueLimits(TypedValue::Bool) << InputHint::None;
    // Type names compare with case. "Integer" isn't known, so the result is void and the given
    // minimum is dropped.
    QTest::addRow("unknown type is void")
            << json(R"({"type": "Integer", "min": 1})") << ValueLimits() << InputHint::None;
    // Hints compare with case too, but an unknown one costs only the hint; the type is kept.
    QTest::addRow("capital hint") << json(R"({"type": "string", "inputHint": "Password"})")
                                  << ValueLimits(TypedValue::String) << InputHint::None;
    QTest::addRow("password hint") << json(R"({"type": "string", "inputHint": "password"})")
                                   << ValueLimits(TypedValue::String) << InputHint::Password;
    QTest::addRow("double") << json(R"({"type": "double", "min": -0.5, "max": 2})")
                            << ValueLimits::fromDoubleLimits(-0.5, 2) << InputHint::None;
    QTest::addRow("string with regex only keeps the default lengths")
            << json(R"({"type": "string", "regex": "^[0-9]+$"})")
            << ValueLimits::fromStringLimits(0, 2147483647, u"^[0-9]+$"_s) << InputHint::None;
    QTest::addRow("string from file") << json(
            R"({"inputHint": "string_date", "maxLength": 2147483647, "minLength": 0, "regex": "", "type": "string"})")
                                      << ValueLimits::fromStringLimits(0, 2147483647, QString())
                                      << InputHint::StringDate;
    QTest::addRow("entity filter list") << json(
            R"({"entityType": "device", "filter": ["PollingLightSensor.qml"], "inputHint": "", "required": false, "type": "entity"})")
                                        << ValueLimits::fromEntityLimits(
                                                   EntityKind::Device,
                                                   {u"PollingLightSensor.qml"_s}, false)
                                        << InputHint::None;
    // A filter may also be a single string, the form written for older peers, and reads as a list
    // of one entry.
    QTest::addRow("entity filter string") << json(
            R"({"entityType": "device", "filter": "PollingLightSensor.qml", "type": "entity"})")
                                          << ValueLimits::fromEntityLimits(
                                                     EntityKind::Device,
                                                     {u"PollingLightSensor.qml"_s}, false)
                                          << InputHint::None;
    // An empty string means no filter and must give an empty list, not a list with one empty
    // entry.
    QTest::addRow("entity empty filter string")
            << json(R"({"entityType": "zone", "filter": "", "required": true, "type": "entity"})")
            << ValueLimits::fromEntityLimits(EntityKind::Zone, {}, true) << InputHint::None;
    QTest::addRow("entity filter drops empty entries")
            << json(R"({"entityType": "part", "filter": ["", "a", ""], "type": "entity"})")
            << ValueLimits::fromEntityLimits(EntityKind::Part, {u"a"_s}, false) << InputHint::None;
    // Applies to a missing entityType. A kind that was written as unknown reads back as unknown,
    // as the round trip of "entity unknown kind" shows.
    QTest::addRow("entity without kind reads as device")
            << json(R"({"required": true, "type": "entity"})")
            << ValueLimits::fromEntityLimits(EntityKind::Device, {}, true) << InputHint::None;
    // The flag isn't stored: when writing, it follows from whether there are items. Here it is
    // true beside two items, and writing these limits would give false.
    QTest::addRow("enum ignores editable") << json(
            R"({"editable": true, "inputHint": "", "items": ["Выкл", "Вкл"], "type": "enum"})")
                                           << ValueLimits::fromEnumLimits({u"Выкл"_s, u"Вкл"_s})
                                           << InputHint::None;
    QTest::addRow("list by listType")
            << json(R"({"type": "list", "listType": "bool", "minLength": 1, "maxLength": 3})")
            << ValueLimits::fromListLimits(TypedValue::Bool, 1, 3) << InputHint::None;
    // Where the element limits hold bounds they decide the element type, over a listType that says
    // otherwise: bool is given, and a list of integers from 0 to 9 results.
    QTest::addRow("list by element limits")
            << json(R"({"type": "list", "listType": "bool", "minLength": 1, "maxLength": 3,
                        "elementLimits": {"type": "integer", "min": 0, "max": 9}})")
            << ValueLimits::fromListLimits(ValueLimits::fromIntegerLimits(0, 9), 1, 3)
            << InputHint::None;
    // Element limits with a type but no bounds don't count, so listType decides and the elements
    // are strings, not integers.
    QTest::addRow("list element without limits falls back to listType")
            << json(R"({"type": "list", "listType": "string", "maxLength": 3,
                        "elementLimits": {"type": "integer", "inputHint": ""}})")
            << ValueLimits::fromListLimits(TypedValue::String, 0, 3) << InputHint::None;
    // With no listType given, the element type is still taken from the element limits, but the
    // enum's items are lost.
    QTest::addRow("list of enum elements keeps no items")
            << json(R"({"type": "list", "maxLength": 3,
                        "elementLimits": {"type": "enum", "items": ["a"]}})")
            << ValueLimits::fromListLimits(TypedValue::Enum, 0, 3) << InputHint::None;
}

void tst_ValueLimitsMap::read()
{
    QFETCH(QVariantMap, map);
    QFETCH(ValueLimits, expected);
    QFETCH(InputHint, hint);

    // QFETCH made a local copy, so setting the hint doesn't alter the data row.
    expected.setInputHint(hint);
    QCOMPARE(ValueLimits::fromVariant(map), expected);
}

// Anything that isn't a map reads as default limits, even a text that names a valid type.
void tst_ValueLimitsMap::readNonMap()
{
    QCOMPARE(ValueLimits::fromVariant(QVariant()), ValueLimits());
    QCOMPARE(ValueLimits::fromVariant(u"integer"_s), ValueLimits());
    QCOMPARE(ValueLimits::fromVariant(QVariantList{1, 2}), ValueLimits());

    const ValueLimits bare
            = ValueLimits::fromVariant(json(R"({"type": "integer", "inputHint": "interval_ms"})"));
    // A map with just type and hint leaves the limits unset, yet integerLimits() still answers
    // with the type's full range. Callers that need to know whether bounds were given have to ask
    // hasLimits().
    QVERIFY(!bare.hasLimits());
    QCOMPARE(bare.integerLimits().min, -9007199254740991LL);
    QCOMPARE(bare.integerLimits().max, 9007199254740991LL);
}

// In every expected map inputHint is present, as an empty text if no hint is set. Bounds appear
// only where limits are held.
void tst_ValueLimitsMap::write_data()
{
    QTest::addColumn<ValueLimits>("limits");
    QTest::addColumn<QVariantMap>("expected");

    ValueLimits interval(TypedValue::Integer);
    interval.setInputHint(InputHint::IntervalMs);
    QTest::addRow("integer without limits")
            << interval << json(R"({"type": "integer", "inputHint": "interval_ms"})");
    // The bounds given, minus and plus 2 to the power 62, are beyond what a double holds exactly
    // for every whole number and come out as the type's default range.
    QTest::addRow("integer bounds clamped")
            << ValueLimits::fromIntegerLimits(-(1LL << 62), 1LL << 62)
            << json(R"({"type": "integer", "inputHint": "", "min": -9007199254740991, "max": 9007199254740991})");
    QTest::addRow("integer inside")
            << ValueLimits::fromIntegerLimits(0, 100)
            << json(R"({"type": "integer", "inputHint": "", "min": 0, "max": 100})");
    QTest::addRow("double") << ValueLimits::fromDoubleLimits(
            -0.5, 0.25) << json(R"({"type": "double", "inputHint": "", "min": -0.5, "max": 0.25})");
    // Limits that equal the defaults but were set explicitly are written in full, unlike those of
    // a bare type in the first row.
    ValueLimits date = ValueLimits::fromStringLimits(0, 2147483647, QString());
    date.setInputHint(InputHint::StringDate);
    QTest::addRow("string")
            << date
            << json(R"({"inputHint": "string_date", "maxLength": 2147483647, "minLength": 0, "regex": "", "type": "string"})");
    // With no items to choose from, the enum is written as editable; the next row has items and
    // gives false.
    QTest::addRow("enum without items")
            << ValueLimits::fromEnumLimits({})
            << json(R"({"type": "enum", "inputHint": "", "editable": true, "items": []})");
    QTest::addRow("enum with items")
            << ValueLimits::fromEnumLimits({u"a"_s, u"b"_s})
            << json(R"({"type": "enum", "inputHint": "", "editable": false, "items": ["a", "b"]})");
    // An element type without limits gives just listType and no elementLimits entry.
    QTest::addRow("list without element limits")
            << ValueLimits::fromListLimits(TypedValue::Bool, 0, 4)
            << json(R"({"type": "list", "inputHint": "", "listType": "bool", "minLength": 0, "maxLength": 4})");
    // With element limits the element type appears twice, as listType and inside the nested map,
    // which has the same form as limits written on their own.
    QTest::addRow("list with element limits")
            << ValueLimits::fromListLimits(
                       ValueLimits::fromEntityLimits(EntityKind::Zone, {u"a"_s, u"b"_s}, true), 1,
                       2)
            << json(R"({"type": "list", "inputHint": "", "listType": "entity", "minLength": 1, "maxLength": 2,
                        "elementLimits": {"type": "entity", "inputHint": "", "entityType": "zone", "filter": ["a", "b"], "required": true}})");
    QTest::addRow("bool") << ValueLimits(TypedValue::Bool)
                          << json(R"({"type": "bool", "inputHint": ""})");
    QTest::addRow("void") << ValueLimits() << json(R"({"type": "void", "inputHint": ""})");

    // Held limits of another kind than the type's are written as the type's defaults.
    ValueLimits mismatched(TypedValue::Integer);
    // Assigned directly to the member, which leaves the type at integer. The type decides what is
    // written: the text lengths and the pattern don't appear, and integer bounds do although no
    // integer limits are held.
    mismatched.limits = StringLimits(1, 2, u"x"_s);
    QTest::addRow("mismatched limits")
            << mismatched
            << json(R"({"type": "integer", "inputHint": "", "min": -9007199254740991, "max": 9007199254740991})");
}

void tst_ValueLimitsMap::write()
{
    QFETCH(ValueLimits, limits);
    QFETCH(QVariantMap, expected);

    // Compare through JSON: the written variant types (qlonglong, int, QStringList)
    // differ from what a parsed document holds, the values must not.
    QCOMPARE(QJsonDocument::fromVariant(limits.toVariant(current)).toJson(QJsonDocument::Compact),
             QJsonDocument::fromVariant(expected).toJson(QJsonDocument::Compact));
}

void tst_ValueLimitsMap::entityFilterByPeerVersion_data()
{
    QTest::addColumn<QStringList>("filter");
    QTest::addColumn<QVersionNumber>("peer");
    QTest::addColumn<QVariant>("written");

    const QStringList two{u"PollingLightSensor.qml"_s, u"Dali1LightSensor.qml"_s};
    // Versions compare number by number, so 4.9.9 is older than 4.10.0, although as text it would
    // sort after it. An older peer gets a single string, so all entries but the first are lost to
    // it.
    QTest::addRow("older peer gets first entry")
            << two << QVersionNumber(4, 9, 9) << QVariant(u"PollingLightSensor.qml"_s);
    QTest::addRow("4.10.0 gets the list") << two << QVersionNumber(4, 10, 0) << QVariant(two);
    QTest::addRow("current gets the list") << two << current << QVariant(two);
    // The key is still written without entries, as an empty string for an older peer and as an
    // empty list otherwise.
    QTest::addRow("older peer, empty filter")
            << QStringList() << QVersionNumber(4, 9, 9) << QVariant(QString());
    QTest::addRow("4.10.0, empty filter")
            << QStringList() << QVersionNumber(4, 10, 0) << QVariant(QStringList());
}

void tst_ValueLimitsMap::entityFilterByPeerVersion()
{
    QFETCH(QStringList, filter);
    QFETCH(QVersionNumber, peer);
    QFETCH(QVariant, written);

    const ValueLimits limits = ValueLimits::fromEntityLimits(EntityKind::Device, filter, true);
    const QVariantMap map = limits.toVariant(peer);
    QCOMPARE(map.value(u"filter"_s), written);
    QCOMPARE(map.value(u"entityType"_s), QVariant(u"device"_s));
    QCOMPARE(map.value(u"required"_s), QVariant(true));

    // An older peer's map reads back with at most the first entry.
    const QStringList back = ValueLimits::fromVariant(map).entityLimits().filter;
    // For 4.9.9, two entries shrink to the first one and an empty filter stays empty, since the
    // empty string reads as no entry. From 4.10.0 on nothing is lost.
    QCOMPARE(back, peer < QVersionNumber(4, 10, 0) ? filter.mid(0, 1) : filter);

    // Element limits of a list always use the list form.
    const QVariantMap list = ValueLimits::fromListLimits(limits, 0, 1).toVariant(peer);
    // Holds for 4.9.9 as well: the peer's version affects the filter of the limits themselves, not
    // of those nested in a list.
    QCOMPARE(list.value(u"elementLimits"_s).toMap().value(u"filter"_s), QVariant(filter));
}

// These limits must survive writing and reading without loss. The enum of elements inside a list
// is absent, as its items aren't kept on reading.
void tst_ValueLimitsMap::roundTrip_data()
{
    QTest::addColumn<ValueLimits>("limits");

    ValueLimits port(TypedValue::String);
    port.setInputHint(InputHint::SerialPort);
    ValueLimits address = ValueLimits::fromIntegerLimits(1, 254);
    address.setInputHint(InputHint::IntAddress);

    QTest::addRow("string without limits") << port;
    QTest::addRow("integer") << address;
    // Far apart in magnitude, so a loss of digits or range in the number text would show.
    QTest::addRow("double") << ValueLimits::fromDoubleLimits(-1e300, 1e-3);
    QTest::addRow("double defaults") << ValueLimits(DoubleLimits());
    QTest::addRow("string") << ValueLimits::fromStringLimits(3, 12, u"^[a-z]+$"_s);
    QTest::addRow("entity") << ValueLimits::fromEntityLimits(EntityKind::Indicator,
                                                             {u"a"_s, u"b"_s}, true);
    // The unknown kind must come back as unknown and not turn into device, which is what a missing
    // entityType gives.
    QTest::addRow("entity unknown kind")
            << ValueLimits::fromEntityLimits(EntityKind::Unknown, {}, false);
    QTest::addRow("enum") << ValueLimits::fromEnumLimits({u"Ручной"_s, u"Автоматический"_s});
    QTest::addRow("enum empty") << ValueLimits::fromEnumLimits({});
    QTest::addRow("list of bools") << ValueLimits::fromListLimits(TypedValue::Bool, 0, 8);
    // Default list limits name no element type, so the type written for the elements is void and
    // has to read back as such.
    QTest::addRow("list of void") << ValueLimits(ListLimits());
    QTest::addRow("list of integers")
            << ValueLimits::fromListLimits(ValueLimits::fromIntegerLimits(-3, 3), 1, 5);
    QTest::addRow("list of doubles")
            << ValueLimits::fromListLimits(ValueLimits::fromDoubleLimits(0, 1), 0, 2);
    QTest::addRow("list of strings")
            << ValueLimits::fromListLimits(ValueLimits::fromStringLimits(1, 2, u"."_s), 0, 2);
    QTest::addRow("list of entities") << ValueLimits::fromListLimits(
            ValueLimits::fromEntityLimits(EntityKind::Zone, {u"x"_s}, true), 2, 2);
    QTest::addRow("bool") << ValueLimits(TypedValue::Bool);
    QTest::addRow("void") << ValueLimits();
}

void tst_ValueLimitsMap::roundTrip()
{
    QFETCH(ValueLimits, limits);

    // First without JSON, so a failure here points to the conversion itself and one in the second
    // comparison to what JSON does to the values.
    QCOMPARE(ValueLimits::fromVariant(limits.toVariant(current)), limits);

    // The stored form goes through JSON text, where every number is a double.
    const QByteArray text = QJsonDocument::fromVariant(limits.toVariant(current)).toJson();
    QCOMPARE(ValueLimits::fromVariant(QJsonDocument::fromJson(text).toVariant()), limits);
}

// Constructing from a QVariant that holds a map has to read it as fromVariant() does, hint
// included, and not store the map as it is.
void tst_ValueLimitsMap::constructorReadsMap()
{
    const ValueLimits limits(QVariant(
            json(R"({"type": "integer", "inputHint": "interval_ms", "min": 10, "max": 20})")));
    ValueLimits expected = ValueLimits::fromIntegerLimits(10, 20);
    expected.setInputHint(InputHint::IntervalMs);
    QCOMPARE(limits, expected);
}

TARVIK_TEST_MAIN(tst_ValueLimitsMap)
#include "tst_valuelimitsmap.moc"
