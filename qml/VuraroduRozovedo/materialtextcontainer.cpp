/*
 * Paints a text field's frame from a handful of properties and animates one number, the focus
 * progress, from 0 (at rest) to 1 (focused or label floated). The setters store a value, ask for a
 * repaint and signal; those for focus, text and label also decide whether the progress runs as an
 * animation or jumps. The animation writes through the same progress setter as the jumps, so
 * paint() has one number to read for both the outline's gap and the filled box's underline.
 */
#include "materialtextcontainer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QtQml/qqmlinfo.h>

#include <cmath>

namespace {

// Progress this close to zero counts as none: no gap in the outline and no focus underline.
constexpr qreal ZeroProgress = 1e-12;

} // namespace

VuraroduRozovedoTextContainer::VuraroduRozovedoTextContainer(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// The running animation is a child of the item and goes with it.
VuraroduRozovedoTextContainer::~VuraroduRozovedoTextContainer() = default;

void VuraroduRozovedoTextContainer::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return;

    const qreal p = m_focusAnimationProgress;
    // A focused outline is drawn 2 pixels thick. The path is made smaller by the pen's width and
    // moved by half of it below, so that the whole stroke stays inside the item.
    const qreal lw = (!m_filled && m_controlHasActiveFocus) ? 2 : 1;
    const qreal W = w - lw;
    const qreal H = h - lw;
    const qreal hp = m_horizontalPadding;
    const qreal hw = m_placeholderTextWidth / 2;
    const bool gapOpen = !m_filled && std::abs(p) > ZeroProgress;

    // The path runs counterclockwise from the gap's left edge to its right edge, and the gap
    // widens from the label's middle. With padding 16, label width 80 and a 2 pixel pen, progress
    // 1 leaves 10 to 100 open and progress 0.5 leaves 30 to 80. With no gap it starts where the
    // top left corner's arc begins.
    const QPointF start(m_filled || p == 0 ? 4 : hp + hw - p * hw - 4 - lw, 0);
    QPainterPath path(start);
    path.lineTo(4, 0);
    path.arcTo(QRectF(0, 0, 8, 8), 90, 90);
    // The filled box has square bottom corners, where its underline runs; the outline is rounded
    // at all four.
    if (m_filled) {
        path.lineTo(0, H);
        path.lineTo(W, H);
    } else {
        path.lineTo(0, H - 8);
        path.arcTo(QRectF(0, H - 8, 8, 8), 180, 90);
        path.lineTo(W - 8, H);
        path.arcTo(QRectF(W - 8, H - 8, 8, 8), 270, 90);
    }
    path.lineTo(W, 4);
    path.arcTo(QRectF(W - 8, 0, 8, 8), 0, 90);
    if (gapOpen)
        path.lineTo(hp + hw + p * hw + 4, 0);
    else
        path.lineTo(start);

    painter->translate(lw / 2, lw / 2);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen pen;
    pen.setWidthF(lw);
    pen.setColor(m_filled ? m_fillColor
                          : (m_controlHasActiveFocus ? m_focusedOutlineColor : m_outlineColor));
    painter->setPen(pen);
    // The outline takes no brush: a brush would fill its path, even when the gap leaves it open.
    painter->setBrush(m_filled ? QBrush(m_fillColor) : QBrush(Qt::NoBrush));
    painter->drawPath(path);

    if (!m_filled)
        return;
    const int bottom = static_cast<int>(H);
    // The resting underline is left out once the focus underline spans the full width.
    if (!qFuzzyCompare(p, 1.0)) {
        pen.setColor(m_outlineColor);
        painter->setPen(pen);
        painter->drawLine(0, bottom, static_cast<int>(W), bottom);
    }
    if (std::abs(p) > ZeroProgress) {
        pen.setColor(m_focusedOutlineColor);
        pen.setWidth(2);
        painter->setPen(pen);
        const int centre = static_cast<int>(W * 0.5);
        // The focus underline grows both ways from the middle. For W = 199 and progress 0.5, half
        // is 49 and the centre 99, so it runs from 50 to 149; at progress 1 it runs from 0 to 199.
        const int half = static_cast<int>(p * W) / 2;
        painter->drawLine(centre - half, bottom, centre + half + 1, bottom);
    }
}

void VuraroduRozovedoTextContainer::setFilled(bool filled)
{
    if (m_filled == filled)
        return;
    m_filled = filled;
    update();
    emit filledChanged();
}

