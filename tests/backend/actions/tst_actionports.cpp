/*
 * Checks the rules by which inputs, outputs and properties exchange values, using ports created
 * directly beside a bare owner node without a running blueprint. A linked input reads its output's
 * current value and falls back to its own when the link goes, a property converts what is written
 * to the type it already has, and both bindings of a property are fed by its setter. The last
 * tests pin down that the shared invalid ports stay unchanged whatever is done to them.
 */
#include "actions/actionports.h"
#include "testnodes.h"

#include "tarviktest.h"

#include <memory>

using Model::EntityKind;
using Model::EntityRef;
using Model::TypedValue;

// Links between ports, the converting assignment into properties and the shared
// stand-ins for missing ports.
class TestActionPorts : public QObject
{
    Q_OBJECT

private:
    // A node with no ports of its own: the ports under test are made beside it.
    std::unique_ptr<RecordingNode> makeOwner(const QString &name)
    {
        return std::make_unique<RecordingNode>(nullptr, Model::NodeDescription(name, name));
    }

private slots:
    void linkedInputReadsOutputAtReadTime()
    {
        // The owner is declared before the ports and so outlives them; the ports receive only a
        // raw pointer to it.
        auto owner = makeOwner(QStringLiteral("n"));
        ActionOutput output(owner.get(), QStringLiteral("out"));
        ActionInput input(owner.get(), QStringLiteral("in"), false);
        input.setValue(TypedValue::fromInteger(1));
        output.link(&input);
        QVERIFY(input.isLinked());
        QCOMPARE(input.linkedNode(), owner.get());
        // The output has no value yet, so the input reads as void although its own value is 1. A
        // link to an empty output does not fall back to the own value.
        QVERIFY(input.isVoid());
        // Set after the link was made: the input sees 9 because it asks the output on each read
        // and keeps no copy from linking time.
        output.setValue(TypedValue::fromInteger(9));
        QCOMPARE(input.value(), TypedValue::fromInteger(9));
        // The own value is kept but hidden while linked.
        input.setValue(TypedValue::fromInteger(3));
        QCOMPARE(input.value(), TypedValue::fromInteger(9));
        output.unlink(&input);
        QVERIFY(!input.isLinked());
        // The 3 written during the link comes back, not the 1 from before it.
        QCOMPARE(input.value(), TypedValue::fromInteger(3));
    }

    void relinkingMovesTheInputOnce()
    {
        auto owner = makeOwner(QStringLiteral("n"));
        ActionOutput a(owner.get(), QStringLiteral("a"));
        ActionOutput b(owner.get(), QStringLiteral("b"));
        ActionInput input(owner.get(), QStringLiteral("in"), false);
        a.link(&input);
        // An input has at most one source. Linking it to the second output also removes it from
        // the first one's list, with no unlink() call.
        b.link(&input);
        QVERIFY(a.linkedInputs().empty());
        QCOMPARE(b.linkedInputs().size(), size_t(1));
        QCOMPARE(input.linkedOutput(), &b);
        // Repeating an existing link must not add a second entry.
        b.link(&input);
        QCOMPARE(b.linkedInputs().size(), size_t(1));
        QVERIFY(!a.isLinked());
        QVERIFY(b.isLinked());
    }

    void linkedNodesListsOneEntryPerInput()
    {
        auto source = makeOwner(QStringLiteral("source"));
        auto target = makeOwner(QStringLiteral("target"));
        ActionOutput output(source.get(), QStringLiteral("out"));
        ActionInput first(target.get(), QStringLiteral("x"), false);
        ActionInput second(target.get(), QStringLiteral("y"), false);
        output.link(&first);
        output.link(&second);
        const std::vector<ActionNode *> nodes = output.linkedNodes();
        // The target appears twice because two of its inputs are linked. Code that wants each node
        // once has to remove the duplicates itself.
        QCOMPARE(nodes, (std::vector<ActionNode *>{target.get(), target.get()}));
    }

