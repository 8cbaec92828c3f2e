// The pending reply of one request: which callbacks a reply runs and in what order, when the
// discard callbacks run and with which reason, and the time-out arithmetic.
#include "communicator/backendreplyhandler.h"

#include "tarviktest.h"

#include <memory>

// QtTest runs each private slot as a test. A slot with a `_data` twin runs once per row of the
// table that the twin fills, so the column names and types there must match the `QFETCH` calls.
class TestBackendReplyHandler : public QObject
{
    Q_OBJECT

private slots:
    void replyRunsOnlyItsKind_data();
    void replyRunsOnlyItsKind();
    void releaseDiscards_data();
    void releaseDiscards();
    void callbackAddedWhileRunning();
    void unsentHandlerRunsNothing();
    void timeout_data();
    void timeout();
};

void TestBackendReplyHandler::replyRunsOnlyItsKind_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("jsonCallbacks");
    QTest::addColumn<int>("keyValueCallbacks");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("JSON reply") << true << 2 << 1 << QStringList{"json0", "json1"};
    // Two callbacks of each kind are registered, so the expected list shows both that the JSON
    // ones are skipped and that the others run in the order they were added.
    QTest::addRow("key/value reply") << false << 2 << 2 << QStringList{"kv0", "kv1"};
    // A reply that finds no callback of its kind still finishes the handler, so nothing runs and
    // nothing is discarded either.
    QTest::addRow("JSON reply, key/value callbacks only") << true << 0 << 2 << QStringList{};
}

void TestBackendReplyHandler::replyRunsOnlyItsKind()
{
    QFETCH(bool, json);
    QFETCH(int, jsonCallbacks);
    QFETCH(int, keyValueCallbacks);
    QFETCH(QStringList, expected);

    // Both outlive the inner block: the callbacks write to them by reference, and `discards` has
    // to be read after the handler is destroyed.
    QStringList ran;
    int discards = 0;
    {
        auto handler = std::make_shared<BackendReplyHandler>("zones:17", 1000, 17);
        for (int i = 0; i < jsonCallbacks; ++i) {
            // The raw pointer avoids a cycle: a `shared_ptr` held by the handler's own callback
            // could keep the handler alive past the block. A failed check returns from the lambda
            // only, so the name is then missing from `ran` too.
            handler->addJsonCallback([&ran, i, handler = handler.get()](const QByteArray &body) {
                QVERIFY(handler->isFinished()); // finished before the first callback
                QCOMPARE(body, QByteArray("body"));
                ran.append(QStringLiteral("json%1").arg(i));
            });
        }
        for (int i = 0; i < keyValueCallbacks; ++i) {
            handler->addKeyValueCallback([&ran, i](const QByteArray &) {
                ran.append(QStringLiteral("kv%1").arg(i));
            });
        }
        handler->addDiscardCallback([&discards](BackendReplyHandler::DiscardReason) { ++discards; });
        if (json)
            handler->finishJson("body");
        else
            handler->finishKeyValue("body");
        QVERIFY(handler->isFinished());
    }
    QCOMPARE(ran, expected);
    QCOMPARE(discards, 0); // a finished handler is released quietly
}

void TestBackendReplyHandler::releaseDiscards_data()
{
    QTest::addColumn<bool>("setTimeout");
    QTest::addColumn<int>("expectedReason");

    QTest::addRow("default reason") << false << int(BackendReplyHandler::Aborted);
    QTest::addRow("removed by expiry") << true << int(BackendReplyHandler::Timeout);
}

void TestBackendReplyHandler::releaseDiscards()
{
    QFETCH(bool, setTimeout);
    QFETCH(int, expectedReason);

    QList<QPair<int, int>> calls; // callback index, reason
    auto handler = std::make_shared<BackendReplyHandler>("ping:1", 1000, 1);
    for (int i = 0; i < 3; ++i) {
        handler->addDiscardCallback([&calls, i](BackendReplyHandler::DiscardReason reason) {
            calls.append({i, int(reason)});
        });
    }
    if (setTimeout)
        handler->setDiscardReason(BackendReplyHandler::Timeout);
    // A second owner separates giving up one reference from destroying the handler; only the
    // latter may run the callbacks.
    auto other = handler;
    handler.reset();
    QVERIFY(calls.isEmpty()); // not before the last owner lets go
    other.reset();
    // The callbacks run during the last `reset()`, in the order they were added, and all get the
    // same reason.
    const QList<QPair<int, int>> expected{
            {0, expectedReason}, {1, expectedReason}, {2, expectedReason}};
    QCOMPARE(calls, expected);
}

