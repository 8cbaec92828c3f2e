// The "shop_parts" (the sheets of the plan), "indicators" (labels on a sheet) and
// "schedule_days" (day schedules that run blueprints in chosen zones) resources, all on the
// record pattern of recordresource.h. Sheets and indicators are guarded by their own uids
// in the zone whitelist; a day schedule by the zones it acts in. Handlers run on the
// endpoints' request pool.
#pragma once

#include "api/resources/recordresource.h"
#include "model/indicator.h"
#include "model/scheduleday.h"
#include "model/shoppart.h"

namespace PlanResources {

RecordResource::RecordKind<Model::ShopPart> shopParts(const JsonAPIDispatcher &dispatcher);
RecordResource::RecordKind<Model::Indicator> indicators(const JsonAPIDispatcher &dispatcher);
RecordResource::RecordKind<Model::ScheduleDay> scheduleDays(const JsonAPIDispatcher &dispatcher);

// Every zone a day schedule acts in: its own and those of its points' blueprints.
QList<QUuid> scheduleZones(const Model::ScheduleDay &day);

} // namespace PlanResources
