/*
 * Carries out requests over accounts on the users database that the auth controller holds. Reads
 * answer with entities, while additions, changes and removals gather one result per user and send
 * them together as a change report, so a refused user does not stop those after it. Entries run in
 * the order sent, and what an earlier one did stays done when a later one fails. Each write that
 * is tried leaves a journal line under the asker's login, whether it worked or not.
 */
#include "api/resources/usersresources.h"

#include "api/resources/recordresource.h"
#include "conversion/jsonapiuserinfo.h"
#include "model/resulterror.h"
#include "state/backendstate.h"
#include "state/buttonscontroller.h"
#include "state/imageitemscontroller.h"
#include "state/indicatorscontroller.h"
#include "state/shoppartscontroller.h"
#include "state/view3dcamerapointscontroller.h"
#include "state/zonescontroller.h"
#include "state/authcontroller.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"
#include "storage/usersdatabase.h"

using namespace Qt::StringLiterals;

namespace {

// Names the entity type in the change reports of both post and remove.
const QString userEntityType = u"user"_s;

// Change reports and the journal carry the source texts: the journal translates on reading.
Model::Result userFailure(const char *code, const char *text)
{
    // The texts are Russian and their literals UTF-8, so fromLatin1 would garble them; the codes
    // are plain ASCII, for which it is enough.
    return Model::Result::makeError(QString::fromLatin1(code), QString::fromUtf8(text), {});
}

// Does one removal for both ways of asking. There is no look beforehand whether the login exists:
// the answer of removeUser alone decides between the failure and the deleted result.
Model::Result removeOneUser(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request,
                            const QString &login)
{
    SystemLogDatabase &journal = dispatcher.journal();
    if (!dispatcher.auth().users().removeUser(login)) {
        journal.logUser(request.user.login,
                        QT_TRANSLATE_NOOP("SystemMessage", "Удаление пользователя не удалось"), {},
                        JournalScope::everyone());
        return userFailure("user_delete_failure",
                           QT_TRANSLATE_NOOP("SystemMessage", "Не удалось удалить пользователя"));
    }
    journal.logUser(request.user.login, QT_TRANSLATE_NOOP("SystemMessage", "Удаление пользователя"),
                    {}, JournalScope::everyone());
    // Users are known by login, so the login stands where other kinds of record report a uid.
    return Model::Result::deletedUid(login);
}

// A whitelist holds the uids of the records its user may reach: those of every kind whose
// additions join it. A uid that names none would be answered as kept and reach nothing; one
// the stored whitelist already holds stays (its record may have gone since).
std::optional<Model::Result> missingOfWhitelist(const JsonAPIDispatcher &dispatcher,
                                                const Model::UserInfo &user,
                                                const Model::UserInfo &stored)
{
    // No whitelist and an empty one differ in meaning, but neither is refused: the first leaves
    // here, the second passes the loop without a step.
    if (!user.zonesWhitelist)
        return std::nullopt;
    BackendState &state = dispatcher.state();
    for (const QUuid &uid : *user.zonesWhitelist) {
        // With A and B stored and A and C sent, A is passed over without a lookup, C must name a
        // record, and dropping B needs no check.
        if (stored.zonesWhitelist && stored.zonesWhitelist->contains(uid))
            continue;
        // Another kind of record whose additions join the whitelist needs its own term here.
        // Without it a whitelist that names such a record for the first time would be refused.
        const bool named = state.zonesController().contains(uid)
                || state.shopPartsController().contains(uid)
                || state.buttonsController().contains(uid)
                || state.indicatorsController().contains(uid)
                || state.imageItemsController().imageItem(uid).has_value()
                || state.view3DCameraPointsController().cameraPoints().contains(uid);
        if (!named) {
            // The first uid that names nothing ends the check, so the error tells of one uid even
            // when several are missing.
            return Model::Result::makeError(Model::ResultError::ReferencedZoneMissing,
                                            {u"zones_whitelist"_s, uid.toString()});
        }
    }
    return std::nullopt;
}

} // namespace

namespace UsersResources {

JsonAPIDispatcher::Reply getOne(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    UsersDatabase &users = dispatcher.auth().users();
    const QString login = request.id.value_or(QString());
    // Asked first because getUserInfo returns a plain record, which has no way of its own to say
    // that there is no such user.
    if (!users.hasUser(login)) {
        return dispatcher.errorReply(request.locale, u"user_not_found"_s,
                                     QT_TRANSLATE_NOOP("SystemMessage", "Пользователь не найден"));
    }
    // The entity writer never adds a password, whoever asks: a digest is a secret too.
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response(JsonAPI::UserInfo::toVariant(users.getUserInfo(login))));
}

