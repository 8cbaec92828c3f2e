// The connected server's user accounts for QML (context property "usersListModel"), one row
// per user in the order of the last list, and the keeper of the logged-in user's own record,
// the current user, whose whitelist the plan models filter by. Rows are replaced whole by
// every list, published on "users" or obtained by the member controller. When a connection
// of another login (or to another server) comes up, the current user becomes that login
// with an empty whitelist until its record arrives, so that the previous user's record never
// decides what the next one sees. Holds the users controller that the shell publishes as
// "usersController". GUI thread.
#pragma once

#include "models/userscontroller.h"

#include <QAbstractListModel>

#include <vector>

class UsersListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        LoginRole = Qt::UserRole + 1,
        RoleRole,
        LocalRoleRole,
        ZonesWhitelistRole,
        AclRole,
    };
    Q_ENUM(Roles)

    explicit UsersListModel(AbstractBackendCommunicator *communicator, QObject *parent = nullptr);
    ~UsersListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The logged-in user's record: the first row of the connection's login (exact case).
    // Before any record of that login arrived, the login with an empty whitelist; the
    // default record before the first connection.
    Model::UserInfo currentUser() const { return m_currentUser; }
    UsersController *usersController() { return &m_usersController; }
    const std::vector<Model::UserInfo> &users() const { return m_users; }

signals:
    // Emitted before the rows' reset ends when a list holds the logged-in login, and when a
    // new login takes over.
    void currentUserChanged();
    // After every list and every change of login: the current user is already updated.
    void usersChanged();

public slots:
    void onUserListReceived(const std::vector<Model::UserInfo> &userList);

private:
    void onStatusChanged();

    UsersController m_usersController;
    std::vector<Model::UserInfo> m_users;
    AbstractBackendCommunicator *m_communicator = nullptr;
    Model::UserInfo m_currentUser;
    // The server address the current user belongs to.
    QString m_currentUserAddress;
};
