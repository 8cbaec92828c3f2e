// The kiosk display switch: which tool it takes below the system root, the commands for on
// and off, nothing at all outside kiosk mode or without a tool, and the retry a second after
// a failure that follows the latest request and stops with the controller.
#include "app/client/displaypoweroffcontroller.h"

#include "recordingcommandrunner.h"
#include "systemtestroot.h"

#include "tarviktest.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QWaitCondition>

using namespace Qt::StringLiterals;

namespace {

// Fails the first runs of chosen command lines and notes when each command ran.
class FailingRunner : public RecordingCommandRunner
{
public:
    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds timeout) override
    {
        QMutexLocker locker(&m_mutex);
        while (m_held)
            m_released.wait(&m_mutex);
        locker.unlock();
        RecordingCommandRunner::run(program, arguments, timeout);
        const QString line = (QStringList{program} + arguments).join(u' ');
        locker.relock();
        m_times.append(m_clock.elapsed());
        int &failures = m_failures[line];
        if (failures == 0)
            return CommandResult{true, 0, {}, {}};
        if (failures > 0)
            --failures;
        return CommandResult{true, 1, {}, {}};
    }

    // The next `count` runs of `line` fail; -1: every run.
    void fail(const QString &line, int count)
    {
        QMutexLocker locker(&m_mutex);
        m_failures[line] = count;
    }
    // Runs wait from `hold` until `release`: a test can listen before the first one ends.
    void hold()
    {
        QMutexLocker locker(&m_mutex);
        m_held = true;
    }
    void release()
    {
        QMutexLocker locker(&m_mutex);
        m_held = false;
        m_released.wakeAll();
    }
    QList<qint64> times() const
    {
        QMutexLocker locker(&m_mutex);
        return m_times;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_released;
    bool m_held = false;
    QElapsedTimer m_clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    QHash<QString, int> m_failures;
    QList<qint64> m_times;
};

} // namespace

class tst_DisplayPoweroffController : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void nothingRuns_data();
    void nothingRuns();
    void vcgencmd();
    void xsetOnly();
    void xsetFirstFailureSkipsSecond();
    void sameStateRunsNothing();
    void failingCommandRetriedEachSecond();
    void retryFollowsLatestRequest();
    void destructionEndsRetries();

private:
    std::unique_ptr<DisplayPoweroffController> make(bool kiosk)
    {
        return std::make_unique<DisplayPoweroffController>(kiosk, nullptr, m_root->root(),
                                                           m_runner);
    }
    QString vcgencmdLine(const QString &value) const
    {
        return m_root->path(u"/opt/vc/bin/vcgencmd"_s) + u" display_power "_s + value;
    }

    std::unique_ptr<SystemTestRoot> m_root;
    std::shared_ptr<FailingRunner> m_runner;
};

void tst_DisplayPoweroffController::init()
{
    m_root = std::make_unique<SystemTestRoot>();
    m_runner = std::make_shared<FailingRunner>();
}

void tst_DisplayPoweroffController::nothingRuns_data()
{
    QTest::addColumn<bool>("kiosk");
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QStringList>("folders");

    const QStringList both{u"/opt/vc/bin/vcgencmd"_s, u"/usr/bin/xset"_s};
    QTest::addRow("not kiosk, both tools") << false << both << QStringList();
    QTest::addRow("kiosk, no tool") << true << QStringList() << QStringList();
    // Only a file counts as the tool.
    QTest::addRow("kiosk, folders by the names") << true << QStringList() << both;
}

void tst_DisplayPoweroffController::nothingRuns()
{
    QFETCH(bool, kiosk);
    QFETCH(QStringList, tools);
    QFETCH(QStringList, folders);

    for (const QString &tool : tools)
        QVERIFY(m_root->write(tool, "#!/bin/sh\n"));
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(m_root->path(folder)));
    {
        const auto controller = make(kiosk);
        QSignalSpy powerOn(controller.get(), &DisplayPoweroffController::powerOnChanged);
        QVERIFY(!controller->available());
        QVERIFY(!controller->property("available").toBool());
        QCOMPARE(controller->method(), DisplayPoweroffController::NoMethod);
        controller->setPowerOn(true);
        controller->setPowerOn(false);
        QCOMPARE(powerOn.size(), 0);
        // Only a bounded wait shows that no command is run late.
        QTest::qWait(100);
    }
    QVERIFY(m_runner->commandLines().isEmpty());
}

void tst_DisplayPoweroffController::vcgencmd()
{
    QVERIFY(m_root->write(u"/opt/vc/bin/vcgencmd"_s, "#!/bin/sh\n"));
    QVERIFY(m_root->write(u"/usr/bin/xset"_s, "#!/bin/sh\n"));
    const auto controller = make(true);
    QVERIFY(controller->available());
    QCOMPARE(controller->method(), DisplayPoweroffController::Vcgencmd);
    QVERIFY(controller->powerOn());
    QTRY_COMPARE(m_runner->commandLines(), QStringList{vcgencmdLine(u"1"_s)});

    QSignalSpy powerOn(controller.get(), &DisplayPoweroffController::powerOnChanged);
    controller->setPowerOn(false);
    QCOMPARE(powerOn.size(), 1);
    QVERIFY(!controller->powerOn());
    QTRY_COMPARE(m_runner->commandLines(),
                 (QStringList{vcgencmdLine(u"1"_s), vcgencmdLine(u"0"_s)}));
}

