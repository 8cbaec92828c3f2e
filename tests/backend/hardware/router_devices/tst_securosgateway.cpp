// The video-surveillance server gateway against a server on loopback that checks the
// Basic credentials and the WebSocket token: the token, WebSocket and subscription
// sequence, camera states from REST and from the WebSocket, refused credentials, a
// server that drops the token, a server that goes away and comes back, and traces that
// never carry a credential.
#include "conversion/jsonapidevice.h"
#include "hardware/router_devices/rest/securos/securosrouterdevice.h"
#include "model/devicetypeinfo.h"
#include "securosserverpeer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// An upper bound, not a delay: a QTRY check returns as soon as its condition holds. It has to stay
// well above the back-off the gateway goes through, since lostServerBacksOffAndRecovers waits for
// a third scheduled attempt, which comes about a second after the loss.
constexpr int waitMs = 8000;
const QString cameraLogin = QStringLiteral("operator");
// The colon is deliberate test material. Basic credentials are joined as login:password and split
// at the first colon, so "operator:pa:ss-7Q" has to come out as "operator" and "pa:ss-7Q".
const QString cameraPassword = QStringLiteral("pa:ss-7Q");

// The persistent data of the gateway component.
class SecurOSParameters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString networkAddress MEMBER networkAddress NOTIFY changed)
    Q_PROPERTY(int httpPort MEMBER httpPort NOTIFY changed)
    Q_PROPERTY(int wsPort MEMBER wsPort NOTIFY changed)
    Q_PROPERTY(bool useHttps MEMBER useHttps NOTIFY changed)
    Q_PROPERTY(QString login MEMBER login NOTIFY changed)
    Q_PROPERTY(QString password MEMBER password NOTIFY changed)

public:
    QString networkAddress = QStringLiteral("127.0.0.1");
    // Both ports are placeholders here: gatewayFor replaces them with those of the running peer
    // before the gateway sees the object.
    int httpPort = 8888;
    int wsPort = 8080;
    bool useHttps = false;
    QString login = cameraLogin;
    QString password = cameraPassword;

signals:
    // One signal serves all the properties. Qt emits it when setProperty really changes a MEMBER
    // value; plain assignments to the fields, as in gatewayFor, emit nothing.
    void changed();
};

// The last value of each tag per device.
struct CameraStates
{
    // Construct it before attaching devices, or the values reported during attachDevice are
    // missed. The lambdas hold the address of this object, so it must not be copied or moved.
    explicit CameraStates(SecurOSRouterDevice &gateway)
    {
        QObject::connect(&gateway, &RouterDeviceBase::incomingDataChanged, &gateway,
                         [this](const QUuid &uid, const QString &tag, const QVariant &value) {
                             values[uid][tag] = value.toBool();
                         });
        QObject::connect(&gateway, &RouterDeviceBase::deviceRouterDisconnected, &gateway,
                         [this](const QUuid &uid, bool on) { routerDisconnected[uid] = on; });
    }
    // Returns armed, alarmed, attached in that order, or an empty list until exactly three tags
    // are known. With just "armed" reported the size is 1 and the result is {}, so a QTRY
    // comparison keeps polling instead of matching a half-filled state with default false values.
    QList<bool> of(const QUuid &uid) const
    {
        const auto tags = values.value(uid);
        if (tags.size() != 3)
            return {};
        return {tags.value("armed"), tags.value("alarmed"), tags.value("attached")};
    }
    QHash<QUuid, QHash<QString, bool>> values;
    // A device without an entry has had no report yet, which differs from false. Checks that need
    // a report pass true as the default of value().
    QHash<QUuid, bool> routerDisconnected;
};

// Each call makes a new uid, so two calls with the same id describe two devices of one camera. The
// id travels in the address as text.
Model::DeviceDescriptor camera(const QString &id)
{
    Model::DeviceDescriptor device;
    device.uid = QUuid::createUuid();
    device.address = Model::TypedValue::fromString(id);
    return device;
}

