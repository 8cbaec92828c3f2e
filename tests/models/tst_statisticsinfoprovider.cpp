// The statistics overview's figures: counts that follow the client's data cache, the
// store's span and sizes from one "statistics_info" request, a request that fails however it
// fails (the figures of the last answer stay, with the reason they are not current), the
// megabyte conversion at its bounds, and a reply that finds the provider gone.
#include "models/statistics/statisticsinfoprovider.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapistatisticsinfo.h"
#include "fakecommunicator.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The random uid keeps two devices with the same url distinct, so a list can hold duplicates of a
// url to be counted together.
Model::DeviceDescriptor device(const QString &url)
{
    Model::DeviceDescriptor descriptor;
    descriptor.url = QUrl(url);
    descriptor.uid = QUuid::createUuid();
    return descriptor;
}

// Count must not be negative, since the cast to size_t would turn it into a huge length. Each call
// makes new uids, so two lists of equal length still hold different zones.
std::vector<Model::Zone> zones(int count)
{
    std::vector<Model::Zone> result(static_cast<std::size_t>(count));
    for (Model::Zone &zone : result)
        zone.uid = QUuid::createUuid();
    return result;
}

JsonAPI::Response infoAnswer(const Model::StatisticsInfo &info)
{
    JsonAPI::Response response(JsonAPI::StatisticsInfo::toVariant(info));
    // The reply reports the client's own version as the server's, so the two are equal in these
    // tests.
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response;
}

} // namespace

// The tests feed the provider by two routes: signals emitted on the fake communicator carry the
// cached lists behind the counts, while the store's figures come as replies to requests taken from
// it.
class TestStatisticsInfoProvider : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test function, and around each row of a
    // data-driven one, so no row sees the connection state or requests of another.
    void init();
    void cleanup();
    void countsFollowTheCache();
    void refresh();
    void failedRefreshKeepsFigures_data();
    void failedRefreshKeepsFigures();
    void replyAfterTheProviderIsGone();
    void megabytes_data();
    void megabytes();

private:
    // Declared before the scope, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the scope goes first even without cleanup().
    std::unique_ptr<FakeCommunicator> communicator;
    std::unique_ptr<ClientContext::Scope> scope;
};

void TestStatisticsInfoProvider::init()
{
    communicator = std::make_unique<FakeCommunicator>();
    communicator->login();
    scope = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{communicator.get(), nullptr, nullptr});
    // Drops whatever login and the setup of the scope recorded, so a test sees only the requests
    // it causes itself.
    communicator->requests.clear();
}

void TestStatisticsInfoProvider::cleanup()
{
    // The scope goes before the communicator it points to.
    scope.reset();
    communicator.reset();
}

void TestStatisticsInfoProvider::countsFollowTheCache()
{
    // What the cache holds before the provider exists is counted at construction.
    emit communicator->devicesReceived({device(u"Lamp.qml"_s), device(u"Lamp.qml"_s),
                                        device(u"ElectricMeter.qml"_s)});
    emit communicator->zonesReceived(zones(2));
    StatisticsInfoProvider provider;
    QCOMPARE(provider.devicesCount(), 3);
    // Devices are grouped by url, not by uid: two lamps and one meter give two entries whose
    // counts add up to the 3 above.
    QCOMPARE(provider.countByUrl(),
             QVariantMap({{u"Lamp.qml"_s, 2}, {u"ElectricMeter.qml"_s, 1}}));
    QCOMPARE(provider.zonesCount(), 2);
    QCOMPARE(provider.partsCount(), 0);
    // Before any reply the store's figures are empty.
    QVERIFY(provider.statisticsStart().isNull());
    QCOMPARE(provider.databaseSizeMb(), 0.0);

    // The spy starts after construction, so the initial counting isn't included in the number
    // checked below.
    QSignalSpy updated(&provider, &StatisticsInfoProvider::shopInfoUpdated);
    emit communicator->shopPartsReceived(std::vector<Model::ShopPart>(4));
    QCOMPARE(provider.partsCount(), 4);
    // The same number of zones still tells QML.
    emit communicator->zonesReceived(zones(2));
    // One signal for the parts and one for the zones, although the zone count stayed at 2.
    QCOMPARE(updated.size(), 2);
    // An empty list replaces the cached devices, so the url entries must vanish rather than stay
    // with a count of zero.
    emit communicator->devicesReceived({});
    QCOMPARE(provider.devicesCount(), 0);
    QVERIFY(provider.countByUrl().isEmpty());
    // No request for any of it.
    QCOMPARE(communicator->requests.size(), 0);
}

