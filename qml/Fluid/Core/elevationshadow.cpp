/*
 * Paints the soft shadow of a rectangle into a QImage and shows it as one scene graph texture. The
 * setters and the geometry and item hooks go through changed(), which marks the picture stale and
 * asks for a frame. At the next synchronisation updatePaintNode sees the mark and calls render,
 * which turns the elevation's three shadows into quads with glowOf, shades them with smoothstep
 * and stacks them into one image. Frames without the mark keep the texture. render is static and
 * reads nothing of the item.
 */
#include "qml/Fluid/Core/elevationshadow.h"

#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace fluid {

namespace {

// In logical pixels: offset moves the shadow down, blur widens its fading edge, and spread grows
// the rectangle on each side or, when negative, shrinks it.
struct BoxShadow
{
    int offset;
    int blur;
    int spread;
};

// The Material style's three shadows of every elevation (its values from Angular Material)
// and their strengths: the shadow looks as the style's own elevation effect draws it.
constexpr std::array<std::array<BoxShadow, 3>, ElevationShadow::MaximumElevation + 1> shadows{{
        {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {{{1, 3, 0}, {1, 1, 0}, {2, 1, -1}}},
        {{{1, 5, 0}, {2, 2, 0}, {3, 1, -2}}},
        {{{1, 8, 0}, {3, 4, 0}, {3, 3, -2}}},
        {{{2, 4, -1}, {4, 5, 0}, {1, 10, 0}}},
        {{{3, 5, -1}, {5, 8, 0}, {1, 14, 0}}},
        {{{3, 5, -1}, {6, 10, 0}, {1, 18, 0}}},
        {{{4, 5, -2}, {7, 10, 1}, {2, 16, 1}}},
        {{{5, 5, -3}, {8, 10, 1}, {3, 14, 2}}},
        {{{5, 6, -3}, {9, 12, 1}, {3, 16, 2}}},
        {{{6, 6, -3}, {10, 14, 1}, {4, 18, 3}}},
        {{{6, 7, -4}, {11, 15, 1}, {4, 20, 3}}},
        {{{7, 8, -4}, {12, 17, 2}, {5, 22, 4}}},
        {{{7, 8, -4}, {13, 19, 2}, {5, 24, 4}}},
        {{{7, 9, -4}, {14, 21, 2}, {5, 26, 4}}},
        {{{8, 9, -5}, {15, 22, 2}, {6, 28, 5}}},
        {{{8, 10, -5}, {16, 24, 2}, {6, 30, 5}}},
        {{{8, 11, -5}, {17, 26, 2}, {6, 32, 5}}},
        {{{9, 11, -5}, {18, 28, 2}, {7, 34, 6}}},
        {{{9, 12, -6}, {19, 29, 2}, {7, 36, 6}}},
        {{{10, 13, -6}, {20, 31, 3}, {8, 38, 7}}},
        {{{10, 13, -6}, {21, 33, 3}, {8, 40, 7}}},
        {{{10, 14, -6}, {22, 35, 3}, {8, 42, 7}}},
        {{{11, 14, -7}, {23, 36, 3}, {9, 44, 8}}},
        {{{11, 15, -7}, {24, 38, 3}, {9, 46, 8}}},
}};
// Indexed together with the inner array of shadows; at full density they give alphas of 51, 36 and
// 31 out of 255.
constexpr std::array<double, 3> strengths{0.2, 0.14, 0.12};

// One soft rectangle as the style's glow shader draws it: its quad in the item's logical
// coordinates and the shader's parameters.
struct Glow
{
    QRectF quad;
    double relativeSizeX;
    double relativeSizeY;
    double strength;
};

// Example: {1, 3, 0} under a 100 by 50 rectangle of radius 0. The corner is 3 and the glow radius
// 1.5, so the quad is 100 + 3 + 6 = 109 wide and 59 high and starts at (-4.5, -3.5). The fade is
// 0.9025 * 1.5 + 6, about 7.35 pixels, or 0.067 of the width.
Glow glowOf(const BoxShadow &box, double strength, double width, double height, double radius,
            bool fullWidth, bool fullHeight)
{
    const double cornerRadius = box.blur + radius;
    const double boxWidth = width + 2 * box.spread + (fullWidth ? 2 * cornerRadius : 0);
    const double boxHeight = height + 2 * box.spread + (fullHeight ? 2 * cornerRadius : 0);
    const double glowRadius = box.blur / 2.0;
    // The corner stays within half the shorter side plus the glow radius, and at zero or more even
    // when a negative spread is larger than a small box.
    const double clamped = std::max(0.0, std::min(cornerRadius, std::min(boxWidth, boxHeight) / 2
                                                                        + glowRadius));
    const double quadWidth = boxWidth + 2 * glowRadius + 2 * clamped;
    const double quadHeight = boxHeight + 2 * glowRadius + 2 * clamped;
    // Centred on the rectangle, moved down by the shadow's offset.
    const QRectF quad((width - quadWidth) / 2, (height - quadHeight) / 2 + box.offset, quadWidth,
                      quadHeight);
    const double inverseSpread = 0.95;
    const double relativeSizeX = (inverseSpread * inverseSpread * glowRadius + 2 * clamped)
                                 / quadWidth;
    // The vertical part is the horizontal one rescaled by the quad's proportions, so the fade is
    // equally many pixels wide on both axes.
    return {quad, relativeSizeX, relativeSizeX * quadWidth / quadHeight, strength};
}

double smoothstep(double edge, double x)
{
    // A ramp of no width becomes a step, which also keeps the division below from meeting zero.
    if (edge <= 0)
        return x >= edge ? 1 : 0;
    const double t = std::clamp(x / edge, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

ElevationShadow::ElevationShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void ElevationShadow::setElevation(int elevation)
{
    if (m_elevation == elevation)
        return;
    // Stored as given: an elevation of 30 reads back as 30 and is drawn as 24, since only render
    // clamps it.
    m_elevation = elevation;
    changed();
    emit elevationChanged();
}

void ElevationShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    changed();
    emit radiusChanged();
}

void ElevationShadow::setFullWidth(bool fullWidth)
{
    if (m_fullWidth == fullWidth)
        return;
    m_fullWidth = fullWidth;
    changed();
    emit fullWidthChanged();
}

void ElevationShadow::setFullHeight(bool fullHeight)
{
    if (m_fullHeight == fullHeight)
        return;
    m_fullHeight = fullHeight;
    changed();
    emit fullHeightChanged();
}

// update() alone would show the old texture again; the mark is what makes updatePaintNode render a
// new one.
void ElevationShadow::changed()
{
    m_pictureDirty = true;
    update();
}

void ElevationShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone needs no new picture, because the picture's rectangle is in the item's own
    // coordinates.
    if (newGeometry.size() != oldGeometry.size())
        changed();
}

void ElevationShadow::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // The picture is made in device pixels and its texture by the window, so another ratio or
    // window makes them stale.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        changed();
}

ElevationShadow::Picture ElevationShadow::render(qreal width, qreal height, qreal radius,
                                                 int elevation, bool fullWidth, bool fullHeight,
                                                 qreal devicePixelRatio)
{
    const int level = std::clamp(elevation, 0, MaximumElevation);
    // Written as negations so that NaN is turned away along with zero and negative values.
    if (level == 0 || !(width > 0) || !(height > 0) || !(devicePixelRatio > 0))
        return {};
    std::array<Glow, 3> glows;
    QRectF bounds;
    for (size_t i = 0; i < glows.size(); ++i) {
        glows[i] = glowOf(shadows[level][i], strengths[i], width, height, std::max(0.0, radius),
                          fullWidth, fullHeight);
        bounds |= glows[i].quad;
    }
    // The effect's layer ends this far past the rectangle.
    bounds &= QRectF(-Reach, -Reach, width + 2 * Reach, height + 2 * Reach);
    // On whole device pixels from the item's origin, as the layer's pixels lie.
    const QRect pixels(QPoint(int(std::floor(bounds.left() * devicePixelRatio)),
                              int(std::floor(bounds.top() * devicePixelRatio))),
                       QPoint(int(std::ceil(bounds.right() * devicePixelRatio)) - 1,
                              int(std::ceil(bounds.bottom() * devicePixelRatio)) - 1));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    for (const Glow &glow : glows) {
        const QRectF quad(glow.quad.topLeft() * devicePixelRatio,
                          glow.quad.size() * devicePixelRatio);
        // Pixels whose centres the quad covers, as the rasteriser fills it.
        const int firstX = std::max(pixels.left(), int(std::ceil(quad.left() - 0.5)));
        // The end is exclusive: a right edge at 104.5 gives 104, so pixel 103, with its centre at
        // 103.5, is the last one filled.
        const int endX = std::min(pixels.right() + 1, int(std::ceil(quad.right() - 0.5)));
        const int firstY = std::max(pixels.top(), int(std::ceil(quad.top() - 0.5)));
        const int endY = std::min(pixels.bottom() + 1, int(std::ceil(quad.bottom() - 0.5)));
        // A pixel's shade is a horizontal factor times a vertical one, so the horizontal factors
        // are worked out once and reused by the quad's rows.
        std::vector<double> across(size_t(std::max(0, endX - firstX)));
        for (int x = firstX; x < endX; ++x) {
            const double u = (x + 0.5 - quad.left()) / quad.width();
            across[size_t(x - firstX)] = smoothstep(glow.relativeSizeX, 0.5 - std::abs(0.5 - u));
        }
        for (int y = firstY; y < endY; ++y) {
            const double v = (y + 0.5 - quad.top()) / quad.height();
            const double down = smoothstep(glow.relativeSizeY, 0.5 - std::abs(0.5 - v));
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y - pixels.top()));
            for (int x = firstX; x < endX; ++x) {
                const double alpha = across[size_t(x - firstX)] * down;
                // Alpha up to 0.025 becomes nothing and from 0.975 full; squaring then thins the
                // outer fade. At strength 0.2 an alpha of 0.5 gives 0.2 * 0.25 * 255 = 12.75,
                // stored as 13.
                const double spread = std::clamp((alpha - 0.025) / 0.95, 0.0, 1.0);
                const int source = int(std::lround(glow.strength * spread * spread * 255));
                if (source == 0)
                    continue;
                // Black over what the earlier shadows left, in the layer's eight bits.
                QRgb &pixel = line[x - pixels.left()];
                const int below = qAlpha(pixel);
                // Black stays zero when premultiplied, so only alpha is composed, and the 127
                // rounds to nearest. Where all three shadows are full, 51 becomes 36 + 44 = 80 and
                // then 31 + 70 = 101.
                pixel = qRgba(0, 0, 0, source + (below * (255 - source) + 127) / 255);
            }
        }
    }
    return {image, QRectF(QPointF(pixels.topLeft()) / devicePixelRatio,
                          QSizeF(pixels.size()) / devicePixelRatio)};
}

namespace {

// A texture node that owns the texture it shows, the previous one going when replaced.
class PictureNode : public QSGSimpleTextureNode
{
public:
    void setPicture(QSGTexture *texture)
    {
        // The node must let go of the old texture before reset deletes it. The texture passed has
        // to be a new one: the held one would be deleted while still shown.
        setTexture(texture);
        m_texture.reset(texture);
    }

private:
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace

QSGNode *ElevationShadow::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(oldNode);
    if (m_pictureDirty) {
        m_pictureDirty = false;
        const Picture picture = render(width(), height(), m_radius, m_elevation, m_fullWidth,
                                       m_fullHeight, window()->effectiveDevicePixelRatio());
        m_pictureRect = picture.rect;
        if (picture.image.isNull()) {
            // Null takes the shadow out of the scene; the next picture that is not empty starts
            // with a new node.
            delete node;
            return nullptr;
        }
        if (!node) {
            node = new PictureNode;
            // The layer's pixels are laid one to one, unfiltered.
            node->setFiltering(QSGTexture::Nearest);
        }
        node->setPicture(window()->createTextureFromImage(picture.image));
    }
    if (node)
        node->setRect(m_pictureRect);
    return node;
}

} // namespace fluid
