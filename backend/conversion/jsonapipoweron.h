// JSON:API entity "device_power_on_info": one device's switched-on hours and when they
// were last brought up to date. Stateless free functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/devicestate.h"
#include "model/jsonapientity.h"

#include <QVariant>

namespace JsonAPI::DevicePowerOnInfo {

QVariant toVariant(const Model::DevicePowerOnInfo &info);
// Never fails: missing or mistyped keys read as 0 hours and an invalid time.
Model::DevicePowerOnInfo fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::DevicePowerOnInfo
