// The values of a JSON document (as variants) by their path, keys and list indexes: read,
// whether one is there, and a copy with one replaced or taken out. Header-only; any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace ValuePaths {

inline QVariant at(const QVariant &value, const QStringList &steps)
{
    QVariant found = value;
    for (const QString &step : steps) {
        if (found.typeId() == QMetaType::QVariantList)
            found = found.toList().value(step.toLongLong());
        else
            found = found.toMap().value(step);
    }
    return found;
}

inline bool holds(const QVariant &value, const QStringList &steps)
{
    QVariant found = value;
    for (const QString &step : steps) {
        if (found.typeId() == QMetaType::QVariantList) {
            const QVariantList list = found.toList();
            if (step.toLongLong() < 0 || step.toLongLong() >= list.size())
                return false;
            found = list.value(step.toLongLong());
        } else {
            const QVariantMap map = found.toMap();
            if (!map.contains(step))
                return false;
            found = map.value(step);
        }
    }
    return true;
}

// `value` with the value at `steps` replaced by `replacement`, or taken out where
// `replacement` is invalid; a list index past the list's end leaves the value as it is.
inline QVariant with(const QVariant &value, QStringList steps, const QVariant &replacement)
{
    if (steps.isEmpty())
        return replacement;
    const QString step = steps.takeFirst();
    if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        const qsizetype index = step.toLongLong();
        if (index < 0 || index >= list.size())
            return value;
        if (steps.isEmpty() && !replacement.isValid())
            list.removeAt(index);
        else
            list[index] = with(list[index], steps, replacement);
        return list;
    }
    QVariantMap map = value.toMap();
    if (steps.isEmpty() && !replacement.isValid())
        map.remove(step);
    else
        map.insert(step, with(map.value(step), steps, replacement));
    return map;
}

} // namespace ValuePaths
