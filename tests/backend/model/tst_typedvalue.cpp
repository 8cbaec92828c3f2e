/*
 * Fixes how TypedValue pairs a type with a payload, and how it compares, converts, prints and
 * passes through QVariant and JSON. Where a test is driven by a table, the method with the _data
 * suffix fills the rows and the method of the same name checks one row at a time. The tagged form
 * names the type beside the value and reads back whole, while the plain form leaves the type out,
 * so an entity returns as text and an enum as an integer. The tests share only constants and
 * sampleList(); the one that installs a translator takes it off again, because the display texts
 * are otherwise expected in Russian.
 */
#include "model/typedvalue.h"
#include "model/valuelimits.h"

#include "tarviktest.h"

#include <QJSEngine>
#include <QJSValue>
#include <QJsonDocument>
#include <QTranslator>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Model::EntityKind;
using Model::EntityRef;
using Model::EnumValue;
using Model::TypedValue;

namespace {

// The conversions table spells uid1 out again in this braced lower-case form, so a change here has
// to be made there too. uid2 only needs to differ from uid1.
const QUuid uid1 = QUuid::fromString(u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s);
const QUuid uid2 = QUuid::fromString(u"{0b9d2f40-1111-4222-8333-944455566677}"_s);
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();

// Three elements of three different types. Several tests depend on the exact content: the text
// "[1, a, True]", the size 3, and the plain list row that builds the same values from a
// QVariantList.
TypedValue sampleList()
{
    return TypedValue::fromList({TypedValue::fromInteger(1), TypedValue::fromString(u"a"_s),
                                 TypedValue::fromBool(true)});
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and finds a table by name, so a
// test and its _data method must be renamed together.
class tst_TypedValue : public QObject
{
    Q_OBJECT

private slots:
    void typeNames_data();
    void typeNames();
    void kindNames_data();
    void kindNames();

    void makersKeepPayloadOfType();
    void equality_data();
    void equality();
    void copiesAreDeep();
    void finiteness_data();
    void finiteness();

    void conversions_data();
    void conversions();
    void doubleToIntegerOutOfRange_data();
    void doubleToIntegerOutOfRange();
    void toListAndToEntity();

    void assignConverted_data();
    void assignConverted();
    void assignConvertedEntity_data();
    void assignConvertedEntity();
    void assignConvertedFromOwnElement();

    void displayString();
    void displayStringWithLimitsAndNames_data();
    void displayStringWithLimitsAndNames();
    void displayStringTranslated();

    void taggedForm_data();
    void taggedForm();
    void taggedFormReading_data();
    void taggedFormReading();
    void json();

    void plainForm_data();
    void plainForm();
    void plainFormWritesUntyped();
    void plainFormFromScript();
};

void tst_TypedValue::finiteness_data()
{
    QTest::addColumn<TypedValue>("value");
    QTest::addColumn<bool>("finite");

    // The largest and lowest doubles stand right next to the infinities: they must still count as
    // finite, so a check against some smaller bound would fail here.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double largest = std::numeric_limits<double>::max();
    QTest::addRow("void") << TypedValue() << true;
    QTest::addRow("integer") << TypedValue::fromInteger(-7) << true;
    QTest::addRow("largest double") << TypedValue::fromDouble(largest) << true;
    QTest::addRow("lowest double") << TypedValue::fromDouble(-largest) << true;
    QTest::addRow("nan") << TypedValue::fromDouble(nan) << false;
    QTest::addRow("inf") << TypedValue::fromDouble(infinity) << false;
    QTest::addRow("-inf") << TypedValue::fromDouble(-infinity) << false;
    // Only the payload of a double can make a value not finite. The text "nan" is a string like
    // any other, even though it spells a number that is not.
    QTest::addRow("string nan") << TypedValue::fromString(u"nan"_s) << true;
    QTest::addRow("finite list") << sampleList() << true;
    QTest::addRow("nan in a list")
            << TypedValue::fromList({TypedValue::fromInteger(1), TypedValue::fromDouble(nan)})
            << false;
    // The infinity lies two lists deep, so looking at the direct elements alone would call this
    // value finite.
    QTest::addRow("inf in a nested list")
            << TypedValue::fromList({TypedValue::fromList({TypedValue::fromDouble(-infinity)})})
            << false;
}

void tst_TypedValue::finiteness()
{
    QFETCH(TypedValue, value);
    QFETCH(bool, finite);
    QCOMPARE(value.isFinite(), finite);
}

void tst_TypedValue::typeNames_data()
{
    // The type travels as an int so that rows can hold numbers that are no type at all. The first
    // column also fixes the number of each type from 0 to 7, so reordering the enumerators fails
    // the test.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("readBack");

    QTest::addRow("void") << 0 << u"void"_s << int(TypedValue::Void);
    QTest::addRow("integer") << 1 << u"integer"_s << int(TypedValue::Integer);
    QTest::addRow("double") << 2 << u"double"_s << int(TypedValue::Double);
    QTest::addRow("bool") << 3 << u"bool"_s << int(TypedValue::Bool);
    QTest::addRow("string") << 4 << u"string"_s << int(TypedValue::String);
    QTest::addRow("list") << 5 << u"list"_s << int(TypedValue::List);
    QTest::addRow("entity") << 6 << u"entity"_s << int(TypedValue::Entity);
    QTest::addRow("enum") << 7 << u"enum"_s << int(TypedValue::Enum);
    // A number outside the types writes as empty text, and empty text reads as void. That is why
    // the type read back has its own column: 8 goes out as "" and comes back as Void, not as 8.
    QTest::addRow("past the end") << 8 << QString() << int(TypedValue::Void);
    QTest::addRow("negative") << -1 << QString() << int(TypedValue::Void);
}

void tst_TypedValue::typeNames()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(int, readBack);

    QCOMPARE(TypedValue::typeToString(TypedValue::Type(type)), text);
    QCOMPARE(int(TypedValue::typeFromString(text)), readBack);
    // Names match exactly: another case reads as void.
    if (!text.isEmpty())
        QCOMPARE(TypedValue::typeFromString(text.toUpper()), TypedValue::Void);
}

void tst_TypedValue::kindNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<EntityKind>("kind");

