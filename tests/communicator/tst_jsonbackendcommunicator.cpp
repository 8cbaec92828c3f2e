// The JSON communicator against a scripted server on loopback: request documents as they
// reach the wire, the login with its version check, the one error check of replies and
// publications, the change report, topic decoding, the downloads' bounded retries and the
// statistics query's failures.
#include "communicator/jsonbackendcommunicator.h"

#include "apiserverpeer.h"
#include "peerrequests.h"
#include "conversion/jsonapizone.h"
#include "manualclock.h"
#include "messagecapture.h"
#include "model/keyvaluemessage.h"

#include "tarviktest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtEndian>

#include <memory>

using namespace std::chrono_literals;
using Request = ApiServerPeer::Request;

namespace {

// Each test's ManualClock starts at this fixed UTC moment, so no expectation depends on the
// machine's date or time zone. statisticsFailures also uses it as the end of its one-day range.
const QDateTime clockStart(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// The protected steps a test drives by hand.
class OpenCommunicator final : public JsonBackendCommunicator
{
public:
    using JsonBackendCommunicator::JsonBackendCommunicator;
    using AbstractBackendCommunicator::expireRequests;
    using AbstractBackendCommunicator::pendingRequestCount;
    using AbstractBackendCommunicator::reconnectWaitMs;
    using JsonBackendCommunicator::sendKeyValue;
    using JsonBackendCommunicator::sendRequest;
};

// Builds the login answer with the one "auth" entity and its group attribute. A null version
// leaves the "server_version" key out of the document altogether, which is how a server that names
// no version is played.
QByteArray loginReply(const QString &version, const QString &group = QStringLiteral("admin"))
{
    // "data" is a single object here, whereas listReply sends an array.
    QVariantMap document{{"data", QVariantMap{{"type", "auth"},
                                              {"id", "01"},
                                              {"attributes", QVariantMap{{"group", group}}}}}};
    if (!version.isNull())
        document.insert("server_version", version);
    return QJsonDocument::fromVariant(document).toJson(QJsonDocument::Compact);
}

// One error object per code, each with the title "<code> title" and the detail "why".
// replyErrorsReportedOnce relies on these texts to tell which JSON field ends up in which member
// of the client's error.
QByteArray errorReply(const QStringList &codes)
{
    QVariantList errors;
    for (const QString &code : codes)
        errors.append(QVariantMap{{"code", code}, {"title", code + " title"}, {"detail", "why"}});
    return QJsonDocument::fromVariant(QVariantMap{{"errors", errors}, {"server_version", "5.8.0"}})
            .toJson(QJsonDocument::Compact);
}

// With an empty list this is a plain success that carries no entity. The tests use it to answer a
// request when only the fact of success matters. The version goes into the document too, so a
// publication built here can change the communicator's server version.
QByteArray listReply(const QVariantList &entities, const QString &version = "5.8.0")
{
    return QJsonDocument::fromVariant(QVariantMap{{"data", entities}, {"server_version", version}})
            .toJson(QJsonDocument::Compact);
}

// Goes through the same JsonAPI::Zone::toVariant that the tested program provides, so the document
// holds real attribute names. The uid is new on each call and the tests compare names only.
QVariant zoneEntity(const QString &name)
{
    Model::Zone zone;
    zone.uid = QUuid::createUuid();
    zone.name = name;
    return JsonAPI::Zone::toVariant(zone);
}

} // namespace

// Each test plays both ends: it calls the communicator, waits until the peer has seen the
// resulting request, scripts the answer and checks the signals or callbacks that follow. Requests
// are known by "topic:number", and the numbers restart with each login: auth is 1, system_time is
// 2, and a test's first own request is therefore 3. Time-outs and reconnect waits run on m_clock,
// which the tests advance by hand, while the QTRY macros wait in real time for the loopback
// traffic. init() and cleanup() give each test its own clock, peer and communicator.
class TestJsonBackendCommunicator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serverVersionDecidesTheLogin_data();
    void serverVersionDecidesTheLogin();
    void loginPasswordReachesNoLog();
    void refusedLoginDisconnects();
    void requestDocuments_data();
    void requestDocuments();
    void keyValueUploads();
    void changeOffTheListIsLogged_data();
    void changeOffTheListIsLogged();
    void replyErrorsReportedOnce();
    void authNeededReconnectsAfterTheMessage();
    void authNeededAfterEachLoginBacksOff();
    void publishedAuthErrorDisconnects();
    void changeReportUids();
    void topicsFollowTheLocale();
    void publicationsDecoded();
    void statisticsFailures_data();
    void statisticsFailures();
    void statisticsWithoutData();
    void downloadsRetryTwiceOnTimeOut_data();
    void downloadsRetryTwiceOnTimeOut();
    void zoneImageWithoutFormat();
    void meshInflatedFromTheCompressingVersion_data();
    void meshInflatedFromTheCompressingVersion();
    void meshInflatedWithinTheCap_data();
    void meshInflatedWithinTheCap();

private:
    void make(bool ignoreCompat = false);
    void login(const QString &version = "5.8.0");
    // Failures are recorded inside the helper and do not leave the calling test. A caller that
    // would go on with a request that never came tests frames.isEmpty() or
    // QTest::currentTestFailed().
    Request waitFor(const QByteArray &id);
    // Starts the clock of the pending requests, then lets `ms` pass and expires them.
    void letTimePass(std::chrono::milliseconds ms);

    // The communicator works on this very clock object, so the clock is declared first and
    // destroyed last.
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ApiServerPeer> m_peer;
    std::unique_ptr<OpenCommunicator> m_comm;
    // Position in the peer's list of requests from which a test looks for new ones. It lets a
    // second "auth:1" be told from the first after a reconnect.
    qsizetype m_seenRequests = 0;
};

