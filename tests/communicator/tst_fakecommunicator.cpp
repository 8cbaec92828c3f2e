// The in-process communicator that model tests use, and through it the reply rules of the
// operations: recorded requests, answers, change reports, time-outs and fed publications.
#include "fakecommunicator.h"

#include "communicator/abstractcontroller.h"
#include "communicator/clientcontext.h"
#include "conversion/jsonapimodbusmapping.h"
#include "conversion/jsonapistatistics.h"
#include "conversion/jsonapizone.h"
#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/bacnetmapping.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/modbusmapping.h"
#include "model/scheduleday.h"
#include "model/settings.h"
#include "model/shoppart.h"
#include "model/timeinfo.h"
#include "model/userinfo.h"
#include "model/view3dcamerapoint.h"
#include "model/view3ditem.h"
#include "model/zone.h"

#include "tarviktest.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

// No test shares state with another: each makes its own FakeCommunicator. Most log in, start an
// operation, take the recorded request by its resource and end it by hand with a reply, an expiry
// or a lost connection, then look at the callbacks and signals. A slot whose name ends in _data
// fills the table of rows for the slot of the same name without it.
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
    void failedHistoryReadsSayWhy_data();
    void failedHistoryReadsSayWhy();
    void historyRepliesReadOffTheWindowsThread_data();
    void historyRepliesReadOffTheWindowsThread();
    void publicationsRunTheDecoders();
    void changeNoOneHearsIsReported_data();
    void changeNoOneHearsIsReported();
    void changeNotSentIsAnsweredAtOnce_data();
    void changeNotSentIsAnsweredAtOnce();
    void contextScopeRestores();
};

void TestFakeCommunicator::loginConnects()
{
    FakeCommunicator comm;
    // Connected before login(), since the group changes within that call and an earlier signal
    // could not be caught later.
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
    // Seeded with one null uid, so that a callback never run can't pass for one that brought the
    // right list.
    std::vector<QUuid> uids{QUuid()};
    comm.addZones({zone}, [&uids](const std::vector<QUuid> &received) { uids = received; });
    // Picked by resource, because the login's own system_time request is in the record as well.
    const FakeCommunicator::Request request = comm.take(QStringLiteral("zones"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    QCOMPARE(request.link, QStringLiteral("zones"));
    QCOMPARE(request.document.data.size(), 1u);
    QCOMPARE(JsonAPI::Zone::fromVariant(request.document.data.front()).name, zone.name);
    const QUuid added = QUuid::createUuid();
    // The reply goes to the callback given to addZones() before this call returns; no event loop
    // is run in between.
    comm.replyUids(request, {added});
    QCOMPARE(uids, std::vector<QUuid>{added});

    // An upload is recorded as its pairs.
    Model::ImageItem item;
    item.image = Model::ImageItem::Image("png bytes", QStringLiteral("png"));
    comm.addImageItem(item);
    const FakeCommunicator::Request upload = comm.take(QStringLiteral("image_items"));
    // Tells an upload from a JSON request: the content is then in message, as byte pairs, and not
    // in document.
    QVERIFY(upload.keyValue);
    QCOMPARE(upload.message.find("image")->second, QByteArray("png bytes"));
    QCOMPARE(upload.message.find("format")->second, QByteArray("png"));
}

// Both operations take a callback without arguments, so the caller can't see from the call alone
// whether the server agreed. The same refusal is given to both to show the difference: the users'
// callback stays silent, the active actions' runs.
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
    // A reply without errors is a success even with no uids in it, so the callback skipped above
    // runs this time.
    comm.replyUids(comm.take(QStringLiteral("users")), {});
    QCOMPARE(users, 1);
}

// The callback takes a single mapping, so a reply with none or with two has nothing definite to
// hand over. The rows stand on both sides of the one count that is accepted.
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
    // Each entity is made by writing a default mapping out and reading it back, so the reply has
    // the form the decoder expects and only the number of mappings differs between rows.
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
    // By name: a journal that did not come is told as such, never as an empty journal.
    QSignalSpy log(&comm, SIGNAL(logFailed(QUuid,QString)));
    // A signal given by its text is looked up at run time; a wrong signature would leave a spy
    // that counts nothing, so the lookup is checked first.
    QVERIFY(log.isValid());
    QSignalSpy faults(&comm, &AbstractBackendCommunicator::faultsHistoryFailed);
    QSignalSpy statistics(&comm, &AbstractBackendCommunicator::statisticsReceived);
    // Three different ids, so that each failure can be matched to the query it belongs to and not
    // merely counted.
    const QUuid logId = QUuid::createUuid(), faultsId = QUuid::createUuid(),
                statisticsId = QUuid::createUuid();
    comm.getLog(QDateTime::currentDateTimeUtc().addDays(-1), QDateTime::currentDateTimeUtc(), logId);
    comm.getFaultsHistory({}, {}, {}, faultsId);
    comm.getStatistics({}, {}, {}, Model::Statistics::Minute, statisticsId);
    // Null dates leave from and to as bare keys, and an empty list of devices is still written, as
    // []. Taking the record does not end the query: it goes on waiting and is expired below with
    // the others.
    QCOMPARE(comm.take(QStringLiteral("faults")).link,
             QStringLiteral("faults?from&to&uids=[]"));
    comm.expire();
    // Zero includes the login's request for the server time, which was never answered either.
    QCOMPARE(comm.pendingRequestCount(), 0);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().first().toUuid(), logId);
    QCOMPARE(log.first().last().toString(), QStringLiteral("Сервер не ответил на запрос журнала"));
    // A history that did not come is told as a failure, never as a device without faults.
    QCOMPARE(faults.size(), 1);
    QCOMPARE(faults.first().first().toUuid(), faultsId);
    QCOMPARE(faults.first().last().toString(),
             QStringLiteral("Сервер не ответил на запрос истории сбоев"));
    QCOMPARE(statistics.size(), 1);
    // Statistics have no failure signal of their own: the same signal tells both ends, the
    // request's id comes last, and a filled failure text marks the read as failed.
    QCOMPARE(statistics.first().last().toUuid(), statisticsId);
    QVERIFY(!statistics.first().first().value<Model::Statistics>().failure.isEmpty());
}

