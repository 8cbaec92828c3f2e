/*
 * Checks how ValueLimits, a value type paired with the limits for that type, is built, read back,
 * reset to defaults and narrowed by a second set of limits. Most tests are table-driven: a slot
 * ending in _data fills rows, and Qt Test runs the slot of the same name once per row, passing the
 * values through QFETCH. The toString overload in front of the test class turns a mismatch into
 * readable text when QCOMPARE fails. The rows for lists, default limits and intersections build on
 * one rule: a list stores its element type and the element's limits, and fromElementLimits turns
 * them back into a ValueLimits.
 */
#include "model/valuelimits.h"

#include "tarviktest.h"

using namespace Model;
using namespace Qt::StringLiterals;

namespace Model {

// Readable failure messages for limits comparisons.
char *toString(const ValueLimits &limits)
{
    // Type and hint come first because they exist even when the variant holds no limits. For
    // InputHint::None nothing follows "hint=", as that hint has an empty name.
    QString text = TypedValue::typeToString(limits.type) + u" hint="_s
                   + ValueLimits::inputHintToString(limits.inputHint);
    // std::visit calls the generic lambda with the alternative the variant currently holds, so the
    // text follows the stored limits and not the type field. The two can be told apart in a
    // failure message.
    std::visit(
            [&text](const auto &held) {
                using Held = std::decay_t<decltype(held)>;
                // The branches must be if constexpr: the alternatives have different members, and
                // a plain if would have to compile held.min for a type that lacks it.
                if constexpr (std::is_same_v<Held, std::monostate>) {
                    text += u" no limits"_s;
                } else if constexpr (std::is_same_v<
                                             Held,
                                             IntegerLimits> || std::is_same_v<Held, DoubleLimits>) {
                    // Doubles are formatted with QString's default of six significant digits, so
                    // two limits that differ further down print alike although the comparison
                    // failed.
                    text += u" [%1, %2]"_s.arg(held.min).arg(held.max);
                } else if constexpr (std::is_same_v<Held, StringLimits>) {
                    // The regex is inserted last on purpose. Each arg() call replaces the lowest
                    // numbered marker left in the text, so a regex containing something like %1
                    // would disturb later substitutions if it came earlier.
                    text += u" length [%1, %2] regex '%3'"_s.arg(held.minLength)
                                    .arg(held.maxLength)
                                    .arg(held.regex);
                } else if constexpr (std::is_same_v<Held, EntityLimits>) {
                    // Kind and filter go through one arg() call, which fills %1 and %2 in a single
                    // pass. The following call then finds %3 as the lowest marker.
                    text += u" kind %1 filter (%2) required %3"_s
                                    .arg(EntityRef::kindToString(held.entityType),
                                         held.filter.join(u','))
                                    .arg(held.required);
                } else if constexpr (std::is_same_v<Held, EnumLimits>) {
                    text += u" items (%1)"_s.arg(held.items.join(u','));
                } else {
                    // What remains is ListLimits. A new alternative in the variant would also land
                    // in this branch and has to get its own one above.
                    const ValueLimits element = ValueLimits::fromElementLimits(held);
                    // The element is printed by calling toString again, and its text goes in last
                    // for the same reason as the regex. The call returns an array that the caller
                    // owns, so unique_ptr<char[]> releases it once fromUtf8 has copied the
                    // characters.
                    text += u" list of %1 count [%2, %3] element {%4}"_s
                                    .arg(TypedValue::typeToString(held.listType))
                                    .arg(held.minLength)
                                    .arg(held.maxLength)
                                    .arg(QString::fromUtf8(
                                            std::unique_ptr<char[]>(toString(element)).get()));
                }
            },
            limits.limits);
    // Qt Test releases the returned text with delete[], so it must be a heap copy such as qstrdup
    // makes. The QByteArray behind constData() is gone when the statement ends.
    return qstrdup(text.toUtf8().constData());
}

} // namespace Model

