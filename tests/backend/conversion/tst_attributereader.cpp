// The reader of a client's change on its own: each form of value it takes and each class of
// value it refuses, why, and by which path; what a left-out attribute stands for in an
// addition and in a change; and every numeric bound of the kinds' tables, at the bound and one
// past it.
#include "conversion/attributereader.h"
#include "conversion/jsonapibacnetmapping.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapiimageitem.h"
#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapimodbusmapping.h"
#include "conversion/jsonapipoweron.h"
#include "conversion/jsonapisettings.h"
#include "conversion/jsonapiview3dbundle.h"
#include "conversion/jsonapizone.h"
#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/rs485portsettings.h"
#include "model/zone.h"

#include "tarviktest.h"

#include <QJsonDocument>

#include <cmath>
#include <functional>

// Rules stand as a column type in the data tables below. QTest::addColumn and QFETCH carry a
// column through the meta-type system, so the type has to be declared to it before either is used.
Q_DECLARE_METATYPE(Model::AttributeRule)

using namespace Qt::StringLiterals;
using Rule = Model::AttributeRule;
using Refusal = JsonAPI::AttributeRefusal;

namespace {

// The value as a client's JSON carries it.
QVariant json(const char *text)
{
    // The brackets make a bare value such as 7 or "x" into an array, a form QJsonDocument parses
    // at the top level. The first entry is then taken back out. Text that does not parse leaves an
    // empty list, and value(0) then gives an invalid QVariant instead of failing, so a typing
    // error in a row shows up as an unexpected refusal and not as a parse error.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").toVariant().toList().value(0);
}

// Joins the refusals as "path:reason" for the message of a failed check, so an unexpected refusal
// tells which part of the value caused it.
QString reasons(const JsonAPI::AttributeRefusals &refusals)
{
    QStringList texts;
    for (const Refusal &refusal : refusals)
        texts.append(refusal.path + u':' + Refusal::reasonText(refusal.reason));
    return texts.join(u", "_s);
}

using Rules = std::function<Model::AttributeRules()>;

// The tables whose rules do not follow the entity.
const QList<std::pair<const char *, Rules>> &tables()
{
    // Each entry holds the function and not its result, so a table's rules are built when a caller
    // invokes it. The text becomes the front of a test row's name and has to tell the tables
    // apart.
    static const QList<std::pair<const char *, Rules>> all{
            {"zone", JsonAPI::Zone::changeRules},
            {"button", JsonAPI::Button::changeRules},
            {"button state", JsonAPI::ButtonState::changeRules},
            {"indicator", JsonAPI::Indicator::changeRules},
            {"image item", JsonAPI::ImageItem::changeRules},
            {"3D item", JsonAPI::View3DItem::changeRules},
            {"camera point", JsonAPI::View3DCameraPoint::changeRules},
            {"power-on hours", JsonAPI::DevicePowerOnInfo::changeRules},
            {"Modbus map", JsonAPI::ModbusMapping::changeRules},
            {"BACnet map", JsonAPI::BacnetMapping::changeRules},
            {"settings", JsonAPI::Settings::changeRules}};
    return all;
}

// Every rule of a number with a bound, by its path (list entries as "0").
void boundedNumbers(const std::vector<Rule> &rules, const QString &path,
                    QList<std::pair<QString, Rule>> &found)
{
    // Walks the rules depth first and appends to the caller's list, which the recursion shares. An
    // unbounded side is an infinity, so one finite side is enough for a rule to be gathered.
    for (const Rule &rule : rules) {
        const QString below = path.isEmpty() ? rule.name : path + u'/' + rule.name;
        if ((rule.form == Rule::Form::Integer || rule.form == Rule::Form::Number)
            && (std::isfinite(rule.min) || std::isfinite(rule.max)))
            found.append({below, rule});
        // A list keeps the rule of its entries in element, other forms keep theirs in members. One
        // "0" stands for every entry, because all entries share that rule: a bounded number in the
        // entries of a list "l" is found below "l/0".
        if (rule.form == Rule::Form::List)
            boundedNumbers(rule.element, below.isEmpty() ? u"0"_s : below + u"/0"_s, found);
        else
            boundedNumbers(rule.members, below, found);
    }
}

} // namespace

