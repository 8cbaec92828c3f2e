// The Material elevation shadow of a rectangle, drawn as one picture made on the processor:
// the same three soft shadows that the Material style's elevation effect draws, without the
// effect's offscreen layer and shader programs. Placed under the item that casts it (as a
// child at z -1, filling it). GUI thread; the picture is made when the scene is synchronised.
#pragma once

#include <QImage>
#include <QQuickItem>
#include <QRectF>

namespace fluid {

class ElevationShadow : public QQuickItem
{
    Q_OBJECT
    // The Material elevation, clamped to 0..MaximumElevation; 0 draws nothing.
    Q_PROPERTY(int elevation READ elevation WRITE setElevation NOTIFY elevationChanged)
    // The corner radius of the rectangle that casts the shadow.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // The rectangle spans its parent's width (height): the shadow does not round off at its
    // ends, as the effect's fullWidth (fullHeight).
    Q_PROPERTY(bool fullWidth READ fullWidth WRITE setFullWidth NOTIFY fullWidthChanged)
    Q_PROPERTY(bool fullHeight READ fullHeight WRITE setFullHeight NOTIFY fullHeightChanged)

public:
    static constexpr int MaximumElevation = 24;
    // The effect draws into a layer that reaches this far past the rectangle on every side.
    static constexpr int Reach = 100;

    explicit ElevationShadow(QQuickItem *parent = nullptr);

    int elevation() const { return m_elevation; }
    void setElevation(int elevation);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool fullWidth() const { return m_fullWidth; }
    void setFullWidth(bool fullWidth);
    bool fullHeight() const { return m_fullHeight; }
    void setFullHeight(bool fullHeight);

    struct Picture
    {
        QImage image;
        // Where the picture lies, in the item's coordinates.
        QRectF rect;
    };
    // The shadow of a width × height rectangle at the device pixel ratio: premultiplied, in
    // device pixels. An empty picture for no elevation or an empty rectangle.
    static Picture render(qreal width, qreal height, qreal radius, int elevation, bool fullWidth,
                          bool fullHeight, qreal devicePixelRatio);

signals:
    void elevationChanged();
    void radiusChanged();
    void fullWidthChanged();
    void fullHeightChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void changed();

    int m_elevation = 0;
    qreal m_radius = 0;
    bool m_fullWidth = false;
    bool m_fullHeight = false;
    bool m_pictureDirty = true;
    QRectF m_pictureRect;
};

} // namespace fluid
