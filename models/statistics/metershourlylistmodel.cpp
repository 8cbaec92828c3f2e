#include "metershourlylistmodel.h"

#include "communicator/clientcontext.h"
#include "models/export/xlsxdocument.h"
#include "models/statistics/spreadsheetexport.h"
#include "models/uidkeyabstractlistmodel.h"
#include "storage/clock.h"

#include <QDir>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <tuple>
#include <utility>

namespace {

constexpr qint64 msecsPerSecond = 1000;
// The margins around the period that the table provider fetches.
constexpr qint64 minuteMarginMsecs = 18000000; // 5 hours
constexpr int hourMarginDays = 5;
// The longest span the server answers in one statistics query (366 days, a leap year).
constexpr qint64 maxQueryMsecs = 366LL * 24 * 3600 * 1000;

// Seconds since the epoch as QDateTime counts them (toward zero).
qint64 wholeSeconds(qint64 msecs)
{
    return msecs / msecsPerSecond;
}

// The bounds of a bucketing pass: given ones, else the grid buckets of the first and the
// last sample.
std::pair<qint64, qint64> bucketBounds(const MeterSeries &series, qint64 seconds, qint64 start,
                                       qint64 end)
{
    if (start == MeterSample::NoTime) {
        const qint64 first = series.front().msecs;
        start = first - (wholeSeconds(first) % seconds) * msecsPerSecond;
    }
    if (end == MeterSample::NoTime) {
        const qint64 last = series.back().msecs;
        end = last + (seconds - wholeSeconds(last) % seconds) * msecsPerSecond;
    }
    return {start, end};
}

double numberAt(const Model::Statistics::Series &values, qsizetype sample, qsizetype count,
                qsizetype column)
{
    if (column < 0 || column >= count)
        return 0;
    const Model::Statistics::Value value = values.numberAt(sample, column);
    if (value.kind != Model::Statistics::Value::Other)
        return value.number;
    return values.valueAt(sample, column).toDouble(); // 0 for what is no number
}

QDateTime startOfMonth(const QDate &day)
{
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
}

// How a sample scan picks a sample: the one nearest `target` whose time lies in
// [low, high], looking from `from` on and stopping at the first sample later than `high`.
// The first of equally near samples wins. -1 when none lies in the range.
qsizetype nearestSample(const MeterSeries &series, qsizetype from, qint64 target, qint64 low,
                        qint64 high)
{
    qsizetype chosen = -1;
    qint64 best = 0;
    for (qsizetype i = from; i < qsizetype(series.size()); ++i) {
        const qint64 at = series[std::size_t(i)].msecs;
        if (at > high)
            break;
        if (at < low)
            continue;
        const qint64 distance = std::abs(at - target);
        if (chosen < 0 || distance < best) {
            chosen = i;
            best = distance;
        }
    }
    return chosen;
}

// The stages of the table build, fed one sample at a time so that a reply is read once and
// no series is copied between them. Each mirrors its batch counterpart among the model's
// static functions step for step (averagePerInterval, scalePhasesToEnergy, sumPerInterval,
// sumPerCalendarMonth), sums in the same order included, so the table does not change.

// Hourly means of the phase powers, as averagePerInterval(series, 3600, start, end).
class HourAverager
{
public:
    void begin(qint64 start, qint64 end)
    {
        m_start = start;
        m_end = end;
        m_bucketEnd = start + step;
    }

    // `out` receives each closed hour.
    template<typename Out>
    void feed(const MeterSample &sample, Out &&out)
    {
        if (m_done)
            return;
        if (m_skipping) {
            if (sample.msecs < m_start)
                return;
            m_skipping = false;
        }
        if (m_start >= m_end) {
            m_done = true;
            return;
        }
        if (sample.msecs >= m_bucketEnd) {
            close(out);
            // Every hour in between is empty: jump to the sample's own.
            m_start += (sample.msecs - m_start) / step * step;
            m_bucketEnd = m_start + step;
            if (m_start >= m_end) {
                m_done = true;
                return;
            }
        } else if (sample.msecs < m_start) {
            // Out of order: the batch pass runs its buckets to the end without taking it.
            close(out);
            m_done = true;
            return;
        }
        m_sum.p0 += sample.p0;
        m_sum.p1 += sample.p1;
        m_sum.p2 += sample.p2;
        if (sample.accum != 0) // a NaN counts as a reading too
            m_sum.accum = sample.accum;
        ++m_count;
    }

    template<typename Out>
    void close(Out &&out)
    {
        if (m_count > 0) {
            out(MeterSample{m_start, m_sum.p0 / m_count, m_sum.p1 / m_count, m_sum.p2 / m_count,
                             m_sum.accum});
        }
        m_sum = MeterSample();
        m_count = 0;
    }

private:
    static constexpr qint64 step = 3600 * msecsPerSecond;
    qint64 m_start = 0;
    qint64 m_end = 0;
    qint64 m_bucketEnd = 0;
    MeterSample m_sum;
    int m_count = 0;
    bool m_skipping = true;
    bool m_done = false;
};

// Energy per hour from the meter's readings, as scalePhasesToEnergy.
class EnergyScaler
{
public:
    void scale(MeterSample &sample)
    {
        if (!m_hasReference) {
            m_hasReference = true;
            m_referenceMsecs = sample.msecs;
            m_referenceAccum = sample.accum;
            return;
        }
        const double metered = (sample.accum - m_referenceAccum) * 1000.0; // Wh
        const qint64 seconds = (sample.msecs - m_referenceMsecs) / msecsPerSecond;
        double power = sample.p0 + sample.p1 + sample.p2;
        if (seconds < 3600)
            power = power * double(seconds) / 3600.0;
        if (metered > 1e-6 && power > 1e-6) {
            const double factor = metered / power;
            sample.p0 *= factor;
            sample.p1 *= factor;
            sample.p2 *= factor;
            m_referenceMsecs = sample.msecs;
            m_referenceAccum = sample.accum;
        }
    }

private:
    bool m_hasReference = false;
    qint64 m_referenceMsecs = 0;
    double m_referenceAccum = 0;
};

void addToBucket(MeterSample &bucket, const MeterSample &sample)
{
    bucket.p0 += sample.p0;
    bucket.p1 += sample.p1;
    bucket.p2 += sample.p2;
    if (sample.accum > bucket.accum)
        bucket.accum = sample.accum;
}

// Rows of `seconds` from the hours, as sumPerInterval(hours, seconds, start, end). Without a
// start the first hour's bucket on the epoch's grid begins; the end only stops the rows
// when given, as the grid bucket after the last hour lies beyond every hour anyway.
class IntervalRows
{
public:
    IntervalRows(int seconds, qint64 start, qint64 end, MeterSeries &rows,
                 std::vector<bool> &filled)
        : m_seconds(seconds)
        , m_step(qint64(seconds) * msecsPerSecond)
        , m_start(start)
        , m_end(end)
        , m_rows(rows)
        , m_filled(filled)
    {
        if (m_start != MeterSample::NoTime)
            m_bucket.msecs = m_start;
    }

