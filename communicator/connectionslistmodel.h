// The operator's saved server connections (name, address, login, password and a map of
// per-connection interface settings, the connection's storage) in "client_connections.sqlite"
// of the client's "db" folder, with passwords stored only protected. One connection is
// current and drives the communicator; a relogin adds a temporary copy with other
// credentials that is never saved. A refused login of the current connection (its password
// changed at the server meanwhile) is told, and a new password tried on it is kept once the
// server takes it. The QML context property "connectionsListModel".
// GUI thread only.
#pragma once

#include "storage/dbmanager.h"

#include <QAbstractListModel>
#include <QDir>
#include <QVariantMap>

#include <optional>
#include <vector>

class AbstractBackendCommunicator;
class RuntimePermissionsManager;

class ConnectionsListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString currentLogin READ currentLogin NOTIFY currentConnectionChanged)
    Q_PROPERTY(QString currentAddress READ currentAddress NOTIFY currentConnectionChanged)
    Q_PROPERTY(QString currentConnectionName READ currentConnectionName
                       NOTIFY currentConnectionChanged)
    Q_PROPERTY(QString currentPassword READ currentPassword NOTIFY currentConnectionChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE activate NOTIFY currentIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QVariant storage READ getCurrentStorage NOTIFY storageChanged)
    // What the operator is told at start when saved passwords and the PIN cannot be read or
    // stored in this run; empty when they can.
    Q_PROPERTY(QString secretsProblem READ secretsProblem CONSTANT)
    // The login of the current connection that the server refused at its last try (its
    // password is no longer the server's); empty while none is, and once another connection
    // is chosen or a login gets in.
    Q_PROPERTY(QString refusedLogin READ refusedLogin NOTIFY refusedLoginChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        AddressRole,
        LoginRole,
        PasswordRole,
        StorageRole,
        ActiveRole,
        TemporaryRole,
        // What the list shows under the name: the address, with the login where another row
        // has the same name and address, so that no two rows read alike.
        DetailRole,
        // What names the row while it is in the list, wherever other rows' removal moves it.
        KeyRole,
    };

    static inline const QString DatabaseName = QStringLiteral("client_connections");

    ConnectionsListModel(AbstractBackendCommunicator *communicator,
                         RuntimePermissionsManager *permissions, const QDir &folder,
                         QObject *parent = nullptr);
    ~ConnectionsListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString currentLogin() const;
    QString currentAddress() const;
    QString currentConnectionName() const;
    QString currentPassword() const;
    int currentIndex() const { return m_currentIndex; }
    int count() const { return rowCount(); }
    bool loaded() const { return m_loaded; }

    // An address the communicator can connect to: a host, and a port that leaves room for the
    // update port.
    Q_INVOKABLE bool isUsableAddress(const QString &address) const;
    // Why the last `add`, `update` or `remove` that returned false did not save, for the
    // operator.
    Q_INVOKABLE QString lastError() const { return m_lastError; }
    // False, changing nothing, for an address that is not usable.
    Q_INVOKABLE bool add(const QString &name, const QString &address, const QString &login,
                         const QString &password, const QVariant &storage = QVariant());
    // False, with `lastError`, when the connection could not be removed from the file.
    Q_INVOKABLE bool remove(int index);
    // Saves the row's four values; the current connection connects anew when its address,
    // login or password changed (`changesConnection`), a new name alone keeps the connection.
    Q_INVOKABLE bool update(int row, const QString &name, const QString &address,
                            const QString &login, const QString &password);
    // Whether saving those values into the row would connect the station anew: the row is the
    // current connection and they name another address, login or password.
    Q_INVOKABLE bool changesConnection(int row, const QString &address, const QString &login,
                                       const QString &password) const;
    Q_INVOKABLE void activate(int row);
    Q_INVOKABLE void relogin(int row, const QString &login, const QString &password);
    // Logs in on the current connection again with `password` in place of its own. Once the
    // server takes it the connection keeps it, a saved one in the file as `update` saves it; a
    // refusal is told as `refusedLogin` again. False when no connection is current.
    Q_INVOKABLE bool retryLogin(const QString &password);
    Q_INVOKABLE int getConnectionIndex(const QString &address, const QString &login,
                                       const QString &password);
    Q_INVOKABLE QVariant getCurrentStorage() const;
    Q_INVOKABLE QVariant getStoredValue(const QString &key,
                                        const QVariant &defaultValue = QVariant()) const;
    Q_INVOKABLE bool hasStoredValue(const QString &key) const;
    Q_INVOKABLE bool setStoredValue(const QString &key, const QVariant &value);
    Q_INVOKABLE QVariant get(int index);
    // The row of the connection of that key (its `key` role) now; -1 once it is gone.
    Q_INVOKABLE int rowOfKey(quint64 key) const;

    // Imports once the connections an older client kept in its offline-storage database
    // "TarvikFrontendSettings" (`path` without ".sqlite"); a marker file beside it, named after
    // the file's modification time and name, keeps each version of the file from being
    // imported twice.
    void importDeprecatedDatabase(const QString &path);

    QString secretsProblem() const;
    QString refusedLogin() const { return m_refusedLogin; }

