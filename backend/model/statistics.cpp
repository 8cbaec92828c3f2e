// The sample record's own operations and the local offsets the readers make sample times
// with: what every user of the record needs, server or client.
#include "model/statistics.h"

#include <cstdlib>
#include <new>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace Model {

namespace {

// Blocks from this size on are aligned to, and rounded up to, whole huge pages.
constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
// From 4 MiB on, rounding up adds less than 2 MiB, so under half of what was asked for.
constexpr std::size_t hugeBlockBytes = 2 * hugePageBytes;

// The Int case needs a number within int range, which numberOf ensures for the variants it reads.
// An Other gives an invalid variant, as its number is no value; callers look it up in their list
// first.
QVariant variantOf(double number, Statistics::Value::Kind kind)
{
    switch (kind) {
    case Statistics::Value::Double:
        return number;
    case Statistics::Value::Int:
        return int(number);
    case Statistics::Value::Bool:
        return number != 0;
    case Statistics::Value::Other:
        break;
    }
    return {};
}

// A number or a boolean as the value of that kind; anything else as an Other.
Statistics::Value numberOf(const QVariant &variant)
{
    using Value = Statistics::Value;
    switch (variant.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(variant.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Value(variant.toDouble(), Value::Int);
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // The JSON layer reads whole numbers as 64-bit integers: those an int holds read back
        // as an int; others are kept as they came.
        bool ok = false;
        // An unsigned value above the qint64 range wraps here: 2^64 - 1 becomes -1 and would pass
        // the signed range test, hence the second, unsigned test. A value such as 3000000000 fails
        // the test and is kept as an Other, with its original type.
        const qint64 number = variant.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<int>::min()
            && number <= std::numeric_limits<int>::max()
            && (variant.metaType().id() != QMetaType::ULongLong
                || variant.toULongLong() <= quint64(std::numeric_limits<int>::max()))) {
            return Value(double(number), Value::Int);
        }
        break;
    }
    case QMetaType::Bool:
        return Value(variant.toBool() ? 1.0 : 0.0, Value::Bool);
    default:
        break;
    }
    // The caller has to store the variant itself and record its index; this result carries
    // neither.
    return Value(0, Value::Other);
}

} // namespace

Statistics::Sample::Sample(const QDateTime &time, const QVariantList &values)
{
    if (time.isValid()) {
        msecs = time.toMSecsSinceEpoch();
        // A time given in UTC or at another offset keeps its instant but gets the local zone's
        // offset, so samples made from differently specified times compare equal.
        offsetSeconds = time.timeSpec() == Qt::LocalTime
                ? time.offsetFromUtc()
                : QDateTime::fromMSecsSinceEpoch(msecs).offsetFromUtc();
    }
    this->values.reserve(std::size_t(values.size()));
    for (const QVariant &variant : values)
        appendValue(variant);
}

void Statistics::Sample::appendValue(const QVariant &variant)
{
    Value value = numberOf(variant);
    if (value.kind == Value::Other) {
        // The index is taken before the append, so it is the position the variant is about to get.
        value.other = quint32(others.size());
        others.append(variant);
    }
    values.push_back(value);
}

QDateTime Statistics::Sample::time() const
{
    // NoTime is an ordinary number to the conversion, so it has to be caught before.
    if (!hasTime())
        return {};
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetSeconds);
}

QVariant Statistics::Sample::value(qsizetype index) const
{
    if (index < 0 || index >= valueCount())
        return {};
    const Value &value = values[std::size_t(index)];
    if (value.kind == Value::Other)
        return others.value(value.other);
    return variantOf(value.number, value.kind);
}

QVariantList Statistics::Sample::valueList() const
{
    QVariantList list;
    list.reserve(valueCount());
    for (qsizetype i = 0; i < valueCount(); ++i)
        list.append(value(i));
    return list;
}


// Series ------------------------------------------------------------------------------

Statistics::SampleRef::SampleRef(const Series &series, qsizetype index)
    : msecs(series.msecsAt(index))
    , offsetSeconds(series.offsetAt(index))
    , m_series(&series)
    , m_index(index)
{ }

