// The chart computation: the bucket grid of averaging and summing, both thinning modes, one
// series per field in the first series' order with rounded limits, the chunked plotting
// protocol, the line models it fills itself, and publication only of the newest computation.
#include "models/statistics/chartlinemodel.h"
#include "models/statistics/statisticschartshelper.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QtNumeric>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Series = StatisticsChartsHelper::Series;
using Statistics = Model::Statistics;

const QDateTime origin(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);

Series points(const QList<std::pair<double, double>> &pairs)
{
    Series series;
    for (const auto &[x, y] : pairs)
        series.append(QPointF(x, y));
    return series;
}

// Points at x 0, 1, 2… with the given values.
Series values(const QList<double> &ys)
{
    Series series;
    for (qsizetype i = 0; i < ys.size(); ++i)
        series.append(QPointF(double(i), ys[i]));
    return series;
}

// The points as "x:y", "x:-" for a bucket that holds no value.
QStringList shown(const Series &series)
{
    QStringList result;
    for (const QPointF &point : series) {
        result.append(QString::number(point.x(), 'f', 0) + u':'
                      + (std::isfinite(point.y()) ? QString::number(point.y()) : u"-"_s));
    }
    return result;
}

QList<double> xs(const Series &series)
{
    QList<double> result;
    for (const QPointF &point : series)
        result.append(point.x());
    return result;
}

// One series of `schema`, a sample a minute from `start` with the given rows.
Statistics::Item item(const QStringList &schema, const QDateTime &start,
                      const QList<QVariantList> &rows)
{
    Statistics::Item result{QUuid::createUuid(), u"Meter.qml"_s, schema, {}};
    for (qsizetype i = 0; i < rows.size(); ++i)
        result.values.emplace_back(start.addSecs(60 * i), rows[i]);
    return result;
}

QVariant variantOf(const std::vector<Statistics::Item> &items)
{
    return Statistics::toVariant(Statistics(items, origin, origin.addDays(1)));
}

} // namespace

class TestStatisticsChartsHelper : public QObject
{
    Q_OBJECT

private slots:
    void interpolate_data();
    void interpolate();
    void accumulate();
    void compress_data();
    void compress();

    void seriesPerField_data();
    void seriesPerField();
    void pointOrder();
    void limits_data();
    void limits();
    void timeWithoutSamples();
    void onePointSeries();
    void fieldsResetLimits();
    void equalSettingsStartNothing();
    void newestComputationPublishes();
    void nativeStatisticsAsTheVariant();
    void destroyedWhileComputing();
    void quickComputationsInARow();

    void chunks_data();
    void chunks();
    void plottingRuns();
    void unknownCompressionEmptiesSeries();
    void newStatisticsEndTheRun();
    void linesFilledNatively_data();
    void linesFilledNatively();
    void linesStartAfresh();

private:
    // Sets the statistics and waits for their publication.
    static void compute(StatisticsChartsHelper &helper, const QVariant &statistics);
};

void TestStatisticsChartsHelper::compute(StatisticsChartsHelper &helper, const QVariant &statistics)
{
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    helper.setStatistics(statistics);
    QTRY_COMPARE(published.size(), 1);
}

void TestStatisticsChartsHelper::interpolate_data()
{
    QTest::addColumn<Series>("input");
    QTest::addColumn<qint64>("interval");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<Series>("expected");

    const Series basic = points({{0, 1}, {30000, 3}, {150000, 5}});
    QTest::addRow("averages with an empty bucket between")
            << basic << qint64(60) << QDateTime() << QDateTime()
            << points({{0, 2}, {60000, qQNaN()}, {120000, 5}});
    QTest::addRow("last point on a bucket bound gets its own bucket")
            << points({{0, 1}, {120000, 4}}) << qint64(60) << QDateTime() << QDateTime()
            << points({{0, 1}, {60000, qQNaN()}, {120000, 4}});
    const qint64 ten = origin.toMSecsSinceEpoch();
    QTest::addRow("samples before the start are skipped, the rest averaged")
            << points({{double(ten - 30000), 7}, {double(ten - 10000), 8}, {double(ten), 4},
                       {double(ten + 130000), 6}})
            << qint64(60) << origin << origin.addSecs(180)
            << points({{double(ten), 4}, {double(ten + 60000), qQNaN()},
                       {double(ten + 120000), 6}});
    QTest::addRow("a sample a millisecond before the start is skipped")
            << points({{double(ten - 1), 9}, {double(ten + 59999), 3}}) << qint64(60) << origin
            << origin.addSecs(180) << points({{double(ten), 3}});
    QTest::addRow("samples only before the start give no points")
            << points({{double(ten - 30000), 7}, {double(ten - 10000), 8}}) << qint64(60)
            << origin << origin.addSecs(180) << Series();
    // The first bucket ends at 10:01:00.000, so 10:01:00.200 falls in the second.
    QTest::addRow("a start with milliseconds shortens the first bucket")
            << points({{double(ten + 600), 1}, {double(ten + 59999), 3},
                       {double(ten + 60200), 9}})
            << qint64(60) << origin.addMSecs(500) << QDateTime()
            << points({{double(ten + 500), 2}, {double(ten + 60000), 9}});
    QTest::addRow("an end before the grid start")
            << basic << qint64(60) << QDateTime() << QDateTime::fromMSecsSinceEpoch(-60000)
            << Series();
    QTest::addRow("the end drops later buckets")
            << basic << qint64(60) << QDateTime() << QDateTime::fromMSecsSinceEpoch(60000)
            << points({{0, 2}});
}

