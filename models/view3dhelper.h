// Vector and matrix operations that the QML of the 3D building view lacks, the move of the
// mouse pointer that lets a drag of a manipulation gizmo go on past the view's edge, and the
// safe end of a View3D.
// The shell registers it as the QML singleton "View3DHelper" 1.0. GUI thread.
#pragma once

#include <QMatrix4x4>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QString>
#include <QVector3D>

class View3DHelper : public QObject
{
    Q_OBJECT

public:
    explicit View3DHelper(QObject *parent = nullptr);
    ~View3DHelper() override;

    // Qt's unprojection of a window point (z 0..1) with the view matrix as model-view.
    Q_INVOKABLE QVector3D unproject(const QVector3D &vector, const QMatrix4x4 &viewMatrix,
                                    const QMatrix4x4 &projectionMatrix,
                                    const QRect &viewport) const;
    // Qt's projection of a scene point to window coordinates; y is not flipped.
    Q_INVOKABLE QVector3D project(const QVector3D &vector, const QMatrix4x4 &viewMatrix,
                                  const QMatrix4x4 &projectionMatrix, const QRect &viewport) const;
    // A copy of the matrix rotated by the angle in degrees about the axis.
    Q_INVOKABLE QMatrix4x4 rotate(QMatrix4x4 matrix, float angle, const QVector3D &axis) const;
    // Moves the pointer to global screen coordinates, except where the platform does not
    // let a program move it.
    Q_INVOKABLE void setCursorPosition(int x, int y);

    // Ends a View3D whose owner goes. Quick 3D's render node reads the view's scene while the
    // render thread draws a frame, so a view deleted with its owner during a frame of the
    // threaded render loop pulls the scene from under that thread. The view leaves its parent
    // item and parent object at once, hidden, and is deleted once its window has swapped two
    // frames since (the frame in flight, and the one whose synchronisation dropped the view's
    // node); with no window, a window that never had a scene graph, or when the window goes
    // first, at once, as no render thread draws it then.
    Q_INVOKABLE void retireView(QQuickItem *view, QQuickWindow *window);

    // Whether the pointer may be moved on the platform integration of that name: not on
    // "wayland" and "android", as written exactly.
    static bool canMoveCursorOn(const QString &platformName);

protected:
    // The running platform integration's name; tests put other names here.
    virtual QString platformName() const;
};
