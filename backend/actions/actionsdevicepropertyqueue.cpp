/*
 * Keeps two tables under one mutex, the writers by property and device and the mode requests by
 * device, and turns edits of them into device calls. An operation edits its table under the lock,
 * collects the calls that follow from the entries now at the front, unlocks and only then makes
 * them. Reports of property writes and mode changes come back through two slots, which read the
 * writer table and may collect further writes. A thread-local marker separates the queue's own
 * writes from foreign ones, so a correction does not trigger another.
 */
#include "actions/actionsdevicepropertyqueue.h"

#include "devices/device.h"
#include "devices/devicescontrollerbase.h"

#include <QMutexLocker>
#include <QStringEncoder>

#include <algorithm>

namespace {
// The device write this thread's queue is carrying out: its report comes back to
// onStatePropertyWritten on the same call stack and is known by this, not by comparing
// values; a value that never equals itself (NaN) or one the device turns into another
// would otherwise be written back again and again.
struct OwnWrite
{
    const Device *device = nullptr;
    const QByteArray *name = nullptr;
};
thread_local OwnWrite ownWrite;

template <typename List>
auto findNode(List &list, const ActionNode *node)
{
    return std::find_if(list.begin(), list.end(),
                        [node](const auto &element) { return element.node == node; });
}
} // namespace

// A node that writes again keeps its place and only its value changes, so a frequent writer cannot
// overtake an earlier one. If A wrote 20 and then B wrote 25, B's call returns false; a later 22
// from A returns true and leaves B second.
bool ActionsDevicePropertyQueue::Entry::set(int mode, const Writer &writer)
{
    std::vector<Writer> &writers = list(mode);
    const auto found = findNode(writers, writer.node);
    if (found != writers.end()) {
        found->value = writer.value;
        return found == writers.begin();
    }
    writers.push_back(writer);
    return writers.size() == 1;
}

ActionsDevicePropertyQueue::ActionsDevicePropertyQueue(DevicesControllerBase *devicesController,
                                                       QObject *parent)
    : QObject(parent)
    , devicesController(devicesController)
{
    qRegisterMetaType<Device *>("Device*");
    qRegisterMetaType<std::vector<Model::DeviceMode>>();
    if (devicesController)
        connect(devicesController, &DevicesControllerBase::deviceModesPartialUpdate, this,
                &ActionsDevicePropertyQueue::onModesChanged);
}

ActionsDevicePropertyQueue::~ActionsDevicePropertyQueue() = default;

// Mode 1 stands for manual and 0 for automatic. A value for the mode the device is not in is only
// stored, until onModesChanged finds it.
bool ActionsDevicePropertyQueue::modeMatches(const Device *device, int mode)
{
    return (mode == 1 && device->manualMode()) || (mode == 0 && !device->manualMode());
}

bool ActionsDevicePropertyQueue::applyToDevice(Device *device, const QByteArray &name,
                                               const QVariant &value)
{
    DeviceProperties *state = device->stateData();
    if (!state)
        return false;
    // A device write can lead other receivers to write through the queue on the same stack. The
    // outer marker is put back afterwards; otherwise the rest of the outer write would be taken
    // for a foreign one.
    const OwnWrite outer = ownWrite;
    ownWrite = {device, &name};
    using Outcome = DeviceProperties::WriteOutcome;
    const bool written = state->writeByUtf8Name(name, value) != Outcome::NoWritableProperty;
    ownWrite = outer;
    return written;
}

// Must run with the mutex free: a receiver of a device write may change another held property, and
// onStatePropertyWritten would then lock the non-recursive mutex again on this thread.
void ActionsDevicePropertyQueue::applyAll(const PendingWrites &writes)
{
    for (const PendingWrite &write : writes)
        applyToDevice(write.device, write.name, write.value);
}

void ActionsDevicePropertyQueue::write(const QByteArray &name, const std::vector<Device *> &devices,
                                       ActionNode *node, int mode, const QVariant &value)
{
    PendingWrites pending;
    {
        QMutexLocker locker(&mutex);
        const Writer writer{node, value};
        std::vector<Device *> newEntries;
        QHash<Device *, Entry> &table = propertyWriters[name];
        for (Device *device : devices) {
            auto entry = table.find(device);
            if (entry == table.end()) {
                entry = table.insert(device, Entry());
                entry->set(mode, writer);
                newEntries.push_back(device);
                if (modeMatches(device, mode))
                    pending.push_back({value, name, device});
            } else if (entry->set(mode, writer) && modeMatches(device, mode)) {
                pending.push_back({value, name, device});
            }
        }
        // One connection per device serves all its properties, hence the unique flag. It stays
        // after release; a report for an entry that is gone finds nothing in the table.
        for (Device *device : newEntries)
            connect(device, &Device::statePropertyWritten, this,
                    &ActionsDevicePropertyQueue::onStatePropertyWritten, Qt::UniqueConnection);
        // The lookup above creates the table even for an empty device list, so an unused one is
        // taken out again.
        if (table.isEmpty())
            propertyWriters.remove(name);
    }
    applyAll(pending);
}

