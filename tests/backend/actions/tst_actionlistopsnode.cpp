/*
 * Runs list operation nodes inside a real graph instance and compares their typed outputs with
 * expected values. Most cases are rows of one table, which a single shared check runs one by one.
 * Foreach has methods of its own, because one trigger spreads over several runs: execute() shows
 * the first element at once, and each later one waits for a queued call. Those tests therefore
 * deliver the posted events by hand and read the outputs between deliveries.
 */
#include "computegraph.h"
#include "tarviktest.h"

using namespace typed;
using Model::TypedValue;

namespace {
// Splits by QChar, one text per UTF-16 unit, so letters("bc") is the list S("b"), S("c"). That is
// enough for the plain ASCII texts used here.
TypedValue letters(const QString &text)
{
    std::vector<TypedValue> values;
    for (const QChar c : text)
        values.push_back(S(QString(c)));
    return L(values);
}
} // namespace

// List operations run inside a real instance, foreach with its queued runs included.
class TestActionListOpsNode : public QObject
{
    Q_OBJECT

private slots:
    void operation_data()
    {
        // The columns have to exist before the first row. Each row then streams the node type, the
        // linked ports, one value per port, the properties, the output names and one expected
        // value per output.
        addSingleRunColumns();
        const QStringList first = {"first"};
        const QStringList result = {"result"};
        const QStringList slice = {"result", "remainder"};
        QTest::addRow("concat") << "listops/concat" << QStringList{"first", "second"} << TypedValues{L({I(1), I(2)}), L({S("a")})} << NamedValues{} << result << TypedValues{L({I(1), I(2), S("a")})};
        // A plain value joins as if it were a list of one element.
        QTest::addRow("concat a single value") << "listops/concat" << QStringList{"first", "second"} << TypedValues{I(5), L({})} << NamedValues{} << result << TypedValues{L({I(5)})};
        // Only the first port is linked. The result is void, not the first list passed through.
        QTest::addRow("concat needs second") << "listops/concat" << first << TypedValues{L({I(1)})} << NamedValues{} << result << TypedValues{V()};
        const TypedValue tens = L({I(10), I(20), I(30)});
        const QStringList indexed = {"first", "index"};
        QTest::addRow("item 1") << "listops/getbyindex" << indexed << TypedValues{tens, I(1)} << NamedValues{} << result << TypedValues{I(20)};
        // Indexes start at 0, so 3 is the first one outside three elements. It gives void and is
        // not clamped to the last element.
        QTest::addRow("item past the end") << "listops/getbyindex" << indexed << TypedValues{tens, I(3)} << NamedValues{} << result << TypedValues{V()};
        // A negative index does not count back from the end.
        QTest::addRow("item -1") << "listops/getbyindex" << indexed << TypedValues{tens, I(-1)} << NamedValues{} << result << TypedValues{V()};
        // With the index port left unlinked, the property supplies the index, and 2 picks 30.
        QTest::addRow("item from the property") << "listops/getbyindex" << first << TypedValues{tens} << NamedValues{{"index", I(2)}} << result << TypedValues{I(30)};
        const TypedValue abcde = letters("abcde");
        // The remainder is what the slice leaves behind, joined in order: index 1 and length 2 cut
        // "bc" out of "abcde" and leave "a" plus "de".
        QTest::addRow("slice 1, 2") << "listops/slice" << first << TypedValues{abcde} << NamedValues{{"index", I(1)}, {"length", I(2)}} << slice << TypedValues{letters("bc"), letters("ade")};
        QTest::addRow("slice 2, 3") << "listops/slice" << first << TypedValues{abcde} << NamedValues{{"index", I(2)}, {"length", I(3)}} << slice << TypedValues{letters("cde"), letters("ab")};
        // A slice that does not fit is not shortened. 4 + 2 is 6, more than the five elements, so
        // the whole list is the result and the remainder is empty. The row above, with 2 + 3 = 5,
        // still fits exactly.
        QTest::addRow("slice past the end") << "listops/slice" << first << TypedValues{abcde} << NamedValues{{"index", I(4)}, {"length", I(2)}} << slice << TypedValues{abcde, L({})};
        QTest::addRow("slice negative index") << "listops/slice" << first << TypedValues{abcde} << NamedValues{{"index", I(-1)}} << slice << TypedValues{V(), V()};
        // Length 0 is a valid request, unlike a negative index: the result is an empty list and
        // not void.
        QTest::addRow("slice length 0") << "listops/slice" << first << TypedValues{abcde} << NamedValues{{"index", I(1)}, {"length", I(0)}} << slice << TypedValues{L({}), abcde};
        // Adding index and length here would overflow qint64. The bounds test has to cope with
        // that and still end like any slice past the end.
        QTest::addRow("slice huge length") << "listops/slice" << first << TypedValues{abcde} << NamedValues{{"index", I(2)}, {"length", I(std::numeric_limits<qint64>::max())}} << slice << TypedValues{abcde, L({})};
        QTest::addRow("slice linked bounds") << "listops/slice" << QStringList{"first", "index", "length"} << TypedValues{abcde, I(3), I(1)} << NamedValues{} << slice << TypedValues{letters("d"), letters("abce")};
        // There is no average of zero elements, so the result is void, while the sum of an empty
        // list below is an empty list.
        QTest::addRow("average empty") << "listops/average" << first << TypedValues{L({})} << NamedValues{} << result << TypedValues{V()};
        // Integers still average to a double: 3 / 2 is 1.5, not 1.
        QTest::addRow("average") << "listops/average" << first << TypedValues{L({I(1), I(2)})} << NamedValues{} << result << TypedValues{D(1.5)};
        QTest::addRow("sum empty") << "listops/accumulate" << first << TypedValues{L({})} << NamedValues{} << result << TypedValues{L({})};
        QTest::addRow("sum integers") << "listops/accumulate" << first << TypedValues{L({I(1), I(2), I(3)})} << NamedValues{} << result << TypedValues{I(6)};
        QTest::addRow("sum doubles") << "listops/accumulate" << first << TypedValues{L({D(1.5), I(2)})} << NamedValues{} << result << TypedValues{D(3.5)};
        QTest::addRow("sum texts") << "listops/accumulate" << first << TypedValues{L({S("a"), S("b")})} << NamedValues{} << result << TypedValues{S("ab")};
        // Integer sums wrap around: the largest qint64 plus 1 becomes the smallest. They neither
        // saturate nor turn into a double.
        QTest::addRow("sum wraps") << "listops/accumulate" << first << TypedValues{L({I(std::numeric_limits<qint64>::max()), I(1)})} << NamedValues{} << result << TypedValues{I(std::numeric_limits<qint64>::min())};
        // Lists cannot be summed, and the answer is the same empty list as for empty input.
        QTest::addRow("sum of lists") << "listops/accumulate" << first << TypedValues{L({L({I(1)})})} << NamedValues{} << result << TypedValues{L({})};
        QTest::addRow("max integers") << "listops/max" << first << TypedValues{L({I(3), I(7), I(5)})} << NamedValues{} << result << TypedValues{I(7)};
        // The largest element is the integer 3, yet it comes out as the double 3.0.
        QTest::addRow("max doubles") << "listops/max" << first << TypedValues{L({D(2.5), I(1), I(3)})} << NamedValues{} << result << TypedValues{D(3.0)};
        QTest::addRow("max texts") << "listops/max" << first << TypedValues{letters("bac")} << NamedValues{} << result << TypedValues{S("c")};
        // "B" is 0x42 and "a" is 0x61, so the capital is the smaller one. A comparison that
        // ignored case or followed a locale would return "a".
        QTest::addRow("min texts by code unit") << "listops/min" << first << TypedValues{letters("aB")} << NamedValues{} << result << TypedValues{S("B")};
        QTest::addRow("min empty") << "listops/min" << first << TypedValues{L({})} << NamedValues{} << result << TypedValues{V()};
        QTest::addRow("min of lists") << "listops/min" << first << TypedValues{L({L({I(1)}), L({I(2)})})} << NamedValues{} << result << TypedValues{V()};
        QTest::addRow("length empty") << "listops/length" << first << TypedValues{L({})} << NamedValues{} << result << TypedValues{I(0)};
        QTest::addRow("length") << "listops/length" << first << TypedValues{abcde} << NamedValues{} << result << TypedValues{I(5)};
        const QStringList search = {"first", "needle"};
        // The value 2 stands at indexes 1 and 2, and the first match wins.
        QTest::addRow("index of") << "listops/indexof" << search << TypedValues{L({I(1), I(2), I(2)}), I(2)} << NamedValues{} << result << TypedValues{I(1)};
        // The type is part of the match, so the double 2.0 does not find the integer 2.
        QTest::addRow("index of another type") << "listops/indexof" << search << TypedValues{L({I(1), I(2)}), D(2.0)} << NamedValues{} << result << TypedValues{V()};
        QTest::addRow("index of in empty") << "listops/indexof" << search << TypedValues{L({}), S("x")} << NamedValues{} << result << TypedValues{V()};
        // Types are grouped first, in the order integer, double, boolean, text, and values are
        // compared only within a group. That is why 1.5 comes after 3.
        QTest::addRow("sort by type then value") << "listops/sort" << first << TypedValues{L({I(3), S("a"), D(1.5), B(true), I(2)})} << NamedValues{} << result << TypedValues{L({I(2), I(3), D(1.5), B(true), S("a")})};
        // Both values truncate to 2, so a comparison through integers would call them equal and
        // leave them in the wrong order.
        QTest::addRow("sort doubles") << "listops/sort" << first << TypedValues{L({D(2.7), D(2.2)})} << NamedValues{} << result << TypedValues{L({D(2.2), D(2.7)})};
        // Lists sort last and count as equal to each other, so [9] stays ahead of [1] as in the
        // input.
        QTest::addRow("sort is stable") << "listops/sort" << first << TypedValues{L({L({I(9)}), S("b"), L({I(1)}), S("a"), B(false), B(false)})} << NamedValues{} << result << TypedValues{L({B(false), B(false), S("a"), S("b"), L({I(9)}), L({I(1)})})};
        {
            // Long enough for a sort that is not stable to reorder the lists.
            std::vector<TypedValue> mixed;
            std::vector<TypedValue> sorted;
            std::vector<TypedValue> lists;
            // The input alternates the lists [0] to [39] with the integers 40 down to 1. The
            // expected order is 1 to 40, then the lists in their input order.
            for (int i = 0; i < 40; ++i) {
                mixed.push_back(L({I(i)}));
                mixed.push_back(I(40 - i));
                sorted.push_back(I(i + 1));
                lists.push_back(L({I(i)}));
            }
            sorted.insert(sorted.end(), lists.begin(), lists.end());
            QTest::addRow("long sort is stable") << "listops/sort" << first << TypedValues{L(mixed)} << NamedValues{} << result << TypedValues{L(sorted)};
        }
        const QStringList hex = {"string"};
        QTest::addRow("from hex") << "listops/fromhex" << hex << TypedValues{S("0aff")} << NamedValues{} << result << TypedValues{L({I(10), I(255)})};
        QTest::addRow("from hex with space") << "listops/fromhex" << hex << TypedValues{S("0a ff")} << NamedValues{} << result << TypedValues{L({I(10), I(255)})};
        QTest::addRow("from empty hex") << "listops/fromhex" << hex << TypedValues{S("")} << NamedValues{} << result << TypedValues{L({})};
        // Both 255 and -1 are written as "ff", because signed and unsigned byte values are
        // accepted alike.
        QTest::addRow("to hex") << "listops/tohex" << first << TypedValues{L({I(10), I(255), I(-1)})} << NamedValues{} << result << TypedValues{S("0affff")};
        // The signed byte range ends at -128, which is the byte 0x80; -129 is past it.
        QTest::addRow("to hex signed bounds") << "listops/tohex" << first << TypedValues{L({I(-128), I(127), I(-127)})} << NamedValues{} << result << TypedValues{S("807f81")};
        // 256 and -129 do not fit a byte and are dropped without failing the whole conversion. The
        // remaining 1 is padded to two digits.
        QTest::addRow("to hex skips non-bytes") << "listops/tohex" << first << TypedValues{L({I(256), I(1), I(-129)})} << NamedValues{} << result << TypedValues{S("01")};
        QTest::addRow("to hex empty") << "listops/tohex" << first << TypedValues{L({})} << NamedValues{} << result << TypedValues{S("")};
        // Operation names are case sensitive. "Sort" is unknown and falls back to concat, so 2
        // stays before 1.
        QTest::addRow("unknown operation concatenates") << "listops/Sort" << QStringList{"first", "second"} << TypedValues{L({I(2)}), L({I(1)})} << NamedValues{} << result << TypedValues{L({I(2), I(1)})};
        // Void is not an empty list: its length is void, where an empty list gives 0.
        QTest::addRow("void list") << "listops/length" << first << TypedValues{V()} << NamedValues{} << result << TypedValues{V()};
    }

