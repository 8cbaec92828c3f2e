#include "models/userslistmodel.h"

#include <QList>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

UsersListModel::UsersListModel(AbstractBackendCommunicator *communicator, QObject *parent)
    : QAbstractListModel(parent)
    , m_usersController(communicator)
    , m_communicator(communicator)
{
    connect(m_communicator, &AbstractBackendCommunicator::backendUserListReceived, this,
            &UsersListModel::onUserListReceived);
    connect(&m_usersController, &UsersController::usersListUpdated, this,
            &UsersListModel::onUserListReceived);
    connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this,
            &UsersListModel::onStatusChanged);
}

UsersListModel::~UsersListModel() = default;

int UsersListModel::rowCount(const QModelIndex &) const
{
    return int(m_users.size());
}

QVariant UsersListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= rowCount())
        return {};
    const Model::UserInfo &user = m_users[std::size_t(index.row())];
    switch (role) {
    case LoginRole:
        return user.login;
    case RoleRole:
        return user.group;
    case LocalRoleRole:
        return user.group == u"admin"_s ? tr("Администратор") : tr("Пользователь");
    case ZonesWhitelistRole: {
        // Absent (undefined in QML) is no restriction; an empty list admits nothing.
        if (!user.zonesWhitelist)
            return {};
        QStringList uids;
        for (const QUuid &uid : *user.zonesWhitelist)
            uids << uid.toString(QUuid::WithBraces);
        return uids;
    }
    case AclRole:
        if (!user.accessList)
            return {};
        return QStringList(user.accessList->cbegin(), user.accessList->cend());
    default:
        return {};
    }
}

Qt::ItemFlags UsersListModel::flags(const QModelIndex &index) const
{
    // The root of a list has no flags in Qt's contract, which proxies and views rely on.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> UsersListModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
            {LoginRole, "login"},
            {RoleRole, "role"},
            {LocalRoleRole, "localRole"},
            {ZonesWhitelistRole, "zonesWhitelist"},
            {AclRole, "acl"},
    };
    return roles;
}

void UsersListModel::onUserListReceived(const std::vector<Model::UserInfo> &userList)
{
    // The same logins in the same order (the list published again after any account's save):
    // the rows stay, and only those that changed are told, so that a row being edited or
    // pointed at is not made anew.
    const bool sameRows = std::equal(m_users.cbegin(), m_users.cend(), userList.cbegin(), userList.cend(),
                                     [](const Model::UserInfo &a, const Model::UserInfo &b) {
                                         return a.login == b.login;
                                     });
    QList<int> changed;
    if (sameRows) {
        for (std::size_t row = 0; row < userList.size(); ++row) {
            if (!(m_users[row] == userList[row]))
                changed.append(int(row));
        }
    } else {
        beginResetModel();
    }
    if (&userList != &m_users)
        m_users = userList;
    const QString login = m_communicator->getCurrentLogin();
    const auto current
            = std::find_if(m_users.cbegin(), m_users.cend(),
                           [&login](const Model::UserInfo &user) { return user.login == login; });
    if (current != m_users.cend()) {
        m_currentUser = *current;
        m_currentUserAddress = m_communicator->address();
        emit currentUserChanged();
    }
    if (!sameRows)
        endResetModel();
    for (const int row : std::as_const(changed))
        emit dataChanged(index(row), index(row));
    emit usersChanged();
}

void UsersListModel::onStatusChanged()
{
    if (m_communicator->status() != AbstractBackendCommunicator::Connected)
        return;
    const QString login = m_communicator->getCurrentLogin();
    const QString address = m_communicator->address();
    if (login == m_currentUser.login && address == m_currentUserAddress)
        return;
    // Until the new user's record arrives nothing of the plan is shown: the record of the
    // previous user may admit more than this one may see.
    Model::UserInfo user;
    user.login = login;
    user.group = m_communicator->userGroup();
    user.zonesWhitelist = QSet<QUuid>();
    m_currentUser = user;
    m_currentUserAddress = address;
    emit currentUserChanged();
    emit usersChanged();
}
