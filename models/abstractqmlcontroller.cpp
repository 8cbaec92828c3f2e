/*
 * Finds the tile controls below an object and reads or sets their selection. The writers gather
 * controls from the QObject tree, while the counting and listing methods go through the recursive
 * findChildItem(), and both sides look for the one name that tileControlName() gives. No list of
 * controls is kept between calls, so the selection lives only in each control's own property.
 */
#include "abstractqmlcontroller.h"

#include <QQmlProperty>
#include <QQuickItem>

AbstractQmlController::AbstractQmlController(AbstractBackendCommunicator *communicator,
                                             QObject *parent)
    : AbstractController(communicator, parent)
{ }

const QString &AbstractQmlController::tileControlName()
{
    static const QString name = QStringLiteral("tileControl");
    return name;
}

void AbstractQmlController::findChildItem(QList<QQuickItem *> &result, QQuickItem *parent,
                                          const QString &name, bool recursive,
                                          ItemFilter filter) const
{
    if (!parent)
        return;
    // A copy: a filter or a property binding may reparent items while we walk.
    const QList<QQuickItem *> children = parent->childItems();
    for (QQuickItem *child : children) {
        if (!child)
            continue;
        // The name is compared first, so the filter runs only on items that already match it.
        if (child->objectName() == name && (!filter || filter(child)))
            result.append(child);
        // Below refused and unmatched items too: a tile may nest inside any item.
        if (recursive)
            findChildItem(result, child, name, true, filter);
    }
}

void AbstractQmlController::deselectAllControls(QObject *obj)
{
    if (!obj)
        return;
    const QList<QObject *> controls
            = obj->findChildren<QObject *>(tileControlName(), Qt::FindChildrenRecursively);
    for (QObject *control : controls)
        QQmlProperty::write(control, QStringLiteral("selected"), false);
}

void AbstractQmlController::selectAllControls(QObject *obj, const QString &parentFilter)
{
    if (!obj)
        return;
    const QList<QObject *> controls
            = obj->findChildren<QObject *>(tileControlName(), Qt::FindChildrenRecursively);
    for (QObject *control : controls) {
        // Controls that miss the filter keep the state they have: this method adds to the
        // selection and clears nothing.
        if (!parentFilter.isEmpty()) {
            const QObject *parent = control->parent();
            if (!parent || parent->objectName() != parentFilter)
                continue;
        }
        QQmlProperty::write(control, QStringLiteral("selected"), true);
    }
}

int AbstractQmlController::getSelectedControlsCount(QQuickItem *obj) const
{
    if (!obj)
        return 0;
    QList<QQuickItem *> controls;
    findChildItem(controls, obj, tileControlName(), true);
    int count = 0;
    for (QQuickItem *control : std::as_const(controls)) {
        // A control without the property reads as an invalid variant, which toBool() turns into
        // false, so it is not counted.
        if (QQmlProperty::read(control, QStringLiteral("selected")).toBool())
            ++count;
    }
    return count;
}

QList<QQuickItem *> AbstractQmlController::getControls(QQuickItem *obj) const
{
    QList<QQuickItem *> controls;
    if (obj)
        findChildItem(controls, obj, tileControlName(), true);
    return controls;
}
