// The statistics log a device component reaches as `statistics`: reports one statistics
// value of its device. Lives in the device's thread.
#pragma once

#include <QObject>
#include <QVariant>

class Device;
class DeviceStatisticsSink;

class DeviceStatistics : public QObject
{
    Q_OBJECT

public:
    explicit DeviceStatistics(Device *device, QObject *parent = nullptr);

    // Usually a map of the type's statistics field names to values. Until a statistics
    // collector is attached the value is only mentioned in the debug log.
    Q_INVOKABLE void log(const QVariant &value);
    // Set once, while the end device is initialised; null leaves the log inert.
    void setCollector(DeviceStatisticsSink *collector) { m_collector = collector; }

signals:
    void groupByChanged();

private:
    DeviceStatisticsSink *m_collector = nullptr;
    Device *m_device = nullptr;
};
