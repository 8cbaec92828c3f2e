// The request and update endpoints with a recording handler in place of the dispatcher:
// binding in the background, key/value uploads, malformed-message logging, connection
// identities and the replay of a topic's last message to a new subscriber.
#include "api/server/jsonmqcommunicator.h"
#include "model/jsonapirequest.h"
#include "model/keyvaluemessage.h"

#include "apitestsupport.h"
#include "manualclock.h"
#include "tarviktest.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QThread>
#include <QtEndian>

using namespace ApiTest;
using namespace std::chrono_literals;

namespace {

// Answers every request with its own document and remembers what it was given.
class RecordingHandler : public ApiRequestHandler
{
public:
    ApiReply handleRequest(const QVariant &message, const ApiConnection &connection) override
    {
        QMutexLocker locker(&mutex);
        messages.append(message);
        connections.append(connection);
        return {ApiReply::JsonDocument, json(message.toMap())};
    }

    QVariant lastMessage()
    {
        QMutexLocker locker(&mutex);
        return messages.value(messages.size() - 1);
    }

    ApiConnection lastConnection()
    {
        QMutexLocker locker(&mutex);
        return connections.value(connections.size() - 1);
    }

    QMutex mutex;
    QVariantList messages;
    QList<ApiConnection> connections;
};

// Holds a request for "slow" or "auth" (a login) until released; with `quickPing`, answers
// "ping" on the communicator's thread and records that thread.
class SlowHandler : public RecordingHandler
{
public:
    explicit SlowHandler(bool quickPing = false)
        : quickPing(quickPing)
    { }

    ApiReply handleRequest(const QVariant &message, const ApiConnection &connection) override
    {
        const QVariant link = message.toMap().value("link");
        if (link == "slow" || link == "auth") {
            entered.release();
            release.acquire();
        }
        return RecordingHandler::handleRequest(message, connection);
    }

    std::optional<ApiReply> handleQuickRequest(const QVariant &message,
                                               const ApiConnection &connection) override
    {
        if (!quickPing || message.toMap().value("link") != "ping")
            return std::nullopt;
        quickThreads.append(QThread::currentThread());
        return RecordingHandler::handleRequest(message, connection);
    }

    const bool quickPing;
    QSemaphore release;
    QSemaphore entered; // a "slow" request is in hand
    QList<QThread *> quickThreads; // the communicator's thread only
};

// A communicator on a free pair of ports with that many pool threads, whose handler holds
// "slow" and "auth" requests until released. Its end releases them all first, so that a
// failing check does not leave a held request stopping the communicator's end.
struct HeldServer
{
    explicit HeldServer(int threads, bool quickPing = false)
        : handler(quickPing)
        , communicator(&handler, port, withThreads(threads))
    { }
    ~HeldServer() { handler.release.release(1 << 16); }

    static JsonMqCommunicator::Settings withThreads(int threads)
    {
        JsonMqCommunicator::Settings settings;
        settings.requestThreads = threads;
        return settings;
    }

    SlowHandler handler;
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator;
};

QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QStringLiteral("Dropped")))
        warnings.append(message);
    previousHandler(type, context, message);
}

// Receives without blocking the event loop that the communicator needs, as long as the
// fixtures wait for anything.
std::optional<QList<QByteArray>> receiveSoon(Dealer &dealer)
{
    std::optional<QList<QByteArray>> frames;
    QDeadlineTimer deadline(TarvikTest::DefaultWaitMs);
    while (!frames && !deadline.hasExpired()) {
        frames = dealer.receive(0);
        if (!frames)
            QTest::qWait(10);
    }
    return frames;
}

// The next whole update, waited for without blocking the communicator's event loop.
QList<QByteArray> receiveUpdate(zmq::socket_t &subscriber)
{
    QList<QByteArray> frames;
    for (int i = 0; i < 500; ++i) {
        zmq::message_t message;
        while (subscriber.recv(message, zmq::recv_flags::dontwait)) {
            frames.append(QByteArray(static_cast<const char *>(message.data()),
                                     qsizetype(message.size())));
            if (!message.more())
                return frames;
        }
        QTest::qWait(10);
    }
    return frames;
}

} // namespace

class TestJsonMqCommunicator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(recordWarnings); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void busyPortRetriedInBackground();
    void busyPortNotWaitedFor_data();
    void busyPortNotWaitedFor();
    void keyValueUploadBecomesPost();
    void keyValueReplyGoesOutRaw();
    void malformedLoggedOncePerPeerPerMinute();
    void sizeChecks_data();
    void sizeChecks();
    void wholeMessageCap_data();
    void wholeMessageCap();
    void newConnectionGetsNewSessionKey();
    void identityOnAnotherDescriptorGetsNewSessionKey();
    void pipelinedRequestsAllAnswered();
    void slowRequestHoldsNoOtherBack();
    void oneConnectionsRequestsTakenInOrder_data();
    void oneConnectionsRequestsTakenInOrder();
    void loginHoldsItsConnectionsLaterRequests_data();
    void loginHoldsItsConnectionsLaterRequests();
    void readsGoBesideTheChangesTheyFollow_data();
    void readsGoBesideTheChangesTheyFollow();
    void floodingPeerIsBounded_data();
    void floodingPeerIsBounded();
    void quickRequestsSkipTheBusyPool();
    void loginHoldsQuickReadsOnlyUntilItIsDone();
    void subscriberGetsLastMessage();
    void cachedTopicReplaysItsOwnMessage();
    void documentsMadeOnlyForSubscribers();