// Eight ways to end without an answer for each of three reads, 24 rows in all. The resource
// doubles as the name of the read, so the test can both choose the call and find its request by
// it.
void TestFakeCommunicator::failedHistoryReadsSayWhy_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");

    // The noun stands in the case the Russian messages need after "запрос", so one pattern serves
    // the three reads. For "faults" and a reply that is not JSON the reason becomes "Ответ сервера
    // на запрос истории сбоев не читается".
    const struct
    {
        const char *resource;
        const char *noun;
    } reads[] = {{"system_log", "журнала"},
                 {"statistics", "статистики"},
                 {"faults", "истории сбоев"}};
    for (const auto &read : reads) {
        const QString noun = QString::fromUtf8(read.noun);
        // Builds the row's tag from the resource and the name, such as "system_log: timed out". It
        // captures by reference, which holds because it is called only within the same turn of the
        // loop.
        const auto row = [&](const char *name, const char *failure, const QString &reason) {
            QTest::addRow("%s: %s", read.resource, name)
                    << QString::fromLatin1(read.resource) << QString::fromLatin1(failure)
                    << reason;
        };
        row("refused, its title", "title", QStringLiteral("Не удалось прочитать"));
        // The test sends this text as the detail beside the title "Ошибка", so the row passes only
        // if the detail is preferred to the title.
        row("refused, its detail", "detail", QStringLiteral("Хранилище занято"));
        // No text to show: the code is still the server's reason, not a blank one.
        row("refused with a code alone", "code", QStringLiteral("storage_error"));
        row("timed out", "timeout", QStringLiteral("Сервер не ответил на запрос ") + noun);
        row("reply not JSON", "notJson",
            QStringLiteral("Ответ сервера на запрос %1 не читается").arg(noun));
        // JSON, but neither data nor errors: no answer of the API, so not an empty one.
        row("reply no document", "noDocument",
            QStringLiteral("Ответ сервера на запрос %1 не читается").arg(noun));
        row("answered as a download", "keyValue",
            QStringLiteral("Ответ сервера на запрос %1 не читается").arg(noun));
        row("never sent", "unsent", QStringLiteral("Запрос %1 прерван").arg(noun));
    }
}

// Each read of the server's history that ends without its answer is told as a failure with
// the server's reason, or with what happened to the request, under the request's id.
void TestFakeCommunicator::failedHistoryReadsSayWhy()
{
    QFETCH(QString, read);
    QFETCH(QString, failure);
    QFETCH(QString, reason);

    FakeCommunicator comm;
    comm.login();
    // Drops the login's requests from the record only; they go on waiting for their replies, which
    // is why the pending count is taken separately below.
    comm.requests.clear();
    QSignalSpy logFailed(&comm, SIGNAL(logFailed(QUuid,QString)));
    // The success signals are spied on too, so that a failure told also as an empty answer is
    // counted and fails the test.
    QSignalSpy logAnswered(&comm, &AbstractBackendCommunicator::logReceived);
    QSignalSpy statistics(&comm, &AbstractBackendCommunicator::statisticsReceived);
    QSignalSpy faultsFailed(&comm, &AbstractBackendCommunicator::faultsHistoryFailed);
    QSignalSpy faultsAnswered(&comm, &AbstractBackendCommunicator::faultsHistoryReceived);
    // Done before the read is started, so the request never goes out and the failure has to come
    // without any reply.
    if (failure == QLatin1String("unsent"))
        comm.disconnectFromServer();
    // The login's own reads wait still; a time-out ends them too.
    const qsizetype othersPending = failure == QLatin1String("timeout") ? 0
                                                                         : comm.pendingRequestCount();

    // Made here and passed to the read, since the caller knows its answer by this id alone.
    const QUuid id = QUuid::createUuid();
    const QDateTime to = QDateTime::currentDateTimeUtc();
    if (read == QLatin1String("system_log"))
        comm.getLog(to.addDays(-1), to, id);
    else if (read == QLatin1String("statistics"))
        comm.getStatistics(to.addDays(-1), to, {{QUuid::createUuid(), QString()}},
                           Model::Statistics::Hour, id);
    else
        comm.getFaultsHistory(to.addDays(-1), to, {QUuid::createUuid()}, id);

    const FakeCommunicator::Request request = comm.take(read);
    // A request that went out has an id; for one never sent take() gives an empty id. This checks
    // that the row really tests the case it names.
    QCOMPARE(request.id.isEmpty(), failure == QLatin1String("unsent"));
    if (failure == QLatin1String("title"))
        comm.replyErrors(request, {{QStringLiteral("storage_error"), reason, QString()}});
    else if (failure == QLatin1String("detail"))
        comm.replyErrors(request, {{QStringLiteral("storage_error"), QStringLiteral("Ошибка"),
                                    reason}});
    else if (failure == QLatin1String("code"))
        comm.replyErrors(request, {{reason, QString(), QString()}});
    else if (failure == QLatin1String("timeout"))
        comm.expire();
    else if (failure == QLatin1String("notJson"))
        comm.replyJson(request, "not a document");
    else if (failure == QLatin1String("noDocument"))
        comm.replyJson(request, R"({"server_version": "5.8.0"})");
    else if (failure == QLatin1String("keyValue"))
        comm.replyKeyValue(request, KeyValueMessage(read.toUtf8()));

    // Told once, from the decoding pool or from this thread.
    const auto told = [&] {
        // Sums five signals so that the test can wait for the first of them, whichever it is. A
        // total of exactly 1 also means that the other four stayed silent.
        return logFailed.size() + logAnswered.size() + statistics.size() + faultsFailed.size()
               + faultsAnswered.size();
    };
    // Waits with the event loop running, as the decoding pool may tell the failure after the reply
    // call has returned. A loop-free check here would depend on timing.
    QTRY_COMPARE_WITH_TIMEOUT(told(), 1, TarvikTest::DefaultWaitMs);
    if (read == QLatin1String("system_log")) {
        QVERIFY(logFailed.isValid());
        QCOMPARE(logFailed.size(), 1);
        QCOMPARE(logFailed.first().first().toUuid(), id);
        QCOMPARE(logFailed.first().last().toString(), reason);
    } else if (read == QLatin1String("statistics")) {
        // No check of the size is needed: with a total of 1 and the signal absent, first() would
        // have nothing to give, and the statistics have only this signal for either end.
        QCOMPARE(statistics.first().last().toUuid(), id);
        QCOMPARE(statistics.first().first().value<Model::Statistics>().failure, reason);
    } else {
        QCOMPARE(faultsFailed.size(), 1);
        QCOMPARE(faultsFailed.first().first().toUuid(), id);
        QCOMPARE(faultsFailed.first().last().toString(), reason);
    }
    // The read has left the list of waiting requests, and the login's have not been ended along
    // with it. After an expiry the expected count is 0, as that ends them all.
    QCOMPARE(comm.pendingRequestCount(), othersPending);
}

