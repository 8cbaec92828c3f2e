// The JSON API of a running server instance, from the outside: a real DEALER client on the
// loopback interface against the instance's ROUTER endpoint.
#include "apiserverthread.h"
#include "state/authcontroller.h"
#include "apitestsupport.h"
#include "tarviktest.h"

#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

using namespace ApiTest;

namespace {

// Counts the warnings of the whole process (the server's pool threads included) whose text
// holds one of the markers, while it lives.
class WarningCounter
{
public:
    // The handler that Qt takes is a plain function pointer with no object behind it, so the state
    // is static and two counters must not live at the same time: the second would reset the count
    // and markers of the first. Markers and count are set before the handler goes in, because pool
    // threads may log from that moment on.
    explicit WarningCounter(QStringList markers)
    {
        s_markers = std::move(markers);
        s_count.storeRelaxed(0);
        s_previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    // Puts back the handler that was in place before, so a counter belongs in a local scope that
    // ends with the test.
    ~WarningCounter() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count.loadAcquire(); }

private:
    // Runs on whichever thread logs, hence the atomic count. A warning that matches is swallowed,
    // and the return makes a text holding two markers count once. Other messages go on to the
    // previous handler, so they still show up in the test output.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg) {
            for (const QString &marker : std::as_const(s_markers)) {
                if (text.contains(marker)) {
                    s_count.fetchAndAddOrdered(1);
                    return;
                }
            }
        }
        s_previous(type, context, text);
    }

    static inline QStringList s_markers;
    static inline QAtomicInt s_count;
    static inline QtMessageHandler s_previous = nullptr;
};

// Has to match the admin account of the instance that ServerThread starts; the refused logins send
// "wrong" instead.
const QString adminPassword = QStringLiteral("rpjda");

