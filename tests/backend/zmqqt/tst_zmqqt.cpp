// The ZeroMQ wrapper: messages arrive whole and in order as signals, sends report results,
// sockets die with their context, and monitors report connections and outlive their socket.
#include "zmqqt/context.h"
#include "zmqqt/monitor.h"
#include "zmqqt/socket.h"

#include "tarviktest.h"

#include <QSignalSpy>

#include <zmq.hpp>

using namespace zmqqt;

// Each test has a Context of its own, which keeps its inproc names apart from those of the other
// tests. Sockets are mostly declared after the context and so end before it; the test of closing
// reverses that on purpose. Signals come only once startPolling() has been called and the event
// loop runs, while the receive calls read directly without it.
class TestZmqQt : public QObject
{
    Q_OBJECT

private slots:
    void messagesArriveWholeAndInOrder();
    void nestedEventLoopKeepsOrder();
    void batchEndFollowsItsMessages();
    void multipartSend_data();
    void multipartSend();
    void sendEachGoesOnAfterAFailure();
    void bindOnTakenPortFails();
    void contextClosesItsSockets();
    void monitorReportsConnectionsAndOutlivesSocket();
};

void TestZmqQt::messagesArriveWholeAndInOrder()
{
    Context context;
    Socket pull(&context, ZMQ_PULL);
    QVERIFY(pull.bind("inproc://order"));
    Socket push(&context, ZMQ_PUSH);
    QVERIFY(push.connect("inproc://order"));
    QSignalSpy received(&pull, &Socket::messageReceived);

    QVERIFY(!push.sendMultipart({"a", "b", "c", "d"}).failed());
    QVERIFY(!push.sendMultipart({"second"}).failed());
    // The wait runs the event loop, so a socket that read without polling would have its chance to
    // emit here.
    QTest::qWait(30);
    QVERIFY(received.isEmpty()); // not read before polling starts
    context.startPolling();
    QTRY_COMPARE(received.size(), 2);
    // The first index picks the emission, the second its argument. Four frames sent as one message
    // arrive in one signal.
    QCOMPARE(received[0][0].value<Frames>(), (Frames{"a", "b", "c", "d"}));
    QCOMPARE(received[1][0].value<Frames>(), Frames{"second"});
}

void TestZmqQt::nestedEventLoopKeepsOrder()
{
    // Messages of one pass go to their handlers straight away; a handler that spins an
    // event loop of its own must not get later messages before the rest of its pass.
    Context context;
    Socket pull(&context, ZMQ_PULL);
    QVERIFY(pull.bind("inproc://nested"));
    Socket push(&context, ZMQ_PUSH);
    QVERIFY(push.connect("inproc://nested"));
    QList<QByteArray> order;
    // While handling "1" this queues "4" and then runs the event loop, where a new pass could read
    // it. "4" must still wait behind "2" and "3", which were read with "1".
    connect(&pull, &Socket::messageReceived, this, [&](const Frames &frames) {
        order.append(frames.first());
        if (frames.first() == "1") {
            QVERIFY(!push.sendMultipart({"4"}).failed());
            QTest::qWait(50);
        }
    });
    // All three are queued before polling starts, so that one pass can pick them up together.
    for (const QByteArray &frame : {QByteArray("1"), QByteArray("2"), QByteArray("3")})
        QVERIFY(!push.sendMultipart({frame}).failed());
    context.startPolling();
    QTRY_COMPARE(order.size(), 4);
    QCOMPARE(order, (QList<QByteArray>{"1", "2", "3", "4"}));
}

