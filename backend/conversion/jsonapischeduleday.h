// "schedule_day" entity: a named daily programme with its days of the week, its time
// points and, as a relationship, the zones it applies to. Pure functions, usable on
// any thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/scheduleday.h"

namespace JsonAPI::ScheduleDay {

// Points in time order, times as "HH:mm:ss" (empty when invalid); no relationship
// without zones.
QVariant toVariant(const Model::ScheduleDay &day);
// Points are sorted by time, times kept to the second; a time that does not parse
// stays invalid, so whoever applies the day can refuse it.
Model::ScheduleDay fromVariant(const Entity &entity);

} // namespace JsonAPI::ScheduleDay
