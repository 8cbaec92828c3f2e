/*
 * Checks the JSON forms of statistics, log entries and time information in both directions: models
 * are written and compared with golden objects, and golden or deliberately odd documents are read
 * back into models. Statistics requests take another path, through a URL query and a complete
 * link. For statistics and log entries, the replies written directly as text are also held against
 * what JsonAPI::Response gives for the same records, byte for byte. The tests share constants and
 * builder functions but no changing state, so they do not depend on their order.
 */
#include "conversion/jsonapilogentry.h"
#include "conversion/jsonapistatistics.h"
#include "conversion/jsonapitimeinfo.h"

#include "jsonapiwire.h"
#include "model/jsonapiresponse.h"
#include "tarviktest.h"

#include <QTimeZone>

#include <limits>

using namespace Qt::StringLiterals;
using JsonApiWire::entity;
using JsonApiWire::json;
using JsonApiWire::received;

// Lets Cause be the type of a test data column and be fetched from it. The macro has to stand
// outside any namespace, hence its place before the anonymous one.
Q_DECLARE_METATYPE(Model::LogEntry::Cause)

namespace {

const QUuid uidA = QUuid::fromString(u"{11111111-1111-1111-1111-111111111111}"_s);
const QUuid uidB = QUuid::fromString(u"{22222222-2222-2222-2222-222222222222}"_s);

// Local times are written without a zone suffix, unlike UTC ones, which end in "Z", and those with
// an offset, which end in one such as "+03:00". Expected texts for these times therefore have no
// suffix.
QDateTime local(int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 1), QTime(hour, minute, second, ms), Qt::LocalTime);
}

// Both samples of uidA have the same uid, schema and type name and so fall into one series.
// mergeItem with no samples adds an empty series for uidB, which must not vanish when written.
Model::Statistics twoSeries()
{
    Model::Statistics statistics({}, local(0, 0), local(23, 59, 59));
    statistics.addSample(uidA, {u"power"_s, u"on"_s}, u"Lamp.qml"_s, local(10, 0), {1.5, true});
    statistics.addSample(uidA, {u"power"_s, u"on"_s}, u"Lamp.qml"_s, local(11, 0), {0.0, false});
    statistics.mergeItem(uidB, {u"count"_s}, u"Meter.qml"_s, {});
    return statistics;
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without the
// suffix, which then runs once for each row. The two names have to be changed together.
class tst_JsonApiHistory : public QObject
{
    Q_OBJECT

private slots:
    void statisticsGolden();
    void statisticsWithoutSeries();
    void statisticsRowsAndMerging();
    void statisticsReplyAsTheDocumentLayerWritesIt_data();
    void statisticsReplyAsTheDocumentLayerWritesIt();
    void queryRoundTrip_data();
    void queryRoundTrip();
    void queryMalformedEntities_data();
    void queryMalformedEntities();
    void logEntryGolden_data();
    void logEntryGolden();
    void logEntryReplyAsTheDocumentLayerWritesIt_data();
    void logEntryReplyAsTheDocumentLayerWritesIt();
    void logEntryCauseWords_data();
    void logEntryCauseWords();
    void timeInfoGolden();
    void timeInfoMissingValues();
};

void tst_JsonApiHistory::statisticsGolden()
{
    const QJsonObject golden = json(R"({"type":"statistics",
        "id":"{11111111-1111-1111-1111-111111111111}{22222222-2222-2222-2222-222222222222}",
        "attributes":{"from":"2024-03-01T00:00:00","to":"2024-03-01T23:59:59","data":[
          {"entity":"{11111111-1111-1111-1111-111111111111}","type":"Lamp.qml",
           "schema":["power","on"],
           "values":[["2024-03-01T10:00:00",1.5,true],["2024-03-01T11:00:00",0,false]]},
          {"entity":"{22222222-2222-2222-2222-222222222222}","type":"Meter.qml",
           "schema":["count"],"values":[]}]}})");
    // Parsed objects are compared, so key order and spacing do not matter here. The id is made of
    // the uids of the series, joined in their order.
    QCOMPARE(json(JsonAPI::Statistics::toVariant(twoSeries())), golden);
    const Model::Statistics read = JsonAPI::Statistics::fromVariant(entity(golden));
    QCOMPARE(read.from, twoSeries().from);
    QCOMPARE(read.to, twoSeries().to);
    QCOMPARE(read.items.size(), size_t(2));
    QCOMPARE(read.items[0].uid, uidA);
    QCOMPARE(read.items[0].schema, QStringList({u"power"_s, u"on"_s}));
    QCOMPARE(read.items[0].values.size(), size_t(2));
    // The first element of a row is the time and the rest are the values, so a row of three
    // elements yields a valueList of two, matching the two schema names.
    QCOMPARE(read.items[0].values[0].time(), local(10, 0));
    QCOMPARE(read.items[0].values[0].valueList(), QVariantList({1.5, true}));
    QCOMPARE(read.items[1].uid, uidB);
    QVERIFY(read.items[1].values.empty());

    // Sample times travel to the second, without a zone for local times.
    Model::Statistics precise({}, local(0, 0), local(1, 0));
    // The fraction is cut off, not rounded: 00:30:05.999 is written as 00:30:05 and not as
    // 00:30:06.
    precise.addSample(uidA, {u"v"_s}, u"T"_s, local(0, 30, 5, 999), {1});
    QCOMPARE(json(JsonAPI::Statistics::toVariant(
                     precise))[u"attributes"_s][u"data"_s][0][u"values"_s][0][0]
                     .toString(),
             u"2024-03-01T00:30:05"_s);
}