// Qt Test finds the tests through the meta-object and runs the private slots in the order of
// declaration. The class has no members, so no test depends on what another one left behind.
class tst_ValueLimits : public QObject
{
    Q_OBJECT

private slots:
    // The link between a data slot and its test is the name alone. Renaming one without the other
    // leaves the test without its rows.
    void constructorsKeepFittingLimits_data();
    void constructorsKeepFittingLimits();
    void accessorsFallBackToDefaults();
    void listElementRule_data();
    void listElementRule();
    void inputHintNames_data();
    void inputHintNames();
    void setDefaultLimits_data();
    void setDefaultLimits();
    void fromElementLimits_data();
    void fromElementLimits();
    void intersect_data();
    void intersect();
    void intersectKeepsInputHint();
};

void tst_ValueLimits::constructorsKeepFittingLimits_data()
{
    QTest::addColumn<ValueLimits>("limits");
    // Column types must match the streamed values exactly. The type travels as int here, which is
    // why the rows and the later comparison cast it.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasLimits");

    // Naming a type does not give it limits: hasLimits() stays false until limits of that kind are
    // stored.
    QTest::addRow("from type") << ValueLimits(TypedValue::Integer) << int(TypedValue::Integer)
                               << false;
    QTest::addRow("default") << ValueLimits() << int(TypedValue::Void) << false;
    QTest::addRow("integer") << ValueLimits::fromIntegerLimits(1, 2) << int(TypedValue::Integer)
                             << true;
    QTest::addRow("double") << ValueLimits::fromDoubleLimits(0.5, 2) << int(TypedValue::Double)
                            << true;
    QTest::addRow("entity") << ValueLimits::fromEntityLimits(EntityKind::Zone, {}, true)
                            << int(TypedValue::Entity) << true;
    QTest::addRow("string") << ValueLimits::fromStringLimits(0, 5, u"a+"_s)
                            << int(TypedValue::String) << true;
    QTest::addRow("enum") << ValueLimits::fromEnumLimits({u"a"_s}) << int(TypedValue::Enum) << true;
    // A list of Bool still has limits, because the element count range counts even if the elements
    // have none.
    QTest::addRow("list") << ValueLimits::fromListLimits(TypedValue::Bool, 0, 3)
                          << int(TypedValue::List) << true;
}

void tst_ValueLimits::constructorsKeepFittingLimits()
{
    QFETCH(ValueLimits, limits);
    QFETCH(int, type);
    QFETCH(bool, hasLimits);

    QCOMPARE(int(limits.type), type);
    QCOMPARE(limits.inputHint, InputHint::None);
    QCOMPARE(limits.hasLimits(), hasLimits);
}

void tst_ValueLimits::accessorsFallBackToDefaults()
{
    // Limits of another kind than asked for give that kind's defaults.
    const ValueLimits text = ValueLimits::fromStringLimits(3, 4, u"x"_s);
    // The integer default is plus or minus 2^53 - 1, which is narrower than the full qint64 range.
    // The double default below spans all finite values.
    QCOMPARE(text.integerLimits().min, -9007199254740991LL);
    QCOMPARE(text.integerLimits().max, 9007199254740991LL);
    QCOMPARE(text.doubleLimits().min, -1.7976931348623157e308);
    QCOMPARE(text.doubleLimits().max, 1.7976931348623157e308);
    QCOMPARE(text.entityLimits().entityType, EntityKind::Unknown);
    QVERIFY(text.entityLimits().filter.isEmpty());
    QCOMPARE(text.entityLimits().required, false);
    QCOMPARE(text.listLimits().listType, TypedValue::Void);
    QCOMPARE(text.listLimits().maxLength, 2147483647);
    QVERIFY(std::holds_alternative<std::monostate>(text.listLimits().elementLimits));
    QVERIFY(text.enumItems().isEmpty());
    // The accessor that matches the stored kind returns the stored values, here the minimum length
    // 3 and not the default 0.
    QCOMPARE(text.stringLimits().minLength, 3);
    QCOMPARE(text.stringLimits().regex, u"x"_s);

    // The right type without stored limits falls back as well, so callers can read the limits
    // without asking hasLimits() first.
    const ValueLimits none(TypedValue::String);
    QCOMPARE(none.stringLimits().minLength, 0);
    QCOMPARE(none.stringLimits().maxLength, 2147483647);
}

