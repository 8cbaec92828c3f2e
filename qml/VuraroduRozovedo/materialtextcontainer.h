// The painted frame behind the module's text fields: Material's filled box with its focus
// underline, or the outline whose top edge opens a gap for the floated label. The focus
// progress (label gap, underline length) is animated by the item itself when the field's focus
// changes, and settled at once when its text or label comes or goes.
#pragma once

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

class QPropertyAnimation;

class VuraroduRozovedoTextContainer : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY filledChanged)
    Q_PROPERTY(bool controlHasActiveFocus READ controlHasActiveFocus WRITE setControlHasActiveFocus
                   NOTIFY controlHasActiveFocusChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(QColor outlineColor READ outlineColor WRITE setOutlineColor NOTIFY outlineColorChanged)
    Q_PROPERTY(QColor focusedOutlineColor READ focusedOutlineColor WRITE setFocusedOutlineColor
                   NOTIFY focusedOutlineColorChanged)
    Q_PROPERTY(qreal focusAnimationProgress READ focusAnimationProgress WRITE
                   setFocusAnimationProgress NOTIFY focusAnimationProgressChanged)
    Q_PROPERTY(qreal placeholderTextWidth READ placeholderTextWidth WRITE setPlaceholderTextWidth
                   NOTIFY placeholderTextWidthChanged)
    Q_PROPERTY(bool controlHasText READ controlHasText WRITE setControlHasText NOTIFY
                   controlHasTextChanged)
    Q_PROPERTY(bool placeholderHasText READ placeholderHasText WRITE setPlaceholderHasText NOTIFY
                   placeholderHasTextChanged)
    Q_PROPERTY(int horizontalPadding READ horizontalPadding WRITE setHorizontalPadding NOTIFY
                   horizontalPaddingChanged)
    Q_PROPERTY(int animationDuration READ animationDuration WRITE setAnimationDuration NOTIFY
                   animationDurationChanged)
    QML_NAMED_ELEMENT(MaterialTextContainer)

public:
    explicit VuraroduRozovedoTextContainer(QQuickItem *parent = nullptr);
    ~VuraroduRozovedoTextContainer() override;

    // Draws nothing while the width or height is zero or less.
    void paint(QPainter *painter) override;

    bool filled() const { return m_filled; }
    void setFilled(bool filled);
    bool controlHasActiveFocus() const { return m_controlHasActiveFocus; }
    // Starts or ends the focus animation, so the order matters: text and label flags that are
    // already set decide whether it animates or jumps.
    void setControlHasActiveFocus(bool focus);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    QColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const QColor &color);
    QColor focusedOutlineColor() const { return m_focusedOutlineColor; }
    void setFocusedOutlineColor(const QColor &color);
    qreal focusAnimationProgress() const { return m_focusAnimationProgress; }
    // Expected between 0 and 1 and not clamped. It is written from QML, by the animation and by
    // settle(); a running animation overwrites a value set meanwhile at its next step.
    void setFocusAnimationProgress(qreal progress);
    qreal placeholderTextWidth() const { return m_placeholderTextWidth; }
    // The label's width as floated; the gap at full progress is this plus a little room on both
    // sides.
    void setPlaceholderTextWidth(qreal width);
    bool controlHasText() const { return m_controlHasText; }
    // Text in an outlined, labelled field holds the gap open without focus; a filled box keeps its
    // progress.
    void setControlHasText(bool hasText);
    bool placeholderHasText() const { return m_placeholderHasText; }
    // Without a label, focus starts no gap animation in an outline, and settle() does not open the
    // gap.
    void setPlaceholderHasText(bool hasText);
    int horizontalPadding() const { return m_horizontalPadding; }
    // The left edge of the floated label, from which the gap's middle is worked out; it has no
    // effect on a filled box.
    void setHorizontalPadding(int padding);
    int animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(int duration);

signals:
    void filledChanged();
    void controlHasActiveFocusChanged();
    void fillColorChanged();
    void outlineColorChanged();
    void focusedOutlineColorChanged();
    // Sent for each step of a running animation, so bindings to the progress run once per step.
    void focusAnimationProgressChanged();
    void placeholderTextWidthChanged();
    void controlHasTextChanged();
    void placeholderHasTextChanged();
    void horizontalPaddingChanged();
    void animationDurationChanged();

protected:
    void componentComplete() override;

private:
    // Outlined fields only: sets the progress to 1 for text with a label, to 0 for an empty field
    // without focus, and otherwise leaves it.
    void settle();
    // Replaces the running animation, if there is one, and starts at `from`, whatever the progress
    // is now.
    void animateProgress(qreal from, qreal to);

    bool m_filled = false;
    bool m_controlHasActiveFocus = false;
    // Used by the filled box alone, for both its face and its edge.
    QColor m_fillColor;
    // The outline without focus, or the filled box's resting underline.
    QColor m_outlineColor;
    // The outline with focus, or the filled box's growing underline.
    QColor m_focusedOutlineColor;
    qreal m_focusAnimationProgress = 0;
    qreal m_placeholderTextWidth = 0;
    bool m_controlHasText = false;
    bool m_placeholderHasText = false;
    int m_horizontalPadding = 0;
    // In milliseconds.
    int m_animationDuration = 300;
    // Guarded because the animation deletes itself on stopping; null when none is left.
    QPointer<QPropertyAnimation> m_animation;
};
