/*
 * Steps a UsbNotifier through its polls with a fake stick and a manual clock, and compares the
 * attach and detach signals it gives. A poll is brought on by advancing the clock by pollMs;
 * settle(1) is checked before the next advance, so that steps do not run into each other. The
 * signals reach the test's thread through its event loop, so a check has to let that loop run
 * before it counts them.
 */
#include "hardware/host_devices/usbnotifier.h"

#include "fakehidstick.h"
#include "manualclock.h"
#include "tarviktest.h"

#include <QList>

namespace {

struct Announcement
{
    bool attached;
    quint16 vendorId;
    quint16 productId;
    bool operator==(const Announcement &) const = default;
};

// Signals come from the notifier's thread; they are recorded in the test's thread.
struct NotifierRecorder
{
    explicit NotifierRecorder(UsbNotifier &notifier)
    {
        // With context as receiver the lambda runs in the thread context lives in, so seen needs
        // no lock. The price is that an announcement arrives only once that thread handles events.
        QObject::connect(&notifier, &UsbNotifier::usbDeviceAttached, &context,
                         [this](quint16 v, quint16 p) { seen.append({true, v, p}); });
        QObject::connect(&notifier, &UsbNotifier::usbDeviceDetached, &context,
                         [this](quint16 v, quint16 p) { seen.append({false, v, p}); });
    }
    QObject context;
    QList<Announcement> seen;
};

} // namespace

class tst_UsbNotifier : public QObject
{
    Q_OBJECT

private slots:
    void announcesArrivalAndRemoval()
    {
        FakeHidStick stick;
        ManualClock clock(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        UsbNotifier notifier(stick, clock);
        // Declared after the notifier, so it is destroyed first, also when a failed check leaves
        // the test early.
        ManualClock::ReleaseOnExit release{clock};
        NotifierRecorder recorder(notifier);
        notifier.startPolling();
        notifier.startPolling(); // a second start does not start a second loop

        QVERIFY(clock.settle(1));
        QVERIFY(recorder.seen.isEmpty()); // nothing before the first 500 ms
        clock.advance(std::chrono::milliseconds(UsbNotifier::pollMs));
        QVERIFY(clock.settle(1));
        QTRY_COMPARE(recorder.seen.size(), 1);
        QCOMPARE(recorder.seen.first(), (Announcement{true, 0x1234, 0x0001}));

        // Staying plugged in announces nothing more.
        for (int i = 0; i < 3; ++i) {
            clock.advance(std::chrono::milliseconds(UsbNotifier::pollMs));
            QVERIFY(clock.settle(1));
        }
        // Delivers whatever the three polls may have queued; without it a surplus announcement
        // could go uncounted.
        QCoreApplication::processEvents();
        QCOMPARE(recorder.seen.size(), 1);

        stick.setPlugged(false);
        clock.advance(std::chrono::milliseconds(UsbNotifier::pollMs));
        QVERIFY(clock.settle(1));
        QTRY_COMPARE(recorder.seen.size(), 2);
        QCOMPARE(recorder.seen.last(), (Announcement{false, 0x1234, 0x0001}));

        stick.setPlugged(true);
        clock.advance(std::chrono::milliseconds(UsbNotifier::pollMs));
        QVERIFY(clock.settle(1));
        QTRY_COMPARE(recorder.seen.size(), 3);
        QCOMPARE(recorder.seen.last(), (Announcement{true, 0x1234, 0x0001}));
    }

    void absentStickAnnouncesNothing()
    {
        FakeHidStick stick;
        stick.setPlugged(false);
        ManualClock clock(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        UsbNotifier notifier(stick, clock);
        ManualClock::ReleaseOnExit release{clock};
        NotifierRecorder recorder(notifier);
        notifier.startPolling();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(clock.settle(1));
            clock.advance(std::chrono::milliseconds(UsbNotifier::pollMs));
        }
        // Covers the poll brought on by the loop's last advance.
        QVERIFY(clock.settle(1));
        QCoreApplication::processEvents();
        QVERIFY(recorder.seen.isEmpty());
    }
};

TARVIK_TEST_MAIN(tst_UsbNotifier)
#include "tst_usbnotifier.moc"
