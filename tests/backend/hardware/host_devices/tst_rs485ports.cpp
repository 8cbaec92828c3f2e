/*
 * Runs the RS485 port manager, and the host devices on top of it, against a simulated bus that
 * records what it hears and gives prepared answers. A request passes from a device, or straight
 * from the test, to the manager, whose worker for that port writes it and waits for a reply.
 * Results come back as signals that recorders collect in lists. Since the workers run beside the
 * test, outcomes are awaited in calls that keep the event loop turning. Peer, port list and manual
 * clock are created before the manager, so they outlive it.
 */
#include "hardware/host_devices/crc16.h"
#include "hardware/host_devices/rs485hostdevice.h"
#include "hardware/host_devices/rs485portmanager.h"
#include "hardware/host_devices/serialpacket.h"

#include "clocksteps.h"
#include "hostdevicerecorder.h"
#include "manualclock.h"
#include "rs485buspeer.h"
#include "tarviktest.h"

#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(RadioDutyCycle::DutyCycle)
Q_DECLARE_METATYPE(QSerialPort::Parity)
Q_DECLARE_METATYPE(QSerialPort::DataBits)
Q_DECLARE_METATYPE(QSerialPort::StopBits)

namespace {

const QString busName = u"ttyBUS0"_s;

// Lists the peer's own location under a chosen port name, so a manager that is asked for ttyBUS0
// ends up opening the peer's line.
SerialPortInfo busPort(const SerialWirePeer &peer, const QString &name = busName,
                       const QString &serialNumber = {})
{
    return {name, peer.systemLocation(), serialNumber};
}

// Log lines of the port workers that tell what they did to a port.
QMutex logMutex;
// Lines pile up over the whole run and are not cleared between tests, so a test reads
// reopenCount() first and compares with that value later.
QStringList capturedLines; // guarded by logMutex
QtMessageHandler previousHandler = nullptr;

// Qt calls a message handler in the thread that logs, so workers and the test can be in here at
// the same time. The lock covers only the list and is gone before the message is passed on.
// Passing it on matters: the previous handler is Qt Test's own, which prints messages and matches
// them for ignoreMessage in endlessReplyIsBounded.
void captureWorkerLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The reopen tests hang on this wording. If the worker's log line changes, reopenCount()
    // stands still and they fail.
    if (text.contains(u"trying to reopen port"_s)) {
        QMutexLocker locker(&logMutex);
        capturedLines.append(text);
    }
    if (previousHandler)
        previousHandler(type, context, text);
}

int reopenCount()
{
    QMutexLocker locker(&logMutex);
    return int(capturedLines.size());
}

// What the manager reported, recorded in the test's thread.
struct ManagerRecorder
{
    // With context as the receiver, Qt runs the lambdas in the thread that created the recorder;
    // signals from a worker thread are queued for it. The lists therefore need no lock, but they
    // grow only while the test lets its event loop run, so a plain comparison right after a
    // request sees the old state.
    explicit ManagerRecorder(RS485PortManager *manager)
    {
        QObject::connect(manager, &RS485PortManager::portOpened, &context,
                         [this](const QString &name) { opened.append(name); });
        QObject::connect(manager, &RS485PortManager::portClosed, &context,
                         [this](const QString &name) { closed.append(name); });
        QObject::connect(manager, &RS485PortManager::dataSent, &context,
                         [this](const QString &, const QUuid &id, const QByteArray &data, bool) {
                             sent.append({id, data});
                         });
        QObject::connect(manager, &RS485PortManager::dataReceived, &context,
                         [this](const QString &, const QUuid &id, const QByteArray &data) {
                             received.append({id, data});
                         });
        QObject::connect(manager, &RS485PortManager::dataNotReceived, &context,
                         [this](const QString &, const QUuid &id, const QByteArray &data) {
                             missed.append({id, data});
                         });
    }

    QStringList opened;
    QStringList closed;
    QList<PacketData> sent;
    QList<PacketData> received;
    QList<PacketData> missed;
    // Declared last and so destroyed first, which cuts the connections while the lists still
    // exist. The lambdas hold this, so a recorder has to stay where it was built.
    QObject context;
};

// partWaitMs is the silence that ends a reply; replyIsCutBySilence shows its effect on both sides
// of the limit.
RS485PortSettings lineSettings(int baud, QSerialPort::DataBits dataBits,
                               QSerialPort::Parity parity, QSerialPort::StopBits stopBits,
                               int partWaitMs = 2)
{
    RS485PortSettings settings;
    settings.baudRate = baud;
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    settings.packetPartWaitTime = partWaitMs;
    return settings;
}

// A bus on a listed port, and a manager whose worker has opened it.
struct OpenBus
{
    // All members exist when this body runs, so the recorder is already connected when the port is
    // acquired and cannot miss portOpened. The port is listed first, so the worker finds it at its
    // first search.
    OpenBus()
    {
        ports.set({busPort(bus)});
        manager.acquirePort(busName, {});
    }
    bool opened()
    {
        return QTest::qWaitFor([this] { return events.opened.size() == 1; });
    }

