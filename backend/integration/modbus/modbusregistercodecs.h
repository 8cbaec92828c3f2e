// How the Modbus TCP server shows values as 16-bit registers and reads back what clients write:
// the number casts of mapped device properties (big-endian words, clamped to the cast's range,
// scaled by the item's multiplier), the one-word zone format and button coils. Pure functions,
// callable from any thread.
#pragma once

#include "model/button.h"
#include "model/modbusmapping.h"
#include "model/typedvalue.h"

#include <QList>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace ModbusRegisters {

using Words = QList<quint16>;

// The value's bytes from the most significant on, two to a word; the first word is the most
// significant. Instantiated for double, float, qint64, qint32, quint32, qint16 and quint16.
template<typename T>
Words valueToRegisters(T value);

// The words of the value under the cast, clamped to the cast's range; empty for an unknown cast.
// NaN becomes 0 under an integer cast.
Words doubleToRegisters(double value, qint32 cast);
Words integerToRegisters(qint64 value, qint32 cast);

// The words of a device state value whose type declaration gives stateType (and elementType
// for a list); empty when nothing is to be written (a type without a number form, an array
// index outside the list, an unknown cast).
Words propertyValueToRegisters(const QVariant &value, Model::TypedValue::Type stateType,
                               Model::TypedValue::Type elementType,
                               const Model::ModbusMapping::PropertyItem &item);

struct ZoneRegisterState
{
    int level = 0; // 0 to 100
    bool manual = false;
};

// High byte 0xFF in manual mode, low byte the level (kept within 0 to 100).
quint16 zoneStateToRegister(int level, bool manual);
// What a written zone word asks for: a level above 100 becomes 100; manual when any bit of the
// high byte is set. No word gives level 0, automatic.
ZoneRegisterState zoneStateFromRegister(std::optional<quint16> word);

// A coil shows the press state (0 while unknown); a written coil asks for 1 when non-zero.
quint16 buttonStateToCoil(const Model::ButtonState &state);
Model::ButtonState buttonStateFromCoil(const QUuid &button, quint16 coil);

} // namespace ModbusRegisters
