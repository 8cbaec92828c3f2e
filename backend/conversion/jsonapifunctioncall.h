// JSON:API entity "device_function_call": a request to run one function of an end
// device or gateway. Stateless free functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/devicestate.h"
#include "model/jsonapientity.h"

#include <QVariant>

namespace JsonAPI::DeviceFunctionCall {

QVariant toVariant(const Model::DeviceFunctionCall &call);
// Never fails: missing or mistyped keys read as zero values.
Model::DeviceFunctionCall fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::DeviceFunctionCall
