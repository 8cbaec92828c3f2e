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
        if (!uid.isNull())
            added.insert(uid);
    }
    if (added.isEmpty())
        return;
    if (!m_auth.users().addToUserWhitelist(user.login, added))
        qWarning() << "Could not store the zone whitelist of" << user.login;
}

namespace RecordResource {

QUuid linkUid(const JsonAPI::Request &request)
{
    return QUuid::fromString(request.id.value_or(QString()));
}

void journal(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request,
             const char *text)
{
    dispatcher.journal().logUser(request.user.login, QString::fromUtf8(text));
}

Reply changeReport(const QString &type, const Results &results)
{
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response::changeReport(type, results));
}

Reply accessDenied()
{
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response::accessDenied());
}

Model::Result invalidNumbersResult(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request, const QUuid &uid,
                                   const QStringList &attributes)
{
    const QString message = dispatcher.systemMessage(
            request.locale, QT_TRANSLATE_NOOP("SystemMessage", "Недопустимые числа [%1]"));
    return Model::Result::makeError(QStringLiteral("invalid_number"),
                                    message.arg(attributes.join(QLatin1String(", "))),
                                    uid.isNull() ? QString() : uid.toString());
}

bool mayReach(const Model::UserInfo &user, const QList<QUuid> &uids)
{
    return std::all_of(uids.cbegin(), uids.cend(),
                       [&user](const QUuid &uid) { return user.canAccessZone(uid); });
}

} // namespace RecordResource