    RS485BusPeer bus;
    TestPortList ports;
    RS485PortManager manager;
    // Has to follow the manager: it connects to it on construction and is destroyed before it.
    ManagerRecorder events{&manager};
};

// A bus that answers only "answered", and a manager with the port workers' trace on (its
// reopen lines are counted) on a clock the test moves; the clock is released before the
// manager stops its worker.
struct MissingBus
{
    MissingBus()
    {
        bus.setReply("answered", {"yes"});
        ports.set({busPort(bus)});
        // The variable is set only while this manager is constructed, so managers built by other
        // tests in the same process run without the trace. The unique_ptr members allow the
        // construction to be placed between these two calls.
        qputenv("TARVIK_RS485_DEBUG", "1");
        manager = std::make_unique<RS485PortManager>(nullptr, clock);
        qunsetenv("TARVIK_RS485_DEBUG");
        events = std::make_unique<ManagerRecorder>(manager.get());
        manager->acquirePort(busName, {});
    }
    ~MissingBus() { clock.release(); }

    bool opened()
    {
        return QTest::qWaitFor([this] { return events->opened.size() == 1; }, 10000);
    }
    // Requests that get no reply.
    bool miss(int count)
    {
        // enqueue only queues, so miss() returns before the 5 ms waits have run out. Callers wait
        // for events->missed to reach the count, or for an answered request queued behind the
        // misses.
        for (int i = 0; i < count; ++i) {
            if (!manager->enqueue(busName, QUuid::createUuid(), "unanswered", 5, true, {}))
                return false;
        }
        return true;
    }

    RS485BusPeer bus;
    TestPortList ports;
    // Stands before the manager, which works on this clock, so that the clock is destroyed after
    // it. The fixed start time keeps the tests independent of the real date.
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0))};
    std::unique_ptr<RS485PortManager> manager;
    std::unique_ptr<ManagerRecorder> events;
};

// At Duty100 the wait for a reply is the plain replyWaitTime, here 40 ms, and without an expected
// reply there is no wait at all. The other fields keep their defaults, among them raw mode on and
// no check sum, so bytes go out as given unless a test changes that.
RS485RadioConfig quickConfig()
{
    RS485RadioConfig config;
    config.replyWaitTime = 40;
    config.dutyCycle = RadioDutyCycle::Duty100;
    return config;
}

} // namespace

class tst_RS485Ports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void useCountsShareOneWorkerPerPort_data();
    void useCountsShareOneWorkerPerPort();
    void unknownPortRefusesPackets();
    void packetsGoOutWithTheirLineSettings_data();
    void packetsGoOutWithTheirLineSettings();
    void packetWithoutDataWritesNothing();
    void replyIsCutBySilence_data();
    void replyIsCutBySilence();
    void checkedFrameIsNotCutByAPause();
    void endlessReplyIsBounded();
    void frontPacketGoesAheadOfWaitingOnes();
    void missedRepliesReopenThePort();
    void reopensKeepTheirSpacingAcrossClockSteps_data();
    void reopensKeepTheirSpacingAcrossClockSteps();

    void replyWaitFollowsTheDutyCycle_data();
    void replyWaitFollowsTheDutyCycle();
    void checkSumIsAppendedOnTheWire_data();
    void checkSumIsAppendedOnTheWire();
    void missingReplyTimesOut();
    void repliesAreFilteredByCheckSumAndAddress_data();
    void repliesAreFilteredByCheckSumAndAddress();
    void devicesOnOneBusKeepTheirOwnPackets();
    void deviceWithoutPortLifecycle();
    void vanishingPortIsReportedNotWaitedOn();
};

void tst_RS485Ports::initTestCase()
{
    // Signals from the worker threads are queued for the test's thread, and Qt can queue only
    // argument types it knows, so this comes before the first manager.
    registerHostDeviceMetaTypes();
    previousHandler = qInstallMessageHandler(captureWorkerLog);
}

void tst_RS485Ports::cleanupTestCase()
{
    // Takes captureWorkerLog out of the chain again, so that messages logged after the tests go
    // straight to the handler that was there before.
    qInstallMessageHandler(previousHandler);
}

// A port is asked for as a name, or as a name and a serial number joined by #. Equal serial
// numbers mean one port even if the names differ; a name without a serial number counts as another
// port, even next to the same name with one.
void tst_RS485Ports::useCountsShareOneWorkerPerPort_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("shared");

    QTest::addRow("same name") << u"COM3"_s << u"COM3"_s << true;
    QTest::addRow("same serial number, other names") << u"COM3#A50"_s << u"COM7#A50"_s << true;
    QTest::addRow("name with and without serial number") << u"COM3#A50"_s << u"COM3"_s << false;
    QTest::addRow("other names") << u"COM3"_s << u"COM4"_s << false;
}

