// "settings" entity: the lamp power table and the MRF, LoRa and RS485 rows of the
// radio gateways, one record per server. Pure functions, usable on any thread.
#pragma once

#include "model/attributerule.h"
#include "model/jsonapientity.h"
#include "model/settings.h"

namespace JsonAPI::Settings {

// Id "1". "radio" repeats the first MRF row for peers that know only one.
QVariant toVariant(const Model::Settings &settings);
// Missing numbers read as 0 (or the row's documented fallback), not as the defaults.
// A number that does not fit its field is not cut: the field holds 0 and the key is
// listed in unfitValues.
Model::Settings fromVariant(const Entity &entity);
// What a client's change of the record may carry under each attribute: the rules the
// reader of changes checks it against (conversion/attributereader.h).
Model::AttributeRules changeRules();

} // namespace JsonAPI::Settings
