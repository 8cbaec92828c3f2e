/*
 * Splits one query into an hourly and, where the resolution calls for it, a minute request to the
 * communicator, and joins the replies into one result. start() notes an id for each request in
 * m_pending; onReplyReceived() strikes the ids off in whatever order the replies come and emits
 * received() after the last. discard() only sets a flag, which start() or the next matching reply
 * turns into discarded(). StatisticsProvider deletes the request on either signal, so no member
 * may be touched after those emits.
 */
#include "models/statistics/statisticsrequest.h"

#include "communicator/abstractbackendcommunicator.h"

#include <QDebug>

namespace {

// The values match StatisticsProvider::Resolution, whose number reaches seriesFor() unconverted,
// so both must change together.
enum QueryResolution { AutoQuery = 0, MinuteQuery = 1, HourQuery = 2 };

// Auto asks for minute data over periods of at most this many midnights.
constexpr qint64 autoMinuteDays = 14;

// A series is identified by uid, type and schema together. The pointer returned points into
// `items` and lasts only while that vector is unchanged.
const Model::Statistics::Item *findSeries(const std::vector<Model::Statistics::Item> &items,
                                          const Model::Statistics::Item &like)
{
    for (const Model::Statistics::Item &item : items) {
        if (item.uid == like.uid && item.type == like.type && item.schema == like.schema)
            return &item;
    }
    return nullptr;
}

} // namespace

StatisticsRequest::StatisticsRequest(AbstractBackendCommunicator *communicator,
                                     const QDateTime &from, const QDateTime &to,
                                     const Entities &entities, int resolution)
    : m_communicator(communicator)
    , m_from(from)
    , m_to(to)
    , m_entities(entities)
    , m_resolution(resolution)
{
    // Queued: the communicator decodes statistics on a pool thread and emits from there.
    if (communicator) {
        connect(communicator, &AbstractBackendCommunicator::statisticsReceived, this,
                &StatisticsRequest::onReplyReceived, Qt::QueuedConnection);
    }
}

std::vector<Model::Statistics::Resolution> StatisticsRequest::seriesFor(int resolution,
                                                                        const QDateTime &from,
                                                                        const QDateTime &to)
{
    switch (resolution) {
    // daysTo() counts date changes, not full days: 1 March 23:00 to 15 March 01:00 is 14 and still
    // gets minutes, to 16 March 01:00 is 15 and gets hours only.
    case AutoQuery:
        if (from.daysTo(to) <= autoMinuteDays)
            return {Model::Statistics::Hour, Model::Statistics::Minute};
        return {Model::Statistics::Hour};
    case MinuteQuery:
        return {Model::Statistics::Hour, Model::Statistics::Minute};
    case HourQuery:
        return {Model::Statistics::Hour};
    default:
        return {};
    }
}

void StatisticsRequest::start()
{
    qDebug() << "Request started" << m_from.toString(Qt::ISODate) << m_to.toString(Qt::ISODate)
             << m_entities;
    const std::vector<Model::Statistics::Resolution> series = seriesFor(m_resolution, m_from, m_to);
    if (m_finished.load()) {
        qDebug() << "Request discarded on request" << m_from.toString(Qt::ISODate)
                 << m_to.toString(Qt::ISODate) << m_entities;
        emit discarded(this);
        return;
    }
    m_pending.clear();
    if (!m_communicator) {
        qWarning() << "StatisticsRequest: no communicator; nothing is asked";
        return;
    }
    for (const Model::Statistics::Resolution resolution : series) {
        const QUuid id = QUuid::createUuid();
        // The resolution is kept under the id because the reply handler reads from here which side
        // of the merge the data belongs to.
        m_pending.insert(id, resolution);
        m_communicator->getStatistics(m_from, m_to, m_entities, resolution, id);
    }
}

void StatisticsRequest::discard()
{
    m_finished.exchange(true);
}

bool StatisticsRequest::operator==(const StatisticsRequest &other) const
{
    // Entities compare in order, so the same objects listed differently make another query;
    // replies and progress are not compared.
    return m_from == other.m_from && m_to == other.m_to && m_resolution == other.m_resolution
            && m_entities == other.m_entities;
}

void StatisticsRequest::onReplyReceived(const Model::Statistics &data, const QUuid &id)
{
    // The communicator's signal reaches every request connected to it, so replies to other queries
    // are passed over by their id.
    const auto pending = m_pending.constFind(id);
    if (pending == m_pending.cend())
        return;
    // One exchange both reads whether discard() came first and marks the request finished; the
    // mark is lifted at the end if replies are still outstanding.
    if (m_finished.exchange(true)) {
        qDebug() << "Request discarded on reply" << m_from.toString(Qt::ISODate)
                 << m_to.toString(Qt::ISODate) << m_entities;
        emit discarded(this);
        return;
    }
    qDebug() << "Request ended, received" << data.valueCount() << "data points";
    // Taken before the merge, which does not carry a failure over; the first reason reported wins.
    const QString failure = m_statistics.failure.isEmpty() ? data.failure : m_statistics.failure;
    if (m_statistics.items.empty()) {
        m_statistics.items = data.items;
        m_statistics.from = data.from;
        m_statistics.to = data.to;
    } else if (pending.value() == Model::Statistics::Minute) {
        // What has been gathered so far is then the hourly data; in the branch below it is the
        // minute data, so merge() gets its arguments in the right places whichever reply came
        // first.
        m_statistics = merge(m_statistics, data);
    } else if (pending.value() == Model::Statistics::Hour) {
        m_statistics = merge(data, m_statistics);
    }
    // A series that failed is missing from the result; the reason stays for the viewer.
    m_statistics.failure = failure;
    m_pending.erase(pending);
    if (m_pending.isEmpty()) {
        emit received(this);
        return;
    }
    m_finished.store(false);
}

Model::Statistics StatisticsRequest::merge(const Model::Statistics &hourly,
                                           const Model::Statistics &minute)
{
    Model::Statistics merged;
    merged.from = hourly.from;
    merged.to = hourly.to;
    merged.items.reserve(hourly.items.size() + minute.items.size());
    for (const Model::Statistics::Item &coarse : hourly.items) {
        const Model::Statistics::Item *fine = findSeries(minute.items, coarse);
        // A minute series without samples covers nothing: the hourly series stays whole.
        if (!fine || fine->values.empty()) {
            merged.items.push_back(coarse);
            continue;
        }
        // Times without a value (NoTime) order before every real one, as null date-times do.
        const qint64 firstFine = fine->values.msecsAt(0);
        // Counts the hourly samples before the first minute one, relying on ascending times: with
        // hours at 10:00, 11:00 and 12:00 and minutes from 11:00, `kept` is 1 and only 10:00
        // stays.
        qsizetype kept = 0;
        while (kept < qsizetype(coarse.values.size()) && coarse.values.msecsAt(kept) < firstFine)
            ++kept;
        Model::Statistics::Item item{coarse.uid, coarse.type, coarse.schema, {}};
        // With nothing to cut off, the values are copied whole; with `kept` at 0 the item goes in
        // without values and keeps its place in the list.
        if (kept == qsizetype(coarse.values.size())) {
            item.values = coarse.values;
        } else {
            for (qsizetype i = 0; i < kept; ++i)
                item.values.push_back(coarse.values.at(i).toSample());
        }
        merged.items.push_back(std::move(item));
    }
    // This also passes on minute series that have no hourly counterpart.
    for (const Model::Statistics::Item &fine : minute.items)
        merged.mergeItem(fine.uid, fine.schema, fine.type, fine.values);
    return merged;
}
