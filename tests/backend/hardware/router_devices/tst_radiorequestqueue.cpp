// The radio request queue: tag priorities, the choice of each batch, one-by-one sending
// finished by packet-sent reports, repeats after the time budget, giving up on a head
// that is never confirmed, and what happens while the link is down.
#include "hardware/router_devices/routerdevice.h"

#include <QSignalSpy>
#include <QDeadlineTimer>
#include <QTimer>
#include <QTest>

#include <vector>

using Tag = MRFRouterRequest::Tag;

namespace {

// A transport that only records what it is handed. Its budget is long enough never to
// expire during a test: the tests expire it by calling sendNext themselves.
class RecordingTransport : public RouterDevice<MRFRouterRequest, QByteArray>
{
public:
    // Flipping this emits no signal, so the queue learns of a lost link here only when it asks
    // isConnected.
    bool connectedLink = true;
    bool priorityBatches = true;
    // Reports every packet as sent from inside transmit, as a refusing transport does.
    bool refuseEverything = false;
    // Holds a copy of each transmission in order, repeats included, so "AAA" in a check means one
    // request sent three times.
    std::vector<MRFRouterRequest> transmitted;
    int failures = 0;

    bool isConnected() const override { return connectedLink; }
    void transmit(const MRFRouterRequest &request) override
    {
        // The copy is stored before the report because onPacketSent re-enters the queue from here
        // and may remove the very request this reference points to. Nothing reads the reference
        // after that call.
        transmitted.push_back(request);
        if (refuseEverything)
            onPacketSent(PacketData(request.uid, request.payload));
    }
    QString name() const override { return QStringLiteral("Recording transport"); }
    // One hour, 3,600,000 ms. Tests also compare the timer interval with this value to tell a head
    // waiting for its report from a pending 0 ms move-on.
    int timeBudgetMs(const MRFRouterRequest &) override { return 3600 * 1000; }
    bool processQueue() override
    {
        // Lets one transport drive both queue disciplines: batches by tag priority, or the base
        // class's own one-at-a-time order.
        return priorityBatches ? processPriorityQueue()
                               : RouterDevice<MRFRouterRequest, QByteArray>::processQueue();
    }

    void attachDevice(int, const Model::DeviceDescriptor &) override { }
    void detachDevice(const QUuid &) override { }
    void setLampPower(const QUuid &, double) override { }
    void setRelvo16(const QUuid &, bool) override { }
    void configure(const QVariantMap &) override { }

    using RouterDevice::pending;
    using RouterDevice::inFlight;
    using RouterDevice::sendTimer;
    using RouterDevice::setTraceEnabled;

    QList<QUuid> transmittedUids() const
    {
        QList<QUuid> uids;
        for (const MRFRouterRequest &request : transmitted)
            uids.append(request.uid);
        return uids;
    }
    // Runs the event loop until no move-on (0 ms) is pending: each queued transmission
    // that is due has gone out, and the head waits for its (long) budget.
    void settle()
    {
        // Bounds the loop if the queue keeps rearming its 0 ms timer. Running out of time is not
        // reported here; the caller's own checks then fail.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            // Queued calls go first because they may be what starts the timer; checking the timer
            // before them could take a queue with work still posted for a settled one.
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
            // An inactive timer means nothing is scheduled, and a non-zero interval means the head
            // has gone out and waits for its budget.
            if (!sendTimer->isActive() || sendTimer->interval() != 0)
                break;
            // Lets the 0 ms timer fire; the loop then looks again, as that firing may have posted
            // more work.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

protected:
    void onRequestFailed(const MRFRouterRequest &request) override
    {
        // Counts the give-up and then passes it on, so the base class's handling still takes place
        // under test.
        ++failures;
        RouterDevice::onRequestFailed(request);
    }
};

// Builds a request whose single letter serves as both address and payload: 'A' gives address 65
// and payload "A". Two calls with the same letter still differ in uid.
MRFRouterRequest request(char name, uint32_t tag)
{
    MRFRouterRequest r{quint16(name)};
    r.tag = Tag(tag);
    r.payload = QByteArray(1, name);
    return r;
}

// Joins the one-letter payloads in queue order, so a whole deque can be compared with a short
// string such as "ABD".
QByteArray namesOf(const std::deque<MRFRouterRequest> &requests)
{
    QByteArray names;
    for (const MRFRouterRequest &r : requests)
        names += r.payload;
    return names;
}

// The same for the transmission record, which is a vector while the queue's own containers are
// deques.
QByteArray namesOf(const std::vector<MRFRouterRequest> &requests)
{
    QByteArray names;
    for (const MRFRouterRequest &r : requests)
        names += r.payload;
    return names;
}

} // namespace

class tst_RadioRequestQueue : public QObject
{
    Q_OBJECT

private slots:
    void requestDefaults();
    void priorities_data();
    void priorities();
    void batchSelection_data();
    void batchSelection();

