// The client's transport against a scripted server on loopback: request frames and ids,
// endpoints, expiry on a manual clock, reply routing, aborts and their discard callbacks,
// bounded send retries, the keep-alive tick, inbound caps and a server that goes away.
#include "communicator/abstractbackendcommunicator.h"

#include "apiserverpeer.h"
#include "peerrequests.h"
#include "manualclock.h"
#include "testcommunicator.h"

#include "tarviktest.h"

#include <QJsonDocument>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <limits>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Request = ApiServerPeer::Request;

namespace {

const QDateTime clockStart(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

QByteArray header(quint8 flags, const QByteArray &payload)
{
    return QByteArray(1, '\0') + char(flags) + payload;
}

QVariantMap jsonOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).toVariant().toMap();
}

// Takes every TCP connection and closes it at once, as a wrong port or a proxy whose server
// is down does: no ZeroMQ greeting ever comes.
class ClosingPeer : public QObject
{
public:
    ClosingPeer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++accepted;
                socket->abort();
                socket->deleteLater();
            }
        });
    }
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    int accepted = 0;

private:
    QTcpServer m_server;
};

// The wall clock's time, with every sleep asked of it counted and returned at once.
class SleepCountingClock final : public Clock
{
public:
    QDateTime now() const override { return Clock::system().now(); }
    void sleepFor(std::chrono::milliseconds duration) const override { sleptMs += duration.count(); }
    bool sleepFor(std::chrono::milliseconds duration, const std::atomic<bool> &) const override
    {
        sleptMs += duration.count();
        return true;
    }
    void wakeSleepers() const override { }

    mutable std::atomic<qint64> sleptMs = 0;
};

} // namespace

class TestAbstractBackendCommunicator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstRequestIsTheLogin();
    void endpoints_data();
    void endpoints();
    void endpointAddressNamesThePort_data();
    void endpointAddressNamesThePort();
    void connectingTimeCountsTheWait();
    void unusableAddressFailsTheConnect_data();
    void unusableAddressFailsTheConnect();
    void setAddressTrims();
    void expiryPasses_data();
    void expiryPasses();
    void expiredRequestIsLoggedAndDiscarded();
    void repliesReachTheirHandler();
    void initWhileConnectedAbortsFirst();
    void discardCallbacksMaySend();
    void requestOfAnEndedConnectionTellsHowItEnded_data();
    void requestOfAnEndedConnectionTellsHowItEnded();
    void blockedSendGivesUp_data();
    void blockedSendGivesUp();
    void pingTickWaitsForNoSend();
    void socketReplacedWhileItsMessageIsHandled();
    void oversizedCompressedReplyIsDropped();
    void parseMessage_data();
    void parseMessage();
    void monitorEvents_data();
    void monitorEvents();
    void subscriptionFollowsTopics();
    void vanishedServer();
    void serverGoneDuringTheLogin();
    void reconnectWait_data();
    void reconnectWait();
    void peerThatClosesIsRetriedWithBackOff();
    void destructionWaitsForNothing();

private:
    // Connects to the peer and answers the login with an empty document: the table is empty
    // and the status stays Connecting.
    void connectWithoutLogin();
    // Connects and accepts the login: the subscription is connected, the status Connected.
    void connectAndLogin();
    // Sends a request and waits for its reply: the replies sent before it have been handled.
    void answeredInOrder(const QByteArray &id);
    // The next request with this id that the peer received after the one the last call
    // returned; fails the test when none comes.
    Request waitFor(const QByteArray &id);

    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ApiServerPeer> m_peer;
    std::unique_ptr<TestCommunicator> m_comm;
    qsizetype m_seenRequests = 0;
};

void TestAbstractBackendCommunicator::init()
{
    m_clock = std::make_unique<ManualClock>(clockStart);
    // Sleeps return at once (send retries); the time moves only by hand.
    m_clock->release();
    m_peer = std::make_unique<ApiServerPeer>();
    QVERIFY(m_peer->start());
    m_comm = std::make_unique<TestCommunicator>(nullptr, *m_clock);
    m_seenRequests = 0;
}

void TestAbstractBackendCommunicator::cleanup()
{
    m_comm.reset();
    m_peer.reset();
    m_clock.reset();
}

Request TestAbstractBackendCommunicator::waitFor(const QByteArray &id)
{
    return waitForRequest(*m_peer, m_seenRequests, id);
}

void TestAbstractBackendCommunicator::connectWithoutLogin()
{
    QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    m_peer->reply(waitFor("auth:1"), "{}");
    QTRY_COMPARE(m_comm->pendingRequestCount(), 0);
}

void TestAbstractBackendCommunicator::connectAndLogin()
{
    QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    m_peer->reply(waitFor("auth:1"), R"({"accepted":true})");
    QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));
    QVERIFY(m_comm->hasSubscriber());
}

void TestAbstractBackendCommunicator::answeredInOrder(const QByteArray &id)
{
    bool answered = false;
    m_comm->sendJson(id.left(id.indexOf(':')), {})->addJsonCallback([&answered](const QByteArray &) {
        answered = true;
    });
    m_peer->reply(waitFor(id), "{}");
    QTRY_VERIFY(answered);
}

