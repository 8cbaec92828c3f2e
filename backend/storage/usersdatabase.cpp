#include "storage/usersdatabase.h"

#include "storage/storagelogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

constexpr int usersVersion = 1;

const QString whitelistTable = u"ExclusiveWhitelist"_s;
const QString whitelistColumn = u"zones"_s;
const QString accessListTable = u"UserAccessList"_s;
const QString accessListColumn = u"privileges"_s;

// Reading and writing the JSON arrays of the list columns. An absent row (NULL) is an
// absent list; anything but a JSON array reads as a present, empty one.
QJsonArray listColumnArray(const QVariant &column)
{
    const QByteArray bytes = column.typeId() == QMetaType::QString ? column.toString().toUtf8()
                                                                   : column.toByteArray();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isArray() ? document.array() : QJsonArray();
}

std::optional<QSet<QUuid>> uidListColumn(const QVariant &column)
{
    if (column.isNull())
        return std::nullopt;
    QSet<QUuid> uids;
    for (const QJsonValue &element : listColumnArray(column))
        uids.insert(QUuid::fromString(element.toString()));
    return uids;
}

std::optional<QSet<QString>> textListColumn(const QVariant &column)
{
    if (column.isNull())
        return std::nullopt;
    QSet<QString> texts;
    for (const QJsonValue &element : listColumnArray(column))
        texts.insert(element.toVariant().toString());
    return texts;
}

QByteArray listColumnJson(const QStringList &elements)
{
    return QJsonDocument(QJsonArray::fromStringList(elements)).toJson(QJsonDocument::Indented);
}

QByteArray uidListJson(const QSet<QUuid> &uids)
{
    QStringList texts;
    texts.reserve(uids.size());
    for (const QUuid &uid : uids)
        texts.append(uid.toString());
    return listColumnJson(texts);
}

QByteArray textListJson(const QSet<QString> &texts)
{
    return listColumnJson(QStringList(texts.cbegin(), texts.cend()));
}

// A stored text of the salted form with a zero salt and key: checking a password against
// it costs what checking a real account costs, so that an unknown login answers no faster
// than a wrong password.
QString unmatchableDigest(int iterations)
{
    const QByteArray zeros(64, '\0');
    return u"pbkdf2-sha512$%1$%2$%3"_s.arg(iterations)
            .arg(QString::fromLatin1(zeros.left(16).toBase64()),
                 QString::fromLatin1(zeros.toBase64()));
}

void warnUsers(const char *what)
{
    qCWarning(lcTarvikStorage).noquote() << u"users: %1"_s.arg(QLatin1StringView(what));
}

} // namespace

UsersDatabase::UsersDatabase(DbManager *manager, const Settings &settings)
    : SqlStorageBase(manager, u"Users"_s, usersVersion)
    , m_settings(settings)
{
    createOrUpgrade();
}

void UsersDatabase::setRightsEndedHandler(RightsEndedHandler handler)
{
    m_rightsEnded = std::move(handler);
}

void UsersDatabase::setListsChangedHandler(ListsChangedHandler handler)
{
    m_listsChanged = std::move(handler);
}

bool UsersDatabase::createOrUpgrade()
{
    // Seeding the roles replaces their rows; with foreign keys on, that replacement would
    // cascade into every account and list of an older file that has no version row yet.
    m_client.setForeignKeys(false);
    const bool ok = upgradeTables([this] { return createTables(); });
    m_client.setForeignKeys(true);
    if (ok && countAdministrators() == 0)
        warnUsers("the database holds no administrator account");
    return ok;
}

