// The idle filter on the application, driven with synthetic input events and short
// time-outs: the order and spacing of `idle`, `active` on every input, and receivers of
// `idle` that change the list.
#include "qmlhelpers/applicationidleeventfilter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds the press on the stack and delivers it with sendEvent, which runs the application's event
// filters and then the receiver before it returns. The effects can therefore be checked on the
// next line, with no pass of the event loop.
void sendKey(QObject *receiver)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
    QCoreApplication::sendEvent(receiver, &press);
}

// Like sendKey, delivered before the call returns. No button is held, so the cases that use it
// show that a bare move counts as input.
void sendMouseMove(QObject *receiver)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &move);
}

// A window that lists the input events it gets.
class InputWindow : public QWindow
{
public:
    // Types in order of arrival. Order matters: wakingInputIsConsumed looks for a press and then
    // checks which type came last.
    QList<QEvent::Type> received;

protected:
    // The listed types are recorded, accepted and kept from the base class. Accepting a touch also
    // stops Qt from making a mouse event out of it, which would mix mouse types into a tap's list.
    // Other events, such as expose and resize, must still reach QWindow.
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            received.append(event->type());
            event->accept();
            return true;
        default:
            return QWindow::event(event);
        }
    }
};

} // namespace

// QtTest runs init and cleanup around each case and each data row, so no time-out or dark state
// carries over from one to the next. The _data functions run outside that pair, when filter is
// null, and so only fill tables.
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
    void wakingInputIsConsumed_data();
    void wakingInputIsConsumed();

private:
    // Owned by the fixture by hand: made in init, deleted in cleanup, null in between.
    ApplicationIdleEventFilter *filter = nullptr;
    // A plain receiver with no reaction of its own. Events sent to it still pass the application's
    // filter, which is what the cases need.
    QObject target;
    // One for every case: each made is registered until it is destroyed.
    std::unique_ptr<QPointingDevice> m_touchscreen;
};

void TestApplicationIdleEventFilter::init()
{
    filter = new ApplicationIdleEventFilter;
    // On the application object, the filter sees the events of all objects in the main thread
    // before they do, so a case may send input to target or to a window alike.
    qApp->installEventFilter(filter);
}

void TestApplicationIdleEventFilter::cleanup()
{
    // Undoes init in reverse: off the application first, then deleted.
    qApp->removeEventFilter(filter);
    delete filter;
    filter = nullptr;
}

// The type travels as int and is cast back in inputTypes. Its number also goes into the row name,
// which keeps the names distinct.
void TestApplicationIdleEventFilter::inputTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("input");
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseMove, QEvent::KeyPress,
                              QEvent::KeyRelease, QEvent::TouchBegin, QEvent::TouchUpdate,
                              QEvent::TouchEnd, QEvent::TouchCancel})
        QTest::addRow("input %d", int(type)) << int(type) << true;
    // Pointer-like types such as Wheel, HoverMove and TabletMove are expected not to count as
    // input, just as Timer is not.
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
    // A bare QEvent carries a type and no position, key or points. The filter has to decide from
    // type() alone here, since a cast to QMouseEvent would read past this object.
    QEvent event{QEvent::Type(type)};
    // Called directly, not through sendEvent, to see the return value: false lets the event go on
    // to its receiver, for input as well, as long as the display has not been set dark.
    QVERIFY(!filter->eventFilter(&target, &event));
    // No event loop runs between the call and this check, so active has to be emitted inside
    // eventFilter, once per input event.
    QCOMPARE(active.size(), input ? 1 : 0);
}

void TestApplicationIdleEventFilter::noEntriesNeverIdle()
{
    QSignalSpy active(filter, &ApplicationIdleEventFilter::active);
    QSignalSpy idle(filter, &ApplicationIdleEventFilter::idle);
    sendMouseMove(&target);
    sendKey(&target);
    // Two inputs, two signals: active comes on each input, not only on the first one after a
    // pause.
    QCOMPARE(active.size(), 2);
    QTest::qWait(100);
    QCOMPARE(idle.size(), 0);
}

