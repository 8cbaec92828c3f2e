// The RS485 gateway behind a networked converter, against a converter peer on loopback:
// the "rs485-raw" command lines, the converter ids of gateways with one address, answers
// reaching the engine, the reconnect back-off on the gateway's clock with the fault it
// reports, and the limit on an answer line.
#include "hardware/router_devices/rs485/tcp/rs485tcprouterdevice.h"

#include "../../devices/devicetestsupport.h"
#include "devices/hostdevicescontroller.h"
#include "clocksteps.h"
#include "hardware/host_devices/serialpacket.h"
#include "manualclock.h"
#include "recordinggateway.h"
#include "rs485converterpeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using Type = Device::DeviceType;

namespace {

class TcpParameters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString networkAddress MEMBER networkAddress NOTIFY changed)
    Q_PROPERTY(int address MEMBER address NOTIFY changed)
    Q_PROPERTY(int speed MEMBER speed NOTIFY changed)
    Q_PROPERTY(int replyWaitTime MEMBER replyWaitTime NOTIFY changed)
    Q_PROPERTY(bool immediateRepeat MEMBER immediateRepeat NOTIFY changed)
    Q_PROPERTY(int pwmByte100 MEMBER pwmByte100 NOTIFY changed)
    Q_PROPERTY(int pwmByte80 MEMBER pwmByte80 NOTIFY changed)
    Q_PROPERTY(int pwmByte60 MEMBER pwmByte60 NOTIFY changed)
    Q_PROPERTY(int pwmByte40 MEMBER pwmByte40 NOTIFY changed)
    Q_PROPERTY(int pwmByte20 MEMBER pwmByte20 NOTIFY changed)
    Q_PROPERTY(int pwmByte0 MEMBER pwmByte0 NOTIFY changed)

public:
    QString networkAddress;
    int address = 12288;
    int speed = 9600;
    int replyWaitTime = 50;
    bool immediateRepeat = true;
    int pwmByte100 = 255, pwmByte80 = 204, pwmByte60 = 153, pwmByte40 = 102, pwmByte20 = 51,
        pwmByte0 = 0;

signals:
    void changed();
};

using RecordingTcpGateway = RecordingGateway<RS485TCPRouterDevice>;

const QDateTime start(QDate(2026, 7, 1), QTime(12, 0));

QByteArray withCrc(const QByteArray &bytes)
{
    return appendCrc16(bytes);
}

QJsonArray jsonBytes(const QByteArray &bytes)
{
    QJsonArray array;
    for (const char byte : bytes)
        array.append(int(quint8(byte)));
    return array;
}

} // namespace

class TestRS485TcpGateway : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lampLevelCommandLines();
    void sameAddressGetsNextId();
    void answerReachesEngine();
    void foreignAndFailedAnswers();
    void backOffAndRecovery();
    void backOffKeepsItsWaitsAcrossClockSteps_data();
    void backOffKeepsItsWaitsAcrossClockSteps();
    void overlongLineClosesConnection();
    void networkAddress_data();
    void networkAddress();
    void configureAnnouncesDisconnect();
    void commandLineFields_data();
    void commandLineFields();

private:
    // A gateway initialised with these parameters, configured and connected to the peer.
    std::unique_ptr<RecordingTcpGateway> connectedGateway(TcpParameters *parameters);
    std::unique_ptr<RecordingTcpGateway> gatewayWith(TcpParameters *parameters);

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<FaultsRegister> faults;
    std::unique_ptr<HostDevicesController> controller;
    std::unique_ptr<RS485ConverterPeer> peer;
};

void TestRS485TcpGateway::init()
{
    registerRS485TCPRouterQmlType();
    clock = std::make_unique<ManualClock>(start);
    faults = std::make_unique<FaultsRegister>(*clock);
    controller = std::make_unique<HostDevicesController>(faults->journal, faults->storage, nullptr,
                                                         faults->faults, nullptr, nullptr);
    peer = std::make_unique<RS485ConverterPeer>();
    QVERIFY(peer->listen());
}

void TestRS485TcpGateway::cleanup()
{
    peer.reset();
    controller.reset();
    faults.reset();
    clock.reset();
}

