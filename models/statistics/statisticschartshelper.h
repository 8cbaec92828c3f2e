// Turns one statistics reply into chart series for the statistics screens: one series of
// (time in ms, value) points per field, optionally averaged or summed in time buckets and
// thinned, with each series' minimum, average and maximum and the limits over all of them.
// The series are computed on the global thread pool and published in the GUI thread, then
// handed to QML in chunks: each `plot` carries one chunk and QML asks for the next with
// `continuePlotting()` until `plotFinished()`. A chart that draws from list models gives them
// as `lines` instead: the helper fills them itself, chunk by chunk, and moves on by itself.
// GUI thread, but for the computation.
#pragma once

#include "model/statistics.h"
#include "models/statistics/chartlinemodel.h"

#include <QDateTime>
#include <QFuture>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

class StatisticsChartsHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant statistics READ statistics WRITE setStatistics NOTIFY statisticsChanged)
    Q_PROPERTY(QList<double> minimum READ minimum NOTIFY limitsChanged)
    Q_PROPERTY(QList<double> average READ average NOTIFY limitsChanged)
    Q_PROPERTY(QList<double> maximum READ maximum NOTIFY limitsChanged)
    Q_PROPERTY(double globalMinimum READ globalMinimum NOTIFY limitsChanged)
    Q_PROPERTY(double globalMaximum READ globalMaximum NOTIFY limitsChanged)
    Q_PROPERTY(uint interpolation READ interpolation WRITE setInterpolation NOTIFY
                       interpolationChanged)
    Q_PROPERTY(uint accumulation READ accumulation WRITE setAccumulation NOTIFY
                       accumulationChanged)
    Q_PROPERTY(int compression READ compression WRITE setCompression NOTIFY compressionChanged)
    Q_PROPERTY(uint chunkSize READ chunkSize WRITE setChunkSize NOTIFY chunkSizeChanged)
    Q_PROPERTY(QStringList fields READ fields WRITE setFields NOTIFY fieldsChanged)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals NOTIFY decimalsChanged)
    Q_PROPERTY(QDateTime chartStart READ chartStart WRITE setChartStart NOTIFY chartStartChanged)
    Q_PROPERTY(QDateTime chartEnd READ chartEnd WRITE setChartEnd NOTIFY chartEndChanged)
    Q_PROPERTY(QList<QDateTime> dataStart READ dataStart NOTIFY statisticsChanged)
    Q_PROPERTY(QList<QDateTime> dataEnd READ dataEnd NOTIFY statisticsChanged)
    Q_PROPERTY(int count READ count NOTIFY statisticsChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // `ChartLineModel`s, one per series in order: a run clears every one of them, then appends
    // the values of each chunk to the line of its series (objects that are no line are left
    // out).
    Q_PROPERTY(QList<QObject *> lines READ lines WRITE setLines NOTIFY linesChanged)

public:
    enum Compression {
        CompressionNone = 0,
        CompressionEdges = 1,
        CompressionUniqueValues = 2,
    };
    Q_ENUM(Compression)

    // Points in ascending x: x a time in milliseconds since the epoch, y the value.
    using Series = QList<QPointF>;

    // What one computation reads, copied when it starts.
    struct Inputs
    {
        std::shared_ptr<const Model::Statistics> statistics;
        QStringList fields;
        quint64 interpolation = 0;
        quint64 accumulation = 0;
        int compression = CompressionNone;
        int decimals = 0;
        QDateTime chartStart;
        QDateTime chartEnd;
    };

    // What one computation publishes, as a whole.
    struct Results
    {
        QList<Series> series;
        QStringList names;
        QList<double> minimum;
        QList<double> average;
        QList<double> maximum;
        double globalMinimum = 0;
        double globalMaximum = 0;
        QList<QDateTime> dataStart;
        QList<QDateTime> dataEnd;
    };

    explicit StatisticsChartsHelper(QObject *parent = nullptr);
    // Waits for running computations; none publishes afterwards.
    ~StatisticsChartsHelper() override;

    QVariant statistics() const;
    void setStatistics(const QVariant &statistics);
    // The same from the native form, as a provider's `rawStatisticsReceived` carries it: a
    // long period skips the round trip through a variant map.
    Q_INVOKABLE void setRawStatistics(const Model::Statistics &statistics);
    QList<double> minimum() const { return m_minimum; }
    QList<double> average() const { return m_average; }
    QList<double> maximum() const { return m_maximum; }
    double globalMinimum() const { return m_results->globalMinimum; }
    double globalMaximum() const { return m_results->globalMaximum; }
    uint interpolation() const { return uint(m_interpolation); }
    void setInterpolation(uint seconds);
    uint accumulation() const { return uint(m_accumulation); }
    void setAccumulation(uint seconds);
    int compression() const { return m_compression; }
    void setCompression(int compression);
    uint chunkSize() const { return uint(m_chunkSize); }
    void setChunkSize(uint chunkSize);
    QStringList fields() const { return m_fields; }
    void setFields(const QStringList &fields);
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals);
    QDateTime chartStart() const { return m_chartStart; }
    void setChartStart(const QDateTime &start);
    QDateTime chartEnd() const { return m_chartEnd; }
    void setChartEnd(const QDateTime &end);
    QList<QDateTime> dataStart() const { return m_results->dataStart; }
    QList<QDateTime> dataEnd() const { return m_results->dataEnd; }
    int count() const { return int(m_results->series.size()); }
    bool ready() const { return m_ready; }
    QList<QObject *> lines() const;
    void setLines(const QList<QObject *> &lines);
    // The published series, for native readers.
    QList<Series> series() const { return m_results->series; }

    // Ends a plotting run and starts a computation on the current inputs.
    Q_INVOKABLE void calculatePoints();
    Q_INVOKABLE void startPlotting();
    Q_INVOKABLE void stopPlotting();
    // Queues the next plotting step; returns at once. Not needed with `lines`: each call
    // moves the run on by one more step.
    Q_INVOKABLE void continuePlotting();

    // Averages in buckets of `interval` seconds (at least 1) on a grid from `start` (or the
    // first point's bucket) to `end` (or past the last point's bucket); an empty bucket
    // before or between data keeps its place with no value (NaN), points before the grid's
    // start are left out. `series` is ascending and not empty.
    static Series interpolate(const Series &series, qint64 interval, const QDateTime &start,
                              const QDateTime &end);
    // The same grid, summed; empty buckets give no point.
    static Series accumulate(const Series &series, qint64 interval, const QDateTime &start,
                             const QDateTime &end);
    // Drops points that repeat their neighbours' values (within 1e-6); a mode outside the
    // enumeration gives an empty series.
    static Series compress(const Series &series, int mode);
    // The whole computation, on its own copy of the inputs; any thread.
    static Results computeSeries(const Inputs &inputs);

