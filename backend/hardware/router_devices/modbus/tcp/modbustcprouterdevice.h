// The Modbus TCP master gateway: one Modbus TCP server at "host" or "host:port" (port
// 502 when none is given). Lives in the device objects' thread.
#pragma once

#include "hardware/router_devices/modbus/modbusrouterdevicebase.h"

class ModbusTCPRouterDevice : public ModbusRouterDeviceBase
{
    Q_OBJECT

public:
    explicit ModbusTCPRouterDevice(QObject *parent = nullptr);

    void configure(const QVariantMap &params) override;

    QString host() const { return m_host; }
    int port() const { return m_port; }

private:
    QString m_host;
    int m_port = 502;
};
