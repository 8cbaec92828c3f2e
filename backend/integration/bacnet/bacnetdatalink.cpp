/*
 * Sends and receives BACnet/IP datagrams over UDP on one IPv4 interface. open() binds one socket
 * to the interface's address and, where there is a distinct broadcast address, a second to that
 * address; receive() polls both, while send() uses only the first. Addresses and ports are kept in
 * host byte order and converted at the socket calls. A socket of -1 means not open, and both
 * transfer methods then do nothing.
 */
#include "integration/bacnet/bacnetdatalink.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Bacnet {

namespace {

// A frame is at most 1497 bytes on BACnet/IP; anything longer is cut and dropped.
constexpr int ReceiveBufferSize = 1510;

// Returns a bound socket that the caller must close, or -1 with nothing left open. `failure` may
// be null.
int boundSocket(quint32 address, quint16 port, Datalink::Failure *failure)
{
    const auto failed = [failure] {
        // errno is copied first because later calls may change it; for the same reason a failed
        // bind is reported before the socket is closed.
        const int number = errno;
        if (failure) {
            failure->reason = QString::fromLocal8Bit(std::strerror(number));
            failure->errorNumber = number;
        }
    };
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failed();
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        failed();
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool Datalink::open(const QString &interfaceAddress, quint16 port,
                    const QString &broadcastBinding, Failure *failure)
{
    // Makes a repeated open() release the earlier sockets, which would otherwise leak when the
    // members are overwritten.
    close();
    QHostAddress local;
    if (!local.setAddress(interfaceAddress.trimmed())
        || local.protocol() != QAbstractSocket::IPv4Protocol) {
        if (failure)
            *failure = {QStringLiteral("not an IPv4 address"), NoIPv4Address, QString()};
        return false;
    }
    m_port = port;
    m_socket = boundSocket(local.toIPv4Address(), port, failure);
    if (m_socket < 0)
        return false;

    QHostAddress broadcast;
    const QString binding = broadcastBinding.trimmed();
    if (!binding.isEmpty()) {
        broadcast.setAddress(binding);
    } else {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &candidate : interfaces) {
            for (const QNetworkAddressEntry &entry : candidate.addressEntries()) {
                if (entry.ip() == local)
                    broadcast = entry.broadcast();
            }
        }
    }
    // On Linux a socket bound to a unicast address does not receive broadcasts, hence the second
    // one. Without a usable broadcast address the link still opens, with unicast alone.
    if (broadcast.protocol() == QAbstractSocket::IPv4Protocol && broadcast != local) {
        m_broadcastAddress = broadcast.toIPv4Address();
        m_broadcastSocket = boundSocket(m_broadcastAddress, port, failure);
        if (m_broadcastSocket < 0) {
            if (failure)
                failure->broadcastAddress = broadcast.toString();
            // Also closes the unicast socket, so a failed open() leaves nothing half open.
            close();
            return false;
        }
    }
    return true;
}

void Datalink::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    if (m_broadcastSocket >= 0)
        ::close(m_broadcastSocket);
    // Resetting the members makes a second close() harmless and stops later transfers on
    // descriptors the system may have reused.
    m_socket = -1;
    m_broadcastSocket = -1;
    m_broadcastAddress = 0;
}

// Delivers at most one datagram per call. On false, `data` may already have been resized and must
// not be used; a negative timeout waits without limit.
bool Datalink::receive(QByteArray &data, quint32 &address, quint16 &port, int timeoutMs)
{
    if (m_socket < 0)
        return false;
    pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_broadcastSocket, POLLIN, 0}};
    const nfds_t count = m_broadcastSocket >= 0 ? 2 : 1;
    if (::poll(fds, count, timeoutMs) <= 0)
        return false;
    // If both sockets are ready the unicast one is read, and the broadcast datagram stays queued
    // for a later call.
    const int fd = (fds[0].revents & POLLIN) ? m_socket
                 : (count == 2 && (fds[1].revents & POLLIN)) ? m_broadcastSocket
                                                              : -1;
    if (fd < 0)
        return false;
    data.resize(ReceiveBufferSize);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    // With MSG_TRUNC the result is the datagram's real length even if it was cut: one of 2000
    // bytes returns 2000, exceeds the buffer size and is dropped below.
    const ssize_t received = ::recvfrom(fd, data.data(), size_t(data.size()), MSG_TRUNC,
                                        reinterpret_cast<sockaddr *>(&from), &fromLength);
    if (received <= 0 || received > ReceiveBufferSize)
        return false;
    data.resize(qsizetype(received));
    address = ntohl(from.sin_addr.s_addr);
    port = ntohs(from.sin_port);
    return true;
}

void Datalink::send(const Datagram &datagram)
{
    if (m_socket < 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // A broadcast ignores the datagram's own address and port and goes to the port given to
    // open(). It leaves through the unicast socket, so replies come back to the interface's own
    // address.
    if (datagram.broadcast) {
        if (m_broadcastAddress == 0)
            return; // an interface without broadcast (loopback) reaches no one this way
        to.sin_addr.s_addr = htonl(m_broadcastAddress);
        to.sin_port = htons(m_port);
    } else {
        to.sin_addr.s_addr = htonl(datagram.address);
        to.sin_port = htons(datagram.port);
    }
    ::sendto(m_socket, datagram.data.constData(), size_t(datagram.data.size()), 0,
             reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

} // namespace Bacnet
