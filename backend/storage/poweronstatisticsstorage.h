// Running hours of the counted devices (lamps, lamp groups, contactor blocks), one row per
// device, in the "poweron_statistics" database of the power-on statistics controller.
// Built in the thread that builds the controllers; callable from any thread after that.
#pragma once

#include "storage/sqlstoragebase.h"

#include "model/devicestate.h"

#include <QUuid>

#include <vector>

class PowerOnStatisticsStorage : public SqlStorageBase
{
public:
    explicit PowerOnStatisticsStorage(DbManager *manager);

    bool createOrUpgrade();

    // Empty when the table is empty or could not be read; *ok tells the two apart.
    std::vector<Model::DevicePowerOnInfo> load(bool *ok = nullptr);
    // Inserts the device's row or overwrites the one stored.
    bool save(const Model::DevicePowerOnInfo &info);
    bool remove(const QUuid &uid);
    bool clear();
};