    void feed(const MeterSample &hour)
    {
        if (m_done)
            return;
        if (m_start == MeterSample::NoTime) {
            m_start = hour.msecs - (wholeSeconds(hour.msecs) % m_seconds) * msecsPerSecond;
            m_bucket.msecs = m_start;
        }
        if (m_skipping) {
            if (hour.msecs < m_start)
                return;
            m_skipping = false;
        }
        for (;;) {
            if (m_end != MeterSample::NoTime && m_start >= m_end) {
                m_done = true;
                return;
            }
            if (hour.msecs >= m_start && hour.msecs < m_start + m_step) {
                addToBucket(m_bucket, hour);
                m_bucketFilled = true;
                return;
            }
            // Buckets before a later sample stay, empty or not, so the table has no holes;
            // an empty one says so rather than reading as nothing consumed.
            m_rows.push_back(m_bucket);
            m_filled.push_back(m_bucketFilled);
            m_start += m_step;
            m_bucket = MeterSample();
            m_bucket.msecs = m_start;
            m_bucketFilled = false;
        }
    }

    // The last bucket, the running one for a period not over, is a row once a sample lies in
    // it: nothing consumed in it yet is a value, as the export writes it.
    void finish()
    {
        if (m_start != MeterSample::NoTime && m_bucketFilled) {
            m_rows.push_back(m_bucket);
            m_filled.push_back(true);
        }
    }

private:
    const int m_seconds;
    const qint64 m_step;
    qint64 m_start;
    const qint64 m_end;
    MeterSeries &m_rows;
    std::vector<bool> &m_filled;
    MeterSample m_bucket;
    bool m_bucketFilled = false;
    bool m_skipping = true;
    bool m_done = false;
};

// The bounds of calendar months of local time, found once for all meters: local time
// conversions cost far more than the sums of a month's hours.
class MonthBounds
{
public:
    std::pair<qint64, qint64> around(qint64 msecs)
    {
        for (const auto &bounds : m_known) {
            if (msecs >= bounds.first && msecs < bounds.second)
                return bounds;
        }
        const QDateTime month = startOfMonth(QDateTime::fromMSecsSinceEpoch(msecs).date());
        m_known.emplace_back(month.toMSecsSinceEpoch(), month.addMonths(1).toMSecsSinceEpoch());
        return m_known.back();
    }

private:
    std::vector<std::pair<qint64, qint64>> m_known;
};

// Rows of calendar months of local time from the hours, as sumPerCalendarMonth.
class MonthRows
{
public:
    MonthRows(MonthBounds &months, MeterSeries &rows, std::vector<bool> &filled)
        : m_months(months)
        , m_rows(rows)
        , m_filled(filled)
    {
    }

    void feed(const MeterSample &hour)
    {
        if (!m_open || hour.msecs < m_monthStart || hour.msecs >= m_monthEnd) {
            finish();
            std::tie(m_monthStart, m_monthEnd) = m_months.around(hour.msecs);
            m_bucket = MeterSample();
            m_bucket.msecs = m_monthStart;
            m_open = true;
        }
        addToBucket(m_bucket, hour);
    }

    void finish()
    {
        if (m_open) {
            m_rows.push_back(m_bucket);
            m_filled.push_back(true); // a month's row comes only from its hours
        }
        m_open = false;
    }

private:
    MonthBounds &m_months;
    MeterSeries &m_rows;
    std::vector<bool> &m_filled;
    MeterSample m_bucket;
    qint64 m_monthStart = 0;
    qint64 m_monthEnd = 0;
    bool m_open = false;
};

QString noDataText()
{
    return MetersHourlyListModel::tr("Нет данных");
}

const XlsxDocument::Format valueFormat{QStringLiteral("0.000"), XlsxDocument::Alignment::General};
const XlsxDocument::Format noDataFormat{QString(), XlsxDocument::Alignment::Right};
const XlsxDocument::Format plainFormat{};

XlsxDocument::Format dateFormat(const QString &code = QStringLiteral("YYYY-MM-DD HH:MM"))
{
    return {code, XlsxDocument::Alignment::Left};
}

// The end of slot k: the next slot's start, the period's end for the last one.
QDateTime slotEnd(const QList<QDateTime> &slotTimes, qsizetype k, const QDateTime &to)
{
    return k + 1 < slotTimes.size() ? slotTimes.at(k + 1) : to;
}

// The slots of an export as the clock stood when its statistics came: a slot not yet begun
// has no value to write, and the one still running holds a value of its part so far.
struct SheetSlots
{
    QList<QDateTime> times; // every slot of the request, for the ends of those written
    qsizetype begun = 0; // the slots written, from the first
    qsizetype running = -1; // the one not over, -1 when none
    // Where the running one's row ends: at its last sample, a time that has come, not at the
    // slot's end still to come; at the statistics' own time when it has no sample yet.
    QDateTime runningEnd;

