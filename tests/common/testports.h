// Loopback ports for the servers that tests start, no two test programs on this machine given
// the same ones.
//
// A port found free is bound by the server only later (a server instance takes seconds to
// build under the sanitizers with every core busy), and a draw of another test program meanwhile
// can find the same port still free: both servers then want it and one of them fails to start.
// So each run handed out is reserved until the program ends, by a lock on its bytes in one file
// that every test program of this user opens (its open file description holds the lock; the
// kernel drops it when the program ends, however it ends), and a program never hands out the
// same port twice. What the reservation cannot keep out (a program that is no test) is still
// seen by the probe, and the fixtures that start servers try another run when theirs was taken.
#pragma once

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestPorts {

// Whether the TCP port can be taken by a server on any address: nothing listens on it,
// whether on loopback, on another address or on IPv6 with IPv4 too. The probe binds without
// listening, so it leaves nothing behind that would hold the port.
inline bool bindable(int port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    // As every server's listening socket has it: a closed connection waiting out its time
    // on the port does not keep a server from it.
    const int on = 1;
    (void)::setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    const bool bound = ::bind(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(probe);
    return bound;
}

class Reservations
{
public:
    // Reserves in `lockFile`, made when missing and open to every user's test programs;
    // where it cannot be opened, runs are only probed.
    explicit Reservations(const QString &lockFile)
        : m_file(::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                        0666))
    {
        if (m_file >= 0)
            (void)::fchmod(m_file, 0666); // the creator's umask would keep others out
    }
    ~Reservations()
    {
        if (m_file >= 0)
            ::close(m_file);
    }
    Reservations(const Reservations &) = delete;
    Reservations &operator=(const Reservations &) = delete;

    // The first of `count` consecutive ports in [first, end) that no other holder of the lock
    // file has reserved, this object has not handed out before and nothing listens on; 0 when
    // there is none. Reserved from now until this object goes. Every start is tried once,
    // beginning at a random one.
    quint16 take(int count, int first, int end)
    {
        QMutexLocker locker(&m_mutex);
        const int starts = end - count - first + 1;
        if (count < 1 || starts < 1)
            return 0;
        const int offset = int(QRandomGenerator::global()->bounded(starts));
        for (int step = 0; step < starts; ++step) {
            const int port = first + (offset + step) % starts;
            if (handedOut(port, count) || !lock(port, count, F_WRLCK))
                continue;
            bool free = true;
            for (int next = port; next < port + count && free; ++next)
                free = bindable(next);
            if (!free) {
                (void)lock(port, count, F_UNLCK);
                continue;
            }
            for (int next = port; next < port + count; ++next)
                m_handedOut.insert(next);
            return quint16(port);
        }
        return 0;
    }

private:
    bool handedOut(int port, int count) const
    {
        for (int next = port; next < port + count; ++next) {
            if (m_handedOut.contains(next))
                return true;
        }
        return false;
    }

    // Locks (or unlocks) the bytes that stand for the ports; true also without a lock file.
    bool lock(int port, int count, short type) const
    {
        if (m_file < 0)
            return true;
        struct flock range {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        range.l_start = port;
        range.l_len = count;
        return ::fcntl(m_file, F_OFD_SETLK, &range) == 0;
    }

    const int m_file;
    QMutex m_mutex;
    QSet<int> m_handedOut;
};

// The reservations every test program shares.
inline Reservations &shared()
{
    static Reservations reservations(QStringLiteral("/tmp/tarvik-test-ports.lock"));
    return reservations;
}

// The first of `count` consecutive free ports, reserved for this program (see above).
//
// The ports are drawn below the kernel's ephemeral range: a port handed out by "bind to any"
// comes from that range, and between choosing it and the server binding it, any outgoing
// connection of a test running beside this one can take it as its local port.
inline quint16 freePortRun(int count)
{
    int ephemeralLow = 32768;
    if (FILE *range = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        int low = 0;
        int high = 0;
        if (std::fscanf(range, "%d %d", &low, &high) == 2 && low > 0)
            ephemeralLow = low;
        std::fclose(range);
    }
    const int first = 20000;
    const quint16 port = shared().take(count, first, std::max(first + 1000, ephemeralLow));
    if (port == 0)
        qFatal("no %d consecutive free ports", count);
    return port;
}

// Two consecutive free ports, as a server of the JSON API binds them.
inline quint16 freePortPair()
{
    return freePortRun(2);
}

} // namespace TestPorts
