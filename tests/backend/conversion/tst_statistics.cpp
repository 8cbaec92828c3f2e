/*
 * Exercises Statistics, a reply that holds a period and a list of time series, from merging rows
 * in to reading them back. Rows built by rowsAt() enter through mergeItem(), addSample() or
 * merge(), and are then checked directly, through the variant form, or through the JSON:API form
 * and back. Further tests go below the reply to the Series storage, its samples and the
 * LocalOffsets lookup that time conversion relies on. The shared constants don't change and each
 * test builds its own objects, so the tests don't depend on their order.
 */
#include "conversion/jsonapistatistics.h"
#include "model/statistics.h"

#include "jsonapiwire.h"
#include "tarviktest.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using Model::Statistics;
using Sample = Statistics::Sample;
using JsonApiWire::entity;
using JsonApiWire::json;

namespace {

// A fixed instant in UTC, so expected times don't shift with the zone the tests run in. Periods,
// row times and minutesOf() all count from it.
const QDateTime t0(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
// The text of this uid is repeated in variantForm() and readingUids_data(); a change here has to
// be made there as well.
const QUuid lamp(u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s);
const QUuid meter(u"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"_s);
// Two names for the two values, minute and true, that rowsAt() puts in each row.
const QStringList powerSchema = {u"value"_s, u"quality"_s};

// Rows at t0 plus the given minutes; each row's first value is its minute.
std::vector<Sample> rowsAt(std::initializer_list<int> minutes)
{
    std::vector<Sample> rows;
    for (int minute : minutes)
        rows.emplace_back(t0.addSecs(60 * minute), QVariantList{minute, true});
    return rows;
}

// The minutes of a series' rows in stored order, e.g. "0,5,3".
QString minutesOf(const Statistics::Item &item)
{
    QStringList minutes;
    // Whole minutes relative to t0, by integer division: a sample 300 seconds after t0 gives 5.
    // Times are not sorted or made unique, so the text shows order and duplicates as stored.
    for (const Sample &sample : item.values)
        minutes << QString::number(t0.secsTo(sample.time()) / 60);
    return minutes.join(u',');
}

Statistics sampleReply()
{
    Statistics reply({}, t0, t0.addDays(1));
    reply.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({0, 1, 2}));
    // The two meter series share uid and schema and differ in type, so they stay separate. The
    // rows here carry two values under a schema of one name, which the series accepts as it is,
    // and the last series has no rows, so conversions are also tried on an empty one.
    reply.mergeItem(meter, {u"kwh"_s}, u"energy"_s, rowsAt({10}));
    reply.mergeItem(meter, {u"kwh"_s}, u"empty"_s, {});
    return reply;
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    // A second mergeItem() with the same uid, schema and type extends the existing series.
    // Repeated times are not dropped: minute 5 is in both calls and appears twice afterwards.
    void mergeAppendsToTheMatchingSeries()
    {
        Statistics reply;
        reply.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({0, 5}));
        reply.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({3, 5}));
        QCOMPARE(reply.items.size(), size_t(1));
        // Overlapping rows are all kept, in the order given, unsorted.
        QCOMPARE(minutesOf(reply.items[0]), u"0,5,3,5"_s);
        QCOMPARE(reply.items[0].type, u"power"_s);
        QCOMPARE(reply.items[0].schema, powerSchema);
    }

    // Each row changes one part of the key against a first series of lamp, powerSchema and
    // "power". The expected series count is 1 if the second call joins that series and 2 if it
    // opens a new one. Type compares with case, and schema by order and length too.
    void seriesMatchOnUidSchemaAndType_data()
    {
        QTest::addColumn<QUuid>("uid");
        QTest::addColumn<QStringList>("schema");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("series");
        QTest::addRow("same") << lamp << powerSchema << u"power"_s << 1;
        QTest::addRow("other uid") << meter << powerSchema << u"power"_s << 2;
        QTest::addRow("other type") << lamp << powerSchema << u"energy"_s << 2;
        QTest::addRow("type in other case") << lamp << powerSchema << u"Power"_s << 2;
        QTest::addRow("schema in other order")
                << lamp << QStringList{u"quality"_s, u"value"_s} << u"power"_s << 2;
        QTest::addRow("shorter schema") << lamp << QStringList{u"value"_s} << u"power"_s << 2;
    }
    void seriesMatchOnUidSchemaAndType()
    {
        QFETCH(QUuid, uid);
        QFETCH(QStringList, schema);
        QFETCH(QString, type);
        QFETCH(int, series);
        Statistics reply;
        reply.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({0}));
        reply.mergeItem(uid, schema, type, rowsAt({1}));
        QCOMPARE(int(reply.items.size()), series);
        QCOMPARE(reply.valueCount(), 2);
        // A new series goes to the end of the list, so the last item is the one just written to in
        // both cases.
        QCOMPARE(reply.items.back().uid, uid);

        // addSample() has to find the same series as mergeItem() did and leave the count
        // unchanged. With a matching key the one series then holds minutes 0, 1 and 2; otherwise
        // the second one holds 1 and 2, and minute 0 stays in the first.
        reply.addSample(uid, schema, type, t0.addSecs(120), {2, false});
        QCOMPARE(int(reply.items.size()), series);
        QCOMPARE(minutesOf(reply.items.back()), series == 1 ? u"0,1,2"_s : u"1,2"_s);
    }

    void seriesWithoutRows()
    {
        Statistics reply;
        // Merging no rows still creates the series. It then has no first or last time to report,
        // so both come back null.
        reply.mergeItem(lamp, powerSchema, u"power"_s, {});
        QCOMPARE(reply.items.size(), size_t(1));
        QCOMPARE(reply.valueCount(), 0);
        QVERIFY(reply.items[0].firstTime().isNull());
        QVERIFY(reply.items[0].lastTime().isNull());

        // Adding a sample under an unknown key opens a series for it, so no mergeItem() call is
        // needed beforehand.
        reply.addSample(meter, {u"kwh"_s}, u"energy"_s, t0, {1.25});
        QCOMPARE(reply.items.size(), size_t(2));
        QCOMPARE(reply.items[1].firstTime(), t0);
    }

    void valueCountCountsRowsNotValues()
    {
        Statistics reply;
        reply.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({0, 1, 2}));
        // Five rows of two values each, under three names. The total is 3 + 5 = 8 rows; counting
        // values would give 16, and counting by schema length 21.
        reply.mergeItem(meter, {u"a"_s, u"b"_s, u"c"_s}, u"energy"_s, rowsAt({0, 1, 2, 3, 4}));
        QCOMPARE(reply.valueCount(), 8);
    }

    // The merged period runs from the smaller start to the greater end, whether or not the two
    // periods touch: "later" joins days 0 to 1 and 2 to 3 into 0 to 3, gap included. Since null
    // sorts first, a null start wins over a valid one, while a null end loses to it.
    void mergeWidensThePeriod_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QDateTime>("otherFrom");
        QTest::addColumn<QDateTime>("otherTo");
        QTest::addColumn<QDateTime>("mergedFrom");
        QTest::addColumn<QDateTime>("mergedTo");
        const QDateTime null;
        const QDateTime t1 = t0.addDays(1), t2 = t0.addDays(2), t3 = t0.addDays(3);
        QTest::addRow("inside") << t0 << t3 << t1 << t2 << t0 << t3;
        QTest::addRow("around") << t1 << t2 << t0 << t3 << t0 << t3;
        QTest::addRow("later") << t0 << t1 << t2 << t3 << t0 << t3;
        // A null time comes before every valid one.
        QTest::addRow("other from null") << t0 << t1 << null << t1 << null << t1;
        QTest::addRow("own to null") << t0 << null << t0 << t1 << t0 << t1;
        QTest::addRow("other to null") << t0 << t1 << t0 << null << t0 << t1;
    }
    void mergeWidensThePeriod()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QDateTime, otherFrom);
        QFETCH(QDateTime, otherTo);
        // Neither reply has series, so the period must come from the two given ranges alone and
        // not from any row times.
        Statistics reply({}, from, to);
        reply.merge(Statistics({}, otherFrom, otherTo));
        QTEST(reply.from, "mergedFrom");
        QTEST(reply.to, "mergedTo");
    }

    void mergeMergesEachSeries()
    {
        Statistics reply;
        reply.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({0}));
        Statistics other;
        // The unknown series is listed first, so the series are matched by key and not by
        // position: lamp's rows join item 0 and meter becomes item 1.
        other.mergeItem(meter, powerSchema, u"power"_s, rowsAt({7}));
        other.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({1, 2}));
        reply.merge(other);
        QCOMPARE(reply.items.size(), size_t(2));
        QCOMPARE(minutesOf(reply.items[0]), u"0,1,2"_s);
        QCOMPARE(reply.items[1].uid, meter);

        // A reply merged into itself reads the rows it is appending to, so the append must work on
        // the row count from before it began. The four rows held so far, three of lamp and one of
        // meter, become eight.
        reply.merge(reply);
        QCOMPARE(minutesOf(reply.items[0]), u"0,1,2,0,1,2"_s);
        QCOMPARE(reply.valueCount(), 8);
    }

    void dataRange()
    {
        // Without series the range comes out inverted: the start rests at the period's end and the
        // end at its start. These are the starting points that the rows then pull down or up, so a
        // caller can tell that there is no data by start being after end.
        const Statistics empty({}, t0, t0.addDays(1));
        QCOMPARE(empty.dataStart(), empty.to);
        QCOMPARE(empty.dataEnd(), empty.from);

        Statistics reply({}, t0, t0.addDays(1));
        // The first rows are at minutes 30 and 5 and the last ones at 20 and 40, so the start is
        // the smaller first, 5, and the end the greater last, 40.
        reply.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({30, 10, 20}));
        reply.mergeItem(meter, powerSchema, u"power"_s, rowsAt({5, 40}));
        // First and last rows in stored order, not the smallest and greatest times.
        QCOMPARE(reply.dataStart(), t0.addSecs(60 * 5));
        QCOMPARE(reply.dataEnd(), t0.addSecs(60 * 40));
        // Here the period begins a day after the rows. The last row, minute 20, lies before the
        // period's start and can't raise the end above it, so the end stays there. The start does
        // drop to the first stored row, minute 30, although minute 10 is earlier; this is the case
        // that tells stored order from smallest time.
        Statistics late({}, t0.addDays(1), t0.addDays(2));
        late.mergeItem(lamp, powerSchema, u"power"_s, rowsAt({30, 10, 20}));
        QCOMPARE(late.dataEnd(), late.from);
        QCOMPARE(late.dataStart(), t0.addSecs(60 * 30));

        // A series without rows pulls the start to null but leaves the end alone.
        reply.mergeItem(lamp, {}, u"none"_s, {});
        QVERIFY(reply.dataStart().isNull());
        QCOMPARE(reply.dataEnd(), t0.addSecs(60 * 40));
    }

    // Names and values are paired by index up to the shorter of the two lists, so surplus values
    // vanish and surplus names get no entry. With a repeated name the later value replaces the
    // earlier one: "a" with 1 and then 2 gives 2.
    void sampleToMap_data()
    {
        QTest::addColumn<QStringList>("schema");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariantMap>("map");
        QTest::addRow("extra value") << QStringList{u"a"_s, u"b"_s} << QVariantList{1, 2, 3}
                                     << QVariantMap{{u"a"_s, 1}, {u"b"_s, 2}};
        QTest::addRow("missing value")
                << QStringList{u"a"_s, u"b"_s} << QVariantList{1} << QVariantMap{{u"a"_s, 1}};
        QTest::addRow("repeated name")
                << QStringList{u"a"_s, u"a"_s} << QVariantList{1, 2} << QVariantMap{{u"a"_s, 2}};
        QTest::addRow("no schema") << QStringList{} << QVariantList{1} << QVariantMap{};
    }
    void sampleToMap()
    {
        QFETCH(QStringList, schema);
        QFETCH(QVariantList, values);
        QFETCH(QVariantMap, map);
        Statistics::Item item{lamp, u"power"_s, schema, {}};
        QCOMPARE(item.sampleToMap(Sample(t0, values)), map);
    }

    // What a value is given as and what it reads back as differ in one row: a 64-bit integer that
    // fits an int comes back as int. One that doesn't fit, such as 2 to the power 40, keeps its
    // 64-bit type.
    void sampleValuesKeepTheirKinds_data()
    {
        QTest::addColumn<QVariant>("given");
        QTest::addColumn<QVariant>("kept");
        QTest::addRow("double") << QVariant(1.25) << QVariant(1.25);
        QTest::addRow("int") << QVariant(-7) << QVariant(-7);
        QTest::addRow("bool") << QVariant(true) << QVariant(true);
        // The JSON layer reads whole numbers as 64-bit integers.
        QTest::addRow("int64 in int range") << QVariant(qint64(5)) << QVariant(5);
        QTest::addRow("int64 past int range")
                << QVariant(qint64(1) << 40) << QVariant(qint64(1) << 40);
        QTest::addRow("text") << QVariant(u"text"_s) << QVariant(u"text"_s);
        QTest::addRow("null") << QVariant() << QVariant();
    }

    void sampleValuesKeepTheirKinds()
    {
        QFETCH(QVariant, given);
        QFETCH(QVariant, kept);
        // The value under test sits between two others, so a slip in position would show as 2.5 or
        // 3.
        const Sample sample(t0, {2.5, given, 3});
        QCOMPARE(sample.valueCount(), 3);
        const QVariant value = sample.value(1);
        // The type is compared separately because QVariant's own equality converts between numeric
        // types: an int 5 and a 64-bit 5 count as equal there.
        QCOMPARE(value.metaType(), kept.metaType());
        QCOMPARE(value, kept);
        QCOMPARE(sample.valueList(), QVariantList({2.5, kept, 3}));
        // An index outside the values, on either side, gives an invalid QVariant.
        QVERIFY(!sample.value(3).isValid());
        QVERIFY(!sample.value(-1).isValid());
        QCOMPARE(sample.time(), t0);
    }

    // A series keeps its values in one block with a kind per column; samples that depart from
    // those kinds, or carry fewer or more values, still read back exactly as given.
    void seriesKeepEachValueAsGiven_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addRow("one kind per column")
                << QList<QVariantList>{{1.5, 2, true}, {2.5, -3, false}};
        // The first column goes from double to int to bool and the second from int to double to
        // text, so neither has a kind that fits all its rows.
        QTest::addRow("a column changes kind")
                << QList<QVariantList>{{1.5, 2}, {3, 2.5}, {true, u"x"_s}};
        // The empty row in the middle checks that a sample without values doesn't shift those of
        // the samples after it.
        QTest::addRow("rows of different lengths")
                << QList<QVariantList>{{1.5}, {}, {2, 3.5, false}, {4}};
        QTest::addRow("values that are no number")
                << QList<QVariantList>{{u"a"_s, QVariant()}, {qint64(1) << 40, 1}};
    }

    void seriesKeepEachValueAsGiven()
    {
        QFETCH(QList<QVariantList>, rows);
        std::vector<Sample> samples;
        for (qsizetype i = 0; i < rows.size(); ++i)
            samples.emplace_back(t0.addSecs(60 * i), rows[i]);
        // Compares a run of the series, starting at the given place, with the source rows: time,
        // number of values, then type and content of each. The start lets the same check serve an
        // appended copy. QCOMPARE returns from the lambda on failure, not from the test, which is
        // marked as failed but carries on.
        const auto check = [&rows](const Statistics::Series &series, qsizetype first) {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const Statistics::SampleRef sample = series[first + i];
                QCOMPARE(sample.time(), t0.addSecs(60 * i));
                QCOMPARE(sample.valueCount(), rows[i].size());
                for (qsizetype v = 0; v < rows[i].size(); ++v) {
                    QCOMPARE(sample.value(v).metaType(), rows[i][v].metaType());
                    QCOMPARE(sample.value(v), rows[i][v]);
                }
                // One index past this sample's own values must be invalid, even where a
                // neighbouring row is longer.
                QVERIFY(!sample.value(rows[i].size()).isValid());
            }
        };

        const Statistics::Series series(samples);
        QCOMPARE(series.size(), samples.size());
        QCOMPARE(series, samples);
        check(series, 0);
        for (std::size_t i = 0; i < samples.size(); ++i)
            QCOMPARE(series[qsizetype(i)].toSample(), samples[i]);

        // Appended to a series of other kinds and widths, and to itself.
        Statistics::Series mixed{Sample(t0.addSecs(-60), {u"first"_s, 1, 2.0, true})};
        mixed.append(series);
        QCOMPARE(mixed.size(), samples.size() + 1);
        QCOMPARE(mixed[0].valueList(), QVariantList({u"first"_s, 1, 2.0, true}));
        check(mixed, 1);
        Statistics::Series twice = series;
        // Source and target are the same object, so the append must not lose or reread data while
        // its storage grows. Both halves are then checked against the same rows.
        twice.append(twice);
        QCOMPARE(twice.size(), 2 * samples.size());
        check(twice, 0);
        check(twice, rows.size());

        // One value replaced: the others and the original stay as they were.
        Statistics::Series changed = series;
        const qsizetype last = qsizetype(samples.size()) - 1;
        changed.setValue(last, 0, u"changed"_s);
        changed.setValue(last, rows.last().size(), 1.0); // past the sample's values: ignored
        QCOMPARE(changed[last].valueCount(), rows.last().size());
        QCOMPARE(changed[last].value(0), QVariant(u"changed"_s));
        for (qsizetype v = 1; v < rows.last().size(); ++v)
            QCOMPARE(changed[last].value(v), rows.last()[v]);
        QVERIFY(!(changed == series));
        check(series, 0);
    }

    // Blocks of 4 MiB and more are stored apart from the heap (in huge pages where the
    // system has them). A sample head takes 24 bytes and a number 8: these series put the
    // heads just under and just over that size, and the numbers right at it, each grown
    // sample by sample or reserved up front; every copy, self-append and refill reads back
    // whole.
    void largeSeriesReadBackWhole_data()
    {
        QTest::addColumn<qsizetype>("samples");
        QTest::addColumn<bool>("reserved");
        for (const bool reserved : {false, true}) {
            const char *how = reserved ? "reserved" : "grown";
            // 4 MiB is 4194304 bytes. 174762 heads take 4194288, 16 bytes less, and 174763 take
            // 4194312, 8 more. 262144 samples of two numbers at 8 bytes each come to exactly
            // 4194304. These counts depend on the sizes of a head and a number and on the bound,
            // and must be worked out anew if one of those changes.
            QTest::addRow("heads under the bound, %s", how) << qsizetype(174762) << reserved;
            QTest::addRow("heads over the bound, %s", how) << qsizetype(174763) << reserved;
            QTest::addRow("numbers at the bound, %s", how) << qsizetype(262144) << reserved;
        }
    }

    void largeSeriesReadBackWhole()
    {
        QFETCH(qsizetype, samples);
        QFETCH(bool, reserved);
        using Value = Statistics::Value;
        // Writes straight into the series without building Sample objects. beginSample() has to
        // come first, as the numbers that follow go to the sample it opened. Time and first number
        // grow with the index, while the offset alternates between 0 and 3600 seconds, so a sample
        // that is misplaced or overwritten differs from what its index demands.
        const auto fill = [samples](Statistics::Series &series) {
            for (qsizetype i = 0; i < samples; ++i) {
                series.beginSample(i * 60000, int(i % 2) * 3600);
                series.appendNumber(double(i) + 0.5, Value::Double);
                series.appendNumber(double(i % 7), Value::Int);
            }
        };
        // Every sample, at the given place of the series.
        const auto wholeAt = [samples](const Statistics::Series &series, qsizetype first) {
            for (qsizetype i = 0; i < samples; ++i) {
                if (series.msecsAt(first + i) != i * 60000
                    || series.offsetAt(first + i) != int(i % 2) * 3600
                    || series.valueCountAt(first + i) != 2
                    || !(series.numberAt(first + i, 0) == Value(double(i) + 0.5))
                    || !(series.numberAt(first + i, 1) == Value(double(i % 7), Value::Int))) {
                    qWarning() << "sample" << i << "at" << first + i << "differs";
                    return false;
                }
            }
            return true;
        };

        Statistics::Series series;
        // The first count is for samples and the second for numbers, two to a sample.
        if (reserved)
            series.reserve(samples, 2 * samples);
        fill(series);
        QCOMPARE(qsizetype(series.size()), samples);
        QVERIFY(wholeAt(series, 0));

        Statistics::Series copy = series;
        QVERIFY(copy == series);
        // Appending to itself doubles a block that may already be at the bound, so growing,
        // copying and reading from the same storage happen at once.
        copy.append(copy);
        QCOMPARE(qsizetype(copy.size()), 2 * samples);
        QVERIFY(wholeAt(copy, 0));
        QVERIFY(wholeAt(copy, samples));

        Statistics::Series moved = std::move(copy);
        // The series is used again after clear(): filled anew with the same data it must equal the
        // original, with nothing left of the doubled content.
        moved.clear();
        QVERIFY(moved.empty());
        fill(moved);
        QVERIFY(moved == series);
        // The second number was stored as a double with the kind Int and has to come back as an
        // int. For 174762 samples it is 174761 % 7 = 6.
        QCOMPARE(series.back().value(1), QVariant(int((samples - 1) % 7)));
    }

    void localOffsetsFollowTheLocalZone()
    {
        // Every 15 minutes of a leap year, daylight-saving changes included in the
        // "_berlin" run: the offset a local date-time has, and back from its wall clock.
        Model::LocalOffsets offsets;
        // A lookup of its own for the way back, so neither direction profits from what the other
        // has already found.
        Model::LocalOffsets wallOffsets;
        const qint64 start = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // Moves forward in time, which matters where the clock is set back: the same wall time
        // then comes up twice, and fromLocalWall() must return first the earlier and then the
        // later instant for one and the same argument. It can do so only by what it was asked
        // before, so the order of the calls is part of the test.
        for (qint64 msecs = start; msecs < start + 366LL * 86'400'000; msecs += 15 * 60'000) {
            const int expected = QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc();
            QCOMPARE(offsets.at(msecs), expected);
            // Wall time is passed as milliseconds counted as if the local clock showed UTC: at an
            // offset of 3600 seconds, the instant plus 3600000.
            QCOMPARE(wallOffsets.fromLocalWall(msecs + expected * 1000LL), msecs);
        }
        // Backwards too: a span found later serves an earlier instant only inside it.
        const qint64 summer = QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        const qint64 winter = QDateTime(QDate(2024, 1, 15), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // After the walk to the end of December the same object is asked for July and then for
        // January. In Berlin the answers are 7200 and 3600 seconds, so what was found for summer
        // must not be reused for winter.
        QCOMPARE(offsets.at(summer), QDateTime::fromMSecsSinceEpoch(summer).offsetFromUtc());
        QCOMPARE(offsets.at(winter), QDateTime::fromMSecsSinceEpoch(winter).offsetFromUtc());
    }

    void wireTimesAcrossZoneChanges()
    {
        // Every 20 minutes over both of 2024's daylight-saving changes in Berlin (the "_berlin"
        // run; UTC has none), and over an hour before and after each.
        std::vector<qint64> instants;
        // Berlin changes at 01:00 UTC on both days. Twelve steps of 20 minutes from 23:00 UTC of
        // the day before reach 02:40 UTC, which gives 24 instants in all, in ascending order.
        for (const QDate day : {QDate(2024, 3, 31), QDate(2024, 10, 27)}) {
            for (int step = 0; step < 12; ++step) {
                instants.push_back(QDateTime(day, QTime(23, 0), Qt::UTC)
                                           .addDays(-1)
                                           .addSecs(20 * 60 * step)
                                           .toMSecsSinceEpoch());
            }
        }
        Model::Statistics statistics;
        for (std::size_t i = 0; i < instants.size(); ++i) {
            // The value is the instant's index, so a row that was swapped or lost is recognised by
            // its value as well as its time.
            statistics.addSample(lamp, {u"v"_s}, u"T"_s, QDateTime::fromMSecsSinceEpoch(instants[i]),
                                 {int(i)});
        }
        const QJsonObject written = json(JsonAPI::Statistics::toVariant(statistics));
        // In this form a row is an array with the time first, unlike the maps with "time" and
        // "data" that Statistics::toVariant() gives.
        const QJsonArray rows = written[u"attributes"_s][u"data"_s][0][u"values"_s].toArray();
        const Model::Statistics read = JsonAPI::Statistics::fromVariant(entity(written));
        QCOMPARE(rows.size(), qsizetype(instants.size()));
        QCOMPARE(read.items.size(), size_t(1));
        QCOMPARE(read.items[0].values.size(), instants.size());
        for (std::size_t i = 0; i < instants.size(); ++i) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(instants[i]);
            // Written as Qt writes the local time; read back in order, the hour that a change
            // back repeats included, as the same instant at the same offset.
            QCOMPARE(rows[qsizetype(i)][0].toString(), local.toString(Qt::ISODate));
            const Model::Statistics::Sample &sample = read.items[0].values[i];
            QCOMPARE(sample.msecs, instants[i]);
            QCOMPARE(sample.offsetSeconds, local.offsetFromUtc());
            QCOMPARE(sample.time().time(), local.time());
            QCOMPARE(sample.value(0), QVariant(int(i)));
        }
    }

    void defaultReplyAsVariant()
    {
        const QVariant variant = Statistics::toVariant(Statistics());
        QCOMPARE(variant.typeId(), QMetaType::QVariantMap);
        const QVariantMap map = variant.toMap();
        // QMap returns its keys sorted. All three are present even for a default reply, and the
        // unset times are null values of type QDateTime, not missing entries.
        QCOMPARE(map.keys(), QStringList({u"data"_s, u"from"_s, u"to"_s}));
        QCOMPARE(map[u"from"_s].typeId(), QMetaType::QDateTime);
        QVERIFY(map[u"from"_s].toDateTime().isNull());
        QCOMPARE(map[u"to"_s].typeId(), QMetaType::QDateTime);
        QCOMPARE(map[u"data"_s], QVariant(QVariantList()));
        QCOMPARE(Statistics::fromVariant(variant), Statistics());
    }

    // Pins the names, types and nesting of the variant form. The uid is written as text in braces,
    // each row as a map of time and data, and the series without rows keeps its entry with an
    // empty list.
    void variantForm()
    {
        const QVariantMap map = Statistics::toVariant(sampleReply()).toMap();
        QCOMPARE(map[u"from"_s], QVariant(t0));
        const QVariantList data = map[u"data"_s].toList();
        QCOMPARE(data.size(), 3);
        const QVariantMap first = data[0].toMap();
        QCOMPARE(first[u"uid"_s], QVariant(u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s));
        QCOMPARE(first[u"type"_s], QVariant(u"power"_s));
        QCOMPARE(first[u"schema"_s], QVariant(powerSchema));
        const QVariantList rows = first[u"values"_s].toList();
        QCOMPARE(rows.size(), 3);
        // The second row is minute 1, so its time is t0 plus 60 seconds and its data 1 and true.
        const QVariantMap row = rows[1].toMap();
        QCOMPARE(row[u"time"_s].typeId(), QMetaType::QDateTime);
        QCOMPARE(row[u"time"_s].toDateTime(), t0.addSecs(60));
        QCOMPARE(row[u"data"_s], QVariant(QVariantList{1, true}));
        QCOMPARE(data[2].toMap()[u"values"_s], QVariant(QVariantList()));
    }

    void variantRoundTrip()
    {
        const Statistics reply = sampleReply();
        QCOMPARE(Statistics::fromVariant(Statistics::toVariant(reply)), reply);
    }

    // Reading takes each entry as a series of its own and doesn't look for a matching key as
    // mergeItem() does: two identical entries give two items. An absent "from" reads as null.
    void readingKeepsSeriesApart()
    {
        const QVariantMap series{{u"uid"_s, lamp.toString()},
                                 {u"type"_s, u"power"_s},
                                 {u"schema"_s, QStringList{u"value"_s}}};
        const Statistics reply
                = Statistics::fromVariant(QVariantMap{{u"data"_s, QVariantList{series, series}}});
        QCOMPARE(reply.items.size(), size_t(2));
        QVERIFY(reply.from.isNull());
    }

    // Braces around the uid are optional. Text that can't be parsed and a missing uid both give a
    // null uid, and the series is kept all the same.
    void readingUids_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QUuid>("uid");
        QTest::addRow("braced") << QVariant(u"{6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f}"_s) << lamp;
        QTest::addRow("plain") << QVariant(u"6f1c3c52-7a0b-4f7e-9c1d-0a1b2c3d4e5f"_s) << lamp;
        QTest::addRow("unparsable") << QVariant(u"lamp"_s) << QUuid();
        QTest::addRow("missing") << QVariant() << QUuid();
    }
    void readingUids()
    {
        QFETCH(QVariant, text);
        QFETCH(QUuid, uid);
        QVariantMap series{{u"type"_s, u"power"_s}};
        // The "missing" row leaves the key out of the map altogether instead of inserting an
        // invalid value.
        if (text.isValid())
            series.insert(u"uid"_s, text);
        const Statistics reply
                = Statistics::fromVariant(QVariantMap{{u"data"_s, QVariantList{series}}});
        QCOMPARE(reply.items.size(), size_t(1));
        QCOMPARE(reply.items[0].uid, uid);
    }

    // Reading doesn't reject a reply for bad parts but falls back piece by piece. Something other
    // than a map gives a default reply; in a map, an unreadable time becomes null and data that is
    // no list becomes a row without values, while the row and its series remain.
    void readingOddInput()
    {
        QCOMPARE(Statistics::fromVariant(QVariant(42)), Statistics());
        QCOMPARE(Statistics::fromVariant(QVariant()), Statistics());
        const QVariantMap row{{u"time"_s, u"not a time"_s}, {u"data"_s, 5}};
        const QVariantMap series{{u"values"_s, QVariantList{row}}};
        const Statistics reply = Statistics::fromVariant(QVariantMap{
                {u"from"_s, u"2024-05-01T12:00:00Z"_s}, {u"data"_s, QVariantList{series}}});
        QCOMPARE(reply.from, t0);
        QCOMPARE(reply.items.size(), size_t(1));
        QVERIFY(reply.items[0].type.isEmpty());
        QVERIFY(reply.items[0].schema.isEmpty());
        QCOMPARE(reply.items[0].values.size(), size_t(1));
        QVERIFY(reply.items[0].values[0].time().isNull());
        QCOMPARE(reply.items[0].values[0].valueCount(), 0);
    }
};

// The moc output has to be included after this, because the class with Q_OBJECT is defined in a
// source file and its meta-object code needs to see that definition.
TARVIK_TEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