    // The end of slot k as its row shows and measures it.
    QDateTime end(qsizetype k, const QDateTime &to) const
    {
        return k == running ? runningEnd : slotEnd(times, k, to);
    }
};

SheetSlots sheetSlots(const MetersHourlyListModel::ExportRequest &request,
                      const MeterSeriesMap &series)
{
    SheetSlots sheet;
    sheet.times = MetersHourlyListModel::exportSlots(request);
    sheet.begun = sheet.times.size();
    if (!request.now.isValid())
        return sheet;
    while (sheet.begun > 0 && sheet.times.at(sheet.begun - 1) > request.now)
        --sheet.begun;
    if (sheet.begun > 0 && slotEnd(sheet.times, sheet.begun - 1, request.to) > request.now)
        sheet.running = sheet.begun - 1;
    if (sheet.running < 0)
        return sheet;
    const qint64 start = sheet.times.at(sheet.running).toMSecsSinceEpoch();
    const qint64 now = request.now.toMSecsSinceEpoch();
    qint64 last = MeterSample::NoTime;
    for (const auto &[uid, samples] : series) {
        for (const MeterSample &sample : samples) {
            if (sample.msecs >= start && sample.msecs <= now)
                last = std::max(last, sample.msecs);
        }
    }
    sheet.runningEnd = last != MeterSample::NoTime ? QDateTime::fromMSecsSinceEpoch(last)
                                                   : request.now;
    return sheet;
}

// What a sheet's writer leaves for the note column: the first free column and the row of
// the running slot, 0 when no row is running.
struct SheetEnd
{
    int column = 0;
    int runningRow = 0;
};

void writeHeader(XlsxDocument &document, int column, const QString &header)
{
    document.write(2, column, header, plainFormat);
    document.setColumnWidth(column, double(header.size()));
}

SheetEnd writeReadingsSheet(XlsxDocument &document,
                            const MetersHourlyListModel::ExportRequest &request,
                            const SheetSlots &sheet, const MeterSeriesMap &series,
                            const QHash<QUuid, QString> &names)
{
    const QList<QDateTime> &slotTimes = sheet.times;
    document.write(2, 1, MetersHourlyListModel::tr("Время"), plainFormat);
    document.setColumnWidth(1, 20);
    for (qsizetype k = 0; k < sheet.begun; ++k)
        document.write(3 + int(k), 1, slotTimes.at(k), dateFormat());

    int column = 2;
    for (const auto &[uid, samples] : series) {
        writeHeader(document, column,
                    names.value(uid) + QStringLiteral(", ")
                        + MetersHourlyListModel::tr("показания, кВт-ч"));
        // A sample read for one slot is no reading of the next, and a slot's end is the next
        // one's start: a slot without samples of its own says "no data", as the table does,
        // rather than repeating a neighbour's reading. The last slot ends with the period.
        qsizetype scan = 0;
        for (qsizetype k = 0; k < sheet.begun; ++k) {
            const int row = 3 + int(k);
            const qint64 target = slotTimes.at(k).toMSecsSinceEpoch();
            const qint64 end = slotEnd(slotTimes, k, request.to).toMSecsSinceEpoch()
                               - (k + 1 < slotTimes.size() ? 1 : 0);
            const qsizetype chosen =
                scan < qsizetype(samples.size())
                    ? nearestSample(samples, scan, target, samples[std::size_t(scan)].msecs, end)
                    : -1;
            if (chosen < 0) {
                document.write(row, column, noDataText(), noDataFormat);
                continue;
            }
            document.write(row, column, samples[std::size_t(chosen)].accum, valueFormat);
            scan = chosen + 1;
        }
        ++column;
    }
    return {column, sheet.running >= 0 ? 3 + int(sheet.running) : 0};
}

SheetEnd writeConsumptionSheet(XlsxDocument &document,
                               const MetersHourlyListModel::ExportRequest &request,
                               const SheetSlots &sheet, const MeterSeriesMap &series,
                               const QHash<QUuid, QString> &names)
{
    const QList<QDateTime> &slotTimes = sheet.times;
    document.write(2, 1, MetersHourlyListModel::tr("От"), plainFormat);
    document.write(2, 2, MetersHourlyListModel::tr("До"), plainFormat);
    document.setColumnWidth(1, 20);
    document.setColumnWidth(2, 20);

    struct Slot
    {
        int row;
        qint64 start;
        qint64 end;
        qint64 seconds;
    };
    std::vector<Slot> rows;
    int runningRow = 0;
    for (qsizetype k = 0; k < sheet.begun; ++k) {
        const QDateTime end = sheet.end(k, request.to);
        const qint64 seconds = slotTimes.at(k).msecsTo(end) / msecsPerSecond;
        if (seconds < 60)
            continue; // too short to measure anything
        const int row = 3 + int(rows.size());
        if (k == sheet.running)
            runningRow = row;
        document.write(row, 1, slotTimes.at(k), dateFormat());
        document.write(row, 2, end, dateFormat());
        rows.push_back({row, slotTimes.at(k).toMSecsSinceEpoch(), end.toMSecsSinceEpoch(), seconds});
    }

    int column = 3;
    for (const auto &[uid, samples] : series) {
        writeHeader(document, column,
                    names.value(uid) + QStringLiteral(", ")
                        + MetersHourlyListModel::tr("потребление, кВт-ч"));
        qsizetype scan = 0;
        for (const Slot &slot : rows) {
            const qint64 half = (slot.seconds / 2) * msecsPerSecond;
            const qsizetype first =
                nearestSample(samples, scan, slot.start, slot.start - half, slot.end);
            const qsizetype last =
                first < 0 ? -1
                          : nearestSample(samples, first + 1, slot.end, slot.start,
                                          slot.end + half);
            if (first < 0 || last < 0) {
                document.write(slot.row, column, noDataText(), noDataFormat);
                if (first >= 0)
                    scan = first;
                continue;
            }
            const double before = samples[std::size_t(first)].accum;
            const double after = samples[std::size_t(last)].accum;
            // A reading that starts from 0 and grows is no consumption that was measured (a
            // meter that reported 0 for a while); one that stays at 0 metered nothing, as the
            // table and the readings say.
            if (after >= before && (before > 0 || after == before))
                document.write(slot.row, column, after - before, valueFormat);
            else
                document.write(slot.row, column, noDataText(), noDataFormat);
            scan = first;
        }
        ++column;
    }
    return {column, runningRow};
}

SheetEnd writeAveragePowerSheet(XlsxDocument &document,
                                const MetersHourlyListModel::ExportRequest &request,
                                const SheetSlots &sheet, const MeterSeriesMap &series,
                                const QHash<QUuid, QString> &names)
{
    const QList<QDateTime> &slotTimes = sheet.times;
    const bool hourly = request.resolution == MetersHourlyListModel::ExportHour;
    const XlsxDocument::Format timeFormat =
        hourly ? dateFormat() : dateFormat(QStringLiteral("YYYY-MM-DD"));
    document.write(2, 1, MetersHourlyListModel::tr("От"), plainFormat);
    document.write(2, 2, MetersHourlyListModel::tr("До"), plainFormat);
    document.setColumnWidth(1, hourly ? 20 : 12);
    document.setColumnWidth(2, hourly ? 20 : 12);
    // A slot ends where the next begins: its row names the last second it covers, and the
    // period's own end as it is. The reading at the period's very end is no slot of power.
    std::vector<qsizetype> written;
    int runningRow = 0;
    for (qsizetype k = 0; k < sheet.begun; ++k) {
        const QDateTime end = slotEnd(slotTimes, k, request.to);
        if (slotTimes.at(k).secsTo(sheet.end(k, request.to)) < 60)
            continue;
        const int row = 3 + int(written.size());
        if (k == sheet.running)
            runningRow = row;
        document.write(row, 1, slotTimes.at(k), timeFormat);
        // The period's end is given to the millisecond; a slot that reaches its last second
        // ends with it. The running one ends at its last sample.
        const QDateTime shownEnd = k == sheet.running ? sheet.runningEnd
                : end.msecsTo(request.to) < msecsPerSecond
                        ? request.to.addMSecs(-request.to.time().msec())
                        : end.addSecs(-1);
        document.write(row, 2, shownEnd, timeFormat);
        written.push_back(k);
    }

    struct Phase
    {
        int bit;
        const char *header;
        double (*value)(const MeterSample &);
    };
    static const Phase phases[] = {
        {MetersHourlyListModel::ExportPhaseA, QT_TRANSLATE_NOOP("MetersHourlyListModel", "фаза A, кВт"),
         [](const MeterSample &s) { return s.p0; }},
        {MetersHourlyListModel::ExportPhaseB, QT_TRANSLATE_NOOP("MetersHourlyListModel", "фаза B, кВт"),
         [](const MeterSample &s) { return s.p1; }},
        {MetersHourlyListModel::ExportPhaseC, QT_TRANSLATE_NOOP("MetersHourlyListModel", "фаза C, кВт"),
         [](const MeterSample &s) { return s.p2; }},
        {MetersHourlyListModel::ExportPhaseSum, QT_TRANSLATE_NOOP("MetersHourlyListModel", "сумма, кВт"),
         [](const MeterSample &s) { return s.p0 + s.p1 + s.p2; }},
    };

    const qint64 from = request.from.toMSecsSinceEpoch();
    const qint64 to = request.to.toMSecsSinceEpoch();
    int column = 3;
    for (const auto &[uid, samples] : series) {
        const MeterSeries hours =
            MetersHourlyListModel::averagePerInterval(samples, 3600, from, to);
        std::vector<MeterSample> means(written.size());
        // Hours averaged into each slot: a slot with none has no power to tell, which is
        // "no data" as on the other sheets and the screen, never 0 kW.
        std::vector<int> counts(written.size(), 0);
        qsizetype next = 0;
        for (std::size_t w = 0; w < written.size(); ++w) {
            const qsizetype k = written[w];
            const qint64 start = slotTimes.at(k).toMSecsSinceEpoch();
            const qint64 end = slotEnd(slotTimes, k, request.to).toMSecsSinceEpoch();
            MeterSample &mean = means[w];
            int &count = counts[w];
            for (qsizetype i = next; i < qsizetype(hours.size()); ++i) {
                const MeterSample &hour = hours[std::size_t(i)];
                if (hour.msecs >= end) {
                    next = i; // the slotTimes ascend: the next one starts its search here
                    break;
                }
                if (hour.msecs < start)
                    continue;
                mean.p0 += hour.p0;
                mean.p1 += hour.p1;
                mean.p2 += hour.p2;
                mean.accum += hour.accum;
                ++count;
            }
            if (count > 0) {
                mean.p0 /= count;
                mean.p1 /= count;
                mean.p2 /= count;
                mean.accum /= count;
            }
        }
        for (const Phase &phase : phases) {
            if (!(request.phases & phase.bit))
                continue;
            writeHeader(document, column,
                        names.value(uid) + QStringLiteral(", ")
                            + MetersHourlyListModel::tr(phase.header));
            for (std::size_t w = 0; w < written.size(); ++w) {
                if (counts[w] == 0)
                    document.write(3 + int(w), column, noDataText(), noDataFormat);
                else
                    document.write(3 + int(w), column, phase.value(means[w]) / 1000.0, valueFormat);
            }
            ++column;
        }
    }
    return {column, runningRow};
}

QString exportBaseName(int type)
{
    switch (type) {
    case MetersHourlyListModel::ExportEnergy:
        return MetersHourlyListModel::tr("Показания счетчиков");
    case MetersHourlyListModel::ExportConsumption:
        return MetersHourlyListModel::tr("Энергопотребление");
    case MetersHourlyListModel::ExportAvgPower:
        return MetersHourlyListModel::tr("Средняя мощность");
    }
    return QString();
}

} // namespace

