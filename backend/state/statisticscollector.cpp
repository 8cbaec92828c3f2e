/*
 * Reduces device reports to one row per entity and minute, and those rows again to one per longer
 * period. Reports gather as samples in minuteBuffers; flush reduces each buffer field by field,
 * writes the result and appends it to aggregateBuffers, which flushAggregates closes in the same
 * way. The newest sample stays behind after each flush, so a silent entity goes on with its last
 * value. One mutex guards the buffers, schemas and zone table. Device types must be set first, as
 * reports without a schema are dropped.
 */
#include "state/statisticscollector.h"

#include "devices/devicescontrollerbase.h"
#include "state/zonescontroller.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutexLocker>
#include <QTimeZone>

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A missing field, a value that is no number, NaN and infinity all read as 0, so that one bad
// report cannot turn a whole sum into NaN.
double fieldValue(const QVariantMap &values, const QString &name)
{
    bool ok = false;
    const double value = values.value(name).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Bool rounds at one half: true for 36 s of a minute averages 0.6 and gives true. Int cuts towards
// zero, so 2.9 gives 2 and -2.9 gives -2.
QVariant typedResult(double value, StatisticsDatabase::Data::Type type)
{
    switch (type) {
    case StatisticsDatabase::Data::Bool:
        return value >= 0.5;
    case StatisticsDatabase::Data::Int: {
        const double truncated = std::trunc(value);
        // Clamped, so that a wild report cannot overflow the stored 32-bit field.
        return int(std::clamp(truncated, double(std::numeric_limits<int>::min()),
                              double(std::numeric_limits<int>::max())));
    }
    case StatisticsDatabase::Data::Double:
        break;
    }
    return value;
}

// Reduces one field to a single number for the window from..to, both ends included. The samples
// must be in time order and not empty, since first() is read unchecked; aggregateWindow calls this
// with two or more.
double strategyResult(const QList<StatisticsCollector::Sample> &samples, const QString &name,
                      int strategy, const QDateTime &from, const QDateTime &to)
{
    const auto value = [&name](const StatisticsCollector::Sample &sample) {
        return fieldValue(sample.second, name);
    };
    // `lower` becomes the first sample at or after `from`, `upper` one past the last at or before
    // `to`. For the window 12:00:00 to 12:01:00 and samples at 11:59:50, 12:00:20 and 12:00:40
    // they are 1 and 3.
    const qsizetype count = samples.size();
    qsizetype lower = 0;
    while (lower < count && samples.at(lower).first < from)
        ++lower;
    qsizetype upper = 0;
    while (upper < count && samples.at(upper).first <= to)
        ++upper;

    switch (strategy) {
    case StatisticsCollector::Average: {
        // Over the time the samples cover: before the first one of a window that holds none
        // from before it (the server started, or the entity first reported, within it) there
        // was nothing to measure, and that time is no zero.
        const double duration = double(std::max(samples.first().first, from).msecsTo(to));
        // Divided once at the end: a value held all the time comes out as itself, which an
        // int field would otherwise lose to rounding before it is truncated.
        double sum = 0.0;
        // Walks backwards, each sample counting from its own time until the next one's. With 10
        // reported at 11:59:50 and 20 at 12:00:45, the minute from 12:00:00 weighs 20 by 15 s and
        // 10 by 45 s: 750 / 60 = 12.5.
        QDateTime cursor = to;
        for (qsizetype i = count - 1; i >= 0; --i) {
            const QDateTime &time = samples.at(i).first;
            const QDateTime start = std::max(time, from);
            const qint64 weight = start.msecsTo(cursor);
            // Not positive for a sample that was replaced before the window began, or by another
            // in the same millisecond: it held for none of the window.
            if (weight > 0)
                sum += double(weight) * value(samples.at(i));
            cursor = time;
        }
        return duration > 0 ? sum / duration : 0.0;
    }
    // If all samples are older than the window, the oldest one stands in.
    case StatisticsCollector::Earliest:
        return value(samples.at(lower < count ? lower : 0));
    case StatisticsCollector::Latest:
        return value(samples.at(upper > 0 ? upper - 1 : count - 1));
    case StatisticsCollector::Min:
    case StatisticsCollector::Max: {
        // Without a sample inside the window there is nothing to compare, so a neighbouring one is
        // used. Otherwise only samples inside it compete: a value held over from before counts for
        // Average but not here.
        if (lower >= upper)
            return value(samples.at(lower < count ? lower : 0));
        double best = value(samples.at(lower));
        for (qsizetype i = lower + 1; i < upper; ++i) {
            const double candidate = value(samples.at(i));
            if (strategy == StatisticsCollector::Min ? candidate < best : candidate > best)
                best = candidate;
        }
        return best;
    }
    default:
        break;
    }
    return 0.0;
}

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

StatisticsCollector::StatisticsCollector(ZonesController *zones, StatisticsDatabase *database,
                                         QObject *parent, const Clock &clock)
    : QObject(parent)
    , zones(zones)
    , database(database)
    , clock(clock)
{
    if (zones) {
        zoneTable = zones->zones();
        // Queued, so refreshZones runs later from this object's event loop, not inside the zones
        // controller's emission.
        connect(zones, &ZonesController::zonesChanged, this, &StatisticsCollector::refreshZones,
                Qt::QueuedConnection);
        connect(zones, &ZonesController::zonesRemoved, this, &StatisticsCollector::refreshZones,
                Qt::QueuedConnection);
        connect(zones, &ZonesController::zonesAdded, this, &StatisticsCollector::refreshZones,
                Qt::QueuedConnection);
    }
    for (QTimer *timer : {&minuteTimer, &aggregateTimer}) {
        timer->setSingleShot(true);
        // A coarse timer may fire early, and a flush before its boundary would be taken
        // for a clock jump.
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&minuteTimer, &QTimer::timeout, this, &StatisticsCollector::flush);
    connect(&aggregateTimer, &QTimer::timeout, this, &StatisticsCollector::flushAggregates);

    QMutexLocker locker(&mutex);
    const QDateTime now = utcNow();
    nextMinute = nextBoundary(now, MinuteMs);
    nextAggregate = nextBoundary(now, AggregateMs);
    restart(minuteTimer, now, nextMinute);
    restart(aggregateTimer, now, nextAggregate);
}

StatisticsCollector::~StatisticsCollector()
{
    {
        // Far from the boundary the flush would only resynchronise: nothing to write, and
        // no reason to warn at a regular shutdown.
        QMutexLocker locker(&mutex);
        // The same ten minutes that flushAggregates allows around its boundary.
        if (std::abs(utcNow().msecsTo(nextAggregate)) > 600000)
            return;
    }
    // Called once the block has released the mutex, which flushAggregates locks itself. Before the
    // boundary this writes the period early, with the window still ending at the boundary.
    flushAggregates();
}

QDateTime StatisticsCollector::utcNow() const
{
    // The instant alone: a local time turned into UTC costs a time-zone look-up per sample.
    return QDateTime::fromMSecsSinceEpoch(clock.msecsSinceEpoch(), Qt::UTC);
}

// The first multiple of the period, counted from midnight, that is strictly later than t. With a
// period of 60000 ms both 12:00:00.000 and 12:00:59.999 give 12:01:00, so passing in a boundary
// yields the following one; 23:59:30 gives the next midnight.
QDateTime StatisticsCollector::nextBoundary(const QDateTime &t, qint64 periodMs)
{
    const QDateTime dayStart = t.timeSpec() == Qt::TimeZone
            ? t.date().startOfDay(t.timeZone())
            : t.date().startOfDay(t.timeSpec(), t.offsetFromUtc());
    qint64 offset = periodMs;
    if (t.time().isValid()) {
        const qint32 ms = t.time().msecsSinceStartOfDay();
        offset = periodMs * (ms / periodMs + 1);
    }
    return dayStart.addMSecs(offset);
}

// The uid takes a fixed 16 bytes, so uid and interface cannot run into each other, and one uid
// reporting under two interfaces gets two buffers. flush rebuilds the key from a finished item and
// relies on getting the same bytes.
QByteArray StatisticsCollector::entityKey(const QUuid &uid, const QString &interface)
{
    return uid.toRfc4122() + interface.toLatin1();
}

QString StatisticsCollector::zoneDescription(const QString &interface, const QString &zoneName)
{
    return compactJson(QJsonObject{{u"collection"_s, u"zone"_s},
                                   {u"interface"_s, interface},
                                   {u"name"_s, zoneName}});
}

QString StatisticsCollector::deviceDescription(const Model::DeviceDescriptor &device,
                                               const Model::DeviceTypeInfo &type,
                                               const QString &interface)
{
    QJsonArray address{QJsonValue::fromVariant(device.address.toPlainVariant())};
    QStringList extensions(type.addressExtensions.cbegin(), type.addressExtensions.cend());
    // The order of an array shows in the text; sorting keeps it independent of the container's own
    // order. Extensions "b" and "a" always come out as address, value of "a", value of "b", with
    // null for a value the device lacks.
    std::sort(extensions.begin(), extensions.end());
    for (const QString &name : std::as_const(extensions))
        address.append(QJsonValue::fromVariant(device.persistentData.value(name)));
    QJsonObject object{{u"address"_s, address},
                       {u"collection"_s, u"none"_s},
                       {u"interface"_s, interface},
                       {u"radio"_s, device.radioUid.toString()},
                       {u"type"_s, device.url.toString()}};
    // A device without a name gets no "name" key at all, rather than a null one.
    const auto name = device.persistentData.constFind(u"name"_s);
    if (name != device.persistentData.cend())
        object.insert(u"name"_s, QJsonValue::fromVariant(*name));
    return compactJson(object);
}

// Made on first use and kept in the member. An empty string marks it as not made yet, which works
// because even an empty JSON object gives "{}". Call with the mutex held, as it reads deviceTypes
// and writes the member.
const QString &StatisticsCollector::memberDescription(Member &member,
                                                     const QString &interface) const
{
    if (member.description.isEmpty()) {
        // A device whose type is not known is described without address extensions.
        static const Model::DeviceTypeInfo noType;
        const auto type = deviceTypes.constFind(member.device.url.toString());
        member.description = deviceDescription(
                member.device, type == deviceTypes.cend() ? noType : *type, interface);
    }
    return member.description;
}

// A zone's buffer carries its uid. A device's buffer leaves it null and has the device as its
// member, whose key is then the uid. A buffer with neither gives a null uid.
QUuid StatisticsCollector::itemUid(const EntityBuffer &buffer)
{
    if (!buffer.uid.isNull())
        return buffer.uid;
    return buffer.members.isEmpty() ? QUuid() : buffer.members.cbegin().key();
}

void StatisticsCollector::setDeviceTypes(const std::vector<Model::DeviceTypeInfo> &types)
{
    QMutexLocker locker(&mutex);
    deviceTypes.clear();
    // A description names the type's address extensions: made again with the new types.
    for (QHash<QByteArray, EntityBuffer> *table : {&minuteBuffers, &aggregateBuffers}) {
        for (EntityBuffer &buffer : *table) {
            for (Member &member : buffer.members)
                member.description.clear();
        }
    }
    for (const Model::DeviceTypeInfo &type : types) {
        const QString url = type.url.toString();
        deviceTypes.insert(url, type);
        SchemaInfo info;
        info.interfaceUrl = type.statistics.interface;
        info.groupByZone = type.statistics.group == Model::DeviceTypeInfo::Statistics::Group::Zone;
        info.fields = type.statistics.fields;
        for (const auto &field : type.statistics.fields) {
            info.blobSchema.append({QString::fromUtf8(field.name.toLatin1()),
                                    StatisticsDatabase::Data::typeFromName(field.type)});
        }
        schemaInfos.insert(url, info);
    }
}

void StatisticsCollector::registerDevices(const std::vector<Model::DeviceTypeInfo> &types)
{
    setDeviceTypes(types);
}

// Only buffers the report; the database is first touched by the next flush.
void StatisticsCollector::logStatistics(const Model::DeviceDescriptor &device,
                                        const QVariant &value)
{
    const QString typeUrl = device.url.toString();
    QMutexLocker locker(&mutex);
    static const SchemaInfo noSchema;
    const auto knownSchema = schemaInfos.constFind(typeUrl);
    const SchemaInfo &schema = knownSchema == schemaInfos.cend() ? noSchema : *knownSchema;
    const QString interface = schema.interfaceUrl.toString();
    // Reached both by a type that was not set and by one that declares no statistics fields.
    if (interface.isEmpty() || schema.blobSchema.isEmpty()) {
        qWarning().noquote() << "Could not find statistics schema for device" << typeUrl
                             << device.address.toString();
        return;
    }

    QUuid entityUid;
    QString zoneName;
    QByteArray key;
    if (schema.groupByZone) {
        // Devices can go on naming a removed zone for a while; accepting their reports would bring
        // back the buffer that refreshZones dropped.
        if (device.zoneUid.isNull() || removedZones.contains(device.zoneUid))
            return;
        entityUid = device.zoneUid;
        const auto zone = zoneTable.constFind(device.zoneUid);
        // A zone the queued refresh has not brought in yet is described with an empty name; the
        // first report after the refresh sees a different name and makes the description again.
        if (zone != zoneTable.cend())
            zoneName = zone->name;
        key = entityKey(device.zoneUid, interface);
    } else {
        // entityUid stays null here, and that is how the other methods tell a device's buffer from
        // a zone's.
        key = entityKey(device.uid, interface);
    }

    auto buffer = minuteBuffers.find(key);
    if (buffer == minuteBuffers.end()) {
        // The buffer takes its own copies of the schema and strategies, so a flush needs no
        // look-up by device type.
        EntityBuffer created;
        created.uid = entityUid;
        created.type = interface;
        created.blobSchema = schema.blobSchema;
        for (const auto &field : schema.fields)
            created.strategies.insert(field.name, int(field.intervalStrategy));
        buffer = minuteBuffers.insert(key, created);
    }
    // A zone's description changes with its name only: the devices of a zone report one
    // after another, and it is made again only when the name is not the one described.
    if (!schema.groupByZone) {
        buffer->description.clear();
        buffer->describedName.clear();
    } else if (buffer->description.isEmpty() || buffer->describedName != zoneName) {
        buffer->description = zoneDescription(interface, zoneName);
        buffer->describedName = zoneName;
    }
    // A changed descriptor replaces the member with an empty description, so the next registration
    // describes the device as it is now.
    auto member = buffer->members.find(device.uid);
    if (member == buffer->members.end())
        buffer->members.insert(device.uid, Member{device, {}});
    else if (!(member->device == device))
        *member = Member{device, {}};
    // Stamped on arrival with the collector's clock; appending in that order is what keeps the
    // samples sorted for strategyResult. A value that is no map becomes an empty one.
    buffer->samples.append({utcNow(), value.toMap()});
}

// The descriptors are read when the queued call runs, not when the signal was emitted, so a burst
// of updates ends with the latest set.
void StatisticsCollector::followDevices(DevicesControllerBase &devices)
{
    connect(&devices, &DevicesControllerBase::devicesUpdated, this,
            [this, &devices] { retainDevices(devices.deviceDescriptors()); },
            Qt::QueuedConnection);
}

QSet<QUuid> StatisticsCollector::removedZoneUids() const
{
    QMutexLocker locker(&mutex);
    return removedZones;
}

// Forgets devices that are no longer configured. A device's buffer goes with its device, while a
// zone's buffer only loses the member and keeps its samples, because the zone itself remains.
void StatisticsCollector::retainDevices(const QHash<QUuid, Model::DeviceDescriptor> &configured)
{
    QSet<QUuid> namedZones;
    for (const Model::DeviceDescriptor &device : configured)
        namedZones.insert(device.zoneUid);
    QMutexLocker locker(&mutex);
    // A removed zone without devices gets no more reports: it need not be remembered.
    removedZones.removeIf([&namedZones](const QUuid &zone) { return !namedZones.contains(zone); });
    for (QHash<QByteArray, EntityBuffer> *table : {&minuteBuffers, &aggregateBuffers}) {
        for (auto buffer = table->begin(); buffer != table->end();) {
            if (buffer->uid.isNull()) {
                if (!configured.contains(itemUid(*buffer))) {
                    // erase returns the next buffer, so the increment at the loop's end has to be
                    // skipped or one buffer would be passed over.
                    buffer = table->erase(buffer);
                    continue;
                }
            } else {
                buffer->members.removeIf(
                        [&configured](const QHash<QUuid, Member>::iterator &member) {
                            return !configured.contains(member.key());
                        });
            }
            ++buffer;
        }
    }
}

void StatisticsCollector::refreshZones()
{
    if (!zones)
        return;
    // Fetched before locking, so the zones controller is not called while this mutex is held.
    const QHash<QUuid, Model::Zone> fresh = zones->zones();
    QMutexLocker locker(&mutex);
    // Zones in the old table but not in the fresh one are the removed ones, so this must run
    // before zoneTable is overwritten.
    for (auto zone = zoneTable.cbegin(); zone != zoneTable.cend(); ++zone) {
        if (!fresh.contains(zone.key()))
            removedZones.insert(zone.key());
    }
    zoneTable = fresh;
    // A removed zone would otherwise go on writing its held value every minute.
    for (QHash<QByteArray, EntityBuffer> *table : {&minuteBuffers, &aggregateBuffers}) {
        table->removeIf([this](const QHash<QByteArray, EntityBuffer>::iterator &buffer) {
            return !buffer->uid.isNull() && removedZones.contains(buffer->uid);
        });
    }
}

// Gives one sample stamped with the window's end, or nothing for a buffer without samples.
std::optional<StatisticsCollector::Sample> StatisticsCollector::aggregateWindow(
        const EntityBuffer &buffer, const QDateTime &from, const QDateTime &to)
{
    if (buffer.samples.isEmpty())
        return std::nullopt;
    // A lone sample is passed on unconverted and without its strategy. This is the usual case for
    // an entity that stayed silent: its held value goes out again under the new time.
    if (buffer.samples.size() == 1)
        return Sample{to, buffer.samples.first().second};
    QVariantMap values;
    for (const StatisticsDatabase::Field &field : buffer.blobSchema) {
        // A field without a strategy of its own is averaged.
        const int strategy = buffer.strategies.value(field.first, Average);
        values.insert(field.first,
                      typedResult(strategyResult(buffer.samples, field.first, strategy, from, to),
                                  field.second));
    }
    return Sample{to, values};
}

std::vector<StatisticsDatabase::LogItem> StatisticsCollector::collectItems(
        const QHash<QByteArray, EntityBuffer> &buffers, const QDateTime &from,
        const QDateTime &to) const
{
    std::vector<StatisticsDatabase::LogItem> items;
    for (const EntityBuffer &buffer : buffers) {
        const std::optional<Sample> result = aggregateWindow(buffer, from, to);
        if (!result)
            continue;
        // A single held sample goes out as it came; one that lacks a schema field (a report
        // that was no map, or a partial one) would make the database refuse the whole batch,
        // and with it every other entity's row.
        const auto missing = std::find_if(buffer.blobSchema.cbegin(), buffer.blobSchema.cend(),
                                          [&result](const StatisticsDatabase::Field &field) {
                                              return !result->second.contains(field.first);
                                          });
        // Only a lone sample can fail this, since a reduced one has had each schema field
        // inserted.
        if (missing != buffer.blobSchema.cend()) {
            qWarning().noquote() << "Statistics value without field" << missing->first
                                 << "dropped for" << itemUid(buffer).toString() << buffer.type;
            continue;
        }
        items.push_back({itemUid(buffer), buffer.type, buffer.blobSchema, result->first,
                         result->second});
    }
    return items;
}

// Registers the entities that have samples: a device under its own uid, a zone under its uid and
// then once more for each member device. Needs the mutex held and a database.
void StatisticsCollector::registerEntityAliases()
{
    // After the first refused registration of a minute (a full disk refuses them all) the
    // rest wait for the next minute: one failure in the log, not one for every entity.
    int left = 0;
    // Once one registration fails, the short-circuit skips the rest but still counts them: if the
    // second of five is refused, `left` ends at 4 after two calls.
    const auto registered = [&left](const std::function<bool()> &registration) {
        if (left > 0 || !registration())
            ++left;
    };
    for (EntityBuffer &buffer : minuteBuffers) {
        if (buffer.samples.isEmpty())
            continue;
        if (buffer.uid.isNull()) {
            for (auto member = buffer.members.begin(); member != buffer.members.end(); ++member) {
                // The description is made inside the lambda, so a skipped registration does not
                // build one.
                registered([&] {
                    return database->logEntity(member.key(), buffer.type, buffer.blobSchema,
                                               memberDescription(member.value(), buffer.type));
                });
            }
            continue;
        }
        registered([&] {
            return database->logEntity(buffer.uid, buffer.type, buffer.blobSchema,
                                       buffer.description);
        });
        for (auto member = buffer.members.begin(); member != buffer.members.end(); ++member) {
            registered([&] {
                return database->logEntity(buffer.uid, member.key(), buffer.type,
                                           buffer.blobSchema,
                                           memberDescription(member.value(), buffer.type));
            });
        }
    }
    if (left > 0) {
        qWarning().noquote() << "Statistics entities could not be registered:" << left
                             << "left for the next minute";
    }
}

// The kept sample is the value still held when the next window opens. A 5 reported once at
// 12:00:30 is therefore written at 12:01, 12:02 and on, until a new report, a removal or a clock
// jump ends it.
void StatisticsCollector::keepLatestSample(QHash<QByteArray, EntityBuffer> &buffers)
{
    for (EntityBuffer &buffer : buffers) {
        if (buffer.samples.size() > 1)
            buffer.samples.remove(0, buffer.samples.size() - 1);
    }
}

// Waits until a fixed boundary rather than for a fixed time, so lateness does not add up: a tick
// handled at 12:01:00.200 waits 59.8 s for 12:02. An overdue boundary gives 0 and fires at once;
// the upper limit keeps the cast to int in range.
void StatisticsCollector::restart(QTimer &timer, const QDateTime &now, const QDateTime &boundary)
{
    timer.start(int(std::clamp<qint64>(now.msecsTo(boundary), 0, AggregateMs)));
}

// Starts afresh from `now`, with the mutex held by the caller. Held values go too, so an entity
// writes nothing until it reports again. Both timers are set, since a jump seen by one moves the
// other's boundary as well.
void StatisticsCollector::resynchronise(const QDateTime &now)
{
    minuteBuffers.clear();
    aggregateBuffers.clear();
    nextMinute = nextBoundary(now, MinuteMs);
    nextAggregate = nextBoundary(now, AggregateMs);
    restart(minuteTimer, now, nextMinute);
    restart(aggregateTimer, now, nextAggregate);
}

// On false the buffers and boundaries have already been reset, so the caller must return at once
// without using them.
bool StatisticsCollector::onGrid(const QDateTime &now, const QDateTime &boundary,
                                 qint64 toleranceMs)
{
    if (std::abs(now.msecsTo(boundary)) <= toleranceMs)
        return true;
    // A clock jump, or a timer held up far too long: the buffered samples belong to no
    // window that can still be written.
    qWarning().noquote() << "Statistics flush far from its boundary"
                         << boundary.toString(Qt::ISODateWithMs) << "at"
                         << now.toString(Qt::ISODateWithMs) << "- buffers discarded";
    resynchronise(now);
    return false;
}

void StatisticsCollector::flush()
{
    QMutexLocker locker(&mutex);
    const QDateTime now = utcNow();
    // A flush due at 12:01:00 still closes that minute when it runs at 12:01:20; at 12:01:40 the
    // samples are discarded.
    if (!onGrid(now, nextMinute, 30000))
        return;
    // The planned boundary, not `now`, ends the window, so a late timer still writes rows at whole
    // minutes.
    const QDateTime tick = nextMinute;
    nextMinute = nextBoundary(tick, MinuteMs);

    // Entities are registered ahead of the rows that refer to them.
    if (database)
        registerEntityAliases();
    const std::vector<StatisticsDatabase::LogItem> items
            = collectItems(minuteBuffers, tick.addMSecs(-MinuteMs), tick);
    for (const StatisticsDatabase::LogItem &item : items) {
        const QByteArray key = entityKey(item.uid, item.type);
        auto aggregate = aggregateBuffers.find(key);
        if (aggregate == aggregateBuffers.end()) {
            // Takes over schema, strategies, members and descriptions, but not the raw samples:
            // the longer period is built from the minute results alone.
            EntityBuffer copy = minuteBuffers.value(key);
            copy.samples.clear();
            aggregate = aggregateBuffers.insert(key, copy);
        }
        aggregate->samples.append({item.time, item.values});
    }
    if (database) {
        database->log(items, StatisticsDatabase::Minute);
        // The running period is written again each minute under the time of its end, so a stop
        // midway loses little. Until later minutes arrive, Average counts the latest value as held
        // to that end.
        database->logOrReplace(collectItems(aggregateBuffers,
                                            nextAggregate.addMSecs(-AggregateMs), nextAggregate),
                               StatisticsDatabase::Hourly);
    }
    // Only after the window has been collected: trimming earlier would leave one sample to reduce.
    keepLatestSample(minuteBuffers);
    restart(minuteTimer, now, nextMinute);
}

// Closes the period with its final row and moves to the next one. The last minute result stays in
// the buffer as the value held at the new period's start.
void StatisticsCollector::flushAggregates()
{
    QMutexLocker locker(&mutex);
    const QDateTime now = utcNow();
    if (!onGrid(now, nextAggregate, 600000))
        return;
    const QDateTime tick = nextAggregate;
    nextAggregate = nextBoundary(tick, AggregateMs);
    if (database) {
        database->logOrReplace(collectItems(aggregateBuffers, tick.addMSecs(-AggregateMs), tick),
                               StatisticsDatabase::Hourly);
    }
    keepLatestSample(aggregateBuffers);
    restart(aggregateTimer, now, nextAggregate);
}
