/*
 * Converts property values to big-endian register words, and zone and button states to and from
 * their single word. A property value first has its list element picked if it is a list, then
 * takes the integer or the floating path by its declared type, is scaled, clamped to the cast's
 * range and finally split into words by valueToRegisters. An empty result means that there is
 * nothing to write and is passed up unchanged through these steps. No state is kept between calls.
 */
#include "integration/modbus/modbusregistercodecs.h"

#include "model/byteconsumer.h"

#include <QtEndian>

#include <cmath>
#include <limits>

namespace ModbusRegisters {

using Cast = Model::ModbusMapping::NumberCast;
using Type = Model::TypedValue::Type;

// Lays the value out in big-endian order and joins the bytes in pairs, so the qint32 0x12345678
// becomes the words 0x1234, 0x5678 and the float 1.0 becomes 0x3F80, 0x0000. The assertion rules
// out one-byte types, which would not fill a word.
template<typename T>
Words valueToRegisters(T value)
{
    static_assert(sizeof(T) % 2 == 0);
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    ByteConsumer consumer(bytes);
    Words words;
    words.reserve(sizeof(T) / 2);
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) {
        const QByteArray pair = consumer.readBytes(2);
        const quint16 word = pair.size() == 2
                ? quint16((quint8(pair.at(0)) << 8) | quint8(pair.at(1)))
                : quint16(0);
        words.append(word);
    }
    return words;
}

// The template's body is visible in this file only, so other files can link just the types
// instantiated here; a cast to a further type needs its own line.
template Words valueToRegisters<double>(double);
template Words valueToRegisters<float>(float);
template Words valueToRegisters<qint64>(qint64);
template Words valueToRegisters<qint32>(qint32);
template Words valueToRegisters<quint32>(quint32);
template Words valueToRegisters<qint16>(qint16);
template Words valueToRegisters<quint16>(quint16);

