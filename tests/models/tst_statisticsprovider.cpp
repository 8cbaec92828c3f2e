// The statistics query and its provider through the in-process communicator: which series go
// to the server for which period, how the hourly and minute replies join whatever their
// order, discarded and repeated queries, `loading` through every way a query ends, and the
// provider's properties.
#include "models/statistics/statisticsprovider.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapistatistics.h"
#include "fakecommunicator.h"
#include "manualclock.h"
#include "messagecapture.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Statistics = Model::Statistics;

// The ids are fixed, so one series can be followed by its uid from the request through the reply
// to the merged result.
const QUuid meterUid = QUuid::fromString(u"{6e1b2d3c-0000-4000-8000-000000000001}"_s);
const QUuid lampUid = QUuid::fromString(u"{6e1b2d3c-0000-4000-8000-000000000002}"_s);
const QStringList powerSchema{u"power"_s};

// Builds a local time in March 2024; `day` is the day of the month, so the difference between two
// days is also their distance in calendar days.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::LocalTime);
}

// Builds a series whose values count up by one from `first`, so a sample can be recognised by its
// value alone: three times with the default give 1, 2, 3, and a start of 100 keeps minute samples
// apart from hourly ones. The type is the same for any uid, and each sample holds one value
// however many names the schema has. Without times the series exists but is empty.
Statistics::Item series(const QUuid &uid, const QStringList &schema,
                        const std::vector<QDateTime> &times, double first = 1)
{
    Statistics::Item item{uid, u"ElectricMeter.qml"_s, schema, {}};
    double value = first;
    for (const QDateTime &time : times)
        item.values.emplace_back(time, {value++});
    return item;
}

// Gives `count` times a minute apart, the start included, so the last one is `count - 1` minutes
// later: 45 times from 11:30 end at 12:14.
std::vector<QDateTime> minutesFrom(const QDateTime &start, int count)
{
    std::vector<QDateTime> times;
    for (int i = 0; i < count; ++i)
        times.push_back(start.addSecs(60LL * i));
    return times;
}

// Passes the statistics through the API's own conversion, so a test's reply is decoded by the
// provider like a server's. The version is set to the client's, so that the two sides agree.
JsonAPI::Response statisticsAnswer(const Statistics &statistics)
{
    JsonAPI::Response response(JsonAPI::Statistics::toVariant(statistics));
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response;
}

// A query of the meter's hourly rows of one hour, set up but not yet asked.
void setTheMetersHour(StatisticsProvider &provider)
{
    provider.setFrom(at(5, 0));
    provider.setTo(at(6, 0));
    // At this resolution a query is a single server request, so the tests built on this helper can
    // count requests and queries one to one.
    provider.setResolution(StatisticsProvider::Hour);
    provider.setObjects({meterUid.toString()});
}

// Turns the sample times into milliseconds since the epoch, so that series are compared by
// instant, whatever time zone a decoded time is expressed in.
std::vector<qint64> timesOf(const Statistics::Item &item)
{
    std::vector<qint64> times;
    for (const Statistics::SampleRef sample : item.values)
        times.push_back(sample.time().toMSecsSinceEpoch());
    return times;
}

} // namespace

// Each test runs between init() and cleanup() with a communicator of its own, so requests and
// replies can't leak from one test or data row into the next. The `_data` slots fill the table
// that the slot of the same name reads with QFETCH.
class TestStatisticsProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void seriesByResolution_data();
    void seriesByResolution();
    void merge_data();
    void merge();
    void discardBeforeStartSendsNothing();
    void discardedQueryNeverDelivers();
    void otherRepliesAreIgnored();
    void equality_data();
    void equality();

    void repeatSendsNothing();
    void newerQueryDeliversAlone();
    void periodComeBackToIsAskedAnew();
    void everyEndingEndsLoading_data();
    void everyEndingEndsLoading();
    void emptyObjects();
    void emptyObjectsWhileRunning();
    void entitiesOfObjectsAndTypes();
    void resolutionSeconds_data();
    void resolutionSeconds();
    void setterSignals();
    void destroyedWhileRunningDeliversNothing();

private:
    // Sends a query and returns its server requests in sending order.
    QList<FakeCommunicator::Request> startQuery(StatisticsProvider::Request &request);

    // Declared before the scope, which is handed its raw pointer: members are destroyed in reverse
    // order, so the communicator outlives the scope even without cleanup().
    std::unique_ptr<FakeCommunicator> communicator;
    std::unique_ptr<ClientContext::Scope> scope;
};

void TestStatisticsProvider::init()
{
    communicator = std::make_unique<FakeCommunicator>();
    communicator->login();
    // From here until cleanup() the communicator is the one in the client context, which is how a
    // provider built without arguments finds it.
    scope = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{communicator.get(), nullptr, nullptr});
    // Whatever the login recorded is dropped, so the tests can count requests from zero.
    communicator->requests.clear();
}