// Six rows: each read once answered and once refused, because a refusal has to be decoded away
// from the window's thread just as an answer has.
void TestFakeCommunicator::historyRepliesReadOffTheWindowsThread_data()
{
    QTest::addColumn<QString>("read");
    QTest::addColumn<bool>("refused");
    for (const char *read : {"system_log", "statistics", "faults"}) {
        QTest::addRow("%s: answered", read) << QString::fromLatin1(read) << false;
        QTest::addRow("%s: refused", read) << QString::fromLatin1(read) << true;
    }
}

// A history can be tens of thousands of records (a busy day's journal): its reply is read on
// the decoding pool, and what the window's thread does with it is only to tell the errors,
// once, as it does for every reply.
void TestFakeCommunicator::historyRepliesReadOffTheWindowsThread()
{
    QFETCH(QString, read);
    QFETCH(bool, refused);

    FakeCommunicator comm;
    comm.login();
    comm.requests.clear();
    QObject receiver;
    // Atomic because record() may run on a pool thread while this thread polls the values.
    std::atomic<QThread *> toldOn = nullptr;
    std::atomic<int> told = 0;
    // The thread is stored before the count goes up, so whoever sees told at 1 also finds toldOn
    // set.
    const auto record = [&] {
        toldOn = QThread::currentThread();
        ++told;
    };
    // A direct connection runs record() on the thread that emits. The default type would queue the
    // call to the thread of receiver, which is this one, and toldOn would then name this thread
    // whatever emitted the signal.
    const auto direct = Qt::DirectConnection;
    connect(&comm, &AbstractBackendCommunicator::logReceived, &receiver, record, direct);
    connect(&comm, &AbstractBackendCommunicator::logFailed, &receiver, record, direct);
    connect(&comm, &AbstractBackendCommunicator::statisticsReceived, &receiver, record, direct);
    connect(&comm, &AbstractBackendCommunicator::faultsHistoryReceived, &receiver, record, direct);
    connect(&comm, &AbstractBackendCommunicator::faultsHistoryFailed, &receiver, record, direct);
    // Plain lists are enough here: the connection below has the default type, so its lambda runs
    // on the thread of receiver, which is the test's own.
    QList<QThread *> errorsOn;
    QList<QString> errorCodes;
    connect(&comm, &AbstractBackendCommunicator::errorsReceived, &receiver,
            [&](const std::vector<Model::Result::Error> &errors) {
                errorsOn.append(QThread::currentThread());
                for (const Model::Result::Error &error : errors)
                    errorCodes.append(error.code);
            });

    // The login's own reads wait still.
    const qsizetype othersPending = comm.pendingRequestCount();
    const QDateTime to = QDateTime::currentDateTimeUtc();
    // Each read gets the smallest reply its decoder takes: a list of one entity for the journal, a
    // single document for statistics and for faults.
    JsonAPI::Response answer;
    if (read == QLatin1String("system_log")) {
        comm.getLog(to.addDays(-1), to, QUuid::createUuid());
        answer = JsonAPI::Response(
                QVariantList{JsonAPI::Entity(QStringLiteral("system_log"), QString()).toVariant()});
    } else if (read == QLatin1String("statistics")) {
        comm.getStatistics(to.addDays(-1), to, {{QUuid::createUuid(), QString()}},
                           Model::Statistics::Hour, QUuid::createUuid());
        answer = JsonAPI::Response(JsonAPI::Statistics::toVariant(Model::Statistics()));
    } else {
        comm.getFaultsHistory(to.addDays(-1), to, {QUuid::createUuid()}, QUuid::createUuid());
        answer = JsonAPI::Response(
                JsonAPI::Entity(QStringLiteral("faults"), QString()).toVariant());
    }
    // The same version that the login gave, so the reply brings no change of the server's version
    // with it.
    answer.serverVersion = JsonBackendCommunicator::clientVersion();
    const FakeCommunicator::Request request = comm.take(read);
    // Makes sure that the read went out; otherwise the test would measure how an unsent request
    // fails.
    QVERIFY(!request.id.isEmpty());
    if (refused)
        comm.replyErrors(request, {{QStringLiteral("storage_error"),
                                    QStringLiteral("Не удалось прочитать"), QString()}});
    else
        comm.reply(request, answer);

    QTRY_COMPARE(told.load(), 1);
    QVERIFY(toldOn.load() != nullptr);
    // The point of the test: even the signal itself has to be emitted from a pool thread, not only
    // the decoding done there.
    QVERIFY2(toldOn.load() != QThread::currentThread(),
             "the reply was read on the window's thread");
    if (refused) {
        // Waited for separately, since the errors are reported apart from the read's own failure
        // signal and may come after it.
        QTRY_COMPARE(errorsOn.size(), 1);
        QCOMPARE(errorsOn.first(), QThread::currentThread());
        QCOMPARE(errorCodes, QList<QString>{QStringLiteral("storage_error")});
    }
    // Told once: the check of the reply's errors runs after the read, never a second time.
    QTest::qWait(50);
    // By now 50 ms of event loop have passed, time for a repeated report to arrive and raise one
    // of the counts. An answered read must have reported no errors at all.
    QCOMPARE(told.load(), 1);
    QCOMPARE(errorsOn.size(), refused ? 1 : 0);
    QCOMPARE(comm.pendingRequestCount(), othersPending);
}

