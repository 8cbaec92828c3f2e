#include "hardware/router_devices/modbus/rtu/modbusrturouterdevice.h"

#include "hardware/host_devices/serialportid.h"
#include "model/rs485portsettings.h"

#include <QModbusRtuSerialClient>

namespace {

int rtuSetting(const QVariantMap &params, const char *key, int absent)
{
    const QString name = QLatin1String(key);
    return params.contains(name) ? params.value(name).toInt() : absent;
}

} // namespace

ModbusRTURouterDevice::ModbusRTURouterDevice(QObject *parent)
    : ModbusRouterDeviceBase(parent)
{
    m_debug = qEnvironmentVariableIntValue("TARVIK_MODBUS_RTU_DEBUG") == 1;
}

QString ModbusRTURouterDevice::resolvePortName(const QString &portId)
{
    const SerialPortId id = parseSerialPortId(portId);
    if (id.serialNumber.isEmpty())
        return id.portName;
    const SerialPortInfo present = findSerialPortInfo(id);
    return present.isNull() ? id.portName : present.portName;
}

void ModbusRTURouterDevice::configure(const QVariantMap &params)
{
    m_portId = params.value(QStringLiteral("port")).toString();
    const QString name = resolvePortName(m_portId);
    const RS485PortSettings line(
            rtuSetting(params, "speed", 9600),
            RS485PortSettings::DataBits(rtuSetting(params, "dataBits", 0)),
            RS485PortSettings::StopBits(rtuSetting(params, "stopBits", 0)),
            RS485PortSettings::Parity(rtuSetting(params, "parity", 0)),
            RS485PortSettings::ControlNone, 0, 0);

    auto *rtu = prepareClient<QModbusRtuSerialClient>(params);
    // Set on every configuration, so that changed delays take effect without a restart.
    rtu->setInterFrameDelay(rtuSetting(params, "interframeDelay", -1));
    rtu->setTurnaroundDelay(rtuSetting(params, "turnaroundDelay", 100));

    rtu->setConnectionParameter(QModbusDevice::SerialPortNameParameter, name);
    rtu->setConnectionParameter(QModbusDevice::SerialParityParameter, line.parity);
    rtu->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, line.baudRate);
    rtu->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, line.dataBits);
    rtu->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, line.stopBits);

    m_claim = name.isEmpty() ? SerialPortClaim() : SerialPortClaim(parseSerialPortId(m_portId));
    connectOrIdle(!name.isEmpty());
}

void ModbusRTURouterDevice::reconnect()
{
    if (client() && client()->state() == QModbusDevice::UnconnectedState) {
        client()->disconnectDevice();
        client()->setConnectionParameter(QModbusDevice::SerialPortNameParameter,
                                         resolvePortName(m_portId));
    }
    ModbusRouterDeviceBase::reconnect();
}
