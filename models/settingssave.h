// A save of the server settings, which the settings screen and the radio gateways both send:
// what its answer means for the operator.
#pragma once

#include "model/result.h"

#include <QString>

#include <vector>

namespace SettingsSave {

// Why a save was not tried: the connected server's settings have not come yet.
QString notYetReceived();
// What the answer to a save came to: empty when the server took it; else why not. An answer
// of an earlier connection (`sameConnection` false) says nothing of this server's record.
QString refusal(bool sameConnection, const std::vector<Model::Result::Error> &errors);

} // namespace SettingsSave