void TestStatisticsProvider::cleanup()
{
    // The scope goes first because it was given a plain pointer to the communicator; the other way
    // round it would hold a dangling one for a moment.
    scope.reset();
    communicator.reset();
}

// Clears the record before starting, so the list holds this query's requests and no earlier ones.
// It is read right after start() without running the event loop, so it relies on the requests
// being recorded during that call. The result is a copy and stays valid when the record is cleared
// again.
QList<FakeCommunicator::Request>
TestStatisticsProvider::startQuery(StatisticsProvider::Request &request)
{
    communicator->requests.clear();
    request.start();
    return communicator->requests;
}

void TestStatisticsProvider::seriesByResolution_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("ids");

    // A start late in the evening makes calendar days and elapsed time differ, which is what the
    // rows at the limit of the automatic resolution depend on.
    const QDateTime from = at(1, 23, 30);
    const QStringList both{u"hour"_s, u"minute"_s};
    const QStringList hourOnly{u"hour"_s};
    // Calendar days count, not full days: 23:30 to 00:10 fourteen midnights later is 14.
    QTest::addRow("auto, 14 calendar days") << 0 << from << at(15, 0, 10) << both;
    // Only 14 days and 40 minutes have passed from 1 March 23:30 to 16 March 00:10, yet 15
    // midnights lie between them. That is over the limit, so the minute series is not asked for.
    QTest::addRow("auto, 15 calendar days") << 0 << from << at(16, 0, 10) << hourOnly;
    QTest::addRow("auto, one hour") << 0 << from << from.addSecs(3600) << both;
    // Minutes chosen explicitly are asked for even over 30 days, where the automatic choice would
    // have dropped them; the hourly series goes along all the same.
    QTest::addRow("minute, 30 days") << 1 << from << at(31, 0) << both;
    QTest::addRow("hour, one day") << 2 << from << from.addDays(1) << hourOnly;
    // A resolution the provider doesn't know sends no request at all, rather than falling back to
    // the automatic choice.
    QTest::addRow("outside the enumeration") << 3 << from << from.addDays(1) << QStringList();
}

void TestStatisticsProvider::seriesByResolution()
{
    QFETCH(int, resolution);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, ids);

    const StatisticsProvider::Request::Entities entities{{meterUid, u"ElectricMeter.qml"_s},
                                                          {lampUid, u"Lamp.qml"_s}};
    StatisticsProvider::Request request(communicator.get(), from, to, entities, resolution);
    const QList<FakeCommunicator::Request> sent = startQuery(request);
    // For the row without ids this is the whole check, since the loop below then has nothing to go
    // through. Otherwise it guards the indexing of `ids`.
    QCOMPARE(sent.size(), ids.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const JsonAPI::Request &document = sent[i].document;
        QCOMPARE(sent[i].resource(), u"statistics"_s);
        QCOMPARE(document.method, JsonAPI::Request::Get);
        // A request without an id reads as an empty string here, so it fails the comparison
        // instead of throwing on an empty optional.
        QCOMPARE(document.id.value_or(QString()), ids[i]);
        // Has to come before the dereference below, which is undefined for an empty optional; a
        // failed QVERIFY leaves the test function.
        QVERIFY(document.query);
        const QUrlQuery &query = *document.query;
        QVERIFY(query.hasQueryItem(u"from"_s));
        QVERIFY(query.hasQueryItem(u"to"_s));
        QVERIFY(query.hasQueryItem(u"entities"_s));
        // The query is read back with the API's own parser, so the test compares periods and
        // entities by meaning and not by how they are spelled in the link. The item names are
        // checked separately above.
        const JsonAPI::Statistics::Request asked = JsonAPI::Statistics::requestFromQuery(query);
        QCOMPARE(asked.from, from);
        QCOMPARE(asked.to, to);
        QCOMPARE(asked.entities.size(), 2);
        // The parsed entities map a uid to its list of types, so one type per object comes back as
        // a list of one.
        QCOMPARE(asked.entities.value(meterUid), QStringList{u"ElectricMeter.qml"_s});
        QCOMPARE(asked.entities.value(lampUid), QStringList{u"Lamp.qml"_s});
    }
}

