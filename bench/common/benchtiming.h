// The median of repeated timings, which the benchmarks report so that one slow round (a
// page fault, another process) does not move the figure.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace BenchTiming {

// The times of the runs of one thing, in milliseconds, for the benchmarks that time whole
// processes round by round.
struct Series
{
    std::vector<double> times;

    double median() const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n == 0 ? 0 : (n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2);
    }
    double min() const { return times.empty() ? 0 : *std::min_element(times.begin(), times.end()); }
    double max() const { return times.empty() ? 0 : *std::max_element(times.begin(), times.end()); }
};

// One line of a series' figures, its name padded to `width`.
inline void report(const char *name, const Series &series, int width = 34)
{
    std::printf("%-*s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", width, name,
                series.median(), series.min(), series.max(), series.times.size());
}

inline double medianMs(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
}

// Runs `run` `repetitions` times, timing each round; `run` may take the round's index.
template<typename Run>
double medianMs(int repetitions, Run &&run)
{
    std::vector<qint64> times;
    times.reserve(repetitions);
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        if constexpr (std::is_invocable_v<Run &, int>)
            run(i);
        else
            run();
        times.push_back(timer.nsecsElapsed());
    }
    return medianMs(std::move(times));
}

// Runs the event loop until `done` holds or `timeoutMs` passed; false on the time-out. Unlike
// QTest::qWaitFor it never sleeps between its checks: a sleep would hold every queued step of
// the work being timed for up to 10 ms, so a chain of steps would look slower than one step.
// A short timer keeps the loop from waiting for an event when `done` turns true in another way.
template<typename Done>
bool waitFor(Done &&done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QTimer wake;
    wake.start(1);
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace BenchTiming