// A gateway on the peer's ports, initialised as the host devices controller does; its
// first configure follows by itself.
std::unique_ptr<SecurOSRouterDevice> gatewayFor(const SecurOSServerPeer &peer,
                                                const QString &password = cameraPassword)
{
    auto gateway = std::make_unique<SecurOSRouterDevice>();
    gateway->setNetworkAccessManager(std::make_shared<QNetworkAccessManager>());
    auto *parameters = new SecurOSParameters;
    // The ports are read here, so the peer must have been started before this function is called.
    parameters->httpPort = peer.httpPort();
    parameters->wsPort = peer.wsPort();
    parameters->password = password;
    gateway->setPersistentData(parameters);
    // The map repeats the values of the parameters object, so both sources agree at the start. A
    // later change goes through the object's properties, as refusedCredentialsAreRetried does.
    gateway->init(nullptr, nullptr,
                  {{"networkAddress", parameters->networkAddress},
                   {"httpPort", parameters->httpPort},
                   {"wsPort", parameters->wsPort},
                   {"login", parameters->login},
                   {"password", parameters->password}},
                  {}, QUrl("SecurOSRouter.qml"), QUuid::createUuid(), QUuid(), 1,
                  Model::TypedValue::fromInteger(0), QUuid());
    return gateway;
}

} // namespace

// Each test builds its own peer and gateway and shares no connection with the others. The peer is
// declared first, so the gateway is destroyed before the server it talks to. A slot ending in
// _data supplies the rows for the slot of the same name without the ending.
class tst_SecurOSGateway : public QObject
{
    Q_OBJECT

private slots:
    void tokenSocketAndSubscription();
    void cameraStates_data();
    void cameraStates();
    void secondDeviceOfCameraGetsKnownStates();
    void refusedCredentialsAreRetried();
    void serverErrorFetchesNewToken();
    void lostServerBacksOffAndRecovers();
    void cameraIdIsOnePathSegment_data();
    void cameraIdIsOnePathSegment();
    void longMessagesAreRefused_data();
    void longMessagesAreRefused();
    void missingManagerIsConfigurationFault();
    void tracesCarryNoCredentials();
    void passwordIsPublishedMasked();
};

void tst_SecurOSGateway::tokenSocketAndSubscription()
{
    SecurOSServerPeer peer(cameraLogin, cameraPassword, "t");
    QVERIFY(peer.start());
    peer.setCameraState("12", "DETACHED");
    auto gateway = gatewayFor(peer);
    CameraStates states(*gateway);
    const Model::DeviceDescriptor device = camera("12");
    gateway->attachDevice(int(Device::DeviceType::Beacon), device);

    QTRY_COMPARE_WITH_TIMEOUT(peer.authenticatedClients(), 1, waitMs);
    // Three messages make up a complete start: the token, a subscription that clears, and one that
    // adds the rule for the attached camera.
    QTRY_COMPARE_WITH_TIMEOUT(peer.wsMessages.size(), 3, waitMs);
    QCOMPARE(peer.requests.value(0), "/api/v1/ws_auth");
    QVERIFY(peer.refused.isEmpty());
    // The messages are compared as text, so key order and spacing matter: compact JSON with the
    // keys in alphabetical order, as QJsonObject writes them.
    QCOMPARE(peer.wsMessages.at(0), R"({"token":"t","type":"auth"})");
    QCOMPARE(peer.wsMessages.at(1), R"({"data":{"clear":true},"id":1,"type":"subscribe"})");
    QCOMPARE(peer.wsMessages.at(2),
             R"({"data":{"add_rules":[{"action":"STATE_CHANGED","id":"12","states":)"
             R"(["attached","armed","alarmed"],"type":"CAM"}],"clear":false},"id":2,)"
             R"("type":"subscribe"})");
    QTRY_VERIFY_WITH_TIMEOUT(peer.requests.contains("/api/v1/cameras/12/status"), waitMs);
    // Nothing has been pushed yet, so this state can come from the REST answer alone: DETACHED
    // reads as armed, alarmed and not attached.
    QTRY_COMPARE_WITH_TIMEOUT(states.of(device.uid), (QList<bool>{true, true, false}), waitMs);
    QCOMPARE(gateway->getCurrentFaultCode(), Model::Fault::FaultNone);
    // The default of true makes a missing report fail, so the gateway must have said false for
    // this device.
    QCOMPARE(states.routerDisconnected.value(device.uid, true), false);

    // Changes follow over the WebSocket.
    peer.pushCameraState("12", false, false, true);
    QTRY_COMPARE_WITH_TIMEOUT(states.of(device.uid), (QList<bool>{false, false, true}), waitMs);
    // Of another camera: nothing for this one.
    peer.pushCameraState("13", true, true, true);
    // This push doubles as a barrier. Messages on one WebSocket arrive in order, so once the new
    // state of camera 12 is seen, the message for 13 has been handled too and its absence can be
    // checked without a further wait.
    peer.pushCameraState("12", true, false, true);
    QTRY_COMPARE_WITH_TIMEOUT(states.of(device.uid), (QList<bool>{true, false, true}), waitMs);
    QVERIFY(gateway->cameras().contains("12"));
    QVERIFY(!gateway->cameras().contains("13"));

    // The last device gone, the camera is dropped.
    gateway->detachDevice(device.uid);
    // Checked without waiting: the camera has to be gone by the time detachDevice returns.
    QVERIFY(gateway->cameras().isEmpty());
}

