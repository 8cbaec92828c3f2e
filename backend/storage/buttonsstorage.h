// Keeps the panel buttons, with the blueprint instances they start, in table Buttons of
// the "storage" database. Owned by the buttons controller and called under its lock;
// built in the thread that builds the controllers.
#pragma once

#include "model/button.h"
#include "storage/sqlstoragebase.h"

#include <QUuid>

#include <vector>

class ButtonsStorage : public SqlStorageBase
{
public:
    explicit ButtonsStorage(DbManager *manager);

    bool createOrUpgrade();

    // In the order SQLite returns the rows; empty when the table could not be read, which
    // `ok` (when given) tells apart from an empty table.
    std::vector<Model::Button> load(bool *ok = nullptr);
    // Each is one statement and reports whether it succeeded.
    bool add(const Model::Button &button);
    bool change(const Model::Button &button);
    bool remove(const QUuid &uid);
    bool clear();
};
