/*
 * Checks how a node built from a description keeps its properties, inputs and outputs in step, and
 * when processing it runs the evaluation. Values travel from a property to the input bound to it
 * and the output that mirrors it, while a link from another node's output takes the input's place
 * for as long as it exists. The tests use RecordingNode, which counts evaluations and lets a test
 * supply the body through onEvaluate. Nodes are locals of each test, so no state is carried from
 * one test to the next.
 */
#include "actions/actionnode.h"
#include "testnodes.h"

#include "tarviktest.h"

#include <memory>

using Model::TypedValue;

// Ports built from a description, stored values applied, the Void rule, lookups and
// the debug line.
class TestActionNode : public QObject
{
    Q_OBJECT

private:
    // "limit" binds input "in" and is mirrored by output "echo"; "gate" takes Void.
    static Model::NodeDescription describedNode()
    {
        // The display name is Cyrillic, so the warnings and the debug line are also checked with
        // non-ASCII text.
        Model::NodeDescription description(QStringLiteral("probe"), QStringLiteral("Проба"));
        // The two settings differ in type: "limit" holds an integer and is bound, "label" holds an
        // empty string and has no port.
        description.properties = {setting(QStringLiteral("limit"), TypedValue::fromInteger(5)),
                                  setting(QStringLiteral("label"), TypedValue::fromString({}))};
        // The port's own default is 1 and the property holds 5, so a test can tell which of the
        // two reached the input. "gate" has no default and therefore starts as Void, which its
        // type list allows.
        description.inputs = {port(QStringLiteral("in"), {TypedValue::Integer},
                                   TypedValue::fromInteger(1), QStringLiteral("limit")),
                              port(QStringLiteral("gate"), {TypedValue::Void, TypedValue::Bool})};
        // "result" starts at -1, a value no other port here has, so it stays recognisable when it
        // is passed on through a link. "echo" has no default of its own and can only get its 5
        // from "limit".
        description.outputs = {port(QStringLiteral("result"), {}, TypedValue::fromInteger(-1)),
                               port(QStringLiteral("echo"), {}, {}, QStringLiteral("limit"))};
        return description;
    }

    // Builds the saved form of a node. Its type id "probe/x" differs from the description's
    // "probe", which lets a test see which of the two the node reports after init().
    static Model::NodeInstance storedNode(const QUuid &uid,
                                          const std::vector<Model::NodePropertyInstance> &props)
    {
        Model::NodeInstance node(uid, QStringLiteral("probe/x"));
        node.properties = props;
        return node;
    }

private slots:
    void portsStartFromTheDescription()
    {
        RecordingNode node(nullptr, describedNode());
        QCOMPARE(node.name(), QStringLiteral("Проба"));
        // The description's type "probe" is not taken over; the type id stays empty until init()
        // supplies one.
        QVERIFY(node.typeId().isEmpty());
        QCOMPARE(node.inputs().size(), size_t(2));
        QCOMPARE(node.outputs().size(), size_t(2));
        QCOMPARE(node.properties().size(), size_t(2));
        // A bound input starts with its property's value, not its own default.
        QCOMPARE(node.input(QStringLiteral("in")).value(), TypedValue::fromInteger(5));
        QCOMPARE(node.output(QStringLiteral("echo")).value(), TypedValue::fromInteger(5));
        QCOMPARE(node.output(QStringLiteral("result")).value(), TypedValue::fromInteger(-1));
        QVERIFY(node.input(QStringLiteral("gate")).acceptsVoid());
        QVERIFY(!node.input(QStringLiteral("in")).acceptsVoid());
        // Compares addresses: the property points at the very input object the node hands out, not
        // at a copy.
        QCOMPARE(node.property(QStringLiteral("limit")).boundInput(),
                 node.findInput(QStringLiteral("in")));
    }

    // A port that names a property the description lacks is built as if it had no binding: input
    // "a" keeps its own default 2, and the existing property "p" is left without partners.
    void bindingToAMissingPropertyIsSkipped()
    {
        Model::NodeDescription description(QStringLiteral("t"), QStringLiteral("t"));
        description.properties = {setting(QStringLiteral("p"), TypedValue::fromInteger(1))};
        description.inputs = {port(QStringLiteral("a"), {}, TypedValue::fromInteger(2),
                                   QStringLiteral("missing"))};
        description.outputs = {port(QStringLiteral("b"), {}, {}, QStringLiteral("missing"))};
        RecordingNode node(nullptr, description);
        QVERIFY(!node.property(QStringLiteral("p")).boundInput());
        QVERIFY(!node.property(QStringLiteral("p")).mirrorOutput());
        QCOMPARE(node.input(QStringLiteral("a")).value(), TypedValue::fromInteger(2));
    }

