#include "hardware/host_devices/serialportclaims.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace {

QMutex claimsMutex;
QHash<quint64, SerialPortId> claims; // guarded by claimsMutex
quint64 lastClaimKey = 0; // guarded by claimsMutex

bool claimMatches(const SerialPortId &claim, const SerialPortInfo &port)
{
    return claim.serialNumber.isEmpty() ? claim.portName == port.portName
                                        : claim.serialNumber == port.serialNumber;
}

} // namespace

SerialPortClaim::SerialPortClaim(const SerialPortId &id)
{
    QMutexLocker locker(&claimsMutex);
    key = ++lastClaimKey;
    claims.insert(key, id);
}

SerialPortClaim::~SerialPortClaim()
{
    release();
}

SerialPortClaim::SerialPortClaim(SerialPortClaim &&other) noexcept
    : key(std::exchange(other.key, 0))
{
}

SerialPortClaim &SerialPortClaim::operator=(SerialPortClaim &&other) noexcept
{
    if (this != &other) {
        release();
        key = std::exchange(other.key, 0);
    }
    return *this;
}

void SerialPortClaim::release()
{
    if (key == 0)
        return;
    QMutexLocker locker(&claimsMutex);
    claims.remove(key);
    key = 0;
}

bool SerialPortClaim::isClaimed(const SerialPortInfo &port)
{
    QMutexLocker locker(&claimsMutex);
    for (const SerialPortId &claim : std::as_const(claims)) {
        if (claimMatches(claim, port))
            return true;
    }
    return false;
}
