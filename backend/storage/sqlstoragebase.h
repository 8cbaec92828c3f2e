// Base of the storage classes: each keeps its own connection and the schema version of
// its group of tables in a version table of its own. Built in the thread that builds the
// controllers; its client may then be called from any thread.
#pragma once

#include "storage/dbmanager.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class SqlStorageBase
{
public:
    SqlStorageBase(DbManager *manager, const QString &name, int targetVersion);

    DbManager *manager() const { return m_manager; }
    // The storage's connection; group several writes in a DbManager::Transaction on it.
    DbManager::Client &client() { return m_client; }
    QString name() const { return m_name; }
    int targetVersion() const { return m_targetVersion; }

    bool createVersionTable();
    // The stored schema version of this storage's tables; 0 when never written or unreadable.
    int getVersion();
    bool setVersion(int version);

protected:
    using UpgradeStep = std::function<bool()>;
    // The upgrade every storage class runs at construction, in one transaction: at stored
    // version 0 `create` makes the version-1 tables; then steps[k - 1], which turns layout k
    // into k + 1, runs for every k from the stored version up to the target; then the target
    // version is written. A stored version at or above the target changes nothing. A failed
    // statement, or a step returning false, rolls everything back. True when committed.
    bool upgradeTables(const UpgradeStep &create, const std::vector<UpgradeStep> &steps = {});

    DbManager *m_manager = nullptr;
    DbManager::Client m_client;
    QString m_name;
    int m_targetVersion = 0;
};

// A row's lists and maps as compact JSON, bound as bytes into TEXT columns.
QByteArray variantToJson(const QVariant &value);
// Reads TEXT and BLOB column bytes alike; empty or malformed bytes give a null QVariant.
QVariant jsonToVariant(const QByteArray &bytes);
