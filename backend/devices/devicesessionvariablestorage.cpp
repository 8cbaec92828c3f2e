/*
 * Keeps the values in a hash in memory and signals each write and removal. The hash is changed
 * before the signal goes out, so a directly connected slot already reads the new state.
 */
#include "devices/devicesessionvariablestorage.h"

DeviceSessionVariableStorage::DeviceSessionVariableStorage(QObject *parent)
    : QObject(parent)
{ }

void DeviceSessionVariableStorage::setValue(const QString &key, const QVariant &value)
{
    values.insert(key, value);
    emit valueChanged(key, value);
}

QVariant DeviceSessionVariableStorage::getValue(const QString &key) const
{
    return values.value(key);
}

bool DeviceSessionVariableStorage::hasValue(const QString &key) const
{
    return values.contains(key);
}

void DeviceSessionVariableStorage::unsetValue(const QString &key)
{
    values.remove(key);
    emit valueUnset(key);
}