void TestBackendReplyHandler::callbackAddedWhileRunning()
{
    // A callback that adds another to the list it runs from must not disturb the walk.
    auto handler = std::make_shared<BackendReplyHandler>("x:1", 1000, 1);
    QStringList ran;
    handler->addJsonCallback([&ran, h = handler.get()](const QByteArray &) {
        ran.append("first");
        // 64 additions are enough to make a typical contiguous list reallocate, which would
        // invalidate an iterator or reference the walk still held.
        for (int i = 0; i < 64; ++i)
            h->addJsonCallback([&ran](const QByteArray &) { ran.append("added"); });
    });
    handler->addJsonCallback([&ran](const QByteArray &) { ran.append("second"); });
    handler->finishJson({});
    // 2 callbacks registered beforehand plus 64 added: the new ones run within the same
    // `finishJson` call, after "second".
    QCOMPARE(ran.size(), 66);
    QCOMPARE(ran.mid(0, 2), (QStringList{"first", "second"}));
}

void TestBackendReplyHandler::unsentHandlerRunsNothing()
{
    int calls = 0;
    {
        // A default-constructed handler counts as finished from the start, so its release at the
        // end of the block runs no discard callback.
        auto handler = std::make_shared<BackendReplyHandler>();
        QVERIFY(handler->isFinished());
        QCOMPARE(handler->id(), QByteArray());
        handler->addJsonCallback([&calls](const QByteArray &) { ++calls; });
        handler->addDiscardCallback([&calls](BackendReplyHandler::DiscardReason) { ++calls; });
    }
    QCOMPARE(calls, 0);
}

void TestBackendReplyHandler::timeout_data()
{
    QTest::addColumn<qint64>("timeoutMs");
    QTest::addColumn<bool>("started");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<qint64>("remainingMs");

    // Without a start time nothing expires, even with a time-out of 0, and the remaining time
    // reads 0.
    QTest::addRow("not started, long past") << qint64(0) << false << qint64(100000) << false
                                            << qint64(0);
    // The clock reads 7000 + 999 = 7999 against a deadline of 8000, which leaves 1 ms.
    QTest::addRow("started, 1 ms early") << qint64(1000) << true << qint64(999) << false
                                         << qint64(1);
    // The deadline itself already counts as expired.
    QTest::addRow("started, due") << qint64(1000) << true << qint64(1000) << true << qint64(0);
    // 4000 ms past the deadline, the remaining time stays at 0 and does not go negative.
    QTest::addRow("started, overdue") << qint64(1000) << true << qint64(5000) << true << qint64(0);
    QTest::addRow("zero time-out at its start") << qint64(0) << true << qint64(0) << true
                                                << qint64(0);
}

void TestBackendReplyHandler::timeout()
{
    QFETCH(qint64, timeoutMs);
    QFETCH(bool, started);
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, expired);
    QFETCH(qint64, remainingMs);

    BackendReplyHandler handler("x:1", timeoutMs, 1);
    // The expected values count from `startMs` alone, so the calendar time must not affect them.
    // This one lies half a second before European summer time began in 2024.
    const QDateTime start(QDate(2024, 3, 31), QTime(0, 59, 59, 500), Qt::UTC);
    // A start other than 0 reveals arithmetic that forgets to subtract it: 7999 compared directly
    // with a time-out of 1000 would look expired.
    const qint64 startMs = 7000;
    if (started)
        handler.setStartTime(start, startMs);
    QCOMPARE(handler.isStarted(), started);
    QCOMPARE(handler.isExpired(startMs + elapsedMs), expired);
    QCOMPARE(handler.remainingMs(startMs + elapsedMs), remainingMs);
}

TARVIK_TEST_MAIN(TestBackendReplyHandler)
#include "tst_backendreplyhandler.moc"