// Qt Test runs this before each test function and each data row. The communicator is left unmade,
// so that a test can choose the flag for make() or let login() make it.
void TestJsonBackendCommunicator::init()
{
    m_clock = std::make_unique<ManualClock>(clockStart);
    m_clock->release();
    m_peer = std::make_unique<ApiServerPeer>();
    QVERIFY(m_peer->start());
    // The new peer's list of requests starts empty, and the test object is shared by all tests, so
    // the position has to go back with it.
    m_seenRequests = 0;
}

// Runs after a failed test too. The communicator goes first because it is connected to the peer
// and uses the clock. The null m_comm is also what tells the next login() to make a new one.
void TestJsonBackendCommunicator::cleanup()
{
    m_comm.reset();
    m_peer.reset();
    m_clock.reset();
}

// With ignoreCompat the communicator accepts server versions it would otherwise refuse. The clock
// is passed as an object the test keeps hold of, so advancing m_clock later moves the
// communicator's time.
void TestJsonBackendCommunicator::make(bool ignoreCompat)
{
    m_comm = std::make_unique<OpenCommunicator>(nullptr, ignoreCompat, *m_clock);
}

Request TestJsonBackendCommunicator::waitFor(const QByteArray &id)
{
    return waitForRequest(*m_peer, m_seenRequests, id);
}

// Brings the communicator to Connected with the system_time:2 request still unanswered, so one
// request is pending when a test starts its own work. A communicator the test has already made is
// kept, otherwise one with the compatibility check on is made.
void TestJsonBackendCommunicator::login(const QString &version)
{
    if (!m_comm)
        make();
    QVERIFY(m_comm->init(m_peer->address(), "admin", "rpjda"));
    // The peer answers whatever the password was. The outcome of a login is decided by the
    // scripted reply alone.
    m_peer->reply(waitFor("auth:1"), loginReply(version));
    QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));
    // The subscription is in place once the peer has seen every topic.
    QTRY_COMPARE(m_peer->subscriptions.size(), m_comm->subscriptionTopics().size());
}

// The order matters: a request's time starts to count at the first expireRequests() that sees it.
// Without that call the one after the advance would only start the count and nothing would expire.
// The tests pass exactly the time-out, so a request must expire on reaching its limit, not only
// beyond it.
void TestJsonBackendCommunicator::letTimePass(std::chrono::milliseconds ms)
{
    m_comm->expireRequests();
    m_clock->advance(ms);
    m_comm->expireRequests();
}

// The rows cover both sides of the lower bound 5.0.0, a newer major version, and replies whose
// version is unusable. The last column tells whether the refusal's text must quote the server's
// version in brackets.
void TestJsonBackendCommunicator::serverVersionDecidesTheLogin_data()
{
    QTest::addColumn<QString>("version"); // null: the reply names none
    QTest::addColumn<bool>("ignoreCompat");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("detailNamesVersion");

    QTest::addRow("5.0.0") << "5.0.0" << false << true << false;
    QTest::addRow("5.7.2") << "5.7.2" << false << true << false;
    QTest::addRow("5.8.0, this client") << "5.8.0" << false << true << false;
    QTest::addRow("6.1.0") << "6.1.0" << false << true << false;
    QTest::addRow("4.10.0") << "4.10.0" << false << false << true;
    // QVersionNumber orders 5.0 below 5.0.0, since equal leading segments leave the shorter number
    // the smaller one. A server that shortens its version this way is refused.
    QTest::addRow("5.0, below 5.0.0") << "5.0" << false << false << true;
    // Refused like 4.10.0, but a first segment of 0 counts as no usable version, so the text must
    // not contain "(0.9)".
    QTest::addRow("0.9, first segment 0") << "0.9" << false << false << false;
    QTest::addRow("no version") << QString() << false << false << false;
    QTest::addRow("4.10.0, ignoring") << "4.10.0" << true << true << false;
    // 0.0.0 has three segments and is not a null version, so ignoring compatibility accepts it.
    // The next row shows the limit of the flag: a reply that names no version is refused even
    // then.
    QTest::addRow("0.0.0, ignoring") << "0.0.0" << true << true << false;
    QTest::addRow("no version, ignoring") << QString() << true << false << false;
}

void TestJsonBackendCommunicator::serverVersionDecidesTheLogin()
{
    QFETCH(QString, version);
    QFETCH(bool, ignoreCompat);
    QFETCH(bool, accepted);
    QFETCH(bool, detailNamesVersion);

    make(ignoreCompat);
    // The same column drives the direct question and the full login below, so the two cannot drift
    // apart.
    QCOMPARE(m_comm->isCompatible(QVersionNumber::fromString(version)), accepted);
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    // Both spies exist before init() so that the change to Connecting is counted as well.
    QSignalSpy status(m_comm.get(), &AbstractBackendCommunicator::statusChanged);
    QVERIFY(m_comm->init(m_peer->address(), "admin", "rpjda"));
    m_peer->reply(waitFor("auth:1"), loginReply(version));

    if (accepted) {
        QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));
        QCOMPARE(m_comm->userGroup(), QStringLiteral("admin"));
        // The login's version holds before any publication.
        QCOMPARE(m_comm->serverVersion(), QVersionNumber::fromString(version));
        QCOMPARE(errors.size(), 0);
        // The server time follows the accepted login; the ping waits while it is pending.
        QVERIFY(!waitFor("system_time:2").frames.isEmpty());
        // Gives a ping sent too early 20 ms to show up. The one pending request is the unanswered
        // system_time:2, and a ping would make it two.
        QTest::qWait(20);
        QCOMPARE(m_comm->pendingRequestCount(), 1);
        return;
    }
    QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Disconnected));
    QCOMPARE(errors.size(), 1);
    const auto list = errors.first().first().value<std::vector<Model::Result::Error>>();
    QCOMPARE(list.size(), 1u);
    QCOMPARE(list.front().code, QStringLiteral("incompatible_server_version"));
    // The explanation for the user travels in the error's uid member, as the server's "detail"
    // does in replyErrorsReportedOnce. It names the client's own version, 5.8.0, in each refusal.
    QVERIFY(list.front().uid.contains(QStringLiteral("5.8.0")));
    // For 4.10.0 the text must contain "(4.10.0)". For the null version the searched text is "()",
    // so empty brackets would fail the row.
    QCOMPARE(list.front().uid.contains(u'(' + version + u')'), detailNamesVersion);
    // Connecting, then Disconnected: never Connected.
    QCOMPARE(status.size(), 2);
    QVERIFY(m_comm->userGroup().isEmpty());
}