void TestStatisticsInfoProvider::refresh()
{
    StatisticsInfoProvider provider;
    QSignalSpy updated(&provider, &StatisticsInfoProvider::statisticsInfoUpdated);
    provider.refresh();
    const FakeCommunicator::Request request = communicator->take(u"statistics_info"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Get);
    Model::StatisticsInfo info;
    // UTC keeps the expected times independent of the time zone of the machine that runs the test.
    info.dataFrom = QDateTime(QDate(2024, 1, 2), QTime(3, 0), Qt::UTC);
    info.dataTo = QDateTime(QDate(2024, 5, 6), QTime(7, 0), Qt::UTC);
    info.statisticsSize = 1048576;
    // 1025 KiB is 1025 / 1024 = 1.0009765625 MB, while the 1023 bytes below hold no whole KiB and
    // so give 0.0. Three different sizes also reveal a mix-up between the fields.
    info.logSize = 1025 * 1024;
    info.availableSize = 1023;
    communicator->reply(request, infoAnswer(info));
    // Runs the event loop until the signal comes, so the reply needn't be handled inside reply().
    QTRY_COMPARE(updated.size(), 1);
    QCOMPARE(provider.statisticsStart(), info.dataFrom);
    QCOMPARE(provider.statisticsEnd(), info.dataTo);
    QCOMPARE(provider.databaseSizeMb(), 1.0);
    QCOMPARE(provider.logSizeMb(), 1.0009765625);
    QCOMPARE(provider.availableSpaceMb(), 0.0);
}

void TestStatisticsInfoProvider::failedRefreshKeepsFigures_data()
{
    // The first column is a key that selects a branch in the test; the second is the exact text
    // the provider must expose, so a change of wording there has to be repeated here.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::addRow("unreadable at the server")
            << u"storage"_s << u"Не удалось прочитать статистику"_s;
    // Uses the same error code as the row above but adds a detail, which must win over the general
    // message; the next row has neither, which leaves the code itself as the reason.
    QTest::addRow("refused with a detail") << u"detail"_s << u"Хранилище занято"_s;
    QTest::addRow("refused with a code alone") << u"code"_s << u"internal_error"_s;
    QTest::addRow("timed out")
            << u"timeout"_s << u"Сервер не ответил на запрос сведений о статистике"_s;
    QTest::addRow("reply not JSON")
            << u"notJson"_s << u"Ответ сервера на запрос сведений о статистике не читается"_s;
    QTest::addRow("reply without the figures")
            << u"noData"_s << u"Ответ сервера на запрос сведений о статистике не читается"_s;
    QTest::addRow("answered as a download")
            << u"keyValue"_s << u"Ответ сервера на запрос сведений о статистике не читается"_s;
    QTest::addRow("never sent") << u"unsent"_s << u"Запрос сведений о статистике прерван"_s;
}

