// The state object of a device component ("DeviceProperties"), whose explicit writes
// announce themselves, and the helpers that read, write and watch the properties a QML
// declaration added to an object. Used in the thread of the device's QML engine.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QQmlProperty>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class DeviceProperties : public QObject
{
    Q_OBJECT

public:
    explicit DeviceProperties(QObject *parent = nullptr);

    // Writes the property by name through the QML property system; true when the
    // object has a writable property of that name and the value converts to its type.
    // A number that is not finite (NaN, ±infinity, also as text) is refused.
    Q_INVOKABLE bool write(const QString &name, const QVariant &value);
    // The same write without propertyWritten.
    Q_INVOKABLE bool writeSilent(const QString &name, const QVariant &value);

    enum class WriteOutcome { NoWritableProperty, Rejected, Written };
    // write() for callers that write the same few names again and again (the action
    // engine's property queue, on every run of a blueprint): the name, in UTF-8, is looked
    // up once per object and the property kept, since a declaration's properties never
    // change; so a repeated write builds no property reference and no string. Every call
    // writes, also an unchanged value. Rejected when the value does not convert;
    // propertyWritten is emitted only for Written. In the object's thread, like write().
    WriteOutcome writeByUtf8Name(const QByteArray &name, const QVariant &value);

signals:
    // After every successful write, also when the value did not change.
    void propertyWritten(const QString &name, const QVariant &value);

private:
    struct NamedProperty
    {
        QQmlProperty property;
        QString name;
        bool writable = false;
    };
    QHash<QByteArray, NamedProperty> namedProperties;
};

// The plain values of the object's declared properties (those its most derived class
// adds), with script arrays and objects turned into variant lists and maps.
QVariantMap propertiesToVariantMap(const QObject *object);

// Writes every declared property that values names with its stored value; the others
// keep their values and bindings. Failed writes (read-only, unconvertible) are skipped.
void applyStoredValues(const QVariantMap &values, QObject *object);

// Writes each value through DeviceProperties::write where the object has a writable
// property of that name; other keys are skipped.
void applyStateValues(const QVariantMap &values, DeviceProperties *object);

// Connects the notify signal of every declared property to the receiver's slot, given
// by its normalised signature such as "onPersistentPropertyChanged()". Unique
// connections, so repeated calls add nothing.
void watchDeclaredProperties(QObject *receiver, QObject *object, const char *slotSignature);

// Reads or writes a property by name through the QML property system.
QVariant readQmlProperty(QObject *object, const QString &name);
bool writeQmlProperty(QObject *object, const QString &name, const QVariant &value);

// One byte array from a script array of numbers, or one per element of an array of
// arrays (elements that are no arrays are skipped). Each number gives its low 8 bits.
QList<QByteArray> byteArraysFromScript(const QJSValue &value);
