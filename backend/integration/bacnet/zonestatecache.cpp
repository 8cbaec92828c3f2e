/*
 * Rebuilds the per-zone figures by joining the descriptor, state and mode tables on the device
 * uid. Sums and counts are gathered in `rebuild`, and the division waits until `averagePower` is
 * asked.
 */
#include "integration/bacnet/zonestatecache.h"

#include <cmath>

using namespace Qt::StringLiterals;

int ZoneStateCache::Item::averagePower() const
{
    if (deviceCount == 0)
        return 0;
    // Divides as doubles so that the fraction survives until the rounding: 40 and 81 give 121 / 2
    // = 60.5, hence 61, where integer division would give 60.
    return int(std::round(double(powerSum) / double(deviceCount)));
}

void ZoneStateCache::rebuild(const QHash<QUuid, Model::DeviceDescriptor> &devices,
                             const QHash<QUuid, Model::DeviceState> &states,
                             const QHash<QUuid, Model::DeviceMode> &modes)
{
    m_items = {};
    const QString powerKey = u"power"_s;
    for (const Model::DeviceDescriptor &device : devices) {
        const auto mode = modes.constFind(device.uid);
        if (mode == modes.constEnd())
            continue;
        const auto state = states.constFind(device.uid);
        if (state == states.constEnd())
            continue;
        const auto power = state->state.constFind(powerKey);
        if (power == state->state.constEnd())
            continue;
        const quint32 value = power->toUInt();
        const bool manual = mode->mode == Model::DeviceMode::Manual;
        const auto item = m_items.find(device.zoneUid);
        if (item == m_items.end()) {
            // The first counted device creates the entry with a count of 1, so a zone whose
            // devices were all skipped has no entry at all.
            m_items.insert(device.zoneUid, Item(value, 1, manual));
        } else {
            item->powerSum += value; // wraps, as an unsigned sum does
            item->deviceCount += 1;
            item->manual = item->manual || manual;
        }
    }
}
