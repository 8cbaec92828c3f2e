#include "devices/devicescontrollerbase.h"

#include "devices/backendqmltypes.h"
#include "devices/device.h"
#include "storage/filemanager.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>

namespace {

const QString BaseLocale = QStringLiteral("ru_RU");

// Descriptor files by their "locale"; a later file of the same locale replaces an
// earlier one. A file that does not parse counts as an empty object.
QHash<QString, QVariantMap> readDescriptorFiles(const QDir &componentDir, const QString &baseName)
{
    QHash<QString, QVariantMap> files;
    const std::vector<QString> paths
            = FileManager::findFiles(componentDir, {baseName + QStringLiteral("*.json")});
    for (const QString &relativePath : paths) {
        const QString path = componentDir.filePath(relativePath);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.readAll();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        QVariantMap map;
        if (error.error != QJsonParseError::NoError) {
            const int offset = error.offset;
            const int lastLineFeed = offset > 0 ? int(content.lastIndexOf('\n', offset - 1)) : -1;
            const int line = int(content.left(offset).count('\n'));
            const int position = offset - lastLineFeed;
            qWarning().noquote() << QStringLiteral(
                                            "Error \"%4\" while parsing device description file "
                                            "'%1' at line %2, pos %3")
                                            .arg(path)
                                            .arg(line)
                                            .arg(position)
                                            .arg(error.errorString());
        } else {
            map = document.object().toVariantMap();
        }
        files.insert(map.value(QStringLiteral("locale")).toString(), map);
    }
    return files;
}

// Compiled-in components load through the resource scheme, others as local files.
QUrl componentUrl(const QString &absolutePath)
{
    if (absolutePath.startsWith(QStringLiteral(":/")))
        return QUrl(QStringLiteral("qrc:/") + absolutePath.mid(2));
    return QUrl::fromLocalFile(absolutePath);
}

} // namespace

DevicesControllerBase::DevicesControllerBase(const QList<QString> &typeFolders,
                                             FaultsController &faultsController, QObject *parent)
    : QObject(parent)
    , typeFolders(typeFolders)
    , faultsController(faultsController)
    , engine(std::make_unique<QQmlEngine>())
{
    registerBackendQmlTypes();
}

DevicesControllerBase::~DevicesControllerBase()
{
    // Components go before the engine that compiled them.
    deviceTypes.clear();
}

QString DevicesControllerBase::defaultLocale()
{
    return BaseLocale;
}

Model::DeviceTypeInfo DevicesControllerBase::getDeviceTypeInfo(const QUrl &url,
                                                               const QString &locale) const
{
    const auto entry = deviceTypes.constFind(url);
    if (entry == deviceTypes.cend() || entry->infos.isEmpty())
        return Model::DeviceTypeInfo();
    const auto info = entry->infos.constFind(locale);
    if (info != entry->infos.cend())
        return info.value();
    return entry->infos.cbegin().value();
}

std::vector<Model::DeviceTypeInfo> DevicesControllerBase::getDeviceTypes(
        const QString &locale) const
{
    std::vector<Model::DeviceTypeInfo> types;
    types.reserve(deviceTypes.size());
    for (const DeviceTypeEntry &entry : deviceTypes) {
        if (entry.infos.isEmpty())
            continue;
        const auto info = entry.infos.constFind(locale);
        if (info != entry.infos.cend()) {
            types.push_back(info.value());
            continue;
        }
        const Model::DeviceTypeInfo &first = entry.infos.cbegin().value();
        qWarning() << "Device" << first.url << "does not have info for locale: " << locale;
        types.push_back(first);
    }
    return types;
}

void DevicesControllerBase::loadDeviceTypes()
{
    QSet<QString> handled;
    for (const QString &folder : typeFolders) {
        if (handled.contains(folder))
            continue;
        handled.insert(folder);
        loadDeviceTypesFromFolder(*engine, deviceTypes, QDir(folder));
    }

    QHash<QString, std::vector<Model::DeviceTypeInfo>> byLocale;
    for (const DeviceTypeEntry &entry : std::as_const(deviceTypes)) {
        for (const Model::DeviceTypeInfo &info : entry.infos)
            byLocale[info.locale].push_back(info);
    }
    for (auto it = byLocale.cbegin(); it != byLocale.cend(); ++it)
        emit deviceTypesChanged(it.value(), it.key());
}

void DevicesControllerBase::loadDeviceTypesFromFolder(QQmlEngine &engine,
                                                      DeviceTypeRegistry &registry,
                                                      const QDir &folder)
{
    const std::vector<QString> components
            = FileManager::findFiles(folder, {QStringLiteral("*.qml")});
    for (const QString &relativePath : components) {
        const QFileInfo componentFile(folder.filePath(relativePath));
        const QDir componentDir = componentFile.dir();
        const QHash<QString, QVariantMap> files
                = readDescriptorFiles(componentDir, componentFile.baseName());
        const auto main = files.constFind(BaseLocale);
        if (main == files.cend())
            continue;

        const Model::DeviceTypeInfo base = Model::DeviceTypeInfo::fromDescriptorFile(main.value());
        DeviceTypeEntry entry;
        entry.version = base.version;
        for (const QVariantMap &file : files) {
            Model::DeviceTypeInfo info = base;
            Model::DeviceTypeInfo::applyTranslation(info, file);
            entry.infos.insert(info.locale, info);
        }

        const QString path = componentFile.absoluteFilePath();
        if (!QFileInfo::exists(path))
            continue;
        entry.component = std::make_shared<QQmlComponent>(&engine, componentUrl(path));

        const auto existing = registry.constFind(base.url);
        if (existing != registry.cend() && existing->version >= entry.version)
            continue;
        registry.insert(base.url, entry);
    }
}

std::shared_ptr<Device> DevicesControllerBase::createDevice(
        const Model::DeviceDescriptor &descriptor)
{
    const auto entry = deviceTypes.constFind(descriptor.url);
    if (entry == deviceTypes.cend()) {
        qWarning() << descriptor.url << "Unknown device url";
        return nullptr;
    }
    QQmlComponent &component = *entry->component;
    if (component.isError()) {
        qWarning() << descriptor.url << component.errorString();
        return nullptr;
    }
    if (component.isLoading()) {
        qWarning() << descriptor.url << "Device component is not loaded";
        return nullptr;
    }
    QObject *object = component.beginCreate(engine->rootContext());
    auto *device = qobject_cast<Device *>(object);
    if (!device) {
        qWarning() << descriptor.url << "Could not begin to create device"
                   << component.errorString();
        if (object) {
            // The component takes no further creation until this one is completed.
            component.completeCreate();
            delete object;
        }
        return nullptr;
    }
    std::shared_ptr<Device> pointer(device);
    device->init(this, &faultsController, descriptor.persistentData, {}, descriptor.url,
                 descriptor.uid, descriptor.zoneUid, descriptor.version, descriptor.address,
                 descriptor.radioUid);
    component.completeCreate();
    return pointer;
}