void TestAbstractBackendCommunicator::firstRequestIsTheLogin()
{
    QSignalSpy credentials(m_comm.get(), &AbstractBackendCommunicator::userCredentialsChanged);
    QSignalSpy status(m_comm.get(), &AbstractBackendCommunicator::statusChanged);
    QSignalSpy address(m_comm.get(), &AbstractBackendCommunicator::addressChanged);

    QVERIFY(m_comm->init("  " + m_peer->address() + "  ", "admin", "secret"));
    QCOMPARE(m_comm->address(), m_peer->address());
    QCOMPARE(address.size(), 0);
    QCOMPARE(credentials.size(), 1);
    QCOMPARE(m_comm->getCurrentLogin(), QStringLiteral("admin"));
    QCOMPARE(m_comm->getCurrentPassword(), QStringLiteral("secret"));
    QCOMPARE(status.size(), 1);
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));

    const Request login = waitFor("auth:1");
    QCOMPARE(login.frames.size(), 3);
    QCOMPARE(login.frames[0], QByteArray());
    QCOMPARE(login.frames[1], header(0x02, "auth:1"));
    QCOMPARE(jsonOf(login.frames[2]), (QVariantMap{{"login", "admin"}, {"password", "secret"}}));

    m_comm->sendJson("zones", {});
    QVERIFY(!waitFor("zones:2").frames.isEmpty());

    // A new connection counts from 1 again; a second init while Connecting changes no status.
    QVERIFY(m_comm->init(m_peer->address(), "user", "other"));
    QVERIFY(waitFor("auth:1").identity != login.identity); // a new socket
    QCOMPARE(status.size(), 1);
    QCOMPARE(credentials.size(), 2);
}

void TestAbstractBackendCommunicator::endpoints_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("requests");
    QTest::addColumn<QString>("updates");

    QTest::addRow("host alone, spaces around")
            << "  10.0.0.5  " << "tcp://10.0.0.5:23140" << "tcp://10.0.0.5:23141";
    QTest::addRow("host and port") << "10.0.0.5:23150" << "tcp://10.0.0.5:23150"
                                   << "tcp://10.0.0.5:23151";
    QTest::addRow("host name and port") << "controller.local:23150"
                                        << "tcp://controller.local:23150"
                                        << "tcp://controller.local:23151";
    QTest::addRow("last port with an update port") << "10.0.0.5:65534" << "tcp://10.0.0.5:65534"
                                                   << "tcp://10.0.0.5:65535";
    QTest::addRow("IPv6 literal and port") << "[::1]:23150" << "tcp://[::1]:23150"
                                           << "tcp://[::1]:23151";
    QTest::addRow("IPv6 literal alone") << "[fe80::1]" << "tcp://[fe80::1]:23140"
                                        << "tcp://[fe80::1]:23141";
    QTest::addRow("port 65535 leaves no update port") << "10.0.0.5:65535" << QString()
                                                      << QString();
    QTest::addRow("empty") << "" << QString() << QString();
}

void TestAbstractBackendCommunicator::endpoints()
{
    QFETCH(QString, address);
    QFETCH(QString, requests);
    QFETCH(QString, updates);

    const auto endpoints = m_comm->endpoints(address);
    QCOMPARE(endpoints.has_value(), !requests.isNull());
    if (endpoints) {
        QCOMPARE(endpoints->first, requests);
        QCOMPARE(endpoints->second, updates);
    }
}

void TestAbstractBackendCommunicator::endpointAddressNamesThePort_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::addRow("host alone") << "127.0.0.1" << "127.0.0.1:23140";
    QTest::addRow("host and port") << "127.0.0.1:23152" << "127.0.0.1:23152";
    QTest::addRow("host name alone") << "controller.local" << "controller.local:23140";
    QTest::addRow("IPv6 literal alone") << "[fe80::1]" << "[fe80::1]:23140";
    QTest::addRow("IPv6 literal and port") << "[::1]:23150" << "[::1]:23150";
    QTest::addRow("no endpoint") << "10.0.0.5:65535" << QString();
    QTest::addRow("empty") << "" << QString();
}

// The silent server is named as the connection knocks at it: with the port also where the
// address leaves it to the default.
void TestAbstractBackendCommunicator::endpointAddressNamesThePort()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QSignalSpy changed(m_comm.get(), &AbstractBackendCommunicator::endpointAddressChanged);
    m_comm->setAddress(address);
    QCOMPARE(m_comm->endpointAddress(), shown);
    // The communicator starts at 127.0.0.1.
    QCOMPARE(changed.size(), address != "127.0.0.1" ? 1 : 0);
    // A connection to it says it too.
    m_comm->setAddress("10.9.9.9");
    changed.clear();
    m_comm->init(address, "admin", "secret");
    QCOMPARE(m_comm->endpointAddress(), shown);
    QCOMPARE(changed.size(), 1);
}

