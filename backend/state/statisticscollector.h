// Turns the statistics values that devices report into rows of the statistics database:
// per device, or per zone for types that group their statistics by zone, one row per whole
// UTC minute and one running aggregate row per 20-minute window (hh:00, hh:20, hh:40 UTC),
// and the uid aliases that find an entity by its zone or any of its devices.
//
// Belongs to the server instance's thread, where its timers and the zone refresh run.
// logStatistics, setDeviceTypes (registerDevices) and retainDevices may be called from any
// thread. One non-recursive mutex guards every table; while it is held the collector calls
// nothing but the statistics database, so a caller's own lock (the devices controller's)
// always comes before it.
#pragma once

#include "devices/devicestatisticssink.h"
#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"
#include "model/zone.h"
#include "storage/clock.h"
#include "storage/statisticsdatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

class DevicesControllerBase;
class ZonesController;

class StatisticsCollector final : public QObject, public DeviceStatisticsSink
{
public:
    static constexpr qint64 MinuteMs = 60000;
    static constexpr qint64 AggregateMs = 1200000;

    // Codes of the "intervalStrategy" texts.
    enum Strategy : int { Average = 0, Earliest = 1, Latest = 2, Min = 3, Max = 4 };

    // The statistics declaration of one device type.
    struct SchemaInfo
    {
        QUrl interfaceUrl;
        bool groupByZone = false;
        std::vector<Model::DeviceTypeInfo::Statistics::Field> fields;
        StatisticsDatabase::BlobSchema blobSchema;
    };

    using Sample = std::pair<QDateTime, QVariantMap>;

    // A reporting device as last reported. Its description is read only when the minute's
    // aliases are written, so it is made then, and again only after the device changed.
    struct Member
    {
        Model::DeviceDescriptor device;
        QString description; // empty until made
    };

    // The samples of one entity (a device, or a zone with its member devices).
    struct EntityBuffer
    {
        QHash<QUuid, Member> members; // by device uid
        QUuid uid; // the zone of a zone entity; null for a device entity
        QString description; // zone description; empty for a device entity
        QString describedName; // the zone name `description` was made with
        QString type; // statistics interface
        StatisticsDatabase::BlobSchema blobSchema;
        QHash<QString, int> strategies; // field name -> Strategy
        QList<Sample> samples; // in arrival order
    };

    // Both must outlive the collector. Starts both timers toward the next boundaries.
    StatisticsCollector(ZonesController *zones, StatisticsDatabase *database,
                        QObject *parent = nullptr, const Clock &clock = Clock::system());
    // Rewrites the current window's aggregate rows once; the current minute's raw samples
    // are not written.
    ~StatisticsCollector() override;

    StatisticsCollector(const StatisticsCollector &) = delete;
    StatisticsCollector &operator=(const StatisticsCollector &) = delete;

    // Replaces the known types; schemas of types that are no longer given stay.
    void setDeviceTypes(const std::vector<Model::DeviceTypeInfo> &types);
    void registerDevices(const std::vector<Model::DeviceTypeInfo> &types) override;
    // Buffers one report, usually a map of the type's field names to numbers or booleans.
    void logStatistics(const Model::DeviceDescriptor &device, const QVariant &value) override;
    // Drops what devices outside `configured` left behind: their device entities, and their
    // membership of zone entities; forgets removed zones no configured device names any more.
    void retainDevices(const QHash<QUuid, Model::DeviceDescriptor> &configured);
    // Calls retainDevices with the devices' table whenever it changes; queued, so that it
    // runs after the removed objects have been let go (and report no more).
    void followDevices(DevicesControllerBase &devices);
    // Zones removed while configured devices still name them: their late reports are dropped.
    QSet<QUuid> removedZoneUids() const;

    // Minute and 20-minute flushes, run by the timers at their boundaries.
    void flush();
    void flushAggregates();
    // Copies the zones again; entities of zones that are gone are dropped.
    void refreshZones();

    // The first multiple of `periodMs` since the start of t's day that lies after t.
    static QDateTime nextBoundary(const QDateTime &t, qint64 periodMs);
    static QByteArray entityKey(const QUuid &uid, const QString &interface);
    // The one result of a buffer over the window [from, to], stamped `to`; none without
    // samples. An average weighs each sample until the next one, over the part of the window
    // from its first sample (or its start, for a sample held from before it) to its end.
    static std::optional<Sample> aggregateWindow(const EntityBuffer &buffer, const QDateTime &from,
                                                 const QDateTime &to);

private:
    static QString zoneDescription(const QString &interface, const QString &zoneName);
    static QString deviceDescription(const Model::DeviceDescriptor &device,
                                     const Model::DeviceTypeInfo &type, const QString &interface);
    // The member's description for the entity's interface, made on the first read.
    const QString &memberDescription(Member &member, const QString &interface) const;
    static QUuid itemUid(const EntityBuffer &buffer);
    static void keepLatestSample(QHash<QByteArray, EntityBuffer> &buffers);

    // Under the mutex.
    void registerEntityAliases();
    std::vector<StatisticsDatabase::LogItem> collectItems(const QHash<QByteArray, EntityBuffer> &buffers,
                                                          const QDateTime &from,
                                                          const QDateTime &to) const;
    void resynchronise(const QDateTime &now);
    // False, after resynchronising, when a flush runs farther than the tolerance from its
    // boundary.
    bool onGrid(const QDateTime &now, const QDateTime &boundary, qint64 toleranceMs);
    void restart(QTimer &timer, const QDateTime &now, const QDateTime &boundary);
    QDateTime utcNow() const;

    mutable QMutex mutex;
    ZonesController *const zones;
    StatisticsDatabase *const database;
    const Clock &clock;
    QHash<QString, Model::DeviceTypeInfo> deviceTypes;
    QHash<QUuid, Model::Zone> zoneTable;
    // Zones seen and then removed: late reports into them are dropped.
    QSet<QUuid> removedZones;
    QHash<QString, SchemaInfo> schemaInfos;
    QHash<QByteArray, EntityBuffer> minuteBuffers;
    QHash<QByteArray, EntityBuffer> aggregateBuffers;
    QTimer minuteTimer;
    QTimer aggregateTimer;
    QDateTime nextMinute;
    QDateTime nextAggregate;
};
