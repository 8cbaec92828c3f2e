// The answer to one statistics query: per entity and kind of statistics, a series of
// samples over a period. Plain value, usable on any thread.
//
// The merging, range and variant operations are defined in the conversion library:
// link tarvik_conversion to use them.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <vector>

namespace Model {

struct Statistics
{
    // The series a statistics query asks the server for.
    enum Resolution : int32_t {
        Minute = 0,
        Hour = 1,
    };

    struct Sample
    {
        Sample() = default;
        Sample(const QDateTime &time, const QVariantList &values)
            : time(time)
            , values(values)
        { }

        bool operator==(const Sample &other) const = default;

        QDateTime time;
        QVariantList values; // one per name of the series' schema, in its order
    };

    struct Item
    {
        bool operator==(const Item &other) const = default;

        // Times of the first and last sample in stored order; null without samples.
        QDateTime firstTime() const;
        QDateTime lastTime() const;
        // Schema name -> value of one sample, as far as both reach; the time is left out.
        QVariantMap sampleToMap(const Sample &sample) const;

        QUuid uid; // the device or zone of the series
        QString type; // the kind of statistics
        QStringList schema; // names of the values every sample carries
        std::vector<Sample> values;
    };

    Statistics() = default;
    explicit Statistics(std::vector<Item> items, const QDateTime &from = {},
                        const QDateTime &to = {});

    bool operator==(const Statistics &other) const = default;

    // Samples over all series.
    qint64 valueCount() const;
    // Earliest first sample, starting from `to`; latest last sample, starting from
    // `from`. A series without samples makes dataStart null.
    QDateTime dataStart() const;
    QDateTime dataEnd() const;

    // Appends the samples to the first series with the same uid, schema and type, or
    // appends a new series (also when there are no samples). Nothing is sorted.
    void mergeItem(const QUuid &uid, const QStringList &schema, const QString &type,
                   const std::vector<Sample> &samples);
    void mergeItem(const QUuid &uid, const QStringList &schema, const QString &type,
                   std::vector<Sample> &&samples);
    void addSample(const QUuid &uid, const QStringList &schema, const QString &type,
                   const QDateTime &time, const QVariantList &values);
    // Widens the period to cover the other's and merges each of its series.
    void merge(const Statistics &other);

    // The nested map that QML passes around unopened: "from", "to", "data" with one
    // map per series ("uid", "type", "schema", "values" of {"time", "data"}).
    static QVariant toVariant(const Statistics &statistics);
    // Reads what toVariant writes; series are appended as they come, never merged.
    static Statistics fromVariant(const QVariant &variant);

    std::vector<Item> items;
    QDateTime from;
    QDateTime to;
    // Empty unless the query failed (no answer, an error, an unreadable answer): then why,
    // for the user. Lets a view tell a failure from a period without data.
    QString failure;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Statistics)
