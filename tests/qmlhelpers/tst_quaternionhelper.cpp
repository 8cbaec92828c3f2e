// The quaternion singleton, natively and through QML's overload choice of `mul`.
#include "qmlhelpers/quaternionhelper.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Components of a rotated vector that should be zero come out as tiny numbers, which a
// relative comparison never calls equal to zero.
bool near(const QVector3D &a, const QVector3D &b)
{
    // The distance is compared with an absolute bound. A quarter turn of (1, 0, 0) about z may
    // leave an x of some 1e-8 instead of 0, which passes here, while a NaN component makes the
    // comparison false.
    return (a - b).length() < 1e-5f;
}

} // namespace

// The native tests call the helper directly with values whose results can be worked out by hand.
// fromQml repeats a few of those calls through bindings, where the engine has to pick the overload
// from the argument's type.
class TestQuaternionHelper : public QObject
{
    Q_OBJECT

private slots:
    void inverted();
    void exactTests();
    void angles();
    void arithmetic();
    void matrix4x4();
    void fromQml();

private:
    // Shared by the native tests; fromQml does not use it, as its engine creates an instance of
    // its own.
    QuaternionHelper quat;
};

void TestQuaternionHelper::inverted()
{
    QCOMPARE(quat.inverted(QQuaternion(0, 0, 0, 0)), QQuaternion(0, 0, 0, 0));
    // Below the floor of the squared length: zero rather than huge components.
    QCOMPARE(quat.inverted(QQuaternion(1e-7f, 0, 0, 0)), QQuaternion(0, 0, 0, 0));
    // The squared length of a unit quaternion is 1, so its inverse is just the conjugate. Rounding
    // in the sine and cosine makes the comparison a fuzzy one.
    const QQuaternion unit = QQuaternion::fromAxisAndAngle(QVector3D(1, 2, 3), 40);
    const QQuaternion inverse = quat.inverted(unit);
    QVERIFY(qFuzzyCompare(inverse, unit.conjugated()));
    // Length 2 tells the right divisor from the wrong one: the conjugate over the squared length
    // is 2 / 4 = 0.5, whereas dividing by the length would give 1.
    const QQuaternion scaled(2, 0, 0, 0);
    QCOMPARE(quat.inverted(scaled), QQuaternion(0.5f, 0, 0, 0));
    QCOMPARE(quat.conjugated(QQuaternion(1, 2, 3, 4)), QQuaternion(1, -2, -3, -4));
}

void TestQuaternionHelper::exactTests()
{
    QVERIFY(quat.isIdentity(QQuaternion()));
    // A component of 1e-9 is far below the usual fuzzy tolerance for floats, so this fails as soon
    // as the helper compares approximately.
    QVERIFY(!quat.isIdentity(QQuaternion(1, 0, 0, 1e-9f)));
    QVERIFY(quat.isNull(QQuaternion(0, 0, 0, 0)));
    QVERIFY(!quat.isNull(QQuaternion(0, 0, 0, 1e-9f)));
}

void TestQuaternionHelper::angles()
{
    const QQuaternion q = quat.fromAxisAndAngle(QVector3D(0, 0, 1), 90);
    QCOMPARE(quat.getRotationAngle(q), 90.0f);
    QVERIFY(near(quat.getRotationAxis(q), QVector3D(0, 0, 1)));
    const QVariantList axisAndAngle = quat.getRotationAxisAndAngle(q);
    QCOMPARE(axisAndAngle.size(), 2);
    // The order in the list is part of the contract with QML callers: the axis first, as a
    // QVector3D, then the angle in degrees.
    QCOMPARE(axisAndAngle.at(0).metaType(), QMetaType::fromType<QVector3D>());
    QCOMPARE(axisAndAngle.at(1).toFloat(), 90.0f);
    QCOMPARE(quat.getRoll(q), 90.0f);
    // The vector holds pitch, yaw and roll in that order, in degrees. Three different values
    // reveal a swap between the getters.
    const QQuaternion euler = quat.fromEulerAngles(QVector3D(10, 20, 30));
    QVERIFY(qAbs(quat.getPitch(euler) - 10) < 1e-3);
    QVERIFY(qAbs(quat.getYaw(euler) - 20) < 1e-3);
    QVERIFY(qAbs(quat.getRoll(euler) - 30) < 1e-3);
    // The axes are the images of x, y and z under the rotation: a quarter turn about z takes x to
    // (0, 1, 0) and leaves z where it was.
    const QVariantList axes = quat.getAxes(q);
    QCOMPARE(axes.size(), 3);
    QVERIFY(near(axes.at(0).value<QVector3D>(), QVector3D(0, 1, 0)));
    QVERIFY(near(axes.at(2).value<QVector3D>(), QVector3D(0, 0, 1)));
}

