// JSON:API entity "device_function_call": a request to run one function of an end
// device or gateway. Stateless free functions, usable on any thread.
#pragma once

#include "model/devicestate.h"
#include "model/jsonapientity.h"

#include <QVariant>

namespace JsonAPI::DeviceFunctionCall {

QVariant toVariant(const Model::DeviceFunctionCall &call);
// Never fails: missing or mistyped keys read as zero values.
Model::DeviceFunctionCall fromVariant(const Entity &entity);

} // namespace JsonAPI::DeviceFunctionCall