bool UsersDatabase::createTables()
{
    const bool created
            = m_client.exec(u"CREATE TABLE IF NOT EXISTS UserRoles ("
                            "  id   INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                            "  name TEXT NOT NULL UNIQUE)"_s)
              && m_client.exec(u"CREATE TABLE IF NOT EXISTS Users ("
                               "  id           INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                               "  login        TEXT NOT NULL UNIQUE ON CONFLICT ABORT,"
                               "  password     TEXT NOT NULL,"
                               "  UserRoles_id INTEGER NOT NULL,"
                               "  FOREIGN KEY (UserRoles_id) REFERENCES UserRoles(id)"
                               "    ON DELETE CASCADE ON UPDATE CASCADE)"_s)
              && m_client.exec(u"CREATE TABLE IF NOT EXISTS ExclusiveWhitelist ("
                               "  id    INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                               "  zones TEXT NOT NULL,"
                               "  FOREIGN KEY (id) REFERENCES Users(id)"
                               "    ON DELETE CASCADE ON UPDATE CASCADE)"_s)
              && m_client.exec(u"CREATE TABLE IF NOT EXISTS UserAccessList ("
                               "  id         INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                               "  privileges TEXT NOT NULL,"
                               "  FOREIGN KEY (id) REFERENCES Users(id)"
                               "    ON DELETE CASCADE ON UPDATE CASCADE)"_s)
              && m_client.exec(u"CREATE TABLE IF NOT EXISTS AccessList ("
                               "  id   TEXT PRIMARY KEY NOT NULL UNIQUE,"
                               "  name TEXT NOT NULL)"_s)
              && m_client.exec(u"INSERT OR REPLACE INTO UserRoles (id, name) VALUES (1, 'admin')"_s)
              && m_client.exec(u"INSERT OR REPLACE INTO UserRoles (id, name) VALUES (2, 'user')"_s);
    if (!created)
        return false;

    // The built-in account belongs to a new database only: an older file without version
    // row but with accounts keeps exactly the accounts it has.
    const QVariantList anyUser = [this] {
        QVariantList row;
        m_client.exec(u"SELECT count(*) FROM Users"_s, [&row](QSqlQuery &query) {
            if (query.next())
                row << query.value(0);
        });
        return row;
    }();
    if (anyUser.isEmpty())
        return false;
    if (anyUser.first().toInt() > 0)
        return true;
    return m_client.exec(u"INSERT INTO Users (login, password, UserRoles_id)"
                         "  VALUES (:login, :admin_pass, :role)"_s,
                         {{u":login"_s, BuiltInAdminLogin.toString()},
                          {u":admin_pass"_s, PasswordDigest::make(m_settings.initialAdminPassword,
                                                                  m_settings.passwordIterations)},
                          {u":role"_s, AdminRoleId}});
}

QStringList UsersDatabase::roles()
{
    QStringList names;
    m_client.exec(u"SELECT name FROM UserRoles ORDER BY id"_s, [&names](QSqlQuery &query) {
        while (query.next())
            names << query.value(0).toString();
    });
    return names;
}

QHash<QString, QString> UsersDatabase::getAccessListEntries()
{
    QHash<QString, QString> entries;
    m_client.exec(u"SELECT id, name FROM AccessList"_s, [&entries](QSqlQuery &query) {
        while (query.next())
            entries.insert(query.value(0).toString(), query.value(1).toString());
    });
    return entries;
}

std::vector<Model::UserInfo> UsersDatabase::readUsers(const QString &condition,
                                                      const QVariantMap &bindings)
{
    std::vector<Model::UserInfo> users;
    m_client.exec(u"SELECT Users.login, UserRoles.name, ExclusiveWhitelist.zones,"
                  "       UserAccessList.privileges"
                  "  FROM Users"
                  "  LEFT JOIN UserRoles ON UserRoles.id = Users.UserRoles_id"
                  "  LEFT JOIN UserAccessList ON UserAccessList.id = Users.id"
                  "  LEFT JOIN ExclusiveWhitelist ON ExclusiveWhitelist.id = Users.id"
                  "  %1"
                  "  GROUP BY Users.id ORDER BY Users.id"_s.arg(condition),
                  bindings, [&users](QSqlQuery &query) {
                      while (query.next()) {
                          Model::UserInfo user;
                          user.login = query.value(0).toString();
                          user.group = query.value(1).toString();
                          user.zonesWhitelist = uidListColumn(query.value(2));
                          user.accessList = textListColumn(query.value(3));
                          users.push_back(std::move(user));
                      }
                  });
    return users;
}

std::vector<Model::UserInfo> UsersDatabase::allUsers()
{
    return readUsers({}, {});
}

bool UsersDatabase::hasUser(const QString &login)
{
    return getUserId(login) >= 0;
}

Model::UserInfo UsersDatabase::getUserInfo(const QString &login)
{
    std::vector<Model::UserInfo> users
            = readUsers(u"WHERE Users.login = :login"_s, {{u":login"_s, login}});
    return users.empty() ? Model::UserInfo() : std::move(users.front());
}