    // Qt Test pairs this slot with operation_data() by name and calls it once per row.
    void operation() { checkSingleRun(); }

    void foreachRunsOncePerElement()
    {
        ComputeGraph graph;
        const QUuid loop = graph.add("listops/foreach");
        graph.feed(loop, "first", "list");
        // Nothing feeds the counter, so it steps once per graph run and its value is the number of
        // runs so far. The maximum stays well above the six reached here.
        const QUuid runs = graph.add("step_counter", {{"maximum", I(100)}});
        graph.collect(runs, "value", "runs");
        auto instance = graph.instantiate();
        ActionNode *node = nullptr;
        for (ActionNode *candidate : instance->nodes())
            if (candidate->typeId() == QLatin1String("listops/foreach"))
                node = candidate;
        QVERIFY(node);
        instance->setVariable("list", letters("abc"));

        const auto state = [&] {
            return TypedValues{node->output("activation").value(), node->output("item").value(),
                               node->output("index").value()};
        };
        instance->execute();
        // The first element is already there when execute() returns, before any event is
        // delivered.
        QCOMPARE(state(), (TypedValues{B(true), S("a"), I(0)}));
        // Each continuation is one queued call that queues the next.
        const QList<TypedValues> steps = {{B(true), S("b"), I(1)},
                                          {B(true), S("c"), I(2)},
                                          {B(true), V(), V()}};
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // One pass delivers only the calls posted before it began. A continuation queued
            // during the pass waits for the next one, so each turn of the loop sees exactly one
            // step.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            // execute() was run 1, so the continuation at i = 0 is run 2.
            QCOMPARE(instance->variable("runs"), I(i + 2));
            QCOMPARE(state(), steps[i]);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::processEvents();
        QCOMPARE(instance->variable("runs"), I(4)); // nothing further was queued

        // The list grew: the next run continues with the new element, then stops again.
        instance->setVariable("list", letters("abcd"));
        instance->execute();
        QCOMPARE(state(), (TypedValues{B(true), S("d"), I(3)}));
        // Only the final state matters here, so the event loop may spin until it is reached. The
        // element "d" and the closing run bring the counter from 4 to 6.
        QTRY_COMPARE(state(), (TypedValues{B(true), V(), V()}));
        QCOMPARE(instance->variable("runs"), I(6));
    }

