/*
 * Turns QML's requests to add, change or remove an account into communicator calls carrying one
 * Model::UserInfo each, and first sorts loose script values into "not given" and "given but
 * empty". Successful changes share one completion, which tells the script and then asks for the
 * list again; the reply to that request leaves as usersListUpdated. Replies reach the controller
 * through a QPointer, as they may arrive after it is gone.
 */
#include "models/userscontroller.h"

#include "models/saveanswer.h"

#include <QDebug>
#include <QPointer>

#include <optional>

namespace {
namespace usersArguments {

// QML hands a JavaScript value over either converted or as a QJSValue; null and undefined
// come out as a null or an invalid variant.
QVariant plainValue(const QVariant &value)
{
    // Unwrapped before isAbsent looks at it: a variant holding a QJSValue is valid and not null
    // even when the script value is null.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        return value.value<QJSValue>().toVariant();
    return value;
}

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Null gives nullopt, [] gives an engaged but empty set. Repeated uids collapse into one.
std::optional<QSet<QUuid>> whitelistFrom(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    if (isAbsent(plain))
        return std::nullopt;
    QSet<QUuid> uids;
    // A text that is no uid gives the null uid, which matches nothing.
    for (const QVariant &element : plain.toList())
        uids.insert(QUuid::fromString(element.toString()));
    return uids;
}

// Null gives nullopt while "" gives an engaged empty text, because a variant that holds a string
// is not null.
std::optional<QString> passwordFrom(const QVariant &value)
{
    const QVariant plain = plainValue(value);
    if (isAbsent(plain))
        return std::nullopt;
    return plain.toString();
}

} // namespace usersArguments
} // namespace

UsersController::UsersController(AbstractBackendCommunicator *communicator, QObject *parent)
    : AbstractController(communicator, parent)
{
    connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this,
            &UsersController::onStatusChanged);
}

UsersController::~UsersController() = default;

void UsersController::onStatusChanged()
{
    // Every group reads the list: it holds the logged-in user's own whitelist.
    if (m_communicator->status() == AbstractBackendCommunicator::Connected)
        requestUserList();
}

void UsersController::requestUserList()
{
    m_communicator->getUserList(
            [self = QPointer<UsersController>(this)](const std::vector<Model::UserInfo> &users) {
                if (self)
                    emit self->usersListUpdated(users);
            });
}

AbstractBackendCommunicator::CompletionCallback UsersController::changeCompletion(
        const QString &login, QJSValue callback)
{
    // Login and callback are held by value, since the reply can come after this method has
    // returned. The script runs even when the controller is gone; self is tested only afterwards,
    // so a controller destroyed by the script is not used.
    return [self = QPointer<UsersController>(this), login, callback]() mutable {
        if (callback.isCallable())
            callback.call({QJSValue(login)});
        if (self)
            self->requestUserList();
    };
}

void UsersController::addUser(const QString &login, const QString &password, const QString &role,
                              QVariant whitelist, QJSValue callback, QJSValue answer)
{
    Model::UserInfo user;
    user.login = login;
    user.password = password;
    user.group = role;
    user.zonesWhitelist = usersArguments::whitelistFrom(whitelist);
    m_communicator->addUsers({user}, changeCompletion(login, std::move(callback)),
                             SaveAnswer::toScript(*m_communicator, std::move(answer)));
}

void UsersController::changeUser(const QString &login, QVariant password, const QString &role,
                                 QVariant whitelist, QJSValue callback, QJSValue answer)
{
    Model::UserInfo user;
    user.login = login;
    user.password = usersArguments::passwordFrom(password);
    user.group = role;
    user.zonesWhitelist = usersArguments::whitelistFrom(whitelist);
    if (user.zonesWhitelist)
        qDebug() << "Whitelist of" << login << *user.zonesWhitelist;
    m_communicator->changeUsers(
            {user},
            [done = changeCompletion(login, std::move(callback)),
             told = SaveAnswer::toScript(*m_communicator, std::move(answer))](
                    const std::vector<Model::Result::Error> &errors) {
                // Success runs the callback and the list request before `answer` is told. With
                // errors both are skipped, and only `told` hears of them.
                if (errors.empty())
                    done();
                if (told)
                    told(errors);
            });
}

void UsersController::removeUser(const QString &login, QJSValue callback)
{
    // Only the login is filled in: it alone names the account to remove.
    Model::UserInfo user;
    user.login = login;
    m_communicator->removeUsers({user}, changeCompletion(login, std::move(callback)));
}
