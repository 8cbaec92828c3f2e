// Fills Qt Charts series from the plain value lists of the chart sources: samples spread evenly
// over the x range 0 … count − 1 and, where there are more samples than the plot has pixel
// columns, cut down to the lowest and highest sample of each column, so a year of hourly steps
// draws as fast as a day while every peak stays visible. GUI thread.
#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ChartSeries : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The points drawn for `values` on a plot `pixelWidth` wide: every sample while there are
    // at most two per pixel column, else the lowest and highest of each column in their order.
    // Values that are not finite numbers are left out.
    static QList<QPointF> spread(const QList<double> &values, int pixelWidth);

    // The points of `spread` cut into runs where a sample that is no finite number (a time
    // without a reading) lies between two of them: each run is drawn as a line of its own,
    // so that the gap stays open instead of being bridged or dropped to 0.
    static QList<QList<QPointF>> runs(const QList<double> &values, int pixelWidth);

    // Sets the line of an AreaSeries (or a LineSeries) to `values`, and the area's lower line
    // to `lower` when that is not empty (a stacked series). False when `series` is neither.
    Q_INVOKABLE bool fill(QObject *series, const QVariantList &values, const QVariantList &lower,
                          int pixelWidth) const;
    // The same from numbers.
    static bool fillSeries(QObject *series, const QList<double> &values, const QList<double> &lower,
                           int pixelWidth);

    // Sets the line of a LineSeries to run `run` of `runs` (empty past the last run); a run
    // of one point is shown as its point, which has no segment to draw.
    static bool fillRun(QObject *series, const QList<double> &values, int pixelWidth, int run);

    // The points of `spread`, for checks: a list of {x, y}.
    Q_INVOKABLE QVariantList spreadPoints(const QVariantList &values, int pixelWidth) const;
};
