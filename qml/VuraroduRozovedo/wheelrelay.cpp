/*
 * Filters the wheel events of the target's window and offers each one to the items under the
 * pointer inside the target. follow keeps the filter on the right window and runs whenever the
 * target, its window or the active flag changes. eventFilter passes matching events to relay,
 * which sends a copy to each item from itemsUnder until one accepts; if none does, the window
 * handles the event as usual.
 */
#include "wheelrelay.h"

#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// The visible, enabled items under `scenePoint` from `root` down, the topmost child first at
// each level, deepest first overall.
std::vector<QQuickItem *> itemsUnder(QQuickItem *root, const QPointF &scenePoint)
{
    std::vector<QQuickItem *> found;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0)
            return;
        const QPointF local = item->mapFromScene(scenePoint);
        const bool inside = item->contains(local);
        // A clipping item hides whatever its children draw outside it, so the whole branch is
        // skipped; without clipping, a child may be hit beyond its parent's bounds.
        if (!inside && item->clip())
            return;
        QList<QQuickItem *> children = item->childItems();
        // Later siblings and higher z lie on top.
        std::stable_sort(children.begin(), children.end(),
                         [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        // Goes from the topmost child down and stops at the first branch with a hit, so siblings
        // covered by it get nothing.
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            const std::size_t before = found.size();
            walk(*it);
            if (found.size() != before)
                break;
        }
        // Added after its children, which puts the deepest item first: a row comes before the list
        // that holds it.
        if (inside)
            found.push_back(item);
    };
    walk(root);
    return found;
}

} // namespace

WheelRelay::WheelRelay(QObject *parent)
    : QObject(parent)
{
}

WheelRelay::~WheelRelay()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void WheelRelay::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    // Otherwise the former target would still call follow when it changes windows.
    if (m_target)
        disconnect(m_target, &QQuickItem::windowChanged, this, &WheelRelay::follow);
    m_target = target;
    if (m_target)
        connect(m_target, &QQuickItem::windowChanged, this, &WheelRelay::follow);
    follow();
    emit targetChanged();
}

void WheelRelay::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    follow();
    emit activeChanged();
}

void WheelRelay::follow()
{
    // Must come before m_window is overwritten, or the filter would stay on the former window.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = m_active && m_target ? m_target->window() : nullptr;
    if (m_window)
        m_window->installEventFilter(this);
}

bool WheelRelay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || watched != m_window || !m_active || !m_target)
        return false;
    return relay(*static_cast<QWheelEvent *>(event));
}

bool WheelRelay::relay(QWheelEvent &event)
{
    const QPointF scenePoint = event.position();
    if (!m_target->isVisible()
        || !m_target->contains(m_target->mapFromScene(scenePoint)))
        return false;
    for (QQuickItem *item : itemsUnder(m_target, scenePoint)) {
        // Each item expects the position in its own coordinates, so a fresh event is built for it;
        // the other values are passed on unchanged.
        QWheelEvent local(item->mapFromScene(scenePoint), event.globalPosition(),
                          event.pixelDelta(), event.angleDelta(), event.buttons(),
                          event.modifiers(), event.phase(), event.inverted(), event.source(),
                          event.pointingDevice());
        local.setTimestamp(event.timestamp());
        // Events start out accepted, so the flag is cleared to let only an item that really takes
        // the turn end the loop.
        local.setAccepted(false);
        QCoreApplication::sendEvent(item, &local);
        if (local.isAccepted()) {
            event.accept();
            return true;
        }
    }
    return false;
}