void tst_ValueLimits::listElementRule_data()
{
    QTest::addColumn<ValueLimits>("element");
    QTest::addColumn<int>("listType");
    QTest::addColumn<ValueLimits>("elementBack");

    QTest::addRow("integer kept") << ValueLimits::fromIntegerLimits(0, 5)
                                  << int(TypedValue::Integer)
                                  << ValueLimits::fromIntegerLimits(0, 5);
    QTest::addRow("double kept") << ValueLimits::fromDoubleLimits(0, 1) << int(TypedValue::Double)
                                 << ValueLimits::fromDoubleLimits(0, 1);
    QTest::addRow("entity kept") << ValueLimits::fromEntityLimits(EntityKind::Zone, {u"a"_s}, true)
                                 << int(TypedValue::Entity)
                                 << ValueLimits::fromEntityLimits(EntityKind::Zone, {u"a"_s}, true);
    QTest::addRow("string kept") << ValueLimits::fromStringLimits(1, 2, u"r"_s)
                                 << int(TypedValue::String)
                                 << ValueLimits::fromStringLimits(1, 2, u"r"_s);
    // A list remembers for enum elements just the type. Items a and b go in, and a bare Enum comes
    // back.
    QTest::addRow("enum items dropped") << ValueLimits::fromEnumLimits({u"a"_s, u"b"_s})
                                        << int(TypedValue::Enum) << ValueLimits(TypedValue::Enum);
    // Nested lists lose their limits in the same way: the inner count range 1 to 2 and its Integer
    // element type do not come back.
    QTest::addRow("nested list dropped") << ValueLimits::fromListLimits(TypedValue::Integer, 1, 2)
                                         << int(TypedValue::List) << ValueLimits(TypedValue::List);
    QTest::addRow("bool") << ValueLimits(TypedValue::Bool) << int(TypedValue::Bool)
                          << ValueLimits(TypedValue::Bool);
    // Integer elements without limits still describe their range: the defaults.
    QTest::addRow("integer without limits")
            << ValueLimits(TypedValue::Integer) << int(TypedValue::Integer)
            << ValueLimits(IntegerLimits());
}

void tst_ValueLimits::listElementRule()
{
    QFETCH(ValueLimits, element);
    QFETCH(int, listType);
    QFETCH(ValueLimits, elementBack);

    // The count range 2 to 7 differs from the limits in the rows, so a mix-up between element
    // limits and list length would show.
    const ValueLimits list = ValueLimits::fromListLimits(element, 2, 7);
    QCOMPARE(list.type, TypedValue::List);
    QCOMPARE(int(list.listLimits().listType), listType);
    QCOMPARE(list.listLimits().minLength, 2);
    QCOMPARE(list.listLimits().maxLength, 7);
    QCOMPARE(ValueLimits::fromElementLimits(list.listLimits()), elementBack);

    // Without a count range the list accepts 0 to 2147483647 elements. The last comparison shows
    // that this constructor stores the element limits just as fromListLimits does.
    const ListLimits unbounded(element);
    QCOMPARE(unbounded.minLength, 0);
    QCOMPARE(unbounded.maxLength, 2147483647);
    QCOMPARE(unbounded.elementLimits, list.listLimits().elementLimits);
}

void tst_ValueLimits::inputHintNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<InputHint>("hint");
    // This is the name written back for the hint. It differs from the text read when that text is
    // unknown: "colour" gives None, and None gives an empty string.
    QTest::addColumn<QString>("written");

    QTest::addRow("int_address") << u"int_address"_s << InputHint::IntAddress << u"int_address"_s;
    QTest::addRow("interval_ms") << u"interval_ms"_s << InputHint::IntervalMs << u"interval_ms"_s;
    QTest::addRow("serial_port") << u"serial_port"_s << InputHint::SerialPort << u"serial_port"_s;
    QTest::addRow("string_date") << u"string_date"_s << InputHint::StringDate << u"string_date"_s;
    QTest::addRow("string_time") << u"string_time"_s << InputHint::StringTime << u"string_time"_s;
    QTest::addRow("password") << u"password"_s << InputHint::Password << u"password"_s;
    // Matching is case-sensitive, so "Password" is unknown although "password" is a hint.
    QTest::addRow("capital P") << u"Password"_s << InputHint::None << QString();
    QTest::addRow("empty") << QString() << InputHint::None << QString();
    QTest::addRow("unknown") << u"colour"_s << InputHint::None << QString();
}

