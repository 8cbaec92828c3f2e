// The server's clock in the client: the state before the server has told its time, the
// second-by-second advance and its rephasing by every received time, the time information
// (told apart from the stand-in until the server answered in this connection), and the
// requests that set and refresh it.
#include "app/client/servertimecontroller.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapitimeinfo.h"
#include "fakecommunicator.h"

#include "tarviktest.h"

#include <QElapsedTimer>
#include <QJSValue>
#include <QQmlEngine>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

const QDateTime ServerTime(QDate(2024, 12, 23), QTime(10, 15, 0));

JsonAPI::Response timeInfoResponse(const Model::TimeInfo &info)
{
    JsonAPI::Response response(std::vector<JsonAPI::Entity>{
            JsonAPI::Entity::fromVariant(JsonAPI::TimeInfo::toVariant(info))});
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response;
}

} // namespace

class tst_ServerTimeController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void beforeFirstTime();
    void advancesEachSecond();
    void receivedTimeRephases();
    void timeInfoFromServer();
    void receivedOnlyInThisConnection();
    void setTimeSendsAndCallsBack_data();
    void setTimeSendsAndCallsBack();
    void refreshAsksInThisThread();

private:
    // The communicator's own time received, as a ping or time reply delivers it.
    void receive(const QDateTime &time) { emit m_communicator->timeReceived(time); }

    std::unique_ptr<FakeCommunicator> m_communicator;
    std::unique_ptr<ServerTimeController> m_controller;
};

void tst_ServerTimeController::init()
{
    m_communicator = std::make_unique<FakeCommunicator>();
    m_controller = std::make_unique<ServerTimeController>(m_communicator.get());
}

void tst_ServerTimeController::cleanup()
{
    m_controller.reset();
    m_communicator.reset();
}

void tst_ServerTimeController::beforeFirstTime()
{
    QVERIFY(!m_controller->time().isValid());
    QVERIFY(m_controller->timeString().isEmpty());
    const QVariantMap info = m_controller->timeInfo().toMap();
    QCOMPARE(info.value(u"timezone"_s), QVariant(u"UTC"_s));
    QCOMPARE(info.value(u"ntp"_s), QVariant(false));
    QCOMPARE(info.value(u"timezonesList"_s), QVariant(QVariantList()));
    QVERIFY(info.value(u"time"_s).toDateTime().isValid());
    // Nothing ticks before the server has told its time.
    QSignalSpy changed(m_controller.get(), &ServerTimeController::timeChanged);
    // Only a bounded wait, longer than a tick, shows that nothing ticks.
    QTest::qWait(1200);
    QCOMPARE(changed.size(), 0);
}

void tst_ServerTimeController::advancesEachSecond()
{
    QSignalSpy text(m_controller.get(), &ServerTimeController::timeStringChanged);
    receive(ServerTime);
    QCOMPARE(m_controller->time(), ServerTime);
    QCOMPARE(m_controller->timeString(), u"10:15 23.12.2024"_s);
    QCOMPARE(text.size(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(m_controller->time(), ServerTime.addSecs(2), 4000);
    QCOMPARE(m_controller->time(), QDateTime(QDate(2024, 12, 23), QTime(10, 15, 2)));
    QCOMPARE(m_controller->timeString(), u"10:15 23.12.2024"_s);
    QCOMPARE(m_controller->property("timeString").toString(), u"10:15 23.12.2024"_s);
    QCOMPARE(text.size(), 3);

    // The text follows across the minute.
    receive(QDateTime(QDate(2025, 2, 3), QTime(9, 4, 59)));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->timeString(), u"09:05 03.02.2025"_s, 3000);
}

void tst_ServerTimeController::receivedTimeRephases()
{
    QSignalSpy changed(m_controller.get(), &ServerTimeController::timeChanged);
    receive(ServerTime);
    // Part way into the controller's own second: a fixed wait by what it stands for.
    QTest::qWait(700);
    const qsizetype before = changed.size();
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    receive(ServerTime.addSecs(60));
    QCOMPARE(changed.size(), before + 1);
    // The next tick is a whole second after the second time, not after the first one.
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), before + 2, 3000);
    QVERIFY2(sinceSecond.elapsed() >= 950, qPrintable(QString::number(sinceSecond.elapsed())));
    QCOMPARE(m_controller->time(), ServerTime.addSecs(61));
}

