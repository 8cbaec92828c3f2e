// Every test executable includes this header first (the build forces it in), so that a
// QTRY_* wait without a limit of its own waits as long as the fixtures do. Qt's default of
// five seconds is far too short for a sanitized client or server on a machine whose every
// core is busy, and a wait that passes is no slower for a longer limit. A wait that gives up
// still fails with the expression it waited for.
#pragma once

#include <QTest>

namespace TarvikTest {
// Long enough for the slowest answer of a loaded machine; short enough that a wait that gives
// up (Qt then waits twice as long again to say whether more time would have helped) ends well
// within the test's own time limit.
inline constexpr int DefaultWaitMs = 30000;
} // namespace TarvikTest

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
