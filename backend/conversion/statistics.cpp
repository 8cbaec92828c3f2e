// Merging of statistics series and the nested variant form in which a reply
// travels through QML to the chart helpers.
#include "model/statistics.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace Model {

namespace {

// A null date-time comes before every valid one and equals every other null one,
// whatever the date-time type's own comparison does with invalid values.
bool precedes(const QDateTime &a, const QDateTime &b)
{
    // Two null times give false in both directions, which keeps the ordering strict.
    if (!a.isValid())
        return b.isValid();
    if (!b.isValid())
        return false;
    return a < b;
}

// Uid, schema and type must all match, so one uid recorded under two schemas stays as two items.
// The pointer refers into the vector and must not be kept across a push_back.
Statistics::Item *findItem(std::vector<Statistics::Item> &items, const QUuid &uid,
                           const QStringList &schema, const QString &type)
{
    for (Statistics::Item &item : items) {
        if (item.uid == uid && item.schema == schema && item.type == type)
            return &item;
    }
    return nullptr;
}

} // namespace

Statistics::Statistics(std::vector<Item> items, const QDateTime &from, const QDateTime &to)
    : items(std::move(items))
    , from(from)
    , to(to)
{ }

// Takes the front sample without searching, so it is the earliest time only while the series is in
// time order. An empty series gives a null time.
QDateTime Statistics::Item::firstTime() const
{
    return values.empty() ? QDateTime() : values.front().time();
}

QDateTime Statistics::Item::lastTime() const
{
    return values.empty() ? QDateTime() : values.back().time();
}

QVariantMap Statistics::Item::sampleToMap(const SampleRef &sample) const
{
    QVariantMap map;
    // Names and values are paired by position and the shorter side decides: three names with two
    // values give two entries. A repeated name keeps its last value, because insert replaces.
    const qsizetype count = std::min(schema.size(), sample.valueCount());
    for (qsizetype i = 0; i < count; ++i)
        map.insert(schema[i], sample.value(i));
    return map;
}

// Same pairing for a Sample that is held on its own instead of being referred to through
// SampleRef.
QVariantMap Statistics::Item::sampleToMap(const Sample &sample) const
{
    QVariantMap map;
    const qsizetype count = std::min(schema.size(), sample.valueCount());
    for (qsizetype i = 0; i < count; ++i)
        map.insert(schema[i], sample.value(i));
    return map;
}

qint64 Statistics::valueCount() const
{
    qint64 count = 0;
    for (const Item &item : items)
        count += qint64(item.values.size());
    return count;
}

// Starts from the end of the range and moves back to the earliest first sample, so without items
// the result is the range end. An item without samples yields a null time, which sorts first and
// makes the result null.
QDateTime Statistics::dataStart() const
{
    QDateTime start = to;
    for (const Item &item : items) {
        const QDateTime first = item.firstTime();
        if (precedes(first, start))
            start = first;
    }
    return start;
}

// Mirror of dataStart, starting from the range start. Here a null time never comes after another
// one, so items without samples have no influence.
QDateTime Statistics::dataEnd() const
{
    QDateTime end = from;
    for (const Item &item : items) {
        const QDateTime last = item.lastTime();
        if (precedes(end, last))
            end = last;
    }
    return end;
}

void Statistics::mergeItem(const QUuid &uid, const QStringList &schema, const QString &type,
                           const Series &samples)
{
    if (Item *item = findItem(items, uid, schema, type)) {
        item->values.append(samples); // appending a series to itself is safe
        return;
    }
    // The aggregate takes type before schema, the reverse of the parameter order.
    items.push_back(Item{uid, type, schema, samples});
}

// Takes over the caller's series only when a new item is created. For an existing item, samples is
// a named variable and is appended as in the other overload.
void Statistics::mergeItem(const QUuid &uid, const QStringList &schema, const QString &type,
                           Series &&samples)
{
    if (Item *item = findItem(items, uid, schema, type)) {
        item->values.append(samples);
        return;
    }
    items.push_back(Item{uid, type, schema, std::move(samples)});
}

void Statistics::addSample(const QUuid &uid, const QStringList &schema, const QString &type,
                           const QDateTime &time, const QVariantList &values)
{
    if (Item *item = findItem(items, uid, schema, type)) {
        // Adds at the end without looking at the time; callers keep the time order that firstTime
        // and lastTime rely on.
        item->values.emplace_back(time, values);
        return;
    }
    items.push_back(Item{uid, type, schema, {Sample(time, values)}});
}

// Widens the range to cover both sides, then merges item by item; items not yet known are added
// behind the existing ones.
void Statistics::merge(const Statistics &other)
{
    // Merging a reply into itself must not walk the series it is appending to.
    if (&other == this) {
        const Statistics copy = other;
        merge(copy);
        return;
    }
    // A null start counts as the earliest, so the merged start is null as soon as either side's
    // is. A null end gives way to a valid one.
    if (precedes(other.from, from))
        from = other.from;
    if (precedes(to, other.to))
        to = other.to;
    for (const Item &item : other.items)
        mergeItem(item.uid, item.schema, item.type, item.values);
}

// Writes from, to and data; each element of data holds uid, type, schema and values, and each
// value is a map of time and data. fromVariant reads the same keys, so both must change together.
QVariant Statistics::toVariant(const Statistics &statistics)
{
    QVariantList data;
    data.reserve(qsizetype(statistics.items.size()));
    for (const Item &item : statistics.items) {
        QVariantList rows;
        rows.reserve(qsizetype(item.values.size()));
        for (const SampleRef sample : item.values)
            rows.append(QVariantMap{{u"time"_s, sample.time()}, {u"data"_s, sample.valueList()}});
        data.append(QVariantMap{{u"uid"_s, item.uid.toString(QUuid::WithBraces)},
                                {u"type"_s, item.type},
                                {u"schema"_s, item.schema},
                                {u"values"_s, rows}});
    }
    return QVariantMap{{u"from"_s, statistics.from}, {u"to"_s, statistics.to}, {u"data"_s, data}};
}

// Missing or unsuitable entries become default values and no error is reported; a uid that cannot
// be parsed becomes a null uid.
Statistics Statistics::fromVariant(const QVariant &variant)
{
    const QVariantMap map = variant.toMap();
    Statistics statistics;
    statistics.from = map.value(u"from"_s).toDateTime();
    statistics.to = map.value(u"to"_s).toDateTime();
    const QVariantList data = map.value(u"data"_s).toList();
    statistics.items.reserve(std::size_t(data.size()));
    for (const QVariant &element : data) {
        const QVariantMap itemMap = element.toMap();
        Item item;
        item.uid = QUuid::fromString(itemMap.value(u"uid"_s).toString());
        item.type = itemMap.value(u"type"_s).toString();
        item.schema = itemMap.value(u"schema"_s).toStringList();
        const QVariantList rows = itemMap.value(u"values"_s).toList();
        for (const QVariant &row : rows) {
            const QVariantMap rowMap = row.toMap();
            item.values.emplace_back(rowMap.value(u"time"_s).toDateTime(),
                                     rowMap.value(u"data"_s).toList());
        }
        // Items are taken over one by one without looking for an equal uid, schema and type,
        // unlike in mergeItem.
        statistics.items.push_back(std::move(item));
    }
    return statistics;
}

} // namespace Model