void TestStatisticsChartsHelper::interpolate()
{
    QFETCH(Series, input);
    QFETCH(qint64, interval);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(Series, expected);
    const Series before = input;
    QCOMPARE(shown(StatisticsChartsHelper::interpolate(input, interval, start, end)),
             shown(expected));
    QCOMPARE(input, before);
}

void TestStatisticsChartsHelper::accumulate()
{
    const Series input = points({{0, 1}, {30000, 3}, {150000, 5}});
    QCOMPARE(StatisticsChartsHelper::accumulate(input, 60, {}, {}),
             points({{0, 4}, {120000, 5}}));
    // The grid starts at `start`, before the data.
    QCOMPARE(StatisticsChartsHelper::accumulate(input, 60, QDateTime::fromMSecsSinceEpoch(-60000),
                                                {}),
             points({{0, 4}, {120000, 5}}));
    // Samples before `start` are skipped; those after it are summed.
    QCOMPARE(StatisticsChartsHelper::accumulate(input, 60, QDateTime::fromMSecsSinceEpoch(60000),
                                                {}),
             points({{120000, 5}}));
    QCOMPARE(StatisticsChartsHelper::accumulate(input, 60, QDateTime::fromMSecsSinceEpoch(160000),
                                                {}),
             Series());
}

void TestStatisticsChartsHelper::compress_data()
{
    QTest::addColumn<Series>("input");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<double>>("kept");

    using H = StatisticsChartsHelper;
    QTest::addRow("edges: a step in the middle")
            << values({1, 1, 2, 2, 2, 2}) << int(H::CompressionEdges) << QList<double>{0, 1, 2, 5};
    QTest::addRow("edges: a step at the last point")
            << values({1, 1, 1, 2}) << int(H::CompressionEdges) << QList<double>{0, 3};
    QTest::addRow("edges: a step after the first point")
            << values({1, 2, 2, 3}) << int(H::CompressionEdges) << QList<double>{0, 1, 3};
    QTest::addRow("edges: one point") << values({4}) << int(H::CompressionEdges)
                                      << QList<double>{0};
    QTest::addRow("unique values") << values({1, 1, 2, 2, 1}) << int(H::CompressionUniqueValues)
                                   << QList<double>{0, 2, 4};
    // Steps of 0.9e-6 drift: each is within the tolerance of its neighbour.
    const Series drift = values({1, 1 + 0.9e-6, 1 + 1.8e-6, 1 + 2.7e-6});
    QTest::addRow("unique values: drift beyond the tolerance from the last kept")
            << drift << int(H::CompressionUniqueValues) << QList<double>{0, 2};
    QTest::addRow("edges: drift keeps only the ends")
            << drift << int(H::CompressionEdges) << QList<double>{0, 3};
    QTest::addRow("unique values: exactly the tolerance is equal")
            << points({{0, 0}, {1, 1e-6}, {2, 2.5e-6}})
            << int(H::CompressionUniqueValues) << QList<double>{0, 2};
    QTest::addRow("none") << values({1, 1, 1}) << int(H::CompressionNone)
                          << QList<double>{0, 1, 2};
    QTest::addRow("an unknown mode") << values({1, 2, 3}) << 3 << QList<double>();
    QTest::addRow("empty") << Series() << int(H::CompressionEdges) << QList<double>();
}

void TestStatisticsChartsHelper::compress()
{
    QFETCH(Series, input);
    QFETCH(int, mode);
    QFETCH(QList<double>, kept);
    QCOMPARE(xs(StatisticsChartsHelper::compress(input, mode)), kept);
}

