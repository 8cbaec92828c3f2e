// Which serial ports the host ports of this program use, so that a search for a device
// by probing every port (the LoRa modem's) never writes into another port's bus. A
// claim is made by the owner of a port for as long as it may hold the port open, also
// while it waits for the port to appear or retries a failed open. Usable on any thread.
#pragma once

#include "hardware/host_devices/serialportid.h"

#include <QtGlobal>

class SerialPortClaim
{
public:
    SerialPortClaim() = default;
    // Claims the ports that the id resolves to (findSerialPortInfo's rule).
    explicit SerialPortClaim(const SerialPortId &id);
    ~SerialPortClaim();

    SerialPortClaim(SerialPortClaim &&other) noexcept;
    SerialPortClaim &operator=(SerialPortClaim &&other) noexcept;
    SerialPortClaim(const SerialPortClaim &) = delete;
    SerialPortClaim &operator=(const SerialPortClaim &) = delete;

    bool isActive() const { return key != 0; }
    void release();

    // True when a claim of any owner matches the port: by serial number when the claim
    // names one, otherwise by port name.
    static bool isClaimed(const SerialPortInfo &port);

private:
    quint64 key = 0;
};