QDateTime MeterSample::time() const
{
    return hasTime() ? QDateTime::fromMSecsSinceEpoch(msecs) : QDateTime();
}

QVariantMap MeterSample::toVariantMap() const
{
    return {{QStringLiteral("time"), time()},
            {QStringLiteral("p0"), p0},
            {QStringLiteral("p1"), p1},
            {QStringLiteral("p2"), p2},
            {QStringLiteral("sum"), p0 + p1 + p2},
            {QStringLiteral("accum"), accum}};
}

MetersHourlyListModel::MetersHourlyListModel(QObject *parent)
    : MetersHourlyListModel(Clock::system(), parent)
{ }

MetersHourlyListModel::MetersHourlyListModel(const Clock &clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(clock)
    , m_tableProvider(nullptr, clock)
    , m_exportProvider(nullptr, clock)
{
    connect(&m_tableProvider, &StatisticsProvider::rawStatisticsReceived, this,
            &MetersHourlyListModel::onStatisticsReceived);
    connect(&m_tableProvider, &StatisticsProvider::objectsChanged, this,
            &MetersHourlyListModel::filterChanged);
    connect(&m_exportProvider, &StatisticsProvider::rawStatisticsReceived, this,
            &MetersHourlyListModel::onExportStatisticsReceived);
}

MetersHourlyListModel::~MetersHourlyListModel() = default;

int MetersHourlyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MetersHourlyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return QVariant();
    const Row &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case TimeRole:
        return row.time;
    case ValuesRole:
        return row.values;
    }
    return QVariant();
}

