/*
 * Builds chart rows from the device list and fills them from asynchronous statistics queries.
 * requestOne settles the period and hands keys to startRequest; a finished query comes back
 * through a queued signal to onRequestFinished, and applyReply resamples its series into the rows
 * of that owner. A changed device list, zone or period drops the running queries and raises
 * m_generation, by which applyReply notices that a view's reaction to dataChanged has replaced or
 * cleared the rows it is walking. Rows must stay grouped by owner, since both walks in applyReply
 * stop at the end of the first matching run.
 */
#include "models/statistics/devicestatisticsprovidermodel.h"

#include "models/deviceslistmodelbase.h"
#include "models/statistics/statisticsprovider.h"
#include "models/statistics/statisticsrequest.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// What an answer with data touches whichever its kind, as value limits and range are derived from
// both series together. applyReply copies the list and adds the roles that depend on the kind.
const QList<int> providerReplyRoles{DeviceStatisticsProviderModel::MinValueRole,
                            DeviceStatisticsProviderModel::MaxValueRole,
                            DeviceStatisticsProviderModel::FromRole,
                            DeviceStatisticsProviderModel::ToRole,
                            DeviceStatisticsProviderModel::LoadedRole};

// Drops the times: a value's place in the list is its bucket's place on the grid. Values that are
// not finite stay in for that reason, as leaving one out would move all later values to an earlier
// time.
QVariantList chartPointValues(const DeviceStatisticsProviderModel::Series &series)
{
    QVariantList values;
    values.reserve(series.size());
    for (const QPointF &point : series)
        values.append(point.y());
    return values;
}

// x holds milliseconds since the epoch as a double, which represents whole numbers exactly up to
// 2^53, so the way back loses nothing for present-day times.
QDateTime chartPointTime(const QPointF &point)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(point.x()));
}

} // namespace

// Marks a row whose values are computed instead of read from a schema column; applyReply and
// clearKind compare fieldKey with it to choose the series and the fixed scale.
const QString DeviceStatisticsProviderModel::economyKey = u"##economy%"_s;

DeviceStatisticsProviderModel::DeviceStatisticsProviderModel(
        AbstractBackendCommunicator *communicator, DevicesListModelBase *devicesModel,
        QObject *parent, const Clock &clock)
    : QAbstractListModel(parent)
    , m_communicator(communicator)
    , m_devicesModel(devicesModel)
    , m_clock(clock)
{
    // A null devices model is accepted and gives a model without rows. Nothing is built here
    // either way: rows appear with the first update signal or change of zone.
    if (m_devicesModel) {
        connect(m_devicesModel, &DevicesListModelBase::devicesUpdated, this,
                &DeviceStatisticsProviderModel::rebuildRows);
        connect(m_devicesModel, &DevicesListModelBase::deviceTypesUpdated, this,
                &DeviceStatisticsProviderModel::rebuildRows);
    }
}

DeviceStatisticsProviderModel::~DeviceStatisticsProviderModel()
{
    // The requests are children of the model, but QObject's destructor would delete them only
    // after this class's members are gone. Dropping them here does it while the table and the rows
    // still exist.
    dropRequests();
}

int DeviceStatisticsProviderModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DeviceStatisticsProviderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Item &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case DeviceUidRole:
        return row.uid.toString();
    case DeviceTypeRole:
        return row.deviceType;
    case DeviceNameRole:
        return row.deviceName;
    case FieldNameRole:
        return row.fieldName;
    case FieldIndexRole:
        return row.fieldIndex;
    case MaxValueRole:
        return row.maxValue;
    case MinValueRole:
        return row.minValue;
    case FromRole:
        return row.from;
    case ToRole:
        return row.to;
    case PointsRole:
        return row.points;
    case ComparisonPointsRole:
        return row.comparisonPoints;
    case LoadedRole:
        return row.loaded;
    case ErrorRole:
        // One role serves two failures; that of the main chart hides that of the comparison.
        return row.failure.isEmpty() ? row.comparisonFailure : row.failure;
    case ReadAtRole:
        return row.readAt.value_or(QDateTime());
    case PeriodOpenRole:
        // Compared with the requested end and not with row.to, which may be the time of the last
        // bucket. With m_to at 18:00, a chart read at 17:30 is open and one read at 18:00 is not.
        return row.readAt.has_value() && *row.readAt < m_to;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceStatisticsProviderModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
            {DeviceUidRole, "deviceUid"},   {DeviceTypeRole, "deviceType"},
            {DeviceNameRole, "deviceName"}, {FieldNameRole, "fieldName"},
            {FieldIndexRole, "fieldIndex"}, {MaxValueRole, "maxValue"},
            {MinValueRole, "minValue"},     {FromRole, "from"},
            {ToRole, "to"},                 {PointsRole, "points"},
            {ComparisonPointsRole, "comparisonPoints"}, {LoadedRole, "loaded"},
            {ErrorRole, "error"},           {ReadAtRole, "readAt"},
            {PeriodOpenRole, "periodOpen"}};
    return names;
}