private:
    // What waits in the communicator's inbox, and the pool tasks there are to take it.
    static std::pair<qsizetype, int> inboxOf(JsonMqCommunicator &communicator)
    {
        QMutexLocker locker(&communicator.m_inboxMutex);
        return {qsizetype(communicator.m_inbox.size()), communicator.m_drainers};
    }

    zmq::context_t m_context;
};

void TestJsonMqCommunicator::busyPortRetriedInBackground()
{
    const quint16 port = freePortPair();
    zmq::socket_t blocker(m_context, zmq::socket_type::pub);
    blocker.set(zmq::sockopt::linger, 0);
    blocker.bind("tcp://127.0.0.1:" + std::to_string(port + 1));

    RecordingHandler handler;
    JsonMqSettings settings;
    settings.firstBindRetry = 20ms;
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("TCP Update port .* is already in use!"));
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Waiting .* seconds"));
    // The constructor returns while the port is still taken.
    JsonMqCommunicator communicator(&handler, port, settings);
    QVERIFY(!communicator.isBound());
    QSignalSpy busy(&communicator, &JsonMqCommunicator::portBusy);
    QSignalSpy bound(&communicator, &JsonMqCommunicator::bound);
    QTRY_VERIFY(!busy.isEmpty());
    QCOMPARE(busy.first().first().value<quint16>(), quint16(port + 1));

    blocker.close();
    QTRY_VERIFY_WITH_TIMEOUT(communicator.isBound(), 10000);
    QCOMPARE(bound.size(), 1);
    Dealer dealer(m_context, port);
    dealer.sendJson(request("GET", "ping"));
    QVERIFY(receiveSoon(dealer));
}

void TestJsonMqCommunicator::busyPortNotWaitedFor_data()
{
    QTest::addColumn<int>("taken"); // the request port plus this
    QTest::addRow("request port") << 0;
    QTest::addRow("update port") << 1;
}

void TestJsonMqCommunicator::busyPortNotWaitedFor()
{
    QFETCH(int, taken);
    const quint16 port = freePortPair();
    PortHolder holder{quint16(port + taken)};
    QVERIFY(listensHere(quint16(port + taken)));
    RecordingHandler handler;
    JsonMqSettings settings;
    settings.retryBusyPort = false;
    std::optional<quint16> refused;
    try {
        JsonMqCommunicator communicator(&handler, port, settings);
    } catch (const ApiPortBusyError &error) {
        refused = error.port();
    }
    QCOMPARE(refused, std::optional<quint16>(quint16(port + taken)));
    // The port of the pair that was free is let go again.
    QVERIFY(!listensHere(quint16(taken == 0 ? port + 1 : port)));

    // With both ports free the same settings bind at once.
    holder.close();
    JsonMqCommunicator communicator(&handler, port, settings);
    QVERIFY(communicator.isBound());
    QVERIFY(listensHere(port) && listensHere(quint16(port + 1)));
    Dealer dealer(m_context, port);
    dealer.sendJson(request("GET", "ping"));
    QVERIFY(receiveSoon(dealer));
}

void TestJsonMqCommunicator::keyValueUploadBecomesPost()
{
    RecordingHandler handler;
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port);
    QVERIFY(communicator.isBound());
    KeyValueMessage upload(QByteArray("view_3d_bundle_archive"));
    upload.add("archive", QByteArray("\x00\xff zip", 6));
    upload.add("part_uid", "{5}");
    Dealer dealer(m_context, port);
    dealer.send(0x01, "up", upload.toByteArray());
    const std::optional<QList<QByteArray>> reply = receiveSoon(dealer);
    QVERIFY(reply);

    const JsonAPI::Request request = JsonAPI::Request::fromVariant(handler.lastMessage());
    QCOMPARE(request.method, JsonAPI::Request::Post);
    QCOMPARE(request.resource, "view_3d_bundle_archive");
    QVERIFY(!request.id.has_value());
    QCOMPARE(request.data.size(), size_t(1));
    const JsonAPI::Entity &entity = request.data.front();
    QCOMPARE(entity.type, "binary_wrapper");
    QCOMPARE(entity.attributes.keys(), (QStringList{"archive", "part_uid", "topic"}));
    QCOMPARE(entity.attributes.value("archive").toByteArray(), QByteArray("\x00\xff zip", 6));
    QCOMPARE(entity.attributes.value("topic").toByteArray(), "view_3d_bundle_archive");
}