void tst_RS485Ports::useCountsShareOneWorkerPerPort()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, shared);

    // The ports are absent: the workers keep searching and never open.
    TestPortList ports;
    RS485PortManager manager;
    // For a shared port the count goes 1, 2 and, on release, 1, 0. For two ports each goes from 1
    // to 0 on its own, so releasing the second leaves the first at 1. One release too many gives
    // -1, which a caller can tell from the 0 of the last user leaving.
    QCOMPARE(manager.acquirePort(first, {}), 1);
    QCOMPARE(manager.acquirePort(second, {}), shared ? 2 : 1);
    QCOMPARE(manager.portUseCount(first), shared ? 2 : 1);

    QCOMPARE(manager.releasePort(second), shared ? 1 : 0);
    QCOMPARE(manager.portUseCount(first), 1);
    QCOMPARE(manager.releasePort(first), 0);
    QCOMPARE(manager.portUseCount(first), 0);
    QCOMPARE(manager.releasePort(first), -1);
}

// Nobody has acquired COM9, so there is no one to serve the packet and both calls have to say so
// with false. This matters most for enqueueAndWait, which must not block on a packet that can
// never go out.
void tst_RS485Ports::unknownPortRefusesPackets()
{
    RS485PortManager manager;
    QVERIFY(!manager.enqueue(u"COM9"_s, QUuid::createUuid(), "x", 10, true, {}));
    QVERIFY(!manager.enqueueAndWait(u"COM9"_s, QUuid::createUuid(), "x", 10, true, {}));
}

void tst_RS485Ports::packetsGoOutWithTheirLineSettings_data()
{
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<QSerialPort::DataBits>("dataBits");
    QTest::addColumn<QSerialPort::Parity>("parity");
    QTest::addColumn<QSerialPort::StopBits>("stopBits");
    QTest::addColumn<char>("parityMark");

    // A pseudo-terminal keeps 8 data bits and no parity whatever is asked, so the rows
    // change what it does carry: speed and stop bits.
    QTest::addRow("19200 8N1") << 19200 << QSerialPort::Data8 << QSerialPort::NoParity
                               << QSerialPort::OneStop << 'N';
    QTest::addRow("4800 8N2") << 4800 << QSerialPort::Data8 << QSerialPort::NoParity
                              << QSerialPort::TwoStop << 'N';
    QTest::addRow("115200 8N2") << 115200 << QSerialPort::Data8 << QSerialPort::NoParity
                                << QSerialPort::TwoStop << 'N';
}

void tst_RS485Ports::packetsGoOutWithTheirLineSettings()
{
    QFETCH(int, baudRate);
    QFETCH(QSerialPort::DataBits, dataBits);
    QFETCH(QSerialPort::Parity, parity);
    QFETCH(QSerialPort::StopBits, stopBits);
    QFETCH(char, parityMark);

    RS485BusPeer bus;
    QVERIFY(bus.isValid());
    TestPortList ports;
    ports.set({busPort(bus)});
    RS485PortManager manager;
    ManagerRecorder events(&manager);
    manager.acquirePort(busName, {});
    QTRY_COMPARE(events.opened, QStringList{busName});

    const RS485PortSettings other = lineSettings(baudRate, dataBits, parity, stopBits);
    // Only the second packet brings its own settings. The third shows that they do not stick to
    // the port: the line has to be back at 9600 8N1 for a packet with default settings.
    const QList<std::pair<QByteArray, RS485PortSettings>> packets{
            {"first", {}}, {"second", other}, {"third", {}}};
    // Each packet waits for the bus's answer, so the bus sees each frame on its own.
    for (qsizetype i = 0; i < packets.size(); ++i) {
        bus.setReply(packets.at(i).first, {"ack"});
        QVERIFY(manager.enqueue(busName, QUuid::createUuid(), packets.at(i).first, 500, true,
                                packets.at(i).second));
        QTRY_COMPARE(events.received.size(), i + 1);
    }
    QCOMPARE(bus.frameCount(), 3);

    const QList<BusFrame> frames = bus.frames();
    const PeerLineSettings standard{9600, 8, 'N', 1};
    // Data8 has the value 8, so the cast gives the number of data bits. Stop bits are translated
    // instead, because the values of QSerialPort::StopBits are not all bit counts.
    const PeerLineSettings changed{baudRate, int(dataBits), parityMark,
                                   stopBits == QSerialPort::TwoStop ? 2 : 1};
    QCOMPARE(frames.at(0).bytes, QByteArray("first"));
    QCOMPARE(frames.at(0).line, standard);
    QCOMPARE(frames.at(1).bytes, QByteArray("second"));
    QCOMPARE(frames.at(1).line, changed);
    QCOMPARE(frames.at(2).bytes, QByteArray("third"));
    QCOMPARE(frames.at(2).line, standard);

    QCOMPARE(events.sent.size(), 3);
    QVERIFY(events.missed.isEmpty());
}