    void sendsOneAfterAnother();
    void plainQueueTakesOneAtATime();
    void newRequestsWaitForTheNextBatch();
    void repeatsAfterTheBudget();
    void unconfirmedHeadFailsAndQueueMovesOn();
    void copiesOfOneRequestCountTheirOwnAttempts_data();
    void copiesOfOneRequestCountTheirOwnAttempts();
    void confirmedSendClearsTheQueueFault_data();
    void confirmedSendClearsTheQueueFault();
    void refusingTransportCompletesAtOnce();
    void completingSecondResendsHead();
    void lateAndForeignReportsIgnored();
    void callbackRunsOnce();
    void emptyListRunsNothing();
    void disconnectedDropsAndEmpties_data();
    void disconnectedDropsAndEmpties();
    void disconnectedSignalEmptiesPending();
    void fullQueueRefuses();
    void traceHidesMeterPassword();
};

void tst_RadioRequestQueue::requestDefaults()
{
    const MRFRouterRequest first;
    const MRFRouterRequest second(0x1234);
    QVERIFY(!first.uid.isNull());
    QVERIFY(first.uid != second.uid);
    QCOMPARE(first.address, quint16(0));
    QCOMPARE(second.address, quint16(0x1234));
    QCOMPARE(second.tag, MRFRouterRequest::TagDefault);
    QCOMPARE(second.prefix, quint8(0));
    QVERIFY(second.payload.isEmpty());
    QVERIFY(!second.callback);
    // A copy keeps the uid while each new request gets its own. Repeats rely on this: one
    // packet-sent report has to match whichever copy or resend it belongs to.
    const MRFRouterRequest copy = second;
    QCOMPARE(copy.uid, second.uid);
}

void tst_RadioRequestQueue::priorities_data()
{
    QTest::addColumn<uint>("tag");
    QTest::addColumn<int>("priority");
    // The position is the tag and the value its priority, with lower numbers chosen first: tag 1
    // has priority 1, tag 4 has 3 and tag 13 has 99.
    const int table[] = {50, 1, 99, 2, 3, 99, 3, 99, 3, 99, 1, 99, 1, 99, 98, 1, 5, 2, 98, 1};
    for (uint tag = 0; tag < 20; ++tag)
        QTest::addRow("tag %u", tag) << tag << table[tag];
    // Tags past the end of the table get 0, which places them ahead of every listed tag. The
    // largest value checks that the lookup is bounded rather than indexed blindly.
    QTest::newRow("tag 20") << 20u << 0;
    QTest::newRow("tag 25") << 25u << 0;
    QTest::newRow("largest tag") << 0xFFFFFFFFu << 0;
}

void tst_RadioRequestQueue::priorities()
{
    QFETCH(uint, tag);
    QFETCH(int, priority);
    QCOMPARE(tagPriority(tag), priority);
}

void tst_RadioRequestQueue::batchSelection_data()
{
    // Requests named by one letter each, with their tags.
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QList<uint>>("tags");
    QTest::addColumn<QByteArray>("batch");
    QTest::addColumn<QByteArray>("left");

    // Priorities 1, 1, 1, 3: the best class alone fills the three places, so D stays behind.
    QTest::newRow("three urgent, one meter") << QByteArray("ABCD") << QList<uint>{1, 1, 1, 4}
                                             << QByteArray("ABC") << QByteArray("D");
    // Priorities 3, 1, 1, 1: A and B lead, but the last place goes to D from the front of the
    // queue instead of C, so a steady run of urgent requests does not keep D waiting.
    QTest::newRow("meter in front rides along") << QByteArray("DABC") << QList<uint>{4, 1, 1, 1}
                                                << QByteArray("ABD") << QByteArray("C");
    // Priorities 1, 3, 5, 3: after A the next class is 3, reached through tags 4 and 6, so D and F
    // both fit while E with 5 waits.
    QTest::newRow("second class shared by two tags")
            << QByteArray("ADEF") << QList<uint>{1, 4, 16, 6} << QByteArray("ADF")
            << QByteArray("E");
    // Priorities 2 and 0: Y is sent first although it arrived second.
    QTest::newRow("unlisted tag first") << QByteArray("XY") << QList<uint>{3, 25}
                                        << QByteArray("YX") << QByteArray();
    QTest::newRow("single request") << QByteArray("A") << QList<uint>{13} << QByteArray("A")
                                    << QByteArray();
    // Priorities 99, 1, 99, 2, 98: B and D come from the two best classes. The batch stays at two,
    // because a third class is not drawn on to fill the free place.
    QTest::newRow("one urgent, third place to the next class")
            << QByteArray("ABCDE") << QList<uint>{2, 1, 2, 3, 18} << QByteArray("BD")
            << QByteArray("ACE");
    // Priorities 98, 1, 2, 1: here the front request R belongs to neither of the two best classes,
    // so being in front earns it no place.
    QTest::newRow("a slow front does not hold back the next class")
            << QByteArray("RAPB") << QList<uint>{14, 1, 3, 10} << QByteArray("ABP")
            << QByteArray("R");
    // Priorities 99, 99, 98, 99: T leads, then R and S follow in arrival order, and U is the
    // fourth and stays.
    QTest::newRow("only low priorities") << QByteArray("RSTU") << QList<uint>{2, 13, 14, 2}
                                         << QByteArray("TRS") << QByteArray("U");
    QTest::newRow("nothing pending") << QByteArray() << QList<uint>{} << QByteArray()
                                     << QByteArray();
}

void tst_RadioRequestQueue::batchSelection()
{
    QFETCH(QByteArray, names);
    QFETCH(QList<uint>, tags);
    QFETCH(QByteArray, batch);
    QFETCH(QByteArray, left);
    std::deque<MRFRouterRequest> pending;
    // Names and tags run in parallel, so a data row needs a tag for each letter.
    for (qsizetype i = 0; i < names.size(); ++i)
        pending.push_back(request(names.at(i), tags.at(i)));
    std::deque<MRFRouterRequest> inFlight;
    // Moves the chosen requests over in sending order; those left in pending keep their arrival
    // order, which the second comparison checks.
    takePriorityBatch(pending, inFlight);
    QCOMPARE(namesOf(inFlight), batch);
    QCOMPARE(namesOf(pending), left);
}

void tst_RadioRequestQueue::sendsOneAfterAnother()
{
    RecordingTransport queue;
    queue.enqueue(std::vector<MRFRouterRequest>{request('D', 4), request('A', 1),
                                                request('B', 1), request('C', 1)});
    // Checked before any event has run: the batch is chosen inside enqueue itself, and only the
    // transmission is deferred.
    QCOMPARE(namesOf(queue.inFlight), QByteArray("ABD"));
    QCOMPARE(namesOf(queue.pending), QByteArray("C"));
    // Transmission waits for the event loop.
    QVERIFY(queue.transmitted.empty());
    queue.settle();
    QCOMPARE(namesOf(queue.transmitted), QByteArray("A"));
    // The long interval shows that the head is now waiting for its report and not for another
    // move-on.
    QCOMPARE(queue.sendTimer->interval(), 3600 * 1000);

    // The report carries the uid of the last transmission. It removes A from the batch and
    // schedules B, which goes out once the loop runs.
    queue.onPacketSent(PacketData(queue.transmitted.back().uid, "A"));
    queue.settle();
    QCOMPARE(namesOf(queue.transmitted), QByteArray("AB"));
    queue.onPacketSent(PacketData(queue.transmitted.back().uid, "B"));
    queue.settle();
    queue.onPacketSent(PacketData(queue.transmitted.back().uid, "D"));
    // The batch is done: the next one forms at once.
    QCOMPARE(namesOf(queue.inFlight), QByteArray("C"));
    queue.settle();
    QCOMPARE(namesOf(queue.transmitted), QByteArray("ABDC"));
    queue.onPacketSent(PacketData(queue.transmitted.back().uid, "C"));
    QVERIFY(queue.inFlight.empty());
    QVERIFY(queue.pending.empty());
    QCOMPARE(queue.failures, 0);
}

void tst_RadioRequestQueue::plainQueueTakesOneAtATime()
{
    RecordingTransport queue;
    // With priority batches A (priority 1) would be sent before D (priority 3). The plain queue
    // keeps arrival order and holds a single request in flight.
    queue.priorityBatches = false;
    queue.enqueue(std::vector<MRFRouterRequest>{request('D', 4), request('A', 1)});
    QCOMPARE(namesOf(queue.inFlight), QByteArray("D"));
    queue.settle();
    queue.onPacketSent(PacketData(queue.transmitted.back().uid, "D"));
    // D's report alone moves A into flight; no event loop run is needed for that step.
    QCOMPARE(namesOf(queue.inFlight), QByteArray("A"));
}

void tst_RadioRequestQueue::newRequestsWaitForTheNextBatch()
{
    RecordingTransport queue;
    queue.enqueue(std::vector<MRFRouterRequest>{request('A', 13), request('B', 13)});
    // U has priority 1 and the batch has a free third place, yet it waits: a batch is closed once
    // formed, so the head being sent is never displaced.
    queue.enqueue(request('U', 1));
    QCOMPARE(namesOf(queue.inFlight), QByteArray("AB"));
    QCOMPARE(namesOf(queue.pending), QByteArray("U"));
}

void tst_RadioRequestQueue::repeatsAfterTheBudget()
{
    RecordingTransport queue;
    queue.enqueue(request('A', 1));
    queue.settle();
    // The budget runs out twice: the same request, with the same uid, goes again.
    queue.sendNext();
    // Each direct call to sendNext stands for one expired budget. With the first transmission from
    // settle, two expiries make three sends.
    queue.sendNext();
    QCOMPARE(namesOf(queue.transmitted), QByteArray("AAA"));
    QCOMPARE(queue.transmitted.at(1).uid, queue.transmitted.at(0).uid);
    QCOMPARE(queue.transmitted.at(2).uid, queue.transmitted.at(0).uid);
    // The timer must still be running after the last repeat, or an unreported request would stall
    // the queue for good.
    QVERIFY(queue.sendTimer->isActive());
    QCOMPARE(queue.failures, 0);
}

void tst_RadioRequestQueue::unconfirmedHeadFailsAndQueueMovesOn()
{
    RecordingTransport queue;
    queue.enqueue(std::vector<MRFRouterRequest>{request('A', 1), request('B', 1)});
    queue.settle();
    // Starts at 1 because settle has already made the first attempt. With a limit of three, say,
    // two expiries bring the total to three transmissions, and the next expiry gives up.
    for (int expiry = 1; expiry < RecordingTransport::defaultSendAttempts; ++expiry)
        queue.sendNext();
    QCOMPARE(queue.transmitted.size(), size_t(RecordingTransport::defaultSendAttempts));
    QCOMPARE(queue.failures, 0);

    // Must be set before the call that logs. It also makes the test fail if the warning never
    // appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave up the request"));
    queue.sendNext();
    QCOMPARE(queue.failures, 1);
    QCOMPARE(queue.getCurrentFaultCode(), Model::Fault::FaultCommunication);
    // Giving up removes A and makes B the head at once, but B is transmitted only when the loop
    // runs.
    QCOMPARE(namesOf(queue.inFlight), QByteArray("B"));
    queue.settle();
    QCOMPARE(queue.transmitted.back().payload, QByteArray("B"));
    // B has all its attempts of its own.
    queue.onPacketSent(PacketData(queue.transmitted.back().uid, "B"));
    QVERIFY(queue.inFlight.empty());
    QCOMPARE(queue.failures, 1);
}

void tst_RadioRequestQueue::copiesOfOneRequestCountTheirOwnAttempts_data()
{
    // Budget expiries before each copy's confirmation.
    QTest::addColumn<int>("expiries");
    QTest::newRow("confirmed at once") << 0;
    QTest::newRow("one resend each") << 1;
    // The report arrives during the last permitted attempt, so the request still succeeds: N - 1
    // expiries after the first send make N transmissions and no failure.
    QTest::newRow("all but the last attempt") << RecordingTransport::defaultSendAttempts - 1;
}

void tst_RadioRequestQueue::copiesOfOneRequestCountTheirOwnAttempts()
{
    QFETCH(int, expiries);
    RecordingTransport queue;
    // A switch command with ten repeats: eleven queued copies of one request, one uid.
    const MRFRouterRequest command = request('S', MRFRouterRequest::TagSwitch);
    // The vector holds copies, so all eleven share the uid. They go in batches of three, three,
    // three and two, and one report clears a whole batch.
    queue.enqueue(std::vector<MRFRouterRequest>(11, command));
    int confirmations = 0;
    while (!queue.inFlight.empty()) {
        queue.settle();
        for (int expiry = 0; expiry < expiries; ++expiry)
            queue.sendNext();
        queue.onPacketSent(PacketData(command.uid, "S"));
        // More than eleven reports for eleven copies would mean no progress; leaving the test here
        // prevents an endless loop.
        QVERIFY2(++confirmations <= 11, "the queue did not drain");
    }
    QCOMPARE(queue.failures, 0);
    QVERIFY(queue.pending.empty());
    // Each confirmation ends every copy in the batch, so each batch costs one head's
    // transmissions.
    QCOMPARE(int(queue.transmitted.size()) % (expiries + 1), 0);
    QCOMPARE(queue.getCurrentFaultCode(), Model::Fault::FaultNone);

    // A copy that is never confirmed still gives up after its own attempts.
    const size_t before = queue.transmitted.size();
    // Three copies form the batch and the fourth stays pending. Giving up on the shared uid ends
    // the batch as one failure, not three.
    queue.enqueue(std::vector<MRFRouterRequest>(4, command));
    queue.settle();
    for (int expiry = 1; expiry < RecordingTransport::defaultSendAttempts; ++expiry)
        queue.sendNext();
    QCOMPARE(queue.transmitted.size() - before, size_t(RecordingTransport::defaultSendAttempts));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave up the request"));
    queue.sendNext();
    QCOMPARE(queue.failures, 1);
    // The fourth copy, in the next batch, goes out instead of failing unsent.
    queue.settle();
    // One more transmission than the limit: the fourth copy starts with a fresh attempt count
    // although its uid has just failed.
    QCOMPARE(queue.transmitted.size() - before,
             size_t(RecordingTransport::defaultSendAttempts + 1));
    QCOMPARE(queue.failures, 1);
}

void tst_RadioRequestQueue::confirmedSendClearsTheQueueFault_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("after a give-up") << true;
    QTest::newRow("after a full queue") << false;
}