// The most virtual memory the process has had mapped so far.
qint64 peakVirtualBytes()
{
    // This exists on Linux; where it can't be opened the result is -1, which the caller has to
    // rule out before it subtracts two readings.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The value is given in kB after a label of seven characters: "VmPeak:   123456 kB"
        // becomes "123456 kB", then "123456", and 123456 * 1024 = 126418944 bytes.
        if (line.startsWith("VmPeak:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// The tests share one server, started in initTestCase, and open their own Dealer connections to
// it. Sessions belong to connections, so a login in one test does not carry over to the next. Qt
// Test runs the slots in the order declared here and feeds each one from its _data twin where
// there is one.
class TestJsonApiServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loginGetsItsSession();
    void requestsBeforeLoginNeedIt();
    void refusedLoginInTheLoginsLocale_data();
    void refusedLoginInTheLoginsLocale();
    void unknownResourceInSessionLocale();
    void tooOldClientRefused();
    void compressedAndPlainRequestsAgree();
    void malformedRequestsGetNoReply_data();
    void malformedRequestsGetNoReply();
    void forgedUncompressedSizeDropped();
    void repliesWithoutPayload_data();
    void repliesWithoutPayload();
    void invalidJsonGetsParsingError();
    void copiedRoutingIdStartsUnauthenticated();
    void sessionEndsWithItsConnection();
    void hostileMessagesCannotFloodTheLog();
    void connectionsLoggingInAtOnceKeepTheirSessions();
    void serverWhosePortIsTakenListensOnAnother_data();
    void serverWhosePortIsTakenListensOnAnother();

private:
    // The checks inside return from login() alone, not from the test calling it. A test that must
    // not go on after a failed login has to ask QTest::currentTestFailed().
    void login(Dealer &dealer, const QString &locale = "en_GB");

    // Declared before the server, so that it is destroyed after it and the folder outlives the
    // instance working in it.
    QTemporaryDir m_folder;
    quint16 m_port = 0;
    std::unique_ptr<ServerThread> m_server;
    // Comes from m_server->begin() and is not deleted here; use it only while m_server runs.
    BackendManager *m_root = nullptr;
    // Destroying a ZeroMQ context waits until its sockets are closed. The tests keep their sockets
    // in local variables, so none is left open by then.
    zmq::context_t m_context;
};

// A failed check here makes Qt Test skip the test functions, so they can rely on m_root and m_port
// being set.
void TestJsonApiServer::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_server = std::make_unique<ServerThread>(m_folder.path());
    m_root = m_server->begin();
    QVERIFY(m_root);
    // Asked for after begin(), as the server may end up on another port than the one it tried
    // first.
    m_port = m_server->port();
}

// The fixture's own rule: a test beside this one may bind the pair first.
void TestJsonApiServer::serverWhosePortIsTakenListensOnAnother_data()
{
    // Offset of the occupied port within the pair: 0 for the first port, 1 for the one after it.
    QTest::addColumn<int>("taken");
    QTest::addRow("request port") << 0;
    QTest::addRow("update port") << 1;
}

void TestJsonApiServer::serverWhosePortIsTakenListensOnAnother()
{
    QFETCH(int, taken);
    const quint16 first = freePortPair();
    zmq::socket_t occupant(m_context, zmq::socket_type::router);
    // Closing the socket then drops unsent messages instead of holding up the context.
    occupant.set(zmq::sockopt::linger, 0);
    occupant.bind("tcp://127.0.0.1:" + std::to_string(first + taken));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Told to start at a pair of which one port is occupied. With first = 40000 and taken = 1,
    // port 40001 is in use and 40000 itself is free, yet the server has to leave 40000 too, since
    // it needs both.
    ServerThread server(folder.path(), {}, first);
    QVERIFY(server.begin());
    QVERIFY(server.port() != first);
    Dealer dealer(m_context, server.port());
    // A login shows that the reported port really is served by this instance, not merely different
    // from the first.
    login(dealer);
}

void TestJsonApiServer::cleanupTestCase()
{
    // Stops the server here rather than in the destructor, where m_context would go before it.
    m_server.reset();
}

void TestJsonApiServer::login(Dealer &dealer, const QString &locale)
{
    const std::optional<QVariantMap> reply = dealer.call(loginRequest("admin", adminPassword, locale));
    QVERIFY(reply);
    QCOMPARE(errorCode(*reply), QString());
}

void TestJsonApiServer::loginGetsItsSession()
{
    // A fixed routing id makes the session id predictable: it is the hex form of the id, here
    // 6c6f67696e2d636c69656e74.
    Dealer dealer(m_context, m_port, "login-client");
    dealer.send(0x02, "auth:1", json(loginRequest("admin", adminPassword, "en_GB")));
    const std::optional<Dealer::JsonReply> reply = dealer.receiveJson();
    QVERIFY(reply);
    // The header is a zero byte, a flags byte and the payload of the request, sent back unchanged.
    // Flags 0x06 combine JSON (0x02) and compressed (0x04). The length 8 is given because the text
    // starts with a zero byte, and the literal is split because "\x06a" would be read as one hex
    // escape.
    QCOMPARE(reply->header.toByteArray(), QByteArray("\x00\x06" "auth:1", 8));
    const QVariantMap entity = dataEntity(reply->document);
    QCOMPARE(entity.value("type").toString(), "auth");
    QCOMPARE(entity.value("id").toString(), QString::fromLatin1(QByteArray("login-client").toHex()));
    QCOMPARE(entity.value("attributes").toMap().value("group").toString(), "admin");
    QCOMPARE(reply->document.value("errors").toList().size(), 0);

    // A connection without a session gets auth_needed for a ping, so this answer proves that the
    // login took effect.
    const std::optional<QVariantMap> ping = dealer.call(request("GET", "ping"));
    QVERIFY(ping);
    QCOMPARE(dataEntity(*ping).value("type").toString(), "ping");
}

void TestJsonApiServer::requestsBeforeLoginNeedIt()
{
    Dealer dealer(m_context, m_port);
    const std::optional<QVariantMap> reply = dealer.call(request("GET", "zones"));
    QVERIFY(reply);
    QCOMPARE(errorCode(*reply), "auth_needed");
    // Without a session there is no locale to go by, and the title comes in Russian.
    QCOMPARE(errorTitle(*reply), QStringLiteral("Пользователь не авторизован"));
    QVERIFY(reply->value("data").isNull());

    const std::optional<QVariantMap> wrong = dealer.call(loginRequest("admin", "wrong", "en_GB"));
    QVERIFY(wrong);
    QCOMPARE(errorCode(*wrong), "auth_error");
    // A refused login must not leave a session behind.
    const std::optional<QVariantMap> still = dealer.call(request("GET", "ping"));
    QVERIFY(still);
    QCOMPARE(errorCode(*still), "auth_needed");
}

void TestJsonApiServer::refusedLoginInTheLoginsLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("loginBefore");
    // A null loginBefore means that no login comes first.
    QTest::addColumn<QString>("title");
    // A connection's first login has no session yet: the locale it sends is the only one.
    QTest::addRow("English, first login") << "en_GB" << QString() << "Incorrect login/password";
    QTest::addRow("Russian, first login") << "ru_RU" << QString()
                                          << QStringLiteral("Неверный логин/пароль");
    QTest::addRow("no locale") << QString() << QString()
                               << QStringLiteral("Неверный логин/пароль");
    // The login speaks for itself, whatever the session it would replace speaks.
    QTest::addRow("English after a Russian session") << "en_GB" << "ru_RU"
                                                     << "Incorrect login/password";
    QTest::addRow("Russian after an English session") << "ru_RU" << "en_GB"
                                                       << QStringLiteral("Неверный логин/пароль");
}

