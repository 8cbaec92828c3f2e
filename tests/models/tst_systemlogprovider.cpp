// The journal provider through the in-process communicator: the request it sends, rows only
// from the newest answer whichever comes first, an answer that holds rows again keeping them
// in place, and a request that fails however it fails: the wait ends, the rows of an earlier
// answer go, and the reason stays until an answer.
#include "models/statistics/systemlogprovider.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapilogentry.h"
#include "fakecommunicator.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Builds the reply through the API's own conversion. The data is a list whatever the number of
// entries, so no entries give an empty journal and not a reply without data.
JsonAPI::Response logAnswer(const std::vector<Model::LogEntry> &entries)
{
    QVariantList data;
    for (const Model::LogEntry &entry : entries)
        data.append(JsonAPI::LogEntry::toVariant(entry));
    JsonAPI::Response response(data);
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response;
}

// Time and user are the same for all entries, so two of them with the same cause and action are
// equal in every field. The tests on repeated rows rely on that.
Model::LogEntry entry(const QString &action, Model::LogEntry::Cause cause = Model::LogEntry::User)
{
    return {QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC), cause, u"admin"_s, action};
}

} // namespace

// Each test gets a fresh communicator, provider and model tester from init(). The provider is a
// list model, so the tests watch its signals and rows as well as its properties.
class TestSystemLogProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requestOfADay();
    void newestAnswerOnly_data();
    void newestAnswerOnly();
    void failedRequestSaysWhy_data();
    void failedRequestSaysWhy();
    void olderFailureChangesNothing();
    void answerKeepsTheRowsItHoldsAgain_data();
    void answerKeepsTheRowsItHoldsAgain();
    void rolesAndBounds();
    void propertiesSendNothing();

private:
    // The provider's state as QML reads it.
    bool loading() const { return provider->property("loading").toBool(); }
    QString failureText() const { return provider->property("failure").toString(); }

    // The members are declared in the order in which they depend on one another, so the reverse
    // order of destruction is right even if cleanup() doesn't run.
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
    // The provider is given no communicator, so the scope that supplies one has to be in place
    // first.
    provider = std::make_unique<SystemLogProvider>();
    // Watches the model during the whole test and checks it at each change, so a wrong row signal
    // fails the running test even where no check of its own looks for it.
    tester = std::make_unique<QAbstractItemModelTester>(
            provider.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Cleared last, so that neither the login nor the construction of the provider counts as a
    // request in the tests.
    communicator->requests.clear();
}

void TestSystemLogProvider::cleanup()
{
    // Taken down in the reverse order of init(): the tester refers to the provider, and the scope
    // to the communicator.
    tester.reset();
    provider.reset();
    scope.reset();
    communicator.reset();
}

void TestSystemLogProvider::requestOfADay()
{
    // UTC keeps the expected numbers below the same on any machine; a local midnight would shift
    // them with the time zone.
    const QDateTime from(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
    provider->setFrom(from);
    provider->setTo(from.addDays(1));
    provider->update();
    QCOMPARE(communicator->requests.size(), 1);
    const FakeCommunicator::Request request = communicator->take(u"system_log"_s);
    QCOMPARE(request.resource(), u"system_log"_s);
    const QUrlQuery query(QUrl(request.link).query());
    // The period travels as milliseconds since the epoch: this is midnight UTC of 5 March 2024,
    // and the end is 86,400,000 more, one day.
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
    // An equal request is sent again while the first is out, so two answers compete for the same
    // rows.
    provider->update();
    const FakeCommunicator::Request older = communicator->take(u"system_log"_s);
    const FakeCommunicator::Request newer = communicator->take(u"system_log"_s);
    // Both were really sent: a request that couldn't go out is recorded with an empty id.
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
    // One reset means one answer was taken. With the older answer first, this shows that it is
    // passed over even though nothing newer has arrived yet.
    QTRY_COMPARE(reset.size(), 1);
    // Gives the other answer time to do harm; a second reset or the row "old" would show up in the
    // checks below.
    QTest::qWait(20);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(provider->rowCount(), 2);
    QCOMPARE(provider->data(provider->index(0), SystemLogProvider::ActionRole),
             QVariant(u"new a"_s));
}

// `failure` names the way the request fails, and `reason` is the exact text expected. For an error
// reply it comes from the reply itself, otherwise from the provider.
void TestSystemLogProvider::failedRequestSaysWhy_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::addRow("unreadable at the server") << u"storage"_s << u"Не удалось прочитать журнал"_s;
    QTest::addRow("more entries than a reply carries")
            << u"size"_s << u"Слишком много записей в ответе: не больше 100000, сузьте интервал"_s;
    // The reply also has a general title, and the detail is the text that must win.
    QTest::addRow("refused with a detail") << u"detail"_s << u"Журнал занят"_s;
    // With neither title nor detail, the bare code is shown, so the reason isn't empty.
    QTest::addRow("refused with a code alone") << u"code"_s << u"storage_error"_s;
    QTest::addRow("timed out") << u"timeout"_s << u"Сервер не ответил на запрос журнала"_s;
    QTest::addRow("reply not JSON")
            << u"notJson"_s << u"Ответ сервера на запрос журнала не читается"_s;
    QTest::addRow("reply no document")
            << u"noDocument"_s << u"Ответ сервера на запрос журнала не читается"_s;
    QTest::addRow("answered as a download")
            << u"keyValue"_s << u"Ответ сервера на запрос журнала не читается"_s;
    QTest::addRow("never sent") << u"unsent"_s << u"Запрос журнала прерван"_s;
}