void tst_SecurOSGateway::cameraStates_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QList<bool>>("expected"); // armed, alarmed, attached
    QTest::newRow("ALARMED") << "ALARMED" << QList<bool>{true, true, true};
    QTest::newRow("ARMED") << "ARMED" << QList<bool>{true, false, true};
    // The detached states differ in the other two values: DETACHED keeps armed and alarmed true,
    // while DISARM_DETACHED has all three false.
    QTest::newRow("DETACHED") << "DETACHED" << QList<bool>{true, true, false};
    QTest::newRow("DISARMED") << "DISARMED" << QList<bool>{false, false, true};
    QTest::newRow("DISARM_DETACHED") << "DISARM_DETACHED" << QList<bool>{false, false, false};
    // An unknown text leaves the camera as it was (all false at creation).
    QTest::newRow("unknown") << "MAINTENANCE" << QList<bool>{false, false, false};
}

void tst_SecurOSGateway::cameraStates()
{
    QFETCH(QString, state);
    QFETCH(QList<bool>, expected);
    SecurOSServerPeer peer(cameraLogin, cameraPassword, "t");
    QVERIFY(peer.start());
    peer.setCameraState("7", state);
    auto gateway = gatewayFor(peer);
    CameraStates states(*gateway);
    // Installed before attachDevice, so that no report is lost.
    QSignalSpy noResponse(gateway.get(), &RouterDeviceBase::deviceNoResponse);
    const Model::DeviceDescriptor device = camera("7");
    gateway->attachDevice(int(Device::DeviceType::Beacon), device);
    // Needed for the rows that expect all false. Their states alone would not tell a handled
    // answer from the values a camera starts with, so a report that the device responds is
    // required first, for the unknown text as well.
    QTRY_VERIFY_WITH_TIMEOUT(!noResponse.isEmpty(), waitMs);
    QCOMPARE(noResponse.last().at(1).toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(states.of(device.uid), expected, waitMs);
}

void tst_SecurOSGateway::secondDeviceOfCameraGetsKnownStates()
{
    SecurOSServerPeer peer(cameraLogin, cameraPassword, "t");
    QVERIFY(peer.start());
    peer.setCameraState("12", "ALARMED");
    auto gateway = gatewayFor(peer);
    CameraStates states(*gateway);
    const Model::DeviceDescriptor first = camera("12");
    gateway->attachDevice(int(Device::DeviceType::Beacon), first);
    QTRY_COMPARE_WITH_TIMEOUT(states.of(first.uid), (QList<bool>{true, true, true}), waitMs);
    // The start sequence must be complete before the requests are counted, or a late message of
    // the first device would be blamed on the second.
    QTRY_COMPARE_WITH_TIMEOUT(peer.wsMessages.size(), 3, waitMs);
    const int requests = peer.requests.size();

    const Model::DeviceDescriptor second = camera("12");
    gateway->attachDevice(int(Device::DeviceType::Beacon), second);
    // At once, from what is known, with no request or subscription.
    QCOMPARE(states.of(second.uid), (QList<bool>{true, true, true}));
    // Runs the event loop for a while, so that an unwanted request or subscription has time to
    // reach the peer before the counts are compared.
    QTest::qWait(100);
    QCOMPARE(peer.requests.size(), requests);
    QCOMPARE(peer.wsMessages.size(), 3);

    // A camera device without an id is refused.
    QSignalSpy invalid(gateway.get(), &RouterDeviceBase::deviceInvalidConfiguration);
    const Model::DeviceDescriptor blank = camera("");
    gateway->attachDevice(int(Device::DeviceType::Beacon), blank);
    QCOMPARE(invalid.size(), 1);
    QCOMPARE(invalid.front().at(1).toBool(), true);
    // Two devices share the one entry for camera 12, and the blank one has added none.
    QCOMPARE(gateway->cameras().size(), 1);
}

void tst_SecurOSGateway::refusedCredentialsAreRetried()
{
    SecurOSServerPeer peer(cameraLogin, cameraPassword, "t");
    QVERIFY(peer.start());
    auto gateway = gatewayFor(peer, "wrong");
    QTRY_COMPARE_WITH_TIMEOUT(gateway->getCurrentFaultCode(), Model::Fault::FaultAuth, waitMs);
    // Not left dead: the token is asked for again after the back-off.
    QTRY_VERIFY_WITH_TIMEOUT(peer.refused.size() >= 2, waitMs);
    QCOMPARE(peer.refused.front(), "/api/v1/ws_auth");
    QVERIFY(!gateway->hasToken());
    QCOMPARE(peer.authenticatedClients(), 0);

    // Corrected credentials connect.
    gateway->persistentData()->setProperty("password", cameraPassword);
    QTRY_COMPARE_WITH_TIMEOUT(peer.authenticatedClients(), 1, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(gateway->getCurrentFaultCode(), Model::Fault::FaultNone, waitMs);
}

void tst_SecurOSGateway::serverErrorFetchesNewToken()
{
    SecurOSServerPeer peer(cameraLogin, cameraPassword, "t");
    QVERIFY(peer.start());
    auto gateway = gatewayFor(peer);
    QTRY_COMPARE_WITH_TIMEOUT(peer.authenticatedClients(), 1, waitMs);

    // The new token must be in place before the error is pushed. In the other order the gateway
    // could fetch "t" again, and the message with "t2" would not come.
    peer.setToken("t2");
    peer.pushMessage({{"type", "error"}});
    QTRY_VERIFY_WITH_TIMEOUT(peer.wsMessages.contains(R"({"token":"t2","type":"auth"})"), waitMs);
    // One request for the first connection and one after the error; a higher count would mean the
    // token is fetched more often than needed.
    QCOMPARE(peer.requests.count("/api/v1/ws_auth"), 2);
    QTRY_COMPARE_WITH_TIMEOUT(peer.authenticatedClients(), 1, waitMs);
}

void tst_SecurOSGateway::lostServerBacksOffAndRecovers()
{
    SecurOSServerPeer peer(cameraLogin, cameraPassword, "t");
    QVERIFY(peer.start());
    auto gateway = gatewayFor(peer);
    CameraStates states(*gateway);
    const Model::DeviceDescriptor device = camera("12");
    peer.setCameraState("12", "ARMED");
    gateway->attachDevice(int(Device::DeviceType::Beacon), device);
    QTRY_COMPARE_WITH_TIMEOUT(peer.authenticatedClients(), 1, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(states.of(device.uid), (QList<bool>{true, false, true}), waitMs);
    // Created once the gateway is connected, so entry 0 is the first attempt after the loss below.
    QSignalSpy scheduled(gateway.get(), &SecurOSRouterDevice::reconnectScheduled);
    // Taken while the server runs: it has to come back on the same ports, because the gateway
    // keeps the ones it was configured with.
    const quint16 httpPort = peer.httpPort();
    const quint16 wsPort = peer.wsPort();
    const int tokenRequests = peer.requests.count("/api/v1/ws_auth");

    peer.stop();
    QTRY_COMPARE_WITH_TIMEOUT(gateway->getCurrentFaultCode(), Model::Fault::FaultCommunication,
                              waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(states.routerDisconnected.value(device.uid), true, waitMs);
    // Each failed attempt waits a second longer: 0, 1 s, 2 s ...
    QTRY_VERIFY_WITH_TIMEOUT(scheduled.size() >= 3, waitMs);
    QCOMPARE(scheduled.at(0).front().toInt(), 0);
    QCOMPARE(scheduled.at(1).front().toInt(), 1000);
    QCOMPARE(scheduled.at(2).front().toInt(), 2000);

    // Changed while the server is down and not pushed afterwards, so the gateway can learn of
    // DISARMED just by reading the status again.
    peer.setCameraState("12", "DISARMED");
    QVERIFY(peer.start(httpPort, wsPort));
    QTRY_COMPARE_WITH_TIMEOUT(peer.authenticatedClients(), 1, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(gateway->getCurrentFaultCode(), Model::Fault::FaultNone, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(states.routerDisconnected.value(device.uid), false, waitMs);
    // The statuses are read again on the new connection; the token was kept.
    QTRY_COMPARE_WITH_TIMEOUT(states.of(device.uid), (QList<bool>{false, false, true}), waitMs);
    QCOMPARE(peer.requests.count("/api/v1/ws_auth"), tokenRequests);

    // After a success the next loss retries at once again.
    scheduled.clear();
    peer.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!scheduled.isEmpty(), waitMs);
    QCOMPARE(scheduled.front().front().toInt(), 0);
}

void tst_SecurOSGateway::cameraIdIsOnePathSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path"); // as the server receives it
    QTest::newRow("digits") << "12" << "/api/v1/cameras/12/status";
    QTest::newRow("space") << "cam 1" << "/api/v1/cameras/cam%201/status";
    QTest::newRow("slash") << "a/b" << "/api/v1/cameras/a%2Fb/status";
    // Escaping the slashes keeps the dots from being segments of their own. Left as it is,
    // "/api/v1/cameras/../../ws_auth/status" would resolve to "/api/ws_auth/status".
    QTest::newRow("dot segments") << "../../ws_auth" << "/api/v1/cameras/..%2F..%2Fws_auth/status";
    QTest::newRow("query and fragment") << "x?y#z" << "/api/v1/cameras/x%3Fy%23z/status";
    // The percent sign itself has to be escaped, giving "%25" followed by "41". Passed through
    // unchanged, "%41" would be decoded as the letter A and name another camera.
    QTest::newRow("percent") << "%41" << "/api/v1/cameras/%2541/status";
    // Each letter becomes two UTF-8 bytes, so the six letters give twelve escaped bytes.
    QTest::newRow("Cyrillic") << QStringLiteral("камера")
                              << "/api/v1/cameras/%D0%BA%D0%B0%D0%BC%D0%B5%D1%80%D0%B0/status";
}

void tst_SecurOSGateway::cameraIdIsOnePathSegment()
{
    // The id is the user's text: it reaches the server as the camera's own path segment,
    // never as a path of its own choosing.
    QFETCH(QString, id);
    QFETCH(QString, path);
    SecurOSServerPeer peer(cameraLogin, cameraPassword, "t");
    QVERIFY(peer.start());
    peer.setCameraState(id, "ARMED");
    auto gateway = gatewayFor(peer);
    CameraStates states(*gateway);
    const Model::DeviceDescriptor device = camera(id);
    gateway->attachDevice(int(Device::DeviceType::Beacon), device);
    QTRY_COMPARE(states.of(device.uid), (QList<bool>{true, false, true}));
    QVERIFY2(peer.requests.contains(path), qPrintable(peer.requests.join(u' ')));
    // Looks at every request, not just the expected one, so a single stray path fails the row even
    // if the right one was asked for too.
    for (const QString &request : std::as_const(peer.requests))
        QVERIFY2(request == path || request == "/api/v1/ws_auth", qPrintable(request));
}

void tst_SecurOSGateway::longMessagesAreRefused_data()
{
    // Taken from the gateway, so the rows follow the limit: a message of exactly that many bytes
    // is accepted, one byte more is refused. The warning texts expected in longMessagesAreRefused
    // spell out 65536 and must be changed along with it.
    const int cap = int(SecurOSRouterDevice::maximumMessageBytes);
    QTest::addColumn<bool>("webSocket"); // else the REST answer
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("REST answer at the cap") << false << cap << false;
    QTest::newRow("REST answer past the cap") << false << cap + 1 << true;
    QTest::newRow("WebSocket message at the cap") << true << cap << false;
    QTest::newRow("WebSocket message past the cap") << true << cap + 1 << true;
}

void tst_SecurOSGateway::longMessagesAreRefused()
{
    QFETCH(bool, webSocket);
    QFETCH(int, bytes);
    QFETCH(bool, refused);
    const QString statusPath = "/api/v1/cameras/12/status";
    SecurOSServerPeer peer(cameraLogin, cameraPassword, "t");
    QVERIFY(peer.start());
    peer.setCameraState("12", "ARMED");
    // Set up before the gateway exists, so no warning can slip past. failOnWarning fails the row
    // if a matching warning appears; ignoreMessage fails it if the expected one does not appear.
    if (!refused) {
        QTest::failOnWarning(QRegularExpression("longer than"));
    } else if (webSocket) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("closes the connection: the server sent a "
                                                "message longer than 65536 bytes"));
    } else {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("refuses an answer longer than 65536 bytes"));
    }
    // The REST rows need the padding before the gateway starts, as the status is requested soon
    // after it connects. The WebSocket rows add it later, so that their connection and first
    // status are of normal size.
    if (!webSocket)
        peer.setPaddedBytes(bytes);
    auto gateway = gatewayFor(peer);
    CameraStates states(*gateway);
    const Model::DeviceDescriptor device = camera("12");
    gateway->attachDevice(int(Device::DeviceType::Beacon), device);
    QTRY_COMPARE(peer.authenticatedClients(), 1);

    if (!webSocket) {
        QTRY_VERIFY(peer.requests.contains(statusPath));
        if (refused) {
            QTRY_COMPARE(gateway->getCurrentFaultCode(), Model::Fault::FaultCommunication);
            // Empty means that not all three tags were reported: the refused answer must not leave
            // a state behind.
            QVERIFY(states.of(device.uid).isEmpty());
        } else {
            QTRY_COMPARE(states.of(device.uid), (QList<bool>{true, false, true}));
            QCOMPARE(gateway->getCurrentFaultCode(), Model::Fault::FaultNone);
        }
        return;
    }
    // Waits for the normal status first, so that the padding set below cannot reach that answer.
    QTRY_COMPARE(states.of(device.uid), (QList<bool>{true, false, true}));
    // Created after the connection is up, so an entry means that the pushed message cost the
    // gateway its connection.
    QSignalSpy scheduled(gateway.get(), &SecurOSRouterDevice::reconnectScheduled);
    peer.setPaddedBytes(bytes);
    peer.pushCameraState("12", false, false, true);
    // Only that message: the status answer of the connection that follows comes as usual,
    // however soon the gateway asks for it.
    peer.setPaddedBytes(0);
    if (refused) {
        QTRY_VERIFY(!scheduled.isEmpty());
        // The refused push carried false, false, true. The old ARMED state must stand, and a
        // status read again after reconnecting gives the same values, so the check does not depend
        // on timing.
        QCOMPARE(states.of(device.uid), (QList<bool>{true, false, true}));
        // The next connection works again.
        QTRY_COMPARE(peer.authenticatedClients(), 1);
        QTRY_COMPARE(gateway->getCurrentFaultCode(), Model::Fault::FaultNone);
    } else {
        QTRY_COMPARE(states.of(device.uid), (QList<bool>{false, false, true}));
        QVERIFY(scheduled.isEmpty());
    }
}

void tst_SecurOSGateway::missingManagerIsConfigurationFault()
{
    // Built by hand rather than through gatewayFor, which would supply a network access manager.
    SecurOSRouterDevice gateway;
    gateway.configure({{"networkAddress", "127.0.0.1"}, {"httpPort", 1}, {"wsPort", 1}});
    QCOMPARE(gateway.getCurrentFaultCode(), Model::Fault::FaultConfiguration);
    // The address and ports are filled in, so the missing manager is what stops configure; no
    // socket may have been opened by then.
    QCOMPARE(gateway.webSocketState(), QAbstractSocket::UnconnectedState);
}

namespace {
// A Qt message handler is a plain function and cannot capture, so the list it fills is reached
// through this pointer. While it is null, messages are dropped.
QStringList *capturedTraces = nullptr;
// Does not pass messages on to the previous handler, so nothing is printed while it is installed.
void captureTrace(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedTraces)
        capturedTraces->append(message);
}
} // namespace