using Send = std::function<void(FakeCommunicator &comm)>;
using Operation = AbstractBackendCommunicator::ChangeOperation;

namespace {

// The operations of the communicator's list whose callers hear every answer, so that no
// report of the window's need tell of them.
const std::set<Operation> &answeredToTheirCaller()
{
    // Both change tests rest on this one set: the first skips these operations, the second runs
    // exactly these. An operation new to the enum and named nowhere gets a row in the first that
    // fails, so it has to be sorted to one side or the other.
    static const std::set<Operation> operations{
            Operation::SetZoneImage,      Operation::ChangeDays,          Operation::ChangeButtons,
            Operation::ChangeShopParts,   Operation::ChangeDevices,       Operation::AddRouterDevices,
            Operation::ChangeRouterDevices, Operation::AddUsers,          Operation::ChangeUsers,
            Operation::SetSystemTime,     Operation::ChangeImageItems,    Operation::ChangeIndicators,
            Operation::ChangeBlueprints,  Operation::RemoveBlueprints,    Operation::RestoreBackup,
            Operation::SetSettings,       Operation::ChangeView3DItem,    Operation::SetPowerOnStatistics,
            Operation::SetModbusMapping,  Operation::SetBacnetMapping,    Operation::ChangeView3DCameraPoints,
    };
    return operations;
}

} // namespace

