/*
 * Exercises the registry that decides which of several subscribers drives a key. A subscriber
 * acquires and releases keys through its handle, the registry tells it through its gained and lost
 * callbacks, and line() shows the uids in waiting order with the driver first. The callbacks
 * append to one shared list, so the tests check both who was called and in what order. The
 * registry is shared by the tests too and is emptied by the handles, which are locals and give up
 * their keys when a test ends.
 */
#include "actions/actionownershipregistry.h"

#include "tarviktest.h"

#include <QTest>

#include <memory>

namespace {

using Registry = ActionOwnershipRegistry<QString>;
using Keys = QSet<QString>;

// One call back as the registry made it: who, gained or lost, which keys.
struct Call
{
    QString who;
    bool gained;
    Keys keys;
    // Needed by the list comparisons and by contains().
    bool operator==(const Call &other) const
    {
        return who == other.who && gained == other.gained && keys == other.keys;
    }
};

// Qt Test finds this by its name and argument type and prints its result when a comparison fails,
// for example "B lost {k1,k2}". It deletes the returned array itself, hence qstrdup(). The keys
// are sorted because a QSet has no stable order.
char *toString(const Call &call)
{
    QStringList keys(call.keys.cbegin(), call.keys.cend());
    keys.sort();
    return qstrdup(QStringLiteral("%1 %2 {%3}")
                           .arg(call.who, call.gained ? u"gained"_qs : u"lost"_qs, keys.join(u','))
                           .toUtf8()
                           .constData());
}

// A node as far as the registry sees it: a name, a uid and a handle whose callbacks
// record into the shared list.
struct Subscriber
{
    // The callbacks capture this, so a subscriber must stay at its address for as long as the
    // handle can call back; do not copy or move one.
    Subscriber(Registry &registry, const QString &name, QList<Call> &calls)
        : name(name)
    {
        handle = registry.subscribe(
                uid,
                [this, &calls](const Keys &keys) {
                    calls.append({this->name, true, keys});
                },
                [this, &calls](const Keys &keys) {
                    calls.append({this->name, false, keys});
                });
    }

    QString name;
    QUuid uid = QUuid::createUuid();
    // Declared last so that it is destroyed first: ending the handle may call the lost callback,
    // which still reads name.
    Registry::Subscription handle;
};

} // namespace

// Who drives a target: first come drives, later ones wait in line and take over in order,
// with grouped callbacks; handles release and forget on destruction.
class TestActionOwnershipRegistry : public QObject
{
    Q_OBJECT

private:
    // Declared before the registry and so destroyed after it, as the callbacks write into this
    // list.
    QList<Call> calls;
    Registry registry;

private slots:
    // Subscribers of the previous test may have recorded calls while they were being destroyed.
    void init() { calls.clear(); }