// The password is an unusual text, so that finding it in a message can only mean it was logged.
// The category's debug output is switched on first, because that is where the traffic would be
// written.
void TestJsonBackendCommunicator::loginPasswordReachesNoLog()
{
    QLoggingCategory::setFilterRules(QStringLiteral("zmqAComm.debug=true"));
    {
        MessageCapture capture;
        make();
        QVERIFY(m_comm->init(m_peer->address(), "admin", "pa55-word-x"));
        m_peer->reply(waitFor("auth:1"), loginReply("5.8.0"));
        QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));
        // The communicator is destroyed while the capture still runs, so the messages of its
        // shutdown are searched as well.
        m_comm.reset();
        // Without at least one captured message the loop below would pass without having looked at
        // anything.
        QVERIFY(!MessageCapture::messages().isEmpty());
        for (const QString &message : MessageCapture::messages())
            QVERIFY2(!message.contains(QStringLiteral("pa55-word-x")), qPrintable(message));
    }
    // Filter rules hold for the whole process, so the debug output is turned off again for the
    // tests that follow.
    QLoggingCategory::setFilterRules(QStringLiteral("zmqAComm.debug=false"));
}

// Two logins on one communicator: the first is answered with an error, the second with a success
// that contains nothing. A new init() after the refusal starts again at auth:1.
void TestJsonBackendCommunicator::refusedLoginDisconnects()
{
    make();
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    QVERIFY(m_comm->init(m_peer->address(), "admin", "wrong"));
    m_peer->reply(waitFor("auth:1"), errorReply({"auth_error"}));
    QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Disconnected));
    QCOMPARE(errors.size(), 1);

    // A login reply without an entity leaves the connection waiting.
    QVERIFY(m_comm->init(m_peer->address(), "admin", "rpjda"));
    m_peer->reply(waitFor("auth:1"), listReply({}));
    // Waiting for the count to reach 0 proves the reply has been handled. Checking the status
    // right away would pass even if the reply were still on its way.
    QTRY_COMPARE(m_comm->pendingRequestCount(), 0);
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));
}

// Each row holds one call and the document it must produce. The lambdas are wrapped in
// std::function because Qt Test compares the type of each value with its column's, and a bare
// lambda has a type of its own.
void TestJsonBackendCommunicator::requestDocuments_data()
{
    QTest::addColumn<std::function<void(JsonBackendCommunicator &)>>("operation");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("entities");

    Model::Zone zone;
    zone.uid = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
    const QUuid item = QUuid::fromString(QStringLiteral("{aaaaaaaa-2222-3333-4444-555555555555}"));

    // The second zone is default-constructed: it is still sent as an entity, so two are expected.
    QTest::addRow("addZones") << std::function([zone](JsonBackendCommunicator &c) {
        c.addZones({zone, Model::Zone()});
    }) << "zones" << "POST" << "zones" << 2;
    // An empty list is not dropped by the client. The request goes out with no entities.
    QTest::addRow("removeZones, empty list") << std::function([](JsonBackendCommunicator &c) {
        c.removeZones({});
    }) << "zones" << "DELETE" << "zones" << 0;
    // A uid keeps its braces in the link, while the hash in the next row is written as lower-case
    // hexadecimal: the bytes AB 01 become "ab01".
    QTest::addRow("getImage, braced uid") << std::function([item](JsonBackendCommunicator &c) {
        c.getImage(item);
    }) << "image_items" << "GET" << "image_items/{aaaaaaaa-2222-3333-4444-555555555555}" << 0;
    QTest::addRow("getZoneImage, hexadecimal hash")
            << std::function([](JsonBackendCommunicator &c) { c.getZoneImage("\xab\x01"); })
            << "zone_image" << "GET" << "zone_image/ab01" << 0;
    // An item without an id keeps the slash after the resource, "view_3d_items/". A backup asked
    // for without an id, in the next row, has no slash at all.
    QTest::addRow("changeView3DItem, empty id") << std::function([](JsonBackendCommunicator &c) {
        c.changeView3DItem(Model::View3DItem());
    }) << "view_3d_items" << "POST" << "view_3d_items/" << 1;
    QTest::addRow("getBackup, no id") << std::function([](JsonBackendCommunicator &c) {
        c.getBackup([](const QString &, const QByteArray &) {});
    }) << "system_backup" << "GET" << "system_backup" << 0;
    // Null dates and an empty item list add no parameters, but the question mark stays:
    // "statistics/hour?".
    QTest::addRow("getStatistics, hour, nothing asked")
            << std::function([](JsonBackendCommunicator &c) {
                   c.getStatistics({}, {}, {}, Model::Statistics::Hour, QUuid::createUuid());
               })
            << "statistics" << "GET" << "statistics/hour?" << 0;
    QTest::addRow("getLog, milliseconds") << std::function([](JsonBackendCommunicator &c) {
        c.getLog(QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC),
                 QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC), QUuid::createUuid());
    }) << "system_log" << "GET" << "system_log?from=1000&to=2000" << 0;
    // The two inner lists hold 2 and 1 instances. They are sent as one flat list of 3 entities.
    QTest::addRow("runOneshotBlueprint, lists joined")
            << std::function([](JsonBackendCommunicator &c) {
                   c.runOneshotBlueprint({{Model::ActionBlueprintInstance(),
                                           Model::ActionBlueprintInstance()},
                                          {Model::ActionBlueprintInstance()}});
               })
            << "oneshot_blueprint" << "POST" << "oneshot_blueprint" << 3;
    QTest::addRow("setSettings, id 1") << std::function([](JsonBackendCommunicator &c) {
        c.setSettings(Model::Settings());
    }) << "settings" << "POST" << "settings/1" << 1;
}

