// Source of the current local time and of timed waits for the server's history
// stores, batchers and timers. Tests hand in a clock they move by hand; the
// server uses the wall clock. Implementations are safe to use from any thread.
#pragma once

#include <QDateTime>

#include <atomic>
#include <chrono>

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

// The wall time of a start carried forward on the monotonic count: how old something the
// wall clock stamped is, for how long it is kept (journal entries, statistics), as an
// interval is counted. A setting of the wall clock after the start moves it no more than it
// moves an interval. Any thread.
class SteadyWallTime
{
public:
    // Takes the start from the clock now; the clock must outlive this.
    explicit SteadyWallTime(const Clock &clock);

    QDateTime now() const;

private:
    const Clock &m_clock;
    QDateTime m_start;
    qint64 m_startMonotonicMs;
};