std::optional<QVariant> UsersDatabase::readList(const QString &table, const QString &column,
                                                const QString &login)
{
    const qint64 id = getUserId(login);
    if (id < 0)
        return std::nullopt;
    QVariant value; // stays null when the user has no row
    m_client.exec(u"SELECT %1 FROM %2 WHERE id = :id"_s.arg(column, table), {{u":id"_s, id}},
                  [&value](QSqlQuery &query) {
                      if (query.next())
                          value = query.value(0);
                  });
    return value;
}

std::optional<QSet<QString>> UsersDatabase::getUserAccessList(const QString &login)
{
    const std::optional<QVariant> column = readList(accessListTable, accessListColumn, login);
    return column ? textListColumn(*column) : std::nullopt;
}

std::optional<QSet<QUuid>> UsersDatabase::getUserWhitelist(const QString &login)
{
    const std::optional<QVariant> column = readList(whitelistTable, whitelistColumn, login);
    return column ? uidListColumn(*column) : std::nullopt;
}

std::optional<Model::UserInfo> UsersDatabase::checkCredentials(const QString &login,
                                                               const QString &password)
{
    if (login.isEmpty() || password.isEmpty())
        return std::nullopt;
    std::optional<qint64> id;
    QString stored;
    m_client.exec(u"SELECT id, password FROM Users WHERE login = :login"_s, {{u":login"_s, login}},
                  [&](QSqlQuery &query) {
                      if (query.next()) {
                          id = query.value(0).toLongLong();
                          stored = query.value(1).toString();
                      }
                  });
    if (!id) {
        PasswordDigest::check(password, unmatchableDigest(m_settings.passwordIterations));
        return std::nullopt;
    }
    const PasswordDigest::Match match = PasswordDigest::check(password, stored);
    if (match == PasswordDigest::Match::No)
        return std::nullopt;

    if (match == PasswordDigest::Match::YesOutdated && isWritable()) {
        // Only the digest that was checked is replaced, so that a password changed meanwhile
        // stays. A failure keeps the older form until the next login.
        m_client.exec(
                u"UPDATE Users SET password = :password WHERE id = :id AND password = :old"_s,
                {{u":password"_s, PasswordDigest::make(password, m_settings.passwordIterations)},
                 {u":id"_s, *id},
                 {u":old"_s, stored}});
    }

    Model::UserInfo user = getUserInfo(login);
    if (user.login != login)
        return std::nullopt; // removed meanwhile
    return user;
}

int UsersDatabase::getRoleId(const QString &name)
{
    int id = -1;
    m_client.exec(u"SELECT id FROM UserRoles WHERE name = :name"_s, {{u":name"_s, name}},
                  [&id](QSqlQuery &query) {
                      if (query.next())
                          id = query.value(0).toInt();
                  });
    return id;
}

qint64 UsersDatabase::getUserId(const QString &login)
{
    const std::optional<StoredUser> user = findUser(login);
    return user ? user->id : -1;
}

std::optional<UsersDatabase::StoredUser> UsersDatabase::findUser(const QString &login)
{
    std::optional<StoredUser> user;
    m_client.exec(u"SELECT id, UserRoles_id FROM Users WHERE login = :login"_s,
                  {{u":login"_s, login}}, [&user](QSqlQuery &query) {
                      if (query.next())
                          user = StoredUser{query.value(0).toLongLong(), query.value(1).toInt()};
                  });
    return user;
}

int UsersDatabase::countAdministrators()
{
    int count = -1;
    m_client.exec(u"SELECT count(*) FROM Users WHERE UserRoles_id = :role"_s,
                  {{u":role"_s, AdminRoleId}}, [&count](QSqlQuery &query) {
                      if (query.next())
                          count = query.value(0).toInt();
                  });
    return count;
}

bool UsersDatabase::insertUser(const QString &login, const QString &password,
                               const QString &roleName)
{
    Model::UserInfo user;
    user.login = login;
    user.password = password;
    user.group = roleName;
    return addUser(user);
}

