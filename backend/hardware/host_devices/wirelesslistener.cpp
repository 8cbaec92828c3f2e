/*
 * Carries packets from the listening side to blocked callers. onPacketReceived runs in the thread
 * that emitted the packet, stores it under ringMutex and wakes the waiters; waitForPackets sleeps
 * on the condition and copies the newest entry if it passes the caller's test.
 */
#include "hardware/host_devices/wirelesslistener.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutexLocker>

using namespace Qt::StringLiterals;

WirelessListener::WirelessListener(QObject *parent)
    : QObject(parent)
    , ring(capacity)
{
    thread.setObjectName(u"Wireless listener"_s);
    thread.start(QThread::InheritPriority);
    m_hostDevice.moveToThread(&thread);
    connect(&m_hostDevice, &HostDevice::packetReceived, this,
            &WirelessListener::onPacketReceived, Qt::DirectConnection);
}

WirelessListener::~WirelessListener()
{
    thread.quit();
    thread.wait(QDeadlineTimer(60000));
}

void WirelessListener::onPacketReceived(const PacketData &packet, int rssidBm,
                                        Radio::RadioType type)
{
    emit wirelessDataReceived(packet, type, rssidBm);
    // Empty packets are re-emitted above, but neither stored nor announced to waiters.
    if (packet.data.isEmpty())
        return;
    {
        QMutexLocker locker(&ringMutex);
        ring.push_back({packet, type, rssidBm});
    }
    ringCondition.wakeAll();
}

std::vector<ListenedPacket> WirelessListener::waitForPackets(int timeoutMs, const Accept &accept,
                                                             int count)
{
    std::vector<ListenedPacket> result;
    if (count > 0)
        result.reserve(size_t(count));
    QElapsedTimer elapsed;
    elapsed.start();
    QMutexLocker locker(&ringMutex);
    while (true) {
        if (elapsed.hasExpired(timeoutMs))
            break;
        // A count of 0 returns an empty result at once; -1 leaves only the time limit.
        if (count != -1 && result.size() == size_t(unsigned(count)))
            break;
        if (!ringCondition.wait(&ringMutex, QDeadlineTimer(timeoutMs)) || ring.empty())
            continue;
        // The mutex is held again after the wait, so accept runs under it and must not call
        // ringContents or waitForPackets.
        const ListenedPacket newest = ring.back();
        if (!accept(newest.packet, newest.type, newest.rssidBm))
            continue;
        result.push_back(newest);
        if (elapsed.hasExpired(timeoutMs))
            break;
    }
    return result;
}

std::vector<ListenedPacket> WirelessListener::ringContents() const
{
    QMutexLocker locker(&ringMutex);
    return {ring.begin(), ring.end()};
}
