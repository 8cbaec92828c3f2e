// The wiring between a radio gateway and the host port it sends through: the port's
// packets, send reports and attach/detach reach the engine as queued calls (the port
// emits them from its worker thread), and the link state after (re)configuration.
// Internal to the router devices library; used in the gateway's thread.
#pragma once

#include "hardware/host_devices/abstracthostdevice.h"
#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include <memory>

// Connects the port's four signals to the gateway.
inline void wireHostPort(TarvikRouterDeviceBase *gateway, AbstractHostDevice *port)
{
    registerHostDeviceMetaTypes();
    QObject::connect(port, &AbstractHostDevice::packetReceived, gateway,
                     &TarvikRouterDeviceBase::parseIncoming, Qt::QueuedConnection);
    QObject::connect(port, &AbstractHostDevice::packetSent, gateway,
                     [gateway](const PacketData &packet) { gateway->confirmSent(packet); },
                     Qt::QueuedConnection);
    QObject::connect(port, &AbstractHostDevice::deviceAttached, gateway,
                     [gateway] { gateway->onHostAttached(); }, Qt::QueuedConnection);
    QObject::connect(port, &AbstractHostDevice::deviceDetached, gateway,
                     [gateway] { gateway->onHostDetached(); }, Qt::QueuedConnection);
}

// Disconnects and drops the held port; the port manager or controller keeps the
// physical port for its other users.
template<typename Port>
void releaseHostPort(TarvikRouterDeviceBase *gateway, std::shared_ptr<Port> &port)
{
    if (!port)
        return;
    QObject::disconnect(port.get(), nullptr, gateway, nullptr);
    port.reset();
}

// The engine follows the port's state after it was (re)configured.
inline void followHostPort(TarvikRouterDeviceBase *gateway, const AbstractHostDevice *port)
{
    if (port && port->isOpen())
        gateway->onConnected();
    else
        gateway->onDisconnected();
}
