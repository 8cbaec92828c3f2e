#include "keyboardfocus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace {

const char *const RingName = "keyboardFocusRing";

// The position along one axis that shows [start, start + length) of the content in a view of
// `view` pixels now at `position`, moved by the least; between `lowest` and `highest`.
qreal shownPosition(qreal position, qreal start, qreal length, qreal view, qreal lowest,
                    qreal highest)
{
    const qreal margin = KeyboardFocus::Margin;
    qreal wanted = position;
    if (length + 2 * margin > view) {
        // Larger than the view (a plan, a canvas, a long text): a part of it in view stays
        // as the operator panned it; one wholly out of it comes in at its start.
        if (start < position + view && start + length > position)
            return position;
        wanted = start - std::max(0.0, (view - length) / 2);
    } else if (start - margin < position)
        wanted = start - margin;
    else if (start + length + margin > position + view)
        wanted = start + length + margin - view;
    return std::clamp(wanted, lowest, std::max(lowest, highest));
}

qreal number(const QQuickItem *item, const char *name)
{
    return item->property(name).toReal();
}

// Whether the flickable's own placing of its current item wins: a list in a strict
// highlight range (a swipe view's pages) would move back at once, and a page beside the
// current one shown so would leave the view between pages.
bool placesItsOwnItems(const QQuickItem *flickable)
{
    constexpr int StrictlyEnforceRange = 2;
    return flickable->inherits("QQuickItemView")
            && flickable->property("highlightRangeMode").toInt() == StrictlyEnforceRange;
}

// Shows `rect` (in the flickable's content coordinates) in the flickable's view; the part of
// it that the view then shows, in the flickable's own coordinates.
QRectF show(QQuickItem *flickable, QQuickItem *content, const QRectF &rect)
{
    const qreal width = flickable->width();
    const qreal height = flickable->height();
    const qreal x = number(flickable, "contentX");
    const qreal y = number(flickable, "contentY");
    const qreal lowestX = number(flickable, "originX") - number(flickable, "leftMargin");
    const qreal highestX = number(flickable, "originX") + number(flickable, "contentWidth")
            + number(flickable, "rightMargin") - width;
    const qreal lowestY = number(flickable, "originY") - number(flickable, "topMargin");
    const qreal highestY = number(flickable, "originY") + number(flickable, "contentHeight")
            + number(flickable, "bottomMargin") - height;
    const qreal newX = shownPosition(x, rect.x(), rect.width(), width, lowestX, highestX);
    const qreal newY = shownPosition(y, rect.y(), rect.height(), height, lowestY, highestY);
    if (!qFuzzyCompare(newX, x) || !qFuzzyCompare(newY, y)) {
        // A flick still running would carry the view on past the item.
        QMetaObject::invokeMethod(flickable, "cancelFlick");
        if (!qFuzzyCompare(newX, x))
            flickable->setProperty("contentX", newX);
        if (!qFuzzyCompare(newY, y))
            flickable->setProperty("contentY", newY);
    }
    return content->mapRectToItem(flickable, rect).intersected(QRectF(0, 0, width, height));
}