QHash<int, QByteArray> MetersHourlyListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{{TimeRole, "time"}, {ValuesRole, "values"}};
    return names;
}

std::pair<QDateTime, QDateTime> MetersHourlyListModel::fitQueryWindow(const QDateTime &windowFrom,
                                                                      const QDateTime &windowTo,
                                                                      const QDateTime &from,
                                                                      const QDateTime &to)
{
    if (!windowFrom.isValid() || !windowTo.isValid()
        || windowFrom.msecsTo(windowTo) <= maxQueryMsecs)
        return {windowFrom, windowTo};
    // A year with its full margins is refused as a whole: the margins shrink to what fits,
    // shared by both ends, and the period itself is never cut.
    const qint64 margin = std::clamp<qint64>((maxQueryMsecs - from.msecsTo(to)) / 2, 0,
                                             qint64(hourMarginDays) * 86400 * msecsPerSecond);
    return {from.addMSecs(-margin), to.addMSecs(margin)};
}

void MetersHourlyListModel::fitTableWindow()
{
    if (!m_from.isValid() || !m_to.isValid())
        return;
    QDateTime windowFrom = m_tableProvider.from();
    QDateTime windowTo = m_tableProvider.to();
    if (m_windowNarrowed) {
        // An end narrowed for a longer period would keep its cut margin: both ends start
        // again from the full margins around the period.
        const qint64 margin = m_tableProvider.resolution() == StatisticsProvider::Minute
                                      ? minuteMarginMsecs
                                      : qint64(hourMarginDays) * 86400 * msecsPerSecond;
        windowFrom = m_from.addMSecs(-margin);
        windowTo = m_to.addMSecs(margin);
    }
    const auto [from, to] = fitQueryWindow(windowFrom, windowTo, m_from, m_to);
    m_windowNarrowed = from != windowFrom || to != windowTo;
    if (from != m_tableProvider.from())
        m_tableProvider.setFrom(from);
    if (to != m_tableProvider.to())
        m_tableProvider.setTo(to);
}

void MetersHourlyListModel::setFrom(const QDateTime &from)
{
    m_from = from;
    m_from.setTime(QTime(0, 0));
    const bool minutes = m_from.daysTo(m_to) <= 2;
    if (minutes) {
        m_tableProvider.setFrom(from.addMSecs(-minuteMarginMsecs));
    } else {
        m_tableProvider.setFrom(from.addDays(-hourMarginDays));
    }
    setProviderResolution(minutes, true);
    fitTableWindow();
    emit fromChanged();
}

void MetersHourlyListModel::setTo(const QDateTime &to)
{
    m_to = to;
    m_to.setTime(QTime(23, 59, 59));
    const bool minutes = m_from.daysTo(m_to) <= 2;
    if (minutes) {
        m_tableProvider.setTo(to.addMSecs(minuteMarginMsecs));
    } else {
        m_tableProvider.setTo(to.addDays(hourMarginDays));
    }
    setProviderResolution(minutes, false);
    fitTableWindow();
    emit toChanged();
}

void MetersHourlyListModel::setProviderResolution(bool minutes, bool fromWritten)
{
    const int resolution = minutes ? StatisticsProvider::Minute : StatisticsProvider::Hour;
    if (m_tableProvider.resolution() == resolution)
        return;
    m_tableProvider.setResolution(resolution);
    // The other end still has the margin of the old resolution: 5 hours where 5 days are now
    // due would cut the period (a week set from first, then to, lost its first day's early
    // hours). It gets the new margin around its own day bound.
    if (fromWritten && m_to.isValid()) {
        m_tableProvider.setTo(minutes ? m_to.addMSecs(minuteMarginMsecs)
                                      : m_to.addDays(hourMarginDays));
    } else if (!fromWritten && m_from.isValid()) {
        m_tableProvider.setFrom(minutes ? m_from.addMSecs(-minuteMarginMsecs)
                                        : m_from.addDays(-hourMarginDays));
    }
}

QStringList MetersHourlyListModel::filter() const
{
    return m_tableProvider.objects();
}

void MetersHourlyListModel::setFilter(const QStringList &filter)
{
    m_tableProvider.setObjects(filter);
}

void MetersHourlyListModel::setRowInterval(int rowInterval)
{
    if (rowInterval < 1 || rowInterval == m_rowInterval)
        return;
    m_rowInterval = rowInterval;
    emit rowIntervalChanged();
}

MeterSeriesMap MetersHourlyListModel::collectMeterSamples(const Model::Statistics &data)
{
    static const QString fields[] = {QStringLiteral("power_0"), QStringLiteral("power_1"),
                                     QStringLiteral("power_2"), QStringLiteral("power_accum")};
    MeterSeriesMap result;
    for (const Model::Statistics::Item &item : data.items) {
        if (item.values.empty())
            continue;
        qsizetype columns[4];
        for (int f = 0; f < 4; ++f)
            columns[f] = item.schema.indexOf(fields[f]);
        MeterSeries &series = result[item.uid];
        series.reserve(series.size() + item.values.size());
        const Model::Statistics::Series &values = item.values;
        for (qsizetype i = 0; i < qsizetype(values.size()); ++i) {
            const qsizetype count = values.valueCountAt(i);
            series.push_back({values.msecsAt(i), numberAt(values, i, count, columns[0]),
                              numberAt(values, i, count, columns[1]),
                              numberAt(values, i, count, columns[2]),
                              numberAt(values, i, count, columns[3])});
        }
    }
    return result;
}

