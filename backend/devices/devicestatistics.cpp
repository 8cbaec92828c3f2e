/*
 * Hands a statistics value to the attached collector together with the device's descriptor, or
 * writes it to the debug log when the collector or the device is missing.
 */
#include "devices/devicestatistics.h"

#include "devices/device.h"
#include "devices/devicestatisticssink.h"

#include <QDebug>
#include <QJsonDocument>

DeviceStatistics::DeviceStatistics(Device *device, QObject *parent)
    : QObject(parent)
    , m_device(device)
{ }

namespace {

// Statistics values are usually maps, which have no text form of their own.
QString valueText(const QVariant &value)
{
    // Containers become one line of compact JSON, so a map with a = 1 reads {"a":1}; other types
    // use QVariant's own text.
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

} // namespace

void DeviceStatistics::log(const QVariant &value)
{
    if (m_collector && m_device) {
        m_collector->logStatistics(m_device->descriptor(), value);
        return;
    }
    // Either pointer may be the null one here, so the device is checked again before its address
    // is read.
    const QString address = m_device ? m_device->address().toString() : QString();
    qDebug().noquote() << QStringLiteral("Ignoring statistics for %1 with value %2")
                                  .arg(address, valueText(value));
}
