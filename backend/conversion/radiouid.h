// Fixed-form uids of gateways that older configurations and clients address by radio
// bus kind and index: {00000d9a-ffff-ff00-0000-00000000KKII}. Reentrant.
#pragma once

#include "model/radiostatus.h"

#include <QUuid>

#include <optional>
#include <utility>

namespace Model {

// A kind outside Mrf..Rs485 is stored as None; only the low 8 bits of the index count.
QUuid makeRadioUid(RadioType type, int index);
// The kind and index of a fixed-form uid, or nothing for any other uid.
std::optional<std::pair<RadioType, int>> parseRadioUid(const QUuid &uid);

} // namespace Model