void tst_ValueLimits::inputHintNames()
{
    QFETCH(QString, text);
    QFETCH(InputHint, hint);
    QFETCH(QString, written);

    QCOMPARE(ValueLimits::inputHintFromString(text), hint);
    QCOMPARE(ValueLimits::inputHintToString(hint), written);
    // A number cast to InputHint must also give an empty name. QString comparison treats null and
    // empty as equal, so either result passes.
    QCOMPARE(ValueLimits::inputHintToString(InputHint(7)), QString());
}

void tst_ValueLimits::setDefaultLimits_data()
{
    QTest::addColumn<ValueLimits>("limits");
    QTest::addColumn<ValueLimits>("expected");

    // The reset widens the length from 2..3 to 0..2147483647 and clears the regex too.
    QTest::addRow("string with regex") << ValueLimits::fromStringLimits(2, 3, u"^a$"_s)
                                       << ValueLimits::fromStringLimits(0, 2147483647, QString());
    // A type without limits gains explicit default limits instead of staying bare.
    QTest::addRow("integer without limits")
            << ValueLimits(TypedValue::Integer) << ValueLimits(IntegerLimits());
    QTest::addRow("entity") << ValueLimits::fromEntityLimits(EntityKind::Zone, {u"a"_s}, true)
                            << ValueLimits(EntityLimits());
    QTest::addRow("enum") << ValueLimits::fromEnumLimits({u"a"_s}) << ValueLimits(EnumLimits());
    // Resetting a list also drops its element type: a list of integers becomes one whose element
    // type is Void.
    QTest::addRow("list") << ValueLimits::fromListLimits(ValueLimits::fromIntegerLimits(1, 2), 1, 2)
                          << ValueLimits(ListLimits());
    QTest::addRow("bool") << ValueLimits(TypedValue::Bool) << ValueLimits(TypedValue::Bool);
    QTest::addRow("void") << ValueLimits() << ValueLimits();
}

void tst_ValueLimits::setDefaultLimits()
{
    QFETCH(ValueLimits, limits);
    QFETCH(ValueLimits, expected);

    // The hint is set before the reset and is the same on both sides, since setDefaultLimits() is
    // expected to replace the limits and leave the hint alone.
    limits.setInputHint(InputHint::StringTime);
    expected.setInputHint(InputHint::StringTime);
    limits.setDefaultLimits();
    QCOMPARE(limits, expected);
}

void tst_ValueLimits::fromElementLimits_data()
{
    QTest::addColumn<ListLimits>("list");
    QTest::addColumn<ValueLimits>("expected");

    // Enum, Bool and Void elements come back as a bare type, whereas Double, String and Entity
    // come back with default limits filled in.
    QTest::addRow("enum without items")
            << ListLimits(TypedValue::Enum, 0, 1) << ValueLimits(TypedValue::Enum);
    QTest::addRow("double defaults")
            << ListLimits(TypedValue::Double, 0, 1) << ValueLimits(DoubleLimits());
    QTest::addRow("string defaults")
            << ListLimits(TypedValue::String, 0, 1) << ValueLimits(StringLimits());
    QTest::addRow("entity defaults")
            << ListLimits(TypedValue::Entity, 0, 1) << ValueLimits(EntityLimits());
    QTest::addRow("held integer") << ListLimits(ValueLimits::fromIntegerLimits(-1, 1), 0, 1)
                                  << ValueLimits::fromIntegerLimits(-1, 1);
    QTest::addRow("bool none") << ListLimits(TypedValue::Bool, 0, 1)
                               << ValueLimits(TypedValue::Bool);
    QTest::addRow("void none") << ListLimits() << ValueLimits();
}

