/*
 * Each setter compares first, stores the new value and then emits its notify signal, so a handler
 * that reads the property back sees the new value.
 */
#include "devices/devicedata.h"

DeviceData::DeviceData(QObject *parent)
    : QObject(parent)
{ }

int DeviceData::type() const
{
    return m_type;
}

void DeviceData::setType(int type)
{
    // An equal value stays silent, which also ends a loop of bindings that write each other.
    if (m_type == type)
        return;
    m_type = type;
    emit typeChanged();
}

QStringList DeviceData::tags() const
{
    return m_tags;
}

void DeviceData::setTags(const QStringList &tags)
{
    if (m_tags == tags)
        return;
    m_tags = tags;
    emit tagsChanged();
}

QString DeviceData::name() const
{
    return m_name;
}

void DeviceData::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

QString DeviceData::description() const
{
    return m_description;
}

void DeviceData::setDescription(const QString &description)
{
    if (m_description == description)
        return;
    m_description = description;
    emit descriptionChanged();
}