// Sends each operation over a real login and reads the document back from the peer, so what is
// checked is the wire form and not an intermediate object.
void TestJsonBackendCommunicator::requestDocuments()
{
    QFETCH(std::function<void(JsonBackendCommunicator &)>, operation);
    QFETCH(QString, resource);
    QFETCH(QString, method);
    QFETCH(QString, link);
    QFETCH(int, entities);

    login();
    operation(*m_comm);
    const QByteArray id = resource.toUtf8() + ":3"; // after auth and system_time
    const Request request = waitFor(id);
    QCOMPARE(request.flags(), quint8(0x06));
    const QByteArray body = request.body();
    const QJsonDocument document = QJsonDocument::fromJson(body);
    QVERIFY(document.isObject());
    // Indented as the JSON writer indents.
    QCOMPARE(body, document.toJson(QJsonDocument::Indented));
    const QVariantMap map = document.toVariant().toMap();
    QCOMPARE(map.value("client_version").toString(), QStringLiteral("5.8.0"));
    QCOMPARE(map.value("method").toString(), method);
    QCOMPARE(map.value("link").toString(), link);
    // A missing "data" key would give an empty list here as well, so a row with 0 says that no
    // entity was sent, not that the key is present.
    QCOMPARE(map.value("data").toList().size(), entities);
    QCOMPARE(map.value("included").toList().size(), 0);
}

// The upload column chooses between sendKeyValue() and sendRequest(). The two have separate lists:
// "zones" is expected as a JSON change but logged as an upload, and "zone_image" is expected as an
// upload.
void TestJsonBackendCommunicator::changeOffTheListIsLogged_data()
{
    QTest::addColumn<bool>("upload");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("logged");
    QTest::addRow("a change of the list") << false << int(JsonAPI::Request::Post) << "zones" << false;
    QTest::addRow("a removal of the list") << false << int(JsonAPI::Request::Delete) << "zones" << false;
    QTest::addRow("a read") << false << int(JsonAPI::Request::Get) << "lamps" << false;
    QTest::addRow("the login") << false << int(JsonAPI::Request::Post) << "auth" << false;
    QTest::addRow("the keep-alive") << false << int(JsonAPI::Request::Post) << "ping" << false;
    QTest::addRow("a change off the list") << false << int(JsonAPI::Request::Post) << "lamps" << true;
    // Only saved, never removed, on the list.
    QTest::addRow("a removal off the list") << false << int(JsonAPI::Request::Delete) << "settings" << true;
    QTest::addRow("an upload of the list") << true << int(JsonAPI::Request::Post) << "zone_image" << false;
    QTest::addRow("an upload off the list") << true << int(JsonAPI::Request::Post) << "lamps" << true;
    // An upload's topic is no JSON resource of the list.
    QTest::addRow("an upload named as a JSON change") << true << int(JsonAPI::Request::Post) << "zones" << true;
}

// Every request that changes the server is one of the change operations' on the
// communicator's list, which the tests of the answers walk: one that is not says so as it
// goes out. Reads, the login and the keep-alive change nothing.
void TestJsonBackendCommunicator::changeOffTheListIsLogged()
{
    QFETCH(bool, upload);
    QFETCH(int, method);
    QFETCH(QString, resource);
    QFETCH(bool, logged);
    login();
    // Begun after login() so that only the messages of the one request below are looked at. No
    // answer is needed, since the warning is written while sending.
    const MessageCapture capture;
    if (upload)
        m_comm->sendKeyValue(KeyValueMessage(resource.toUtf8()), 1000);
    else if (method == JsonAPI::Request::Get)
        m_comm->sendRequest(JsonAPI::Request::makeGet(resource, QString()), 1000);
    else if (method == JsonAPI::Request::Delete)
        m_comm->sendRequest(JsonAPI::Request::makeDelete(resource, QString()), 1000);
    else
        m_comm->sendRequest(JsonAPI::Request::makePost(resource, QString(), JsonAPI::Entity()), 1000);
    const QStringList warnings = MessageCapture::warnings();
    // The message must have both the fixed beginning and the resource at its end, so a warning
    // about some other request does not count.
    const bool seen = std::any_of(warnings.cbegin(), warnings.cend(), [&](const QString &text) {
        return text.startsWith(QStringLiteral("A change on no list of change operations:"))
                && text.endsWith(resource);
    });
    // Equality checks both directions: a missing warning fails the row, and so does a needless
    // one. The captured warnings are printed to show which it was.
    QVERIFY2(seen == logged, qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Image items are saved as key/value messages and not as JSON documents. The test pins the order
// of the keys and the text or byte form of the values.
void TestJsonBackendCommunicator::keyValueUploads()
{
    login();
    Model::ImageItem item;
    item.partUid = QUuid::createUuid();
    item.x = 1.5;
    // Chosen to have more than six significant digits: 1234567 is written as "1.23457e+06", so
    // what arrives is 1234570.
    item.width = 1234567.0;
    item.name = QStringLiteral("План");
    m_comm->addImageItem(item);
    const Request upload = waitFor("image_items:3");
    QCOMPARE(upload.flags(), quint8(0x01));
    const KeyValueMessage message = KeyValueMessage::fromByteArray(upload.body());
    QStringList keys;
    for (const auto &pair : message.pairs)
        keys.append(QString::fromUtf8(pair.first));
    // This comparison also protects the lines below: it leaves the test if a key is missing, and
    // find() is dereferenced there without a check.
    QCOMPARE(keys, QStringList({"topic", "part_uid", "image", "format", "x", "y", "width",
                                "height", "name"}));
    QCOMPARE(message.find("topic")->second, QByteArray("image_items"));
    // The uid travels as its 16 raw bytes, not as the braced text used in JSON links.
    QCOMPARE(message.find("part_uid")->second, item.partUid.toRfc4122());
    // An item without image data still sends the "image" key, with an empty value.
    QCOMPARE(message.find("image")->second, QByteArray());
    QCOMPARE(message.find("x")->second, QByteArray("1.5"));
    QCOMPARE(message.find("width")->second, QByteArray("1.23457e+06"));
    QCOMPARE(QString::fromUtf8(message.find("name")->second), item.name);
}

// Two requests are refused, the first with two codes. Errors are reported once per reply and not
// once per code: two signals, the first with a list of two.
void TestJsonBackendCommunicator::replyErrorsReportedOnce()
{
    login();
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    QSignalSpy radio(m_comm.get(), &AbstractBackendCommunicator::radioStatusReceived);
    bool completed = false;
    m_comm->getRadioStatus();
    m_comm->setModbusMapping(Model::ModbusMapping(), [&completed] { completed = true; });
    m_peer->reply(waitFor("radio_status:3"), errorReply({"radio_off", "radio_busy"}));
    m_peer->reply(waitFor("modbus_mapping:4"), errorReply({"refused"}));
    QTRY_COMPARE(radio.size(), 1);
    QTRY_COMPARE(errors.size(), 2);
    // Gives a second report of the same reply 50 ms to arrive. The QTRY above stops at the first
    // moment the count is 2 and would miss it.
    QTest::qWait(50);
    QCOMPARE(errors.size(), 2);
    const auto first = errors.first().first().value<std::vector<Model::Result::Error>>();
    QCOMPARE(first.size(), 2u);
    QCOMPARE(first[0].code, QStringLiteral("radio_off"));
    // The server's "title" becomes the client's detail and the server's "detail" becomes its uid.
    QCOMPARE(first[0].detail, QStringLiteral("radio_off title"));
    QCOMPARE(first[0].uid, QStringLiteral("why"));
    QCOMPARE(first[1].code, QStringLiteral("radio_busy"));
    // The radio status is still signalled after the error, with an empty list, so its receivers do
    // get an answer.
    QVERIFY(radio.first().first().value<std::vector<Model::RadioStatus>>().empty());
    // Completion on success only; the connection is untouched by other codes.
    QVERIFY(!completed);
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));
}