void TestJsonMqCommunicator::keyValueReplyGoesOutRaw()
{
    class Download : public ApiRequestHandler
    {
    public:
        ApiReply handleRequest(const QVariant &, const ApiConnection &) override
        {
            return {ApiReply::KeyValue, QByteArray("raw\x00bytes", 9)};
        }
    } handler;
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port);
    Dealer dealer(m_context, port);
    dealer.sendJson(request("GET", "view_3d_model/1"), "dl");
    const std::optional<QList<QByteArray>> reply = receiveSoon(dealer);
    QVERIFY(reply);
    QCOMPARE(*reply, (QList<QByteArray>{QByteArray(), QByteArray("\x00\x01" "dl", 4),
                                        QByteArray("raw\x00bytes", 9)}));
}

void TestJsonMqCommunicator::malformedLoggedOncePerPeerPerMinute()
{
    RecordingHandler handler;
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port, {}, nullptr, clock);
    warnings.clear();
    Dealer dealer(m_context, port);
    const auto sendMalformedAndPing = [&] {
        dealer.sendFrames({"no", "delimiter"});
        dealer.sendFrames({"", QByteArray("\x00", 1), "short header"});
        dealer.sendJson(request("GET", "ping"));
        return receiveSoon(dealer).has_value();
    };
    QVERIFY(sendMalformedAndPing());
    QCOMPARE(warnings.size(), 1);
    clock.advance(59s);
    QVERIFY(sendMalformedAndPing());
    QCOMPARE(warnings.size(), 1);
    clock.advance(2s);
    QVERIFY(sendMalformedAndPing());
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings.last().contains("127.0.0.1"), qPrintable(warnings.last()));
}

void TestJsonMqCommunicator::sizeChecks_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("expected"); // -1: refused

    const QByteArray document(3000, 'a');
    const QByteArray packed = qCompress(document);
    QByteArray forged = packed;
    qToBigEndian<quint32>(0x80000000u, forged.data());
    QByteArray inflated = packed;
    qToBigEndian<quint32>(quint32(packed.size() * 1100), inflated.data());

    QTest::addRow("honest") << packed << qint64(1 << 20) << qint64(document.size());
    QTest::addRow("exactly the limit") << packed << qint64(document.size()) << qint64(document.size());
    QTest::addRow("over the limit") << packed << qint64(document.size() - 1) << qint64(-1);
    QTest::addRow("claims 2 GiB") << forged << (qint64(4) << 30) << qint64(-1);
    QTest::addRow("more than zlib can expand") << inflated << (qint64(4) << 30) << qint64(-1);
    QTest::addRow("no size field") << QByteArray("\x00\x00", 2) << qint64(1 << 20) << qint64(-1);
    QTest::addRow("empty data") << qCompress(QByteArray()) << qint64(1 << 20) << qint64(0);
}

void TestJsonMqCommunicator::sizeChecks()
{
    QFETCH(QByteArray, body);
    QFETCH(qint64, limit);
    QFETCH(qint64, expected);
    const std::optional<qint64> size = JsonMqCommunicator::checkedUncompressedSize(body, limit);
    QCOMPARE(size.value_or(-1), expected);
    if (size)
        QCOMPARE(qUncompress(body).size(), *size);
}

void TestJsonMqCommunicator::wholeMessageCap_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("served");
    QTest::addRow("at the cap") << qint64(4096) << true;
    QTest::addRow("past the cap") << qint64(5000) << false;
}

void TestJsonMqCommunicator::wholeMessageCap()
{
    // Each frame is well under the frame cap; all of them together are what counts.
    QFETCH(qint64, total);
    QFETCH(bool, served);
    RecordingHandler handler;
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    const quint16 port = freePortPair();
    JsonMqCommunicator::Settings settings;
    settings.maxMessageBytes = 4096;
    JsonMqCommunicator communicator(&handler, port, settings, nullptr, clock);
    warnings.clear();
    const QByteArray routingId = "big";
    const QByteArray header = MessageHeader(0x02, "b").toByteArray();
    const qint64 padding = total - routingId.size() - header.size()
            - json(request("PATCH", "big", QString())).size();
    const QByteArray body = json(request("PATCH", "big", QString(padding, u'x')));
    QCOMPARE(routingId.size() + header.size() + body.size(), total);
    Dealer dealer(m_context, port, routingId);
    dealer.sendFrames({QByteArray(), header, body});
    // A change too, so that it is taken only after the large one, had that been taken.
    dealer.sendJson(request("PATCH", "ping"), "p");
    QList<QByteArray> answered;
    for (int i = 0; i < (served ? 2 : 1); ++i) {
        const std::optional<QList<QByteArray>> reply = receiveSoon(dealer);
        QVERIFY(reply);
        answered.append(MessageHeader::fromByteArray(reply->at(1))->payload);
    }
    QCOMPARE(answered, served ? (QList<QByteArray>{"b", "p"}) : (QList<QByteArray>{"p"}));
    QStringList links;
    {
        QMutexLocker locker(&handler.mutex);
        for (const QVariant &message : std::as_const(handler.messages))
            links.append(message.toMap().value("link").toString());
    }
    QCOMPARE(links, served ? (QStringList{"big", "ping"}) : (QStringList{"ping"}));
    QCOMPARE(warnings.size(), served ? 0 : 1);
    if (!served)
        QVERIFY2(warnings.first().contains("message over the size limit"), qPrintable(warnings.first()));
}