std::unique_ptr<RecordingTcpGateway> TestRS485TcpGateway::gatewayWith(TcpParameters *parameters)
{
    auto gateway = std::make_unique<RecordingTcpGateway>();
    gateway->setClock(*clock);
    parameters->setParent(gateway.get());
    gateway->setPersistentData(parameters);
    gateway->init(controller.get(), &faults->faults, {}, {}, QUrl("RS485TCPRouter.qml"),
                  QUuid::createUuid(), QUuid(), 1, Model::TypedValue::fromInteger(0), QUuid());
    return gateway;
}

std::unique_ptr<RecordingTcpGateway> TestRS485TcpGateway::connectedGateway(TcpParameters *parameters)
{
    parameters->networkAddress = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    auto gateway = gatewayWith(parameters);
    if (!QTest::qWaitFor([&] { return gateway->isConnected(); }, 5000))
        return nullptr;
    return gateway;
}

void TestRS485TcpGateway::lampLevelCommandLines()
{
    auto gateway = connectedGateway(new TcpParameters);
    QVERIFY(gateway);
    const QUuid lamp = gateway->attach(Type::Lamp, 0x1234);
    gateway->setLampPower(lamp, 50);

    const QByteArray frame = withCrc(QByteArray::fromHex("3000123400027f"));
    const QByteArray expected =
            R"({"command":"rs485-raw","data":[48,0,18,52,0,2,127,)"
            + QByteArray::number(quint8(frame.at(7))) + ',' + QByteArray::number(quint8(frame.at(8)))
            + R"(],"data_bits":8,"id":12288,"parity":"none","speed":9600,"stop_bits":1,"timeout":0})";
    QTRY_COMPARE(peer->rawLines().count(expected), 2);
    // The lamp also learns that it belongs to no group, with a frame of its own.
    QTRY_VERIFY(peer->rawLines().contains(
            QJsonDocument(QJsonObject{{"command", "rs485-raw"},
                                      {"data", jsonBytes(withCrc(QByteArray::fromHex("30001234 00edff")))},
                                      {"data_bits", 8},
                                      {"id", 12288},
                                      {"parity", "none"},
                                      {"speed", 9600},
                                      {"stop_bits", 1},
                                      {"timeout", 0}})
                    .toJson(QJsonDocument::Compact)));
    QTRY_VERIFY(gateway->pending.empty() && gateway->inFlight.empty());
}

void TestRS485TcpGateway::sameAddressGetsNextId()
{
    auto first = connectedGateway(new TcpParameters);
    auto second = connectedGateway(new TcpParameters);
    QVERIFY(first && second);
    QCOMPARE(first->converterId(), std::optional<quint16>(12288));
    QCOMPARE(second->converterId(), std::optional<quint16>(12289));

    second->attach(Type::Lamp, 0x0042);
    QTRY_VERIFY(!peer->commands().isEmpty());
    QCOMPARE(peer->commands().constLast().value("id").toInt(), 12289);

    // The first gateway's id is free again once it is gone.
    first.reset();
    auto third = connectedGateway(new TcpParameters);
    QVERIFY(third);
    QCOMPARE(third->converterId(), std::optional<quint16>(12288));
}

void TestRS485TcpGateway::answerReachesEngine()
{
    auto gateway = connectedGateway(new TcpParameters);
    QVERIFY(gateway);
    MRFRouterRequest request(0x0101);
    request.tag = MRFRouterRequest::TagPoll;
    request.payload = QByteArray::fromHex("0a");
    const QByteArray frame = RS485RouterDeviceBase::buildPacket(request, QByteArray::fromHex("3000")).data;
    peer->setReply(frame, QByteArray::fromHex("010203"));
    gateway->enqueue(request);

    QTRY_COMPARE(gateway->received.size(), 1);
    QCOMPARE(gateway->received.front().id, request.uid);
    QCOMPARE(gateway->received.front().data, QByteArray::fromHex("010203"));
    // The poll waited for its answer: the converter was told the reply wait.
    QCOMPARE(peer->commands().constLast().value("timeout").toInt(), 50);
    const auto match = gateway->matchesReply(gateway->received.front());
    QVERIFY(match);
    QCOMPARE(match->address, quint16(0));
    QCOMPARE(match->payload, QByteArray::fromHex("010203"));
    QTRY_VERIFY(gateway->inFlight.empty());
}