// Follows one "auth_needed" from the refused request to the new login. Unlike "auth_error", which
// ends in Disconnected, it leaves the communicator in Connecting with a reconnect planned.
void TestJsonBackendCommunicator::authNeededReconnectsAfterTheMessage()
{
    login();
    std::vector<QUuid> uids{QUuid::createUuid()};
    bool called = false;
    // This callback runs for a refused request too, whereas the one of setModbusMapping in
    // replyErrorsReportedOnce runs on success only.
    m_comm->addZones({Model::Zone()}, [&called](const std::vector<QUuid> &) { called = true; });
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    m_peer->reply(waitFor("zones:3"), errorReply({"auth_needed"}));
    // The reply is handled to its end (its callback sees it) before the new login goes out.
    QTRY_VERIFY(called);
    QCOMPARE(errors.size(), 1);
    QTRY_VERIFY(m_comm->reconnectWaitMs() > 0);
    // The login waits on the communicator's clock, so it goes out once the clock has moved by the
    // whole wait.
    m_clock->advance(std::chrono::milliseconds(m_comm->reconnectWaitMs()));
    QVERIFY(!waitFor("auth:1").frames.isEmpty());
    QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));
}

// A server that takes every login and then answers "auth_needed" is logged into again after
// the reconnect's back-off, which grows with each refused session as with failed connections
// (an accepted login does not end that row); a session whose request succeeds ends it.
void TestJsonBackendCommunicator::authNeededAfterEachLoginBacksOff()
{
    login();
    // The request ids count from each login on.
    const auto refuseNextRequest = [this](int expectedWaitMs, const QByteArray &id) {
        m_comm->addZones({Model::Zone()});
        m_peer->reply(waitFor(id), errorReply({"auth_needed"}));
        QTRY_COMPARE(m_comm->reconnectWaitMs(), expectedWaitMs);
        QCOMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connecting));
        // No login goes out before the wait is over on the communicator's clock.
        QCoreApplication::processEvents();
        // Looks only at what came in after the refused request. An "auth:1" among those would be a
        // login sent ahead of the wait.
        for (qsizetype i = m_seenRequests; i < m_peer->requests.size(); ++i)
            QVERIFY(m_peer->requests[i].id() != "auth:1");
        m_clock->advance(std::chrono::milliseconds(expectedWaitMs));
        m_peer->reply(waitFor("auth:1"), loginReply("5.8.0"));
        QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Connected));
    };
    // Each wait is 300 ms longer than the one before. The id is zones:3 in each round, because
    // every new login uses up 1 and 2 again.
    for (int wait : {300, 600, 900}) {
        refuseNextRequest(wait, "zones:3");
        // A failed check leaves only the lambda, so the loop has to stop itself. Otherwise the
        // later rounds would each run into their own time-outs.
        if (QTest::currentTestFailed())
            return;
    }
    // A request of the new session succeeds: the next refusal starts the row afresh.
    bool added = false;
    m_comm->addZones({Model::Zone()}, [&added](const std::vector<QUuid> &) { added = true; });
    m_peer->reply(waitFor("zones:3"), listReply({}));
    QTRY_VERIFY(added);
    // The successful request was zones:3 of this same session, so this one is zones:4. The wait is
    // back at 300 and not at 1200.
    refuseNextRequest(300, "zones:4");
}

// The same error check as for replies, applied to a message nobody asked for: one report and a
// disconnect. The body is not decoded as zones, so not even an empty list is signalled.
void TestJsonBackendCommunicator::publishedAuthErrorDisconnects()
{
    login();
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    QSignalSpy zones(m_comm.get(), &AbstractBackendCommunicator::zonesReceived);
    m_peer->publish("zones", errorReply({"auth_error"}));
    QTRY_COMPARE(m_comm->status(), int(AbstractBackendCommunicator::Disconnected));
    QCOMPARE(errors.size(), 1);
    QCOMPARE(zones.size(), 0);
}

