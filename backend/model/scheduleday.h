// Schedules: the times of day at which blueprint instances start, on which days of
// the week and for which zones, and the legacy week of seven days. Plain values,
// usable on any thread.
#pragma once

#include "model/actionblueprintinstance.h"

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <vector>

namespace Model {

struct ScheduleDayPoint
{
    // Time order of points: an invalid time comes before every valid one.
    static bool earlier(const ScheduleDayPoint &a, const ScheduleDayPoint &b);

    // The time of day of a point's text in the forms the server's time node reads and the
    // client stores: "HH:mm", "HH:mm:ss" and "HH:mm:ss.zzz"; invalid for anything else ("8:00",
    // "24:00", ""). Defined in tarvik_conversion.
    static QTime timeFromText(const QString &text);
    // Point map, also the stored form of a point; defined in tarvik_conversion.
    static ScheduleDayPoint fromVariant(const QVariant &variant);
    static QVariant toVariant(const ScheduleDayPoint &point);

    // Every field, the blueprint instances value by value.
    bool operator==(const ScheduleDayPoint &other) const;

    // To the millisecond. Invalid when read without a usable time; sorts before every valid
    // time.
    QTime time;
    std::vector<ActionBlueprintInstance> actions;
};

struct ScheduleDay
{
    // Consumers search the points by time, so every reader sorts them; the order of
    // points with equal times is kept.
    void sortPoints();

    // Day map (clipboard and QML form); defined in tarvik_conversion.
    static ScheduleDay fromVariant(const QVariant &variant);
    static QVariant toVariant(const ScheduleDay &day);

    // Every field; points in their order.
    bool operator==(const ScheduleDay &other) const = default;

    QUuid uid;
    QString name;
    std::vector<ScheduleDayPoint> points; // ascending time
    QSet<int> daysOfWeek; // 0 = Monday ... 6 = Sunday; other numbers never match a day
    QSet<QUuid> zones;
};

// Seven schedule days under one name; only the legacy project document has weeks.
struct ScheduleWeek
{
    bool operator==(const ScheduleWeek &other) const = default;

    QUuid uid;
    QHash<int, QUuid> days; // day index 0 to 6 -> uid of the schedule day used that day
    QString name;
    QSet<QUuid> zones;
};

// Registers the schedule and settings records and their lists as Qt metatypes by
// name. Safe to call from any thread and more than once.
void registerScheduleMetaTypes();

} // namespace Model

Q_DECLARE_METATYPE(Model::ScheduleDayPoint)
Q_DECLARE_METATYPE(Model::ScheduleDay)
Q_DECLARE_METATYPE(std::vector<Model::ScheduleDayPoint>)
Q_DECLARE_METATYPE(std::vector<Model::ScheduleDay>)