void DeviceStatisticsProviderModel::setZoneUid(const QString &zoneUid)
{
    // The comparison is between parsed uids, so the same zone written with and without braces
    // causes no rebuild.
    const QUuid uid = QUuid::fromString(zoneUid);
    if (uid == m_zoneUid)
        return;
    m_zoneUid = uid;
    emit zoneUidChanged();
    rebuildRows();
}

void DeviceStatisticsProviderModel::setComparisonEnabled(bool enabled)
{
    if (enabled == m_comparisonEnabled)
        return;
    // Only the flag changes: rows and running requests stay as they are, and the next requestOne
    // acts on the new setting.
    m_comparisonEnabled = enabled;
    emit comparisonEnabledChanged();
}

std::vector<DeviceStatisticsProviderModel::Item> DeviceStatisticsProviderModel::buildRows() const
{
    std::vector<Item> rows;
    if (!m_devicesModel || m_devicesModel->deviceTypes().isEmpty())
        return rows;
    const QHash<QUrl, Model::DeviceTypeInfo> &types = m_devicesModel->deviceTypes();
    QSet<QString> zoneTypesDone;
    for (const DevicesListModelBase::Item &device : m_devicesModel->devices()) {
        if (device.descriptor.zoneUid != m_zoneUid)
            continue;
        // A device whose type is not known yet gets no rows; the rebuild on deviceTypesUpdated
        // adds them once the type is there.
        const auto type = types.constFind(device.descriptor.url);
        if (type == types.cend())
            continue;
        const QString url = device.descriptor.url.toString();
        const bool byZone =
                type->statistics.group == Model::DeviceTypeInfo::Statistics::Group::Zone;
        if (byZone) {
            // The server keeps these per zone: one set of rows, from the first such device.
            if (zoneTypesDone.contains(url))
                continue;
            zoneTypesDone.insert(url);
        }
        Item common;
        // This uid is also what a view passes back to requestOne, so for zone statistics the query
        // is addressed to the zone and not to the device that happened to come first.
        common.uid = byZone ? device.descriptor.zoneUid : device.descriptor.uid;
        common.deviceType = url;
        common.deviceName = byZone ? tr("Статистика зоны,") + u' ' + type->name
                                   : device.prettyString;
        common.from = m_from;
        common.to = m_to;
        // The leading letter puts zone rows before device rows, and the number keeps the fields of
        // one owner in order. A device with sort text "3" gets "Z3#02" for counter 2. Padding to
        // two digits keeps 10 behind 9 in a text comparison, which holds for counters up to 99.
        const QString base = (byZone ? u"A"_s : u"Z"_s) + device.sort + u'#';
        const auto sortKey = [&base](int counter) {
            return base + QString::number(counter).rightJustified(2, u'0');
        };
        int counter = 0;
        for (const Model::DeviceTypeInfo::Statistics::Field &field : type->statistics.fields) {
            Item row = common;
            row.fieldKey = field.name;
            row.fieldName = field.description;
            row.fieldIndex = counter;
            row.sortKey = sortKey(counter);
            rows.push_back(row);
            // A savings row takes a number of its own right behind the power it is computed from.
            // For a lamp with the fields brightness, power and hours the indexes are 0, 1, then 2
            // for savings and 3 for hours.
            if (field.name == u"power" && url.contains(u"Lamp")) {
                Item economy = common;
                economy.fieldKey = economyKey;
                economy.fieldName = tr("Степень экономии, %");
                economy.fieldIndex = counter + 1;
                economy.sortKey = sortKey(counter + 1);
                rows.push_back(economy);
                counter += 2;
            } else {
                counter += 1;
            }
        }
    }
    // The devices' sort texts differ, so each owner's rows end up together: the reply step
    // relies on it.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Item &a, const Item &b) { return a.sortKey < b.sortKey; });
    return rows;
}