// How long the connection has waited for its server, on the monotonic clock: from the moment
// it began connecting, whatever the wall clock does, through its own attempts again, and anew
// for another server and for each phase of connecting.
void TestAbstractBackendCommunicator::connectingTimeCountsTheWait()
{
    QCOMPARE(m_comm->connectingMs(), 0);
    QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));
    QCOMPARE(m_comm->connectingMs(), 0);
    // Each login is left unanswered until the last.
    QVERIFY(!waitFor("auth:1").frames.isEmpty());
    m_clock->advance(29999ms);
    QCOMPARE(m_comm->connectingMs(), 29999);
    m_clock->advance(1ms);
    QCOMPARE(m_comm->connectingMs(), 30000);
    // The wall clock set back or forward an hour moves nothing.
    m_clock->set(m_clock->now().addSecs(-3600));
    QCOMPARE(m_comm->connectingMs(), 30000);
    m_clock->set(m_clock->now().addSecs(7200));
    QCOMPARE(m_comm->connectingMs(), 30000);
    // Trying the same server again goes on counting.
    QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    QVERIFY(!waitFor("auth:1").frames.isEmpty());
    m_clock->advance(5s);
    QCOMPARE(m_comm->connectingMs(), 35000);
    // Another server's wait starts anew.
    ClosingPeer other;
    QVERIFY(other.start());
    QVERIFY(m_comm->init(other.address(), "admin", "secret"));
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));
    QCOMPARE(m_comm->connectingMs(), 0);
    m_clock->advance(2s);
    QCOMPARE(m_comm->connectingMs(), 2000);
    // Connected, then disconnected: no wait; the next phase counts from its own start.
    QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    m_peer->reply(waitFor("auth:1"), R"({"accepted":true})");
    QTRY_COMPARE_WITH_TIMEOUT(m_comm->status(), int(AbstractBackendCommunicator::Connected),
                              TarvikTest::DefaultWaitMs);
    m_clock->advance(3s);
    QCOMPARE(m_comm->connectingMs(), 0);
    m_comm->disconnectFromServer();
    m_clock->advance(7s);
    QCOMPARE(m_comm->connectingMs(), 0);
    QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    QCOMPARE(m_comm->connectingMs(), 0);
    m_clock->advance(1500ms);
    QCOMPARE(m_comm->connectingMs(), 1500);
}

void TestAbstractBackendCommunicator::unusableAddressFailsTheConnect_data()
{
    QTest::addColumn<QString>("address");
    QTest::addRow("port 65535") << "127.0.0.1:65535";
    QTest::addRow("empty") << "   ";
}

void TestAbstractBackendCommunicator::unusableAddressFailsTheConnect()
{
    QFETCH(QString, address);
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorOccured);

    QVERIFY(!m_comm->init(address, "admin", "secret"));
    QCOMPARE(m_comm->authCalls, 0);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Некорректный адрес сервера"));
    // Connecting until the queued disconnect runs.
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));
    QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Disconnected));
    QVERIFY(!m_comm->hasRequestSocket());
}

