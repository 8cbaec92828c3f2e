// Keeps the zones in table Zones of the "storage" database, and the pictures of image
// zones in table ZoneImages, one row per SHA-256 digest. Owned by the zones controller;
// everything but getImage and hasImage is called under the controller's lock, those two also
// from the threads that serve requests. Built in the thread that builds the controllers.
#pragma once

#include "model/imageitem.h"
#include "model/zone.h"
#include "storage/sqlstoragebase.h"

#include <QByteArray>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

class ZonesStorage : public SqlStorageBase
{
public:
    explicit ZonesStorage(DbManager *manager);

    bool createOrUpgrade();

    // In the order SQLite returns the rows; empty when the table could not be read, which
    // `ok` (when given) tells apart from an empty table. An image zone's "hash" shape
    // parameter comes from the stored digest.
    std::vector<Model::Zone> load(bool *ok = nullptr);
    // One statement. An image zone names its picture by the 64 hexadecimal digits of
    // the "hash" shape parameter; any other text names no picture.
    bool add(const Model::Zone &zone);
    // Change and remove fail when no zone has the uid. None of them drops a picture that no
    // zone names any more: the caller does, once what it writes together is written, so that
    // nothing a zone of the group still names is dropped on the way.
    bool change(const Model::Zone &zone);
    bool remove(const QUuid &uid);
    bool clear();

    // The 32-byte digest of the picture an image zone names, as it would be stored; empty
    // for other shapes and for a "hash" that names no picture.
    static QByteArray imageHashOf(const Model::Zone &zone);

    // By the 32-byte digest; nothing when no picture is stored under it.
    std::optional<Model::ImageItem::Image> getImage(const QByteArray &hash);
    bool hasImage(const QByteArray &hash);
    // Stored once per digest: a picture already stored keeps its first row.
    bool addImage(const Model::ImageItem::Image &image);
    // Drops the pictures that no zone names.
    bool removeUnusedImages();
    // The tables whose rows removeUnusedImages drops once no zone names them.
    static QStringList prunedTables();
};