    QTest::addRow("device") << u"device"_s << EntityKind::Device;
    QTest::addRow("zone") << u"zone"_s << EntityKind::Zone;
    QTest::addRow("button") << u"button"_s << EntityKind::Button;
    QTest::addRow("part") << u"part"_s << EntityKind::Part;
    QTest::addRow("indicator") << u"indicator"_s << EntityKind::Indicator;
    QTest::addRow("unknown") << u"unknown"_s << EntityKind::Unknown;
    // Text that matches no kind reads as Device, not as Unknown. Unknown has a name of its own and
    // is only read from "unknown".
    QTest::addRow("other case") << u"Zone"_s << EntityKind::Device;
    QTest::addRow("empty") << QString() << EntityKind::Device;
}

void tst_TypedValue::kindNames()
{
    QFETCH(QString, text);
    QFETCH(EntityKind, kind);

    QCOMPARE(EntityRef::kindFromString(text), kind);
    // Writing the kind back gives the same text only for real names. "Zone" reads as Device and
    // would come back as "device", so the fallback rows are left out of this check.
    if (text == text.toLower() && !text.isEmpty())
        QCOMPARE(EntityRef::kindToString(kind), text);
    QCOMPARE(EntityRef::kindToString(EntityKind(6)), QString());
    QCOMPARE(EntityRef::kindToString(EntityKind(-1)), QString());
}

void tst_TypedValue::makersKeepPayloadOfType()
{
    // A void value still carries an integer 0 as its payload. The payload alone therefore cannot
    // tell void from the integer 0, and code has to look at the type first; the equality table
    // holds a row for this pair.
    const TypedValue none;
    QVERIFY(none.isVoid());
    QCOMPARE(std::get<qint64>(none.payload), 0);

    QCOMPARE(TypedValue::fromInteger(-5).type, TypedValue::Integer);
    // std::get throws when the variant holds another alternative, so these lines check which
    // payload type a maker stores as well as its value.
    QCOMPARE(std::get<qint64>(TypedValue::fromInteger(-5).payload), -5);
    QCOMPARE(std::get<double>(TypedValue::fromDouble(2.5).payload), 2.5);
    QCOMPARE(std::get<bool>(TypedValue::fromBool(true).payload), true);
    QCOMPARE(std::get<QString>(TypedValue::fromString(u"x"_s).payload), u"x"_s);
    QCOMPARE(std::get<std::vector<TypedValue>>(sampleList().payload).size(), size_t(3));
    QCOMPARE(std::get<EnumValue>(TypedValue::fromEnum(EnumValue(4)).payload).index, 4);

    // All five makers get the same uid, so a maker that set the wrong kind could not be hidden by
    // a difference in uid.
    const struct
    {
        TypedValue value;
        EntityKind kind;
    } entities[] = {{TypedValue::fromDeviceUid(uid1), EntityKind::Device},
                    {TypedValue::fromZoneUid(uid1), EntityKind::Zone},
                    {TypedValue::fromButtonUid(uid1), EntityKind::Button},
                    {TypedValue::fromPartUid(uid1), EntityKind::Part},
                    {TypedValue::fromIndicatorUid(uid1), EntityKind::Indicator}};
    for (const auto &entry : entities) {
        QCOMPARE(entry.value.type, TypedValue::Entity);
        QCOMPARE(std::get<EntityRef>(entry.value.payload), EntityRef(entry.kind, uid1));
    }
    // A reference built from a uid alone claims no kind. assignConverted relies on the difference
    // between this Unknown and a specific kind when it decides whether to accept a reference.
    QCOMPARE(EntityRef(uid1).kind, EntityKind::Unknown);
}

void tst_TypedValue::equality_data()
{
    QTest::addColumn<TypedValue>("a");
    QTest::addColumn<TypedValue>("b");
    QTest::addColumn<bool>("equal");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addRow("voids") << TypedValue() << TypedValue() << true;
    QTest::addRow("integer and double of one value")
            << TypedValue::fromInteger(1) << TypedValue::fromDouble(1.0) << false;
    QTest::addRow("void and integer 0") << TypedValue() << TypedValue::fromInteger(0) << false;
    // Doubles compare by the usual floating point rules: a NaN is unequal even to itself, and 0.0
    // equals -0.0. A value holding a NaN can therefore not be checked by comparing whole values.
    QTest::addRow("nan") << TypedValue::fromDouble(nan) << TypedValue::fromDouble(nan) << false;
    QTest::addRow("signed zeros") << TypedValue::fromDouble(0.0) << TypedValue::fromDouble(-0.0)
                                  << true;
    QTest::addRow("strings") << TypedValue::fromString(u"a"_s) << TypedValue::fromString(u"A"_s)
                             << false;
    QTest::addRow("lists") << sampleList() << sampleList() << true;
    QTest::addRow("list lengths") << sampleList()
                                  << TypedValue::fromList({TypedValue::fromInteger(1)}) << false;
    // The lists have the same lengths at both levels and differ only in the last inner element,
    // true against false, so the comparison must go down into nested lists.
    QTest::addRow("nested list element")
            << TypedValue::fromList({sampleList()})
            << TypedValue::fromList({TypedValue::fromList({TypedValue::fromInteger(1),
                                                           TypedValue::fromString(u"a"_s),
                                                           TypedValue::fromBool(false)})})
            << false;
    QTest::addRow("entity kinds") << TypedValue::fromZoneUid(uid1)
                                  << TypedValue::fromDeviceUid(uid1) << false;
    QTest::addRow("entity uids") << TypedValue::fromZoneUid(uid1) << TypedValue::fromZoneUid(uid2)
                                 << false;
    QTest::addRow("enum indexes") << TypedValue::fromEnum(EnumValue(2))
                                  << TypedValue::fromEnum(EnumValue(2)) << true;
}