void tst_RS485Ports::packetWithoutDataWritesNothing()
{
    RS485BusPeer bus;
    TestPortList ports;
    ports.set({busPort(bus)});
    RS485PortManager manager;
    ManagerRecorder events(&manager);
    manager.acquirePort(busName, {});
    QTRY_COMPARE(events.opened.size(), 1);

    const QUuid empty = QUuid::createUuid();
    // The packet asks for a reply, yet there is nothing to write. It still has to be completed and
    // reported as sent, or the caller would wait for it in vain.
    QVERIFY(manager.enqueueAndWait(busName, empty, {}, 20, true, {}));
    // Its arrival shows that the worker is past the empty packet. The bus has then seen one frame,
    // not two.
    QVERIFY(manager.enqueue(busName, QUuid::createUuid(), "after", 20, false, {}));
    QTRY_COMPARE(events.sent.size(), 2);
    QCOMPARE(events.sent.at(0).id, empty);
    QVERIFY(events.sent.at(0).data.isEmpty());
    QTRY_COMPARE(bus.frameCount(), 1);
    QCOMPARE(bus.frames().at(0).bytes, QByteArray("after"));
    // Nothing was asked, so nothing was missed.
    QVERIFY(events.missed.isEmpty());
}

// In the first row 300 ms of silence exceed the part wait of 2 ms, so AB completes the reply
// although the packet's 500 ms window is still open, and CD follows as data with a null id. In the
// second row 10 ms stay below 150 ms, and both parts arrive as one reply, ABCD.
void tst_RS485Ports::replyIsCutBySilence_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("partWaitMs");
    QTest::addColumn<QList<QByteArray>>("ownReply");
    QTest::addColumn<QList<QByteArray>>("unsolicited");

    QTest::addRow("silence longer than the part wait splits")
            << 300 << 2 << QList<QByteArray>{"AB"} << QList<QByteArray>{"CD"};
    QTest::addRow("silence shorter than the part wait joins")
            << 10 << 150 << QList<QByteArray>{"ABCD"} << QList<QByteArray>{};
}

void tst_RS485Ports::replyIsCutBySilence()
{
    QFETCH(int, gapMs);
    QFETCH(int, partWaitMs);
    QFETCH(QList<QByteArray>, ownReply);
    QFETCH(QList<QByteArray>, unsolicited);

    RS485BusPeer bus;
    bus.setReply("ask", {"AB", "CD"}, gapMs);
    TestPortList ports;
    ports.set({busPort(bus)});
    RS485PortManager manager;
    ManagerRecorder events(&manager);
    const RS485PortSettings settings
            = lineSettings(9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
                           partWaitMs);
    manager.acquirePort(busName, settings);
    QTRY_COMPARE(events.opened.size(), 1);

    const QUuid id = QUuid::createUuid();
    QVERIFY(manager.enqueue(busName, id, "ask", 500, true, settings));
    // Waits for both kinds together: 1 + 1 = 2 reports in the first row, 1 + 0 = 1 in the second.
    QTRY_COMPARE(events.received.size(), ownReply.size() + unsolicited.size());
    QCOMPARE(events.received.at(0), PacketData(id, ownReply.at(0)));
    for (qsizetype i = 0; i < unsolicited.size(); ++i)
        QCOMPARE(events.received.at(1 + i), PacketData(QUuid(), unsolicited.at(i)));
    QVERIFY(events.missed.isEmpty());
}

void tst_RS485Ports::checkedFrameIsNotCutByAPause()
{
    // The pause inside the frame is far longer than the part wait and far shorter than
    // the reply window, as a worker thread scheduled late on a busy machine sees it.
    const QByteArray frame = appendCrc16(QByteArray::fromHex("0101300000" "0a1122"));
    OpenBus line;
    // The check sum adds two bytes to the eight given, so the bus sends 4 bytes, pauses for 40 ms
    // and then sends the other 6.
    line.bus.setReply("ask", {frame.left(4), frame.mid(4)}, 40);
    QVERIFY(line.opened());

    const QUuid id = QUuid::createUuid();
    // The second true sets this request apart from those made through enqueue, whose replies are
    // cut at a pause as in replyIsCutBySilence. Here the pause must not end the reply: the whole
    // frame has to arrive in one report under the packet's id.
    QVERIFY(line.manager.submit(busName, {id, "ask", 1000, true, true, {}},
                                RS485PortManager::Placement::Back));
    QTRY_COMPARE(line.events.received.size(), 1);
    QCOMPARE(line.events.received.at(0), PacketData(id, frame));
    QVERIFY(line.events.missed.isEmpty());
}