void tst_JsonApiHistory::statisticsWithoutSeries()
{
    // Invalid times are written as empty strings, which read back as invalid times. The id is
    // empty too, since it is built from the uids and there are none.
    const QVariant written = JsonAPI::Statistics::toVariant(Model::Statistics());
    QCOMPARE(json(written), json(R"({"type":"statistics","id":"",
        "attributes":{"data":[],"from":"","to":""}})"));
    const Model::Statistics read = JsonAPI::Statistics::fromVariant(received(written));
    QVERIFY(read.items.empty());
    QVERIFY(!read.from.isValid());
    QVERIFY(!read.to.isValid());
}

void tst_JsonApiHistory::statisticsRowsAndMerging()
{
    const Model::Statistics read = JsonAPI::Statistics::fromVariant(entity(R"({
        "type":"statistics","id":"ignored","attributes":{"data":[
          {"entity":"11111111-1111-1111-1111-111111111111","type":"Lamp.qml","schema":["a"],
           "values":[["2024-03-01T10:00:00","text",2],["2024-03-01T10:30:00"],[]]},
          {"entity":"{11111111-1111-1111-1111-111111111111}","type":"Lamp.qml","schema":["a"],
           "values":[["not a time",3]]},
          {"entity":"{11111111-1111-1111-1111-111111111111}","type":"Lamp.qml","schema":["b"],
           "values":[["2024-03-01T09:00:00",4]]},
          7]}})"));
    // Four elements in "data" give three series. The first two differ only in the braces of the
    // uid and are merged, the third has another schema, and the number 7 still yields a series,
    // with a null uid and no schema.
    QCOMPARE(read.items.size(), size_t(3));
    // Same uid, kind and schema: one series, samples in arrival order, short rows dropped.
    QCOMPARE(read.items[0].values.size(), size_t(2));
    QCOMPARE(read.items[0].values[0].valueList(), QVariantList({u"text"_s, 2}));
    // A row with an unreadable time is kept with an invalid one. Only rows without a value are
    // dropped: here the row holding just a time, and the empty row.
    QVERIFY(!read.items[0].values[1].time().isValid());
    QCOMPARE(read.items[0].values[1].valueList(), QVariantList{3});
    QCOMPARE(read.items[1].schema, QStringList({u"b"_s}));
    QCOMPARE(read.items[2].uid, QUuid());
    QVERIFY(read.items[2].schema.isEmpty());
}

