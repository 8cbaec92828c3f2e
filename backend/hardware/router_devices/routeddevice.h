// The radio engine's record of one attached end device: its kind, identity and the
// model of its kind, built from the descriptor's settings; and the node of all records
// at one radio address. The model is reached only through checked access, so a record
// whose kind and model disagree gives nothing instead of throwing. Plain copyable
// values; used in the gateway's thread.
#pragma once

#include "devices/device.h"
#include "hardware/router_devices/routedmeterenergomera301.h"
#include "hardware/router_devices/routedmeterenergomera307.h"
#include "hardware/router_devices/routedmetermercury230.h"
#include "hardware/router_devices/routedmodels.h"
#include "model/devicedescriptor.h"

#include <QUuid>

#include <variant>
#include <vector>

class Clock;

struct RoutedDevice
{
    // In the order of the alternatives' indexes.
    using ModelVariant = std::variant<RoutedTarvikLamp, RoutedTarvikLuxSensor, RoutedMeterMercury230,
                               RoutedMeterEnergomera301, RoutedTarvikTempSensor,
                               RoutedTarvikBeacon, RoutedTarvikRelvo16, RoutedTarvikDorvin6,
                               RoutedTarvikBME280G1Sensor, RoutedTarvikBME280G2Sensor,
                               RoutedTarvikSwitch, RoutedMeterEnergomera307>;

    RoutedDevice() = default;
    // The kind's model from the descriptor's persistent data; kinds without a model of
    // their own get the placeholder lamp. The clock times meter readings (the system
    // clock when null) and must outlive the record.
    RoutedDevice(Device::DeviceType type, const ::Model::DeviceDescriptor &descriptor,
                 const Clock *clock = nullptr);

    // The model of the kind given at attach: the placeholder lamp for kinds without one.
    static ModelVariant modelFor(Device::DeviceType type, const QVariantMap &settings,
                          const Clock *clock = nullptr);

    // The model as T, null when the record holds another alternative.
    template<typename T>
    T *modelAs()
    {
        return std::get_if<T>(&model);
    }
    template<typename T>
    const T *modelAs() const
    {
        return std::get_if<T>(&model);
    }
    // The meter behind the record, null for other kinds.
    RoutedMeterBase *meter();
    const RoutedMeterBase *meter() const;

    Device::DeviceType type = Device::DeviceType::None;
    QUuid uid;
    QUuid zoneUid;
    bool duplicate = false;
    // The duplicate flag the end device was last told (false after a reset of its
    // faults): a recount reports only the records whose flag differs from it.
    bool reportedDuplicate = false;
    ModelVariant model;
};

// All records at one radio address, in attach order.
struct RoutedAddress
{
    quint16 address = 0;
    std::vector<RoutedDevice> devices;
};
