// The commands an end device sends to the gateway it is bound to. The gateway base
// implements it beside being a Device; end devices call it directly from their own
// thread (the server instance's thread), which gateways accept.
//
// A gateway reports on signals that carry the device's uid first; end devices connect
// them by name, so a gateway declares exactly these (Modbus gateways the last one too):
//   incomingDataChanged(QUuid,QString,QVariant)  rssiChanged(QUuid,int)
//   deviceNoResponse(QUuid,bool)  deviceBroken(QUuid,bool)  devicePowerLoss(QUuid,bool)
//   deviceDuplicate(QUuid,bool)  deviceInvalidConfiguration(QUuid,bool)
//   deviceCorruptData(QUuid,bool)  deviceRouterDisconnected(QUuid,bool)
//   modbusDataReceived(QUuid,QModbusDataUnit)
#pragma once

#include "model/devicedescriptor.h"

#include <QModbusDataUnit>
#include <QUuid>

class QObject;

class DeviceGateway
{
public:
    virtual ~DeviceGateway() = default;

    // The gateway object whose signals carry the reports.
    virtual QObject *gatewayObject() = 0;
    // Starts serving the device as a device of that kind (a Device::DeviceType value).
    virtual void attachDevice(int deviceType, const Model::DeviceDescriptor &device) = 0;
    // A uid the gateway does not serve is ignored.
    virtual void detachDevice(const QUuid &uid) = 0;
    // Per cent, as the script gave it; gateways without lamp outputs ignore it.
    virtual void setLampPower(const QUuid &uid, double power) = 0;
    virtual void setRelvo16(const QUuid &uid, bool on) = 0;
    // Whether the gateway reaches Modbus registers (and reports modbusDataReceived).
    virtual bool isModbusGateway() const { return false; }
    // Writes the register values of one configured range of the device; false when the
    // write was not sent (kept for a retry where the gateway does that).
    virtual bool writeRegister(const QUuid &uid, const QModbusDataUnit &unit) { return false; }
};