void TestStatisticsChartsHelper::seriesPerField_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("sizes");

    QTest::addRow("every field, in the first series' order")
            << QStringList() << QStringList{u"a"_s, u"b"_s} << QList<int>{2, 2};
    // The second series lists "b" first: it holds no "b" at the first series' position.
    QTest::addRow("a field by name") << QStringList{u"b"_s} << QStringList{u"b"_s}
                                     << QList<int>{2};
    QTest::addRow("filter order is not series order")
            << QStringList{u"b"_s, u"a"_s} << QStringList{u"a"_s, u"b"_s} << QList<int>{2, 2};
    QTest::addRow("no field matches") << QStringList{u"z"_s} << QStringList() << QList<int>();
}

void TestStatisticsChartsHelper::seriesPerField()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, sizes);

    StatisticsChartsHelper helper;
    helper.setFields(fields);
    compute(helper, variantOf({item({u"a"_s, u"b"_s}, origin, {{1, 2}, {3, 4}}),
                               item({u"b"_s}, origin.addSecs(30), {{5}, {6}, {7}})}));
    QCOMPARE(helper.count(), names.size());
    const QList<Series> series = helper.series();
    for (qsizetype i = 0; i < sizes.size(); ++i)
        QCOMPARE(series[i].size(), sizes[i]);
    QSignalSpy plots(&helper, &StatisticsChartsHelper::plot);
    helper.startPlotting();
    if (names.isEmpty()) {
        QVERIFY(helper.ready());
        QCOMPARE(helper.globalMinimum(), std::numeric_limits<double>::max());
        QCOMPARE(helper.globalMaximum(), -std::numeric_limits<double>::max());
        return;
    }
    QTRY_VERIFY(helper.ready());
    QStringList plotted;
    for (const QList<QVariant> &signal : std::as_const(plots)) {
        if (!plotted.contains(signal.at(2).toString()))
            plotted.append(signal.at(2).toString());
    }
    QCOMPARE(plotted, names);
}

void TestStatisticsChartsHelper::pointOrder()
{
    StatisticsChartsHelper helper;
    // Two series whose samples interleave: one series of points sorted by time.
    compute(helper, variantOf({item({u"p"_s}, origin, {{1}, {2}}),
                               item({u"p"_s}, origin.addSecs(30), {{3}, {4}})}));
    const Series merged = helper.series().first();
    QCOMPARE(merged.size(), 4);
    QList<double> ys;
    for (const QPointF &point : merged)
        ys.append(point.y());
    QCOMPARE(ys, (QList<double>{1, 3, 2, 4}));
    QVERIFY(std::is_sorted(merged.begin(), merged.end(),
                           [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); }));

    // One series keeps its stored order, and a sample short of a value gives 0.
    Statistics::Item single{QUuid::createUuid(), u"Meter.qml"_s, {u"p"_s, u"q"_s}, {}};
    single.values.emplace_back(origin.addSecs(120), QVariantList{5, 6});
    single.values.emplace_back(origin, QVariantList{7});
    compute(helper, variantOf({single}));
    const Series q = helper.series().at(1);
    QCOMPARE(q, points({{double(origin.addSecs(120).toMSecsSinceEpoch()), 6},
                        {double(origin.toMSecsSinceEpoch()), 0}}));
}

void TestStatisticsChartsHelper::limits_data()
{
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("average");
    QTest::addColumn<double>("maximum");

    QTest::addRow("halves round away from zero")
            << QList<QVariantList>{{1.25}, {1.35}} << 1 << 1.3 << 1.3 << 1.4;
    QTest::addRow("negative halves round away from zero")
            << QList<QVariantList>{{-1.25}, {-1.35}} << 1 << -1.4 << -1.3 << 0.0;
    QTest::addRow("negative decimals round to tens")
            << QList<QVariantList>{{14}, {25}, {36}} << -1 << 10.0 << 30.0 << 40.0;
    QTest::addRow("all negative: the maximum is 0")
            << QList<QVariantList>{{-5}, {-3}} << 0 << -5.0 << -4.0 << 0.0;
}