public slots:
    // Calls `value` as a JavaScript function with `args`; the result is dropped.
    void call(const QJSValue &value, const QJSValueList &args);

signals:
    void statisticsChanged();
    void limitsChanged();
    void chunkSizeChanged();
    void fieldsChanged();
    void decimalsChanged();
    void interpolationChanged();
    void accumulationChanged();
    void compressionChanged();
    void chartStartChanged();
    void chartEndChanged();
    void readyChanged();
    void linesChanged();
    void plotStarting();
    void plot(const QVariantList &points, int index, const QString &field);
    void plotFinished();

private slots:
    void nextPlot();

private:
    enum class Step { Going, Complete, Interrupted };

    // A plotting run: the series it started with, where it stands and its chunk size.
    // Active while `chunk` is not 0.
    struct PlotCursor
    {
        std::shared_ptr<const Results> results;
        qsizetype series = 0;
        qsizetype point = 0;
        quint64 chunk = 0;
        bool active() const { return chunk != 0; }
    };

    Step step();
    void runStep();
    void publish(quint64 generation, const Results &results);

    std::shared_ptr<const Model::Statistics> m_statistics;
    QStringList m_fields;
    quint64 m_interpolation = 0;
    quint64 m_accumulation = 0;
    int m_compression = CompressionNone;
    quint64 m_chunkSize = 64;
    int m_decimals = 0;
    QDateTime m_chartStart;
    QDateTime m_chartEnd;

    std::shared_ptr<const Results> m_results;
    // Published with the series, and reset to zeros when the fields change.
    QList<double> m_minimum;
    QList<double> m_average;
    QList<double> m_maximum;

    QList<QPointer<ChartLineModel>> m_lines;
    bool m_ready = true;
    PlotCursor m_cursor;
    // Counts runs, so that a step learns when a `plot` handler ended or restarted its run.
    quint64 m_run = 0;
    // Counts computations; only the newest publishes.
    quint64 m_generation = 0;
    QList<QFuture<void>> m_computations;
};
