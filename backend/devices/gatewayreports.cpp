/*
 * Routes a gateway's report signals to the end devices bound under the reported uid. Each slot
 * wraps its report in a small callable and passes it to deliver, which looks up the uid and calls
 * the device directly or goes through deliverTo for several devices or another thread. Two tables
 * under one mutex must agree: one finds bindings by uid, the other holds each device's current uid
 * and serial. Handlers run without the mutex, so they may bind, unbind or rekey devices.
 */
#include "devices/gatewayreports.h"

#include "devices/enddevice.h"

#include <QMutexLocker>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>

namespace {

const QString ObjectName = QStringLiteral("gatewayReports");

} // namespace

GatewayReports::GatewayReports(QObject *gateway)
{
    // The name is what find searches for, so a second lookup on the same gateway returns this
    // object.
    setObjectName(ObjectName);
    // Made in the binding device's thread: moved first, so that it may become the
    // gateway's child.
    if (thread() != gateway->thread())
        moveToThread(gateway->thread());
    setParent(gateway);
    // Direct: the gateway's thread calls in here, and deliverTo queues what belongs to
    // another thread.
    const auto link = [this, gateway](const char *signal, const char *slot) {
        connect(gateway, signal, this, slot, Qt::DirectConnection);
    };
    // The gateway is known only as a QObject, so signals are matched by signature text at run
    // time. A changed signature still compiles, but its connection fails.
    link(SIGNAL(incomingDataChanged(QUuid, QString, QVariant)),
         SLOT(onIncomingDataChanged(QUuid, QString, QVariant)));
    link(SIGNAL(rssiChanged(QUuid, int)), SLOT(onRssiChanged(QUuid, int)));
    link(SIGNAL(deviceNoResponse(QUuid, bool)), SLOT(onNoResponse(QUuid, bool)));
    link(SIGNAL(deviceBroken(QUuid, bool)), SLOT(onBroken(QUuid, bool)));
    link(SIGNAL(devicePowerLoss(QUuid, bool)), SLOT(onPowerLoss(QUuid, bool)));
    link(SIGNAL(deviceDuplicate(QUuid, bool)), SLOT(onDuplicate(QUuid, bool)));
    link(SIGNAL(deviceInvalidConfiguration(QUuid, bool)),
         SLOT(onInvalidConfiguration(QUuid, bool)));
    link(SIGNAL(deviceCorruptData(QUuid, bool)), SLOT(onCorruptData(QUuid, bool)));
    link(SIGNAL(deviceRouterDisconnected(QUuid, bool)), SLOT(onRouterDisconnected(QUuid, bool)));
    link(SIGNAL(aboutToBeRemoved()), SLOT(onAboutToBeRemoved()));
}

GatewayReports *GatewayReports::find(QObject *gateway)
{
    if (!gateway)
        return nullptr;
    return gateway->findChild<GatewayReports *>(ObjectName, Qt::FindDirectChildrenOnly);
}

GatewayReports *GatewayReports::of(QObject *gateway)
{
    if (!gateway)
        return nullptr;
    if (GatewayReports *existing = find(gateway))
        return existing;
    return new GatewayReports(gateway);
}

void GatewayReports::add(EndDevice *device)
{
    QMutexLocker locker(&mutex);
    if (bound.contains(device))
        return;
    // Serials are never reused: a device bound as 0, removed and added again after another took 1
    // becomes 2 and moves to the end of the order.
    const Entry entry{device->uid(), nextSerial++, device->thread()};
    bound.insert(device, entry);
    byUid[entry.uid].append(Binding{device, entry.serial, entry.thread});
}

void GatewayReports::unlistLocked(const QUuid &uid, EndDevice *device)
{
    const auto list = byUid.find(uid);
    if (list == byUid.end())
        return;
    // An emptied list is dropped, so every uid left in the table has at least one binding.
    erase_if(*list, [device](const Binding &b) { return b.device == device; });
    if (list->empty())
        byUid.erase(list);
}

void GatewayReports::remove(EndDevice *device)
{
    QMutexLocker locker(&mutex);
    const auto found = bound.constFind(device);
    if (found == bound.cend())
        return;
    // The recorded uid is used, not the device's own, which may already differ. Nothing is read
    // from the device here.
    unlistLocked(found->uid, device);
    bound.erase(found);
}

// Called once the device already returns its new uid; the entry still holds the old one, which
// locates the list to leave.
void GatewayReports::rekey(EndDevice *device)
{
    QMutexLocker locker(&mutex);
    const auto found = bound.find(device);
    if (found == bound.end() || found->uid == device->uid())
        return;
    unlistLocked(found->uid, device);
    found->uid = device->uid();
    // Kept in binding order under the new uid, as the device's place among the
    // gateway's receivers does not change.
    Bindings &target = byUid[found->uid];
    // The serial is kept, so a device with serial 3 joining a list of 1 and 4 lands between them.
    const Binding binding{device, found->serial, found->thread};
    target.insert(std::upper_bound(target.begin(), target.end(), binding,
                                   [](const Binding &a, const Binding &b) {
                                       return a.serial < b.serial;
                                   }),
                  binding);
}