void TestJsonApiServer::refusedLoginInTheLoginsLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, loginBefore);
    QFETCH(QString, title);
    Dealer dealer(m_context, m_port);
    if (!loginBefore.isNull()) {
        login(dealer, loginBefore);
        // login() reports its failure but can't end this function, so that is done here.
        if (QTest::currentTestFailed())
            return;
    }
    const std::optional<QVariantMap> reply = dealer.call(loginRequest("admin", "wrong", locale));
    QVERIFY(reply);
    QCOMPARE(errorCode(*reply), "auth_error");
    QCOMPARE(errorTitle(*reply), title);
    QVERIFY(reply->value("data").isNull());
}

void TestJsonApiServer::unknownResourceInSessionLocale()
{
    Dealer dealer(m_context, m_port);
    login(dealer, "en_GB");
    // The request names no locale, so the English title can only come from the login before it.
    const std::optional<QVariantMap> reply = dealer.call(request("GET", "nope"));
    QVERIFY(reply);
    QCOMPARE(errorCode(*reply), "unknown_command");
    QCOMPARE(errorTitle(*reply), "Unknown command");
    QCOMPARE(reply->value("errors").toList().value(0).toMap().value("detail").toString(),
             "The server does not support the command 'nope', your client is probably newer "
             "than the server");
}

void TestJsonApiServer::tooOldClientRefused()
{
    Dealer dealer(m_context, m_port);
    // Needed to get as far as the version check: without a session the answer would be
    // auth_needed.
    login(dealer, "en_GB");
    const std::optional<QVariantMap> reply
            = dealer.call(request("GET", "view_3d_items", {}, "4.9.0"));
    QVERIFY(reply);
    QCOMPARE(errorCode(*reply), "client_version_too_old_error");
    QCOMPARE(errorTitle(*reply),
             "Can not execute action 'view_3d_items', the client program is too old. The client "
             "version is '4.9.0', at least '5.1.0' is needed");
}

void TestJsonApiServer::compressedAndPlainRequestsAgree()
{
    Dealer dealer(m_context, m_port);
    // Sent without a login, so both get auth_needed even though the resource is unknown: the
    // session is checked before the command.
    dealer.sendJson(request("GET", "nope"), "plain", false);
    const std::optional<Dealer::JsonReply> plain = dealer.receiveJson();
    dealer.sendJson(request("GET", "nope"), "packed", true);
    const std::optional<Dealer::JsonReply> packed = dealer.receiveJson();
    QVERIFY(plain && packed);
    QCOMPARE(plain->header.payload, "plain");
    QCOMPARE(packed->header.payload, "packed");
    // The reply is compressed even though this request was not.
    QCOMPARE(plain->header.flags, 0x06);
    QCOMPARE(plain->document, packed->document);
    QCOMPARE(errorCode(plain->document), "auth_needed");
}

void TestJsonApiServer::malformedRequestsGetNoReply_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    // The first frame has to be empty; here it is "x".
    QTest::addRow("no delimiter") << QList<QByteArray>{"x", "y", "z"};
    QTest::addRow("header without body") << QList<QByteArray>{"", QByteArray("\x00\x02", 2)};
    // A header needs two bytes, the zero and the flags, before its optional payload.
    QTest::addRow("one-byte header")
            << QList<QByteArray>{"", QByteArray("\x00", 1), json(request("GET", "ping"))};
    // A compressed body starts with its uncompressed size in four bytes, and two bytes can't hold
    // that.
    QTest::addRow("compressed body without size")
            << QList<QByteArray>{"", QByteArray("\x00\x06" "r", 3), QByteArray("\x00\x01", 2)};
}

