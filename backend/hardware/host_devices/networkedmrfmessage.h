// The messages a networked MRF gateway sends over its WebSocket: a command tag byte and its
// payload, and the gateway's answer to the question whether its radio is open. Accepts any
// bytes; plain functions, any thread.
#pragma once

#include <QByteArray>

#include <optional>

struct NetworkedMRFMessage
{
    quint8 tag = 0;
    QByteArray payload;
};

// The tag and payload of a message; nothing for an empty one, which carries no tag.
std::optional<NetworkedMRFMessage> readNetworkedMRFMessage(const QByteArray &message);

// The gateway's radio is open when its status has at least 2 bytes, the first not 0 and
// the second 2.
bool networkedMRFStatusIsOpen(const QByteArray &status);
