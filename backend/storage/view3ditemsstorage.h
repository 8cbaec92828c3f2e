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
    // The whole bundle or nothing of it.
    bool add(const Model::View3DBundle &bundle);
    // The whole item, then drops what it no longer holds and no other item does.
    bool change(const Model::View3DItem &item);
    bool remove(const Model::View3DItem &item);
    bool clear();
    // Drops meshes, materials, textures and images that no item needs any more.
    bool removeUnreferenced();
    // The tables whose rows removeUnreferenced drops once nothing names them.
    static QStringList prunedTables();

private:
    void createOrUpgrade();
    int layoutWithoutVersion();
    bool createTables();
    bool updateV1();
    bool updateV2();
    bool updateV3();
    bool updateV4();
    bool updateV5();
};
