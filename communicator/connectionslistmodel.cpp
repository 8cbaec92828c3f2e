/*
 * Keeps a list of server connections in memory in step with an SQLite table, and steers the
 * communicator by whichever row is current. Changes to saved rows go to the table first and reach
 * the list only when the write succeeded; stored settings are the exception and change in memory
 * first. Table rows are found by their four identifying values, with the password in its protected
 * text, so each row remembers that text beside the plain one. Choosing a row starts a login, and
 * the communicator's later status or refusal settles what was pending: a relogin's temporary copy
 * or a retried password. Pending work names rows by key, because indexes shift when rows are
 * removed.
 */
#include "communicator/connectionslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/secretprotector.h"
#include "communicator/storedconnections.h"
#include "storage/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int ConnectionsSchemaVersion = 1;

// Writes the whole settings map as one JSON object. An empty map still gives an object's text, so
// the NOT NULL storage column is satisfied.
QByteArray storageText(const QVariantMap &storage)
{
    return QJsonDocument(QJsonObject::fromVariantMap(storage)).toJson(QJsonDocument::Indented);
}

// Binds a row's four identifying values, the password as the table holds it.
QVariantMap matchBindings(const QString &name, const QString &address, const QString &login,
                          const QString &storedPassword)
{
    // The same four placeholders serve as search values in `MatchRow` and as new values in the
    // INSERT and in the UPDATE of `storeRow`; callers insert further ones, such as ":id" or
    // ":storage", into the returned map.
    return {{u":name"_s, name},
            {u":address"_s, address},
            {u":login"_s, login},
            {u":password"_s, storedPassword}};
}

// Appended directly to a SELECT, UPDATE or DELETE, hence the leading space. The table's UNIQUE
// constraint covers the same four columns, so it matches one row at most.
const QString MatchRow = u" WHERE name = :name AND address = :address AND login = :login"
                         " AND password = :password"_s;

} // namespace

// `m_client` is opened from `m_database`, so the header must keep declaring the database before
// the client. Without a communicator the model still loads and edits connections; it then has no
// login outcomes to follow.
ConnectionsListModel::ConnectionsListModel(AbstractBackendCommunicator *communicator,
                                           RuntimePermissionsManager *permissions,
                                           const QDir &folder, QObject *parent)
    : QAbstractListModel(parent)
    , m_communicator(communicator)
    , m_permissions(permissions)
    , m_database(folder, DatabaseName, DbManager::Wal)
    , m_client(m_database.open())
{
    // The key is read here, at the shell's start, rather than inside a QML call later on.
    SecretProtector::shared().hasKey();
    const int version = m_client.getSchemaVersion();
    // Zero or less is taken as a file whose schema is not set up yet. IF NOT EXISTS lets this step
    // run again when an earlier start created the table but did not get as far as storing the
    // version.
    if (version <= 0) {
        const bool created = m_client.exec(
                u"CREATE TABLE IF NOT EXISTS Connections ("
                " id INTEGER PRIMARY KEY NOT NULL UNIQUE,"
                " name TEXT NOT NULL,"
                " address TEXT NOT NULL,"
                " login TEXT NOT NULL,"
                " password TEXT NOT NULL,"
                " storage TEXT NOT NULL,"
                " UNIQUE(name, address, login, password))"_s);
        // Without the table the next start tries again.
        if (created)
            m_client.setSchemaVersion(ConnectionsSchemaVersion);
    } else if (version > ConnectionsSchemaVersion) {
        m_client.setSchemaVersion(ConnectionsSchemaVersion);
    }
    // The rows are in place before the communicator's signals are connected, so no handler meets a
    // half-filled list. No row is current yet: `m_currentIndex` stays -1 until something calls
    // `activate`.
    load();
    m_loaded = true;
    if (m_communicator) {
        // The lambda turns the status into an int because the header only forward-declares the
        // communicator class and cannot name its nested enum.
        connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this,
                [this](AbstractBackendCommunicator::Status status) { onStatusChanged(status); });
        // Once the refused connection has finished with the reply: going back starts a new
        // connection, which replaces the socket that delivered it.
        connect(m_communicator, &AbstractBackendCommunicator::loginRefused, this,
                &ConnectionsListModel::onLoginRefused, Qt::QueuedConnection);
    }
}