    // Stored values are matched to properties by name, and a stored name the description no longer
    // has is passed over.
    void initAppliesStoredProperties()
    {
        const QUuid uid = QUuid::createUuid();
        Model::NodePropertyInstance limit(uid, QStringLiteral("limit"));
        // The value is stored as the string "5" although "limit" is an integer setting. The
        // property is expected to hold integer 5 afterwards, whereas the input is compared with
        // the string.
        limit.value = TypedValue::fromString(QStringLiteral("5"));
        Model::NodePropertyInstance gone(uid, QStringLiteral("removedLongAgo"));
        gone.value = TypedValue::fromInteger(3);
        // "label" comes after the unknown entry, so this also shows that an unknown name does not
        // end the loading of the rest.
        Model::NodePropertyInstance label(uid, QStringLiteral("label"));
        label.value = TypedValue::fromString(QStringLiteral("hall"));

        RecordingNode node(nullptr, describedNode());
        node.init(storedNode(uid, {limit, gone, label}));
        QCOMPARE(node.typeId(), QStringLiteral("probe/x"));
        QCOMPARE(node.property(QStringLiteral("limit")).value(), TypedValue::fromInteger(5));
        // The global name comes from the stored instance, and the lookup by global name finds the
        // same property object as the lookup by name.
        QCOMPARE(node.property(QStringLiteral("limit")).globalName(), limit.globalName);
        QCOMPARE(node.findPropertyByGlobalName(label.globalName), node.findProperty(QStringLiteral("label")));
        QCOMPARE(node.property(QStringLiteral("label")).value(),
                 TypedValue::fromString(QStringLiteral("hall")));
        // The bound input receives the stored value as it was stored.
        QCOMPARE(node.input(QStringLiteral("in")).value(),
                 TypedValue::fromString(QStringLiteral("5")));
    }

    // "in" takes integers only and "gate" also takes Void, so the expected result follows "in"
    // alone: a Void there stops the evaluation whatever "gate" holds.
    void voidRule_data()
    {
        QTest::addColumn<TypedValue>("in");
        QTest::addColumn<TypedValue>("gate");
        QTest::addColumn<bool>("evaluated");
        QTest::addRow("both set") << TypedValue::fromInteger(1) << TypedValue::fromBool(true) << true;
        QTest::addRow("accepting input void") << TypedValue::fromInteger(1) << TypedValue() << true;
        QTest::addRow("refusing input void") << TypedValue() << TypedValue::fromBool(true) << false;
        QTest::addRow("both void") << TypedValue() << TypedValue() << false;
        // Zero and the empty string must not be mistaken for Void, as a plain truth test of the
        // value would do.
        QTest::addRow("zero is a value") << TypedValue::fromInteger(0) << TypedValue() << true;
        QTest::addRow("empty string is a value")
                << TypedValue::fromString(QString()) << TypedValue() << true;
    }

    void voidRule()
    {
        QFETCH(TypedValue, in);
        QFETCH(TypedValue, gate);
        QFETCH(bool, evaluated);
        RecordingNode node(nullptr, describedNode());
        // Writes "result" only. What "echo" holds afterwards must therefore come from the node's
        // own handling of mirrored outputs.
        node.onEvaluate = [](RecordingNode &self) {
            self.output(QStringLiteral("result")).setValue(TypedValue::fromInteger(42));
        };
        // The inputs are fed through links, as in a graph.
        RecordingNode source(nullptr, describedNode());
        // The source node is never processed; its two outputs merely carry the row's values,
        // including Void, into the links.
        ActionOutput &feedIn = source.output(QStringLiteral("result"));
        ActionOutput &feedGate = source.output(QStringLiteral("echo"));
        feedIn.setValue(in);
        feedGate.setValue(gate);
        feedIn.link(node.findInput(QStringLiteral("in")));
        feedGate.link(node.findInput(QStringLiteral("gate")));

        node.process();
        QCOMPARE(node.evaluations, evaluated ? 1 : 0);
        if (evaluated) {
            QCOMPARE(node.output(QStringLiteral("result")).value(), TypedValue::fromInteger(42));
            // Still 5 even in the rows where the link feeds 1 or 0 into "in": a linked value
            // reaches the input but does not change the property that "echo" mirrors.
            QCOMPARE(node.output(QStringLiteral("echo")).value(), TypedValue::fromInteger(5));
        } else {
            // Every output, also one the node would not have written.
            QVERIFY(node.output(QStringLiteral("result")).value().isVoid());
            QVERIFY(node.output(QStringLiteral("echo")).value().isVoid());
        }
    }