// Goes through the whole enum of change operations, not through the drivers, so that none can be
// left out unnoticed. An operation with a driver gets one row for each of the seven ends, for
// example "AddZones: new zone, refused"; one without gets a single row that is skipped or fails.
void TestFakeCommunicator::changeNoOneHearsIsReported_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<Send>("send");
    // "taken", "refused", "ended" (by the operator), "lost", "unanswered", "unsent".
    QTest::addColumn<QString>("end");
    // The central report's one text; empty where none comes.
    QTest::addColumn<QString>("report");
    // Why no row here drives an operation of the list: its caller hears the answer.
    QTest::addColumn<QString>("elsewhere");

    // The drivers capture these objects by value. They have to: the rows keep the functions and
    // run them after this function has returned, when the locals are gone.
    Model::Zone zone;
    zone.uid = QUuid::createUuid();
    Model::ScheduleDay day;
    day.uid = QUuid::createUuid();
    Model::Button button;
    button.uid = QUuid::createUuid();
    Model::ShopPart part(QUuid::createUuid(), QStringLiteral("Цех"));
    Model::DeviceDescriptor device;
    device.uid = QUuid::createUuid();
    Model::UserInfo user;
    user.login = QStringLiteral("guard");
    Model::ImageItem picture;
    picture.uid = QUuid::createUuid();
    Model::Indicator indicator;
    indicator.uid = QUuid::createUuid();
    Model::View3DItem sceneItem;
    sceneItem.uid = QUuid::createUuid();
    Model::View3DCameraPoint camera;
    camera.uid = QUuid::createUuid();
    // Every change whose caller hears no more of it than its success.
    const std::vector<std::tuple<Operation, const char *, Send>> drivers{
            {Operation::AddZones, "new zone", [=](FakeCommunicator &c) { c.addZones({zone}); }},
            {Operation::RemoveZones, "zone removed", [=](FakeCommunicator &c) { c.removeZones({zone}); }},
            {Operation::ChangeZones, "zone changed unheard", [=](FakeCommunicator &c) { c.changeZones({zone}); }},
            {Operation::AddDays, "new day", [=](FakeCommunicator &c) { c.addDays({day}); }},
            {Operation::RemoveDays, "day removed", [=](FakeCommunicator &c) { c.removeDays({day}, [] {}); }},
            {Operation::AddButtons, "new button", [=](FakeCommunicator &c) { c.addButtons({button}); }},
            {Operation::RemoveButtons, "button removed", [=](FakeCommunicator &c) { c.removeButtons({button}); }},
            {Operation::ChangeButtonStates, "button pressed",
             [=](FakeCommunicator &c) { c.changeButtonStates({Model::ButtonState(button.uid, 1)}); }},
            {Operation::AddShopParts, "new part", [=](FakeCommunicator &c) { c.addShopParts({part}); }},
            {Operation::RemoveShopParts, "part removed", [=](FakeCommunicator &c) { c.removeShopParts({part}); }},
            {Operation::AddDevices, "new device unheard", [=](FakeCommunicator &c) { c.addDevices({device}); }},
            {Operation::RemoveDevices, "device removed", [=](FakeCommunicator &c) { c.removeDevices({device}); }},
            {Operation::CallDeviceFunction, "device function",
             [=](FakeCommunicator &c) { c.callDeviceFunction({Model::DeviceFunctionCall(device.uid, "reset", {})}); }},
            {Operation::RemoveRouterDevices, "gateway removed", [=](FakeCommunicator &c) { c.removeRouterDevices({device}); }},
            {Operation::CallRouterDeviceFunction, "gateway function",
             [=](FakeCommunicator &c) { c.callRouterDeviceFunction({Model::DeviceFunctionCall(device.uid, "reset", {})}); }},
            {Operation::RunOneshotBlueprint, "blueprint run once",
             [](FakeCommunicator &c) { c.runOneshotBlueprint({{Model::ActionBlueprintInstance()}}); }},
            {Operation::RemoveUsers, "account removed", [=](FakeCommunicator &c) { c.removeUsers({user}); }},
            {Operation::ChangeUsersRoles, "account's group", [=](FakeCommunicator &c) { c.changeUsersRoles({user}); }},
            {Operation::RemoveImageItems, "picture removed", [=](FakeCommunicator &c) { c.removeImageItems({picture}); }},
            {Operation::AddIndicators, "new indicator", [=](FakeCommunicator &c) { c.addIndicators({indicator}); }},
            {Operation::RemoveIndicators, "indicator removed", [=](FakeCommunicator &c) { c.removeIndicators({indicator}); }},
            {Operation::AddBlueprints, "new blueprint", [](FakeCommunicator &c) { c.addBlueprints({Model::ActionBlueprint()}); }},
            {Operation::AddBlueprintsWithDependencies, "new blueprint with those it runs",
             [](FakeCommunicator &c) { c.addBlueprintsWithDependencies({Model::BlueprintWithDependencies()}); }},
            {Operation::AddImageItem, "new picture", [=](FakeCommunicator &c) { c.addImageItem(picture); }},
            {Operation::AddView3DBundle, "new 3D bundle",
             [=](FakeCommunicator &c) { c.addView3DBundle("zip bytes", part.uid); }},
            {Operation::RemoveView3DItems, "3D item removed", [=](FakeCommunicator &c) { c.removeView3DItems({sceneItem}); }},
            {Operation::AddView3DCameraPoints, "new camera point", [=](FakeCommunicator &c) { c.addView3DCameraPoints({camera}); }},
            {Operation::RemoveView3DCameraPoints, "camera point removed",
             [=](FakeCommunicator &c) { c.removeView3DCameraPoints({camera}); }},
            {Operation::SetActiveActionProperties, "running blueprint's values",
             [](FakeCommunicator &c) { c.setActiveActionProperties({Model::ActiveAction()}); }},
            {Operation::FactoryReset, "factory reset", [](FakeCommunicator &c) { c.factoryReset(); }},
    };
    // Looked up under the communicator's own translation context, so that the expected text stays
    // the same as the reported one with a translation loaded.
    const QString notSent = QCoreApplication::translate("JsonBackendCommunicator",
                                                        "Изменение не отправлено: связи с сервером нет");
    // An end paired with an empty text must report nothing: a change taken, one ended by the
    // operator, and one sent while a login is under way and then taken. The text for "refused" is
    // also what the test sends as the server's reason.
    const QList<std::pair<const char *, QString>> ends{
            {"taken", QString()},
            {"refused", QStringLiteral("Хранилище отказало в записи")},
            {"ended", QString()},
            {"lost", QStringLiteral("Связь с сервером потеряна до ответа на изменение: выполнено ли оно, неизвестно")},
            {"unanswered", QStringLiteral("Сервер не ответил на изменение: выполнено ли оно, неизвестно")},
            {"unsent", notSent},
            {"logging in", QString()},
    };
    // The rest of the communicator's list: their callers hear every answer.
    static const QString heard = QStringLiteral("its caller hears every answer: tst_changeanswers, or the case "
                                                "that tst_changeanswers names for it");
    // The names and values come from the enum's meta-object at run time, so a new operation takes
    // part without an edit here.
    const QMetaEnum operations = QMetaEnum::fromType<Operation>();
    for (int i = 0; i < operations.keyCount(); ++i) {
        const auto operation = Operation(operations.value(i));
        // The resource under which the operation's request is recorded; the test finds the request
        // by it, whatever the driver calls.
        const QString resource = AbstractBackendCommunicator::changeRequest(operation).resource;
        bool driven = false;
        // Does not stop at the first match, so an operation may have several drivers, each with
        // its own name in the tag.
        for (const auto &[driven_, name, send] : drivers) {
            if (driven_ != operation)
                continue;
            driven = true;
            for (const auto &[end, report] : ends) {
                QTest::addRow("%s: %s, %s", operations.key(i), name, end)
                        << resource << send << QString::fromLatin1(end) << report << QString();
            }
        }
        // The row carries an empty function. With a text in the last column the test skips it;
        // with that column empty, as for an operation missing from both lists, the test fails.
        if (!driven) {
            QTest::addRow("%s", operations.key(i))
                    << resource << Send() << QString() << QString()
                    << (answeredToTheirCaller().count(operation) ? heard : QString());
        }
    }
}

