// The one place where the record types of the backend libraries become Qt metatypes by
// name, for queued signals and QVariant code that looks them up by name. Programs and
// tests call registerBackendTypes() at start; nothing relies on a static initialiser,
// which a static library drops when no other symbol of its file is used. Safe to call
// from any thread and more than once.
#pragma once

namespace Model {

// Every record and record list of the model library: devices, plans, schedules and
// settings, blueprints and actions, history and access records.
void registerBackendTypes();

} // namespace Model