void TestJsonMqCommunicator::newConnectionGetsNewSessionKey()
{
    RecordingHandler handler;
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port);
    QByteArray firstKey;
    {
        Dealer first(m_context, port, "same-id");
        first.sendJson(request("GET", "ping"));
        QVERIFY(receiveSoon(first));
        first.sendJson(request("GET", "ping"));
        QVERIFY(receiveSoon(first));
        QCOMPARE(handler.connections.size(), 2);
        QCOMPARE(handler.connections[0].sessionKey, handler.connections[1].sessionKey);
        firstKey = handler.lastConnection().sessionKey;
        QCOMPARE(handler.lastConnection().identity, "same-id");
    }
    std::optional<QList<QByteArray>> reply;
    for (int attempt = 0; attempt < 40 && !reply; ++attempt) {
        Dealer second(m_context, port, "same-id");
        second.sendJson(request("GET", "ping"));
        for (int i = 0; i < 25 && !reply; ++i) {
            reply = second.receive(0);
            if (!reply)
                QTest::qWait(10);
        }
    }
    QVERIFY(reply);
    QCOMPARE(handler.lastConnection().identity, "same-id");
    QVERIFY(handler.lastConnection().sessionKey != firstKey);
}

void TestJsonMqCommunicator::identityOnAnotherDescriptorGetsNewSessionKey()
{
    // A peer that takes another's routing identity comes on a connection of its own: with
    // no report of the first one's end between them, the descriptor alone tells them apart.
    RecordingHandler handler;
    JsonMqCommunicator communicator(&handler, freePortPair());
    const zmqqt::Frames frames{"X", QByteArray(), MessageHeader(0x02, "1").toByteArray(),
                               json(request("GET", "ping"))};
    const auto handled = [&handler] {
        QMutexLocker locker(&handler.mutex);
        return handler.connections.size();
    };
    const QList<int> descriptors{7, 9, 9};
    for (qsizetype i = 0; i < descriptors.size(); ++i) {
        communicator.onRequestReceived(frames, zmqqt::Origin{descriptors[i], "127.0.0.1"});
        QTRY_COMPARE(handled(), i + 1);
    }
    QMutexLocker locker(&handler.mutex);
    QCOMPARE(handler.connections[1].identity, "X");
    QVERIFY(handler.connections[1].sessionKey != handler.connections[0].sessionKey);
    QCOMPARE(handler.connections[2].sessionKey, handler.connections[1].sessionKey);
}

void TestJsonMqCommunicator::pipelinedRequestsAllAnswered()
{
    // More requests at once than one pass of the poll loop reads: every one is answered.
    RecordingHandler handler;
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port);
    Dealer dealer(m_context, port);
    constexpr int count = 700;
    QSet<QByteArray> waiting;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = QByteArray::number(i);
        waiting.insert(id);
        dealer.sendJson(request("GET", "ping/" + QString::fromLatin1(id)), id);
    }
    for (int i = 0; i < count; ++i) {
        const std::optional<QList<QByteArray>> reply = receiveSoon(dealer);
        QVERIFY(reply);
        QCOMPARE(reply->size(), 3);
        const QByteArray id = MessageHeader::fromByteArray(reply->at(1))->payload;
        QVERIFY2(waiting.remove(id), id.constData());
        const QVariantMap answered = QJsonDocument::fromJson(qUncompress(reply->at(2))).toVariant().toMap();
        QCOMPARE(answered.value("link").toString(), "ping/" + QString::fromLatin1(id));
    }
    QVERIFY(waiting.isEmpty());
}

void TestJsonMqCommunicator::slowRequestHoldsNoOtherBack()
{
    // A request that takes long keeps one pool thread; the next one takes another.
    HeldServer server(2);
    SlowHandler &handler = server.handler;
    const quint16 port = server.port;
    Dealer slow(m_context, port);
    Dealer quick(m_context, port);
    slow.sendJson(request("GET", "slow"), "s");
    QTest::qWait(50);
    quick.sendJson(request("GET", "ping"), "q");
    QVERIFY(receiveSoon(quick));
    QVERIFY(!slow.receive(0));
    handler.release.release();
    QVERIFY(receiveSoon(slow));
}

void TestJsonMqCommunicator::oneConnectionsRequestsTakenInOrder_data()
{
    QTest::addColumn<bool>("compressedChanges");
    QTest::addColumn<bool>("compressedRead");
    // Characters of data in each change and the read: past 1 KiB a body is read on the pool.
    QTest::addColumn<int>("padding");

    QTest::addRow("plain") << false << false << 0;
    QTest::addRow("compressed read") << false << true << 0;
    QTest::addRow("all compressed, as the client sends") << true << true << 0;
    QTest::addRow("large plain") << false << false << 4000;
    QTest::addRow("large compressed read") << false << true << 4000;
    QTest::addRow("large, all compressed") << true << true << 4000;
}