ConnectionsListModel::~ConnectionsListModel() = default;

QString ConnectionsListModel::secretsProblem() const
{
    if (SecretProtector::shared().storeUnanswered())
        return tr("Хранилище ключей не ответило: сохранённые пароли и PIN-код в этом запуске не "
                  "читаются и не сохраняются");
    return {};
}

// An empty result means that there is no protected text to store. Callers must then leave the file
// as it is and not fall back to the plain password.
std::optional<QString> ConnectionsListModel::protect(const QString &password) const
{
    std::optional<QString> stored = SecretProtector::shared().protect(password);
    if (!stored)
        qWarning() << "A connection's password cannot be stored protected: the change is not"
                      " saved";
    return stored;
}

void ConnectionsListModel::load()
{
    std::vector<Row> read;
    for (StoredConnection &stored : readStoredConnections(m_client)) {
        Row row;
        row.name = std::move(stored.name);
        row.address = std::move(stored.address);
        row.login = std::move(stored.login);
        row.storedPassword = std::move(stored.password);
        row.storage = std::move(stored.storage);
        // Keys count up from 1 and are not reused, which leaves 0 free to mean "no row" in
        // `PendingRelogin::previous` and in `discardTemporaryRows`.
        row.key = m_nextKey++;
        read.push_back(std::move(row));
    }
    for (Row &row : read) {
        // The row keeps both forms: `storedPassword` stays exactly as the table holds it, for
        // later matching, while `password` gets the plain text that logins and comparisons use.
        const StoredPassword password
                = readStoredPassword(*row.storedPassword, SecretProtector::shared());
        row.password = password.plain;
        if (password.inClear)
            rewriteProtected(row);
    }
    beginResetModel();
    for (Row &row : read)
        m_rows.push_back(std::move(row));
    refreshDetails();
    endResetModel();
    emit countChanged();
}

// A row an older client stored in the clear is stored protected from now on.
void ConnectionsListModel::rewriteProtected(Row &row)
{
    // When protecting or writing fails, `storedPassword` keeps the old text. That is still what
    // the table holds, so later updates and deletes find the row, and the next start tries the
    // rewrite again.
    const std::optional<QString> stored = protect(row.password);
    if (!stored)
        return;
    QVariantMap bindings = matchBindings(row.name, row.address, row.login, *row.storedPassword);
    bindings.insert(u":protected"_s, *stored);
    if (m_client.exec(u"UPDATE Connections SET password = :protected"_s + MatchRow, bindings))
        row.storedPassword = stored;
}

int ConnectionsListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which would be one of its rows, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ConnectionsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Row &row = m_rows[size_t(index.row())];
    switch (role) {
    case NameRole:
        return row.name;
    case AddressRole:
        return row.address;
    case LoginRole:
        return row.login;
    case PasswordRole:
        return row.password;
    case StorageRole:
        return row.storage;
    case ActiveRole:
        // Worked out from `m_currentIndex` rather than stored in the row, so whoever moves the
        // current index to another row has to announce this role for both the old and the new row.
        return index.row() == m_currentIndex;
    case TemporaryRole:
        return row.temporary;
    case DetailRole:
        return row.detail;
    case KeyRole:
        return row.key;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConnectionsListModel::roleNames() const
{
    static const QHash<int, QByteArray> names = {
            {NameRole, "name"},         {AddressRole, "address"}, {LoginRole, "login"},
            {PasswordRole, "password"}, {StorageRole, "storage"}, {ActiveRole, "active"},
            {TemporaryRole, "temporary"}, {DetailRole, "detail"}, {KeyRole, "key"},
    };
    return names;
}

// Returns null when no row is current. The pointer leads into `m_rows` and dies with the next
// insertion or removal, so callers copy what they need before changing the list and ask again
// after emitting signals whose handlers may change it.
const ConnectionsListModel::Row *ConnectionsListModel::currentRow() const
{
    if (m_currentIndex < 0 || m_currentIndex >= rowCount())
        return nullptr;
    return &m_rows[size_t(m_currentIndex)];
}

QString ConnectionsListModel::currentLogin() const
{
    const Row *row = currentRow();
    return row ? row->login : QString();
}

QString ConnectionsListModel::currentAddress() const
{
    const Row *row = currentRow();
    return row ? row->address : QString();
}

QString ConnectionsListModel::currentConnectionName() const
{
    const Row *row = currentRow();
    return row ? row->name : QString();
}

QString ConnectionsListModel::currentPassword() const
{
    const Row *row = currentRow();
    return row ? row->password : QString();
}

bool ConnectionsListModel::isUsableAddress(const QString &address) const
{
    if (address.trimmed().isEmpty())
        return false;
    // With a communicator its own parsing decides. Without one, as a null pointer in the
    // constructor allows, a host that can be read from the address is enough.
    return m_communicator ? m_communicator->endpoints(address).has_value()
                          : !AbstractBackendCommunicator::hostOf(address).isEmpty();
}

// Checks run from the cheapest to the file write, and each failure returns before the list is
// touched. A row therefore appears only once the table has it.
bool ConnectionsListModel::add(const QString &name, const QString &address, const QString &login,
                               const QString &password, const QVariant &storage)
{
    m_lastError.clear();
    if (!isUsableAddress(address)) {
        m_lastError = tr("адрес сервера не указан или не подходит");
        return false;
    }
    // The table's UNIQUE constraint sees protected texts, while this check compares the plain
    // passwords, so a twin is found without relying on equal passwords having equal protected
    // texts.
    if (savedRowOf(name, address, login, password) != -1) {
        m_lastError = tr("такое подключение уже сохранено");
        return false;
    }
    const std::optional<QString> stored = protect(password);
    if (!stored) {
        m_lastError = tr("пароль нельзя сохранить защищённым: хранилище ключей не ответило");
        return false;
    }
    // From QML a map arrives as a script value.
    const QVariantMap map = storage.typeId() == QMetaType::QVariantMap ? storage.toMap()
            : storage.typeId() == qMetaTypeId<QJSValue>() ? storage.value<QJSValue>().toVariant().toMap()
                                                          : QVariantMap();
    QVariantMap bindings = matchBindings(name, address, login, *stored);
    bindings.insert(u":storage"_s, storageText(map));
    if (!m_client.exec(u"INSERT INTO Connections (name, address, login, password, storage)"
                       " VALUES (:name, :address, :login, :password, :storage)"_s,
                       bindings)) {
        m_lastError = tr("файл подключений не записан");
        return false;
    }
    // The values follow the field order of `Row`: storage, then `temporary` as false, then the
    // protected password. Key and detail are left out because `appendRow` fills them in.
    appendRow({name, address, login, password, map, false, stored});
    emit countChanged();
    return true;
}

// Gives the row a fresh key even when it was copied from another row. It does not emit
// `countChanged`; `add` and `relogin` do so afterwards.
void ConnectionsListModel::appendRow(Row row)
{
    row.key = m_nextKey++;
    beginInsertRows(QModelIndex(), rowCount(), rowCount());
    m_rows.push_back(std::move(row));
    // Set before `endInsertRows`, so a view that reads the new row at once gets its detail. The
    // refresh afterwards is for older rows: one that was alone with its name and address showed
    // the address only and now needs its login too.
    m_rows.back().detail = detailOf(rowCount() - 1);
    endInsertRows();
    refreshDetails();
}

int ConnectionsListModel::savedRowOf(const QString &name, const QString &address,
                                     const QString &login, const QString &password) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        // Temporary rows are passed over, so the credentials of a temporary copy can still be
        // saved as a connection of their own.
        if (!row.temporary && row.name == name && row.address == address && row.login == login
            && row.password == password)
            return int(i);
    }
    return -1;
}

