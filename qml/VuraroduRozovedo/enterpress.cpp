#include "enterpress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <functional>

namespace {

QPointer<QQuickItem> &enterOrigin()
{
    static QPointer<QQuickItem> origin;
    return origin;
}

bool isEnter(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

class EnterPressFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(*key))
            return false;
        // The window has the press before any of its items.
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            if (event->type() == QEvent::KeyPress)
                enterOrigin() = window->activeFocusItem();
            return false;
        }
        // Only the button that has the keyboard: an Enter that a field inside a list row left
        // unused climbs to the row and is no press of it.
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (!item || !item->window() || item->window()->activeFocusItem() != item
            || !EnterPress::pressesOnEnter(item))
            return false;
        QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier,
                        QStringLiteral(" "), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(item, &space);
        // A button that took no Space (one not pressed when the key comes up) leaves the
        // Enter to the items around it.
        key->setAccepted(space.isAccepted());
        return true;
    }
};

void installOnStart()
{
    EnterPress::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOnStart)

EnterPress::EnterPress(QObject *parent)
    : QObject(parent)
{
    install();
}

QQuickItem *EnterPress::pressedOn() const
{
    return enterOrigin().data();
}

QQuickItem *EnterPress::soleField(QQuickItem *root) const
{
    QQuickItem *found = nullptr;
    int count = 0;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (count > 1 || !item->isVisible() || !item->isEnabled())
            return;
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) {
            if (!item->property("readOnly").toBool()) {
                found = item;
                ++count;
            }
            return;
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    if (root)
        walk(root);
    return count == 1 ? found : nullptr;
}

bool EnterPress::pressesOnEnter(const QObject *item)
{
    if (!item)
        return false;
    for (const char *toggle : {"QQuickCheckDelegate", "QQuickRadioDelegate", "QQuickSwitchDelegate"}) {
        if (item->inherits(toggle))
            return false;
    }
    // A checkable list row is an option row, a check box by another look.
    if (item->inherits("QQuickItemDelegate") && item->property("checkable").toBool())
        return false;
    for (const char *button : {"QQuickButton", "QQuickTabButton", "QQuickItemDelegate", "QQuickMenuItem"}) {
        if (item->inherits(button))
            return true;
    }
    return false;
}

void EnterPress::install()
{
    // Goes with the application, and a later application gets its own.
    static QPointer<QObject> installed;
    auto *application = QCoreApplication::instance();
    if (!application || installed)
        return;
    installed = new EnterPressFilter(application);
    application->installEventFilter(installed);
}
