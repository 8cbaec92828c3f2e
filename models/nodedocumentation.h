// The reference of a node-type catalogue as a Typst document: a heading per category in
// the order the catalogue first names them, a sub-heading per documented node type with
// its help text, and term lists of its properties, inputs and outputs. Each family of
// device nodes is written once, by its first type, with only its "#" ports. The fixed
// labels are Russian; the type names follow the client's language. Any thread that may
// translate; GUI thread in the client.
#pragma once

#include "model/nodedescription.h"

#include <QString>

#include <vector>

namespace NodeDocumentation {

// The lines joined by "\n", without a newline after the last.
QString typst(const std::vector<Model::NodeDescription> &catalogue);

} // namespace NodeDocumentation
