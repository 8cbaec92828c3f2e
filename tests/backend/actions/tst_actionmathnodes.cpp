/*
 * Pins the results of the arithmetic, accumulator, step counter and PID nodes by running a single
 * node in a live instance and comparing its outputs. Stateless cases are rows of one table, each
 * giving a node type, inputs, properties and expected outputs, and a shared check runs them. Nodes
 * with memory are driven through a NodeProbe: inputs are set, run() makes one step, out() reads
 * the result, and the next run on the same probe continues from the state left behind. The order
 * of runs is therefore part of those tests.
 */
#include "actions/actionpidnode.h"

#include "computegraph.h"
#include "tarviktest.h"

#include <cmath>
#include <limits>

using namespace typed;
using Model::TypedValue;

namespace {
// The two ends of the 64-bit range drive the overflow rows: largest + 1 is expected to come out as
// smallest, and smallest has no positive counterpart.
constexpr qint64 smallest = std::numeric_limits<qint64>::min();
constexpr qint64 largest = std::numeric_limits<qint64>::max();
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
} // namespace

// Arithmetic nodes, the accumulator, the step counter and the PID controller, each run
// inside a real instance with its inputs fed by variable nodes.
class TestActionMathNodes : public QObject
{
    Q_OBJECT

private slots:
    // A row streams node type, input names, input values, properties, output names and expected
    // outputs, in that order. Names and values pair up by position, so both lists of a pair need
    // the same length and order.
    void math_data()
    {
        // Qt Test needs the columns before the first row, and the values streamed into a row must
        // match them in type and order.
        addSingleRunColumns();
        const QStringList two = {"input1", "input2"};
        const QStringList one = {"input1"};
        const QStringList result = {"result"};
        const QStringList division = {"result", "remainder"};
        QTest::addRow("add integers") << "math/add" << two << TypedValues{I(2), I(3)} << NamedValues{} << result << TypedValues{I(5)};
        QTest::addRow("add integer and double") << "math/add" << two << TypedValues{I(2), D(3.0)} << NamedValues{} << result << TypedValues{D(5.0)};
        // The first operand picks the mode: text in front turns the sum into concatenation, so 3
        // is appended as "3".
        QTest::addRow("add text first concatenates") << "math/add" << two << TypedValues{S("ab"), I(3)} << NamedValues{} << result << TypedValues{S("ab3")};
        // With a number in front the text is read as a number, and the sum is real although both
        // operands are whole: 3 + 4 gives 7.0.
        QTest::addRow("add text second is a number") << "math/add" << two << TypedValues{I(3), S("4")} << NamedValues{} << result << TypedValues{D(7.0)};
        // Text that is not a number counts as 0, so 3 + 0 gives 3.0 and not Void.
        QTest::addRow("add non-number text") << "math/add" << two << TypedValues{I(3), S("x")} << NamedValues{} << result << TypedValues{D(3.0)};
        QTest::addRow("add wraps") << "math/add" << two << TypedValues{I(largest), I(1)} << NamedValues{} << result << TypedValues{I(smallest)};
        // Only two integers stay in integer mode; true counts as 1 but makes the sum real.
        QTest::addRow("add bool is real mode") << "math/add" << two << TypedValues{B(true), I(1)} << NamedValues{} << result << TypedValues{D(2.0)};
        QTest::addRow("add list counts zero") << "math/add" << two << TypedValues{L({}), I(1)} << NamedValues{} << result << TypedValues{D(1.0)};
        QTest::addRow("add text and list") << "math/add" << two << TypedValues{S("ab"), L({I(1), I(2)})} << NamedValues{} << result << TypedValues{S("ab[1, 2]")};
        // Subtracting text removes every occurrence: b-an-an-a leaves "ba".
        QTest::addRow("sub texts") << "math/sub" << two << TypedValues{S("banana"), S("an")} << NamedValues{} << result << TypedValues{S("ba")};
        // Matches are taken from the left without overlap: the first "aa" goes and the one "a"
        // after it stays.
        QTest::addRow("sub texts without overlap") << "math/sub" << two << TypedValues{S("aaa"), S("aa")} << NamedValues{} << result << TypedValues{S("a")};
        // Text is removed only from text. With a number as second operand "banana" counts as 0,
        // and 0 - 1 gives -1.0.
        QTest::addRow("sub text and number") << "math/sub" << two << TypedValues{S("banana"), I(1)} << NamedValues{} << result << TypedValues{D(-1.0)};
        QTest::addRow("sub empty text") << "math/sub" << two << TypedValues{S("abc"), S("")} << NamedValues{} << result << TypedValues{S("abc")};
        QTest::addRow("sub wraps") << "math/sub" << two << TypedValues{I(smallest), I(1)} << NamedValues{} << result << TypedValues{I(largest)};
        // Twice the largest value is 2^64 - 2, which is -2 once reduced to 64 bits.
        QTest::addRow("mul wraps") << "math/mul" << two << TypedValues{I(largest), I(2)} << NamedValues{} << result << TypedValues{I(-2)};
        QTest::addRow("mul real") << "math/mul" << two << TypedValues{D(1.5), I(4)} << NamedValues{} << result << TypedValues{D(6.0)};
        QTest::addRow("div integers") << "math/div" << two << TypedValues{I(7), I(2)} << NamedValues{} << division << TypedValues{I(3), I(1)};
        // The quotient is cut toward zero and the remainder keeps the dividend's sign: -3 * 2 + -1
        // = -7. Rounding down would give -4 and 1 instead.
        QTest::addRow("div negative dividend") << "math/div" << two << TypedValues{I(-7), I(2)} << NamedValues{} << division << TypedValues{I(-3), I(-1)};
        QTest::addRow("div by integer zero") << "math/div" << two << TypedValues{I(7), I(0)} << NamedValues{} << division << TypedValues{V(), V()};
        // The true quotient is 2^63, one more than a qint64 holds, and this division is undefined
        // in C++. It has to be caught before dividing, like a zero divisor, and empties both
        // outputs.
        QTest::addRow("div smallest by minus one") << "math/div" << two << TypedValues{I(smallest), I(-1)} << NamedValues{} << division << TypedValues{V(), V()};
        QTest::addRow("div smallest by one") << "math/div" << two << TypedValues{I(smallest), I(1)} << NamedValues{} << division << TypedValues{I(smallest), I(0)};
        QTest::addRow("div real") << "math/div" << two << TypedValues{D(7.0), I(2)} << NamedValues{} << division << TypedValues{D(3.5), D(1.0)};
        // The real remainder follows std::fmod: -7.5 minus -3 * 2 is -1.5, again with the
        // dividend's sign.
        QTest::addRow("div negative real") << "math/div" << two << TypedValues{D(-7.5), I(2)} << NamedValues{} << division << TypedValues{D(-3.75), D(-1.5)};
        // -0.0 compares equal to 0.0, so it is refused as a divisor just like the integer zero.
        QTest::addRow("div by negative zero") << "math/div" << two << TypedValues{I(7), D(-0.0)} << NamedValues{} << division << TypedValues{V(), V()};
        QTest::addRow("pow integers") << "math/pow" << two << TypedValues{I(2), I(10)} << NamedValues{} << result << TypedValues{D(1024.0)};
        QTest::addRow("pow negative exponent") << "math/pow" << two << TypedValues{I(2), I(-1)} << NamedValues{} << result << TypedValues{D(0.5)};
        // One real operand makes the result real even when the integer wins: 3 comes out as 3.0.
        QTest::addRow("max mixed") << "math/max" << two << TypedValues{I(3), D(2.5)} << NamedValues{} << result << TypedValues{D(3.0)};
        // A number that is not finite is no value, wherever it comes from.
        QTest::addRow("max NaN second") << "math/max" << two << TypedValues{D(1.0), D(notANumber)} << NamedValues{} << result << TypedValues{V()};
        QTest::addRow("min integers") << "math/min" << two << TypedValues{I(3), I(-4)} << NamedValues{} << result << TypedValues{I(-4)};
        QTest::addRow("abs integer") << "math/abs" << one << TypedValues{I(-5)} << NamedValues{} << result << TypedValues{I(5)};
        // The magnitude 2^63 does not fit, so the value wraps back to itself and stays negative.
        QTest::addRow("abs smallest") << "math/abs" << one << TypedValues{I(smallest)} << NamedValues{} << result << TypedValues{I(smallest)};
        QTest::addRow("abs real") << "math/abs" << one << TypedValues{D(-2.5)} << NamedValues{} << result << TypedValues{D(2.5)};
        const QStringList clamp = {"input1", "min", "max"};
        QTest::addRow("clamp above") << "math/clamp" << clamp << TypedValues{I(15), I(0), I(10)} << NamedValues{} << result << TypedValues{I(10)};
        QTest::addRow("clamp below") << "math/clamp" << clamp << TypedValues{I(-3), I(0), I(10)} << NamedValues{} << result << TypedValues{I(0)};
        QTest::addRow("clamp inside") << "math/clamp" << clamp << TypedValues{I(5), I(0), I(10)} << NamedValues{} << result << TypedValues{I(5)};
        // When the bounds are crossed the lower one wins: 5 is under min 10, so the result is 10
        // although max is 0.
        QTest::addRow("clamp crossed bounds") << "math/clamp" << clamp << TypedValues{I(5), I(10), I(0)} << NamedValues{} << result << TypedValues{I(10)};
        QTest::addRow("clamp NaN") << "math/clamp" << clamp << TypedValues{D(notANumber), D(0.0), D(10.0)} << NamedValues{} << result << TypedValues{V()};
        // An infinite bound is no value, so the result is Void even though 5 would lie inside the
        // range.
        QTest::addRow("clamp infinite bound") << "math/clamp" << clamp << TypedValues{D(5.0), D(0.0), D(infinity)} << NamedValues{} << result << TypedValues{V()};
        QTest::addRow("clamp bounds unlinked") << "math/clamp" << one << TypedValues{I(5)} << NamedValues{} << result << TypedValues{V()};
        const QStringList round = {"input1", "precision"};
        // 1.25 and 12.5 are both exact in binary, so this is a true tie. It goes away from zero,
        // 12.5 to 13, and the next row mirrors that for the negative side.
        QTest::addRow("round nearest") << "math/round" << round << TypedValues{D(1.25), I(1)} << NamedValues{} << result << TypedValues{D(1.3)};
        QTest::addRow("round nearest negative") << "math/round" << round << TypedValues{D(-1.25), I(1)} << NamedValues{} << result << TypedValues{D(-1.3)};
        QTest::addRow("round up") << "math/round" << round << TypedValues{D(1.21), I(1)} << NamedValues{{"type", E(1)}} << result << TypedValues{D(1.3)};
        // Type 2 rounds toward minus infinity, not toward zero: -12.1 becomes -13, hence -1.3.
        QTest::addRow("round down") << "math/round" << round << TypedValues{D(-1.21), I(1)} << NamedValues{{"type", E(2)}} << result << TypedValues{D(-1.3)};
        // A negative precision acts like 0 digits. Rounding to hundreds would have turned 2.5 into
        // 0.
        QTest::addRow("round negative precision") << "math/round" << round << TypedValues{D(2.5), I(-2)} << NamedValues{} << result << TypedValues{D(3.0)};
        // Without a linked precision input the property supplies it. The result is real even for
        // an integer input.
        QTest::addRow("round integer, precision from property") << "math/round" << one << TypedValues{I(7)} << NamedValues{{"precision", I(2)}} << result << TypedValues{D(7.0)};
        QTest::addRow("round precision property") << "math/round" << one << TypedValues{D(3.14159)} << NamedValues{{"precision", I(2)}} << result << TypedValues{D(3.14)};
        // Results that are not finite give no value, output by output.
        QTest::addRow("trig zero") << "math/trig" << one << TypedValues{I(0)} << NamedValues{} << QStringList{"sin", "cos", "tan", "ctan"} << TypedValues{D(0.0), D(1.0), D(0.0), V()};
        // 2 lies outside [-1, 1], so the arcsine and arccosine are Void while the other two
        // outputs still get values; those two add up to pi/2.
        QTest::addRow("atrig two") << "math/atrig" << one << TypedValues{I(2)} << NamedValues{} << QStringList{"asin", "acos", "atan", "actan"} << TypedValues{V(), V(), D(1.1071487177940904), D(0.4636476090008061)};
        QTest::addRow("atrig minus one and a bit") << "math/atrig" << one << TypedValues{D(-1.0000001)} << NamedValues{} << QStringList{"asin", "acos"} << TypedValues{V(), V()};
        QTest::addRow("atrig one") << "math/atrig" << one << TypedValues{I(1)} << NamedValues{} << QStringList{"asin", "acos"} << TypedValues{D(1.5707963267948966), D(0.0)};
        QTest::addRow("pow negative base, fractional exponent") << "math/pow" << two << TypedValues{D(-8.0), D(0.5)} << NamedValues{} << result << TypedValues{V()};
        QTest::addRow("pow negative base, whole exponent") << "math/pow" << two << TypedValues{D(-2.0), D(3.0)} << NamedValues{} << result << TypedValues{D(-8.0)};
        // 1e309 is beyond the largest double, about 1.8e308, so the power becomes infinite and is
        // dropped.
        QTest::addRow("pow overflows") << "math/pow" << two << TypedValues{D(10.0), D(309.0)} << NamedValues{} << result << TypedValues{V()};
        QTest::addRow("add overflows") << "math/add" << two << TypedValues{D(std::numeric_limits<double>::max()), D(std::numeric_limits<double>::max())} << NamedValues{} << result << TypedValues{V()};
        // The counterpart of the row above: the largest double is still finite and has to pass
        // through unchanged.
        QTest::addRow("add at the largest double") << "math/add" << two << TypedValues{D(std::numeric_limits<double>::max()), D(0.0)} << NamedValues{} << result << TypedValues{D(std::numeric_limits<double>::max())};
        QTest::addRow("mul overflows to -inf") << "math/mul" << two << TypedValues{D(-1e200), D(1e200)} << NamedValues{} << result << TypedValues{V()};
        // The quotient 1e600 overflows, but the remainder is finite and below 1e-300. Each output
        // is judged by itself, so only the first is Void.
        QTest::addRow("div overflows") << "math/div" << two << TypedValues{D(1e300), D(1e-300)} << NamedValues{} << division << TypedValues{V(), D(std::fmod(1e300, 1e-300))};
        // Scaling by 10^32 would reach 1e332, so the overflow happens on the way even though the
        // input is finite.
        QTest::addRow("round overflows") << "math/round" << round << TypedValues{D(1e300), I(32)} << NamedValues{} << result << TypedValues{V()};
        QTest::addRow("atrig zero") << "math/atrig" << one << TypedValues{I(0)} << NamedValues{} << QStringList{"actan"} << TypedValues{D(1.5707963267948966)};
        // An operation name the node does not know falls back to addition: 2 + 3 = 5, where a
        // modulo would give 2.
        QTest::addRow("unknown operation adds") << "math/modulo" << two << TypedValues{I(2), I(3)} << NamedValues{} << result << TypedValues{I(5)};
    }