void tst_ServerTimeController::timeInfoFromServer()
{
    QSignalSpy info(m_controller.get(), &ServerTimeController::timeInfoChanged);
    const Model::TimeInfo server(ServerTime, u"Europe/Tallinn"_s, true,
                                 {u"Europe/Berlin"_s, u"Europe/Tallinn"_s});
    m_communicator->login();
    m_controller->refreshTimeInfo();
    const FakeCommunicator::Request request = m_communicator->takeLast(u"system_time"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Get);
    // Nothing until the answer.
    QCOMPARE(info.size(), 0);
    m_communicator->reply(request, timeInfoResponse(server));

    QCOMPARE(info.size(), 1);
    const QVariantMap map = m_controller->timeInfo().toMap();
    QCOMPARE(map.value(u"timezone"_s), QVariant(u"Europe/Tallinn"_s));
    QCOMPARE(map.value(u"ntp"_s), QVariant(true));
    QCOMPARE(map.value(u"timezonesList"_s),
             QVariant(QVariantList{u"Europe/Berlin"_s, u"Europe/Tallinn"_s}));
    QCOMPARE(map.value(u"time"_s).toDateTime(), ServerTime);
    // The same reply sets the clock.
    QCOMPARE(m_controller->time(), ServerTime);
}

void tst_ServerTimeController::receivedOnlyInThisConnection()
{
    QVERIFY(!m_controller->timeInfoReceived());
    m_communicator->login();
    QVERIFY(!m_controller->timeInfoReceived());
    m_controller->refreshTimeInfo();
    m_communicator->reply(m_communicator->takeLast(u"system_time"_s),
                          timeInfoResponse(Model::TimeInfo(ServerTime, u"Europe/Tallinn"_s, true,
                                                           {u"Europe/Tallinn"_s})));
    QVERIFY(m_controller->timeInfoReceived());

    // Gone with the connection; the map stays for the screen to show until the next answer.
    QSignalSpy info(m_controller.get(), &ServerTimeController::timeInfoChanged);
    m_communicator->disconnectFromServer();
    QVERIFY(!m_controller->timeInfoReceived());
    QCOMPARE(info.size(), 1);
    QCOMPARE(m_controller->timeInfo().toMap().value(u"timezone"_s), QVariant(u"Europe/Tallinn"_s));
    m_communicator->login();
    QVERIFY(!m_controller->timeInfoReceived());
    m_controller->refreshTimeInfo();
    m_communicator->reply(m_communicator->takeLast(u"system_time"_s),
                          timeInfoResponse(Model::TimeInfo(ServerTime, u"Asia/Tokyo"_s, false,
                                                           {u"Asia/Tokyo"_s})));
    QVERIFY(m_controller->timeInfoReceived());
}

void tst_ServerTimeController::setTimeSendsAndCallsBack_data()
{
    QTest::addColumn<QString>("callback");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("calls");

    QTest::addRow("function, accepted") << u"(function() { calls += 1; })"_s << true << 1;
    QTest::addRow("function, refused") << u"(function() { calls += 1; })"_s << false << 0;
    QTest::addRow("not a function") << u"42"_s << true << 0;
}

void tst_ServerTimeController::setTimeSendsAndCallsBack()
{
    QFETCH(QString, callback);
    QFETCH(bool, accepted);
    QFETCH(int, calls);

    // The client's own engine, which every answer of a save is handed to while it exists.
    QQmlEngine engine;
    const ClientContext::Scope context(ClientContext::Objects{nullptr, &engine, nullptr});
    engine.globalObject().setProperty(u"calls"_s, 0);
    const QJSValue function = engine.evaluate(callback);
    m_communicator->login();
    m_communicator->requests.clear();

    m_controller->setTime(ServerTime, u"Europe/Tallinn"_s, true, function);
    const FakeCommunicator::Request request = m_communicator->take(u"system_time"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    QCOMPARE(request.document.data.size(), 1u);
    const Model::TimeInfo sent = JsonAPI::TimeInfo::fromVariant(request.document.data.front());
    QCOMPARE(sent.time, ServerTime);
    QCOMPARE(sent.timezone, u"Europe/Tallinn"_s);
    QCOMPARE(sent.ntp, true);
    QVERIFY(sent.timezonesList.empty());
    QCOMPARE(engine.globalObject().property(u"calls"_s).toInt(), 0);

    if (accepted)
        m_communicator->replyUids(request, {});
    else
        m_communicator->replyErrors(request, {{u"forbidden"_s, u"Forbidden"_s, QString()}});
    QCOMPARE(engine.globalObject().property(u"calls"_s).toInt(), calls);
}

void tst_ServerTimeController::refreshAsksInThisThread()
{
    m_communicator->login();
    m_communicator->requests.clear();
    m_controller->refreshTimeInfo();
    // Sent before the call returned: no task of another thread uses the communicator.
    QCOMPARE(m_communicator->requests.size(), 1);
    QCOMPARE(m_communicator->requests.first().resource(), u"system_time"_s);
}

TARVIK_TEST_MAIN(tst_ServerTimeController)
#include "tst_servertimecontroller.moc"
