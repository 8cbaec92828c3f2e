// Lookups in the tables of node classes that serve several type ids, one row per
// operation in enumeration order, each row with the type id in its `type` field.
// Plain functions, usable on any thread.
#pragma once

#include <QLatin1String>
#include <QString>

#include <cstddef>

// The row whose type id equals the text exactly, or the fallback when none does.
template <typename Operation, typename Rows>
Operation operationOfType(const Rows &rows, const QString &type, Operation fallback)
{
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (type == QLatin1String(rows[i].type))
            return Operation(i);
    return fallback;
}

// Null for an operation outside the table.
template <typename Rows>
const auto *operationRow(const Rows &rows, int operation)
{
    return operation >= 0 && std::size_t(operation) < std::size(rows) ? &rows[std::size_t(operation)]
                                                                       : nullptr;
}

// The type id of the operation; empty outside the table.
template <typename Rows>
QString typeOfOperation(const Rows &rows, int operation)
{
    const auto *row = operationRow(rows, operation);
    return row ? QString::fromUtf8(row->type) : QString();
}
