// The RS485 gateway on a serial port of the server machine: it sends each bus frame
// through a host device of the shared RS485 port manager (several gateways may share one
// port) and follows that port's open state. QML element "RS485SerialRouterDevice".
//
// Lives in the server instance's thread; the port's signals arrive as queued calls.
#pragma once

#include "hardware/host_devices/hostdevicebase.h"
#include "hardware/router_devices/rs485/rs485routerdevicebase.h"

#include <memory>

class RS485SerialRouterDevice : public RS485RouterDeviceBase
{
    Q_OBJECT

public:
    explicit RS485SerialRouterDevice(QObject *parent = nullptr);
    ~RS485SerialRouterDevice() override;

    void configure(const QVariantMap &parameters) override;
    bool isConnected() const override;
    void transmit(const MRFRouterRequest &request) override;
    QString name() const override;

private:
    std::shared_ptr<HostDeviceBase<RS485RadioConfig>> port;
};

// Registers RS485SerialRouterDevice as the QML type of "tarvik.backend" 1.0. Safe to call
// from any thread and more than once.
void registerRS485SerialRouterQmlType();