void TestApplicationIdleEventFilter::secondCountedFromFirst()
{
    // Registered longest first on purpose. The expected order below is by duration, 300 before
    // 600, not by order of registration.
    filter->setTimeout(u"display_poweroff"_s, 600);
    filter->setTimeout(u"pincode_idle"_s, 300);
    QList<qint64> at;
    QStringList ids;
    QElapsedTimer clock;
    connect(filter, &ApplicationIdleEventFilter::idle, this, [&](const QString &id) {
        at << clock.elapsed();
        ids << id;
    });
    // Input restarts the countdown from the first entry, so the time spent on registration does
    // not count.
    sendKey(&target);
    clock.start();
    // The ceiling is generous and the checks below set only lower bounds, so a slow machine that
    // fires timers late still passes.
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
    // No input is sent before the first idle: registering a time-out is enough to start the
    // countdown.
    filter->setTimeout(u"a"_s, 30);
    QTRY_COMPARE(idle.size(), 1);
    // Five times the 30 ms entry. Once the last entry has been announced the filter stays quiet
    // and does not start over by itself.
    QTest::qWait(150);
    QCOMPARE(idle.size(), 1);
    sendMouseMove(&target);
    QTRY_COMPARE(idle.size(), 2);
    // at(1) is the second emission and at(0) its only argument, the id.
    QCOMPARE(idle.at(1).at(0).toString(), u"a"_s);
}

void TestApplicationIdleEventFilter::reRegisterReplacesAndResorts()
{
    QSignalSpy idle(filter, &ApplicationIdleEventFilter::idle);
    // After the first idle, for the 50 ms entry, the filter is counting towards the 400 ms one;
    // the new registration arrives during that wait.
    filter->setTimeout(u"pincode_idle"_s, 50);
    filter->setTimeout(u"display_poweroff"_s, 400);
    QTRY_COMPARE(idle.size(), 1);
    // Registered again, shorter: it comes first now, and the announced one comes again.
    filter->setTimeout(u"display_poweroff"_s, 20);
    // Three in total: pincode_idle from before, then display_poweroff after 20 ms and pincode_idle
    // again 50 ms later. Registering restarts the whole list, so an entry already announced has
    // its turn again.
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
    // The list had run out after "a". Removing an id that is not in it still restarts the
    // countdown, so "a" is announced a second time.
    filter->removeTimeout(u"unknown"_s);
    QTRY_COMPARE(idle.size(), 2);
    // Restarting through the list's own methods is not input, so active stays silent.
    QCOMPARE(active.size(), 0);
    // Now the restart finds an empty list, and the 100 ms that follow bring no idle.
    filter->removeTimeout(u"a"_s);
    QTest::qWait(100);
    QCOMPARE(idle.size(), 2);
}

void TestApplicationIdleEventFilter::receiverRemovingEntries()
{
    filter->setTimeout(u"a"_s, 20);
    filter->setTimeout(u"b"_s, 40);
    QStringList ids;
    // Sender and receiver share a thread, so the lambda runs inside the filter's own emit. Its
    // removals change the list while the filter is still in the middle of announcing "a".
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
    // Long enough for the 40 ms entry "b" to show itself, had its countdown survived the removal.
    QTest::qWait(150);
    QCOMPARE(ids, QStringList({u"a"_s}));
}

void TestApplicationIdleEventFilter::receiverAddingEntries()
{
    filter->setTimeout(u"a"_s, 20);
    QStringList ids;
    connect(filter, &ApplicationIdleEventFilter::idle, this, [&](const QString &id) {
        ids << id;
        // Adds "b" while "a" is being announced. Unlike in reRegisterReplacesAndResorts, where the
        // call comes between two announcements, "a" is not repeated: the countdown goes on to "b"
        // and the ids are a, b. The check on ids keeps "b" from being registered twice.
        if (id == u"a"_s && !ids.contains(u"b"_s))
            filter->setTimeout(u"b"_s, 30);
    });
    sendKey(&target);
    QTRY_COMPARE(ids.size(), 2);
    QCOMPARE(ids, QStringList({u"a"_s, u"b"_s}));
    QTest::qWait(150);
    QCOMPARE(ids.size(), 2);
}

