/*
 * Turns lists of samples into points for Qt Charts, with the sample's index as x. spread does the
 * thinning, and the other methods build on it: runs cuts its points at gaps, fillRun draws one
 * such run, and fillSeries sets a whole line or area. fill and spreadPoints first convert their
 * QVariant lists through numbers. Values that cannot be read become NaN, which keeps the later
 * samples at their index and marks the gap for runs.
 */
#include "chartseries.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QPen>
#include <QXYSeries>

#include <algorithm>
#include <cmath>

namespace {

QList<double> numbers(const QVariantList &values)
{
    QList<double> result;
    result.reserve(values.size());
    for (const QVariant &value : values) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        result.append(ok ? number : qQNaN());
    }
    return result;
}

} // namespace

QList<QPointF> ChartSeries::spread(const QList<double> &values, int pixelWidth)
{
    QList<QPointF> points;
    const qsizetype count = values.size();
    const qsizetype columns = std::max(1, pixelWidth);
    // For a width of 10, up to 20 samples pass through unthinned; from 21 on they are reduced to
    // at most two per column.
    if (count <= 2 * columns) {
        points.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            if (std::isfinite(values[i]))
                points.append(QPointF(double(i), values[i]));
        }
        return points;
    }
    points.reserve(2 * columns);
    qsizetype begin = 0;
    for (qsizetype column = 0; column < columns; ++column) {
        // Multiplying before dividing spreads the remainder over the columns: 25 samples in 10
        // columns end at 2, 5, 7, 10 and so on, and the last column ends exactly at 25.
        const qsizetype end = count * (column + 1) / columns;
        qsizetype low = -1;
        qsizetype high = -1;
        for (qsizetype i = begin; i < end; ++i) {
            if (!std::isfinite(values[i]))
                continue;
            // The strict comparison keeps the first of equal samples, so in a flat column low and
            // high are the same index and give one point.
            if (low < 0 || values[i] < values[low])
                low = i;
            if (high < 0 || values[i] > values[high])
                high = i;
        }
        begin = end;
        if (low < 0)
            continue;
        // Ordered by index, not by value, so that x keeps rising along the line.
        const qsizetype first = std::min(low, high);
        const qsizetype second = std::max(low, high);
        points.append(QPointF(double(first), values[first]));
        if (second != first)
            points.append(QPointF(double(second), values[second]));
    }
    return points;
}

QList<QList<QPointF>> ChartSeries::runs(const QList<double> &values, int pixelWidth)
{
    QList<QList<QPointF>> result;
    const QList<QPointF> points = spread(values, pixelWidth);
    if (points.isEmpty())
        return result;
    // gapsBefore[i]: how many samples before sample i are no finite number.
    QList<qsizetype> gapsBefore(values.size() + 1, 0);
    // With running totals, the gaps between any two samples come from one subtraction, with no
    // second scan of the list.
    for (qsizetype i = 0; i < values.size(); ++i)
        gapsBefore[i + 1] = gapsBefore[i] + (std::isfinite(values[i]) ? 0 : 1);
    // Thinned to pixel columns, a gap narrower than a column would be no gap to see, only
    // a broken line: it takes a column's worth of samples without a reading to open one.
    const qsizetype columns = std::max(1, pixelWidth);
    const qsizetype count = values.size();
    // Rounded up: 25 samples in 10 columns need 3 missing samples between two points to open a
    // gap, while unthinned data needs only 1.
    const qsizetype widest = count <= 2 * columns ? 1 : (count + columns - 1) / columns;
    result.append({points.front()});
    for (qsizetype k = 1; k < points.size(); ++k) {
        // x holds the sample's index, so it converts back exactly.
        const qsizetype before = qsizetype(points[k - 1].x());
        const qsizetype at = qsizetype(points[k].x());
        // Counts the missing samples strictly between the two points: for 5, NaN, 7 the totals are
        // 0, 0, 1, 1, and 1 - 0 reaches the limit of 1, so 7 starts a new run.
        if (gapsBefore[at] - gapsBefore[before + 1] >= widest)
            result.append(QList<QPointF>());
        result.last().append(points[k]);
    }
    return result;
}

bool ChartSeries::fillRun(QObject *series, const QList<double> &values, int pixelWidth, int run)
{
    auto *line = qobject_cast<QXYSeries *>(series);
    if (!line || qobject_cast<QAreaSeries *>(series))
        return false;
    const QList<QList<QPointF>> all = runs(values, pixelWidth);
    // A run number out of range gives an empty list, and replace then clears what the series
    // showed before.
    const QList<QPointF> points = run >= 0 && run < all.size() ? all[run] : QList<QPointF>();
    const bool lone = points.size() == 1;
    // The marker is twice the pen's width but at least 4: a pen of 3 gives 6, a pen of 1 gives 4.
    if (lone)
        line->setMarkerSize(std::max(2.0 * line->pen().widthF(), 4.0));
    // Set on every call, so the markers vanish again when the run grows beyond one point.
    line->setPointsVisible(lone);
    line->replace(points);
    return true;
}

bool ChartSeries::fill(QObject *series, const QVariantList &values, const QVariantList &lower,
                       int pixelWidth) const
{
    return fillSeries(series, numbers(values), lower.isEmpty() ? QList<double>() : numbers(lower),
                      pixelWidth);
}

bool ChartSeries::fillSeries(QObject *series, const QList<double> &values,
                             const QList<double> &lower, int pixelWidth)
{
    if (auto *area = qobject_cast<QAreaSeries *>(series)) {
        if (!area->upperSeries())
            return false;
        area->upperSeries()->replace(spread(values, pixelWidth));
        // The lower line is created when first needed, with the area as its parent and so its
        // owner.
        if (!lower.isEmpty() && !area->lowerSeries())
            area->setLowerSeries(new QLineSeries(area));
        // Once a lower line exists it is refilled each time, so an empty list clears the old
        // values from it.
        if (area->lowerSeries())
            area->lowerSeries()->replace(spread(lower, pixelWidth));
        return true;
    }
    if (auto *line = qobject_cast<QXYSeries *>(series)) {
        line->replace(spread(values, pixelWidth));
        return true;
    }
    return false;
}

QVariantList ChartSeries::spreadPoints(const QVariantList &values, int pixelWidth) const
{
    QVariantList result;
    for (const QPointF &point : spread(numbers(values), pixelWidth))
        result.append(QVariantMap{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}});
    return result;
}