void tst_ValueLimits::fromElementLimits()
{
    QFETCH(ListLimits, list);
    QFETCH(ValueLimits, expected);

    QCOMPARE(ValueLimits::fromElementLimits(list), expected);
}

void tst_ValueLimits::intersect_data()
{
    QTest::addColumn<ValueLimits>("a");
    QTest::addColumn<ValueLimits>("b");
    QTest::addColumn<ValueLimits>("expected");

    const auto integers = [](qint64 min, qint64 max) {
        return ValueLimits::fromIntegerLimits(min, max);
    };
    const auto intList = [](qint64 min, qint64 max, int count0, int count1) {
        return ValueLimits::fromListLimits(ValueLimits::fromIntegerLimits(min, max), count0,
                                           count1);
    };

    // The result takes the larger minimum and the smaller maximum: max(0, 50) = 50 and min(100,
    // 200) = 100.
    QTest::addRow("integer overlap") << integers(0, 100) << integers(50, 200) << integers(50, 100);
    // Ranges that do not meet give a minimum above the maximum, max(0, 200) = 200 and min(100,
    // 300) = 100. The bounds are neither swapped nor reset, so a caller can recognise the empty
    // range by this.
    QTest::addRow("integer disjoint")
            << integers(0, 100) << integers(200, 300) << integers(200, 100);
    QTest::addRow("integer this side unbounded")
            << ValueLimits(TypedValue::Integer) << integers(-5, 5) << integers(-5, 5);
    QTest::addRow("other without limits")
            << integers(0, 1) << ValueLimits(TypedValue::Integer) << integers(0, 1);
    QTest::addRow("double") << ValueLimits::fromDoubleLimits(-1.5, 1.5)
                            << ValueLimits::fromDoubleLimits(0, 10)
                            << ValueLimits::fromDoubleLimits(0, 1.5);
    // Void acts as "no type chosen yet" and takes over both the type and the limits of the other
    // side.
    QTest::addRow("void takes other")
            << ValueLimits() << ValueLimits::fromStringLimits(1, 9, u"^x"_s)
            << ValueLimits::fromStringLimits(1, 9, u"^x"_s);
    QTest::addRow("void takes bare type")
            << ValueLimits() << ValueLimits(TypedValue::Bool) << ValueLimits(TypedValue::Bool);
    // With two different real types, the left side stays as it was. The order of the operands
    // therefore matters.
    QTest::addRow("types differ") << ValueLimits::fromStringLimits(1, 9, u"^x"_s) << integers(0, 1)
                                  << ValueLimits::fromStringLimits(1, 9, u"^x"_s);
    // Lengths are narrowed to max(1, 2) = 2 and min(9, 20) = 9, but the regex comes from b, even
    // though it is empty there.
    QTest::addRow("string regex not kept") << ValueLimits::fromStringLimits(1, 9, u"^x"_s)
                                           << ValueLimits::fromStringLimits(2, 20, QString())
                                           << ValueLimits::fromStringLimits(2, 9, QString());
    QTest::addRow("string regex taken") << ValueLimits::fromStringLimits(0, 9, QString())
                                        << ValueLimits::fromStringLimits(0, 5, u"^y"_s)
                                        << ValueLimits::fromStringLimits(0, 5, u"^y"_s);
    // An Unknown kind on the left is filled in with the kind and filter of b.
    QTest::addRow("entity unknown kind")
            << ValueLimits::fromEntityLimits(EntityKind::Unknown, {}, true)
            << ValueLimits::fromEntityLimits(EntityKind::Device, {u"PollingLightSensor.qml"_s},
                                             true)
            << ValueLimits::fromEntityLimits(EntityKind::Device, {u"PollingLightSensor.qml"_s},
                                             false);
    // A known kind wins over b, and the filters are not merged: Zone with filter a stays, Device
    // with filter b is ignored.
    QTest::addRow("entity keeps own kind and filter")
            << ValueLimits::fromEntityLimits(EntityKind::Zone, {u"a"_s}, false)
            << ValueLimits::fromEntityLimits(EntityKind::Device, {u"b"_s}, true)
            << ValueLimits::fromEntityLimits(EntityKind::Zone, {u"a"_s}, false);
    // Enum items are not intersected as sets. Items a and b have nothing in common, yet the left
    // side keeps a.
    QTest::addRow("enum keeps own items")
            << ValueLimits::fromEnumLimits({u"a"_s}) << ValueLimits::fromEnumLimits({u"b"_s})
            << ValueLimits::fromEnumLimits({u"a"_s});
    QTest::addRow("enum takes items")
            << ValueLimits(TypedValue::Enum) << ValueLimits::fromEnumLimits({u"b"_s, u"c"_s})
            << ValueLimits::fromEnumLimits({u"b"_s, u"c"_s});
    // Element limits and count range are narrowed separately: elements to max(0, 3) = 3 and min(5,
    // 9) = 5, counts to max(0, 2) = 2 and min(10, 20) = 10.
    QTest::addRow("list of integers")
            << intList(0, 5, 0, 10) << intList(3, 9, 2, 20) << intList(3, 5, 2, 10);
    // Different element types leave the whole list untouched. The count stays 0..10 and is not
    // narrowed to 2..10.
    QTest::addRow("list of other element type")
            << intList(0, 5, 0, 10) << ValueLimits::fromListLimits(TypedValue::String, 2, 20)
            << intList(0, 5, 0, 10);
    // Void elements take the type and range 3..9 from b, while the counts are still intersected:
    // max(1, 2) = 2 and min(8, 20) = 8.
    QTest::addRow("list of void takes element type")
            << ValueLimits::fromListLimits(TypedValue::Void, 1, 8) << intList(3, 9, 2, 20)
            << intList(3, 9, 2, 8);
    QTest::addRow("list without limits on this side")
            << ValueLimits(TypedValue::List) << ValueLimits::fromListLimits(TypedValue::Bool, 1, 4)
            << ValueLimits::fromListLimits(TypedValue::Bool, 1, 4);
    QTest::addRow("bool") << ValueLimits(TypedValue::Bool) << ValueLimits(TypedValue::Bool)
                          << ValueLimits(TypedValue::Bool);
}

