#include "models/statistics/statisticschartshelper.h"

#include <QDebug>
#include <QMetaMethod>
#include <QSet>
#include <QThreadPool>
#include <QtNumeric>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

constexpr double compressionTolerance = 1e-6;

// Milliseconds since the epoch of a point's time, truncated toward zero.
qint64 pointMsecs(const QPointF &point)
{
    return qint64(point.x());
}

// The multiple of `length` at or below `time`, also for times before the epoch.
qint64 floorTo(qint64 time, qint64 length)
{
    const qint64 rest = time % length;
    return rest < 0 ? time - rest - length : time - rest;
}

// The bucket walk shared by averaging and summing. `close` gets each bucket's start in ms,
// its sum and its count, also for empty buckets; the final bucket closes only when it holds
// points. Points before the current bucket (before the grid's start) are skipped: a query
// window that begins earlier than the chart must not hold the walk before its first bucket.
template<typename Close>
void walkBuckets(const StatisticsChartsHelper::Series &series, qint64 interval,
                 const QDateTime &start, const QDateTime &end, Close close)
{
    const qint64 length = interval * 1000;
    const qint64 first = pointMsecs(series.first());
    const qint64 last = pointMsecs(series.last());
    qint64 bucketStart = start.isValid() ? start.toMSecsSinceEpoch() : floorTo(first, length);
    // The first bucket ends on a whole second: a millisecond part of `start` shortens it.
    qint64 bucketEnd = (bucketStart / 1000 + interval) * 1000;
    const qint64 limit = end.isValid() ? end.toMSecsSinceEpoch() : floorTo(last, length) + length;

    double sum = 0;
    qint64 count = 0;
    qsizetype index = 0;
    const qsizetype size = series.size();
    while (index < size) {
        if (bucketStart >= limit)
            break;
        const QPointF &point = series[index];
        const qint64 time = pointMsecs(point);
        if (time < bucketStart) {
            ++index;
            continue;
        }
        if (time < bucketEnd) {
            sum += point.y();
            ++count;
            ++index;
            continue;
        }
        close(bucketStart, sum, count);
        bucketStart = bucketEnd;
        bucketEnd += length;
        sum = 0;
        count = 0;
    }
    if (count >= 1)
        close(bucketStart, sum, count);
}

double roundHalfAway(double value, double scale)
{
    return std::round(value * scale) / scale;
}

} // namespace

StatisticsChartsHelper::StatisticsChartsHelper(QObject *parent)
    : QObject(parent)
    , m_statistics(std::make_shared<const Model::Statistics>())
    , m_results(std::make_shared<const Results>())
{ }

StatisticsChartsHelper::~StatisticsChartsHelper()
{
    // A task reads nothing of this object but posts its results to it: once the tasks are
    // done, the posted calls go with the object.
    for (QFuture<void> &computation : m_computations)
        computation.waitForFinished();
}

QVariant StatisticsChartsHelper::statistics() const
{
    return Model::Statistics::toVariant(*m_statistics);
}

void StatisticsChartsHelper::setStatistics(const QVariant &statistics)
{
    m_statistics = std::make_shared<const Model::Statistics>(
            Model::Statistics::fromVariant(statistics));
    calculatePoints();
}

void StatisticsChartsHelper::setRawStatistics(const Model::Statistics &statistics)
{
    m_statistics = std::make_shared<const Model::Statistics>(statistics);
    calculatePoints();
}

QList<QObject *> StatisticsChartsHelper::lines() const
{
    QList<QObject *> lines;
    lines.reserve(m_lines.size());
    for (const QPointer<ChartLineModel> &line : m_lines)
        lines.append(line.data());
    return lines;
}

void StatisticsChartsHelper::setLines(const QList<QObject *> &lines)
{
    QList<QPointer<ChartLineModel>> models;
    models.reserve(lines.size());
    for (QObject *line : lines)
        models.append(qobject_cast<ChartLineModel *>(line));
    if (models == m_lines)
        return;
    m_lines = models;
    emit linesChanged();
}

