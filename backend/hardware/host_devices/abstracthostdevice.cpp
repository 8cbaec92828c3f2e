/*
 * Lets a port's worker sleep until a time-out or a wake from another thread. A pending flag keeps
 * a wake that comes before the wait, and a counter reveals one that comes during it.
 */
#include "hardware/host_devices/abstracthostdevice.h"

#include "model/radiotype.h"

#include <QDeadlineTimer>

#include <climits>

AbstractHostDevice::AbstractHostDevice(QObject *parent)
    : QObject(parent)
{
}

AbstractHostDevice::~AbstractHostDevice() = default;

bool AbstractHostDevice::waitForWake(unsigned long timeoutMs)
{
    QMutexLocker locker(&wakeMutex);
    if (m_wakePending) {
        m_wakePending = false;
        return true;
    }
    // The generation tells a real wake from a spurious one and lets every waiter see it.
    const quint64 generation = m_wakeGeneration;
    // A fixed end time, so spurious wake-ups do not lengthen the sleep.
    const QDeadlineTimer deadline(timeoutMs == ULONG_MAX ? QDeadlineTimer::Forever
                                                         : QDeadlineTimer(qint64(timeoutMs)));
    while (generation == m_wakeGeneration) {
        if (!wakeCondition.wait(&wakeMutex, deadline))
            break;
    }
    // This wait has consumed the wake; a flag left set would end the next sleep at once.
    m_wakePending = false;
    return generation != m_wakeGeneration;
}

void AbstractHostDevice::wakeAll()
{
    QMutexLocker locker(&wakeMutex);
    m_wakePending = true;
    ++m_wakeGeneration;
    wakeCondition.wakeAll();
}
void registerHostDeviceMetaTypes()
{
    qRegisterMetaType<PacketData>("PacketData");
    qRegisterMetaType<AbstractHostDevice *>("AbstractHostDevice*");
    qRegisterMetaType<Radio::RadioType>("Radio::RadioType");
}