void TestStatisticsProvider::merge_data()
{
    QTest::addColumn<Statistics>("hourly");
    QTest::addColumn<Statistics>("minute");
    QTest::addColumn<Statistics>("expected");
    // Cases where an empty reply comes first hold for one order only.
    QTest::addColumn<QString>("orders");

    const QDateTime from = at(5, 0);
    const QDateTime to = at(6, 0);
    const std::vector<QDateTime> hours{at(5, 10), at(5, 11), at(5, 12)};
    // The 45 samples run from 11:30 to 12:14. The hourly samples of 10:00 and 11:00 lie before
    // them and the one of 12:00 lies inside, so the join has something to keep and something to
    // drop.
    const std::vector<QDateTime> minutes = minutesFrom(at(5, 11, 30), 45);
    {
        // The hourly values 1 and 2 stay, the 3 of 12:00 gives way to the minutes, and the minute
        // values 100 to 144 follow: 47 samples in all. The minute reply's period is shifted by a
        // second to show that the result carries the hourly reply's.
        Statistics::Item joined = series(meterUid, powerSchema, {at(5, 10), at(5, 11)});
        joined.values.append(series(meterUid, powerSchema, minutes, 100).values);
        QTest::addRow("hourly up to the first minute sample")
                << Statistics({series(meterUid, powerSchema, hours)}, from, to)
                << Statistics({series(meterUid, powerSchema, minutes, 100)}, from.addSecs(1),
                              to.addSecs(1))
                << Statistics({joined}, from, to) << u"both"_s;
    }
    {
        const QStringList otherSchema{u"power"_s, u"energy"_s};
        // The uid and type agree and only the schema differs, so nothing is joined: the hourly
        // series keeps its 12:00 sample although the minute series covers that time.
        QTest::addRow("another schema is another series")
                << Statistics({series(meterUid, powerSchema, hours)}, from, to)
                << Statistics({series(meterUid, otherSchema, minutes, 100)}, from, to)
                << Statistics({series(meterUid, powerSchema, hours),
                               series(meterUid, otherSchema, minutes, 100)},
                              from, to)
                << u"both"_s;
    }
    // Series of different objects are left whole, and the hourly one stands first in the result
    // even when the minute reply arrives first.
    QTest::addRow("a series only at minutes comes after the hourly ones")
            << Statistics({series(meterUid, powerSchema, hours)}, from, to)
            << Statistics({series(lampUid, powerSchema, minutes, 100)}, from, to)
            << Statistics({series(meterUid, powerSchema, hours),
                           series(lampUid, powerSchema, minutes, 100)},
                          from, to)
            << u"both"_s;
    // The minute reply's own period, starting a minute later, is expected in the result, because
    // the empty hourly reply has none to offer. It holds only while nothing has been taken before
    // the hourly reply.
    QTest::addRow("an empty hourly reply takes the minute reply whole")
            << Statistics()
            << Statistics({series(lampUid, powerSchema, minutes)}, from.addSecs(60), to)
            << Statistics({series(lampUid, powerSchema, minutes)}, from.addSecs(60), to)
            << u"hourly first"_s;
    // In either order the empty reply adds no series and must not overwrite the period of the
    // hourly one.
    QTest::addRow("an empty minute reply keeps the hourly reply")
            << Statistics({series(meterUid, powerSchema, hours)}, from, to) << Statistics()
            << Statistics({series(meterUid, powerSchema, hours)}, from, to) << u"both"_s;
    // Joined onto minute series, the period is the hourly reply's.
    QTest::addRow("an hourly reply without series after the minute reply")
            << Statistics({}, from, to)
            << Statistics({series(lampUid, powerSchema, minutes)}, from.addSecs(60),
                          to.addSecs(60))
            << Statistics({series(lampUid, powerSchema, minutes)}, from, to)
            << u"minute first"_s;
    // A minute series that holds no sample covers nothing: the hourly samples all stay.
    QTest::addRow("a minute series without samples")
            << Statistics({series(meterUid, powerSchema, hours)}, from, to)
            << Statistics({series(meterUid, powerSchema, {})}, from, to)
            << Statistics({series(meterUid, powerSchema, hours)}, from, to) << u"both"_s;
}