QDateTime Statistics::SampleRef::time() const
{
    if (!hasTime())
        return {};
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetSeconds);
}

qsizetype Statistics::SampleRef::valueCount() const
{
    return m_series->valueCountAt(m_index);
}

QVariant Statistics::SampleRef::value(qsizetype index) const
{
    return m_series->valueAt(m_index, index);
}

QVariantList Statistics::SampleRef::valueList() const
{
    QVariantList list;
    const qsizetype count = valueCount();
    list.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        list.append(value(i));
    return list;
}

// Plain numbers are copied with their kind, without a variant in between. An Other goes through
// appendValue, because its number is an index into the series' list and the new sample needs an
// index into its own.
Statistics::Sample Statistics::SampleRef::toSample() const
{
    Sample sample;
    sample.msecs = msecs;
    sample.offsetSeconds = offsetSeconds;
    const qsizetype count = valueCount();
    sample.values.reserve(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const Value value = m_series->numberAt(m_index, i);
        if (value.kind == Value::Other)
            sample.appendValue(m_series->valueAt(m_index, i));
        else
            sample.values.push_back(value);
    }
    return sample;
}

// Kinds have to match too: an Int 1 differs from a Double 1. Others are compared by their
// variants, since equal ones can sit at different indices in two series. A NaN is unequal even to
// itself.
bool Statistics::SampleRef::operator==(const SampleRef &other) const
{
    if (msecs != other.msecs || offsetSeconds != other.offsetSeconds
        || valueCount() != other.valueCount())
        return false;
    for (qsizetype i = 0; i < valueCount(); ++i) {
        const Value a = m_series->numberAt(m_index, i);
        const Value b = other.m_series->numberAt(other.m_index, i);
        if (a.kind != b.kind)
            return false;
        if (a.kind == Value::Other ? value(i) != other.value(i) : a.number != b.number)
            return false;
    }
    return true;
}

bool Statistics::SampleRef::operator==(const Sample &other) const
{
    if (msecs != other.msecs || offsetSeconds != other.offsetSeconds
        || valueCount() != other.valueCount())
        return false;
    for (qsizetype i = 0; i < valueCount(); ++i) {
        const Value a = m_series->numberAt(m_index, i);
        const Value &b = other.values[std::size_t(i)];
        if (a.kind != b.kind)
            return false;
        if (a.kind == Value::Other ? value(i) != other.value(i) : a.number != b.number)
            return false;
    }
    return true;
}

Statistics::Series::Series(std::vector<Value::Kind> columnKinds)
    : m_columnKinds(std::move(columnKinds))
{ }

Statistics::Series::Series(std::initializer_list<Sample> samples)
{
    for (const Sample &sample : samples)
        push_back(sample);
}

Statistics::Series::Series(const std::vector<Sample> &samples)
{
    for (const Sample &sample : samples)
        push_back(sample);
}

