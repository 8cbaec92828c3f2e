// The "storage" database of one server instance, which holds the configuration tables.
// Opens no connection itself: each storage class opens its own through dbManager().
#pragma once

#include "storage/dbmanager.h"

#include <QString>

class StorageDatabase
{
public:
    explicit StorageDatabase(const QString &backendFolder);

    DbManager *dbManager() { return &m_manager; }

private:
    DbManager m_manager;
};