bool UsersDatabase::addUser(const Model::UserInfo &user)
{
    if (refusesWrites())
        return false;
    if (user.login.isEmpty() || !user.password || user.password->isEmpty()) {
        warnUsers("a user without login or password was refused");
        return false;
    }
    // Derived before the write lock is taken: it is the slow part.
    const QString digest = PasswordDigest::make(*user.password, m_settings.passwordIterations);

    DbManager::Transaction transaction(m_client);
    const int roleId = getRoleId(user.group);
    if (roleId < 0) {
        transaction.rollback();
        warnUsers("a user with an unknown role was refused");
        return false;
    }
    m_client.exec(u"INSERT INTO Users (login, password, UserRoles_id)"
                  "  VALUES (:login, :password, :roleId)"_s,
                  {{u":login"_s, user.login}, {u":password"_s, digest}, {u":roleId"_s, roleId}});
    if (user.accessList)
        writeList(accessListTable, accessListColumn, user.login, textListJson(*user.accessList));
    if (user.zonesWhitelist)
        writeList(whitelistTable, whitelistColumn, user.login, uidListJson(*user.zonesWhitelist));
    return transaction.finish();
}

bool UsersDatabase::updateUser(const QString &login, const QString &password,
                               const QString &roleName)
{
    if (password.isEmpty()) {
        warnUsers("an empty password was refused");
        return false;
    }
    return changeAccount(login, password, roleName, {});
}

bool UsersDatabase::setPassword(const QString &login, const QString &password)
{
    if (password.isEmpty()) {
        warnUsers("an empty password was refused");
        return false;
    }
    return changeAccount(login, password, std::nullopt, {});
}

bool UsersDatabase::setRole(const QString &login, const QString &roleName)
{
    return changeAccount(login, std::nullopt, roleName, {});
}

bool UsersDatabase::changeUser(const Model::UserInfo &user)
{
    std::optional<QString> password;
    if (user.password && !user.password->isEmpty())
        password = user.password;
    return changeAccount(user.login, password, user.group, [this, &user] {
        const bool accessList = user.accessList
                                        ? writeList(accessListTable, accessListColumn, user.login,
                                                    textListJson(*user.accessList))
                                        : deleteList(accessListTable, user.login);
        const bool whitelist = user.zonesWhitelist
                                       ? writeList(whitelistTable, whitelistColumn, user.login,
                                                   uidListJson(*user.zonesWhitelist))
                                       : deleteList(whitelistTable, user.login);
        return accessList && whitelist;
    });
}

bool UsersDatabase::changeAccount(const QString &login, const std::optional<QString> &password,
                                  const std::optional<QString> &roleName,
                                  const std::function<bool()> &lists)
{
    if (refusesWrites())
        return false;
    const std::optional<QString> digest = password ? std::optional(PasswordDigest::make(
                                                  *password, m_settings.passwordIterations))
                                                   : std::nullopt;

    bool roleChanged = false;
    {
        DbManager::Transaction transaction(m_client);
        const std::optional<StoredUser> user = findUser(login);
        if (!user) {
            transaction.rollback();
            return false;
        }
        int roleId = user->roleId;
        if (roleName) {
            roleId = getRoleId(*roleName);
            if (roleId < 0) {
                transaction.rollback();
                warnUsers("a change to an unknown role was refused");
                return false;
            }
        }
        roleChanged = roleId != user->roleId;
        if (roleChanged && user->roleId == AdminRoleId && countAdministrators() <= 1) {
            transaction.rollback();
            warnUsers("the last administrator cannot lose the administrator role");
            return false;
        }
        if (digest) {
            m_client.exec(u"UPDATE Users SET password = :password WHERE id = :id"_s,
                          {{u":password"_s, *digest}, {u":id"_s, user->id}});
        }
        if (roleChanged) {
            m_client.exec(u"UPDATE Users SET UserRoles_id = :role WHERE id = :id"_s,
                          {{u":role"_s, roleId}, {u":id"_s, user->id}});
        }
        if (lists && !lists()) {
            transaction.rollback();
            return false;
        }
        if (!transaction.finish())
            return false;
    }
    if (digest || roleChanged)
        rightsEnded(login);
    else if (lists)
        listsChanged(login);
    return true;
}

