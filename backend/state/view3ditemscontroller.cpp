/*
 * Holds the 3D scene's items, materials and textures in m_bundle under one mutex, while mesh and
 * image bytes are fetched from the store by hash. Removals and imports write the store first and
 * memory second, then prune() drops the materials, textures and blobs that nothing names any more.
 * An archive import stores its blobs before any item names them, so beginStoring() and
 * endStoring() count running imports and hold back blob removal until the last has finished. Other
 * controllers' tables are read before the mutex is taken; journal entries and itemsUpdated follow
 * its release.
 */
#include "state/view3ditemscontroller.h"

#include "model/resulterror.h"
#include "model/zone.h"
#include "state/recordchanges.h"
#include "state/shoppartscontroller.h"
#include "state/zonescontroller.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMutexLocker>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// The uids that the journal entries about an item are scoped to. An item of part P with a button
// proxy B gives [P, B]; one whose proxy type is set but whose proxy uid is null gives [P].
QList<QUuid> View3DItemsController::readerUids(const Model::View3DItem &item)
{
    QList<QUuid> uids{item.partUid};
    if (item.proxyType != Model::View3DItem::ProxyNone && !item.proxyUid.isNull())
        uids.append(item.proxyUid);
    return uids;
}

// m_storage works on m_db, so m_db must be constructed before it and destroyed after it, which the
// order of the members in the class decides. The controllers and the journal are held by reference
// and must outlive this object.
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
    // Lent, not handed over: the database is a member, so the pointer is good only while this
    // controller lives.
    return &m_db;
}

bool View3DItemsController::load()
{
    bool read = false;
    Model::View3DBundle stored = m_storage.loadLightweightBundle(&read);
    QMutexLocker locker(&m_mutex);
    m_bundle = std::move(stored);
    // Reading alone is not enough. A scene whose store cannot be written is still returned by
    // bundle(), but changes to it are refused.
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
    // A copy, so the caller can walk it without the lock; changes made afterwards do not show in
    // it.
    return m_bundle;
}

std::optional<QByteArray> View3DItemsController::model(const QByteArray &hash) const
{
    // Asks the store without taking m_mutex, so reading a large mesh does not hold up changes to
    // the scene.
    return m_storage.loadMesh(hash);
}

std::optional<Model::View3DImage> View3DItemsController::texture(const QByteArray &hash) const
{
    return m_storage.loadImage(hash);
}

namespace {

// The model and materials an item of a change names must be ones the scene holds; a material
// the stored item names already it may keep, held or not. Its own model the scene holds
// while the item is there.
std::optional<Model::Result> missingOfChange(const Model::View3DItem &item,
                                             const Model::View3DItem &stored,
                                             const QSet<QByteArray> &models,
                                             const QSet<QString> &materials)
{
    // The hash is raw bytes, so the error carries it as hex text.
    if (!models.contains(item.modelHash))
        return Model::Result::makeError(
                Model::ResultError::ReferencedModelMissing,
                {u"model_hash"_s, QString::fromLatin1(item.modelHash.toHex())});
    // Suppose the stored item names M1, which the scene no longer holds. Sending {M1} passes,
    // while {M1, M2} fails on M2 if the scene lacks that too. The first missing name is the one
    // reported.
    for (const QString &material : item.materials) {
        if (!stored.materials.contains(material) && !materials.contains(material))
            return Model::Result::makeError(Model::ResultError::ReferencedMaterialMissing,
                                            {u"materials"_s, material});
    }
    return std::nullopt;
}

} // namespace

