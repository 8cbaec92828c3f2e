// Keeps the panel indicators in table Indicators of the "storage" database. Owned by the
// indicators controller and called under its lock; built in the thread that builds the
// controllers.
#pragma once

#include "model/indicator.h"
#include "storage/sqlstoragebase.h"

#include <QUuid>

#include <vector>

class IndicatorsStorage : public SqlStorageBase
{
public:
    explicit IndicatorsStorage(DbManager *manager);

    bool createOrUpgrade();

    // In the order SQLite returns the rows; empty when the table could not be read, which
    // `ok` (when given) tells apart from an empty table.
    std::vector<Model::Indicator> load(bool *ok = nullptr);
    // Each is one statement and reports whether it succeeded.
    bool add(const Model::Indicator &indicator);
    bool change(const Model::Indicator &indicator);
    bool remove(const QUuid &uid);
    bool clear();
};
