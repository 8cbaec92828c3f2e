// Registers the records of plans and panels and their containers as Qt metatypes by
// name, for queued signals and QVariant code that looks them up by name. Safe to call
// from any thread and more than once.
#pragma once

namespace Model {

void registerPlanMetaTypes();

} // namespace Model