void TestStatisticsChartsHelper::limits()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(int, decimals);
    QFETCH(double, minimum);
    QFETCH(double, average);
    QFETCH(double, maximum);

    StatisticsChartsHelper helper;
    helper.setDecimals(decimals);
    QSignalSpy limits(&helper, &StatisticsChartsHelper::limitsChanged);
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    // A second series with 0 shows the global limits are over all series.
    helper.setStatistics(variantOf({item({u"p"_s, u"zero"_s}, origin, rows)}));
    QTRY_COMPARE(published.size(), 1);
    QCOMPARE(limits.size(), 1);
    QCOMPARE(helper.minimum(), (QList<double>{minimum, 0}));
    QCOMPARE(helper.average(), (QList<double>{average, 0}));
    QCOMPARE(helper.maximum(), (QList<double>{maximum, 0}));
    QCOMPARE(helper.globalMinimum(), std::min(minimum, 0.0));
    QCOMPARE(helper.globalMaximum(), maximum);
}

// Minutes without a sample (no server) are buckets without a value: in place on the grid,
// handed to the lines as no number, and left out of the minimum, average and maximum. The
// sums keep giving no point for them.
void TestStatisticsChartsHelper::timeWithoutSamples()
{
    StatisticsChartsHelper helper;
    ChartLineModel line;
    helper.setLines({&line});
    helper.setChartStart(origin);
    helper.setChartEnd(origin.addSecs(3600));
    Statistics::Item samples{QUuid::createUuid(), u"Meter.qml"_s, {u"p"_s}, {}};
    samples.values.emplace_back(origin, QVariantList{10});
    // The only sample of its minute, at its last millisecond; the next four minutes have none.
    samples.values.emplace_back(origin.addMSecs(2 * 60000 - 1), QVariantList{20});
    samples.values.emplace_back(origin.addSecs(6 * 60), QVariantList{30});
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    helper.setInterpolation(60);
    helper.setStatistics(variantOf({samples}));
    QTRY_COMPARE(published.size(), 1);
    const qint64 at = origin.toMSecsSinceEpoch();
    QCOMPARE(shown(helper.series().first()),
             shown(points({{double(at), 10}, {double(at + 60000), 20},
                           {double(at + 120000), qQNaN()}, {double(at + 180000), qQNaN()},
                           {double(at + 240000), qQNaN()}, {double(at + 300000), qQNaN()},
                           {double(at + 360000), 30}})));
    QCOMPARE(helper.minimum(), QList<double>{10});
    QCOMPARE(helper.average(), QList<double>{20});
    QCOMPARE(helper.maximum(), QList<double>{30});
    QCOMPARE(helper.dataEnd(), QList<QDateTime>{origin.addSecs(6 * 60)});
    helper.startPlotting();
    QTRY_VERIFY(helper.ready());
    QCOMPARE(line.values().size(), 7);
    QVERIFY2(std::isnan(line.values().at(3)), qPrintable(QString::number(line.values().at(3))));

    // Summed, the empty minutes give no points.
    helper.setInterpolation(0);
    helper.setAccumulation(60);
    QTRY_COMPARE(published.size(), 2);
    QCOMPARE(xs(helper.series().first()),
             (QList<double>{double(at), double(at + 60000), double(at + 360000)}));
}

void TestStatisticsChartsHelper::onePointSeries()
{
    StatisticsChartsHelper helper;
    helper.setChartStart(origin.addDays(-1));
    helper.setChartEnd(origin.addDays(1));
    compute(helper, variantOf({item({u"p"_s}, origin, {{-2.5}})}));
    QCOMPARE(helper.dataStart(), QList<QDateTime>{origin.addDays(-1)});
    QCOMPARE(helper.dataEnd(), QList<QDateTime>{origin.addDays(1)});
    QCOMPARE(helper.minimum(), QList<double>{-3});
    QCOMPARE(helper.maximum(), QList<double>{0});

    compute(helper, variantOf({item({u"p"_s}, origin, {{1}, {2}, {3}})}));
    QCOMPARE(helper.dataStart(), QList<QDateTime>{origin});
    QCOMPARE(helper.dataEnd(), QList<QDateTime>{origin.addSecs(120)});

    // No statistics at all: no series and limits of 0.
    compute(helper, QVariant());
    QCOMPARE(helper.count(), 0);
    QCOMPARE(helper.globalMinimum(), 0.0);
    QCOMPARE(helper.globalMaximum(), 0.0);
}