signals:
    void currentConnectionChanged();
    void currentIndexChanged();
    void countChanged();
    void storedValueChanged(const QString &key, const QVariant &value);
    void storageChanged();
    void loadedChanged();
    // The server refused the login of a relogin's copy: the copy is gone and the connection
    // the station was on before it serves again.
    void reloginRefused(const QString &login);
    void refusedLoginChanged();
    // The server took the password tried through `retryLogin`, but the connection `name`
    // could not keep it (`reason`): the station works with it until the connection ends.
    void passwordNotKept(const QString &name, const QString &reason);

private:
    struct Row
    {
        QString name;
        QString address;
        QString login;
        // Plain, in memory only.
        QString password;
        QVariantMap storage;
        bool temporary = false;
        // The password as the table holds it; nothing when it could not be protected, so the
        // row matches no table row.
        std::optional<QString> storedPassword;
        // Tells the row from every other one for as long as the model lives.
        quint64 key = 0;
        // The detail the list was last told of.
        QString detail;
    };

    // A relogin whose outcome the server has still to give: its copy, and the row the station
    // was on before it, to return to when the login is refused (0 for none).
    struct PendingRelogin
    {
        quint64 copy = 0;
        quint64 previous = 0;
    };

    // A password tried on a connection (of that key) whose login the server refused.
    struct PendingPassword
    {
        quint64 row = 0;
        QString password;
    };

    void load();
    // Writes the four values into the saved row and the file; false, with `m_lastError`,
    // when they would make it a twin of another saved row or the file is not written.
    bool storeRow(int row, const QString &name, const QString &address, const QString &login,
                  const QString &password);
    void setRefusedLogin(const QString &login);
    // The password that the server took on the current row becomes the row's.
    void keepPassword(const QString &password);
    qint64 findDbId(const QString &name, const QString &address, const QString &login,
                    const QString &storedPassword);
    bool writeStorage(const Row &row);
    // Discards every temporary row but the one of that key.
    void discardTemporaryRows(quint64 keep = 0);
    void rewriteProtected(Row &row);
    void appendRow(Row row);
    // The saved row of those four values; -1 when there is none.
    int savedRowOf(const QString &name, const QString &address, const QString &login,
                   const QString &password) const;
    QString detailOf(int row) const;
    // The detail of every row follows the rows there are; each row whose detail changed is
    // told, but `told`, whose own change names the role.
    void refreshDetails(int told = -1);
    void onStatusChanged(int status);
    void onLoginRefused();
    const Row *currentRow() const;
    std::optional<QString> protect(const QString &password) const;

    AbstractBackendCommunicator *m_communicator;
    RuntimePermissionsManager *m_permissions;
    DbManager m_database;
    DbManager::Client m_client;
    std::vector<Row> m_rows;
    int m_currentIndex = -1;
    bool m_loaded = false;
    quint64 m_nextKey = 1;
    QString m_lastError;
    std::optional<PendingRelogin> m_pendingRelogin;
    std::optional<PendingPassword> m_pendingPassword;
    QString m_refusedLogin;
};