    void firstAcquirerDrivesAndIsToldAgain()
    {
        Subscriber a(registry, u"A"_qs, calls);
        Subscriber b(registry, u"B"_qs, calls);
        a.handle.acquire({u"k"_qs});
        QCOMPARE(calls, (QList<Call>{{u"A"_qs, true, {u"k"_qs}}}));
        b.handle.acquire({u"k"_qs});
        QCOMPARE(calls.size(), 1); // queued silently
        // Acquiring a key one already drives repeats the gained callback, but neither adds a
        // second place in the line nor changes the order.
        a.handle.acquire({u"k"_qs});
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.last(), (Call{u"A"_qs, true, {u"k"_qs}}));
        QCOMPARE(registry.line(u"k"_qs), (QList<QUuid>{a.uid, b.uid}));
    }

    // After the second acquire A drives k1 and merely waits for k2 behind B, so only k1 is
    // reported. An empty request makes no call at all, not even one with an empty set.
    void reacquireReportsOnlyDrivenKeys()
    {
        Subscriber a(registry, u"A"_qs, calls);
        Subscriber b(registry, u"B"_qs, calls);
        b.handle.acquire({u"k2"_qs});
        a.handle.acquire({u"k1"_qs});
        calls.clear();
        a.handle.acquire({u"k1"_qs, u"k2"_qs});
        QCOMPARE(calls, (QList<Call>{{u"A"_qs, true, {u"k1"_qs}}}));
        a.handle.acquire({});
        QCOMPARE(calls.size(), 1);
    }

    void releaseHandsOver_data()
    {
        QTest::addColumn<QString>("releaser");
        QTest::addColumn<QList<Call>>("expected");
        QTest::addColumn<QStringList>("lineAfter");
        // A leaves and hears of the loss before B hears of the gain. C moves up one place but
        // still waits, so it is not called.
        QTest::addRow("driver") << u"A"_qs
                                << QList<Call>{{u"A"_qs, false, {u"k"_qs}},
                                               {u"B"_qs, true, {u"k"_qs}}}
                                << QStringList{u"B"_qs, u"C"_qs};
        // B never drove the key, so its leaving changes only the line.
        QTest::addRow("waiter") << u"B"_qs << QList<Call>{} << QStringList{u"A"_qs, u"C"_qs};
    }

    void releaseHandsOver()
    {
        QFETCH(QString, releaser);
        QFETCH(QList<Call>, expected);
        QFETCH(QStringList, lineAfter);
        // Held by pointer, because the callbacks keep each subscriber's address and a growing
        // vector would move its elements.
        std::vector<std::unique_ptr<Subscriber>> nodes;
        QHash<QString, Subscriber *> byName;
        QHash<QUuid, QString> names;
        for (const QString &name : {u"A"_qs, u"B"_qs, u"C"_qs}) {
            nodes.push_back(std::make_unique<Subscriber>(registry, name, calls));
            byName.insert(name, nodes.back().get());
            names.insert(nodes.back()->uid, name);
            // Acquiring in loop order makes the line A, B, C, with A driving.
            nodes.back()->handle.acquire({u"k"_qs});
        }
        calls.clear();
        byName.value(releaser)->handle.release({u"k"_qs});
        QCOMPARE(calls, expected);
        // The uids are random, so they are turned back into names for the comparison with the data
        // row.
        QStringList line;
        for (const QUuid &uid : registry.line(u"k"_qs))
            line << names.value(uid);
        QCOMPARE(line, lineAfter);
    }

    // A loses both keys in one call, and each new driver gets one call with the key it gained. The
    // loss comes first; the order between B and C is left open, so those two are looked up with
    // contains().
    void oneReleaseGroupsCallbacksPerNewDriver()
    {
        Subscriber a(registry, u"A"_qs, calls);
        Subscriber b(registry, u"B"_qs, calls);
        Subscriber c(registry, u"C"_qs, calls);
        a.handle.acquire({u"k1"_qs, u"k2"_qs});
        b.handle.acquire({u"k1"_qs});
        c.handle.acquire({u"k2"_qs});
        calls.clear();
        a.handle.release({u"k1"_qs, u"k2"_qs});
        QCOMPARE(calls.size(), 3);
        QCOMPARE(calls.first(), (Call{u"A"_qs, false, {u"k1"_qs, u"k2"_qs}}));
        QVERIFY(calls.contains(Call{u"B"_qs, true, {u"k1"_qs}}));
        QVERIFY(calls.contains(Call{u"C"_qs, true, {u"k2"_qs}}));
        QVERIFY(a.handle.heldKeys().isEmpty());
    }

    // Releasing a key that was never acquired, an empty set, or everything while holding nothing
    // is allowed. It must not create a line for the unknown key either.
    void releaseOfNothingCallsNobody()
    {
        Subscriber a(registry, u"A"_qs, calls);
        a.handle.release({u"never"_qs});
        a.handle.release({});
        a.handle.releaseAll();
        QVERIFY(calls.isEmpty());
        QVERIFY(registry.line(u"never"_qs).isEmpty());
    }

    // A uid can be subscribed once. The second handle is inactive, its requests are dropped, and
    // its destruction must not remove the subscription that the first handle stands for.
    void secondSubscribeIsInert()
    {
        Subscriber a(registry, u"A"_qs, calls);
        a.handle.acquire({u"k"_qs});
        {
            int secondCalls = 0;
            Registry::Subscription inert = registry.subscribe(
                    a.uid, [&secondCalls](const Keys &) { ++secondCalls; }, {});
            QVERIFY(!inert.isActive());
            inert.acquire({u"other"_qs});
            QCOMPARE(secondCalls, 0);
            QVERIFY(registry.line(u"other"_qs).isEmpty());
        }
        // The inert handle's end left the first subscriber alone.
        QCOMPARE(registry.line(u"k"_qs), (QList<QUuid>{a.uid}));
        a.handle.acquire({u"k"_qs});
        QCOMPARE(calls.last(), (Call{u"A"_qs, true, {u"k"_qs}}));
    }

    // Unsubscribing by uid moves B to the head of the line without telling A or B. B learns that
    // it drives only when it acquires the key again.
    void unsubscribePromotesSilently()
    {
        Subscriber a(registry, u"A"_qs, calls);
        Subscriber b(registry, u"B"_qs, calls);
        a.handle.acquire({u"k"_qs});
        b.handle.acquire({u"k"_qs});
        calls.clear();
        registry.unsubscribe(a.uid);
        QVERIFY(calls.isEmpty());
        QCOMPARE(registry.line(u"k"_qs), (QList<QUuid>{b.uid}));
        b.handle.acquire({u"k"_qs});
        QCOMPARE(calls, (QList<Call>{{u"B"_qs, true, {u"k"_qs}}}));
    }

    void destroyedHandleHandsOverThenForgets()
    {
        Subscriber b(registry, u"B"_qs, calls);
        QUuid dyingUid;
        {
            Subscriber a(registry, u"A"_qs, calls);
            dyingUid = a.uid;
            // Nobody waits for "only", so it is reported as lost together with "k" but has no
            // successor and its line ends up empty.
            a.handle.acquire({u"k"_qs, u"only"_qs});
            b.handle.acquire({u"k"_qs});
            calls.clear();
        }
        QCOMPARE(calls, (QList<Call>{{u"A"_qs, false, {u"k"_qs, u"only"_qs}},
                                     {u"B"_qs, true, {u"k"_qs}}}));
        QCOMPARE(registry.line(u"k"_qs), (QList<QUuid>{b.uid}));
        QVERIFY(registry.line(u"only"_qs).isEmpty());
    }

    // Both callbacks may be left empty. The handover must not depend on the old driver having
    // something to call.
    void emptyLostCallbackStillPromotes()
    {
        const QUuid silent = QUuid::createUuid();
        Registry::Subscription handle = registry.subscribe(silent, {}, {});
        Subscriber b(registry, u"B"_qs, calls);
        handle.acquire({u"k"_qs});
        b.handle.acquire({u"k"_qs});
        handle.release({u"k"_qs});
        QCOMPARE(calls, (QList<Call>{{u"B"_qs, true, {u"k"_qs}}}));
    }

    void movedHandleKeepsKeysAndSourceIsInert()
    {
        Subscriber a(registry, u"A"_qs, calls);
        a.handle.acquire({u"k"_qs});
        // The keys and the subscription move to the new handle. The callbacks still point at the
        // subscriber a, which therefore has to outlive moved; it does, being declared earlier.
        Registry::Subscription moved = std::move(a.handle);
        QVERIFY(!a.handle.isActive());
        QCOMPARE(moved.heldKeys(), (Keys{u"k"_qs}));
        calls.clear();
        a.handle.releaseAll(); // the moved-from handle does nothing
        QVERIFY(calls.isEmpty());
        moved.releaseAll();
        QCOMPARE(calls, (QList<Call>{{u"A"_qs, false, {u"k"_qs}}}));
    }

    // A callback never re-enters the registry (its lock is held): what a callback asks
    // for runs, in order, once the callbacks of the current operation are done.
    void callbackRequestsRunAfterTheCallbacks()
    {
        Subscriber b(registry, u"B"_qs, calls);
        // The callback needs the handle that subscribe() is still about to return, so it goes
        // through a pointer that is set before the first acquire.
        Registry::Subscription *self = nullptr;
        const QUuid uid = QUuid::createUuid();
        Registry::Subscription handle = registry.subscribe(
                uid,
                [&](const Keys &keys) {
                    calls.append({u"A"_qs, true, keys});
                    // The requested acquire of "nested" calls this callback again. Without the
                    // early return, each such call would ask for "nested" once more and be told
                    // again.
                    if (!keys.contains(u"k"_qs))
                        return;
                    self->acquire({u"nested"_qs});
                    // The request made just above must only have been queued, so neither a new
                    // call nor a line for "nested" exists yet. A failed check leaves the callback,
                    // not the test function.
                    QCOMPARE(calls.size(), 1); // not yet
                    QVERIFY(registry.line(u"nested"_qs).isEmpty());
                    self->release({u"k"_qs});
                },
                [&](const Keys &keys) {
                    calls.append({u"A"_qs, false, keys});
                });
        self = &handle;
        handle.acquire({u"k"_qs});
        // By now the queued release has run, so B finds the key free and drives it at once instead
        // of waiting.
        b.handle.acquire({u"k"_qs});
        QCOMPARE(calls, (QList<Call>{{u"A"_qs, true, {u"k"_qs}},
                                     {u"A"_qs, true, {u"nested"_qs}},
                                     {u"A"_qs, false, {u"k"_qs}},
                                     {u"B"_qs, true, {u"k"_qs}}}));
        QCOMPARE(registry.line(u"nested"_qs), (QList<QUuid>{uid}));
        QCOMPARE(registry.line(u"k"_qs), (QList<QUuid>{b.uid}));
        QCOMPARE(handle.heldKeys(), (Keys{u"nested"_qs}));
    }

    // A node destroyed from inside another node's callback is never called again; what it
    // drove still goes to the next in line.
    void handleDestroyedInACallbackHandsOverWithoutCallingItsOwner()
    {
        auto doomed = std::make_unique<Subscriber>(registry, u"D"_qs, calls);
        Subscriber waiter(registry, u"W"_qs, calls);
        doomed->handle.acquire({u"k"_qs});
        waiter.handle.acquire({u"k"_qs});
        const QUuid killer = QUuid::createUuid();
        // The killer takes an unrelated key, and being told of it destroys D in the middle of the
        // registry's callbacks.
        Registry::Subscription handle
                = registry.subscribe(killer, [&](const Keys &) { doomed.reset(); }, {});
        calls.clear();
        handle.acquire({u"trigger"_qs});
        QVERIFY(!doomed);
        // W is told that it gained the key, but there is no lost call for D, whose callbacks would
        // use a destroyed object.
        QCOMPARE(calls, (QList<Call>{{u"W"_qs, true, {u"k"_qs}}}));
        QCOMPARE(registry.line(u"k"_qs), (QList<QUuid>{waiter.uid}));
    }

    void indicatorKeysCompareBothFields()
    {
        const QUuid indicator = QUuid::createUuid();
        const IndicatorPropertyKey text{indicator, ActionIndicatorProperty::Text};
        const IndicatorPropertyKey opacity{indicator, ActionIndicatorProperty::Opacity};
        QVERIFY(!(text == opacity));
        QVERIFY(text == (IndicatorPropertyKey{indicator, ActionIndicatorProperty::Text}));
        IndicatorOwnershipRegistry indicators;
        QSet<IndicatorPropertyKey> gained;
        const QUuid first = QUuid::createUuid();
        IndicatorOwnershipRegistry::Subscription a = indicators.subscribe(
                first, [&gained](const QSet<IndicatorPropertyKey> &keys) { gained = keys; }, {});
        IndicatorOwnershipRegistry::Subscription b
                = indicators.subscribe(QUuid::createUuid(), {}, {});
        // B takes the text property first. When A then asks for text and opacity of the same
        // indicator it gains opacity only; if keys were compared by the indicator's uid alone, it
        // would gain nothing.
        b.acquire({text});
        a.acquire({text, opacity});
        QCOMPARE(gained, (QSet<IndicatorPropertyKey>{opacity}));
    }
};

TARVIK_TEST_MAIN(TestActionOwnershipRegistry)
#include "tst_actionownershipregistry.moc"