void TestZmqQt::batchEndFollowsItsMessages()
{
    // What a pass read for a socket is handed out first, then the socket hears that the
    // pass is through with it: once, whatever the number of messages, and not for a pass
    // that read nothing of it.
    Context context;
    Socket pull(&context, ZMQ_PULL);
    QVERIFY(pull.bind("inproc://batch"));
    Socket idle(&context, ZMQ_PULL);
    QVERIFY(idle.bind("inproc://idle"));
    Socket push(&context, ZMQ_PUSH);
    QVERIFY(push.connect("inproc://batch"));
    QList<QByteArray> events;
    connect(&pull, &Socket::messageReceived, this,
            [&](const Frames &frames) { events.append(frames.first()); });
    connect(&pull, &Socket::batchDelivered, this, [&] { events.append("end"); });
    // Nothing is ever sent to this socket, so an "idle end" in the list would mean that a pass
    // also reported to sockets it read nothing from.
    connect(&idle, &Socket::batchDelivered, this, [&] { events.append("idle end"); });
    for (const QByteArray &frame : {QByteArray("1"), QByteArray("2"), QByteArray("3")})
        QVERIFY(!push.sendMultipart({frame}).failed());
    context.startPolling();
    // Three messages and one end make four events; an end per message would put one right after
    // "1".
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4, 30000);
    QCOMPARE(events, (QList<QByteArray>{"1", "2", "3", "end"}));
    QVERIFY(!push.sendMultipart({"4"}).failed());
    // The later message needs a pass of its own, which adds "4" and a second "end" at positions 4
    // and 5.
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 6, 30000);
    QCOMPARE(events.mid(4), (QList<QByteArray>{"4", "end"}));
}

void TestZmqQt::multipartSend_data()
{
    QTest::addColumn<Frames>("frames");
    // An empty list is accepted: sending it reports Ok and puts no message on the wire. In the
    // last row the empty middle frame has to survive as a frame.
    QTest::addRow("none") << Frames{};
    QTest::addRow("one") << Frames{"only"};
    QTest::addRow("three, one empty") << Frames{"x", "", "z"};
}

void TestZmqQt::multipartSend()
{
    QFETCH(Frames, frames);
    Context context;
    Socket pull(&context, ZMQ_PULL);
    QVERIFY(pull.bind("inproc://multipart"));
    Socket push(&context, ZMQ_PUSH);
    QVERIFY(push.connect("inproc://multipart"));
    const SendResult sent = push.sendMultipart(frames);
    QCOMPARE(sent.status, Status::Ok);

    // Reads until nothing is left, so with DontWait even a successful read ends in WouldBlock, and
    // failed() is true. Callers must look at the payload as well as the status.
    const ReceiveAllResult all = pull.receiveAll(Socket::DontWait);
    QCOMPARE(all.status, Status::WouldBlock);
    QVERIFY(all.failed());
    // The payload has one entry per message, not per frame: three frames sent together give a size
    // of 1.
    QCOMPARE(all.payload.size(), frames.isEmpty() ? 0 : 1);
    if (!frames.isEmpty())
        QCOMPARE(all.payload.first(), frames);
}

void TestZmqQt::sendEachGoesOnAfterAFailure()
{
    Context context;
    Socket router(&context, ZMQ_ROUTER);
    // Without this option a ROUTER silently drops a message for an unknown peer, and the send
    // would count as successful.
    router.setOption(ZMQ_ROUTER_MANDATORY, 1);
    QVERIFY(router.bind("inproc://each"));
    Socket dealer(&context, ZMQ_DEALER);
    dealer.setOption(ZMQ_LINGER, 0);
    // The routing id takes effect for connections made afterwards, so it has to be set before
    // connect(). The 4 is the length of "peer" without its terminator.
    QVERIFY(zmq_setsockopt(dealer.handle(), ZMQ_ROUTING_ID, "peer", 4) == 0);
    QVERIFY(dealer.connect("inproc://each"));
    QVERIFY(!dealer.sendMultipart({"hello"}).failed());
    // This waits for the greeting, after which the router can address "peer". A ROUTER puts the
    // sender's id in front of the frames it receives.
    const ReceiveResult hello = router.receiveMultipart();
    QCOMPARE(hello.payload, (Frames{"peer", "hello"}));

    // The first frame of each message is the address, which the router takes off: {"peer",
    // "first"} reaches the dealer as {"first"}. There is one result per message in the order
    // given, and the failure of the first must not stop the other two.
    const QList<SendResult> results
            = router.sendEach({{"nobody", "lost"}, {"peer", "first"}, {"peer", "second"}});
    QCOMPARE(results.size(), 3);
    QCOMPARE(results[0].status, Status::Error);
    QCOMPARE(results[0].errorNumber, EHOSTUNREACH);
    QCOMPARE(results[1].status, Status::Ok);
    QCOMPARE(results[2].status, Status::Ok);
    const ReceiveAllResult arrived = dealer.receiveAll(Socket::DontWait);
    QCOMPARE(arrived.payload, (QList<Frames>{{"first"}, {"second"}}));
    QVERIFY(router.sendEach({}).isEmpty());
}

