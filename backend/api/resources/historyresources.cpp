#include "api/resources/historyresources.h"

#include "conversion/jsonapilogentry.h"
#include "conversion/jsonapistatistics.h"
#include "conversion/jsonapistatisticsinfo.h"
#include "storage/systemlogdatabase.h"

#include <QLoggingCategory>
#include <QSet>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 millisecondsPerDay = 24LL * 60 * 60 * 1000;

QDateTime journalBound(const QUrlQuery &query, const QString &key)
{
    // Missing or not a number: the epoch itself.
    return QDateTime::fromMSecsSinceEpoch(query.queryItemValue(key).toLongLong(), Qt::UTC);
}

// An unreadable store is not an empty history: the client would draw "no values".
JsonAPIDispatcher::Reply statisticsUnreadable(const JsonAPIDispatcher &dispatcher,
                                              const JsonAPI::Request &request)
{
    return dispatcher.errorReply(
            request.locale, u"storage_error"_s,
            QT_TRANSLATE_NOOP("SystemMessage", "Не удалось прочитать статистику"));
}

} // namespace

namespace HistoryResources {

// A bound left out reaches to the start or the end of the store: past every limit.
bool rangeWithin(const QDateTime &from, const QDateTime &to, qint64 days)
{
    if (!from.isValid() || !to.isValid())
        return false;
    return from.msecsTo(to) <= days * millisecondsPerDay;
}

JsonAPIDispatcher::Reply rangeRefused(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request, qint64 days)
{
    const QString title = dispatcher.systemMessage(
            request.locale,
            QT_TRANSLATE_NOOP("SystemMessage",
                              "Слишком большой интервал запроса: не больше %1 дней, обе "
                              "границы обязательны"));
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::error(u"query_range_error"_s, title.arg(days)));
}

JsonAPIDispatcher::Reply rowsRefused(const JsonAPIDispatcher &dispatcher,
                                     const JsonAPI::Request &request, qint64 rows)
{
    const QString title = dispatcher.systemMessage(
            request.locale,
            QT_TRANSLATE_NOOP("SystemMessage",
                              "Слишком много записей в ответе: не больше %1, сузьте интервал"));
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::error(u"query_size_error"_s, title.arg(rows)));
}

JsonAPIDispatcher::Reply getStatistics(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request,
                                       StatisticsDatabase::LogType logType)
{
    JsonAPI::Statistics::Request query;
    if (request.query)
        query = JsonAPI::Statistics::requestFromQuery(*request.query);

    const QueryLimits &limits = dispatcher.queryLimits();
    const qint64 days = logType == StatisticsDatabase::Minute ? limits.minuteStatisticsDays
                                                              : limits.hourlyStatisticsDays;
    if (!rangeWithin(query.from, query.to, days))
        return rangeRefused(dispatcher, request, days);
    // Before any lookup: every uid costs a bound value and an index search.
    if (query.entities.size() > limits.statisticsUids) {
        const QString title = dispatcher.systemMessage(
                request.locale,
                QT_TRANSLATE_NOOP("SystemMessage", "Слишком много объектов в запросе статистики "
                                                   "(entities): не больше %1"));
        return JsonAPIDispatcher::jsonReply(
                JsonAPI::Response::error(u"query_size_error"_s, title.arg(limits.statisticsUids)));
    }

    // A kind asked for one entity is read for all of them: the store filters the two apart.
    // An empty kind is what a client sends for every kind of the entity (the meters' table
    // names no kind): it lifts the filter instead of matching no row.
    QSet<QUuid> uids;
    QSet<QString> types;
    bool everyType = false;
    for (auto entity = query.entities.cbegin(); entity != query.entities.cend(); ++entity) {
        uids.insert(entity.key());
        for (const QString &type : entity.value()) {
            if (type.isEmpty())
                everyType = true;
            else
                types.insert(type);
        }
    }
    if (everyType)
        types.clear();
    qDebug().noquote() << "JSONAPI Statistics Request"
                       << JsonAPI::Statistics::requestToQuery(query).toString(QUrl::FullyEncoded);
    bool read = false;
    const Model::Statistics statistics = dispatcher.statistics().get(
            uids, types, query.from, query.to, logType, limits.statisticsRows, &read);
    qDebug() << "JSONAPI Statistics Request finished";
    if (!read)
        return statisticsUnreadable(dispatcher, request);
    if (statistics.valueCount() > limits.statisticsRows)
        return rowsRefused(dispatcher, request, limits.statisticsRows);
    // A month of minute rows is megabytes of text: written straight from the series, not
    // through a variant per value.
    return {JsonAPIDispatcher::Reply::JsonDocument,
            JsonAPI::Statistics::toResponseJson(statistics)};
}

JsonAPIDispatcher::Reply getStatisticsInfo(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request)
{
    StatisticsDatabase &statistics = dispatcher.statistics();
    Model::StatisticsInfo info;
    bool read = false;
    std::tie(info.dataFrom, info.dataTo) = statistics.getStatisticsTimeframe(&read);
    if (!read)
        return statisticsUnreadable(dispatcher, request);
    info.statisticsSize = statistics.fileSize();
    info.logSize = dispatcher.journal().fileSize();
    info.availableSize = statistics.availableSize();
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response(JsonAPI::StatisticsInfo::toVariant(info)));
}

JsonAPIDispatcher::Reply getSystemLog(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request)
{
    const QUrlQuery query = request.query.value_or(QUrlQuery());
    const QDateTime from = journalBound(query, u"from"_s);
    const QDateTime to = journalBound(query, u"to"_s);
    const QueryLimits &limits = dispatcher.queryLimits();
    if (!rangeWithin(from, to, limits.journalDays))
        return rangeRefused(dispatcher, request, limits.journalDays);

    // An unreadable journal is not an empty one: the client would show "no entries".
    const auto unreadable = [&dispatcher, &request] {
        return dispatcher.errorReply(
                request.locale, u"storage_error"_s,
                QT_TRANSLATE_NOOP("SystemMessage", "Не удалось прочитать журнал"));
    };
    // The range is counted first, up to one entry past what a reply may carry, so a refusal
    // reads no entry.
    const SystemLogDatabase &journal = dispatcher.journal();
    const std::optional<qint64> found = journal.count(from, to, limits.journalRows + 1);
    if (!found)
        return unreadable();
    if (*found > limits.journalRows)
        return rowsRefused(dispatcher, request, limits.journalRows);
    // Held as records and variants, entries took some 4 KB each: the reply is written
    // straight from the rows.
    JsonAPI::LogEntry::ReplyWriter reply;
    // An account that a zone whitelist limits reads only the entries about what it may
    // reach: what it may not see never leaves the server.
    if (!journal.read(
                request.locale, from, to,
                [&reply](const Model::LogEntry &entry) { reply.append(entry); },
                limits.journalRows + 1, std::nullopt, &request.user))
        return unreadable();
    // Entries written since the count can take the range past the limit.
    if (reply.count() > limits.journalRows)
        return rowsRefused(dispatcher, request, limits.journalRows);
    return {JsonAPIDispatcher::Reply::JsonDocument, reply.take()};
}

} // namespace HistoryResources