std::vector<RecordChange> View3DItemsController::changeItems(
        const std::vector<Model::View3DItem> &items)
{
    std::vector<RecordChange> outcomes;
    RecordChanges::Renamed renamed;
    {
        QMutexLocker locker(&m_mutex);
        // The scene as the request finds it: a model or material that an item of the request
        // leaves may be the one another takes, so nothing is dropped before the last is
        // written.
        QSet<QByteArray> models;
        // Example: item A moves from model M1 to M2 and item B, later in the same request, takes
        // M1. M1 is in this set because it was filled before A was written; a set built afresh for
        // each item would make B fail.
        for (const Model::View3DItem &held : m_bundle.items)
            models.insert(held.modelHash);
        QSet<QString> materials;
        for (const Model::View3DMaterial &material : m_bundle.materials)
            materials.insert(material.name);
        outcomes = RecordChanges::changeEach(
                items, m_loaded,
                [this](const QUuid &uid) -> Model::View3DItem * {
                    // The pointer leads into m_bundle.items. It stays valid because no item is
                    // added or removed until the mutex is released; prune() touches only materials
                    // and textures in memory.
                    const auto it = std::find_if(
                            m_bundle.items.begin(), m_bundle.items.end(),
                            [&uid](const Model::View3DItem &held) { return held.uid == uid; });
                    return it == m_bundle.items.end() ? nullptr : &*it;
                },
                [&](const Model::View3DItem &item, const Model::View3DItem &stored) {
                    return missingOfChange(item, stored, models, materials);
                },
                [this](const Model::View3DItem &item) { return m_storage.change(item); },
                renamed);
        // The list also holds changed items that kept their name, as the comparison below shows.
        // When it is empty no item was changed, so nothing can have fallen out of use.
        if (!renamed.empty())
            prune();
    }
    for (const RecordChanges::Rename &change : renamed) {
        // The index leads back into the request, so the scope names the part and proxy the item
        // has after the change.
        const JournalScope scope = JournalScope::aboutAll(readerUids(items[change.index]));
        if (change.before == change.after)
            m_journal.logSystem(
                    QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Изменен 3D объект '%1'")),
                    {change.after}, scope);
        else
            m_journal.logSystem(QStringLiteral(QT_TRANSLATE_NOOP(
                                        "SystemMessage", "Изменен 3D объект '%1' -> '%2'")),
                                {change.before, change.after}, scope);
    }
    if (!renamed.empty())
        emit itemsUpdated();
    return outcomes;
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
            // A uid given twice finds nothing the second time, so {A, A} yields Done, then
            // NotFound.
            if (it == m_bundle.items.end()) {
                outcomes.push_back(ChangeResult::NotFound);
                continue;
            }
            if (!m_loaded || !m_storage.remove(*it)) {
                outcomes.push_back(ChangeResult::Refused);
                continue;
            }
            // Collected before the erase, which destroys the item the iterator points at.
            names.push_back({readerUids(*it), it->name});
            m_bundle.items.erase(it);
            outcomes.push_back(ChangeResult::Done);
        }
        // Once after the loop, not for each item: a material shared by several removed items falls
        // out of use only with the last of them.
        if (m_loaded)
            prune();
    }
    if (!names.empty())
        m_journal.logSystem(
                QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Удалены 3D объекты [%1]")),
                {JournalScope::joined(names)}, JournalScope::listing(0, names));
    // Emitted whatever the outcomes, even when no uid matched an item, so listeners must cope with
    // an unchanged scene.
    emit itemsUpdated();
    return outcomes;
}