// Keys and the program's own focus moves show the item; the mouse and the window system's do
// not (see the header).
bool movesView(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

// The reasons for which Qt Quick Controls give a control the visual focus.
bool byKeys(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
}

// The ring of the control, made the first time it is asked for.
void addRing(QQuickItem *control)
{
    for (QQuickItem *child : control->childItems()) {
        if (child->objectName() == QLatin1StringView(RingName))
            return;
    }
    QQmlEngine *engine = qmlEngine(control);
    if (!engine)
        return;
    // One component per engine, gone with it.
    auto *component = engine->findChild<QQmlComponent *>(QString::fromLatin1(RingName),
                                                        Qt::FindDirectChildrenOnly);
    if (!component) {
        component = new QQmlComponent(
                engine, QUrl(QStringLiteral("qrc:/qt/qml/VuraroduRozovedo/FocusRing.qml")), engine);
        component->setObjectName(QString::fromLatin1(RingName));
    }
    if (!component->isReady()) {
        qWarning().noquote() << "the keyboard's focus ring is not available:"
                             << component->errorString();
        return;
    }
    QObject *made = component->beginCreate(engine->rootContext());
    auto *ring = qobject_cast<QQuickItem *>(made);
    if (!ring) {
        delete made;
        return;
    }
    ring->setObjectName(QString::fromLatin1(RingName));
    // Around a button's face, over the page; inside a row, which a clipping list would cut.
    ring->setProperty("outward", control->inherits("QQuickButton")
                                         || control->inherits("QQuickToolButton"));
    ring->setParent(control);
    ring->setParentItem(control);
    component->completeCreate();
}

class KeyboardFocusFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        auto *item = qobject_cast<QQuickItem *>(watched);
        if (!item)
            return false;
        if (event->type() == QEvent::FocusOut) {
            // Still its scope's focus: the keyboard was only taken from it (it was disabled,
            // or its window left), and Qt Quick hands it back when it can, through the scope
            // around it that held the keyboard meanwhile.
            if (m_suspended && item->isAncestorOf(m_suspended))
                return false;
            m_suspended = item->hasFocus() ? item : nullptr;
            return false;
        }
        // The keyboard falling back to a scope around the item it was taken from, and coming
        // back to that item (a Save button disabled while its page read the device, then
        // enabled again), is no move of the operator's or the program's: the view stays where
        // the operator scrolled it meanwhile.
        const bool regained = m_suspended && (item == m_suspended || item->isAncestorOf(m_suspended));
        if (!regained || item == m_suspended)
            m_suspended = nullptr;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (byKeys(reason) && KeyboardFocus::takesRing(item))
            addRing(item);
        if (movesView(reason) && !regained) {
            KeyboardFocus::bringIntoView(item);
            // Once more when the frame's layouts are done: a dialog that just opened, or a
            // row a list has just made, may not stand where it is going to.
            QTimer::singleShot(0, item, [kept = QPointer<QQuickItem>(item)] {
                if (kept && kept->hasActiveFocus())
                    KeyboardFocus::bringIntoView(kept);
            });
        }
        return false;
    }

private:
    // The item the keyboard was last taken from while it stayed its scope's focus, until the
    // keyboard comes back to it or goes to another item.
    QPointer<QQuickItem> m_suspended;
};

// What Tab stopped at for the item: the field around a text input (a focus scope that Tab
// reaches and hands on to its input) shows whole, with its label and helper line. A scope
// far taller than the item (a whole form that Tab enters) would show its top instead of the
// item, and is passed by.
QQuickItem *tabStop(QQuickItem *item)
{
    constexpr qreal FieldFrame = 160;
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickFlickable") || parent->height() > item->height() + FieldFrame)
            break;
        if (parent->inherits("QQuickFocusScope") && parent->activeFocusOnTab())
            return parent;
    }
    return item;
}

void installOnStart()
{
    KeyboardFocus::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOnStart)

KeyboardFocus::KeyboardFocus(QObject *parent)
    : QObject(parent)
{
    install();
}

void KeyboardFocus::bringIntoView(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return;
    QQuickItem *shown = tabStop(item);
    item = shown;
    QRectF rect(0, 0, item->width(), item->height());
    for (QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable"))
            continue;
        auto *content = parent->property("contentItem").value<QQuickItem *>();
        if (!content || placesItsOwnItems(parent))
            continue;
        rect = show(parent, content, shown->mapRectToItem(content, rect));
        if (rect.isEmpty())
            return;
        shown = parent;
    }
}

bool KeyboardFocus::takesRing(const QObject *item)
{
    if (!item)
        return false;
    for (const char *type : {"QQuickAbstractButton", "QQuickComboBox", "QQuickSlider",
                             "QQuickRangeSlider", "QQuickDial"}) {
        if (item->inherits(type))
            return true;
    }
    return false;
}

void KeyboardFocus::install()
{
    // Goes with the application, and a later application gets its own.
    static QPointer<QObject> installed;
    auto *application = QCoreApplication::instance();
    if (!application || installed)
        return;
    installed = new KeyboardFocusFilter(application);
    application->installEventFilter(installed);
}
