// The server's accounts in the "users" database: users with their login, password digest and
// role, the roles, each user's optional zone whitelist and access list, and a catalogue of
// access-list entries. Built in the server instance's thread inside the authentication
// controller; every operation may then be called from any thread (each thread works on a
// connection of its own). No record this class hands out carries a password or digest.
#pragma once

#include "model/userinfo.h"
#include "storage/passworddigest.h"
#include "storage/sqlstoragebase.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

// The server's settings for its accounts.
struct UsersSettings
{
    // The first password of the built-in administrator account of a fresh database; the
    // client's embedded and demonstration connections log in with the same setting.
    static constexpr QStringView DefaultInitialAdminPassword = u"rpjda";

    QString initialAdminPassword = DefaultInitialAdminPassword.toString();
    // PBKDF2 iterations of the digests written from now on; stored digests keep theirs.
    int passwordIterations = PasswordDigest::DefaultIterations;
};

class UsersDatabase : public SqlStorageBase
{
public:
    using Settings = UsersSettings;

    // The account that a fresh database starts with.
    static constexpr QStringView BuiltInAdminLogin = u"admin";
    // Role id 1 is the administrator role, whatever its name.
    static constexpr int AdminRoleId = 1;

    // Called, after the change is stored, with the login of a user whose rights as granted at
    // login have ended: the user was removed, got another role or another password. Runs on
    // the thread of the change.
    using RightsEndedHandler = std::function<void(const QString &login)>;

    // Called, after the change is stored, with the login of a user whose zone whitelist or
    // access list changed while the rest of the account stayed. Runs on the thread of the
    // change.
    using ListsChangedHandler = std::function<void(const QString &login)>;

    explicit UsersDatabase(DbManager *manager, const Settings &settings = {});

    // Each set once, before the store is shared between threads.
    void setRightsEndedHandler(RightsEndedHandler handler);
    void setListsChangedHandler(ListsChangedHandler handler);

    QStringList roles();
    QHash<QString, QString> getAccessListEntries();
    // Every user, in the order they were added; no record carries a password.
    std::vector<Model::UserInfo> allUsers();
    bool hasUser(const QString &login);
    // The user with exactly this login, without password; an empty record when there is none.
    Model::UserInfo getUserInfo(const QString &login);
    std::optional<QSet<QString>> getUserAccessList(const QString &login);
    std::optional<QSet<QUuid>> getUserWhitelist(const QString &login);

    // The user with this login when the password is theirs, without password. An account whose
    // digest is of the older unsalted form is rewritten with a salted digest here.
    std::optional<Model::UserInfo> checkCredentials(const QString &login, const QString &password);

    // Each write is one transaction: on failure nothing of it is stored. Removing or demoting
    // the last administrator fails, and so does storing an empty password.
    bool insertUser(const QString &login, const QString &password, const QString &roleName);
    bool updateUser(const QString &login, const QString &password, const QString &roleName);
    bool setPassword(const QString &login, const QString &password);
    bool setRole(const QString &login, const QString &roleName);
    // True also when there is no such user.
    bool removeUser(const QString &login);
    bool setUserAccessList(const QString &login, const QSet<QString> &privileges);
    bool removeUserAccessList(const QString &login);
    bool setUserWhitelist(const QString &login, const QSet<QUuid> &zones);
    bool removeUserWhitelist(const QString &login);
    // Joins `zones` to the user's stored whitelist in one transaction, so that what was
    // revoked meanwhile stays revoked and concurrent additions keep each other's zones. A
    // user without a whitelist (all zones) keeps none. False when the store refused.
    bool addToUserWhitelist(const QString &login, const QSet<QUuid> &zones);
    // A new user with the lists the record has; a record without password is refused.
    bool addUser(const Model::UserInfo &user);
    // Role, password (kept when the record has none or an empty one) and both lists: a list
    // the record lacks is removed.
    bool changeUser(const Model::UserInfo &user);
    bool addAccessListEntry(const QString &id, const QString &name);
    bool removeAccessListEntry(const QString &id);

private:
    struct StoredUser
    {
        qint64 id = -1;
        int roleId = -1;
    };

    bool createOrUpgrade();
    bool createTables();
    // Lookups on the calling thread's connection, for use inside a write group.
    int getRoleId(const QString &name);
    qint64 getUserId(const QString &login);
    std::optional<StoredUser> findUser(const QString &login);
    int countAdministrators();
    // Password and role of one user, then `lists` (when given), in one transaction; refuses
    // to leave the database without administrator.
    bool changeAccount(const QString &login, const std::optional<QString> &password,
                       const std::optional<QString> &roleName, const std::function<bool()> &lists);
    // Parts of a write group: they run on the calling thread's connection.
    bool writeList(const QString &table, const QString &column, const QString &login,
                   const QByteArray &json);
    bool deleteList(const QString &table, const QString &login);
    // The list column of the user's row; absent without such a user, null without a row.
    std::optional<QVariant> readList(const QString &table, const QString &column,
                                     const QString &login);
    std::vector<Model::UserInfo> readUsers(const QString &condition, const QVariantMap &bindings);
    void rightsEnded(const QString &login) const;
    void listsChanged(const QString &login) const;

    Settings m_settings;
    RightsEndedHandler m_rightsEnded;
    ListsChangedHandler m_listsChanged;
};