void tst_RS485Ports::endlessReplyIsBounded()
{
    // The bus answers with more bytes than any reply holds, in one write: written in parts,
    // a loaded machine could leave pauses between them that end the reply early.
    const QByteArray answer(4000, 'z');
    OpenBus line;
    line.bus.setReply("ask", {answer});
    QVERIFY(line.opened());

    // Has to come before the request that causes the warning. Qt Test also fails the test if the
    // announced message never appears, so this checks that the worker logs the cut.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not fall silent"));
    QVERIFY(line.manager.enqueue(busName, QUuid::createUuid(), "ask", 500, true, {}));
    // A reference to the recorder's own list, not a copy, so total() counts newly recorded parts
    // when QTRY_COMPARE evaluates it again.
    const QList<PacketData> &replies = line.events.received;
    const auto total = [&replies] {
        qsizetype bytes = 0;
        for (const PacketData &reply : replies)
            bytes += reply.data.size();
        return bytes;
    };
    // Cutting must not lose bytes: the pieces have to add up to all 4000.
    QTRY_COMPARE(total(), answer.size());
    for (const PacketData &reply : replies)
        QVERIFY(reply.data.size() <= RS485PortManager::maximumReplyBytes);
    // The first piece is filled right up to the limit, so the limit ended it and not an early
    // silence.
    QCOMPARE(replies.at(0).data.size(), RS485PortManager::maximumReplyBytes);
}

void tst_RS485Ports::frontPacketGoesAheadOfWaitingOnes()
{
    // The port appears only when the clock says so: until then every packet waits.
    RS485BusPeer bus;
    TestPortList ports;
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    RS485PortManager manager(nullptr, clock);
    // Declared after the manager and so destroyed before it. The worker may still be waiting on
    // the clock, and the manager's destructor has to find it released to stop the worker.
    ManualClock::ReleaseOnExit release{clock};
    manager.acquirePort(busName, {});
    QVERIFY(clock.settle(1));
    // No reply is expected and the wait is 0, so the packets can leave back to back and the bus
    // may hear them as one frame. The joined bytes are compared below for that reason, not single
    // frames.
    for (const char *data : {"first", "second"})
        QVERIFY(manager.enqueue(busName, QUuid::createUuid(), data, 0, false, {}));
    QVERIFY(manager.submit(busName, {QUuid::createUuid(), "urgent", 0, false, false, {}},
                           RS485PortManager::Placement::Front));

    ports.set({busPort(bus)});
    // The port is listed only after all three packets are queued. Moving the clock lets the worker
    // search again, find the port and empty the queue, front packet first.
    clock.advance(std::chrono::seconds(1));
    QTRY_COMPARE(bus.line(), QByteArray("urgentfirstsecond"));
}

void tst_RS485Ports::missedRepliesReopenThePort()
{
    // The port is reopened at the 31st miss. 15 misses, an answer and 15 more make 30 and change
    // nothing; one further miss tips it. The next 31 bring the total to 30 + 1 + 31 = 62 and would
    // be enough again, but they fall into the 60 s after the first reopen.
    MissingBus f;
    QVERIFY(f.opened());
    const int reopensBefore = reopenCount();
    auto &events = *f.events;

    // A reply in between does not forgive the earlier misses.
    QVERIFY(f.miss(15));
    QVERIFY(f.manager->enqueue(busName, QUuid::createUuid(), "answered", 200, true, {}));
    QVERIFY(f.miss(15));
    QTRY_COMPARE(events.missed.size(), 30);
    QCOMPARE(events.received.size(), 1);
    QCOMPARE(reopenCount(), reopensBefore);
    QVERIFY(f.miss(1));
    QTRY_COMPARE(reopenCount(), reopensBefore + 1);

    // Within 60 s of that reopen, more misses do not reopen again.
    QVERIFY(f.miss(31));
    QTRY_COMPARE(events.missed.size(), 62);
    // Queued behind the misses, so its answer shows that the worker has dealt with them. Without
    // it the unchanged count below could just mean that the worker was not there yet.
    QVERIFY(f.manager->enqueueAndWait(busName, QUuid::createUuid(), "answered", 200, true, {}));
    QTRY_COMPARE(events.received.size(), 2);
    QCOMPARE(reopenCount(), reopensBefore + 1);

    // The reopen that was held back comes through the passing of time alone, with no further miss.
    // 60001 ms is just past the spacing.
    f.clock.advance(std::chrono::milliseconds(60001));
    QTRY_COMPARE(reopenCount(), reopensBefore + 2);
    // The reopened port still carries the bus, and was never reported closed.
    QVERIFY(f.manager->enqueue(busName, QUuid::createUuid(), "answered", 200, true, {}));
    QTRY_COMPARE(events.received.size(), 3);
    QVERIFY(events.closed.isEmpty());
}

void tst_RS485Ports::reopensKeepTheirSpacingAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    ClockSteps::addRows("replies missed");
}

