// Reply and published-update document: resource objects or errors, plus the version
// of the server that wrote it; also the change report and access-denied replies.
// Plain value, usable on any thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/result.h"

#include <QByteArray>
#include <QVariantList>
#include <QVersionNumber>

#include <vector>

namespace JsonAPI {

// The program's own version, sent as a request's client version and a reply's server version.
const QVersionNumber &programVersion();

struct Error
{
    QString code;
    QString title;
    QString detail;

    bool operator==(const Error &other) const = default;
};

QVariantList includedFromVariant(const QVariant &value);
std::vector<Error> errorsFromVariant(const QVariant &value);
QVariant errorsToVariant(const std::vector<Error> &errors);

class Response
{
public:
    Response() = default;
    // A list reply: "data" is written as a list whatever the number of entities.
    explicit Response(const std::vector<Entity> &entities);
    explicit Response(const QVariantList &entityMaps);
    // A single-object reply; a null value still gives one (empty) entity.
    explicit Response(const QVariant &entityMap);

    static Response error(const QString &code, const QString &title,
                          const QString &detail = QString());
    static Response accessDenied();
    // One "response" entity listing the added, changed and deleted uids, and one error per
    // failed item. The entity travels beside the errors when some items did succeed; a
    // report whose every item failed is a plain error reply.
    static Response changeReport(const QString &type, const std::vector<Model::Result> &results);

    void addError(const QString &code, const QString &title, const QString &detail = QString());
    bool isSuccessful() const { return errors.empty(); }
    // The first entity, or the placeholder when there is none.
    const Entity &entity() const;

    QVariant toVariant() const;
    QByteArray toJson() const;
    // Never fail: malformed documents read as defaults.
    static Response fromVariant(const QVariant &value);
    static Response fromJson(const QByteArray &json);

    bool operator==(const Response &other) const = default;

    std::vector<Entity> data;
    bool single = true;
    QVariantList included;
    std::vector<Error> errors;
    QVersionNumber serverVersion = programVersion();
    // Errors hide "data" and "included" unless the caller asks for both, as the login
    // reply to an old client does. Set when a document read carries both.
    bool dataBesideErrors = false;
};

} // namespace JsonAPI