// The pointer serves only as a key and is not dereferenced. Comparing the serial also rejects a
// device that was removed and bound again since the targets were copied.
bool GatewayReports::stillBoundLocked(const Binding &binding) const
{
    const auto found = bound.constFind(binding.device);
    return found != bound.cend() && found->serial == binding.serial;
}

template<typename Call>
void GatewayReports::deliver(const QUuid &uid, const Call &call)
{
    QThread *const current = QThread::currentThread();
    QVarLengthArray<Binding, 2> targets;
    {
        QMutexLocker locker(&mutex);
        const auto list = byUid.constFind(uid);
        if (list == byUid.cend())
            return;
        if (list->size() == 1 && list->front().thread == current) {
            // The usual case: one device of this thread, bound right now.
            EndDevice *device = list->front().device;
            // The mutex is not recursive: a handler that calls add, remove or rekey would deadlock
            // if it were still held.
            locker.unlock();
            call(device);
            return;
        }
        // A copy, because handlers may change the uid's list while the loop runs.
        targets.append(list->constData(), list->size());
    }
    deliverTo(targets.constData(), targets.size(), call);
}

template<typename Call>
void GatewayReports::deliverTo(const Binding *targets, qsizetype count, const Call &call)
{
    QThread *const current = QThread::currentThread();
    for (qsizetype i = 0; i < count; ++i) {
        EndDevice *device = targets[i].device;
        {
            // Held while a report for another thread is posted, so that the device
            // cannot be destroyed between the check and the post.
            QMutexLocker locker(&mutex);
            if (!stillBoundLocked(targets[i]))
                continue;
            if (targets[i].thread != current) {
                // The callable is copied into the queued event, and Qt discards that event if the
                // device is destroyed before it runs.
                QMetaObject::invokeMethod(
                        device, [device, call] { call(device); }, Qt::QueuedConnection);
                continue;
            }
        }
        // The lock's scope has ended here, so the handler may change the bindings; later targets
        // are checked again on their own turn.
        call(device);
    }
}

// The devices' own handlers still compare the uid: a queued report meets the uid the
// device has when it arrives.
void GatewayReports::onIncomingDataChanged(const QUuid &uid, const QString &tag,
                                           const QVariant &data)
{
    // Captured by value, since a queued call runs after the signal's reference arguments may be
    // gone.
    deliver(uid, [=](EndDevice *d) { d->onIncomingDataChanged(uid, tag, data); });
}

void GatewayReports::onRssiChanged(const QUuid &uid, int rssi)
{
    deliver(uid, [=](EndDevice *d) { d->onRssiChanged(uid, rssi); });
}

void GatewayReports::onNoResponse(const QUuid &uid, bool on)
{
    deliver(uid, [=](EndDevice *d) { d->onNoResponse(uid, on); });
}

void GatewayReports::onBroken(const QUuid &uid, bool on)
{
    deliver(uid, [=](EndDevice *d) { d->onBrokenChanged(uid, on); });
}

void GatewayReports::onPowerLoss(const QUuid &uid, bool on)
{
    deliver(uid, [=](EndDevice *d) { d->onPowerLoss(uid, on); });
}

void GatewayReports::onDuplicate(const QUuid &uid, bool on)
{
    deliver(uid, [=](EndDevice *d) { d->onDuplicate(uid, on); });
}

void GatewayReports::onInvalidConfiguration(const QUuid &uid, bool on)
{
    deliver(uid, [=](EndDevice *d) { d->onInvalidConfiguration(uid, on); });
}

void GatewayReports::onCorruptData(const QUuid &uid, bool on)
{
    deliver(uid, [=](EndDevice *d) { d->onCorruptData(uid, on); });
}

void GatewayReports::onRouterDisconnected(const QUuid &uid, bool on)
{
    deliver(uid, [=](EndDevice *d) { d->onRouterDisconnected(uid, on); });
}

// Goes to every bound device whatever its uid, so it starts from the device table instead of a
// uid's list.
void GatewayReports::onAboutToBeRemoved()
{
    std::vector<Binding> targets;
    {
        QMutexLocker locker(&mutex);
        targets.reserve(std::size_t(bound.size()));
        for (auto it = bound.cbegin(); it != bound.cend(); ++it)
            targets.push_back(Binding{it.key(), it->serial, it->thread});
    }
    // Hash iteration has no useful order; sorting by serial restores the order of binding.
    std::sort(targets.begin(), targets.end(),
              [](const Binding &a, const Binding &b) { return a.serial < b.serial; });
    deliverTo(targets.data(), qsizetype(targets.size()),
              [](EndDevice *d) { d->onRouterRemoved(); });
}
