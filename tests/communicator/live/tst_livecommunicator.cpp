// The JSON communicator against a real embedded server: the login, a zone's whole life
// through the change operations and the "zones" topic, an image item's upload and download,
// and a statistics query on an empty store.
#include "liveserver.h"

#include "tarviktest.h"

#include <QSignalSpy>

namespace {

// A 2 x 2 PNG picture.
const QByteArray png = QByteArray::fromRawData(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00"
        "\x00\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x11\x49\x44\x41\x54\x78"
        "\x9c\x63\xf8\xcf\xc0\xc0\x00\xc2\x60\xe2\x3f\x00\x1d\xf1\x03\xfd\xf5\xe9\x65\x8a\x00"
        "\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        74);

// The uids an add reports, once its reply has come.
template<typename Add>
std::vector<QUuid> addAndWait(Add add)
{
    // The optional tells "no reply yet" apart from a reply that carries an empty list, so the wait
    // below ends on either kind of answer.
    std::optional<std::vector<QUuid>> uids;
    add([&uids](const std::vector<QUuid> &received) { uids = received; });
    // qWaitFor runs the event loop, without which the reply could not be delivered. A timeout
    // yields an empty list, which fails the callers' check for exactly one uid.
    if (!QTest::qWaitFor([&uids] { return uids.has_value(); }, LiveServer::WaitMs))
        return {};
    return *uids;
}

// Returns a pointer into `zones`, or null when no zone has the uid. Where the list is a temporary,
// as with latest() below, the pointer may be used only within the same full expression.
const Model::Zone *findZone(const std::vector<Model::Zone> &zones, const QUuid &uid)
{
    const auto found = std::find_if(zones.cbegin(), zones.cend(),
                                    [&uid](const Model::Zone &zone) { return zone.uid == uid; });
    return found == zones.cend() ? nullptr : &*found;
}

} // namespace

// The cases share one server, and each opens a connection of its own. What a case adds stays in
// the store for the later ones, so they look for their own zones, images and replies by uid and
// not by position or total.
class TestLiveCommunicator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void loginAsAdmin();
    void loginAsUser();
    void zoneLifecycle();
    void imageItemRoundTrip();
    void statisticsOnEmptyStore();
    void statisticsUidsCapped_data();
    void statisticsUidsCapped();

private:
    QUuid addPart(JsonBackendCommunicator &communicator, const QString &name);

    std::unique_ptr<LiveServer> m_server;
};

void TestLiveCommunicator::initTestCase()
{
    // Started once, before any case. If this fails, Qt Test runs none of the cases, but still
    // calls cleanupTestCase, where resetting the pointer is harmless.
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->start());
}

void TestLiveCommunicator::cleanupTestCase()
{
    m_server.reset();
}

// Adds a shop part for a zone or an image item to belong to. A null uid stands for both a missing
// reply and one with other than a single uid, so callers check it before using it as a partUid.
QUuid TestLiveCommunicator::addPart(JsonBackendCommunicator &communicator, const QString &name)
{
    Model::ShopPart part;
    part.name = name;
    const std::vector<QUuid> uids = addAndWait([&](auto callback) {
        communicator.addShopParts({part}, callback);
    });
    return uids.size() == 1 ? uids.front() : QUuid();
}

void TestLiveCommunicator::loginAsAdmin()
{
    // Without an argument connect() logs in as the administrator, as the group checked below
    // shows; the cases that add or remove things rely on that.
    const auto communicator = m_server->connect();
    QVERIFY(communicator);
    QCOMPARE(communicator->status(), int(AbstractBackendCommunicator::Connected));
    QCOMPARE(communicator->userGroup(), QStringLiteral("admin"));
    // The exact version is pinned here, and the two numbers below must agree with it, so all three
    // change together.
    QCOMPARE(communicator->serverVersion(), QVersionNumber(5, 8, 0));
    QCOMPARE(communicator->versionMajor(), 5);
    QCOMPARE(communicator->versionMinor(), 8);
}

void TestLiveCommunicator::loginAsUser()
{
    const auto communicator = m_server->connect(LiveServer::Login::User);
    QVERIFY(communicator);
    QCOMPARE(communicator->userGroup(), QStringLiteral("user"));
}

void TestLiveCommunicator::zoneLifecycle()
{
    const auto communicator = m_server->connect();
    QVERIFY(communicator);
    const QUuid part = addPart(*communicator, QStringLiteral("Цех"));
    QVERIFY(!part.isNull());

    // The spy is in place before the zone is added, so that no list sent in between is missed.
    QSignalSpy zones(communicator.get(), &AbstractBackendCommunicator::zonesReceived);
    // Takes the newest list received and ignores older ones, so a wait that calls this sees each
    // update as it comes. Before the first signal it is empty.
    const auto latest = [&zones] {
        return zones.isEmpty() ? std::vector<Model::Zone>()
                               : zones.last().first().value<std::vector<Model::Zone>>();
    };
    Model::Zone zone;
    zone.partUid = part;
    zone.name = QStringLiteral("Участок 1");
    const std::vector<QUuid> added = addAndWait([&](auto callback) {
        communicator->addZones({zone}, callback);
    });
    QCOMPARE(added.size(), 1u);
    // The change and the removal below send this same object, so it has to carry the uid the
    // server gave it.
    zone.uid = added.front();
    // The add's reply and the topic's list are separate messages: having the uid does not mean
    // that the list with the zone has come.
    QTRY_VERIFY_WITH_TIMEOUT(findZone(latest(), zone.uid), LiveServer::WaitMs);
    QCOMPARE(findZone(latest(), zone.uid)->name, zone.name);

    zone.name = QStringLiteral("Участок 2");
    communicator->changeZones({zone});
    // The first lookup guards the second against a null pointer. An older list with the former
    // name only keeps the wait going.
    QTRY_VERIFY_WITH_TIMEOUT(findZone(latest(), zone.uid)
                                     && findZone(latest(), zone.uid)->name == zone.name,
                             LiveServer::WaitMs);

    communicator->removeZones({zone});
    // With no signal at all latest() is empty too and the zone would seem gone; the first
    // condition demands a list that was really received.
    QTRY_VERIFY_WITH_TIMEOUT(!zones.isEmpty() && !findZone(latest(), zone.uid), LiveServer::WaitMs);
}