int ConnectionsListModel::rowOfKey(quint64 key) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].key == key)
            return int(i);
    }
    return -1;
}

// Looks for other rows with the same name and address. A row without such a twin shows "host";
// with one it shows "anna · host"; a temporary row whose twin also has the login "anna" shows the
// longer form that marks it as temporary.
QString ConnectionsListModel::detailOf(int index) const
{
    const Row &row = m_rows[size_t(index)];
    bool sameName = false;
    bool sameLogin = false;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row &other = m_rows[i];
        if (int(i) == index || other.name != row.name || other.address != row.address)
            continue;
        sameName = true;
        sameLogin = sameLogin || other.login == row.login;
    }
    if (!sameName)
        return row.address;
    // The login first: it is what tells the rows apart, and a narrow list cuts the end off.
    if (sameLogin && row.temporary)
        return tr("%1 (временный вход) · %2").arg(row.login, row.address);
    return tr("%1 · %2").arg(row.login, row.address);
}

// Compares every row with every other, since adding, removing or renaming one row can change the
// detail of another. Only rows whose text really changed are announced, so views are not redrawn
// needlessly.
void ConnectionsListModel::refreshDetails(int told)
{
    for (int row = 0; row < rowCount(); ++row) {
        QString detail = detailOf(row);
        if (detail == m_rows[size_t(row)].detail)
            continue;
        m_rows[size_t(row)].detail = std::move(detail);
        if (row != told)
            emit dataChanged(index(row), index(row), {DetailRole});
    }
}

qint64 ConnectionsListModel::findDbId(const QString &name, const QString &address,
                                      const QString &login, const QString &storedPassword)
{
    // Stays -1 both when no row matches and when the query fails; `storeRow` treats the two alike.
    qint64 id = -1;
    m_client.exec(u"SELECT id FROM Connections"_s + MatchRow,
                  matchBindings(name, address, login, storedPassword), [&id](QSqlQuery &query) {
                      if (query.next())
                          id = query.value(0).toLongLong();
                  });
    return id;
}

bool ConnectionsListModel::update(int row, const QString &name, const QString &address,
                                  const QString &login, const QString &password)
{
    m_lastError.clear();
    if (row < 0 || row >= rowCount() || m_rows[size_t(row)].temporary)
        return false;
    if (!isUsableAddress(address)) {
        m_lastError = tr("адрес сервера не указан или не подходит");
        return false;
    }
    // Has to be asked before `storeRow`, which overwrites the values it compares with. Afterwards
    // old and new would be equal and the station would stay on the old login.
    const bool reconnect = changesConnection(row, address, login, password);
    if (!storeRow(row, name, address, login, password))
        return false;
    if (reconnect)
        activate(row);
    else if (row == m_currentIndex)
        emit currentConnectionChanged();
    return true;
}

bool ConnectionsListModel::changesConnection(int row, const QString &address, const QString &login,
                                             const QString &password) const
{
    // The check for a negative row matters because `m_currentIndex` is -1 when nothing is current:
    // row -1 would otherwise count as the current one and index outside the list.
    if (row < 0 || row != m_currentIndex || row >= rowCount())
        return false;
    const Row &present = m_rows[size_t(row)];
    return present.address != address || present.login != login || present.password != password;
}