void TestAbstractBackendCommunicator::setAddressTrims()
{
    QSignalSpy changed(m_comm.get(), &AbstractBackendCommunicator::addressChanged);
    m_comm->setAddress("  controller.local  ");
    m_comm->setAddress("controller.local");
    QCOMPARE(m_comm->address(), QStringLiteral("controller.local"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("controller.local"));
}

void TestAbstractBackendCommunicator::expiryPasses_data()
{
    QTest::addColumn<int>("timeoutMs"); // -1: no request
    QTest::addColumn<int>("advanceMs");
    QTest::addColumn<int>("clockSetMs"); // the wall clock set by this meanwhile
    QTest::addColumn<bool>("expired");
    QTest::addColumn<int>("nextPassMs");

    constexpr int hour = 3600 * 1000;
    QTest::addRow("empty table") << -1 << 0 << 0 << false << 10100;
    QTest::addRow("500 ms left") << 1500 << 1000 << 0 << false << 1000;
    QTest::addRow("5000 ms left") << 6000 << 1000 << 0 << false << 5100;
    QTest::addRow("1 ms early") << 1000 << 999 << 0 << false << 1000;
    QTest::addRow("due") << 1000 << 1000 << 0 << true << 10100;
    QTest::addRow("zero time-out at the next pass") << 0 << 0 << 0 << true << 10100;
    QTest::addRow("longer than the longest wait") << 60000 << 0 << 0 << false << 10100;
    QTest::addRow("due, clock set back an hour") << 1000 << 1000 << -hour << true << 10100;
    QTest::addRow("1 ms early, clock set back an hour") << 1000 << 999 << -hour << false << 1000;
    QTest::addRow("1 ms early, clock set forward an hour")
            << 1000 << 999 << hour << false << 1000;
}

void TestAbstractBackendCommunicator::expiryPasses()
{
    QFETCH(int, timeoutMs);
    QFETCH(int, advanceMs);
    QFETCH(int, clockSetMs);
    QFETCH(bool, expired);
    QFETCH(int, nextPassMs);

    connectWithoutLogin();
    // Shared: a handler left pending is discarded when the fixture ends.
    const auto discarded = std::make_shared<int>(-1);
    if (timeoutMs >= 0) {
        std::weak_ptr<BackendReplyHandler> handler = m_comm->sendJson("x", {}, timeoutMs);
        handler.lock()->addDiscardCallback(
                [discarded](BackendReplyHandler::DiscardReason reason) { *discarded = reason; });
        // The queued pass starts the handler's clock and does not test it.
        QTRY_VERIFY(handler.lock()->isStarted());
        QCOMPARE(handler.lock()->startTime(), clockStart);
        QCOMPARE(m_comm->pendingRequestCount(), 1);
    }
    m_clock->set(m_clock->now().addMSecs(clockSetMs));
    m_clock->advance(std::chrono::milliseconds(advanceMs));
    m_comm->expireRequests();
    QCOMPARE(m_comm->pendingRequestCount(), (timeoutMs < 0 || expired) ? 0 : 1);
    QCOMPARE(*discarded, expired ? int(BackendReplyHandler::Timeout) : -1);
    QCOMPARE(m_comm->nextExpiryPassMs(), nextPassMs);
}

void TestAbstractBackendCommunicator::expiredRequestIsLoggedAndDiscarded()
{
    connectWithoutLogin();
    const auto reasons = std::make_shared<QList<int>>();
    bool replied = false;
    std::weak_ptr<BackendReplyHandler> handler = m_comm->sendJson("zones", {}, 1000);
    handler.lock()->addDiscardCallback(
            [reasons](BackendReplyHandler::DiscardReason reason) { reasons->append(reason); });
    handler.lock()->addJsonCallback([&replied](const QByteArray &) { replied = true; });
    const Request request = waitFor("zones:2");
    // The pass that starts the handler's clock does not yet count its time.
    QTRY_VERIFY(handler.lock()->isStarted());
    QCOMPARE(m_comm->nextExpiryPassMs(), 10100);
    m_clock->advance(999ms);
    m_comm->expireRequests();
    QVERIFY(reasons->isEmpty());
    QCOMPARE(m_comm->nextExpiryPassMs(), 1000);
    m_clock->advance(1ms);
    QTest::ignoreMessage(QtDebugMsg,
                         R"(Request "zones:2" with timeout 1000 and started )"
                         R"("2024-05-01T12:00:00.000Z" has expired)");
    m_comm->expireRequests();
    QCOMPARE(*reasons, QList<int>{BackendReplyHandler::Timeout});

    // The late reply, and a second one, find nothing pending; a later request still works.
    m_peer->reply(request, "{}");
    m_peer->reply(request, "{}");
    answeredInOrder("ping:3");
    QVERIFY(!replied);
    QCOMPARE(reasons->size(), 1);
}

void TestAbstractBackendCommunicator::repliesReachTheirHandler()
{
    connectWithoutLogin();
    QStringList ran;
    const auto record = [&ran](const QString &what) {
        return [&ran, what](const QByteArray &body) { ran.append(what + ':' + body); };
    };
    for (const char *resource : {"json", "keyvalue", "again"}) {
        const auto handler = m_comm->sendJson(resource, {});
        handler->addJsonCallback(record(QString::fromLatin1(resource) + "/json"));
        handler->addKeyValueCallback(record(QString::fromLatin1(resource) + "/kv"));
    }
    const Request json = waitFor("json:2");
    const Request keyValue = waitFor("keyvalue:3");
    const Request again = waitFor("again:4");

    m_peer->reply(json, R"({"a":1})");
    m_peer->reply(keyValue, "pairs", ApiServerPeer::KeyValue);
    m_peer->reply(json, R"({"second":1})"); // a second reply to one request
    // Malformed replies are dropped without a word.
    m_peer->replyFrames(again, {header(0x02, again.id()), "no delimiter"});
    m_peer->replyFrames(again, {QByteArray(), "\x02"});
    m_peer->replyFrames(again, {QByteArray(), header(0x02, again.id())});
    m_peer->replyFrames(again, {QByteArray(), header(0x02, "unknown:99"), "{}"});
    m_peer->reply(again, "{}", ApiServerPeer::Json);

    QTRY_COMPARE(ran.size(), 3);
    QCOMPARE(ran, (QStringList{R"(json/json:{"a":1})", "keyvalue/kv:pairs", "again/json:{}"}));
    QCOMPARE(m_comm->pendingRequestCount(), 0);
}

void TestAbstractBackendCommunicator::initWhileConnectedAbortsFirst()
{
    connectAndLogin();
    QStringList events;
    m_comm->sendJson("zones", {})->addDiscardCallback(
            [this, &events](BackendReplyHandler::DiscardReason reason) {
                events.append(QStringLiteral("discard %1, status %2, socket %3")
                                      .arg(reason)
                                      .arg(m_comm->status())
                                      .arg(m_comm->hasRequestSocket()));
            });
    const QObject scope; // ends the connection with this function
    connect(m_comm.get(), &AbstractBackendCommunicator::statusChanged, &scope,
            [&events](AbstractBackendCommunicator::Status status) {
                events.append(QStringLiteral("status %1").arg(status));
            });
    m_comm->duringWrite = [&events] { events.append("write"); };
    waitFor("zones:2");

    QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    m_comm->duringWrite = {};
    // Discarded while the old connection was still in place, before the new login was sent.
    QCOMPARE(events,
             (QStringList{"discard 1, status 2, socket 1", "status 1", "write"}));
    waitFor("auth:1");
    QVERIFY(!m_comm->hasSubscriber());
}

void TestAbstractBackendCommunicator::discardCallbacksMaySend()
{
    connectWithoutLogin();

    // During an abort: the callback's request is not sent while the abort lasts, nothing
    // waits on the lock the abort held, and that request ends in its discard on the next
    // turn of the event loop.
    std::shared_ptr<BackendReplyHandler> sentDuringAbort;
    m_comm->sendJson("zones", {})->addDiscardCallback(
            [this, &sentDuringAbort](BackendReplyHandler::DiscardReason) {
                sentDuringAbort = m_comm->sendJson("zones_retry", {});
            });
    const quint64 counter = m_comm->requestCounter();
    m_comm->disconnectFromServer();
    QVERIFY(sentDuringAbort);
    QVERIFY(!sentDuringAbort->isFinished());
    QCOMPARE(m_comm->requestCounter(), counter + 1);
    QCOMPARE(m_comm->pendingRequestCount(), 0);
    std::optional<BackendReplyHandler::DiscardReason> retryDiscarded;
    sentDuringAbort->addDiscardCallback(
            [&retryDiscarded](BackendReplyHandler::DiscardReason reason) {
                retryDiscarded = reason;
            });
    sentDuringAbort.reset();
    QVERIFY(!retryDiscarded);
    QTRY_VERIFY(retryDiscarded.has_value());
    QCOMPARE(*retryDiscarded, BackendReplyHandler::Aborted);

    // During an expiry pass: the callback's request goes out and waits in the table.
    connectWithoutLogin();
    std::weak_ptr<BackendReplyHandler> handler = m_comm->sendJson("image", {}, 0);
    handler.lock()->addDiscardCallback([this](BackendReplyHandler::DiscardReason reason) {
        if (reason == BackendReplyHandler::Timeout)
            m_comm->sendJson("image", {}, 30000);
    });
    QTRY_VERIFY(handler.lock()->isStarted());
    m_comm->expireRequests();
    QVERIFY(handler.expired());
    QCOMPARE(m_comm->pendingRequestCount(), 1);
    waitFor("image:3");
}

void TestAbstractBackendCommunicator::requestOfAnEndedConnectionTellsHowItEnded_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("reason");
    QTest::addRow("lost") << u"lost"_s << int(BackendReplyHandler::ConnectionLost);
    QTest::addRow("ended by the operator") << u"disconnect"_s << int(BackendReplyHandler::Aborted);
    QTest::addRow("another connection made") << u"init"_s << int(BackendReplyHandler::Aborted);
}