// Runs each row once for each order of the replies it allows and compares the joined result with
// the expected one series by series. A fresh request is used for each order, so nothing of the
// first run is left in the second.
void TestStatisticsProvider::merge()
{
    QFETCH(Statistics, hourly);
    QFETCH(Statistics, minute);
    QFETCH(Statistics, expected);
    QFETCH(QString, orders);

    for (const bool hourFirst : {true, false}) {
        // Skips the order a row doesn't allow. With "hourly first" the bracket is true, so the
        // pass with `hourFirst` true runs and the other is skipped; with "minute first" the
        // bracket is false and it is the reverse.
        if (orders != u"both" && (orders == u"hourly first") != hourFirst)
            continue;
        // Serves as the message of the checks below, since the data row's name alone doesn't tell
        // which of the two passes failed.
        const QByteArray order = hourFirst ? "hourly reply first" : "minute reply first";
        // Minute resolution makes the query send both requests, whatever the length of the period.
        StatisticsProvider::Request request(communicator.get(), at(5, 0), at(6, 0),
                                            {{meterUid, u"ElectricMeter.qml"_s}},
                                            StatisticsProvider::Minute);
        QSignalSpy received(&request, &StatisticsProvider::Request::received);
        const QList<FakeCommunicator::Request> sent = startQuery(request);
        QCOMPARE(sent.size(), 2);
        // Fixes which request is which: the replies below pick index 0 for the hourly series and
        // index 1 for the minute one.
        QCOMPARE(sent[0].document.id.value_or(QString()), u"hour"_s);
        // Replies are decoded on a pool: the second goes out once the request has taken the
        // first, whose queued delivery comes before this test's own.
        int taken = 0;
        // Connected after the request was started, because slots are called in the order of
        // connection and queued calls run in the order they were posted. Made earlier, the counter
        // could go up before the request has taken the reply.
        const QMetaObject::Connection counting = connect(
                communicator.get(), &AbstractBackendCommunicator::statisticsReceived, this,
                [&taken] { ++taken; }, Qt::QueuedConnection);
        communicator->reply(sent[hourFirst ? 0 : 1],
                            statisticsAnswer(hourFirst ? hourly : minute));
        QTRY_COMPARE(taken, 1);
        communicator->reply(sent[hourFirst ? 1 : 0],
                            statisticsAnswer(hourFirst ? minute : hourly));
        // The lambda holds a reference to this pass's `taken`, while the connection would last as
        // long as the communicator and the test object. Left in place, it would write to a dead
        // variable in the next pass.
        disconnect(counting);
        QTRY_COMPARE(received.size(), 1);
        // The signal carries the request itself, which lets a receiver tell which of its queries
        // has finished.
        QCOMPARE(received.first().first().value<StatisticsProvider::Request *>(), &request);
        const Statistics &result = request.statistics();
        QVERIFY2(result.from == expected.from && result.to == expected.to, order);
        // A failure here leaves the test before the loop can index past the end of a result that
        // is too short.
        QVERIFY2(result.items.size() == expected.items.size(), order);
        for (std::size_t i = 0; i < expected.items.size(); ++i) {
            const Statistics::Item &got = result.items[i];
            const Statistics::Item &want = expected.items[i];
            QVERIFY2(got.uid == want.uid && got.type == want.type && got.schema == want.schema,
                     order);
            // Equal time lists also mean equal sample counts, so the loop over the values below
            // can index both series by the same number.
            QVERIFY2(timesOf(got) == timesOf(want), order);
            for (std::size_t s = 0; s < want.values.size(); ++s)
                QVERIFY2(got.values[qsizetype(s)].valueList() == want.values[qsizetype(s)].valueList(),
                         order);
        }
    }
}

void TestStatisticsProvider::discardBeforeStartSendsNothing()
{
    MessageCapture capture;
    StatisticsProvider::Request request(communicator.get(), at(5, 0), at(6, 0),
                                        {{meterUid, QString()}}, StatisticsProvider::Auto);
    QSignalSpy discarded(&request, &StatisticsProvider::Request::discarded);
    // Discarding comes before start(), so the request has to remember it: start() then sends
    // nothing and signals `discarded` once, as the checks below expect.
    request.discard();
    QVERIFY(startQuery(request).isEmpty());
    QCOMPARE(discarded.size(), 1);
    // The start is logged even though nothing is sent, and the discarding is logged as found at
    // the request, not at a reply.
    QVERIFY(MessageCapture::logged(u"Request started"_s));
    QVERIFY(MessageCapture::logged(u"Request discarded on request"_s));
}

void TestStatisticsProvider::discardedQueryNeverDelivers()
{
    MessageCapture capture;
    StatisticsProvider::Request request(communicator.get(), at(5, 0), at(6, 0),
                                        {{meterUid, QString()}}, StatisticsProvider::Minute);
    QSignalSpy discarded(&request, &StatisticsProvider::Request::discarded);
    QSignalSpy received(&request, &StatisticsProvider::Request::received);
    const QList<FakeCommunicator::Request> sent = startQuery(request);
    QCOMPARE(sent.size(), 2);
    // Both requests are out by now and are not taken back. Their replies still arrive, and each is
    // dropped when it does.
    request.discard();
    communicator->reply(sent[0], statisticsAnswer(Statistics({series(meterUid, powerSchema,
                                                                       {at(5, 10)})})));
    // One `discarded` signal comes per dropped reply. Waiting for the first before sending the
    // second shows that they are counted separately and don't end the query together.
    QTRY_COMPARE(discarded.size(), 1);
    communicator->reply(sent[1], statisticsAnswer(Statistics()));
    QTRY_COMPARE(discarded.size(), 2);
    QCOMPARE(received.size(), 0);
    // The dropped reply did hold a series, so an empty result shows that its data was not even
    // joined in quietly.
    QVERIFY(request.statistics().items.empty());
    QVERIFY(MessageCapture::logged(u"Request discarded on reply"_s));
}

