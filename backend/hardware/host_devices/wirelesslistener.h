// Watches everything the ports of its own dispatcher receive, on a thread of its own:
// re-emits each packet with its transport, keeps the newest 128 non-empty packets in a
// ring, and lets any thread block until packets that pass a test arrive. The object lives
// in its creator's thread; wirelessDataReceived is emitted from the listening thread.
#pragma once

#include "hardware/host_devices/hostdevice.h"
#include "hardware/host_devices/packetdata.h"
#include "model/radiotype.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <boost/circular_buffer.hpp>

#include <functional>
#include <vector>

struct ListenedPacket
{
    PacketData packet;
    Radio::RadioType type = Radio::None;
    qint32 rssidBm = 0;

    bool operator==(const ListenedPacket &other) const = default;
};

class WirelessListener : public QObject
{
    Q_OBJECT

public:
    using Accept = std::function<bool(const PacketData &, Radio::RadioType, int)>;

    explicit WirelessListener(QObject *parent = nullptr);
    ~WirelessListener() override;

    // The dispatcher whose ports are watched: ports obtained from it are heard here. It
    // lives in the listening thread; call it from there.
    HostDevice &hostDevice() { return m_hostDevice; }

    // Collects packets that arrive from now on and pass `accept`: until `count` were
    // collected (-1: no limit) or timeoutMs passed. Only the newest packet at each wake-up
    // is looked at. An empty `accept` throws std::bad_function_call.
    std::vector<ListenedPacket> waitForPackets(int timeoutMs, const Accept &accept, int count);

    // Entries in the ring, oldest first.
    std::vector<ListenedPacket> ringContents() const;

    static constexpr size_t capacity = 128;

signals:
    void wirelessDataReceived(const PacketData &data, Radio::RadioType type, int rssidBm);

public slots:
    void onPacketReceived(const PacketData &packet, int rssidBm, Radio::RadioType type);

private:
    HostDevice m_hostDevice;
    QThread thread;
    mutable QMutex ringMutex;
    boost::circular_buffer<ListenedPacket> ring; // guarded by ringMutex
    QWaitCondition ringCondition;
};