MeterSeries MetersHourlyListModel::averagePerInterval(const MeterSeries &series, int seconds,
                                                      qint64 start, qint64 end)
{
    MeterSeries result;
    if (series.empty() || seconds < 1)
        return result;
    std::tie(start, end) = bucketBounds(series, seconds, start, end);
    const qint64 step = qint64(seconds) * msecsPerSecond;
    const qint64 buckets = std::max<qint64>(0, (end - start) / step) + 1;
    result.reserve(std::min(series.size(), std::size_t(buckets)));
    qint64 bucketEnd = start + step;
    MeterSample sum;
    int count = 0;
    auto close = [&] {
        if (count > 0) {
            result.push_back({start, sum.p0 / count, sum.p1 / count, sum.p2 / count, sum.accum});
        }
        sum = MeterSample();
        count = 0;
    };
    std::size_t i = 0;
    while (i < series.size() && series[i].msecs < start)
        ++i;
    while (start < end && i < series.size()) {
        const MeterSample &sample = series[i];
        if (sample.msecs >= start && sample.msecs < bucketEnd) {
            sum.p0 += sample.p0;
            sum.p1 += sample.p1;
            sum.p2 += sample.p2;
            if (sample.accum != 0) // a NaN counts as a reading too
                sum.accum = sample.accum;
            ++count;
            ++i;
            continue;
        }
        close();
        start = bucketEnd;
        bucketEnd += step;
    }
    close();
    return result;
}

void MetersHourlyListModel::scalePhasesToEnergy(MeterSeries &series)
{
    const MeterSample *reference = nullptr;
    for (MeterSample &sample : series) {
        if (!reference) {
            reference = &sample;
            continue;
        }
        const double metered = (sample.accum - reference->accum) * 1000.0; // Wh
        const qint64 seconds = (sample.msecs - reference->msecs) / msecsPerSecond;
        double power = sample.p0 + sample.p1 + sample.p2;
        if (seconds < 3600)
            power = power * double(seconds) / 3600.0;
        if (metered > 1e-6 && power > 1e-6) {
            const double factor = metered / power;
            sample.p0 *= factor;
            sample.p1 *= factor;
            sample.p2 *= factor;
            reference = &sample;
        }
    }
}

MeterSeries MetersHourlyListModel::sumPerInterval(const MeterSeries &series, int seconds,
                                                  qint64 start, qint64 end)
{
    MeterSeries result;
    if (series.empty() || seconds < 1)
        return result;
    std::tie(start, end) = bucketBounds(series, seconds, start, end);
    const qint64 step = qint64(seconds) * msecsPerSecond;
    MeterSample bucket;
    bucket.msecs = start;
    bool filled = false;
    std::size_t i = 0;
    while (i < series.size() && series[i].msecs < start)
        ++i;
    while (start < end && i < series.size()) {
        const MeterSample &sample = series[i];
        if (sample.msecs >= start && sample.msecs < start + step) {
            bucket.p0 += sample.p0;
            bucket.p1 += sample.p1;
            bucket.p2 += sample.p2;
            if (sample.accum > bucket.accum)
                bucket.accum = sample.accum;
            filled = true;
            ++i;
            continue;
        }
        // Buckets before a later sample stay, empty or not, so the table has no holes.
        result.push_back(bucket);
        start += step;
        bucket = MeterSample();
        bucket.msecs = start;
        filled = false;
    }
    // The last bucket with a sample is a row, zeros and all.
    if (filled)
        result.push_back(bucket);
    return result;
}

MeterSeries MetersHourlyListModel::sumPerCalendarMonth(const MeterSeries &series)
{
    MeterSeries result;
    std::size_t i = 0;
    while (i < series.size()) {
        const QDate day = QDateTime::fromMSecsSinceEpoch(series[i].msecs).date();
        const QDateTime month = startOfMonth(day);
        const qint64 monthStart = month.toMSecsSinceEpoch();
        const qint64 monthEnd = month.addMonths(1).toMSecsSinceEpoch();
        std::size_t runEnd = i;
        while (runEnd < series.size() && series[runEnd].msecs >= monthStart
               && series[runEnd].msecs < monthEnd) {
            ++runEnd;
        }
        const MeterSeries run(series.begin() + qsizetype(i), series.begin() + qsizetype(runEnd));
        // The month's own length: where daylight saving time starts or ends, days × 86,400 s
        // would end it an hour early and split off its last hour as a bucket of its own.
        const int seconds = int((monthEnd - monthStart) / msecsPerSecond);
        const MeterSeries sums = sumPerInterval(run, seconds, monthStart, monthEnd);
        result.insert(result.end(), sums.begin(), sums.end());
        i = runEnd;
    }
    return result;
}

bool MetersHourlyListModel::takeInNewRow()
{
    if (!m_takenAt.isValid() || !m_from.isValid() || !m_to.isValid() || m_tableProvider.loading())
        return false;
    const QDateTime now = m_clock.now();
    if (now < m_from || now > m_to)
        return false;
    // The start of the row that holds now, on the grid the rows are laid on.
    QDateTime rowStart;
    if (m_rowInterval == Month) {
        rowStart = startOfMonth(now.date());
    } else {
        const qint64 step = qint64(m_rowInterval) * msecsPerSecond;
        rowStart = m_from.addMSecs(m_from.msecsTo(now) / step * step);
    }
    if (rowStart <= m_takenAt)
        return false;
    m_tableProvider.requestStatistics();
    return true;
}

