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

// Journals `text`, about what `about` says of the named records, and applies `change` to them,
// answering the change report of `reportType`; a request that names none changes nothing and
// is not journalled.
template<typename Record>
Reply changeListed(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request,
                   Record (*read)(const JsonAPI::Entity &), const char *text,
                   const std::function<JournalScope(const std::vector<Record> &)> &about,
                   const std::function<Results(const std::vector<Record> &)> &change,
                   const QString &reportType)
{
    const std::vector<Record> records = readListed(request, read);
    Results results;
    if (!records.empty()) {
        journal(dispatcher, request, text, about(records));
        results = change(records);
    }
    return changeReport(reportType, results);
}

} // namespace RecordResource
