// JSON:API entity "modbus_mapping": the Modbus TCP server's settings and register map.
// Stateless free functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/modbusmapping.h"

#include <QVariant>

namespace JsonAPI::ModbusMapping {

// Writes the server's state only when it was reported.
QVariant toVariant(const Model::ModbusMapping &mapping);
// Never fails. Items come back grouped: zones, then properties, then buttons. Ports,
// unit ids and addresses outside their range are kept as given (not wrapped), so that
// the one who applies the mapping refuses them; nothing is checked here. The server's state
// ("listening", "listen_error") is read only where the entity carries it.
Model::ModbusMapping fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::ModbusMapping