void TestStatisticsChartsHelper::fieldsResetLimits()
{
    StatisticsChartsHelper helper;
    QStringList order;
    connect(&helper, &StatisticsChartsHelper::limitsChanged, this,
            [&order] { order.append(u"limits"_s); });
    connect(&helper, &StatisticsChartsHelper::fieldsChanged, this,
            [&order] { order.append(u"fields"_s); });
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    helper.setFields({u"power_0"_s, u"power_1"_s, u"power_2"_s});
    QCOMPARE(order, (QStringList{u"limits"_s, u"fields"_s}));
    QCOMPARE(helper.minimum(), (QList<double>{0, 0, 0}));
    QCOMPARE(helper.average(), (QList<double>{0, 0, 0}));
    QCOMPARE(helper.maximum(), (QList<double>{0, 0, 0}));
    helper.setFields({u"power_0"_s, u"power_1"_s, u"power_2"_s});
    QCOMPARE(order.size(), 2);
    // The fields alone start no computation.
    QTest::qWait(20);
    QCOMPARE(published.size(), 0);
}

void TestStatisticsChartsHelper::equalSettingsStartNothing()
{
    StatisticsChartsHelper helper;
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    QSignalSpy interpolation(&helper, &StatisticsChartsHelper::interpolationChanged);
    QSignalSpy compression(&helper, &StatisticsChartsHelper::compressionChanged);
    helper.setInterpolation(0);
    helper.setAccumulation(0);
    helper.setCompression(StatisticsChartsHelper::CompressionNone);
    QTest::qWait(20);
    QCOMPARE(published.size(), 0);
    QCOMPARE(interpolation.size(), 0);
    helper.setInterpolation(60);
    QCOMPARE(interpolation.size(), 1);
    QTRY_COMPARE(published.size(), 1);
    helper.setCompression(StatisticsChartsHelper::CompressionEdges);
    QCOMPARE(compression.size(), 1);
    QTRY_COMPARE(published.size(), 2);
}

void TestStatisticsChartsHelper::newestComputationPublishes()
{
    StatisticsChartsHelper helper;
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    QList<QVariantList> many;
    for (int i = 0; i < 20000; ++i)
        many.append(QVariantList{i});
    helper.setStatistics(variantOf({item({u"old"_s}, origin, many)}));
    helper.setStatistics(variantOf({item({u"new"_s}, origin, {{1}})}));
    QTRY_COMPARE(published.size(), 1);
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    QCOMPARE(published.size(), 1);
    QCOMPARE(helper.count(), 1);
    QCOMPARE(helper.series().first().size(), 1);
    QSignalSpy plots(&helper, &StatisticsChartsHelper::plot);
    helper.startPlotting();
    QCOMPARE(plots.first().at(2).toString(), u"new"_s);
}

// The native form, which the meter chart takes, gives what its variant form gives, and a newer
// one of either form supersedes a running computation of the other.
void TestStatisticsChartsHelper::nativeStatisticsAsTheVariant()
{
    const Statistics statistics({item({u"a"_s, u"b"_s}, origin, {{1, 2}, {3.5, 4}}),
                                 item({u"a"_s}, origin.addSecs(30), {{-2}})},
                                origin, origin.addDays(1));
    StatisticsChartsHelper fromVariant;
    compute(fromVariant, Statistics::toVariant(statistics));
    StatisticsChartsHelper fromNative;
    QSignalSpy published(&fromNative, &StatisticsChartsHelper::statisticsChanged);
    QList<QVariantList> many;
    for (int i = 0; i < 20000; ++i)
        many.append(QVariantList{i});
    fromNative.setStatistics(variantOf({item({u"old"_s}, origin, many)}));
    fromNative.setRawStatistics(statistics);
    QTRY_COMPARE(published.size(), 1);
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    QCOMPARE(published.size(), 1);
    QCOMPARE(fromNative.count(), 2);
    QCOMPARE(fromNative.series(), fromVariant.series());
    QCOMPARE(fromNative.series().first(),
             points({{double(origin.toMSecsSinceEpoch()), 1},
                     {double(origin.toMSecsSinceEpoch() + 30000), -2},
                     {double(origin.toMSecsSinceEpoch() + 60000), 3.5}}));
    QCOMPARE(fromNative.minimum(), fromVariant.minimum());
    QCOMPARE(fromNative.maximum(), fromVariant.maximum());
    QCOMPARE(fromNative.statistics(), Statistics::toVariant(statistics));
}

void TestStatisticsChartsHelper::destroyedWhileComputing()
{
    QList<QVariantList> many;
    for (int i = 0; i < 50000; ++i)
        many.append(QVariantList{i});
    const QVariant statistics = variantOf({item({u"p"_s}, origin, many)});
    auto helper = std::make_unique<StatisticsChartsHelper>();
    helper->setInterpolation(60);
    helper->setStatistics(statistics);
    // Waits for the computation; its posted results go with the object.
    helper.reset();
    QTest::qWait(50);
}