void TestStatisticsProvider::otherRepliesAreIgnored()
{
    StatisticsProvider::Request request(communicator.get(), at(5, 0), at(6, 0),
                                        {{meterUid, QString()}}, StatisticsProvider::Hour);
    QSignalSpy received(&request, &StatisticsProvider::Request::received);
    QVERIFY(!startQuery(request).isEmpty());
    // Created only after the query has started, so the start's own log line isn't captured and the
    // check at the end can demand that no message about a request appears at all.
    MessageCapture capture;
    // The fresh id belongs to no request of this query, so the reply must be passed over although
    // it holds a perfectly good series.
    emit communicator->statisticsReceived(Statistics({series(lampUid, powerSchema, {at(5, 1)})}),
                                          QUuid::createUuid());
    // Something that must not happen can't be waited for, so the event loop is given a short while
    // in which a wrong delivery would show.
    QTest::qWait(20);
    QCOMPARE(received.size(), 0);
    QVERIFY(request.statistics().items.empty());
    QVERIFY(!MessageCapture::logged(u"Request"_s));
}

// Each row but the first differs from the base query in one respect. The order of the entities
// counts too: the same two objects swapped make another query.
void TestStatisticsProvider::equality_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<StatisticsProvider::Request::Entities>("entities");
    QTest::addColumn<bool>("equal");

    const StatisticsProvider::Request::Entities same{{meterUid, u"a"_s}, {lampUid, u"b"_s}};
    QTest::addRow("same") << at(5, 0) << 0 << same << true;
    QTest::addRow("other from") << at(5, 1) << 0 << same << false;
    QTest::addRow("other resolution") << at(5, 0) << 2 << same << false;
    QTest::addRow("other order") << at(5, 0) << 0
                                 << StatisticsProvider::Request::Entities{{lampUid, u"b"_s},
                                                                          {meterUid, u"a"_s}}
                                 << false;
    QTest::addRow("other type") << at(5, 0) << 0
                                << StatisticsProvider::Request::Entities{{meterUid, u"a"_s},
                                                                         {lampUid, u"c"_s}}
                                << false;
    QTest::addRow("fewer") << at(5, 0) << 0
                           << StatisticsProvider::Request::Entities{{meterUid, u"a"_s}} << false;
}

void TestStatisticsProvider::equality()
{
    QFETCH(QDateTime, from);
    QFETCH(int, resolution);
    QFETCH(StatisticsProvider::Request::Entities, entities);
    QFETCH(bool, equal);

    const StatisticsProvider::Request base(communicator.get(), at(5, 0), at(6, 0),
                                           {{meterUid, u"a"_s}, {lampUid, u"b"_s}}, 0);
    // The communicator does not take part.
    const StatisticsProvider::Request other(nullptr, from, at(6, 0), entities, resolution);
    // Compared both ways round, so the operator is also shown to be symmetric, for instance when
    // one list of entities is the beginning of the other.
    QCOMPARE(base == other, equal);
    QCOMPARE(other == base, equal);
}

void TestStatisticsProvider::repeatSendsNothing()
{
    StatisticsProvider provider;
    setTheMetersHour(provider);
    QSignalSpy delivered(&provider, &StatisticsProvider::rawStatisticsReceived);
    provider.requestStatistics();
    QCOMPARE(communicator->requests.size(), 1);
    // The same query is still out, so asking again sends nothing and leaves `loading` as it is;
    // the one reply answers both calls.
    provider.requestStatistics();
    QCOMPARE(communicator->requests.size(), 1);
    QVERIFY(provider.loading());
    const Statistics answer({series(meterUid, powerSchema, {at(5, 10)})}, at(5, 0), at(6, 0));
    communicator->reply(communicator->take(u"statistics"_s), statisticsAnswer(answer));
    QTRY_VERIFY(!provider.loading());
    // Loading has ended already; the extra wait would let a second delivery for the repeated call
    // come in before the count is checked.
    QTest::qWait(20);
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(delivered.first().first().value<Statistics>().valueCount(), 1);
}

void TestStatisticsProvider::newerQueryDeliversAlone()
{
    StatisticsProvider provider;
    setTheMetersHour(provider);
    QSignalSpy delivered(&provider, &StatisticsProvider::statisticsReceived);
    QSignalSpy loading(&provider, &StatisticsProvider::loadingChanged);
    provider.requestStatistics();
    // Another start makes another query, so the next call does send a request and gives up the one
    // before it.
    provider.setFrom(at(4, 0));
    provider.requestStatistics();
    QCOMPARE(communicator->requests.size(), 2);
    // The requests are taken in the order they were sent, so the first is the one for the period
    // from the 5th and the second the one from the 4th.
    const FakeCommunicator::Request older = communicator->take(u"statistics"_s);
    const FakeCommunicator::Request newer = communicator->take(u"statistics"_s);
    communicator->reply(older, statisticsAnswer(Statistics({series(meterUid, powerSchema,
                                                                     {at(5, 10)})})));
    // The older answer gets time to arrive and be decoded. It must neither be delivered nor end
    // the wait for the newer one.
    QTest::qWait(50);
    QCOMPARE(delivered.size(), 0);
    QVERIFY(provider.loading());
    communicator->reply(newer, statisticsAnswer(Statistics(
                                       {series(meterUid, powerSchema, {at(4, 10), at(4, 11)})},
                                       at(4, 0), at(6, 0))));
    QTRY_COMPARE(delivered.size(), 1);
    QVERIFY(!provider.loading());
    // This signal carries a map for QML: the period at the top and a list of series under "data",
    // each with its uid in braces and its values.
    const QVariantMap map = delivered.first().first().toMap();
    QCOMPARE(map.value(u"from"_s).toDateTime(), at(4, 0));
    const QVariantList data = map.value(u"data"_s).toList();
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.first().toMap().value(u"uid"_s).toString(), meterUid.toString(QUuid::WithBraces));
    QCOMPARE(data.first().toMap().value(u"values"_s).toList().size(), 2);
    // True for each query, false once, at the end.
    QCOMPARE(loading.size(), 3);
}