// A filled box animates only when an empty field gains focus; any other focus change sets its
// underline at once. An outline animates both ways while the field is empty and has a label; with
// text in it the gap does not move.
void VuraroduRozovedoTextContainer::setControlHasActiveFocus(bool focus)
{
    if (m_controlHasActiveFocus == focus)
        return;
    m_controlHasActiveFocus = focus;
    if (m_filled) {
        if (focus && !m_controlHasText) {
            animateProgress(0, 1);
        } else {
            // A focus-in animation still running would draw the underline again.
            if (m_animation)
                m_animation->stop();
            setFocusAnimationProgress(focus ? 1 : 0);
            update();
        }
    } else if (!m_controlHasText && m_placeholderHasText) {
        animateProgress(focus ? 0 : 1, focus ? 1 : 0);
    } else {
        // Only the outline's colour and width change.
        update();
    }
    emit controlHasActiveFocusChanged();
}

void VuraroduRozovedoTextContainer::setFillColor(const QColor &color)
{
    if (m_fillColor == color)
        return;
    m_fillColor = color;
    update();
    emit fillColorChanged();
}

void VuraroduRozovedoTextContainer::setOutlineColor(const QColor &color)
{
    if (m_outlineColor == color)
        return;
    m_outlineColor = color;
    update();
    emit outlineColorChanged();
}

void VuraroduRozovedoTextContainer::setFocusedOutlineColor(const QColor &color)
{
    if (m_focusedOutlineColor == color)
        return;
    m_focusedOutlineColor = color;
    update();
    emit focusedOutlineColorChanged();
}

void VuraroduRozovedoTextContainer::setFocusAnimationProgress(qreal progress)
{
    // Compared with 0, qFuzzyCompare matches nothing but 0 itself, so a step to or from zero
    // always gets through.
    if (qFuzzyCompare(m_focusAnimationProgress, progress))
        return;
    m_focusAnimationProgress = progress;
    update();
    emit focusAnimationProgressChanged();
}

void VuraroduRozovedoTextContainer::setPlaceholderTextWidth(qreal width)
{
    if (qFuzzyCompare(m_placeholderTextWidth, width))
        return;
    m_placeholderTextWidth = width;
    update();
    emit placeholderTextWidthChanged();
}

void VuraroduRozovedoTextContainer::setControlHasText(bool hasText)
{
    if (m_controlHasText == hasText)
        return;
    m_controlHasText = hasText;
    settle();
    update();
    emit controlHasTextChanged();
}

void VuraroduRozovedoTextContainer::setPlaceholderHasText(bool hasText)
{
    if (m_placeholderHasText == hasText)
        return;
    m_placeholderHasText = hasText;
    settle();
    update();
    emit placeholderHasTextChanged();
}

void VuraroduRozovedoTextContainer::setHorizontalPadding(int padding)
{
    if (m_horizontalPadding == padding)
        return;
    m_horizontalPadding = padding;
    update();
    emit horizontalPaddingChanged();
}

// Taken up by the next animation; one already running keeps its duration, and nothing needs
// repainting.
void VuraroduRozovedoTextContainer::setAnimationDuration(int duration)
{
    if (m_animationDuration == duration)
        return;
    m_animationDuration = duration;
    emit animationDurationChanged();
}

void VuraroduRozovedoTextContainer::componentComplete()
{
    // The properties get their first values one after another, so the gap is settled again once
    // they are all in.
    QQuickPaintedItem::componentComplete();
    if (!parentItem())
        qmlWarning(this) << "Expected parent item by component completion!";
    settle();
}

// An outlined field's gap follows its text and label at once; a running focus animation keeps
// control while neither rule applies.
void VuraroduRozovedoTextContainer::settle()
{
    if (m_filled)
        return;
    if (m_controlHasText && m_placeholderHasText)
        setFocusAnimationProgress(1);
    else if (!m_controlHasText && !m_controlHasActiveFocus && m_focusAnimationProgress != 0)
        setFocusAnimationProgress(0);
}

void VuraroduRozovedoTextContainer::animateProgress(qreal from, qreal to)
{
    // Two running animations would both write the progress, so the earlier one is stopped first.
    // Stopping one that has already ended does nothing.
    if (m_animation)
        m_animation->stop();
    // Finds the property by its name, which must match the Q_PROPERTY in the header; each step
    // goes through setFocusAnimationProgress() and so repaints.
    auto *animation = new QPropertyAnimation(this, "focusAnimationProgress", this);
    animation->setDuration(m_animationDuration);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(from);
    animation->setEndValue(to);
    m_animation = animation;
    // The animation deletes itself when it stops; the guarded pointer then turns null, which the
    // checks before stop() rely on.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
