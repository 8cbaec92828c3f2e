// Day and point maps of schedules: the client's schedule clipboard and week views use
// the day map; the configuration store keeps each point in the point map, so its keys
// and value forms are a storage format too.
#include "model/scheduleday.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace Model {

ScheduleDayPoint ScheduleDayPoint::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    ScheduleDayPoint point;
    point.actions = ActionBlueprintInstance::listFromVariant(map.value(QStringLiteral("actions")));
    // Kept to the millisecond: the schedule compares points in milliseconds, so a time cut
    // to the second would run a point at another moment and could swap two points' order.
    point.time = timeFromText(map.value(QStringLiteral("time")).toString());
    return point;
}

QTime ScheduleDayPoint::timeFromText(const QString &text)
{
    // Not ISO 8601 as a whole: it also reads "12" as noon, "24:00" as the midnight that
    // begins the day and "12:30.5" as half a minute past, none of which a client means.
    for (const QLatin1String format :
         {QLatin1String("HH:mm:ss.zzz"), QLatin1String("HH:mm:ss"), QLatin1String("HH:mm")}) {
        const QTime time = QTime::fromString(text, format);
        if (time.isValid())
            return time;
    }
    return QTime();
}

QVariant ScheduleDayPoint::toVariant(const ScheduleDayPoint &point)
{
    return QVariantMap{
            {QStringLiteral("time"), point.time.toString(point.time.msec() != 0
                                                                  ? Qt::ISODateWithMs
                                                                  : Qt::ISODate)},
            {QStringLiteral("actions"), ActionBlueprintInstance::listToVariant(point.actions)}};
}

ScheduleDay ScheduleDay::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    ScheduleDay day;
    day.uid = QUuid::fromString(map.value(QStringLiteral("uid")).toString());
    day.name = map.value(QStringLiteral("name")).toString();
    for (const auto &item : map.value(QStringLiteral("daysOfWeek")).toList())
        day.daysOfWeek.insert(item.toInt());
    for (const auto &item : map.value(QStringLiteral("zones")).toList())
        day.zones.insert(QUuid::fromString(item.toString()));
    const QVariantList points = map.value(QStringLiteral("points")).toList();
    day.points.reserve(points.size());
    for (const auto &item : points)
        day.points.push_back(ScheduleDayPoint::fromVariant(item));
    day.sortPoints();
    return day;
}

QVariant ScheduleDay::toVariant(const ScheduleDay &day)
{
    // A day assembled in code may hold its points out of order; what is written is
    // always in time order, as every reader of the map expects.
    std::vector<const ScheduleDayPoint *> ordered;
    ordered.reserve(day.points.size());
    for (const auto &point : day.points)
        ordered.push_back(&point);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ScheduleDayPoint *a, const ScheduleDayPoint *b) {
                         return ScheduleDayPoint::earlier(*a, *b);
                     });
    QVariantList points;
    points.reserve(qsizetype(ordered.size()));
    for (const auto *point : ordered)
        points.append(ScheduleDayPoint::toVariant(*point));

    QVariantList days;
    days.reserve(day.daysOfWeek.size());
    for (int dayOfWeek : day.daysOfWeek)
        days.append(dayOfWeek);
    QVariantList zones;
    zones.reserve(day.zones.size());
    for (const auto &zone : day.zones)
        zones.append(zone.toString(QUuid::WithBraces));

    return QVariantMap{{QStringLiteral("uid"), day.uid.toString(QUuid::WithBraces)},
                       {QStringLiteral("name"), day.name},
                       {QStringLiteral("points"), points},
                       {QStringLiteral("daysOfWeek"), days},
                       {QStringLiteral("zones"), zones}};
}

} // namespace Model