// A period left and come back to after the newer one's answer, while the first query of it is
// still out: that query was given up and delivers nothing, so the period is asked anew, and
// its answer ends the loading.
void TestStatisticsProvider::periodComeBackToIsAskedAnew()
{
    StatisticsProvider provider;
    setTheMetersHour(provider);
    QSignalSpy delivered(&provider, &StatisticsProvider::rawStatisticsReceived);
    provider.requestStatistics();
    provider.setFrom(at(4, 0));
    provider.requestStatistics();
    const FakeCommunicator::Request first = communicator->take(u"statistics"_s);
    const FakeCommunicator::Request newer = communicator->take(u"statistics"_s);
    // The newer query is answered while the first stays open, so the provider is idle although a
    // request of the old period is still out.
    communicator->reply(newer, statisticsAnswer(Statistics({series(meterUid, powerSchema, {at(4, 10)})},
                                                           at(4, 0), at(6, 0))));
    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, TarvikTest::DefaultWaitMs);
    QVERIFY(!provider.loading());

    provider.setFrom(at(5, 0));
    provider.requestStatistics();
    QVERIFY(provider.loading());
    // The two earlier requests were taken out of the record above, so this one is new: the equal
    // query that was given up doesn't count as a repeat.
    QCOMPARE(communicator->requests.size(), 1);
    const FakeCommunicator::Request again = communicator->take(u"statistics"_s);
    // The late answer is for exactly the period now wanted, and still it is ignored, because it
    // belongs to the query that was given up.
    communicator->reply(first, statisticsAnswer(Statistics({series(meterUid, powerSchema, {at(5, 10)})},
                                                           at(5, 0), at(6, 0))));
    QTest::qWait(50);
    QCOMPARE(delivered.size(), 1);
    QVERIFY(provider.loading());
    communicator->reply(again, statisticsAnswer(Statistics(
                                       {series(meterUid, powerSchema, {at(5, 10), at(5, 11)})},
                                       at(5, 0), at(6, 0))));
    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 2, TarvikTest::DefaultWaitMs);
    QVERIFY(!provider.loading());
    // The first query's answer held one sample and this one holds two, so the count tells which of
    // them was delivered.
    QCOMPARE(delivered.last().first().value<Statistics>().valueCount(), 2);
}

void TestStatisticsProvider::everyEndingEndsLoading_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addRow("error reply") << u"error"_s;
    QTest::addRow("key/value reply") << u"keyvalue"_s;
    QTest::addRow("time-out") << u"timeout"_s;
    QTest::addRow("reply without data") << u"nodata"_s;
    // Failures all the same: no text of the server's is no success, nor is JSON that is no
    // document of the API.
    QTest::addRow("error reply with a code alone") << u"code"_s;
    QTest::addRow("reply no document") << u"nodocument"_s;
}

void TestStatisticsProvider::everyEndingEndsLoading()
{
    QFETCH(QString, ending);
    StatisticsProvider provider;
    provider.setFrom(at(5, 0));
    provider.setTo(at(6, 0));
    provider.setObjects({meterUid.toString()});
    QSignalSpy delivered(&provider, &StatisticsProvider::rawStatisticsReceived);
    provider.requestStatistics();
    QVERIFY(provider.loading());
    // The resolution was left automatic, and a period of one day is short enough for it to ask for
    // both series.
    QCOMPARE(communicator->requests.size(), 2);
    const FakeCommunicator::Request hourly = communicator->take(u"statistics"_s);
    const FakeCommunicator::Request minute = communicator->take(u"statistics"_s);
    // The hourly half succeeds in each row, so the ending under test is the minute request's
    // alone, and the result has something to keep.
    communicator->reply(hourly, statisticsAnswer(Statistics({series(meterUid, powerSchema,
                                                                      {at(5, 10)})},
                                                            at(5, 0), at(6, 0))));
    if (ending == u"error")
        communicator->replyErrors(minute, {JsonAPI::Error{u"query_range_error"_s, u"Too long"_s, QString()}});
    else if (ending == u"keyvalue")
        communicator->replyKeyValue(minute, KeyValueMessage());
    else if (ending == u"timeout")
        communicator->expire();
    else if (ending == u"code")
        communicator->replyErrors(minute, {JsonAPI::Error{u"storage_error"_s, QString(), QString()}});
    else if (ending == u"nodocument")
        communicator->replyJson(minute, R"({"meta": {}})");
    else
        communicator->reply(minute, statisticsAnswer(Statistics()));
    QTRY_VERIFY_WITH_TIMEOUT(!provider.loading(), TarvikTest::DefaultWaitMs);
    QCOMPARE(delivered.size(), 1);
    // The hourly series that did arrive is kept; a failure says why the rest is missing.
    const Statistics result = delivered.first().first().value<Statistics>();
    QCOMPARE(result.valueCount(), 1);
    // Only the reply that is a proper but empty document counts as success; each of the other
    // endings has to leave a reason, even where the server gave no text.
    QCOMPARE(result.failure.isEmpty(), ending == u"nodata");
    QCOMPARE(provider.failure(), result.failure);
}

