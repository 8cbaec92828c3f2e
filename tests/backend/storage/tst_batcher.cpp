/*
 * Checks how Batcher collects records during an interval and hands them over as one batch from its
 * worker thread. Most tests drive it with a manual clock: they let the worker settle, add records,
 * advance the clock by one interval and settle again before reading the result. A Sink stores the
 * delivered batches and the threads they came from. The destructor tests destroy the batcher on a
 * second thread, so the test thread stays free to watch it and to move the clock.
 */
#include "storage/batcher.h"

#include "manualclock.h"
#include "tarviktest.h"

#include <QMutex>
#include <QScopeGuard>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A record that says who produced it and in which order.
struct Record
{
    int producer = 0;
    int sequence = 0;
};

// Collects the batches a batcher delivers, from its worker thread.
struct Sink
{
    QMutex mutex;
    std::vector<std::vector<Record>> batches;
    std::vector<std::thread::id> threads;

    // The returned function holds a pointer to this sink, so the sink must outlive the batcher.
    // The tests declare it first for that reason.
    Batcher<Record>::Flush flush()
    {
        return [this](const std::vector<Record> &batch) {
            QMutexLocker locker(&mutex);
            batches.push_back(batch);
            threads.push_back(std::this_thread::get_id());
        };
    }
    // Takes the lock because the worker may be delivering at the same moment. Direct access to the
    // batches is left to points where the worker has settled or ended.
    size_t batchCount()
    {
        QMutexLocker locker(&mutex);
        return batches.size();
    }
};

const QDateTime start(QDate(2025, 3, 1), QTime(12, 0));

} // namespace

class tst_Batcher : public QObject
{
    Q_OBJECT

private slots:
    void cyclesWithoutRecordsFlushNothing();
    void recordsOfOneIntervalArriveInOneBatch();
    void batchesFollowTheOrderOfTheirRecords();
    void destructionFlushesTheCycleInProgress();
    void stopsInsideItsInterval();
    void runsOnTheWallClock();
};

void tst_Batcher::cyclesWithoutRecordsFlushNothing()
{
    ManualClock clock(start);
    Sink sink;
    {
        Batcher<Record> batcher(500, sink.flush(), clock);
        // Declared after the batcher and so destroyed before it: the clock is released before the
        // batcher's destructor runs, also when a failed check returns early.
        const ManualClock::ReleaseOnExit release{clock};
        for (int cycle = 0; cycle < 3; ++cycle) {
            QVERIFY(clock.settle());
            clock.advance(500ms);
        }
        QVERIFY(clock.settle());
    }
    // Counted after the block has ended, so a final empty flush from the destructor would be
    // noticed too.
    QCOMPARE(sink.batches.size(), size_t(0));
}

void tst_Batcher::recordsOfOneIntervalArriveInOneBatch()
{
    constexpr int producers = 4;
    constexpr int perProducer = 250;
    ManualClock clock(start);
    Sink sink;
    Batcher<Record> batcher(500, sink.flush(), clock);
    const ManualClock::ReleaseOnExit release{clock};
    QVERIFY(clock.settle());

    std::vector<std::thread> threads;
    for (int producer = 0; producer < producers; ++producer) {
        threads.emplace_back([&batcher, producer] {
            for (int sequence = 0; sequence < perProducer; ++sequence)
                batcher.add({producer, sequence});
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // All 1000 records (4 times 250) are in, but the clock has not moved, so nothing may be
    // delivered yet.
    QCOMPARE(sink.batchCount(), size_t(0));

    clock.advance(500ms);
    QVERIFY(clock.settle());
    QCOMPARE(sink.batchCount(), size_t(1));
    const std::vector<Record> &batch = sink.batches.front();
    QCOMPARE(batch.size(), size_t(producers * perProducer));
    // Holds the next expected sequence number for each producer. Records of different producers
    // may interleave freely, but those of one producer must run 0, 1, 2 and so on without gaps.
    std::vector<int> next(producers, 0);
    for (const Record &record : batch) {
        QCOMPARE(record.sequence, next[record.producer]);
        ++next[record.producer];
    }
    QVERIFY(sink.threads.front() != std::this_thread::get_id());
}

void tst_Batcher::batchesFollowTheOrderOfTheirRecords()
{
    ManualClock clock(start);
    Sink sink;
    Batcher<Record> batcher(50, sink.flush(), clock);
    const ManualClock::ReleaseOnExit release{clock};
    for (int cycle = 0; cycle < 3; ++cycle) {
        QVERIFY(clock.settle());
        // Cycle 0 adds 0 and 1, cycle 1 adds 2 and 3, so each batch has a known pair.
        batcher.add({0, 2 * cycle});
        batcher.add({0, 2 * cycle + 1});
        clock.advance(50ms);
    }
    QVERIFY(clock.settle());
    QCOMPARE(sink.batchCount(), size_t(3));
    for (int cycle = 0; cycle < 3; ++cycle) {
        QCOMPARE(sink.batches[cycle].size(), size_t(2));
        QCOMPARE(sink.batches[cycle][0].sequence, 2 * cycle);
        QCOMPARE(sink.batches[cycle][1].sequence, 2 * cycle + 1);
    }
}

void tst_Batcher::destructionFlushesTheCycleInProgress()
{
    ManualClock clock(start);
    Sink sink;
    auto batcher = std::make_unique<Batcher<Record>>(500, sink.flush(), clock);
    QVERIFY(clock.settle());
    batcher->add({0, 1});
    batcher->add({0, 2});

    std::atomic<bool> destroyed = false;
    std::thread destroyer([&] {
        batcher.reset();
        destroyed = true;
    });
    // Runs on every way out. Destroying a thread that was not joined would end the process, and
    // the join could hang unless the clock is released first.
    const auto joinDestroyer = qScopeGuard([&] {
        clock.release();
        destroyer.join();
    });
    // The destructor waits for the sleep in progress to end; the sleep ends only
    // when the clock moves.
    QTRY_VERIFY_WITH_TIMEOUT((clock.advance(500ms), destroyed.load()), 10000);

    // Read without the lock, since the worker is finished once the destructor has returned.
    // Repeated advances must not add empty batches.
    QCOMPARE(sink.batches.size(), size_t(1));
    QCOMPARE(sink.batches.front().size(), size_t(2));
}

void tst_Batcher::stopsInsideItsInterval()
{
    ManualClock clock(start);
    Sink sink;
    auto batcher = std::make_unique<Batcher<Record>>(500, sink.flush(), clock);
    QVERIFY(clock.settle());
    batcher->add({0, 1});

    std::atomic<bool> destroyed = false;
    std::thread destroyer([&] {
        batcher.reset();
        destroyed = true;
    });
    const auto joinDestroyer = qScopeGuard([&] {
        clock.release();
        destroyer.join();
    });
    // The clock never moves: the interval in progress must not be waited out.
    QTRY_VERIFY_WITH_TIMEOUT(destroyed.load(), 5000);
    // The record added before the stop is still delivered, although its interval never ended.
    QCOMPARE(sink.batches.size(), size_t(1));
    QCOMPARE(sink.batches.front().size(), size_t(1));
}

void tst_Batcher::runsOnTheWallClock()
{
    Sink sink;
    // Without a clock argument the batcher runs in real time, so the test polls for the batch
    // instead of expecting it at a fixed moment.
    Batcher<Record> batcher(10, sink.flush());
    batcher.add({0, 1});
    QTRY_COMPARE(sink.batchCount(), size_t(1));
}

TARVIK_TEST_MAIN(tst_Batcher)
#include "tst_batcher.moc"