bool ConnectionsListModel::storeRow(int row, const QString &name, const QString &address,
                                    const QString &login, const QString &password)
{
    // Saving a row with unchanged values finds the row itself, which is allowed; only a match at
    // another index is a twin.
    const int same = savedRowOf(name, address, login, password);
    if (same != -1 && same != row) {
        m_lastError = tr("такое подключение уже сохранено");
        return false;
    }
    Row &present = m_rows[size_t(row)];
    // The table row is looked up by the old values and then updated by its id, because the
    // placeholders for the four columns are taken by the new values in the UPDATE.
    const qint64 id = present.storedPassword ? findDbId(present.name, present.address,
                                                        present.login, *present.storedPassword)
                                             : -1;
    if (id == -1) {
        m_lastError = tr("сохранённое подключение не найдено в файле подключений");
        return false;
    }
    const std::optional<QString> stored = protect(password);
    if (!stored) {
        m_lastError = tr("пароль нельзя сохранить защищённым: хранилище ключей не ответило");
        return false;
    }
    QVariantMap bindings = matchBindings(name, address, login, *stored);
    bindings.insert(u":id"_s, id);
    if (!m_client.exec(u"UPDATE Connections SET name = :name, address = :address, login = :login,"
                       " password = :password WHERE id = :id"_s,
                       bindings)) {
        m_lastError = tr("файл подключений не записан");
        return false;
    }
    // From here the file holds the new values. `storedPassword` must change together with the
    // others, or the next lookup in the table would find nothing.
    present.name = name;
    present.address = address;
    present.login = login;
    present.password = password;
    present.storedPassword = stored;
    // This row is left out of the refresh's announcements because the `dataChanged` below already
    // names its detail role.
    refreshDetails(row);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed,
                     {NameRole, AddressRole, LoginRole, PasswordRole, DetailRole});
    return true;
}

bool ConnectionsListModel::retryLogin(const QString &password)
{
    const Row *current = currentRow();
    if (!current || !m_communicator)
        return false;
    // Noted under the row's key before the login starts, so the outcome finds it. The row keeps
    // its old password until `onStatusChanged` sees the connection made.
    m_pendingPassword = PendingPassword{current->key, password};
    // Cleared first because `setRefusedLogin` stays silent for an equal value: a second refusal of
    // the same login would otherwise emit no signal.
    setRefusedLogin(QString());
    m_communicator->init(current->address, current->login, password);
    return true;
}

void ConnectionsListModel::setRefusedLogin(const QString &login)
{
    if (login == m_refusedLogin)
        return;
    m_refusedLogin = login;
    emit refusedLoginChanged();
}

// Needs a valid current row, which `onStatusChanged` has checked. A temporary row changes in
// memory only; a saved one goes through `storeRow`, and if that fails the row keeps its old
// password while the session goes on with the new one.
void ConnectionsListModel::keepPassword(const QString &password)
{
    Row &row = m_rows[size_t(m_currentIndex)];
    if (row.password == password)
        return;
    m_lastError.clear();
    if (row.temporary) {
        row.password = password;
        row.storedPassword = SecretProtector::shared().protect(password);
        emit dataChanged(index(m_currentIndex), index(m_currentIndex), {PasswordRole});
    } else if (!storeRow(m_currentIndex, row.name, row.address, row.login, password)) {
        qWarning().noquote() << "The password the server took for the connection" << row.name
                             << "is not kept:" << m_lastError;
        emit passwordNotKept(row.name, m_lastError);
        return;
    }
    emit currentConnectionChanged();
}