// A request sent and not answered when its connection ends: a lost connection says so, as
// the request may or may not have been done; one the client ended itself is aborted.
void TestAbstractBackendCommunicator::requestOfAnEndedConnectionTellsHowItEnded()
{
    QFETCH(QString, end);
    QFETCH(int, reason);

    connectAndLogin();
    const auto reasons = std::make_shared<QList<int>>();
    m_comm->sendJson("zones", {})->addDiscardCallback(
            [reasons](BackendReplyHandler::DiscardReason discarded) { reasons->append(discarded); });
    waitFor("zones:2");
    if (end == u"lost"_s)
        m_comm->onMonitorEvent(ZMQ_EVENT_DISCONNECTED, 0, m_peer->address().toUtf8());
    else if (end == u"disconnect"_s)
        m_comm->disconnectFromServer();
    else
        QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    QTRY_COMPARE_WITH_TIMEOUT(reasons->size(), 1, 10000);
    QCOMPARE(reasons->constFirst(), reason);
}

void TestAbstractBackendCommunicator::blockedSendGivesUp_data()
{
    QTest::addColumn<int>("blocked");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("sent");

    QTest::addRow("queue free") << 0 << false << 1 << true;
    QTest::addRow("queue full for the whole second") << 100 << false << 101 << true;
    QTest::addRow("queue full past the second") << 101 << false << 101 << false;
    QTest::addRow("send error") << 0 << true << 1 << false;
}

void TestAbstractBackendCommunicator::blockedSendGivesUp()
{
    QFETCH(int, blocked);
    QFETCH(bool, fail);
    QFETCH(int, writes);
    QFETCH(bool, sent);

    connectWithoutLogin();
    m_comm->writes = 0;
    m_comm->blockedWrites = blocked;
    m_comm->failWrites = fail;
    if (!sent)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(R"(^ZMQ Error: .* With: "zones:2"$)"));
    const auto discarded = std::make_shared<bool>(false);
    auto handler = m_comm->sendJson("zones", {});
    handler->addDiscardCallback([discarded](BackendReplyHandler::DiscardReason) {
        *discarded = true;
    });
    QCOMPARE(m_comm->writes, writes);
    // Sent or not, the request is open: one that did not go out ends in its discard, after
    // the call that made it.
    QVERIFY(!handler->isFinished());
    QVERIFY(!*discarded);
    QCOMPARE(m_comm->pendingRequestCount(), sent ? 1 : 0);
    handler.reset();
    m_comm->failWrites = false;
    if (sent) {
        waitFor("zones:2");
    } else {
        // The failed send starts the connection again, after the caller got its handler and
        // the back-off.
        QCOMPARE(m_comm->authCalls, 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_comm->reconnectWaitMs(), 300, 30000);
        m_clock->advance(300ms);
        m_comm->reconnectPass();
        QCOMPARE(m_comm->authCalls, 2);
        waitFor("auth:1");
    }
    QCOMPARE(*discarded, !sent);
}