void tst_RS485Ports::reopensKeepTheirSpacingAcrossClockSteps()
{
    // Two reopens of a port are at least 60 s apart on the monotonic clock, whatever the
    // station's clock was set to in between.
    QFETCH(int, stepSeconds);
    MissingBus f;
    QVERIFY(f.opened());
    const int reopensBefore = reopenCount();
    // The worker serves one request at a time: once an answered request that came after
    // the misses is answered, the misses' reopen, or none, is over.
    const auto answered = [&](int received) {
        // received is the running total of answers, not the number for this call, so the calls
        // pass 1 and then 2.
        return f.manager->enqueueAndWait(busName, QUuid::createUuid(), "answered", 200, true, {})
                && QTest::qWaitFor([&] { return f.events->received.size() == received; }, 10000);
    };
    QVERIFY(f.miss(31));
    QVERIFY(answered(1));
    QCOMPARE(reopenCount(), reopensBefore + 1);

    // Only the station's clock jumps here. The time counted since the reopen must not change with
    // it, so the second 31 misses bring no reopen, whether the step goes forwards or backwards.
    f.clock.set(f.clock.now().addSecs(stepSeconds));
    QVERIFY(f.miss(31));
    QVERIFY(answered(2));
    QCOMPARE(f.events->missed.size(), 62);
    QCOMPARE(reopenCount(), reopensBefore + 1);

    // Now the monotonic time itself moves past the 60 s, and the reopen that was due has to
    // follow. A backward step of the station's clock must not delay it.
    f.clock.advance(std::chrono::milliseconds(60001));
    QTRY_COMPARE_WITH_TIMEOUT(reopenCount(), reopensBefore + 2, 10000);
}

// The wait grows as the duty cycle falls, by replyWaitTime * (100 - duty) / duty from the default
// of 50 ms: duty10 gives 50 * 90 / 10 = 450, duty1 gives 50 * 99 = 4950, and duty33 counts as a
// third, 50 * 2 = 100. For duty100 this would be 0, which is right without a reply, but an
// expected reply still gets the plain 50 ms. A value that matches no choice is treated like
// duty50.
void tst_RS485Ports::replyWaitFollowsTheDutyCycle_data()
{
    QTest::addColumn<RadioDutyCycle::DutyCycle>("dutyCycle");
    QTest::addColumn<bool>("replyExpected");
    QTest::addColumn<int>("waitMs");

    QTest::addRow("duty50") << RadioDutyCycle::Duty50 << true << 50;
    QTest::addRow("duty50 without reply") << RadioDutyCycle::Duty50 << false << 50;
    QTest::addRow("duty33") << RadioDutyCycle::Duty33 << true << 100;
    QTest::addRow("duty25") << RadioDutyCycle::Duty25 << true << 150;
    QTest::addRow("duty10") << RadioDutyCycle::Duty10 << true << 450;
    QTest::addRow("duty1") << RadioDutyCycle::Duty1 << false << 4950;
    QTest::addRow("duty100 with reply") << RadioDutyCycle::Duty100 << true << 50;
    QTest::addRow("duty100 without reply") << RadioDutyCycle::Duty100 << false << 0;
    QTest::addRow("unknown value") << RadioDutyCycle::DutyCycle(9) << true << 50;
}

void tst_RS485Ports::replyWaitFollowsTheDutyCycle()
{
    QFETCH(RadioDutyCycle::DutyCycle, dutyCycle);
    QFETCH(bool, replyExpected);
    QFETCH(int, waitMs);

    RS485RadioConfig config;
    config.dutyCycle = dutyCycle;
    QCOMPARE(RS485HostDevice::replyWaitMs(config, replyExpected), waitMs);
}

void tst_RS485Ports::checkSumIsAppendedOnTheWire_data()
{
    QTest::addColumn<bool>("autoCrc");
    QTest::addColumn<bool>("rawMode");
    QTest::addColumn<QByteArray>("wire");

    // 0x4B37 is the well-known check value of CRC-16/MODBUS for the digits 1 to 9. It goes out
    // with the high byte first.
    QTest::addRow("check sum") << true << false << QByteArray("123456789\x4b\x37");
    // Raw mode wins over autoCrc: both are on, and nothing is appended.
    QTest::addRow("raw mode sends as given") << true << true << QByteArray("123456789");
    QTest::addRow("no check sum asked") << false << false << QByteArray("123456789");
}

void tst_RS485Ports::checkSumIsAppendedOnTheWire()
{
    QFETCH(bool, autoCrc);
    QFETCH(bool, rawMode);
    QFETCH(QByteArray, wire);

    RS485BusPeer bus;
    TestPortList ports;
    ports.set({busPort(bus)});
    RS485PortManager manager;
    RS485RadioConfig config = quickConfig();
    config.autoCrc = autoCrc;
    config.rawMode = rawMode;
    RS485HostDevice device(&manager, busName, config);
    HostDeviceRecorder events(&device);
    QTRY_VERIFY(device.isOpen());
    QCOMPARE(events.attached, 1);

    const PacketData packet(QUuid::createUuid(), "123456789", false);
    QVERIFY(device.sendAndWait(packet, config));
    QTRY_COMPARE(bus.frameCount(), 1);
    QCOMPARE(bus.frames().at(0).bytes, wire);
    QTRY_COMPARE(events.sent.size(), 1);
    // The device reports the bytes as they went on the wire, with the check sum, and not as they
    // were handed in. The id is still that of the packet.
    QCOMPARE(events.sent.at(0), PacketData(packet.id, wire, false));
}

