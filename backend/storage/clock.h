// Source of the current local time and of timed waits for the server's history
// stores, batchers and timers. Tests hand in a clock they move by hand; the
// server uses the wall clock. Implementations are safe to use from any thread.
#pragma once

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <functional>

class Clock
{
public:
    virtual ~Clock();

    // Current local date and time.
    virtual QDateTime now() const = 0;
    // The same instant as milliseconds since the epoch. For callers that only compare or
    // count instants: the wall clock gives it without a local-time conversion, which takes
    // process-wide time-zone locks and costs more than the rest of a short request.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
    // Milliseconds on a steady count that setting the wall clock does not move: for the
    // time between two events. Only differences mean anything.
    virtual qint64 monotonicMs() const;
    // Blocks the calling thread for the given time as this clock counts it.
    virtual void sleepFor(std::chrono::milliseconds duration) const = 0;
    // As sleepFor, but returns early once `stop` is true and wakeSleepers() has been called
    // after it was set; a `stop` already true returns at once. True when the whole time passed.
    virtual bool sleepFor(std::chrono::milliseconds duration,
                          const std::atomic<bool> &stop) const = 0;
    // Makes every sleeper of this clock look at its stop flag again.
    virtual void wakeSleepers() const = 0;

    // The wall clock, shared by the whole process.
    static const Clock &system();
};

// How old something the wall clock stamped is (journal entries, statistics), for how long it
// is kept, judged by two clocks: the wall clock now, and the wall time of the start carried
// forward on the monotonic count. Only what both call old is old, so a setting of the wall
// clock, back or forward by any amount, makes nothing written since old; a restart brings the
// two together again. Any thread.
class RetentionClock
{
public:
    // Takes the start from the clock now; the clock must outlive this.
    explicit RetentionClock(const Clock &clock);

    // The first time still kept, where `oldestKept` gives the first time kept at a given
    // time: the earlier of the two clocks' cut-offs.
    QDateTime cutoff(const std::function<QDateTime(const QDateTime &now)> &oldestKept) const;

private:
    const Clock &m_clock;
    QDateTime m_start;
    qint64 m_startMonotonicMs;
};
