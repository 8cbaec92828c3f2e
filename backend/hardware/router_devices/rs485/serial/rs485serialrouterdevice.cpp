#include "hardware/router_devices/rs485/serial/rs485serialrouterdevice.h"

#include "devices/hostdevicescontroller.h"
#include "hardware/host_devices/rs485hostdevice.h"
#include "hardware/router_devices/hostportwiring_p.h"

#include <QQmlEngine>

#include <mutex>

void registerRS485SerialRouterQmlType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<RS485SerialRouterDevice>("tarvik.backend", 1, 0,
                                                 "RS485SerialRouterDevice");
    });
}

RS485SerialRouterDevice::RS485SerialRouterDevice(QObject *parent)
    : RS485RouterDeviceBase(parent)
{ }

RS485SerialRouterDevice::~RS485SerialRouterDevice()
{
    releaseHostPort(this, port);
}

void RS485SerialRouterDevice::configure(const QVariantMap &parameters)
{
    releaseHostPort(this, port);
    config = configFromParameters(parameters);
    setImmediateRepeat(parameters.value(QStringLiteral("immediateRepeat"), true).toBool());
    readPowerTable(parameters);
    const QString portId = parameters.value(QStringLiteral("port")).toString();
    if (HostDevicesController *controller = hostDevicesController())
        port = controller->createRS485HostDevice(portId, config);
    if (port)
        wireHostPort(this, port.get());
    followHostPort(this, port.get());
}

bool RS485SerialRouterDevice::isConnected() const
{
    return port && port->isOpen();
}

void RS485SerialRouterDevice::transmit(const MRFRouterRequest &request)
{
    const PacketData packet = buildPacket(request, config.address);
    RS485RadioConfig packetConfig = config;
    packetConfig.checkedReply = packet.replyExpected && isFramed(request.tag);
    // The radio engine already chose this request as the most urgent: it goes ahead of
    // other users' packets still waiting for the shared line. A closed port takes
    // nothing: the request completes at once.
    if (!port || !port->enqueueFront(packet, packetConfig))
        onPacketSent(packet);
}

QString RS485SerialRouterDevice::name() const
{
    const auto *host = dynamic_cast<const RS485HostDevice *>(port.get());
    const QString portName = host ? host->portName() : port ? port->name() : QString();
    return QStringLiteral("RS485 (%1)").arg(port ? portName : QStringLiteral("None"));
}
