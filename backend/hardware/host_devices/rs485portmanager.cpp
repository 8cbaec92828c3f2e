/*
 * Keeps one worker per serial port id and passes packets to its queue. acquirePort creates a
 * worker or raises its count, releasePort lowers the count and destroys the worker at zero, and
 * both enqueue forms go through submit. The manager's mutex guards the list and the counts; submit
 * moves from it to the worker's own locks, so a sender waits for its packet without holding that
 * mutex. A port must be acquired before packets are queued, since submit creates no worker.
 */
#include "hardware/host_devices/rs485portmanager.h"

#include "hardware/host_devices/rs485portworker_p.h"
#include "hardware/host_devices/serialportid.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>

RS485PortManager::RS485PortManager(QObject *parent, const Clock &clock)
    : QObject(parent)
    , debug(qEnvironmentVariableIntValue("TARVIK_RS485_DEBUG") != 0)
    , clock(clock)
{
}

RS485PortManager::~RS485PortManager()
{
    QMutexLocker locker(&mutex);
    for (std::unique_ptr<RS485PortWorker> &worker : workers)
        worker.reset();
    workers.clear();
}

RS485PortWorker *RS485PortManager::findWorker(const SerialPortId &id) const
{
    for (const std::unique_ptr<RS485PortWorker> &worker : workers) {
        // An id with a serial number matches on that alone, whatever the port is called. An id
        // without one finds only a worker that has none either.
        if (id.serialNumber.isEmpty()) {
            if (worker->serialNumber.isEmpty() && worker->portName == id.portName)
                return worker.get();
        } else if (worker->serialNumber == id.serialNumber) {
            return worker.get();
        }
    }
    return nullptr;
}

int RS485PortManager::acquirePort(const QString &portId, const RS485PortSettings &settings)
{
    const SerialPortId id = parseSerialPortId(portId);
    bool open = false;
    int useCount = 1;
    {
        // This scope ends before portOpened is emitted: a directly connected slot may call back
        // into the manager, and the mutex is not recursive.
        QMutexLocker locker(&mutex);
        RS485PortWorker *worker = findWorker(id);
        if (!worker) {
            workers.push_back(
                    std::make_unique<RS485PortWorker>(this, id, settings, debug, clock));
            return 1;
        }
        {
            QMutexLocker stateLocker(&worker->stateMutex);
            open = worker->portOpen;
        }
        // Later users only raise the count; their settings reach the line with their packets.
        useCount = ++worker->useCount;
    }
    // A late user learns at once that the port is already usable.
    if (open)
        emit portOpened(portId);
    return useCount;
}

int RS485PortManager::releasePort(const QString &portId)
{
    QMutexLocker locker(&mutex);
    RS485PortWorker *worker = findWorker(parseSerialPortId(portId));
    if (!worker)
        return -1;
    // A count of 3 becomes 2 and is returned; a count of 1 becomes 0 and the worker goes.
    const int before = worker->useCount--;
    if (before > 1)
        return worker->useCount;
    const auto it = std::find_if(workers.begin(), workers.end(),
                                 [worker](const auto &held) { return held.get() == worker; });
    // Stops the worker's thread while other callers wait on the mutex.
    workers.erase(it);
    return 0;
}

int RS485PortManager::portUseCount(const QString &portId)
{
    QMutexLocker locker(&mutex);
    const RS485PortWorker *worker = findWorker(parseSerialPortId(portId));
    return worker ? worker->useCount : 0;
}

bool RS485PortManager::enqueue(const QString &portId, const QUuid &sourceId,
                               const QByteArray &data, int waitMs, bool replyExpected,
                               const RS485PortSettings &settings)
{
    return submit(portId, {sourceId, data, waitMs, replyExpected, false, settings},
                  Placement::Back);
}

bool RS485PortManager::enqueueAndWait(const QString &portId, const QUuid &sourceId,
                                      const QByteArray &data, int waitMs, bool replyExpected,
                                      const RS485PortSettings &settings)
{
    return submit(portId, {sourceId, data, waitMs, replyExpected, false, settings},
                  Placement::BackAndWait);
}

bool RS485PortManager::submit(const QString &portId, RS485QueuedPacket packet,
                              Placement placement)
{
    QMutexLocker locker(&mutex);
    RS485PortWorker *worker = findWorker(parseSerialPortId(portId));
    if (!worker)
        return false;
    // Taken before the manager's mutex is released: the worker's destructor needs this lock too,
    // so the worker cannot vanish during the steps below.
    QMutexLocker enqueueLocker(&worker->enqueueMutex);
    locker.unlock();

    QMutexLocker queueLocker(&worker->queueMutex);
    // The worker takes its packet out of the queue before it writes it, so the front is
    // always the next one to go.
    if (placement == Placement::Front)
        worker->queue.push_front(std::move(packet));
    else
        worker->queue.push_back(std::move(packet));
    // The wait frees queueMutex for the worker but keeps enqueueMutex. Its result is not looked
    // at, so true means queued, even when the time runs out.
    if (placement == Placement::BackAndWait)
        worker->sentCondition.wait(&worker->queueMutex, QDeadlineTimer(5000));
    return true;
}