// Most cases hand small rules built on the spot to the checking functions and compare the refusals
// that come back. The bounds are the exception: they are read from the tables the conversions
// really use, so changing a table changes what is tested.
class tst_AttributeReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one runs first, and
    // the test slot then runs once for each row it added. Renaming one of the two alone breaks the
    // pair.
    void valuesOfEachForm_data();
    void valuesOfEachForm();
    void leftOut_data();
    void leftOut();
    void namesOfAClosedObject();
    void relationshipsAsLists();
    void numbersAloneAreInvalidNumbers();
    void enumerationsCompareAsTheirReaders();
    void everyBoundAtAndPast_data();
    void everyBoundAtAndPast();
};

void tst_AttributeReader::valuesOfEachForm_data()
{
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QVariant>("value");
    // Empty where the value is taken.
    QTest::addColumn<QString>("reason");
    // True where the refusal counts as a number its field cannot hold. It follows the rule and not
    // the value sent: the text "7" for an integer sets it, while the number 7 for a text field
    // does not, though both are refused as the wrong type.
    QTest::addColumn<bool>("number");

    // The expected reasons are held as texts, so that an empty one is free to mean that the value
    // is taken.
    const QString wrong = Refusal::reasonText(Refusal::WrongType);
    const QString range = Refusal::reasonText(Refusal::OutOfRange);
    const QString fraction = Refusal::reasonText(Refusal::Fraction);
    const QString finite = Refusal::reasonText(Refusal::NotFinite);
    const QString unknown = Refusal::reasonText(Refusal::UnknownValue);
    // The value is JSON source, so a text needs its own quotes inside the literal: "7" is a number
    // here and "\"7\"" a text. The row name goes through "%s" because addRow reads its first
    // argument as a printf format.
    const auto row = [&](const char *name, const Rule &rule, const char *value,
                         const QString &reason, bool number = false) {
        QTest::addRow("%s", name) << rule << json(value) << reason << number;
    };
    // The bounds are those of a signed 32-bit integer. A double holds both exactly, so 2147483647
    // is taken and 2147483648 refused with no rounding in between.
    const Rule whole = Rule::integer(u"a"_s, -2147483648.0, 2147483647.0);
    row("integer", whole, "7", {});
    // What counts is whether the number is whole, not how it is spelled: 7.0 passes, while 7.5 is
    // refused as a fraction although it lies within the bounds.
    row("integer given as 7.0", whole, "7.0", {});
    row("integer text", whole, "\"7\"", wrong, true);
    row("integer fraction", whole, "7.5", fraction, true);
    row("integer 1e12", whole, "1e12", range, true);
    row("integer at its largest", whole, "2147483647", {});
    row("integer past its largest", whole, "2147483648", range, true);
    // JSON has no literal for a value that is not finite, so one can only arrive as text. Such a
    // text gets a reason of its own, whereas the text "7" is merely the wrong type.
    row("integer not finite as text", whole, "\"nan\"", finite, true);
    row("integer as a flag", whole, "true", wrong, true);
    row("integer null", whole, "null", wrong, true);
    const Rule share = Rule::number(u"a"_s, 0, 1);
    row("number", share, "0.25", {});
    row("number past", share, "1.0001", range, true);
    row("number infinity as text", share, "\"-inf\"", finite, true);
    row("number as text", share, "\"0.5\"", wrong, true);
    row("flag", Rule::boolean(u"a"_s), "false", {});
    row("flag as a number", Rule::boolean(u"a"_s), "1", wrong);
    row("text", Rule::text(u"a"_s), "\"x\"", {});
    row("text as a number", Rule::text(u"a"_s), "7", wrong);
    row("text null", Rule::text(u"a"_s), "null", wrong);
    // The same null is refused in the row above; orNull() is what lets it through.
    row("text null where none may stand", Rule::text(u"a"_s).orNull(), "null", {});
    row("uid with braces", Rule::uid(u"a"_s), "\"{0f0e0d0c-0000-4000-8000-000000000001}\"", {});
    row("uid without braces", Rule::uid(u"a"_s), "\"0f0e0d0c-0000-4000-8000-000000000001\"", {});
    row("uid null", Rule::uid(u"a"_s), "\"{00000000-0000-0000-0000-000000000000}\"", {});
    // The value is a text, as the rule wants, so the type is right and the reason is an unknown
    // value. The digest and time rows below draw the same line.
    row("uid that is none", Rule::uid(u"a"_s), "\"cellar\"", unknown);
    // A digest is read as pairs of hex digits. "00ff" makes two bytes, "0ff" leaves a digit
    // without its partner, and "0g" has a character that is no hex digit.
    row("digest", Rule::digest(u"a"_s), "\"00ff\"", {});
    row("digest of no hex", Rule::digest(u"a"_s), "\"0g\"", unknown);
    row("digest of half a byte", Rule::digest(u"a"_s), "\"0ff\"", unknown);
    row("time", Rule::time(u"a"_s), "\"08:30\"", {});
    row("time with milliseconds", Rule::time(u"a"_s), "\"08:30:00.250\"", {});
    row("time past the day", Rule::time(u"a"_s), "\"24:00\"", unknown);
    row("date and time", Rule::dateTime(u"a"_s), "\"2024-03-01T12:30:00Z\"", {});
    row("date and time none", Rule::dateTime(u"a"_s), "\"\"", {});
    row("date and time of words", Rule::dateTime(u"a"_s), "\"yesterday\"", unknown);
    // Only a whole text matches: "triangle" is refused although it starts with "tri", and "Tri"
    // because this rule regards case.
    const Rule shape = Rule::enumeration(u"a"_s, {u"rect"_s, u"tri"_s});
    row("enumeration", shape, "\"tri\"", {});
    row("enumeration of no value", shape, "\"triangle\"", unknown);
    row("enumeration of another case", shape, "\"Tri\"", unknown);
    row("enumeration as a number", shape, "1", wrong);
    // An enumeration sent as its number. Unlike an integer with the same bounds, 7 and 2.5 are
    // both reported as unknown values, and neither counts as an invalid number.
    const Rule day = Rule::numbered(u"a"_s, 0, 6);
    row("numbered", day, "6", {});
    row("numbered past", day, "7", unknown);
    row("numbered fraction", day, "2.5", unknown);
    row("numbered as text", day, "\"3\"", wrong);
    // A typed value is an object naming its type beside its value, and the type decides how the
    // value is checked. An unknown type gives one refusal whether or not a value follows, and a
    // fault in a numeric value keeps the number flag.
    const Rule typed = Rule::typedValue(u"a"_s);
    row("typed integer", typed, R"({"type":"integer","value":7})", {});
    row("typed value of no type", typed, R"({"type":"int","value":7})", unknown);
    row("typed value of no type, no value", typed, R"({"type":"int"})", unknown);
    row("typed integer of text", typed, R"({"type":"integer","value":"abc"})", wrong, true);
    row("typed integer of a fraction", typed, R"({"type":"integer","value":7.5})", fraction, true);
    row("typed double as text", typed, R"({"type":"double","value":"inf"})", finite, true);
    // Void is the type that goes without a value, so the next row is refused just for having one.
    row("typed void", typed, R"({"type":"void"})", {});
    row("typed void with a value", typed, R"({"type":"void","value":1})", wrong);
    // The first entry is good and the second names no known type, so the check has to go past the
    // first entry to find the fault.
    row("typed list, the later entry", typed,
        R"({"type":"list","value":[{"type":"double","value":1},{"type":"int","value":2}]})",
        unknown);
    row("typed entity", typed,
        R"({"type":"entity","value":{"type":"zone","uid":"{0f0e0d0c-0000-4000-8000-000000000001}"}})",
        {});
    row("typed entity of no kind", typed,
        R"({"type":"entity","value":{"type":"room","uid":"{0f0e0d0c-0000-4000-8000-000000000001}"}})",
        unknown);
    row("typed enumeration", typed, R"({"type":"enum","value":{"index":2}})", {});
    row("typed value as text", typed, "\"7\"", wrong);
    row("typed value null where none may stand", typed.orNull(), "null", {});
    // Entries have no names of their own, hence the empty name given to the entry's rule.
    const Rule list = Rule::list(u"a"_s, Rule::uid({}));
    row("list, the later entry", list,
        R"(["{0f0e0d0c-0000-4000-8000-000000000001}","cellar"])", unknown);
    row("list as an object", list, "{}", wrong);
    // A tuple checks each position by its own rule. In the second row the uid passes and the text
    // "0.5" fails in the number's place, so the refusal carries that position's number flag.
    const Rule pair = Rule::tuple(u"a"_s, {Rule::uid({}), Rule::number({})});
    row("tuple", pair, R"(["{0f0e0d0c-0000-4000-8000-000000000001}",0.5])", {});
    row("tuple of a text for its number", pair,
        R"(["{0f0e0d0c-0000-4000-8000-000000000001}","0.5"])", wrong, true);
    row("anything", Rule::any(u"a"_s), R"({"x":[1,"y"]})", {});
}

