// Base of the client's controllers that act on the tiles of a plan as QML draws them: every
// tile carries a child item named "tileControl" with a bool property "selected", which the
// editor's multiple selection uses. The writers walk the QObject tree (QML's object parents),
// the readers the visual item tree, so a control that is a child in one sense only is seen
// by one side only. GUI thread only.
#pragma once

#include "communicator/abstractcontroller.h"

#include <QList>
#include <QQuickItem>
#include <QString>

#include <functional>

class AbstractQmlController : public AbstractController
{
    Q_OBJECT

public:
    using ItemFilter = std::function<bool(QQuickItem *)>;

    explicit AbstractQmlController(AbstractBackendCommunicator *communicator,
                                   QObject *parent = nullptr);

    // Appends to result the child items of parent whose object name equals name exactly
    // and that the filter accepts (an empty filter accepts all); with recursive, every
    // child's subtree is searched right after the child, matched or not, so the order is
    // depth-first pre-order. A null parent adds nothing. Reads object names only.
    void findChildItem(QList<QQuickItem *> &result, QQuickItem *parent, const QString &name,
                       bool recursive = true, ItemFilter filter = {}) const;

public slots:
    // Writes false to "selected" of every tile control in obj's object tree.
    virtual void deselectAllControls(QObject *obj);
    // Writes true to "selected" of every tile control in obj's object tree; with a
    // parentFilter, only of those whose QObject parent has exactly that object name.
    virtual void selectAllControls(QObject *obj, const QString &parentFilter = QString());
    // The tile controls in obj's visual item tree (obj itself excluded) that read as selected.
    virtual int getSelectedControlsCount(QQuickItem *obj) const;
    // The tile controls in obj's visual item tree, obj itself excluded, in pre-order.
    virtual QList<QQuickItem *> getControls(QQuickItem *obj) const;

protected:
    static const QString &tileControlName();
};
