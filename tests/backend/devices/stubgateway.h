// A gateway for the device tests: records the commands end devices send it and lets the
// test emit the reports a real gateway would, on the signals end devices connect by
// name. Lives in the thread that created it.
#pragma once

#include "devices/device.h"
#include "devices/devicegateway.h"

#include <QModbusDataUnit>
#include <QStringList>

// Device comes first among the bases because moc needs the QObject side there; it carries the
// signals, while DeviceGateway supplies the calls that end devices make. Calls run synchronously
// and only leave a record, so a test can read the fields right after.
class StubGateway : public Device, public DeviceGateway
{
    Q_OBJECT

public:
    explicit StubGateway(QObject *parent = nullptr)
        : Device(parent)
    { }

    QObject *gatewayObject() override { return this; }
    // Only the latest descriptor is kept, and detachDevice leaves it in place; the order of
    // attaches and detaches has to be read from calls.
    void attachDevice(int deviceType, const Model::DeviceDescriptor &device) override
    {
        calls << QStringLiteral("attach %1 %2").arg(deviceType).arg(device.uid.toString());
        attached = device;
    }
    void detachDevice(const QUuid &uid) override
    {
        calls << QStringLiteral("detach %1").arg(uid.toString());
    }
    void setLampPower(const QUuid &uid, double power) override
    {
        calls << QStringLiteral("power %1 %2").arg(uid.toString()).arg(power);
    }
    void setRelvo16(const QUuid &uid, bool on) override
    {
        calls << QStringLiteral("relay %1 %2").arg(uid.toString()).arg(on);
    }
    bool isModbusGateway() const override { return modbus; }
    // The unit is recorded before the answer is given, so a write refused through writeAccepted =
    // false still appears in both calls and writes.
    bool writeRegister(const QUuid &uid, const QModbusDataUnit &unit) override
    {
        calls << QStringLiteral("write %1").arg(uid.toString());
        writes << unit;
        return writeAccepted;
    }

    QStringList calls;
    Model::DeviceDescriptor attached;
    bool modbus = false;
    bool writeAccepted = true;
    QList<QModbusDataUnit> writes;

signals:
    // Connections made by name match the signature text, so changing a parameter type here breaks
    // them at run time, not at compile time.
    void incomingDataChanged(const QUuid &device, const QString &tag, const QVariant &data);
    void rssiChanged(const QUuid &device, int rssi);
    void deviceNoResponse(const QUuid &device, bool noResponse);
    void deviceBroken(const QUuid &device, bool broken);
    void devicePowerLoss(const QUuid &device, bool powerLoss);
    void deviceDuplicate(const QUuid &device, bool duplicate);
    void deviceInvalidConfiguration(const QUuid &device, bool invalid);
    void deviceCorruptData(const QUuid &device, bool corrupt);
    void deviceRouterDisconnected(const QUuid &device, bool disconnected);
    void modbusDataReceived(const QUuid &device, const QModbusDataUnit &data);
};