// The table is emptied before the first delete, so code that runs during a deletion finds no
// pointer to a dead request, and the same keys can be started again at once.
void DeviceStatisticsProviderModel::dropRequests()
{
    // Deleting a request drops its queued notifications with it.
    const std::vector<Pending> pending = std::exchange(m_pending, {});
    for (const Pending &entry : pending)
        delete entry.request;
}

void DeviceStatisticsProviderModel::rebuildRows()
{
    // Dropping comes before the reset because views may call requestOne while endResetModel runs;
    // those new requests belong to the new rows and must survive.
    dropRequests();
    ++m_generation;
    beginResetModel();
    m_rows = buildRows();
    endResetModel();
}

// Empties the charts but keeps the rows, so views hold on to their delegates and only see changed
// data.
void DeviceStatisticsProviderModel::resetData()
{
    for (Item &row : m_rows) {
        clearRow(row);
        row.loaded = false;
    }
    // Requests go before the notification below, as a delegate may answer it with requestOne and
    // its new request has to stay.
    dropRequests();
    ++m_generation;
    // Without rows the last index would be built from -1 and be invalid.
    if (!m_rows.empty()) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1),
                         {LoadedRole, PointsRole, ComparisonPointsRole, FromRole, ToRole,
                          MaxValueRole, MinValueRole, ReadAtRole, PeriodOpenRole});
    }
}

void DeviceStatisticsProviderModel::requestOne(const QDateTime &from, const QDateTime &to,
                                               const QString &type, const QString &uid,
                                               const QDateTime &comparisonFrom)
{
    // With comparison off, a different comparisonFrom alone is no new period: it resets nothing
    // and is not stored.
    const bool samePeriod = from == m_from && to == m_to
            && (!m_comparisonEnabled || comparisonFrom == m_comparisonFrom);
    if (!samePeriod) {
        if (from != m_from) {
            m_from = from;
            emit fromChanged();
        }
        if (to != m_to) {
            m_to = to;
            emit toChanged();
        }
        if (comparisonFrom != m_comparisonFrom) {
            m_comparisonFrom = comparisonFrom;
            emit comparisonFromChanged();
        }
        // All three dates are set by now, which matters because clearRow copies the new period
        // into each row.
        resetData();
    }

    const QUuid owner = QUuid::fromString(uid);
    qDebug() << "Normal request" << owner.toString() << type << m_from << m_to;
    startRequest({owner, type, m_from, m_to, Normal});
    if (m_comparisonEnabled) {
        // The comparison covers the same number of seconds as the period. For 8 to 15 March that
        // is 604800 s, so a comparison from 1 March ends on 8 March if no clock change lies
        // between.
        const QDateTime comparisonTo = m_comparisonFrom.addSecs(m_from.secsTo(m_to));
        qDebug() << "Comparison request" << owner.toString() << type << m_comparisonFrom
                 << comparisonTo;
        startRequest({owner, type, m_comparisonFrom, comparisonTo, Comparison});
    }
}

void DeviceStatisticsProviderModel::startRequest(const RequestKey &key)
{
    // Rows of one owner ask separately with equal keys, and the first one's request serves them
    // all. Once it has finished its key is free, so asking again queries again, even for a loaded
    // row.
    if (std::any_of(m_pending.cbegin(), m_pending.cend(),
                    [&key](const Pending &entry) { return entry.key == key; }))
        return;
    auto *request = new StatisticsRequest(m_communicator, key.from, key.to, {{key.uid, key.type}},
                                          StatisticsProvider::Auto);
    request->setParent(this);
    m_pending.push_back({key, request});
    // The request is the context: once it is dropped, notifications it already queued go
    // with it, and a later request at the same address can never be taken for it.
    connect(request, &StatisticsRequest::received, request,
            [this, request] { onRequestFinished(request, true); }, Qt::QueuedConnection);
    connect(request, &StatisticsRequest::discarded, request,
            [this, request] { onRequestFinished(request, false); }, Qt::QueuedConnection);
    // Starting comes last, when the table entry and both connections exist. As the connections are
    // queued, even a result emitted inside start() is handled after this method has returned.
    request->start();
}

