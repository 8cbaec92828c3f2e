// Changes that only ever touch records a request names by uid (an entity whose id reads as
// a non-null uid); entities with any other id are dropped without a word. Used by the
// resources whose records come into being elsewhere: device functions, blueprints, running
// instances, power-on counters, 3D items. Any thread.
#pragma once

#include "api/resources/recordresource.h"

#include <functional>
#include <vector>

namespace RecordResource {

// The named records, in request order.
template<typename Record>
std::vector<Record> readListed(const JsonAPI::Request &request,
                               Record (*read)(const JsonAPI::Entity &))
{
    std::vector<Record> records;
    for (const JsonAPI::Entity &entity : request.existingEntities())
        records.push_back(read(entity));
    return records;
}

// The named records whose entities pass `rules` (as changes), in request order, and the
// refusals of the others, in request order too.
template<typename Record>
std::vector<Record> readListedChecked(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request,
                                      Record (*read)(const JsonAPI::Entity &),
                                      const Model::AttributeRules &rules, Results &refused)
{
    std::vector<Record> records;
    for (const JsonAPI::Entity &entity : request.existingEntities()) {
        Record record = read(entity);
        if (const auto refusal = refusedByRules(dispatcher, request, rules, entity,
                                                JsonAPI::ReadMode::Change, record.uid))
            refused.push_back(*refusal);
        else
            records.push_back(std::move(record));
    }
    return records;
}

// Journals `text`, about what `about` says of the named records, and applies `change` to the
// named records that `rules` take, answering the change report of `reportType` with the
// refusals of the others first; a request that names none that can be taken changes nothing
// and is not journalled.
template<typename Record>
Reply changeListed(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request,
                   Record (*read)(const JsonAPI::Entity &), const Model::AttributeRules &rules,
                   const char *text,
                   const std::function<JournalScope(const std::vector<Record> &)> &about,
                   const std::function<Results(const std::vector<Record> &)> &change,
                   const QString &reportType)
{
    Results results;
    const std::vector<Record> records = readListedChecked(dispatcher, request, read, rules, results);
    if (!records.empty()) {
        journal(dispatcher, request, text, about(records));
        const Results changed = change(records);
        results.insert(results.end(), changed.begin(), changed.end());
    }
    return changeReport(reportType, results);
}

} // namespace RecordResource