void TestJsonMqCommunicator::oneConnectionsRequestsTakenInOrder()
{
    // A client that sends two changes one after the other must find the second applied last,
    // however many pool threads are free: the changes of one connection are taken one at a
    // time, in the order they came; its reads and another connection's requests are not held
    // back by them, whether they come compressed or not, small or large.
    QFETCH(bool, compressedChanges);
    QFETCH(bool, compressedRead);
    QFETCH(int, padding);
    HeldServer server(4);
    SlowHandler &handler = server.handler;
    const quint16 port = server.port;
    Dealer client(m_context, port);
    Dealer other(m_context, port);
    const QVariant data = padding > 0 ? QVariant(QString(padding, u'x')) : QVariant();
    client.sendJson(request("PATCH", "slow"), "s", compressedChanges);
    constexpr int count = 12;
    for (int i = 0; i < count; ++i) {
        client.sendJson(request("PATCH", "step/" + QString::number(i), data),
                        QByteArray::number(i), compressedChanges);
    }
    client.sendJson(request("GET", "look", data), "l", compressedRead);
    other.sendJson(request("GET", "ping"), "o");
    QVERIFY(receiveSoon(other));
    const std::optional<QList<QByteArray>> read = receiveSoon(client);
    QVERIFY(read);
    QCOMPARE(MessageHeader::fromByteArray(read->at(1))->payload, "l");
    // Free threads would have taken the later changes by now, had they been allowed to.
    QTest::qWait(300);
    QVERIFY(!client.receive(0));
    handler.release.release();
    for (int i = 0; i <= count; ++i)
        QVERIFY2(receiveSoon(client), qPrintable(QString::number(i)));
    // In the order the handler finished them: the slow one records itself once released.
    QStringList handled;
    {
        QMutexLocker locker(&handler.mutex);
        for (const QVariant &message : std::as_const(handler.messages)) {
            const QString link = message.toMap().value("link").toString();
            if (link != QLatin1String("ping") && link != QLatin1String("look"))
                handled.append(link);
        }
    }
    QStringList expected{QStringLiteral("slow")};
    for (int i = 0; i < count; ++i)
        expected.append(QStringLiteral("step/%1").arg(i));
    QCOMPARE(handled, expected);
}

void TestJsonMqCommunicator::loginHoldsItsConnectionsLaterRequests_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("link");
    // Characters of data in the login and in the request after it: past 1 KiB a body is read
    // on the pool.
    QTest::addColumn<int>("loginPadding");
    QTest::addColumn<int>("padding");

    QTest::addRow("read") << "GET" << "look" << 0 << 0;
    QTest::addRow("large read") << "GET" << "look" << 0 << 4000;
    QTest::addRow("quick read") << "GET" << "ping" << 0 << 0;
    QTest::addRow("change") << "PATCH" << "step" << 0 << 0;
    QTest::addRow("read after a large login") << "GET" << "look" << 4000 << 0;
    QTest::addRow("quick read after a large login") << "GET" << "ping" << 4000 << 0;
}

void TestJsonMqCommunicator::loginHoldsItsConnectionsLaterRequests()
{
    // A client sends its login and, without waiting for the answer, the requests that need
    // the session: each of them finds the session, however many pool threads are free and
    // however quickly it would otherwise be answered. Another connection goes on meanwhile.
    QFETCH(QString, method);
    QFETCH(QString, link);
    QFETCH(int, loginPadding);
    QFETCH(int, padding);
    HeldServer server(4, true);
    SlowHandler &handler = server.handler;
    const quint16 port = server.port;
    Dealer client(m_context, port);
    Dealer other(m_context, port);
    const auto data = [](int size) { return size > 0 ? QVariant(QString(size, u'x')) : QVariant(); };
    client.sendJson(request("POST", "auth", data(loginPadding)), "a");
    QTRY_COMPARE_WITH_TIMEOUT(handler.entered.available(), 1, TarvikTest::DefaultWaitMs);
    client.sendJson(request(method, link, data(padding)), "l");
    other.sendJson(request("GET", "ping"), "o");
    QVERIFY(receiveSoon(other));
    // Free threads, or the communicator's own, would have answered it by now had it gone.
    QTest::qWait(300);
    QVERIFY(!client.receive(0));
    handler.release.release();
    QList<QByteArray> answered;
    for (int i = 0; i < 2; ++i) {
        const std::optional<QList<QByteArray>> reply = receiveSoon(client);
        QVERIFY2(reply, qPrintable(QString::number(i)));
        answered.append(MessageHeader::fromByteArray(reply->at(1))->payload);
    }
    QCOMPARE(answered, (QList<QByteArray>{"a", "l"}));
    QStringList handled;
    {
        QMutexLocker locker(&handler.mutex);
        for (const QVariant &message : std::as_const(handler.messages))
            handled.append(message.toMap().value("link").toString());
    }
    // The other connection's ping is handled first; the login records itself once released.
    QCOMPARE(handled, (QStringList{QStringLiteral("ping"), QStringLiteral("auth"), link}));
}