void tst_SecurOSGateway::tracesCarryNoCredentials()
{
    // Long and distinctive, because it is searched for as a substring. The "t" of the other tests
    // would be found in almost any trace.
    const QString token = QStringLiteral("tok-9f8e7d6c");
    SecurOSServerPeer peer(cameraLogin, cameraPassword, token);
    QVERIFY(peer.start());
    peer.setCameraState("12", "ARMED");
    // Set just around gatewayFor, so the gateway has to pick it up while it is created and
    // initialised, and the gateways of other tests stay quiet.
    qputenv("TARVIK_SECUROS_DEBUG", "1");
    auto gateway = gatewayFor(peer);
    qunsetenv("TARVIK_SECUROS_DEBUG");
    QStringList traces;
    // The list is connected before the handler is installed, so no message is dropped in between.
    capturedTraces = &traces;
    const QtMessageHandler previous = qInstallMessageHandler(captureTrace);
    gateway->attachDevice(int(Device::DeviceType::Beacon), camera("12"));
    QTRY_COMPARE_WITH_TIMEOUT(peer.authenticatedClients(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(peer.requests.contains("/api/v1/cameras/12/status"), waitMs);
    // Gives the status answer time to arrive and be traced; the peer having seen the request does
    // not mean that the reply has been read.
    QTest::qWait(100);
    // The handler is put back before the pointer is cleared and the checks run, so their own
    // output is printed normally.
    qInstallMessageHandler(previous);
    capturedTraces = nullptr;

    const QString joined = traces.join(u'\n');
    // The traces are on, so their absence below means something.
    QVERIFY2(joined.contains("HTTP_TX>>") && joined.contains("HTTP_RX<<")
                     && joined.contains("WS_TX>>"),
             qPrintable(joined));
    // The mask is eight asterisks for a token of twelve characters, so the trace does not give
    // away the length either.
    QVERIFY(joined.contains(R"({"token":"********","type":"auth"})"));
    // The form in which Basic authentication sends the login and password. It has to be searched
    // for separately: it reveals the password to anyone who decodes it, yet does not contain its
    // plain text.
    const QString basic = QString::fromLatin1(
            (cameraLogin + u':' + cameraPassword).toUtf8().toBase64());
    for (const QString &secret : {token, cameraPassword, basic})
        QVERIFY2(!joined.contains(secret), qPrintable(secret));
}

void tst_SecurOSGateway::passwordIsPublishedMasked()
{
    QFile file(":/tarvik/backend/hardware/router_devices/rest/securos/SecurOSRouter.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The type comes from the real descriptor in the resources, so the test fails if the password
    // parameter there loses the marking that hides it.
    const Model::DeviceTypeInfo type = Model::DeviceTypeInfo::fromDescriptorFile(
            QJsonDocument::fromJson(file.readAll()).object().toVariantMap());
    const QSet<QString> hidden = JsonAPI::DeviceDescriptor::passwordParameters(type);
    // Compares the whole set: a further hidden parameter fails as well, not just a missing one.
    QCOMPARE(hidden, QSet<QString>{"password"});

    Model::DeviceDescriptor gateway;
    gateway.persistentData = {{"networkAddress", "10.1.1.1"},
                              {"login", cameraLogin},
                              {"password", cameraPassword}};
    // The names to mask come from the type, the values from the device. The login is not in the
    // set, so it has to come through unchanged.
    const Model::DeviceDescriptor published
            = JsonAPI::DeviceDescriptor::maskPasswords(gateway, hidden);
    QCOMPARE(published.persistentData.value("password").toString(),
             JsonAPI::DeviceDescriptor::passwordMask());
    QCOMPARE(published.persistentData.value("login").toString(), cameraLogin);
}

// Supplies main with an application object, which the event loop behind the network classes and
// the QTRY waits needs. The .moc file is included below because classes with Q_OBJECT are defined
// in this source file rather than in a header.
QTEST_MAIN(tst_SecurOSGateway)
#include "tst_securosgateway.moc"
