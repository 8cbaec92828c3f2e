/*
 * Carries a statistics query into URL query items and back, and its answer into an entity or reply
 * text and back. The answer has two writers: toVariant builds a variant for each value, while
 * toResponseJson lets toVariant write a document with empty series and fills in the samples as
 * text. Both take the time from localTimeText, and their output has to stay identical, so a change
 * to the row format belongs in both. Sample times travel as local wall clock without an offset;
 * fromVariant works the offset out again through Model::LocalOffsets.
 */
#include "conversion/jsonapistatistics.h"

#include "conversion/jsonapivalues.h"
#include "model/jsonapiresponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;
using JsonAPI::appendJsonText;
using JsonAPI::appendJsonValue;
using JsonAPI::dateTimeFromVariant;
using JsonAPI::dateTimeToText;

namespace JsonAPI::Statistics {

namespace {

// Used both as query item names and, for the first two, as attributes of the answer.
const QString fromKey = u"from"_s;
const QString toKey = u"to"_s;
const QString entitiesKey = u"entities"_s;

constexpr qint64 msecsPerDay = 86'400'000;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms):
// sample times are written and read in bulk, without a date-time object each.
qint64 daysFromCivil(int year, int month, int day)
{
    // Years are counted from March, which puts the leap day at the end and lets one formula give
    // the day of the year. 1970-01-01 thus becomes month 10 of 1969: era 4, year 369 of it, day
    // 306, day 135080 of the era, and 4 * 146097 + 135080 - 719468 = 0.
    year -= month <= 2;
    // Integer division cuts toward zero; taking off 399 first makes negative years round down, so
    // that yearOfEra stays within 0 to 399.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(qint64 days, int &year, int &month, int &day)
{
    // Undoes daysFromCivil step by step. Day 0 gives 719468, era 4, day 135080 of the era, year
    // 369, day 306 and month index 10, which is 1970-01-01 again.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365; without that, the last days of long spans
    // would land in the following year.
    const qint64 yearOfEra
            = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // Needs the month just computed: January and February belong to the March-based year before,
    // so they add one.
    year = int(yearOfEra + era * 400 + (month <= 2));
}

void putDigits(char16_t *at, int value, int count)
{
    // Fills from the right, so short values get leading zeros: 7 in two places becomes "07".
    // Digits beyond the count are dropped and a negative value would give no digits, so callers
    // check the range first.
    for (int i = count - 1; i >= 0; --i) {
        at[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

// The sample's local time as Qt writes a local date-time in ISO form, to whole seconds.
QString localTimeText(const Model::Statistics::SampleRef &sample)
{
    if (!sample.hasTime())
        return QString();
    // Shifting by the offset allows the rest to be plain day arithmetic: 0 ms with an offset of
    // 3600 s gives 3600000, written as 01:00:00 on 1970-01-01.
    const qint64 wall = sample.msecs + qint64(sample.offsetSeconds) * 1000;
    qint64 days = wall / msecsPerDay;
    qint64 rest = wall % msecsPerDay;
    // Before 1970 the remainder is negative and has to borrow a day: -1000 ms becomes day -1 with
    // 86399000 ms, which is 1969-12-31T23:59:59.
    if (rest < 0) {
        rest += msecsPerDay;
        --days;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, year, month, day);
    // The fixed layout below has room for four digits and no sign, so other years take the slower
    // way through QDateTime.
    if (year < 0 || year > 9999) {
        return dateTimeToText(QDateTime(QDate(year, month, day),
                                        QTime::fromMSecsSinceStartOfDay(int(rest))));
    }
    const int seconds = int(rest / 1000);
    // The separators are in place from the start and the zeros are overwritten by putDigits. There
    // is no terminator, hence the explicit length in the return.
    char16_t text[19] = {0, 0, 0, 0, u'-', 0, 0, u'-', 0, 0, u'T', 0, 0, u':', 0, 0, u':', 0, 0};
    putDigits(text, year, 4);
    putDigits(text + 5, month, 2);
    putDigits(text + 8, day, 2);
    putDigits(text + 11, seconds / 3600, 2);
    putDigits(text + 14, seconds / 60 % 60, 2);
    putDigits(text + 17, seconds % 60, 2);
    return QString(reinterpret_cast<const QChar *>(text), 19);
}

// "yyyy-MM-ddTHH:mm:ss", the form the writer uses, as milliseconds of the local wall clock
// since 1970-01-01T00:00; false for any other text, which Qt's parser then reads.
bool parseLocalTimeText(const QString &text, qint64 &wall)
{
    // Has to come first, as the checks below index up to position 18 without looking at the size.
    if (text.size() != 19)
        return false;
    const QChar *at = text.constData();
    // Accepts the digits 0 to 9 only, so a sign or a space inside a field makes the text one for
    // Qt's parser.
    const auto number = [at](int from, int count, int &value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = at[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (at[4] != u'-' || at[7] != u'-' || at[10] != u'T' || at[13] != u':' || at[16] != u':'
        || !number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day)
        || !number(11, 2, hour) || !number(14, 2, minute) || !number(17, 2, second)) {
        return false;
    }
    // The month is checked before QDate is asked for its length. QDate has no year 0 and reports 0
    // days for it, so such a text is turned down here too.
    if (month < 1 || month > 12 || day < 1 || day > QDate(year, month, 1).daysInMonth()
        || hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    // The factor is a qint64 so that the sum is 64 bits wide. 1970-01-02T00:00:01 gives 86400000 +
    // 1000 = 86401000.
    wall = daysFromCivil(year, month, day) * msecsPerDay
            + ((hour * 60 + minute) * 60 + second) * qint64(1000);
    return true;
}

// The samples of a series as the rows of its "values" array, without the brackets.
void appendRows(QByteArray &json, const Model::Statistics::Series &series)
{
    for (qsizetype index = 0; index < qsizetype(series.size()); ++index) {
        const Model::Statistics::SampleRef sample = series[index];
        if (index > 0)
            json.append(',');
        json.append('[');
        appendJsonText(json, localTimeText(sample));
        const qsizetype count = sample.valueCount();
        for (qsizetype i = 0; i < count; ++i) {
            json.append(',');
            // Numbers and booleans come straight from the series without a QVariant; only the kind
            // Other fetches one. Each form written below must be the one the document layer gives
            // the same value, or the two writers part.
            const Model::Statistics::Value value = series.numberAt(index, i);
            switch (value.kind) {
            case Model::Statistics::Value::Double:
                // QJsonDocument's own number form; no JSON number for the non-finite.
                if (std::isfinite(value.number))
                    json.append(
                            QByteArray::number(value.number, 'g', QLocale::FloatingPointShortest));
                else
                    json.append("null");
                break;
            case Model::Statistics::Value::Int:
                json.append(QByteArray::number(int(value.number)));
                break;
            case Model::Statistics::Value::Bool:
                json.append(value.number != 0 ? "true" : "false");
                break;
            case Model::Statistics::Value::Other:
                appendJsonValue(json, sample.value(i));
                break;
            }
        }
        json.append(']');
    }
}

} // namespace

void insertEntity(QHash<QUuid, QStringList> &entities, const QUuid &uid, const QString &type)
{
    entities[uid].append(type);
}

QUrlQuery requestToQuery(const Request &request)
{
    QUrlQuery query;
    if (request.from.isValid())
        query.addQueryItem(fromKey, dateTimeToText(request.from));
    if (request.to.isValid())
        query.addQueryItem(toKey, dateTimeToText(request.to));
    if (!request.entities.isEmpty()) {
        // The hash has no stable order; going through a sorted map makes equal requests give equal
        // text.
        QVariantMap byUid;
        for (auto it = request.entities.cbegin(); it != request.entities.cend(); ++it)
            byUid.insert(uidText(it.key()), it.value());
        const QByteArray json
                = QJsonDocument(QJsonObject::fromVariantMap(byUid)).toJson(QJsonDocument::Compact);
        query.addQueryItem(entitiesKey, QString::fromUtf8(json));
    }
    return query;
}

Request requestFromQuery(const QUrlQuery &query)
{
    Request request;
    request.from = dateTimeFromVariant(query.queryItemValue(fromKey));
    request.to = dateTimeFromVariant(query.queryItemValue(toKey));
    // The default decoding may leave some characters percent-encoded, which would corrupt the
    // JSON. Text that is no JSON object gives an empty object here, and so no entities.
    const QJsonDocument json = QJsonDocument::fromJson(
            query.queryItemValue(entitiesKey, QUrl::FullyDecoded).toUtf8());
    const QJsonObject object = json.object();
    // QJsonObject iterates in ascending key order; a later spelling of a uid wins.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        request.entities.insert(uidFromVariant(it.key()), textsFromVariant(it.value().toVariant()));
    return request;
}

QVariant toVariant(const Model::Statistics &statistics)
{
    QString id;
    QVariantList data;
    data.reserve(qsizetype(statistics.items.size()));
    for (const Model::Statistics::Item &item : statistics.items) {
        id += uidText(item.uid);
        QVariantList rows;
        rows.reserve(qsizetype(item.values.size()));
        for (const Model::Statistics::SampleRef sample : item.values) {
            QVariantList row;
            row.reserve(sample.valueCount() + 1);
            row.append(localTimeText(sample));
            for (qsizetype i = 0; i < sample.valueCount(); ++i)
                row.append(sample.value(i));
            // The explicit QVariant keeps the row nested. Appending the bare list would pick the
            // overload that joins lists and spill the row's values into rows.
            rows.append(QVariant(row));
        }
        // The map sorts its keys as text, so "values" comes last whatever the order here;
        // toResponseJson builds on that.
        data.append(QVariantMap{{u"entity"_s, uidText(item.uid)},
                                {u"type"_s, item.type},
                                {u"schema"_s, item.schema},
                                {u"values"_s, rows}});
    }

    Entity entity(u"statistics"_s, id);
    entity.setAttribute(fromKey, dateTimeToText(statistics.from));
    entity.setAttribute(toKey, dateTimeToText(statistics.to));
    entity.setAttribute(u"data"_s, data);
    return entity.toVariant();
}

QByteArray toResponseJson(const Model::Statistics &statistics)
{
    // The document without samples comes from the document layer, so its keys, their order
    // and every text's escaping stay its own. "values" is the last key of each series and
    // no text can hold it unescaped: each empty array in turn is the place of a series'
    // samples, nearly all of the text.
    Model::Statistics frame;
    // The frame takes the items in their original order, so the nth empty array found later
    // belongs to the nth item.
    frame.from = statistics.from;
    frame.to = statistics.to;
    frame.items.reserve(statistics.items.size());
    std::size_t samples = 0;
    for (const Model::Statistics::Item &item : statistics.items) {
        frame.items.push_back({item.uid, item.type, item.schema, {}});
        // Only an estimate for reserve: a schema of one column counts 4 units, or 48 bytes a
        // sample at 12 each. If it falls short, the array grows.
        samples += item.values.size() * (item.schema.size() + 3);
    }
    const QByteArray text = Response(toVariant(frame)).toJson();
    static const QByteArray emptyValues = QByteArrayLiteral("\"values\":[]");
    QByteArray json;
    json.reserve(text.size() + qsizetype(samples) * 12);
    qsizetype copied = 0;
    for (const Model::Statistics::Item &item : statistics.items) {
        const qsizetype found = text.indexOf(emptyValues, copied);
        if (found < 0) // not the layout this writer knows: the document layer writes it all
            return Response(toVariant(statistics)).toJson();
        // Index of the closing bracket: the pattern has 11 characters, so a match at 100 gives
        // 110. The text up to and including the opening bracket is copied, then the rows follow.
        const qsizetype close = found + emptyValues.size() - 1;
        json.append(text.constData() + copied, close - copied);
        appendRows(json, item.values);
        // The closing bracket is left for the next copy, and the next search starts behind this
        // series' opening, so the same array is not found twice.
        copied = close;
    }
    json.append(text.constData() + copied, text.size() - copied);
    return json;
}

Model::Statistics fromVariant(const Entity &entity)
{
    Model::Statistics statistics;
    statistics.from = dateTimeFromVariant(entity.attributes.value(fromKey));
    statistics.to = dateTimeFromVariant(entity.attributes.value(toKey));
    for (const QVariant &element : listFromVariant(entity.attributes.value(u"data"_s))) {
        const QVariantMap series = element.toMap();
        Model::LocalOffsets offsets; // a series' samples come in time order
        Model::Statistics::Series samples;
        const QVariantList rows = listFromVariant(series.value(u"values"_s));
        for (const QVariant &rowValue : rows) {
            const QVariantList row = listFromVariant(rowValue);
            if (row.size() < 2)
                continue;
            // A row whose time cannot be read is kept with this mark, so its values are not lost.
            qint64 msecs = Model::Statistics::Sample::NoTime;
            int offsetSeconds = 0;
            const QString text = row.first().toString();
            qint64 wall = 0;
            // The quick parser takes the form localTimeText writes; other texts, such as those
            // with an offset, go to the general one.
            if (parseLocalTimeText(text, wall)) {
                msecs = offsets.fromLocalWall(wall);
                offsetSeconds = offsets.at(msecs);
            } else if (const QDateTime time = dateTimeFromVariant(text); time.isValid()) {
                const Model::Statistics::Sample sample(time, {});
                msecs = sample.msecs;
                offsetSeconds = sample.offsetSeconds;
            }
            // Opens the sample that the following appendValue calls fill, so it must come first.
            // Column 0 was the time, hence the loop from 1.
            samples.beginSample(msecs, offsetSeconds);
            for (qsizetype i = 1; i < row.size(); ++i)
                samples.appendValue(row[i]);
        }
        statistics.mergeItem(uidFromVariant(series.value(u"entity"_s)),
                             textsFromVariant(series.value(u"schema"_s)),
                             series.value(u"type"_s).toString(), std::move(samples));
    }
    return statistics;
}

} // namespace JsonAPI::Statistics