void tst_JsonApiHistory::statisticsReplyAsTheDocumentLayerWritesIt_data()
{
    QTest::addColumn<Model::Statistics>("statistics");
    QTest::addRow("two series") << twoSeries();
    QTest::addRow("no series") << Model::Statistics();

    Model::Statistics doubles({}, local(0, 0), local(1, 0));
    const QStringList one{u"v"_s};
    int minute = 0;
    // These values are hard to write as text: fractions without an exact binary form, minus zero,
    // very large and very small magnitudes, a whole number beyond 32 bits, and NaN and infinity,
    // which JSON has no number for. The direct writer must render each of them just as the
    // document layer does.
    for (const double number :
         {0.1, 1.0 / 3, 230.0, -2.5, -0.0, 1e300, 5e-324, 123456789012.0, 1e21, 1e-7,
          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        doubles.addSample(uidA, one, u"Meter.qml"_s, local(0, minute++), {number});
    QTest::addRow("doubles") << doubles;

    Model::Statistics kinds({}, local(0, 0), local(1, 0));
    // The same columns hold an int, a boolean and a double first, then the largest 32-bit int, and
    // then a text with escapes, a null value and a nested list. The type of a value thus has to be
    // looked at in each row, not once for a column.
    kinds.addSample(uidA, {u"i"_s, u"b"_s, u"d"_s}, u"Lamp.qml"_s, local(0, 1), {-7, true, 2.0});
    kinds.addSample(uidA, {u"i"_s, u"b"_s, u"d"_s}, u"Lamp.qml"_s, local(0, 2),
                    {2147483647, false, 0.5});
    kinds.addSample(uidA, {u"i"_s, u"b"_s, u"d"_s}, u"Lamp.qml"_s, local(0, 3),
                    {u"say \"hi\"\n"_s, QVariant(), QVariantList{1, u"x"_s}});
    // A sample without a valid time must still be written as a row, in the same form as the
    // document layer gives it.
    kinds.addSample(uidA, {u"i"_s, u"b"_s, u"d"_s}, u"Lamp.qml"_s, QDateTime(), {1, true, 1.5});
    QTest::addRow("ints, booleans, other values, no time") << kinds;

    // Texts that look like the place of the samples, and texts that need escapes.
    Model::Statistics texts({}, local(0, 0), local(1, 0));
    // The schema and the type name hold the very characters that open the list of samples. A
    // writer that found its place by searching for that text would put the samples inside a
    // string.
    texts.addSample(uidA, {u"values"_s, u"\"values\":[]"_s}, u"x\",\"values\":[]"_s, local(0, 1),
                    {1, 2});
    // The dot ends the escape \x01; a hexadecimal digit in its place would be taken into the
    // escape and change the character.
    texts.addSample(uidB, {u"Мощность\t"_s}, u"Счётчик\x01.qml"_s, local(0, 1), {3.25});
    texts.mergeItem(uidB, {u"values"_s}, u"values"_s, {});
    QTest::addRow("texts") << texts;
}

// The reply of a statistics read, written straight from its series, is the text the document
// layer writes for the same record: the client reads it as ever.
void tst_JsonApiHistory::statisticsReplyAsTheDocumentLayerWritesIt()
{
    QFETCH(Model::Statistics, statistics);
    // The expected text goes the long way, through the variant and the response. Raw bytes are
    // compared below, so key order, number format and escapes all have to agree, not only the
    // parsed content.
    const QByteArray expected
            = JsonAPI::Response(JsonAPI::Statistics::toVariant(statistics)).toJson();
    QCOMPARE(JsonAPI::Statistics::toResponseJson(statistics), expected);
}

void tst_JsonApiHistory::queryRoundTrip_data()
{
    QTest::addColumn<JsonAPI::Statistics::Request>("request");
    QTest::addColumn<QString>("query");

    QTest::addRow("empty") << JsonAPI::Statistics::Request() << QString();

    JsonAPI::Statistics::Request full;
    full.from = local(0, 0);
    full.to = QDateTime(QDate(2024, 3, 2), QTime(0, 0), Qt::OffsetFromUTC, 3 * 3600);
    // uidB goes in first, yet the expected query names uidA first, so the text follows the order
    // of the uids and not that of insertion. Inserting the same type name twice for uidA keeps
    // both.
    JsonAPI::Statistics::insertEntity(full.entities, uidB, u"Meter.qml"_s);
    JsonAPI::Statistics::insertEntity(full.entities, uidA, u"Lamp.qml"_s);
    JsonAPI::Statistics::insertEntity(full.entities, uidA, u"Lamp.qml"_s);
    QTest::addRow("full")
            << full
            << uR"(from=2024-03-01T00:00:00&to=2024-03-02T00:00:00+03:00&entities={"{11111111-1111-1111-1111-111111111111}":["Lamp.qml","Lamp.qml"],"{22222222-2222-2222-2222-222222222222}":["Meter.qml"]})"_s;

    // Query separators inside a type name must not split the item.
    JsonAPI::Statistics::Request odd;
    odd.to = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    JsonAPI::Statistics::insertEntity(odd.entities, uidA, u"a&b=c+d #e"_s);
    // An empty query text beside a request with entities means that the text is not compared for
    // this row, only the round trip.
    QTest::addRow("separators") << odd << QString();
}

void tst_JsonApiHistory::queryRoundTrip()
{
    QFETCH(JsonAPI::Statistics::Request, request);
    QFETCH(QString, query);
    const QUrlQuery written = JsonAPI::Statistics::requestToQuery(request);
    // Skips the row that has entities but no expected text. The row with an empty request is still
    // checked, and has to give an empty query.
    if (!query.isEmpty() || request.entities.isEmpty())
        QCOMPARE(written.toString(QUrl::FullyDecoded), query);

    // Through a request link, as the server receives it.
    QUrl link(u"tarvik:/statistics/minute"_s);
    link.setQuery(written);
    // The link has to be fully encoded before it is parsed again. Otherwise the "#" in the type
    // name "a&b=c+d #e" would begin the fragment and the "&" would end the item.
    const JsonAPI::Statistics::Request read = JsonAPI::Statistics::requestFromQuery(
            QUrlQuery(QUrl(link.toString(QUrl::FullyEncoded))));
    QCOMPARE(read.entities, request.entities);
    QCOMPARE(read.from, request.from);
    QCOMPARE(read.to, request.to);
    // Equal QDateTime values only name the same instant: 2024-03-02T00:00:00+03:00 equals
    // 2024-03-01T21:00:00Z. The offset therefore needs a check of its own.
    QCOMPARE(read.to.offsetFromUtc(), request.to.offsetFromUtc());
}

void tst_JsonApiHistory::queryMalformedEntities_data()
{
    QTest::addColumn<QString>("entities");
    QTest::addColumn<int>("count");

    // Text that does not parse, and JSON that is not an object, both give a request without
    // entities rather than a partial one.
    QTest::addRow("not JSON") << u"{oops"_s << 0;
    QTest::addRow("array") << uR"(["Lamp.qml"])"_s << 0;
    // Both spellings of one uid: the later name in sort order ("{" after digits) wins.
    QTest::addRow("both spellings")
            << uR"({"{11111111-1111-1111-1111-111111111111}":["a"],"11111111-1111-1111-1111-111111111111":["b"]})"_s
            << 1;
}

void tst_JsonApiHistory::queryMalformedEntities()
{
    QFETCH(QString, entities);
    QFETCH(int, count);
    QUrlQuery query;
    query.addQueryItem(u"entities"_s, entities);
    // A time that cannot be parsed leaves "from" invalid and does not affect the entities read
    // beside it.
    query.addQueryItem(u"from"_s, u"yesterday"_s);
    const JsonAPI::Statistics::Request read = JsonAPI::Statistics::requestFromQuery(query);
    QCOMPARE(read.entities.size(), count);
    QVERIFY(!read.from.isValid());
    // Only the row with both spellings has an entry to look at. Its list is ["a"] from the braced
    // key alone: the later key replaces the earlier list and does not extend it.
    if (count == 1)
        QCOMPARE(read.entities.value(uidA), QStringList({u"a"_s}));
}

void tst_JsonApiHistory::logEntryGolden_data()
{
    QTest::addColumn<Model::LogEntry>("record");
    QTest::addColumn<QByteArray>("golden");

    const QDateTime utc(QDate(2024, 3, 1), QTime(12, 0, 0, 123), Qt::UTC);
    // The id is the time in milliseconds since 1970, so the 123 ms show at the end of
    // 1709294400123 while the "time" text stops at the second.
    QTest::addRow("schedule, UTC")
            << Model::LogEntry(utc, Model::LogEntry::Schedule, QString(), u"Утро"_s)
            << QByteArray(R"({"type":"log_entry","id":"1709294400123","attributes":{
                  "action":"Утро","cause":"schedule","time":"2024-03-01T12:00:00Z",
                  "username":""}})");
    // The id 1709280900000 stands for 08:15 in UTC, although the record holds 08:15 local time.
    // The local log entry rows therefore need a local zone with zero offset on that day.
    QTest::addRow("user, local") << Model::LogEntry(
            local(8, 15), Model::LogEntry::User, u"admin"_s,
            u"Вход"_s) << QByteArray(R"({"type":"log_entry","id":"1709280900000","attributes":{
                  "action":"Вход","cause":"user","time":"2024-03-01T08:15:00",
                  "username":"admin"}})");
    // A cause without a word of its own is left out of the attributes, while the rest of the entry
    // is written as usual.
    QTest::addRow("cause outside the enumeration")
            << Model::LogEntry(local(8, 15), Model::LogEntry::Cause(5), u"admin"_s, u"x"_s)
            << QByteArray(R"({"type":"log_entry","id":"1709280900000","attributes":{
                  "action":"x","time":"2024-03-01T08:15:00","username":"admin"}})");
}

