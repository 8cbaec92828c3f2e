// The median of repeated timings, which the benchmarks report so that one slow round (a
// page fault, another process) does not move the figure.
#pragma once

#include <QElapsedTimer>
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

} // namespace BenchTiming
