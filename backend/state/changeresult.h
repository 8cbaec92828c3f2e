// What became of one change that a state controller was asked to make. Plain value,
// usable on any thread.
#pragma once

enum class ChangeResult {
    Done,
    NotFound, // no record with that uid: nothing changed
    Invalid, // the input cannot be applied as it is (an empty picture): nothing changed
    // The store refused the write, or the controller's records could not be read at start
    // and it will not write over what it has not read: memory stays as it was.
    Refused,
};
