// A zone's power level and mode as building-management systems see them, derived from its
// devices: per zone the sum of the devices' "power" values, how many devices were counted and
// whether any of them is in manual mode. A plain value without a lock of its own: its owner
// guards it. The hash is implicitly shared, so a snapshot taken with `items` stays as it was
// while the cache is rebuilt.
#pragma once

#include "model/devicedescriptor.h"
#include "model/devicestate.h"

#include <QHash>
#include <QUuid>

class ZoneStateCache
{
public:
    struct Item
    {
        Item(quint32 powerSum, quint32 deviceCount, bool manual)
            : powerSum(powerSum)
            , deviceCount(deviceCount)
            , manual(manual)
        { }

        // The mean "power" of the counted devices, halves rounded away from zero; 0 without any.
        int averagePower() const;
        bool isManual() const { return manual; }

        quint32 powerSum;
        quint32 deviceCount;
        bool manual;
    };

    // Starts afresh: a device counts when it has a mode and a state with "power"; devices
    // without zone are gathered under the null uid.
    void rebuild(const QHash<QUuid, Model::DeviceDescriptor> &devices,
                 const QHash<QUuid, Model::DeviceState> &states,
                 const QHash<QUuid, Model::DeviceMode> &modes);
    QHash<QUuid, Item> items() const { return m_items; }

private:
    QHash<QUuid, Item> m_items;
};