void TestRS485TcpGateway::foreignAndFailedAnswers()
{
    auto gateway = connectedGateway(new TcpParameters);
    QVERIFY(gateway);
    peer->setSilent(true);
    MRFRouterRequest request(0x0202);
    request.tag = MRFRouterRequest::TagPoll;
    request.payload = QByteArray::fromHex("0a");
    gateway->enqueue(request);
    QTRY_COMPARE(peer->commands().size(), 1);

    // Another gateway's answer and a broken line change nothing.
    peer->sendToAll(R"({"command":"rs485-raw","id":1,"success":true,"data":[9]})" "\n"
                    "{not json\n");
    QTest::qWait(50);
    QVERIFY(gateway->received.isEmpty());
    QCOMPARE(gateway->inFlight.size(), std::size_t(1));

    // A failed answer completes the request without a reply.
    peer->sendToAll(R"({"command":"rs485-raw","id":12288,"success":false,"data":[9]})" "\n");
    QTRY_VERIFY(gateway->inFlight.empty());
    QVERIFY(gateway->received.isEmpty());
}

void TestRS485TcpGateway::backOffAndRecovery()
{
    auto gateway = connectedGateway(new TcpParameters);
    QVERIFY(gateway);
    const QUuid lamp = gateway->attach(Type::Lamp, 0x1234);
    QSignalSpy routerDisconnected(gateway.get(), &RouterDeviceBase::deviceRouterDisconnected);
    const quint16 port = peer->port();
    const int acceptedBefore = peer->acceptedCount();
    gateway->setDebug(true);

    peer->shutDown();
    // The first retry is at once and is refused; the waits then grow by 300 ms.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Unconnected, reconnect in 0 ms"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Unconnected, reconnect in 300 ms"));
    QTRY_COMPARE(gateway->currentReconnectDelayMs(), 300);
    QVERIFY(!gateway->isConnected());
    QCOMPARE(gateway->currentFault().errorCode, Model::Fault::FaultCommunication);
    QVERIFY(!routerDisconnected.isEmpty());
    QCOMPARE(routerDisconnected.constLast().at(0).toUuid(), lamp);
    QCOMPARE(routerDisconnected.constLast().at(1).toBool(), true);

    // New requests while the link is down neither queue up nor hold the reconnection.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Unconnected, reconnect in 600 ms"));
    for (int i = 0; i < 20; ++i)
        gateway->setLampPower(lamp, i % 2 ? 20 : 80);
    QTest::qWait(100);
    QCOMPARE(gateway->currentReconnectDelayMs(), 300);
    clock->advance(std::chrono::milliseconds(300));
    QTRY_COMPARE(gateway->currentReconnectDelayMs(), 600);
    QVERIFY(gateway->pending.empty());

    QVERIFY(peer->listen(port));
    QTest::qWait(100);
    QVERIFY(!gateway->isConnected());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Connected"));
    clock->advance(std::chrono::milliseconds(600));
    QTRY_VERIFY(gateway->isConnected());
    QCOMPARE(gateway->currentFault().errorCode, Model::Fault::FaultNone);
    QCOMPARE(routerDisconnected.constLast().at(1).toBool(), false);
    QVERIFY(peer->acceptedCount() > acceptedBefore);
    // The level set while the link was down goes out.
    QTRY_VERIFY(!peer->commands().isEmpty());
}

void TestRS485TcpGateway::backOffKeepsItsWaitsAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    ClockSteps::addRows("converter away");
}

void TestRS485TcpGateway::backOffKeepsItsWaitsAcrossClockSteps()
{
    QFETCH(int, stepSeconds);
    auto gateway = connectedGateway(new TcpParameters);
    QVERIFY(gateway);
    auto *timer = gateway->findChild<QTimer *>(QStringLiteral("reconnectTimer"));
    QVERIFY(timer);
    peer->shutDown();
    QTRY_COMPARE_WITH_TIMEOUT(gateway->currentReconnectDelayMs(), 300, 5000);
    QVERIFY(!gateway->isConnected());
    // The test runs the timer's turns itself; a turn that starts an attempt stops it.
    const auto tickStartsAttempt = [&] {
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
        return !timer->isActive();
    };
    clock->set(clock->now().addSecs(stepSeconds));
    for (const int waitMs : {300, 600}) {
        const QByteArray wait = QByteArray::number(waitMs) + " ms wait";
        QVERIFY2(!tickStartsAttempt(), ("an attempt at the start of the " + wait).constData());
        clock->advance(std::chrono::milliseconds(waitMs - 1));
        QVERIFY2(!tickStartsAttempt(),
                 ("an attempt 1 ms before the end of the " + wait).constData());
        clock->advance(std::chrono::milliseconds(1));
        QVERIFY2(tickStartsAttempt(), ("no attempt at the end of the " + wait).constData());
        // The converter is still away: the next wait is longer.
        QTRY_COMPARE_WITH_TIMEOUT(gateway->currentReconnectDelayMs(), waitMs + 300, 5000);
    }
}