void tst_RadioRequestQueue::confirmedSendClearsTheQueueFault()
{
    QFETCH(bool, giveUp);
    RecordingTransport queue;
    if (giveUp) {
        queue.enqueue(request('A', 1));
        queue.settle();
        for (int expiry = 1; expiry < RecordingTransport::defaultSendAttempts; ++expiry)
            queue.sendNext();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("gave up the request"));
        queue.sendNext();
    } else {
        // Filling pending directly bypasses enqueue, so no batch forms and nothing is sent. The
        // single request that follows then meets a queue exactly at its limit.
        queue.pending.assign(RecordingTransport::pendingLimit, request('A', 13));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses 1 requests"));
        queue.enqueue(request('B', 1));
        // These requests were put in by hand and will not be reported, so they are removed before
        // the common part; otherwise they would be sent ahead of C.
        queue.pending.clear();
        queue.inFlight.clear();
    }
    QCOMPARE(queue.getCurrentFaultCode(), Model::Fault::FaultCommunication);

    // A refusal by the transport is no confirmation: the fault stays.
    queue.refuseEverything = true;
    queue.enqueue(request('C', 1));
    // Needs the event loop: C is transmitted from it and finishes inside transmit through
    // onPacketSent, which completes a request without touching the fault.
    QTRY_VERIFY(queue.inFlight.empty());
    QCOMPARE(queue.getCurrentFaultCode(), Model::Fault::FaultCommunication);

    queue.refuseEverything = false;
    const MRFRouterRequest next = request('D', 1);
    queue.enqueue(next);
    queue.settle();
    // confirmSent, unlike the onPacketSent used by the refusing transport, both completes the
    // request and clears the communication fault.
    queue.confirmSent(PacketData(next.uid, "D"));
    QVERIFY(queue.inFlight.empty());
    QCOMPARE(queue.getCurrentFaultCode(), Model::Fault::FaultNone);
}

