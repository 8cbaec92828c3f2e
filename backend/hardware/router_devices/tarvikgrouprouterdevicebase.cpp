/*
 * Numbers the lamp zones as radio groups and replaces a set of equal lamp commands by one group
 * command. Attaching or detaching a lamp, or changing the offset, restarts the group timer; its
 * run rebuilds zoneTable from addressTable and stores a group in the lamp records, but sends
 * nothing itself. The numbers are taught later by enqueueGroupAssignments, which the flush and the
 * periodic repeat call. Both of these compare the number of lamps at one level with the zone's
 * lampCount, so zoneTable and the group fields of the lamps must come from the same numbering run.
 */
#include "hardware/router_devices/tarvikgrouprouterdevicebase.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

using DeviceType = Device::DeviceType;
using Tag = MRFRouterRequest::Tag;

namespace {

// Matches first assignments and their repeats alike, so that a renumbering removes both and either
// one counts as an assignment still waiting.
bool isGroupAssignment(const MRFRouterRequest &request)
{
    return request.tag == MRFRouterRequest::TagGroupAssign
            || request.tag == MRFRouterRequest::TagGroupAssignRepeat;
}

bool isLampLevel(const MRFRouterRequest &request)
{
    return request.tag == MRFRouterRequest::TagLampLevel
            || request.tag == MRFRouterRequest::TagLampLevelRepeat;
}

// With prefix 0 the command is for the lamp at the address; a group command has address 0 and the
// group number as prefix. The queue scans below tell the two apart by these fields.
MRFRouterRequest levelRequest(quint16 address, quint8 prefix, Tag tag, quint8 level)
{
    MRFRouterRequest request(address);
    request.tag = tag;
    request.prefix = prefix;
    request.payload = RoutedTarvikLamp::levelPayload(level);
    return request;
}

// A copy under a new identity: the queue completes requests by uid.
MRFRouterRequest repeatOf(const MRFRouterRequest &request)
{
    // Takes the level back out of payload byte 1, so the request must be one built by
    // levelRequest.
    return levelRequest(request.address, request.prefix, MRFRouterRequest::TagLampLevelRepeat,
                        quint8(request.payload.at(1)));
}

// A copy of what one lamp's command needs. It holds no pointer into addressTable, so the lists
// made of it do not depend on the records.
struct LampLevel
{
    quint16 address = 0;
    quint8 level = 0;
    // Empty for the lamp of a one-lamp zone, for a zone beyond the group limit and before the
    // first numbering; such a lamp gets a command of its own.
    std::optional<quint8> group;
};

} // namespace

TarvikGroupRouterDeviceBase::TarvikGroupRouterDeviceBase(QObject *parent)
    : TarvikRouterDeviceBase(parent)
    , groupTimer(new QTimer(this))
{
    groupTimer->setObjectName(QStringLiteral("groupTimer"));
    // Single shot, and a new start() begins the wait again: with changes at 0, 30 and 60 ms the
    // numbering runs once, at 110 ms.
    groupTimer->setSingleShot(true);
    groupTimer->setInterval(groupSettleMs);
    connect(groupTimer, &QTimer::timeout, this, [this] { assignGroups(); });
}

TarvikGroupRouterDeviceBase::~TarvikGroupRouterDeviceBase()
{
    // The base destructor stops only its own engineTimers, and this timer is not among them. As a
    // child object it lives on until the QObject destructor, when the members used by assignGroups
    // are gone.
    groupTimer->stop();
    disconnect(groupTimer, nullptr, this, nullptr);
}

void TarvikGroupRouterDeviceBase::attachDevice(int deviceType,
                                               const Model::DeviceDescriptor &descriptor)
{
    TarvikRouterDeviceBase::attachDevice(deviceType, descriptor);
    // Zone sizes count lamps only, so attaching another type of device leaves the numbering as it
    // is.
    if (DeviceType(deviceType) == DeviceType::Lamp)
        groupTimer->start(groupSettleMs);
}

