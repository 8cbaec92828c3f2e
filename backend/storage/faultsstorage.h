// The fault timeline of every device ("faults" database): rows are only ever
// appended. Writes belong to the faults register's thread; the two readers open
// a connection of their own per call and may run on any thread.
#pragma once

#include "model/fault.h"
#include "storage/dbmanager.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QUuid>

#include <optional>
#include <vector>

class FaultsStorage
{
public:
    explicit FaultsStorage(const QDir &folder);

    FaultsStorage(const FaultsStorage &) = delete;
    FaultsStorage &operator=(const FaultsStorage &) = delete;

    // All faults in one transaction; false when nothing of the call was kept.
    bool addFaults(const std::vector<Model::Fault> &faults);
    std::optional<qint64> getOrAddEntityId(const QUuid &uid);
    // The latest stored fault of every device. Empty, and *ok false, when it could not be
    // read.
    std::vector<Model::Fault> loadLatest(bool *ok = nullptr);
    // For each device asked for: the fault in effect at `from`, stamped `from`, then
    // its faults after `from` up to and including `to`, in ascending time. Empty, and *ok
    // false, when any of it could not be read: a history with gaps would misreport. With a
    // `rowLimit` of zero or more the read stops once it holds one fault past it, so a caller
    // that refuses more than the limit never holds the whole range.
    QHash<QUuid, std::vector<Model::Fault>> loadFaults(const std::vector<QUuid> &uids,
                                                       const QDateTime &from, const QDateTime &to,
                                                       bool *ok = nullptr, qint64 rowLimit = -1);

private:
    void createOrUpgrade();
    std::optional<qint64> entityId(const QUuid &uid, std::vector<QUuid> *created);

    const int targetVersion = 2;
    // False after a failed upgrade: faults are refused rather than written into a layout
    // this build does not know.
    bool writable = true;
    DbManager database;
    QHash<QUuid, qint64> entityIds;
    DbManager::Client client;
};