    void destroyingEitherSideKeepsTheOtherConsistent()
    {
        auto owner = makeOwner(QStringLiteral("n"));
        ActionInput survivor(owner.get(), QStringLiteral("in"), false);
        survivor.setValue(TypedValue::fromString(QStringLiteral("own")));
        {
            // The inner scope destroys the output while the input lives on, so the input must not
            // be left pointing at it.
            ActionOutput output(owner.get(), QStringLiteral("out"));
            output.setValue(TypedValue::fromInteger(4));
            output.link(&survivor);
            QCOMPARE(survivor.value(), TypedValue::fromInteger(4));
        }
        QVERIFY(!survivor.isLinked());
        // Losing the source works like unlink(): the value read changes from 4 back to the input's
        // own text.
        QCOMPARE(survivor.value(), TypedValue::fromString(QStringLiteral("own")));

        ActionOutput output(owner.get(), QStringLiteral("out"));
        {
            // Now the other way round: the input dies first and has to take itself out of the
            // output's list, or the list would keep a dangling pointer.
            ActionInput shortLived(owner.get(), QStringLiteral("tmp"), false);
            output.link(&shortLived);
            output.link(&survivor);
            QCOMPARE(output.linkedInputs().size(), size_t(2));
        }
        QCOMPARE(output.linkedInputs(), (std::vector<ActionInput *>{&survivor}));
    }

    // The type of the initial value decides the type of the result; the written value only
    // supplies the content.
    void propertyAssignmentConverts_data()
    {
        QTest::addColumn<TypedValue>("initial");
        QTest::addColumn<TypedValue>("written");
        QTest::addColumn<TypedValue>("expected");
        const QUuid device = QUuid::createUuid();
        const QUuid other = QUuid::createUuid();
        QTest::addRow("digits into integer") << TypedValue::fromInteger(5)
                                             << TypedValue::fromString(QStringLiteral("12"))
                                             << TypedValue::fromInteger(12);
        // Text that is no number gives 0. The old 5 is not kept, so a failed conversion still
        // counts as a write.
        QTest::addRow("letters into integer") << TypedValue::fromInteger(5)
                                              << TypedValue::fromString(QStringLiteral("ab"))
                                              << TypedValue::fromInteger(0);
        QTest::addRow("double truncated") << TypedValue::fromInteger(5) << TypedValue::fromDouble(2.9)
                                          << TypedValue::fromInteger(2);
        // Cut toward zero, so -2.9 becomes -2 and not -3.
        QTest::addRow("negative double truncated")
                << TypedValue::fromInteger(5) << TypedValue::fromDouble(-2.9)
                << TypedValue::fromInteger(-2);
        QTest::addRow("bool into integer") << TypedValue::fromInteger(5) << TypedValue::fromBool(true)
                                           << TypedValue::fromInteger(1);
        // A void property has no type to convert to and takes the written value as it is.
        QTest::addRow("void adopts the type") << TypedValue() << TypedValue::fromString(QStringLiteral("x"))
                                              << TypedValue::fromString(QStringLiteral("x"));
        // Here the write is dropped as a whole and the old device uid stays, unlike the failed
        // number conversion, which overwrites.
        QTest::addRow("other entity kind refused")
                << TypedValue::fromEntity(EntityRef(EntityKind::Device, device))
                << TypedValue::fromEntity(EntityRef(EntityKind::Zone, other))
                << TypedValue::fromEntity(EntityRef(EntityKind::Device, device));
        // An unknown kind does not contradict the property's kind, so the uid is taken over and
        // labelled as a device.
        QTest::addRow("unknown entity kind keeps own kind")
                << TypedValue::fromEntity(EntityRef(EntityKind::Device, device))
                << TypedValue::fromEntity(EntityRef(EntityKind::Unknown, other))
                << TypedValue::fromEntity(EntityRef(EntityKind::Device, other));
    }

    void propertyAssignmentConverts()
    {
        QFETCH(TypedValue, initial);
        QFETCH(TypedValue, written);
        QFETCH(TypedValue, expected);
        auto owner = makeOwner(QStringLiteral("n"));
        ActionProperty property(owner.get(), QStringLiteral("p"), initial);
        property.setValue(written);
        QCOMPARE(property.value(), expected);
    }

    void voidPropertyKeepsTheFirstTypeItTook()
    {
        auto owner = makeOwner(QStringLiteral("n"));
        ActionProperty property(owner.get(), QStringLiteral("p"), TypedValue());
        property.setValue(TypedValue::fromInteger(3));
        // The first write made the property an integer, so the text "41" is now converted to 41
        // instead of turning the property into a string.
        property.setValue(TypedValue::fromString(QStringLiteral("41")));
        QCOMPARE(property.value(), TypedValue::fromInteger(41));
    }

