// Number, checksum and bit-field conversions for device scripts, offered to QML as the
// singleton "ByteUtils". Byte lists are least significant byte first. Stateless; used in
// the thread of the QML engine that created it.
#pragma once

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class ByteUtilsQML : public QObject
{
    Q_OBJECT

public:
    explicit ByteUtilsQML(QObject *parent = nullptr);

    // Each byte comes out as a signed value, -128 to 127.
    Q_INVOKABLE QList<int> shortToBytes(int value) const;
    Q_INVOKABLE QList<int> ushortToBytes(int value) const;
    Q_INVOKABLE QList<int> intToBytes(int value) const;
    Q_INVOKABLE QList<int> uintToBytes(double value) const;
    Q_INVOKABLE QList<int> floatToBytes(float value) const;
    Q_INVOKABLE QList<int> doubleToBytes(double value) const;

    // Only the low 8 bits of each element count; a list shorter than the width gives 0.
    Q_INVOKABLE int intFromBytes(const QList<int> &bytes) const;
    Q_INVOKABLE double uintFromBytes(const QList<int> &bytes) const;
    Q_INVOKABLE int shortFromBytes(const QList<int> &bytes) const;
    Q_INVOKABLE int ushortFromBytes(const QList<int> &bytes) const;
    Q_INVOKABLE float floatFromBytes(const QList<int> &bytes) const;
    Q_INVOKABLE double doubleFromBytes(const QList<int> &bytes) const;

    // CRC-16/MODBUS, high byte first (the reverse of its order in a Modbus RTU frame).
    Q_INVOKABLE QList<int> crc16(const QList<int> &bytes) const;
    // Eight values per byte, the first one in bit 7.
    Q_INVOKABLE QList<int> arrayToBitfield(const QList<int> &values) const;
    // Bit fields from bit 0 upward, each returned in the top bits of an 8-bit value.
    Q_INVOKABLE QList<int> byteToValues(int byte, const QList<int> &parts) const;
    // The inverse of byteToValues: a list of {"value", "size"} objects.
    Q_INVOKABLE int valuesToByte(const QVariantList &values) const;
    // Piecewise-linear interpolation in a table of integer keys (as texts) to numbers.
    Q_INVOKABLE double interpolate(const QVariantMap &dataMap, int value);
};