void TestJsonApiServer::malformedRequestsGetNoReply()
{
    QFETCH(QList<QByteArray>, frames);
    Dealer dealer(m_context, m_port);
    dealer.sendFrames(frames);
    // The next request of the same client is answered, and it is the first reply it gets.
    dealer.send(0x02, "after", json(request("GET", "ping")));
    const std::optional<Dealer::JsonReply> reply = dealer.receiveJson();
    QVERIFY(reply);
    QCOMPARE(reply->header.payload, "after");
}

void TestJsonApiServer::forgedUncompressedSizeDropped()
{
    const QByteArray document = json(request("GET", "ping"));
    QByteArray forged = qCompress(document);
    // qCompress puts the uncompressed size in front as four big-endian bytes. Only these are
    // overwritten, so the compressed data behind them is still intact.
    qToBigEndian<quint32>(0x80000000u, forged.data()); // claims 2 GiB
    // The peak does not fall again, so even memory that was mapped briefly and released shows up
    // in the difference.
    const qint64 peakBefore = peakVirtualBytes();

    Dealer dealer(m_context, m_port);
    dealer.send(0x06, "forged", forged);
    dealer.send(0x06, "honest", qCompress(document));
    const std::optional<Dealer::JsonReply> reply = dealer.receiveJson();
    QVERIFY(reply);
    QCOMPARE(reply->header.payload, "honest");
    QVERIFY(!dealer.receive(200));
    // Had the server made room for what the body claims, the process would have mapped it.
    QVERIFY(peakBefore > 0);
    // The limit of 1 GiB is half of the forged claim, which leaves room for ordinary growth such
    // as thread stacks.
    QCOMPARE_LT(peakVirtualBytes() - peakBefore, qint64(1) << 30);
}

void TestJsonApiServer::repliesWithoutPayload_data()
{
    QTest::addColumn<quint8>("flags");
    QTest::addColumn<QByteArray>("body");
    QTest::addRow("neither JSON nor key/value") << quint8(0x00) << json(request("GET", "ping"));
    QByteArray noTopic;
    // A pair is a four-byte little-endian length and the name, then the same for the value: 4 + 4
    // + 4 + 1 = 13 bytes for name = x. The explicit length keeps the zero bytes from ending the
    // text early.
    noTopic.append(QByteArray("\x04\x00\x00\x00" "name" "\x01\x00\x00\x00" "x", 13));
    QTest::addRow("key/value without topic") << quint8(0x01) << noTopic;
}

void TestJsonApiServer::repliesWithoutPayload()
{
    QFETCH(quint8, flags);
    QFETCH(QByteArray, body);
    Dealer dealer(m_context, m_port);
    dealer.send(flags, "r", body);
    const std::optional<QList<QByteArray>> reply = dealer.receive();
    QVERIFY(reply);
    // The reply is the empty delimiter frame alone, with no header, so not even "r" comes back.
    QCOMPARE(*reply, QList<QByteArray>{QByteArray()});
}

void TestJsonApiServer::invalidJsonGetsParsingError()
{
    Dealer dealer(m_context, m_port);
    QByteArray truncated = json(request("GET", "ping"));
    // Cuts off the end of the document, so the object is never closed. The error comes back
    // without a login, which means parsing precedes the session check.
    truncated.chop(3);
    dealer.send(0x02, "broken", truncated);
    const std::optional<Dealer::JsonReply> reply = dealer.receiveJson();
    QVERIFY(reply);
    QCOMPARE(reply->header.flags, 0x06);
    QCOMPARE(reply->header.payload, "broken");
    QCOMPARE(errorCode(reply->document), "parsing_error");
    QVERIFY(!errorTitle(reply->document).isEmpty());
}

