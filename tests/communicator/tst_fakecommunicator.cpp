// The in-process communicator that model tests use, and through it the reply rules of the
// operations: recorded requests, answers, change reports, time-outs and fed publications.
#include "fakecommunicator.h"

#include "communicator/abstractcontroller.h"
#include "communicator/clientcontext.h"
#include "conversion/jsonapimodbusmapping.h"
#include "conversion/jsonapizone.h"

#include "tarviktest.h"

#include <QSignalSpy>

class TestFakeCommunicator : public QObject
{
    Q_OBJECT

private slots:
    void loginConnects();
    void requestsRecordedAndAnswered();
    void completionKinds();
    void modbusMappingNeedsExactlyOne_data();
    void modbusMappingNeedsExactlyOne();
    void expiryEndsEveryQuery();
    void publicationsRunTheDecoders();
    void contextScopeRestores();
};

void TestFakeCommunicator::loginConnects()
{
    FakeCommunicator comm;
    QSignalSpy group(&comm, &AbstractBackendCommunicator::userGroupChanged);
    comm.login(QStringLiteral("user"));
    QCOMPARE(comm.status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(comm.userGroup(), QStringLiteral("user"));
    QCOMPARE(group.size(), 1);
    // The login asks for the server time.
    QCOMPARE(comm.requests.size(), 1);
    QCOMPARE(comm.requests.first().resource(), QStringLiteral("system_time"));
}

void TestFakeCommunicator::requestsRecordedAndAnswered()
{
    FakeCommunicator comm;
    comm.login();
    Model::Zone zone;
    zone.name = QStringLiteral("Цех");
    std::vector<QUuid> uids{QUuid()};
    comm.addZones({zone}, [&uids](const std::vector<QUuid> &received) { uids = received; });
    const FakeCommunicator::Request request = comm.take(QStringLiteral("zones"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    QCOMPARE(request.link, QStringLiteral("zones"));
    QCOMPARE(request.document.data.size(), 1u);
    QCOMPARE(JsonAPI::Zone::fromVariant(request.document.data.front()).name, zone.name);
    const QUuid added = QUuid::createUuid();
    comm.replyUids(request, {added});
    QCOMPARE(uids, std::vector<QUuid>{added});

    // An upload is recorded as its pairs.
    Model::ImageItem item;
    item.image = Model::ImageItem::Image("png bytes", QStringLiteral("png"));
    comm.addImageItem(item);
    const FakeCommunicator::Request upload = comm.take(QStringLiteral("image_items"));
    QVERIFY(upload.keyValue);
    QCOMPARE(upload.message.find("image")->second, QByteArray("png bytes"));
    QCOMPARE(upload.message.find("format")->second, QByteArray("png"));
}

void TestFakeCommunicator::completionKinds()
{
    FakeCommunicator comm;
    comm.login();
    int users = 0;
    int actions = 0;
    comm.addUsers({Model::UserInfo()}, [&users] { ++users; });
    comm.setActiveActionProperties({Model::ActiveAction()}, [&actions] { ++actions; });
    comm.replyErrors(comm.take(QStringLiteral("users")), {{"refused", "Refused", ""}});
    comm.replyErrors(comm.take(QStringLiteral("active_action_properties")),
                     {{"refused", "Refused", ""}});
    // Completion on success skips a reply with errors; the active actions' always runs.
    QCOMPARE(users, 0);
    QCOMPARE(actions, 1);
    comm.addUsers({Model::UserInfo()}, [&users] { ++users; });
    comm.replyUids(comm.take(QStringLiteral("users")), {});
    QCOMPARE(users, 1);
}

void TestFakeCommunicator::modbusMappingNeedsExactlyOne_data()
{
    QTest::addColumn<int>("mappings");
    QTest::addColumn<bool>("called");
    QTest::addRow("none") << 0 << false;
    QTest::addRow("one") << 1 << true;
    QTest::addRow("two") << 2 << false;
}

void TestFakeCommunicator::modbusMappingNeedsExactlyOne()
{
    QFETCH(int, mappings);
    QFETCH(bool, called);
    FakeCommunicator comm;
    comm.login();
    bool received = false;
    comm.getModbusMapping([&received](const Model::ModbusMapping &) { received = true; });
    std::vector<JsonAPI::Entity> entities;
    for (int i = 0; i < mappings; ++i)
        entities.push_back(JsonAPI::Entity::fromVariant(
                JsonAPI::ModbusMapping::toVariant(Model::ModbusMapping())));
    comm.reply(comm.take(QStringLiteral("modbus_mapping")), JsonAPI::Response(entities));
    QCOMPARE(received, called);
}

void TestFakeCommunicator::expiryEndsEveryQuery()
{
    FakeCommunicator comm;
    comm.login();
    QSignalSpy log(&comm, &AbstractBackendCommunicator::logReceived);
    QSignalSpy faults(&comm, &AbstractBackendCommunicator::faultsHistoryFailed);
    QSignalSpy statistics(&comm, &AbstractBackendCommunicator::statisticsReceived);
    const QUuid logId = QUuid::createUuid(), faultsId = QUuid::createUuid(),
                statisticsId = QUuid::createUuid();
    comm.getLog(QDateTime::currentDateTimeUtc().addDays(-1), QDateTime::currentDateTimeUtc(), logId);
    comm.getFaultsHistory({}, {}, {}, faultsId);
    comm.getStatistics({}, {}, {}, Model::Statistics::Minute, statisticsId);
    QCOMPARE(comm.take(QStringLiteral("faults")).link,
             QStringLiteral("faults?from&to&uids=[]"));
    comm.expire();
    QCOMPARE(comm.pendingRequestCount(), 0);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().last().toUuid(), logId);
    // A history that did not come is told as a failure, never as a device without faults.
    QCOMPARE(faults.size(), 1);
    QCOMPARE(faults.first().first().toUuid(), faultsId);
    QCOMPARE(faults.first().last().toString(),
             QStringLiteral("Сервер не ответил на запрос истории сбоев"));
    QCOMPARE(statistics.size(), 1);
    QCOMPARE(statistics.first().last().toUuid(), statisticsId);
    QVERIFY(!statistics.first().first().value<Model::Statistics>().failure.isEmpty());
}

void TestFakeCommunicator::publicationsRunTheDecoders()
{
    FakeCommunicator comm;
    comm.login();
    QSignalSpy zones(&comm, &AbstractBackendCommunicator::zonesReceived);
    QSignalSpy devices(&comm, &AbstractBackendCommunicator::devicesReceived);
    QSignalSpy version(&comm, &AbstractBackendCommunicator::serverVersionChanged);
    Model::Zone zone;
    zone.uid = QUuid::createUuid();
    comm.publish("zones", {JsonAPI::Entity::fromVariant(JsonAPI::Zone::toVariant(zone))});
    QCOMPARE(zones.size(), 1);
    QCOMPARE(zones.first().first().value<std::vector<Model::Zone>>().front().uid, zone.uid);
    // The devices of a message are read with that message's version, set before decoding.
    QVersionNumber seen;
    connect(&comm, &AbstractBackendCommunicator::devicesReceived, &comm,
            [&comm, &seen] { seen = comm.serverVersion(); });
    comm.publish("devices", {}, QVersionNumber(5, 2, 0));
    QCOMPARE(devices.size(), 1);
    QCOMPARE(seen, QVersionNumber(5, 2, 0));
    // The login gave the client's version already: only the change to 5.2.0 is news.
    QCOMPARE(version.size(), 1);

    // The key is the text before the "/": any locale reaches the same decoder.
    QSignalSpy types(&comm, &AbstractBackendCommunicator::devicesTypesReceived);
    comm.publish("device_types/en_GB", {JsonAPI::Entity()}, QVersionNumber(5, 2, 0));
    comm.publish("device_types/ru_RU", {}, QVersionNumber(5, 2, 0));
    comm.publish("alarms/ru_RU", {JsonAPI::Entity()}, QVersionNumber(5, 2, 0));
    QCOMPARE(types.size(), 2);
    QCOMPARE(types.first().first().value<std::vector<Model::DeviceTypeInfo>>().size(), 1u);
}

void TestFakeCommunicator::contextScopeRestores()
{
    FakeCommunicator comm;
    QVERIFY(ClientContext::communicator() == nullptr);
    {
        ClientContext::Scope scope({&comm, nullptr, nullptr});
        QCOMPARE(ClientContext::communicator(), &comm);
        class Controller : public AbstractController
        {
        public:
            using AbstractController::AbstractController;
            AbstractBackendCommunicator *communicator() const { return m_communicator; }
        };
        Controller controller(ClientContext::communicator());
        QCOMPARE(controller.communicator(), &comm);
    }
    QVERIFY(ClientContext::communicator() == nullptr);
}

QTEST_MAIN(TestFakeCommunicator)
#include "tst_fakecommunicator.moc"
