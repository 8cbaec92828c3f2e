// Keeps the plan parts in table ShopParts of the "storage" database. Owned by the shop
// parts controller and called under its lock; built in the thread that builds the
// controllers.
#pragma once

#include "model/shoppart.h"
#include "storage/sqlstoragebase.h"

#include <QUuid>

#include <vector>

class ShopPartsStorage : public SqlStorageBase
{
public:
    explicit ShopPartsStorage(DbManager *manager);

    bool createOrUpgrade();

    // In the order SQLite returns the rows; empty when the table could not be read, which
    // `ok` (when given) tells apart from an empty table.
    std::vector<Model::ShopPart> load(bool *ok = nullptr);
    // Each is one statement and reports whether it succeeded. Adding a stored uid fails
    // and keeps the stored row; changing or removing an absent uid succeeds unchanged.
    bool add(const Model::ShopPart &part);
    bool change(const Model::ShopPart &part);
    bool remove(const QUuid &uid);
    bool clear();
};
