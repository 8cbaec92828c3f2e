// The BACnet/IP datalink: a UDP socket bound to one local IPv4 address and port for unicast
// frames, and one bound to the broadcast address for frames sent to everyone. Used by the
// BACnet server thread only.
#pragma once

#include "integration/bacnet/bacnetdevice.h"

#include <QString>

namespace Bacnet {

class Datalink
{
public:
    Datalink() = default;
    Datalink(const Datalink &) = delete;
    Datalink &operator=(const Datalink &) = delete;
    ~Datalink() { close(); }

    // The error number `open` gives for an interface text that is no IPv4 address.
    static constexpr int NoIPv4Address = -1;

    // Why `open` failed.
    struct Failure
    {
        QString reason;
        // The system's error number (errno), or NoIPv4Address.
        int errorNumber = 0;
        // The broadcast address when its socket could not be bound; empty when the
        // interface's could not.
        QString broadcastAddress;
    };

    // `broadcastBinding` empty: the interface's own broadcast address, when it has one.
    // False, with why in `failure`, when either socket cannot be bound: a device that does not
    // hear what is asked of everyone cannot be found by the clients that look for it.
    bool open(const QString &interfaceAddress, quint16 port, const QString &broadcastBinding,
              Failure *failure = nullptr);
    void close();
    bool isOpen() const { return m_socket >= 0; }

    // Waits at most `timeoutMs` for one datagram; false when none came.
    bool receive(QByteArray &data, quint32 &address, quint16 &port, int timeoutMs);
    void send(const Datagram &datagram);

private:
    int m_socket = -1;
    int m_broadcastSocket = -1;
    quint32 m_broadcastAddress = 0;
    quint16 m_port = 0;
};

} // namespace Bacnet
