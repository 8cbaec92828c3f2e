// Keeps the configured devices of one devices controller in one table of the "storage"
// database: "Devices" for end devices, "HostDevices" for gateways. Carries the data
// migrations of the older layouts. Owned by its controller and called under its lock;
// built in the thread that builds the controllers.
#pragma once

#include "model/devicedescriptor.h"
#include "storage/sqlstoragebase.h"

#include <QString>
#include <QUuid>

#include <vector>

class DevicesStorage : public SqlStorageBase
{
public:
    // The table name is the storage name; each table keeps its own version.
    DevicesStorage(DbManager *manager, const QString &tableName);

    bool createOrUpgrade();

    // In the order SQLite returns the rows; empty, and *ok false, when the table could not
    // be read.
    std::vector<Model::DeviceDescriptor> load(bool *ok = nullptr);
    // Each reports whether it succeeded; a change of a device that is not stored fails.
    bool add(const Model::DeviceDescriptor &device);
    bool change(const Model::DeviceDescriptor &device);
    // All or nothing, in one transaction; an empty list runs no statement. Fails when no
    // device of a non-empty list is stored.
    bool remove(const std::vector<QUuid> &uids);
    bool clear();

private:
    QString sql(const QString &statement) const;
    bool rebuildAsVersion4();

    QString m_tableName;
};