// A refresh that brings no figures leaves those of the last answer, and says why they are not
// current; the next answer clears the reason.
void TestStatisticsInfoProvider::failedRefreshKeepsFigures()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    StatisticsInfoProvider provider;
    QSignalSpy updated(&provider, &StatisticsInfoProvider::statisticsInfoUpdated);
    Model::StatisticsInfo info;
    // 3 MB differs from both the initial 0.0 and the later 2 MB, so each check shows which answer
    // the figures come from.
    info.statisticsSize = 3 * 1048576;
    provider.refresh();
    communicator->reply(communicator->take(u"statistics_info"_s), infoAnswer(info));
    QTRY_COMPARE_WITH_TIMEOUT(updated.size(), 1, TarvikTest::DefaultWaitMs);
    // The property is read by name, and an unknown name would also give an empty string; the
    // comparison with a non-empty reason further down is what proves it exists.
    QCOMPARE(provider.property("failure").toString(), QString());

    if (failure == u"unsent")
        communicator->disconnectFromServer();
    provider.refresh();
    const FakeCommunicator::Request request = communicator->take(u"statistics_info"_s);
    // Only the request made while disconnected has an empty id. That row has no branch below,
    // because there is nothing to reply to.
    QCOMPARE(request.id.isEmpty(), failure == u"unsent");
    if (failure == u"storage")
        communicator->replyErrors(request, {{u"storage_error"_s, reason, QString()}});
    else if (failure == u"detail")
        communicator->replyErrors(request, {{u"storage_error"_s, u"Ошибка"_s, reason}});
    else if (failure == u"code")
        communicator->replyErrors(request, {{reason, QString(), QString()}});
    else if (failure == u"timeout")
        communicator->expire();
    else if (failure == u"notJson")
        communicator->replyJson(request, "not a document");
    else if (failure == u"noData")
        communicator->replyJson(request, R"({"data": []})");
    else if (failure == u"keyValue")
        communicator->replyKeyValue(request, KeyValueMessage("statistics_info"));
    // Waits for the reason, as a failure has no statisticsInfoUpdated to wait for: the count stays
    // at the 1 of the first answer.
    QTRY_COMPARE_WITH_TIMEOUT(provider.property("failure").toString(), reason,
                              TarvikTest::DefaultWaitMs);
    QCOMPARE(updated.size(), 1);
    QCOMPARE(provider.databaseSizeMb(), 3.0);

    if (failure == u"unsent")
        communicator->login();
    // Clears the record after the failed round and any new login, so the next take() finds the
    // request of the refresh below.
    communicator->requests.clear();
    info.statisticsSize = 2 * 1048576;
    provider.refresh();
    communicator->reply(communicator->take(u"statistics_info"_s), infoAnswer(info));
    QTRY_COMPARE_WITH_TIMEOUT(provider.databaseSizeMb(), 2.0, TarvikTest::DefaultWaitMs);
    QCOMPARE(provider.property("failure").toString(), QString());
}

void TestStatisticsInfoProvider::replyAfterTheProviderIsGone()
{
    auto gone = std::make_unique<StatisticsInfoProvider>();
    StatisticsInfoProvider staying;
    QSignalSpy updated(&staying, &StatisticsInfoProvider::statisticsInfoUpdated);
    gone->refresh();
    // Each request is taken right after its refresh, which ties it to its provider; after both
    // refreshes the two would be hard to tell apart.
    const FakeCommunicator::Request first = communicator->take(u"statistics_info"_s);
    staying.refresh();
    const FakeCommunicator::Request second = communicator->take(u"statistics_info"_s);
    // Destroys the provider while its request is still unanswered.
    gone.reset();
    Model::StatisticsInfo info;
    info.statisticsSize = 1048576;
    // Under the address sanitizer a write into the freed provider fails the test here.
    communicator->reply(first, infoAnswer(info));
    // The surviving provider shows that replies are still delivered after one whose receiver has
    // gone.
    communicator->reply(second, infoAnswer(info));
    QTRY_COMPARE(updated.size(), 1);
    QCOMPARE(staying.databaseSizeMb(), 1.0);
}

void TestStatisticsInfoProvider::megabytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<double>("megabytes");
    // The bytes are cut to whole KiB before the division into megabytes, so 1023 bytes count as
    // nothing.
    QTest::addRow("1023 bytes") << qint64(1023) << 0.0;
    QTest::addRow("one MiB") << qint64(1048576) << 1.0;
    // 1049599 bytes hold 1024 whole KiB, hence exactly 1.0; one byte more completes the 1025th.
    QTest::addRow("one byte below 1025 KiB") << qint64(1025 * 1024 - 1) << 1.0;
    QTest::addRow("1025 KiB") << qint64(1025 * 1024) << 1.0009765625;
    // The cast on the first factor makes the whole product 64-bit: 5368709120 bytes would overflow
    // an int. The result is 5 * 1024 = 5120 MB.
    QTest::addRow("beyond 32 bits") << qint64(5) * 1024 * 1048576 << 5120.0;
}

void TestStatisticsInfoProvider::megabytes()
{
    QFETCH(qint64, bytes);
    QFETCH(double, megabytes);
    QCOMPARE(StatisticsInfoProvider::megabytes(bytes), megabytes);
}

QTEST_MAIN(TestStatisticsInfoProvider)
#include "tst_statisticsinfoprovider.moc"