    // Qt Test pairs this slot with math_data by name and calls it once per row, so the two must be
    // renamed together.
    void math() { checkSingleRun(); }

    void absOfNegativeZeroIsPositive()
    {
        // Negative and positive zero compare equal, so only the sign bit can tell whether abs
        // really cleared the sign.
        NodeProbe probe("math/abs", {"input1"});
        probe.set("input1", D(-0.0)).run();
        QVERIFY(!std::signbit(probe.out("result").toDouble()));
    }

    void trigComputesOnlyLinkedOutputs()
    {
        // The last argument restricts which outputs are linked. Zero has a sine, 0.0, so the Void
        // read from "sin" below means it was not computed.
        NodeProbe probe("math/trig", {"input1"}, {}, {"cos"});
        probe.set("input1", I(0)).run();
        COMPARE_TYPED(probe.out("cos"), D(1.0));
        COMPARE_TYPED(probe.out("sin"), V());
        COMPARE_TYPED(probe.instance->variable("out:cos"), D(1.0));
    }

    void voidInputVoidsEveryOutputForThatRun()
    {
        NodeProbe probe("math/div", {"input1", "input2"});
        probe.set("input1", I(9)).set("input2", I(2)).run();
        COMPARE_TYPED(probe.out("remainder"), I(1));
        // Only input2 changes; input1 keeps its 9 across runs. The last run therefore gives 9 / 4
        // = 2, which shows that the Void run left nothing behind.
        probe.set("input2", V()).run();
        COMPARE_TYPED(probe.out("result"), V());
        COMPARE_TYPED(probe.out("remainder"), V());
        probe.set("input2", I(4)).run();
        COMPARE_TYPED(probe.out("result"), I(2));
    }