    void boundInputGetsRawValueAndMirrorTheConverted()
    {
        auto owner = makeOwner(QStringLiteral("n"));
        ActionProperty property(owner.get(), QStringLiteral("p"), TypedValue::fromInteger(0));
        ActionInput bound(owner.get(), QStringLiteral("in"), false);
        ActionOutput mirror(owner.get(), QStringLiteral("mirror"));
        property.setBoundInput(&bound);
        property.setMirrorOutput(&mirror);
        // One write, three results: the bound input gets the text "7" untouched, while the mirror
        // output and the property itself hold the integer 7.
        property.setValue(TypedValue::fromString(QStringLiteral("7")));
        QCOMPARE(bound.value(), TypedValue::fromString(QStringLiteral("7")));
        QCOMPARE(mirror.value(), TypedValue::fromInteger(7));
        QCOMPARE(property.value(), TypedValue::fromInteger(7));

        // A linked bound input overrides the property, also right after a write.
        ActionOutput source(owner.get(), QStringLiteral("source"));
        source.setValue(TypedValue::fromDouble(1.5));
        source.link(&bound);
        property.setValue(TypedValue::fromInteger(8));
        // The write of 8 does not show while the link exists. The linked value is also passed on
        // unconverted: the integer property reads as the double 1.5.
        QCOMPARE(property.value(), TypedValue::fromDouble(1.5));
        source.unlink(&bound);
        // The 8 written during the link was kept and appears once the link is gone.
        QCOMPARE(property.value(), TypedValue::fromInteger(8));
    }

    void bindingRefusesInvalidPorts()
    {
        auto owner = makeOwner(QStringLiteral("n"));
        ActionProperty property(owner.get(), QStringLiteral("p"), TypedValue::fromInteger(0));
        // The invalid ports are shared objects. Storing one would make the property look bound, so
        // both setters leave the pointer null.
        property.setBoundInput(&ActionInput::invalid());
        property.setMirrorOutput(&ActionOutput::invalid());
        QCOMPARE(property.boundInput(), nullptr);
        QCOMPARE(property.mirrorOutput(), nullptr);
    }

    void invalidPortsIgnoreWrites()
    {
        auto owner = makeOwner(QStringLiteral("n"));
        ActionOutput output(owner.get(), QStringLiteral("out"));
        ActionInput input(owner.get(), QStringLiteral("in"), false);

        // Each invalid() returns one shared object, so any value or link that stuck here would
        // turn up wherever else a port lookup fails.
        ActionInput &badInput = ActionInput::invalid();
        QCOMPARE(badInput.name(), QStringLiteral("__invalidInput__"));
        badInput.setValue(TypedValue::fromInteger(1));
        output.link(&badInput);
        QVERIFY(!badInput.isValid());
        QVERIFY(!badInput.isLinked());
        QVERIFY(badInput.isVoid());
        // The refusal has to cover both sides: the real output must not list an input that knows
        // nothing of the link.
        QVERIFY(!output.isLinked());

        ActionOutput &badOutput = ActionOutput::invalid();
        QCOMPARE(badOutput.name(), QStringLiteral("__invalidOutput__"));
        badOutput.setValue(TypedValue::fromInteger(1));
        // The same check from the other end, with an invalid output and a real input that must
        // stay unlinked.
        badOutput.link(&input);
        QVERIFY(badOutput.value().isVoid());
        QVERIFY(!badOutput.isLinked());
        QVERIFY(!input.isLinked());

        ActionProperty &badProperty = ActionProperty::invalid();
        QCOMPARE(badProperty.name(), QStringLiteral("__invalidProperty__"));
        badProperty.setValue(TypedValue::fromInteger(1));
        badProperty.setGlobalName(QStringLiteral("x"));
        badProperty.setBoundInput(&input);
        QVERIFY(badProperty.value().isVoid());
        // The name must still be a null string, which is stricter than empty, so the setter left
        // no trace at all.
        QVERIFY(badProperty.globalName().isNull());
        QCOMPARE(badProperty.boundInput(), nullptr);
    }
};

TARVIK_TEST_MAIN(TestActionPorts)
#include "tst_actionports.moc"