// However the request fails, the wait ends, the entries of the earlier answer (of another
// range, maybe) are gone and the reason is told; asked again, the next answer fills the rows
// and the reason goes.
void TestSystemLogProvider::failedRequestSaysWhy()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QVERIFY(!loading());
    provider->update();
    QVERIFY(loading());
    // A first, successful answer puts a row in place, so that the failure below has something to
    // clear.
    communicator->reply(communicator->take(u"system_log"_s), logAnswer({entry(u"one"_s)}));
    QTRY_COMPARE_WITH_TIMEOUT(provider->rowCount(), 1, TarvikTest::DefaultWaitMs);
    QVERIFY(!loading());
    QCOMPARE(failureText(), QString());

    // The connection is cut before the update, so that the request fails at sending. The chain
    // below has no branch for this case because no reply is needed to end it.
    if (failure == u"unsent")
        communicator->disconnectFromServer();
    provider->update();
    QVERIFY(loading());
    const FakeCommunicator::Request request = communicator->take(u"system_log"_s);
    QCOMPARE(request.id.isEmpty(), failure == u"unsent");
    if (failure == u"storage")
        communicator->replyErrors(request, {{u"storage_error"_s, reason, QString()}});
    else if (failure == u"size")
        communicator->replyErrors(request, {{u"query_size_error"_s, reason, QString()}});
    else if (failure == u"detail")
        communicator->replyErrors(request, {{u"storage_error"_s, u"Ошибка"_s, reason}});
    else if (failure == u"code")
        communicator->replyErrors(request, {{reason, QString(), QString()}});
    else if (failure == u"timeout")
        communicator->expire();
    else if (failure == u"notJson")
        communicator->replyJson(request, "not a document");
    else if (failure == u"noDocument")
        communicator->replyJson(request, "[]");
    else if (failure == u"keyValue")
        communicator->replyKeyValue(request, KeyValueMessage("system_log"));
    // The event loop has to run even for the request that was never sent: loading() is still true
    // right after update() in that case too.
    QTRY_VERIFY_WITH_TIMEOUT(!loading(), TarvikTest::DefaultWaitMs);
    QCOMPARE(failureText(), reason);
    QCOMPARE(provider->rowCount(), 0);

    if (failure == u"unsent")
        communicator->login();
    // Logging in again may record requests of its own; they are dropped so that the one taken
    // below is the journal's.
    communicator->requests.clear();
    provider->update();
    // The reason stands while the next request is out.
    QCOMPARE(failureText(), reason);
    communicator->reply(communicator->take(u"system_log"_s),
                        logAnswer({entry(u"two"_s), entry(u"three"_s)}));
    // The rows, the reason and the wait are all checked after the answer, to show that the
    // provider recovers without being built anew.
    QTRY_COMPARE_WITH_TIMEOUT(provider->rowCount(), 2, TarvikTest::DefaultWaitMs);
    QCOMPARE(failureText(), QString());
    QVERIFY(!loading());
}

