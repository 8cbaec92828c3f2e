// Reading helper shared by the JSON:API documents; not part of their interface.
#pragma once

#include <QVariant>

namespace JsonAPI::detail {

// True for values that read as a list of elements. Texts and byte arrays are excluded
// although QVariant can split them into characters: a member given as a string is
// malformed, not a list of one-character elements.
bool isList(const QVariant &value);

} // namespace JsonAPI::detail
