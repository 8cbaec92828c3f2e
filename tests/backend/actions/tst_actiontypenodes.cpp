/*
 * Runs type-conversion, enum and variable nodes in a live instance and compares the typed values
 * that come out. Single-node cases go through a NodeProbe, given the inputs to link and the
 * properties to store, then set, run and read. Variable cases wire a ComputeGraph to named
 * instance variables, instantiate it and call execute() after the variables are set. The
 * instance's variables are therefore both the test's way in and out and the store the variable
 * node works on.
 */
#include "computegraph.h"
#include "tarviktest.h"

using namespace typed;
using Model::TypedValue;

// Constant and converting type nodes, the enum node and the variable node, run inside a
// real instance.
class TestActionTypeNodes : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<TypedValue>("value");
        QTest::addColumn<TypedValue>("expected");
        // Conversion truncates towards zero: 2.9 gives 2 and -2.9 gives -2, where rounding would
        // give 3 and -3 and flooring would give -3 for the second.
        QTest::addRow("integer from 2.9") << "type/integer" << D(2.9) << I(2);
        QTest::addRow("integer from -2.9") << "type/integer" << D(-2.9) << I(-2);
        QTest::addRow("integer from text 42") << "type/integer" << S("42") << I(42);
        // Text must be an integer as a whole. "4.2" gives 0, not the 4 that the double 4.2 would
        // truncate to.
        QTest::addRow("integer from text 4.2") << "type/integer" << S("4.2") << I(0);
        QTest::addRow("integer from true") << "type/integer" << B(true) << I(1);
        QTest::addRow("integer from enum") << "type/integer" << E(3) << I(3);
        // A list is not unwrapped, even with a single entry: [1] gives 0, not 1.
        QTest::addRow("integer from list") << "type/integer" << L({I(1)}) << I(0);
        QTest::addRow("double from text") << "type/double" << S("2.5") << D(2.5);
        QTest::addRow("double from letters") << "type/double" << S("abc") << D(0.0);
        // Text counts as true by not being empty, whatever it says, so "0" is true and only the
        // next row's empty text is false.
        QTest::addRow("bool from text 0") << "type/bool" << S("0") << B(true);
        QTest::addRow("bool from empty text") << "type/bool" << S("") << B(false);
        QTest::addRow("bool from empty list") << "type/bool" << L({}) << B(false);
        QTest::addRow("bool from 0.0") << "type/bool" << D(0.0) << B(false);
        QTest::addRow("string from 0.5") << "type/string" << D(0.5) << S("0.5");
        // Doubles are written with six significant digits, so 12345678 loses its last two and
        // turning the text back into a number would give 12345700.
        QTest::addRow("string from 12345678") << "type/string" << D(12345678) << S("1.23457e+07");
        QTest::addRow("string from false") << "type/string" << B(false) << S("False");
        QTest::addRow("string from list") << "type/string" << L({I(1), I(2)}) << S("[1, 2]");
        // A single value is wrapped as a one-entry list, while the next row's list passes through
        // with its entries' own types.
        QTest::addRow("list from integer") << "type/list" << I(5) << L({I(5)});
        QTest::addRow("list passes a list") << "type/list" << L({S("a"), D(1.5)}) << L({S("a"), D(1.5)});
        QTest::addRow("enum from 2.7") << "type/enum" << D(2.7) << E(2);
        // An unknown kind still yields a working node, which converts as an integer does: 3.5
        // gives 3.
        QTest::addRow("unknown kind is integer") << "type/complex" << D(3.5) << I(3);
    }

    void conversion()
    {
        QFETCH(QString, type);
        QFETCH(TypedValue, value);
        QFETCH(TypedValue, expected);
        NodeProbe probe(type, {"value"});
        // QVERIFY leaves the slot on failure, so a node that was not created is never run.
        QVERIFY(probe.node);
        COMPARE_TYPED(probe.set("value", value).run().out("value"), expected);
    }

    void constantAndHeldValues()
    {
        NodeProbe fresh("type/integer", {});
        COMPARE_TYPED(fresh.run().out("value"), I(0));

        // The stored text is converted to the node's type, and the second run must repeat the
        // result: running does not use up a held value.
        NodeProbe stored("type/double", {}, {{"value", S("1.5")}});
        COMPARE_TYPED(stored.run().out("value"), D(1.5));
        COMPARE_TYPED(stored.run().out("value"), D(1.5));

        NodeProbe linked("type/integer", {"value"});
        COMPARE_TYPED(linked.set("value", I(4)).run().out("value"), I(4));
        // Void passes through a linked input as Void instead of becoming 0, and it does not stick:
        // the 7 sent next comes out as 7.
        COMPARE_TYPED(linked.set("value", V()).run().out("value"), V());
        COMPARE_TYPED(linked.set("value", I(7)).run().out("value"), I(7));
        COMPARE_TYPED(linked.node->property(QStringLiteral("value")).value(), I(7));
    }

    void storedVoidVoidsTheUnlinkedOutput()
    {
        NodeProbe probe("type/integer", {}, {{"value", V()}});
        // The property keeps its type; the bound input holds the Void it was given.
        COMPARE_TYPED(probe.node->property(QStringLiteral("value")).value(), I(0));
        // Here Void differs from having nothing stored, which gave 0 for the same node type in the
        // test above.
        COMPARE_TYPED(probe.run().out("value"), V());
    }

    void enumNode_data()
    {
        QTest::addColumn<NamedValues>("properties");
        QTest::addColumn<bool>("linkIndex");
        QTest::addColumn<TypedValue>("linkedIndex");
        QTest::addColumn<TypedValue>("expected");
        QTest::addRow("defaults") << NamedValues{} << false << V() << E(0);
        // The index is not clamped to the list: two entries have indexes 0 and 1, yet 3 stays 3.
        QTest::addRow("index past the list")
                << NamedValues{{"list", L({S("a"), S("b")})}, {"index", I(3)}} << false << V() << E(3);
        QTest::addRow("negative index") << NamedValues{{"index", I(-1)}} << false << V() << E(-1);
        // The stored 5 loses to the linked 2.
        QTest::addRow("linked index wins") << NamedValues{{"index", I(5)}} << true << I(2) << E(2);
        QTest::addRow("linked void") << NamedValues{} << true << V() << V();
        QTest::addRow("stored void index") << NamedValues{{"index", V()}} << false << V() << V();
    }

    void enumNode()
    {
        QFETCH(NamedValues, properties);
        QFETCH(bool, linkIndex);
        QFETCH(TypedValue, linkedIndex);
        QFETCH(TypedValue, expected);
        NodeProbe probe("enum", linkIndex ? QStringList{"index"} : QStringList{}, properties);
        QVERIFY(probe.node);
        // Also called for rows without a link, where the value is Void; "defaults" still expects
        // 0, so this call must not affect an unlinked index.
        probe.set("index", linkedIndex);
        COMPARE_TYPED(probe.run().out("value"), expected);
    }

    void variableInitialAndSave()
    {
        ComputeGraph graph;
        const QUuid variable = graph.add("variable", {{"name", S("power")}});
        graph.feed(variable, "initial", "src:initial");
        graph.collect(variable, "output", "seen");
        auto instance = graph.instantiate();
        instance->execute(); // Void on "initial" does not stop the node
        COMPARE_TYPED(instance->variable("seen"), V());
        instance->setVariable("src:initial", I(5));
        instance->execute();
        COMPARE_TYPED(instance->variable("power"), I(5));
        COMPARE_TYPED(instance->variable("seen"), I(5));

        // "power" now holds 5, so a new initial value must not replace it.
        instance->setVariable("src:initial", I(7));
        instance->execute();
        COMPARE_TYPED(instance->variable("seen"), I(5)); // initial counts only while unset
    }

    void variableSaveIsLoadedInTheSameRun()
    {
        ComputeGraph graph;
        const QUuid variable = graph.add("variable", {{"name", S("power")}});
        graph.feed(variable, "input", "src:input");
        graph.collect(variable, "output", "seen");
        auto instance = graph.instantiate();
        // The variable starts at 5 so that the order shows: were the output loaded before the
        // input is saved, "seen" would be 5 instead of 3.
        instance->setVariable("power", I(5));
        instance->setVariable("src:input", I(3));
        instance->execute();
        COMPARE_TYPED(instance->variable("power"), I(3));
        COMPARE_TYPED(instance->variable("seen"), I(3));
    }

    void variableVoidInputSkipsTheNode()
    {
        ComputeGraph graph;
        const QUuid variable = graph.add("variable", {{"name", S("v")}});
        graph.feed(variable, "input", "src");
        graph.collect(variable, "output", "seen");
        auto instance = graph.instantiate();
        instance->setVariable("v", I(5));
        // Unlike "initial", a Void "input" stops the node, so the stored 5 is neither overwritten
        // nor loaded to the output.
        instance->execute(); // "src" is unset: Void on the linked input
        COMPARE_TYPED(instance->variable("v"), I(5));
        ActionNode *node = nullptr;
        for (ActionNode *candidate : instance->nodes())
            if (candidate->property(QStringLiteral("name")).value() == S("v"))
                node = candidate;
        QVERIFY(node);
        COMPARE_TYPED(node->output(QStringLiteral("output")).value(), V());
    }

    void variableNames_data()
    {
        QTest::addColumn<TypedValue>("name");
        QTest::addColumn<QString>("stored");
        QTest::addRow("default empty name") << V() << QString();
        // A name that is not text is used in its text form, so the integer 12 addresses the
        // variable "12".
        QTest::addRow("integer name") << I(12) << QStringLiteral("12");
        QTest::addRow("case kept") << S("Power") << QStringLiteral("Power");
    }

    void variableNames()
    {
        QFETCH(TypedValue, name);
        QFETCH(QString, stored);
        ComputeGraph graph;
        // Void in the name column means the node is added without a name property, and its value
        // is then expected under the empty name.
        const QUuid variable = name.isVoid() ? graph.add("variable")
                                             : graph.add("variable", {{"name", name}});
        graph.feed(variable, "input", "src");
        auto instance = graph.instantiate();
        instance->setVariable("src", S("x"));
        instance->execute();
        COMPARE_TYPED(instance->variable(stored), S("x"));
    }

    void variableNamesDifferingInCaseAreTwoVariables()
    {
        ComputeGraph graph;
        const QUuid upper = graph.add("variable", {{"name", S("Power")}});
        const QUuid lower = graph.add("variable", {{"name", S("power")}});
        graph.feed(upper, "input", "src:upper");
        graph.feed(lower, "input", "src:lower");
        auto instance = graph.instantiate();
        instance->setVariable("src:upper", I(1));
        instance->setVariable("src:lower", I(2));
        instance->execute();
        // If names were folded to one case, both nodes would write one variable and these two
        // values could not differ.
        COMPARE_TYPED(instance->variable("Power"), I(1));
        COMPARE_TYPED(instance->variable("power"), I(2));
    }

    void unlinkedVariableOutputsVoidAndSurvivesRebuilds()
    {
        ComputeGraph graph;
        const QUuid variable = graph.add("variable", {{"name", S("kept")}});
        graph.collect(variable, "output", "seen");
        auto instance = graph.instantiate();
        instance->execute();
        // Running the node without inputs must not store a value of its own.
        COMPARE_TYPED(instance->variable("kept"), V());
        instance->setVariable("kept", D(2.5));
        // The value is set before the rebuild and read only after it, so 2.5 can reach "seen" only
        // if variables outlive reinitialize().
        instance->reinitialize();
        instance->execute();
        COMPARE_TYPED(instance->variable("seen"), D(2.5));
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a source file; without
// it the class's meta-object code would be missing at link time.
TARVIK_TEST_MAIN(TestActionTypeNodes)
#include "tst_actiontypenodes.moc"