// Large blocks try the huge page path first; small ones, and large ones it could not serve, come
// from malloc. Either way the result can be released by free.
void *Statistics::BlockStorage::allocate(std::size_t bytes)
{
    void *block = nullptr;
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (bytes >= hugeBlockBytes) {
        // aligned_alloc is given a multiple of its alignment: 5 MiB becomes 6 MiB.
        const std::size_t rounded = (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
        block = std::aligned_alloc(hugePageBytes, rounded);
        // Only a hint: without huge pages the block works as any other.
        if (block)
            madvise(block, rounded, MADV_HUGEPAGE);
    }
#endif
    // malloc may return null for zero bytes, so one byte is requested; null then means failure
    // alone.
    if (!block)
        block = std::malloc(bytes ? bytes : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void Statistics::BlockStorage::deallocate(void *block, std::size_t) noexcept
{
    std::free(block);
}

void Statistics::Series::reserve(qsizetype samples, qsizetype values)
{
    m_heads.reserve(std::size_t(samples));
    m_numbers.reserve(std::size_t(values));
}

// The column kinds stay, so a series made for a schema can be filled again. With the kinds per
// value gone, it is back to one kind per column.
void Statistics::Series::clear()
{
    m_heads.clear();
    m_numbers.clear();
    m_cellKinds.clear();
    m_others.clear();
}

// Others are appended as variants, because the index they have in the sample means nothing in this
// series.
void Statistics::Series::push_back(const Sample &sample)
{
    beginSample(sample.msecs, sample.offsetSeconds);
    for (const Value &value : sample.values) {
        if (value.kind == Value::Other)
            appendValue(sample.others.value(value.other));
        else
            appendNumber(value.number, value.kind);
    }
}

void Statistics::Series::emplace_back(const QDateTime &time, const QVariantList &values)
{
    push_back(Sample(time, values));
}

void Statistics::Series::append(const Series &other)
{
    // Appending to itself would insert a vector's own range into it, which is undefined, so a copy
    // is appended instead.
    if (&other == this) {
        const Series copy = other;
        append(copy);
        return;
    }
    // The assignment also replaces this series' column kinds with the other's.
    if (m_heads.empty()) {
        *this = other;
        return;
    }
    // The block copy below carries no kinds and would leave the indices of Others pointing into
    // the wrong list, so these cases are appended value by value.
    if (!m_cellKinds.empty() || !other.m_cellKinds.empty() || !other.m_others.isEmpty()
        || other.m_columnKinds != m_columnKinds) {
        for (const SampleRef sample : other) {
            beginSample(sample.msecs, sample.offsetSeconds);
            for (qsizetype i = 0; i < sample.valueCount(); ++i)
                appendValue(sample.value(i));
        }
        return;
    }
    // Same kinds, column by column: the block is copied as it stands.
    const qint64 shift = qint64(m_numbers.size());
    m_heads.reserve(m_heads.size() + other.m_heads.size());
    // Starts count from the beginning of the number block and move by the numbers already there:
    // with 6 of them, an appended start of 0 becomes 6.
    for (const Head &head : other.m_heads)
        m_heads.push_back({head.msecs, head.start + shift, head.offsetSeconds});
    m_numbers.insert(m_numbers.end(), other.m_numbers.begin(), other.m_numbers.end());
}

// A sample's length is not stored: it runs up to the next head's start or the end of the numbers.
// Values can therefore be appended to the last sample alone, and a new one starts out empty.
void Statistics::Series::beginSample(qint64 msecs, int offsetSeconds)
{
    m_heads.push_back({msecs, qint64(m_numbers.size()), offsetSeconds});
}

void Statistics::Series::appendNumber(double number, Value::Kind kind)
{
    Q_ASSERT(!m_heads.empty());
    if (m_cellKinds.empty()) {
        // The column is how many values the last sample has so far: a start of 6 with 8 numbers
        // stored gives column 2.
        const std::size_t column = std::size_t(qint64(m_numbers.size()) - m_heads.back().start);
        // The first value to reach a new column sets that column's kind.
        if (column == m_columnKinds.size())
            m_columnKinds.push_back(kind);
        if (m_columnKinds[column] == kind) {
            m_numbers.push_back(number);
            return;
        }
        // Must run before the number is stored, so that the kinds cover exactly the existing
        // numbers and both vectors then grow together.
        spreadKinds();
    }
    m_cellKinds.push_back(kind);
    m_numbers.push_back(number);
}

void Statistics::Series::appendValue(const QVariant &variant)
{
    const Value value = numberOf(variant);
    if (value.kind != Value::Other) {
        appendNumber(value.number, value.kind);
        return;
    }
    // The list's size before the append is the index the variant gets. An Other counts as a kind
    // like the rest, so a column of Others needs no kind per value.
    appendNumber(double(m_others.size()), Value::Other);
    m_others.append(variant);
}

void Statistics::Series::setValue(qsizetype sample, qsizetype index, const QVariant &value)
{
    if (sample < 0 || sample >= qsizetype(size()) || index < 0
        || index >= valueCountAt(sample))
        return;
    Value number = numberOf(value);
    if (number.kind == Value::Other) {
        // A replaced Other stays in the list: taking it out would shift the indices that other
        // cells hold.
        number.number = double(m_others.size());
        m_others.append(value);
    }
    const qint64 cell = m_heads[std::size_t(sample)].start + index;
    // The column's kind is shared with the other samples, so a differing value cannot change it;
    // the series moves to a kind per value instead.
    if (m_cellKinds.empty() && m_columnKinds[std::size_t(index)] != number.kind)
        spreadKinds();
    if (!m_cellKinds.empty())
        m_cellKinds[std::size_t(cell)] = number.kind;
    m_numbers[std::size_t(cell)] = number.number;
}

// With starts 0, 3 and 5 and 9 numbers, the counts are 3, 2 and 4. The sample index is not
// checked, so callers must pass an existing one.
qsizetype Statistics::Series::valueCountAt(qsizetype sample) const
{
    const std::size_t next = std::size_t(sample) + 1;
    const qint64 end = next < m_heads.size() ? m_heads[next].start : qint64(m_numbers.size());
    return qsizetype(end - m_heads[std::size_t(sample)].start);
}

// The cell is a position in the number block, the column a position within its sample; which one
// counts depends on whether kinds are kept per value.
Statistics::Value::Kind Statistics::Series::kindAt(qsizetype cell, qsizetype column) const
{
    return m_cellKinds.empty() ? m_columnKinds[std::size_t(column)]
                               : m_cellKinds[std::size_t(cell)];
}

// Unchecked, unlike valueAt: both indices must exist. For an Other the number is the index in
// m_others and the value's own `other` field stays 0, so its content has to be read through
// valueAt.
Statistics::Value Statistics::Series::numberAt(qsizetype sample, qsizetype index) const
{
    const qint64 cell = m_heads[std::size_t(sample)].start + index;
    return Value(m_numbers[std::size_t(cell)], kindAt(cell, index));
}

QVariant Statistics::Series::valueAt(qsizetype sample, qsizetype index) const
{
    if (sample < 0 || sample >= qsizetype(size()) || index < 0
        || index >= valueCountAt(sample))
        return {};
    const Value value = numberAt(sample, index);
    if (value.kind == Value::Other)
        return m_others.value(qsizetype(value.number));
    return variantOf(value.number, value.kind);
}

// Gives each stored number its column's kind: columns Double and Int over two samples become
// Double, Int, Double, Int. Call it only while m_cellKinds is empty, or it overwrites kinds that
// differ. An unfinished last sample is covered as far as it goes.
void Statistics::Series::spreadKinds()
{
    m_cellKinds.resize(m_numbers.size());
    for (std::size_t sample = 0; sample < m_heads.size(); ++sample) {
        const qint64 start = m_heads[sample].start;
        const qint64 end = sample + 1 < m_heads.size() ? m_heads[sample + 1].start
                                                      : qint64(m_numbers.size());
        for (qint64 cell = start; cell < end; ++cell)
            m_cellKinds[std::size_t(cell)] = m_columnKinds[std::size_t(cell - start)];
    }
}

// Compares sample by sample rather than member by member, so a series with kinds per column equals
// one that holds the same values with kinds per value.
bool Statistics::Series::operator==(const Series &other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < qsizetype(size()); ++i) {
        if (!(at(i) == other.at(i)))
            return false;
    }
    return true;
}

bool Statistics::Series::operator==(const std::vector<Sample> &samples) const
{
    if (size() != samples.size())
        return false;
    for (qsizetype i = 0; i < qsizetype(size()); ++i) {
        if (!(at(i) == samples[std::size_t(i)]))
            return false;
    }
    return true;
}

// The zone is taken once, here. The span starts out empty, so the first look-up goes to findSpan.
LocalOffsets::LocalOffsets()
    : m_zone(QTimeZone::systemTimeZone())
{ }

void LocalOffsets::findSpan(qint64 msecs)
{
    // The offset itself comes from the same conversion a local date-time makes, so a sample
    // shows what it always showed; the zone's transitions only say how long it holds.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
    m_offset = local.offsetFromUtc();
    m_spanStart = msecs;
    // A span of one millisecond is the fallback: it holds for this instant alone and makes the
    // next one ask again.
    m_spanEnd = msecs + 1;
    if (!m_zone.isValid() || m_zone.offsetFromUtc(local) != m_offset)
        return; // two views of the zone disagree: ask for every instant
    if (!m_zone.hasTransitions()) {
        m_spanStart = std::numeric_limits<qint64>::min();
        m_spanEnd = std::numeric_limits<qint64>::max();
        return;
    }
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    // previousTransition looks strictly before its argument. The added millisecond lets a change
    // at exactly msecs count as the start of the span.
    const QTimeZone::OffsetData previous = m_zone.previousTransition(utc.addMSecs(1));
    const QTimeZone::OffsetData next = m_zone.nextTransition(utc);
    m_spanStart = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch()
                                           : std::numeric_limits<qint64>::min();
    m_spanEnd = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch()
                                     : std::numeric_limits<qint64>::max();
    // A span that leaves out msecs would lend its offset to the wrong instants later, so it
    // shrinks to the fallback.
    if (m_spanStart > msecs || m_spanEnd <= msecs) {
        m_spanStart = msecs;
        m_spanEnd = msecs + 1;
    }
}

// The span is half-open: the instant of a change already belongs to the next one.
int LocalOffsets::at(qint64 msecs)
{
    if (msecs < m_spanStart || msecs >= m_spanEnd)
        findSpan(msecs);
    return m_offset;
}

// Say clocks go back at instant E from 03:00 to 02:00. After 02:50 was read as E - 10 min, a wall
// time of 02:00 first gives E - 60 min, which lies before the last read, and so becomes E.
qint64 LocalOffsets::fromLocalWall(qint64 wallMsecs)
{
    qint64 msecs = wallToUtc(wallMsecs);
    // A wall time that a change back repeats stands for two instants. Samples come in
    // order, so the later one is meant when the earlier lies before the last one read.
    if (m_lastRead != Statistics::Sample::NoTime && msecs < m_lastRead) {
        // Moves the span to the one around msecs, so that its end is the next change after it.
        at(msecs);
        if (m_spanEnd != std::numeric_limits<qint64>::max()) {
            // Copied because the look-up in the next line moves the span.
            const qint64 end = m_spanEnd;
            const int later = at(end);
            const qint64 other = wallMsecs - qint64(later) * 1000;
            // The second reading counts only if it lies after the change and the new offset still
            // holds there. A sample that is merely out of order fails this and keeps its first
            // reading.
            if (other >= end && at(other) == later)
                msecs = other;
        }
        // Brings the span back to the chosen instant, whose offset the next wall time then tries
        // first.
        at(msecs);
    }
    m_lastRead = msecs;
    return msecs;
}

qint64 LocalOffsets::wallToUtc(qint64 wallMsecs)
{
    // Samples come in order: the offset of the last one nearly always fits the next.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Copied because at() may replace m_offset while the guess is being checked.
        const int offset = m_offset;
        const qint64 msecs = wallMsecs - qint64(offset) * 1000;
        // An offset fits if it also holds at the instant it leads to. With +2 h remembered and +3
        // h in force, wall time 12:00 gives 10:00 UTC, where +3 h is found; the second round gives
        // 09:00 UTC, which fits. An empty span means that m_offset is not a real answer yet.
        if (m_spanStart < m_spanEnd && at(msecs) == offset)
            return msecs;
        // Needed in the first call, where the empty span skips the check above and no offset has
        // been looked up.
        at(msecs);
    }
    // In a gap that a change forward leaves: what a local date-time of that wall time says.
    constexpr qint64 msecsPerDay = 86'400'000;
    // If clocks jump from 02:00 at +2 h to 03:00 at +3 h, 02:30 gives 00:30 UTC, where +3 h holds,
    // or 23:30 UTC, where +2 h holds. Neither fits, so the loop ends here.
    qint64 days = wallMsecs / msecsPerDay;
    qint64 rest = wallMsecs % msecsPerDay;
    // Division rounds toward zero, so times before 1970 need a correction: -1 ms gives day 0 and
    // rest -1, which becomes day -1 and 86399999, the last millisecond of 1969-12-31.
    if (rest < 0) {
        rest += msecsPerDay;
        --days;
    }
    return QDateTime(QDate(1970, 1, 1).addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest)))
            .toMSecsSinceEpoch();
}

} // namespace Model