void TestQuaternionHelper::arithmetic()
{
    const QQuaternion a(1, 2, 3, 4), b(5, 6, 7, 8);
    QCOMPARE(quat.plus(a, b), QQuaternion(6, 8, 10, 12));
    QCOMPARE(quat.minus(a, b), QQuaternion(-4, -4, -4, -4));
    QCOMPARE(quat.mul(a, 2.0f), QQuaternion(2, 4, 6, 8));
    QCOMPARE(quat.div(a, 2.0f), QQuaternion(0.5f, 1, 1.5f, 2));
    // 1*5 + 2*6 + 3*7 + 4*8 = 5 + 12 + 21 + 32 = 70.
    QCOMPARE(quat.dotProduct(a, b), 70.0f);
    // Hamilton product: i * j = k.
    QCOMPARE(quat.mul(QQuaternion(0, 1, 0, 0), QQuaternion(0, 0, 1, 0)),
             QQuaternion(0, 0, 0, 1));
    // Division has no floor, unlike inverted(): 1 / 0 gives infinity and 0 / 0 gives NaN, and both
    // reach the caller.
    const QQuaternion byZero = quat.div(a, 0.0f);
    QVERIFY(std::isinf(byZero.scalar()));
    QVERIFY(std::isnan(quat.div(QQuaternion(0, 0, 0, 0), 0.0f).x()));
    QCOMPARE(quat.length(QQuaternion(0, 3, 4, 0)), 5.0f);
    QCOMPARE(quat.lengthSquared(QQuaternion(0, 3, 4, 0)), 25.0f);
}

void TestQuaternionHelper::matrix4x4()
{
    const QQuaternion q = QQuaternion::fromAxisAndAngle(QVector3D(0, 1, 0), 30);
    const QMatrix3x3 rotation = quat.toRotationMatrix(q);
    const QMatrix4x4 matrix = quat.toRotationMatrix4x4(q);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // The upper left 3x3 block must equal the plain rotation matrix, and the rest must be
            // that of an identity: 1 at (3, 3), 0 elsewhere in the last row and column.
            const float expected = row < 3 && column < 3 ? rotation(row, column)
                                                         : (row == column ? 1.0f : 0.0f);
            QCOMPARE(matrix(row, column), expected);
        }
    }
}

void TestQuaternionHelper::fromQml()
{
    QQmlEngine engine;
    // The registration has to come before the component is compiled, or its import of
    // QuaternionHelper fails.
    qmlRegisterSingletonType<QuaternionHelper>("QuaternionHelper", 1, 0, "Quat",
                                               [](QQmlEngine *qml, QJSEngine *) -> QObject * {
                                                   return new QuaternionHelper(qml);
                                               });
    QQmlComponent component(&engine);
    // The three calls of mul differ only in their second argument: a vector, a number and a
    // quaternion. The declared property types make a wrongly chosen overload show up as a wrong
    // value.
    component.setData(R"(
        import QtQuick
        import QuaternionHelper 1.0
        QtObject {
            property quaternion q: Quat.fromAxisAndAngle(Qt.vector3d(0, 0, 1), 90)
            property vector3d byMul: Quat.mul(q, Qt.vector3d(1, 0, 0))
            property vector3d rotated: Quat.rotatedVector(q, Qt.vector3d(1, 0, 0))
            property quaternion scaled: Quat.mul(q, 2)
            property quaternion squared: Quat.mul(q, q)
        }
    )",
                      QUrl());
    // Declared after the engine, so the object is destroyed before it. A failed creation gives
    // null, and the component then holds the error text.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    const QVector3D byMul = object->property("byMul").value<QVector3D>();
    QCOMPARE(byMul, object->property("rotated").value<QVector3D>());
    QVERIFY(near(byMul, QVector3D(0, 1, 0)));
    const QQuaternion q = object->property("q").value<QQuaternion>();
    // The expected values are computed from the q read back from QML, so rounding in
    // fromAxisAndAngle cannot cause a difference.
    QCOMPARE(object->property("scaled").value<QQuaternion>(), q * 2.0f);
    QCOMPARE(object->property("squared").value<QQuaternion>(), q * q);
}

QTEST_MAIN(TestQuaternionHelper)
#include "tst_quaternionhelper.moc"
