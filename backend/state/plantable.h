// The record tables of the plan controllers (plan parts, zones, buttons, indicators): one
// kind of record by uid, in memory and in one storage class, loaded once at start and
// cleaned of records whose plan part is gone. Called with the owning controller's lock
// held, in the caller's thread.
#pragma once

#include "model/shoppart.h"
#include "storage/dbmanager.h"

#include <QHash>
#include <QUuid>

namespace PlanTable {

// Records handed over from a legacy project replace the stored ones in one store group, so
// that a failed hand-over leaves the store as it was; without them the stored records are
// read. True when memory and store agree and the store takes writes.
template<typename Record, typename Storage>
bool load(Storage &storage, const QHash<QUuid, Record> &legacy, QHash<QUuid, Record> &table)
{
    table.clear();
    if (!legacy.isEmpty()) {
        DbManager::Transaction transaction(storage.client());
        storage.clear();
        for (const Record &record : legacy) {
            table.insert(record.uid, record);
            storage.add(record);
        }
        return transaction.finish() && storage.isWritable();
    }
    bool read = false;
    const auto stored = storage.load(&read);
    for (const Record &record : stored)
        table.insert(record.uid, record);
    return read && storage.isWritable();
}

// Deletes the records whose plan part is not among `parts` from the store and the table,
// handing each to `removed` first.
template<typename Record, typename Storage, typename Removed>
void removeDangling(QHash<QUuid, Record> &table, const QHash<QUuid, Model::ShopPart> &parts,
                    Storage &storage, Removed removed)
{
    for (auto it = table.begin(); it != table.end();) {
        if (parts.contains(it->partUid)) {
            ++it;
            continue;
        }
        // A record whose row could not be deleted stays, so that memory and store agree;
        // the next clean-up tries again.
        if (!storage.remove(it.key())) {
            ++it;
            continue;
        }
        removed(*it);
        it = table.erase(it);
    }
}

} // namespace PlanTable
