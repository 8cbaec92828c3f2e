/*
 * Turns the wanted state of lamps and relay devices in addressTable into radio requests for the
 * queue `pending`. Both flush methods compare what a device should be with what it was last marked
 * as sent, take overtaken requests out of the queue or rewrite them, and enqueue the rest;
 * refreshRelayBlocks writes blocks again whose last write is too old. Devices can share a radio
 * address or a relay block, so values are gathered per address or block first. Marks are set while
 * requests are being built, so both flushes check the connection before they touch a device.
 */
#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include <QSet>
#include <QTimer>

#include <map>
#include <utility>
#include <vector>

using DeviceType = Device::DeviceType;

namespace {

using Tag = MRFRouterRequest::Tag;
// (radio address, bus address of the block)
using RelayBlockKey = std::pair<quint16, quint8>;

MRFRouterRequest outputRequest(quint16 address, Tag tag, const QByteArray &payload)
{
    MRFRouterRequest request(address);
    request.tag = tag;
    request.payload = payload;
    return request;
}

// Queued lamp and contactor repeats that the new levels make obsolete.
int eraseSupersededLampRepeats(std::deque<MRFRouterRequest> &pending,
                               const std::map<quint16, quint8> &levels)
{
    return int(std::erase_if(pending, [&levels](const MRFRouterRequest &r) {
        return (r.tag == MRFRouterRequest::TagLampLevelRepeat
                || r.tag == MRFRouterRequest::TagContactorRepeat)
                && levels.count(r.address) > 0;
    }));
}

// Queued writes of the blocks about to be written again.
int eraseSupersededRelayRequests(std::deque<MRFRouterRequest> &pending,
                                 const std::map<RelayBlockKey, quint16> &toSend)
{
    // A block is identified by the radio address together with the first payload byte, its bus
    // address, so writes for blocks 3 and 4 at one address do not displace each other. An empty
    // payload has no such byte and is left in the queue.
    return int(std::erase_if(pending, [&toSend](const MRFRouterRequest &r) {
        if ((r.tag != MRFRouterRequest::TagRelayBlock
             && r.tag != MRFRouterRequest::TagRelayBlockRepeat)
            || r.payload.isEmpty())
            return false;
        // The cast matters where char is signed: bus address 200 would read as -56 there and match
        // no key.
        return toSend.count({r.address, quint8(r.payload.at(0))}) > 0;
    }));
}

} // namespace

// Taking a change also marks it as sent, so a second call without new levels returns nothing and
// the caller has to queue what it gets. The lamp pointers lead into addressTable and hold only
// while its devices stay in place.
std::vector<TarvikRouterDeviceBase::LampChange>
TarvikRouterDeviceBase::takeLampChanges(qint64 nowMs)
{
    std::vector<LampChange> changes;
    for (RoutedAddress &node : addressTable) {
        for (RoutedDevice &device : node.devices) {
            auto *lamp = device.modelAs<RoutedTarvikLamp>();
            if (device.type != DeviceType::Lamp || !lamp)
                continue;
            const std::optional<quint8> byte = brightnessByte(lamp->power);
            if (!byte || lamp->lastPwm == byte)
                continue;
            changes.push_back({node.address, *byte, lamp});
            lamp->lastPwm = *byte;
            lamp->lastSent = nowMs;
        }
    }
    return changes;
}

void TarvikRouterDeviceBase::flushPendingOutputs()
{
    // Sent levels are marked as sent; while the link is down nothing can be sent, so the
    // levels stay pending and the flush at the next connection sends them.
    if (!isConnected() || powerTable.isEmpty())
        return;
    const qint64 now = monotonicNowMs();
    std::map<quint16, quint8> levels;
    QSet<quint16> switched;
    struct Change
    {
        bool useSwitch;
        quint8 level;
        quint16 address;
    };
    std::vector<Change> changes;
    for (const LampChange &change : takeLampChanges(now)) {
        // A later lamp at the same address wins.
        levels[change.address] = change.level;
        if (change.lamp->useSwitch)
            switched.insert(change.address);
        changes.push_back({change.lamp->useSwitch, change.level, change.address});
    }
    if (levels.empty())
        return;

    // A repeat left in the queue would bring the old level back after the new one had gone out.
    eraseSupersededLampRepeats(pending, levels);
    // Commands still waiting take the new level in place.
    for (MRFRouterRequest &request : pending) {
        const auto level = levels.find(request.address);
        if (level == levels.end())
            continue;
        // Rewriting the queued command keeps its place in the queue. Its address then leaves
        // `levels`, so the batch below adds no second command for it.
        if (request.tag == MRFRouterRequest::TagLampLevel) {
            request.payload = RoutedTarvikLamp::levelPayload(level->second);
            levels.erase(level);
        } else if (request.tag == MRFRouterRequest::TagContactor) {
            // The level stays in the map here, so a level command further back in the queue is
            // still matched and rewritten.
            request.payload = RoutedTarvikLamp::contactorPayload(level->second != 0);
            switched.remove(request.address);
        }
    }

    std::vector<MRFRouterRequest> batch;
    for (const auto &[address, level] : levels) {
        // Both requests come from the same level, contactor first: level 0 switches it off, and 1
        // or more switches it on.
        if (switched.contains(address)) {
            batch.push_back(outputRequest(address, MRFRouterRequest::TagContactor,
                                          RoutedTarvikLamp::contactorPayload(level != 0)));
        }
        batch.push_back(outputRequest(address, MRFRouterRequest::TagLampLevel,
                                      RoutedTarvikLamp::levelPayload(level)));
    }
    enqueue(batch);

    if (!m_immediateRepeat)
        return;
    // The second copies go per lamp, not per address, in the order of the table. With lamps at 100
    // and then 40 on one address, 40 is again the last one queued.
    for (const Change &change : changes) {
        if (change.useSwitch) {
            enqueue(outputRequest(change.address, MRFRouterRequest::TagContactor,
                                  RoutedTarvikLamp::contactorPayload(change.level != 0)));
        }
        enqueue(outputRequest(change.address, MRFRouterRequest::TagLampLevel,
                              RoutedTarvikLamp::levelPayload(change.level)));
    }
}

