// Bounds of timer intervals that come from outside (settings, parameters, polling
// intervals, graph values). A zero or negative interval (a missing key reads 0) would
// re-arm its timer at every pass of the event loop; one past what QTimer's int
// milliseconds hold would wrap. Usable on any thread.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <limits>

namespace Model {

// No timer fed from outside fires more often than this.
constexpr qint64 shortestTimerIntervalMs = 10;

// The interval for QTimer::start: at least shortestTimerIntervalMs, at most INT_MAX.
constexpr int boundedTimerMs(qint64 ms)
{
    return int(std::clamp<qint64>(ms, shortestTimerIntervalMs, std::numeric_limits<int>::max()));
}

// An interval that is at least shortestTimerIntervalMs, for due-time arithmetic.
constexpr qint64 atLeastShortestMs(qint64 ms)
{
    return std::max(ms, shortestTimerIntervalMs);
}

} // namespace Model