void tst_DisplayPoweroffController::xsetOnly()
{
    QVERIFY(m_root->write(u"/usr/bin/xset"_s, "#!/bin/sh\n"));
    const auto controller = make(true);
    QVERIFY(controller->available());
    QCOMPARE(controller->method(), DisplayPoweroffController::Xset);
    QTRY_COMPARE(m_runner->commandLines(), (QStringList{u"xset s 0 0"_s, u"xset s off -dpms"_s}));

    controller->setPowerOn(false);
    QTRY_COMPARE(m_runner->commandLines().size(), 3);
    QCOMPARE(m_runner->commandLines().last(), u"xset dpms force off"_s);
    controller->setPowerOn(true);
    QTRY_COMPARE(m_runner->commandLines().size(), 5);
    QCOMPARE(m_runner->commandLines().mid(3), (QStringList{u"xset s 0 0"_s, u"xset s off -dpms"_s}));
}

void tst_DisplayPoweroffController::xsetFirstFailureSkipsSecond()
{
    QVERIFY(m_root->write(u"/usr/bin/xset"_s, "#!/bin/sh\n"));
    m_runner->fail(u"xset s 0 0"_s, 1);
    const auto controller = make(true);
    // The pair again a second later, and only then both.
    QTRY_COMPARE_WITH_TIMEOUT(m_runner->commandLines().size(), 3, 5000);
    QCOMPARE(m_runner->commandLines(),
             (QStringList{u"xset s 0 0"_s, u"xset s 0 0"_s, u"xset s off -dpms"_s}));
}

void tst_DisplayPoweroffController::sameStateRunsNothing()
{
    QVERIFY(m_root->write(u"/opt/vc/bin/vcgencmd"_s, "#!/bin/sh\n"));
    const auto controller = make(true);
    QTRY_COMPARE(m_runner->commandLines().size(), 1);
    QSignalSpy powerOn(controller.get(), &DisplayPoweroffController::powerOnChanged);
    controller->setPowerOn(true);
    // Only a bounded wait shows that no command is run late.
    QTest::qWait(200);
    QCOMPARE(powerOn.size(), 0);
    QCOMPARE(m_runner->commandLines().size(), 1);
}

void tst_DisplayPoweroffController::failingCommandRetriedEachSecond()
{
    QVERIFY(m_root->write(u"/opt/vc/bin/vcgencmd"_s, "#!/bin/sh\n"));
    m_runner->fail(vcgencmdLine(u"1"_s), 2);
    // The first run starts in the constructor and reports from the switching thread: held
    // until the spy listens.
    m_runner->hold();
    const auto controller = make(true);
    QSignalSpy failures(controller.get(), &DisplayPoweroffController::tryAgain);
    m_runner->release();
    QTRY_COMPARE_WITH_TIMEOUT(m_runner->commandLines().size(), 3, 6000);
    QCOMPARE(m_runner->commandLines(), QStringList(3, vcgencmdLine(u"1"_s)));
    const QList<qint64> times = m_runner->times();
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times[i] - times[i - 1] >= 950, qPrintable(QString::number(times[i] - times[i - 1])));
    QCOMPARE(failures.size(), 2);
    // Succeeded: no more runs. Only a bounded wait past the retry interval shows that.
    QTest::qWait(1300);
    QCOMPARE(m_runner->commandLines().size(), 3);
}

void tst_DisplayPoweroffController::retryFollowsLatestRequest()
{
    QVERIFY(m_root->write(u"/opt/vc/bin/vcgencmd"_s, "#!/bin/sh\n"));
    m_runner->fail(vcgencmdLine(u"1"_s), -1);
    m_runner->fail(vcgencmdLine(u"0"_s), 1);
    const auto controller = make(true);
    QTRY_COMPARE(m_runner->commandLines().size(), 1);
    // Asked for off while "on" waits for its retry: the retries pursue "off".
    controller->setPowerOn(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_runner->commandLines().size(), 3, 5000);
    QCOMPARE(m_runner->commandLines(),
             (QStringList{vcgencmdLine(u"1"_s), vcgencmdLine(u"0"_s), vcgencmdLine(u"0"_s)}));
    // Only a bounded wait past the retry interval shows that no more runs come.
    QTest::qWait(1300);
    QCOMPARE(m_runner->commandLines().size(), 3);
}

void tst_DisplayPoweroffController::destructionEndsRetries()
{
    QVERIFY(m_root->write(u"/opt/vc/bin/vcgencmd"_s, "#!/bin/sh\n"));
    m_runner->fail(vcgencmdLine(u"1"_s), -1);
    auto controller = make(true);
    QTRY_COMPARE(m_runner->commandLines().size(), 1);
    controller.reset();
    // Only a bounded wait past the retry interval shows that no retry outlives it.
    QTest::qWait(1500);
    QCOMPARE(m_runner->commandLines().size(), 1);
}

TARVIK_TEST_MAIN(tst_DisplayPoweroffController)
#include "tst_displaypoweroffcontroller.moc"