void tst_TypedValue::equality()
{
    QFETCH(TypedValue, a);
    QFETCH(TypedValue, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    // The reverse order must give the same answer, which matters most for lists of different
    // length.
    QCOMPARE(b == a, equal);
}

void tst_TypedValue::copiesAreDeep()
{
    const TypedValue source = TypedValue::fromList({sampleList(), TypedValue::fromInteger(2)});
    TypedValue copy = source;
    // The change is made at two depths of the copy: the inner list gets 99 in place of 1, and the
    // outer list loses its last element. If the copy shared either level with its source, the
    // source's text below would show it.
    auto &outer = std::get<std::vector<TypedValue>>(copy.payload);
    std::get<std::vector<TypedValue>>(outer[0].payload)[0] = TypedValue::fromInteger(99);
    outer.pop_back();

    QCOMPARE(source.toString(), u"[[1, a, True], 2]"_s);
    QCOMPARE(copy.toString(), u"[[99, a, True]]"_s);
}

void tst_TypedValue::conversions_data()
{
    QTest::addColumn<TypedValue>("value");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<QString>("text");

    // The integer column serves both toInteger() and toEnumIndex(), so a row states one number
    // that the two must agree on.
    QTest::addRow("void") << TypedValue() << qint64(0) << 0.0 << false << QString();
    QTest::addRow("integer") << TypedValue::fromInteger(-42) << qint64(-42) << -42.0 << true
                             << u"-42"_s;
    QTest::addRow("integer 0") << TypedValue::fromInteger(0) << qint64(0) << 0.0 << false << u"0"_s;
    // A double drops its fraction toward zero: 2.9 becomes 2 and -2.9 becomes -2, where rounding
    // down would give -3.
    QTest::addRow("double") << TypedValue::fromDouble(2.9) << qint64(2) << 2.9 << true << u"2.9"_s;
    QTest::addRow("negative double truncates toward zero")
            << TypedValue::fromDouble(-2.9) << qint64(-2) << -2.9 << true << u"-2.9"_s;
    QTest::addRow("double with six digits")
            << TypedValue::fromDouble(54.694248) << qint64(54) << 54.694248 << true << u"54.6942"_s;
    QTest::addRow("double sum") << TypedValue::fromDouble(0.1 + 0.2) << qint64(0) << 0.1 + 0.2
                                << true << u"0.3"_s;
    // 1e20 does not fit into 64 bits and gives the smallest integer as a mark, although the value
    // is positive. As a bool it is still true.
    QTest::addRow("large double") << TypedValue::fromDouble(1e20) << int64Min << 1e20 << true
                                  << u"1e+20"_s;
    QTest::addRow("bool true") << TypedValue::fromBool(true) << qint64(1) << 1.0 << true
                               << u"True"_s;
    QTest::addRow("bool false") << TypedValue::fromBool(false) << qint64(0) << 0.0 << false
                                << u"False"_s;
    QTest::addRow("numeric string")
            << TypedValue::fromString(u"12"_s) << qint64(12) << 12.0 << true << u"12"_s;
    // The whole text must be a number. "12abc" gives 0 rather than 12, with nothing in the result
    // to tell it from a real zero.
    QTest::addRow("string with trailing text")
            << TypedValue::fromString(u"12abc"_s) << qint64(0) << 0.0 << true << u"12abc"_s;
    // A string is true when it is not empty, whatever it says: "false" and "0" are both true. Only
    // the empty string gives false.
    QTest::addRow("string false") << TypedValue::fromString(u"false"_s) << qint64(0) << 0.0 << true
                                  << u"false"_s;
    QTest::addRow("string 0") << TypedValue::fromString(u"0"_s) << qint64(0) << 0.0 << true
                              << u"0"_s;
    QTest::addRow("empty string") << TypedValue::fromString(QString()) << qint64(0) << 0.0 << false
                                  << QString();
    // Text is read separately for each target type. "1.5" is no integer and gives 0, not the 1
    // that a detour over the double 1.5 would give.
    QTest::addRow("decimal string")
            << TypedValue::fromString(u"1.5"_s) << qint64(0) << 1.5 << true << u"1.5"_s;
    // A list has no number, so both numeric results are 0 whatever its elements are; as a bool it
    // tells whether it has any elements.
    QTest::addRow("list") << sampleList() << qint64(0) << 0.0 << true << u"[1, a, True]"_s;
    QTest::addRow("empty list") << TypedValue::fromList({}) << qint64(0) << 0.0 << false << u"[]"_s;
    // An entity is true when its uid is not null, whatever its kind. Its text has the uid first
    // and the kind after a colon.
    QTest::addRow("entity") << TypedValue::fromIndicatorUid(QUuid()) << qint64(0) << 0.0 << false
                            << u"{00000000-0000-0000-0000-000000000000}: indicator"_s;
    QTest::addRow("entity with uid") << TypedValue::fromZoneUid(uid1) << qint64(0) << 0.0 << true
                                     << u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}: zone"_s;
    QTest::addRow("enum") << TypedValue::fromEnum(EnumValue(3)) << qint64(3) << 3.0 << true
                          << u"3"_s;
    QTest::addRow("enum 0") << TypedValue::fromEnum(EnumValue(0)) << qint64(0) << 0.0 << false
                            << u"0"_s;
}

void tst_TypedValue::conversions()
{
    QFETCH(TypedValue, value);
    QFETCH(qint64, integer);
    QFETCH(double, real);
    QFETCH(bool, boolean);
    QFETCH(QString, text);

    QCOMPARE(value.toInteger(), integer);
    QCOMPARE(value.toEnumIndex(), integer);
    QCOMPARE(value.toDouble(), real);
    QCOMPARE(value.toBool(), boolean);
    QCOMPARE(value.toString(), text);
}

