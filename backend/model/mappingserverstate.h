// What the server's Modbus TCP server or BACnet/IP device made of its map when the map was
// read: told by the server with each read, never stored, never taken from a client, and no
// part of the settings two maps are compared by. Plain value, usable on any thread.
#pragma once

#include <QString>

namespace Model {

struct MappingServerState
{
    // False when the server told nothing (one that predates it, or a map from a client).
    bool reported = false;
    bool listening = false;
    // Why an enabled map is not served, for the operator; empty while it is or is off.
    QString error;

    // What a reader of a map that is `enabled` tells the operator: the reason it is not
    // served, empty when it is, is off, or the server told nothing.
    QString unservedReason(bool enabled) const
    {
        return reported && enabled && !listening ? error : QString();
    }
};

} // namespace Model