void TarvikRouterDeviceBase::flushRelayBlocks()
{
    // As for lamps: a state is marked as sent only when it can go out.
    if (!isConnected())
        return;
    const qint64 now = monotonicNowMs();
    std::map<RelayBlockKey, quint16> toSend;
    for (RoutedAddress &node : addressTable) {
        struct Block
        {
            quint16 mask = 0;
            bool changed = false;
        };
        std::map<quint8, Block> blocks;
        for (RoutedDevice &device : node.devices) {
            auto *relay = device.modelAs<RoutedTarvikRelvo16>();
            if (device.type != DeviceType::Relvo16 || !relay)
                continue;
            // A write carries the whole 16-bit mask, so unchanged devices must contribute too.
            // With masks 0x0003 on and 0x0004 off the block gets 0x0003; where masks overlap, the
            // later device in the table decides the shared bits.
            Block &block = blocks[relay->contactorAddress];
            // Devices that are on add their relays; one that is off clears its own.
            block.mask = relay->on ? (block.mask | relay->mask) : (block.mask & ~relay->mask);
            // The stamp goes to the changed device alone, but refreshRelayBlocks takes the newest
            // stamp in a block, so it counts for the neighbours as well.
            if (relay->lastOn != relay->on) {
                relay->lastOn = relay->on;
                relay->lastSent = now;
                block.changed = true;
            }
        }
        for (const auto &[bus, block] : blocks) {
            if (block.changed)
                toSend[{node.address, bus}] = block.mask;
        }
    }
    if (toSend.empty())
        return;

    // This has to come before the enqueue calls, since the new writes would match the same keys.
    eraseSupersededRelayRequests(pending, toSend);
    std::vector<MRFRouterRequest> batch;
    for (const auto &[key, mask] : toSend) {
        batch.push_back(outputRequest(key.first, MRFRouterRequest::TagRelayBlock,
                                      RoutedTarvikRelvo16::writePayload(key.second, mask)));
    }
    enqueue(batch);
    // A low-priority copy, in case the urgent write is lost on the air.
    for (const auto &[key, mask] : toSend) {
        enqueue(outputRequest(key.first, MRFRouterRequest::TagRelayBlockRepeat,
                              RoutedTarvikRelvo16::writePayload(key.second, mask)));
    }
}

// Sums up each block over its devices: the shortest interval, the newest stamp and the combined
// mask. Writes go out under the repeat tag, so the next changed state of the block removes them
// from the queue.
void TarvikRouterDeviceBase::refreshRelayBlocks()
{
    const qint64 now = monotonicNowMs();
    for (RoutedAddress &node : addressTable) {
        struct Aggregate
        {
            qint32 interval = 0;
            MonotonicStamp lastSent;
            quint16 state = 0;
        };
        std::map<quint8, Aggregate> blocks;
        for (const RoutedDevice &device : node.devices) {
            const auto *relay = device.modelAs<RoutedTarvikRelvo16>();
            if (device.type != DeviceType::Relvo16 || !relay)
                continue;
            auto [entry, fresh] = blocks.try_emplace(relay->contactorAddress);
            Aggregate &block = entry->second;
            if (fresh) {
                block.interval = relay->pollingInterval;
                block.lastSent = relay->lastSent;
            }
            block.state = relay->on ? (block.state | relay->mask) : (block.state & ~relay->mask);
            if (relay->lastSent && (!block.lastSent || *relay->lastSent > *block.lastSent))
                block.lastSent = relay->lastSent;
            block.interval = std::min(block.interval, relay->pollingInterval);
        }
        const quint16 address = node.address;
        for (const auto &[bus, block] : blocks) {
            // A block without a stamp is due at once. With intervals of 60000 and 30000 ms and
            // last writes at 10000 and 25000, the block falls due after 55000.
            if (block.lastSent && now - *block.lastSent <= block.interval)
                continue;
            // A write of the block still waiting makes this one unnecessary.
            const bool queued = hasPending([address, bus = bus](const MRFRouterRequest &r) {
                return r.address == address
                        && (r.tag == MRFRouterRequest::TagRelayBlock
                            || r.tag == MRFRouterRequest::TagRelayBlockRepeat)
                        && !r.payload.isEmpty() && quint8(r.payload.at(0)) == bus;
            });
            if (!queued) {
                enqueue(outputRequest(address, MRFRouterRequest::TagRelayBlockRepeat,
                                      RoutedTarvikRelvo16::writePayload(bus, block.state)));
            }
            // The stamps move even if a waiting write made a new one needless; otherwise the block
            // would stay due at each call.
            for (RoutedDevice &device : node.devices) {
                auto *relay = device.modelAs<RoutedTarvikRelvo16>();
                if (device.type == DeviceType::Relvo16 && relay && relay->contactorAddress == bus)
                    relay->lastSent = now;
            }
        }
    }
}