void tst_ValueLimits::intersect()
{
    QFETCH(ValueLimits, a);
    QFETCH(ValueLimits, b);
    QFETCH(ValueLimits, expected);

    // The static form has to be checked first, because intersect() below changes a in place. Both
    // forms must give the same result.
    QCOMPARE(ValueLimits::intersected(a, b), expected);
    // This copy serves to prove that intersect() leaves its argument unchanged.
    const ValueLimits before = b;
    a.intersect(b);
    QCOMPARE(a, expected);
    QCOMPARE(b, before);
}

void tst_ValueLimits::intersectKeepsInputHint()
{
    // A Void value takes over type and limits from the other side, which makes it the case where
    // the foreign hint could most easily slip in as well.
    ValueLimits own;
    own.setInputHint(InputHint::SerialPort);
    ValueLimits other = ValueLimits::fromStringLimits(0, 10, QString());
    other.setInputHint(InputHint::Password);

    own.intersect(other);
    QCOMPARE(own.type, TypedValue::String);
    QCOMPARE(own.inputHint, InputHint::SerialPort);
    QCOMPARE(own.stringLimits().maxLength, 10);

    // The same rule holds when both types match and the ranges are really intersected, here with
    // another side that has no hint of its own.
    ValueLimits integer = ValueLimits::fromIntegerLimits(0, 10);
    integer.setInputHint(InputHint::IntervalMs);
    integer.intersect(ValueLimits::fromIntegerLimits(5, 50));
    QCOMPARE(integer.inputHint, InputHint::IntervalMs);
}

// The .moc include has to follow the class, since the generated code needs its full definition. It
// is included here because a Q_OBJECT class is declared in a .cpp file.
TARVIK_TEST_MAIN(tst_ValueLimits)
#include "tst_valuelimits.moc"