// A change whose caller hears only of its success is not lost without a word: the central
// report tells of the server's refusal, of a change never sent for want of a connection, and
// of one cut off with its connection or left unanswered, whose outcome is unknown; a change
// taken, and one whose connection the operator ended, tell nothing.
void TestFakeCommunicator::changeNoOneHearsIsReported()
{
    QFETCH(QString, resource);
    QFETCH(Send, send);
    QFETCH(QString, end);
    QFETCH(QString, report);
    QFETCH(QString, elsewhere);
    // Skipped only when the row gives a reason; an empty function without one goes on to fail at
    // the next check.
    if (!send && !elsewhere.isEmpty())
        QSKIP(qPrintable(elsewhere));
    QVERIFY2(send, "a change operation of the communicator that no row here drives and whose caller hears nothing");
    FakeCommunicator comm;
    comm.login();
    // Leaves the record empty, so that what take() finds below can only be the change.
    comm.requests.clear();
    QSignalSpy reports(&comm, &AbstractBackendCommunicator::errorsReceived);
    // Disconnected before the change is made, whereas "ended" disconnects after it: the first must
    // be reported as not sent, the second must stay silent.
    if (end == QLatin1String("unsent"))
        comm.disconnectFromServer();
    if (end == QLatin1String("logging in")) {
        // The login takes it along: no one waits on it behind a login unanswered.
        comm.disconnectFromServer();
        // Starts a new login that nothing here answers, so the change below is made while it is
        // still under way.
        comm.init(QStringLiteral("127.0.0.1:1"), QStringLiteral("admin"), QStringLiteral("rpjda"));
        comm.requests.clear();
    }
    send(comm);
    const FakeCommunicator::Request request = comm.take(resource);
    // Only a change without a connection stays unsent. One made during a login has an id like any
    // other, so it did go out.
    QCOMPARE(request.id.isEmpty(), end == QLatin1String("unsent"));
    // Holds for an unsent change too: its report does not come from within the call but after the
    // event loop has run.
    QCOMPARE(reports.count(), 0);
    if (end == QLatin1String("taken") || end == QLatin1String("logging in"))
        comm.replyUids(request, {});
    else if (end == QLatin1String("refused"))
        comm.replyErrors(request, {{QStringLiteral("store_refused"), report, QString()}});
    else if (end == QLatin1String("ended"))
        comm.disconnectFromServer();
    else if (end == QLatin1String("lost"))
        comm.loseConnection();
    else if (end == QLatin1String("unanswered"))
        comm.expire();
    // Lets reports that were queued reach the spy. Without it the unsent change would seem to have
    // told nothing.
    QCoreApplication::processEvents();
    QStringList told;
    // Gathers the errors of all reports into one list, so that a second report, or a second error
    // in one report, fails the comparison. A refusal is sent with its text as the title and no
    // detail, yet it is expected in detail here: the report has to carry the text over.
    for (const QList<QVariant> &signal : std::as_const(reports)) {
        for (const Model::Result::Error &error : signal.front().value<std::vector<Model::Result::Error>>())
            told << error.detail;
    }
    QCOMPARE(told, report.isEmpty() ? QStringList() : QStringList{report});
}

// How a change's caller hears the end of it: the first error's code, "refused" for a refusal
// told without its reason, "released" for callbacks let go with none of them called.
using Heard = std::function<void(const QString &end)>;
using SendHeard = std::function<void(FakeCommunicator &comm, const Heard &heard)>;