void TestApplicationIdleEventFilter::wakingInputIsConsumed_data()
{
    QTest::addColumn<QString>("input");
    // Each string picks a branch of give below. "key" has none of its own and takes the final
    // else, as a misspelt name would.
    for (const char *input : {"click", "press, drag and release", "tap", "touch and slide", "key"})
        QTest::addRow("%s", input) << QString::fromLatin1(input);
}

// With the display dark, the press that wakes it goes to no window, nor do its moves and its
// release; it only wakes (the pointer's move to it lights the display, but is no wake: a
// touch panel seen as a pointer moves before it presses). The same input once the display is
// lit reaches the window whole.
void TestApplicationIdleEventFilter::wakingInputIsConsumed()
{
    QFETCH(QString, input);
    InputWindow window;
    window.resize(200, 200);
    window.show();
    // QTest feeds window input through Qt's window-system layer rather than straight to the
    // object, so the window is on screen before any is given.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Made by whichever row runs first, the mouse and key rows included, and reused by the rest.
    if (!m_touchscreen)
        m_touchscreen.reset(QTest::createTouchDevice());
    QPointingDevice *touchscreen = m_touchscreen.get();
    // Called twice, dark and then lit, so both halves get exactly the same input and any
    // difference in what arrives comes from the filter.
    const auto give = [&] {
        if (input == u"click"_s) {
            QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        } else if (input == u"press, drag and release"_s) {
            QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            QTest::mouseMove(&window, QPoint(80, 60));
            QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(80, 60));
        } else if (input == u"tap"_s) {
            // Each touchEvent temporary sends its points when it is destroyed at the end of the
            // statement. Press and release therefore need separate statements to arrive as
            // separate events, here for the same point id 0.
            QTest::touchEvent(&window, touchscreen).press(0, QPoint(50, 50));
            QTest::touchEvent(&window, touchscreen).release(0, QPoint(50, 50));
        } else if (input == u"touch and slide"_s) {
            QTest::touchEvent(&window, touchscreen).press(0, QPoint(50, 50));
            QTest::touchEvent(&window, touchscreen).move(0, QPoint(90, 70));
            QTest::touchEvent(&window, touchscreen).release(0, QPoint(90, 70));
        } else {
            QTest::keyClick(&window, Qt::Key_Space);
        }
    };
    QSignalSpy active(filter, &ApplicationIdleEventFilter::active);
    QSignalSpy darkChanged(filter, &ApplicationIdleEventFilter::displayDarkChanged);
    // setProperty returns true only for a declared, writable property, so a renamed displayDark
    // fails here instead of becoming a dynamic property.
    QVERIFY(filter->setProperty("displayDark", true));
    QCOMPARE(darkChanged.size(), 1);

    give();
    const QList<QEvent::Type> pressed{QEvent::MouseButtonPress, QEvent::TouchBegin,
                                      QEvent::KeyPress};
    // At most the pointer's move before the press came through.
    for (QEvent::Type type : window.received)
        QCOMPARE(type, QEvent::MouseMove);
    // Swallowed input still reports activity. The count is left open because a gesture may contain
    // several input events.
    QVERIFY(!active.isEmpty());
    QCOMPARE(filter->property("displayDark").toBool(), false);
    // One change from setProperty and one from the wake. The rest of the gesture must not switch
    // the state again.
    QCOMPARE(darkChanged.size(), 2);

    // Lit: the same input is the operator's.
    window.received.clear();
    give();
    // Searches for the press instead of taking the first entry, since a pointer move may come
    // before it: a click can list MouseMove, MouseButtonPress, MouseButtonRelease.
    const auto firstPress = std::find_if(window.received.cbegin(), window.received.cend(),
                                         [&pressed](QEvent::Type type) {
                                             return pressed.contains(type);
                                         });
    QVERIFY(firstPress != window.received.cend());
    const QList<QEvent::Type> ends{QEvent::MouseButtonRelease, QEvent::TouchEnd,
                                   QEvent::KeyRelease};
    // The gesture has to end with its release, so the filter may not go on swallowing after the
    // wake is over.
    QVERIFY(ends.contains(window.received.last()));
}

// The window and the touch device need a GUI application, so the GUI-less main would not do here.
QTEST_MAIN(TestApplicationIdleEventFilter)
#include "tst_applicationidleeventfilter.moc"