void TestJsonMqCommunicator::readsGoBesideTheChangesTheyFollow_data()
{
    QTest::addColumn<bool>("login"); // sent first, and held by the handler
    // Characters of data in the change: past 1 KiB its body is read on the pool, and the test
    // holds it there.
    QTest::addColumn<int>("padding");
    QTest::addColumn<QString>("link"); // of the read

    QTest::addRow("read behind a large change") << false << 4000 << "look";
    QTest::addRow("quick read behind a large change") << false << 4000 << "ping";
    QTest::addRow("read behind a change after a login") << true << 0 << "look";
    QTest::addRow("read behind a large change after a login") << true << 4000 << "look";
}

void TestJsonMqCommunicator::readsGoBesideTheChangesTheyFollow()
{
    // A client sends a change and, with nothing after it, a read. The read waits while it
    // cannot tell the change from a login (its body still being read) or while a login is in
    // hand; once that is over, it is answered while the change is still in the handler, on a
    // free pool thread, not after the change.
    QFETCH(bool, login);
    QFETCH(int, padding);
    QFETCH(QString, link);
    QSemaphore reading; // a large body is being read
    QSemaphore read; // lets its reading go on
    HeldServer server(4, true);
    const auto readOn = qScopeGuard([&read] { read.release(100); });
    const bool holdReading = padding > 0;
    if (holdReading) {
        server.communicator.m_readingBody = [&reading, &read] {
            reading.release();
            read.acquire();
        };
    }
    SlowHandler &handler = server.handler;
    Dealer client(m_context, server.port);
    if (login) {
        client.sendJson(request("POST", "auth"), "a");
        QTRY_COMPARE_WITH_TIMEOUT(handler.entered.available(), 1, TarvikTest::DefaultWaitMs);
    }
    const QVariant data = padding > 0 ? QVariant(QString(padding, u'x')) : QVariant();
    client.sendJson(request("PATCH", "slow", data), "s");
    if (holdReading)
        QTRY_COMPARE_WITH_TIMEOUT(reading.available(), 1, TarvikTest::DefaultWaitMs);
    client.sendJson(request("GET", link), "l");
    // Both wait, and the task started for the read has found it held and ended: only the
    // tasks holding the login and the reading are left.
    const int holding = (login ? 1 : 0) + (holdReading ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(inboxOf(server.communicator),
                              std::make_pair(qsizetype(2), holding), TarvikTest::DefaultWaitMs);
    if (holdReading)
        read.release();
    if (login) {
        handler.release.release();
        const std::optional<QList<QByteArray>> loggedIn = receiveSoon(client);
        QVERIFY(loggedIn);
        QCOMPARE(MessageHeader::fromByteArray(loggedIn->at(1))->payload, "a");
    }
    const std::optional<QList<QByteArray>> answer = receiveSoon(client);
    QVERIFY2(answer, "the read was not answered while the change was in the handler");
    QCOMPARE(MessageHeader::fromByteArray(answer->at(1))->payload, "l");
    // The change is held in the handler: it is answered only once released.
    QTRY_COMPARE_WITH_TIMEOUT(handler.entered.available(), login ? 2 : 1,
                              TarvikTest::DefaultWaitMs);
    QVERIFY(!client.receive(0));
    handler.release.release();
    const std::optional<QList<QByteArray>> change = receiveSoon(client);
    QVERIFY(change);
    QCOMPARE(MessageHeader::fromByteArray(change->at(1))->payload, "s");
}

void TestJsonMqCommunicator::floodingPeerIsBounded_data()
{
    QTest::addColumn<QString>("bound");
    QTest::addColumn<int>("room"); // the bound, in requests or in the bytes of that many steps
    QTest::addColumn<int>("kept"); // the steps that get in
    QTest::addRow("requests of one connection") << "count per connection" << 5 << 5;
    QTest::addRow("bytes of one connection") << "bytes per connection" << 5 << 5;
    // Every request is over the bound: each gets in alone, as an upload larger than the bound
    // must, to be answered; the steps sent while one waits are dropped.
    QTest::addRow("each over the bytes of one connection") << "bytes per connection" << 0 << 1;
    QTest::addRow("requests in all") << "count in all" << 5 << 5;
    QTest::addRow("bytes in all") << "bytes in all" << 5 << 5;
}

void TestJsonMqCommunicator::floodingPeerIsBounded()
{
    // A peer sends faster than it is served, its handler held: what waits is bounded, the
    // rest is dropped with one warning, what got in is answered in order once the handler
    // goes on, and another client is answered meanwhile.
    QFETCH(QString, bound);
    QFETCH(int, room);
    QFETCH(int, kept);
    constexpr int sent = 20;
    const QByteArray routingId = "flood";
    const auto step = [](int i) { return request("PATCH", QStringLiteral("step/%1").arg(i, 2, 10, QChar(u'0'))); };
    const auto stepId = [](int i) { return QByteArray::number(i).rightJustified(2, '0'); };
    // Every step's frames as they reach the server: routing id, delimiter, header and body.
    const qint64 stepBytes = routingId.size() + MessageHeader(0x02, stepId(0)).toByteArray().size()
            + json(step(0)).size();
    JsonMqCommunicator::Settings settings;
    settings.requestThreads = 2;
    if (bound == "count per connection")
        settings.maxQueuedPerConnection = room;
    else if (bound == "bytes per connection")
        settings.maxQueuedBytesPerConnection = room * stepBytes;
    else if (bound == "count in all")
        settings.maxQueuedRequests = room;
    else
        settings.maxQueuedBytes = room * stepBytes;

    SlowHandler handler;
    ManualClock clock(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port, settings, nullptr, clock);
    const auto unblock = qScopeGuard([&handler] { handler.release.release(); });
    warnings.clear();
    Dealer flooder(m_context, port, routingId);
    Dealer other(m_context, port);
    flooder.sendJson(request("PATCH", "slow"), "s");
    QTRY_COMPARE(handler.entered.available(), 1);
    for (int i = 0; i < sent; ++i)
        flooder.sendJson(step(i), stepId(i));
    // Read after the steps, so its warning says that all of them were read.
    flooder.sendFrames({"no", "delimiter"});
    QTRY_COMPARE(warnings.filter("malformed").size(), 1);
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings.first().contains("too many requests waiting"), qPrintable(warnings.first()));

    other.sendJson(request("GET", "ping"), "o");
    QVERIFY(receiveSoon(other));

    handler.release.release();
    QList<QByteArray> answered;
    for (int i = 0; i <= kept; ++i) {
        const std::optional<QList<QByteArray>> reply = receiveSoon(flooder);
        QVERIFY(reply);
        answered.append(MessageHeader::fromByteArray(reply->at(1))->payload);
    }
    // The connection is served again once its queue has room.
    flooder.sendJson(request("PATCH", "last"), "last");
    const std::optional<QList<QByteArray>> last = receiveSoon(flooder);
    QVERIFY(last);
    answered.append(MessageHeader::fromByteArray(last->at(1))->payload);
    QList<QByteArray> expected{"s"};
    for (int i = 0; i < kept; ++i)
        expected.append(stepId(i));
    expected.append("last");
    QCOMPARE(answered, expected);
    QCOMPARE(warnings.size(), 2);
}

