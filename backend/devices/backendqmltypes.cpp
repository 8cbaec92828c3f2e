#include "devices/backendqmltypes.h"

#include "devices/byteutilsqml.h"
#include "devices/device.h"
#include "devices/devicedata.h"
#include "devices/deviceproperties.h"
#include "devices/devicestatistics.h"
#include "devices/enddevice.h"
#include "devices/modbusenddevice.h"
#include "model/fault.h"

#include <QQmlEngine>

#include <mutex>

void registerBackendQmlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char *uri = "tarvik.backend";
        qmlRegisterType<Device>(uri, 1, 0, "Device");
        qmlRegisterType<EndDevice>(uri, 1, 0, "EndDevice");
        qmlRegisterType<ModbusEndDevice>(uri, 1, 0, "ModbusEndDevice");
        qmlRegisterType<DeviceProperties>(uri, 1, 0, "DeviceProperties");
        qmlRegisterUncreatableType<DeviceStatistics>(uri, 1, 0, "DeviceStatistics", QString());
        qmlRegisterType<DeviceData>(uri, 1, 0, "DeviceTypeInfo");
        // Scripts name fault kinds as Fault.FaultCommunication and so on.
        qmlRegisterUncreatableMetaObject(Model::Fault::staticMetaObject, uri, 1, 0, "Fault",
                                         QStringLiteral("Only for GeneralFault enums"));
        qmlRegisterSingletonType<ByteUtilsQML>(
                uri, 1, 0, "ByteUtils",
                [](QQmlEngine *, QJSEngine *) -> QObject * { return new ByteUtilsQML; });
    });
}