void TestZmqQt::bindOnTakenPortFails()
{
    Context context;
    Socket first(&context, ZMQ_ROUTER);
    // The asterisk lets the system pick a free port; the option read below tells which one it was.
    QVERIFY(first.bind("tcp://127.0.0.1:*"));
    char endpoint[256];
    size_t size = sizeof(endpoint);
    QCOMPARE(zmq_getsockopt(first.handle(), ZMQ_LAST_ENDPOINT, endpoint, &size), 0);
    Socket second(&context, ZMQ_ROUTER);
    QVERIFY(!second.bind(QString::fromLatin1(endpoint)));
    // A failed bind leaves the socket open, so the caller can still try another endpoint.
    QVERIFY(second.isValid());
}

void TestZmqQt::contextClosesItsSockets()
{
    // Held by pointer so that it can be destroyed while both sockets still exist.
    auto context = std::make_unique<Context>();
    Socket socket(context.get(), ZMQ_PAIR);
    Socket closed(context.get(), ZMQ_PAIR);
    // Closing twice is allowed; the second call finds nothing to do.
    closed.close();
    closed.close();
    QVERIFY(!closed.isValid());
    QVERIFY(socket.isValid());
    // The context has to close the socket that is still open, because ending a libzmq context
    // waits until its sockets are closed. Afterwards the wrapper knows it is invalid, and a send
    // returns an error.
    context.reset();
    QVERIFY(!socket.isValid());
    QCOMPARE(socket.send(QByteArray("late")).status, Status::Error);
    // The socket's own end does not reach for the gone context.
}

void TestZmqQt::monitorReportsConnectionsAndOutlivesSocket()
{
    Context context;
    // Held by pointer so that it can be deleted before the monitor that watches it.
    auto router = std::make_unique<Socket>(&context, ZMQ_ROUTER);
    QVERIFY(router->bind("tcp://127.0.0.1:*"));
    char endpoint[256];
    size_t size = sizeof(endpoint);
    QCOMPARE(zmq_getsockopt(router->handle(), ZMQ_LAST_ENDPOINT, endpoint, &size), 0);
    // libzmq keeps one monitor per socket: a second one watches another socket.
    Socket otherSocket(&context, ZMQ_ROUTER);
    Monitor other(&otherSocket, ZMQ_EVENT_ACCEPTED);
    // Only these two kinds of event are asked for, so one client that connects and leaves gives
    // exactly two signals.
    Monitor monitor(router.get(), ZMQ_EVENT_ACCEPTED | ZMQ_EVENT_DISCONNECTED);
    QVERIFY(monitor.address() != other.address());
    QVERIFY(monitor.address().startsWith("inproc://monitor-{"));
    QSignalSpy events(&monitor, &Monitor::eventReceived);
    context.startPolling();

    {
        // The client uses plain libzmq with its own context, which works because the connection is
        // over TCP; inproc would need a shared context.
        zmq::context_t clientContext;
        zmq::socket_t dealer(clientContext, zmq::socket_type::dealer);
        dealer.set(zmq::sockopt::linger, 0);
        dealer.connect(endpoint);
        QTRY_VERIFY(!events.isEmpty());
        QCOMPARE(events.first().at(0).value<quint16>(), quint16(ZMQ_EVENT_ACCEPTED));
        // The event's value is the connection's descriptor. Finding the same number in the second
        // event ties the disconnect to the connection accepted here.
        const quint32 fd = events.first().at(1).value<quint32>();
        dealer.close();
        QTRY_COMPARE(events.size(), 2);
        QCOMPARE(events.last().at(0).value<quint16>(), quint16(ZMQ_EVENT_DISCONNECTED));
        QCOMPARE(events.last().at(1).value<quint32>(), fd);
    }
    router.reset();
    // The monitor now ends without touching the deleted socket.
}

TARVIK_TEST_MAIN(TestZmqQt)
#include "tst_zmqqt.moc"
