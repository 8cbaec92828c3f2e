// "device_type" entity: one device or gateway type with its texts in one locale, its
// address form, parameters, state fields, functions and statistics. Pure functions,
// usable on any thread.
#pragma once

#include "model/devicetypeinfo.h"
#include "model/jsonapientity.h"

namespace JsonAPI::DeviceTypeInfo {

// Id: the driver URL; nested objects in the descriptor file's form.
QVariant toVariant(const Model::DeviceTypeInfo &type);
// Every type read counts as version 1; the sets lose repeated members.
Model::DeviceTypeInfo fromVariant(const Entity &entity);

} // namespace JsonAPI::DeviceTypeInfo
