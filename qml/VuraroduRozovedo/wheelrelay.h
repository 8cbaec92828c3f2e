// The wheel for a list window above a modal dialog. Qt 6.4's popup overlay drops every wheel
// turn whose item lies outside the topmost modal popup, so the list of a drop-down opened from
// a dialog (a child window of its own) never scrolls. While `active`, the relay takes the
// window's wheel turns that fall on `target` and hands them to the items under the pointer
// there, the deepest first, as the window would. GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;
class QWheelEvent;

class WheelRelay : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)

public:
    explicit WheelRelay(QObject *parent = nullptr);
    ~WheelRelay() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool isActive() const { return m_active; }
    void setActive(bool active);

signals:
    void targetChanged();
    void activeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Watches the target's window while active; the filter installed last runs first, so it
    // is put in anew on each activation, after the overlay's.
    void follow();
    // True once an item under the turn's point inside the target took it.
    bool relay(QWheelEvent &event);

    QPointer<QQuickItem> m_target;
    QPointer<QQuickWindow> m_window;
    bool m_active = false;
};