void TestAbstractBackendCommunicator::pingTickWaitsForNoSend()
{
    connectWithoutLogin();
    m_comm->pingTick();
    QCOMPARE(m_comm->pingCalls, 1);
    m_peer->reply(waitFor("ping:2"), "{}");
    QTRY_COMPARE(m_comm->pendingRequestCount(), 0);

    // A tick while a send holds the request lock calls nothing.
    int pingsDuringWrite = -1;
    m_comm->duringWrite = [this, &pingsDuringWrite] {
        m_comm->pingTick();
        pingsDuringWrite = m_comm->pingCalls;
    };
    m_comm->sendJson("zones", {});
    m_comm->duringWrite = {};
    QCOMPARE(pingsDuringWrite, 1);
    QCOMPARE(m_comm->pingCalls, 1);
}

void TestAbstractBackendCommunicator::socketReplacedWhileItsMessageIsHandled()
{
    // The reply's callback starts a new connection, which retires the socket whose message
    // is being handled.
    connectWithoutLogin();
    m_comm->sendJson("zones", {})->addJsonCallback([this](const QByteArray &) {
        m_comm->init(m_peer->address(), "admin", "secret");
    });
    m_peer->reply(waitFor("zones:2"), "{}");
    waitFor("auth:1");
    QVERIFY(m_comm->hasRequestSocket());
}

void TestAbstractBackendCommunicator::oversizedCompressedReplyIsDropped()
{
    connectWithoutLogin();
    bool replied = false;
    m_comm->sendJson("zones", {})->addJsonCallback([&replied](const QByteArray &) {
        replied = true;
    });
    const Request request = waitFor("zones:2");
    // The size field claims more than the cap; inflating would allocate that first.
    QByteArray forged(4, '\0');
    qToBigEndian<quint32>(quint32(AbstractBackendCommunicator::MaxUncompressedBytes + 1),
                          forged.data());
    forged += QByteArray(1 << 20, 'x');
    QTest::ignoreMessage(QtWarningMsg,
                         R"(Dropped a message from the server: declared uncompressed size over )"
                         R"(the limit ( "zones:2" ))");
    m_peer->replyFrames(request, {QByteArray(), header(0x06, request.id()), forged});

    answeredInOrder("ping:3");
    QVERIFY(!replied);
    QCOMPARE(m_comm->pendingRequestCount(), 1);
}

void TestAbstractBackendCommunicator::parseMessage_data()
{
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("body");

    const int json = AbstractBackendCommunicator::ParsedMessage::Json;
    const int keyValue = AbstractBackendCommunicator::ParsedMessage::KeyValue;
    QTest::addRow("reply") << QByteArrayList{"", header(0x02, "zones:1"), "{}"} << true << json
                           << QByteArray("zones:1") << QByteArray("{}");
    QTest::addRow("publication, compressed")
            << QByteArrayList{"zones", "", header(0x06, "zones"), qCompress("[1]")} << true << json
            << QByteArray("zones") << QByteArray("[1]");
    QTest::addRow("key/value") << QByteArrayList{"", header(0x01, "image:4"), "kv"} << true
                               << keyValue << QByteArray("image:4") << QByteArray("kv");
    QTest::addRow("JSON flag wins") << QByteArrayList{"", header(0x03, "x"), "b"} << true << json
                                    << QByteArray("x") << QByteArray("b");
    QTest::addRow("no kind flag") << QByteArrayList{"", header(0x00, "x"), "b"} << true << json
                                  << QByteArray("x") << QByteArray("b");
    QTest::addRow("frames after the body ignored")
            << QByteArrayList{"id", "", header(0x02, "x"), "b", "more"} << true << json
            << QByteArray("x") << QByteArray("b");
    QTest::addRow("header without payload") << QByteArrayList{"", header(0x02, ""), "b"} << true
                                            << json << QByteArray() << QByteArray("b");
    QTest::addRow("no empty frame") << QByteArrayList{"a", "b", "c"} << false << 0 << QByteArray()
                                    << QByteArray();
    QTest::addRow("no body") << QByteArrayList{"", header(0x02, "x")} << false << 0
                             << QByteArray() << QByteArray();
    QTest::addRow("header of one byte") << QByteArrayList{"", "\x02", "b"} << false << 0
                                        << QByteArray() << QByteArray();
    QTest::addRow("compressed body shorter than its size")
            << QByteArrayList{"", header(0x06, "x"), "ab"} << false << 0 << QByteArray()
            << QByteArray();
}

