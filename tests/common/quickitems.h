// Finding and scrolling to items of a window's visual tree, as the screen tests need them.
#pragma once

#include <QCoreApplication>
#include <QQuickItem>
#include <QString>
#include <QStringList>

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

// The first shown button under `root` (itself included) that reads one of the texts, mnemonic
// ampersands aside.
inline QQuickItem *buttonIn(QQuickItem *root, const QStringList &texts)
{
    if (!root)
        return nullptr;
    if (root->isVisible() && root->inherits("QQuickAbstractButton")
        && texts.contains(root->property("text").toString().remove(u'&')))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = buttonIn(child, texts))
            return found;
    }
    return nullptr;
}

// Such a button in the whole tree of the window or popup that holds `item`: the button box of
// a dialog around a known item.
inline QQuickItem *buttonBeside(QQuickItem *item, const QStringList &texts)
{
    while (item && item->parentItem())
        item = item->parentItem();
    return buttonIn(item, texts);
}
