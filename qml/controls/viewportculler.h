// Leaves the children of a tile layer that lie wholly outside the window's view of the layer
// out of the drawing, as Qt's own item views do with the delegates they keep beyond their
// view. The view is the window cut by every clipping ancestor (a flickable's frame). A child
// left out keeps its `visible`, its bindings and its input; the scene graph only skips it, so
// a plan of hundreds of tiles draws just those in view while it pans or zooms. The choice is
// made again once a frame (at polish) after the layer, an ancestor or a child moved, resized,
// turned or scaled, or the children changed. A child with a bool property `inView` is told
// whether it is drawn: a plan tile makes what it draws synchronously only once it is in view
// and the rest between frames, so a plan of hundreds of zones shows at once. GUI thread.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class ViewportCuller : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    // The item whose children are culled.
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    // Layer units kept around each child: what a child draws a little outside its box (a
    // shadow, a label) shows as soon as the child comes near the view.
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)
    // Off: every child is drawn.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    // How many children are left out now.
    Q_PROPERTY(int culledCount READ culledCount NOTIFY culledCountChanged)

public:
    explicit ViewportCuller(QQuickItem *parent = nullptr);
    ~ViewportCuller() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    qreal margin() const { return m_margin; }
    void setMargin(qreal margin);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    int culledCount() const { return int(m_culled.size()); }

    // The part of the target that the window shows, in the target's units; empty when none.
    QRectF visibleArea() const;

signals:
    void targetChanged();
    void marginChanged();
    void activeChanged();
    void culledCountChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void schedule();
    void watchAncestors();
    void watchChildren();
    void uncullAll();
    void setCulled(QQuickItem *item, bool culled);
    // Whether a child of the target lies wholly outside `view` (the target's units), widened
    // by the margin.
    bool wouldCull(QQuickItem *child, const QRectF &view) const;
    void tellInView(QQuickItem *item, bool inView);

    QPointer<QQuickItem> m_target;
    qreal m_margin = 64;
    bool m_active = true;
    QList<QMetaObject::Connection> m_ancestorConnections;
    QList<QPointer<QQuickItem>> m_culled;
    // The target's children as last seen, each connected to schedule(); compared only by
    // address, never followed.
    QSet<const QQuickItem *> m_watched;
    // The children told they are in view, to tell each only of a change.
    QSet<const QQuickItem *> m_inView;
};