void TarvikGroupRouterDeviceBase::detachDevice(const QUuid &uid)
{
    bool wasLamp = false;
    // The type has to be read before the base call, which erases the record.
    if (const RoutedDevice *device = findRoutedDevice(uid))
        wasLamp = device->type == DeviceType::Lamp;
    TarvikRouterDeviceBase::detachDevice(uid);
    if (wasLamp)
        groupTimer->start(groupSettleMs);
}

void TarvikGroupRouterDeviceBase::onConnected()
{
    TarvikRouterDeviceBase::onConnected();
    // A numbering run sets the assign attempts of the lamps back to 0 and so costs new frames on
    // the link; a plain reconnection avoids that.
    if (offsetPending) {
        offsetPending = false;
        groupTimer->start(groupSettleMs);
    }
}

void TarvikGroupRouterDeviceBase::onDisconnected()
{
    groupTimer->stop();
    TarvikRouterDeviceBase::onDisconnected();
}

void TarvikGroupRouterDeviceBase::setGroupOffset(quint8 offset)
{
    // Setting the same offset again returns before the timer, so the lamps are not taught their
    // groups anew.
    if (offset == m_groupOffset)
        return;
    m_groupOffset = offset;
    // A gateway reconfigures with its link down (the new offset comes with the new
    // port), so the change must not wait for the next lamp attached.
    if (isConnected())
        groupTimer->start(groupSettleMs);
    else
        offsetPending = true;
}

// Even when the table comes out the same, the run clears the assign attempts, and that is what
// makes the lamps be taught again. With the link down the request is dropped, not remembered.
void TarvikGroupRouterDeviceBase::reassignGroups()
{
    if (isConnected())
        groupTimer->start(groupSettleMs);
}

std::optional<quint8> TarvikGroupRouterDeviceBase::groupAt(qsizetype position) const
{
    // Clamping such positions onto the last group (or wrapping them) would compare that
    // group's lamps with another zone's lamp count and command lamps of the wrong zone.
    const qsizetype group = qsizetype(m_groupOffset) + position;
    // With offset 250, position 4 gives group 254, while position 5 would give 255, the byte for
    // no group, and so gets none. The sum is made in qsizetype because in quint8 it would wrap
    // round to small numbers.
    if (position < 0 || group >= groupLimit)
        return std::nullopt;
    return quint8(group);
}

QByteArray TarvikGroupRouterDeviceBase::lampStatusPayload() const
{
    // Replaces the base's byte 0x00. Being static, the array is built once and its data shared by
    // the returned copies.
    static const QByteArray payload(1, '\x07');
    return payload;
}

// Makes two passes over addressTable, because a zone's position is known only after the sort. With
// offset 1 and zones of 5, 12 and 1 lamps, the zone of 12 gets group 1 and the zone of 5 group 2;
// the last one takes position 2, but its lamp stays without a group.
void TarvikGroupRouterDeviceBase::assignGroups()
{
    // This run already uses the current offset, so the next connection need not start another one
    // for it.
    offsetPending = false;
    zoneTable.clear();
    for (const RoutedAddress &node : std::as_const(addressTable)) {
        for (const RoutedDevice &device : node.devices) {
            if (device.type != DeviceType::Lamp)
                continue;
            const auto zone = std::find_if(zoneTable.begin(), zoneTable.end(),
                                           [&device](const ZoneGroup &z) {
                                               return z.zoneUid == device.zoneUid;
                                           });
            if (zone != zoneTable.end())
                ++zone->lampCount;
            else
                zoneTable.append({device.zoneUid, 1});
        }
    }
    // A total order, so that the numbering does not depend on the table's hash order.
    std::sort(zoneTable.begin(), zoneTable.end(), [](const ZoneGroup &a, const ZoneGroup &b) {
        if (a.lampCount != b.lampCount)
            return a.lampCount > b.lampCount;
        return a.zoneUid < b.zoneUid;
    });
    for (RoutedAddress &node : addressTable) {
        for (RoutedDevice &device : node.devices) {
            auto *lamp = device.modelAs<RoutedTarvikLamp>();
            if (device.type != DeviceType::Lamp || !lamp)
                continue;
            // The first pass made an entry for the zone of each lamp, so the search succeeds and
            // the position is a valid index.
            const auto position = std::find_if(zoneTable.cbegin(), zoneTable.cend(),
                                               [&device](const ZoneGroup &z) {
                                                   return z.zoneUid == device.zoneUid;
                                               }) - zoneTable.cbegin();
            const std::optional<quint8> group = groupAt(position);
            // In a zone of one lamp a group command would save nothing over a direct one.
            if (group && zoneTable.at(position).lampCount > 1)
                lamp->group = group;
            else
                lamp->group.reset();
            // With the count and the time cleared, the next enqueueGroupAssignments sends at once
            // instead of waiting for the retry time.
            lamp->groupAssignAttempts = 0;
            lamp->groupAssignTime.reset();
        }
    }
    // Waiting assignments carry the former numbers. Left in the queue they would also hold back
    // the new ones, since step skips an address that has an assignment waiting.
    std::erase_if(pending, isGroupAssignment);
}

