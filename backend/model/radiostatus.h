// Radio bus kinds of the model records and the status of one radio gateway's port
// and request queues. Plain values, usable on any thread.
#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

namespace Model {

// Distinct from the host ports' own transport enumeration; stored in one byte of the
// fixed-form gateway uids.
enum class RadioType : int32_t {
    None = 0,
    Mrf = 1,
    Network = 2,
    Lora = 3,
    Rs485 = 4,
};

// "none", "mrf", "network", "lora", "rs485"; "unknown" for any other value.
QString radioTypeToString(RadioType type);
// Case-insensitive; anything but the four bus names gives None.
RadioType radioTypeFromString(const QString &text);

struct RadioStatus
{
    RadioStatus() = default;
    RadioStatus(RadioType deviceType, int deviceIndex, bool deviceOpen, uint32_t lowQueueLatency,
                uint32_t normalQueueLatency, uint32_t highQueueLatency)
        : deviceType(deviceType)
        , deviceIndex(deviceIndex)
        , deviceOpen(deviceOpen)
        , lowQueueLatency(lowQueueLatency)
        , normalQueueLatency(normalQueueLatency)
        , highQueueLatency(highQueueLatency)
    { }

    bool operator==(const RadioStatus &other) const = default;

    RadioType deviceType = RadioType::None;
    int deviceIndex = 0; // index among the gateways of that kind
    bool deviceOpen = false;
    // Queue latencies in milliseconds.
    uint32_t lowQueueLatency = 0;
    uint32_t normalQueueLatency = 0;
    uint32_t highQueueLatency = 0;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::RadioType)
Q_DECLARE_METATYPE(Model::RadioStatus)