// Computations that end about as soon as they start, one after the other, as a page of small
// charts asks for them: each must run exactly once. A completion handler attached to a
// computation already finished could run twice and crash a pool thread; the loop makes that
// moment likely.
void TestStatisticsChartsHelper::quickComputationsInARow()
{
    StatisticsChartsHelper helper;
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    helper.setStatistics(variantOf({item({u"p"_s}, origin, {{1}})}));
    for (int i = 0; i < 200000; ++i)
        helper.calculatePoints();
    QThreadPool::globalInstance()->waitForDone();
    // Only the newest publishes, once the posted results are delivered.
    QTRY_VERIFY(published.size() >= 1);
    QTest::qWait(50);
    QCOMPARE(helper.count(), 1);
    QCOMPARE(helper.series().first(), points({{double(origin.toMSecsSinceEpoch()), 1}}));
}

void TestStatisticsChartsHelper::chunks_data()
{
    QTest::addColumn<uint>("chunkSize");
    QTest::addColumn<QList<QVariantList>>("rows"); // per row: a, then b when given
    // Per step: the (points, index) pairs its plots carry.
    QTest::addColumn<QList<QList<std::pair<int, int>>>>("steps");

    // "a" has 2 points; "b" 4, two of them from a second series that has no "a".
    QTest::addRow("chunk 3 over 2 and 4 points")
            << 3u << QList<QVariantList>{{1, 2}, {3, 4}}
            << QList<QList<std::pair<int, int>>>{{{2, 0}, {1, 1}}, {{3, 1}}};
    QTest::addRow("chunk 0 plots one point at a time")
            << 0u << QList<QVariantList>{{1, 2}, {3, 4}}
            << QList<QList<std::pair<int, int>>>{
                       {{1, 0}}, {{1, 0}}, {{1, 1}}, {{1, 1}}, {{1, 1}}, {{1, 1}}};
    QTest::addRow("chunk 6 takes everything in one step")
            << 6u << QList<QVariantList>{{1, 2}, {3, 4}}
            << QList<QList<std::pair<int, int>>>{{{2, 0}, {4, 1}}};
}

void TestStatisticsChartsHelper::chunks()
{
    QFETCH(uint, chunkSize);
    QFETCH(QList<QVariantList>, rows);
    using Steps = QList<QList<std::pair<int, int>>>;
    QFETCH(Steps, steps);

    StatisticsChartsHelper helper;
    helper.setChunkSize(chunkSize);
    compute(helper, variantOf({item({u"a"_s, u"b"_s}, origin, rows),
                               item({u"c"_s, u"b"_s}, origin.addSecs(30), rows)}));
    QSignalSpy plots(&helper, &StatisticsChartsHelper::plot);
    QSignalSpy finished(&helper, &StatisticsChartsHelper::plotFinished);
    QSignalSpy ready(&helper, &StatisticsChartsHelper::readyChanged);
    for (qsizetype s = 0; s < steps.size(); ++s) {
        if (s == 0) {
            helper.startPlotting();
            QVERIFY(ready.size() >= 1);
        } else {
            QCOMPARE(finished.size(), 0);
            QVERIFY(!helper.ready());
            helper.continuePlotting();
            // Queued: nothing happens before the event loop runs.
            QCOMPARE(plots.size(), 0);
            QTRY_VERIFY(!plots.isEmpty());
        }
        QList<std::pair<int, int>> got;
        for (const QList<QVariant> &signal : std::as_const(plots))
            got.append({int(signal.at(0).toList().size()), signal.at(1).toInt()});
        QCOMPARE(got, steps[s]);
        plots.clear();
    }
    QCOMPARE(finished.size(), 1);
    QVERIFY(helper.ready());
    QCOMPARE(ready.size(), 2);
    // Steps queued after the end do nothing.
    helper.continuePlotting();
    QTest::qWait(20);
    QCOMPARE(plots.size(), 0);
    QCOMPARE(finished.size(), 1);
}

