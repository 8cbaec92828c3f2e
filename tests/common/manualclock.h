// A clock that tests move by hand. Threads that sleep on it wake only when the
// test moves it past their wake-up time (or releases it), so timed workers run
// in steps the test chooses, never on the wall clock.
#pragma once

#include "storage/clock.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <vector>

class ManualClock final : public Clock
{
public:
    explicit ManualClock(const QDateTime &start)
        : current(start)
    { }

    QDateTime now() const override
    {
        QMutexLocker locker(&mutex);
        return current;
    }

    void sleepFor(std::chrono::milliseconds duration) const override
    {
        static const std::atomic<bool> never{false};
        sleepFor(duration, never);
    }

    bool sleepFor(std::chrono::milliseconds duration, const std::atomic<bool> &stop) const override
    {
        QMutexLocker locker(&mutex);
        const QDateTime until = current.addMSecs(duration.count());
        wakeUps.push_back(until);
        changed.wakeAll();
        while (!released && current < until && !stop.load())
            changed.wait(&mutex);
        const bool whole = current >= until;
        wakeUps.erase(std::find(wakeUps.begin(), wakeUps.end(), until));
        changed.wakeAll();
        return whole;
    }

    void wakeSleepers() const override
    {
        QMutexLocker locker(&mutex);
        changed.wakeAll();
    }

    qint64 monotonicMs() const override
    {
        QMutexLocker locker(&mutex);
        return monotonic;
    }

    // Sets the wall clock, as an administrator or a time service does: the monotonic
    // count stays where it is.
    void set(const QDateTime &time)
    {
        QMutexLocker locker(&mutex);
        current = time;
        changed.wakeAll();
    }

    void advance(std::chrono::milliseconds duration)
    {
        QMutexLocker locker(&mutex);
        current = current.addMSecs(duration.count());
        monotonic += duration.count();
        changed.wakeAll();
    }

    // Waits until exactly `sleepers` threads sleep on this clock, each until a
    // time still to come: the workers that the last move woke have done their
    // cycle and gone back to sleep. The real-time limit is only a safety net
    // against a hung test.
    bool settle(int sleepers = 1, int timeoutMs = 10000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        QMutexLocker locker(&mutex);
        const auto settled = [this, sleepers] {
            return int(wakeUps.size()) == sleepers
                   && std::all_of(wakeUps.begin(), wakeUps.end(),
                                  [this](const QDateTime &until) { return current < until; });
        };
        while (!settled()) {
            if (!changed.wait(&mutex, deadline))
                return false;
        }
        return true;
    }

    // Every sleep, present and future, returns at once: lets workers finish
    // before the objects that own them are destroyed.
    void release()
    {
        QMutexLocker locker(&mutex);
        released = true;
        changed.wakeAll();
    }

    // Releases the clock when it goes out of scope. Declared after the objects
    // whose workers sleep on the clock, it runs before their destructors, also
    // when a failed check leaves the test early.
    struct ReleaseOnExit
    {
        ManualClock &clock;
        ~ReleaseOnExit() { clock.release(); }
    };

private:
    mutable QMutex mutex;
    mutable QWaitCondition changed;
    mutable std::vector<QDateTime> wakeUps;
    QDateTime current;
    qint64 monotonic = 0;
    bool released = false;
};
