/*
 * Answers each permission request with its granted signal before the request method returns, so
 * receivers have to be connected beforehand. The three request methods pass their own list and a
 * pair of emitting callbacks to `requestPermissions`, which decides which callback runs.
 */
#include "system/runtimepermissionsmanager.h"

RuntimePermissionsManager::RuntimePermissionsManager(QObject *parent)
    : QObject(parent)
{ }

// The list is built on the first call and lives until the program ends, so the returned reference
// may be kept.
const QStringList &RuntimePermissionsManager::storagePermissions()
{
    static const QStringList permissions{"android.permission.WRITE_EXTERNAL_STORAGE",
                                         "android.permission.READ_EXTERNAL_STORAGE"};
    return permissions;
}

const QStringList &RuntimePermissionsManager::smsPermissions()
{
    static const QStringList permissions{
            "android.permission.RECEIVE_SMS", "android.permission.READ_SMS",
            "android.permission.SEND_SMS", "android.permission.READ_PHONE_STATE"};
    return permissions;
}

const QStringList &RuntimePermissionsManager::locationPermissions()
{
    static const QStringList permissions{"android.permission.ACCESS_COARSE_LOCATION",
                                         "android.permission.ACCESS_FINE_LOCATION"};
    return permissions;
}

// The callbacks capture `this` without a guard, which holds because `requestPermissions` stores
// neither and calls back before it returns.
void RuntimePermissionsManager::getStoragePermission()
{
    requestPermissions(
            storagePermissions(), [this] { emit storageGranted(); },
            [this] { emit storageDenied(); });
}

void RuntimePermissionsManager::getSmsPermission()
{
    requestPermissions(
            smsPermissions(), [this] { emit smsGranted(); }, [this] { emit smsDenied(); });
}

void RuntimePermissionsManager::getLocationPermission()
{
    requestPermissions(
            locationPermissions(), [this] { emit locationGranted(); },
            [this] { emit locationDenied(); });
}

void RuntimePermissionsManager::requestPermissions(const QStringList &permissions,
                                                   const std::function<void()> &granted,
                                                   const std::function<void()> &denied)
{
    // This platform has no runtime permissions to ask for: the list is not consulted and
    // nothing is ever denied.
    Q_UNUSED(permissions);
    Q_UNUSED(denied);
    // `granted` has to hold a callable: calling an empty std::function throws
    // std::bad_function_call.
    granted();
}