void DeviceStatisticsProviderModel::onRequestFinished(StatisticsRequest *request, bool received)
{
    const auto entry = std::find_if(m_pending.begin(), m_pending.end(),
                                    [request](const Pending &p) { return p.request == request; });
    if (entry == m_pending.end())
        return;
    // A copy, because erasing the entry below ends the life of the original while applyReply still
    // needs the key.
    const RequestKey key = entry->key;
    // Out of the table before the rows change: a view reacting to them may ask again for
    // the same key, or drop every request.
    m_pending.erase(entry);
    // Deferred, as this runs on a signal of the request itself and its statistics are read just
    // below. Being out of the table, it is also beyond the reach of a dropRequests set off by a
    // view meanwhile.
    request->deleteLater();
    // A discarded request leaves its rows untouched, so those not loaded before still count as not
    // loaded.
    if (received)
        applyReply(key, request->statistics());
}

void DeviceStatisticsProviderModel::applyReply(const RequestKey &key,
                                               const Model::Statistics &statistics)
{
    const bool comparison = key.kind == Comparison;
    qDebug() << "Received request reply" << statistics.valueCount()
             << (comparison ? "Comparison" : "Normal");
    // Taken once, so all rows of one answer carry the same time.
    const QDateTime readAt = m_clock.now();
    // A normal answer dates the chart: whether its period was still running then.
    const auto dateRow = [comparison, &readAt](Item &row, QList<int> &roles) {
        if (comparison)
            return;
        row.readAt = readAt;
        roles << ReadAtRole << PeriodOpenRole;
    };
    const quint64 generation = m_generation;
    // A query of which a series failed brings a part of the period at most: its series are
    // not shown as the whole of it, and its rows say why.
    const QString &failure = statistics.failure;
    const std::vector<Model::Statistics::Item> noItems;

    for (const Model::Statistics::Item &item : failure.isEmpty() ? statistics.items : noItems) {
        bool matched = false;
        for (std::size_t k = 0; k < m_rows.size(); ++k) {
            Item &row = m_rows[k];
            // Rows of one owner stand next to each other, so the first mismatch after a match ends
            // the run and the rest need not be searched.
            if (row.deviceType != item.type || row.uid != item.uid) {
                if (matched)
                    break;
                continue;
            }
            matched = true;
            qDebug() << "Updating points model for" << row.deviceType << row.uid.toString()
                     << "With" << item.values.size() << "data points";
            QList<int> roles = providerReplyRoles;
            // Each kind clears its own failure only: a comparison that succeeds does not hide why
            // the main chart is missing.
            if (QString &rowFailure = comparison ? row.comparisonFailure : row.failure;
                !rowFailure.isEmpty()) {
                rowFailure.clear();
                roles.append(ErrorRole);
            }
            const bool economy = row.fieldKey == economyKey;
            const Series series = economy ? economySeries(item) : fieldSeries(item, row.fieldKey);
            if (comparison) {
                setComparisonPoints(row, series, economy);
                roles.append(ComparisonPointsRole);
            } else {
                setPoints(row, series, economy);
                roles.append(PointsRole);
            }
            // Savings keep the fixed scale of 0 to 100 set with their points; fitting it to the
            // data would make savings charts of different lamps incomparable.
            if (!economy)
                updateValueLimits(row);
            updateRowRange(row);
            dateRow(row, roles);
            emit dataChanged(index(int(k)), index(int(k)), roles);
            // The notification may have led to a rebuild, after which row refers to a destroyed
            // item, or to a reset, after which this answer belongs to a former period. In both
            // cases the walk must stop without touching another row.
            if (generation != m_generation)
                return;
        }
    }

    // Nothing came (no data, or the request failed): the rows stop waiting. Only the
    // reply's own series goes, so an empty comparison leaves the chart it compares with.
    if (failure.isEmpty() && !statistics.items.empty())
        return;
    // No item names the owner here, so the rows are found by the key of the request.
    bool matched = false;
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        Item &row = m_rows[k];
        if (row.deviceType != key.type || row.uid != key.uid) {
            if (matched)
                break;
            continue;
        }
        matched = true;
        qDebug() << "Updating points model for" << row.deviceType << row.uid.toString()
                 << "With no data";
        clearKind(row, key.kind);
        // Set after a failure too, so that a row stops waiting and can show its error.
        row.loaded = true;
        QList<int> roles{MinValueRole, MaxValueRole, FromRole,    ToRole,
                         PointsRole,   ComparisonPointsRole, LoadedRole};
        dateRow(row, roles);
        if (QString &rowFailure = comparison ? row.comparisonFailure : row.failure;
            rowFailure != failure) {
            // An answer that is merely empty carries an empty failure, which wipes the text of an
            // earlier failed one.
            rowFailure = failure;
            roles.append(ErrorRole);
        }
        emit dataChanged(index(int(k)), index(int(k)), roles);
        if (generation != m_generation)
            return;
    }
}