void tst_RadioRequestQueue::refusingTransportCompletesAtOnce()
{
    RecordingTransport queue;
    queue.refuseEverything = true;
    // Priorities 1, 1, 2, 2 give the batch ABC and then D. Each report arrives from inside
    // transmit, so the queue has to cope with losing its head while still sending it.
    queue.enqueue(std::vector<MRFRouterRequest>{request('A', 1), request('B', 1),
                                                request('C', 3), request('D', 3)});
    QTRY_VERIFY(queue.inFlight.empty() && queue.pending.empty());
    QCOMPARE(namesOf(queue.transmitted), QByteArray("ABCD"));
}

void tst_RadioRequestQueue::completingSecondResendsHead()
{
    RecordingTransport queue;
    queue.enqueue(std::vector<MRFRouterRequest>{request('A', 1), request('B', 1)});
    queue.settle();
    QCOMPARE(namesOf(queue.transmitted), QByteArray("A"));
    // B is in flight but has not been transmitted yet. Completing it leaves A as head and
    // schedules a move-on, which sends A again before its budget is over.
    queue.onPacketSent(PacketData(queue.inFlight.at(1).uid, "B"));
    QCOMPARE(namesOf(queue.inFlight), QByteArray("A"));
    queue.settle();
    QCOMPARE(namesOf(queue.transmitted), QByteArray("AA"));
}

