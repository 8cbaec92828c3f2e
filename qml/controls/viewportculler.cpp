#include "viewportculler.h"

#include <QQuickWindow>
#include <QtQuick/private/qquickitem_p.h>

ViewportCuller::ViewportCuller(QQuickItem *parent)
    : QQuickItem(parent)
{ }

ViewportCuller::~ViewportCuller()
{
    // Children left hidden by a culler that is gone would never show again.
    uncullAll();
}

void ViewportCuller::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    if (m_target) {
        disconnect(m_target, nullptr, this, nullptr);
        const auto children = m_target->childItems();
        for (QQuickItem *child : children)
            disconnect(child, nullptr, this, nullptr);
    }
    m_watched.clear();
    m_inView.clear();
    uncullAll();
    m_target = target;
    if (m_target) {
        connect(m_target, &QQuickItem::childrenChanged, this, [this] {
            watchChildren();
            schedule();
        });
        connect(m_target, &QObject::destroyed, this, [this] { m_culled.clear(); });
    }
    watchAncestors();
    watchChildren();
    schedule();
    emit targetChanged();
}

void ViewportCuller::setMargin(qreal margin)
{
    if (qFuzzyCompare(m_margin, margin))
        return;
    m_margin = margin;
    schedule();
    emit marginChanged();
}

void ViewportCuller::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    schedule();
    emit activeChanged();
}

QRectF ViewportCuller::visibleArea() const
{
    if (!m_target || !m_target->window())
        return {};
    QQuickItem *root = m_target->window()->contentItem();
    QRectF area = m_target->mapRectFromItem(root, root->boundingRect());
    for (QQuickItem *ancestor = m_target->parentItem(); ancestor;
         ancestor = ancestor->parentItem()) {
        if (ancestor->clip())
            area &= m_target->mapRectFromItem(ancestor, ancestor->boundingRect());
    }
    return area;
}

void ViewportCuller::updatePolish()
{
    const int before = culledCount();
    // Those that left the layer since (or went): they must not stay hidden elsewhere.
    for (const QPointer<QQuickItem> &item : std::as_const(m_culled)) {
        if (item && item->parentItem() != m_target)
            QQuickItemPrivate::get(item)->setCulled(false);
    }
    m_culled.clear();
    if (m_target) {
        const bool cullAny = m_active && m_target->window() != nullptr;
        const QRectF view = cullAny ? visibleArea() : QRectF();
        const auto children = m_target->childItems();
        for (QQuickItem *child : children) {
            const bool cull = cullAny && wouldCull(child, view);
            setCulled(child, cull);
            tellInView(child, !cull);
        }
    }
    if (culledCount() != before)
        emit culledCountChanged();
}

void ViewportCuller::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        watchAncestors();
        schedule();
    }
}

void ViewportCuller::schedule()
{
    // Once a frame, before the scene graph takes the items' state.
    polish();
}

void ViewportCuller::watchAncestors()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_ancestorConnections))
        disconnect(connection);
    m_ancestorConnections.clear();
    for (QQuickItem *item = m_target; item; item = item->parentItem()) {
        for (const auto signal :
             {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
              &QQuickItem::heightChanged, &QQuickItem::scaleChanged, &QQuickItem::rotationChanged})
            m_ancestorConnections.append(connect(item, signal, this, &ViewportCuller::schedule));
        m_ancestorConnections.append(
                connect(item, &QQuickItem::clipChanged, this, &ViewportCuller::schedule));
        m_ancestorConnections.append(connect(item, &QQuickItem::parentChanged, this, [this] {
            watchAncestors();
            schedule();
        }));
        m_ancestorConnections.append(connect(item, &QQuickItem::transformOriginChanged, this,
                                             &ViewportCuller::schedule));
    }
}

void ViewportCuller::watchChildren()
{
    if (!m_target)
        return;
    // A layer gains or loses its children one at a time: connecting all of them again each
    // time (a unique connection looks through the sender's connections) made opening or
    // closing a canvas of hundreds of tiles and curves quadratic. Only a child not yet
    // watched is connected; one that left is forgotten here, and connected again (once, as
    // the connection is unique) should it come back.
    const auto children = m_target->childItems();
    QSet<const QQuickItem *> current;
    current.reserve(children.size());
    for (QQuickItem *child : children) {
        current.insert(child);
        if (m_watched.contains(child))
            continue;
        for (const auto signal :
             {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
              &QQuickItem::heightChanged, &QQuickItem::scaleChanged, &QQuickItem::rotationChanged})
            connect(child, signal, this, &ViewportCuller::schedule, Qt::UniqueConnection);
        connect(child, &QQuickItem::transformOriginChanged, this, &ViewportCuller::schedule,
                Qt::UniqueConnection);
    }
    m_watched = std::move(current);
    // One that left is told again should it come back.
    for (auto it = m_inView.begin(); it != m_inView.end();) {
        if (m_watched.contains(*it))
            ++it;
        else
            it = m_inView.erase(it);
    }
}

bool ViewportCuller::wouldCull(QQuickItem *child, const QRectF &view) const
{
    if (!m_active || !m_target || !m_target->window())
        return false;
    // A child of no size may draw anywhere around its point: it always stays.
    const QRectF box = child->mapRectToItem(m_target, child->boundingRect());
    return !box.isEmpty()
           && !box.adjusted(-m_margin, -m_margin, m_margin, m_margin).intersects(view);
}

void ViewportCuller::tellInView(QQuickItem *item, bool inView)
{
    if (m_inView.contains(item) == inView)
        return;
    // Looked up at each change, which is rare: a QML object's meta-object is its own.
    const QMetaObject *type = item->metaObject();
    const int index = type->indexOfProperty("inView");
    if (index < 0)
        return;
    if (inView)
        m_inView.insert(item);
    else
        m_inView.remove(item);
    // May make the child's view at once (a loader turning synchronous).
    type->property(index).write(item, inView);
}

void ViewportCuller::uncullAll()
{
    const bool any = !m_culled.isEmpty();
    for (const QPointer<QQuickItem> &item : std::as_const(m_culled)) {
        if (item)
            QQuickItemPrivate::get(item)->setCulled(false);
    }
    m_culled.clear();
    if (any)
        emit culledCountChanged();
}

void ViewportCuller::setCulled(QQuickItem *item, bool culled)
{
    QQuickItemPrivate::get(item)->setCulled(culled);
    if (culled)
        m_culled.append(item);
}
