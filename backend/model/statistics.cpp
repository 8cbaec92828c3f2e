// The sample record's own operations and the local offsets the readers make sample times
// with: what every user of the record needs, server or client.
#include "model/statistics.h"

namespace Model {

Statistics::Sample::Sample(const QDateTime &time, const QVariantList &values)
{
    if (time.isValid()) {
        msecs = time.toMSecsSinceEpoch();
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
    switch (variant.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        values.emplace_back(variant.toDouble());
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        values.emplace_back(variant.toDouble(), Value::Int);
        return;
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // The JSON layer reads whole numbers as 64-bit integers: those an int holds read back
        // as an int; others are kept as they came.
        bool ok = false;
        const qint64 number = variant.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<int>::min()
            && number <= std::numeric_limits<int>::max()
            && (variant.metaType().id() != QMetaType::ULongLong
                || variant.toULongLong() <= quint64(std::numeric_limits<int>::max()))) {
            values.emplace_back(double(number), Value::Int);
            return;
        }
        break;
    }
    case QMetaType::Bool:
        values.emplace_back(variant.toBool() ? 1.0 : 0.0, Value::Bool);
        return;
    default:
        break;
    }
    Value value(0, Value::Other);
    value.other = quint32(others.size());
    others.append(variant);
    values.push_back(value);
}

QDateTime Statistics::Sample::time() const
{
    if (!hasTime())
        return {};
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, offsetSeconds);
}

QVariant Statistics::Sample::value(qsizetype index) const
{
    if (index < 0 || index >= valueCount())
        return {};
    const Value &value = values[std::size_t(index)];
    switch (value.kind) {
    case Value::Double:
        return value.number;
    case Value::Int:
        return int(value.number);
    case Value::Bool:
        return value.number != 0;
    case Value::Other:
        return others.value(value.other);
    }
    return {};
}

QVariantList Statistics::Sample::valueList() const
{
    QVariantList list;
    list.reserve(valueCount());
    for (qsizetype i = 0; i < valueCount(); ++i)
        list.append(value(i));
    return list;
}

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
    m_spanEnd = msecs + 1;
    if (!m_zone.isValid() || m_zone.offsetFromUtc(local) != m_offset)
        return; // two views of the zone disagree: ask for every instant
    if (!m_zone.hasTransitions()) {
        m_spanStart = std::numeric_limits<qint64>::min();
        m_spanEnd = std::numeric_limits<qint64>::max();
        return;
    }
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    const QTimeZone::OffsetData previous = m_zone.previousTransition(utc.addMSecs(1));
    const QTimeZone::OffsetData next = m_zone.nextTransition(utc);
    m_spanStart = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch()
                                           : std::numeric_limits<qint64>::min();
    m_spanEnd = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch()
                                     : std::numeric_limits<qint64>::max();
    if (m_spanStart > msecs || m_spanEnd <= msecs) {
        m_spanStart = msecs;
        m_spanEnd = msecs + 1;
    }
}

int LocalOffsets::at(qint64 msecs)
{
    if (msecs < m_spanStart || msecs >= m_spanEnd)
        findSpan(msecs);
    return m_offset;
}

qint64 LocalOffsets::fromLocalWall(qint64 wallMsecs)
{
    qint64 msecs = wallToUtc(wallMsecs);
    // A wall time that a change back repeats stands for two instants. Samples come in
    // order, so the later one is meant when the earlier lies before the last one read.
    if (m_lastRead != Statistics::Sample::NoTime && msecs < m_lastRead) {
        at(msecs);
        if (m_spanEnd != std::numeric_limits<qint64>::max()) {
            const qint64 end = m_spanEnd;
            const int later = at(end);
            const qint64 other = wallMsecs - qint64(later) * 1000;
            if (other >= end && at(other) == later)
                msecs = other;
        }
        at(msecs);
    }
    m_lastRead = msecs;
    return msecs;
}

qint64 LocalOffsets::wallToUtc(qint64 wallMsecs)
{
    // Samples come in order: the offset of the last one nearly always fits the next.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int offset = m_offset;
        const qint64 msecs = wallMsecs - qint64(offset) * 1000;
        if (m_spanStart < m_spanEnd && at(msecs) == offset)
            return msecs;
        at(msecs);
    }
    // In a gap that a change forward leaves: what a local date-time of that wall time says.
    constexpr qint64 msecsPerDay = 86'400'000;
    qint64 days = wallMsecs / msecsPerDay;
    qint64 rest = wallMsecs % msecsPerDay;
    if (rest < 0) {
        rest += msecsPerDay;
        --days;
    }
    return QDateTime(QDate(1970, 1, 1).addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest)))
            .toMSecsSinceEpoch();
}

} // namespace Model