void tst_JsonApiHistory::logEntryGolden()
{
    QFETCH(Model::LogEntry, record);
    QFETCH(QByteArray, golden);
    QCOMPARE(json(JsonAPI::LogEntry::toVariant(record)), json(golden));
    const Model::LogEntry read = JsonAPI::LogEntry::fromVariant(entity(golden));
    // Milliseconds travel in the id only, which the reader does not use.
    QCOMPARE(read.time, record.time.addMSecs(-record.time.time().msec()));
    // The round trip is not exact for a cause outside the enumeration: Cause(5) is written without
    // a "cause", and a missing one reads as System.
    QCOMPARE(read.cause, record.cause > 2 ? Model::LogEntry::System : record.cause);
    QCOMPARE(read.username, record.username);
    QCOMPARE(read.action, record.action);
}

void tst_JsonApiHistory::logEntryReplyAsTheDocumentLayerWritesIt_data()
{
    QTest::addColumn<std::vector<Model::LogEntry>>("entries");
    using Model::LogEntry;
    const QDateTime utc(QDate(2024, 3, 1), QTime(12, 0, 0, 123), Qt::UTC);

    QTest::addRow("no entries") << std::vector<LogEntry>{};
    QTest::addRow("every cause, local and UTC")
            << std::vector<LogEntry>{{utc, LogEntry::Schedule, QString(), u"Утро"_s},
                                     {local(8, 15), LogEntry::User, u"admin"_s, u"Вход"_s},
                                     {local(8, 16), LogEntry::System, u""_s, u"Запуск"_s}};
    // Covers two gaps in one reply: an entry whose cause has no word, and one with an invalid
    // time, which also has to get the id and "time" that the document layer would give it.
    QTest::addRow("cause outside the enumeration, no time")
            << std::vector<LogEntry>{{local(8, 15), LogEntry::Cause(5), u"admin"_s, u"x"_s},
                                     {QDateTime(), LogEntry::User, u"admin"_s, u"y"_s}};
    // Here the offset comes from a named time zone, not from a fixed offset or UTC. QTimeZone
    // takes the zone name as bytes, hence toLatin1.
    QTest::addRow("a zone's offset") << std::vector<LogEntry>{
            {QDateTime(QDate(2024, 7, 1), QTime(9, 30), QTimeZone(u"Europe/Moscow"_s.toLatin1())),
             LogEntry::User, u"BACnet"_s, u"Команда"_s}};
    // Texts that need escapes, characters of every UTF-8 length, pairs and lone halves of
    // surrogates, and texts that look like the frame around the entries.
    QTest::addRow("texts") << std::vector<LogEntry>{
            {local(9, 0), LogEntry::User, u"say \"hi\" \\ there"_s, u"Зона 'Цех' в 50%"_s},
            {local(9, 1), LogEntry::User, u"tab\tnew line\n\x01\x1f\x7f"_s,
             u"\u00e9\u0800\uffff\u2028/"_s},
            {local(9, 2), LogEntry::System, u"\U0001F600"_s,
             QString(QChar(0xd800)) + u"x"_s + QChar(0xdc00)},
            {local(9, 3), LogEntry::System, u"\"data\":[]"_s, u"],\"server_version\":\"0\""_s}};
}