bool ConnectionsListModel::remove(int index)
{
    m_lastError.clear();
    if (index < 0 || index >= rowCount() || m_rows[size_t(index)].temporary) {
        m_lastError = tr("подключения нет в списке сохранённых");
        return false;
    }
    const Row &row = m_rows[size_t(index)];
    if (!row.storedPassword) {
        m_lastError = tr("сохранённое подключение не найдено в файле подключений");
        return false;
    }
    // The file comes first: when the deletion fails, the row stays in the list and the current
    // index is untouched.
    if (!m_client.exec(u"DELETE FROM Connections"_s + MatchRow,
                       matchBindings(row.name, row.address, row.login, *row.storedPassword))) {
        m_lastError = tr("файл подключений не записан");
        return false;
    }
    // The current index follows the connection the communicator serves.
    const bool removedCurrent = index == m_currentIndex;
    // Removing row 1 while row 3 is current moves the current connection to index 2, and it keeps
    // running without a new login. Removing the current row itself sets the index to -1 until a
    // neighbour is activated.
    const bool currentMoved = index < m_currentIndex;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.erase(m_rows.begin() + index);
    if (currentMoved)
        --m_currentIndex;
    else if (removedCurrent)
        m_currentIndex = -1;
    endRemoveRows();
    refreshDetails();
    if (currentMoved)
        emit currentIndexChanged();

    const int remaining = rowCount();
    if (remaining == 0) {
        if (m_communicator)
            m_communicator->disconnectFromServer();
        if (removedCurrent)
            emit currentIndexChanged();
        emit currentConnectionChanged();
    } else if (removedCurrent) {
        // The connection that took its place, or the new last one.
        activate(std::min(index, remaining - 1));
    }
    emit countChanged();
    return true;
}

// Makes a row current and starts its login, including when it is current already, which is how
// `update` reconnects. An index outside the list changes nothing.
void ConnectionsListModel::activate(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // What was refused, and the password tried for it, were the last choice's.
    m_pendingPassword.reset();
    setRefusedLogin(QString());
    {
        const Row &target = m_rows[size_t(row)];
        // Another choice than the awaited copy leaves that login's outcome to nobody.
        if (m_pendingRelogin && m_pendingRelogin->copy != target.key)
            m_pendingRelogin.reset();
        if (m_communicator)
            m_communicator->init(target.address, target.login, target.password);
    }
    const int old = m_currentIndex;
    m_currentIndex = row;
    emit currentIndexChanged();
    emit dataChanged(index(row), index(row), {ActiveRole});
    // After a removal `old` is -1, and after a reconnect it equals `row`; in both cases there is
    // no other row to mark as inactive.
    if (old >= 0 && old < rowCount() && old != row)
        emit dataChanged(index(old), index(old), {ActiveRole});
    emit currentConnectionChanged();
    // Read after the handlers of the change, which may have stored defaults.
    if (const Row *current = currentRow()) {
        // Iterates over a copy, because a handler of `storedValueChanged` may call
        // `setStoredValue` and change the row's own map during the loop.
        const QVariantMap storage = current->storage;
        for (auto it = storage.cbegin(); it != storage.cend(); ++it)
            emit storedValueChanged(it.key(), it.value());
    }
    emit storageChanged();
    const Row *current = currentRow();
    if (current && !current->temporary)
        discardTemporaryRows();
}

// The default `keep` of 0 matches no key, so all temporary rows go. If the current row is among
// them the index becomes -1 and the caller has to choose another.
void ConnectionsListModel::discardTemporaryRows(quint64 keep)
{
    bool currentMoved = false;
    bool discarded = false;
    // Runs from the end so that an erased row does not shift those still to be visited. With
    // saved, temporary, saved and row 2 current, erasing row 1 moves the current index to 1.
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (!m_rows[size_t(row)].temporary || m_rows[size_t(row)].key == keep)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.erase(m_rows.begin() + row);
        if (row < m_currentIndex) {
            --m_currentIndex;
            currentMoved = true;
        } else if (row == m_currentIndex) {
            m_currentIndex = -1;
            currentMoved = true;
        }
        endRemoveRows();
        discarded = true;
    }
    if (discarded)
        refreshDetails();
    if (currentMoved)
        emit currentIndexChanged();
    if (discarded)
        emit countChanged();
}

