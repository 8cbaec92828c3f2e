// Keeps the server's radio settings: the power table and one row per MRF, LoRa and RS485
// gateway, in four tables of the "storage" database. Owned and called by the settings
// controller under its lock.
#pragma once

#include "model/settings.h"
#include "storage/sqlstoragebase.h"

class SettingsStorage : public SqlStorageBase
{
public:
    explicit SettingsStorage(DbManager *manager);

    bool createOrUpgrade();

    // The stored settings; a part that could not be read stays at its default, and `ok`
    // (when given) is then false.
    Model::Settings load(bool *ok = nullptr);
    // Replaces the stored settings as a whole; on failure the previous ones stay. True
    // when the new settings were committed.
    bool save(const Model::Settings &settings);

private:
    bool splitSingleRow();
    bool rebuildLoraTable();
};
