/*
 * Sets up the "storage" database in the backend folder, using write-ahead logging.
 */
#include "storagedatabase.h"

using namespace Qt::StringLiterals;

StorageDatabase::StorageDatabase(const QString &backendFolder)
    : m_manager(QDir(backendFolder), u"storage"_s, DbManager::Wal)
{ }
