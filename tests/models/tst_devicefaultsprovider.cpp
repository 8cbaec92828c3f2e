// The fault history provider: its rows from the end-device list of one zone, the timelines
// it builds from a device's records (slot counts, carried codes, the window's bounds), the
// fault code tables, and the history requests through the in-process communicator with
// their ids, replies taken up once, failures and a provider gone before its task ends.
#include "fakecommunicator.h"
#include "modelnotifications.h"

#include "communicator/backenddatacache.h"
#include "communicator/clientcontext.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapifault.h"
#include "models/devicefaultsprovider.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUrlQuery>

#include <limits>
#include <memory>

using Roles = DeviceFaultsProvider::Roles;
using Faults = std::vector<Model::Fault>;

namespace {

const QDateTime origin(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC);

QUuid numberedUid(quint32 number)
{
    return QUuid(0xfa000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

const QUuid north = numberedUid(100);
const QUuid south = numberedUid(101);

Model::DeviceDescriptor device(quint32 number, const QUuid &zone)
{
    return Model::DeviceDescriptor(QUrl("X.qml"), numberedUid(number), zone, 1,
                                   Model::TypedValue::fromInteger(number),
                                   {{"name", QStringLiteral("Device %1").arg(number)}}, QUuid());
}

Model::Fault fault(qint64 secondsAfterOrigin, int code, int detail = 0, quint32 device = 1)
{
    return Model::Fault(numberedUid(device), origin.addSecs(secondsAfterOrigin),
                        Model::Fault::GeneralFault(code), detail);
}

// The slot values of one code's series.
using CodeTexts = QHash<int, QString>;

// The values of the timeline's series at `position`.
QList<int> series(const QVariantList &model, int position)
{
    QList<int> values;
    for (const QVariant &value : model.value(position).toList())
        values << value.toInt();
    return values;
}

} // namespace

class tst_DeviceFaultsProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slotCounts_data();
    void slotCounts();
    void timeline();
    void emptyTimelines_data();
    void emptyTimelines();
    void faultsList();
    void faultCodes_data();
    void faultCodes();
    void faultCodesFromTheCache();
    void rowsOfTheZone();
    void windowChanges();
    void requestAndReply();
    void requestOne();
    void repliesTakenOnce();
    void replyWithoutARowEndsItsWait();
    void failedRequestEndsTheWait_data();
    void failedRequestEndsTheWait();
    void olderFailureLeavesTheNewerRequestWaiting();
    void requestWithoutAConnectionEnds();
    void providerGoneBeforeTheTask();

private:
    void publishDevices(const std::vector<Model::DeviceDescriptor> &devices)
    {
        std::vector<JsonAPI::Entity> entities;
        for (const Model::DeviceDescriptor &descriptor : devices)
            entities.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                    descriptor, JsonBackendCommunicator::clientVersion())));
        m_comm->publish("devices", entities);
    }
    void replyHistory(const FakeCommunicator::Request &request, const QHash<QUuid, Faults> &faults)
    {
        JsonAPI::Response response(std::vector<JsonAPI::Entity>{
                JsonAPI::Entity::fromVariant(JsonAPI::Fault::faultsToVariant(faults))});
        response.serverVersion = JsonBackendCommunicator::clientVersion();
        m_comm->reply(request, response);
    }
    QStringList requestedUids(const FakeCommunicator::Request &request) const
    {
        QStringList uids;
        const QJsonArray array
                = QJsonDocument::fromJson(request.document.query.value_or(QUrlQuery())
                                                  .queryItemValue("uids")
                                                  .toUtf8())
                          .array();
        for (const QJsonValue &value : array)
            uids << value.toString();
        return uids;
    }
    QVariant role(int row, int role) const
    {
        return m_provider->data(m_provider->index(row, 0), role);
    }
    // The row's value under the role QML reads by that name.
    QVariant roleNamed(int row, const QByteArray &name) const
    {
        const int key = m_provider->roleNames().key(name, -1);
        return key < 0 ? QVariant() : role(row, key);
    }
    // Two devices of the zone asked about for a window of an hour, with two fault codes.
    void requestTwoRows()
    {
        publishDevices({device(1, north), device(2, north)});
        m_provider->setZoneUid(north.toString());
        m_provider->setFrom(origin);
        m_provider->setTo(origin.addSecs(3600));
        m_provider->onFaultCodesUpdated({{0, "ok"}, {1, "lost"}});
        m_provider->request();
    }
    // Those two with a history placed.
    bool twoRowsLoaded()
    {
        requestTwoRows();
        replyHistory(m_comm->take("faults"),
                     {{numberedUid(1), {fault(60, 1)}}, {numberedUid(2), {fault(30, 0, 0, 2)}}});
        return QTest::qWaitFor(
                [this] {
                    return role(0, Roles::LoadedRole).toBool()
                           && role(1, Roles::LoadedRole).toBool();
                },
                TarvikTest::DefaultWaitMs);
    }
    // Routes the history replies to the test instead of the provider, which then takes
    // them up only when the test hands them over.
    void interceptReplies()
    {
        disconnect(m_comm.get(), &AbstractBackendCommunicator::faultsHistoryReceived,
                   m_provider.get(), nullptr);
        connect(
                m_comm.get(), &AbstractBackendCommunicator::faultsHistoryReceived, m_comm.get(),
                [this](const DeviceFaultsProvider::History &faults, const QUuid &id) {
                    m_intercepted = {faults, id};
                    m_replies.release();
                },
                Qt::DirectConnection);
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<HostDevicesListModel> m_gateways;
    std::unique_ptr<EndDevicesListModel> m_devices;
    std::unique_ptr<DeviceFaultsProvider> m_provider;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QSemaphore m_replies;
    std::pair<DeviceFaultsProvider::History, QUuid> m_intercepted;
};

