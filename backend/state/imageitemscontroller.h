// The pictures placed on plan parts: image item records in table ImageItems, each with
// one picture file "{uid}.type" in the folder "imagelayers" of the backend folder. Removes
// the items of removed plan parts, and at start the files no item owns. Owned by the
// backend state and built in the server instance's thread; every public operation may be
// called from any thread. One mutex guards the items, the store and the folder; the plan
// parts are read before it is taken, and the journal is written and imageItemsUpdated
// emitted after it is released.
#pragma once

#include "model/imageitem.h"
#include "state/changeresult.h"
#include "storage/imageitemsstorage.h"
#include "storage/journalscope.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class ShopPartsController;
class StorageDatabase;
class SystemLogDatabase;

class ImageItemsController : public QObject
{
    Q_OBJECT

public:
    ImageItemsController(ShopPartsController &shopParts, StorageDatabase &storage,
                         SystemLogDatabase &journal, const QString &backendFolder,
                         QObject *parent = nullptr);

    // Once at start, after the plan parts: the stored items are read, then the legacy items
    // not stored yet whose picture file is in the folder are taken over (a suffix in capitals
    // is written in small letters); items of missing plan parts and files of no item are
    // removed, the files only while no legacy documents are kept aside by an earlier
    // hand-over (they may name pictures that no item owns). False when the store could not
    // be read or the legacy items not written: changes are then refused until a later load
    // succeeds. False as well, with changes taken and no file removed, when a legacy picture
    // could not be taken over.
    bool load(const QHash<QUuid, Model::ImageItem> &legacy, bool legacyDocumentsAside = false);
    bool isLoaded() const;

    // Adds the item under a fresh uid and writes its picture. A null uid, with nothing
    // changed, when it carries no picture of a valid type, its picture could not be written
    // or the store refused it. The
    // plan part is not checked here.
    QUuid addImageItem(const Model::ImageItem &item);
    // Every attribute but the picture, which stays as it is.
    ChangeResult changeImageItem(const Model::ImageItem &item);
    // One outcome per uid, in order: NotFound for a uid without an item.
    std::vector<ChangeResult> removeImageItems(const std::vector<QUuid> &uids);

    // The item with its picture read from its file (an empty picture when the file is gone).
    std::optional<Model::ImageItem> imageItem(const QUuid &uid) const;
    // The items without pictures.
    std::vector<Model::ImageItem> imageItems() const;

    QDir folder() const { return m_folder; }
    // "{uid}.type" of the item's picture; empty without a picture of a valid type.
    static QString imageFileName(const Model::ImageItem &item);

signals:
    void imageItemsUpdated();

private slots:
    void cleanupDanglingImageItems();

private:
    struct Entry
    {
        Model::ImageItem item;
        QString fileName; // relative to the folder
    };

    // The name the legacy item's picture is kept under; empty when it has no picture file,
    // none when its file cannot be taken over.
    std::optional<QString> takeOverLegacyPicture(const QUuid &uid);
    void removeStrayFiles();
    void removeFile(const QString &fileName);
    void journalRemoved(const std::vector<JournalScope::Named> &names);

    mutable QMutex m_mutex;
    ShopPartsController &m_shopParts;
    SystemLogDatabase &m_journal;
    ImageItemsStorage m_storage;
    QHash<QUuid, Entry> m_entries;
    QDir m_folder;
    bool m_loaded = false;
};
