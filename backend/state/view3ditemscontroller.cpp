#include "state/view3ditemscontroller.h"

#include "model/resulterror.h"
#include "model/zone.h"
#include "state/shoppartscontroller.h"
#include "state/zonescontroller.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMutexLocker>

#include <utility>

using namespace Qt::StringLiterals;

QList<QUuid> View3DItemsController::readerUids(const Model::View3DItem &item)
{
    QList<QUuid> uids{item.partUid};
    if (item.proxyType != Model::View3DItem::ProxyNone && !item.proxyUid.isNull())
        uids.append(item.proxyUid);
    return uids;
}

View3DItemsController::View3DItemsController(ShopPartsController &shopParts, ZonesController &zones,
                                             SystemLogDatabase &journal,
                                             const QString &backendFolder, QObject *parent)
    : QObject(parent)
    , m_db(QDir(backendFolder), u"view3ditems_storage"_s, DbManager::Wal)
    , m_storage(&m_db)
    , m_shopParts(shopParts)
    , m_zones(zones)
    , m_journal(journal)
{
    connect(&m_shopParts, &ShopPartsController::partsRemoved, this,
            &View3DItemsController::cleanupDanglingItems);
    connect(&m_zones, &ZonesController::zonesRemoved, this,
            &View3DItemsController::cleanupDanglingZoneProxies);
}

DbManager *View3DItemsController::dbManager()
{
    return &m_db;
}

bool View3DItemsController::load()
{
    bool read = false;
    Model::View3DBundle stored = m_storage.loadLightweightBundle(&read);
    QMutexLocker locker(&m_mutex);
    m_bundle = std::move(stored);
    m_loaded = read && m_storage.isWritable();
    if (!m_loaded)
        qWarning() << "The 3D scene could not be loaded; changes to it are refused";
    return m_loaded;
}

bool View3DItemsController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return m_loaded;
}

Model::View3DBundle View3DItemsController::bundle() const
{
    QMutexLocker locker(&m_mutex);
    return m_bundle;
}

std::optional<QByteArray> View3DItemsController::model(const QByteArray &hash) const
{
    return m_storage.loadMesh(hash);
}

std::optional<Model::View3DImage> View3DItemsController::texture(const QByteArray &hash) const
{
    return m_storage.loadImage(hash);
}

ChangeResult View3DItemsController::changeItems(const Model::View3DItem &item)
{
    QString oldName;
    {
        QMutexLocker locker(&m_mutex);
        const auto it
                = std::find_if(m_bundle.items.begin(), m_bundle.items.end(),
                               [&item](const Model::View3DItem &i) { return i.uid == item.uid; });
        if (it == m_bundle.items.end())
            return ChangeResult::NotFound;
        if (!m_loaded || !m_storage.change(item))
            return ChangeResult::Refused;
        oldName = it->name;
        *it = item;
        // As the store has dropped them: what the item held before may be held by none now.
        removeUnreferenced();
    }
    if (oldName == item.name)
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменен 3D объект '%1'")),
                {item.name}, JournalScope::aboutAll(readerUids(item)));
    else
        m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                                             "Изменен 3D объект '%1' -> '%2'")),
                            {oldName, item.name}, JournalScope::aboutAll(readerUids(item)));
    emit itemsUpdated();
    return ChangeResult::Done;
}

std::vector<ChangeResult> View3DItemsController::removeItems(const std::vector<QUuid> &uids)
{
    std::vector<ChangeResult> outcomes;
    outcomes.reserve(uids.size());
    std::vector<JournalScope::Named> names;
    {
        QMutexLocker locker(&m_mutex);
        for (const QUuid &uid : uids) {
            const auto it = std::find_if(m_bundle.items.begin(), m_bundle.items.end(),
                                         [&uid](const Model::View3DItem &i) { return i.uid == uid; });
            if (it == m_bundle.items.end()) {
                outcomes.push_back(ChangeResult::NotFound);
                continue;
            }
            if (!m_loaded || !m_storage.remove(*it)) {
                outcomes.push_back(ChangeResult::Refused);
                continue;
            }
            names.push_back({readerUids(*it), it->name});
            m_bundle.items.erase(it);
            outcomes.push_back(ChangeResult::Done);
        }
        removeUnreferenced();
    }
    if (!names.empty())
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены 3D объекты [%1]")),
                {JournalScope::joined(names)}, JournalScope::listing(0, names));
    emit itemsUpdated();
    return outcomes;
}