void MetersHourlyListModel::onStatisticsReceived(const Model::Statistics &data)
{
    m_takenAt = m_clock.now();
    beginResetModel();
    m_header.clear();
    m_rows.clear();
    m_footer.clear();
    m_totalEnergy.clear();
    // The day's table joins the hourly and the latest minute series: with one of them
    // missing its sums would be short, and read as the whole consumption. The provider's
    // failure says why the table is empty.
    if (!data.failure.isEmpty()) {
        endResetModel();
        emit headerChanged();
        emit footerChanged();
        emit totalEnergyChanged();
        return;
    }

    // Without a period set the buckets lie on the samples' own grid.
    const qint64 from = m_from.isValid() ? m_from.toMSecsSinceEpoch() : MeterSample::NoTime;
    const qint64 to = m_to.isValid() ? m_to.toMSecsSinceEpoch() : MeterSample::NoTime;
    // Each meter's items in reply order, ascending by uid, as collectMeterSamples keys them.
    std::map<QUuid, std::vector<const Model::Statistics::Item *>> meters;
    for (const Model::Statistics::Item &item : data.items) {
        if (!item.values.empty())
            meters[item.uid].push_back(&item);
    }
    static const QString fields[] = {QStringLiteral("power_0"), QStringLiteral("power_1"),
                                     QStringLiteral("power_2"), QStringLiteral("power_accum")};
    std::set<qint64> rowTimes;
    std::vector<MeterSeries> buckets;
    std::vector<std::vector<bool>> bucketsFilled;
    buckets.reserve(meters.size());
    bucketsFilled.reserve(meters.size());
    MonthBounds months;
    for (const auto &meter : meters) {
        // Named references rather than structured bindings, which not every compiler this
        // builds with lets the lambdas below capture.
        const auto &uid = meter.first;
        const auto &items = meter.second;
        // One pass over the meter's samples: the end reading, and each sample through the
        // hourly means, the energy scaling and the row sums in turn.
        const qint64 first = items.front()->values.msecsAt(0);
        const Model::Statistics::Series &lastValues = items.back()->values;
        const qint64 last = lastValues.msecsAt(qsizetype(lastValues.size()) - 1);
        HourAverager hours;
        hours.begin(from != MeterSample::NoTime
                        ? from
                        : first - (wholeSeconds(first) % 3600) * msecsPerSecond,
                    to != MeterSample::NoTime
                        ? to
                        : last + (3600 - wholeSeconds(last) % 3600) * msecsPerSecond);
        EnergyScaler scaler;
        MeterSeries rows;
        std::vector<bool> filled;
        double reading = 0;
        qint64 nearest = -1;
        auto pass = [&](auto &rowStage) {
            auto onHour = [&](MeterSample hour) {
                scaler.scale(hour);
                rowStage.feed(hour);
            };
            for (const Model::Statistics::Item *item : items) {
                qsizetype columns[4];
                for (int f = 0; f < 4; ++f)
                    columns[f] = item->schema.indexOf(fields[f]);
                const Model::Statistics::Series &values = item->values;
                for (qsizetype i = 0; i < qsizetype(values.size()); ++i) {
                    const qsizetype count = values.valueCountAt(i);
                    const MeterSample sample{values.msecsAt(i),
                                             numberAt(values, i, count, columns[0]),
                                             numberAt(values, i, count, columns[1]),
                                             numberAt(values, i, count, columns[2]),
                                             numberAt(values, i, count, columns[3])};
                    if (from != MeterSample::NoTime && to != MeterSample::NoTime
                        && sample.msecs >= from && sample.msecs <= to) {
                        const qint64 distance = to - sample.msecs;
                        if (nearest < 0 || distance < nearest) {
                            nearest = distance;
                            reading = sample.accum;
                        }
                    }
                    hours.feed(sample, onHour);
                }
            }
            hours.close(onHour);
            rowStage.finish();
        };
        if (m_rowInterval == Month) {
            MonthRows stage(months, rows, filled);
            pass(stage);
        } else {
            IntervalRows stage(m_rowInterval, from, to, rows, filled);
            pass(stage);
        }
        m_totalEnergy.append(reading);

        MeterSample total;
        for (MeterSample &row : rows) {
            row.p0 /= 1000.0;
            row.p1 /= 1000.0;
            row.p2 /= 1000.0;
            total.p0 += row.p0;
            total.p1 += row.p1;
            total.p2 += row.p2;
            rowTimes.insert(row.msecs);
        }
        m_footer.append(total.toVariantMap());
        m_header.append(uid.toString(QUuid::WithBraces));
        buckets.push_back(std::move(rows));
        bucketsFilled.push_back(std::move(filled));
    }

    std::vector<std::size_t> next(buckets.size(), 0);
    m_rows.reserve(rowTimes.size());
    for (const qint64 time : rowTimes) {
        Row row{QDateTime::fromMSecsSinceEpoch(time), {}};
        row.values.reserve(qsizetype(buckets.size()));
        for (std::size_t m = 0; m < buckets.size(); ++m) {
            // Each meter's buckets ascend, so a cursor per meter finds its bucket at `time`.
            const MeterSeries &meter = buckets[m];
            std::size_t &at = next[m];
            while (at < meter.size() && meter[at].msecs < time)
                ++at;
            const bool found = at < meter.size() && meter[at].msecs == time;
            MeterSample zero;
            zero.msecs = time;
            QVariantMap value = found ? meter[at].toVariantMap() : zero.toVariantMap();
            // Zeros of a time without samples are no consumption: the screen tells them
            // apart, as the export writes "no data" for them.
            value.insert(QStringLiteral("hasData"), found && bucketsFilled[m][at]);
            row.values.append(value);
        }
        m_rows.push_back(std::move(row));
    }
    endResetModel();
    emit headerChanged();
    emit footerChanged();
    emit totalEnergyChanged();
}

QString MetersHourlyListModel::exportFileName(const QString &name, const QDateTime &now)
{
    return SpreadsheetExport::cleanFileName(name) + QLatin1Char('_')
           + now.toString(QStringLiteral("yyyy-MM-dd_hhmmss")) + QStringLiteral(".xlsx");
}

QString MetersHourlyListModel::makeExportFileName(QStandardPaths::StandardLocation location,
                                                  const QString &name, const QDateTime &now)
{
    return SpreadsheetExport::standardFolder(location) + QLatin1Char('/')
           + exportFileName(name, now);
}

QString MetersHourlyListModel::exportTitle(const ExportRequest &request)
{
    QString title;
    switch (request.type) {
    case ExportEnergy:
        title = tr("Показания счетчиков");
        break;
    case ExportConsumption:
        title = tr("Потребление энергии за период");
        break;
    case ExportAvgPower:
        title = tr("Средняя потребляемая мощность за период");
        break;
    }
    QString suffix;
    switch (request.resolution) {
    case ExportHour:
        suffix = QLatin1Char(' ') + tr("с интервалом в час");
        break;
    case ExportDay:
        suffix = QLatin1Char(' ') + tr("с интервалом в день");
        break;
    case ExportWeek:
        suffix = QLatin1Char(' ') + tr("с интервалом в неделю");
        break;
    case ExportMonth:
        suffix = QLatin1Char(' ') + tr("с интервалом в месяц");
        break;
    }
    const QString day = QStringLiteral("yyyy-MM-dd");
    return tr("%1 от %2 до %3%4")
        .arg(title, request.from.toString(day), request.to.toString(day), suffix);
}

