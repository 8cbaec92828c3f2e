// Minute rows of lamps and electricity meters written straight into a server instance's
// statistics store ("<data folder>/db"), as the collector writes them, for tests and
// benchmarks that need history without waiting for it: a lamp type's rows under its zone's
// uid (the server keeps them per zone), a meter's under its own. Write while the instance is
// stopped. GUI or test thread.
#pragma once

#include "manualclock.h"
#include "model/devicetypeinfo.h"
#include "storage/heartbeatdatabase.h"
#include "storage/statisticsdatabase.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <vector>

namespace StatisticsFiller {

inline const QString lampType = QStringLiteral("Lamp.qml");

// The lamp's one field, its power in percent.
inline StatisticsDatabase::BlobSchema lampSchema()
{
    return {{QStringLiteral("power"), StatisticsDatabase::Data::Int}};
}

// Voltage, current, power and cos φ of phases A, B and C ("_0" to "_2"), and the energy.
inline StatisticsDatabase::BlobSchema meterSchema()
{
    StatisticsDatabase::BlobSchema schema;
    for (int phase = 0; phase < 3; ++phase) {
        for (const char *reading : {"voltage_", "amperage_", "power_", "cosphi_"})
            schema.append({QLatin1String(reading) + QString::number(phase),
                           StatisticsDatabase::Data::Double});
    }
    schema.append({QStringLiteral("power_accum"), StatisticsDatabase::Data::Double});
    return schema;
}

// The lamps' power at minute m of the rows: a saw from 0 to 110 %.
inline int lampPowerAt(qint64 minute)
{
    return int((minute * 7) % 111);
}

// The meter's readings at minute m: every field follows 220 plus a slow ramp, the energy grows.
inline QVariantMap meterValuesAt(const StatisticsDatabase::BlobSchema &schema, qint64 minute)
{
    QVariantMap values;
    const double base = 220.0 + double(minute % 1000) / 100.0;
    for (const auto &field : schema)
        values.insert(field.first, base);
    values.insert(QStringLiteral("power_accum"), double(minute) / 60.0);
    return values;
}

struct Owner
{
    QUuid uid; // the zone's for a zone-kept type, else the device's
    QString type;
    StatisticsDatabase::BlobSchema schema;
    QString name;
    std::function<QVariantMap(qint64 minute)> valuesAt;
};

inline Owner lampZone(const QUuid &zone, const QString &type = lampType,
                      const QString &name = QStringLiteral("Zone"))
{
    return {zone, type, lampSchema(), name, [](qint64 minute) {
                return QVariantMap{{QStringLiteral("power"), lampPowerAt(minute)}};
            }};
}

inline Owner meter(const QUuid &uid, const QString &type, const QString &name = QStringLiteral("Meter"))
{
    const StatisticsDatabase::BlobSchema schema = meterSchema();
    return {uid, type, schema, name,
            [schema](qint64 minute) { return meterValuesAt(schema, minute); }};
}

// A device type's rows exactly as its server keeps them: under the type's statistics
// interface, with the schema of its declared fields, so they join what the collector writes
// live. "power" follows the lamps' saw, a bool field alternates, every other field the
// meters' ramp. `uid` is the zone's for a type kept per zone, else the device's.
inline Owner ofType(const QUuid &uid, const Model::DeviceTypeInfo &type, const QString &name)
{
    StatisticsDatabase::BlobSchema schema;
    for (const auto &field : type.statistics.fields)
        schema.append({field.name, StatisticsDatabase::Data::typeFromName(field.type)});
    return {uid, type.statistics.interface.toString(), schema, name, [schema](qint64 minute) {
                QVariantMap values;
                const double ramp = 220.0 + double(minute % 1000) / 100.0;
                for (const auto &field : schema) {
                    if (field.first == QLatin1String("power"))
                        values.insert(field.first, lampPowerAt(minute));
                    else if (field.second == StatisticsDatabase::Data::Bool)
                        values.insert(field.first, minute % 2 == 0);
                    else if (field.second == StatisticsDatabase::Data::Int)
                        values.insert(field.first, int(minute % 100));
                    else
                        values.insert(field.first, ramp);
                }
                return values;
            }};
}

// `count` rows of every owner from `from`, one per minute (Minute) or per hour (Hourly, the
// values of the hour's first minute), written a day's minutes per batch; false when a write
// failed. A minute for which `written` (when given) is false gets no rows, as a minute in
// which no server ran.
inline bool fill(const QString &dataFolder, const std::vector<Owner> &owners,
                 const QDateTime &from, qint64 count,
                 StatisticsDatabase::LogType logType = StatisticsDatabase::Minute,
                 const std::function<bool(qint64 minute)> &written = {})
{
    const qint64 step = logType == StatisticsDatabase::Hourly ? 60 : 1;
    const qint64 minutes = count * step;
    StatisticsDatabase database(dataFolder + QStringLiteral("/db"));
    for (const Owner &owner : owners) {
        if (!database.logEntity(owner.uid, owner.type, owner.schema, owner.name))
            return false;
    }
    constexpr qint64 batch = 24 * 60;
    std::vector<StatisticsDatabase::LogItem> rows;
    for (qint64 first = 0; first < minutes; first += batch) {
        rows.clear();
        for (qint64 minute = first; minute < std::min(minutes, first + batch); minute += step) {
            if (written && !written(minute))
                continue;
            for (const Owner &owner : owners) {
                rows.push_back({owner.uid, owner.type, owner.schema, from.addSecs(60 * minute),
                                owner.valuesAt(minute)});
            }
        }
        if (!database.log(rows, logType))
            return false;
    }
    return true;
}

// Replaces the instance's heartbeat ("<data folder>/backend") with one run from `from` to
// `to`, as a server running over that time would have left it: the server passes on fault
// records only from the times it ran, and a run added after the instance's own later ones
// would not count. False when the old heartbeat could not be removed. Write while the
// instance is stopped.
inline bool markRunning(const QString &dataFolder, const QDateTime &from, const QDateTime &to)
{
    const QString folder = dataFolder + QStringLiteral("/backend");
    DbManager old(QDir(folder), QStringLiteral("heartbeat"), DbManager::Wal);
    if (old.exists() && !old.remove())
        return false;
    ManualClock clock(from);
    HeartbeatDatabase heartbeat(folder, nullptr, clock);
    clock.set(to);
    heartbeat.onMinuteTick();
    return true;
}

} // namespace StatisticsFiller