void tst_AttributeReader::valuesOfEachForm()
{
    QFETCH(Rule, rule);
    QFETCH(QVariant, value);
    QFETCH(QString, reason);
    QFETCH(bool, number);
    const JsonAPI::AttributeRefusals refused
            = JsonAPI::checkValue(rule, value, u"a"_s, JsonAPI::ReadMode::Change);
    if (reason.isEmpty()) {
        QVERIFY2(refused.empty(), qPrintable(reasons(refused)));
        return;
    }
    // Each refused row holds a single fault, and this check also returns from the test before
    // front() could be called on an empty result.
    QCOMPARE(refused.size(), std::size_t(1));
    QCOMPARE(Refusal::reasonText(refused.front().reason), reason);
    // Only the start is compared, because a fault inside a list, a tuple or a typed value may be
    // reported at a path below "a".
    QVERIFY(refused.front().path.startsWith(u"a"_s));
    QCOMPARE(refused.front().number, number);
}

void tst_AttributeReader::leftOut_data()
{
    // Every row leaves out the attribute "a"; the rows differ in what the rule says of its absence
    // and in whether the request adds or changes.
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("refused");
    const Rule text = Rule::text(u"a"_s);
    // The plain rule is refused in a change but not in an addition, so the same rule gives both of
    // the first two results.
    QTest::addRow("addition") << text << false << false;
    QTest::addRow("change") << text << true << true;
    QTest::addRow("change, defaulted") << text.defaulted() << true << false;
    QTest::addRow("change, none") << text.optional() << true << false;
    QTest::addRow("change, the stored value stays") << text.kept() << true << false;
    QTest::addRow("change, its stand-in there") << text.orInstead(u"b"_s) << true << false;
    QTest::addRow("change, its stand-in missing too") << text.orInstead(u"c"_s) << true << true;
}