void tst_RS485Ports::missingReplyTimesOut()
{
    RS485BusPeer bus;
    TestPortList ports;
    ports.set({busPort(bus)});
    RS485PortManager manager;
    const RS485RadioConfig config = quickConfig();
    RS485HostDevice device(&manager, busName, config);
    HostDeviceRecorder events(&device);
    QTRY_VERIFY(device.isOpen());

    const PacketData packet(QUuid::createUuid(), "anyone?");
    QVERIFY(device.enqueue(packet, config));
    QTRY_COMPARE(events.timedOut.size(), 1);
    QCOMPARE(events.timedOut.at(0), PacketData(packet.id, "anyone?"));
    QCOMPARE(events.sent.size(), 1);
    QVERIFY(events.received.isEmpty());

    // A late answer no longer belongs to the packet: it comes as unsolicited data.
    QVERIFY(bus.write("late"));
    QTRY_COMPARE(events.received.size(), 1);
    // The manager reports unrequested data with a null id; the device passes it on under its own
    // uid instead.
    QCOMPARE(events.received.at(0).packet, PacketData(device.uid(), "late"));
}

void tst_RS485Ports::repliesAreFilteredByCheckSumAndAddress_data()
{
    QTest::addColumn<bool>("autoCrc");
    QTest::addColumn<bool>("promiscuous");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("delivered");

    // A reply carries the address in its third and fourth byte: 01 02 then 00 30 then 55 is meant
    // for 0030, the address configured in the test, and 00 31 is for another one.
    const QByteArray own = QByteArray::fromHex("0102003055");
    const QByteArray other = QByteArray::fromHex("0102003155");
    QByteArray broken = appendCrc16(own);
    // Flips a single bit of the check sum's last byte, so everything except the check sum is still
    // right.
    broken[broken.size() - 1] = char(broken.back() ^ 0x01);

    QTest::addRow("valid check sum, own address") << true << false << appendCrc16(own) << true;
    QTest::addRow("wrong check sum") << true << false << broken << false;
    QTest::addRow("other address") << true << false << appendCrc16(other) << false;
    QTest::addRow("other address, promiscuous") << true << true << appendCrc16(other) << true;
    QTest::addRow("no check sum required") << false << false << own << true;
}

void tst_RS485Ports::repliesAreFilteredByCheckSumAndAddress()
{
    QFETCH(bool, autoCrc);
    QFETCH(bool, promiscuous);
    QFETCH(QByteArray, reply);
    QFETCH(bool, delivered);

    RS485RadioConfig config = quickConfig();
    // Raw mode is on by default, and with it autoCrc would have no effect on the request, as
    // checkSumIsAppendedOnTheWire shows.
    config.rawMode = false;
    config.autoCrc = autoCrc;
    config.promiscuous = promiscuous;
    // The reply must come inside the packet's window, or it is unsolicited data, which the
    // device passes on whatever its check sum: a loaded machine can take far longer than the
    // quick window to hand the peer's answer over. A rejected reply ends no window early, and
    // nothing here waits for one to end.
    config.replyWaitTime = 20000;
    config.address = QByteArray::fromHex("0030");
    const QByteArray request = QByteArray::fromHex("0030010277");
    // The peer answers only the bytes it really hears, so its reply has to be tied to the request
    // as sent. With autoCrc the 5 bytes grow to 7; tied to the bare request, the reply would never
    // come.
    const QByteArray wire = RS485HostDevice::wireBytes(request, config);

    RS485BusPeer bus;
    bus.setReply(wire, {reply});
    TestPortList ports;
    ports.set({busPort(bus)});
    RS485PortManager manager;
    // Listens to the manager directly, next to the device. A reply that the device rejects still
    // shows up here, which tells a filtered reply from one that never arrived.
    ManagerRecorder portEvents(&manager);
    RS485HostDevice device(&manager, busName, config);
    HostDeviceRecorder events(&device);
    QTRY_VERIFY(device.isOpen());

    const PacketData packet(QUuid::createUuid(), request);
    QVERIFY(device.enqueue(packet, config));
    // The device judges the reply inside the manager's report, so once the report is
    // here the device's answer is too.
    QTRY_COMPARE(portEvents.received.size(), 1);
    QCOMPARE(portEvents.received.at(0).data, reply);
    QCoreApplication::processEvents();
    QCOMPARE(events.received.size(), delivered ? 1 : 0);
    if (delivered) {
        QCOMPARE(events.received.at(0).packet, PacketData(packet.id, reply));
        QCOMPARE(events.received.at(0).rssi, 0);
    }
    // A rejected reply is not a missing one: the gateway's own time-out takes over.
    QVERIFY(events.timedOut.isEmpty());
}

