// The client's version for QML and the comparison of version numbers.
#include "app/client/versioncontroller.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Checks the version details a fresh controller reports and how it orders two version triples.
// Each test builds its own controller, so no state passes between them, and Qt Test runs the
// comparison once for each row of its data method.
class tst_VersionController : public QObject
{
    Q_OBJECT

private slots:
    void version();
    void compareVersions_data();
    void compareVersions();
};

void tst_VersionController::version()
{
    const VersionController controller;
    // The expected version is spelled out here, in the verbose text and in the three numbers
    // below, so a version change must update them together.
    QCOMPARE(controller.version(), u"5.8.0"_s);
    QCOMPARE(controller.revision(), u"N/A"_s);
    QCOMPARE(controller.verboseVersion(), u"Tarvik Dured 5.8.0"_s);
    QCOMPARE(controller.versionMajor(), 5);
    QCOMPARE(controller.versionMinor(), 8);
    QCOMPARE(controller.versionPatch(), 0);
    QVERIFY(controller.parent() == nullptr);
    // QML reaches them by name.
    QVERIFY(controller.metaObject()->indexOfMethod("compareVersions(int,int,int,int,int,int)") >= 0);
}

void tst_VersionController::compareVersions_data()
{
    // Both versions share one list, left then right, each as major, minor, patch; the test reads
    // indexes 0 to 5, so a row needs six numbers.
    QTest::addColumn<QList<int>>("versions");
    QTest::addColumn<int>("result");

    QTest::addRow("equal") << QList<int>{4, 5, 1, 4, 5, 1} << 0;
    QTest::addRow("minor lower") << QList<int>{5, 3, 0, 5, 8, 0} << -1;
    // The previous row with its sides swapped, so the sign must flip.
    QTest::addRow("minor higher") << QList<int>{5, 8, 0, 5, 3, 0} << 1;
    QTest::addRow("above 255") << QList<int>{5, 300, 0, 5, 8, 0} << 1;
    QTest::addRow("patch lower") << QList<int>{5, 8, 0, 5, 8, 1} << -1;
    // Major 6 against 5 gives 1 although the right side's 99s exceed both zeros on the left.
    QTest::addRow("major decides") << QList<int>{6, 0, 0, 5, 99, 99} << 1;
}

void tst_VersionController::compareVersions()
{
    QFETCH(QList<int>, versions);
    QFETCH(int, result);
    const VersionController controller;
    // Compared exactly: a result of 2 would fail where 1 is expected, despite the same sign.
    QCOMPARE(controller.compareVersions(versions[0], versions[1], versions[2], versions[3],
                                        versions[4], versions[5]),
             result);
}

QTEST_GUILESS_MAIN(tst_VersionController)
#include "tst_versioncontroller.moc"