void TestStatisticsChartsHelper::plottingRuns()
{
    StatisticsChartsHelper helper;
    QSignalSpy plots(&helper, &StatisticsChartsHelper::plot);
    QSignalSpy ready(&helper, &StatisticsChartsHelper::readyChanged);
    QSignalSpy finished(&helper, &StatisticsChartsHelper::plotFinished);
    // Nothing published: nothing at all.
    helper.startPlotting();
    QCOMPARE(ready.size(), 0);
    QCOMPARE(plots.size(), 0);

    // Only the first series, which has no samples, holds "b" at its place: "b" is an empty
    // series between "a" and "c".
    helper.setChunkSize(2);
    compute(helper, variantOf({item({u"a"_s, u"b"_s, u"c"_s}, origin, {}),
                               item({u"a"_s, u"x"_s, u"c"_s}, origin, {{1, 2, 3}, {4, 5, 6}})}));
    QCOMPARE(helper.count(), 3);
    helper.startPlotting();
    QCOMPARE(plots.size(), 1);
    QCOMPARE(plots.first().at(0).toList().size(), 2);
    // Starting again during a run changes nothing.
    helper.startPlotting();
    QCOMPARE(plots.size(), 1);
    QCOMPARE(ready.size(), 1);
    helper.continuePlotting();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(plots.size(), 3);
    QCOMPARE(plots.at(1).at(0).toList().size(), 0);
    QCOMPARE(plots.at(1).at(1).toInt(), 1);
    QCOMPARE(plots.at(1).at(2).toString(), u"b"_s);
    QCOMPARE(plots.at(2).at(1).toInt(), 2);
    const QPointF first = plots.at(2).at(0).toList().first().toPointF();
    QCOMPARE(first, QPointF(double(origin.toMSecsSinceEpoch()), 3));
    QVERIFY(helper.ready());

    // Stopped in the middle, a new run starts from the first series.
    helper.startPlotting();
    helper.stopPlotting();
    QCOMPARE(finished.size(), 2);
    plots.clear();
    helper.startPlotting();
    QCOMPARE(plots.first().at(1).toInt(), 0);
}

void TestStatisticsChartsHelper::unknownCompressionEmptiesSeries()
{
    StatisticsChartsHelper helper;
    helper.setChartStart(origin.addDays(-1));
    helper.setChartEnd(origin.addDays(1));
    compute(helper, variantOf({item({u"a"_s}, origin, {{4}, {5}, {6}})}));
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    helper.setCompression(3);
    QTRY_COMPARE(published.size(), 1);
    QCOMPARE(helper.count(), 1);
    QVERIFY(helper.series().first().isEmpty());
    QCOMPARE(helper.maximum(), QList<double>{0});
    QCOMPARE(helper.dataStart(), QList<QDateTime>{origin.addDays(-1)});
    // Hourly sums: the three minutes make one bucket.
    helper.setCompression(StatisticsChartsHelper::CompressionNone);
    helper.setAccumulation(3600);
    // Two computations started at once: only the later one publishes.
    QTRY_COMPARE(published.size(), 2);
    QCOMPARE(helper.series().first(), points({{double(origin.addDays(-1).toMSecsSinceEpoch()
                                                       + 86400000LL),
                                               15}}));
}

void TestStatisticsChartsHelper::newStatisticsEndTheRun()
{
    StatisticsChartsHelper helper;
    helper.setChunkSize(1);
    compute(helper, variantOf({item({u"a"_s}, origin, {{1}, {2}, {3}})}));
    QSignalSpy finished(&helper, &StatisticsChartsHelper::plotFinished);
    QSignalSpy published(&helper, &StatisticsChartsHelper::statisticsChanged);
    helper.startPlotting();
    QVERIFY(!helper.ready());
    helper.setStatistics(variantOf({item({u"a"_s}, origin, {{5}})}));
    QCOMPARE(finished.size(), 1);
    QVERIFY(helper.ready());
    QCOMPARE(published.size(), 0);
    QTRY_COMPARE(published.size(), 1);
}

void TestStatisticsChartsHelper::linesFilledNatively_data()
{
    QTest::addColumn<uint>("chunkSize");
    QTest::addColumn<bool>("spied"); // a `plot` handler that never asks for the next chunk

    QTest::addRow("chunk 3, several steps") << 3u << false;
    QTest::addRow("chunk 0, a point a step") << 0u << false;
    QTest::addRow("chunk 6, one step") << 6u << false;
    QTest::addRow("chunk 3, plot handled too") << 3u << true;
}