void tst_RS485Ports::devicesOnOneBusKeepTheirOwnPackets()
{
    RS485BusPeer bus;
    bus.setReply("from A", {"to A"});
    TestPortList ports;
    ports.set({busPort(bus)});
    RS485PortManager manager;
    const RS485RadioConfig config = quickConfig();
    RS485HostDevice first(&manager, busName, config);
    RS485HostDevice second(&manager, busName, config);
    HostDeviceRecorder firstEvents(&first);
    HostDeviceRecorder secondEvents(&second);
    // Each device acquires the port for itself, so two devices on one name are two users of the
    // same port.
    QCOMPARE(manager.portUseCount(busName), 2);
    // Both have to be open before anything is sent, because a device refuses packets while its
    // port is not open.
    QTRY_VERIFY(first.isOpen() && second.isOpen());

    const PacketData packet(QUuid::createUuid(), "from A");
    QVERIFY(first.sendAndWait(packet, config));
    QTRY_COMPARE(firstEvents.received.size(), 1);
    QCOMPARE(firstEvents.received.at(0).packet, PacketData(packet.id, "to A"));
    QCOMPARE(firstEvents.sent.size(), 1);

    // Data nobody asked for reaches every device on the bus, each under its own id.
    QVERIFY(bus.write("news"));
    QTRY_COMPARE(secondEvents.received.size(), 1);
    // That "news" is the very first entry also shows that the reply to the first device's packet
    // never reached the second one.
    QCOMPARE(secondEvents.received.at(0).packet, PacketData(second.uid(), "news"));
    QTRY_COMPARE(firstEvents.received.size(), 2);
    QCOMPARE(firstEvents.received.at(1).packet, PacketData(first.uid(), "news"));
    QVERIFY(secondEvents.sent.isEmpty());

    // A device that joins an open bus hears at once that it is open.
    RS485HostDevice late(&manager, busName, config);
    QCOMPARE(manager.portUseCount(busName), 3);
    QTRY_VERIFY(late.isOpen());
}

void tst_RS485Ports::deviceWithoutPortLifecycle()
{
    TestPortList ports;
    RS485PortManager manager;
    std::unique_ptr<RS485HostDevice> device
            = std::make_unique<RS485HostDevice>(&manager, u"COM3"_s, quickConfig());
    QCOMPARE(device->name(), u"RS485 (COM3)"_s);
    QVERIFY(!device->isOpen());
    QCOMPARE(manager.portUseCount(u"COM3"_s), 1);
    // The manager itself does queue packets for a port it is still looking for, as
    // frontPacketGoesAheadOfWaitingOnes relies on. The device does not pass them on, so its caller
    // learns at once that nothing will be sent.
    QVERIFY(!device->enqueue(PacketData(QUuid::createUuid(), "x"), quickConfig()));

    QSignalSpy detached(device.get(), &AbstractHostDevice::deviceDetached);
    // Destroying the device has to do two things: report the detachment, while its connections
    // still exist, and give up its use of the port, which brings the count to 0.
    device.reset();
    QCOMPARE(detached.size(), 1);
    QCOMPARE(manager.portUseCount(u"COM3"_s), 0);
}

void tst_RS485Ports::vanishingPortIsReportedNotWaitedOn()
{
    RS485BusPeer bus;
    TestPortList ports;
    ports.set({busPort(bus)});
    RS485PortManager manager;
    RS485RadioConfig config = quickConfig();
    // Far longer than the test waits: the port must not sit out this wait.
    config.replyWaitTime = 60000;
    RS485HostDevice device(&manager, busName, config);
    HostDeviceRecorder events(&device);
    QTRY_VERIFY(device.isOpen());

    const PacketData packet(QUuid::createUuid(), "are you there");
    QVERIFY(device.enqueue(packet, config));
    // Once the bus has the frame, the packet is out and its 60 s wait for a reply has begun, which
    // is the state in which the port is to disappear.
    QTRY_COMPARE(bus.frameCount(), 1);
    // The port leaves the list before the line breaks, so a search after the loss cannot find it
    // again.
    ports.set({});
    bus.vanish();

    QTRY_COMPARE(events.detached, 1);
    QVERIFY(!device.isOpen());
    // Compared without waiting: when the detachment is recorded, the open packet must already have
    // been reported as timed out. Its sender would otherwise be left without an outcome.
    QCOMPARE(events.timedOut.size(), 1);
    QCOMPARE(events.timedOut.at(0).id, packet.id);
    QVERIFY(!device.enqueue(packet, config));
}

TARVIK_TEST_MAIN(tst_RS485Ports)
#include "tst_rs485ports.moc"
