#include "hardware/router_devices/modbus/tcp/modbustcprouterdevice.h"

#include <QModbusTcpClient>
#include <QUrl>

ModbusTCPRouterDevice::ModbusTCPRouterDevice(QObject *parent)
    : ModbusRouterDeviceBase(parent)
{
    m_debug = qEnvironmentVariableIntValue("TARVIK_MODBUS_TCP_DEBUG") == 1;
}

void ModbusTCPRouterDevice::configure(const QVariantMap &params)
{
    const QString address = params.value(QStringLiteral("networkAddress")).toString().trimmed();
    const QUrl url = address.isEmpty() ? QUrl() : QUrl::fromUserInput(address);
    m_host = url.host(QUrl::FullyDecoded);
    m_port = url.port(502);

    auto *tcp = prepareClient<QModbusTcpClient>(params);
    tcp->setConnectionParameter(QModbusDevice::NetworkAddressParameter, m_host);
    tcp->setConnectionParameter(QModbusDevice::NetworkPortParameter, m_port);
    connectOrIdle(!m_host.isEmpty());
}
