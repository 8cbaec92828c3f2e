// The authority on which plan parts (shop parts) exist: keeps them in memory and in the
// configuration store, journals every change, and announces removals, on which every
// other plan controller drops its records of the removed parts. Owned by the backend
// state and built in the server instance's thread; every operation may be called from
// any thread. Signals are emitted in the caller's thread after the mutex is released;
// a plan controller that reads this table under its own mutex takes its own first.
#pragma once

#include "model/shoppart.h"
#include "state/changeresult.h"
#include "storage/shoppartsstorage.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QUuid>

class StorageDatabase;
class SystemLogDatabase;

class ShopPartsController : public QObject
{
    Q_OBJECT

public:
    ShopPartsController(StorageDatabase &storage, SystemLogDatabase &journal);

    // Once at start: parts handed over from a legacy project replace the stored ones;
    // without them the stored parts are read. False when the store could not be read or
    // the handed-over parts not written: changes are then refused, and the other
    // controllers clean nothing up, until a later load succeeds.
    bool load(const QHash<QUuid, Model::ShopPart> &legacy);
    bool isLoaded() const;

    bool contains(const QUuid &uid) const;
    QHash<QUuid, Model::ShopPart> parts() const;

    // Adds the part under a fresh uid (the given one is ignored) and returns that uid;
    // a null uid when the part was refused.
    QUuid addParts(const Model::ShopPart &part);
    // Replaces the part with the same uid as a whole.
    ChangeResult changeParts(const Model::ShopPart &part);
    ChangeResult removeParts(const QUuid &uid);

signals:
    void partsAdded() const;
    void partsRemoved() const;
    void partsChanged() const;

private:
    mutable QMutex m_mutex;
    SystemLogDatabase &m_journal;
    ShopPartsStorage m_storage;
    QHash<QUuid, Model::ShopPart> m_parts;
    bool m_loaded = false;
};