void tst_RadioRequestQueue::lateAndForeignReportsIgnored()
{
    RecordingTransport queue;
    queue.enqueue(std::vector<MRFRouterRequest>{request('A', 1), request('B', 1)});
    queue.settle();
    const QUuid first = queue.transmitted.back().uid;
    queue.onPacketSent(PacketData(first, "A"));
    queue.settle();
    QCOMPARE(namesOf(queue.transmitted), QByteArray("AB"));
    // A's second report arrives while B is waiting. If it counted, B would leave the batch unsent
    // or, through an extra move-on, go out twice.
    queue.onPacketSent(PacketData(first, "A"));
    queue.onPacketSent(PacketData(QUuid::createUuid(), "X"));
    queue.onPacketSent(PacketData());
    queue.settle();
    QCOMPARE(namesOf(queue.inFlight), QByteArray("B"));
    // "ABB" here would mean that one of the three stray reports had restarted the sending of B.
    QCOMPARE(namesOf(queue.transmitted), QByteArray("AB"));
}

void tst_RadioRequestQueue::callbackRunsOnce()
{
    RecordingTransport queue;
    int calls = 0;
    MRFRouterRequest withCallback = request('A', 1);
    withCallback.callback = [&calls] { ++calls; };
    queue.enqueue(withCallback);
    queue.settle();
    queue.onPacketSent(PacketData(withCallback.uid, "A"));
    // The first report already took the request out of flight, so this one finds no match and the
    // callback is not repeated.
    queue.onPacketSent(PacketData(withCallback.uid, "A"));
    QCOMPARE(calls, 1);
}