// What a left-out attribute stands for; a change names it where it stands for nothing.
void tst_AttributeReader::leftOut()
{
    QFETCH(Rule, rule);
    QFETCH(bool, change);
    QFETCH(bool, refused);
    const JsonAPI::AttributeRefusals found = JsonAPI::checkAttributes(
            {rule}, {{u"b"_s, 1}},
            change ? JsonAPI::ReadMode::Change : JsonAPI::ReadMode::Addition);
    QCOMPARE(!found.empty(), refused);
    // The refusal is compared whole, so its number flag must be false too. The extra parentheses
    // keep the commas within the braces from splitting the macro's arguments.
    if (refused)
        QCOMPARE(found.front(), (Refusal{u"a"_s, Refusal::LeftOut, false}));
    // A later entry's member too.
    const JsonAPI::AttributeRefusals below = JsonAPI::checkAttributes(
            {Rule::list(u"l"_s, Rule::object({}, {rule}))},
            {{u"l"_s, QVariantList{QVariantMap{{u"a"_s, u"x"_s}, {u"b"_s, 1}}, QVariantMap{{u"b"_s, 1}}}}},
            change ? JsonAPI::ReadMode::Change : JsonAPI::ReadMode::Addition);
    // Entry 0 has its "a" and entry 1 does not, so the path counts from zero and names only the
    // second: "l/1/a".
    QCOMPARE(JsonAPI::refusedPaths(below), refused ? QStringList{u"l/1/a"_s} : QStringList());
}

