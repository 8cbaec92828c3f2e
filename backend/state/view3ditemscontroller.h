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

    // The items of one request, each replacing the item with its uid as a whole, its model
    // and materials too; one outcome per item, in order. Each is judged against the scene as
    // the request found it: a change makes no model or material, and none that an item of the
    // request still names is dropped before the last is written. Then what no item uses any
    // more is dropped, once. An item may keep the materials it names already, held or not; a
    // model no item holds, or a material the scene does not hold, is refused (Invalid, naming
    // it).
    std::vector<RecordChange> changeItems(const std::vector<Model::View3DItem> &items);
    // Removes the items with those uids, then what no remaining item uses. One outcome per uid, in order: NotFound for a uid without an item, Refused for
    // one whose row could not be deleted (it stays).
    std::vector<ChangeResult> removeItems(const std::vector<QUuid> &uids);

    // Why an import added nothing: the store failed or the scene was not read (Refused), or
    // the archive holds or names what cannot be taken (Invalid), which `reason` says.
    struct Refusal
    {
        ChangeResult outcome = ChangeResult::Refused;
        std::optional<Model::Result> reason;
    };
    // The refusal of the first item that names a record of another controller that is not
    // there, or none. Run before the mutex is taken.
    using Judge = std::function<std::optional<Model::Result>(const Model::View3DBundle &)>;

    // Imports an archive onto the plan part and returns the new items' uids in manifest
    // order. Empty, with `refused` set, when the archive is refused (unreadable, a mesh or
    // texture image it names is not in it, an item names what is not there: see addBundle)
    // or could not be stored; then nothing is added or journaled, and nothing of it is kept.
    // Its meshes and images are stored before its items name them: meanwhile no prune drops
    // meshes or images, and the last import to end drops those nothing names.
    std::vector<QUuid> addBundleArchive(const QByteArray &archive, const QUuid &partUid,
                                        std::optional<Refusal> *refused = nullptr,
                                        const Judge &judge = {});
    // Merges a scene read from a manifest: every texture, material and item gets a new
    // name or uid, references are rewritten to the new names, and every item is put on
    // the plan part. Returns the new items' uids in the bundle's order; empty when the
    // bundle could not be stored, or when an item stands for a zone or a button that does
    // not exist, or `judge` refuses it, or it is painted with a material neither the bundle
    // nor the scene has, or a material names a texture neither has, which `refused` then
    // names.
    std::vector<QUuid> addBundle(Model::View3DBundle &bundle, const QUuid &partUid,
                                 std::optional<Refusal> *refused = nullptr,
                                 const Judge &judge = {});

    // Before the first import; not guarded against a concurrent one.
    void setArchiveLimits(const ArchiveLimits &limits);
    // For tests, before the first import: run on the importing thread after each mesh or
    // image an import has stored and before it names them, so that a test can hold it there.
    void setImportSeam(std::function<void()> seam);

signals:
    void itemsUpdated();

private:
    // Under the mutex.
    void removeUnreferenced();
    // Under the mutex: drops what no item uses any more, from memory and from the store. The
    // meshes and images wait while an import holds some it has stored and not yet named.
    void prune();
    // Around an import's stores: the first prune of meshes and images after the last ends.
    void beginStoring();
    void endStoring();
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
    std::function<void()> m_importSeam;
    mutable QMutex m_mutex;
    Model::View3DBundle m_bundle;
    bool m_loaded = false;
    int m_importsStoring = 0;
};