void tst_RadioRequestQueue::emptyListRunsNothing()
{
    RecordingTransport queue;
    // Placed directly in pending to get a state enqueue would not leave behind: work waiting with
    // nothing in flight. The empty list must not start it.
    queue.pending.push_back(request('A', 1));
    queue.enqueue(std::vector<MRFRouterRequest>{});
    QCOMPARE(namesOf(queue.pending), QByteArray("A"));
    QVERIFY(queue.inFlight.empty());
}

void tst_RadioRequestQueue::disconnectedDropsAndEmpties_data()
{
    QTest::addColumn<bool>("asList");
    QTest::newRow("one request") << false;
    QTest::newRow("list") << true;
}

void tst_RadioRequestQueue::disconnectedDropsAndEmpties()
{
    QFETCH(bool, asList);
    RecordingTransport queue;
    // Equal priorities put A, B and C in flight and leave D pending, so the test can tell what
    // happens to each part.
    queue.enqueue(std::vector<MRFRouterRequest>{request('A', 13), request('B', 13),
                                                request('C', 13), request('D', 13)});
    queue.settle();
    queue.connectedLink = false;
    if (asList)
        queue.enqueue(std::vector<MRFRouterRequest>{});
    else
        queue.enqueue(request('E', 1));
    QVERIFY(queue.pending.empty());
    // The batch in flight is left to finish by the normal path.
    QCOMPARE(namesOf(queue.inFlight), QByteArray("ABC"));
    // With the link down there is nothing to start, and the return value says so.
    QVERIFY(!queue.processQueue());
}

