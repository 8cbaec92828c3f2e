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

    // False after a failed upgrade: the tables are not in the layout this build writes, so
    // every write method refuses (and says so) until a later start upgrades them.
    bool isWritable() const { return m_writable; }

protected:
    using UpgradeStep = std::function<bool()>;
    // The upgrade every storage class runs at construction, in one transaction: at stored
    // version 0 `create` makes the version-1 tables; then steps[k - 1], which turns layout k
    // into k + 1, runs for every k from the stored version up to the target; then the target
    // version is written. A stored version at or above the target changes nothing. A failed
    // statement, or a step returning false, rolls everything back and leaves the storage
    // refusing writes. True when committed.
    bool upgradeTables(const UpgradeStep &create, const std::vector<UpgradeStep> &steps = {});
    // For the first line of every write method: true (and a logged warning) when the storage
    // refuses writes.
    bool refusesWrites() const;
    // A change or removal of stored items: false when the statement failed or matched no
    // row, so that the caller can answer "not found" rather than "done". A statement that
    // matched nothing does not fail an enclosing group by itself.
    bool execAffectingRows(const QString &sql, const QVariantMap &bindings);

    DbManager *m_manager = nullptr;
    DbManager::Client m_client;
    QString m_name;
    int m_targetVersion = 0;
    bool m_writable = true;
};

// A row's lists and maps as compact JSON, bound as bytes into TEXT columns.
QByteArray variantToJson(const QVariant &value);
// Reads TEXT and BLOB column bytes alike; empty or malformed bytes give a null QVariant.
QVariant jsonToVariant(const QByteArray &bytes);
