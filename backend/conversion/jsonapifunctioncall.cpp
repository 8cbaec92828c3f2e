/*
 * Converts a function call record to its entity and back, and states the rules for a change of it.
 * All three name the same two attributes, so a renamed key has to change in each of them.
 */
#include "conversion/jsonapifunctioncall.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace JsonAPI {

QVariant DeviceFunctionCall::toVariant(const Model::DeviceFunctionCall &call)
{
    Entity entity(u"device_function_call"_s, uidText(call.uid));
    entity.setAttribute(u"function"_s, call.function);
    entity.setAttribute(u"parameters"_s, call.parameters);
    return entity.toVariant();
}

Model::DeviceFunctionCall DeviceFunctionCall::fromVariant(const Entity &entity)
{
    // An id that is no uid does not stop the reading; it gives the null uid, which the caller has
    // to check for.
    return Model::DeviceFunctionCall(QUuid::fromString(entity.id),
                                     entity.attribute<QString>(u"function"_s),
                                     entity.attribute<QVariantMap>(u"parameters"_s));
}

Model::AttributeRules DeviceFunctionCall::changeRules()
{
    using Rule = Model::AttributeRule;
    // The device's function takes its parameters as its type declares them.
    return {Rule::text(u"function"_s), Rule::object(u"parameters"_s).optional()};
}

} // namespace JsonAPI
