#include "storage/clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
    void sleepFor(std::chrono::milliseconds duration) const override
    {
        // Resumes after signals until the whole time has passed.
        std::this_thread::sleep_for(duration);
    }
    bool sleepFor(std::chrono::milliseconds duration, const std::atomic<bool> &stop) const override
    {
        // A steady deadline: setting the wall clock neither shortens nor stretches the wait.
        const auto deadline = std::chrono::steady_clock::now() + duration;
        std::unique_lock<std::mutex> lock(mutex);
        return !changed.wait_until(lock, deadline, [&stop] { return stop.load(); });
    }
    void wakeSleepers() const override
    {
        // Taking the lock orders the caller's stop flag before a sleeper's next look at it.
        {
            std::lock_guard<std::mutex> lock(mutex);
        }
        changed.notify_all();
    }

private:
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
};

} // namespace

Clock::~Clock() = default;

qint64 Clock::monotonicMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}

RetentionClock::RetentionClock(const Clock &clock)
    : m_clock(clock)
    , m_start(clock.now())
    , m_startMonotonicMs(clock.monotonicMs())
{ }

QDateTime RetentionClock::cutoff(
        const std::function<QDateTime(const QDateTime &now)> &oldestKept) const
{
    const QDateTime byTheWallClock = oldestKept(m_clock.now());
    const QDateTime sinceTheStart
            = oldestKept(m_start.addMSecs(m_clock.monotonicMs() - m_startMonotonicMs));
    return std::min(byTheWallClock, sinceTheStart);
}
