#include "models/view3dhelper.h"

#include <QCursor>
#include <QGuiApplication>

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

bool View3DHelper::canMoveCursorOn(const QString &platformName)
{
    // Neither lets a client place the pointer; Qt would only warn on each call.
    return platformName != u"wayland"_s && platformName != u"android"_s;
}

QString View3DHelper::platformName() const
{
    return QGuiApplication::platformName();
}
