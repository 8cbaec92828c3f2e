/*
 * Builds replies and converts them to and from their document form. Writing goes from a Response
 * through toVariant to JSON text, and reading goes from the text through fromVariant back to a
 * Response, so both directions share the variant map and the key names below. The error list
 * steers the output: once it holds an entry, data and included are left out unless
 * dataBesideErrors is set.
 */
#include "jsonapiresponse.h"
#include "jsonapilist_p.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

const QString dataKey = u"data"_s;
const QString includedKey = u"included"_s;
const QString errorsKey = u"errors"_s;
const QString serverVersionKey = u"server_version"_s;
const QString codeKey = u"code"_s;
const QString titleKey = u"title"_s;
const QString detailKey = u"detail"_s;

} // namespace

const QVersionNumber &programVersion()
{
    // Built on the first call, so a Response or Request that is itself created during static
    // initialisation still gets a ready version.
    static const QVersionNumber version
            = QVersionNumber::fromString(QStringLiteral(TARVIK_VERSION));
    return version;
}

QVariantList includedFromVariant(const QVariant &value)
{
    // Takes either the bare list or a map that holds the list under "included"; anything else
    // gives an empty list.
    if (detail::isList(value))
        return value.toList();
    const QVariantMap map = value.toMap();
    const auto included = map.constFind(includedKey);
    if (included != map.cend() && detail::isList(*included))
        return included->toList();
    return {};
}

std::vector<Error> errorsFromVariant(const QVariant &value)
{
    const QVariantList list = detail::isList(value) ? value.toList() : QVariantList();
    std::vector<Error> errors;
    errors.reserve(list.size());
    // An element that is no map still yields an Error, with three empty strings, so a list of
    // malformed errors still makes the reply unsuccessful.
    for (const QVariant &element : list) {
        const QVariantMap map = element.toMap();
        errors.push_back(Error{map.value(codeKey).toString(), map.value(titleKey).toString(),
                               map.value(detailKey).toString()});
    }
    return errors;
}

QVariant errorsToVariant(const std::vector<Error> &errors)
{
    QVariantList list;
    list.reserve(qsizetype(errors.size()));
    for (const Error &error : errors)
        list.append(QVariantMap{
                {codeKey, error.code}, {titleKey, error.title}, {detailKey, error.detail}});
    return list;
}

Response::Response(const std::vector<Entity> &entities)
    : data(entities)
    , single(false)
{ }

Response::Response(const QVariantList &entityMaps)
    : single(false)
{
    data.reserve(entityMaps.size());
    for (const QVariant &map : entityMaps)
        data.push_back(Entity::fromVariant(map));
}

Response::Response(const QVariant &entityMap)
    : data{Entity::fromVariant(entityMap)}
    , single(true)
{ }

Response Response::error(const QString &code, const QString &title, const QString &detail)
{
    // The null variant selects the single-object constructor, so the reply holds one empty entity
    // beside its error; toVariant does not write that entity.
    Response response{QVariant()};
    response.addError(code, title, detail);
    return response;
}

Response Response::accessDenied()
{
    return error(u"access_denied_error"_s,
                 QCoreApplication::translate(
                         "QObject", "У пользователя нет привилегий для доступа к ресурсу"));
}

Response Response::changeReport(const QString &type, const std::vector<Model::Result> &results)
{
    static const QByteArray addedKey = QByteArrayLiteral("added/uid");
    static const QByteArray changedKey = QByteArrayLiteral("changed/uid");
    static const QByteArray deletedKey = QByteArrayLiteral("deleted/uid");

    Response response;
    Entity report(u"response"_s, QDateTime::currentDateTimeUtc().toString(Qt::TextDate));
    for (const Model::Result &result : results) {
        if (const auto error = result.error()) {
            // The item's detail becomes the title and its uid the detail, which lets the client
            // see which item failed.
            response.addError(error->code, error->detail, error->uid);
            continue;
        }
        // A successful result with a key other than these three adds nothing to the report, yet
        // does not count as an error either.
        const QByteArray key = result.key();
        if (key == addedKey)
            report.appendToRelationship(u"added"_s, type, result.value().toString());
        else if (key == changedKey)
            report.appendToRelationship(u"changed"_s, type, result.value().toString());
        else if (key == deletedKey)
            report.appendToRelationship(u"deleted"_s, type, result.value().toString());
    }
    // Two deletions and one failure give a filled report and one error, so both are sent. Three
    // failures leave the report without relationships and take the other branch. An empty list of
    // results counts as success and sends a report that lists nothing.
    if (response.isSuccessful() || !report.relationships.isEmpty()) {
        // The uids that did change still reach the client beside the per-item errors.
        response.dataBesideErrors = !response.isSuccessful();
        response.data.push_back(std::move(report));
    } else {
        // Same shape as the error factories: nothing of the report reaches the client.
        response.data.push_back(Entity());
    }
    return response;
}

void Response::addError(const QString &code, const QString &title, const QString &detail)
{
    errors.push_back(Error{code, title, detail});
}

const Entity &Response::entity() const
{
    // The reference points into data when there is an entity, so changing that list can leave it
    // dangling.
    return data.empty() ? Entity::placeholder() : data.front();
}

QVariant Response::toVariant() const
{
    QVariantMap document;
    if (isSuccessful() || dataBesideErrors) {
        if (single && data.size() == 1) {
            document.insert(dataKey, data.front().toVariant());
        } else if (single && data.empty()) {
            // The null is written out explicitly; fromVariant reads it back, when there are no
            // errors, as a single reply without entities.
            document.insert(dataKey, QVariant::fromValue(nullptr));
        } else {
            // Several entities go out as a list even when single is set.
            QVariantList list;
            list.reserve(qsizetype(data.size()));
            for (const Entity &entity : data)
                list.append(entity.toVariant());
            document.insert(dataKey, list);
        }
        if (!included.isEmpty())
            document.insert(includedKey, included);
    }
    if (!errors.empty())
        document.insert(errorsKey, errorsToVariant(errors));
    document.insert(serverVersionKey, serverVersion.toString());
    return document;
}

QByteArray Response::toJson() const
{
    return QJsonDocument::fromVariant(toVariant()).toJson(QJsonDocument::Compact);
}

Response Response::fromVariant(const QVariant &value)
{
    const QVariantMap document = value.toMap();
    Response response;
    response.errors = errorsFromVariant(document.value(errorsKey));
    // Assigned even when the key is missing: the version is then null instead of the program's
    // own, which the member starts with.
    response.serverVersion
            = QVersionNumber::fromString(document.value(serverVersionKey).toString());

    const QVariant data = document.value(dataKey);
    if (detail::isList(data)) {
        const QVariantList list = data.toList();
        response.data.reserve(list.size());
        for (const QVariant &element : list)
            response.data.push_back(Entity::fromVariant(element));
        response.single = false;
    } else if (!data.isNull()) {
        response.data.push_back(Entity::fromVariant(data));
    } else if (!response.errors.empty()) {
        // Same shape as the error factories build.
        response.data.push_back(Entity());
    }
    // An empty list counts as data here and a null does not, so errors that came with an empty
    // list are written out with it again.
    response.dataBesideErrors = !response.errors.empty() && !data.isNull();

    const QVariant included = document.value(includedKey);
    if (!included.isNull())
        response.included = includedFromVariant(included);
    return response;
}

Response Response::fromJson(const QByteArray &json)
{
    // Text that does not parse gives a null document and then an empty map. The result has no
    // data, no errors and a null version, and isSuccessful() returns true for it.
    return fromVariant(QJsonDocument::fromJson(json).toVariant());
}

} // namespace JsonAPI