void TestJsonMqCommunicator::quickRequestsSkipTheBusyPool()
{
    // The only pool thread is held by a slow request; quick ones are answered all the same,
    // on the communicator's thread, and a small request the pool takes is read only once.
    HeldServer server(1, true);
    SlowHandler &handler = server.handler;
    const quint16 port = server.port;
    Dealer slow(m_context, port);
    Dealer quick(m_context, port);
    slow.sendJson(request("GET", "slow"), "s");
    QTest::qWait(50);
    for (int i = 0; i < 3; ++i) {
        quick.sendJson(request("GET", "ping"), QByteArray::number(i));
        const std::optional<QList<QByteArray>> reply = receiveSoon(quick);
        QVERIFY(reply);
        QCOMPARE(MessageHeader::fromByteArray(reply->at(1))->payload, QByteArray::number(i));
    }
    QCOMPARE(handler.quickThreads, QList<QThread *>(3, server.communicator.thread()));
    // Not quick: it waits for the pool, which gets it as the communicator read it.
    quick.sendJson(request("GET", "zones"), "z");
    QTest::qWait(50);
    QVERIFY(!quick.receive(0));
    QVERIFY(!slow.receive(0));
    handler.release.release();
    QVERIFY(receiveSoon(slow));
    QVERIFY(receiveSoon(quick));
    QCOMPARE(handler.lastMessage(), QVariant(request("GET", "zones")));
}

void TestJsonMqCommunicator::loginHoldsQuickReadsOnlyUntilItIsDone()
{
    // Once its login is answered, a connection's quick requests are answered on the
    // communicator's thread again, while another connection holds the only pool thread.
    HeldServer server(1, true);
    SlowHandler &handler = server.handler;
    Dealer client(m_context, server.port);
    Dealer other(m_context, server.port);
    client.sendJson(request("POST", "auth"), "a");
    QTRY_COMPARE_WITH_TIMEOUT(handler.entered.available(), 1, TarvikTest::DefaultWaitMs);
    handler.release.release();
    const std::optional<QList<QByteArray>> login = receiveSoon(client);
    QVERIFY(login);
    QCOMPARE(MessageHeader::fromByteArray(login->at(1))->payload, "a");
    other.sendJson(request("GET", "slow"), "s");
    QTRY_COMPARE_WITH_TIMEOUT(handler.entered.available(), 2, TarvikTest::DefaultWaitMs);
    client.sendJson(request("GET", "ping"), "p");
    const std::optional<QList<QByteArray>> ping = receiveSoon(client);
    QVERIFY2(ping, "the ping waited for the busy pool");
    QCOMPARE(MessageHeader::fromByteArray(ping->at(1))->payload, "p");
    QCOMPARE(handler.quickThreads, QList<QThread *>{server.communicator.thread()});
    QVERIFY(!other.receive(0));
    handler.release.release();
    QVERIFY(receiveSoon(other));
}