int DeviceStatisticsProviderModel::pointInterval(const QDateTime &from, const QDateTime &to)
{
    // daysTo counts changes of date, not spans of 24 hours: 23:00 to 01:00 is one day. The steps
    // limit the number of buckets: 4 full days at 60 s make 5760, 14 at 600 s make 2016 and 60 at
    // 3600 s make 1440.
    const qint64 days = from.daysTo(to);
    if (days >= 61)
        return 14400;
    if (days >= 15)
        return 3600;
    if (days >= 5)
        return 600;
    return 60;
}

DeviceStatisticsProviderModel::Series
DeviceStatisticsProviderModel::fieldSeries(const Model::Statistics::Item &item,
                                           const QString &name)
{
    Series series;
    const qsizetype column = item.schema.indexOf(name);
    if (column < 0)
        return series;
    const Model::Statistics::Series &samples = item.values;
    series.reserve(qsizetype(samples.size()));
    for (qsizetype i = 0; i < qsizetype(samples.size()); ++i) {
        double value = 0;
        // A sample too short to have the column counts as 0 and is not skipped, so the series has
        // a point for each sample.
        if (column < samples.valueCountAt(i)) {
            const Model::Statistics::Value number = samples.numberAt(i, column);
            if (number.kind != Model::Statistics::Value::Other)
                value = number.number;
            else
                value = samples.valueAt(i, column).toDouble(); // 0 when it does not convert
        }
        series.append(QPointF(double(samples.msecsAt(i)), value));
    }
    return series;
}

DeviceStatisticsProviderModel::Series
DeviceStatisticsProviderModel::economySeries(const Model::Statistics::Item &item)
{
    Series series = fieldSeries(item, u"power"_s);
    for (QPointF &point : series) {
        const double power = point.y();
        // Power 30 gives 70 and power 120 is clamped to 0. This happens per sample, before
        // resampling: powers 0 and 40 become 0 and 60 with a mean of 30, while converting their
        // mean of 20 would give 80.
        point.setY(power <= 0 ? 0.0 : std::clamp(100.0 - power, 0.0, 100.0));
    }
    return series;
}

double DeviceStatisticsProviderModel::roundToTenth(double value)
{
    return std::round(value * 10.0) / 10.0;
}

DeviceStatisticsProviderModel::Series DeviceStatisticsProviderModel::resampled(Series series) const
{
    // Without both ends there is no grid, and the samples are returned as they came.
    if (!m_from.isValid() || !m_to.isValid())
        return series;
    // A sample before the grid's start would hold the walk in front of it and leave only
    // empty buckets; the period does not cover it anyway.
    const double start = double(m_from.toMSecsSinceEpoch());
    // Cuts just the leading run of early samples, which relies on the series being in time order.
    const auto first = std::find_if(series.cbegin(), series.cend(),
                                    [start](const QPointF &point) { return point.x() >= start; });
    series.erase(series.cbegin(), first);
    if (series.isEmpty())
        return series;
    series = StatisticsChartsHelper::interpolate(series, pointInterval(m_from, m_to), m_from, m_to);
    // Buckets without a reading hold no value; a series of nothing but those (samples only
    // at or after the period's end) has no data to chart.
    if (std::none_of(series.cbegin(), series.cend(),
                     [](const QPointF &point) { return std::isfinite(point.y()); }))
        series.clear();
    return series;
}

void DeviceStatisticsProviderModel::setPoints(Item &row, const Series &raw, bool economy)
{
    row.loaded = true;
    const Series series = resampled(raw);
    // A single point spans no range. The times then stay as they were, and where they are unset
    // updateRowRange falls back to the requested period.
    if (series.size() >= 2) {
        row.firstTime = chartPointTime(series.first());
        row.lastTime = chartPointTime(series.last());
    }
    row.points = chartPointValues(series);
    if (economy) {
        row.minValue = 0;
        row.maxValue = 100;
    }
}

