// Finding and scrolling to items of a window's visual tree, as the screen tests need them.
#pragma once

#include <QCoreApplication>
#include <QQuickItem>
#include <QString>

// The first item under `root` (itself included) with that object name, through the visual tree.
inline QQuickItem *findIn(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// Scrolls the open dialog's content so that the field is in view (a person's wheel).
inline void revealInDialog(QQuickItem *field)
{
    QQuickItem *flickable = nullptr;
    // A list that does not scroll by itself (one as tall as its rows) moves with the page.
    for (QQuickItem *up = field->parentItem(); up && !flickable; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable") && up->property("interactive").toBool())
            flickable = up;
    }
    if (!flickable)
        return;
    QQuickItem *contentItem = flickable->property("contentItem").value<QQuickItem *>();
    const qreal top = field->mapToItem(contentItem, QPointF(0, 0)).y();
    const qreal contentY = flickable->property("contentY").toReal();
    const qreal height = flickable->height();
    if (top < contentY)
        flickable->setProperty("contentY", top);
    else if (top + field->height() > contentY + height)
        flickable->setProperty("contentY", top + field->height() - height);
    QCoreApplication::processEvents();
}
