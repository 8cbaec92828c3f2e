// The read-only history resources: "statistics" (measured series of devices over a time
// range), "statistics_info" (span and sizes of the stores) and "system_log" (the journal in
// the request's language). A query past the dispatcher's limits of range or rows is refused
// with an error that names the limit. Handlers run on the endpoints' request pool.
#pragma once

#include "api/server/jsonapidispatcher.h"
#include "storage/statisticsdatabase.h"

namespace HistoryResources {

// Get-one reads the minute entries for the id "minute" and the hourly aggregates for any
// other id; get-all reads the minute entries.
JsonAPIDispatcher::Reply getStatistics(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request,
                                       StatisticsDatabase::LogType logType);
// An aggregate span that cannot be read is answered "storage_error".
JsonAPIDispatcher::Reply getStatisticsInfo(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request);
// "from" and "to": milliseconds since the epoch, bounds included.
JsonAPIDispatcher::Reply getSystemLog(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request);

// What the history queries share: whether both bounds are given and at most `days` apart,
// and the refusals of a range or a reply past the limits, naming the limit.
bool rangeWithin(const QDateTime &from, const QDateTime &to, qint64 days);
JsonAPIDispatcher::Reply rangeRefused(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request, qint64 days);
JsonAPIDispatcher::Reply rowsRefused(const JsonAPIDispatcher &dispatcher,
                                     const JsonAPI::Request &request, qint64 rows);

} // namespace HistoryResources
