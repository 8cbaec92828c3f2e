#include "model/scheduleday.h"

#include "model/settings.h"

#include <algorithm>

namespace Model {

bool ScheduleDayPoint::earlier(const ScheduleDayPoint &a, const ScheduleDayPoint &b)
{
    // An invalid time counts as earlier than midnight.
    const int first = a.time.isValid() ? a.time.msecsSinceStartOfDay() : -1;
    const int second = b.time.isValid() ? b.time.msecsSinceStartOfDay() : -1;
    return first < second;
}

bool ScheduleDayPoint::operator==(const ScheduleDayPoint &other) const
{
    return time == other.time && sameInstances(actions, other.actions);
}

void ScheduleDay::sortPoints()
{
    std::stable_sort(points.begin(), points.end(), ScheduleDayPoint::earlier);
}

void registerScheduleMetaTypes()
{
    qRegisterMetaType<ScheduleDayPoint>();
    qRegisterMetaType<ScheduleDay>();
    qRegisterMetaType<std::vector<ScheduleDayPoint>>();
    qRegisterMetaType<std::vector<ScheduleDay>>();
    qRegisterMetaType<Settings>();
}

} // namespace Model