// An object whose members are all its keys names another as a name it does not have; any
// other object passes keys it does not name, as the readers ignore them.
void tst_AttributeReader::namesOfAClosedObject()
{
    // The period of 5 lies within 1 to 3600, so the misspelt key is the only thing that can be
    // refused. The same data is checked twice, first with the object open and then closed.
    const Rule data = Rule::object(u"persistent_data"_s, {Rule::integer(u"period"_s, 1, 3600)});
    const QVariantMap sent{{u"persistent_data"_s, QVariantMap{{u"period"_s, 5}, {u"brightnes"_s, 1}}}};
    QVERIFY(JsonAPI::checkAttributes({data}, sent, JsonAPI::ReadMode::Change).empty());
    const JsonAPI::AttributeRefusals refused
            = JsonAPI::checkAttributes({data.closedToOthers()}, sent, JsonAPI::ReadMode::Change);
    QCOMPARE(refused.size(), std::size_t(1));
    QCOMPARE(refused.front(), (Refusal{u"persistent_data/brightnes"_s, Refusal::UnknownName, false}));
}

// A relationship's members are read as the list of their type, id and meta.
void tst_AttributeReader::relationshipsAsLists()
{
    // The second call adds to the first instead of replacing it, so "garden", which is no uid,
    // stands at index 1. The path uses the plural "zones" of the rule, not the "zone" of the
    // relationship's type.
    JsonAPI::Entity day(u"schedule_day"_s, u"{0f0e0d0c-0000-4000-8000-000000000009}"_s);
    day.setToManyRelationship(u"zone"_s, u"{0f0e0d0c-0000-4000-8000-000000000001}"_s);
    day.setToManyRelationship(u"zone"_s, u"garden"_s);
    const Model::AttributeRules rules{
            Rule::list(JsonAPI::relationshipsPrefix() + u"zones"_s,
                       Rule::object({}, {Rule::uid(u"id"_s, u"zones"_s)}))};
    QCOMPARE(JsonAPI::refusedPaths(JsonAPI::checkEntity(rules, day, JsonAPI::ReadMode::Change)),
             QStringList{u"relationships/zones/1/id"_s});
}

// "invalid_number" where every value refused is a number its field cannot hold.
void tst_AttributeReader::numbersAloneAreInvalidNumbers()
{
    // With "n" at 11 against a largest of 10, the first check has one refusal and it is a number.
    // The second adds a 7 sent for the text, which is a wrong type but no number refusal, and that
    // alone turns the answer.
    const Model::AttributeRules rules{Rule::integer(u"n"_s, 0, 10), Rule::text(u"t"_s)};
    QVERIFY(JsonAPI::onlyNumbers(JsonAPI::checkAttributes(
            rules, {{u"n"_s, 11}, {u"t"_s, u"x"_s}}, JsonAPI::ReadMode::Change)));
    QVERIFY(!JsonAPI::onlyNumbers(JsonAPI::checkAttributes(
            rules, {{u"n"_s, 11}, {u"t"_s, 7}}, JsonAPI::ReadMode::Change)));
    // Here "n" is left out. A number that is missing is not a number its field cannot hold, so the
    // answer is false even though the field is numeric.
    QVERIFY(!JsonAPI::onlyNumbers(
            JsonAPI::checkAttributes(rules, {{u"t"_s, u"x"_s}}, JsonAPI::ReadMode::Change)));
    // No refusals at all must give false, or a change that was accepted would count as an invalid
    // number.
    QVERIFY(!JsonAPI::onlyNumbers({}));
}

