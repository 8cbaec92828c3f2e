#include "models/view3dhelper.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>

#include <memory>

using namespace Qt::StringLiterals;

View3DHelper::View3DHelper(QObject *parent)
    : QObject(parent)
{ }

View3DHelper::~View3DHelper() = default;

QVector3D View3DHelper::unproject(const QVector3D &vector, const QMatrix4x4 &viewMatrix,
                                  const QMatrix4x4 &projectionMatrix, const QRect &viewport) const
{
    return vector.unproject(viewMatrix, projectionMatrix, viewport);
}

QVector3D View3DHelper::project(const QVector3D &vector, const QMatrix4x4 &viewMatrix,
                                const QMatrix4x4 &projectionMatrix, const QRect &viewport) const
{
    return vector.project(viewMatrix, projectionMatrix, viewport);
}

QMatrix4x4 View3DHelper::rotate(QMatrix4x4 matrix, float angle, const QVector3D &axis) const
{
    matrix.rotate(angle, axis);
    return matrix;
}

void View3DHelper::setCursorPosition(int x, int y)
{
    if (canMoveCursorOn(platformName()))
        QCursor::setPos(x, y);
}

void View3DHelper::retireView(QQuickItem *view, QQuickWindow *window)
{
    if (!view)
        return;
    view->setVisible(false);
    view->setParentItem(nullptr);
    // Out of its owner's children, so that the owner's end does not delete it; and no longer
    // the engine's to collect.
    view->setParent(nullptr);
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    // A window that draws no frames (none yet, hidden, minimised) has no render thread
    // drawing the view, and would keep it until shown again.
    const auto drawing = [](const QQuickWindow *window) {
        return window->isSceneGraphInitialized() && window->isExposed()
                && window->visibility() != QWindow::Minimized
                && window->visibility() != QWindow::Hidden;
    };
    if (!window || !drawing(window)) {
        view->deleteLater();
        return;
    }
    const auto swaps = std::make_shared<int>(0);
    const auto onSwap = std::make_shared<QMetaObject::Connection>();
    // Queued to the GUI thread, where the view lives; frameSwapped comes from the render thread.
    *onSwap = connect(
            window, &QQuickWindow::frameSwapped, view,
            [view, window = QPointer<QQuickWindow>(window), swaps, onSwap] {
                if (++*swaps < 2) {
                    // A still scene draws no frame of its own.
                    if (window)
                        window->update();
                    return;
                }
                disconnect(*onSwap);
                view->deleteLater();
            },
            Qt::QueuedConnection);
    connect(window, &QWindow::visibilityChanged, view,
            [view, onSwap](QWindow::Visibility visibility) {
                if (visibility != QWindow::Minimized && visibility != QWindow::Hidden)
                    return;
                disconnect(*onSwap);
                view->deleteLater();
            });
    // A window that goes has stopped its render thread first.
    connect(window, &QObject::destroyed, view, [view] { delete view; });
    window->update();
}

bool View3DHelper::canMoveCursorOn(const QString &platformName)
{
    // Neither lets a client place the pointer; Qt would only warn on each call.
    return platformName != u"wayland"_s && platformName != u"android"_s;
}

QString View3DHelper::platformName() const
{
    return QGuiApplication::platformName();
}
