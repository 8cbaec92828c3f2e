/*
 * Wraps a hash set for QML: inserting and removing signal only when the contents change, while
 * clearing always signals.
 */
#include "qmlhelpers/qmlstringset.h"

QmlStringSet::QmlStringSet(QObject *parent)
    : QObject(parent)
{ }

void QmlStringSet::insert(const QString &value)
{
    // The size tells a new value from a duplicate: inserting "a" twice signals once.
    const qsizetype before = m_values.size();
    m_values.insert(value);
    if (m_values.size() != before)
        emit valuesChanged();
}

bool QmlStringSet::contains(const QString &value) const
{
    return m_values.contains(value);
}

bool QmlStringSet::remove(const QString &value)
{
    if (!m_values.remove(value))
        return false;
    emit valuesChanged();
    return true;
}

void QmlStringSet::clear()
{
    m_values.clear();
    emit valuesChanged();
}
