/*
 * Writes and reads the two state attributes shared by server mappings, with the presence of
 * "listening" standing for the reported flag.
 */
#include "conversion/jsonapiserverstate.h"

using namespace Qt::StringLiterals;

namespace JsonAPI::ServerState {

void write(Entity &entity, const Model::MappingServerState &state)
{
    if (!state.reported)
        return;
    entity.setAttribute(u"listening"_s, state.listening);
    entity.setAttribute(u"listen_error"_s, state.error);
}

Model::MappingServerState read(const Entity &entity)
{
    Model::MappingServerState state;
    // Presence counts, not the value: "listening" set to false is still a reported state, while
    // "listen_error" on its own is ignored.
    const auto listening = entity.attributes.constFind(u"listening"_s);
    if (listening == entity.attributes.cend())
        return state;
    state.reported = true;
    state.listening = listening->toBool();
    state.error = entity.attributes.value(u"listen_error"_s).toString();
    return state;
}

Model::AttributeRules rules()
{
    using Rule = Model::AttributeRule;
    // Optional because write leaves both out for an unreported state.
    return {Rule::boolean(u"listening"_s).optional().asServedOnly(),
            Rule::text(u"listen_error"_s).optional().asServedOnly()};
}

} // namespace JsonAPI::ServerState
