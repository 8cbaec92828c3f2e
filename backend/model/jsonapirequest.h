// Request document that a client sends to the server: method, resource link, entities
// and the client's version; the server completes it with the session it came in on.
// Plain value, usable on any thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/jsonapiresponse.h"
#include "model/userinfo.h"

#include <QByteArray>
#include <QUrlQuery>
#include <QVariantList>
#include <QVersionNumber>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QJsonObject;

namespace JsonAPI {

class Request
{
public:
    enum Method : int {
        // No method was given or it was none of the three: dispatchers refuse it.
        Invalid = -1,
        Post = 0,
        Get = 1,
        Delete = 2,
    };

    Request() = default;
    // One entity per record, made from the record's entity writer.
    template<typename T>
    Request(Method method, const QString &resource, const std::vector<T> &records,
            std::type_identity_t<std::function<QVariant(const T &)>> writer);
    template<typename T>
    Request(Method method, const QString &resource, const std::vector<T> &records,
            std::type_identity_t<std::function<QVariant(const T &, const QVersionNumber &)>> writer,
            const QVersionNumber &version);

    static Request makeGet(const QString &resource, const QString &id);
    static Request makePost(const QString &resource, const QString &id, const Entity &entity);
    static Request makeDelete(const QString &resource, const QString &id);

    // Never fails: malformed documents read as defaults.
    static Request fromVariant(const QVariant &value);
    // The same as fromVariant of the document's variant form, read without making it.
    static Request fromJson(const QJsonObject &document);
    QVariant toVariant() const;

    Entity entity() const;
    // Entities whose id is no uid are to be created; the others name existing records.
    std::vector<Entity> newEntities() const;
    std::vector<Entity> existingEntities() const;
    template<typename T>
    std::vector<T> convertData(const std::function<T(const QVariant &)> &reader) const;

    bool operator==(const Request &other) const = default;

    Method method = Invalid;
    QString resource;
    std::optional<QString> id;
    std::optional<QUrlQuery> query;
    std::vector<Entity> data;
    QVariantList included;
    // Filled by the server from the session; never part of the document.
    Model::UserInfo user;
    QByteArray clientId;
    QString locale;
    QVersionNumber clientVersion = programVersion();

private:
    Request(Method method, const QString &resource);
    void appendEntity(const QVariant &entityMap);
};

std::vector<Entity> entitiesWithId(const std::vector<Entity> &entities);
std::vector<Entity> entitiesWithoutId(const std::vector<Entity> &entities);

template<typename T>
Request::Request(Method method, const QString &resource, const std::vector<T> &records,
                 std::type_identity_t<std::function<QVariant(const T &)>> writer)
    : Request(method, resource)
{
    data.reserve(records.size());
    for (const T &record : records)
        appendEntity(writer(record));
}

template<typename T>
Request::Request(
        Method method, const QString &resource, const std::vector<T> &records,
        std::type_identity_t<std::function<QVariant(const T &, const QVersionNumber &)>> writer,
        const QVersionNumber &version)
    : Request(method, resource)
{
    data.reserve(records.size());
    for (const T &record : records)
        appendEntity(writer(record, version));
}

template<typename T>
std::vector<T> Request::convertData(const std::function<T(const QVariant &)> &reader) const
{
    std::vector<T> result;
    result.reserve(data.size());
    for (const Entity &entity : data)
        result.push_back(reader(entity));
    return result;
}

} // namespace JsonAPI
