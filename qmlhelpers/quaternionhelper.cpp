#include "qmlhelpers/quaternionhelper.h"

QuaternionHelper::QuaternionHelper(QObject *parent)
    : QObject(parent)
{ }

QVariantList QuaternionHelper::getAxes(const QQuaternion &quat) const
{
    QVector3D x, y, z;
    quat.getAxes(&x, &y, &z);
    return {QVariant::fromValue(x), QVariant::fromValue(y), QVariant::fromValue(z)};
}

QVector3D QuaternionHelper::getRotationAxis(const QQuaternion &quat) const
{
    QVector3D axis;
    float angle = 0;
    quat.getAxisAndAngle(&axis, &angle);
    return axis;
}

float QuaternionHelper::getRotationAngle(const QQuaternion &quat) const
{
    QVector3D axis;
    float angle = 0;
    quat.getAxisAndAngle(&axis, &angle);
    return angle;
}

QVariantList QuaternionHelper::getRotationAxisAndAngle(const QQuaternion &quat) const
{
    QVector3D axis;
    float angle = 0;
    quat.getAxisAndAngle(&axis, &angle);
    return {QVariant::fromValue(axis), QVariant::fromValue(angle)};
}

QVector3D QuaternionHelper::getEulerAngles(const QQuaternion &quat) const
{
    return quat.toEulerAngles();
}

float QuaternionHelper::getPitch(const QQuaternion &quat) const
{
    return quat.toEulerAngles().x();
}

float QuaternionHelper::getYaw(const QQuaternion &quat) const
{
    return quat.toEulerAngles().y();
}

float QuaternionHelper::getRoll(const QQuaternion &quat) const
{
    return quat.toEulerAngles().z();
}

QQuaternion QuaternionHelper::inverted(const QQuaternion &quat) const
{
    // In double precision: a short quaternion's squared length underflows in float.
    const double w = quat.scalar(), x = quat.x(), y = quat.y(), z = quat.z();
    const double lengthSquared = w * w + x * x + y * y + z * z;
    if (lengthSquared <= 1e-12)
        return QQuaternion(0, 0, 0, 0);
    return QQuaternion(float(w / lengthSquared), float(-x / lengthSquared),
                       float(-y / lengthSquared), float(-z / lengthSquared));
}

QQuaternion QuaternionHelper::conjugated(const QQuaternion &quat) const
{
    return quat.conjugated();
}

QQuaternion QuaternionHelper::normalized(const QQuaternion &quat) const
{
    return quat.normalized();
}

float QuaternionHelper::length(const QQuaternion &quat) const
{
    return quat.length();
}

float QuaternionHelper::lengthSquared(const QQuaternion &quat) const
{
    return quat.lengthSquared();
}

bool QuaternionHelper::isIdentity(const QQuaternion &quat) const
{
    return quat.scalar() == 1.0f && quat.x() == 0.0f && quat.y() == 0.0f && quat.z() == 0.0f;
}

bool QuaternionHelper::isNull(const QQuaternion &quat) const
{
    return quat.scalar() == 0.0f && quat.x() == 0.0f && quat.y() == 0.0f && quat.z() == 0.0f;
}

QMatrix3x3 QuaternionHelper::toRotationMatrix(const QQuaternion &quat) const
{
    return quat.toRotationMatrix();
}

QMatrix4x4 QuaternionHelper::toRotationMatrix4x4(const QQuaternion &quat) const
{
    const QMatrix3x3 rotation = quat.toRotationMatrix();
    QMatrix4x4 matrix;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            matrix(row, column) = rotation(row, column);
    }
    return matrix;
}

QVector3D QuaternionHelper::rotatedVector(const QQuaternion &quat, const QVector3D &vec) const
{
    return quat.rotatedVector(vec);
}

float QuaternionHelper::dotProduct(const QQuaternion &quat1, const QQuaternion &quat2) const
{
    return QQuaternion::dotProduct(quat1, quat2);
}

QQuaternion QuaternionHelper::fromAxes(const QVector3D &xAxis, const QVector3D &yAxis,
                                       const QVector3D &zAxis) const
{
    return QQuaternion::fromAxes(xAxis, yAxis, zAxis);
}

QQuaternion QuaternionHelper::fromAxisAndAngle(const QVector3D &axis, float angle) const
{
    return QQuaternion::fromAxisAndAngle(axis, angle);
}

QQuaternion QuaternionHelper::fromDirection(const QVector3D &forward, const QVector3D &up) const
{
    return QQuaternion::fromDirection(forward, up);
}

QQuaternion QuaternionHelper::fromEulerAngles(const QVector3D &angles) const
{
    return QQuaternion::fromEulerAngles(angles);
}

QQuaternion QuaternionHelper::nlerp(const QQuaternion &quat1, const QQuaternion &quat2,
                                    float t) const
{
    return QQuaternion::nlerp(quat1, quat2, t);
}

QQuaternion QuaternionHelper::slerp(const QQuaternion &quat1, const QQuaternion &quat2,
                                    float t) const
{
    return QQuaternion::slerp(quat1, quat2, t);
}

QQuaternion QuaternionHelper::rotationTo(const QVector3D &from, const QVector3D &to) const
{
    return QQuaternion::rotationTo(from, to);
}

QQuaternion QuaternionHelper::mul(const QQuaternion &quat1, const QQuaternion &quat2) const
{
    return quat1 * quat2;
}

QQuaternion QuaternionHelper::mul(const QQuaternion &quat1, float factor) const
{
    return quat1 * factor;
}

QVector3D QuaternionHelper::mul(const QQuaternion &quat1, const QVector3D &vec) const
{
    return quat1.rotatedVector(vec);
}

QQuaternion QuaternionHelper::div(const QQuaternion &quat1, float factor) const
{
    return QQuaternion(quat1.scalar() / factor, quat1.x() / factor, quat1.y() / factor,
                       quat1.z() / factor);
}

QQuaternion QuaternionHelper::plus(const QQuaternion &quat1, const QQuaternion &quat2) const
{
    return quat1 + quat2;
}

QQuaternion QuaternionHelper::minus(const QQuaternion &quat1, const QQuaternion &quat2) const
{
    return quat1 - quat2;
}