void tst_DeviceFaultsProvider::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{nullptr, m_engine.get(), nullptr});
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    m_comm->requests.clear();
    m_gateways = std::make_unique<HostDevicesListModel>(m_comm.get());
    m_devices = std::make_unique<EndDevicesListModel>(m_comm.get(), m_gateways.get());
    m_provider = std::make_unique<DeviceFaultsProvider>(m_comm.get(), m_devices.get());
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_provider.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_comm->publish("settings", {});
    emit m_comm->timeReceived(origin.addDays(1));
}

void tst_DeviceFaultsProvider::cleanup()
{
    m_tester.reset();
    m_provider.reset();
    QThreadPool::globalInstance()->waitForDone();
    m_devices.reset();
    m_gateways.reset();
    m_comm.reset();
    m_context.reset();
    m_engine.reset();
}

void tst_DeviceFaultsProvider::slotCounts_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("slotCount");
    QTest::addRow("30 s: one step of its length") << 30 << 2;
    QTest::addRow("59 s") << 59 << 2;
    QTest::addRow("60 s") << 60 << 2;
    QTest::addRow("7200 s: minutes") << 7200 << 121;
    QTest::addRow("8639 s: still minutes") << 8639 << 144;
    QTest::addRow("8640 s: a 144th") << 8640 << 145;
    QTest::addRow("8783 s: the most") << 8783 << 147;
    QTest::addRow("86400 s") << 86400 << 145;
}

void tst_DeviceFaultsProvider::slotCounts()
{
    QFETCH(int, seconds);
    QFETCH(int, slotCount);
    const QVariantList model = DeviceFaultsProvider::buildFaultsModel(
            {fault(0, 1)}, origin, origin.addSecs(seconds), origin.addDays(2), {0, 1});
    QCOMPARE(model.size(), 2);
    QCOMPARE(model[0].toList().size(), slotCount);
    QCOMPARE(model[1].toList().size(), slotCount);
    // The fault holds to the end, as now lies beyond the window.
    QCOMPARE(series(model, 1), QList<int>(slotCount, 1));
    QCOMPARE(series(model, 0), QList<int>(slotCount, 0));
}