// Teaches lamps and relay switches their group. The first attempt queues two requests and the next
// three attempts one each, so a device gets at most five per numbering.
void TarvikGroupRouterDeviceBase::enqueueGroupAssignments()
{
    const qint64 now = monotonicNowMs();
    std::vector<MRFRouterRequest> batch;
    // Takes the count and the time by reference, so one rule serves both device types. The
    // division drops the fraction: after 600,999 ms the result is 600 and the device still waits,
    // after 601,000 ms it is 601 and the next attempt is made.
    const auto step = [&](quint16 address, const std::optional<quint8> &group, qint32 &attempts,
                          MonotonicStamp &assignTime) {
        if (attempts >= maximumAssignAttempts)
            return;
        // Whole seconds, as the retry time is given.
        if (assignTime && (now - *assignTime) / 1000 <= assignRetrySecs)
            return;
        // Set before the queue is checked: an address whose assignment still waits is looked at
        // again after the retry time, but has not used up an attempt.
        assignTime = now;
        const bool queued = hasPending([address](const MRFRouterRequest &r) {
            return r.address == address && isGroupAssignment(r);
        });
        if (queued)
            return;
        // No group is sent as the byte 255, so a lamp that lost its group in a renumbering is told
        // so too.
        const QByteArray payload = RoutedTarvikLamp::groupPayload(group.value_or(groupLimit));
        const auto add = [&](Tag tag) {
            MRFRouterRequest request(address);
            request.tag = tag;
            request.payload = payload;
            batch.push_back(std::move(request));
        };
        if (attempts == 0)
            add(MRFRouterRequest::TagGroupAssign);
        add(MRFRouterRequest::TagGroupAssignRepeat);
        ++attempts;
    };
    for (RoutedAddress &node : addressTable) {
        for (RoutedDevice &device : node.devices) {
            if (device.type == DeviceType::Lamp) {
                if (auto *lamp = device.modelAs<RoutedTarvikLamp>())
                    step(node.address, lamp->group, lamp->groupAssignAttempts,
                         lamp->groupAssignTime);
            } else if (device.type == DeviceType::NorvelSwitch) {
                if (auto *relay = device.modelAs<RoutedTarvikSwitch>())
                    step(node.address, relay->group, relay->groupAssignAttempts,
                         relay->groupAssignTime);
            }
        }
    }
    enqueue(batch);
}