// One row for each operation in answeredToTheirCaller(), with the way to send it and the word its
// caller should hear. The different forms of callback are all brought down to a single Heard, so
// that the test itself can treat them alike.
void TestFakeCommunicator::changeNotSentIsAnsweredAtOnce_data()
{
    QTest::addColumn<SendHeard>("send");
    QTest::addColumn<QString>("heard");

    using Errors = std::vector<Model::Result::Error>;
    // Turns a callback that takes a list of errors into a Heard by passing on the first code. An
    // empty list gives an empty text, which matches no row and so fails. The Heard is captured by
    // value, as the communicator keeps the callback after the driver has returned.
    const auto errors = [](const Heard &heard) {
        return [heard](const Errors &errors) { heard(errors.empty() ? QString() : errors.front().code); };
    };
    // For operations whose refusal callback has no arguments: there is no code to pass on, so a
    // fixed word stands for the call.
    const auto refused = [](const Heard &heard) { return [heard] { heard(QStringLiteral("refused")); }; };
    const QString notSent = QStringLiteral("not_sent");
    Model::Zone zone;
    zone.uid = QUuid::createUuid();
    Model::DeviceDescriptor device;
    device.uid = QUuid::createUuid();
    Model::UserInfo user;
    user.login = QStringLiteral("guard");
    Model::ImageItem picture;
    picture.uid = QUuid::createUuid();
    using Comm = FakeCommunicator;
    // Every operation of the list whose caller waits for its answer; each hears "not_sent"
    // but those told otherwise below.
    const std::map<Operation, SendHeard> drivers{
            {Operation::SetZoneImage,
             [=](Comm &c, const Heard &h) {
                 c.setZoneImage(zone, Model::ImageItem::Image("png bytes", QStringLiteral("png")),
                                {}, errors(h));
             }},
            {Operation::ChangeDays,
             [=](Comm &c, const Heard &h) {
                 c.changeDays({Model::ScheduleDay()}, errors(h));
             }},
            {Operation::ChangeButtons,
             [=](Comm &c, const Heard &h) {
                 c.changeButtons({Model::Button()}, errors(h));
             }},
            {Operation::ChangeShopParts,
             [=](Comm &c, const Heard &h) {
                 c.changeShopParts({Model::ShopPart(QUuid::createUuid(), QStringLiteral("Цех"))},
                                   errors(h));
             }},
            {Operation::ChangeDevices,
             [=](Comm &c, const Heard &h) {
                 c.changeDevices({device}, errors(h));
             }},
            {Operation::AddRouterDevices,
             [=](Comm &c, const Heard &h) {
                 c.addRouterDevices({device}, {}, errors(h));
             }},
            {Operation::ChangeRouterDevices,
             [=](Comm &c, const Heard &h) {
                 c.changeRouterDevices({device}, errors(h));
             }},
            {Operation::AddUsers,
             [=](Comm &c, const Heard &h) {
                 c.addUsers({user}, {}, errors(h));
             }},
            {Operation::ChangeUsers,
             [=](Comm &c, const Heard &h) {
                 c.changeUsers({user}, errors(h));
             }},
            {Operation::SetSystemTime,
             [=](Comm &c, const Heard &h) {
                 // Among those whose callback learns of the refusal but not of its reason, as are
                 // the two mappings below; hence their entries in toldOtherwise.
                 c.setSystemTime(Model::TimeInfo(), {}, refused(h));
             }},
            {Operation::ChangeImageItems,
             [=](Comm &c, const Heard &h) {
                 c.changeImageItems({picture}, errors(h));
             }},
            {Operation::ChangeIndicators,
             [=](Comm &c, const Heard &h) {
                 c.changeIndicators({Model::Indicator()}, errors(h));
             }},
            {Operation::ChangeBlueprints,
             [=](Comm &c, const Heard &h) {
                 c.changeBlueprints({Model::ActionBlueprint()}, errors(h));
             }},
            {Operation::RemoveBlueprints,
             [=](Comm &c, const Heard &h) {
                 c.removeBlueprints({Model::ActionBlueprint()}, errors(h));
             }},
            // The settings' restore hears its end as its callbacks go: let go unheard, no restore.
            {Operation::RestoreBackup,
             [=](Comm &c, const Heard &h) {
                 // A shared pointer made with a deleter runs it when the last copy goes, even
                 // though it points to nothing. Both callbacks hold a copy and the local one ends
                 // with this driver, so "released" is heard once, when the communicator has let go
                 // of both.
                 const auto release = std::shared_ptr<void>(
                         nullptr, [h](void *) { h(QStringLiteral("released")); });
                 // The callbacks do nothing themselves; they are here only to keep the shared
                 // pointer alive for as long as the communicator keeps them.
                 c.restoreBackup(
                         "zip bytes", [release] {}, [release] {});
             }},
            {Operation::SetSettings,
             [=](Comm &c, const Heard &h) {
                 c.setSettings(Model::Settings(), errors(h));
             }},
            {Operation::ChangeView3DItem,
             [=](Comm &c, const Heard &h) {
                 c.changeView3DItem(Model::View3DItem(), errors(h));
             }},
            {Operation::SetPowerOnStatistics,
             [=](Comm &c, const Heard &h) {
                 c.setPowerOnStatistics({Model::DevicePowerOnInfo()}, errors(h));
             }},
            {Operation::SetModbusMapping,
             [=](Comm &c, const Heard &h) {
                 c.setModbusMapping(Model::ModbusMapping(), {}, refused(h));
             }},
            {Operation::SetBacnetMapping,
             [=](Comm &c, const Heard &h) {
                 c.setBacnetMapping(Model::BacnetMapping(), {}, refused(h));
             }},
            {Operation::ChangeView3DCameraPoints,
             [=](Comm &c, const Heard &h) {
                 c.changeView3DCameraPoints({Model::View3DCameraPoint()}, errors(h));
             }},
    };
    // Only the exceptions are listed; an operation not found here is expected to hear "not_sent".
    const std::map<Operation, QString> toldOtherwise{
            {Operation::SetSystemTime, QStringLiteral("refused")},
            {Operation::SetModbusMapping, QStringLiteral("refused")},
            {Operation::SetBacnetMapping, QStringLiteral("refused")},
            {Operation::RestoreBackup, QStringLiteral("released")},
    };
    const QMetaEnum operations = QMetaEnum::fromType<Operation>();
    for (int i = 0; i < operations.keyCount(); ++i) {
        const auto operation = Operation(operations.value(i));
        // The operations left out are those of changeNoOneHearsIsReported(), where an unsent
        // change is told by the central report.
        if (!answeredToTheirCaller().count(operation))
            continue;
        const auto driver = drivers.find(operation);
        const auto told = toldOtherwise.find(operation);
        // An operation without a driver still gets its row, with an empty function, so that it
        // fails by name in the test and doesn't vanish from the table.
        QTest::addRow("%s", operations.key(i)) << (driver != drivers.cend() ? driver->second : SendHeard())
                                               << (told != toldOtherwise.cend() ? told->second : notSent);
    }
}

