#include "openforms.h"

#include <QQuickWindow>
#include <QVariant>

OpenForms::OpenForms(QObject *parent)
    : QObject(parent)
{ }

namespace {

// Whether `object` lies inside `screen`: through the items it is placed in, or for an object
// that is no item (a popup), through the object that holds it.
bool inside(const QObject *object, const QQuickItem *screen)
{
    while (object) {
        if (object == screen)
            return true;
        const auto *item = qobject_cast<const QQuickItem *>(object);
        const QObject *up = item && item->parentItem() ? item->parentItem() : object->parent();
        object = up;
    }
    return false;
}

} // namespace

bool OpenForms::over(QQuickItem *screen)
{
    QQuickWindow *window = screen ? screen->window() : nullptr;
    // The window's root item holds the overlay beside the content.
    QQuickItem *root = window ? window->contentItem() : nullptr;
    if (!root)
        return false;
    // Every popup of the window is shown in its overlay, by an item whose object parent is
    // the popup; the popup's own parent is what declared it.
    for (const QQuickItem *layer : root->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (const QQuickItem *shown : layer->childItems()) {
            const QObject *popup = shown->parent();
            if (popup && popup->inherits("QQuickPopup") && popup->property("opened").toBool()
                && inside(popup->parent(), screen))
                return true;
        }
    }
    return false;
}
