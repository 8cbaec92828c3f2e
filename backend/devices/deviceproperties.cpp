#include "devices/deviceproperties.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlProperty>

#include <cmath>

namespace {

// Script arrays and objects held by var properties arrive as script values; their
// variant form is what stored and published data needs.
QVariant plainValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

template<typename Function>
void forEachDeclaredProperty(const QObject *object, Function function)
{
    if (!object)
        return;
    const QMetaObject *meta = object->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        function(meta->property(i));
}

QByteArray bytesOfArray(const QJSValue &array)
{
    const quint32 length = array.property(QStringLiteral("length")).toUInt();
    QByteArray bytes;
    bytes.reserve(int(length));
    for (quint32 i = 0; i < length; ++i)
        bytes.append(char(array.property(i).toUInt() & 0xFF));
    return bytes;
}

// A number that is not finite, given as a number or as text for a number property: no
// device state holds one, since stores, clients and peers could not carry it.
bool nonFiniteNumber(const QVariant &value, QMetaType target)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return !std::isfinite(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const int type = target.id();
        if (type != QMetaType::Double && type != QMetaType::Float)
            return false;
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && !std::isfinite(number);
    }
    default:
        return false;
    }
}

} // namespace

DeviceProperties::DeviceProperties(QObject *parent)
    : QObject(parent)
{ }

bool DeviceProperties::write(const QString &name, const QVariant &value)
{
    if (!writeSilent(name, value))
        return false;
    emit propertyWritten(name, value);
    return true;
}

bool DeviceProperties::writeSilent(const QString &name, const QVariant &value)
{
    const QQmlProperty property(this, name);
    if (nonFiniteNumber(value, property.propertyMetaType()))
        return false;
    return property.write(value);
}

DeviceProperties::WriteOutcome DeviceProperties::writeByUtf8Name(const QByteArray &name,
                                                                 const QVariant &value)
{
    auto found = namedProperties.constFind(name);
    if (found == namedProperties.cend()) {
        const QString text = QString::fromUtf8(name);
        const QQmlProperty property(this, text);
        found = namedProperties.insert(
                name, NamedProperty{property, text, property.isValid() && property.isWritable()});
    }
    // A copy: the write's notifications may come back here with another name and grow
    // the table.
    const NamedProperty named = found.value();
    if (!named.writable)
        return WriteOutcome::NoWritableProperty;
    if (nonFiniteNumber(value, named.property.propertyMetaType()))
        return WriteOutcome::Rejected;
    if (!named.property.write(value))
        return WriteOutcome::Rejected;
    emit propertyWritten(named.name, value);
    return WriteOutcome::Written;
}

QVariantMap propertiesToVariantMap(const QObject *object)
{
    QVariantMap map;
    forEachDeclaredProperty(object, [&](const QMetaProperty &property) {
        const QString name = QString::fromLatin1(property.name());
        // Read through the meta-object: resolving each name as a QML property again costs
        // more than the read. Object lists read that way would be list properties bound to
        // the object, so they take the QML path and come out as its list references.
        if (!(property.metaType().flags() & QMetaType::IsQmlList)) {
            map.insert(name, plainValue(property.read(object)));
            return;
        }
        const QQmlProperty reference(const_cast<QObject *>(object), name);
        if (reference.isValid())
            map.insert(name, plainValue(reference.read()));
    });
    return map;
}

void applyStoredValues(const QVariantMap &values, QObject *object)
{
    // Only properties with a stored value are written. Writing a property its own
    // value back would drop its binding, and before completion, when bindings have not
    // given their values yet, it would also drop the component's default.
    forEachDeclaredProperty(object, [&](const QMetaProperty &property) {
        const QString name = QString::fromLatin1(property.name());
        const auto stored = values.constFind(name);
        if (stored != values.cend())
            writeQmlProperty(object, name, stored.value());
    });
}

void applyStateValues(const QVariantMap &values, DeviceProperties *object)
{
    if (!object)
        return;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QQmlProperty reference(object, it.key());
        if (reference.isValid() && reference.isWritable())
            object->write(it.key(), it.value());
    }
}

void watchDeclaredProperties(QObject *receiver, QObject *object, const char *slotSignature)
{
    if (!receiver || !object)
        return;
    const QMetaObject *receiverMeta = receiver->metaObject();
    const int slotIndex = receiverMeta->indexOfSlot(slotSignature);
    if (slotIndex < 0) {
        qWarning() << "No slot" << slotSignature << "to watch properties with";
        return;
    }
    // By index: the slot takes no arguments, so every notify signal fits it, and a device
    // has no time for the signature checks of the named form thousands of times at start.
    forEachDeclaredProperty(object, [&](const QMetaProperty &property) {
        if (property.hasNotifySignal())
            QMetaObject::connect(object, property.notifySignalIndex(), receiver, slotIndex,
                                 Qt::UniqueConnection);
    });
}

QVariant readQmlProperty(QObject *object, const QString &name)
{
    return QQmlProperty::read(object, name);
}

bool writeQmlProperty(QObject *object, const QString &name, const QVariant &value)
{
    return QQmlProperty::write(object, name, value);
}

QList<QByteArray> byteArraysFromScript(const QJSValue &value)
{
    QList<QByteArray> arrays;
    if (!value.isArray() || value.property(QStringLiteral("length")).toUInt() == 0)
        return arrays;
    if (!value.property(0).isArray()) {
        arrays.append(bytesOfArray(value));
        return arrays;
    }
    const quint32 length = value.property(QStringLiteral("length")).toUInt();
    for (quint32 i = 0; i < length; ++i) {
        const QJSValue element = value.property(i);
        if (element.isArray())
            arrays.append(bytesOfArray(element));
    }
    return arrays;
}