void StatisticsChartsHelper::setInterpolation(uint seconds)
{
    if (seconds == m_interpolation)
        return;
    m_interpolation = seconds;
    calculatePoints();
    emit interpolationChanged();
}

void StatisticsChartsHelper::setAccumulation(uint seconds)
{
    if (seconds == m_accumulation)
        return;
    m_accumulation = seconds;
    calculatePoints();
    emit accumulationChanged();
}

void StatisticsChartsHelper::setCompression(int compression)
{
    if (compression == m_compression)
        return;
    m_compression = compression;
    calculatePoints();
    emit compressionChanged();
}

void StatisticsChartsHelper::setChunkSize(uint chunkSize)
{
    if (chunkSize == m_chunkSize)
        return;
    m_chunkSize = chunkSize;
    emit chunkSizeChanged();
}

void StatisticsChartsHelper::setFields(const QStringList &fields)
{
    if (fields == m_fields)
        return;
    m_fields = fields;
    m_minimum = QList<double>(fields.size(), 0.0);
    m_average = m_minimum;
    m_maximum = m_minimum;
    emit limitsChanged();
    emit fieldsChanged();
}

void StatisticsChartsHelper::setDecimals(int decimals)
{
    if (decimals == m_decimals)
        return;
    m_decimals = decimals;
    emit decimalsChanged();
}

void StatisticsChartsHelper::setChartStart(const QDateTime &start)
{
    if (start == m_chartStart)
        return;
    m_chartStart = start;
    emit chartStartChanged();
}

void StatisticsChartsHelper::setChartEnd(const QDateTime &end)
{
    if (end == m_chartEnd)
        return;
    m_chartEnd = end;
    emit chartEndChanged();
}

void StatisticsChartsHelper::calculatePoints()
{
    stopPlotting();
    Inputs inputs{m_statistics, m_fields, m_interpolation, m_accumulation,
                  m_compression, m_decimals, m_chartStart, m_chartEnd};
    const quint64 generation = ++m_generation;
    m_computations.removeIf([](const QFuture<void> &computation) {
        return computation.isFinished();
    });
    // No continuation on the future: Qt 6.4 may run one attached to a task that has just
    // finished twice, the second time on a pool thread with its promise gone (a crash). A
    // failure is caught in the task instead.
    QFuture<void> computation = QtConcurrent::run(
            QThreadPool::globalInstance(), [this, generation, inputs = std::move(inputs)] {
                try {
                    Results results = computeSeries(inputs);
                    // Published in the GUI thread; a later computation makes this one's
                    // results stale.
                    QMetaObject::invokeMethod(
                            this,
                            [this, generation, results = std::move(results)] {
                                publish(generation, results);
                            },
                            Qt::QueuedConnection);
                } catch (const std::exception &error) {
                    qWarning() << "The chart's points could not be computed:" << error.what();
                }
            });
    m_computations.append(computation);
}

void StatisticsChartsHelper::publish(quint64 generation, const Results &results)
{
    if (generation != m_generation)
        return;
    m_results = std::make_shared<const Results>(results);
    m_minimum = results.minimum;
    m_average = results.average;
    m_maximum = results.maximum;
    emit limitsChanged();
    emit statisticsChanged();
}

