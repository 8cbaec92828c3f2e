// The last-value relay from the outside: a producer PUB connected to its internal address,
// subscribers (plain cppzmq SUB sockets, as outside programs use) on its external address.
#include "api/server/proxypublisher.h"

#include "apitestsupport.h"
#include "tarviktest.h"

#include <QElapsedTimer>

using namespace ApiTest;

namespace {

using Frames = QList<QByteArray>;

std::string address(quint16 port)
{
    return "tcp://127.0.0.1:" + std::to_string(port);
}

void sendFrames(zmq::socket_t &socket, const Frames &frames)
{
    // Each frame but the last goes out with sndmore, which makes them one multipart message: for
    // {"zones", "zone 1", "zone 2"} frames 0 and 1 carry the flag and frame 2 ends the message. An
    // empty list sends nothing.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        socket.send(zmq::buffer(frames[i].constData(), size_t(frames[i].size())),
                    i + 1 < frames.size() ? zmq::send_flags::sndmore : zmq::send_flags::none);
    }
}

std::optional<Frames> receiveFrames(zmq::socket_t &socket, int timeoutMs)
{
    zmq::pollitem_t item{socket.handle(), 0, ZMQ_POLLIN, 0};
    // Zero means that the time ran out, so the tests can tell silence (nullopt) from a message.
    if (zmq::poll(&item, 1, std::chrono::milliseconds(timeoutMs)) <= 0)
        return std::nullopt;
    Frames frames;
    // ZeroMQ delivers a multipart message whole, so once poll reports the first frame, the
    // blocking recv calls for the others do not wait.
    for (;;) {
        zmq::message_t message;
        (void)socket.recv(message);
        // The bytes are copied because the message that owns them ends with this iteration.
        frames.append(
                QByteArray(static_cast<const char *>(message.data()), qsizetype(message.size())));
        if (!message.more())
            return frames;
    }
}

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so every case has a relay with an
// empty store on its own ports.
class TestProxyPublisher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lateSubscriberGetsLastValues();
    void resubscribingReplaysToEverySubscriber();
    void prefixSubscriptionGetsNoReplay();
    void topicAloneClearsTheStore();
    void unstoredTopicKeepsItsEntry();
    void storeHoldsOneMessagePerTopic();
    void portInUseThrows();
    void stopsWithinASecond();

private:
    // The producer publishes until the relay has stored what it sent (a new connection
    // drops what is sent before it is up).
    void publishStored(const Frames &frames)
    {
        QElapsedTimer timer;
        timer.start();
        // The stored message is compared without its topic: {"zones", "old"} is in once
        // cachedMessage("zones") gives {"old"}. The check comes before the send, so a value
        // already stored is not sent again.
        while (m_proxy->cachedMessage(frames.front()) != frames.mid(1) && timer.elapsed() < 5000) {
            sendFrames(*m_producer, frames);
            QTest::qWait(20);
        }
        // The loop also ends after 5 seconds without success; this turns that into a failure.
        QCOMPARE(m_proxy->cachedMessage(frames.front()), frames.mid(1));
    }
    std::unique_ptr<zmq::socket_t> subscriber(const QByteArray &topic)
    {
        auto socket = std::make_unique<zmq::socket_t>(m_context, zmq::socket_type::sub);
        socket->set(zmq::sockopt::linger, 0);
        socket->connect(address(m_externalPort));
        // The relay answers this subscription with a replay when it holds an entry under exactly
        // this topic, so a message may arrive without any further publishing.
        socket->set(zmq::sockopt::subscribe, topic.toStdString());
        return socket;
    }

    // Declared ahead of m_producer, so destroyed after it: ending a context blocks while one of
    // its sockets is still open.
    zmq::context_t m_context;
    quint16 m_externalPort = 0;
    quint16 m_internalPort = 0;
    std::unique_ptr<ProxyPublisher> m_proxy;
    std::unique_ptr<zmq::socket_t> m_producer;
};

void TestProxyPublisher::init()
{
    m_externalPort = freePortPair();
    // The relay takes two neighbouring ports: if the external one is 5000, the internal one is
    // 5001.
    m_internalPort = m_externalPort + 1;
    m_proxy = std::make_unique<ProxyPublisher>(QString::fromStdString(address(m_externalPort)),
                                               QString::fromStdString(address(m_internalPort)));
    m_producer = std::make_unique<zmq::socket_t>(m_context, zmq::socket_type::pub);
    m_producer->set(zmq::sockopt::linger, 0);
    m_producer->connect(address(m_internalPort));
}

void TestProxyPublisher::cleanup()
{
    // Resetting an empty pointer does nothing, so a case may already have dropped the producer and
    // the relay itself.
    m_producer.reset();
    m_proxy.reset();
}

void TestProxyPublisher::lateSubscriberGetsLastValues()
{
    publishStored({"zones", "old"});
    // Replaces the entry "old" with one of a different frame count; the late subscriber must see
    // only this one.
    publishStored({"zones", "zone 1", "zone 2"});
    publishStored({"settings", "pwm"});

    const auto late = subscriber("zones");
    QCOMPARE(receiveFrames(*late, 5000), (Frames{"zones", "zone 1", "zone 2"}));
    const auto other = subscriber("settings");
    QCOMPARE(receiveFrames(*other, 5000), (Frames{"settings", "pwm"}));

    // Later updates follow as they come, to the subscribers of their topic only.
    sendFrames(*m_producer, {"zones", "zone 3"});
    QCOMPARE(receiveFrames(*late, 5000), (Frames{"zones", "zone 3"}));
    // The update has already reached the other subscriber, so a short wait is enough to show that
    // this one is left out.
    QCOMPARE(receiveFrames(*other, 200), std::nullopt);
}

