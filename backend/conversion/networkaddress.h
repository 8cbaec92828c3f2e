// The one rule for the addresses and host names of the settings the server binds, sends
// to or looks up, shared by the server that refuses them and the client's editors that
// mark them. Reentrant.
#pragma once

#include <QString>

namespace NetworkAddress {

// A numeric IPv4 address in four decimal parts, or a numeric IPv6 address, as a socket
// binds it: a host name would be looked up, and a name is no interface to bind.
bool isNumeric(const QString &text);
// A numeric IPv4 address in four decimal parts.
bool isNumericIPv4(const QString &text);
// A numeric IPv4 address, or a host name to look up: dot-separated labels of letters,
// digits and hyphens (1 to 63 each, no hyphen at either end, 253 in all) whose last label
// is not all digits, since that is a mistyped address rather than a name.
bool isIPv4OrHostName(const QString &text);

} // namespace NetworkAddress
