// The translucent areas under the lines of a line chart, drawn by the scene graph as one
// triangle strip per line: from each line down to the item's bottom edge, or down to the line
// before it when the lines are stacked. Qt Charts paints an area into its image with QPainter,
// which costs tens of milliseconds per area on a large plot (every covered pixel is blended in
// software, a year of samples on top), while the chart's lines stay with Qt Charts. The lines
// are those of `lines`, thinned to the item's pixel columns as ChartSeries thins them, on the
// value range `rangeFrom` … `rangeTo`; the strip leaves the plot at its edges (clipped). GUI
// thread; the nodes are built on the render thread from the points computed here.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "linesources.h"

class LineFills : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LineSources *lines READ lines WRITE setLines NOTIFY linesChanged)
    // One colour per line, its opacity included; a line without one has no fill.
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(double rangeFrom READ rangeFrom WRITE setRangeFrom NOTIFY rangeChanged)
    Q_PROPERTY(double rangeTo READ rangeTo WRITE setRangeTo NOTIFY rangeChanged)

public:
    explicit LineFills(QQuickItem *parent = nullptr);

    LineSources *lines() const { return m_lines; }
    void setLines(LineSources *lines);
    QVariantList colors() const { return m_colors; }
    void setColors(const QVariantList &colors);
    double rangeFrom() const { return m_rangeFrom; }
    void setRangeFrom(double from);
    double rangeTo() const { return m_rangeTo; }
    void setRangeTo(double to);

    // The upper edge of line `index`'s area in item coordinates, left to right: a list of
    // points. Empty without that line or before the first computation.
    Q_INVOKABLE QVariantList upperEdge(int index) const;
    // The area's lower edge at the same x positions.
    Q_INVOKABLE QVariantList lowerEdge(int index) const;

signals:
    void linesChanged();
    void colorsChanged();
    void rangeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    // One area: pairs of an upper and a lower point at the same x, and its colour.
    struct Strip
    {
        QList<QPointF> upper;
        QList<QPointF> lower;
        QColor color;
    };

    void setBound(double &bound, double value);
    QVariantList edge(int index, QList<QPointF> Strip::*side) const;

    QPointer<LineSources> m_lines;
    QMetaObject::Connection m_linesConnection;
    QVariantList m_colors;
    double m_rangeFrom = 0;
    double m_rangeTo = 1;
    QList<Strip> m_strips;
    bool m_stripsChanged = false;
};