    void accumulator()
    {
        // With no linked value there is nothing to add, so each run repeats the initial 10 instead
        // of giving Void.
        NodeProbe constant("accumulator", {}, {{"initial", D(10)}});
        COMPARE_TYPED(constant.run().out("value"), D(10.0));
        COMPARE_TYPED(constant.run().out("value"), D(10.0));

        NodeProbe probe("accumulator", {"value", "reset"});
        probe.set("value", I(3)).set("reset", B(false));
        COMPARE_TYPED(probe.run().out("value"), D(3.0));
        COMPARE_TYPED(probe.run().out("value"), D(6.0));
        COMPARE_TYPED(probe.run().out("value"), D(9.0));
        // A Void value gives a Void output but leaves the sum at 9, so the following 2 leads to
        // 11.
        probe.set("value", V());
        COMPARE_TYPED(probe.run().out("value"), V());
        probe.set("value", I(2));
        COMPARE_TYPED(probe.run().out("value"), D(11.0));
        // While reset is true the value input is ignored: the result is 0, not 2, and it stays
        // there on the second run.
        probe.set("reset", B(true));
        COMPARE_TYPED(probe.run().out("value"), D(0.0));
        COMPARE_TYPED(probe.run().out("value"), D(0.0));
        // Numeric text is accepted, and the sum starts again from the 0 left by the reset.
        probe.set("reset", B(false)).set("value", S("1.5"));
        COMPARE_TYPED(probe.run().out("value"), D(1.5));
    }

