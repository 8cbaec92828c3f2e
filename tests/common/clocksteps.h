// The check that a gateway's periodic traffic keeps its interval when the station's clock
// is set back or forward: the interval is counted on the monotonic clock, so a step of the
// wall clock neither stops the polls for its size nor brings them all forward at once.
#pragma once

#include "manualclock.h"

#include <QTest>

#include <chrono>
#include <functional>

namespace ClockSteps {

// The steps every gateway is tried with: the clock set back an hour, and forward an hour.
// The table's first column is the int "stepSeconds"; `columns` adds a row's other values.
inline void addRows(const char *kind, const std::function<void(QTestData &)> &columns = {})
{
    for (const auto &[name, seconds] : {std::pair{"set back an hour", -3600},
                                        std::pair{"set forward an hour", 3600}}) {
        QTestData &row = QTest::addRow("%s, clock %s", kind, name) << seconds;
        if (columns)
            columns(row);
    }
}

// Runs `poll` (the timer's work; it gives how many requests it made) first at once, then
// with the wall clock set by stepSeconds: nothing once earlyMs more have passed on the
// monotonic count, a request once intervalMs have, and the same again for the next period.
// Fails the current test on the first poll that is not so; the caller stops then.
inline void keepsItsInterval(ManualClock &clock, int stepSeconds, qint64 earlyMs,
                             qint64 intervalMs, const std::function<int()> &poll)
{
    QVERIFY2(poll() > 0, "nothing was sent before the clock was set");
    clock.set(clock.now().addSecs(stepSeconds));
    for (int period = 1; period <= 2; ++period) {
        clock.advance(std::chrono::milliseconds(earlyMs));
        const int early = poll();
        QVERIFY2(early == 0,
                 qPrintable(QStringLiteral("%1 sent %2 ms into period %3 after the step")
                                    .arg(early)
                                    .arg(earlyMs)
                                    .arg(period)));
        clock.advance(std::chrono::milliseconds(intervalMs - earlyMs));
        QVERIFY2(poll() > 0,
                 qPrintable(QStringLiteral("nothing sent at the end of period %1 after the step "
                                           "(%2 ms)")
                                    .arg(period)
                                    .arg(intervalMs)));
    }
}

} // namespace ClockSteps