void tst_DeviceFaultsProvider::timeline()
{
    // 600 s in slots of 60 s: 11 slot starts, 0 .. 600.
    const QDateTime from = origin, to = origin.addSecs(600);
    const QDateTime now = origin.addSecs(300);
    const Faults faults{
            fault(-500, 2), // before the window: into the first slot
            fault(125, 1),  fault(170, 3), // one slot, two codes
            fault(240, 0), // well again
            fault(250, 4), // code without a text
            fault(400, 1), // after now, its own slot only
    };
    const QVariantList model
            = DeviceFaultsProvider::buildFaultsModel(faults, from, to, now, {0, 1, 2, 3});
    QCOMPARE(model.size(), 4);
    QCOMPARE(series(model, 2), (QList<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(series(model, 1), (QList<int>{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}));
    // Slot 3 (180..240) takes nothing and carries the last code taken, 3.
    QCOMPARE(series(model, 3), (QList<int>{0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Slot 4 (240..300) takes 0 and 4; slot 5 starts at now and carries 4, which has no list;
    // slots after now hold nothing.
    QCOMPARE(series(model, 0), (QList<int>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}));

    // Without records every code has the single value 0.0.
    const QVariantList none = DeviceFaultsProvider::buildFaultsModel({}, from, to, now, {0, 1, 2});
    QCOMPARE(none.size(), 3);
    for (const QVariant &values : none)
        QCOMPARE(values.toList(), QVariantList{0.0});
    QVERIFY(DeviceFaultsProvider::buildFaultsModel(faults, from, to, now, {}).isEmpty());
    // Series stand in the order of the codes given, whatever their numbers.
    const QVariantList sparse
            = DeviceFaultsProvider::buildFaultsModel(faults, from, to, now, {1, 1 << 20});
    QCOMPARE(sparse.size(), 2);
    QCOMPARE(series(sparse, 0), (QList<int>{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}));
    QCOMPARE(series(sparse, 1), QList<int>(11, 0));
}

void tst_DeviceFaultsProvider::emptyTimelines_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addRow("zero length") << origin << origin;
    QTest::addRow("inverted") << origin.addSecs(600) << origin;
    QTest::addRow("no start") << QDateTime() << origin;
    QTest::addRow("no end") << origin << QDateTime();
}

void tst_DeviceFaultsProvider::emptyTimelines()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    // The walk ends and every series is the empty one.
    const QVariantList model = DeviceFaultsProvider::buildFaultsModel(
            {fault(-10, 1), fault(0, 1)}, from, to, origin.addDays(1), {0, 1});
    QCOMPARE(model, (QVariantList{QVariantList{0.0}, QVariantList{0.0}}));
}

void tst_DeviceFaultsProvider::faultsList()
{
    const QVariantList list = DeviceFaultsProvider::buildFaultsList({fault(5, 3, 7), fault(9, 0)});
    QCOMPARE(list.size(), 2);
    const QVariantMap first = list[0].toMap();
    QCOMPARE(first.value("time").toDateTime(), origin.addSecs(5));
    QCOMPARE(first.value("faultCode").toInt(), 3);
    QCOMPARE(first.value("faultDetail").toInt(), 7);
    QCOMPARE(list[1].toMap().value("faultCode").toInt(), 0);
}

void tst_DeviceFaultsProvider::faultCodes_data()
{
    QTest::addColumn<CodeTexts>("table");
    QTest::addColumn<QVariantMap>("texts");
    QTest::addColumn<QList<int>>("codes");

    QTest::addRow("empty") << CodeTexts() << QVariantMap() << QList<int>();
    QTest::addRow("only code 3") << CodeTexts{{3, "three"}}
                                 << QVariantMap{{"3", "three"}} << QList<int>{3};
    // A code far beyond the others takes one entry, not one per smaller number.
    QTest::addRow("a code of 2^20") << CodeTexts{{1 << 20, "far"}, {0, "fine"}}
                                    << QVariantMap{{"0", "fine"}, {"1048576", "far"}}
                                    << QList<int>{0, 1 << 20};
    QTest::addRow("negative and largest")
            << CodeTexts{{-1, "below"}, {std::numeric_limits<int>::max(), "top"}}
            << QVariantMap{{"-1", "below"}, {"2147483647", "top"}}
            << QList<int>{-1, std::numeric_limits<int>::max()};
}

void tst_DeviceFaultsProvider::faultCodes()
{
    QFETCH(CodeTexts, table);
    QFETCH(QVariantMap, texts);
    QFETCH(QList<int>, codes);

    QSignalSpy changed(m_provider.get(), &DeviceFaultsProvider::faultCodesChanged);
    m_provider->onFaultCodesUpdated(table);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_provider->property("faultCodes").toMap(), texts);
    QCOMPARE(m_provider->property("faultCodeNumbers").value<QList<int>>(), codes);
    m_provider->onFaultCodesUpdated(table);
    QCOMPARE(changed.size(), 2);
}

void tst_DeviceFaultsProvider::faultCodesFromTheCache()
{
    m_comm->publish("fault_codes/ru_RU",
                    {JsonAPI::Entity::fromVariant(
                            JsonAPI::Fault::codesToVariant({{0, "fine"}, {1, "lost"}}))});
    QCOMPARE(m_provider->property("faultCodes").toMap(),
             (QVariantMap{{"0", "fine"}, {"1", "lost"}}));
}

void tst_DeviceFaultsProvider::rowsOfTheZone()
{
    publishDevices({device(1, north), device(2, south), device(3, north), device(4, QUuid())});
    // No zone yet: the devices without one.
    QCOMPARE(m_provider->rowCount(), 1);
    QCOMPARE(role(0, Roles::UidRole).toString(), numberedUid(4).toString());

    QSignalSpy zoneChanged(m_provider.get(), &DeviceFaultsProvider::zoneUidChanged);
    QSignalSpy usedChanged(m_provider.get(), &DeviceFaultsProvider::usedFaultCodesChanged);
    m_provider->setZoneUid(north.toString());
    QCOMPARE(zoneChanged.size(), 1);
    QCOMPARE(usedChanged.size(), 1);
    QCOMPARE(m_provider->zoneUid(), north.toString());
    QCOMPARE(m_provider->rowCount(), 2);
    QCOMPARE(role(0, Roles::UidRole).toString(), numberedUid(1).toString());
    QCOMPARE(role(1, Roles::UidRole).toString(), numberedUid(3).toString());
    QCOMPARE(role(0, Roles::ZoneUidRole).toString(), north.toString());
    QCOMPARE(role(0, Roles::NameRole).toString(),
             m_devices->getByUid(numberedUid(1).toString()).value("prettyString").toString());
    QVERIFY(!role(0, Roles::NameRole).toString().isEmpty());
    QCOMPARE(role(0, Roles::LoadedRole).toBool(), false);
    m_provider->setZoneUid(north.toString());
    QCOMPARE(zoneChanged.size(), 1);

    // The device list changes: the rows follow, merged by uid; the kept device, as it was,
    // is not told.
    ModelNotifications seen(m_provider.get());
    QSignalSpy devicesUpdated(m_provider.get(), &DeviceFaultsProvider::devicesUpdated);
    publishDevices({device(3, north), device(5, north), device(2, south)});
    QCOMPARE(seen.lines, (QStringList{"remove 0 1", "insert 1 1"}));
    QCOMPARE(devicesUpdated.size(), 1);

    // Text that is no uid selects the devices without a zone.
    m_provider->setZoneUid("nonsense");
    QCOMPARE(m_provider->zoneUid(), QUuid().toString());
    QCOMPARE(m_provider->rowCount(), 0);
}

void tst_DeviceFaultsProvider::windowChanges()
{
    QSignalSpy fromChanged(m_provider.get(), &DeviceFaultsProvider::fromChanged);
    ModelNotifications seen(m_provider.get());
    // No rows: no change over an empty range.
    m_provider->setFrom(origin);
    QCOMPARE(fromChanged.size(), 1);
    QCOMPARE(seen.lines, QStringList());

    publishDevices({device(1, north), device(2, north)});
    m_provider->setZoneUid(north.toString());
    seen.lines.clear();
    m_provider->setTo(origin.addSecs(3600));
    QCOMPARE(seen.lines, QStringList{"change 0 2 [263]"});
    m_provider->setFrom(origin);
    QCOMPARE(fromChanged.size(), 1);
    QCOMPARE(seen.lines.size(), 1);
    // Setting the window sends nothing.
    QVERIFY(m_comm->take("faults").id.isEmpty());
}

void tst_DeviceFaultsProvider::requestAndReply()
{
    publishDevices({device(1, north), device(2, north), device(3, south)});
    m_provider->setZoneUid(north.toString());
    m_provider->setFrom(origin);
    m_provider->setTo(origin.addSecs(7200));
    m_provider->onFaultCodesUpdated({{0, "ok"}, {1, "lost"}, {2, "power"}});

    QSignalSpy used(m_provider.get(), &DeviceFaultsProvider::usedFaultCodesChanged);
    m_provider->request();
    const FakeCommunicator::Request request = m_comm->take("faults");
    QCOMPARE(request.document.query.value_or(QUrlQuery()).queryItemValue("from"),
             QStringLiteral("2024-05-01 00:00:00"));
    QCOMPARE(request.document.query.value_or(QUrlQuery()).queryItemValue("to"),
             QStringLiteral("2024-05-01 02:00:00"));
    QCOMPARE(requestedUids(request),
             (QStringList{numberedUid(1).toString(), numberedUid(2).toString()}));

    replyHistory(request, {{numberedUid(1), {fault(60, 1), fault(600, 0)}},
                           {numberedUid(2), {fault(30, 2, 0, 2)}}});
    QTRY_COMPARE(role(0, Roles::LoadedRole).toBool(), true);
    QTRY_COMPARE(role(1, Roles::LoadedRole).toBool(), true);
    const QVariantList model = role(0, Roles::FaultsModelRole).toList();
    QCOMPARE(model.size(), 3);
    QCOMPARE(model[0].toList().size(), 121);
    QCOMPARE(series(model, 1).mid(0, 3), (QList<int>{0, 1, 1}));
    QCOMPARE(role(0, Roles::FaultsListRole).toList().size(), 2);
    QCOMPARE(m_provider->usedFaultCodes(), (QList<int>{0, 1, 2}));
    QVERIFY(used.size() >= 1);
}

void tst_DeviceFaultsProvider::requestOne()
{
    publishDevices({device(1, north), device(2, north)});
    m_provider->setZoneUid(north.toString());
    m_provider->setFrom(origin);
    m_provider->setTo(origin.addSecs(30));

    m_provider->requestOne("nonsense");
    m_provider->requestOne(numberedUid(9).toString());
    QVERIFY(m_comm->take("faults").id.isEmpty());

    ModelNotifications seen(m_provider.get());
    m_provider->requestOne(numberedUid(2).toString());
    QCOMPARE(seen.lines, QStringList{"change 1 1 [263]"});
    const FakeCommunicator::Request request = m_comm->take("faults");
    QCOMPARE(requestedUids(request), QStringList{numberedUid(2).toString()});
    // A record for a device that is no row is dropped, its code not listed.
    replyHistory(request,
                 {{numberedUid(2), {fault(0, 1, 0, 2)}}, {numberedUid(9), {fault(0, 5, 0, 9)}}});
    QTRY_COMPARE(role(1, Roles::LoadedRole).toBool(), true);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(role(0, Roles::LoadedRole).toBool(), false);
    QCOMPARE(m_provider->usedFaultCodes(), QList<int>{1});

    // A rebuild keeps the loaded lists but not the flag, and forgets the codes.
    publishDevices({device(2, north), device(1, north)});
    QCOMPARE(role(1, Roles::LoadedRole).toBool(), false);
    QCOMPARE(role(1, Roles::FaultsListRole).toList().size(), 1);
    QVERIFY(m_provider->usedFaultCodes().isEmpty());
}

void tst_DeviceFaultsProvider::repliesTakenOnce()
{
    publishDevices({device(1, north)});
    m_provider->setZoneUid(north.toString());
    m_provider->setFrom(origin);
    m_provider->setTo(origin.addSecs(3600));
    interceptReplies();

    m_provider->request();
    replyHistory(m_comm->take("faults"), {{numberedUid(1), {fault(0, 1)}}});
    QVERIFY(m_replies.tryAcquire(1, 30000));
    const auto [faults, id] = m_intercepted;
    QVERIFY(!id.isNull());
    m_provider->onFaultsHistoryReceived(faults, id);
    QTRY_COMPARE(role(0, Roles::LoadedRole).toBool(), true);

    // The same reply again, and one never asked for: nothing happens.
    m_provider->setTo(origin.addSecs(7200));
    QCOMPARE(role(0, Roles::LoadedRole).toBool(), false);
    m_provider->onFaultsHistoryReceived(faults, id);
    m_provider->onFaultsHistoryReceived(faults, QUuid::createUuid());
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(role(0, Roles::LoadedRole).toBool(), false);
}

// The server names no records for a row it was asked about (a window it holds nothing for):
// the row ends its wait with an empty history instead of waiting for good.
void tst_DeviceFaultsProvider::replyWithoutARowEndsItsWait()
{
    requestTwoRows();
    replyHistory(m_comm->take("faults"), {{numberedUid(1), {fault(60, 1)}}});
    QTRY_COMPARE(role(1, Roles::LoadedRole).toBool(), true);
    QTRY_COMPARE(role(0, Roles::LoadedRole).toBool(), true);
    QCOMPARE(role(1, Roles::FaultsModelRole).toList(),
             (QVariantList{QVariantList{0.0}, QVariantList{0.0}}));
    QCOMPARE(role(1, Roles::FaultsListRole).toList(), QVariantList());
    QCOMPARE(roleNamed(1, "error").toString(), QString());
    QCOMPARE(roleNamed(0, "error").toString(), QString());
}

void tst_DeviceFaultsProvider::failedRequestEndsTheWait_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::addRow("refused by the server")
            << "refused"
            << "Слишком много записей в ответе: не больше 100000, сузьте интервал";
    QTest::addRow("refused with a detail") << "detailed"
                                           << "Хранилище занято";
    QTest::addRow("timed out") << "timeout"
                               << "Сервер не ответил на запрос истории сбоев";
    QTest::addRow("reply not JSON") << "unreadable"
                                    << "Ответ сервера на запрос истории сбоев не читается";
    QTest::addRow("answered as a download") << "keyValue"
                                            << "Ответ сервера на запрос истории сбоев не читается";
    // The server's code is its reason when it gives no text; JSON that is no document of the
    // API is no empty history.
    QTest::addRow("refused with a code alone") << "code"
                                               << "storage_error";
    QTest::addRow("reply no document") << "noDocument"
                                       << "Ответ сервера на запрос истории сбоев не читается";
}

