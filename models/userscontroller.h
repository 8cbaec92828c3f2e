// The administration of the connected server's user accounts for QML (context property
// "usersController"): the users list, asked for on every connection and after each change,
// and the adding, changing and removing of one user at a time. It keeps no list: every list
// it obtains goes out as usersListUpdated, which the users list model takes as its rows.
// Completions run only on a successful reply; a failed or expired request ends here
// silently (the communicator reports its errors), but for a change's `answer`. GUI thread.
#pragma once

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/abstractcontroller.h"
#include "model/userinfo.h"

#include <QJSValue>
#include <QVariant>

#include <vector>

class UsersController : public AbstractController
{
    Q_OBJECT

public:
    explicit UsersController(AbstractBackendCommunicator *communicator, QObject *parent = nullptr);
    ~UsersController() override;

signals:
    void usersListUpdated(const std::vector<Model::UserInfo> &users);

public slots:
    void requestUserList();
    // `whitelist`: null or undefined leaves the user unrestricted; a list (of uid texts)
    // restricts the user to those uids, an empty one to nothing. The role and the login
    // are passed on as given: the server checks them. A function `answer` hears the server's
    // answer as changeUser's does.
    void addUser(const QString &login, const QString &password, const QString &role,
                 QVariant whitelist, QJSValue callback, QJSValue answer = QJSValue());
    // A function `callback` is called with the login once the server has removed the user.
    void removeUser(const QString &login, QJSValue callback = QJSValue());
    // `password`: null or undefined keeps the user's password; any text, the empty one
    // included, replaces it. A function `answer` hears the server's answer as every editor's
    // save does: "" once the server took it, else why not.
    void changeUser(const QString &login, QVariant password, const QString &role,
                    QVariant whitelist, QJSValue callback, QJSValue answer = QJSValue());

private:
    // Calls `callback` with the login when it is a function, then asks for the new list.
    AbstractBackendCommunicator::CompletionCallback changeCompletion(const QString &login,
                                                                     QJSValue callback);
    void onStatusChanged();
};
