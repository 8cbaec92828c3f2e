/*
 * Turns the lines of a LineSources into filled areas in two steps. Setters, the sources'
 * valuesChanged and a change of size ask for a polish, so several changes before a frame cost one
 * computation. updatePolish then works out the strips in item coordinates, and updatePaintNode
 * copies them into scene graph nodes. The two steps share m_strips and m_stripsChanged without a
 * lock, because Qt Quick holds the GUI thread while updatePaintNode runs.
 */
#include "linefills.h"

#include "chartseries.h"
#include "linesources.h"

#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>

#include <algorithm>
#include <cmath>

namespace {

// Far beyond any plot, yet well inside what a float vertex holds: a value of 1e300 must not
// become infinity on the way to the GPU.
constexpr double Far = 1e6;

// A point at -5e9 moves to -1e6, so its segment still leaves the plot on the same side, if at
// another slope.
double bounded(double coordinate)
{
    return std::clamp(coordinate, -Far, Far);
}

} // namespace

LineFills::LineFills(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
    // Values beyond the range reach past the plot, as Qt Charts' clipped areas do.
    setClip(true);
}

void LineFills::setLines(LineSources *lines)
{
    if (lines == m_lines)
        return;
    // The old object's connection goes first, or its changes would go on asking for a polish here.
    disconnect(m_linesConnection);
    m_lines = lines;
    if (lines)
        m_linesConnection = connect(lines, &LineSources::valuesChanged, this, &QQuickItem::polish);
    emit linesChanged();
    polish();
}

void LineFills::setColors(const QVariantList &colors)
{
    if (colors == m_colors)
        return;
    m_colors = colors;
    emit colorsChanged();
    polish();
}

void LineFills::setRangeFrom(double from)
{
    setBound(m_rangeFrom, from);
}

void LineFills::setRangeTo(double to)
{
    setBound(m_rangeTo, to);
}

void LineFills::setBound(double &bound, double value)
{
    // A range that is no number stays one: NaN is unequal to itself.
    if (value == bound || (std::isnan(value) && std::isnan(bound)))
        return;
    bound = value;
    emit rangeChanged();
    polish();
}

void LineFills::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Strips are in item coordinates, so a mere move needs no new points.
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void LineFills::updatePolish()
{
    QList<Strip> strips;
    const double w = width();
    const double h = height();
    const double from = m_rangeFrom;
    // An empty range is widened as the chart's value axis widens it.
    const double to = m_rangeTo > from ? m_rangeTo : from + 1;
    // When this fails the strips stay empty, which clears areas drawn before.
    if (m_lines && w > 0 && h > 0 && std::isfinite(from) && std::isfinite(to)) {
        // At least 2, so that x() does not divide by zero; a lone sample, given twice by
        // drawnLine, then lands at 0 and at w.
        const int count = std::max(m_lines->sampleCount(), 2);
        const int columns = std::max(1, int(std::lround(w)));
        const auto x = [&](double sample) {
            return sample / (count - 1) * w;
        };
        // Item coordinates grow downwards, so the range's end is at 0: with a range of 0 to 10 and
        // h = 200, value 10 gives 0, value 4 gives 120 and value 0 gives 200.
        const auto y = [&](double value) {
            return bounded((to - value) / (to - from) * h);
        };
        // A line without a fill still appends an empty strip, so that a strip's index, its line's
        // index and its node's position stay equal.
        for (int index = 0; index < m_lines->count(); ++index) {
            Strip strip;
            // value() gives an invalid QVariant past the end of the list, hence an invalid colour
            // and no fill.
            const QVariant color = m_colors.value(index);
            strip.color = color.canConvert<QColor>() ? color.value<QColor>() : QColor();
            const QList<double> lower = m_lines->baseLine(index);
            if (strip.color.isValid() && strip.color.alpha() > 0) {
                const QList<QList<QPointF>> runs
                        = ChartSeries::runs(m_lines->drawnLine(index), columns);
                // The lower point under a point of the line: the base line's value at that sample,
                // or the item's bottom edge where the base is too short, is not finite or does not
                // exist.
                const auto floor = [&](const QPointF &point) {
                    const qsizetype sample = qsizetype(point.x());
                    const bool onLine = sample < lower.size() && std::isfinite(lower[sample]);
                    return QPointF(x(point.x()), onLine ? y(lower[sample]) : h);
                };
                for (const QList<QPointF> &run : runs) {
                    // Between two runs the strip runs along its lower edge, where it has no
                    // height: a time without a reading is left unfilled.
                    if (!strip.upper.isEmpty()) {
                        const QPointF closed = floor(run.front());
                        strip.upper.append(closed);
                        strip.lower.append(closed);
                    }
                    for (const QPointF &point : run) {
                        strip.upper.append(QPointF(x(point.x()), y(point.y())));
                        strip.lower.append(floor(point));
                    }
                    // The closing pair has both points on the lower edge, as has the next run's
                    // opening pair, so the triangles between them are flat. The last run needs
                    // none. `runs` is const, so last() does not detach and the addresses can be
                    // compared.
                    if (&run != &runs.last()) {
                        const QPointF closed = floor(run.back());
                        strip.upper.append(closed);
                        strip.lower.append(closed);
                    }
                }
            }
            strips.append(std::move(strip));
        }
    }
    m_strips = std::move(strips);
    // Set along with update(): updatePaintNode leaves the nodes alone unless it finds the flag.
    m_stripsChanged = true;
    update();
}

