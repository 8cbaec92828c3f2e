/*
 * Runs single string nodes through a table of inputs and expected outputs, and holds the regular
 * expression class behind their search against Qt's own. A table row names a node type, its linked
 * ports and their values, its stored values and the outputs to read; one shared check runs it. The
 * later tests use the class directly or a probe around one node, and push the limits on pattern
 * length, backtracking and depth. Past a limit the search reports no match, and a replacement
 * hands back its subject unchanged.
 */
#include "actions/actionregularexpression.h"

#include "computegraph.h"
#include "tarviktest.h"

#include <QRegularExpression>

using namespace typed;
using Model::TypedValue;

// String operations run inside a real instance, and the bounded regular expressions
// behind their search and replace.
class TestActionStringOpsNode : public QObject
{
    Q_OBJECT

private slots:
    void operation_data()
    {
        // Qt Test needs the columns before the first row. The values streamed into a row follow
        // their order: type, linked ports, their values, stored values, outputs, expected values.
        addSingleRunColumns();
        const QStringList first = {"first"};
        const QStringList result = {"result"};
        const QStringList concat = {"first", "second"};
        QTest::addRow("concat integer") << "stringops/concat" << concat << TypedValues{I(5), S("x")} << NamedValues{} << result << TypedValues{S("5x")};
        QTest::addRow("concat double") << "stringops/concat" << concat << TypedValues{D(2.5), S("x")} << NamedValues{} << result << TypedValues{S("2.5x")};
        QTest::addRow("concat bool") << "stringops/concat" << concat << TypedValues{B(true), S("x")} << NamedValues{} << result << TypedValues{S("Truex")};
        // A type id with no known operation behind it falls back to joining the two texts.
        QTest::addRow("unknown operation concatenates") << "stringops/reverse" << concat << TypedValues{S("a"), S("b")} << NamedValues{} << result << TypedValues{S("ab")};
        // With no text linked, the length is Void rather than the 0 of an empty text.
        QTest::addRow("unlinked first") << "stringops/length" << QStringList{} << TypedValues{} << NamedValues{} << result << TypedValues{V()};
        const QStringList indexed = {"first", "index"};
        QTest::addRow("character 1") << "stringops/getbyindex" << indexed << TypedValues{S("hello"), I(1)} << NamedValues{} << result << TypedValues{S("e")};
        QTest::addRow("character past the end") << "stringops/getbyindex" << indexed << TypedValues{S("hello"), I(5)} << NamedValues{} << result << TypedValues{V()};
        // A negative index does not count from the end.
        QTest::addRow("character -1") << "stringops/getbyindex" << indexed << TypedValues{S("hello"), I(-1)} << NamedValues{} << result << TypedValues{V()};
        const auto slice = [](qint64 index, qint64 length) {
            return NamedValues{{"index", I(index)}, {"length", I(length)}};
        };
        QTest::addRow("slice 1, 3") << "stringops/slice" << first << TypedValues{S("hello")} << slice(1, 3) << result << TypedValues{S("ell")};
        // A length of -1 takes the rest of the text from the index on.
        QTest::addRow("slice 1, -1") << "stringops/slice" << first << TypedValues{S("hello")} << slice(1, -1) << result << TypedValues{S("ello")};
        QTest::addRow("slice 3, 10") << "stringops/slice" << first << TypedValues{S("hello")} << slice(3, 10) << result << TypedValues{S("lo")};
        QTest::addRow("slice 5, 3") << "stringops/slice" << first << TypedValues{S("hello")} << slice(5, 3) << result << TypedValues{S("")};
        QTest::addRow("slice 6, 1") << "stringops/slice" << first << TypedValues{S("hello")} << slice(6, 1) << result << TypedValues{S("")};
        // A slice is a window laid over the text and cut to it: from -2 over 4 characters it
        // covers -2 to 1, of which only 0 and 1 exist, hence "he".
        QTest::addRow("slice -2, 4") << "stringops/slice" << first << TypedValues{S("hello")} << slice(-2, 4) << result << TypedValues{S("he")};
        QTest::addRow("slice -2, 10") << "stringops/slice" << first << TypedValues{S("hello")} << slice(-2, 10) << result << TypedValues{S("hello")};
        // This window covers -5 to -3 and misses the text, which gives an empty text and not Void.
        QTest::addRow("slice -5, 3") << "stringops/slice" << first << TypedValues{S("hello")} << slice(-5, 3) << result << TypedValues{S("")};
        QTest::addRow("slice defaults") << "stringops/slice" << first << TypedValues{S("hello")} << NamedValues{} << result << TypedValues{S("h")};
        // The two bounds add up to -1, so the window ends before the text starts. The smallest
        // 64-bit value has no positive counterpart, which makes it a hard case for arithmetic on
        // the index.
        QTest::addRow("slice extreme bounds") << "stringops/slice" << first << TypedValues{S("hello")} << slice(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()) << result << TypedValues{S("")};
        QTest::addRow("slice linked") << "stringops/slice" << QStringList{"first", "index", "length"} << TypedValues{S("hello"), I(2), I(2)} << NamedValues{} << result << TypedValues{S("ll")};
        const QStringList found = {"found", "start_index", "length"};
        const auto find = [](const QString &needle, bool regex) {
            return NamedValues{{"search_string", S(needle)}, {"regex", B(regex)}};
        };
        QTest::addRow("find l") << "stringops/find" << first << TypedValues{S("hello")} << find("l", false) << found << TypedValues{B(true), I(2), I(1)};
        // A plain search reports the length of its needle even when nothing is found, while a
        // failed regex search reports 0; the start is Void in both.
        QTest::addRow("find z") << "stringops/find" << first << TypedValues{S("hello")} << find("z", false) << found << TypedValues{B(false), V(), I(1)};
        QTest::addRow("find is case-sensitive") << "stringops/find" << first << TypedValues{S("hello")} << find("H", false) << found << TypedValues{B(false), V(), I(1)};
        QTest::addRow("find regex l+") << "stringops/find" << first << TypedValues{S("hello")} << find("l+", true) << found << TypedValues{B(true), I(2), I(2)};
        QTest::addRow("find regex z") << "stringops/find" << first << TypedValues{S("hello")} << find("z", true) << found << TypedValues{B(false), V(), I(0)};
        QTest::addRow("find empty") << "stringops/find" << first << TypedValues{S("hello")} << find("", false) << found << TypedValues{B(true), I(0), I(0)};
        QTest::addRow("find empty regex") << "stringops/find" << first << TypedValues{S("hello")} << find("", true) << found << TypedValues{B(true), I(0), I(0)};
        QTest::addRow("find invalid regex") << "stringops/find" << first << TypedValues{S("hello")} << find("(l", true) << found << TypedValues{B(false), V(), I(0)};
        // The four bytes form one character that takes two UTF-16 code units, so x starts at 2.
        QTest::addRow("find regex counts code units") << "stringops/find" << first << TypedValues{S(QString::fromUtf8("\xF0\x9F\x98\x80x"))} << find("x", true) << found << TypedValues{B(true), I(2), I(1)};
        // The linked text wins over the stored one: "e" would be found at 1, "lo" is found at 3.
        QTest::addRow("find linked needle") << "stringops/find" << QStringList{"first", "search_string"} << TypedValues{S("hello"), S("lo")} << find("e", false) << found << TypedValues{B(true), I(3), I(2)};
        const auto replace = [](const QString &needle, const QString &with, bool regex) {
            return NamedValues{{"search_string", S(needle)}, {"regex", B(regex)}, {"replace_string", S(with)}};
        };
        QTest::addRow("replace plain") << "stringops/replace" << first << TypedValues{S("a-b-c")} << replace("-", "+", false) << result << TypedValues{S("a+b+c")};
        QTest::addRow("replace regex group") << "stringops/replace" << first << TypedValues{S("a-b-c")} << replace("(\\w)-", "\\1", true) << result << TypedValues{S("abc")};
        // x* matches the empty text before each of the three letters and at the end, so four
        // dashes go in.
        QTest::addRow("replace regex empty matches") << "stringops/replace" << first << TypedValues{S("abc")} << replace("x*", "-", true) << result << TypedValues{S("-a-b-c-")};
        // With eleven groups, \11 is the eleventh, k. There is no twelfth, so \12 is read as \1
        // followed by the digit 2, which gives k, a and a2.
        QTest::addRow("replace regex two-digit group") << "stringops/replace" << first << TypedValues{S("abcdefghijk")} << replace("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "\\11\\1\\12", true) << result << TypedValues{S("kaa2")};
        QTest::addRow("replace regex unknown group stays") << "stringops/replace" << first << TypedValues{S("ab")} << replace("(a)", "\\2", true) << result << TypedValues{S("\\2b")};
        QTest::addRow("replace invalid regex") << "stringops/replace" << first << TypedValues{S("a-b")} << replace("[", "+", true) << result << TypedValues{S("a-b")};
        QTest::addRow("length") << "stringops/length" << first << TypedValues{S(QString::fromUtf8("h\xC3\xA9llo"))} << NamedValues{} << result << TypedValues{I(5)};
        QTest::addRow("length outside the BMP") << "stringops/length" << first << TypedValues{S(QString::fromUtf8("\xF0\x9F\x98\x80"))} << NamedValues{} << result << TypedValues{I(2)};
    }

    void operation() { checkSingleRun(); }

    // Same syntax and replacement rules as QRegularExpression with default options.
    void agreesWithQRegularExpression_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("replacement");
        QTest::addRow("groups") << "(\\d+)-(\\d+)" << "10-20 and 3-4" << "\\2:\\1";
        // Word boundaries are empty matches, here at 0, 2, 3 and 5, so the text becomes "|ab|
        // |cd|".
        QTest::addRow("empty matches") << "\\b" << "ab cd" << "|";
        QTest::addRow("lookahead") << "a(?=b)" << "abacab" << "X";
        // The literal is split because b is a hex digit and would otherwise be read as part of the
        // escape before it.
        QTest::addRow("non-BMP") << "." << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << "<\\0>";
        // The first y matches with the group unset, which inserts an empty text: "[][x]".
        QTest::addRow("optional group unset") << "(x)?y" << "yxy" << "[\\1]";
        QTest::addRow("escaped backslash") << "b" << "abc" << "\\\\1";
        QTest::addRow("case sensitive") << "A" << "aAa" << "_";
        QTest::addRow("no dot-all") << "a.b" << "a\nb axb" << "-";
        // Without multiline mode ^ holds only at the start of the subject, so the c after the line
        // break stays.
        QTest::addRow("anchors single line") << "^\\w" << "ab\ncd" << "#";
    }

