#include "poweronstatisticsstorage.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

PowerOnStatisticsStorage::PowerOnStatisticsStorage(DbManager *manager)
    : SqlStorageBase(manager, u"PowerOnStatistics"_s, 1)
{
    createOrUpgrade();
}

bool PowerOnStatisticsStorage::createOrUpgrade()
{
    return upgradeTables([this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS PowerOnStatistics (             "
                             "uid         BLOB PRIMARY KEY UNIQUE NOT NULL,            "
                             "hours       REAL NOT NULL,                               "
                             "last_update INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP )"_s);
    });
}

std::vector<Model::DevicePowerOnInfo> PowerOnStatisticsStorage::load(bool *ok)
{
    std::vector<Model::DevicePowerOnInfo> records;
    const bool read = m_client.exec(
            u"SELECT uid, hours, last_update  FROM PowerOnStatistics      "_s,
            [&records](QSqlQuery &query) {
                while (query.next()) {
                    Model::DevicePowerOnInfo info(QUuid::fromRfc4122(query.value(0).toByteArray()));
                    info.powerOnHours = query.value(1).toDouble();
                    // The epoch stands for "never counted" (the column admits no NULL).
                    const qint64 lastUpdate = query.value(2).toLongLong();
                    if (lastUpdate != 0)
                        info.lastUpdate = QDateTime::fromMSecsSinceEpoch(lastUpdate, Qt::UTC);
                    records.push_back(info);
                }
            });
    if (!read)
        records.clear();
    if (ok)
        *ok = read;
    return records;
}

bool PowerOnStatisticsStorage::save(const Model::DevicePowerOnInfo &info)
{
    if (refusesWrites())
        return false;
    // A record never counted has no time yet; it is stored as the epoch and read back as
    // no time.
    const qint64 lastUpdate = info.lastUpdate.isValid() ? info.lastUpdate.toMSecsSinceEpoch() : 0;
    return m_client.exec(u"INSERT OR REPLACE INTO PowerOnStatistics (uid, hours, last_update)  "
                         "VALUES (:uid, :hours, :last_update)                                 "_s,
                         {{u":uid"_s, info.uid.toRfc4122()},
                          {u":hours"_s, info.powerOnHours},
                          {u":last_update"_s, lastUpdate}});
}

bool PowerOnStatisticsStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(u"DELETE FROM PowerOnStatistics WHERE uid == :uid           "_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

bool PowerOnStatisticsStorage::clear()
{
    if (refusesWrites())
        return false;
    return m_client.exec(u"DELETE FROM PowerOnStatistics"_s);
}