    // The input has no default, no binding and no link, so it is Void and refuses Void. Processing
    // twice shows that the first stopped run does not let the second one through, and "out" loses
    // its initial 3.
    void unlinkedVoidDefaultStopsEveryRun()
    {
        Model::NodeDescription description(QStringLiteral("t"), QStringLiteral("t"));
        description.inputs = {port(QStringLiteral("a"), {TypedValue::Integer})};
        description.outputs = {port(QStringLiteral("out"), {}, TypedValue::fromInteger(3))};
        RecordingNode node(nullptr, description);
        node.process();
        node.process();
        QCOMPARE(node.evaluations, 0);
        QVERIFY(node.output(QStringLiteral("out")).value().isVoid());
    }

    void lookupsOfUnknownNames()
    {
        RecordingNode node(nullptr, describedNode());
        QCOMPARE(node.findInput(QStringLiteral("nope")), nullptr);
        QCOMPARE(node.findOutput(QStringLiteral("In")), nullptr);
        QCOMPARE(node.findProperty(QStringLiteral("nope")), nullptr);
        // The value lookups return an empty optional for an unknown name and print no warning,
        // unlike input(), output() and property() below.
        QVERIFY(!node.inputValue(QStringLiteral("nope")).has_value());
        QVERIFY(!node.propertyValue(QStringLiteral("nope")).has_value());
        // The optional is compared directly with a plain value; an empty optional would compare
        // unequal, so this also proves that the name was found.
        QVERIFY(node.inputValue(QStringLiteral("in")) == TypedValue::fromInteger(5));

        // Each ignoreMessage() call has to precede the warning it expects and covers one message.
        // Two are queued because input("nope") is called twice below; a message that never came
        // would fail the test.
        QTest::ignoreMessage(QtWarningMsg,
                             "Trying to access invalid input \"nope\" in node \"Проба\"");
        QTest::ignoreMessage(QtWarningMsg,
                             "Trying to access invalid input \"nope\" in node \"Проба\"");
        // A failed lookup returns a reference to one shared placeholder, so callers need not test
        // for null.
        QCOMPARE(&node.input(QStringLiteral("nope")), &ActionInput::invalid());
        QCOMPARE(node.input(QStringLiteral("nope")).name(), QStringLiteral("__invalidInput__"));
        QTest::ignoreMessage(QtWarningMsg,
                             "Trying to access invalid output \"x\" in node \"Проба\"");
        QVERIFY(!node.output(QStringLiteral("x")).isValid());
        QTest::ignoreMessage(QtWarningMsg,
                             "Trying to access invalid property \"y\" in node \"Проба\"");
        // Writing to the placeholder must have no effect. It is shared, so a value kept there
        // would show up in the next failed lookup of any node.
        node.property(QStringLiteral("y")).setValue(TypedValue::fromInteger(1));
        QVERIFY(ActionProperty::invalid().value().isVoid());
    }

    void debugString()
    {
        // A node without ports and properties still prints both pairs of brackets.
        RecordingNode empty(nullptr, Model::NodeDescription(QStringLiteral("e"), QStringLiteral("Пусто")));
        QCOMPARE(empty.debugString(), QStringLiteral("Пусто [p: (); i: ()]"));

        RecordingNode source(nullptr, Model::NodeDescription(QStringLiteral("s"), QStringLiteral("src")));
        RecordingNode node(nullptr, describedNode());
        // An extra output that belongs to source but is not in its description. It is declared
        // last and so destroyed first, while both nodes still exist.
        ActionOutput out(&source, QStringLiteral("o"));
        out.link(node.findInput(QStringLiteral("gate")));
        // Only linked inputs are listed, so "in" is absent. The link shows the source node's name
        // and the input's name, not the output's name "o", and the empty label prints nothing
        // after the equals sign.
        QCOMPARE(node.debugString(), QStringLiteral("Проба [p: (limit = 5, label = ); i: (src->gate)]"));
    }

    // The inner scope ends the source node while the target lives on. The input's value goes from
    // 5 to -1 when linked and back to 5 afterwards, which is the bound property's value and not
    // the port default 1.
    void destroyedNodeUnlinksWhatItFed()
    {
        RecordingNode target(nullptr, describedNode());
        ActionInput *in = target.findInput(QStringLiteral("in"));
        {
            RecordingNode source(nullptr, describedNode());
            source.output(QStringLiteral("result")).link(in);
            QCOMPARE(in->value(), TypedValue::fromInteger(-1));
            QCOMPARE(source.linkedOutputCount(), 1);
        }
        QVERIFY(!in->isLinked());
        QCOMPARE(in->value(), TypedValue::fromInteger(5));
        QCOMPARE(target.property(QStringLiteral("limit")).value(), TypedValue::fromInteger(5));
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output must be included after the class.
TARVIK_TEST_MAIN(TestActionNode)
#include "tst_actionnode.moc"