StatisticsChartsHelper::Results StatisticsChartsHelper::computeSeries(const Inputs &inputs)
{
    const double scale = std::pow(10.0, inputs.decimals);
    constexpr double largest = std::numeric_limits<double>::max();
    Results results;
    results.globalMinimum = largest;
    results.globalMaximum = -largest;

    static const std::vector<Model::Statistics::Item> none;
    const std::vector<Model::Statistics::Item> &items
            = inputs.statistics ? inputs.statistics->items : none;
    const QStringList fieldList = items.empty() ? QStringList() : items.front().schema;
    const QSet<QString> wanted(inputs.fields.cbegin(), inputs.fields.cend());

    for (qsizetype k = 0; k < fieldList.size(); ++k) {
        const QString &name = fieldList[k];
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        Series series;
        for (const Model::Statistics::Item &item : items) {
            if (item.schema.size() <= k || item.schema[k] != name)
                continue;
            const Model::Statistics::Series &samples = item.values;
            const qsizetype count = qsizetype(samples.size());
            series.reserve(series.size() + count);
            for (qsizetype s = 0; s < count; ++s) {
                double y = 0;
                if (samples.valueCountAt(s) > k) {
                    const Model::Statistics::Value value = samples.numberAt(s, k);
                    y = value.kind == Model::Statistics::Value::Other
                            ? samples.valueAt(s, k).toDouble()
                            : value.number;
                }
                series.append(QPointF(double(samples.msecsAt(s)), y));
            }
        }
        if (items.size() > 1) {
            std::sort(series.begin(), series.end(),
                      [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
        }
        if (inputs.interpolation != 0 && !series.isEmpty())
            series = interpolate(series, qint64(inputs.interpolation), inputs.chartStart,
                                 inputs.chartEnd);
        if (inputs.accumulation != 0 && !series.isEmpty())
            series = accumulate(series, qint64(inputs.accumulation), inputs.chartStart,
                                inputs.chartEnd);
        if (inputs.compression != CompressionNone && !series.isEmpty())
            series = compress(series, inputs.compression);

        if (series.size() >= 2) {
            results.dataStart.append(QDateTime::fromMSecsSinceEpoch(pointMsecs(series.first())));
            results.dataEnd.append(QDateTime::fromMSecsSinceEpoch(pointMsecs(series.last())));
        } else {
            results.dataStart.append(inputs.chartStart);
            results.dataEnd.append(inputs.chartEnd);
        }

        double minimum = 0;
        double average = 0;
        double maximum = 0;
        double sum = 0;
        qsizetype measured = 0;
        double least = largest;
        // Buckets without a reading count for none of the three.
        for (const QPointF &point : std::as_const(series)) {
            if (!std::isfinite(point.y()))
                continue;
            least = std::min(least, point.y());
            maximum = std::max(maximum, point.y());
            sum += point.y();
            ++measured;
        }
        if (measured > 0) {
            minimum = least;
            average = sum / double(measured);
        }
        minimum = roundHalfAway(minimum, scale);
        average = roundHalfAway(average, scale);
        maximum = roundHalfAway(maximum, scale);
        results.minimum.append(minimum);
        results.average.append(average);
        results.maximum.append(maximum);
        results.globalMinimum = std::min(results.globalMinimum, minimum);
        results.globalMaximum = std::max(results.globalMaximum, maximum);
        results.series.append(std::move(series));
        results.names.append(name);
    }
    if (fieldList.isEmpty()) {
        results.globalMinimum = 0;
        results.globalMaximum = 0;
    }
    return results;
}

StatisticsChartsHelper::Series StatisticsChartsHelper::interpolate(const Series &series,
                                                                   qint64 interval,
                                                                   const QDateTime &start,
                                                                   const QDateTime &end)
{
    Series result;
    walkBuckets(series, interval, start, end, [&result](qint64 at, double sum, qint64 count) {
        // A bucket without samples is time without a reading (a station or server that was
        // down): it keeps its place on the grid, but holds no value, not a 0 that was never
        // measured.
        result.append(QPointF(double(at), count >= 1 ? sum / double(count) : qQNaN()));
    });
    return result;
}

StatisticsChartsHelper::Series StatisticsChartsHelper::accumulate(const Series &series,
                                                                  qint64 interval,
                                                                  const QDateTime &start,
                                                                  const QDateTime &end)
{
    Series result;
    walkBuckets(series, interval, start, end, [&result](qint64 at, double sum, qint64 count) {
        if (count >= 1)
            result.append(QPointF(double(at), sum));
    });
    return result;
}

StatisticsChartsHelper::Series StatisticsChartsHelper::compress(const Series &series, int mode)
{
    if (mode == CompressionNone || series.isEmpty())
        return series;
    Series result;
    if (mode == CompressionUniqueValues) {
        double reference = series.first().y() - 1;
        for (const QPointF &point : series) {
            if (std::abs(point.y() - reference) > compressionTolerance) {
                result.append(point);
                reference = point.y();
            }
        }
        return result;
    }
    if (mode != CompressionEdges)
        return result;
    result.append(series.first());
    if (series.size() == 1)
        return result;
    qsizetype runStart = 0;
    for (qsizetype i = 1; i + 1 < series.size(); ++i) {
        if (std::abs(series[i].y() - series[i - 1].y()) > compressionTolerance) {
            if (i - 1 != runStart)
                result.append(series[i - 1]);
            result.append(series[i]);
            runStart = i;
        }
    }
    result.append(series.last());
    return result;
}

void StatisticsChartsHelper::call(const QJSValue &value, const QJSValueList &args)
{
    (void)value.call(args);
}

void StatisticsChartsHelper::startPlotting()
{
    if (m_cursor.active())
        return;
    // A run fills its lines from the start; a result without series leaves them empty.
    const quint64 cleared = ++m_run;
    for (const QPointer<ChartLineModel> &line : std::as_const(m_lines)) {
        if (line)
            line->clear();
        // A receiver of the line's signals may have started a run of its own.
        if (cleared != m_run)
            return;
    }
    if (m_results->series.isEmpty())
        return;
    m_ready = false;
    emit readyChanged();
    // A chunk size of 0 would never move the run on; it plots one point at a time.
    m_cursor = PlotCursor{m_results, 0, 0, std::max<quint64>(m_chunkSize, 1)};
    ++m_run;
    runStep();
}

void StatisticsChartsHelper::stopPlotting()
{
    if (!m_cursor.active())
        return;
    m_cursor = PlotCursor();
    ++m_run;
    emit plotFinished();
    m_ready = true;
    emit readyChanged();
}

void StatisticsChartsHelper::continuePlotting()
{
    QMetaObject::invokeMethod(this, "nextPlot", Qt::QueuedConnection);
}

void StatisticsChartsHelper::nextPlot()
{
    if (m_cursor.active())
        runStep();
}

void StatisticsChartsHelper::runStep()
{
    switch (step()) {
    case Step::Complete:
        stopPlotting();
        break;
    case Step::Going:
        // Nobody has to ask for the next chunk of the lines the helper fills itself.
        if (!m_lines.isEmpty())
            continuePlotting();
        break;
    case Step::Interrupted:
        break;
    }
}

StatisticsChartsHelper::Step StatisticsChartsHelper::step()
{
    const quint64 run = m_run;
    const std::shared_ptr<const Results> results = m_cursor.results;
    const qsizetype seriesCount = results->series.size();
    if (m_cursor.series >= seriesCount)
        return Step::Complete;
    // Variants of the points only for handlers of `plot`: the lines take the plain values.
    const bool toHandlers
            = isSignalConnected(QMetaMethod::fromSignal(&StatisticsChartsHelper::plot));
    const quint64 chunk = m_cursor.chunk;
    quint64 delivered = 0;
    while (delivered < chunk) {
        const Series &series = results->series[m_cursor.series];
        const qsizetype begin = m_cursor.point;
        const qsizetype count
                = qsizetype(std::min<quint64>(quint64(series.size() - begin), chunk - delivered));
        m_cursor.point += count;
        delivered += quint64(count);
        const int index = int(m_cursor.series);
        const bool exhausted = m_cursor.point >= series.size();
        if (ChartLineModel *line = m_lines.value(index)) {
            QList<double> values;
            values.reserve(count);
            for (qsizetype i = begin; i < begin + count; ++i)
                values.append(series[i].y());
            line->append(values);
            // A receiver of the line's signals may have stopped or restarted the run.
            if (run != m_run)
                return Step::Interrupted;
        }
        if (toHandlers) {
            QVariantList points;
            points.reserve(count);
            for (qsizetype i = begin; i < begin + count; ++i)
                points.append(QVariant::fromValue(series[i]));
            emit plot(points, index, results->names.value(index));
            // A handler may have stopped or restarted the run.
            if (run != m_run)
                return Step::Interrupted;
        }
        if (!exhausted)
            break;
        ++m_cursor.series;
        if (m_cursor.series >= seriesCount)
            return Step::Complete;
        m_cursor.point = 0;
    }
    return Step::Going;
}
