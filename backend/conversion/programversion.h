// The program's own API version, for map forms that are written in the current
// layout whoever reads them (limits inside declarations, nodes and list elements).
#pragma once

class QVersionNumber;

namespace Model {

const QVersionNumber &programVersion();

} // namespace Model