void TestRS485TcpGateway::overlongLineClosesConnection()
{
    auto gateway = connectedGateway(new TcpParameters);
    QVERIFY(gateway);
    QSignalSpy lost(gateway.get(), &RouterDeviceBase::disconnected);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("longer than 65536 bytes"));
    peer->sendToAll(QByteArray(70000, 'x') + '\n');
    QTRY_VERIFY(!lost.isEmpty());
    // It comes back on its own.
    QTRY_VERIFY(gateway->isConnected());
    QCOMPARE(peer->acceptedCount(), 2);
}

void TestRS485TcpGateway::networkAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("host without port") << "192.0.2.7" << "192.0.2.7" << 8887;
    QTest::newRow("host and port") << "192.0.2.7:9100" << "192.0.2.7" << 9100;
    QTest::newRow("empty") << "" << "" << 8887;
}

void TestRS485TcpGateway::networkAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);

    RecordingTcpGateway gateway;
    gateway.setClock(*clock);
    gateway.configure({{"networkAddress", text}});
    QCOMPARE(gateway.host(), host);
    QCOMPARE(int(gateway.port()), port);
    QCOMPARE(gateway.name(), QStringLiteral("RS485-TCP (%1:%2)").arg(host).arg(port));
    QVERIFY(!gateway.isConnected());
    // Without a connection a request is completed at once.
    MRFRouterRequest request(1);
    gateway.inFlight.push_back(request);
    gateway.transmit(request);
    QVERIFY(gateway.inFlight.empty());
}

void TestRS485TcpGateway::configureAnnouncesDisconnect()
{
    RS485TCPRouterDevice gateway;
    gateway.setClock(*clock);
    QSignalSpy lost(&gateway, &RouterDeviceBase::disconnected);
    gateway.configure({});
    QCOMPARE(lost.size(), 1);
    // No controller: no converter id, and the key is left out.
    QVERIFY(!gateway.converterId());
    QVERIFY(!gateway.commandLine(PacketData(QUuid(), "\x01", true)).contains("\"id\""));
}

void TestRS485TcpGateway::commandLineFields_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("replyExpected");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("example") << QVariantMap{{"speed", 9600}, {"replyWaitTime", 50}} << true
                             << QByteArray(R"({"command":"rs485-raw","data":[1,2,3],"data_bits":8,"parity":"none","speed":9600,"stop_bits":1,"timeout":50})");
    QTest::newRow("7E1.5 no reply")
            << QVariantMap{{"speed", 2400}, {"replyWaitTime", 80}, {"dataBits", 1}, {"parity", 1}, {"stopBits", 1}}
            << false
            << QByteArray(R"({"command":"rs485-raw","data":[1,2,3],"data_bits":7,"parity":"even","speed":2400,"stop_bits":1.5,"timeout":0})");
    QTest::newRow("5O2 mark")
            << QVariantMap{{"speed", 1200}, {"dataBits", 3}, {"parity", 4}, {"stopBits", 2}}
            << true
            << QByteArray(R"({"command":"rs485-raw","data":[1,2,3],"data_bits":5,"parity":"mark","speed":1200,"stop_bits":2,"timeout":0})");
}

void TestRS485TcpGateway::commandLineFields()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, replyExpected);
    QFETCH(QByteArray, line);

    RS485TCPRouterDevice gateway;
    gateway.configure(parameters);
    QCOMPARE(gateway.commandLine(PacketData(QUuid(), QByteArray::fromHex("010203"), replyExpected)),
             line);
}

QTEST_GUILESS_MAIN(TestRS485TcpGateway)
#include "tst_rs485tcpgateway.moc"
