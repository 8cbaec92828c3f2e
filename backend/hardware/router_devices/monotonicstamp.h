// When a gateway last polled, sent or tried something, as milliseconds of the monotonic
// clock (Clock::monotonicMs); none before the first time. Setting the station's clock moves
// no stamp, so no interval stretches or shrinks by the size of the step. Plain values; any
// thread.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <optional>

using MonotonicStamp = std::optional<qint64>;

// True when at least intervalMs has passed since the stamp, and when there is none yet.
constexpr bool hasElapsed(const MonotonicStamp &since, qint64 nowMs, qint64 intervalMs)
{
    return !since || nowMs - *since >= intervalMs;
}

// The time left until intervalMs after the stamp; 0 once that is reached or without a stamp.
constexpr qint64 msUntilElapsed(const MonotonicStamp &since, qint64 nowMs, qint64 intervalMs)
{
    return since ? std::max<qint64>(*since + intervalMs - nowMs, 0) : 0;
}
