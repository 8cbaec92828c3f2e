// Text tables of small enumerations whose first entry stands for every value or text the
// table does not know, in both directions. Header-only; usable on any thread.
#pragma once

#include <QString>

#include <cstddef>

namespace EnumTexts {

template<typename Enum>
struct Entry
{
    Enum value;
    const char *text;
};

template<typename Enum, size_t N>
QString toText(const Entry<Enum> (&table)[N], Enum value)
{
    for (const auto &entry : table) {
        if (entry.value == value)
            return QString::fromLatin1(entry.text);
    }
    return QString::fromLatin1(table[0].text);
}

// Lower-cases the text, then compares it exactly with the table's texts in table order.
template<typename Enum, size_t N>
Enum fromText(const Entry<Enum> (&table)[N], const QString &text)
{
    const QString lower = text.toLower();
    for (const auto &entry : table) {
        if (lower == QLatin1StringView(entry.text))
            return entry.value;
    }
    return table[0].value;
}

} // namespace EnumTexts