// Withdraws the node from the given mode's list only; a value it holds for the other mode stays.
// With A at 20 ahead of B at 25, releasing A sends 25 if the device is in that mode, while
// releasing B sends nothing. When the last writer leaves, the device keeps its last value.
void ActionsDevicePropertyQueue::release(const QByteArray &name,
                                         const std::vector<Device *> &devices, ActionNode *node,
                                         int mode)
{
    PendingWrites pending;
    {
        QMutexLocker locker(&mutex);
        auto table = propertyWriters.find(name);
        if (table == propertyWriters.end())
            return;
        for (Device *device : devices) {
            auto entry = table->find(device);
            if (entry == table->end())
                continue;
            std::vector<Writer> &writers = entry->list(mode);
            const auto found = findNode(writers, node);
            if (found != writers.end()) {
                const bool wasEffective = found == writers.begin();
                writers.erase(found);
                if (wasEffective && !writers.empty() && modeMatches(device, mode))
                    pending.push_back({writers.front().value, name, device});
            }
            if (entry->manualWriters.empty() && entry->automaticWriters.empty())
                table->erase(entry);
        }
        if (table->isEmpty())
            propertyWriters.erase(table);
    }
    applyAll(pending);
}

void ActionsDevicePropertyQueue::applyModes(const PendingModes &modes)
{
    for (const PendingMode &mode : modes)
        mode.device->setManualMode(mode.manual);
}

// The node whose request came first decides the mode; later nodes wait behind it, and a repeated
// request changes its own in place. If A asked for 1 and B for 0, the device stays manual until A
// releases.
void ActionsDevicePropertyQueue::writeMode(const std::vector<Device *> &devices, ActionNode *node,
                                           int mode)
{
    PendingModes pending;
    {
        QMutexLocker locker(&mutex);
        for (Device *device : devices) {
            auto requests = modeRequests.find(device);
            if (requests == modeRequests.end()) {
                modeRequests.insert(device, {ModeRequest{node, mode}});
                pending.push_back({device, mode == 1});
                continue;
            }
            const auto found = findNode(*requests, node);
            if (found != requests->end()) {
                found->mode = mode;
                if (found == requests->begin())
                    pending.push_back({device, mode == 1});
            } else {
                requests->push_back(ModeRequest{node, mode});
            }
        }
    }
    // The mode change emits, and its receivers may write through this queue again.
    applyModes(pending);
}

void ActionsDevicePropertyQueue::releaseMode(const std::vector<Device *> &devices,
                                             ActionNode *node)
{
    PendingModes pending;
    {
        QMutexLocker locker(&mutex);
        for (Device *device : devices) {
            auto requests = modeRequests.find(device);
            if (requests == modeRequests.end())
                continue;
            const auto found = findNode(*requests, node);
            if (found == requests->end())
                continue;
            const bool wasEffective = found == requests->begin();
            requests->erase(found);
            if (requests->empty())
                modeRequests.erase(requests); // the device keeps its mode
            else if (wasEffective)
                pending.push_back({device, requests->front().mode == 1});
        }
    }
    applyModes(pending);
}

void ActionsDevicePropertyQueue::onStatePropertyWritten(Device *device, const QString &name,
                                                        const QVariant &value)
{
    PendingWrites pending;
    {
        // Every device write the queue makes reports back here: the UTF-8 key is made on
        // the stack for names of ordinary length rather than on the heap.
        QStringEncoder toUtf8(QStringEncoder::Utf8);
        QVarLengthArray<char, 64> utf8(toUtf8.requiredSpace(name.size()));
        const char *end = toUtf8.appendToBuffer(utf8.data(), name);
        const QByteArray key = QByteArray::fromRawData(utf8.constData(), end - utf8.constData());
        // Checked before locking, so the report of the queue's own write costs no lock.
        if (ownWrite.device == device && *ownWrite.name == key)
            return;
        QMutexLocker locker(&mutex);
        const auto table = propertyWriters.constFind(key);
        if (table == propertyWriters.cend())
            return;
        const auto entry = table->constFind(device);
        if (entry == table->cend())
            return;
        // The list follows the device's present mode. If its first writer holds 20 and someone
        // else writes 18, 20 is written back; a foreign 20 needs no correction.
        const std::vector<Writer> &writers =
                device->manualMode() ? entry->manualWriters : entry->automaticWriters;
        // The table's key is used because the local one only points into the stack buffer, which
        // is gone when applyAll runs.
        if (!writers.empty() && writers.front().value != value)
            pending.push_back({writers.front().value, table.key(), device});
    }
    applyAll(pending);
}

// Uses the mode named in the update rather than asking the device, and leaves devices not named in
// it alone. If a device is listed twice, the last mode counts.
void ActionsDevicePropertyQueue::onModesChanged(const std::vector<Model::DeviceMode> &modes)
{
    PendingWrites pending;
    {
        QMutexLocker locker(&mutex);
        QHash<QUuid, int> reported;
        for (const Model::DeviceMode &mode : modes)
            reported.insert(mode.uid, mode.mode);
        for (auto table = propertyWriters.begin(); table != propertyWriters.end(); ++table) {
            for (auto entry = table->begin(); entry != table->end(); ++entry) {
                // Each key is dereferenced here, so a device's writers must be released before the
                // device is destroyed.
                const auto mode = reported.constFind(entry.key()->uid());
                if (mode == reported.cend())
                    continue;
                const std::vector<Writer> &writers = entry->list(*mode);
                if (!writers.empty())
                    pending.push_back({writers.front().value, table.key(), entry.key()});
            }
        }
    }
    applyAll(pending);
}
