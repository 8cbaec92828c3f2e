// What became of one change that a state controller was asked to make. Plain value,
// usable on any thread.
#pragma once

#include "model/result.h"

#include <optional>

enum class ChangeResult {
    Done,
    NotFound, // no record with that uid: nothing changed
    Invalid, // the input cannot be applied as it is (an empty picture): nothing changed
    // The store refused the write, or the controller's records could not be read at start
    // and it will not write over what it has not read: memory stays as it was.
    Refused,
};

// What became of one record of a change that names other records: Invalid where it named one
// that is not there, which `refusal` says.
struct RecordChange
{
    ChangeResult outcome = ChangeResult::Done;
    std::optional<Model::Result> refusal;
};