void TestJsonApiServer::copiedRoutingIdStartsUnauthenticated()
{
    const QByteArray identity = "operator-console";
    {
        // The inner scope closes this connection before the copy tries to connect.
        Dealer first(m_context, m_port, identity);
        login(first);
        const std::optional<QVariantMap> ping = first.call(request("GET", "ping"));
        QVERIFY(ping);
        QCOMPARE(errorCode(*ping), QString());
    }
    // Until the server has seen the first connection go, ZeroMQ ignores a second one under
    // the same identity; the copying client connects anew until it is heard.
    std::optional<QVariantMap> reply;
    for (int attempt = 0; attempt < 40 && !reply; ++attempt) {
        // A new connection for each try, because one that the server has ignored stays ignored.
        Dealer second(m_context, m_port, identity);
        second.sendJson(request("GET", "zones"), QByteArray::number(attempt));
        if (const std::optional<Dealer::JsonReply> answer = second.receiveJson(250))
            reply = answer->document;
    }
    QVERIFY(reply);
    // The first connection was logged in under this identity; the error shows that its session did
    // not pass to the second.
    QCOMPARE(errorCode(*reply), "auth_needed");
}

void TestJsonApiServer::sessionEndsWithItsConnection()
{
    const qsizetype before = m_root->auth().sessionCount();
    {
        Dealer dealer(m_context, m_port, "short-lived");
        login(dealer);
        QCOMPARE(m_root->auth().sessionCount(), before + 1);
    }
    // The server notices the closed connection on its own threads some time later, so the count is
    // polled rather than read once.
    QTRY_COMPARE(m_root->auth().sessionCount(), before);
}

// Many connections open and log in at once, as clients do after a server restart; each
// then sends requests one after another. A connection whose login succeeded keeps its
// session: the server's view of which connection sent what never lags behind its requests.
void TestJsonApiServer::connectionsLoggingInAtOnceKeepTheirSessions()
{
    constexpr int rounds = 3;
    constexpr int connections = 16;
    constexpr int requests = 8;
    for (int round = 0; round < rounds; ++round) {
        // The connections of a round close at its end, so those of the next round open while the
        // server is still seeing the old ones go.
        std::vector<std::unique_ptr<Dealer>> dealers;
        for (int i = 0; i < connections; ++i) {
            dealers.push_back(std::make_unique<Dealer>(m_context, m_port));
            // The logins go out before any reply is read, so that the server has to deal with them
            // together.
            dealers.back()->sendJson(loginRequest("admin", adminPassword, "en_GB"), "login");
        }
        for (const auto &dealer : dealers) {
            const std::optional<Dealer::JsonReply> reply = dealer->receiveJson(30000);
            QVERIFY(reply);
            QCOMPARE(errorCode(reply->document), QString());
        }
        for (int step = 0; step < requests; ++step) {
            const QByteArray id = "ping-" + QByteArray::number(step);
            // One ping per connection is under way at a time; the next step starts after the whole
            // group has been answered.
            for (const auto &dealer : dealers)
                dealer->sendJson(request("GET", "ping"), id);
            for (size_t i = 0; i < dealers.size(); ++i) {
                const std::optional<Dealer::JsonReply> reply = dealers[i]->receiveJson(30000);
                QVERIFY(reply);
                // The payload ties the reply to this step; a lost or repeated reply would show up
                // as another number.
                QCOMPARE(reply->header.payload, id);
                QVERIFY2(errorCode(reply->document).isEmpty(),
                         qPrintable(QStringLiteral("round %1, connection %2: %3")
                                            .arg(round)
                                            .arg(i)
                                            .arg(errorCode(reply->document))));
            }
        }
    }
}

// Key/value bodies that end before the lengths they state, as a hostile client sends them by
// the thousand: each is still answered, and the log gets one line for the peer rather than
// one per message.
void TestJsonApiServer::hostileMessagesCannotFloodTheLog()
{
    constexpr int messages = 300;
    // Installed before the first message is sent. Both markers add to one count, so it does not
    // matter which of the two texts the server logs.
    WarningCounter warnings({"Byte consumer", "cut short"});
    Dealer dealer(m_context, m_port);
    // States a length of 5 (little-endian) but brings just the two bytes "ab".
    const QByteArray truncated = QByteArray::fromHex("05000000") + "ab";
    for (int i = 0; i < messages; ++i)
        dealer.send(0x01, QByteArray::number(i), truncated);
    // Waiting for all 300 replies makes sure the server has handled the messages before the count
    // is read.
    for (int i = 0; i < messages; ++i)
        QVERIFY(dealer.receive(30000));
    // Exactly one: 0 would mean that the peer leaves no trace in the log, 300 that each message
    // writes its own line.
    QCOMPARE(warnings.count(), 1);
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
TARVIK_TEST_MAIN(TestJsonApiServer)
#include "tst_jsonapiserver.moc"
