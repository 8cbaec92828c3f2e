// The waits every test leans on (testwaits.h, forced in first): a QTRY_* wait gives up at its
// limit by the clock, whatever its expression costs to check, so that a wait that fails says
// so within the test's own time limit; and a wait whose condition comes still passes.
#include <QTest>
#include <QThread>
#include <QTimer>

class tst_TestWaits : public QObject
{
    Q_OBJECT

private slots:
    void slowExpressionGivesUpByTheClock();
    void conditionThatComesStillPasses();
};

void tst_TestWaits::slowExpressionGivesUpByTheClock()
{
    // Each check takes 100 ms; the limit is 500 ms, and Qt then looks on for twice as long to
    // tell whether more time would have helped: by the clock that is 1.5 s, so at most some 16
    // checks (15 in the loops and the few around them; a loaded machine makes fewer). A wait
    // that counts steps of 50 ms makes 10 + 20 checks in its loops whatever the machine.
    int checks = 0;
    const auto neverHolds = [&checks] {
        ++checks;
        QThread::msleep(100);
        return false;
    };
    QEXPECT_FAIL("", "the condition never holds", Continue);
    QTRY_VERIFY_WITH_TIMEOUT(neverHolds(), 500);
    QVERIFY2(checks <= 22, qPrintable(u"%1 checks"_qs.arg(checks)));
}

void tst_TestWaits::conditionThatComesStillPasses()
{
    bool set = false;
    QTimer::singleShot(200, this, [&set] { set = true; });
    int checks = 0;
    QTRY_VERIFY_WITH_TIMEOUT((++checks, QThread::msleep(20), set), 30000);
    QVERIFY(checks > 1);
}

QTEST_GUILESS_MAIN(tst_TestWaits)
#include "tst_testwaits.moc"
