// Readers of the port configurations' variant forms: a missing key keeps the given
// default, a value that does not convert gives 0 or false. Internal to this library.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

namespace ConfigValues {

inline quint32 unsignedValue(const QVariantMap &map, const QString &key, quint32 fallback)
{
    return map.contains(key) ? map.value(key).toUInt() : fallback;
}

inline bool boolValue(const QVariantMap &map, const QString &key, bool fallback)
{
    return map.contains(key) ? map.value(key).toBool() : fallback;
}

// Hexadecimal text; characters that are not hex digits are skipped.
inline QByteArray hexValue(const QVariantMap &map, const QString &key, const QByteArray &fallback)
{
    return map.contains(key) ? QByteArray::fromHex(map.value(key).toString().toLatin1())
                             : fallback;
}

// Enumeration texts through the given reader (which maps unknown texts to value 0).
template<typename Enum, typename Reader>
Enum textValue(const QVariantMap &map, const QString &key, Enum fallback, Reader reader)
{
    return map.contains(key) ? reader(map.value(key).toString()) : fallback;
}

// The variant form as compact JSON text, keys in alphabetical order.
inline QString compactJson(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(value.toMap()))
                                     .toJson(QJsonDocument::Compact));
}

} // namespace ConfigValues
