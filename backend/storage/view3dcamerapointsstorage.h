// The saved camera points of the 3D view, in the "view3ditems_storage" database beside
// the 3D scene. Owned by the camera points controller and used in its thread.
#pragma once

#include "model/view3dcamerapoint.h"
#include "storage/sqlstoragebase.h"

#include <QUuid>

#include <vector>

class View3DCameraPointsStorage : public SqlStorageBase
{
public:
    explicit View3DCameraPointsStorage(DbManager *manager);

    // Empty, and *ok false, when the table could not be read.
    std::vector<Model::View3DCameraPoint> load(bool *ok = nullptr);
    // Writers report whether their statement succeeded.
    bool add(const Model::View3DCameraPoint &point);
    bool change(const Model::View3DCameraPoint &point);
    bool remove(const QUuid &uid);
    bool clear();

private:
    void createOrUpgrade();
};