// Traces the order of the uids. The first entity gives its "added" a and b before its "deleted" c,
// although c was put in first. The entity of type "zone" is passed over, or d would appear twice.
// The second "response" entity gives d, and the text that is no uid gives a null uid instead of
// being dropped.
void TestJsonBackendCommunicator::changeReportUids()
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(),
                d = QUuid::createUuid();
    JsonAPI::Response response;
    JsonAPI::Entity first(QStringLiteral("response"), QString());
    first.addRelationship("deleted", "zone", c.toString());
    first.addRelationship("added", "zone", a.toString());
    first.addRelationship("added", "zone", b.toString());
    JsonAPI::Entity other(QStringLiteral("zone"), d.toString());
    other.addRelationship("added", "zone", d.toString());
    JsonAPI::Entity second(QStringLiteral("response"), QString());
    second.addRelationship("changed", "zone", d.toString());
    second.addRelationship("changed", "zone", "not a uid");
    response.data = {first, other, second};
    QCOMPARE(JsonBackendCommunicator::changedUids(response),
             (std::vector<QUuid>{a, b, c, d, QUuid()}));

    // Through the wire: the add's callback gets the report's uids.
    login();
    // Starts with a foreign uid, so that the result can only come from the callback.
    std::vector<QUuid> received{QUuid::createUuid()};
    m_comm->addZones({Model::Zone()}, [&received](const std::vector<QUuid> &uids) {
        received = uids;
    });
    m_peer->reply(waitFor("zones:3"), JsonAPI::Response(std::vector{first}).toJson());
    QTRY_COMPARE(received, (std::vector<QUuid>{a, b, c}));
    m_comm->addZones({Model::Zone()}, [&received](const std::vector<QUuid> &uids) {
        received = uids;
    });
    // A success without any report calls the callback with an empty list, which clears the three
    // uids left from the first call.
    m_peer->reply(waitFor("zones:4"), listReply({}));
    QTRY_VERIFY(received.empty());
}

// The language-dependent topics carry the default locale's name after a slash, so the default is
// changed before the communicator is made and its topics are read.
void TestJsonBackendCommunicator::topicsFollowTheLocale()
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    make();
    const QStringList topics = m_comm->subscriptionTopics();
    // Restored before the first check, because a failed QCOMPARE returns at once and would leave
    // the changed locale to the later tests.
    QLocale::setDefault(previous);
    QCOMPARE(topics.size(), 26);
    QCOMPARE(topics[0], QStringLiteral("device_states"));
    QCOMPARE(topics[1], QStringLiteral("device_types/en_GB"));
    QCOMPARE(topics[12], QStringLiteral("blueprints/en_GB"));
    QCOMPARE(topics[25], QStringLiteral("zone_states"));
    // None is a prefix of another: each receives only its own updates.
    for (const QString &a : topics) {
        for (const QString &b : topics)
            QVERIFY(a == b || !b.startsWith(a));
    }
}

// Publishes on several topics and counts the signals of each. The messages travel in order over
// one subscription, so the arrival of a later one shows that the earlier ones have been handled.
void TestJsonBackendCommunicator::publicationsDecoded()
{
    login();
    QSignalSpy zones(m_comm.get(), &AbstractBackendCommunicator::zonesReceived);
    QSignalSpy settings(m_comm.get(), &AbstractBackendCommunicator::settingsReceived);
    QSignalSpy types(m_comm.get(), &AbstractBackendCommunicator::devicesTypesReceived);
    QSignalSpy bundles(m_comm.get(), &AbstractBackendCommunicator::view3DBundleReceived);
    QSignalSpy version(m_comm.get(), &AbstractBackendCommunicator::serverVersionChanged);

    m_peer->publish("zones", listReply({zoneEntity("a"), zoneEntity("b"), zoneEntity("c")}));
    QTRY_COMPARE(zones.size(), 1);
    const auto three = zones.first().first().value<std::vector<Model::Zone>>();
    QCOMPARE(three.size(), 3u);
    QCOMPARE(three[2].name, QStringLiteral("c"));
    // The login already gave 5.8.0.
    QCOMPARE(version.size(), 0);
    QCOMPARE(m_comm->serverVersion(), QVersionNumber(5, 8, 0));

    // An empty list is still a valid update and is signalled as such. The new version 5.9.1 in the
    // same document raises serverVersionChanged once, and the publications below repeat it without
    // raising it again.
    m_peer->publish("zones", listReply({}, "5.9.1"));
    QTRY_COMPARE(zones.size(), 2);
    QVERIFY(zones.last().first().value<std::vector<Model::Zone>>().empty());
    QCOMPARE(version.size(), 1);
    QCOMPARE(m_comm->versionMinor(), 9);

    // Two settings entities in one publication are signalled once, not twice.
    const QVariantMap firstSettings{{"type", "settings"}, {"id", "1"}};
    m_peer->publish("settings", listReply({firstSettings, firstSettings}, "5.9.1"));
    // Subscribed with the default locale's name after the "/".
    m_peer->publish("device_types/" + QLocale().name().toUtf8(),
                    listReply({QVariantMap{{"type", "device_type"}}}, "5.9.1"));
    // A bundle needs exactly usable content: two empty entities give no signal. Neither this nor
    // the empty alarm after it may stop the messages behind them.
    m_peer->publish("view_3d_bundle", listReply({QVariantMap{}, QVariantMap{}}, "5.9.1"));
    m_peer->publish("alarms", listReply({QVariantMap{}}, "5.9.1"));
    // Serves as the end mark. Once it has arrived as the third zones signal, the counts below are
    // final, including the zero for the bundles.
    m_peer->publish("zones", listReply({zoneEntity("last")}, "5.9.1"));
    QTRY_COMPARE(zones.size(), 3);
    QCOMPARE(settings.size(), 1);
    QCOMPARE(types.size(), 1);
    QCOMPARE(types.first().first().value<std::vector<Model::DeviceTypeInfo>>().size(), 1u);
    QCOMPARE(bundles.size(), 0);
    QCOMPARE(version.size(), 1);
}