// `side` chooses the member to read, so both edges share the range check.
QVariantList LineFills::edge(int index, QList<QPointF> Strip::*side) const
{
    QVariantList points;
    if (index >= 0 && index < m_strips.size()) {
        for (const QPointF &point : m_strips[index].*side)
            points.append(point);
    }
    return points;
}

QVariantList LineFills::upperEdge(int index) const
{
    return edge(index, &Strip::upper);
}

QVariantList LineFills::lowerEdge(int index) const
{
    return edge(index, &Strip::lower);
}

QSGNode *LineFills::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGNode *root = old ? old : new QSGNode;
    if (!m_stripsChanged)
        return root;
    m_stripsChanged = false;
    // Nodes belong to strips by position, so surplus ones go from the end and the rest are used
    // again.
    while (root->childCount() > m_strips.size()) {
        QSGNode *child = root->lastChild();
        root->removeChildNode(child);
        delete child;
    }
    while (root->childCount() < m_strips.size()) {
        auto *node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
        node->setGeometry(geometry);
        // The node deletes its geometry, and below its material, when it is deleted itself.
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGFlatColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
        root->appendChildNode(node);
    }
    QSGNode *child = root->firstChild();
    for (const Strip &strip : std::as_const(m_strips)) {
        // The cast holds because the loop above appends nothing but QSGGeometryNodes.
        auto *node = static_cast<QSGGeometryNode *>(child);
        child = child->nextSibling();
        QSGGeometry *geometry = node->geometry();
        // A strip needs two pairs; with fewer the area has no width.
        const int pairs = strip.upper.size() >= 2 ? int(strip.upper.size()) : 0;
        geometry->allocate(2 * pairs);
        // Fetched after allocate(), which may replace the vertex memory.
        QSGGeometry::Point2D *vertices = geometry->vertexDataAsPoint2D();
        // Upper and lower points alternate: U0, L0, U1, L1 give the triangles U0 L0 U1 and L0 U1
        // L1, which fill the piece between two pairs.
        for (int k = 0; k < pairs; ++k) {
            vertices[2 * k].set(float(strip.upper[k].x()), float(strip.upper[k].y()));
            vertices[2 * k + 1].set(float(strip.lower[k].x()), float(strip.lower[k].y()));
        }
        // The renderer does not notice vertices written in place, so it has to be told.
        node->markDirty(QSGNode::DirtyGeometry);
        auto *material = static_cast<QSGFlatColorMaterial *>(node->material());
        const QColor color = strip.color.isValid() ? strip.color : QColor(Qt::transparent);
        if (material->color() != color) {
            material->setColor(color);
            node->markDirty(QSGNode::DirtyMaterial);
        }
    }
    return root;
}