// The reply of a journal read, written straight from its entries, is the text the document
// layer writes for their entities: the client reads it as ever.
void tst_JsonApiHistory::logEntryReplyAsTheDocumentLayerWritesIt()
{
    QFETCH(std::vector<Model::LogEntry>, entries);
    QVariantList entities;
    // One writer collects all entries of a row, while the same entries are gathered as variants in
    // the same order for the expected reply.
    JsonAPI::LogEntry::ReplyWriter writer;
    for (const Model::LogEntry &entry : entries) {
        entities.append(JsonAPI::LogEntry::toVariant(entry));
        writer.append(entry);
    }
    // The count has to be read before take(), which sets it back to zero.
    QCOMPARE(writer.count(), qint64(entries.size()));
    const QByteArray expected = JsonAPI::Response(entities).toJson();
    QCOMPARE(writer.take(), expected);
    // Taken, it starts again from no entries.
    QCOMPARE(writer.count(), qint64(0));
    // Taking again gives a complete reply with an empty list, not an empty text, and nothing left
    // from the entries before.
    QCOMPARE(writer.take(), JsonAPI::Response(QVariantList()).toJson());
}

void tst_JsonApiHistory::logEntryCauseWords_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<Model::LogEntry::Cause>("cause");

    QTest::addRow("user") << QByteArray(R"({"cause":"user"})") << Model::LogEntry::User;
    // The words are matched with their case, so "User" is not "user". Whatever does not match, a
    // missing word included, reads as System.
    QTest::addRow("capitals") << QByteArray(R"({"cause":"User"})") << Model::LogEntry::System;
    QTest::addRow("other word") << QByteArray(R"({"cause":"device"})") << Model::LogEntry::System;
    QTest::addRow("missing") << QByteArray(R"({"action":"a"})") << Model::LogEntry::System;
}

