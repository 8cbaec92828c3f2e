// The median of repeated timings, which the benchmarks report so that one slow round (a
// page fault, another process) does not move the figure.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <type_traits>
#include <vector>

namespace BenchTiming {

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