// Folds the changed lamp levels into group commands, drops outdated repeats, updates commands
// still waiting and queues the rest. The repeats are copied from the new commands before the merge
// removes some of these, so a command updated in place still gets its repeat.
void TarvikGroupRouterDeviceBase::flushPendingOutputs()
{
    // As in the engine: while the link is down nothing is marked as sent, so the flush
    // at the next connection sends the levels set meanwhile.
    if (!isConnected())
        return;
    const qint64 now = monotonicNowMs();
    std::vector<LampLevel> changes;
    QSet<quint16> changedAddresses;
    for (const LampChange &change : takeLampChanges(now)) {
        changes.push_back({change.address, change.level, change.lamp->group});
        changedAddresses.insert(change.address);
    }

    // A zone gets one group command only when all its lamps changed to one level.
    std::map<quint8, quint8> groupCommands;
    for (qsizetype position = 0; position < zoneTable.size(); ++position) {
        const std::optional<quint8> group = groupAt(position);
        // Group numbers rise with the position, so after the first position without a number the
        // rest have none either.
        if (!group)
            break;
        std::optional<quint8> level;
        int count = 0;
        for (const LampLevel &change : changes) {
            if (change.group != group)
                continue;
            if (!level)
                level = change.level;
            // Counts the changes equal to the first one found in the group. In a zone of three,
            // levels 200, 200, 200 give 3 and one group command; 200, 200, 90 give 2, and the
            // lamps get three single commands.
            if (change.level == *level)
                ++count;
        }
        if (count > 0 && count == zoneTable.at(position).lampCount)
            groupCommands.emplace(*group, *level);
    }

    // Waiting repeats for these lamps and groups hold the former level; sent after the new
    // command, they would set the lamps back.
    std::erase_if(pending, [&](const MRFRouterRequest &r) {
        if (r.tag != MRFRouterRequest::TagLampLevelRepeat)
            return false;
        return changedAddresses.contains(r.address)
                || (r.address == 0 && r.prefix != 0 && groupCommands.count(r.prefix) > 0);
    });

    std::vector<MRFRouterRequest> newGroups;
    for (const auto &[group, level] : groupCommands)
        newGroups.push_back(levelRequest(0, group, MRFRouterRequest::TagLampLevel, level));
    std::vector<MRFRouterRequest> groupRepeats;
    if (immediateRepeat()) {
        for (const MRFRouterRequest &request : newGroups)
            groupRepeats.push_back(repeatOf(request));
    }
    std::vector<MRFRouterRequest> newSingles;
    std::map<quint16, quint8> firstLevelOf;
    for (const LampLevel &change : changes) {
        // emplace keeps the first entry, so when two changed lamps share an address, a waiting
        // command takes the level of the first.
        firstLevelOf.emplace(change.address, change.level);
        if (change.group && groupCommands.count(*change.group) > 0)
            continue;
        newSingles.push_back(levelRequest(change.address, 0, MRFRouterRequest::TagLampLevel,
                                          change.level));
    }
    std::vector<MRFRouterRequest> singleRepeats;
    if (immediateRepeat()) {
        for (const MRFRouterRequest &request : newSingles)
            singleRepeats.push_back(repeatOf(request));
    }

    // Commands still waiting take the new level in place.
    QSet<quint16> mergedAddresses;
    QSet<quint8> mergedGroups;
    for (MRFRouterRequest &request : pending) {
        if (request.tag != MRFRouterRequest::TagLampLevel)
            continue;
        if (request.prefix == 0 && changedAddresses.contains(request.address)) {
            request.payload = RoutedTarvikLamp::levelPayload(firstLevelOf.at(request.address));
            mergedAddresses.insert(request.address);
        } else if (request.prefix != 0) {
            const auto command = groupCommands.find(request.prefix);
            if (command == groupCommands.end())
                continue;
            request.payload = RoutedTarvikLamp::levelPayload(command->second);
            mergedGroups.insert(request.prefix);
        }
    }
    // The waiting command now carries the new level, so queuing the new one as well would send it
    // twice.
    std::erase_if(newSingles, [&](const MRFRouterRequest &r) {
        return mergedAddresses.contains(r.address);
    });
    std::erase_if(newGroups, [&](const MRFRouterRequest &r) {
        return mergedGroups.contains(r.prefix);
    });

    // Reached even when no lamp changed, so that a flush also carries assignments that are due.
    enqueueGroupAssignments();
    enqueue(newGroups);
    enqueue(newSingles);
    enqueue(groupRepeats);
    enqueue(singleRepeats);
}

