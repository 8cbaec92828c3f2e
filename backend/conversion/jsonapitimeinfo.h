// "time_info" entity: the clock, time zone, network synchronisation and offered time
// zones of the server's host. Pure functions, usable on any thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/timeinfo.h"

namespace JsonAPI::TimeInfo {

// Id: the time in milliseconds since the epoch; "time" in ISO 8601 to the second.
QVariant toVariant(const Model::TimeInfo &info);
// The time comes from "time" alone; one that does not parse stays invalid, so the
// operation that sets the host's clock can refuse it.
Model::TimeInfo fromVariant(const Entity &entity);

} // namespace JsonAPI::TimeInfo
