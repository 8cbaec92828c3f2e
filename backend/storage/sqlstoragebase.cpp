#include "sqlstoragebase.h"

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
    m_client.setForeignKeys(true);
}

bool SqlStorageBase::createVersionTable()
{
    return m_client.exec(u"CREATE TABLE IF NOT EXISTS `%1_version_table` ("
                         "  id      INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                         "  version INTEGER NOT NULL);"_s.arg(m_name));
}

int SqlStorageBase::getVersion()
{
    int version = 0;
    m_client.exec(
            u"SELECT version              FROM `%1_version_table`  WHERE id == 0            "_s.arg(
                    m_name),
            [&version](QSqlQuery &query) {
                if (query.next())
                    version = query.value(0).toInt();
            });
    return version;
}

bool SqlStorageBase::setVersion(int version)
{
    return m_client.exec(
            u"INSERT OR REPLACE INTO `%1_version_table` (id, version) VALUES (0, :version)"_s.arg(
                    m_name),
            {{u":version"_s, version}});
}

bool SqlStorageBase::upgradeTables(const UpgradeStep &create, const std::vector<UpgradeStep> &steps)
{
    DbManager::Transaction transaction(m_client);
    const int stored = getVersion();
    if (stored >= m_targetVersion)
        return transaction.finish();

    if (stored == 0 && create && !create()) {
        transaction.rollback();
        return false;
    }
    // A negative stored version matches no step of the ladder: the tables are left as
    // they are and only the version is brought up to date.
    for (int k = std::max(stored, 1); stored >= 0 && k < m_targetVersion; ++k) {
        const size_t index = size_t(k - 1);
        if (index < steps.size() && steps[index] && !steps[index]()) {
            transaction.rollback();
            return false;
        }
    }
    if (!setVersion(m_targetVersion)) {
        transaction.rollback();
        return false;
    }
    return transaction.finish();
}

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