// However the request fails, each of its rows ends its wait, says why, and shows no lines of
// an earlier window; asked again, the row waits anew and takes the history that comes.
void tst_DeviceFaultsProvider::failedRequestEndsTheWait()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QVERIFY(twoRowsLoaded());
    QCOMPARE(roleNamed(0, "error").toString(), QString());

    m_provider->setTo(origin.addSecs(7200));
    m_provider->request();
    const FakeCommunicator::Request request = m_comm->take("faults");
    QVERIFY(!request.id.isEmpty());
    if (failure == "refused")
        m_comm->replyErrors(request, {{"query_size_error", reason, ""}});
    else if (failure == "detailed")
        m_comm->replyErrors(request, {{"storage_error", "Ошибка", reason}});
    else if (failure == "timeout")
        m_comm->expire();
    else if (failure == "unreadable")
        m_comm->replyJson(request, "not a document");
    else if (failure == "code")
        m_comm->replyErrors(request, {{reason, "", ""}});
    else if (failure == "noDocument")
        m_comm->replyJson(request, "{}");
    else
        m_comm->replyKeyValue(request, KeyValueMessage("faults"));

    QTRY_COMPARE(role(0, Roles::LoadedRole).toBool(), true);
    QTRY_COMPARE(role(1, Roles::LoadedRole).toBool(), true);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(roleNamed(row, "error").toString(), reason);
        QCOMPARE(role(row, Roles::FaultsModelRole).toList(), QVariantList());
        QCOMPARE(role(row, Roles::FaultsListRole).toList(), QVariantList());
    }

    m_provider->requestOne(numberedUid(1).toString());
    QCOMPARE(role(0, Roles::LoadedRole).toBool(), false);
    replyHistory(m_comm->take("faults"), {{numberedUid(1), {fault(60, 1), fault(600, 0)}}});
    QTRY_COMPARE(role(0, Roles::LoadedRole).toBool(), true);
    QCOMPARE(roleNamed(0, "error").toString(), QString());
    QCOMPARE(role(0, Roles::FaultsListRole).toList().size(), 2);
    QCOMPARE(roleNamed(1, "error").toString(), reason);
}

