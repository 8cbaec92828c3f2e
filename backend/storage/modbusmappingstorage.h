// Keeps the Modbus TCP server settings and its register map as one whole in the
// "storage" database. Owned and used by the Modbus controller, in the thread that
// built it.
#pragma once

#include "model/modbusmapping.h"
#include "storage/sqlstoragebase.h"

class ModbusMappingStorage : public SqlStorageBase
{
public:
    explicit ModbusMappingStorage(DbManager *manager);

    // The stored mapping, its items in the order in which they were saved, or the
    // default mapping where nothing is stored. The default mapping, and *ok false, when
    // any part of it could not be read.
    Model::ModbusMapping load(bool *ok = nullptr);
    // Replaces the stored mapping as a whole. A mapping that cannot be stored
    // whole (a property item without a property name, an item whose target does
    // not match its kind) is refused before anything is written; on any failure
    // the previous mapping stays. True when the new mapping was committed.
    bool save(const Model::ModbusMapping &mapping);

private:
    bool createOrUpgrade();
};