    // The defaults are step 1 from 0 to 10. The first run already steps, which is why the
    // sequences start at 1 and not at 0.
    void stepCounter_data()
    {
        QTest::addColumn<NamedValues>("properties");
        QTest::addColumn<QList<qint64>>("sequence");
        QTest::addRow("defaults wrap")
                << NamedValues{} << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2};
        QTest::addRow("defaults stop")
                << NamedValues{{"wrap", B(false)}} << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10};
        // 9 + 3 = 12 passes the maximum. Wrapping returns to the minimum itself, without carrying
        // over the excess 2; stopping, in the next row, settles on the maximum 10 instead.
        QTest::addRow("step three wraps") << NamedValues{{"step", I(3)}} << QList<qint64>{3, 6, 9, 0, 3};
        QTest::addRow("step three stops")
                << NamedValues{{"step", I(3)}, {"wrap", B(false)}} << QList<qint64>{3, 6, 9, 10, 10};
        // The count starts at the minimum even when going down, so the first step, 0 - 1, leaves
        // the range at once and wraps to 10.
        QTest::addRow("counting down wraps")
                << NamedValues{{"step", I(-1)}} << QList<qint64>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10};
        QTest::addRow("counting down stops")
                << NamedValues{{"step", I(-1)}, {"wrap", B(false)}} << QList<qint64>{0, 0};
        QTest::addRow("step zero") << NamedValues{{"step", I(0)}, {"minimum", I(4)}} << QList<qint64>{4, 4, 4};
        // The count starts at the given minimum, 10, but the range is put in order as 0 to 10. So
        // 11 leaves it and wraps to the lower end, 0; without wrap, in the next row, it stays at
        // 10.
        QTest::addRow("swapped bounds wrap")
                << NamedValues{{"minimum", I(10)}, {"maximum", I(0)}} << QList<qint64>{0, 1};
        QTest::addRow("swapped bounds stop")
                << NamedValues{{"minimum", I(10)}, {"maximum", I(0)}, {"wrap", B(false)}} << QList<qint64>{10, 10};
        // Starting from largest - 1, the sum 2 * largest - 1 does not fit in 64 bits. The counter
        // must land on the minimum again and not on a negative number.
        QTest::addRow("sum beyond 64 bits wraps")
                << NamedValues{{"step", I(largest)}, {"minimum", I(largest - 1)}, {"maximum", I(largest)}}
                << QList<qint64>{largest - 1, largest - 1};
    }

    void stepCounter()
    {
        QFETCH(NamedValues, properties);
        QFETCH(QList<qint64>, sequence);
        NodeProbe probe("step_counter", {}, properties);
        QList<qint64> counted;
        // The same probe serves the whole row, since the count lives in its instance. The values
        // are gathered first, so a failed comparison covers the sequence as a whole.
        for (qsizetype i = 0; i < sequence.size(); ++i)
            counted << probe.run().out("value").toInteger();
        QCOMPARE(counted, sequence);
    }

    void stepCounterFollowsLinkedBounds()
    {
        NodeProbe probe("step_counter", {"maximum", "step"});
        probe.set("maximum", I(10)).set("step", I(1));
        for (int i = 0; i < 5; ++i)
            probe.run();
        COMPARE_TYPED(probe.out("value"), I(5));
        // The count, 5, is now above the maximum. The next sum, 6, is checked against the new
        // bound 3 and wraps to the unlinked minimum, 0.
        probe.set("maximum", I(3));
        COMPARE_TYPED(probe.run().out("value"), I(0)); // cyclic: back to the minimum
        probe.set("step", V());
        COMPARE_TYPED(probe.run().out("value"), V());
        probe.set("step", I(2));
        COMPARE_TYPED(probe.run().out("value"), I(2)); // the Void run did not count
    }

    // The error is 10 - 4 = 6. The first timed step counts as 1 ms, so with both gains at 1 the
    // output is 6 + 6 * 0.001 = 6.006. The derivative adds nothing, as there is no earlier value
    // to compare with.
    void pidFirstTimedStep()
    {
        NodeProbe probe("PID", {"measurement"}, {{"target", D(10)}});
        probe.set("measurement", D(4)).run();
        COMPARE_TYPED(probe.out("output"), D(6.006));
    }

    // Each step adds its terms to the previous output, and the bounded sum is kept for the next
    // step. With use_time off a step has length 1, which keeps the expected numbers whole.
    void pidSteps_data()
    {
        QTest::addColumn<NamedValues>("properties");
        QTest::addColumn<TypedValues>("measurements");
        QTest::addColumn<TypedValue>("max");
        QTest::addColumn<TypedValues>("outputs");
        QTest::addColumn<TypedValue>("min");
        const NamedValues untimed = {{"use_time", B(false)}};
        // Appends a row's own properties to a fresh copy of the untimed set, so rows do not affect
        // each other.
        auto with = [&](NamedValues extra) {
            NamedValues all = untimed;
            all.insert(all.end(), extra.begin(), extra.end());
            return all;
        };
        // The bounds are linked in every row, and an infinite one would count as no value, so "no
        // bound" has to be the finite extremes. lowest() is needed for the minimum because min()
        // is the smallest positive double.
        const TypedValue noMax = D(std::numeric_limits<double>::max());
        const TypedValue noMin = D(std::numeric_limits<double>::lowest());
        QTest::addRow("output moves by the proportional term")
                << with({{"Ki", D(0)}, {"Kd", D(0)}, {"target", D(2)}})
                << TypedValues{D(0), D(0), D(0), D(0)} << noMax
                << TypedValues{D(2), D(4), D(6), D(8)} << noMin;
        // The sum 6 is cut to 5 on the third step, and the output stays there while the error
        // remains 2.
        QTest::addRow("bounded by max")
                << with({{"Ki", D(0)}, {"Kd", D(0)}, {"target", D(2)}})
                << TypedValues{D(0), D(0), D(0), D(0)} << D(5)
                << TypedValues{D(2), D(4), D(5), D(5)} << noMin;
        QTest::addRow("initial above max starts at max")
                << with({{"Kp", D(0)}, {"Ki", D(0)}, {"Kd", D(0)}, {"initial", D(150)}})
                << TypedValues{D(0)} << D(100) << TypedValues{D(100)} << noMin;
        // The integral itself grows 1, 2, 3 and is added to the output each time, which gives 1, 3
        // and 6.
        QTest::addRow("integral accumulates")
                << with({{"Kp", D(0)}, {"Kd", D(0)}, {"target", D(1)}})
                << TypedValues{D(0), D(0), D(0)} << noMax << TypedValues{D(1), D(3), D(6)} << noMin;
        QTest::addRow("integral holds at max")
                << with({{"Kp", D(0)}, {"Kd", D(0)}, {"target", D(1)}})
                << TypedValues{D(0), D(0), D(2), D(2)} << D(0.5)
                // Held at 1 while at max, so two negative steps take it to -1; a wound-up
                // integral of 2 would still give 0.5 on the fourth step.
                << TypedValues{D(0.5), D(0.5), D(0.5), D(-0.5)} << noMin;
        // With both bounds set the integral stays within ±|max − min| (here ±1): an
        // unbounded integral of 10 would be used up by the next step's −10 and keep the
        // output where it was.
        QTest::addRow("integral bounded above by the range")
                << with({{"Kp", D(0)}, {"Kd", D(0)}, {"target", D(10)}})
                << TypedValues{D(0), D(20)} << D(1) << TypedValues{D(1), D(0)} << D(0);
        // The mirror case: the error -10 is held at -1 and takes the output from 1 to 0. The next
        // error, +10, lifts the integral to 1 and the output back to 1; an unbounded integral
        // would only have returned to 0.
        QTest::addRow("integral bounded below by the range")
                << with({{"Kp", D(0)}, {"Kd", D(0)}, {"target", D(10)}, {"initial", D(1)}})
                << TypedValues{D(20), D(0)} << D(1) << TypedValues{D(0), D(1)} << D(0);
        // The second 2 moves the output by another -2, so the term follows the measurement's value
        // and not its change since the previous step.
        QTest::addRow("proportional on measurement")
                << with({{"Ki", D(0)}, {"Kd", D(0)}, {"prop_on_measure", E(1)}})
                << TypedValues{D(0), D(2), D(2)} << noMax << TypedValues{D(0), D(-2), D(-4)} << noMin;
        // Only the change counts: the jump from 0 to 3 adds -3 once, and the unchanged second 3
        // adds nothing.
        QTest::addRow("derivative on measurement")
                << with({{"Kp", D(0)}, {"Ki", D(0)}, {"diff_on_measure", E(1)}})
                << TypedValues{D(0), D(3), D(3)} << noMax << TypedValues{D(0), D(-3), D(-3)} << noMin;
        // With a constant target the error falls by exactly what the measurement rises, so the
        // numbers equal those of the row above.
        QTest::addRow("derivative on error")
                << with({{"Kp", D(0)}, {"Ki", D(0)}})
                << TypedValues{D(0), D(3), D(3)} << noMax << TypedValues{D(0), D(-3), D(-3)} << noMin;
        // A Void run leaves the kept output at 2, so the last step's error of 2 - 4 = -2 brings it
        // to 0.
        QTest::addRow("void measurement skips the step")
                << with({{"Ki", D(0)}, {"Kd", D(0)}, {"target", D(2)}})
                << TypedValues{V(), D(0), V(), D(4)} << noMax << TypedValues{V(), D(2), V(), D(0)} << noMin;
        // Step three's terms are -inf and +inf: a NaN kept as the last output would be the
        // output of every later step.
        QTest::addRow("a step that is not finite is skipped")
                << with({{"Kp", D(10)}, {"Ki", D(0)}, {"Kd", D(-1)}, {"target", D(0)}})
                << TypedValues{D(0), noMin, noMax, D(0), D(0), D(50)} << D(100)
                << TypedValues{D(0), D(100), V(), D(100), D(100), D(-100)} << D(-100);
        // The initial 0 is first clamped to 10, then the step adds the target.
        const auto crossed = [&](double target) {
            return with({{"Ki", D(0)}, {"Kd", D(0)}, {"target", D(target)}});
        };
        QTest::addRow("crossed bounds, sum 3") << crossed(-7) << TypedValues{D(0)} << D(5) << TypedValues{D(10)} << D(10);
        // 10 - 3 = 7 is both below min 10 and above max 5. The lower bound decides, giving 10.
        QTest::addRow("crossed bounds, sum 7") << crossed(-3) << TypedValues{D(0)} << D(5) << TypedValues{D(10)} << D(10);
        // 12 is not below min, only above max, so it drops to 5 and is not raised to 10 again.
        // Together the three rows fix the order in which the bounds are tested.
        QTest::addRow("crossed bounds, sum 12") << crossed(2) << TypedValues{D(0)} << D(5) << TypedValues{D(5)} << D(10);
    }

    void pidSteps()
    {
        QFETCH(NamedValues, properties);
        QFETCH(TypedValues, measurements);
        QFETCH(TypedValue, max);
        QFETCH(TypedValues, outputs);
        QFETCH(TypedValue, min);
        NodeProbe probe("PID", {"measurement", "max", "min"}, properties);
        probe.set("max", max).set("min", min);
        // Every step is checked as it happens because the next one builds on it. A row needs at
        // least as many outputs as measurements, since both are read with the same index.
        for (qsizetype i = 0; i < measurements.size(); ++i) {
            probe.set("measurement", measurements[i]).run();
            COMPARE_TYPED(probe.out("output"), outputs[i]);
        }
    }

    void pidIntegralReset()
    {
        NodeProbe probe("PID", {"measurement", "reset_i"},
                        {{"use_time", B(false)}, {"Kp", D(0)}, {"Kd", D(0)}, {"target", D(1)}});
        probe.set("measurement", D(0)).set("reset_i", B(false));
        COMPARE_TYPED(probe.run().out("output"), D(1));
        COMPARE_TYPED(probe.run().out("output"), D(3));
        // The reset clears the integral but keeps the output: it stays at 3 instead of rising to 6
        // or falling to 0.
        probe.set("reset_i", B(true));
        COMPARE_TYPED(probe.run().out("output"), D(3)); // integral back to 0 after this step
        probe.set("reset_i", V()); // accepted, reads false
        // Integration starts afresh with 1, so 3 + 1 = 4. Had the integral of 2 survived, the
        // output would be 6.
        COMPARE_TYPED(probe.run().out("output"), D(4));
    }

    void pidUnlinkedMeasurementGivesVoid()
    {
        // A measurement that was never linked is treated like a Void one, so no step is made.
        NodeProbe probe("PID", {});
        COMPARE_TYPED(probe.run().out("output"), V());
    }

    // An empty optional stands for no previous timed run. Elapsed milliseconds become seconds,
    // with 1 ms as the lower limit, so that a change divided by the step never divides by zero.
    void pidTimedStepNeverZero_data()
    {
        QTest::addColumn<std::optional<qint64>>("elapsed");
        QTest::addColumn<double>("seconds");
        QTest::addRow("first timed run") << std::optional<qint64>() << 0.001;
        QTest::addRow("same millisecond") << std::optional<qint64>(0) << 0.001;
        QTest::addRow("quarter second") << std::optional<qint64>(250) << 0.25;
    }

    void pidTimedStepNeverZero()
    {
        QFETCH(std::optional<qint64>, elapsed);
        QFETCH(double, seconds);
        QCOMPARE(ActionPIDNode::timedStep(elapsed), seconds);
    }

    void pidBackToBackTimedRunsStayFinite()
    {
        // With Kp and Ki at 0 only the derivative is left. The measurement jumps by 5 on every
        // run, so two runs within one millisecond divide that jump by 0.001, giving 5000 in size,
        // instead of by zero.
        NodeProbe probe("PID", {"measurement"}, {{"Kp", D(0)}, {"Ki", D(0)}});
        for (int i = 0; i < 20; ++i) {
            probe.set("measurement", D(i % 2 ? 5 : 0)).run();
            QVERIFY(std::isfinite(probe.out("output").toDouble()));
        }
    }
};

TARVIK_TEST_MAIN(TestActionMathNodes)
#include "tst_actionmathnodes.moc"
