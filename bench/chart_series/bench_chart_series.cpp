// The chart computation on a device-year: 525,600 minute samples of three fields, averaged
// into hours and thinned at the edges, as the statistics screens compute a year. Beside it,
// in the same run, a plain pass that reads the same samples into one point vector per
// field: the least any chart of them costs. The goal: the computation takes at most 3 times
// as long. Also printed: the GUI thread's time for one 4096-point `plot` step (the meter
// chart's chunk size) and the machine's core count.
//
// Run: bench_chart_series [repetitions]. Each figure is the median of the repetitions.
#include "models/statistics/statisticschartshelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "../common/benchtiming.h"

namespace {

using BenchTiming::medianMs;

constexpr qint64 minutesPerYear = 525600;
const QStringList fields{QStringLiteral("power_0"), QStringLiteral("power_1"),
                         QStringLiteral("power_2")};

std::shared_ptr<const Model::Statistics> deviceYear()
{
    Model::Statistics::Item item{QUuid::createUuid(), QStringLiteral("ElectricMeter.qml"),
                                 fields, {}};
    item.values.reserve(minutesPerYear, minutesPerYear * fields.size());
    const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (qint64 minute = 0; minute < minutesPerYear; ++minute) {
        item.values.beginSample(start + minute * 60000, 0);
        // Steps every quarter of an hour, so thinning keeps some points and drops others.
        const double level = double((minute / 15) % 40);
        for (qsizetype field = 0; field < fields.size(); ++field)
            item.values.appendNumber(level * double(field + 1), Model::Statistics::Value::Double);
    }
    return std::make_shared<const Model::Statistics>(std::vector{std::move(item)});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const std::shared_ptr<const Model::Statistics> year = deviceYear();
    const Model::Statistics::Series &samples = year->items.front().values;

    std::size_t sink = 0;
    const double plain = medianMs(repetitions, [&] {
        QList<StatisticsChartsHelper::Series> series;
        for (qsizetype field = 0; field < fields.size(); ++field) {
            StatisticsChartsHelper::Series points;
            points.reserve(qsizetype(samples.size()));
            for (qsizetype s = 0; s < qsizetype(samples.size()); ++s)
                points.append(QPointF(double(samples.msecsAt(s)),
                                      samples.numberAt(s, field).number));
            series.append(std::move(points));
        }
        sink += std::size_t(series.last().size());
    });

    StatisticsChartsHelper::Inputs inputs;
    inputs.statistics = year;
    inputs.interpolation = 3600;
    inputs.compression = StatisticsChartsHelper::CompressionEdges;
    inputs.decimals = 2;
    StatisticsChartsHelper::Results results;
    const double computed = medianMs(repetitions, [&] {
        results = StatisticsChartsHelper::computeSeries(inputs);
        sink += std::size_t(results.series.size());
    });

    // One plotting step of 4096 points in the GUI thread, as QML drives it.
    StatisticsChartsHelper helper;
    helper.setChunkSize(4096);
    bool published = false;
    QObject::connect(&helper, &StatisticsChartsHelper::statisticsChanged, &helper,
                     [&published] { published = true; });
    helper.setStatistics(Model::Statistics::toVariant(*year));
    while (!published)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    std::size_t plotted = 0;
    QObject::connect(&helper, &StatisticsChartsHelper::plot, &helper,
                     [&plotted](const QVariantList &points) { plotted += points.size(); });
    const double step = medianMs(repetitions * 10, [&] {
        helper.startPlotting();
        helper.stopPlotting();
    });

    std::printf("cores: %d\n", QThread::idealThreadCount());
    std::printf("device-year, %lld minute samples x %lld fields\n", minutesPerYear,
                qint64(fields.size()));
    std::printf("plain pass into point vectors:            %8.1f ms\n", plain);
    std::printf("computation (interpolation 3600, edges):  %8.1f ms  (%lld, %lld, %lld points)\n",
                computed, qint64(results.series.value(0).size()),
                qint64(results.series.value(1).size()), qint64(results.series.value(2).size()));
    std::printf("ratio: %.2f (goal: at most 3)\n", computed / plain);
    std::printf("one 4096-point plot step in the GUI thread: %.3f ms\n", step);
    std::fprintf(stderr, "(%zu %zu)\n", sink, plotted);
    return computed / plain <= 3.0 ? 0 : 1;
}