// Four ways in which a query can fail to bring a result: an unreadable body, a server error, a
// reply of the wrong kind, and silence.
void TestJsonBackendCommunicator::statisticsFailures_data()
{
    QTest::addColumn<QByteArray>("reply"); // empty: no answer until the time-out
    QTest::addColumn<quint8>("flags");

    QTest::addRow("not JSON") << QByteArray("<html>busy</html>")
                              << quint8(ApiServerPeer::Json | ApiServerPeer::Compressed);
    QTest::addRow("error") << errorReply({"statistics_failed"})
                           << quint8(ApiServerPeer::Json | ApiServerPeer::Compressed);
    QTest::addRow("key/value") << KeyValueMessage("statistics").toByteArray()
                               << quint8(ApiServerPeer::KeyValue);
    QTest::addRow("time-out") << QByteArray() << quint8(0);
}

// Whatever goes wrong, exactly one signal must come, with no items and a text in failure, so that
// whoever asked is not left waiting.
void TestJsonBackendCommunicator::statisticsFailures()
{
    QFETCH(QByteArray, reply);
    QFETCH(quint8, flags);

    login();
    QSignalSpy statistics(m_comm.get(), &AbstractBackendCommunicator::statisticsReceived);
    const QUuid requestId = QUuid::createUuid();
    m_comm->getStatistics(clockStart.addDays(-1), clockStart, {{QUuid::createUuid(), "power"}},
                          Model::Statistics::Minute, requestId);
    const Request request = waitFor("statistics:3");
    if (reply.isEmpty())
        letTimePass(std::chrono::milliseconds(JsonBackendCommunicator::StatisticsTimeoutMs));
    else
        m_peer->reply(request, reply, flags);
    QTRY_COMPARE(statistics.size(), 1);
    const auto result = statistics.first().first().value<Model::Statistics>();
    QVERIFY(result.items.empty());
    QVERIFY(!result.failure.isEmpty());
    // The signal's last argument repeats the id given to getStatistics(). It is how a caller
    // matches even a failed answer to its question.
    QCOMPARE(statistics.first().last().toUuid(), requestId);
}

// A success without entities is not one of the failures above: the result equals a
// default-constructed Statistics, and the request id still comes with it.
void TestJsonBackendCommunicator::statisticsWithoutData()
{
    login();
    QSignalSpy statistics(m_comm.get(), &AbstractBackendCommunicator::statisticsReceived);
    const QUuid requestId = QUuid::createUuid();
    m_comm->getStatistics({}, {}, {}, Model::Statistics::Minute, requestId);
    m_peer->reply(waitFor("statistics:3"), listReply({}));
    QTRY_COMPARE(statistics.size(), 1);
    const auto result = statistics.first().first().value<Model::Statistics>();
    QCOMPARE(result, Model::Statistics());
    QCOMPARE(statistics.first().last().toUuid(), requestId);
}

namespace {

// Stored as int in the data table and cast back in the test's switch.
enum class Download { ZoneImage, Image, View3DModel, View3DImage };

} // namespace

// The time-outs differ between the downloads, so each row carries its own. Only the zone image
// announces that it has given up, by an empty image.
void TestJsonBackendCommunicator::downloadsRetryTwiceOnTimeOut_data()
{
    QTest::addColumn<int>("download");
    QTest::addColumn<QByteArray>("topic");
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("emptyImageAtEnd");

    QTest::addRow("zone image") << int(Download::ZoneImage) << QByteArray("zone_image")
                                << "zone_image/ab01" << JsonBackendCommunicator::ZoneImageTimeoutMs
                                << true;
    QTest::addRow("image item") << int(Download::Image) << QByteArray("image_items")
                                << "image_items/{ab010000-0000-4000-8000-000000000001}"
                                << JsonBackendCommunicator::ImageTimeoutMs << false;
    QTest::addRow("3D model") << int(Download::View3DModel) << QByteArray("view_3d_model")
                              << "view_3d_model/ab01" << JsonBackendCommunicator::DefaultTimeoutMs
                              << false;
    QTest::addRow("3D texture") << int(Download::View3DImage) << QByteArray("view_3d_texture")
                                << "view_3d_texture/ab01"
                                << JsonBackendCommunicator::DefaultTimeoutMs << false;
}

// The first request and two retries, each after its time-out; the third time-out ends the
// download as an abort does.
void TestJsonBackendCommunicator::downloadsRetryTwiceOnTimeOut()
{
    QFETCH(int, download);
    QFETCH(QByteArray, topic);
    QFETCH(QString, link);
    QFETCH(int, timeoutMs);
    QFETCH(bool, emptyImageAtEnd);

    login();
    // The login's server-time request answered: what waits afterwards is the download's.
    m_peer->reply(waitFor("system_time:2"), listReply({}));
    QTRY_COMPARE(m_comm->pendingRequestCount(), 0);
    QSignalSpy images(m_comm.get(), &AbstractBackendCommunicator::zoneImageReceived);
    const QByteArray hash("\xab\x01");
    switch (Download(download)) {
    case Download::ZoneImage:
        m_comm->getZoneImage(hash);
        break;
    case Download::Image:
        m_comm->getImage(QUuid::fromString(u"{ab010000-0000-4000-8000-000000000001}"));
        break;
    case Download::View3DModel:
        m_comm->getView3DModel(hash);
        break;
    case Download::View3DImage:
        m_comm->getView3DImage(hash);
        break;
    }
    // Each retry is a new request with the next number but the same link: 3 is the first try, 4
    // and 5 are the retries.
    for (int attempt = 3; attempt <= 5; ++attempt) {
        const Request request = waitFor(topic + ':' + QByteArray::number(attempt));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QJsonDocument::fromJson(request.body()).object().value("link").toString(), link);
        // Checked before each time-out, so the empty image may not come before the last attempt
        // has run out.
        QCOMPARE(images.size(), 0);
        letTimePass(std::chrono::milliseconds(timeoutMs));
    }
    QCOMPARE(m_comm->pendingRequestCount(), 0);
    if (emptyImageAtEnd) {
        QTRY_COMPARE(images.size(), 1);
        QCOMPARE(images.first().first().toByteArray(), hash);
        QVERIFY(images.first().last().value<Model::ImageItem::Image>().data.isEmpty());
    }
    // A request sent now is the next one the server sees: no fourth attempt went before it.
    const qsizetype before = m_peer->requests.size();
    m_comm->getZoneImage("\x01");
    QTRY_VERIFY(m_peer->requests.size() > before);
    QCOMPARE(QJsonDocument::fromJson(m_peer->requests[before].body()).object().value("link"),
             QStringLiteral("zone_image/01"));
    // The new request has no answer yet, so the count is still the one from the end of the
    // download.
    QCOMPARE(images.size(), emptyImageAtEnd ? 1 : 0);
}

