// The Modbus RTU master gateway on a serial port (a built-in port or a USB adapter).
// The port is named by a port id ("NAME" or "NAME#SERIAL") and looked up again on every
// reconnection attempt, so an adapter re-plugged under another name is found again; the
// port is claimed so that searches probing serial ports leave it alone. Lives in the
// device objects' thread.
#pragma once

#include "hardware/host_devices/serialportclaims.h"
#include "hardware/router_devices/modbus/modbusrouterdevicebase.h"

class ModbusRTURouterDevice : public ModbusRouterDeviceBase
{
    Q_OBJECT

public:
    explicit ModbusRTURouterDevice(QObject *parent = nullptr);

    void configure(const QVariantMap &params) override;
    // The present port name for a port id: the port with the id's serial number when one
    // is present, otherwise the id's own port name.
    static QString resolvePortName(const QString &portId);

public slots:
    void reconnect() override;

private:
    QString m_portId;
    SerialPortClaim m_claim;
};
