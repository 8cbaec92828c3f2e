// The 3D scene of the plans in the "view3ditems_storage" database: placed items,
// their meshes, the materials and textures the meshes use and the images behind
// the textures, with meshes and images stored once per content digest. Owned by the
// 3D items controller and used in its thread; loadMesh and loadImage may be called
// from any thread at any time.
#pragma once

#include "model/view3dbundle.h"
#include "storage/sqlstoragebase.h"

#include <QStringList>

#include <optional>

class View3DItemsStorage : public SqlStorageBase
{
public:
    explicit View3DItemsStorage(DbManager *manager);

    // Items, materials and textures; meshes and images are fetched by digest. Empty, and
    // *ok false, when any of them could not be read.
    Model::View3DBundle loadLightweightBundle(bool *ok = nullptr);
    // The stored mesh still compressed (qUncompress gives the file); nothing when unknown.
    std::optional<QByteArray> loadMesh(const QByteArray &hash) const;
    std::optional<Model::View3DImage> loadImage(const QByteArray &hash) const;

    // Writers report whether everything they did was stored.
    bool addMesh(const QByteArray &mesh);
    bool addImage(const Model::View3DImage &image);
    // The whole bundle or nothing of it. Add, change and remove drop nothing that the
    // records no longer name: the caller prunes once what it writes together is written, so
    // that nothing a record of the group still names is dropped on the way.
    bool add(const Model::View3DBundle &bundle);
    // The whole item; false when no item has its uid.
    bool change(const Model::View3DItem &item);
    bool remove(const Model::View3DItem &item);
    bool clear();
    // Drop, in one group, what no item needs any more: materials no item names and textures
    // no material names; meshes no item names and images no texture names; or all four.
    bool removeUnusedMaterials();
    bool removeUnusedBlobs();
    bool removeUnreferenced();
    // The tables whose rows the prunes drop once nothing names them.
    static QStringList prunedTables();

private:
    bool prune(bool materials, bool blobs);
    void createOrUpgrade();
    int layoutWithoutVersion();
    bool createTables();
    bool updateV1();
    bool updateV2();
    bool updateV3();
    bool updateV4();
    bool updateV5();
};