namespace {

// A material's base colour is a texture name unless it is a colour ("#...").
bool namesTexture(const QString &baseColor)
{
    return !baseColor.isEmpty() && !baseColor.startsWith(u'#');
}

// Every texture reference of a material, in the order baseColor, then the six maps, with the
// material's attribute that holds it.
template<typename Material, typename Visit>
void forEachTextureReference(Material &material, Visit visit)
{
    if (namesTexture(material.baseColor))
        visit(material.baseColor, u"base_color"_s);
    const std::pair<decltype(&material.baseColor), QString> maps[] = {
            {&material.roughnessMap, u"roughness_map"_s},
            {&material.metalnessMap, u"metalness_map"_s},
            {&material.normalMap, u"normal_map"_s},
            {&material.specularMap, u"specular_map"_s},
            {&material.clearcoatMap, u"clearcoat_map"_s},
            {&material.thicknessMap, u"thickness_map"_s}};
    for (const auto &[map, attribute] : maps) {
        if (!map->isEmpty())
            visit(*map, attribute);
    }
}

} // namespace

void View3DItemsController::removeUnreferenced()
{
    QSet<QString> usedMaterials;
    for (const Model::View3DItem &item : m_bundle.items)
        usedMaterials.unite(QSet<QString>(item.materials.cbegin(), item.materials.cend()));
    std::erase_if(m_bundle.materials, [&usedMaterials](const Model::View3DMaterial &material) {
        return !usedMaterials.contains(material.name);
    });
    QSet<QString> usedTextures;
    for (Model::View3DMaterial &material : m_bundle.materials)
        forEachTextureReference(material, [&usedTextures](const QString &name, const QString &) {
            usedTextures.insert(name);
        });
    std::erase_if(m_bundle.textures, [&usedTextures](const Model::View3DTexture &texture) {
        return !usedTextures.contains(texture.name);
    });
}

void View3DItemsController::cleanupDanglingItems()
{
    // A plan parts table that could not be read says nothing about which parts are gone.
    if (!m_shopParts.isLoaded())
        return;
    const QHash<QUuid, Model::ShopPart> parts = m_shopParts.parts();
    std::vector<JournalScope::Named> names;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded)
            return;
        for (auto it = m_bundle.items.begin(); it != m_bundle.items.end();) {
            // An item whose row could not be deleted stays, so that memory and store agree;
            // the next clean-up tries again.
            if (parts.contains(it->partUid) || !m_storage.remove(*it)) {
                ++it;
                continue;
            }
            names.push_back({readerUids(*it), it->name});
            it = m_bundle.items.erase(it);
        }
    }
    if (!names.empty())
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены 3D объекты [%1]")),
                {JournalScope::joined(names)}, JournalScope::listing(0, names));
    emit itemsUpdated();
}

void View3DItemsController::cleanupDanglingZoneProxies()
{
    const QHash<QUuid, Model::Zone> zones = m_zones.zones();
    clearProxies(Model::View3DItem::ProxyZone, QSet<QUuid>(zones.keyBegin(), zones.keyEnd()));
}

void View3DItemsController::cleanupDanglingButtonProxies()
{
    if (!m_buttonUids)
        return;
    clearProxies(Model::View3DItem::ProxyButton, m_buttonUids());
}

void View3DItemsController::clearProxies(Model::View3DItem::ProxyType type,
                                         const QSet<QUuid> &existing)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded)
            return;
        for (Model::View3DItem &item : m_bundle.items) {
            if (item.proxyType != type || existing.contains(item.proxyUid))
                continue;
            Model::View3DItem cleared = item;
            cleared.proxyType = Model::View3DItem::ProxyNone;
            cleared.proxyUid = QUuid();
            if (m_storage.change(cleared))
                item = cleared;
        }
    }
    emit itemsUpdated();
}