void tst_TypedValue::doubleToIntegerOutOfRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("integer");

    // 2^63 is one more than the largest qint64, so it is the first double above the range. -2^63
    // is exactly the smallest qint64 and still fits.
    constexpr double limit = 9223372036854775808.0; // 2^63
    // Everything outside the range gives the same smallest integer, positive infinity included;
    // the result is not clamped to the nearer end. A caller cannot tell this mark from a true
    // -2^63, which the row "-2^63 is in range" shows.
    QTest::addRow("nan") << std::numeric_limits<double>::quiet_NaN() << int64Min;
    QTest::addRow("infinity") << std::numeric_limits<double>::infinity() << int64Min;
    QTest::addRow("minus infinity") << -std::numeric_limits<double>::infinity() << int64Min;
    QTest::addRow("2^63") << limit << int64Min;
    QTest::addRow("below -2^63") << -limit * 2 << int64Min;
    QTest::addRow("-2^63 is in range") << -limit << int64Min;
    // Doubles just below 2^63 lie 1024 apart, so the nearest one in range is 9223372036854775808 -
    // 1024 = 9223372036854774784. The last row mirrors this at the negative end.
    QTest::addRow("largest double in range")
            << std::nextafter(limit, 0.0) << qint64(9223372036854774784LL);
    QTest::addRow("near -2^63") << std::nextafter(-limit, 0.0) << qint64(-9223372036854774784LL);
}

void tst_TypedValue::doubleToIntegerOutOfRange()
{
    QFETCH(double, value);
    QFETCH(qint64, integer);

    const TypedValue typed = TypedValue::fromDouble(value);
    QCOMPARE(typed.toInteger(), integer);
    QCOMPARE(typed.toEnumIndex(), integer);

    // An assignment to an integer must follow the same rule as toInteger(). The target starts as
    // 7, a number no row expects, so an assignment that did nothing would fail.
    TypedValue target = TypedValue::fromInteger(7);
    target.assignConverted(typed);
    QCOMPARE(target, TypedValue::fromInteger(integer));
}

void tst_TypedValue::toListAndToEntity()
{
    // Reading as a list accepts any type: void gives no elements, a list gives its own, and a
    // single value such as 5 becomes a list of one.
    QVERIFY(TypedValue().toList().empty());
    QCOMPARE(sampleList().toList(), std::get<std::vector<TypedValue>>(sampleList().payload));
    const auto single = TypedValue::fromInteger(5).toList();
    QCOMPARE(single.size(), size_t(1));
    QCOMPARE(single[0], TypedValue::fromInteger(5));

    QCOMPARE(TypedValue::fromZoneUid(uid1).toEntity(), EntityRef(EntityKind::Zone, uid1));
    // The text that toString writes reads back with its uid and no kind.
    QCOMPARE(TypedValue::fromString(TypedValue::fromZoneUid(uid1).toString()).toEntity(),
             EntityRef(EntityKind::Unknown, uid1));
    // The braces around a uid are optional in text. Text that is no uid, empty text and an integer
    // all give a null uid with the kind Unknown instead of an error.
    QCOMPARE(TypedValue::fromString(uid1.toString(QUuid::WithoutBraces)).toEntity(),
             EntityRef(EntityKind::Unknown, uid1));
    QCOMPARE(TypedValue::fromString(u"zone"_s).toEntity(), EntityRef(EntityKind::Unknown, QUuid()));
    QCOMPARE(TypedValue::fromString(QString()).toEntity(), EntityRef(EntityKind::Unknown, QUuid()));
    QCOMPARE(TypedValue::fromInteger(1).toEntity(), EntityRef(EntityKind::Unknown, QUuid()));
}

void tst_TypedValue::assignConverted_data()
{
    QTest::addColumn<TypedValue>("target");
    QTest::addColumn<TypedValue>("given");
    QTest::addColumn<TypedValue>("expected");

    // A void target has no type to keep, so it takes the given value together with its type. The
    // targets in the other rows keep their type and take only the converted content.
    QTest::addRow("void takes the given value")
            << TypedValue() << TypedValue::fromZoneUid(uid1) << TypedValue::fromZoneUid(uid1);
    QTest::addRow("void takes a list") << TypedValue() << sampleList() << sampleList();
    QTest::addRow("integer from double")
            << TypedValue::fromInteger(0) << TypedValue::fromDouble(7.9)
            << TypedValue::fromInteger(7);
    QTest::addRow("string from integer")
            << TypedValue::fromString(u"x"_s) << TypedValue::fromInteger(5)
            << TypedValue::fromString(u"5"_s);
    // A failed conversion still overwrites: "12abc" turns the 9 into 0 and does not leave the old
    // number standing.
    QTest::addRow("integer from bad text")
            << TypedValue::fromInteger(9) << TypedValue::fromString(u"12abc"_s)
            << TypedValue::fromInteger(0);
    QTest::addRow("enum from integer")
            << TypedValue::fromEnum(EnumValue(0)) << TypedValue::fromInteger(3)
            << TypedValue::fromEnum(EnumValue(3));
    QTest::addRow("enum from enum")
            << TypedValue::fromEnum(EnumValue(0)) << TypedValue::fromEnum(EnumValue(2))
            << TypedValue::fromEnum(EnumValue(2));
    // The bool conversion carries over here, so assigning the text "false" sets the target to
    // true.
    QTest::addRow("bool from text")
            << TypedValue::fromBool(false) << TypedValue::fromString(u"false"_s)
            << TypedValue::fromBool(true);
    QTest::addRow("list from scalar") << TypedValue::fromList({}) << TypedValue::fromDouble(1.5)
                                      << TypedValue::fromList({TypedValue::fromDouble(1.5)});
    // Void counts as a value to convert, not as "no change": it empties a list and sets a double
    // from 3.0 to 0.0.
    QTest::addRow("list from void") << sampleList() << TypedValue() << TypedValue::fromList({});
    QTest::addRow("double from void")
            << TypedValue::fromDouble(3.0) << TypedValue() << TypedValue::fromDouble(0.0);
}