namespace {

// The value truncated toward zero into [low, high]; the bounds are compared as doubles, and
// NaN (which no comparison catches) becomes 0 rather than an undefined conversion.
template<typename T>
T clampedTruncation(double value, double lowBound, double highBound, bool highInclusive)
{
    if (std::isnan(value))
        return T(0);
    if (value < lowBound)
        return std::numeric_limits<T>::lowest();
    // The largest qint64, 2^63 - 1, has no exact double, so its bound is passed as 2^63, which is
    // itself out of range and must be clamped too. The bounds of the narrower types are exact:
    // 32767.0 is a valid qint16 and passes.
    if (highInclusive ? value >= highBound : value > highBound)
        return std::numeric_limits<T>::max();
    return T(value);
}

// Compares as qint64, so T's limits must fit into one, as those of the types used here do. Under
// quint16, -5 becomes 0 and 70000 becomes 65535.
template<typename T>
T clampedInteger(qint64 value)
{
    if (value < qint64(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    if (value > qint64(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(value);
}

bool isFloatingCast(qint32 cast)
{
    return cast == Cast::CastToFloat64 || cast == Cast::CastToFloat32;
}

bool isIntegerLike(Type type)
{
    return type == Type::Integer || type == Type::Bool || type == Type::Enum;
}

Words scaledToRegisters(double value, const Model::ModbusMapping::PropertyItem &item)
{
    double x = value * item.conversion.multiplier;
    // Rounds before the integer cast, which would otherwise cut the fraction off: 21.57 with
    // multiplier 10 is 215.7 and gives 216, not 215. Halves go away from zero. Floating casts keep
    // the fraction.
    if (!isFloatingCast(item.conversion.cast))
        x = std::round(x);
    return doubleToRegisters(x, item.conversion.cast);
}

Words integerPath(const QVariant &value, const Model::ModbusMapping::PropertyItem &item)
{
    const qint64 n = value.toLongLong();
    // Without scaling the number stays an integer throughout. A detour through double is exact
    // only up to 2^53 and would turn 9007199254740993 into 9007199254740992.
    if (item.conversion.multiplier == 1.0)
        return integerToRegisters(n, item.conversion.cast);
    return scaledToRegisters(double(n), item);
}

Words doublePath(const QVariant &value, const Model::ModbusMapping::PropertyItem &item)
{
    return scaledToRegisters(value.toDouble(), item);
}

Words scalarToRegisters(const QVariant &value, Type type,
                        const Model::ModbusMapping::PropertyItem &item)
{
    if (isIntegerLike(type))
        return integerPath(value, item);
    if (type == Type::Double)
        return doublePath(value, item);
    return {};
}

} // namespace

Words doubleToRegisters(double value, qint32 cast)
{
    switch (cast) {
    case Cast::CastToFloat64:
        return valueToRegisters<double>(value);
    case Cast::CastToFloat32: {
        // Converting a double beyond float's range is undefined, so 1e39 and infinity become the
        // largest float. NaN fails both comparisons and is written as a NaN.
        constexpr double largest = std::numeric_limits<float>::max();
        float f;
        if (value < -largest)
            f = std::numeric_limits<float>::lowest();
        else if (value > largest)
            f = std::numeric_limits<float>::max();
        else
            f = float(value);
        return valueToRegisters<float>(f);
    }
    case Cast::CastToInt64:
        return valueToRegisters<qint64>(clampedTruncation<qint64>(
                value, -9223372036854775808.0, 9223372036854775808.0, true));
    case Cast::CastToInt32:
        return valueToRegisters<qint32>(
                clampedTruncation<qint32>(value, -2147483648.0, 2147483647.0, false));
    case Cast::CastToUInt32:
        return valueToRegisters<quint32>(
                clampedTruncation<quint32>(value, 0.0, 4294967295.0, false));
    case Cast::CastToInt16:
        return valueToRegisters<qint16>(clampedTruncation<qint16>(value, -32768.0, 32767.0, false));
    case Cast::CastToUInt16:
        return valueToRegisters<quint16>(clampedTruncation<quint16>(value, 0.0, 65535.0, false));
    }
    return {};
}

// Integer casts clamp without passing through double. The floating casts may round: 16777217
// becomes 16777216 as a float.
Words integerToRegisters(qint64 value, qint32 cast)
{
    switch (cast) {
    case Cast::CastToFloat64:
        return valueToRegisters<double>(double(value));
    case Cast::CastToFloat32:
        return valueToRegisters<float>(float(value));
    case Cast::CastToInt64:
        return valueToRegisters<qint64>(value);
    case Cast::CastToInt32:
        return valueToRegisters<qint32>(clampedInteger<qint32>(value));
    case Cast::CastToUInt32:
        return valueToRegisters<quint32>(clampedInteger<quint32>(value));
    case Cast::CastToInt16:
        return valueToRegisters<qint16>(clampedInteger<qint16>(value));
    case Cast::CastToUInt16:
        return valueToRegisters<quint16>(clampedInteger<quint16>(value));
    }
    return {};
}

Words propertyValueToRegisters(const QVariant &value, Type stateType, Type elementType,
                               const Model::ModbusMapping::PropertyItem &item)
{
    // For a value that is no list, the item's array index and the element type play no part.
    if (stateType != Type::List)
        return scalarToRegisters(value, stateType, item);
    const QVariantList list = value.toList();
    // A negative index, taken as unsigned, lies past every list.
    if (quint64(quint32(item.arrayIndex)) >= quint64(list.size()))
        return {};
    return scalarToRegisters(list.at(item.arrayIndex), elementType, item);
}

// Manual at level 60 gives 0xFF3C, automatic at 60 gives 0x003C; a level of 150 is written as 100,
// 0x0064.
quint16 zoneStateToRegister(int level, bool manual)
{
    return quint16((manual ? 0xFF00 : 0x0000) | quint16(qBound(0, level, 100)));
}

ZoneRegisterState zoneStateFromRegister(std::optional<quint16> word)
{
    if (!word)
        return {};
    // Several words mean the same state: 0x0132 and 0xFF32 both ask for manual at level 50. 0x00FF
    // asks for automatic at 100.
    return {qMin(int(*word & 0xFF), 100), *word > 0xFF};
}

quint16 buttonStateToCoil(const Model::ButtonState &state)
{
    return state.state ? quint16(*state.state) : quint16(0);
}

Model::ButtonState buttonStateFromCoil(const QUuid &button, quint16 coil)
{
    return Model::ButtonState(button, coil != 0 ? 1 : 0);
}

} // namespace ModbusRegisters