bool UsersDatabase::removeUser(const QString &login)
{
    if (refusesWrites())
        return false;
    {
        DbManager::Transaction transaction(m_client);
        const std::optional<StoredUser> user = findUser(login);
        if (!user)
            return transaction.finish();
        if (user->roleId == AdminRoleId && countAdministrators() <= 1) {
            transaction.rollback();
            warnUsers("the last administrator cannot be removed");
            return false;
        }
        // The cascades of the schema are not relied upon: older files may have been
        // written without foreign-key enforcement.
        const QVariantMap id{{u":id"_s, user->id}};
        m_client.exec(u"DELETE FROM ExclusiveWhitelist WHERE id = :id"_s, id);
        m_client.exec(u"DELETE FROM UserAccessList WHERE id = :id"_s, id);
        m_client.exec(u"DELETE FROM Users WHERE id = :id"_s, id);
        if (!transaction.finish())
            return false;
    }
    rightsEnded(login);
    return true;
}

bool UsersDatabase::writeList(const QString &table, const QString &column, const QString &login,
                              const QByteArray &json)
{
    const qint64 id = getUserId(login);
    if (id < 0)
        return false;
    // Table and column names are this file's constants; the values are bound.
    return m_client.exec(
            u"INSERT OR REPLACE INTO %1 (id, %2) VALUES (:id, :list)"_s.arg(table, column),
            {{u":id"_s, id}, {u":list"_s, json}});
}

bool UsersDatabase::deleteList(const QString &table, const QString &login)
{
    const qint64 id = getUserId(login);
    if (id < 0)
        return false;
    return m_client.exec(u"DELETE FROM %1 WHERE id = :id"_s.arg(table), {{u":id"_s, id}});
}

bool UsersDatabase::setUserAccessList(const QString &login, const QSet<QString> &privileges)
{
    const bool stored = !refusesWrites()
                        && writeList(accessListTable, accessListColumn, login,
                                     textListJson(privileges));
    if (stored)
        listsChanged(login);
    return stored;
}

bool UsersDatabase::removeUserAccessList(const QString &login)
{
    const bool removed = !refusesWrites() && deleteList(accessListTable, login);
    if (removed)
        listsChanged(login);
    return removed;
}

bool UsersDatabase::setUserWhitelist(const QString &login, const QSet<QUuid> &zones)
{
    const bool stored = !refusesWrites()
                        && writeList(whitelistTable, whitelistColumn, login, uidListJson(zones));
    if (stored)
        listsChanged(login);
    return stored;
}

bool UsersDatabase::removeUserWhitelist(const QString &login)
{
    const bool removed = !refusesWrites() && deleteList(whitelistTable, login);
    if (removed)
        listsChanged(login);
    return removed;
}

bool UsersDatabase::addToUserWhitelist(const QString &login, const QSet<QUuid> &zones)
{
    if (refusesWrites())
        return false;
    bool changed = false;
    {
        // The stored list is read inside the write group: no other change comes between.
        DbManager::Transaction transaction(m_client);
        const std::optional<QVariant> column = readList(whitelistTable, whitelistColumn, login);
        std::optional<QSet<QUuid>> whitelist = column ? uidListColumn(*column) : std::nullopt;
        if (!whitelist)
            return transaction.finish();
        const qsizetype before = whitelist->size();
        whitelist->unite(zones);
        changed = whitelist->size() != before;
        if (changed
            && !writeList(whitelistTable, whitelistColumn, login, uidListJson(*whitelist))) {
            transaction.rollback();
            return false;
        }
        if (!transaction.finish())
            return false;
    }
    if (changed)
        listsChanged(login);
    return true;
}

bool UsersDatabase::addAccessListEntry(const QString &id, const QString &name)
{
    return !refusesWrites()
           && m_client.exec(
                   u"INSERT OR REPLACE INTO AccessList (id, name) VALUES (:permission, :name)"_s,
                   {{u":permission"_s, id}, {u":name"_s, name}});
}

bool UsersDatabase::removeAccessListEntry(const QString &id)
{
    return !refusesWrites()
           && m_client.exec(u"DELETE FROM AccessList WHERE id = :id"_s, {{u":id"_s, id}});
}

void UsersDatabase::rightsEnded(const QString &login) const
{
    if (m_rightsEnded)
        m_rightsEnded(login);
}

void UsersDatabase::listsChanged(const QString &login) const
{
    if (m_listsChanged)
        m_listsChanged(login);
}