namespace {

// A material's base colour is a texture name unless it is a colour ("#...").
bool namesTexture(const QString &baseColor)
{
    // "#ff8800" is a colour, "wood" names a texture, and an empty string is neither.
    return !baseColor.isEmpty() && !baseColor.startsWith(u'#');
}

// Every texture reference of a material, in the order baseColor, then the six maps, with the
// material's attribute that holds it.
template<typename Material, typename Visit>
void forEachTextureReference(Material &material, Visit visit)
{
    // Works on const and mutable materials alike. With a mutable one the visitor gets the name
    // itself and may overwrite it, which addBundle uses to rename references in place. The base
    // colour is handled apart because it may hold a colour, while any non-empty map is a texture
    // name.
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

// Cleans memory only, and the caller must hold the mutex. Materials go before textures, because a
// texture counts as used only through a material that remains. When the last item with material M
// is gone, M is erased first, so a texture named by M alone goes in the same pass.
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

// Call it with the mutex held: it edits m_bundle and reads the import count.
void View3DItemsController::prune()
{
    removeUnreferenced();
    m_storage.removeUnusedMaterials();
    // A running import has stored blobs that no item names yet, and removing them now would leave
    // its items without meshes or images. They wait for endStoring(), which removes what is still
    // unused once the count is back at zero.
    if (m_importsStoring == 0)
        m_storage.removeUnusedBlobs();
}

void View3DItemsController::beginStoring()
{
    QMutexLocker locker(&m_mutex);
    // A count and not a flag, because imports may overlap: two of them take it through 1, 2, 1, 0,
    // and only the last step frees the blobs. Each call needs its endStoring(), or unused blobs
    // would pile up.
    ++m_importsStoring;
}

void View3DItemsController::endStoring()
{
    // The decrement comes first in the condition below, so the count falls even when the scene is
    // not loaded.
    QMutexLocker locker(&m_mutex);
    // A refused import's meshes and images, and those that prunes left while imports ran.
    if (--m_importsStoring == 0 && m_loaded)
        m_storage.removeUnusedBlobs();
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
        // The part is looked up first, so a row is deleted only when its part is gone. erase()
        // returns the next item, hence no step in the loop header.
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
        // Memory drops their materials and textures as the store does.
        if (!names.empty())
            prune();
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
    // Only the keys matter here: a zone proxy survives when its uid is among them.
    clearProxies(Model::View3DItem::ProxyZone, QSet<QUuid>(zones.keyBegin(), zones.keyEnd()));
}

void View3DItemsController::cleanupDanglingButtonProxies()
{
    // Without the lookup the proxies are left alone; passing an empty set instead would clear
    // every button proxy in the scene.
    if (!m_buttonUids)
        return;
    clearProxies(Model::View3DItem::ProxyButton, m_buttonUids());
}

// Unlinks items from proxies that are gone but keeps the items. The type has to match, so a check
// against the zones leaves button proxies untouched.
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
            // The change is made on a copy and taken over only when the store accepted it. After a
            // refused write the item keeps its old proxy and the next clean-up tries again.
            Model::View3DItem cleared = item;
            cleared.proxyType = Model::View3DItem::ProxyNone;
            cleared.proxyUid = QUuid();
            if (m_storage.change(cleared))
                item = cleared;
        }
    }
    emit itemsUpdated();
}

// Returns the first reference of the bundle that leads nowhere, or nothing when all resolve. It
// reads m_bundle, so the caller must hold the mutex.
std::optional<Model::Result> View3DItemsController::missingReference(
        const Model::View3DBundle &bundle, const QSet<QUuid> &zones,
        const QSet<QUuid> &buttons) const
{
    // A material may come with the bundle or be held by the scene already, so the names of both
    // count as present.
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
    // Textures follow the same rule: the bundle's own and those of the scene.
    QSet<QString> textures;
    for (const Model::View3DTexture &texture : bundle.textures)
        textures.insert(texture.name);
    for (const Model::View3DTexture &texture : m_bundle.textures)
        textures.insert(texture.name);
    for (const Model::View3DMaterial &material : bundle.materials) {
        std::optional<Model::Result> missing;
        // The visitor cannot stop the walk, so testing `missing` keeps the first find. With
        // base_color "a" and roughness_map "b" both absent, the error names base_color and "a".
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

namespace {

// Fills in the refusal, if the caller asked for one, and returns the empty list, so that a
// refusing branch is a single return statement.
std::vector<QUuid> refuse(std::optional<View3DItemsController::Refusal> *refused,
                          ChangeResult outcome, std::optional<Model::Result> reason = {})
{
    if (refused)
        *refused = View3DItemsController::Refusal{outcome, std::move(reason)};
    return {};
}

} // namespace

// Edits `bundle` in place: its textures, materials and items get new names and uids, and these
// stay even if the store then refuses it.
std::vector<QUuid> View3DItemsController::addBundle(Model::View3DBundle &bundle,
                                                    const QUuid &partUid,
                                                    std::optional<Refusal> *refused,
                                                    const Judge &judge)
{
    // The other controllers' tables before the mutex, as everywhere here.
    const QHash<QUuid, Model::Zone> zoneTable = m_zones.zones();
    const QSet<QUuid> zones(zoneTable.keyBegin(), zoneTable.keyEnd());
    // With no lookup set the set is empty, so a bundle with a non-null button proxy is refused as
    // naming a missing button.
    const QSet<QUuid> buttons = m_buttonUids ? m_buttonUids() : QSet<QUuid>();
    // The judge runs before the mutex is taken, so it may call this controller; under the lock
    // that would deadlock, as QMutex is not recursive.
    const std::optional<Model::Result> judged = judge ? judge(bundle) : std::nullopt;
    std::vector<QUuid> added;
    std::vector<JournalScope::Named> names;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_loaded)
            return refuse(refused, ChangeResult::Refused);
        std::optional<Model::Result> missing = missingReference(bundle, zones, buttons);
        // A missing reference outranks the judge's verdict, although the judge was asked first.
        if (!missing)
            missing = judged;
        if (missing) {
            // What the bundle's meshes and images were stored for, no item names.
            prune();
            return refuse(refused, ChangeResult::Invalid, std::move(missing));
        }
        // Fresh names keep the bundle's textures apart from the scene's. If both have a "wood",
        // the bundle's gets a new uuid as its name and the scene's stays. Textures are renamed
        // first, because the materials' references are translated through this map.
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
                // A name that is not in the map belongs to a texture the scene already held, and
                // it stays as it is.
                name = textureNames.value(name, name);
            });
        }
        for (Model::View3DItem &item : bundle.items) {
            item.uid = QUuid::createUuid();
            item.partUid = partUid;
            added.push_back(item.uid);
            // Has to follow the assignment of partUid, which readerUids() reads.
            names.push_back({readerUids(item), item.name});
            for (QString &material : item.materials)
                material = materialNames.value(material, material);
        }
        // The store takes the renamed bundle before memory does, so on a refusal m_bundle needs no
        // undoing.
        if (!m_storage.add(bundle)) {
            prune();
            return refuse(refused, ChangeResult::Refused);
        }
        m_bundle.textures.insert(m_bundle.textures.end(), bundle.textures.begin(),
                                 bundle.textures.end());
        m_bundle.materials.insert(m_bundle.materials.end(), bundle.materials.begin(),
                                  bundle.materials.end());
        m_bundle.items.insert(m_bundle.items.end(), bundle.items.begin(), bundle.items.end());
        // Drops the materials and textures that came with the bundle but that none of the items
        // uses.
        prune();
    }
    m_journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage", "Добавлены 3D объекты [%1]")),
            {JournalScope::joined(names)}, JournalScope::listing(0, names));
    emit itemsUpdated();
    return added;
}

