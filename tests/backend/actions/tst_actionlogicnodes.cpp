/*
 * Tests the logic, comparison and flow-control nodes by feeding typed values to their inputs,
 * running them and comparing the outputs. Logic and comparison rows need a single run on a fresh
 * node. Flow-control rows list several runs for one node, because some of these nodes remember
 * earlier runs and the order of the values decides the outcome. The cases also pin down how void
 * differs from false, how mixed types are converted, and which operation an unknown name falls
 * back to.
 */
#include "computegraph.h"
#include "tarviktest.h"

#include <limits>

using namespace typed;
using Model::TypedValue;

namespace {
const double logicNan = std::numeric_limits<double>::quiet_NaN();

// Lets a row build two values that share a uid but differ in kind.
Model::TypedValue entity(Model::EntityKind kind, const QUuid &uid)
{
    return TypedValue::fromEntity(Model::EntityRef(kind, uid));
}
} // namespace

// Boolean logic, comparison and flow-control nodes, run inside a real instance with
// their inputs fed by variable nodes.
class TestActionLogicNodes : public QObject
{
    Q_OBJECT

private slots:
    void logic_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("bitMode");
        QTest::addColumn<TypedValues>("values");
        QTest::addColumn<TypedValue>("expected");
        // Outside bit mode each input is reduced to true or false and the result is a boolean, so
        // 2 counts as true.
        QTest::addRow("and with a non-zero integer") << "logic/and" << false << TypedValues{B(true), I(2)} << B(true);
        QTest::addRow("and with zero") << "logic/and" << false << TypedValues{B(true), I(0)} << B(false);
        QTest::addRow("or") << "logic/or" << false << TypedValues{B(false), S("x")} << B(true);
        QTest::addRow("xor both true") << "logic/xor" << false << TypedValues{B(true), B(true)} << B(false);
        QTest::addRow("xor one true") << "logic/xor" << false << TypedValues{B(false), B(true)} << B(true);
        QTest::addRow("not integer") << "logic/not" << false << TypedValues{I(5)} << B(false);
        QTest::addRow("not false") << "logic/not" << false << TypedValues{B(false)} << B(true);
        // 12 is 1100 and 10 is 1010 in binary, which gives 1000 (8) for and, 1110 (14) for or, and
        // 0110 (6) for xor.
        QTest::addRow("bit and") << "logic/and" << true << TypedValues{I(12), I(10)} << I(8);
        QTest::addRow("bit or") << "logic/or" << true << TypedValues{I(12), I(10)} << I(14);
        QTest::addRow("bit xor") << "logic/xor" << true << TypedValues{I(12), I(10)} << I(6);
        // Inverting all bits of a signed integer n gives -n - 1, hence -1 for 0 and -6 for 5.
        QTest::addRow("bit not zero") << "logic/not" << true << TypedValues{I(0)} << I(-1);
        QTest::addRow("bit not five") << "logic/not" << true << TypedValues{I(5)} << I(-6);
        // The mode decides the result type, not the inputs: two booleans still give the integer 1.
        QTest::addRow("bit and of bools is an integer") << "logic/and" << true << TypedValues{B(true), B(true)} << I(1);
        // 3.7 is cut to 3, and 3 & 7 is 3. Rounding to 4 would give 4.
        QTest::addRow("bit mode truncates doubles") << "logic/and" << true << TypedValues{D(3.7), I(7)} << I(3);
        // An unknown name runs as "and", which gives false here. A real nand of true and false
        // would be true.
        QTest::addRow("unknown operation is and") << "logic/nand" << false << TypedValues{B(true), B(false)} << B(false);
    }

    void logic()
    {
        QFETCH(QString, type);
        QFETCH(bool, bitMode);
        QFETCH(TypedValues, values);
        QFETCH(TypedValue, expected);
        // "Not" is the one operation with a single input, and its port has another name. The row
        // has to supply a value for each port listed here.
        const QStringList ports = type == QLatin1String("logic/not")
                ? QStringList{"input"}
                : QStringList{"input1", "input2"};
        // The mode is a property set when the node is created, not a value fed through a port.
        NodeProbe probe(type, ports, {{"bitMode", B(bitMode)}});
        QVERIFY(probe.node);
        for (qsizetype i = 0; i < ports.size(); ++i)
            probe.set(ports[i], values[i]);
        COMPARE_TYPED(probe.run().out("result"), expected);
    }

    // A missing input is not read as false. Whether the port is unlinked or linked but void, the
    // result is void.
    void logicNeedsEveryInput()
    {
        NodeProbe unlinked("logic/and", {"input1"});
        COMPARE_TYPED(unlinked.set("input1", B(true)).run().out("result"), V());

        NodeProbe probe("logic/or", {"input1", "input2"});
        // One true input would already settle an "or", yet the void input still makes the result
        // void.
        probe.set("input1", V()).set("input2", B(true));
        COMPARE_TYPED(probe.run().out("result"), V());
        // On the same node, a real false in place of the void is enough to get a result.
        probe.set("input1", B(false));
        COMPARE_TYPED(probe.run().out("result"), B(true));
    }

    void comparison_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<TypedValue>("first");
        QTest::addColumn<TypedValue>("second");
        QTest::addColumn<bool>("expected");
        const QUuid uid = QUuid::createUuid();
        QTest::addRow("3 < 5") << "compare/lesser" << I(3) << I(5) << true;
        QTest::addRow("5 < 5") << "compare/lesser" << I(5) << I(5) << false;
        QTest::addRow("5 <= 5") << "compare/lesseroreq" << I(5) << I(5) << true;
        QTest::addRow("5 >= 6") << "compare/greateroreq" << I(5) << I(6) << false;
        // The second value is converted to the type of the first before they are compared, so
        // swapping the operands can change the answer, as the rows below show.
        QTest::addRow("integer equals text") << "compare/equals" << I(10) << S("10") << true;
        QTest::addRow("text equals integer") << "compare/equals" << S("10") << I(10) << true;
        // The first value is text, so 9 becomes "9", and "10" sorts before it because "1" is less
        // than "9". With the integer first, in the next row, 10 < 9 is false.
        QTest::addRow("texts compare by code units") << "compare/lesser" << S("10") << I(9) << true;
        QTest::addRow("integer against text") << "compare/lesser" << I(10) << S("9") << false;
        // With the integer first, 10.7 is cut to 10 and the two are equal. With the double first,
        // 10 becomes 10.0 and differs from 10.7.
        QTest::addRow("integer truncates double") << "compare/equals" << I(10) << D(10.7) << true;
        QTest::addRow("double against integer") << "compare/equals" << D(10.7) << I(10) << false;
        QTest::addRow("case matters") << "compare/equals" << S("abc") << S("ABC") << false;
        QTest::addRow("true > false") << "compare/greater" << B(true) << B(false) << true;
        // The integer 2 becomes true, and false is less than true.
        QTest::addRow("false < integer 2") << "compare/lesser" << B(false) << I(2) << true;
        // Lists are compared by length alone: three integers equal three texts.
        QTest::addRow("lists of equal length") << "compare/equals" << L({I(1), I(2), I(3)}) << L({S("a"), S("b"), S("c")}) << true;
        QTest::addRow("shorter list") << "compare/lesser" << L({I(1), I(2)}) << L({I(1), I(2), I(3)}) << true;
        // The integer counts as a list of one element, so the lengths match although the values 1
        // and 5 differ.
        QTest::addRow("list and integer") << "compare/equals" << L({I(1)}) << I(5) << true;
        // Only the uid decides: a zone and a device with the same uid are equal.
        QTest::addRow("entities ignore kinds") << "compare/equals" << entity(Model::EntityKind::Zone, uid) << entity(Model::EntityKind::Device, uid) << true;
        QTest::addRow("enum against integer") << "compare/greater" << E(3) << I(2) << true;
        // The fallback is "lesser", which is true for 1 and 2. Falling back to equals or greater
        // would give false.
        QTest::addRow("unknown operation is lesser") << "compare/between" << I(1) << I(2) << true;
    }

    void comparison()
    {
        QFETCH(QString, type);
        QFETCH(TypedValue, first);
        QFETCH(TypedValue, second);
        QFETCH(bool, expected);
        NodeProbe probe(type, {"input1", "input2"});
        QVERIFY(probe.node);
        probe.set("input1", first).set("input2", second).run();
        COMPARE_TYPED(probe.out("result"), B(expected));
    }

    // A NaN never reaches a node: the input holds no value, so a comparison with it gives
    // none either, whichever way it is asked.
    void comparisonOfNaNGivesNoValue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<TypedValue>("first");
        QTest::addColumn<TypedValue>("second");
        // By the usual floating-point rules NaN differs from itself, so noteq would be true and
        // equals false. Here both have to be void.
        QTest::addRow("not equal") << "compare/noteq" << D(logicNan) << D(logicNan);
        QTest::addRow("equals") << "compare/equals" << D(logicNan) << D(logicNan);
        QTest::addRow("lesser or equal, first") << "compare/lesseroreq" << D(logicNan) << D(1.0);
        // One NaN on either side is enough to leave the result void.
        QTest::addRow("greater, second") << "compare/greater" << D(1.0) << D(logicNan);
    }

    void comparisonOfNaNGivesNoValue()
    {
        QFETCH(QString, type);
        QFETCH(TypedValue, first);
        QFETCH(TypedValue, second);
        NodeProbe probe(type, {"input1", "input2"});
        QVERIFY(probe.node);
        probe.set("input1", first).set("input2", second).run();
        // A result of false would fail too, since only void means that no comparison took place.
        // The message shows the value that came instead.
        QVERIFY2(probe.out("result").isVoid(), qPrintable(probe.out("result").toString()));
    }

    void comparisonNeedsBothInputs()
    {
        // The second port is left unlinked, and that gives void rather than a comparison with some
        // default value.
        NodeProbe probe("compare/equals", {"input1"});
        COMPARE_TYPED(probe.set("input1", I(1)).run().out("result"), V());
    }

    // One row per run: the values fed, then what each output holds afterwards.
    void flowControl_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("ports");
        // Each inner list holds one value per port, in port order. The expected column has one
        // entry per run, with one value per output.
        QTest::addColumn<QList<TypedValues>>("runs");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<QList<TypedValues>>("expected");
        // The true condition selects the data port, which is not linked, so the output is void.
        // The 5 on the else port must not take its place.
        QTest::addRow("gate true with unlinked data")
                << "flowcontrol/gate" << QStringList{"condition", "else"}
                << QList<TypedValues>{{B(true), I(5)}} << QStringList{"data"}
                << QList<TypedValues>{{V()}};
        // The condition is reduced to true or false: false and 0 take the else value 5, while the
        // text "yes" lets the data value 1 through.
        QTest::addRow("gate false takes else")
                << "flowcontrol/gate" << QStringList{"condition", "data", "else"}
                << QList<TypedValues>{{B(false), I(1), I(5)}, {S("yes"), I(1), I(5)}, {I(0), I(1), I(5)}}
                << QStringList{"data"} << QList<TypedValues>{{I(5)}, {I(1)}, {I(5)}};
        // A void condition is not false: neither the data nor the else value comes out.
        QTest::addRow("gate with void condition")
                << "flowcontrol/gate" << QStringList{"condition", "data", "else"}
                << QList<TypedValues>{{V(), I(1), I(5)}} << QStringList{"data"}
                << QList<TypedValues>{{V()}};
        QTest::addRow("merge prefers the primary")
                << "flowcontrol/reverse_gate" << QStringList{"data", "otherData"}
                << QList<TypedValues>{{I(1), I(2)}, {V(), I(2)}, {V(), V()}}
                << QStringList{"data"} << QList<TypedValues>{{I(1)}, {I(2)}, {V()}};
        // The double braces make one run without values, so the node is still run once.
        QTest::addRow("merge with nothing linked")
                << "flowcontrol/reverse_gate" << QStringList{} << QList<TypedValues>{{}}
                << QStringList{"data"} << QList<TypedValues>{{V()}};
        // The output that is not chosen is void, and a void condition leaves both void.
        QTest::addRow("branch")
                << "flowcontrol/branch" << QStringList{"data", "condition"}
                << QList<TypedValues>{{I(7), B(true)}, {I(8), B(false)}, {I(9), V()}}
                << QStringList{"ifTrue", "ifFalse"}
                << QList<TypedValues>{{I(7), V()}, {V(), I(8)}, {V(), V()}};
        // After 1 has passed, later values are held back. A reset counts only in a run that also
        // carries data: in run 3 the data is void, so the 3 that follows is still blocked, while 4
        // arrives together with its reset and passes. The 5 is blocked again.
        QTest::addRow("once")
                << "flowcontrol/once" << QStringList{"data", "reset"}
                << QList<TypedValues>{{I(1), B(false)}, {I(2), B(false)}, {V(), B(true)}, {I(3), B(false)}, {I(4), B(true)}, {I(5), B(false)}}
                << QStringList{"data"}
                << QList<TypedValues>{{I(1)}, {V()}, {V()}, {V()}, {I(4)}, {V()}};
        // Values go to data1 and data2 in turn, with state false and then true. The void run
        // clears the outputs but does not take a turn, so 3 goes to data1, as it would have
        // without that run.
        QTest::addRow("flip-flop")
                << "flowcontrol/flipflop" << QStringList{"data"}
                << QList<TypedValues>{{I(1)}, {I(2)}, {V()}, {I(3)}}
                << QStringList{"state", "data1", "data2"}
                << QList<TypedValues>{{B(false), I(1), V()}, {B(true), V(), I(2)}, {V(), V(), V()}, {B(false), I(3), V()}};
        // A value passes only when it differs from the previous one. The type counts as well, so
        // the double 1.0 passes right after the integer 1.
        QTest::addRow("changed")
                << "flowcontrol/changed" << QStringList{"data"}
                << QList<TypedValues>{{I(1)}, {I(1)}, {I(2)}, {I(2)}, {V()}, {I(1)}, {D(1.0)}}
                << QStringList{"data"}
                << QList<TypedValues>{{I(1)}, {V()}, {I(2)}, {V()}, {V()}, {I(1)}, {D(1.0)}};
        // Data passes only while the signal is void. A false signal is still a value and blocks
        // the 2.
        QTest::addRow("on void input")
                << "flowcontrol/on_void_input" << QStringList{"signal", "data"}
                << QList<TypedValues>{{V(), I(1)}, {B(false), I(2)}, {V(), I(3)}}
                << QStringList{"data"} << QList<TypedValues>{{I(1)}, {V()}, {I(3)}};
        QTest::addRow("on void input unlinked")
                << "flowcontrol/on_void_input" << QStringList{"data"}
                << QList<TypedValues>{{I(1)}} << QStringList{"data"} << QList<TypedValues>{{I(1)}};
        // A false value still counts as a signal. Only a void or unlinked input reports false.
        QTest::addRow("has signal")
                << "flowcontrol/is_input_not_void" << QStringList{"signal"}
                << QList<TypedValues>{{B(false)}, {V()}} << QStringList{"has_signal"}
                << QList<TypedValues>{{B(true)}, {B(false)}};
        QTest::addRow("has signal unlinked")
                << "flowcontrol/is_input_not_void" << QStringList{} << QList<TypedValues>{{}}
                << QStringList{"has_signal"} << QList<TypedValues>{{B(false)}};
        // Names are case sensitive, so "Once" is not the once node but falls back to the gate,
        // which is why a condition port is linked.
        QTest::addRow("other letter case is a gate")
                << "flowcontrol/Once" << QStringList{"condition", "data"}
                << QList<TypedValues>{{B(true), I(1)}} << QStringList{"data"}
                << QList<TypedValues>{{I(1)}};
    }

    void flowControl()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, ports);
        QFETCH(QList<TypedValues>, runs);
        QFETCH(QStringList, outputs);
        QFETCH(QList<TypedValues>, expected);
        // One probe serves all runs of a row. Once, flip-flop and changed keep state between runs,
        // and a new node for each run would lose it.
        NodeProbe probe(type, ports);
        QVERIFY(probe.node);
        for (qsizetype run = 0; run < runs.size(); ++run) {
            // Every linked port is set before each run, so no value is left over from the previous
            // one.
            for (qsizetype i = 0; i < ports.size(); ++i)
                probe.set(ports[i], runs[run][i]);
            probe.run();
            for (qsizetype i = 0; i < outputs.size(); ++i)
                COMPARE_TYPED(probe.out(outputs[i]), expected[run][i]);
        }
    }

    // An unknown flow-control name still creates a node, and it takes over the gate's displayed
    // name and its condition input.
    void unknownFlowControlHasTheGateDescription()
    {
        NodeProbe probe("flowcontrol/teleport", {});
        QVERIFY(probe.node);
        // The name is compared with the literal Russian text, so renaming the gate breaks this
        // check.
        QCOMPARE(probe.node->name(), QStringLiteral("Если"));
        QVERIFY(probe.node->findInput(QStringLiteral("condition")));
    }
};

// The generated moc code is included below the class, because the Q_OBJECT class lives in this
// .cpp file.
TARVIK_TEST_MAIN(TestActionLogicNodes)
#include "tst_actionlogicnodes.moc"
