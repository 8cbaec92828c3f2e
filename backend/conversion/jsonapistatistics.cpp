#include "conversion/jsonapistatistics.h"

#include "conversion/jsonapivalues.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using JsonAPI::dateTimeFromVariant;
using JsonAPI::dateTimeToText;

namespace JsonAPI::Statistics {

namespace {

const QString fromKey = u"from"_s;
const QString toKey = u"to"_s;
const QString entitiesKey = u"entities"_s;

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
        for (const Model::Statistics::Sample &sample : item.values) {
            QVariantList row;
            row.reserve(sample.values.size() + 1);
            row.append(dateTimeToText(sample.time));
            row.append(sample.values);
            rows.append(QVariant(row));
        }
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

Model::Statistics fromVariant(const Entity &entity)
{
    Model::Statistics statistics;
    statistics.from = dateTimeFromVariant(entity.attributes.value(fromKey));
    statistics.to = dateTimeFromVariant(entity.attributes.value(toKey));
    for (const QVariant &element : listFromVariant(entity.attributes.value(u"data"_s))) {
        const QVariantMap series = element.toMap();
        std::vector<Model::Statistics::Sample> samples;
        const QVariantList rows = listFromVariant(series.value(u"values"_s));
        samples.reserve(rows.size());
        for (const QVariant &rowValue : rows) {
            const QVariantList row = listFromVariant(rowValue);
            if (row.size() < 2)
                continue;
            samples.emplace_back(dateTimeFromVariant(row.first()), row.mid(1));
        }
        statistics.mergeItem(uidFromVariant(series.value(u"entity"_s)),
                             textsFromVariant(series.value(u"schema"_s)),
                             series.value(u"type"_s).toString(), samples);
    }
    return statistics;
}

} // namespace JsonAPI::Statistics
