// "schedule_day" entity: a named daily programme with its days of the week, its time
// points and, as a relationship, the zones it applies to. Pure functions, usable on
// any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/scheduleday.h"

#include <QStringList>

namespace JsonAPI::ScheduleDay {

// Points in time order, times as "HH:mm:ss" (empty when invalid); no relationship
// without zones.
QVariant toVariant(const Model::ScheduleDay &day);
// Points are sorted by time, times kept to the second; a time that does not parse
// stays invalid, so whoever applies the day can refuse it.
Model::ScheduleDay fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();
// The values of the entity a schedule cannot run, by their path in it, in the entity's
// order: "points/2/time" for a point whose time is none of the forms
// `Model::ScheduleDayPoint::timeFromText` reads or whose time (as read, to the millisecond)
// an earlier point of the entity already has. Empty when all can run.
QStringList unrunnableValues(const Entity &entity);

} // namespace JsonAPI::ScheduleDay
