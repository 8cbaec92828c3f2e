// JSON:API entity "radio_status": whether one radio gateway's port is open and the
// latencies of its request queues. Stateless free functions, usable on any thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/radiostatus.h"

#include <QVariant>

namespace JsonAPI::RadioStatus {

// The id is the radio type word followed by the index ("lora2").
QVariant toVariant(const Model::RadioStatus &status);
// Never fails; the id is not looked at.
Model::RadioStatus fromVariant(const Entity &entity);

} // namespace JsonAPI::RadioStatus
