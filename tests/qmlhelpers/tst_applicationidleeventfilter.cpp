// The idle filter on the application, driven with synthetic input events and short
// time-outs: the order and spacing of `idle`, `active` on every input, and receivers of
// `idle` that change the list.
#include "qmlhelpers/applicationidleeventfilter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

void sendKey(QObject *receiver)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QCoreApplication::sendEvent(receiver, &press);
}

void sendMouseMove(QObject *receiver)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &move);
}

} // namespace

class TestApplicationIdleEventFilter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inputTypes_data();
    void inputTypes();
    void noEntriesNeverIdle();
    void secondCountedFromFirst();
    void exhaustedUntilRestart();
    void reRegisterReplacesAndResorts();
    void removeUnknownRestarts();
    void receiverRemovingEntries();
    void receiverAddingEntries();

private:
    ApplicationIdleEventFilter *filter = nullptr;
    QObject target;
};

void TestApplicationIdleEventFilter::init()
{
    filter = new ApplicationIdleEventFilter;
    qApp->installEventFilter(filter);
}

void TestApplicationIdleEventFilter::cleanup()
{
    qApp->removeEventFilter(filter);
    delete filter;
    filter = nullptr;
}

void TestApplicationIdleEventFilter::inputTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("input");
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseMove, QEvent::KeyPress,
                              QEvent::KeyRelease, QEvent::TouchBegin, QEvent::TouchUpdate,
                              QEvent::TouchEnd, QEvent::TouchCancel})
        QTest::addRow("input %d", int(type)) << int(type) << true;
    for (QEvent::Type type : {QEvent::Wheel, QEvent::HoverMove, QEvent::HoverEnter,
                              QEvent::FocusIn, QEvent::TabletMove, QEvent::Timer,
                              QEvent::Gesture})
        QTest::addRow("other %d", int(type)) << int(type) << false;
}

void TestApplicationIdleEventFilter::inputTypes()
{
    QFETCH(int, type);
    QFETCH(bool, input);
    QSignalSpy active(filter, &ApplicationIdleEventFilter::active);
    QEvent event{QEvent::Type(type)};
    QVERIFY(!filter->eventFilter(&target, &event));
    QCOMPARE(active.size(), input ? 1 : 0);
}

void TestApplicationIdleEventFilter::noEntriesNeverIdle()
{
    QSignalSpy active(filter, &ApplicationIdleEventFilter::active);
    QSignalSpy idle(filter, &ApplicationIdleEventFilter::idle);
    sendMouseMove(&target);
    sendKey(&target);
    QCOMPARE(active.size(), 2);
    QTest::qWait(100);
    QCOMPARE(idle.size(), 0);
}

void TestApplicationIdleEventFilter::secondCountedFromFirst()
{
    filter->setTimeout(u"display_poweroff"_s, 600);
    filter->setTimeout(u"pincode_idle"_s, 300);
    QList<qint64> at;
    QStringList ids;
    QElapsedTimer clock;
    connect(filter, &ApplicationIdleEventFilter::idle, this, [&](const QString &id) {
        at << clock.elapsed();
        ids << id;
    });
    sendKey(&target);
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(ids.size(), 2, 10000);
    QCOMPARE(ids, QStringList({u"pincode_idle"_s, u"display_poweroff"_s}));
    QVERIFY2(at[0] >= 300, QByteArray::number(at[0]));
    // The second counts from the first: 300 + 600 ms after the last input.
    QVERIFY2(at[1] >= 900, QByteArray::number(at[1]));
    QVERIFY2(at[1] - at[0] >= 600, QByteArray::number(at[1] - at[0]));
}

void TestApplicationIdleEventFilter::exhaustedUntilRestart()
{
    QSignalSpy idle(filter, &ApplicationIdleEventFilter::idle);
    filter->setTimeout(u"a"_s, 30);
    QTRY_COMPARE(idle.size(), 1);
    QTest::qWait(150);
    QCOMPARE(idle.size(), 1);
    sendMouseMove(&target);
    QTRY_COMPARE(idle.size(), 2);
    QCOMPARE(idle.at(1).at(0).toString(), u"a"_s);
}

void TestApplicationIdleEventFilter::reRegisterReplacesAndResorts()
{
    QSignalSpy idle(filter, &ApplicationIdleEventFilter::idle);
    filter->setTimeout(u"pincode_idle"_s, 50);
    filter->setTimeout(u"display_poweroff"_s, 400);
    QTRY_COMPARE(idle.size(), 1);
    // Registered again, shorter: it comes first now, and the announced one comes again.
    filter->setTimeout(u"display_poweroff"_s, 20);
    QTRY_COMPARE(idle.size(), 3);
    QCOMPARE(idle.at(1).at(0).toString(), u"display_poweroff"_s);
    QCOMPARE(idle.at(2).at(0).toString(), u"pincode_idle"_s);
    QTest::qWait(150);
    QCOMPARE(idle.size(), 3);
}

void TestApplicationIdleEventFilter::removeUnknownRestarts()
{
    QSignalSpy idle(filter, &ApplicationIdleEventFilter::idle);
    QSignalSpy active(filter, &ApplicationIdleEventFilter::active);
    filter->setTimeout(u"a"_s, 20);
    QTRY_COMPARE(idle.size(), 1);
    filter->removeTimeout(u"unknown"_s);
    QTRY_COMPARE(idle.size(), 2);
    QCOMPARE(active.size(), 0);
    filter->removeTimeout(u"a"_s);
    QTest::qWait(100);
    QCOMPARE(idle.size(), 2);
}

void TestApplicationIdleEventFilter::receiverRemovingEntries()
{
    filter->setTimeout(u"a"_s, 20);
    filter->setTimeout(u"b"_s, 40);
    QStringList ids;
    connect(filter, &ApplicationIdleEventFilter::idle, this, [&](const QString &id) {
        ids << id;
        if (id == u"a"_s) {
            // The list shrinks under the filter: it must neither read past its end nor
            // start the timer for an entry that is gone.
            filter->removeTimeout(u"a"_s);
            filter->removeTimeout(u"b"_s);
        }
    });
    sendKey(&target);
    QTRY_COMPARE(ids.size(), 1);
    QTest::qWait(150);
    QCOMPARE(ids, QStringList({u"a"_s}));
}

void TestApplicationIdleEventFilter::receiverAddingEntries()
{
    filter->setTimeout(u"a"_s, 20);
    QStringList ids;
    connect(filter, &ApplicationIdleEventFilter::idle, this, [&](const QString &id) {
        ids << id;
        if (id == u"a"_s && !ids.contains(u"b"_s))
            filter->setTimeout(u"b"_s, 30);
    });
    sendKey(&target);
    QTRY_COMPARE(ids.size(), 2);
    QCOMPARE(ids, QStringList({u"a"_s, u"b"_s}));
    QTest::qWait(150);
    QCOMPARE(ids.size(), 2);
}

QTEST_MAIN(TestApplicationIdleEventFilter)
#include "tst_applicationidleeventfilter.moc"
