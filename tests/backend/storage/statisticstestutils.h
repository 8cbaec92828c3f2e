// Shared pieces of the statistics database tests: the kinds of series a site records and
// a volume whose size figures the test sets.
#pragma once

#include "storage/statisticsdatabase.h"
#include "storage/volumeinfo.h"

#include <QMutex>

namespace StatisticsTest {

using Data = StatisticsDatabase::Data;
using BlobSchema = StatisticsDatabase::BlobSchema;

// A 64-bit constant, so that products such as 100 * GiB do not overflow an int.
constexpr qint64 GiB = 1'073'741'824;

inline BlobSchema lampSchema()
{
    return {{QStringLiteral("power"), Data::Int}};
}

inline BlobSchema contactorSchema()
{
    return {{QStringLiteral("state"), Data::Bool}};
}

inline BlobSchema sensorSchema()
{
    return {{QStringLiteral("value"), Data::Double}};
}

// Goes phase by phase: voltage_0, amperage_0, power_0, cosphi_0, then voltage_1, twelve names in
// all.
inline QStringList meterReadings()
{
    QStringList names;
    for (int phase = 0; phase < 3; ++phase) {
        for (const char *reading : {"voltage_", "amperage_", "power_", "cosphi_"})
            names << QLatin1String(reading) + QString::number(phase);
    }
    return names;
}

inline BlobSchema meterSchema()
{
    BlobSchema schema;
    for (const QString &name : meterReadings())
        schema.append({name, Data::Double});
    // Follows the twelve phase readings as the thirteenth column and carries no phase number.
    schema.append({QStringLiteral("power_accum"), Data::Double});
    return schema;
}

// The path given to measure is ignored. Both methods take the mutex, so a test may call set while
// another thread measures.
class FixedVolume final : public VolumeInfo
{
public:
    explicit FixedVolume(Figures figures = {100 * GiB, 50 * GiB, 51 * GiB})
        : figures(figures)
    { }

    Figures measure(const QString &) const override
    {
        QMutexLocker locker(&mutex);
        return figures;
    }

    void set(const Figures &value)
    {
        QMutexLocker locker(&mutex);
        figures = value;
    }

private:
    // Mutable because measure is const and still has to lock it.
    mutable QMutex mutex;
    Figures figures;
};

} // namespace StatisticsTest

// Lets a schema be stored in a QVariant, as the data columns of Qt Test require.
Q_DECLARE_METATYPE(StatisticsDatabase::BlobSchema)
