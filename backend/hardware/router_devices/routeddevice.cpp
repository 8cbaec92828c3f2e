/*
 * Turns a device kind and its stored settings into one concrete model, and finds the meter among
 * the possible models. The constructor copies both identities from the descriptor and lets
 * modelFor choose the variant alternative. Code that handles records of mixed kinds gets a common
 * base pointer from meter().
 */
#include "hardware/router_devices/routeddevice.h"

RoutedDevice::RoutedDevice(Device::DeviceType type, const ::Model::DeviceDescriptor &descriptor,
                           const Clock *clock)
    : type(type)
    , uid(descriptor.uid)
    , zoneUid(descriptor.zoneUid)
    , model(modelFor(type, descriptor.persistentData, clock))
{
}

RoutedDevice::ModelVariant RoutedDevice::modelFor(Device::DeviceType type, const QVariantMap &settings,
                                           const Clock *clock)
{
    using Type = Device::DeviceType;
    switch (type) {
    case Type::Lamp:
        return RoutedTarvikLamp::fromSettings(settings);
    case Type::LuxSensor:
        return RoutedTarvikLuxSensor::fromSettings(settings);
    case Type::TempSensor:
        return RoutedTarvikTempSensor::fromSettings(settings);
    case Type::MeterMercury:
        return RoutedMeterMercury230::fromSettings(settings);
    case Type::MeterEKT301:
        return RoutedMeterEnergomera301::fromSettings(settings);
    case Type::Beacon:
        return RoutedTarvikBeacon::fromSettings(settings);
    case Type::Relvo16:
        return RoutedTarvikRelvo16::fromSettings(settings);
    case Type::Dorvin6:
        return RoutedTarvikDorvin6::fromSettings(settings);
    case Type::TempSensorBME280G1:
        return RoutedTarvikBME280G1Sensor::fromSettings(settings);
    case Type::TempSensorBME280G2:
        return RoutedTarvikBME280G2Sensor::fromSettings(settings);
    case Type::NorvelSwitch:
        return RoutedTarvikSwitch::fromSettings(settings);
    case Type::MeterEKT307R33:
        // This model alone takes the clock, because it times its energy rate on it.
        return RoutedMeterEnergomera307::fromSettings(settings, clock);
    case Type::None:
    case Type::ModbusUnit:
        break;
    }
    return RoutedTarvikLamp();
}

RoutedMeterBase *RoutedDevice::meter()
{
    // std::get_if gives null when another alternative is held, so the types are tried in turn. A
    // new meter type needs its own test here, or its records count as no meter.
    if (auto *mercury = std::get_if<RoutedMeterMercury230>(&model))
        return mercury;
    if (auto *iec = std::get_if<RoutedMeterEnergomera301>(&model))
        return iec;
    if (auto *binary = std::get_if<RoutedMeterEnergomera307>(&model))
        return binary;
    return nullptr;
}

const RoutedMeterBase *RoutedDevice::meter() const
{
    // Casting const away is sound: the called overload only looks up a pointer, and the result is
    // const again.
    return const_cast<RoutedDevice *>(this)->meter();
}