void TestAbstractBackendCommunicator::parseMessage()
{
    QFETCH(QByteArrayList, frames);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, body);

    if (QByteArray(QTest::currentDataTag()).startsWith("compressed body shorter")) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Dropped a message from the server: compressed "
                                                "body shorter than its size field"));
    }
    const auto parsed = AbstractBackendCommunicator::parseMessage(frames);
    QCOMPARE(parsed.has_value(), valid);
    if (!parsed)
        return;
    QCOMPARE(parsed->kind, kind);
    QCOMPARE(parsed->headerPayload, payload);
    QCOMPARE(parsed->body, body);
}

void TestAbstractBackendCommunicator::monitorEvents_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("reconnects");

    QTest::addRow("disconnected") << int(ZMQ_EVENT_DISCONNECTED)
                                  << R"(Server disconnected "tcp://127.0.0.1:1")" << true;
    QTest::addRow("connected") << int(ZMQ_EVENT_CONNECTED)
                               << R"(Monitor event 1 7 "tcp://127.0.0.1:1")" << false;
}

void TestAbstractBackendCommunicator::monitorEvents()
{
    QFETCH(int, event);
    QFETCH(QString, log);
    QFETCH(bool, reconnects);

    connectWithoutLogin();
    QTest::ignoreMessage(QtDebugMsg, qPrintable(log));
    m_comm->onMonitorEvent(quint16(event), 7, "tcp://127.0.0.1:1");
    QCOMPARE(m_comm->authCalls, 1); // the reconnect is queued
    QCoreApplication::processEvents();
    // It waits for the back-off, by the clock.
    QCOMPARE(m_comm->authCalls, 1);
    QCOMPARE(m_comm->reconnectWaitMs(), reconnects ? 300 : -1);
    m_clock->advance(300ms);
    m_comm->reconnectPass();
    QCOMPARE(m_comm->authCalls, reconnects ? 2 : 1);
}

void TestAbstractBackendCommunicator::subscriptionFollowsTopics()
{
    m_comm->subscribeTopics({"early"});
    QVERIFY(m_comm->subscribedTopics().isEmpty()); // no socket yet

    m_comm->topics = {"zones", "devices"};
    connectAndLogin();
    // A new connection subscribes in the order of ZeroMQ's topic tree, not the list's.
    QTRY_COMPARE(m_peer->subscriptions.size(), 2);
    QByteArrayList subscribed = m_peer->subscriptions;
    std::sort(subscribed.begin(), subscribed.end());
    QCOMPARE(subscribed, (QByteArrayList{"\x01" "devices", "\x01zones"}));
    QCOMPARE(m_comm->subscribedTopics(), m_comm->topics);

    m_peer->publish("zones", "[]");
    QTRY_COMPARE(m_comm->published.size(), 1);
    QCOMPARE(m_comm->published.first(),
             (QByteArrayList{"zones", "", header(0x06, "zones"), qCompress("[]")}));

    m_comm->subscribeTopics({"faults"});
    QTRY_COMPARE(m_peer->subscriptions.size(), 5);
    QCOMPARE(m_peer->subscriptions.mid(2),
             (QByteArrayList{QByteArray("\x00zones", 6), QByteArray("\x00" "devices", 8), "\x01" "faults"}));

    // A publication whose handling starts a new connection retires its own socket.
    m_comm->onPublished = [this] { m_comm->init(m_peer->address(), "admin", "secret"); };
    m_peer->publish("faults", "[]");
    QTRY_COMPARE(m_comm->authCalls, 2);
    QVERIFY(!m_comm->hasSubscriber());
}

void TestAbstractBackendCommunicator::vanishedServer()
{
    m_comm->topics = {"zones"};
    connectAndLogin();
    QTRY_COMPARE(m_peer->subscriptions.size(), 1);

    emit m_comm->zonesReceived(std::vector<Model::Zone>(2));
    emit m_comm->view3DCameraPointsReceived(std::vector<Model::View3DCameraPoint>(1));
    const BackendDataCache &cache = m_comm->cache();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject *meta = cache.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(&cache, meta->method(i)));
    }
    QCOMPARE(spies.size(), size_t(28));
    // A request on its way is told that its connection was lost.
    bool pendingAborted = false;
    m_comm->sendJson("zones", {})->addDiscardCallback(
            [&pendingAborted](BackendReplyHandler::DiscardReason reason) {
                pendingAborted = reason == BackendReplyHandler::ConnectionLost;
            });

    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral(R"(Server disconnected "tcp://127.0.0.1:%1")")
                                            .arg(m_peer->port() + 1)));
    m_peer->vanish();
    // ZeroMQ reports the closed connection at once; its heartbeat would notice a silent
    // server within 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(m_comm->status(), int(AbstractBackendCommunicator::Connecting),
                              15000);
    QVERIFY(pendingAborted);
    int announced = 0;
    for (const auto &spy : spies)
        announced += int(spy->size());
    QCOMPARE(announced, 27);
    QVERIFY(cache.zones().empty());
    QCOMPARE(cache.view3DCameraPoints().size(), size_t(1));
    // Logging in again, to a server that is not there, once the back-off has passed.
    QCOMPARE(m_comm->authCalls, 1);
    m_clock->advance(300ms);
    m_comm->reconnectPass();
    QCOMPARE(m_comm->authCalls, 2);
}

