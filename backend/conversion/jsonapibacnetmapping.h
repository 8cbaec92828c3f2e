// "bacnet_mapping" entity: the settings of the BACnet/IP server and its mapped
// objects; structured views do not travel. Pure functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/bacnetmapping.h"
#include "model/jsonapientity.h"

namespace JsonAPI::BacnetMapping {

// Id "1". An entry's optional members only when they differ from their defaults; what the
// device made of the map ("listening", "listen_error") only where the server told it.
QVariant toVariant(const Model::BacnetMapping &mapping);
// Replaces every setting of the default mapping, numbers as the standard conversion gives
// them (a change's are checked by its rules first). A text the device cannot serve
// (Model::BacnetMapping::unservedTexts) and an address it cannot use are held as sent and
// their keys listed in unfitValues.
Model::BacnetMapping fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::BacnetMapping
