// Every test executable includes this header first (the build forces it in), so that a
// QTRY_* wait without a limit of its own waits as long as the fixtures do. Qt's default of
// five seconds is far too short for a sanitized client or server on a machine whose every
// core is busy, and a wait that passes is no slower for a longer limit. A wait that gives up
// still fails with the expression it waited for, and gives up by the clock.
#pragma once

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>

namespace TarvikTest {
// Long enough for the slowest answer of a loaded machine; short enough that a wait that gives
// up (Qt then waits twice as long again to say whether more time would have helped) ends well
// within the test's own time limit.
inline constexpr int DefaultWaitMs = 30000;

inline QElapsedTimer startedClock()
{
    QElapsedTimer clock;
    clock.start();
    return clock;
}

// How far a QTRY_* wait has got: its steps, or the time gone if that is more.
inline int waitedMs(int steps, const QElapsedTimer &clock)
{
    return int(std::min<qint64>(std::max<qint64>(steps, clock.elapsed()), 1 << 30));
}
} // namespace TarvikTest

// Qt's wait counts its steps, not the time: each step's check of the expression comes on top.
// An expression that takes a while (a scan of the scene, a query) made a wait of a minute
// outlast the test's time limit, which then ended the test without saying what it waited
// for. The wait here ends at its limit by the clock too.
#undef QTRY_LOOP_IMPL
#define QTRY_LOOP_IMPL(expr, timeoutValue, step)                                               \
    if (!(expr)) {                                                                             \
        QTest::qWait(0);                                                                       \
    }                                                                                          \
    int qt_test_i = 0;                                                                         \
    for (const QElapsedTimer qt_test_clock = TarvikTest::startedClock();                       \
         qt_test_i < (timeoutValue) && !(QTest::runningTest() && QTest::currentTestFailed())   \
         && !(expr);                                                                           \
         qt_test_i = TarvikTest::waitedMs(qt_test_i + (step), qt_test_clock)) {                \
        QTest::qWait(step);                                                                    \
    }

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, TarvikTest::DefaultWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression)                                                  \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, TarvikTest::DefaultWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected)                                                           \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, TarvikTest::DefaultWaitMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right)                                                           \
    QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, TarvikTest::DefaultWaitMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right)                                                           \
    QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, TarvikTest::DefaultWaitMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right)                                                           \
    QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, TarvikTest::DefaultWaitMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right)                                                           \
    QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, TarvikTest::DefaultWaitMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right)                                                           \
    QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, TarvikTest::DefaultWaitMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right)                                                           \
    QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, TarvikTest::DefaultWaitMs)
