/*
 * Tracks the schema version of a group of tables and blocks writes when their upgrade fails. The
 * constructor prepares the version table; a derived class then calls upgradeTables, whose result
 * sets the flag that refusesWrites reads. The JSON helpers at the end convert lists and maps for
 * storage in a column.
 */
#include "sqlstoragebase.h"

#include "storage/schemaupgrade.h"
#include "storage/storagelogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

SqlStorageBase::SqlStorageBase(DbManager *manager, const QString &name, int targetVersion)
    : m_manager(manager)
    , m_client(manager ? manager->open() : DbManager::Client())
    , m_name(name)
    , m_targetVersion(targetVersion)
{
    createVersionTable();
    // SQLite enforces foreign keys per connection, and cannot switch this inside a transaction, so
    // it is set before any upgrade begins.
    m_client.setForeignKeys(true);
}

bool SqlStorageBase::createVersionTable()
{
    return m_client.exec(u"CREATE TABLE IF NOT EXISTS `%1_version_table` ("
                         "  id      INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                         "  version INTEGER NOT NULL);"_s.arg(m_name));
}

namespace {

// Separates a failed read (nullopt) from a table without a version row (0); getVersion folds both
// into 0.
std::optional<int> readStoredVersion(DbManager::Client &client, const QString &name)
{
    int version = 0;
    const bool ok = client.exec(
            u"SELECT version              FROM `%1_version_table`  WHERE id == 0            "_s.arg(
                    name),
            [&version](QSqlQuery &query) {
                if (query.next())
                    version = query.value(0).toInt();
            });
    return ok ? std::optional<int>(version) : std::nullopt;
}

} // namespace

int SqlStorageBase::getVersion()
{
    return readStoredVersion(m_client, m_name).value_or(0);
}

bool SqlStorageBase::setVersion(int version)
{
    // The fixed id 0 makes each write replace the single version row.
    return m_client.exec(
            u"INSERT OR REPLACE INTO `%1_version_table` (id, version) VALUES (0, :version)"_s.arg(
                    m_name),
            {{u":version"_s, version}});
}

bool SqlStorageBase::upgradeTables(const UpgradeStep &create, const std::vector<UpgradeStep> &steps)
{
    SchemaLadder ladder;
    ladder.what = m_name;
    ladder.target = m_targetVersion;
    // Passes nullopt through, so an unreadable version is not mistaken for version 0, at which the
    // tables would be created.
    ladder.readVersion = [this] {
        return readStoredVersion(m_client, m_name);
    };
    ladder.writeVersion = [this](int version) {
        return setVersion(version);
    };
    ladder.create = create;
    ladder.steps = steps;
    m_writable = upgradeSchema(m_client, ladder).ok;
    return m_writable;
}

bool SqlStorageBase::refusesWrites() const
{
    if (m_writable)
        return false;
    qCWarning(lcTarvikStorage).noquote()
            << u"%1 refuses the write: its tables could not be upgraded"_s.arg(m_name);
    return true;
}

bool SqlStorageBase::execAffectingRows(const QString &sql, const QVariantMap &bindings)
{
    int affected = 0;
    const bool ok = m_client.exec(
            sql, bindings, [&affected](QSqlQuery &query) { affected = query.numRowsAffected(); });
    return ok && affected > 0;
}

// Scalars give empty bytes, while an empty list gives "[]", so jsonToVariant can tell no value
// from an empty list. Types are not fully kept: a string list returns as a variant list and a hash
// as a map.
QByteArray variantToJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return QJsonDocument(QJsonArray::fromVariantList(value.toList()))
                .toJson(QJsonDocument::Compact);
    case QMetaType::QVariantMap:
        return QJsonDocument(QJsonObject::fromVariantMap(value.toMap()))
                .toJson(QJsonDocument::Compact);
    case QMetaType::QVariantHash:
        return QJsonDocument(QJsonObject::fromVariantHash(value.toHash()))
                .toJson(QJsonDocument::Compact);
    default:
        return {};
    }
}

QVariant jsonToVariant(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    if (document.isArray())
        return document.array().toVariantList();
    if (document.isObject())
        return document.object().toVariantMap();
    return {};
}
