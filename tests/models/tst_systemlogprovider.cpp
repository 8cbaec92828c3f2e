// The journal provider through the in-process communicator: the request it sends, rows only
// from the newest answer whichever comes first, and an expired request emptying the rows.
#include "models/statistics/systemlogprovider.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapilogentry.h"
#include "fakecommunicator.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

JsonAPI::Response logAnswer(const std::vector<Model::LogEntry> &entries)
{
    QVariantList data;
    for (const Model::LogEntry &entry : entries)
        data.append(JsonAPI::LogEntry::toVariant(entry));
    JsonAPI::Response response(data);
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response;
}

Model::LogEntry entry(const QString &action, Model::LogEntry::Cause cause = Model::LogEntry::User)
{
    return {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC), cause, u"admin"_s, action};
}

} // namespace

class TestSystemLogProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestOfADay();
    void newestAnswerOnly_data();
    void newestAnswerOnly();
    void expiredEmpties();
    void rolesAndBounds();
    void propertiesSendNothing();

private:
    std::unique_ptr<FakeCommunicator> communicator;
    std::unique_ptr<ClientContext::Scope> scope;
    std::unique_ptr<SystemLogProvider> provider;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestSystemLogProvider::init()
{
    communicator = std::make_unique<FakeCommunicator>();
    communicator->login();
    scope = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{communicator.get(), nullptr, nullptr});
    provider = std::make_unique<SystemLogProvider>();
    tester = std::make_unique<QAbstractItemModelTester>(
            provider.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    communicator->requests.clear();
}

void TestSystemLogProvider::cleanup()
{
    tester.reset();
    provider.reset();
    scope.reset();
    communicator.reset();
}

void TestSystemLogProvider::requestOfADay()
{
    const QDateTime from(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
    provider->setFrom(from);
    provider->setTo(from.addDays(1));
    provider->update();
    QCOMPARE(communicator->requests.size(), 1);
    const FakeCommunicator::Request request = communicator->take(u"system_log"_s);
    QCOMPARE(request.resource(), u"system_log"_s);
    const QUrlQuery query(QUrl(request.link).query());
    QCOMPARE(query.queryItemValue(u"from"_s), u"1709596800000"_s);
    QCOMPARE(query.queryItemValue(u"to"_s), u"1709683200000"_s);
    communicator->reply(request, logAnswer({entry(u"one"_s), entry(u"two"_s)}));
    // Queued: the rows change on a later pass of the event loop.
    QCOMPARE(provider->rowCount(), 0);
    QTRY_COMPARE(provider->rowCount(), 2);
    QCOMPARE(provider->data(provider->index(1), SystemLogProvider::ActionRole),
             QVariant(u"two"_s));
}

void TestSystemLogProvider::newestAnswerOnly_data()
{
    QTest::addColumn<bool>("olderFirst");
    QTest::addRow("older answer first") << true;
    QTest::addRow("newer answer first") << false;
}

void TestSystemLogProvider::newestAnswerOnly()
{
    QFETCH(bool, olderFirst);
    provider->update();
    provider->update();
    const FakeCommunicator::Request older = communicator->take(u"system_log"_s);
    const FakeCommunicator::Request newer = communicator->take(u"system_log"_s);
    QVERIFY(!older.id.isEmpty() && !newer.id.isEmpty());
    QSignalSpy reset(provider.get(), &SystemLogProvider::modelReset);
    const JsonAPI::Response olderAnswer = logAnswer({entry(u"old"_s)});
    const JsonAPI::Response newerAnswer = logAnswer({entry(u"new a"_s), entry(u"new b"_s)});
    if (olderFirst) {
        communicator->reply(older, olderAnswer);
        communicator->reply(newer, newerAnswer);
    } else {
        communicator->reply(newer, newerAnswer);
        communicator->reply(older, olderAnswer);
    }
    QTRY_COMPARE(reset.size(), 1);
    QTest::qWait(20);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(provider->rowCount(), 2);
    QCOMPARE(provider->data(provider->index(0), SystemLogProvider::ActionRole),
             QVariant(u"new a"_s));
}

void TestSystemLogProvider::expiredEmpties()
{
    provider->update();
    communicator->reply(communicator->take(u"system_log"_s), logAnswer({entry(u"one"_s)}));
    QTRY_COMPARE(provider->rowCount(), 1);
    provider->update();
    communicator->expire();
    QTRY_COMPARE(provider->rowCount(), 0);
}

void TestSystemLogProvider::rolesAndBounds()
{
    provider->update();
    communicator->reply(communicator->take(u"system_log"_s),
                        logAnswer({entry(u"scheduled"_s, Model::LogEntry::Schedule)}));
    QTRY_COMPARE(provider->rowCount(), 1);
    const QModelIndex index = provider->index(0);
    QCOMPARE(provider->data(index, SystemLogProvider::TimeStringRole),
             QVariant(u"2024-03-05 07:08:09"_s));
    QCOMPARE(provider->data(index, SystemLogProvider::CauseRole).toInt(),
             int(SystemLogProvider::Schedule));
    QCOMPARE(provider->data(index, SystemLogProvider::UsernameRole), QVariant(u"admin"_s));
    QCOMPARE(provider->data(index, SystemLogProvider::TimeRole).toDateTime().toUTC(),
             entry(QString()).time);
    QVERIFY(!provider->data(provider->index(1), SystemLogProvider::ActionRole).isValid());
    QVERIFY(!provider->data(index, Qt::UserRole + 6).isValid());
    QCOMPARE(provider->rowCount(index), 0);
    const QHash<int, QByteArray> roles = provider->roleNames();
    QCOMPARE(roles.value(257), QByteArray("time"));
    QCOMPARE(roles.value(261), QByteArray("timeString"));
}

void TestSystemLogProvider::propertiesSendNothing()
{
    QSignalSpy fromChanged(provider.get(), &SystemLogProvider::fromChanged);
    QSignalSpy toChanged(provider.get(), &SystemLogProvider::toChanged);
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    provider->setFrom(from);
    provider->setFrom(from);
    provider->setTo(from);
    QCOMPARE(fromChanged.size(), 1);
    QCOMPARE(toChanged.size(), 1);
    QCOMPARE(communicator->requests.size(), 0);
}

QTEST_MAIN(TestSystemLogProvider)
#include "tst_systemlogprovider.moc"
