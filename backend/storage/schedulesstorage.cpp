#include "storage/schedulesstorage.h"

#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;
using Model::ScheduleDay;
using Model::ScheduleDayPoint;

namespace {

constexpr int storageVersion = 1;

QVariantMap bindings(const ScheduleDay &day)
{
    // Points are written in time order, as every reader of the day expects them.
    std::vector<ScheduleDayPoint> ordered = day.points;
    std::stable_sort(ordered.begin(), ordered.end(), ScheduleDayPoint::earlier);
    QVariantList points;
    points.reserve(qsizetype(ordered.size()));
    for (const ScheduleDayPoint &point : ordered)
        points.append(ScheduleDayPoint::toVariant(point));

    QVariantList days;
    days.reserve(day.daysOfWeek.size());
    for (int dayOfWeek : day.daysOfWeek)
        days.append(dayOfWeek);

    QVariantList zones;
    zones.reserve(day.zones.size());
    for (const QUuid &zone : day.zones)
        zones.append(zone.toString(QUuid::WithBraces));

    return {{u":uid"_s, day.uid.toRfc4122()},
            {u":name"_s, day.name.isNull() ? u""_s : day.name},
            {u":points"_s, variantToJson(points)},
            {u":days"_s, variantToJson(days)},
            {u":zones"_s, variantToJson(zones)}};
}

} // namespace

SchedulesStorage::SchedulesStorage(DbManager *manager)
    : SqlStorageBase(manager, u"Schedules"_s, storageVersion)
{
    createOrUpgrade();
}

bool SchedulesStorage::createOrUpgrade()
{
    return upgradeTables([this] {
        return m_client.exec(u"CREATE TABLE IF NOT EXISTS Schedules ("
                             "  uid    BLOB PRIMARY KEY UNIQUE NOT NULL,"
                             "  name   TEXT NOT NULL,"
                             "  points TEXT NOT NULL,"
                             "  days   TEXT NOT NULL,"
                             "  zones  TEXT NOT NULL)"_s);
    });
}

std::vector<ScheduleDay> SchedulesStorage::load(bool *ok)
{
    std::vector<ScheduleDay> days;
    const bool read = m_client.exec(
            u"SELECT uid, name, points, days, zones FROM Schedules"_s, [&days](QSqlQuery &query) {
                while (query.next()) {
                    ScheduleDay day;
                    const QByteArray uid = query.value(0).toByteArray();
                    if (uid.size() == 16)
                        day.uid = QUuid::fromRfc4122(uid);
                    day.name = query.value(1).toString();
                    const QVariantList points
                            = jsonToVariant(query.value(2).toByteArray()).toList();
                    day.points.reserve(size_t(points.size()));
                    for (const QVariant &point : points)
                        day.points.push_back(ScheduleDayPoint::fromVariant(point));
                    day.sortPoints();
                    for (const QVariant &dayOfWeek :
                         jsonToVariant(query.value(3).toByteArray()).toList())
                        day.daysOfWeek.insert(dayOfWeek.toInt());
                    for (const QVariant &zone :
                         jsonToVariant(query.value(4).toByteArray()).toList())
                        day.zones.insert(QUuid::fromString(zone.toString()));
                    days.push_back(std::move(day));
                }
            });
    if (!read)
        days.clear();
    if (ok)
        *ok = read;
    return days;
}

bool SchedulesStorage::add(const ScheduleDay &day)
{
    if (refusesWrites())
        return false;
    return m_client.exec(u"INSERT INTO Schedules (uid, name, points, days, zones)"
                         "  VALUES (:uid, :name, :points, :days, :zones)"_s,
                         bindings(day));
}

bool SchedulesStorage::change(const ScheduleDay &day)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(u"UPDATE Schedules SET name = :name, points = :points, days = :days,"
                             "  zones = :zones WHERE uid == :uid"_s,
                             bindings(day));
}

bool SchedulesStorage::remove(const QUuid &uid)
{
    if (refusesWrites())
        return false;
    return execAffectingRows(u"DELETE FROM Schedules WHERE uid == :uid"_s,
                             {{u":uid"_s, uid.toRfc4122()}});
}

bool SchedulesStorage::clear()
{
    if (refusesWrites())
        return false;
    return m_client.exec(u"DELETE FROM Schedules"_s);
}
