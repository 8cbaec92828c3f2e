// A gateway under test with the received packets it hands to the engine recorded, a
// short way to attach end devices by kind and radio address, and its request queue in
// reach. For the tests of the transports that end in a real link (pseudo-terminal,
// loopback socket).
#pragma once

#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include <QList>
#include <QUuid>

template<typename Gateway>
class RecordingGateway : public Gateway
{
public:
    QList<PacketData> received;

    void parseIncoming(const PacketData &packet, int rssi) override
    {
        received.append(packet);
        Gateway::parseIncoming(packet, rssi);
    }

    QUuid attach(Device::DeviceType type, quint16 address)
    {
        Model::DeviceDescriptor descriptor;
        descriptor.uid = QUuid::createUuid();
        descriptor.address = Model::TypedValue::fromInteger(address);
        this->attachDevice(int(type), descriptor);
        return descriptor.uid;
    }

    using Gateway::inFlight;
    using Gateway::pending;
};