void TestStatisticsProvider::emptyObjects()
{
    StatisticsProvider provider;
    QSignalSpy raw(&provider, &StatisticsProvider::rawStatisticsReceived);
    QSignalSpy variant(&provider, &StatisticsProvider::statisticsReceived);
    // Without objects there is nothing to ask, so the provider answers on its own within this
    // call: the checks below run without the event loop and find an empty result on both signals.
    provider.requestStatistics();
    QCOMPARE(communicator->requests.size(), 0);
    QCOMPARE(raw.size(), 1);
    QCOMPARE(raw.first().first().value<Statistics>(), Statistics());
    QCOMPARE(variant.size(), 1);
    QVERIFY(variant.first().first().toMap().value(u"data"_s).toList().isEmpty());
    QVERIFY(!provider.loading());
}

void TestStatisticsProvider::emptyObjectsWhileRunning()
{
    StatisticsProvider provider;
    provider.setResolution(StatisticsProvider::Hour);
    provider.setObjects({meterUid.toString()});
    QSignalSpy raw(&provider, &StatisticsProvider::rawStatisticsReceived);
    provider.requestStatistics();
    provider.setObjects({});
    // The empty query is answered at once and ends the loading, but it doesn't give up the request
    // that is out, unlike a newer query that goes to the server.
    provider.requestStatistics();
    QCOMPARE(raw.size(), 1);
    QVERIFY(!provider.loading());
    communicator->reply(communicator->take(u"statistics"_s),
                        statisticsAnswer(Statistics({series(meterUid, powerSchema, {at(5, 10)})})));
    // The running query's answer therefore still comes through, as a second delivery after the
    // empty one.
    QTRY_COMPARE(raw.size(), 2);
    QCOMPARE(raw.last().first().value<Statistics>().valueCount(), 1);
}

void TestStatisticsProvider::entitiesOfObjectsAndTypes()
{
    StatisticsProvider provider;
    provider.setResolution(StatisticsProvider::Hour);
    provider.setObjects({meterUid.toString(), u"not a uid"_s});
    // Text that is no uid is not dropped but turned into the null uid, so the list keeps its
    // length and its order.
    QCOMPARE(provider.objects(),
             QStringList({meterUid.toString(QUuid::WithBraces),
                          u"{00000000-0000-0000-0000-000000000000}"_s}));
    provider.requestStatistics();
    JsonAPI::Statistics::Request asked = JsonAPI::Statistics::requestFromQuery(
            *communicator->take(u"statistics"_s).document.query);
    QCOMPARE(asked.entities.size(), 2);
    // With no types set, an object is asked for with one empty type, and that goes for the null
    // uid as well.
    QCOMPARE(asked.entities.value(meterUid), QStringList{QString()});
    QCOMPARE(asked.entities.value(QUuid()), QStringList{QString()});

    provider.setTypes({u"Lamp.qml"_s, u"ElectricMeter.qml"_s});
    // Changed types make another query, so it is sent although the first is still unanswered.
    provider.requestStatistics();
    asked = JsonAPI::Statistics::requestFromQuery(
            *communicator->take(u"statistics"_s).document.query);
    // One object with two types becomes one entry with both, in the order they were set.
    QCOMPARE(asked.entities.value(meterUid),
             QStringList({u"Lamp.qml"_s, u"ElectricMeter.qml"_s}));
}

