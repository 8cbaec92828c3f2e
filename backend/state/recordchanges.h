// The records of one change request, written one after another under their controller's lock:
// each found by its uid and judged against what the request found, and nothing pruned between
// them, so that what one record leaves is still there for another to take; the caller prunes
// once, when all are written. Called with the controller's lock held.
#pragma once

#include "model/result.h"
#include "state/changeresult.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace RecordChanges {

// Each changed record, by its place in the request, with the name it had and has, in order.
struct Rename
{
    std::size_t index = 0;
    QString before;
    QString after;
};
using Renamed = std::vector<Rename>;

// `find(uid)` gives the stored record or null, `judge(record, stored)` the refusal of what the
// record names, if any, and `write(record)` whether the store took it. One outcome per record,
// in order; a refused record leaves the stored one as it was.
template<typename Record, typename Find, typename Judge, typename Write>
std::vector<RecordChange> changeEach(const std::vector<Record> &records, bool loaded, Find find,
                                     Judge judge, Write write, Renamed &renamed)
{
    std::vector<RecordChange> outcomes;
    outcomes.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record &record = records[i];
        Record *stored = find(record.uid);
        if (!stored) {
            outcomes.push_back({ChangeResult::NotFound, std::nullopt});
            continue;
        }
        if (!loaded) {
            outcomes.push_back({ChangeResult::Refused, std::nullopt});
            continue;
        }
        if (std::optional<Model::Result> missing = judge(record, *stored)) {
            outcomes.push_back({ChangeResult::Invalid, std::move(missing)});
            continue;
        }
        if (!write(record)) {
            outcomes.push_back({ChangeResult::Refused, std::nullopt});
            continue;
        }
        renamed.push_back({i, stored->name, record.name});
        *stored = record;
        outcomes.push_back({ChangeResult::Done, std::nullopt});
    }
    return outcomes;
}

} // namespace RecordChanges
