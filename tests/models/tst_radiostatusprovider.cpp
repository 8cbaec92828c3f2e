// The radio status singleton: the status of one gateway by its kind's text, the poll timer's
// controls and their signals, and the status reply it shares with the gateway list model.
#include "fakecommunicator.h"

#include "conversion/jsonapiradiostatus.h"
#include "conversion/jsonapisettings.h"
#include "models/radiodeviceslistmodel.h"
#include "models/radiostatusprovider.h"

#include "tarviktest.h"

#include <QSignalSpy>

#include <algorithm>
#include <memory>

// Runs the provider against an in-process communicator. A test calls update() or a timer control,
// answerStatus() takes the recorded request and replies to it, and the provider's state and
// signals are then checked. Qt Test runs init() and cleanup() around each test and each data row,
// so no records, requests or timer settings carry over.
class tst_RadioStatusProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusFor_data();
    void statusFor();
    void timerControls();
    void intervalFloor_data();
    void intervalFloor();
    void pollsWhileRunning();
    void everyReplyNotifies();
    void sharedWithTheListModel();

private:
    // Needs an outstanding "radio_status" request, so a test calls update() or the list's
    // updateRadioStatus() first. The records pass through the same JSON conversion as real ones,
    // and the reply carries the client's own version, so both ends agree on it.
    void answerStatus(const std::vector<Model::RadioStatus> &records)
    {
        std::vector<JsonAPI::Entity> entities;
        for (const Model::RadioStatus &record : records)
            entities.push_back(
                    JsonAPI::Entity::fromVariant(JsonAPI::RadioStatus::toVariant(record)));
        JsonAPI::Response response(entities);
        response.serverVersion = JsonBackendCommunicator::clientVersion();
        m_comm->reply(m_comm->take("radio_status"), response);
    }

    // Declared before the provider so that it is destroyed after it, the order cleanup() also
    // keeps.
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<RadioStatusProvider> m_provider;
};

void tst_RadioStatusProvider::init()
{
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    // Drops what the login recorded, so that a test sees just the requests made from here on.
    m_comm->requests.clear();
    m_provider = std::make_unique<RadioStatusProvider>(m_comm.get());
}

void tst_RadioStatusProvider::cleanup()
{
    // The provider was given a raw pointer to the communicator, so it has to go first.
    m_provider.reset();
    m_comm.reset();
}

void tst_RadioStatusProvider::statusFor_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariantMap>("expected");
    // The index is unsigned here, as in the map the provider returns, which matters for the
    // negative row below.
    const auto map
            = [](const QString &type, uint index, bool working, uint low, uint normal, uint high) {
                  return QVariantMap{{"deviceType", type},
                                     {"deviceIndex", index},
                                     {"working", working},
                                     {"lowPriorityLatency", low},
                                     {"normalPriorityLatency", normal},
                                     {"highPriorityLatency", high}};
              };
    QTest::addRow("lora") << "lora" << 0 << map("lora", 0, true, 1, 2, 3);
    QTest::addRow("LoRa") << "LoRa" << 0 << map("lora", 0, true, 1, 2, 3);
    QTest::addRow("LORA") << "LORA" << 0 << map("lora", 0, true, 1, 2, 3);
    // Two records share rs485 and index 1. The earlier one wins, so the latency is 7 and not 8.
    QTest::addRow("first of two") << "rs485" << 1 << map("rs485", 1, false, 7, 0, 0);
    // Only mrf 0 was reported. The asked kind and index come back with working false and zero
    // latencies, not an empty map.
    QTest::addRow("absent index") << "mrf" << 1 << map("mrf", 1, false, 0, 0, 0);
    QTest::addRow("unknown kind") << "zigbee" << 2 << map("none", 2, false, 0, 0, 0);
    // The int -1 is returned as an unsigned 32-bit index, 4294967295, and matches no record.
    QTest::addRow("negative index") << "mrf" << -1 << map("mrf", 4294967295u, false, 0, 0, 0);
}

void tst_RadioStatusProvider::statusFor()
{
    QFETCH(QString, type);
    QFETCH(int, index);
    QFETCH(QVariantMap, expected);
    m_provider->update();
    answerStatus({Model::RadioStatus(Model::RadioType::Mrf, 0, true, 9, 9, 9),
                  Model::RadioStatus(Model::RadioType::Lora, 0, true, 1, 2, 3),
                  Model::RadioStatus(Model::RadioType::Rs485, 1, false, 7, 0, 0),
                  Model::RadioStatus(Model::RadioType::Rs485, 1, true, 8, 8, 8)});
    // The duplicate rs485 record is stored too, so it is the lookup that picks between them.
    QCOMPARE(m_provider->status().size(), std::size_t(4));
    QCOMPARE(m_provider->statusFor(type, index).toMap(), expected);
}