// A request overtaken by a newer one may fail as it likes: the newer one's wait and its
// answer are what count.
void TestSystemLogProvider::olderFailureChangesNothing()
{
    provider->update();
    provider->update();
    const FakeCommunicator::Request older = communicator->take(u"system_log"_s);
    const FakeCommunicator::Request newer = communicator->take(u"system_log"_s);
    QSignalSpy reset(provider.get(), &SystemLogProvider::modelReset);
    // The older request's failure arrives first, at a moment when it could still end the wait or
    // put up its reason.
    communicator->replyErrors(older, {{u"storage_error"_s, u"Не удалось прочитать журнал"_s,
                                       QString()}});
    communicator->reply(newer, logAnswer({entry(u"new"_s)}));
    QTRY_COMPARE_WITH_TIMEOUT(provider->rowCount(), 1, TarvikTest::DefaultWaitMs);
    // Handles what is still queued, so a late effect of the failure would be seen by the checks
    // that follow.
    QCoreApplication::processEvents();
    // The single reset is the newer answer filling the empty model; the failure must not have
    // caused one.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(failureText(), QString());
    QVERIFY(!loading());
}

void TestSystemLogProvider::answerKeepsTheRowsItHoldsAgain_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // Where each row before stands after the answer; -1: gone.
    QTest::addColumn<QList<int>>("keptAt");
    // The rows removed and inserted, as "first-last"; empty: none.
    QTest::addColumn<QString>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("reset");

    const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
    QTest::addRow("entries written since the poll before")
            << abc << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s} << QList<int>{0, 1, 2}
            << QString() << u"3-4"_s << false;
    // An identical answer must cause no signal at all, so a view polling a quiet journal isn't
    // disturbed.
    QTest::addRow("the same answer")
            << abc << abc << QList<int>{0, 1, 2} << QString() << QString() << false;
    QTest::addRow("the oldest entries gone") << abc << QStringList{u"c"_s} << QList<int>{-1, -1, 0}
                                             << u"0-1"_s << QString() << false;
    // The shared beginning "a" and the shared end "d" stay. Rows 1 to 2 are removed and one row is
    // inserted at 1, so "d" moves from row 3 to row 2 and keeps its index.
    QTest::addRow("entries between changed")
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << QStringList{u"a"_s, u"x"_s, u"d"_s}
            << QList<int>{0, -1, -1, 2} << u"1-2"_s << u"1-1"_s << false;
    // Entries alike are told apart by where they stand.
    QTest::addRow("the same entries written again")
            << QStringList{u"a"_s, u"b"_s} << QStringList{u"a"_s, u"b"_s, u"a"_s, u"b"_s}
            << QList<int>{0, 1} << QString() << u"2-3"_s << false;
    // With no row to keep, the model is reset as a whole, and no separate removal or insertion is
    // signalled.
    QTest::addRow("nothing in common: another range")
            << abc << QStringList{u"x"_s, u"y"_s} << QList<int>{-1, -1, -1} << QString()
            << QString() << true;
    QTest::addRow("an empty journal")
            << abc << QStringList() << QList<int>{-1, -1, -1} << QString() << QString() << true;
}

