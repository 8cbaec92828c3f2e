/*
 * Registers the device-side records with Qt: descriptors, states, modes, faults, radio status and
 * results, first as single values and then in the containers that hold them. registerBackendTypes
 * calls it as one of its groups. A new record or container that has to be found by name needs its
 * own line here.
 */
#include "model/devicemetatypes.h"

#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/fault.h"
#include "model/radiostatus.h"
#include "model/result.h"

#include <QHash>
#include <QMap>

#include <vector>

namespace Model {

void registerDeviceMetaTypes()
{
    qRegisterMetaType<DeviceDescriptor>();
    qRegisterMetaType<DeviceState>();
    qRegisterMetaType<DeviceMode>();
    qRegisterMetaType<DeviceFunctionCall>();
    qRegisterMetaType<DeviceTypeInfo>();
    qRegisterMetaType<DevicePowerOnInfo>();
    qRegisterMetaType<Fault>();
    qRegisterMetaType<Fault::GeneralFault>();
    qRegisterMetaType<RadioType>();
    qRegisterMetaType<RadioStatus>();
    qRegisterMetaType<Result>();
    qRegisterMetaType<Result::Error>();

    // Each container instantiation is a separate metatype, so the element registrations above do
    // not cover these.
    qRegisterMetaType<std::vector<DeviceDescriptor>>();
    qRegisterMetaType<std::vector<DeviceState>>();
    qRegisterMetaType<std::vector<DeviceMode>>();
    qRegisterMetaType<std::vector<DeviceTypeInfo>>();
    qRegisterMetaType<std::vector<DevicePowerOnInfo>>();
    qRegisterMetaType<std::vector<Fault>>();
    qRegisterMetaType<std::vector<RadioStatus>>();
    qRegisterMetaType<std::vector<Result::Error>>();
    qRegisterMetaType<QHash<QUuid, DeviceDescriptor>>();
    qRegisterMetaType<QHash<QUuid, DeviceState>>();
    qRegisterMetaType<QHash<QUuid, DeviceMode>>();
    qRegisterMetaType<QHash<QUuid, DevicePowerOnInfo>>();
    qRegisterMetaType<QHash<QUuid, Fault>>();
    // Fault is registered in both a QHash and a QMap keyed by QUuid, because the two are unrelated
    // types to Qt and one cannot stand in for the other.
    qRegisterMetaType<QMap<QUuid, Fault>>();
    qRegisterMetaType<QMap<QUuid, std::vector<Fault>>>();
}

} // namespace Model