void DeviceStatisticsProviderModel::setComparisonPoints(Item &row, Series series, bool economy)
{
    // Moves the comparison onto the main period, and has to come before resampling, which cuts at
    // m_from and lays the grid from there. With m_from on 8 March and the comparison from 1 March
    // the shift is 604800000 ms, so a sample of 2 March 12:00 lands on 9 March 12:00.
    const double shift = double(m_comparisonFrom.msecsTo(m_from));
    for (QPointF &point : series)
        point.setX(point.x() + shift);
    series = resampled(std::move(series));
    if (series.size() >= 2) {
        row.comparisonFirstTime = chartPointTime(series.first());
        row.comparisonLastTime = chartPointTime(series.last());
    }
    row.comparisonPoints = chartPointValues(series);
    if (economy) {
        row.minValue = 0;
        row.maxValue = 100;
    }
}

void DeviceStatisticsProviderModel::updateValueLimits(Item &row) const
{
    double lo = std::numeric_limits<double>::max();
    // Starting at 0 keeps the upper limit from going below zero, while the lower one follows the
    // data. Both series count, so they fit one scale: points 20 and 35.26 with a comparison value
    // of 18 give 18 to 35.3.
    double hi = 0;
    for (const QVariantList *values : {&row.points, &row.comparisonPoints}) {
        for (const QVariant &value : *values) {
            const double number = value.toDouble();
            // A bucket without a reading bounds nothing.
            if (!std::isfinite(number))
                continue;
            lo = std::min(lo, number);
            hi = std::max(hi, number);
        }
    }
    // Still the start value, so there was no finite number; both limits become 0.
    if (lo == std::numeric_limits<double>::max())
        lo = 0;
    row.maxValue = roundToTenth(hi);
    row.minValue = roundToTenth(lo);
}

void DeviceStatisticsProviderModel::updateRowRange(Item &row) const
{
    // With one time missing the other one wins, and with both missing the result is empty, which
    // lets value_or below supply the requested bound.
    const auto earlier = [](const std::optional<QDateTime> &a, const std::optional<QDateTime> &b) {
        if (a && b)
            return std::optional<QDateTime>(std::min(*a, *b));
        return a ? a : b;
    };
    const auto later = [](const std::optional<QDateTime> &a, const std::optional<QDateTime> &b) {
        if (a && b)
            return std::optional<QDateTime>(std::max(*a, *b));
        return a ? a : b;
    };
    // Comparison times a row may still hold from before the switch are ignored.
    if (!m_comparisonEnabled) {
        row.from = row.firstTime.value_or(m_from);
        row.to = row.lastTime.value_or(m_to);
        return;
    }
    // The range covers both series: 09:00 to 17:00 with a shifted comparison of 08:00 to 16:00
    // gives 08:00 to 17:00.
    row.from = earlier(row.firstTime, row.comparisonFirstTime).value_or(m_from);
    row.to = later(row.lastTime, row.comparisonLastTime).value_or(m_to);
}

// Leaves loaded and the two failure texts alone; resetData lowers loaded itself, and a failure
// stands until the next answer of its kind.
void DeviceStatisticsProviderModel::clearRow(Item &row) const
{
    row.points.clear();
    row.comparisonPoints.clear();
    row.from = m_from;
    row.to = m_to;
    row.firstTime.reset();
    row.lastTime.reset();
    row.comparisonFirstTime.reset();
    row.comparisonLastTime.reset();
    // Gives a chart without points a scale of some height; equal limits would leave it none.
    row.minValue = 0;
    row.maxValue = 1;
    row.readAt.reset();
}

void DeviceStatisticsProviderModel::clearKind(Item &row, RequestKind kind) const
{
    if (kind == Comparison) {
        row.comparisonPoints.clear();
        row.comparisonFirstTime.reset();
        row.comparisonLastTime.reset();
    } else {
        row.points.clear();
        row.firstTime.reset();
        row.lastTime.reset();
    }
    // The scale depends on what is left after clearing: the empty default without any points, the
    // fixed one for savings, otherwise limits fitted to the remaining series.
    if (row.points.isEmpty() && row.comparisonPoints.isEmpty()) {
        row.minValue = 0;
        row.maxValue = 1;
    } else if (row.fieldKey == economyKey) {
        row.minValue = 0;
        row.maxValue = 100;
    } else {
        updateValueLimits(row);
    }
    // Comes after the times of the cleared kind are reset, since the range is derived from them.
    updateRowRange(row);
}