std::vector<QUuid> View3DItemsController::addBundleArchive(const QByteArray &archive,
                                                           const QUuid &partUid,
                                                           std::optional<Refusal> *refused,
                                                           const Judge &judge)
{
    if (!isLoaded())
        return refuse(refused, ChangeResult::Refused);
    beginStoring();
    // Ends the import on every return path, and only after addBundle() has returned. By then the
    // items name their blobs and the mutex is free for endStoring() to take.
    const auto storing = qScopeGuard([this] { endStoring(); });
    View3DBundleArchive::Stores stores;
    // Passes the store's answer through and calls the seam, if one is set, after each file that
    // was written.
    const auto stored = [this](bool written) {
        if (written && m_importSeam)
            m_importSeam();
        return written;
    };
    stores.addMesh = [this, stored](const QByteArray &mesh) {
        // Asked again for each mesh, so an import stops at the next mesh if the scene has ceased
        // to be loaded meanwhile.
        return stored(isLoaded() && m_storage.addMesh(mesh));
    };
    stores.addImage = [this, stored](const Model::View3DImage &image) {
        return stored(m_storage.addImage(image));
    };
    QString reason;
    // The stores are called while the archive is being read, so a refusal may come after some
    // files were written; endStoring() clears those away.
    std::optional<Model::View3DBundle> bundle
            = View3DBundleArchive::read(archive, m_limits, stores, &reason);
    if (!bundle) {
        // Without a reason a store refused one of its files.
        if (reason.isEmpty())
            return refuse(refused, ChangeResult::Refused);
        return refuse(refused, ChangeResult::Invalid,
                      Model::Result::makeError(
                              u"view_3d_bundle_archive_error"_s,
                              tr("Не удалось добавить 3D объект: %1").arg(reason), {}));
    }
    return addBundle(*bundle, partUid, refused, judge);
}

void View3DItemsController::setArchiveLimits(const ArchiveLimits &limits)
{
    // Imports read the limits without the mutex, so set them while none is running.
    m_limits = limits;
}

void View3DItemsController::setImportSeam(std::function<void()> seam)
{
    // The seam runs in the importing thread with the mutex free, so it may call this controller.
    // Like the limits, it is to be set while no import is running.
    m_importSeam = std::move(seam);
}