void tst_RadioStatusProvider::timerControls()
{
    QSignalSpy running(m_provider.get(), &RadioStatusProvider::runningChanged);
    QSignalSpy interval(m_provider.get(), &RadioStatusProvider::intervalChanged);
    QCOMPARE(m_provider->running(), false);
    QCOMPARE(m_provider->interval(), 1000);

    // start() sets the interval without intervalChanged; only runningChanged tells of it.
    m_provider->start(5000);
    QCOMPARE(m_provider->running(), true);
    QCOMPARE(m_provider->interval(), 5000);
    QCOMPARE(running.size(), 1);
    QCOMPARE(interval.size(), 0);
    // Called by name without an argument, as QML may do: the default of 1000 replaces the 5000,
    // and runningChanged comes again although the timer was running already.
    QVERIFY(QMetaObject::invokeMethod(m_provider.get(), "start"));
    QCOMPARE(m_provider->interval(), 1000);
    QCOMPARE(running.size(), 2);

    // The interval is 1000 already, so setting it again is silent, while 250 is told once.
    m_provider->setInterval(1000);
    QCOMPARE(interval.size(), 0);
    m_provider->setInterval(250);
    QCOMPARE(interval.size(), 1);
    QCOMPARE(m_provider->property("interval").toInt(), 250);
    QVERIFY(m_provider->running());

    // Unlike the interval, running is told even when it stays the same: this makes 3, and the two
    // stops and setRunning(false) below bring it to 6.
    m_provider->setProperty("running", true);
    QCOMPARE(running.size(), 3);
    m_provider->stop();
    QCOMPARE(m_provider->running(), false);
    m_provider->stop();
    m_provider->setRunning(false);
    QCOMPARE(running.size(), 6);
    QCOMPARE(m_provider->interval(), 250);
}

void tst_RadioStatusProvider::intervalFloor_data()
{
    QTest::addColumn<bool>("byStart"); // else by the interval's setter
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("expected");
    const int floor = RadioStatusProvider::MinimumInterval;
    for (const bool byStart : {true, false}) {
        const char *how = byStart ? "start" : "setInterval";
        QTest::addRow("%s(-1)", how) << byStart << -1 << floor;
        QTest::addRow("%s(0)", how) << byStart << 0 << floor;
        // One below the floor is raised to it, while the floor itself and one above it are kept as
        // given.
        QTest::addRow("%s(floor - 1)", how) << byStart << floor - 1 << floor;
        QTest::addRow("%s(floor)", how) << byStart << floor << floor;
        QTest::addRow("%s(floor + 1)", how) << byStart << floor + 1 << floor + 1;
    }
}

void tst_RadioStatusProvider::intervalFloor()
{
    QFETCH(bool, byStart);
    QFETCH(int, interval);
    QFETCH(int, expected);
    if (byStart)
        m_provider->start(interval);
    else
        m_provider->setInterval(interval);
    QCOMPARE(m_provider->interval(), expected);
    // start() also sets the timer going; setInterval() on a stopped timer leaves it stopped.
    QCOMPARE(m_provider->running(), byStart);
}

void tst_RadioStatusProvider::pollsWhileRunning()
{
    // Counts the recorded requests without taking them, so the number only grows during the test.
    const auto polls = [this] {
        return std::count_if(m_comm->requests.begin(), m_comm->requests.end(),
                             [](const FakeCommunicator::Request &request) {
                                 return request.resource() == QLatin1String("radio_status");
                             });
    };
    m_provider->setInterval(RadioStatusProvider::MinimumInterval);
    QCOMPARE(polls(), 0);
    m_provider->setRunning(true);
    // Waits in the event loop, which the timer needs to fire. Two polls show that it repeats, and
    // nothing here answers the first before the second goes out.
    QTRY_VERIFY(polls() >= 2);
    m_provider->stop();
    QVERIFY(!m_provider->running());
}

void tst_RadioStatusProvider::everyReplyNotifies()
{
    QSignalSpy changed(m_provider.get(), &RadioStatusProvider::radioStatusChanged);
    const std::vector<Model::RadioStatus> same{
            Model::RadioStatus(Model::RadioType::Mrf, 0, true, 1, 1, 1)};
    m_provider->update();
    // The second reply equals the first and is still told, so a listener can't take the signal as
    // proof of a change.
    answerStatus(same);
    m_provider->update();
    answerStatus(same);
    QCOMPARE(changed.size(), 2);
    m_provider->update();
    // An empty reply replaces the old records: mrf 0, working until now, reads as not working.
    answerStatus({});
    QCOMPARE(changed.size(), 3);
    QCOMPARE(m_provider->statusFor("mrf", 0).toMap().value("working").toBool(), false);
}

void tst_RadioStatusProvider::sharedWithTheListModel()
{
    RadioDevicesListModel list(m_comm.get());
    Model::Settings settings;
    // The list needs a gateway in its settings to have a row 0 for the status to land in.
    settings.lora.emplace_back();
    m_comm->publish("settings",
                    {JsonAPI::Entity::fromVariant(JsonAPI::Settings::toVariant(settings))});
    const auto listAverage = [&list] {
        return list.data(list.index(0, 0), RadioDevicesListModel::AverageLatencyRole).toUInt();
    };

    list.updateRadioStatus();
    // The list asked, and the provider gets the answer as well. The average is 40, where a plain
    // mean of 0, 40 and 0 would be 13.
    answerStatus({Model::RadioStatus(Model::RadioType::Lora, 0, true, 0, 40, 0)});
    QCOMPARE(m_provider->statusFor("lora", 0).toMap().value("normalPriorityLatency").toUInt(), 40u);
    QCOMPARE(listAverage(), 40u);

    // Now the provider asks and the list follows, from 40 to 10.
    m_provider->update();
    answerStatus({Model::RadioStatus(Model::RadioType::Lora, 0, true, 0, 10, 0)});
    QCOMPARE(listAverage(), 10u);
    QCOMPARE(m_provider->statusFor("LoRa", 0).toMap().value("deviceType").toString(),
             QStringLiteral("lora"));
}

TARVIK_TEST_MAIN(tst_RadioStatusProvider)
#include "tst_radiostatusprovider.moc"