void tst_TypedValue::assignConverted()
{
    QFETCH(TypedValue, target);
    QFETCH(TypedValue, given);
    QFETCH(TypedValue, expected);

    target.assignConverted(given);
    QCOMPARE(target, expected);
}

void tst_TypedValue::assignConvertedEntity_data()
{
    QTest::addColumn<TypedValue>("target");
    QTest::addColumn<TypedValue>("given");
    QTest::addColumn<TypedValue>("expected");

    // The makers named after a kind cannot build a reference of unknown kind, so it is put
    // together from an EntityRef.
    const auto unknown = [](const QUuid &uid) {
        return TypedValue::fromEntity(EntityRef(EntityKind::Unknown, uid));
    };
    // A zone does not accept a device: kind and uid both stay as they were. Unlike the failed
    // conversions of other types, this mismatch leaves the target untouched.
    QTest::addRow("other specific kind is refused")
            << TypedValue::fromZoneUid(uid1) << TypedValue::fromDeviceUid(uid2)
            << TypedValue::fromZoneUid(uid1);
    QTest::addRow("unknown kind takes the uid")
            << TypedValue::fromZoneUid(uid1) << unknown(uid2) << TypedValue::fromZoneUid(uid2);
    QTest::addRow("same kind") << TypedValue::fromZoneUid(uid1) << TypedValue::fromZoneUid(uid2)
                               << TypedValue::fromZoneUid(uid2);
    // The kind Unknown in the target plays the part that void plays for types: it takes on the
    // kind that comes with the given reference.
    QTest::addRow("unknown target takes the reference")
            << unknown(uid1) << TypedValue::fromDeviceUid(uid2) << TypedValue::fromDeviceUid(uid2);
    // Text brings a uid but no kind, so the target keeps its own kind, here Button, and takes the
    // new uid.
    QTest::addRow("uid text") << TypedValue::fromButtonUid(uid1)
                              << TypedValue::fromString(uid2.toString())
                              << TypedValue::fromButtonUid(uid2);
    // The plain form of an entity is only its uid text. The kind is not in it and comes back
    // solely because the target already is a Part.
    QTest::addRow("plain form of an entity")
            << TypedValue::fromPartUid(QUuid())
            << TypedValue::fromPlainVariant(TypedValue::fromPartUid(uid1).toPlainVariant())
            << TypedValue::fromPartUid(uid1);
    // An integer reads as a reference of unknown kind with a null uid. Unknown is not refused, so
    // the null uid replaces the old one.
    QTest::addRow("integer clears the uid")
            << TypedValue::fromZoneUid(uid1) << TypedValue::fromInteger(4)
            << TypedValue::fromZoneUid(QUuid());
}

void tst_TypedValue::assignConvertedEntity()
{
    QFETCH(TypedValue, target);
    QFETCH(TypedValue, given);
    QFETCH(TypedValue, expected);

    target.assignConverted(given);
    QCOMPARE(target, expected);
}

void tst_TypedValue::assignConvertedFromOwnElement()
{
    TypedValue value = TypedValue::fromList({sampleList(), TypedValue::fromInteger(2)});
    // The given value lives inside the list that the assignment replaces. assignConverted must get
    // hold of its content before it lets go of the old payload, or it would read an element that
    // is already destroyed.
    value.assignConverted(std::get<std::vector<TypedValue>>(value.payload)[0]);
    QCOMPARE(value, sampleList());

    // Assigning a value to itself must leave it whole; clearing the target before reading the
    // given value would empty both.
    TypedValue self = sampleList();
    self.assignConverted(self);
    QCOMPARE(self, sampleList());
}

void tst_TypedValue::displayString()
{
    // These are the source texts, shown while no translator is installed. They differ from
    // toString(), which writes "True" and an empty text for void.
    QCOMPARE(TypedValue().toDisplayString(), u"Не задано"_s);
    QCOMPARE(TypedValue::fromBool(true).toDisplayString(), u"Да"_s);
    QCOMPARE(TypedValue::fromBool(false).toDisplayString(), u"Нет"_s);
    QCOMPARE(TypedValue::fromDouble(54.694248).toDisplayString(), u"54.6942"_s);
    QCOMPARE(TypedValue::fromString(u"текст"_s).toDisplayString(), u"текст"_s);
    // For the reader an entity shows only its uid, without the kind that toString() adds after the
    // colon.
    QCOMPARE(TypedValue::fromZoneUid(uid1).toDisplayString(), uid1.toString());
    QCOMPARE(TypedValue::fromEnum(EnumValue(5)).toDisplayString(), u"5"_s);
    QCOMPARE(TypedValue::fromEnum(EnumValue(-1)).toDisplayString(), u"-1"_s);
    // Elements are written by the display rules too, so a void inside a list is spelt out instead
    // of leaving a gap.
    QCOMPARE(TypedValue::fromList({TypedValue(), TypedValue::fromBool(true)}).toDisplayString(),
             u"[Не задано, Да]"_s);
}