    // Only a queued continuation moves foreach forward. An ordinary trigger in between shows the
    // next element without using it up, and a true reset_index starts again from the first.
    void foreachOrdinaryRunDoesNotAdvanceAndResetRestarts()
    {
        NodeProbe probe("listops/foreach", {"first", "reset_index"});
        probe.set("first", letters("xy")).set("reset_index", B(false));
        probe.run();
        COMPARE_TYPED(probe.out("item"), S("x"));
        // Another trigger before the continuation: shows the next element, no advance.
        probe.run();
        COMPARE_TYPED(probe.out("activation"), B(false));
        COMPARE_TYPED(probe.out("item"), S("y"));
        COMPARE_TYPED(probe.out("index"), I(1));
        // Exactly one continuation is pending, although the node ran twice. If the second run had
        // queued another, this pass would go beyond "y" and the item would be void.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        COMPARE_TYPED(probe.out("activation"), B(true));
        COMPARE_TYPED(probe.out("item"), S("y"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        COMPARE_TYPED(probe.out("item"), V());

        // The list was finished, so "x" at index 0 can only come from the reset, which acts in the
        // same run that delivers it.
        probe.set("reset_index", B(true)).run();
        COMPARE_TYPED(probe.out("activation"), B(true));
        COMPARE_TYPED(probe.out("item"), S("x"));
        COMPARE_TYPED(probe.out("index"), I(0));
    }

    void foreachContinuationDiesWithTheNode()
    {
        // Held by pointer so that the probe can be destroyed in the middle of the test.
        auto probe = std::make_unique<NodeProbe>("listops/foreach", QStringList{"first"});
        // Two elements make sure that a continuation is still queued when the node goes away.
        probe->set("first", letters("ab")).run();
        probe.reset(); // the queued continuation must not reach the destroyed node
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::processEvents();
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its generated moc code has to be included below
// the class.
TARVIK_TEST_MAIN(TestActionListOpsNode)
#include "tst_actionlistopsnode.moc"