// Takes nothing from the request, so the list is the same for whoever asks. With no users the
// reply is an empty list and not an error.
JsonAPIDispatcher::Reply getAll(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    Q_UNUSED(request);
    QVariantList entities;
    for (const Model::UserInfo &user : dispatcher.auth().users().allUsers())
        entities.append(JsonAPI::UserInfo::toVariant(user));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entities));
}

// Each entity passes three checks before anything is written: the change rules, the whitelist,
// then the unreadable values. The first check that fails gives the entity its one result and moves
// on to the next, so the report holds exactly one result per entity, in the order sent.
JsonAPIDispatcher::Reply post(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request)
{
    UsersDatabase &users = dispatcher.auth().users();
    SystemLogDatabase &journal = dispatcher.journal();
    const QString &requester = request.user.login;
    std::vector<Model::Result> results;
    for (const JsonAPI::Entity &entity : request.data) {
        // Without "password" the stored one stays (the database keeps it for such a record),
        // so a user read and posted back unchanged can still log in.
        const Model::UserInfo user = JsonAPI::UserInfo::fromVariant(entity);
        // A user named by its login or by the entity's id is changed.
        const bool stored = users.hasUser(user.login) || users.hasUser(entity.id);
        if (const auto refused = RecordResource::refusedByRules(
                    dispatcher, request, JsonAPI::UserInfo::changeRules(), entity,
                    stored ? JsonAPI::ReadMode::Change : JsonAPI::ReadMode::Addition, {})) {
            results.push_back(*refused);
            continue;
        }
        // A new login has no stored record, so a blank one takes its place and no uid is excused
        // as already held.
        if (const auto refused = missingOfWhitelist(
                    dispatcher, user,
                    users.hasUser(user.login) ? users.getUserInfo(user.login) : Model::UserInfo())) {
            results.push_back(*refused);
            continue;
        }
        // All unreadable values of an entity go into one result. This has to stay ahead of the
        // write, or a half-read record would reach the database.
        if (const QStringList unreadable = JsonAPI::UserInfo::unreadableValues(entity);
            !unreadable.isEmpty()) {
            results.push_back(
                    RecordResource::invalidValuesResult(dispatcher, request, {}, unreadable));
            continue;
        }
        // Asked afresh for each entity, after the earlier ones were written. When a new login is
        // sent twice, the first entity adds the user and the second changes it.
        if (users.hasUser(user.login)) {
            if (users.changeUser(user)) {
                journal.logUser(requester,
                                QT_TRANSLATE_NOOP("SystemMessage", "Изменение пользователя"), {},
                                JournalScope::everyone());
                results.push_back(Model::Result::changedUid(user.login));
            } else {
                journal.logUser(
                        requester,
                        QT_TRANSLATE_NOOP("SystemMessage", "Изменение пользователя не удалось"), {},
                        JournalScope::everyone());
                results.push_back(userFailure(
                        "user_change_failure",
                        QT_TRANSLATE_NOOP("SystemMessage", "Не удалось изменить пользователя")));
            }
        } else if (users.addUser(user)) {
            journal.logUser(requester,
                            QT_TRANSLATE_NOOP("SystemMessage", "Добавление пользователя"), {},
                            JournalScope::everyone());
            results.push_back(Model::Result::addedUid(user.login));
        } else {
            journal.logUser(
                    requester,
                    QT_TRANSLATE_NOOP("SystemMessage", "Добавление пользователя не удалось"), {},
                    JournalScope::everyone());
            results.push_back(userFailure(
                    "user_add_failure",
                    QT_TRANSLATE_NOOP("SystemMessage", "Не удалось добавить пользователя")));
        }
    }
    // Failures travel inside the report. A request without entities gets a report without results.
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response::changeReport(userEntityType, results));
}

JsonAPIDispatcher::Reply remove(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    std::vector<Model::Result> results;
    // An id in the link settles it: the entities of the body are then not looked at.
    if (request.id) {
        results.push_back(removeOneUser(dispatcher, request, *request.id));
    } else {
        // Only the users named in the body: a delete without id never empties the table.
        for (const JsonAPI::Entity &entity : request.data)
            results.push_back(removeOneUser(dispatcher, request,
                                            JsonAPI::UserInfo::fromVariant(entity).login));
    }
    // A login listed twice in the body was tried twice, so it has two journal lines and two
    // results.
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response::changeReport(userEntityType, results));
}

} // namespace UsersResources