void tst_RadioRequestQueue::disconnectedSignalEmptiesPending()
{
    RecordingTransport queue;
    queue.enqueue(std::vector<MRFRouterRequest>{request('A', 13), request('B', 13),
                                                request('C', 13), request('D', 13)});
    // connectedLink is still true here, so it is the signal alone that empties pending, without
    // any call to enqueue.
    emit queue.disconnected();
    QVERIFY(queue.pending.empty());
    QCOMPARE(namesOf(queue.inFlight), QByteArray("ABC"));
}

void tst_RadioRequestQueue::fullQueueRefuses()
{
    RecordingTransport queue;
    std::vector<MRFRouterRequest> many(RecordingTransport::pendingLimit, request('A', 13));
    queue.enqueue(many);
    const size_t queued = queue.pending.size() + queue.inFlight.size();
    // Three requests have moved into flight, so pending is three below the limit and the total
    // still equals it.
    QCOMPARE(queued, RecordingTransport::pendingLimit);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses 4 requests"));
    // Four requests exceed the three places pending could offer, and the list is refused whole:
    // the warning names all four and not even a part is taken.
    queue.enqueue(std::vector<MRFRouterRequest>(4, request('B', 1)));
    QCOMPARE(queue.pending.size() + queue.inFlight.size(), queued);
    QCOMPARE(queue.getCurrentFaultCode(), Model::Fault::FaultCommunication);
}

namespace {
QStringList capturedDebug;
// A plain function with a file-level list, because qInstallMessageHandler takes a function pointer
// that cannot carry state. Other message types are swallowed while it is installed.
void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg)
        capturedDebug.append(message);
}
} // namespace

void tst_RadioRequestQueue::traceHidesMeterPassword()
{
    RecordingTransport queue;
    queue.setTraceEnabled(true);
    MRFRouterRequest auth(7);
    auth.tag = MRFRouterRequest::TagMercury;
    // Three leading bytes, six password bytes and two trailing bytes. The trace must show zeros
    // for the middle six and keep the length and the other five bytes.
    auth.payload = QByteArray::fromHex("0501019a8b7c6d5e4f1234");
    capturedDebug.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureDebug);
    queue.enqueue(auth);
    queue.settle();
    // Restored before the checks, since a failing check returns from the test at once and would
    // leave the capture installed for whatever runs next.
    qInstallMessageHandler(previous);
    QCOMPARE(queue.transmitted.size(), size_t(1));
    // The port gets the password; the trace does not.
    QCOMPARE(queue.transmitted.front().payload, auth.payload);
    QCOMPARE(capturedDebug.size(), 1);
    QVERIFY2(capturedDebug.front().contains("TX>>"), qPrintable(capturedDebug.front()));
    QVERIFY2(capturedDebug.front().contains("05 01 01 00 00 00 00 00 00 12 34"),
             qPrintable(capturedDebug.front()));
    QVERIFY(!capturedDebug.front().contains("9a"));
    QCOMPARE(traceablePayload(auth), QByteArray::fromHex("0501010000000000001234"));
    MRFRouterRequest voltage = auth;
    // A meter request that does not start like the one above passes through unchanged, so the
    // trace stays useful for ordinary readings.
    voltage.payload = QByteArray::fromHex("050816114f46");
    QCOMPARE(traceablePayload(voltage), voltage.payload);
    MRFRouterRequest lamp = auth;
    // The same bytes under a lamp tag are left alone: the masking depends on the tag as well as on
    // the payload.
    lamp.tag = MRFRouterRequest::TagLampLevel;
    QCOMPARE(traceablePayload(lamp), auth.payload);
}

QTEST_GUILESS_MAIN(tst_RadioRequestQueue)
#include "tst_radiorequestqueue.moc"