void ConnectionsListModel::relogin(int row, const QString &login, const QString &password)
{
    if (row < 0 || row >= rowCount())
        return;
    // Copied by value before any row is discarded, since the source may itself be a temporary row
    // that goes away below. The copy takes over the name, address and settings.
    Row copy = m_rows[size_t(row)];
    copy.login = login;
    copy.password = password;
    copy.temporary = true;
    copy.storedPassword = SecretProtector::shared().protect(password);
    // The station goes back to the connection it is on when the server refuses the copy's
    // login; a copy whose own login is still awaited never worked, so back past it.
    const Row *current = currentRow();
    // Say the station worked on key 5 and copy 8 still awaits its login. Another relogin then
    // remembers 5, not 8, so that a refusal leads back to a connection that worked.
    quint64 previous = current ? current->key : 0;
    if (m_pendingRelogin && current && current->key == m_pendingRelogin->copy)
        previous = m_pendingRelogin->previous;
    // Spares the row to return to, which may itself be a temporary copy from an earlier successful
    // relogin.
    discardTemporaryRows(previous);
    appendRow(std::move(copy));
    // Set after `appendRow`, which assigns the copy's key, and before `activate`, which keeps a
    // pending relogin only if its copy is the row being activated.
    m_pendingRelogin = PendingRelogin{m_rows.back().key, previous};
    emit countChanged();
    activate(rowCount() - 1);
}

// Acts only on `Connected`. A tried password is taken out of the pending slot in any case, but
// kept only if the row it was tried on is still current.
void ConnectionsListModel::onStatusChanged(int status)
{
    if (status == AbstractBackendCommunicator::Connected) {
        setRefusedLogin(QString());
        const std::optional<PendingPassword> tried = std::exchange(m_pendingPassword, {});
        const Row *current = currentRow();
        if (tried && current && current->key == tried->row)
            keepPassword(tried->password);
    }
    const Row *current = currentRow();
    if (status != AbstractBackendCommunicator::Connected || !m_pendingRelogin || !current
        || current->key != m_pendingRelogin->copy)
        return;
    // The server took the copy's login: it replaces the copy the station was on before.
    m_pendingRelogin.reset();
    // The copy stays temporary and current; the temporary row that was spared as the way back is
    // no longer needed.
    discardTemporaryRows(current->key);
}

// Tells two refusals apart. If the current row is not an awaited copy, the row stays and its login
// is published as refused; if it is, the copy is removed and the station returns to the row before
// it.
void ConnectionsListModel::onLoginRefused()
{
    const Row *current = currentRow();
    if (!current)
        return;
    if (!m_pendingRelogin || current->key != m_pendingRelogin->copy) {
        // The connection's own login, or the password tried on it: the server's password is
        // another now, and trying the same again gets nowhere.
        m_pendingPassword.reset();
        setRefusedLogin(current->login);
        return;
    }
    // Login and key are copied out here because erasing the row invalidates `current` and the
    // reset empties the pending relogin.
    const QString login = current->login;
    const quint64 previous = m_pendingRelogin->previous;
    m_pendingRelogin.reset();
    const int copy = m_currentIndex;
    beginRemoveRows(QModelIndex(), copy, copy);
    m_rows.erase(m_rows.begin() + copy);
    m_currentIndex = -1;
    endRemoveRows();
    refreshDetails();
    emit countChanged();
    // Gives -1 when there was no connection before the relogin, or when it has left the list
    // since. Nothing is current then, and the signals that `activate` would have sent are emitted
    // here.
    const int back = rowOfKey(previous);
    if (back >= 0) {
        activate(back);
    } else {
        emit currentIndexChanged();
        emit currentConnectionChanged();
        emit storageChanged();
    }
    // Sent last, so that handlers already see the restored connection, or none.
    emit reloginRefused(login);
}

// Unlike `savedRowOf`, this ignores the name and counts temporary rows; among several matches the
// first wins.
int ConnectionsListModel::getConnectionIndex(const QString &address, const QString &login,
                                             const QString &password)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        if (row.address == address && row.login == login && row.password == password)
            return int(i);
    }
    return -1;
}

