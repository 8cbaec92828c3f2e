// Keeps the image items of the plans in table ImageItems of the "storage" database,
// each row with the name of its picture's file in the controller's image folder. Owned
// by the image items controller and called under its lock; built in the thread that
// builds the controllers.
#pragma once

#include "model/imageitem.h"
#include "storage/sqlstoragebase.h"

#include <QString>
#include <QUuid>

#include <utility>
#include <vector>

class ImageItemsStorage : public SqlStorageBase
{
public:
    // An item and the file name of its picture.
    using Row = std::pair<Model::ImageItem, QString>;

    explicit ImageItemsStorage(DbManager *manager);

    bool createOrUpgrade();

    // In the order SQLite returns the rows, without picture payload; empty, and *ok false,
    // when the table could not be read. A stored file name that is not a plain picture file
    // name (Model::isImageFileName) is handed out empty, so it never reaches a path.
    std::vector<Row> load(bool *ok = nullptr);
    // Refuses, without a statement, a file name that is not a plain picture file name.
    bool add(const Model::ImageItem &item, const QString &imagePath);
    // Every column but the file name, which never changes.
    bool change(const Model::ImageItem &item);
    bool remove(const QUuid &uid);
    bool clear();
};
