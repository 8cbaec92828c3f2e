// The 3D scene of the installation: items placed on plan parts, the materials that paint
// them and the textures those materials use, kept in a database file of its own. Meshes
// and texture images stay in that store, keyed by the SHA-256 digest of their bytes, and
// are handed out one at a time; the bundle in memory never holds them. Imports 3D bundle
// archives (".tk3da": a ZIP with "manifest.json", meshes and images).
//
// Owned by the backend state and built in the server instance's thread, after the plan
// parts, zones and buttons controllers; every public operation may be called from any
// thread. One mutex guards the bundle. The other controllers' tables are read before it
// is taken, and the journal is written and itemsUpdated emitted after it is released,
// so no thread ever holds this mutex together with another controller's.
#pragma once

#include "model/result.h"
#include "model/view3dbundle.h"
#include "state/changeresult.h"
#include "state/existinguids.h"
#include "state/view3dbundlearchive.h"
#include "storage/dbmanager.h"
#include "storage/view3ditemsstorage.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class ShopPartsController;
class SystemLogDatabase;
class ZonesController;

class View3DItemsController : public QObject
{
    Q_OBJECT

public:
    using ArchiveLimits = View3DBundleArchive::Limits;

    // What a reader must reach to see an item, as the client's 3D views show it: its part,
    // and what it stands for where it stands for something. Its journal entries are read so.
    static QList<QUuid> readerUids(const Model::View3DItem &item);

    // Opens (or creates) "view3ditems_storage.sqlite" in backendFolder.
    View3DItemsController(ShopPartsController &shopParts, ZonesController &zones,
                          SystemLogDatabase &journal, const QString &backendFolder,
                          QObject *parent = nullptr);

    // Clears button proxies that name buttons no longer in `buttons.buttons()` whenever
    // `buttons` emits buttonsUpdated. Called once, right after construction.
    template<typename Buttons>
    void followButtons(Buttons &buttons)
    {
        m_buttonUids = existingUids(buttons, &Buttons::buttons);
        connect(&buttons, &Buttons::buttonsUpdated, this,
                &View3DItemsController::cleanupDanglingButtonProxies);
    }

    // The database the camera points keep their table in.
    DbManager *dbManager();

    // Replaces the bundle with the stored scene; no journal entry, no signal. False when
    // the scene could not be read or its tables not upgraded: every change and clean-up is
    // then refused until a load succeeds.
    bool load();
    bool isLoaded() const;
    Model::View3DBundle bundle() const;

    // The mesh stored under the digest, still compressed as the store keeps it.
    std::optional<QByteArray> model(const QByteArray &hash) const;
    std::optional<Model::View3DImage> texture(const QByteArray &hash) const;

    // Replaces the item with the same uid as a whole, its model and materials too, then drops
    // the materials and textures no item uses any more.
    ChangeResult changeItems(const Model::View3DItem &item);
    // Removes the items with those uids, then the materials and textures no remaining item
    // uses. One outcome per uid, in order: NotFound for a uid without an item, Refused for
    // one whose row could not be deleted (it stays).
    std::vector<ChangeResult> removeItems(const std::vector<QUuid> &uids);

    // Imports an archive onto the plan part and returns the new items' uids in manifest
    // order. Empty when the archive is refused (a mesh or texture image it names is not in
    // it, or an item names what is not there: see addBundle) or could not be stored; then
    // nothing is added or journaled.
    std::vector<QUuid> addBundleArchive(const QByteArray &archive, const QUuid &partUid,
                                        std::optional<Model::Result> *refused = nullptr);
    // Merges a scene read from a manifest: every texture, material and item gets a new
    // name or uid, references are rewritten to the new names, and every item is put on
    // the plan part. Returns the new items' uids in the bundle's order; empty when the
    // bundle could not be stored, or when an item stands for a zone or a button that does
    // not exist or is painted with a material neither the bundle nor the scene has, or a
    // material names a texture neither has, which `refused` then names.
    std::vector<QUuid> addBundle(Model::View3DBundle &bundle, const QUuid &partUid,
                                 std::optional<Model::Result> *refused = nullptr);

    // Before the first import; not guarded against a concurrent one.
    void setArchiveLimits(const ArchiveLimits &limits);

signals:
    void itemsUpdated();

private:
    // Under the mutex.
    void removeUnreferenced();
    // The refusal of the first item of the bundle that names a zone or a button not in the
    // tables given, or a material neither the bundle nor the scene has, or else of the first
    // material that names a texture neither has. Under the mutex.
    std::optional<Model::Result> missingReference(const Model::View3DBundle &bundle,
                                                  const QSet<QUuid> &zones,
                                                  const QSet<QUuid> &buttons) const;
    // Reaction to the other controllers; each takes their table before the mutex.
    void cleanupDanglingItems();
    void cleanupDanglingZoneProxies();
    void cleanupDanglingButtonProxies();
    void clearProxies(Model::View3DItem::ProxyType type, const QSet<QUuid> &existing);

    DbManager m_db;
    View3DItemsStorage m_storage;
    ShopPartsController &m_shopParts;
    ZonesController &m_zones;
    std::function<QSet<QUuid>()> m_buttonUids;
    SystemLogDatabase &m_journal;
    ArchiveLimits m_limits;
    mutable QMutex m_mutex;
    Model::View3DBundle m_bundle;
    bool m_loaded = false;
};