    void agreesWithQRegularExpression()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, subject);
        QFETCH(QString, replacement);
        const QRegularExpression reference(pattern);
        QVERIFY(reference.isValid());
        ActionRegularExpression expression;
        expression.setPattern(pattern);
        QVERIFY(expression.isValid());
        // QString replaces in place, so it works on a copy; the match below needs the subject
        // unchanged.
        QCOMPARE(expression.replaced(subject, replacement), QString(subject).replace(reference, replacement));
        const QRegularExpressionMatch match = reference.match(subject);
        const auto own = expression.match(subject);
        QCOMPARE(bool(own), match.hasMatch());
        // Both sides agree on the hit by now, since a failed QCOMPARE leaves the function; only a
        // hit has a position to compare.
        if (own) {
            QCOMPARE(own->start, match.capturedStart());
            QCOMPARE(own->length, match.capturedLength());
        }
    }

    void patternFollowsTheLinkedSearchText()
    {
        NodeProbe probe("stringops/find", {"first", "search_string"}, {{"regex", B(true)}});
        probe.set("first", S("abc123"));
        COMPARE_TYPED(probe.set("search_string", S("[0-9]+")).run().out("start_index"), I(3));
        COMPARE_TYPED(probe.set("search_string", S("[a-z]+")).run().out("length"), I(3));
    }

    void overlongPatternIsRefused()
    {
        // A run of the letter a is correct syntax, so its length alone can make the pattern
        // invalid.
        const QString pattern = QString(ActionRegularExpression::MaxPatternLength + 1, QLatin1Char('a'));
        ActionRegularExpression expression;
        expression.setPattern(pattern);
        QVERIFY(!expression.isValid());
        QVERIFY(!expression.match(pattern));
        QCOMPARE(expression.replaced(pattern, QStringLiteral("b")), pattern);

        // The limit itself is still allowed, and the same object becomes valid again after a
        // refused pattern.
        expression.setPattern(pattern.left(ActionRegularExpression::MaxPatternLength));
        QVERIFY(expression.isValid());
        QVERIFY(expression.match(pattern));

        NodeProbe probe("stringops/find", {"first"}, {{"regex", B(true)}, {"search_string", S(pattern)}});
        probe.set("first", S(pattern)).run();
        COMPARE_TYPED(probe.out("found"), B(false));
        COMPARE_TYPED(probe.out("start_index"), V());
    }

    void catastrophicBacktrackingEndsWithoutMatch()
    {
        // Forty letters can be split into runs in 2^39 ways, and the closing mark makes each of
        // them fail at $, so an unbounded search would go on practically without end.
        const QString subject = QString(40, QLatin1Char('a')) + QLatin1Char('!');
        NodeProbe find("stringops/find", {"first"}, {{"regex", B(true)}, {"search_string", S("^(a+)+$")}});
        NodeProbe replace("stringops/replace", {"first"},
                          {{"regex", B(true)}, {"search_string", S("(a|aa)+$")}, {"replace_string", S("x")}});
        find.set("first", S(subject)).run();
        replace.set("first", S(subject)).run();
        COMPARE_TYPED(find.out("found"), B(false));
        COMPARE_TYPED(replace.out("result"), S(subject)); // never a partly replaced text
    }

    // A subject that would match, were it not for the backtracking depth it needs.
    void deepNestingHitsTheDepthLimit()
    {
        ActionRegularExpression expression;
        expression.setPattern(QStringLiteral("(a|b)*c"));
        QVERIFY(expression.isValid());
        // The short subject shows that the pattern itself works, so the refusal below comes from
        // the size of the subject.
        QVERIFY(expression.match(QStringLiteral("ababc")));
        QVERIFY(!expression.match(QString(200'000, QLatin1Char('a')) + QLatin1Char('c')));
    }
};

TARVIK_TEST_MAIN(TestActionStringOpsNode)
#include "tst_actionstringopsnode.moc"
