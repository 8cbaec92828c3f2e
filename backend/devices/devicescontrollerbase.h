// The owner of one kind of device objects of a server instance: its QML engine, the
// registry of the device types it loaded from its type folders, and the creation of
// device objects from their components. Belongs to the server instance's thread; the
// type queries may be called from any thread once the types are loaded.
#pragma once

#include "model/devicedescriptor.h"
#include "model/devicetypeinfo.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class Device;
class FaultsController;
class QQmlComponent;
class QQmlEngine;

class DevicesControllerBase : public QObject
{
    Q_OBJECT

public:
    // One loaded device type: its component and one description per locale.
    struct DeviceTypeEntry
    {
        qint32 version = 0; // of the "ru_RU" description; the higher one wins between folders
        QHash<QString, Model::DeviceTypeInfo> infos; // by the description's own locale
        std::shared_ptr<QQmlComponent> component;
    };
    using DeviceTypeRegistry = QHash<QUrl, DeviceTypeEntry>;

    DevicesControllerBase(const QList<QString> &typeFolders, FaultsController &faultsController,
                          QObject *parent = nullptr);
    ~DevicesControllerBase() override;

    // The base locale of every device type.
    static QString defaultLocale();
    // The type's description in the locale, else its first one, else the description of
    // an unknown type. Reads without a lock: the registry changes only while loading.
    Model::DeviceTypeInfo getDeviceTypeInfo(const QUrl &url, const QString &locale) const;
    // One description per loaded type; a type without the locale gives its first
    // description and a warning.
    std::vector<Model::DeviceTypeInfo> getDeviceTypes(const QString &locale) const;
    // Scans the type folders in order (each folder text once) and emits
    // deviceTypesChanged once per locale. Runs in the controller's thread while the
    // controller loads, before it serves queries.
    void loadDeviceTypes();
    static void loadDeviceTypesFromFolder(QQmlEngine &engine, DeviceTypeRegistry &registry,
                                          const QDir &folder);

    // Builds a device object from its type's component and initialises it with the
    // descriptor before the component's own bindings and completion handlers run.
    // Null, with a warning, for an unknown type, a component that failed or is still
    // loading, or a root that is no Device. Call in the controller's thread; release
    // the objects before the controller goes.
    std::shared_ptr<Device> createDevice(const Model::DeviceDescriptor &descriptor);

signals:
    void devicesUpdated();
    void deviceTypesChanged(const std::vector<Model::DeviceTypeInfo> &types, const QString &locale);

protected:
    const QList<QString> typeFolders;
    FaultsController &faultsController;
    std::unique_ptr<QQmlEngine> engine; // outlives the components of the registry
    DeviceTypeRegistry deviceTypes;
};