// The texts an enumeration takes are those its reader reads as its values, with regard to case
// where the reader has it: a zone's shape exactly, an RS485 port's parity in any case.
void tst_AttributeReader::enumerationsCompareAsTheirReaders()
{
    // No flag for case is passed. The rule gets the range of values and both conversion functions,
    // and its list of texts follows the order of the enumeration's numbers.
    const Rule shape = JsonAPI::enumerationRule<Model::ZoneShape>(
            u"shape"_s, 0, int(Model::ZoneShape::Image),
            [](Model::ZoneShape value) { return Model::zoneShapeToString(value); },
            Model::zoneShapeFromString);
    QCOMPARE(shape.values, (QStringList{u"rect"_s, u"tri"_s, u"dot"_s, u"none"_s, u"image"_s}));
    QVERIFY(shape.caseSensitive);
    const Rule parity = JsonAPI::enumerationRule<RS485PortSettings::Parity>(
            u"parity"_s, 0, int(RS485PortSettings::ParityMark),
            [](RS485PortSettings::Parity value) { return RS485PortSettings::toString(value); },
            RS485PortSettings::parityFromString);
    QCOMPARE(parity.values.size(), 5);
    QVERIFY(!parity.caseSensitive);
    // Checks that the flag takes effect when a value is checked, and is not just stored in the
    // rule.
    QVERIFY(JsonAPI::checkValue(parity, u"Even"_s, u"parity"_s, JsonAPI::ReadMode::Change).empty());
}

void tst_AttributeReader::everyBoundAtAndPast_data()
{
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QString>("path");
    // The rows come from the live tables, so a bound added to one of them is covered without a
    // change here. A new table has to be entered in tables() first.
    for (const auto &[kind, rules] : tables()) {
        QList<std::pair<QString, Rule>> numbers;
        boundedNumbers(rules(), QString(), numbers);
        for (const auto &[path, rule] : std::as_const(numbers))
            QTest::addRow("%s: %s", kind, qPrintable(path)) << rule << path;
    }
}

// A number at its bound is taken and one past it refused: by one for a whole number, by the
// least step a double has there for another.
void tst_AttributeReader::everyBoundAtAndPast()
{
    QFETCH(Rule, rule);
    QFETCH(QString, path);
    const bool whole = rule.form == Rule::Form::Integer;
    // The whole numbers a JSON number carries exactly.
    constexpr double exact = 9007199254740992.0;
    // Each bound is paired with the direction that leads out of the range: down from the smallest,
    // up from the largest.
    for (const auto &[bound, past] : {std::pair{rule.min, -1.0}, std::pair{rule.max, 1.0}}) {
        // An infinite bound has nothing past it. From 2^53 on, adding 1 to a double may give the
        // same double again, so the value past the bound would not be past it.
        if (!std::isfinite(bound) || std::fabs(bound) >= exact)
            continue;
        const QVariant at = whole ? QVariant(qlonglong(bound)) : QVariant(bound);
        // For a largest whole number of 3600 the value past it is 3601. For a largest of 1.0 on a
        // fractional number it is the next double up, about 1.0000000000000002. Multiplying by
        // past gives the infinity its sign, and so nextafter its direction.
        const QVariant beyond = whole ? QVariant(qlonglong(bound + past))
                                      : QVariant(std::nextafter(bound, past * INFINITY));
        QVERIFY2(JsonAPI::checkValue(rule, at, path, JsonAPI::ReadMode::Change).empty(),
                 qPrintable(at.toString()));
        const JsonAPI::AttributeRefusals refused
                = JsonAPI::checkValue(rule, beyond, path, JsonAPI::ReadMode::Change);
        QCOMPARE(refused.size(), std::size_t(1));
        QCOMPARE(refused.front().reason, Refusal::OutOfRange);
    }
}

// The class is declared in a source file, so the moc output has to be included after it. Its name
// must follow the source file's name.
TARVIK_TEST_MAIN(tst_AttributeReader)
#include "tst_attributereader.moc"
