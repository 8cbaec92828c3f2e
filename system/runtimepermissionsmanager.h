// Asks the operating system for the runtime permissions some client features need (shared
// storage, SMS, location). Each request ends in exactly one of its two signals. Linux and
// the desktop have no runtime permissions: every request is granted at once, inside the
// call. Used from QML in the GUI thread; keeps no state between requests.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class RuntimePermissionsManager : public QObject
{
    Q_OBJECT

public:
    explicit RuntimePermissionsManager(QObject *parent = nullptr);

    // The permissions each request asks for, in the order they are asked.
    static const QStringList &storagePermissions();
    static const QStringList &smsPermissions();
    static const QStringList &locationPermissions();

    Q_INVOKABLE void getStoragePermission();
    Q_INVOKABLE void getSmsPermission();
    Q_INVOKABLE void getLocationPermission();

signals:
    void storageGranted();
    void smsGranted();
    void locationGranted();
    void storageDenied();
    void smsDenied();
    void locationDenied();

private:
    void requestPermissions(const QStringList &permissions, const std::function<void()> &granted,
                            const std::function<void()> &denied);
};
