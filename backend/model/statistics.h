// The answer to one statistics query: per entity and kind of statistics, a series of
// samples over a period. Plain value, usable on any thread.
//
// The merging, range and variant operations are defined in the conversion library:
// link tarvik_conversion to use them. A sample's own operations are defined here.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace Model {

struct Statistics
{
    // The series a statistics query asks the server for.
    enum Resolution : int32_t {
        Minute = 0,
        Hour = 1,
    };

    // One value of a sample as a plain number with the kind it was stored as (a count stays
    // an integer, a switch a boolean for whoever shows it). A value that is no number (a
    // client may be sent anything) lives in its sample's `others`, at `other`.
    struct Value
    {
        enum Kind : quint8 { Double, Int, Bool, Other };

        Value() = default;
        constexpr explicit Value(double number, Kind kind = Double)
            : number(number)
            , kind(kind)
        { }

        bool operator==(const Value &other) const = default;

        double number = 0;
        quint32 other = 0;
        Kind kind = Double;
    };

    // One sample: its time as UTC milliseconds with the offset of the local time zone at that
    // instant, and its values. Cheap to make in bulk: no date-time object and no variant
    // per sample.
    struct Sample
    {
        static constexpr qint64 NoTime = std::numeric_limits<qint64>::min();

        Sample() = default;
        // Takes the time's instant and the local zone's offset at it; an invalid time stays
        // invalid. Each value keeps its kind when it is a number or a boolean.
        Sample(const QDateTime &time, const QVariantList &values);
        Sample(qint64 msecs, int offsetSeconds, std::vector<Value> values)
            : msecs(msecs)
            , offsetSeconds(offsetSeconds)
            , values(std::move(values))
        { }

        bool operator==(const Sample &other) const = default;

        bool hasTime() const { return msecs != NoTime; }
        // The local time of the sample (as a date-time at the local offset it was taken at);
        // null without a time.
        QDateTime time() const;
        qsizetype valueCount() const { return qsizetype(values.size()); }
        // The value at `index` as a double, an int or a bool after its kind; an invalid
        // variant past the end.
        QVariant value(qsizetype index) const;
        // Every value, in order, as `value` gives them.
        QVariantList valueList() const;
        // Appends a value read from a variant: a number or a boolean as such, anything else
        // kept as it came.
        void appendValue(const QVariant &variant);

        qint64 msecs = NoTime;
        int offsetSeconds = 0;
        std::vector<Value> values; // one per name of the series' schema, in its order
        QVariantList others; // values that are no number, usually none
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

// The local time zone's offset from UTC at given instants. It asks the zone once per span
// between two of its transitions, not once per instant, so a year of samples costs a few
// look-ups. One object per read, used by one thread; a zone change of the system reaches the
// next object.
class LocalOffsets
{
public:
    LocalOffsets();

    // Seconds east of UTC at `msecs` since the epoch (UTC).
    int at(qint64 msecs);
    // The UTC milliseconds of a local wall-clock time given as milliseconds since
    // 1970-01-01T00:00 local, for the wall times of one series in order. A wall time that a
    // change back repeats is the earlier instant unless that lies before the last one read;
    // one in the gap of a change forward is read as a local date-time reads it.
    qint64 fromLocalWall(qint64 wallMsecs);

private:
    void findSpan(qint64 msecs);
    qint64 wallToUtc(qint64 wallMsecs);

    QTimeZone m_zone;
    qint64 m_spanStart = 0;
    qint64 m_spanEnd = 0; // empty span: nothing asked yet
    int m_offset = 0;
    qint64 m_lastRead = Statistics::Sample::NoTime;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Statistics)
