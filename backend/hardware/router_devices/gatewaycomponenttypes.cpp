/*
 * Gathers the QML registrations of the gateway types behind one call: the types with a
 * registration function of their own go through it, and the remaining ones are registered directly
 * under a local once flag. No gateway object is created here.
 */
#include "hardware/router_devices/gatewaycomponenttypes.h"

#include "hardware/router_devices/dali/dalirouterdevice.h"
#include "hardware/router_devices/demo/demorouterdevice.h"
#include "hardware/router_devices/electricmeterenergomeradevice.h"
#include "hardware/router_devices/lora/seriallorarouterdevice.h"
#include "hardware/router_devices/modbus/rtu/modbusrturouterdevice.h"
#include "hardware/router_devices/modbus/tcp/modbustcprouterdevice.h"
#include "hardware/router_devices/mrf/mrfusbrouterdevice.h"
#include "hardware/router_devices/rest/securos/securosrouterdevice.h"
#include "hardware/router_devices/routedmeterbase.h"
#include "hardware/router_devices/rs485/serial/rs485serialrouterdevice.h"
#include "hardware/router_devices/rs485/tcp/rs485tcprouterdevice.h"

#include <QQmlEngine>

#include <mutex>

void registerGatewayComponentQmlTypes()
{
    registerRouterDeviceQmlTypes();
    registerMRFUSBRouterQmlType();
    registerSerialLoRaRouterQmlType();
    registerRS485SerialRouterQmlType();
    registerRS485TCPRouterQmlType();
    registerDemoRouterQmlType();
    registerDaliRouterQmlType();

    // Covers only the types registered in the lambda below. The calls above run each time, and
    // functions such as registerDemoRouterQmlType() and registerSerialLoRaRouterQmlType() keep a
    // once flag of their own.
    static std::once_flag once;
    std::call_once(once, [] {
        // The names given here are those QML components must use, so changing one breaks the
        // components that have it as their root.
        const char *uri = "tarvik.backend";
        qmlRegisterType<ModbusRTURouterDevice>(uri, 1, 0, "ModbusRTURouterDevice");
        qmlRegisterType<ModbusTCPRouterDevice>(uri, 1, 0, "ModbusTCPRouterDevice");
        qmlRegisterType<SecurOSRouterDevice>(uri, 1, 0, "SecurOSRouterDevice");
        // An end-device root type; it speaks the gateways' Energomera frames.
        qmlRegisterType<ElectricMeterEnergomeraDevice>(uri, 1, 0,
                                                       "ElectricMeterEnergomeraDevice");
    });
}