void tst_TypedValue::displayStringWithLimitsAndNames_data()
{
    QTest::addColumn<TypedValue>("value");
    QTest::addColumn<Model::ValueLimits>("limits");
    QTest::addColumn<bool>("withNames");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("text");

    // Three items, so the indexes 0 to 2 have a text. Outside them, as with 5 or -1, the index
    // itself is shown as a number, so a bad index stays visible and is not an error.
    const auto items = Model::ValueLimits::fromEnumLimits({u"Выкл"_s, u"Вкл"_s, u"Авто"_s});
    const Model::ValueLimits none(TypedValue::Void);
    const QString noFallback; // a null text stands for no fallback in this table
    QTest::addRow("enum item") << TypedValue::fromEnum(EnumValue(2)) << items << false << noFallback
                               << u"Авто"_s;
    QTest::addRow("enum index past the items")
            << TypedValue::fromEnum(EnumValue(5)) << items << false << noFallback << u"5"_s;
    QTest::addRow("negative enum index")
            << TypedValue::fromEnum(EnumValue(-1)) << items << false << noFallback << u"-1"_s;
    QTest::addRow("enum without items")
            << TypedValue::fromEnum(EnumValue(0)) << none << false << noFallback << u"0"_s;
    // Limits made for another type carry no item texts, so an enum shown with them falls back to
    // its index just as it does without limits.
    QTest::addRow("integer limits carry no items")
            << TypedValue::fromEnum(EnumValue(1)) << Model::ValueLimits::fromIntegerLimits(0, 9)
            << false << noFallback << u"1"_s;
    // For an entity the name comes first, then the fallback, then the uid text. uid1 has a name,
    // so the dash given as fallback is not used; the next two rows go down the other steps with
    // uid2, which has none.
    QTest::addRow("named entity") << TypedValue::fromZoneUid(uid1) << none << true << u"—"_s
                                  << u"Цех 1"_s;
    QTest::addRow("unnamed entity with fallback")
            << TypedValue::fromZoneUid(uid2) << none << true << u"—"_s << u"—"_s;
    QTest::addRow("unnamed entity")
            << TypedValue::fromZoneUid(uid2) << none << true << noFallback << uid2.toString();
    QTest::addRow("no names table")
            << TypedValue::fromZoneUid(uid1) << none << false << noFallback << uid1.toString();
    QTest::addRow("empty fallback is a fallback")
            << TypedValue::fromZoneUid(uid2) << none << false << u""_s << QString();
    // The fallback applies only to the value as a whole. Inside the list, uid2 has no name and
    // shows its uid, not the dash, while the enum and uid1 still find their texts in the limits
    // and the names.
    QTest::addRow("list elements share limits and names, not the fallback")
            << TypedValue::fromList({TypedValue::fromEnum(EnumValue(1)),
                                     TypedValue::fromZoneUid(uid1), TypedValue::fromZoneUid(uid2)})
            << items << true << u"—"_s << u"[Вкл, Цех 1, %1]"_s.arg(uid2.toString());
}

void tst_TypedValue::displayStringWithLimitsAndNames()
{
    QFETCH(TypedValue, value);
    QFETCH(Model::ValueLimits, limits);
    QFETCH(bool, withNames);
    QFETCH(QString, fallback);
    QFETCH(QString, text);

    // Only uid1 is in the table, which is what makes uid2 the unnamed entity of the rows.
    const QHash<QUuid, QString> names{{uid1, u"Цех 1"_s}};
    // Null and empty differ here: a null text passes no fallback at all, while a text that is
    // empty but not null is passed on as a fallback to show.
    const std::optional<QString> given
            = fallback.isNull() ? std::nullopt : std::optional<QString>(fallback);
    QCOMPARE(value.toDisplayString(limits, withNames ? &names : nullptr, given), text);
}

void tst_TypedValue::displayStringTranslated()
{
    QTranslator translator;
    // The catalogue is read from the program's resources, so it must be built into this test.
    // QVERIFY leaves the method on failure, and the English texts are not compared without it.
    QVERIFY(translator.load(u":/i18n/tarvik_model_en.qm"_s));
    QVERIFY(QCoreApplication::installTranslator(&translator));

    QCOMPARE(TypedValue().toDisplayString(), u"Void"_s);
    QCOMPARE(TypedValue::fromBool(true).toDisplayString(), u"Yes"_s);
    QCOMPARE(TypedValue::fromBool(false).toDisplayString(), u"No"_s);

    // The Russian text must return at once after the removal, which shows that the texts are
    // looked up on each call and not kept from the first one.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(TypedValue().toDisplayString(), u"Не задано"_s);
}

void tst_TypedValue::taggedForm_data()
{
    QTest::addColumn<TypedValue>("value");
    QTest::addColumn<QByteArray>("json");

    QTest::addRow("integer") << TypedValue::fromInteger(1000)
                             << R"({"type": "integer", "value": 1000})"_ba;
    // The largest qint64 has to pass through JSON digit for digit. Carried as a double it would
    // round up to 2^63 and no longer fit.
    QTest::addRow("large integer") << TypedValue::fromInteger(int64Max)
                                   << R"({"type": "integer", "value": 9223372036854775807})"_ba;
    QTest::addRow("double") << TypedValue::fromDouble(2.5)
                            << R"({"type": "double", "value": 2.5})"_ba;
    QTest::addRow("bool") << TypedValue::fromBool(true) << R"({"type": "bool", "value": true})"_ba;
    QTest::addRow("string") << TypedValue::fromString(u"Зал"_s)
                            << R"({"type": "string", "value": "Зал"})"_ba;
    // An enum writes its index inside a map of its own, unlike the integer, whose value is the
    // bare number.
    QTest::addRow("enum") << TypedValue::fromEnum(EnumValue(0))
                          << R"({"type": "enum", "value": {"index": 0}})"_ba;
    QTest::addRow("entity") << TypedValue::fromIndicatorUid(QUuid())
                            << R"({"type": "entity", "value": {"type": "indicator",
                                  "uid": "{00000000-0000-0000-0000-000000000000}"}})"_ba;
    // A void element is written as null and keeps its place, so the elements after it do not move
    // up when the list is read back.
    QTest::addRow("list with void element")
            << TypedValue::fromList({TypedValue::fromInteger(1), TypedValue(),
                                     TypedValue::fromList({TypedValue::fromBool(false)})})
            << R"({"type": "list", "value": [{"type": "integer", "value": 1}, null,
                  {"type": "list", "value": [{"type": "bool", "value": false}]}]})"_ba;
}