// A poll of a range that ends today answers with every row it had and those written since:
// the rows held again keep their place and their indexes (what a view's position or a
// selection holds on to), and only the rows that changed are removed and inserted.
void TestSystemLogProvider::answerKeepsTheRowsItHoldsAgain()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QList<int>, keptAt);
    QFETCH(QString, removed);
    QFETCH(QString, inserted);
    QFETCH(bool, reset);

    // Runs one whole poll, from the request to the end of the wait, so that before and after go
    // through exactly the same path.
    const auto answer = [this](const QStringList &actions) {
        std::vector<Model::LogEntry> entries;
        for (const QString &action : actions)
            entries.push_back(entry(action));
        provider->update();
        communicator->reply(communicator->take(u"system_log"_s), logAnswer(entries));
        QTRY_VERIFY_WITH_TIMEOUT(!loading(), TarvikTest::DefaultWaitMs);
    };
    answer(before);
    QCOMPARE(provider->rowCount(), int(before.size()));
    // Persistent indexes are updated by the model as rows move, and become invalid when their row
    // is removed, so they show whether a row was kept or just replaced by an equal one.
    std::vector<QPersistentModelIndex> held;
    for (int row = 0; row < provider->rowCount(); ++row)
        held.emplace_back(provider->index(row));

    // The spies are created after the first answer, whose own filling of the model would otherwise
    // be counted.
    QSignalSpy resets(provider.get(), &SystemLogProvider::modelReset);
    QSignalSpy removals(provider.get(), &SystemLogProvider::rowsRemoved);
    QSignalSpy insertions(provider.get(), &SystemLogProvider::rowsInserted);
    QSignalSpy changes(provider.get(), &SystemLogProvider::dataChanged);
    answer(after);

    QStringList shown;
    for (int row = 0; row < provider->rowCount(); ++row)
        shown.append(provider->index(row).data(SystemLogProvider::ActionRole).toString());
    QCOMPARE(shown, after);
    QCOMPARE(resets.size(), reset ? 1 : 0);
    // Writes out the first and last row of each signal; argument 0 is the parent. Several signals
    // are joined with commas, so a change split into two steps wouldn't match the single span
    // expected.
    const auto span = [](const QSignalSpy &spy) {
        QStringList spans;
        for (const QList<QVariant> &signal : spy)
            spans.append(u"%1-%2"_s.arg(signal.at(1).toInt()).arg(signal.at(2).toInt()));
        return spans.join(u',');
    };
    QCOMPARE(span(removals), removed);
    QCOMPARE(span(insertions), inserted);
    // Rows that are held again are not announced as changed, since their contents are the same.
    QCOMPARE(changes.size(), 0);
    // A reset invalidates the persistent indexes, so there are no kept rows to follow.
    if (reset)
        return;
    for (size_t row = 0; row < held.size(); ++row) {
        // An index whose row was removed counts as -1, the mark the table uses for a row that is
        // gone.
        QCOMPARE(held[row].isValid() ? held[row].row() : -1, keptAt.at(qsizetype(row)));
        // The position alone isn't enough: the index must also still show the entry it pointed at
        // before the answer.
        if (held[row].isValid())
            QCOMPARE(held[row].data(SystemLogProvider::ActionRole).toString(),
                     before.at(qsizetype(row)));
    }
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
    // The cause is compared with the provider's own enumeration, the one QML sees, and not with
    // the entry's.
    QCOMPARE(provider->data(index, SystemLogProvider::CauseRole).toInt(),
             int(SystemLogProvider::Schedule));
    QCOMPARE(provider->data(index, SystemLogProvider::UsernameRole), QVariant(u"admin"_s));
    QCOMPARE(provider->data(index, SystemLogProvider::TimeRole).toDateTime().toUTC(),
             entry(QString()).time);
    // With one row, index(1) is already an invalid index, and data() answers it with an empty
    // QVariant.
    QVERIFY(!provider->data(provider->index(1), SystemLogProvider::ActionRole).isValid());
    // The roles start at Qt::UserRole + 1, which is 257, and end at 261; this asks for 262, the
    // first one past them.
    QVERIFY(!provider->data(index, Qt::UserRole + 6).isValid());
    // The list is flat, so a row has no children. Item models need this answer, or a view would
    // look for rows inside rows.
    QCOMPARE(provider->rowCount(index), 0);
    const QHash<int, QByteArray> roles = provider->roleNames();
    // The numbers are written out so that the test notices a role being moved, which the names of
    // the enumeration would hide.
    QCOMPARE(roles.value(257), QByteArray("time"));
    QCOMPARE(roles.value(261), QByteArray("timeString"));
}

void TestSystemLogProvider::propertiesSendNothing()
{
    QSignalSpy fromChanged(provider.get(), &SystemLogProvider::fromChanged);
    QSignalSpy toChanged(provider.get(), &SystemLogProvider::toChanged);
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    provider->setFrom(from);
    // The second, equal value must stay silent, which the single signal counted below confirms.
    provider->setFrom(from);
    provider->setTo(from);
    QCOMPARE(fromChanged.size(), 1);
    QCOMPARE(toChanged.size(), 1);
    // Setting the period only stores it; the request goes out when update() is called.
    QCOMPARE(communicator->requests.size(), 0);
}

QTEST_MAIN(TestSystemLogProvider)
#include "tst_systemlogprovider.moc"