// Repeats the levels of lamps whose interval has run out, by group where the whole zone stands at
// one level. It works from the current power, not from the level last sent.
void TarvikGroupRouterDeviceBase::repeatLampPower()
{
    const qint64 now = monotonicNowMs();
    std::vector<LampLevel> due;
    for (const RoutedAddress &node : std::as_const(addressTable)) {
        for (const RoutedDevice &device : node.devices) {
            const auto *lamp = device.modelAs<RoutedTarvikLamp>();
            // A lamp without lastSent has had no level sent yet and is left to the flush. The
            // interval must be exceeded, not just reached.
            if (device.type != DeviceType::Lamp || !lamp || !lamp->lastSent
                || now - *lamp->lastSent <= lamp->repeatInterval)
                continue;
            if (const std::optional<quint8> byte = brightnessByte(lamp->power))
                due.push_back({node.address, *byte, lamp->group});
        }
    }
    // With no lamp due the tick ends here, before the group assignments, which then wait for a
    // later repeat or a flush.
    if (due.empty())
        return;

    QSet<quint8> dueGroups;
    for (const LampLevel &entry : due) {
        if (entry.group)
            dueGroups.insert(*entry.group);
    }
    // One due lamp is enough to repeat its zone's common level as a group command.
    std::map<quint8, quint8> groupRepeats;
    for (qsizetype position = 0; position < zoneTable.size(); ++position) {
        const std::optional<quint8> group = groupAt(position);
        if (!group)
            break;
        if (!dueGroups.contains(*group))
            continue;
        // Unlike the flush, this counts the zone's lamps whether due or not: the group command
        // addresses them all and would change a lamp that is meant to have another level.
        std::optional<quint8> level;
        int count = 0;
        for (const RoutedAddress &node : std::as_const(addressTable)) {
            for (const RoutedDevice &device : node.devices) {
                const auto *lamp = device.modelAs<RoutedTarvikLamp>();
                if (device.type != DeviceType::Lamp || !lamp || lamp->group != group)
                    continue;
                const std::optional<quint8> byte = brightnessByte(lamp->power);
                if (!byte)
                    continue;
                if (!level)
                    level = *byte;
                if (*byte == *level)
                    ++count;
            }
        }
        if (count > 0 && count == zoneTable.at(position).lampCount)
            groupRepeats.emplace(*group, *level);
    }
    // What stays in the list is repeated by single commands.
    std::erase_if(due, [&](const LampLevel &entry) {
        return entry.group && groupRepeats.count(*entry.group) > 0;
    });
    QSet<quint16> dueAddresses;
    for (const LampLevel &entry : due)
        dueAddresses.insert(entry.address);

    // Stamps lamps that were not due as well, if their group is repeated. With ten lamps at one
    // level and one of them due, one frame restarts the interval of all ten, so the other nine do
    // not ask for the same command on later ticks.
    for (RoutedAddress &node : addressTable) {
        for (RoutedDevice &device : node.devices) {
            auto *lamp = device.modelAs<RoutedTarvikLamp>();
            if (device.type != DeviceType::Lamp || !lamp)
                continue;
            if (dueAddresses.contains(node.address)
                || (lamp->group && groupRepeats.count(*lamp->group) > 0))
                lamp->lastSent = now;
        }
    }

    std::vector<MRFRouterRequest> groupBatch;
    for (const auto &[group, level] : groupRepeats) {
        // A level command already waiting for the group, first or repeat, does the work of this
        // one.
        const bool queued = hasPending([group = group](const MRFRouterRequest &r) {
            return isLampLevel(r) && r.prefix == group;
        });
        if (!queued)
            groupBatch.push_back(
                    levelRequest(0, group, MRFRouterRequest::TagLampLevelRepeat, level));
    }
    std::vector<MRFRouterRequest> singleBatch;
    for (const LampLevel &entry : due) {
        const bool queued = hasPending([address = entry.address](const MRFRouterRequest &r) {
            return isLampLevel(r) && r.prefix == 0 && r.address == address;
        });
        if (!queued)
            singleBatch.push_back(levelRequest(entry.address, 0,
                                               MRFRouterRequest::TagLampLevelRepeat, entry.level));
    }

    enqueueGroupAssignments();
    enqueue(groupBatch);
    enqueue(singleBatch);
}