void tst_TypedValue::taggedForm()
{
    QFETCH(TypedValue, value);
    QFETCH(QByteArray, json);

    QJsonParseError error;
    const QVariant expected = QJsonDocument::fromJson(json, &error).toVariant();
    // A slip in a row's JSON would otherwise give an invalid variant and show up below as a
    // misleading difference.
    QCOMPARE(error.error, QJsonParseError::NoError);

    const QVariant written = value.toVariant();
    // Both sides are compared as JSON documents, so key order, spacing and the exact number type
    // inside the variants do not count.
    QCOMPARE(QJsonDocument::fromVariant(written), QJsonDocument::fromVariant(expected));
    QCOMPARE(TypedValue::fromVariant(written), value);
    // The parsed JSON is read as well as the written variant, since the two can hold the same
    // number in different QVariant types.
    QCOMPARE(TypedValue::fromVariant(expected), value);
}

void tst_TypedValue::taggedFormReading_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<TypedValue>("expected");

    // An invalid value leaves the "value" key out altogether. That is how the rows "without value"
    // are made, from calls that pass only the type.
    const auto map = [](const QString &type, const QVariant &value = {}) {
        QVariantMap result{{u"type"_s, type}};
        if (value.isValid())
            result.insert(u"value"_s, value);
        return QVariant(result);
    };
    // Input that names no known type reads as void without an error, even when a value stands
    // beside it. Type names must match in case here as well.
    QTest::addRow("invalid") << QVariant() << TypedValue();
    QTest::addRow("not a map") << QVariant(u"integer"_s) << TypedValue();
    QTest::addRow("no type") << QVariant(QVariantMap{{u"value"_s, 5}}) << TypedValue();
    QTest::addRow("void type") << map(u"void"_s, 5) << TypedValue();
    QTest::addRow("type in another case") << map(u"Integer"_s, 5) << TypedValue();
    // With a known type but no value the type is kept and the content is empty or zero, so a
    // missing value never turns the result into void.
    QTest::addRow("integer without value") << map(u"integer"_s) << TypedValue::fromInteger(0);
    QTest::addRow("double without value") << map(u"double"_s) << TypedValue::fromDouble(0.0);
    QTest::addRow("bool without value") << map(u"bool"_s) << TypedValue::fromBool(false);
    QTest::addRow("string without value") << map(u"string"_s) << TypedValue::fromString(QString());
    QTest::addRow("list without value") << map(u"list"_s) << TypedValue::fromList({});
    // Without a kind in the input the entity becomes a Device, the same fallback as for a kind
    // that cannot be matched, and not Unknown.
    QTest::addRow("entity without value")
            << map(u"entity"_s) << TypedValue::fromEntity(EntityRef(EntityKind::Device, QUuid()));
    QTest::addRow("enum without value") << map(u"enum"_s) << TypedValue::fromEnum(EnumValue(0));
    QTest::addRow("integer from text") << map(u"integer"_s, u"17"_s) << TypedValue::fromInteger(17);
    QTest::addRow("integer from double") << map(u"integer"_s, 2.0) << TypedValue::fromInteger(2);
    // Reading clamps to the nearer end: 1e30 gives the largest integer and -1e30 the smallest.
    // This differs from toInteger(), which answers the smallest for both.
    QTest::addRow("integer beyond range")
            << map(u"integer"_s, 1e30) << TypedValue::fromInteger(int64Max);
    QTest::addRow("integer below range")
            << map(u"integer"_s, -1e30) << TypedValue::fromInteger(int64Min);
    // A NaN has no nearer end and reads as 0, where toInteger() would give the smallest integer.
    QTest::addRow("integer from nan") << map(u"integer"_s, std::numeric_limits<double>::quiet_NaN())
                                      << TypedValue::fromInteger(0);
    // The largest unsigned number, 2^64 - 1, must be clamped; a plain cast to a signed type would
    // turn it into -1.
    QTest::addRow("integer from huge unsigned")
            << map(u"integer"_s, QVariant::fromValue(std::numeric_limits<qulonglong>::max()))
            << TypedValue::fromInteger(int64Max);
    QTest::addRow("enum index beyond range")
            << map(u"enum"_s, QVariantMap{{u"index"_s, std::numeric_limits<double>::infinity()}})
            << TypedValue::fromEnum(EnumValue(int64Max));
    QTest::addRow("entity uid without braces")
            << map(u"entity"_s, QVariantMap{{u"type"_s, u"button"_s},
                                            {u"uid"_s, uid1.toString(QUuid::WithoutBraces)}})
            << TypedValue::fromButtonUid(uid1);
    // "Zone" in the wrong case loses only the kind: the result is a Device, but the uid is still
    // read.
    QTest::addRow("entity of unmatched kind")
            << map(u"entity"_s, QVariantMap{{u"type"_s, u"Zone"_s}, {u"uid"_s, uid1.toString()}})
            << TypedValue::fromDeviceUid(uid1);
    // The bare 5 is no tagged value and becomes void in its place. The list is not rejected, and
    // the second element keeps its position.
    QTest::addRow("list element not a map")
            << map(u"list"_s, QVariantList{5, map(u"integer"_s, 5)})
            << TypedValue::fromList({TypedValue(), TypedValue::fromInteger(5)});
    QTest::addRow("extra keys ignored")
            << QVariant(QVariantMap{{u"type"_s, u"bool"_s}, {u"value"_s, true}, {u"x"_s, 1}})
            << TypedValue::fromBool(true);
}

void tst_TypedValue::taggedFormReading()
{
    QFETCH(QVariant, input);
    QFETCH(TypedValue, expected);

    QCOMPARE(TypedValue::fromVariant(input), expected);
}

void tst_TypedValue::json()
{
    // Void has no JSON: the text is empty and the variant invalid, so a caller has to expect
    // nothing at all and not a "void" tag.
    QVERIFY(TypedValue().toJson().isEmpty());
    QVERIFY(!TypedValue().toVariant().isValid());

    // A list with an entity, an enum and a double covers both nested maps and a fraction. -0.5 has
    // an exact binary form, so the strict comparison after reading is sound.
    const TypedValue value = TypedValue::fromList({TypedValue::fromZoneUid(uid1),
                                                   TypedValue::fromEnum(EnumValue(2)),
                                                   TypedValue::fromDouble(-0.5)});
    const QByteArray text = value.toJson();
    QVERIFY(text.contains('\n')); // indented
    QCOMPARE(TypedValue::fromVariant(QJsonDocument::fromJson(text).toVariant()), value);
}

