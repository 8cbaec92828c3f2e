// "log_entry" entity: one entry of the system journal. Pure functions, usable on any
// thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/logentry.h"

namespace JsonAPI::LogEntry {

// Id: the time in milliseconds since the epoch; "time" in ISO 8601 to the second.
QVariant toVariant(const Model::LogEntry &entry);
// An unknown or missing cause reads as system.
Model::LogEntry fromVariant(const Entity &entity);

} // namespace JsonAPI::LogEntry