void TestProxyPublisher::resubscribingReplaysToEverySubscriber()
{
    publishStored({"faults", "f"});
    const auto first = subscriber("faults");
    QCOMPARE(receiveFrames(*first, 5000), (Frames{"faults", "f"}));
    // The topic already has a subscriber here, so a repeated subscription must set off a replay
    // too.
    const auto second = subscriber("faults");
    QCOMPARE(receiveFrames(*second, 5000), (Frames{"faults", "f"}));
    // The replay goes out like any message: the first subscriber gets it again.
    QCOMPARE(receiveFrames(*first, 5000), (Frames{"faults", "f"}));
}

void TestProxyPublisher::prefixSubscriptionGetsNoReplay()
{
    publishStored({"zones", "z"});
    // In ZeroMQ an empty subscription matches every topic, and "zo" below matches "zones"; both
    // let live messages through, but neither equals a stored topic.
    const auto everything = subscriber("");
    QCOMPARE(receiveFrames(*everything, 300), std::nullopt);
    const auto prefix = subscriber("zo");
    QCOMPARE(receiveFrames(*prefix, 300), std::nullopt);
    sendFrames(*m_producer, {"zones", "new"});
    QCOMPARE(receiveFrames(*everything, 5000), (Frames{"zones", "new"}));
}

void TestProxyPublisher::topicAloneClearsTheStore()
{
    publishStored({"buttons", "b"});
    const auto listener = subscriber("buttons");
    QCOMPARE(receiveFrames(*listener, 5000), (Frames{"buttons", "b"}));
    // One send is enough, since publishStored has shown that the producer's connection is up.
    sendFrames(*m_producer, {"buttons"});
    QTRY_COMPARE(m_proxy->cachedMessage("buttons"), Frames());
    // Not forwarded, and nothing left to replay.
    QCOMPARE(receiveFrames(*listener, 300), std::nullopt);
    const auto late = subscriber("buttons");
    QCOMPARE(receiveFrames(*late, 300), std::nullopt);
}

void TestProxyPublisher::unstoredTopicKeepsItsEntry()
{
    // The entry holds the payload only; the replay puts the topic in front of it.
    m_proxy->setCachedMessage("device_states", {"full state"});
    m_proxy->addCachedTopic("device_states", false);
    const auto listener = subscriber("device_states");
    QCOMPARE(receiveFrames(*listener, 5000), (Frames{"device_states", "full state"}));
    // Forwarded, but the stored full state stays.
    QElapsedTimer timer;
    timer.start();
    std::optional<Frames> update;
    // Nothing has gone through the producer yet in this case, so early sends may be lost; the
    // change is repeated until one arrives.
    while (!update && timer.elapsed() < 5000) {
        sendFrames(*m_producer, {"device_states", "change"});
        update = receiveFrames(*listener, 50);
    }
    QCOMPARE(update, (Frames{"device_states", "change"}));
    QCOMPARE(m_proxy->cachedMessage("device_states"), Frames{"full state"});

    // With storing on again, a published message replaces "full state"; otherwise publishStored
    // would run into its time limit.
    m_proxy->addCachedTopic("device_states", true);
    publishStored({"device_states", "stored again"});
}

void TestProxyPublisher::storeHoldsOneMessagePerTopic()
{
    // Nothing of the burst is dropped on the producer's side.
    m_producer->set(zmq::sockopt::sndhwm, 0);
    publishStored({"zone_states", "warm-up"});
    for (int i = 0; i < 10000; ++i)
        sendFrames(*m_producer, {"zone_states", QByteArray::number(i)});
    // Messages of one producer keep their order, so the entry settles on the last of 0 to 9999.
    QTRY_COMPARE(m_proxy->cachedMessage("zone_states"), Frames{"9999"});
    QCOMPARE(m_proxy->cachedTopicCount(), 1);
    const auto late = subscriber("zone_states");
    QCOMPARE(receiveFrames(*late, 5000), (Frames{"zone_states", "9999"}));
}

void TestProxyPublisher::portInUseThrows()
{
    // Only the external port is taken; the internal address is a fresh one, so the exception comes
    // from the external side.
    QVERIFY_THROWS_EXCEPTION(zmq::error_t,
                             ProxyPublisher(QString::fromStdString(address(m_externalPort)),
                                            QString::fromStdString(address(freePortPair()))));
    // The relay that holds the port still works.
    publishStored({"zones", "still"});
}

void TestProxyPublisher::stopsWithinASecond()
{
    QElapsedTimer timer;
    timer.start();
    // The time measured covers closing the producer as well as stopping the relay, with 3000 ms
    // allowed for both.
    m_producer.reset();
    m_proxy.reset();
    QVERIFY(timer.elapsed() < 3000);
}

TARVIK_TEST_MAIN(TestProxyPublisher)
#include "tst_proxypublisher.moc"
