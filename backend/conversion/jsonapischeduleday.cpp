#include "conversion/jsonapischeduleday.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <QSet>
#include <QTime>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace JsonAPI::ScheduleDay {

namespace {

// The point object is the point map of the store with "blueprints" in place of
// "actions"; everything else about a point is read and written by the map conversion.
const QString entityActionsKey = u"blueprints"_s;
const QString mapActionsKey = u"actions"_s;

QVariantMap renamed(QVariantMap point, const QString &from, const QString &to)
{
    const QVariant actions = point.take(from);
    point.remove(to);
    if (actions.isValid())
        point.insert(to, actions);
    return point;
}

} // namespace

QVariant toVariant(const Model::ScheduleDay &day)
{
    Entity entity(u"schedule_day"_s, uidText(day.uid));
    entity.setAttribute(u"name"_s, day.name);

    QList<int> weekDays(day.daysOfWeek.cbegin(), day.daysOfWeek.cend());
    std::sort(weekDays.begin(), weekDays.end());
    QVariantList weekDayList;
    weekDayList.reserve(weekDays.size());
    for (int weekDay : weekDays)
        weekDayList.append(weekDay);
    entity.setAttribute(u"week_days"_s, weekDayList);

    QVariantList points;
    const QVariantList mapPoints
            = Model::ScheduleDay::toVariant(day).toMap().value(u"points"_s).toList();
    points.reserve(mapPoints.size());
    for (const QVariant &point : mapPoints)
        points.append(renamed(point.toMap(), mapActionsKey, entityActionsKey));
    entity.setAttribute(u"points"_s, points);

    QList<QUuid> zones(day.zones.cbegin(), day.zones.cend());
    std::sort(zones.begin(), zones.end());
    for (const QUuid &zone : zones)
        entity.setToManyRelationship(u"zone"_s, uidText(zone));
    return entity.toVariant();
}

Model::ScheduleDay fromVariant(const Entity &entity)
{
    QVariantList points;
    for (const QVariant &point : listFromVariant(entity.attributes.value(u"points"_s)))
        points.append(renamed(point.toMap(), entityActionsKey, mapActionsKey));

    QVariantList zones;
    for (const ResourceIdentifier &member : entity.relationship(u"zones"_s))
        zones.append(member.id);

    return Model::ScheduleDay::fromVariant(
            QVariantMap{{u"uid"_s, entity.id},
                        {u"name"_s, entity.attributes.value(u"name"_s).toString()},
                        {u"daysOfWeek"_s, listFromVariant(entity.attributes.value(u"week_days"_s))},
                        {u"points"_s, points},
                        {u"zones"_s, zones}});
}

Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    return {Rule::text(u"name"_s),
            // Monday 0 to Sunday 6.
            Rule::list(u"week_days"_s, Rule::numbered({}, 0, 6)),
            Rule::list(u"points"_s,
                       Rule::object({}, {Rule::time(u"time"_s),
                                         // A point runs on the day's zones.
                                         Rule::list(entityActionsKey,
                                                    Rule::object({}, blueprintInstanceRules(
                                                                             u"blueprint"_s, false)))})),
            // Written only for a day with zones.
            Rule::list(relationshipsPrefix() + u"zones"_s,
                       Rule::object({}, {Rule::any(u"type"_s).optional().asServedOnly(),
                                         Rule::uid(u"id"_s, u"zones"_s)}))
                    .optional()};
}

QStringList unrunnableValues(const Entity &entity)
{
    QStringList paths;
    const QVariantList points = listFromVariant(entity.attributes.value(u"points"_s));
    // A point ends the instances of the day's point before it: of two at one time, only one
    // would be running once the other started. "08:00" and "08:00:00" are the same time.
    QSet<QTime> times;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QString text = points[i].toMap().value(u"time"_s).toString();
        const QTime time = Model::ScheduleDayPoint::timeFromText(text);
        if (!time.isValid() || times.contains(time))
            paths.append(u"points/%1/time"_s.arg(i));
        else
            times.insert(time);
    }
    return paths;
}

} // namespace JsonAPI::ScheduleDay