void tst_JsonApiHistory::logEntryCauseWords()
{
    QFETCH(QByteArray, attributes);
    // The raw string leaves the entity object open after "attributes", and the final "}" closes it
    // around the attributes of the row.
    const Model::LogEntry read = JsonAPI::LogEntry::fromVariant(
            entity(R"({"type":"log_entry","id":"1","attributes":)" + attributes + "}"));
    QTEST(read.cause, "cause");
    QVERIFY(!read.time.isValid());
}

void tst_JsonApiHistory::timeInfoGolden()
{
    const Model::TimeInfo info(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0, 500), Qt::UTC),
                               u"Europe/Moscow"_s, true, {u"UTC"_s, u"Europe/Moscow"_s});
    const QJsonObject golden = json(R"({"type":"time_info","id":"1709294400500",
        "attributes":{"ntp":true,"time":"2024-03-01T12:00:00Z","timezone":"Europe/Moscow",
        "timezones_list":["UTC","Europe/Moscow"]}})");
    QCOMPARE(json(JsonAPI::TimeInfo::toVariant(info)), golden);
    Model::TimeInfo expected = info;
    // The expected time drops the 500 ms, which appear only in the id 1709294400500; the reader
    // takes the time from the text, which ends at the second.
    expected.time = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    QCOMPARE(JsonAPI::TimeInfo::fromVariant(entity(golden)), expected);

    // An offset travels as such and reads back as the same instant and offset.
    const QDateTime offset(QDate(2024, 3, 1), QTime(15, 0), Qt::OffsetFromUTC, 3 * 3600);
    const QJsonObject withOffset = json(JsonAPI::TimeInfo::toVariant(Model::TimeInfo(offset)));
    QCOMPARE(withOffset[u"attributes"_s][u"time"_s].toString(), u"2024-03-01T15:00:00+03:00"_s);
    // The offset is compared by itself because comparing the times would also succeed for
    // 12:00:00Z, the same instant as 15:00:00+03:00.
    QCOMPARE(JsonAPI::TimeInfo::fromVariant(entity(withOffset)).time.offsetFromUtc(), 3 * 3600);
}

void tst_JsonApiHistory::timeInfoMissingValues()
{
    // The id disagrees with "time": only "time" counts. A time that does not parse stays
    // invalid, so the clock is never set from it.
    const Model::TimeInfo read = JsonAPI::TimeInfo::fromVariant(entity(R"({"type":"time_info",
        "id":"1709294400000","attributes":{"time":"01.03.2024 12:00","timezone":"UTC",
        "timezones_list":["UTC",3]}})"));
    QVERIFY(!read.time.isValid());
    QCOMPARE(read.timezone, u"UTC"_s);
    // A missing "ntp" reads as false.
    QCOMPARE(read.ntp, false);
    // The number 3 in the list of zones is converted to the text "3" and not dropped.
    QCOMPARE(read.timezonesList, std::vector<QString>({u"UTC"_s, u"3"_s}));

    const Model::TimeInfo bare = JsonAPI::TimeInfo::fromVariant(entity(R"({"type":"time_info",
        "id":"0","attributes":{"time":"2024-03-01T12:00:00"}})"));
    // A time without a zone suffix is read as local time, the counterpart of how local times are
    // written. The absent zone name and list stay empty.
    QCOMPARE(bare.time, local(12, 0));
    QVERIFY(bare.timezonesList.empty());
    QVERIFY(bare.timezone.isEmpty());
}

TARVIK_TEST_MAIN(tst_JsonApiHistory)
#include "tst_jsonapihistory.moc"