void TestLiveCommunicator::imageItemRoundTrip()
{
    const auto communicator = m_server->connect();
    QVERIFY(communicator);
    const QUuid part = addPart(*communicator, QStringLiteral("План"));
    QVERIFY(!part.isNull());

    Model::ImageItem item;
    item.partUid = part;
    item.name = QStringLiteral("Схема");
    item.width = 2;
    item.height = 2;
    item.image = Model::ImageItem::Image(png, QStringLiteral("png"));
    const std::vector<QUuid> added = addAndWait([&](auto callback) {
        communicator->addImageItem(item, callback);
    });
    QCOMPARE(added.size(), 1u);

    QSignalSpy images(communicator.get(), &AbstractBackendCommunicator::imageReceived);
    communicator->getImage(added.front());
    QTRY_COMPARE_WITH_TIMEOUT(images.size(), 1, LiveServer::WaitMs);
    QCOMPARE(images.first().first().toUuid(), added.front());
    const auto image = images.first().last().value<Model::ImageItem::Image>();
    // The bytes must come back exactly as sent: a picture encoded anew would fail even if it
    // looked the same.
    QCOMPARE(image.data, png);
    QCOMPARE(image.format, QStringLiteral("png"));
}

void TestLiveCommunicator::statisticsOnEmptyStore()
{
    const auto communicator = m_server->connect();
    QVERIFY(communicator);
    QSignalSpy statistics(communicator.get(), &AbstractBackendCommunicator::statisticsReceived);
    const QUuid requestId = QUuid::createUuid();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The device uid is freshly made, so nothing is stored for it. The reply must then be a
    // success with no values, which the empty failure text below tells apart from an error.
    communicator->getStatistics(now.addDays(-1), now, {{QUuid::createUuid(), "power"}},
                                Model::Statistics::Hour, requestId);
    QTRY_COMPARE_WITH_TIMEOUT(statistics.size(), 1, LiveServer::WaitMs);
    QCOMPARE(statistics.first().last().toUuid(), requestId);
    const auto result = statistics.first().first().value<Model::Statistics>();
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QCOMPARE(result.valueCount(), 0);
}

void TestLiveCommunicator::statisticsUidsCapped_data()
{
    QTest::addColumn<int>("uids");
    QTest::addColumn<bool>("refused");
    // The two rows stand on either side of the limit: 10000 uids are still accepted, one more is
    // refused.
    QTest::addRow("at the cap") << 10000 << false;
    QTest::addRow("past the cap") << 10001 << true;
}

// A request naming more devices than the server looks up is refused before any lookup,
// with the field named, and the server answers the next request as before.
void TestLiveCommunicator::statisticsUidsCapped()
{
    QFETCH(int, uids);
    QFETCH(bool, refused);
    const auto communicator = m_server->connect();
    QVERIFY(communicator);
    QSignalSpy statistics(communicator.get(), &AbstractBackendCommunicator::statisticsReceived);
    std::vector<std::pair<QUuid, QString>> entities;
    // Each uid is new, so none repeats and the request names exactly `uids` different devices.
    for (int i = 0; i < uids; ++i)
        entities.emplace_back(QUuid::createUuid(), QStringLiteral("Lamp.qml"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QUuid requestId = QUuid::createUuid();
    communicator->getStatistics(now.addDays(-1), now, entities, Model::Statistics::Minute,
                                requestId);
    // No limit of its own here, so the wait has DefaultWaitMs, 30 seconds.
    QTRY_COMPARE(statistics.size(), 1);
    QCOMPARE(statistics.first().last().toUuid(), requestId);
    const auto result = statistics.first().first().value<Model::Statistics>();
    if (refused) {
        // The text must quote the limit and not just the number sent: "10001" does not contain
        // "10000".
        QVERIFY2(result.failure.contains(QStringLiteral("entities"))
                         && result.failure.contains(QStringLiteral("10000")),
                 qPrintable(result.failure));
    } else {
        QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    }
    // Holds for both rows: a refused request brings no values, and an accepted one finds none for
    // unknown uids.
    QCOMPARE(result.valueCount(), 0);

    // Sent over the same connection, so a refusal that closed it would show here. The spy is not
    // cleared, hence the count of 2, and the new id proves that the second reply belongs to this
    // request.
    const QUuid nextId = QUuid::createUuid();
    communicator->getStatistics(now.addDays(-1), now, {{QUuid::createUuid(), "Lamp.qml"}},
                                Model::Statistics::Minute, nextId);
    QTRY_COMPARE(statistics.size(), 2);
    QCOMPARE(statistics.last().last().toUuid(), nextId);
    const auto next = statistics.last().first().value<Model::Statistics>();
    QVERIFY2(next.failure.isEmpty(), qPrintable(next.failure));
}

QTEST_MAIN(TestLiveCommunicator)
#include "tst_livecommunicator.moc"