void TestAbstractBackendCommunicator::serverGoneDuringTheLogin()
{
    QVERIFY(m_comm->init(m_peer->address(), "admin", "secret"));
    waitFor("auth:1");
    const quint16 port = m_peer->port();
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));

    // The server takes the login and goes away without answering, then starts again on the
    // same port (an embedded server restarting on another archive does so). Its reply would
    // have been the only way out of Connecting: the login goes out again to the new server.
    m_peer->vanish();
    QTRY_COMPARE_WITH_TIMEOUT(m_comm->reconnectWaitMs(), 300, 30000);
    m_clock->advance(300ms);
    m_comm->reconnectPass();
    QCOMPARE(m_comm->authCalls, 2);
    QVERIFY(m_peer->startAt(port));
    m_peer->reply(waitFor("auth:1"), R"({"accepted":true})");
    QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(m_comm->authCalls, 2);
    QCOMPARE(m_comm->reconnectWaitMs(), -1);
}

void TestAbstractBackendCommunicator::reconnectWait_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("waitMs");

    QTest::addRow("first") << 1 << 300;
    QTest::addRow("second") << 2 << 600;
    QTest::addRow("one short of the cap") << 49 << 14700;
    QTest::addRow("at the cap") << 50 << 15000;
    QTest::addRow("past the cap") << 51 << 15000;
    QTest::addRow("a long outage") << std::numeric_limits<int>::max() << 15000;
}

void TestAbstractBackendCommunicator::reconnectWait()
{
    QFETCH(int, failures);
    QFETCH(int, waitMs);
    QCOMPARE(AbstractBackendCommunicator::reconnectWaitFor(failures), waitMs);
}

void TestAbstractBackendCommunicator::peerThatClosesIsRetriedWithBackOff()
{
    ClosingPeer peer;
    QVERIFY(peer.start());
    QVERIFY(m_comm->init(peer.address(), "admin", "secret"));
    QCOMPARE(m_comm->authCalls, 1);

    // The closed connection ends this attempt: no sockets, one login, and the next attempt
    // waits for the clock.
    QTRY_VERIFY_WITH_TIMEOUT(!m_comm->hasRequestSocket(), 30000);
    QCOMPARE(m_comm->reconnectWaitMs(), 300);
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));
    QCOMPARE(m_comm->authCalls, 1);
    const int accepted = peer.accepted;
    QVERIFY(accepted >= 1);

    // The wait is counted on the steady clock: one set back an hour holds the next attempt
    // no longer, and one set forward lets it come no sooner.
    m_clock->set(m_clock->now().addSecs(-3600));
    m_clock->advance(299ms);
    m_comm->reconnectPass();
    QCOMPARE(m_comm->authCalls, 1);
    m_clock->advance(1ms);
    m_comm->reconnectPass();
    QCOMPARE(m_comm->authCalls, 2);
    QVERIFY(m_comm->hasRequestSocket());

    // Each failure in a row waits one step longer.
    QTRY_VERIFY_WITH_TIMEOUT(!m_comm->hasRequestSocket(), 30000);
    QCOMPARE(m_comm->reconnectWaitMs(), 600);
    QVERIFY(peer.accepted > accepted);
    m_clock->set(m_clock->now().addSecs(3600));
    m_clock->advance(599ms);
    m_comm->reconnectPass();
    QCOMPARE(m_comm->authCalls, 2);
    m_clock->advance(1ms);
    m_comm->reconnectPass();
    QCOMPARE(m_comm->authCalls, 3);
    QTRY_VERIFY_WITH_TIMEOUT(!m_comm->hasRequestSocket(), 30000);
    QCOMPARE(m_comm->reconnectWaitMs(), 900);

    // The operator's own connect starts afresh, and so does leaving the server.
    QVERIFY(m_comm->init(peer.address(), "admin", "secret"));
    QCOMPARE(m_comm->reconnectWaitMs(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_comm->hasRequestSocket(), 30000);
    QCOMPARE(m_comm->reconnectWaitMs(), 300);
    m_comm->disconnectFromServer();
    QCOMPARE(m_comm->reconnectWaitMs(), -1);
    m_clock->advance(1h);
    m_comm->reconnectPass();
    QCOMPARE(m_comm->authCalls, 4);
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Disconnected));
}

// The program ends through this destructor when its window closes: the sockets it closes
// keep nothing to send (no linger), so the thread that closes the window waits for nothing.
void TestAbstractBackendCommunicator::destructionWaitsForNothing()
{
    SleepCountingClock clock;
    m_comm = std::make_unique<TestCommunicator>(nullptr, clock);
    // The communicator goes before the clock it uses, also when a check ends the case early.
    const auto dropCommunicator = qScopeGuard([this] { m_comm.reset(); });
    m_comm->topics = {"zones"};
    connectAndLogin();
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE(m_peer->subscriptions.size(), 1);
    m_comm->sendJson("zones", {});
    waitFor("zones:2");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(clock.sleptMs.load(), 0);

    m_comm.reset();
    QCOMPARE(clock.sleptMs.load(), 0);
}

TARVIK_TEST_MAIN(TestAbstractBackendCommunicator)
#include "tst_abstractbackendcommunicator.moc"
