// "time_info" entity: the clock, time zone, network synchronisation and offered time
// zones of the server's host. Pure functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/timeinfo.h"

namespace JsonAPI::TimeInfo {

// Id: the time in milliseconds since the epoch; "time" in ISO 8601 to the second.
QVariant toVariant(const Model::TimeInfo &info);
// The time comes from "time" alone; one that does not parse stays invalid, so the
// operation that sets the host's clock can refuse it.
Model::TimeInfo fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::TimeInfo
