// "bacnet_mapping" entity: the settings of the BACnet/IP server and its mapped
// objects; structured views do not travel. Pure functions, usable on any thread.
#pragma once

#include "model/bacnetmapping.h"
#include "model/jsonapientity.h"

namespace JsonAPI::BacnetMapping {

// Id "1". An entry's optional members only when they differ from their defaults; what the
// device made of the map ("listening", "listen_error") only where the server told it.
QVariant toVariant(const Model::BacnetMapping &mapping);
// Replaces every setting of the default mapping. A number that does not fit its field
// (a port above 65535, a negative id, retries above 255, a device or object instance past
// Model::BacnetMapping::LastInstance) is not cut: the field holds 0 and the key is listed
// in unfitValues. A text the device cannot serve (Model::BacnetMapping::unservedTexts) is
// held as sent and its key listed there after the numbers'. A multiplier is read as sent
// (RecordNumbers checks it).
Model::BacnetMapping fromVariant(const Entity &entity);

} // namespace JsonAPI::BacnetMapping
