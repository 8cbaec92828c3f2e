#include "hardware/host_devices/networkedmrfmessage.h"

std::optional<NetworkedMRFMessage> readNetworkedMRFMessage(const QByteArray &message)
{
    if (message.isEmpty())
        return std::nullopt;
    return NetworkedMRFMessage{quint8(message.at(0)), message.mid(1)};
}

bool networkedMRFStatusIsOpen(const QByteArray &status)
{
    return status.size() >= 2 && status.at(0) != 0 && status.at(1) == 2;
}