// Here the type is guessed from the type of the QVariant. No row yields an enum, because its plain
// form is a bare integer and it would not pass the read-back check in plainForm().
void tst_TypedValue::plainForm_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<TypedValue>("expected");

    QTest::addRow("int") << QVariant(5) << TypedValue::fromInteger(5);
    QTest::addRow("qlonglong") << QVariant(qlonglong(-7)) << TypedValue::fromInteger(-7);
    // 4000000000 is too large for a 32-bit signed integer, so a conversion over int would spoil
    // it. The next row goes beyond 64 bits signed and is clamped.
    QTest::addRow("uint") << QVariant(4000000000u) << TypedValue::fromInteger(4000000000LL);
    QTest::addRow("qulonglong above range")
            << QVariant::fromValue(std::numeric_limits<qulonglong>::max())
            << TypedValue::fromInteger(int64Max);
    QTest::addRow("bool") << QVariant(true) << TypedValue::fromBool(true);
    QTest::addRow("float") << QVariant(1.5f) << TypedValue::fromDouble(1.5);
    QTest::addRow("double") << QVariant(2.25) << TypedValue::fromDouble(2.25);
    QTest::addRow("string") << QVariant(u"x"_s) << TypedValue::fromString(u"x"_s);
    QTest::addRow("char") << QVariant(QChar(u'ж')) << TypedValue::fromString(u"ж"_s);
    QTest::addRow("list") << QVariant(QVariantList{1, u"a"_s, true}) << sampleList();
    // A bare uid says nothing about what it belongs to, so the kind is Unknown, not the Device
    // that tagged input falls back to.
    QTest::addRow("uuid") << QVariant(uid1)
                          << TypedValue::fromEntity(EntityRef(EntityKind::Unknown, uid1));
    // A map is taken for the tagged form, so a plain reader accepts both forms; a map without a
    // type gives void.
    QTest::addRow("tagged map") << TypedValue::fromZoneUid(uid1).toVariant()
                                << TypedValue::fromZoneUid(uid1);
    QTest::addRow("map without type") << QVariant(QVariantMap{{u"value"_s, 1}}) << TypedValue();
    QTest::addRow("invalid") << QVariant() << TypedValue();
    // Types outside the accepted ones give void even where QVariant itself could convert them: a
    // string list is not taken as a list, nor the bytes "1" as text or a number.
    QTest::addRow("string list") << QVariant(QStringList{u"a"_s}) << TypedValue();
    QTest::addRow("bytes") << QVariant(QByteArray("1")) << TypedValue();
    QTest::addRow("date") << QVariant(QDate(2024, 1, 2)) << TypedValue();
}

void tst_TypedValue::plainForm()
{
    QFETCH(QVariant, input);
    QFETCH(TypedValue, expected);

    const TypedValue value = TypedValue::fromPlainVariant(input);
    QCOMPARE(value, expected);
    // Entities come back as their uid text, so only the other types read back whole.
    if (value.type != TypedValue::Entity)
        QCOMPARE(TypedValue::fromPlainVariant(value.toPlainVariant()), value);
}

void tst_TypedValue::plainFormWritesUntyped()
{
    QVERIFY(!TypedValue().toPlainVariant().isValid());
    // The exact meta type is compared because QVariant treats numbers of different integer types
    // as equal, so comparing values would not notice an int.
    QCOMPARE(TypedValue::fromInteger(3).toPlainVariant().metaType(),
             QMetaType::fromType<qlonglong>());
    QCOMPARE(TypedValue::fromEnum(EnumValue(3)).toPlainVariant(), QVariant(qlonglong(3)));

    const QVariant entity = TypedValue::fromZoneUid(uid1).toPlainVariant();
    QCOMPARE(entity.metaType(), QMetaType::fromType<QString>());
    QCOMPARE(entity.toString(), uid1.toString());
    // Without a target to supply the type, the uid text reads as an ordinary string. The enum
    // below likewise returns as the integer 3.
    QCOMPARE(TypedValue::fromPlainVariant(entity), TypedValue::fromString(uid1.toString()));
    QCOMPARE(TypedValue::fromPlainVariant(TypedValue::fromEnum(EnumValue(3)).toPlainVariant()),
             TypedValue::fromInteger(3));
}

void tst_TypedValue::plainFormFromScript()
{
    // The engine is declared before the script values so that it is destroyed after them; they
    // belong to it.
    QJSEngine engine;
    const QJSValue list = engine.evaluate(u"[1, 'a', true, 2.5, [7]]"_s);
    QVERIFY(!list.isError());
    // The variant holds a QJSValue and not a QVariantList, so it has to be unpacked first. Script
    // numbers have one type, yet the whole number 1 is expected as an integer and 2.5 as a double,
    // also inside the nested list.
    const TypedValue value = TypedValue::fromPlainVariant(QVariant::fromValue(list));
    QCOMPARE(value,
             TypedValue::fromList({TypedValue::fromInteger(1), TypedValue::fromString(u"a"_s),
                                   TypedValue::fromBool(true), TypedValue::fromDouble(2.5),
                                   TypedValue::fromList({TypedValue::fromInteger(7)})}));

    // The parentheses make the script read the braces as an object; without them they would open a
    // block of statements.
    const QJSValue tagged = engine.evaluate(u"({type: 'enum', value: {index: 4}})"_s);
    QCOMPARE(TypedValue::fromPlainVariant(QVariant::fromValue(tagged)),
             TypedValue::fromEnum(EnumValue(4)));
    QCOMPARE(TypedValue::fromPlainVariant(QVariant::fromValue(engine.evaluate(u"undefined"_s))),
             TypedValue());
}

TARVIK_TEST_MAIN(tst_TypedValue)
#include "tst_typedvalue.moc"
