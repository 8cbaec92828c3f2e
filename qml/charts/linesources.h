// The values of a line chart's sources, read natively: each source's `array` (a ModelSource's
// list, an ArraySource's JavaScript array), stacked when asked, with the number of samples and
// the bounds of the data, so that the chart does no JavaScript work per sample. Numbers are
// taken as JavaScript's Number() takes them; `revision` moves whenever a source's values
// change. GUI thread.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class LineSources : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QObject *> sources READ sources WRITE setSources NOTIFY sourcesChanged)
    Q_PROPERTY(bool stacked READ stacked WRITE setStacked NOTIFY stackedChanged)
    Q_PROPERTY(int revision READ revision NOTIFY valuesChanged)
    Q_PROPERTY(int count READ count NOTIFY valuesChanged)
    Q_PROPERTY(int sampleCount READ sampleCount NOTIFY valuesChanged)
    // The least value, at most 0 (0 without data); the greatest (1 without data).
    Q_PROPERTY(double minimum READ minimum NOTIFY valuesChanged)
    Q_PROPERTY(double maximum READ maximum NOTIFY valuesChanged)

public:
    using QObject::QObject;

    QList<QObject *> sources() const;
    void setSources(const QList<QObject *> &sources);
    bool stacked() const { return m_stacked; }
    void setStacked(bool stacked);
    int revision() const { return m_revision; }
    int count() const { return int(m_lines.size()); }
    int sampleCount() const { return m_sampleCount; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }

    // The values drawn for source `index`: its own, or stacked on the ones before.
    QList<double> line(int index) const { return m_lines.value(index); }
    // The line as it is drawn: a lone sample of a chart of one sample stands for the whole
    // width, so it is given twice.
    QList<double> drawnLine(int index) const;
    // What the line of source `index` stands on: the line before it when stacked, else none.
    QList<double> baseLine(int index) const;

    // Sets AreaSeries (or LineSeries) `series` to the line of source `index` as ChartSeries
    // fills it; a lone sample of a chart of one sample stands for the whole width. False
    // when `series` is neither or `index` is no source.
    Q_INVOKABLE bool fill(QObject *series, int index, int pixelWidth) const;
    // The number of runs the line of source `index` is drawn in on a plot `pixelWidth` wide:
    // a time without a reading (a value that is no number) leaves a gap between two runs.
    Q_INVOKABLE int runCount(int index, int pixelWidth) const;
    // Sets LineSeries `series` to run `run` of that line (no points past the last run).
    Q_INVOKABLE bool fillRun(QObject *series, int index, int pixelWidth, int run) const;

    // JavaScript's Number(value): null and empty or blank text 0, booleans 0 or 1, text that
    // is no number NaN, undefined NaN.
    static double jsNumber(const QVariant &value);

signals:
    void sourcesChanged();
    void stackedChanged();
    void valuesChanged();

private slots:
    void reread();

private:
    static QVariantList arrayOf(const QObject *source);

    QList<QPointer<QObject>> m_sources;
    QList<QMetaObject::Connection> m_connections;
    bool m_stacked = false;
    int m_revision = 0;
    QList<QList<double>> m_lines;
    int m_sampleCount = 0;
    double m_minimum = 0;
    double m_maximum = 1;
};