QVariant ConnectionsListModel::getCurrentStorage() const
{
    const Row *row = currentRow();
    return row ? QVariant(row->storage) : QVariant();
}

QVariant ConnectionsListModel::getStoredValue(const QString &key,
                                              const QVariant &defaultValue) const
{
    const Row *row = currentRow();
    if (!row)
        return defaultValue;
    return row->storage.value(key);
}

bool ConnectionsListModel::hasStoredValue(const QString &key) const
{
    const Row *row = currentRow();
    return row && row->storage.contains(key);
}

// The map in memory changes and both signals go out even if the file write fails, so the setting
// holds for this run. False then means that it was not written, or that no connection is current
// and nothing changed.
bool ConnectionsListModel::setStoredValue(const QString &key, const QVariant &value)
{
    if (!currentRow())
        return false;
    Row &row = m_rows[size_t(m_currentIndex)];
    row.storage.insert(key, value);
    const bool written = writeStorage(row);
    emit storedValueChanged(key, value);
    emit storageChanged();
    return written;
}

bool ConnectionsListModel::writeStorage(const Row &row)
{
    // Without a protected password there is no text to match a table row by, so nothing is
    // written.
    if (!row.storedPassword)
        return false;
    // Replaces the stored JSON as a whole, so the map passed in must be complete and not just the
    // changed key.
    QVariantMap bindings = matchBindings(row.name, row.address, row.login, *row.storedPassword);
    bindings.insert(u":storage"_s, storageText(row.storage));
    return m_client.exec(u"UPDATE Connections SET storage = :storage"_s + MatchRow, bindings);
}

// Returns a snapshot that does not follow later changes of the row; an index outside the list
// gives an invalid value.
QVariant ConnectionsListModel::get(int index)
{
    if (index < 0 || index >= rowCount())
        return {};
    const Row &row = m_rows[size_t(index)];
    return QVariantMap{{u"name"_s, row.name},
                       {u"address"_s, row.address},
                       {u"login"_s, row.login},
                       {u"password"_s, row.password},
                       {u"storage"_s, row.storage}};
}

void ConnectionsListModel::importDeprecatedDatabase(const QString &path)
{
    const QFileInfo older(path + u".sqlite"_s);
    if (!older.exists())
        return;
    // The modification time is part of the marker's name, so a file changed later gets a new
    // marker and is read again. Connections already in the list are then skipped below.
    const QString marker = older.dir().filePath(
            u".tarvik-import.%1.%2"_s.arg(older.lastModified().toLocalTime().toString(
                                                  u"yyyy-MM-dd'T'HH:mm:ss"_s),
                                          older.fileName()));
    if (QFileInfo::exists(marker))
        return;
    // Made first: whatever the import's outcome, this version of the file is not tried again.
    QString reason;
    if (!AtomicFile::write(marker, QByteArray(), &reason))
        qWarning().noquote() << u"Can not create the import marker %1: %2"_s.arg(marker, reason);

    const std::vector<OlderConnection> olderRows = readOlderConnections(older);
    for (const OlderConnection &olderRow : olderRows) {
        // `add` would refuse these twins as well, but each would then be logged as a failed
        // import.
        const bool present = std::any_of(m_rows.cbegin(), m_rows.cend(), [&](const Row &row) {
            return row.name == olderRow.name && row.address == olderRow.address
                   && row.login == olderRow.login && row.password == olderRow.password;
        });
        // Each connection is added on its own, so one that is refused is logged and the rest still
        // come in. Of the older settings only the scale is carried over.
        if (!present
            && !add(olderRow.name, olderRow.address, olderRow.login, olderRow.password,
                    QVariantMap{{u"scale"_s, olderRow.scale}}))
            qWarning().noquote() << u"The older connection \"%1\" is not imported: %2"_s.arg(
                    olderRow.name, m_lastError);
    }
}