// A row asked again while an earlier request for it was still out keeps waiting for the
// later one when the earlier fails; the other rows of the earlier request end their wait.
void tst_DeviceFaultsProvider::olderFailureLeavesTheNewerRequestWaiting()
{
    QVERIFY(twoRowsLoaded());
    m_provider->request();
    m_provider->requestOne(numberedUid(1).toString());
    const FakeCommunicator::Request older = m_comm->take("faults");
    const FakeCommunicator::Request newer = m_comm->take("faults");
    QCOMPARE(requestedUids(newer), QStringList{numberedUid(1).toString()});
    m_comm->replyErrors(older, {{"failed", "Отказано", ""}});
    QTRY_COMPARE(role(1, Roles::LoadedRole).toBool(), true);
    QCOMPARE(roleNamed(1, "error").toString(), QStringLiteral("Отказано"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(role(0, Roles::LoadedRole).toBool(), false);

    replyHistory(newer, {{numberedUid(1), {fault(60, 1)}}});
    QTRY_COMPARE(role(0, Roles::LoadedRole).toBool(), true);
    QCOMPARE(roleNamed(0, "error").toString(), QString());
    QCOMPARE(role(0, Roles::FaultsListRole).toList().size(), 1);
}

// A request that cannot go out ends in its discard, after the call that made it: the row ends
// its wait saying so, and a late history under that id finds nothing to fill.
void tst_DeviceFaultsProvider::requestWithoutAConnectionEnds()
{
    publishDevices({device(1, north)});
    m_provider->setZoneUid(north.toString());
    m_provider->setFrom(origin);
    m_provider->setTo(origin.addSecs(3600));
    QSignalSpy failed(m_comm.get(), SIGNAL(faultsHistoryFailed(QUuid, QString)));
    QVERIFY(failed.isValid());
    m_comm->disconnectFromServer();

    m_provider->requestOne(numberedUid(1).toString());
    QVERIFY(m_comm->requests.isEmpty());
    QCOMPARE(failed.size(), 0);
    QCOMPARE(role(0, Roles::LoadedRole).toBool(), false);
    QTRY_COMPARE(failed.size(), 1);
    const QUuid id = failed.at(0).at(0).toUuid();
    QVERIFY(!id.isNull());
    QTRY_COMPARE(role(0, Roles::LoadedRole).toBool(), true);
    QCOMPARE(roleNamed(0, "error").toString(), QStringLiteral("Запрос истории сбоев прерван"));
    m_provider->onFaultsHistoryReceived(
            DeviceFaultsProvider::History{{numberedUid(1), Faults{fault(0, 1)}}}, id);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(role(0, Roles::FaultsListRole).toList(), QVariantList());
    QCOMPARE(roleNamed(0, "error").toString(), QStringLiteral("Запрос истории сбоев прерван"));
}

void tst_DeviceFaultsProvider::providerGoneBeforeTheTask()
{
    publishDevices({device(1, north)});
    m_provider->setZoneUid(north.toString());
    m_provider->setFrom(origin);
    m_provider->setTo(origin.addSecs(86400));
    interceptReplies();

    m_provider->request();
    Faults many;
    for (int i = 0; i < 2000; ++i)
        many.push_back(fault(i * 40, i % 3));
    replyHistory(m_comm->take("faults"), {{numberedUid(1), many}});
    QVERIFY(m_replies.tryAcquire(1, 30000));
    m_provider->onFaultsHistoryReceived(m_intercepted.first, m_intercepted.second);
    // Gone while its task may still run: the results find no provider and are dropped.
    m_tester.reset();
    m_provider.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QVERIFY(!m_provider);
}

TARVIK_TEST_MAIN(tst_DeviceFaultsProvider)
#include "tst_devicefaultsprovider.moc"
