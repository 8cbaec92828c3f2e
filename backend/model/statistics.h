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
#include <initializer_list>
#include <iterator>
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

    // Storage of a series' blocks. A year of minute rows is tens of megabytes; the kernel
    // maps such a block in 4 KiB pages, one fault on first touch each, which costs more than
    // reading the rows. Large blocks are therefore asked for in huge pages where the system
    // offers them; small ones come from the heap as usual.
    struct BlockStorage
    {
        static void *allocate(std::size_t bytes);
        static void deallocate(void *block, std::size_t bytes) noexcept;
    };
    template<typename T>
    struct BlockAllocator
    {
        using value_type = T;
        BlockAllocator() = default;
        template<typename U>
        BlockAllocator(const BlockAllocator<U> &) noexcept
        { }
        T *allocate(std::size_t count)
        {
            return static_cast<T *>(BlockStorage::allocate(count * sizeof(T)));
        }
        void deallocate(T *block, std::size_t count) noexcept
        {
            BlockStorage::deallocate(block, count * sizeof(T));
        }
        template<typename U>
        bool operator==(const BlockAllocator<U> &) const noexcept
        {
            return true;
        }
    };

    class Series;

    // One sample of a series as its readers see it: the time in the same fields as a
    // sample's, the values read from the series' block without a copy.
    class SampleRef
    {
    public:
        SampleRef(const Series &series, qsizetype index);

        bool hasTime() const { return msecs != Sample::NoTime; }
        QDateTime time() const;
        qsizetype valueCount() const;
        QVariant value(qsizetype index) const;
        QVariantList valueList() const;
        // A sample of its own with the same time and values.
        Sample toSample() const;
        operator Sample() const { return toSample(); }

        bool operator==(const SampleRef &other) const;
        bool operator==(const Sample &other) const;

        qint64 msecs = Sample::NoTime;
        int offsetSeconds = 0;

    private:
        const Series *m_series;
        qsizetype m_index;
    };

    // The samples of one series, in one block: a head per sample (its time and where its
    // values start) and every value as a plain 8-byte number. Value kinds are kept per
    // column (from the schema); only a series whose samples differ from them (which a reply
    // may carry) keeps a kind per value. A year of minute rows thus costs a few allocations,
    // not one per sample.
    class Series
    {
    public:
        class const_iterator
        {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = SampleRef;
            using difference_type = qsizetype;
            using pointer = void;
            using reference = SampleRef;

            const_iterator() = default;
            const_iterator(const Series *series, qsizetype index)
                : m_series(series)
                , m_index(index)
            { }
            SampleRef operator*() const { return SampleRef(*m_series, m_index); }
            const_iterator &operator++()
            {
                ++m_index;
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator before = *this;
                ++m_index;
                return before;
            }
            bool operator==(const const_iterator &other) const = default;

        private:
            const Series *m_series = nullptr;
            qsizetype m_index = 0;
        };

        Series() = default;
        // An empty series whose values have these kinds, column by column.
        explicit Series(std::vector<Value::Kind> columnKinds);
        Series(std::initializer_list<Sample> samples);
        Series(const std::vector<Sample> &samples);

        std::size_t size() const { return m_heads.size(); }
        bool empty() const { return m_heads.empty(); }
        SampleRef operator[](qsizetype index) const { return SampleRef(*this, index); }
        SampleRef at(qsizetype index) const { return SampleRef(*this, index); }
        SampleRef front() const { return SampleRef(*this, 0); }
        SampleRef back() const { return SampleRef(*this, qsizetype(size()) - 1); }
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, qsizetype(size())}; }

        void reserve(qsizetype samples, qsizetype values);
        void clear();
        void push_back(const Sample &sample);
        void emplace_back(const QDateTime &time, const QVariantList &values);
        void append(const Series &other);

        // Starts a sample; the appends below give its values in order.
        void beginSample(qint64 msecs, int offsetSeconds);
        void appendNumber(double number, Value::Kind kind);
        // A number or a boolean as such, anything else kept as it came.
        void appendValue(const QVariant &variant);
        // Replaces one value of a sample; an index past the sample's values is ignored.
        void setValue(qsizetype sample, qsizetype index, const QVariant &value);

        // What a sample holds, for its reference.
        qint64 msecsAt(qsizetype sample) const { return m_heads[std::size_t(sample)].msecs; }
        int offsetAt(qsizetype sample) const
        {
            return m_heads[std::size_t(sample)].offsetSeconds;
        }
        qsizetype valueCountAt(qsizetype sample) const;
        QVariant valueAt(qsizetype sample, qsizetype index) const;
        Value numberAt(qsizetype sample, qsizetype index) const;

        bool operator==(const Series &other) const;
        bool operator==(const std::vector<Sample> &samples) const;

    private:
        struct Head
        {
            qint64 msecs;
            qint64 start; // of its values in m_numbers
            int offsetSeconds;
        };

        Value::Kind kindAt(qsizetype cell, qsizetype column) const;
        void spreadKinds();

        std::vector<Head, BlockAllocator<Head>> m_heads;
        std::vector<double, BlockAllocator<double>> m_numbers; // an Other's number is its index in m_others
        std::vector<Value::Kind> m_columnKinds;
        std::vector<Value::Kind> m_cellKinds; // empty while every value has its column's kind
        QVariantList m_others;
    };

    struct Item
    {
        bool operator==(const Item &other) const = default;

        // Times of the first and last sample in stored order; null without samples.
        QDateTime firstTime() const;
        QDateTime lastTime() const;
        // Schema name -> value of one sample, as far as both reach; the time is left out.
        QVariantMap sampleToMap(const Sample &sample) const;
        QVariantMap sampleToMap(const SampleRef &sample) const;

        QUuid uid; // the device or zone of the series
        QString type; // the kind of statistics
        QStringList schema; // names of the values every sample carries
        Series values;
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
                   const Series &samples);
    void mergeItem(const QUuid &uid, const QStringList &schema, const QString &type,
                   Series &&samples);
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
