#include "devices/byteutilsqml.h"

#include <QDebug>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>

namespace {

QList<int> signedBytes(quint64 value, int width)
{
    QList<int> bytes;
    bytes.reserve(width);
    for (int i = 0; i < width; ++i)
        bytes.append(static_cast<qint8>(static_cast<quint8>(value >> (8 * i))));
    return bytes;
}

// Nothing when the list is shorter than the width, so that callers give 0.
std::optional<quint64> unsignedValue(const QList<int> &bytes, int width)
{
    if (bytes.size() < width)
        return std::nullopt;
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value |= quint64(quint8(bytes.at(i))) << (8 * i);
    return value;
}

quint16 crc16Modbus(const QList<int> &bytes)
{
    quint16 crc = 0xFFFF;
    for (int byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

} // namespace

ByteUtilsQML::ByteUtilsQML(QObject *parent)
    : QObject(parent)
{ }

QList<int> ByteUtilsQML::shortToBytes(int value) const
{
    return signedBytes(quint32(value), 2);
}

QList<int> ByteUtilsQML::ushortToBytes(int value) const
{
    return signedBytes(quint32(value), 2);
}

QList<int> ByteUtilsQML::intToBytes(int value) const
{
    return signedBytes(quint32(value), 4);
}

QList<int> ByteUtilsQML::uintToBytes(double value) const
{
    // Scripts hand in any number; values a 64-bit integer cannot hold saturate rather
    // than overflow, and NaN counts as 0.
    qint64 integral = 0;
    if (std::isnan(value))
        integral = 0;
    else if (value >= 9223372036854775807.0)
        integral = std::numeric_limits<qint64>::max();
    else if (value <= -9223372036854775808.0)
        integral = std::numeric_limits<qint64>::min();
    else
        integral = static_cast<qint64>(value);
    return signedBytes(quint64(integral) & 0xFFFFFFFFu, 4);
}

QList<int> ByteUtilsQML::floatToBytes(float value) const
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return signedBytes(bits, 4);
}

QList<int> ByteUtilsQML::doubleToBytes(double value) const
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return signedBytes(bits, 8);
}

int ByteUtilsQML::intFromBytes(const QList<int> &bytes) const
{
    return static_cast<qint32>(quint32(unsignedValue(bytes, 4).value_or(0)));
}

double ByteUtilsQML::uintFromBytes(const QList<int> &bytes) const
{
    return double(unsignedValue(bytes, 4).value_or(0));
}

int ByteUtilsQML::shortFromBytes(const QList<int> &bytes) const
{
    return static_cast<qint16>(quint16(unsignedValue(bytes, 2).value_or(0)));
}

int ByteUtilsQML::ushortFromBytes(const QList<int> &bytes) const
{
    return int(unsignedValue(bytes, 2).value_or(0));
}

float ByteUtilsQML::floatFromBytes(const QList<int> &bytes) const
{
    const quint32 bits = quint32(unsignedValue(bytes, 4).value_or(0));
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double ByteUtilsQML::doubleFromBytes(const QList<int> &bytes) const
{
    const quint64 bits = unsignedValue(bytes, 8).value_or(0);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QList<int> ByteUtilsQML::crc16(const QList<int> &bytes) const
{
    const quint16 crc = crc16Modbus(bytes);
    return {crc >> 8, crc & 0xFF};
}

QList<int> ByteUtilsQML::arrayToBitfield(const QList<int> &values) const
{
    if (values.size() % 8 != 0) {
        qWarning() << "ArrayToBitfield: input list size is not multiple of 8";
        return {};
    }
    QList<int> bytes;
    bytes.reserve(values.size() / 8);
    for (qsizetype group = 0; group < values.size(); group += 8) {
        int byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (values.at(group + bit) != 0)
                byte |= 0x80 >> bit;
        }
        bytes.append(byte);
    }
    return bytes;
}

QList<int> ByteUtilsQML::byteToValues(int byte, const QList<int> &parts) const
{
    // Widths beyond the 8 bits of the byte read zero bits; a negative width reads as 0.
    const unsigned source = unsigned(byte) & 0xFF;
    QList<int> values;
    values.reserve(parts.size());
    int position = 0;
    for (int part : parts) {
        const int width = qBound(0, part, 8);
        if (width == 0) {
            values.append(0);
            continue;
        }
        const unsigned field = position < 8 ? (source >> position) & ((1u << width) - 1) : 0;
        values.append(int((field << (8 - width)) & 0xFF));
        position += width;
    }
    return values;
}

int ByteUtilsQML::valuesToByte(const QVariantList &values) const
{
    unsigned byte = 0;
    int position = 0;
    for (const QVariant &element : values) {
        if (element.metaType().id() != QMetaType::QVariantMap)
            continue;
        const QVariantMap field = element.toMap();
        const int size = qBound(0, field.value(QStringLiteral("size")).toInt(), 8);
        if (size == 0)
            continue;
        const unsigned value = unsigned(field.value(QStringLiteral("value")).toInt()) & 0xFF;
        const unsigned bits = (value >> (8 - size)) & ((1u << size) - 1);
        if (position < 8)
            byte |= bits << position;
        position += size;
    }
    return int(byte & 0xFF);
}

double ByteUtilsQML::interpolate(const QVariantMap &dataMap, int value)
{
    // The map iterates its keys in text order, so of two keys that read as the same
    // number the one that sorts later as text is inserted last and wins.
    std::map<int, double> points;
    for (auto it = dataMap.cbegin(); it != dataMap.cend(); ++it) {
        bool ok = false;
        int key = it.key().toInt(&ok, 10);
        if (!ok)
            key = 0;
        points[key] = it.value().toDouble();
    }
    if (points.empty())
        return 0;
    if (value < points.begin()->first)
        return points.begin()->second;
    if (value >= points.rbegin()->first)
        return points.rbegin()->second;
    const auto upper = points.upper_bound(value);
    const auto lower = std::prev(upper);
    const double t
            = double(qint64(value) - lower->first) / double(qint64(upper->first) - lower->first);
    return (1 - t) * lower->second + t * upper->second;
}