// Each line gets its series' values in order, chunk by chunk in single insertions, and the
// run moves on and ends by itself.
void TestStatisticsChartsHelper::linesFilledNatively()
{
    QFETCH(uint, chunkSize);
    QFETCH(bool, spied);

    StatisticsChartsHelper helper;
    helper.setChunkSize(chunkSize);
    // "a" 1, 3; "b" 2, 4 and, from the second series, 2, 4 half a minute later.
    compute(helper, variantOf({item({u"a"_s, u"b"_s}, origin, {{1, 2}, {3, 4}}),
                               item({u"c"_s, u"b"_s}, origin.addSecs(30), {{1, 2}, {3, 4}})}));
    ChartLineModel a;
    ChartLineModel b;
    QAbstractItemModelTester testerA(&a, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester testerB(&b, QAbstractItemModelTester::FailureReportingMode::QtTest);
    helper.setLines({&a, &b});
    QCOMPARE(helper.lines(), (QList<QObject *>{&a, &b}));
    std::unique_ptr<QSignalSpy> plots;
    if (spied)
        plots = std::make_unique<QSignalSpy>(&helper, &StatisticsChartsHelper::plot);
    QSignalSpy finished(&helper, &StatisticsChartsHelper::plotFinished);
    QSignalSpy inserted(&b, &QAbstractItemModel::rowsInserted);
    helper.startPlotting();
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(helper.ready());
    QCOMPARE(a.values(), (QList<double>{1, 3}));
    QCOMPARE(b.values(), (QList<double>{2, 2, 4, 4}));
    QCOMPARE(b.rowCount(), 4);
    QCOMPARE(b.roleNames().value(ChartLineModel::ValueRole), QByteArray("value"));
    QCOMPARE(b.data(b.index(2), ChartLineModel::ValueRole).toDouble(), 4.0);
    QVERIFY(!b.data(b.index(2), Qt::DisplayRole).isValid());
    // One insertion per chunk that reaches the line.
    const int size = int(std::max(chunkSize, 1u));
    int expected = 0;
    for (int point = 2; point < 6; point = (point / size + 1) * size)
        ++expected;
    QCOMPARE(inserted.size(), expected);
    if (spied) {
        int spiedPoints = 0;
        for (const QList<QVariant> &signal : std::as_const(*plots))
            spiedPoints += int(signal.at(0).toList().size());
        QCOMPARE(spiedPoints, 6);
    }
    // Steps asked for after the end do nothing.
    helper.continuePlotting();
    QTest::qWait(20);
    QCOMPARE(b.rowCount(), 4);
    QCOMPARE(finished.size(), 1);
}

// A run clears its lines first, also those past the last series; objects that are no line
// are left out; a result without series leaves the lines empty.
void TestStatisticsChartsHelper::linesStartAfresh()
{
    StatisticsChartsHelper helper;
    helper.setChunkSize(1);
    ChartLineModel line;
    ChartLineModel spare;
    QObject other;
    QAbstractItemModelTester tester(&line, QAbstractItemModelTester::FailureReportingMode::QtTest);
    line.setValues({9, 9, 9, 9});
    QCOMPARE(line.rowCount(), 4);
    spare.setValues({7});
    helper.setLines({&line, &other, &spare});
    QCOMPARE(helper.lines(), (QList<QObject *>{&line, nullptr, &spare}));
    compute(helper, variantOf({item({u"a"_s, u"b"_s}, origin, {{1, 2}, {3, 4}})}));
    QSignalSpy finished(&helper, &StatisticsChartsHelper::plotFinished);
    helper.startPlotting();
    // The first step has put the first point in place of the old values.
    QCOMPARE(line.values(), QList<double>{1});
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(line.values(), (QList<double>{1, 3}));
    QCOMPARE(spare.rowCount(), 0);

    // A new result ends the run; a restart in the middle starts the line again.
    compute(helper, variantOf({item({u"a"_s}, origin, {{5}, {6}, {7}})}));
    helper.startPlotting();
    helper.stopPlotting();
    helper.startPlotting();
    QTRY_COMPARE(finished.size(), 3);
    QCOMPARE(line.values(), (QList<double>{5, 6, 7}));

    // Nothing measured: the lines go empty, and no run starts.
    compute(helper, variantOf({}));
    QCOMPARE(helper.count(), 0);
    helper.startPlotting();
    QVERIFY(helper.ready());
    QCOMPARE(line.rowCount(), 0);
    QCOMPARE(finished.size(), 3);
    // A line that goes away is left out.
    {
        ChartLineModel gone;
        helper.setLines({&gone});
    }
    QCOMPARE(helper.lines(), QList<QObject *>{nullptr});
    compute(helper, variantOf({item({u"a"_s}, origin, {{1}})}));
    helper.startPlotting();
    QTRY_COMPARE(finished.size(), 4);
}

QTEST_MAIN(TestStatisticsChartsHelper)
#include "tst_statisticschartshelper.moc"
