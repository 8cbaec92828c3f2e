// Transports of the host ports, named in the ports' queued signals and shown to QML.
// Distinct from Model::RadioType, the gateway kinds of the model records. Meta-object
// data only; usable on any thread.
#pragma once

#include <QObject>

#include <cstdint>

namespace Radio {
Q_NAMESPACE

enum RadioType : int32_t {
    None = 0,
    MRF = 1, // HID stick, networked gateway
    LoRa = 2,
    RS485 = 3,
    Raw = 4, // bytes without radio framing
};
Q_ENUM_NS(RadioType)

} // namespace Radio
