// The attributes in which the Modbus and BACnet map entities tell what the server made of
// the map: "listening" and "listen_error", written only when the server reported. Pure
// functions, any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/mappingserverstate.h"

namespace JsonAPI::ServerState {

void write(Entity &entity, const Model::MappingServerState &state);
// Not reported when the entity has no "listening".
Model::MappingServerState read(const Entity &entity);
// The two as a map's rules have them: the server's own, which a change does not set.
Model::AttributeRules rules();

} // namespace JsonAPI::ServerState