// An answer that lacks the format gives an empty image and the client's own error.
void TestJsonBackendCommunicator::zoneImageWithoutFormat()
{
    login();
    QSignalSpy images(m_comm.get(), &AbstractBackendCommunicator::zoneImageReceived);
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    m_comm->getZoneImage("\x01");
    KeyValueMessage partial("zone_image");
    partial.add("image", "bytes");
    m_peer->reply(waitFor("zone_image:3"), partial.toByteArray(), ApiServerPeer::KeyValue);
    QTRY_COMPARE(images.size(), 1);
    QVERIFY(images.first().last().value<Model::ImageItem::Image>().data.isEmpty());
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().value<std::vector<Model::Result::Error>>().front().code,
             QStringLiteral("zone_image_load_failed"));
}

void TestJsonBackendCommunicator::meshInflatedFromTheCompressingVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("inflated");
    QTest::addRow("5.1.0, before compressed meshes") << "5.1.0" << false;
    QTest::addRow("5.1.1, the first compressing") << "5.1.1" << true;
    QTest::addRow("5.8.0") << "5.8.0" << true;
}

// Servers before 5.1.1 send a mesh as it is stored: handed on unchanged; later ones
// compress it.
void TestJsonBackendCommunicator::meshInflatedFromTheCompressingVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, inflated);

    login(version);
    QCOMPARE(m_comm->serverVersion(), QVersionNumber::fromString(version));
    QSignalSpy meshes(m_comm.get(), &AbstractBackendCommunicator::view3DModelReceived);
    const QByteArray mesh("solid cube\nendsolid cube\n");
    m_comm->getView3DModel("\x3d\x01");
    KeyValueMessage reply("view_3d_model");
    reply.add("data", qCompress(mesh));
    m_peer->reply(waitFor("view_3d_model:3"), reply.toByteArray(), ApiServerPeer::KeyValue);
    QTRY_COMPARE(meshes.size(), 1);
    QCOMPARE(meshes.first().last().value<Model::View3DModel>().data,
             inflated ? mesh : qCompress(mesh));
}

// qCompress puts the uncompressed size, 4 bytes big-endian, in front of the zlib stream. The rows
// overwrite or make up that size to reach each refusal separately.
void TestJsonBackendCommunicator::meshInflatedWithinTheCap_data()
{
    QTest::addColumn<QByteArray>("data"); // the reply's "data" value, compressed
    QTest::addColumn<QByteArray>("mesh"); // empty: the mesh is reported broken

    const QByteArray mesh("solid cube\nendsolid cube\n");
    QTest::addRow("within the cap") << qCompress(mesh) << mesh;

    // Incompressible bytes, so that the declared size is one a body of this length could
    // give: only the cap refuses it.
    QByteArray noise(800 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QByteArray overCap = qCompress(noise);
    // Only the declared size is changed, to one byte more than allowed. The stream behind it
    // remains valid.
    qToBigEndian(quint32(AbstractBackendCommunicator::MaxUncompressedBytes + 1), overCap.data());
    QTest::addRow("one byte over the cap") << overCap << QByteArray();

    QByteArray forged = qCompress(mesh);
    // Declares 400 MiB, 419430400 bytes, for a body of a few dozen. Deflate shrinks data by a
    // factor of about 1000 at best, so such a size can be refused before any memory is set aside
    // for it.
    qToBigEndian(quint32(400) << 20, forged.data());
    QTest::addRow("more than the body could hold") << forged << QByteArray();

    // The declared 64 bytes are believable for a body of 40, so the size checks let it through and
    // the inflating itself has to fail. It does at the start: a zlib header read as a 16-bit
    // number must be divisible by 31, and "xx" is 30840, which leaves 26.
    QByteArray notZlib(4, '\0');
    qToBigEndian(quint32(64), notZlib.data());
    notZlib += QByteArray(40, 'x');
    QTest::addRow("not a zlib stream") << notZlib << QByteArray();
}

// An accepted mesh gives the model and no error. A refused one gives the error "mesh_broken" and
// no model signal, unlike the zone image, which signals an empty image as well.
void TestJsonBackendCommunicator::meshInflatedWithinTheCap()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, mesh);

    login();
    QSignalSpy meshes(m_comm.get(), &AbstractBackendCommunicator::view3DModelReceived);
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    m_comm->getView3DModel("\x3d\x01");
    KeyValueMessage reply("view_3d_model");
    reply.add("data", data);
    m_peer->reply(waitFor("view_3d_model:3"), reply.toByteArray(), ApiServerPeer::KeyValue);
    if (!mesh.isEmpty()) {
        // The longer limit leaves room for the row with the body of about 800 KB.
        QTRY_COMPARE_WITH_TIMEOUT(meshes.size(), 1, 30000);
        QCOMPARE(meshes.first().last().value<Model::View3DModel>().data, mesh);
        QCOMPARE(errors.size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 30000);
    QCOMPARE(errors.first().first().value<std::vector<Model::Result::Error>>().front().code,
             QStringLiteral("mesh_broken"));
    // Checked after the error has arrived, when the reply has been dealt with.
    QCOMPARE(meshes.size(), 0);
}

QTEST_MAIN(TestJsonBackendCommunicator)
#include "tst_jsonbackendcommunicator.moc"