std::optional<Model::Result> View3DItemsController::missingReference(
        const Model::View3DBundle &bundle, const QSet<QUuid> &zones,
        const QSet<QUuid> &buttons) const
{
    QSet<QString> materials;
    for (const Model::View3DMaterial &material : bundle.materials)
        materials.insert(material.name);
    for (const Model::View3DMaterial &material : m_bundle.materials)
        materials.insert(material.name);
    using Item = Model::View3DItem;
    for (const Item &item : bundle.items) {
        // A null uid stands for nothing, as a change may leave it.
        const bool zoneMissing = item.proxyType == Item::ProxyZone && !item.proxyUid.isNull()
                && !zones.contains(item.proxyUid);
        const bool buttonMissing = item.proxyType == Item::ProxyButton
                && !item.proxyUid.isNull() && !buttons.contains(item.proxyUid);
        if (zoneMissing)
            return Model::Result::makeError(Model::ResultError::ReferencedZoneMissing,
                                            {u"zone_proxy"_s, item.proxyUid.toString()});
        if (buttonMissing)
            return Model::Result::makeError(Model::ResultError::ReferencedButtonMissing,
                                            {u"button_proxy"_s, item.proxyUid.toString()});
        for (const QString &material : item.materials) {
            if (!materials.contains(material))
                return Model::Result::makeError(Model::ResultError::ReferencedMaterialMissing,
                                                {u"materials"_s, material});
        }
    }
    QSet<QString> textures;
    for (const Model::View3DTexture &texture : bundle.textures)
        textures.insert(texture.name);
    for (const Model::View3DTexture &texture : m_bundle.textures)
        textures.insert(texture.name);
    for (const Model::View3DMaterial &material : bundle.materials) {
        std::optional<Model::Result> missing;
        forEachTextureReference(material, [&](const QString &name, const QString &attribute) {
            if (!missing && !textures.contains(name))
                missing = Model::Result::makeError(Model::ResultError::ReferencedTextureMissing,
                                                   {attribute, name});
        });
        if (missing)
            return missing;
    }
    return std::nullopt;
}

std::vector<QUuid> View3DItemsController::addBundle(Model::View3DBundle &bundle,
                                                    const QUuid &partUid,
                                                    std::optional<Model::Result> *refused)
{
    // The other controllers' tables before the mutex, as everywhere here.
    const QHash<QUuid, Model::Zone> zoneTable = m_zones.zones();
    const QSet<QUuid> zones(zoneTable.keyBegin(), zoneTable.keyEnd());
    const QSet<QUuid> buttons = m_buttonUids ? m_buttonUids() : QSet<QUuid>();
    std::vector<QUuid> added;
    std::vector<JournalScope::Named> names;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded)
            return {};
        if (std::optional<Model::Result> missing = missingReference(bundle, zones, buttons)) {
            // The archive's meshes and images are stored before its items are read.
            m_storage.removeUnreferenced();
            if (refused)
                *refused = std::move(missing);
            return {};
        }
        QHash<QString, QString> textureNames;
        for (Model::View3DTexture &texture : bundle.textures) {
            const QString renamed = QUuid::createUuid().toString();
            textureNames.insert(texture.name, renamed);
            texture.name = renamed;
        }
        QHash<QString, QString> materialNames;
        for (Model::View3DMaterial &material : bundle.materials) {
            const QString renamed = QUuid::createUuid().toString();
            materialNames.insert(material.name, renamed);
            material.name = renamed;
            forEachTextureReference(material, [&textureNames](QString &name, const QString &) {
                name = textureNames.value(name, name);
            });
        }
        for (Model::View3DItem &item : bundle.items) {
            item.uid = QUuid::createUuid();
            item.partUid = partUid;
            added.push_back(item.uid);
            names.push_back({readerUids(item), item.name});
            for (QString &material : item.materials)
                material = materialNames.value(material, material);
        }
        if (!m_storage.add(bundle))
            return {};
        m_bundle.textures.insert(m_bundle.textures.end(), bundle.textures.begin(),
                                 bundle.textures.end());
        m_bundle.materials.insert(m_bundle.materials.end(), bundle.materials.begin(),
                                  bundle.materials.end());
        m_bundle.items.insert(m_bundle.items.end(), bundle.items.begin(), bundle.items.end());
        removeUnreferenced();
    }
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлены 3D объекты [%1]")),
            {JournalScope::joined(names)}, JournalScope::listing(0, names));
    emit itemsUpdated();
    return added;
}

std::vector<QUuid> View3DItemsController::addBundleArchive(const QByteArray &archive,
                                                           const QUuid &partUid,
                                                           std::optional<Model::Result> *refused)
{
    View3DBundleArchive::Stores stores;
    stores.addMesh = [this](const QByteArray &mesh) {
        return isLoaded() && m_storage.addMesh(mesh);
    };
    stores.addImage = [this](const Model::View3DImage &image) {
        return m_storage.addImage(image);
    };
    std::optional<Model::View3DBundle> bundle
            = View3DBundleArchive::read(archive, m_limits, stores);
    if (!bundle)
        return {};
    return addBundle(*bundle, partUid, refused);
}

void View3DItemsController::setArchiveLimits(const ArchiveLimits &limits)
{
    m_limits = limits;
}
