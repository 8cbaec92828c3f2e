/*
 * Keeps the sources' arrays as lists of doubles, so that drawing does not go back to the sources.
 * A change of a source, of the list or of stacking leads to reread(), which rebuilds the lines,
 * sample count and bounds together and then emits valuesChanged. The fill and run methods work on
 * these stored lines and pass them to ChartSeries.
 */
#include "linesources.h"

#include "chartseries.h"

#include <QJSValue>
#include <QMetaProperty>

#include <cmath>
#include <limits>

// A source destroyed since it was set comes back as null in its old place.
QList<QObject *> LineSources::sources() const
{
    QList<QObject *> sources;
    sources.reserve(m_sources.size());
    for (const QPointer<QObject> &source : m_sources)
        sources.append(source.data());
    return sources;
}

void LineSources::setSources(const QList<QObject *> &sources)
{
    if (sources == this->sources())
        return;
    // Cut before the new ones are made, or a source in both lists would cause two rereads per
    // change.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_sources.clear();
    // The notify signal is known just by its index at run time, so the connection is made by index
    // too; reread() must therefore remain a slot under this signature.
    const int slot = metaObject()->indexOfSlot("reread()");
    for (QObject *source : sources) {
        // A null source keeps its place and gives an empty line, so line indices match source
        // indices.
        m_sources.append(source);
        if (!source)
            continue;
        const QMetaObject *meta = source->metaObject();
        const int property = meta->indexOfProperty("array");
        if (property >= 0 && meta->property(property).hasNotifySignal()) {
            m_connections.append(QMetaObject::connect(
                    source, meta->property(property).notifySignalIndex(), this, slot));
        }
        // QPointer is already null when destroyed is emitted, so the reread finds an empty source.
        m_connections.append(connect(source, &QObject::destroyed, this, &LineSources::reread));
    }
    emit sourcesChanged();
    reread();
}

void LineSources::setStacked(bool stacked)
{
    if (stacked == m_stacked)
        return;
    m_stacked = stacked;
    emit stackedChanged();
    reread();
}

double LineSources::jsNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return qQNaN();
    case QMetaType::Nullptr:
        return 0;
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return 0;
        // The whole text must be a number: " 7 " gives 7, "7px" gives NaN.
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? number : qQNaN();
    }
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? number : qQNaN();
    }
    }
}

QVariantList LineSources::arrayOf(const QObject *source)
{
    if (!source)
        return {};
    const QVariant array = source->property("array");
    // A JavaScript array may arrive wrapped in a QJSValue and has to be unwrapped before it can be
    // read as a list.
    if (array.metaType() == QMetaType::fromType<QJSValue>())
        return array.value<QJSValue>().toVariant().toList();
    return array.toList();
}

void LineSources::reread()
{
    const double largest = std::numeric_limits<double>::infinity();
    QList<QList<double>> lines;
    lines.reserve(m_sources.size());
    int sampleCount = 0;
    double minimum = largest;
    double maximum = -largest;
    const QList<double> none;
    for (const QPointer<QObject> &source : std::as_const(m_sources)) {
        const QVariantList values = arrayOf(source.data());
        // A reference into `lines`, good until the append at the end of this pass, after its last
        // use.
        const QList<double> &base = m_stacked && !lines.isEmpty() ? lines.last() : none;
        QList<double> line;
        line.reserve(values.size());
        for (qsizetype k = 0; k < values.size(); ++k) {
            double value = 0;
            if (m_stacked) {
                // Sources [1, 2] and [3, 4, 5] give a second line of 4, 6, 5: past the base's end
                // a value stands on 0. NaN in one line carries into the lines stacked on it.
                value = jsNumber(values[k]) + (k < base.size() ? base[k] : 0);
            } else {
                // Unstacked, empty text fails here and becomes NaN, a gap in the line, whereas
                // jsNumber makes it 0.
                bool ok = false;
                value = values[k].toDouble(&ok);
                if (!ok)
                    value = qQNaN();
            }
            line.append(value);
            // Bounds as the chart's own values count: Number() of what the source holds.
            const double bound = m_stacked ? value : jsNumber(values[k]);
            if (std::isfinite(bound)) {
                minimum = std::min(minimum, bound);
                maximum = std::max(maximum, bound);
            }
        }
        sampleCount = std::max(sampleCount, int(values.size()));
        lines.append(std::move(line));
    }
    m_lines = std::move(lines);
    m_sampleCount = sampleCount;
    // Values 3 to 8 give bounds 0 and 8, values -5 to -2 give -5 and -2. An infinite bound here
    // means that no finite value was met.
    m_minimum = std::isfinite(minimum) ? std::min(minimum, 0.0) : 0;
    m_maximum = std::isfinite(maximum) ? maximum : 1;
    ++m_revision;
    // Emitted last, so that a listener reading back at once finds lines, count and bounds that
    // belong together.
    emit valuesChanged();
}

QList<double> LineSources::drawnLine(int index) const
{
    QList<double> values = m_lines.value(index);
    // With m_sampleCount above 1 a single value stays single, as it then stands for the first
    // sample alone.
    if (values.size() == 1 && m_sampleCount == 1)
        values.append(values.front());
    return values;
}

QList<double> LineSources::baseLine(int index) const
{
    return m_stacked && index > 0 ? m_lines.value(index - 1) : QList<double>();
}

bool LineSources::fill(QObject *series, int index, int pixelWidth) const
{
    if (index < 0 || index >= m_lines.size())
        return false;
    return ChartSeries::fillSeries(series, drawnLine(index), baseLine(index), pixelWidth);
}

// Run numbers for fillRun come from this count, so both calls need the same pixelWidth.
int LineSources::runCount(int index, int pixelWidth) const
{
    if (index < 0 || index >= m_lines.size())
        return 0;
    return int(ChartSeries::runs(drawnLine(index), pixelWidth).size());
}

bool LineSources::fillRun(QObject *series, int index, int pixelWidth, int run) const
{
    if (index < 0 || index >= m_lines.size())
        return false;
    return ChartSeries::fillRun(series, drawnLine(index), pixelWidth, run);
}
