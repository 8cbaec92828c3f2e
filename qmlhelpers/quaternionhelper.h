// The quaternion arithmetic of QQuaternion for the 3D screens, whose QML quaternion type
// has few operations of its own. Angles are in degrees; nothing is normalised implicitly.
#pragma once

#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QObject>
#include <QQuaternion>
#include <QVariant>
#include <QVector3D>

class QuaternionHelper : public QObject
{
    Q_OBJECT

public:
    explicit QuaternionHelper(QObject *parent = nullptr);

    Q_INVOKABLE QVariantList getAxes(const QQuaternion &quat) const;
    Q_INVOKABLE QVector3D getRotationAxis(const QQuaternion &quat) const;
    Q_INVOKABLE float getRotationAngle(const QQuaternion &quat) const;
    Q_INVOKABLE QVariantList getRotationAxisAndAngle(const QQuaternion &quat) const;
    Q_INVOKABLE QVector3D getEulerAngles(const QQuaternion &quat) const;
    Q_INVOKABLE float getPitch(const QQuaternion &quat) const;
    Q_INVOKABLE float getYaw(const QQuaternion &quat) const;
    Q_INVOKABLE float getRoll(const QQuaternion &quat) const;
    Q_INVOKABLE QQuaternion inverted(const QQuaternion &quat) const;
    Q_INVOKABLE QQuaternion conjugated(const QQuaternion &quat) const;
    Q_INVOKABLE QQuaternion normalized(const QQuaternion &quat) const;
    Q_INVOKABLE float length(const QQuaternion &quat) const;
    Q_INVOKABLE float lengthSquared(const QQuaternion &quat) const;
    Q_INVOKABLE bool isIdentity(const QQuaternion &quat) const;
    Q_INVOKABLE bool isNull(const QQuaternion &quat) const;
    Q_INVOKABLE QMatrix3x3 toRotationMatrix(const QQuaternion &quat) const;
    Q_INVOKABLE QMatrix4x4 toRotationMatrix4x4(const QQuaternion &quat) const;
    Q_INVOKABLE QVector3D rotatedVector(const QQuaternion &quat, const QVector3D &vec) const;
    Q_INVOKABLE float dotProduct(const QQuaternion &quat1, const QQuaternion &quat2) const;
    Q_INVOKABLE QQuaternion fromAxes(const QVector3D &xAxis, const QVector3D &yAxis,
                                     const QVector3D &zAxis) const;
    Q_INVOKABLE QQuaternion fromAxisAndAngle(const QVector3D &axis, float angle) const;
    Q_INVOKABLE QQuaternion fromDirection(const QVector3D &forward, const QVector3D &up) const;
    Q_INVOKABLE QQuaternion fromEulerAngles(const QVector3D &angles) const;
    Q_INVOKABLE QQuaternion nlerp(const QQuaternion &quat1, const QQuaternion &quat2,
                                  float t) const;
    Q_INVOKABLE QQuaternion slerp(const QQuaternion &quat1, const QQuaternion &quat2,
                                  float t) const;
    Q_INVOKABLE QQuaternion rotationTo(const QVector3D &from, const QVector3D &to) const;
    Q_INVOKABLE QQuaternion mul(const QQuaternion &quat1, const QQuaternion &quat2) const;
    Q_INVOKABLE QQuaternion mul(const QQuaternion &quat1, float factor) const;
    Q_INVOKABLE QVector3D mul(const QQuaternion &quat1, const QVector3D &vec) const;
    Q_INVOKABLE QQuaternion div(const QQuaternion &quat1, float factor) const;
    Q_INVOKABLE QQuaternion plus(const QQuaternion &quat1, const QQuaternion &quat2) const;
    Q_INVOKABLE QQuaternion minus(const QQuaternion &quat1, const QQuaternion &quat2) const;
};
