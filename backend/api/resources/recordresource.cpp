/*
 * Provides the parts of the record handlers that do not depend on the record type. The header's
 * templates call in here: refusedByRules checks an entity and turns its refusals into one error,
 * mayReach decides on zone access, and collectRequestUids extends the user's whitelist after an
 * addition. No state is kept here; journal, users and translations come from the dispatcher passed
 * in.
 */
#include "api/resources/recordresource.h"

#include "state/authcontroller.h"
#include "storage/systemlogdatabase.h"
#include "storage/usersdatabase.h"

#include <algorithm>

void JsonAPIDispatcher::collectRequestUids(const Model::UserInfo &user,
                                           const std::vector<Model::Result> &results) const
{
    if (!user.zonesWhitelist)
        return;
    QSet<QUuid> added;
    for (const Model::Result &result : results) {
        if (result.error())
            continue;
        const QUuid uid = QUuid::fromString(result.value().toString());
        // A value that is not a uid reads as the null uid and is left out, so it cannot end up in
        // the stored whitelist.
        if (!uid.isNull())
            added.insert(uid);
    }
    if (added.isEmpty())
        return;
    // The records already exist at this point, so a failed write is only logged and the request
    // still reports them as added.
    if (!m_auth.users().addToUserWhitelist(user.login, added))
        qWarning() << "Could not store the zone whitelist of" << user.login;
}

namespace RecordResource {

QUuid linkUid(const JsonAPI::Request &request)
{
    // A request without an id gives the null uid, which getOne answers as not found.
    return QUuid::fromString(request.id.value_or(QString()));
}

void journal(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request, const char *text,
             const JournalScope &scope)
{
    dispatcher.journal().logUser(request.user.login, QString::fromUtf8(text), {}, scope);
}

Reply changeReport(const QString &type, const Results &results)
{
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response::changeReport(type, results));
}

Reply accessDenied()
{
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response::accessDenied());
}

namespace {

Model::Result namingRefusal(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request,
                            const char *code, const char *text, const QUuid &uid,
                            const QStringList &names)
{
    const QString message = dispatcher.systemMessage(request.locale, text);
    // `text` needs a %1 for the names: "a" and "b" turn "[%1]" into "[a, b]". A null uid becomes
    // an empty string, so a record without one is not reported under a uid of zeros.
    return Model::Result::makeError(QString::fromLatin1(code),
                                    message.arg(names.join(QLatin1String(", "))),
                                    uid.isNull() ? QString() : uid.toString());
}

} // namespace

Model::Result invalidNumbersResult(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request, const QUuid &uid,
                                   const QStringList &attributes)
{
    // The macro only marks the text for translation; systemMessage gets the request's locale at
    // run time.
    return namingRefusal(dispatcher, request, "invalid_number",
                         QT_TRANSLATE_NOOP("SystemMessage", "Недопустимые числа [%1]"), uid,
                         attributes);
}

Model::Result invalidValuesResult(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request, const QUuid &uid,
                                  const QStringList &paths)
{
    return namingRefusal(dispatcher, request, "invalid_value",
                         QT_TRANSLATE_NOOP("SystemMessage", "Недопустимые значения [%1]"), uid,
                         paths);
}

Model::Result refusedAttributesResult(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request, const QUuid &uid,
                                      const JsonAPI::AttributeRefusals &refusals)
{
    const QStringList paths = JsonAPI::refusedPaths(refusals);
    return JsonAPI::onlyNumbers(refusals) ? invalidNumbersResult(dispatcher, request, uid, paths)
                                          : invalidValuesResult(dispatcher, request, uid, paths);
}

std::optional<Model::Result> refusedByRules(const JsonAPIDispatcher &dispatcher,
                                            const JsonAPI::Request &request,
                                            const Model::AttributeRules &rules,
                                            const JsonAPI::Entity &entity, JsonAPI::ReadMode mode,
                                            const QUuid &uid)
{
    const JsonAPI::AttributeRefusals refusals = JsonAPI::checkEntity(rules, entity, mode);
    if (refusals.empty())
        return std::nullopt;
    return refusedAttributesResult(dispatcher, request, uid, refusals);
}

bool mayReach(const Model::UserInfo &user, const QList<QUuid> &uids)
{
    // An empty list passes, so a record whose guard names no uid is not refused; otherwise one uid
    // out of reach is enough.
    return std::all_of(uids.cbegin(), uids.cend(),
                       [&user](const QUuid &uid) { return user.canAccessZone(uid); });
}

} // namespace RecordResource
