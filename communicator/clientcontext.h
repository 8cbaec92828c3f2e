// The client shell's objects that the libraries below the shell reach: the backend
// communicator, the QML engine and the saved connections model. The shell sets them when it
// registers its objects and clears them before it destroys them; a test sets its own with
// `ClientContext::Scope`. Only one context exists; the shell's list models join it as they
// are built. Read and written in the GUI thread only.
#pragma once

class AbstractBackendCommunicator;
class ActionsListModel;
class QAbstractItemModel;
class UidKeyAbstractListModel;
class UsersListModel;
class QQmlEngine;

class ClientContext
{
public:
    struct Objects
    {
        AbstractBackendCommunicator *communicator = nullptr;
        QQmlEngine *qmlEngine = nullptr;
        QAbstractItemModel *connectionsModel = nullptr;
        // The shell's list models that editors read names and the node catalogue from;
        // null while the shell has none, and readers then leave names unresolved.
        UidKeyAbstractListModel *devicesModel = nullptr;
        ActionsListModel *actionsModel = nullptr;
        UidKeyAbstractListModel *zonesModel = nullptr;
        UidKeyAbstractListModel *shopPartsModel = nullptr;
        UidKeyAbstractListModel *buttonsModel = nullptr;
        // The keeper of the logged-in user's record, whose whitelist limits what the
        // screens and exports show; null while the shell has none.
        UsersListModel *usersModel = nullptr;
    };

    // Sets the objects for the duration of a scope, then puts back the ones before it.
    class Scope
    {
    public:
        explicit Scope(const Objects &objects);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Objects m_previous;
    };

    // Null until the shell (or a test) has set them.
    static AbstractBackendCommunicator *communicator() { return s_objects.communicator; }
    static QQmlEngine *qmlEngine() { return s_objects.qmlEngine; }
    static QAbstractItemModel *connectionsModel() { return s_objects.connectionsModel; }
    static UidKeyAbstractListModel *devicesModel() { return s_objects.devicesModel; }
    static ActionsListModel *actionsModel() { return s_objects.actionsModel; }
    static UidKeyAbstractListModel *zonesModel() { return s_objects.zonesModel; }
    static UidKeyAbstractListModel *shopPartsModel() { return s_objects.shopPartsModel; }
    static UidKeyAbstractListModel *buttonsModel() { return s_objects.buttonsModel; }
    static UsersListModel *usersModel() { return s_objects.usersModel; }
    static const Objects &objects() { return s_objects; }

    static void set(const Objects &objects) { s_objects = objects; }
    static void clear() { s_objects = Objects(); }

private:
    static Objects s_objects;
};