QList<QDateTime> MetersHourlyListModel::exportSlots(const ExportRequest &request)
{
    QList<QDateTime> slotTimes;
    const qint64 whole = request.from.secsTo(request.to);
    for (QDateTime t = request.from; t.isValid() && t <= request.to;) {
        slotTimes.append(t);
        switch (request.resolution) {
        case ExportHour:
            t = t.addSecs(3600);
            break;
        // Calendar days and weeks: a day is not 86,400 s where daylight saving time changes.
        case ExportDay:
            t = t.addDays(1);
            break;
        case ExportWeek:
            t = t.addDays(7);
            break;
        case ExportMonth:
            t = t.addMonths(1);
            break;
        case ExportEntireInterval:
            if (whole <= 0)
                return slotTimes; // from equal to to: one slot, not an endless run of them
            t = t.addSecs(whole);
            break;
        default:
            return slotTimes;
        }
    }
    return slotTimes;
}

bool MetersHourlyListModel::fillExportDocument(XlsxDocument &document,
                                               const ExportRequest &request,
                                               const Model::Statistics &data,
                                               const QHash<QUuid, QString> &names)
{
    if (data.valueCount() == 0)
        return false;
    MeterSeriesMap series = collectMeterSamples(data);
    for (auto &[uid, samples] : series)
        scalePhasesToEnergy(samples);
    const SheetSlots sheet = sheetSlots(request, series);

    document.setSheetName(exportBaseName(request.type));
    document.write(1, 1, exportTitle(request), plainFormat);
    document.mergeCells(1, 1, 1, 10, plainFormat);
    SheetEnd end;
    switch (request.type) {
    case ExportEnergy:
        end = writeReadingsSheet(document, request, sheet, series, names);
        break;
    case ExportConsumption:
        end = writeConsumptionSheet(document, request, sheet, series, names);
        break;
    case ExportAvgPower:
        end = writeAveragePowerSheet(document, request, sheet, series, names);
        break;
    }
    // After every meter's columns, as the device statistics export puts its note.
    if (end.runningRow > 0) {
        const QString note = tr("Период ещё не закончился: значение на %1")
                                     .arg(request.now.toString(QStringLiteral("HH:mm")));
        document.write(2, end.column, tr("Примечание"), plainFormat);
        document.write(end.runningRow, end.column, note, plainFormat);
        document.setColumnWidth(end.column, double(note.size()));
    }
    return true;
}

void MetersHourlyListModel::exportToFile(const QDateTime &from, const QDateTime &to,
                                         const QStringList &filter, ExportResolution resolution,
                                         ExportType type, int exportPhases)
{
    emit exportStarted();
    if (int(resolution) < ExportHour || int(resolution) > ExportEntireInterval
        || int(type) < ExportEnergy || int(type) > ExportAvgPower) {
        emit exportFinished(QString());
        return;
    }
    // Its time is the statistics' own, stamped when they come.
    m_exportRequest = {from, to, filter, resolution, type, exportPhases, QDateTime()};
    // The samples the table reads for the same period, so that the file and the screen
    // agree on every slot: minute ones for up to two days, the 20-minute aggregates (dated at
    // their window's end, a slot later) otherwise.
    const bool minutes = from.daysTo(to) <= 2;
    const auto [windowFrom, windowTo]
            = minutes ? std::pair{from.addMSecs(-minuteMarginMsecs), to.addMSecs(minuteMarginMsecs)}
                      : fitQueryWindow(from.addDays(-hourMarginDays), to.addDays(hourMarginDays),
                                       from, to);
    m_exportProvider.setFrom(windowFrom);
    m_exportProvider.setTo(windowTo);
    m_exportProvider.setObjects(filter);
    m_exportProvider.setResolution(minutes ? StatisticsProvider::Minute : StatisticsProvider::Hour);
    m_exportProvider.requestStatistics();
}

void MetersHourlyListModel::onExportStatisticsReceived(const Model::Statistics &data)
{
    // The task gets copies of everything it reads: the devices list belongs to this thread.
    QHash<QUuid, QString> names;
    if (const UidKeyAbstractListModel *devices = ClientContext::devicesModel()) {
        for (const Model::Statistics::Item &item : data.items) {
            if (!names.contains(item.uid)) {
                names.insert(item.uid, devices->getByUid(item.uid.toString(QUuid::WithBraces))
                                           .value(QStringLiteral("prettyString"))
                                           .toString());
            }
        }
    }
    ExportRequest request = m_exportRequest;
    const QDateTime now = m_clock.now();
    request.now = now;

    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::progressValueChanged, this, [this](int value) {
        if (value == 1)
            emit exportFetched();
    });
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher] {
        const QFuture<QString> future = watcher->future();
        watcher->deleteLater();
        emit exportFinished(future.resultCount() > 0 ? future.resultAt(0) : QString());
    });
    watcher->setFuture(QtConcurrent::run(
        QThreadPool::globalInstance(),
        [request, data, names, now](QPromise<QString> &promise) {
            promise.setProgressRange(0, 1);
            try {
                XlsxDocument document(exportBaseName(request.type));
                if (!fillExportDocument(document, request, data, names)) {
                    promise.addResult(QString());
                    return;
                }
                promise.setProgressValue(1);
                const QString folder =
                    SpreadsheetExport::standardFolder(QStandardPaths::DownloadLocation);
                const QString path = makeExportFileName(QStandardPaths::DownloadLocation,
                                                        exportBaseName(request.type), now);
                // A fresh account often has no Downloads folder until something lands there.
                const bool saved = QDir().mkpath(folder) && document.saveAs(path);
                promise.addResult(saved ? path : QString());
            } catch (const std::exception &) {
                qWarning("Statistics export failed");
                promise.addResult(QString());
            }
        }));
}
