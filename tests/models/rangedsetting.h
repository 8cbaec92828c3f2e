// A numeric setting written as a QML field writes it, through the object's property: a value
// outside its field is refused with a warning and the stored value kept, and the field is told
// either way, so that it shows what is kept. Writing the kept value again announces nothing.
#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

inline void writeRangedSetting(QObject *object, const QByteArray &property, int value, int stored)
{
    const QMetaObject *meta = object->metaObject();
    const QMetaProperty field = meta->property(meta->indexOfProperty(property.constData()));
    QVERIFY2(field.hasNotifySignal(), property.constData());
    const QByteArray signal = QByteArray("2") + field.notifySignal().methodSignature();
    QSignalSpy notified(object, signal.constData());
    if (value != stored)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of range")));
    QVERIFY(object->setProperty(property.constData(), value));
    QCOMPARE(object->property(property.constData()).toInt(), stored);
    QCOMPARE(notified.size(), 1);
    QVERIFY(object->setProperty(property.constData(), stored));
    QCOMPARE(notified.size(), 1);
}
