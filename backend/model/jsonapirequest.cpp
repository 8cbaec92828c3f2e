#include "jsonapirequest.h"
#include "jsonapilist_p.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

const QString methodKey = u"method"_s;
const QString linkKey = u"link"_s;
const QString dataKey = u"data"_s;
const QString includedKey = u"included"_s;
const QString clientVersionKey = u"client_version"_s;

bool namesRecord(const Entity &entity)
{
    return !QUuid::fromString(entity.id).isNull();
}

std::vector<Entity> filtered(const std::vector<Entity> &entities, bool (*keep)(const Entity &))
{
    std::vector<Entity> result;
    for (const Entity &entity : entities) {
        if (keep(entity))
            result.push_back(entity);
    }
    return result;
}

// Whether a link is only path segments of characters a URL carries as they are: then its
// segments are read without a URL parser, which is most of the work of a small request.
bool isPlainPath(QStringView link)
{
    for (const QChar c : link) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
              || u == u'/' || u == u'-' || u == u'_' || u == u'{' || u == u'}'))
            return false;
    }
    return true;
}

} // namespace

Request::Request(Method method, const QString &resource)
    : method(method)
    , resource(resource)
{ }

void Request::appendEntity(const QVariant &entityMap)
{
    data.push_back(Entity::fromVariant(entityMap));
}

Request Request::makeGet(const QString &resource, const QString &id)
{
    Request request(Get, resource);
    if (!id.isEmpty())
        request.id = id;
    return request;
}

Request Request::makePost(const QString &resource, const QString &id, const Entity &entity)
{
    Request request(Post, resource);
    request.id = id;
    request.data.push_back(entity);
    return request;
}

Request Request::makeDelete(const QString &resource, const QString &id)
{
    Request request(Delete, resource);
    request.id = id;
    return request;
}

namespace {

// A request from the texts and values its document gives under the five keys.
Request readRequest(const QString &methodText, const QString &link, const QVariant &data,
                    const QVariant &included, const QString &clientVersion)
{
    Request request;
    if (methodText.compare("get"_L1, Qt::CaseInsensitive) == 0)
        request.method = Request::Get;
    else if (methodText.compare("post"_L1, Qt::CaseInsensitive) == 0)
        request.method = Request::Post;
    else if (methodText.compare("delete"_L1, Qt::CaseInsensitive) == 0)
        request.method = Request::Delete;

    QStringList segments;
    if (isPlainPath(link)) {
        segments = link.split(u'/', Qt::SkipEmptyParts);
    } else {
        // The base only lets QUrl split path and query; it never reaches the wire.
        const QUrl url(u"tarvik://backend/"_s + link, QUrl::TolerantMode);
        segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
        if (url.hasQuery())
            request.query = QUrlQuery(url.query());
    }
    if (!segments.isEmpty())
        request.resource = segments.at(0);
    if (segments.size() > 1)
        request.id = segments.at(1);

    if (detail::isList(data)) {
        const QVariantList list = data.toList();
        request.data.reserve(list.size());
        for (const QVariant &element : list)
            request.data.push_back(Entity::fromVariant(element));
    } else if (QMetaType::canConvert(data.metaType(), QMetaType::fromType<QVariantMap>())) {
        request.data.push_back(Entity::fromVariant(data));
    }

    request.included = includedFromVariant(included);
    request.clientVersion = QVersionNumber::fromString(clientVersion);
    return request;
}

// A member's text as its variant form gives it (a number reads as its digits).
QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

Request Request::fromVariant(const QVariant &value)
{
    const QVariantMap document = value.toMap();
    return readRequest(document.value(methodKey).toString(), document.value(linkKey).toString(),
                       document.value(dataKey), document.value(includedKey),
                       document.value(clientVersionKey).toString());
}

Request Request::fromJson(const QJsonObject &document)
{
    // Only the entities and the included records are made variants (a missing member an
    // invalid one, as in the map); no map of variants is made for the whole document.
    return readRequest(textOf(document.value(methodKey)), textOf(document.value(linkKey)),
                       document.value(dataKey).toVariant(),
                       document.value(includedKey).toVariant(),
                       textOf(document.value(clientVersionKey)));
}

QVariant Request::toVariant() const
{
    QVariantMap document;
    switch (method) {
    case Post:
        document.insert(methodKey, u"POST"_s);
        break;
    case Get:
        document.insert(methodKey, u"GET"_s);
        break;
    case Delete:
        document.insert(methodKey, u"DELETE"_s);
        break;
    case Invalid:
        break;
    }

    QString link = resource;
    if (id)
        link += u'/' + *id;
    if (query)
        link += u'?' + query->query();
    document.insert(linkKey, link);

    QVariantList entities;
    entities.reserve(qsizetype(data.size()));
    for (const Entity &entity : data)
        entities.append(entity.toVariant());
    document.insert(dataKey, entities);
    document.insert(includedKey, included);
    document.insert(clientVersionKey, clientVersion.toString());
    return document;
}

Entity Request::entity() const
{
    return data.empty() ? Entity() : data.front();
}

std::vector<Entity> Request::newEntities() const
{
    return filtered(data, [](const Entity &entity) { return !namesRecord(entity); });
}

std::vector<Entity> Request::existingEntities() const
{
    return filtered(data, namesRecord);
}

std::vector<Entity> entitiesWithId(const std::vector<Entity> &entities)
{
    return filtered(entities, [](const Entity &entity) { return !entity.id.isEmpty(); });
}

std::vector<Entity> entitiesWithoutId(const std::vector<Entity> &entities)
{
    return filtered(entities, [](const Entity &entity) { return entity.id.isEmpty(); });
}

} // namespace JsonAPI