void TestStatisticsProvider::resolutionSeconds_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("ageDays");
    QTest::addColumn<int>("spanDays");
    QTest::addColumn<int>("seconds");

    // An explicit resolution doesn't look at the period: data 400 days old over 30 days still
    // gives 60 seconds. The automatic rows below need both an age under 90 days and a length of at
    // most 7.
    QTest::addRow("minute") << int(StatisticsProvider::Minute) << 400 << 30 << 60;
    QTest::addRow("hour") << int(StatisticsProvider::Hour) << 0 << 0 << 3600;
    QTest::addRow("auto, 89 days old, 7 days long") << 0 << 89 << 7 << 60;
    QTest::addRow("auto, 90 days old") << 0 << 90 << 7 << 3600;
    QTest::addRow("auto, 8 days long") << 0 << 89 << 8 << 3600;
    // An unknown resolution gives 0, so a caller that divides by the result has to expect it.
    QTest::addRow("outside the enumeration") << 5 << 0 << 0 << 0;
}

void TestStatisticsProvider::resolutionSeconds()
{
    QFETCH(int, resolution);
    QFETCH(int, ageDays);
    QFETCH(int, spanDays);
    QFETCH(int, seconds);

    // Late in the evening: whole calendar days count, not 24-hour spans.
    ManualClock clock(QDateTime(QDate(2024, 6, 30), QTime(23, 50), Qt::LocalTime));
    // The clock is passed in, so the age of the data is measured from the fixed evening above and
    // not from the day the test runs.
    StatisticsProvider provider(nullptr, clock);
    // At 00:10 against a clock at 23:50, an age of 89 calendar days is nearly 90 full ones, so
    // rounding elapsed time up would give the wrong answer at the bound.
    const QDateTime from(QDate(2024, 6, 30).addDays(-ageDays), QTime(0, 10), Qt::LocalTime);
    provider.setFrom(from);
    provider.setTo(from.addDays(spanDays));
    provider.setResolution(resolution);
    QCOMPARE(provider.resolutionSeconds(), seconds);
    // A clock jump a day on turns minutes into hours at the bound.
    if (resolution == 0 && ageDays == 89 && spanDays == 7) {
        // Twenty minutes take the clock from 23:50 on 30 June to 00:10 on 1 July, so the age goes
        // from 89 to 90 days. No setter was called in between: the value follows the clock when it
        // is read.
        clock.advance(std::chrono::minutes(20));
        QCOMPARE(provider.resolutionSeconds(), 3600);
    }
}

void TestStatisticsProvider::setterSignals()
{
    StatisticsProvider provider;
    QSignalSpy from(&provider, &StatisticsProvider::fromChanged);
    QSignalSpy to(&provider, &StatisticsProvider::toChanged);
    QSignalSpy resolution(&provider, &StatisticsProvider::resolutionChanged);
    QSignalSpy seconds(&provider, &StatisticsProvider::resolutionSecondsChanged);
    QSignalSpy objects(&provider, &StatisticsProvider::objectsChanged);
    QSignalSpy types(&provider, &StatisticsProvider::typesChanged);

    // Setting the same value twice shows that the second call is silent.
    provider.setFrom(at(5, 0));
    provider.setFrom(at(5, 0));
    provider.setTo(at(6, 0));
    provider.setTo(at(6, 0));
    provider.setResolution(StatisticsProvider::Hour);
    provider.setResolution(StatisticsProvider::Hour);
    QCOMPARE(from.size(), 1);
    QCOMPARE(to.size(), 1);
    QCOMPARE(resolution.size(), 1);
    // The start, the end and the resolution can each change the outcome, so each of the three
    // effective calls signals the seconds once.
    QCOMPARE(seconds.size(), 3);
    provider.setObjects({meterUid.toString()});
    provider.setObjects({meterUid.toString()});
    // setObjects() signals on both calls although the list is the same, unlike the other setters
    // here.
    QCOMPARE(objects.size(), 2);
    provider.setTypes({u"Lamp.qml"_s});
    provider.setTypes({u"Lamp.qml"_s});
    QCOMPARE(types.size(), 1);
    // No setter asks the server.
    QCOMPARE(communicator->requests.size(), 0);
}

void TestStatisticsProvider::destroyedWhileRunningDeliversNothing()
{
    auto provider = std::make_unique<StatisticsProvider>();
    // Resolution and period keep their defaults, for which the query also consists of two
    // requests.
    provider->setObjects({meterUid.toString()});
    QSignalSpy delivered(provider.get(), &StatisticsProvider::rawStatisticsReceived);
    provider->requestStatistics();
    QCOMPARE(communicator->requests.size(), 2);
    const FakeCommunicator::Request hourly = communicator->take(u"statistics"_s);
    const FakeCommunicator::Request minute = communicator->take(u"statistics"_s);
    // One reply is sent before the provider is destroyed and may still be on its way through
    // decoding, the other comes after. Neither may reach an object that no longer exists.
    communicator->reply(hourly, statisticsAnswer(Statistics()));
    provider.reset();
    communicator->reply(minute, statisticsAnswer(Statistics()));
    QTest::qWait(50);
    // The spy can still be read after the object it watched is gone; it just records nothing more.
    QCOMPARE(delivered.size(), 0);
}

// Generates main(), which runs the private slots as tests. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStatisticsProvider)
#include "tst_statisticsprovider.moc"
