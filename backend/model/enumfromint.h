// Integers from outside (stored rows, peers, device scripts) become enumerators only
// through these: a value the enumeration does not name is refused or replaced by the
// caller's fallback, never cast into an enumerator that does not exist. For
// enumerations declared with Q_ENUM; usable on any thread.
#pragma once

#include <QMetaEnum>
#include <QtGlobal>

#include <limits>
#include <optional>

namespace Model {

template<typename Enum>
std::optional<Enum> enumFromInt(qint64 value)
{
    static_assert(QtPrivate::IsQEnumHelper<Enum>::Value, "the enumeration needs Q_ENUM");
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    if (!QMetaEnum::fromType<Enum>().valueToKey(int(value)))
        return std::nullopt;
    return static_cast<Enum>(value);
}

template<typename Enum>
Enum enumFromInt(qint64 value, Enum fallback)
{
    return enumFromInt<Enum>(value).value_or(fallback);
}

} // namespace Model