void TestJsonMqCommunicator::subscriberGetsLastMessage()
{
    RecordingHandler handler;
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port);
    communicator.publish("zones", QVariantMap{{"data", 1}});
    communicator.publish("zones", QVariantMap{{"data", 2}});

    zmq::socket_t subscriber(m_context, zmq::socket_type::sub);
    subscriber.set(zmq::sockopt::linger, 0);
    subscriber.set(zmq::sockopt::subscribe, "zones");
    subscriber.set(zmq::sockopt::subscribe, "never");
    subscriber.connect("tcp://127.0.0.1:" + std::to_string(port + 1));
    const QList<QByteArray> frames = receiveUpdate(subscriber);
    QCOMPARE(frames.size(), 4);
    QCOMPARE(frames[0], "zones");
    QCOMPARE(frames[1], QByteArray());
    QCOMPARE(frames[2], QByteArray("\x00\x06" "zones", 7));
    QCOMPARE(QJsonDocument::fromJson(qUncompress(frames[3])).toVariant().toMap().value("data"),
             QVariant(2));
    // Nothing was ever published on the other topic.
    QTest::qWait(50);
    zmq::message_t more;
    QVERIFY(!subscriber.recv(more, zmq::recv_flags::dontwait));
}

void TestJsonMqCommunicator::cachedTopicReplaysItsOwnMessage()
{
    RecordingHandler handler;
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port);
    communicator.addCachedTopic("faults");
    communicator.publishCached("faults", {"{\"full\":1}", "{\"full\":2}"});
    communicator.publish("faults", QVariantMap{{"changed", 1}});

    zmq::socket_t subscriber(m_context, zmq::socket_type::sub);
    subscriber.set(zmq::sockopt::linger, 0);
    subscriber.set(zmq::sockopt::subscribe, "faults");
    subscriber.connect("tcp://127.0.0.1:" + std::to_string(port + 1));
    const QList<QByteArray> frames = receiveUpdate(subscriber);
    QCOMPARE(frames.size(), 5);
    QCOMPARE(qUncompress(frames[3]), "{\"full\":1}");
    QCOMPARE(qUncompress(frames[4]), "{\"full\":2}");
}

void TestJsonMqCommunicator::documentsMadeOnlyForSubscribers()
{
    RecordingHandler handler;
    const quint16 port = freePortPair();
    JsonMqCommunicator communicator(&handler, port);
    communicator.addCachedTopic("faults");
    int made = 0;
    const auto document = [&made](int data) {
        return [&made, data] {
            ++made;
            return QVariant(QVariantMap{{"data", data}});
        };
    };
    int fullMade = 0;
    communicator.publishCachedLazily("faults", [&fullMade] {
        ++fullMade;
        return QList<QByteArray>{"{\"full\":1}"};
    });
    communicator.publishLazily("zones", document(1));
    communicator.publishLazily("zones", document(2));
    communicator.publishLazily("faults", document(3)); // a change nobody gets
    QCOMPARE(made, 0);
    QCOMPARE(fullMade, 0);

    // The first subscriber gets the last document, made then; the next one the same, kept.
    const auto subscribe = [this, port](const char *topic) {
        auto subscriber = std::make_unique<zmq::socket_t>(m_context, zmq::socket_type::sub);
        subscriber->set(zmq::sockopt::linger, 0);
        subscriber->set(zmq::sockopt::subscribe, topic);
        subscriber->connect("tcp://127.0.0.1:" + std::to_string(port + 1));
        return subscriber;
    };
    const auto data = [](const QList<QByteArray> &frames) {
        return frames.size() == 4
                ? QJsonDocument::fromJson(qUncompress(frames[3])).toVariant().toMap().value("data")
                : QVariant();
    };
    auto first = subscribe("zones");
    QCOMPARE(data(receiveUpdate(*first)), QVariant(2));
    QCOMPARE(made, 1);
    auto second = subscribe("zones");
    QCOMPARE(data(receiveUpdate(*second)), QVariant(2));
    // The replay goes to every subscriber of the topic.
    QCOMPARE(data(receiveUpdate(*first)), QVariant(2));
    QCOMPARE(made, 1);
    auto faults = subscribe("faults");
    const QList<QByteArray> full = receiveUpdate(*faults);
    QCOMPARE(full.size(), 4);
    QCOMPARE(qUncompress(full[3]), "{\"full\":1}");
    QCOMPARE(fullMade, 1);

    // With subscribers there, a document is made and sent at once.
    communicator.publishLazily("zones", document(4));
    QCOMPARE(made, 2);
    QCOMPARE(data(receiveUpdate(*first)), QVariant(4));
    QCOMPARE(data(receiveUpdate(*second)), QVariant(4));

    // Once the last subscriber of the topic has gone, nothing is made any more.
    first.reset();
    second.reset();
    QTRY_VERIFY([&] {
        const int before = made;
        communicator.publishLazily("zones", document(5));
        return made == before;
    }());
}

TARVIK_TEST_MAIN(TestJsonMqCommunicator)
#include "tst_jsonmqcommunicator.moc"