// A change whose caller waits for its answer, made with no connection, is answered on the
// loop's next turn as not sent, and nothing goes out: its form keeps what was typed and says
// why, where it waited for a time-out or for ever.
void TestFakeCommunicator::changeNotSentIsAnsweredAtOnce()
{
    QFETCH(SendHeard, send);
    QFETCH(QString, heard);
    QVERIFY2(send, "an operation whose caller hears every answer that no row here sends");
    FakeCommunicator comm;
    // Logged in first and then disconnected, so the change meets a connection that was there and
    // has ended, not a communicator never used.
    comm.login();
    comm.disconnectFromServer();
    comm.requests.clear();
    QStringList told;
    // Captured by reference, which holds because told outlives the event loop's turn below, in
    // which the answer comes.
    send(comm, [&told](const QString &end) { told << end; });
    // Not even a record is left behind, and nothing waits, so no later time-out could give the
    // caller a second answer.
    QCOMPARE(comm.requests.size(), 0);
    QCOMPARE(comm.pendingRequestCount(), 0);
    QCoreApplication::processEvents();
    // Compares the whole list: no answer at all, a wrong one, or the right one twice would fail
    // alike.
    QCOMPARE(told, QStringList{heard});
}

// Feeds messages as the server would publish them and checks which signal each brings. The checks
// follow at once, without the event loop, so the decoding and the signal both happen within
// publish().
void TestFakeCommunicator::publicationsRunTheDecoders()
{
    FakeCommunicator comm;
    comm.login();
    QSignalSpy zones(&comm, &AbstractBackendCommunicator::zonesReceived);
    QSignalSpy devices(&comm, &AbstractBackendCommunicator::devicesReceived);
    QSignalSpy version(&comm, &AbstractBackendCommunicator::serverVersionChanged);
    Model::Zone zone;
    zone.uid = QUuid::createUuid();
    // The zone is written out and read back as an entity, so the uid checked below has gone
    // through the same conversion as a published one.
    comm.publish("zones", {JsonAPI::Entity::fromVariant(JsonAPI::Zone::toVariant(zone))});
    QCOMPARE(zones.size(), 1);
    QCOMPARE(zones.first().first().value<std::vector<Model::Zone>>().front().uid, zone.uid);
    // The devices of a message are read with that message's version, set before decoding.
    QVersionNumber seen;
    // Reads the version at the moment the signal comes. A check after publish() could not tell a
    // version set before decoding from one set after it.
    connect(&comm, &AbstractBackendCommunicator::devicesReceived, &comm,
            [&comm, &seen] { seen = comm.serverVersion(); });
    // A message without entities still brings its signal, with an empty list; the size of 1 below
    // depends on that.
    comm.publish("devices", {}, QVersionNumber(5, 2, 0));
    QCOMPARE(devices.size(), 1);
    QCOMPARE(seen, QVersionNumber(5, 2, 0));
    // The login gave the client's version already: only the change to 5.2.0 is news.
    QCOMPARE(version.size(), 1);

    // The key is the text before the "/": any locale reaches the same decoder.
    QSignalSpy types(&comm, &AbstractBackendCommunicator::devicesTypesReceived);
    comm.publish("device_types/en_GB", {JsonAPI::Entity()}, QVersionNumber(5, 2, 0));
    comm.publish("device_types/ru_RU", {}, QVersionNumber(5, 2, 0));
    // Has the same locale after the "/" but another key, so it must not reach the decoder of
    // device types: the count stays at the 2 of the messages before it.
    comm.publish("alarms/ru_RU", {JsonAPI::Entity()}, QVersionNumber(5, 2, 0));
    QCOMPARE(types.size(), 2);
    // The first message had one blank entity, and it gives one device type: a blank entity is not
    // dropped.
    QCOMPARE(types.first().first().value<std::vector<Model::DeviceTypeInfo>>().size(), 1u);
}

// Shows that the context holds the communicator only for as long as the scope lives: null before
// it, this one within it, null again after it.
void TestFakeCommunicator::contextScopeRestores()
{
    FakeCommunicator comm;
    QVERIFY(ClientContext::communicator() == nullptr);
    {
        ClientContext::Scope scope({&comm, nullptr, nullptr});
        QCOMPARE(ClientContext::communicator(), &comm);
        // Lets the test see which communicator the base class keeps. A class local to a function
        // can't have Q_OBJECT, so it adds a plain getter and no signals or slots.
        class Controller : public AbstractController
        {
        public:
            using AbstractController::AbstractController;
            AbstractBackendCommunicator *communicator() const { return m_communicator; }
        };
        // Declared after the scope, so it is destroyed before the context is put back.
        Controller controller(ClientContext::communicator());
        QCOMPARE(controller.communicator(), &comm);
    }
    QVERIFY(ClientContext::communicator() == nullptr);
}

QTEST_MAIN(TestFakeCommunicator)
#include "tst_fakecommunicator.moc"
