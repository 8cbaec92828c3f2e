// Keeps the BACnet/IP server settings with its object map and structured views as
// one whole in the "storage" database. Owned and used by the BACnet controller, in
// the thread that built it.
#pragma once

#include "model/bacnetmapping.h"
#include "storage/sqlstoragebase.h"

class BacnetStorage : public SqlStorageBase
{
public:
    explicit BacnetStorage(DbManager *manager);

    // The stored mapping, or the default one where nothing is stored. Views come
    // back with their uid and instance number only, entries without state texts.
    // `ok`, when given, tells whether every part was read.
    Model::BacnetMapping load(bool *ok = nullptr);
    // Replaces the stored mapping as a whole. A mapping that cannot be stored
    // whole (an entry without a source, an unknown object type) is refused before
    // anything is written; on any failure the previous mapping stays. True when
    // the new mapping was committed.
    bool save(const Model::BacnetMapping &mapping);

private:
    bool createOrUpgrade();
};
